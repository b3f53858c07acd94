// Tiled maps built from TMX text: tiles at chosen cells in the three orientations, the pixels
// they draw, tile editing through sprites and bare quads, and refused edits.
#include <gtest/gtest.h>

#include "engine/base/CCArray.h"
#include "engine/effects/tilemaps/CCTMXTiledMap.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "tests/engine/effects/tilemaps/tmx_fixture.h"

namespace {

using namespace tmx_test;
using render_test::captured;
using render_test::describe;
using q2d::CCPoint;
using q2d::CCTMXLayer;
using q2d::CCTMXTiledMap;

// A 4 by 4 map, top row first.
const std::vector<uint32_t> kGids = {1, 2, 0, 4,  //
                                     3, 0, 0, 0,  //
                                     0, 0, 2, 0,  //
                                     4, 0, 0, 1};

class TmxTiledMapTest : public TmxTest {
protected:
    // Builds the map from TMX text with createWithXML, resolving the tileset image against the
    // fixture's directory; how only picks the encoding of the layer data, so every encoding must
    // decode to the same kGids.
    CCTMXTiledMap* orthogonal(Compression how) {
        return CCTMXTiledMap::createWithXML(
            map("orthogonal", 4, 4, 8, 8, tileset() + layer("ground", 4, 4, data(kGids, how))).c_str(),
            dir.path().c_str());
    }
};

// Runs the same cell-by-cell check once per encoding of the layer data.
class TmxCompressionTest : public TmxTiledMapTest, public ::testing::WithParamInterface<Compression> {};

TEST_P(TmxCompressionTest, GivesTheRightTileAtEachCellAndDrawsItsPixels) {
    CCTMXTiledMap* tiled = orthogonal(GetParam());
    ASSERT_NE(tiled, nullptr);
    CCTMXLayer* ground = tiled->layerNamed("ground");
    ASSERT_NE(ground, nullptr);
    // Four columns of 8 pixels give a content width of 32.
    EXPECT_FLOAT_EQ(tiled->getContentSize().width, 32);
    // kGids holds seven nonzero GIDs (three in row 0, one in row 1, one in row 2, two in row 3),
    // and empty cells get no quad, so the atlas holds 7.
    EXPECT_EQ(ground->getTextureAtlas()->getTotalQuads(), 7u);
    q2d::CCRenderTexture* target = render({tiled});
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // kGids is row-major with the top row first, so cell (3,0) reads index 3, GID 4.
            const uint32_t gid = kGids[size_t(y * 4 + x)];
            EXPECT_EQ(ground->tileGIDAt(CCPoint(float(x), float(y))), gid) << x << "," << y;
            // Row 0 is the top of the map: its pixels are the highest.
            const Pixel drawn = pixel(target, x * 8 + 4, (3 - y) * 8 + 4);
            // GID n draws kTileColour[n - 1]; a GID 0 cell has no quad, so the target stays
            // transparent black there.
            const Pixel expected = gid == 0 ? Pixel{0, 0, 0, 0} : kTileColour[gid - 1];
            EXPECT_EQ(drawn, expected) << x << "," << y << " drew " << describe(drawn);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layers, TmxCompressionTest,
                         ::testing::Values(Compression::kNone, Compression::kGzip, Compression::kZlib),
                         [](const ::testing::TestParamInfo<Compression>& info) {
                             return std::string(info.param == Compression::kNone   ? "Plain"
                                                : info.param == Compression::kGzip ? "Gzip"
                                                                                   : "Zlib");
                         });

TEST_F(TmxTiledMapTest, PlacesTilesByOrientation) {
    // All 100 cells hold GID 1, so every cell has a tile whose position can be asked for.
    const std::vector<uint32_t> gids(100, 1);
    CCTMXTiledMap* ortho = CCTMXTiledMap::createWithXML(
        map("orthogonal", 10, 10, 32, 32, tileset(32, 32) + layer("l", 10, 10, data(gids, Compression::kZlib))).c_str(),
        dir.path().c_str());
    ASSERT_NE(ortho, nullptr);
    CCTMXLayer* layer0 = ortho->layerNamed("l");
    // Orthogonal rows count down from the top: cell (0,0) sits at y (10 - 1) * 32 = 288, and cell
    // (9,9) at x 9 * 32 = 288, y 0.
    EXPECT_TRUE(samePoint(layer0->positionAt(CCPoint(0, 0)), CCPoint(0, 288)));
    EXPECT_TRUE(samePoint(layer0->positionAt(CCPoint(9, 9)), CCPoint(288, 0)));

    CCTMXTiledMap* iso = CCTMXTiledMap::createWithXML(
        map("isometric", 10, 10, 64, 32, tileset(64, 32) + layer("l", 10, 10, data(gids, Compression::kGzip))).c_str(),
        dir.path().c_str());
    ASSERT_NE(iso, nullptr);
    EXPECT_EQ(iso->getMapOrientation(), q2d::CCTMXOrientationIso);
    // Both coordinates are 288 here: nine half-widths of 32 across and eighteen half-heights of 16
    // up.
    EXPECT_TRUE(samePoint(iso->layerNamed("l")->positionAt(CCPoint(0, 0)), CCPoint(288, 288)));

    CCTMXTiledMap* hex = CCTMXTiledMap::createWithXML(
        map("hexagonal", 10, 10, 32, 32, tileset(32, 32) + layer("l", 10, 10, data(gids, Compression::kNone))).c_str(),
        dir.path().c_str());
    ASSERT_NE(hex, nullptr);
    // Hexagonal columns step three quarters of the 32-pixel width, so column 2 lands at x 48, and
    // an even column in row 0 keeps the top y of 288.
    EXPECT_TRUE(samePoint(hex->layerNamed("l")->positionAt(CCPoint(2, 0)), CCPoint(48, 288)));
    EXPECT_TRUE(samePoint(hex->layerNamed("l")->positionAt(CCPoint(1, 0)), CCPoint(24, 272)));  // odd columns sit half a tile lower
    // The last cell of uncompressed data still decodes, so no cell is lost at the end of the
    // stream.
    EXPECT_EQ(hex->layerNamed("l")->tileGIDAt(CCPoint(9, 9)), 1u);
}

TEST_F(TmxTiledMapTest, InsertingBetweenTilesKeepsTheQuadsInCellOrder) {
    CCTMXTiledMap* tiled = orthogonal(Compression::kGzip);
    CCTMXLayer* ground = tiled->layerNamed("ground");
    q2d::CCSprite* tile = ground->tileAt(CCPoint(3, 3));  // the last quad, now a sprite
    ASSERT_NE(tile, nullptr);
    // The atlas index of the last sprite, which must shift when a quad is inserted ahead of it.
    const unsigned before = tile->getAtlasIndex();
    ground->setTileGID(3, CCPoint(2, 0));  // cell 2, between cells 1 and 3
    // Holds the cell index of each quad in atlas order; after the insert the 8 entries stay
    // sorted, with cell 2 third, right after cells 0 and 1.
    const std::vector<unsigned> order = ground->getAtlasIndexArray();
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), 8u);
    EXPECT_EQ(order[2], 2u);
    // The new quad went in before cell 15's, so that sprite moved up one slot.
    EXPECT_EQ(tile->getAtlasIndex(), before + 1);
    // Cell (2,0) is in the top row, and pixel y counts up from the bottom, so it is sampled at y 3
    // * 8 + 4; GID 3 draws blue.
    const Pixel drawn = pixel(render({tiled}), 2 * 8 + 4, 3 * 8 + 4);
    EXPECT_EQ(drawn, kBlue) << describe(drawn);

    ground->removeTileAt(CCPoint(0, 0));
    // Removing cell 0 drops its entry, so cell 1 comes first and the sprite for cell 15 shifts
    // back to its earlier slot.
    EXPECT_EQ(ground->getAtlasIndexArray().front(), 1u);
    EXPECT_EQ(tile->getAtlasIndex(), before);
    EXPECT_EQ(ground->tileGIDAt(CCPoint(0, 0)), 0u);
}

TEST_F(TmxTiledMapTest, ASpriteAskedForTwiceIsTheSameAndTakesLaterChanges) {
    CCTMXTiledMap* tiled = orthogonal(Compression::kZlib);
    CCTMXLayer* ground = tiled->layerNamed("ground");
    q2d::CCSprite* tile = ground->tileAt(CCPoint(0, 0));
    ASSERT_NE(tile, nullptr);
    // A second request returns the sprite already made instead of a new one.
    EXPECT_EQ(ground->tileAt(CCPoint(0, 0)), tile);
    EXPECT_EQ(ground->tileAt(CCPoint(1, 1)), nullptr);  // empty cell
    ground->setTileGID(4, CCPoint(0, 0));
    // The sprite handed out earlier follows the new GID: tile 4's rect starts at (8,8) in the
    // tileset.
    EXPECT_TRUE(samePoint(tile->getTextureRect().origin, CCPoint(8, 8)));
    // Cell (0,0) is sampled at x 4, y 3 * 8 + 4, the top-left tile.
    const Pixel drawn = pixel(render({tiled}), 4, 3 * 8 + 4);
    EXPECT_EQ(drawn, kWhite) << describe(drawn);
    // A bare quad changes too.
    ground->setTileGID(3, CCPoint(3, 0));
    EXPECT_EQ(pixel(render({tiled}), 3 * 8 + 4, 3 * 8 + 4), kBlue);
}

TEST_F(TmxTiledMapTest, FlagsTurnAndFlipTheTileSprite) {
    CCTMXTiledMap* tiled = orthogonal(Compression::kNone);
    CCTMXLayer* ground = tiled->layerNamed("ground");
    q2d::CCSprite* tile = ground->tileAt(CCPoint(0, 0));
    // Diagonal alone turns the sprite 270 degrees and flips it in X.
    ground->setTileGID(2, CCPoint(0, 0), q2d::kCCTMXTileDiagonalFlag);
    EXPECT_FLOAT_EQ(tile->getRotation(), 270);
    EXPECT_TRUE(tile->isFlipX());
    ground->setTileGID(2, CCPoint(0, 0),
                       static_cast<q2d::ccTMXTileFlags>(q2d::kCCTMXTileDiagonalFlag | q2d::kCCTMXTileHorizontalFlag));
    // Diagonal with horizontal gives 90 degrees and no X flip, so the flags combine rather than
    // add up.
    EXPECT_FLOAT_EQ(tile->getRotation(), 90);
    EXPECT_FALSE(tile->isFlipX());
    q2d::ccTMXTileFlags flags{};
    // tileGIDAt splits the flags from the GID: it returns 2 and writes the flags of the last
    // setTileGID into flags.
    EXPECT_EQ(ground->tileGIDAt(CCPoint(0, 0), &flags), 2u);
    EXPECT_EQ(unsigned(flags), unsigned(q2d::kCCTMXTileDiagonalFlag | q2d::kCCTMXTileHorizontalFlag));
}

// The flag bits at their limits: all three at once, and flags over no tile (an empty cell).
TEST_F(TmxTiledMapTest, AllThreeFlagsDecodeAndFlagsWithoutATileLeaveTheCellEmpty) {
    // Every cell starts empty; only the first three cells of the top row carry flag bits.
    std::vector<uint32_t> gids(16, 0);
    // Flag bits over GID 2: tileGIDAt must return 2 and report all three flags.
    gids[0] = 0xE0000002u;
    // The same flag bits with no GID, and below a single flag bit with no GID; both cells must
    // stay empty.
    gids[1] = 0xE0000000u;
    gids[2] = 0x80000000u;
    CCTMXTiledMap* tiled = CCTMXTiledMap::createWithXML(
        map("orthogonal", 4, 4, 8, 8, tileset() + layer("ground", 4, 4, data(gids, Compression::kNone))).c_str(),
        dir.path().c_str());
    ASSERT_NE(tiled, nullptr);
    CCTMXLayer* ground = tiled->layerNamed("ground");
    ASSERT_NE(ground, nullptr);
    q2d::ccTMXTileFlags flags{};
    EXPECT_EQ(ground->tileGIDAt(CCPoint(0, 0), &flags), 2u);
    EXPECT_EQ(unsigned(flags), unsigned(q2d::kCCFlipedAll));
    // One quad: the flagged empty cells draw nothing, and nothing is left that removal can't reach.
    EXPECT_EQ(ground->getTextureAtlas()->getTotalQuads(), 1u);
    // Cells 1 and 2 read as GID 0 and give no sprite, whatever flag bits they carried.
    for (float x : {1.0f, 2.0f}) {
        EXPECT_EQ(ground->tileGIDAt(CCPoint(x, 0), &flags), 0u);
        EXPECT_EQ(ground->tileAt(CCPoint(x, 0)), nullptr);
    }
    // A tile placed in a flagged empty cell gets a quad of its own, and removing it takes the
    // count back to 1.
    ground->setTileGID(3, CCPoint(1, 0));
    EXPECT_EQ(ground->getTextureAtlas()->getTotalQuads(), 2u);
    ground->removeTileAt(CCPoint(1, 0));
    EXPECT_EQ(ground->getTextureAtlas()->getTotalQuads(), 1u);

    q2d::CCSprite* tile = ground->tileAt(CCPoint(0, 0));
    ASSERT_NE(tile, nullptr);
    // All three flags on a sprite give 90 degrees with X flipped and Y not.
    ground->setTileGID(1, CCPoint(0, 0), q2d::kCCFlipedAll);
    EXPECT_FLOAT_EQ(tile->getRotation(), 90);
    EXPECT_TRUE(tile->isFlipX());
    EXPECT_FALSE(tile->isFlipY());
    EXPECT_EQ(ground->tileGIDAt(CCPoint(0, 0), &flags), 1u);
    EXPECT_EQ(unsigned(flags), unsigned(q2d::kCCFlipedAll));
}

TEST_F(TmxTiledMapTest, RefusesEditsOutsideTheLayerAndAfterItsMapIsReleased) {
    CCTMXTiledMap* tiled = orthogonal(Compression::kGzip);
    CCTMXLayer* ground = tiled->layerNamed("ground");
    // Collects the log written while the block runs, so the refusals can be counted.
    const std::string log = captured([&] {
        // Column 4 is past the last column, 3, of the 4 by 4 layer.
        EXPECT_EQ(ground->tileGIDAt(CCPoint(4, 0)), 0u);
        EXPECT_EQ(ground->tileAt(CCPoint(0, -1)), nullptr);
        ground->setTileGID(1, CCPoint(0, 4));
        // A fraction below zero is refused too, making the fourth "is outside the layer" message.
        ground->removeTileAt(CCPoint(-0.5f, 0));
        // After releaseMap the layer keeps no tile data, so both edits that follow log "holds no
        // tiles".
        ground->releaseMap();
        ground->setTileGID(1, CCPoint(0, 0));
        EXPECT_EQ(ground->tileAt(CCPoint(0, 0)), nullptr);
    });
    EXPECT_EQ(render_test::occurrences(log, "is outside the layer"), 4);
    EXPECT_EQ(render_test::occurrences(log, "holds no tiles"), 2);
    // None of the refused edits added or removed a quad: still the 7 of kGids.
    EXPECT_EQ(ground->getTextureAtlas()->getTotalQuads(), 7u);
}

TEST_F(TmxTiledMapTest, SkipsALayerThatHasNothingToDrawWith) {
    // Three layers besides the good one: one holding only zeros, and one whose tiles come from a
    // tileset whose image file is absent.
    const std::string body = tileset() + layer("empty", 2, 2, data({0, 0, 0, 0}, Compression::kNone)) +
                             "<tileset firstgid=\"5\" name=\"gone\" tilewidth=\"8\" tileheight=\"8\"><image "
                             "source=\"missing.png\"/></tileset>" +
                             layer("missing", 2, 2, data({5, 5, 5, 5}, Compression::kNone)) +
                             layer("good", 2, 2, data({1, 1, 1, 1}, Compression::kNone));
    CCTMXTiledMap* tiled = nullptr;
    const std::string log = captured([&] {
        tiled = CCTMXTiledMap::createWithXML(map("orthogonal", 2, 2, 8, 8, body).c_str(), dir.path().c_str());
    });
    ASSERT_NE(tiled, nullptr);
    EXPECT_NE(log.find("TMX Layer 'empty' has no tiles"), std::string::npos);
    EXPECT_EQ(tiled->layerNamed("empty"), nullptr);
    EXPECT_EQ(tiled->layerNamed("missing"), nullptr);
    ASSERT_NE(tiled->layerNamed("good"), nullptr);
    // The good layer's z order is 2, its place among the three layers declared, not among the
    // layers kept.
    EXPECT_EQ(tiled->layerNamed("good")->getZOrder(), 2);
}

TEST_F(TmxTiledMapTest, ALayerDrawsAtMostSixteenBitIndicesWorthOfTiles) {
    // 16384 quads of four vertices use all 65536 sixteen-bit indices; 16385 cells have one tile
    // too many.
    for (unsigned cells : {16384u, 16385u}) {
        const std::vector<uint32_t> gids(cells, 1);
        CCTMXTiledMap* tiled = nullptr;
        const std::string log = captured([&] {
            tiled = CCTMXTiledMap::createWithXML(
                map("orthogonal", int(cells), 1, 8, 8, tileset() + layer("wide", int(cells), 1, data(gids, Compression::kZlib)))
                    .c_str(),
                dir.path().c_str());
        });
        ASSERT_NE(tiled, nullptr);
        CCTMXLayer* wide = tiled->layerNamed("wide");
        EXPECT_EQ(wide->getTextureAtlas()->getTotalQuads(), 16384u);
        // The last cell reads GID 1 only when it fits; the tile beyond the limit reads 0.
        EXPECT_EQ(wide->tileGIDAt(CCPoint(float(cells - 1), 0)), cells == 16384u ? 1u : 0u);
        // The dropped tile is reported once, and only when there is one.
        EXPECT_EQ(render_test::occurrences(log, "1 tiles beyond the 16384 quads"), cells == 16384u ? 0 : 1) << cells;
    }
}

}  // namespace
