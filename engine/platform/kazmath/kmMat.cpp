/*
 * Implements the kit's matrix functions by copying the column-major arrays into GLM matrices with
 * g, computing in GLM, and writing back with put. Every input is read into a value copy before
 * pOut is touched, which is what lets pOut alias an input. Degenerate cases are caught twice.
 * Explicit tests before a matrix is built give the identity with a log line, and putChecked
 * replaces any result that still holds a NaN or infinity the same way.
 */
#include "engine/platform/kazmath/kmMat.h"

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include "engine/platform/CCCommon.h"

namespace {

const kmScalar kIdentity3[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const kmScalar kIdentity4[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// GLM is column-major too, so the array maps onto the matrix element for element with no
// transpose.
glm::mat3 g(const kmMat3* m) { return glm::make_mat3(m->mat); }
glm::mat4 g(const kmMat4* m) { return glm::make_mat4(m->mat); }

kmMat3* put(kmMat3* out, const glm::mat3& m) {
    // Copies all 9 or 16 floats, that is 36 or 64 bytes.
    std::memcpy(out->mat, glm::value_ptr(m), sizeof out->mat);
    return out;
}
kmMat4* put(kmMat4* out, const glm::mat4& m) {
    std::memcpy(out->mat, glm::value_ptr(m), sizeof out->mat);
    return out;
}

template <typename M>
bool allFinite(const M& m) {
    // Walks the matrix as a flat float array: 9 elements for a mat3, 16 for a mat4.
    const float* p = glm::value_ptr(m);
    for (size_t i = 0; i < sizeof(M) / sizeof(float); ++i) {
        if (!std::isfinite(p[i])) return false;
    }
    return true;
}

// Degenerate input must not spread NaNs or infinities through every later product.
kmMat4* putChecked(kmMat4* out, const glm::mat4& m, const char* what) {
    if (!allFinite(m)) {
        q2d::CCLog("kazmath: %s: degenerate input, identity used", what);
        return kmMat4Identity(out);
    }
    return put(out, m);
}

}  // namespace

// 3x3

kmMat3* kmMat3Identity(kmMat3* pOut) {
    std::memcpy(pOut->mat, kIdentity3, sizeof pOut->mat);
    return pOut;
}

kmMat3* kmMat3Fill(kmMat3* pOut, const kmScalar* pValues) {
    // memmove rather than memcpy, so pValues may overlap pOut's own storage.
    std::memmove(pOut->mat, pValues, sizeof pOut->mat);
    return pOut;
}

kmMat3* kmMat3Assign(kmMat3* pOut, const kmMat3* pIn) { return kmMat3Fill(pOut, pIn->mat); }

// Converting a glm::mat4 to a glm::mat3 keeps its upper-left 3x3 block and drops the last row and
// column.
kmMat3* kmMat3AssignMat4(kmMat3* pOut, const kmMat4* pIn) { return put(pOut, glm::mat3(g(pIn))); }

kmMat3* kmMat3Multiply(kmMat3* pOut, const kmMat3* pM1, const kmMat3* pM2) {
    return put(pOut, g(pM1) * g(pM2));
}

kmMat3* kmMat3Transpose(kmMat3* pOut, const kmMat3* pIn) { return put(pOut, glm::transpose(g(pIn))); }

kmScalar kmMat3Determinant(const kmMat3* pIn) { return glm::determinant(g(pIn)); }

kmMat3* kmMat3Inverse(kmMat3* pOut, const kmMat3* pM) {
    glm::mat3 m = g(pM);
    float det = glm::determinant(m);
    // A zero or non-finite determinant yields an all-NaN matrix, so it falls into the same
    // identity fallback below as an inverse that overflowed.
    glm::mat3 inv = (det != 0.0f && std::isfinite(det)) ? glm::inverse(m) : glm::mat3(NAN);
    if (!allFinite(inv)) {
        q2d::CCLog("kazmath: kmMat3Inverse: singular matrix, identity used");
        return kmMat3Identity(pOut);
    }
    return put(pOut, inv);
}

bool kmMat3IsIdentity(const kmMat3* pIn) {
    // Exact comparison: 1.00005 on the diagonal fails here, yet counts as equal in kmMat3AreEqual,
    // whose per-element tolerance is kmEpsilon.
    for (int i = 0; i < 9; ++i) {
        if (pIn->mat[i] != kIdentity3[i]) return false;
    }
    return true;
}

bool kmMat3AreEqual(const kmMat3* p1, const kmMat3* p2) {
    for (int i = 0; i < 9; ++i) {
        if (!kmAlmostEqual(p1->mat[i], p2->mat[i])) return false;
    }
    return true;
}

kmMat3* kmMat3Rotation(kmMat3* pOut, kmScalar radians) {
    kmMat3Identity(pOut);
    float c = std::cos(radians), s = std::sin(radians);
    // Column-major: mat[1] is row 1 column 0 and mat[3] is row 0 column 1, so x' = c x - s y and
    // y' = s x + c y; at 90 degrees (1, 0) becomes (0, 1).
    pOut->mat[0] = c;
    pOut->mat[1] = s;
    pOut->mat[3] = -s;
    pOut->mat[4] = c;
    return pOut;
}

kmMat3* kmMat3Scaling(kmMat3* pOut, kmScalar x, kmScalar y) {
    kmMat3Identity(pOut);
    pOut->mat[0] = x;
    pOut->mat[4] = y;
    return pOut;
}

kmMat3* kmMat3Translation(kmMat3* pOut, kmScalar x, kmScalar y) {
    kmMat3Identity(pOut);
    // Column 2 of the homogeneous matrix: for a translation of (5, 7), (x, y, 1) maps to (x + 5, y
    // + 7).
    pOut->mat[6] = x;
    pOut->mat[7] = y;
    return pOut;
}

// 4x4

kmMat4* kmMat4Identity(kmMat4* pOut) {
    std::memcpy(pOut->mat, kIdentity4, sizeof pOut->mat);
    return pOut;
}

kmMat4* kmMat4Fill(kmMat4* pOut, const kmScalar* pValues) {
    std::memmove(pOut->mat, pValues, sizeof pOut->mat);
    return pOut;
}

kmMat4* kmMat4Assign(kmMat4* pOut, const kmMat4* pIn) { return kmMat4Fill(pOut, pIn->mat); }

kmMat4* kmMat4Multiply(kmMat4* pOut, const kmMat4* pM1, const kmMat4* pM2) {
    return put(pOut, g(pM1) * g(pM2));
}

kmMat4* kmMat4Inverse(kmMat4* pOut, const kmMat4* pM) {
    glm::mat4 m = g(pM);
    float det = glm::determinant(m);
    // Tested before inverting; putChecked then catches an inverse that overflows from a tiny but
    // non-zero determinant.
    if (det == 0.0f || !std::isfinite(det)) {
        q2d::CCLog("kazmath: kmMat4Inverse: singular matrix, identity used");
        return kmMat4Identity(pOut);
    }
    return putChecked(pOut, glm::inverse(m), "kmMat4Inverse");
}

kmMat4* kmMat4Transpose(kmMat4* pOut, const kmMat4* pIn) { return put(pOut, glm::transpose(g(pIn))); }

kmScalar kmMat4Determinant(const kmMat4* pIn) { return glm::determinant(g(pIn)); }

bool kmMat4IsIdentity(const kmMat4* pIn) {
    for (int i = 0; i < 16; ++i) {
        if (pIn->mat[i] != kIdentity4[i]) return false;
    }
    return true;
}

bool kmMat4AreEqual(const kmMat4* p1, const kmMat4* p2) {
    for (int i = 0; i < 16; ++i) {
        if (!kmAlmostEqual(p1->mat[i], p2->mat[i])) return false;
    }
    return true;
}

kmMat4* kmMat4Translation(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z) {
    return put(pOut, glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)));
}

kmMat4* kmMat4Scaling(kmMat4* pOut, kmScalar x, kmScalar y, kmScalar z) {
    return put(pOut, glm::scale(glm::mat4(1.0f), glm::vec3(x, y, z)));
}

kmMat4* kmMat4RotationX(kmMat4* pOut, kmScalar radians) {
    return put(pOut, glm::rotate(glm::mat4(1.0f), radians, glm::vec3(1, 0, 0)));
}

kmMat4* kmMat4RotationY(kmMat4* pOut, kmScalar radians) {
    return put(pOut, glm::rotate(glm::mat4(1.0f), radians, glm::vec3(0, 1, 0)));
}

kmMat4* kmMat4RotationZ(kmMat4* pOut, kmScalar radians) {
    return put(pOut, glm::rotate(glm::mat4(1.0f), radians, glm::vec3(0, 0, 1)));
}

kmMat4* kmMat4RotationAxisAngle(kmMat4* pOut, const kmVec3* pAxis, kmScalar radians) {
    glm::vec3 axis(pAxis->x, pAxis->y, pAxis->z);
    // glm::rotate normalises the axis, so a zero axis would divide by zero; a NaN axis also fails
    // this test, since comparisons with NaN are false.
    if (!(glm::dot(axis, axis) > 0.0f)) {
        q2d::CCLog("kazmath: kmMat4RotationAxisAngle: zero axis, identity used");
        return kmMat4Identity(pOut);
    }
    return putChecked(pOut, glm::rotate(glm::mat4(1.0f), radians, axis), "kmMat4RotationAxisAngle");
}

kmMat4* kmMat4PerspectiveProjection(kmMat4* pOut, kmScalar fovY, kmScalar aspect, kmScalar zNear,
                                    kmScalar zFar) {
    float halfFov = kmDegreesToRadians(fovY) * 0.5f;
    // A zero aspect or depth range, or a flat field of view, has no projection.
    if (!(aspect != 0.0f) || !(zNear != zFar) || !(std::sin(halfFov) != 0.0f) ||
        !std::isfinite(aspect) || !std::isfinite(zNear) || !std::isfinite(zFar)) {
        q2d::CCLog("kazmath: kmMat4PerspectiveProjection: degenerate input, identity used");
        return kmMat4Identity(pOut);
    }
    // Written out rather than glm::perspective, whose debug assertion trips on an aspect of
    // exactly FLT_EPSILON; the same right-handed, -1..1 depth matrix.
    const float f = 1.0f / std::tan(halfFov);
    glm::mat4 m(0.0f);
    // Example: fovY 60 and aspect 2 give f of about 1.732 and m[0][0] of about 0.866.
    m[0][0] = f / aspect;
    m[1][1] = f;
    // For zNear 1 and zFar 100, m[2][2] is 101 / -99, about -1.0202, and m[3][2] is 200 / -99,
    // about -2.0202.
    m[2][2] = (zFar + zNear) / (zNear - zFar);
    // glm indexes m[column][row]: this puts -z into the output w, and the later divide by w
    // produces the perspective.
    m[2][3] = -1.0f;
    m[3][2] = (2.0f * zFar * zNear) / (zNear - zFar);
    return putChecked(pOut, m, "kmMat4PerspectiveProjection");
}

kmMat4* kmMat4OrthographicProjection(kmMat4* pOut, kmScalar left, kmScalar right, kmScalar bottom,
                                     kmScalar top, kmScalar nearVal, kmScalar farVal) {
    // NaN bounds pass this test, since NaN compares unequal to everything, and putChecked catches
    // them instead.
    if (!(left != right) || !(bottom != top) || !(nearVal != farVal)) {
        q2d::CCLog("kazmath: kmMat4OrthographicProjection: empty view volume, identity used");
        return kmMat4Identity(pOut);
    }
    // RH_NO: right-handed, with depth mapped to -1..1.
    return putChecked(pOut, glm::orthoRH_NO(left, right, bottom, top, nearVal, farVal),
                      "kmMat4OrthographicProjection");
}

kmMat4* kmMat4LookAt(kmMat4* pOut, const kmVec3* pEye, const kmVec3* pCenter, const kmVec3* pUp) {
    glm::vec3 eye(pEye->x, pEye->y, pEye->z);
    glm::vec3 centre(pCenter->x, pCenter->y, pCenter->z);
    glm::vec3 up(pUp->x, pUp->y, pUp->z);
    glm::vec3 forward = centre - eye;
    glm::vec3 side = glm::cross(forward, up);
    // forward is zero when the eye equals the centre, and side is zero when forward is parallel to
    // up or up is zero; lookAtRH normalises both, which would divide by zero.
    if (!(glm::dot(forward, forward) > 0.0f) || !(glm::dot(side, side) > 0.0f)) {
        q2d::CCLog("kazmath: kmMat4LookAt: eye at the centre or looking along up, identity used");
        return kmMat4Identity(pOut);
    }
    return putChecked(pOut, glm::lookAtRH(eye, centre, up), "kmMat4LookAt");
}
