// The parallax node moving its children at their ratios, and the TGA tile-map atlas.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/CCArray.h"
#include "engine/effects/tilemaps/CCParallaxNode.h"
#include "engine/effects/tilemaps/CCTileMapAtlas.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "tests/engine/effects/tilemaps/tmx_fixture.h"

namespace {

using namespace tmx_test;
using q2d::CCNode;
using q2d::CCParallaxNode;
using q2d::CCPoint;

TEST(ParallaxNode, MovesEachChildByItsRatioOfTheAbsolutePosition) {
    CCParallaxNode* parallax = new CCParallaxNode();
    CCNode* parent = new CCNode();
    CCNode* slow = new CCNode();
    CCNode* fixed = new CCNode();
    parent->addChild(parallax);
    parallax->setPosition(CCPoint(100, 0));
    parallax->addChild(slow, 0, CCPoint(0.5f, 1), CCPoint(0, 0));
    parallax->addChild(fixed, 1, CCPoint(0, 0), CCPoint(5, 7));
    // Each child ends at its offset, minus the parallax node's absolute position, plus that
    // position times its ratio: slow gets -100 + 100 * 0.5 = -50, fixed gets -100 + 5 = -95 and 7.
    parallax->visit();
    EXPECT_TRUE(samePoint(slow->getPosition(), CCPoint(-50, 0)));
    EXPECT_TRUE(samePoint(fixed->getPosition(), CCPoint(-95, 7)));
    parallax->setPosition(CCPoint(200, 0));
    parallax->visit();
    EXPECT_TRUE(samePoint(slow->getPosition(), CCPoint(-100, 0)));
    parent->setPosition(CCPoint(0, 40));  // ancestors' positions count too
    parallax->visit();
    EXPECT_TRUE(samePoint(slow->getPosition(), CCPoint(-100, 0)));
    // The absolute position is now (200, 40): fixed y is -40 + 7 = -33, while slow's y ratio of 1
    // cancels the parent's 40.
    EXPECT_TRUE(samePoint(fixed->getPosition(), CCPoint(-195, -33)));
    parallax->removeChild(slow, true);
    // Removing a child also drops its entry from the ratio array.
    EXPECT_EQ(parallax->getParallaxArray()->count(), 1u);
    // All four were made with new, so each holds one reference of its own to release.
    parent->release();
    parallax->release();
    slow->release();
    fixed->release();
}

class TileMapAtlasTest : public TmxTest {
protected:
    // An uncompressed 24-bit TGA of the red values, bottom row first.
    std::string writeMap(int width, int height, const std::vector<unsigned char>& reds) {
        // 18-byte header; bytes 12 and 14 hold only the low bytes of width and height, so sides
        // must stay under 256, and byte 16 is the bits per pixel.
        std::vector<unsigned char> bytes(18, 0);
        bytes[2] = 2;
        bytes[12] = static_cast<unsigned char>(width);
        bytes[14] = static_cast<unsigned char>(height);
        bytes[16] = 24;
        // Every pixel gets green 9, which tileAt reports back below.
        for (unsigned char red : reds) {
            bytes.push_back(0);    // blue
            bytes.push_back(9);    // green
            bytes.push_back(red);  // red
        }
        const std::string path = dir.file("map.tga");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        return path;
    }
};

TEST_F(TileMapAtlasTest, DrawsOneQuadPerNonZeroRedAndRefusesEmptyCells) {
    // Bottom row reds 1, 0, 2 and top row 0, 3, 0: three non-zero cells, so three quads.
    const std::string mapFile = writeMap(3, 2, {1, 0, 2, 0, 3, 0});
    q2d::CCTileMapAtlas* atlas =
        q2d::CCTileMapAtlas::create(dir.file("colours.png").c_str(), mapFile.c_str(), 8, 8);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getItemsToRender(), 3);
    EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3u);
    const q2d::ccColor3B cell = atlas->tileAt(CCPoint(2, 0));
    EXPECT_EQ(cell.r, 2);
    EXPECT_EQ(cell.g, 9);
    // Tile 1 is the second of the top row (green); cell (0, 0) is the bottom-left one.
    q2d::CCRenderTexture* target = render({atlas});
    EXPECT_EQ(pixel(target, 4, 4), kGreen);
    EXPECT_EQ(pixel(target, 12, 4), (Pixel{0, 0, 0, 0}));
    // Cell (1, 0) holds red 0 and is refused as empty; (3, 0) lies past the three-column map;
    // neither adds a quad.
    const std::string log = render_test::captured([&] {
        atlas->setTile(q2d::ccColor3B{3, 0, 0}, CCPoint(1, 0));
        atlas->setTile(q2d::ccColor3B{3, 0, 0}, CCPoint(3, 0));
    });
    EXPECT_EQ(render_test::occurrences(log, "Value.r must be non 0."), 1);
    EXPECT_EQ(render_test::occurrences(log, "outside the map"), 1);
    EXPECT_EQ(atlas->getTextureAtlas()->getTotalQuads(), 3u);
    atlas->setTile(q2d::ccColor3B{3, 0, 0}, CCPoint(0, 0));  // tile 3: the white one
    EXPECT_EQ(pixel(render({atlas}), 4, 4), kWhite);
}

}  // namespace
