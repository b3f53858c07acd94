/*
 * Builds the map node from a parsed CCTMXMapInfo. Both create paths parse first; then
 * buildWithMapInfo copies the map's size, tile size and orientation, retains its object groups,
 * properties and tile properties, and adds one CCTMXLayer child for each visible layer that finds
 * a tileset and can be created. The map's content size grows to the widest and tallest layer. The
 * name lookups then search the children and the retained arrays, and the setters of the retained
 * members retain the new value before releasing the old.
 */
#include "engine/effects/tilemaps/CCTMXTiledMap.h"

#include <algorithm>

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/base/CCString.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

CCTMXTiledMap::CCTMXTiledMap()
    : m_tMapSize(0, 0),
      m_tTileSize(0, 0),
      m_nMapOrientation(CCTMXOrientationOrtho),
      m_pObjectGroups(nullptr),
      m_pProperties(nullptr),
      m_pTileProperties(nullptr) {}

// Releases the three references that the setters and buildWithMapInfo retained.
CCTMXTiledMap::~CCTMXTiledMap() {
    if (m_pProperties != nullptr) m_pProperties->release();
    if (m_pObjectGroups != nullptr) m_pObjectGroups->release();
    if (m_pTileProperties != nullptr) m_pTileProperties->release();
}

CCTMXTiledMap* CCTMXTiledMap::create(const char* tmxFile) {
    auto* map = new CCTMXTiledMap();
    if (map->initWithTMXFile(tmxFile)) {
        map->autorelease();
        return map;
    }
    // A map that was never autoreleased is deleted directly.
    delete map;
    return nullptr;
}

CCTMXTiledMap* CCTMXTiledMap::createWithXML(const char* tmxString, const char* resourcePath) {
    auto* map = new CCTMXTiledMap();
    if (map->initWithXML(tmxString, resourcePath)) {
        map->autorelease();
        return map;
    }
    delete map;
    return nullptr;
}

bool CCTMXTiledMap::initWithTMXFile(const char* tmxFile) {
    // The size is zeroed first, since buildWithMapInfo only widens it by taking maxima.
    setContentSize(CCSize(0, 0));
    // The map info is autoreleased, so the map keeps only what buildWithMapInfo retains from it.
    CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithTMXFile(tmxFile);
    if (mapInfo == nullptr) return false;
    buildWithMapInfo(mapInfo);
    return true;
}

bool CCTMXTiledMap::initWithXML(const char* tmxString, const char* resourcePath) {
    setContentSize(CCSize(0, 0));
    CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithXML(tmxString, resourcePath);
    if (mapInfo == nullptr) return false;
    buildWithMapInfo(mapInfo);
    return true;
}

void CCTMXTiledMap::setObjectGroups(CCArray* groups) {
    // Retaining before releasing keeps the array alive when it is set to itself.
    if (groups != nullptr) groups->retain();
    if (m_pObjectGroups != nullptr) m_pObjectGroups->release();
    m_pObjectGroups = groups;
}

void CCTMXTiledMap::setProperties(CCDictionary* properties) {
    if (properties != nullptr) properties->retain();
    if (m_pProperties != nullptr) m_pProperties->release();
    m_pProperties = properties;
}

CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
    CCArray* tilesets = mapInfo->getTilesets();
    const auto width = static_cast<unsigned int>(layerInfo->m_tLayerSize.width);
    const auto height = static_cast<unsigned int>(layerInfo->m_tLayerSize.height);
    if (tilesets != nullptr && layerInfo->m_pTiles != nullptr) {
        // Tilesets are tried last to first, and the first one whose first GID is reached by some
        // nonzero cell wins. With first GIDs 1 and 65, a layer holding GIDs 3 and 70 gets the
        // second tileset, and a layer holding only 3 gets the first.
        for (unsigned int t = tilesets->count(); t-- > 0;) {
            auto* tileset = static_cast<CCTMXTilesetInfo*>(tilesets->objectAtIndex(t));
            for (unsigned int y = 0; y < height; ++y) {
                for (unsigned int x = 0; x < width; ++x) {
                    const unsigned int gid = layerInfo->m_pTiles[x + y * width];
                    if (gid != 0 && (gid & kCCFlippedMask) >= tileset->m_uFirstGid) return tileset;
                }
            }
        }
    }
    // This warning is also reached when the layer kept no tiles, as happens after data that was
    // not base64 or that failed to decode.
    CCLog("q2d: Warning: TMX Layer '%s' has no tiles", layerInfo->m_sName.c_str());
    return nullptr;
}

void CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo* mapInfo) {
    m_tMapSize = mapInfo->getMapSize();
    m_tTileSize = mapInfo->getTileSize();
    m_nMapOrientation = mapInfo->getOrientation();
    setObjectGroups(mapInfo->getObjectGroups());
    setProperties(mapInfo->getProperties());
    // Tile properties are retained by hand, in the same retain-then-release order the setters use.
    if (mapInfo->getTileProperties() != nullptr) mapInfo->getTileProperties()->retain();
    if (m_pTileProperties != nullptr) m_pTileProperties->release();
    m_pTileProperties = mapInfo->getTileProperties();

    int visibleIndex = 0;
    CCArray* layers = mapInfo->getLayers();
    for (unsigned int i = 0; layers != nullptr && i < layers->count(); ++i) {
        auto* layerInfo = static_cast<CCTMXLayerInfo*>(layers->objectAtIndex(i));
        if (!layerInfo->m_bVisible) continue;
        // The index is taken before the skips below, so a skipped layer leaves a gap. If visible
        // layers A, B and C are read and B is skipped, A gets z order and tag 0 and C gets 2.
        const int index = visibleIndex++;
        // A layer without a fitting tileset or a loadable image has nothing to draw with: skipped.
        CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
        if (tileset == nullptr) continue;
        CCTMXLayer* layer = CCTMXLayer::create(tileset, layerInfo, mapInfo);
        if (layer == nullptr) continue;
        layer->setupTiles();
        CCNode::addChild(layer, index, index);
        const CCSize& childSize = layer->getContentSize();
        const CCSize& current = getContentSize();
        // Each axis takes the maximum: layers of 320×200 and 160×480 make the map 320×480.
        setContentSize(CCSize(std::max(current.width, childSize.width), std::max(current.height, childSize.height)));
    }
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const char* layerName) {
    if (layerName == nullptr || m_pChildren == nullptr) return nullptr;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        // Only children that are layers are compared, and the first one with the name is returned.
        auto* layer = dynamic_cast<CCTMXLayer*>(m_pChildren->objectAtIndex(i));
        if (layer != nullptr && std::string(layer->getLayerName()) == layerName) return layer;
    }
    return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const char* groupName) {
    if (groupName == nullptr || m_pObjectGroups == nullptr) return nullptr;
    for (unsigned int i = 0; i < m_pObjectGroups->count(); ++i) {
        // The cast relies on the array holding the object groups the parser made.
        auto* group = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->objectAtIndex(i));
        if (std::string(group->getGroupName()) == groupName) return group;
    }
    return nullptr;
}

CCString* CCTMXTiledMap::propertyNamed(const char* propertyName) {
    if (propertyName == nullptr || m_pProperties == nullptr) return nullptr;
    return dynamic_cast<CCString*>(m_pProperties->objectForKey(propertyName));
}

CCDictionary* CCTMXTiledMap::propertiesForGID(int gid) {
    if (m_pTileProperties == nullptr) return nullptr;
    return dynamic_cast<CCDictionary*>(m_pTileProperties->objectForKey(gid));
}

}  // namespace q2d
