/*
 * Draws and runs the operator menu's tests and utilities sections, one call per menu tick, all
 * through the shared OPMENU_STATE (group, item, level, timers and flags). opmenu_tests writes the
 * heading lines and sets the group and item counts, then passes the selected item to test_item,
 * which drives coils, flashers, lamps, flippers, illumination, motors, sound or the display. The
 * coil, flasher, lamp and flipper tests pulse through opmenu_test_cycle, which keeps a run mode
 * and a 100 cs pulse timer. opmenu_utilities runs a reset once opmenu_confirm answers yes, or runs
 * the burn-in, which exercises the outputs together until a button is pressed. Test music is
 * stopped whenever the selection leaves the group that started it.
 */
#include "game/rules/opmenu_tests.h"

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/game_data.h"
#include "game/machine/highscore.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_sound.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_text.h"
#include "game/rules/fast_rules.h"
#include "game/rules/opmenu.h"

namespace {

// The values index test_titles and opmenu_test_group_counts, so all three must keep the same
// order.
enum TEST_GROUP : int32_t {
    TEST_SWITCH_LEVELS = 0,
    TEST_SWITCH_EDGES = 1,
    TEST_SOLENOIDS = 2,
    TEST_FLASHERS = 3,
    TEST_SINGLE_LAMP = 4,
    TEST_ALL_LAMPS = 5,
    TEST_ALL_LAMPS_AND_FLASHERS = 6,
    TEST_GENERAL_ILLUMINATION = 7,
    TEST_SOUND_AND_MUSIC = 8,
    TEST_DISPLAY = 9,
    TEST_FLIPPERS = 10,
    TEST_CRYSTAL = 11,
    TEST_ARM = 12
};

// The values index utility_titles and select the case in run_utility.
enum UTILITY_GROUP : int32_t {
    UTILITY_CLEAR_AUDITS = 0,
    UTILITY_CLEAR_CREDITS = 1,
    UTILITY_RESET_HIGH_SCORES = 2,
    UTILITY_RESET_GRAND_CHAMPION = 3,
    UTILITY_FACTORY_ADJUST = 4,
    UTILITY_FACTORY_RESET = 5,
    UTILITY_BURN_IN = 6
};

// Each call adds this to test_timer, so the timers assume one call per tick.
constexpr int32_t CS_PER_TICK = 2;
// An output test is on while test_timer is below 48 and off from 48 to 99; each wrap at 100
// advances a RUNNING test to the next item.
constexpr int32_t PULSE_ON_CS = 48;
constexpr int32_t PULSE_PERIOD_CS = 100;
// The value edge_countdown takes on each edge; the edge test shows [X] while it stays above zero.
constexpr int32_t EDGE_HOLD_CS = 16;
constexpr int32_t TEST_COIL_DURATION = 10;
constexpr int32_t TEST_COIL_STRENGTH = 390;
constexpr int32_t LAMPS_ON_AFTER = 100;  // of every 200 cs of the clock
constexpr int32_t LAMPS_PERIOD_CS = 200;
constexpr int32_t TEST_MUSIC = 4;
constexpr int32_t TEST_SPEECH = 579;
constexpr int32_t SPEECH_EVERY_CS = 200;
// The crystal angle wraps at CRYSTAL_TURN, so a full turn takes 6 * 65536 / 2048 = 192 calls.
constexpr int32_t CRYSTAL_STEP = 2048;
constexpr int32_t CRYSTAL_TURN = 6 * 0x10000;
// The arm position wraps at ARM_TURN, so 65536 / 512 = 128 calls bring it back to 0.
constexpr int32_t ARM_STEP = 512;
constexpr int32_t ARM_TURN = 0x10000;
// gi_test_level runs 0..3 and is shown as BRIGHTNESS 1..4.
constexpr int32_t GI_LEVELS = 4;
constexpr int32_t STATE_X = 2;
constexpr int32_t STATE_Y = 23;
constexpr int32_t STATE_FONT = 1;
// On this item the level test also tops up the credits.
constexpr int32_t SWITCH_ITEM_SPINNER = SWITCH_SPINNER;
constexpr int32_t MENU_SOUND_VOLUME = 32;

const char* const test_titles[OPMENU_TEST_GROUPS] = {
    "SWITCH LEVELS TEST", "SWITCH EDGE TEST", "SOLENOID TEST", "FLASHER TEST", "SINGLE LAMP TEST",
    "ALL LAMPS", "ALL LAMPS AND FLASHERS", "GENERAL ILLUMINATION", "SOUND AND MUSIC", "DISPLAY TEST",
    "FLIPPER TEST", "CRYSTAL TEST", "ARM TEST"};

const char* const utility_titles[OPMENU_UTILITY_GROUPS] = {
    "CLEAR AUDITS", "CLEAR CREDITS", "RESET HIGH-SCORES", "RESET GRAND CHAMPION", "FACTORY ADJUST", "FACTORY RESET",
    "BURN IN"};

// Even items drive the holding coil and odd items the power coil of flipper item / 2.
const char* const flipper_items[6] = {"LOWER LEFT HOLDING", "LOWER LEFT POWER",   "LOWER RIGHT HOLDING",
                                      "LOWER RIGHT POWER",  "UPPER RIGHT HOLDING", "UPPER RIGHT POWER"};
// Items 1 and 3 turn the crystal, one each way; items 0 and 2 leave it still.
const char* const crystal_items[4] = {"STOPPED", "TURN CLOCKWISE", "STOPPED", "TURN ANTI-CLOCKWISE"};
const char* const arm_items[2] = {"STOPPED", "MOVING"};
// Indexed by test_run_mode.
const char* const run_modes[3] = {"STOPPED", "REPEAT", "RUNNING"};

OPMENU_STATE& om() { return opmenu_state; }

// A test's state on the value line's place, flashing, outside the lines.
void show_state(const char* text) { dmd_list_text(text, STATE_X, STATE_Y, STATE_FONT, DMD_ATTR_FLASH); }

// Writes a terminator at the start of line n, which leaves that line empty.
void blank_line(int32_t n) { opmenu_line(n)[0] = 0; }

// A ramp 0..15 then 15..0 with a 128 cs period; clock 64 gives f = 16 and brightness 15, clock 124
// gives f = 31 and brightness 0.
int32_t triangle_brightness() {
    const int32_t f = (machine_clock_cs / 4) % 32;
    return f <= 15 ? f : 31 - f;
}

// A negative step can leave a negative remainder; adding CRYSTAL_TURN keeps the angle within
// 0..CRYSTAL_TURN-1. Angle 1000 turned by -2048 gives -1048, then 392168.
void crystal_turn(int32_t by) {
    int32_t angle = (crystal_angle + by) % CRYSTAL_TURN;
    if (angle < 0) angle += CRYSTAL_TURN;
    crystal_angle = angle;
}

void arm_move() { arm_position = (arm_position + ARM_STEP) % ARM_TURN; }

// Lamp outputs are set only while the clock is 101..199 of each 200; in the other part this writes
// nothing to them.
void all_lamps_step() {
    if (machine_clock_cs % LAMPS_PERIOD_CS > LAMPS_ON_AFTER)
        for (int32_t& output : lamp_outputs) output = 1;
}

// Music 4 for as long as the test runs, and a speech line every two seconds of its timer.
void sound_step() {
    OPMENU_STATE& s = om();
    // The music is restarted only when another track is playing, so it is not restarted on every
    // tick.
    if (music_current() != TEST_MUSIC) music_play(TEST_MUSIC);
    // Marks the music as started by a test, so that stop_test_music stops only this music.
    s.sound_test_music = 1;
    // test_timer goes up by 2 per call, so speech plays once every 100 calls. The wrap at 200,000
    // is a multiple of 200 and keeps that rhythm.
    if (s.test_timer % SPEECH_EVERY_CS == 0) sound_speech(TEST_SPEECH);
    s.test_timer += CS_PER_TICK;
    if (s.test_timer >= SPEECH_EVERY_CS * 1000) s.test_timer -= SPEECH_EVERY_CS * 1000;
}

// A running display test or burn-in ends on any menu button, which does nothing else.
void end_on_any_button() {
    // Clearing the buttons keeps the press from also moving through the menu; level 2 leaves the
    // running test.
    if (opmenu_pressed() & OPMENU_BUTTONS) {
        om().level = 2;
        opmenu_clear_buttons();
    }
}

// Empties the three text lines and fills the display with the pulsing brightness.
void display_step() {
    blank_line(0);
    blank_line(1);
    blank_line(2);
    dmd_list_fill(triangle_brightness());
}

void switch_levels_item(int32_t item) {
    opmenu_line_append(3, switch_levels[item] ? "[X]" : "[ ]");
    const int32_t both = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    const int32_t most = game_data.adjustments[ADJUST_MAXIMUM_CREDITS];
    // Holding both flipper buttons on the spinner item raises the credits to the maximum
    // adjustment; the inequality makes this happen, and its sound play, only once.
    if (item == SWITCH_ITEM_SPINNER && (opmenu_held() & both) == both && game_data.credits != most) {
        game_data.credits = most;
        sound_play(SOUND_MENU_SELECT, 0, MENU_SOUND_VOLUME, SOUND_GROUP_ANY);
    }
}

void switch_edges_item() {
    OPMENU_STATE& s = om();
    // Every switch with an edge this tick is taken in turn, so the highest-numbered one becomes
    // the item and restarts the hold.
    for (int32_t sw = 0; sw < SWITCH_COUNT; ++sw)
        if (switch_edges[sw]) {
            s.item = sw;
            s.edge_countdown = EDGE_HOLD_CS;
        }
    opmenu_line_append(2, switch_names[s.item]);
    opmenu_line_append(3, (switch_edges[s.item] || s.edge_countdown > 0) ? "[X]" : "[ ]");
}

void general_illumination_item() {
    OPMENU_STATE& s = om();
    s.editable = 1;
    opmenu_line_append(2, "ALL");
    // Only at level 4 do previous and next (with repeat) change the level, wrapping so that
    // previous from 0 gives 3.
    if (s.level == 4) {
        const int32_t r = opmenu_repeating();
        if (r & CABINET_MENU_PREVIOUS) s.gi_test_level = (s.gi_test_level + GI_LEVELS - 1) % GI_LEVELS;
        else if (r & CABINET_MENU_NEXT) s.gi_test_level = (s.gi_test_level + 1) % GI_LEVELS;
    }
    // A level outside 0..3 falls back to GI_LEVEL_FULL before it is drawn or applied.
    if (s.gi_test_level < 0 || s.gi_test_level >= GI_LEVELS) s.gi_test_level = GI_LEVEL_FULL;
    char* line = opmenu_line(3);
    text_number(text_append(line, opmenu_line_limit(3), "BRIGHTNESS "), opmenu_line_limit(3), s.gi_test_level + 1, 1);
    gi_set_level(0, s.gi_test_level);
}

void test_item(int32_t group, int32_t item) {
    OPMENU_STATE& s = om();
    switch (group) {
    case TEST_SWITCH_LEVELS:
        opmenu_line_append(2, switch_names[item]);
        switch_levels_item(item);
        break;
    case TEST_SWITCH_EDGES:
        // The edge test takes its item from the switches, not from the menu, once level 3 is
        // reached.
        if (s.level >= 3) switch_edges_item();
        break;
    case TEST_SOLENOIDS:
        opmenu_line_append(2, coil_names[item]);
        // Fires the coil on every tick of the pulse's on phase, not just once per pulse.
        if (opmenu_test_cycle(COIL_COUNT)) coil_fire(item, TEST_COIL_DURATION, TEST_COIL_STRENGTH);
        break;
    case TEST_FLASHERS:
        opmenu_line_append(2, flasher_names[item]);
        if (opmenu_test_cycle(FLASHER_COUNT)) flasher_requests[item] = 1;
        break;
    case TEST_SINGLE_LAMP:
        opmenu_line_append(2, lamp_names[item]);
        if (opmenu_test_cycle(LAMP_COUNT)) lamp_outputs[item] = 1;
        break;
    case TEST_ALL_LAMPS:
        show_state("RUNNING");
        all_lamps_step();
        break;
    case TEST_ALL_LAMPS_AND_FLASHERS:
        show_state("RUNNING");
        all_lamps_step();
        // One flasher per 10 cs in turn, wrapping over all of them.
        flasher_requests[(machine_clock_cs / 10) % FLASHER_COUNT] = 1;
        break;
    case TEST_GENERAL_ILLUMINATION:
        general_illumination_item();
        break;
    case TEST_SOUND_AND_MUSIC:
        show_state("RUNNING");
        sound_step();
        break;
    case TEST_DISPLAY:
        display_step();
        end_on_any_button();
        break;
    case TEST_FLIPPERS: {
        // Cleared on each tick of this test; burn_in does the same.
        fast_rules.opmenu_flippers_from_buttons = 0;
        opmenu_line_append(2, flipper_items[item]);
        if (opmenu_test_cycle(6)) {
            FLIPPER_STATE& f = flippers[item / 2];
            if (item % 2 == 0) f.hold_on = 1;
            else f.power_on = 1;
        }
        break;
    }
    case TEST_CRYSTAL:
        show_state(crystal_items[item]);
        if (item == 1) crystal_turn(CRYSTAL_STEP);
        else if (item == 3) crystal_turn(-CRYSTAL_STEP);
        break;
    case TEST_ARM:
        show_state(arm_items[item]);
        if (item == 1) arm_move();
        break;
    default:
        break;
    }
}

bool blanks_item_line(int32_t group) {
    return group == TEST_ALL_LAMPS || group == TEST_ALL_LAMPS_AND_FLASHERS || group == TEST_SOUND_AND_MUSIC ||
           group == TEST_DISPLAY || group == TEST_CRYSTAL || group == TEST_ARM;
}

// Exercises the outputs together; step advances every 10 cs and cycles through flashers, flippers
// and coils. It also starts the test music, which opmenu_utilities stops once the burn-in is left.
void burn_in() {
    OPMENU_STATE& s = om();
    fast_rules.opmenu_flippers_from_buttons = 0;
    show_state("RUNNING");
    const int32_t step = machine_clock_cs / 10;
    flasher_requests[step % FLASHER_COUNT] = 1;
    FLIPPER_STATE& f = flippers[step % FLIPPER_COUNT];
    f.power_on = 1;
    f.hold_on = 1;
    coil_fire(step % COIL_COUNT, TEST_COIL_DURATION, TEST_COIL_STRENGTH);
    crystal_turn(CRYSTAL_STEP);
    arm_move();
    all_lamps_step();
    display_step();
    sound_step();
    (void)s;
    end_on_any_button();
}

// The burn-in and unknown groups do nothing here.
void run_utility(int32_t group) {
    switch (group) {
    case UTILITY_CLEAR_AUDITS: audit_clear(); break;
    case UTILITY_CLEAR_CREDITS: credits_clear(); break;
    case UTILITY_RESET_HIGH_SCORES: highscore_reset_tables(); break;
    case UTILITY_RESET_GRAND_CHAMPION: highscore_factory_tables(); break;
    case UTILITY_FACTORY_ADJUST: adjust_factory_defaults(); break;
    case UTILITY_FACTORY_RESET: machine_factory_reset(); break;
    default: break;
    }
}

// The flag limits this to music started by sound_step, so music from elsewhere keeps playing.
void stop_test_music() {
    OPMENU_STATE& s = om();
    if (!s.sound_test_music) return;
    music_stop();
    s.sound_test_music = 0;
}

}  // namespace

// Must follow TEST_GROUP order; 6, 4 and 2 match flipper_items, crystal_items and arm_items.
const int32_t opmenu_test_group_counts[OPMENU_TEST_GROUPS] = {
    SWITCH_COUNT, SWITCH_COUNT, COIL_COUNT, FLASHER_COUNT, LAMP_COUNT, 1, 1, 1, 1, 1, 6, 4, 2};

// Returns 1 in the on phase and 0 otherwise, always 0 when stopped. A run mode outside
// STOPPED..RUNNING is reset to STOPPED. Example: timer 46 returns 1 and becomes 48; at 98 it
// becomes 100, wraps to 0, and a RUNNING test over 64 items moves from item 63 to 0.
int32_t opmenu_test_cycle(int32_t count) {
    OPMENU_STATE& s = om();
    s.editable = 1;
    if (s.test_run_mode < OPMENU_TEST_STOPPED || s.test_run_mode > OPMENU_TEST_RUNNING)
        s.test_run_mode = OPMENU_TEST_STOPPED;
    if (s.level == 4) {
        const int32_t p = opmenu_pressed();
        // Next steps forward and previous steps back through the three modes, wrapping.
        if (p & CABINET_MENU_NEXT) s.test_run_mode = (s.test_run_mode + 1) % 3;
        else if (p & CABINET_MENU_PREVIOUS) s.test_run_mode = (s.test_run_mode + 2) % 3;
    } else if (s.test_run_mode == OPMENU_TEST_RUNNING) {
        // Leaving level 4 turns RUNNING into REPEAT, so the item stops advancing once the operator
        // steps out.
        s.test_run_mode = OPMENU_TEST_REPEAT;
    }
    opmenu_line_append(3, run_modes[s.test_run_mode]);
    if (s.test_run_mode == OPMENU_TEST_STOPPED) return 0;
    // on is taken before the timer advances, so the tick at timer 46 is still on.
    const int32_t on = s.test_timer < PULSE_ON_CS ? 1 : 0;
    opmenu_line_append(3, on ? " [X]" : " [ ]");
    s.test_timer += CS_PER_TICK;
    if (s.test_timer >= PULSE_PERIOD_CS) {
        s.test_timer -= PULSE_PERIOD_CS;
        if (s.test_run_mode == OPMENU_TEST_RUNNING && count > 0) s.item = (s.item + 1) % count;
    }
    return on;
}

void opmenu_tests() {
    OPMENU_STATE& s = om();
    opmenu_line_append(0, "TESTS");
    s.group_count = OPMENU_TEST_GROUPS;
    // item < 0 means no item is chosen; the music then stops even within the sound group.
    if (s.group != TEST_SOUND_AND_MUSIC || s.item < 0) stop_test_music();
    if (s.group < 0 || s.group >= OPMENU_TEST_GROUPS) return;
    opmenu_line_append(1, test_titles[s.group]);
    s.item_count = opmenu_test_group_counts[s.group];
    // Done before the item check, so the line is empty even when no item is chosen.
    if (blanks_item_line(s.group)) blank_line(2);
    if (s.item < 0 || s.item >= s.item_count) return;
    test_item(s.group, s.item);
}

void opmenu_utilities() {
    OPMENU_STATE& s = om();
    opmenu_line_append(0, "UTILITIES");
    s.group_count = OPMENU_UTILITY_GROUPS;
    // The burn-in also plays the test music, so it is kept only within that group with an item
    // chosen.
    if (s.group != UTILITY_BURN_IN || s.item < 0) stop_test_music();
    if (s.group < 0 || s.group >= OPMENU_UTILITY_GROUPS) return;
    opmenu_line_append(1, utility_titles[s.group]);
    if (s.group == UTILITY_BURN_IN) {
        s.item_count = 1;
        if (s.item < 0) {
            // Without an item chosen, any music playing is stopped.
            if (music_current() != 0) music_stop();
            return;
        }
        blank_line(2);
        burn_in();
        return;
    }
    // Each reset has two items, passed to opmenu_confirm.
    s.item_count = 2;
    blank_line(2);
    if (s.item < 0 || s.item > 1) return;
    // 0 keeps waiting; 1 runs the reset and marks it done; any other nonzero answer returns to
    // level 2 without running.
    const int32_t answer = opmenu_confirm(s.item);
    if (answer == 1) {
        run_utility(s.group);
        s.operation_complete = 1;
    }
    if (answer != 0) s.level = 2;
}
