#include "game/frontend/texts/legacy_texts.h"

#include <array>

#include "game/machine/machine_sound.h"

namespace {

using TABLE = std::array<const char*, LEGACY_TEXT_COUNT>;

// The key names, texts 168 to 213, as every table holds them.
constexpr const char* kKeyNames[] = {
    "Unknown", "Backspace", "Tab", "Esc", "Return", "Space", "Left Ctrl", "Right Ctrl", "Left Shift",
    "Right Shift", "Left Alt", "Right Alt", "Caps Lock", "Num Lock", "Scroll Lock", "Print Screen", "Keypad 0",
    "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4", "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9",
    "Keypad -", "Keypad +", "Keypad .", "Keypad Enter", "Keypad /", "Keypad *", "System", "Home", "End",
    "Page Up", "Page Down", "Insert", "Delete", "Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow",
    "Left 'Windows'", "Right 'Windows'", "Windows 'Menu'",
};
constexpr int kFirstKeyName = 168;
static_assert(kFirstKeyName + int(std::size(kKeyNames)) == 214);

// The texts the program never reads are empty; the machine's own menus have texts of their own.
constexpr TABLE build(const char* colours, const char* resolution_line) {
    TABLE table{};
    for (const char*& text : table) text = "";
    for (int i = 0; i < int(std::size(kKeyNames)); ++i) table[kFirstKeyName + i] = kKeyNames[i];
    table[51] = colours;
    table[229] = resolution_line;
    return table;
}

constexpr TABLE kUk = build("Colours", "graphics resolution, the number of colours,");
constexpr TABLE kUs = build("Colors", "graphics resolution, the number of colors,");

}  // namespace

// The Italian, French, German and Spanish tables keep the key names in English, as the UK table; only
// US English differs, in its spelling of colour.
const char* legacy_text_in(int language, int n) {
    if (n < 0 || n >= LEGACY_TEXT_COUNT) return "";
    return language == 5 ? kUs[n] : kUk[n];
}

const char* legacy_text(int n) { return legacy_text_in(sound_state.language_index, n); }
