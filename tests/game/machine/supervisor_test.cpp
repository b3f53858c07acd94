/*
 * Tests the machine supervisor: power-up into attract, credits and the knocker, the start and
 * abandon buttons, counting balls home, the DMD overlay timer, switch edges, and the stored clock
 * with its packed dates. MachineTest drives simulation ticks; a machine tick falls every 21 of
 * them and adds 2 centiseconds to the machine clock. Most tests run to simulation tick 3000 so the
 * machine sits in attract, then set globals or the headless cabinet controls, run machine ticks,
 * and check globals and the recorded trace.
 */
#include <gtest/gtest.h>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_clock.h"
#include "game/machine/supervisor.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "machine_test_support.h"

namespace {

using machine_test::MachineTest;

// Attract is entered at simulation tick 2111 = 11 + 100 × 21, which is machine tick 101, or 202
// centiseconds.
TEST_F(MachineTest, PowerUpReachesAttractOnTheMachineTickAt202Centiseconds) {
    // Machine ticks fall on simulation ticks 11, 32, 53, ... (every 21 ticks).
    run_until_tick(3000);
    const auto changes = trace.of_kind(MACHINE_TRACE_STATE_CHANGE);
    // In the first 3000 ticks the machine changes state exactly twice: from init into the power-up
    // test, then into attract.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].tick, 11u);
    EXPECT_EQ(changes[0].a, MACHINE_STATE_INIT);
    EXPECT_EQ(changes[0].b, MACHINE_STATE_POWER_UP_TEST);
    EXPECT_EQ(changes[1].tick, 2111u);  // machine tick 101
    EXPECT_EQ(changes[1].b, MACHINE_STATE_ATTRACT);
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    EXPECT_EQ(start_button_mode, START_BUTTON_START_GAME);
    // Returning to attract saves the record; the init stopped the music first.
    EXPECT_GE(headless.game_data_file.saves, 1);
    // The first music stop is traced on tick 11, the same tick the init state is left.
    EXPECT_EQ(trace.of_kind(MACHINE_TRACE_MUSIC_STOP).front().tick, 11u);
}

// One machine tick brings the clock to 2 cs with every lamp lit and every flasher requested; after
// 49 ticks (98 cs) they are still lit, and the 50th tick at 100 cs turns them off, sets GI to full
// and lights the backbox while staying in the power-up test.
TEST_F(MachineTest, PowerUpLightsEverythingForOneSecondThenClearsIt) {
    run_machine_ticks(1);
    EXPECT_EQ(machine_clock_cs, 2);
    for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) ASSERT_NE(lamp_outputs[lamp], 0) << lamp;
    for (int32_t flasher = 0; flasher < FLASHER_COUNT; ++flasher) EXPECT_EQ(flasher_requests[flasher], 1);
    run_machine_ticks(48);
    EXPECT_EQ(machine_clock_cs, 98);
    EXPECT_NE(lamp_outputs[LAMP_SHOOT_AGAIN], 0);
    run_machine_ticks(1);  // 100 cs
    for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) ASSERT_EQ(lamp_outputs[lamp], 0) << lamp;
    EXPECT_EQ(gi_level, GI_LEVEL_FULL);
    EXPECT_EQ(backbox_light, 1);
    EXPECT_EQ(machine_state, MACHINE_STATE_POWER_UP_TEST);
}

// Two credits give two knocker fires with the same arguments, 37 machine ticks apart, which is 777
// simulation ticks, after which no knock is left pending.
TEST_F(MachineTest, TwoCreditsFireTheKnockerTwice74CentisecondsApart) {
    run_until_tick(3000);
    credits_add(2);
    EXPECT_EQ(game_data.credits, 2);
    run_machine_ticks(100);
    const auto fires = trace.of_kind(MACHINE_TRACE_COIL_FIRE);
    ASSERT_EQ(fires.size(), 2u);
    for (const MACHINE_TRACE_EVENT& fire : fires) {
        EXPECT_EQ(fire.a, COIL_KNOCKER);
        EXPECT_EQ(fire.b, 50);
        EXPECT_EQ(fire.c, 390);
    }
    // 37 machine ticks of 21 simulation ticks: 74 centiseconds.
    EXPECT_EQ(fires[1].tick - fires[0].tick, 37u * 21u);
    EXPECT_EQ(knocker_pending, 0);
}

// The delay of 20 runs out after 10 machine ticks, matching 20 centiseconds at 2 per tick.
TEST_F(MachineTest, KnockerWaitsForTheDelayOfKeepMax) {
    run_until_tick(3000);
    credits_add_keep_max(1, 20);
    run_machine_ticks(9);
    EXPECT_TRUE(trace.of_kind(MACHINE_TRACE_COIL_FIRE).empty());
    run_machine_ticks(1);  // the timer reaches 0 on the tenth tick and the knock fires
    EXPECT_EQ(trace.of_kind(MACHINE_TRACE_COIL_FIRE).size(), 1u);
}

// Holding fire and start adds 2 cs per machine tick: after 50 ticks the count is exactly 100 and
// the game goes on, while the 51st tick passes 100 and abandons the game back to attract.
TEST_F(MachineTest, FireAndStartHeldInAGameAbandonItOnTheFiftyFirstTick) {
    run_until_tick(3000);
    machine_state = MACHINE_STATE_GAME;
    headless.controls.word = CABINET_FIRE | CABINET_START;
    run_machine_ticks(50);
    EXPECT_EQ(game_abort_hold_cs, 100);
    EXPECT_EQ(machine_state, MACHINE_STATE_GAME);
    run_machine_ticks(1);
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    EXPECT_FALSE(trace.of_kind(MACHINE_TRACE_MUSIC_STOP).empty());
}

// Dropping start for one tick resets the count to 0, so 50 more held ticks only reach 100 again
// and the game continues.
TEST_F(MachineTest, LettingGoOfEitherButtonRestartsTheAbandonCount) {
    run_until_tick(3000);
    machine_state = MACHINE_STATE_GAME;
    headless.controls.word = CABINET_FIRE | CABINET_START;
    run_machine_ticks(40);
    headless.controls.word = CABINET_FIRE;
    run_machine_ticks(1);
    EXPECT_EQ(game_abort_hold_cs, 0);
    headless.controls.word = CABINET_FIRE | CABINET_START;
    run_machine_ticks(50);
    EXPECT_EQ(machine_state, MACHINE_STATE_GAME);
}

TEST_F(MachineTest, StartWithoutTenBallsHomePlaysTheLocatingBallsSound) {
    run_until_tick(3000);
    // Moving ball 0 into the scoop leaves nine balls home, one short of what a start needs.
    ball_set_state(0, BALL_IN_TOP_SCOOP);  // out of the trough: nine balls home
    // Clearing the trace leaves only the sound caused by the start press to be counted.
    trace.entries.clear();
    headless.controls.word = CABINET_START;
    run_machine_ticks(1);
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    const auto plays = trace.of_kind(MACHINE_TRACE_SOUND_PLAY);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].a, SOUND_LOCATING_BALLS);
    EXPECT_EQ(plays[0].b, 0);
    EXPECT_EQ(plays[0].c, 32);
    EXPECT_EQ(plays[0].d, 668);
    // The press is seen once: holding start does not repeat it.
    run_machine_ticks(20);
    EXPECT_EQ(trace.of_kind(MACHINE_TRACE_SOUND_PLAY).size(), 1u);
}

TEST_F(MachineTest, StartWithTenBallsHomeBeginsAGame) {
    run_until_tick(3000);
    // After power-up all ten trough switches are closed, so the count reaches ten and start begins
    // a game.
    for (int32_t sw = SWITCH_TROUGH_1; sw <= SWITCH_TROUGH_10; ++sw) EXPECT_EQ(switch_levels[sw], 1) << sw;
    EXPECT_EQ(machine_count_balls_home(), 10);
    headless.controls.word = CABINET_START;
    run_machine_ticks(1);
    EXPECT_EQ(machine_state, MACHINE_STATE_GAME);
}

TEST_F(MachineTest, StartIsRefusedWhileALockTubesReleaseCoilFires) {
    run_until_tick(3000);
    // Two balls wait in the lock tube; the upper one's release is blocked by the lower one.
    for (int32_t n = 0; n < 2; ++n) {
        // Ball 0 goes into tube 1 and ball 1 into tube 2, each at the exact height of its floor,
        // so the lock switches close without the balls moving.
        ball_set_state(n, BALL_LOCK_TUBE_1 + n);
        balls[n].x = 0xA86C6;
        balls[n].y = 0xE331C8;
        balls[n].z = n == 0 ? 774631 : 1712086;  // resting on their floors
    }
    coil_fire(COIL_LOCK_RELEASE_2, 100, 390);
    run_machine_ticks(10);
    ASSERT_EQ(switch_levels[SWITCH_LOCK_1], 1);
    ASSERT_EQ(switch_levels[SWITCH_LOCK_2], 1);
    EXPECT_EQ(machine_count_balls_home(), 9);
    headless.controls.word = CABINET_START;
    run_machine_ticks(1);
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    // The refused start leaves ball 1 still in lock tube 2.
    EXPECT_EQ(ball_find_in_state(BALL_LOCK_TUBE_2), 1);  // still blocked
}

// Fire is held for two ticks before start joins it, and that order opens the operator menu without
// playing the locating-balls sound.
TEST_F(MachineTest, FireHeldWithStartPressedInAttractOpensTheOperatorMenu) {
    run_until_tick(3000);
    headless.controls.word = CABINET_FIRE;
    run_machine_ticks(2);
    headless.controls.word = CABINET_FIRE | CABINET_START;
    run_machine_ticks(1);
    EXPECT_EQ(machine_state, MACHINE_STATE_OPERATOR_MENU);
    EXPECT_TRUE(trace.of_kind(MACHINE_TRACE_SOUND_PLAY).empty());
    // The next frame polls in the menu's input mode, where start stays blocked until released.
    machine_run_ticks(1);
    EXPECT_EQ(cabinet_input_get_mode(), CABINET_MODE_OPERATOR_MENU);
    EXPECT_EQ(cabinet_input.current & CABINET_START, 0);
}

// Eight trough switches, the plunger lane and one lock-tube switch count 8 + 1 + 1 = 10, and the
// magno-lock switch adds nothing.
TEST_F(MachineTest, CountsBallsHomeFromTroughPlungerAndLockTubes) {
    for (int32_t& level : switch_levels) level = 0;
    EXPECT_EQ(machine_count_balls_home(), 0);
    for (int32_t sw = SWITCH_TROUGH_1; sw <= SWITCH_TROUGH_8; ++sw) switch_levels[sw] = 1;
    switch_levels[SWITCH_PLUNGER_LANE] = 1;
    switch_levels[SWITCH_LOCK_2] = 1;
    switch_levels[SWITCH_MAGNO_LOCK] = 1;  // not a lock tube
    EXPECT_EQ(machine_count_balls_home(), 10);
}

// Outside a game the overlay is always wanted; inside one, an effect drains the timer by 20 per
// tick, so eight ticks empty it. Once the effect ends, the overlay stays wanted for 149 ticks,
// drops on the 150th, and the timer is back at DMD_OVERLAY_TIMER_MAX. dmd_overlay_request forces
// it on.
TEST_F(MachineTest, OverlayShowsOutsideAGameAndFor149TicksAfterAnEffectInOne) {
    run_until_tick(3000);
    EXPECT_EQ(dmd_overlay_wanted(), 1);

    machine_state = MACHINE_STATE_GAME;
    dmd_effect_state.id = 20;
    dmd_effect_state.time = -1;  // shown until replaced
    run_machine_ticks(8);  // an effect takes the timer down by 20 a tick
    EXPECT_EQ(dmd_overlay_timer, 0);
    EXPECT_EQ(dmd_overlay_wanted(), 1);

    dmd_effect_state.id = 0;
    for (int32_t tick = 1; tick <= 149; ++tick) {
        run_machine_ticks(1);
        ASSERT_EQ(dmd_overlay_wanted(), 1) << tick;
    }
    run_machine_ticks(1);
    EXPECT_EQ(dmd_overlay_wanted(), 0);
    EXPECT_EQ(dmd_overlay_timer, DMD_OVERLAY_TIMER_MAX);

    // A fresh effect from a full timer shows the overlay within eight ticks.
    dmd_effect_state.id = 5;
    dmd_effect_state.time = -1;
    run_machine_ticks(7);
    EXPECT_EQ(dmd_overlay_wanted(), 0);
    run_machine_ticks(1);
    EXPECT_EQ(dmd_overlay_wanted(), 1);
    dmd_overlay_request();
    EXPECT_EQ(dmd_overlay_wanted(), 1);
}

// Closing a switch raises its edge on the first tick only, and opening it raises none, so the
// trace holds a single edge for the whole press.
TEST_F(MachineTest, HeldSwitchShowsOneEdgeAndSwitchEdgesAreTraced) {
    run_until_tick(3000);
    trace.entries.clear();
    headless.controls.word = CABINET_LEFT_FLIPPER;
    run_machine_ticks(1);
    EXPECT_EQ(switch_levels[SWITCH_LEFT_FLIPPER], 1);
    EXPECT_EQ(switch_edges[SWITCH_LEFT_FLIPPER], 1);
    run_machine_ticks(5);
    EXPECT_EQ(switch_levels[SWITCH_LEFT_FLIPPER], 1);
    EXPECT_EQ(switch_edges[SWITCH_LEFT_FLIPPER], 0);
    headless.controls.word = 0;
    run_machine_ticks(1);
    EXPECT_EQ(switch_levels[SWITCH_LEFT_FLIPPER], 0);
    EXPECT_EQ(switch_edges[SWITCH_LEFT_FLIPPER], 0);  // no opening edges
    const auto edges = trace.of_kind(MACHINE_TRACE_SWITCH_EDGE);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].a, SWITCH_LEFT_FLIPPER);
}

// Each second takes 50 machine ticks of 2 cs, so 59 seconds raise the power-on audit and the
// stored seconds to 59; the 60th second rolls the stored stamp on by one minute.
TEST_F(MachineTest, PowerOnAuditAndTheStoredClockCountSeconds) {
    const int32_t stamp = game_data.stamps[STAMP_CURRENT_TIME];
    EXPECT_EQ(stamp, date_pack(2024, 5, 1, 12, 0));
    run_machine_ticks(50 * 59);
    EXPECT_EQ(game_data.audits[AUDIT_POWER_ON_SECONDS], 59);
    EXPECT_EQ(game_data.clock_stamp_seconds, 59);
    // With the host clock unreadable, the re-sync in attract cannot overwrite the stamp, so only
    // the counted minute moves it.
    headless.host.clock_readable = false;  // keep the attract re-sync from moving the stamp
    run_machine_ticks(50);
    EXPECT_EQ(game_data.audits[AUDIT_POWER_ON_SECONDS], 60);
    EXPECT_EQ(game_data.stamps[STAMP_CURRENT_TIME], date_pack(2024, 5, 1, 12, 1));
}

TEST(MachineClock, PacksDatesAsTheAuditStampsStoreThem) {
    // Fields are packed as year - 1997 from bit 20, month - 1 from bit 16, day - 1 from bit 11,
    // hour from bit 6 and minute in the low 6 bits, so 1997-03-19 00:00 is (2 << 16) | (18 << 11).
    EXPECT_EQ(date_pack(1997, 1, 1, 0, 0), 0);
    EXPECT_EQ(date_pack(1997, 3, 19, 0, 0), (2 << 16) | (18 << 11));
    EXPECT_EQ(date_pack(2024, 12, 31, 23, 59), (27 << 20) | (11 << 16) | (30 << 11) | (23 << 6) | 59);
    EXPECT_EQ(date_pack(1990, 1, 1, 0, 0), 0);  // years before 1997 count as 1997
    const MACHINE_DATE date = date_unpack(date_pack(2031, 7, 4, 9, 45));
    EXPECT_EQ(date.year, 2031);
    EXPECT_EQ(date.month, 7);
    EXPECT_EQ(date.day, 4);
    EXPECT_EQ(date.hour, 9);
    EXPECT_EQ(date.minute, 45);
    EXPECT_GT(date_pack(100000, 99, 99, 99, 99), 0);  // clamped, never negative
}

// The cases cover each carry in turn: minute, hour, a 30-day and a 31-day month, February in 2023
// and in the leap year 2024, 2100 which is not a leap year, and the year end.
TEST(MachineClock, MinuteCarriesThroughHoursDaysMonthsAndLeapYears) {
    struct CARRY_CASE {
        MACHINE_DATE from;
        MACHINE_DATE to;
    };
    const CARRY_CASE cases[] = {
        {{2024, 5, 1, 12, 0}, {2024, 5, 1, 12, 1}},
        {{2024, 5, 1, 12, 59}, {2024, 5, 1, 13, 0}},
        {{2024, 4, 30, 23, 59}, {2024, 5, 1, 0, 0}},
        {{2024, 1, 31, 23, 59}, {2024, 2, 1, 0, 0}},
        {{2023, 2, 28, 23, 59}, {2023, 3, 1, 0, 0}},
        {{2024, 2, 28, 23, 59}, {2024, 2, 29, 0, 0}},
        {{2024, 2, 29, 23, 59}, {2024, 3, 1, 0, 0}},
        {{2100, 2, 28, 23, 59}, {2100, 3, 1, 0, 0}},
        {{2024, 12, 31, 23, 59}, {2025, 1, 1, 0, 0}},
    };
    for (const CARRY_CASE& c : cases) {
        const int32_t from = date_pack(c.from.year, c.from.month, c.from.day, c.from.hour, c.from.minute);
        const int32_t to = date_pack(c.to.year, c.to.month, c.to.day, c.to.hour, c.to.minute);
        EXPECT_EQ(date_add_minute(from), to) << c.from.year << "-" << c.from.month << "-" << c.from.day;
    }
}

TEST_F(MachineTest, ReturnToAttractTakesTheClockAndStopsTheMachineSounds) {
    run_until_tick(3000);
    headless.host.clock = MACHINE_CALENDAR_TIME{2025, 1, 2, 3, 4, 5};
    trace.entries.clear();
    // Returning to attract copies the host clock into the stamp to the minute, dropping the
    // seconds, stops five sounds numbered 666 to 670, and sets the start button to do nothing.
    machine_return_to_attract();
    EXPECT_EQ(game_data.stamps[STAMP_CURRENT_TIME], date_pack(2025, 1, 2, 3, 4));
    const auto stops = trace.of_kind(MACHINE_TRACE_SOUND_STOP);
    ASSERT_EQ(stops.size(), 5u);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(stops[static_cast<size_t>(i)].b, 666 + i);
    EXPECT_EQ(start_button_mode, START_BUTTON_NOTHING);

    // The game-over path leaves the stamp alone.
    headless.host.clock = MACHINE_CALENDAR_TIME{2026, 1, 1, 0, 0, 0};
    machine_state = MACHINE_STATE_GAME;
    machine_game_over_to_attract();
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    EXPECT_EQ(game_data.stamps[STAMP_CURRENT_TIME], date_pack(2025, 1, 2, 3, 4));
}

}  // namespace
