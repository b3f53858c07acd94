#pragma once
// Scalars and small helpers shared by the kazmath-style kit. Header-only, no GLM here.

using kmScalar = float;

constexpr kmScalar kmPI = 3.14159265358979323846f;
constexpr kmScalar kmPIOver180 = kmPI / 180.0f;
constexpr kmScalar kmPIUnder180 = 180.0f / kmPI;
// Tolerance of the kit's "are equal" tests.
constexpr kmScalar kmEpsilon = 0.0001f;

inline kmScalar kmSQR(kmScalar s) { return s * s; }
inline kmScalar kmDegreesToRadians(kmScalar degrees) { return degrees * kmPIOver180; }
inline kmScalar kmRadiansToDegrees(kmScalar radians) { return radians * kmPIUnder180; }
inline kmScalar kmMin(kmScalar a, kmScalar b) { return a < b ? a : b; }
inline kmScalar kmMax(kmScalar a, kmScalar b) { return a > b ? a : b; }
inline kmScalar kmClamp(kmScalar x, kmScalar lo, kmScalar hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline bool kmAlmostEqual(kmScalar a, kmScalar b) {
    kmScalar d = a - b;
    return d <= kmEpsilon && d >= -kmEpsilon;
}
