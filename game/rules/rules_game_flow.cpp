#include "game/rules/rules_game_flow.h"

void rules_start_game() {}
void rules_reset_players_and_locks() {}
void rules_clear_tilt_flags() {}
void rules_disable_flippers() {}
void rules_tick() {}
