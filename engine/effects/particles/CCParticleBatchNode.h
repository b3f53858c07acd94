#pragma once
// Draws several particle systems that share one texture and one blend function from a single
// texture atlas with one draw call. Each child system owns the run of atlas quads that starts at
// its atlas index and is as long as its total particles; the runs follow the child order.
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTextureProtocol.h"

namespace q2d {

class CCParticleSystem;
class CCTexture2D;
class CCTextureAtlas;

constexpr unsigned int kCCParticleDefaultCapacity = 500;

class CCParticleBatchNode : public CCNode, public CCTextureProtocol {
public:
    CCParticleBatchNode();
    ~CCParticleBatchNode() override;

    // Autoreleased; null when the texture cannot be had.
    static CCParticleBatchNode* create(const char* fileImage, unsigned int capacity = kCCParticleDefaultCapacity);
    static CCParticleBatchNode* createWithTexture(CCTexture2D* texture,
                                                  unsigned int capacity = kCCParticleDefaultCapacity);
    bool initWithFile(const char* fileImage, unsigned int capacity);
    bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

    // Only quad particle systems on this batch's texture are taken; anything else is refused
    // (logged), as is a system for which the atlas cannot grow.
    void addChild(CCNode* child, int zOrder, int tag) override;
    void addChild(CCNode* child, int zOrder) override;
    void addChild(CCNode* child) override;
    void removeChild(CCNode* child, bool cleanup) override;
    using CCNode::removeChild;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(CCNode* child, int zOrder) override;
    // Gives the system the quads from the index on; false (logged) when the atlas cannot grow.
    bool insertChild(CCParticleSystem* system, unsigned int index);
    // Moves the quad of a dead particle off screen.
    void disableParticle(unsigned int particleIndex);

    void draw() override;
    void visit() override;

    virtual CCTextureAtlas* getTextureAtlas() { return m_pTextureAtlas; }
    virtual void setTextureAtlas(CCTextureAtlas* atlas) { m_pTextureAtlas = atlas; }

    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    CCTexture2D* getTexture() override;
    void setTexture(CCTexture2D* texture) override;

private:
    void updateAllAtlasIndexes();
    bool increaseAtlasCapacityTo(unsigned int quantity);

    CCTextureAtlas* m_pTextureAtlas;
    ccBlendFunc m_tBlendFunc;
};

}  // namespace q2d
