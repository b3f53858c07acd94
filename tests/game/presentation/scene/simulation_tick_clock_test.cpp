// The frame clock of the game scene: 1,050 machine ticks a second of frame time over any run of
// frames, the fraction of a tick carried.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/presentation/scene/simulation_tick_clock.h"

// 1050/60 = 17.5 ticks a frame, so the half tick carried makes the counts alternate, starting with
// 17.
TEST(SimulationTickClock, SixtyFramesASecondAlternateSeventeenAndEighteenTicks) {
    SIMULATION_TICK_CLOCK clock;
    const int expected[] = {17, 18, 17, 18, 17, 18};
    for (int ticks : expected) EXPECT_EQ(clock.take(1.0f / 60.0f), ticks);
}

// A frame of zero time runs no tick and leaves the carry unchanged.
TEST(SimulationTickClock, AFrameOfNoTimeRunsNothingAndKeepsTheCarry) {
    SIMULATION_TICK_CLOCK clock;
    clock.take(1.0f / 60.0f);
    const float carry = clock.carry();
    EXPECT_EQ(clock.take(0.0f), 0);
    EXPECT_EQ(clock.carry(), carry);
}

// Each frame is a little under 0.99 of a tick. The first runs none and carries more than 0.98. The
// second brings the total to about 1.98, so one tick runs.
TEST(SimulationTickClock, AFrameJustShortOfATickOwesItToTheNextFrame) {
    SIMULATION_TICK_CLOCK clock;
    const float short_of_one = std::nextafter(1.0f / 1050.0f, 0.0f) * 0.99f;
    EXPECT_EQ(clock.take(short_of_one), 0);
    EXPECT_GT(clock.carry(), 0.98f);
    EXPECT_EQ(clock.take(short_of_one), 1);
}

// (frame × 7919) mod 1000 spreads the frames over 0.001 s to just under 0.2 s. The carry must stay
// in [0, 1) after every frame, and after ten minutes the ticks run must be within one tick of the
// total time × 1050. The time is summed in double.
TEST(SimulationTickClock, UnevenFramesGiveTheTicksOfTheirTotalTimeWithinOne) {
    SIMULATION_TICK_CLOCK clock;
    double seconds = 0.0;
    long long ticks = 0;
    // Frames of 1 ms to 1/5 s (the director's cap) for ten minutes.
    for (int frame = 0; seconds < 600.0; ++frame) {
        const float dt = 0.001f + 0.199f * static_cast<float>((frame * 7919) % 1000) / 1000.0f;
        seconds += dt;
        ticks += clock.take(dt);
        ASSERT_GE(clock.carry(), 0.0f);
        ASSERT_LT(clock.carry(), 1.0f);
    }
    EXPECT_LE(std::fabs(static_cast<double>(ticks) - seconds * 1050.0), 1.0);
}

// Not-a-number, infinite and negative frame times each run no tick, and the carry from the earlier
// frame stays as it was.
TEST(SimulationTickClock, AClockThatGivesNoNumberRunsNothing) {
    SIMULATION_TICK_CLOCK clock;
    clock.take(1.0f / 60.0f);
    const float carry = clock.carry();
    EXPECT_EQ(clock.take(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(clock.take(std::numeric_limits<float>::infinity()), 0);
    EXPECT_EQ(clock.take(-0.5f), 0);
    EXPECT_EQ(clock.carry(), carry);
}
