// Property animations: end values, stacking, the angle rules, colour clamping, blink and frames.
#include <functional>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionProperties.h"
#include "tests/engine/actions/actions_fixture.h"

using namespace q2d;
using q2d_test::FakeAnimation;
using q2d_test::FakeSprite;
using q2d_test::Log;

namespace {

// Fixture that adds a coloured running node and a helper that drives an action to its end through
// the manager.
class PropertyTest : public q2d_test::ActionTest {
protected:
    // A running node with a colour, white and opaque.
    CCNodeRGBA* colourNode() { return enter(CCNodeRGBA::create()); }
    // Runs the action to its end in frames of 0.1 s.
    void runToEnd(CCNode* node, CCAction* action) {
        node->runAction(action);
        manager->update(0.0f);
        // The zero frame starts the action. At most 40 frames (4 s) follow, so an action that
        // never ends fails the check below instead of looping for ever.
        for (int i = 0; i < 40 && node->numberOfRunningActions() > 0; ++i) {
            manager->update(0.1f);
        }
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
};

// One row of the end-value table: setUp prepares a fresh node, make builds a new action for that
// run, check asserts the final state, and name tags failures.
struct EndCase {
    const char* name;
    std::function<void(CCNodeRGBA*)> setUp;
    std::function<CCAction*()> make;
    std::function<void(CCNodeRGBA*)> check;
};

// A tolerance of 1e-4 absorbs float error from the interpolated paths.
void expectPosition(CCNode* node, float x, float y) {
    EXPECT_NEAR(node->getPositionX(), x, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), y, 1e-4f);
}

// Checks each channel on its own, so a failure names the channel that is wrong.
void expectColour(CCNodeRGBA* node, int r, int g, int b) {
    EXPECT_EQ(node->getColor().r, r);
    EXPECT_EQ(node->getColor().g, g);
    EXPECT_EQ(node->getColor().b, b);
}

TEST_F(PropertyTest, AnimationsReachTheirEndValues) {
    // at(x, y) returns a setUp that puts the node at (x, y). The bezier configs list the end point
    // first, then the two control points.
    auto at = [](float x, float y) { return [x, y](CCNodeRGBA* n) { n->setPosition(CCPoint(x, y)); }; };
    auto none = [](CCNodeRGBA*) {};
    ccBezierConfig relative{CCPoint(30, 40), CCPoint(10, 0), CCPoint(20, 50)};
    ccBezierConfig absolute{CCPoint(5, 5), CCPoint(0, 9), CCPoint(9, 0)};

    // Worked ends: MoveBy from (1, 1) by (10, -5) gives (11, -4). JumpBy lands at (1, 1) + (20, 0)
    // = (21, 1) whatever the height and jump count. BezierBy lands at (1, 1) + (30, 40) = (31,
    // 41), and BezierTo lands at its end point (5, 5).
    const std::vector<EndCase> cases = {
        {"MoveBy", at(1, 1), [] { return CCMoveBy::create(1, CCPoint(10, -5)); },
         [](CCNodeRGBA* n) { expectPosition(n, 11, -4); }},
        {"MoveTo", at(1, 1), [] { return CCMoveTo::create(1, CCPoint(50, 60)); },
         [](CCNodeRGBA* n) { expectPosition(n, 50, 60); }},
        {"JumpBy", at(1, 1), [] { return CCJumpBy::create(1, CCPoint(20, 0), 30, 3); },
         [](CCNodeRGBA* n) { expectPosition(n, 21, 1); }},
        {"JumpTo", at(1, 1), [] { return CCJumpTo::create(1, CCPoint(7, 8), 30, 2); },
         [](CCNodeRGBA* n) { expectPosition(n, 7, 8); }},
        {"BezierBy", at(1, 1), [=] { return CCBezierBy::create(1, relative); },
         [](CCNodeRGBA* n) { expectPosition(n, 31, 41); }},
        {"BezierTo", at(1, 1), [=] { return CCBezierTo::create(1, absolute); },
         [](CCNodeRGBA* n) { expectPosition(n, 5, 5); }},
        {"RotateBy one angle", [](CCNodeRGBA* n) { n->setRotation(10); }, [] { return CCRotateBy::create(1, 90); },
         [](CCNodeRGBA* n) {
             // setRotation sets both axes, so each ends at 10 + 90 = 100.
             EXPECT_FLOAT_EQ(n->getRotationX(), 100);
             EXPECT_FLOAT_EQ(n->getRotationY(), 100);
         }},
        {"RotateBy two angles", [](CCNodeRGBA* n) { n->setRotation(10); },
         [] { return CCRotateBy::create(1, 30, 60); },
         [](CCNodeRGBA* n) {
             // X gets 10 + 30 = 40 and Y gets 10 + 60 = 70.
             EXPECT_FLOAT_EQ(n->getRotationX(), 40);
             EXPECT_FLOAT_EQ(n->getRotationY(), 70);
         }},
        {"RotateTo from 350 to 10 turns +20", [](CCNodeRGBA* n) { n->setRotation(350); },
         [] { return CCRotateTo::create(1, 10); }, [](CCNodeRGBA* n) { EXPECT_FLOAT_EQ(n->getRotation(), 370); }},
        {"RotateTo from -350 to 10 does not turn", [](CCNodeRGBA* n) { n->setRotation(-350); },
         [] { return CCRotateTo::create(1, 10); }, [](CCNodeRGBA* n) { EXPECT_FLOAT_EQ(n->getRotation(), -350); }},
        {"RotateTo from 730 to 0 reduces the start", [](CCNodeRGBA* n) { n->setRotation(730); },
         [] { return CCRotateTo::create(1, 0, 90); },
         [](CCNodeRGBA* n) {
             // 730 reduces to 10 before the turn, and each axis ends exactly on its target: X 0
             // and Y 90.
             EXPECT_FLOAT_EQ(n->getRotationX(), 0);
             EXPECT_FLOAT_EQ(n->getRotationY(), 90);
         }},
        {"ScaleTo", none, [] { return CCScaleTo::create(1, 0.5f, 3); },
         [](CCNodeRGBA* n) {
             // ScaleTo with two values sets X and Y separately.
             EXPECT_FLOAT_EQ(n->getScaleX(), 0.5f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 3);
         }},
        {"ScaleBy multiplies", [](CCNodeRGBA* n) { n->setScale(1.5f); }, [] { return CCScaleBy::create(1, 2); },
         [](CCNodeRGBA* n) { EXPECT_FLOAT_EQ(n->getScale(), 3); }},
        {"SkewTo reduces X modulo 180", [](CCNodeRGBA* n) { n->setSkewX(190); },
         [] { return CCSkewTo::create(1, 30, 40); },
         [](CCNodeRGBA* n) {
             // The start of 190 is reduced to 10 modulo 180, and the end is exactly the target,
             // 30.
             EXPECT_FLOAT_EQ(n->getSkewX(), 30);
             EXPECT_FLOAT_EQ(n->getSkewY(), 40);
         }},
        {"SkewBy", [](CCNodeRGBA* n) {
             // Both axes start at 5, so the relative skew has a non-zero base.
             n->setSkewX(5);
             n->setSkewY(5);
         }, [] { return CCSkewBy::create(1, 10, -20); },
         [](CCNodeRGBA* n) {
             // SkewBy adds to the start: 5 + 10 = 15 and 5 - 20 = -15.
             EXPECT_FLOAT_EQ(n->getSkewX(), 15);
             EXPECT_FLOAT_EQ(n->getSkewY(), -15);
         }},
        {"FadeIn", [](CCNodeRGBA* n) { n->setOpacity(0); }, [] { return CCFadeIn::create(1); },
         [](CCNodeRGBA* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", none, [] { return CCFadeOut::create(1); }, [](CCNodeRGBA* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"FadeTo", none, [] { return CCFadeTo::create(1, 100); },
         [](CCNodeRGBA* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"TintTo", none, [] { return CCTintTo::create(1, 10, 20, 30); },
         [](CCNodeRGBA* n) { expectColour(n, 10, 20, 30); }},
        {"TintBy clamps each channel instead of wrapping", [](CCNodeRGBA* n) { n->setColor(ccc3(30, 250, 7)); },
         [] { return CCTintBy::create(1, -50, 10, 0); }, [](CCNodeRGBA* n) { expectColour(n, 0, 255, 7); }},
        {"Blink restores the visibility it started with", none, [] { return CCBlink::create(1, 3); },
         [](CCNodeRGBA* n) { EXPECT_TRUE(n->isVisible()); }},
    };

    // Each row gets a fresh node, so no state carries over between rows.
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        CCNodeRGBA* node = colourNode();
        c.setUp(node);
        runToEnd(node, c.make());
        c.check(node);
    }
}

// Three relative moves on one node add up: x = 100 + 0 + 0 and y = 0 + 50 + 7, so (100, 57). The
// jump and the bezier both end on their own end point, so their arcs cancel out.
TEST_F(PropertyTest, MovesStackWithOtherMoves) {
    CCNode* node = runningNode();
    node->runAction(CCMoveBy::create(1, CCPoint(100, 0)));
    node->runAction(CCJumpBy::create(1, CCPoint(0, 50), 10, 1));
    node->runAction(CCBezierBy::create(1, ccBezierConfig{CCPoint(0, 7), CCPoint(3, 3), CCPoint(-3, 3)}));
    manager->update(0.0f);
    // Twelve frames of 0.1 s cover 1.2 s, past the 1 s the moves take.
    for (int i = 0; i < 12; ++i) {
        manager->update(0.1f);
    }
    expectPosition(node, 100, 57);
}

TEST_F(PropertyTest, ToActionsRecomputeAtEachStartAndReverseFromTheLastStart) {
    CCNode* node = runningNode();
    // Each repeat restarts the JumpTo from wherever the node is, and the node still ends exactly
    // on (40, 0).
    runToEnd(node, CCRepeat::create(CCJumpTo::create(0.5f, CCPoint(40, 0), 20, 2), 2));
    expectPosition(node, 40, 0);

    // The node sits at (40, 0), so when this MoveTo starts its delta is (10, 10) - (40, 0) = (-30,
    // 10).
    CCMoveTo* to = CCMoveTo::create(0.5f, CCPoint(10, 10));
    auto* before = static_cast<CCMoveBy*>(to->reverse());
    runToEnd(node, to);
    runToEnd(node, before);  // (0, 0) before any start
    // The reverse taken before any start is a zero move, so the node stays where the MoveTo left
    // it.
    expectPosition(node, 10, 10);
    runToEnd(node, to->reverse());  // undoes (10, 10) - (40, 0)
    expectPosition(node, 40, 0);
}

TEST_F(PropertyTest, ProgressValuesAtChosenTimes) {
    CCNodeRGBA* node = colourNode();
    // Calls startWithTarget and update directly, bypassing the manager, so t is the progress
    // fraction itself.
    auto updateAt = [&](CCActionInterval* action, float t) {
        action->startWithTarget(node);
        action->update(t);
    };

    updateAt(CCFadeTo::create(1, 0), 0.5f);
    EXPECT_EQ(node->getOpacity(), 127);  // 127.5 truncated

    node->setPosition(CCPointZero);
    // Height 40 with 2 jumps: at 0.25 the node is at the top of the first jump (y = 40), and at
    // 0.5 it is back on the ground between jumps (y = 0).
    updateAt(CCJumpBy::create(1, CCPointZero, 40, 2), 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 40);
    node->setPosition(CCPointZero);
    updateAt(CCJumpBy::create(1, CCPointZero, 40, 2), 0.5f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 0);

    // An overshooting ease cannot wrap opacity round: 255 x 1.1 stays 255, -0.0156 stays 0.
    node->setOpacity(0);
    updateAt(CCEaseBackOut::create(CCFadeTo::create(1, 255)), 0.58f);
    EXPECT_EQ(node->getOpacity(), 255);
    updateAt(CCEaseElasticOut::create(CCFadeOut::create(1)), 0.5f);
    EXPECT_EQ(node->getOpacity(), 0);
    node->setColor(ccc3(0, 0, 0));
    // An overshoot past a target of 250 is clamped at 255 on each channel instead of wrapping to a
    // small value.
    updateAt(CCEaseBackOut::create(CCTintTo::create(1, 250, 250, 250)), 0.58f);
    expectColour(node, 255, 255, 255);
}

// Blink(3, 3) gives one blink per second: hidden in the first half of each blink, visible in the
// second.
TEST_F(PropertyTest, BlinkShowsTheSecondHalfOfEachBlink) {
    CCNode* node = runningNode();
    node->runAction(CCBlink::create(3, 3));
    manager->update(0.0f);
    manager->update(0.1f);
    std::string seen(1, node->isVisible() ? 'v' : '-');
    // Sampling at 0.1 s, 0.35 s, 0.6 s, 0.85 s and on: 0.1 and 0.35 fall in the first half of the
    // first blink ("--"), 0.6 and 0.85 in the second half ("vv"), and so on for each blink.
    for (int i = 0; i < 11; ++i) {
        manager->update(0.25f);
        seen += node->isVisible() ? 'v' : '-';
    }
    // At 0.1 s, 0.35 s, 0.6 s, ... 2.85 s.
    EXPECT_EQ(seen, "--vv--vv--vv");
    // The total passes 3 s, the action ends, and the node is back to the visibility it started
    // with.
    manager->update(0.25f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_TRUE(node->isVisible());
    node->setVisible(false);
    node->runAction(CCBlink::create(1, 2));
    manager->update(0.0f);
    // 0.4 s into a 1 s, 2-blink action is 0.8 of the first 0.5 s blink, which is the visible half.
    manager->update(0.4f);
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());  // removal does not stop: the blink state stays
}

// A plain CCNode has no colour, yet all four colour actions run to their end without failing or
// touching visibility.
TEST_F(PropertyTest, ColourActionsLeaveOtherNodesAlone) {
    CCNode* node = runningNode();
    runToEnd(node, CCSpawn::create(CCFadeIn::create(0.2f), CCTintTo::create(0.2f, 1, 2, 3),
                                   CCTintBy::create(0.2f, 5, 5, 5), CCFadeTo::create(0.2f, 3), nullptr));
    EXPECT_TRUE(node->isVisible());
}

TEST_F(PropertyTest, ReversesAndCopiesKeepTheirParameters) {
    // The reverse of ScaleBy 2 is a ScaleBy that takes the scale from 1 to 0.5.
    auto* scaleBack = dynamic_cast<CCScaleBy*>(CCScaleBy::create(1, 2)->reverse());
    ASSERT_NE(scaleBack, nullptr);
    CCNodeRGBA* node = colourNode();
    runToEnd(node, scaleBack);
    EXPECT_FLOAT_EQ(node->getScale(), 0.5f);

    // Copies keep the class and the parameters, and the tag.
    CCSkewBy* skew = CCSkewBy::create(1, 10, -20);
    skew->setTag(3);
    CCAction* skewCopy = static_cast<CCAction*>(skew->copy());
    EXPECT_NE(dynamic_cast<CCSkewBy*>(skewCopy), nullptr);
    EXPECT_EQ(skewCopy->getTag(), 3);
    runToEnd(node, skewCopy);
    skewCopy->release();
    // The node's skew was 0, so the copy lands on exactly its own parameters: 10 and -20.
    EXPECT_FLOAT_EQ(node->getSkewX(), 10);
    EXPECT_FLOAT_EQ(node->getSkewY(), -20);

    CCAction* bezierCopy = static_cast<CCAction*>(
        CCBezierTo::create(1, ccBezierConfig{CCPoint(-4, 9), CCPoint(0, 0), CCPoint(0, 0)})->copy());
    EXPECT_NE(dynamic_cast<CCBezierTo*>(bezierCopy), nullptr);
    runToEnd(node, bezierCopy);
    bezierCopy->release();
    expectPosition(node, -4, 9);

    node->setColor(ccc3(100, 100, 100));
    CCAction* tintCopy = static_cast<CCAction*>(CCTintBy::create(1, -30, 0, 40)->copy());
    runToEnd(node, tintCopy);
    tintCopy->release();
    // 100 - 30 = 70, 100 + 0 = 100 and 100 + 40 = 140; the reverse below subtracts the same deltas
    // and returns to 100.
    expectColour(node, 70, 100, 140);
    runToEnd(node, CCTintBy::create(1, -30, 0, 40)->reverse());
    expectColour(node, 100, 100, 100);

    // To-actions with one target value have no reverse, and each returns null.
    EXPECT_EQ(CCRotateTo::create(1, 3)->reverse(), nullptr);
    EXPECT_EQ(CCScaleTo::create(1, 3)->reverse(), nullptr);
    EXPECT_EQ(CCFadeTo::create(1, 3)->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<CCFadeOut*>(CCFadeIn::create(1)->reverse()), nullptr);
    EXPECT_NE(dynamic_cast<CCFadeIn*>(CCFadeOut::create(1)->reverse()), nullptr);

    auto* bezierBack = static_cast<CCBezierBy*>(
        CCBezierBy::create(1, ccBezierConfig{CCPoint(30, 40), CCPoint(10, 0), CCPoint(20, 50)})->reverse());
    // The reversed relative bezier moves by -(30, 40), so starting at (30, 40) it ends at the
    // origin.
    node->setPosition(CCPoint(30, 40));
    runToEnd(node, bezierBack);
    expectPosition(node, 0, 0);
}

// --- frame animation -------------------------------------------------------------------------

TEST_F(PropertyTest, AnimateSplitTimesFollowTheDelayUnits) {
    // Units 1 + 1 + 2 + 1 = 5 at 0.1 s each make 0.5 s per loop, so 2 loops take 1.0 s. The split
    // times are the running unit sums 0, 1, 2, 4 over 5.
    CCAnimate* animate = CCAnimate::create(FakeAnimation::create({1, 1, 2, 1}, 0.1f, 2));
    EXPECT_FLOAT_EQ(animate->getDuration(), 1.0f);
    const std::vector<float>& splits = animate->getSplitTimes();
    ASSERT_EQ(splits.size(), 4u);
    const float expected[] = {0.0f, 0.2f, 0.4f, 0.8f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(splits[i], expected[i]) << i;
    }
}

TEST_F(PropertyTest, AnimateShowsFramesLoopsAndRestores) {
    FakeSprite* sprite = enter(FakeSprite::create("original"));
    FakeAnimation* animation = FakeAnimation::create({1, 1, 2, 1}, 0.1f, 2);
    animation->setRestoreOriginalFrame(true);
    CCAnimate* animate = CCAnimate::create(animation);
    // Drives the action by hand, so each update receives the overall progress across both loops.
    animate->startWithTarget(sprite);

    animate->update(0.0f);
    EXPECT_EQ(sprite->history, (Log{"f0"}));
    animate->update(0.45f);  // first loop, local 0.9: every frame
    EXPECT_EQ(sprite->history, (Log{"f0", "f1", "f2", "f3"}));
    animate->update(0.55f);  // second loop, local 0.1: starts again at the first frame
    // The second loop starts over with f0 and adds only that one frame.
    EXPECT_EQ(sprite->history.back(), "f0");
    EXPECT_EQ(sprite->history.size(), 5u);
    animate->update(1.0f);  // ends on the last frame
    EXPECT_EQ(sprite->history, (Log{"f0", "f1", "f2", "f3", "f0", "f1", "f2", "f3"}));
    // Because restoreOriginalFrame is set, stop puts back the frame shown before the animation.
    animate->stop();
    EXPECT_EQ(sprite->shown, "original");

    // Reversed: the frames from last to first, with the same restore flag.
    sprite->history.clear();
    auto* reversed = dynamic_cast<CCAnimate*>(animate->reverse());
    ASSERT_NE(reversed, nullptr);
    EXPECT_TRUE(reversed->getAnimation()->getRestoreOriginalFrame());
    sprite->runAction(reversed);
    manager->update(0.0f);
    // Twelve frames of 0.1 s run past the 1 s duration, so the reversed animation ends and
    // restores "original".
    for (int i = 0; i < 12; ++i) {
        manager->update(0.1f);
    }
    EXPECT_EQ(sprite->history, (Log{"f3", "f2", "f1", "f0", "f3", "f2", "f1", "f0", "original"}));

    // A copy plays a copy of the animation.
    auto* copy = static_cast<CCAnimate*>(animate->copy());
    // The copy plays its own animation object, which still has the four frames.
    EXPECT_NE(copy->getAnimation(), animation);
    EXPECT_EQ(copy->getAnimation()->getFrames()->count(), 4u);
    copy->release();
}

TEST_F(PropertyTest, AnimateLeavesOtherNodesAlone) {
    CCNode* node = runningNode();
    ::testing::internal::CaptureStdout();
    // On a node that does not show sprite frames, the animation prints one line and still runs to
    // its end.
    runToEnd(node, CCAnimate::create(FakeAnimation::create({1, 1}, 0.1f, 1)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "q2d: CCAnimate: the target does not show sprite frames\n");
    // An animation without frames shows nothing.
    FakeSprite* sprite = enter(FakeSprite::create("s"));
    // With an empty frame list, the animation still ends and shows no frame.
    runToEnd(sprite, CCAnimate::create(FakeAnimation::create({}, 0.1f, 1)));
    EXPECT_TRUE(sprite->history.empty());
}

}  // namespace
