/*
 * Table-driven tests for the game's STRING type and split_seconds. They cover number formatting,
 * including the 32-bit no-value case, zero padding, thousands separators, bounds-checked
 * insertion, ASCII-only case folding, prefix checks, strtoull-style parsing, concatenation, and
 * splitting a second count into days, hours, minutes and seconds.
 */
#include "game/app/templates/game_string.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

TEST(String, NumberConstructors) {
    struct CASE {
        STRING text;
        const char* expected;
    };
    // Only the 32-bit unsigned 0xFFFFFFFF prints as "---"; one below it, and the same value as a
    // 64-bit number, print as digits. INT_MIN is written as -2147483647 - 1 because 2147483648 is
    // not an int.
    const CASE cases[] = {
        {STRING(0xFFFFFFFFu), "---"},  // the game's "no value"
        {STRING(4294967294u), "4294967294"},
        {STRING(0u), "0"},
        {STRING(-5), "-5"},
        {STRING(-2147483647 - 1), "-2147483648"},
        {STRING(1234567), "1234567"},
        {STRING(4294967295ull), "4294967295"},  // 64-bit: no special case
        {STRING(18446744073709551615ull), "18446744073709551615"},
        {STRING('x'), "x"},
        {STRING(static_cast<const char*>(nullptr)), ""},
        {STRING("text"), "text"},
    };
    for (const CASE& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(String, AppendZeroPadded) {
    struct CASE {
        std::uint32_t value;
        unsigned width;
        const char* expected;
    };
    // Zeros fill up to the width but never cut a longer value (1234 at width 2 stays "1234"). The
    // three-character "---" is padded too: width 5 gives "00---", and width 2 gives plain "---".
    const CASE cases[] = {
        {7, 3, "#007"},        {1234, 2, "#1234"},  {1234, 4, "#1234"},
        {0, 0, "#0"},          {0, 2, "#00"},       {0xFFFFFFFFu, 5, "#00---"},
        {0xFFFFFFFFu, 2, "#---"},
    };
    for (const CASE& c : cases) {
        STRING text("#");
        text.append_zero_padded(c.value, c.width);
        EXPECT_EQ(text, c.expected) << c.value << " width " << c.width;
    }
}

TEST(String, ThousandsSeparatorsCountFromTheRight) {
    struct CASE {
        const char* digits;
        const char* separator;
        const char* expected;
    };
    // Separators go every three characters counted from the right. "-123456" is 7 characters, so a
    // separator lands after the sign.
    const CASE cases[] = {
        {"1000", ",", "1,000"},
        {"999", ",", "999"},
        {"", ",", ""},
        {"1234567", ",", "1,234,567"},
        {"123456", ",", "123,456"},
        {"12345678901", ".", "12.345.678.901"},
        {"1234567", " ' ", "1 ' 234 ' 567"},  // longer separators go to the same places
        {"-123456", ",", "-,123,456"},        // a sign counts as a digit
    };
    for (const CASE& c : cases) {
        STRING text(c.digits);
        text.insert_thousands_separators(c.separator);
        EXPECT_EQ(text, c.expected) << c.digits;
    }
}

TEST(String, InsertOnlyInsideTheText) {
    // insert only acts for an index inside the text: 3 on "abc" and anything past it are ignored,
    // and so is a null text.
    STRING text("abc");
    text.insert(3, "X");
    EXPECT_EQ(text, "abc");
    text.insert(10, "X");
    EXPECT_EQ(text, "abc");
    text.insert(1, "XY");
    EXPECT_EQ(text, "aXYbc");
    text.insert(0, nullptr);
    EXPECT_EQ(text, "aXYbc");
}

TEST(String, CaseInsensitiveCompare) {
    struct CASE {
        const char* a;
        const char* b;
        bool equal;
    };
    const CASE cases[] = {
        {"Hello", "hELLO", true},  {"", "", true},         {"abc", "abd", false},
        {"abc", "abcd", false},    {"A-Z_09", "a-z_09", true},
        {"\xC3\x89", "\xC3\xA9", false},  // only ASCII folds
        {"[", "{", false},               // neighbours of the letters stay apart
    };
    // '[' and '{' differ by the same bit as an upper- and lower-case letter, so folding must be
    // limited to A–Z.
    for (const CASE& c : cases) EXPECT_EQ(STRING(c.a).equals_ignore_case(STRING(c.b)), c.equal) << c.a << " " << c.b;
}

TEST(String, BeginsWith) {
    struct CASE {
        const char* text;
        const char* prefix;
        bool expected;
    };
    const CASE cases[] = {
        {"..", ".", true}, {"abc", "", true},   {"", "", true},      {"ab", "abc", false},
        {"ab", "ab", true}, {"abc", "abd", false}, {"", "a", false},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(STRING(c.text).begins_with(STRING(c.prefix)), c.expected) << c.text << " / " << c.prefix;
        // The free function is checked against the same table; below, a null prefix counts as
        // empty, and a null text matches only a null prefix.
        EXPECT_EQ(string_begins_with(c.text, c.prefix), c.expected);
    }
    EXPECT_TRUE(string_begins_with(nullptr, nullptr));
    EXPECT_TRUE(string_begins_with("x", nullptr));
    EXPECT_FALSE(string_begins_with(nullptr, "x"));
}

TEST(String, ToUint64FollowsStrtoull) {
    struct CASE {
        const char* text;
        std::uint64_t expected;
    };
    // to_uint64 parses as strtoull does: leading spaces and a sign are allowed, it stops at the
    // first non-digit, and it gives 0 when no digits come first.
    const CASE cases[] = {
        {"4294967296", 4294967296ull},
        {"", 0},
        {"x12", 0},
        {"  42abc", 42},
        {"+7", 7},
        {"-1", 18446744073709551615ull},  // wraps modulo 2^64
        {"18446744073709551615", 18446744073709551615ull},
        {"99999999999999999999999", 18446744073709551615ull},  // too large: the largest value
    };
    for (const CASE& c : cases) EXPECT_EQ(STRING(c.text).to_uint64(), c.expected) << c.text;
}

TEST(String, ConcatenationStaysASTRING) {
    const STRING left("score ");
    // Mixing STRING with literals on either side still yields a STRING, and the operands are left
    // unchanged.
    STRING joined = left + STRING(12u) + " points";
    EXPECT_EQ(joined, "score 12 points");
    EXPECT_EQ("[" + STRING('a'), "[a");
    EXPECT_EQ(left, "score ");
}

TEST(SplitSeconds, TruncatesTowardZero) {
    struct CASE {
        std::int64_t total, days, hours, minutes, seconds;
    };
    // Worked example: 90061 = 86400 + 3600 + 60 + 1 gives 1,1,1,1. For -61, truncation toward zero
    // makes both minutes and seconds -1.
    const CASE cases[] = {
        {90061, 1, 1, 1, 1},
        {-61, 0, 0, -1, -1},
        {0, 0, 0, 0, 0},
        {86399, 0, 23, 59, 59},
        {86400LL * 400 + 59, 400, 0, 0, 59},
    };
    for (const CASE& c : cases) {
        // Outputs start at 9 so that each one is shown to be overwritten, zeros included.
        std::int64_t d = 9, h = 9, m = 9, s = 9;
        split_seconds(c.total, d, h, m, s);
        EXPECT_EQ(d, c.days) << c.total;
        EXPECT_EQ(h, c.hours) << c.total;
        EXPECT_EQ(m, c.minutes) << c.total;
        EXPECT_EQ(s, c.seconds) << c.total;
    }
}
