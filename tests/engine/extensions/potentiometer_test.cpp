// The potentiometer: the angle a finger turns around the centre becomes the same fraction of the
// range, across 6 o'clock the short way; the range setters move the value to an end.
#include <cmath>

#include "engine/extensions/CCControlPotentiometer.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;

class PotentiometerTest : public ControlTest {
protected:
    // Centred at (32, 32) with a touch radius of 20.
    CCControlPotentiometer* knob() {
        auto* made = new CCControlPotentiometer();
        EXPECT_TRUE(made->initWithTrackSprite_ProgressTimer_ThumbSprite(
            box(Pixel{80, 80, 80, 255}, 40, 40), box(Pixel{0, 255, 0, 255}, 40, 40), box(Pixel{255, 255, 255, 255}, 10, 10)));
        made->autorelease();
        made->setPosition(CCPoint(32, 32));
        return running(made);
    }
    // A point on the clock face around the centre, 10 points out.
    static CCPoint clock(float hour) {
        const float angle = float(hour * M_PI / 6.0);
        return CCPoint(32 + 10 * std::sin(angle), 32 + 10 * std::cos(angle));
    }
};

TEST_F(PotentiometerTest, AQuarterTurnIsAQuarterOfTheRange) {
    CCControlPotentiometer* k = knob();
    listen(k, CCControlEventValueChanged);
    press(clock(12).x, clock(12).y);
    EXPECT_TRUE(q2d::ccc3BEqual(k->getThumbSprite()->getColor(), q2d::ccc3(166, 166, 166)));
    move(clock(3).x, clock(3).y);
    EXPECT_NEAR(k->getValue(), 0.25f, 1e-5);
    EXPECT_NEAR(k->getThumbSprite()->getRotation(), 90.0f, 1e-3);
    EXPECT_NEAR(k->getProgressPercentage(), 25.0f, 1e-3);
    move(clock(12).x, clock(12).y);
    EXPECT_NEAR(k->getValue(), 0.0f, 1e-5);
    move(clock(9).x, clock(9).y);  // anticlockwise from the minimum: held there
    EXPECT_EQ(k->getValue(), 0.0f);
    release(clock(9).x, clock(9).y);
    EXPECT_TRUE(q2d::ccc3BEqual(k->getThumbSprite()->getColor(), q2d::ccWHITE));
    EXPECT_EQ(recorder->events.size(), 3u);
}

TEST_F(PotentiometerTest, AcrossSixOClockTheShortWay) {
    CCControlPotentiometer* k = knob();
    k->setValue(0.5f);
    press(clock(5).x, clock(5).y);
    move(clock(7).x, clock(7).y);
    EXPECT_NEAR(k->getValue(), 0.5f + 1.0f / 6.0f, 1e-5);
    move(clock(5).x, clock(5).y);
    EXPECT_NEAR(k->getValue(), 0.5f, 1e-5);
    release(clock(5).x, clock(5).y);
}

TEST_F(PotentiometerTest, TouchesBeginOnlyInsideTheCircle) {
    CCControlPotentiometer* k = knob();
    press(52, 32);  // exactly on the radius
    EXPECT_FALSE(k->isSelected());
    release(52, 32);
    press(51.9f, 32);
    EXPECT_TRUE(k->isSelected());
    release(51.9f, 32);
}

TEST_F(PotentiometerTest, TheRangeSettersMoveTheValueToAnEnd) {
    CCControlPotentiometer* k = knob();
    k->setMaximumValue(0);
    EXPECT_EQ(k->getMinimumValue(), -1);
    EXPECT_EQ(k->getValue(), -1);
    EXPECT_EQ(k->getProgressPercentage(), 0);
    k->setMaximumValue(1);
    k->setMinimumValue(5);
    EXPECT_EQ(k->getMaximumValue(), 6);
    EXPECT_EQ(k->getValue(), 6);
    EXPECT_EQ(k->getProgressPercentage(), 100);
    EXPECT_FLOAT_EQ(k->getThumbSprite()->getRotation(), 360);
}

}  // namespace
