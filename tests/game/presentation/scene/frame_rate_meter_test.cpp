// The frame-rate readout: frames and machine ticks over wall time, reported once a second.
#include <gtest/gtest.h>

#include <string>

#include "game/presentation/scene/frame_rate_meter.h"

TEST(FrameRateMeter, ReportsOnceASecondOfWallTime) {
    FRAME_RATE_METER meter;
    std::string line;
    EXPECT_FALSE(meter.frame(100.0, 0, line)) << "the first frame starts the count";
    // 59 frames of 1/60 s end just short of a second; the 60th reaches it.
    for (int frame = 1; frame < 60; ++frame) {
        EXPECT_FALSE(meter.frame(100.0 + frame / 60.0, frame % 2 == 0 ? 17 : 18, line)) << frame;
    }
    ASSERT_TRUE(meter.frame(101.0, 17, line));
    EXPECT_EQ(line,
              "Frame rate: 60.0 frames a second, frame time 16.7 ms mean, 16.7 ms longest; 1050 machine ticks a "
              "second");
    // A stall shows as the longest frame, and the machine falling behind as fewer ticks.
    EXPECT_FALSE(meter.frame(101.5, 100, line));
    ASSERT_TRUE(meter.frame(102.25, 100, line));
    EXPECT_EQ(line,
              "Frame rate: 1.6 frames a second, frame time 625.0 ms mean, 750.0 ms longest; 160 machine ticks a second");
}

TEST(FrameRateMeter, AClockThatGoesBackStartsAgain) {
    FRAME_RATE_METER meter;
    std::string line;
    meter.frame(50.0, 0, line);
    meter.frame(50.9, 900, line);
    EXPECT_FALSE(meter.frame(10.0, 18, line));
    EXPECT_FALSE(meter.frame(10.5, 18, line));
    ASSERT_TRUE(meter.frame(11.0, 18, line));
    EXPECT_NE(line.find("2.0 frames a second"), std::string::npos) << line;
}
