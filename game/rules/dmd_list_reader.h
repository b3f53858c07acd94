#pragma once
// Reads a display list back as text, one item a line, so tests and the rules rig can check what a
// tick asked the display to draw without looking at dots:
//   (128,6) f4 a1 "1,000,000"     text at x, y in font f with attribute byte a
//   fill 0 / dim 10 / border 15 / image 8
#include <cstdint>

// Writes the description of `list` (at most `size` bytes, up to its terminating zero) into
// destination, cut at the limit and always terminated; returns the end of the text.
char* dmd_list_describe(const uint8_t* list, int32_t size, char* destination, const char* limit);

// The texts of the list alone, one a line, in the order they are drawn.
char* dmd_list_texts(const uint8_t* list, int32_t size, char* destination, const char* limit);

// A 64-bit hash (FNV-1a) of the list's bytes up to its terminating zero: equal lists, equal hashes.
uint64_t dmd_list_hash(const uint8_t* list, int32_t size);
