#pragma once
// One layer of a TMX map: a sprite batch node that draws every tile as one quad of its atlas and
// makes real sprites only for the tiles a caller asks for. Cells outside the layer, and edits
// after releaseMap, are refused with a log line.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/effects/tilemaps/CCTMXXMLParser.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"

namespace q2d {

class CCDictionary;
class CCSprite;
class CCString;

class CCTMXLayer : public CCSpriteBatchNode {
public:
    CCTMXLayer();
    ~CCTMXLayer() override;

    // Autoreleased; null without a tileset or when its image cannot be loaded (logged).
    static CCTMXLayer* create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
    bool initWithTilesetInfo(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);

    void setupTiles();
    void releaseMap();

    // The tile's sprite, made on first request; null for an empty cell.
    CCSprite* tileAt(const CCPoint& tileCoordinate);
    // The GID without flags; the flags go to *flags when given.
    unsigned int tileGIDAt(const CCPoint& tileCoordinate, ccTMXTileFlags* flags = nullptr);
    void setTileGID(unsigned int gid, const CCPoint& tileCoordinate);
    void setTileGID(unsigned int gid, const CCPoint& tileCoordinate, ccTMXTileFlags flags);
    void removeTileAt(const CCPoint& tileCoordinate);
    CCPoint positionAt(const CCPoint& tileCoordinate);
    CCString* propertyNamed(const char* propertyName);

    // A layer's children are only the tile sprites it makes itself.
    void addChild(CCNode* child, int zOrder, int tag) override;
    using CCSpriteBatchNode::addChild;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCSpriteBatchNode::removeChild;

    const char* getLayerName() const { return m_sLayerName.c_str(); }
    void setLayerName(const char* name) { m_sLayerName = name != nullptr ? name : ""; }

    virtual const CCSize& getLayerSize() { return m_tLayerSize; }
    virtual void setLayerSize(const CCSize& size) { m_tLayerSize = size; }
    virtual const CCSize& getMapTileSize() { return m_tMapTileSize; }
    virtual void setMapTileSize(const CCSize& size) { m_tMapTileSize = size; }
    virtual uint32_t* getTiles() { return m_pTiles; }
    virtual void setTiles(uint32_t* tiles) { m_pTiles = tiles; }
    virtual CCTMXTilesetInfo* getTileSet() { return m_pTileSet; }
    virtual void setTileSet(CCTMXTilesetInfo* tileset);
    virtual unsigned int getLayerOrientation() { return m_uLayerOrientation; }
    virtual void setLayerOrientation(unsigned int orientation) { m_uLayerOrientation = orientation; }
    virtual CCDictionary* getProperties() { return m_pProperties; }
    virtual void setProperties(CCDictionary* properties);

    unsigned int getMinGID() const { return m_uMinGID; }
    unsigned int getMaxGID() const { return m_uMaxGID; }
    // Entry i: the tile index (x + y × width) whose quad is atlas quad i.
    const std::vector<unsigned int>& getAtlasIndexArray() const { return m_atlasIndexArray; }

private:
    // The cell's index, or false (logged) when it lies outside the layer or the map is gone.
    bool cellIndex(const CCPoint& tileCoordinate, const char* operation, unsigned int* index);
    CCRect tileRectInPoints(unsigned int gid);
    CCSprite* reusedTileWithRect(const CCRect& rect);
    void setupTileSprite(CCSprite* sprite, const CCPoint& tileCoordinate, unsigned int gid);
    // Grows the atlas by a step, up to what 16-bit indices address; false when it is full.
    bool roomForOneMoreQuad();
    bool appendTileForGID(unsigned int gid, const CCPoint& tileCoordinate);
    bool insertTileForGID(unsigned int gid, const CCPoint& tileCoordinate);
    void updateTileForGID(unsigned int gid, const CCPoint& tileCoordinate);
    // The quad of an existing tile, or kNoQuad (logged) when the index array lacks it.
    unsigned int atlasIndexForExistantZ(unsigned int z);
    unsigned int atlasIndexForNewZ(unsigned int z);
    int vertexZForPos(const CCPoint& tileCoordinate);
    void parseInternalProperties();
    void shiftChildAtlasIndexes(unsigned int from, int by);

    static constexpr unsigned int kNoQuad = 0xffffffffu;

    CCSize m_tLayerSize;
    CCSize m_tMapTileSize;
    uint32_t* m_pTiles;
    CCTMXTilesetInfo* m_pTileSet;
    unsigned int m_uLayerOrientation;
    CCDictionary* m_pProperties;
    std::string m_sLayerName;
    unsigned char m_cOpacity;
    unsigned int m_uMinGID;
    unsigned int m_uMaxGID;
    int m_nVertexZvalue;
    bool m_bUseAutomaticVertexZ;
    CCSprite* m_pReusedTile;
    std::vector<unsigned int> m_atlasIndexArray;
    float m_fContentScaleFactor;
};

}  // namespace q2d
