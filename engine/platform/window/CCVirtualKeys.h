#pragma once
// The key codes the engine and the game use for keys: the Windows virtual-key numbers, so that
// key bindings stored in the settings keep their meaning. The platform layer translates its own
// key identifiers into these (CCKeyMapping.h).
namespace q2d {

enum ccVirtualKey : int {
    kVK_None = 0x00,
    kVK_Cancel = 0x03,
    kVK_Back = 0x08,
    kVK_Tab = 0x09,
    kVK_Clear = 0x0C,
    kVK_Return = 0x0D,
    kVK_Shift = 0x10,
    kVK_Control = 0x11,
    kVK_Menu = 0x12,
    kVK_Pause = 0x13,
    kVK_Capital = 0x14,
    kVK_Kana = 0x15,
    kVK_Kanji = 0x19,
    kVK_Escape = 0x1B,
    kVK_Convert = 0x1C,
    kVK_NonConvert = 0x1D,
    kVK_Space = 0x20,
    kVK_Prior = 0x21,
    kVK_Next = 0x22,
    kVK_End = 0x23,
    kVK_Home = 0x24,
    kVK_Left = 0x25,
    kVK_Up = 0x26,
    kVK_Right = 0x27,
    kVK_Down = 0x28,
    kVK_Select = 0x29,
    kVK_Execute = 0x2B,
    kVK_Snapshot = 0x2C,
    kVK_Insert = 0x2D,
    kVK_Delete = 0x2E,
    kVK_Help = 0x2F,
    kVK_0 = 0x30,  // digits '0' to '9' follow
    kVK_A = 0x41,  // letters 'A' to 'Z' follow
    kVK_C = 0x43,
    kVK_V = 0x56,
    kVK_X = 0x58,
    kVK_Y = 0x59,
    kVK_Z = 0x5A,
    kVK_LWin = 0x5B,
    kVK_RWin = 0x5C,
    kVK_Apps = 0x5D,
    kVK_Sleep = 0x5F,
    kVK_Numpad0 = 0x60,  // numeric keypad 0 to 9 follow
    kVK_Multiply = 0x6A,
    kVK_Add = 0x6B,
    kVK_Separator = 0x6C,
    kVK_Subtract = 0x6D,
    kVK_Decimal = 0x6E,
    kVK_Divide = 0x6F,
    kVK_F1 = 0x70,  // F1 to F24 follow
    kVK_F2 = 0x71,
    kVK_F11 = 0x7A,
    kVK_F24 = 0x87,
    kVK_NumLock = 0x90,
    kVK_Scroll = 0x91,
    kVK_LShift = 0xA0,
    kVK_RShift = 0xA1,
    kVK_LControl = 0xA2,
    kVK_RControl = 0xA3,
    kVK_LMenu = 0xA4,
    kVK_RMenu = 0xA5,
    kVK_BrowserBack = 0xA6,
    kVK_BrowserForward = 0xA7,
    kVK_BrowserRefresh = 0xA8,
    kVK_BrowserStop = 0xA9,
    kVK_BrowserSearch = 0xAA,
    kVK_BrowserFavorites = 0xAB,
    kVK_BrowserHome = 0xAC,
    kVK_VolumeMute = 0xAD,
    kVK_VolumeDown = 0xAE,
    kVK_VolumeUp = 0xAF,
    kVK_MediaNextTrack = 0xB0,
    kVK_MediaPrevTrack = 0xB1,
    kVK_MediaStop = 0xB2,
    kVK_MediaPlayPause = 0xB3,
    kVK_LaunchMail = 0xB4,
    kVK_LaunchMediaSelect = 0xB5,
    kVK_LaunchApp1 = 0xB6,
    kVK_LaunchApp2 = 0xB7,
    kVK_Oem1 = 0xBA,  // ;:
    kVK_OemPlus = 0xBB,
    kVK_OemComma = 0xBC,
    kVK_OemMinus = 0xBD,
    kVK_OemPeriod = 0xBE,
    kVK_Oem2 = 0xBF,  // /?
    kVK_Oem3 = 0xC0,  // `~
    kVK_Oem4 = 0xDB,  // [{
    kVK_Oem5 = 0xDC,  // \|
    kVK_Oem6 = 0xDD,  // ]}
    kVK_Oem7 = 0xDE,  // '"
    kVK_Oem102 = 0xE2,  // the extra key beside left Shift on ISO keyboards
    kVK_CrSel = 0xF7,
    kVK_ExSel = 0xF8,
    kVK_OemClear = 0xFE,
};

// Key codes are below this.
constexpr int kVirtualKeyCount = 256;

}  // namespace q2d
