/*
 * Tweens a named float on a node: startWithTarget fixes the span from start to end, and each
 * update sends the value for its progress, with the key, to the node's setTweenValue. Copies and
 * reverses are fresh tweens with the same duration and key.
 */
#include "engine/actions/CCActionTween.h"

#include "engine/actions/CCActionCopy.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

CCActionTween* CCActionTween::create(float aDuration, const char* key, float from, float to) {
    auto* action = new CCActionTween();
    action->initWithDuration(aDuration, key, from, to);
    action->autorelease();
    return action;
}

bool CCActionTween::initWithDuration(float aDuration, const char* key, float from, float to) {
    CCActionInterval::initWithDuration(aDuration);
    if (key == nullptr) {
        CCLog("q2d: CCActionTween: the key is null");
    }
    // A null key becomes an empty string, so update can still pass a valid c_str().
    m_strKey = key != nullptr ? key : "";
    m_fFrom = from;
    m_fTo = to;
    return true;
}

CCObject* CCActionTween::copyWithZone(CCZone* zone) {
    CCCopyInto<CCActionTween> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_strKey.c_str(), m_fFrom, m_fTo);
    return into.get();
}

void CCActionTween::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_fDelta = m_fTo - m_fFrom;
}

void CCActionTween::update(float dt) {
    if (auto* delegate = dynamic_cast<CCActionTweenDelegate*>(m_pTarget)) {
        // Counts back from the end: from 10 to 30 at dt 0.25 gives 30 - 20*0.75 = 15, and dt 1
        // gives exactly 30.
        delegate->setTweenValue(m_fTo - m_fDelta * (1.0f - dt), m_strKey.c_str());
    }
}

CCActionInterval* CCActionTween::reverse() {
    return CCActionTween::create(m_fDuration, m_strKey.c_str(), m_fTo, m_fFrom);
}

}  // namespace q2d
