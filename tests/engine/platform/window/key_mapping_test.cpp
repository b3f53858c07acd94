/*
 * Checks the mapping from SDL scancodes to the engine's virtual key numbers against a fixed table.
 * It also checks that unknown or out of range scancodes give 0, and that a sweep over every
 * scancode stays inside the key table with the full sets of letters and digits.
 */
#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/platform/window/CCKeyMapping.h"
#include "engine/platform/window/CCVirtualKeys.h"

namespace {

using q2d::ccVirtualKeyForScancode;

// One expected pair: a scancode and the virtual key number it must give.
struct KeyCase {
    SDL_Scancode scancode;
    int virtualKey;
};

// Keys whose numbers stored bindings and the engine's own key handling depend on.
TEST(KeyMapping, ScancodesGiveTheVirtualKeyNumbers) {
    // The keypad's enter expects the same number as the main return key, so the two are not told
    // apart by this number.
    const KeyCase cases[] = {
        {SDL_SCANCODE_A, 0x41},         {SDL_SCANCODE_Z, 0x5A},          {SDL_SCANCODE_0, 0x30},
        {SDL_SCANCODE_9, 0x39},         {SDL_SCANCODE_ESCAPE, 0x1B},     {SDL_SCANCODE_RETURN, 0x0D},
        {SDL_SCANCODE_BACKSPACE, 0x08}, {SDL_SCANCODE_TAB, 0x09},        {SDL_SCANCODE_SPACE, 0x20},
        {SDL_SCANCODE_F1, 0x70},        {SDL_SCANCODE_F2, 0x71},         {SDL_SCANCODE_F11, 0x7A},
        {SDL_SCANCODE_F12, 0x7B},       {SDL_SCANCODE_F24, 0x87},        {SDL_SCANCODE_LEFT, 0x25},
        {SDL_SCANCODE_UP, 0x26},        {SDL_SCANCODE_RIGHT, 0x27},      {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_PAGEUP, 0x21},    {SDL_SCANCODE_PAGEDOWN, 0x22},   {SDL_SCANCODE_HOME, 0x24},
        {SDL_SCANCODE_END, 0x23},       {SDL_SCANCODE_INSERT, 0x2D},     {SDL_SCANCODE_DELETE, 0x2E},
        {SDL_SCANCODE_LSHIFT, 0xA0},    {SDL_SCANCODE_RSHIFT, 0xA1},     {SDL_SCANCODE_LCTRL, 0xA2},
        {SDL_SCANCODE_RCTRL, 0xA3},     {SDL_SCANCODE_LALT, 0xA4},       {SDL_SCANCODE_RALT, 0xA5},
        {SDL_SCANCODE_COMMA, 0xBC},     {SDL_SCANCODE_PERIOD, 0xBE},     {SDL_SCANCODE_SLASH, 0xBF},
        {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_GRAVE, 0xC0},
        {SDL_SCANCODE_MINUS, 0xBD},     {SDL_SCANCODE_EQUALS, 0xBB},     {SDL_SCANCODE_LEFTBRACKET, 0xDB},
        {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_KP_5, 0x65},       {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_KP_PERIOD, 0x6E}, {SDL_SCANCODE_KP_ENTER, 0x0D},   {SDL_SCANCODE_KP_PLUS, 0x6B},
        {SDL_SCANCODE_PAUSE, 0x13},     {SDL_SCANCODE_CAPSLOCK, 0x14},   {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
    };
    for (const KeyCase& c : cases) {
        // The scancode's name is added to a failure message, so the failing key is named.
        EXPECT_EQ(ccVirtualKeyForScancode(c.scancode), c.virtualKey) << SDL_GetScancodeName(c.scancode);
    }
}

// The function takes a plain int, so a negative value, the count itself and a value far past it
// are each tried, and all give 0.
TEST(KeyMapping, UnknownAndOutOfRangeScancodesHaveNoKey) {
    EXPECT_EQ(ccVirtualKeyForScancode(SDL_SCANCODE_UNKNOWN), 0);
    EXPECT_EQ(ccVirtualKeyForScancode(-1), 0);
    EXPECT_EQ(ccVirtualKeyForScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(ccVirtualKeyForScancode(1 << 20), 0);
}

// Every key maps into the key table's range, and each of the 26 letters and 10 digits once.
TEST(KeyMapping, EveryMappedKeyIsAValidVirtualKey) {
    int letters = 0;
    int digits = 0;
    // Unmapped scancodes give 0, which passes both range checks, so the sweep covers every
    // scancode and not only the mapped ones.
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        const int key = ccVirtualKeyForScancode(scancode);
        EXPECT_GE(key, 0);
        EXPECT_LT(key, q2d::kVirtualKeyCount);
        letters += key >= 'A' && key <= 'Z' ? 1 : 0;
        digits += key >= '0' && key <= '9' ? 1 : 0;
    }
    EXPECT_EQ(letters, 26);
    EXPECT_EQ(digits, 10);
}

}  // namespace
