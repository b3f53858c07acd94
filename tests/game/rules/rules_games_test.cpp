// Whole games played by the rules' rig from the scripts in games/, each a row of one table; and
// what the rig does with a script that is wrong.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/rules/rules_game_flow.h"
#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::read_game;

class RulesGames : public ::testing::TestWithParam<const char*> {};

// Each case reads the named script, plays it on the "flat" layout and passes only if the rig
// returns true; the rig's report is printed only when the run fails.
TEST_P(RulesGames, PlaysAsScripted) {
    const std::string script = read_game(GetParam());
    // read_game yields an empty string when the file can't be read, so a misspelt or missing
    // script stops here under its own name instead of being handed to the rig.
    ASSERT_FALSE(script.empty()) << GetParam();
    std::string report;
    EXPECT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
}

// The name generator returns the parameter itself, so each case is named after its script; every
// listed name uses only letters and underscores, which gtest accepts in case names.
INSTANTIATE_TEST_SUITE_P(Games, RulesGames,
                         ::testing::Values("one_player_three_balls", "two_players", "shoot_again", "buy_in",
                                           "tilt_skips_bonus", "ball_search", "replay", "score_carry", "scoop_eject",
                                           "shots_orbit_window", "shots_skill_shot", "shots_secret_skill_shot",
                                           "shots_ramps_combos", "shots_time_drive_one_side", "shots_lane_change",
                                           "shots_jets", "shots_lucky_escape_magnosave", "shots_drop_targets",
                                           "shots_ball_in_play", "shots_extra_ball_quickshot", "shots_victory",
                                           "shots_diverter", "shots_end_of_time",
                                           "scoops_nothing_lit", "scoops_extra_ball_then_video_mode",
                                           "explore_rushmore", "locks_lit_locked_frenzy", "locks_locked_ball_stays",
                                           "factory_adjustments", "factory_skill_choice", "factory_ball_saver",
                                           "factory_tilt", "factory_start_button", "factory_games_by_player_count",
                                           "factory_match_without_high_scores", "factory_high_score_reset",
                                           "factory_high_score_pages", "glass_removed"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(RulesRig, AFailedExpectationAndAnUnknownCommandAreReportedByLine) {
    std::string report;
    // After 0.1 s nobody has started a game, so players reads 0, as the report's "found 0"
    // confirms.
    EXPECT_FALSE(rules_rig_run("wait 0.1s\nexpect players = 3\nfly away\n", physics_test::layout_root("flat"), report));
    EXPECT_NE(report.find("line 2: expected players = 3, found 0"), std::string::npos) << report;
    EXPECT_NE(report.find("line 3: unknown command fly"), std::string::npos) << report;
}

// Each comparison at its limit and one past it.
TEST(RulesRig, ComparisonsHoldAtTheirLimits) {
    // Players is 0 after the wait, so each operator is tried where it just holds and where it just
    // fails. For example, "players < 1" holds because 0 < 1, but "players < 0" fails. Both "=" and
    // "==" are accepted as equality.
    static const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        {"players = 0", true},   {"players == 1", false}, {"players != 0", false}, {"players != 1", true},
        {"players < 1", true},   {"players < 0", false},  {"players <= 0", true},  {"players <= -1", false},
        {"players > -1", true},  {"players > 0", false},  {"players >= 0", true},  {"players >= 1", false},
    };
    // Each condition gets a fresh run and its own report, so one case's failure text can't satisfy
    // another's.
    for (const auto& c : cases) {
        std::string report;
        const std::string script = std::string("wait 0.1s\nexpect ") + c.condition + "\n";
        EXPECT_EQ(rules_rig_run(script, physics_test::layout_root("flat"), report), c.holds) << c.condition << report;
    }
    std::string report;
    // Two malformed lines in one script. "=<" is not one of the operators above and is rejected as
    // a whole expectation, and a set line without "=" gets its own message. Both are reported, so
    // parsing also continues past a bad line.
    EXPECT_FALSE(rules_rig_run("expect players =< 0\nset adjustment 9 > 3\n", physics_test::layout_root("flat"), report));
    EXPECT_NE(report.find("line 1: can't expect players =< 0"), std::string::npos) << report;
    EXPECT_NE(report.find("line 2: set what = value?"), std::string::npos) << report;
}

// A newcomer's script at factory settings that waits for what the machine holds back is told why:
// the skill choice, the ball saver.
TEST(RulesRig, AFailedWaitSaysWhatTheMachineWasDoing) {
    // The shared opening waits for attract and starts a one-player game; the two scripts below
    // differ only in what they then wait for.
    const std::string start = "wait until machine = attract within 10s\ntap START\n";
    std::string report;
    // The wait times out after 5 s, and the report gives the value still found, the display's text
    // at that moment and a hint naming what held the machine.
    EXPECT_FALSE(rules_rig_run(start + "wait until effect = 0 within 5s\n", physics_test::layout_root("flat"), report));
    EXPECT_NE(report.find("line 3: waited 5.00 s for effect = 0, still 136"), std::string::npos) << report;
    EXPECT_NE(report.find("CHOOSE SKILL LEVEL"), std::string::npos) << report;
    EXPECT_NE(report.find("hint: the skill choice"), std::string::npos) << report;

    // Cleared so the finds below can only match the second run's text.
    report.clear();
    EXPECT_FALSE(rules_rig_run(start + "launch\nwait 1s\ndrain\nwait until state = 1 within 5s\nprint ball 1, spoken 428\n",
                               physics_test::layout_root("flat"), report));
    // The report gives the machine's state number with its name, the player and the ball, so a
    // reader sees the ball is still in play after the drain.
    EXPECT_NE(report.find("line 6: waited 5.00 s for state = 1, still 2"), std::string::npos) << report;
    EXPECT_NE(report.find("state 2 (ball in play), player 1 of 1, ball 1"), std::string::npos) << report;
    EXPECT_NE(report.find("hint: the ball saver"), std::string::npos) << report;
    EXPECT_NE(report.find("ball 1 = 1 spoken 428 = 1"), std::string::npos) << report;
}

// Both runs use seed 11 and the same adjustments. The match digit is read from the global
// rules_flow after each run, so equal digits show that nothing left over from the first run
// changes the second.
TEST(RulesRig, TheSameSeedAndScriptGiveTheSameMatchDigit) {
    const std::string script =
        "seed 11\nset adjustment 13 = 0\nset adjustment 23 = 0\nset adjustment 1 = 1\nset adjustment 21 = 0\n"
        "wait until machine = attract within 10s\ntap START\nlaunch\nwait 3s\ndrain\n"
        "wait until machine = attract within 30s\n";
    std::string report;
    ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
    // rules_flow is still readable after rules_rig_run returns, holding the state the game ended
    // in.
    const int32_t first = rules_flow.match_digit;
    ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
    EXPECT_EQ(rules_flow.match_digit, first);
}

// The tool's exit status tells a script that held from one that failed.
TEST(RulesPlay, ExitsZeroWhenEveryExpectationHoldsAndOneWhenOneFails) {
    const std::string dir = ::testing::TempDir();
    // Writes the script to a file under the test's temporary folder and runs the built tool on it
    // with its output discarded. std::system returns a wait status, decoded here into the exit
    // code, or -1 when the tool did not exit normally.
    const auto status_of = [&](const std::string& name, const std::string& script) {
        const std::string path = dir + "/" + name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the tool reads it. For "missing/none.game" the folder does not exist, so nothing
        // is written.
        std::ofstream(path) << script;
        // Both paths are wrapped in single quotes so a space in a path stays within one argument.
        const std::string command = std::string(RULES_PLAY) + " '" + physics_test::layout_root("flat") + "' '" + path +
                                    "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    // Exit codes: 0 when every expectation holds, 1 when one fails, and 2 when the script file
    // can't be read.
    EXPECT_EQ(status_of("holds.game", "wait until machine = attract within 10s\nexpect players = 0\n"), 0);
    EXPECT_EQ(status_of("fails.game", "wait until machine = attract within 10s\nexpect players = 1\n"), 1);
    EXPECT_EQ(status_of("missing/none.game", ""), 2);
}

// A long game's bonus at the highest multiplier passes what 32 bits hold; it is carried whole.
TEST(RulesRig, AHugeBonusIsCountedInFullThroughTheCarry) {
    // The expected score of 2,500,000,000,000 is about a thousand times the largest 32-bit signed
    // value (2,147,483,647), so any step that truncated the bonus to 32 bits would fail the final
    // equality. The 60 s wait gives the bonus count time to finish before the next ball.
    const std::string script =
        "set adjustment 13 = 0\nset adjustment 23 = 0\nwait until machine = attract within 10s\ntap START\nlaunch\n"
        "wait 3s\nset bonus_multiplier 1 = 100\nset scanners 1 = 1000001\ndrain\nwait until state = 1 within 60s\n"
        "expect score 1 = 2500000000000\n";
    std::string report;
    EXPECT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
}

// A match percentage out of its range (a damaged data file) must not divide by zero.
TEST(RulesRig, AMatchPercentageOutOfRangeStillEndsTheGame) {
    // 5000 is above any percentage and -3 is below zero. Each case passes only if the game still
    // reaches attract within 30 s after the single ball drains.
    for (const char* percent : {"5000", "-3"}) {
        const std::string script = std::string("set adjustment 9 = ") + percent +
                                   "\nset adjustment 13 = 0\nset adjustment 23 = 0\nset adjustment 1 = 1\n"
                                   "set adjustment 21 = 0\nwait until machine = attract within 10s\ntap START\nlaunch\n"
                                   "wait 3s\ndrain\nwait until machine = attract within 30s\n";
        std::string report;
        EXPECT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << percent << report;
    }
}

}  // namespace
