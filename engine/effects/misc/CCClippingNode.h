#pragma once
// Masks its own drawing and its children by the shape a separate stencil node draws, one bit of
// the stencil buffer per nesting level.
#include "engine/nodes/CCNode.h"

namespace q2d {

class CCClippingNode : public CCNode {
public:
    CCClippingNode() = default;
    ~CCClippingNode() override;

    static CCClippingNode* create();
    static CCClippingNode* create(CCNode* stencil);
    virtual bool init(CCNode* stencil);
    virtual bool init();

    CCNode* getStencil() const { return m_pStencil; }
    void setStencil(CCNode* stencil);
    float getAlphaThreshold() const { return m_fAlphaThreshold; }
    void setAlphaThreshold(float threshold) { m_fAlphaThreshold = threshold; }
    bool isInverted() const { return m_bInverted; }
    void setInverted(bool inverted) { m_bInverted = inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    void onExitTransitionDidStart() override;
    void visit() override;

    // The process-wide stencil query and messages start afresh (the next init asks the bound
    // framebuffer again). For tests that switch between framebuffers with and without stencil.
    static void resetSharedState();

protected:
    CCNode* m_pStencil = nullptr;
    float m_fAlphaThreshold = 0.0f;
    bool m_bInverted = false;
};

}  // namespace q2d
