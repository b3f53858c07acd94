#include "game/rules/rules_explorations.h"

#include "game/machine/machine_world.h"

EXPLORATION_STATE& exploration_state = machine_world.rules.explorations.exploration_state;

void exploration_tick() {}
void rules_top_ramp_explore() {}
void exploration_start_delay_tick() {}
void exploration_for_continent() {}
void rules_award_start_exploration() {}
void exploration_prepare() {}
void rules_spot_empty_continents(int32_t counted) {}
void rules_advance_lit_continent() {}
void rules_zone_explored_count() {}
void exploration_score(int32_t points) {}
void exploration_show(int32_t picture, int32_t duration) {}
void exploration_show_result(int32_t picture, int32_t duration) {}
void exploration_shots_update() {}
void rules_flash_continents() {}
