/*
 * Draws a set number of equal-sized tiles cut from one texture, held in a CCTextureAtlas that the
 * node retains. Initialisation sizes the tiles and builds the atlas. It then derives the blend
 * function and the premultiplied-colour mode from the texture, counts how many tiles fit the
 * texture and picks the uniform-colour shader. draw passes the displayed colour and opacity to
 * that shader's u_color and draws m_uQuadsToDraw quads from the atlas. In premultiplied mode, the
 * colour the caller sets is kept apart from the colour shown, which is scaled by opacity whenever
 * either one changes.
 */
#include "engine/rendering/CCAtlasNode.h"

#include <GL/glew.h>

#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

CCAtlasNode::CCAtlasNode()
    : m_uItemsPerRow(0),
      m_uItemsPerColumn(0),
      m_uItemWidth(0),
      m_uItemHeight(0),
      m_tColorUnmodified(ccWHITE),
      m_pTextureAtlas(nullptr),
      m_bIsOpacityModifyRGB(false),
      m_tBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
      m_uQuadsToDraw(0),
      m_nUniformColor(0),
      m_bIgnoreContentScaleFactor(false) {}

CCAtlasNode::~CCAtlasNode() {
    if (m_pTextureAtlas != nullptr) {
        m_pTextureAtlas->release();
    }
}

// On success the caller gets an autoreleased node. On failure the node is deleted and null is
// returned.
CCAtlasNode* CCAtlasNode::create(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                                 unsigned int itemsToRender) {
    auto* node = new CCAtlasNode();
    if (node->initWithTileFile(tileFile, tileWidth, tileHeight, itemsToRender)) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

bool CCAtlasNode::initWithTileFile(const char* tileFile, unsigned int tileWidth, unsigned int tileHeight,
                                   unsigned int itemsToRender) {
    // A null file name leaves the texture null, which initWithTexture rejects.
    CCTexture2D* texture = tileFile != nullptr ? CCTextureCache::sharedTextureCache()->addImage(tileFile) : nullptr;
    return initWithTexture(texture, tileWidth, tileHeight, itemsToRender);
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int tileWidth, unsigned int tileHeight,
                                  unsigned int itemsToRender) {
    // The defaults below are reset before validation, so a failed init still leaves white colour
    // and the premultiplied blend function.
    if (!CCNodeRGBA::init()) {
        return false;
    }
    m_uItemWidth = tileWidth;
    m_uItemHeight = tileHeight;
    m_tColorUnmodified = ccWHITE;
    m_bIsOpacityModifyRGB = true;
    m_tBlendFunc = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

    // A tile without a size would divide the texture into nothing.
    if (tileWidth == 0 || tileHeight == 0) {
        CCLog("q2d: Could not initialize CCAtlasNode. Invalid Texture.");
        return false;
    }
    auto* atlas = new CCTextureAtlas();
    if (texture == nullptr || !atlas->initWithTexture(texture, itemsToRender)) {
        CCLog("q2d: Could not initialize CCAtlasNode. Invalid Texture.");
        atlas->release();
        return false;
    }
    // new gives the atlas one reference and setTextureAtlas takes another. Releasing the first
    // leaves the node as the only holder; on failure, the single release above frees the atlas.
    setTextureAtlas(atlas);
    atlas->release();

    // These run after the atlas is set because they read the texture through it.
    updateBlendFunc();
    updateOpacityModifyRGB();
    calculateMaxItems();
    // itemsToRender serves both as the atlas capacity and as the initial draw count.
    m_uQuadsToDraw = itemsToRender;

    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    setShaderProgram(shaders != nullptr ? shaders->programForKey(kCCShader_PositionTexture_uColor) : nullptr);
    CCGLProgram* program = getShaderProgram();
    m_nUniformColor = program != nullptr ? ccGL().GetUniformLocation(program->getProgram(), "u_color") : -1;
    return true;
}

// Counts whole tiles only: a 100-pixel-wide texture with 30-pixel tiles gives 3 per row, and the
// last 10 pixels are unused. A zero tile or texture dimension gives 0.
void CCAtlasNode::gridForSize(const CCSize& size, unsigned int itemWidth, unsigned int itemHeight,
                              unsigned int* itemsPerRow, unsigned int* itemsPerColumn) {
    *itemsPerRow = itemWidth > 0 && size.width > 0.0f ? static_cast<unsigned int>(size.width / static_cast<float>(itemWidth)) : 0;
    *itemsPerColumn =
        itemHeight > 0 && size.height > 0.0f ? static_cast<unsigned int>(size.height / static_cast<float>(itemHeight)) : 0;
}

void CCAtlasNode::calculateMaxItems() {
    CCTexture2D* texture = getTexture();
    if (texture == nullptr) {
        m_uItemsPerRow = m_uItemsPerColumn = 0;
        return;
    }
    // The texture is measured in pixels or in points, as m_bIgnoreContentScaleFactor chooses.
    const CCSize size = m_bIgnoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
    gridForSize(size, m_uItemWidth, m_uItemHeight, &m_uItemsPerRow, &m_uItemsPerColumn);
}

void CCAtlasNode::draw() {
    CCGLProgram* program = getShaderProgram();
    if (m_pTextureAtlas == nullptr || program == nullptr) {
        return;
    }
    ccGLEnable(getGLServerState());
    program->use();
    program->setUniformsForBuiltins();
    ccGLBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
    ccGLBlendResetToCache();

    const ccColor3B& color = getDisplayedColor();
    // Colour goes to the shader as floats from 0 to 1, so opacity 128 becomes about 0.502. In
    // premultiplied mode the displayed colour is already scaled.
    const float colors[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, getDisplayedOpacity() / 255.0f};
    program->setUniformLocationWith4fv(m_nUniformColor, colors, 1);
    m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

// The product is at most 255 × 255, in int, and the division truncates: 200 at opacity 128 gives
// 25600 / 255 = 100.
uint8_t CCAtlasNode::premultiplied(uint8_t component, uint8_t opacity) {
    return static_cast<uint8_t>(component * opacity / 255);
}

void CCAtlasNode::setColor(const ccColor3B& color) {
    // The caller's colour is stored so that getColor can return it and setOpacity can rescale it
    // later.
    m_tColorUnmodified = color;
    ccColor3B shown = color;
    if (m_bIsOpacityModifyRGB) {
        const uint8_t opacity = getDisplayedOpacity();
        shown.r = premultiplied(color.r, opacity);
        shown.g = premultiplied(color.g, opacity);
        shown.b = premultiplied(color.b, opacity);
    }
    CCNodeRGBA::setColor(shown);
}

const ccColor3B& CCAtlasNode::getColor() {
    return m_bIsOpacityModifyRGB ? m_tColorUnmodified : CCNodeRGBA::getColor();
}

void CCAtlasNode::setOpacity(uint8_t opacity) {
    CCNodeRGBA::setOpacity(opacity);
    if (m_bIsOpacityModifyRGB) {
        // Rescales the stored colour by the new opacity.
        setColor(m_tColorUnmodified);
    }
}

void CCAtlasNode::setOpacityModifyRGB(bool value) {
    // Read under the old mode, so the caller's own colour, not a scaled one, is applied again
    // under the new mode.
    const ccColor3B oldColor = getColor();
    m_bIsOpacityModifyRGB = value;
    setColor(oldColor);
}

void CCAtlasNode::updateBlendFunc() {
    CCTexture2D* texture = getTexture();
    // Switches to straight-alpha blending for a texture without premultiplied alpha. A
    // premultiplied texture leaves the current function as it is.
    if (texture != nullptr && !texture->hasPremultipliedAlpha()) {
        m_tBlendFunc = ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    }
}

void CCAtlasNode::updateOpacityModifyRGB() {
    CCTexture2D* texture = getTexture();
    m_bIsOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

CCTexture2D* CCAtlasNode::getTexture() { return m_pTextureAtlas != nullptr ? m_pTextureAtlas->getTexture() : nullptr; }

void CCAtlasNode::setTexture(CCTexture2D* texture) {
    if (m_pTextureAtlas == nullptr) {
        return;
    }
    m_pTextureAtlas->setTexture(texture);
    updateBlendFunc();
    updateOpacityModifyRGB();
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* textureAtlas) {
    // Retaining before releasing keeps the atlas alive when the same atlas is set again.
    if (textureAtlas != nullptr) {
        textureAtlas->retain();
    }
    if (m_pTextureAtlas != nullptr) {
        m_pTextureAtlas->release();
    }
    m_pTextureAtlas = textureAtlas;
}

}  // namespace q2d
