// The ".fnt" parser: values read from their keys, Windows line ends, and the bounds at which a
// file is refused (exactly at a limit accepted, one past it refused, with a log line).
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/nodes/labels/CCBMFontParser.h"
#include "engine/nodes/labels/ccLabelText.h"

namespace {

using q2d::BMFONT_DATA;

// Runs call with stdout captured, which is where the parser writes its log lines, and returns the
// text.
std::string captured(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

bool parse(const std::string& text, BMFONT_DATA* data) {
    // The length is passed along with the text, so zero bytes inside it are part of the input;
    // "test.fnt" is the name the error lines give.
    return q2d::ccParseBMFont(text.data(), text.size(), "test.fnt", data);
}

// Two glyphs and one kerning pair; glyph 86's x of 4.5 shows that cell coordinates are read as
// floats.
const char* kFont =
    "info face=\"Test\" size=8 bold=0 padding=1,4,3,2 spacing=1,1\n"
    "common lineHeight=10 base=8 scaleW=16 scaleH=8 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=2\n"
    "char id=65   x=0     y=0     width=4     height=8     xoffset=1     yoffset=-2    xadvance=5     page=0  chnl=15\n"
    "char id=86   x=4.5   y=0     width=4     height=8     xoffset=0     yoffset=0     xadvance=5     page=0  chnl=15\n"
    "kernings count=1\n"
    "kerning first=121  second=44  amount=-7\n";

TEST(BMFontParser, ReadsGlyphsKerningsPaddingAndThePage) {
    BMFONT_DATA data;
    const std::string log = captured([&] { EXPECT_TRUE(parse(kFont, &data)); });
    // padding=1,4,3,2 is read as top, right, bottom and left, and logged as left, top, right,
    // bottom: 2,1,4,3.
    EXPECT_NE(log.find("q2d: padding: 2,1,4,3"), std::string::npos) << log;
    EXPECT_EQ(data.padding.top, 1);
    EXPECT_EQ(data.padding.right, 4);
    EXPECT_EQ(data.padding.bottom, 3);
    EXPECT_EQ(data.padding.left, 2);
    EXPECT_EQ(data.commonHeight, 10);
    EXPECT_EQ(data.pageFile, "page.png");
    ASSERT_EQ(data.glyphs.size(), 2u);
    EXPECT_EQ(data.characterSet, (std::set<unsigned int>{65, 86}));
    const q2d::_BMFontDef& a = data.glyphs.at(65);
    EXPECT_EQ(a.xOffset, 1);
    EXPECT_EQ(a.yOffset, -2);
    EXPECT_EQ(a.xAdvance, 5);
    EXPECT_FLOAT_EQ(data.glyphs.at(86).rect.origin.x, 4.5f);
    ASSERT_EQ(data.kernings.size(), 1u);
    // The key puts first in the high 16 bits and second in the low 16: 121 is 0x79 and 44 is 0x2C,
    // which gives 0x0079002C.
    EXPECT_EQ(data.kernings.at(0x0079002Cu), -7);
}

TEST(BMFontParser, WindowsLineEndsParseTheSame) {
    std::string crlf;
    // Makes the same font with Windows line ends by putting a carriage return before each line
    // feed.
    for (const char* c = kFont; *c != '\0'; ++c) {
        if (*c == '\n') crlf += '\r';
        crlf += *c;
    }
    BMFONT_DATA unix;
    BMFONT_DATA windows;
    captured([&] {
        ASSERT_TRUE(parse(kFont, &unix));
        ASSERT_TRUE(parse(crlf, &windows));
    });
    EXPECT_EQ(windows.pageFile, unix.pageFile);
    EXPECT_EQ(windows.commonHeight, unix.commonHeight);
    EXPECT_EQ(windows.characterSet, unix.characterSet);
    EXPECT_EQ(windows.glyphs.at(86).xAdvance, unix.glyphs.at(86).xAdvance);
    EXPECT_EQ(windows.kernings, unix.kernings);
}

TEST(BMFontParser, LinesWithoutTheirValuesAreSkipped) {
    BMFONT_DATA data;
    const std::string log = captured([&] {
        // The first char line lacks xadvance and the kerning lacks amount, so both are skipped
        // with a log line while the file is still accepted; the last line has no line end and is
        // still read.
        EXPECT_TRUE(parse("char id=66 x=0 y=0 width=4 height=8 xoffset=0 yoffset=0\n"
                          "kerning first=1 second=2\n"
                          "char id=67 x=0 y=0 width=4 height=8 xoffset=0 yoffset=0 xadvance=4",
                          &data));
    });
    EXPECT_EQ(data.characterSet, (std::set<unsigned int>{67}));
    EXPECT_TRUE(data.kernings.empty());
    EXPECT_NE(log.find("skipped"), std::string::npos);
}

// Each case is a one-line file; accepted is what parse must return for it.
struct BOUND_CASE {
    const char* name;
    const char* line;
    bool accepted;
};

class BMFontBounds : public ::testing::TestWithParam<BOUND_CASE> {};

TEST_P(BMFontBounds, AcceptedAtTheLimitRefusedPastIt) {
    BMFONT_DATA data;
    const std::string log = captured([&] { EXPECT_EQ(parse(GetParam().line, &data), GetParam().accepted); });
    if (!GetParam().accepted) {
        EXPECT_NE(log.find("q2d: Error parsing FNTfile test.fnt: line 1"), std::string::npos) << log;
        EXPECT_TRUE(data.glyphs.empty());
        EXPECT_TRUE(data.kernings.empty());
    }
}

TEST(BMFontParser, APageNameHidingAClimbBehindAZeroByteIsRefused) {
    // The explicit length 35 keeps the bytes after the zero byte, where the const char*
    // constructor would stop; the parse fails and no page name is kept.
    const std::string line("page id=0 file=\"a.png\0/../../b.png\"", 35);
    BMFONT_DATA data;
    captured([&] { EXPECT_FALSE(parse(line, &data)); });
    EXPECT_TRUE(data.pageFile.empty());
}

// Accepted at the edge, refused one past: char ids up to 65535, cell x and y up to 16383, xadvance
// up to 16384, kerning ids up to 65535, a kerning amount of -4096 accepted and 4097 refused, and
// scaleW up to 16384. Negative values, NaN, an xoffset of 70000, page ids other than 0, two pages,
// and page names that climb out of the folder or are absolute are refused. The name field becomes
// each test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Fields, BMFontBounds,
    ::testing::Values(
        BOUND_CASE{"CharIdAtLimit", "char id=65535 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", true},
        BOUND_CASE{"CharIdPastLimit", "char id=65536 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        BOUND_CASE{"CharIdNegative", "char id=-1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        BOUND_CASE{"CellAtLimit", "char id=1 x=16383 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", true},
        BOUND_CASE{"CellPastLimit", "char id=1 x=16384 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        BOUND_CASE{"CellNegative", "char id=1 x=0 y=-1 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        BOUND_CASE{"CellNotANumber", "char id=1 x=nan y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1", false},
        BOUND_CASE{"AdvanceAtLimit", "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=16384", true},
        BOUND_CASE{"AdvancePastLimit", "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=16385", false},
        BOUND_CASE{"OffsetPastInt16", "char id=1 x=0 y=0 width=1 height=1 xoffset=70000 yoffset=0 xadvance=1", false},
        BOUND_CASE{"GlyphOnPageOne", "char id=1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=1", false},
        BOUND_CASE{"KerningIdsAtLimit", "kerning first=65535 second=65535 amount=-4096", true},
        BOUND_CASE{"KerningFirstPastLimit", "kerning first=65536 second=1 amount=1", false},
        BOUND_CASE{"KerningSecondPastLimit", "kerning first=1 second=65536 amount=1", false},
        BOUND_CASE{"KerningAmountPastLimit", "kerning first=1 second=2 amount=4097", false},
        BOUND_CASE{"OnePage", "common lineHeight=8 base=8 scaleW=16384 scaleH=1 pages=1", true},
        BOUND_CASE{"TwoPages", "common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=2", false},
        BOUND_CASE{"PagePastTextureSize", "common lineHeight=8 base=8 scaleW=16385 scaleH=16 pages=1", false},
        BOUND_CASE{"NegativeLineHeight", "common lineHeight=-1 base=8 scaleW=16 scaleH=16 pages=1", false},
        BOUND_CASE{"SecondPageId", "page id=1 file=\"b.png\"", false},
        BOUND_CASE{"PageOutsideFolder", "page id=0 file=\"../secret.png\"", false},
        BOUND_CASE{"PageAbsolute", "page id=0 file=\"/etc/page.png\"", false},
        BOUND_CASE{"PageInSubfolder", "page id=0 file=\"pages/a.png\"", true},
        BOUND_CASE{"PageNameUnclosed", "page id=0 file=\"a.png", false}),
    [](const ::testing::TestParamInfo<BOUND_CASE>& info) { return std::string(info.param.name); });

TEST(LabelText, IllFormedUtf8IsReplacedNeverReadPast) {
    struct CASE {
        const char* in;
        std::vector<unsigned short> out;
    };
    const CASE cases[] = {
        {"A\xC3", {'A', 0xFFFD}},                     // cut short at the end
        {"\xE2\x82", {0xFFFD}},                       // cut short, two bytes of three
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},               // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},   // a surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // past U+10FFFF
        {"\xC3\xA9", {0xE9}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
    };
    // Each case is converted straight, then again after ccValidUTF8 has repaired it, and both must
    // give the same UTF-16 units.
    for (const CASE& c : cases) {
        EXPECT_EQ(q2d::ccUTF8ToUTF16Replacing(c.in), c.out) << c.in;
        EXPECT_EQ(q2d::ccUTF8ToUTF16Replacing(q2d::ccValidUTF8(c.in).c_str()), c.out) << c.in;
    }
}

}  // namespace
