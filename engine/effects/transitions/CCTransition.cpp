/*
 * Scene transitions. A CCTransitionBase is itself a scene that holds the outgoing (running) scene
 * and the incoming one, and draws both in a chosen order. Each kind's onEnter first calls the base
 * onEnter and then starts actions on the scenes or on itself; one of those action sequences ends
 * by calling finish. finish resets both scenes and schedules setNewScene, which gives the in scene
 * to the director through replaceScene. Touch dispatch is off from onEnter until onExit. The
 * finishCreate factories return null when init fails; the alwaysCreate factories return null only
 * when no in scene was set.
 */
#include "engine/effects/transitions/CCTransition.h"

#include <GL/glew.h>

#include "engine/actions/CCActionCamera.h"
#include "engine/actions/CCActionEase.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionProperties.h"
#include "engine/effects/grid/CCActionTiledGrid.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCCamera.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Autoreleases only on success; a failed object is deleted so the caller never receives it.
template <class T>
T* finishCreate(T* transition, bool ok) {
    if (ok) {
        transition->autorelease();
        return transition;
    }
    delete transition;
    return nullptr;
}

// The factories of the fade, the oriented kinds and the page turn return the object whatever
// their initialisation says, except without an in scene, which they could never show.
template <class T>
T* alwaysCreate(T* transition) {
    if (transition->getInScene() == nullptr) {
        delete transition;
        return nullptr;
    }
    transition->autorelease();
    return transition;
}

// Does nothing when the director has no touch dispatcher.
void setTouchDispatch(bool on) {
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->setDispatchEvents(on);
    }
}

// Undoes what the transitions change (position, scale, rotation and the camera that the flips
// orbit), so both scenes are left untransformed.
void resetScene(CCScene* scene, bool visible) {
    scene->setVisible(visible);
    scene->setPosition(CCPoint(0, 0));
    scene->setScale(1.0f);
    scene->setRotation(0.0f);
    if (CCCamera* camera = scene->getCamera()) camera->restore();
}

CCSize winSize() { return CCDirector::sharedDirector()->getWinSize(); }

}  // namespace

// Always 12 rows, with columns scaled by the window's aspect ratio and truncated. A 960×640 window
// gives 18×12; a zero height falls back to 12×12.
CCSize ccTransitionTileGrid() {
    const CCSize size = winSize();
    const float aspect = size.height > 0 ? size.width / size.height : 1.0f;
    return CCSize(float(int(12.0f * aspect)), 12.0f);
}

// ---------------------------------------------------------------------------------------------
// CCTransitionBase

CCTransitionBase::~CCTransitionBase() {
    // Balances the retains taken in initWithDuration.
    if (m_pInScene != nullptr) m_pInScene->release();
    if (m_pOutScene != nullptr) m_pOutScene->release();
}

CCTransitionBase* CCTransitionBase::create(float duration, CCScene* scene) {
    auto* transition = new CCTransitionBase();
    return finishCreate(transition, transition->initWithDuration(duration, scene));
}

// Refuses a null in scene and the running scene, which would otherwise be both the out scene and
// the in scene. m_pInScene is set only after every check has passed.
bool CCTransitionBase::initWithDuration(float duration, CCScene* scene) {
    if (scene == nullptr) {
        CCLog("q2d: CCTransitionScene: the incoming scene is null");
        return false;
    }
    if (!CCScene::init()) return false;
    CCDirector* director = CCDirector::sharedDirector();
    if (scene == director->getRunningScene()) {
        CCLog("q2d: CCTransitionScene: the incoming scene is the running scene");
        return false;
    }
    m_fDuration = duration;
    // A repeated init releases the previous scenes before retaining the new ones.
    if (m_pInScene != nullptr) m_pInScene->release();
    m_pInScene = scene;
    m_pInScene->retain();
    CCScene* out = director->getRunningScene();
    // With nothing running, an empty scene stands in as the out scene, so draw, onEnter and onExit
    // always have one.
    if (out == nullptr) out = CCScene::create();
    if (m_pOutScene != nullptr) m_pOutScene->release();
    m_pOutScene = out;
    m_pOutScene->retain();
    // The call is virtual and runs after construction, so the slide kinds' overrides pick the
    // drawing order.
    sceneOrder();
    return true;
}

void CCTransitionBase::sceneOrder() { m_bIsInSceneOnTop = true; }

// The scene visited last is drawn over the other one. With the in scene on top, the out scene is
// visited first.
void CCTransitionBase::draw() {
    CCScene::draw();
    if (m_bIsInSceneOnTop) {
        m_pOutScene->visit();
        m_pInScene->visit();
    } else {
        m_pInScene->visit();
        m_pOutScene->visit();
    }
}

// Touches are blocked for the whole transition. The out scene only hears that its exit has
// started, while the in scene is fully entered.
void CCTransitionBase::onEnter() {
    CCScene::onEnter();
    setTouchDispatch(false);
    m_pOutScene->onExitTransitionDidStart();
    m_pInScene->onEnter();
}

// Completes both scene hand-offs that onEnter began and turns touches back on.
void CCTransitionBase::onExit() {
    CCScene::onExit();
    setTouchDispatch(true);
    m_pOutScene->onExit();
    m_pInScene->onEnterTransitionDidFinish();
}

void CCTransitionBase::cleanup() {
    CCScene::cleanup();
    // The flag is the one that setNewScene read from the director at hand-over.
    if (m_bIsSendCleanupToScene) m_pOutScene->cleanup();
    // Ended before the hand-over (the director ending mid-way): the scenes' actions call back
    // into this transition, which holds the scenes; stopping them lets all three go.
    if (!m_bHandedOver) {
        m_pOutScene->stopAllActions();
        m_pInScene->stopAllActions();
    }
}

// Hand-over is deferred to a scheduled call with interval 0 rather than done inside the action
// callback that reached finish.
void CCTransitionBase::finish() {
    resetScene(m_pInScene, true);
    resetScene(m_pOutScene, false);
    schedule(schedule_selector(CCTransitionBase::setNewScene), 0);
}

void CCTransitionBase::setNewScene(float) {
    // Unscheduled first so that the hand-over runs only once.
    unschedule(schedule_selector(CCTransitionBase::setNewScene));
    m_bHandedOver = true;
    CCDirector* director = CCDirector::sharedDirector();
    // Recorded before replaceScene so that cleanup follows the director's setting at the moment of
    // the switch.
    m_bIsSendCleanupToScene = director->isSendCleanupToScene();
    director->replaceScene(m_pInScene);
    // Undoes the hiding from finish once the in scene has been handed over.
    m_pOutScene->setVisible(true);
}

// Used midway by the fade, cross-fade and split kinds to swap which scene shows.
void CCTransitionBase::hideOutShowIn() {
    m_pInScene->setVisible(true);
    m_pOutScene->setVisible(false);
}

// Used when a kind cannot build its effect: the in scene is shown and handed over straight away.
void CCTransitionBase::finishNow() {
    hideOutShowIn();
    finish();
}

// Wraps a member call on this transition as an action, so a sequence can end by calling finish.
#define Q2D_CALL(method) CCCallFunc::create(this, callfunc_selector(method))

// ---------------------------------------------------------------------------------------------
// CCTransitionSceneOriented

CCTransitionSceneOriented* CCTransitionSceneOriented::create(float duration, CCScene* scene,
                                                             tOrientation orientation) {
    auto* transition = new CCTransitionSceneOriented();
    transition->initWithDuration(duration, scene, orientation);
    return alwaysCreate(transition);
}

bool CCTransitionSceneOriented::initWithDuration(float duration, CCScene* scene, tOrientation orientation) {
    const bool ok = CCTransitionBase::initWithDuration(duration, scene);
    // The orientation is stored whether or not the base init succeeded.
    m_eOrientation = orientation;
    return ok;
}

// Factory for the kinds whose create returns null when init fails.
#define Q2D_PLAIN_CREATE(Class)                                                  \
    Class* Class::create(float duration, CCScene* scene) {                       \
        auto* transition = new Class();                                          \
        return finishCreate(transition, transition->initWithDuration(duration, scene)); \
    }

// ---------------------------------------------------------------------------------------------
// Rotating and jumping zooms

Q2D_PLAIN_CREATE(CCTransitionRotoZoom)

void CCTransitionRotoZoom::onEnter() {
    // For example, with duration 2 the out scene shrinks to 0.001 while spinning two turns during
    // the first second and then waits. The in scene runs the reverse, waiting first and then
    // growing back while spinning the other way, before finish.
    CCTransitionBase::onEnter();
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    CCActionInterval* rotoZoom = CCSequence::create(
        CCSpawn::create(CCScaleBy::create(m_fDuration / 2, 0.001f), CCRotateBy::create(m_fDuration / 2, 360 * 2), nullptr),
        CCDelayTime::create(m_fDuration / 2), nullptr);
    m_pOutScene->runAction(rotoZoom);
    m_pInScene->runAction(CCSequence::create(rotoZoom->reverse(), Q2D_CALL(CCTransitionBase::finish), nullptr));
}

Q2D_PLAIN_CREATE(CCTransitionJumpZoom)

void CCTransitionJumpZoom::onEnter() {
    // The in scene starts at half scale one window-width to the right. The out scene shrinks to
    // 0.5 and then makes two jumps left by the window width; after a half-duration delay the in
    // scene jumps into place and scales to 1 before finish.
    CCTransitionBase::onEnter();
    const CCSize s = winSize();
    m_pInScene->setScale(0.5f);
    m_pInScene->setPosition(CCPoint(s.width, 0));
    m_pInScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(0.5f, 0.5f));
    CCActionInterval* jump = CCJumpBy::create(m_fDuration / 4, CCPoint(-s.width, 0), s.width / 4, 2);
    CCActionInterval* scaleIn = CCScaleTo::create(m_fDuration / 4, 1.0f);
    CCActionInterval* scaleOut = CCScaleTo::create(m_fDuration / 4, 0.5f);
    CCActionInterval* jumpZoomOut = CCSequence::create(scaleOut, jump, nullptr);
    CCActionInterval* jumpZoomIn = CCSequence::create(jump, scaleIn, nullptr);
    CCActionInterval* delay = CCDelayTime::create(m_fDuration / 2);
    m_pOutScene->runAction(jumpZoomOut);
    m_pInScene->runAction(CCSequence::create(delay, jumpZoomIn, Q2D_CALL(CCTransitionBase::finish), nullptr));
}

// ---------------------------------------------------------------------------------------------
// Moving in

Q2D_PLAIN_CREATE(CCTransitionMoveInL)
Q2D_PLAIN_CREATE(CCTransitionMoveInR)
Q2D_PLAIN_CREATE(CCTransitionMoveInT)
Q2D_PLAIN_CREATE(CCTransitionMoveInB)

void CCTransitionMoveInL::onEnter() {
    // The out scene stays still while the in scene, placed off-screen by initScenes, eases into
    // (0,0).
    CCTransitionBase::onEnter();
    initScenes();
    m_pInScene->runAction(
        CCSequence::create(easeActionWithAction(action()), Q2D_CALL(CCTransitionBase::finish), nullptr));
}

CCActionInterval* CCTransitionMoveInL::action() { return CCMoveTo::create(m_fDuration, CCPoint(0, 0)); }

CCActionInterval* CCTransitionMoveInL::easeActionWithAction(CCActionInterval* action) {
    // An ease-out of rate 2 slows the motion as it arrives.
    return CCEaseOut::create(action, 2.0f);
}

// Each kind starts the in scene one whole window away on its own side.
void CCTransitionMoveInL::initScenes() { m_pInScene->setPosition(CCPoint(-winSize().width, 0)); }
void CCTransitionMoveInR::initScenes() { m_pInScene->setPosition(CCPoint(winSize().width, 0)); }
void CCTransitionMoveInT::initScenes() { m_pInScene->setPosition(CCPoint(0, winSize().height)); }
void CCTransitionMoveInB::initScenes() { m_pInScene->setPosition(CCPoint(0, -winSize().height)); }

// ---------------------------------------------------------------------------------------------
// Sliding in: both scenes move, the out scene pushed by the in scene.

// Half a point of overlap hides the seam between the scenes.
constexpr float kSlideAdjust = 0.5f;

Q2D_PLAIN_CREATE(CCTransitionSlideInL)
Q2D_PLAIN_CREATE(CCTransitionSlideInR)
Q2D_PLAIN_CREATE(CCTransitionSlideInT)
Q2D_PLAIN_CREATE(CCTransitionSlideInB)

void CCTransitionSlideInL::onEnter() {
    // Both scenes move by the same offset, each with its own action object. Only the out scene's
    // sequence calls finish, and both run for the same duration.
    CCTransitionBase::onEnter();
    initScenes();
    CCActionInterval* in = action();
    CCActionInterval* out = action();
    m_pInScene->runAction(easeActionWithAction(in));
    m_pOutScene->runAction(
        CCSequence::create(easeActionWithAction(out), Q2D_CALL(CCTransitionBase::finish), nullptr));
}

CCActionInterval* CCTransitionSlideInL::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::create(action, 2.0f);
}

// Sets which scene is drawn over the other while they slide; draw visits the top one last.
void CCTransitionSlideInL::sceneOrder() { m_bIsInSceneOnTop = false; }
void CCTransitionSlideInR::sceneOrder() { m_bIsInSceneOnTop = true; }
void CCTransitionSlideInT::sceneOrder() { m_bIsInSceneOnTop = false; }
void CCTransitionSlideInB::sceneOrder() { m_bIsInSceneOnTop = true; }

// For example, with a width of 480 the in scene starts at -479.5 and both move +479.5: the in
// scene lands at 0 and the out scene at 479.5, overlapping by half a point.
void CCTransitionSlideInL::initScenes() { m_pInScene->setPosition(CCPoint(-(winSize().width - kSlideAdjust), 0)); }
void CCTransitionSlideInR::initScenes() { m_pInScene->setPosition(CCPoint(winSize().width - kSlideAdjust, 0)); }
void CCTransitionSlideInT::initScenes() { m_pInScene->setPosition(CCPoint(0, winSize().height - kSlideAdjust)); }
void CCTransitionSlideInB::initScenes() { m_pInScene->setPosition(CCPoint(0, -(winSize().height - kSlideAdjust))); }

CCActionInterval* CCTransitionSlideInL::action() {
    return CCMoveBy::create(m_fDuration, CCPoint(winSize().width - kSlideAdjust, 0));
}
CCActionInterval* CCTransitionSlideInR::action() {
    return CCMoveBy::create(m_fDuration, CCPoint(-(winSize().width - kSlideAdjust), 0));
}
CCActionInterval* CCTransitionSlideInT::action() {
    return CCMoveBy::create(m_fDuration, CCPoint(0, -(winSize().height - kSlideAdjust)));
}
CCActionInterval* CCTransitionSlideInB::action() {
    return CCMoveBy::create(m_fDuration, CCPoint(0, winSize().height - kSlideAdjust));
}

// ---------------------------------------------------------------------------------------------
// Shrinking and growing

Q2D_PLAIN_CREATE(CCTransitionShrinkGrow)

void CCTransitionShrinkGrow::onEnter() {
    // The in scene grows from 0.001 about a point two thirds across, while the out scene shrinks
    // to 0.01 about a point one third across. finish follows the out scene's shrink.
    CCTransitionBase::onEnter();
    m_pInScene->setScale(0.001f);
    m_pOutScene->setScale(1.0f);
    m_pInScene->setAnchorPoint(CCPoint(2 / 3.0f, 0.5f));
    m_pOutScene->setAnchorPoint(CCPoint(1 / 3.0f, 0.5f));
    m_pInScene->runAction(easeActionWithAction(CCScaleTo::create(m_fDuration, 1.0f)));
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(CCScaleTo::create(m_fDuration, 0.01f)),
                                              Q2D_CALL(CCTransitionBase::finish), nullptr));
}

CCActionInterval* CCTransitionShrinkGrow::easeActionWithAction(CCActionInterval* action) {
    return CCEaseOut::create(action, 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Flips

namespace {

// Orbit-camera angles: each scene's starting Z angle and the Z turn both scenes make.
struct FlipAngles {
    float inAngleZ;
    float outAngleZ;
    float outDeltaZ;
};

// Orientation 1 (or 0 for the vertical flips) turns one way, any other value the other.
FlipAngles flipAngles(bool firstWay) {
    return firstWay ? FlipAngles{270, 0, 90} : FlipAngles{90, 0, -90};
}

}  // namespace

// The two-argument create uses the given default orientation.
#define Q2D_ORIENTED_CREATE(Class, defaultOrientation)                                            \
    Class* Class::create(float duration, CCScene* scene) {                                        \
        return create(duration, scene, defaultOrientation);                                       \
    }                                                                                             \
    Class* Class::create(float duration, CCScene* scene, tOrientation orientation) {              \
        auto* transition = new Class();                                                           \
        transition->initWithDuration(duration, scene, orientation);                               \
        return alwaysCreate(transition);                                                          \
    }

Q2D_ORIENTED_CREATE(CCTransitionFlipX, kCCTransitionOrientationRightOver)
Q2D_ORIENTED_CREATE(CCTransitionFlipY, kCCTransitionOrientationUpOver)
Q2D_ORIENTED_CREATE(CCTransitionFlipAngular, kCCTransitionOrientationRightOver)
Q2D_ORIENTED_CREATE(CCTransitionZoomFlipX, kCCTransitionOrientationRightOver)
Q2D_ORIENTED_CREATE(CCTransitionZoomFlipY, kCCTransitionOrientationUpOver)
Q2D_ORIENTED_CREATE(CCTransitionZoomFlipAngular, kCCTransitionOrientationRightOver)

namespace {

// The in and out sequences of the plain flips, with the sixth camera argument of each.
void runFlip(CCTransitionBase* transition, CCScene* in, CCScene* out, float d, const FlipAngles& a, float inAngleX,
             float outAngleX) {
    // The in scene is hidden at first. In the first half the out scene turns 90° away and hides.
    // In the second half the in scene shows, turns the last 90° and then calls finish. The out
    // scene's trailing delay makes its sequence last the whole duration.
    in->setVisible(false);
    in->runAction(CCSequence::create(
        CCDelayTime::create(d / 2), CCShow::create(),
        CCOrbitCamera::create(d / 2, 1, 0, a.inAngleZ, a.outDeltaZ, inAngleX, 0),
        CCCallFunc::create(transition, callfunc_selector(CCTransitionBase::finish)), nullptr));
    out->runAction(CCSequence::create(CCOrbitCamera::create(d / 2, 1, 0, a.outAngleZ, a.outDeltaZ, outAngleX, 0),
                                      CCHide::create(), CCDelayTime::create(d / 2), nullptr));
}

// Like runFlip, but the out scene also shrinks to 0.5 while turning, and the in scene grows from
// 0.5 to 1. extraShow adds a second CCShow before finish.
void runZoomFlip(CCTransitionBase* transition, CCScene* in, CCScene* out, float d, const FlipAngles& a,
                 float inAngleX, float outAngleX, bool extraShow) {
    in->setVisible(false);
    CCFiniteTimeAction* inSpawn =
        CCSpawn::create(CCOrbitCamera::create(d / 2, 1, 0, a.inAngleZ, a.outDeltaZ, inAngleX, 0),
                        CCScaleTo::create(d / 2, 1), CCShow::create(), nullptr);
    CCCallFunc* finish = CCCallFunc::create(transition, callfunc_selector(CCTransitionBase::finish));
    if (extraShow) {
        in->runAction(CCSequence::create(CCDelayTime::create(d / 2), inSpawn, CCShow::create(), finish, nullptr));
    } else {
        in->runAction(CCSequence::create(CCDelayTime::create(d / 2), inSpawn, finish, nullptr));
    }
    out->runAction(CCSequence::create(
        CCSpawn::create(CCOrbitCamera::create(d / 2, 1, 0, a.outAngleZ, a.outDeltaZ, outAngleX, 0),
                        CCScaleTo::create(d / 2, 0.5f), nullptr),
        CCHide::create(), CCDelayTime::create(d / 2), nullptr));
    // Set before the in scene's delay ends, so its growth starts from 0.5.
    in->setScale(0.5f);
}

}  // namespace

void CCTransitionFlipX::onEnter() {
    CCTransitionBase::onEnter();
    // X flips are orientation 1 for the first way, Y flips are orientation 0, and the angular
    // kinds tilt by -45 and 45.
    runFlip(this, m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == 1), 0, 0);
}

void CCTransitionFlipY::onEnter() {
    CCTransitionBase::onEnter();
    runFlip(this, m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == 0), 90, 90);
}

void CCTransitionFlipAngular::onEnter() {
    CCTransitionBase::onEnter();
    runFlip(this, m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == 1), -45, 45);
}

void CCTransitionZoomFlipX::onEnter() {
    CCTransitionBase::onEnter();
    runZoomFlip(this, m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == 1), 0, 0, false);
}

void CCTransitionZoomFlipY::onEnter() {
    CCTransitionBase::onEnter();
    runZoomFlip(this, m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == 0), 90, 90, false);
}

void CCTransitionZoomFlipAngular::onEnter() {
    CCTransitionBase::onEnter();
    runZoomFlip(this, m_pInScene, m_pOutScene, m_fDuration, flipAngles(m_eOrientation == 1), -45, 45, true);
}

// ---------------------------------------------------------------------------------------------
// Fading through a colour

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene) {
    // Defaults to black.
    return create(duration, scene, ccColor3B{0, 0, 0});
}

CCTransitionFade* CCTransitionFade::create(float duration, CCScene* scene, const ccColor3B& color) {
    auto* transition = new CCTransitionFade();
    transition->initWithDuration(duration, scene, color);
    return alwaysCreate(transition);
}

bool CCTransitionFade::initWithDuration(float duration, CCScene* scene) {
    return initWithDuration(duration, scene, ccColor3B{0, 0, 0});
}

bool CCTransitionFade::initWithDuration(float duration, CCScene* scene, const ccColor3B& color) {
    const bool ok = CCTransitionBase::initWithDuration(duration, scene);
    // Alpha 0 makes the colour layer start transparent; CCFadeIn brings it to fully opaque.
    m_tColor = ccColor4B{color.r, color.g, color.b, 0};
    return ok;
}

// For example, with duration 1 the colour covers the window at 0.5s, the scenes swap beneath it,
// and it clears by 1s before finish.
void CCTransitionFade::onEnter() {
    CCTransitionBase::onEnter();
    CCLayerColor* layer = CCLayerColor::create(m_tColor);
    if (layer == nullptr) {
        finishNow();
        return;
    }
    m_pInScene->setVisible(false);
    // Tagged so that onExit can find and remove the layer.
    addChild(layer, 2, kSceneFade);
    CCNode* fade = getChildByTag(kSceneFade);
    fade->runAction(CCSequence::create(CCFadeIn::create(m_fDuration / 2), Q2D_CALL(CCTransitionBase::hideOutShowIn),
                                       CCFadeOut::create(m_fDuration / 2), Q2D_CALL(CCTransitionBase::finish),
                                       nullptr));
}

void CCTransitionFade::onExit() {
    CCTransitionBase::onExit();
    // Removed without cleanup, which is what the false argument requests.
    removeChildByTag(kSceneFade, false);
}

// ---------------------------------------------------------------------------------------------
// Cross-fading through two render textures

Q2D_PLAIN_CREATE(CCTransitionCrossFade)

void CCTransitionCrossFade::onEnter() {
    // Captures each scene once into a texture. The out picture, alpha-blended, fades from 255 to 0
    // over the in picture, which is added onto the black layer. The scenes then swap visibility
    // and finish runs.
    CCTransitionBase::onEnter();
    const CCSize size = winSize();
    CCLayerColor* layer = CCLayerColor::create(ccColor4B{0, 0, 0, 0});
    CCRenderTexture* inTexture = CCRenderTexture::create(int(size.width), int(size.height));
    CCRenderTexture* outTexture = CCRenderTexture::create(int(size.width), int(size.height));
    // Without its pictures the cross-fade cannot run: the in scene shows at once.
    if (layer == nullptr || inTexture == nullptr || outTexture == nullptr) {
        CCLog("q2d: CCTransitionCrossFade: the scenes cannot be captured; switching at once");
        finishNow();
        return;
    }
    // Both pictures are centred in the window with centred anchors, so they cover it exactly.
    for (CCRenderTexture* texture : {inTexture, outTexture}) {
        texture->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
        texture->setPosition(CCPoint(size.width / 2, size.height / 2));
        texture->setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    inTexture->begin();
    m_pInScene->visit();
    inTexture->end();
    outTexture->begin();
    m_pOutScene->visit();
    outTexture->end();

    inTexture->getSprite()->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE});
    outTexture->getSprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    layer->addChild(inTexture);
    layer->addChild(outTexture);
    inTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->setOpacity(255);
    outTexture->getSprite()->runAction(CCSequence::create(CCFadeTo::create(m_fDuration, 0),
                                                          Q2D_CALL(CCTransitionBase::hideOutShowIn),
                                                          Q2D_CALL(CCTransitionBase::finish), nullptr));
    addChild(layer, 2, kSceneFade);
}

void CCTransitionCrossFade::onExit() {
    // The layer is removed before the base onExit runs, the reverse of the order used by the fade.
    removeChildByTag(kSceneFade, false);
    CCTransitionBase::onExit();
}

// ---------------------------------------------------------------------------------------------
// Grid kinds

Q2D_PLAIN_CREATE(CCTransitionTurnOffTiles)

void CCTransitionTurnOffTiles::onEnter() {
    CCTransitionBase::onEnter();
    // The grid is sized by ccTransitionTileGrid. After finish, CCStopGrid removes the grid from
    // the out scene.
    CCTurnOffTiles* tiles = CCTurnOffTiles::create(m_fDuration, ccTransitionTileGrid());
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(tiles), Q2D_CALL(CCTransitionBase::finish),
                                              CCStopGrid::create(), nullptr));
}

Q2D_PLAIN_CREATE(CCTransitionSplitCols)
Q2D_PLAIN_CREATE(CCTransitionSplitRows)

void CCTransitionSplitCols::onEnter() {
    // The grid action runs on the transition itself, so both scenes are split. With duration 2,
    // the split opens for 1s with 3 parts, the scenes swap, and the reverse closes it during the
    // next 1s. The whole sequence is eased in and out at rate 3.
    CCTransitionBase::onEnter();
    m_pInScene->setVisible(false);
    CCActionInterval* split = action();
    CCActionInterval* sequence =
        CCSequence::create(split, Q2D_CALL(CCTransitionBase::hideOutShowIn), split->reverse(), nullptr);
    runAction(CCSequence::create(easeActionWithAction(sequence), Q2D_CALL(CCTransitionBase::finish),
                                 CCStopGrid::create(), nullptr));
}

CCActionInterval* CCTransitionSplitCols::action() { return CCSplitCols::create(m_fDuration / 2, 3); }
CCActionInterval* CCTransitionSplitRows::action() { return CCSplitRows::create(m_fDuration / 2, 3); }

CCActionInterval* CCTransitionSplitCols::easeActionWithAction(CCActionInterval* action) {
    return CCEaseInOut::create(action, 3.0f);
}

Q2D_PLAIN_CREATE(CCTransitionFadeTR)
Q2D_PLAIN_CREATE(CCTransitionFadeBL)
Q2D_PLAIN_CREATE(CCTransitionFadeUp)
Q2D_PLAIN_CREATE(CCTransitionFadeDown)

void CCTransitionFadeTR::onEnter() {
    CCTransitionBase::onEnter();
    // The grid action runs on the out scene with the window-shaped tile grid; CCStopGrid removes
    // the grid after finish.
    CCActionInterval* fade = actionWithSize(ccTransitionTileGrid());
    m_pOutScene->runAction(CCSequence::create(easeActionWithAction(fade), Q2D_CALL(CCTransitionBase::finish),
                                              CCStopGrid::create(), nullptr));
}

// Each kind picks its own tile-fade action over the given grid, lasting the full duration.
CCActionInterval* CCTransitionFadeTR::actionWithSize(const CCSize& size) {
    return CCFadeOutTRTiles::create(m_fDuration, size);
}
CCActionInterval* CCTransitionFadeBL::actionWithSize(const CCSize& size) {
    return CCFadeOutBLTiles::create(m_fDuration, size);
}
CCActionInterval* CCTransitionFadeUp::actionWithSize(const CCSize& size) {
    return CCFadeOutUpTiles::create(m_fDuration, size);
}
CCActionInterval* CCTransitionFadeDown::actionWithSize(const CCSize& size) {
    return CCFadeOutDownTiles::create(m_fDuration, size);
}

}  // namespace q2d
