#pragma once
// UTF-8 and UTF-16 conversion and classification of UTF-16 units. UTF-16 text is an array of
// unsigned 16-bit units ending with a zero unit, or a vector of units without a terminator.
// Conversions are strict: any invalid sequence makes the whole conversion fail.
#include <vector>

namespace q2d {

// Units before the zero unit; 0 for null.
int cc_wcslen(const unsigned short* str);

// A new zero-terminated array (delete[] by the caller), or null for null or invalid text; the
// out length receives the number of units and is left alone on failure.
unsigned short* cc_utf8_to_utf16(const char* str_old, int* rUtf16Size = nullptr);

// A new zero-terminated UTF-8 text (delete[] by the caller), or null for null or invalid text;
// a leading byte-order mark is honoured and dropped. The out length receives the byte count.
char* cc_utf16_to_utf8(const unsigned short* str, int* rUtf8Size = nullptr);

// Code points in valid UTF-8 text; 0 for null, or when any sequence is invalid or cut short.
long cc_utf8_strlen(const char* p);

std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short* str);

// Index of the last element that differs from c, or 0xFFFFFFFF when there is none.
unsigned int cc_utf8_find_last_not_char(const std::vector<unsigned short>& str, unsigned short c);

// Removes the run of space characters at the end, if the text ends in one.
void cc_utf8_trim_ws(std::vector<unsigned short>* str);

bool isspace_unicode(unsigned short ch);
bool iscjk_unicode(unsigned short ch);

}  // namespace q2d
