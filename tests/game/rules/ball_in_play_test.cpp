// The mode flags the ball in play works out every step for the other rule units, and whether the
// MAGNO SAVE button may fire, on a game the rules' rig has started: each row changes the state a
// little from a plain ball in play and reads one flag.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/machine/game_data.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"
#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"

namespace {

// One row: setup changes the state left by SetUp, flag reads one result of
// rules_mode_flags_update, and expected is the value it must have.
struct FlagCase {
    const char* name;
    std::function<void(PLAYER_STATE&)> setup;
    int32_t (*flag)();
    int32_t expected;
};

// Plain functions over the globals, so that each row can name the flag it reads through a function
// pointer.
int32_t lock_lit_flag() { return lock_lit; }
int32_t time_travel_ready_flag() { return time_travel_ready; }
int32_t awards_allowed_flag() { return awards_allowed; }
int32_t exploring_enabled_flag() { return exploring_enabled; }
int32_t lock_one_at_a_time_flag() { return lock_one_at_a_time; }
int32_t drops_timeout_enabled_flag() { return drops_timeout_enabled; }
// Called after the update, like the other readers, so it sees the row's state.
int32_t magnosave_available() { return rules_magnosave_available(); }

class ModeFlags : public ::testing::TestWithParam<FlagCase> {
protected:
    // Starts a game through the rig script with seed 3 and lets it play 6 seconds, then requires
    // the ball to be in play.
    void SetUp() override {
        const std::string script =
            "seed 3\nset adjustment 13 = 0\nset adjustment 23 = 0\nwait until machine = attract within 10s\n"
            "tap START\nlaunch\nwait 6s\n";
        std::string report;
        ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
        ASSERT_EQ(rules_game_state, GAME_STATE_BALL_IN_PLAY);
        // A plain ball in play in zone 1: one lock lit, nothing locked, no mode.
        PLAYER_STATE& p = player();
        // Zone 1 with locks_lit 1 and balls_locked 0 gives one lock more lit than locked, which is
        // the state the lock rows change.
        p.time_zone = 1;
        p.lit_continent = 3;
        p.locks_lit = 1;
        fast_rules.balls_locked = 0;
        // A lit MAGNO SAVE, so that the magnosave rows each remove one condition.
        p.magnosave_state = 1;
    }
};

TEST_P(ModeFlags, FollowTheStateOfPlay) {
    const FlagCase& c = GetParam();
    c.setup(player());
    // The update runs after each row's setup, so every flag is worked out from that row's state.
    rules_mode_flags_update();
    EXPECT_EQ(c.flag(), c.expected);
}

// Setup for rows that read a flag in the plain state from SetUp.
void nothing(PLAYER_STATE&) {}
// Both time drives at 5 are a full charge; the row with 4 on the right side shows that anything
// less is not ready.
void charged(PLAYER_STATE& p) {
    p.time_drive_left = 5;
    p.time_drive_right = 5;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ModeFlags,
    ::testing::Values(
        FlagCase{"LockLitWithMoreLitThanLocked", nothing, lock_lit_flag, 1},
        FlagCase{"NoLockInZoneZero", [](PLAYER_STATE& p) { p.time_zone = 0; }, lock_lit_flag, 0},
        FlagCase{"NoLockWithAllLitLocked", [](PLAYER_STATE&) { fast_rules.balls_locked = 1; }, lock_lit_flag, 0},
        FlagCase{"NoLockOnTheDoubleComboStep", [](PLAYER_STATE&) { combo_step = 2; }, lock_lit_flag, 0},
        FlagCase{"NoLockWhileRefused", [](PLAYER_STATE&) { lock_refuse_timer = 200; }, lock_lit_flag, 0},
        FlagCase{"LockWithSuperSpinnerJustBelow100", [](PLAYER_STATE&) { super_spinner_timer = 98; }, lock_lit_flag, 1},
        FlagCase{"NoLockWithSuperSpinnerAt100", [](PLAYER_STATE&) { super_spinner_timer = 100; }, lock_lit_flag, 0},
        FlagCase{"NoLockDuringAQuickshot", [](PLAYER_STATE&) { quickshot_timer = 1700; }, lock_lit_flag, 0},
        FlagCase{"TimeTravelNotReadyBelowFullCharge",
                 [](PLAYER_STATE& p) {
                     p.time_drive_left = 5;
                     // One short on the right side, so time travel is not ready.
                     p.time_drive_right = 4;
                 },
                 time_travel_ready_flag, 0},
        FlagCase{"TimeTravelReadyWithBothCharges", charged, time_travel_ready_flag, 1},
        FlagCase{"TimeTravelReadyForTheChosenZoneWithThreeLocked",
                 [](PLAYER_STATE& p) {
                     charged(p);
                     fast_rules.balls_locked = 3;
                     // With three balls locked and destination 3 chosen, the flag reads 2 instead
                     // of 1.
                     p.lock_destination = 3;
                 },
                 time_travel_ready_flag, 2},
        FlagCase{"AHeldFragmentTurnsTheTwoBackToNone",
                 [](PLAYER_STATE& p) {
                     charged(p);
                     fast_rules.balls_locked = 3;
                     p.lock_destination = 3;
                     // Holding the fragment at index 1 drops the 2 to 0, not to 1.
                     p.fragment_collected[1] = 1;
                 },
                 time_travel_ready_flag, 0},
        FlagCase{"NoTimeTravelWhileASelectionAwaits",
                 [](PLAYER_STATE& p) {
                     charged(p);
                     // Even with a full charge, a selection waiting for confirmation keeps time
                     // travel off.
                     selection_awaiting_confirm = 1;
                 },
                 time_travel_ready_flag, 0},
        FlagCase{"AwardsAllowedInPlainPlay", nothing, awards_allowed_flag, 1},
        FlagCase{"NoAwardsDuringRampRampage", [](PLAYER_STATE&) { ramp_rampage_timer = 6000; }, awards_allowed_flag, 0},
        FlagCase{"NoExploringOnTheTripleComboStep", [](PLAYER_STATE&) { combo_step = 3; }, exploring_enabled_flag, 0},
        FlagCase{"NoExploringWithNothingLeft", [](PLAYER_STATE& p) { p.lit_continent = 8; }, exploring_enabled_flag, 0},
        FlagCase{"OneLockOnlyAfterAFrenzyAtDifficulty1",
                 [](PLAYER_STATE&) { game_data_state.adjust_snapshot[31] = 1; }, lock_one_at_a_time_flag, 0},
        FlagCase{"OneLockAfterAFrenzyAtDifficulty1",
                 [](PLAYER_STATE& p) {
                     game_data_state.adjust_snapshot[31] = 1;
                     // At difficulty 1 one frenzy played is enough to allow only one lock at a
                     // time; the row before it, with none played, reads 0.
                     p.frenzies_played = 1;
                 },
                 lock_one_at_a_time_flag, 1},
        FlagCase{"DropTimeoutAlwaysAtDifficulty2",
                 [](PLAYER_STATE&) { game_data_state.adjust_snapshot[32] = 2; }, drops_timeout_enabled_flag, 1},
        FlagCase{"DropTimeoutNeverAtDifficulty0",
                 [](PLAYER_STATE& p) {
                     game_data_state.adjust_snapshot[32] = 0;
                     // At difficulty 0 the drop timeout stays off even after three QUICKSHOT
                     // MANIAs.
                     p.quickshot_manias_played = 3;
                 },
                 drops_timeout_enabled_flag, 0},
        FlagCase{"MagnosaveAvailableWhenLit", nothing, magnosave_available, 1},
        FlagCase{"NoMagnosaveWhenNoneIsLit", [](PLAYER_STATE& p) { p.magnosave_state = 0; }, magnosave_available, 0},
        FlagCase{"NoMagnosaveWhileCooling", [](PLAYER_STATE&) { magnosave_cooldown = 2; }, magnosave_available, 0},
        FlagCase{"NoMagnosaveWithABallInTheShooterLane", [](PLAYER_STATE&) { ball_awaiting_launch = 1; },
                 magnosave_available, 0},
        FlagCase{"NoMagnosaveWhenTilted", [](PLAYER_STATE&) { tilted = 1; }, magnosave_available, 0}),
    [](const ::testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

}  // namespace
