#pragma once
// The operator menu's book-keeping section: the audits, histograms and time stamps, read only.
#include <cstdint>

constexpr int32_t OPMENU_BOOK_KEEPING_GROUPS = 4;
// Standard audits (27 items), feature audits (107), histograms (18) and time stamps (9).
extern const int32_t opmenu_book_keeping_group_counts[OPMENU_BOOK_KEEPING_GROUPS];

// The totals the percentages are taken of, from the audits; once per menu tick before drawing.
void opmenu_book_keeping_totals();
// Draws the section's lines for the current group and item, once per menu tick.
void opmenu_book_keeping();
// Line 4 of book-keeping item (group, item) into a menu line; an item past its group writes "".
void opmenu_book_keeping_value(char* line, int32_t group, int32_t item);
// The item's name, or "" past its group.
const char* opmenu_book_keeping_name(int32_t group, int32_t item);
