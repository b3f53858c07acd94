/*
 * Checks the 2D value types and free functions: point, size and rect equality and arithmetic,
 * angles, affine transforms and their GL matrix, point helpers, line intersection, and widening a
 * line strip into vertex pairs. Most tests walk a table of cases and stream the input into each
 * failure message. Floats are compared per coordinate against the absolute tolerance kNear.
 * expectRibbon judges what ccVertexLineToPolygon writes by running ccVertexLineIntersect on it.
 * The tests share no state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/base/CCAffineTransform.h"
#include "engine/base/CCGeometry.h"
#include "engine/base/CCPointExtension.h"
#include "engine/base/CCVertex.h"
#include "engine/base/ccUtils.h"

using namespace q2d;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// An absolute tolerance, sized for the small coordinates these tests use.
constexpr float kNear = 1e-5f;

// Each axis is checked on its own, so both may be off by up to kNear at once.
void expectPointNear(const CCPoint& actual, float x, float y) {
    EXPECT_NEAR(actual.x, x, kNear);
    EXPECT_NEAR(actual.y, y, kNear);
}

}  // namespace

TEST(Geometry, PointAndSizeEqualityUseEpsilon) {
    struct Case {
        CCPoint a, b;
        bool equal;
    } cases[] = {
        {{1, 2}, {1 + 1e-8f, 2}, true},
        {{1, 2}, {1.001f, 2}, false},
        {{1, 2}, {1, 2.001f}, false},
        {{0, 0}, {-0.0f, 0}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.equals(c.b), c.equal) << c.b.x << "," << c.b.y;
        // The same table checks sizes by converting each point, so size equality must follow the
        // point rules exactly.
        EXPECT_EQ(CCSize(c.a).equals(CCSize(c.b)), c.equal);
    }
    EXPECT_TRUE(CCPoint(1, 2).fuzzyEquals(CCPoint(1.001f, 2), 0.01f));
    // Bounds are inclusive.
    EXPECT_TRUE(CCPoint(1, 2).fuzzyEquals(CCPoint(1.5f, 1.5f), 0.5f));
    // x is exactly on the 0.5 bound but y is 0.75 away, and one axis out of range is enough to
    // fail.
    EXPECT_FALSE(CCPoint(1, 2).fuzzyEquals(CCPoint(1.5f, 1.25f), 0.5f));
}

TEST(Geometry, PointArithmeticAndConversions) {
    CCPoint p(3, -4);
    expectPointNear(p + CCPoint(1, 1), 4, -3);
    expectPointNear(p - CCPoint(1, 1), 2, -5);
    expectPointNear(-p, -3, 4);
    expectPointNear(p * 2, 6, -8);
    expectPointNear(p / 2, 1.5f, -2);
    CCSize s = p;
    EXPECT_EQ(s.width, 3);
    EXPECT_EQ(s.height, -4);
    CCPoint back;
    back = CCSize(7, 8);
    expectPointNear(back, 7, 8);
    EXPECT_FLOAT_EQ(p.dot(CCPoint(2, 1)), 2);
    // cross is x1*y2 - y1*x2 = 3*1 - (-4)*2 = 11.
    EXPECT_FLOAT_EQ(p.cross(CCPoint(2, 1)), 11);
    // Unrotating by the unit vector (0,1) is a quarter turn clockwise: (3,-4) becomes (-4,-3).
    expectPointNear(p.unrotate(CCPoint(0, 1)), -4, -3);
    EXPECT_TRUE(CCPointZero.equals(CCPoint()) && CCSizeZero.equals(CCSize()) && CCRectZero.equals(CCRect()));
}

TEST(Geometry, Angles) {
    expectPointNear(CCPoint(1, 0).rotateByAngle(CCPointZero, kPi / 2), 0, 1);
    // The turn is about the pivot: the offset (1,0) from (1,1) becomes (-1,0), giving (0,1).
    expectPointNear(CCPoint(2, 1).rotateByAngle(CCPoint(1, 1), kPi), 0, 1);
    // The angle is signed and ignores length: (0,3) is a quarter turn counter-clockwise from
    // (1,0), and swapping the arguments flips the sign.
    EXPECT_NEAR(CCPoint(1, 0).getAngle(CCPoint(0, 3)), kPi / 2, kNear);
    EXPECT_NEAR(CCPoint(0, 3).getAngle(CCPoint(1, 0)), -kPi / 2, kNear);
    // A zero vector counts as (1, 0).
    EXPECT_NEAR(CCPoint(0, 0).getAngle(CCPoint(0, 1)), kPi / 2, kNear);
    // Same direction at different lengths must give exactly zero, not just a near value.
    EXPECT_EQ(CCPoint(2, 0).getAngle(CCPoint(5, 0)), 0.0f);
    EXPECT_NEAR(CCPoint(-1, 0).getAngle(), kPi, kNear);
    expectPointNear(ccpForAngle(kPi / 2), 0, 1);

    EXPECT_EQ(ccpAngle(CCPoint(1, 0), CCPoint(2, 0)), 0.0f);
    // ccpAngle is unsigned, while ccpAngleSigned gives -pi/2 for this same pair.
    EXPECT_NEAR(ccpAngle(CCPoint(0, 1), CCPoint(1, 0)), kPi / 2, kNear);
    // Parallel vectors whose unit dot product rounds above 1 must not give NaN.
    for (int i = 1; i < 200; i++) {
        CCPoint v(0.1f * i, 0.3f * i + 0.7f);
        float angle = ccpAngle(v, v * 3.0f);
        EXPECT_FALSE(std::isnan(angle)) << i;
        // Looser than kNear, leaving room for rounding in the normalised vectors.
        EXPECT_LT(angle, 1e-3f);
    }
}

TEST(Geometry, RectQueries) {
    CCRect r(0, 0, 10, 10);
    struct Case {
        CCPoint p;
        bool inside;
    } points[] = {{{10, 5}, true}, {{0, 0}, true}, {{10, 10}, true}, {{10.01f, 5}, false}, {{5, -0.01f}, false}};
    // Edges and corners count as inside, but 0.01 beyond any edge does not.
    for (const Case& c : points) EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;

    struct Pair {
        CCRect other;
        bool intersects;
    } rects[] = {{{10, 0, 5, 5}, true}, {{10.5f, 0, 5, 5}, false}, {{-5, -5, 5, 5}, true},
                 {{2, 2, 1, 1}, true},  {{0, 11, 3, 3}, false},     {{-20, 3, 50, 1}, true}};
    // Touching an edge or a corner counts. So does the thin rect that crosses r with none of its
    // corners inside. Each pair is checked both ways.
    for (const Pair& c : rects) {
        EXPECT_EQ(r.intersectsRect(c.other), c.intersects) << c.other.origin.x << "," << c.other.origin.y;
        EXPECT_EQ(c.other.intersectsRect(r), c.intersects);
    }

    CCRect odd(1, 2, -4, 6);  // negative widths are kept as they are
    // maxX = origin.x + width = 1 + (-4) = -3.
    EXPECT_EQ(odd.getMaxX(), -3);
    // midX = 1 + (-4)/2 = -1 and midY = 2 + 6/2 = 5.
    EXPECT_EQ(odd.getMidX(), -1);
    EXPECT_EQ(odd.getMidY(), 5);
    EXPECT_TRUE(CCRect(1, 2, 3, 4).equals(CCRect(1, 2 + 1e-8f, 3, 4)));
    EXPECT_FALSE(CCRect(1, 2, 3, 4).equals(CCRect(1, 2, 3, 4.01f)));
}

TEST(AffineTransform, ConcatenationOrderAndInverse) {
    CCAffineTransform translate = CCAffineTransformTranslate(CCAffineTransformMakeIdentity(), 5, 0);
    CCAffineTransform scale = CCAffineTransformScale(CCAffineTransformMakeIdentity(), 2, 2);
    // Concat applies its first argument first: (1,1) moves to (6,1), then scales to (12,2).
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 1), CCAffineTransformConcat(translate, scale)), 12, 2);
    // In the reverse order, (1,1) scales to (2,2) and then moves to (7,2).
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 1), CCAffineTransformConcat(scale, translate)), 7, 2);

    CCAffineTransform t = CCAffineTransformMake(2, 0, 0, 2, 4, 6);
    // Inverting scale 2 with offset (4,6) maps (12,2) to ((12-4)/2, (2-6)/2) = (4,-2).
    expectPointNear(CCPointApplyAffineTransform(CCPoint(12, 2), CCAffineTransformInvert(t)), 4, -2);
    EXPECT_TRUE(CCAffineTransformEqualToTransform(CCAffineTransformInvert(CCAffineTransformIdentity),
                                                  CCAffineTransformIdentity));

    // A general transform and its inverse cancel out.
    CCAffineTransform general = CCAffineTransformRotate(CCAffineTransformMake(1.5f, 0.2f, -0.3f, 0.8f, 7, -2), 0.7f);
    CCPoint p(3.25f, -8.5f);
    expectPointNear(CCPointApplyAffineTransform(CCPointApplyAffineTransform(p, general), CCAffineTransformInvert(general)),
                    p.x, p.y);

    // A node scaled to 0 is singular: the inverse is not finite, and nothing traps.
    CCAffineTransform singular = CCAffineTransformInvert(CCAffineTransformMake(0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(std::isfinite(singular.a));
}

TEST(AffineTransform, BuildersMatchTheirDefinitions) {
    CCAffineTransform base = CCAffineTransformMake(1, 2, 3, 4, 5, 6);
    CCAffineTransform moved = CCAffineTransformTranslate(base, 1, 1);
    // Translation is applied in the transform's own frame: tx = 5 + 1*1 + 3*1 = 9 and ty = 6 + 2*1
    // + 4*1 = 12.
    EXPECT_TRUE(CCAffineTransformEqualToTransform(moved, CCAffineTransformMake(1, 2, 3, 4, 9, 12)));
    CCAffineTransform scaled = CCAffineTransformScale(base, 2, 3);
    // a and b are scaled by sx = 2, c and d by sy = 3, and tx and ty stay as they are.
    EXPECT_TRUE(CCAffineTransformEqualToTransform(scaled, CCAffineTransformMake(2, 4, 9, 12, 5, 6)));
    EXPECT_FALSE(CCAffineTransformEqualToTransform(base, scaled));

    // Rotating the identity by 90 degrees turns x into y.
    CCAffineTransform rotated = CCAffineTransformRotate(CCAffineTransformIdentity, kPi / 2);
    expectPointNear(CCPointApplyAffineTransform(CCPoint(1, 0), rotated), 0, 1);
    CCSize size = CCSizeApplyAffineTransform(CCSize(2, 3), CCAffineTransformMake(1, 0, 0, 1, 100, 100));
    EXPECT_EQ(size.width, 2);  // sizes ignore the translation
    EXPECT_EQ(size.height, 3);

    // The rotated corners are (0,0), (0,2), (-1,0) and (-1,2), so their bounding box has origin
    // (-1,0) and size 1 by 2.
    CCRect box = CCRectApplyAffineTransform(CCRect(0, 0, 2, 1), rotated);
    expectPointNear(box.origin, -1, 0);
    EXPECT_NEAR(box.size.width, 1, kNear);
    EXPECT_NEAR(box.size.height, 2, kNear);
}

TEST(AffineTransform, ToGLIsColumnMajor) {
    float m[16];
    // Every slot starts at 99, so any slot the function leaves unwritten fails the check.
    for (float& v : m) v = 99;
    ccAffineTransformToGL(CCAffineTransformMake(1, 2, 3, 4, 5, 6), m);
    // Column-major order: a and b fill column 0, c and d fill column 1, z stays identity, and tx
    // and ty land at indices 12 and 13.
    const float expected[16] = {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], expected[i]) << i;
}

TEST(PointHelpers, ValueTables) {
    // A zero vector normalises to (1,0) instead of dividing by zero.
    expectPointNear(ccpNormalize(CCPoint(0, 0)), 1, 0);
    expectPointNear(ccpNormalize(CCPoint(3, 4)), 0.6f, 0.8f);
    EXPECT_FLOAT_EQ(ccpLength(CCPoint(3, 4)), 5);
    EXPECT_FLOAT_EQ(ccpDistance(CCPoint(1, 1), CCPoint(4, 5)), 5);
    // x = 0 + 0.25*10 = 2.5 and y = 10 + 0.25*10 = 12.5.
    expectPointNear(ccpLerp(CCPoint(0, 10), CCPoint(10, 20), 0.25f), 2.5f, 12.5f);
    expectPointNear(ccpCompMult(CCPoint(2, 3), CCPoint(4, 5)), 8, 15);
    expectPointNear(ccpCompOp(CCPoint(-2, 3), std::fabs), 2, 3);
    expectPointNear(ccpFromSize(CCSize(6, 7)), 6, 7);
    EXPECT_NEAR(ccpAngleSigned(CCPoint(0, 1), CCPoint(1, 0)), -kPi / 2, kNear);

    struct Clamp {
        float value, min, max, expected;
    } clamps[] = {{5, 10, 0, 5}, {-1, 10, 0, 0}, {11, 10, 0, 10}, {5, 0, 10, 5}, {0, 0, 10, 0}, {10, 0, 10, 10}};
    // The first three rows give the bounds reversed, yet -1 still clamps to 0 and 11 to 10, so the
    // order of the bounds does not matter.
    for (const Clamp& c : clamps) EXPECT_EQ(clampf(c.value, c.min, c.max), c.expected) << c.value;
    expectPointNear(ccpClamp(CCPoint(-5, 50), CCPoint(0, 0), CCPoint(10, 10)), 0, 10);

    struct Power {
        unsigned long in, out;
    } powers[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4}, {4, 4}, {1025, 2048}, {65536, 65536}, {65537, 131072}};
    // 0 stays 0 and exact powers stay put. Any other input rounds up, so 1025 becomes 2048.
    for (const Power& c : powers) EXPECT_EQ(ccNextPowerOfTwo(c.in), c.out) << c.in;
}

TEST(PointHelpers, LineAndSegmentIntersection) {
    struct Case {
        CCPoint a, b, c, d;
        bool lines, segments;
    } cases[] = {
        {{0, 0}, {1, 0}, {0, 1}, {1, 1}, false, false},  // parallel, apart
        {{0, 0}, {1, 0}, {2, 0}, {3, 0}, true, false},   // same line, segments apart
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, true, true},    // same line, overlapping
        {{0, 0}, {1, 0}, {1, 0}, {2, 0}, true, true},    // same line, touching ends
        {{0, 0}, {1, 1}, {0, 1}, {1, 0}, true, true},    // crossing diagonals
        {{0, 0}, {1, 1}, {3, 0}, {2, 1}, true, false},   // lines cross beyond the segments
        {{0, 0}, {0, 0}, {0, 1}, {1, 0}, false, false},  // a point is no line
    };
    for (const Case& c : cases) {
        float s = -7, t = -7;
        // ccpLineIntersect treats the inputs as infinite lines, so collinear segments that lie
        // apart still count. ccpSegmentIntersect also needs the meeting point to lie on both
        // segments.
        EXPECT_EQ(ccpLineIntersect(c.a, c.b, c.c, c.d, &s, &t), c.lines) << c.c.x << "," << c.c.y;
        EXPECT_EQ(ccpSegmentIntersect(c.a, c.b, c.c, c.d), c.segments) << c.c.x << "," << c.c.y;
    }
    float s = -7, t = -7;
    // Collinear lines report true with both parameters set to 0.
    ASSERT_TRUE(ccpLineIntersect(CCPoint(0, 0), CCPoint(1, 0), CCPoint(2, 0), CCPoint(3, 0), &s, &t));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(t, 0);
    EXPECT_FALSE(ccpLineIntersect(CCPoint(1, 1), CCPoint(1, 1), CCPoint(0, 0), CCPoint(1, 0), &s, &t));
    EXPECT_EQ(s, 0);  // untouched by a degenerate line

    expectPointNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 1), CCPoint(0, 1), CCPoint(1, 0)), 0.5f, 0.5f);
    // Parallel lines have no crossing, and the result is then the zero point.
    expectPointNear(ccpIntersectPoint(CCPoint(0, 0), CCPoint(1, 0), CCPoint(0, 1), CCPoint(1, 1)), 0, 0);

    float fraction = 0;
    // The fraction runs along the first segment: x = 1 on a segment from 0 to 2 gives 0.5.
    ASSERT_TRUE(ccVertexLineIntersect(0, 0, 2, 0, 1, -1, 1, 1, &fraction));
    EXPECT_NEAR(fraction, 0.5f, kNear);
    // The lines x = y and x + y = 6 meet at (3,3), which is the first segment's end, so the
    // fraction is 1.
    ASSERT_TRUE(ccVertexLineIntersect(1, 1, 3, 3, 4, 2, 2, 4, &fraction));
    EXPECT_NEAR(fraction, 1.0f, kNear);
    EXPECT_FALSE(ccVertexLineIntersect(0, 0, 2, 0, 0, 1, 2, 1, &fraction));
}

namespace {

// Each pair straddles its point at half the stroke, and no quad between two pairs crosses
// itself (its diagonals meet inside it).
void expectRibbon(const CCPoint* points, const ccVertex2F* v, int count, float stroke) {
    // Pair i is vertices 2i and 2i+1. Their midpoint must be point i and their gap must equal the
    // stroke.
    for (int i = 0; i < count; i++) {
        EXPECT_NEAR((v[2 * i].x + v[2 * i + 1].x) / 2, points[i].x, kNear) << i;
        EXPECT_NEAR((v[2 * i].y + v[2 * i + 1].y) / 2, points[i].y, kNear) << i;
        EXPECT_NEAR(ccpDistance(CCPoint(v[2 * i].x, v[2 * i].y), CCPoint(v[2 * i + 1].x, v[2 * i + 1].y)), stroke,
                    kNear);
    }
    // If pair i+1 came out swapped, v[2i] to v[2i+3] would be a side rather than a diagonal, and
    // it would no longer cross the other diagonal between its ends.
    for (int i = 0; i + 1 < count; i++) {
        float t = -1;
        ASSERT_TRUE(ccVertexLineIntersect(v[2 * i].x, v[2 * i].y, v[2 * i + 3].x, v[2 * i + 3].y, v[2 * i + 1].x,
                                          v[2 * i + 1].y, v[2 * i + 2].x, v[2 * i + 2].y, &t))
            << "quad " << i;
        EXPECT_GE(t, 0) << "quad " << i;
        EXPECT_LE(t, 1) << "quad " << i;
    }
}

}  // namespace

TEST(PointHelpers, LineStripBecomesAnUntwistedRibbon) {
    const CCPoint strips[][4] = {
        {{0, 0}, {10, 0}, {20, 0}, {30, 0}},   // straight
        {{0, 0}, {10, 0}, {10, 10}, {0, 10}},  // right-angle turns
        {{0, 0}, {10, 0}, {1, 1}, {11, 1}},    // hairpins
        {{0, 0}, {10, 0}, {20, 1}, {30, -1}},  // gentle bends
    };
    const float stroke = 2;
    for (const auto& points : strips) {
        SCOPED_TRACE(testing::Message() << "strip through " << points[2].x << "," << points[2].y);
        ccVertex2F whole[8];
        // Four points written from offset 0 fill all 8 vertices, two per point.
        ccVertexLineToPolygon(points, stroke, whole, 0, 4);
        expectRibbon(points, whole, 4, stroke);
    }
    // A streak appends one point at a time, building on the pairs already there; its steps are
    // short, so only gentle bends matter there.
    for (const auto* points : {strips[0], strips[3]}) {
        ccVertex2F stepwise[8];
        // Offsets count points, not vertices: offset 2 writes vertices 4 and 5.
        ccVertexLineToPolygon(points, stroke, stepwise, 0, 2);
        ccVertexLineToPolygon(points, stroke, stepwise, 2, 1);
        ccVertexLineToPolygon(points, stroke, stepwise, 3, 1);
        expectRibbon(points, stepwise, 4, stroke);
    }

    // Fewer than two points write nothing.
    ccVertex2F untouched[2] = {{-9, -9}, {-9, -9}};
    ccVertexLineToPolygon(strips[0], stroke, untouched, 0, 1);
    EXPECT_EQ(untouched[0].x, -9);
}
