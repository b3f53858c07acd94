// The audits a game's end counts for each player: score and play-time bands, and the game's
// player count, each band at its lower limit and one below it; and the replay level it moves.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/machine/game_data.h"
#include "game/rules/rules_game_flow.h"
#include "tests/game/machine/machine_test_support.h"

namespace {

constexpr int32_t kScoreBandAudits = 137;  // 137..144
constexpr int32_t kTimeBandAudits = 145;   // 145..154

class EndOfGameAudits : public machine_test::MachineTest {
protected:
    // The audits after one end of game of `players` players, each with this score (units of 10
    // points) and play time.
    void end_game(int32_t players, int32_t score, int32_t seconds) {
        set_players(players, score, seconds);
        std::memcpy(before_, game_data.audits, sizeof before_);
        rules_end_of_game_statistics();
    }
    void set_players(int32_t players, int32_t score, int32_t seconds) {
        audit_clear();
        audit_clear_game_totals();
        player_count = players;
        for (int32_t i = 0; i < players; ++i) {
            player_states[i].score = score;
            player_states[i].score_carry = 0;
            player_states[i].play_seconds = seconds;
        }
    }
    int32_t gained(int32_t audit) const { return game_data.audits[audit] - before_[audit]; }

    int32_t before_[AUDIT_COUNT] = {};
};

TEST_F(EndOfGameAudits, EachBandStartsAtItsLimit) {
    struct BAND_CASE {
        int32_t score;
        int32_t seconds;
        int32_t score_band;  // 0..7
        int32_t time_band;   // 0..9
    };
    const BAND_CASE cases[] = {
        {0, 0, 0, 0},
        {9999999, 59, 0, 0},
        {10000000, 60, 1, 1},
        {19999999, 119, 1, 1},
        {20000000, 120, 2, 2},
        {999999999, 1799, 6, 8},
        {1000000000, 1800, 7, 9},
        {2000000000, 100000, 7, 9},
    };
    for (const BAND_CASE& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + ", " + std::to_string(c.seconds) + " s");
        end_game(1, c.score, c.seconds);
        for (int32_t band = 0; band < 8; ++band)
            EXPECT_EQ(gained(kScoreBandAudits + band), band == c.score_band ? 1 : 0) << "score band " << band;
        for (int32_t band = 0; band < 10; ++band)
            EXPECT_EQ(gained(kTimeBandAudits + band), band == c.time_band ? 1 : 0) << "time band " << band;
    }
}

// "ONE PLAYER GAMES" to "FOUR PLAYER GAMES" are audits 13 to 16; each player's bands count once.
TEST_F(EndOfGameAudits, TheGameCountsUnderItsPlayerCount) {
    for (int32_t players = 1; players <= 4; ++players) {
        SCOPED_TRACE(std::to_string(players) + " players");
        end_game(players, 10000000, 60);
        for (int32_t audit = 13; audit <= 16; ++audit) EXPECT_EQ(gained(audit), audit == 12 + players ? 1 : 0);
        EXPECT_EQ(gained(kScoreBandAudits + 1), players);
        EXPECT_EQ(gained(kTimeBandAudits + 1), players);
    }
}

// The replay level (audit 18) after a game: a player with the replay raises it, one without lowers
// it, by the step (REPLAY PERCENT of it when lowering) or, with a negative step, by half of it or
// by the percent of it; then it is rounded down to a whole 100,000 and kept between REPLAY BASE and
// 999,999,999.
TEST_F(EndOfGameAudits, TheReplayLevelMovesEachWayAndStaysInItsBounds) {
    struct REPLAY_CASE {
        const char* name;
        int32_t level;
        int32_t step;
        bool awarded[2];
        int32_t players;
        int32_t expected;
    };
    const REPLAY_CASE cases[] = {
        {"awarded, negative step: half again", 100000000, -2500000, {true}, 1, 150000000},
        {"awarded, the step", 100000000, 2500000, {true}, 1, 102500000},
        {"not awarded, negative step: the percent off", 100000000, -2500000, {false}, 1, 95000000},
        {"not awarded, the step's percent twice", 100000000, 2500000, {false}, 1, 99500000},
        {"one player of each", 100000000, -2500000, {true, false}, 2, 142500000},
        {"rounded down", 100099999, 0, {true}, 1, 100000000},
        {"a whole step stays", 100100000, 0, {true}, 1, 100100000},
        {"just below the top", 666666666, -2500000, {true}, 1, 999900000},
        {"past the top", 666733334, -2500000, {true}, 1, 999999999},
        {"lowered to the base", 10500000, 2500000, {false}, 1, 10000000},
        {"lowered past the base", 10400000, 2500000, {false}, 1, 10000000},
        {"one step above the base", 10600000, 2500000, {false}, 1, 10100000},
    };
    for (const REPLAY_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        game_data.adjustments[5] = 0;    // replay level follows the games
        game_data.adjustments[6] = 10;   // REPLAY PERCENT
        game_data.adjustments[7] = 10000000;  // REPLAY BASE
        game_data.adjustments[8] = c.step;
        adjust_snapshot();
        set_players(c.players, 0, 0);
        game_data.audits[AUDIT_REPLAY_LEVEL] = c.level;
        for (int32_t i = 0; i < c.players; ++i) player_states[i].replay_awarded = c.awarded[i] ? 1 : 0;
        rules_end_of_game_statistics();
        EXPECT_EQ(game_data.audits[AUDIT_REPLAY_LEVEL], c.expected);
    }
    // Switched off, it stays.
    game_data.adjustments[5] = 1;
    adjust_snapshot();
    game_data.audits[AUDIT_REPLAY_LEVEL] = 123456789;
    rules_end_of_game_statistics();
    EXPECT_EQ(game_data.audits[AUDIT_REPLAY_LEVEL], 123456789);
}

}  // namespace
