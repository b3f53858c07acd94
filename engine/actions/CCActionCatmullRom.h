#pragma once
// Cardinal splines: an array of control points, the segment evaluation and the actions that move
// a node along a spline (Catmull-Rom being the spline of tension 0.5).
#include <vector>

#include "engine/actions/CCActionInterval.h"

namespace q2d {

// An ordered array of points that it owns.
class CCPointArray : public CCObject {
public:
    CCPointArray();
    ~CCPointArray() override;

    // The capacity is not used.
    static CCPointArray* create(unsigned int capacity);
    bool initWithCapacity(unsigned int capacity);

    // Appends a copy.
    void addControlPoint(const CCPoint& controlPoint);
    // Inserts a copy before the index (at most the count).
    void insertControlPoint(const CCPoint& controlPoint, unsigned int index);
    void replaceControlPoint(const CCPoint& controlPoint, unsigned int index);
    void removeControlPointAtIndex(unsigned int index);
    // The point at min(index, count - 1); the zero point (logged) when the array is empty.
    CCPoint getControlPointAtIndex(unsigned int index);
    unsigned int count();

    // A new autoreleased array with the points in reverse order.
    CCPointArray* reverse();
    void reverseInline();

    // The copy ignores the zone: a new array (not autoreleased) with copies of the points.
    CCObject* copyWithZone(CCZone* zone) override;

    const std::vector<CCPoint*>* getControlPoints() { return m_pControlPoints; }
    // Frees the current points and takes ownership of the given ones.
    void setControlPoints(std::vector<CCPoint*>* controlPoints);

private:
    void freePoints();

    std::vector<CCPoint*>* m_pControlPoints;
};

// The point at t (0 to 1) on the cardinal spline segment from p1 to p2.
CCPoint ccCardinalSplineAt(const CCPoint& p0, const CCPoint& p1, const CCPoint& p2, const CCPoint& p3, float tension,
                           float t);

// Moves the node through the control points. A spline of fewer than two points does nothing.
class CCCardinalSplineTo : public CCActionInterval {
public:
    CCCardinalSplineTo();
    ~CCCardinalSplineTo() override;

    static CCCardinalSplineTo* create(float duration, CCPointArray* points, float tension);
    bool initWithDuration(float duration, CCPointArray* points, float tension);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    void update(float time) override;
    CCActionInterval* reverse() override;
    virtual void updatePosition(const CCPoint& newPos);

    CCPointArray* getPoints() { return m_pPoints; }
    void setPoints(CCPointArray* points);

protected:
    CCPointArray* m_pPoints;
    float m_fDeltaT;
    float m_fTension;
    CCPoint m_previousPosition;
    CCPoint m_accumulatedDiff;
};

// The control points are relative to the node's position at start.
class CCCardinalSplineBy : public CCCardinalSplineTo {
public:
    static CCCardinalSplineBy* create(float duration, CCPointArray* points, float tension);

    CCObject* copyWithZone(CCZone* zone) override;
    void startWithTarget(CCNode* target) override;
    // Retraces the path backwards from where it ends.
    CCActionInterval* reverse() override;
    void updatePosition(const CCPoint& newPos) override;

protected:
    CCPoint m_startPosition;
};

class CCCatmullRomTo : public CCCardinalSplineTo {
public:
    static CCCatmullRomTo* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);

    CCObject* copyWithZone(CCZone* zone) override;
};

class CCCatmullRomBy : public CCCardinalSplineBy {
public:
    static CCCatmullRomBy* create(float dt, CCPointArray* points);
    bool initWithDuration(float dt, CCPointArray* points);

    CCObject* copyWithZone(CCZone* zone) override;
};

}  // namespace q2d
