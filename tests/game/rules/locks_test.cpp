// Locks, the time machine frenzy's jackpot ladder, crystal fragments and the W-A-R-P targets and
// time warps, played tick by tick on a ball in play.
#include "game/rules/rules_awards.h"
#include "game/rules/rules_time_travel.h"
#include "tests/game/rules/explorations_rules_test.h"

namespace {

using rules_test::RulesOnABall;

class Locks : public RulesOnABall {
protected:
    void SetUp() override {
        RulesOnABall::SetUp();
        player().time_zone = 5;
        zone_not_dawn = 1;
        lock_light_progress = lock_light_hold = 0;
        lock_one_at_a_time = 0;
        time_travel_ready = 0;
        ball_hold_timer = 0;
    }

    // A frenzy with three balls in play.
    void start_frenzy() {
        rules_frenzy_start();
        fast_rules.balls_in_play = 3;
    }
};

TEST_F(Locks, SpinnerClosuresInQuickSuccessionLightTheLocks) {
    PLAYER_STATE& p = player();
    // 512 a closure less 2 a tick: sixteen in a row reach 8162, the seventeenth lights.
    for (int32_t i = 0; i < 16; ++i) tick("sw 33");
    EXPECT_EQ(p.locks_lit, 0);
    EXPECT_EQ(lock_light_progress, 16 * 512 - 16 * 2);
    const int32_t lit = audit(53);
    tick("sw 33");
    EXPECT_EQ(p.locks_lit, 3);
    EXPECT_EQ(audit(53), lit + 3);
    EXPECT_EQ(lock_light_progress, 0);
}

TEST_F(Locks, TheOneLockDifficultyLightsOneAtATime) {
    lock_one_at_a_time = 1;
    for (int32_t i = 0; i < 17; ++i) tick("sw 33");
    EXPECT_EQ(player().locks_lit, 1);
}

TEST_F(Locks, ALitLockUnusedLetsNoProgressAccumulate) {
    PLAYER_STATE& p = player();
    p.locks_lit = 1;
    for (int32_t i = 0; i < 40; ++i) tick("sw 33");
    EXPECT_EQ(lock_light_progress, 0);
    EXPECT_EQ(p.locks_lit, 1);
}

TEST_F(Locks, ALockedBallLocksAndHoldsTheProgressForFiveSeconds) {
    PLAYER_STATE& p = player();
    p.locks_lit = 1;
    lock_lit = 1;
    const int64_t before = points();
    tick("middle ramp");
    EXPECT_EQ(p.balls_locked, 1);
    EXPECT_EQ(points() - before, 5000000);
    EXPECT_EQ(lock_pending, 1);
    lock_lit = 0;
    // 250 ticks of hold: closures count for nothing, after it they count again.
    for (int32_t i = 0; i < 249; ++i) tick("sw 33");  // with the locking tick, 500 cs
    EXPECT_EQ(lock_light_progress, 0);
    tick("sw 33");
    tick("sw 33");
    EXPECT_EQ(lock_light_progress, 2 * 512 - 2 * 2);
}

TEST_F(Locks, NoBallLocksInTheDawnOfTimeOrWithoutALitLock) {
    PLAYER_STATE& p = player();
    p.locks_lit = 1;
    lock_lit = 0;
    tick("middle ramp");
    EXPECT_EQ(p.balls_locked, 0);
    lock_lit = 1;
    zone_not_dawn = 0;
    tick("middle ramp");
    EXPECT_EQ(p.balls_locked, 0);
}

struct SettleCase {
    const char* name;
    int32_t balls_locked;
    int32_t places_full;  // LOCK 3 first, then LOCK 2, LOCK 1, MAGNO LOCK
    int32_t flags_set;    // tubes 1.. kept locked
    bool new_ball;
};

class LockSettles : public Locks, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(LockSettles, KeepsTheTubesOfTheTableAndServesANewBallWhenItSays) {
    const SettleCase& c = GetParam();
    player().balls_locked = c.balls_locked;
    FAST_RULES_STATE& f = fast_rules;
    f.lock_hold[2] = 60;
    f.lock_hold[1] = c.places_full >= 2 ? 60 : 0;
    f.lock_hold[0] = c.places_full >= 3 ? 60 : 0;
    f.magno_lock_hold = c.places_full >= 4 ? 60 : 0;
    ball_awaiting_launch = 0;
    lock_check = 1;
    tick();
    EXPECT_EQ(lock_check, 0);
    for (int32_t tube = 0; tube < 3; ++tube) EXPECT_EQ(f.lock_flags[tube], tube < c.flags_set ? 1 : 0) << tube;
    EXPECT_EQ(ball_awaiting_launch, c.new_ball ? 1 : 0);
    EXPECT_EQ(skill_shot_timer, 550);
    EXPECT_TRUE(skill_target == 3 || skill_target == 4);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockSettles,
                         ::testing::Values(SettleCase{"OneLockedOneFull", 1, 1, 1, true},
                                           SettleCase{"OneLockedTwoFull", 1, 2, 1, false},
                                           SettleCase{"OneLockedThreeFull", 1, 3, 2, false},
                                           SettleCase{"OneLockedFourFull", 1, 4, 3, false},
                                           SettleCase{"TwoLockedOneFull", 2, 1, 1, true},
                                           SettleCase{"TwoLockedTwoFull", 2, 2, 2, true},
                                           SettleCase{"TwoLockedThreeFull", 2, 3, 2, false},
                                           SettleCase{"TwoLockedFourFull", 2, 4, 3, false}),
                         [](const ::testing::TestParamInfo<SettleCase>& info) { return info.param.name; });

// What asks the supervisor to empty lock tube 1: the tubes' settled balls (hold above 100) with
// their locked flags, and a ball on the magnet.
struct ReleaseCase {
    const char* name;
    int32_t tubes_full;    // from tube 1 up
    int32_t tubes_locked;  // from tube 1 up
    bool magnet_ball;
    bool stale_request;    // a request left from before (attract, an earlier tick)
    bool requested;
    int32_t hold = 102;    // how long the balls have been there, cs
};

class LockRelease : public Locks, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(LockRelease, IsAskedOnlyWhileItsReasonLasts) {
    const ReleaseCase& c = GetParam();
    FAST_RULES_STATE& f = fast_rules;
    for (int32_t tube = 0; tube < 3; ++tube) {
        f.lock_hold[tube] = tube < c.tubes_full ? c.hold : 0;
        f.lock_flags[tube] = tube < c.tubes_locked ? 1 : 0;
    }
    f.magno_lock_hold = c.magnet_ball ? c.hold : 0;
    f.lock1_release_allowed = c.stale_request ? 1 : 0;
    rules_lock_release_check();
    EXPECT_EQ(f.lock1_release_allowed, c.requested ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockRelease,
                         ::testing::Values(ReleaseCase{"EmptyTubes", 0, 0, false, false, false},
                                           ReleaseCase{"AStaleRequestIsDropped", 0, 0, false, true, false},
                                           ReleaseCase{"ALockedBallStays", 1, 1, false, true, false},
                                           ReleaseCase{"AnUnlockedBallLeaves", 1, 0, false, false, true},
                                           ReleaseCase{"AnUnlockedBallNotYetSettled", 1, 0, false, false, false, 100},
                                           ReleaseCase{"AnUnlockedBallAboveALockedOne", 2, 1, false, false, true},
                                           ReleaseCase{"AnUnlockedThirdBall", 3, 2, false, false, true},
                                           ReleaseCase{"AMagnetBallWithRoomLeft", 0, 0, true, false, false},
                                           ReleaseCase{"AMagnetBallAboveALockedBall", 1, 1, true, false, false},
                                           ReleaseCase{"AMagnetBallAboveTwoLockedBalls", 2, 2, true, false, false},
                                           ReleaseCase{"AMagnetBallWithTheTubesFull", 3, 3, true, false, true},
                                           ReleaseCase{"AMagnetBallNotYetSettled", 3, 3, true, false, false, 100},
                                           ReleaseCase{"ThreeLockedBallsAndNoMagnetBall", 3, 3, false, false, false}),
                         [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

TEST_F(Locks, TheThirdLockedBallStartsTheFrenzy) {
    PLAYER_STATE& p = player();
    p.balls_locked = 3;
    p.locks_lit = 3;
    fast_rules.lock_hold[2] = 60;
    lock_check = 1;
    const int32_t frenzies = audit(50);
    tick();
    EXPECT_EQ(frenzy_running, 1);
    EXPECT_EQ(fast_rules.balls_wanted, 3);
    EXPECT_EQ(p.balls_locked, 0);
    EXPECT_EQ(p.locks_lit, 0);
    EXPECT_EQ(p.frenzies_played, 1);
    EXPECT_EQ(game_frenzies, 1);
    EXPECT_EQ(audit(50), frenzies + 1);
    EXPECT_EQ(jackpot_value, 10000000);
}

TEST_F(Locks, WithATimeTravelReadyTheThirdLockOpensTheSelectionInstead) {
    PLAYER_STATE& p = player();
    p.balls_locked = 3;
    fast_rules.lock_hold[2] = 60;
    time_travel_ready = 1;
    lock_check = 1;
    tick();
    EXPECT_EQ(frenzy_running, 0);
    EXPECT_EQ(selection_awaiting_confirm, 2);  // started, and its title already showing
}

// JACKPOT, DOUBLE, TRIPLE, crossing sides; the next one on the left after a TRIPLE there is a
// JACKPOT with the TRIPLE still offered on the right until the offer runs out.
TEST_F(Locks, TheRampJackpotLadderClimbsAcrossTheRampsAndFallsBack) {
    start_frenzy();
    player().fragment_collected[5] = 1;  // no fragment to find here
    int64_t before = points();
    tick("left ramp");
    EXPECT_EQ(points() - before, 10000000);
    EXPECT_EQ(right_ramp_jackpot, 2);
    before = points();
    tick("right ramp");
    EXPECT_EQ(points() - before, 20000000);
    EXPECT_EQ(left_ramp_jackpot, 3);
    EXPECT_EQ(right_ramp_jackpot, 1);
    before = points();
    tick("left ramp");
    EXPECT_EQ(points() - before, 30000000);
    EXPECT_EQ(left_ramp_jackpot, 1);
    EXPECT_EQ(right_ramp_jackpot, 3);
    before = points();
    tick("left ramp");
    EXPECT_EQ(points() - before, 10000000);
    EXPECT_EQ(right_ramp_jackpot, 3);
    play({"wait 248"});
    EXPECT_EQ(right_ramp_jackpot, 3);
    tick();
    EXPECT_EQ(right_ramp_jackpot, 1);
    EXPECT_EQ(left_ramp_jackpot, 1);
}

// SUPER, then TRIPLE, then the top ramp within 10 seconds: the ULTRA JACKPOT pays the jackpot total.
TEST_F(Locks, TheUltraJackpotNeedsSuperThenTripleThenTheTopRampInTime) {
    PLAYER_STATE& p = player();
    start_frenzy();
    p.fragment_collected[5] = 1;
    p.jackpot_total = 100000000;
    tick("top");
    EXPECT_EQ(ultra_jackpot_timer, 0);
    super_jackpot_lit = 1;
    int64_t before = points();
    tick("top");
    EXPECT_EQ(points() - before, 5 * 12000000);
    EXPECT_EQ(ultra_jackpot_ready, 1);
    EXPECT_EQ(p.jackpot_total, 160000000);
    play({"left ramp", "right ramp", "left ramp"});  // JACKPOT, DOUBLE, TRIPLE
    EXPECT_EQ(ultra_jackpot_timer, 998);
    const int32_t total = p.jackpot_total;
    EXPECT_EQ(total, 160000000 + 6 * 12000000);
    const int32_t ultras = audit(129);
    before = points();
    play({"wait 400", "top"});
    EXPECT_EQ(points() - before, total);
    EXPECT_EQ(audit(129), ultras + 1);
    EXPECT_EQ(p.jackpot_total, 100000000);
    EXPECT_EQ(ultra_jackpot_ready, 0);
}

TEST_F(Locks, TheUltraOfferRunsOutAfterTenSeconds) {
    start_frenzy();
    player().fragment_collected[5] = 1;
    ultra_jackpot_ready = 1;
    left_ramp_jackpot = 3;
    tick("left ramp");
    ASSERT_GT(ultra_jackpot_timer, 0);
    play({"wait 500", "top"});
    EXPECT_EQ(ultra_jackpot_ready, 1);
    EXPECT_EQ(audit(129), 0);
}

// Seven jackpots in a zone find its crystal fragment, once: the jackpots then stop, and a zone
// whose fragment is held lights the SUPER JACKPOT instead of finding another.
TEST_F(Locks, AFragmentIsFoundOncePerZone) {
    PLAYER_STATE& p = player();
    start_frenzy();
    const int32_t found = audit(62);
    play({"left ramp", "right ramp", "left ramp"});
    EXPECT_EQ(p.zone_jackpots[5], 7);
    EXPECT_EQ(p.fragment_found[5], 1);
    EXPECT_EQ(audit(62), found + 1);
    EXPECT_EQ(fragment_timer, 1598);  // found, and counting down
    EXPECT_EQ(jackpot_lamp_level, 0);
    const int64_t before = points();
    play({"right ramp", "left ramp", "top"});
    EXPECT_EQ(points(), before);
    EXPECT_EQ(audit(62), found + 1);

    // In another zone whose fragment is already held: no new fragment, the SUPER JACKPOT lights.
    p.time_zone = 3;
    p.fragment_collected[3] = 1;
    super_jackpot_lit = 0;
    play({"left ramp", "right ramp", "left ramp"});
    EXPECT_EQ(p.fragment_found[3], 0);
    EXPECT_EQ(super_jackpot_lit, 1);
    EXPECT_EQ(audit(62), found + 1);
}

TEST_F(Locks, TheFrenzyEndsBelowTwoBallsAndJackpotsLastThreeSecondsMore) {
    start_frenzy();
    player().fragment_collected[5] = 1;
    fast_rules.balls_in_play = 1;
    fast_rules.balls_wanted = 1;
    tick();
    EXPECT_EQ(frenzy_running, 0);
    play({"wait 148"});
    int64_t before = points();
    tick("left ramp");
    EXPECT_EQ(points() - before, 10000000);
    before = points();
    tick("right ramp");
    EXPECT_EQ(points(), before);
}

TEST_F(Locks, WarpLettersOutOfOrderScoreOnlyTheirLittle) {
    PLAYER_STATE& p = player();
    int64_t before = points();
    tick("sw 11");  // A before W
    EXPECT_EQ(points() - before, 1110);
    EXPECT_EQ(p.warp_letters[1], 0);
    play({"sw 10", "sw 10"});  // W, then W again
    EXPECT_EQ(p.warp_letters[0], 1);
    before = points();
    play({"sw 11", "sw 12"});
    EXPECT_EQ(points() - before, 20000);
    const int32_t warps_lit = audit(51);
    before = points();
    tick("sw 13");
    EXPECT_EQ(points() - before, 10000 + 100000);
    EXPECT_EQ(p.time_warp_lit, 1);
    EXPECT_EQ(audit(51), warps_lit + 1);
    for (int32_t letter : p.warp_letters) EXPECT_EQ(letter, 0);
}

TEST_F(Locks, ATimeWarpAddsABallGrowsItsJackpotAndPaysItAtTheCentre) {
    PLAYER_STATE& p = player();
    fast_rules.balls_in_play = 1;
    rules_time_warp_start();
    EXPECT_EQ(warp_running, 1);
    EXPECT_EQ(warp_level, 1);
    EXPECT_EQ(fast_rules.balls_wanted, 2);
    EXPECT_EQ(warp_time, game_data_state.adjust_snapshot[27] * 100);
    fast_rules.balls_in_play = 2;
    tick("top");  // lights W-A-R-P: the level rises
    EXPECT_EQ(warp_level, 2);
    EXPECT_EQ(fast_rules.balls_wanted, 3);
    tick("sw 12");
    EXPECT_EQ(warp_jackpot_value, 10000000 + 3 * 500000);
    const int64_t before = points();
    rules_warp_jackpot_collect();
    EXPECT_EQ(points() - before, 2 * 11500000);
    EXPECT_EQ(warp_level, 0);
    EXPECT_EQ(p.warp_letters[2], 1);
}

}  // namespace
