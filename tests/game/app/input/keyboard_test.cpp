// Keys by position through the window hook, and the keyboard's mode by window and game state.
#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include "engine/platform/window/CCKeyMapping.h"
#include "game/app/input/input_devices.h"
#include "tests/game/app/input/counting_accessibility.h"

namespace {

using input_test::COUNTING_ACCESSIBILITY;

using q2d::ccPlatformEventType;
using q2d::CCPlatformEvent;

// The virtual key is derived from the scancode, as a real key event would carry both. The hook
// returns 0 and leaves handled false, so the key is never swallowed.
void send_key(SDL_Scancode scancode, bool down, bool repeat = false) {
    CCPlatformEvent event;
    event.type = down ? ccPlatformEventType::KeyDown : ccPlatformEventType::KeyUp;
    event.scancode = scancode;
    event.virtualKey = q2d::ccVirtualKeyForScancode(scancode);
    event.repeat = repeat;
    bool handled = false;
    EXPECT_EQ(input_window_message_hook(event, &handled), 0);
    EXPECT_FALSE(handled);
}

// TearDown sends a Deactivated event, which releases every key, so no key held in one test stays
// down in the next.
class Keyboard : public ::testing::Test {
protected:
    void TearDown() override {
        CCPlatformEvent event;
        event.type = ccPlatformEventType::Deactivated;
        input_window_message_hook(event, nullptr);
    }
};

struct KEY_CASE {
    const char* name;
    SDL_Scancode scancode;
    INPUT_CODE code;
    // Each case names the code its key must set and a neighbouring code that must stay up, such as
    // the other side's Ctrl or the non-keypad twin.
    INPUT_CODE not_code;  // the code a careless mapping would give
};

class KeyPosition : public Keyboard, public ::testing::WithParamInterface<KEY_CASE> {};

// Keys are told apart by scancode position, so left and right modifiers and keypad keys each set
// only their own code.
TEST_P(KeyPosition, SetsItsOwnCodeOnlyWhileHeld) {
    const KEY_CASE& c = GetParam();
    send_key(c.scancode, true);
    EXPECT_TRUE(input_code_is_down(c.code));
    EXPECT_EQ(input_code_value(c.code), 1.0f);
    EXPECT_FALSE(input_code_is_down(c.not_code));
    input_devices_poll();  // a frame has read it
    // This release comes after the poll, so the key must read up immediately.
    send_key(c.scancode, false);
    EXPECT_FALSE(input_code_is_down(c.code));
    EXPECT_EQ(input_code_value(c.code), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyPosition,
                         ::testing::Values(KEY_CASE{"RightCtrl", SDL_SCANCODE_RCTRL, 163, 162},
                                           KEY_CASE{"LeftCtrl", SDL_SCANCODE_LCTRL, 162, 163},
                                           KEY_CASE{"RightShift", SDL_SCANCODE_RSHIFT, 161, 160},
                                           KEY_CASE{"RightAlt", SDL_SCANCODE_RALT, 165, 164},
                                           KEY_CASE{"KeypadFour", SDL_SCANCODE_KP_4, 100, 37},
                                           KEY_CASE{"KeypadDecimal", SDL_SCANCODE_KP_PERIOD, 110, 46},
                                           KEY_CASE{"KeypadEnter", SDL_SCANCODE_KP_ENTER, 13, 0},
                                           KEY_CASE{"ArrowLeft", SDL_SCANCODE_LEFT, 37, 100},
                                           KEY_CASE{"Delete", SDL_SCANCODE_DELETE, 46, 110},
                                           KEY_CASE{"LetterZ", SDL_SCANCODE_Z, 90, 89}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both keys are released by the Deactivated event alone, with no key-up sent for either.
TEST_F(Keyboard, FocusLossReleasesEveryKey) {
    send_key(SDL_SCANCODE_LSHIFT, true);
    send_key(SDL_SCANCODE_SPACE, true);
    CCPlatformEvent event;
    event.type = ccPlatformEventType::Deactivated;
    input_window_message_hook(event, nullptr);
    EXPECT_FALSE(input_code_is_down(160));
    EXPECT_FALSE(input_code_is_down(32));
}

// A virtual key of 255 or of 0 is dropped, and neither code reads as down afterwards.
TEST_F(Keyboard, FakeKeyAndKeylessEventsAreIgnored) {
    CCPlatformEvent event;
    event.type = ccPlatformEventType::KeyDown;
    event.virtualKey = 255;
    input_window_message_hook(event, nullptr);
    EXPECT_FALSE(input_code_is_down(255));
    event.virtualKey = 0;
    input_window_message_hook(event, nullptr);
    EXPECT_FALSE(input_code_is_down(0));
}

TEST(InputCodes, CodesNothingReportsReadZero) {
    // These are gap and out-of-range codes, and each reads 0 and up.
    for (INPUT_CODE code : {-1, 281, 300, 341, 375, 384, 447, 448, 100000}) {
        EXPECT_EQ(input_code_value(code), 0.0f) << code;
        EXPECT_FALSE(input_code_is_down(code)) << code;
    }
    // Without a pad or a joystick.
    EXPECT_EQ(input_code_value(INPUT_PAD_A), 0.0f);
    EXPECT_EQ(input_code_value(INPUT_JOY_UP), 0.0f);
    EXPECT_EQ(input_first_connected_pad(), -1);
}

// Full screen sets bit 0 and in-game sets bit 1, so a full-screen game gives 3.
TEST(KeyboardMode, FollowsWindowAndGameState) {
    EXPECT_EQ(input_keyboard_mode_for(false, false), 0);
    EXPECT_EQ(input_keyboard_mode_for(true, false), 1);
    EXPECT_EQ(input_keyboard_mode_for(false, true), 2);
    EXPECT_EQ(input_keyboard_mode_for(true, true), 3);
}

// Init saves the accessibility state once. A windowed game never switches the shortcut keys off,
// and the first shutdown restores them once.
TEST(KeyboardMode, AWindowedGameKeepsTheShortcutKeysAndShutdownRestoresThem) {
    COUNTING_ACCESSIBILITY accessibility;
    input_set_accessibility_backend(&accessibility);
    input_devices_init();
    EXPECT_EQ(accessibility.saves, 1);
    EXPECT_EQ(input_keyboard_mode(), 0);
    input_enter_game_mode();
    EXPECT_EQ(input_keyboard_mode(), 2);
    EXPECT_EQ(accessibility.switched_off, 0);
    input_leave_game_mode();
    EXPECT_EQ(input_keyboard_mode(), 0);
    const int restores = accessibility.restores;
    input_devices_shutdown();
    EXPECT_EQ(accessibility.restores, restores + 1);
    input_devices_shutdown();  // a second shutdown (the crash handler after the main body) restores nothing
    EXPECT_EQ(accessibility.restores, restores + 1);
    input_set_accessibility_backend(nullptr);
}

}  // namespace
