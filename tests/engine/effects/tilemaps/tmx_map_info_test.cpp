// The TMX reader: layers, tilesets, objects and properties as read, tile data in its three
// encodings, and the bounds that refuse a bad map.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/effects/tilemaps/CCTMXObjectGroup.h"
#include "engine/effects/tilemaps/CCTMXXMLParser.h"
#include "tests/engine/effects/tilemaps/tmx_fixture.h"

namespace {

using namespace tmx_test;
using render_test::captured;
using q2d::CCTMXLayerInfo;
using q2d::CCTMXMapInfo;
using q2d::CCTMXTilesetInfo;

class TmxMapInfoTest : public TmxTest {
protected:
    // Casts an entry of the layer list; the index must be below the layer count.
    static CCTMXLayerInfo* layerAt(CCTMXMapInfo* info, unsigned index) {
        return static_cast<CCTMXLayerInfo*>(info->getLayers()->objectAtIndex(index));
    }
};

TEST_F(TmxMapInfoTest, ReadsLayersWithTheirVisibilityOpacityAndEncodings) {
    // 0x80000002 has its high bit set; the reader keeps the raw word, flag included, in m_pTiles.
    const std::vector<uint32_t> gids = {1, 2, 3, 4, 0, 0x80000002u};
    const std::string body = tileset() + layer("plain", 3, 2, data(gids, Compression::kNone)) +
                             layer("gzip", 3, 2, data(gids, Compression::kGzip), " visible=\"0\"") +
                             layer("zlib", 3, 2, data(gids, Compression::kZlib), " opacity=\"0.5\"") +
                             layer("csv", 3, 2, "<data encoding=\"csv\">1,2,3,4,0,0</data>");
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(map("orthogonal", 3, 2, 8, 8, body).c_str(), dir.path().c_str());
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getLayers()->count(), 4u);
    // The three Base64 layers, plain, gzip and zlib, must decode to the same six words.
    for (unsigned i = 0; i < 3; ++i) {
        CCTMXLayerInfo* read = layerAt(info, i);
        ASSERT_NE(read->m_pTiles, nullptr) << read->m_sName;
        EXPECT_EQ(std::vector<uint32_t>(read->m_pTiles, read->m_pTiles + 6), gids) << read->m_sName;
    }
    EXPECT_TRUE(layerAt(info, 0)->m_bVisible);
    EXPECT_FALSE(layerAt(info, 1)->m_bVisible);
    // Opacity 0.5 times 255 is 127.5, stored as 127.
    EXPECT_EQ(layerAt(info, 2)->m_cOpacity, 127);
    EXPECT_EQ(layerAt(info, 3)->m_pTiles, nullptr);  // only Base64 data is read
    auto* set = static_cast<CCTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(0));
    // The image path is joined to the directory passed to formatWithXML.
    EXPECT_EQ(set->m_sSourceImage, dir.path() + "/colours.png");
}

TEST_F(TmxMapInfoTest, ObjectsAreFlippedToTheBottomAndPropertiesFindTheirParent) {
    const std::string body =
        "<properties><property name=\"level\" value=\"3\"/></properties>\n" + tileset() +
        "<tileset firstgid=\"9\" name=\"b\" tilewidth=\"32\" tileheight=\"32\"><tile id=\"2\"><properties>"
        "<property name=\"solid\" value=\"yes\"/></properties></tile></tileset>\n"
        "<objectgroup name=\"things\"><properties><property name=\"kind\" value=\"enemies\"/></properties>"
        "<object name=\"door\" x=\"40\" y=\"32\" width=\"16\" height=\"16\"><properties><property name=\"locked\" "
        "value=\"1\"/></properties></object><object name=\"path\" x=\"0\" y=\"0\"><polygon points=\"0,0 10,5 -3,7\"/>"
        "</object></objectgroup>\n";
    std::string log;
    CCTMXMapInfo* info = nullptr;
    log = captured([&] {
        info = CCTMXMapInfo::formatWithXML((map("orthogonal", 10, 10, 32, 32, body) + "").c_str(), dir.path().c_str());
    });
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(static_cast<q2d::CCString*>(info->getProperties()->objectForKey("level"))->getCString(), "3");
    // Tile properties are keyed by GID: firstgid 9 plus tile id 2 is 11.
    auto* tile = static_cast<q2d::CCDictionary*>(info->getTileProperties()->objectForKey(11));
    ASSERT_NE(tile, nullptr);
    EXPECT_STREQ(tile->valueForKey("solid")->getCString(), "yes");
    auto* group = static_cast<q2d::CCTMXObjectGroup*>(info->getObjectGroups()->objectAtIndex(0));
    EXPECT_STREQ(group->propertyNamed("kind")->getCString(), "enemies");
    // An object's coordinates and its properties land as strings in one dictionary, looked up by
    // the object's name.
    q2d::CCDictionary* door = group->objectNamed("door");
    ASSERT_NE(door, nullptr);
    EXPECT_STREQ(door->valueForKey("x")->getCString(), "40");
    EXPECT_STREQ(door->valueForKey("y")->getCString(), "272");  // 320 - 0 - 32 - 16
    EXPECT_STREQ(door->valueForKey("locked")->getCString(), "1");
    // Polygon points become an array of dictionaries, keeping negative coordinates such as -3 as
    // written.
    auto* points = static_cast<q2d::CCArray*>(group->objectNamed("path")->objectForKey("points"));
    ASSERT_EQ(points->count(), 3u);
    EXPECT_STREQ(static_cast<q2d::CCDictionary*>(points->objectAtIndex(2))->valueForKey("x")->getCString(), "-3");
}

TEST_F(TmxMapInfoTest, AnExternalTilesetTakesTheFirstGidFromTheMapAndCannotNameItself) {
    // The external tileset gives outer.tsx as its own source; the reader logs this and keeps the
    // one tileset rather than loading it again.
    std::ofstream(dir.file("outer.tsx")) << "<?xml version=\"1.0\"?><tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\""
                                         << " source=\"outer.tsx\"><image source=\"colours.png\"/></tileset>";
    const std::string mapFile = dir.file("external.tmx");
    std::ofstream(mapFile) << map("orthogonal", 2, 2, 8, 8, "<tileset firstgid=\"5\" source=\"outer.tsx\"/>\n");
    CCTMXMapInfo* info = nullptr;
    const std::string log = captured([&] { info = CCTMXMapInfo::formatWithTMXFile(mapFile.c_str()); });
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->getTilesets()->count(), 1u);
    auto* set = static_cast<CCTMXTilesetInfo*>(info->getTilesets()->objectAtIndex(0));
    // firstgid comes from the map's tileset element, since the tsx has none.
    EXPECT_EQ(set->m_uFirstGid, 5u);
    EXPECT_EQ(set->m_sName, "ext");
    EXPECT_EQ(set->m_sSourceImage, dir.path() + "/colours.png");
    EXPECT_NE(log.find("names another"), std::string::npos);
}

TEST(TmxTilesetRect, FollowsSpacingAndMarginAndIgnoresFlags) {
    CCTMXTilesetInfo set;
    set.m_uFirstGid = 1;
    set.m_tTileSize = q2d::CCSize(32, 32);
    set.m_uSpacing = 2;
    set.m_uMargin = 1;
    set.m_tImageSize = q2d::CCSize(137, 137);
    // The high bit is ignored, making this GID 5, index 4; a 34-pixel stride (32 plus spacing 2)
    // after the 1-pixel margin fits four tiles across 137 pixels, so index 4 opens row 1 at x 1, y
    // 34 + 1 = 35.
    const q2d::CCRect rect = set.rectForGID(0x80000005u);
    EXPECT_FLOAT_EQ(rect.origin.x, 1);
    EXPECT_FLOAT_EQ(rect.origin.y, 35);
    EXPECT_FLOAT_EQ(rect.size.width, 32);
    // An image narrower than one tile still has one tile a row (no division by zero).
    set.m_tImageSize = q2d::CCSize(10, 10);
    EXPECT_FLOAT_EQ(set.rectForGID(3).origin.y, 2 * 34 + 1);
}

// One broken layer: layerText is the whole layer element, and logged a substring its error must
// leave in the log.
struct BadData {
    const char* name;
    std::string layerText;
    const char* logged;
};

class TmxBadDataTest : public TmxMapInfoTest, public ::testing::WithParamInterface<BadData> {};

// Data that cannot be used leaves the layer without tiles; the map itself is still read.
TEST_P(TmxBadDataTest, LeavesTheLayerWithoutTiles) {
    CCTMXMapInfo* info = nullptr;
    const std::string text = map("orthogonal", 2, 2, 8, 8, tileset() + GetParam().layerText);
    const std::string log = captured([&] { info = CCTMXMapInfo::formatWithXML(text.c_str(), dir.path().c_str()); });
    ASSERT_NE(info, nullptr);
    // The map is still returned; only the broken layer is left with no tiles.
    EXPECT_EQ(layerAt(info, 0)->m_pTiles, nullptr);
    EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
}

// Three GIDs for a 2 by 2 layer fall short with or without compression; a gzip attribute on Base64
// whose bytes are not gzip fails at inflation; empty text decodes to nothing.
INSTANTIATE_TEST_SUITE_P(
    Layers, TmxBadDataTest,
    ::testing::Values(
        BadData{"OneGidShort", layer("l", 2, 2, data({1, 2, 3}, Compression::kNone)), "decode data error"},
        BadData{"OneGidShortCompressed", layer("l", 2, 2, data({1, 2, 3}, Compression::kZlib)), "decode data error"},
        BadData{"NotCompressed", layer("l", 2, 2, "<data encoding=\"base64\" compression=\"gzip\">AQAAAAIAAAADAAAABAAAAA==</data>"),
                "inflate data error"},
        BadData{"EmptyText", layer("l", 2, 2, "<data encoding=\"base64\"></data>"), "decode data error"}),
    [](const ::testing::TestParamInfo<BadData>& info) { return std::string(info.param.name); });

// Four GIDs fill the 2 by 2 layer exactly, and an empty directory is enough since no tileset image
// is named; a 4096 by 4096 layer, 16,777,216 cells, is also read, while one row more is refused
// below.
TEST_F(TmxMapInfoTest, ExactlyAsManyGidsAsCellsIsEnoughAndALayerAtTheSizeBoundIsRead) {
    CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(
        map("orthogonal", 2, 2, 8, 8, layer("l", 2, 2, data({1, 2, 3, 4}, Compression::kGzip))).c_str(), "");
    ASSERT_NE(info, nullptr);
    EXPECT_NE(layerAt(info, 0)->m_pTiles, nullptr);
    // At the bound (no data, so nothing is allocated).
    EXPECT_NE(CCTMXMapInfo::formatWithXML(
                  map("orthogonal", 4096, 4096, 8, 8, "<layer name=\"l\" width=\"4096\" height=\"4096\"/>").c_str(), ""),
              nullptr);
}

// A map refused outright: formatWithXML returns null and logs a line containing refused.
struct BadMap {
    const char* name;
    std::string text;
};

class TmxBadMapTest : public TmxMapInfoTest, public ::testing::WithParamInterface<BadMap> {};

TEST_P(TmxBadMapTest, IsRefusedWithALogLine) {
    CCTMXMapInfo* info = nullptr;
    const std::string log = captured([&] { info = CCTMXMapInfo::formatWithXML(GetParam().text.c_str(), ""); });
    EXPECT_EQ(info, nullptr);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

// Cases: a 4096 by 4097 layer, a negative layer width, a map 65537 tiles wide, a negative tile
// width and a negative tileset spacing.
INSTANTIATE_TEST_SUITE_P(
    Maps, TmxBadMapTest,
    ::testing::Values(
        BadMap{"LayerOneTilePastTheBound",
               map("orthogonal", 4096, 4097, 8, 8, "<layer name=\"l\" width=\"4096\" height=\"4097\"/>")},
        BadMap{"NegativeLayerWidth", map("orthogonal", 2, 2, 8, 8, "<layer name=\"l\" width=\"-1\" height=\"2\"/>")},
        BadMap{"MapSidePastTheBound", map("orthogonal", 65537, 1, 8, 8, "")},
        BadMap{"NegativeTileSize", map("orthogonal", 1, 1, -8, 8, "")},
        BadMap{"NegativeSpacing",
               map("orthogonal", 1, 1, 8, 8, "<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\" spacing=\"-2\"/>")}),
    [](const ::testing::TestParamInfo<BadMap>& info) { return std::string(info.param.name); });

TEST_F(TmxMapInfoTest, UnreadableTextIsNoMapAndAStrayPropertyIsDropped) {
    // Empty text and a missing file give no map at all, unlike a map with a bad layer.
    EXPECT_EQ(CCTMXMapInfo::formatWithXML("", ""), nullptr);
    EXPECT_EQ(CCTMXMapInfo::formatWithTMXFile(dir.file("absent.tmx").c_str()), nullptr);
    const std::string log = captured([] {
        // The property sits directly under map after the layer, not inside a properties element,
        // so it is logged and dropped while the map is still read.
        CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(
            "<map version=\"1.0\"><layer name=\"x\" width=\"1\" height=\"1\"></layer>"
            "<property name=\"a\" value=\"b\"/></map>",
            "");
        // An ASSERT inside the lambda only returns from the lambda; the log check after it still
        // runs.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->getProperties()->count(), 0u);
    });
    EXPECT_EQ(render_test::occurrences(log, "Parent element is unsupported. Cannot add property named 'a'"), 1);
}

}  // namespace
