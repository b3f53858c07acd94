#pragma once
// Shared by the node-tree and input tests: a fresh director per test, a clock the test drives,
// a fake GL view and a fake action manager behind the engine's seams.
#include <cstdint>
#include <map>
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

// Ends the shared director at once (its purge releases it), so the next use makes a new one.
inline void destroyDirector() {
    if (!q2d::CCDirector::sharedDirectorExists()) {
        return;
    }
    q2d::CCApplicationHooks* hooks = q2d::CCApplicationHooks::shared();
    q2d::CCApplicationHooks::setShared(nullptr);
    q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
    director->end();
    director->runFrame(-1.0f);
    q2d::CCApplicationHooks::setShared(hooks);
}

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

// Records what the node tree and the director ask of the action manager.
class FakeActionManager : public q2d::CCObject {
public:
    void update(float dt) override {
        log.push_back("update");
        if (mirror != nullptr) {
            mirror->push_back("actions.update");
        }
    }

    std::vector<std::string> log;
    // Also receives the updates, to compare their order with others'.
    std::vector<std::string>* mirror = nullptr;
    std::map<q2d::CCObject*, bool> paused;
};

inline FakeActionManager* fake(q2d::CCActionManager* manager) { return reinterpret_cast<FakeActionManager*>(manager); }

inline void installFakeActionManager() {
    q2d::CCActionManagerSeam& seam = q2d::ccEngineSeams().actions;
    seam.create = [] { return reinterpret_cast<q2d::CCActionManager*>(new FakeActionManager()); };
    seam.asObject = [](q2d::CCActionManager* m) -> q2d::CCObject* { return fake(m); };
    seam.addAction = [](q2d::CCActionManager* m, q2d::CCAction*, q2d::CCNode*, bool paused) {
        fake(m)->log.push_back(paused ? "add paused" : "add");
    };
    seam.removeAllActionsFromTarget = [](q2d::CCActionManager* m, q2d::CCObject*) {
        fake(m)->log.push_back("remove all");
    };
    seam.pauseTarget = [](q2d::CCActionManager* m, q2d::CCObject* target) {
        fake(m)->paused[target] = true;
        fake(m)->log.push_back("pause");
    };
    seam.resumeTarget = [](q2d::CCActionManager* m, q2d::CCObject* target) {
        fake(m)->paused[target] = false;
        fake(m)->log.push_back("resume");
    };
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
