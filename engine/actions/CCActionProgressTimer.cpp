/*
 * Animates the percentage of a node that implements CCProgressTarget, moving linearly from a start
 * value to an end value as the interval progress goes from 0 to 1. CCProgressTo reads its start
 * from the timer when it starts, while CCProgressFromTo has both ends fixed. A node that is not a
 * progress timer is logged at start and then left untouched.
 */
#include "engine/actions/CCActionProgressTimer.h"

#include "engine/actions/CCActionCopy.h"
#include "engine/actions/CCActionTargets.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Null for a null node or one that is not a progress timer; the log needs an action name, so
// update passes null and stays silent every frame.
CCProgressTarget* timerOf(CCNode* node, const char* action) {
    auto* timer = dynamic_cast<CCProgressTarget*>(node);
    if (node != nullptr && timer == nullptr && action != nullptr) {
        CCLog("q2d: %s: the target is not a progress timer", action);
    }
    return timer;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCProgressTo

CCProgressTo* CCProgressTo::create(float duration, float fPercent) {
    auto* action = new CCProgressTo();
    // The init always returns true, so create never returns null.
    action->initWithDuration(duration, fPercent);
    action->autorelease();
    return action;
}

bool CCProgressTo::initWithDuration(float duration, float fPercent) {
    CCActionInterval::initWithDuration(duration);
    m_fTo = fPercent;
    return true;
}

CCObject* CCProgressTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCProgressTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    // The copy is initialised again with this action's duration and target percentage.
    into.get()->initWithDuration(m_fDuration, m_fTo);
    return into.get();
}

void CCProgressTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (CCProgressTarget* timer = timerOf(target, "CCProgressTo")) {
        m_fFrom = timer->getPercentage();
        // A full timer runs again from empty.
        if (m_fFrom == 100.0f) {
            m_fFrom = 0.0f;
        }
    }
}

void CCProgressTo::update(float time) {
    if (CCProgressTarget* timer = timerOf(m_pTarget, nullptr)) {
        // Linear: from 20 to 80 at t = 0.5 gives 20 + 60 × 0.5 = 50.
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
    }
}

// ---------------------------------------------------------------------------------------------
// CCProgressFromTo

CCProgressFromTo* CCProgressFromTo::create(float duration, float fFromPercentage, float fToPercentage) {
    auto* action = new CCProgressFromTo();
    action->initWithDuration(duration, fFromPercentage, fToPercentage);
    action->autorelease();
    return action;
}

bool CCProgressFromTo::initWithDuration(float duration, float fFromPercentage, float fToPercentage) {
    CCActionInterval::initWithDuration(duration);
    m_fFrom = fFromPercentage;
    m_fTo = fToPercentage;
    return true;
}

CCObject* CCProgressFromTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCProgressFromTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_fFrom, m_fTo);
    return into.get();
}

void CCProgressFromTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Only checks the node and logs; both ends are fixed, so nothing is read from the timer.
    timerOf(target, "CCProgressFromTo");
}

void CCProgressFromTo::update(float time) {
    if (CCProgressTarget* timer = timerOf(m_pTarget, nullptr)) {
        timer->setPercentage(m_fFrom + (m_fTo - m_fFrom) * time);
    }
}

// Swaps the ends and keeps the duration: 30 to 90 reverses to 90 to 30.
CCActionInterval* CCProgressFromTo::reverse() { return CCProgressFromTo::create(m_fDuration, m_fTo, m_fFrom); }

}  // namespace q2d
