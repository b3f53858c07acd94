#pragma once
// Shows part of a sprite, cut as a radial sweep about a midpoint or as a bar growing from it, by a
// percentage. The sprite is not a child: only its quad, texture and blend function are used.
#include "engine/actions/CCActionTargets.h"
#include "engine/base/CCVertex.h"
#include "engine/nodes/CCNode.h"
#include "engine/rendering/ccVertexTypes.h"

namespace q2d {

class CCSprite;

enum CCProgressTimerType : int {
    kCCProgressTimerTypeRadial = 0,
    kCCProgressTimerTypeBar = 1,
};

// One vertex of the timer's geometry, packed as the draw reads it.
struct ccV2F_C4B_T2F {
    ccVertex2F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

class CCProgressTimer : public CCNodeRGBA, public CCProgressTarget {
public:
    CCProgressTimer() = default;
    ~CCProgressTimer() override;

    static CCProgressTimer* create(CCSprite* sprite);
    bool initWithSprite(CCSprite* sprite);

    float getPercentage() override { return m_fPercentage; }
    void setPercentage(float percentage) override;
    CCSprite* getSprite() { return m_pSprite; }
    void setSprite(CCSprite* sprite);
    CCProgressTimerType getType() const { return m_eType; }
    void setType(CCProgressTimerType type);
    bool isReverseDirection() const { return m_bReverseDirection; }
    void setReverseProgress(bool reverse);
    // Frees the geometry on a change too: a bar needs a block of another size when reversed.
    void setReverseDirection(bool reverse);

    virtual CCPoint getMidpoint() { return m_tMidpoint; }
    virtual void setMidpoint(CCPoint midpoint);
    virtual CCPoint getBarChangeRate() { return m_tBarChangeRate; }
    virtual void setBarChangeRate(CCPoint rate) { m_tBarChangeRate = rate; }

    void draw() override;
    void setAnchorPoint(const CCPoint& anchorPoint) override { CCNode::setAnchorPoint(anchorPoint); }
    void setColor(const ccColor3B& color) override;
    const ccColor3B& getColor() override;
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() override;
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

    int getVertexCount() const { return m_nVertexDataCount; }
    const ccV2F_C4B_T2F* getVertexData() const { return m_pVertexData; }

protected:
    void updateProgress();
    void updateRadial();
    void updateBar();
    void updateColor();
    ccTex2F textureCoordFromAlphaPoint(CCPoint alpha);
    ccVertex2F vertexFromAlphaPoint(CCPoint alpha);
    CCPoint boundaryTexCoord(unsigned index);
    void freeVertexData();

    CCProgressTimerType m_eType = kCCProgressTimerTypeRadial;
    float m_fPercentage = 0.0f;
    CCSprite* m_pSprite = nullptr;
    int m_nVertexDataCount = 0;
    ccV2F_C4B_T2F* m_pVertexData = nullptr;
    CCPoint m_tMidpoint;
    CCPoint m_tBarChangeRate;
    bool m_bReverseDirection = false;
};

}  // namespace q2d
