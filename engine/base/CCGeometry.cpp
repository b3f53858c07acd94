/*
 * Implements the comparisons and vector math of the 2D value types. equals uses an absolute
 * FLT_EPSILON tolerance on each coordinate, while fuzzyEquals takes the caller's tolerance. Angles
 * are in radians.
 */
#include "engine/base/CCGeometry.h"

#include <cmath>

namespace q2d {

bool CCPoint::equals(const CCPoint& target) const {
    return std::fabs(x - target.x) < FLT_EPSILON && std::fabs(y - target.y) < FLT_EPSILON;
}

// Bounds are inclusive: with x = 1 and variance 0.5, any target.x from 0.5 to 1.5 passes.
bool CCPoint::fuzzyEquals(const CCPoint& target, float variance) const {
    return x - variance <= target.x && target.x <= x + variance && y - variance <= target.y &&
           target.y <= y + variance;
}

float CCPoint::getLength() const { return std::sqrt(x * x + y * y); }

// Returns (1, 0) for the zero vector instead of dividing by zero, so getAngle(other) treats a zero
// vector as pointing along x.
CCPoint CCPoint::normalize() const {
    float length = getLength();
    if (length == 0.0f) return CCPoint(1.0f, 0.0f);
    return *this / length;
}

float CCPoint::getAngle() const { return std::atan2(y, x); }

// After normalizing, cross and dot are the sine and cosine of the angle, so atan2 gives a value in
// [-pi, pi]. For example, (1,0) to (0,1) gives cross 1, dot 0 and pi/2.
float CCPoint::getAngle(const CCPoint& other) const {
    CCPoint a2 = normalize();
    CCPoint b2 = other.normalize();
    float angle = std::atan2(a2.cross(b2), a2.dot(b2));
    if (std::fabs(angle) < FLT_EPSILON) return 0.0f;
    return angle;
}

// Shifts into coordinates relative to pivot, applies the rotation matrix and shifts back. (2,1)
// about (1,1) by pi/2 gives about (1,2).
CCPoint CCPoint::rotateByAngle(const CCPoint& pivot, float angle) const {
    float c = std::cos(angle);
    float s = std::sin(angle);
    float dx = x - pivot.x;
    float dy = y - pivot.y;
    return CCPoint(pivot.x + (c * dx - s * dy), pivot.y + (s * dx + c * dy));
}

CCPoint CCPoint::forAngle(float a) { return CCPoint(std::cos(a), std::sin(a)); }

bool CCSize::equals(const CCSize& target) const {
    return std::fabs(width - target.width) < FLT_EPSILON && std::fabs(height - target.height) < FLT_EPSILON;
}

float CCRect::getMidX() const { return static_cast<float>(origin.x + size.width / 2.0); }

float CCRect::getMidY() const { return static_cast<float>(origin.y + size.height / 2.0); }

bool CCRect::equals(const CCRect& rect) const { return origin.equals(rect.origin) && size.equals(rect.size); }

bool CCRect::containsPoint(const CCPoint& point) const {
    return point.x >= getMinX() && point.x <= getMaxX() && point.y >= getMinY() && point.y <= getMaxY();
}

// The rectangles are disjoint only when one lies wholly to one side of the other; strict
// comparisons make shared edges count as overlap.
bool CCRect::intersectsRect(const CCRect& rect) const {
    return !(getMaxX() < rect.getMinX() || rect.getMaxX() < getMinX() || getMaxY() < rect.getMinY() ||
             rect.getMaxY() < getMinY());
}

}  // namespace q2d
