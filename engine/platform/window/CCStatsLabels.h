#pragma once
// The director's statistics labels (frames per second, seconds per frame, draw calls): labels
// of digits from a strip of glyphs that the program draws for itself.
#include <vector>

#include "engine/nodes/labels/CCLabelAtlas.h"

namespace q2d {

class CCNode;

// The statistics are character-map labels over the strip; characters the strip does not hold
// (a space) are left blank instead of showing some other cell.
class CCStatsLabel : public CCLabelAtlas {
public:
    // One reference for the caller (not autoreleased); null when the texture is unusable.
    static CCStatsLabel* createOwned(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                     unsigned int itemHeight, char mapStartChar);
    // The grid counts the strip's pixels: the labels ignore the content scale.
    bool initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                        char mapStartChar);
    using CCLabelAtlas::initWithString;

    void updateAtlasValues() override;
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
