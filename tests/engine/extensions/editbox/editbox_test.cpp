// The edit box: its frame around the text field, settings passed on to the text-entry
// implementation only when complete, nested hiding, and a tap that doesn't zoom.
#include "engine/extensions/CCScale9Sprite.h"
#include "engine/extensions/editbox/CCEditBox.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/platform/window/CCEditBoxImplImGui.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using namespace q2d::extension;
using q2d::CCPoint;
using q2d::CCSize;

// Every box is framed by a nine-slice sprite cut from a dark 12 x 12 square.
class EditBoxTest : public ControlTest {
protected:
    CCEditBox* field(float width = 40, float height = 10, float border = 2) {
        q2d::CCSpriteFrame* frame = q2d::CCSpriteFrame::createWithTexture(
            texture(std::vector<Pixel>(12 * 12, Pixel{40, 40, 40, 255}), 12), q2d::CCRect(0, 0, 12, 12));
        CCEditBox* box = CCEditBox::create(CCSize(width, height), border, CCScale9Sprite::createWithSpriteFrame(frame));
        EXPECT_NE(box, nullptr);
        return box;
    }
    // The static_cast relies on the box's implementation being the ImGui one; the tests read its
    // settings straight from it.
    static CCEditBoxImplImGui* impl(CCEditBox* box) { return static_cast<CCEditBoxImplImGui*>(box->getImpl()); }
};

TEST_F(EditBoxTest, TheFrameIsThreeBordersWiderEachSideAndOneHigher) {
    CCEditBox* box = field(300, 40, 5);
    // Width 300 + 2 x 3 x 5 = 330, and height 40 + 2 x 5 = 50. The background takes the same size.
    EXPECT_TRUE(box->getContentSize().equals(CCSize(330, 50)));
    EXPECT_TRUE(box->getBackgroundSprite()->getContentSize().equals(CCSize(330, 50)));
    box->setTextfieldSize(CCSize(100, 20), 1);
    // With a border of 1: 100 + 6 = 106 and 20 + 2 = 22.
    EXPECT_TRUE(box->getContentSize().equals(CCSize(106, 22)));
}

TEST_F(EditBoxTest, FontSettingsReachTheImplementationOnlyWhenComplete) {
    CCEditBox* box = field();
    const int before = impl(box)->getFontSize();
    box->setFontSize(31);
    // A size with no font name is held back from the implementation.
    EXPECT_EQ(impl(box)->getFontSize(), before);
    box->setFontName("Helvetica");
    // Setting the name passes the held size along with it.
    EXPECT_EQ(impl(box)->getFontSize(), 31);

    box->setPlaceHolder("Name");
    // A null placeholder is ignored, so both the box and the implementation keep "Name".
    box->setPlaceHolder(nullptr);
    EXPECT_EQ(impl(box)->getPlaceHolder(), "Name");
    EXPECT_STREQ(box->getPlaceHolder(), "Name");
    box->setInputFlag(kEditBoxInputFlagPassword);
    EXPECT_EQ(impl(box)->getInputFlag(), 0);
    // The text is what the implementation holds, not what was last set.
    box->setText("typed elsewhere");
    EXPECT_STREQ(box->getText(), impl(box)->getText());
}

TEST_F(EditBoxTest, HidingNestsAndShowingAnUnhiddenBoxDoesNothing) {
    CCEditBox* box = field();
    // Showing a box that was never hidden leaves no count behind, so one hide later needs just one
    // show.
    box->setVisible(true);
    EXPECT_TRUE(box->isVisible());
    box->setVisible(false);
    box->setVisible(false);
    box->setVisible(true);
    // Two hides need two shows; one show still leaves the box hidden.
    EXPECT_FALSE(box->isVisible());
    box->setVisible(true);
    EXPECT_TRUE(box->isVisible());
}

TEST_F(EditBoxTest, DisablingReachesTheImplementationAndATapDoesNotZoom) {
    CCEditBox* box = running(field());
    box->setPosition(CCPoint(32, 32));
    box->setEnabled(false);
    // Disabling the box is passed on to the implementation, and enabling it again is too.
    EXPECT_FALSE(impl(box)->isEnabled());
    box->setEnabled(true);
    EXPECT_TRUE(impl(box)->isEnabled());
    listen(box, CCControlEventTouchUpInside);
    press(32, 32);
    step(0.1f);
    // A tenth of a second of frames with the finger down leaves the scale at 1.
    EXPECT_FLOAT_EQ(box->getScale(), 1.0f);
    release(32, 32);
    // The release at the same point still sends TouchUpInside once.
    EXPECT_EQ(recorder->events.size(), 1u);
}

}  // namespace
