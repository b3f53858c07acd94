/*
 * Declares the progress transitions. In onEnter the base captures one scene into a render texture,
 * lays a progress timer over that picture, and runs the timer from m_fFrom to m_fTo before
 * finishing. Kinds differ in the timer they build in progressTimerNodeWithRenderTexture. The
 * in-out kind also overrides setupTransition, which picks the captured scene and the range.
 */
#pragma once
// Transitions that reveal the in scene through a progress timer over a picture of one scene.
#include "engine/effects/transitions/CCTransition.h"

namespace q2d {

class CCProgressTimer;
class CCRenderTexture;

class CCTransitionProgress : public CCTransitionBase {
public:
    static CCTransitionProgress* create(float duration, CCScene* scene);
    void onEnter() override;
    void onExit() override;

protected:
    void sceneOrder() override { m_bIsInSceneOnTop = false; }
    // Null in the base: run by itself it switches scenes at once.
    virtual CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture);
    virtual void setupTransition();

    // The timer's percentages, set by setupTransition at the start of onEnter: 100 to 0 in the
    // base, and 0 to 100 in the in-out kind.
    float m_fTo = 0.0f;
    float m_fFrom = 0.0f;
    CCScene* m_pSceneToBeModified = nullptr;
};

// Declares a kind that changes only the timer it builds and keeps the base setup.
#define Q2D_PROGRESS_KIND(Class)                                                          \
    class Class : public CCTransitionProgress {                                           \
    public:                                                                               \
        static Class* create(float duration, CCScene* scene);                             \
                                                                                          \
    protected:                                                                            \
        CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override; \
    };

Q2D_PROGRESS_KIND(CCTransitionProgressRadialCCW)
Q2D_PROGRESS_KIND(CCTransitionProgressRadialCW)
Q2D_PROGRESS_KIND(CCTransitionProgressHorizontal)
Q2D_PROGRESS_KIND(CCTransitionProgressVertical)
Q2D_PROGRESS_KIND(CCTransitionProgressOutIn)
#undef Q2D_PROGRESS_KIND

class CCTransitionProgressInOut : public CCTransitionProgress {
public:
    static CCTransitionProgressInOut* create(float duration, CCScene* scene);

protected:
    CCProgressTimer* progressTimerNodeWithRenderTexture(CCRenderTexture* texture) override;
    void sceneOrder() override { m_bIsInSceneOnTop = false; }
    void setupTransition() override;
};

}  // namespace q2d
