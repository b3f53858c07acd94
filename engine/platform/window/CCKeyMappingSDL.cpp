// The key table alone: SDL scancodes (positions on a US keyboard, whatever the layout) to the
// Windows virtual-key numbers. Modifier keys keep their side (left/right Shift, Ctrl, Alt) and the
// numeric keypad always gives its numeric codes, as a raw keyboard reports them.
#include "engine/platform/window/CCKeyMapping.h"

#include <SDL2/SDL_scancode.h>

#include <array>

#include "engine/platform/window/CCVirtualKeys.h"

namespace q2d {

namespace {

// One row of the table: an SDL scancode and the virtual-key number it yields. virtualKey must fit
// in 1 to 255, because buildTable narrows it to one byte and 0 is kept for "no key".
struct KeyPair {
    SDL_Scancode scancode;
    int virtualKey;
};

// The rows need no order. Several scancodes share a virtual key (RETURN, KP_ENTER and RETURN2 all
// give kVK_Return; APPLICATION and MENU give kVK_Apps), so the mapping cannot be reversed. If a
// scancode had two rows, the later one would win, since buildTable writes the rows in order.
// Scancodes with no row map to 0.
constexpr KeyPair kKeyPairs[] = {
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},

    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},

    {SDL_SCANCODE_RETURN, kVK_Return},
    {SDL_SCANCODE_ESCAPE, kVK_Escape},
    {SDL_SCANCODE_BACKSPACE, kVK_Back},
    {SDL_SCANCODE_TAB, kVK_Tab},
    {SDL_SCANCODE_SPACE, kVK_Space},
    {SDL_SCANCODE_MINUS, kVK_OemMinus},
    {SDL_SCANCODE_EQUALS, kVK_OemPlus},
    {SDL_SCANCODE_LEFTBRACKET, kVK_Oem4},
    {SDL_SCANCODE_RIGHTBRACKET, kVK_Oem6},
    {SDL_SCANCODE_BACKSLASH, kVK_Oem5},
    // The ISO key left of Return sits where the US backslash is.
    {SDL_SCANCODE_NONUSHASH, kVK_Oem5},
    {SDL_SCANCODE_SEMICOLON, kVK_Oem1},
    {SDL_SCANCODE_APOSTROPHE, kVK_Oem7},
    {SDL_SCANCODE_GRAVE, kVK_Oem3},
    {SDL_SCANCODE_COMMA, kVK_OemComma},
    {SDL_SCANCODE_PERIOD, kVK_OemPeriod},
    {SDL_SCANCODE_SLASH, kVK_Oem2},
    {SDL_SCANCODE_CAPSLOCK, kVK_Capital},
    {SDL_SCANCODE_NONUSBACKSLASH, kVK_Oem102},

    {SDL_SCANCODE_F1, 0x70}, {SDL_SCANCODE_F2, 0x71}, {SDL_SCANCODE_F3, 0x72}, {SDL_SCANCODE_F4, 0x73},
    {SDL_SCANCODE_F5, 0x74}, {SDL_SCANCODE_F6, 0x75}, {SDL_SCANCODE_F7, 0x76}, {SDL_SCANCODE_F8, 0x77},
    {SDL_SCANCODE_F9, 0x78}, {SDL_SCANCODE_F10, 0x79}, {SDL_SCANCODE_F11, 0x7A}, {SDL_SCANCODE_F12, 0x7B},
    {SDL_SCANCODE_F13, 0x7C}, {SDL_SCANCODE_F14, 0x7D}, {SDL_SCANCODE_F15, 0x7E}, {SDL_SCANCODE_F16, 0x7F},
    {SDL_SCANCODE_F17, 0x80}, {SDL_SCANCODE_F18, 0x81}, {SDL_SCANCODE_F19, 0x82}, {SDL_SCANCODE_F20, 0x83},
    {SDL_SCANCODE_F21, 0x84}, {SDL_SCANCODE_F22, 0x85}, {SDL_SCANCODE_F23, 0x86}, {SDL_SCANCODE_F24, 0x87},

    {SDL_SCANCODE_PRINTSCREEN, kVK_Snapshot},
    {SDL_SCANCODE_SCROLLLOCK, kVK_Scroll},
    {SDL_SCANCODE_PAUSE, kVK_Pause},
    {SDL_SCANCODE_INSERT, kVK_Insert},
    {SDL_SCANCODE_HOME, kVK_Home},
    {SDL_SCANCODE_PAGEUP, kVK_Prior},
    {SDL_SCANCODE_DELETE, kVK_Delete},
    {SDL_SCANCODE_END, kVK_End},
    {SDL_SCANCODE_PAGEDOWN, kVK_Next},
    {SDL_SCANCODE_RIGHT, kVK_Right},
    {SDL_SCANCODE_LEFT, kVK_Left},
    {SDL_SCANCODE_DOWN, kVK_Down},
    {SDL_SCANCODE_UP, kVK_Up},

    {SDL_SCANCODE_NUMLOCKCLEAR, kVK_NumLock},
    {SDL_SCANCODE_KP_DIVIDE, kVK_Divide},
    {SDL_SCANCODE_KP_MULTIPLY, kVK_Multiply},
    {SDL_SCANCODE_KP_MINUS, kVK_Subtract},
    {SDL_SCANCODE_KP_PLUS, kVK_Add},
    {SDL_SCANCODE_KP_ENTER, kVK_Return},
    {SDL_SCANCODE_KP_1, 0x61}, {SDL_SCANCODE_KP_2, 0x62}, {SDL_SCANCODE_KP_3, 0x63},
    {SDL_SCANCODE_KP_4, 0x64}, {SDL_SCANCODE_KP_5, 0x65}, {SDL_SCANCODE_KP_6, 0x66},
    {SDL_SCANCODE_KP_7, 0x67}, {SDL_SCANCODE_KP_8, 0x68}, {SDL_SCANCODE_KP_9, 0x69},
    {SDL_SCANCODE_KP_0, kVK_Numpad0},
    {SDL_SCANCODE_KP_PERIOD, kVK_Decimal},
    {SDL_SCANCODE_KP_COMMA, kVK_Separator},
    {SDL_SCANCODE_KP_CLEAR, kVK_Clear},

    {SDL_SCANCODE_APPLICATION, kVK_Apps},
    {SDL_SCANCODE_EXECUTE, kVK_Execute},
    {SDL_SCANCODE_HELP, kVK_Help},
    {SDL_SCANCODE_MENU, kVK_Apps},
    {SDL_SCANCODE_SELECT, kVK_Select},
    {SDL_SCANCODE_STOP, kVK_BrowserStop},
    {SDL_SCANCODE_FIND, kVK_BrowserSearch},
    {SDL_SCANCODE_MUTE, kVK_VolumeMute},
    {SDL_SCANCODE_VOLUMEUP, kVK_VolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, kVK_VolumeDown},
    {SDL_SCANCODE_INTERNATIONAL2, kVK_Kana},
    {SDL_SCANCODE_INTERNATIONAL4, kVK_Convert},
    {SDL_SCANCODE_INTERNATIONAL5, kVK_NonConvert},
    {SDL_SCANCODE_LANG1, kVK_Kana},
    {SDL_SCANCODE_LANG2, kVK_Kanji},
    {SDL_SCANCODE_CANCEL, kVK_Cancel},
    {SDL_SCANCODE_CLEAR, kVK_Clear},
    {SDL_SCANCODE_PRIOR, kVK_Prior},
    {SDL_SCANCODE_RETURN2, kVK_Return},
    {SDL_SCANCODE_SEPARATOR, kVK_Separator},
    {SDL_SCANCODE_CRSEL, kVK_CrSel},
    {SDL_SCANCODE_EXSEL, kVK_ExSel},
    {SDL_SCANCODE_SYSREQ, kVK_Snapshot},

    {SDL_SCANCODE_LCTRL, kVK_LControl},
    {SDL_SCANCODE_LSHIFT, kVK_LShift},
    {SDL_SCANCODE_LALT, kVK_LMenu},
    {SDL_SCANCODE_LGUI, kVK_LWin},
    {SDL_SCANCODE_RCTRL, kVK_RControl},
    {SDL_SCANCODE_RSHIFT, kVK_RShift},
    {SDL_SCANCODE_RALT, kVK_RMenu},
    {SDL_SCANCODE_RGUI, kVK_RWin},

    {SDL_SCANCODE_AUDIONEXT, kVK_MediaNextTrack},
    {SDL_SCANCODE_AUDIOPREV, kVK_MediaPrevTrack},
    {SDL_SCANCODE_AUDIOSTOP, kVK_MediaStop},
    {SDL_SCANCODE_AUDIOPLAY, kVK_MediaPlayPause},
    {SDL_SCANCODE_AUDIOMUTE, kVK_VolumeMute},
    {SDL_SCANCODE_MEDIASELECT, kVK_LaunchMediaSelect},
    {SDL_SCANCODE_MAIL, kVK_LaunchMail},
    {SDL_SCANCODE_CALCULATOR, kVK_LaunchApp2},
    {SDL_SCANCODE_COMPUTER, kVK_LaunchApp1},
    {SDL_SCANCODE_AC_SEARCH, kVK_BrowserSearch},
    {SDL_SCANCODE_AC_HOME, kVK_BrowserHome},
    {SDL_SCANCODE_AC_BACK, kVK_BrowserBack},
    {SDL_SCANCODE_AC_FORWARD, kVK_BrowserForward},
    {SDL_SCANCODE_AC_STOP, kVK_BrowserStop},
    {SDL_SCANCODE_AC_REFRESH, kVK_BrowserRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, kVK_BrowserFavorites},
    {SDL_SCANCODE_SLEEP, kVK_Sleep},
};

// Runs during compilation: it gives one byte per scancode and writes each row's virtual key at its
// scancode's index, so a lookup is a single array read.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> buildTable() {
    // The braces set every entry to 0, which ccVirtualKeyForScancode returns for each scancode no
    // row names.
    std::array<unsigned char, SDL_NUM_SCANCODES> table{};
    for (const KeyPair& pair : kKeyPairs) {
        // The cast keeps only the low eight bits, so every virtual key in kKeyPairs must be below
        // 256.
        table[pair.scancode] = static_cast<unsigned char>(pair.virtualKey);
    }
    return table;
}

// Built by the compiler as a constant, so no code runs at startup to fill it.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> kTable = buildTable();

}  // namespace

// For example, SDL_SCANCODE_A gives 'A', SDL_SCANCODE_KP_ENTER gives kVK_Return (the same as the
// main Return key), and a scancode with no row gives 0.
int ccVirtualKeyForScancode(int scancode) {
    // Scancodes arrive as a plain int. Negative values and values from SDL_NUM_SCANCODES up would
    // index outside kTable, so they return 0, like keys with no mapping.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return 0;
    }
    // The cast to size_t comes only after the range check, so no negative value is ever converted.
    return kTable[static_cast<size_t>(scancode)];
}

}  // namespace q2d
