// The stepper: a tap steps once, holding repeats after 0.45 s every 0.45 s four times and then
// every 0.15 s; its ends stop or wrap the value; sliding off stops the repeat.
#include "engine/extensions/CCControlStepper.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;

class StepperTest : public ControlTest {
protected:
    // Minus from x 10 to 30, plus from 30 to 50, y 20 to 40.
    CCControlStepper* stepper() {
        CCControlStepper* made =
            CCControlStepper::create(box(Pixel{200, 200, 200, 255}, 20, 20), box(Pixel{200, 200, 200, 255}, 20, 20));
        EXPECT_NE(made, nullptr);
        made->setAnchorPoint(CCPoint(0, 0));
        made->setPosition(CCPoint(10, 20));
        return running(made);
    }
    // Time since the press, stepped in frames.
    void until(float seconds) {
        const float frame = 1.0f / 60.0f;
        while (elapsed + frame / 2 < seconds) {
            director->getScheduler()->update(frame);
            elapsed += frame;
        }
    }
    float elapsed = 0;
};

TEST_F(StepperTest, ATapStepsOnceAndTheLabelsShowTheEnds) {
    CCControlStepper* s = stepper();
    listen(s, CCControlEventValueChanged);
    EXPECT_EQ(s->getValue(), 0);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getMinusLabel()->getColor(), q2d::ccc3(147, 147, 147)));
    EXPECT_TRUE(q2d::ccc3BEqual(s->getPlusLabel()->getColor(), q2d::ccc3(55, 55, 55)));
    press(40, 30);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getPlusSprite()->getColor(), q2d::ccc3(166, 166, 166)));
    release(40, 30);
    EXPECT_EQ(s->getValue(), 1);
    EXPECT_EQ(recorder->events.size(), 1u);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getMinusLabel()->getColor(), q2d::ccc3(55, 55, 55)));
    press(29.5f, 30);  // the last point of the minus half
    release(29.5f, 30);
    EXPECT_EQ(s->getValue(), 0);
    press(10, 30);  // at the minimum: stays, and still reports
    release(10, 30);
    EXPECT_EQ(s->getValue(), 0);
    EXPECT_EQ(recorder->events.size(), 3u);
}

TEST_F(StepperTest, HoldingRepeatsSlowlyThenFaster) {
    CCControlStepper* s = stepper();
    press(40, 30);
    const std::vector<std::pair<float, double>> expected = {
        {0.4f, 0}, {0.5f, 1}, {0.85f, 1}, {0.95f, 2}, {1.3f, 2}, {1.4f, 3}, {1.85f, 4},
        {2.2f, 4}, {2.3f, 5}, {2.42f, 6}, {2.8f, 8}};
    for (const auto& [time, value] : expected) {
        until(time);
        EXPECT_EQ(s->getValue(), value) << "at " << time << " s";
    }
    release(40, 30);
    EXPECT_EQ(s->getValue(), 9);  // the release step comes on top
    until(3.5f);
    EXPECT_EQ(s->getValue(), 9);
}

TEST_F(StepperTest, EveryRepeatedStepReportsWhileContinuous) {
    CCControlStepper* s = stepper();
    EXPECT_TRUE(s->isContinuous());
    listen(s, CCControlEventValueChanged);
    press(40, 30);
    until(1.0f);
    EXPECT_EQ(s->getValue(), 2);
    release(40, 30);
    EXPECT_EQ(s->getValue(), 3);
    EXPECT_EQ(recorder->events.size(), 3u);
}

TEST_F(StepperTest, AtTheEndTheValueWrapsOrStops) {
    CCControlStepper* s = stepper();
    s->setValue(100);
    press(40, 30);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getPlusSprite()->getColor(), q2d::ccWHITE));  // no press shown at the end
    release(40, 30);
    EXPECT_EQ(s->getValue(), 100);
    s->setWraps(true);
    press(40, 30);
    release(40, 30);
    EXPECT_EQ(s->getValue(), 0);
    s->setMaximumValue(10);
    s->setWraps(false);
    s->setValue(50);
    EXPECT_EQ(s->getValue(), 10);
}

TEST_F(StepperTest, SlidingOffStopsTheRepeatAndSlidingBackRestartsItsDelay) {
    CCControlStepper* s = stepper();
    press(40, 30);
    until(0.5f);
    EXPECT_EQ(s->getValue(), 1);
    move(60, 30);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getPlusSprite()->getColor(), q2d::ccWHITE));
    until(1.5f);
    EXPECT_EQ(s->getValue(), 1);
    move(40, 30);
    until(1.9f);
    EXPECT_EQ(s->getValue(), 1);
    until(2.0f);
    EXPECT_EQ(s->getValue(), 2);
    release(60, 30);
    EXPECT_EQ(s->getValue(), 2);  // released outside: no step
}

}  // namespace
