/*
 * Declares the map node built from a TMX file or from XML text. create and createWithXML parse the
 * text into a CCTMXMapInfo, and the private buildWithMapInfo turns that into layer children,
 * choosing each layer's tileset with tilesetForLayer. The map keeps its object groups, properties
 * and per-GID tile properties retained for the lookups.
 */
#pragma once
// A node tree built from a TMX map: one CCTMXLayer per visible layer, with the map's object
// groups and properties.
#include "engine/effects/tilemaps/CCTMXLayer.h"
#include "engine/effects/tilemaps/CCTMXObjectGroup.h"
#include "engine/nodes/CCNode.h"

namespace q2d {

class CCTMXTiledMap : public CCNode {
public:
    CCTMXTiledMap();
    ~CCTMXTiledMap() override;

    // Autoreleased; null when the map cannot be read or is refused.
    static CCTMXTiledMap* create(const char* tmxFile);
    // When the map is given as inline XML and resourcePath is not empty, image paths are prefixed
    // with resourcePath.
    static CCTMXTiledMap* createWithXML(const char* tmxString, const char* resourcePath);
    bool initWithTMXFile(const char* tmxFile);
    bool initWithXML(const char* tmxString, const char* resourcePath);

    CCTMXLayer* layerNamed(const char* layerName);
    CCTMXObjectGroup* objectGroupNamed(const char* groupName);
    CCString* propertyNamed(const char* propertyName);
    // Returns the dictionary the parser stored under the tileset's first GID plus the tile id, or
    // null.
    CCDictionary* propertiesForGID(int gid);

    virtual const CCSize& getMapSize() { return m_tMapSize; }
    virtual void setMapSize(const CCSize& size) { m_tMapSize = size; }
    virtual const CCSize& getTileSize() { return m_tTileSize; }
    virtual void setTileSize(const CCSize& size) { m_tTileSize = size; }
    virtual int getMapOrientation() { return m_nMapOrientation; }
    virtual void setMapOrientation(int orientation) { m_nMapOrientation = orientation; }
    virtual CCArray* getObjectGroups() { return m_pObjectGroups; }
    virtual void setObjectGroups(CCArray* groups);
    virtual CCDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary* properties);

private:
    void buildWithMapInfo(CCTMXMapInfo* mapInfo);
    CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    CCSize m_tMapSize;
    CCSize m_tTileSize;
    // Holds one of the CCTMXOrientation values read from the map element.
    int m_nMapOrientation;
    CCArray* m_pObjectGroups;
    CCDictionary* m_pProperties;
    CCDictionary* m_pTileProperties;
};

}  // namespace q2d
