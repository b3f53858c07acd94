// Read-ahead workers give way to the main thread: their own nice value only.
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/CCThreadPriority.h"

namespace {

using namespace q2d::platform;

TEST(ThreadPriority, AWorkerLowersItselfAndNoOtherThread) {
    const int mine = currentThreadNice();
    int worker = -100;
    int again = -100;
    bool lowered = false;
    std::thread([&] {
        lowered = runCurrentThreadInBackground();
        worker = currentThreadNice();
        // Once lowered, a second call changes nothing.
        runCurrentThreadInBackground();
        again = currentThreadNice();
    }).join();
    EXPECT_TRUE(lowered);
    EXPECT_EQ(worker, mine < kBackgroundThreadNice ? kBackgroundThreadNice : mine);
    EXPECT_EQ(again, worker);
    EXPECT_EQ(currentThreadNice(), mine);
}

}  // namespace
