// The feature modes: each started, scored, run out and completed.
#include "game/machine/machine_clock.h"
#include "game/machine/machine_ids.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "tests/game/rules/award_rules_fixture.h"

namespace {

class FeatureModes : public AwardRules {
protected:
    // Ticks of a mode while it runs, up to a limit; the ticks it ran.
    static int32_t run_until(void (*tick)(), const int32_t& running, int32_t limit) {
        int32_t ticks = 0;
        while (running != 0 && ticks < limit) {
            tick();
            ++ticks;
        }
        return ticks;
    }
};

// ---- REVERSE FRENZY.

// The exploration record's shots.
constexpr int32_t SHOT_TOP_RAMP = 0, SHOT_LEFT_RAMP = 1, SHOT_RIGHT_RAMP = 2, SHOT_LEFT_ORBIT = 4,
                  SHOT_RIGHT_ORBIT = 5, SHOT_SPINNER = 6, SHOT_CENTRE = 7;

// The shot flag or switch edge that makes each exploration shot in a tick.
void make_shot(int32_t shot, int32_t value) {
    switch (shot) {
        case SHOT_TOP_RAMP: top_ramp_shot = value; break;
        case SHOT_LEFT_RAMP: switch_edges[SWITCH_LEFT_RAMP_EXIT] = value; break;
        case SHOT_RIGHT_RAMP: switch_edges[SWITCH_RIGHT_RAMP_EXIT] = value; break;
        case SHOT_LEFT_ORBIT: left_orbit_shot = value; break;
        case SHOT_RIGHT_ORBIT: right_orbit_shot = value; break;
        case SHOT_SPINNER: spinner_shot = value; break;
        case SHOT_CENTRE: switch_edges[SWITCH_MIDDLE_SCOOP] = value; break;
        default: break;
    }
}

// The shots of the frenzy made in one tick, as the playfield makes them.
void frenzy_shots(std::initializer_list<int32_t> shots) {
    // Value 1 makes each shot and 0 clears it after the frenzy tick, so a shot lasts exactly one
    // tick and is not seen again by the next call.
    for (int32_t shot : shots) make_shot(shot, 1);
    rules_reverse_frenzy_tick();
    for (int32_t shot : shots) make_shot(shot, 0);
}

TEST_F(FeatureModes, ReverseFrenzyLightsItsExtraBallOnceThenGivesVeryBigPoints) {
    PLAYER_STATE& p = player();
    p.reverse_extra_ball_given = 0;
    rules_reverse_frenzy_start();
    EXPECT_EQ(reverse_frenzy_running, 1);
    EXPECT_EQ(fast_rules.balls_wanted, 3);
    // Three balls in play keep the frenzy running while the shots are scored.
    fast_rules.balls_in_play = 3;
    // Top ramp and left orbit in one tick score 5,000,000 in all. They raise counter_b to 2,
    // darken the top ramp and swap the flippers.
    EXPECT_EQ(scored([] { frenzy_shots({SHOT_TOP_RAMP, SHOT_LEFT_ORBIT}); }), 5000000);
    EXPECT_EQ(exploration_state.counter_b, 2);
    EXPECT_EQ(exploration_state.shot_lit[SHOT_TOP_RAMP], 0);
    EXPECT_EQ(fast_rules.flippers_swapped, 1);
    // The other five shots make all seven: the extra ball is lit once, counter_b returns to 0 and
    // the top ramp is lit again for the next series.
    frenzy_shots({SHOT_RIGHT_ORBIT, SHOT_LEFT_RAMP, SHOT_RIGHT_RAMP, SHOT_SPINNER, SHOT_CENTRE});
    EXPECT_EQ(p.extra_balls_lit, 1);
    EXPECT_EQ(p.reverse_extra_ball_given, 1);
    EXPECT_EQ(exploration_state.counter_b, 0);
    EXPECT_EQ(exploration_state.shot_lit[SHOT_TOP_RAMP], 1);

    const int64_t second_series = scored([] {
        frenzy_shots({SHOT_TOP_RAMP, SHOT_LEFT_ORBIT, SHOT_RIGHT_ORBIT, SHOT_LEFT_RAMP, SHOT_RIGHT_RAMP, SHOT_SPINNER,
                      SHOT_CENTRE});
    });
    // The second full series scores 100,000,000 more instead of a second extra ball, which stays
    // at 1.
    EXPECT_EQ(second_series, 5000000 + 100000000);
    EXPECT_EQ(p.extra_balls_lit, 1);
    // The tally counts in millions over all three calls, matching the 5,000,000 and 100,000,000
    // amounts above.
    EXPECT_EQ(exploration_state.tally, 5 + 5 + 5 + 100);
}

TEST_F(FeatureModes, ReverseFrenzyEndsWhenFewerThanTwoBallsAreWantedAndInPlay) {
    rules_reverse_frenzy_start();
    // Two balls in play keep the frenzy running although only one is wanted.
    fast_rules.balls_in_play = 2;
    fast_rules.balls_wanted = 1;
    rules_reverse_frenzy_tick();
    EXPECT_EQ(reverse_frenzy_running, 1);
    fast_rules.balls_in_play = 1;
    ball_saver_timer = 0;
    // At one ball in play and one wanted, it ends, sets the ball saver to 500 from 0 and shows
    // effect 118.
    rules_reverse_frenzy_tick();
    EXPECT_EQ(reverse_frenzy_running, 0);
    EXPECT_EQ(ball_saver_timer, 500);
    EXPECT_EQ(dmd_effect_state.id, 118);
}

// ---- MIDNIGHT MADNESS.

TEST_F(FeatureModes, MidnightMadnessFreesTheLocksAndScoresTenPointsAClosure) {
    fast_rules.lock_flags[1] = 1;
    fast_rules.time_zone_flags[2] = 1;
    // The start clears lock flag 1 and time-zone flag 2 and asks for 10 balls.
    rules_midnight_madness_start();
    EXPECT_EQ(fast_rules.balls_wanted, 10);
    EXPECT_EQ(fast_rules.lock_flags[1], 0);
    EXPECT_EQ(fast_rules.time_zone_flags[2], 0);
    fast_rules.balls_in_play = 6;
    // Three switch edges in one tick score 30, ten a closure; a tick with no edges scores nothing.
    EXPECT_EQ(scored([] { with_edges({SWITCH_LEFT_SLING, SWITCH_SPINNER, SWITCH_WARP_W}, rules_midnight_madness_tick); }),
              30);
    EXPECT_EQ(scored(rules_midnight_madness_tick), 0);
    EXPECT_EQ(midnight_count, 1);  // ticks with closures, not closures

    // At one ball wanted and in play, the mode ends and shows effect 116 with value 10.
    fast_rules.balls_wanted = 1;
    fast_rules.balls_in_play = 1;
    clear_effect();
    rules_midnight_madness_tick();
    EXPECT_EQ(midnight_running, 0);
    EXPECT_EQ(dmd_effect_state.id, 116);
    EXPECT_EQ(dmd_effect_state.value, 10);
}

// ---- QUICKSHOT MANIA.

constexpr int32_t LEFT_M = 1 << 0, LEFT_A = 1 << 1, RIGHT_N = 1 << 3;

TEST_F(FeatureModes, QuickshotManiaStartsBothLaddersAfresh) {
    PLAYER_STATE& p = player();
    p.quickshots_lit = 5;
    p.orbit_awards_collected = 5;
    quickshot_mania_ready = 1;
    rules_quickshot_mania_start();
    // The start sets the clock to 3100 and the reserve to 7200 and restarts both ladders from 0.
    EXPECT_EQ(quickshot_mania_timer, 3100);
    EXPECT_EQ(quickshot_mania_reserve, 7200);
    EXPECT_EQ(p.quickshots_lit, 0);
    EXPECT_EQ(p.orbit_awards_collected, 0);
    EXPECT_EQ(p.quickshot_manias_played, 1);
    EXPECT_EQ(quickshot_mania_ready, 0);
}

TEST_F(FeatureModes, AQuickshotScoresItsTargetsTimesTheClock) {
    rules_quickshot_mania_start();
    drop_letters = RIGHT_N;
    quickshot_mania_right_lit = 1;
    quickshot_mania_timer = 3000;
    right_orbit_shot = 1;
    // With the clock at 3000 and one right letter down, 30,000,000 is 3000 * 10,000. The
    // assertions allow up to 9,990 above it, in tens.
    const int64_t got = scored(rules_quickshot_mania_tick);
    right_orbit_shot = 0;
    EXPECT_GE(got, 30000000);
    EXPECT_LE(got, 30000000 + 9990);
    EXPECT_EQ(got % 10, 0);
    EXPECT_EQ(quickshot_mania_right, 1);
    EXPECT_EQ(quickshot_mania_right_lit, 0);
    // 0x38 is bits 3 to 5, the three letters from RIGHT_N up.
    EXPECT_EQ(drop_letters & 0x38, 0);  // the bank comes up again
}

TEST_F(FeatureModes, TheFinalQuickshotScoresOneHundredMillionAndCompletesTheMania) {
    rules_quickshot_mania_start();
    // Right already at 5 and left at 3 with two left letters down: one left orbit carries left
    // from 3 to 5. That completes the mania for 100,000,000, stops the clock and counts audit 92.
    quickshot_mania_right = 5;
    quickshot_mania_left = 3;
    drop_letters = LEFT_M | LEFT_A;
    quickshot_mania_left_lit = 1;
    left_orbit_shot = 1;
    const int32_t completed = audit(92);
    EXPECT_EQ(scored(rules_quickshot_mania_tick), 100000000);
    left_orbit_shot = 0;
    EXPECT_EQ(quickshot_mania_left, 5);
    EXPECT_EQ(quickshot_mania_timer, 0);
    EXPECT_EQ(audit(92), completed + 1);
    EXPECT_EQ(dmd_effect_state.id, 114);
    EXPECT_EQ(dmd_effect_state.value, 100000000);
}

TEST_F(FeatureModes, TheManiaClockStopsAt3432AndAnEmptyReserveAddsNothing) {
    rules_quickshot_mania_start();
    // Three magnet edges in one tick take 1500 from the reserve, but the clock is held at 3432
    // before the tick's count-down of 2.
    with_edges({SWITCH_MAGNET_N, SWITCH_MAGNET_E, SWITCH_MAGNET_T}, rules_quickshot_mania_tick);
    EXPECT_EQ(quickshot_mania_timer, 3432 - 2);
    EXPECT_EQ(quickshot_mania_reserve, 7200 - 1500);
    // With the reserve empty, a magnet edge adds nothing, and the clock only counts down by 2.
    quickshot_mania_reserve = 0;
    const int32_t clock = quickshot_mania_timer;
    with_edges({SWITCH_MAGNET_M}, rules_quickshot_mania_tick);
    EXPECT_EQ(quickshot_mania_timer, clock - 2);
}

TEST_F(FeatureModes, QuickshotManiaRunsOutAndShowsItsTotal) {
    rules_quickshot_mania_start();
    // 3100 counted 2 a tick runs out in 1550 ticks, and the total is then shown with effect 114.
    EXPECT_EQ(run_until(rules_quickshot_mania_tick, quickshot_mania_timer, 5000), 3100 / 2);
    EXPECT_EQ(dmd_effect_state.id, 114);
}

// ---- RAMP RAMPAGE.

TEST_F(FeatureModes, RampRampageTenRampsFiveASideCompleteIt) {
    rules_ramp_rampage_start();
    int64_t total = 0;
    for (int32_t ramp = 0; ramp < 10; ++ramp)
        total += scored([&] { with_edges({ramp % 2 ? SWITCH_RIGHT_RAMP_EXIT : SWITCH_LEFT_RAMP_EXIT}, rules_ramp_rampage_tick); });
    // Ways 1..9 at the value 5, then 100,000,000 for the tenth.
    EXPECT_EQ(total, int64_t{45} * 5 * 1000000 + 100000000);
    // The tenth ramp ends the mode: timer 0, total in millions 45 * 5 + 100 = 325, audit 90 at 1.
    EXPECT_EQ(ramp_rampage_timer, 0);
    EXPECT_EQ(ramp_rampage_total, 45 * 5 + 100);
    EXPECT_EQ(audit(90), 1);
}

TEST_F(FeatureModes, ASixthRampOnOneSideDoesNothing) {
    rules_ramp_rampage_start();
    for (int32_t ramp = 0; ramp < 5; ++ramp) with_edges({SWITCH_LEFT_RAMP_EXIT}, rules_ramp_rampage_tick);
    // Each side stops at 5: a sixth left ramp scores nothing and counts neither a side nor a way.
    EXPECT_EQ(scored([] { with_edges({SWITCH_LEFT_RAMP_EXIT}, rules_ramp_rampage_tick); }), 0);
    EXPECT_EQ(ramp_rampage_left, 5);
    EXPECT_EQ(ramp_rampage_ways, 5);
}

TEST_F(FeatureModes, RampRampageValueDecaysToOneOverSeventeenSecondsAndTheTopRampRestoresIt) {
    rules_ramp_rampage_start();
    int32_t ticks = 0;
    while (ramp_rampage_value > 1 && ticks < 6000) {
        rules_ramp_rampage_tick();
        ++ticks;
    }
    // 850 ticks bring the value from 5 down to 1; doubling gives 1700 in the units the mode timers
    // count, 2 a tick.
    EXPECT_EQ(ticks * 2, 1700);
    // 200 more ticks leave it at 1, its floor, and a top ramp puts it back at 5.
    for (int32_t t = 0; t < 200; ++t) rules_ramp_rampage_tick();
    EXPECT_EQ(ramp_rampage_value, 1);
    top_ramp_shot = 1;
    rules_ramp_rampage_tick();
    top_ramp_shot = 0;
    EXPECT_EQ(ramp_rampage_value, 5);
}

TEST_F(FeatureModes, RampRampageRunsOutAfterAMinute) {
    rules_ramp_rampage_start();
    with_edges({SWITCH_RIGHT_RAMP_EXIT}, rules_ramp_rampage_tick);
    // The ramp tick already took 2 off the 6000, so 2999 ticks run it out. The value 5,000,000 is
    // the one way at value 5.
    EXPECT_EQ(run_until(rules_ramp_rampage_tick, ramp_rampage_timer, 5000), 6000 / 2 - 1);
    EXPECT_EQ(dmd_effect_state.id, 115);
    EXPECT_EQ(dmd_effect_state.value, 5 * 1000000);
}

// ---- SUPER SPINNER and ULTRA SPINNER.

TEST_F(FeatureModes, SuperSpinnerTimeAndValueStopAtTheirLimits) {
    // Adjustment 29 at 20 gives a 2000 timer, as 10 gives 1000 in the next test; the same 20 is
    // where the value stops.
    game_data_state.adjust_snapshot[29] = 20;
    rules_super_spinner_start();
    EXPECT_EQ(super_spinner_timer, 2000);
    EXPECT_EQ(scored([] { with_edges({SWITCH_SPINNER}, rules_super_spinner_tick); }), 1000000);
    for (int32_t t = 0; t < 400; ++t) rules_super_spinner_tick();
    spinner_shot = 1;
    rules_super_spinner_tick();
    // 2000, less 2 for the scored tick and 800 for 400 plain ticks, leaves 1198. The spinner tick
    // adds 640 and counts its own 2.
    EXPECT_EQ(super_spinner_timer, 1198 + 640 - 2);  // 6.4 seconds more
    // Twelve more spinner ticks take the value to its limit of 20 and keep the timer at or below
    // 2000.
    for (int32_t shot = 0; shot < 12; ++shot) rules_super_spinner_tick();
    spinner_shot = 0;
    EXPECT_EQ(super_spinner_value, 20);
    EXPECT_LE(super_spinner_timer, 2000);
    EXPECT_EQ(scored([] { with_edges({SWITCH_SPINNER}, rules_super_spinner_tick); }), 2000000);
}

TEST_F(FeatureModes, SuperSpinnerWaitsWhileTheBallIsHeldThenRunsOut) {
    game_data_state.adjust_snapshot[29] = 10;
    rules_super_spinner_start();
    // A held ball stops the count: a tick with ball_hold_timer at 100 leaves the timer at 1000.
    ball_hold_timer = 100;
    rules_super_spinner_tick();
    EXPECT_EQ(super_spinner_timer, 1000);
    ball_hold_timer = 0;
    // Released, 1000 counted 2 a tick runs out in 500 ticks.
    EXPECT_EQ(run_until(rules_super_spinner_tick, super_spinner_timer, 5000), 1000 / 2);
    EXPECT_EQ(dmd_effect_state.id, 111);
}

TEST_F(FeatureModes, UltraSpinnerScoresThreeMillionASpinForAMinute) {
    rules_ultra_spinner_start();
    EXPECT_EQ(scored([] { with_edges({SWITCH_SPINNER}, rules_ultra_spinner_tick); }), 3000000);
    ball_hold_timer = 100;  // no pause for a held ball
    // As in ramp rampage, the scored tick already took 2 off the 6000, leaving 2999 ticks; the
    // total shown is the one 3,000,000 spin.
    EXPECT_EQ(run_until(rules_ultra_spinner_tick, ultra_spinner_timer, 5000), 6000 / 2 - 1);
    ball_hold_timer = 0;
    EXPECT_EQ(dmd_effect_state.id, 112);
    EXPECT_EQ(dmd_effect_state.value, 3000000);
}

TEST_F(FeatureModes, UltraJetsStartAMinuteOfJets) {
    ultra_jets_count = 4;
    rules_ultra_jets_start();
    EXPECT_EQ(ultra_jets_timer, 6000);
    EXPECT_EQ(ultra_jets_count, 0);
}

TEST_F(FeatureModes, MidnightMadnessIsReadyFromTheStartOfTheMidnightMinute) {
    midnight_ready = 0;
    // In the minute before midnight it is not ready, nor in the midnight minute read at second 1.
    // Only second 0 of that minute sets midnight_ready.
    game_data.stamps[STAMP_CURRENT_TIME] = date_pack(2026, 12, 15, 23, 59);
    game_data.clock_stamp_seconds = 59;
    rules_midnight_watch();
    EXPECT_EQ(midnight_ready, 0);
    game_data.stamps[STAMP_CURRENT_TIME] = date_pack(2026, 12, 16, 0, 0);
    game_data.clock_stamp_seconds = 1;
    rules_midnight_watch();
    EXPECT_EQ(midnight_ready, 0);
    game_data.clock_stamp_seconds = 0;
    rules_midnight_watch();
    EXPECT_EQ(midnight_ready, 1);
}

TEST_F(FeatureModes, NoModeOutlivesItsBall) {
    rules_reverse_frenzy_start();
    rules_ramp_rampage_start();
    rules_quickshot_mania_start();
    rules_ultra_spinner_start();
    // The ball start stops each of the four modes started above.
    rules_feature_modes_ball_start();
    EXPECT_EQ(reverse_frenzy_running, 0);
    EXPECT_EQ(ramp_rampage_timer, 0);
    EXPECT_EQ(quickshot_mania_timer, 0);
    EXPECT_EQ(ultra_spinner_timer, 0);
}

}  // namespace
