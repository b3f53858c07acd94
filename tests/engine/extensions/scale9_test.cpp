// The nine-slice sprite by pixels: the corners keep their size at every size the node is drawn
// at, the edges and centre stretch, and a node smaller than its corners lets them overlap.
#include "engine/extensions/CCScale9Sprite.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "tests/engine/extensions/control_fixture.h"

namespace {

using namespace control_test;
using q2d::CCPoint;
using q2d::CCRect;
using q2d::CCSize;
using q2d::extension::CCScale9Sprite;

// Six distinct colours, so each drawn pixel shows which slice it came from.
const Pixel kTopLeft{255, 0, 0, 255};
const Pixel kTopRight{255, 255, 0, 255};
const Pixel kBottomLeft{255, 0, 255, 255};
const Pixel kBottomRight{0, 255, 255, 255};
const Pixel kEdge{0, 255, 0, 255};
const Pixel kCentre{0, 0, 255, 255};

class Scale9Test : public ControlTest {
protected:
    // 30 x 30: 10-pixel corners of four colours, green edges, a blue centre.
    q2d::CCTexture2D* frameImage() {
        // Built top row first; the rendered target counts rows from the bottom, so the top corners
        // appear at high y.
        std::vector<Pixel> rows;
        for (int y = 0; y < 30; ++y) {      // top row first
            for (int x = 0; x < 30; ++x) {
                // Each pixel falls into one of three 10-pixel bands across and down. Edge colour
                // is the default, and the centre and the four corners replace it.
                const int column = x / 10, row = y / 10;
                Pixel p = kEdge;
                if (column == 1 && row == 1) p = kCentre;
                if (column == 0 && row == 0) p = kTopLeft;
                if (column == 2 && row == 0) p = kTopRight;
                if (column == 0 && row == 2) p = kBottomLeft;
                if (column == 2 && row == 2) p = kBottomRight;
                rows.push_back(p);
            }
        }
        return texture(rows, 30);
    }

    CCScale9Sprite* sliced() {
        q2d::CCSpriteFrame* frame = q2d::CCSpriteFrame::createWithTexture(frameImage(), CCRect(0, 0, 30, 30));
        // No cap insets are given; the tests below expect 10-pixel corners from the 30-pixel
        // image.
        CCScale9Sprite* sprite = CCScale9Sprite::createWithSpriteFrame(frame);
        EXPECT_NE(sprite, nullptr);
        return sprite;
    }
};

struct SIZE_CASE {
    const char* name;
    float width, height;
};

// The slicing fixture, with a size parameter added.
class Scale9Sizes : public Scale9Test, public ::testing::WithParamInterface<SIZE_CASE> {};

TEST_P(Scale9Sizes, CornersStayTenPixelsSquare) {
    // The fixture's SetUp may have skipped, in which case nothing was set up.
    if (IsSkipped()) return;
    const SIZE_CASE& c = GetParam();
    CCScale9Sprite* sprite = sliced();
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setPosition(CCPoint(0, 0));
    sprite->setContentSize(CCSize(c.width, c.height));
    q2d::CCRenderTexture* target = render({sprite});
    // Truncated to whole pixels for indexing the target.
    const int w = int(c.width), h = int(c.height);  // y up: row 0 is the bottom
    // Each corner's own pixels, at its inner edge, and the first pixel past it.
    EXPECT_EQ(pixel(target, 0, 0), kBottomLeft);
    EXPECT_EQ(pixel(target, 9, 9), kBottomLeft);
    EXPECT_EQ(pixel(target, w - 10, 9), kBottomRight);
    EXPECT_EQ(pixel(target, w - 1, 0), kBottomRight);
    EXPECT_EQ(pixel(target, 9, h - 10), kTopLeft);
    EXPECT_EQ(pixel(target, w - 10, h - 10), kTopRight);
    EXPECT_EQ(pixel(target, w - 1, h - 1), kTopRight);
    // Each of these sits one pixel past a corner, on an edge.
    EXPECT_EQ(pixel(target, 10, 9), kEdge);
    EXPECT_EQ(pixel(target, 9, 10), kEdge);
    EXPECT_EQ(pixel(target, w - 11, h - 1), kEdge);
    // The first and last centre pixels, just inside all four corners.
    EXPECT_EQ(pixel(target, 10, 10), kCentre);
    EXPECT_EQ(pixel(target, w - 11, h - 11), kCentre);
    // Nothing beyond the node.
    if (w < 64) {
        EXPECT_EQ(pixel(target, w, 0)[3], 0);
    }
    if (h < 64) {
        EXPECT_EQ(pixel(target, 0, h)[3], 0);
    }
}

// Own30x30 stretches nothing. A 22-pixel side leaves only 2 pixels of edge and centre, 47 is odd,
// and 64 skips the check above the node.
INSTANTIATE_TEST_SUITE_P(Sizes, Scale9Sizes,
                         ::testing::Values(SIZE_CASE{"Own30x30", 30, 30}, SIZE_CASE{"Wide60x22", 60, 22},
                                           SIZE_CASE{"Tall22x64", 22, 64}, SIZE_CASE{"Square47", 47, 47}),
                         [](const ::testing::TestParamInfo<SIZE_CASE>& info) { return info.param.name; });

// At 15 x 15 the corners are not cut: they sit at 0 and 10 and run out to 20, past the content
// size, and the centre is scaled to nothing.
TEST_F(Scale9Test, ANodeSmallerThanItsCornersShowsThemWholeSideBySide) {
    CCScale9Sprite* sprite = sliced();
    ASSERT_NE(sprite, nullptr);
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setContentSize(CCSize(15, 15));
    q2d::CCRenderTexture* target = render({sprite});
    EXPECT_EQ(pixel(target, 9, 9), kBottomLeft);
    EXPECT_EQ(pixel(target, 10, 0), kBottomRight);
    EXPECT_EQ(pixel(target, 19, 19), kTopRight);
    // Nothing is drawn at 20, just past the two whole corners.
    EXPECT_EQ(pixel(target, 20, 20)[3], 0);
    EXPECT_EQ(sprite->getPiece(q2d::extension::kScale9Centre)->getScaleX(), 0.0f);
}

TEST_F(Scale9Test, TheLayoutOfTheStatedCaseAndInsetsOneByOne) {
    CCScale9Sprite* sprite = sliced();
    ASSERT_NE(sprite, nullptr);
    sprite->setContentSize(CCSize(100, 40));
    sprite->visit();
    q2d::CCSprite* centre = sprite->getPiece(q2d::extension::kScale9Centre);
    // The centre is 100 - 20 = 80 wide over a 10-pixel slice, giving 8, and 40 - 20 = 20 high,
    // giving 2.
    EXPECT_FLOAT_EQ(centre->getScaleX(), 8.0f);
    EXPECT_FLOAT_EQ(centre->getScaleY(), 2.0f);
    // The top-right corner sits at the size minus its 10 pixels.
    EXPECT_TRUE(sprite->getPiece(q2d::extension::kScale9TopRight)->getPosition().equals(CCPoint(90, 30)));

    // The inset keeps the node's size; the rest of the image is the centre.
    sprite->setInsetLeft(5);
    // Only the left inset is set, so the cap rect starts at 5, and the other 25 x 30 pixels become
    // the centre.
    EXPECT_TRUE(sprite->getCapInsets().equals(CCRect(5, 0, 25, 30)));
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(100, 40)));
}

TEST_F(Scale9Test, ColourSurvivesARebuildAndAMissingImageIsRefused) {
    CCScale9Sprite* sprite = sliced();
    ASSERT_NE(sprite, nullptr);
    sprite->setColor(q2d::ccc3(255, 0, 0));
    // New insets rebuild the pieces after the colour was set. Each of the nine pieces, tags 0 to
    // 8, must still be red.
    sprite->setCapInsets(CCRect(5, 5, 20, 20));
    for (int tag = 0; tag < 9; ++tag) {
        EXPECT_TRUE(q2d::ccc3BEqual(sprite->getPiece(tag)->getColor(), q2d::ccc3(255, 0, 0))) << tag;
    }
    // The missing path gives null, and the logged text names that path.
    std::string log = captured([] { EXPECT_EQ(CCScale9Sprite::create("no/such/image.png"), nullptr); });
    EXPECT_NE(log.find("no/such/image.png"), std::string::npos);
}

}  // namespace
