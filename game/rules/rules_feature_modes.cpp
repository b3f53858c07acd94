/*
 * Runs a ball's feature modes: REVERSE FRENZY, MIDNIGHT MADNESS, QUICKSHOT MANIA, RAMP RAMPAGE,
 * SUPER and ULTRA SPINNER, plus the ULTRA JETS start and the midnight watch. Each mode has a start
 * and a tick. The start sets the mode's clock or running flag and its counters. The tick reads
 * this tick's switch edges and shot flags, adds score, requests a packed value for the display,
 * and ends the mode by zeroing its clock or flag. The mode state lives in machine_world and is
 * reached through the reference globals below, and rules_feature_modes_ball_start zeroes every
 * mode when a ball starts.
 */
#include "game/rules/rules_feature_modes.h"

#include <algorithm>
#include <climits>

#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_clock.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_game_flow.h"

// Each name is a reference bound to a field of machine_world.rules.feature_modes, so writing
// through it changes the world record that every file declaring the name extern also sees.
int32_t& reverse_frenzy_running = machine_world.rules.feature_modes.reverse_frenzy_running;
int32_t& midnight_ready = machine_world.rules.feature_modes.midnight_ready;
int32_t& midnight_running = machine_world.rules.feature_modes.midnight_running;
int32_t& midnight_count = machine_world.rules.feature_modes.midnight_count;
int32_t& quickshot_mania_reserve = machine_world.rules.feature_modes.quickshot_mania_reserve;
int32_t& quickshot_mania_timer = machine_world.rules.feature_modes.quickshot_mania_timer;
int32_t& quickshot_mania_left = machine_world.rules.feature_modes.quickshot_mania_left;
int32_t& quickshot_mania_right = machine_world.rules.feature_modes.quickshot_mania_right;
int32_t& quickshot_mania_left_lit = machine_world.rules.feature_modes.quickshot_mania_left_lit;
int32_t& quickshot_mania_right_lit = machine_world.rules.feature_modes.quickshot_mania_right_lit;
int32_t& quickshot_mania_total = machine_world.rules.feature_modes.quickshot_mania_total;
int32_t& super_spinner_timer = machine_world.rules.feature_modes.super_spinner_timer;
int32_t& super_spinner_total = machine_world.rules.feature_modes.super_spinner_total;
int32_t& super_spinner_value = machine_world.rules.feature_modes.super_spinner_value;
int32_t& ramp_rampage_timer = machine_world.rules.feature_modes.ramp_rampage_timer;
int32_t& ramp_rampage_total = machine_world.rules.feature_modes.ramp_rampage_total;
int32_t& ramp_rampage_ways = machine_world.rules.feature_modes.ramp_rampage_ways;
int32_t& ramp_rampage_left = machine_world.rules.feature_modes.ramp_rampage_left;
int32_t& ramp_rampage_right = machine_world.rules.feature_modes.ramp_rampage_right;
int32_t& ramp_rampage_value = machine_world.rules.feature_modes.ramp_rampage_value;
int32_t& ramp_rampage_decay = machine_world.rules.feature_modes.ramp_rampage_decay;
int32_t& ultra_spinner_timer = machine_world.rules.feature_modes.ultra_spinner_timer;
int32_t& ultra_spinner_count = machine_world.rules.feature_modes.ultra_spinner_count;


namespace {
constexpr int32_t FULL_STRENGTH = 390;
constexpr int32_t ADJ_FRENZY_BALL_SAVER = 25;
constexpr int32_t ADJ_SUPER_SPINNER_TIME = 29;
constexpr int32_t MUSIC_CHALLENGE = 5;
constexpr int32_t MUSIC_TIMEWARP = 9;
constexpr int32_t MUSIC_QUICKSHOT = 23;
constexpr int32_t MUSIC_RAMP_RAMPAGE = 25;

// QUICKSHOT MANIA clock values. The clock falls by 2 a tick, starts at 3100, is capped at 3432
// after each tick's awards, and is refilled from a 7200 reserve.
constexpr int32_t MANIA_CLOCK_START = 3100;
constexpr int32_t MANIA_CLOCK_MAX = 3432;
constexpr int32_t MANIA_RESERVE_START = 7200;
constexpr int32_t MANIA_FINAL_SHOT = 100000000;
// drop_letters: M, A, G (the left bank) are bits 0..2, N, E, T (the right bank) bits 3..5.
constexpr int32_t LEFT_BANK_LETTERS = 0x07;
constexpr int32_t RIGHT_BANK_LETTERS = 0x38;

// The REVERSE FRENZY's seven shots in the exploration record (whose order is top ramp, left ramp,
// right ramp, middle ramp, left orbit, right orbit, spinner, centre scoop): all but the middle ramp.
constexpr int32_t FRENZY_SHOTS[7] = {0, 4, 5, 1, 2, 6, 7};

// Reads the copy of the adjustments that rules_start_game takes with adjust_snapshot, not the live
// settings.
int32_t adjustment(int32_t n) { return game_data_state.adjust_snapshot[n]; }
void sound(int32_t effect, int32_t group, int32_t volume, int32_t pan = 0) { sound_play(effect, pan, volume, group); }
bool in_wizard_zone() { return player().time_zone == 2; }
void speech_outside_wizard_zone(int32_t n) {
    if (!in_wizard_zone()) sound_speech(n);
}
// Stops the music only if this track is still current, so music that has replaced the mode's track
// keeps playing when the mode ends.
void stop_music_if(int32_t track) {
    if (music_current() == track) rules_music_stop();
}
// Display totals are whole units that would overflow a word; they stop at its limit.
int32_t saturated(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Counts the dropped letters of one bank: drop_letters 0x0D under the left mask 0x07 leaves 0x05,
// a count of 2.
int32_t bank_count(int32_t letters) { return __builtin_popcount(static_cast<uint32_t>(drop_letters & letters)); }
// Counts new closures on three consecutive switch numbers starting at first_switch, so a bank's
// three targets must be numbered one after another.
int32_t edges_of(int32_t first_switch) {
    int32_t n = 0;
    for (int32_t sw = first_switch; sw < first_switch + 3; ++sw) n += switch_edges[sw] ? 1 : 0;
    return n;
}
bool multiball_over() { return fast_rules.balls_wanted < 2 && fast_rules.balls_in_play < 2; }
// Silent while an exploration runs or a combo is under way. Direction is clamped to -2..2 and
// picks the pan, so 2 gives index 4, which is full right.
void ramp_sound(int32_t direction) {
    if (exploration_state.running || combo_step != 0) return;
    static constexpr int32_t PANS[5] = {-127, -64, 0, 64, 127};
    sound(610, SOUND_GROUP_RULES_C, 32, PANS[std::clamp(direction, -2, 2) + 2]);
}

// Moves up to `amount` centiseconds from the reserve to the clock.
void mania_add_time(int32_t amount) {
    // The move is limited by the reserve, which therefore never drops below zero: with 300 left, a
    // request for 500 moves only 300.
    const int32_t moved = std::min(amount, quickshot_mania_reserve);
    quickshot_mania_reserve -= moved;
    quickshot_mania_timer += moved;
}

// One side's quickshot: the final-shot value or the timed one, and the side's new level.
void mania_quickshot(int32_t multiplier, int32_t& level, int32_t& lit, int32_t pan, int32_t letters,
                     void (*reset_bank)(int32_t)) {
    sound(618, SOUND_GROUP_RULES_C, 48, pan);
    // A timed shot pays a random 0..9,990 in steps of 10 plus multiplier x clock x 10,000. With
    // multiplier 2 and the clock at 3000, that is 60,000,000 plus the random part.
    const int32_t points = multiplier == 10
                               ? MANIA_FINAL_SHOT
                               : (machine_rand() % 1000) * 10 + multiplier * quickshot_mania_timer * 10000;
    rules_add_points(points);
    quickshot_mania_total = saturated(static_cast<int64_t>(quickshot_mania_total) + points);
    mania_add_time(500);
    lit = 0;
    level += multiplier;
    // The multiplier is the count of letters down, so the level rises by that count. At 5 the side
    // is complete and its letters stay set, so the tick stops counting that bank. Below 5 the bank
    // is reset for another round.
    if (level >= 5) {
        level = 5;
        drop_letters |= letters;  // the bank stays down
    } else {
        reset_bank(2);
        drop_letters &= ~letters;
    }
}
}  // namespace

// Latches the offer: midnight_ready is set only on a call that sees hour 0 and minute 0 with
// clock_stamp_seconds at 0, and this function never clears it.
void rules_midnight_watch() {
    if (midnight_ready) return;
    const MACHINE_DATE now = date_unpack(game_data.stamps[STAMP_CURRENT_TIME]);
    if (now.hour == 0 && now.minute == 0 && game_data.clock_stamp_seconds == 0) midnight_ready = 1;
}

// Also zeroes QUICKSHOT MANIA's ready flag and the ULTRA JETS clock. midnight_ready is left
// untouched, so a pending midnight offer outlives the ball.
void rules_feature_modes_ball_start() {
    reverse_frenzy_running = 0;
    midnight_running = 0;
    quickshot_mania_timer = 0;
    quickshot_mania_ready = 0;
    ramp_rampage_timer = 0;
    super_spinner_timer = 0;
    ultra_spinner_timer = 0;
    ultra_jets_timer = 0;
}

// ---- REVERSE FRENZY: three balls, swapped flippers, series of seven shots.

void rules_reverse_frenzy_start() {
    audit_count_game(85);
    reverse_frenzy_running = 1;
    fast_rules.balls_wanted = 3;
    // Ball saver of adjustment x 150 + 200: an adjustment of 10 gives 1700.
    rules_ball_saver(adjustment(ADJ_FRENZY_BALL_SAVER) * 150 + 200);
    for (int32_t shot : FRENZY_SHOTS) exploration_state.shot_lit[shot] = 1;
    exploration_state.counter_b = 0;
    exploration_state.tally = 0;
    rules_play_music(MUSIC_CHALLENGE);
    sound_speech(581);
}

void rules_reverse_frenzy_tick() {
    EXPLORATION_STATE& x = exploration_state;
    PLAYER_STATE& p = player();
    fast_rules.flippers_swapped = 1;
    // The tally in millions sits from bit 8 up and the shots left in the round sit below it, plus
    // 8 while the extra ball is still unwon. For example, tally 10 with two shots made and no
    // extra ball gives 2560 + 5 + 8 = 2573.
    dmd_effect_request_value(36, 100, x.tally * 256 + (7 - x.counter_b) + (p.reverse_extra_ball_given ? 0 : 8));
    // Falling back to one ball ends the mode with a 500 ball saver and a total page. The rest of
    // this tick still runs and still scores.
    if (multiball_over()) {
        rules_music_stop();
        reverse_frenzy_running = 0;
        rules_ball_saver(500);
        dmd_effect_request_value(118, 300, saturated(static_cast<int64_t>(x.tally) * 1000000));
    }
    exploration_shots_update();
    // Every made shot among the seven is unlit and counted, but one tick pays a single 5 million
    // however many shots were made on it.
    bool made = false;
    for (int32_t shot : FRENZY_SHOTS) {
        if (!x.shot_made[shot]) continue;
        x.shot_lit[shot] = 0;
        x.counter_b += 1;
        made = true;
    }
    if (made) {
        rules_add_millions(5);
        x.tally += 5;
        rules_cue_sound669(606, -64, 50);
    }
    // A full round of seven: the player's first full round lights the extra ball, and each later
    // one pays 100 million. Then all seven shots are relit and the count restarts.
    if (x.counter_b >= 7) {
        if (p.reverse_extra_ball_given) {
            dmd_effect_request_value(101, 250, 100000000);
            x.tally += 100;
            rules_add_millions(100);
        } else {
            rules_light_extra_ball();
            audit_count_game(86);
            p.reverse_extra_ball_given = 1;
        }
        for (int32_t shot : FRENZY_SHOTS) x.shot_lit[shot] = 1;
        x.counter_b = 0;
    }
}

// ---- MIDNIGHT MADNESS: ten balls, every locked ball set free, ten points a closure.

void rules_midnight_madness_start() {
    midnight_running = 1;
    rules_ball_saver(adjustment(ADJ_FRENZY_BALL_SAVER) * 150 + 200);
    fast_rules.balls_wanted = 10;
    midnight_count = 0;
    rules_play_music(MUSIC_TIMEWARP);
    sound_speech(457);
    // The lock records are cleared before each of the four lock-release coils is fired.
    for (int32_t& flag : fast_rules.lock_flags) flag = 0;
    for (int32_t& flag : fast_rules.time_zone_flags) flag = 0;
    for (int32_t coil : {COIL_LOCK_RELEASE_DELTA, COIL_LOCK_RELEASE_ALPHA, COIL_LOCK_RELEASE_GAMMA, COIL_LOCK_RELEASE_BETA})
        coil_fire(coil, 1050, FULL_STRENGTH);
}

void rules_midnight_madness_tick() {
    lampshow_start(2, 10, 0);
    dmd_effect_request_value(42, 200, midnight_count);
    if (multiball_over()) {
        lampshow_stop();
        rules_music_stop();
        midnight_running = 0;
        dmd_effect_request_value(116, 300, saturated(static_cast<int64_t>(midnight_count) * 10));
    }
    // Each tick with closures adds one to midnight_count and pays 10 points a closure, so three
    // closures on one tick give 30 points.
    const int32_t closures = rules_search_switch_count();
    if (closures > 0) {
        midnight_count += 1;
        rules_add_points(closures * 10);
        flasher_pulse(machine_rand() % FLASHER_COUNT, 50);
    }
}

// ---- QUICKSHOT MANIA: drop targets light timed orbit quickshots on both sides.

void rules_quickshot_mania_start() {
    PLAYER_STATE& p = player();
    audit_count_game(91);
    quickshot_mania_timer = MANIA_CLOCK_START;
    quickshot_mania_reserve = MANIA_RESERVE_START;
    quickshot_mania_left = 0;
    quickshot_mania_right = 0;
    quickshot_mania_left_lit = 0;
    quickshot_mania_right_lit = 0;
    quickshot_mania_total = 0;
    p.quickshot_manias_played += 1;
    rules_set_drops_reset_right(40);
    rules_set_drops_reset_left(20);
    drop_letters &= ~(LEFT_BANK_LETTERS | RIGHT_BANK_LETTERS);
    p.quickshots_lit = 0;
    p.quickshots_started = 0;
    p.orbit_awards_lit = 0;
    p.orbit_awards_collected = 0;
    quickshot_mania_ready = 0;
    rules_play_music(MUSIC_QUICKSHOT);
    speech_outside_wizard_zone(580);
}

void rules_quickshot_mania_tick() {
    // b is the left multiplier and a the right one: the letters down on that side, or 0 once that
    // side is complete.
    int32_t b = 0;
    if (quickshot_mania_left >= 5) quickshot_mania_left = 5;
    else b = bank_count(LEFT_BANK_LETTERS);
    int32_t a = 0;
    if (quickshot_mania_right >= 5) quickshot_mania_right = 5;
    else a = bank_count(RIGHT_BANK_LETTERS);
    // The shot that can finish the mania is worth the final-shot value.
    if (quickshot_mania_left + quickshot_mania_right + a + b >= 10) {
        // Example: right at 5, left at 3 with two letters down gives 3 + 5 + 0 + 2 = 10. So b
        // becomes 10, and the next left quickshot pays the final value and completes the mode.
        if (b != 0 && quickshot_mania_right == 5) b = 10;
        if (quickshot_mania_left == 5 && a != 0) a = 10;
    }
    // Each new target hit moves 500 from the reserve to the clock and lights that side's orbit,
    // unless the side is already complete.
    const int32_t right_targets = edges_of(SWITCH_MAGNET_N);
    if (right_targets > 0 && quickshot_mania_right != 5) {
        sound(54, SOUND_GROUP_RULES_C, 32, 64);
        mania_add_time(right_targets * 500);
        quickshot_mania_right_lit = 1;
    }
    const int32_t left_targets = edges_of(SWITCH_MAGNET_M);
    if (left_targets > 0 && quickshot_mania_left != 5) {
        sound(54, SOUND_GROUP_RULES_C, 32);
        mania_add_time(left_targets * 500);
        quickshot_mania_left_lit = 1;
    }
    if (quickshot_mania_right_lit && right_orbit_shot)
        mania_quickshot(a, quickshot_mania_right, quickshot_mania_right_lit, 127, RIGHT_BANK_LETTERS,
                        rules_set_drops_reset_right);
    if (quickshot_mania_left_lit && left_orbit_shot)
        mania_quickshot(b, quickshot_mania_left, quickshot_mania_left_lit, -127, LEFT_BANK_LETTERS,
                        rules_set_drops_reset_left);

    // The cap comes after the awards, so one tick's additions cannot leave the clock above 3432.
    // The display puts the clock less 100 in the upper half and b and a in the two low bytes.
    quickshot_mania_timer = std::min(quickshot_mania_timer, MANIA_CLOCK_MAX);
    if (quickshot_mania_timer > 100)
        dmd_effect_request_value(57, 10, ((quickshot_mania_timer - 100) << 16) + b * 256 + a);
    quickshot_mania_timer = std::max(0, quickshot_mania_timer - 2);
    // The warning fires once on the way down, on the tick that goes from 502 to 500, since 500 <=
    // 500 < 502.
    if (rules_timer_crossed(quickshot_mania_timer, 500)) speech_outside_wizard_zone(124);

    // Both sides complete end the mode: the clock is zeroed and both banks are reset. A clock that
    // runs out only shows the total.
    if (quickshot_mania_left + quickshot_mania_right == 10) {
        stop_music_if(MUSIC_QUICKSHOT);
        sound_speech(209);
        audit_count_game(92);
        quickshot_mania_timer = 0;
        drop_letters &= ~(LEFT_BANK_LETTERS | RIGHT_BANK_LETTERS);
        rules_set_drops_reset_right(40);
        rules_set_drops_reset_left(20);
        dmd_effect_request_value(114, 300, quickshot_mania_total);
    } else if (quickshot_mania_timer == 0) {
        stop_music_if(MUSIC_QUICKSHOT);
        dmd_effect_request_value(114, 300, quickshot_mania_total);
    }
}

// ---- RAMP RAMPAGE: a minute of left and right ramps, up to five of each.

void rules_ramp_rampage_start() {
    audit_count_game(89);
    ramp_rampage_timer = 6000;
    ramp_rampage_total = 0;
    ramp_rampage_decay = 500;
    ramp_rampage_value = 5;
    ramp_rampage_left = 0;
    ramp_rampage_right = 0;
    ramp_rampage_ways = 0;
    rules_play_music(MUSIC_RAMP_RAMPAGE);
    speech_outside_wizard_zone(456);
}

// Pays n x value millions to both the score and the total, and n in 1..10 picks a speech. For
// example, the fourth way at value 3 pays 12 million.
void rules_ramp_rampage_ways(int32_t n, int32_t value) {
    static constexpr int32_t SPEECH[11] = {0, 400, 158, 159, 160, 161, 200, 201, 162, 202, 203};
    ramp_rampage_total += n * value;
    rules_add_millions(n * value);
    if (n >= 1 && n <= 10) sound_speech(SPEECH[n]);
}

void rules_ramp_rampage_tick() {
    // A zero clock returns at once, which lets this tick be called on every tick.
    if (ramp_rampage_timer == 0) return;
    if (ramp_rampage_timer > 100) {
        // One word holds the total, then the value in 4 bits, then the next way's number in 4 bits
        // (with 9 shown as 0), then clock / 100 in the low byte. For example, total 12, value 5
        // and two ways made give ((12 x 16 + 5) x 16 + 3) x 256 + clock / 100.
        const uint32_t next = ramp_rampage_ways == 9 ? 0 : static_cast<uint32_t>(ramp_rampage_ways + 1);
        const uint32_t value =
            ((static_cast<uint32_t>(ramp_rampage_total) * 16 + static_cast<uint32_t>(ramp_rampage_value)) * 16 + next) * 256 +
            static_cast<uint32_t>(ramp_rampage_timer / 100);
        dmd_effect_request_value(41, 10, static_cast<int32_t>(value));
    }
    if (top_ramp_shot) {
        ramp_rampage_value = 5;
        ramp_rampage_decay = 400;
        rules_add_points(1000000);
        ramp_rampage_total += 1;
        sound_speech(400);
        ramp_sound(2);
    }
    if (ramp_rampage_ways == 9) {
        ramp_rampage_value = 10;
        ramp_rampage_decay = 50;
    }
    bool ramp_made = false;
    // A side counts only below 5 ramps. A counted ramp recomputes the ways and pays them unless it
    // is the tenth. It also restarts the decay and raises the value by one, which the clamp below
    // holds at 5.
    const auto side = [&](int32_t sw, int32_t& count, int32_t direction) {
        if (!switch_edges[sw] || count >= 5) return;
        ramp_made = true;
        count += 1;
        ramp_rampage_ways = ramp_rampage_left + ramp_rampage_right;
        if (ramp_rampage_ways != 10) rules_ramp_rampage_ways(ramp_rampage_ways, ramp_rampage_value);
        ramp_rampage_decay = 400;
        ramp_rampage_value += 1;
        ramp_sound(direction);
    };
    side(SWITCH_LEFT_RAMP_EXIT, ramp_rampage_left, -2);
    side(SWITCH_RIGHT_RAMP_EXIT, ramp_rampage_right, 2);
    ramp_rampage_value = std::min(ramp_rampage_value, 5);
    // When the countdown hits zero, the value drops by one and the countdown restarts at 400; it
    // stops once the value is 1. Without ramps, a value of 5 thus loses one step every 200 ticks.
    if (ramp_rampage_decay != 0) {
        ramp_rampage_decay = std::max(0, ramp_rampage_decay - 2);
        if (ramp_rampage_decay == 0) {
            ramp_rampage_value = std::max(1, ramp_rampage_value - 1);
            ramp_rampage_decay = ramp_rampage_value > 1 ? 400 : 0;
        }
    }
    // The tenth way pays 100 million in place of its ways award. It also zeroes the clock, so the
    // total page follows on this same tick.
    if (ramp_rampage_ways == 10 && ramp_made) {
        stop_music_if(MUSIC_RAMP_RAMPAGE);
        audit_count_game(90);
        ramp_rampage_timer = 0;
        rules_add_points(100000000);
        sound_speech(209);
        ramp_rampage_total += 100;
    }
    ramp_rampage_timer = std::max(0, ramp_rampage_timer - 2);
    if (ramp_rampage_timer == 0)
        dmd_effect_request_value(115, 300, saturated(static_cast<int64_t>(ramp_rampage_total) * 1000000));
}

// ---- SUPER SPINNER and ULTRA SPINNER: the spinner scores for a limited time.

void rules_super_spinner_start() {
    audit_count_game(87);
    super_spinner_timer = adjustment(ADJ_SUPER_SPINNER_TIME) * 100;
    dmd_effect_request(47, 150);
    super_spinner_total = 0;
    super_spinner_value = 10;
    sound_speech(441);
}

void rules_super_spinner_tick() {
    if (switch_edges[SWITCH_SPINNER]) {
        rules_add_points(super_spinner_value * 100000);
        super_spinner_total += super_spinner_value;
    }
    // Raises the value, to at most 20, and adds adjustment x 32 to the clock, capped at the
    // starting clock. With adjustment 30, this adds 960 up to a cap of 3000.
    if ((spinner_shot || switch_edges[SWITCH_MIDDLE_RAMP_EXIT]) && super_spinner_value < 20) {
        super_spinner_value += 1;
        const int32_t time = adjustment(ADJ_SUPER_SPINNER_TIME);
        super_spinner_timer = std::min(time * 100, super_spinner_timer + time * 32);
    }
    if (super_spinner_timer > 100)
        dmd_effect_request_value(2, 10, (super_spinner_total * 256 + super_spinner_value) * 256 + super_spinner_timer / 100);
    // rules_timer_tick holds the clock while ball_hold_timer is nonzero. The final page shows the
    // total converted to points.
    if (rules_timer_tick(super_spinner_timer) == 0)
        dmd_effect_request_value(111, 300, saturated(static_cast<int64_t>(super_spinner_total) * 100000));
}

void rules_ultra_spinner_start() {
    ultra_spinner_timer = 6000;
    ultra_spinner_count = 0;
    speech_outside_wizard_zone(285);
}

void rules_ultra_spinner_tick() {
    if (switch_edges[SWITCH_SPINNER]) {
        rules_add_points(3000000);
        ultra_spinner_count += 1;
    }
    dmd_effect_request_value(3, 10, ultra_spinner_count * 256 + ultra_spinner_timer / 100);
    // This clock counts down directly, without the ball-hold pause that the SUPER SPINNER clock
    // has.
    ultra_spinner_timer = std::max(0, ultra_spinner_timer - 2);
    if (ultra_spinner_timer == 0)
        dmd_effect_request_value(112, 300, saturated(static_cast<int64_t>(ultra_spinner_count) * 3000000));
}

// ULTRA JETS: the jets score 3,000,000 a hit for a minute (the jet rules run it).
void rules_ultra_jets_start() {
    ultra_jets_timer = 6000;
    ultra_jets_count = 0;
    speech_outside_wizard_zone(287);
}
