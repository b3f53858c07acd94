// Whether the machine keeps real time: ticks against the frame time and the wall time they pay for.
#include <gtest/gtest.h>

#include <string>

#include "game/presentation/scene/machine_pace.h"
#include "game/presentation/scene/simulation_tick_clock.h"

TEST(MachinePace, TheFirstFramesCatchUpIsNotSetAgainstWallTimeTakenAfterIt) {
    // The game scene's first frame pays for its own start (0.15 s of frame time) and then frames
    // of 1/60 s follow for ten seconds of wall time.
    SIMULATION_TICK_CLOCK clock;
    MACHINE_PACE pace;
    double now = 500.0;
    pace.frame(now, 0.15f, clock.take(0.15f));
    for (int frame = 0; frame < 600; ++frame) {
        now += 1.0 / 60.0;
        pace.frame(now, 1.0f / 60.0f, clock.take(1.0f / 60.0f));
    }
    EXPECT_NEAR(pace.wall_seconds(), 10.0, 1e-9);
    EXPECT_NEAR(pace.frame_seconds(), 10.0, 1e-4);
    EXPECT_NEAR(static_cast<double>(pace.ticks()), 10500.0, 1.0);
    const std::string line = pace.line();
    EXPECT_EQ(line.rfind("10500 machine ticks over 10.00000", 0), 0u) << line;
    EXPECT_NE(line.find(" s of frame time, 10.000 s of wall time"), std::string::npos) << line;
}

TEST(MachinePace, ALostStallAndAMenuShowAsFewerTicksThanWallTime) {
    MACHINE_PACE pace;
    pace.frame(10.0, 1.0f / 60.0f, 17);
    // Half a second stalled counts as one frame of 1/60 s; a quarter second behind a menu runs none.
    pace.frame(10.5, 1.0f / 60.0f, 18);
    pace.frame(10.75, 0.0f, 0);
    EXPECT_EQ(pace.ticks(), 18u);
    EXPECT_NEAR(pace.frame_seconds(), 1.0 / 60.0, 1e-7);
    EXPECT_NEAR(pace.wall_seconds(), 0.75, 1e-12);
}

TEST(MachinePace, AClockThatGoesBackStartsAgain) {
    MACHINE_PACE pace;
    EXPECT_EQ(pace.wall_seconds(), 0.0);
    pace.frame(50.0, 0.1f, 105);
    pace.frame(50.1, 0.1f, 105);
    pace.frame(20.0, 0.1f, 105);
    pace.frame(20.5, 0.5f, 525);
    EXPECT_EQ(pace.ticks(), 525u);
    EXPECT_NEAR(pace.wall_seconds(), 0.5, 1e-12);
}
