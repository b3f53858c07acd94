/*
 * Implements the property actions. Each factory allocates an action, initialises it and returns it
 * autoreleased. copyWithZone builds the copy through CCCopyInto and re-runs the same initialiser
 * with the stored settings. startWithTarget samples the node's current value, and the To variants
 * turn their absolute goal into a delta there, so update(t) only adds delta times t to the sampled
 * start. Position actions also track what they last wrote, so moves made by others in between are
 * kept; colour and opacity pass through channel, and CCAnimate walks precomputed frame start
 * times.
 */
#include "engine/actions/CCActionProperties.h"

#include <cmath>

#include "engine/actions/CCActionCopy.h"
#include "engine/actions/CCActionTargets.h"
#include "engine/base/CCArray.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCProtocols.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Marks the action for autorelease before returning it, so every create below hands back an object
// its caller does not yet hold a reference to.
template <class T>
T* autoreleased(T* action) {
    action->autorelease();
    return action;
}

// A colour or opacity channel: truncated toward zero and kept within 0..255, so that an easing
// curve overshooting its end cannot wrap a channel round.
uint8_t channel(float value) {
    // The negated test also sends NaN to 0. Examples: -3 gives 0, 300 gives 255, 127.9 gives 127.
    if (!(value > 0.0f)) {
        return 0;
    }
    if (value >= 255.0f) {
        return 255;
    }
    return static_cast<uint8_t>(value);
}

// Null for a null node or for one without CCRGBAProtocol; the fade and tint actions then leave the
// node alone.
CCRGBAProtocol* rgbaOf(CCNode* node) { return dynamic_cast<CCRGBAProtocol*>(node); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Moves

CCMoveBy* CCMoveBy::create(float duration, const CCPoint& deltaPosition) {
    auto* action = new CCMoveBy();
    action->initWithDuration(duration, deltaPosition);
    return autoreleased(action);
}

bool CCMoveBy::initWithDuration(float duration, const CCPoint& deltaPosition) {
    CCActionInterval::initWithDuration(duration);
    m_positionDelta = deltaPosition;
    return true;
}

CCObject* CCMoveBy::copyWithZone(CCZone* zone) {
    // The copy is rebuilt from the duration and delta rather than cloned field by field, so its
    // start and previous positions are sampled afresh when it starts.
    CCCopyInto<CCMoveBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_positionDelta);
    return into.get();
}

void CCMoveBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Both begin at the node's position, so the first update sees no outside movement.
        m_previousPosition = m_startPosition = target->getPosition();
    }
}

void CCMoveBy::update(float t) {
    if (m_pTarget == nullptr) {
        return;
    }
    const CCPoint current = m_pTarget->getPosition();
    // Folds in any movement made by others since the last update: if the action set (50, 0) and
    // something moved the node to (60, 10), the start shifts by (10, 10).
    m_startPosition = m_startPosition + (current - m_previousPosition);
    // Example: start (0, 0), delta (100, 0) and t = 0.5 give (50, 0).
    const CCPoint position = m_startPosition + m_positionDelta * t;
    m_pTarget->setPosition(position);
    // Remembered so the next update can tell this action's own move from anyone else's.
    m_previousPosition = position;
}

// Same duration, opposite delta; it moves back from wherever the node is when it starts, not to a
// stored point.
CCActionInterval* CCMoveBy::reverse() { return CCMoveBy::create(m_fDuration, -m_positionDelta); }

CCMoveTo* CCMoveTo::create(float duration, const CCPoint& position) {
    auto* action = new CCMoveTo();
    action->initWithDuration(duration, position);
    return autoreleased(action);
}

bool CCMoveTo::initWithDuration(float duration, const CCPoint& position) {
    CCActionInterval::initWithDuration(duration);
    m_endPosition = position;
    return true;
}

CCObject* CCMoveTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCMoveTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_endPosition);
    return into.get();
}

void CCMoveTo::startWithTarget(CCNode* target) {
    // The base start runs first to record the start positions; the delta is then replaced by the
    // distance still to go, e.g. end (100, 100) from (40, 0) gives (60, 100), which
    // CCMoveBy::update spreads over the time.
    CCMoveBy::startWithTarget(target);
    if (target != nullptr) {
        m_positionDelta = m_endPosition - target->getPosition();
    }
}

// ---------------------------------------------------------------------------------------------
// Jumps

CCJumpBy* CCJumpBy::create(float duration, const CCPoint& position, float height, unsigned int jumps) {
    auto* action = new CCJumpBy();
    action->initWithDuration(duration, position, height, jumps);
    return autoreleased(action);
}

bool CCJumpBy::initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps) {
    CCActionInterval::initWithDuration(duration);
    m_delta = position;
    m_height = height;
    m_nJumps = jumps;
    return true;
}

CCObject* CCJumpBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCJumpBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_delta, m_height, m_nJumps);
    return into.get();
}

void CCJumpBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        m_previousPos = m_startPosition = target->getPosition();
    }
}

void CCJumpBy::update(float t) {
    if (m_pTarget == nullptr) {
        return;
    }
    // frac is the progress within the current jump: with 2 jumps, t = 0.25 gives 0.5 and t = 0.5
    // gives 0.
    const float frac = std::fmod(t * static_cast<float>(m_nJumps), 1.0f);
    // 4 * frac * (1 - frac) is 0 at each jump's ends and 1 at its middle, so each arc peaks
    // m_height above the straight line. With height 50, 2 jumps and t = 0.25, y is 50 plus a
    // quarter of delta.y; at t = 1 frac is 0 and y is the full delta.y. With zero jumps frac stays
    // 0 and the node slides straight.
    const float y = m_height * 4.0f * frac * (1.0f - frac) + m_delta.y * t;
    const float x = m_delta.x * t;

    const CCPoint current = m_pTarget->getPosition();
    // Outside moves are folded into the start as in CCMoveBy::update.
    m_startPosition = m_startPosition + (current - m_previousPos);
    const CCPoint position = m_startPosition + CCPoint(x, y);
    m_pTarget->setPosition(position);
    m_previousPos = position;
}

// Opposite delta with the same height and jump count, so the arcs still rise upward on the way
// back.
CCActionInterval* CCJumpBy::reverse() { return CCJumpBy::create(m_fDuration, -m_delta, m_height, m_nJumps); }

CCJumpTo* CCJumpTo::create(float duration, const CCPoint& position, float height, int jumps) {
    auto* action = new CCJumpTo();
    action->initWithDuration(duration, position, height, static_cast<unsigned int>(jumps));
    // The m_delta set by initWithDuration is replaced at start by the distance to this
    // destination.
    action->m_destination = position;
    return autoreleased(action);
}

CCObject* CCJumpTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCJumpTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_destination, m_height, m_nJumps);
    // Set after initWithDuration because that initialiser only fills the relative fields.
    into.get()->m_destination = m_destination;
    return into.get();
}

void CCJumpTo::startWithTarget(CCNode* target) {
    CCJumpBy::startWithTarget(target);
    // Runs after CCJumpBy's start so m_startPosition holds the node's position; e.g. destination
    // (100, 0) from (30, 20) gives a delta of (70, -20).
    m_delta = m_destination - m_startPosition;
}

// ---------------------------------------------------------------------------------------------
// Bezier curves

namespace {

// The cubic Bezier from 0 through the two control points to the end, for one coordinate.
float bezierAt(float c1, float c2, float end, float t) {
    const float u = 1.0f - t;
    // The start term of the Bernstein form is dropped because the curve starts at 0 relative to
    // the node. At t = 0.5 the weights are 0.375, 0.375 and 0.125; t = 0 gives 0 and t = 1 gives
    // end.
    return 3.0f * t * std::pow(u, 2.0f) * c1 + 3.0f * std::pow(t, 2.0f) * u * c2 + std::pow(t, 3.0f) * end;
}

}  // namespace

CCBezierBy* CCBezierBy::create(float t, const ccBezierConfig& c) {
    auto* action = new CCBezierBy();
    action->initWithDuration(t, c);
    return autoreleased(action);
}

bool CCBezierBy::initWithDuration(float t, const ccBezierConfig& c) {
    CCActionInterval::initWithDuration(t);
    m_sConfig = c;
    return true;
}

CCObject* CCBezierBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCBezierBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sConfig);
    return into.get();
}

void CCBezierBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        m_previousPosition = m_startPosition = target->getPosition();
    }
}

void CCBezierBy::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    // Each axis is evaluated separately with the same time, giving an offset from the start
    // position.
    const float x =
        bezierAt(m_sConfig.controlPoint_1.x, m_sConfig.controlPoint_2.x, m_sConfig.endPosition.x, time);
    const float y =
        bezierAt(m_sConfig.controlPoint_1.y, m_sConfig.controlPoint_2.y, m_sConfig.endPosition.y, time);

    const CCPoint current = m_pTarget->getPosition();
    // Outside moves are folded into the start as in CCMoveBy::update.
    m_startPosition = m_startPosition + (current - m_previousPosition);
    const CCPoint position = m_startPosition + CCPoint(x, y);
    m_pTarget->setPosition(position);
    m_previousPosition = position;
}

CCActionInterval* CCBezierBy::reverse() {
    ccBezierConfig r;
    // The reverse curve runs from the old end back to 0, so every point is re-expressed relative
    // to the old end and the control points swap order. Example: end (100, 0) with controls (0,
    // 50) and (100, 50) gives end (-100, 0) with controls (0, 50) and (-100, 50).
    r.endPosition = -m_sConfig.endPosition;
    r.controlPoint_1 = m_sConfig.controlPoint_2 - m_sConfig.endPosition;
    r.controlPoint_2 = m_sConfig.controlPoint_1 - m_sConfig.endPosition;
    return CCBezierBy::create(m_fDuration, r);
}

CCBezierTo* CCBezierTo::create(float t, const ccBezierConfig& c) {
    auto* action = new CCBezierTo();
    action->initWithDuration(t, c);
    return autoreleased(action);
}

bool CCBezierTo::initWithDuration(float t, const ccBezierConfig& c) {
    CCActionInterval::initWithDuration(t);
    m_sToConfig = c;
    return true;
}

CCObject* CCBezierTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCBezierTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_sToConfig);
    return into.get();
}

void CCBezierTo::startWithTarget(CCNode* target) {
    CCBezierBy::startWithTarget(target);
    // The absolute points become offsets from the start position that CCBezierBy::startWithTarget
    // just recorded, after which the inherited update draws the curve; e.g. end (200, 100) from
    // (50, 50) becomes (150, 50).
    m_sConfig.endPosition = m_sToConfig.endPosition - m_startPosition;
    m_sConfig.controlPoint_1 = m_sToConfig.controlPoint_1 - m_startPosition;
    m_sConfig.controlPoint_2 = m_sToConfig.controlPoint_2 - m_startPosition;
}

// ---------------------------------------------------------------------------------------------
// Rotation

CCRotateBy* CCRotateBy::create(float duration, float deltaAngle) {
    auto* action = new CCRotateBy();
    action->initWithDuration(duration, deltaAngle);
    return autoreleased(action);
}

CCRotateBy* CCRotateBy::create(float duration, float deltaAngleX, float deltaAngleY) {
    auto* action = new CCRotateBy();
    action->initWithDuration(duration, deltaAngleX, deltaAngleY);
    return autoreleased(action);
}

bool CCRotateBy::initWithDuration(float duration, float deltaAngle) {
    // One angle turns both axes by the same amount.
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool CCRotateBy::initWithDuration(float duration, float deltaAngleX, float deltaAngleY) {
    CCActionInterval::initWithDuration(duration);
    m_fAngleX = deltaAngleX;
    m_fAngleY = deltaAngleY;
    return true;
}

CCObject* CCRotateBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCRotateBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_fAngleX, m_fAngleY);
    return into.get();
}

void CCRotateBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Start angles are kept unreduced, so a node at 370 degrees rotated by 10 ends at 380.
        m_fStartAngleX = target->getRotationX();
        m_fStartAngleY = target->getRotationY();
    }
}

void CCRotateBy::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    // X and Y are set separately; equal deltas keep the axes equal only if they were equal at the
    // start.
    m_pTarget->setRotationX(m_fStartAngleX + m_fAngleX * time);
    m_pTarget->setRotationY(m_fStartAngleY + m_fAngleY * time);
}

CCActionInterval* CCRotateBy::reverse() { return CCRotateBy::create(m_fDuration, -m_fAngleX, -m_fAngleY); }

namespace {

// The start angle reduced to one turn and the shorter difference to the destination.
void shortestTurn(float current, float destination, float* start, float* diff) {
    *start = current > 0.0f ? std::fmod(current, 360.0f) : std::fmod(current, -360.0f);
    *diff = destination - *start;
    // std::fmod keeps the sign of current, so start has that sign and a size under one turn; each
    // check then shifts diff by one full turn toward the shorter way. Example: current 370 and
    // destination 350 give start 10 and diff 340, which becomes -20, a 20 degree turn backward to
    // -10.
    if (*diff > 180.0f) {
        *diff -= 360.0f;
    }
    if (*diff < -180.0f) {
        *diff += 360.0f;
    }
}

}  // namespace

CCRotateTo* CCRotateTo::create(float duration, float deltaAngle) {
    auto* action = new CCRotateTo();
    action->initWithDuration(duration, deltaAngle);
    return autoreleased(action);
}

CCRotateTo* CCRotateTo::create(float duration, float deltaAngleX, float deltaAngleY) {
    auto* action = new CCRotateTo();
    action->initWithDuration(duration, deltaAngleX, deltaAngleY);
    return autoreleased(action);
}

bool CCRotateTo::initWithDuration(float duration, float deltaAngle) {
    CCActionInterval::initWithDuration(duration);
    // The single angle is used as the destination for both axes.
    m_fDstAngleX = m_fDstAngleY = deltaAngle;
    return true;
}

bool CCRotateTo::initWithDuration(float duration, float deltaAngleX, float deltaAngleY) {
    CCActionInterval::initWithDuration(duration);
    m_fDstAngleX = deltaAngleX;
    m_fDstAngleY = deltaAngleY;
    return true;
}

CCObject* CCRotateTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCRotateTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_fDstAngleX, m_fDstAngleY);
    return into.get();
}

void CCRotateTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Each axis gets its own reduced start and shorter difference; update runs from that
        // reduced start, so a node at 370 degrees is first set to 10.
        shortestTurn(target->getRotationX(), m_fDstAngleX, &m_fStartAngleX, &m_fDiffAngleX);
        shortestTurn(target->getRotationY(), m_fDstAngleY, &m_fStartAngleY, &m_fDiffAngleY);
    }
}

void CCRotateTo::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    m_pTarget->setRotationX(m_fStartAngleX + m_fDiffAngleX * time);
    m_pTarget->setRotationY(m_fStartAngleY + m_fDiffAngleY * time);
}

// ---------------------------------------------------------------------------------------------
// Scale

CCScaleTo* CCScaleTo::create(float duration, float s) {
    auto* action = new CCScaleTo();
    action->initWithDuration(duration, s);
    return autoreleased(action);
}

CCScaleTo* CCScaleTo::create(float duration, float sx, float sy) {
    auto* action = new CCScaleTo();
    action->initWithDuration(duration, sx, sy);
    return autoreleased(action);
}

bool CCScaleTo::initWithDuration(float duration, float s) { return initWithDuration(duration, s, s); }

bool CCScaleTo::initWithDuration(float duration, float sx, float sy) {
    CCActionInterval::initWithDuration(duration);
    m_fEndScaleX = sx;
    m_fEndScaleY = sy;
    return true;
}

CCObject* CCScaleTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCScaleTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_fEndScaleX, m_fEndScaleY);
    return into.get();
}

void CCScaleTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Start scales are read once here, so scale changes made by others during the action are
        // overwritten by update.
        m_fStartScaleX = target->getScaleX();
        m_fStartScaleY = target->getScaleY();
        // Example: start 2 and end 0.5 give delta -1.5, so time 0.5 sets 1.25.
        m_fDeltaX = m_fEndScaleX - m_fStartScaleX;
        m_fDeltaY = m_fEndScaleY - m_fStartScaleY;
    }
}

void CCScaleTo::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    m_pTarget->setScaleX(m_fStartScaleX + m_fDeltaX * time);
    m_pTarget->setScaleY(m_fStartScaleY + m_fDeltaY * time);
}

CCScaleBy* CCScaleBy::create(float duration, float s) {
    auto* action = new CCScaleBy();
    action->initWithDuration(duration, s);
    return autoreleased(action);
}

CCScaleBy* CCScaleBy::create(float duration, float sx, float sy) {
    auto* action = new CCScaleBy();
    action->initWithDuration(duration, sx, sy);
    return autoreleased(action);
}

CCObject* CCScaleBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCScaleBy> into(zone);
    CCScaleTo::copyWithZone(into.zone());
    return into.get();
}

void CCScaleBy::startWithTarget(CCNode* target) {
    CCScaleTo::startWithTarget(target);
    if (target != nullptr) {
        // CCScaleTo::startWithTarget first computed end minus start; here the end fields are
        // factors, so the delta becomes start * factor - start. Start 2 and factor 1.5 give delta
        // 1 and an end scale of 3.
        m_fDeltaX = m_fStartScaleX * m_fEndScaleX - m_fStartScaleX;
        m_fDeltaY = m_fStartScaleY * m_fEndScaleY - m_fStartScaleY;
    }
}

CCActionInterval* CCScaleBy::reverse() {
    // Reciprocal factors undo the scaling: 1.5 becomes about 0.667, taking 3 back to 2.
    return CCScaleBy::create(m_fDuration, 1.0f / m_fEndScaleX, 1.0f / m_fEndScaleY);
}

// ---------------------------------------------------------------------------------------------
// Skew

CCSkewTo::CCSkewTo()
    : m_fSkewX(0.0f),
      m_fSkewY(0.0f),
      m_fStartSkewX(0.0f),
      m_fStartSkewY(0.0f),
      m_fEndSkewX(0.0f),
      m_fEndSkewY(0.0f),
      m_fDeltaX(0.0f),
      m_fDeltaY(0.0f) {}

CCSkewTo* CCSkewTo::create(float t, float sx, float sy) {
    auto* action = new CCSkewTo();
    action->initWithDuration(t, sx, sy);
    return autoreleased(action);
}

bool CCSkewTo::initWithDuration(float t, float sx, float sy) {
    CCActionInterval::initWithDuration(t);
    m_fEndSkewX = sx;
    m_fEndSkewY = sy;
    return true;
}

CCObject* CCSkewTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCSkewTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_fEndSkewX, m_fEndSkewY);
    return into.get();
}

void CCSkewTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target == nullptr) {
        return;
    }
    // X is reduced modulo 180, Y modulo 360.
    const float skewX = target->getSkewX();
    m_fStartSkewX = skewX > 0.0f ? std::fmod(skewX, 180.0f) : std::fmod(skewX, -180.0f);
    // The delta is then shifted by a full turn when beyond 180 either way: a start of 170 and an
    // end of -170 give -340, which becomes 20.
    m_fDeltaX = m_fEndSkewX - m_fStartSkewX;
    if (m_fDeltaX > 180.0f) {
        m_fDeltaX -= 360.0f;
    }
    if (m_fDeltaX < -180.0f) {
        m_fDeltaX += 360.0f;
    }
    const float skewY = target->getSkewY();
    m_fStartSkewY = skewY > 0.0f ? std::fmod(skewY, 360.0f) : std::fmod(skewY, -360.0f);
    // Y gets the same shift: 350 toward 10 gives -340 and then 20.
    m_fDeltaY = m_fEndSkewY - m_fStartSkewY;
    if (m_fDeltaY > 180.0f) {
        m_fDeltaY -= 360.0f;
    }
    if (m_fDeltaY < -180.0f) {
        m_fDeltaY += 360.0f;
    }
}

void CCSkewTo::update(float time) {
    if (m_pTarget == nullptr) {
        return;
    }
    m_pTarget->setSkewX(m_fStartSkewX + m_fDeltaX * time);
    m_pTarget->setSkewY(m_fStartSkewY + m_fDeltaY * time);
}

CCSkewBy* CCSkewBy::create(float t, float deltaSkewX, float deltaSkewY) {
    auto* action = new CCSkewBy();
    action->initWithDuration(t, deltaSkewX, deltaSkewY);
    return autoreleased(action);
}

bool CCSkewBy::initWithDuration(float t, float deltaSkewX, float deltaSkewY) {
    // CCSkewTo's initialiser stores the amounts as end skews; they are kept again in m_fSkewX and
    // m_fSkewY because startWithTarget overwrites the end fields.
    CCSkewTo::initWithDuration(t, deltaSkewX, deltaSkewY);
    m_fSkewX = deltaSkewX;
    m_fSkewY = deltaSkewY;
    return true;
}

CCObject* CCSkewBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCSkewBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    // Rebuilt from the stored amounts, not from the end fields, which an earlier start may have
    // changed.
    into.get()->initWithDuration(m_fDuration, m_fSkewX, m_fSkewY);
    return into.get();
}

void CCSkewBy::startWithTarget(CCNode* target) {
    // CCSkewTo's start reduces the node's skews and computes a delta toward the end fields. That
    // delta is replaced with the stored amount, unshifted, so skewing X by 30 from 170 runs to
    // 200.
    CCSkewTo::startWithTarget(target);
    m_fDeltaX = m_fSkewX;
    m_fDeltaY = m_fSkewY;
    m_fEndSkewX = m_fStartSkewX + m_fDeltaX;
    m_fEndSkewY = m_fStartSkewY + m_fDeltaY;
}

CCActionInterval* CCSkewBy::reverse() { return CCSkewBy::create(m_fDuration, -m_fSkewX, -m_fSkewY); }

// ---------------------------------------------------------------------------------------------
// Opacity

CCFadeIn* CCFadeIn::create(float d) {
    auto* action = new CCFadeIn();
    action->initWithDuration(d);
    return autoreleased(action);
}

CCObject* CCFadeIn::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFadeIn> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    return into.get();
}

void CCFadeIn::update(float time) {
    if (CCRGBAProtocol* rgba = rgbaOf(m_pTarget)) {
        // Opacity depends only on time, not on the node's opacity at start: time 0.5 gives 127.
        rgba->setOpacity(channel(255.0f * time));
    }
}

CCActionInterval* CCFadeIn::reverse() { return CCFadeOut::create(m_fDuration); }

CCFadeOut* CCFadeOut::create(float d) {
    auto* action = new CCFadeOut();
    action->initWithDuration(d);
    return autoreleased(action);
}

CCObject* CCFadeOut::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFadeOut> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    return into.get();
}

void CCFadeOut::update(float time) {
    if (CCRGBAProtocol* rgba = rgbaOf(m_pTarget)) {
        // Example: time 0.25 gives 191.
        rgba->setOpacity(channel(255.0f * (1.0f - time)));
    }
}

CCActionInterval* CCFadeOut::reverse() { return CCFadeIn::create(m_fDuration); }

CCFadeTo* CCFadeTo::create(float duration, uint8_t opacity) {
    auto* action = new CCFadeTo();
    action->initWithDuration(duration, opacity);
    return autoreleased(action);
}

bool CCFadeTo::initWithDuration(float duration, uint8_t opacity) {
    CCActionInterval::initWithDuration(duration);
    m_toOpacity = opacity;
    return true;
}

CCObject* CCFadeTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCFadeTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_toOpacity);
    return into.get();
}

void CCFadeTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* rgba = rgbaOf(target)) {
        // A node without colour leaves m_fromOpacity as it was, and update then skips that node
        // anyway.
        m_fromOpacity = rgba->getOpacity();
    }
}

void CCFadeTo::update(float time) {
    if (CCRGBAProtocol* rgba = rgbaOf(m_pTarget)) {
        const float from = m_fromOpacity;
        // Example: from 200 to 50 at time 0.5 gives 200 + (50 - 200) * 0.5 = 125.
        rgba->setOpacity(channel(from + (static_cast<float>(m_toOpacity) - from) * time));
    }
}

// ---------------------------------------------------------------------------------------------
// Colour

CCTintTo* CCTintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    auto* action = new CCTintTo();
    action->initWithDuration(duration, red, green, blue);
    return autoreleased(action);
}

bool CCTintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    CCActionInterval::initWithDuration(duration);
    m_to = ccc3(red, green, blue);
    return true;
}

CCObject* CCTintTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCTintTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_to.r, m_to.g, m_to.b);
    return into.get();
}

void CCTintTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* rgba = rgbaOf(target)) {
        m_from = rgba->getColor();
    }
}

void CCTintTo::update(float time) {
    CCRGBAProtocol* rgba = rgbaOf(m_pTarget);
    if (rgba == nullptr) {
        return;
    }
    auto mix = [time](uint8_t from, uint8_t to) {
        // Each channel is interpolated on its own: red 0 toward 255 at time 0.25 gives 63.75,
        // truncated to 63.
        return channel(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * time);
    };
    rgba->setColor(ccc3(mix(m_from.r, m_to.r), mix(m_from.g, m_to.g), mix(m_from.b, m_to.b)));
}

CCTintBy* CCTintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    auto* action = new CCTintBy();
    action->initWithDuration(duration, deltaRed, deltaGreen, deltaBlue);
    return autoreleased(action);
}

bool CCTintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    CCActionInterval::initWithDuration(duration);
    m_deltaR = deltaRed;
    m_deltaG = deltaGreen;
    m_deltaB = deltaBlue;
    return true;
}

CCObject* CCTintBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCTintBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_deltaR, m_deltaG, m_deltaB);
    return into.get();
}

void CCTintBy::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (CCRGBAProtocol* rgba = rgbaOf(target)) {
        const ccColor3B color = rgba->getColor();
        // Stored widened to int16_t so that start plus delta may leave 0..255 before channel
        // clamps it.
        m_fromR = color.r;
        m_fromG = color.g;
        m_fromB = color.b;
    }
}

void CCTintBy::update(float time) {
    CCRGBAProtocol* rgba = rgbaOf(m_pTarget);
    if (rgba == nullptr) {
        return;
    }
    auto shift = [time](int16_t from, int16_t delta) {
        // Example: red 200 with delta 100 reaches 255 at time 0.55 and stays there; at time 1 the
        // sum is 300, clamped to 255.
        return channel(static_cast<float>(from) + static_cast<float>(delta) * time);
    };
    rgba->setColor(ccc3(shift(m_fromR, m_deltaR), shift(m_fromG, m_deltaG), shift(m_fromB, m_deltaB)));
}

CCActionInterval* CCTintBy::reverse() {
    // Unary minus yields int, so each negated delta is cast back to int16_t.
    return CCTintBy::create(m_fDuration, static_cast<int16_t>(-m_deltaR), static_cast<int16_t>(-m_deltaG),
                            static_cast<int16_t>(-m_deltaB));
}

// ---------------------------------------------------------------------------------------------
// CCBlink

CCBlink* CCBlink::create(float duration, unsigned int uBlinks) {
    auto* action = new CCBlink();
    action->initWithDuration(duration, uBlinks);
    return autoreleased(action);
}

bool CCBlink::initWithDuration(float duration, unsigned int uBlinks) {
    CCActionInterval::initWithDuration(duration);
    m_nTimes = uBlinks;
    return true;
}

CCObject* CCBlink::copyWithZone(CCZone* zone) {
    CCCopyInto<CCBlink> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_nTimes);
    return into.get();
}

void CCBlink::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    if (target != nullptr) {
        // Remembered so stop can give back the visibility the node had before blinking.
        m_bOriginalState = target->isVisible();
    }
}

void CCBlink::stop() {
    if (m_pTarget != nullptr) {
        // Restored before the base stop runs, so the node does not stay hidden when the last blink
        // ends in its hidden half.
        m_pTarget->setVisible(m_bOriginalState);
    }
    CCActionInterval::stop();
}

void CCBlink::update(float time) {
    // Zero blinks leave visibility untouched instead of dividing by zero.
    if (m_pTarget == nullptr || isDone() || m_nTimes == 0) {
        return;
    }
    const float slice = 1.0f / static_cast<float>(m_nTimes);
    // slice is one blink's share of the time, and the node shows once the position inside the
    // slice passes its middle. With 2 blinks slice is 0.5: time 0.2 hides the node and 0.3 shows
    // it.
    const float m = std::fmod(time, slice);
    m_pTarget->setVisible(m > slice / 2.0f);
}

// A blink looks the same run backward, so the reverse keeps the duration and count.
CCActionInterval* CCBlink::reverse() { return CCBlink::create(m_fDuration, m_nTimes); }

// ---------------------------------------------------------------------------------------------
// CCAnimate

CCAnimate::CCAnimate() : m_pAnimation(nullptr), m_nNextFrame(0), m_pOrigFrame(nullptr), m_uExecutedLoops(0) {}

// Drops the references taken through setAnimation and startWithTarget.
CCAnimate::~CCAnimate() {
    if (m_pAnimation != nullptr) {
        m_pAnimation->release();
    }
    if (m_pOrigFrame != nullptr) {
        m_pOrigFrame->release();
    }
}

CCAnimate* CCAnimate::create(CCAnimationData* animation) {
    if (animation == nullptr) {
        CCLog("q2d: CCAnimate: the animation is null");
        return nullptr;
    }
    auto* action = new CCAnimate();
    action->initWithAnimation(animation);
    return autoreleased(action);
}

bool CCAnimate::initWithAnimation(CCAnimationData* animation) {
    if (animation == nullptr) {
        CCLog("q2d: CCAnimate: the animation is null");
        return false;
    }
    const float singleDuration = animation->getDuration();
    // One action covers every loop: 0.5 seconds per loop and 3 loops give 1.5 seconds.
    CCActionInterval::initWithDuration(singleDuration * static_cast<float>(animation->getLoops()));
    m_nNextFrame = 0;
    setAnimation(animation);
    // Re-initialising drops any frame saved by an earlier start.
    if (m_pOrigFrame != nullptr) {
        m_pOrigFrame->release();
        m_pOrigFrame = nullptr;
    }
    m_uExecutedLoops = 0;

    // Each frame starts at the share of the loop taken by the frames before it.
    m_splitTimes.clear();
    CCArray* frames = animation->getFrames();
    const unsigned int count = frames != nullptr ? frames->count() : 0;
    m_splitTimes.reserve(count);
    const float totalUnits = animation->getTotalDelayUnits();
    // Without a positive loop duration and delay total, every frame starts at 0, so the first
    // update runs through all frames and leaves the last one shown.
    const bool measurable = singleDuration > 0.0f && totalUnits > 0.0f;
    const float unit = measurable ? singleDuration / totalUnits : 0.0f;
    float accumulatedUnits = 0.0f;
    for (unsigned int i = 0; i < count; ++i) {
        // The ratio reduces to accumulated units over total units: delays of 1, 2 and 1 give
        // starts 0, 0.25 and 0.75.
        m_splitTimes.push_back(measurable ? (accumulatedUnits * unit) / singleDuration : 0.0f);
        // Objects that are not frames still get a start time but add no delay.
        if (auto* frame = dynamic_cast<CCAnimationFrameData*>(frames->objectAtIndex(i))) {
            accumulatedUnits += frame->getDelayUnits();
        }
    }
    return true;
}

void CCAnimate::setAnimation(CCAnimationData* animation) {
    if (animation != m_pAnimation) {
        ccRetainAssign(m_pAnimation, animation);
    }
}

CCObject* CCAnimate::copyWithZone(CCZone* zone) {
    CCCopyInto<CCAnimate> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    CCAnimationData* animation = nullptr;
    if (m_pAnimation != nullptr) {
        // The animation is copied so the two actions do not share it; the copy is autoreleased,
        // leaving the reference taken by the new action's initWithAnimation to keep it.
        animation = dynamic_cast<CCAnimationData*>(m_pAnimation->copy());
        if (animation != nullptr) {
            animation->autorelease();
        } else {
            // An animation that cannot be copied is shared.
            animation = m_pAnimation;
        }
    }
    // With no animation this logs and returns false, leaving the copy without one.
    into.get()->initWithAnimation(animation);
    return into.get();
}

void CCAnimate::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // A restart must drop the frame saved by the previous run before saving a new one.
    if (m_pOrigFrame != nullptr) {
        m_pOrigFrame->release();
        m_pOrigFrame = nullptr;
    }
    auto* sprite = dynamic_cast<CCDisplayFrameTarget*>(target);
    // Only a non-null target that cannot show frames is logged; a null target passes silently.
    if (target != nullptr && sprite == nullptr) {
        CCLog("q2d: CCAnimate: the target does not show sprite frames");
    }
    // The current frame is saved only when the animation asks for it to be restored, and it is
    // retained so it stays valid until stop or the destructor.
    if (sprite != nullptr && m_pAnimation != nullptr && m_pAnimation->getRestoreOriginalFrame()) {
        m_pOrigFrame = sprite->displayFrame();
        if (m_pOrigFrame != nullptr) {
            m_pOrigFrame->retain();
        }
    }
    // Frames and loops are counted from zero on every start.
    m_nNextFrame = 0;
    m_uExecutedLoops = 0;
}

void CCAnimate::stop() {
    auto* sprite = dynamic_cast<CCDisplayFrameTarget*>(m_pTarget);
    if (sprite != nullptr && m_pAnimation != nullptr && m_pAnimation->getRestoreOriginalFrame() &&
        m_pOrigFrame != nullptr) {
        // Puts the saved frame back before the base stop.
        sprite->setDisplayFrameObject(m_pOrigFrame);
    }
    CCActionInterval::stop();
}

void CCAnimate::update(float t) {
    auto* sprite = dynamic_cast<CCDisplayFrameTarget*>(m_pTarget);
    if (sprite == nullptr || m_pAnimation == nullptr) {
        return;
    }
    // Before the end, t is stretched over all loops; t = 1 is left as it is, so the remaining
    // frames of the last loop are shown.
    if (t < 1.0f) {
        t *= static_cast<float>(m_pAnimation->getLoops());
        // A new loop starts the frames again.
        const auto loopNumber = static_cast<unsigned int>(t);
        if (loopNumber > m_uExecutedLoops) {
            m_nNextFrame = 0;
            m_uExecutedLoops++;
        }
        t = std::fmod(t, 1.0f);
    }

    CCArray* frames = m_pAnimation->getFrames();
    if (frames == nullptr) {
        return;
    }
    // Limited to the shorter of the frame list and m_splitTimes, so a frame list that changed
    // after initWithAnimation cannot be indexed past either one.
    const unsigned int count = frames->count() < m_splitTimes.size() ? frames->count()
                                                                      : static_cast<unsigned int>(m_splitTimes.size());
    // Frames only move forward from m_nNextFrame. When time jumps, several frames may be set in
    // one update, and the last one stays shown.
    for (unsigned int i = static_cast<unsigned int>(m_nNextFrame); i < count; ++i) {
        // The first frame that starts later than t ends the walk.
        if (m_splitTimes[i] > t) {
            break;
        }
        if (auto* frame = dynamic_cast<CCAnimationFrameData*>(frames->objectAtIndex(i))) {
            sprite->setDisplayFrameObject(frame->getSpriteFrame());
            frame->getUserInfo();
        }
        // Advanced even past objects that are not frames, so each is passed over only once.
        m_nNextFrame = static_cast<int>(i) + 1;
    }
}

CCActionInterval* CCAnimate::reverse() {
    if (m_pAnimation == nullptr) {
        return nullptr;
    }
    CCArray* frames = m_pAnimation->getFrames();
    // The frames are copied in reverse order; any object whose copy returns null is left out.
    CCArray* reversed = CCArray::createWithCapacity(frames != nullptr ? frames->count() : 0);
    if (frames != nullptr) {
        CCObject* frame = nullptr;
        CCARRAY_FOREACH_REVERSE(frames, frame) {
            if (CCObject* copy = frame->copy()) {
                copy->autorelease();
                reversed->addObject(copy);
            }
        }
    }
    // Keeps the delay per unit and the loop count. A null from the factory makes reverse return
    // null too.
    CCAnimationData* animation =
        m_pAnimation->createWithFrames(reversed, m_pAnimation->getDelayPerUnit(), m_pAnimation->getLoops());
    if (animation == nullptr) {
        return nullptr;
    }
    // The restore setting is carried over so the reversed action puts the original frame back in
    // the same way.
    animation->setRestoreOriginalFrame(m_pAnimation->getRestoreOriginalFrame());
    return CCAnimate::create(animation);
}

}  // namespace q2d
