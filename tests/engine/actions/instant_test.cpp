// Instant actions and callbacks.
#include "engine/nodes/CCScheduler.h"
#include "tests/engine/actions/actions_fixture.h"

using namespace q2d;
using q2d_test::FakeSprite;
using q2d_test::Log;

namespace {

// Empty fixture: the helpers used below (runningNode, enter, frames, manager, log) all come from
// q2d_test::ActionTest.
class InstantTest : public q2d_test::ActionTest {};

// Receives the callbacks.
class Receiver : public CCObject {
public:
    // Each callback appends one tag to calls, so a test can compare the whole Log to check both
    // the order and the number of calls.
    void plain() { calls.push_back("plain"); }
    void withNode(CCNode* node) { calls.push_back(node != nullptr ? "node" : "no node"); }
    // data is read as a C string, so the caller must pass a null-terminated buffer; the buffer "d"
    // is logged as "data d".
    void withData(CCNode* node, void* data) { calls.push_back(std::string("data ") + static_cast<const char*>(data)); }
    void withObject(CCObject* object) { calls.push_back(object != nullptr ? "object" : "no object"); }
    Log calls;
};

// The reverse of a show is expected to be a hide, and the reverse of that hide a show again.
TEST_F(InstantTest, VisibilityActionsAndTheirReverses) {
    CCNode* node = runningNode();
    CCFiniteTimeAction* hide = CCShow::create()->reverse();
    ASSERT_NE(dynamic_cast<CCHide*>(hide), nullptr);
    ASSERT_NE(dynamic_cast<CCShow*>(hide->reverse()), nullptr);

    node->runAction(hide);
    // runAction alone changes nothing: the instant action only takes effect when the manager next
    // steps.
    EXPECT_TRUE(node->isVisible());
    manager->update(0.1f);
    EXPECT_FALSE(node->isVisible());
    // An instant action finishes in the same frame that runs it, so nothing is left on the node.
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // The node was hidden just above, so the first toggle must show it (true) and the second must
    // hide it again (false).
    for (bool expected : {true, false}) {
        node->runAction(CCToggleVisibility::create());
        manager->update(0.1f);
        EXPECT_EQ(node->isVisible(), expected);
    }
    EXPECT_NE(dynamic_cast<CCToggleVisibility*>(CCToggleVisibility::create()->reverse()), nullptr);

    node->runAction(CCSequence::create(CCPlace::create(CCPoint(3, 4)), CCShow::create(), nullptr));
    // A zero-length frame is enough to run both instant steps of the sequence: place at (3, 4),
    // then show.
    manager->update(0.0f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_FLOAT_EQ(node->getPositionX(), 3.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 4.0f);
}

TEST_F(InstantTest, RemoveSelfWithAndWithoutCleanup) {
    // The same scenario runs twice. The "kept" probe lasts 10 s, so it is still running when the
    // child is removed at 0.5 s.
    for (bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup);
        CCNode* parent = runningNode();
        CCNode* child = CCNode::create();
        parent->addChild(child);
        child->scheduleUpdate();
        child->runAction(q2d_test::Probe::create("kept", 10.0f, &log));
        // The extra reference lets the test keep inspecting child after CCRemoveSelf has run; the
        // release at the end of each pass balances it.
        child->retain();
        child->runAction(CCSequence::create(CCDelayTime::create(0.5f), CCRemoveSelf::create(cleanup), nullptr));
        // The 0.0 frame starts the sequence, and the 0.5 frame finishes the delay so that
        // CCRemoveSelf fires in that same frame.
        frames({0.0f, 0.5f});
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_FALSE(child->isRunning());
        // With cleanup the node's actions are gone; without, they stay, paused.
        EXPECT_EQ(child->numberOfRunningActions(), cleanup ? 0u : 1u);
        // The scheduler reports the child as a paused target only when it was removed without
        // cleanup.
        EXPECT_EQ(CCDirector::sharedDirector()->getScheduler()->isTargetPaused(child), !cleanup);
        EXPECT_NE(dynamic_cast<CCRemoveSelf*>(CCRemoveSelf::create(cleanup)->reverse()), nullptr);
        // An explicit cleanup in both passes, so that in the no-cleanup pass the leftover probe
        // and update are dropped before the last reference goes.
        child->cleanup();
        child->release();
    }
}

TEST_F(InstantTest, CallbacksReachTheirTargetsWithTheirArguments) {
    CCNode* node = runningNode();
    // Both objects start with the one reference from new; the releases at the end balance them.
    auto* receiver = new Receiver();
    CCObject* object = new CCObject();
    // A writable char array, so it can be passed as void* and read back by withData as "d".
    char data[] = "d";
    node->runAction(CCSequence::create(CCCallFunc::create(receiver, callfunc_selector(Receiver::plain)),
                                       CCCallFuncN::create(receiver, callfuncN_selector(Receiver::withNode)),
                                       CCCallFuncND::create(receiver, callfuncND_selector(Receiver::withData), data),
                                       CCCallFuncO::create(receiver, callfuncO_selector(Receiver::withObject), object),
                                       CCCallFunc::create(receiver, nullptr), CCCallFunc::create(7), nullptr));
    // Nested zero-length sequences last FLT_EPSILON each: the first frame reaches the innermost
    // pair, the second the rest.
    manager->update(0.0f);
    EXPECT_EQ(receiver->calls, (Log{"plain", "node"}));
    // By the second frame the rest of the sequence has run, including the two callbacks that log
    // nothing.
    manager->update(0.1f);
    EXPECT_EQ(receiver->calls, (Log{"plain", "node", "data d", "object"}));
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    receiver->release();
    object->release();
}

TEST_F(InstantTest, CallbacksKeepTheirTargetAndObjectAliveAndCopiesCallTheSameSelector) {
    auto* receiver = new Receiver();
    CCObject* object = new CCObject();
    CCCallFuncO* call = CCCallFuncO::create(receiver, callfuncO_selector(Receiver::withObject), object);
    call->retain();
    // Each count is one from new plus one held by the callback, so 2 for both receiver and object.
    EXPECT_EQ(receiver->retainCount(), 2u);
    EXPECT_EQ(object->retainCount(), 2u);
    // After the test drops its own reference, only call keeps object alive, and getObject still
    // returns the same pointer.
    object->release();
    EXPECT_EQ(call->getObject(), object);

    auto* copy = static_cast<CCCallFuncO*>(call->copy());
    EXPECT_EQ(copy->getTargetCallback(), receiver);
    // The copy holds its own reference to the receiver: 2 + 1 = 3.
    EXPECT_EQ(receiver->retainCount(), 3u);
    // Runs the copied selector directly, with the object the original was given.
    copy->execute();
    EXPECT_EQ(receiver->calls, (Log{"object"}));
    copy->release();
    call->release();
    EXPECT_EQ(receiver->retainCount(), 2u);  // one left in the autorelease pool

    // create returns an autoreleased action, but the copy belongs to the test, which releases it
    // at the end.
    auto* plain = static_cast<CCCallFunc*>(CCCallFunc::create(receiver, callfunc_selector(Receiver::plain))->copy());
    plain->execute();
    EXPECT_EQ(receiver->calls.back(), "plain");
    // With no target, execute does nothing, so calls stays at "object", "plain" (size 2).
    plain->setTargetCallback(nullptr);
    plain->execute();
    EXPECT_EQ(receiver->calls.size(), 2u);
    plain->release();
    receiver->release();
}

// create accepts null targets, selectors and objects here. Each callback class reports its own
// type info, and two instances of one class share the same value.
TEST_F(InstantTest, CallbackTypeInfoIsPerClass) {
    CCCallFuncN* n = CCCallFuncN::create(nullptr, nullptr);
    CCCallFuncND* nd = CCCallFuncND::create(nullptr, nullptr, nullptr);
    CCCallFuncO* o = CCCallFuncO::create(nullptr, nullptr, nullptr);
    EXPECT_NE(n->getClassTypeInfo(), nd->getClassTypeInfo());
    EXPECT_NE(n->getClassTypeInfo(), o->getClassTypeInfo());
    EXPECT_EQ(n->getClassTypeInfo(), CCCallFuncN::create(nullptr, nullptr)->getClassTypeInfo());
}

TEST_F(InstantTest, FlipsActOnlyOnSprites) {
    // FakeSprite records flipX and flipY as plain fields, so the test can read what each flip
    // action set.
    FakeSprite* sprite = enter(FakeSprite::create("f"));
    sprite->runAction(CCSequence::create(CCFlipX::create(true), CCFlipY::create(true), nullptr));
    manager->update(0.0f);
    EXPECT_TRUE(sprite->flipX);
    EXPECT_TRUE(sprite->flipY);
    // The reverse of a flip to true sets the flag back to false on each axis.
    sprite->runAction(CCSequence::create(CCFlipX::create(true)->reverse(), CCFlipY::create(true)->reverse(), nullptr));
    manager->update(0.0f);
    EXPECT_FALSE(sprite->flipX);
    EXPECT_FALSE(sprite->flipY);

    CCNode* plain = runningNode();
    ::testing::internal::CaptureStdout();
    // On a node that is not a sprite, the flip prints one line to stdout and still finishes,
    // leaving no running action.
    plain->runAction(CCFlipX::create(true));
    manager->update(0.0f);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "q2d: CCFlipX: the target cannot be flipped\n");
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

TEST_F(InstantTest, CopiesKeepTheirParameters) {
    CCPlace* place = CCPlace::create(CCPoint(1, 2));
    // The tag is set before copying, so the check below shows that copy keeps it.
    place->setTag(5);
    auto* placeCopy = static_cast<CCPlace*>(place->copy());
    EXPECT_EQ(placeCopy->getTag(), 5);
    CCNode* node = runningNode();
    node->runAction(placeCopy);
    // The node's running action holds the copy, so the test's own reference from copy can be
    // dropped before the update.
    placeCopy->release();
    manager->update(0.0f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 2.0f);

    // The test owns the copy; running the action keeps it alive after the release below.
    auto* flip = static_cast<CCFlipY*>(CCFlipY::create(true)->copy());
    FakeSprite* sprite = enter(FakeSprite::create("f"));
    sprite->runAction(flip);
    flip->release();
    manager->update(0.0f);
    EXPECT_TRUE(sprite->flipY);
}

}  // namespace
