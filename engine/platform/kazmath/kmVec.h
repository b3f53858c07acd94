#pragma once
// Vector operations. Every function writes its result through pOut and returns pOut, so calls
// chain; pOut may be one of the inputs.
#include "engine/platform/kazmath/kmTypes.h"

// 2D
kmVec2* kmVec2Fill(kmVec2* pOut, kmScalar x, kmScalar y);
kmVec2* kmVec2Assign(kmVec2* pOut, const kmVec2* pIn);
kmScalar kmVec2Length(const kmVec2* pIn);
kmScalar kmVec2LengthSq(const kmVec2* pIn);
// A zero vector is returned unchanged.
kmVec2* kmVec2Normalize(kmVec2* pOut, const kmVec2* pIn);
kmVec2* kmVec2Add(kmVec2* pOut, const kmVec2* pV1, const kmVec2* pV2);
kmVec2* kmVec2Subtract(kmVec2* pOut, const kmVec2* pV1, const kmVec2* pV2);
kmVec2* kmVec2Scale(kmVec2* pOut, const kmVec2* pIn, kmScalar s);
kmScalar kmVec2Dot(const kmVec2* pV1, const kmVec2* pV2);
// The point (x, y, 1) times the 3x3 matrix.
kmVec2* kmVec2Transform(kmVec2* pOut, const kmVec2* pV, const kmMat3* pM);
bool kmVec2AreEqual(const kmVec2* p1, const kmVec2* p2);

// 3D
kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z);
kmVec3* kmVec3Assign(kmVec3* pOut, const kmVec3* pIn);
kmVec3* kmVec3Zero(kmVec3* pOut);
kmScalar kmVec3Length(const kmVec3* pIn);
kmScalar kmVec3LengthSq(const kmVec3* pIn);
// A zero vector is returned unchanged.
kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn);
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2);
kmVec3* kmVec3Scale(kmVec3* pOut, const kmVec3* pIn, kmScalar s);
// M times (x, y, z, 1), w dropped: for affine matrices.
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
// M times (x, y, z, 0): a direction, no translation.
kmVec3* kmVec3TransformNormal(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
// M times (x, y, z, 1), divided by w: for projections. A zero w leaves the undivided result.
kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM);
bool kmVec3AreEqual(const kmVec3* p1, const kmVec3* p2);

// 4D
kmVec4* kmVec4Fill(kmVec4* pOut, kmScalar x, kmScalar y, kmScalar z, kmScalar w);
kmVec4* kmVec4Assign(kmVec4* pOut, const kmVec4* pIn);
kmScalar kmVec4Length(const kmVec4* pIn);
kmScalar kmVec4LengthSq(const kmVec4* pIn);
// A zero vector is returned unchanged.
kmVec4* kmVec4Normalize(kmVec4* pOut, const kmVec4* pIn);
kmVec4* kmVec4Add(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2);
kmVec4* kmVec4Subtract(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2);
kmVec4* kmVec4Scale(kmVec4* pOut, const kmVec4* pIn, kmScalar s);
kmScalar kmVec4Dot(const kmVec4* pV1, const kmVec4* pV2);
// M times v.
kmVec4* kmVec4Transform(kmVec4* pOut, const kmVec4* pV, const kmMat4* pM);
bool kmVec4AreEqual(const kmVec4* p1, const kmVec4* p2);
