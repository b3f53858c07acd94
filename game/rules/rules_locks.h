#pragma once
// Rules: locks, time machine frenzy, jackpots and time warps.
#include <cstdint>

#include "game/rules/player_state.h"

// Read from the other units under these names: the lock-lit flag, the one-lock flag, the zone-not-
// dawn flag and the time-travel readiness are the ball-in-play rules' lock_lit, lock_one_at_a_time,
// zone_not_dawn and time_travel_ready; the multiball target ball count is the trough's
// fast_rules.balls_wanted; the lock tubes' occupancy timers are the lock supervisor's hold timers
// (fast_rules.lock_hold, magno_lock_hold) and its lock flags are the "locked" flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_LOCKS_STATE {
    int32_t lock_light_progress;  // spinner progress towards a lit lock; +512 per spinner closure, decays by 2 per tick, 8192 lights
    int32_t lock_light_hold;  // 500 after a lock; while it runs the progress is held at 0
    int32_t lock_pending;  // a ball went up the middle ramp into a lit lock and has not yet settled
    int32_t lock_settle_timer;  // countdown after the ball reached the magnetic lock (2 when lock tube 3 is already full, else 300)
    int32_t lock_check;  // set when the settle timer ends; consumed when lock tube 3 reports a ball
    int32_t middle_ramp_hold;  // countdown that keeps the middle ramp up after a lock lights
    int32_t lock_lit_before;  // the lock-lit flag of the ball-in-play rules as it was in the previous tick
    int32_t frenzy_running;  // the TIME MACHINE FRENZY runs (cleared when fewer than 2 balls are in play)
    int32_t frenzy_clock;  // counts up by 2 per tick while the frenzy runs; after 300 the lock tubes are asked to release
    int32_t frenzy_end_timer;  // 300 at the frenzy start; held while the frenzy runs, then counts down
    int32_t jackpot_value;  // 10,000,000 at the frenzy start; +1,000,000 per top-ramp shot, +100,000 per spinner closure
    int32_t left_ramp_jackpot;  // what the ramp's next shot scores: 1 JACKPOT, 2 DOUBLE, 3 TRIPLE
    int32_t right_ramp_jackpot;  // what the ramp's next shot scores: 1 JACKPOT, 2 DOUBLE, 3 TRIPLE
    int32_t jackpot_offer_timer;  // 500 after a ramp jackpot; when it runs out both ramps fall back to 1
    int32_t super_jackpot_lit;  // the SUPER JACKPOT is lit at the top ramp
    int32_t ultra_jackpot_ready;  // a SUPER JACKPOT was collected; the next TRIPLE JACKPOT starts the ULTRA JACKPOT timer
    int32_t ultra_jackpot_timer;  // 1000 after that TRIPLE; the top ramp collects the ULTRA JACKPOT while it runs
    int32_t jackpot_lamp_level;  // lamp hint for the lamp rules: 1 single, 2 double offered, 4 triple offered, 0 fragment
    int32_t fragment_timer;  // 1600 after a fragment is found (the collect hurry-up, the ball-in-play rules)
    int32_t warp_running;  // a TIME WARP runs
    int32_t warp_time;  // ball-adding time left of the warp
    int32_t warp_level;  // warp jackpot multiplier 1..5
    int32_t warp_collect_timer;  // 300 at the warp start; counts down only when no warp runs
    int32_t warp_total;  // points scored by the warp (shown at its end)
    int32_t warp_balls;  // the ball count a warp asks for (2 normally, 4 after a SUPER TIME WARP award)
    int32_t warp_jackpot_value;  // 10,000,000 at the warp start; grows with W-A-R-P hits, at most 100,000,000
};
#pragma GCC diagnostic pop

extern int32_t& lock_light_progress;
extern int32_t& lock_light_hold;
extern int32_t& lock_pending;
extern int32_t& lock_settle_timer;
extern int32_t& lock_check;
extern int32_t& middle_ramp_hold;
extern int32_t& lock_lit_before;
extern int32_t& frenzy_running;
extern int32_t& frenzy_clock;
extern int32_t& frenzy_end_timer;
extern int32_t& jackpot_value;
extern int32_t& left_ramp_jackpot;
extern int32_t& right_ramp_jackpot;
extern int32_t& jackpot_offer_timer;
extern int32_t& super_jackpot_lit;
extern int32_t& ultra_jackpot_ready;
extern int32_t& ultra_jackpot_timer;
extern int32_t& jackpot_lamp_level;
extern int32_t& fragment_timer;
extern int32_t& warp_running;
extern int32_t& warp_time;
extern int32_t& warp_level;
extern int32_t& warp_collect_timer;
extern int32_t& warp_total;
extern int32_t& warp_balls;
extern int32_t& warp_jackpot_value;

// Per machine tick while a ball is in play, from the ball-in-play step.
void rules_lock_tick();
void rules_frenzy_tick();
void rules_warp_targets_tick();

void rules_lock_release_check();
void rules_frenzy_start();
void rules_warp_jackpot_collect();
void rules_time_warp_start();
void rules_light_locks(int32_t n);
void rules_lock_ball();
void rules_light_time_warp();
void rules_jackpot_tick();
void rules_warp_tick();
