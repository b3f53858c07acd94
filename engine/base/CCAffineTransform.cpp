/*
 * Builds, applies, composes, compares and inverts 2 by 3 affine transforms and expands them into
 * GL matrices. Each function keeps no state: it reads its arguments and returns a new value or,
 * for the GL form, fills the caller's array.
 */
#include "engine/base/CCAffineTransform.h"

#include <algorithm>
#include <cmath>

namespace q2d {

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return CCAffineTransform{a, b, c, d, tx, ty};
}

CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
    // Double precision keeps deep node chains from drifting.
    double x = static_cast<double>(t.a) * point.x + static_cast<double>(t.c) * point.y + t.tx;
    double y = static_cast<double>(t.b) * point.x + static_cast<double>(t.d) * point.y + t.ty;
    return CCPoint(static_cast<float>(x), static_cast<float>(y));
}

// A size is a direction, not a position, so the translation tx, ty is left out.
CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t) {
    double w = static_cast<double>(t.a) * size.width + static_cast<double>(t.c) * size.height;
    double h = static_cast<double>(t.b) * size.width + static_cast<double>(t.d) * size.height;
    return CCSize(static_cast<float>(w), static_cast<float>(h));
}

CCAffineTransform CCAffineTransformMakeIdentity() { return __CCAffineTransformMake(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f); }

// Maps all four corners because rotation or flipping can put any of them at an extreme: a quarter
// turn (a 0, b 1, c -1, d 0) sends rect (0, 0, 2, 1) to corners spanning x -1..0 and y 0..2,
// giving (-1, 0, 1, 2).
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& anAffineTransform) {
    float top = rect.getMinY();
    float left = rect.getMinX();
    float right = rect.getMaxX();
    float bottom = rect.getMaxY();

    CCPoint p1 = __CCPointApplyAffineTransform(CCPoint(left, top), anAffineTransform);
    CCPoint p2 = __CCPointApplyAffineTransform(CCPoint(right, top), anAffineTransform);
    CCPoint p3 = __CCPointApplyAffineTransform(CCPoint(left, bottom), anAffineTransform);
    CCPoint p4 = __CCPointApplyAffineTransform(CCPoint(right, bottom), anAffineTransform);

    float minX = std::min({p1.x, p2.x, p3.x, p4.x});
    float maxX = std::max({p1.x, p2.x, p3.x, p4.x});
    float minY = std::min({p1.y, p2.y, p3.y, p4.y});
    float maxY = std::max({p1.y, p2.y, p3.y, p4.y});
    return CCRect(minX, minY, maxX - minX, maxY - minY);
}

// Translates in the transform's own axes: the offset is mapped by a, b, c, d before it is added,
// so with a scale of 2 a translate of 1 moves tx by 2.
CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty) {
    return __CCAffineTransformMake(t.a, t.b, t.c, t.d, t.tx + t.a * tx + t.c * ty, t.ty + t.b * tx + t.d * ty);
}

// The new linear part is t's a, b, c, d times the rotation, so the rotation acts on a point before
// t does; the translation is untouched.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& t, float anAngle) {
    float s = std::sin(anAngle);
    float k = std::cos(anAngle);
    return __CCAffineTransformMake(t.a * k + t.c * s, t.b * k + t.d * s, t.c * k - t.a * s, t.d * k - t.b * s, t.tx,
                                   t.ty);
}

CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy) {
    return __CCAffineTransformMake(t.a * sx, t.b * sx, t.c * sy, t.d * sy, t.tx, t.ty);
}

// A point goes through t1 first, then t2: a scale by 2 concatenated with a translate by (5, 0)
// maps (1, 0) to (7, 0).
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return __CCAffineTransformMake(t1.a * t2.a + t1.b * t2.c, t1.a * t2.b + t1.b * t2.d,
                                   t1.c * t2.a + t1.d * t2.c, t1.c * t2.b + t1.d * t2.d,
                                   t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty);
}

bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2) {
    return t1.a == t2.a && t1.b == t2.b && t1.c == t2.c && t1.d == t2.d && t1.tx == t2.tx && t1.ty == t2.ty;
}

CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t) {
    float determinant = 1.0f / (t.a * t.d - t.b * t.c);
    return __CCAffineTransformMake(determinant * t.d, -determinant * t.b, -determinant * t.c, determinant * t.a,
                                   determinant * (t.c * t.ty - t.d * t.tx), determinant * (t.b * t.tx - t.a * t.ty));
}

// Zeroes the matrix, then puts the linear part in the top-left 2 by 2, the translation in elements
// 12 and 13, and 1 on the z and w diagonal.
void ccAffineTransformToGL(const CCAffineTransform& t, float m[16]) {
    std::fill(m, m + 16, 0.0f);
    m[0] = t.a;
    m[1] = t.b;
    m[4] = t.c;
    m[5] = t.d;
    m[10] = 1.0f;
    m[12] = t.tx;
    m[13] = t.ty;
    m[15] = 1.0f;
}

}  // namespace q2d
