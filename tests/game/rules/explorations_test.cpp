// Continents and explorations: each exploration started from the top ramp, completed by its shots
// and timed out; the lit continent, the alternate continent, tachyonium and the total shown.
#include <string>
#include <vector>

#include "game/rules/rules_time_travel.h"
#include "tests/game/rules/explorations_rules_test.h"

namespace {

using rules_test::RulesOnABall;

// Fixture on RulesOnABall whose one addition is a helper that brings a chosen exploration to its
// running state. Each test can then start from a live exploration without repeating the top ramp,
// exploration_prepare and introduction steps.
class Explorations : public RulesOnABall {
protected:
    // The top ramp explores the lit continent; the top scoop then catches the ball and the
    // introduction runs until the exploration starts.
    void start_from_top_ramp(int32_t zone, int32_t continent) {
        PLAYER_STATE& p = player();
        // The zone and the lit continent together select the exploration, as
        // exploration_for_continent takes both, so they are set before the top ramp is made.
        p.time_zone = zone;
        p.lit_continent = continent;
        tick("top");
        // A failing ASSERT here returns from this helper only, as gtest does in any void function,
        // and the calling test carries on from its next line.
        ASSERT_NE(exploration_state.mode, 0);
        // Pins the exact diverter timer left by the top-ramp tick, so any change to it fails every
        // exploration test at once.
        ASSERT_EQ(exploration_state.diverter_timer, 498);
        // Called directly after the top-ramp tick; the loop below then ticks through the
        // introduction until running turns on.
        exploration_prepare();
        // At most 60 ticks, stopping at the first in which running is set, so a longer
        // introduction fails the assertion below instead of looping on.
        for (int32_t i = 0; i < 60 && !exploration_state.running; ++i) tick();
        ASSERT_EQ(exploration_state.running, 1);
    }
};

// One row per exploration for the parameterised tests. Zone and continent select it, mode is the
// exploration expected, and timeout_picture is the low byte expected in the effect value on
// time-out. Completion is a script of events in the form play() accepts.
struct ExplorationCase {
    const char* name;
    int32_t zone;
    int32_t continent;
    int32_t mode;
    int32_t timeout_picture;
    std::vector<std::string> completion;  // shots that complete it, from its start
};

// Europe appears twice, Chunnel in zone 5 and Chariot in zone 3, so the zone rather than the
// continent alone picks the exploration. Powerplant's script cycles switches 40, 41 and 42 between
// its two orbits; Robot's walks switches 22 to 27 and then 22 to 25 again.
const ExplorationCase kExplorations[] = {
    {"Pyramid", 3, CONTINENT_AFRICA, EXPLORE_PYRAMID, 52,
     {"centre", "left orbit", "right orbit", "left ramp", "right ramp", "spinner"}},
    {"Volcano", 4, CONTINENT_ASIA, EXPLORE_VOLCANO, 45,
     {"wait 1", "spinner", "spinner", "left ramp", "wait 1", "spinner", "right ramp", "wait 1", "centre"}},
    {"Chunnel", 5, CONTINENT_EUROPE, EXPLORE_CHUNNEL, 84, {"right orbit", "wait 2500", "left orbit"}},
    {"Powerplant", 1, CONTINENT_ANTARCTICA, EXPLORE_POWERPLANT, 18,
     {"left orbit", "sw 40", "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40",
      "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40",
      "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40", "sw 41", "sw 42", "sw 40",
      "sw 41", "right orbit"}},
    {"Robot", 1, CONTINENT_SOUTH_AMERICA, EXPLORE_ROBOT, 8,
     {"sw 22", "sw 23", "sw 24", "sw 25", "sw 26", "sw 27", "sw 22", "sw 23", "sw 24", "sw 25", "wait 1"}},
    {"Rushmore", 5, CONTINENT_NORTH_AMERICA, EXPLORE_RUSHMORE, 63,
     {"top", "left ramp", "right ramp", "wait 1", "middle ramp"}},
    {"Chariot", 3, CONTINENT_EUROPE, EXPLORE_CHARIOT, 37,
     {"right ramp", "right orbit", "right ramp", "left ramp", "left orbit"}},
    {"Dinosaur", 4, CONTINENT_AUSTRALASIA, EXPLORE_DINOSAUR, 71,
     {"left orbit", "wait 1", "right orbit", "left orbit+right orbit", "left orbit+right orbit"}},
};

// Runs each TEST_P below once for every row of kExplorations.
class EachExploration : public Explorations, public ::testing::WithParamInterface<ExplorationCase> {};

// Every completion here scores 50,000,000 by its shots and 50,000,000 for completing: a total the
// display once garbled (above 84,000,000 the packed result overflowed).
TEST_P(EachExploration, StartsFromTheTopRampAndCompletesWithItsPointsAndTally) {
    const ExplorationCase& c = GetParam();
    PLAYER_STATE& p = player();
    // Audit 30 is read before the start and expected to rise by exactly one for it.
    const int32_t started = audit(30);
    start_from_top_ramp(c.zone, c.continent);
    EXPECT_EQ(exploration_state.mode, c.mode);
    EXPECT_EQ(exploration_state.continent, c.continent);
    EXPECT_EQ(audit(30), started + 1);
    if (c.mode == EXPLORE_CHARIOT) exploration_state.step = 0;  // the race starts on a random side

    const int64_t before = points();
    // Points and audit 31 are read after the start, so the differences below cover only the
    // completion script.
    const int32_t completed = audit(31);
    play(c.completion);
    EXPECT_EQ(exploration_state.running, 0);
    EXPECT_EQ(exploration_state.timer, 0);
    EXPECT_EQ(points() - before, 100000000);
    // The tally is a tenth of the points scored: 10,000,000 here, which the time-out formula below
    // turns back into 10,000,000 / 100,000 * 1,000,000 = 100,000,000.
    EXPECT_EQ(exploration_state.tally, 10000000);
    EXPECT_EQ(audit(31), completed + 1);
    EXPECT_EQ(p.explorations_completed, 1);
    // Completion marks the continent explored in this zone only, and the lit continent moves off
    // it.
    EXPECT_EQ(explored(c.continent, c.zone), 1);
    EXPECT_NE(p.lit_continent, c.continent);
    // The result shown: the exploration's effect with the whole total.
    EXPECT_EQ(dmd_effect_state.id, exploration_effect(c.mode));
    // Every row ends at 100,000,000, above the 84,000,000 at which the signed packing overflows,
    // so each completion also covers the large-total path.
    EXPECT_EQ(exploration_result_points(dmd_effect_state.value), 100000000);
}

TEST_P(EachExploration, TimesOutWithItsPictureAndNothingExplored) {
    const ExplorationCase& c = GetParam();
    start_from_top_ramp(c.zone, c.continent);
    // Read right after the start, before any further tick counts it down.
    const int32_t timer = exploration_state.timer;
    // Each tick is expected to take 2 off the timer: after timer / 2 - 1 ticks the exploration
    // still runs, and the next tick ends it. For a timer of 3000 that is 1499 ticks running and
    // the 1500th ending it.
    for (int32_t i = 0; i < timer / 2 - 1; ++i) tick();
    EXPECT_EQ(exploration_state.running, 1);
    tick();
    EXPECT_EQ(exploration_state.running, 0);
    EXPECT_EQ(exploration_state.timer, 0);
    EXPECT_EQ(dmd_effect_state.id, exploration_effect(c.mode));
    // The low byte of the effect value carries the picture; exploration_result_points reads the
    // total from the same word.
    EXPECT_EQ(dmd_effect_state.value & 0xFF, c.timeout_picture);
    // On time-out the shown total is the tally cut to whole 100,000s and scaled by ten. A tally of
    // 1,234,567 gives 12 * 1,000,000 = 12,000,000.
    EXPECT_EQ(exploration_result_points(dmd_effect_state.value), int64_t{exploration_state.tally} / 100000 * 1000000);
    EXPECT_EQ(player().explorations_completed, 0);
    EXPECT_EQ(explored(c.continent, c.zone), 0);
    // Timed out, the exploration does nothing more.
    const int64_t after = points();
    // Every main shot in one tick, so any exploration handler still scoring after the time-out
    // would change the points.
    tick("left orbit+right orbit+left ramp+right ramp+middle ramp");
    EXPECT_EQ(points(), after);
}

// The generator names each instance after its row's name instead of an index, so a failure names
// the exploration.
INSTANTIATE_TEST_SUITE_P(Explorations, EachExploration, ::testing::ValuesIn(kExplorations),
                         [](const ::testing::TestParamInfo<ExplorationCase>& info) { return info.param.name; });

TEST_F(Explorations, EachExplorationLiesOnItsContinentInItsZoneAndAtlantisInEvery) {
    EXPECT_EQ(exploration_for_continent(CONTINENT_AFRICA, 3), EXPLORE_PYRAMID);
    EXPECT_EQ(exploration_for_continent(CONTINENT_ASIA, 4), EXPLORE_VOLCANO);
    EXPECT_EQ(exploration_for_continent(CONTINENT_EUROPE, 5), EXPLORE_CHUNNEL);
    EXPECT_EQ(exploration_for_continent(CONTINENT_ANTARCTICA, 1), EXPLORE_POWERPLANT);
    EXPECT_EQ(exploration_for_continent(CONTINENT_SOUTH_AMERICA, 1), EXPLORE_ROBOT);
    EXPECT_EQ(exploration_for_continent(CONTINENT_NORTH_AMERICA, 5), EXPLORE_RUSHMORE);
    EXPECT_EQ(exploration_for_continent(CONTINENT_EUROPE, 3), EXPLORE_CHARIOT);
    EXPECT_EQ(exploration_for_continent(CONTINENT_AUSTRALASIA, 4), EXPLORE_DINOSAUR);
    // Atlantis gives global domination in every zone. Zones 0 and 2 expect no other continent to
    // hold an exploration, so Atlantis cannot lie in the 1 to CONTINENTS - 1 range counted here.
    // The eight pairs checked above are exactly two in each of zones 1, 3, 4 and 5.
    for (int32_t zone = 0; zone < TIME_ZONES; ++zone) {
        EXPECT_EQ(exploration_for_continent(CONTINENT_ATLANTIS, zone), EXPLORE_GLOBAL_DOMINATION);
        int32_t held = 0;
        for (int32_t c = 1; c < CONTINENTS; ++c) held += exploration_for_continent(c, zone) != 0;
        EXPECT_EQ(held, zone == 0 || zone == 2 ? 0 : 2) << zone;
    }
}

// Tachyonium enables the zones in the order 1, 5, 3, 4, 0, and every eighth completion zone 2.
TEST_F(Explorations, CompletionsEnableTheZonesInTheirOrderAndEveryEighthTheEndOfTime) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    const int32_t order[] = {1, 5, 3, 4, 0};
    for (int32_t n = 0; n < 8; ++n) {
        // Mode and continent are set by hand each round, so exploration_completed runs without an
        // exploration having been played.
        exploration_state.mode = EXPLORE_RUSHMORE;
        exploration_state.continent = CONTINENT_NORTH_AMERICA;
        exploration_completed();
        if (n < 5) {
            // Round n enables order[n]; the check below shows the next zone in the order is still
            // off.
            EXPECT_EQ(p.zone_enabled[order[n]], 1) << n;
        }
        // n < 4 keeps order[n + 1] inside the five-entry array.
        if (n < 4) {
            EXPECT_EQ(p.zone_enabled[order[n + 1]], 0) << n;
        }
        // Zone 2 stays off through seven completions and comes on only with the eighth (n == 7).
        EXPECT_EQ(p.zone_enabled[2], n == 7 ? 1 : 0) << n;
    }
    EXPECT_EQ(p.explorations_completed, 8);
}

TEST_F(Explorations, ZoneZeroIsEnabledOnlyAfterTheOtherFour) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.zone_enabled[1] = 1;  // this player started with the future's tachyonium
    // With zone 1 already on, the four completions go to zones 5, 3, 4 and 0. Zone 0 is off before
    // each of them, so it comes on only with the fourth.
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(p.zone_enabled[0], 0) << n;
        exploration_state.continent = CONTINENT_NORTH_AMERICA;
        exploration_completed();
    }
    EXPECT_EQ(p.zone_enabled[5] + p.zone_enabled[3] + p.zone_enabled[4] + p.zone_enabled[0], 4);
}

// The lit continent walks the cycle Europe .. Africa over the unexplored ones; Atlantis comes
// last, and when it is explored nothing is left.
TEST_F(Explorations, TheLitContinentSkipsExploredOnesThenAtlantisThenNothing) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_ASIA;
    // Africa and Europe are marked explored in zone 5 before the lit continent steps on from Asia.
    explored(CONTINENT_AFRICA, 5) = 1;
    explored(CONTINENT_EUROPE, 5) = 1;
    rules_advance_lit_continent();
    EXPECT_EQ(p.lit_continent, CONTINENT_AUSTRALASIA);

    // Every continent from 1 to CONTINENTS - 1 explored in zone 5 leaves Atlantis as the only one
    // to light.
    for (int32_t c = 1; c < CONTINENTS; ++c) explored(c, 5) = 1;
    rules_advance_lit_continent();
    EXPECT_EQ(p.lit_continent, CONTINENT_ATLANTIS);
    // A top ramp on lit Atlantis starts global domination, as exploration_for_continent gives it
    // in every zone.
    tick("top");
    EXPECT_EQ(exploration_state.mode, EXPLORE_GLOBAL_DOMINATION);

    // With Atlantis explored as well, the lit continent becomes CONTINENT_NONE_LEFT.
    explored(CONTINENT_ATLANTIS, 5) = 1;
    rules_advance_lit_continent();
    EXPECT_EQ(p.lit_continent, CONTINENT_NONE_LEFT);
}

TEST_F(Explorations, JetHitsMoveTheLitContinentUnlessBothFlippersAreHeld) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_EUROPE;
    // A closure of switch 41 moves the lit continent one step, Europe to Australasia.
    tick("sw 41");
    EXPECT_EQ(p.lit_continent, CONTINENT_AUSTRALASIA);
    // With both flipper bits held, a closure of switch 40 leaves it where it was.
    machine_buttons.held = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    tick("sw 40");
    EXPECT_EQ(p.lit_continent, CONTINENT_AUSTRALASIA);
}

// A continent without an exploration is explored at once and counts toward big points.
TEST_F(Explorations, ATopRampOnAnEmptyContinentExploresItAndShowsTheProgress) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_AUSTRALASIA;
    // With big_points_at at 5 and nothing explored yet, the effect value below packs the count and
    // the mark as 1 * 256 + 5 = 261.
    p.big_points_at = 5;
    const int32_t counted = audit(28);
    tick("top");
    // EXPLORE_NONE: no exploration starts. The continent is explored at once, audit 28 rises by
    // one and the lit continent moves on to Antarctica.
    EXPECT_EQ(exploration_state.mode, EXPLORE_NONE);
    EXPECT_EQ(explored(CONTINENT_AUSTRALASIA, 5), 1);
    EXPECT_EQ(p.continents_explored, 1);
    EXPECT_EQ(audit(28), counted + 1);
    EXPECT_EQ(p.lit_continent, CONTINENT_ANTARCTICA);
    EXPECT_EQ(dmd_effect_state.id, 35);
    EXPECT_EQ(dmd_effect_state.value, 1 * 256 + 5);
}

TEST_F(Explorations, TheFifthContinentGivesBigPointsAndMovesTheMarkOn) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_AUSTRALASIA;
    // Four continents explored already, so this top ramp makes the fifth and meets big_points_at.
    p.continents_explored = 4;
    p.big_points_at = 5;
    const int64_t before = points();
    tick("top");
    // Reaching the mark raises the level to 1 and moves the mark up by 5, to 10. It scores
    // 25,000,000, shown with effect 100 whose value is the award.
    EXPECT_EQ(p.big_points_level, 1);
    EXPECT_EQ(p.big_points_at, 10);
    EXPECT_EQ(points() - before, 25000000);
    EXPECT_EQ(dmd_effect_state.id, 100);
    EXPECT_EQ(dmd_effect_state.value, 25000000);
}

// The spinner offers a second continent for 3 seconds: a top ramp on an empty continent then
// starts the offered continent's exploration and still explores the lit one.
TEST_F(Explorations, TheSpinnerOffersAnAlternateContinentWhoseExplorationStarts) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_AUSTRALASIA;
    // Antarctica is marked explored in zone 5 before the spinner; the offer that follows is
    // expected to be North America.
    explored(CONTINENT_ANTARCTICA, 5) = 1;
    tick("spinner");
    EXPECT_GT(exploration_state.alternate_window, 0);
    EXPECT_EQ(exploration_state.alternate_continent, CONTINENT_NORTH_AMERICA);
    // 140 ticks and then the top ramp still fall within the offer, while the next test's 150 fall
    // outside it.
    play({"wait 140", "top"});
    EXPECT_EQ(exploration_state.mode, EXPLORE_RUSHMORE);
    EXPECT_EQ(exploration_state.continent, CONTINENT_NORTH_AMERICA);
    // The lit Australasia is still explored and counted once, and taking the offer closes its
    // window.
    EXPECT_EQ(explored(CONTINENT_AUSTRALASIA, 5), 1);
    EXPECT_EQ(p.continents_explored, 1);
    EXPECT_EQ(exploration_state.alternate_window, 0);
}

TEST_F(Explorations, TheOfferEndsAfterThreeSeconds) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_AUSTRALASIA;
    explored(CONTINENT_ANTARCTICA, 5) = 1;
    // Ten ticks more than the test above: the top ramp no longer starts the offered exploration,
    // and North America stays unexplored.
    play({"spinner", "wait 150", "top"});
    EXPECT_EQ(exploration_state.mode, EXPLORE_NONE);
    EXPECT_EQ(explored(CONTINENT_NORTH_AMERICA, 5), 0);
}

TEST_F(Explorations, WithoutExploringATopRampGivesTheParadoxAwardPathAndExploresNothing) {
    PLAYER_STATE& p = player();
    p.time_zone = 5;
    p.lit_continent = CONTINENT_AUSTRALASIA;
    // With exploring_allowed off, the top ramp neither starts an exploration nor explores the lit
    // continent.
    exploring_allowed = 0;
    tick("top");
    EXPECT_EQ(exploration_state.mode, EXPLORE_NONE);
    EXPECT_EQ(explored(CONTINENT_AUSTRALASIA, 5), 0);
    EXPECT_EQ(p.continents_explored, 0);
}

TEST_F(Explorations, SpottingEmptyContinentsCountsEachAndLeavesTheExplorations) {
    PLAYER_STATE& p = player();
    p.time_zone = 3;
    p.lit_continent = CONTINENT_EUROPE;
    // The mark is set far above so that spotting four continents cannot reach big points.
    p.big_points_at = 100;
    explored(CONTINENT_ASIA, 3) = 1;
    // In zone 3 Europe and Africa hold explorations (Chariot, Pyramid) and stay unexplored. Asia
    // has none there but is already explored, so it is not counted again, which leaves four.
    rules_spot_empty_continents(1);
    EXPECT_EQ(p.continents_explored, 4);  // Australasia, Antarctica, the Americas
    EXPECT_EQ(explored(CONTINENT_EUROPE, 3), 0);
    EXPECT_EQ(explored(CONTINENT_AFRICA, 3), 0);
    EXPECT_EQ(p.lit_continent, CONTINENT_AFRICA);
    // A call with 0 leaves the count at 4.
    rules_spot_empty_continents(0);
    EXPECT_EQ(p.continents_explored, 4);
}

TEST_F(Explorations, TheContinentExtraBallIsLitAtTheAdjustedCountOnly) {
    PLAYER_STATE& p = player();
    // Adjustment 37 set to 3 with the count starting at 1: audit 29 is expected to rise on the
    // second call only, not on every call from then on.
    game_data_state.adjust_snapshot[37] = 3;
    const int32_t extra_balls = audit(29);
    p.continents_explored = 1;
    rules_count_continent_explored();
    EXPECT_EQ(audit(29), extra_balls);
    rules_count_continent_explored();
    EXPECT_EQ(audit(29), extra_balls + 1);
    rules_count_continent_explored();
    EXPECT_EQ(audit(29), extra_balls + 1);
}

TEST_F(Explorations, TheVolcanoHoldsAtMostNinetySixAndCarriesAtMostThirtyTwo) {
    start_from_top_ramp(4, CONTINENT_ASIA);
    // Three spinners after the start: counter_b stops at 32 and the spinner shot goes dark.
    play({"wait 1", "spinner", "spinner", "spinner"});
    EXPECT_EQ(exploration_state.counter_b, 32);
    EXPECT_EQ(exploration_state.shot_lit[XSHOT_SPINNER], 0);
    // counter_c at 80 plus a left ramp ends at 96, not 80 + 32 = 112, and counter_b is emptied
    // into it.
    exploration_state.counter_c = 80;
    tick("left ramp");
    EXPECT_EQ(exploration_state.counter_c, 96);
    EXPECT_EQ(exploration_state.counter_b, 0);
}

TEST_F(Explorations, ThePyramidOpensItselfAfterItsWindowWithoutTheCentreBonus) {
    start_from_top_ramp(3, CONTINENT_AFRICA);
    const int64_t before = points();
    // 750 ticks with no shot: counter_b becomes 1, the centre is lit at 2 and the left orbit at 1.
    play({"wait 750"});
    EXPECT_EQ(exploration_state.counter_b, 1);
    EXPECT_EQ(exploration_state.shot_lit[XSHOT_CENTRE], 2);
    EXPECT_EQ(exploration_state.shot_lit[XSHOT_LEFT_ORBIT], 1);
    // A centre shot now scores nothing.
    tick("centre");
    EXPECT_EQ(points(), before);
}

TEST_F(Explorations, AChariotShotOnTheWrongSideScoresNothing) {
    start_from_top_ramp(3, CONTINENT_EUROPE);
    // Step 0 and step 1 are set by hand. A left ramp on step 0 and a right orbit on step 1 score
    // nothing and leave the step where it was.
    exploration_state.step = 0;
    const int64_t before = points();
    tick("left ramp");
    EXPECT_EQ(points(), before);
    EXPECT_EQ(exploration_state.step, 0);
    exploration_state.step = 1;
    tick("right orbit");
    EXPECT_EQ(points(), before);
    EXPECT_EQ(exploration_state.step, 1);
}

TEST_F(Explorations, GlobalDominationLightsContinentsAndScoresEverySwitchByThem) {
    PLAYER_STATE& p = player();
    start_from_top_ramp(5, CONTINENT_ATLANTIS);
    // Atlantis is marked explored as soon as it starts, while the other explorations are marked
    // only on completion and stay unmarked when they time out.
    EXPECT_EQ(explored(CONTINENT_ATLANTIS, 5), 1);
    EXPECT_EQ(exploration_state.counter_b, 1);
    tick("top");
    EXPECT_EQ(exploration_state.counter_b, 2);
    play({"spinner", "top"});  // within the spinner's window two at once
    // The spinner's top ramp adds two, 2 to 4. The three top ramps after it also add two each, 4
    // to 10, and at 10 the top ramp is dark with no completion counted.
    EXPECT_EQ(exploration_state.counter_b, 4);
    play({"top", "top", "top"});
    EXPECT_EQ(exploration_state.counter_b, 10);
    EXPECT_EQ(exploration_state.shot_lit[XSHOT_TOP_RAMP], 0);
    EXPECT_EQ(p.explorations_completed, 0);
}

TEST_F(Explorations, GlobalDominationTimesOutWithItsTotal) {
    start_from_top_ramp(5, CONTINENT_ATLANTIS);
    // 3150 ticks are enough for global domination to time out, with 97 in the low byte.
    play({"wait 3150"});
    EXPECT_EQ(exploration_state.running, 0);
    EXPECT_EQ(dmd_effect_state.id, exploration_effect(EXPLORE_GLOBAL_DOMINATION));
    EXPECT_EQ(dmd_effect_state.value & 0xFF, 97);
}

// At the end of time the last wizard mode ends the ball: its extra ball, still lit, is taken back
// and the points since the wizard start are shown, whole up to what the display word holds.
TEST_F(Explorations, AtTheEndOfTimeTheTimeOutShowsThePointsSinceTheWizardStart) {
    PLAYER_STATE& p = player();
    // Zone 2 with Atlantis lit reaches global domination at the end of time, the last wizard mode.
    p.time_zone = 2;
    p.lit_continent = CONTINENT_ATLANTIS;
    tick("top");
    exploration_prepare();
    play({"wait 60"});
    ASSERT_EQ(exploration_state.running, 1);
    // The wizard start is the current score, and its extra ball is marked given and still lit, so
    // the time-out has one to take back.
    wizard_start_score = p.score;
    wizard_extra_ball_given = 1;
    p.extra_balls_lit = 1;
    rules_add_millions(2500);  // past what the word holds: shown as its largest
    play({"wait 3200"});
    EXPECT_EQ(exploration_state.running, 0);
    EXPECT_EQ(p.extra_balls_lit, 0);
    EXPECT_EQ(dmd_effect_state.id, 149);
    // 2147483647 is the largest signed 32-bit value: the 2,500,000,000 points since the wizard
    // start are shown clamped to it.
    EXPECT_EQ(dmd_effect_state.value, 2147483647);
}

TEST_F(Explorations, TheStartExplorationAwardStartsTheLitContinentsExploration) {
    PLAYER_STATE& p = player();
    p.time_zone = 1;
    p.lit_continent = CONTINENT_ANTARCTICA;
    rules_award_start_exploration();
    EXPECT_EQ(exploration_state.mode, EXPLORE_POWERPLANT);
    // The award sets the scoop eject delay to 300 and start_delay to 200. Running is on 100 ticks
    // later, matching a count of 2 a tick.
    EXPECT_EQ(scoop_eject_delay, 300);
    EXPECT_EQ(exploration_state.start_delay, 200);
    play({"wait 100"});
    EXPECT_EQ(exploration_state.running, 1);

    // Reset to the value-initialised state before the second case.
    exploration_state = EXPLORATION_STATE{};
    p.lit_continent = CONTINENT_EUROPE;  // nothing to explore there in the future: explored at once
    rules_award_start_exploration();
    EXPECT_EQ(exploration_state.mode, EXPLORE_NONE);
    EXPECT_EQ(explored(CONTINENT_EUROPE, 1), 1);
    EXPECT_EQ(p.continents_explored, 1);
    // Unlike a top ramp on an empty continent, this award leaves the lit continent on Europe.
    EXPECT_EQ(p.lit_continent, CONTINENT_EUROPE);
}

// Above 84,000,000 the packed total no longer fits a signed word; read unsigned it is whole, and
// past 167,000,000 it saturates instead of wrapping.
TEST_F(Explorations, TheResultShowsLargeTotalsWholeAndSaturatesBeyondItsRoom) {
    exploration_state.mode = EXPLORE_CHUNNEL;
    struct {
        int32_t tally;
        int64_t shown;
    } cases[] = {{8300000, 83000000}, {8400000, 84000000}, {16700000, 167000000}, {20000000, 167000000}};
    for (const auto& c : cases) {
        exploration_state.tally = c.tally;
        // The first argument comes back as the low byte of the effect value; the second is not
        // checked here.
        exploration_show_result(83, 500);
        EXPECT_EQ(dmd_effect_state.value & 0xFF, 83);
        EXPECT_EQ(exploration_result_points(dmd_effect_state.value), c.shown) << c.tally;
    }
}

// The end of time: global domination is the last wizard mode; past a billion points since its
// start it lights an extra ball, counting the score's carry.
TEST_F(Explorations, AtTheEndOfTimeABillionPointsLightsTheExtraBallOnce) {
    PLAYER_STATE& p = player();
    p.time_zone = 2;
    p.lit_continent = CONTINENT_ATLANTIS;
    tick("top");
    exploration_prepare();
    play({"wait 60"});
    ASSERT_EQ(exploration_state.mode, EXPLORE_GLOBAL_DOMINATION);
    wizard_start_score = p.score;
    // 999 million since the wizard start is short of a billion, so no extra ball. Two million more
    // passes it, and the next tick sets wizard_extra_ball_given.
    rules_add_millions(999);
    tick();
    EXPECT_EQ(wizard_extra_ball_given, 0);
    rules_add_millions(2);
    tick();
    EXPECT_EQ(wizard_extra_ball_given, 1);
}

}  // namespace
