/*
 * Scores the playfield's shots each tick from switch edges and levels: drop-target banks spelling
 * six letters, orbit and spinner shots, combos built on those shot flags, S-C-A-N lanes and
 * rollovers, the roving random shot, ramps charging the time drive, the low diverter, and jets,
 * slings and spinner. A shot counts when its exit switch closes while a short window opened by its
 * entry switch is still running. rules_orbit_shots clears and sets left_orbit_shot,
 * right_orbit_shot and spinner_shot, so it must run before rules_combo_tick and
 * rules_random_shot_tick read them. Windows drop by 2 per tick.
 */
#include "game/rules/rules_playfield_shots.h"

#include <algorithm>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/rules/fast_rules.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

namespace {
// Adjustment indexes read through adjustment_value.
constexpr int32_t ADJ_SUPER_SCANNER_EVERY = 34;
constexpr int32_t ADJ_SUPER_JETS_EVERY = 38;
constexpr int32_t ADJ_LANE_CYCLE_STYLE = 39;

// Counter numbers for audit_count_game; AUDIT_COMBOS and AUDIT_TWO_WAYS each start a run of
// consecutive counters.
constexpr int32_t AUDIT_LEFT_DROPS_COMPLETED = 64;
constexpr int32_t AUDIT_RIGHT_DROPS_COMPLETED = 65;
constexpr int32_t AUDIT_MAGNET_COMPLETED = 66;
constexpr int32_t AUDIT_SCANS_LIT = 55;
constexpr int32_t AUDIT_SCANNER_EXTRA_BALLS = 57;
constexpr int32_t AUDIT_SUPER_SCANS_LIT = 58;
constexpr int32_t AUDIT_SUPER_JETS_ADVANCED = 88;
constexpr int32_t AUDIT_MULTIPLIERS_ADVANCED = 133;
constexpr int32_t AUDIT_TIME_DRIVE_ENABLED = 60;
constexpr int32_t AUDIT_TWO_WAYS = 110;
constexpr int32_t AUDIT_COMBOS = 119;
constexpr int32_t AUDIT_REVERSE_COMBOS = 124;
constexpr int32_t AUDIT_SPINNER_SHOTS = 135;
constexpr int32_t AUDIT_SPINNER_RAMP_COMBOS = 136;

constexpr int32_t EXPLORATION_POWERPLANT = 4;
constexpr int32_t EXPLORATION_ROBOT = 5;
// One bit per drop-target letter, six in all.
constexpr int32_t ALL_DROP_LETTERS = 0x3f;
constexpr int32_t LAMP_CENTRE_SCAN = 42;
constexpr int32_t SCANNER_VALUE_READY = 1 << 25;
constexpr int32_t EXPLORATION_SHOT_RIGHT_ORBIT = 5;
// 350 units is about 175 ticks at 2 per tick.
constexpr int32_t COMBO_WINDOW = 350;
constexpr int32_t RAMP_WINDOW = 350;

// Lanes S, C, A, N from left to right, with lamps 0 .. 3.
constexpr int32_t LANE_SWITCHES[4] = {SWITCH_HIGHER_LEFT_OUTLANE, SWITCH_LEFT_INLANE, SWITCH_RIGHT_INLANE,
                                      SWITCH_RIGHT_OUTLANE};
// Sound pans per lane, left to right.
constexpr int32_t LANE_PANS[4] = {-127, -64, 64, 127};
constexpr int32_t ROLLOVER_SWITCHES[2] = {SWITCH_LEFT_ROLLOVER, SWITCH_RIGHT_ROLLOVER};
constexpr int32_t ROLLOVER_PANS[2] = {-127, 127};

int32_t adjustment_value(int32_t n) { return game_data_state.adjust_snapshot[n]; }
bool edge_of(int32_t sw) { return switch_edges[sw] != 0; }
// Stops at 0; odd values such as 1 go straight to 0.
void count_down(int32_t& timer) { timer = std::max(0, timer - 2); }

// Through the rules' sound wrappers: a tilted or silenced table makes no shot sounds.
void shot_sound(int32_t effect, int32_t pan, int32_t volume, int32_t group) {
    // Any group other than A or B plays through group 669.
    switch (group) {
        case SOUND_GROUP_RULES_A: sound_play_group667_panned(effect, volume, pan); break;
        case SOUND_GROUP_RULES_B: sound_play_group668_panned(effect, volume, pan); break;
        default: sound_play_group669_panned(effect, volume, pan); break;
    }
}

bool powerplant_running() {
    return exploration_state.running && exploration_state.mode == EXPLORATION_POWERPLANT;
}

// A right-orbit shot may start an orbit run or the combo ladder only when nothing else claims it:
// a quickshot on its way, made or running, QUICKSHOT MANIA ready, the EXTRA BALL QUICKSHOT, or the
// POWERPLANT exploration running or winding down.
bool right_orbit_free() {
    if (quickshot_diverted != 0 || quickshot_made != 0 || quickshot_timer != 0) return false;
    if (quickshot_mania_ready || extra_ball_quickshot_timer != 0) return false;
    const bool powerplant = exploration_state.mode == EXPLORATION_POWERPLANT &&
                            (exploration_state.running || exploration_state.music_stop_timer != 0);
    return !powerplant;
}

// One rung of the combo ladder: what completing it plays, scores, flashes, shows, says and counts.
struct COMBO_STEP {
    int32_t volume;  // of sound 613
    int32_t points;
    int32_t flasher_sequence;
    int32_t effect;
    int32_t speech;
    int32_t audit;
};
// Steps 1 .. 4 of the ladder: right ramp, spinner, top ramp, left ramp.
constexpr COMBO_STEP COMBO_STEPS[4] = {
    {-24, 5000000, 2, 102, 125, AUDIT_COMBOS},
    {-28, 10000000, 1, 103, 126, AUDIT_COMBOS + 1},
    {-32, 15000000, 2, 104, 180, AUDIT_COMBOS + 2},
    {-36, 20000000, 1, 105, 181, AUDIT_COMBOS + 3},
};

// The speech of each run length 2 .. 10; 11 and more share the last audit and speech 153.
constexpr int32_t WAYS_SPEECH[9] = {142, 420, 185, 421, 422, 375, 376, 377, 378};

// One ramp made: its points, the run it continues, and the time drive it charges when lit.
void ramp_made(PLAYER_STATE& p, bool left) {
    rules_add_points(100000);
    int32_t& window = left ? left_ramp_window : right_ramp_window;
    // The other ramp was made while this ramp's window was open, so the run goes on and is awarded
    // at its current length. Worked: a left ramp with no window sets ramp_run to 1, then 2 below,
    // and opens the right window; a right ramp while that window is open awards two ways and makes
    // the run 3.
    if (window > 0) {
        flasher_pulse(left ? 2 : 4, 50);
        window = 0;
        rules_ways_award();
        if (!exploration_state.running) rules_cue_shot_collected(left ? -2 : 2);
    } else {
        ramp_run = 1;
    }
    int32_t& lit = left ? left_ramp_lit : right_ramp_lit;
    int32_t& own = left ? p.time_drive_left : p.time_drive_right;
    int32_t& other = left ? p.time_drive_right : p.time_drive_left;
    // A lit ramp whose side is below 5 charges it, and the other side too unless only one side
    // charges; the light then passes to the other ramp. Lamps run from 22 down to 18 on the left
    // and from 58 down to 54 on the right as the charge goes from 0 to 4.
    if (lit && own < 5) {
        lamp_event_add((left ? 22 : 58) - own, 100);
        own += 1;
        if (!time_drive_one_side) other = std::min(5, other + 1);
        lit = 0;
        (left ? right_ramp_lit : left_ramp_lit) = 1;
        // Both sides full pays 25,000,000 and enables the time drive.
        if (p.time_drive_left == 5 && p.time_drive_right == 5) {
            rules_add_points(25000000);
            dmd_effect_request(59, 300);
            rules_time_drive_by_ramps();
            audit_count_game(AUDIT_TIME_DRIVE_ENABLED);
            sound_speech(left ? 308 : 60);
            rules_cue_time_drive_ready();
        } else {
            rules_cue_ramp_progress(left ? -1 : 1);
        }
    }
    ramp_run += 1;
    (left ? right_ramp_window : left_ramp_window) = RAMP_WINDOW;
}

// The S-C-A-N lanes all lit: a scanner is lit, and every so many a super scanner.
void scan_lanes_completed(PLAYER_STATE& p) {
    rules_add_points(100000);
    if (awards_allowed) shot_sound(645, -127, 16, SOUND_GROUP_RULES_C);
    for (int32_t& lane : p.scan_lanes) lane = 0;
    for (int32_t lamp = 0; lamp < 4; ++lamp) lamp_event_add(lamp, 100);
    lamp_event_add(LAMP_CENTRE_SCAN, 100);
    p.scanners += 1;
    // c is the scanner count including this one, s the count at which the next super scanner
    // comes, x the count that lights an extra ball, 0 for none.
    const int32_t c = p.scanners;
    const int32_t s = p.next_super_scan;
    const int32_t x = p.scanner_extra_ball_at;
    // A super scanner comes when the count reaches s; once scan_state is 2, every later completion
    // takes this branch as well.
    if (c == s || p.scan_state == 2) {
        // The display gets a ready marker when this count lights the extra ball, otherwise c plus
        // the next target times 4096.
        if (c == x) dmd_effect_request_value(10, 300, SCANNER_VALUE_READY);
        else dmd_effect_request_value(11, 300, c + (x != 0 ? x : s + 4096) * 4096);
        if (p.scan_state != 2 && awards_allowed) sound_speech(168);
        p.scan_state = 2;
        audit_count_game(c == s ? AUDIT_SUPER_SCANS_LIT : AUDIT_SCANS_LIT);
    } else {
        audit_count_game(AUDIT_SCANS_LIT);
        p.scan_state = 1;
        // The next target shown is the extra-ball count when it comes no later than the next super
        // scanner, otherwise s + 4096.
        const int32_t t = (x != 0 && x <= s) ? x : s + 4096;
        dmd_effect_request_value(10, 300, c == x ? SCANNER_VALUE_READY : c + t * 4096);
    }
    // While scan_state is 2, each completion moves the next super scanner ADJ_SUPER_SCANNER_EVERY
    // counts past this one.
    if (p.scan_state == 2) p.next_super_scan = c + adjustment_value(ADJ_SUPER_SCANNER_EVERY);
    if (c == p.scanner_extra_ball_at) {
        rules_light_extra_ball();
        audit_count_game(AUDIT_SCANNER_EXTRA_BALLS);
        // After an extra ball below count 100 the next comes at 100; after that it moves to 0,
        // which no count reaches.
        p.scanner_extra_ball_at = p.scanner_extra_ball_at < 100 ? 100 : 0;
    }
}
}  // namespace

void rules_lane_change() {
    // ADJ_LANE_CYCLE_STYLE above 1 turns lane change off.
    if (adjustment_value(ADJ_LANE_CYCLE_STYLE) > 1) return;
    PLAYER_STATE& p = player();
    const int32_t pressed_now = machine_buttons.pressed;
    // rotate_toward_n moves the last lane's state to the front, shifting lit lanes one place right
    // with N wrapping to S; rotate_toward_s shifts them one place left.
    const auto rotate_toward_n = [&p] { std::rotate(p.scan_lanes, p.scan_lanes + 3, p.scan_lanes + 4); };
    const auto rotate_toward_s = [&p] { std::rotate(p.scan_lanes, p.scan_lanes + 1, p.scan_lanes + 4); };
    // The left flipper shifts right when the style is 1 and left otherwise; the right flipper
    // always shifts right. Either flipper swaps the rollovers, so both in one tick with style 0
    // leave lanes and rollovers as they were.
    if (pressed_now & CABINET_LEFT_FLIPPER) {
        if (adjustment_value(ADJ_LANE_CYCLE_STYLE) == 1) rotate_toward_n();
        else rotate_toward_s();
        std::swap(p.rollovers_lit[0], p.rollovers_lit[1]);
    }
    if (pressed_now & CABINET_RIGHT_FLIPPER) {
        rotate_toward_n();
        std::swap(p.rollovers_lit[0], p.rollovers_lit[1]);
    }
}

void rules_drop_targets_tick() {
    PLAYER_STATE& p = player();
    // Each bank's reset timer fires its raise coil on the tick it reaches 0.
    if (left_drops_reset > 0 && (left_drops_reset = std::max(0, left_drops_reset - 2)) == 0)
        coil_fire(COIL_LEFT_DROPS_UP, 25, 390);
    if (right_drops_reset > 0 && (right_drops_reset = std::max(0, right_drops_reset - 2)) == 0)
        coil_fire(COIL_RIGHT_DROPS_UP, 25, 390);

    // Targets M, A, G (left bank) and N, E, T (right bank), lamps 23 .. 28, one letter bit each.
    bool left_hit = false;
    bool right_hit = false;
    // Letters 0 .. 2 are the left bank and 3 .. 5 the right; each hit scores 5,000 and sets its
    // bit in drop_letters, which keeps its bits across bank resets.
    for (int32_t letter = 0; letter < 6; ++letter) {
        if (!edge_of(SWITCH_MAGNET_M + letter)) continue;
        const bool left_bank = letter < 3;
        (left_bank ? left_hit : right_hit) = true;
        rules_add_points(5000);
        shot_sound(68, left_bank ? -64 : 64, 16, SOUND_GROUP_RULES_B);
        lamp_event_add(23 + letter, 50);
        drop_letters |= 1 << letter;
        // A on the left bank during the secret skill shot completes all six letters. Worked: the
        // third skill shot pays 3 × 500,000 = 1,500,000 and advances quickshot and awards; once 5
        // quickshots are started and 5 orbit awards collected it pays 3 × 2,000,000 with no
        // advances. Skill shots stop counting at 10.
        if (letter == 1 && secret_skill_shot) {
            drop_letters = ALL_DROP_LETTERS;
            secret_skill_shot = 0;
            p.skill_shots = std::min(10, p.skill_shots + 1);
            sound_speech((machine_rand() & 1) ? 382 : 3);
            int32_t points;
            if (p.quickshots_started == 5 && p.orbit_awards_collected == 5) {
                points = p.skill_shots * 2000000;
                rules_add_points(points);
            } else {
                points = p.skill_shots * 500000;
                rules_add_points(points);
                rules_advance_quickshot();
                rules_advance_awards();
            }
            dmd_effect_request_value(144, 250, points);
            shot_sound(617, 0, -64, SOUND_GROUP_RULES_A);
        }
    }
    // While QUICKSHOT MANIA runs the letters still score, but no timeout, bank reset or completion
    // follows.
    if (quickshot_mania_timer != 0) return;

    const bool robot_running = exploration_state.running && exploration_state.mode == EXPLORATION_ROBOT;
    const bool hit = left_hit || right_hit;
    // Any hit restarts a 2000 timeout, about 1000 ticks; it runs down only while no ball is held,
    // and when it reaches 0 both banks are raised on the next tick. All targets standing cancel
    // it.
    if (drops_timeout_enabled && !feature_mode_running && !robot_running) {
        if (hit) drops_timeout = 2000;
        else if (ball_hold_timer == 0 && drops_timeout > 0 && (drops_timeout = std::max(0, drops_timeout - 2)) == 0) {
            if (left_drops_reset == 0) left_drops_reset = 2;
            if (right_drops_reset == 0) right_drops_reset = 2;
        }
        bool all_up = true;
        for (int32_t letter = 0; letter < 6; ++letter) all_up = all_up && !switch_levels[SWITCH_MAGNET_M + letter];
        if (all_up) drops_timeout = 0;
    }

    // A bank is down when its three consecutive switches are all closed.
    const auto bank_down = [](int32_t first) {
        return switch_levels[first] && switch_levels[first + 1] && switch_levels[first + 2];
    };
    const bool resets_allowed = !feature_mode_running && !robot_running;
    // A fully down bank is raised 10 ticks later, unless a feature mode or the ROBOT exploration
    // runs. Its completion scores only on a tick with a hit in that bank, so a bank lying down is
    // not paid again.
    if (bank_down(SWITCH_MAGNET_M)) {
        if (resets_allowed && left_drops_reset == 0) left_drops_reset = 20;
        if (left_hit) {
            rules_add_points(100000);
            for (int32_t lamp = 23; lamp <= 25; ++lamp) lamp_event_add(lamp, 100);
            rules_advance_awards();
            audit_count_game(AUDIT_LEFT_DROPS_COMPLETED);
        }
    }
    if (bank_down(SWITCH_MAGNET_N)) {
        if (resets_allowed && right_drops_reset == 0) right_drops_reset = 20;
        if (right_hit) {
            rules_add_points(100000);
            for (int32_t lamp = 26; lamp <= 28; ++lamp) lamp_event_add(lamp, 100);
            rules_advance_quickshot();
            audit_count_game(AUDIT_RIGHT_DROPS_COMPLETED);
        }
    }
    // All six letters, possibly gathered over several bank resets, complete the magnet; the right
    // bank is raised later than the left, and reset timers already running are left alone.
    if (hit && (drop_letters & ALL_DROP_LETTERS) == ALL_DROP_LETTERS) {
        audit_count_game(AUDIT_MAGNET_COMPLETED);
        drop_letters = 0;
        for (int32_t lamp = 23; lamp <= 28; ++lamp) lamp_event_add(lamp, 100);
        if (p.magnosave_state == 0) rules_light_magnosave();
        if (!feature_mode_running) {
            if (right_drops_reset == 0) right_drops_reset = 40;
            if (left_drops_reset == 0) left_drops_reset = 20;
        }
    }
}
void rules_orbit_shots() {
    PLAYER_STATE& p = player();
    // Shot flags last for one tick only.
    left_orbit_shot = 0;
    right_orbit_shot = 0;
    spinner_shot = 0;

    if (edge_of(SWITCH_LEFT_ORBIT_LOW)) {
        rules_add_points(270);
        // The low switch opens a 72 window, about 36 ticks, refreshed by each low closure and
        // counted down only on ticks without one.
        left_orbit_window = 72;
    } else {
        count_down(left_orbit_window);
    }
    bool award_window_opened = false;
    if (edge_of(SWITCH_LEFT_ORBIT_HIGH) && left_orbit_window > 0) {
        left_orbit_window = 0;
        left_orbit_shot = 1;
        const bool mania_running = quickshot_mania_timer != 0;
        // An award window of 200 opens when orbit awards are enabled, the left shot is lit for a
        // running QUICKSHOT MANIA, or MANIA is ready. With no award waiting and no MANIA ready or
        // running, the shot also gives a paradox award.
        if (orbit_awards_enabled || (mania_running && quickshot_mania_left_lit) || quickshot_mania_ready) {
            left_orbit_award_window = 200;
            award_window_opened = true;
            const bool award_waiting = p.orbit_awards_lit > p.orbit_awards_collected;
            if (!award_waiting && !quickshot_mania_ready && !mania_running && awards_allowed) rules_paradox_award(-2);
        }
    }
    // The award window is not counted down on the tick it opens.
    if (!award_window_opened) count_down(left_orbit_award_window);

    if (edge_of(SWITCH_RIGHT_ORBIT_LOW)) {
        rules_add_points(270);
        right_orbit_window = 72;
    } else {
        count_down(right_orbit_window);
    }
    if (edge_of(SWITCH_RIGHT_ORBIT_HIGH) && right_orbit_window > 0) {
        right_orbit_window = 0;
        right_orbit_shot = 1;
    }

    if (edge_of(SWITCH_MIDDLE_RAMP_ENTRY)) {
        // Set to 74 and counted down on this same tick, so it ends up as long as the orbit
        // windows.
        spinner_window = 74;
        rules_add_points(270);
    }
    count_down(spinner_window);
    if (edge_of(SWITCH_MIDDLE_ORBIT_EXIT) && spinner_window > 0) {
        spinner_window = 0;
        audit_count_game(AUDIT_SPINNER_SHOTS);
        spinner_shot = 1;
        // A spinner shot opens a 298 window in which a top-ramp shot counts a spinner-ramp combo;
        // the window is not checked on the tick of the spinner shot itself.
        spinner_ramp_window = 298;
    } else if (spinner_ramp_window > 0) {
        // The top-ramp flag is still the previous step's: it is worked out later in the step.
        if (top_ramp_shot) {
            spinner_ramp_window = 0;
            audit_count_game(AUDIT_SPINNER_RAMP_COMBOS);
        } else {
            count_down(spinner_ramp_window);
        }
    }

    if (edge_of(SWITCH_LEFT_RAMP_ENTRY)) rules_add_points(270);
    if (edge_of(SWITCH_RIGHT_RAMP_ENTRY)) rules_add_points(270);
}

void rules_combo_tick() {
    PLAYER_STATE& p = player();
    // The reverse combo: left orbit, then the right orbit from the top, then the top ramp.
    if (left_orbit_shot) reverse_combo_window = COMBO_WINDOW;
    // Set before the countdown, so the window effectively starts at 348. The right orbit's top
    // switch alone, not a full shot, moves the combo on.
    count_down(reverse_combo_window);
    if (edge_of(SWITCH_RIGHT_ORBIT_HIGH) && reverse_combo_window > 0) {
        reverse_combo_window = 0;
        reverse_combo_timer = COMBO_WINDOW;
    }
    if (top_ramp_shot && reverse_combo_timer > 0) {
        reverse_combo_timer = 0;
        dmd_effect_request(107, 300);
        audit_count_game(AUDIT_REVERSE_COMBOS);
        sound_speech(127);
        rules_add_points(10000000);
    }
    count_down(reverse_combo_timer);

    // Repeated right orbits: each one within the run's window boosts the bonus multiplier.
    count_down(orbit_run_timer);
    const bool free_orbit = right_orbit_free();
    // Within a run each right orbit scores and boosts by the current count, then raises it: the
    // second orbit pays 200,000 and boosts by 2, the third 300,000 and 3. The starting orbit pays
    // nothing here, and later orbits skip the right_orbit_free test.
    if (orbit_run_timer > 0) {
        if (right_orbit_shot) {
            rules_cue_orbit_whoosh(2);
            rules_add_points(orbit_run_count * 100000);
            rules_boost_multipliers(orbit_run_count);
            orbit_run_timer = COMBO_WINDOW;
            orbit_run_count += 1;
        }
    } else if (right_orbit_shot && free_orbit) {
        orbit_run_count = 2;
        orbit_run_timer = COMBO_WINDOW;
        const bool explored_orbit =
            exploration_state.running && exploration_state.shot_lit[EXPLORATION_SHOT_RIGHT_ORBIT] != 0;
        // When the right orbit is a lit exploration shot, no combo sound is played here.
        if (!explored_orbit) {
            if (combo_step >= 2) rules_cue_combo();
            else sound_play_group669_panned(613, 24, 127);
        }
    }

    // The ladder: right orbit, right ramp, spinner, top ramp, left ramp (then the centre scoop).
    if (combo_step < 2 && right_orbit_shot && free_orbit) {
        combo_step = 1;
        combo_timer = COMBO_WINDOW;
    }
    bool made = false;
    // Steps 5 and above match no shot, so the ladder stays there until its timer runs out.
    switch (combo_step) {
        case 1: made = edge_of(SWITCH_RIGHT_RAMP_EXIT); break;
        case 2: made = spinner_shot != 0; break;
        case 3: made = top_ramp_shot != 0; break;
        case 4: made = edge_of(SWITCH_LEFT_RAMP_EXIT); break;
        default: break;
    }
    if (made) {
        const COMBO_STEP& step = COMBO_STEPS[combo_step - 1];
        sound_play_group669(613, step.volume);
        rules_add_points(step.points);
        flasher_sequence_start(step.flasher_sequence);
        // Step 2 lights all three locks; steps 3 and 4 give continents or a full time drive only
        // until the ultra combo is done.
        if (combo_step == 2) {
            rules_light_locks(3);
        } else if (combo_step == 3 && !p.ultra_combo_done) {
            rules_flash_continents();
            rules_spot_empty_continents();
        } else if (combo_step == 4 && !p.ultra_combo_done) {
            p.time_drive_left = 5;
            p.time_drive_right = 5;
            for (int32_t lamp = 54; lamp <= 58; ++lamp) lamp_event_add(lamp, 100);
            for (int32_t lamp = 18; lamp <= 22; ++lamp) lamp_event_add(lamp, 100);
            rules_time_drive_by_ramps();
        }
        sound_speech(step.speech);
        audit_count_game(step.audit);
        dmd_effect_request(step.effect, 300);
        combo_step += 1;
        // Each made step gives the next shot about 175 ticks; when the timer runs out the ladder
        // falls back to step 0.
        combo_timer = COMBO_WINDOW;
    }
    count_down(combo_timer);
    if (combo_timer == 0) combo_step = 0;
}

void rules_scan_lanes_tick() {
    PLAYER_STATE& p = player();
    for (int32_t lane = 0; lane < 4; ++lane) {
        if (!edge_of(LANE_SWITCHES[lane])) continue;
        // A lane scores 5,000 when it lights and 1,110 when hit while already lit.
        if (p.scan_lanes[lane]) {
            rules_add_points(1110);
            shot_sound(727, LANE_PANS[lane], 16, SOUND_GROUP_RULES_B);
            lamp_event_add(lane, 20);
        } else {
            rules_add_points(5000);
            shot_sound(657, LANE_PANS[lane], 32, SOUND_GROUP_RULES_B);
            lamp_event_add(lane, 50);
        }
        p.scan_lanes[lane] = 1;
    }
    // Tested every tick, but the completion clears the lanes, so it pays once per full set.
    if (p.scan_lanes[0] && p.scan_lanes[1] && p.scan_lanes[2] && p.scan_lanes[3]) scan_lanes_completed(p);

    for (int32_t side = 0; side < 2; ++side) {
        if (!edge_of(ROLLOVER_SWITCHES[side])) continue;
        if (p.rollovers_lit[side]) {
            rules_add_points(1110);
            shot_sound(727, ROLLOVER_PANS[side], 16, SOUND_GROUP_RULES_B);
            lamp_event_add(LAMP_LEFT_ROLLOVER + side, 20);
        } else {
            rules_add_points(5000);
            shot_sound(657, ROLLOVER_PANS[side], 32, SOUND_GROUP_RULES_B);
            lamp_event_add(LAMP_LEFT_ROLLOVER + side, 50);
        }
        p.rollovers_lit[side] = 1;
    }
    // Both rollovers lit pay 100,000, clear them and raise the bonus multiplier by 1.
    if (p.rollovers_lit[0] && p.rollovers_lit[1]) {
        rules_add_points(100000);
        p.rollovers_lit[0] = p.rollovers_lit[1] = 0;
        rules_boost_multipliers(1);
        audit_count_game(AUDIT_MULTIPLIERS_ADVANCED);
    }
}

void rules_random_shot_tick() {
    // A random_shot outside 0 .. 4 means no shot is lit.
    if (random_shot < 0 || random_shot > 4) return;
    // The five shots, left to right, and the direction of each one's sound.
    const bool made[5] = {left_orbit_shot != 0, edge_of(SWITCH_LEFT_RAMP_EXIT),
                          spinner_shot != 0 || edge_of(SWITCH_MIDDLE_RAMP_EXIT), edge_of(SWITCH_RIGHT_RAMP_EXIT),
                          right_orbit_shot != 0};
    constexpr int32_t directions[5] = {-2, -2, -1, 2, 2};
    // Every made shot cues its sound, lit or not.
    for (int32_t i = 0; i < 5; ++i)
        if (made[i]) rules_cue_random_shot_ready(directions[i], 127);
    // A lit shot is also taken by any shot to its right, except the left orbit, which only itself takes.
    bool collected = false;
    // Example: with shot 2 lit, the spinner or middle ramp, the right ramp or the right orbit
    // takes it, but neither left shot does.
    if (random_shot == 0) collected = made[0];
    else
        for (int32_t i = std::max(1, random_shot); i < 5; ++i) collected = collected || made[i];
    if (!collected) return;
    // The next lit shot may be any of the five, including the one just taken. The level climbs to
    // 5; at level 3 the shot pays 15,000,000, shown divided by 10.
    random_shot = static_cast<int32_t>(machine_rand() % 5);
    random_shot_level = std::min(5, random_shot_level + 1);
    const int32_t points = random_shot_level * 5000000;
    rules_add_points(points);
    dmd_effect_request_value(110, 250, points / 10);
}

void rules_ramp_shots() {
    PLAYER_STATE& p = player();
    // The side with less time-drive charge is lit; with equal charge the lit side stays as it was.
    if (p.time_drive_right < p.time_drive_left) {
        right_ramp_lit = 1;
        left_ramp_lit = 0;
    } else if (p.time_drive_right > p.time_drive_left) {
        left_ramp_lit = 1;
        right_ramp_lit = 0;
    }
    if (edge_of(SWITCH_LEFT_RAMP_EXIT)) ramp_made(p, true);
    if (edge_of(SWITCH_RIGHT_RAMP_EXIT)) ramp_made(p, false);
    // A full side is left unlit at the end of each tick here.
    if (p.time_drive_left >= 5) left_ramp_lit = 0;
    if (p.time_drive_right >= 5) right_ramp_lit = 0;

    // The shown charge climbs two steps every five ticks.
    const int32_t target = 10 * (p.time_drive_left + p.time_drive_right);
    if (time_drive_display < target) {
        time_drive_phase += 2;
        if (time_drive_phase >= 5) {
            time_drive_phase -= 5;
            time_drive_display += 1;
            dmd_effect_request_value(15, 100, time_drive_display);
        }
    }
}

void rules_diverter_tick() {
    const bool jet_closed = switch_levels[SWITCH_BOTTOM_JET_BUMPER] || switch_levels[SWITCH_LEFT_JET_BUMPER] ||
                            switch_levels[SWITCH_RIGHT_JET_BUMPER];
    // Any jet closed with one ball in play, or the right orbit's top switch closed, holds the
    // diverter logic for 150, about 75 ticks, refreshed while the condition lasts.
    if ((fast_rules.balls_in_play == 1 && jet_closed) || switch_levels[SWITCH_RIGHT_ORBIT_HIGH]) diverter_hold = 150;
    else count_down(diverter_hold);
    if (diverter_hold > 0) {
        // During the hold the low-switch test is skipped; pressing the left flipper ends the hold
        // at once.
        if (!(machine_buttons.pressed & CABINET_LEFT_FLIPPER)) {
            count_down(quickshot_diverted);
            return;
        }
        diverter_hold = 0;
    }
    if (edge_of(SWITCH_RIGHT_ORBIT_LOW)) {
        const PLAYER_STATE& p = player();
        const bool powerplant_timer = exploration_state.mode == EXPLORATION_POWERPLANT && exploration_state.timer > 0;
        const bool quickshot_waiting =
            (quickshot_mania_ready || p.quickshots_started < p.quickshots_lit) && no_mode_running;
        // The low diverter sends the right orbit to a waiting quickshot, the EXTRA BALL QUICKSHOT,
        // a running quickshot or the POWERPLANT timer. Only a waiting quickshot marks
        // quickshot_diverted, which right_orbit_free reads.
        if (powerplant_timer || extra_ball_quickshot_timer > 0 || quickshot_waiting || quickshot_timer > 0) {
            coil_fire(COIL_LOW_DIVERTER, 150, 390);
            if (quickshot_waiting) quickshot_diverted = 200;
        }
    }
    count_down(quickshot_diverted);
}

void rules_ways_award() {
    PLAYER_STATE& p = player();
    // Counted, and kept as the best run, even during RAMP RAMPAGE, which pays nothing here.
    p.ramp_ways += 1;
    p.best_ways = std::max(p.best_ways, ramp_run);
    if (ramp_rampage_timer != 0) return;
    // Worked: a run of 3 pays 3,000,000, says WAYS_SPEECH[1] and counts AUDIT_TWO_WAYS + 1; runs
    // of 11 or more share speech 153 and the 10-ways counter.
    rules_add_points(ramp_run * 1000000);
    dmd_effect_request_value(14, 200, ramp_run);
    const int32_t ways = std::clamp(ramp_run, 2, 11);
    sound_speech(ways <= 10 ? WAYS_SPEECH[ways - 2] : 153);
    audit_count_game(AUDIT_TWO_WAYS + std::min(ways, 10) - 2);
}

void rules_jets_slings_spinner_tick() {
    PLAYER_STATE& p = player();
    if (ultra_jets_timer > 0) {
        // The ULTRA JETS display is count × 256 plus whole hundreds of time left; on its last tick
        // it shows the count's worth at 3,000,000 each.
        dmd_effect_request_value(4, 10, ultra_jets_count * 256 + ultra_jets_timer / 100);
        ultra_jets_timer = std::max(0, ultra_jets_timer - 2);
        if (ultra_jets_timer == 0) dmd_effect_request_value(113, 300, ultra_jets_count * 3000000);
    }

    constexpr int32_t both_flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    // Jets score nothing while both flippers are held.
    if ((machine_buttons.held & both_flippers) != both_flippers) {
        const bool bottom = edge_of(SWITCH_BOTTOM_JET_BUMPER);
        const bool left = edge_of(SWITCH_LEFT_JET_BUMPER);
        const bool right = edge_of(SWITCH_RIGHT_JET_BUMPER);
        const int32_t n = int32_t{bottom} + int32_t{left} + int32_t{right};
        if (n > 0) {
            // Display side: the right jet is shown over the left, and the bottom jet (2) only when
            // it is alone.
            const int32_t side = right ? 1 : left ? 0 : 2;
            const auto jet_sound = [](int32_t effect, int32_t volume) {
                // While the POWERPLANT exploration runs every jet plays sound 634 instead.
                if (powerplant_running()) shot_sound(634, 64, 32, SOUND_GROUP_RULES_B);
                else shot_sound(effect, 64, volume, SOUND_GROUP_RULES_B);
            };
            const bool ultra = ultra_jets_timer > 0;
            const int32_t level = p.super_jets_level;
            // ULTRA JETS pays 3,000,000 per jet. With super jets at level L each jet pays L ×
            // 333,330, while jets_total grows by L per tick, not per jet. Otherwise each jet pays
            // 10,000.
            if (ultra) {
                ultra_jets_count += n;
                rules_add_points(n * 3000000);
                jet_sound(726, 64);
                dmd_effect_request_value(21, 100, ultra_jets_count * 256 + side);
            } else if (level > 0) {
                jet_sound(78, 64);
                jets_total += level;
                rules_add_points(n * level * 333330);
                dmd_effect_request_value(20, 100, side + jets_total * 256 + level * 16);
            } else {
                rules_add_points(n * 10000);
                jet_sound(76, 48);
            }
            // Jets outside ULTRA and outside zone 0 count toward the next super jets level;
            // reaching ADJ_SUPER_JETS_EVERY advances it and restarts the count, and before the
            // first level the display shows how many remain.
            if (!ultra && p.time_zone != 0) {
                p.jets_toward_super += n;
                const int32_t every = adjustment_value(ADJ_SUPER_JETS_EVERY);
                if (p.jets_toward_super >= every) {
                    audit_count_game(AUDIT_SUPER_JETS_ADVANCED);
                    rules_super_jets();
                    p.jets_toward_super = 0;
                } else if (p.super_jets_level == 0) {
                    dmd_effect_request_value(16, 100, every - p.jets_toward_super);
                }
            }
        }
    }

    if (edge_of(SWITCH_LEFT_SLING)) {
        shot_sound(53, -127, 24, SOUND_GROUP_RULES_B);
        rules_add_points(3330);
    }
    if (edge_of(SWITCH_RIGHT_SLING)) {
        shot_sound(53, 127, 24, SOUND_GROUP_RULES_B);
        rules_add_points(3330);
    }

    if (edge_of(SWITCH_SPINNER)) {
        // The spinner's sound follows the spinner mode that runs; it scores 10,000 in every case.
        if (ultra_spinner_timer > 0) shot_sound(726, 0, 64, SOUND_GROUP_RULES_B);
        else if (super_spinner_timer > 0) shot_sound(665, 0, 32, SOUND_GROUP_RULES_B);
        else shot_sound(666, 0, 16, SOUND_GROUP_RULES_B);
        rules_add_points(10000);
    }
}
