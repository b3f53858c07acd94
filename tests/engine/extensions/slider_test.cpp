// The slider: a drag sets the value from the thumb's place on the track, held within the track and
// the allowed range; setters keep the value within its range and always send value changed.
#include "engine/extensions/CCControlSlider.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;

class SliderTest : public ControlTest {
protected:
    // A 40 x 10 track from x 10 to 50 (y 22 to 32 in the window), a 6 x 14 thumb.
    CCControlSlider* slider() {
        CCControlSlider* made = CCControlSlider::create(box(Pixel{80, 80, 80, 255}, 40, 10),
                                                        box(Pixel{0, 255, 0, 255}, 40, 10),
                                                        box(Pixel{255, 255, 255, 255}, 6, 14));
        EXPECT_NE(made, nullptr);
        made->setAnchorPoint(CCPoint(0, 0));
        made->setPosition(CCPoint(10, 20));
        return made;
    }
};

TEST_F(SliderTest, ADragSetsTheValueHeldWithinTheTrack) {
    CCControlSlider* s = running(slider());
    s->setMinimumValue(0);
    s->setMaximumValue(1);
    listen(s, CCControlEventValueChanged);

    press(30, 27);
    EXPECT_FLOAT_EQ(s->getValue(), 0.5f);
    EXPECT_TRUE(s->isSelected());
    EXPECT_TRUE(q2d::ccc3BEqual(s->getThumbSprite()->getColor(), q2d::ccc3(166, 166, 166)));
    EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), 20);
    EXPECT_FLOAT_EQ(s->getProgressSprite()->getTextureRect().size.width, 20);
    move(50, 27);  // the track's end
    EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
    move(63, 27);  // past it
    EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
    move(0, 0);  // left of and below the track
    EXPECT_FLOAT_EQ(s->getValue(), 0.0f);
    move(20, 27);
    release(20, 27);
    EXPECT_FLOAT_EQ(s->getValue(), 0.25f);
    EXPECT_FALSE(s->isSelected());
    EXPECT_TRUE(q2d::ccc3BEqual(s->getThumbSprite()->getColor(), q2d::ccWHITE));
    // Began, four moves, the release.
    EXPECT_EQ(recorder->events.size(), 6u);
}

TEST_F(SliderTest, TheAllowedRangeLimitsDraggingButNotTheSetter) {
    CCControlSlider* s = running(slider());
    s->setMinimumValue(0);
    s->setMaximumValue(1);
    s->setMaximumAllowedValue(0.8f);
    press(50, 27);
    EXPECT_FLOAT_EQ(s->getValue(), 0.8f);
    release(50, 27);
    s->setValue(1);
    EXPECT_FLOAT_EQ(s->getValue(), 1.0f);

    listen(s, CCControlEventValueChanged);
    s->setValue(7);
    EXPECT_FLOAT_EQ(s->getValue(), 1.0f);
    EXPECT_EQ(recorder->events.size(), 1u);
}

TEST_F(SliderTest, TheRangeEndsKeepTheirOrder) {
    CCControlSlider* s = slider();
    s->setMinimumValue(5);
    EXPECT_FLOAT_EQ(s->getMaximumValue(), 6);
    s->setMaximumValue(5);
    EXPECT_FLOAT_EQ(s->getMinimumValue(), 4);
    EXPECT_FLOAT_EQ(s->getValue(), 5);
}

// An end set exactly onto the other pushes it one further; just short of it, the range stays.
TEST_F(SliderTest, AnEndSetOntoTheOtherMovesItAndOneJustShortDoesNot) {
    struct CASE {
        bool minimum;  // which end is set (from the range 0..1)
        float value;
        float low, high, thumb_x;
    };
    const CASE cases[] = {
        {true, 1.0f, 1.0f, 2.0f, 0.0f},    {true, 0.96875f, 0.96875f, 1.0f, 0.0f},
        {false, 0.0f, -1.0f, 0.0f, 40.0f}, {false, 0.03125f, 0.0f, 0.03125f, 0.0f},
    };
    for (const CASE& c : cases) {
        CCControlSlider* s = slider();
        s->setMinimumValue(0);
        s->setMaximumValue(1);
        if (c.minimum) s->setMinimumValue(c.value);
        else s->setMaximumValue(c.value);
        EXPECT_FLOAT_EQ(s->getMinimumValue(), c.low) << c.minimum << " " << c.value;
        EXPECT_FLOAT_EQ(s->getMaximumValue(), c.high) << c.minimum << " " << c.value;
        EXPECT_LT(s->getMinimumValue(), s->getMaximumValue());
        EXPECT_FLOAT_EQ(s->getThumbSprite()->getPositionX(), c.thumb_x) << c.minimum << " " << c.value;
    }
}

TEST_F(SliderTest, UntilARangeIsSetDraggingGivesZero) {
    CCControlSlider* s = running(slider());
    press(40, 27);
    EXPECT_FLOAT_EQ(s->getValue(), 0.0f);
    release(40, 27);
}

TEST_F(SliderTest, ADisabledSliderRefusesTouchesAndDimsItsThumb) {
    CCControlSlider* s = running(slider());
    s->setMinimumValue(0);
    s->setMaximumValue(1);
    s->setEnabled(false);
    EXPECT_EQ(s->getThumbSprite()->getOpacity(), 128);
    press(40, 27);
    EXPECT_FLOAT_EQ(s->getValue(), 0.0f);
    release(40, 27);
}

TEST_F(SliderTest, AMissingImageGivesNoSlider) {
    EXPECT_EQ(CCControlSlider::create(nullptr, box(Pixel{0, 0, 0, 255}, 4, 4), box(Pixel{0, 0, 0, 255}, 4, 4)),
              nullptr);
}

}  // namespace
