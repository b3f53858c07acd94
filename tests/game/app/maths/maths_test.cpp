/*
 * Checks the game's maths helpers against worked values: the invalid-vector marker, vector and ray
 * helpers, sphere overlap, ray-to-height intersection, rounding, pixel snapping, fixed-point
 * angles and the plane reflection matrix. Each test runs a table of inputs against expected
 * outputs. Matrix results are checked by applying them with kazmath through a small
 * point-transform helper.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "engine/platform/kazmath/kazmath.h"
#include "game/app/maths/maths.h"
#include "tests/game/app/maths/expect_near.h"

namespace {

using maths_test::expectNear;

// Applies a kazmath matrix to a point by copying it into a kmVec3 and back.
VECTOR3D transform(const kmMat4& m, const VECTOR3D& p) {
    kmVec3 v = {p.x, p.y, p.z};
    kmVec3Transform(&v, &v, &m);
    return VECTOR3D(v.x, v.y, v.z);
}

}  // namespace

TEST(GameMaths, InvalidMarkerIsTwoToTheThirtyFirst) {
    VECTOR3D v = invalid_vector3d();
    uint32_t bits;
    std::memcpy(&bits, &v.x, sizeof bits);
    // 0x4F000000 is the single-precision bit pattern of 2^31, the same 2147483648 the 2D marker
    // uses. With z not the marker, the vector no longer counts as invalid.
    EXPECT_EQ(bits, 0x4F000000u);
    EXPECT_TRUE(is_invalid_vector3d(v));
    EXPECT_FALSE(is_invalid_vector3d(VECTOR3D(invalid_component, invalid_component, 0)));
    EXPECT_EQ(invalid_point_2d.x, 2147483648.0f);
    EXPECT_EQ(invalid_point_2d.y, 2147483648.0f);
    EXPECT_TRUE(zero_rectangle.equals(q2d::CCRectZero));
    EXPECT_TRUE(zero_point.equals(q2d::CCPointZero));
}

TEST(GameMaths, VectorHelpers) {
    VECTOR3D out;
    cross_product(&out, VECTOR3D(1, 0, 0), VECTOR3D(0, 1, 0));
    expectNear(out, {0, 0, 1});
    VECTOR3D a(1, 2, 3);
    cross_product(&a, a, VECTOR3D(4, 5, 6));  // the output may alias an input
    // (1,2,3) x (4,5,6) = (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
    expectNear(a, {-3, 6, -3});

    struct NormaliseCase {
        VECTOR3D in, expected;
    };
    const NormaliseCase normaliseCases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{0, -2, 0}, {0, -1, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{5e-7f, 0, 0}, {5e-7f, 0, 0}},  // within 1e-6 of zero: left as it is
    };
    for (const NormaliseCase& c : normaliseCases) {
        normalise(&out, c.in);
        expectNear(out, c.expected, 1e-7f);
    }

    EXPECT_FLOAT_EQ(squared_distance(VECTOR3D(1, 2, 3), VECTOR3D(4, 6, 3)), 25);
    EXPECT_FLOAT_EQ(VECTOR2D(3, 4).length(), 5);
    VECTOR2D sum(1, 2);
    sum += VECTOR2D(0.5f, -4);
    EXPECT_FLOAT_EQ(sum.x, 1.5f);
    EXPECT_FLOAT_EQ(sum.y, -2);

    RAY ray(VECTOR3D(1, 1, 1), VECTOR3D(0, 0, -10));
    // The ray normalises its direction, so (0,0,-10) becomes (0,0,-1).
    expectNear(ray.direction, {0, 0, -1});
}

TEST(GameMaths, SpheresOverlapOnlyWhenStrictlyCloser) {
    struct Case {
        VECTOR3D b;
        float radius_b;
        bool overlap;
    };
    // Overlap needs the centre distance strictly below the radius sum. A distance of 2 against 1 +
    // 1 only touches and fails. 3 against 1 + 2.5 overlaps, and coincident centres overlap even
    // with a zero radius.
    const Case cases[] = {
        {{2, 0, 0}, 1, false},  // touching
        {{1.999f, 0, 0}, 1, true},
        {{0, 3, 0}, 1, false},
        {{0, 3, 0}, 2.5f, true},
        {{0, 0, 0}, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spheres_overlap(VECTOR3D(0, 0, 0), 1, c.b, c.radius_b), c.overlap) << c.b.x << "," << c.b.y;
    }
}

TEST(GameMaths, IntersectRayWithHeight) {
    struct Case {
        const char* name;
        RAY ray;
        float height;
        VECTOR3D expected;
    };
    // Direction (0,3,4) normalises to (0,0.6,0.8), so the ray climbs 8 after travelling 10 and
    // reaches y 6. An origin on the plane, or within 1e-6 of it, comes back unchanged whatever the
    // direction. A ray that never reaches the height gives the invalid marker.
    const Case cases[] = {
        {"straight down", RAY({1, 2, 10}, {0, 0, -1}), 0, {1, 2, 0}},
        {"slanted", RAY({0, 0, 2}, {1, 1, -1}), 0, {2, 2, 0}},
        {"up to a higher plane", RAY({0, 0, 0}, {0, 3, 4}), 8, {0, 6, 8}},
        {"origin on the plane", RAY({5, 6, 3}, {1, 0, 0}), 3, {5, 6, 3}},
        {"origin within 1e-6", RAY({5, 6, 3.0000005f}, {0, 1, -1}), 3, {5, 6, 3.0000005f}},
        {"horizontal above", RAY({0, 0, 1}, {1, 0, 0}), 0, invalid_vector3d()},
        {"zero direction", RAY({0, 0, 1}, {0, 0, 0}), 0, invalid_vector3d()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VECTOR3D out;
        intersect_ray_with_height(&out, c.ray, c.height);
        expectNear(out, c.expected);
        expectNear(intersect_ray_with_height(c.ray, c.height), c.expected);
    }
}

TEST(GameMaths, RoundingHelpers) {
    struct IntCase {
        float x;
        int expected;
    };
    // Halves round up and negatives move toward zero: -0.7 gives 0 and -1.6 gives -1. The float
    // just below 0.5 stays 0. Out-of-range values saturate, and NaN gives 0.
    const IntCase intCases[] = {
        {-0.7f, 0}, {2.5f, 3}, {-1.6f, -1}, {2.49f, 2}, {0.49999997f, 0}, {1e10f, INT_MAX}, {-1e10f, INT_MIN},
        {NAN, 0},
    };
    for (const IntCase& c : intCases) EXPECT_EQ(round_to_int(c.x), c.expected) << c.x;

    struct UnsignedCase {
        float x;
        uint32_t expected;
    };
    // Negative inputs wrap rather than clamp: -3.7 rounds to -3, stored as 4294967293. 4294967040
    // is the largest float below 2^32 and comes back exactly.
    const UnsignedCase unsignedCases[] = {
        {2.49f, 2}, {2.5f, 3}, {-3.7f, 4294967293u}, {4294967040.0f, 4294967040u}, {0, 0}, {NAN, 0},
    };
    for (const UnsignedCase& c : unsignedCases) EXPECT_EQ(round_to_unsigned(c.x), c.expected) << c.x;

    struct MultipleCase {
        uint32_t v, m, expected;
    };
    const MultipleCase multipleCases[] = {
        {0, 16, 0}, {1, 16, 16}, {16, 16, 16}, {17, 16, 32}, {7, 3, 9},
        {0xFFFFFFF0u, 16, 0xFFFFFFF0u},
        {0xFFFFFFF1u, 16, 0xFFFFFFF1u},  // the multiple does not fit: kept, not wrapped to 0
        {5, 0, 5},                        // no multiples of 0: kept
    };
    for (const MultipleCase& c : multipleCases) EXPECT_EQ(round_up_to_multiple(c.v, c.m), c.expected) << c.v;

    EXPECT_EQ(ceil_float(1.2f), 2.0f);
    EXPECT_EQ(ceil_float(-1.5f), -1.0f);
    EXPECT_EQ(ceil_float(3.0f), 3.0f);

    struct FractionCase {
        float x, expected;
    };
    // Gives x - floor(x), so -0.25 gives 0.75 and -3.5 gives 0.5. 3e9 has no fraction left in a
    // float.
    const FractionCase fractionCases[] = {{-0.25f, 0.75f}, {2.75f, 0.75f}, {-3.5f, 0.5f}, {4.0f, 0}, {3e9f, 0}};
    for (const FractionCase& c : fractionCases) EXPECT_FLOAT_EQ(fractional_part(c.x), c.expected) << c.x;
}

TEST(GameMaths, SnapToPixelGrid) {
    struct Case {
        VECTOR2D in;
        unsigned int width, height;
        VECTOR2D expected;
    };
    // Odd sizes snap to half-pixel centres, and even sizes, zero included, snap to whole pixels,
    // with ties going up. Width 3 turns 10.3 into 10.5 and height 4 turns it into 10.0. 7.0 with
    // height 9 ties between 6.5 and 7.5 and gives 7.5.
    const Case cases[] = {
        {{10.3f, 10.3f}, 3, 4, {10.5f, 10.0f}},
        {{10.7f, 10.7f}, 4, 5, {11.0f, 10.5f}},
        {{-0.2f, 0.5f}, 1, 2, {-0.5f, 1.0f}},
        {{7.0f, 7.0f}, 0, 9, {7.0f, 7.5f}},
    };
    for (const Case& c : cases) {
        VECTOR2D out;
        snap_to_pixel_grid(&out, c.in, c.width, c.height);
        EXPECT_FLOAT_EQ(out.x, c.expected.x) << c.in.x;
        EXPECT_FLOAT_EQ(out.y, c.expected.y) << c.in.y;
    }
}

TEST(GameMaths, FixedAnglesAndRotations) {
    // A quarter turn is 2^26, so a whole turn is 2^28.
    const int quarter = 1 << 26;
    struct Case {
        int angle;
        float sin, cos;
    };
    const Case cases[] = {{0, 0, 1}, {quarter, 1, 0}, {2 * quarter, 0, -1}, {-quarter, -1, 0}, {quarter / 2, 0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(fixed_angle_sin(c.angle), c.sin, 1e-6f) << c.angle;
        EXPECT_NEAR(fixed_angle_cos(c.angle), c.cos, 1e-6f) << c.angle;
    }

    VECTOR2D v;
    rotate_2d(&v, VECTOR2D(1, 0), quarter);  // x' = x c + y s, y' = y c - x s
    EXPECT_NEAR(v.x, 0, 1e-6f);
    EXPECT_NEAR(v.y, -1, 1e-6f);
    v = VECTOR2D(2, 3);
    // With sin 1 and cos 0, (2,3) becomes (2*0 + 3*1, 3*0 - 2*1) = (3, -2).
    rotate_2d_by_sin_cos(&v, v, 1, 0);
    EXPECT_FLOAT_EQ(v.x, 3);
    EXPECT_FLOAT_EQ(v.y, -2);

    VECTOR3D r;
    rotate_about_x_axis(&r, VECTOR3D(7, 1, 2), 1, 0);
    // About the x axis, x is kept and (y, z) turns the same way, so (1, 2) becomes (2, -1).
    expectNear(r, {7, 2, -1});

    float value = 2.5f;
    // The result must equal the double square root rounded to float exactly, and a null pointer
    // gives 0.
    EXPECT_EQ(square_root(&value), static_cast<float>(std::sqrt(2.5)));
    EXPECT_EQ(square_root(nullptr), 0.0f);
}

TEST(GameMaths, ReflectionMatrixMirrorsInThePlane) {
    // The backbox glass, and an easy plane.
    struct Case {
        VECTOR3D p0, p1, p2;
    };
    const Case cases[] = {
        {{-0.300069f, 0.81666f, 0.219436f}, {0.300069f, 0.81666f, 0.219436f}, {0.300069f, -0.284113f, 0.102941f}},
        {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}},
    };
    for (const Case& c : cases) {
        kmMat4 m;
        reflection_matrix(&m, c.p0, c.p1, c.p2);
        // Points of the plane stay.
        for (const VECTOR3D& p : {c.p0, c.p1, c.p2, c.p0 + (c.p1 - c.p0) * 0.3f + (c.p2 - c.p0) * 2.0f}) {
            expectNear(transform(m, p), p, 1e-5f);
        }
        // A point off the plane goes to the other side, the same distance away.
        VECTOR3D n = cross_product(c.p1 - c.p0, c.p2 - c.p0).normalised();
        expectNear(transform(m, c.p0 + n * 0.5f), c.p0 - n * 0.5f, 1e-5f);
        // Mirroring twice gives the identity.
        kmMat4 twice, identity;
        kmMat4Multiply(&twice, &m, &m);
        EXPECT_TRUE(kmMat4AreEqual(&twice, kmMat4Identity(&identity)));
    }

    kmMat4 flat;
    // Three collinear points span no plane, and the matrix falls back to the identity.
    reflection_matrix(&flat, VECTOR3D(0, 0, 0), VECTOR3D(1, 1, 1), VECTOR3D(2, 2, 2));
    EXPECT_TRUE(kmMat4IsIdentity(&flat));
}
