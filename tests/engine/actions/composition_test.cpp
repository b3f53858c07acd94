// Interval timing and composition over stepped time.
#include <cfloat>
#include <functional>

#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionProperties.h"
#include "tests/engine/actions/actions_fixture.h"

using namespace q2d;
using q2d_test::InstantProbe;
using q2d_test::Log;
using q2d_test::Probe;

namespace {

// Adds nothing to ActionTest; the director, manager, log and node handling come from there.
class CompositionTest : public q2d_test::ActionTest {};

// One row of the stepped table: the action, the duration it must report before it runs, the frame
// times fed to the manager, and the text expected after each step.
struct SteppedCase {
    const char* name;
    // Builds the action under test; the probes write into the log.
    std::function<CCFiniteTimeAction*(Log*)> make;
    // Checked with getDuration before running, so sums, maxima and FLT_EPSILON for zero-length
    // actions are pinned here.
    float duration;
    std::vector<float> dts;
    // What the probes logged after each step, one entry per step (joined with spaces).
    std::vector<std::string> expected;
};

// Joins the entries added since index from with single spaces. A step that logged nothing gives
// "", which is how the delay and instant-repeat rows express a silent step.
std::string joined(const Log& log, size_t from) {
    std::string text;
    for (size_t i = from; i < log.size(); ++i) {
        text += (text.empty() ? "" : " ") + log[i];
    }
    return text;
}

TEST_F(CompositionTest, SteppedTimeTable) {
    // Each step's text lists entries in the order the engine made them, so a row pins the order of
    // start, update and stop as well as the progress values.
    const std::vector<SteppedCase> cases = {
        {"a zero duration becomes FLT_EPSILON; the first step ignores a large dt",
         [](Log* l) { return Probe::create("a", 0.0f, l); }, FLT_EPSILON, {5.0f, 0.01f},
         {"a.0", "a.1 a.stop"}},
        {"a one-action sequence is completed by a zero-length filler",
         [](Log* l) { return CCSequence::create(Probe::create("a", 1.0f, l), nullptr); }, 1.0f, {0.0f, 0.5f, 0.5f},
         {"a.start a.0", "a.0.5", "a.1 a.stop"}},
        {"a sequence over an array of one is the same",
         [](Log* l) { return CCSequence::create(CCArray::createWithObject(Probe::create("a", 1.0f, l))); }, 1.0f,
         {0.0f, 1.0f},
         {"a.start a.0", "a.1 a.stop"}},
        {"two zero-length parts: split 0, the first runs completely at the first step",
         [](Log* l) {
             // create turns a zero duration into FLT_EPSILON, and setDuration puts it back to
             // exactly 0. The sequence then lasts 0 + FLT_EPSILON with its split at 0, which is
             // why the first step runs a from start to stop.
             Probe* first = Probe::create("a", 0.0f, l);
             first->setDuration(0.0f);
             return CCSequence::createWithTwoActions(first, Probe::create("b", 0.0f, l));
         },
         FLT_EPSILON, {0.0f, 0.1f},
         {"a.start a.1 a.stop b.start b.0", "b.1 b.stop"}},
        {"a step past the split ends the first part before the second starts",
         [](Log* l) { return CCSequence::create(Probe::create("a", 1.0f, l), Probe::create("b", 1.0f, l), nullptr); },
         2.0f, {0.0f, 1.5f, 1.0f},
         {"a.start a.0", "a.1 a.stop b.start b.0.5", "b.1 b.stop"}},
        {"a chain of three",
         [](Log* l) {
             // Durations 1, 1 and 2 give 4 s. After the fourth step 3 s have passed, which is 1 s
             // into c's 2 s, so c logs 0.5.
             return CCSequence::create(Probe::create("a", 1.0f, l), Probe::create("b", 1.0f, l),
                                       Probe::create("c", 2.0f, l), nullptr);
         },
         4.0f, {0.0f, 1.0f, 1.0f, 1.0f, 1.0f},
         {"a.start a.0", "a.1 a.stop b.start b.0", "b.1 b.stop c.start c.0", "c.0.5", "c.1 c.stop"}},
        {"a spawn of 1 s and 3 s lasts 3 s; the short part holds its end",
         [](Log* l) { return CCSpawn::create(Probe::create("a", 1.0f, l), Probe::create("b", 3.0f, l), nullptr); },
         3.0f, {0.0f, 1.5f, 1.5f},
         {"a.start a.0 b.0", "a.1 a.stop b.0.5", "b.1 b.stop"}},
        {"a delay inside a sequence",
         [](Log* l) { return CCSequence::create(CCDelayTime::create(1.0f), Probe::create("a", 1.0f, l), nullptr); },
         2.0f, {0.0f, 1.0f, 0.5f, 0.5f},
         {"", "a.start a.0", "a.0.5", "a.1 a.stop"}},
        {"a repeat restarts its inner action at 1/3 and 2/3 and ends it with 1 three times",
         [](Log* l) { return CCRepeat::create(Probe::create("a", 1.0f, l), 3); }, 3.0f,
         {0.0f, 0.5f, 0.75f, 1.0f, 0.75f},
         // The last repetition is stopped by the repeat's update and again by its stop.
         {"a.0", "a.0.5", "a.1 a.stop a.start a.0.25", "a.1 a.stop a.start a.0.25", "a.1 a.stop a.stop"}},
        {"a repeat of an instant action acts n times, all in the second step",
         [](Log* l) { return CCRepeat::create(InstantProbe::create("i", l), 3); }, FLT_EPSILON, {0.0f, 0.1f},
         {"", "i! i! i!"}},
        {"a repeat of an instant action once",
         [](Log* l) { return CCRepeat::create(InstantProbe::create("i", l), 1); }, FLT_EPSILON, {0.0f, 0.1f},
         {"", "i!"}},
        {"a repeat of a sequence ending in a callback",
         [](Log* l) {
             // One pass is the 1 s probe followed by an instant action, so two passes last 2 s.
             // After 0.75 + 0.5 = 1.25 s the first pass is done, i has acted once and a has
             // restarted at 0.25.
             CCFiniteTimeAction* pass =
                 CCSequence::create(Probe::create("a", 1.0f, l), InstantProbe::create("i", l), nullptr);
             return CCRepeat::create(pass, 2);
         },
         2.0f, {0.0f, 0.75f, 0.5f, 0.75f},
         {"a.start a.0", "a.0.75", "a.1 a.stop i! a.start a.0.25", "a.1 a.stop i!"}},
        {"reverse time runs its action from 1 down to 0",
         [](Log* l) { return CCReverseTime::create(Probe::create("a", 1.0f, l)); }, 1.0f, {0.0f, 0.25f, 0.75f},
         {"a.1", "a.0.75", "a.0 a.stop"}},
        {"reverse time over a sequence walks back into the first part",
         [](Log* l) {
             // The 2 s sequence runs backward. The first step puts it at its end, so a runs
             // through and b reaches 1. After 1.5 s the sequence is at 0.5 s, inside a, so b goes
             // back to 0 and stops, and a restarts at 0.5.
             return CCReverseTime::create(
                 CCSequence::create(Probe::create("a", 1.0f, l), Probe::create("b", 1.0f, l), nullptr));
         },
         2.0f, {0.0f, 1.5f, 0.5f},
         {"a.start a.1 a.stop b.start b.1", "b.0 b.stop a.start a.0.5", "a.0 a.stop"}},
        {"a sequence's reverse plays the reversed parts in the other order",
         [](Log* l) {
             // The reverse is made from each part's reverse, which for a probe is a new probe
             // named with "~", and plays b~ before a~.
             return CCSequence::create(Probe::create("a", 1.0f, l), Probe::create("b", 1.0f, l), nullptr)->reverse();
         },
         2.0f, {0.0f, 1.0f, 1.0f},
         {"b~.start b~.0", "b~.1 b~.stop a~.start a~.0", "a~.1 a~.stop"}},
        {"an ease keeps the inner action on the wrapper's clock",
         [](Log* l) { return CCActionEase::create(Probe::create("a", 2.0f, l)); }, 2.0f, {0.0f, 1.0f, 1.0f},
         {"a.0", "a.0.5", "a.1 a.stop"}},
    };

    // Each row gets its own running node, and all of them stay entered until TearDown.
    for (const SteppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row left, since the fixture's log is shared by all rows.
        log.clear();
        CCNode* node = runningNode();
        CCFiniteTimeAction* action = c.make(&log);
        ASSERT_NE(action, nullptr);
        EXPECT_FLOAT_EQ(action->getDuration(), c.duration);
        node->runAction(action);
        // Cleared again because runAction can already log. The first row expects "a.0" with no
        // "a.start" in its first step, so only what the updates log is compared.
        log.clear();
        for (size_t i = 0; i < c.dts.size(); ++i) {
            const size_t before = log.size();
            // Each step's text is compared on its own, so expected needs at least as many entries
            // as dts.
            manager->update(c.dts[i]);
            EXPECT_EQ(joined(log, before), c.expected[i]) << "step " << i;
        }
        // The action must be finished after the row's last step.
        EXPECT_EQ(node->numberOfRunningActions(), 0u) << "the action should be done";
    }
}

// The inner probe lasts 1 s and each step adds 0.4 s. The first step leaves elapsed at 0, then
// come 0.4 and 0.8. At 1.2 the 0.2 s past the end is carried into the restarted inner action,
// which reads 0.2 and logs "a.0.2".
TEST_F(CompositionTest, RepeatForeverCarriesTheOvershootAndNeverEnds) {
    CCNode* node = runningNode();
    Probe* inner = Probe::create("a", 1.0f, &log);
    node->runAction(CCRepeatForever::create(inner));
    std::vector<float> clock;
    for (int i = 0; i < 4; ++i) {
        manager->update(0.4f);
        clock.push_back(inner->getElapsed());
    }
    EXPECT_FLOAT_EQ(clock[0], 0.0f);
    EXPECT_FLOAT_EQ(clock[1], 0.4f);
    EXPECT_FLOAT_EQ(clock[2], 0.8f);
    // EXPECT_NEAR because 0.4 added three times, less 1, need not be exactly 0.2 in float.
    EXPECT_NEAR(clock[3], 0.2f, 1e-6f);
    EXPECT_EQ(log.back(), "a.0.2");
    // Fifty more steps (20 s) do not end it; only stopAllActions removes it.
    for (int i = 0; i < 50; ++i) {
        manager->update(0.4f);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    node->stopAllActions();
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

// Each pass is a 0.5 s delay followed by tick. After the 0 s first step, eight steps of 0.25 s
// make 2 s, which is four passes and four ticks.
TEST_F(CompositionTest, RepeatForeverOfASequenceWithACallbackKeepsCalling) {
    CCNode* node = runningNode();
    node->runAction(CCRepeatForever::create(
        CCSequence::create(CCDelayTime::create(0.5f), InstantProbe::create("tick", &log), nullptr)));
    frames({0.0f});
    for (int i = 0; i < 8; ++i) {
        manager->update(0.25f);
    }
    EXPECT_EQ(log, (Log{"tick!", "tick!", "tick!", "tick!"}));
}

// other is never put on stage, yet the move runs on it. Creating the targeted action raises its
// retain count by one.
TEST_F(CompositionTest, TargetedActionRunsOnItsOwnNode) {
    CCNode* runner = runningNode();
    CCNode* other = CCNode::create();
    const unsigned int before = other->retainCount();
    runner->runAction(CCTargetedAction::create(other, CCMoveBy::create(1.0f, CCPoint(10, 0))));
    EXPECT_EQ(other->retainCount(), before + 1);
    // After 1 s, other is at x = 10, runner has not moved, and the action is gone from runner.
    frames({0.0f, 1.0f});
    EXPECT_FLOAT_EQ(other->getPositionX(), 10.0f);
    EXPECT_FLOAT_EQ(runner->getPositionX(), 0.0f);
    EXPECT_EQ(runner->numberOfRunningActions(), 0u);
}

// there lasts 3 s (three 1 s parts), so the whole sequence lasts 6 s. After the first step, 61
// steps of 0.1 s pass that end, and the reversed half must bring the node back to (5, 5) and 0
// degrees.
TEST_F(CompositionTest, ReversedMovesReturnTheNodeToItsStart) {
    CCNode* node = runningNode();
    node->setPosition(CCPoint(5, 5));
    CCActionInterval* there = CCSequence::create(CCMoveBy::create(1.0f, CCPoint(10, 0)),
                                                  CCJumpBy::create(1.0f, CCPoint(0, 20), 15.0f, 2),
                                                  CCRotateBy::create(1.0f, 90.0f), nullptr);
    node->runAction(CCSequence::create(there, there->reverse(), nullptr));
    frames({0.0f});
    for (int i = 0; i < 61; ++i) {
        manager->update(0.1f);
    }
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionX(), 5.0f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 5.0f, 1e-4f);
    EXPECT_NEAR(node->getRotation(), 0.0f, 1e-4f);
}

// Standard output is captured because the refused creations print messages. Each creation with a
// null part returns null instead of an action.
TEST_F(CompositionTest, NullPartsAreRefusedAndMissingReversesGiveNull) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(CCSequence::create(static_cast<CCFiniteTimeAction*>(nullptr), nullptr), nullptr);
    // An empty array is refused like a null part.
    EXPECT_EQ(CCSequence::create(CCArray::create()), nullptr);
    EXPECT_EQ(CCSequence::createWithTwoActions(CCDelayTime::create(1), nullptr), nullptr);
    EXPECT_EQ(CCSpawn::createWithTwoActions(nullptr, CCDelayTime::create(1)), nullptr);
    EXPECT_EQ(CCRepeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(CCRepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(CCReverseTime::create(nullptr), nullptr);
    EXPECT_EQ(CCTargetedAction::create(CCNode::create(), nullptr), nullptr);
    EXPECT_EQ(CCSpeed::create(nullptr, 2.0f), nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Only these two messages are looked for in the captured text.
    EXPECT_NE(out.find("q2d: CCSequence: a part is null"), std::string::npos);
    EXPECT_NE(out.find("q2d: CCRepeat: the action is null"), std::string::npos);

    // A plain interval action has no reverse, and neither has a composite holding one.
    CCActionInterval* plain = CCActionInterval::create(1.0f);
    // CCActionInterval itself has no reverse, and each composite below returns null when a part
    // has none.
    EXPECT_EQ(plain->reverse(), nullptr);
    EXPECT_EQ(CCSequence::create(plain, CCDelayTime::create(1), nullptr)->reverse(), nullptr);
    EXPECT_EQ(CCSpawn::create(CCDelayTime::create(1), plain, nullptr)->reverse(), nullptr);
    EXPECT_EQ(CCRepeat::create(plain, 2)->reverse(), nullptr);
    EXPECT_EQ(CCRepeatForever::create(plain)->reverse(), nullptr);
    // A targeted action with a null forced target is still created, but its reverse is null.
    EXPECT_EQ(CCTargetedAction::create(nullptr, CCDelayTime::create(1))->reverse(), nullptr);
}

// The copy belongs to the caller (retain count 1, not autoreleased), keeps tag 7 and the 1 + 2 = 3
// s duration, and holds copies of its parts, which Probe names a' and b'.
TEST_F(CompositionTest, CopiesAreDeepAndKeepParametersNotState) {
    Probe* a = Probe::create("a", 1.0f, &log);
    Probe* b = Probe::create("b", 2.0f, &log);
    CCSequence* sequence = CCSequence::create(a, b, nullptr);
    sequence->setTag(7);
    auto* copy = static_cast<CCSequence*>(sequence->copy());
    EXPECT_EQ(copy->retainCount(), 1u);
    EXPECT_EQ(copy->autoreleaseCount(), 0u);
    EXPECT_EQ(copy->getTag(), 7);
    EXPECT_FLOAT_EQ(copy->getDuration(), 3.0f);

    CCNode* node = runningNode();
    node->runAction(copy);
    // Released right after runAction, yet the steps below still run it, so the running action
    // keeps its own reference.
    copy->release();
    log.clear();
    // After 1 s, a' (1 s long) has finished and b' (2 s long) has just started at 0.
    frames({0.0f, 1.0f});
    // The copy runs copies of the parts.
    EXPECT_EQ(log, (Log{"a'.start", "a'.0", "a'.1", "a'.stop", "b'.start", "b'.0"}));

    // A targeted action's copy shares its forced target.
    CCNode* forced = CCNode::create();
    auto* targeted = CCTargetedAction::create(forced, CCDelayTime::create(1));
    auto* targetedCopy = static_cast<CCTargetedAction*>(targeted->copy());
    // The copy refers to the same forced node, not a copy of it.
    EXPECT_EQ(targetedCopy->getForcedTarget(), forced);
    targetedCopy->release();

    // A repeat-forever copy has duration FLT_EPSILON; a repeat copy keeps its count.
    auto* forever = static_cast<CCRepeatForever*>(CCRepeatForever::create(Probe::create("c", 1, &log))->copy());
    // A repeat-forever reports FLT_EPSILON rather than an endless time.
    EXPECT_FLOAT_EQ(forever->getDuration(), FLT_EPSILON);
    forever->release();
    auto* repeat = static_cast<CCRepeat*>(CCRepeat::create(Probe::create("c", 1, &log), 4)->copy());
    // Four repeats of a 1 s probe give 4 s.
    EXPECT_FLOAT_EQ(repeat->getDuration(), 4.0f);
    repeat->release();
}

// Speed 2 doubles the inner clock. After the 0 s first step, 0.25 s reads 0.5, and another 0.25 s
// reaches the end, so the probe stops and the speed action is removed.
TEST_F(CompositionTest, SpeedScalesTheInnerClock) {
    CCNode* node = runningNode();
    CCSpeed* speed = CCSpeed::create(Probe::create("a", 1.0f, &log), 2.0f);
    node->runAction(speed);
    frames({0.0f, 0.25f});
    EXPECT_EQ(log.back(), "a.0.5");
    manager->update(0.25f);
    EXPECT_EQ(log.back(), "a.stop");
    EXPECT_EQ(node->numberOfRunningActions(), 0u);

    // The reverse keeps the speed of 3. Its copy keeps that speed and holds a different inner
    // action object.
    CCSpeed* reversed = CCSpeed::create(CCMoveBy::create(1.0f, CCPoint(1, 0)), 3.0f)->reverse();
    ASSERT_NE(reversed, nullptr);
    EXPECT_FLOAT_EQ(reversed->getSpeed(), 3.0f);
    auto* copy = static_cast<CCSpeed*>(reversed->copy());
    EXPECT_NE(copy->getInnerAction(), reversed->getInnerAction());
    EXPECT_FLOAT_EQ(copy->getSpeed(), 3.0f);
    copy->release();
}

}  // namespace
