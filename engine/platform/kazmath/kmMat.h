#pragma once
// 3x3 and 4x4 matrices, column-major as OpenGL takes them. Every function writes through pOut
// and returns pOut; pOut may be one of the inputs. Angles of the matrix builders are in radians,
// except the perspective field of view, which is in degrees as gluPerspective takes it.
// Degenerate input (a singular matrix to invert, an empty view volume, a look-at along the up
// vector) is logged and gives the identity, never NaNs.
#include "engine/platform/kazmath/kmTypes.h"

// 3x3
kmMat3* kmMat3Identity(kmMat3* pOut);
kmMat3* kmMat3Fill(kmMat3* pOut, const kmScalar* pValues);  // nine values, column-major
kmMat3* kmMat3Assign(kmMat3* pOut, const kmMat3* pIn);
// The upper-left 3x3 block of a 4x4 matrix.
kmMat3* kmMat3AssignMat4(kmMat3* pOut, const kmMat4* pIn);
kmMat3* kmMat3Multiply(kmMat3* pOut, const kmMat3* pM1, const kmMat3* pM2);  // M1 x M2
kmMat3* kmMat3Transpose(kmMat3* pOut, const kmMat3* pIn);
kmScalar kmMat3Determinant(const kmMat3* pIn);
kmMat3* kmMat3Inverse(kmMat3* pOut, const kmMat3* pM);
bool kmMat3IsIdentity(const kmMat3* pIn);
bool kmMat3AreEqual(const kmMat3* p1, const kmMat3* p2);
// 2D homogeneous builders.
kmMat3* kmMat3Rotation(kmMat3* pOut, kmScalar radians);  // counter-clockwise
kmMat3* kmMat3Scaling(kmMat3* pOut, kmScalar x, kmScalar y);
kmMat3* kmMat3Translation(kmMat3* pOut, kmScalar x, kmScalar y);

// 4x4
kmMat4* kmMat4Identity(kmMat4* pOut);
kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pValues);  // sixteen values, column-major
kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn);
kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2);  // M1 x M2
kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM);
kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn);
kmScalar kmMat4Determinant(const kmMat4* pIn);
bool kmMat4IsIdentity(const kmMat4* pIn);
bool kmMat4AreEqual(const kmMat4* p1, const kmMat4* p2);
kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z);
kmMat4* kmMat4RotationX(kmMat4* pOut, kmScalar radians);
kmMat4* kmMat4RotationY(kmMat4* pOut, kmScalar radians);
kmMat4* kmMat4RotationZ(kmMat4* pOut, kmScalar radians);
// Counter-clockwise about the axis (normalised here), as glRotate.
kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* pAxis, kmScalar radians);
// gluPerspective: vertical field of view in degrees, right-handed, depth -1..1.
kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar);
// glOrtho.
kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal);
// gluLookAt.
kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp);
