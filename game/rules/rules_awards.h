#pragma once
// Rules: awards.
#include <cstdint>

#include "game/rules/player_state.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_AWARDS_STATE {
    int32_t award_type;  // the award being given; read by rules_award_dispatch
    int32_t multiplier_target;  // the bonus multiplier that bonus_multiplier climbs to, at most 100
    int32_t small_points_timer;  // 200 after SMALL POINTS; while it runs a skip press gives VERY SMALL POINTS
    // Also the VORLASKIN! FRENZY's 120-second clock ("the frenzy clock"): one timer for both.
    int32_t ball_saver_timer;  // ball-saver time left; the ball-in-play rules counts it down and saves drained balls while it runs
};
#pragma GCC diagnostic pop

extern int32_t& award_type;
extern int32_t& multiplier_target;
extern int32_t& small_points_timer;
extern int32_t& ball_saver_timer;

void rules_light_extra_ball();
void rules_extra_ball();
void rules_small_points_tick();
void rules_award(int32_t type);
void rules_award_dispatch();
int32_t rules_award_picture(int32_t type);
void rules_decoy_award();
void rules_super_scanner_collect();
void rules_ball_saver(int32_t n);
void rules_light_video_mode();
void rules_reverse_frenzy_start();
void rules_advance_quickshot();
void rules_advance_awards();
void rules_boost_multipliers(int32_t n);
void rules_light_magnosave();
void rules_super_jets();
// The PARADOX AWARD of a left-orbit shot; d is the shot's direction -2..2 (for its sound's pan).
void rules_paradox_award(int32_t d);
