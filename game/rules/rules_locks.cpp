/*
 * Runs the lock, frenzy multiball and time-warp rules. Spinner closures charge progress that
 * lights locks, middle-ramp balls are locked and settled into the tubes, and three locked balls
 * start the frenzy, whose ramp and top-ramp jackpots climb through single, double, triple, super
 * and ultra. W-A-R-P targets light, start and grow a time warp. All state lives in
 * machine_world.rules.locks behind the global references below. Each tick the ball-in-play step
 * calls rules_lock_tick, rules_frenzy_tick (which runs rules_jackpot_tick while frenzy_end_timer
 * is nonzero) and rules_warp_targets_tick (which runs rules_warp_tick first); every timer here
 * drops by 2 per tick and stops at 0.
 */
#include "game/rules/rules_locks.h"

#include <algorithm>
#include <climits>

#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

// Each reference is bound once to its field in machine_world, so reads and writes here and through
// the header's extern declarations all act on the same world state.
int32_t& lock_light_progress = machine_world.rules.locks.lock_light_progress;
int32_t& lock_light_hold = machine_world.rules.locks.lock_light_hold;
int32_t& lock_pending = machine_world.rules.locks.lock_pending;
int32_t& lock_settle_timer = machine_world.rules.locks.lock_settle_timer;
int32_t& lock_check = machine_world.rules.locks.lock_check;
int32_t& middle_ramp_hold = machine_world.rules.locks.middle_ramp_hold;
int32_t& lock_lit_before = machine_world.rules.locks.lock_lit_before;
int32_t& frenzy_running = machine_world.rules.locks.frenzy_running;
int32_t& frenzy_clock = machine_world.rules.locks.frenzy_clock;
int32_t& frenzy_end_timer = machine_world.rules.locks.frenzy_end_timer;
int32_t& jackpot_value = machine_world.rules.locks.jackpot_value;
int32_t& left_ramp_jackpot = machine_world.rules.locks.left_ramp_jackpot;
int32_t& right_ramp_jackpot = machine_world.rules.locks.right_ramp_jackpot;
int32_t& jackpot_offer_timer = machine_world.rules.locks.jackpot_offer_timer;
int32_t& super_jackpot_lit = machine_world.rules.locks.super_jackpot_lit;
int32_t& ultra_jackpot_ready = machine_world.rules.locks.ultra_jackpot_ready;
int32_t& ultra_jackpot_timer = machine_world.rules.locks.ultra_jackpot_timer;
int32_t& jackpot_lamp_level = machine_world.rules.locks.jackpot_lamp_level;
int32_t& fragment_timer = machine_world.rules.locks.fragment_timer;
int32_t& warp_running = machine_world.rules.locks.warp_running;
int32_t& warp_time = machine_world.rules.locks.warp_time;
int32_t& warp_level = machine_world.rules.locks.warp_level;
int32_t& warp_collect_timer = machine_world.rules.locks.warp_collect_timer;
int32_t& warp_total = machine_world.rules.locks.warp_total;
int32_t& warp_balls = machine_world.rules.locks.warp_balls;
int32_t& warp_jackpot_value = machine_world.rules.locks.warp_jackpot_value;


namespace {

// Indexes into the adjustment snapshot, read through adjustment(); the values stored there, not
// these indexes, set the lengths used below.
constexpr int32_t ADJ_FRENZY_BALL_SAVER = 25;
constexpr int32_t ADJ_TIME_WARP_TIME = 27;
constexpr int32_t ADJ_TIME_WARP_BOOST = 28;

// Counter numbers passed to audit_count_game.
constexpr int32_t AUDIT_TIME_MACHINE_FRENZIES = 50;
constexpr int32_t AUDIT_TIME_WARPS_LIT = 51;
constexpr int32_t AUDIT_TIME_WARPS_STARTED = 52;
constexpr int32_t AUDIT_LOCKS_LIT = 53;
constexpr int32_t AUDIT_BALLS_LOCKED = 54;
constexpr int32_t AUDIT_FRAGMENTS_FOUND = 62;
constexpr int32_t AUDIT_JACKPOTS = 125;
constexpr int32_t AUDIT_DOUBLE_JACKPOTS = 126;
constexpr int32_t AUDIT_TRIPLE_JACKPOTS = 127;
constexpr int32_t AUDIT_SUPER_JACKPOTS = 128;
constexpr int32_t AUDIT_ULTRA_JACKPOTS = 129;
constexpr int32_t AUDIT_WARP_JACKPOTS = 130;

// Display effect numbers passed to the dmd_effect_request family; the MUSIC_ and SOUND_ values
// below are likewise ids for the sound calls.
constexpr int32_t EFFECT_ALL_LOCKS_LIT = 12;
constexpr int32_t EFFECT_BALL_LOCKED = 13;
constexpr int32_t EFFECT_TIME_WARP_TOTAL_RUNNING = 22;
constexpr int32_t EFFECT_WARP_LETTER = 30;
constexpr int32_t EFFECT_TIME_WARP_LIT = 32;
constexpr int32_t EFFECT_JACKPOT_VALUE = 64;
constexpr int32_t EFFECT_FRAGMENT = 65;
constexpr int32_t EFFECT_WARP_LEVEL = 66;
constexpr int32_t EFFECT_FRENZY = 67;
constexpr int32_t EFFECT_JACKPOT = 68;
constexpr int32_t EFFECT_DOUBLE_JACKPOT = 69;
constexpr int32_t EFFECT_TRIPLE_JACKPOT = 70;
constexpr int32_t EFFECT_WARP_JACKPOT = 71;
constexpr int32_t EFFECT_SUPER_JACKPOT = 74;
constexpr int32_t EFFECT_ULTRA_JACKPOT = 76;
constexpr int32_t EFFECT_TIME_WARP_TOTAL = 117;

constexpr int32_t MUSIC_TIME_MACHINE_READY = 6;
constexpr int32_t MUSIC_TIME_MACHINE = 8;
constexpr int32_t MUSIC_TIME_WARP = 9;
constexpr int32_t SOUND_JACKPOT = 717;
constexpr int32_t SOUND_ULTRA_JACKPOT = 711;
constexpr int32_t SOUND_TIME_WARP = 695;

constexpr int32_t HELD = 50;       // a lock place holds a ball once its timer passes this
constexpr int32_t SETTLED = 100;   // ... and has settled there past this
// The lock_destination value meaning no destination is chosen; with three balls locked it lets a
// fourth lock be lit in rules_light_locks and lets spinner progress keep charging in
// rules_lock_tick.
constexpr int32_t NO_DESTINATION = 7;
// The time_zone value in which the warp's start speech is skipped and its ball count is not forced
// up to 4.
constexpr int32_t ZONE_END_OF_TIME = 2;
// jackpot_total saturates at the first cap and warp_jackpot_value at the second.
constexpr int32_t JACKPOT_TOTAL_MAX = 500000000;
constexpr int32_t WARP_JACKPOT_MAX = 100000000;
// Sound pans for the W, A, R, P targets, indexed like warp_letters.
constexpr int32_t WARP_LETTER_PAN[4] = {-127, -64, 64, 127};

int32_t adjustment(int32_t n) { return game_data_state.adjust_snapshot[n]; }
bool edge(int32_t sw) { return switch_edges[sw] != 0; }
// Clamps time_zone into 0 .. TIME_ZONES - 1, so the per-zone arrays indexed with it stay in bounds
// even for an out-of-range zone.
int32_t zone() { return std::clamp(player().time_zone, 0, TIME_ZONES - 1); }
// Saturates a 64-bit result into int32_t, e.g. 3 × 900,000,000 becomes INT32_MAX instead of
// wrapping; used for displayed values and running totals.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Points that may pass what one add takes: whole millions first, then the rest.
void add_points64(int64_t points) {
    // Zero or negative amounts add nothing. Example: 37,500,000 adds 37 millions, then 500,000
    // points; the million count is capped at INT32_MAX.
    if (points <= 0) return;
    const int64_t millions = std::min<int64_t>(points / 1000000, INT32_MAX);
    if (millions > 0) rules_add_millions(static_cast<int32_t>(millions));
    rules_add_points(static_cast<int32_t>(points % 1000000));
}

// Returns the new value so callers can test for the tick it reaches 0 in one expression; an odd
// value such as 1 goes straight to 0.
int32_t timer_down(int32_t& t) {
    t = std::max(0, t - 2);
    return t;
}

// The rules ask for a release of lock tube 1 only while a reason for it lasts: a request left
// standing would knock out a locked ball once one settles in the tube.
void set_lock_release_request(bool wanted) { fast_rules.lock1_release_allowed = wanted ? 1 : 0; }

// A ball to the shooter lane, with a short ball saver.
void serve_new_ball() {
    ball_awaiting_launch = 1;
    rules_ball_saver(200);
}

void jackpot_sound(int32_t level, int32_t pan) {
    // Levels 1, 2 and 3 play at volume 64, 96 and 127; any other level is clamped into 1 .. 3
    // first.
    static constexpr int32_t volume[4] = {0, 64, 96, 127};
    sound_play_group667_panned(SOUND_JACKPOT, volume[std::clamp(level, 1, 3)], pan);
}

void add_to_jackpot_total(int64_t points) {
    PLAYER_STATE& p = player();
    // Summed in 64 bits and held at JACKPOT_TOTAL_MAX, so a long run of jackpots cannot overflow
    // the total that the ULTRA JACKPOT pays out.
    p.jackpot_total = static_cast<int32_t>(std::min<int64_t>(int64_t{p.jackpot_total} + points, JACKPOT_TOTAL_MAX));
}

void add_zone_jackpots(int32_t n) {
    int32_t& count = player().zone_jackpots[zone()];
    // Capped at 7, the count at which rules_jackpot_tick finds a fragment or lights the SUPER
    // JACKPOT. A single, double and triple jackpot add 1 + 2 + 4 = 7, so one full ladder reaches
    // it.
    count = std::min(7, count + n);
}

// A ramp's jackpot: left is the left ramp, the other ramp gets the offer.
void ramp_jackpot(bool left) {
    // Each ramp's state says what its next shot pays: 1, 2 or 3 times jackpot_value. Worked: both
    // ramps at 1 and jackpot_value 10,000,000; the left ramp pays 10,000,000 and raises the right
    // to 2; the right pays 20,000,000, drops to 1 and offers 3 on the left; the left then pays
    // 30,000,000. Every payout restarts the 500 offer timer.
    int32_t& own = left ? left_ramp_jackpot : right_ramp_jackpot;
    int32_t& other = left ? right_ramp_jackpot : left_ramp_jackpot;
    const int32_t pan = left ? -127 : 127;
    const int64_t value = jackpot_value;
    flasher_sequence_start(2);
    // Any state other than 2 or 3 is scored as a single jackpot.
    switch (own) {
        case 2:
            jackpot_sound(2, pan);
            own = 1;
            other = 3;
            jackpot_offer_timer = 500;
            add_zone_jackpots(2);
            dmd_effect_request_value(EFFECT_DOUBLE_JACKPOT, 200, clamp32(2 * value));
            jackpot_lamp_level = 4;
            sound_speech(left ? 41 : 301);
            audit_count_game(AUDIT_DOUBLE_JACKPOTS);
            // value is 64-bit, so the doubled and tripled amounts do not overflow; only the
            // displayed figure is clamped.
            add_points64(2 * value);
            add_to_jackpot_total(2 * value);
            break;
        case 3:
            jackpot_sound(3, pan);
            own = 1;
            other = 3;
            jackpot_offer_timer = 500;
            add_zone_jackpots(4);
            dmd_effect_request_value(EFFECT_TRIPLE_JACKPOT, left ? 300 : 200, clamp32(3 * value));
            jackpot_lamp_level = 4;
            sound_speech(left ? 42 : 302);
            audit_count_game(AUDIT_TRIPLE_JACKPOTS);
            add_points64(3 * value);
            add_to_jackpot_total(3 * value);
            // A triple starts the ULTRA JACKPOT window only after a SUPER JACKPOT has set
            // ultra_jackpot_ready.
            if (ultra_jackpot_ready) ultra_jackpot_timer = 1000;
            break;
        default:
            jackpot_sound(1, pan);
            // max keeps a triple already offered on the other ramp from falling back to a double.
            other = std::max(other, 2);
            jackpot_offer_timer = 500;
            add_zone_jackpots(1);
            dmd_effect_request_value(EFFECT_JACKPOT, 250, clamp32(value));
            jackpot_lamp_level = 2;
            sound_speech(left ? 224 : 227);
            audit_count_game(AUDIT_JACKPOTS);
            add_points64(value);
            add_to_jackpot_total(value);
            break;
    }
}

void clear_zone_jackpots_unless_found() {
    PLAYER_STATE& p = player();
    // Restarts the current zone's jackpot count after a SUPER or ULTRA JACKPOT, except where that
    // zone's fragment is already found.
    if (!p.fragment_found[zone()]) p.zone_jackpots[zone()] = 0;
}

void top_ramp_jackpot() {
    PLAYER_STATE& p = player();
    // Every top-ramp shot in the jackpot window raises jackpot_value by 1,000,000 and clears
    // crystal_run_command, even when neither super nor ultra is lit.
    jackpot_value = clamp32(int64_t{jackpot_value} + 1000000);
    crystal_run_command = 0;
    // ULTRA takes precedence over SUPER. It pays the whole jackpot_total, restarts the total at
    // 100,000,000 and drops both the ultra and super lights.
    if (ultra_jackpot_timer > 0) {
        audit_count_game(AUDIT_ULTRA_JACKPOTS);
        sound_speech(44);
        rules_flow.speech_cue_timer = 0;
        dmd_effect_request_value(EFFECT_ULTRA_JACKPOT, 500, p.jackpot_total);
        ultra_jackpot_timer = ultra_jackpot_ready = 0;
        add_points64(p.jackpot_total);
        p.jackpot_total = 100000000;
        coil_fire(COIL_HIGH_DIVERTER, 200, 390);
        flasher_sequence_start(1);
        sound_play_group667(SOUND_ULTRA_JACKPOT, 127);
        super_jackpot_lit = 0;
        clear_zone_jackpots_unless_found();
    } else if (super_jackpot_lit) {
        // Computed after the 1,000,000 raise above: a 10,000,000 jackpot becomes 11,000,000 and
        // the SUPER pays 55,000,000. Collecting it arms ultra_jackpot_ready for the next triple.
        const int64_t value = 5 * int64_t{jackpot_value};
        dmd_effect_request_value(EFFECT_SUPER_JACKPOT, 300, clamp32(value));
        add_points64(value);
        super_jackpot_lit = 0;
        ultra_jackpot_ready = 1;
        add_to_jackpot_total(value);
        clear_zone_jackpots_unless_found();
        sound_speech(43);
        audit_count_game(AUDIT_SUPER_JACKPOTS);
        rules_flow.speech_cue_timer = 0;
        coil_fire(COIL_HIGH_DIVERTER, 200, 390);
        flasher_sequence_start(1);
        rules_cue_sound667(SOUND_ULTRA_JACKPOT, 96, 124);
    } else {
        // Nothing lit: return before the reset below, so a double or triple already offered on the
        // ramps is kept.
        return;
    }
    // Both ramps go back to single jackpots after a SUPER or ULTRA.
    left_ramp_jackpot = right_ramp_jackpot = 1;
}

bool warp_letters_complete(const PLAYER_STATE& p) {
    return p.warp_letters[0] && p.warp_letters[1] && p.warp_letters[2] && p.warp_letters[3];
}

int32_t balls_now() { return fast_rules.balls_in_play; }

}  // namespace

// Locks light while fewer than 3 are lit, or in the travel-pending state (3 lit, 3 locked, no
// destination), which allows a fourth.
void rules_light_locks(int32_t n) {
    PLAYER_STATE& p = player();
    const bool travel_pending = p.locks_lit == 3 && p.balls_locked == 3 && p.lock_destination == NO_DESTINATION;
    if (!(p.locks_lit < 3 || travel_pending)) return;
    const int32_t before = p.locks_lit;
    p.locks_lit += n;
    rules_mode_flags_update();
    // The all-locks call-out and effect play only when all three light at once with the
    // ball-in-play lock-lit flag already set and no ball locked; any other lighting plays the
    // single-lock call-out.
    if (n == 3 && lock_lit && p.balls_locked == 0) {
        sound_speech(48);
        dmd_effect_request(EFFECT_ALL_LOCKS_LIT, 300);
    } else {
        sound_speech(231);
    }
    // Capped at 3, or 4 once three balls are locked. Example: 2 lit plus n = 3 gives 5, capped to
    // 3.
    p.locks_lit = std::min(p.locks_lit, p.balls_locked == 3 ? 4 : 3);
    lock_light_progress = 0;
    for (int32_t lamp : {LAMP_MIDDLE_RAMP_4, LAMP_MIDDLE_RAMP_3, LAMP_MIDDLE_RAMP_2, LAMP_MIDDLE_RAMP_1,
                         LAMP_MIDDLE_RAMP_LOCK, LAMP_LOCK_ONE, LAMP_LOCK_TWO, LAMP_LOCK_THREE})
        lamp_event_add(lamp, 100);
    // Counts only the locks really added after the cap: 3 - 2 = 1 in that example.
    audit_count_game(AUDIT_LOCKS_LIT, std::max(0, p.locks_lit - before));
}

void rules_lock_ball() {
    PLAYER_STATE& p = player();
    // Only a lit lock that has not yet held a ball can take one; otherwise the ramp shot locks
    // nothing and scores nothing here.
    if (p.locks_lit <= p.balls_locked) return;
    audit_count_game(AUDIT_BALLS_LOCKED);
    p.balls_locked += 1;
    rules_add_points(5000000);
    lamp_event_add(LAMP_MIDDLE_RAMP_LOCK, 100);
    dmd_effect_request(EFFECT_BALL_LOCKED, 300);
}

// Tube 1 is emptied while a tube holds a ball that is not locked, or while a ball waits on the
// magnet with all three tubes full: only then has it nowhere to drop.
void rules_lock_release_check() {
    const FAST_RULES_STATE& f = fast_rules;
    bool wanted = false;
    // A tube is looked at only when every tube before it has a settled ball, and the magnet only
    // when all three have. Any settled ball whose lock flag is 0 asks for the release.
    if (f.lock_hold[0] > SETTLED) {
        wanted = !f.lock_flags[0];
        if (f.lock_hold[1] > SETTLED) {
            wanted = wanted || !f.lock_flags[1];
            if (f.lock_hold[2] > SETTLED)
                wanted = wanted || !f.lock_flags[2] || f.magno_lock_hold > SETTLED;
        }
    }
    set_lock_release_request(wanted);
}

void rules_lock_tick() {
    PLAYER_STATE& p = player();
    FAST_RULES_STATE& f = fast_rules;
    // places counts where a ball sits past HELD: the magnet plus each tube, 0 .. LOCK_TUBES + 1.
    int32_t places = f.magno_lock_hold > HELD ? 1 : 0;
    for (int32_t tube = 0; tube < LOCK_TUBES; ++tube) places += f.lock_hold[tube] > HELD ? 1 : 0;

    // lock_check stays set until tube 3 reports a ball, so the decision waits until the tubes have
    // filled behind the newly locked ball.
    if (lock_check && f.lock_hold[2] > HELD) {
        lock_check = 0;
        // Two balls locked with all three lit and no time travel ready: the ready music plays
        // ahead of the lock that starts the frenzy.
        if (p.balls_locked == 2 && p.locks_lit == 3 && !time_travel_ready) rules_play_music(MUSIC_TIME_MACHINE_READY);
        if (p.balls_locked >= 3) {
            // Three locked: the frenzy starts, unless time travel is ready, in which case the zone
            // selection waits for a confirm that rules_frenzy_tick goes on to handle.
            if (!time_travel_ready) {
                rules_frenzy_start();
            } else {
                dmd_anim_bank_load(16);
                rules_play_music(MUSIC_TIME_MACHINE_READY);
                selection_awaiting_confirm = 1;
            }
        } else if (p.balls_locked > 0) {
            // One or two locked: every lock flag is cleared, the first tubes are flagged again
            // from the table below, and the rest stay unflagged, which the release check treats as
            // balls to let go.
            for (int32_t& flag : f.lock_flags) flag = 0;
            skill_shot_timer = 550;
            // The returning ball gets a skill shot: target 3 in a tournament game, otherwise 3 or
            // 4 at random.
            skill_target = tournament_game ? 3 : 3 + (machine_rand() & 1);
            const int32_t full = std::clamp(places, 1, 4);
            // Tubes kept locked and whether a new ball comes, by balls locked (1, 2) and places full.
            static constexpr int32_t kept[2][4] = {{1, 1, 2, 3}, {1, 2, 2, 3}};
            static constexpr bool serve[2][4] = {{true, false, false, false}, {true, true, false, false}};
            // Row 0 is for one ball locked, row 1 for two. Worked: one locked with 1 place full
            // keeps 1 tube and serves a ball; two locked with 2 places full keeps 2 tubes and
            // serves; with 3 or more places full no ball is served.
            const int32_t row = std::min(p.balls_locked, 2) - 1;
            for (int32_t tube = 0; tube < kept[row][full - 1]; ++tube) f.lock_flags[tube] = 1;
            if (serve[row][full - 1]) serve_new_ball();
        }
    }

    if (frenzy_running) {
        frenzy_clock += 2;
        lock_settle_timer = 0;
        // During the frenzy all lock, ramp and lighting work below is skipped. Once the clock
        // passes 300, about 150 ticks in, tube 1 is asked to release whatever it holds.
        set_lock_release_request(frenzy_clock > 300 && f.lock_hold[0] > HELD);
        return;
    }
    // Reset so each frenzy's release delay counts from its own start.
    frenzy_clock = 0;
    // A ball leaving the middle ramp with a lock lit becomes a pending lock; the 500 hold keeps
    // spinner progress at 0 meanwhile.
    if (zone_not_dawn && edge(SWITCH_MIDDLE_RAMP_EXIT) && lock_lit) {
        lock_pending = 1;
        lock_light_hold = 500;
        sound_play_group669_panned(617, 64, 64);
        rules_lock_ball();
    }
    if (lock_pending && f.magno_lock_hold > HELD) {
        lock_pending = 0;
        lock_light_hold = 500;
        // With tube 3 already full there is nothing to wait for, so the 2 runs out and sets
        // lock_check on this same tick; otherwise 300 gives the ball 150 ticks to drop through.
        lock_settle_timer = f.lock_hold[2] > HELD ? 2 : 300;
    }
    // timer_down runs only while the timer is above 0, so lock_check is set once, on the tick the
    // timer reaches 0.
    if (lock_settle_timer > 0 && timer_down(lock_settle_timer) == 0) lock_check = 1;

    // The middle ramp comes down for a lit lock; just after the lock lights only for a ball on its way.
    if (lock_lit && !lock_lit_before) middle_ramp_hold = 50;
    // After middle_ramp_hold runs out the coil is pulsed on every tick the lock stays lit; during
    // the hold, only when a ball enters the ramp or a spinner shot is made.
    if (lock_lit) {
        if (middle_ramp_hold > 0) {
            timer_down(middle_ramp_hold);
            if (edge(SWITCH_MIDDLE_RAMP_ENTRY) || spinner_shot) coil_fire(COIL_MIDDLE_RAMP_DOWN, 50, 390);
        } else {
            coil_fire(COIL_MIDDLE_RAMP_DOWN, 50, 390);
        }
    }
    // Kept for the rising-edge test above, which restarts the hold each time the lock becomes lit.
    lock_lit_before = lock_lit;

    // Progress charges while fewer than 3 locks are lit, or toward the fourth lock once tube 3 is
    // full with no destination and no selection waiting.
    const bool may_light = p.locks_lit < 3 || (f.lock_hold[2] > HELD && p.lock_destination == NO_DESTINATION &&
                                               !selection_awaiting_confirm);
    // 8192 / 512 = 16 spinner closures light locks, plus whatever the 2-per-tick decay below takes
    // back.
    if (may_light && edge(SWITCH_SPINNER)) lock_light_progress += 512;
    if (lock_light_hold > 0) {
        timer_down(lock_light_hold);
        lock_light_progress = 0;
    }
    // A lit but unused lock keeps progress at 0, so locks do not light ahead of the balls locked.
    if (p.locks_lit > p.balls_locked) {
        lock_light_progress = 0;
    } else if (lock_light_progress >= 8192) {
        lock_light_progress = 0;
        // One lock or all three at once, by the ball-in-play one-at-a-time flag.
        rules_light_locks(lock_one_at_a_time ? 1 : 3);
    }
    // The decay stops while a ball is held.
    if (ball_hold_timer == 0) lock_light_progress = std::max(0, lock_light_progress - 2);

    // While a zone selection waits for its confirm, the release request is left as it was.
    if (!selection_awaiting_confirm) rules_lock_release_check();
}

void rules_frenzy_start() {
    PLAYER_STATE& p = player();
    FAST_RULES_STATE& f = fast_rules;
    game_frenzies += 1;
    // Three balls are wanted from the trough, and the locked balls and lit locks go back to 0, so
    // the lock ladder starts over after the frenzy.
    f.balls_wanted = 3;
    frenzy_clock = 0;
    lock_settle_timer = 0;
    for (int32_t& flag : f.lock_flags) flag = 0;
    p.balls_locked = 0;
    p.locks_lit = 0;
    ball_awaiting_launch = 0;
    // Adjusted ball-saver length: an adjustment of 10 gives (10 + 2) × 100 = 1200.
    rules_ball_saver((adjustment(ADJ_FRENZY_BALL_SAVER) + 2) * 100);
    frenzy_running = 1;
    // rules_jackpot_tick counts frenzy_end_timer down only after the frenzy, so it stays at 300
    // meanwhile and keeps rules_frenzy_tick running the jackpot logic.
    frenzy_end_timer = 300;
    left_ramp_jackpot = right_ramp_jackpot = 1;
    ultra_jackpot_timer = ultra_jackpot_ready = jackpot_offer_timer = 0;
    jackpot_lamp_level = 1;
    jackpot_value = 10000000;
    // A zone whose fragment was already found starts the frenzy with the SUPER JACKPOT lit.
    super_jackpot_lit = p.fragment_found[zone()];
    p.frenzies_played += 1;
    dmd_anim_bank_load(15);
    // -1 marks zones with no extra music to prepare.
    static constexpr int32_t zone_music[TIME_ZONES] = {-1, 21, -1, 14, 11, 18};
    if (zone_music[zone()] >= 0) music_prepare(zone_music[zone()]);
    rules_play_music(MUSIC_TIME_MACHINE);
    audit_count_game(AUDIT_TIME_MACHINE_FRENZIES);
    dmd_effect_set(EFFECT_FRENZY, 300);
}

void rules_frenzy_tick() {
    // Jackpots stay live while frenzy_end_timer runs, which includes 150 ticks after the frenzy
    // itself ends.
    if (frenzy_end_timer > 0) rules_jackpot_tick();
    if (fragment_timer > 0) {
        rules_countdown_callouts(fragment_timer);
        // The hurry-up is shown less 100 only while fragment_timer is within 100 .. 1599, so its
        // top value and its last 100 units show nothing.
        if (fragment_timer - 100 >= 0 && fragment_timer - 100 <= 1499)
            dmd_effect_request_value(EFFECT_FRAGMENT, 10, fragment_timer - 100);
        // crystal_run_command is held at -128 while the hurry-up runs and set back to 0 on the
        // tick rules_timer_tick returns 0.
        crystal_run_command = -128;
        if (rules_timer_tick(fragment_timer) == 0) crystal_run_command = 0;
    }
    if (selection_awaiting_confirm) rules_zone_selection_tick();
}

void rules_jackpot_tick() {
    PLAYER_STATE& p = player();
    const int32_t z = zone();
    if (frenzy_running) {
        // The frenzy ends once fewer than 2 balls are in play and fewer than 2 are wanted, and the
        // tube release request is withdrawn with it.
        if (fast_rules.balls_in_play < 2 && fast_rules.balls_wanted < 2) {
            frenzy_running = 0;
            set_lock_release_request(false);
        } else if (p.fragment_found[z]) {
            // While the frenzy runs with the zone's fragment found, the hurry-up is set back to
            // 1600 every tick, so it only runs down after the frenzy ends.
            fragment_timer = 1600;
        }
    } else {
        const int32_t before = frenzy_end_timer;
        // After the frenzy the 300 end timer runs down, and the music stops on its first step
        // below 300.
        if (timer_down(frenzy_end_timer) < 300 && before >= 300) rules_music_stop();
    }
    // The value shows only at 300 or more, that is while the frenzy runs and on the tick it ends:
    // the ULTRA shows jackpot_total, a lit SUPER five times jackpot_value, otherwise
    // jackpot_value.
    if (frenzy_end_timer >= 300) {
        if (p.fragment_found[z]) {
            dmd_effect_request_value(EFFECT_FRAGMENT, 50, 0);
        } else {
            const int64_t value = ultra_jackpot_timer > 0 ? int64_t{p.jackpot_total} + 2
                                  : super_jackpot_lit    ? 5 * int64_t{jackpot_value} + 1
                                                         : jackpot_value;
            dmd_effect_request_value(EFFECT_JACKPOT_VALUE, 50, clamp32(value));
        }
    }
    // No jackpot scoring once the end timer is 0.
    if (frenzy_end_timer == 0) return;
    // A found fragment stops the ramps and top ramp from scoring jackpots.
    if (!p.fragment_found[z]) {
        if (top_ramp_shot) top_ramp_jackpot();
        if (edge(SWITCH_LEFT_RAMP_EXIT)) ramp_jackpot(true);
        if (edge(SWITCH_RIGHT_RAMP_EXIT)) ramp_jackpot(false);
    }
    // The call-out fires only on the tick a triple set the timer to 1000, before this tick's
    // countdown.
    if (ultra_jackpot_timer == 1000) rules_cue_speech(492, 200);
    timer_down(ultra_jackpot_timer);
    // When the offer lapses, 250 ticks after the last ramp jackpot, both ramps and the lamp hint
    // drop back to single.
    if (jackpot_offer_timer > 0 && timer_down(jackpot_offer_timer) == 0) {
        left_ramp_jackpot = right_ramp_jackpot = 1;
        jackpot_lamp_level = 1;
    }
    // Seven zone jackpots light the SUPER JACKPOT, once per lighting because of the
    // !super_jackpot_lit test. The first time in a zone whose fragment is neither collected nor
    // locked, this also finds the fragment and starts the 1600 hurry-up.
    if (p.zone_jackpots[z] >= 7) {
        p.zone_jackpots[z] = 7;
        jackpot_lamp_level = 0;
        if (!super_jackpot_lit && !p.fragment_found[z]) {
            if (!p.fragment_collected[z] && !p.fragment_locked[z]) {
                audit_count_game(AUDIT_FRAGMENTS_FOUND);
                p.fragment_found[z] = 1;
                rules_cue_speech(494, 200);
                fragment_timer = 1600;
            } else if (ultra_jackpot_timer == 0 && frenzy_running) {
                rules_cue_speech(489, 200);
            }
            super_jackpot_lit = 1;
        }
    }
    if (edge(SWITCH_SPINNER)) jackpot_value = clamp32(int64_t{jackpot_value} + 100000);
    // Holds the cap even for totals not raised through add_to_jackpot_total.
    p.jackpot_total = std::min(p.jackpot_total, JACKPOT_TOTAL_MAX);
}

void rules_light_time_warp() {
    sound_play_group669(SOUND_TIME_WARP, 24);
    lamp_event_add(LAMP_CENTRE_TIME_WARP, 100);
    player().time_warp_lit = 1;
    // Shows the time the next warp would start with: the adjusted warp time plus any time already
    // banked.
    dmd_effect_request_value(EFFECT_TIME_WARP_LIT, 300, adjustment(ADJ_TIME_WARP_TIME) * 100 + warp_time);
    audit_count_game(AUDIT_TIME_WARPS_LIT);
}

void rules_time_warp_start() {
    PLAYER_STATE& p = player();
    FAST_RULES_STATE& f = fast_rules;
    audit_count_game(AUDIT_TIME_WARPS_STARTED);
    // Another timed mode keeps its own music; the warp music plays only when none of them runs.
    const bool timed_mode = exploration_state.running || quickshot_mania_timer || ramp_rampage_timer ||
                            super_spinner_timer || ultra_spinner_timer || midnight_running;
    if (!timed_mode) rules_play_music(MUSIC_TIME_WARP);
    if (p.time_zone != ZONE_END_OF_TIME) sound_speech(warp_balls == 4 ? 496 : 459);
    // A warp started while one runs keeps its total, level and letters; only a fresh warp resets
    // them.
    if (!warp_running) {
        warp_total = 0;
        warp_level = 1;
        for (int32_t& letter : p.warp_letters) letter = 0;
    }
    // Warp time accumulates: each start banks another adjusted warp time.
    warp_time += adjustment(ADJ_TIME_WARP_TIME) * 100;
    warp_running = 1;
    warp_collect_timer = 300;
    warp_jackpot_value = 10000000;
    // During a ball saver the trough's wanted count is used, as balls still being served are not
    // yet counted in play.
    const int32_t base = ball_saver_timer > 0 ? f.balls_wanted : balls_now();
    // The saver uses warp_time before the 4-ball case below may zero it.
    rules_ball_saver(warp_time + 200);
    // One more ball than now, or warp_balls if that is higher; warp_balls then returns to 2 for
    // the next warp. Worked: 1 ball in play with warp_balls 2 wants 2; warp_balls 4 wants 4.
    const int32_t wanted = std::max(base + 1, warp_balls);
    warp_balls = 2;
    if (wanted >= 4) {
        // At 4 balls there is nothing left to add, so the ball-adding time is spent; in the
        // end-of-time zone the wanted count is only raised to at least 2.
        warp_time = 0;
        f.balls_wanted = p.time_zone != ZONE_END_OF_TIME ? 4 : std::max(f.balls_wanted, 2);
    } else {
        f.balls_wanted = std::max(wanted, 2);
    }
}

void rules_warp_tick() {
    if (!warp_running) {
        // Between warps the collect window runs down, and when it ends any banked warp time is
        // dropped.
        if (warp_collect_timer > 0 && timer_down(warp_collect_timer) == 0) warp_time = 0;
        return;
    }
    PLAYER_STATE& p = player();
    FAST_RULES_STATE& f = fast_rules;
    // A top-ramp shot below level 5 lights all four letters, which rules_warp_targets_tick then
    // scores as a completed word in the same call.
    if (top_ramp_shot && warp_level < 5)
        for (int32_t& letter : p.warp_letters) letter = 1;
    if (warp_time > 0) {
        timer_down(warp_time);
        if (!exploration_state.running) rules_countdown_callouts(warp_time);
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (!edge(SWITCH_WARP_W + i)) continue;
        p.warp_letters[i] = 1;
        lamp_event_add(LAMP_WARP_W + i, 50);
        // The letter bonus scales with the larger of balls in play and balls wanted: with 3 balls,
        // 1,500,000 goes to the points, the warp total and the warp jackpot, which is held at
        // 100,000,000.
        const int32_t gain = std::max(f.balls_in_play, f.balls_wanted) * 500000;
        warp_jackpot_value = std::min(WARP_JACKPOT_MAX, warp_jackpot_value + gain);
        rules_add_points(gain);
        warp_total = clamp32(int64_t{warp_total} + gain);
        sound_play_group668_panned(693, 32, WARP_LETTER_PAN[i]);
        rules_add_points(10000);
    }
    if (f.balls_in_play > 1 || f.balls_wanted > 1) {
        // Packs warp level into bits 0 .. 3, balls in play into 4 .. 7, whole hundreds of warp
        // time from bit 8, and the warp jackpot in ten-thousands from bit 16.
        const uint32_t value = static_cast<uint32_t>((f.balls_in_play + warp_time / 100 * 16) * 16 + warp_level) +
                               static_cast<uint32_t>(warp_jackpot_value / 10000) * 65536u;
        dmd_effect_request_value(EFFECT_TIME_WARP_TOTAL_RUNNING, 50, static_cast<int32_t>(value));
    }
    // The warp ends on the same test as the frenzy: fewer than 2 balls in play and fewer than 2
    // wanted.
    if (f.balls_in_play < 2 && f.balls_wanted < 2) {
        warp_running = 0;
        for (int32_t& letter : p.warp_letters) letter = 0;
        if (music_current() == MUSIC_TIME_WARP) rules_music_stop();
        dmd_effect_request_value(EFFECT_TIME_WARP_TOTAL, 300, warp_total);
    }
}

void rules_warp_targets_tick() {
    rules_warp_tick();
    PLAYER_STATE& p = player();
    FAST_RULES_STATE& f = fast_rules;
    // During a frenzy without a warp the targets score nothing at all.
    if (frenzy_running && !warp_running) return;
    if (!warp_running) {
        for (int32_t i = 0; i < 4; ++i) {
            if (!edge(SWITCH_WARP_W + i)) continue;
            // Letters go in order: one already lit, or one whose left neighbour is unlit, scores
            // only 1,110. Example: W then R lights W, while R scores 1,110 and stays unlit.
            if (p.warp_letters[i] || (i > 0 && !p.warp_letters[i - 1])) {
                rules_add_points(1110);
                lamp_event_add(LAMP_WARP_W + i, 20);
                sound_play_group668_panned(694, 16, WARP_LETTER_PAN[i]);
                continue;
            }
            p.warp_letters[i] = 1;
            rules_add_points(10000);
            lamp_event_add(LAMP_WARP_W + i, 50);
            // P has no letter effect of its own; completing the word handles it below.
            if (i < 3) {
                dmd_effect_request_value(EFFECT_WARP_LETTER, 200, i);
                sound_play_group668_panned(693, 32, WARP_LETTER_PAN[i]);
            }
        }
    }
    if (!warp_letters_complete(p)) return;
    rules_add_points(100000);
    for (int32_t& letter : p.warp_letters) letter = 0;
    for (int32_t lamp = LAMP_WARP_W; lamp <= LAMP_WARP_P; ++lamp) lamp_event_add(lamp, 100);
    if (!warp_running) {
        // The first completion lights the warp; completions while it is lit bank
        // ADJ_TIME_WARP_BOOST hundreds of extra warp time instead.
        if (!p.time_warp_lit) {
            rules_light_time_warp();
        } else {
            const int32_t boost = adjustment(ADJ_TIME_WARP_BOOST) * 100;
            warp_time += boost;
            dmd_effect_request_value(EFFECT_TIME_WARP_LIT, 300,
                                     boost + warp_time + adjustment(ADJ_TIME_WARP_TIME) * 100);
            audit_count_game(AUDIT_TIME_WARPS_LIT);
            sound_play_group669(SOUND_TIME_WARP, 24);
        }
        return;
    }
    // During a warp each completed word raises the multiplier, up to 5.
    warp_level = std::min(5, warp_level + 1);
    if (warp_level < 5) sound_play_group669(SOUND_TIME_WARP, 24);
    // Packed like the running display, but with warp time in hundreds in bits 8 .. 15 and the warp
    // jackpot above it.
    const uint32_t value =
        ((static_cast<uint32_t>(warp_jackpot_value / 10000) * 256u + static_cast<uint32_t>(warp_time / 100)) * 16u +
         static_cast<uint32_t>(f.balls_in_play)) * 16u + static_cast<uint32_t>(warp_level);
    dmd_effect_request_value(EFFECT_WARP_LEVEL, 200, static_cast<int32_t>(value));
    // While ball-adding time is left, each word adds 200 to the saver and asks for one more ball
    // up to 4; reaching 4 ends the ball-adding time.
    if (warp_time > 0) {
        rules_ball_saver(ball_saver_timer + 200);
        f.balls_wanted = std::min(f.balls_wanted + 1, 4);
        if (f.balls_wanted >= 4) {
            warp_time = 0;
            if (p.time_zone != ZONE_END_OF_TIME) f.balls_wanted = 4;
        }
    }
}

void rules_warp_jackpot_collect() {
    // Pays only while the collect window runs and a level is held.
    if (warp_collect_timer <= 0 || warp_level == 0) return;
    rules_cue_sound669(606, -64, 50);
    // Level times warp jackpot, e.g. 3 × 12,000,000 = 36,000,000.
    const int64_t value = int64_t{warp_level} * warp_jackpot_value;
    dmd_effect_request_value(EFFECT_WARP_JACKPOT, 250, clamp32(value));
    add_points64(value);
    warp_total = clamp32(int64_t{warp_total} + value);
    // Value and level reset, so a second collect pays nothing until a new warp sets the level
    // again.
    warp_jackpot_value = 10000000;
    warp_level = 0;
    for (int32_t lamp : {LAMP_WARP_W, LAMP_WARP_A, LAMP_WARP_R, LAMP_WARP_P, LAMP_CENTRE_TIME_WARP})
        lamp_event_add(lamp, 100);
    sound_speech((machine_rand() & 1) ? 714 : 713);
    audit_count_game(AUDIT_WARP_JACKPOTS);
}
