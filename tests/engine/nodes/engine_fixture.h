#pragma once
// Shared by the node-tree and input tests: a fresh director per test, a clock the test drives
// and a fake GL view behind the engine's seams.
#include "tests/support/Director.h"
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCTime.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/kazmath/kazmath.h"

namespace q2d_test {

// The time of day the engine reads, in nanoseconds.
class FakeClock {
public:
    static void install(double seconds = 1000.0) {
        set(seconds);
        q2d::CCTime::setClockSource(&read);
    }
    static void uninstall() { q2d::CCTime::setClockSource(nullptr); }
    static void set(double seconds) { now() = static_cast<int64_t>(seconds * 1e9); }
    static void advance(double seconds) { now() += static_cast<int64_t>(seconds * 1e9); }

private:
    static int64_t& now() {
        static int64_t value = 0;
        return value;
    }
    static int64_t read() { return now(); }
};

using quorvex_test::destroyDirector;

// Any distinct address stands for a view: only the seams look at it.
inline q2d::CCEGLView* fakeView() {
    static int view = 0;
    return reinterpret_cast<q2d::CCEGLView*>(&view);
}

inline void installFakeView(float width, float height) {
    q2d::CCViewSeam& view = q2d::ccEngineSeams().view;
    const q2d::CCSize size(width, height);
    view.getDesignResolutionSize = [size](q2d::CCEGLView*) { return size; };
    view.getVisibleSize = [size](q2d::CCEGLView*) { return size; };
    view.getVisibleOrigin = [](q2d::CCEGLView*) { return q2d::CCPoint(0.0f, 0.0f); };
}

// Every test starts with no director, empty seams, fresh matrix stacks and a fake clock.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        FakeClock::install();
    }
    void TearDown() override {
        destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        FakeClock::uninstall();
    }
};

}  // namespace q2d_test
