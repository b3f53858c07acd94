// The action manager: stepping, removal from inside a step, pausing, and the speed and follow
// actions.
#include <algorithm>
#include <functional>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCSet.h"
#include "tests/engine/actions/actions_fixture.h"

using namespace q2d;
using q2d_test::Log;

namespace {

// Runs a callback at each step; done after a number of steps.
class Scripted : public CCAction {
public:
    // Returns an autoreleased action; with the default of 1000 steps it never finishes within a
    // test, while steps = 1 or 2 makes isDone turn true after that many updates. A null onStep
    // makes step only log its name.
    static Scripted* create(const std::string& name, Log* log, std::function<void()> onStep = nullptr,
                            int steps = 1000) {
        auto* action = new Scripted();
        action->m_name = name;
        action->m_log = log;
        action->m_onStep = std::move(onStep);
        action->m_left = steps;
        action->autorelease();
        return action;
    }
    // Logging "<name>.dead" from the destructor shows in the log exactly when the manager drops
    // its last reference, relative to the other actions' steps.
    ~Scripted() override { m_log->push_back(m_name + ".dead"); }
    void step(float) override {
        m_log->push_back(m_name);
        // The count drops once per step; with steps = 2, isDone is true after the second step,
        // which is when the manager stops and removes it in RemovalsDuringAStepSkipNothing.
        m_left--;
        if (m_onStep) {
            m_onStep();
        }
    }
    bool isDone() override { return m_left <= 0; }
    // The ".stop" line tells the tests whether the manager stopped an action or only released it;
    // stopAction and stopAllActions in these tests produce ".dead" with no ".stop".
    void stop() override {
        m_log->push_back(m_name + ".stop");
        CCAction::stop();
    }

private:
    std::string m_name;
    Log* m_log = nullptr;
    std::function<void()> m_onStep;
    int m_left = 0;
};

// Shares the manager, log and running nodes of the actions fixture and adds drain.
class ActionManagerTest : public q2d_test::ActionTest {
protected:
    // Drains the autorelease pool, so that only the manager keeps the actions alive.
    void drain() { CCPoolManager::sharedPoolManager()->getCurrentPool()->clear(); }
};

// a's callback empties its own target's list mid-step; b's ".dead" comes before a's because a
// stays referenced until its step returns.
TEST_F(ActionManagerTest, StopAllActionsInsideAStepFinishesTheStepThenDropsEverything) {
    CCNode* node = runningNode();
    CCNode* later = runningNode();
    node->runAction(Scripted::create("a", &log, [&] { node->stopAllActions(); }));
    node->runAction(Scripted::create("b", &log));
    later->runAction(Scripted::create("c", &log));
    // After the drain the manager holds the only references; clearing the log then hides anything
    // logged during setup.
    drain();
    log.clear();
    manager->update(0.1f);
    // a's step ends normally; a and b are released (a only after its step); b is never stepped;
    // neither is stopped; the next target still runs.
    EXPECT_EQ(log, (Log{"a", "b.dead", "a.dead", "c"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(later->numberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, StopAllActionsThenRunActionInsideAStepKeepsTheTarget) {
    CCNode* node = runningNode();
    node->runAction(Scripted::create("a", &log, [&] {
        node->stopAllActions();
        // "fresh" goes onto the same target whose list was just emptied: not stepped this frame,
        // stepped on the next.
        node->runAction(Scripted::create("fresh", &log));
    }));
    drain();
    log.clear();
    manager->update(0.1f);
    // The emptied list keeps its walk position, so the new action waits for the next frame.
    EXPECT_EQ(log, (Log{"a", "a.dead"}));
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    manager->update(0.1f);
    EXPECT_EQ(log.back(), "fresh");
}

TEST_F(ActionManagerTest, RemovalsDuringAStepSkipNothing) {
    CCNode* node = runningNode();
    CCNode* other = runningNode();
    // Actions on one target step in the order they were added, so first has already run when
    // second's callback removes it, and third still runs after.
    Scripted* first = Scripted::create("first", &log);
    node->runAction(first);
    node->runAction(Scripted::create("second", &log, [&] {
        node->stopAction(first);
        // Nulled so that second's second step, under steps = 2, does not pass the released pointer
        // again.
        first = nullptr;
    }, 2));
    node->runAction(Scripted::create("third", &log));
    Scripted* self = Scripted::create("self", &log);
    other->runAction(self);
    other->runAction(Scripted::create("after-self", &log, [&] {
        // self ran earlier this frame and is not in its own step, so its ".dead" follows right
        // after "after-self".
        other->stopAction(self);
        self = nullptr;
    }));
    drain();
    log.clear();

    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"first", "second", "first.dead", "third", "self", "after-self", "self.dead"}));
    log.clear();
    manager->update(0.1f);
    // second is done: stopped, then removed.
    EXPECT_EQ(log, (Log{"second", "second.stop", "second.dead", "third", "after-self"}));
    // Only third is left on node: first was removed and second finished.
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(ActionManagerTest, AnActionRemovingItselfOrAnotherTargetDuringItsStep) {
    CCNode* node = runningNode();
    CCNode* other = runningNode();
    Scripted* self = nullptr;
    // The lambda captures self by reference, so it sees the pointer assigned on this line and
    // removes its own action.
    self = Scripted::create("self", &log, [&] {
        node->stopAction(self);
        other->stopAllActions();
    });
    node->runAction(self);
    other->runAction(Scripted::create("o", &log));
    drain();
    log.clear();
    manager->update(0.1f);
    // o is released without ever stepping; self's ".dead" comes last because self is held until
    // its step returns.
    EXPECT_EQ(log, (Log{"self", "o.dead", "self.dead"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_EQ(other->numberOfRunningActions(), 0u);
    manager->update(0.1f);
    // No new lines: neither target has anything left to step.
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ActionManagerTest, PausedTargetsWaitAndKeepTheirStateWhenMoreActionsArrive) {
    // A node that has not entered the running tree gets its actions paused, so the update logs
    // nothing.
    CCNode* idle = CCNode::create();
    idle->runAction(Scripted::create("idle", &log));
    manager->update(0.1f);
    EXPECT_TRUE(log.empty());
    // A further action on a paused element leaves it paused.
    manager->addAction(Scripted::create("more", &log), idle, false);
    manager->update(0.1f);
    EXPECT_TRUE(log.empty());
    idle->onEnter();
    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"idle", "more"}));
    idle->onExit();
    idle->cleanup();
}

TEST_F(ActionManagerTest, PauseAllRunningActionsAndResumeExactlyThose) {
    CCNode* running = runningNode();
    CCNode* paused = CCNode::create();
    running->runAction(Scripted::create("r", &log));
    paused->runAction(Scripted::create("p", &log));
    // Returns only the targets that were running; the never-entered node is left out, so
    // resumeTargets wakes r but not p.
    CCSet* wasRunning = manager->pauseAllRunningActions();
    EXPECT_EQ(wasRunning->count(), 1);
    EXPECT_TRUE(wasRunning->containsObject(running));
    manager->update(0.1f);
    EXPECT_TRUE(log.empty());
    manager->resumeTargets(wasRunning);
    manager->update(0.1f);
    EXPECT_EQ(log, (Log{"r"}));
    // p's target never enters, so its action is removed here by hand.
    manager->removeAllActionsFromTarget(paused);
}

TEST_F(ActionManagerTest, LookupsAndTheirLogLines) {
    CCNode* node = runningNode();
    CCNode* bare = CCNode::create();
    Scripted* tagged = Scripted::create("t", &log);
    tagged->setTag(3);
    node->runAction(tagged);

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(node->getActionByTag(3), tagged);
    EXPECT_EQ(node->getActionByTag(4), nullptr);
    EXPECT_EQ(bare->getActionByTag(4), nullptr);
    manager->removeAction(Scripted::create("stray", &log));
    manager->removeAction(nullptr);
    manager->removeAllActionsFromTarget(nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "q2d : getActionByTag(tag = 4): Action not found\nq2d: removeAction: Target not found\n");

    EXPECT_EQ(manager->numberOfRunningActionsInTarget(bare), 0u);
    node->stopActionByTag(4);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopActionByTag(3);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(ActionManagerTest, TargetsAreKeptAliveWhileTheyHaveActions) {
    auto* node = new CCNode();
    // Taken before runAction so the manager's own retain can be measured.
    const unsigned int before = node->retainCount();
    node->runAction(Scripted::create("x", &log, nullptr, 1));
    EXPECT_EQ(node->retainCount(), before + 1);
    node->onEnter();
    manager->update(0.1f);
    // With steps = 1 the action finishes on the first update, and removing it drops the target's
    // extra retain.
    EXPECT_EQ(node->retainCount(), before);
    node->onExit();
    node->release();
}

TEST_F(ActionManagerTest, RemoveAllActionsEmptiesEveryTarget) {
    CCNode* a = runningNode();
    CCNode* b = runningNode();
    a->runAction(Scripted::create("a", &log));
    b->runAction(Scripted::create("b", &log));
    manager->removeAllActions();
    EXPECT_EQ(a->numberOfRunningActions(), 0u);
    EXPECT_EQ(b->numberOfRunningActions(), 0u);
    manager->update(0.1f);
    // Removed actions are never stepped.
    EXPECT_EQ(std::count(log.begin(), log.end(), "a"), 0);
}

TEST_F(ActionManagerTest, FollowKeepsTheFollowedNodeCentredWithinTheWorld) {
    q2d_test::installFakeView(480, 320);
    CCDirector::sharedDirector()->setOpenGLView(q2d_test::fakeView());
    CCNode* layer = runningNode();
    CCNode* hero = runningNode();

    // Without a boundary the layer simply follows.
    hero->setPosition(CCPoint(100, 60));
    CCFollow* free = CCFollow::create(hero);
    layer->runAction(free);
    manager->update(0.0f);
    // With a 480 x 320 view the layer moves to screen centre minus the hero: (240 - 100, 160 - 60)
    // = (140, 100).
    EXPECT_FLOAT_EQ(layer->getPositionX(), 140.0f);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 100.0f);
    layer->stopAllActions();

    // A world wider than the screen: x stays within [-(1000 - 480), 0]; y is centred.
    CCFollow* bounded = CCFollow::create(hero, CCRect(0, 0, 1000, 200));
    EXPECT_TRUE(bounded->isBoundarySet());
    layer->runAction(bounded);
    for (float x : {-300.0f, 100.0f, 500.0f, 2000.0f}) {
        hero->setPosition(CCPoint(x, 50));
        manager->update(0.0f);
        EXPECT_GE(layer->getPositionX(), -520.0f);
        EXPECT_LE(layer->getPositionX(), 0.0f);
        // The world is only 200 high against a 320 screen, so y is pinned at (320 - 200) / 2 = 60
        // whatever the hero's y.
        EXPECT_FLOAT_EQ(layer->getPositionY(), 60.0f);
    }
    layer->stopAllActions();

    // A world smaller than the screen is fully covered: the layer stays where it is.
    layer->setPosition(CCPoint(7, 8));
    // The 100 x 100 world is smaller than the screen on both axes, so the follow never moves the
    // layer from (7, 8).
    layer->runAction(CCFollow::create(hero, CCRect(0, 0, 100, 100)));
    manager->update(0.0f);
    EXPECT_FLOAT_EQ(layer->getPositionX(), 7.0f);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 8.0f);

    // Done once the followed node leaves the running tree.
    hero->onExit();
    // The followed node has left the running tree, so this update finishes the follow and the
    // manager drops it.
    manager->update(0.0f);
    EXPECT_EQ(layer->numberOfRunningActions(), 0u);
    hero->onEnter();

    ::testing::internal::CaptureStdout();
    // A null followed node makes create return null and log a message.
    EXPECT_EQ(CCFollow::create(nullptr), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("followed node is null"), std::string::npos);
}

TEST_F(ActionManagerTest, TheBaseActionLogsAndDescribesItself) {
    CCAction* action = CCAction::create();
    action->setTag(9);
    // The description carries the tag, and the base action counts as done from the start.
    EXPECT_STREQ(action->description(), "<CCAction | Tag = 9>");
    EXPECT_TRUE(action->isDone());
    ::testing::internal::CaptureStdout();
    action->step(0.1f);
    action->update(0.5f);
    // The interval's base reverse returns null without printing; only the finite-time reverse
    // below adds the "Implement me" line.
    EXPECT_EQ(CCActionInterval::create(1.0f)->reverse(), nullptr);
    // The qualified call runs the base implementation, bypassing CCDelayTime's own reverse.
    EXPECT_EQ(static_cast<CCFiniteTimeAction*>(CCDelayTime::create(1))->CCFiniteTimeAction::reverse(), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "[Action step]. override me\n[Action update]. override me\n"
              "q2d: FiniteTimeAction#reverse: Implement me\n");
    // The copy keeps the tag; it is released here because it is not autoreleased like the created
    // action.
    auto* copy = static_cast<CCAction*>(action->copy());
    EXPECT_EQ(copy->getTag(), 9);
    copy->release();
}

}  // namespace
