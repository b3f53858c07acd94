// The draw node and the immediate primitives, inked into a render texture and read back.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/actions/CCActionCatmullRom.h"
#include "engine/nodes/draw/CCDrawNode.h"
#include "engine/nodes/draw/CCDrawingPrimitives.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCDrawNode;
using q2d::CCPoint;

// Float colours for the draw calls; the pixels read back are compared with the fixture's byte
// colours such as kRed.
const q2d::ccColor4F kRedF{1, 0, 0, 1};
const q2d::ccColor4F kBlueF{0, 0, 1, 1};

class DrawTest : public RenderTest {
protected:
    // ccDrawFree runs only when context_ is set, and it runs before the base TearDown.
    void TearDown() override {
        if (context_ != nullptr) q2d::ccDrawFree();
        RenderTest::TearDown();
    }

    // The primitives drawn straight into a cleared target.
    q2d::CCRenderTexture* immediate(const std::function<void()>& draw) {
        // The 64 x 64 target is cleared to fully transparent black, so any pixel that is still
        // clear afterwards was not drawn on.
        q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(64, 64);
        target->beginWithClear(0, 0, 0, 0);
        draw();
        target->end();
        return target;
    }
};

TEST_F(DrawTest, SegmentInksItsWidthAndRoundCaps) {
    CCDrawNode* node = CCDrawNode::create();
    ASSERT_NE(node, nullptr);
    // The 4 acts as a radius: y 34 is 2 from the line and inked, y 38 is 6 away and clear. Near
    // the end at (12, 32), x 9 is 3 away and inked, but (9, 35) is about 4.2 away, outside a round
    // cap though inside a square one.
    node->drawSegment(CCPoint(12, 32), CCPoint(52, 32), 4, kRedF);
    q2d::CCRenderTexture* target = render({node});
    EXPECT_EQ(pixel(target, 32, 32), kRed) << "on the line";
    EXPECT_EQ(pixel(target, 32, 34), kRed) << "within the half-width";
    EXPECT_EQ(pixel(target, 32, 38), kClear) << "beyond the half-width";
    EXPECT_EQ(pixel(target, 9, 32), kRed) << "in the cap";
    EXPECT_EQ(pixel(target, 9, 35), kClear) << "the cap is round";
    EXPECT_EQ(pixel(target, 4, 32), kClear) << "past the cap";
}

TEST_F(DrawTest, PolygonFillsAndDrawsItsBorder) {
    CCDrawNode* node = CCDrawNode::create();
    const CCPoint square[4] = {CCPoint(16, 16), CCPoint(48, 16), CCPoint(48, 48), CCPoint(16, 48)};
    // Blue fill with a red border of width 3: x 16 lies on the edge, x 22 inside the border and x
    // 10 outside it.
    node->drawPolygon(square, 4, kBlueF, 3, kRedF);
    q2d::CCRenderTexture* target = render({node});
    EXPECT_EQ(pixel(target, 32, 32), kBlue) << "inside";
    EXPECT_EQ(pixel(target, 16, 32), kRed) << "on the left edge";
    EXPECT_EQ(pixel(target, 32, 47), kRed) << "on the top edge";
    EXPECT_EQ(pixel(target, 22, 32), kBlue) << "inside the border";
    EXPECT_EQ(pixel(target, 10, 32), kClear) << "outside the border";
    // The count is 3n - 2 triangles of three vertices each for n points: n = 4 gives 3 x 10 = 30,
    // and n = 3 gives the 21 seen below even with a border width of 0.
    EXPECT_EQ(node->getBufferCount(), 3 * (3 * 4 - 2));
}

TEST_F(DrawTest, DotIsRound) {
    CCDrawNode* node = CCDrawNode::create();
    node->drawDot(CCPoint(32, 32), 10, q2d::ccColor4F{0, 1, 0, 1});
    q2d::CCRenderTexture* target = render({node});
    EXPECT_EQ(pixel(target, 32, 32), kGreen);
    // (39, 32) is 7 from the centre, inside the radius of 10; (40, 40) is about 11.3 away, inside
    // the bounding square but outside the disc.
    EXPECT_EQ(pixel(target, 39, 32), kGreen);
    EXPECT_EQ(pixel(target, 40, 40), kClear) << "the square's corner is cut away";
}

TEST_F(DrawTest, PolygonsNeedThreePoints) {
    CCDrawNode* node = CCDrawNode::create();
    const CCPoint points[3] = {CCPoint(0, 0), CCPoint(10, 0), CCPoint(0, 10)};
    // Zero points, two points and a null array are each refused with one log line, and none of
    // them adds to the buffer.
    const std::string log = captured([&] {
        node->drawPolygon(points, 0, kBlueF, 0, kRedF);
        node->drawPolygon(points, 2, kBlueF, 0, kRedF);
        node->drawPolygon(nullptr, 3, kBlueF, 0, kRedF);
    });
    EXPECT_EQ(occurrences(log, "a polygon needs at least three points"), 3) << log;
    EXPECT_EQ(node->getBufferCount(), 0);
    node->drawPolygon(points, 3, kBlueF, 0, kRedF);
    EXPECT_EQ(node->getBufferCount(), 21);
    // Repeated points make edges of no length: still drawn, nothing divided by zero.
    const CCPoint repeated[4] = {CCPoint(5, 5), CCPoint(5, 5), CCPoint(20, 5), CCPoint(5, 20)};
    node->drawPolygon(repeated, 4, kBlueF, 1, kRedF);
    EXPECT_EQ(node->getBufferCount(), 21 + 30);
    for (int i = 0; i < node->getBufferCount(); ++i) {
        ASSERT_TRUE(std::isfinite(node->getBuffer()[i].x) && std::isfinite(node->getBuffer()[i].y)) << "vertex " << i;
    }
}

TEST_F(DrawTest, BufferGrowsAtTheTwentyNinthSegmentAndClearKeepsIt) {
    CCDrawNode* node = CCDrawNode::create();
    EXPECT_EQ(node->getBufferCapacity(), 512u);
    EXPECT_EQ(node->getBufferCount(), 0);
    // Each segment adds 18 vertices: 28 segments make 504, which fits in 512; the 29th makes 522,
    // so the capacity doubles to 1024.
    for (int i = 0; i < 28; ++i) node->drawSegment(CCPoint(0, 0), CCPoint(10, 0), 2, kRedF);
    EXPECT_EQ(node->getBufferCount(), 504);
    EXPECT_EQ(node->getBufferCapacity(), 512u);
    node->drawSegment(CCPoint(0, 0), CCPoint(10, 0), 2, kRedF);
    EXPECT_EQ(node->getBufferCount(), 522);
    EXPECT_EQ(node->getBufferCapacity(), 1024u);
    // clear empties the buffer but keeps the capacity it grew to.
    node->clear();
    EXPECT_EQ(node->getBufferCount(), 0);
    EXPECT_EQ(node->getBufferCapacity(), 1024u);
}

TEST_F(DrawTest, SegmentCornersFollowItsDirection) {
    CCDrawNode* node = CCDrawNode::create();
    node->drawSegment(CCPoint(0, 0), CCPoint(10, 0), 2, kRedF);
    // For (0, 0) to (10, 0) with radius 2, q0 is (12, -2), one radius past the far end and below
    // the line, and q7 at index 16 is (-2, 2), behind the start and above it.
    ASSERT_EQ(node->getBufferCount(), 18);
    const q2d::ccV2F_C4B_T2F* v = node->getBuffer();
    EXPECT_FLOAT_EQ(v[0].x, 12);  // q0
    EXPECT_FLOAT_EQ(v[0].y, -2);
    EXPECT_FLOAT_EQ(v[16].x, -2);  // q7
    EXPECT_FLOAT_EQ(v[16].y, 2);
    EXPECT_FLOAT_EQ(v[0].u, -(0 + -1));  // -(n + t) with n (0, 1), t (-1, 0)
    EXPECT_FLOAT_EQ(v[0].v, -1);
}

TEST_F(DrawTest, CircleInksItsOutlineOnly) {
    q2d::CCRenderTexture* target = immediate([] {
        q2d::ccDrawColor4F(0, 1, 0, 1);
        // Radius 20 around (32.5, 32.5) with 64 segments and no line to the centre: (52, 32) and
        // (32, 12) lie on the outline and the centre stays clear.
        q2d::ccDrawCircle(CCPoint(32.5f, 32.5f), 20, 0, 64, false);
    });
    EXPECT_EQ(pixel(target, 52, 32), kGreen) << "on the right of the circle";
    EXPECT_EQ(pixel(target, 32, 12), kGreen) << "at its bottom";
    EXPECT_EQ(pixel(target, 32, 32), kClear) << "the centre stays empty";
    // Four segments give 5 vertices, and asking for the line to the centre adds one more; zero
    // segments give none, even with that line asked for.
    EXPECT_EQ(q2d::ccCircleVertices(CCPoint(0, 0), 1, 0, 4, false, 1, 1).size(), 5u);
    EXPECT_EQ(q2d::ccCircleVertices(CCPoint(0, 0), 1, 0, 4, true, 1, 1).size(), 6u);
    EXPECT_TRUE(q2d::ccCircleVertices(CCPoint(0, 0), 1, 0, 0, true, 1, 1).empty());
}

TEST_F(DrawTest, LineAndSolidRectUseTheirColours) {
    q2d::CCRenderTexture* target = immediate([] {
        q2d::ccDrawColor4F(1, 0, 0, 1);
        // The current colour is red, yet the rectangle takes its own blue; the line at x 40.5 inks
        // column 40 and leaves 42 clear.
        q2d::ccDrawSolidRect(CCPoint(8, 8), CCPoint(24, 24), q2d::ccColor4F{0, 0, 1, 1});
        q2d::ccDrawLine(CCPoint(40.5f, 4), CCPoint(40.5f, 60));
    });
    EXPECT_EQ(pixel(target, 16, 16), kBlue) << "the solid rectangle ignores the current colour";
    EXPECT_EQ(pixel(target, 40, 32), kRed);
    EXPECT_EQ(pixel(target, 42, 32), kClear);
}

TEST_F(DrawTest, CardinalSplineTakesTheLastPointBeforeTheFirst) {
    q2d::CCPointArray* points = q2d::CCPointArray::create(4);
    points->addControlPoint(CCPoint(0, 0));
    points->addControlPoint(CCPoint(10, 0));
    points->addControlPoint(CCPoint(10, 10));
    points->addControlPoint(CCPoint(0, 10));
    // Eight segments give nine vertices. The expected second vertex puts the last control point
    // (0, 10) before the first and passes 0.5 for both remaining arguments.
    const std::vector<CCPoint> drawn = q2d::ccCardinalSplineVertices(points, 0.5f, 8);
    ASSERT_EQ(drawn.size(), 9u);
    const CCPoint expected = q2d::ccCardinalSplineAt(CCPoint(0, 10), CCPoint(0, 0), CCPoint(10, 0), CCPoint(10, 10),
                                                     0.5f, 0.5f);
    EXPECT_FLOAT_EQ(drawn[1].x, expected.x);
    EXPECT_FLOAT_EQ(drawn[1].y, expected.y);
    // An empty point array yields no vertices, and drawing it must simply return.
    EXPECT_TRUE(q2d::ccCardinalSplineVertices(q2d::CCPointArray::create(0), 0.5f, 8).empty());
    q2d::ccDrawCardinalSpline(q2d::CCPointArray::create(0), 0.5f, 8);  // nothing to draw
}

}  // namespace
