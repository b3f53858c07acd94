/*
 * Tests the node class: draw order by z and arrival, conversions between node, parent and world
 * space, the enter, exit and cleanup lifecycle and how it gates scheduled work and actions, grid
 * wrapping, tag lookup, refused children, cascading colour and creation defaults. DrawProbe
 * appends its name, with a suffix for each lifecycle call, to a vector owned by the fixture. Each
 * test compares that log with an expected sequence. Nodes come from create and are autoreleased,
 * so tests only retain and release them where they must outlive a removal.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/CCAction.h"
#include "engine/actions/CCActionManager.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/nodes/CCGridBase.h"
#include "engine/nodes/CCNode.h"
#include "tests/engine/nodes/engine_fixture.h"

using namespace q2d;
using q2d_test::EngineTest;

namespace {

// Draws by writing its name into a shared log, with the model-view matrix in force.
class DrawProbe : public CCNode {
public:
    // Keeps a non-owning pointer to the log, which lives on the fixture.
    DrawProbe(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
    // Follows the engine's create pattern of new then autorelease, so callers never release the
    // probe themselves.
    static DrawProbe* create(const std::string& name, std::vector<std::string>* log) {
        auto* node = new DrawProbe(name, log);
        node->autorelease();
        return node;
    }
    // Besides logging, keeps a copy of the model-view matrix in force at draw time, which the
    // transform test compares with nodeToWorldTransform.
    void draw() override {
        m_log->push_back(m_name);
        kmGLGetMatrix(KM_GL_MODELVIEW, &drawnWith);
    }
    // Logging before the base call puts a parent's entry ahead of its children's, giving the
    // "P.enter", "c.enter" order the lifecycle test expects.
    void onEnter() override {
        m_log->push_back(m_name + ".enter");
        CCNode::onEnter();
    }
    void onExit() override {
        m_log->push_back(m_name + ".exit");
        CCNode::onExit();
    }
    // Logged before the base cleanup, so removal with cleanup shows ".exit" and then ".cleanup".
    void cleanup() override {
        m_log->push_back(m_name + ".cleanup");
        CCNode::cleanup();
    }
    // Selector for the scheduler test; each firing adds one ".tick" line.
    void tick(float) { m_log->push_back(m_name + ".tick"); }

    // Zero until the first draw, so a probe that never draws keeps an all-zero matrix.
    kmMat4 drawnWith{};

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

class NodeTest : public EngineTest {
protected:
    std::vector<std::string> log;
};

// Children are added with z 0, -1, 1, 0, -1. Negative z draws before the parent, and equal z draws
// in order of arrival, giving b-1, e-1, P, a0, d0, c1.
TEST_F(NodeTest, ChildrenDrawByZOrderAroundTheParentAndSameZReorderMovesBehind) {
    DrawProbe* parent = DrawProbe::create("P", &log);
    parent->addChild(DrawProbe::create("a0", &log), 0);
    parent->addChild(DrawProbe::create("b-1", &log), -1);
    DrawProbe* c = DrawProbe::create("c1", &log);
    parent->addChild(c, 1);
    DrawProbe* d = DrawProbe::create("d0", &log);
    parent->addChild(d, 0);
    parent->addChild(DrawProbe::create("e-1", &log), -1);
    // Before any visit the children array is still in insertion order, so index 0 is a0.
    DrawProbe* a = static_cast<DrawProbe*>(parent->getChildren()->objectAtIndex(0));

    struct Step {
        const char* change;
        std::function<void()> apply;
        std::vector<std::string> order;
    };
    // Setting a0's z to its current value still gives it a new arrival, so it moves after d0.
    // Moving c1 to -1 makes it the newest of the -1 group, after e-1. Invisible d0 is dropped from
    // the draw.
    const Step steps[] = {
        {"as added", [] {}, {"b-1", "e-1", "P", "a0", "d0", "c1"}},
        {"a0 set to its own z again", [&] { a->setZOrder(0); }, {"b-1", "e-1", "P", "d0", "a0", "c1"}},
        {"stable after a frame", [] {}, {"b-1", "e-1", "P", "d0", "a0", "c1"}},
        {"c1 moved to -1", [&] { c->setZOrder(-1); }, {"b-1", "e-1", "c1", "P", "d0", "a0"}},
        {"d0 reordered and made invisible",
         [&] {
             d->setZOrder(0);
             d->setVisible(false);
         },
         {"b-1", "e-1", "c1", "P", "a0"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.change);
        step.apply();
        // Cleared after apply so that only this visit's draws are compared.
        log.clear();
        parent->visit();
        EXPECT_EQ(log, step.order);
    }
    // An invisible node keeps its order of arrival; visited nodes are reset to 0.
    EXPECT_GT(d->getOrderOfArrival(), 0u);
    EXPECT_EQ(a->getOrderOfArrival(), 0u);
    // A depth of 1 shows that the visit popped every model-view matrix it pushed.
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1);
}

TEST_F(NodeTest, InvisibleParentHidesItsChildren) {
    DrawProbe* parent = DrawProbe::create("P", &log);
    parent->addChild(DrawProbe::create("child", &log), 3);
    parent->setVisible(false);
    // Neither the parent nor its z-3 child draws, because the hidden parent's children are never
    // visited.
    parent->visit();
    EXPECT_TRUE(log.empty());
}

CCPoint apply(const CCAffineTransform& t, float x, float y) { return CCPointApplyAffineTransform(CCPoint(x, y), t); }

// A tolerance of 1e-3 absorbs the float error of the trigonometry in rotated and skewed
// transforms.
void expectPoint(const CCPoint& actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, 1e-3f);
    EXPECT_NEAR(actual.y, y, 1e-3f);
}

// Each case uses a 100 by 50 node at (200, 100). For example, rotating 90 clockwise turns local
// (100, 25), which is 50 right of the anchor (50, 25), into 50 below the position, giving (200,
// 50). Scaling by 2 doubles (0, 0)'s offset (-50, -25) to reach (100, 50). A 45 degree skew with
// anchor 0 shifts (0, 50) right by 50 * tan 45 = 50, giving (250, 150).
TEST_F(NodeTest, NodeToParentTransformPlacesTheAnchorAtThePosition) {
    struct Case {
        const char* name;
        CCPoint anchor;
        bool ignoreAnchor;
        float rotation, scale, skewX;
        CCPoint local;  // a point of the node
        CCPoint inParent;
    };
    const Case cases[] = {
        {"anchor at the position", {0.5f, 0.5f}, false, 0, 1, 0, {50, 25}, {200, 100}},
        {"ignore anchor: origin at the position", {0.5f, 0.5f}, true, 0, 1, 0, {0, 0}, {200, 100}},
        {"rotated 90 clockwise about the anchor", {0.5f, 0.5f}, false, 90, 1, 0, {100, 25}, {200, 50}},
        {"scaled 2 about the anchor", {0.5f, 0.5f}, false, 0, 2, 0, {0, 0}, {100, 50}},
        {"skew keeps the anchor in place", {0.5f, 0.5f}, false, 0, 1, 30, {50, 25}, {200, 100}},
        {"skew moves the top sideways", {0.0f, 0.0f}, false, 0, 1, 45, {0, 50}, {250, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCNode* node = CCNode::create();
        node->setContentSize(CCSize(100, 50));
        node->setAnchorPoint(c.anchor);
        node->ignoreAnchorPointForPosition(c.ignoreAnchor);
        node->setRotation(c.rotation);
        node->setScale(c.scale);
        node->setSkewX(c.skewX);
        node->setPosition(200, 100);
        expectPoint(apply(node->nodeToParentTransform(), c.local.x, c.local.y), c.inParent.x, c.inParent.y);
        // The inverse direction must send each expected parent point back to the same local point.
        expectPoint(apply(node->parentToNodeTransform(), c.inParent.x, c.inParent.y), c.local.x, c.local.y);
    }
}

// The child origin is (10, 0) in root space. Scaled by 2 that is (20, 0), and turned clockwise it
// becomes (0, -20), which lands at (100, 30). Child (1, 0) becomes root (13, 0), or 26 down,
// giving (100, 24). Child (0, 1) becomes root (10, 1), which scales to (20, 2), turns to (2, -20)
// and lands at (102, 30).
TEST_F(NodeTest, NestedNodeTransformsComposeFromTheRootDown) {
    CCNode* root = CCNode::create();
    root->setPosition(100, 50);
    root->setRotation(90);  // clockwise: local +x points down
    root->setScale(2);
    CCNode* child = CCNode::create();
    child->setPosition(10, 0);
    child->setScaleX(3);
    root->addChild(child);

    const CCAffineTransform world = child->nodeToWorldTransform();
    expectPoint(apply(world, 0, 0), 100, 30);
    expectPoint(apply(world, 1, 0), 100, 24);  // 3 * 2 further down
    expectPoint(apply(world, 0, 1), 102, 30);
    expectPoint(child->convertToNodeSpace(CCPoint(100, 24)), 1, 0);
    expectPoint(child->convertToWorldSpace(CCPoint(0, 1)), 102, 30);

    // The visit multiplies the same transform onto the matrix stack.
    std::vector<std::string> drawn;
    DrawProbe* leaf = DrawProbe::create("leaf", &drawn);
    leaf->setPosition(5, 5);
    child->addChild(leaf);
    root->visit();
    const CCAffineTransform leafWorld = leaf->nodeToWorldTransform();
    // In the column-major 4x4 matrix, elements 12 and 13 hold the translation and elements 0 and 1
    // the first column, which match the affine tx, ty, a and b.
    EXPECT_NEAR(leaf->drawnWith.mat[12], leafWorld.tx, 1e-3f);
    EXPECT_NEAR(leaf->drawnWith.mat[13], leafWorld.ty, 1e-3f);
    EXPECT_NEAR(leaf->drawnWith.mat[0], leafWorld.a, 1e-4f);
    EXPECT_NEAR(leaf->drawnWith.mat[1], leafWorld.b, 1e-4f);
}

// A translation of 7 set as the additional transform is still applied after the position changes,
// so (0, 0) goes to 10 + 7 = 17.
TEST_F(NodeTest, AdditionalTransformSurvivesLaterChanges) {
    CCNode* node = CCNode::create();
    node->setAdditionalTransform(CCAffineTransformMake(1, 0, 0, 1, 7, 0));
    expectPoint(apply(node->nodeToParentTransform(), 0, 0), 7, 0);
    node->setPosition(10, 0);
    expectPoint(apply(node->nodeToParentTransform(), 0, 0), 17, 0);
}

TEST_F(NodeTest, UnchangedAnchorKeepsTheCachedTransform) {
    CCNode* node = CCNode::create();
    node->setContentSize(CCSize(10, 20));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Anchor in points is anchor times content size: 0.5 × 10 and 0.5 × 20.
    expectPoint(node->getAnchorPointInPoints(), 5, 10);
    node->nodeToParentTransform();
    // Setting an equal anchor after the transform is cached must not stop the later content-size
    // change from moving the anchor to 0.5 × 40 = 20.
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    node->setContentSize(CCSize(40, 20));
    expectPoint(node->getAnchorPointInPoints(), 20, 10);
    EXPECT_FLOAT_EQ(node->getRotationX(), 0.0f);
    // setRotation sets both the X and the Y rotation.
    node->setRotation(30);
    EXPECT_FLOAT_EQ(node->getRotationX(), 30.0f);
    EXPECT_FLOAT_EQ(node->getRotationY(), 30.0f);
}

TEST_F(NodeTest, LifecycleFollowsTheRunningParent) {
    DrawProbe* parent = DrawProbe::create("P", &log);
    DrawProbe* child = DrawProbe::create("c", &log);
    parent->addChild(child);
    parent->onEnter();
    // The probe does not override this call, so it adds nothing to the log.
    parent->onEnterTransitionDidFinish();
    EXPECT_EQ(log, (std::vector<std::string>{"P.enter", "c.enter"}));
    EXPECT_TRUE(child->isRunning());

    // A child added to a running parent enters at once.
    log.clear();
    DrawProbe* late = DrawProbe::create("late", &log);
    parent->addChild(late);
    EXPECT_EQ(log, (std::vector<std::string>{"late.enter"}));

    log.clear();
    // Removal with cleanup calls exit and then cleanup on a running child, and clears its parent.
    parent->removeChild(late, true);
    EXPECT_EQ(log, (std::vector<std::string>{"late.exit", "late.cleanup"}));
    EXPECT_EQ(late->getParent(), nullptr);

    log.clear();
    // The parent logs its exit before its child does, the same order as on entry.
    parent->onExit();
    EXPECT_EQ(log, (std::vector<std::string>{"P.exit", "c.exit"}));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, ScheduledWorkWaitsForEnterAndPausesOnExit) {
    DrawProbe* node = DrawProbe::create("n", &log);
    // Retained so that the node survives being added to and removed from the parent below;
    // released at the end.
    node->retain();
    // The reference count before scheduling, used to show that cleanup drops the extra reference
    // left after scheduling.
    const unsigned int unscheduled = node->retainCount();
    node->schedule(schedule_selector(DrawProbe::tick));
    CCScheduler* scheduler = CCDirector::sharedDirector()->getScheduler();
    // Work scheduled on a node that is not running starts paused, so the two updates that follow
    // fire nothing.
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    scheduler->update(0.1f);
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());

    node->onEnter();
    log.clear();
    scheduler->update(0.1f);  // starts the clock
    scheduler->update(0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"n.tick"}));

    // Exit pauses the target again, so a further update logs nothing.
    node->onExit();
    log.clear();
    scheduler->update(0.1f);
    EXPECT_TRUE(log.empty());

    // Detached without cleanup: still scheduled, paused; cleanup unschedules.
    CCNode* parent = CCNode::create();
    parent->onEnter();
    parent->addChild(node);
    // Without cleanup the node keeps its schedule: it is still paused and still holds one extra
    // reference.
    parent->removeAllChildrenWithCleanup(false);
    EXPECT_TRUE(scheduler->isTargetPaused(node));
    EXPECT_EQ(node->retainCount(), unscheduled + 1);
    node->cleanup();
    EXPECT_EQ(node->retainCount(), unscheduled);
    node->release();
}

TEST_F(NodeTest, ActionsGoThroughTheActionManagerPausedWhileNotRunning) {
    // Counts its steps and never ends.
    struct StepCounter : CCAction {
        // Counts calls to step; isDone returning false keeps the action in the manager until it is
        // stopped.
        int steps = 0;
        void step(float) override { steps++; }
        bool isDone() override { return false; }
    };
    CCNode* node = CCNode::create();
    CCActionManager* manager = node->getActionManager();
    ASSERT_NE(manager, nullptr);
    auto* action = new StepCounter();
    action->setTag(4);
    EXPECT_EQ(node->runAction(action), action);
    // Drops the reference from new. The action is still used after this line, so the manager keeps
    // it alive.
    action->release();
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    EXPECT_EQ(node->getActionByTag(4), action);
    EXPECT_EQ(action->getTarget(), node);

    // Before enter, the action is paused and an update does not step it.
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 0);
    node->onEnter();
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 1);
    // Exit pauses the action again, so the count stays at 1.
    node->onExit();
    manager->update(0.1f);
    EXPECT_EQ(action->steps, 1);
    node->onEnter();
    node->stopActionByTag(4);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    action = new StepCounter();
    node->runAction(action);
    action->release();
    // Cleanup removes the second action without a tag or an explicit stop.
    node->cleanup();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Balances the enter made before the first action was stopped.
    node->onExit();
}

TEST_F(NodeTest, ActiveGridWrapsTheDrawing) {
    // Logs around the node's draw so that the order shows whether the grid wraps it.
    struct Grid : CCGridBase {
        std::vector<std::string>* log;
        void beforeDraw() override { log->push_back("before"); }
        void afterDraw(CCNode*) override { log->push_back("after"); }
    };
    auto* grid = new Grid();
    grid->log = &log;
    DrawProbe* node = DrawProbe::create("n", &log);
    node->setGrid(grid);
    // The node still holds the grid after this release, because setActive and the second visit use
    // it.
    grid->release();
    node->visit();
    // A grid that is not active leaves the draw unwrapped.
    EXPECT_EQ(log, (std::vector<std::string>{"n"}));
    grid->setActive(true);
    log.clear();
    node->visit();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "n", "after"}));
}

TEST_F(NodeTest, ChildLookupAndRemovalByTag) {
    CCNode* parent = CCNode::create();
    EXPECT_EQ(parent->getChildByTag(1), nullptr);
    CCNode* first = CCNode::create();
    CCNode* second = CCNode::create();
    parent->addChild(first, 5, 7);
    parent->addChild(second, 0, 7);
    // With duplicate tags the first child in array order wins: first (z 5) before sorting, and
    // second (z 0) once sorting puts lower z first.
    EXPECT_EQ(parent->getChildByTag(7), first);
    parent->sortAllChildren();
    EXPECT_EQ(parent->getChildByTag(7), second);

    ::testing::internal::CaptureStdout();
    // An unknown tag prints a line to stdout and removes nothing.
    parent->removeChildByTag(99);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "q2d: removeChildByTag(tag = 99): child not found!\n");
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(NodeTest, BadChildrenAreRefusedWithALogLine) {
    CCNode* parent = CCNode::create();
    CCNode* other = CCNode::create();
    CCNode* child = CCNode::create();
    parent->addChild(child);
    ::testing::internal::CaptureStdout();
    // A null child, a child that already has a parent, and the parent added to itself are all
    // refused. The counts below show that none of them changed either node.
    parent->addChild(nullptr);
    other->addChild(child);
    parent->addChild(parent);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("the child is null"), std::string::npos);
    EXPECT_NE(output.find("already has a parent"), std::string::npos);
    EXPECT_EQ(other->getChildrenCount(), 0u);
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

// Displayed value is parent × child / 255, truncated: 100 × 100 / 255 = 39.2 gives 39, 128 × 255 /
// 255 gives 128, and 0 × 200 gives 0.
TEST_F(NodeTest, CascadingColourAndOpacityAreTruncatedProducts) {
    struct Case {
        uint8_t parent, child, expected;
    };
    const Case cases[] = {{128, 255, 128}, {100, 100, 39}, {255, 255, 255}, {0, 200, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.parent) << " x " << int(c.child));
        CCNodeRGBA* parent = CCNodeRGBA::create();
        CCNodeRGBA* child = CCNodeRGBA::create();
        parent->addChild(child);
        child->setColor(ccc3(c.child, c.child, c.child));
        child->setOpacity(c.child);
        parent->setColor(ccc3(c.parent, 0, 0));
        parent->setOpacity(c.parent);
        // Before cascading is enabled, the parent's colour does not reach the child.
        EXPECT_EQ(child->getDisplayedColor().r, c.child);  // no cascade yet
        parent->setCascadeColorEnabled(true);
        parent->setCascadeOpacityEnabled(true);
        // Set again after cascading is enabled, so the values pass to the child through the
        // cascade.
        parent->setColor(ccc3(c.parent, 0, 0));
        parent->setOpacity(c.parent);
        EXPECT_EQ(child->getDisplayedColor().r, c.expected);
        // Green is 0 because the parent's colour has no green, whatever the child's own green is.
        EXPECT_EQ(child->getDisplayedColor().g, 0);
        EXPECT_EQ(child->getDisplayedOpacity(), c.expected);
        // Cascading changes only the displayed colour; the child's own colour stays as set.
        EXPECT_EQ(child->getColor().r, c.child);
    }
}

TEST_F(NodeTest, CreateAutoreleasesWithoutInit) {
    CCNode* node = CCNode::create();
    // create autoreleases exactly once and runs no further init that would change the default tag.
    EXPECT_EQ(node->autoreleaseCount(), 1u);
    EXPECT_EQ(node->getTag(), kCCNodeTagInvalid);
    // The default tag kCCNodeTagInvalid appears as -1 in the description.
    EXPECT_STREQ(node->description(), "<CCNode | Tag = -1>");
}

}  // namespace
