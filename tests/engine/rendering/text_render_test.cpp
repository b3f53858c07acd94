/*
 * Tests text rasterization through the shared BitmapDC and CCImage::initWithString. It covers
 * measured extents, white images whose alpha carries the glyphs, placement by alignment, wrapping,
 * clipping of tall text, font lookup and fallback, and UTF-8 to UTF-16 conversion. The TextTest
 * fixture adds the assets directory to the search path before each test. Its helpers measure text
 * on the DC returned by sharedBitmapDC and render into an ImagePtr that releases the image when it
 * goes out of scope. Most checks compare ink, found by scanning alpha with inkOf, against measured
 * sizes rather than fixed pixels, so they follow whatever metrics the font gives.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "engine/rendering/BitmapDC.h"
#include "tests/engine/rendering/image_fixtures.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

// CCImage is freed with release() rather than delete, so unique_ptr needs this deleter.
struct ImageDeleter {
    void operator()(CCImage* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<CCImage, ImageDeleter>;

// The path is resolved through the assets search path added in SetUp, and it is also the key
// checked in getLoadedFonts.
const char* const kOswald = "fonts/Oswald-Regular.ttf";

// The rectangle holding every pixel with any alpha; empty when nothing is inked.
struct InkBox {
    // -1 in every field marks an empty box; empty() only needs to check left.
    int left = -1;
    int top = -1;
    int right = -1;  // exclusive
    int bottom = -1;
    bool empty() const { return left < 0; }
};

// Scans rows [fromRow, h), where toRow -1 means the full height, reading the alpha byte at offset
// 3 of each 4-byte pixel. For example, one inked pixel at (5,2) gives {5,2,6,3}.
InkBox inkOf(CCImage* image, int fromRow = 0, int toRow = -1) {
    InkBox box;
    const int w = image->getWidth();
    const int h = toRow < 0 ? image->getHeight() : toRow;
    for (int y = fromRow; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (image->getData()[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0) continue;
            // The first hit seeds the box; otherwise the -1 sentinels would win every min below.
            if (box.empty()) box = {x, y, x + 1, y + 1};
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x + 1);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

class TextTest : public RenderingTest {
protected:
    void SetUp() override {
        RenderingTest::SetUp();
        std::string assets = assetsDirectory();
        // An assert in SetUp stops the test before its body, so later tests never render with a
        // missing font.
        ASSERT_FALSE(assets.empty()) << "the menu font is missing: run scripts/setup";
        utils()->addSearchPath(assets);
    }

    BitmapDC& dc() { return BitmapDC::sharedBitmapDC(); }

    // The DC keeps the last selected font, so each call selects it first. toWide returns a buffer
    // the caller frees with delete[]. A width of 0 means no wrapping, as the wrapping table shows.
    BitmapDC::Size measure(const char* text, const char* font, int size, int width = 0) {
        dc().selectFont(font, size);
        unsigned short* wide = BitmapDC::toWide(text);
        BitmapDC::Size extent = dc().measureText(wide, -1, 0, width);
        delete[] wide;
        return extent;
    }

    // Returns null when initWithString fails, so callers assert on the result. Font "" selects the
    // system default.
    ImagePtr render(const char* text, int width, int height, CCImage::ETextAlign align, const char* font = "",
                    int size = 20) {
        ImagePtr image(new CCImage());
        if (!image->initWithString(text, width, height, align, font, size)) return nullptr;
        return image;
    }
};

// A 0x0 box sizes the image exactly to the measured extent; each text must also leave some ink.
TEST_F(TextTest, ZeroWidthGivesAnImageOfTheMeasuredSize) {
    for (const char* text : {"Hello", "Hello world", "Two\nlines", "Ünïcödé €"}) {
        BitmapDC::Size extent = measure(text, "", 20);
        ASSERT_GT(extent.cx, 0) << text;
        ImagePtr image = render(text, 0, 0, CCImage::kAlignCenter);
        ASSERT_TRUE(image) << text;
        EXPECT_EQ(image->getWidth(), extent.cx) << text;
        EXPECT_EQ(image->getHeight(), extent.cy) << text;
        EXPECT_TRUE(image->hasAlpha());
        EXPECT_FALSE(image->isPremultipliedAlpha());
        EXPECT_FALSE(inkOf(image.get()).empty()) << text;
        // White everywhere; only alpha carries the text.
        for (int i = 0; i < image->getDataLen(); ++i) {
            const unsigned char* p = image->getData() + i * 4;
            ASSERT_TRUE(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) << text << " pixel " << i;
        }
    }
    // Two lines are twice as high as one.
    EXPECT_EQ(measure("Two\nlines", "", 20).cy, 2 * measure("Two", "", 20).cy);
}

// At size 20 a line is at least 20 px tall, and doubling the size doubles the height within 2 px.
// Size 0 behaves like -kDefaultHeight.
TEST_F(TextTest, SizeIsTheEmHeightAndZeroMeansTheDefault) {
    const int line20 = measure("A", "", 20).cy;
    const int line40 = measure("A", "", 40).cy;
    EXPECT_GE(line20, 20);
    EXPECT_NEAR(line40, 2 * line20, 2);
    EXPECT_EQ(measure("A", "", 0).cy, measure("A", "", -BitmapDC::kDefaultHeight).cy);
    // A negative size is the whole line height.
    EXPECT_NEAR(measure("A", "", -30).cy, 30, 1);
}

// One case per alignment, giving how much of the spare width and height the text moves by.
struct AlignCase {
    CCImage::ETextAlign align;
    int xShare;  // spare width moved: 0 none, 1 half, 2 all
    int yShare;
};

TEST_F(TextTest, AlignmentInABoxMovesTheTextByTheSpareSpace) {
    const int width = 200;
    const int height = 100;
    BitmapDC::Size extent = measure("Hi", "", 20);
    ImagePtr reference = render("Hi", width, height, CCImage::kAlignTopLeft);
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->getWidth(), width);
    EXPECT_EQ(reference->getHeight(), height);
    InkBox base = inkOf(reference.get());
    ASSERT_FALSE(base.empty());
    // Spare space is the box minus the measured extent. If "Hi" measured 30x24, spareX would be
    // 170 and spareY 76, so kAlignCenter would shift the ink by 85 and 38.
    const int spareX = width - extent.cx;
    const int spareY = height - extent.cy;
    const AlignCase cases[] = {
        {CCImage::kAlignTopLeft, 0, 0},    {CCImage::kAlignTop, 1, 0},    {CCImage::kAlignTopRight, 2, 0},
        {CCImage::kAlignLeft, 0, 1},       {CCImage::kAlignCenter, 1, 1}, {CCImage::kAlignRight, 2, 1},
        {CCImage::kAlignBottomLeft, 0, 2}, {CCImage::kAlignBottom, 1, 2}, {CCImage::kAlignBottomRight, 2, 2},
    };
    for (const AlignCase& c : cases) {
        ImagePtr image = render("Hi", width, height, c.align);
        ASSERT_TRUE(image);
        InkBox box = inkOf(image.get());
        // Integer halving floors, so an odd spare must be floored the same way by the renderer.
        const int dx = c.xShare == 0 ? 0 : c.xShare == 1 ? spareX / 2 : spareX;
        const int dy = c.yShare == 0 ? 0 : c.yShare == 1 ? spareY / 2 : spareY;
        // std::hex prints the alignment code in failure messages.
        EXPECT_EQ(box.left, base.left + dx) << std::hex << int(c.align);
        EXPECT_EQ(box.top, base.top + dy) << std::hex << int(c.align);
    }
}

// Each line aligns within a block as wide as the widest line. The second line's ink, in rows
// [line, 2*line), is compared with "ii" rendered alone at the left.
TEST_F(TextTest, LinesOfDifferentWidthsAlignEachWithinTheBlock) {
    const BitmapDC::Size wide = measure("WWWWWW", "", 20);
    const BitmapDC::Size narrow = measure("ii", "", 20);
    const int line = wide.cy;
    for (auto [align, share] : {std::pair {CCImage::kAlignTopLeft, 0}, std::pair {CCImage::kAlignTop, 1},
                                std::pair {CCImage::kAlignTopRight, 2}}) {
        ImagePtr image = render("WWWWWW\nii", 0, 0, align);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getWidth(), wide.cx);
        ImagePtr alone = render("ii", 0, 0, CCImage::kAlignTopLeft);
        // If wide measured 90 and narrow 14, the top-center shift would be 38 and the top-right
        // shift 76.
        const int expectedShift = share == 0 ? 0 : share == 1 ? (wide.cx - narrow.cx) / 2 : wide.cx - narrow.cx;
        EXPECT_EQ(inkOf(image.get(), line, 2 * line).left, inkOf(alone.get()).left + expectedShift) << share;
    }
}

struct WrapCase {
    const char* name;
    const char* text;
    // The wrap width, from measured pieces: the width of `widthOf` plus `extra`; none for "".
    const char* widthOf;
    int extra;
    // The lines expected, separated by '|'.
    const char* lines;
};

TEST_F(TextTest, WrappingTable) {
    const WrapCase cases[] = {
        {"fits exactly", "aaa bbb", "aaa bbb", 0, "aaa bbb"},
        {"one pixel short breaks at the space", "aaa bbb", "aaa bbb", -1, "aaa|bbb"},
        {"three words in two lines", "aaa bbb ccc", "aaa bbb", 0, "aaa bbb|ccc"},
        {"a long word breaks between letters", "aaaaaaaa", "aaaa", 0, "aaaa|aaaa"},
        {"spaces at the break are dropped", "aaa      aaa", "aaa", 0, "aaa|aaa"},
        {"a word goes to the next line whole before it is cut", "aa bbbbbbbb", "bbbb", 0, "aa|bbbb|bbbb"},
        {"at least one character a line", "ab", "a", -100, "a|b"},
        {"hard breaks", "a\nb\r\nc\rd", "", 0, "a|b|c|d"},
        {"an empty line counts", "a\n\nb", "", 0, "a||b"},
        {"no width, no wrapping", "aaa bbb ccc", "", 0, "aaa bbb ccc"},
    };
    const int line = measure("a", "", 20).cy;
    for (const WrapCase& c : cases) {
        // The measured width plus extra is clamped to at least 1, so the -100 case still passes a
        // positive width. An empty widthOf gives 0, meaning no wrapping.
        int width = *c.widthOf ? std::max(1, measure(c.widthOf, "", 20).cx + c.extra) : 0;
        int count = 0;
        int widest = 0;
        std::string lines = c.lines;
        // Splits the expected lines on '|', counting the pieces and keeping the widest measured
        // one. For example, "a||b" counts three lines.
        for (size_t start = 0;; ++count) {
            size_t bar = lines.find('|', start);
            std::string piece = lines.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
            widest = std::max(widest, measure(piece.c_str(), "", 20).cx);
            if (bar == std::string::npos) {
                ++count;
                break;
            }
            start = bar + 1;
        }
        BitmapDC::Size extent = measure(c.text, "", 20, width);
        // The wrapped height must be whole lines, and the width must be the widest expected line.
        EXPECT_EQ(extent.cy, count * line) << c.name;
        EXPECT_EQ(extent.cx, widest) << c.name;
    }
}

// Height 0 with a fixed width of 120 lets the image grow to the wrapped text's height.
TEST_F(TextTest, LongTextWrapsIntoSeveralInkedLines) {
    const char* text = "The quick brown fox jumps over the lazy dog near the river bank";
    const int width = 120;
    ImagePtr image = render(text, width, 0, CCImage::kAlignLeft);
    ASSERT_TRUE(image);
    const int line = measure("a", "", 20).cy;
    EXPECT_EQ(image->getWidth(), width);
    // Asserted so the division below is exact and each band is one line.
    ASSERT_EQ(image->getHeight() % line, 0);
    const int lines = image->getHeight() / line;
    EXPECT_GE(lines, 4);
    // Each line-high band must hold some ink, so no wrapped line comes out blank.
    for (int n = 0; n < lines; ++n) EXPECT_FALSE(inkOf(image.get(), n * line, (n + 1) * line).empty()) << n;
    EXPECT_LE(inkOf(image.get()).right, width);
}

TEST_F(TextTest, TextTallerThanTheBoxShowsOnlyWholeLines) {
    const int line = measure("a", "", 20).cy;
    // The box is two and a half lines tall with bottom alignment.
    ImagePtr image = render("one\ntwo\nthree", 100, line * 2 + line / 2, CCImage::kAlignBottom);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getHeight(), line * 2 + line / 2);
    // Drawn from the top, no vertical move; the third line is cut off whole.
    EXPECT_FALSE(inkOf(image.get(), 0, line).empty());
    EXPECT_FALSE(inkOf(image.get(), line, 2 * line).empty());
    EXPECT_TRUE(inkOf(image.get(), 2 * line, image->getHeight()).empty());
}

TEST_F(TextTest, UnknownFontFallsBackToDejaVuSansAndStillInks) {
    ImagePtr image;
    // captureLog returns what was logged while the lambda ran, including the fallback message.
    std::string log = captureLog([&] { image = render("Fallback", 0, 0, CCImage::kAlignCenter, "NoSuchFamily Xyz"); });
    EXPECT_NE(log.find("Can't found font(NoSuchFamily Xyz), use system default"), std::string::npos) << log;
    ASSERT_TRUE(image);
    EXPECT_FALSE(inkOf(image.get()).empty());
    // Read after rendering, so the fallback face is still the one selected on the shared DC.
    EXPECT_EQ(dc().getCurrentFaceName(), "DejaVu Sans");
    // The fallback draws at the same width as the default font at size 20.
    EXPECT_EQ(image->getWidth(), measure("Fallback", "", 20).cx);

    // A font file that is not there falls back the same way.
    log = captureLog([&] { image = render("x", 0, 0, CCImage::kAlignCenter, "fonts/Missing-Bold.ttf"); });
    EXPECT_NE(log.find("Can't found font(fonts/Missing-Bold.ttf)"), std::string::npos) << log;
    ASSERT_TRUE(image);
    EXPECT_FALSE(inkOf(image.get()).empty());
}

TEST_F(TextTest, SystemFamiliesAreFoundByName) {
    EXPECT_TRUE(dc().selectFont("DejaVu Sans", 16));
    // Lower case still matches, so family lookup ignores case.
    EXPECT_TRUE(dc().selectFont("dejavu sans", 17));
    EXPECT_TRUE(dc().selectFont("", 18));
    EXPECT_EQ(dc().getCurrentFaceName(), "DejaVu Sans");
    // The regular face, not a bold or oblique one.
    EXPECT_NE(dc().getCurrentFontFile().find("DejaVuSans.ttf"), std::string::npos) << dc().getCurrentFontFile();
}

TEST_F(TextTest, OswaldIsRegisteredOnceAndSelectedByItsFileName) {
    dc().selectFont(kOswald, 24);
    // The count after the first select is the baseline; loading and selecting the same file again
    // must not add faces.
    const int faces = dc().getPrivateFaceCount();
    EXPECT_GE(faces, 1);
    for (int i = 0; i < 3; ++i) {
        CCImage::loadFontIfNotLoaded(kOswald);
        dc().selectFont(kOswald, 30 + i);
    }
    EXPECT_EQ(dc().getPrivateFaceCount(), faces);
    // Loaded fonts are keyed by the name as given, and the value is a path that ends in the font
    // file.
    ASSERT_EQ(dc().getLoadedFonts().count(kOswald), 1u);
    EXPECT_NE(dc().getLoadedFonts().at(kOswald).find("/fonts/Oswald-Regular.ttf"), std::string::npos);

    EXPECT_TRUE(dc().selectFont(kOswald, 25));
    EXPECT_EQ(dc().getCurrentFaceName(), "Oswald Regular");
    EXPECT_NE(dc().getCurrentFontFile().find("Oswald-Regular.ttf"), std::string::npos);

    // The condensed menu font really is the one drawing: narrower than DejaVu Sans.
    ImagePtr oswald;
    std::string log = captureLog([&] { oswald = render("Settings", 0, 0, CCImage::kAlignCenter, kOswald, 40); });
    EXPECT_EQ(log.find("Can't found font"), std::string::npos) << log;
    ImagePtr dejavu = render("Settings", 0, 0, CCImage::kAlignCenter, "", 40);
    ASSERT_TRUE(oswald && dejavu);
    EXPECT_FALSE(inkOf(oswald.get()).empty());
    // A narrower image shows Oswald drew the text and not the fallback.
    EXPECT_LT(oswald->getWidth(), dejavu->getWidth());
}

TEST_F(TextTest, AFontPreparedAheadIsRegisteredBeforeAnyTextAsksForIt) {
    // A name no other test registers: only the worker can have done it.
    const char* const name = "fonts/../fonts/Oswald-Regular.ttf";
    BitmapDC::prepareAhead(name);
    BitmapDC::prepareAhead("fonts/NeverAsked-Regular.ttf");  // once only: ignored
    // Checked straight after prepareAhead, with no selectFont call on this name in between.
    ASSERT_EQ(dc().getLoadedFonts().count(name), 1u);
    EXPECT_NE(dc().getLoadedFonts().at(name).find("Oswald-Regular.ttf"), std::string::npos);
    EXPECT_EQ(dc().getLoadedFonts().count("fonts/NeverAsked-Regular.ttf"), 0u);
    EXPECT_TRUE(dc().selectFont(name, 20));
    EXPECT_EQ(dc().getCurrentFaceName(), "Oswald Regular");
}

TEST_F(TextTest, StringWidthEstimateAndMeasurement) {
    // With no box, the estimate for three characters at size 10 is expected to be exactly 30.
    EXPECT_FLOAT_EQ(CCImage::calculateStringWidth("abc", kOswald, 10.0f), 30.0f);
    EXPECT_FLOAT_EQ(CCImage::calculateStringWidth("Menu", "", 20.0f, CCSize(0, 0)),
                    static_cast<float>(measure("Menu", "", 20).cx));
    // With the wrap width set to the width of "aaa", the text breaks and the result is the width
    // of the first line.
    const float wrapped = CCImage::calculateStringWidth("aaa bbb", "", 20.0f, CCSize(measure("aaa", "", 20).cx, 0));
    EXPECT_FLOAT_EQ(wrapped, static_cast<float>(measure("aaa", "", 20).cx));
    EXPECT_FLOAT_EQ(CCImage::calculateStringWidth("", "", 20.0f, CCSize(0, 0)), 0.0f);
    // Sizes no font takes fall back to the default one.
    EXPECT_FLOAT_EQ(CCImage::calculateStringWidth("x", "", 1e30f, CCSize(-1e30f, 0)),
                    static_cast<float>(measure("x", "", 0).cx));
}

TEST_F(TextTest, NothingToRenderFails) {
    ImagePtr image(new CCImage());
    // Null text fails, and so does empty text with no box, since there is nothing to size the
    // image by.
    EXPECT_FALSE(image->initWithString(nullptr));
    EXPECT_FALSE(image->initWithString("", 0, 0));
    // An empty text in a box is a transparent box.
    ASSERT_TRUE(image->initWithString("", 30, 10));
    EXPECT_EQ(image->getWidth(), 30);
    EXPECT_TRUE(inkOf(image.get()).empty());
    // A size no font takes renders in the default font.
    std::string fallback =
        captureLog([&] { EXPECT_TRUE(image->initWithString("x", 0, 0, CCImage::kAlignCenter, "", INT_MIN)); });
    EXPECT_NE(fallback.find("Can't found font()"), std::string::npos) << fallback;
    EXPECT_EQ(image->getHeight(), measure("x", "", 0).cy);
    // A box larger than any image is refused, not allocated.
    std::string log = captureLog([&] { EXPECT_FALSE(image->initWithString("x", 100000, 10)); });
    // The refusal is logged, so the test looks for "refused" rather than only the false result.
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

// The extension after the last dot is dropped and the last hyphen becomes a space, while earlier
// hyphens and dots stay. ".ttf" gives "".
TEST(TextNames, FamilyFromFontFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"Oswald-Regular.ttf", "Oswald Regular"}, {"Arial", "Arial"},
        {"Family-Name-Bold.ttf", "Family-Name Bold"}, {"my.font-Light.otf", "my.font Light"},
        {"NoDot-Here", "NoDot Here"}, {".ttf", ""},
    };
    for (const auto& [file, family] : cases) EXPECT_EQ(CCImage::getFontFamilyFromTTFFontFilename(file), family) << file;
}

// Each case pairs UTF-8 bytes with the expected UTF-16 units. Invalid, truncated, overlong and
// surrogate sequences become 0xFFFD, one per byte where the comments say so.
TEST(TextNames, WideConversionReplacesInvalidBytes) {
    struct Case {
        const char* utf8;
        std::vector<unsigned short> utf16;
    };
    const Case cases[] = {
        {"A\xC3\xA9", {0x41, 0xE9}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"a\xFF" "b", {0x61, 0xFFFD, 0x62}},
        {"\xC3", {0xFFFD}},
        {"\xE0\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},  // a surrogate
    };
    for (const Case& c : cases) {
        unsigned short* wide = BitmapDC::toWide(c.utf8);
        std::vector<unsigned short> got;
        // The buffer ends in a zero unit and is owned by the caller, who frees it with delete[].
        for (unsigned short* p = wide; *p; ++p) got.push_back(*p);
        delete[] wide;
        EXPECT_EQ(got, c.utf16) << c.utf8;
    }
    // Null input returns null rather than an empty buffer.
    EXPECT_EQ(BitmapDC::toWide(nullptr), nullptr);
}

}  // namespace
