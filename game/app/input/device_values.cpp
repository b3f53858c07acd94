/*
 * Converts raw pad and joystick readings into input-code values. Stick directions and triggers
 * become 0 to 1 beyond their dead zones, joystick axes become -1 to 1 across their reported
 * ranges, and buttons become 0 or 1. The SDL conversions fill PAD_STATE fields, which
 * pad_code_value then reads.
 */
#include "game/app/input/device_values.h"

#include <algorithm>

float pad_stick_value(int axis, bool negated, int dead_zone) {
    // Negating -32768 gives 32768, which the clamp brings back to 32767; an axis of 20000 with the
    // left dead zone 7849 gives (20000 - 7849) / (32767 - 7849), about 0.49.
    const int v = std::min(negated ? -axis : axis, 32767);
    if (v <= dead_zone) return 0.0f;
    return static_cast<float>(v - dead_zone) / static_cast<float>(32767 - dead_zone);
}

float pad_trigger_value(int trigger) {
    // Readings at or below 30 count as released; 142 gives (142 - 30) / 225, about 0.5, and 255
    // gives 1.
    if (trigger <= PAD_TRIGGER_THRESHOLD) return 0.0f;
    return static_cast<float>(std::min(trigger, 255) - PAD_TRIGGER_THRESHOLD) /
           static_cast<float>(255 - PAD_TRIGGER_THRESHOLD);
}

float pad_code_value(const PAD_STATE& pad, INPUT_CODE code) {
    static constexpr uint16_t kButtonBits[] = {
        PAD_BUTTON_DPAD_UP,      PAD_BUTTON_DPAD_DOWN,      PAD_BUTTON_DPAD_LEFT, PAD_BUTTON_DPAD_RIGHT,
        PAD_BUTTON_START,        PAD_BUTTON_BACK,           PAD_BUTTON_LEFT_THUMB, PAD_BUTTON_RIGHT_THUMB,
        PAD_BUTTON_LEFT_SHOULDER, PAD_BUTTON_RIGHT_SHOULDER, PAD_BUTTON_A,          PAD_BUTTON_B,
        PAD_BUTTON_X,            PAD_BUTTON_Y};
    // The table follows the code order from INPUT_PAD_DPAD_UP to INPUT_PAD_Y and skips bits 10 and
    // 11, which no code reads.
    if (code >= INPUT_PAD_DPAD_UP && code <= INPUT_PAD_Y) {
        return (pad.buttons & kButtonBits[code - INPUT_PAD_DPAD_UP]) != 0 ? 1.0f : 0.0f;
    }
    switch (code) {
    case INPUT_PAD_LEFT_STICK_LEFT: return pad_stick_value(pad.left_x, true, PAD_LEFT_STICK_DEAD_ZONE);
    case INPUT_PAD_LEFT_STICK_RIGHT: return pad_stick_value(pad.left_x, false, PAD_LEFT_STICK_DEAD_ZONE);
    // Pad y is positive up, so up reads y as it is and down reads it negated.
    case INPUT_PAD_LEFT_STICK_UP: return pad_stick_value(pad.left_y, false, PAD_LEFT_STICK_DEAD_ZONE);
    case INPUT_PAD_LEFT_STICK_DOWN: return pad_stick_value(pad.left_y, true, PAD_LEFT_STICK_DEAD_ZONE);
    case INPUT_PAD_RIGHT_STICK_LEFT: return pad_stick_value(pad.right_x, true, PAD_RIGHT_STICK_DEAD_ZONE);
    case INPUT_PAD_RIGHT_STICK_RIGHT: return pad_stick_value(pad.right_x, false, PAD_RIGHT_STICK_DEAD_ZONE);
    case INPUT_PAD_RIGHT_STICK_UP: return pad_stick_value(pad.right_y, false, PAD_RIGHT_STICK_DEAD_ZONE);
    case INPUT_PAD_RIGHT_STICK_DOWN: return pad_stick_value(pad.right_y, true, PAD_RIGHT_STICK_DEAD_ZONE);
    case INPUT_PAD_LEFT_TRIGGER: return pad_trigger_value(pad.left_trigger);
    case INPUT_PAD_RIGHT_TRIGGER: return pad_trigger_value(pad.right_trigger);
    default: return 0.0f;  // the guide button included
    }
}

uint8_t pad_trigger_from_controller(int axis) {
    const int clamped = std::clamp(axis, 0, 32767);
    // 32767 becomes 255 and 16384 becomes 127 because the division truncates; negative readings
    // become 0.
    return static_cast<uint8_t>(clamped * 255 / 32767);
}

int16_t pad_y_from_controller(int axis) {
    // -32768 (full up) has no positive twin in 16 bits: it becomes 32767.
    const int flipped = std::clamp(-axis, -32768, 32767);
    return static_cast<int16_t>(flipped);
}

float joystick_axis_value(int d, int lo, int hi) {
    if (hi <= lo) return 0.0f;
    // Widened so that clamped - lo and hi - lo cannot overflow int; with the default range, d = lo
    // gives -1, d = hi gives 1 and 0 gives just above 0.
    const long long clamped = std::clamp(d, lo, hi);
    return static_cast<float>(static_cast<double>(clamped - lo) / static_cast<double>(static_cast<long long>(hi) - lo) *
                                  2.0 -
                              1.0);
}

float joystick_code_value(const JOYSTICK_STATE& joystick, INPUT_CODE code) {
    // The opposite direction mirrors the reading within its range: lo + hi - v.
    const long long y_mirror = static_cast<long long>(joystick.y_min) + joystick.y_max - joystick.y;
    const long long x_mirror = static_cast<long long>(joystick.x_min) + joystick.x_max - joystick.x;
    auto mirrored = [](long long v) { return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
    switch (code) {
    case INPUT_JOY_UP: return joystick_axis_value(mirrored(y_mirror), joystick.y_min, joystick.y_max);
    case INPUT_JOY_DOWN: return joystick_axis_value(joystick.y, joystick.y_min, joystick.y_max);
    case INPUT_JOY_LEFT: return joystick_axis_value(mirrored(x_mirror), joystick.x_min, joystick.x_max);
    case INPUT_JOY_RIGHT: return joystick_axis_value(joystick.x, joystick.x_min, joystick.x_max);
    default: break;
    }
    if (code >= INPUT_JOY_BUTTON_FIRST && code <= INPUT_JOY_BUTTON_LAST) {
        return joystick.buttons[code - INPUT_JOY_BUTTON_FIRST] ? 1.0f : 0.0f;
    }
    return 0.0f;
}
