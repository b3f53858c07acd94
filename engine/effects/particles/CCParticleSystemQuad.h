#pragma once
// A particle system drawn as one textured, coloured quad per live particle, from its own vertex
// buffer with one indexed draw, or from a particle batch node's atlas while it belongs to one.
#include "engine/effects/particles/CCParticleSystem.h"
#include "engine/rendering/ccVertexTypes.h"

namespace q2d {

class CCSpriteFrame;

class CCParticleSystemQuad : public CCParticleSystem {
public:
    CCParticleSystemQuad();
    ~CCParticleSystemQuad() override;

    static CCParticleSystemQuad* create();
    static CCParticleSystemQuad* create(const char* plistFile);
    static CCParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

    bool initWithTotalParticles(unsigned int numberOfParticles) override;
    void setTexture(CCTexture2D* texture) override;
    void setTextureWithRect(CCTexture2D* texture, const CCRect& rect);
    void setDisplayFrame(CCSpriteFrame* spriteFrame);
    void initTexCoordsWithRect(const CCRect& rect);
    void initIndices();
    void setupVBO();
    bool allocMemory();
    void listenBackToForeground(CCObject* obj);

    void draw() override;
    void setBatchNode(CCParticleBatchNode* batchNode) override;
    void setTotalParticles(unsigned int total) override;
    void updateQuadWithParticle(sCCParticle* particle, const CCPoint& newPosition) override;
    void postStep() override;

    // The system's own quads (null while it belongs to a batch node).
    ccV3F_C4B_T2F_Quad* getQuads() { return m_pQuads; }
    // The number of quads the last update wrote.
    unsigned int getDrawnQuadCount() const { return m_uParticleIdx; }

protected:
    void freeBuffers();

    ccV3F_C4B_T2F_Quad* m_pQuads;
    unsigned short* m_pIndices;
    unsigned int m_pBuffersVBO[2];
};

}  // namespace q2d
