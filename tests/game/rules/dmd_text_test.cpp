/*
 * Tests the display-text formatters, which all write into the range from `dest` to `limit` and
 * return a pointer to the terminating NUL, so calls can chain one after another. `formatted`
 * resets the machine and sets the European-separator adjustment for each case. It fills the buffer
 * with 'x' and then checks that the returned end really is the string's NUL. The case table pins
 * number grouping, widths, scores, percentages, durations, dates and score codes by example.
 * Separate tests check cutting at the limit and the contents of the code alphabet.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/machine/machine_clock.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_text.h"

namespace {

// One example: a label for failures, whether European separators are on, the call under test
// (given buffer and limit) and the exact text expected.
struct FORMAT_CASE {
    const char* what;
    bool european;
    std::function<char*(char*, const char*)> format;
    const char* expected;
};

std::string formatted(const FORMAT_CASE& c) {
    machine_power_up_reset();
    // A nonzero adjustment 15 switches the group separator from ',' to '.', as in "1.234.567".
    // Percentages ignore it.
    game_data.adjustments[15] = c.european ? 1 : 0;
    char buffer[64];
    // The fill makes any byte the formatter skipped stay visible as 'x' instead of leftover stack
    // data.
    std::memset(buffer, 'x', sizeof buffer);
    char* end = c.format(buffer, buffer + sizeof buffer);
    EXPECT_EQ(*end, '\0') << c.what;
    // The returned end must match strlen, so no NUL was written before it and no text runs past
    // it.
    EXPECT_EQ(end - buffer, static_cast<long>(std::strlen(buffer))) << c.what;
    return buffer;
}

TEST(DisplayText, FormatsEveryExample) {
    using P = char*;
    using L = const char*;
    // Packs 1 May 2024 at 12:05, as read back by the short-date case "12:05 1/MAY/2024".
    const int32_t may_first = date_pack(2024, 5, 1, 12, 5);
    // Worked examples: 90061 s is 1 day plus 3661 s, which shows as "1 DAY 01:01.01" in
    // hours:minutes.seconds. In text_score the second argument counts ten-billions, so (99, 2)
    // gives 2×10,000,000,000 + 99×10 = "20,000,000,990". With width -1 the units digit is dropped,
    // but the comma stays where it stood in 12,345, giving "12,34". In the score code each of the
    // eight hex digits picks a letter from text_code_alphabet, so 0 gives A, 1 gives C and A gives
    // N.
    const FORMAT_CASE cases[] = {
        // Grouped numbers and widths.
        {"5 width 2", false, [](P d, L l) { return text_number(d, l, 5, 2); }, "05"},
        {"5 width 3", false, [](P d, L l) { return text_number(d, l, 5, 3); }, "005"},
        {"5 width 5", false, [](P d, L l) { return text_number(d, l, 5, 5); }, "0,005"},
        {"1234567", false, [](P d, L l) { return text_number(d, l, 1234567, 1); }, "1,234,567"},
        {"1234567 european", true, [](P d, L l) { return text_number(d, l, 1234567, 1); }, "1.234.567"},
        {"year 2014", false, [](P d, L l) { return text_number(d, l, 2014, 0); }, "2014"},
        {"largest", false, [](P d, L l) { return text_number(d, l, 2147483647, 1); }, "2,147,483,647"},
        {"width 4 writes nothing", false, [](P d, L l) { return text_number(d, l, 5, 4); }, ""},
        {"width 14 writes nothing", false, [](P d, L l) { return text_number(d, l, 5, 14); }, ""},
        {"units left out", false, [](P d, L l) { return text_number(d, l, 12345, -1); }, "12,34"},
        {"units left out of a digit", false, [](P d, L l) { return text_number(d, l, 7, -1); }, ""},
        {"negative reads 0", false, [](P d, L l) { return text_number(d, l, -42, 1); }, "0"},
        // Points in tens and scores.
        {"tens 0", false, [](P d, L l) { return text_tens(d, l, 0); }, "00"},
        {"tens 5", false, [](P d, L l) { return text_tens(d, l, 5); }, "50"},
        {"tens 123", false, [](P d, L l) { return text_tens(d, l, 123); }, "1,230"},
        {"tens above 2^31 points", false, [](P d, L l) { return text_tens(d, l, 999999999); }, "9,999,999,990"},
        {"score of ten billion", false, [](P d, L l) { return text_score(d, l, 1000000005, 1); }, "10,000,000,050"},
        {"billions over a small low word", false, [](P d, L l) { return text_score(d, l, 99, 2); }, "20,000,000,990"},
        {"billions alone", false, [](P d, L l) { return text_score(d, l, 0, 1); }, "10,000,000,000"},
        {"zero score", false, [](P d, L l) { return text_score(d, l, 0, 0); }, "00"},
        {"score european", true, [](P d, L l) { return text_score(d, l, 123456, 0); }, "1.234.560"},
        // Percentages (always with a comma).
        {"1 of 3", false, [](P d, L l) { return text_percent(d, l, 1, 3, 0); }, " 33%"},
        {"1 of 3 in brackets", false, [](P d, L l) { return text_percent(d, l, 1, 3, 1); }, " (33%)"},
        {"whole 0 counts as 1", false, [](P d, L l) { return text_percent(d, l, 1, 0, 0); }, " 100%"},
        {"small share", false, [](P d, L l) { return text_percent(d, l, 1, 20, 0); }, " 05%"},
        {"large part, capped, no overflow", true, [](P d, L l) { return text_percent(d, l, 2000000000, 1, 0); },
         " 2,147,483,647%"},
        {"negative part", false, [](P d, L l) { return text_percent(d, l, -5, 3, 1); }, " (00%)"},
        // Durations.
        {"59 seconds", false, [](P d, L l) { return text_duration(d, l, 59); }, "00:00.59"},
        {"a day and a bit", false, [](P d, L l) { return text_duration(d, l, 90061); }, "1 DAY 01:01.01"},
        {"one day", false, [](P d, L l) { return text_duration(d, l, 86400); }, "1 DAY 00:00.00"},
        {"two days", false, [](P d, L l) { return text_duration(d, l, 172800); }, "2 DAYS 00:00.00"},
        {"thousands of days", true, [](P d, L l) { return text_duration(d, l, 1234 * 86400 + 3599); },
         "1,234 DAYS 00:59.59"},
        // Times and dates.
        {"time of day", false, [may_first](P d, L l) { return text_time_of_day(d, l, may_first, 7); }, "12:05:07"},
        {"short date", false, [may_first](P d, L l) { return text_date_short(d, l, may_first); }, "12:05 1/MAY/2024"},
        {"long date", false, [may_first](P d, L l) { return text_date_long(d, l, may_first); }, "1ST MAY 2024"},
        {"long date 22nd", false, [](P d, L l) { return text_date_long(d, l, date_pack(1999, 12, 22, 0, 0)); },
         "22ND DECEMBER 1999"},
        {"long date 23rd", false, [](P d, L l) { return text_date_long(d, l, date_pack(2000, 2, 23, 0, 0)); },
         "23RD FEBRUARY 2000"},
        {"long date 11th", false, [](P d, L l) { return text_date_long(d, l, date_pack(2000, 2, 11, 0, 0)); },
         "11TH FEBRUARY 2000"},
        {"short date, month 13", false, [](P d, L l) { return text_date_short(d, l, (12 << 16) | (3 << 11)); },
         "00:00 4//1997"},
        {"long date, month 13", false, [](P d, L l) { return text_date_long(d, l, (12 << 16) | (3 << 11)); },
         "4TH  1997"},
        // Score codes.
        {"score code", false, [](P d, L l) { return text_score_code(d, l, 0x0123ABCD, 1); }, "ACDE-NPRT"},
        {"score code, no dash", false, [](P d, L l) { return text_score_code(d, l, -1, 0); }, "XXXXXXXX"},
        {"code letter", false, [](P d, L l) { return text_code_letter(d, l, 0x11); }, "C"},
        // Chained writes.
        {"chained", false,
         [](P d, L l) { return text_append(text_number(text_append(d, l, "SCORE "), l, 42, 1), l, "!"); },
         "SCORE 42!"},
    };
    // Every case is checked, and each failure names its case.
    for (const FORMAT_CASE& c : cases) EXPECT_EQ(formatted(c), c.expected) << c.what;
}

TEST(DisplayText, CutsAtTheLimitAndAlwaysTerminates) {
    machine_power_up_reset();
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    // A limit of buffer+4 leaves room for three characters and the NUL, so "1,234,567" is cut to
    // "1,2".
    char* end = text_number(buffer, buffer + 4, 1234567, 1);
    EXPECT_STREQ(buffer, "1,2");
    EXPECT_EQ(end, buffer + 3);
    // The byte at the limit is never touched.
    EXPECT_EQ(buffer[4], 'x');

    // Chained past the limit: nothing more is written.
    end = text_append(end, buffer + 4, "MORE");
    EXPECT_EQ(end, buffer + 3);
    EXPECT_STREQ(buffer, "1,2");
    // When `dest` already equals the limit, nothing is written, not even a NUL, and `dest` comes
    // back unchanged.
    EXPECT_EQ(text_duration(buffer + 4, buffer + 4, 90061), buffer + 4);
    EXPECT_EQ(buffer[4], 'x');

    // With room for only one byte, just the NUL is written, giving an empty string.
    EXPECT_EQ(text_score(buffer, buffer + 1, 5, 1), buffer);
    EXPECT_EQ(buffer[0], '\0');
}

TEST(DisplayText, CodeAlphabetHasSixteenDistinctCapitals) {
    const std::string alphabet = text_code_alphabet;
    ASSERT_EQ(alphabet.size(), 16u);
    for (size_t i = 0; i < alphabet.size(); ++i) {
        EXPECT_TRUE(alphabet[i] >= 'A' && alphabet[i] <= 'Z');
        // find returns the first match, so it equals i only when no earlier letter repeats this
        // one.
        EXPECT_EQ(alphabet.find(alphabet[i]), i);
    }
    // The letters that read like digits or like each other must be absent.
    for (char confusable : std::string("BGIOQSZ")) EXPECT_EQ(alphabet.find(confusable), std::string::npos);
}

}  // namespace
