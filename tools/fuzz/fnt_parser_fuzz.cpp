// Fuzz target of the bitmap-font (".fnt") parser and the label text decoder: the input is a font
// description, and the same bytes as label text. Damaged files must be refused with a log line
// or parsed into values inside the stated bounds, never read or write outside the buffers (the
// sanitizers watch); the checks below abort on a value out of bounds.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/nodes/labels/CCBMFontParser.h"
#include "engine/nodes/labels/ccLabelText.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void checkFont(const q2d::BMFONT_DATA& data) {
    check(data.commonHeight >= 0 && data.commonHeight <= q2d::kBMFontMaxPageSide);
    check(data.glyphs.size() == data.characterSet.size());
    for (const auto& [id, glyph] : data.glyphs) {
        check(id <= q2d::kBMFontMaxCharacterId && glyph.charID == id && data.characterSet.count(id) == 1);
        const float side = static_cast<float>(q2d::kBMFontMaxPageSide);
        check(glyph.rect.origin.x >= 0 && glyph.rect.size.width >= 0 && glyph.rect.origin.x + glyph.rect.size.width <= side);
        check(glyph.rect.origin.y >= 0 && glyph.rect.size.height >= 0 && glyph.rect.origin.y + glyph.rect.size.height <= side);
        check(std::abs(glyph.xAdvance) <= q2d::kBMFontMaxPageSide);
    }
    for (const auto& [key, amount] : data.kernings) {
        (void)key;
        check(amount >= -q2d::kBMFontMaxKerning && amount <= q2d::kBMFontMaxKerning);
    }
    check(data.pageFile.find('\0') == std::string::npos);
    check(data.pageFile.empty() || data.pageFile.front() != '/');
    check(data.pageFile != ".." && data.pageFile.rfind("../", 0) != 0 && data.pageFile.find("/../") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    q2d::BMFONT_DATA font;
    // An exact-size copy, so a read past the end is caught.
    char* bytes = static_cast<char*>(std::malloc(size > 0 ? size : 1));
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(data[i]);
    if (q2d::ccParseBMFont(bytes, size, "fuzz.fnt", &font)) {
        checkFont(font);
    } else {
        check(font.glyphs.empty() && font.kernings.empty() && font.characterSet.empty());
    }
    std::free(bytes);

    // The same bytes as label text, cut at the first zero.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<unsigned short> units = q2d::ccUTF8ToUTF16Replacing(text.c_str());
    const std::string repaired = q2d::ccValidUTF8(text.c_str());
    check(q2d::ccUTF8ToUTF16Replacing(repaired.c_str()) == units);
    check(q2d::ccValidUTF8(repaired.c_str()) == repaired);
    return 0;
}
