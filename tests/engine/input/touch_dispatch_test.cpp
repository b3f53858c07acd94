/*
 * Tests for CCTouchDispatcher with two kinds of delegate. Targeted delegates are asked about each
 * touch and claim it by returning true from ccTouchBegan, and they may swallow it. Standard
 * delegates receive whole sets. Delegate logs every callback into the fixture's log with its touch
 * ids. The fixture creates delegates and touches and keeps them for release in TearDown, and
 * dispatch() routes a set to one phase of the dispatcher and returns that phase's log. A final
 * test checks CCTouch's view and GL coordinates against a fake 480 by 320 view.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCSet.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/input/CCTouchHandler.h"
#include "tests/engine/nodes/engine_fixture.h"

using namespace q2d;

namespace {

// Logs "<name>.<callback>:<touch ids>" and can claim touches or run a hook.
class Delegate : public CCObject, public CCTouchDelegate {
public:
    // claims is what ccTouchBegan returns, so it decides whether a targeted registration claims
    // the touch.
    Delegate(std::string name, std::vector<std::string>* log, bool claims = true)
        : m_name(std::move(name)), m_log(log), m_claims(claims) {}

    bool ccTouchBegan(CCTouch* touch, CCEvent*) override {
        note("began", touch);
        if (onBegan) {
            onBegan();
        }
        // The hook runs before the answer is returned, so a registration change it makes happens
        // while the dispatch is still running.
        return m_claims;
    }
    void ccTouchMoved(CCTouch* touch, CCEvent*) override { note("moved", touch); }
    void ccTouchEnded(CCTouch* touch, CCEvent*) override { note("ended", touch); }
    void ccTouchCancelled(CCTouch* touch, CCEvent*) override { note("cancelled", touch); }
    void ccTouchesBegan(CCSet* touches, CCEvent*) override { noteSet("Began", touches); }
    void ccTouchesMoved(CCSet* touches, CCEvent*) override { noteSet("Moved", touches); }
    void ccTouchesEnded(CCSet* touches, CCEvent*) override { noteSet("Ended", touches); }
    void ccTouchesCancelled(CCSet* touches, CCEvent*) override { noteSet("Cancelled", touches); }

    std::function<void()> onBegan;

private:
    void note(const char* what, CCTouch* touch) {
        m_log->push_back(m_name + "." + what + ":" + std::to_string(touch->getID()));
    }
    void noteSet(const char* what, CCSet* touches) {
        std::string ids;
        for (CCObject* object : *touches) {
            // The cast holds because every set here comes from touchSet and contains only touches.
            ids += std::to_string(static_cast<CCTouch*>(object)->getID());
        }
        // Sets are ordered by address: sort the ids for a stable record.
        std::sort(ids.begin(), ids.end());
        m_log->push_back(m_name + ".touches" + what + ":" + ids);
    }

    std::string m_name;
    std::vector<std::string>* m_log;
    bool m_claims;
};

class TouchDispatchTest : public ::testing::Test {
protected:
    // Releases match the new in delegate() and touchSet(), with one release each.
    void TearDown() override {
        dispatcher->release();
        for (Delegate* d : delegates) {
            d->release();
        }
        for (CCTouch* t : made) {
            t->release();
        }
    }
    // The delegate is kept in delegates so TearDown can release it.
    Delegate* delegate(const std::string& name, bool claims = true) {
        delegates.push_back(new Delegate(name, &log, claims));
        return delegates.back();
    }
    // A set of new touches with the ids.
    CCSet* touchSet(std::initializer_list<int> ids) {
        CCSet* set = CCSet::create();
        for (int id : ids) {
            auto* touch = new CCTouch();
            // The x position is ten times the id, so id 3 sits at (30, 5).
            touch->setTouchInfo(id, 10.0f * id, 5.0f);
            // made keeps the touch's creation reference so that TearDown can release it.
            made.push_back(touch);
            set->addObject(touch);
        }
        return set;
    }
    std::vector<std::string> dispatch(CCSet* set, int type) {
        log.clear();
        // Any type other than began, moved or ended goes to touchesCancelled.
        switch (type) {
            case CCTOUCHBEGAN:
                dispatcher->touchesBegan(set, nullptr);
                break;
            case CCTOUCHMOVED:
                dispatcher->touchesMoved(set, nullptr);
                break;
            case CCTOUCHENDED:
                dispatcher->touchesEnded(set, nullptr);
                break;
            default:
                dispatcher->touchesCancelled(set, nullptr);
                break;
        }
        return log;
    }
    using Log = std::vector<std::string>;

    CCTouchDispatcher* dispatcher = new CCTouchDispatcher();
    std::vector<std::string> log;
    std::vector<Delegate*> delegates;
    std::vector<CCTouch*> made;
};

// swallow, at priority 0, claims and swallows touch 1, so neither lower nor std hears of it while
// it is claimed.
TEST_F(TouchDispatchTest, SwallowingHandlerHidesItsTouchesFromLowerHandlers) {
    dispatcher->addTargetedDelegate(delegate("swallow"), 0, true);
    dispatcher->addTargetedDelegate(delegate("lower"), 10, true);
    dispatcher->addStandardDelegate(delegate("std"), 0);
    CCSet* set = touchSet({1});
    EXPECT_EQ(dispatch(set, CCTOUCHBEGAN), (Log{"swallow.began:1"}));
    EXPECT_EQ(dispatch(set, CCTOUCHMOVED), (Log{"swallow.moved:1"}));
    EXPECT_EQ(dispatch(set, CCTOUCHENDED), (Log{"swallow.ended:1"}));
    // Once ended it is no longer claimed, and nothing hides it from the standard handler.
    EXPECT_EQ(dispatch(set, CCTOUCHMOVED), (Log{"std.touchesMoved:1"}));
}

// pass claims without swallowing and refuse declines, so neither hides a touch and std receives
// both ids.
TEST_F(TouchDispatchTest, NonSwallowingAndUnclaimedTouchesGoOnToStandardHandlers) {
    dispatcher->addTargetedDelegate(delegate("pass"), 0, false);
    dispatcher->addTargetedDelegate(delegate("refuse", false), 5, true);
    dispatcher->addStandardDelegate(delegate("std"), 0);
    CCSet* set = touchSet({1, 2});
    const Log began = dispatch(set, CCTOUCHBEGAN);
    EXPECT_EQ(std::count(began.begin(), began.end(), "pass.began:1"), 1);
    EXPECT_EQ(std::count(began.begin(), began.end(), "refuse.began:2"), 1);
    // std's entry comes last, after every targeted callback of the dispatch.
    EXPECT_EQ(began.back(), "std.touchesBegan:12");
    // Only claimed touches move for targeted handlers; standard handlers get every set.
    const Log moved = dispatch(set, CCTOUCHMOVED);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "pass.moved:1"), 1);
    // refuse gets no moved call because it never claimed touch 1.
    EXPECT_EQ(std::count(moved.begin(), moved.end(), "refuse.moved:1"), 0);
    EXPECT_EQ(moved.back(), "std.touchesMoved:12");
}

// Lower priorities are asked first, and at priority 0 the later registration, second, is asked
// before first.
TEST_F(TouchDispatchTest, EqualPrioritiesAskTheLaterRegistrationFirst) {
    dispatcher->addTargetedDelegate(delegate("first", false), 0, true);
    dispatcher->addTargetedDelegate(delegate("second", false), 0, true);
    dispatcher->addTargetedDelegate(delegate("early", false), -1, true);
    dispatcher->addTargetedDelegate(delegate("late", false), 1, true);
    EXPECT_EQ(dispatch(touchSet({3}), CCTOUCHBEGAN),
              (Log{"early.began:3", "second.began:3", "first.began:3", "late.began:3"}));

    // A second registration of the same delegate keeps the first.
    dispatcher->addTargetedDelegate(delegates[0], -100, true);
    // The priority is still 0, not -100.
    EXPECT_EQ(dispatcher->findHandler(delegates[0])->getPriority(), 0);
    // A new priority re-sorts, keeping equal priorities in order.
    dispatcher->setPriority(1, delegates[1]);
    EXPECT_EQ(dispatch(touchSet({4}), CCTOUCHBEGAN),
              (Log{"early.began:4", "first.began:4", "second.began:4", "late.began:4"}));
}

// self declines each touch and removes itself from its began hook, yet it is asked about both
// touches of the set.
TEST_F(TouchDispatchTest, RemovalDuringDispatchWaitsForTheEnd) {
    Delegate* self = delegate("self", false);
    dispatcher->addTargetedDelegate(self, 0, true);
    dispatcher->addStandardDelegate(delegate("std"), 0);
    self->onBegan = [&] { dispatcher->removeDelegate(self); };
    // The count is taken before the dispatch so that the release which follows the removal can be
    // measured.
    const unsigned int retainsBefore = self->retainCount();
    // The second touch of the set still reaches it; then it is gone and released.
    const Log began = dispatch(touchSet({1, 2}), CCTOUCHBEGAN);
    // rfind with position 0 matches only at the start, so this counts the entries beginning with
    // "self.".
    EXPECT_EQ(std::count_if(began.begin(), began.end(), [](const std::string& l) { return l.rfind("self.", 0) == 0; }),
              2);
    EXPECT_EQ(dispatcher->findHandler(self), nullptr);
    CCPoolManager::sharedPoolManager()->pop();  // the end of the frame lets the handler go
    // The reference is dropped only when the autorelease pool is popped, not at removal.
    EXPECT_EQ(self->retainCount(), retainsBefore - 1);
    EXPECT_EQ(dispatch(touchSet({3}), CCTOUCHBEGAN), (Log{"std.touchesBegan:3"}));
}

// Changes made in trigger's hook are replayed at the end of the dispatch, so a removal and a
// re-add of the same delegate cancel out, as do an addition and a removal.
TEST_F(TouchDispatchTest, RemoveAndAddAgainDuringDispatchCancelOut) {
    Delegate* trigger = delegate("trigger", false);
    Delegate* kept = delegate("kept", false);
    Delegate* fresh = delegate("fresh", false);
    dispatcher->addTargetedDelegate(trigger, 0, true);
    dispatcher->addTargetedDelegate(kept, 7, true);
    trigger->onBegan = [&] {
        // Removed and added again: the earlier registration stays, priority 7.
        dispatcher->removeDelegate(kept);
        dispatcher->addTargetedDelegate(kept, -50, true);
        // Added and removed: never registered.
        dispatcher->addTargetedDelegate(fresh, -50, true);
        dispatcher->removeDelegate(fresh);
        trigger->onBegan = nullptr;
    };
    // kept (priority 7) is asked after trigger (0) and fresh is never asked, so neither change in
    // the hook takes effect during this dispatch.
    EXPECT_EQ(dispatch(touchSet({1}), CCTOUCHBEGAN), (Log{"trigger.began:1", "kept.began:1"}));
    ASSERT_NE(dispatcher->findHandler(kept), nullptr);
    EXPECT_EQ(dispatcher->findHandler(kept)->getPriority(), 7);
    EXPECT_EQ(dispatcher->findHandler(fresh), nullptr);
}

// added joins only after the first dispatch, so the second asks it first at -1. removeAllDelegates
// from the hook still lets trigger be called and then leaves the targeted list empty.
TEST_F(TouchDispatchTest, AdditionsAndRemoveAllDuringDispatchApplyAtTheEnd) {
    Delegate* trigger = delegate("trigger", false);
    Delegate* added = delegate("added", false);
    dispatcher->addTargetedDelegate(trigger, 0, true);
    trigger->onBegan = [&] { dispatcher->addTargetedDelegate(added, -1, true); };
    EXPECT_EQ(dispatch(touchSet({1}), CCTOUCHBEGAN), (Log{"trigger.began:1"}));
    trigger->onBegan = [&] { dispatcher->removeAllDelegates(); };
    EXPECT_EQ(dispatch(touchSet({2}), CCTOUCHBEGAN), (Log{"added.began:2", "trigger.began:2"}));
    EXPECT_EQ(dispatcher->getTargetedHandlers()->count(), 0u);
}

TEST_F(TouchDispatchTest, TouchesAreDroppedWhileDispatchIsOff) {
    dispatcher->addStandardDelegate(delegate("std"), 0);
    dispatcher->setDispatchEvents(false);
    // A touch that arrives while dispatch is off is dropped, not kept for later: the next dispatch
    // logs only touch 2.
    EXPECT_EQ(dispatch(touchSet({1}), CCTOUCHBEGAN), (Log{}));
    dispatcher->setDispatchEvents(true);
    EXPECT_EQ(dispatch(touchSet({2}), CCTOUCHBEGAN), (Log{"std.touchesBegan:2"}));
}

TEST_F(TouchDispatchTest, ADelegateThatIsNoEngineObjectIsRefused) {
    // Plain is not a CCObject, so the dispatcher prints a message instead of registering it.
    struct Plain : CCTouchDelegate {} plain;
    ::testing::internal::CaptureStdout();
    dispatcher->addStandardDelegate(&plain, 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("must be an engine object"), std::string::npos);
    EXPECT_EQ(dispatcher->findHandler(&plain), nullptr);
    dispatcher->removeDelegate(nullptr);
}

class TouchTest : public q2d_test::EngineTest {};

// With a 480 by 320 view, GL y is 320 minus the view y. The second setTouchInfo gives location y
// 320 - 30 = 290, start y 320 - 20 = 300, and delta (110 - 100, 290 - 300) = (10, -10).
TEST_F(TouchTest, PointsInViewAndGLCoordinates) {
    q2d_test::installFakeView(480, 320);
    CCDirector::sharedDirector()->setOpenGLView(q2d_test::fakeView());
    CCDirector::sharedDirector()->setProjection(kCCDirectorProjection2D);
    CCTouch touch;
    touch.setTouchInfo(3, 100, 20);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().x, 0.0f);  // zero until the second set
    EXPECT_FLOAT_EQ(touch.getStartLocationInView().x, 100.0f);
    touch.setTouchInfo(3, 110, 30);
    EXPECT_FLOAT_EQ(touch.getPreviousLocationInView().x, 100.0f);
    EXPECT_FLOAT_EQ(touch.getStartLocationInView().y, 20.0f);
    EXPECT_NEAR(touch.getLocation().y, 290.0f, 0.01f);
    EXPECT_NEAR(touch.getStartLocation().y, 300.0f, 0.01f);
    EXPECT_NEAR(touch.getDelta().x, 10.0f, 0.01f);
    EXPECT_NEAR(touch.getDelta().y, -10.0f, 0.01f);
}

}  // namespace
