#pragma once
// The engine's textured rectangle: one quad cut from a texture, placed by the node's transform
// and tinted by its colour and opacity. It draws itself, or, as a descendant of a sprite batch
// node, keeps its quad in the batch's atlas and is drawn with its siblings in one call. Frames
// of packed sheets may be stored rotated and trimmed; flipping works on the texture coordinates.
// Main thread only.
#include <cstdint>

#include "engine/actions/CCActionTargets.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "engine/rendering/CCTextureProtocol.h"
#include "engine/rendering/ccVertexTypes.h"

namespace q2d {

class CCSpriteBatchNode;
class CCTexture2D;
class CCTextureAtlas;

// The atlas index of a sprite that has no place in an atlas.
constexpr unsigned int kCCSpriteIndexNotInitialized = 0xffffffffu;

class CCSprite : public CCNodeRGBA, public CCTextureProtocol, public CCDisplayFrameTarget, public CCFlipTarget {
public:
    CCSprite();
    ~CCSprite() override;

    // Autoreleased, or null when the init fails.
    static CCSprite* create();
    static CCSprite* create(const char* fileName);
    static CCSprite* create(const char* fileName, const CCRect& rect);
    static CCSprite* createWithTexture(CCTexture2D* texture);
    static CCSprite* createWithTexture(CCTexture2D* texture, const CCRect& rect);
    static CCSprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
    static CCSprite* createWithSpriteFrameName(const char* spriteFrameName);

    bool init() override;
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect, bool rotated);
    virtual bool initWithTexture(CCTexture2D* texture, const CCRect& rect);
    virtual bool initWithTexture(CCTexture2D* texture);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName);
    virtual bool initWithFile(const char* fileName, const CCRect& rect);
    virtual bool initWithFile(const char* fileName);

    // Node transform setters: each also marks a batched sprite's quad for recomputing.
    void setVertexZ(float vertexZ) override;
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const CCPoint& position) override;
    using CCNode::setPosition;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const CCPoint& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationX(float rotationX) override;
    void setRotationY(float rotationY) override;
    void ignoreAnchorPointForPosition(bool ignore) override;

    // While batched, children must be sprites on the batch's texture; others are refused (logged).
    void addChild(CCNode* child, int zOrder, int tag) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int zOrder) override;
    void sortAllChildren() override;

    void draw() override;
    // Brings a batched sprite's quad up to date in the atlas, then its children's.
    void updateTransform() override;

    // Colour.
    void setColor(const ccColor3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() override { return m_bOpacityModifyRGB; }
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    // Texture protocol.
    void setBlendFunc(ccBlendFunc blendFunc) override { m_sBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_sBlendFunc; }
    CCTexture2D* getTexture() override { return m_pobTexture; }
    // Null shows the shared 2 x 2 white texture; a batched sprite keeps the batch's texture.
    void setTexture(CCTexture2D* texture) override;
    // Both take effect at the sprite's next own draw.
    void setBlendEquationSeparate(unsigned int modeRGB, unsigned int modeAlpha) {
        m_uBlendEquationRGB = modeRGB;
        m_uBlendEquationAlpha = modeAlpha;
    }
    unsigned int getBlendEquationRGB() const { return m_uBlendEquationRGB; }
    unsigned int getBlendEquationAlpha() const { return m_uBlendEquationAlpha; }

    // Batch membership.
    virtual CCSpriteBatchNode* getBatchNode() { return m_pobBatchNode; }
    virtual void setBatchNode(CCSpriteBatchNode* batchNode);
    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* atlas) { m_pobTextureAtlas = atlas; }
    unsigned int getAtlasIndex() const { return m_uAtlasIndex; }
    void setAtlasIndex(unsigned int index) { m_uAtlasIndex = index; }
    virtual bool isDirty() { return m_bDirty; }
    virtual void setDirty(bool dirty) { m_bDirty = dirty; }
    bool isRecursiveDirty() const { return m_bRecursiveDirty; }
    bool hasChildren() const { return m_bHasChildren; }
    bool shouldBeHidden() const { return m_bShouldBeHidden; }
    const CCAffineTransform& getTransformToBatch() const { return m_transformToBatch; }

    // Rectangle.
    virtual void setTextureRect(const CCRect& rect);
    virtual void setTextureRect(const CCRect& rect, bool rotated, const CCSize& untrimmedSize);
    virtual void setVertexRect(const CCRect& rect) { m_obRect = rect; }
    const CCRect& getTextureRect() const { return m_obRect; }
    bool isTextureRectRotated() const { return m_bRectRotated; }
    const CCPoint& getOffsetPosition() const { return m_obOffsetPosition; }
    ccV3F_C4B_T2F_Quad getQuad() const { return m_sQuad; }

    // Flipping mirrors the texture coordinates.
    void setFlipX(bool flipX) override;
    void setFlipY(bool flipY) override;
    bool isFlipX() const { return m_bFlipX; }
    bool isFlipY() const { return m_bFlipY; }

    // Frames.
    virtual void setDisplayFrame(CCSpriteFrame* frame);
    virtual bool isFrameDisplayed(CCSpriteFrame* frame);
    // A new autoreleased frame of what the sprite shows.
    CCSpriteFrame* displayFrame() override;
    // A missing animation or an index past its frames is logged and changes nothing.
    virtual void setDisplayFrameWithAnimationName(const char* animationName, int frameIndex);
    void setDisplayFrameObject(CCObject* spriteFrame) override;

    virtual void updateBlendFunc();

protected:
    virtual void setTextureCoords(const CCRect& rect);
    virtual void setReorderChildDirtyRecursively();
    virtual void setDirtyRecursively(bool value);
    void updateColor();
    // A transform setter was used: a batched sprite's quad must be recomputed.
    void markTransformDirty();
    // Positions of the self-rendered quad from offsetPosition and the rectangle.
    void setSelfRenderedPositions();

    CCTextureAtlas* m_pobTextureAtlas;
    unsigned int m_uAtlasIndex;
    CCSpriteBatchNode* m_pobBatchNode;
    bool m_bDirty;
    bool m_bRecursiveDirty;
    bool m_bHasChildren;
    bool m_bShouldBeHidden;
    CCAffineTransform m_transformToBatch;
    ccBlendFunc m_sBlendFunc;
    CCTexture2D* m_pobTexture;
    unsigned int m_uBlendEquationRGB;
    unsigned int m_uBlendEquationAlpha;
    CCRect m_obRect;
    bool m_bRectRotated;
    CCPoint m_obOffsetPosition;
    CCPoint m_obUnflippedOffsetPositionFromCenter;
    ccV3F_C4B_T2F_Quad m_sQuad;
    bool m_bOpacityModifyRGB;
    bool m_bFlipX;
    bool m_bFlipY;
};

}  // namespace q2d
