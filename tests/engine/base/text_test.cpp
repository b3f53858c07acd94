/*
 * Checks the engine's text helpers against fixed cases: point, size and rectangle parsing from
 * brace strings, UTF-8 and UTF-16 conversion and their refusals, Unicode whitespace and CJK tests,
 * Base64 decoding, and reading and subtracting the time of day. The helpers in the anonymous
 * namespace copy each input into a heap block sized to the data plus a terminator, so an overread
 * lands outside the allocation. Conversion results are held in unique_ptr. A failed conversion
 * shows as a null result, with the output length still at its seed of -7.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCGeometryParsers.h"
#include "engine/base/CCTime.h"
#include "engine/base/ccBase64.h"
#include "engine/base/ccUTF8.h"

using namespace q2d;

namespace {

using Units = std::vector<unsigned short>;

// The bytes in a heap block of exactly their size plus the terminator, so that the sanitizer
// catches any read past the end.
std::unique_ptr<char[]> exactText(const std::vector<unsigned char>& bytes) {
    std::unique_ptr<char[]> text(new char[bytes.size() + 1]);
    // memcpy is skipped for an empty vector, whose data() may be null, so only the terminator is
    // written.
    if (!bytes.empty()) std::memcpy(text.get(), bytes.data(), bytes.size());
    text[bytes.size()] = '\0';
    return text;
}

std::unique_ptr<unsigned short[]> exactUnits(const Units& units) {
    std::unique_ptr<unsigned short[]> text(new unsigned short[units.size() + 1]);
    std::copy(units.begin(), units.end(), text.get());
    text[units.size()] = 0;
    return text;
}

// Converts through an exact copy and returns the units up to the first zero unit; the length
// argument is passed through for the caller to check on its own.
Units toUtf16(const std::vector<unsigned char>& bytes, int* length) {
    auto text = exactText(bytes);
    std::unique_ptr<unsigned short[]> converted(cc_utf8_to_utf16(text.get(), length));
    if (!converted) return Units{0xFFFF, 0xFFFF, 0xFFFF};  // marks a failed conversion
    return Units(converted.get(), converted.get() + cc_wcslen(converted.get()));
}

// Reference encoder that feeds the round-trip test: each three bytes form a 24-bit group g, which
// is cut into four 6-bit alphabet indices, high bits first.
std::string base64Encode(const std::string& data) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Testing i + 2 < size avoids the unsigned wrap that size - 2 would give for inputs under two
    // bytes. For five bytes the loop takes bytes 0 to 2 and stops at i = 3, and the two bytes left
    // go to the second padding branch.
    for (; i + 2 < data.size(); i += 3) {
        unsigned int g = (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8 | (unsigned char)data[i + 2];
        out += {alphabet[g >> 18], alphabet[(g >> 12) & 63], alphabet[(g >> 6) & 63], alphabet[g & 63]};
    }
    // One leftover byte gives two characters and two '=' signs, two leftover bytes give three
    // characters and one '=', and none adds nothing.
    if (data.size() - i == 1) {
        unsigned int g = (unsigned char)data[i] << 16;
        out += {alphabet[g >> 18], alphabet[(g >> 12) & 63], '=', '='};
    } else if (data.size() - i == 2) {
        unsigned int g = (unsigned char)data[i] << 16 | (unsigned char)data[i + 1] << 8;
        out += {alphabet[g >> 18], alphabet[(g >> 12) & 63], alphabet[(g >> 6) & 63], '='};
    }
    return out;
}

// Decodes text of exactly its own length; "!" stands for a refused input.
std::string base64Decode(const std::string& text, int* count = nullptr) {
    // The vector holds exactly the text's bytes with no terminator after them, so the decoder sees
    // only the given length.
    std::vector<unsigned char> exact(text.begin(), text.end());
    // out is seeded non-null, so a null afterwards is one the decoder itself wrote.
    unsigned char* out = reinterpret_cast<unsigned char*>(1);
    int n = ccBase64Decode(exact.data(), static_cast<unsigned int>(exact.size()), &out);
    if (count) *count = n;
    // A null output with count zero becomes "!", the marker the refusal cases expect; any other
    // null output becomes "?", which matches no case.
    if (out == nullptr) return n == 0 ? "!" : "?";
    std::string result(reinterpret_cast<char*>(out), n);
    delete[] out;
    return result;
}

}  // namespace

// Each string goes through both the point parser and the size parser with the same expected pair.
// Text around the braces is ignored, and a component that is not a number reads as 0, so
// "{1e2,abc}" gives 100, 0. A wrong count of components, an empty component, or missing, doubled
// or reversed braces gives zero for both.
TEST(GeometryParsers, PointsAndSizes) {
    struct Case {
        const char* text;
        float x, y;
    } cases[] = {
        {"{3.5,-2}", 3.5f, -2},   {"{ 1 , 2 }", 1, 2},  {"junk{1,2}junk", 1, 2}, {"{1e2,abc}", 100, 0},
        {"{1,2,3}", 0, 0},        {"{1,}", 0, 0},       {"{,1}", 0, 0},          {"{}", 0, 0},
        {"1,2", 0, 0},            {"}1,2{", 0, 0},      {"{{1,2}", 0, 0},        {"", 0, 0},
        {"{1,2", 0, 0},
    };
    for (const Case& c : cases) {
        CCPoint p = CCPointFromString(c.text);
        EXPECT_EQ(p.x, c.x) << c.text;
        EXPECT_EQ(p.y, c.y) << c.text;
        CCSize s = CCSizeFromString(c.text);
        EXPECT_EQ(s.width, c.x) << c.text;
        EXPECT_EQ(s.height, c.y) << c.text;
    }
    EXPECT_TRUE(CCPointFromString(nullptr).equals(CCPointZero));
    EXPECT_TRUE(CCSizeFromString(nullptr).equals(CCSizeZero));
}

// A rectangle is two brace pairs inside a third, with spaces allowed around each part. Any break
// in that shape, such as no comma between the pairs or a pair with one or three numbers, gives a
// value-initialized rectangle.
TEST(GeometryParsers, Rectangles) {
    struct Case {
        const char* text;
        CCRect rect;
    } cases[] = {
        {"{{1,2},{3,4}}", {1, 2, 3, 4}},
        {"{ { -1.5 , 2 } , { 30 , 40.25 } }", {-1.5f, 2, 30, 40.25f}},
        {"{{1,2},{3,4}", {}},
        {"{{1,2},{3,4,5}}", {}},
        {"{{1,2}{3,4}}", {}},
        {"{{1},{3,4}}", {}},
        {"{1,2,3,4}", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_TRUE(CCRectFromString(c.text).equals(c.rect)) << c.text;
    EXPECT_TRUE(CCRectFromString(nullptr).equals(CCRectZero));
}

// The cases sit at the edges of each UTF-8 form: one and two bytes, three bytes up to 0xD7FF and
// 0xFFFF, and four bytes that become a pair. U+1F600 less 0x10000 is 0xF600, whose top ten bits
// give 0xD83D and low ten bits 0xDE00. The 'x' after U+10FFFF shows that conversion goes on after
// a pair.
TEST(Utf8, ToUtf16) {
    struct Case {
        std::vector<unsigned char> bytes;
        Units units;
    } cases[] = {
        {{}, {}},
        {{'A', 'b'}, {0x41, 0x62}},
        {{0xC3, 0xA9}, {0xE9}},
        {{0xE2, 0x82, 0xAC}, {0x20AC}},
        {{0xED, 0x9F, 0xBF}, {0xD7FF}},
        {{0xEF, 0xBF, 0xBF}, {0xFFFF}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
        {{0xF4, 0x8F, 0xBF, 0xBF, 'x'}, {0xDBFF, 0xDFFF, 0x78}},
    };
    for (const Case& c : cases) {
        // Seeded with -7 so that a call that never writes the length is visible; on success it
        // equals the unit count without the terminator.
        int length = -7;
        EXPECT_EQ(toUtf16(c.bytes, &length), c.units);
        EXPECT_EQ(length, static_cast<int>(c.units.size()));
    }
    EXPECT_EQ(cc_utf8_to_utf16(nullptr), nullptr);
}

// Each sequence is refused whole: the conversion returns null, toUtf16 yields its marker, the
// length stays at -7, and the code point count is 0. The exact copies end right after each
// cut-short sequence, so reading on past the terminator would leave the allocation.
TEST(Utf8, InvalidInputIsRefusedWithoutReadingPastIt) {
    const std::vector<unsigned char> bad[] = {
        {0xC0, 0x80},                    // overlong
        {0xC1, 0xBF},                    // overlong
        {0xE0, 0x80, 0x80},              // overlong three-byte
        {0xF0, 0x8F, 0xBF, 0xBF},        // overlong four-byte
        {0xED, 0xA0, 0x80},              // encoded surrogate
        {0xF4, 0x90, 0x80, 0x80},        // above U+10FFFF
        {0xF5, 0x80, 0x80, 0x80},        // lead byte above 0xF4
        {0xF8, 0x88, 0x80, 0x80, 0x80},  // five-byte form
        {0x80},                          // stray continuation
        {'a', 0xC3},                     // cut short at the end
        {0xE2, 0x82},                    // cut short
        {0xF0, 0x9F, 0x98},              // cut short
        {0xC3, 0x41},                    // bad continuation
        {0xE2, 0xC2, 0xAC},              // bad continuation
        {0xFF},
    };
    for (const auto& bytes : bad) {
        int length = -7;
        EXPECT_EQ(toUtf16(bytes, &length), (Units{0xFFFF, 0xFFFF, 0xFFFF})) << std::hex << int(bytes[0]);
        EXPECT_EQ(length, -7) << "the length is left alone";
        EXPECT_EQ(cc_utf8_strlen(exactText(bytes).get()), 0) << std::hex << int(bytes[0]);
    }
}

// Counts code points, not bytes: the seven-byte case is é, 'x' and one four-byte character, so 3.
// A null string counts as 0.
TEST(Utf8, StrlenCountsCodePoints) {
    struct Case {
        std::vector<unsigned char> bytes;
        long count;
    } cases[] = {{{}, 0}, {{'a', 'b', 'c'}, 3}, {{0xC3, 0xA9}, 1}, {{0xC3, 0xA9, 'x', 0xF0, 0x9F, 0x98, 0x80}, 3}};
    for (const Case& c : cases) EXPECT_EQ(cc_utf8_strlen(exactText(c.bytes).get()), c.count);
    EXPECT_EQ(cc_utf8_strlen(nullptr), 0);
}

// A leading 0xFEFF is dropped. A leading 0xFFFE means the remaining units are byte-swapped, so
// 0x4100 reads as 'A' and 0x3DD8, 0x00DE read as the pair 0xD83D, 0xDE00. Other cases cover the
// two-byte and three-byte boundaries at 0x7FF and 0x800.
TEST(Utf16, ToUtf8) {
    struct Case {
        Units units;
        std::string bytes;
    } cases[] = {
        {{}, ""},
        {{0xFEFF}, ""},
        {{0x41}, "A"},
        {{0xFEFF, 0x41}, "A"},
        {{0xFFFE, 0x4100}, "A"},
        {{0xFFFE, 0x3DD8, 0x00DE}, "\xF0\x9F\x98\x80"},
        {{0xE9, 0x7FF, 0x800}, "\xC3\xA9\xDF\xBF\xE0\xA0\x80"},
        {{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {{0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF"},
        {{0x41, 0xFEFF}, "A\xEF\xBB\xBF"},  // only a leading mark is dropped
    };
    for (const Case& c : cases) {
        auto text = exactUnits(c.units);
        int length = -7;
        std::unique_ptr<char[]> converted(cc_utf16_to_utf8(text.get(), &length));
        ASSERT_NE(converted, nullptr) << c.bytes;
        EXPECT_EQ(std::string(converted.get()), c.bytes);
        // The length counts UTF-8 bytes without the terminator, so a dropped mark alone gives 0.
        EXPECT_EQ(length, static_cast<int>(c.bytes.size()));
    }

    // Each input has a surrogate without its partner: a lone low or high unit, a high unit at the
    // end or before a non-surrogate, two highs in a row, and a swapped 0x00DC that reads as a lone
    // 0xDC00.
    const Units bad[] = {{0xDC00}, {0xD800}, {0x41, 0xD800}, {0xD800, 0x41}, {0xD800, 0xD800, 0xDC00},
                         {0xFFFE, 0x00DC}};
    for (const Units& units : bad) {
        auto text = exactUnits(units);
        int length = -7;
        EXPECT_EQ(cc_utf16_to_utf8(text.get(), &length), nullptr) << std::hex << units[0];
        EXPECT_EQ(length, -7);
    }
    EXPECT_EQ(cc_utf16_to_utf8(nullptr), nullptr);
}

// Each code point is encoded to UTF-8 by itself, then the joined text goes to UTF-16 and back. The
// points are the ends of each UTF-8 length and the values on either side of the surrogate block.
TEST(Utf16, RoundTripKeepsEveryKindOfCodePoint) {
    const char32_t codePoints[] = {0x1, 0x7F, 0x80, 0x7FF, 0x800, 0xD7FF, 0xE000, 0xFFFD, 0xFFFF, 0x10000, 0x1F600,
                                   0x10FFFF};
    std::string utf8;
    for (char32_t cp : codePoints) {
        Units one;
        if (cp < 0x10000) {
            one = {static_cast<unsigned short>(cp)};
        } else {
            // For 0x10FFFF, 0xFFFFF >> 10 is 0x3FF, giving 0xDBFF, and the low ten bits 0x3FF give
            // 0xDFFF.
            one = {static_cast<unsigned short>(0xD800 + ((cp - 0x10000) >> 10)),
                   static_cast<unsigned short>(0xDC00 + ((cp - 0x10000) & 0x3FF))};
        }
        // The temporary from exactUnits lives until the end of the statement, so the conversion
        // reads live memory.
        std::unique_ptr<char[]> piece(cc_utf16_to_utf8(exactUnits(one).get()));
        ASSERT_NE(piece, nullptr);
        utf8 += piece.get();
    }
    EXPECT_EQ(cc_utf8_strlen(utf8.c_str()), static_cast<long>(std::size(codePoints)));
    int units = 0;
    std::unique_ptr<unsigned short[]> wide(cc_utf8_to_utf16(utf8.c_str(), &units));
    ASSERT_NE(wide, nullptr);
    int bytes = 0;
    std::unique_ptr<char[]> back(cc_utf16_to_utf8(wide.get(), &bytes));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back.get()), utf8);
    EXPECT_EQ(bytes, static_cast<int>(utf8.size()));
    // The pairs belong to 0x10000, 0x1F600 and 0x10FFFF, so twelve points take fifteen units.
    EXPECT_EQ(units, 12 + 3);  // three code points need a pair
}

// Trimming removes whitespace at the end, including 0x3000 and 0x2028, keeps a space between
// letters, and empties a vector of blanks.
TEST(Utf16, VectorHelpersAndClasses) {
    auto text = exactUnits({'A', ' ', 0x3000});
    Units v = cc_utf16_vec_from_utf16_str(text.get());
    EXPECT_EQ(v, (Units{'A', ' ', 0x3000}));
    cc_utf8_trim_ws(&v);
    EXPECT_EQ(v, Units{'A'});
    Units inner{'A', ' ', 'B'};
    cc_utf8_trim_ws(&inner);
    EXPECT_EQ(inner.size(), 3u);
    Units blanks{' ', '\t', 0x2028};
    cc_utf8_trim_ws(&blanks);
    EXPECT_TRUE(blanks.empty());
    EXPECT_TRUE(cc_utf16_vec_from_utf16_str(nullptr).empty());

    // Returns the index of the last unit that differs from the character, or 0xFFFFFFFF when there
    // is none, including for an empty vector.
    EXPECT_EQ(cc_utf8_find_last_not_char(Units{'a', 'b', 'b'}, 'b'), 0u);
    EXPECT_EQ(cc_utf8_find_last_not_char(Units{'b', 'b'}, 'b'), 0xFFFFFFFFu);
    EXPECT_EQ(cc_utf8_find_last_not_char(Units{}, 'b'), 0xFFFFFFFFu);
    EXPECT_EQ(cc_wcslen(exactUnits({1, 2, 3}).get()), 3);

    const unsigned short spaces[] = {9, 13, 32, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
    for (unsigned short ch : spaces) EXPECT_TRUE(isspace_unicode(ch)) << std::hex << ch;
    // 8 and 14 sit next to the accepted 9 and 13; the zero-width space 0x200B and 0xFEFF do not
    // count as spaces.
    const unsigned short notSpaces[] = {8, 14, 'a', 0x200B, 0x3001, 0xFEFF};
    for (unsigned short ch : notSpaces) EXPECT_FALSE(isspace_unicode(ch)) << std::hex << ch;

    // The values are the first and last of each accepted block. The refused values sit just
    // outside those ends, such as 0x9FC0 after 0x9FBF.
    const unsigned short cjk[] = {0x2E80, 0x2FDF, 0x2FF0, 0x30FF, 0x3100, 0x4DFF, 0x4E00, 0x9FBF, 0xAC00, 0xD7AF,
                                  0xF900, 0xFAFF, 0xFE30, 0xFE4F};
    for (unsigned short ch : cjk) EXPECT_TRUE(iscjk_unicode(ch)) << std::hex << ch;
    const unsigned short notCjk[] = {0x2E7F, 0x2FE0, 0x9FC0, 0xABFF, 0xD7B0, 0xF8FF, 0xFE50, 'A'};
    for (unsigned short ch : notCjk) EXPECT_FALSE(iscjk_unicode(ch)) << std::hex << ch;
}

// Line breaks are skipped, decoding stops at the first '=', and an unpadded final pair adds
// nothing, so "YWJjZA" gives "abc". "!!" gives an empty result rather than a refusal. "+/+/"
// covers indices 62 and 63: 111110 111111 111110 111111 regroups into 0xFB 0xFF 0xBF.
TEST(Base64, DecodesTheStandardCases) {
    struct Case {
        std::string text, decoded;
    } cases[] = {
        {"YWJj", "abc"},     {"YWI=", "ab"},        {"YQ==", "a"},       {"YW\r\nJj\n", "abc"},
        {"YWJj=ZGVm", "abc"}, {"YWJjZA", "abc"},    {"", ""},            {"!!", ""},
        {"Y=", "!"},         {"YWJjZ===", "!"},     {"+/+/", "\xfb\xff\xbf"},
    };
    for (const Case& c : cases) EXPECT_EQ(base64Decode(c.text), c.decoded) << c.text;
}

TEST(Base64, RoundTripsEveryLengthRemainder) {
    for (size_t length : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 31u, 32u, 33u, 1000u, 1001u, 1002u}) {
        std::string data;
        // Bytes follow (i * 151 + 7) & 0xFF, giving 7, 158, 53 and so on, so values above 127 are
        // included.
        for (size_t i = 0; i < length; i++) data.push_back(static_cast<char>((i * 151 + 7) & 0xFF));
        int count = -1;
        EXPECT_EQ(base64Decode(base64Encode(data), &count), data) << length;
        EXPECT_EQ(count, static_cast<int>(length));
    }
}

TEST(Base64, LargeInputFitsItsBuffer) {
    // Single-precision sizing rounds this length down and leaves the buffer two bytes short.
    const size_t length = (1u << 26) + 4;
    // Each 'A' is alphabet index 0, so every decoded byte is zero. 2^26 + 4 characters make
    // 16777217 groups, which is 50331651 bytes.
    std::vector<unsigned char> text(length, 'A');
    unsigned char* out = nullptr;
    int count = ccBase64Decode(text.data(), static_cast<unsigned int>(length), &out);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(count, static_cast<int>(length / 4 * 3));
    // Reading the last counted byte checks that the buffer really holds count bytes.
    EXPECT_EQ(out[count - 1], 0);
    delete[] out;
}

TEST(TimeOfDay, ReadsTheInstalledClock) {
    // Static so that the captureless lambda can read it while the test changes it.
    static int64_t fakeNow = 0;
    CCTime::setClockSource([] { return fakeNow; });

    // 1234.567891234 seconds in nanoseconds: tv_usec keeps 567891 and the last 234 nanoseconds are
    // dropped.
    fakeNow = 1234LL * 1000000000LL + 567891234LL;
    struct timeval tv {};
    EXPECT_EQ(q2d::gettimeofday(&tv, nullptr), 0);
    EXPECT_EQ(tv.tv_sec, 1234);
    EXPECT_EQ(tv.tv_usec, 567891);
    EXPECT_EQ(q2d::gettimeofday(nullptr, nullptr), 0);

    cc_timeval start{};
    EXPECT_EQ(CCTime::gettimeofdayQ2d(&start, nullptr), 0);
    EXPECT_EQ(start.tv_sec, 1234);
    EXPECT_EQ(start.tv_usec, 567891);
    EXPECT_EQ(CCTime::gettimeofdayQ2d(nullptr, nullptr), 0);

    // Adds 2.5 seconds, so the difference is 2500 milliseconds.
    fakeNow += 2500000000LL;
    cc_timeval end{};
    CCTime::gettimeofdayQ2d(&end, nullptr);
    EXPECT_DOUBLE_EQ(CCTime::timersubQ2d(&start, &end), 2500.0);

    // Null puts the real clock back for later tests, and two reads taken in order are compared.
    CCTime::setClockSource(nullptr);
    cc_timeval a{}, b{};
    CCTime::gettimeofdayQ2d(&a, nullptr);
    CCTime::gettimeofdayQ2d(&b, nullptr);
    EXPECT_GE(CCTime::timersubQ2d(&a, &b), 0.0);  // the real clock never goes back
}

// The result is end minus start in milliseconds, seconds times 1000 plus microseconds over 1000.
// From {10,250} to {10,1250} is 1000 microseconds, so 1 ms, and a later start gives a negative
// value. A null on either side gives 0.
TEST(TimeOfDay, Subtraction) {
    struct Case {
        cc_timeval start, end;
        double ms;
    } cases[] = {
        {{1, 500000}, {2, 0}, 500.0},
        {{2, 0}, {1, 500000}, -500.0},
        {{10, 250}, {10, 1250}, 1.0},
        {{0, 0}, {100000, 999999}, 100000999.999},
    };
    for (const Case& c : cases) EXPECT_NEAR(CCTime::timersubQ2d(&c.start, &c.end), c.ms, 1e-6);
    cc_timeval t{1, 0};
    EXPECT_EQ(CCTime::timersubQ2d(nullptr, &t), 0.0);
    EXPECT_EQ(CCTime::timersubQ2d(&t, nullptr), 0.0);
}
