#pragma once
// Text formatters of the display: numbers with separators, scores, percentages, durations, dates
// and score-code letters.
//
// Each writes a zero-terminated text at `destination` and returns the position of its terminating
// zero, so that calls chain. `limit` is one past the last byte the text may use: nothing is ever
// written there or beyond, a text that does not fit is cut, and the result is always terminated
// (a destination at or past the limit is returned unchanged and nothing is written).
#include <cstdint>

// The digits separator: "." with the adjustment "EUROPEAN SCORE FORMAT" set, else ",".
char text_separator();

char* text_append(char* destination, const char* limit, const char* text);
// 0..2,147,483,647 in decimal with a separator before each group of three digits (negative values
// read as 0). min_width: 1 counts, 2 two-digit fields, 0 years (no thousands separator), -1 leaves
// the units digit out; a width of 4, 8, 12 or above 13 writes an empty text.
char* text_number(char* destination, const char* limit, int32_t value, int32_t min_width);
// Points kept in units of ten.
char* text_tens(char* destination, const char* limit, int32_t value);
// A score held as a low and a high word.
char* text_score(char* destination, const char* limit, int32_t low, int32_t high);
// " 33%", or " (33%)" parenthesised; a whole of 0 counts as 1.
char* text_percent(char* destination, const char* limit, int32_t part, int32_t whole, int32_t parenthesised);
// "2 DAYS 01:01.01", "00:00.59".
char* text_duration(char* destination, const char* limit, int32_t seconds);
// Parts of a packed time stamp (bits 0-5 minute, 6-10 hour, 11-15 day - 1, 16-19 month - 1, 20 and
// up year - 1997).
char* text_time_of_day(char* destination, const char* limit, int32_t packed, int32_t seconds);
char* text_date_short(char* destination, const char* limit, int32_t packed);
char* text_date_long(char* destination, const char* limit, int32_t packed);
// Eight letters for the eight 4-bit groups of the value, most significant first.
char* text_score_code(char* destination, const char* limit, int32_t value, int32_t with_dash);
char* text_code_letter(char* destination, const char* limit, int32_t v);

// The sixteen letters of score codes, free of letters that read like digits or one another.
extern const char text_code_alphabet[17];
