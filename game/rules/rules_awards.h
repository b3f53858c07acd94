#pragma once
// Rules: awards. The award dispatcher that turns an award type into its effect, the small award
// operations the other rules call, the SUPER SCANNER's offer of two awards, the scanner's pictures
// and decoys, and the ball saver.
#include <cstdint>

#include "game/rules/player_state.h"

// The award types, 1..39; their names are the display's (text_award_name).
enum AWARD_TYPE : int32_t {
    AWARD_TYPE_ADVANCE_QUICKSHOT = 1,
    AWARD_TYPE_ADVANCE_AWARDS = 2,
    AWARD_TYPE_LIGHT_LOCK = 3,
    AWARD_TYPE_LIGHT_MAGNOSAVE = 4,
    AWARD_TYPE_START_EXPLORATION = 5,
    AWARD_TYPE_BOOST_MULTIPLIERS = 6,
    AWARD_TYPE_SMALL_POINTS = 7,
    AWARD_TYPE_BALL_SAVER = 8,
    AWARD_TYPE_SPOT_WARP_LETTER = 9,
    AWARD_TYPE_ADVANCE_TIME_DRIVE = 10,
    AWARD_TYPE_LIGHT_EXTRA_BALL = 11,
    AWARD_TYPE_ULTRA_SPINNER = 12,
    AWARD_TYPE_ULTRA_JETS = 13,
    AWARD_TYPE_ULTRA_MAGNOSAVE = 14,
    AWARD_TYPE_EXTRA_BALL_QUICKSHOT = 15,
    AWARD_TYPE_VERY_BIG_POINTS = 16,
    AWARD_TYPE_ULTRA_BONUS_BOOST = 17,
    AWARD_TYPE_ULTRA_BALL_SAVER = 18,
    AWARD_TYPE_SPECIAL = 19,
    AWARD_TYPE_SECRET_VIDEO_MODE = 20,
    AWARD_TYPE_FIND_THE_COW = 21,
    AWARD_TYPE_LIGHT_ALL_QUICKSHOTS = 22,
    AWARD_TYPE_LIGHT_ALL_AWARDS = 23,
    AWARD_TYPE_LIGHT_ALL_LOCKS = 24,
    AWARD_TYPE_SUPER_BONUS_BOOST = 25,
    AWARD_TYPE_BIG_POINTS = 26,
    AWARD_TYPE_SUPER_BALL_SAVER = 27,
    AWARD_TYPE_SUPER_SPINNER = 28,
    AWARD_TYPE_SUPER_JETS = 29,
    AWARD_TYPE_SUPER_MAGNOSAVE = 30,
    AWARD_TYPE_LIGHT_TIME_WARP = 31,
    AWARD_TYPE_ULTRA_SCANNER = 32,
    AWARD_TYPE_ENABLE_TIME_DRIVE = 33,
    AWARD_TYPE_SPOT_EMPTY_CONTINENTS = 34,
    AWARD_TYPE_ADVANCE_QUORVEX = 35,
    AWARD_TYPE_MIDNIGHT_MADNESS = 36,
    AWARD_TYPE_RAMP_RAMPAGE = 37,
    AWARD_TYPE_EXTRA_BALL = 38,
    AWARD_TYPE_LIGHT_VIDEO_MODE = 39
};

// The common award list: its first ten are the scanner's regular awards.
constexpr int32_t COMMON_AWARDS = 17;
extern const int32_t common_award_list[COMMON_AWARDS];

// A souvenir pair (two souvenirs collected as often as each other) queues its award for the next
// scanner, and an award that stands in this table is shown with the pictures of its two souvenirs.
struct SOUVENIR_PAIR {
    int32_t first;
    int32_t second;
    int32_t award;
    int32_t flag_word;  // the player word that flags the queued award
};
constexpr int32_t SOUVENIR_PAIRS = 10;
extern const SOUVENIR_PAIR souvenir_pairs[SOUVENIR_PAIRS];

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

// The per-ball state of this unit, set at ball start: the bonus multiplier and SUPER JETS level
// reset unless held, the multiplier target from the (kept or reset) multiplier, the SMALL POINTS
// window and the warp hold cleared.
void rules_awards_ball_start();

// Writes the type into the scanner's real-award slot and award_type, then gives it.
void rules_award(int32_t type);
// Gives the award in award_type.
void rules_award_dispatch();
// 1 when the type has souvenir pictures (and shows them), else 0.
int32_t rules_award_picture(int32_t type);
// An award type offered beside the real one, different from every offered slot.
int32_t rules_decoy_award();
void rules_super_scanner_collect();
// At least n centiseconds of ball saving.
void rules_ball_saver(int32_t n);

void rules_boost_multipliers(int32_t n);
void rules_small_points();
void rules_small_points_tick();
void rules_advance_awards();
void rules_advance_quickshot();
void rules_light_all_awards();
void rules_light_all_quickshots();
void rules_big_points();
void rules_very_big_points();
void rules_hold_multipliers();
void rules_hold_jets();
void rules_super_time_warp();
void rules_light_video_mode();
void rules_extra_ball();
void rules_extra_ball_quickshot();
void rules_special();
void rules_super_jets();
void rules_light_magnosave();
void rules_super_magnosave();
void rules_ultra_magnosave();
void rules_light_extra_ball();
// The PARADOX AWARD; the direction -2..2 of the shot that gave it pans its sound.
void rules_paradox_award(int32_t direction = 0);
void rules_spot_warp_letter();
// Started by the MYSTERY; the feature-mode rules run it.
void rules_reverse_frenzy_start();
