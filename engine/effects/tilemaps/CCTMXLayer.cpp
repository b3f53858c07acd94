/*
 * Builds and edits one TMX map layer as a sprite batch. m_pTiles holds one value per cell in
 * row-major order: the tile number plus its flip flag bits. The layer takes this buffer over from
 * the layer info. Each drawn cell has one quad in the texture atlas, and m_atlasIndexArray lists
 * those cells' indexes in ascending order, so a quad's atlas index is its position in that list.
 * The init here does not create quads; setupTiles appends one per non-empty cell. After that,
 * setTileGID, removeTileAt, tileAt and removeChild keep the cells, the quads, the list and the
 * atlas indexes of sprites made by tileAt in step. A single reused sprite writes the quads of
 * cells that have no sprite of their own.
 */
#include "engine/effects/tilemaps/CCTMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"

namespace q2d {

// The scale factor stays 1 until initWithTilesetInfo reads it from the director.
CCTMXLayer::CCTMXLayer()
    : m_tLayerSize(0, 0),
      m_tMapTileSize(0, 0),
      m_pTiles(nullptr),
      m_pTileSet(nullptr),
      m_uLayerOrientation(CCTMXOrientationOrtho),
      m_pProperties(nullptr),
      m_cOpacity(255),
      m_uMinGID(0),
      m_uMaxGID(0),
      m_nVertexZvalue(0),
      m_bUseAutomaticVertexZ(false),
      m_pReusedTile(nullptr),
      m_fContentScaleFactor(1.0f) {}

// m_pTiles is released with std::free, so the buffer taken from the layer info must come from the
// C allocator.
CCTMXLayer::~CCTMXLayer() {
    if (m_pTileSet != nullptr) m_pTileSet->release();
    if (m_pReusedTile != nullptr) m_pReusedTile->release();
    if (m_pProperties != nullptr) m_pProperties->release();
    std::free(m_pTiles);
}

CCTMXLayer* CCTMXLayer::create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    auto* layer = new CCTMXLayer();
    if (layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The first atlas capacity is 35% of the cells plus one, capped at kMaxCapacity. For example,
// 40x30 = 1200 cells gives 421 quads, and roomForOneMoreQuad grows it later. A null tilesetInfo
// leaves the texture null, so init fails before tilesetInfo->retain could be reached.
bool CCTMXLayer::initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                                     CCTMXMapInfo* mapInfo) {
    if (layerInfo == nullptr || mapInfo == nullptr) return false;
    const CCSize size = layerInfo->m_tLayerSize;
    const float totalTiles = size.width * size.height;
    const float wanted = totalTiles * 0.35f + 1;
    const auto capacity = static_cast<unsigned int>(std::min(wanted, static_cast<float>(CCTextureAtlas::kMaxCapacity)));

    CCTexture2D* texture = nullptr;
    if (tilesetInfo != nullptr) {
        texture = CCTextureCache::sharedTextureCache()->addImage(tilesetInfo->m_sSourceImage.c_str());
    }
    if (texture == nullptr) {
        CCLog("q2d: TMX Layer '%s': its tileset image cannot be loaded", layerInfo->m_sName.c_str());
        return false;
    }
    if (!initWithTexture(texture, capacity)) return false;

    m_sLayerName = layerInfo->m_sName;
    m_tLayerSize = size;
    m_uMinGID = layerInfo->m_uMinGID;
    m_uMaxGID = layerInfo->m_uMaxGID;
    m_cOpacity = layerInfo->m_cOpacity;
    setProperties(CCDictionary::createWithDictionary(layerInfo->getProperties()));
    m_fContentScaleFactor = CCDirector::sharedDirector()->getContentScaleFactor();
    tilesetInfo->retain();
    m_pTileSet = tilesetInfo;
    m_tMapTileSize = mapInfo->getTileSize();
    m_uLayerOrientation = static_cast<unsigned int>(mapInfo->getOrientation());

    CCPoint offset(0, 0);
    const CCPoint& cells = layerInfo->m_tOffset;
    // The layer offset in cells becomes a position. For example, orthogonal 32x32 tiles with
    // offset (2, 1) give (64, -32); y is negated because rows go down while y goes up. The
    // isometric case uses half-tile steps, and other orientations get no offset. Both values are
    // divided by the scale factor to get points.
    switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho:
        offset = CCPoint(m_tMapTileSize.width * cells.x, -m_tMapTileSize.height * cells.y);
        break;
    case CCTMXOrientationIso:
        offset = CCPoint((m_tMapTileSize.width / 2) * (cells.x - cells.y),
                         (m_tMapTileSize.height / 2) * (-cells.x - cells.y));
        break;
    default: break;
    }
    setPosition(CCPoint(offset.x / m_fContentScaleFactor, offset.y / m_fContentScaleFactor));
    // Room is reserved for one entry per cell, up to the most quads one atlas can hold.
    m_atlasIndexArray.reserve(std::min(static_cast<size_t>(totalTiles), static_cast<size_t>(CCTextureAtlas::kMaxCapacity)));
    setContentSize(CCSize(m_tLayerSize.width * m_tMapTileSize.width / m_fContentScaleFactor,
                          m_tLayerSize.height * m_tMapTileSize.height / m_fContentScaleFactor));
    m_bUseAutomaticVertexZ = false;
    m_nVertexZvalue = 0;
    // The layer owns the tiles from here on.
    m_pTiles = layerInfo->m_pTiles;
    layerInfo->m_bOwnTiles = false;
    return true;
}

// Retaining before releasing keeps a tileset that is set again from being freed in between.
void CCTMXLayer::setTileSet(CCTMXTilesetInfo* tileset) {
    if (tileset != nullptr) tileset->retain();
    if (m_pTileSet != nullptr) m_pTileSet->release();
    m_pTileSet = tileset;
}

void CCTMXLayer::setProperties(CCDictionary* properties) {
    if (properties != nullptr) properties->retain();
    if (m_pProperties != nullptr) m_pProperties->release();
    m_pProperties = properties;
}

// Afterwards cellIndex refuses every lookup and edit. The atlas quads are left in place, so the
// layer still draws its last tiles.
void CCTMXLayer::releaseMap() {
    std::free(m_pTiles);
    m_pTiles = nullptr;
    m_atlasIndexArray.clear();
    m_atlasIndexArray.shrink_to_fit();
}

// A property whose value is not a CCString gives nullptr, as does a missing name.
CCString* CCTMXLayer::propertyNamed(const char* propertyName) {
    if (propertyName == nullptr || m_pProperties == nullptr) return nullptr;
    return dynamic_cast<CCString*>(m_pProperties->objectForKey(propertyName));
}

// When cc_vertexz is "automatic", every tile takes its z from vertexZForPos and draws with the
// alpha-test shader, using cc_alpha_func as the threshold (0 when absent). Any other value
// becomes, through intValue, one fixed z for all tiles. use() comes before the uniform is set
// because the uniform goes to the program in use.
void CCTMXLayer::parseInternalProperties() {
    CCString* vertexz = propertyNamed("cc_vertexz");
    if (vertexz == nullptr) return;
    if (vertexz->getString() == "automatic") {
        m_bUseAutomaticVertexZ = true;
        CCString* alphaFunc = propertyNamed("cc_alpha_func");
        const float alpha = alphaFunc != nullptr ? alphaFunc->floatValue() : 0.0f;
        CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColorAlphaTest);
        if (program != nullptr) {
            setShaderProgram(program);
            program->use();
            program->setUniformLocationWith1f(program->getUniformLocationForName(kCCUniformAlphaTestValue), alpha);
        }
    } else {
        m_nVertexZvalue = vertexz->intValue();
    }
}

// The tileset image size and the vertex-z settings must be in place before the loop: each appended
// tile asks for its rect and its z. With no tiles, only this preparation happens.
void CCTMXLayer::setupTiles() {
    if (m_pTileSet == nullptr || getTexture() == nullptr) return;
    m_pTileSet->m_tImageSize = getTexture()->getContentSizeInPixels();
    getTexture()->setAliasTexParameters();
    parseInternalProperties();
    if (m_pTiles == nullptr) return;
    const auto width = static_cast<unsigned int>(m_tLayerSize.width);
    const auto height = static_cast<unsigned int>(m_tLayerSize.height);
    unsigned int dropped = 0;
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            // The cell index is row-major; for example, cell (3, 2) in a layer 10 wide is 3 + 2*10
            // = 23.
            const unsigned int gid = m_pTiles[x + y * width];
            // Flags over tile number 0 are still an empty cell: no quad that no edit could reach.
            if ((gid & kCCFlippedMask) == 0) continue;
            // A tile that found no quad has its cell emptied by appendTileForGID, so it is counted
            // and left out of the GID range.
            if (!appendTileForGID(gid, CCPoint(static_cast<float>(x), static_cast<float>(y)))) {
                ++dropped;
                continue;
            }
            // The raw value is compared with its flag bits included, so a flipped tile raises
            // m_uMaxGID above its tile number. The range also starts from the layer info's values,
            // not from the tiles.
            m_uMinGID = std::min(gid, m_uMinGID);
            m_uMaxGID = std::max(gid, m_uMaxGID);
        }
    }
    if (dropped > 0) {
        CCLog("q2d: TMX Layer '%s': %u tiles beyond the %u quads one layer can draw were emptied",
              m_sLayerName.c_str(), dropped, CCTextureAtlas::kMaxCapacity);
    }
}

// The negated test also rejects NaN, since every comparison with it is false. Fractional cells are
// truncated: (2.7, 1.2) in a layer 10 wide gives 2 + 1*10 = 12.
bool CCTMXLayer::cellIndex(const CCPoint& pos, const char* operation, unsigned int* index) {
    if (m_pTiles == nullptr) {
        CCLog("q2d: TMX Layer '%s': %s: the layer holds no tiles", m_sLayerName.c_str(), operation);
        return false;
    }
    if (!(pos.x >= 0 && pos.y >= 0 && pos.x < m_tLayerSize.width && pos.y < m_tLayerSize.height)) {
        CCLog("q2d: TMX Layer '%s': %s: cell (%g, %g) is outside the layer", m_sLayerName.c_str(), operation,
              static_cast<double>(pos.x), static_cast<double>(pos.y));
        return false;
    }
    *index = static_cast<unsigned int>(pos.x) + static_cast<unsigned int>(pos.y) * static_cast<unsigned int>(m_tLayerSize.width);
    return true;
}

// The tileset's rect is in pixels; dividing by the scale factor gives points for the sprite.
CCRect CCTMXLayer::tileRectInPoints(unsigned int gid) {
    const CCRect rect = m_pTileSet->rectForGID(gid);
    return CCRect(rect.origin.x / m_fContentScaleFactor, rect.origin.y / m_fContentScaleFactor,
                  rect.size.width / m_fContentScaleFactor, rect.size.height / m_fContentScaleFactor);
}

// The sprite is created once with new and kept until the destructor releases it. Later calls only
// change its texture rect, detaching it from the batch during the change and reattaching it after.
CCSprite* CCTMXLayer::reusedTileWithRect(const CCRect& rect) {
    if (m_pReusedTile == nullptr) {
        m_pReusedTile = new CCSprite();
        m_pReusedTile->initWithTexture(getTexture(), rect, false);
        m_pReusedTile->setBatchNode(this);
    } else {
        m_pReusedTile->setBatchNode(nullptr);
        m_pReusedTile->setTextureRect(rect, false, rect.size);
        m_pReusedTile->setBatchNode(this);
    }
    return m_pReusedTile;
}

// Every property is reset because the sprite is reused, and the previous tile's flip, rotation or
// anchor would otherwise carry over. With the diagonal flag, the anchor moves to the centre and
// the position shifts by half the size with width and height swapped, as a 90° turn swaps them.
// The rotations are: horizontal only → 90; vertical only → 270; both → 90 plus flipX; neither →
// 270 plus flipX.
void CCTMXLayer::setupTileSprite(CCSprite* sprite, const CCPoint& pos, unsigned int gid) {
    const CCPoint at = positionAt(pos);
    sprite->setPosition(at);
    sprite->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setOpacity(m_cOpacity);
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0.0f);
    if ((gid & kCCTMXTileDiagonalFlag) != 0) {
        sprite->setAnchorPoint(CCPoint(0.5f, 0.5f));
        const CCSize& size = sprite->getContentSize();
        sprite->setPosition(CCPoint(at.x + size.height / 2, at.y + size.width / 2));
        const unsigned int flags = gid & (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag);
        if (flags == kCCTMXTileHorizontalFlag) {
            sprite->setRotation(90.0f);
        } else if (flags == kCCTMXTileVerticalFlag) {
            sprite->setRotation(270.0f);
        } else if (flags == (kCCTMXTileHorizontalFlag | kCCTMXTileVerticalFlag)) {
            sprite->setRotation(90.0f);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270.0f);
            sprite->setFlipX(true);
        }
    } else {
        if ((gid & kCCTMXTileHorizontalFlag) != 0) sprite->setFlipX(true);
        if ((gid & kCCTMXTileVerticalFlag) != 0) sprite->setFlipY(true);
    }
}

// Growth is by a third, at least one quad, capped at kMaxCapacity. For example, capacity 300
// becomes max(301, 400) = 400, and capacity 2 becomes max(3, 2) = 3. It returns false only when
// the atlas is full at the cap or resizing fails.
bool CCTMXLayer::roomForOneMoreQuad() {
    CCTextureAtlas* atlas = getTextureAtlas();
    if (atlas->getTotalQuads() < atlas->getCapacity()) return true;
    if (atlas->getCapacity() >= CCTextureAtlas::kMaxCapacity) return false;
    // Grown here rather than by the batch node, so that a layer reaches the last quad 16-bit
    // indices address instead of stopping at the growth step before it.
    const unsigned int grown = std::max(atlas->getCapacity() + 1, atlas->getCapacity() * 4 / 3);
    return atlas->resizeCapacity(std::min(grown, CCTextureAtlas::kMaxCapacity));
}

// Used only by setupTiles, whose cells come in ascending order, so the new quad always goes at the
// end of the list. The quad count is checked before and after because insertQuadFromSprite reports
// no result.
bool CCTMXLayer::appendTileForGID(unsigned int gid, const CCPoint& pos) {
    const unsigned int z = static_cast<unsigned int>(pos.x) +
                           static_cast<unsigned int>(pos.y) * static_cast<unsigned int>(m_tLayerSize.width);
    if (!roomForOneMoreQuad()) {
        m_pTiles[z] = 0;
        return false;
    }
    CCSprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, pos, gid);
    const auto index = static_cast<unsigned int>(m_atlasIndexArray.size());
    const unsigned int before = getTextureAtlas()->getTotalQuads();
    insertQuadFromSprite(tile, index);
    if (getTextureAtlas()->getTotalQuads() != before + 1) {
        // The atlas is full: the cell is emptied so that cells and quads stay paired.
        m_pTiles[z] = 0;
        return false;
    }
    m_atlasIndexArray.push_back(z);
    return true;
}

// The new quad goes where its cell sorts in the list, and sprites at or after that atlas index
// move up by one. For example, with the list [3, 7, 12], inserting cell 9 gives index 2; the list
// becomes [3, 7, 9, 12] and the sprite for cell 12 goes from 2 to 3. The cell is written only on
// success.
bool CCTMXLayer::insertTileForGID(unsigned int gid, const CCPoint& pos) {
    const unsigned int z = static_cast<unsigned int>(pos.x) +
                           static_cast<unsigned int>(pos.y) * static_cast<unsigned int>(m_tLayerSize.width);
    CCSprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, pos, gid);
    if (!roomForOneMoreQuad()) {
        CCLog("q2d: TMX Layer '%s': no room for tile %u", m_sLayerName.c_str(), z);
        return false;
    }
    const unsigned int index = atlasIndexForNewZ(z);
    const unsigned int before = getTextureAtlas()->getTotalQuads();
    insertQuadFromSprite(tile, index);
    if (getTextureAtlas()->getTotalQuads() != before + 1) {
        CCLog("q2d: TMX Layer '%s': no room for tile %u", m_sLayerName.c_str(), z);
        return false;
    }
    m_atlasIndexArray.insert(m_atlasIndexArray.begin() + index, z);
    shiftChildAtlasIndexes(index, 1);
    m_pTiles[z] = gid;
    return true;
}

// The existing quad is rewritten in place: the reused sprite takes the quad's atlas index and
// updateTransform writes to it. A cell with no quad is left unchanged.
void CCTMXLayer::updateTileForGID(unsigned int gid, const CCPoint& pos) {
    const unsigned int z = static_cast<unsigned int>(pos.x) +
                           static_cast<unsigned int>(pos.y) * static_cast<unsigned int>(m_tLayerSize.width);
    const unsigned int index = atlasIndexForExistantZ(z);
    if (index == kNoQuad) return;
    CCSprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, pos, gid);
    tile->setAtlasIndex(index);
    tile->setDirty(true);
    tile->updateTransform();
    m_pTiles[z] = gid;
}

// by is +1 after an insertion and -1 after a removal. Children that are not sprites are skipped.
void CCTMXLayer::shiftChildAtlasIndexes(unsigned int from, int by) {
    if (m_pChildren == nullptr) return;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        auto* child = dynamic_cast<CCSprite*>(m_pChildren->objectAtIndex(i));
        if (child != nullptr && child->getAtlasIndex() >= from) {
            child->setAtlasIndex(static_cast<unsigned int>(static_cast<int>(child->getAtlasIndex()) + by));
        }
    }
}

// A binary search works because the list stays sorted. kNoQuad marks a cell with no quad.
unsigned int CCTMXLayer::atlasIndexForExistantZ(unsigned int z) {
    const auto found = std::lower_bound(m_atlasIndexArray.begin(), m_atlasIndexArray.end(), z);
    if (found == m_atlasIndexArray.end() || *found != z) {
        CCLog("q2d: TMX Layer '%s': tile %u has no quad", m_sLayerName.c_str(), z);
        return kNoQuad;
    }
    return static_cast<unsigned int>(found - m_atlasIndexArray.begin());
}

// upper_bound gives the position after any equal entry, which is where a new cell index keeps the
// list sorted.
unsigned int CCTMXLayer::atlasIndexForNewZ(unsigned int z) {
    return static_cast<unsigned int>(std::upper_bound(m_atlasIndexArray.begin(), m_atlasIndexArray.end(), z) -
                                     m_atlasIndexArray.begin());
}

// An existing sprite for the cell is found by its tag, the cell index. Otherwise a new sprite is
// bound to the cell's existing quad through addSpriteWithoutQuad, so no second quad appears. It is
// released right after and returned only if it ended up a child of this layer.
CCSprite* CCTMXLayer::tileAt(const CCPoint& pos) {
    unsigned int z = 0;
    if (!cellIndex(pos, "tileAt", &z)) return nullptr;
    const unsigned int gid = m_pTiles[z] & kCCFlippedMask;
    if (gid == 0) return nullptr;
    if (auto* existing = dynamic_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) return existing;
    const unsigned int index = atlasIndexForExistantZ(z);
    if (index == kNoQuad) return nullptr;
    auto* tile = new CCSprite();
    tile->initWithTexture(getTexture(), tileRectInPoints(m_pTiles[z]));
    tile->setBatchNode(this);
    tile->setPosition(positionAt(pos));
    tile->setVertexZ(static_cast<float>(vertexZForPos(pos)));
    tile->setAnchorPoint(CCPoint(0, 0));
    tile->setOpacity(m_cOpacity);
    addSpriteWithoutQuad(tile, index, static_cast<int>(z));
    tile->release();
    return tile->getParent() == this ? tile : nullptr;
}

// Returns the tile number without flags and puts the flag bits in flags. An empty or refused cell
// gives 0.
unsigned int CCTMXLayer::tileGIDAt(const CCPoint& pos, ccTMXTileFlags* flags) {
    unsigned int z = 0;
    if (!cellIndex(pos, "tileGIDAt", &z)) return 0;
    const unsigned int tile = m_pTiles[z];
    if (flags != nullptr) *flags = static_cast<ccTMXTileFlags>(tile & kCCFlipedAll);
    return tile & kCCFlippedMask;
}

void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint& pos) {
    setTileGID(gid, pos, static_cast<ccTMXTileFlags>(0));
}

// An unchanged tile number and flags does nothing, and tile number 0 removes the tile. An empty
// cell gets a new quad. A cell with its own sprite changes that sprite's rect, and re-runs the
// setup only when flags are given. Any other cell rewrites its quad through the reused sprite.
void CCTMXLayer::setTileGID(unsigned int gid, const CCPoint& pos, ccTMXTileFlags flags) {
    unsigned int z = 0;
    if (!cellIndex(pos, "setTileGID", &z)) return;
    ccTMXTileFlags currentFlags = static_cast<ccTMXTileFlags>(0);
    const unsigned int currentGID = tileGIDAt(pos, &currentFlags);
    if (currentGID == gid && currentFlags == flags) return;
    const unsigned int gidAndFlags = gid | static_cast<unsigned int>(flags);
    if (gid == 0) {
        removeTileAt(pos);
    } else if (currentGID == 0) {
        insertTileForGID(gidAndFlags, pos);
    } else if (auto* sprite = dynamic_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) {
        const CCRect rect = tileRectInPoints(gid);
        sprite->setTextureRect(rect, false, rect.size);
        if (flags != 0) setupTileSprite(sprite, pos, gidAndFlags);
        m_pTiles[z] = gidAndFlags;
    } else {
        updateTileForGID(gidAndFlags, pos);
    }
}

// The cell is emptied before the kNoQuad check, so it empties even without a quad. The base class
// removeChild is called directly so this class's removeChild does not erase the list entry a
// second time. Without a sprite, the quad is removed and later sprites move down by one.
void CCTMXLayer::removeTileAt(const CCPoint& pos) {
    unsigned int z = 0;
    if (!cellIndex(pos, "removeTileAt", &z)) return;
    if ((m_pTiles[z] & kCCFlippedMask) == 0) return;
    const unsigned int index = atlasIndexForExistantZ(z);
    m_pTiles[z] = 0;
    if (index == kNoQuad) return;
    m_atlasIndexArray.erase(m_atlasIndexArray.begin() + index);
    if (auto* sprite = dynamic_cast<CCSprite*>(getChildByTag(static_cast<int>(z)))) {
        CCSpriteBatchNode::removeChild(sprite, true);
    } else {
        getTextureAtlas()->removeQuadAtIndex(index);
        shiftChildAtlasIndexes(index, -1);
    }
}

// Children cannot be added directly; tile sprites come only from tileAt.
void CCTMXLayer::addChild(CCNode*, int, int) {
    CCLog("q2d: TMX Layer '%s': addChild is not supported; use setTileGID or tileAt", m_sLayerName.c_str());
}

// The sprite's atlas index leads, through the list, to its cell, which is emptied. Both lookups
// are bounds-checked before use.
void CCTMXLayer::removeChild(CCNode* child, bool cleanup) {
    auto* sprite = dynamic_cast<CCSprite*>(child);
    if (sprite == nullptr || m_pChildren == nullptr || !m_pChildren->containsObject(sprite)) return;
    const unsigned int index = sprite->getAtlasIndex();
    if (index < m_atlasIndexArray.size()) {
        const unsigned int z = m_atlasIndexArray[index];
        if (m_pTiles != nullptr && z < static_cast<unsigned int>(m_tLayerSize.width * m_tLayerSize.height)) {
            m_pTiles[z] = 0;
        }
        m_atlasIndexArray.erase(m_atlasIndexArray.begin() + index);
    }
    CCSpriteBatchNode::removeChild(sprite, cleanup);
}

// Examples with 32x32 tiles: orthogonal, 10 rows, cell (2, 0) gives (64, 288), since row 0 is at
// the top. Isometric 64x32 tiles, 10x10 layer, cell (0, 0) gives (288, 288). Hex columns are 3/4
// of a tile apart, and odd columns sit half a tile lower. Everything is divided by the scale
// factor.
CCPoint CCTMXLayer::positionAt(const CCPoint& pos) {
    const float w = m_tMapTileSize.width;
    const float h = m_tMapTileSize.height;
    const float W = m_tLayerSize.width;
    const float H = m_tLayerSize.height;
    CCPoint at(0, 0);
    switch (m_uLayerOrientation) {
    case CCTMXOrientationOrtho: at = CCPoint(pos.x * w, (H - pos.y - 1) * h); break;
    case CCTMXOrientationIso: at = CCPoint(w / 2 * (W + pos.x - pos.y - 1), h / 2 * ((H * 2 - pos.x - pos.y) - 2)); break;
    case CCTMXOrientationHex: {
        const float diffY = (static_cast<int>(pos.x) % 2 == 1) ? -h / 2 : 0.0f;
        at = CCPoint(pos.x * w * 3 / 4, (H - pos.y - 1) * h + diffY);
        break;
    }
    default: break;
    }
    return CCPoint(at.x / m_fContentScaleFactor, at.y / m_fContentScaleFactor);
}

// Automatic z grows toward the viewer. For example, isometric 10x10, cell (3, 4) gives -(20 - 7) =
// -13; orthogonal with 10 rows, y 4 gives -6. Other orientations give 0.
int CCTMXLayer::vertexZForPos(const CCPoint& pos) {
    if (!m_bUseAutomaticVertexZ) return m_nVertexZvalue;
    switch (m_uLayerOrientation) {
    case CCTMXOrientationIso: {
        const int maxVal = static_cast<int>(m_tLayerSize.width + m_tLayerSize.height);
        return static_cast<int>(-(static_cast<float>(maxVal) - (pos.x + pos.y)));
    }
    case CCTMXOrientationOrtho: return static_cast<int>(-(m_tLayerSize.height - pos.y));
    default: return 0;
    }
}

}  // namespace q2d
