// Splines, the point array, progress, tween and orbit-camera actions.
#include <cmath>

#include "engine/actions/CCActionCamera.h"
#include "engine/actions/CCActionCatmullRom.h"
#include "engine/actions/CCActionProgressTimer.h"
#include "engine/actions/CCActionTween.h"
#include "engine/nodes/CCCamera.h"
#include "tests/engine/actions/actions_fixture.h"

using namespace q2d;
using q2d_test::Log;

namespace {

// Appends the points in the order given to an array created with capacity 0.
CCPointArray* pointsOf(std::initializer_list<CCPoint> points) {
    CCPointArray* array = CCPointArray::create(0);
    for (const CCPoint& p : points) {
        array->addControlPoint(p);
    }
    return array;
}

// The default tolerance suits unit-sized coordinates; callers can pass a looser one.
void expectPoint(const CCPoint& actual, float x, float y, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

class SplineTest : public q2d_test::ActionTest {
protected:
    // The node's position after the spline is updated at t (from the node's current position).
    CCPoint at(CCCardinalSplineTo* spline, float t) {
        // The node is never added to the scene; it only serves as the spline's target, starting
        // from its default position.
        CCNode* node = CCNode::create();
        spline->startWithTarget(node);
        spline->update(t);
        return node->getPosition();
    }
};

TEST_F(SplineTest, SegmentEvaluation) {
    const CCPoint p0(0, 0), p1(1, 0), p2(2, 0), p3(3, 0);
    // Evenly spaced collinear points: halfway through the middle segment at tension 0.5 is x =
    // 1.5.
    expectPoint(ccCardinalSplineAt(p0, p1, p2, p3, 0.5f, 0.5f), 1.5f, 0);
    const CCPoint a(0, 0), b(4, 2), c(8, -2), d(9, 9);
    for (float tension : {0.0f, 0.5f, 1.0f}) {
        // At any tension the segment runs from the second point to the third: t = 0 gives b and t
        // = 1 gives c.
        expectPoint(ccCardinalSplineAt(a, b, c, d, tension, 0.0f), 4, 2);
        expectPoint(ccCardinalSplineAt(a, b, c, d, tension, 1.0f), 8, -2);
    }
    // Tension 1 is a straight line between the middle points.
    expectPoint(ccCardinalSplineAt(a, b, c, d, 1.0f, 0.5f), 6, 0);
}

TEST_F(SplineTest, SegmentsLocalTimeAndTheOpenFirstSegment) {
    CCPointArray* five = pointsOf({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}});
    // Five points give four segments of 0.25 progress each, so 0.6 / 0.25 = 2.4 means segment 2 at
    // local time 0.4.
    CCCardinalSplineTo* spline = CCCatmullRomTo::create(1, five);
    // Progress 0.6 is segment 2 (20 to 30) at 0.4; progress 1 ends on the last point.
    const CCPoint segment2 =
        ccCardinalSplineAt(CCPoint(10, 0), CCPoint(20, 0), CCPoint(30, 0), CCPoint(40, 0), 0.5f, 0.4f);
    // 23.76, not the linear 24, because the cardinal curve does not move along the segment at an
    // even speed.
    expectPoint(segment2, 23.76f, 0);
    expectPoint(at(spline, 0.6f), segment2.x, 0);
    expectPoint(at(spline, 1.0f), 40, 0);
    expectPoint(at(spline, 0.0f), 0, 0);

    // The first segment's leading point is the first point itself, not the last one.
    CCPointArray* bent = pointsOf({{0, 0}, {10, 0}, {20, 0}, {30, 300}});
    CCCardinalSplineTo* open = CCCatmullRomTo::create(1, bent);
    const CCPoint early = at(open, 1.0f / 6.0f);
    EXPECT_NEAR(early.y, 0.0f, 1e-4f);
    EXPECT_GT(early.x, 0.0f);
    EXPECT_LT(early.x, 10.0f);
}

TEST_F(SplineTest, OutsideMovesShiftTheRestOfThePath) {
    CCNode* node = runningNode();
    // With tension 0, two points and progress 0.5, the node sits at (50, 0).
    node->runAction(CCCardinalSplineTo::create(1, pointsOf({{0, 0}, {100, 0}}), 0.0f));
    manager->update(0.0f);
    manager->update(0.5f);
    expectPoint(node->getPosition(), 50, 0);
    // A move made outside the action is kept: the spline carries the +10 offset along and ends at
    // 110 instead of 100.
    node->setPosition(node->getPosition() + CCPoint(10, 0));
    manager->update(0.25f);
    manager->update(0.25f);
    expectPoint(node->getPosition(), 110, 0);
}

TEST_F(SplineTest, RelativeSplinesStartAtTheNodeAndReverseBackToIt) {
    CCNode* node = runningNode();
    node->setPosition(CCPoint(5, 5));
    CCCardinalSplineBy* by = CCCatmullRomBy::create(1, pointsOf({{0, 0}, {10, 0}, {10, 10}}));
    // The reverse of a relative spline walks the same steps backwards and negated: (0, 0), (0,
    // -10), (-10, -10).
    CCActionInterval* back = by->reverse();
    auto* backSpline = dynamic_cast<CCCardinalSplineBy*>(back);
    ASSERT_NE(backSpline, nullptr);
    CCPointArray* reversed = backSpline->getPoints();
    ASSERT_EQ(reversed->count(), 3u);
    expectPoint(reversed->getControlPointAtIndex(0), 0, 0);
    expectPoint(reversed->getControlPointAtIndex(1), 0, -10);
    expectPoint(reversed->getControlPointAtIndex(2), -10, -10);

    node->runAction(CCSequence::create(by, back, nullptr));
    manager->update(0.0f);
    manager->update(1.0f);
    // From (5, 5) the forward path adds (10, 10), and the reverse then brings the node back to (5,
    // 5).
    expectPoint(node->getPosition(), 15, 15);
    manager->update(1.0f);
    expectPoint(node->getPosition(), 5, 5);
}

TEST_F(SplineTest, FewerThanTwoPointsDoNothing) {
    // Both the empty array and the one-point array must warn, leave the position at (1, 2) and
    // finish the action.
    for (CCPointArray* points : {pointsOf({}), pointsOf({{3, 3}})}) {
        CCNode* node = runningNode();
        node->setPosition(CCPoint(1, 2));
        ::testing::internal::CaptureStdout();
        node->runAction(CCCardinalSplineTo::create(1, points, 0.5f));
        manager->update(0.0f);
        manager->update(0.5f);
        manager->update(0.6f);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("at least two are needed"), std::string::npos);
        expectPoint(node->getPosition(), 1, 2);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
    ::testing::internal::CaptureStdout();
    // A null array makes create log a message and return null instead of an action.
    EXPECT_EQ(CCCatmullRomTo::create(1, nullptr), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("the point array is null"), std::string::npos);
}

TEST_F(SplineTest, CopiesAndReversesShareOrCopyThePoints) {
    CCPointArray* points = pointsOf({{0, 0}, {10, 0}, {10, 10}});
    auto* copy = static_cast<CCActionInterval*>(CCCatmullRomBy::create(2, points)->copy());
    ASSERT_NE(dynamic_cast<CCCatmullRomBy*>(copy), nullptr);
    // A copied By spline shares the very same point array, not a duplicate.
    EXPECT_EQ(static_cast<CCCatmullRomBy*>(copy)->getPoints(), points);
    EXPECT_FLOAT_EQ(copy->getDuration(), 2);
    copy->release();

    auto* toCopy = static_cast<CCActionInterval*>(CCCatmullRomTo::create(2, points)->copy());
    EXPECT_NE(dynamic_cast<CCCatmullRomTo*>(toCopy), nullptr);
    toCopy->release();

    auto* backTo = static_cast<CCCardinalSplineTo*>(CCCardinalSplineTo::create(1, points, 0.2f)->reverse());
    // Reversing a To spline builds a new array whose first point is the last original point (10,
    // 10).
    EXPECT_NE(backTo->getPoints(), points);
    expectPoint(backTo->getPoints()->getControlPointAtIndex(0), 10, 10);
}

TEST_F(SplineTest, PointArrayOperationsAndBadIndices) {
    CCPointArray* points = pointsOf({{1, 1}, {2, 2}});
    // Trace: [1, 2] becomes [0, 1, 2], then [0, 1, 2, 3] (inserting at index 3, the end, is
    // allowed), then [0, 9, 2, 3], then [0, 9, 3] after the removal.
    points->insertControlPoint(CCPoint(0, 0), 0);
    points->insertControlPoint(CCPoint(3, 3), 3);
    points->replaceControlPoint(CCPoint(9, 9), 1);
    points->removeControlPointAtIndex(2);
    ASSERT_EQ(points->count(), 3u);
    expectPoint(points->getControlPointAtIndex(1), 9, 9);
    expectPoint(points->getControlPointAtIndex(2), 3, 3);
    expectPoint(points->getControlPointAtIndex(100), 3, 3);  // clamped to the last

    // reverse returns a new array and leaves points alone; reverseInline then reverses points
    // itself to [3, 9, 0].
    CCPointArray* reversed = points->reverse();
    expectPoint(reversed->getControlPointAtIndex(0), 3, 3);
    points->reverseInline();
    expectPoint(points->getControlPointAtIndex(0), 3, 3);
    expectPoint(points->getControlPointAtIndex(2), 0, 0);

    auto* copy = static_cast<CCPointArray*>(points->copy());
    // Changing the copy must not touch the source array.
    copy->replaceControlPoint(CCPoint(7, 7), 0);
    expectPoint(points->getControlPointAtIndex(0), 3, 3);
    copy->release();

    ::testing::internal::CaptureStdout();
    // With 3 points, insert at 4 and replace or remove at 3 are out of range: each logs and
    // changes nothing, so the count stays 3. Reading index 0 of an empty array logs and returns
    // (0, 0).
    points->insertControlPoint(CCPoint(1, 1), 4);
    points->replaceControlPoint(CCPoint(1, 1), 3);
    points->removeControlPointAtIndex(3);
    expectPoint(CCPointArray::create(0)->getControlPointAtIndex(0), 0, 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("insertControlPoint: index 4"), std::string::npos);
    EXPECT_NE(out.find("replaceControlPoint: index 3"), std::string::npos);
    EXPECT_NE(out.find("removeControlPointAtIndex: index 3"), std::string::npos);
    EXPECT_NE(out.find("the array is empty"), std::string::npos);
    EXPECT_EQ(points->count(), 3u);
}

// --- progress -------------------------------------------------------------------------------

class FakeTimer : public CCNode, public CCProgressTarget {
public:
    // Autoreleases the new timer in the same way as the engine's create functions.
    static FakeTimer* create(float percentage) {
        auto* timer = new FakeTimer();
        timer->m_fPercentage = percentage;
        timer->autorelease();
        return timer;
    }
    float getPercentage() override { return m_fPercentage; }
    // Clamps to 0..100 and records every value set, so tests see each step the progress action
    // takes.
    void setPercentage(float percentage) override {
        m_fPercentage = percentage < 0 ? 0 : (percentage > 100 ? 100 : percentage);
        seen.push_back(m_fPercentage);
    }
    std::vector<float> seen;

private:
    float m_fPercentage = 0;
};

TEST_F(SplineTest, ProgressActionsDriveTimersOnly) {
    FakeTimer* timer = enter(FakeTimer::create(40));
    timer->runAction(CCProgressTo::create(1, 90));
    // 40 to 90 over 1 s, in frames of 0, 0.5 and 0.5: 40, then 65, then 90.
    frames({0.0f, 0.5f, 0.5f});
    EXPECT_EQ(timer->seen, (std::vector<float>{40, 65, 90}));

    // A full timer runs again from empty.
    timer->setPercentage(100);
    timer->seen.clear();
    // The timer is already at 100, so a ProgressTo 100 starts again from 0 and reaches 50 at 0.5
    // s.
    timer->runAction(CCProgressTo::create(1, 100));
    frames({0.0f, 0.5f});
    EXPECT_EQ(timer->seen, (std::vector<float>{0, 50}));
    timer->stopAllActions();

    timer->seen.clear();
    // The reverse of FromTo(20, 80) runs from 80 to 20.
    CCActionInterval* back = CCProgressFromTo::create(1, 20, 80)->reverse();
    timer->runAction(back);
    frames({0.0f, 1.0f});
    EXPECT_EQ(timer->seen, (std::vector<float>{80, 20}));
    EXPECT_EQ(CCProgressTo::create(1, 5)->reverse(), nullptr);

    auto* copy = static_cast<CCActionInterval*>(CCProgressFromTo::create(1, 10, 30)->copy());
    timer->seen.clear();
    timer->runAction(copy);
    copy->release();
    frames({0.0f, 1.0f});
    EXPECT_EQ(timer->seen, (std::vector<float>{10, 30}));

    CCNode* plain = runningNode();
    ::testing::internal::CaptureStdout();
    // On a node that is not a progress timer, the action prints one line and finishes without
    // touching anything.
    plain->runAction(CCProgressTo::create(1, 50));
    frames({0.0f, 1.0f});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "q2d: CCProgressTo: the target is not a progress timer\n");
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

// --- tween -----------------------------------------------------------------------------------

class Tweened : public CCNode, public CCActionTweenDelegate {
public:
    static Tweened* create() {
        auto* node = new Tweened();
        node->autorelease();
        return node;
    }
    void setTweenValue(float value, const char* key) override {
        // Logs key=value, with the value formatted by q2d_test::fmt, so the order and the values
        // can be compared as strings.
        calls.push_back(std::string(key) + "=" + q2d_test::fmt(value));
    }
    Log calls;
};

TEST_F(SplineTest, TweenCallsItsDelegateWithTheKey) {
    Tweened* node = enter(Tweened::create());
    node->runAction(CCActionTween::create(1, "zoomScale", 1, 2));
    // 1 to 2 over 1 s: 1 at start, 1.5 at 0.5 s, 2 at 1 s. The fourth frame comes after the end
    // and adds nothing.
    frames({0.0f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(node->calls, (Log{"zoomScale=1", "zoomScale=1.5", "zoomScale=2"}));

    node->calls.clear();
    auto* copy = static_cast<CCActionTween*>(CCActionTween::create(0.2f, "sliderXPosition", 3, -1)->copy());
    EXPECT_EQ(copy->getKey(), "sliderXPosition");
    node->runAction(copy);
    copy->release();
    frames({0.0f, 0.2f});
    EXPECT_EQ(node->calls, (Log{"sliderXPosition=3", "sliderXPosition=-1"}));

    node->calls.clear();
    // The reverse swaps the from and to values: 2 first, then 1.
    node->runAction(CCActionTween::create(1, "k", 1, 2)->reverse());
    frames({0.0f, 1.0f});
    EXPECT_EQ(node->calls, (Log{"k=2", "k=1"}));

    CCNode* plain = runningNode();
    // This node is not a tween delegate; the action must still finish and leave nothing running.
    plain->runAction(CCActionTween::create(1, "k", 0, 1));
    frames({0.0f, 1.0f});
    EXPECT_EQ(plain->numberOfRunningActions(), 0u);
}

// --- camera ----------------------------------------------------------------------------------

TEST_F(SplineTest, OrbitCameraStartsFromTheCameraWhenGivenNaN) {
    CCNode* node = runningNode();
    CCCamera* camera = node->getCamera();
    camera->setEyeXYZ(0.5f, 1.0f, 2.0f);
    camera->setCenterXYZ(0.1f, 0.2f, 0.3f);
    // Each NaN starting value is read from the camera, so the eye does not jump when the orbit
    // starts; the only change asked for is a 90-degree zenith delta.
    CCOrbitCamera* orbit = CCOrbitCamera::create(1, NAN, 0, NAN, 90, NAN, 0);
    node->runAction(orbit);
    manager->update(0.0f);
    float x = 0, y = 0, z = 0;
    camera->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    EXPECT_NEAR(y, 1.0f, 1e-4f);
    EXPECT_NEAR(z, 2.0f, 1e-4f);

    // A quarter turn of the zenith keeps the distance from the centre.
    manager->update(1.0f);
    camera->getEyeXYZ(&x, &y, &z);
    // Eye minus centre is (0.4, 0.8, 1.7), so the radius must stay the same after the turn.
    const float before = std::sqrt(0.4f * 0.4f + 0.8f * 0.8f + 1.7f * 1.7f);
    const float after = std::sqrt((x - 0.1f) * (x - 0.1f) + (y - 0.2f) * (y - 0.2f) + (z - 0.3f) * (z - 0.3f));
    EXPECT_NEAR(after, before, 1e-3f);

    // Reversed: the same orbit run backwards; a copy keeps the orbit's values.
    EXPECT_NE(dynamic_cast<CCReverseTime*>(orbit->reverse()), nullptr);
    auto* copy = static_cast<CCOrbitCamera*>(orbit->copy());
    EXPECT_NE(copy, nullptr);
    copy->release();
}

TEST_F(SplineTest, OrbitCameraWithGivenAngles) {
    CCNode* node = runningNode();
    // Radius 1 in units of the eye distance, zenith 90, azimuth 0: the eye sits on the x axis.
    node->runAction(CCOrbitCamera::create(1, 1, 0, 90, 0, 0, 90));
    manager->update(0.0f);
    float x = 0, y = 0, z = 0;
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    const float r = CCCamera::getZEye();
    EXPECT_NEAR(x, r, r * 1e-3f);
    EXPECT_NEAR(y, 0, r * 1e-3f);
    manager->update(1.0f);
    node->getCamera()->getEyeXYZ(&x, &y, &z);
    EXPECT_NEAR(x, 0, r * 1e-3f);
    EXPECT_NEAR(y, r, r * 1e-3f);
}

}  // namespace
