/*
 * Moves a node along a cardinal spline through an array of points. CCPointArray keeps each point
 * as its own allocation in a heap vector and frees them all whenever the vector is replaced. The
 * To action retains the array and splits the duration into equal slices per segment at start. On
 * each update it evaluates ccCardinalSplineAt on the four points around the current segment, then
 * places the node through updatePosition, which the By variant overrides to add the start
 * position.
 */
#include "engine/actions/CCActionCatmullRom.h"

#include <algorithm>

#include "engine/actions/CCActionCopy.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// ---------------------------------------------------------------------------------------------
// CCPointArray

CCPointArray::CCPointArray() : m_pControlPoints(new std::vector<CCPoint*>()) {}

CCPointArray::~CCPointArray() { freePoints(); }

// Deletes every point and then the vector, and nulls the pointer, so a second call returns early.
void CCPointArray::freePoints() {
    if (m_pControlPoints == nullptr) {
        return;
    }
    for (CCPoint* point : *m_pControlPoints) {
        delete point;
    }
    delete m_pControlPoints;
    m_pControlPoints = nullptr;
}

CCPointArray* CCPointArray::create(unsigned int capacity) {
    auto* points = new CCPointArray();
    points->initWithCapacity(capacity);
    points->autorelease();
    return points;
}

// The capacity is ignored; existing points are freed and an empty vector takes their place.
bool CCPointArray::initWithCapacity(unsigned int capacity) {
    freePoints();
    m_pControlPoints = new std::vector<CCPoint*>();
    return true;
}

void CCPointArray::addControlPoint(const CCPoint& controlPoint) {
    m_pControlPoints->push_back(new CCPoint(controlPoint));
}

// An index equal to the count appends at the end; a larger one is logged and the array is left
// unchanged.
void CCPointArray::insertControlPoint(const CCPoint& controlPoint, unsigned int index) {
    if (index > m_pControlPoints->size()) {
        CCLog("q2d: CCPointArray::insertControlPoint: index %u beyond the count %zu", index,
              m_pControlPoints->size());
        return;
    }
    m_pControlPoints->insert(m_pControlPoints->begin() + index, new CCPoint(controlPoint));
}

void CCPointArray::replaceControlPoint(const CCPoint& controlPoint, unsigned int index) {
    if (index >= m_pControlPoints->size()) {
        CCLog("q2d: CCPointArray::replaceControlPoint: index %u out of range (count %zu)", index,
              m_pControlPoints->size());
        return;
    }
    *(*m_pControlPoints)[index] = controlPoint;
}

void CCPointArray::removeControlPointAtIndex(unsigned int index) {
    if (index >= m_pControlPoints->size()) {
        CCLog("q2d: CCPointArray::removeControlPointAtIndex: index %u out of range (count %zu)", index,
              m_pControlPoints->size());
        return;
    }
    delete (*m_pControlPoints)[index];
    m_pControlPoints->erase(m_pControlPoints->begin() + index);
}

CCPoint CCPointArray::getControlPointAtIndex(unsigned int index) {
    if (m_pControlPoints->empty()) {
        CCLog("q2d: CCPointArray::getControlPointAtIndex: the array is empty");
        return CCPointZero;
    }
    // Indexes past the end are clamped, e.g. index 5 of four points returns point 3; the spline
    // update relies on this to read p + 1 and p + 2 on the last segments.
    const auto last = static_cast<unsigned int>(m_pControlPoints->size() - 1);
    return *(*m_pControlPoints)[std::min(index, last)];
}

unsigned int CCPointArray::count() { return static_cast<unsigned int>(m_pControlPoints->size()); }

CCPointArray* CCPointArray::reverse() {
    auto* reversed = new std::vector<CCPoint*>();
    reversed->reserve(m_pControlPoints->size());
    for (auto it = m_pControlPoints->rbegin(); it != m_pControlPoints->rend(); ++it) {
        reversed->push_back(new CCPoint(**it));
    }
    CCPointArray* result = CCPointArray::create(0);
    result->setControlPoints(reversed);
    return result;
}

// Swaps point values, pairing i with n - 1 - i; an odd count leaves the middle point in place.
void CCPointArray::reverseInline() {
    const size_t n = m_pControlPoints->size();
    for (size_t i = 0; i < n / 2; ++i) {
        std::swap(*(*m_pControlPoints)[i], *(*m_pControlPoints)[n - 1 - i]);
    }
}

// The zone is ignored; setControlPoints frees the vector that initWithCapacity made and takes the
// copied points, and the caller owns the returned array.
CCObject* CCPointArray::copyWithZone(CCZone* zone) {
    auto* points = new std::vector<CCPoint*>();
    points->reserve(m_pControlPoints->size());
    for (CCPoint* point : *m_pControlPoints) {
        points->push_back(new CCPoint(*point));
    }
    auto* copy = new CCPointArray();
    copy->initWithCapacity(10);
    copy->setControlPoints(points);
    return copy;
}

void CCPointArray::setControlPoints(std::vector<CCPoint*>* controlPoints) {
    // Passing back the current vector must not free it, and a null one becomes an empty vector so
    // the other members can dereference the pointer without checks.
    if (controlPoints == m_pControlPoints) {
        return;
    }
    freePoints();
    m_pControlPoints = controlPoints != nullptr ? controlPoints : new std::vector<CCPoint*>();
}

// ---------------------------------------------------------------------------------------------
// ccCardinalSplineAt

CCPoint ccCardinalSplineAt(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, float tension,
                           float t) {
    // Hermite weights with end tangents scaled by s: at t = 0 they are 0, 1, 0, 0 and at t = 1
    // they are 0, 0, 1, 0, so the segment runs from p1 to p2. A tension of 1 makes s zero, so p0
    // and p3 are ignored.
    const float t2 = t * t;
    const float t3 = t2 * t;
    const float s = (1.0f - tension) / 2.0f;

    const float b1 = s * (2.0f * t2 - t3 - t);
    const float b2 = s * (t2 - t3) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    const float b3 = s * (t3 - 2.0f * t2 + t) + (3.0f * t2 - 2.0f * t3);
    const float b4 = s * (t3 - t2);

    const float x = p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4;
    const float y = p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4;
    return CCPoint(x, y);
}

// ---------------------------------------------------------------------------------------------
// CCCardinalSplineTo

CCCardinalSplineTo::CCCardinalSplineTo() : m_pPoints(nullptr), m_fDeltaT(0.0f), m_fTension(0.0f) {}

CCCardinalSplineTo::~CCCardinalSplineTo() {
    if (m_pPoints != nullptr) {
        m_pPoints->release();
    }
}

CCCardinalSplineTo* CCCardinalSplineTo::create(float duration, CCPointArray* points, float tension) {
    auto* action = new CCCardinalSplineTo();
    if (!action->initWithDuration(duration, points, tension)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Fails only on a null array, which is retained rather than copied.
bool CCCardinalSplineTo::initWithDuration(float duration, CCPointArray* points, float tension) {
    if (points == nullptr) {
        CCLog("q2d: CCCardinalSplineTo: the point array is null");
        return false;
    }
    CCActionInterval::initWithDuration(duration);
    setPoints(points);
    m_fTension = tension;
    return true;
}

void CCCardinalSplineTo::setPoints(CCPointArray* points) { ccRetainAssign(m_pPoints, points); }

CCObject* CCCardinalSplineTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCardinalSplineTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    // The points are shared, not copied.
    into.get()->initWithDuration(m_fDuration, m_pPoints, m_fTension);
    return into.get();
}

void CCCardinalSplineTo::startWithTarget(CCNode* target) {
    CCActionInterval::startWithTarget(target);
    // Each of the count - 1 segments gets an equal share of time, e.g. five points give 0.25;
    // fewer than two points leave 0, which update treats as nothing to do.
    const unsigned int count = m_pPoints != nullptr ? m_pPoints->count() : 0;
    if (count < 2) {
        CCLog("q2d: CCCardinalSplineTo: %u control points, at least two are needed", count);
        m_fDeltaT = 0.0f;
    } else {
        m_fDeltaT = 1.0f / static_cast<float>(count - 1);
    }
    // The baseline for outside moves is reset and the offset cleared, so a restarted action does
    // not inherit the last run's drift.
    if (target != nullptr) {
        m_previousPosition = target->getPosition();
    }
    m_accumulatedDiff = CCPointZero;
}

void CCCardinalSplineTo::update(float time) {
    if (m_pTarget == nullptr || m_pPoints == nullptr || m_pPoints->count() < 2 || m_fDeltaT <= 0.0f) {
        return;
    }
    unsigned int p = 0;
    float lt = 0.0f;
    // At time 1, pp1 and pp2 are both the clamped last point and lt is 1, so the node ends exactly
    // on it. Otherwise p is the segment and lt the fraction through it, e.g. time 0.6 over five
    // points gives p = 2 and lt = (0.6 - 0.5) / 0.25 = 0.4.
    if (time == 1.0f) {
        p = m_pPoints->count() - 1;
        lt = 1.0f;
    } else {
        p = static_cast<unsigned int>(time / m_fDeltaT);
        lt = (time - m_fDeltaT * static_cast<float>(p)) / m_fDeltaT;
    }

    // The first segment starts from its own first point (an open spline).
    const CCPoint pp0 = m_pPoints->getControlPointAtIndex(p == 0 ? 0 : p - 1);
    const CCPoint pp1 = m_pPoints->getControlPointAtIndex(p);
    const CCPoint pp2 = m_pPoints->getControlPointAtIndex(p + 1);
    const CCPoint pp3 = m_pPoints->getControlPointAtIndex(p + 2);
    CCPoint newPos = ccCardinalSplineAt(pp0, pp1, pp2, pp3, m_fTension, lt);

    // A move made from outside shifts the rest of the path.
    const CCPoint diff = m_pTarget->getPosition() - m_previousPosition;
    if (diff.x != 0.0f || diff.y != 0.0f) {
        m_accumulatedDiff = m_accumulatedDiff + diff;
    }
    newPos = newPos + m_accumulatedDiff;
    updatePosition(newPos);
}

void CCCardinalSplineTo::updatePosition(const CCPoint& newPos) {
    m_pTarget->setPosition(newPos);
    m_previousPosition = newPos;
}

CCActionInterval* CCCardinalSplineTo::reverse() {
    return CCCardinalSplineTo::create(m_fDuration, m_pPoints->reverse(), m_fTension);
}

// ---------------------------------------------------------------------------------------------
// CCCardinalSplineBy

CCCardinalSplineBy* CCCardinalSplineBy::create(float duration, CCPointArray* points, float tension) {
    auto* action = new CCCardinalSplineBy();
    if (!action->initWithDuration(duration, points, tension)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

CCObject* CCCardinalSplineBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCardinalSplineBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_pPoints, m_fTension);
    return into.get();
}

// The base call runs first, so its reset happens before the start position that updatePosition
// adds to every spline point is recorded.
void CCCardinalSplineBy::startWithTarget(CCNode* target) {
    CCCardinalSplineTo::startWithTarget(target);
    if (target != nullptr) {
        m_startPosition = target->getPosition();
    }
}

void CCCardinalSplineBy::updatePosition(const CCPoint& newPos) {
    const CCPoint position = newPos + m_startPosition;
    m_pTarget->setPosition(position);
    m_previousPosition = position;
}

// This method owns the copy and either autoreleases or releases it; an empty array yields an
// action that does nothing.
CCActionInterval* CCCardinalSplineBy::reverse() {
    auto* copy = static_cast<CCPointArray*>(m_pPoints->copy());
    const unsigned int n = copy->count();
    if (n == 0) {
        copy->autorelease();
        return CCCardinalSplineBy::create(m_fDuration, copy, m_fTension);
    }

    // Absolute steps become differences between neighbours.
    CCPoint p = copy->getControlPointAtIndex(0);
    for (unsigned int i = 1; i < n; ++i) {
        const CCPoint current = copy->getControlPointAtIndex(i);
        copy->replaceControlPoint(current - p, i);
        p = current;
    }

    // Reversed, the example is (0,20), (10,0), (0,0).
    CCPointArray* reversed = copy->reverse();
    copy->release();

    // The path now starts where the forward one ends.
    p = reversed->getControlPointAtIndex(n - 1);
    reversed->removeControlPointAtIndex(n - 1);
    p = -p;
    reversed->insertControlPoint(p, 0);
    for (unsigned int i = 1; i < n; ++i) {
        const CCPoint current = -reversed->getControlPointAtIndex(i);
        const CCPoint absolute = current + p;
        reversed->replaceControlPoint(absolute, i);
        p = absolute;
    }
    return CCCardinalSplineBy::create(m_fDuration, reversed, m_fTension);
}

// ---------------------------------------------------------------------------------------------
// Catmull-Rom

CCCatmullRomTo* CCCatmullRomTo::create(float dt, CCPointArray* points) {
    auto* action = new CCCatmullRomTo();
    if (!action->initWithDuration(dt, points)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Catmull-Rom is the cardinal spline with the tension fixed at 0.5.
bool CCCatmullRomTo::initWithDuration(float dt, CCPointArray* points) {
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomTo::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCatmullRomTo> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_pPoints);
    return into.get();
}

CCCatmullRomBy* CCCatmullRomBy::create(float dt, CCPointArray* points) {
    auto* action = new CCCatmullRomBy();
    if (!action->initWithDuration(dt, points)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

// Only initialization is redirected, so positioning and reverse come from CCCardinalSplineBy, and
// reverse returns a CCCardinalSplineBy.
bool CCCatmullRomBy::initWithDuration(float dt, CCPointArray* points) {
    return CCCardinalSplineTo::initWithDuration(dt, points, 0.5f);
}

CCObject* CCCatmullRomBy::copyWithZone(CCZone* zone) {
    CCCopyInto<CCCatmullRomBy> into(zone);
    CCActionInterval::copyWithZone(into.zone());
    into.get()->initWithDuration(m_fDuration, m_pPoints);
    return into.get();
}

}  // namespace q2d
