#pragma once
// Rules: scoops, quickshots, souvenirs and the scanner.
#include <cstdint>

#include "game/rules/player_state.h"

// Shared with the lock supervisor (fast_rules.h), one set of flags each: the time-zone lock flags
// are fast_rules.time_zone_flags, the top scoop's hold is fast_rules.top_scoop_held and its strong
// eject fast_rules.top_scoop_strong_eject.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_SCOOPS_STATE {
    int32_t centre_stage;  // the centre-scoop sequence: stage 0..9, step within the stage, step timer
    int32_t centre_step;  // the centre-scoop sequence: stage 0..9, step within the stage, step timer
    int32_t centre_timer;  // the centre-scoop sequence: stage 0..9, step within the stage, step timer
    int32_t scan_anim;  // scanner animation clock
    int32_t scanner_awards;  // record read by the scanner's display effects: word 2 the number of reveals skipped (0..2)
    int32_t quickshot_timer;  // the running quickshot, 1700 at its start
    int32_t quickshot_made;  // 298 after the right orbit was made during a quickshot; the top scoop then collects it
    int32_t quickshot_number;  // the level of the running quickshot, 1..5
    int32_t quickshot_value;  // the last value computed for the running quickshot
    int32_t quickshot_repeat;  // another lit quickshot follows the one just collected
    int32_t award_warp_hold;  // set by an award that lit the TIME WARP; cleared at stage 5
};
#pragma GCC diagnostic pop

extern int32_t& centre_stage;
extern int32_t& centre_step;
extern int32_t& centre_timer;
extern int32_t& scan_anim;
extern int32_t& scanner_awards;
extern int32_t& quickshot_timer;
extern int32_t& quickshot_made;
extern int32_t& quickshot_number;
extern int32_t& quickshot_value;
extern int32_t& quickshot_repeat;
extern int32_t& award_warp_hold;

void rules_quickshot_start();
void rules_top_scoop();
void rules_centre_scoop_tick();
void rules_quickshot_tick();
void rules_centre_next_stage();
void rules_quickshot_value();
void rules_quickshot_collect();
void rules_left_orbit_award();
void rules_mystery_award();
void rules_collect_souvenir(int32_t i);
void rules_souvenir_combination(int32_t s);
int32_t rules_scanner_collect();
void rules_pick_mystery_award(int32_t second);
void rules_explored_mask(int32_t z);
