/*
 * Runs the centre scoop's chain of stages, the top scoop's outcomes, quickshots, souvenirs and the
 * scanner's award draw. rules_centre_scoop_tick restarts the chain at CENTRE_ULTRA_COMBO when the
 * scoop switch closes. It counts centre_timer down by 2 a tick and moves centre_step on when the
 * timer reaches zero. It then runs stages until one returns false. A stage that returns true has
 * called rules_centre_next_stage, which steps centre_stage to the next CENTRE_ value, so the chain
 * follows the numeric order of those values. The shared state lives in machine_world.rules.scoops
 * and is reached through the reference aliases below.
 */
#include "game/rules/rules_scoops.h"

#include <algorithm>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_time_travel.h"
#include "game/rules/video_mode.h"

// centre_stage is the running CENTRE_ stage. centre_step is 0 on entry, 1 while a timed wait runs,
// and 2 or more once the timer has run out.
int32_t& centre_stage = machine_world.rules.scoops.centre_stage;
int32_t& centre_step = machine_world.rules.scoops.centre_step;
// Counts down by 2 each tick while positive. Reaching zero advances centre_step.
int32_t& centre_timer = machine_world.rules.scoops.centre_timer;
// The scanner's animation counter, raised by 2 each tick. In the SUPER SCANNER the value 750 marks
// an offer as taken.
int32_t& scan_anim = machine_world.rules.scoops.scan_anim;
// Slots 3 to 6 hold the awards the scanner shows. In the SUPER SCANNER, slots 3 and 4 are the left
// and right offers.
int32_t (&scanner_awards)[SCANNER_AWARD_WORDS] = machine_world.rules.scoops.scanner_awards;
// Counts down from 1700 while a quickshot runs. quickshot_made is set to 298 by a right-orbit shot
// and is the window in which the top scoop collects.
int32_t& quickshot_timer = machine_world.rules.scoops.quickshot_timer;
int32_t& quickshot_made = machine_world.rules.scoops.quickshot_made;
int32_t& quickshot_number = machine_world.rules.scoops.quickshot_number;
int32_t& quickshot_value = machine_world.rules.scoops.quickshot_value;
// 1 when a further quickshot follows the one collected. It doubles the collect factor and adds 8
// to the displayed level.
int32_t& quickshot_repeat = machine_world.rules.scoops.quickshot_repeat;
// While non-zero, warp_stage skips one warp start. Every pass through warp_stage clears it.
int32_t& award_warp_hold = machine_world.rules.scoops.award_warp_hold;

namespace {
// The power value given to every coil_fire call here.
constexpr int32_t FULL_STRENGTH = 390;
constexpr int32_t MUSIC_QUICKSHOT = 23;
constexpr int32_t MUSIC_FRAGMENT_LOCK = 27;
constexpr int32_t SCORE_ULTRA_COMBO = 25000000;
constexpr int32_t SCORE_FRAGMENT = 50000000;

// orbit_lamp and quickshot_lamp subtract the level from these, so level 0 lights the named lamp
// itself.
constexpr int32_t LAMP_ORBIT_AWARD_1 = LAMP_LEFT_ORBIT_HOLD_X;  // levels 2..5 count down to lamp 9
constexpr int32_t LAMP_QUICKSHOT_1 = LAMP_RT_ORBIT_QUICK_SHOT_1;  // levels 2..5 count down to lamp 60
// The centre's lamp 44 flashes for the time travel and the fragment lock.
constexpr int32_t LAMP_CENTRE_TIME_TRAVEL = LAMP_CENTRE_LOCK;

// Audit indices passed to audit_count_game. Some are offset by the level collected.
constexpr int32_t AUDIT_SCANS_COLLECTED = 56;
constexpr int32_t AUDIT_FRAGMENTS_LOCKED = 63;
constexpr int32_t AUDIT_QUICKSHOTS_STARTED_1 = 70;  // then scored 71; two per level
constexpr int32_t AUDIT_LEFT_ORBIT_AWARDS = 80;     // 80..84, one per award of the ladder
constexpr int32_t AUDIT_TOTAL_SOUVENIRS = 96;
constexpr int32_t AUDIT_ULTRA_COMBOS = 123;

// The time-zone lock of each zone (ALPHA .. DELTA as 0..3), -1 for the zones without one.
constexpr int32_t ZONE_LOCK[TIME_ZONES] = {-1, 3, -1, 1, 0, 2};
// The souvenir row of each zone (souvenir 5 x row + level - 1), -1 for the zones without souvenirs.
constexpr int32_t ZONE_SOUVENIR_ROW[TIME_ZONES] = {-1, 3, -1, 1, 0, 2};
// Speech per souvenir number 0..19, where the number is 5 x row + level. Four rows of five cover
// the four zones that have a row.
constexpr int32_t SOUVENIR_SPEECH[20] = {538, 540, 541, 542, 570, 543, 544, 546, 547, 548,
                                         561, 562, 556, 557, 560, 550, 551, 554, 553, 555};

// Explorations that send the ball out of the top scoop with the strong eject.
bool strong_eject_exploration(int32_t mode) { return mode == 1 || mode == 3 || mode == 7 || mode == 8; }

// The scanner's regular awards and the SUPER SCANNER's offers, in draw order.
constexpr int32_t SCANNER_AWARDS[10] = {1, 2, 3, 4, 5, 6, 9, 10, 8, 7};
// Offers drawn at random outside a tournament. In a tournament they are indexed by the offer
// counters.
constexpr int32_t MYSTERY_AWARDS[12] = {23, 24, 28, 30, 33, 22, 25, 31, 29, 34, 39, 27};
// Souvenir-pair flags in the order the scanner takes them, with their awards.
constexpr int32_t SCANNER_FLAG_ORDER[10][2] = {{162, 14}, {159, 17}, {161, 18}, {164, 13}, {163, 12},
                                               {167, 15}, {166, 19}, {160, 20}, {170, 21}, {165, 16}};

// Cap on the scanner's random draws before it settles for SMALL POINTS.
constexpr int32_t DRAW_LIMIT = 64;

// Inclusive at both ends: random_range(1, 2) yields 1 or 2.
int32_t random_range(int32_t low, int32_t high) { return low + machine_rand() % (high - low + 1); }
// Reorders the arguments for sound_play, with the pan last and defaulting to 0.
void sound(int32_t effect, int32_t group, int32_t volume, int32_t pan = 0) { sound_play(effect, pan, volume, group); }
// Keeps the middle scoop holding the ball. eject_stage counts scoop_eject_delay down, and the tick
// publishes it as middle_scoop_held.
void hold() { scoop_eject_delay = 2; }
int32_t pressed_buttons() { return machine_buttons.pressed; }
int32_t held_buttons() { return machine_buttons.held; }
// A counter rising through k in this tick. For example, before 74 and after 76 passes k = 75, but
// 76 to 78 does not.
bool passed(int32_t before, int32_t after, int32_t k) { return before < k && after >= k; }
// A timer counting down passed k in this tick.
bool fell_past(int32_t before, int32_t after, int32_t k) { return before > k && after <= k; }

bool music_playing(int32_t track) { return music_current() == track; }

// Clamped so that every array indexed by zone stays in range, even if time_zone is out of range.
int32_t zone() { return std::clamp(player().time_zone, 0, TIME_ZONES - 1); }

// A lit continent outside 0..CONTINENTS-1 counts as offering no exploration.
bool exploration_lies_on_lit_continent(const PLAYER_STATE& p) {
    if (p.lit_continent < 0 || p.lit_continent >= CONTINENTS) return false;
    return exploration_for_continent(p.lit_continent, zone()) != EXPLORE_NONE;
}

// Whether scanner award type can still be given. Most cases are caps on player state. Type 7 is
// always available, and unknown types are not.
bool scanner_award_available(int32_t type) {
    const PLAYER_STATE& p = player();
    switch (type) {
    case 1: return p.quickshots_lit < 4;
    case 2: return p.orbit_awards_lit < 4;
    case 3: return p.locks_lit < 3;
    case 4: return p.magnosave_state == 0;
    case 5:
        return p.time_warp_lit == 0 && p.lit_continent != 0 && time_travel_ready != 2 &&
               exploration_lies_on_lit_continent(p);
    case 6: return p.bonus_multiplier < 100;
    case 7: return true;
    case 8:
        return ball_saver_timer == 0 && p.time_warp_lit == 0 && rules_flow.novice_timer == 0 && time_travel_ready != 2;
    case 9: return p.time_warp_lit == 0;
    case 10: return !(p.time_drive_left == 5 && p.time_drive_right == 5);
    default: return false;
    }
}

// The same test for the mystery offers. Type 26 is always available, and types outside the cases
// are refused.
bool mystery_award_available(int32_t type) {
    const PLAYER_STATE& p = player();
    switch (type) {
    case 22: return p.quickshots_lit < 4;
    case 23: return p.orbit_awards_lit < 4;
    case 24: return p.locks_lit < 2;
    case 25: return p.bonus_multiplier < 100;
    case 26: return true;
    case 27: return time_travel_ready != 2;
    case 28: return super_spinner_timer == 0 && p.orbit_awards_lit != 5;
    case 29: return p.super_jets_level < 3;
    case 30: return p.magnosave_state < 2;
    case 31: return p.time_warp_lit == 0;
    case 33: return p.time_drive_left < 4 && p.time_drive_right < 4;
    case 34: {
        int32_t unexplored = 0;
        // Continent 0 is left out of the count, so type 34 needs three or more unexplored
        // continents among 1..CONTINENTS-1 in the current zone.
        for (int32_t c = 1; c < CONTINENTS; ++c) unexplored += p.explored[c * TIME_ZONES + zone()] == 0 ? 1 : 0;
        return unexplored > 2;
    }
    case 39: return p.video_mode_lit == 0;
    default: return false;
    }
}

int32_t orbit_lamp(int32_t level) { return LAMP_ORBIT_AWARD_1 - level; }
int32_t quickshot_lamp(int32_t level) { return LAMP_QUICKSHOT_1 - level; }
// Puts the quickshot level, plus 8 when repeating, into the top four bits of the displayed value.
// For example, quickshot 3 on a repeat gives 11 << 28, which is added to the score value.
uint32_t quickshot_display_level() {
    return static_cast<uint32_t>(quickshot_number + 8 * quickshot_repeat) << 28;
}

// ---- The centre scoop's stages. Each answers true when it handed over to the next stage in this
// tick, so that a stage with nothing to do passes the ball on at once.

bool stage_timed(int32_t timer) {
    // Returns false so the stage loop stops this tick. When the timer runs out, centre_step
    // becomes 2 and stage_done hands over.
    centre_step = 1;
    centre_timer = timer;
    return false;
}

// The step after a timed one leaves the stage.
bool stage_done() {
    if (centre_step >= 2) {
        rules_centre_next_stage();
        return true;
    }
    return false;
}

// Runs only when combo_step is 5. The first ultra combo of the player also collects souvenirs at
// levels 0 to 4 and lights the scanner. Every ultra combo scores and holds the ball for 200 timer
// counts.
bool ultra_combo_stage() {
    if (centre_step != 0) return stage_done();
    if (combo_step != 5) {
        rules_centre_next_stage();
        return true;
    }
    PLAYER_STATE& p = player();
    if (!p.ultra_combo_done) {
        for (int32_t level = 0; level < 5; ++level) rules_collect_souvenir(level);
        p.scan_state = 1;
    }
    p.ultra_combo_done = 1;
    rules_add_points(SCORE_ULTRA_COMBO);
    flasher_sequence_start(1);
    combo_timer = 0;
    dmd_effect_request(106, 300);
    sound_speech(182);
    sound(613, SOUND_GROUP_RULES_C, -40);
    audit_count_game(AUDIT_ULTRA_COMBOS);
    hold();
    return stage_timed(200);
}

// Gives one lit extra ball per visit. The hold lasts 500 counts instead of 200 while a frenzy runs
// with no fragment timer.
bool extra_ball_stage() {
    if (centre_step != 0) return stage_done();
    PLAYER_STATE& p = player();
    if (p.extra_balls_lit <= 0) {
        rules_centre_next_stage();
        return true;
    }
    hold();
    lamp_event_add(LAMP_CENTRE_EXTRA_BALL, 100);
    rules_extra_ball();
    p.extra_balls_lit -= 1;
    if (wizard_extra_ball_given == 1) wizard_extra_ball_given = 2;
    return stage_timed(frenzy_running && fragment_timer == 0 ? 500 : 200);
}

// Step 0 starts the video mode and waits 2 counts, which is one tick. From step 2 the stage drives
// the video mode each tick until it reports done, then passes on at the next visit.
bool video_mode_stage() {
    PLAYER_STATE& p = player();
    if (centre_step == 0) {
        if (!p.video_mode_lit || !awards_allowed) {
            rules_centre_next_stage();
            return true;
        }
        hold();
        lamp_event_add(LAMP_CENTRE_VIDEO_MODE, 100);
        p.video_mode_lit = 0;
        rules_start_video_mode();
        return stage_timed(2);
    }
    // Step 1 is the one-tick wait before the video mode runs.
    if (centre_step < 2) return false;
    if (!video_mode_active) {
        rules_centre_next_stage();
        return true;
    }
    video_mode_step();
    video_mode_active = video_mode_step();
    if (!video_mode_active) {
        // Once the video mode ends, the flippers come back and the lampshow and music it used are
        // stopped.
        flippers_enabled = 1;
        lampshow_stop();
        music_stop();
    }
    return false;
}

// While time travel is ready (state 2), every scanner timing is extended by 200 counts.
int32_t extra_scanner_time() { return time_travel_ready == 2 ? 200 : 0; }

// A replacement changes the value of the effect already showing. Otherwise a new effect is
// requested for the given time.
void show_scanner_award(int32_t value, int32_t time, bool replace_value) {
    if (replace_value) dmd_effect_update_value(6, value);
    else dmd_effect_request_value(6, time, value);
}

// The scanner's reveal: four awards shown in turn (some skipped), the real one last, then given.
void scanner_reveal_tick() {
    // scan_anim climbs 2 per tick and the thresholds at 75, 150 and so on up to 450 bring up the
    // next picture. Skip jumps to 448, so the last picture at 450 shows in the same tick and the
    // timer restarts at 200 + e. The award is then dispatched at 575, 63 ticks later, before the
    // 100-tick timer runs out.
    const int32_t e = extra_scanner_time();
    // Skipping is ignored once the last picture is showing.
    if (scan_anim < 450 && rules_skip_pressed()) {
        centre_timer = 200 + e;
        scan_anim = 448;
    } else if (scan_anim == 0) {
        sound(645, SOUND_GROUP_RULES_C, 16, -127);
        show_scanner_award(scanner_awards[3], 200, false);
    }
    const int32_t before = scan_anim;
    scan_anim += 2;
    static constexpr int32_t REVEALS[6] = {75, 150, 225, 300, 375, 450};
    for (int32_t r = 0; r < 6; ++r) {
        if (!passed(before, scan_anim, REVEALS[r])) continue;
        // At 300 and 375 the value of the showing effect is replaced instead of requesting a new
        // one.
        const bool replace = REVEALS[r] == 300 || REVEALS[r] == 375;
        if (r % 2 == 0) {
            // The previous award's second picture.
            sound(645, SOUND_GROUP_RULES_A, 16, 127);
            show_scanner_award(scanner_awards[3 + r / 2] + 256, 200, replace);
        } else {
            sound(645, SOUND_GROUP_RULES_C, 16, -127);
            // The odd thresholds 150, 300 and 450 show slots 4, 5 and 6. The even ones show the
            // second picture, value + 256, of slots 3, 4 and 5. The last picture stays 300 counts.
            const int32_t slot = 3 + (r + 1) / 2;
            show_scanner_award(scanner_awards[slot], REVEALS[r] == 450 ? 300 : 200, replace);
        }
    }
    if (passed(before, scan_anim, 575)) rules_award_dispatch();
}

// The SUPER SCANNER: the player takes the left or the right offer with a flipper, or the left one
// when the time runs out.
void super_scanner_tick(int32_t before) {
    // The timer starts at 1500 + e. Above 1200 + e only sounds play, and skip jumps straight to
    // 1200 + e. After that a flipper chooses, which with e = 0 leaves 1100 counts, or 550 ticks.
    const int32_t e = extra_scanner_time();
    const int32_t t = centre_timer;
    if (fell_past(before, t, 1400 + e)) sound(645, SOUND_GROUP_RULES_A, 16, 127);
    if (fell_past(before, t, 700 + e)) sound_speech(275);
    if (t >= 1200 + e) {
        if (rules_skip_pressed()) centre_timer = 1200 + e;
        return;
    }
    // After an offer is taken the timer is set to 100 + e, so the stage ends 50 ticks (plus e)
    // later with no second choice.
    if (scan_anim == 750) return;  // taken
    const auto take = [&](int32_t offer, int32_t& tournament_position) {
        // In a tournament the side's counter moves on, and rules_pick_mystery_award reads it for
        // the next offer on that side.
        if (tournament_game) tournament_position += 1;
        centre_timer = 100 + e;
        scan_anim = 750;
        rules_award(offer);
    };
    PLAYER_STATE& p = player();
    // The timer falling through 100 + e with no choice made takes the left offer.
    if (fell_past(before, t, 100 + e)) {
        take(scanner_awards[3], p.tournament_offer_left);
    } else if (t > 100 + e && (pressed_buttons() & CABINET_RIGHT_FLIPPER)) {
        dmd_effect_set(0, 50);
        take(scanner_awards[4], p.tournament_offer_right);
    } else if (t > 100 + e && (pressed_buttons() & CABINET_LEFT_FLIPPER)) {
        dmd_effect_set(0, 50);
        take(scanner_awards[3], p.tournament_offer_left);
    }
}

bool scanner_stage(int32_t timer_before) {
    PLAYER_STATE& p = player();
    const int32_t e = extra_scanner_time();
    // Step 0 passes on when no scan is lit or awards are barred. Scan state 2 runs the SUPER
    // SCANNER. Any other non-zero state runs the regular reveal.
    if (centre_step == 0) {
        if (p.scan_state == 0 || !awards_allowed) {
            rules_centre_next_stage();
            return true;
        }
        machine_world.rules.scoops.scanner_super = p.scan_state == 2 ? 1 : 0;
        if (p.scan_state == 2) {
            scan_anim = 0;
            rules_super_scanner_collect();
            return stage_timed(1500 + e);
        }
        int32_t skipped = 0;
        // An award without its own picture skips the first 1 or 2 pictures. Each skip removes 150
        // animation counts and 150 timer counts.
        if (!rules_scanner_collect()) skipped = random_range(1, 2);
        scanner_awards[SCANNER_SKIPPED] = skipped;
        // The -2 is undone by the first reveal tick's +2. For example, one skip starts at 148 and
        // reaches 150 at once, showing slot 4 first.
        scan_anim = 150 * skipped - 2;
        return stage_timed(650 - 150 * skipped + e);
    }
    if (centre_step >= 2) return stage_done();
    if (machine_world.rules.scoops.scanner_super) super_scanner_tick(timer_before);
    else scanner_reveal_tick();
    return false;
}

bool warp_stage() {
    if (centre_step != 0) return stage_done();
    PLAYER_STATE& p = player();
    // While a warp collect runs, the visit only collects the warp jackpot (when a warp level is
    // set) and passes on. It never starts a new warp.
    if (warp_collect_timer != 0) {
        if (warp_level != 0) rules_warp_jackpot_collect();
        award_warp_hold = 0;
        rules_centre_next_stage();
        return true;
    }
    const bool start = time_warp_allowed && p.time_warp_lit && !award_warp_hold;
    award_warp_hold = 0;
    if (!start) {
        rules_centre_next_stage();
        return true;
    }
    hold();
    lamp_event_add(LAMP_CENTRE_TIME_WARP, 100);
    p.time_warp_lit = 0;
    rules_time_warp_start();
    return stage_timed(50);
}

bool time_travel_stage() {
    // Takes no step of its own. It starts the time travel only when travel is ready and no
    // fragment is held, and always hands over in the same tick.
    if (time_travel_ready == 2 && !fragment_held) {
        rules_time_travel_start();
        lamp_event_add(LAMP_CENTRE_TIME_TRAVEL, 100);
    }
    rules_centre_next_stage();
    return true;
}

void fragment_locked_in_zone() {
    PLAYER_STATE& p = player();
    p.fragment_locked[zone()] = 1;
    p.fragment_collected[zone()] = 0;
}

// A lock switch closing while the fragment lock waits: the fragment is locked in its zone.
bool fragment_lock_edges() {
    // Pan per lock switch, indexed like the lock switches from ALPHA.
    static constexpr int32_t LOCK_PANS[4] = {-64, 127, 64, -127};
    bool any = false;
    for (int32_t lock = 0; lock < TIME_ZONE_LOCKS; ++lock) {
        // Several lock switches closing in one tick each get their flag and sound, but they are
        // scored as one lock.
        if (!switch_edges[SWITCH_TIME_ZONE_LOCK_ALPHA + lock]) continue;
        fast_rules.time_zone_flags[lock] = 1;
        sound(596, SOUND_GROUP_RULES_A, -32, LOCK_PANS[lock]);
        any = true;
    }
    if (!any) return false;
    PLAYER_STATE& p = player();
    rules_ball_saver(700);
    audit_count_game(AUDIT_FRAGMENTS_LOCKED);
    fragment_locked_in_zone();
    // Zones 1, 3, 4 and 5 are exactly the zones with a lock in ZONE_LOCK. Locking all four gives
    // the extra ball once per player, after a delay of 250.
    if (p.fragment_locked[1] && p.fragment_locked[5] && p.fragment_locked[3] && p.fragment_locked[4]) {
        for (int32_t f : {6, 3, 5, 4}) flasher_pulse(f, 100);
        flasher_pulse(FLASHER_CRYSTAL, 200);
        sound_speech(267);
        if (!p.fragments_extra_ball_given) {
            p.fragments_extra_ball_given = 1;
            extra_ball_delay = 250;
        }
    } else {
        sound_speech((machine_rand() & 1) ? 577 : 454);
    }
    dmd_effect_request(126, 400);
    rules_add_points(SCORE_FRAGMENT);
    return true;
}

bool fragment_lock_stage(int32_t timer_before) {
    // Passes on at entry when no fragment is held. A visit at a later step goes on through the
    // steps even if the fragment is no longer held.
    if (centre_step == 0 && !fragment_held) {
        rules_centre_next_stage();
        return true;
    }
    // Both flippers or FIRE cut the show short.
    if (fragment_held && centre_step < 4) {
        const int32_t flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
        // Counts as both flippers when both are held and at least one of them was pressed in this
        // tick.
        const bool both = (held_buttons() & flippers) == flippers && (pressed_buttons() & flippers);
        if (both || (pressed_buttons() & CABINET_FIRE)) {
            music_stop();
            coil_fire(COIL_MIDDLE_SCOOP_RETRACT, 200, FULL_STRENGTH);
            centre_step = 3;
            // Jumps to the retract wait, with at most 50 counts left before the eject step.
            centre_timer = std::min(centre_timer, 50);
        }
    }
    switch (centre_step) {
    case 0:
        dmd_effect_request(125, 10000);
        dmd_anim_bank_load(15);
        rules_play_music(MUSIC_FRAGMENT_LOCK);
        hold();
        lamp_event_add(LAMP_CENTRE_TIME_TRAVEL, 100);
        lampshow_start(13, 0, 0);
        return stage_timed(500);
    // Step 1 waits out the 500-count show and starts a second lampshow as the timer falls through
    // 100.
    case 1:
        if (fell_past(timer_before, centre_timer, 100)) lampshow_start(27, 300, 0);
        return false;
    // Step 2 follows the show's timer. It retracts the scoop and waits 400 counts in step 3.
    case 2:
        crystal_hold_timer = 500;
        coil_fire(COIL_MIDDLE_SCOOP_RETRACT, 500, FULL_STRENGTH);
        lampshow_start(12, 0, 0);
        centre_timer = 400;
        centre_step = 3;
        return false;
    case 3: return false;
    // Step 4 ejects the ball and releases the zone's lock. The skill shot is armed only when that
    // lock's switch is open. The stage then waits up to 1200 counts for a lock switch.
    case 4: {
        lampshow_start(10, -4, 0);
        coil_fire(COIL_MIDDLE_EJECT, 50, FULL_STRENGTH);
        const int32_t lock = ZONE_LOCK[zone()];
        if (lock >= 0) {
            if (!switch_levels[SWITCH_TIME_ZONE_LOCK_ALPHA + lock]) rules_skill_shot_arm();
            coil_fire(COIL_LOCK_RELEASE_ALPHA + lock, 50, FULL_STRENGTH);
            flasher_pulse(FLASHER_TIME_ZONE_LOCK_ALPHA + lock, 50);
        }
        centre_timer = 1200;
        centre_step = 5;
        return false;
    }
    case 5:
        if (fragment_lock_edges()) {
            rules_centre_next_stage();
            return true;
        }
        return false;
    // Step 6 and beyond is reached when the 1200-count wait runs out. The fragment still counts as
    // locked in the zone.
    default:  // the time ran out without a lock
        fragment_locked_in_zone();
        rules_centre_next_stage();
        return true;
    }
}

bool fragment_found_stage() {
    if (centre_step != 0) return stage_done();
    // Runs only while the fragment timer is running. Collecting clears that timer, so the same
    // fragment is not taken twice.
    if (fragment_timer == 0) {
        rules_centre_next_stage();
        return true;
    }
    PLAYER_STATE& p = player();
    fragment_timer = 0;
    hold();
    p.fragment_found[zone()] = 0;
    p.fragment_collected[zone()] = 1;
    sound_speech(495);
    sound(596, SOUND_GROUP_RULES_A, -32);
    if (frenzy_running) rules_cue_speech(489, 250);
    dmd_effect_request_value(75, 300, SCORE_FRAGMENT);
    rules_add_points(SCORE_FRAGMENT);
    // The zone's jackpot is cleared unless the super jackpot is lit.
    if (!super_jackpot_lit) p.zone_jackpots[zone()] = 0;
    crystal_run_command = 0;
    return stage_timed(200);
}

bool eject_stage() {
    // hold() sets the delay to 2, so this stage usually goes idle in its first visit. It returns
    // false, ending the loop.
    scoop_eject_delay = std::max(0, scoop_eject_delay - 2);
    if (scoop_eject_delay == 0) centre_stage = CENTRE_IDLE;
    return false;
}

bool run_stage(int32_t timer_before) {
    switch (centre_stage) {
    case CENTRE_ULTRA_COMBO: return ultra_combo_stage();
    case CENTRE_EXTRA_BALL: return extra_ball_stage();
    case CENTRE_VIDEO_MODE: return video_mode_stage();
    case CENTRE_SCANNER: return scanner_stage(timer_before);
    case CENTRE_WARP: return warp_stage();
    case CENTRE_TIME_TRAVEL: return time_travel_stage();
    case CENTRE_FRAGMENT_LOCK: return fragment_lock_stage(timer_before);
    case CENTRE_FRAGMENT_FOUND: return fragment_found_stage();
    case CENTRE_EJECT: return eject_stage();
    // Any stage value outside the cases, including CENTRE_IDLE, returns the scoop to idle.
    default: centre_stage = CENTRE_IDLE; return false;
    }
}

// Only records the eject strength for the fast rules. A later call in the same tick overrides an
// earlier one.
void top_scoop_eject(bool strong) { fast_rules.top_scoop_strong_eject = strong ? 1 : 0; }
}  // namespace

// Maps a souvenir-pair flag word from 159 to 167 to its player field. Any other word, 170
// included, maps to souvenir_awards_9.
int32_t& souvenir_award_flag(PLAYER_STATE& p, int32_t word) {
    switch (word) {
    case 159: return p.souvenir_awards_0;
    case 160: return p.souvenir_awards_1;
    case 161: return p.souvenir_awards_2;
    case 162: return p.souvenir_awards_3;
    case 163: return p.souvenir_awards_4;
    case 164: return p.souvenir_awards_5;
    case 165: return p.souvenir_awards_6;
    case 166: return p.souvenir_awards_7;
    case 167: return p.souvenir_awards_8;
    default: return p.souvenir_awards_9;  // 170
    }
}

// Resets the centre and quickshot state for a new ball. scanner_awards and award_warp_hold are
// left as they are.
void rules_scoops_ball_start() {
    centre_stage = CENTRE_IDLE;
    centre_step = 0;
    centre_timer = 0;
    scan_anim = 0;
    quickshot_timer = 0;
    quickshot_made = 0;
    quickshot_number = 0;
    quickshot_value = 0;
    quickshot_repeat = 0;
}

// Relies on the CENTRE_ stages being consecutive numbers in the order they are visited.
void rules_centre_next_stage() {
    centre_stage += 1;
    centre_step = 0;
    centre_timer = 0;
}

void rules_centre_scoop_tick() {
    // Taken before the countdown so that the stages' fell_past tests see this tick's change of the
    // timer.
    const int32_t timer_before = centre_timer;
    // The scoop switch restarts the whole chain from the ultra combo, even when a stage is still
    // running.
    if (switch_edges[SWITCH_MIDDLE_SCOOP]) {
        rules_add_points(2500);
        centre_stage = CENTRE_ULTRA_COMBO;
        centre_step = 0;
        centre_timer = 0;
    } else if (centre_timer > 0) {  // -1 never runs out
        centre_timer = std::max(0, centre_timer - 2);
        if (centre_timer == 0) centre_step += 1;
    }
    // A stage with nothing to do hands over within the tick; every stage is visited at most once.
    for (int32_t visits = 0; visits <= CENTRE_EJECT && centre_stage != CENTRE_IDLE; ++visits)
        if (!run_stage(timer_before)) break;
    fast_rules.middle_scoop_held = scoop_eject_delay != 0 ? 1 : 0;
}

// Tests the outcomes in priority order: a quickshot mania start, a running mania outside zone 2, a
// made quickshot, a diverted quickshot, an exploration diverter, and otherwise the left-orbit
// award.
void rules_top_scoop() {
    if (!switch_edges[SWITCH_TOP_SCOOP]) return;
    PLAYER_STATE& p = player();
    if (quickshot_mania_ready && (quickshot_diverted || left_orbit_award_window)) {
        rules_quickshot_mania_start();
        top_scoop_eject(true);
    } else if (quickshot_mania_timer != 0 && p.time_zone != 2) {
        top_scoop_eject(true);
    } else if (quickshot_made) {
        rules_quickshot_collect();
        // A repeating quickshot ejects strongly. The last one ejects with the normal eject.
        top_scoop_eject(quickshot_repeat != 0);
    } else if (quickshot_diverted) {
        quickshot_repeat = 0;
        rules_quickshot_start();
        sound_speech(462);
        quickshot_diverted = 0;
        top_scoop_eject(true);
    } else if (exploration_state.diverter_timer) {
        top_scoop_eject(false);
        if (!feature_mode_running) exploration_prepare();
    } else {
        top_scoop_eject(false);
        // The left-orbit award is given only inside its window and while fewer have been collected
        // than are lit. The window closes once it is used.
        if (orbit_awards_enabled && left_orbit_award_window && p.orbit_awards_collected < p.orbit_awards_lit) {
            left_orbit_award_window = 0;
            rules_left_orbit_award();
        }
    }
    // A running exploration of mode 1, 3, 7 or 8 forces the strong eject, whichever branch was
    // taken.
    if (exploration_state.running && strong_eject_exploration(exploration_state.mode)) top_scoop_eject(true);
}

// The ladder gives one award per collection, chosen by the count already collected from 0 to 4.
// Counts outside that range give nothing and are not advanced.
void rules_left_orbit_award() {
    PLAYER_STATE& p = player();
    const int32_t collected = p.orbit_awards_collected;
    if (collected < 0 || collected > 4) return;
    switch (collected) {
    case 0: rules_hold_multipliers(); break;
    case 1: rules_hold_jets(); break;
    case 2: rules_light_video_mode(); break;
    case 3: rules_super_time_warp(); break;
    default: rules_mystery_award(); break;
    }
    lamp_event_add(orbit_lamp(collected), 100);
    audit_count_game(AUDIT_LEFT_ORBIT_AWARDS + collected);
    p.orbit_awards_collected = collected + 1;
}

// Lights an extra ball until a quickshot mania has been played. After that it starts a super
// spinner during a feature mode or exploration timer, and a reverse frenzy otherwise.
void rules_mystery_award() {
    if (player().quickshot_manias_played == 0) rules_light_extra_ball();
    else if (feature_mode_running || exploration_state.timer != 0) rules_super_spinner_start();
    else rules_reverse_frenzy_start();
}

void rules_quickshot_start() {
    PLAYER_STATE& p = player();
    if (!music_playing(MUSIC_QUICKSHOT)) {
        exploration_state.music_stop_timer = 0;
        rules_play_music(MUSIC_QUICKSHOT);
    }
    // The clamp keeps the lamp and the audit pair in range, even though the count itself is capped
    // at 5 below.
    const int32_t started = std::clamp(p.quickshots_started, 0, 4);
    lamp_event_add(quickshot_lamp(started), 100);
    audit_count_game(AUDIT_QUICKSHOTS_STARTED_1 + 2 * started);
    // With 1700 counts, a = 1700 x 67 / 100 = 1139. That is above 1000, so a fresh quickshot
    // starts at the top value of 10,000,000.
    quickshot_timer = 1700;
    p.quickshots_started = std::min(5, p.quickshots_started + 1);
    quickshot_number = p.quickshots_started;
    quickshot_value = rules_quickshot_value();
    dmd_effect_request_value(43, 200, static_cast<int32_t>(quickshot_display_level() + static_cast<uint32_t>(rules_quickshot_value())));
}

// The value falls with the timer. For example, at timer 900, a = 603, giving 6,030,000 plus a
// random 0..9999, rounded down to tens. It stays at 1,000,000 once the timer is below 150.
int32_t rules_quickshot_value() {
    const int32_t a = quickshot_timer * 67 / 100;
    if (a < 100) return 100 * 10000;
    if (a > 1000) return 1000 * 10000;
    const int32_t value = a * 10000 + machine_rand() % 10000;
    return value / 10 * 10;
}

void rules_quickshot_tick() {
    if (quickshot_timer > 0) {
        const int32_t before = quickshot_timer;
        // The countdown pauses while the ball is held.
        if (ball_hold_timer == 0) quickshot_timer = std::max(0, quickshot_timer - 2);
        if (quickshot_timer == 0 && music_playing(MUSIC_QUICKSHOT)) music_stop();
        if (fell_past(before, quickshot_timer, 500)) sound_speech(124);
        // The value is redrawn only when the timer moved, so its random part holds still during a
        // pause.
        if (quickshot_timer != before) quickshot_value = rules_quickshot_value();
        dmd_effect_request_value(43, 50, static_cast<int32_t>(quickshot_display_level() + static_cast<uint32_t>(quickshot_value)));
        if (right_orbit_shot) {
            sound(618, SOUND_GROUP_RULES_C, 48, 127);
            ball_hold_timer = 100;
            // Opens a 298-count window, 149 ticks including this one, in which the top scoop
            // collects the quickshot.
            quickshot_made = 298;
        }
    }
    quickshot_made = std::max(0, quickshot_made - 2);
}

void rules_quickshot_collect() {
    PLAYER_STATE& p = player();
    const int32_t level = std::clamp(quickshot_number, 1, 5);
    // For example, quickshot 3 on a repeat gives a factor of (1 + 1) x 3 = 6 times the current
    // value.
    const int32_t factor = (1 + quickshot_repeat) * level;
    audit_count_game(AUDIT_QUICKSHOTS_STARTED_1 + 1 + 2 * (level - 1));
    lamp_event_add(quickshot_lamp(level - 1), 100);
    rules_add_points(quickshot_value * factor);
    music_restart_timer = 300;
    fast_rules.top_scoop_held = 1;
    const int32_t s = rules_collect_souvenir(level - 1);
    // Bits 27-31 name the souvenir; 31 stands for none.
    const uint32_t shown = static_cast<uint32_t>(s == NO_SOUVENIR ? 31 : s) << 27;
    dmd_effect_request_value(44, 300, static_cast<int32_t>(shown + static_cast<uint32_t>(rules_quickshot_value() * factor)));
    quickshot_timer = 0;
    // A repeat follows only with no mode running and more quickshots lit than started. Otherwise
    // the quickshot music ends.
    if (no_mode_running && p.quickshots_started < p.quickshots_lit) {
        quickshot_repeat = 1;
    } else {
        quickshot_repeat = 0;
        if (music_playing(MUSIC_QUICKSHOT)) music_stop();
    }
}

// The souvenir number is 5 x row + i. For example, zone 1 (row 3) at level 2 gives 17. Zones 0 and
// 2 have no row and yield NO_SOUVENIR, but they still count as a souvenir in the audit and in
// p.souvenirs.
int32_t rules_collect_souvenir(int32_t i) {
    PLAYER_STATE& p = player();
    int32_t s = NO_SOUVENIR;
    const int32_t row = ZONE_SOUVENIR_ROW[zone()];
    if (row >= 0 && i >= 0 && i < 5) {
        s = 5 * row + i;
        p.souvenir_counts[s] += 1;
        sound_speech(SOUVENIR_SPEECH[s]);
    }
    audit_count_game(AUDIT_TOTAL_SOUVENIRS);
    p.souvenirs += 1;
    if (s != NO_SOUVENIR) rules_souvenir_combination(s);
    return s;
}

// Among the pairs that contain s, the last one whose other souvenir has been collected at least as
// often as s gets its flag set. The scanner later turns that flag into an award.
void rules_souvenir_combination(int32_t s) {
    if (s < 0 || s >= 20) return;
    PLAYER_STATE& p = player();
    const SOUVENIR_PAIR* chosen = nullptr;
    for (const SOUVENIR_PAIR& pair : souvenir_pairs) {
        if (pair.first != s && pair.second != s) continue;
        const int32_t other = pair.first == s ? pair.second : pair.first;
        if (p.souvenir_counts[other] >= p.souvenir_counts[s]) chosen = &pair;
    }
    if (!chosen) return;
    souvenir_award_flag(p, chosen->flag_word) = 1;
    rules_cue_speech(276, 300);
}

int32_t rules_scanner_collect() {
    PLAYER_STATE& p = player();
    audit_count_game(AUDIT_SCANS_COLLECTED);
    lamp_event_add(LAMP_CENTRE_SCAN, 100);
    hold();
    // Clears slots 3 to 6 before the new draw fills them.
    for (int32_t slot = 3; slot <= 6; ++slot) scanner_awards[slot] = 0;
    dmd_effect_set_value(6, 2, 0);
    scanner_awards[SCANNER_REAL_INDEX] = 4;

    int32_t award = 0;
    // The first set flag in SCANNER_FLAG_ORDER wins and is cleared. While time travel is ready,
    // the four flags named in the test are passed over and kept.
    for (const auto& entry : SCANNER_FLAG_ORDER) {
        const int32_t word = entry[0];
        if (time_travel_ready == 2 && (word == 161 || word == 164 || word == 163 || word == 167)) continue;
        int32_t& flag = souvenir_award_flag(p, word);
        if (!flag) continue;
        flag = 0;
        award = entry[1];
        break;
    }
    if (award == 0 && tournament_game) {
        // A tournament walks the first eight regular awards in turn through tournament_scan_index,
        // falling back to SMALL POINTS when the award is unavailable.
        award = SCANNER_AWARDS[std::max(0, p.tournament_scan_index) % 8];
        p.tournament_scan_index += 1;
        if (!scanner_award_available(award)) award = AWARD_TYPE_SMALL_POINTS;
    } else if (award == 0) {
        // Drawn again while unavailable; SMALL POINTS, always available, ends a long run of draws.
        award = AWARD_TYPE_SMALL_POINTS;
        for (int32_t draw = 0; draw < DRAW_LIMIT; ++draw) {
            // Each draw picks one of the ten regular awards. Half the time it is replaced by
            // START_EXPLORATION, which must also pass the availability test.
            int32_t t = SCANNER_AWARDS[machine_rand() % 10];
            if (machine_rand() & 1) t = AWARD_TYPE_START_EXPLORATION;
            if (scanner_award_available(t)) {
                award = t;
                break;
            }
        }
    }
    scanner_awards[SCANNER_REAL_SLOT] = award;
    award_type = award;
    for (int32_t slot = 3; slot <= 5; ++slot) scanner_awards[slot] = rules_decoy_award();
    // The result tells scanner_stage whether the award has its own picture. A 0 makes the reveal
    // skip pictures.
    return rules_award_picture(award) ? 1 : 0;
}

// An offer is drawn among the listed types that are available and not offered already, so the draw
// ends at once however few remain; with none left the offer is BIG POINTS, which is always
// available.
int32_t rules_pick_mystery_award(int32_t second) {
    PLAYER_STATE& p = player();
    if (tournament_game) {
        // Tournament offers come from the side's counter, with the right side 5 positions ahead.
        // The double modulo keeps the index in 0..10 even for a negative counter.
        const int32_t position = second ? p.tournament_offer_right + 5 : p.tournament_offer_left;
        const int32_t type = MYSTERY_AWARDS[((position % 11) + 11) % 11];
        // An unavailable offer is still returned, but award_type is set to BIG POINTS.
        if (!mystery_award_available(type)) award_type = AWARD_TYPE_BIG_POINTS;
        return type;
    }
    int32_t candidates[12];
    int32_t count = 0;
    for (int32_t type : MYSTERY_AWARDS)
        if (type != scanner_awards[3] && type != scanner_awards[4] && mystery_award_available(type))
            candidates[count++] = type;
    if (count == 0) return AWARD_TYPE_BIG_POINTS;
    return candidates[machine_rand() % count];
}

// Bit c is set when continent c is explored in zone z. For example, continents 0 and 2 give 5. A
// zone out of range gives 0.
int32_t rules_explored_mask(int32_t z) {
    if (z < 0 || z >= TIME_ZONES) return 0;
    const PLAYER_STATE& p = player();
    int32_t mask = 0;
    for (int32_t c = 0; c < CONTINENTS; ++c)
        if (p.explored[c * TIME_ZONES + z]) mask |= 1 << c;
    return mask;
}
