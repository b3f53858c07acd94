/*
 * Provides easing wrappers that retain an inner interval action of the same duration. Each wrapper
 * starts and stops the inner action along with itself and passes each update's time through a
 * curve before handing it to the inner update. Several curves leave the 0 to 1 range partway
 * through, as the back and elastic ones do. Reverse wraps the inner action's reverse in the
 * mirrored curve, and a copy wraps a copy of the inner action.
 */
#include "engine/actions/CCActionEase.h"

#include <cmath>

#include "engine/actions/CCActionCopy.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = 1.5707964f;

// The curves evaluate their functions in double precision on single-precision arguments.
float powf2(float base, float exponent) {
    return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}
float sinf2(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float cosf2(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

// A new autoreleased wrapper of the class around the action; null when the action is null.
template <class Ease>
Ease* wrap(CCActionInterval* action) {
    // The null check comes first, so initWithAction, which fails only on null, cannot fail once
    // the wrapper is made.
    if (action == nullptr) {
        CCLog("q2d: easing action: the inner action is null");
        return nullptr;
    }
    auto* ease = new Ease();
    ease->initWithAction(action);
    ease->autorelease();
    return ease;
}

template <class Ease>
Ease* wrap(CCActionInterval* action, float parameter) {
    if (action == nullptr) {
        CCLog("q2d: easing action: the inner action is null");
        return nullptr;
    }
    auto* ease = new Ease();
    ease->initWithAction(action, parameter);
    ease->autorelease();
    return ease;
}

// The copy of a concrete easing class: the same class around a copy of the inner action. Only
// CCActionEase itself copies the tag.
template <class Ease>
Ease* copyEase(CCZone* zone, CCActionInterval* inner) {
    // The duration comes from initWithAction reading the copied inner action, which ccRetainAssign
    // retains, balancing its autorelease.
    CCCopyInto<Ease> into(zone);
    into.get()->initWithAction(ccAutoreleasedCopy(inner));
    return into.get();
}

template <class Ease>
Ease* copyEase(CCZone* zone, CCActionInterval* inner, float parameter) {
    CCCopyInto<Ease> into(zone);
    into.get()->initWithAction(ccAutoreleasedCopy(inner), parameter);
    return into.get();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCActionEase

CCActionEase::~CCActionEase() {
    if (m_pInner != nullptr) {
        m_pInner->release();
    }
}

CCActionEase* CCActionEase::create(CCActionInterval* action) { return wrap<CCActionEase>(action); }

// The duration is taken from the inner action, so the wrapper runs as long as the inner action
// does.
bool CCActionEase::initWithAction(CCActionInterval* action) {
    if (action == nullptr) {
        CCLog("q2d: easing action: the inner action is null");
        return false;
    }
    initWithDuration(action->getDuration());
    ccRetainAssign(m_pInner, action);
    return true;
}

CCObject* CCActionEase::copyWithZone(CCZone* zone) {
    CCCopyInto<CCActionEase> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithAction(ccAutoreleasedCopy(m_pInner));
    return into.get();
}

// The base call comes first so m_pTarget is set before the inner action is started on it.
void CCActionEase::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_pInner->startWithTarget(m_pTarget);
}

void CCActionEase::stop() {
    m_pInner->stop();
    CCActionInterval::stop();
}

void CCActionEase::update(float time) { m_pInner->update(time); }

// A null reverse from the inner action is logged by wrap and yields null.
CCActionInterval* CCActionEase::reverse() { return CCActionEase::create(m_pInner->reverse()); }

// ---------------------------------------------------------------------------------------------
// Rate curves

CCEaseRateAction* CCEaseRateAction::create(CCActionInterval* action, float rate) {
    return wrap<CCEaseRateAction>(action, rate);
}

bool CCEaseRateAction::initWithAction(CCActionInterval* action, float rate) {
    if (!CCActionEase::initWithAction(action)) {
        return false;
    }
    m_fRate = rate;
    return true;
}

CCObject* CCEaseRateAction::copyWithZone(CCZone* zone) { return copyEase<CCEaseRateAction>(zone, m_pInner, m_fRate); }

// The reverse uses the reciprocal rate, e.g. rate 2 becomes 0.5.
CCActionInterval* CCEaseRateAction::reverse() { return CCEaseRateAction::create(m_pInner->reverse(), 1.0f / m_fRate); }

CCEaseIn* CCEaseIn::create(CCActionInterval* action, float rate) { return wrap<CCEaseIn>(action, rate); }

CCObject* CCEaseIn::copyWithZone(CCZone* zone) { return copyEase<CCEaseIn>(zone, m_pInner, m_fRate); }

// Time is raised to the rate, e.g. rate 2 sends 0.5 to 0.25.
void CCEaseIn::update(float time) { m_pInner->update(powf2(time, m_fRate)); }

CCActionInterval* CCEaseIn::reverse() { return CCEaseIn::create(m_pInner->reverse(), 1.0f / m_fRate); }

CCEaseOut* CCEaseOut::create(CCActionInterval* action, float rate) { return wrap<CCEaseOut>(action, rate); }

CCObject* CCEaseOut::copyWithZone(CCZone* zone) { return copyEase<CCEaseOut>(zone, m_pInner, m_fRate); }

// Takes the rate's root of time, e.g. rate 2 sends 0.25 to 0.5.
void CCEaseOut::update(float time) { m_pInner->update(powf2(time, 1.0f / m_fRate)); }

CCActionInterval* CCEaseOut::reverse() { return CCEaseOut::create(m_pInner->reverse(), 1.0f / m_fRate); }

CCEaseInOut* CCEaseInOut::create(CCActionInterval* action, float rate) { return wrap<CCEaseInOut>(action, rate); }

CCObject* CCEaseInOut::copyWithZone(CCZone* zone) { return copyEase<CCEaseInOut>(zone, m_pInner, m_fRate); }

void CCEaseInOut::update(float time) {
    time *= 2.0f;
    if (time < 1.0f) {
        m_pInner->update(0.5f * powf2(time, m_fRate));
    } else {
        m_pInner->update(1.0f - 0.5f * powf2(2.0f - time, m_fRate));
    }
}

CCActionInterval* CCEaseInOut::reverse() { return CCEaseInOut::create(m_pInner->reverse(), m_fRate); }

// ---------------------------------------------------------------------------------------------
// Plain curves

#define Q2D_DEFINE_PLAIN_EASE(Name, Reverse)                                                   \
    Name* Name::create(CCActionInterval* action) { return wrap<Name>(action); }                \
    CCObject* Name::copyWithZone(CCZone* zone) { return copyEase<Name>(zone, m_pInner); }      \
    CCActionInterval* Name::reverse() { return Reverse::create(m_pInner->reverse()); }

// Each line defines create, copy and reverse; the reverse wraps the inner reverse in the second
// class, pairing In with Out and InOut with itself.
Q2D_DEFINE_PLAIN_EASE(CCEaseExponentialIn, CCEaseExponentialOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseExponentialOut, CCEaseExponentialIn)
Q2D_DEFINE_PLAIN_EASE(CCEaseExponentialInOut, CCEaseExponentialInOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseSineIn, CCEaseSineOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseSineOut, CCEaseSineIn)
Q2D_DEFINE_PLAIN_EASE(CCEaseSineInOut, CCEaseSineInOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseBackIn, CCEaseBackOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseBackOut, CCEaseBackIn)
Q2D_DEFINE_PLAIN_EASE(CCEaseBackInOut, CCEaseBackInOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseBounceIn, CCEaseBounceOut)
Q2D_DEFINE_PLAIN_EASE(CCEaseBounceOut, CCEaseBounceIn)
Q2D_DEFINE_PLAIN_EASE(CCEaseBounceInOut, CCEaseBounceInOut)

#undef Q2D_DEFINE_PLAIN_EASE

void CCEaseExponentialIn::update(float time) {
    // Time 0 is pinned to 0; otherwise the result is 2^(10(t - 1)) less 0.001, e.g. 0.5 gives
    // 0.03125 - 0.001 = 0.03025.
    m_pInner->update(time == 0.0f ? 0.0f : powf2(2.0f, 10.0f * (time - 1.0f)) - 0.001f);
}

void CCEaseExponentialOut::update(float time) {
    // Time 1 is pinned to 1, since 1 - 2^(-10t) would give 1 - 1/1024 there; time 0.5 gives
    // 0.96875.
    m_pInner->update(time == 1.0f ? 1.0f : 1.0f - powf2(2.0f, -10.0f * time));
}

void CCEaseExponentialInOut::update(float time) {
    // The two exponential halves meet at time 0.5, which takes the second branch and gives 0.5 *
    // (2 - 1) = 0.5.
    time *= 2.0f;
    if (time < 1.0f) {
        m_pInner->update(0.5f * powf2(2.0f, 10.0f * (time - 1.0f)));
    } else {
        m_pInner->update(0.5f * (2.0f - powf2(2.0f, -10.0f * (time - 1.0f))));
    }
}

// Quarter-wave curves: the in and out forms are mirror images, and the in-out form passes 0.5 at
// time 0.5.
void CCEaseSineIn::update(float time) { m_pInner->update(1.0f - cosf2(time * kHalfPi)); }

void CCEaseSineOut::update(float time) { m_pInner->update(sinf2(time * kHalfPi)); }

void CCEaseSineInOut::update(float time) { m_pInner->update(-0.5f * (cosf2(kPi * time) - 1.0f)); }

// The cubic dips below 0 before rising, e.g. time 0.5 gives 0.25 * (1.35079 - 1.70158), about
// -0.088, so the inner action moves back past its start.
void CCEaseBackIn::update(float time) {
    const float overshoot = 1.70158f;
    m_pInner->update(time * time * ((overshoot + 1.0f) * time - overshoot));
}

// Mirrors BackIn by overshooting past 1, e.g. time 0.5 gives about 1.088, before settling at 1.
void CCEaseBackOut::update(float time) {
    const float overshoot = 1.70158f;
    time = time - 1.0f;
    m_pInner->update(time * time * ((overshoot + 1.0f) * time + overshoot) + 1.0f);
}

void CCEaseBackInOut::update(float time) {
    const float overshoot = 1.70158f * 1.525f;
    time = time * 2.0f;
    if (time < 1.0f) {
        m_pInner->update((time * time * ((overshoot + 1.0f) * time - overshoot)) / 2.0f);
    } else {
        time = time - 2.0f;
        m_pInner->update((time * time * ((overshoot + 1.0f) * time + overshoot)) / 2.0f + 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Elastic curves

CCEaseElastic* CCEaseElastic::create(CCActionInterval* action, float period) {
    return wrap<CCEaseElastic>(action, period);
}

bool CCEaseElastic::initWithAction(CCActionInterval* action, float period) {
    if (!CCActionEase::initWithAction(action)) {
        return false;
    }
    m_fPeriod = period;
    return true;
}

CCObject* CCEaseElastic::copyWithZone(CCZone* zone) { return copyEase<CCEaseElastic>(zone, m_pInner, m_fPeriod); }

// The base elastic class has no reverse; the concrete curves below override it and keep the
// period.
CCActionInterval* CCEaseElastic::reverse() { return nullptr; }

#define Q2D_DEFINE_ELASTIC_EASE(Name, Reverse)                                                         \
    Name* Name::create(CCActionInterval* action, float period) { return wrap<Name>(action, period); } \
    CCObject* Name::copyWithZone(CCZone* zone) { return copyEase<Name>(zone, m_pInner, m_fPeriod); }   \
    CCActionInterval* Name::reverse() { return Reverse::create(m_pInner->reverse(), m_fPeriod); }

Q2D_DEFINE_ELASTIC_EASE(CCEaseElasticIn, CCEaseElasticOut)
Q2D_DEFINE_ELASTIC_EASE(CCEaseElasticOut, CCEaseElasticIn)
Q2D_DEFINE_ELASTIC_EASE(CCEaseElasticInOut, CCEaseElasticInOut)

#undef Q2D_DEFINE_ELASTIC_EASE

void CCEaseElasticIn::update(float time) {
    // Both ends pass through unchanged. Between them, a sine of the given period shifted by a
    // quarter period s is scaled by 2^(10(t - 1)) and negated, so the oscillation grows toward the
    // end.
    if (time == 0.0f || time == 1.0f) {
        m_pInner->update(time);
        return;
    }
    const float s = m_fPeriod * 0.25f;
    time = time - 1.0f;
    m_pInner->update(-(powf2(2.0f, 10.0f * time) * sinf2((time - s) * kPi * 2.0f / m_fPeriod)));
}

void CCEaseElasticOut::update(float time) {
    if (time == 0.0f || time == 1.0f) {
        m_pInner->update(time);
        return;
    }
    const float s = m_fPeriod * 0.25f;
    // Mirrors ElasticIn: the oscillation decays by 2^(-10t) around 1.
    m_pInner->update(powf2(2.0f, -10.0f * time) * sinf2((time - s) * kPi * 2.0f / m_fPeriod) + 1.0f);
}

void CCEaseElasticInOut::update(float time) {
    if (time == 0.0f || time == 1.0f) {
        m_pInner->update(time);
        return;
    }
    // A period of 0 is replaced by 0.45 in the member on the first update between the ends, so
    // later updates, and copies made after that, carry 0.45.
    if (m_fPeriod == 0.0f) {
        m_fPeriod = 0.3f * 1.5f;
    }
    const float s = m_fPeriod * 0.25f;
    // Time is mapped to -1..1, and both halves are scaled by 0.5 and meet at 0.5.
    time = time * 2.0f - 1.0f;
    if (time < 0.0f) {
        m_pInner->update(-0.5f * powf2(2.0f, 10.0f * time) * sinf2((time - s) * kPi * 2.0f / m_fPeriod));
    } else {
        m_pInner->update(powf2(2.0f, -10.0f * time) * sinf2((time - s) * kPi * 2.0f / m_fPeriod) * 0.5f + 1.0f);
    }
}

// ---------------------------------------------------------------------------------------------
// Bounce curves

CCEaseBounce* CCEaseBounce::create(CCActionInterval* action) { return wrap<CCEaseBounce>(action); }

// Uses four parabolas with the same factor, 2.75 squared. The first rises from 0 to 1 at time
// 1/2.75, and each later one dips to 0.75, 0.9375 and 0.984375 before returning to 1. For example,
// time 1 gives 7.5625 * (0.125/2.75)^2 + 0.984375 = 1.
float CCEaseBounce::bounceTime(float time) {
    if (time < 1.0 / 2.75) {
        return 7.5625f * time * time;
    }
    if (time < 2.0 / 2.75) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

CCObject* CCEaseBounce::copyWithZone(CCZone* zone) { return copyEase<CCEaseBounce>(zone, m_pInner); }

CCActionInterval* CCEaseBounce::reverse() { return CCEaseBounce::create(m_pInner->reverse()); }

// Mirrored in both time and value, so the bounces come at the start.
void CCEaseBounceIn::update(float time) { m_pInner->update(1.0f - bounceTime(1.0f - time)); }

void CCEaseBounceOut::update(float time) { m_pInner->update(bounceTime(time)); }

void CCEaseBounceInOut::update(float time) {
    if (time < 0.5f) {
        m_pInner->update((1.0f - bounceTime(1.0f - time * 2.0f)) * 0.5f);
    } else {
        m_pInner->update(bounceTime(time * 2.0f - 1.0f) * 0.5f + 0.5f);
    }
}

}  // namespace q2d
