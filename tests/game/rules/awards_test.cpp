// The award dispatcher, the award operations, the ball saver and the SUPER SCANNER's offers.
#include <set>

#include "game/machine/machine_ids.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_scoops.h"
#include "tests/game/rules/award_rules_fixture.h"

namespace {

// Fixture for the single-case tests below; each one starts from the ball in play that
// AwardRules::SetUp leaves, with buttons, switch edges, the ball hold timer and the display effect
// cleared.
class Awards : public AwardRules {};

// ---- Every random amount is fixed in a tournament game, so every player meets the same award.

struct TOURNAMENT_CASE {
    const char* name;
    int32_t award;  // given through the dispatcher; 0 for the operations called directly below
    // Points one award must score. For VerySmallPoints this is only the skip's share, which the
    // check adds to the 100000 that SMALL POINTS itself scores.
    int64_t points;
    // How far multiplier_target must rise from 1, for example 2 for BOOST MULTIPLIERS, which
    // leaves it at 3.
    int32_t multiplier_raise;
};

// Runs the one test below once for each TOURNAMENT_CASE row, with the row's name as the test's
// name.
class TournamentAwards : public AwardRules, public ::testing::WithParamInterface<TOURNAMENT_CASE> {};

// Three different seeds must give the same points and the same multiplier raise, so no random draw
// may reach these amounts while tournament_game is set.
TEST_P(TournamentAwards, GiveTheFixedAmountWhateverTheRandomNumbers) {
    const TOURNAMENT_CASE& c = GetParam();
    // Set once before the loop; the seeds below only reseed the machine's random generator.
    tournament_game = 1;
    for (uint32_t seed : {1u, 77u, 4242u}) {
        machine_srand(seed);
        // Reset each round, so the raise is always measured from 1 rather than piling up over the
        // three seeds.
        multiplier_target = 1;
        const int64_t got = scored([&] {
            if (c.award != 0) {
                award_type = c.award;
                rules_award_dispatch();
            } else if (std::string(c.name) == "ParadoxAward") {
                rules_paradox_award();
            } else {  // VERY SMALL POINTS: a skip press in the SMALL POINTS window
                // SMALL POINTS opens its skip window, a FIRE press on the next tick takes VERY
                // SMALL POINTS, and the press is released so no later code sees it.
                rules_small_points();
                machine_buttons.pressed = CABINET_FIRE;
                rules_small_points_tick();
                machine_buttons.pressed = 0;
            }
        });
        // scored covers both steps of the VerySmallPoints row, so it expects 100000 plus 10, that
        // is 100010 in all.
        if (std::string(c.name) == "VerySmallPoints") EXPECT_EQ(got, 100000 + c.points) << seed;
        else EXPECT_EQ(got, c.points) << seed;
        // Rows that raise nothing expect multiplier_target still at 1.
        EXPECT_EQ(multiplier_target, 1 + c.multiplier_raise) << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fixed, TournamentAwards,
    ::testing::Values(TOURNAMENT_CASE{"BoostMultipliers", AWARD_TYPE_BOOST_MULTIPLIERS, 0, 2},
                      TOURNAMENT_CASE{"SuperBonusBoost", AWARD_TYPE_SUPER_BONUS_BOOST, 0, 5},
                      TOURNAMENT_CASE{"UltraBonusBoost", AWARD_TYPE_ULTRA_BONUS_BOOST, 0, 10},
                      TOURNAMENT_CASE{"SmallPoints", AWARD_TYPE_SMALL_POINTS, 100000, 0},
                      TOURNAMENT_CASE{"BigPoints", AWARD_TYPE_BIG_POINTS, 25000000, 0},
                      TOURNAMENT_CASE{"VeryBigPoints", AWARD_TYPE_VERY_BIG_POINTS, 100000000, 0},
                      TOURNAMENT_CASE{"ExtraBallIsBigPoints", AWARD_TYPE_EXTRA_BALL, 25000000, 0},
                      TOURNAMENT_CASE{"ParadoxAward", 0, 99990, 0},
                      TOURNAMENT_CASE{"VerySmallPoints", 0, 10, 0}),
    [](const ::testing::TestParamInfo<TOURNAMENT_CASE>& info) { return std::string(info.param.name); });

// ---- The dispatch table: what each award type changes.

struct DISPATCH_CASE {
    const char* name;
    int32_t award;
    bool (*given)();  // the award's mark on the rule state
};

class AwardDispatch : public AwardRules, public ::testing::WithParamInterface<DISPATCH_CASE> {};

// Each row sets one award type, dispatches it once and checks the row's mark together with the
// scanner being cleared.
TEST_P(AwardDispatch, GivesItsAwardAndClearsTheScanner) {
    const DISPATCH_CASE& c = GetParam();
    PLAYER_STATE& p = player();
    // Any nonzero scanner state will do; the check below needs the dispatch to bring it back to 0.
    p.scan_state = 2;
    // Zeroed so that the ball saver rows read exactly 3000, 6000 or 9000, because rules_ball_saver
    // never shortens a longer running timer.
    ball_saver_timer = 0;
    award_type = c.award;
    rules_award_dispatch();
    EXPECT_TRUE(c.given()) << c.name;
    EXPECT_EQ(p.scan_state, 0);
}

// The last three rows, including the unused type 40, pass only if no display effect was requested:
// id 0 is what clear_effect left in SetUp. SuperSpinner expects adjustment 29 scaled by 100.
INSTANTIATE_TEST_SUITE_P(
    Table, AwardDispatch,
    ::testing::Values(
        DISPATCH_CASE{"AdvanceQuickshot", AWARD_TYPE_ADVANCE_QUICKSHOT, [] { return player().quickshots_lit == 2; }},
        DISPATCH_CASE{"AdvanceAwards", AWARD_TYPE_ADVANCE_AWARDS, [] { return player().orbit_awards_lit == 2; }},
        DISPATCH_CASE{"LightMagnosave", AWARD_TYPE_LIGHT_MAGNOSAVE, [] { return player().magnosave_state == 1; }},
        DISPATCH_CASE{"BallSaver", AWARD_TYPE_BALL_SAVER,
                      [] { return ball_saver_timer == 3000 && dmd_effect_state.id == 26 && dmd_effect_state.value == 30; }},
        DISPATCH_CASE{"SpotWarpLetter", AWARD_TYPE_SPOT_WARP_LETTER,
                      [] { return player().warp_letters[0] == 1 && award_warp_hold == 1; }},
        DISPATCH_CASE{"LightExtraBall", AWARD_TYPE_LIGHT_EXTRA_BALL, [] { return player().extra_balls_lit == 1; }},
        DISPATCH_CASE{"UltraSpinner", AWARD_TYPE_ULTRA_SPINNER,
                      [] { return ultra_spinner_timer == 6000 && game_data_state.audit_game_increments[98] == 1; }},
        DISPATCH_CASE{"UltraJets", AWARD_TYPE_ULTRA_JETS, [] { return ultra_jets_timer == 6000; }},
        DISPATCH_CASE{"UltraMagnosave", AWARD_TYPE_ULTRA_MAGNOSAVE,
                      [] { return player().magnosave_state == 3 && dmd_effect_state.next_id == 96; }},
        DISPATCH_CASE{"ExtraBallQuickshot", AWARD_TYPE_EXTRA_BALL_QUICKSHOT, [] { return extra_ball_quickshot_timer == 1600; }},
        DISPATCH_CASE{"UltraBallSaver", AWARD_TYPE_ULTRA_BALL_SAVER,
                      [] { return ball_saver_timer == 9000 && dmd_effect_state.value == 90; }},
        DISPATCH_CASE{"Special", AWARD_TYPE_SPECIAL, [] { return game_data_state.audit_game_increments[104] == 1; }},
        DISPATCH_CASE{"SecretVideoMode", AWARD_TYPE_SECRET_VIDEO_MODE, [] { return centre_stage == 3 && centre_step == 1; }},
        DISPATCH_CASE{"FindTheCow", AWARD_TYPE_FIND_THE_COW,
                      [] { return random_shot >= 0 && random_shot <= 4 && random_shot_level == 0; }},
        DISPATCH_CASE{"LightAllQuickshots", AWARD_TYPE_LIGHT_ALL_QUICKSHOTS, [] { return player().quickshots_lit == 5; }},
        DISPATCH_CASE{"LightAllAwards", AWARD_TYPE_LIGHT_ALL_AWARDS, [] { return player().orbit_awards_lit == 5; }},
        DISPATCH_CASE{"SuperBallSaver", AWARD_TYPE_SUPER_BALL_SAVER, [] { return ball_saver_timer == 6000; }},
        DISPATCH_CASE{"SuperSpinner", AWARD_TYPE_SUPER_SPINNER,
                      [] { return super_spinner_timer == game_data_state.adjust_snapshot[29] * 100; }},
        DISPATCH_CASE{"SuperJets", AWARD_TYPE_SUPER_JETS, [] { return player().super_jets_level == 1; }},
        DISPATCH_CASE{"SuperMagnosave", AWARD_TYPE_SUPER_MAGNOSAVE, [] { return player().magnosave_state == 2; }},
        DISPATCH_CASE{"MidnightMadness", AWARD_TYPE_MIDNIGHT_MADNESS,
                      [] { return midnight_running == 1 && fast_rules.balls_wanted == 10; }},
        DISPATCH_CASE{"RampRampage", AWARD_TYPE_RAMP_RAMPAGE, [] { return ramp_rampage_timer == 6000; }},
        DISPATCH_CASE{"ExtraBall", AWARD_TYPE_EXTRA_BALL, [] { return player().extra_balls_pending == 1; }},
        DISPATCH_CASE{"LightVideoMode", AWARD_TYPE_LIGHT_VIDEO_MODE, [] { return player().video_mode_lit == 1; }},
        DISPATCH_CASE{"UltraScannerHasNoEffect", AWARD_TYPE_ULTRA_SCANNER, [] { return dmd_effect_state.id == 0; }},
        DISPATCH_CASE{"AdvanceQuorvexHasNoEffect", AWARD_TYPE_ADVANCE_QUORVEX, [] { return dmd_effect_state.id == 0; }},
        DISPATCH_CASE{"UnknownTypeHasNoEffect", 40, [] { return dmd_effect_state.id == 0; }}),
    [](const ::testing::TestParamInfo<DISPATCH_CASE>& info) { return std::string(info.param.name); });

// ---- Limits of the award operations.

TEST_F(Awards, AnExtraBallOverTheLimitIsBigPointsAndStillCounted) {
    PLAYER_STATE& p = player();
    // Adjustment 3 is the extra-ball limit here; with two already awarded, a third is over it.
    game_data_state.adjust_snapshot[3] = 2;
    p.extra_balls_awarded = 2;
    // Audit 26 is read before the award so that the count can be compared after it.
    const int32_t counted = audit(26);
    const int64_t got = scored([] { rules_award(AWARD_TYPE_EXTRA_BALL); });
    // The three checks allow only 25, 30, 35, 40, 45 or 50 million.
    EXPECT_GE(got, 25000000);
    EXPECT_LE(got, 50000000);
    EXPECT_EQ(got % 5000000, 0);
    // Nothing is pending after this award, even though audit 26 still counts it.
    EXPECT_EQ(p.extra_balls_pending, 0);
    EXPECT_EQ(audit(26), counted + 1);

    game_data_state.adjust_snapshot[3] = 11;  // unlimited
    // With the limit lifted the award scores nothing and gives a pending ball instead.
    EXPECT_EQ(scored([] { rules_award(AWARD_TYPE_EXTRA_BALL); }), 0);
    EXPECT_EQ(p.extra_balls_pending, 1);
    // extra_balls_awarded goes from 2 to 3 over both calls, so the award over the limit did not
    // count here.
    EXPECT_EQ(p.extra_balls_awarded, 3);
}

TEST_F(Awards, TheBallSaverIsNeverShortenedAndNeverRaisedWhileTilted) {
    ball_saver_timer = 3000;
    ball_saves_used = 2;
    fast_rules.balls_wanted = 0;
    // 500 is below the running 3000, so the timer keeps 3000. The call still clears
    // ball_saves_used and raises balls_wanted from 0 to 1.
    rules_ball_saver(500);
    EXPECT_EQ(ball_saver_timer, 3000);
    EXPECT_EQ(ball_saves_used, 0);
    EXPECT_EQ(fast_rules.balls_wanted, 1);

    ball_saver_timer = 0;
    ball_saves_used = 2;
    tilted = 1;
    // While tilted, 700 is not applied even to a stopped timer, yet ball_saves_used is still
    // cleared.
    rules_ball_saver(700);
    EXPECT_EQ(ball_saver_timer, 0);
    EXPECT_EQ(ball_saves_used, 0);
    tilted = 0;
}

TEST_F(Awards, MultiplierBoostsStopAtOneHundred) {
    multiplier_target = 95;
    // 95 plus 4 gives 99; the next call would reach 103 and is capped at 100; a raise of 20 at 100
    // leaves it there.
    rules_boost_multipliers(4);
    EXPECT_EQ(multiplier_target, 99);
    rules_boost_multipliers(4);
    EXPECT_EQ(multiplier_target, 100);
    rules_boost_multipliers(20);
    EXPECT_EQ(multiplier_target, 100);
}

TEST_F(Awards, LaddersAtTheTopOrDuringQuickshotManiaDoNothingAtAll) {
    PLAYER_STATE& p = player();
    // 5 is the top of the award ladder, so advancing changes nothing and requests no effect.
    p.orbit_awards_lit = 5;
    rules_advance_awards();
    EXPECT_EQ(p.orbit_awards_lit, 5);
    EXPECT_EQ(dmd_effect_state.id, 0);

    p.orbit_awards_lit = 2;
    p.quickshots_lit = 2;
    // Any nonzero quickshot_mania_timer blocks both ladders, again without an effect.
    quickshot_mania_timer = 1000;
    rules_advance_awards();
    rules_advance_quickshot();
    EXPECT_EQ(p.orbit_awards_lit, 2);
    EXPECT_EQ(p.quickshots_lit, 2);
    EXPECT_EQ(dmd_effect_state.id, 0);

    quickshot_mania_timer = 0;
    // Once the mania timer is 0, the quickshot ladder moves from 2 to 3 and shows effect 39.
    rules_advance_quickshot();
    EXPECT_EQ(p.quickshots_lit, 3);
    EXPECT_EQ(dmd_effect_state.id, 39);
}

TEST_F(Awards, SuperJetsStopAtLevelThree) {
    // Level 3 is the top; another SUPER JETS neither raises it nor requests an effect.
    player().super_jets_level = 3;
    rules_super_jets();
    EXPECT_EQ(player().super_jets_level, 3);
    EXPECT_EQ(dmd_effect_state.id, 0);
}

TEST_F(Awards, WarpLettersAreSpottedInOrderAndPShowsNoPicture) {
    PLAYER_STATE& p = player();
    p.warp_letters[0] = p.warp_letters[1] = 1;
    // The first unset letter, index 2, is spotted, and effect 30 is shown with the letter's index
    // as its value.
    rules_spot_warp_letter();
    EXPECT_EQ(p.warp_letters[2], 1);
    EXPECT_EQ(dmd_effect_state.id, 30);
    EXPECT_EQ(dmd_effect_state.value, 2);

    clear_effect();
    // The fourth letter, index 3, is set without any picture.
    rules_spot_warp_letter();
    EXPECT_EQ(p.warp_letters[3], 1);
    EXPECT_EQ(dmd_effect_state.id, 0);

    rules_spot_warp_letter();  // all four set: only the sound
    EXPECT_EQ(dmd_effect_state.id, 0);
}

TEST_F(Awards, VerySmallPointsOnlyWithinTheTwoSecondsAfterSmallPoints) {
    // Between ticks the window timer falls by 2: it reads 4 after 98 ticks and 2 after 99.
    rules_small_points();
    for (int32_t tick = 0; tick < 98; ++tick) rules_small_points_tick();
    EXPECT_EQ(small_points_timer, 4);
    machine_buttons.pressed = CABINET_FIRE;
    // The press on the tick that starts at 4 still scores, and the collection zeroes the timer.
    EXPECT_GT(scored(rules_small_points_tick), 0);  // the last tick of the window
    EXPECT_EQ(small_points_timer, 0);

    machine_buttons.pressed = 0;
    rules_small_points();
    for (int32_t tick = 0; tick < 99; ++tick) rules_small_points_tick();
    EXPECT_EQ(small_points_timer, 2);
    machine_buttons.pressed = CABINET_FIRE;
    // Starting at 2, this tick runs the timer out before the press counts, so nothing is scored.
    EXPECT_EQ(scored(rules_small_points_tick), 0);  // the window closes in this tick
    machine_buttons.pressed = 0;
}

TEST_F(Awards, SouvenirAwardsShowTheirTwoSouvenirsAndOthersNoPicture) {
    // A souvenir award returns 1 and shows effect 17, with one souvenir in the high byte of the
    // value and the other in the low byte: 3 and 0 here.
    EXPECT_EQ(rules_award_picture(AWARD_TYPE_ULTRA_BONUS_BOOST), 1);
    EXPECT_EQ(dmd_effect_state.id, 17);
    EXPECT_EQ(dmd_effect_state.value, 3 * 256 + 0);
    clear_effect();
    EXPECT_EQ(rules_award_picture(AWARD_TYPE_SMALL_POINTS), 0);
    EXPECT_EQ(dmd_effect_state.id, 0);
}

TEST_F(Awards, DecoysNeverRepeatAnOfferedAward) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        machine_srand(seed);
        // Decoy slots are cleared on each seed so that the last seed's decoys are not taken for
        // offers.
        scanner_awards[3] = scanner_awards[4] = scanner_awards[5] = 0;
        // Slot 6 holds the offered award, one of 1 to 10 depending on the seed.
        scanner_awards[6] = static_cast<int32_t>(seed % 10) + 1;
        // Each decoy is drawn after the slots before it are filled, so it must avoid those and
        // slot 6.
        for (int32_t slot = 3; slot <= 5; ++slot) scanner_awards[slot] = rules_decoy_award();
        const std::set<int32_t> shown(scanner_awards + 3, scanner_awards + 7);
        // Four distinct values mean that no decoy repeats the offer or another decoy.
        EXPECT_EQ(shown.size(), 4u) << seed;
    }
}

// ---- The SUPER SCANNER's two offers.

TEST_F(Awards, SuperScannerOffersRampRampageFirstAndMidnightMadnessSecond) {
    // With both readiness flags set, each of the two special offers can appear.
    midnight_ready = 1;
    player().time_drive_by_ramps = 1;
    rules_super_scanner_collect();
    EXPECT_EQ(scanner_awards[3], AWARD_TYPE_RAMP_RAMPAGE);
    EXPECT_EQ(scanner_awards[4], AWARD_TYPE_MIDNIGHT_MADNESS);
    // Taking the offers uses up both readiness flags.
    EXPECT_EQ(midnight_ready, 0);
    EXPECT_EQ(player().time_drive_by_ramps, 0);
    EXPECT_EQ(dmd_effect_state.id, 5);
    EXPECT_EQ(dmd_effect_state.next_id, 8);
    // Effect 5 is followed by effect 8, whose value packs the left offer in the low byte and the
    // right offer times 256.
    EXPECT_EQ(dmd_effect_state.next_value, AWARD_TYPE_RAMP_RAMPAGE + AWARD_TYPE_MIDNIGHT_MADNESS * 256);
}

TEST_F(Awards, TournamentSuperScannerOffersNoMidnightMadnessAndKeepsItReady) {
    tournament_game = 1;
    midnight_ready = 1;
    rules_super_scanner_collect();
    // In a tournament MIDNIGHT MADNESS is not offered, and its readiness stays set for later.
    EXPECT_NE(scanner_awards[4], AWARD_TYPE_MIDNIGHT_MADNESS);
    EXPECT_EQ(midnight_ready, 1);
}

// Leaves only SUPER JETS of the offer list available.
void only_super_jets_available() {
    PLAYER_STATE& p = player();
    p.quickshots_lit = 5;
    p.orbit_awards_lit = 5;
    p.locks_lit = 3;
    p.bonus_multiplier = 100;
    // Marks time travel as ready, which together with the lines below leaves no other offer except
    // SUPER JETS.
    time_travel_ready = 2;
    p.super_jets_level = 0;
    p.magnosave_state = 2;
    p.time_warp_lit = 1;
    p.time_drive_left = p.time_drive_right = 5;
    // The explored flags are indexed continent times TIME_ZONES plus zone, so every continent is
    // marked for the player's current zone.
    for (int32_t c = 0; c < CONTINENTS; ++c) p.explored[c * TIME_ZONES + p.time_zone] = 1;
    p.video_mode_lit = 1;
}

TEST_F(Awards, TheOfferDrawEndsWhenOnlyOneOfferIsPossible) {
    only_super_jets_available();
    for (uint32_t seed = 0; seed < 50; ++seed) {
        machine_srand(seed);
        rules_super_scanner_collect();
        // For all 50 seeds the draw settles on the single possible offer and fills the second slot
        // with BIG POINTS instead of searching again.
        EXPECT_EQ(scanner_awards[3], AWARD_TYPE_SUPER_JETS) << seed;
        EXPECT_EQ(scanner_awards[4], AWARD_TYPE_BIG_POINTS) << seed;
    }
    player().super_jets_level = 3;  // and with none at all both offers are BIG POINTS
    rules_super_scanner_collect();
    EXPECT_EQ(scanner_awards[3], AWARD_TYPE_BIG_POINTS);
    EXPECT_EQ(scanner_awards[4], AWARD_TYPE_BIG_POINTS);
}

TEST_F(Awards, TheTwoOffersDifferAndAreAvailable) {
    for (uint32_t seed = 0; seed < 100; ++seed) {
        machine_srand(seed);
        rules_super_scanner_collect();
        // Over 100 seeds the left and right offers are never the same award.
        EXPECT_NE(scanner_awards[3], scanner_awards[4]) << seed;
    }
}

TEST_F(Awards, TournamentOffersFollowTheirSequencesAndMarkUnavailableOnesBigPoints) {
    tournament_game = 1;
    PLAYER_STATE& p = player();
    p.tournament_offer_left = 0;
    p.tournament_offer_right = 0;
    // Each side follows its own fixed sequence, indexed by that side's offer counter.
    EXPECT_EQ(rules_pick_mystery_award(0), 23);
    EXPECT_EQ(rules_pick_mystery_award(1), 22);  // entry 5
    p.tournament_offer_right = 7;
    // The right side reads its sequence 5 entries on, so counter 7 reads entry 12, which wraps to
    // entry 1 in an 11-entry sequence.
    EXPECT_EQ(rules_pick_mystery_award(1), 24);  // entry 12 modulo 11
    p.quickshots_lit = 5;
    // Cleared so that the BIG POINTS written by the next pick can be seen.
    award_type = 0;
    p.tournament_offer_right = 0;
    // With quickshots_lit at its top of 5, the entry 22 is unavailable. The pick still returns 22
    // but writes BIG POINTS into award_type.
    EXPECT_EQ(rules_pick_mystery_award(1), 22);
    EXPECT_EQ(award_type, AWARD_TYPE_BIG_POINTS);
}

}  // namespace
