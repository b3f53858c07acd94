#pragma once
// A coloured node that draws quads from one texture atlas whose texture is cut into equal tiles
// ("items"). Subclasses (character-map labels, tile maps) fill the atlas's quads themselves in
// updateAtlasValues; the node owns the atlas, the tile grid, the colour and the draw.
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTextureProtocol.h"

namespace q2d {

class CCTexture2D;
class CCTextureAtlas;

class CCAtlasNode : public CCNodeRGBA, public CCTextureProtocol {
public:
    CCAtlasNode();
    ~CCAtlasNode() override;

    // Autoreleased; null when the texture or the atlas cannot be had.
    static CCAtlasNode* create(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                               unsigned int itemsToRender);
    bool initWithTileFile(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                          unsigned int itemsToRender);
    // False (logged) for a missing texture, a zero tile size or an atlas that cannot be made.
    bool initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                         unsigned int itemsToRender);

    void draw() override;

    virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    virtual void setTextureAtlas(CCTextureAtlas* textureAtlas);
    virtual unsigned int getQuadsToDraw() { return m_uQuadsToDraw; }
    virtual void setQuadsToDraw(unsigned int quadsToDraw) { m_uQuadsToDraw = quadsToDraw; }
    // Fills the atlas's quads; nothing here.
    virtual void updateAtlasValues() {}

    // Colour: the base colour is kept as set; with opacity modifying RGB the node's colour is the
    // base colour times the opacity.
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override { return m_bIsOpacityModifyRGB; }

    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    CCTexture2D* getTexture() override;
    void setTexture(CCTexture2D* texture) override;

    // The grid counts the texture's pixels instead of its points.
    void setIgnoreContentScaleFactor(bool ignore) { m_bIgnoreContentScaleFactor = ignore; }
    bool isIgnoreContentScaleFactor() const { return m_bIgnoreContentScaleFactor; }

    unsigned int getItemsPerRow() const { return m_uItemsPerRow; }
    unsigned int getItemsPerColumn() const { return m_uItemsPerColumn; }
    unsigned int getItemWidth() const { return m_uItemWidth; }
    unsigned int getItemHeight() const { return m_uItemHeight; }

    // The tile grid of a texture size: whole tiles across and down.
    static void gridForSize(const CCSize& size, unsigned int itemWidth, unsigned int itemHeight,
                            unsigned int* itemsPerRow, unsigned int* itemsPerColumn);
    // A colour component with the opacity taken in (integer division).
    static uint8_t premultiplied(uint8_t component, uint8_t opacity);

protected:
    void calculateMaxItems();
    void updateBlendFunc();
    void updateOpacityModifyRGB();

    unsigned int m_uItemsPerRow;
    unsigned int m_uItemsPerColumn;
    unsigned int m_uItemWidth;
    unsigned int m_uItemHeight;
    ccColor3B m_tColorUnmodified;
    CCTextureAtlas* m_pTextureAtlas;
    bool m_bIsOpacityModifyRGB;
    ccBlendFunc m_tBlendFunc;
    unsigned int m_uQuadsToDraw;
    int m_nUniformColor;
    bool m_bIgnoreContentScaleFactor;
};

}  // namespace q2d
