#pragma once
// Rules: lamp state of play.
#include <cstdint>

#include "game/rules/player_state.h"

void rules_lamps_tick();
void rules_lamps_time_zones();
void rules_lamps_exploration();
void rules_lamps_continents();
void rules_lamps_frenzy_ladder(int32_t a, int32_t e);
