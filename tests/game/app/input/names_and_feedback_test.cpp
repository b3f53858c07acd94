// Display names of the input codes, and the rumble pulses' timing.
#include <SDL2/SDL.h>

#include <cstdlib>

#include "game/frontend/texts/legacy_texts.h"
#include "tests/game/app/input/controls_fixture.h"

namespace {

using input_test::ControlsTest;

// One row of the display-name table: name labels the test instance, code is the input code looked
// up, and text is the exact string expected back.
struct NAME_CASE {
    const char* name;
    INPUT_CODE code;
    const char* text;
};

class DisplayName : public ::testing::TestWithParam<NAME_CASE> {};

TEST_P(DisplayName, IsTheTableRow) { EXPECT_EQ(controls_code_display_name(GetParam().code), GetParam().text); }

// The rows probe the edges of each range. 447 is unbound and reads as an empty string. 300, 341,
// 384, 448 and -1 fall in gaps or outside the code space and read "Unknown". Codes 324 to 340 are
// the 17 joystick buttons, so 341 is the first gap after them.
INSTANTIATE_TEST_SUITE_P(
    Cases, DisplayName,
    ::testing::Values(NAME_CASE{"AButton", 266, "A Button"}, NAME_CASE{"KeypadZero", 96, "Keypad 0"},
                      NAME_CASE{"KeypadDecimalIsADot", 110, "."}, NAME_CASE{"KeypadDivide", 111, "/"},
                      NAME_CASE{"Unbound", 447, ""}, NAME_CASE{"GapInThePadRange", 300, "Unknown"},
                      NAME_CASE{"Negative", -1, "Unknown"}, NAME_CASE{"PastTheCodeSpace", 448, "Unknown"},
                      NAME_CASE{"Digit", 48, "0"}, NAME_CASE{"Letter", 90, "Z"}, NAME_CASE{"FirstFunctionKey", 112, "F1"},
                      NAME_CASE{"LastNamedFunctionKey", 126, "F15"}, NAME_CASE{"Return", 13, "Return"},
                      NAME_CASE{"RightCtrl", 163, "Right Ctrl"}, NAME_CASE{"Guide", 280, "Guide"},
                      NAME_CASE{"JoystickUp", 320, "Joystick Up"}, NAME_CASE{"FirstJoystickButton", 324, "Button 1"},
                      NAME_CASE{"LastJoystickButton", 340, "Button 17"}, NAME_CASE{"JoystickGap", 341, "Unknown"},
                      NAME_CASE{"HatLeftDown", 359, "Hat Left Down"},
                      NAME_CASE{"LastAxis", 375, "Axis 5 Negative"}, NAME_CASE{"KeyboardOnlyCode", 384, "Unknown"}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes missing from the fixed table fall back to the keyboard layout's key name. setenv has to
// run before the video subsystem starts so that the dummy driver is the one chosen.
TEST(DisplayNameOfOtherKeys, IsTheLayoutsKeyName) {
    // The key names need the video subsystem (for its keyboard); the dummy driver has a US layout.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(controls_code_display_name(192), "`");  // the key left of 1
    EXPECT_EQ(controls_code_display_name(20), "CapsLock");
    EXPECT_EQ(controls_code_display_name(7), "Unknown");  // a virtual key no key has
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A right pulse drives the right motor at full strength for exactly three updates, with left first
// in each recorded pair. The fourth update sends (0, 0) and drops the level to 0. The left pulse
// afterwards gives (1, 0), so the motors run apart.
TEST_F(ControlsTest, APulseRunsThreeUpdatesAndStopsAtTheFourth) {
    FORCE_FEEDBACK& feedback = *FORCE_FEEDBACK::instance();
    feedback.pulse_right_motor();
    for (int update = 1; update <= 3; ++update) {
        feedback.update();
        EXPECT_EQ(hooks.vibrations.back(), std::make_pair(0.0f, 1.0f)) << update;
    }
    feedback.update();
    EXPECT_EQ(hooks.vibrations.back(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(feedback.right().level, 0);

    feedback.pulse_left_motor();
    feedback.update();
    EXPECT_EQ(hooks.vibrations.back(), std::make_pair(1.0f, 0.0f));
}

// A second pulse after two of the three updates resets count to 3 rather than adding to the
// remaining 1. The motor runs three more updates, five in all, and stops on the next.
TEST_F(ControlsTest, ASecondPulseRestartsTheCount) {
    FORCE_FEEDBACK& feedback = *FORCE_FEEDBACK::instance();
    feedback.pulse_right_motor();
    feedback.update();
    feedback.update();
    feedback.pulse_right_motor();
    EXPECT_EQ(feedback.right().count, 3);
    EXPECT_EQ(feedback.right().strength, 1.0f);
    for (int update = 1; update <= 3; ++update) {
        feedback.update();
        EXPECT_EQ(hooks.vibrations.back().second, 1.0f) << update;
    }
    feedback.update();
    EXPECT_EQ(hooks.vibrations.back().second, 0.0f);
}

// With the vibration setting off, a pulse's update sends (0, 0). reset() must send the stop at
// once, without waiting for an update, and must clear both counts even while both motors are
// pulsing.
TEST_F(ControlsTest, PulsesNeedTheVibrationSettingAndResetStopsBothMotors) {
    hooks.vibration = false;
    FORCE_FEEDBACK& feedback = *FORCE_FEEDBACK::instance();
    feedback.pulse_left_motor();
    feedback.update();
    EXPECT_EQ(hooks.vibrations.back(), std::make_pair(0.0f, 0.0f));
    hooks.vibration = true;
    feedback.pulse_left_motor();
    feedback.pulse_right_motor();
    feedback.reset();
    EXPECT_EQ(hooks.vibrations.back(), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(feedback.left().count, 0);
    EXPECT_EQ(feedback.right().count, 0);
}

}  // namespace

// The key names come from the machine's legacy texts, one table for both.
TEST(DisplayNameLegacy, KeyNamesAreTheLegacyTexts) {
    // Each row pairs an input code with the legacy text index its name must equal. 300, a gap in
    // the pad range, must give the same string as the unknown-name text.
    const struct {
        INPUT_CODE code;
        int legacy;
    } rows[] = {{8, 169}, {13, 172}, {162, 174}, {96, 184}, {105, 193}, {109, 194}, {106, 199},
                {36, 201}, {46, 206}, {39, 210}, {93, 213}, {300, LEGACY_TEXT_UNKNOWN}};
    for (const auto& row : rows) {
        EXPECT_EQ(controls_code_display_name(row.code), legacy_text(row.legacy)) << row.code;
    }
}
