#include "game/rules/fast_rules.h"

void rules_fast_tick() {}
void rules_game_tick() {}
void rules_lock_supervisor_tick() {}
void rules_crystal_motor_sound() {}
