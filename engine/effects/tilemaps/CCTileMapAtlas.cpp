/*
 * Draws a TGA image as a grid of tiles, where each pixel with a nonzero red byte becomes one quad
 * in the texture atlas and that red byte chooses the tile from the tile image. initWithTileFile
 * loads the image and counts the nonzero cells to size the atlas. updateAtlasValues then fills the
 * quads and records, in a dictionary keyed "x,y", which atlas index each cell received. setTile
 * changes a pixel and uses that dictionary to redraw just its quad. The image belongs to this
 * object until releaseMap, after which tileAt and setTile refuse every cell.
 */
#include "engine/effects/tilemaps/CCTileMapAtlas.h"

#include <string>

#include "engine/base/CCDictionary.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"
#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"

namespace q2d {

CCTileMapAtlas::CCTileMapAtlas() : m_pTGAInfo(nullptr), m_pPosToAtlasIndex(nullptr), m_nItemsToRender(0) {}

// releaseMap frees the image and the index dictionary, including when initWithTileFile failed
// after the image had loaded.
CCTileMapAtlas::~CCTileMapAtlas() { releaseMap(); }

CCTileMapAtlas* CCTileMapAtlas::create(const char* tile, const char* mapFile, int tileWidth, int tileHeight) {
    auto* atlas = new CCTileMapAtlas();
    if (atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

// Resolves the name through the file utilities before loading. On any failure the partly loaded
// image is destroyed and the pointer is nulled, so later code only ever sees a usable image or
// null.
bool CCTileMapAtlas::loadTGAfile(const char* file) {
    if (file == nullptr) return false;
    const std::string path = CCFileUtils::sharedFileUtils()->fullPathForFilename(file);
    m_pTGAInfo = ccTGALoad(path.c_str());
    if (m_pTGAInfo == nullptr || m_pTGAInfo->status != TGA_OK) {
        CCLog("q2d: CCTileMapAtlas: cannot load the map %s", file);
        ccTGADestroy(m_pTGAInfo);
        m_pTGAInfo = nullptr;
        return false;
    }
    // Cells are read as red, green, blue from each pixel's first three bytes.
    if (m_pTGAInfo->pixelDepth != 24 && m_pTGAInfo->pixelDepth != 32) {
        CCLog("q2d: CCTileMapAtlas: the map %s is not a 24- or 32-bit image", file);
        ccTGADestroy(m_pTGAInfo);
        m_pTGAInfo = nullptr;
        return false;
    }
    return true;
}

bool CCTileMapAtlas::initWithTileFile(const char* tile, const char* mapFile, int tileWidth, int tileHeight) {
    // Checked before loading so that a bad size never leaves an image behind.
    if (tileWidth <= 0 || tileHeight <= 0) {
        CCLog("q2d: CCTileMapAtlas: the tile size must be positive");
        return false;
    }
    if (!loadTGAfile(mapFile)) return false;
    m_nItemsToRender = 0;
    // The count of nonzero-red cells becomes the atlas capacity. For example, a 4×3 map with 5
    // such cells gets 5 quads.
    for (int y = 0; y < m_pTGAInfo->height; ++y) {
        for (int x = 0; x < m_pTGAInfo->width; ++x) {
            if (pixelAt(x, y)[0] != 0) ++m_nItemsToRender;
        }
    }
    if (!CCAtlasNode::initWithTileFile(tile, static_cast<unsigned int>(tileWidth), static_cast<unsigned int>(tileHeight),
                                       static_cast<unsigned int>(m_nItemsToRender))) {
        return false;
    }
    // Created only once the atlas exists, because updateAtlasValues returns early while it is
    // null.
    m_pPosToAtlasIndex = new CCDictionary();
    updateAtlasValues();
    // The content size is the map size in cells times the tile size. For example, 10×8 cells of
    // 32×32 give 320×256.
    setContentSize(CCSize(static_cast<float>(m_pTGAInfo->width * tileWidth),
                          static_cast<float>(m_pTGAInfo->height * tileHeight)));
    return true;
}

// Pixels are stored row by row, width pixels per row, at pixelDepth/8 bytes each. For example,
// (3,2) in a 32-bit map 10 wide sits at (3 + 2·10)·4 = 92. There is no bounds check, so callers
// pass only cells that cellInMap accepted.
unsigned char* CCTileMapAtlas::pixelAt(int x, int y) {
    const int bytes = m_pTGAInfo->pixelDepth / 8;
    return m_pTGAInfo->imageData + (static_cast<size_t>(x) + static_cast<size_t>(y) * m_pTGAInfo->width) * bytes;
}

// Refuses a released map and any position outside [0,width)×[0,height). A NaN fails every
// comparison and is refused too. Accepted floats are truncated, so (2.7, 0.5) becomes cell (2,0).
bool CCTileMapAtlas::cellInMap(const CCPoint& position, const char* operation, int* x, int* y) {
    if (m_pTGAInfo == nullptr) {
        CCLog("q2d: CCTileMapAtlas::%s: the map has been released", operation);
        return false;
    }
    if (!(position.x >= 0 && position.y >= 0 && position.x < m_pTGAInfo->width && position.y < m_pTGAInfo->height)) {
        CCLog("q2d: CCTileMapAtlas::%s: cell (%g, %g) is outside the map", operation, static_cast<double>(position.x),
              static_cast<double>(position.y));
        return false;
    }
    *x = static_cast<int>(position.x);
    *y = static_cast<int>(position.y);
    return true;
}

ccColor3B CCTileMapAtlas::tileAt(const CCPoint& position) {
    int x = 0, y = 0;
    if (!cellInMap(position, "tileAt", &x, &y)) return ccColor3B{0, 0, 0};
    const unsigned char* p = pixelAt(x, y);
    return ccColor3B{p[0], p[1], p[2]};
}

// Only a cell that already holds a tile (red nonzero) can be changed, because only such cells
// received a quad and an index.
void CCTileMapAtlas::setTile(const ccColor3B& tile, const CCPoint& position) {
    int x = 0, y = 0;
    if (!cellInMap(position, "setTile", &x, &y)) return;
    unsigned char* p = pixelAt(x, y);
    if (p[0] == 0) {
        CCLog("q2d: Value.r must be non 0.");
        return;
    }
    p[0] = tile.r;
    p[1] = tile.g;
    p[2] = tile.b;
    // Uses the same "x,y" text as the keys written in updateAtlasValues.
    const std::string key = std::to_string(static_cast<long>(x)) + "," + std::to_string(static_cast<long>(y));
    auto* index = m_pPosToAtlasIndex != nullptr ? dynamic_cast<CCInteger*>(m_pPosToAtlasIndex->objectForKey(key))
                                                : nullptr;
    // Without an index the pixel has already changed and only its quad is left as it was.
    if (index == nullptr) return;
    updateAtlasValueAt(CCPoint(static_cast<float>(x), static_cast<float>(y)), tile,
                       static_cast<unsigned int>(index->getValue()));
}

// The red value picks the tile in row-major order across the tile image: with 8 items per row, red
// 19 gives column 3 and row 2. Texture coordinates use the item size times the content scale
// factor over the texture's pixels; with 32-point items, scale 2 and a 512-pixel texture, column 3
// spans 0.375 to 0.5. Vertices use unscaled item sizes, and cell (x,y) covers x·w..(x+1)·w.
void CCTileMapAtlas::updateAtlasValueAt(const CCPoint& pos, const ccColor3B& value, unsigned int index) {
    // Skips an index beyond the atlas, a zero items-per-row (the divisor below) and a missing
    // texture.
    if (m_pTextureAtlas == nullptr || index >= m_pTextureAtlas->getCapacity() || m_uItemsPerRow == 0 ||
        getTexture() == nullptr) {
        return;
    }
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const unsigned int column = value.r % m_uItemsPerRow;
    const unsigned int row = value.r / m_uItemsPerRow;
    const float itemWidth = static_cast<float>(m_uItemWidth) * scale;
    const float itemHeight = static_cast<float>(m_uItemHeight) * scale;
    const float textureWide = static_cast<float>(getTexture()->getPixelsWide());
    const float textureHigh = static_cast<float>(getTexture()->getPixelsHigh());
    const float left = static_cast<float>(column) * itemWidth / textureWide;
    const float right = left + itemWidth / textureWide;
    const float top = static_cast<float>(row) * itemHeight / textureHigh;
    const float bottom = top + itemHeight / textureHigh;

    const float w = static_cast<float>(m_uItemWidth);
    const float h = static_cast<float>(m_uItemHeight);
    const ccColor4B colour{getDisplayedColor().r, getDisplayedColor().g, getDisplayedColor().b, getDisplayedOpacity()};
    ccV3F_C4B_T2F_Quad quad;
    // The vertex at the larger y gets the smaller v, so the tile image's top row lands at the top
    // of the cell.
    quad.tl = ccV3F_C4B_T2F{{pos.x * w, (pos.y + 1) * h, 0}, colour, {left, top}};
    quad.tr = ccV3F_C4B_T2F{{(pos.x + 1) * w, (pos.y + 1) * h, 0}, colour, {right, top}};
    quad.bl = ccV3F_C4B_T2F{{pos.x * w, pos.y * h, 0}, colour, {left, bottom}};
    quad.br = ccV3F_C4B_T2F{{(pos.x + 1) * w, pos.y * h, 0}, colour, {right, bottom}};
    m_pTextureAtlas->updateQuad(&quad, index);
}

// Indices are handed out column by column because x is the outer loop. In a full 2×2 map, (0,0)→0,
// (0,1)→1, (1,0)→2 and (1,1)→3. The total < m_nItemsToRender test keeps the count within the atlas
// capacity.
void CCTileMapAtlas::updateAtlasValues() {
    if (m_pTGAInfo == nullptr || m_pPosToAtlasIndex == nullptr) return;
    int total = 0;
    for (int x = 0; x < m_pTGAInfo->width; ++x) {
        for (int y = 0; y < m_pTGAInfo->height && total < m_nItemsToRender; ++y) {
            const unsigned char* p = pixelAt(x, y);
            if (p[0] == 0) continue;
            updateAtlasValueAt(CCPoint(static_cast<float>(x), static_cast<float>(y)), ccColor3B{p[0], p[1], p[2]},
                               static_cast<unsigned int>(total));
            m_pPosToAtlasIndex->setObject(CCInteger::create(total),
                                          std::to_string(x) + "," + std::to_string(y));
            ++total;
        }
    }
}

// Both pointers are nulled so that cellInMap and updateAtlasValues can see the map is gone.
void CCTileMapAtlas::releaseMap() {
    ccTGADestroy(m_pTGAInfo);
    m_pTGAInfo = nullptr;
    if (m_pPosToAtlasIndex != nullptr) m_pPosToAtlasIndex->release();
    m_pPosToAtlasIndex = nullptr;
}

}  // namespace q2d
