#pragma once
// Game flow: game start, players, tilt and the end of a game.
#include <cstdint>

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_FLOW_STATE {
    int32_t flippers_enabled;
    int32_t tilted;
    int32_t end_of_ball_silence;
};
#pragma GCC diagnostic pop

extern int32_t& flippers_enabled;
extern int32_t& tilted;
extern int32_t& end_of_ball_silence;

void rules_start_game();
void rules_reset_players_and_locks();
void rules_clear_tilt_flags();
void rules_disable_flippers();
// The game-state machine, once per machine tick in a game.
void rules_tick();
