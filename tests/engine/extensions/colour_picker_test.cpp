// The colour pickers over a sheet made here: the hue ring's touch band, the field's saturation
// and brightness at the edges of its square, the panel's colour set from outside.
#include <cmath>

#include "engine/extensions/CCControlColourPicker.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;
using q2d::CCRect;

class ColourPickerTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        if (IsSkipped()) return;
        // One grey sheet; each frame a square of its own size.
        sheet = texture(std::vector<Pixel>(256 * 256, Pixel{128, 128, 128, 255}), 256);
        const std::pair<const char*, float> frames[] = {
            {"menuColourPanelBackground.png", 200}, {"huePickerBackground.png", 164}, {"colourPickerBackground.png", 140},
            {"colourPickerOverlay.png", 140},       {"colourPickerShadow.png", 140},  {"colourPicker.png", 12}};
        for (const auto& [name, side] : frames) {
            q2d::CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
                q2d::CCSpriteFrame::createWithTexture(sheet, CCRect(0, 0, side, side)), name);
        }
    }
    q2d::CCSpriteBatchNode* target() { return q2d::CCSpriteBatchNode::createWithTexture(sheet, 29); }
    // A touch at a point of the space the pickers were placed in (the window's, here).
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }
    q2d::CCTexture2D* sheet = nullptr;
};

TEST_F(ColourPickerTest, TheHueRingTakesTouchesOnlyInsideItsBand) {
    CCControlHuePicker* hue = running(CCControlHuePicker::create(target(), CCPoint(-92, -92)));
    listen(hue, CCControlEventValueChanged);
    tap(-10 + 59, 0);  // exactly on the inner edge
    tap(-10 + 80, 0);  // exactly on the outer edge
    EXPECT_TRUE(recorder->events.empty());
    tap(-10 + 60, 0);
    EXPECT_EQ(recorder->events.size(), 1u);
    // Seen from the ring's centre (-10, -10) the touch lies just above the right: hue near 180.
    EXPECT_NEAR(hue->getHue(), 180.0f + std::atan2(10.0f, 60.0f) * 57.29578f, 1e-3);
    hue->setHue(0);  // the knob on the left of the ring
    EXPECT_NEAR(hue->getSlider()->getPositionX(), -10 - (82 - 15), 1e-3);
    EXPECT_NEAR(hue->getSlider()->getPositionY(), -10, 1e-3);
}

TEST_F(ColourPickerTest, TheFieldGivesSaturationAcrossAndBrightnessUp) {
    CCControlSaturationBrightnessPicker* field =
        running(CCControlSaturationBrightnessPicker::create(target(), CCPoint(-72, -72)));
    ASSERT_EQ(field->getBoxSize(), 70);
    const float left = -72 + 35, bottom = -72 + 35;
    tap(left, bottom);
    EXPECT_FLOAT_EQ(field->getSaturation(), 1.0f);
    EXPECT_FLOAT_EQ(field->getBrightness(), 0.0f);
    tap(left + 69, bottom + 34);
    EXPECT_FLOAT_EQ(field->getSaturation(), 1.0f - 69.0f / 70.0f);
    EXPECT_NEAR(field->getBrightness(), 34.0f / 70.0f, 1e-6);
    // A drag beyond the field's circle leaves the knob at its last place inside.
    press(-2, -2);
    move(-2 + 70, -2);  // on the circle
    move(-2 + 300, -2);
    EXPECT_FLOAT_EQ(field->getSlider()->getPositionX(), -2 + 70);
    EXPECT_FLOAT_EQ(field->getSlider()->getPositionY(), -2);
    release(-2 + 300, -2);
    // Placed from a colour beyond the circle, the knob is pulled onto it.
    field->updateDraggerWithHSV(HSV{0, -2, 0.5});
    const CCPoint knob = field->getSlider()->getPosition();
    EXPECT_NEAR(std::hypot(knob.x + 2, knob.y + 2), 70.0f, 1e-3);
}

TEST_F(ColourPickerTest, ThePanelTakesAColourWithoutReportingIt) {
    CCControlColourPicker* panel = running(CCControlColourPicker::create());
    ASSERT_NE(panel->getHuePicker(), nullptr);
    listen(panel, CCControlEventValueChanged);
    panel->setColor(q2d::ccc3(255, 0, 0));
    EXPECT_EQ(panel->getHSV().h, 0);
    EXPECT_EQ(panel->getHSV().s, 1);
    EXPECT_EQ(panel->getHSV().v, 1);
    EXPECT_TRUE(recorder->events.empty());
    q2d::CCSprite* knob = panel->getHuePicker()->getSlider();
    const CCPoint ringCentre = panel->getHuePicker()->getStartPos() + CCPoint(82, 82);
    EXPECT_LT(knob->getPositionX(), ringCentre.x - 60);
    EXPECT_NEAR(knob->getPositionY(), ringCentre.y, 1e-3);

    panel->setEnabled(false);
    EXPECT_EQ(panel->getHuePicker()->getSlider()->getOpacity(), 128);
    EXPECT_EQ(panel->getcolourPicker()->getSlider()->getOpacity(), 128);
}

}  // namespace
