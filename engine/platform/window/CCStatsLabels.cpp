/*
 * Draws a strip of twelve glyphs ('.', '/', '0' to '9') as RGBA pixels and builds the director's
 * statistics labels over it. ccStatsDigitStrip paints each cell through GLYPH_CANVAS, and
 * drawDigit builds each digit from seven segments. ccInstallStatsLabelSeams fills three engine
 * seams. The first creates the labels and uploads the strip only when the texture cache lacks it,
 * the second sets a label's text, and the third removes the cached strip.
 */
#include "engine/platform/window/CCStatsLabels.h"

#include <cmath>
#include <cstring>

#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

namespace {

// Seven segments: top, upper right, lower right, bottom, lower left, upper left, middle.
constexpr unsigned char kDigitSegments[10] = {
    0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F,
};

// One cell of the shared strip: stride is the strip's width in pixels and left the cell's first
// column. fill paints the half-open box opaque white, clipped to the cell. Example: stride 144,
// left 24, pixel (3, 1) starts at byte (1*144 + 24 + 3)*4 = 684.
struct GLYPH_CANVAS {
    std::vector<unsigned char>& rgba;
    int stride;
    int left;

    void fill(int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                if (x < 0 || x >= kStatsGlyphWidth || y < 0 || y >= kStatsGlyphHeight) continue;
                unsigned char* pixel = &rgba[static_cast<size_t>((y * stride + left + x) * 4)];
                pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
            }
        }
    }
};

// digit must be 0 to 9, since it indexes kDigitSegments. The upper vertical bars end one row below
// middle, so they overlap the lower bars at row 15 and leave no gap.
void drawDigit(GLYPH_CANVAS& canvas, int digit) {
    // The segments' box inside the 12 x 32 cell, two pixels thick.
    const int left = 2;
    const int right = 10;
    const int top = 4;
    const int middle = 15;
    const int bottom = 27;
    const int t = 2;
    const unsigned char segments = kDigitSegments[digit];
    if (segments & 0x01) canvas.fill(left, top, right, top + t);
    if (segments & 0x02) canvas.fill(right - t, top, right, middle + 1);
    if (segments & 0x04) canvas.fill(right - t, middle, right, bottom);
    if (segments & 0x08) canvas.fill(left, bottom - t, right, bottom);
    if (segments & 0x10) canvas.fill(left, middle, left + t, bottom);
    if (segments & 0x20) canvas.fill(left, top, left + t, middle + 1);
    if (segments & 0x40) canvas.fill(left, middle - 1, right, middle + 1);
}

}  // namespace

// 144 by 32 pixels, 18432 bytes zeroed, so everything outside a glyph stays transparent. '.', '/'
// and '0' to '9' are consecutive character codes, so cell i holds the character '.' + i, matching
// the labels' map start.
std::vector<unsigned char> ccStatsDigitStrip() {
    const int width = kStatsGlyphWidth * kStatsGlyphCount;
    std::vector<unsigned char> rgba(static_cast<size_t>(width * kStatsGlyphHeight * 4), 0);
    for (int glyph = 0; glyph < kStatsGlyphCount; ++glyph) {
        GLYPH_CANVAS canvas{rgba, width, glyph * kStatsGlyphWidth};
        const char character = static_cast<char>(kStatsFirstGlyph + glyph);
        if (character == '.') {
            canvas.fill(5, 23, 8, 27);
        } else if (character == '/') {
            for (int y = 4; y < 27; ++y) {
                // Two pixels per row, stepping left as y grows: x is 10 at row 4 and 10 - 22*9/23
                // = 2 at row 26, with integer division.
                const int x = 10 - (y - 4) * 9 / 23;
                canvas.fill(x - 1, y, x + 1, y + 1);
            }
        } else {
            drawDigit(canvas, character - '0');
        }
    }
    return rgba;
}

// The reference that new gives is the caller's; if init fails, release drops it and null is
// returned.
CCStatsLabel* CCStatsLabel::createOwned(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                        unsigned int itemHeight, char mapStartChar) {
    auto* label = new CCStatsLabel();
    if (!label->initWithString(text, texture, itemWidth, itemHeight, mapStartChar)) {
        label->release();
        return nullptr;
    }
    return label;
}

bool CCStatsLabel::initWithString(const char* text, CCTexture2D* texture, unsigned int itemWidth,
                                  unsigned int itemHeight, char mapStartChar) {
    setIgnoreContentScaleFactor(true);
    return CCLabelAtlas::initWithString(text, texture, itemWidth, itemHeight, static_cast<unsigned char>(mapStartChar));
}

// After the base class lays out one quad per character, each character outside the texture's grid
// gets a zeroed quad, so nothing is drawn for it. The subtraction wraps in unsigned char: a space
// (0x20) minus '.' (0x2E) gives 242.
void CCStatsLabel::updateAtlasValues() {
    CCLabelAtlas::updateAtlasValues();
    CCTextureAtlas* atlas = m_pTextureAtlas;
    const char* text = getString();
    const size_t length = std::strlen(text);
    // With no atlas, or with fewer quads than characters, the loop would have nothing to write or
    // would run past the quads.
    if (atlas == nullptr || length > atlas->getCapacity()) return;
    const unsigned int tiles = m_uItemsPerRow * m_uItemsPerColumn;
    ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (size_t i = 0; i < length; ++i) {
        const unsigned int tile = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) - m_uMapStartChar);
        if (tile >= tiles) quads[i] = ccV3F_C4B_T2F_Quad{};
    }
}

void ccInstallStatsLabelSeams() {
    CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    graphics.createStatsLabels = [](CCNode* labels[3]) {
        CCTextureCache* cache = CCTextureCache::sharedTextureCache();
        CCTexture2D* texture = cache->textureForKey(kStatsTextureKey);
        if (texture == nullptr) {
            std::vector<unsigned char> pixels = ccStatsDigitStrip();
            auto* image = new CCImage();
            const bool decoded =
                image->initWithImageData(pixels.data(), static_cast<int>(pixels.size()), CCImage::kFmtRawData,
                                         kStatsGlyphWidth * kStatsGlyphCount, kStatsGlyphHeight, 8);
            if (decoded) {
                // The strip is small and single-coloured: 16 bits a pixel are plenty.
                const CCTexture2DPixelFormat previous = CCTexture2D::defaultAlphaPixelFormat();
                // The default format is global, so it is restored right after the upload and later
                // textures keep the previous format.
                CCTexture2D::setDefaultAlphaPixelFormat(kCCTexture2DPixelFormat_RGBA4444);
                texture = cache->addUIImage(image, kStatsTextureKey);
                CCTexture2D::setDefaultAlphaPixelFormat(previous);
            }
            // The image is only needed for the upload, so it is released whether or not it
            // decoded.
            image->release();
        }
        if (texture == nullptr) {
            return false;
        }
        const char* const texts[3] = {"00.0", "0.000", "000"};
        for (int i = 0; i < 3; ++i) {
            labels[i] = CCStatsLabel::createOwned(texts[i], texture, kStatsGlyphWidth, kStatsGlyphHeight,
                                                  kStatsFirstGlyph);
            if (labels[i] == nullptr) {
                return false;
            }
        }
        return true;
    };
    graphics.setStatsLabelString = [](CCNode* label, const char* text) {
        // Nodes that are not CCStatsLabel are ignored.
        if (auto* statsLabel = dynamic_cast<CCStatsLabel*>(label)) {
            statsLabel->setString(text);
        }
    };
    // The next createStatsLabels then draws and uploads the strip again.
    graphics.removeStatsTexture = [] { CCTextureCache::sharedTextureCache()->removeTextureForKey(kStatsTextureKey); };
}

}  // namespace q2d
