/*
 * Tests the machine's stored game record: what a power-up reset gives, high-score table resets,
 * which adjustments count for factory play, audit counting, buy-in rules and loading a stored
 * file. Each test starts from a quiet headless machine that has had a power-up reset and one load,
 * so game_data holds the factory record. Tests that reload first write a record's bytes into the
 * fixture's file and then reset and load again. Loading checks each field on its own: a field out
 * of range goes back to its factory value and the load logs a line, while the rest of the stored
 * record is kept. A file that can't be used leaves the factory values.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "game/machine/game_data.h"
#include "game/machine/machine_clock.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "tests/game/machine/high_score_initials.h"

namespace {

using machine_test::initials;

// Each test gets a fresh headless machine and one load. No file bytes are stored yet, so that load
// keeps the factory record; the first test checks this with a load count of one.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless.host.quiet = true;
        machine_power_up_reset();
        game_data_load();
    }
    // Returns true if any captured host line contains part. StoredFieldTest clears the lines
    // before it reloads, so only messages from that load can match.
    bool logged(const std::string& part) const {
        for (const std::string& line : headless.host.lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Holds the host's captured log lines and the game data file. Tests read its load count and
    // replace its stored bytes.
    HEADLESS_MACHINE headless;
};

// These checks cover every high-score category and several tables, the replay audits, and the time
// stamps set at the first power-up.
TEST_F(GameDataTest, FactoryResetGivesTheTablesAndReplayLevelsOfTheBackupAdjustments) {
    for (int32_t c = 0; c < HIGH_SCORE_CATEGORIES; ++c) {
        // 1,000,000,000 points, kept in units of ten.
        EXPECT_EQ(game_data.main_tables[c][0].score, 100000000);
        EXPECT_EQ(initials(game_data.main_tables[c][0]), "ZKW");
        EXPECT_EQ(game_data.main_tables[c][4].score, 20000000);
        EXPECT_EQ(initials(game_data.main_tables[c][4]), "GMZ");
        EXPECT_EQ(game_data.buy_in_tables[c][1].score, 50000000);
        EXPECT_EQ(initials(game_data.buy_in_tables[c][4]), "NZB");
        EXPECT_EQ(initials(game_data.top_challenge[c]), "RB.");
        EXPECT_EQ(game_data.ramp_champion[c].score, 3);
        EXPECT_EQ(game_data.master_of_time[c].score, 12000);
    }
    // The replay level audit is ten times the replay base adjustment. A base of 10000000 gives the
    // 100000000 checked on the next line.
    EXPECT_EQ(game_data.audits[AUDIT_REPLAY_LEVEL], 10 * game_data.adjustments[ADJUST_REPLAY_BASE]);
    EXPECT_EQ(game_data.audits[AUDIT_REPLAY_LEVEL], 100000000);
    EXPECT_EQ(game_data.audits[AUDIT_REPLAY_LEVEL_2], 50000000);
    EXPECT_EQ(game_data.adjustments[8], -2500000);
    EXPECT_EQ(game_data_state.adjust_flags[22], 130);
    EXPECT_EQ(initials(game_data_state.todays_best[3]), "VCJ");
    EXPECT_STREQ(game_data_state.remembered_initials[3], "   ");
    // The headless clock: 1 May 2024 12:00; the other stamps the first power-up.
    EXPECT_EQ(game_data.stamps[STAMP_CURRENT_TIME], date_pack(2024, 5, 1, 12, 0));
    EXPECT_EQ(game_data.stamps[STAMP_FACTORY_RESET], date_pack(2024, 5, 1, 12, 0));
    EXPECT_EQ(game_data.stamps[STAMP_LAST_HIGH_SCORE], date_pack(1997, 3, 19, 0, 0));
    EXPECT_EQ(game_data.credits, 0);
    EXPECT_EQ(headless.game_data_file.loads, 1);
}

// highscore_reset_tables restores the factory tables but keeps the grand champion entry, [0][0],
// so 7 survives. highscore_factory_tables also replaces that entry, using the backup grand
// champion adjustment.
TEST_F(GameDataTest, ResettingTheHighScoresKeepsTheGrandChampions) {
    game_data.adjustments[ADJUST_BACKUP_GRAND_CHAMPION] = 200000000;
    game_data.main_tables[0][0].score = 7;
    game_data.main_tables[1][2].score = 8;
    game_data.top_tournament[1].score = 9;
    highscore_reset_tables();
    EXPECT_EQ(game_data.main_tables[0][0].score, 7);
    EXPECT_EQ(game_data.main_tables[1][2].score, 40000000);
    EXPECT_EQ(game_data.top_tournament[1].score, 50000000);
    highscore_factory_tables();
    EXPECT_EQ(game_data.main_tables[0][0].score, 200000000);
}

// Only locked adjustments decide whether the machine counts as factory. Changing the unlocked
// maximum credits leaves it factory, but changing the locked balls per game does not.
TEST_F(GameDataTest, OnlyLockedAdjustmentsDecideTheFactoryCategoryAndFactoryPlay) {
    EXPECT_TRUE(adjust_are_factory());
    game_data.adjustments[ADJUST_MAXIMUM_CREDITS] = 20;  // flag 2: not locked
    EXPECT_TRUE(adjust_are_factory());
    game_data.adjustments[ADJUST_BALLS_PER_GAME] = 5;  // flag 67: locked
    EXPECT_FALSE(adjust_are_factory());

    adjust_snapshot();
    EXPECT_EQ(game_data_state.adjust_snapshot[ADJUST_BALLS_PER_GAME], 5);
    // Puts factory values back into the snapshot for locked adjustments only. Balls per game
    // returns to 3, while the unlocked maximum credits keeps 20.
    adjust_snapshot_factory_locked();
    EXPECT_EQ(game_data_state.adjust_snapshot[ADJUST_BALLS_PER_GAME], 3);
    EXPECT_EQ(game_data_state.adjust_snapshot[ADJUST_MAXIMUM_CREDITS], 20);
}

// Adding the game totals saturates: INT32_MAX - 1 plus 5 clamps to INT32_MAX, and 10 plus 2 gives
// 12. After a clear the increments are zero, so a second add changes nothing.
TEST_F(GameDataTest, GameAuditTotalsAddInSaturating) {
    audit_clear_game_totals();
    game_data.audits[3] = INT32_MAX - 1;
    game_data.audits[4] = 10;
    game_data_state.audit_game_increments[3] = 5;
    game_data_state.audit_game_increments[4] = 2;
    audit_add_game_totals();
    EXPECT_EQ(game_data.audits[3], INT32_MAX);
    EXPECT_EQ(game_data.audits[4], 12);
    audit_clear_game_totals();
    audit_add_game_totals();
    EXPECT_EQ(game_data.audits[4], 12);
}

// Audits 0 to 154 are counted; an index one past either end touches nothing of the record or of
// the game's increments (the fields beside the counters included).
TEST_F(GameDataTest, AuditIndicesOutsideTheCountersChangeNothing) {
    // Clearing first zeroes the game increments, so the snapshot below holds no counts from
    // earlier steps.
    audit_clear_game_totals();
    const GAME_DATA_STATE before = game_data_state;
    audit_add(-1, 7);
    audit_add(AUDIT_COUNT, 7);
    audit_count_game(-1, 7);
    audit_count_game(AUDIT_COUNT, 7);
    EXPECT_EQ(std::memcmp(&before, &game_data_state, sizeof before), 0);

    audit_add(0, 7);
    audit_add(AUDIT_COUNT - 1, 7);
    audit_count_game(0, 3);
    audit_count_game(AUDIT_COUNT - 1, 3);
    audit_add_game_totals();
    // Each end counter gets 7 from audit_add and 3 from the game increment once totals are added,
    // so 10 in all. The increments stay at 3 after they are added.
    GAME_DATA_STATE expected = before;
    expected.record.audits[0] += 10;
    expected.record.audits[AUDIT_COUNT - 1] += 10;
    expected.audit_game_increments[0] = 3;
    expected.audit_game_increments[AUDIT_COUNT - 1] = 3;
    EXPECT_EQ(game_data.audits[0], before.record.audits[0] + 10);
    EXPECT_EQ(game_data.audits[AUDIT_COUNT - 1], before.record.audits[AUDIT_COUNT - 1] + 10);
    EXPECT_EQ(std::memcmp(&expected, &game_data_state, sizeof expected), 0);
}

// One buy-in situation. It gives the ball number, novice play, the buy-ins already used, whether a
// tournament or challenge game is on, the credits and coins, and whether a buy-in should be
// offered.
struct BUY_IN_CASE {
    const char* name;
    int32_t ball_number;
    bool novice;
    int32_t buy_ins;
    bool special_game;
    int32_t credits;
    int32_t coins;
    bool available;
};

void PrintTo(const BUY_IN_CASE& c, std::ostream* os) { *os << c.name; }

class BuyInTest : public GameDataTest, public ::testing::WithParamInterface<BUY_IN_CASE> {};

TEST_P(BuyInTest, NeedsTheLastBallPlayedACreditAndBuyInsLeft) {
    const BUY_IN_CASE& c = GetParam();
    // With 3 balls, ball 4 means the last ball has been played. Two coins per credit lets two
    // loose coins stand in for a credit, and 3 buy-ins allowed means 2 used still leaves one.
    adjust_snapshot();  // 3 balls, 3 buy-ins
    game_data.credits = c.credits;
    game_data_state.coin_count = c.coins;
    game_data_state.coins_per_credit[0] = 2;
    EXPECT_EQ(rules_buy_in_available(c.ball_number, c.novice, c.buy_ins, c.special_game), c.available);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuyInTest,
    ::testing::Values(BUY_IN_CASE{"AfterTheLastBall", 4, false, 0, false, 1, 0, true},
                      BUY_IN_CASE{"OnTheLastBall", 3, false, 0, false, 1, 0, false},
                      BUY_IN_CASE{"NoviceOnAnyBall", 1, true, 0, false, 1, 0, true},
                      BUY_IN_CASE{"NoCredit", 4, false, 0, false, 0, 1, false},
                      BUY_IN_CASE{"TwoCoinsMakeACredit", 4, false, 0, false, 0, 2, true},
                      BUY_IN_CASE{"LastBuyInLeft", 4, false, 2, false, 1, 0, true},
                      BUY_IN_CASE{"NoBuyInsLeft", 4, false, 3, false, 1, 0, false},
                      BUY_IN_CASE{"TournamentOrChallenge", 4, false, 0, true, 1, 0, false}),
    [](const ::testing::TestParamInfo<BUY_IN_CASE>& info) { return std::string(info.param.name); });

// A stored record with one field changed, loaded: the field either stays or goes back to its
// factory value.
struct STORED_FIELD_CASE {
    // Each case has a name, an edit to one field of a copied record, and a test of whether that
    // edited value survived the load. kept is the expected answer.
    const char* name;
    std::function<void(MACHINE_GAME_DATA&)> change;
    std::function<bool(const MACHINE_GAME_DATA&)> as_stored;  // true: the loaded field kept the stored value
    bool kept;
};

void PrintTo(const STORED_FIELD_CASE& c, std::ostream* os) { *os << c.name; }

class StoredFieldTest : public GameDataTest, public ::testing::WithParamInterface<STORED_FIELD_CASE> {};

TEST_P(StoredFieldTest, LoadsInRangeValuesAndResetsTheOthers) {
    const STORED_FIELD_CASE& c = GetParam();
    // The copy starts from the factory record already loaded, so the changed field is the only one
    // that can be out of range.
    MACHINE_GAME_DATA stored = game_data;
    c.change(stored);
    // The stored bytes are exactly one record long, so the file itself is usable and only the
    // field check decides.
    headless.game_data_file.stored.resize(sizeof stored);
    std::memcpy(headless.game_data_file.stored.data(), &stored, sizeof stored);
    headless.host.lines.clear();

    machine_power_up_reset();
    game_data_load();
    EXPECT_EQ(c.as_stored(game_data), c.kept);
    // The reset message must appear exactly when the field was not kept.
    EXPECT_EQ(logged("reset to factory values"), !c.kept);
}

// These cases cover the bounds. Balls per game keeps 10 but not 11 or 0. The replay base keeps
// 5000000 but not one less. Adjustment 5 must stay at its factory value. Backup score 51 must not
// exceed backup score 50. Credits run from 0 to 10 and clock seconds stop below 60. Stamps must be
// real dates and hours, so a leap day is kept but February 29 of a non-leap year is not. Initials
// may use capitals, dot and blank. Tables may hold equal scores but not out of order. Audits run
// from zero up to INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Fields, StoredFieldTest,
    ::testing::Values(
        STORED_FIELD_CASE{"BallsPerGameAtItsMaximum", [](MACHINE_GAME_DATA& d) { d.adjustments[1] = 10; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[1] == 10; }, true},
        STORED_FIELD_CASE{"BallsPerGameOnePastItsMaximum", [](MACHINE_GAME_DATA& d) { d.adjustments[1] = 11; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[1] == 11; }, false},
        STORED_FIELD_CASE{"BallsPerGameZero", [](MACHINE_GAME_DATA& d) { d.adjustments[1] = 0; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[1] == 0; }, false},
        STORED_FIELD_CASE{"ReplayBaseAtItsMinimum", [](MACHINE_GAME_DATA& d) { d.adjustments[7] = 5000000; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[7] == 5000000; }, true},
        STORED_FIELD_CASE{"ReplayBaseOneBelowItsMinimum", [](MACHINE_GAME_DATA& d) { d.adjustments[7] = 4999999; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[7] == 4999999; }, false},
        STORED_FIELD_CASE{"AdjustmentWithoutAMenuChanged", [](MACHINE_GAME_DATA& d) { d.adjustments[5] = 1; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[5] == 1; }, false},
        STORED_FIELD_CASE{"BackupScoresOutOfOrder",
                          [](MACHINE_GAME_DATA& d) { d.adjustments[51] = d.adjustments[50] + 10000000; },
                          [](const MACHINE_GAME_DATA& d) { return d.adjustments[51] == 60000000; }, false},
        STORED_FIELD_CASE{"CreditsAtTheMaximum", [](MACHINE_GAME_DATA& d) { d.credits = 10; },
                          [](const MACHINE_GAME_DATA& d) { return d.credits == 10; }, true},
        STORED_FIELD_CASE{"CreditsOnePastTheMaximum", [](MACHINE_GAME_DATA& d) { d.credits = 11; },
                          [](const MACHINE_GAME_DATA& d) { return d.credits == 11; }, false},
        STORED_FIELD_CASE{"CreditsNegative", [](MACHINE_GAME_DATA& d) { d.credits = -1; },
                          [](const MACHINE_GAME_DATA& d) { return d.credits == -1; }, false},
        STORED_FIELD_CASE{"ClockSeconds59", [](MACHINE_GAME_DATA& d) { d.clock_stamp_seconds = 59; },
                          [](const MACHINE_GAME_DATA& d) { return d.clock_stamp_seconds == 59; }, true},
        STORED_FIELD_CASE{"ClockSeconds60", [](MACHINE_GAME_DATA& d) { d.clock_stamp_seconds = 60; },
                          [](const MACHINE_GAME_DATA& d) { return d.clock_stamp_seconds == 60; }, false},
        STORED_FIELD_CASE{"LeapDayStamp", [](MACHINE_GAME_DATA& d) { d.stamps[8] = date_pack(2024, 2, 29, 23, 59); },
                          [](const MACHINE_GAME_DATA& d) { return d.stamps[8] == date_pack(2024, 2, 29, 23, 59); },
                          true},
        STORED_FIELD_CASE{"February30Stamp", [](MACHINE_GAME_DATA& d) { d.stamps[8] = date_pack(2023, 2, 29, 0, 0); },
                          [](const MACHINE_GAME_DATA& d) { return d.stamps[8] == date_pack(2023, 2, 29, 0, 0); },
                          false},
        STORED_FIELD_CASE{"StampHour24", [](MACHINE_GAME_DATA& d) { d.stamps[0] = date_pack(2024, 1, 1, 0, 0) + 24 * 64; },
                          [](const MACHINE_GAME_DATA& d) { return d.stamps[0] == date_pack(2024, 1, 1, 0, 0) + 24 * 64; },
                          false},
        STORED_FIELD_CASE{"InitialsWithDotAndBlank",
                          [](MACHINE_GAME_DATA& d) { std::memcpy(d.main_tables[0][1].initials, "Z. ", 3); },
                          [](const MACHINE_GAME_DATA& d) { return initials(d.main_tables[0][1]) == "Z. "; }, true},
        STORED_FIELD_CASE{"InitialsOutsideTheFont",
                          [](MACHINE_GAME_DATA& d) { d.main_tables[0][1].initials[1] = '\x7f'; },
                          [](const MACHINE_GAME_DATA& d) { return d.main_tables[0][1].initials[1] == '\x7f'; }, false},
        STORED_FIELD_CASE{"InitialsLowerCase",
                          [](MACHINE_GAME_DATA& d) { d.master_of_time[1].initials[0] = 'a'; },
                          [](const MACHINE_GAME_DATA& d) { return d.master_of_time[1].initials[0] == 'a'; }, false},
        STORED_FIELD_CASE{"TableOutOfOrder", [](MACHINE_GAME_DATA& d) { d.main_tables[1][3].score = 45000000; },
                          [](const MACHINE_GAME_DATA& d) { return d.main_tables[1][3].score == 45000000; }, false},
        STORED_FIELD_CASE{"TableEntriesEqual", [](MACHINE_GAME_DATA& d) { d.main_tables[1][3].score = 40000000; },
                          [](const MACHINE_GAME_DATA& d) { return d.main_tables[1][3].score == 40000000; }, true},
        STORED_FIELD_CASE{"NegativeAudit", [](MACHINE_GAME_DATA& d) { d.audits[30] = -5; },
                          [](const MACHINE_GAME_DATA& d) { return d.audits[30] == -5; }, false},
        STORED_FIELD_CASE{"LastAuditOneBelowZero", [](MACHINE_GAME_DATA& d) { d.audits[AUDIT_COUNT - 1] = -1; },
                          [](const MACHINE_GAME_DATA& d) { return d.audits[AUDIT_COUNT - 1] == -1; }, false},
        STORED_FIELD_CASE{"AuditAtItsLimit", [](MACHINE_GAME_DATA& d) { d.audits[30] = INT32_MAX; },
                          [](const MACHINE_GAME_DATA& d) { return d.audits[30] == INT32_MAX; }, true}),
    [](const ::testing::TestParamInfo<STORED_FIELD_CASE>& info) { return std::string(info.param.name); });

// Several fields are changed, but only adjustment 1 is out of range. The other three keep their
// stored values.
TEST_F(GameDataTest, AnOutOfRangeFieldLeavesTheRestOfTheStoredRecord) {
    MACHINE_GAME_DATA stored = game_data;
    stored.adjustments[1] = 99;
    stored.adjustments[2] = 5;
    stored.credits = 7;
    stored.audits[40] = 1234;
    headless.game_data_file.stored.resize(sizeof stored);
    std::memcpy(headless.game_data_file.stored.data(), &stored, sizeof stored);
    machine_power_up_reset();
    game_data_load();
    // The out-of-range balls per game goes back to its factory value of 3, and the log names the
    // field and its stored value.
    EXPECT_EQ(game_data.adjustments[1], 3);
    EXPECT_EQ(game_data.adjustments[2], 5);
    EXPECT_EQ(game_data.credits, 7);
    EXPECT_EQ(game_data.audits[40], 1234);
    EXPECT_TRUE(logged("adjustment 1 is 99"));
}

// A file one byte shorter than the record is refused as a whole, whatever its bytes hold. Every
// field stays at its factory value.
TEST_F(GameDataTest, AnUnusableFileLeavesTheFactoryValues) {
    headless.game_data_file.stored.assign(sizeof(MACHINE_GAME_DATA) - 1, 0x55);
    machine_power_up_reset();
    game_data_load();
    EXPECT_EQ(game_data.main_tables[0][0].score, 100000000);
    EXPECT_EQ(game_data.adjustments[1], 3);
    EXPECT_TRUE(logged("can't be used"));
}

}  // namespace
