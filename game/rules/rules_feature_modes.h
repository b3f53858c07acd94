#pragma once
// Rules: feature modes.
#include <cstdint>

#include "game/rules/player_state.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_FEATURE_MODES_STATE {
    int32_t reverse_frenzy_running;  // the REVERSE FRENZY runs
    int32_t midnight_ready;  // MIDNIGHT MADNESS may be offered: set by rules_tick while the current-time stamp of the machine
    int32_t midnight_running;  // MIDNIGHT MADNESS runs
    int32_t midnight_count;  // machine ticks with at least one playfield switch closure during MIDNIGHT MADNESS
    int32_t quickshot_mania_reserve;  // QUICKSHOT MANIA time reserve; 7200 at the start; moved to the clock 500 at a time
    int32_t quickshot_mania_timer;  // QUICKSHOT MANIA clock; 3100 at the start, at most 3432; the mode runs while it is not 0
    int32_t quickshot_mania_left;  // the sides' levels 0..5
    int32_t quickshot_mania_right;  // the sides' levels 0..5
    int32_t quickshot_mania_left_lit;  // the left or right orbit is lit for a quickshot
    int32_t quickshot_mania_right_lit;  // the left or right orbit is lit for a quickshot
    int32_t quickshot_mania_total;  // points scored in the mode
    int32_t super_spinner_timer;  // SUPER SPINNER clock; the mode runs while it is not 0
    int32_t super_spinner_total;  // SUPER SPINNER total in units of 100,000 points
    int32_t super_spinner_value;  // value of a spin in units of 100,000 points, 10..20
    int32_t ramp_rampage_timer;  // RAMP RAMPAGE clock; 6000 at the start
    int32_t ramp_rampage_total;  // RAMP RAMPAGE total in millions
    int32_t ramp_rampage_ways;  // ramps made in the mode: ramp_rampage_left + ramp_rampage_right, 0..10
    int32_t ramp_rampage_left;  // left and right ramps made, 0..5 each
    int32_t ramp_rampage_right;  // left and right ramps made, 0..5 each
    int32_t ramp_rampage_value;  // millions per way, 1..5
    int32_t ramp_rampage_decay;  // the value's decay timer
    int32_t ultra_spinner_timer;  // ULTRA SPINNER clock and spins
    int32_t ultra_spinner_count;  // ULTRA SPINNER clock and spins
};
#pragma GCC diagnostic pop

extern int32_t& reverse_frenzy_running;
extern int32_t& midnight_ready;
extern int32_t& midnight_running;
extern int32_t& midnight_count;
extern int32_t& quickshot_mania_reserve;
extern int32_t& quickshot_mania_timer;
extern int32_t& quickshot_mania_left;
extern int32_t& quickshot_mania_right;
extern int32_t& quickshot_mania_left_lit;
extern int32_t& quickshot_mania_right_lit;
extern int32_t& quickshot_mania_total;
extern int32_t& super_spinner_timer;
extern int32_t& super_spinner_total;
extern int32_t& super_spinner_value;
extern int32_t& ramp_rampage_timer;
extern int32_t& ramp_rampage_total;
extern int32_t& ramp_rampage_ways;
extern int32_t& ramp_rampage_left;
extern int32_t& ramp_rampage_right;
extern int32_t& ramp_rampage_value;
extern int32_t& ramp_rampage_decay;
extern int32_t& ultra_spinner_timer;
extern int32_t& ultra_spinner_count;

// Once per rules tick of a game: MIDNIGHT MADNESS may be offered from the start of the midnight
// minute of the machine's current-time stamp on, until a SUPER SCANNER offers it.
void rules_midnight_watch();

// No mode outlives its ball: the ball start stops them all.
void rules_feature_modes_ball_start();

// Starts; a start while the mode runs starts it afresh.
void rules_reverse_frenzy_start();
void rules_midnight_madness_start();
void rules_quickshot_mania_start();
void rules_ramp_rampage_start();
void rules_super_spinner_start();
void rules_ultra_spinner_start();
void rules_ultra_jets_start();

// Ticks, once per machine tick of a ball in play while the mode runs (RAMP RAMPAGE's every tick).
void rules_reverse_frenzy_tick();
void rules_midnight_madness_tick();
void rules_quickshot_mania_tick();
void rules_ramp_rampage_tick();
void rules_super_spinner_tick();
void rules_ultra_spinner_tick();

// RAMP RAMPAGE's award for n ways at value millions a way.
void rules_ramp_rampage_ways(int32_t n, int32_t value);
// The steps of a running QUICKSHOT MANIA and ULTRA SPINNER, called by the ball in play.
void rules_quickshot_mania_tick();
void rules_ultra_spinner_tick();
