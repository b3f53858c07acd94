/*
 * Tests for the operator menu's adjustment items. They cover stepping a live adjustment through
 * its item, the text shown for a value, the factory/warning marker, and backup high scores that
 * are held between their neighbours. They also cover the reset-interval audit, the item table's
 * limits, and the clamp, wrap and count-percent helpers. Each fixture test starts from a factory
 * reset, so values and markers begin at factory and nothing carries over from an earlier test. The
 * value-rule tests at the end need no machine and use plain TEST.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/machine/game_data.h"
#include "game/rules/opmenu.h"
#include "game/rules/opmenu_adjust.h"
#include "tests/game/machine/machine_test_support.h"

namespace {

class OpmenuAdjustTest : public machine_test::MachineTest {
protected:
    // Factory reset after the machine setup puts every adjustment back to its factory value, which
    // the marker test depends on to read "(FACTORY)" before any step.
    void SetUp() override {
        MachineTest::SetUp();
        machine_factory_reset();
    }
    // The item that edits `adjustment`.
    static const OPMENU_ADJUST_ITEM& item_for(int32_t adjustment) {
        // Searches every group linearly for the item bound to the adjustment. If none matches, the
        // test is marked failed but the first item is still returned, so the caller gets a valid
        // reference rather than a crash.
        for (int32_t g = 0; g < OPMENU_ADJUST_GROUPS; ++g)
            for (int32_t i = 0; i < opmenu_adjust_group_counts[g]; ++i)
                if (opmenu_adjust_items[g][i].adjustment == adjustment) return opmenu_adjust_items[g][i];
        ADD_FAILURE() << "no item for adjustment " << adjustment;
        return opmenu_adjust_items[0][0];
    }
    // Returns a reference into the live adjustment array, so one call both seeds a value before a
    // step and reads the result after it.
    int32_t& live(int32_t adjustment) { return game_data.adjustments[adjustment]; }
};

// One step case: the value the adjustment starts at, the direction passed to the step (+1, -1 or
// 0), and the value expected afterwards.
struct StepCase {
    const char* name;
    int32_t adjustment;
    int32_t start;
    int32_t direction;
    int32_t expected;
};

class OpmenuStepTest : public OpmenuAdjustTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(OpmenuStepTest, StepsTheLiveValue) {
    const StepCase& c = GetParam();
    live(c.adjustment) = c.start;
    // The step goes through the item, not the raw index, so the item's own low, high, step size
    // and clamp-or-wrap rule decide the result.
    opmenu_adjust_step(item_for(c.adjustment), c.direction);
    EXPECT_EQ(live(c.adjustment), c.expected);
}

// Clamping items stop at an end: extra balls 11 +1 stays 11. Wrapping items go round: game restart
// 2 +1 gives 0, and 0 -1 gives 2. Ball saver 25 +1 gives 30, so its step is 5. Master of time 6500
// -1 gives 6000, a step of 500. Direction 0 leaves the value as it is.
const StepCase step_cases[] = {
    {"ExtraBallsUpToUnlimited", 3, 10, 1, 11},
    {"ExtraBallsStopAtUnlimited", 3, 11, 1, 11},
    {"ExtraBallsStopAtNone", 3, 0, -1, 0},
    {"BallSaverStepsByFive", 23, 25, 1, 30},
    {"BallSaverStopsAtThirty", 23, 30, 1, 30},
    {"ReplayBaseStopsAtItsFloor", 7, 5000000, -1, 5000000},
    {"ReplayBaseReachesItsCeiling", 7, 95000000, 1, 100000000},
    {"GameRestartWrapsInstantToNever", 17, 2, 1, 0},
    {"GameRestartWrapsNeverToInstant", 17, 0, -1, 2},
    {"TimezoneWrapsFutureToRandom", 18, 4, 1, 0},
    {"LockStyleOffersTwoChoices", 30, 1, 1, 0},
    {"EnableHighScoresTogglesUp", 41, 1, 1, 0},
    {"EnableHighScoresTogglesDown", 41, 0, -1, 1},
    {"TodaysScoresTogglesDown", 42, 1, -1, 0},
    {"NoDirectionChangesNothing", 42, 1, 0, 1},
    {"MasterOfTimeStopsAtTwelveThousand", 57, 12000, 1, 12000},
    {"MasterOfTimeStepsByFiveHundred", 57, 6500, -1, 6000},
    {"ResetEveryStopsAtFiveThousand", 48, 5000, 1, 5000},
};
// Each case's name becomes the test name, so names must stay unique and contain only identifier
// characters.
INSTANTIATE_TEST_SUITE_P(Items, OpmenuStepTest, ::testing::ValuesIn(step_cases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

struct TextCase {
    const char* name;
    int32_t adjustment;
    int32_t value;
    const char* expected;
};

class OpmenuValueTextTest : public OpmenuAdjustTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(OpmenuValueTextTest, ShowsTheLiveValue) {
    const TextCase& c = GetParam();
    live(c.adjustment) = c.value;
    char line[36];
    // The writer gets the buffer's end pointer and must stop before it. The value is read from the
    // live array, not passed in.
    opmenu_adjust_value_text(line, line + sizeof line, c.adjustment);
    EXPECT_STREQ(line, c.expected);
}

// Points are stored at a tenth and shown times ten with commas: 10,000,000 reads "100,000,000".
// Some values read as words ("UNLIMITED", "OFF", "TILT DISABLED"). Attract audio 0 reads "YES",
// the inverse of the stored flag. A choice outside its list (18 set to 7) falls back to the
// two-digit number.
const TextCase text_cases[] = {
    {"BallsPerGame", 1, 3, "03"},
    {"ExtraBallsUnlimited", 3, 11, "UNLIMITED"},
    {"ExtraBallsNone", 3, 0, "NO EXTRA BALLS"},
    {"ExtraBallsTen", 3, 10, "10"},
    {"NoBallSaver", 23, 0, "NO BALL SAVER"},
    {"BallSaverSeconds", 23, 5, "05 SECONDS"},
    {"ReplayPercent", 6, 10, "10%"},
    {"ReplayBaseInPoints", 7, 10000000, "100,000,000"},
    {"MatchOff", 9, 0, "OFF"},
    {"NoviceTimeThreeDigits", 14, 30, "030 SECONDS"},
    {"TiltDisabled", 2, 11, "TILT DISABLED"},
    {"AttractAudioReadsInverted", 10, 0, "YES"},
    {"GameRestartInstant", 17, 2, "INSTANT"},
    {"LockStyleStoredTwo", 30, 2, "SHARED, NO MEMORY"},
    {"MultiplierBonus", 36, 25, "BONUS X25"},
    {"BackupGrandChampion", 49, 100000000, "1,000,000,000"},
    {"MasterOfTimeSeconds", 57, 12000, "120 SECONDS"},
    {"ResetDisabled", 48, 0, "DISABLED"},
    {"ResetEvery", 48, 100, "100 GAMES"},
    {"ChoiceOutOfRangeShowsNumber", 18, 7, "07"},
};
INSTANTIATE_TEST_SUITE_P(Items, OpmenuValueTextTest, ::testing::ValuesIn(text_cases),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// Backup score 51 steps by 10,000,000 but may not rise above 50 nor fall below 52. Score 49 stops
// at 500,000,000. Score 53 held at 10,000,000 does not go lower. A step that would overshoot a
// neighbour lands on it: 25,000,000 +1 next to 30,000,000 gives exactly 30,000,000.
TEST_F(OpmenuAdjustTest, BackupScoresStopAtTheirNeighbours) {
    // Factory: 100M, 50M, 40M, 30M, 20M.
    live(51) = 40000000;
    live(50) = 50000000;
    opmenu_adjust_step(item_for(51), 1);
    EXPECT_EQ(live(51), 50000000);
    opmenu_adjust_step(item_for(51), 1);
    EXPECT_EQ(live(51), 50000000);  // not above high-score 1
    live(51) = 40000000;
    opmenu_adjust_step(item_for(51), -1);
    EXPECT_EQ(live(51), 30000000);
    opmenu_adjust_step(item_for(51), -1);
    EXPECT_EQ(live(51), 30000000);  // not below high-score 3

    live(49) = 490000000;
    opmenu_adjust_step(item_for(49), 1);
    EXPECT_EQ(live(49), 500000000);
    opmenu_adjust_step(item_for(49), 1);
    EXPECT_EQ(live(49), 500000000);

    live(52) = 30000000;
    live(53) = 10000000;
    opmenu_adjust_step(item_for(53), -1);
    EXPECT_EQ(live(53), 10000000);
    // A gap smaller than a step closes on the neighbour exactly.
    live(53) = 25000000;
    opmenu_adjust_step(item_for(53), 1);
    EXPECT_EQ(live(53), 30000000);
}

// Lock style wraps over two choices, so two steps return it to factory and the marker goes back
// from "(!)" to "(FACTORY)". Adjustments whose flag is below the warning level show an empty
// marker once changed. Indices outside 0..ADJUSTMENT_COUNT-1 also give an empty marker.
TEST_F(OpmenuAdjustTest, MarkerShowsFactoryThenWarnsOnlyForFlaggedAdjustments) {
    // Lock style carries flag 32 exactly; bonus flips carries 0.
    EXPECT_STREQ(opmenu_adjust_marker(30), "(FACTORY)");
    opmenu_adjust_step(item_for(30), 1);
    EXPECT_STREQ(opmenu_adjust_marker(30), "(!)");
    opmenu_adjust_step(item_for(30), 1);
    EXPECT_STREQ(opmenu_adjust_marker(30), "(FACTORY)");

    opmenu_adjust_step(item_for(16), 1);
    EXPECT_STREQ(opmenu_adjust_marker(16), "");
    // Flag 2 is below the warning level too.
    opmenu_adjust_step(item_for(4), 1);
    EXPECT_STREQ(opmenu_adjust_marker(4), "");
    EXPECT_STREQ(opmenu_adjust_marker(-1), "");
    EXPECT_STREQ(opmenu_adjust_marker(ADJUSTMENT_COUNT), "");
}

// The games-since-reset audit is cleared only when the interval really changes. A step held at
// 5000 keeps 40, while a step down to 4900 clears it to 0.
TEST_F(OpmenuAdjustTest, ChangingTheResetIntervalRestartsItsGameCount) {
    game_data.audits[AUDIT_GAMES_SINCE_HIGH_SCORE_RESET] = 40;
    live(48) = 5000;
    opmenu_adjust_step(item_for(48), 1);  // held at the limit: no change
    EXPECT_EQ(game_data.audits[AUDIT_GAMES_SINCE_HIGH_SCORE_RESET], 40);
    opmenu_adjust_step(item_for(48), -1);
    EXPECT_EQ(live(48), 4900);
    EXPECT_EQ(game_data.audits[AUDIT_GAMES_SINCE_HIGH_SCORE_RESET], 0);
}

// Table invariants for all groups: each item's low and high lie within the storage range from
// adjust_range, and each factory value lies within the item's own range. The group sizes are 19,
// 19 and 18.
TEST_F(OpmenuAdjustTest, EveryItemKeepsItsFactoryValueInRangeAndWithinStorage) {
    int32_t low = 0, high = 0;
    const int32_t expected_counts[OPMENU_ADJUST_GROUPS] = {19, 19, 18};
    for (int32_t g = 0; g < OPMENU_ADJUST_GROUPS; ++g) {
        EXPECT_EQ(opmenu_adjust_group_counts[g], expected_counts[g]);
        for (int32_t i = 0; i < opmenu_adjust_group_counts[g]; ++i) {
            const OPMENU_ADJUST_ITEM& item = opmenu_adjust_items[g][i];
            SCOPED_TRACE(item.name);
            adjust_range(item.adjustment, low, high);
            EXPECT_GE(item.low, low);
            EXPECT_LE(item.high, high);
            const int32_t factory = game_data_state.adjust_factory[item.adjustment];
            EXPECT_GE(factory, item.low);
            EXPECT_LE(factory, item.high);
        }
    }
    // opmenu_adjust_item_at returns null for an item past the group's count (18 in a group of 18),
    // a group past the last, or a negative item.
    EXPECT_EQ(opmenu_adjust_item_at(2, 18), nullptr);
    EXPECT_EQ(opmenu_adjust_item_at(2, 17)->adjustment, 48);
    EXPECT_EQ(opmenu_adjust_item_at(3, 0), nullptr);
    EXPECT_EQ(opmenu_adjust_item_at(0, -1), nullptr);
}

TEST(OpmenuValueRules, ClampAndWrapAtTheirBounds) {
    // Arguments are value, direction, step, low and high. Clamp holds at the bound; wrap jumps to
    // the opposite bound. For example, 10 +1 wraps to 1, and 1 -1 wraps to 10.
    EXPECT_EQ(adjust_value_clamp(10, 1, 1, 1, 10), 10);
    EXPECT_EQ(adjust_value_clamp(9, 1, 1, 1, 10), 10);
    EXPECT_EQ(adjust_value_clamp(1, -1, 1, 1, 10), 1);
    EXPECT_EQ(adjust_value_wrap(10, 1, 1, 1, 10), 1);
    EXPECT_EQ(adjust_value_wrap(9, 1, 1, 1, 10), 10);
    EXPECT_EQ(adjust_value_wrap(1, -1, 1, 1, 10), 10);
    // Near the int32 limits a step must not overflow into the wrong side.
    EXPECT_EQ(adjust_value_clamp(INT32_MAX - 1, 1, 5, 0, INT32_MAX), INT32_MAX);
    EXPECT_EQ(adjust_value_wrap(INT32_MAX - 1, 1, 5, 0, INT32_MAX), 0);
}

TEST(OpmenuValueRules, CountWithItsShareOfTheBase) {
    char line[OPMENU_LINE_BYTES];
    // 12 of 30 is 40%. A negative count is written as none, "00 (00%)". A base of 0 is treated as
    // 1, so 3 reads as 300%.
    text_count_percent(line, 12, 30);
    EXPECT_STREQ(line, "12 (40%)");
    text_count_percent(line, -5, 30);
    EXPECT_STREQ(line, "00 (00%)");
    text_count_percent(line, 3, 0);  // no base yet: counts against 1
    EXPECT_STREQ(line, "03 (300%)");
}

}  // namespace
