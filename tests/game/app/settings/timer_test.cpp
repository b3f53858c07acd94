// The two-stage timer: the delay, then the countdown.
#include <gtest/gtest.h>

#include "game/app/settings/timer.h"

namespace {

// With start(2.0) and steps of 0.5, three updates leave 0.5 running and the fourth reaches zero.
// has_expired is true after that update only and false again after the next one; update returns
// false whenever no delay is being spent.
TEST(Timer, CountsDownAndReportsExpiryForOneUpdateOnly) {
    TIMER timer;
    EXPECT_FALSE(timer.is_running());
    EXPECT_FALSE(timer.has_expired());
    timer.start(2.0f);
    for (int update = 1; update <= 3; ++update) {
        EXPECT_FALSE(timer.update(0.5f));
        EXPECT_TRUE(timer.is_running()) << update;
        EXPECT_FALSE(timer.has_expired()) << update;
    }
    timer.update(0.5f);
    EXPECT_EQ(timer.get_remaining(), 0.0f);
    EXPECT_TRUE(timer.has_expired());
    EXPECT_FALSE(timer.is_running());
    timer.update(0.5f);
    EXPECT_FALSE(timer.has_expired());
    EXPECT_EQ(timer.get_remaining(), 0.0f);
}

// The end threshold is 0.00001: 1.0 - 0.999995 leaves 0.000005, so the timer ends and remaining
// snaps to 0. 1.0 - 0.9999 leaves 0.0001, so it keeps running.
TEST(Timer, ACountdownEndsAtTheThresholdNotPastIt) {
    TIMER timer;
    timer.start(1.0f);
    // 0.000005 left is at or below 0.00001: it ends now.
    timer.update(0.999995f);
    EXPECT_TRUE(timer.has_expired());
    EXPECT_EQ(timer.get_remaining(), 0.0f);

    timer.start(1.0f);
    timer.update(0.9999f);
    EXPECT_FALSE(timer.has_expired());
    EXPECT_TRUE(timer.is_running());
}

// A 1.0 delay takes two 0.5 updates, each returning true, and leaves the 2.0 countdown untouched.
// Four more 0.5 updates follow, and only the fourth of those expires the timer.
TEST(Timer, TheDelayHoldsTheCountdownBack) {
    TIMER timer;
    timer.start(2.0f);
    timer.set_delay(1.0f);
    EXPECT_TRUE(timer.update(0.5f));
    EXPECT_TRUE(timer.update(0.5f));
    EXPECT_FLOAT_EQ(timer.get_remaining(), 2.0f);
    for (int update = 3; update <= 5; ++update) {
        EXPECT_FALSE(timer.update(0.5f)) << update;
        EXPECT_FALSE(timer.has_expired()) << update;
    }
    EXPECT_FALSE(timer.update(0.5f));
    EXPECT_TRUE(timer.has_expired());
    EXPECT_EQ(timer.get_remaining(), 0.0f);

    // Starting clears the delay; clear_delay does too.
    timer.set_delay(1.0f);
    // The delay set just before this start is gone, so the first update already counts down and
    // returns false.
    timer.start(1.0f);
    EXPECT_FALSE(timer.update(0.5f));
    timer.set_delay(1.0f);
    timer.clear_delay();
    EXPECT_FALSE(timer.update(0.5f));
    EXPECT_TRUE(timer.has_expired());
}

// A start of zero expires with no update at all. stop clears running, expired and the delay, and a
// stopped timer ignores update until it is started again.
TEST(Timer, StartingWithZeroExpiresAtOnceAndStopResets) {
    TIMER timer;
    timer.start(0.0f);
    EXPECT_TRUE(timer.has_expired());
    EXPECT_FALSE(timer.is_running());

    timer.start(3.0f);
    timer.set_delay(1.0f);
    timer.stop();
    EXPECT_FALSE(timer.is_running());
    EXPECT_FALSE(timer.has_expired());
    EXPECT_FALSE(timer.update(0.5f));
    // A stopped timer starts again.
    timer.start(0.5f);
    timer.update(0.5f);
    EXPECT_TRUE(timer.has_expired());
}

}  // namespace
