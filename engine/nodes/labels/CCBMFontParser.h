#pragma once
// The text form of a bitmap-font description (".fnt"): the glyph cells in one page image, the
// line height and the kerning pairs. The parser works on bytes in memory so that damaged files
// can be tried on it directly; every number it keeps is bounded, and a file whose page, glyph
// ids, cells or kerning pairs fall outside what the labels can use is refused as a whole.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/base/CCGeometry.h"

namespace q2d {

// One glyph: its cell in the page image (pixels, from the top left) and how to place it.
struct _BMFontDef {
    unsigned int charID = 0;
    CCRect rect;
    int16_t xOffset = 0;
    int16_t yOffset = 0;
    int16_t xAdvance = 0;
};

struct _BMFontPadding {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Limits of what a font may ask for. Character ids are UTF-16 units; the page is one image no
// larger than a texture can be.
constexpr unsigned int kBMFontMaxCharacterId = 0xFFFF;
constexpr int kBMFontMaxPageSide = 16384;
constexpr int kBMFontMaxKerning = 4096;
constexpr size_t kBMFontMaxFileSize = 8u * 1024u * 1024u;

struct BMFONT_DATA {
    std::unordered_map<unsigned int, _BMFontDef> glyphs;
    // (first << 16) | second -> amount.
    std::unordered_map<unsigned int, int> kernings;
    std::set<unsigned int> characterSet;
    int commonHeight = 0;
    _BMFontPadding padding;
    // The page image's name as the file gives it (relative to the font file).
    std::string pageFile;
};

// The kerning table's key of a pair.
inline unsigned int ccBMFontKerningKey(unsigned int first, unsigned int second) {
    return (first << 16) | (second & 0xFFFFu);
}

// Parses the text (not zero-terminated) into the data. False, with one log line naming the font
// and the line, when the file is refused. Lines that lack a value the parser needs are skipped
// (a glyph or kerning line) or read as 0 (the padding). A character defined twice keeps its last
// definition.
bool ccParseBMFont(const char* text, size_t length, const char* fontName, BMFONT_DATA* out);

}  // namespace q2d
