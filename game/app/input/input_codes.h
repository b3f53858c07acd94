/*
 * Lays out one integer space of input codes in separate ranges: keyboard keys 0 to 255, game pad
 * 256 to 280, joystick 320 to 375, and the unbound code 447, all below the count of 448. The range
 * tests at the end decide which device answers a code. A code in no range, such as 281 to 319, 376
 * to 446 or the unbound code, is answered by no device.
 */
#pragma once
// The one space of input codes: keys, pad inputs, joystick inputs and the unbound code.
using INPUT_CODE = int;

// Arrays indexed by any code need this many entries, since codes run from 0 to 447.
constexpr INPUT_CODE INPUT_CODE_COUNT = 448;
// An unbound control; never down.
constexpr INPUT_CODE INPUT_CODE_NONE = 447;

// 0 to 255: keyboard virtual keys.
constexpr INPUT_CODE INPUT_KEY_LAST = 255;
// The key values are virtual-key codes, so each key code is also its index in a 256-entry key
// table.
constexpr INPUT_CODE INPUT_KEY_RETURN = 13;
constexpr INPUT_CODE INPUT_KEY_ESCAPE = 27;
constexpr INPUT_CODE INPUT_KEY_SPACE = 32;
constexpr INPUT_CODE INPUT_KEY_LEFT = 37;
constexpr INPUT_CODE INPUT_KEY_UP = 38;
constexpr INPUT_CODE INPUT_KEY_RIGHT = 39;
constexpr INPUT_CODE INPUT_KEY_DOWN = 40;
constexpr INPUT_CODE INPUT_KEY_Y = 89;
constexpr INPUT_CODE INPUT_KEY_Z = 90;
constexpr INPUT_CODE INPUT_KEY_F11 = 122;

// 256 to 280: the game pad.
constexpr INPUT_CODE INPUT_PAD_FIRST = 256;
constexpr INPUT_CODE INPUT_PAD_DPAD_UP = 256;
constexpr INPUT_CODE INPUT_PAD_DPAD_DOWN = 257;
constexpr INPUT_CODE INPUT_PAD_DPAD_LEFT = 258;
constexpr INPUT_CODE INPUT_PAD_DPAD_RIGHT = 259;
constexpr INPUT_CODE INPUT_PAD_START = 260;
constexpr INPUT_CODE INPUT_PAD_BACK = 261;
constexpr INPUT_CODE INPUT_PAD_LEFT_THUMB = 262;
constexpr INPUT_CODE INPUT_PAD_RIGHT_THUMB = 263;
constexpr INPUT_CODE INPUT_PAD_LEFT_SHOULDER = 264;
constexpr INPUT_CODE INPUT_PAD_RIGHT_SHOULDER = 265;
constexpr INPUT_CODE INPUT_PAD_A = 266;
constexpr INPUT_CODE INPUT_PAD_B = 267;
constexpr INPUT_CODE INPUT_PAD_X = 268;
constexpr INPUT_CODE INPUT_PAD_Y = 269;
constexpr INPUT_CODE INPUT_PAD_LEFT_STICK_LEFT = 270;
constexpr INPUT_CODE INPUT_PAD_LEFT_STICK_RIGHT = 271;
constexpr INPUT_CODE INPUT_PAD_LEFT_STICK_UP = 272;
constexpr INPUT_CODE INPUT_PAD_LEFT_STICK_DOWN = 273;
constexpr INPUT_CODE INPUT_PAD_RIGHT_STICK_LEFT = 274;
constexpr INPUT_CODE INPUT_PAD_RIGHT_STICK_RIGHT = 275;
constexpr INPUT_CODE INPUT_PAD_RIGHT_STICK_UP = 276;
constexpr INPUT_CODE INPUT_PAD_RIGHT_STICK_DOWN = 277;
constexpr INPUT_CODE INPUT_PAD_LEFT_TRIGGER = 278;
constexpr INPUT_CODE INPUT_PAD_RIGHT_TRIGGER = 279;
// Named, but always reads 0.
constexpr INPUT_CODE INPUT_PAD_GUIDE = 280;
constexpr INPUT_CODE INPUT_PAD_LAST = 280;

// 320 to 375: the joystick. 341 to 375 always read 0.
constexpr INPUT_CODE INPUT_JOY_FIRST = 320;
constexpr INPUT_CODE INPUT_JOY_UP = 320;
constexpr INPUT_CODE INPUT_JOY_DOWN = 321;
constexpr INPUT_CODE INPUT_JOY_LEFT = 322;
constexpr INPUT_CODE INPUT_JOY_RIGHT = 323;
// Seventeen buttons: joystick button i has the code 324 + i, so button 16 is 340.
constexpr INPUT_CODE INPUT_JOY_BUTTON_FIRST = 324;  // buttons 0 to 16
constexpr INPUT_CODE INPUT_JOY_BUTTON_LAST = 340;
constexpr INPUT_CODE INPUT_JOY_LAST = 375;

// Each predicate tests a closed range, so a code below 0 or in a gap between ranges passes none of
// the first three.
constexpr bool input_code_is_key(INPUT_CODE code) { return code >= 0 && code <= INPUT_KEY_LAST; }
constexpr bool input_code_is_pad(INPUT_CODE code) { return code >= INPUT_PAD_FIRST && code <= INPUT_PAD_LAST; }
constexpr bool input_code_is_joystick(INPUT_CODE code) { return code >= INPUT_JOY_FIRST && code <= INPUT_JOY_LAST; }
// Takes the unbound code 447 too, unlike the device predicates.
constexpr bool input_code_in_range(INPUT_CODE code) { return code >= 0 && code < INPUT_CODE_COUNT; }
