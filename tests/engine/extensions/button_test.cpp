// The button: its background sized around the title, the title and its colour per state with the
// normal state as fallback, the events of a press, a drag out and back, and the zoom while pressed.
#include "engine/base/CCString.h"
#include "engine/extensions/CCControlButton.h"
#include "engine/extensions/CCScale9Sprite.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;
using q2d::CCSize;

class ButtonTest : public ControlTest {
protected:
    // A 12 by 12 dark grey texture made into a nine-slice sprite, so it can stretch to any size.
    CCScale9Sprite* background() {
        q2d::CCSpriteFrame* frame = q2d::CCSpriteFrame::createWithTexture(
            texture(std::vector<Pixel>(12 * 12, Pixel{40, 40, 40, 255}), 12), q2d::CCRect(0, 0, 12, 12));
        return CCScale9Sprite::createWithSpriteFrame(frame);
    }
    // Keeps the label in a member for later checks and places the button at (32,32), where the
    // tests press.
    CCControlButton* button(const char* title = "Go") {
        label = q2d::CCLabelTTF::create(title, "Helvetica", 12);
        CCControlButton* made = CCControlButton::create(label, background());
        made->setPosition(CCPoint(32, 32));
        return made;
    }
    // The string the title label shows now, which changes with the state.
    const char* shownTitle(CCControlButton* b) { return static_cast<q2d::CCLabelTTF*>(b->getTitleLabel())->getString(); }
    q2d::CCLabelTTF* label = nullptr;
};

TEST_F(ButtonTest, TheBackgroundFramesTheTitleWithItsMargins) {
    CCControlButton* b = button();
    const CCSize labelSize = label->boundingBox().size;
    ASSERT_GT(labelSize.width, 0);
    const CCSize backgroundSize = b->getBackgroundSprite()->getContentSize();
    // The background is 16 wider and 4 taller than the label's box.
    EXPECT_FLOAT_EQ(backgroundSize.width, labelSize.width + 16);
    EXPECT_FLOAT_EQ(backgroundSize.height, labelSize.height + 4);
    EXPECT_TRUE(b->getContentSize().equals(backgroundSize));
    EXPECT_STREQ(b->getTitleForState(CCControlStateNormal)->getCString(), "Go");
    // The title sits at the centre of the background.
    EXPECT_TRUE(label->getPosition().equals(CCPoint(backgroundSize.width / 2, backgroundSize.height / 2)));

    // A preferred width of 200 with no height: as high as the title's box.
    b->setPreferredSize(CCSize(200, 0));
    // Setting a preferred size turns off adjusting the background to the title; a zero size turns
    // it back on.
    EXPECT_FALSE(b->doesAdjustBackgroundImage());
    EXPECT_FLOAT_EQ(b->getBackgroundSprite()->getContentSize().width, 200);
    EXPECT_FLOAT_EQ(b->getBackgroundSprite()->getContentSize().height, labelSize.height);
    b->setPreferredSize(CCSize(0, 0));
    EXPECT_TRUE(b->doesAdjustBackgroundImage());
}

TEST_F(ButtonTest, EachStateShowsItsOwnTitleAndColourOrTheNormalOnes) {
    CCControlButton* b = running(button());
    b->setTitleForState(q2d::CCString::create("Held"), CCControlStateHighlighted);
    b->setTitleColorForState(q2d::ccc3(255, 0, 0), CCControlStateHighlighted);

    // A press at the button's centre highlights it and swaps in the highlighted title and colour.
    press(32, 32);
    EXPECT_EQ(b->getState(), CCControlStateHighlighted);
    EXPECT_STREQ(shownTitle(b), "Held");
    EXPECT_TRUE(q2d::ccc3BEqual(label->getColor(), q2d::ccc3(255, 0, 0)));
    release(32, 32);
    EXPECT_EQ(b->getState(), CCControlStateNormal);
    EXPECT_STREQ(shownTitle(b), "Go");
    // Back to normal, the title colour returns to the default white.
    EXPECT_TRUE(q2d::ccc3BEqual(label->getColor(), q2d::ccWHITE));

    // Disabled has no entries of its own: the normal ones.
    b->setEnabled(false);
    EXPECT_EQ(b->getState(), CCControlStateDisabled);
    EXPECT_STREQ(shownTitle(b), "Go");
    EXPECT_TRUE(q2d::ccc3BEqual(b->getTitleColorForState(CCControlStateDisabled), q2d::ccWHITE));
    // The TTF size also falls back to the normal state's 12.
    EXPECT_FLOAT_EQ(b->getTitleTTFSizeForState(CCControlStateDisabled), 12);
}

TEST_F(ButtonTest, PressDragAndReleaseSendTheirEvents) {
    CCControlButton* b = running(button());
    listen(b);
    const CCSize size = b->getContentSize();
    const float right = 32 + size.width / 2;  // the box's right edge belongs to it

    press(32, 32);
    // A release exactly on the right edge still counts as inside: 1 then 32.
    release(right, 32);
    EXPECT_EQ(recorder->events, (std::vector<CCControlEvent>{1, 32}));

    recorder->events.clear();
    press(32, 32);
    // Half a point past the edge is already outside.
    move(right + 0.5f, 32);
    move(right + 5, 32);
    move(right + 6, 32);
    move(32, 32);
    move(33, 32);
    move(right + 6, 32);
    release(right + 6, 32);
    // Crossing out sends 16 once, each further move outside sends 4, coming back sends 8 and a
    // move inside sends 2; the release outside ends with 64.
    EXPECT_EQ(recorder->events, (std::vector<CCControlEvent>{1, 16, 4, 4, 8, 2, 16, 64}));

    recorder->events.clear();
    press(32, 32);
    cancel(32, 32);
    // A cancel sends 128 and leaves the button unpushed.
    EXPECT_EQ(recorder->events, (std::vector<CCControlEvent>{1, 128}));
    EXPECT_FALSE(b->isPushed());
}

TEST_F(ButtonTest, ADisabledButtonRefusesAndASelectedOneSendsNoDrags) {
    CCControlButton* b = running(button());
    listen(b);
    // A disabled button sends no events at all.
    b->setEnabled(false);
    press(32, 32);
    release(32, 32);
    EXPECT_TRUE(recorder->events.empty());

    b->setEnabled(true);
    b->setSelected(true);
    press(32, 32);
    move(33, 32);
    release(33, 32);
    // Selected, the move inside sends nothing: only the press and the release.
    EXPECT_EQ(recorder->events, (std::vector<CCControlEvent>{1, 32}));
}

TEST_F(ButtonTest, APressZoomsToOnePointOneAndReleaseZoomsBack) {
    CCControlButton* b = running(button());
    press(32, 32);
    step(0.1f);
    // The zoom to 1.1 is done within 0.1 s of the press.
    EXPECT_FLOAT_EQ(b->getScale(), 1.1f);
    release(32, 32);
    step(0.1f);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);

    // With zoom off, a press leaves the scale at 1.
    b->setZoomOnTouchDown(false);
    press(32, 32);
    step(0.1f);
    EXPECT_FLOAT_EQ(b->getScale(), 1.0f);
    release(32, 32);
}

TEST_F(ButtonTest, AButtonWithoutALabelOrBackgroundIsRefused) {
    // create still returns a button here, with no background sprite, and the log names the class.
    std::string log = captured([] { EXPECT_EQ(CCControlButton::create(nullptr, nullptr)->getBackgroundSprite(), nullptr); });
    EXPECT_NE(log.find("CCControlButton"), std::string::npos);
}

}  // namespace
