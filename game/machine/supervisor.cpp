/*
 * Runs the machine once per tick. Each tick it resets the display list, updates the overlay flag,
 * rebuilds switch levels and edges, counts down the crystal hold timer and fires queued knocks,
 * then runs the handler for machine_state. INIT becomes POWER_UP_TEST in the same tick. The modes
 * move between each other only by writing machine_state, and returns to attract go through
 * machine_return_to_attract or machine_game_over_to_attract. Edges are rebuilt before the handler
 * runs, so each handler sees this tick's switch closures and button presses.
 */
#include "game/machine/supervisor.h"

#include <algorithm>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_clock.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_sound.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/opmenu.h"
#include "game/rules/rules_game_flow.h"

namespace {

constexpr int32_t LAMP_SHOW_ATTRACT = 1;
constexpr int32_t KNOCKER_DURATION_CS = 50;
constexpr int32_t KNOCKER_STRENGTH = 390;
constexpr int32_t OVERLAY_EFFECT_STEP = 20;
constexpr int32_t POWER_UP_FONT = 1;
constexpr int32_t BALLS_IN_MACHINE = 10;

// Knocks are spaced KNOCKER_INTERVAL_CS apart. While the timer is still above zero after this
// tick's decrement, nothing fires. On the tick it reaches zero, or if it was already zero, one
// pending knock fires and the timer reloads. Example: knocker_add(2) with the timer at 0 fires one
// knock this tick, and the second once 74 cs have counted down.
void knocker_step() {
    if (knocker_timer != 0) {
        knocker_timer = std::max(knocker_timer - CENTISECONDS_PER_MACHINE_TICK, 0);
        if (knocker_timer > 0) return;
    }
    if (knocker_pending > 0) {
        --knocker_pending;
        knocker_timer = KNOCKER_INTERVAL_CS;
        coil_fire(COIL_KNOCKER, KNOCKER_DURATION_CS, KNOCKER_STRENGTH);
    }
}

void power_up_test_step() {
    // The display list is reset every tick, so both text lines are queued again on each tick of
    // the test.
    start_button_mode = START_BUTTON_NOTHING;
    dmd_list_text("VORLASKIN! V1.08", 2, 2, POWER_UP_FONT, 0);
    dmd_list_text("TESTING...", 2, 12, POWER_UP_FONT, 0);
    // Every flasher and lamp is forced on until POWER_UP_LAMPS_ON_CS on the machine clock, then
    // all go off; attract starts once POWER_UP_TEST_CS has passed.
    if (machine_clock_cs < POWER_UP_LAMPS_ON_CS) {
        for (int32_t& request : flasher_requests) request = 1;
        for (int32_t& output : lamp_outputs) output = 1;
    } else {
        lamps_all_off();
    }
    if (machine_clock_cs > POWER_UP_TEST_CS) machine_return_to_attract();
}

// Runs only at the end of the attract and game handlers, after that tick's rules.
void closing_steps() {
    lamp_machine_tick();
    rules_lock_supervisor_tick();
}

void attract_step() {
    dmd_attract_tick();
    lampshow_start(LAMP_SHOW_ATTRACT, 0, 0);
    start_button_mode = START_BUTTON_START_GAME;
    // Start counts on its press and fire while held, so holding fire while pressing start opens
    // the operator menu instead of starting a game.
    const bool start_pressed = (machine_buttons.pressed & CABINET_START) != 0;
    if ((machine_buttons.held & CABINET_FIRE) && start_pressed) {
        rules_disable_flippers();
        opmenu_enter();
        machine_state = MACHINE_STATE_OPERATOR_MENU;
    } else if (start_pressed) {
        // A game starts only when all BALLS_IN_MACHINE balls are accounted for. Otherwise the
        // locating-balls sound and display page play, and attract goes on.
        if (machine_count_balls_home() == BALLS_IN_MACHINE) {
            machine_state = MACHINE_STATE_GAME;
            rules_start_game();
        } else {
            sound_stop_all();
            sound_play(SOUND_LOCATING_BALLS, 0, 32, SOUND_GROUP_RULES_B);
            dmd_attract_from_locating_balls();
        }
    }
    closing_steps();
}

void game_step() {
    rules_game_tick();
    rules_tick();
    dmd_effect_tick();
    const int32_t abort_buttons = CABINET_FIRE | CABINET_START;
    // Each tick with fire and start both held adds one tick's time. The game is abandoned on the
    // first tick the total passes GAME_ABORT_HOLD_LIMIT_CS, and letting go of either button resets
    // it. closing_steps still runs on that tick, after the return to attract.
    if ((machine_buttons.held & abort_buttons) == abort_buttons) {
        game_abort_hold_cs += CENTISECONDS_PER_MACHINE_TICK;
        if (game_abort_hold_cs > GAME_ABORT_HOLD_LIMIT_CS) {
            music_stop();
            lampshow_stop();
            rules_disable_flippers();
            machine_return_to_attract();
        }
    } else {
        game_abort_hold_cs = 0;
    }
    closing_steps();
}

// Sounds and the display animation stop, attract bank loaded.
void end_to_attract_common() {
    sound_stop_machine_groups();
    dmd_anim_stop();
}

}  // namespace

void machine_supervisor_tick() {
    dmd_list_reset();
    dmd_overlay_update();
    switch_levels_build();
    switch_edges_update();
    crystal_hold_timer = std::max(crystal_hold_timer - CENTISECONDS_PER_MACHINE_TICK, 0);
    knocker_step();

    switch (machine_state) {
    case MACHINE_STATE_INIT:
        music_stop();
        machine_state = MACHINE_STATE_POWER_UP_TEST;
        power_up_test_step();
        break;
    case MACHINE_STATE_POWER_UP_TEST:
        power_up_test_step();
        break;
    case MACHINE_STATE_ATTRACT:
        attract_step();
        break;
    case MACHINE_STATE_OPERATOR_MENU:
        if (opmenu_tick() != 0) machine_return_to_attract();
        break;
    case MACHINE_STATE_GAME:
        game_step();
        break;
    default:
        break;
    }
}

void machine_return_to_attract() {
    end_to_attract_common();
    lampshow_stop();
    gi_set_level(0, GI_LEVEL_FULL);
    backbox_light_on();
    const int32_t now = date_packed_now();
    // The stored time is replaced only when date_packed_now gives a non-zero value.
    if (now != 0) game_data.stamps[STAMP_CURRENT_TIME] = now;
    dmd_anim_bank_load(DMD_ANIM_BANK_ATTRACT);
    dmd_attract_from_first_page();
    machine_state = MACHINE_STATE_ATTRACT;
    start_button_mode = START_BUTTON_NOTHING;
    game_data_save();
}

// Unlike machine_return_to_attract, it leaves the lamp show, GI, backbox light, start button mode
// and stored time as they are.
void machine_game_over_to_attract() {
    end_to_attract_common();
    dmd_anim_bank_load(DMD_ANIM_BANK_ATTRACT);
    dmd_attract_from_game_over();
    machine_state = MACHINE_STATE_ATTRACT;
    game_data_save();
}

// Counts the closed trough switches, whose ids run in sequence from SWITCH_TROUGH_1 to
// SWITCH_TROUGH_10, and the plunger lane. A closed lock switch counts only while its release coil
// is inactive, so a ball being kicked out is not counted.
int32_t machine_count_balls_home() {
    int32_t balls = 0;
    for (int32_t sw = SWITCH_TROUGH_1; sw <= SWITCH_TROUGH_10; ++sw)
        if (switch_levels[sw]) ++balls;
    if (switch_levels[SWITCH_PLUNGER_LANE]) ++balls;
    static const int32_t lock_switches[3] = {SWITCH_LOCK_1, SWITCH_LOCK_2, SWITCH_LOCK_3};
    static const int32_t lock_coils[3] = {COIL_LOCK_RELEASE_1, COIL_LOCK_RELEASE_2, COIL_LOCK_RELEASE_3};
    for (int32_t i = 0; i < 3; ++i)
        if (switch_levels[lock_switches[i]] && !coil_is_active(lock_coils[i])) ++balls;
    return balls;
}

void knocker_add(int32_t count) {
    if (count <= 0) return;
    // Summed in 64 bits and capped at INT32_MAX, so a large count cannot wrap the queue negative.
    knocker_pending = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(knocker_pending) + count, INT32_MAX));
}

void knocker_add_keep_max(int32_t count, int32_t delay_cs) {
    knocker_add(count);
    // Can only lengthen the wait before the next knock, never shorten one already running.
    knocker_timer = std::max(knocker_timer, delay_cs);
}

// Clears the flag and decides it again each tick. Outside a game the timer first drops 20. Then a
// running display effect drops it 20 more, and otherwise it rises 1, capped at
// DMD_OVERLAY_TIMER_MAX. The flag is set when a drop reaches 0, or while the risen timer is below
// the cap. Example: in a game, an effect starting at 150 sets the flag on its eighth tick (10 to
// -10, clamped to 0). After the effect ends, the flag stays set for 149 ticks. Outside a game with
// no effect, the timer never gets above 131, so the flag is set every tick.
void dmd_overlay_update() {
    dmd_overlay_flag = 0;
    if (machine_state != MACHINE_STATE_GAME) {
        dmd_overlay_timer -= OVERLAY_EFFECT_STEP;
        if (dmd_overlay_timer <= 0) {
            dmd_overlay_timer = 0;
            dmd_overlay_flag = 1;
        }
    }
    if (dmd_effect_current() != 0) {
        dmd_overlay_timer -= OVERLAY_EFFECT_STEP;
        if (dmd_overlay_timer <= 0) {
            dmd_overlay_timer = 0;
            dmd_overlay_flag = 1;
        }
    } else {
        dmd_overlay_timer += 1;
        if (dmd_overlay_timer < DMD_OVERLAY_TIMER_MAX)
            dmd_overlay_flag = 1;
        else
            dmd_overlay_timer = DMD_OVERLAY_TIMER_MAX;
    }
}

// Holds only until the next dmd_overlay_update clears the flag.
void dmd_overlay_request() { dmd_overlay_flag = 1; }

int32_t dmd_overlay_wanted() { return dmd_overlay_flag; }
