/*
 * Carries out the scanner, souvenir and frenzy awards for the current player. rules_award records
 * the type in award_type and scanner_awards[7], then rules_award_dispatch clears the player's scan
 * state and calls the type's handler. Each handler combines display effects, sound or speech, lamp
 * events and changes to the player record or shared rule state. Random amounts go through
 * award_amount, so a tournament game always gives the lowest amount. The file also draws decoy
 * awards that avoid the offered slots 3..6, and fills the two super scanner slots with their
 * special-case overrides.
 */
#include "game/rules/rules_awards.h"

#include <algorithm>

#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"
#include "game/rules/video_mode.h"

// References into machine_world.rules.awards, so this state lives in the world.
int32_t& award_type = machine_world.rules.awards.award_type;
int32_t& multiplier_target = machine_world.rules.awards.multiplier_target;
int32_t& small_points_timer = machine_world.rules.awards.small_points_timer;
int32_t& ball_saver_timer = machine_world.rules.awards.ball_saver_timer;

// Award type numbers; rules_decoy_award draws from the first ten or from all seventeen.
const int32_t common_award_list[COMMON_AWARDS] = {1, 2, 3, 4, 5, 6, 9, 10, 8, 7, 15, 12, 13, 21, 16, 18, 19};

// Each pair joins two souvenir indices (first, second) to one award; rules_award_picture finds a
// pair by its award.
const SOUVENIR_PAIR souvenir_pairs[SOUVENIR_PAIRS] = {
    {0, 3, AWARD_TYPE_ULTRA_BONUS_BOOST, 159},  {1, 8, AWARD_TYPE_ULTRA_SPINNER, 163},
    {2, 14, AWARD_TYPE_FIND_THE_COW, 170},      {4, 16, AWARD_TYPE_SECRET_VIDEO_MODE, 160},
    {5, 17, AWARD_TYPE_ULTRA_JETS, 164},        {6, 10, AWARD_TYPE_ULTRA_MAGNOSAVE, 162},
    {7, 9, AWARD_TYPE_ULTRA_BALL_SAVER, 161},   {15, 19, AWARD_TYPE_SPECIAL, 166},
    {18, 11, AWARD_TYPE_EXTRA_BALL_QUICKSHOT, 167}, {12, 13, AWARD_TYPE_VERY_BIG_POINTS, 165},
};

namespace {
// Index of the extra-ball limit in the adjustment snapshot; a limit of EXTRA_BALLS_UNLIMITED lifts
// the cap.
constexpr int32_t ADJ_MAXIMUM_EXTRA_BALLS = 3;
constexpr int32_t EXTRA_BALLS_UNLIMITED = 11;

constexpr int32_t LAMP_ORBIT_AWARD_1 = LAMP_LEFT_ORBIT_HOLD_X;  // levels 2..5 count down to lamp 9
constexpr int32_t LAMP_QUICKSHOT_1 = LAMP_RT_ORBIT_QUICK_SHOT_1;  // levels 2..5 count down to lamp 60

// Audit indices passed to audit_count_game.
constexpr int32_t AUDIT_TIME_WARPS_STARTED = 52;
constexpr int32_t AUDIT_SUPER_SCANS_COLLECTED = 59;
constexpr int32_t AUDIT_EXTRA_BALLS_LIT = 25;
constexpr int32_t AUDIT_EXTRA_BALLS = 26;

// Inclusive at both ends and needs high >= low; (5, 10) gives 5 + rand % 6, so 5..10.
int32_t random_range(int32_t low, int32_t high) { return low + machine_rand() % (high - low + 1); }
// A random award amount; a tournament game gives every player the fixed one.
int32_t award_amount(int32_t low, int32_t high) { return tournament_game ? low : random_range(low, high); }
// Reorders the arguments into sound_play's order (effect, pan, volume, group), with pan last so it
// can default to 0.
void sound(int32_t effect, int32_t group, int32_t volume, int32_t pan = 0) { sound_play(effect, pan, volume, group); }

// time goes to rules_ball_saver as the timer value; seconds is only the number shown (3000 with
// 30).
void ball_saver_award(int32_t time, int32_t seconds) {
    sound_speech(382);
    lamp_event_add(LAMP_BALL_SAVER, 100);
    rules_ball_saver(time);
    dmd_effect_request_value(26, 200, seconds);
}

// The orbit ladders: one more lit level, with its effect, sound and lamp.
void advance_ladder(int32_t& lit, int32_t effect, int32_t pan, int32_t first_lamp) {
    // The ladder does not move once at 5, nor while QUICKSHOT MANIA runs.
    if (lit >= 5 || quickshot_mania_timer != 0) return;
    dmd_effect_request(effect, 200);
    sound(54, SOUND_GROUP_RULES_C, 32, pan);
    lit += 1;
    // The new level's lamp lies lit - 1 below first_lamp (level 3 is first_lamp - 2); outside the
    // dawn zone the lamp event is skipped but the count still rises.
    if (zone_not_dawn) lamp_event_add(first_lamp - (lit - 1), 100);
}
// Unlike advance_ladder, this applies even during QUICKSHOT MANIA and flashes all five lamps in
// every zone.
void light_whole_ladder(int32_t& lit, int32_t effect, int32_t pan, int32_t first_lamp) {
    dmd_effect_request(effect, 200);
    sound(54, SOUND_GROUP_RULES_C, 32, pan);
    lit = 5;
    for (int32_t level = 0; level < 5; ++level) lamp_event_add(first_lamp - level, 100);
}

void big_points_amount() {
    // 5..10 times 5,000,000 gives 25,000,000..50,000,000; a tournament game always gives
    // 25,000,000.
    const int32_t points = award_amount(5, 10) * 5000000;
    dmd_effect_request_value(100, 250, points);
    rules_add_points(points);
}

void find_the_cow() {
    dmd_effect_request(50, 200);
    random_shot_level = 0;
    sound(718, SOUND_GROUP_MECHANICAL_LOOPS, -127);
    audit_count_game(99);
    // The shot is drawn with random_range, so it stays random in a tournament game too.
    random_shot = random_range(0, 4);
}

void secret_video_mode() {
    dmd_effect_request(53, 200);
    // The centre scoop goes on at its video-mode stage, which then runs the video mode.
    centre_stage = 3;
    centre_step = 1;
    audit_count_game(100);
    rules_start_secret_video_mode();
}
}  // namespace

// The hold flags last for one ball start: a held value stays and the flag clears, otherwise the
// value resets.
void rules_awards_ball_start() {
    PLAYER_STATE& p = player();
    // HOLD MULTIPLIERS and HOLD JETS carry their level over to this one ball.
    if (p.hold_multiplier) p.hold_multiplier = 0;
    else p.bonus_multiplier = 1;
    if (p.hold_jets) p.hold_jets = 0;
    else p.super_jets_level = 0;
    // The multiplier target restarts from the multiplier kept for this ball.
    multiplier_target = p.bonus_multiplier;
    small_points_timer = 0;
    award_warp_hold = 0;
}

void rules_award(int32_t type) {
    // Slot 7 keeps the last award given.
    scanner_awards[7] = type;
    award_type = type;
    rules_award_dispatch();
}

void rules_award_dispatch() {
    PLAYER_STATE& p = player();
    // Any lit scanner or super scanner is cleared before every award, whatever the award is.
    p.scan_state = 0;
    switch (award_type) {
    case AWARD_TYPE_ADVANCE_QUICKSHOT: rules_advance_quickshot(); break;
    case AWARD_TYPE_ADVANCE_AWARDS: rules_advance_awards(); break;
    // With lock_one_at_a_time one lock is lit, otherwise three.
    case AWARD_TYPE_LIGHT_LOCK: rules_light_locks(lock_one_at_a_time ? 1 : 3); break;
    case AWARD_TYPE_LIGHT_MAGNOSAVE: rules_light_magnosave(); break;
    case AWARD_TYPE_START_EXPLORATION: rules_award_start_exploration(); break;
    case AWARD_TYPE_BOOST_MULTIPLIERS: rules_boost_multipliers(award_amount(2, 5)); break;
    case AWARD_TYPE_SMALL_POINTS: rules_small_points(); break;
    case AWARD_TYPE_BALL_SAVER: ball_saver_award(3000, 30); break;
    case AWARD_TYPE_SPOT_WARP_LETTER:
        rules_spot_warp_letter();
        // After a spotted letter, and after a lit time warp, award_warp_hold is set;
        // rules_awards_ball_start clears it.
        award_warp_hold = 1;
        break;
    case AWARD_TYPE_ADVANCE_TIME_DRIVE: rules_advance_time_drive(); break;
    case AWARD_TYPE_LIGHT_EXTRA_BALL: rules_light_extra_ball(); break;
    case AWARD_TYPE_ULTRA_SPINNER:
        // The ULTRA awards and SPECIAL each count their own game audit before starting.
        audit_count_game(98);
        rules_ultra_spinner_start();
        break;
    case AWARD_TYPE_ULTRA_JETS:
        audit_count_game(101);
        rules_ultra_jets_start();
        break;
    case AWARD_TYPE_ULTRA_MAGNOSAVE:
        audit_count_game(102);
        rules_ultra_magnosave();
        break;
    case AWARD_TYPE_EXTRA_BALL_QUICKSHOT:
        audit_count_game(105);
        rules_extra_ball_quickshot();
        break;
    case AWARD_TYPE_VERY_BIG_POINTS:
        audit_count_game(106);
        rules_very_big_points();
        break;
    case AWARD_TYPE_ULTRA_BONUS_BOOST:
        audit_count_game(97);
        rules_boost_multipliers(award_amount(10, 20));
        break;
    case AWARD_TYPE_ULTRA_BALL_SAVER:
        audit_count_game(103);
        ball_saver_award(9000, 90);
        break;
    case AWARD_TYPE_SPECIAL:
        audit_count_game(104);
        rules_special();
        break;
    case AWARD_TYPE_SECRET_VIDEO_MODE: secret_video_mode(); break;
    case AWARD_TYPE_FIND_THE_COW: find_the_cow(); break;
    case AWARD_TYPE_LIGHT_ALL_QUICKSHOTS: rules_light_all_quickshots(); break;
    case AWARD_TYPE_LIGHT_ALL_AWARDS: rules_light_all_awards(); break;
    case AWARD_TYPE_LIGHT_ALL_LOCKS: rules_light_locks(3); break;
    case AWARD_TYPE_SUPER_BONUS_BOOST: rules_boost_multipliers(award_amount(5, 10)); break;
    case AWARD_TYPE_BIG_POINTS:
        sound_speech(3);
        rules_big_points();
        break;
    case AWARD_TYPE_SUPER_BALL_SAVER: ball_saver_award(6000, 60); break;
    case AWARD_TYPE_SUPER_SPINNER: rules_super_spinner_start(); break;
    case AWARD_TYPE_SUPER_JETS: rules_super_jets(); break;
    case AWARD_TYPE_SUPER_MAGNOSAVE: rules_super_magnosave(); break;
    case AWARD_TYPE_LIGHT_TIME_WARP:
        rules_light_time_warp();
        award_warp_hold = 1;
        break;
    case AWARD_TYPE_ENABLE_TIME_DRIVE: rules_enable_time_drive(); break;
    case AWARD_TYPE_SPOT_EMPTY_CONTINENTS:
        rules_spot_empty_continents(1);
        rules_flash_continents();
        break;
    case AWARD_TYPE_MIDNIGHT_MADNESS: rules_midnight_madness_start(); break;
    case AWARD_TYPE_RAMP_RAMPAGE: rules_ramp_rampage_start(); break;
    case AWARD_TYPE_EXTRA_BALL: rules_extra_ball(); break;
    case AWARD_TYPE_LIGHT_VIDEO_MODE: rules_light_video_mode(); break;
    default: sound_speech(389); break;  // ULTRA SCANNER, ADVANCE QUORVEX and unknown types
    }
}

void rules_boost_multipliers(int32_t n) {
    sound(621, SOUND_GROUP_RULES_C, 32);
    // The target is capped at 100; 97 boosted by 5 gives 100.
    multiplier_target = std::min(100, multiplier_target + n);
    lamp_event_add(LAMP_LEFT_ROLLOVER, 100);
    lamp_event_add(LAMP_RIGHT_ROLLOVER, 100);
}

void rules_small_points() {
    // 100,000..1,000,000 points, then a 200 window for VERY SMALL POINTS.
    const int32_t points = award_amount(1, 10) * 100000;
    dmd_effect_request_value(98, 250, points);
    rules_add_points(points);
    small_points_timer = 200;
}

// A skip press within two seconds of SMALL POINTS gives VERY SMALL POINTS.
void rules_small_points_tick() {
    if (small_points_timer == 0) return;
    // Drops by 2 per call, so the window lasts 100 calls; the press counts only while time is left
    // after the drop.
    small_points_timer = std::max(0, small_points_timer - 2);
    if (small_points_timer > 0 && rules_skip_pressed()) {
        small_points_timer = 0;
        const int32_t n = award_amount(1, 9);
        // The display gets n while n * 10 is added to the score.
        rules_add_points(n * 10);
        dmd_effect_request_value(99, 250, n);
        sound_speech(521);
    }
}

void rules_advance_awards() { advance_ladder(player().orbit_awards_lit, 38, -127, LAMP_ORBIT_AWARD_1); }
void rules_advance_quickshot() { advance_ladder(player().quickshots_lit, 39, 127, LAMP_QUICKSHOT_1); }
void rules_light_all_awards() { light_whole_ladder(player().orbit_awards_lit, 38, -127, LAMP_ORBIT_AWARD_1); }
void rules_light_all_quickshots() { light_whole_ladder(player().quickshots_lit, 39, 127, LAMP_QUICKSHOT_1); }

void rules_big_points() { big_points_amount(); }

// 2..4 times 50,000,000 gives 100,000,000..200,000,000; a tournament game gives 100,000,000.
void rules_very_big_points() {
    const int32_t points = award_amount(2, 4) * 50000000;
    dmd_effect_request_value(101, 250, points);
    rules_add_points(points);
    sound_speech(521);
}

void rules_hold_multipliers() {
    sound_speech(436);
    dmd_effect_request(23, 200);
    // The flag keeps the multiplier through the next ball start, which then clears it.
    player().hold_multiplier = 1;
    lamp_event_add(LAMP_LEFT_ROLLOVER, 100);
    lamp_event_add(LAMP_RIGHT_ROLLOVER, 100);
}

void rules_hold_jets() {
    dmd_effect_request(24, 200);
    // Keeps the SUPER JETS level through the next ball start, which then clears the flag.
    player().hold_jets = 1;
    for (int32_t lamp : {LAMP_LEFT_JET_BUMPER, LAMP_RIGHT_JET_BUMPER, LAMP_BOTTOM_JET_BUMPER}) lamp_event_add(lamp, 100);
    sound_speech(15);
}

// A SUPER TIME WARP is a four-ball warp that the audits do not count as a started warp.
void rules_super_time_warp() {
    dmd_effect_request(55, 150);
    // Set to 4 before the warp starts.
    warp_balls = 4;
    rules_time_warp_start();
    audit_count_game(AUDIT_TIME_WARPS_STARTED, -1);
}

void rules_light_video_mode() {
    dmd_effect_request(25, 200);
    lamp_event_add(LAMP_CENTRE_VIDEO_MODE, 100);
    player().video_mode_lit = 1;
    sound_speech(438);
}

void rules_extra_ball() {
    PLAYER_STATE& p = player();
    flasher_sequence_start(2);
    const int32_t limit = game_data_state.adjust_snapshot[ADJ_MAXIMUM_EXTRA_BALLS];
    // In a tournament game, or once the player has reached a limited cap, the extra ball becomes
    // big points. With limit 3 and 3 already awarded, big points are given.
    if (tournament_game || (limit != EXTRA_BALLS_UNLIMITED && p.extra_balls_awarded >= limit)) {
        big_points_amount();
    } else {
        dmd_effect_request(128, 200);
        lamp_event_add(LAMP_SHOOT_AGAIN, 100);
        p.extra_balls_pending += 1;
        p.extra_balls_awarded += 1;
    }
    // Without a frenzy, or while the fragment timer runs, only the speech plays; otherwise the
    // effect depends on zone 2 and the sounds are cued for later.
    if (frenzy_running == 0 || fragment_timer != 0) {
        sound_speech(289);
    } else {
        dmd_effect_request(p.time_zone == 2 ? 150 : 129, 550);
        sound(608, SOUND_GROUP_RULES_C, 64);
        rules_cue_sound669(606, -64, 200);
        rules_cue_speech(289, 400);
    }
    // The audit counts the award even when it became points.
    audit_count_game(AUDIT_EXTRA_BALLS);
}

void rules_extra_ball_quickshot() {
    dmd_effect_request(54, 150);
    extra_ball_quickshot_timer = 1600;
    rules_play_music(23);
    sound_speech(444);
}

void rules_special() {
    dmd_effect_request(40, 300);
    credits_add_keep_max(1, 250);
    sound_speech(440);
}

void rules_super_jets() {
    PLAYER_STATE& p = player();
    // The level stops at 3: a call at level 3 does nothing.
    if (p.super_jets_level > 2) return;
    dmd_effect_request(46, 150);
    p.super_jets_level += 1;
    sound_speech(171);
}

void rules_light_magnosave() {
    lamp_event_add(LAMP_MAGNOSAVE, 100);
    player().magnosave_state = 1;
    dmd_effect_request(96, 300);
    sound(635, SOUND_GROUP_RULES_C, 40, 127);
}

void rules_super_magnosave() {
    // magnosave_state 1 is lit, 2 SUPER and 3 ULTRA; each award sets its own state, so a lower
    // award can replace a higher one.
    player().magnosave_state = 2;
    lamp_event_add(LAMP_MAGNOSAVE, 100);
    dmd_effect_request(96, 300);
    sound(635, SOUND_GROUP_RULES_C, 40, 127);
}

void rules_ultra_magnosave() {
    dmd_effect_request(52, 150);
    dmd_effect_queue(96, 200);
    sound(635, SOUND_GROUP_RULES_C, 40, 127);
    player().magnosave_state = 3;
    lamp_event_add(LAMP_MAGNOSAVE, 100);
}

void rules_light_extra_ball() {
    audit_count_game(AUDIT_EXTRA_BALLS_LIT);
    player().extra_balls_lit += 1;
    lamp_event_add(LAMP_CENTRE_EXTRA_BALL, 100);
    dmd_effect_request(127, 200);
    sound_speech((machine_rand() & 1) ? 444 : 443);
}

// A number of one to six digits 1..9 followed by a zero.
void rules_paradox_award(int32_t direction) {
    // A tournament game always gives 99,990.
    int32_t amount = 99990;
    if (!tournament_game) {
        const int32_t digits = random_range(1, 6);
        amount = 0;
        // Each pass appends a digit 1..9 and shifts left; digits 3 then 7 give 30 and then 370.
        // Six digits and the zero stay below 10,000,000.
        for (int32_t d = 0; d < digits; ++d) amount = (amount + random_range(1, 9)) * 10;
    }
    rules_add_points(amount);
    // The display shows the amount without its trailing zero.
    dmd_effect_request_value(18, 250, amount / 10);
    // direction is clamped to -2..2 and picks the pan from left to right.
    static constexpr int32_t PANS[5] = {-127, -64, 0, 64, 127};
    sound(617, SOUND_GROUP_RULES_C, -64, PANS[std::clamp(direction, -2, 2) + 2]);
}

void rules_spot_warp_letter() {
    sound(693, SOUND_GROUP_RULES_B, 32);
    PLAYER_STATE& p = player();
    // The first unlit letter in W, A, R, P order is lit; with all four lit, only the sound plays.
    for (int32_t letter = 0; letter < 4; ++letter) {
        if (p.warp_letters[letter]) continue;
        p.warp_letters[letter] = 1;
        // Only W, A and R get a display effect.
        if (letter < 3) dmd_effect_request_value(30, 200, letter);
        lamp_event_add(LAMP_WARP_W + letter, 50);
        return;
    }
}

void rules_ball_saver(int32_t n) {
    // The timer only ever grows, never shrinks, and is not set while tilted.
    if (ball_saver_timer < n && !tilted) ball_saver_timer = n;
    ball_saves_used = 0;
    // Asks for a ball only when none is wanted.
    if (fast_rules.balls_wanted == 0) fast_rules.balls_wanted = 1;
}

int32_t rules_award_picture(int32_t type) {
    for (const SOUVENIR_PAIR& pair : souvenir_pairs) {
        if (pair.award != type) continue;
        // The first matching pair is used; the value puts second in the high byte and first in the
        // low, so {7, 9} gives 9 * 256 + 7 = 2311. Returns 1 on a match, 0 otherwise.
        dmd_effect_request_value(17, 310, pair.second * 256 + pair.first);
        sound_speech(427);
        return 1;
    }
    return 0;
}

// Drawn as the product draws it: one of the first ten, or on a coin toss one of all seventeen, again
// while it matches an offered slot. The draws are bounded; after them the first free type of the
// list from a random start is taken (there are more types than slots, so one is always free).
int32_t rules_decoy_award() {
    // A type is offered when any of slots 3..6 holds it.
    const auto offered = [](int32_t t) {
        for (int32_t slot = 3; slot <= 6; ++slot)
            if (scanner_awards[slot] == t) return true;
        return false;
    };
    // A bounded number of draws, so a run of offered draws cannot loop forever.
    constexpr int32_t DRAWS = 64;
    for (int32_t draw = 0; draw < DRAWS; ++draw) {
        // The first draw is from the first ten types; on a coin toss it is replaced by a draw from
        // all seventeen.
        int32_t t = common_award_list[machine_rand() % 10];
        if (machine_rand() & 1) t = common_award_list[machine_rand() % COMMON_AWARDS];
        if (!offered(t)) return t;
    }
    // A circular walk from a random start returns the first unoffered type.
    const int32_t start = machine_rand() % COMMON_AWARDS;
    for (int32_t i = 0; i < COMMON_AWARDS; ++i) {
        const int32_t t = common_award_list[(start + i) % COMMON_AWARDS];
        if (!offered(t)) return t;
    }
    return AWARD_TYPE_SMALL_POINTS;
}

void rules_super_scanner_collect() {
    PLAYER_STATE& p = player();
    sound_speech(282);
    audit_count_game(AUDIT_SUPER_SCANS_COLLECTED);
    scoop_eject_delay = 2;
    dmd_effect_set(5, 300);
    // Both slots are emptied before the picks, so the previous values are not in them while the
    // picks run.
    scanner_awards[3] = 0;
    scanner_awards[4] = 0;
    scanner_awards[3] = rules_pick_mystery_award(0);
    scanner_awards[4] = rules_pick_mystery_award(1);
    // MIDNIGHT MADNESS takes slot 4 once when ready, outside tournament games, and uses up the
    // ready flag.
    if (midnight_ready && !tournament_game) {
        midnight_ready = 0;
        scanner_awards[4] = AWARD_TYPE_MIDNIGHT_MADNESS;
    }
    // A time drive completed by the ramps puts RAMP RAMPAGE in slot 3, unless time_travel_ready is
    // 2, and uses up the flag.
    if (p.time_drive_by_ramps && time_travel_ready != 2) {
        p.time_drive_by_ramps = 0;
        scanner_awards[3] = AWARD_TYPE_RAMP_RAMPAGE;
    }
    // The queued effect gets both offers in one value: slot 3 in the low byte and slot 4 times
    // 256.
    dmd_effect_queue_value(8, -1, scanner_awards[3] + scanner_awards[4] * 256);
    sound(645, SOUND_GROUP_RULES_C, 16, -127);
}
