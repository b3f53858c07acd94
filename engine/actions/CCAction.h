#pragma once
// The base of every action, the finite-time base, the speed wrapper and the follow action.
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCActionInterval;
class CCNode;

// The tag of an action that was never given one.
constexpr int kCCActionTagInvalid = -1;

class CCAction : public CCObject {
public:
    CCAction();
    ~CCAction() override;

    static CCAction* create();

    // The text of an autoreleased string: "<CCAction | Tag = %d>".
    const char* description();

    CCObject* copyWithZone(CCZone* zone) override;
    // The base logs; every concrete action overrides it.
    void update(float time) override;

    virtual bool isDone();
    // Both targets become the node.
    virtual void startWithTarget(CCNode* target);
    // The target is forgotten; the original target stays.
    virtual void stop();
    // Called once per frame with the frame time.
    virtual void step(float dt);

    CCNode* getTarget() { return m_pTarget; }
    void setTarget(CCNode* target) { m_pTarget = target; }
    CCNode* getOriginalTarget() { return m_pOriginalTarget; }
    void setOriginalTarget(CCNode* originalTarget) { m_pOriginalTarget = originalTarget; }
    int getTag() { return m_nTag; }
    void setTag(int tag) { m_nTag = tag; }

protected:
    // Neither target is retained: the action manager keeps the node alive while it runs.
    CCNode* m_pOriginalTarget;
    CCNode* m_pTarget;
    int m_nTag;
};

class CCFiniteTimeAction : public CCAction {
public:
    CCFiniteTimeAction() : m_fDuration(0.0f) {}

    float getDuration() { return m_fDuration; }
    void setDuration(float duration) { m_fDuration = duration; }

    // A new autoreleased action that undoes this one, or null.
    virtual CCFiniteTimeAction* reverse();

protected:
    float m_fDuration;
};

// Runs an interval action faster or slower.
class CCSpeed : public CCAction {
public:
    CCSpeed();
    ~CCSpeed() override;

    // Null when the action is null.
    static CCSpeed* create(CCActionInterval* action, float speed);
    bool initWithAction(CCActionInterval* action, float speed);

    float getSpeed() { return m_fSpeed; }
    void setSpeed(float speed) { m_fSpeed = speed; }
    CCActionInterval* getInnerAction() { return m_pInnerAction; }
    void setInnerAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() override;
    // Null when the inner action has no reverse.
    virtual CCSpeed* reverse();

protected:
    float m_fSpeed;
    CCActionInterval* m_pInnerAction;
};

// Scrolls its target (a layer) so that the followed node stays in the middle of the screen,
// within a world rectangle when one is given.
class CCFollow : public CCAction {
public:
    CCFollow();
    ~CCFollow() override;

    // The zero rectangle means no boundary. Null when the followed node is null.
    static CCFollow* create(CCNode* followedNode, const CCRect& rect = CCRectZero);
    bool initWithTarget(CCNode* followedNode, const CCRect& rect = CCRectZero);

    bool isBoundarySet() { return m_bBoundarySet; }
    void setBoudarySet(bool value) { m_bBoundarySet = value; }
    void setBoundarySet(bool value) { m_bBoundarySet = value; }

    CCObject* copyWithZone(CCZone* zone) override;
    void step(float dt) override;
    bool isDone() override;
    void stop() override;

protected:
    CCNode* m_pobFollowedNode;
    bool m_bBoundarySet;
    bool m_bBoundaryFullyCovered;
    CCPoint m_obHalfScreenSize;
    CCPoint m_obFullScreenSize;
    float m_fLeftBoundary;
    float m_fRightBoundary;
    float m_fTopBoundary;
    float m_fBottomBoundary;
};

}  // namespace q2d
