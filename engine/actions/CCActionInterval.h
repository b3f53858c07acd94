#pragma once
// Actions that take time: the interval base, which turns elapsed seconds into a progress from 0
// to 1, and the actions that combine other actions.
#include <cstdarg>

#include "engine/actions/CCAction.h"

namespace q2d {

class CCArray;

class CCActionInterval : public CCFiniteTimeAction {
public:
    CCActionInterval();

    // A plain interval action (its update only logs).
    static CCActionInterval* create(float duration);
    // A duration of 0 becomes FLT_EPSILON.
    bool initWithDuration(float duration);

    float getElapsed() { return m_elapsed; }
    float getAmplitudeRate() { return 0.0f; }
    void setAmplitudeRate(float amp) {}

    CCObject* copyWithZone(CCZone* zone) override;
    bool isDone() override;
    void startWithTarget(CCNode* target) override;
    // The first step after a start ignores its frame time and updates with 0.
    void step(float dt) override;
    CCActionInterval* reverse() override;

protected:
    float m_elapsed;
    bool m_bFirstTick;
};

// One action after the other.
class CCSequence : public CCActionInterval {
public:
    CCSequence();
    ~CCSequence() override;

    // Null when either action is null.
    static CCSequence* createWithTwoActions(CCFiniteTimeAction* actionOne, CCFiniteTimeAction* actionTwo);
    // The actions up to the first null; null when the first is null.
    static CCSequence* create(CCFiniteTimeAction* action1, ...) __attribute__((sentinel));
    static CCSequence* createWithVariableList(CCFiniteTimeAction* action1, va_list args);
    // Null for a null or empty array.
    static CCSequence* create(CCArray* arrayOfActions);
    bool initWithTwoActions(CCFiniteTimeAction* actionOne, CCFiniteTimeAction* actionTwo);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    // Null when a part has no reverse.
    CCActionInterval* reverse() override;

protected:
    CCFiniteTimeAction* m_pActions[2];
    float m_split;
    int m_last;
};

// Two actions side by side; the shorter one is padded with a wait.
class CCSpawn : public CCActionInterval {
public:
    CCSpawn();
    ~CCSpawn() override;

    static CCSpawn* createWithTwoActions(CCFiniteTimeAction* action1, CCFiniteTimeAction* action2);
    static CCSpawn* create(CCFiniteTimeAction* action1, ...) __attribute__((sentinel));
    static CCSpawn* createWithVariableList(CCFiniteTimeAction* action1, va_list args);
    static CCSpawn* create(CCArray* arrayOfActions);
    bool initWithTwoActions(CCFiniteTimeAction* action1, CCFiniteTimeAction* action2);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;

protected:
    CCFiniteTimeAction* m_pOne;
    CCFiniteTimeAction* m_pTwo;
};

// An action a fixed number of times.
class CCRepeat : public CCActionInterval {
public:
    CCRepeat();
    ~CCRepeat() override;

    // Null when the action is null.
    static CCRepeat* create(CCFiniteTimeAction* action, unsigned int times);
    bool initWithAction(CCFiniteTimeAction* action, unsigned int times);

    CCFiniteTimeAction* getInnerAction() { return m_pInnerAction; }
    void setInnerAction(CCFiniteTimeAction* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() override;
    CCActionInterval* reverse() override;

protected:
    unsigned int m_uTimes;
    unsigned int m_uTotal;
    float m_fNextDt;
    bool m_bActionInstant;
    CCFiniteTimeAction* m_pInnerAction;
};

// An interval action again and again; never done.
class CCRepeatForever : public CCActionInterval {
public:
    CCRepeatForever();
    ~CCRepeatForever() override;

    static CCRepeatForever* create(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);

    CCActionInterval* getInnerAction() { return m_pInnerAction; }
    void setInnerAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    // Steps the inner action on its own clock and restarts it, carrying the overshoot.
    void step(float dt) override;
    bool isDone() override;
    CCActionInterval* reverse() override;

protected:
    CCActionInterval* m_pInnerAction;
};

// Waits.
class CCDelayTime : public CCActionInterval {
public:
    static CCDelayTime* create(float d);

    CCObject* copyWithZone(CCZone* zone) override;
    void update(float t) override;
    CCActionInterval* reverse() override;
};

// Runs another action backwards.
class CCReverseTime : public CCActionInterval {
public:
    CCReverseTime();
    ~CCReverseTime() override;

    static CCReverseTime* create(CCFiniteTimeAction* action);
    bool initWithAction(CCFiniteTimeAction* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;
    CCActionInterval* reverse() override;

protected:
    CCFiniteTimeAction* m_pOther;
};

// Runs an action on a node of its own instead of the node it is run on.
class CCTargetedAction : public CCActionInterval {
public:
    CCTargetedAction();
    ~CCTargetedAction() override;

    // The node may be null; null when the action is.
    static CCTargetedAction* create(CCNode* target, CCFiniteTimeAction* action);
    bool initWithTarget(CCNode* target, CCFiniteTimeAction* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float t) override;

    virtual CCNode* getForcedTarget() { return m_pForcedTarget; }
    virtual void setForcedTarget(CCNode* forcedTarget);

protected:
    CCNode* m_pForcedTarget;
    CCFiniteTimeAction* m_pAction;
};

// The zero-length filler that completes a sequence or spawn of a single action.
class ExtraAction : public CCFiniteTimeAction {
public:
    static ExtraAction* create();

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override {}
    void step(float dt) override {}
    bool isDone() override { return true; }
    ExtraAction* reverse() override;
};

}  // namespace q2d
