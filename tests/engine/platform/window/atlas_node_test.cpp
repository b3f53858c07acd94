// The atlas node's tile grid and colour, and the statistics labels drawn from the digit strip;
// headless (the engine's GL table answers without a driver).
#include <gtest/gtest.h>

#include <vector>

#include "engine/platform/window/CCStatsLabels.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/CCAtlasNode.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "tests/engine/platform/window/window_fixture.h"

namespace {

using q2d::CCAtlasNode;
using q2d::CCSize;

TEST(AtlasNodeGrid, WholeTilesAcrossAndDown) {
    struct Case {
        CCSize size;
        unsigned int tileWidth;
        unsigned int tileHeight;
        unsigned int perRow;
        unsigned int perColumn;
    };
    // Whole tiles only, rounded down: 256/30 is 8.53, so 8 across, and 64/30 is 2.13, so 2 down;
    // tiles larger than the size give 0, and a zero tile width gives 0 across while the height
    // still divides.
    const Case cases[] = {
        {CCSize(256, 64), 32, 32, 8, 2},
        {CCSize(256, 64), 30, 30, 8, 2},
        {CCSize(144, 32), 12, 32, 12, 1},
        {CCSize(10, 10), 12, 32, 0, 0},
        {CCSize(256, 64), 0, 32, 0, 2},
    };
    for (const Case& c : cases) {
        // Starting at 99 shows both outputs are written in every case, the zero ones included.
        unsigned int perRow = 99;
        unsigned int perColumn = 99;
        CCAtlasNode::gridForSize(c.size, c.tileWidth, c.tileHeight, &perRow, &perColumn);
        EXPECT_EQ(perRow, c.perRow) << c.tileWidth;
        EXPECT_EQ(perColumn, c.perColumn) << c.tileHeight;
    }
}

class AtlasNodeTest : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The headless GL table answers texture and shader calls without a driver.
        q2d::ccGLSetApi(q2d::ccGLHeadlessApi());
        q2d::ccInstallWindowSeams();
        // 256 by 64 pixels, 4 bytes each, all 255: opaque white.
        const std::vector<unsigned char> pixels(256 * 64 * 4, 255);
        texture = new q2d::CCTexture2D();
        ASSERT_TRUE(texture->initWithData(pixels.data(), q2d::kCCTexture2DPixelFormat_RGBA8888, 256, 64,
                                          CCSize(256, 64)));
    }
    void TearDown() override {
        texture->release();
        q2d::CCTextureCache::purgeSharedTextureCache();
        q2d::CCShaderCache::purgeSharedShaderCache();
        WindowTest::TearDown();
    }
    q2d::CCTexture2D* texture = nullptr;
};

TEST_F(AtlasNodeTest, TheNodeTakesItsGridBlendAndShaderFromTheTexture) {
    auto* node = new CCAtlasNode();
    // 32 by 32 tiles on the 256 by 64 texture make an 8 by 2 grid; 5 is both the atlas capacity
    // and the number of quads drawn.
    ASSERT_TRUE(node->initWithTexture(texture, 32, 32, 5));
    EXPECT_EQ(node->getItemsPerRow(), 8u);
    EXPECT_EQ(node->getItemsPerColumn(), 2u);
    EXPECT_EQ(node->getQuadsToDraw(), 5u);
    EXPECT_EQ(node->getTextureAtlas()->getCapacity(), 5u);
    EXPECT_EQ(node->getTexture(), texture);
    // Straight alpha: blended by its alpha, colour not premultiplied.
    EXPECT_EQ(node->getBlendFunc().src, 0x0302u);
    EXPECT_EQ(node->getBlendFunc().dst, 0x0303u);
    EXPECT_FALSE(node->isOpacityModifyRGB());
    EXPECT_NE(node->getShaderProgram(), nullptr);
    node->release();
}

TEST_F(AtlasNodeTest, ABadTextureOrTileIsRefused) {
    testing::internal::CaptureStdout();
    auto* node = new CCAtlasNode();
    EXPECT_FALSE(node->initWithTexture(nullptr, 32, 32, 5));
    // A zero tile width is refused too, with the same texture that succeeds in the other tests.
    EXPECT_FALSE(node->initWithTexture(texture, 0, 32, 5));
    node->release();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("q2d: Could not initialize CCAtlasNode. Invalid Texture."), std::string::npos);
}

TEST_F(AtlasNodeTest, OpacityModifiesTheColourWhenAsked) {
    auto* node = new CCAtlasNode();
    ASSERT_TRUE(node->initWithTexture(texture, 32, 32, 1));
    node->setOpacityModifyRGB(true);
    node->setOpacity(128);
    node->setColor(q2d::ccColor3B{200, 100, 50});
    EXPECT_EQ(node->getColor().r, 200);
    // Opacity 128 scales each channel by 128/255 and truncates: 200, 100 and 50 become 100, 50 and
    // 25, while getColor keeps the base 200.
    EXPECT_EQ(node->getDisplayedColor().r, 100);
    EXPECT_EQ(node->getDisplayedColor().g, 50);
    EXPECT_EQ(node->getDisplayedColor().b, 25);
    // The colour follows the opacity.
    node->setOpacity(255);
    EXPECT_EQ(node->getDisplayedColor().r, 200);
    // Back to 128 before switching the flag off, so the restore below is tested at half opacity.
    node->setOpacity(128);
    // Switching it off gives the node its base colour back.
    node->setOpacityModifyRGB(false);
    EXPECT_EQ(node->getDisplayedColor().r, 200);
    EXPECT_EQ(node->getDisplayedColor().g, 100);
    EXPECT_EQ(node->getColor().b, 50);
    node->release();
}

TEST(StatsDigitStrip, SevenSegmentDigitsAPointAndASlash) {
    const std::vector<unsigned char> strip = q2d::ccStatsDigitStrip();
    // Every glyph cell sits side by side in one row, so the width is glyph width times count, at 4
    // bytes a pixel.
    const int width = q2d::kStatsGlyphWidth * q2d::kStatsGlyphCount;
    ASSERT_EQ(strip.size(), static_cast<size_t>(width * q2d::kStatsGlyphHeight * 4));
    auto alpha = [&](char glyph, int x, int y) {
        const int left = (glyph - q2d::kStatsFirstGlyph) * q2d::kStatsGlyphWidth;
        // The glyph's cell starts at its offset from the first glyph times the glyph width; byte 3
        // of each RGBA pixel is the alpha.
        return strip[static_cast<size_t>((y * width + left + x) * 4 + 3)];
    };
    // The middle bar: on in 8, off in 0; the upper right bar: on in 1, off in 5.
    EXPECT_EQ(alpha('8', 6, 15), 255);
    EXPECT_EQ(alpha('0', 6, 15), 0);
    EXPECT_EQ(alpha('1', 9, 8), 255);
    EXPECT_EQ(alpha('5', 9, 8), 0);
    EXPECT_EQ(alpha('.', 6, 25), 255);
    EXPECT_EQ(alpha('.', 6, 10), 0);
    // The cells' borders stay clear, so neighbouring glyphs never touch.
    for (int y = 0; y < q2d::kStatsGlyphHeight; ++y) {
        for (char glyph : {'0', '4', '8', '/'}) {
            // Columns 0 and 11 are checked on every row of each sampled glyph.
            EXPECT_EQ(alpha(glyph, 0, y), 0);
            EXPECT_EQ(alpha(glyph, 11, y), 0);
        }
    }
}

TEST_F(AtlasNodeTest, StatisticsLabelsMapCharactersToTilesAndLeaveOthersBlank) {
    q2d::ccInstallStatsLabelSeams();
    q2d::CCNode* labels[3] = {nullptr, nullptr, nullptr};
    // createStatsLabels fills all three slots; labels[0] is the frames-per-second label.
    ASSERT_TRUE(q2d::ccEngineSeams().graphics.createStatsLabels(labels));
    auto* fps = dynamic_cast<q2d::CCStatsLabel*>(labels[0]);
    ASSERT_NE(fps, nullptr);
    EXPECT_STREQ(fps->getString(), "00.0");
    EXPECT_EQ(fps->getItemsPerRow(), 12u);
    EXPECT_TRUE(fps->isIgnoreContentScaleFactor());
    // The strip's texture is cached under kStatsTextureKey in the 16-bit RGBA4444 format.
    EXPECT_EQ(q2d::CCTextureCache::sharedTextureCache()->textureForKey(q2d::kStatsTextureKey)->getPixelFormat(),
              q2d::kCCTexture2DPixelFormat_RGBA4444);

    // Four characters give four quads, each 12 wide, so the content is 48 wide.
    q2d::ccEngineSeams().graphics.setStatsLabelString(labels[2], " 12/");
    auto* draws = static_cast<q2d::CCStatsLabel*>(labels[2]);
    EXPECT_EQ(draws->getQuadsToDraw(), 4u);
    EXPECT_FLOAT_EQ(draws->getContentSize().width, 48.0f);
    const q2d::ccV3F_C4B_T2F_Quad* quads = draws->getTextureAtlas()->getQuads();
    // A space is not in the strip: nothing to see.
    EXPECT_FLOAT_EQ(quads[0].tr.vertices.x, 0.0f);
    // Its quad keeps zero position and texture coordinates.
    EXPECT_FLOAT_EQ(quads[0].tr.texCoords.u, 0.0f);
    // '1' is the fourth tile ('.', '/', '0', '1'), the second character.
    EXPECT_FLOAT_EQ(quads[1].bl.vertices.x, 12.0f);
    EXPECT_FLOAT_EQ(quads[1].tr.vertices.y, 32.0f);
    // Tile 3 of 12 spans u from 3/12 to 4/12; v runs from 0 at the top edge to 1 at the bottom.
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.u, 3.0f / 12.0f);
    EXPECT_FLOAT_EQ(quads[1].tr.texCoords.u, 4.0f / 12.0f);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.v, 1.0f);
    // The last character, '/', is tile 1, so its left edge sits at u 1/12.
    EXPECT_FLOAT_EQ(quads[3].bl.texCoords.u, 1.0f / 12.0f);

    for (q2d::CCNode* label : labels) label->release();
    // Labels are released first, then the stats texture is removed and is gone from the cache.
    q2d::ccEngineSeams().graphics.removeStatsTexture();
    EXPECT_EQ(q2d::CCTextureCache::sharedTextureCache()->textureForKey(q2d::kStatsTextureKey), nullptr);
}

}  // namespace
