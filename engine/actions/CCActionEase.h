/*
 * Wraps an interval action so that it runs on the wrapper's own clock while the inner action
 * receives a reshaped progress. CCActionEase holds the wrapped action in m_pInner. Three families
 * add one parameter each: a rate for the power curves, a period for the elastic curves, and a
 * shared bounceTime helper for the bounce curves. The classes with no parameter of their own come
 * from a macro. Each generated class declares only create, copyWithZone, update and reverse. All
 * three macros are undefined at the end of the header.
 */
#pragma once
// Easing: a wrapper that runs an interval action on its own clock and hands it a reshaped
// progress f(t).
#include "engine/actions/CCActionInterval.h"

namespace q2d {

class CCActionEase : public CCActionInterval {
public:
    // Default construction leaves the inner action null; initWithAction is what sets it.
    CCActionEase() : m_pInner(nullptr) {}
    ~CCActionEase() override;

    // Null when the inner action is null.
    static CCActionEase* create(CCActionInterval* action);
    bool initWithAction(CCActionInterval* action);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void stop() override;
    void update(float time) override;
    CCActionInterval* reverse() override;
    virtual CCActionInterval* getInnerAction() { return m_pInner; }

protected:
    // This is the wrapped action, which getInnerAction hands out as stored. It is null until
    // initWithAction succeeds.
    CCActionInterval* m_pInner;
};

// Adds a single float parameter to CCActionEase. Each subclass's update decides how the rate bends
// progress.
class CCEaseRateAction : public CCActionEase {
public:
    // Rate 0 is only a placeholder. create and initWithAction take the real value.
    CCEaseRateAction() : m_fRate(0.0f) {}

    static CCEaseRateAction* create(CCActionInterval* action, float rate);
    bool initWithAction(CCActionInterval* action, float rate);

    float getRate() { return m_fRate; }
    void setRate(float rate) { m_fRate = rate; }

    CCObject* copyWithZone(CCZone* zone) override;
    CCActionInterval* reverse() override;

protected:
    // For CCEaseIn this is the exponent, so rate 2 maps t = 0.5 to 0.25. For CCEaseOut it is the
    // root, so the same inputs give about 0.707.
    float m_fRate;
};

// t^rate.
class CCEaseIn : public CCEaseRateAction {
public:
    static CCEaseIn* create(CCActionInterval* action, float rate);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

// t^(1/rate).
class CCEaseOut : public CCEaseRateAction {
public:
    static CCEaseOut* create(CCActionInterval* action, float rate);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

class CCEaseInOut : public CCEaseRateAction {
public:
    static CCEaseInOut* create(CCActionInterval* action, float rate);
    CCObject* copyWithZone(CCZone* zone) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
};

// Declares an easing class with no parameter of its own.
#define Q2D_DECLARE_PLAIN_EASE(Name)                          \
    class Name : public CCActionEase {                        \
    public:                                                   \
        static Name* create(CCActionInterval* action);        \
        CCObject* copyWithZone(CCZone* zone) override;        \
        void update(float time) override;                     \
        CCActionInterval* reverse() override;                 \
    }

// Each expansion is a complete class deriving directly from CCActionEase. It adds no fields, so
// copying it carries only the inner action.
Q2D_DECLARE_PLAIN_EASE(CCEaseExponentialIn);
Q2D_DECLARE_PLAIN_EASE(CCEaseExponentialOut);
Q2D_DECLARE_PLAIN_EASE(CCEaseExponentialInOut);
Q2D_DECLARE_PLAIN_EASE(CCEaseSineIn);
Q2D_DECLARE_PLAIN_EASE(CCEaseSineOut);
Q2D_DECLARE_PLAIN_EASE(CCEaseSineInOut);
Q2D_DECLARE_PLAIN_EASE(CCEaseBackIn);
Q2D_DECLARE_PLAIN_EASE(CCEaseBackOut);
Q2D_DECLARE_PLAIN_EASE(CCEaseBackInOut);

// Elastic curves; the period defaults to 0.3.
class CCEaseElastic : public CCActionEase {
public:
    // This matches the default argument of create and initWithAction, so an object built either
    // way starts with the same period.
    CCEaseElastic() : m_fPeriod(0.3f) {}

    static CCEaseElastic* create(CCActionInterval* action, float period = 0.3f);
    bool initWithAction(CCActionInterval* action, float period = 0.3f);

    float getPeriod() { return m_fPeriod; }
    void setPeriod(float period) { m_fPeriod = period; }

    CCObject* copyWithZone(CCZone* zone) override;
    // None.
    CCActionInterval* reverse() override;

protected:
    float m_fPeriod;
};

// Generated elastic classes inherit m_fPeriod and its accessors from CCEaseElastic. Their create
// takes the same 0.3 default.
#define Q2D_DECLARE_ELASTIC_EASE(Name)                                     \
    class Name : public CCEaseElastic {                                    \
    public:                                                                \
        static Name* create(CCActionInterval* action, float period = 0.3f); \
        CCObject* copyWithZone(CCZone* zone) override;                     \
        void update(float time) override;                                  \
        CCActionInterval* reverse() override;                              \
    }

Q2D_DECLARE_ELASTIC_EASE(CCEaseElasticIn);
Q2D_DECLARE_ELASTIC_EASE(CCEaseElasticOut);
// A period of exactly 0 becomes 0.45 at the first update inside (0, 1).
Q2D_DECLARE_ELASTIC_EASE(CCEaseElasticInOut);

// Does not override update itself. The In, Out and InOut subclasses below each shape time through
// the shared bounceTime.
class CCEaseBounce : public CCActionEase {
public:
    static CCEaseBounce* create(CCActionInterval* action);
    // The bouncing curve from 0 to 1.
    float bounceTime(float time);

    CCObject* copyWithZone(CCZone* zone) override;
    CCActionInterval* reverse() override;
};

// Generated bounce classes derive from CCEaseBounce, so each one can reach bounceTime.
#define Q2D_DECLARE_BOUNCE_EASE(Name)                         \
    class Name : public CCEaseBounce {                        \
    public:                                                   \
        static Name* create(CCActionInterval* action);        \
        CCObject* copyWithZone(CCZone* zone) override;        \
        void update(float time) override;                     \
        CCActionInterval* reverse() override;                 \
    }

Q2D_DECLARE_BOUNCE_EASE(CCEaseBounceIn);
Q2D_DECLARE_BOUNCE_EASE(CCEaseBounceOut);
Q2D_DECLARE_BOUNCE_EASE(CCEaseBounceInOut);

#undef Q2D_DECLARE_PLAIN_EASE
#undef Q2D_DECLARE_ELASTIC_EASE
#undef Q2D_DECLARE_BOUNCE_EASE

}  // namespace q2d
