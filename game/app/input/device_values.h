#pragma once
// The arithmetic that turns a pad's or a joystick's raw state into input-code values, over plain
// records so that it is checked without any device.
#include <cstdint>

#include "game/app/input/input_codes.h"

constexpr int PAD_LEFT_STICK_DEAD_ZONE = 7849;
constexpr int PAD_RIGHT_STICK_DEAD_ZONE = 8689;
constexpr int PAD_TRIGGER_THRESHOLD = 30;

// Pad button bits, as the pad's button word has them.
enum PAD_BUTTON_BITS : uint16_t {
    PAD_BUTTON_DPAD_UP = 1u << 0,
    PAD_BUTTON_DPAD_DOWN = 1u << 1,
    PAD_BUTTON_DPAD_LEFT = 1u << 2,
    PAD_BUTTON_DPAD_RIGHT = 1u << 3,
    PAD_BUTTON_START = 1u << 4,
    PAD_BUTTON_BACK = 1u << 5,
    PAD_BUTTON_LEFT_THUMB = 1u << 6,
    PAD_BUTTON_RIGHT_THUMB = 1u << 7,
    PAD_BUTTON_LEFT_SHOULDER = 1u << 8,
    PAD_BUTTON_RIGHT_SHOULDER = 1u << 9,
    PAD_BUTTON_A = 1u << 12,
    PAD_BUTTON_B = 1u << 13,
    PAD_BUTTON_X = 1u << 14,
    PAD_BUTTON_Y = 1u << 15,
};

// One pad's state: triggers 0 to 255; sticks -32768 to 32767 with y positive up.
struct PAD_STATE {
    uint16_t buttons = 0;
    uint8_t left_trigger = 0;
    uint8_t right_trigger = 0;
    int16_t left_x = 0;
    int16_t left_y = 0;
    int16_t right_x = 0;
    int16_t right_y = 0;
};

// A stick direction: v, or -v when negated, clamped to 32767, beyond the dead zone, as 0 to 1.
float pad_stick_value(int axis, bool negated, int dead_zone);
// A trigger (0 to 255) beyond the threshold, as 0 to 1.
float pad_trigger_value(int trigger);
// The value of a pad code (256 to 280) for the pad; 0 for any other code.
float pad_code_value(const PAD_STATE& pad, INPUT_CODE code);

// Conversions from SDL's game-controller ranges: triggers 0 to 32767 become 0 to 255; SDL's y
// axes grow downwards.
uint8_t pad_trigger_from_controller(int axis);
int16_t pad_y_from_controller(int axis);

constexpr int JOYSTICK_BUTTON_COUNT = 17;

// A joystick's axes and ranges, and its first buttons.
struct JOYSTICK_STATE {
    int x = 0;
    int y = 0;
    int x_min = -32768;
    int x_max = 32767;
    int y_min = -32768;
    int y_max = 32767;
    bool buttons[JOYSTICK_BUTTON_COUNT] = {};
};

// (d - lo) / (hi - lo) * 2 - 1 with d clamped to the range; 0 for an empty range.
float joystick_axis_value(int d, int lo, int hi);
// The value of a joystick code (320 to 375): -1 to 1 for the directions, 0 or 1 for buttons.
float joystick_code_value(const JOYSTICK_STATE& joystick, INPUT_CODE code);
