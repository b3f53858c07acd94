// The time-travel and wizard games the rules' rig plays from the scripts in games/.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/game/machine/physics_test_support.h"
#include "tools/rules_play/rules_rig.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::read_game;

class TimeTravelGames : public ::testing::TestWithParam<const char*> {};

TEST_P(TimeTravelGames, PlaysAsScripted) {
    const std::string script = read_game(GetParam());
    ASSERT_FALSE(script.empty()) << GetParam();
    std::string report;
    EXPECT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), report)) << report;
}

INSTANTIATE_TEST_SUITE_P(Games, TimeTravelGames, ::testing::Values("end_of_time_total_across_carry", "grand_tour"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The whole tour played twice gives the same game: its report holds the pages shown (with their
// hashes) and the final score is pinned by the script.
TEST(GrandTour, PlaysTheSameTwice) {
    const std::string script = read_game("grand_tour");
    std::string first, second;
    ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), first)) << first;
    ASSERT_TRUE(rules_rig_run(script, physics_test::layout_root("flat"), second)) << second;
    EXPECT_NE(first.find("display_hash = 2972658064"), std::string::npos) << first;
    EXPECT_EQ(first, second);
}

}  // namespace
