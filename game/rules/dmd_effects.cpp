#include "game/rules/dmd_effects.h"

int32_t dmd_effect_current() { return dmd_effect_state.id; }
void dmd_effect_tick() {}
void dmd_attract_tick() {}
void dmd_attract_from_first_page() {}
void dmd_attract_from_game_over() {}
void dmd_attract_from_locating_balls() {}
