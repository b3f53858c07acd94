/*
 * Point helpers that either forward to CCPoint methods or compute directly: angles between
 * vectors, clamping, and line and segment intersection. ccpSegmentIntersect and ccpIntersectPoint
 * both build on ccpLineIntersect and read the S and T it writes. The segment test adds range
 * checks on those values, plus a separate overlap test for segments on one line.
 */
#include "engine/base/CCPointExtension.h"

#include <algorithm>
#include <cmath>

namespace q2d {

CCPoint ccpCompOp(const CCPoint& p, float (*opFunc)(float)) { return CCPoint(opFunc(p.x), opFunc(p.y)); }

// alpha is not clamped: 0 gives a, 1 gives b, and 2 gives b + (b - a), which lies beyond b.
CCPoint ccpLerp(const CCPoint& a, const CCPoint& b, float alpha) { return a * (1.0f - alpha) + b * alpha; }

bool ccpFuzzyEqual(const CCPoint& a, const CCPoint& b, float variance) { return a.fuzzyEquals(b, variance); }

float ccpAngle(const CCPoint& a, const CCPoint& b) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos is NaN.
    float cosine = std::clamp(a.normalize().dot(b.normalize()), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    // An angle within FLT_EPSILON of zero is reported as exactly 0.
    if (std::fabs(angle) < FLT_EPSILON) return 0.0f;
    return angle;
}

float ccpAngleSigned(const CCPoint& a, const CCPoint& b) { return a.getAngle(b); }

CCPoint ccpRotateByAngle(const CCPoint& v, const CCPoint& pivot, float angle) { return v.rotateByAngle(pivot, angle); }

float clampf(float value, float min_inclusive, float max_inclusive) {
    // Example: clampf(5, 10, 0) swaps the bounds to 0 and 10 and returns 5, while clampf(-3, 10,
    // 0) returns 0.
    if (min_inclusive > max_inclusive) std::swap(min_inclusive, max_inclusive);
    if (value < min_inclusive) return min_inclusive;
    if (value < max_inclusive) return value;
    return max_inclusive;
}

CCPoint ccpClamp(const CCPoint& p, const CCPoint& min_inclusive, const CCPoint& max_inclusive) {
    return CCPoint(clampf(p.x, min_inclusive.x, max_inclusive.x), clampf(p.y, min_inclusive.y, max_inclusive.y));
}

bool ccpLineIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D, float* S, float* T) {
    if ((A.x == B.x && A.y == B.y) || (C.x == D.x && C.y == D.y)) return false;

    const float BAx = B.x - A.x;
    const float BAy = B.y - A.y;
    const float DCx = D.x - C.x;
    const float DCy = D.y - C.y;
    const float ACx = A.x - C.x;
    const float ACy = A.y - C.y;

    // denom is the cross product of DC and BA; S and T are cross products with AC. Example:
    // A(0,0), B(2,0), C(1,-1), D(1,1) give denom 4, S 2 and T 2, so both become 0.5 and the hit is
    // (1, 0).
    const float denom = DCy * BAx - DCx * BAy;
    *S = DCx * ACy - DCy * ACx;
    *T = BAx * ACy - BAy * ACx;

    if (denom == 0.0f) {
        // Parallel: they meet only when they are the same line.
        return *S == 0.0f || *T == 0.0f;
    }
    *S = *S / denom;
    *T = *T / denom;
    return true;
}

bool ccpSegmentIntersect(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D) {
    float S = 0.0f;
    float T = 0.0f;
    if (!ccpLineIntersect(A, B, C, D, &S, &T)) return false;

    const CCPoint BA = B - A;
    const CCPoint DC = D - C;
    if (DC.y * BA.x - DC.x * BA.y == 0.0f) {
        // Same line: the segments meet only when their extents along AB overlap.
        const float lengthSq = BA.dot(BA);
        // tC and tD place C and D along AB as fractions, 0 at A and 1 at B. lengthSq is not zero,
        // because a zero-length AB was already rejected. Example: C(3,0) and D(4,0) against A(0,0)
        // to B(2,0) give 1.5 and 2, and 1.5 > 1 means no overlap.
        const float tC = (C - A).dot(BA) / lengthSq;
        const float tD = (D - A).dot(BA) / lengthSq;
        return std::max(std::min(tC, tD), 0.0f) <= std::min(std::max(tC, tD), 1.0f);
    }
    return S >= 0.0f && S <= 1.0f && T >= 0.0f && T <= 1.0f;
}

CCPoint ccpIntersectPoint(const CCPoint& A, const CCPoint& B, const CCPoint& C, const CCPoint& D) {
    float S = 0.0f;
    float T = 0.0f;
    if (ccpLineIntersect(A, B, C, D, &S, &T)) return A + (B - A) * S;
    return CCPointZero;
}

}  // namespace q2d
