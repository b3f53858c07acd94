// The headless runner with a ball placed on a test layout, when the runner has been built.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/game/machine/physics_test_support.h"

namespace {

using physics_test::machine_sim_path;

// The runner's output, its errors included.
std::string run_with_errors(const std::string& arguments, int* status) {
    return physics_test::command_output("'" + machine_sim_path() + "' " + arguments + " 2>&1", status);
}

// The tick of the first line "tick N: ball B FROM -> TO", -1 when there is none.
long change_tick(const std::string& output, const std::string& change) {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex("tick ([0-9]+): " + change))) return -1;
    return std::stol(match[1]);
}

TEST(PhysicsSim, ABallPlacedOnTheTableRollsIntoTheDrainAndBackToTheTrough) {
    if (machine_sim_path().empty()) GTEST_SKIP() << "machine_sim is not built";
    int status = -1;
    const std::string data = "--data '" + physics_test::layout_root("drain") + "'";
    const std::string output = run_with_errors(data + " --place-ball '0 150 550 40 0' --seconds 6", &status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_EQ(change_tick(output, "ball 0 trough 1 -> playfield at \\(150.00, 550.00\\) level 0"), 0) << output;
    const long drained = change_tick(output, "ball 0 playfield -> drained at");
    const long to_trough = change_tick(output, "ball 0 drained -> to trough");
    ASSERT_GT(drained, 0) << output;
    EXPECT_EQ(to_trough - drained, 750) << output;
    EXPECT_EQ(change_tick(output, "ball 0 to trough -> trough 10"), to_trough) << output;
    EXPECT_EQ(change_tick(output, "ball 0 sound event 17 strength 255"), drained) << output;
    // The ball left the exit: the others rolled down behind it.
    EXPECT_EQ(change_tick(output, "ball 1 trough 2 -> trough 1"), 1) << output;
    EXPECT_NE(output.find("final tick 6300"), std::string::npos);

    // The same run gives the same trace; a bad placement is refused.
    EXPECT_EQ(run_with_errors(data + " --place-ball '0 150 550 40 0' --seconds 6", &status), output);
    run_with_errors(data + " --place-ball '10 150 550'", &status);
    EXPECT_EQ(status, 2);
    run_with_errors(data + " --place-ball '0 150 700'", &status);
    EXPECT_EQ(status, 2);
}

}  // namespace
