/*
 * Base action behaviour plus two actions built on it: CCSpeed drives a wrapped interval action at
 * a scaled rate, and CCFollow repositions its target so a followed node sits mid-screen. Ownership
 * goes by retain and release: each action retains the object it wraps or follows and releases it
 * when replaced or destroyed, and each create returns an autoreleased object. The copyWithZone
 * methods share one pattern: when the zone already carries a copy object, a subclass is copying
 * and the base only fills its own fields into that object; otherwise a new object is made with a
 * temporary zone so the base copy writes into it.
 */
#include "engine/actions/CCAction.h"

#include "engine/actions/CCActionInterval.h"
#include "engine/base/CCPointExtension.h"
#include "engine/base/CCString.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// ---------------------------------------------------------------------------------------------
// CCAction

CCAction::CCAction() : m_pOriginalTarget(nullptr), m_pTarget(nullptr), m_nTag(kCCActionTagInvalid) {}

CCAction::~CCAction() = default;

// The result is autoreleased, so a caller that keeps it must retain it.
CCAction* CCAction::create() {
    auto* action = new CCAction();
    action->autorelease();
    return action;
}

const char* CCAction::description() {
    return CCString::createWithFormat("<CCAction | Tag = %d>", m_nTag)->getCString();
}

// Only the tag is copied; neither target is, so a copy must be started on a node before it acts.
CCObject* CCAction::copyWithZone(CCZone* zone) {
    CCAction* copy = nullptr;
    if (zone != nullptr && zone->m_pCopyObject != nullptr) {
        copy = static_cast<CCAction*>(zone->m_pCopyObject);
    } else {
        copy = new CCAction();
    }
    copy->m_nTag = m_nTag;
    return copy;
}

void CCAction::update(float time) { CCLog("[Action update]. override me"); }

// With no work of its own, the base reports done at once.
bool CCAction::isDone() { return true; }

void CCAction::startWithTarget(CCNode* target) {
    m_pOriginalTarget = target;
    m_pTarget = target;
}

// Only the working target is cleared; the original target is kept.
void CCAction::stop() { m_pTarget = nullptr; }

void CCAction::step(float dt) { CCLog("[Action step]. override me"); }

// ---------------------------------------------------------------------------------------------
// CCFiniteTimeAction

CCFiniteTimeAction* CCFiniteTimeAction::reverse() {
    // The base has no reverse, so it returns null; CCSpeed::reverse passes that null on.
    CCLog("q2d: FiniteTimeAction#reverse: Implement me");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// CCSpeed

CCSpeed::CCSpeed() : m_fSpeed(0.0f), m_pInnerAction(nullptr) {}

// Balances the retain taken in initWithAction or setInnerAction.
CCSpeed::~CCSpeed() {
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->release();
    }
}

// The null check comes before allocation, so a null action allocates nothing.
CCSpeed* CCSpeed::create(CCActionInterval* action, float speed) {
    if (action == nullptr) {
        CCLog("q2d: CCSpeed::create: the inner action is null");
        return nullptr;
    }
    auto* result = new CCSpeed();
    result->initWithAction(action, speed);
    result->autorelease();
    return result;
}

bool CCSpeed::initWithAction(CCActionInterval* action, float speed) {
    if (action == nullptr) {
        CCLog("q2d: CCSpeed::initWithAction: the inner action is null");
        return false;
    }
    // Retaining before releasing keeps an action alive when it is passed in again as its own
    // replacement.
    action->retain();
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->release();
    }
    m_pInnerAction = action;
    m_fSpeed = speed;
    return true;
}

// Passing the current action changes nothing; passing null drops the inner action, after which
// isDone is true and step does nothing.
void CCSpeed::setInnerAction(CCActionInterval* action) {
    if (action == m_pInnerAction) {
        return;
    }
    if (action != nullptr) {
        action->retain();
    }
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->release();
    }
    m_pInnerAction = action;
}

CCObject* CCSpeed::copyWithZone(CCZone* zone) {
    CCZone* newZone = nullptr;
    CCSpeed* copy = nullptr;
    if (zone != nullptr && zone->m_pCopyObject != nullptr) {
        copy = static_cast<CCSpeed*>(zone->m_pCopyObject);
    } else {
        copy = new CCSpeed();
        // The temporary zone lets CCAction::copyWithZone write the tag into this same new object.
        zone = newZone = new CCZone(copy);
    }
    CCAction::copyWithZone(zone);
    if (m_pInnerAction != nullptr) {
        // The inner action is copied, not shared, so the original and the copy advance separate
        // inner state.
        auto* inner = static_cast<CCActionInterval*>(m_pInnerAction->copy());
        inner->autorelease();
        copy->initWithAction(inner, m_fSpeed);
    } else {
        copy->m_fSpeed = m_fSpeed;
    }
    // Only the temporary zone is deleted; when the caller supplied the zone, newZone is null and
    // this does nothing.
    delete newZone;
    return copy;
}

void CCSpeed::startWithTarget(CCNode* target) {
    // Both the wrapper and the inner action get the node, since the inner action is the one that
    // moves it.
    CCAction::startWithTarget(target);
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->startWithTarget(target);
    }
}

void CCSpeed::stop() {
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->stop();
    }
    CCAction::stop();
}

void CCSpeed::step(float dt) {
    if (m_pInnerAction != nullptr) {
        // For example, speed 2 and a frame of 0.016 step the inner action by 0.032; speed 0 leaves
        // it frozen.
        m_pInnerAction->step(dt * m_fSpeed);
    }
}

bool CCSpeed::isDone() { return m_pInnerAction == nullptr || m_pInnerAction->isDone(); }

// Reverses the inner action and wraps the result at the same speed; null whenever either step
// yields null.
CCSpeed* CCSpeed::reverse() {
    CCActionInterval* inner = m_pInnerAction != nullptr ? m_pInnerAction->reverse() : nullptr;
    return inner != nullptr ? CCSpeed::create(inner, m_fSpeed) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CCFollow

CCFollow::CCFollow()
    : m_pobFollowedNode(nullptr),
      m_bBoundarySet(false),
      m_bBoundaryFullyCovered(false),
      m_fLeftBoundary(0.0f),
      m_fRightBoundary(0.0f),
      m_fTopBoundary(0.0f),
      m_fBottomBoundary(0.0f) {}

CCFollow::~CCFollow() {
    if (m_pobFollowedNode != nullptr) {
        m_pobFollowedNode->release();
    }
}

CCFollow* CCFollow::create(CCNode* followedNode, const CCRect& rect) {
    auto* follow = new CCFollow();
    // A null followed node fails init, so the half-built action is deleted and null returned.
    if (!follow->initWithTarget(followedNode, rect)) {
        delete follow;
        return nullptr;
    }
    follow->autorelease();
    return follow;
}

bool CCFollow::initWithTarget(CCNode* followedNode, const CCRect& rect) {
    if (followedNode == nullptr) {
        CCLog("q2d: CCFollow::initWithTarget: the followed node is null");
        return false;
    }
    followedNode->retain();
    if (m_pobFollowedNode != nullptr) {
        m_pobFollowedNode->release();
    }
    m_pobFollowedNode = followedNode;
    // The boundary is only used when a non-zero rectangle is given.
    m_bBoundarySet = !rect.equals(CCRectZero);
    m_bBoundaryFullyCovered = false;

    // The screen size is read once here; later steps use these stored values.
    const CCSize winSize = CCDirector::sharedDirector()->getWinSize();
    m_obFullScreenSize = CCPoint(winSize.width, winSize.height);
    m_obHalfScreenSize = m_obFullScreenSize * 0.5f;

    if (m_bBoundarySet) {
        // These bound the target's position. For example, a 480 × 320 screen and a world of 1000 ×
        // 800 at the origin give x in [-520, 0] and y in [-480, 0].
        m_fLeftBoundary = -((rect.origin.x + rect.size.width) - m_obFullScreenSize.x);
        m_fRightBoundary = -rect.origin.x;
        m_fTopBoundary = -rect.origin.y;
        m_fBottomBoundary = -((rect.origin.y + rect.size.height) - m_obFullScreenSize.y);
        // A world narrower than the screen stays centred.
        if (m_fRightBoundary < m_fLeftBoundary) {
            // For example, a 400-wide world on a 480-wide screen gives left 80 and right 0, which
            // collapse to 40, the centring offset (480 − 400) / 2.
            m_fRightBoundary = m_fLeftBoundary = (m_fLeftBoundary + m_fRightBoundary) / 2.0f;
        }
        if (m_fTopBoundary < m_fBottomBoundary) {
            m_fTopBoundary = m_fBottomBoundary = (m_fTopBoundary + m_fBottomBoundary) / 2.0f;
        }
        if (m_fTopBoundary == m_fBottomBoundary && m_fLeftBoundary == m_fRightBoundary) {
            // When both axes collapse, step never moves the target again.
            m_bBoundaryFullyCovered = true;
        }
    }
    return true;
}

CCObject* CCFollow::copyWithZone(CCZone* zone) {
    CCZone* newZone = nullptr;
    CCFollow* copy = nullptr;
    if (zone != nullptr && zone->m_pCopyObject != nullptr) {
        copy = static_cast<CCFollow*>(zone->m_pCopyObject);
    } else {
        copy = new CCFollow();
        zone = newZone = new CCZone(copy);
    }
    CCAction::copyWithZone(zone);
    // A copy follows the same node within the same boundary.
    if (m_pobFollowedNode != nullptr) {
        // The copy takes its own retain on the shared node and releases any node a reused copy
        // object already held.
        m_pobFollowedNode->retain();
    }
    if (copy->m_pobFollowedNode != nullptr) {
        copy->m_pobFollowedNode->release();
    }
    copy->m_pobFollowedNode = m_pobFollowedNode;
    copy->m_bBoundarySet = m_bBoundarySet;
    copy->m_bBoundaryFullyCovered = m_bBoundaryFullyCovered;
    copy->m_obHalfScreenSize = m_obHalfScreenSize;
    copy->m_obFullScreenSize = m_obFullScreenSize;
    copy->m_fLeftBoundary = m_fLeftBoundary;
    copy->m_fRightBoundary = m_fRightBoundary;
    copy->m_fTopBoundary = m_fTopBoundary;
    copy->m_fBottomBoundary = m_fBottomBoundary;
    delete newZone;
    return copy;
}

void CCFollow::step(float dt) {
    if (m_pTarget == nullptr || m_pobFollowedNode == nullptr) {
        return;
    }
    // For example, half screen (240, 160) and node at (600, 100) give (−360, 60); with the bounds
    // above, x stays −360 and y clamps to 0.
    const CCPoint centred = m_obHalfScreenSize - m_pobFollowedNode->getPosition();
    if (m_bBoundarySet) {
        if (m_bBoundaryFullyCovered) {
            return;
        }
        m_pTarget->setPosition(CCPoint(clampf(centred.x, m_fLeftBoundary, m_fRightBoundary),
                                       clampf(centred.y, m_fBottomBoundary, m_fTopBoundary)));
    } else {
        m_pTarget->setPosition(centred);
    }
}

// Following ends when there is no node or the node stops running.
bool CCFollow::isDone() { return m_pobFollowedNode == nullptr || !m_pobFollowedNode->isRunning(); }

// Only the target is cleared; the followed node stays retained until the action is destroyed.
void CCFollow::stop() { CCAction::stop(); }

}  // namespace q2d
