#pragma once
// The rules that run every simulation tick (flippers, slingshots, jets, motors) and the per-tick
// game rules and lock supervisor.
#include <cstdint>

// What START does in a game.
enum START_BUTTON_MODE : int32_t {
    START_BUTTON_NOTHING = 0,
    START_BUTTON_START_GAME = 1,
    START_BUTTON_ADD_PLAYER = 2,
    START_BUTTON_RESTART = 3,
    START_BUTTON_BUY_IN = 4,
    START_BUTTON_GAME_ENDING = 5
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct FAST_RULES_STATE {
    int32_t start_button_mode;
    int32_t crystal_target_face;
    int32_t crystal_run_command;
    int32_t crystal_hold_timer;
    int32_t arm_down_request;
    int32_t magnet_lock_sequence;
};
#pragma GCC diagnostic pop

extern int32_t& start_button_mode;
extern int32_t& crystal_target_face;
extern int32_t& crystal_run_command;
extern int32_t& crystal_hold_timer;
extern int32_t& arm_down_request;
extern int32_t& magnet_lock_sequence;

void rules_fast_tick();
void rules_game_tick();
void rules_lock_supervisor_tick();
void rules_crystal_motor_sound();
