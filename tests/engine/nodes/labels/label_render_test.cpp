// Labels drawn and read back by pixels: a system-font label's size and alignment, a character
// map's cells, and a bitmap font's kerning and line break from a small font written here.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/nodes/labels/CCBMFontConfiguration.h"
#include "engine/nodes/labels/CCLabelAtlas.h"
#include "engine/nodes/labels/CCLabelBMFont.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCSize;


// The leftmost and rightmost columns with any ink, or (-1, -1).
std::pair<int, int> inkColumns(const std::vector<Pixel>& all, int width) {
    // Both stay -1 until an inked pixel is found; only the alpha byte is tested.
    int first = -1;
    int last = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i][3] == 0) continue;
        // Pixels are stored row by row, so the column is the index modulo the width.
        const int x = int(i % size_t(width));
        if (first < 0 || x < first) first = x;
        if (x > last) last = x;
    }
    return {first, last};
}

class TTFLabelTest : public RenderTest {};

TEST_F(TTFLabelTest, SizeFollowsTheFontSizeAndScale) {
    q2d::CCLabelTTF* small = q2d::CCLabelTTF::create("Hg", "Helvetica", 10);
    q2d::CCLabelTTF* large = q2d::CCLabelTTF::create("Hg", "Helvetica", 20);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(small->getContentSize().height, 0.0f);
    // Doubling the font size roughly doubles the height, within 3 pixels.
    EXPECT_NEAR(large->getContentSize().height, 2 * small->getContentSize().height, 3.0f);
    EXPECT_GT(large->getContentSize().width, small->getContentSize().width);

    // At a content scale of 2 the texture has twice the pixels of the points it covers.
    director->setContentScaleFactor(2.0f);
    q2d::CCLabelTTF* sharp = q2d::CCLabelTTF::create("Hg", "Helvetica", 20);
    ASSERT_NE(sharp, nullptr);
    const CCSize pixels = sharp->getTexture()->getContentSizeInPixels();
    EXPECT_FLOAT_EQ(sharp->getContentSize().width, pixels.width / 2);
    EXPECT_FLOAT_EQ(sharp->getContentSize().height, pixels.height / 2);
    EXPECT_NEAR(pixels.height, 2 * large->getContentSize().height, 3.0f);
}

TEST_F(TTFLabelTest, InkLiesWhereTheBoxAlignmentPutsIt) {
    struct CASE {
        q2d::CCTextAlignment alignment;
        int minLeft;
        int maxLeft;
        int minRight;
        int maxRight;
    };
    // A 60-point box at x 2..62; the text "I" is a few pixels wide.
    const CASE cases[] = {{q2d::kCCTextAlignmentLeft, 2, 8, 2, 14},
                          {q2d::kCCTextAlignmentCenter, 24, 32, 30, 40},
                          {q2d::kCCTextAlignmentRight, 46, 61, 55, 61}};
    // The box's left edge is at x 2 through the anchor (0, 0). Left text stays near 2, centred
    // text falls around the box's middle at 32, and right text stays at or before column 61,
    // inside the box's edge at 62.
    for (const CASE& c : cases) {
        q2d::CCLabelTTF* label = q2d::CCLabelTTF::create("I", "Helvetica", 16, CCSize(60, 24), c.alignment);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->getContentSize().equals(CCSize(60, 24)));
        label->setAnchorPoint(CCPoint(0, 0));
        label->setPosition(CCPoint(2, 20));
        // The render is kWindow pixels wide, and that width turns pixel indexes back into columns.
        const auto [left, right] = inkColumns(pixels(render({label})), int(kWindow));
        EXPECT_GE(left, c.minLeft) << c.alignment;
        EXPECT_LE(left, c.maxLeft) << c.alignment;
        EXPECT_GE(right, c.minRight) << c.alignment;
        EXPECT_LE(right, c.maxRight) << c.alignment;
    }
}

TEST_F(TTFLabelTest, RendersOnlyRealChanges) {
    q2d::CCLabelTTF* label = q2d::CCLabelTTF::create("", "Helvetica", 20);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(0, 0)));
    label->setFontSize(30);  // stored, nothing rendered while the string is empty
    EXPECT_TRUE(label->getContentSize().equals(CCSize(0, 0)));
    // The first non-empty string renders at the stored size of 30, which is why the height is
    // above 20.
    label->setString("A");
    const float height = label->getContentSize().height;
    EXPECT_GT(height, 20.0f);
    q2d::CCTexture2D* texture = label->getTexture();
    // The same string, or the same zero dimensions, keeps the texture, so nothing is rendered
    // again.
    label->setString("A");
    EXPECT_EQ(label->getTexture(), texture);
    label->setDimensions(CCSize(0, 0));
    EXPECT_EQ(label->getTexture(), texture);
    // New dimensions render again, and the content size becomes the box.
    label->setDimensions(CCSize(40, 50));
    EXPECT_NE(label->getTexture(), texture);
    EXPECT_TRUE(label->getContentSize().equals(CCSize(40, 50)));
    label->setDimensions(CCSize(40, 60));  // the same width, a new height
    EXPECT_TRUE(label->getContentSize().equals(CCSize(40, 60)));
    // Broken UTF-8 is repaired, not refused.
    label->setString("A\xC3");
    EXPECT_STREQ(label->getString(), "A\xEF\xBF\xBD");
}

TEST_F(TTFLabelTest, DefinitionEffectsOnlyLogAndAreReportedOff) {
    q2d::_ccFontDefinition definition;
    definition.m_fontName = "Helvetica";
    definition.m_fontSize = 12;
    definition.m_shadowEnabled = true;
    definition.m_strokeEnabled = true;
    q2d::CCLabelTTF* label = nullptr;
    const std::string log = captured([&] { label = q2d::CCLabelTTF::createWithFontDefinition("x", definition); });
    ASSERT_NE(label, nullptr);
    // Enabling shadow and stroke logs the unsupported message three times; the label is still
    // made.
    EXPECT_EQ(occurrences(log, "Currently only supported on iOS and Android!"), 3);
    // The reported definition shows both effects off and a fill with red 255; the test deletes it,
    // so the caller owns it.
    q2d::_ccFontDefinition* reported = label->getTextDefinition();
    EXPECT_FALSE(reported->m_shadowEnabled);
    EXPECT_FALSE(reported->m_strokeEnabled);
    EXPECT_EQ(reported->m_fontFillColor.r, 255);
    EXPECT_EQ(reported->m_fontSize, 12);
    delete reported;
}

class AtlasLabelTest : public RenderTest {
protected:
    // A 16 x 8 map of 4 x 4 cells, two rows of four: each cell one colour.
    q2d::CCTexture2D* map() {
        // Eight colours, one per cell, row by row: the pixel (x, y) falls in cell (y / 4) * 4 + x
        // / 4, so (5, 6) is cell 5, magenta.
        const Pixel colours[8] = {kRed, kGreen, kBlue, Pixel{255, 255, 0, 255},
                                  Pixel{0, 255, 255, 255}, Pixel{255, 0, 255, 255}, Pixel{128, 128, 128, 255},
                                  Pixel{255, 255, 255, 255}};
        std::vector<Pixel> rows;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) rows.push_back(colours[(y / 4) * 4 + x / 4]);
        return texture(rows, 16);
    }
};

TEST_F(AtlasLabelTest, EachCharacterShowsItsCell) {
    q2d::CCLabelAtlas* label = new q2d::CCLabelAtlas();
    // With '0' as the first character, '5' picks cell 5 and '2' cell 2; two 4-point cells give 8 x
    // 4. Made with new, the label goes to the pool only once init has succeeded.
    ASSERT_TRUE(label->initWithString("52", map(), 4, 4, '0'));
    label->autorelease();
    EXPECT_TRUE(label->getContentSize().equals(CCSize(8, 4)));
    EXPECT_EQ(label->getQuadsToDraw(), 2u);
    label->setAnchorPoint(CCPoint(0, 0));
    label->setPosition(CCPoint(0, 0));
    q2d::CCRenderTexture* target = render({label});
    // '5' is row 1, column 1 (magenta); '2' is row 0, column 2 (blue).
    EXPECT_EQ(pixel(target, 2, 2), (Pixel{255, 0, 255, 255})) << describe(pixel(target, 2, 2));
    EXPECT_EQ(pixel(target, 6, 2), kBlue) << describe(pixel(target, 6, 2));
    // x 9 lies past the second cell, which ends at x 8.
    EXPECT_EQ(pixel(target, 9, 2), kClear);

    // Longer text grows the atlas; an empty one draws nothing but keeps the cell height.
    label->setString("01234567");
    EXPECT_TRUE(label->getContentSize().equals(CCSize(32, 4)));
    // x 30 falls in the eighth cell, 28 to 31, which shows '7', cell 7, white.
    EXPECT_EQ(pixel(render({label}), 30, 1), (Pixel{255, 255, 255, 255}));
    label->setString("");
    EXPECT_TRUE(label->getContentSize().equals(CCSize(0, 4)));
    EXPECT_EQ(label->getQuadsToDraw(), 0u);
}

TEST_F(AtlasLabelTest, AMapNarrowerThanACellIsRefused) {
    q2d::CCLabelAtlas* label = new q2d::CCLabelAtlas();
    // A 17-wide cell does not fit the 16-wide map, so init fails with a log line; the label was
    // never autoreleased, so it is released by hand.
    const std::string log = captured([&] { EXPECT_FALSE(label->initWithString("1", map(), 17, 4, '0')); });
    EXPECT_NE(log.find("smaller than one"), std::string::npos) << log;
    label->release();
    label = new q2d::CCLabelAtlas();
    // 16 x 8 covers the whole map and is accepted as a single cell.
    EXPECT_TRUE(label->initWithString("1", map(), 16, 8, '0'));  // exactly one cell
    label->release();
}

TEST_F(AtlasLabelTest, APropertyListNamesTheMapBesideItAndScalesTheCells) {
    quorvex_test::TempDir dir;
    // A 16 x 8 opaque white image, written beside the property lists.
    std::vector<unsigned char> rgba(16 * 8 * 4, 255);
    auto* image = new q2d::CCImage();
    ASSERT_TRUE(image->initWithImageData(rgba.data(), int(rgba.size()), q2d::CCImage::kFmtRawData, 16, 8, 8));
    ASSERT_TRUE(image->saveToFile(dir.file("map.png").c_str(), false));
    image->release();
    // Writes a property list naming the given map, with 8 x 8 items and first character 48, the
    // code of '0'.
    auto write = [&](const char* name, const char* map) {
        std::ofstream(dir.file(name)) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                         "<key>version</key><integer>1</integer>"
                                         "<key>textureFilename</key><string>"
                                      << map
                                      << "</string><key>itemWidth</key><integer>8</integer>"
                                         "<key>itemHeight</key><integer>8</integer>"
                                         "<key>firstChar</key><integer>48</integer></dict></plist>\n";
    };
    write("good.plist", "map.png");
    write("climb.plist", "../map.png");
    director->setContentScaleFactor(2.0f);
    q2d::CCLabelAtlas* label = q2d::CCLabelAtlas::create("01", dir.file("good.plist").c_str());
    ASSERT_NE(label, nullptr);
    // 8-pixel cells are 4 points at a content scale of 2.
    EXPECT_TRUE(label->getContentSize().equals(CCSize(8, 4)));
    // A map named through ".." lies outside the list's folder, so it is refused with a log line
    // and no label.
    const std::string log = captured([&] { EXPECT_EQ(q2d::CCLabelAtlas::create("0", dir.file("climb.plist").c_str()), nullptr); });
    EXPECT_NE(log.find("outside its folder"), std::string::npos) << log;
}

// A three-glyph font: A red, V green, B blue, each 4 x 8 with an advance of 5; the pair AV
// kerned by -2.
class BMFontLabelTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // When the base skips the test, nothing is written.
        if (IsSkipped()) return;
        // A transparent 16 x 8 page: columns 0 to 3 red for A, 4 to 7 green for V, 8 to 11 blue
        // for B, and 12 to 15 left clear, where the space glyph sits with no size and an advance
        // of 3.
        std::vector<unsigned char> rgba(16 * 8 * 4, 0);
        const Pixel colours[3] = {kRed, kGreen, kBlue};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x) std::copy(colours[x / 4].begin(), colours[x / 4].end(), rgba.begin() + (y * 16 + x) * 4);
        auto* image = new q2d::CCImage();
        ASSERT_TRUE(image->initWithImageData(rgba.data(), int(rgba.size()), q2d::CCImage::kFmtRawData, 16, 8, 8));
        ASSERT_TRUE(image->saveToFile(dir.file("page.png").c_str(), false));
        image->release();
        std::ofstream(dir.file("test.fnt"))
            << "info face=\"Test\" size=8 padding=0,0,0,0\n"
               "common lineHeight=8 base=8 scaleW=16 scaleH=8 pages=1\n"
               "page id=0 file=\"page.png\"\n"
               "chars count=3\n"
               "char id=65 x=0 y=0 width=4 height=8 xoffset=0 yoffset=0 xadvance=5 page=0\n"
               "char id=86 x=4 y=0 width=4 height=8 xoffset=0 yoffset=0 xadvance=5 page=0\n"
               "char id=66 x=8 y=0 width=4 height=8 xoffset=0 yoffset=0 xadvance=5 page=0\n"
               "char id=32 x=12 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=3 page=0\n"
               "kernings count=1\n"
               "kerning first=65 second=86 amount=-2\n";
        font = dir.file("test.fnt");
    }
    void TearDown() override {
        // Each test writes its font into a fresh temporary folder, so cached font configurations
        // are dropped after it.
        q2d::FNTConfigRemoveCache();
        RenderTest::TearDown();
    }

    q2d::CCLabelBMFont* label(const char* text) {
        q2d::CCLabelBMFont* made = q2d::CCLabelBMFont::create(text, font.c_str());
        // EXPECT rather than ASSERT, so a failed create is recorded and null is returned for the
        // caller to check; the anchor (0, 0) puts the label's bottom left at its position.
        EXPECT_NE(made, nullptr);
        if (made != nullptr) made->setAnchorPoint(CCPoint(0, 0));
        return made;
    }

    quorvex_test::TempDir dir;
    std::string font;
};

TEST_F(BMFontLabelTest, KerningPullsTheSecondGlyphLeft) {
    q2d::CCLabelBMFont* av = label("AV");
    q2d::CCLabelBMFont* ab = label("AB");
    ASSERT_TRUE(av && ab);
    // AB: 5 + 5 wide; AV: 2 less. The last glyph is narrower than its advance.
    EXPECT_TRUE(ab->getContentSize().equals(CCSize(10, 8)));
    EXPECT_TRUE(av->getContentSize().equals(CCSize(8, 8)));
    q2d::CCRenderTexture* kerned = render({av});
    // A covers x 0 to 3; V starts at 3 and is clear again at 7.
    EXPECT_EQ(pixel(kerned, 1, 4), kRed);
    EXPECT_EQ(pixel(kerned, 3, 4), kGreen);  // V starts at 5 - 2
    EXPECT_EQ(pixel(kerned, 6, 4), kGreen);
    EXPECT_EQ(pixel(kerned, 7, 4), kClear);
    q2d::CCRenderTexture* plain = render({ab});
    // Without kerning, x 4 is the gap between A and B, which starts at 5.
    EXPECT_EQ(pixel(plain, 4, 4), kClear);
    EXPECT_EQ(pixel(plain, 5, 4), kBlue);
    EXPECT_EQ(pixel(plain, 8, 4), kBlue);
}

TEST_F(BMFontLabelTest, ALineFeedStartsALineBelow) {
    q2d::CCLabelBMFont* two = label("A\nB");
    ASSERT_NE(two, nullptr);
    // The width is one advance of 5, and two lines of 8 make 16.
    EXPECT_TRUE(two->getContentSize().equals(CCSize(5, 16)));
    q2d::CCRenderTexture* target = render({two});
    // y 12 lies in the upper line, 8 to 15, and y 4 in the lower; y 17 is above both.
    EXPECT_EQ(pixel(target, 1, 12), kRed);  // first line on top
    EXPECT_EQ(pixel(target, 1, 4), kBlue);
    EXPECT_EQ(pixel(target, 6, 4), kClear);
    EXPECT_EQ(pixel(target, 1, 17), kClear);
}

TEST_F(BMFontLabelTest, BreaksAtSpacesAndAlignsRight) {
    q2d::CCLabelBMFont* text = label("AB AB");
    ASSERT_NE(text, nullptr);
    // "AB" advances to 10 and the space to 13, and the A drawn after it ends at 13 + 4 = 17.
    text->setWidth(13);  // "AB A" would end at 17
    EXPECT_EQ(text->getLaidOutString(), (std::vector<unsigned short>{'A', 'B', '\n', 'A', 'B'}));
    text->setWidth(18);  // exactly fits "AB AB"? no: it ends at 22; "AB A" ends at 17, still one word
    EXPECT_EQ(text->getLaidOutString(), (std::vector<unsigned short>{'A', 'B', '\n', 'A', 'B'}));
    // A line that ends exactly at the width is not broken.
    text->setWidth(22);  // the whole text ends exactly at the width
    EXPECT_EQ(text->getLaidOutString(), (std::vector<unsigned short>{'A', 'B', ' ', 'A', 'B'}));

    q2d::CCLabelBMFont* right = label("AB\nA");
    ASSERT_NE(right, nullptr);
    right->setAlignment(q2d::kCCTextAlignmentRight);
    // The line "A" (4 wide) moves right by 10 - 4; its sprite's tag is its index, 3.
    q2d::CCNode* lone = right->getChildByTag(3);
    ASSERT_NE(lone, nullptr);
    // The position's x is the glyph's centre: half of its width 4 is 2, plus the shift of 6; the
    // inked x 7 lies within 6 to 9.
    EXPECT_FLOAT_EQ(lone->getPosition().x, 2 + 6);
    EXPECT_EQ(pixel(render({right}), 7, 4), kRed);
}

TEST_F(BMFontLabelTest, AGlyphWiderThanTheWidthStandsAloneWithoutHanging) {
    q2d::CCLabelBMFont* text = label("AAB");
    ASSERT_NE(text, nullptr);
    text->setLineBreakWithoutSpace(true);
    // A width of 3 is less than any glyph's width of 4, so each glyph takes a line of its own:
    // three lines of 8 give a height of 24, and the width is one advance of 5.
    text->setWidth(3);
    EXPECT_EQ(text->getLaidOutString(), (std::vector<unsigned short>{'A', '\n', 'A', '\n', 'B'}));
    EXPECT_TRUE(text->getContentSize().equals(CCSize(5, 24)));
}

TEST_F(BMFontLabelTest, MissingCharactersAndBrokenUtf8AreLoggedAndSkipped) {
    q2d::CCLabelBMFont* text = nullptr;
    const std::string log = captured([&] { text = label("A\xC3" "B"); });
    ASSERT_NE(text, nullptr);
    // The broken byte is replaced in the stored string; the font has no glyph for the replacement,
    // so it is logged and skipped.
    EXPECT_STREQ(text->getString(), "A\xEF\xBF\xBD" "B");
    EXPECT_NE(log.find("Attempted to use character not defined in this bitmap: 65533"), std::string::npos) << log;
    // The replacement mark takes no room: A then B.
    EXPECT_TRUE(text->getContentSize().equals(CCSize(10, 8)));
}

TEST_F(BMFontLabelTest, FontsAreSharedAndRefusedFilesGiveNoLabel) {
    q2d::CCLabelBMFont* first = label("A");
    q2d::CCLabelBMFont* second = label("B");
    ASSERT_TRUE(first && second);
    // Both labels load the same file, and the cache gives them one shared configuration.
    EXPECT_EQ(first->getConfiguration(), second->getConfiguration());

    // A kerning first of 70000 is past the 65535 id limit, so the font is refused and no label is
    // made.
    std::ofstream(dir.file("bad.fnt")) << "page id=0 file=\"page.png\"\nkerning first=70000 second=1 amount=1\n";
    q2d::CCLabelBMFont* bad = nullptr;
    const std::string log = captured([&] { bad = q2d::CCLabelBMFont::create("A", dir.file("bad.fnt").c_str()); });
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(log.find("Impossible to create font"), std::string::npos) << log;
    // A missing file yields no configuration.
    EXPECT_EQ(q2d::FNTConfigLoadFile(dir.file("missing.fnt").c_str()), nullptr);

    // Purging the cache leaves labels their font; the next load reads the file again.
    q2d::CCBMFontConfiguration* held = first->getConfiguration();
    q2d::FNTConfigRemoveCache();
    // The label keeps its configuration through the purge, and loading the file again still yields
    // one.
    EXPECT_EQ(first->getConfiguration(), held);
    EXPECT_NE(q2d::FNTConfigLoadFile(font.c_str()), nullptr);
}

}  // namespace
