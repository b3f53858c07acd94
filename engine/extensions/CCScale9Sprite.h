/*
 * Declares the nine-slice sprite: a node holding one batch node and nine sprite pieces cut from
 * one texture region. The corners keep their size, the edges stretch along one axis and the centre
 * along both. Cap insets (a rect, or four distances that updateCapInset turns into one) say where
 * the cuts go. Changing insets or the frame rebuilds the pieces, while size changes only mark the
 * layout dirty for the next visit. The tags at the end are how getPiece finds each piece inside
 * the batch node.
 */
#pragma once
// A sprite cut into nine pieces: the corners keep their size, the edges stretch along one axis
// and the centre along both, so a frame keeps its borders at any size. One batch node draws it.
#include "engine/nodes/CCNode.h"

namespace q2d {
class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;

namespace extension {

class CCScale9Sprite : public CCNodeRGBA {
public:
    CCScale9Sprite();
    ~CCScale9Sprite() override;

    static CCScale9Sprite* create();
    static CCScale9Sprite* create(const char* file);
    static CCScale9Sprite* create(const char* file, CCRect rect);
    static CCScale9Sprite* create(const char* file, CCRect rect, CCRect capInsets);
    static CCScale9Sprite* create(CCRect capInsets, const char* file);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame);
    static CCScale9Sprite* createWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName);
    static CCScale9Sprite* createWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets);

    void setContentSize(const CCSize& size) override;
    void visit() override;
    bool init() override;

    // The size of the sprite rect at the last rebuild, before any stretching.
    virtual CCSize getOriginalSize() { return m_originalSize; }
    // Set only by a rebuild and setPreferredSize; setContentSize alone leaves it unchanged.
    virtual CCSize getPreferredSize() { return m_preferredSize; }
    virtual void setPreferredSize(CCSize size);
    // Returns the insets as last passed, which may be zero; the resolved value is kept in
    // m_capInsetsInternal.
    virtual CCRect getCapInsets() { return m_capInsets; }
    virtual void setCapInsets(CCRect capInsets);
    virtual float getInsetLeft() { return m_insetLeft; }
    virtual void setInsetLeft(float value);
    virtual float getInsetTop() { return m_insetTop; }
    virtual void setInsetTop(float value);
    virtual float getInsetRight() { return m_insetRight; }
    virtual void setInsetRight(float value);
    virtual float getInsetBottom() { return m_insetBottom; }
    virtual void setInsetBottom(float value);

    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, CCRect capInsets);
    virtual bool initWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets);
    virtual bool initWithFile(const char* file);
    virtual bool initWithFile(CCRect capInsets, const char* file);
    virtual bool initWithFile(const char* file, CCRect rect);
    virtual bool initWithFile(const char* file, CCRect rect, CCRect capInsets);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrame(CCSpriteFrame* spriteFrame, CCRect capInsets);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName);
    virtual bool initWithSpriteFrameName(const char* spriteFrameName, CCRect capInsets);
    // Rebuilds all nine pieces; false when the batch node has no texture to cut them from.
    virtual bool updateWithBatchNode(CCSpriteBatchNode* batchnode, CCRect rect, bool rotated, CCRect capInsets);
    virtual void setSpriteFrame(CCSpriteFrame* spriteFrame);

    // A new node sharing this one's image with other cap insets.
    CCScale9Sprite* resizableSpriteWithCapInsets(CCRect capInsets);

    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override { return m_color; }
    uint8_t getOpacity() override { return m_opacity; }
    void setOpacity(uint8_t opacity) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override { return m_opacityModifyRGB; }
    void updateDisplayedColor(const ccColor3B& parentColor) override;
    void updateDisplayedOpacity(uint8_t parentOpacity) override;

    // The pieces, for whoever inspects the layout.
    CCSprite* getPiece(int tag);

protected:
    void updateCapInset();
    void updatePositions();

    // Sprite rect size at the last rebuild.
    CCSize m_originalSize;
    CCSize m_preferredSize;
    CCRect m_capInsets;
    // The four inset distances are kept so updateCapInset can derive the rect again after any one
    // of them changes.
    float m_insetLeft = 0.0f;
    float m_insetTop = 0.0f;
    float m_insetRight = 0.0f;
    float m_insetBottom = 0.0f;
    // False until the first successful rebuild. Rebuilds after that restore the colour and opacity
    // the old pieces had.
    bool m_piecesBuilt = false;
    // The texture region the pieces are cut from; setCapInsets reuses it for later rebuilds.
    CCRect m_spriteRect;
    bool m_spriteFrameRotated = false;
    // The insets the pieces were actually cut with, with zero replaced by the three-way split.
    CCRect m_capInsetsInternal;
    // Set by any size change or rebuild and cleared by visit() after the layout.
    bool m_positionsAreDirty = false;
    // Retained while held; released on replacement and in the destructor.
    CCSpriteBatchNode* m_scale9Image = nullptr;
    // The nine pieces are children of m_scale9Image. Each holds its own reference, which
    // releasePieces drops.
    CCSprite* m_topLeft = nullptr;
    CCSprite* m_top = nullptr;
    CCSprite* m_topRight = nullptr;
    CCSprite* m_left = nullptr;
    CCSprite* m_centre = nullptr;
    CCSprite* m_right = nullptr;
    CCSprite* m_bottomLeft = nullptr;
    CCSprite* m_bottom = nullptr;
    CCSprite* m_bottomRight = nullptr;
    bool m_opacityModifyRGB = false;
    // Holds the last value set while a batch node existed; the setters store nothing without one.
    uint8_t m_opacity = 255;
    ccColor3B m_color = ccWHITE;

private:
    void releasePieces();
    template <class INIT>
    static CCScale9Sprite* made(INIT&& initialise);
};

// Piece tags inside the batch node.
enum {
    // The tag values don't follow the order in which updateWithBatchNode builds the pieces; its
    // tags array pairs each piece with the tag by name.
    kScale9Centre = 0,
    kScale9Top = 1,
    kScale9Left = 2,
    kScale9Right = 3,
    kScale9Bottom = 4,
    kScale9TopRight = 5,
    kScale9TopLeft = 6,
    kScale9BottomRight = 7,
    kScale9BottomLeft = 8,
};

}  // namespace extension
}  // namespace q2d
