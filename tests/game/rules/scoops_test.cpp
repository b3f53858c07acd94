// The centre scoop's sequence, the top scoop, quickshots, souvenirs and the scanner.
#include <vector>

#include "game/machine/machine_ids.h"
#include "game/rules/dmd_display.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_scoops.h"
#include "tests/game/rules/award_rules_fixture.h"

namespace {

// Every test starts with awards allowed and zone_not_dawn set, on top of AwardRules' setup;
// individual tests override these as needed.
class Scoops : public AwardRules {
protected:
    void SetUp() override {
        AwardRules::SetUp();
        awards_allowed = 1;
        zone_not_dawn = 1;
    }
    // Hands the middle-scoop switch and one centre-scoop tick to the fixture's with_edges helper.
    static void ball_lands_in_centre_scoop() { with_edges({SWITCH_MIDDLE_SCOOP}, rules_centre_scoop_tick); }
    // Machine ticks of the centre scoop until the sequence ends; the ticks it took.
    static int32_t ticks_until_idle(int32_t limit) {
        int32_t ticks = 0;
        while (centre_stage != CENTRE_IDLE && ticks < limit) {
            rules_centre_scoop_tick();
            ++ticks;
        }
        return ticks;
    }
    // The zone and level index that collect souvenir s.
    static void collect(int32_t s) {
        // Souvenirs are numbered 0 to 19, five per row: s / 5 picks the row's zone and s % 5 the
        // level index. For example, s = 14 gives row 2, zone 5, index 4. A failed ASSERT here
        // returns only from collect, and the calling test goes on.
        static constexpr int32_t ZONE_OF_ROW[4] = {4, 3, 5, 1};
        player().time_zone = ZONE_OF_ROW[s / 5];
        ASSERT_EQ(rules_collect_souvenir(s % 5), s);
    }
    // Resets every souvenir count and every flag word the pair table below uses, so each pair case
    // starts with even counts.
    static void clear_souvenirs() {
        PLAYER_STATE& p = player();
        for (int32_t& c : p.souvenir_counts) c = 0;
        for (int32_t word : {159, 160, 161, 162, 163, 164, 165, 166, 167, 170}) souvenir_award_flag(p, word) = 0;
    }
};

// ---- The centre scoop.

TEST_F(Scoops, WithNothingLitTheBallPassesEveryStageInTheTickItArrives) {
    // With nothing lit, nothing holds the ball, so the whole sequence finishes within the landing
    // tick.
    player().scan_state = 0;
    ball_lands_in_centre_scoop();
    EXPECT_EQ(centre_stage, CENTRE_IDLE);
    EXPECT_EQ(scoop_eject_delay, 0);
    EXPECT_EQ(fast_rules.middle_scoop_held, 0);
}

// The expected values below imply 2 cs per tick: 99 ticks after the landing is 198 cs and the
// video mode is still lit; the 100th tick reaches 200 cs and gives it.
TEST_F(Scoops, TheExtraBallComesFirstAndTheVideoModeTwoSecondsLater) {
    PLAYER_STATE& p = player();
    p.scan_state = 0;
    p.extra_balls_lit = 1;
    p.video_mode_lit = 1;
    ball_lands_in_centre_scoop();
    EXPECT_EQ(p.extra_balls_pending, 1);
    EXPECT_EQ(p.extra_balls_lit, 0);
    EXPECT_EQ(fast_rules.middle_scoop_held, 1);
    for (int32_t tick = 0; tick < 99; ++tick) rules_centre_scoop_tick();
    EXPECT_EQ(p.video_mode_lit, 1);  // 198 cs
    rules_centre_scoop_tick();
    EXPECT_EQ(p.video_mode_lit, 0);  // 200 cs
    EXPECT_EQ(centre_stage, CENTRE_VIDEO_MODE);
}

// Two extra balls are lit. A second landing while the first sequence is still in its extra-ball
// stage restarts the sequence and gives another extra ball, so two are pending.
TEST_F(Scoops, ANewBallInTheScoopStartsTheSequenceAfresh) {
    player().extra_balls_lit = 2;
    ball_lands_in_centre_scoop();
    rules_centre_scoop_tick();
    EXPECT_EQ(centre_stage, CENTRE_EXTRA_BALL);
    ball_lands_in_centre_scoop();
    EXPECT_EQ(player().extra_balls_pending, 2);
}

// The first ultra combo scores, collects and lights the scanner. The second, with awards
// disallowed, scores the same 2500 + 25,000,000 but leaves the souvenir count at 5 and the scanner
// unlit. scan_state is reset by hand first so the second check is meaningful.
TEST_F(Scoops, TheSecondUltraComboScoresButCollectsNoSouvenirs) {
    PLAYER_STATE& p = player();
    p.time_zone = 4;
    combo_step = 5;
    EXPECT_EQ(scored(ball_lands_in_centre_scoop), 2500 + 25000000);
    EXPECT_EQ(p.souvenirs, 5);
    EXPECT_EQ(p.scan_state, 1);
    ticks_until_idle(1000);
    p.scan_state = 0;
    combo_step = 5;
    awards_allowed = 0;
    EXPECT_EQ(scored(ball_lands_in_centre_scoop), 2500 + 25000000);
    EXPECT_EQ(p.souvenirs, 5);
    EXPECT_EQ(p.scan_state, 0);
}

// The award is shown at landing but given only when the sequence ends: 325 ticks at 2 cs each is
// the scan's 650 cs, and the remaining stages finish in that last tick.
TEST_F(Scoops, TheScannerRevealsItsAwardAndGivesIt) {
    PLAYER_STATE& p = player();
    p.scan_state = 1;
    souvenir_award_flag(p, 162) = 1;  // ULTRA MAGNOSAVE queued by a souvenir pair
    ball_lands_in_centre_scoop();
    EXPECT_EQ(scanner_awards[SCANNER_REAL_SLOT], AWARD_TYPE_ULTRA_MAGNOSAVE);
    EXPECT_EQ(scanner_awards[SCANNER_SKIPPED], 0);  // an award with pictures shows every reveal
    EXPECT_EQ(p.magnosave_state, 0);
    const int32_t ticks = ticks_until_idle(2000);
    EXPECT_EQ(p.magnosave_state, 3);
    EXPECT_EQ(p.scan_state, 0);
    EXPECT_EQ(ticks, 650 / 2);  // the scan's time, then the other stages in its last tick
}

// The loop waits until scan_anim reaches 750, the value both choice tests read once an offer has
// been taken. With no flipper pressed, that happens after 700 ticks (1400 cs), and the left offer,
// scanner_awards[3], is given.
TEST_F(Scoops, TheSuperScannerTakesTheLeftOfferWhenNoFlipperIsPressed) {
    PLAYER_STATE& p = player();
    p.scan_state = 2;
    ball_lands_in_centre_scoop();
    const int32_t left = scanner_awards[3];
    int32_t ticks = 0;
    while (scan_anim != 750 && ticks < 2000) {
        rules_centre_scoop_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 1400 / 2);
    EXPECT_EQ(award_type, left);
    EXPECT_EQ(scanner_awards[SCANNER_REAL_INDEX], left);
    EXPECT_EQ(p.scan_state, 0);
    ticks_until_idle(200);
    EXPECT_EQ(centre_stage, CENTRE_IDLE);
}

// A press during the title is ignored. After 150 more ticks the offers are showing, and a single
// right-flipper press takes the right offer, scanner_awards[4], leaving centre_timer at 100.
TEST_F(Scoops, TheRightFlipperTakesTheRightOfferOnceTheOffersShow) {
    PLAYER_STATE& p = player();
    p.scan_state = 2;
    ball_lands_in_centre_scoop();
    const int32_t right = scanner_awards[4];
    machine_buttons.pressed = CABINET_RIGHT_FLIPPER;
    rules_centre_scoop_tick();  // still the title: the press is not a choice
    EXPECT_NE(scan_anim, 750);
    machine_buttons.pressed = 0;
    for (int32_t tick = 0; tick < 150; ++tick) rules_centre_scoop_tick();
    machine_buttons.pressed = CABINET_RIGHT_FLIPPER;
    rules_centre_scoop_tick();
    machine_buttons.pressed = 0;
    EXPECT_EQ(scan_anim, 750);
    EXPECT_EQ(award_type, right);
    EXPECT_EQ(centre_timer, 100);
}

// Zones 1, 3 and 5 are already locked and zone 4's fragment is collected, so this lock makes four.
// Step 5 is reached after 450 ticks, which is (500 + 400) cs at 2 cs per tick. Nothing scores
// while the fragment is held. Once it is released, the ALPHA lock switch scores 50,000,000 and
// starts the extra-ball delay, only because fragments_extra_ball_given was 0.
TEST_F(Scoops, AHeldFragmentIsLockedInItsZoneWhenTheBallReachesTheLock) {
    PLAYER_STATE& p = player();
    p.scan_state = 0;
    p.time_zone = 4;  // the prehistoric age locks in ALPHA
    p.fragment_collected[4] = 1;
    p.fragment_locked[1] = p.fragment_locked[3] = p.fragment_locked[5] = 1;
    p.fragments_extra_ball_given = 0;
    fragment_held = 1;
    ball_lands_in_centre_scoop();
    EXPECT_EQ(centre_stage, CENTRE_FRAGMENT_LOCK);
    int32_t ticks = 0;
    while (centre_step < 5 && ticks < 1000) {
        rules_centre_scoop_tick();
        ++ticks;
    }
    EXPECT_EQ(ticks, (500 + 400) / 2);
    EXPECT_EQ(scored(rules_centre_scoop_tick), 0);  // waiting for the lock
    fragment_held = 0;
    EXPECT_EQ(scored([] { with_edges({SWITCH_TIME_ZONE_LOCK_ALPHA}, rules_centre_scoop_tick); }), 50000000);
    EXPECT_EQ(p.fragment_locked[4], 1);
    EXPECT_EQ(p.fragment_collected[4], 0);
    EXPECT_EQ(fast_rules.time_zone_flags[0], 1);
    EXPECT_EQ(extra_ball_delay, 250);  // all four zones locked: the extra ball, once
    EXPECT_EQ(p.fragments_extra_ball_given, 1);
    EXPECT_EQ(centre_stage, CENTRE_IDLE);
}

// FIRE on the second tick jumps the show to step 3 with a 50 cs timer. 25 ticks of 2 cs then reach
// step 5. Even without the lock switch, the fragment ends up locked within the next 600 ticks.
TEST_F(Scoops, FireCutsTheFragmentLockShowShort) {
    PLAYER_STATE& p = player();
    p.scan_state = 0;
    p.time_zone = 3;
    fragment_held = 1;
    ball_lands_in_centre_scoop();
    rules_centre_scoop_tick();
    machine_buttons.pressed = CABINET_FIRE;
    rules_centre_scoop_tick();
    machine_buttons.pressed = 0;
    EXPECT_EQ(centre_step, 3);
    EXPECT_EQ(centre_timer, 50);
    for (int32_t tick = 0; tick < 25; ++tick) rules_centre_scoop_tick();
    EXPECT_EQ(centre_step, 5);
    for (int32_t tick = 0; tick < 600; ++tick) rules_centre_scoop_tick();  // no lock: locked all the same
    EXPECT_EQ(p.fragment_locked[3], 1);
    EXPECT_EQ(centre_stage, CENTRE_IDLE);
}

// ---- The scanner's choice.

TEST_F(Scoops, QueuedSouvenirAwardsComeInTheirOrderAndSomeWaitForATimeTravel) {
    // With time_travel_ready at 2, flag words 161 and 164 are held back, so the first collect
    // gives the one award that may come now. Once the readiness is cleared, the other two follow
    // in their order, and each flag is cleared when its award is given.
    PLAYER_STATE& p = player();
    for (int32_t word : {161, 164, 165}) souvenir_award_flag(p, word) = 1;
    time_travel_ready = 2;
    rules_scanner_collect();
    EXPECT_EQ(award_type, AWARD_TYPE_VERY_BIG_POINTS);  // 161 and 164 wait
    time_travel_ready = 0;
    rules_scanner_collect();
    EXPECT_EQ(award_type, AWARD_TYPE_ULTRA_BALL_SAVER);
    rules_scanner_collect();
    EXPECT_EQ(award_type, AWARD_TYPE_ULTRA_JETS);
    EXPECT_EQ(souvenir_award_flag(p, 164), 0);
}

// Starting from index 0, nine scans give the fixed list, and the ninth repeats the first. The
// fifth scan (index 4) gave 7 while no continent was lit; with Europe lit, the same index starts
// the exploration instead.
TEST_F(Scoops, TournamentScannerAwardsFollowTheFixedOrderWithSmallPointsForUnavailableOnes) {
    tournament_game = 1;
    PLAYER_STATE& p = player();
    p.tournament_scan_index = 0;
    p.time_zone = 5;
    p.lit_continent = 0;  // no exploration to start
    std::vector<int32_t> given;
    for (int32_t scan = 0; scan < 9; ++scan) {
        rules_scanner_collect();
        given.push_back(award_type);
    }
    EXPECT_EQ(given, (std::vector<int32_t>{1, 2, 3, 4, 7, 6, 9, 10, 1}));
    p.lit_continent = 1;  // Europe holds the CHUNNEL in this zone
    p.tournament_scan_index = 4;
    rules_scanner_collect();
    EXPECT_EQ(award_type, AWARD_TYPE_START_EXPLORATION);
}

// Every other award is made unavailable by the state set above, so all 50 seeds must fall back to
// small points. time_warp_lit is set again on each pass so every seed sees the same state.
TEST_F(Scoops, RandomScannerAwardsAreAlwaysAvailable) {
    PLAYER_STATE& p = player();
    p.quickshots_lit = 5;
    p.orbit_awards_lit = 5;
    p.locks_lit = 3;
    p.magnosave_state = 1;
    p.lit_continent = 0;
    p.bonus_multiplier = 100;
    ball_saver_timer = 100;
    p.time_drive_left = p.time_drive_right = 5;
    for (uint32_t seed = 0; seed < 50; ++seed) {
        machine_srand(seed);
        p.time_warp_lit = 1;
        rules_scanner_collect();
        EXPECT_EQ(award_type, AWARD_TYPE_SMALL_POINTS) << seed;  // nothing else is available
    }
}

// ---- Souvenirs.

struct PAIR_CASE {
    // Index of the souvenir collected first, from 0 to 19 as collect numbers them.
    int32_t first;
    // Index of the souvenir collected second.
    int32_t second;
    // The flag word that must change from 0 to 1 when the second souvenir is collected.
    int32_t flag_word;
};

// Brings Scoops' helpers into a test that takes each pair from the table.
class SouvenirPairs : public Scoops, public ::testing::WithParamInterface<PAIR_CASE> {};

// Counts start even at zero. The first souvenir makes them uneven and queues nothing; the second
// evens them and queues the pair's award.
TEST_P(SouvenirPairs, ThePairQueuesItsAwardWhenItsSecondSouvenirEvensTheCounts) {
    const PAIR_CASE& c = GetParam();
    clear_souvenirs();
    collect(c.first);
    EXPECT_EQ(souvenir_award_flag(player(), c.flag_word), 0);
    collect(c.second);
    EXPECT_EQ(souvenir_award_flag(player(), c.flag_word), 1);
}

// The last case reverses the first pair, showing that the order of the two souvenirs does not
// matter.
INSTANTIATE_TEST_SUITE_P(Table, SouvenirPairs,
                         ::testing::Values(PAIR_CASE{0, 3, 159}, PAIR_CASE{1, 8, 163}, PAIR_CASE{2, 14, 170},
                                           PAIR_CASE{4, 16, 160}, PAIR_CASE{5, 17, 164}, PAIR_CASE{6, 10, 162},
                                           PAIR_CASE{7, 9, 161}, PAIR_CASE{15, 19, 166}, PAIR_CASE{18, 11, 167},
                                           PAIR_CASE{12, 13, 165}, PAIR_CASE{3, 0, 159}),
                         [](const ::testing::TestParamInfo<PAIR_CASE>& info) {
                             // Names such as "Souvenirs0Then3"; {0, 3} and {3, 0} get different
                             // names, so no two cases clash.
                             return "Souvenirs" + std::to_string(info.param.first) + "Then" +
                                    std::to_string(info.param.second);
                         });

// After the pair is queued and the flag cleared by hand, a second souvenir 0 makes its count 2
// against 1 and queues nothing. Only a second souvenir 3 evens the counts at 2 each and queues the
// award again.
TEST_F(Scoops, ASecondFirstSouvenirQueuesNothingUntilTheOtherIsCollectedTwice) {
    PLAYER_STATE& p = player();
    clear_souvenirs();
    collect(0);
    collect(3);
    ASSERT_EQ(p.souvenir_awards_0, 1);
    p.souvenir_awards_0 = 0;
    collect(0);
    EXPECT_EQ(p.souvenir_awards_0, 0);
    collect(3);
    EXPECT_EQ(p.souvenir_awards_0, 1);
}

// Zones 0 and 2 give no souvenir, yet the player's souvenir count and audit 96 still rise by one
// each time.
TEST_F(Scoops, ZonesWithoutSouvenirsStillCountOne) {
    PLAYER_STATE& p = player();
    for (int32_t zone : {0, 2}) {
        p.time_zone = zone;
        const int32_t souvenirs = p.souvenirs;
        const int32_t total = audit(96);
        EXPECT_EQ(rules_collect_souvenir(2), NO_SOUVENIR);
        EXPECT_EQ(p.souvenirs, souvenirs + 1);
        EXPECT_EQ(audit(96), total + 1);
    }
}

// ---- Quickshots.

TEST_F(Scoops, TheQuickshotValueFallsWithItsTimerBetweenItsLimits) {
    // At timer 1700 the value is 10,000,000 and at 100 it is 1,000,000. At 1000, with a = 670,
    // each of 20 draws lies in [6,700,000, 6,710,000) and is a multiple of 10, so only the part
    // below 10,000 varies between draws.
    quickshot_timer = 1700;
    EXPECT_EQ(rules_quickshot_value(), 10000000);
    quickshot_timer = 100;
    EXPECT_EQ(rules_quickshot_value(), 1000000);
    quickshot_timer = 1000;  // a = 670
    for (int32_t draw = 0; draw < 20; ++draw) {
        const int32_t v = rules_quickshot_value();
        EXPECT_GE(v, 6700000);
        EXPECT_LT(v, 6710000);
        EXPECT_EQ(v % 10, 0);
    }
}

// With two quickshots started, this is number 3, and it starts at 1700. The shot made after 100
// ticks stores its value. The repeat at the top scoop scores that value × 3 (the number) × 2. The
// souvenir lands at index 12: row 2 belongs to zone 5, and its level index 2 is the third
// souvenir.
TEST_F(Scoops, ARepeatedQuickshotScoresTwiceItsStoredValueTimesItsLevel) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.quickshots_started = 2;
    p.quickshots_lit = 5;
    no_mode_running = 1;
    rules_quickshot_start();
    EXPECT_EQ(quickshot_number, 3);
    EXPECT_EQ(quickshot_timer, 1700);
    for (int32_t tick = 0; tick < 100; ++tick) rules_quickshot_tick();
    right_orbit_shot = 1;
    rules_quickshot_tick();
    right_orbit_shot = 0;
    EXPECT_EQ(quickshot_made, 296);
    EXPECT_EQ(ball_hold_timer, 100);
    const int32_t value = quickshot_value;
    quickshot_repeat = 1;
    EXPECT_EQ(scored([] { with_edges({SWITCH_TOP_SCOOP}, rules_top_scoop); }), int64_t{value} * 3 * 2);
    EXPECT_EQ(quickshot_timer, 0);
    EXPECT_EQ(quickshot_repeat, 1);  // the fourth lit quickshot follows
    EXPECT_EQ(fast_rules.top_scoop_held, 1);
    EXPECT_EQ(p.souvenir_counts[12], 1);  // the present day's third souvenir
}

// A ball sent to the top scoop by the diverter starts the quickshot at its full 1700, clears the
// diverter's count and asks for the strong eject.
TEST_F(Scoops, ADivertedBallStartsTheQuickshotAtTheTopScoop) {
    quickshot_diverted = 100;
    with_edges({SWITCH_TOP_SCOOP}, rules_top_scoop);
    EXPECT_EQ(quickshot_timer, 1700);
    EXPECT_EQ(quickshot_diverted, 0);
    EXPECT_EQ(fast_rules.top_scoop_strong_eject, 1);
}

// ---- The left-orbit awards and the MYSTERY.

TEST_F(Scoops, TheLeftOrbitLadderGivesItsAwardsInOrder) {
    // Starting from 0, three calls give the ladder's first three awards one per call. The three
    // award audits together count 3.
    PLAYER_STATE& p = player();
    p.orbit_awards_collected = 0;
    rules_left_orbit_award();
    EXPECT_EQ(p.hold_multiplier, 1);
    rules_left_orbit_award();
    EXPECT_EQ(p.hold_jets, 1);
    rules_left_orbit_award();
    EXPECT_EQ(p.video_mode_lit, 1);
    EXPECT_EQ(p.orbit_awards_collected, 3);
    EXPECT_EQ(audit(80) + audit(81) + audit(82), 3);
}

// Three calls, three branches. The first, with no mania played, lights an extra ball. The second,
// with a feature mode running, starts the super spinner. The third, with neither running, starts
// the reverse frenzy asking for 3 balls, and the extra ball lit earlier stays lit.
TEST_F(Scoops, TheMysteryHasThreeOutcomes) {
    PLAYER_STATE& p = player();
    p.quickshot_manias_played = 0;
    rules_mystery_award();
    EXPECT_EQ(p.extra_balls_lit, 1);

    p.quickshot_manias_played = 1;
    feature_mode_running = 1;
    rules_mystery_award();
    EXPECT_GT(super_spinner_timer, 0);
    EXPECT_EQ(reverse_frenzy_running, 0);

    feature_mode_running = 0;
    exploration_state.timer = 0;
    rules_mystery_award();
    EXPECT_EQ(reverse_frenzy_running, 1);
    EXPECT_EQ(fast_rules.balls_wanted, 3);
    EXPECT_EQ(p.extra_balls_lit, 1);
}

// explored is indexed continent × TIME_ZONES + zone, and the mask sets bit c for each continent c
// explored in the given zone. In zone 3, continents 0 and 7 give 0x81; in zone 4, continent 2
// gives 0x04; zone 6 gives 0.
TEST_F(Scoops, TheExploredMaskHasABitPerExploredContinent) {
    PLAYER_STATE& p = player();
    for (int32_t& e : p.explored) e = 0;
    p.explored[0 * TIME_ZONES + 3] = 1;
    p.explored[7 * TIME_ZONES + 3] = 1;
    p.explored[2 * TIME_ZONES + 4] = 1;
    EXPECT_EQ(rules_explored_mask(3), 0x81);
    EXPECT_EQ(rules_explored_mask(4), 0x04);
    EXPECT_EQ(rules_explored_mask(6), 0);
}

}  // namespace
