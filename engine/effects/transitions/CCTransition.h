/*
 * Declares the scene transitions built on CCTransitionBase, which keeps the in and out scenes, the
 * duration and the drawing order of the two, and ends the transition through finish. Each kind is
 * made with a static create from a duration and the next scene, and some also take an orientation
 * or a colour. A kind picks the drawing order by overriding sceneOrder. The page-turn init shows
 * that sceneOrder is read during base initialisation, so any field it uses must be set before that
 * call. Kinds that also derive from CCTransitionEaseScene either wrap their actions in an easing
 * or pass them through unchanged.
 */
#pragma once
// Scene transitions: a scene standing between the running scene and the next one, animating both
// and then handing the next one to the director. CCTransitionScene (engine/nodes) is the type the
// director recognises; CCTransitionBase holds the two scenes and the hand-over.
#include "engine/base/ccTypes.h"
#include "engine/nodes/CCTransitionScene.h"

namespace q2d {

// Only pointers to these actions appear here, so declarations are enough.
class CCActionInterval;
class CCFiniteTimeAction;

// LeftOver and UpOver share 0, and RightOver and DownOver share 1, so a stored orientation tells
// only two directions apart.
enum tOrientation : int {
    kCCTransitionOrientationLeftOver = 0,
    kCCTransitionOrientationRightOver = 1,
    kCCTransitionOrientationUpOver = 0,
    kCCTransitionOrientationDownOver = 1,
};

// A node tag. The hexadecimal literal is too large for int and so has an unsigned type, which is
// why the explicit conversion is needed to make it an int constant.
constexpr int kSceneFade = int(0xFADEFADE);
// The tag under which the progress transitions add their timer child, and by which their onExit
// removes it.
constexpr int kSceneRadial = 0xC001;

// Wraps an action in the transition's easing.
class CCTransitionEaseScene {
public:
    virtual ~CCTransitionEaseScene() = default;
    // Returns the action to run; the turn-off-tiles and fading-tile kinds return it as given.
    virtual CCActionInterval* easeActionWithAction(CCActionInterval* action) = 0;
};

// Derived kinds add their animation in onEnter and may change the drawing order through
// sceneOrder; the fields below are shared by all of them.
class CCTransitionBase : public CCTransitionScene {
public:
    CCTransitionBase() = default;
    ~CCTransitionBase() override;

    static CCTransitionBase* create(float duration, CCScene* scene);
    // False without a director, or for a missing scene or one that is already running.
    virtual bool initWithDuration(float duration, CCScene* scene);

    void draw() override;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;

    // Resets both scenes and hands the in scene to the director on the next tick.
    void finish();
    // The progress transitions call this right after the out scene has been drawn into a picture,
    // so that the picture stands in for it.
    void hideOutShowIn();
    void setNewScene(float dt);

    CCScene* getInScene() const { return m_pInScene; }
    CCScene* getOutScene() const { return m_pOutScene; }
    float getDuration() const { return m_fDuration; }
    bool isInSceneOnTop() const { return m_bIsInSceneOnTop; }

protected:
    // Sets m_bIsInSceneOnTop, which defaults to true. The progress, turn-off-tiles and fading-tile
    // kinds set it to false, and the page turn copies its backwards flag into it.
    virtual void sceneOrder();
    // The way out when a set-up cannot be made: the in scene shows at once and the transition ends.
    void finishNow();

    CCScene* m_pInScene = nullptr;
    CCScene* m_pOutScene = nullptr;
    float m_fDuration = 0.0f;
    bool m_bIsInSceneOnTop = true;
    bool m_bIsSendCleanupToScene = false;
    bool m_bHandedOver = false;
};

// Stores an orientation next to the base state; the using declaration keeps the two-argument init
// from being hidden by the three-argument one.
class CCTransitionSceneOriented : public CCTransitionBase {
public:
    static CCTransitionSceneOriented* create(float duration, CCScene* scene, tOrientation orientation);
    virtual bool initWithDuration(float duration, CCScene* scene, tOrientation orientation);
    using CCTransitionBase::initWithDuration;

protected:
    // Defaults to the left-over value, 0.
    tOrientation m_eOrientation = kCCTransitionOrientationLeftOver;
};

// Declares the create each kind needs, returning its own type. The macro is undefined at the end
// of this header so it does not reach files that include it.
#define Q2D_TRANSITION_CREATE(Class) static Class* create(float duration, CCScene* scene);

class CCTransitionRotoZoom : public CCTransitionBase {
public:
    Q2D_TRANSITION_CREATE(CCTransitionRotoZoom)
    void onEnter() override;
};

class CCTransitionJumpZoom : public CCTransitionBase {
public:
    Q2D_TRANSITION_CREATE(CCTransitionJumpZoom)
    void onEnter() override;
};

// The right, top and bottom variants override only initScenes, so they share this action and this
// easing.
class CCTransitionMoveInL : public CCTransitionBase, public CCTransitionEaseScene {
public:
    Q2D_TRANSITION_CREATE(CCTransitionMoveInL)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    virtual void initScenes();
    virtual CCActionInterval* action();
};

class CCTransitionMoveInR : public CCTransitionMoveInL {
public:
    Q2D_TRANSITION_CREATE(CCTransitionMoveInR)
    void initScenes() override;
};

class CCTransitionMoveInT : public CCTransitionMoveInL {
public:
    Q2D_TRANSITION_CREATE(CCTransitionMoveInT)
    void initScenes() override;
};

class CCTransitionMoveInB : public CCTransitionMoveInL {
public:
    Q2D_TRANSITION_CREATE(CCTransitionMoveInB)
    void initScenes() override;
};

// Unlike the move-in variants, each slide variant also overrides action and sceneOrder.
class CCTransitionSlideInL : public CCTransitionBase, public CCTransitionEaseScene {
public:
    Q2D_TRANSITION_CREATE(CCTransitionSlideInL)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    virtual void initScenes();
    virtual CCActionInterval* action();

protected:
    void sceneOrder() override;
};

class CCTransitionSlideInR : public CCTransitionSlideInL {
public:
    Q2D_TRANSITION_CREATE(CCTransitionSlideInR)
    void initScenes() override;
    CCActionInterval* action() override;

protected:
    void sceneOrder() override;
};

class CCTransitionSlideInT : public CCTransitionSlideInL {
public:
    Q2D_TRANSITION_CREATE(CCTransitionSlideInT)
    void initScenes() override;
    CCActionInterval* action() override;

protected:
    void sceneOrder() override;
};

class CCTransitionSlideInB : public CCTransitionSlideInL {
public:
    Q2D_TRANSITION_CREATE(CCTransitionSlideInB)
    void initScenes() override;
    CCActionInterval* action() override;

protected:
    void sceneOrder() override;
};

class CCTransitionShrinkGrow : public CCTransitionBase, public CCTransitionEaseScene {
public:
    Q2D_TRANSITION_CREATE(CCTransitionShrinkGrow)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
};

// The flips: a camera orbit turns the out scene away and then the in scene into view.
class CCTransitionFlipX : public CCTransitionSceneOriented {
public:
    // Each flip has two creates: this one without an orientation, and one that takes it.
    Q2D_TRANSITION_CREATE(CCTransitionFlipX)
    static CCTransitionFlipX* create(float duration, CCScene* scene, tOrientation orientation);
    void onEnter() override;
};

class CCTransitionFlipY : public CCTransitionSceneOriented {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFlipY)
    static CCTransitionFlipY* create(float duration, CCScene* scene, tOrientation orientation);
    void onEnter() override;
};

class CCTransitionFlipAngular : public CCTransitionSceneOriented {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFlipAngular)
    static CCTransitionFlipAngular* create(float duration, CCScene* scene, tOrientation orientation);
    void onEnter() override;
};

class CCTransitionZoomFlipX : public CCTransitionSceneOriented {
public:
    Q2D_TRANSITION_CREATE(CCTransitionZoomFlipX)
    static CCTransitionZoomFlipX* create(float duration, CCScene* scene, tOrientation orientation);
    void onEnter() override;
};

class CCTransitionZoomFlipY : public CCTransitionSceneOriented {
public:
    Q2D_TRANSITION_CREATE(CCTransitionZoomFlipY)
    static CCTransitionZoomFlipY* create(float duration, CCScene* scene, tOrientation orientation);
    void onEnter() override;
};

class CCTransitionZoomFlipAngular : public CCTransitionSceneOriented {
public:
    Q2D_TRANSITION_CREATE(CCTransitionZoomFlipAngular)
    static CCTransitionZoomFlipAngular* create(float duration, CCScene* scene, tOrientation orientation);
    void onEnter() override;
};

// The fade takes its colour as three components but stores four, in m_tColor.
class CCTransitionFade : public CCTransitionBase {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFade)
    static CCTransitionFade* create(float duration, CCScene* scene, const ccColor3B& color);
    bool initWithDuration(float duration, CCScene* scene) override;
    virtual bool initWithDuration(float duration, CCScene* scene, const ccColor3B& color);
    void onEnter() override;
    void onExit() override;

protected:
    // Starts all zero, alpha included.
    ccColor4B m_tColor{0, 0, 0, 0};
};

// Its empty draw replaces the base draw, so whatever the base draw renders is skipped for this
// kind.
class CCTransitionCrossFade : public CCTransitionBase {
public:
    Q2D_TRANSITION_CREATE(CCTransitionCrossFade)
    void draw() override {}
    void onEnter() override;
    void onExit() override;
};

// Passes its action through unchanged and sets m_bIsInSceneOnTop to false, as the fading-tile
// kinds do.
class CCTransitionTurnOffTiles : public CCTransitionBase, public CCTransitionEaseScene {
public:
    Q2D_TRANSITION_CREATE(CCTransitionTurnOffTiles)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override { return action; }

protected:
    void sceneOrder() override { m_bIsInSceneOnTop = false; }
};

class CCTransitionSplitCols : public CCTransitionBase, public CCTransitionEaseScene {
public:
    Q2D_TRANSITION_CREATE(CCTransitionSplitCols)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override;
    // Split rows overrides only this, and keeps the column kind's onEnter and easing.
    virtual CCActionInterval* action();
};

class CCTransitionSplitRows : public CCTransitionSplitCols {
public:
    Q2D_TRANSITION_CREATE(CCTransitionSplitRows)
    CCActionInterval* action() override;
};

class CCTransitionFadeTR : public CCTransitionBase, public CCTransitionEaseScene {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFadeTR)
    void onEnter() override;
    CCActionInterval* easeActionWithAction(CCActionInterval* action) override { return action; }
    // The grid action for a given tile size; the bottom-left, up and down kinds override only
    // this.
    virtual CCActionInterval* actionWithSize(const CCSize& size);

protected:
    void sceneOrder() override { m_bIsInSceneOnTop = false; }
};

class CCTransitionFadeBL : public CCTransitionFadeTR {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFadeBL)
    CCActionInterval* actionWithSize(const CCSize& size) override;
};

class CCTransitionFadeUp : public CCTransitionFadeTR {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFadeUp)
    CCActionInterval* actionWithSize(const CCSize& size) override;
};

class CCTransitionFadeDown : public CCTransitionFadeTR {
public:
    Q2D_TRANSITION_CREATE(CCTransitionFadeDown)
    CCActionInterval* actionWithSize(const CCSize& size) override;
};

// The grid of the turn-off and fading-tile kinds: 12 rows, columns in the window's proportion.
CCSize ccTransitionTileGrid();

}  // namespace q2d

#undef Q2D_TRANSITION_CREATE
