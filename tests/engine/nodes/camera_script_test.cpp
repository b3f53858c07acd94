/*
 * Tests a camera's model-view matrix and the engine's script hooks on top of EngineTest. The
 * camera test checks locate() with a clean and a dirty camera, then a node's transform() with its
 * camera turned. ScriptTest installs a RecordingEngine that logs each hook call as a string, and
 * the tests compare that log with the expected calls. Its TearDown purges the script engine
 * manager before EngineTest's TearDown runs, so no engine stays installed after a test.
 */
#include <cfloat>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/nodes/CCScriptSupport.h"
#include "tests/engine/nodes/engine_fixture.h"

using namespace q2d;
using q2d_test::EngineTest;

namespace {

class CameraTest : public EngineTest {};

TEST_F(CameraTest, LocateAppliesTheLookAtAboutTheNodesAnchor) {
    CCCamera camera;
    float x, y, z;
    camera.getEyeXYZ(&x, &y, &z);
    // A new camera's eye sits at z = FLT_EPSILON, not at 0.
    EXPECT_FLOAT_EQ(z, FLT_EPSILON);
    EXPECT_FALSE(camera.isDirty());
    EXPECT_STREQ(camera.description(), "<CCCamera | center = (0.00,0.00,0.00)>");

    // Not dirty: the identity; the GL matrix is left as it was.
    camera.locate();
    kmMat4 top;
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    EXPECT_TRUE(kmMat4IsIdentity(&top));

    // Looking from +z at the origin with y up changes nothing in x and y either, but the eye
    // distance moves z.
    camera.setEyeXYZ(0, 0, 10);
    EXPECT_TRUE(camera.isDirty());
    camera.locate();
    EXPECT_FALSE(camera.isDirty());
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    // kmMat4 is column-major, so mat[14] is the z translation: an eye at z = 10 looking at the
    // origin moves the scene by -10.
    EXPECT_FLOAT_EQ(top.mat[14], -10.0f);
    EXPECT_FLOAT_EQ(top.mat[0], 1.0f);

    // Through a node: the camera turns about the anchor, which therefore stays in place.
    kmGLFreeAll();
    CCNode* node = CCNode::create();
    node->setContentSize(CCSize(100, 100));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->getCamera()->setUpXYZ(1, 0, 0);  // a quarter turn
    node->getCamera()->setEyeXYZ(0, 0, 1);
    node->transform();
    kmGLGetMatrix(KM_GL_MODELVIEW, &top);
    // The anchor (0.5, 0.5) of a 100 by 100 node is the point (50, 50), which is expected to map
    // to (0, 0).
    kmVec3 anchor{50, 50, 0};
    kmVec3 moved;
    kmVec3TransformCoord(&moved, &anchor, &top);
    EXPECT_NEAR(moved.x, 0.0f, 1e-3f);
    EXPECT_NEAR(moved.y, 0.0f, 1e-3f);
}

// Logs each hook it overrides as one string and returns 0.
class RecordingEngine : public CCScriptEngineProtocol {
public:
    explicit RecordingEngine(std::vector<std::string>* log) : m_log(log) {}
    ccScriptType getScriptType() override { return kScriptTypeLua; }
    void removeScriptHandler(int handler) override { m_log->push_back("remove " + std::to_string(handler)); }
    int executeSchedule(int handler, float, CCNode* node) override {
        // The expected "schedule 42" has no " node" suffix, so the scheduled script function is
        // called without a node.
        m_log->push_back("schedule " + std::to_string(handler) + (node != nullptr ? " node" : ""));
        return 0;
    }
    int executeNodeEvent(CCNode*, int action) override {
        m_log->push_back("event " + std::to_string(action));
        return 0;
    }

private:
    std::vector<std::string>* m_log;
};

class ScriptTest : public EngineTest {
protected:
    void TearDown() override {
        CCScriptEngineManager::purgeSharedManager();
        EngineTest::TearDown();
    }
    std::vector<std::string> log;
};

// Without an installed engine, the node keeps its handler id, and entering and leaving the stage
// still run.
TEST_F(ScriptTest, ScriptHooksStaySilentWithoutAnEngine) {
    EXPECT_EQ(ccInstalledScriptEngine(), nullptr);
    EXPECT_FALSE(cc_assert_script_compatible("anything"));
    CCNode* node = CCNode::create();
    node->registerScriptHandler(5);
    node->onEnter();
    node->onExit();
    EXPECT_EQ(node->getScriptHandler(), 5);
}

TEST_F(ScriptTest, AnInstalledEngineGetsTimersNodeEventsAndRemovals) {
    CCScriptEngineManager::sharedManager()->setScriptEngine(new RecordingEngine(&log));
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    // Interval 0 and not paused; two updates are expected to log only one schedule call.
    const unsigned int id = scheduler->scheduleScriptFunc(42, 0.0f, false);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"schedule 42"}));
    log.clear();
    // Unscheduling stops the calls right away, but the handler is removed only when the pool
    // drains below.
    scheduler->unscheduleScriptEntry(id);
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());
    CCPoolManager::sharedPoolManager()->pop();  // the entry goes with the frame, and its handler with it
    EXPECT_EQ(log, (std::vector<std::string>{"remove 42"}));

    log.clear();
    CCNode* node = CCNode::create();  // takes the engine's script type
    node->onEnter();
    node->onEnterTransitionDidFinish();
    node->onExitTransitionDidStart();
    node->onExit();
    node->cleanup();
    // The action numbers follow the order of the calls: onEnter 0, onEnterTransitionDidFinish 2,
    // onExitTransitionDidStart 3, onExit 1, cleanup 4.
    EXPECT_EQ(log, (std::vector<std::string>{"event 0", "event 2", "event 3", "event 1", "event 4"}));
}

}  // namespace
