// The switch: a tap toggles it with a 0.2 s slide, a drag snaps it to the side where the finger is
// let go, the slider stays between its ends, and the picture is cut by the mask (by pixels).
#include "engine/extensions/CCControlSwitch.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;

const Pixel kOn{0, 255, 0, 255};
const Pixel kOff{255, 0, 0, 255};
const Pixel kThumb{0, 0, 255, 255};

class SwitchTest : public ControlTest {
protected:
    // 40 x 20, centred at (32, 32): x 12 to 52, y 22 to 42 in the window. Off at -30.
    CCControlSwitch* toggle(bool roundMask = false) {
        std::vector<Pixel> mask(40 * 20, Pixel{255, 255, 255, 255});
        if (roundMask) {
            for (int y = 0; y < 20; ++y) {
                for (int x = 0; x < 4; ++x) mask[size_t(y * 40 + x)] = Pixel{0, 0, 0, 0};  // a cut-out left edge
            }
        }
        CCControlSwitch* made = CCControlSwitch::create(q2d::CCSprite::createWithTexture(texture(mask, 40)),
                                                        box(kOn, 40, 20), box(kOff, 40, 20), box(kThumb, 20, 20));
        EXPECT_NE(made, nullptr);
        made->setPosition(CCPoint(32, 32));
        return running(made);
    }
};

TEST_F(SwitchTest, TheMaskCutsTheSlidingPicture) {
    CCControlSwitch* s = toggle(true);
    q2d::CCRenderTexture* target = render({s});
    EXPECT_EQ(pixel(target, 12, 32)[3], 0);  // the mask's cut-out
    EXPECT_EQ(pixel(target, 16, 32), kOn);
    EXPECT_EQ(pixel(target, 41, 32), kOn);
    EXPECT_EQ(pixel(target, 45, 32), kThumb);  // thumb centred on the on image's right edge
    s->setOn(false);
    target = render({s});
    EXPECT_EQ(pixel(target, 45, 32), kOff);
    EXPECT_EQ(pixel(target, 16, 32), kThumb);
}

TEST_F(SwitchTest, ATapTogglesWithASlide) {
    CCControlSwitch* s = toggle();
    listen(s, CCControlEventValueChanged);
    EXPECT_TRUE(s->isOn());
    press(32, 32);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getSwitchSprite()->getThumbSprite()->getColor(), q2d::ccc3(166, 166, 166)));
    release(32, 32);
    EXPECT_FALSE(s->isOn());
    EXPECT_EQ(recorder->events.size(), 1u);
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), 0);  // the slide has only begun
    const std::string log = captured([&] { step(0.3f); });
    EXPECT_GE(occurrences(log, "key = sliderXPosition, value = "), 10);
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), -30);
    EXPECT_TRUE(q2d::ccc3BEqual(s->getSwitchSprite()->getThumbSprite()->getColor(), q2d::ccWHITE));
}

struct DRAG_CASE {
    const char* name;
    bool startOn;
    float releaseX;  // in the window; the switch's middle is at 32
    bool endsOn;
};

class SwitchDrags : public SwitchTest, public ::testing::WithParamInterface<DRAG_CASE> {};

TEST_P(SwitchDrags, SnapToTheSideOfTheRelease) {
    if (IsSkipped()) return;
    const DRAG_CASE& c = GetParam();
    CCControlSwitch* s = toggle();
    s->setOn(c.startOn);
    press(32, 32);
    move(30, 32);
    move(c.releaseX, 32);
    release(c.releaseX, 32);
    EXPECT_TRUE(s->hasMoved());
    EXPECT_EQ(s->isOn(), c.endsOn);
    step(0.3f);
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), c.endsOn ? 0.0f : -30.0f);
}

INSTANTIATE_TEST_SUITE_P(Drags, SwitchDrags,
                         ::testing::Values(DRAG_CASE{"OnToLeft", true, 31.5f, false},
                                           DRAG_CASE{"OnToMiddle", true, 32, true},
                                           DRAG_CASE{"OffToMiddle", false, 32, true},
                                           DRAG_CASE{"OffToLeft", false, 20, false},
                                           DRAG_CASE{"OffToRight", false, 50, true}),
                         [](const ::testing::TestParamInfo<DRAG_CASE>& info) { return info.param.name; });

TEST_F(SwitchTest, DraggingPastEitherEndHoldsTheSlider) {
    CCControlSwitch* s = toggle();
    press(32, 32);
    move(63, 32);
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), 0);
    move(0, 32);
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), -30);
    release(0, 32);
}

TEST_F(SwitchTest, DisablingDimsThePictureAndKeepsTheState) {
    CCControlSwitch* s = toggle();
    listen(s, CCControlEventValueChanged);
    s->setEnabled(false);
    EXPECT_EQ(s->getSwitchSprite()->getOpacity(), 128);
    EXPECT_EQ(s->getState(), CCControlStateNormal);
    press(32, 32);
    release(32, 32);
    EXPECT_TRUE(s->isOn());
    s->setOn(false);  // without animation: at once, and reported
    EXPECT_FLOAT_EQ(s->getSwitchSprite()->getSliderXPosition(), -30);
    EXPECT_EQ(recorder->events.size(), 1u);
}

}  // namespace
