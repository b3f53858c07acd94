#pragma once
// Rules: playfield shots.
#include <cstdint>

#include "game/rules/player_state.h"

void rules_lane_change();
void rules_drop_targets_tick();
void rules_orbit_shots(int32_t below);
void rules_combo_tick();
void rules_scan_lanes_tick();
void rules_random_shot_tick();
void rules_ramp_shots();
void rules_diverter_tick();
void rules_ways_award();
// Jets, slingshots and spinner, once per tick of a ball in play.
void rules_jets_slings_spinner_tick();
