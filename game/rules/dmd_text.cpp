/*
 * Formats display text into buffers bounded by the caller. Every writer goes through put,
 * terminate and text_append, which never store at or past limit and keep the text terminated, so
 * calls chain by passing each returned end as the next destination. Numbers go through
 * number_with, which picks a length class for the value and raises it to the requested minimum
 * width. write_digits then emits digits from the highest power of ten down, with separators after
 * the billions and millions digits and, optionally, the thousands digit. Scores, percentages,
 * durations and dates are built from these pieces, dates by unpacking bit fields of a packed time
 * stamp.
 */
#include "game/rules/dmd_text.h"

#include "game/machine/game_data.h"

// Indexed by a 4-bit group, 0..15; the seventeenth byte is the string terminator.
const char text_code_alphabet[17] = "ACDEFHJKLMNPRTWX";

namespace {

constexpr int32_t ADJUSTMENT_EUROPEAN_SCORE_FORMAT = 15;
constexpr int32_t SECONDS_PER_DAY = 86400;

// Indexed by the month field, which has four bits and can reach 15, so callers check it is below
// 12 before indexing either table.
const char* const month_short[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const month_long[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                    "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// Writes one character when there is room for it and a terminator.
char* put(char* at, const char* limit, char c) {
    // A null destination, or one already at the limit, comes back untouched, which lets a chain
    // keep calling after the buffer is full. With exactly one byte left, only the terminator goes
    // there.
    if (!at || at >= limit) return at;
    if (at + 1 < limit) *at++ = c;
    *at = '\0';
    return at;
}

// Writers start with this so that a result with no characters is still a valid empty text.
char* terminate(char* at, const char* limit) {
    if (at && at < limit) *at = '\0';
    return at;
}

// The length class of a value: the length of its text with separators.
int32_t length_class(uint64_t value) {
    // Lengths 4, 8 and 12 never occur because a separator joins the fourth, seventh and tenth
    // digit: 12,345 is below 100000 and has length 6. Values of 1,000,000,000 and more take the
    // full 13, which is ten digits and three separators.
    static const struct {
        uint64_t below;
        int32_t length;
    } classes[] = {{10ull, 1},         {100ull, 2},         {1000ull, 3},         {10000ull, 5},
                   {100000ull, 6},     {1000000ull, 7},     {10000000ull, 9},     {100000000ull, 10},
                   {1000000000ull, 11}};
    for (const auto& c : classes)
        if (value < c.below) return c.length;
    return 13;
}

// The power of ten of the highest digit written for a text length, -1 for a length with none.
int32_t highest_digit(int32_t length) {
    // The separator positions 4, 8 and 12, and anything above 13, map to -1, which write_digits
    // turns into an empty text.
    switch (length) {
    case 13: return 9;
    case 11: return 8;
    case 10: return 7;
    case 9: return 6;
    case 7: return 5;
    case 6: return 4;
    case 5: return 3;
    case 3: return 2;
    case 2: return 1;
    case 1: return 0;
    default: return -1;
    }
}

// Digits from the one of length class `length` down to the units, zero-padded; separators after the
// billions and millions digits, and after the thousands digit when `thousands` is set.
char* write_digits(char* at, const char* limit, uint64_t value, int32_t length, bool thousands, bool omit_units,
                   char separator) {
    // Terminating first means a length with no digit still leaves a valid empty text.
    at = terminate(at, limit);
    const int32_t top = highest_digit(length);
    if (top < 0) return at;
    uint64_t power = 1;
    // power starts at 10^top and is divided by ten per digit, so (value / power) % 10 picks each
    // decimal digit; nothing above 10^9 is read.
    for (int32_t i = 0; i < top; ++i) power *= 10;
    for (int32_t digit = top; digit >= 0; --digit, power /= 10) {
        // Drops the last digit for callers that multiplied by ten only to land in the right length
        // class.
        if (digit == 0 && omit_units) break;
        at = put(at, limit, static_cast<char>('0' + (value / power) % 10));
        // Trace for 1234567 with thousands set: length 9, top 6, giving 1, separator, 234,
        // separator, 567, i.e. "1,234,567".
        if (digit == 9 || digit == 6 || (digit == 3 && thousands)) at = put(at, limit, separator);
    }
    return at;
}

char* number_with(char* at, const char* limit, uint64_t value, int32_t min_width, char separator) {
    const int32_t cls = length_class(value);
    // The minimum width only raises the length: 5 with min_width 2 gives length 2 and "05", while
    // 123 keeps its own length 3.
    const int32_t length = min_width > cls ? min_width : cls;
    // min_width 0 turns the thousands separator off; a negative min_width drops the units digit.
    return write_digits(at, limit, value, length, min_width != 0, min_width < 0, separator);
}

int32_t packed_field(int32_t packed, int32_t shift, int32_t mask) {
    // Shifting as unsigned keeps a set sign bit from spreading into the field.
    return static_cast<int32_t>((static_cast<uint32_t>(packed) >> shift) & static_cast<uint32_t>(mask));
}

// Everything from bit 20 up is the year offset, read unsigned so it is never negative; an offset
// of 0 gives 1997.
int32_t packed_year(int32_t packed) { return static_cast<int32_t>(static_cast<uint32_t>(packed) >> 20) + 1997; }

// Width 2 zero-pads single digits; values of 100 or more still print in full.
char* two_digits(char* at, const char* limit, int32_t value) { return text_number(at, limit, value, 2); }

}  // namespace

char text_separator() {
    // Any value other than 1 in that adjustment gives the comma.
    return game_data.adjustments[ADJUSTMENT_EUROPEAN_SCORE_FORMAT] == 1 ? '.' : ',';
}

char* text_append(char* destination, const char* limit, const char* text) {
    // A null text still leaves the destination terminated.
    char* at = terminate(destination, limit);
    if (!text) return at;
    while (*text && at && at + 1 < limit) *at++ = *text++;
    return terminate(at, limit);
}

char* text_number(char* destination, const char* limit, int32_t value, int32_t min_width) {
    return number_with(destination, limit, value < 0 ? 0u : static_cast<uint64_t>(value), min_width,
                       text_separator());
}

char* text_tens(char* destination, const char* limit, int32_t value) {
    const uint64_t v = value < 0 ? 0u : static_cast<uint64_t>(value);
    // Values under 100,000,000 are multiplied by ten with a minimum width of 2, so 0 reads "00"
    // and 1234 reads "12,340".
    if (v < 100000000ull) return number_with(destination, limit, v * 10, 2, text_separator());
    // The higher part of a score comes from text_score: exactly ten digits here.
    return number_with(destination, limit, (v % 1000000000ull) * 10, 13, text_separator());
}

char* text_score(char* destination, const char* limit, int32_t low, int32_t high) {
    // Only the low 16 bits of the high word count. Multiplying by ten and then omitting the units
    // digit (width -1) writes just the digits of that word, and a zero high word writes nothing.
    const uint64_t tens_of_billions = static_cast<uint64_t>(static_cast<uint32_t>(high) & 0xFFFFu) * 10;
    char* at = number_with(destination, limit, tens_of_billions, -1, text_separator());
    if (tens_of_billions == 0) return text_tens(at, limit, low);
    // Under a higher part the low word always fills its ten digits, leading zeros included.
    const uint64_t v = low < 0 ? 0u : static_cast<uint64_t>(low);
    // Example: high 5 and low 123 give "5" followed by 1230 padded to ten digits, "0,000,001,230",
    // so the whole reads "50,000,001,230".
    return number_with(at, limit, (v % 1000000000ull) * 10, 13, text_separator());
}

char* text_percent(char* destination, const char* limit, int32_t part, int32_t whole, int32_t parenthesised) {
    const int64_t d = whole == 0 ? 1 : whole;
    // Rounds half up: 1 of 3 gives (100 + 1) / 3 = 33, and 1 of 20 gives (100 + 10) / 20 = 5,
    // which width 2 writes as "05".
    int64_t p = (static_cast<int64_t>(part) * 100 + d / 2) / d;
    if (p < 0) p = 0;
    if (p > INT32_MAX) p = INT32_MAX;
    char* at = put(destination, limit, ' ');
    if (parenthesised) at = put(at, limit, '(');
    // The comma is fixed here and does not follow text_separator.
    at = number_with(at, limit, static_cast<uint64_t>(p), 2, ',');
    at = put(at, limit, '%');
    if (parenthesised) at = put(at, limit, ')');
    return at;
}

char* text_duration(char* destination, const char* limit, int32_t seconds) {
    if (seconds < 0) seconds = 0;
    // Example: 90061 seconds is 1 day and 3661 seconds, written "1 DAY 01:01.01".
    const int32_t days = seconds / SECONDS_PER_DAY;
    const int32_t rest = seconds % SECONDS_PER_DAY;
    char* at = terminate(destination, limit);
    if (days > 0) {
        at = number_with(at, limit, static_cast<uint64_t>(days), 1, ',');
        at = text_append(at, limit, " DAY");
        if (days != 1) at = put(at, limit, 'S');
        at = put(at, limit, ' ');
    }
    at = two_digits(at, limit, rest / 3600);
    at = put(at, limit, ':');
    at = two_digits(at, limit, rest / 60 % 60);
    at = put(at, limit, '.');
    return two_digits(at, limit, rest % 60);
}

char* text_time_of_day(char* destination, const char* limit, int32_t packed, int32_t seconds) {
    // The seconds are passed in separately because the packed value holds only hour and minute.
    char* at = two_digits(destination, limit, packed_field(packed, 6, 31));
    at = put(at, limit, ':');
    at = two_digits(at, limit, packed_field(packed, 0, 63));
    at = put(at, limit, ':');
    return two_digits(at, limit, seconds);
}

char* text_date_short(char* destination, const char* limit, int32_t packed) {
    // A month field of 12..15 leaves the month name out.
    const int32_t month = packed_field(packed, 16, 15);
    char* at = two_digits(destination, limit, packed_field(packed, 6, 31));
    at = put(at, limit, ':');
    at = two_digits(at, limit, packed_field(packed, 0, 63));
    at = put(at, limit, ' ');
    // The day field holds the day minus one.
    at = text_number(at, limit, packed_field(packed, 11, 31) + 1, 1);
    at = put(at, limit, '/');
    if (month < 12) at = text_append(at, limit, month_short[month]);
    at = put(at, limit, '/');
    // Width 0 writes the year without a thousands separator.
    return text_number(at, limit, packed_year(packed), 0);
}

char* text_date_long(char* destination, const char* limit, int32_t packed) {
    const int32_t day = packed_field(packed, 11, 31) + 1;
    const int32_t month = packed_field(packed, 16, 15);
    char* at = text_number(destination, limit, day, 1);
    const char* suffix = "TH ";
    // Days 11, 12 and 13 keep "TH" because only the listed days change the suffix.
    if (day == 1 || day == 21 || day == 31) suffix = "ST ";
    else if (day == 2 || day == 22) suffix = "ND ";
    else if (day == 3 || day == 23) suffix = "RD ";
    at = text_append(at, limit, suffix);
    if (month < 12) {
        at = text_append(at, limit, month_long[month]);
        at = put(at, limit, ' ');
    } else {
        at = put(at, limit, ' ');
    }
    return text_number(at, limit, packed_year(packed), 0);
}

char* text_score_code(char* destination, const char* limit, int32_t value, int32_t with_dash) {
    char* at = terminate(destination, limit);
    const uint32_t v = static_cast<uint32_t>(value);
    // Groups run from bits 28-31 down to bits 0-3; text_code_letter masks each shifted value to
    // its low four bits.
    for (int32_t group = 7; group >= 0; --group) {
        at = text_code_letter(at, limit, static_cast<int32_t>(v >> (group * 4)));
        // The dash follows the fourth letter, giving two blocks of four.
        if (group == 4 && with_dash) at = put(at, limit, '-');
    }
    return at;
}

char* text_code_letter(char* destination, const char* limit, int32_t v) {
    return put(destination, limit, text_code_alphabet[v & 15]);
}
