/*
 * Converts text between UTF-8 and UTF-16 and answers small questions about UTF-16 units.
 * decodeUtf8 validates UTF-8 one code point at a time; the UTF-16 side joins or splits surrogate
 * pairs, and appendUtf8 writes code points back out as UTF-8. An ill-formed sequence makes a
 * converter log and return null. Results are arrays allocated with new[].
 */
#include "engine/base/ccUTF8.h"

#include <cstring>
#include <new>
#include <string>

#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Decodes one code point at s[i], never looking at or past s[length]. False on any sequence
// the Unicode standard calls ill-formed (overlong, surrogate, above U+10FFFF, cut short).
bool decodeUtf8(const unsigned char* s, size_t length, size_t* i, char32_t* codePoint) {
    const unsigned char lead = s[*i];
    if (lead < 0x80) {
        *codePoint = lead;
        *i += 1;
        return true;
    }

    size_t extra;
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    if (lead < 0xC2) {
        return false;  // stray continuation byte or overlong two-byte form
    } else if (lead < 0xE0) {
        extra = 1;
    } else if (lead < 0xF0) {
        extra = 2;
        // E0 followed by a byte below A0 would be an overlong three-byte form.
        if (lead == 0xE0) secondMin = 0xA0;
        // ED followed by a byte above 9F would encode a surrogate.
        if (lead == 0xED) secondMax = 0x9F;
    } else if (lead <= 0xF4) {
        extra = 3;
        // F0 followed by a byte below 90 would be an overlong four-byte form.
        if (lead == 0xF0) secondMin = 0x90;
        // F4 followed by a byte above 8F would exceed U+10FFFF.
        if (lead == 0xF4) secondMax = 0x8F;
    } else {
        return false;  // five- and six-byte forms, or beyond U+10FFFF
    }
    // Fewer than extra bytes follow the lead byte.
    if (length - *i <= extra) return false;

    const unsigned char second = s[*i + 1];
    if (second < secondMin || second > secondMax) return false;
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes. C3 A9 gives 0x03, then
    // (0x03 << 6) | 0x29 = U+00E9.
    char32_t value = lead & (0x3F >> extra);
    for (size_t k = 1; k <= extra; k++) {
        const unsigned char next = s[*i + k];
        if (next < 0x80 || next > 0xBF) return false;
        value = (value << 6) | (next & 0x3F);
    }
    *codePoint = value;
    *i += extra + 1;
    return true;
}

void appendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // Code points come only from checked UTF-16, so they never exceed U+10FFFF and four bytes
        // is the most needed.
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Counts units up to the first zero; null gives 0.
int cc_wcslen(const unsigned short* str) {
    if (str == nullptr) return 0;
    int length = 0;
    while (str[length] != 0) length++;
    return length;
}

unsigned short* cc_utf8_to_utf16(const char* str_old, int* rUtf16Size) {
    if (str_old == nullptr) return nullptr;
    const size_t length = std::strlen(str_old);
    const auto* bytes = reinterpret_cast<const unsigned char*>(str_old);

    // Every byte gives at most one unit (four bytes give a pair).
    unsigned short* result = new (std::nothrow) unsigned short[length + 1]();
    if (result == nullptr) return nullptr;

    size_t units = 0;
    size_t i = 0;
    while (i < length) {
        char32_t cp = 0;
        if (!decodeUtf8(bytes, length, &i, &cp)) {
            CCLog("q2d: invalid UTF-8 text at byte %zu", i);
            delete[] result;
            return nullptr;
        }
        if (cp < 0x10000) {
            result[units++] = static_cast<unsigned short>(cp);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction; its top 10 bits, 0x3D, and its low 10
            // bits, 0x200, give D83D DE00.
            cp -= 0x10000;
            result[units++] = static_cast<unsigned short>(0xD800 + (cp >> 10));
            result[units++] = static_cast<unsigned short>(0xDC00 + (cp & 0x3FF));
        }
    }
    // This equals units: a zero unit could only come from a zero byte, and strlen stops at the
    // first one.
    if (rUtf16Size != nullptr) *rUtf16Size = cc_wcslen(result);
    return result;
}

char* cc_utf16_to_utf8(const unsigned short* str, int* rUtf8Size) {
    if (str == nullptr) return nullptr;
    const int length = cc_wcslen(str);

    // A leading 0xFFFE is a byte-swapped byte order mark. Every unit is then read byte-swapped,
    // and the mark, now 0xFEFF, is skipped below.
    const bool swapped = length > 0 && str[0] == 0xFFFE;
    auto unitAt = [&](int index) -> unsigned short {
        const unsigned short unit = str[index];
        return swapped ? static_cast<unsigned short>((unit << 8) | (unit >> 8)) : unit;
    };

    std::string out;
    // A single unit gives at most three bytes; a pair of two units gives four.
    out.reserve(static_cast<size_t>(length) * 3);
    int i = (length > 0 && unitAt(0) == 0xFEFF) ? 1 : 0;
    while (i < length) {
        char32_t cp = unitAt(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate in the last unit reads 0 as its partner and fails the check.
            const char32_t low = i + 1 < length ? unitAt(i + 1) : 0;
            if (low < 0xDC00 || low > 0xDFFF) {
                CCLog("q2d: invalid UTF-16 text: unpaired high surrogate at unit %d", i);
                return nullptr;
            }
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            CCLog("q2d: invalid UTF-16 text: lone low surrogate at unit %d", i);
            return nullptr;
        } else {
            i += 1;
        }
        appendUtf8(&out, cp);
    }

    char* result = new (std::nothrow) char[out.size() + 1];
    if (result == nullptr) return nullptr;
    std::memcpy(result, out.data(), out.size());
    result[out.size()] = '\0';
    if (rUtf8Size != nullptr) *rUtf8Size = static_cast<int>(out.size());
    return result;
}

// Counts code points; ill-formed text gives 0, the same as empty text.
long cc_utf8_strlen(const char* p) {
    if (p == nullptr) return 0;
    const size_t length = std::strlen(p);
    const auto* bytes = reinterpret_cast<const unsigned char*>(p);
    long count = 0;
    size_t i = 0;
    while (i < length) {
        char32_t cp = 0;
        if (!decodeUtf8(bytes, length, &i, &cp)) return 0;
        count++;
    }
    return count;
}

std::vector<unsigned short> cc_utf16_vec_from_utf16_str(const unsigned short* str) {
    const int length = cc_wcslen(str);
    // A null str has length 0 and gives an empty vector.
    return std::vector<unsigned short>(str, str + length);
}

// Scans from the end for the last unit other than c; 0xFFFFFFFF when the vector is empty or every
// unit equals c.
unsigned int cc_utf8_find_last_not_char(const std::vector<unsigned short>& str, unsigned short c) {
    for (size_t i = str.size(); i > 0; i--) {
        if (str[i - 1] != c) return static_cast<unsigned int>(i - 1);
    }
    return 0xFFFFFFFFu;
}

void cc_utf8_trim_ws(std::vector<unsigned short>* str) {
    // Only trailing whitespace is removed; leading whitespace stays.
    if (str == nullptr) return;
    while (!str->empty() && isspace_unicode(str->back())) str->pop_back();
}

bool isspace_unicode(unsigned short ch) {
    // The code points Unicode gives the White_Space property.
    return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 || ch == 0x1680 ||
           (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool iscjk_unicode(unsigned short ch) {
    // Ranges of the Basic Multilingual Plane used in Chinese, Japanese and Korean writing, such as
    // the U+4E00 to U+9FBF ideographs and the U+AC00 to U+D7AF Hangul syllables. A single unit
    // cannot reach the other planes.
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x30FF) || (ch >= 0x3100 && ch <= 0x31BF) ||
           (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
           (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

}  // namespace q2d
