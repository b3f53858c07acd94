/*
 * Splits the ".fnt" text into lines on '\n' and hands each line, chosen by its leading words, to a
 * small parser that reads key=value tokens from it. Values are located by valueOf and read with
 * std::from_chars, so trailing text such as a carriage return or a comma is ignored. Each line
 * parser either accepts, skips an incomplete glyph or kerning line with a log, or refuses through
 * REFUSAL, which logs the font name and the line number. One refusal resets the output to empty
 * and ends the parse, so a caller never sees part of a font.
 */
#include "engine/nodes/labels/CCBMFontParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/nodes/labels/ccFontFileNames.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// substr clamps, so a line shorter than the prefix compares as itself and fails.
bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The value text of key=value: from after the key's first occurrence that begins a token, up
// to the next space or the end of the line.
bool valueOf(std::string_view line, std::string_view key, std::string_view* value) {
    size_t at = 0;
    while ((at = line.find(key, at)) != std::string_view::npos) {
        // A match must begin the line or follow a space or tab, so a key is not found as the tail
        // of a longer word, as "x=" would be inside "offx=5".
        if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
            const size_t start = at + key.size();
            // The value ends at a space only; a tab or '\r' stays in it and the number readers
            // stop there.
            const size_t end = line.find(' ', start);
            *value = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            return true;
        }
        // Moves one character on to search past a match that was the tail of another word.
        at += 1;
    }
    return false;
}

// A whole number at the start of the text (what follows it is ignored, as a scan would).
bool leadingInteger(std::string_view text, long long* number) {
    // from_chars refuses a leading '+', so it is removed; a leading '-' is still read.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Reading stops at the first character that is not part of the number, so "12,3" gives 12; a
    // value too large for the type fails.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *number);
    return result.ec == std::errc();
}

bool leadingFloat(std::string_view text, float* number) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // Besides decimal and exponent forms, "inf" and "nan" read too; the glyph range checks refuse
    // them later.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), *number);
    return result.ec == std::errc();
}

bool integerOf(std::string_view line, std::string_view key, long long* number) {
    std::string_view value;
    return valueOf(line, key, &value) && leadingInteger(value, number);
}

// Carries the font name and the current line number so every refusal logs where it happened;
// refuse always returns false so callers can return its result.
struct REFUSAL {
    const char* fontName;
    unsigned int lineNumber;
    bool refuse(const char* why) const {
        CCLog("q2d: Error parsing FNTfile %s: line %u: %s", fontName, lineNumber, why);
        return false;
    }
};

bool parsePadding(std::string_view line, BMFONT_DATA* out) {
    std::string_view value;
    // Missing numbers stay 0: no padding key gives all 0, and "padding=2,4" gives 2, 4, 0, 0.
    int numbers[4] = {0, 0, 0, 0};
    if (valueOf(line, "padding=", &value)) {
        for (int& number : numbers) {
            long long read = 0;
            if (!leadingInteger(value, &read)) break;
            // Sides are clamped, not refused: "padding=99999,0,0,0" keeps a top of 16384.
            number = static_cast<int>(std::clamp(read, -static_cast<long long>(kBMFontMaxPageSide),
                                                 static_cast<long long>(kBMFontMaxPageSide)));
            const size_t comma = value.find(',');
            if (comma == std::string_view::npos) break;
            value.remove_prefix(comma + 1);
        }
    }
    // The file gives the sides in the order top, right, bottom, left.
    out->padding.top = numbers[0];
    out->padding.right = numbers[1];
    out->padding.bottom = numbers[2];
    out->padding.left = numbers[3];
    CCLog("q2d: padding: %d,%d,%d,%d", out->padding.left, out->padding.top, out->padding.right, out->padding.bottom);
    // Padding never refuses a font.
    return true;
}

bool parseCommon(std::string_view line, const REFUSAL& refusal, BMFONT_DATA* out) {
    long long height = 0;
    // A missing lineHeight leaves the height 0; one below 0 or above 16384 refuses the font.
    if (integerOf(line, "lineHeight=", &height)) {
        if (height < 0 || height > kBMFontMaxPageSide) return refusal.refuse("line height out of range");
        out->commonHeight = static_cast<int>(height);
    }
    for (const char* key : {"scaleW=", "scaleH="}) {
        long long side = 0;
        // The page sides are only checked, not kept; each must be 1 to 16384 when present.
        if (integerOf(line, key, &side) && (side < 1 || side > kBMFontMaxPageSide)) {
            return refusal.refuse("page size out of range");
        }
    }
    long long pages = 0;
    // A missing pages key passes; any count other than 1 refuses.
    if (integerOf(line, "pages=", &pages) && pages != 1) return refusal.refuse("fonts of more than one page are not supported");
    return true;
}

bool parsePage(std::string_view line, const REFUSAL& refusal, BMFONT_DATA* out) {
    // The line begins "page id", so the first '=' is the id's, and the id must read as 0.
    const size_t equals = line.find('=');
    long long id = 0;
    if (equals == std::string_view::npos || !leadingInteger(line.substr(equals + 1), &id) || id != 0) {
        return refusal.refuse("page id out of range");
    }
    const size_t open = line.find('"');
    // The name is the text between the first two double quotes; an unclosed quote refuses the
    // font.
    const size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
    if (close == std::string_view::npos) return refusal.refuse("page without a file name");
    const std::string name(line.substr(open + 1, close - open - 1));
    // A zero byte would hide the rest of the name from the check below.
    if (name.find('\0') != std::string::npos) return refusal.refuse("page file name with a zero byte");
    // The name is later joined to the .fnt file's path, so it must stay inside that folder.
    if (!ccIsPlainRelativeName(name.c_str())) return refusal.refuse("page file name outside the font's folder");
    out->pageFile = name;
    return true;
}

bool parseGlyph(std::string_view line, const REFUSAL& refusal, BMFONT_DATA* out) {
    long long id = 0;
    float cell[4] = {0, 0, 0, 0};
    long long placement[3] = {0, 0, 0};
    const char* cellKeys[4] = {"x=", "y=", "width=", "height="};
    const char* placementKeys[3] = {"xoffset=", "yoffset=", "xadvance="};
    // Each key must be present and readable or the whole line is skipped; the loops stop at the
    // first one missing.
    bool complete = integerOf(line, "id=", &id);
    for (int k = 0; complete && k < 4; ++k) {
        std::string_view value;
        // Cell values are floats, so "x=3.5" keeps its fraction.
        complete = valueOf(line, cellKeys[k], &value) && leadingFloat(value, &cell[k]);
    }
    for (int k = 0; complete && k < 3; ++k) complete = integerOf(line, placementKeys[k], &placement[k]);
    if (!complete) {
        CCLog("q2d: FNTfile %s: line %u: glyph without all of its values, skipped", refusal.fontName, refusal.lineNumber);
        return true;
    }
    // Ids run 0 to 0xFFFF, the range of one UTF-16 unit of label text.
    if (id < 0 || id > kBMFontMaxCharacterId) return refusal.refuse("character id out of range");
    for (const float value : cell) {
        // Written so that a value that is not a number fails too.
        if (!(value >= 0.0f && value <= static_cast<float>(kBMFontMaxPageSide))) return refusal.refuse("glyph cell out of range");
    }
    // The cell must also end inside the largest page: x=16000 with width=500 ends at 16500 and
    // refuses.
    if (cell[0] + cell[2] > static_cast<float>(kBMFontMaxPageSide) || cell[1] + cell[3] > static_cast<float>(kBMFontMaxPageSide)) {
        return refusal.refuse("glyph cell out of range");
    }
    // Bounding placements to ±16384 keeps them within the int16_t fields they are cast into.
    for (const long long value : placement) {
        if (value < -kBMFontMaxPageSide || value > kBMFontMaxPageSide) return refusal.refuse("glyph placement out of range");
    }
    long long page = 0;
    // A missing page key counts as page 0.
    if (integerOf(line, "page=", &page) && page != 0) return refusal.refuse("glyph on a page that does not exist");

    _BMFontDef glyph;
    glyph.charID = static_cast<unsigned int>(id);
    glyph.rect = CCRect(cell[0], cell[1], cell[2], cell[3]);
    glyph.xOffset = static_cast<int16_t>(placement[0]);
    glyph.yOffset = static_cast<int16_t>(placement[1]);
    glyph.xAdvance = static_cast<int16_t>(placement[2]);
    // A repeated id overwrites the earlier glyph, and the set insert then changes nothing.
    out->glyphs[glyph.charID] = glyph;
    out->characterSet.insert(glyph.charID);
    return true;
}

bool parseKerning(std::string_view line, const REFUSAL& refusal, BMFONT_DATA* out) {
    long long first = 0;
    long long second = 0;
    long long amount = 0;
    // A pair missing any of its three values is skipped, not refused.
    if (!integerOf(line, "first=", &first) || !integerOf(line, "second=", &second) ||
        !integerOf(line, "amount=", &amount)) {
        CCLog("q2d: FNTfile %s: line %u: kerning pair without all of its values, skipped", refusal.fontName,
              refusal.lineNumber);
        return true;
    }
    // Both ids must fit 16 bits so the packed key keeps them apart.
    if (first < 0 || first > kBMFontMaxCharacterId || second < 0 || second > kBMFontMaxCharacterId) {
        return refusal.refuse("kerning pair of a character id out of range");
    }
    if (amount < -kBMFontMaxKerning || amount > kBMFontMaxKerning) return refusal.refuse("kerning amount out of range");
    out->kernings[ccBMFontKerningKey(static_cast<unsigned int>(first), static_cast<unsigned int>(second))] =
        static_cast<int>(amount);
    return true;
}

}  // namespace

bool ccParseBMFont(const char* text, size_t length, const char* fontName, BMFONT_DATA* out) {
    *out = BMFONT_DATA();
    REFUSAL refusal{fontName != nullptr ? fontName : "", 0};
    if (text == nullptr) return refusal.refuse("no text");
    // Checked before any scanning; the limit is 8 MiB.
    if (length > kBMFontMaxFileSize) return refusal.refuse("file too large");
    const std::string_view all(text, length);
    size_t start = 0;
    while (start < all.size()) {
        const size_t end = all.find('\n', start);
        // The last line needs no newline, and a final '\n' ends the loop without an extra empty
        // line.
        const std::string_view line = all.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        start = end == std::string_view::npos ? all.size() : end + 1;
        refusal.lineNumber += 1;
        bool accepted = true;
        // The tests run in order, and "chars c" must be tested before "char", which would
        // otherwise take the count line for a glyph.
        if (startsWith(line, "info face")) {
            accepted = parsePadding(line, out);
        } else if (startsWith(line, "common lineHeight")) {
            accepted = parseCommon(line, refusal, out);
        } else if (startsWith(line, "page id")) {
            accepted = parsePage(line, refusal, out);
        } else if (startsWith(line, "chars c")) {
            // The glyph count: the glyph lines say it all.
        } else if (startsWith(line, "char")) {
            accepted = parseGlyph(line, refusal, out);
        } else if (startsWith(line, "kerning first")) {
            accepted = parseKerning(line, refusal, out);
        }
        // Any refusal discards everything gathered so far.
        if (!accepted) {
            *out = BMFONT_DATA();
            return false;
        }
    }
    return true;
}

}  // namespace q2d
