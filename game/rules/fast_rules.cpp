/*
 * Runs the machine's fast-cycle rules: flipper and kicker coils, the magnet arm and crystal
 * motors, ball serving and auto-plunging, and the lock tubes and scoops. Persistent state lives in
 * FAST_RULES_STATE inside machine_world, reached through fr(), next to machine globals such as
 * switch_levels, switch_edges, arm_position and crystal_angle. rules_fast_tick drives coils and
 * motors from the current switches and cabinet buttons. rules_game_tick handles credits, the start
 * button, ball counting and serving. rules_lock_supervisor_tick runs the lock releases, hold
 * timers, magnet lock and scoops in a fixed order, with timers counting centiseconds by
 * CENTISECONDS_PER_MACHINE_TICK per call.
 */
#include "game/rules/fast_rules.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"

#include <algorithm>
#include <cmath>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_lamps.h"

FAST_RULES_STATE& fast_rules = machine_world.rules.fast;

// Arm travel per step, ascending from 0 at step 0 (arm up) to ARM_TRAVEL at the last step (arm
// down). arm_profile_nearest's scan relies on this order.
const float arm_profile[ARM_PROFILE_STEPS] = {
    0.0f,     0.81f,    2.531f,   4.724f,   7.215f,   9.918f,   13.833f,  15.765f,  18.85f,   22.018f,  25.256f,
    27.667f,  31.901f,  35.293f,  38.725f,  41.5f,    45.686f,  49.209f,  52.755f,  55.333f,  59.909f,  63.511f,
    67.129f,  69.167f,  74.401f,  78.053f,  83.0f,    85.38f,   89.053f,  92.731f,  96.833f,  100.095f, 103.779f,
    107.463f, 110.667f, 114.827f, 118.504f, 122.177f, 125.843f, 129.503f, 133.154f, 138.33f,  140.425f, 144.041f,
    147.643f, 152.167f, 154.795f, 158.34f,  161.861f, 166.0f,   168.819f, 172.248f, 175.639f, 179.833f, 182.279f,
    185.514f, 188.68f,  191.762f, 193.667f, 197.602f, 200.301f, 202.789f, 204.977f, 206.694f, 207.5f,
};

namespace {

constexpr int32_t ARM_DOWN_STEP = ARM_PROFILE_STEPS - 1;
constexpr float ARM_TRAVEL = 207.5f;
// The arm_position of the fully lowered arm; positions past it are mirrored back before use.
constexpr int32_t ARM_LOW = 0x8000;
// Six faces of CRYSTAL_FACE each make one full turn of crystal_angle.
constexpr int32_t CRYSTAL_TURN = 0x60000;
constexpr int32_t CRYSTAL_FACE = 0x10000;
// In whole speed units; rules_crystal_speed_toward scales it by 256.
constexpr int32_t CRYSTAL_SPIN_SPEED = 128;
constexpr int32_t JET_DURATION_CS = 10;
constexpr int32_t SLING_DURATION_CS = 20;
// Strength given to coil_fire for a full pulse; the auto-plunge scales it by launch_power / 256.
constexpr int32_t FULL_STRENGTH = 390;
constexpr int32_t HOLD_TIMER_MAX = 1000;
constexpr int32_t LOCK_EMPTY_AFTER_CS = 300;
constexpr int32_t RECOVERY_AFTER_CS = 100;
constexpr int32_t SCOOP_EJECT_CS = 100;
constexpr int32_t SCOOP_WARNING_CS = 75;
constexpr int32_t LOCK1_KNOCK_CS = 74;
constexpr int32_t SERVE_SPACING_CS = 150;
constexpr int32_t SERVE_AGAIN_CS = 100;
constexpr int32_t AUTO_PLUNGE_AFTER_CS = 50;
constexpr int32_t RESTART_HOLD_CS = 100;
constexpr int32_t SOUND_CRYSTAL_MOTOR = 607;
constexpr int32_t SOUND_OUTLANE = 610;
constexpr int32_t SOUND_EJECT_WARNING = 614;
constexpr int32_t SOUND_MAGNET_ARM = 892;
constexpr int32_t LAMP_SHOW_OUTLANE = 4;

const int32_t lock_switches[LOCK_TUBES] = {SWITCH_LOCK_1, SWITCH_LOCK_2, SWITCH_LOCK_3};
const int32_t lock_coils[LOCK_TUBES] = {COIL_LOCK_RELEASE_1, COIL_LOCK_RELEASE_2, COIL_LOCK_RELEASE_3};

FAST_RULES_STATE& fr() { return fast_rules; }

bool closed(int32_t sw) { return switch_levels[sw] != 0; }

// A timer counting down by 2 has just passed k.
bool timer_crossed(int32_t t, int32_t k) { return t <= k && k < t + 2; }

void drive_flipper(int32_t flipper, bool pressed) {
    static const int32_t eos[FLIPPER_COUNT] = {SWITCH_LL_FLIPPER_EOS, SWITCH_LR_FLIPPER_EOS, SWITCH_UR_FLIPPER_EOS};
    // Releasing needs no action here because callers switch every flipper off before driving them.
    if (!pressed) return;
    FLIPPER_STATE& f = flippers[flipper];
    f.hold_on = 1;
    // Power stays on only until the end-of-stroke switch closes; hold_on keeps the flipper driven
    // after that.
    f.power_on = switch_levels[eos[flipper]] ? 0 : 1;
}

void flippers_all_off() {
    for (FLIPPER_STATE& f : flippers) {
        f.power_on = 0;
        f.hold_on = 0;
    }
}

void kicker_from_switch(int32_t latch, int32_t sw, int32_t coil, int32_t duration) {
    int32_t& armed = fr().kicker_latches[latch];
    if (switch_levels[sw]) {
        // Fires once per closure: the latch stays set while the switch is held and clears only
        // when it opens, so a held switch never refires the coil.
        if (!armed) {
            coil_fire(coil, duration, FULL_STRENGTH);
            armed = 1;
        }
    } else {
        armed = 0;
    }
}

int32_t arm_position_of(int32_t step) {
    // Maps profile units onto 0..32768; the last step gives 207.5 / 207.5 * 32768 = 32768, which
    // is ARM_LOW.
    return static_cast<int32_t>(std::lround(arm_profile[step] / ARM_TRAVEL * 32768.0f));
}

int32_t crystal_wrap(int64_t angle) {
    // C++ % keeps the sign of the dividend, so negative results are shifted up: -1 becomes
    // 0x5FFFF.
    angle %= CRYSTAL_TURN;
    if (angle < 0) angle += CRYSTAL_TURN;
    return static_cast<int32_t>(angle);
}

// Speed is kept in 1/256 units of angle per tick: 2 * speed / 512 = speed / 256, so a speed of
// 32768 moves the angle 128 per tick.
void crystal_advance() { crystal_angle = crystal_wrap(int64_t{crystal_angle} + 2 * int64_t{fr().crystal_speed} / 512); }

bool in_attract() { return machine_state == MACHINE_STATE_ATTRACT; }

void count_balls() {
    FAST_RULES_STATE& s = fr();
    s.balls_in_trough = 0;
    for (const BALL_STATE& b : balls)
        if (b.state >= BALL_TROUGH_1 && b.state <= BALL_TROUGH_10) ++s.balls_in_trough;
    s.balls_locked = 0;
    for (int32_t flag : s.lock_flags) s.balls_locked += flag ? 1 : 0;
    for (int32_t flag : s.time_zone_flags) s.balls_locked += flag ? 1 : 0;
    // Every ball neither in the trough nor flagged as locked counts as in play, including balls
    // resting in scoops or the shooter lane.
    s.balls_in_play = BALL_COUNT - s.balls_in_trough - s.balls_locked;
}

void serve_ball(int32_t spacing) {
    FAST_RULES_STATE& s = fr();
    coil_fire(COIL_TROUGH_EJECT, 5, FULL_STRENGTH);
    // rules_game_tick serves only while serve_timer is 0, so this spaces successive ejects.
    s.serve_timer = spacing;
}

void start_button_step() {
    FAST_RULES_STATE& s = fr();
    const bool start_pressed = (machine_buttons.pressed & CABINET_START) != 0;
    const bool fire_held = (machine_buttons.held & CABINET_FIRE) != 0;
    const bool start_held = (machine_buttons.held & CABINET_START) != 0;
    switch (s.start_button_mode) {
    case START_BUTTON_START_GAME:
        if (start_pressed && !fire_held) rules_start_game();
        break;
    case START_BUTTON_RESTART:
        switch (game_data.adjustments[ADJUST_GAME_RESTART]) {
        case 1:  // slow: START held without FIRE for more than a second
            if (start_held && !fire_held) {
                s.start_hold_cs += CENTISECONDS_PER_MACHINE_TICK;
                if (s.start_hold_cs > RESTART_HOLD_CS) {
                    // The count restarts after each restart, so a further restart needs another
                    // full hold.
                    s.start_hold_cs = 0;
                    rules_start_game();
                }
            } else {
                s.start_hold_cs = 0;
            }
            break;
        case 2:  // instant
            if (start_pressed && !fire_held) rules_start_game();
            break;
        default: break;
        }
        break;
    default: break;  // adding players and the buy-in offer belong to the game flow
    }
}

void outlane_step(int32_t sw, int32_t pan) {
    if (!switch_edges[sw]) return;
    // Only while no ball is wanted; the lamp show runs only when this was the single ball in play.
    if (fr().balls_wanted == 0) {
        sound_play(SOUND_OUTLANE, pan, 48, SOUND_GROUP_MECHANICAL_LOOPS);
        if (fr().balls_in_play == 1) lampshow_start(LAMP_SHOW_OUTLANE, 0, 0);
    }
}

void auto_plunge_step() {
    FAST_RULES_STATE& s = fr();
    if (!closed(SWITCH_PLUNGER_LANE)) {
        // Leaving the lane resets the count, so the 50 cs wait starts again when a ball arrives.
        s.auto_plunge_timer = 0;
        return;
    }
    s.auto_plunge_timer += CENTISECONDS_PER_MACHINE_TICK;
    if (s.auto_plunge_timer > AUTO_PLUNGE_AFTER_CS && !ball_awaiting_launch) {
        // The negative value means a ball that falls back into the lane waits 100 cs, not 50,
        // before the next shot.
        s.auto_plunge_timer = -AUTO_PLUNGE_AFTER_CS;
        // launch_power scales the pulse out of 256: 128 gives 128 * 390 / 256 = 195. It is set
        // back to full, 256, after each shot.
        coil_fire(COIL_PLUNGER, 50, static_cast<int32_t>(int64_t{s.launch_power} * FULL_STRENGTH / 256));
        s.launch_power = 256;
        // Holds off the next serve for 100 cs after a shot.
        s.serve_timer = SERVE_AGAIN_CS;
        top_ramp_guard = 174;  // the ball-in-play rules drop the plunged ball's own top-ramp closure
    }
}

// Attract: balls left in the scoops, the shooter lane and the time-zone locks are sent back into
// play, and the lock tube is emptied when the adjustments allow it.
void ball_recovery_step() {
    FAST_RULES_STATE& s = fr();
    struct RECOVERY {
        int32_t* timer;
        int32_t sw;
        int32_t coil;
        int32_t duration;
    };
    // Each place has its own hold timer, so balls resting in several places are ejected
    // independently.
    const RECOVERY places[] = {
        {&s.time_zone_hold[0], SWITCH_TIME_ZONE_LOCK_ALPHA, COIL_LOCK_RELEASE_ALPHA, 100},
        {&s.time_zone_hold[1], SWITCH_TIME_ZONE_LOCK_BETA, COIL_LOCK_RELEASE_BETA, 100},
        {&s.time_zone_hold[2], SWITCH_TIME_ZONE_LOCK_GAMMA, COIL_LOCK_RELEASE_GAMMA, 100},
        {&s.time_zone_hold[3], SWITCH_TIME_ZONE_LOCK_DELTA, COIL_LOCK_RELEASE_DELTA, 100},
        {&s.middle_scoop_hold, SWITCH_MIDDLE_SCOOP, COIL_MIDDLE_EJECT, 50},
        {&s.top_scoop_hold, SWITCH_TOP_SCOOP, COIL_TOP_EJECT_STRONG, 50},
        {&s.shooter_lane_hold, SWITCH_PLUNGER_LANE, COIL_PLUNGER, 50},
    };
    for (const RECOVERY& place : places) {
        if (!closed(place.sw)) {
            *place.timer = 0;
            continue;
        }
        *place.timer += CENTISECONDS_PER_MACHINE_TICK;
        // A ball must rest for more than 100 cs. The timer restarts after each pulse, so a ball
        // that stays is kicked again after another 100 cs.
        if (*place.timer > RECOVERY_AFTER_CS) {
            *place.timer = 0;
            coil_fire(place.coil, place.duration, FULL_STRENGTH);
        }
    }
    const int32_t save = game_data.adjustments[ADJUST_SAVE_LOCKED_BALLS];
    // Save adjustment 0 always lets lock 1 release. A setting of 1 allows it only when
    // game_frenzies is nonzero or the lock style is 0. Any other value leaves the permission as it
    // is.
    if (save == 0 || (save == 1 && (game_frenzies != 0 || game_data.adjustments[ADJUST_LOCK_STYLE] == 0)))
        s.lock1_release_allowed = 1;
}

// Returns whether the LOCK 2 step is to be skipped.
bool lock1_release_step() {
    FAST_RULES_STATE& s = fr();
    // Needs lock 1 held over 25 cs with no release pulse already running. The one-shot permission
    // is consumed here, so each further release needs it granted again.
    if (s.lock_hold[0] > 25 && s.lock1_release_allowed && closed(SWITCH_LOCK_1) &&
        !coil_is_active(COIL_LOCK_RELEASE_1)) {
        s.lock1_release_allowed = 0;
        if (s.lock1_knock_timer == 0) {
            // A 74 cs warning precedes the pulse, and no new warning starts while one is counting.
            s.lock1_knock_timer = LOCK1_KNOCK_CS;
            if (!in_attract() && !end_of_ball_silence)
                sound_play(SOUND_EJECT_WARNING, -127, 32, SOUND_GROUP_RULES_B);
        }
    }
    if (s.lock1_knock_timer == 0) return false;
    s.lock1_knock_timer = std::max(s.lock1_knock_timer - CENTISECONDS_PER_MACHINE_TICK, 0);
    if (s.lock1_knock_timer != 0) return false;
    coil_fire(COIL_LOCK_RELEASE_1, 100, FULL_STRENGTH);
    // Clearing both hold timers, and returning true, keeps lock 2 from releasing until its own
    // hold has built up past 100 cs again.
    s.lock_hold[0] = 0;
    s.lock_hold[1] = 0;
    return true;
}

void lock_hold_timers_step() {
    FAST_RULES_STATE& s = fr();
    for (int32_t tube = LOCK_TUBES - 1; tube >= 0; --tube) {
        // Hold timers count only while the switch is closed and its release coil is idle, capped
        // at HOLD_TIMER_MAX.
        if (closed(lock_switches[tube]) && !coil_is_active(lock_coils[tube])) {
            s.lock_hold[tube] = std::min(s.lock_hold[tube] + CENTISECONDS_PER_MACHINE_TICK, HOLD_TIMER_MAX);
            s.lock_empty_timers[tube] = 0;
        } else {
            s.lock_hold[tube] = 0;
            // A lock flag survives an open switch for 300 cs before the ball is taken as gone; the
            // switch closing resets that count.
            if (s.lock_flags[tube]) {
                s.lock_empty_timers[tube] += CENTISECONDS_PER_MACHINE_TICK;
                if (s.lock_empty_timers[tube] > LOCK_EMPTY_AFTER_CS) {
                    s.lock_flags[tube] = 0;
                    s.lock_empty_timers[tube] = 0;
                }
            }
        }
    }
    if (closed(SWITCH_MAGNO_LOCK))
        s.magno_lock_hold = std::min(s.magno_lock_hold + CENTISECONDS_PER_MACHINE_TICK, HOLD_TIMER_MAX);
    else
        s.magno_lock_hold = 0;
    for (int32_t lock = 0; lock < TIME_ZONE_LOCKS; ++lock) {
        // Assumes the four time-zone lock switches are numbered consecutively from
        // SWITCH_TIME_ZONE_LOCK_ALPHA.
        if (closed(SWITCH_TIME_ZONE_LOCK_ALPHA + lock)) {
            s.time_zone_empty_timers[lock] = 0;
        } else if (s.time_zone_flags[lock]) {
            s.time_zone_empty_timers[lock] += CENTISECONDS_PER_MACHINE_TICK;
            if (s.time_zone_empty_timers[lock] > LOCK_EMPTY_AFTER_CS) {
                s.time_zone_flags[lock] = 0;
                s.time_zone_empty_timers[lock] = 0;
            }
        }
    }
}

// Magnet on, arm down, magnet off (the ball drops into the lock tube), arm up.
void magnet_lock_sequence_step() {
    FAST_RULES_STATE& s = fr();
    int32_t& timer = s.magnet_lock_timer;
    switch (s.magnet_lock_sequence) {
    // State 0 moves straight on to waiting for a ball.
    case 0: s.magnet_lock_sequence = 1; break;
    case 1:
        s.arm_down_request = 0;
        if (closed(SWITCH_MAGNO_LOCK)) {
            timer += CENTISECONDS_PER_MACHINE_TICK;
            // While the arm is not up the count is held at 100, so the 125 cs threshold is passed
            // only with the arm up. A closed SWITCH_LOCK_3 also holds off the catch.
            if (!closed(SWITCH_ARM_HIGH)) timer = std::min(timer, 100);
        } else {
            timer = 0;
        }
        if (timer > 125 && !closed(SWITCH_LOCK_3)) {
            coil_fire(COIL_MAGNO_LOCK, 500, FULL_STRENGTH);
            timer = 0;
            s.magnet_lock_sequence = 2;
        }
        break;
    case 2:
        timer += CENTISECONDS_PER_MACHINE_TICK;
        // After the magnet has held for more than 50 cs, the arm is sent down.
        if (timer > 50) {
            s.arm_down_request = 1;
            timer = 0;
            s.magnet_lock_sequence = 3;
            sound_play(SOUND_MAGNET_ARM, 0, 32, SOUND_GROUP_RULES_A);
        }
        break;
    case 3:
        s.arm_down_request = 1;
        if (closed(SWITCH_ARM_LOW)) {
            // The arm must rest on its low switch for over 50 cs before the magnet lets go.
            timer += CENTISECONDS_PER_MACHINE_TICK;
            if (timer > 50) s.magnet_lock_sequence = 4;
        } else {
            timer = 0;
        }
        break;
    case 4:
        coil_release(COIL_MAGNO_LOCK);
        timer = 0;
        s.magnet_lock_sequence = 5;
        break;
    case 5:
        timer += CENTISECONDS_PER_MACHINE_TICK;
        // More than 55 cs after the release, the arm is sent back up and the sequence starts again
        // from state 0.
        if (timer > 55) {
            s.magnet_lock_sequence = 0;
            s.arm_down_request = 0;
            sound_play(SOUND_MAGNET_ARM, 0, 32, SOUND_GROUP_RULES_A);
        }
        break;
    default: s.magnet_lock_sequence = 0; break;
    }
}

void scoop_step(int32_t sw, int32_t held, int32_t& timer, int32_t pan, int32_t coil) {
    // An empty scoop, or one the rules hold, keeps the timer at its full 100 cs.
    if (!closed(sw) || held) {
        timer = SCOOP_EJECT_CS;
        return;
    }
    timer -= CENTISECONDS_PER_MACHINE_TICK;
    // The warning comes 25 cs after a ball arrives, as the timer passes 75, and the eject at 0
    // after 100 cs; the reset lets a ball that stays be kicked again.
    if (timer_crossed(timer, SCOOP_WARNING_CS) && !end_of_ball_silence)
        sound_play(SOUND_EJECT_WARNING, pan, 32, SOUND_GROUP_RULES_B);
    if (timer <= 0) {
        coil_fire(coil, 5, FULL_STRENGTH);
        timer = SCOOP_EJECT_CS;
    }
}

}  // namespace

int32_t arm_profile_nearest(float v) {
    // Anything at or below the first entry, including NaN, which fails every comparison, maps to
    // step 0.
    if (!(v > arm_profile[0])) return 0;  // also NaN
    for (int32_t i = 1; i < ARM_PROFILE_STEPS; ++i) {
        if (v <= arm_profile[i]) {
            const float below = v - arm_profile[i - 1], above = arm_profile[i] - v;
            // Picks the closer neighbour, the higher one on a tie: 1.0 lies between 0.81 and
            // 2.531, 0.19 above the lower entry and 1.531 below the upper, so step 1.
            return above <= below ? i : i - 1;
        }
    }
    // Values past the last entry clamp to the fully lowered step.
    return ARM_DOWN_STEP;
}

void rules_flipper_coils() {
    flipper_update_eos_switches();
    // Every flipper starts each tick switched off, so a released button drops its coils.
    flippers_all_off();
    if (flippers_enabled) {
        const int32_t held = cabinet_input.current;
        const bool swapped = fr().flippers_swapped != 0;
        const bool left = (held & CABINET_LEFT_FLIPPER) != 0, right = (held & CABINET_RIGHT_FLIPPER) != 0;
        // The swap exchanges only the two lower flippers; the upper right always follows the right
        // button.
        drive_flipper(swapped ? FLIPPER_LOWER_RIGHT : FLIPPER_LOWER_LEFT, left);
        drive_flipper(swapped ? FLIPPER_LOWER_LEFT : FLIPPER_LOWER_RIGHT, right);
        drive_flipper(FLIPPER_UPPER_RIGHT, right);
    }
    // Ball search drives the upper flipper even while flippers are disabled.
    if (fr().ball_search_upper_flipper) {
        flippers[FLIPPER_UPPER_RIGHT].power_on = 1;
        flippers[FLIPPER_UPPER_RIGHT].hold_on = 1;
    }
}

void rules_flipper_test_coils() {
    flipper_update_eos_switches();
    // Without this option the flippers keep whatever other code has set.
    if (!fr().opmenu_flippers_from_buttons) return;
    flippers_all_off();
    const int32_t held = cabinet_input.current;
    drive_flipper(FLIPPER_LOWER_LEFT, (held & CABINET_LEFT_FLIPPER) != 0);
    drive_flipper(FLIPPER_LOWER_RIGHT, (held & CABINET_RIGHT_FLIPPER) != 0);
    drive_flipper(FLIPPER_UPPER_RIGHT, (held & CABINET_RIGHT_FLIPPER) != 0);
}

void rules_jet_bumpers() {
    kicker_from_switch(LATCH_LEFT_JET, SWITCH_LEFT_JET_BUMPER, COIL_LEFT_JET_BUMPER, JET_DURATION_CS);
    kicker_from_switch(LATCH_RIGHT_JET, SWITCH_RIGHT_JET_BUMPER, COIL_RIGHT_JET_BUMPER, JET_DURATION_CS);
    kicker_from_switch(LATCH_BOTTOM_JET, SWITCH_BOTTOM_JET_BUMPER, COIL_BOTTOM_JET_BUMPER, JET_DURATION_CS);
}

void rules_slingshots() {
    kicker_from_switch(LATCH_LEFT_SLING, SWITCH_LEFT_SLING, COIL_LEFT_SLINGSHOT, SLING_DURATION_CS);
    kicker_from_switch(LATCH_RIGHT_SLING, SWITCH_RIGHT_SLING, COIL_RIGHT_SLINGSHOT, SLING_DURATION_CS);
}

void rules_arm_motor() {
    int32_t f = arm_position;
    // Positions past ARM_LOW are mirrored: 0x9000 reads as 0x7000.
    if (f > ARM_LOW) f = 0x10000 - f;
    // arm_step is recomputed from the measured arm_position each tick before rules_arm_step moves
    // it.
    fr().arm_step = arm_profile_nearest(static_cast<float>(f) / 32768.0f * ARM_TRAVEL);
    rules_arm_step(fr().arm_down_request ? ARM_DOWN_STEP : 0);
}

void rules_arm_step(int32_t target) {
    FAST_RULES_STATE& s = fr();
    if (s.arm_step == target) return;
    // Works as a rate accumulator: each tick subtracts MACHINE_STEP_60_RATE and each step adds
    // back MACHINE_TICKS_PER_SECOND. The arm thus averages MACHINE_STEP_60_RATE /
    // MACHINE_TICKS_PER_SECOND steps per tick, at most one.
    s.arm_step_timer -= MACHINE_STEP_60_RATE;
    if (s.arm_step_timer <= 0) {
        s.arm_step_timer += MACHINE_TICKS_PER_SECOND;
        s.arm_step += s.arm_step < target ? 1 : -1;
    }
    arm_position = arm_position_of(s.arm_step);
    // Zeroing on arrival makes the next move take its first step on its first tick.
    if (s.arm_step == target) s.arm_step_timer = 0;
}

void rules_crystal_speed_toward(int32_t v) {
    int32_t& speed = fr().crystal_speed;
    const int32_t target = v * 256;
    // Braking from the opposite direction changes speed by 128 per tick, speeding up by 32: going
    // from 0 to 128 * 256 takes 1024 ticks.
    if (speed < target) speed = std::min(speed + (speed < 0 ? 128 : 32), target);
    else if (speed > target) speed = std::max(speed - (speed > 0 ? 128 : 32), target);
}

void rules_crystal_motor() {
    FAST_RULES_STATE& s = fr();
    if (s.crystal_run_command != 0) {
        s.crystal_settled = 0;
        rules_crystal_speed_toward(s.crystal_run_command);
        crystal_advance();
        return;
    }
    // Once settled on its face, the crystal stays put while crystal_hold_timer is nonzero.
    if (s.crystal_hold_timer != 0 && s.crystal_settled) return;
    // d is how far the angle lies past the target face, in 0..0x5FFFF.
    const int32_t d = crystal_wrap(int64_t{crystal_wrap(crystal_angle)} - int64_t{s.crystal_target_face} * CRYSTAL_FACE);
    if (d == 0) {
        rules_crystal_speed_toward(0);
        crystal_advance();
        // The crystal counts as settled only once its speed has ramped to zero; it keeps coasting
        // until then.
        if (s.crystal_speed == 0) s.crystal_settled = 1;
        return;
    }
    // Less than 1.5 faces past the target, it turns back; otherwise it carries on forward round
    // the turn. For example, d = 0x8000 spins it at -128.
    rules_crystal_speed_toward(d < 0x18000 ? -CRYSTAL_SPIN_SPEED : CRYSTAL_SPIN_SPEED);
    crystal_advance();
    s.crystal_settled = 0;
}

void rules_fast_tick() {
    if (machine_state == MACHINE_STATE_OPERATOR_MENU) {
        rules_flipper_test_coils();
    } else {
        rules_flipper_coils();
        rules_arm_motor();
        rules_crystal_motor();
    }
    if (machine_state == MACHINE_STATE_GAME && !tilted && !end_of_ball_silence) {
        const int32_t both = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
        // Jet bumpers are skipped while both flipper buttons are held; the slingshots still fire.
        if ((cabinet_input.current & both) != both) rules_jet_bumpers();
        rules_slingshots();
    }
}

void rules_crystal_motor_sound() {
    FAST_RULES_STATE& s = fr();
    // Truncating division makes speeds under 256 in magnitude count as stopped, so the motor loop
    // starts at 256 and stops below it.
    const int32_t rate = std::abs(s.crystal_speed / 256) * 256;
    if (s.crystal_speed != 0 && rate != 0) {
        if (!s.crystal_sound_on) {
            sound_play(SOUND_CRYSTAL_MOTOR, 0, 16, SOUND_GROUP_MECHANICAL_LOOPS);
            s.crystal_sound_on = 1;
        }
    } else if (s.crystal_sound_on) {
        sound_stop(SOUND_CRYSTAL_MOTOR, SOUND_GROUP_ANY);
        s.crystal_sound_on = 0;
    }
}

void rules_game_tick() {
    FAST_RULES_STATE& s = fr();
    // Cleared each tick and set only on a tick that serves a single ball.
    s.ball_served_now = 0;
    // The lamps show the state of play unless a show owns them; the timed events then override.
    if (!lampshow_is_running()) rules_lamps_tick();
    lamp_events_tick();
    const int32_t max_credits = game_data.adjustments[ADJUST_MAXIMUM_CREDITS];
    // A negative maximum caps credits at 0.
    if (game_data.credits > max_credits) game_data.credits = std::max(max_credits, 0);

    start_button_step();
    s.player_added_timer = std::max(s.player_added_timer - CENTISECONDS_PER_MACHINE_TICK, 0);
    count_balls();

    if (!tilted && !end_of_ball_silence && s.serve_timer == 0) {
        if (s.balls_wanted > s.balls_in_play) {
            serve_ball(SERVE_SPACING_CS);
            // Marked only for a single-ball serve with no ball already waiting to be launched.
            if (!ball_awaiting_launch && s.balls_wanted == 1) s.ball_served_now = 1;
        } else if (s.balls_wanted == 1 && s.balls_in_play == 1 &&
                   (switch_edges[SWITCH_LOWER_LEFT_OUTLANE] || switch_edges[SWITCH_RIGHT_OUTLANE])) {
            // The ball is lost down an outlane: the next one is on its way at once.
            serve_ball(SERVE_AGAIN_CS);
            s.ball_served_now = 1;
        }
    }
    // Decremented after the serve decision and floored at 0.
    s.serve_timer = std::max(s.serve_timer - CENTISECONDS_PER_MACHINE_TICK, 0);

    outlane_step(SWITCH_LOWER_LEFT_OUTLANE, -127);
    outlane_step(SWITCH_RIGHT_OUTLANE, 127);
    auto_plunge_step();
    // Scores made with the glass off are no factory scores: the game counts in category 0, whose
    // tables the online leaderboards never see.
    if (machine_frontend().glass_removed()) factory_game = 0;
}

void rules_lock_supervisor_tick() {
    FAST_RULES_STATE& s = fr();
    // Recovery runs only in attract; during play the scoop steps below eject instead.
    if (in_attract()) ball_recovery_step();
    // Order matters: a lock 1 release this tick blocks lock 2, and a lock 2 release blocks lock 3.
    // All three decisions use hold times from the previous tick, because lock_hold_timers_step
    // runs afterwards.
    const bool skip_lock2 = lock1_release_step();
    bool skip_lock3 = false;
    // Lock 2 releases only while lock 1's switch is open, and lock 3 only while lock 2's is.
    if (!skip_lock2 && s.lock_hold[1] > 100 && !closed(SWITCH_LOCK_1)) {
        coil_fire(COIL_LOCK_RELEASE_2, 100, FULL_STRENGTH);
        s.lock_hold[1] = 0;
        s.lock_hold[2] = 0;
        skip_lock3 = true;
    }
    if (!skip_lock3 && s.lock_hold[2] > 100 && !closed(SWITCH_LOCK_2)) coil_fire(COIL_LOCK_RELEASE_3, 100, FULL_STRENGTH);
    lock_hold_timers_step();
    magnet_lock_sequence_step();
    // In attract the scoops are emptied by ball recovery, not by these steps.
    if (!in_attract()) {
        scoop_step(SWITCH_MIDDLE_SCOOP, s.middle_scoop_held, s.middle_scoop_eject_timer, 0, COIL_MIDDLE_EJECT);
        scoop_step(SWITCH_TOP_SCOOP, s.top_scoop_held, s.top_scoop_eject_timer, 127,
                   s.top_scoop_strong_eject ? COIL_TOP_EJECT_STRONG : COIL_TOP_EJECT_WEAK);
    }
}
