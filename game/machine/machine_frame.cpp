/*
 * Drives the simulation. machine_run_ticks polls the cabinet once per call, then runs physics and
 * the fast rules on every base tick, with the 60 Hz step, machine ticks and display steps spread
 * between them by phase counters. sim_init and sim_exit build and free the physics tables.
 * machine_init and machine_exit load and save game data and reset the rules' machine state. Button
 * edges are collected across a frame and cleared by each machine tick.
 */
#include "game/machine/machine_frame.h"

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_clock.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/supervisor.h"
#include "game/rules/dmd_display.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/dmd_effects.h"

namespace {

constexpr int32_t MACHINE_RUN_TICKS_RESULT = 5;
constexpr int32_t CLOCK_WRAP_AT = 2000000000;
constexpr int32_t CLOCK_WRAP_BY = 1000000000;

// Lowers a phase counter by its rate; true (and the counter raised by a second's worth of ticks)
// when its step is due.
bool phase_due(int32_t phase, int32_t rate) {
    // The counter drops by `rate` each base tick and regains MACHINE_TICKS_PER_SECOND when due, so
    // over MACHINE_TICKS_PER_SECOND calls the step fires `rate` times, evenly spaced.
    int32_t& counter = tick_phase_counters[phase];
    counter -= rate;
    if (counter > 0) return false;
    counter += MACHINE_TICKS_PER_SECOND;
    return true;
}

void trace_machine_state() {
    // Only a change is traced, and the last traced state is remembered for the next comparison.
    if (machine_state == machine_frame.traced_machine_state) return;
    machine_trace(MACHINE_TRACE_STATE_CHANGE, machine_frame.traced_machine_state, machine_state);
    machine_frame.traced_machine_state = machine_state;
}

}  // namespace

void sim_init() {
    trig_tables_build();
    balls_init();
    flippers_init();
    coils_init();
    moving_patches_init();
    nudge_init();
    mechanisms_init();
    lamp_intensities_reset();
}

void sim_exit() {
    collision_maps_free();
    moving_patches_free();
    trig_tables_free();
}

void machine_init() {
    machine_clock_cs = 0;
    lamps_init();
    machine_state = MACHINE_STATE_INIT;
    rules_reset_players_and_locks();
    machine_buttons = MACHINE_BUTTONS{0, 0, 0};
    // The game data must be loaded before machine_srand below, which seeds from the loaded
    // current-time stamp.
    game_data_load();
    dmd_list_reset();
    flippers_enabled = 0;
    knocker_timer = 0;
    knocker_pending = 0;
    play_factory_settings = 0;
    crystal_target_face = 0;
    crystal_run_command = 0;
    crystal_hold_timer = 0;
    arm_down_request = 0;
    magnet_lock_sequence = 0;
    rules_clear_tilt_flags();
    machine_srand(static_cast<uint32_t>(game_data.stamps[STAMP_CURRENT_TIME]));
    game_data_state.coins_per_credit[0] = 1;
    game_data_state.coins_per_credit[1] = 1;
}

void machine_exit() {
    game_data_save();
    lampshow_release();
    music_stop();
}

int32_t machine_run_ticks(int32_t count) {
    // A negative count runs no ticks, but sound, input polling and button collection still happen.
    if (count < 0) count = 0;
    trace_machine_state();  // the in-game UI may have changed it between frames

    sound_update();
    const int32_t mode = machine_state == MACHINE_STATE_OPERATOR_MENU ? CABINET_MODE_OPERATOR_MENU : CABINET_MODE_GAME;
    if (cabinet_input_get_mode() != mode) cabinet_input_set_mode(mode);
    cabinet_input_poll(static_cast<float>(count / 1050.0));

    // Buttons are OR-ed in and cleared only by machine_tick, so a press seen in a frame without a
    // due machine tick waits for the next one.
    machine_buttons.held |= cabinet_input.current;
    machine_buttons.pressed |= cabinet_input.newly_pressed;
    machine_buttons.repeat |= cabinet_input.auto_repeat;
    if (cabinet_input.newly_pressed & CABINET_PAUSE) machine_frontend().ingame_ui_pause();

    for (int32_t i = 0; i < count; ++i) {
        ++machine_frame.tick_count;
        // Within each base tick the 60 Hz step comes first, the machine tick follows physics and
        // the fast rules, and the display step comes last.
        if (phase_due(TICK_PHASE_STEP_60, MACHINE_STEP_60_RATE)) {
            machine_buttons.held |= cabinet_input.current;
            ++machine_frame.steps_60_run;
            machine_step_60hz();
        }
        physics_step();
        rules_fast_tick();
        if (phase_due(TICK_PHASE_MACHINE_TICK, MACHINE_TICK_RATE)) {
            ++machine_frame.machine_ticks_run;
            machine_tick();
            trace_machine_state();
        }
        if (phase_due(TICK_PHASE_DISPLAY, DISPLAY_STEP_RATE)) {
            ++machine_frame.display_steps_run;
            dmd_frame_step();
        }
    }
    // The result is 5 whatever the count.
    return MACHINE_RUN_TICKS_RESULT;
}

void machine_step_60hz() {
    active_balls_build();
    lamp_fader_step();
    coils_step();
    ball_census();
    mechanisms_step();
}

void physics_step() {
    nudge_step();
    flippers_drive();
    balls_surface_step();
    moving_patches_update();
    flippers_ball_contacts();
    balls_collide_pairs();
    balls_motion_step();
    flippers_integrate();
}

int32_t machine_tick() {
    machine_clock_cs += CENTISECONDS_PER_MACHINE_TICK;
    // After some 200 days of play the clock steps back by a whole multiple of a second rather
    // than overflowing; everything that reads it is long past its power-up thresholds by then.
    if (machine_clock_cs > CLOCK_WRAP_AT) machine_clock_cs -= CLOCK_WRAP_BY;
    // The second-based audits run only when the clock lands exactly on a multiple of 100 cs. The
    // wrap subtracts a multiple of 100, so that alignment holds across it.
    if (machine_clock_cs % 100 == 0) {
        audit_add(AUDIT_POWER_ON_SECONDS, 1);
        clock_stamp_second_tick();
    }
    machine_supervisor_tick();
    // Cleared after the supervisor has run, so each collected press is seen by one machine tick.
    machine_buttons = MACHINE_BUTTONS{0, 0, 0};
    // The crystal motor sound is not updated while the operator menu is open.
    if (machine_state != MACHINE_STATE_OPERATOR_MENU) rules_crystal_motor_sound();
    machine_rumble().update();
    return 1;
}
