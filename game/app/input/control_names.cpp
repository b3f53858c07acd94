// The names the controls scene shows for bound codes.
#include <string>

#include "game/app/input/controls.h"
#include "game/frontend/texts/legacy_texts.h"

namespace {

struct NAME_ROW {
    INPUT_CODE code;
    const char* text;
    // The machine's text that names the key when the row has no text of its own.
    int legacy = 0;
};

// Keys with names of their own, pad inputs and joystick inputs. Letters, digits and function keys
// are named by rule below.
constexpr NAME_ROW kNames[] = {
    {110, "."},
    {111, "/"},
    {96, nullptr, 184},  // Keypad 0
    {97, nullptr, 185},  // Keypad 1
    {98, nullptr, 186},  // Keypad 2
    {99, nullptr, 187},  // Keypad 3
    {100, nullptr, 188},  // Keypad 4
    {101, nullptr, 189},  // Keypad 5
    {102, nullptr, 190},  // Keypad 6
    {103, nullptr, 191},  // Keypad 7
    {104, nullptr, 192},  // Keypad 8
    {105, nullptr, 193},  // Keypad 9
    {106, nullptr, 199},  // Keypad *
    {107, nullptr, 195},  // Keypad +
    {109, nullptr, 194},  // Keypad -
    {8, nullptr, 169},  // Backspace
    {9, nullptr, 170},  // Tab
    {13, nullptr, 172},  // Return
    {27, nullptr, 171},  // Esc
    {32, nullptr, 173},  // Space
    {33, nullptr, 203},  // Page Up
    {34, nullptr, 204},  // Page Down
    {35, nullptr, 202},  // End
    {36, nullptr, 201},  // Home
    {37, nullptr, 209},  // Left Arrow
    {38, nullptr, 207},  // Up Arrow
    {39, nullptr, 210},  // Right Arrow
    {40, nullptr, 208},  // Down Arrow
    {44, nullptr, 183},  // Print Screen
    {45, nullptr, 205},  // Insert
    {46, nullptr, 206},  // Delete
    {91, nullptr, 211},  // Left 'Windows'
    {92, nullptr, 212},  // Right 'Windows'
    {93, nullptr, 213},  // Windows 'Menu'
    {144, nullptr, 181},  // Num Lock
    {145, nullptr, 182},  // Scroll Lock
    {160, nullptr, 176},  // Left Shift
    {161, nullptr, 177},  // Right Shift
    {162, nullptr, 174},  // Left Ctrl
    {163, nullptr, 175},  // Right Ctrl
    {164, nullptr, 178},  // Left Alt
    {165, nullptr, 179},  // Right Alt
    {21, "Kana"},
    {28, "Maekouho"},
    {29, "Muhenkan"},
    {256, "DPAD Up"},
    {257, "DPAD Down"},
    {258, "DPAD Left"},
    {259, "DPAD Right"},
    {260, "Start"},
    {261, "Back"},
    {262, "Left Thumb Button"},
    {263, "Right Thumb Button"},
    {264, "Left Shoulder"},
    {265, "Right Shoulder"},
    {266, "A Button"},
    {267, "B Button"},
    {268, "X Button"},
    {269, "Y Button"},
    {270, "Left Thumb Left"},
    {271, "Left Thumb Right"},
    {272, "Left Thumb Up"},
    {273, "Left Thumb Down"},
    {274, "Right Thumb Left"},
    {275, "Right Thumb Right"},
    {276, "Right Thumb Up"},
    {277, "Right Thumb Down"},
    {278, "Left Trigger"},
    {279, "Right Trigger"},
    {280, "Guide"},
    {320, "Joystick Up"},
    {321, "Joystick Down"},
    {322, "Joystick Left"},
    {323, "Joystick Right"},
    {352, "Hat Up"},
    {353, "Hat Right"},
    {354, "Hat Down"},
    {355, "Hat Left"},
    {356, "Hat Right Up"},
    {357, "Hat Right Down"},
    {358, "Hat Left Up"},
    {359, "Hat Left Down"},
    {368, "Axis 2 Positive"},
    {369, "Axis 2 Negative"},
    {370, "Axis 3 Positive"},
    {371, "Axis 3 Negative"},
    {372, "Axis 4 Positive"},
    {373, "Axis 4 Negative"},
    {374, "Axis 5 Positive"},
    {375, "Axis 5 Negative"},
};


}  // namespace

std::string controls_code_display_name(INPUT_CODE code) {
    if (code == INPUT_CODE_NONE) return std::string();
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) return std::string(1, static_cast<char>(code));
    if (code >= 112 && code <= 126) return "F" + std::to_string(code - 111);
    if (code >= INPUT_JOY_BUTTON_FIRST && code <= INPUT_JOY_BUTTON_LAST) {
        return "Button " + std::to_string(code - INPUT_JOY_BUTTON_FIRST + 1);
    }
    for (const NAME_ROW& row : kNames) {
        if (row.code == code) return row.text != nullptr ? row.text : legacy_text(row.legacy);
    }
    if (input_code_is_key(code)) {
        std::string name = controls_hooks().key_name(code);
        return name.empty() ? std::string(legacy_text(LEGACY_TEXT_UNKNOWN)) : name;
    }
    return legacy_text(LEGACY_TEXT_UNKNOWN);
}
