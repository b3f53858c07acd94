// The rules rig watches the display: scripts expect the texts the display was asked to show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"

namespace {

// Reads display.game directly rather than through read_game. The emptiness check catches a file
// that could not be opened.
TEST(RulesRigDisplay, AScriptedGameShowsItsScreens) {
    std::ifstream in(std::string(RULES_GAMES_DIR) + "/display.game", std::ios::binary);
    std::ostringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty());
    std::string report;
    EXPECT_TRUE(rules_rig_run(script.str(), physics_test::layout_root("flat"), report)) << report;
}

// After 0.5 s the machine still shows its two start-up lines. The report for a failed display
// expectation lists each shown line, each ending in a newline. An unquoted text is rejected as a
// malformed expectation. The last wait fails because "TESTING" is still shown when 0.1 s runs out.
TEST(RulesRigDisplay, AFailedDisplayExpectationSaysWhatIsShown) {
    std::string report;
    EXPECT_FALSE(rules_rig_run("wait 0.5s\nexpect display shows \"GAME OVER\"\nexpect display shows GAME\n"
                               "wait until display lacks \"TESTING\" within 0.1s\n",
                               physics_test::layout_root("flat"), report));
    EXPECT_NE(report.find("line 2: expected display shows \"GAME OVER\", the display shows:\nVORLASKIN! V1.08\nTESTING...\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("line 3: can't expect display shows GAME"), std::string::npos) << report;
    EXPECT_NE(report.find("line 4: waited until display lacks \"TESTING\""), std::string::npos) << report;
}

// "show display" writes the hash in parentheses along with each shown text, which lets one run's
// hash pin another's.
TEST(RulesRigDisplay, TheHashOfWhatIsShownIsStableAndShown) {
    std::string report;
    ASSERT_TRUE(rules_rig_run("wait 0.5s\nshow display\n", physics_test::layout_root("flat"), report)) << report;
    const std::string marker = "(display_hash = ";
    const size_t at = report.find(marker);
    ASSERT_NE(at, std::string::npos) << report;
    // The length runs from the first digit after the marker up to the next ')', so hash holds only
    // the number.
    const std::string hash = report.substr(at + marker.size(), report.find(')', at) - at - marker.size());
    EXPECT_NE(report.find("(2,2) f1 a0 \"VORLASKIN! V1.08\"\n"), std::string::npos) << report;
    std::string second;
    // A second, separate run passes with the first run's hash, so the hash is the same for the
    // same screen across runs; an arbitrary value fails.
    EXPECT_TRUE(rules_rig_run("wait 0.5s\nexpect display_hash = " + hash + "\n", physics_test::layout_root("flat"), second))
        << second;
    EXPECT_FALSE(rules_rig_run("wait 0.5s\nexpect display_hash = 1\n", physics_test::layout_root("flat"), second));
}

}  // namespace
