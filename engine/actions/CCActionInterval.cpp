/*
 * Provides the clock for timed actions and the composites built on it. step advances m_elapsed,
 * divides by the duration, clamps the result to 0..1 and passes it to the virtual update. Each
 * composite calls the inner parts' startWithTarget, update and stop with progress mapped into that
 * part's own range. Sequence and Spawn hold exactly two parts, so longer lists fold left into
 * nested pairs. A lone action is paired with an ExtraAction. Composites keep their parts, start
 * them on the target in startWithTarget, forward stop, and deep-copy them in copyWithZone.
 */
#include "engine/actions/CCActionInterval.h"

#include <cfloat>
#include <cmath>

#include "engine/actions/CCActionCopy.h"
#include "engine/actions/CCActionInstant.h"
#include "engine/base/CCArray.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// ---------------------------------------------------------------------------------------------
// CCActionInterval

CCActionInterval::CCActionInterval() : m_elapsed(0.0f), m_bFirstTick(true) {}

// Returns an autoreleased action whose update does nothing. Subclasses supply the effect.
CCActionInterval* CCActionInterval::create(float duration) {
    auto* action = new CCActionInterval();
    action->initWithDuration(duration);
    action->autorelease();
    return action;
}

bool CCActionInterval::initWithDuration(float duration) {
    // Never 0: progress is elapsed time over the duration.
    m_fDuration = duration == 0.0f ? FLT_EPSILON : duration;
    m_elapsed = 0.0f;
    m_bFirstTick = true;
    return true;
}

CCObject* CCActionInterval::copyWithZone(CCZone* zone) {
    CCCopyInto<CCActionInterval> into(zone);
    CCFiniteTimeAction::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration);
    return into.get();
}

// Time-based. CCRepeat and CCRepeatForever replace this with their own rules.
bool CCActionInterval::isDone() { return m_elapsed >= m_fDuration; }

void CCActionInterval::startWithTarget(CCNode* target) {
    CCFiniteTimeAction::startWithTarget(target);
    // Resetting here lets the same object be started again from the beginning.
    m_elapsed = 0.0f;
    m_bFirstTick = true;
}

void CCActionInterval::step(float dt) {
    // The first tick ignores dt and reports t = 0, so update(0) is always seen first. Example:
    // duration 2 with ticks of 0.5 gives 0, 0.25, 0.5, and so on.
    if (m_bFirstTick) {
        m_bFirstTick = false;
        m_elapsed = 0.0f;
    } else {
        m_elapsed += dt;
    }
    // Even a duration set directly below FLT_EPSILON cannot cause a division by zero.
    float t = m_elapsed / (m_fDuration > FLT_EPSILON ? m_fDuration : FLT_EPSILON);
    if (t > 1.0f) {
        t = 1.0f;
    } else if (t < 0.0f) {
        t = 0.0f;
    }
    update(t);
}

// The base class has no inverse. Callers must handle null.
CCActionInterval* CCActionInterval::reverse() { return nullptr; }

// ---------------------------------------------------------------------------------------------
// Chains of two-action composites

namespace {

// Seq(Seq(Seq(a, b), c), d) over the list; a single action is completed with an ExtraAction.
template <class Composite>
Composite* chainList(CCFiniteTimeAction* first, va_list args) {
    if (first == nullptr) {
        return nullptr;
    }
    CCFiniteTimeAction* previous = first;
    bool single = true;
    // The variadic list must end with a null pointer, or va_arg reads past the arguments.
    while (CCFiniteTimeAction* next = va_arg(args, CCFiniteTimeAction*)) {
        single = false;
        previous = Composite::createWithTwoActions(previous, next);
    }
    if (single) {
        // The two-part composites require two non-null parts. ExtraAction fills the second slot.
        return Composite::createWithTwoActions(first, ExtraAction::create());
    }
    return static_cast<Composite*>(previous);
}

template <class Composite>
Composite* chainArray(CCArray* actions) {
    if (actions == nullptr || actions->count() == 0) {
        return nullptr;
    }
    // Assumes every array element is a CCFiniteTimeAction.
    auto* previous = static_cast<CCFiniteTimeAction*>(actions->objectAtIndex(0));
    if (actions->count() == 1) {
        return Composite::createWithTwoActions(previous, ExtraAction::create());
    }
    for (unsigned int i = 1; i < actions->count(); ++i) {
        auto* next = static_cast<CCFiniteTimeAction*>(actions->objectAtIndex(i));
        previous = Composite::createWithTwoActions(previous, next);
    }
    return static_cast<Composite*>(previous);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CCSequence

CCSequence::CCSequence() : m_pActions{nullptr, nullptr}, m_split(0.0f), m_last(-1) {}

// Releases both parts kept by initWithTwoActions.
CCSequence::~CCSequence() {
    for (CCFiniteTimeAction* action : m_pActions) {
        if (action != nullptr) {
            action->release();
        }
    }
}

CCSequence* CCSequence::createWithTwoActions(CCFiniteTimeAction* actionOne, CCFiniteTimeAction* actionTwo) {
    // A null part is logged and null is returned, so nested chaining stops producing composites.
    if (actionOne == nullptr || actionTwo == nullptr) {
        CCLog("q2d: CCSequence: a part is null");
        return nullptr;
    }
    auto* sequence = new CCSequence();
    sequence->initWithTwoActions(actionOne, actionTwo);
    sequence->autorelease();
    return sequence;
}

// The list must be terminated by a null pointer. See chainList.
CCSequence* CCSequence::create(CCFiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    CCSequence* sequence = createWithVariableList(action1, args);
    va_end(args);
    return sequence;
}

CCSequence* CCSequence::createWithVariableList(CCFiniteTimeAction* action1, va_list args) {
    return chainList<CCSequence>(action1, args);
}

CCSequence* CCSequence::create(CCArray* arrayOfActions) { return chainArray<CCSequence>(arrayOfActions); }

bool CCSequence::initWithTwoActions(CCFiniteTimeAction* actionOne, CCFiniteTimeAction* actionTwo) {
    if (actionOne == nullptr || actionTwo == nullptr) {
        CCLog("q2d: CCSequence: a part is null");
        return false;
    }
    // The sequence's duration is the sum of its parts. Example: parts of 1 and 3 give 4.
    initWithDuration(actionOne->getDuration() + actionTwo->getDuration());
    ccRetainAssign(m_pActions[0], actionOne);
    ccRetainAssign(m_pActions[1], actionTwo);
    return true;
}

CCObject* CCSequence::copyWithZone(CCZone* zone) {
    CCCopyInto<CCSequence> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    // Each part is copied, so the copy never shares a running part with the original.
    into.get()->initWithTwoActions(ccAutoreleasedCopy(m_pActions[0]), ccAutoreleasedCopy(m_pActions[1]));
    return into.get();
}

void CCSequence::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // This is the point of total progress where the first part ends. Example: parts of 1 and 3
    // give 0.25.
    m_split = m_pActions[0]->getDuration() / m_fDuration;
    m_last = -1;
}

void CCSequence::stop() {
    if (m_last != -1) {
        m_pActions[m_last]->stop();
    }
    CCActionInterval::stop();
}

// Example: with split 0.25, t = 0.5 picks part 1 with newT = (0.5 - 0.25) / 0.75 ≈ 0.333. Part 0
// is finished first if it had not been.
void CCSequence::update(float t) {
    int found = 0;
    float newT = 0.0f;
    if (t < m_split) {
        found = 0;
        // A first part with no share of the time counts as already complete.
        newT = m_split != 0.0f ? t / m_split : 1.0f;
    } else {
        found = 1;
        // A second part with no share of the time jumps straight to its end.
        newT = m_split == 1.0f ? 1.0f : (t - m_split) / (1.0f - m_split);
    }

    if (found == 1) {
        // A single tick jumped past part 0, so it is started, driven to 1 and stopped before part
        // 1 begins.
        if (m_last == -1) {
            // The first action was skipped over: run it completely.
            m_pActions[0]->startWithTarget(m_pTarget);
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        } else if (m_last == 0) {
            m_pActions[0]->update(1.0f);
            m_pActions[0]->stop();
        }
    } else if (m_last == 1) {
        // Time runs backwards (under a reverse-time action).
        m_pActions[1]->update(0.0f);
        m_pActions[1]->stop();
    }

    // A finished part is not updated again while time stays in its range.
    if (found == m_last && m_pActions[found]->isDone()) {
        return;
    }
    if (found != m_last) {
        // A part is started only when time first enters its range.
        m_pActions[found]->startWithTarget(m_pTarget);
    }
    m_pActions[found]->update(newT);
    m_last = found;
}

CCActionInterval* CCSequence::reverse() {
    // The order is swapped, so the reversed sequence plays the reversed second part first.
    CCFiniteTimeAction* second = m_pActions[1]->reverse();
    CCFiniteTimeAction* first = m_pActions[0]->reverse();
    if (first == nullptr || second == nullptr) {
        return nullptr;
    }
    return CCSequence::createWithTwoActions(second, first);
}

// ---------------------------------------------------------------------------------------------
// CCSpawn

CCSpawn::CCSpawn() : m_pOne(nullptr), m_pTwo(nullptr) {}

// Releases both parts, which may be the padded sequences built in initWithTwoActions.
CCSpawn::~CCSpawn() {
    if (m_pOne != nullptr) {
        m_pOne->release();
    }
    if (m_pTwo != nullptr) {
        m_pTwo->release();
    }
}

CCSpawn* CCSpawn::createWithTwoActions(CCFiniteTimeAction* action1, CCFiniteTimeAction* action2) {
    if (action1 == nullptr || action2 == nullptr) {
        CCLog("q2d: CCSpawn: a part is null");
        return nullptr;
    }
    auto* spawn = new CCSpawn();
    spawn->initWithTwoActions(action1, action2);
    spawn->autorelease();
    return spawn;
}

CCSpawn* CCSpawn::create(CCFiniteTimeAction* action1, ...) {
    va_list args;
    va_start(args, action1);
    CCSpawn* spawn = createWithVariableList(action1, args);
    va_end(args);
    return spawn;
}

CCSpawn* CCSpawn::createWithVariableList(CCFiniteTimeAction* action1, va_list args) {
    return chainList<CCSpawn>(action1, args);
}

CCSpawn* CCSpawn::create(CCArray* arrayOfActions) { return chainArray<CCSpawn>(arrayOfActions); }

bool CCSpawn::initWithTwoActions(CCFiniteTimeAction* action1, CCFiniteTimeAction* action2) {
    if (action1 == nullptr || action2 == nullptr) {
        CCLog("q2d: CCSpawn: a part is null");
        return false;
    }
    const float d1 = action1->getDuration();
    const float d2 = action2->getDuration();
    // The duration is the longer of the two parts.
    initWithDuration(d1 > d2 ? d1 : d2);

    // The shorter part waits out the difference, holding its final state.
    CCFiniteTimeAction* one = action1;
    CCFiniteTimeAction* two = action2;
    if (d1 > d2) {
        // Example: parts of 2 and 0.5 make the second part Seq(action2, Delay 1.5), so both parts
        // last 2.
        two = CCSequence::createWithTwoActions(action2, CCDelayTime::create(d1 - d2));
    } else if (d1 < d2) {
        one = CCSequence::createWithTwoActions(action1, CCDelayTime::create(d2 - d1));
    }
    ccRetainAssign(m_pOne, one);
    ccRetainAssign(m_pTwo, two);
    return true;
}

CCObject* CCSpawn::copyWithZone(CCZone* zone) {
    CCCopyInto<CCSpawn> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithTwoActions(ccAutoreleasedCopy(m_pOne), ccAutoreleasedCopy(m_pTwo));
    return into.get();
}

void CCSpawn::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Both parts act on the same node from the same start.
    m_pOne->startWithTarget(target);
    m_pTwo->startWithTarget(target);
}

void CCSpawn::stop() {
    m_pOne->stop();
    m_pTwo->stop();
    CCActionInterval::stop();
}

// Both parts are padded to the spawn's duration, so the same t drives each of them.
void CCSpawn::update(float t) {
    if (m_pOne != nullptr) {
        m_pOne->update(t);
    }
    if (m_pTwo != nullptr) {
        m_pTwo->update(t);
    }
}

CCActionInterval* CCSpawn::reverse() {
    CCFiniteTimeAction* one = m_pOne->reverse();
    CCFiniteTimeAction* two = m_pTwo->reverse();
    // If either part cannot be reversed, the spawn has no reverse.
    if (one == nullptr || two == nullptr) {
        return nullptr;
    }
    return CCSpawn::createWithTwoActions(one, two);
}

// ---------------------------------------------------------------------------------------------
// CCRepeat

CCRepeat::CCRepeat()
    : m_uTimes(0), m_uTotal(0), m_fNextDt(0.0f), m_bActionInstant(false), m_pInnerAction(nullptr) {}

// Releases the inner action kept by initWithAction or setInnerAction.
CCRepeat::~CCRepeat() {
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->release();
    }
}

CCRepeat* CCRepeat::create(CCFiniteTimeAction* action, unsigned int times) {
    if (action == nullptr) {
        CCLog("q2d: CCRepeat: the action is null");
        return nullptr;
    }
    auto* repeat = new CCRepeat();
    repeat->initWithAction(action, times);
    repeat->autorelease();
    return repeat;
}

bool CCRepeat::initWithAction(CCFiniteTimeAction* action, unsigned int times) {
    if (action == nullptr) {
        CCLog("q2d: CCRepeat: the action is null");
        return false;
    }
    // Example: an inner action of 1 repeated 4 times gives 4. A count of 0 gives duration 0, which
    // becomes FLT_EPSILON.
    initWithDuration(action->getDuration() * static_cast<float>(times));
    m_uTimes = times;
    ccRetainAssign(m_pInnerAction, action);
    // Instant inner actions act inside the boundary loop of update, so the tail update is skipped
    // for them.
    m_bActionInstant = dynamic_cast<CCActionInstant*>(action) != nullptr;
    m_uTotal = 0;
    return true;
}

void CCRepeat::setInnerAction(CCFiniteTimeAction* action) {
    if (action != m_pInnerAction) {
        ccRetainAssign(m_pInnerAction, action);
    }
}

CCObject* CCRepeat::copyWithZone(CCZone* zone) {
    CCCopyInto<CCRepeat> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithAction(ccAutoreleasedCopy(m_pInnerAction), m_uTimes);
    return into.get();
}

void CCRepeat::startWithTarget(CCNode* target) {
    m_uTotal = 0;
    // The first boundary is one repetition's share of total progress, computed before the base
    // start. Example: 1 × 4 gives 0.25.
    m_fNextDt = m_pInnerAction->getDuration() / m_fDuration;
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeat::stop() {
    m_pInnerAction->stop();
    CCActionInterval::stop();
}

void CCRepeat::update(float t) {
    if (t < m_fNextDt) {
        // Still inside the first repetition. Example: t = 0.1 with 4 repetitions gives fmod(0.4,
        // 1) = 0.4.
        m_pInnerAction->update(std::fmod(t * static_cast<float>(m_uTimes), 1.0f));
        return;
    }
    const float share = m_pInnerAction->getDuration() / m_fDuration;
    // Each boundary crossed finishes a repetition and restarts the inner action. Example: a jump
    // to t = 0.6 crosses 0.25 and 0.5, leaving a total of 2 and the next boundary at 0.75.
    while (t > m_fNextDt && m_uTotal < m_uTimes) {
        m_pInnerAction->update(1.0f);
        m_uTotal++;
        m_pInnerAction->stop();
        m_pInnerAction->startWithTarget(m_pTarget);
        m_fNextDt += share;
    }
    // A last update of exactly 1 completes the count.
    if (t >= 1.0f && m_uTotal < m_uTimes) {
        m_uTotal++;
    }
    // An instant inner action has acted in the loop.
    if (!m_bActionInstant) {
        if (m_uTotal == m_uTimes) {
            m_pInnerAction->update(1.0f);
            m_pInnerAction->stop();
        } else {
            // The progress into the current repetition, as a share of one repetition.
            const float into = t - (m_fNextDt - share);
            m_pInnerAction->update(share > 0.0f ? into / share : 1.0f);
        }
    }
}

// Done is decided by the count of finished repetitions, not by elapsed time.
bool CCRepeat::isDone() { return m_uTotal == m_uTimes; }

CCActionInterval* CCRepeat::reverse() {
    CCFiniteTimeAction* inner = m_pInnerAction->reverse();
    // An inner action that cannot be reversed makes the repeat irreversible.
    return inner != nullptr ? CCRepeat::create(inner, m_uTimes) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CCRepeatForever

CCRepeatForever::CCRepeatForever() : m_pInnerAction(nullptr) {}

CCRepeatForever::~CCRepeatForever() {
    if (m_pInnerAction != nullptr) {
        m_pInnerAction->release();
    }
}

// There is no duration of its own. step drives the inner action directly.
CCRepeatForever* CCRepeatForever::create(CCActionInterval* action) {
    if (action == nullptr) {
        CCLog("q2d: CCRepeatForever: the action is null");
        return nullptr;
    }
    auto* repeat = new CCRepeatForever();
    repeat->initWithAction(action);
    repeat->autorelease();
    return repeat;
}

bool CCRepeatForever::initWithAction(CCActionInterval* action) {
    if (action == nullptr) {
        CCLog("q2d: CCRepeatForever: the action is null");
        return false;
    }
    ccRetainAssign(m_pInnerAction, action);
    return true;
}

void CCRepeatForever::setInnerAction(CCActionInterval* action) {
    if (action != m_pInnerAction) {
        ccRetainAssign(m_pInnerAction, action);
    }
}

CCObject* CCRepeatForever::copyWithZone(CCZone* zone) {
    CCCopyInto<CCRepeatForever> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithAction(ccAutoreleasedCopy(m_pInnerAction));
    return into.get();
}

void CCRepeatForever::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_pInnerAction->startWithTarget(target);
}

void CCRepeatForever::step(float dt) {
    // The inner action keeps its own clock, which is why this overrides step rather than update.
    m_pInnerAction->step(dt);
    if (m_pInnerAction->isDone()) {
        // The overshoot of one pass carries into the next.
        const float diff = m_pInnerAction->getElapsed() - m_pInnerAction->getDuration();
        m_pInnerAction->startWithTarget(m_pTarget);
        m_pInnerAction->step(0.0f);
        m_pInnerAction->step(diff);
    }
}

// The action never finishes by itself.
bool CCRepeatForever::isDone() { return false; }

CCActionInterval* CCRepeatForever::reverse() {
    CCActionInterval* inner = m_pInnerAction->reverse();
    return inner != nullptr ? CCRepeatForever::create(inner) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CCDelayTime

CCDelayTime* CCDelayTime::create(float d) {
    auto* delay = new CCDelayTime();
    delay->initWithDuration(d);
    delay->autorelease();
    return delay;
}

CCObject* CCDelayTime::copyWithZone(CCZone* zone) {
    CCCopyInto<CCDelayTime> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    return into.get();
}

void CCDelayTime::update(float t) {}

// A wait is its own inverse, so a fresh delay of the same length is returned.
CCActionInterval* CCDelayTime::reverse() { return CCDelayTime::create(m_fDuration); }

// ---------------------------------------------------------------------------------------------
// CCReverseTime

CCReverseTime::CCReverseTime() : m_pOther(nullptr) {}

CCReverseTime::~CCReverseTime() {
    if (m_pOther != nullptr) {
        m_pOther->release();
    }
}

CCReverseTime* CCReverseTime::create(CCFiniteTimeAction* action) {
    if (action == nullptr) {
        CCLog("q2d: CCReverseTime: the action is null");
        return nullptr;
    }
    auto* reverse = new CCReverseTime();
    reverse->initWithAction(action);
    reverse->autorelease();
    return reverse;
}

bool CCReverseTime::initWithAction(CCFiniteTimeAction* action) {
    if (action == nullptr) {
        CCLog("q2d: CCReverseTime: the action is null");
        return false;
    }
    // Keeps the inner action's length, so reversal does not change the timing.
    initWithDuration(action->getDuration());
    ccRetainAssign(m_pOther, action);
    return true;
}

CCObject* CCReverseTime::copyWithZone(CCZone* zone) {
    CCCopyInto<CCReverseTime> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithAction(ccAutoreleasedCopy(m_pOther));
    return into.get();
}

void CCReverseTime::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    m_pOther->startWithTarget(target);
}

void CCReverseTime::stop() {
    m_pOther->stop();
    CCActionInterval::stop();
}

void CCReverseTime::update(float t) {
    if (m_pOther != nullptr) {
        // Progress is mirrored. Example: t = 0.25 drives the inner action at 0.75.
        m_pOther->update(1.0f - t);
    }
}

CCActionInterval* CCReverseTime::reverse() {
    // Reversing a reversal gives back a copy of the original action.
    CCFiniteTimeAction* copy = ccAutoreleasedCopy(m_pOther);
    if (auto* interval = dynamic_cast<CCActionInterval*>(copy)) {
        return interval;
    }
    // An instant action: the same effect as an interval action.
    return CCSequence::createWithTwoActions(copy, ExtraAction::create());
}

// ---------------------------------------------------------------------------------------------
// CCTargetedAction

CCTargetedAction::CCTargetedAction() : m_pForcedTarget(nullptr), m_pAction(nullptr) {}

CCTargetedAction::~CCTargetedAction() {
    if (m_pForcedTarget != nullptr) {
        m_pForcedTarget->release();
    }
    if (m_pAction != nullptr) {
        m_pAction->release();
    }
}

CCTargetedAction* CCTargetedAction::create(CCNode* target, CCFiniteTimeAction* action) {
    if (action == nullptr) {
        CCLog("q2d: CCTargetedAction: the action is null");
        return nullptr;
    }
    auto* targeted = new CCTargetedAction();
    targeted->initWithTarget(target, action);
    targeted->autorelease();
    return targeted;
}

bool CCTargetedAction::initWithTarget(CCNode* target, CCFiniteTimeAction* action) {
    if (action == nullptr) {
        CCLog("q2d: CCTargetedAction: the action is null");
        return false;
    }
    initWithDuration(action->getDuration());
    // The forced target is kept alongside the action and may be null.
    ccRetainAssign(m_pForcedTarget, target);
    ccRetainAssign(m_pAction, action);
    return true;
}

void CCTargetedAction::setForcedTarget(CCNode* forcedTarget) {
    if (forcedTarget != m_pForcedTarget) {
        ccRetainAssign(m_pForcedTarget, forcedTarget);
    }
}

CCObject* CCTargetedAction::copyWithZone(CCZone* zone) {
    CCCopyInto<CCTargetedAction> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    // The forced target is shared, not copied.
    into.get()->initWithTarget(m_pForcedTarget, ccAutoreleasedCopy(m_pAction));
    return into.get();
}

void CCTargetedAction::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // The inner action runs on the forced target. The node passed in is stored only in the base
    // class.
    m_pAction->startWithTarget(m_pForcedTarget);
}

void CCTargetedAction::stop() { m_pAction->stop(); }

// Progress is passed through unchanged, because the durations match.
void CCTargetedAction::update(float t) { m_pAction->update(t); }

// ---------------------------------------------------------------------------------------------
// ExtraAction

ExtraAction* ExtraAction::create() {
    auto* action = new ExtraAction();
    action->autorelease();
    return action;
}

// The zone is ignored and the returned object is not autoreleased. The object has no state to
// copy.
CCObject* ExtraAction::copyWithZone(CCZone* zone) { return new ExtraAction(); }

void ExtraAction::startWithTarget(CCNode* target) { CCAction::startWithTarget(target); }

// The placeholder reverses to another placeholder.
ExtraAction* ExtraAction::reverse() { return ExtraAction::create(); }

}  // namespace q2d
