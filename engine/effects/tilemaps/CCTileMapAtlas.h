#pragma once
// A map stored as a TGA image drawn as tiles: one quad per pixel whose red value (the tile
// number) is not 0. Cells outside the image, and edits after releaseMap, are refused (logged).
#include "engine/base/TGAlib.h"
#include "engine/base/ccTypes.h"
#include "engine/rendering/CCAtlasNode.h"

namespace q2d {

class CCDictionary;

class CCTileMapAtlas : public CCAtlasNode {
public:
    CCTileMapAtlas();
    ~CCTileMapAtlas() override;

    // Autoreleased; null when the texture or the map cannot be loaded.
    static CCTileMapAtlas* create(const char* tile, const char* mapFile, int tileWidth, int tileHeight);
    bool initWithTileFile(const char* tile, const char* mapFile, int tileWidth, int tileHeight);

    // The cell's red, green and blue; black (logged) outside the map.
    ccColor3B tileAt(const CCPoint& position);
    void setTile(const ccColor3B& tile, const CCPoint& position);
    void releaseMap();
    void updateAtlasValues() override;

    virtual sImageTGA* getTGAInfo() { return m_pTGAInfo; }
    virtual void setTGAInfo(sImageTGA* info) { m_pTGAInfo = info; }
    int getItemsToRender() const { return m_nItemsToRender; }

private:
    bool loadTGAfile(const char* file);
    unsigned char* pixelAt(int x, int y);
    bool cellInMap(const CCPoint& position, const char* operation, int* x, int* y);
    void updateAtlasValueAt(const CCPoint& position, const ccColor3B& value, unsigned int index);

    sImageTGA* m_pTGAInfo;
    CCDictionary* m_pPosToAtlasIndex;
    int m_nItemsToRender;
};

}  // namespace q2d
