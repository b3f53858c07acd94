// Stick, trigger and joystick arithmetic over plain state records.
#include <gtest/gtest.h>

#include "game/app/input/device_values.h"

namespace {

// A case holds a raw axis reading, whether the axis is read reversed, and the dead zone for that
// stick.
struct STICK_CASE {
    const char* name;
    int axis;
    bool negated;
    int dead_zone;
    float value;
};

class PadStick : public ::testing::TestWithParam<STICK_CASE> {};

// The expected values follow (axis - dead) / (32767 - dead), clamped to the range 0 to 1. For
// example, one past a 7849 dead zone gives 1 / 24918. Negating -32768 gives 32768 / 24918, which
// clamps to 1.
TEST_P(PadStick, GivesTheShareBeyondTheDeadZone) {
    const STICK_CASE& c = GetParam();
    EXPECT_FLOAT_EQ(pad_stick_value(c.axis, c.negated, c.dead_zone), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PadStick,
    ::testing::Values(STICK_CASE{"AtTheLeftDeadZone", 7849, false, PAD_LEFT_STICK_DEAD_ZONE, 0.0f},
                      STICK_CASE{"OnePastTheLeftDeadZone", 7850, false, PAD_LEFT_STICK_DEAD_ZONE, 1.0f / (32767 - 7849)},
                      STICK_CASE{"FullRight", 32767, false, PAD_LEFT_STICK_DEAD_ZONE, 1.0f},
                      STICK_CASE{"FullLeftNegatedClampsAtTheTop", -32768, true, PAD_LEFT_STICK_DEAD_ZONE, 1.0f},
                      STICK_CASE{"OtherWayIsZero", -32768, false, PAD_LEFT_STICK_DEAD_ZONE, 0.0f},
                      STICK_CASE{"AtTheRightDeadZone", 8689, false, PAD_RIGHT_STICK_DEAD_ZONE, 0.0f},
                      STICK_CASE{"OnePastTheRightDeadZone", -8690, true, PAD_RIGHT_STICK_DEAD_ZONE,
                                 1.0f / (32767 - 8689)}),
    [](const auto& info) { return std::string(info.param.name); });

// A trigger reads (v - 30) / 225, so 31 gives 1/225 and 255 gives 1. A controller value from 0 to
// 32767 maps onto 0 to 255, and negative values become 0.
TEST(PadValues, TriggersStartAboveThirty) {
    EXPECT_FLOAT_EQ(pad_trigger_value(30), 0.0f);
    EXPECT_FLOAT_EQ(pad_trigger_value(31), 1.0f / 225.0f);
    EXPECT_FLOAT_EQ(pad_trigger_value(255), 1.0f);
    EXPECT_EQ(pad_trigger_from_controller(0), 0);
    EXPECT_EQ(pad_trigger_from_controller(32767), 255);
    EXPECT_EQ(pad_trigger_from_controller(-5), 0);
}

// The sign flips so that up is positive. Flipping -32768 lands on 32767, the largest value that
// fits, and 32767 becomes -32767.
TEST(PadValues, ControllerYGrowsUpwards) {
    EXPECT_EQ(pad_y_from_controller(-32768), 32767);
    EXPECT_EQ(pad_y_from_controller(32767), -32767);
    EXPECT_EQ(pad_y_from_controller(0), 0);
}

// Buttons read 1 or 0, and a full-scale stick or trigger reads 1. GUIDE reads 0 even with all
// sixteen button bits set, and a joystick code read from a pad state reads 0.
TEST(PadValues, CodesReadTheirButtonsSticksAndTriggers) {
    PAD_STATE pad;
    pad.buttons = PAD_BUTTON_A | PAD_BUTTON_DPAD_UP | PAD_BUTTON_Y;
    pad.left_y = 32767;
    pad.right_x = -32768;
    pad.right_trigger = 255;
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_A), 1.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_DPAD_UP), 1.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_Y), 1.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_B), 0.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_LEFT_STICK_UP), 1.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_LEFT_STICK_DOWN), 0.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_RIGHT_STICK_LEFT), 1.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_RIGHT_TRIGGER), 1.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_LEFT_TRIGGER), 0.0f);
    pad.buttons = 0xFFFF;
    EXPECT_EQ(pad_code_value(pad, INPUT_PAD_GUIDE), 0.0f);
    EXPECT_EQ(pad_code_value(pad, INPUT_JOY_UP), 0.0f);
}

// The range from min to max maps linearly onto -1 to 1, and values outside it clamp to the ends.
// When min equals max, the result is 0 instead of a division by zero.
TEST(JoystickValues, AxisRangeMapsToMinusOneToOne) {
    EXPECT_FLOAT_EQ(joystick_axis_value(0, 0, 65535), -1.0f);
    EXPECT_FLOAT_EQ(joystick_axis_value(65535, 0, 65535), 1.0f);
    EXPECT_FLOAT_EQ(joystick_axis_value(70000, 0, 65535), 1.0f);
    EXPECT_FLOAT_EQ(joystick_axis_value(-1, 0, 65535), -1.0f);
    EXPECT_EQ(joystick_axis_value(5, 3, 3), 0.0f);
}

// A default state reads near 0 in each direction. Opposite directions mirror each other, so y at
// -32768 gives UP 1 and DOWN -1.
TEST(JoystickValues, DirectionsAndButtons) {
    JOYSTICK_STATE joystick;
    EXPECT_NEAR(joystick_code_value(joystick, INPUT_JOY_UP), 0.0f, 1e-4f);
    EXPECT_NEAR(joystick_code_value(joystick, INPUT_JOY_RIGHT), 0.0f, 1e-4f);
    joystick.y = -32768;  // pushed away: up
    joystick.x = 32767;
    EXPECT_FLOAT_EQ(joystick_code_value(joystick, INPUT_JOY_UP), 1.0f);
    EXPECT_FLOAT_EQ(joystick_code_value(joystick, INPUT_JOY_DOWN), -1.0f);
    EXPECT_FLOAT_EQ(joystick_code_value(joystick, INPUT_JOY_RIGHT), 1.0f);
    EXPECT_FLOAT_EQ(joystick_code_value(joystick, INPUT_JOY_LEFT), -1.0f);
    joystick.buttons[0] = true;
    joystick.buttons[16] = true;
    // Button slots 0 and 16 back the first and last button codes, and any code past the last
    // button reads 0.
    EXPECT_EQ(joystick_code_value(joystick, INPUT_JOY_BUTTON_FIRST), 1.0f);
    EXPECT_EQ(joystick_code_value(joystick, INPUT_JOY_BUTTON_LAST), 1.0f);
    EXPECT_EQ(joystick_code_value(joystick, INPUT_JOY_BUTTON_LAST + 1), 0.0f);
    EXPECT_EQ(joystick_code_value(joystick, INPUT_JOY_LAST), 0.0f);
}

}  // namespace
