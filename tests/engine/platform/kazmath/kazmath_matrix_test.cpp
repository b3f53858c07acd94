/*
 * Covers kazmath's 4 x 4 and 3 x 3 matrix and vector functions: multiplication order and aliasing,
 * known inverses, perspective, orthographic and look-at matrices, rotation direction, and the
 * fallback to identity on degenerate input. Matrices are written as 16 values in storage order
 * with fromColumns, then compared element by element within a tolerance. Most checks also confirm
 * that a function returns its output pointer, and several also transform points to show what the
 * matrix does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/platform/kazmath/kazmath.h"

namespace {

// Values fill mat[0..15] in order, that is, column by column. The fourth group of four is
// therefore the translation column.
kmMat4 fromColumns(std::initializer_list<float> values) {
    kmMat4 m;
    std::vector<float> v(values);
    kmMat4Fill(&m, v.data());
    return m;
}

// i indexes the storage array, so a failure message names the element in column-major order.
void expectMatrixNear(const kmMat4& actual, const kmMat4& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.mat[i], expected.mat[i], tolerance) << "element " << i;
    }
}

void expectVecNear(const kmVec3& actual, const kmVec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

kmMat4 identity() {
    kmMat4 m;
    return *kmMat4Identity(&m);
}

}  // namespace

TEST(KazmathMatrix, MultiplyIsLeftTimesRightInColumnMajorOrder) {
    const kmMat4 a = fromColumns({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const kmMat4 b = fromColumns({2, 1, 0, 0, 0, 3, 1, 0, 1, 0, 1, 0, 0, 0, 4, 1});
    // Each column of the result is a times the matching column of b. Column 0 is 2·(1,2,3,4) +
    // (5,6,7,8) = (7,10,13,16), and column 3 is 4·(9,10,11,12) + (13,14,15,16) = (49,54,59,64).
    const kmMat4 expected = fromColumns({7, 10, 13, 16, 24, 28, 32, 36, 10, 12, 14, 16, 49, 54, 59, 64});

    kmMat4 out;
    EXPECT_EQ(kmMat4Multiply(&out, &a, &b), &out);
    expectMatrixNear(out, expected);

    // The output may be either input.
    kmMat4 left = a;
    kmMat4Multiply(&left, &left, &b);
    expectMatrixNear(left, expected);
    kmMat4 right = b;
    kmMat4Multiply(&right, &a, &right);
    expectMatrixNear(right, expected);
}

// In t × s, the scaling acts on a point before the translation.
TEST(KazmathMatrix, TranslationTimesScalingScalesFirst) {
    kmMat4 t, s, ts;
    kmMat4Translation(&t, 10, 20, 30);
    kmMat4Scaling(&s, 2, 3, 4);
    kmMat4Multiply(&ts, &t, &s);
    expectMatrixNear(ts, fromColumns({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 10, 20, 30, 1}));

    kmVec3 p = {1, 1, 1};
    kmVec3Transform(&p, &p, &ts);
    // (1, 1, 1) is scaled to (2, 3, 4), then moved by (10, 20, 30) to (12, 23, 34).
    EXPECT_FLOAT_EQ(p.x, 12);
    EXPECT_FLOAT_EQ(p.y, 23);
    EXPECT_FLOAT_EQ(p.z, 34);
}

// Each inverse is checked both against known values and by multiplying it back to identity. The
// looser 1e-4 tolerance allows for float error in the general case.
TEST(KazmathMatrix, InverseOfKnownMatrices) {
    struct Case {
        const char* name;
        kmMat4 m;
        kmMat4 inverse;
    };
    const Case cases[] = {
        {"identity", identity(), identity()},
        {"affine", fromColumns({2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0.5f, 0, 6, -8, 1, 1}),
         fromColumns({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 2, 0, -3, 2, -2, 1})},
        {"general", fromColumns({4, 0, 1, 2, 7, 5, 0, 1, 2, 0, 3, 0, 3, 1, 0, 1}),
         fromColumns({-1.5f, -0.75f, 0.5f, 3.75f, 1.5f, 1, -0.5f, -4, 1, 0.5f, 0, -2.5f, 3, 1.25f, -1,
                      -6.25f})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kmMat4 out;
        EXPECT_EQ(kmMat4Inverse(&out, &c.m), &out);
        expectMatrixNear(out, c.inverse, 1e-4f);
        kmMat4 product;
        kmMat4Multiply(&product, &c.m, &out);
        expectMatrixNear(product, identity(), 1e-4f);
    }
}

// Each case is expected to leave an identity matrix in out. Examples include a singular matrix
// whose second column is twice its first, equal near and far planes, left equal to right, and a
// forward direction parallel to up.
TEST(KazmathMatrix, DegenerateInputGivesIdentityNotNaN) {
    const kmVec3 origin = {0, 0, 0}, up = {0, 1, 0}, alongUp = {0, 5, 0};
    const kmMat4 singular = fromColumns({1, 2, 3, 4, 2, 4, 6, 8, 0, 0, 1, 0, 0, 0, 0, 1});
    struct Case {
        const char* name;
        std::function<kmMat4*(kmMat4*)> build;
    };
    const Case cases[] = {
        {"singular inverse", [&](kmMat4* o) { return kmMat4Inverse(o, &singular); }},
        {"zero aspect", [](kmMat4* o) { return kmMat4PerspectiveProjection(o, 60, 0, 0.1f, 100); }},
        {"near equals far", [](kmMat4* o) { return kmMat4PerspectiveProjection(o, 60, 1, 5, 5); }},
        {"zero field of view", [](kmMat4* o) { return kmMat4PerspectiveProjection(o, 0, 1, 1, 5); }},
        {"NaN aspect", [](kmMat4* o) { return kmMat4PerspectiveProjection(o, 60, NAN, 1, 5); }},
        {"flat ortho", [](kmMat4* o) { return kmMat4OrthographicProjection(o, 1, 1, 0, 1, -1, 1); }},
        {"eye at centre", [&](kmMat4* o) { return kmMat4LookAt(o, &origin, &origin, &up); }},
        {"looking along up", [&](kmMat4* o) { return kmMat4LookAt(o, &origin, &alongUp, &up); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with 9s so that a function returning without writing out would fail the identity
        // check.
        kmMat4 out = fromColumns({9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        EXPECT_EQ(c.build(&out), &out);
        EXPECT_TRUE(kmMat4IsIdentity(&out));
    }
}

TEST(KazmathMatrix, LookAtMatchesGluLookAt) {
    struct Case {
        const char* name;
        kmVec3 eye, centre, up;
        kmMat4 expected;
    };
    // h is sqrt(0.5), the cosine and sine of the 45 degree pitch.
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"down the z axis", {0, 0, 5}, {0, 0, 0}, {0, 1, 0},
         fromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1})},
        // Pitched 45 degrees, z up, as a table camera looks.
        {"pitched", {0, -10, 10}, {0, 0, 0}, {0, 0, 1},
         fromColumns({1, 0, 0, 0, 0, h, -h, 0, 0, h, h, 0, 0, 0, -std::sqrt(200.0f), 1})},
        // Looking along +x: the side vector f x up is +z.
        {"along x", {3, 0, 0}, {4, 0, 0}, {0, 1, 0},
         fromColumns({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 3, 1})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kmMat4 out;
        EXPECT_EQ(kmMat4LookAt(&out, &c.eye, &c.centre, &c.up), &out);
        expectMatrixNear(out, c.expected, 1e-5f);
        // The eye maps to the origin and the centre onto the negative z axis.
        kmVec3 p;
        kmVec3Transform(&p, &c.eye, &out);
        EXPECT_NEAR(kmVec3Length(&p), 0, 1e-5f);
        kmVec3Transform(&p, &c.centre, &out);
        EXPECT_NEAR(p.x, 0, 1e-5f);
        EXPECT_NEAR(p.y, 0, 1e-5f);
        EXPECT_LT(p.z, 0);
    }
}

TEST(KazmathMatrix, PerspectiveMatchesGluPerspective) {
    struct Case {
        float fovY, aspect, zNear, zFar;
        kmMat4 expected;
    };
    // f60 is the cotangent of half of 60 degrees, the focal factor for that field of view.
    const float f60 = 1.0f / std::tan(30.0f * kmPI / 180.0f);
    const Case cases[] = {
        {90, 2, 1, 3, fromColumns({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2, -1, 0, 0, -3, 0})},
        {60, 1, 0.1f, 100,
         fromColumns({f60, 0, 0, 0, 0, f60, 0, 0, 0, 0, -100.1f / 99.9f, -1, 0, 0, -20.0f / 99.9f, 0})},
        // A zero near plane still gives a finite matrix (all depths map to one value).
        {90, 1, 0, 1, fromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, -1, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fovY);
        kmMat4 out;
        EXPECT_EQ(kmMat4PerspectiveProjection(&out, c.fovY, c.aspect, c.zNear, c.zFar), &out);
        expectMatrixNear(out, c.expected, 1e-5f);
    }

    // Points on the near and far planes land on depths -1 and 1.
    kmMat4 p;
    kmMat4PerspectiveProjection(&p, 60, 1.5f, 2, 50);
    kmVec3 nearPoint = {0, 0, -2}, farPoint = {0, 0, -50};
    // TransformCoord divides by w, so the depths come out in normalised device coordinates.
    kmVec3TransformCoord(&nearPoint, &nearPoint, &p);
    kmVec3TransformCoord(&farPoint, &farPoint, &p);
    EXPECT_NEAR(nearPoint.z, -1, 1e-5f);
    EXPECT_NEAR(farPoint.z, 1, 1e-5f);
}

TEST(KazmathMatrix, OrthographicMatchesGlOrtho) {
    kmMat4 out;
    EXPECT_EQ(kmMat4OrthographicProjection(&out, 0, 4, 0, 2, -1, 1), &out);
    // For the 0..4 by 0..2 box, the scales are 2/4 and 2/2, z gets -2 / (1 - (-1)) = -1, and the
    // translations are -(4 + 0) / 4 = -1 and -(2 + 0) / 2 = -1.
    expectMatrixNear(out, fromColumns({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1}));

    // The director's 2D projection: the window's corners land on the clip square's corners.
    kmMat4OrthographicProjection(&out, 0, 1920, 0, 1080, -1024, 1024);
    kmVec3 corner = {1920, 1080, 0};
    kmVec3Transform(&corner, &corner, &out);
    EXPECT_NEAR(corner.x, 1, 1e-6f);
    EXPECT_NEAR(corner.y, 1, 1e-6f);
    EXPECT_NEAR(corner.z, 0, 1e-6f);
}

TEST(KazmathMatrix, RotationsAreCounterClockwise) {
    struct Case {
        const char* name;
        kmMat4 m;
        kmVec3 in, out;
    };
    // Builds a quarter-turn matrix from any one-axis rotation function and returns it by value.
    auto build = [](kmMat4* (*f)(kmMat4*, kmScalar)) {
        kmMat4 m;
        return *f(&m, kmPI / 2);
    };
    kmMat4 axisAngle;
    // The axis length is 7, not 1, and the result is expected to match a plain z rotation.
    kmVec3 axis = {0, 0, 7};
    kmMat4RotationAxisAngle(&axisAngle, &axis, kmPI / 2);
    const Case cases[] = {
        {"x", build(kmMat4RotationX), {0, 1, 0}, {0, 0, 1}},
        {"y", build(kmMat4RotationY), {0, 0, 1}, {1, 0, 0}},
        {"z", build(kmMat4RotationZ), {1, 0, 0}, {0, 1, 0}},
        {"axis angle (unnormalised axis)", axisAngle, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kmVec3 r;
        kmVec3Transform(&r, &c.in, &c.m);
        expectVecNear(r, c.out);
    }
}

TEST(KazmathVector, TransformsTreatPointsDirectionsAndProjectionsApart) {
    kmMat4 t;
    kmMat4Translation(&t, 1, 2, 3);
    const kmVec3 v = {1, 1, 1};
    kmVec3 point, direction;
    // Transform treats v as a point (w = 1), so the translation applies. TransformNormal treats it
    // as a direction (w = 0), so the translation does not.
    kmVec3Transform(&point, &v, &t);
    kmVec3TransformNormal(&direction, &v, &t);
    expectVecNear(point, {2, 3, 4});
    expectVecNear(direction, v);

    kmMat4 w = fromColumns({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2});
    kmVec3 divided;
    // Here w comes out as 2, and TransformCoord divides by it: (1, 1, 1) / 2.
    kmVec3TransformCoord(&divided, &v, &w);
    expectVecNear(divided, {0.5f, 0.5f, 0.5f});

    kmVec4 h = {1, 1, 1, 1};
    kmVec4Transform(&h, &h, &t);
    EXPECT_FLOAT_EQ(h.x, 2);
    EXPECT_FLOAT_EQ(h.y, 3);
    EXPECT_FLOAT_EQ(h.z, 4);
    EXPECT_FLOAT_EQ(h.w, 1);
}

TEST(KazmathVector, BasicOperations) {
    kmVec3 a, b, c;
    kmVec3Fill(&a, 1, 0, 0);
    kmVec3Fill(&b, 0, 1, 0);
    // The cross product of x and y is z, and their dot product is 0.
    kmVec3Cross(&c, &a, &b);
    expectVecNear(c, {0, 0, 1});
    EXPECT_FLOAT_EQ(kmVec3Dot(&a, &b), 0);

    kmVec3Fill(&a, 3, 4, 12);
    // The length of (3, 4, 12) is sqrt(9 + 16 + 144) = 13.
    EXPECT_FLOAT_EQ(kmVec3Length(&a), 13);
    kmVec3Normalize(&a, &a);
    EXPECT_NEAR(kmVec3Length(&a), 1, 1e-6f);

    // A zero vector stays zero rather than turning into NaNs.
    kmVec3 zero;
    kmVec3Zero(&zero);
    kmVec3Normalize(&c, &zero);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    EXPECT_EQ(c.z, 0);
    kmVec2 z2 = {0, 0};
    kmVec2Normalize(&z2, &z2);
    EXPECT_EQ(z2.x, 0);

    kmVec2 p = {1, 0};
    kmMat3 r;
    kmMat3Rotation(&r, kmPI / 2);
    // A quarter turn takes (1, 0) to (0, 1). The translation by (5, 6) then gives (5, 7).
    kmVec2Transform(&p, &p, &r);
    EXPECT_NEAR(p.x, 0, 1e-6f);
    EXPECT_NEAR(p.y, 1, 1e-6f);
    kmMat3 tr;
    kmMat3Translation(&tr, 5, 6);
    kmVec2Transform(&p, &p, &tr);
    EXPECT_NEAR(p.x, 5, 1e-6f);
    EXPECT_NEAR(p.y, 7, 1e-6f);
}

TEST(KazmathMatrix, Mat3InverseAndSingular) {
    // Columns (2, 0, 0), (0, 4, 0) and (3, 5, 1): the upper 2 x 2 block is a scaling and the last
    // column is a translation, so the matrix is invertible.
    const float values[9] = {2, 0, 0, 0, 4, 0, 3, 5, 1};
    kmMat3 m, inv, product;
    kmMat3Fill(&m, values);
    kmMat3Inverse(&inv, &m);
    kmMat3Multiply(&product, &m, &inv);
    kmMat3 id;
    EXPECT_TRUE(kmMat3AreEqual(&product, kmMat3Identity(&id)));

    // The second column is twice the first and the third is zero. The function is expected to
    // return identity rather than dividing by zero.
    const float flat[9] = {1, 2, 3, 2, 4, 6, 0, 0, 0};
    kmMat3Fill(&m, flat);
    EXPECT_TRUE(kmMat3IsIdentity(kmMat3Inverse(&inv, &m)));
}
