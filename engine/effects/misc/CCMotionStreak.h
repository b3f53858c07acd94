#pragma once
// A fading, textured ribbon along the path of a moving point. The streak stays at the origin of
// its parent; setPosition moves only the head, so the ribbon's points are in the parent's space.
#include <vector>

#include "engine/base/CCVertex.h"
#include "engine/nodes/CCNode.h"
#include "engine/rendering/CCTextureProtocol.h"
#include "engine/rendering/ccVertexTypes.h"

namespace q2d {

class CCTexture2D;

class CCMotionStreak : public CCNodeRGBA, public CCTextureProtocol {
public:
    CCMotionStreak() = default;
    ~CCMotionStreak() override;

    static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);
    static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);
    // A fade of less than one frame (1/60 s) is raised to it: the ribbon needs room for two points.
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);
    bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);

    void tintWithColor(const ccColor3B& color);
    void reset();

    using CCNode::setPosition;
    void setPosition(const CCPoint& position) override;
    void update(float delta) override;
    void draw() override;

    CCTexture2D* getTexture() override { return m_pTexture; }
    void setTexture(CCTexture2D* texture) override;
    ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }
    void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
    void setOpacity(uint8_t) override {}
    uint8_t getOpacity() override { return 0; }
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() override { return false; }

    bool isFastMode() const { return m_bFastMode; }
    void setFastMode(bool fastMode) { m_bFastMode = fastMode; }
    bool isStartingPositionInitialized() const { return m_bStartingPositionInitialized; }
    void setStartingPositionInitialized(bool set) { m_bStartingPositionInitialized = set; }

    unsigned getPointCount() const { return m_uNuPoints; }
    unsigned getMaxPoints() const { return m_uMaxPoints; }
    float getMinSegmentSquared() const { return m_fMinSeg; }
    // The alpha of both vertices of point i (oldest first).
    unsigned char alphaOf(unsigned i) const { return m_pColorPointer[i * 8 + 3]; }
    const ccTex2F* getTexCoords() const { return m_pTexCoords.data(); }

protected:
    CCTexture2D* m_pTexture = nullptr;
    ccBlendFunc m_tBlendFunc{0x0302 /*GL_SRC_ALPHA*/, 0x0303 /*GL_ONE_MINUS_SRC_ALPHA*/};
    CCPoint m_tPositionR;
    bool m_bStartingPositionInitialized = false;
    bool m_bFastMode = false;
    float m_fStroke = 0.0f;
    float m_fFadeDelta = 0.0f;
    float m_fMinSeg = 0.0f;
    unsigned m_uMaxPoints = 0;
    unsigned m_uNuPoints = 0;
    unsigned m_uPreviousNuPoints = 0;
    std::vector<CCPoint> m_pPointVertexes;
    std::vector<float> m_pPointState;
    std::vector<ccVertex2F> m_pVertices;
    std::vector<ccTex2F> m_pTexCoords;
    std::vector<unsigned char> m_pColorPointer;
};

}  // namespace q2d
