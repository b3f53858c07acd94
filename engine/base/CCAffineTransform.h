#pragma once
// 2 by 3 affine transforms: a point (x, y) maps to (a*x + c*y + tx, b*x + d*y + ty).
#include "engine/base/CCGeometry.h"

namespace q2d {

struct CCAffineTransform {
    float a, b, c, d;
    float tx, ty;
};

CCAffineTransform __CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty);
CCPoint __CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t);
CCSize __CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t);

inline CCAffineTransform CCAffineTransformMake(float a, float b, float c, float d, float tx, float ty) {
    return __CCAffineTransformMake(a, b, c, d, tx, ty);
}
inline CCPoint CCPointApplyAffineTransform(const CCPoint& point, const CCAffineTransform& t) {
    return __CCPointApplyAffineTransform(point, t);
}
inline CCSize CCSizeApplyAffineTransform(const CCSize& size, const CCAffineTransform& t) {
    return __CCSizeApplyAffineTransform(size, t);
}

constexpr CCAffineTransform CCAffineTransformIdentity{1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

CCAffineTransform CCAffineTransformMakeIdentity();
// The axis-aligned box around the four transformed corners.
CCRect CCRectApplyAffineTransform(const CCRect& rect, const CCAffineTransform& anAffineTransform);

CCAffineTransform CCAffineTransformTranslate(const CCAffineTransform& t, float tx, float ty);
// Angle in radians.
CCAffineTransform CCAffineTransformRotate(const CCAffineTransform& aTransform, float anAngle);
CCAffineTransform CCAffineTransformScale(const CCAffineTransform& t, float sx, float sy);
// t1 first, then t2.
CCAffineTransform CCAffineTransformConcat(const CCAffineTransform& t1, const CCAffineTransform& t2);
// Exact comparison of all six values.
bool CCAffineTransformEqualToTransform(const CCAffineTransform& t1, const CCAffineTransform& t2);
// A singular transform gives infinities; callers that may meet one (scale 0) must cope.
CCAffineTransform CCAffineTransformInvert(const CCAffineTransform& t);

// The column-major 4 by 4 GL matrix of the transform.
void ccAffineTransformToGL(const CCAffineTransform& t, float m[16]);

}  // namespace q2d
