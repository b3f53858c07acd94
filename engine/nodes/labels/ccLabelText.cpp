/*
 * Decodes UTF-8 one code point at a time with a strict scan that turns any ill-formed sequence
 * into U+FFFD, and re-encodes the result as UTF-8 or as UTF-16. Both converters from UTF-8 share
 * that decoder, so they replace the same bytes in the same way. The way back from UTF-16 joins
 * surrogate pairs and replaces unpaired ones.
 */
#include "engine/nodes/labels/ccLabelText.h"

#include <cstddef>

namespace q2d {

namespace {

// One code point from text[*at]; ill-formed input consumes the bytes up to the first one that
// can't continue the sequence and yields U+FFFD. The zero terminator is never a continuation
// byte, so the scan stops at it.
char32_t nextCodePoint(const unsigned char* text, size_t* at) {
    const unsigned char lead = text[*at];
    *at += 1;
    if (lead < 0x80) return lead;
    size_t extra = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    char32_t value = 0;
    // Leads C0 and C1 could only start overlong two-byte forms, so they fall to the replacement
    // branch along with 80 to C1 and F5 to FF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        value = lead & 0x0Fu;
        // These narrow the bounds for the first continuation byte: A0 after E0 rejects overlong
        // three-byte forms, and 9F after ED rejects surrogates.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        value = lead & 0x07u;
        // Likewise, 90 after F0 rejects overlong four-byte forms, and 8F after F4 keeps values at
        // or below U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacementCharacter;
    }
    for (size_t k = 0; k < extra; ++k) {
        const unsigned char next = text[*at];
        // Returns without consuming the offending byte, so that byte starts the next code point:
        // E2 41 yields U+FFFD and then 'A', and a zero here ends the text.
        if (next < low || next > high) return kReplacementCharacter;
        low = 0x80;
        high = 0xBF;
        // For E2 82 AC the value goes from 2 to 0x82 and then to 0x20AC.
        value = (value << 6) | (next & 0x3Fu);
        *at += 1;
    }
    return value;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string ccValidUTF8(const char* text) {
    std::string out;
    if (text == nullptr) return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (bytes[at] != 0) appendUTF8(out, nextCodePoint(bytes, &at));
    return out;
}

std::vector<unsigned short> ccUTF8ToUTF16Replacing(const char* text) {
    std::vector<unsigned short> out;
    if (text == nullptr) return out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t at = 0;
    while (bytes[at] != 0) {
        const char32_t c = nextCodePoint(bytes, &at);
        if (c < 0x10000) {
            out.push_back(static_cast<unsigned short>(c));
        } else {
            // U+1F600 gives v = 0xF600 and so the units 0xD83D and 0xDE00.
            const char32_t v = c - 0x10000;
            out.push_back(static_cast<unsigned short>(0xD800 + (v >> 10)));
            out.push_back(static_cast<unsigned short>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string ccUTF16ToUTF8(const std::vector<unsigned short>& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00u));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            appendUTF8(out, kReplacementCharacter);
        } else {
            appendUTF8(out, unit);
        }
    }
    return out;
}

}  // namespace q2d
