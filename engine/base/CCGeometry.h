#pragma once
// The engine's 2D value types: points, sizes and rectangles. Plain values without state;
// comparisons use the tolerance FLT_EPSILON.
#include <cfloat>

namespace q2d {

class CCSize;

class CCPoint {
public:
    float x;
    float y;

    constexpr CCPoint() : x(0.0f), y(0.0f) {}
    constexpr CCPoint(float x_, float y_) : x(x_), y(y_) {}
    constexpr CCPoint(const CCPoint& other) = default;
    CCPoint(const CCSize& size);

    CCPoint& operator=(const CCPoint& other) = default;
    CCPoint& operator=(const CCSize& size);

    CCPoint operator+(const CCPoint& right) const { return CCPoint(x + right.x, y + right.y); }
    CCPoint operator-(const CCPoint& right) const { return CCPoint(x - right.x, y - right.y); }
    CCPoint operator-() const { return CCPoint(-x, -y); }
    CCPoint operator*(float a) const { return CCPoint(x * a, y * a); }
    CCPoint operator/(float a) const { return CCPoint(x / a, y / a); }

    void setPoint(float x_, float y_) {
        x = x_;
        y = y_;
    }
    // Both differences below FLT_EPSILON.
    bool equals(const CCPoint& target) const;
    // Each coordinate of target within [own - variance, own + variance].
    bool fuzzyEquals(const CCPoint& target, float variance) const;

    float getLength() const;
    float dot(const CCPoint& other) const { return x * other.x + y * other.y; }
    float cross(const CCPoint& other) const { return x * other.y - y * other.x; }
    // The point scaled to length 1; (1, 0) for the zero vector.
    CCPoint normalize() const;

    // atan2(y, x) in radians.
    float getAngle() const;
    // Signed angle from this vector to other, in radians; 0 below FLT_EPSILON.
    float getAngle(const CCPoint& other) const;
    // Rotated counter-clockwise about pivot by angle (radians).
    CCPoint rotateByAngle(const CCPoint& pivot, float angle) const;
    CCPoint unrotate(const CCPoint& other) const { return CCPoint(x * other.x + y * other.y, y * other.x - x * other.y); }

    static CCPoint forAngle(float a);
};

class CCSize {
public:
    float width;
    float height;

    constexpr CCSize() : width(0.0f), height(0.0f) {}
    constexpr CCSize(float w, float h) : width(w), height(h) {}
    constexpr CCSize(const CCSize& other) = default;
    constexpr CCSize(const CCPoint& point) : width(point.x), height(point.y) {}

    CCSize& operator=(const CCSize& other) = default;
    CCSize& operator=(const CCPoint& point) {
        setSize(point.x, point.y);
        return *this;
    }

    CCSize operator+(const CCSize& right) const { return CCSize(width + right.width, height + right.height); }
    CCSize operator-(const CCSize& right) const { return CCSize(width - right.width, height - right.height); }
    CCSize operator*(float a) const { return CCSize(width * a, height * a); }
    CCSize operator/(float a) const { return CCSize(width / a, height / a); }

    void setSize(float w, float h) {
        width = w;
        height = h;
    }
    bool equals(const CCSize& target) const;
};

inline CCPoint::CCPoint(const CCSize& size) : x(size.width), y(size.height) {}
inline CCPoint& CCPoint::operator=(const CCSize& size) {
    setPoint(size.width, size.height);
    return *this;
}

// Origin then size. Negative extents are kept as they are.
class CCRect {
public:
    CCPoint origin;
    CCSize size;

    constexpr CCRect() = default;
    constexpr CCRect(float x, float y, float width, float height) : origin(x, y), size(width, height) {}
    constexpr CCRect(const CCRect& other) = default;

    CCRect& operator=(const CCRect& other) = default;
    void setRect(float x, float y, float width, float height) {
        origin.setPoint(x, y);
        size.setSize(width, height);
    }

    float getMinX() const { return origin.x; }
    float getMidX() const;
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const;
    float getMaxY() const { return origin.y + size.height; }

    bool equals(const CCRect& rect) const;
    // Edges included.
    bool containsPoint(const CCPoint& point) const;
    // Rectangles that only touch intersect.
    bool intersectsRect(const CCRect& rect) const;
};

// Each unit that includes this header gets its own constant copies.
constexpr CCPoint CCPointZero{};
constexpr CCSize CCSizeZero{};
constexpr CCRect CCRectZero{};

}  // namespace q2d
