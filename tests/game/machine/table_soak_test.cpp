// A simulated minute of the real table with ten balls and random flipping (the ten-minute soak is
// a benchmark): no ball leaves the playfield, passes into a wall or stays stuck.
#include <gtest/gtest.h>

#include "tests/game/machine/physics_test_support.h"
#include "tests/game/machine/table_soak.h"

namespace {

TEST(TableSoak, TenBallsForAMinuteStayOnThePlayfieldAndOutOfTheWalls) {
    table_soak::REPORT report;
    {
        table_soak::SOAK soak(physics_test::build_dir() + "/data", 1);
        soak.run(60, report);
    }
    EXPECT_EQ(report.frames, 3600);
    EXPECT_EQ(report.outside, 0) << report.first_fault;
    EXPECT_EQ(report.in_wall, 0) << report.first_fault;
    EXPECT_EQ(report.stuck, 0) << report.first_fault;
}

}  // namespace
