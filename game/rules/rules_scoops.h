#pragma once
// Rules: scoops, quickshots, souvenirs and the scanner. The centre scoop runs its sequence of
// collections each time a ball lands in it; the top scoop collects quickshots, starts QUICKSHOT
// MANIA and the left-orbit awards; the souvenirs and their pairs queue special scanner awards.
#include <cstdint>

#include "game/rules/player_state.h"

// Shared with the lock supervisor (fast_rules.h), one set of flags each: the time-zone lock flags
// are fast_rules.time_zone_flags, the top scoop's hold is fast_rules.top_scoop_held and its strong
// eject fast_rules.top_scoop_strong_eject.

// The centre scoop's stages, run in this order each time a ball lands in it.
enum CENTRE_STAGE : int32_t {
    CENTRE_IDLE = 0,
    CENTRE_ULTRA_COMBO = 1,
    CENTRE_EXTRA_BALL = 2,
    CENTRE_VIDEO_MODE = 3,
    CENTRE_SCANNER = 4,
    CENTRE_WARP = 5,
    CENTRE_TIME_TRAVEL = 6,
    CENTRE_FRAGMENT_LOCK = 7,
    CENTRE_FRAGMENT_FOUND = 8,
    CENTRE_EJECT = 9
};

// scanner_awards, read by the scanner's display effects.
constexpr int32_t SCANNER_SKIPPED = 2;     // reveals skipped, 0..2
constexpr int32_t SCANNER_FIRST_SLOT = 3;  // slots 3..6: the four award types shown
constexpr int32_t SCANNER_REAL_SLOT = 6;
constexpr int32_t SCANNER_REAL_INDEX = 7;  // the slot that holds the real award (4: the fourth shown)
constexpr int32_t SCANNER_AWARD_WORDS = 8;

// rules_collect_souvenir's answer in zones 0 and 2, which have no souvenirs.
constexpr int32_t NO_SOUVENIR = -1;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_SCOOPS_STATE {
    int32_t centre_stage;  // the centre-scoop sequence: stage 0..9, step within the stage, step timer
    int32_t centre_step;  // the centre-scoop sequence: stage 0..9, step within the stage, step timer
    int32_t centre_timer;  // the centre-scoop sequence: stage 0..9, step within the stage, step timer
    int32_t scan_anim;  // scanner animation clock
    int32_t scanner_awards[SCANNER_AWARD_WORDS];  // record read by the scanner's display effects (above)
    int32_t quickshot_timer;  // the running quickshot, 1700 at its start
    int32_t quickshot_made;  // 298 after the right orbit was made during a quickshot; the top scoop then collects it
    int32_t quickshot_number;  // the level of the running quickshot, 1..5
    int32_t quickshot_value;  // the last value computed for the running quickshot
    int32_t quickshot_repeat;  // another lit quickshot follows the one just collected
    int32_t award_warp_hold;  // set by an award that lit the TIME WARP; cleared at stage 5
    int32_t scanner_super;  // the scanner stage runs the SUPER SCANNER (its award clears scan_state)
};
#pragma GCC diagnostic pop

extern int32_t& centre_stage;
extern int32_t& centre_step;
extern int32_t& centre_timer;
extern int32_t& scan_anim;
extern int32_t (&scanner_awards)[SCANNER_AWARD_WORDS];
extern int32_t& quickshot_timer;
extern int32_t& quickshot_made;
extern int32_t& quickshot_number;
extern int32_t& quickshot_value;
extern int32_t& quickshot_repeat;
extern int32_t& award_warp_hold;

// The quickshot and centre-scoop state is per ball.
void rules_scoops_ball_start();

// Once per machine tick of a ball in play, in this order.
void rules_top_scoop();
void rules_centre_scoop_tick();
void rules_quickshot_tick();

void rules_centre_next_stage();
void rules_quickshot_start();
// The running quickshot's value in points, falling from 10,000,000 to 1,000,000 with its timer.
int32_t rules_quickshot_value();
void rules_quickshot_collect();
void rules_left_orbit_award();
void rules_mystery_award();
// Collects the zone's souvenir of quickshot level index i (0..4); answers its number, or
// NO_SOUVENIR in a zone without souvenirs.
int32_t rules_collect_souvenir(int32_t i);
void rules_souvenir_combination(int32_t s);
// Chooses the scanner's award; 1 when its picture display starts at the first reveal.
int32_t rules_scanner_collect();
// One of the SUPER SCANNER's two offers (second: 0 the left, 1 the right).
int32_t rules_pick_mystery_award(int32_t second);
// Bit c set when continent c is explored in zone z.
int32_t rules_explored_mask(int32_t z);
// The player word that flags a souvenir pair's queued award (159..167, 170).
int32_t& souvenir_award_flag(PLAYER_STATE& p, int32_t word);
