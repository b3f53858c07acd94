/*
 * Implements the progress transitions. onEnter calls setupTransition, draws the chosen scene once
 * into a window-sized render texture, asks the kind for a progress timer over that picture, and
 * runs the timer's percentage over the duration before calling finish. If the capture or the timer
 * cannot be made, finishNow ends the transition at once. Each kind sets the timer's type and
 * direction settings, and sets the percentage last.
 */
#include "engine/effects/transitions/CCTransitionProgress.h"

#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionProgressTimer.h"
#include "engine/effects/misc/CCProgressTimer.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Every create in this file ends here: a successful init hands the object to autorelease, and a
// failed one deletes it and returns null.
template <class T>
T* finishCreate(T* transition, bool ok) {
    if (ok) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

// A timer over the picture, flipped upright and centred in the window.
// The percentage comes last: it builds the geometry for the settings made before it.
CCProgressTimer* timerOver(CCRenderTexture* texture, CCProgressTimerType type) {
    CCProgressTimer* node = CCProgressTimer::create(texture->getSprite());
    if (node == nullptr) return nullptr;
    node->getSprite()->setFlipY(true);
    node->setType(type);
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    node->setPosition(CCPoint(size.width / 2, size.height / 2));
    node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    return node;
}

}  // namespace

CCTransitionProgress* CCTransitionProgress::create(float duration, CCScene* scene) {
    auto* transition = new CCTransitionProgress();
    return finishCreate(transition, transition->initWithDuration(duration, scene));
}

// The base captures the out scene and runs its picture from 100 down to 0, uncovering the in scene
// beneath.
void CCTransitionProgress::setupTransition() {
    m_pSceneToBeModified = m_pOutScene;
    m_fFrom = 100;
    m_fTo = 0;
}

CCProgressTimer* CCTransitionProgress::progressTimerNodeWithRenderTexture(CCRenderTexture*) { return nullptr; }

void CCTransitionProgress::onEnter() {
    CCTransitionBase::onEnter();
    setupTransition();
    const CCSize size = CCDirector::sharedDirector()->getWinSize();
    // Window sizes are truncated, so a window 480.5 wide gives a texture 480 pixels wide.
    CCRenderTexture* texture = CCRenderTexture::create(int(size.width), int(size.height));
    if (texture == nullptr) {
        CCLog("q2d: CCTransitionProgress: the scene cannot be captured; switching at once");
        finishNow();
        return;
    }
    texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
    texture->setPosition(CCPoint(size.width / 2, size.height / 2));
    texture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    // Clears to opaque black before the scene is drawn in.
    texture->beginWithClear(0, 0, 0, 1);
    m_pSceneToBeModified->visit();
    texture->end();
    // In the base, the picture stands in for the out scene, so the real out scene is hidden and
    // the in scene shown. The in-out kind captures the in scene and leaves the out scene in view.
    if (m_pSceneToBeModified == m_pOutScene) hideOutShowIn();

    CCProgressTimer* node = progressTimerNodeWithRenderTexture(texture);
    // The base kind always reaches this branch, because its timer builder returns null.
    if (node == nullptr) {
        finishNow();
        return;
    }
    // finish is a step of the same sequence, so the hand-over comes only when the percentage
    // reaches m_fTo.
    node->runAction(CCSequence::create(CCProgressFromTo::create(m_fDuration, m_fFrom, m_fTo),
                                       CCCallFunc::create(this, callfunc_selector(CCTransitionBase::finish)),
                                       nullptr));
    // Z order 2 and the shared tag let onExit find and remove the timer.
    addChild(node, 2, kSceneRadial);
}

void CCTransitionProgress::onExit() {
    removeChildByTag(kSceneRadial, true);
    CCTransitionBase::onExit();
}

#define Q2D_PROGRESS_CREATE(Class)                                                   \
    Class* Class::create(float duration, CCScene* scene) {                           \
        auto* transition = new Class();                                              \
        return finishCreate(transition, transition->initWithDuration(duration, scene)); \
    }
Q2D_PROGRESS_CREATE(CCTransitionProgressRadialCCW)
Q2D_PROGRESS_CREATE(CCTransitionProgressRadialCW)
Q2D_PROGRESS_CREATE(CCTransitionProgressHorizontal)
Q2D_PROGRESS_CREATE(CCTransitionProgressVertical)
Q2D_PROGRESS_CREATE(CCTransitionProgressInOut)
Q2D_PROGRESS_CREATE(CCTransitionProgressOutIn)
#undef Q2D_PROGRESS_CREATE

CCProgressTimer* CCTransitionProgressRadialCCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeRadial);
    if (node != nullptr) {
        // The two radial kinds differ only in this reverse flag.
        node->setReverseProgress(false);
        node->setPercentage(100);
    }
    return node;
}

CCProgressTimer* CCTransitionProgressRadialCW::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeRadial);
    if (node != nullptr) {
        node->setReverseProgress(true);
        node->setPercentage(100);
    }
    return node;
}

CCProgressTimer* CCTransitionProgressHorizontal::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar);
    if (node != nullptr) {
        // With the midpoint on the right edge and change along x only, the picture narrows toward
        // the right edge as the percentage falls.
        node->setMidpoint(CCPoint(1, 0));
        node->setBarChangeRate(CCPoint(1, 0));
        node->setPercentage(100);
    }
    return node;
}

CCProgressTimer* CCTransitionProgressVertical::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar);
    if (node != nullptr) {
        // With the midpoint at the bottom and change along y only, the picture shrinks toward the
        // bottom edge.
        node->setMidpoint(CCPoint(0, 0));
        node->setBarChangeRate(CCPoint(0, 1));
        node->setPercentage(100);
    }
    return node;
}

CCProgressTimer* CCTransitionProgressInOut::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar);
    if (node != nullptr) {
        // A centred midpoint with change in both axes grows the in scene's picture out from the
        // middle as it goes from 0 to 100.
        node->setMidpoint(CCPoint(0.5f, 0.5f));
        node->setBarChangeRate(CCPoint(1, 1));
        node->setPercentage(0);
    }
    return node;
}

void CCTransitionProgressInOut::setupTransition() {
    // Captures the in scene and counts up, so onEnter does not call hideOutShowIn.
    m_pSceneToBeModified = m_pInScene;
    m_fFrom = 0;
    m_fTo = 100;
}

CCProgressTimer* CCTransitionProgressOutIn::progressTimerNodeWithRenderTexture(CCRenderTexture* texture) {
    CCProgressTimer* node = timerOver(texture, kCCProgressTimerTypeBar);
    if (node != nullptr) {
        // The same centred bar as the in-out kind, but over the out scene and shrinking from 100.
        node->setMidpoint(CCPoint(0.5f, 0.5f));
        node->setBarChangeRate(CCPoint(1, 1));
        node->setPercentage(100);
    }
    return node;
}

}  // namespace q2d
