#include "game/rules/rules_game_flow.h"

#include "game/rules/fast_rules.h"

// A game wants its first ball in play and the flippers live.
void rules_start_game() {
    flippers_enabled = 1;
    fast_rules.balls_wanted = 1;
    fast_rules.game_frenzies = 0;
}
void rules_reset_players_and_locks() {}
void rules_clear_tilt_flags() {}
void rules_disable_flippers() { flippers_enabled = 0; }
void rules_tick() {}
