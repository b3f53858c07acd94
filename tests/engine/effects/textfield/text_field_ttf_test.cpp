// The text field as a node: what its label shows, the cursor label, and the placeholder drawn in
// its own colour (by pixels read back).
#include <gtest/gtest.h>

#include <string>

#include "engine/base/CCArray.h"
#include "engine/effects/textfield/CCTextFieldTTF.h"
#include "engine/input/CCIMEDispatcher.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using render_test::Pixel;

class TextFieldTTFTest : public render_test::RenderTest {
protected:
    // What the label draws, not the input.
    static std::string shown(q2d::CCTextFieldTTF* field) { return field->q2d::CCLabelTTF::getString(); }

    // Counts the pixels mostly of one colour.
    static int inked(q2d::CCRenderTexture* target, bool red) {
        int count = 0;
        for (const Pixel& p : pixels(target)) {
            if (p[3] < 128) continue;
            if (red ? (p[0] > 150 && p[1] < 80) : (p[1] > 150 && p[0] < 80)) ++count;
        }
        return count;
    }
};

TEST_F(TextFieldTTFTest, TheLabelShowsThePlaceholderTheTextOrItsBullets) {
    q2d::CCTextFieldTTF* field = q2d::CCTextFieldTTF::textFieldWithPlaceHolder("Name", "Helvetica", 12);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(shown(field), "Name");
    EXPECT_STREQ(field->getString(), "");

    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(shown(field), "Name_");
    q2d::CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("abc", 3);
    EXPECT_STREQ(field->getString(), "abc");
    EXPECT_EQ(shown(field), "abc_");
    field->setIsPassword(true);
    EXPECT_EQ(shown(field), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2_");
    field->detachWithIME();
    EXPECT_EQ(shown(field), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

    // setString is the input, shown as the display rules say.
    field->setIsPassword(false);
    field->setString("xy");
    EXPECT_EQ(field->getCharCount(), 2);
    EXPECT_EQ(shown(field), "xy");
}

TEST_F(TextFieldTTFTest, TheCursorLabelFollowsTheTextWhileFocused) {
    q2d::CCTextFieldTTF* field = q2d::CCTextFieldTTF::textFieldWithPlaceHolder("Name", "Helvetica", 12);
    ASSERT_NE(field, nullptr);
    field->setCursor();
    ASSERT_EQ(field->getChildrenCount(), 1u);
    auto* cursor = static_cast<q2d::CCNode*>(field->getChildren()->lastObject());
    ASSERT_NE(cursor, nullptr);
    EXPECT_FALSE(cursor->isVisible());
    field->attachWithIME();
    // With a cursor label there is no "_" mark.
    EXPECT_EQ(shown(field), "Name");
    EXPECT_TRUE(cursor->isVisible());
    EXPECT_FLOAT_EQ(cursor->getPositionX(), 0.0f);
    field->setString("WWW");
    EXPECT_NEAR(cursor->getPositionX(), field->getTextWidth("WWW") / 2.0f, 0.01f);
    EXPECT_GT(cursor->getPositionX(), 0.0f);
    field->detachWithIME();
    EXPECT_FALSE(cursor->isVisible());
    // As when the field leaves its scene: the cursor's blinking stops and lets it go.
    field->cleanup();
}

TEST_F(TextFieldTTFTest, AnEmptyFieldDrawsItsPlaceholderInThePlaceholderColour) {
    q2d::CCTextFieldTTF* field = q2d::CCTextFieldTTF::textFieldWithPlaceHolder("MMM", "DejaVu Sans", 20);
    ASSERT_NE(field, nullptr);
    field->setColor(q2d::ccc3(0, 255, 0));
    field->setColorSpaceHolder(q2d::ccc3(255, 0, 0));
    field->setPosition(q2d::CCPoint(32, 32));

    q2d::CCRenderTexture* empty = render({field});
    ASSERT_NE(empty, nullptr);
    EXPECT_GT(inked(empty, true), 10);
    EXPECT_EQ(inked(empty, false), 0);
    // The label's own colour is back after the draw.
    EXPECT_EQ(field->getColor().g, 255);

    field->setString("MMM");
    q2d::CCRenderTexture* typed = render({field});
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(inked(typed, true), 0);
    EXPECT_GT(inked(typed, false), 10);
}

}  // namespace
