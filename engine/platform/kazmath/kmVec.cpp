/*
 * Implements the vector functions with the same pattern as the matrix code: g copies a kit vector
 * or matrix into its GLM type, GLM computes, and put writes the result back field by field. Inputs
 * are converted to values before pOut is written, so pOut may alias an input. The transform
 * functions differ only in the w they append (1 for a point, 0 for a direction) and in whether the
 * result is divided by w.
 */
#include "engine/platform/kazmath/kmVec.h"

#include <glm/geometric.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace {

glm::vec2 g(const kmVec2* v) { return glm::vec2(v->x, v->y); }
glm::vec3 g(const kmVec3* v) { return glm::vec3(v->x, v->y, v->z); }
glm::vec4 g(const kmVec4* v) { return glm::vec4(v->x, v->y, v->z, v->w); }
// Column-major layout shared with GLM, so no transpose is needed.
glm::mat3 g(const kmMat3* m) { return glm::make_mat3(m->mat); }
glm::mat4 g(const kmMat4* m) { return glm::make_mat4(m->mat); }

kmVec2* put(kmVec2* out, const glm::vec2& v) {
    out->x = v.x;
    out->y = v.y;
    return out;
}
kmVec3* put(kmVec3* out, const glm::vec3& v) {
    out->x = v.x;
    out->y = v.y;
    out->z = v.z;
    return out;
}
kmVec4* put(kmVec4* out, const glm::vec4& v) {
    out->x = v.x;
    out->y = v.y;
    out->z = v.z;
    out->w = v.w;
    return out;
}

// glm::normalize divides by zero for a zero vector; such a vector stays as it is.
template <typename V>
V normalisedOrSame(const V& v) {
    float len = glm::length(v);
    // Example: (3, 4) has length 5 and becomes (0.6, 0.8). A NaN length also fails len > 0, so
    // such a vector comes back unchanged too.
    return len > 0.0f ? v / len : v;
}

}  // namespace

// 2D

kmVec2* kmVec2Fill(kmVec2* pOut, kmScalar x, kmScalar y) { return put(pOut, glm::vec2(x, y)); }
kmVec2* kmVec2Assign(kmVec2* pOut, const kmVec2* pIn) { return put(pOut, g(pIn)); }
kmScalar kmVec2Length(const kmVec2* pIn) { return glm::length(g(pIn)); }
// The dot product of the vector with itself, with no square root.
kmScalar kmVec2LengthSq(const kmVec2* pIn) { return glm::dot(g(pIn), g(pIn)); }
kmVec2* kmVec2Normalize(kmVec2* pOut, const kmVec2* pIn) { return put(pOut, normalisedOrSame(g(pIn))); }
kmVec2* kmVec2Add(kmVec2* pOut, const kmVec2* pV1, const kmVec2* pV2) { return put(pOut, g(pV1) + g(pV2)); }
kmVec2* kmVec2Subtract(kmVec2* pOut, const kmVec2* pV1, const kmVec2* pV2) {
    return put(pOut, g(pV1) - g(pV2));
}
kmVec2* kmVec2Scale(kmVec2* pOut, const kmVec2* pIn, kmScalar s) { return put(pOut, g(pIn) * s); }
kmScalar kmVec2Dot(const kmVec2* pV1, const kmVec2* pV2) { return glm::dot(g(pV1), g(pV2)); }
kmVec2* kmVec2Transform(kmVec2* pOut, const kmVec2* pV, const kmMat3* pM) {
    // The third component is dropped without any divide; with a kmMat3Translation of (5, 7), (1,
    // 2) becomes (6, 9).
    glm::vec3 r = g(pM) * glm::vec3(g(pV), 1.0f);
    return put(pOut, glm::vec2(r));
}
bool kmVec2AreEqual(const kmVec2* p1, const kmVec2* p2) {
    return kmAlmostEqual(p1->x, p2->x) && kmAlmostEqual(p1->y, p2->y);
}

// 3D

kmVec3* kmVec3Fill(kmVec3* pOut, kmScalar x, kmScalar y, kmScalar z) { return put(pOut, glm::vec3(x, y, z)); }
kmVec3* kmVec3Assign(kmVec3* pOut, const kmVec3* pIn) { return put(pOut, g(pIn)); }
kmVec3* kmVec3Zero(kmVec3* pOut) { return put(pOut, glm::vec3(0.0f)); }
kmScalar kmVec3Length(const kmVec3* pIn) { return glm::length(g(pIn)); }
kmScalar kmVec3LengthSq(const kmVec3* pIn) { return glm::dot(g(pIn), g(pIn)); }
kmVec3* kmVec3Normalize(kmVec3* pOut, const kmVec3* pIn) { return put(pOut, normalisedOrSame(g(pIn))); }
kmVec3* kmVec3Cross(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    return put(pOut, glm::cross(g(pV1), g(pV2)));
}
kmScalar kmVec3Dot(const kmVec3* pV1, const kmVec3* pV2) { return glm::dot(g(pV1), g(pV2)); }
kmVec3* kmVec3Add(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) { return put(pOut, g(pV1) + g(pV2)); }
kmVec3* kmVec3Subtract(kmVec3* pOut, const kmVec3* pV1, const kmVec3* pV2) {
    return put(pOut, g(pV1) - g(pV2));
}
kmVec3* kmVec3Scale(kmVec3* pOut, const kmVec3* pIn, kmScalar s) { return put(pOut, g(pIn) * s); }
kmVec3* kmVec3Transform(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    // The fourth component of the product is discarded unread, so the result is the transformed
    // point only when the matrix's bottom row is 0 0 0 1.
    return put(pOut, glm::vec3(g(pM) * glm::vec4(g(pV), 1.0f)));
}
kmVec3* kmVec3TransformNormal(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    // With w = 0 the translation column mat[12..14] contributes nothing, so only rotation and
    // scale apply.
    return put(pOut, glm::vec3(g(pM) * glm::vec4(g(pV), 0.0f)));
}
kmVec3* kmVec3TransformCoord(kmVec3* pOut, const kmVec3* pV, const kmMat4* pM) {
    glm::vec4 r = g(pM) * glm::vec4(g(pV), 1.0f);
    // Example: a perspective matrix gives w = -z, so a point at z = -10 is divided by 10; at w = 0
    // the undivided components are kept.
    if (r.w != 0.0f) r /= r.w;
    return put(pOut, glm::vec3(r));
}
bool kmVec3AreEqual(const kmVec3* p1, const kmVec3* p2) {
    // Each component must lie within kmEpsilon (0.0001) of the other's.
    return kmAlmostEqual(p1->x, p2->x) && kmAlmostEqual(p1->y, p2->y) && kmAlmostEqual(p1->z, p2->z);
}

// 4D

kmVec4* kmVec4Fill(kmVec4* pOut, kmScalar x, kmScalar y, kmScalar z, kmScalar w) {
    return put(pOut, glm::vec4(x, y, z, w));
}
kmVec4* kmVec4Assign(kmVec4* pOut, const kmVec4* pIn) { return put(pOut, g(pIn)); }
kmScalar kmVec4Length(const kmVec4* pIn) { return glm::length(g(pIn)); }
kmScalar kmVec4LengthSq(const kmVec4* pIn) { return glm::dot(g(pIn), g(pIn)); }
kmVec4* kmVec4Normalize(kmVec4* pOut, const kmVec4* pIn) { return put(pOut, normalisedOrSame(g(pIn))); }
kmVec4* kmVec4Add(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2) { return put(pOut, g(pV1) + g(pV2)); }
kmVec4* kmVec4Subtract(kmVec4* pOut, const kmVec4* pV1, const kmVec4* pV2) {
    return put(pOut, g(pV1) - g(pV2));
}
kmVec4* kmVec4Scale(kmVec4* pOut, const kmVec4* pIn, kmScalar s) { return put(pOut, g(pIn) * s); }
kmScalar kmVec4Dot(const kmVec4* pV1, const kmVec4* pV2) { return glm::dot(g(pV1), g(pV2)); }
// No w is appended or divided out: all four components go through the matrix as given.
kmVec4* kmVec4Transform(kmVec4* pOut, const kmVec4* pV, const kmMat4* pM) { return put(pOut, g(pM) * g(pV)); }
bool kmVec4AreEqual(const kmVec4* p1, const kmVec4* p2) {
    return kmAlmostEqual(p1->x, p2->x) && kmAlmostEqual(p1->y, p2->y) && kmAlmostEqual(p1->z, p2->z) &&
           kmAlmostEqual(p1->w, p2->w);
}
