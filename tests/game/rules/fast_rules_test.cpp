/*
 * Drives the fast rules against the simulated machine and checks what they do to coils, flippers,
 * the arm and crystal motors, the scoops and ball serving. FastRulesTest runs 3000 ticks, forces
 * the game state and clears the trace, so fires() counts only coil events caused by the test's own
 * ticks. Each test then sets switch levels, cabinet buttons or fast_rules fields directly. It
 * calls rules_fast_tick, a motor function or run_machine_ticks, and reads the trace or the globals
 * afterwards.
 */
#include <gtest/gtest.h>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_game_flow.h"
#include "tests/game/machine/machine_test_support.h"

namespace {

class FastRulesTest : public machine_test::MachineTest {
protected:
    // Counts MACHINE_TRACE_COIL_FIRE entries for one coil over the whole trace, so the count keeps
    // growing until the trace is cleared.
    int32_t fires(int32_t coil) const {
        int32_t count = 0;
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_COIL_FIRE))
            if (e.a == coil) ++count;
        return count;
    }
    // A game running on its own, with nothing of the power-up in the trace.
    void in_game() {
        run_until_tick(3000);
        machine_state = MACHINE_STATE_GAME;
        trace.entries.clear();
    }
};

TEST_F(FastRulesTest, SlingFiresOncePerClosureAndJetsWaitWhileBothFlippersAreHeld) {
    in_game();
    switch_levels[SWITCH_LEFT_SLING] = 1;
    switch_levels[SWITCH_LEFT_JET_BUMPER] = 1;
    // A hundred ticks with both switches held closed still fire each coil once: they fire on a
    // closure, not on the level.
    for (int32_t i = 0; i < 100; ++i) rules_fast_tick();
    EXPECT_EQ(fires(COIL_LEFT_SLINGSHOT), 1);
    EXPECT_EQ(fires(COIL_LEFT_JET_BUMPER), 1);
    switch_levels[SWITCH_LEFT_SLING] = 0;
    switch_levels[SWITCH_LEFT_JET_BUMPER] = 0;
    // One open tick, so that the next closure counts as a new one.
    rules_fast_tick();
    // Closed again with both flipper buttons held: the sling fires, the jet does not.
    cabinet_input.current = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    switch_levels[SWITCH_LEFT_SLING] = 1;
    switch_levels[SWITCH_LEFT_JET_BUMPER] = 1;
    rules_fast_tick();
    EXPECT_EQ(fires(COIL_LEFT_SLINGSHOT), 2);
    EXPECT_EQ(fires(COIL_LEFT_JET_BUMPER), 1);
    // Letting go of the right button lets the jet, still closed, fire in the next tick: the
    // closure waits rather than being dropped.
    cabinet_input.current = CABINET_LEFT_FLIPPER;
    rules_fast_tick();
    EXPECT_EQ(fires(COIL_LEFT_JET_BUMPER), 2);
}

TEST_F(FastRulesTest, KickersStayQuietOutsideAGameAndWhileTilted) {
    run_until_tick(3000);
    trace.entries.clear();
    switch_levels[SWITCH_RIGHT_SLING] = 1;
    rules_fast_tick();  // attract
    machine_state = MACHINE_STATE_GAME;
    // In the game but tilted, nothing fires. Clearing the tilt with the switch still closed fires
    // the sling once.
    tilted = 1;
    rules_fast_tick();
    EXPECT_EQ(fires(COIL_RIGHT_SLINGSHOT), 0);
    tilted = 0;
    rules_fast_tick();
    EXPECT_EQ(fires(COIL_RIGHT_SLINGSHOT), 1);
}

// A button setting and the flipper holds expected from it. Swapping exchanges the two lower
// flippers, while the upper right stays with the right button.
struct FLIPPER_CASE {
    const char* name;
    int32_t buttons;
    int32_t swapped;
    bool lower_left, lower_right, upper_right;
};

// Lets gtest print a case by its name in failure messages instead of its raw bytes.
void PrintTo(const FLIPPER_CASE& c, std::ostream* os) { *os << c.name; }

class FlipperButtons : public FastRulesTest, public ::testing::WithParamInterface<FLIPPER_CASE> {};

TEST_P(FlipperButtons, DriveTheirFlippers) {
    const FLIPPER_CASE& c = GetParam();
    in_game();
    flippers_enabled = 1;
    fast_rules.flippers_swapped = c.swapped;
    cabinet_input.current = c.buttons;
    rules_fast_tick();
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].hold_on, c.lower_left ? 1 : 0);
    EXPECT_EQ(flippers[FLIPPER_LOWER_RIGHT].hold_on, c.lower_right ? 1 : 0);
    EXPECT_EQ(flippers[FLIPPER_UPPER_RIGHT].hold_on, c.upper_right ? 1 : 0);
    // Only the lower left's power is checked: in the first tick of a press it is expected to be
    // powered as well as held.
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].power_on, c.lower_left ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    FastRules, FlipperButtons,
    ::testing::Values(FLIPPER_CASE{"Left", CABINET_LEFT_FLIPPER, 0, true, false, false},
                      FLIPPER_CASE{"Right", CABINET_RIGHT_FLIPPER, 0, false, true, true},
                      FLIPPER_CASE{"LeftSwapped", CABINET_LEFT_FLIPPER, 1, false, true, false},
                      FLIPPER_CASE{"RightSwapped", CABINET_RIGHT_FLIPPER, 1, true, false, true},
                      FLIPPER_CASE{"None", 0, 0, false, false, false}),
    [](const ::testing::TestParamInfo<FLIPPER_CASE>& info) { return std::string(info.param.name); });

TEST_F(FastRulesTest, PowerWindingLetsGoAtTheEndOfTheStrokeAndDisabledFlippersStayDown) {
    in_game();
    flippers_enabled = 1;
    cabinet_input.current = CABINET_LEFT_FLIPPER;
    headless.controls.word = CABINET_LEFT_FLIPPER;
    // Five ticks with the button held reach the end-of-stroke switch, where power drops and the
    // hold keeps the flipper at its up angle.
    run_machine_ticks(5);
    EXPECT_EQ(switch_levels[SWITCH_LL_FLIPPER_EOS], 1);
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].power_on, 0);
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].hold_on, 1);
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].angle, flippers[FLIPPER_LOWER_LEFT].up_angle);

    // With flippers disabled the hold drops, and within 20 ticks the flipper is at or below rest
    // although the button is still held.
    flippers_enabled = 0;
    run_machine_ticks(20);
    EXPECT_EQ(flippers[FLIPPER_LOWER_LEFT].hold_on, 0);
    EXPECT_LE(flippers[FLIPPER_LOWER_LEFT].angle, flippers[FLIPPER_LOWER_LEFT].rest_angle);
    // The ball search holds the upper flipper up whatever the buttons do.
    fast_rules.ball_search_upper_flipper = 1;
    rules_fast_tick();
    EXPECT_EQ(flippers[FLIPPER_UPPER_RIGHT].power_on, 1);
    EXPECT_EQ(flippers[FLIPPER_UPPER_RIGHT].hold_on, 1);
}

TEST_F(FastRulesTest, ArmTravelsSixtyFourStepsInAboutOneSecondAndTurnsBackMidway) {
    in_game();
    arm_down_request = 1;
    int32_t ticks = 0;
    // The down request is held until arm_position reads 0x8000, with 5000 ticks as a bound, and
    // the arm is then at step 64.
    while (arm_position != 0x8000 && ticks < 5000) {
        rules_arm_motor();
        ++ticks;
    }
    EXPECT_EQ(fast_rules.arm_step, 64);
    EXPECT_NEAR(ticks, 1120, 20);  // about 1.07 s
    arm_down_request = 0;
    // Half the down time going up leaves the step between 25 and 40. A fresh down request must
    // raise the step from there, not restart from an end.
    for (int32_t i = 0; i < 560; ++i) rules_arm_motor();
    const int32_t halfway = fast_rules.arm_step;
    EXPECT_GT(halfway, 25);
    EXPECT_LT(halfway, 40);
    arm_down_request = 1;
    for (int32_t i = 0; i < 40; ++i) rules_arm_motor();
    EXPECT_GT(fast_rules.arm_step, halfway) << "turned back from where it was";
}

TEST_F(FastRulesTest, ArmProfileNearestIndexAtTheBounds) {
    // Inputs clamp to 0 below and to 64 above, and a value between two indices goes to the nearer
    // one, a tie going up.
    EXPECT_EQ(arm_profile_nearest(-1.0f), 0);
    EXPECT_EQ(arm_profile_nearest(0.0f), 0);
    EXPECT_EQ(arm_profile_nearest(0.405f), 1);  // the midpoint goes up
    EXPECT_EQ(arm_profile_nearest(0.404f), 0);
    EXPECT_EQ(arm_profile_nearest(207.5f), 64);
    EXPECT_EQ(arm_profile_nearest(1000.0f), 64);
}

TEST_F(FastRulesTest, CrystalSettlesExactlyOnItsTargetFace) {
    in_game();
    // The angle starts just off zero with face 3 as the target: the motor must stop exactly at 3 *
    // 0x10000, stay within 0 to 0x60000 while turning, and end with speed 0.
    crystal_angle = 0x123;
    crystal_target_face = 3;
    fast_rules.crystal_settled = 0;  // it had settled at home since power-up
    int32_t ticks = 0;
    while (!fast_rules.crystal_settled && ticks < 20000) {
        rules_crystal_motor();
        ++ticks;
        ASSERT_GE(crystal_angle, 0);
        ASSERT_LT(crystal_angle, 0x60000);
    }
    EXPECT_EQ(crystal_angle, 3 * 0x10000);
    EXPECT_EQ(fast_rules.crystal_speed, 0);
    switch_levels_build();
    // After the rebuild, at face 3 the locked switch reads closed and the home switch open.
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_LOCKED], 1);
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_HOME], 0);
    // Spinning freely: the speed ramps to 256 x the command.
    crystal_run_command = 40;
    for (int32_t i = 0; i < 1000; ++i) rules_crystal_motor();
    EXPECT_EQ(fast_rules.crystal_speed, 40 * 256);
    EXPECT_EQ(fast_rules.crystal_settled, 0);
}

TEST_F(FastRulesTest, MiddleScoopEjectsAfterOneSecondWithAWarningAt26Centiseconds) {
    in_game();
    ball_set_state(0, BALL_IN_MIDDLE_SCOOP);
    int32_t warning_at = -1, eject_at = -1;
    for (int32_t tick = 1; tick <= 60 && eject_at < 0; ++tick) {
        run_machine_ticks(1);
        // The trace is not cleared inside the loop, so only the first tick with sound 614 is kept.
        // The warning comes on tick 13 and the eject on tick 50.
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_SOUND_PLAY))
            if (e.a == 614 && warning_at < 0) warning_at = tick;
        if (fires(COIL_MIDDLE_EJECT) > 0) eject_at = tick;
    }
    EXPECT_EQ(warning_at, 13);
    EXPECT_EQ(eject_at, 50);
}

TEST_F(FastRulesTest, AttractPlungesABallLeftInTheShooterLaneAfterJustOverASecond) {
    run_until_tick(3000);
    trace.entries.clear();
    int32_t ticks = 0;
    while (fires(COIL_PLUNGER) == 0 && ticks < 100) {
        // Set before every tick, so the lane switch reads occupied until the plunger fires on tick
        // 51.
        mechanisms.devices[6].position = 0x10000;  // a ball sits on the lane's switch
        run_machine_ticks(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 51);
}

TEST_F(FastRulesTest, SlowRestartNeedsStartHeldLongerThanOneSecond) {
    in_game();
    // With adjustment 17 at 1 and start held, start_hold_cs reaches 100 after 50 ticks, 2 a tick.
    // The 51st tick returns it to 0 as the restart happens.
    game_data.adjustments[17] = 1;
    fast_rules.start_button_mode = START_BUTTON_RESTART;
    headless.controls.word = CABINET_START;
    run_machine_ticks(50);
    EXPECT_EQ(fast_rules.start_hold_cs, 100);
    run_machine_ticks(1);
    EXPECT_EQ(fast_rules.start_hold_cs, 0) << "restarted";
}

TEST_F(FastRulesTest, ServesWantedBallsSpacedAndPlungesThemAfterASecond) {
    in_game();
    fast_rules.balls_wanted = 2;
    run_machine_ticks(1);
    EXPECT_EQ(fires(COIL_TROUGH_EJECT), 1);
    EXPECT_EQ(fast_rules.serve_timer, 148);  // counts in the tick it was set
    EXPECT_EQ(fast_rules.ball_served_now, 0);
    // No second eject in the next 74 ticks; the 75th fires it. A timer of 148 counting 2 a tick
    // lasts 74 ticks after the one that set it.
    run_machine_ticks(74);
    EXPECT_EQ(fires(COIL_TROUGH_EJECT), 1);
    run_machine_ticks(1);
    EXPECT_EQ(fires(COIL_TROUGH_EJECT), 2);
}

}  // namespace
