/*
 * Rebuilds the whole lamp picture on every tick from the rule state. rules_lamps_tick first clears
 * every lamp output and sets the six chase phases from the machine clock. It then runs the step
 * functions in a fixed order, and each one writes lamps with on, blink or dark. A later write
 * replaces an earlier one, so the order decides which rule shows when two want the same lamp;
 * fragment_held, for example, claims the centre lock and lamps 39..43 at the very end.
 * rules_lamps_time_zones, rules_lamps_exploration, rules_lamps_continents and
 * rules_lamps_frenzy_ladder are called from inside the tick as steps, alongside the local helpers.
 */
#include "game/rules/rules_lamps.h"

#include <algorithm>

#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_world.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

// Every lamp is derived afresh each tick from the rule state; the steps write in a fixed order
// and the last write of a lamp wins, so the order below is part of the rules.
namespace {

constexpr int32_t STEADY = LAMP_BLINK_STEADY;
constexpr int32_t SLOWEST = 3100;
constexpr int32_t SLOW = 1500;
constexpr int32_t FAST = 700;

// Indexed by time zone. Zones 0 and 2 have no lamp, so every use checks for -1 before lighting.
constexpr int32_t ZONE_LAMP[TIME_ZONES] = {-1, LAMP_TIME_ZONE_DELTA, -1, LAMP_TIME_ZONE_BETA, LAMP_TIME_ZONE_ALPHA,
                                           LAMP_TIME_ZONE_GAMMA};
// FRAGMENT_ZONES[i] is the zone whose fragment state frenzy_step shows on lamp
// LAMP_TIME_ZONE_ALPHA + i.
constexpr int32_t FRAGMENT_ZONES[4] = {4, 3, 5, 1};  // lamps 80, 81, 82, 83
constexpr int32_t SHOT_ARROW[5] = {8, 17, 33, 53, 59};  // skill shot targets 0..4
constexpr int32_t CONTINENT_LAMP_FIRST = 66;
// Indexed by exploration mode. rules_lamps_exploration returns for modes outside
// PYRAMID..GLOBAL_DOMINATION before reading it. Lamp 67 serves two modes.
constexpr int32_t MODE_CONTINENT_LAMP[10] = {-1, 73, 72, 67, 69, 71, 70, 67, 68, 66};
// The lamps of the exploration shots, in the order of shot_lit.
constexpr int32_t XSHOT_LAMP[XSHOTS] = {32, 17, 53, 33, 8, 59, 33, 39};

// Filled once at the top of rules_lamps_tick, so every step in one tick sees the same phases.
bool chase[6];

void on(int32_t lamp) { lamp_on(lamp); }
void blink(int32_t lamp, int32_t period) { lamp_set_blink(lamp, period); }
// Puts a lamp out even if an earlier step in this tick lit or blinked it; the other helpers can
// only add light.
void dark(int32_t lamp) { lamp_outputs[lamp] = 0; }
// Six lamps L0..L5, Lk lit on chase phase k.
void chase_six(const int32_t (&lamps)[6]) {
    // Only lights lamps and never darkens them, so lamps already lit stay lit on the off phases.
    for (int32_t k = 0; k < 6; ++k)
        if (chase[k]) on(lamps[k]);
}
// Clamped so that ZONE_LAMP and the per-zone player arrays stay in range even if time_zone is out
// of range.
int32_t zone_of(const PLAYER_STATE& p) { return std::clamp(p.time_zone, 0, TIME_ZONES - 1); }
bool letter_set(int32_t i) { return (drop_letters >> i) & 1; }
bool lit(int32_t shot) { return exploration_state.shot_lit[shot] != 0; }
int32_t shot(int32_t s) { return exploration_state.shot_lit[s]; }

void skill_shot_step() {
    // No skill shot arrow while the skill shot timer is at 0 or the ball still waits in the
    // shooter lane; the target check keeps SHOT_ARROW in range.
    if (skill_shot_timer == 0 || ball_awaiting_launch) return;
    if (skill_target < 0 || skill_target > 4) return;
    // The light is armed at 550 and shows from the next tick on.
    blink(SHOT_ARROW[skill_target], skill_shot_timer == 550 ? 0 : skill_shot_timer);
}

void frenzy_step(const PLAYER_STATE& p) {
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t z = FRAGMENT_ZONES[i];
        // Locked fragments burn steady; the others blink with ball_saver_timer as their period.
        if (p.fragment_locked[z]) on(LAMP_TIME_ZONE_ALPHA + i);
        else blink(LAMP_TIME_ZONE_ALPHA + i, ball_saver_timer);
    }
    // The five shot ladders show only until the final phase's timer starts.
    if (frenzy_final_timer == 0) {
        rules_lamps_frenzy_ladder(53, frenzy_shot_state[VK_SHOT_RIGHT_RAMP]);
        rules_lamps_frenzy_ladder(17, frenzy_shot_state[VK_SHOT_LEFT_RAMP]);
        rules_lamps_frenzy_ladder(8, frenzy_shot_state[VK_SHOT_LEFT_ORBIT]);
        rules_lamps_frenzy_ladder(39, frenzy_shot_state[VK_SHOT_FINAL]);
        rules_lamps_frenzy_ladder(59, frenzy_shot_state[VK_SHOT_RIGHT_ORBIT]);
    }
    // The centre display shows only on the tick when frenzy_centre_delay is exactly 10.
    if (frenzy_zone_open && fast_rules.crystal_settled && frenzy_centre_delay == 10) {
        for (int32_t lamp = 39; lamp <= 43; ++lamp) blink(lamp, SLOWEST);
        on(LAMP_CENTRE_LOCK);
    }
}

void reverse_frenzy_step() {
    static constexpr int32_t shots[7] = {XSHOT_LEFT_RAMP,   XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP, XSHOT_SPINNER,
                                         XSHOT_RIGHT_ORBIT, XSHOT_LEFT_ORBIT, XSHOT_CENTRE};
    // Shots still at state 1 blink; other states leave their lamps to earlier steps.
    for (int32_t s : shots)
        if (shot(s) == 1) blink(XSHOT_LAMP[s], SLOW);
}

void time_machine_frenzy_step(const PLAYER_STATE& p) {
    const int32_t z = zone_of(p);
    if (z != 2) {
        const int32_t n = std::clamp(p.zone_jackpots[z], 0, 7);
        // The gap walks through 67..74, one step every 16 cs. For example, clock 40 gives 40/16 =
        // 2 and gap 69. When the gap is 74 it is past the last lamp, and no lit lamp is skipped.
        const int32_t gap = 67 + ((machine_clock_cs / 16) & 7);
        for (int32_t lamp = 67; lamp < 67 + n; ++lamp)
            if (lamp != gap) on(lamp);
        // The next jackpot_lamp_level lamps above the lit ones blink fast, but none past 73.
        for (int32_t lamp = 67 + n; lamp < 67 + n + jackpot_lamp_level && lamp <= 73; ++lamp) blink(lamp, FAST);
    }
    // Once this zone's fragment is found, the ramp jackpot, ultra, super and chase lamps below are
    // skipped. This check also applies in zone 2, which has no jackpot ladder.
    if (p.fragment_found[z]) return;
    // While the offer timer is under 100, both ramp tops blink fast. Otherwise each side shows its
    // level's lamp: level 1 blinks fast, and higher levels blink at the offer timer's period.
    if (jackpot_offer_timer < 100) {
        blink(16, FAST);
        blink(52, FAST);
    } else {
        static constexpr int32_t left[4] = {-1, 16, 15, 14};
        static constexpr int32_t right[4] = {-1, 52, 51, 50};
        const int32_t l = std::clamp(left_ramp_jackpot, 0, 3);
        const int32_t r = std::clamp(right_ramp_jackpot, 0, 3);
        if (l > 0) blink(left[l], l == 1 ? FAST : jackpot_offer_timer);
        if (r > 0) blink(right[r], r == 1 ? FAST : jackpot_offer_timer);
    }
    // Priority runs ultra jackpot, then super jackpot, then the ramp chases. When both ramps'
    // jackpots are equal, both ladders chase.
    if (ultra_jackpot_timer > 100) {
        blink(29, ultra_jackpot_timer);
    } else if (super_jackpot_lit) {
        blink(30, FAST);
    } else {
        if (right_ramp_jackpot >= left_ramp_jackpot) chase_six({53, 54, 55, 56, 57, 58});
        if (left_ramp_jackpot >= right_ramp_jackpot) chase_six({17, 18, 19, 20, 21, 22});
    }
}

void jets_step(const PLAYER_STATE& p) {
    // While the powerplant exploration is timing, that exploration owns the jet lamps.
    if (exploration_state.mode == EXPLORE_POWERPLANT && exploration_state.timer > 0) return;
    if (ultra_jets_timer > 0) {
        for (int32_t lamp : {48, 47, 49}) blink(lamp, ultra_jets_timer);
        return;
    }
    // Each super jets level adds one lamp in the order 49, 47, 48. Holding the jets makes them
    // steady instead of slow-blinking.
    const int32_t period = p.hold_jets ? STEADY : SLOWEST;
    if (p.super_jets_level >= 1) blink(49, period);
    if (p.super_jets_level >= 2) blink(47, period);
    if (p.super_jets_level >= 3) blink(48, period);
}

void magnosave_step(const PLAYER_STATE& p) {
    // The first matching case wins. A cooling-down magnosave blinks at its cooldown plus 100, so
    // the period never falls to 100 or below while the cooldown runs.
    if (p.magnosave_state == 1) on(LAMP_MAGNOSAVE);
    else if (magnosave_cooldown > 0) blink(LAMP_MAGNOSAVE, magnosave_cooldown + 100);
    else if (p.magnosave_state == 2) blink(LAMP_MAGNOSAVE, SLOW);
    else if (p.magnosave_state == 3) blink(LAMP_MAGNOSAVE, SLOWEST);
}

void time_drive_step(const PLAYER_STATE& p) {
    if (rules_prompt_state != 0 || frenzy_running || time_travel_ready != 0 || ramp_rampage_timer != 0) return;
    const int32_t left = std::clamp(p.time_drive_left, 0, 5);
    const int32_t right = std::clamp(p.time_drive_right, 0, 5);
    // Ladders fill downward from the top lamps. For example, left = 2 lights 22 and 21, and with
    // the left ramp lit, 20 blinks next.
    for (int32_t i = 0; i < left; ++i) on(22 - i);
    for (int32_t i = 0; i < right; ++i) on(58 - i);
    if (left_ramp_lit && left < 5) blink(22 - left, SLOW);
    if (right_ramp_lit && right < 5) blink(58 - right, SLOW);
}

void ramp_rampage_step() {
    // The rampage owns both ramp ladders only while its timer is above 100.
    if (ramp_rampage_timer <= 100) return;
    blink(17, ramp_rampage_decay);
    blink(53, ramp_rampage_decay);
    for (int32_t i = 0; i < 5; ++i) {
        blink(18 + i, ramp_rampage_timer);
        blink(54 + i, ramp_rampage_timer);
    }
    blink(32, ramp_rampage_timer);
    // The reached counts are written after the blinks, so reached lamps burn steady.
    for (int32_t i = 0; i < std::clamp(ramp_rampage_left, 0, 5); ++i) on(22 - i);
    for (int32_t i = 0; i < std::clamp(ramp_rampage_right, 0, 5); ++i) on(58 - i);
}

void warp_step(const PLAYER_STATE& p) {
    // Collection is the tick when warp_collect_timer stands at 300. During a frenzy the letters
    // show only then.
    const bool collecting = warp_running && warp_collect_timer == 300;
    if (!(frenzy_running && !collecting)) {
        bool first = true;
        // Letters 4..7 that are set burn steady. Only the first unset letter may blink, and only
        // outside dawn with no warp running.
        for (int32_t i = 0; i < 4; ++i) {
            if (p.warp_letters[i]) {
                on(4 + i);
            } else if (first) {
                first = false;
                if (zone_not_dawn && !warp_running) blink(4 + i, SLOW);
            }
        }
    }
    if (collecting) {
        if (warp_level != 0) blink(LAMP_CENTRE_TIME_WARP, FAST);
    } else if (time_warp_allowed && p.time_warp_lit) {
        on(LAMP_CENTRE_TIME_WARP);
    }
    // While a warp runs, every unset letter blinks at warp_time, or at SLOWEST when warp_time is
    // 0. The top ramp joins unless an exploration is timing or warp_level is 5.
    if (warp_running) {
        const int32_t period = warp_time != 0 ? warp_time : SLOWEST;
        for (int32_t i = 0; i < 4; ++i)
            if (!p.warp_letters[i]) blink(4 + i, period);
        if (exploration_state.timer == 0 && warp_level != 5) blink(32, period);
    }
}

void drop_targets_step() {
    // Unset drop letters blink while the drop timeout runs. The mania then blinks all six, and set
    // letters are written last so they always burn steady.
    if (drops_timeout > 0 && !feature_mode_running)
        for (int32_t i = 0; i < 6; ++i)
            if (!letter_set(i)) blink(23 + i, drops_timeout + 100);
    if (quickshot_mania_timer > 100)
        for (int32_t i = 0; i < 6; ++i) blink(23 + i, quickshot_mania_timer);
    for (int32_t i = 0; i < 6; ++i)
        if (letter_set(i)) on(23 + i);
}

// One orbit's ladder during the QUICKSHOT MANIA: `level` lamps lit from `top` down; with the
// orbit lit, the lamps below them down to the arrow chase toward the arrow.
void mania_ladder(int32_t top, int32_t arrow, int32_t level, bool orbit_lit) {
    // For example, top 64, arrow 59 and level 2 light 64 and 63. With the orbit lit, 62..59 then
    // chase on phases 3..0, so the chase runs toward the arrow.
    level = std::clamp(level, 0, 5);
    for (int32_t i = 0; i < level; ++i) on(top - i);
    if (!orbit_lit) return;
    for (int32_t lamp = top - level; lamp >= arrow; --lamp)
        if (chase[lamp - arrow]) on(lamp);
}

void orbit_ladders_step(const PLAYER_STATE& p) {
    if (quickshot_mania_ready) {
        // A ready mania flashes the left orbit ladder 8..13 for the first 51 cs of each second and
        // the right ladder 59..64 for the rest.
        const int32_t first = machine_clock_cs % 100 < 51 ? 8 : 59;
        for (int32_t lamp = first; lamp < first + 6; ++lamp) on(lamp);
    }
    if (quickshot_mania_timer > 100) {
        mania_ladder(64, 59, quickshot_mania_right, quickshot_mania_right_lit);
        mania_ladder(13, 8, quickshot_mania_left, quickshot_mania_left_lit);
    }
    // A running quickshot chases lamps 60..64 on phases 1..5.
    const bool quickshot_running = quickshot_timer > 100 || extra_ball_quickshot_timer > 100;
    if (quickshot_running)
        for (int32_t k = 1; k < 6; ++k)
            if (chase[k]) on(59 + k);
    // This return also skips the orbit award ladder below, not just the quickshot ladder.
    if (rules_prompt_state != 0 || quickshot_mania_timer != 0 || quickshot_mania_ready) return;
    if (!quickshot_running) {
        const int32_t n = std::clamp(no_mode_running ? p.quickshots_lit : p.quickshots_started, 0, 5);
        // For example, 3 quickshots lit with 1 started gives 64 steady and 63 and 62 blinking.
        // When no mode is running, lit counts decide the length; otherwise started counts do.
        for (int32_t k = n; k >= 1; --k) {
            if (p.quickshots_started >= k) on(65 - k);
            else blink(65 - k, SLOW);
        }
    }
    // The orbit award ladder on 13..9 uses the same pattern: collected awards are steady and
    // lit-but-uncollected awards blink.
    const int32_t n = std::clamp(orbit_awards_enabled ? p.orbit_awards_lit : p.orbit_awards_collected, 0, 5);
    for (int32_t k = n; k >= 1; --k) {
        if (p.orbit_awards_collected >= k) on(14 - k);
        else blink(14 - k, SLOW);
    }
}

void locks_step(const PLAYER_STATE& p) {
    static constexpr int32_t lock_lamps[3] = {LAMP_LOCK_ONE, LAMP_LOCK_TWO, LAMP_LOCK_THREE};
    // Locked balls are written after lit locks, so a lock holding a ball is steady rather than
    // blinking.
    for (int32_t i = 0; i < std::clamp(p.locks_lit, 0, 3); ++i) blink(lock_lamps[i], SLOW);
    for (int32_t i = 0; i < std::clamp(p.balls_locked, 0, 3); ++i) on(lock_lamps[i]);

    const bool volcano = exploration_state.running && exploration_state.mode == EXPLORE_VOLCANO;
    const int32_t progress = lock_light_progress;
    if (!volcano && progress != 0 && super_spinner_timer == 0 && ultra_spinner_timer == 0) {
        // Each 2048 of progress fills one lamp from 38 up to 36. The next lamp blinks with a
        // period of 100 plus the progress past its threshold. For example, progress 3000 gives 38
        // steady and 37 blinking at 1052.
        if (progress > 2048) on(38);
        if (progress > 4096) on(37);
        if (progress > 6144) on(36);
        if (progress > 6144) blink(35, progress - 6044);
        else if (progress > 4096) blink(36, progress - 3996);
        else if (progress > 2048) blink(37, progress - 1948);
        else blink(38, progress + 100);
    }
    if (lock_lit) {
        // The middle ramp lock blinks only when two balls are locked and time travel is not ready;
        // otherwise it is steady.
        if (p.balls_locked == 2 && time_travel_ready == 0) blink(LAMP_MIDDLE_RAMP_LOCK, SLOW);
        else on(LAMP_MIDDLE_RAMP_LOCK);
    }
}

void ball_saver_step() {
    if (ball_awaiting_launch) return;
    const int32_t novice = rules_flow.novice_timer;
    // The saver's own timer is shown in multiball, in regular play, or whenever it outlasts the
    // novice time. Otherwise the novice time is shown while fewer than two balls are in play.
    if (fast_rules.balls_wanted > 1 || novice_selection == 0 || ball_saver_timer > novice)
        blink(LAMP_BALL_SAVER, ball_saver_timer - 200);
    else if (novice != 0 && fast_rules.balls_in_play < 2)
        blink(LAMP_BALL_SAVER, novice - 200);
}

void inserts_step(const PLAYER_STATE& p) {
    if (p.extra_balls_pending > 0) on(LAMP_SHOOT_AGAIN);
    if (p.extra_balls_lit > 0) on(LAMP_CENTRE_EXTRA_BALL);
    for (int32_t i = 0; i < 4; ++i)
        if (p.scan_lanes[i]) on(i);
    if (!feature_mode_running && awards_allowed) {
        if (p.scan_state == 1) on(LAMP_CENTRE_SCAN);
        else if (p.scan_state == 2) blink(LAMP_CENTRE_SCAN, SLOW);
        if (p.video_mode_lit) on(LAMP_CENTRE_VIDEO_MODE);
    }
    if (p.rollovers_lit[0]) on(LAMP_LEFT_ROLLOVER);
    if (p.rollovers_lit[1]) on(LAMP_RIGHT_ROLLOVER);
}

}  // namespace

void rules_lamps_tick() {
    const PLAYER_STATE& p = player();
    // Every output starts dark each tick, so a lamp shows only if some step below writes it.
    for (int32_t& output : lamp_outputs) output = 0;
    // Bit 5 of the clock gives 32 cs on and 32 cs off, and phase k runs 4k cs ahead. For example,
    // clock 28 gives phase 0 off and phases 1..5 on, so the chase moves from phase 5 toward phase
    // 0.
    for (int32_t k = 0; k < 6; ++k) chase[k] = ((machine_clock_cs + 4 * k) & 32) != 0;

    // Zone lamps go first so that frenzy and later steps can overwrite them.
    rules_lamps_time_zones();
    if (rules_prompt_state == 1) frenzy_step(p);
    skill_shot_step();
    if (ultra_spinner_timer != 0 || super_spinner_timer != 0) {
        const int32_t period = ultra_spinner_timer != 0 ? ultra_spinner_timer : super_spinner_timer;
        for (int32_t lamp = 35; lamp <= 38; ++lamp) blink(lamp, period);
    }
    if (secret_skill_shot) blink(24, FAST);
    if (reverse_frenzy_running) reverse_frenzy_step();
    if (fragment_timer > 100) chase_six({39, 40, 41, 42, 43, 44});
    if (frenzy_running) time_machine_frenzy_step(p);
    jets_step(p);
    magnosave_step(p);
    if (combo_step >= 1 && combo_step <= 5) {
        static constexpr int32_t next_shot[6] = {-1, 53, 33, 32, 17, 39};
        blink(next_shot[combo_step], combo_timer);
    }
    blink(59, orbit_run_timer);
    if (combo_step == 0 && exploration_state.timer == 0 && !feature_mode_running) {
        blink(17, left_ramp_window);
        blink(53, right_ramp_window);
    }
    time_drive_step(p);
    ramp_rampage_step();
    if (time_travel_ready != 0 && ramp_rampage_timer == 0)
        for (int32_t i = 0; i < 5; ++i) on(18 + i), on(54 + i);
    warp_step(p);
    drop_targets_step();
    orbit_ladders_step(p);
    locks_step(p);
    ball_saver_step();
    inserts_step(p);
    // Explorations light their shots only when no prompt is up. Continents follow so that explored
    // continents stay visible.
    if (rules_prompt_state == 0) rules_lamps_exploration();
    rules_lamps_continents();
    // Written last so a held fragment's display beats every earlier step.
    if (fragment_held) {
        on(LAMP_CENTRE_LOCK);
        for (int32_t lamp = 39; lamp <= 43; ++lamp) blink(lamp, SLOWEST);
    } else if (time_travel_ready == 2) {
        blink(LAMP_CENTRE_LOCK, SLOW);
    }
}

void rules_lamps_time_zones() {
    const PLAYER_STATE& p = player();
    // While a zone choice waits for confirmation, the selected zone's blink is written after the
    // locked zones, so the selection blinks even when it is locked.
    if (selection_awaiting_confirm) {
        blink(LAMP_CRYSTAL, SLOWEST);
        for (int32_t z = 0; z < TIME_ZONES; ++z)
            if (ZONE_LAMP[z] >= 0 && p.fragment_locked[z]) on(ZONE_LAMP[z]);
        const int32_t shown = std::clamp(selected_zone, 0, TIME_ZONES - 1);
        if (ZONE_LAMP[shown] >= 0) blink(ZONE_LAMP[shown], SLOWEST);
        return;
    }
    on(LAMP_CRYSTAL);
    if (ZONE_LAMP[zone_of(p)] >= 0) blink(ZONE_LAMP[zone_of(p)], SLOWEST);
    // Locked zones are written after the current zone's blink, so a locked current zone burns
    // steady.
    for (int32_t z = 0; z < TIME_ZONES; ++z)
        if (ZONE_LAMP[z] >= 0 && p.fragment_locked[z]) on(ZONE_LAMP[z]);
}

void rules_lamps_exploration() {
    const EXPLORATION_STATE& e = exploration_state;
    // The guard keeps MODE_CONTINENT_LAMP in range and leaves non-exploration lamps to the other
    // steps.
    if (!e.running || e.mode < EXPLORE_PYRAMID || e.mode > EXPLORE_GLOBAL_DOMINATION) return;
    blink(MODE_CONTINENT_LAMP[e.mode], e.timer);
    switch (e.mode) {
        case EXPLORE_PYRAMID: {
            static constexpr int32_t shots[7] = {XSHOT_TOP_RAMP,   XSHOT_LEFT_RAMP,   XSHOT_RIGHT_RAMP, XSHOT_SPINNER,
                                                 XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT, XSHOT_CENTRE};
            // Blinks first, then steady. XSHOT_LAMP gives lamp 33 to two shots, so a finished
            // shot's steady lamp is never turned back to blinking by the other shot.
            for (int32_t s : shots)
                if (shot(s) == 1) blink(XSHOT_LAMP[s], SLOW);
            for (int32_t s : shots)
                if (shot(s) == 2) on(XSHOT_LAMP[s]);
            break;
        }
        case EXPLORE_VOLCANO:
            for (int32_t s : {XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP})
                if (lit(s)) blink(XSHOT_LAMP[s], SLOW);
            if (lit(XSHOT_CENTRE)) blink(39, SLOW);
            else if (lit(XSHOT_SPINNER)) blink(33, SLOW);
            // Every 8 counts light one more lamp from 38 up to 36, and lamp 35 lights only at
            // exactly 32.
            if (e.counter_b > 7) on(38);
            if (e.counter_b > 15) on(37);
            if (e.counter_b > 23) on(36);
            if (e.counter_b == 32) on(35);
            break;
        case EXPLORE_CHUNNEL:
            for (int32_t s : {XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP})
                if (lit(s)) blink(XSHOT_LAMP[s], SLOW);
            if (lit(XSHOT_MIDDLE_RAMP) || lit(XSHOT_SPINNER)) blink(33, SLOW);
            if (e.window_a > 0) blink(59, e.window_a);
            for (int32_t s : {XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT, XSHOT_CENTRE})
                if (lit(s)) blink(XSHOT_LAMP[s], SLOW);
            break;
        case EXPLORE_POWERPLANT:
            if (e.counter_b >= 0 && e.counter_b <= 2) on(47 + e.counter_b);
            if (e.window_b > 0) {
                blink(59, e.window_b);
                blink(8, e.window_b);
            } else if (e.counter_c >= 50) {
                blink(59, SLOW);
                blink(8, SLOW);
            }
            break;
        case EXPLORE_ROBOT:
            if (lit(XSHOT_TOP_RAMP)) blink(32, FAST);
            for (int32_t i = 0; i < 6; ++i)
                if (!letter_set(i)) blink(23 + i, FAST);
            break;
        case EXPLORE_RUSHMORE:
            for (int32_t s : {XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP})
                if (lit(s)) blink(XSHOT_LAMP[s], SLOW);
            if (lit(XSHOT_MIDDLE_RAMP)) blink(33, SLOW);
            break;
        case EXPLORE_CHARIOT: {
            // Left and right shot pairs by the race's step: 0 dark.
            static constexpr int32_t left_period[4] = {0, SLOW, SLOW, FAST};
            static constexpr int32_t right_period[4] = {SLOW, 0, FAST, SLOW};
            const int32_t step = std::clamp(e.step, 0, 3);
            for (int32_t lamp : {17, 8}) {
                // A period of 0 means dark. dark is needed here because earlier steps in this tick
                // may already have lit these lamps.
                if (left_period[step]) blink(lamp, left_period[step]);
                else dark(lamp);
            }
            for (int32_t lamp : {53, 59}) {
                if (right_period[step]) blink(lamp, right_period[step]);
                else dark(lamp);
            }
            break;
        }
        case EXPLORE_DINOSAUR:
            for (int32_t s : {XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT}) {
                if (shot(s) != 1) continue;
                if (e.step < 2) blink(XSHOT_LAMP[s], SLOW);
                else on(XSHOT_LAMP[s]);
            }
            break;
        default: {
            if (e.counter_b < 7) blink(32, SLOW);
            // All seven continent lamps flash together for 16 of every 64 cs, and continents with
            // a domination light of 2 stay steady.
            const bool flash = (machine_clock_cs & 48) == 0;
            for (int32_t i = 0; i < 7; ++i)
                if (flash || e.domination_lights[i] == 2) on(67 + i);
            break;
        }
    }
}

void rules_lamps_continents() {
    PLAYER_STATE& p = player();
    const EXPLORATION_STATE& e = exploration_state;
    if (frenzy_running || e.running || e.diverter_timer > 0 || e.start_delay > 0) return;
    if (exploring_enabled) blink(LAMP_TOP_RAMP_EXPLORE_CONT, SLOW);
    int32_t period = SLOW;
    // While the ball waits for its launch and not every zone has been explored, the lit continent
    // burns steady instead of blinking.
    if (rules_game_state == 1 && rules_zone_explored_count() != 6) period = STEADY;
    const int32_t shown = selection_awaiting_confirm ? std::clamp(selected_zone, 0, TIME_ZONES - 1) : zone_of(p);
    // explored holds one entry per continent and zone, at c * TIME_ZONES + zone. The shown zone is
    // the pending selection when there is one.
    for (int32_t c = 0; c < CONTINENTS; ++c)
        if (p.explored[c * TIME_ZONES + shown]) on(CONTINENT_LAMP_FIRST + c);
    // The lit and alternate continents show only when exploring is enabled and no zone choice is
    // pending.
    if (!exploring_enabled || selection_awaiting_confirm) return;
    if (p.lit_continent >= 0 && p.lit_continent < CONTINENTS) blink(CONTINENT_LAMP_FIRST + p.lit_continent, period);
    if (e.alternate_window > 0 && e.alternate_continent >= 0 && e.alternate_continent < CONTINENTS)
        blink(CONTINENT_LAMP_FIRST + e.alternate_continent, e.alternate_window);
}

void rules_lamps_frenzy_ladder(int32_t a, int32_t e) {
    int32_t b;
    // The ladder lights its top b of six lamps. Shot state 1 or 2 lights all six. Any other
    // nonzero state, a crystal hold or an open zone lights none. Otherwise the chase step applies;
    // for example, a = 53 with chase step 2 lights 57 and 58.
    if (e == 1 || e == 2) b = 6;
    else if (e != 0 || fast_rules.crystal_hold_timer != 0 || frenzy_zone_open) b = 0;
    else b = std::clamp(frenzy_chase_step, 0, 6);
    for (int32_t i = 6 - b; i < 6; ++i) on(a + i);
}
