#pragma once
// Free functions over points: vector arithmetic, angles, clamping and line intersection.
#include "engine/base/CCGeometry.h"

namespace q2d {

inline float ccpLength(const CCPoint& v) { return v.getLength(); }
inline float ccpDistance(const CCPoint& v1, const CCPoint& v2) { return (v1 - v2).getLength(); }
// (1, 0) for the zero vector.
inline CCPoint ccpNormalize(const CCPoint& v) { return v.normalize(); }
inline CCPoint ccpForAngle(float a) { return CCPoint::forAngle(a); }
inline float ccpToAngle(const CCPoint& v) { return v.getAngle(); }
inline CCPoint ccpFromSize(const CCSize& s) { return CCPoint(s.width, s.height); }
inline CCPoint ccpCompMult(const CCPoint& a, const CCPoint& b) { return CCPoint(a.x * b.x, a.y * b.y); }
CCPoint ccpCompOp(const CCPoint& p, float (*opFunc)(float));
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha);
bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance);
// Unsigned angle between the two vectors, in radians.
float ccpAngle(const CCPoint& a, const CCPoint& b);
// Signed angle from a to b, in radians.
float ccpAngleSigned(const CCPoint& a, const CCPoint& b);
CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle);

// Swaps min and max first when they come in the wrong order.
float clampf(float value, float min_inclusive, float max_inclusive);
CCPoint ccpClamp(const CCPoint& p, const CCPoint& min_inclusive, const CCPoint& max_inclusive);

// Whether lines AB and CD meet; S and T receive the position of the hit along AB and along CD.
// Parallel lines report true only when they coincide (S and T then hold undivided values).
bool ccpLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float* S, float* T);
// Whether segments AB and CD share a point.
bool ccpSegmentIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D);
// The meeting point of lines AB and CD, or the zero point when they do not meet.
CCPoint ccpIntersectPoint(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D);

}  // namespace q2d
