#pragma once
// The director's statistics labels (frames per second, seconds per frame, draw calls): labels
// of digits from a strip of glyphs that the program draws for itself.
#include <string>
#include <vector>

#include "engine/rendering/CCAtlasNode.h"

namespace q2d {

class CCNode;

// One line of text from a character map: each character is a tile of the texture counted from
// the map's first character. Characters the map does not hold are left blank.
class CCStatsLabel : public CCAtlasNode {
public:
    // One reference for the caller (not autoreleased); null when the texture is unusable.
    static CCStatsLabel* createOwned(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                     unsigned int itemHeight, char mapStartChar);
    bool initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                        char mapStartChar);

    void setString(const char* text);
    const std::string& getString() const { return m_sString; }
    void updateAtlasValues() override;

private:
    std::string m_sString;
    char m_cMapStartChar = '.';
};

// The glyph strip: '.', '/' and '0' to '9', each kStatsGlyphWidth by kStatsGlyphHeight, white
// with the glyph in the alpha channel, as RGBA rows from the top.
constexpr int kStatsGlyphWidth = 12;
constexpr int kStatsGlyphHeight = 32;
constexpr char kStatsFirstGlyph = '.';
constexpr int kStatsGlyphCount = 12;
std::vector<unsigned char> ccStatsDigitStrip();

// The texture cache's key of the strip.
constexpr const char* kStatsTextureKey = "cc_fps_images";

// Fills the director's statistics entries.
void ccInstallStatsLabelSeams();

}  // namespace q2d
