#pragma once
// Draws every sprite below it, at any depth, with one draw call from one texture atlas. The
// descendants list is kept in drawing order (children of negative z before their parent, the
// others after it) so that descendant i owns atlas quad i. Main thread only.
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTextureProtocol.h"

namespace q2d {

class CCSprite;
class CCTexture2D;
class CCTextureAtlas;

constexpr unsigned int kDefaultSpriteBatchCapacity = 29;

class CCSpriteBatchNode : public CCNode, public CCTextureProtocol {
public:
    CCSpriteBatchNode();
    ~CCSpriteBatchNode() override;

    // Autoreleased. A texture that cannot be had gives null (logged).
    static CCSpriteBatchNode* create(const char* fileImage, unsigned int capacity = kDefaultSpriteBatchCapacity);
    static CCSpriteBatchNode* createWithTexture(CCTexture2D* texture,
                                                unsigned int capacity = kDefaultSpriteBatchCapacity);

    bool init();
    bool initWithFile(const char* fileImage, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    // Only sprites on the batch's texture are taken; anything else is refused (logged).
    void addChild(CCNode* child, int zOrder, int tag) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeChildAtIndex(unsigned int index, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int zOrder) override;
    void sortAllChildren() override;
    void visit() override;
    void draw() override;

    // Descendant bookkeeping. appendChild and insertChild give the sprite (and its sprite
    // children) a quad; false (logged) when the atlas cannot grow, and nothing is placed then.
    bool appendChild(CCSprite* sprite);
    bool insertChild(CCSprite* sprite, unsigned int index);
    void removeSpriteFromAtlas(CCSprite* sprite);
    // Whether the sprite and every node below it are sprites on the batch's texture (logged
    // when not).
    bool acceptsSprite(CCSprite* sprite, const char* operation);
    void reorderBatch(bool reorder) { m_bReorderChildDirty = reorder; }
    bool isReorderPending() const { return m_bReorderChildDirty; }
    unsigned int rebuildIndexInOrder(CCSprite* parent, unsigned int index);
    unsigned int highestAtlasIndexInChild(CCSprite* sprite);
    unsigned int lowestAtlasIndexInChild(CCSprite* sprite);
    unsigned int atlasIndexForChild(CCSprite* sprite, int z);

    CCTextureAtlas* getTextureAtlas() { return m_pobTextureAtlas; }
    void setTextureAtlas(CCTextureAtlas* textureAtlas);
    CCArray* getDescendants() { return m_pobDescendants; }

    void setBlendFunc(ccBlendFunc blendFunc) override { m_blendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_blendFunc; }
    CCTexture2D* getTexture() override;
    void setTexture(CCTexture2D* texture) override;

protected:
    // Direct quad placement for nodes that manage their quads themselves.
    void insertQuadFromSprite(CCSprite* sprite, unsigned int index);
    void updateQuadFromSprite(CCSprite* sprite, unsigned int index);
    CCSpriteBatchNode* addSpriteWithoutQuad(CCSprite* child, unsigned int z, int tag);

private:
    void updateAtlasIndex(CCSprite* sprite, int* curIndex);
    void swap(int oldIndex, int newIndex);
    void updateBlendFunc();
    // False (logged) when the atlas could not grow.
    bool increaseAtlasCapacity();
    // Grows until the index fits and a quad is free; false when growth fails.
    bool ensureRoomFor(unsigned int index);
    // Whether the node is a sprite this batch can draw.
    CCSprite* acceptableChild(CCNode* child, const char* operation);

    CCTextureAtlas* m_pobTextureAtlas;
    ccBlendFunc m_blendFunc;
    CCArray* m_pobDescendants;
};

}  // namespace q2d
