#pragma once
// Rules: playfield shots. The shot handlers of a ball in play, each run once per machine tick at
// its place in ball_in_play_tick: they turn the switch edges of this tick into orbit, spinner and
// ramp shots and score the small features of the playfield.
#include <cstdint>

#include "game/rules/player_state.h"

// Clears and sets this tick's orbit and spinner shot flags; first in every step.
void rules_orbit_shots();
// The reverse combo, the right-orbit run and the combo ladder (not while a feature mode runs).
void rules_combo_tick();
void rules_lane_change();
void rules_scan_lanes_tick();
void rules_drop_targets_tick();
// While a random shot is lit.
void rules_random_shot_tick();
// The time drive and the alternating ramp runs (in a zone other than 0, no TIME MACHINE FRENZY).
void rules_ramp_shots();
void rules_diverter_tick();
// A ramp made within the other ramp's window: ramp_run is then 2 or more.
void rules_ways_award();
// Jets, slingshots and spinner, once per tick of a ball in play.
void rules_jets_slings_spinner_tick();
