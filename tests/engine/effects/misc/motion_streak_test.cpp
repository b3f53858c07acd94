// Motion streaks: the ribbon's capacity and minimum segment, the fading of its points, and the
// pixels of a ribbon drawn while it fades.
#include <gtest/gtest.h>

#include "engine/effects/misc/CCMotionStreak.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;

constexpr float kFrame = 1.0f / 60.0f;

class MotionStreakTest : public RenderTest {
protected:
    q2d::CCMotionStreak* streak(float fade = 0.5f, float minSeg = -1, float stroke = 10) {
        return q2d::CCMotionStreak::create(fade, minSeg, stroke, q2d::ccColor3B{255, 255, 255},
                                           texture({kWhite}, 1));
    }
};

TEST_F(MotionStreakTest, CapacityFollowsTheFadeAndTheMinimumSegmentTheStroke) {
    q2d::CCMotionStreak* node = streak();
    EXPECT_EQ(node->getMaxPoints(), 32u);
    EXPECT_FLOAT_EQ(node->getMinSegmentSquared(), 4.0f);
}

TEST_F(MotionStreakTest, AFadeOfNoTimeIsRaisedToOneFrame) {
    const std::string log = captured([&] {
        EXPECT_EQ(streak(0.0f)->getMaxPoints(), 3u);
        EXPECT_EQ(streak(-2.0f)->getMaxPoints(), 3u);
    });
    EXPECT_EQ(occurrences(log, "CCMotionStreak: fade time"), 2);
}

TEST_F(MotionStreakTest, NothingIsRecordedBeforeTheFirstPositionAndAStillHeadGivesOnePoint) {
    q2d::CCMotionStreak* node = streak();
    node->update(kFrame);
    EXPECT_EQ(node->getPointCount(), 0u);
    node->setPosition(CCPoint(10, 10));
    for (int i = 0; i < 5; ++i) node->update(kFrame);
    EXPECT_EQ(node->getPointCount(), 1u);
}

TEST_F(MotionStreakTest, PointsFadeAndVanishAfterTheFadeTime) {
    q2d::CCMotionStreak* node = streak();
    node->setPosition(CCPoint(8, 32));
    node->update(kFrame);
    for (int step = 1; step <= 15; ++step) {
        node->setPosition(CCPoint(8.0f + 3.0f * float(step), 32));
        node->update(kFrame);
    }
    ASSERT_EQ(node->getPointCount(), 16u);
    // The oldest point has aged 15 frames of a 30-frame fade; the newest is whole.
    EXPECT_NEAR(node->alphaOf(0), 127, 2);
    EXPECT_EQ(node->alphaOf(15), 255);
    EXPECT_FLOAT_EQ(node->getTexCoords()[30].v, 15.0f / 16.0f);

    // Drawn: the old end of the ribbon is fainter than the new end.
    q2d::CCRenderTexture* target = render({node});
    const Pixel old = pixel(target, 10, 32);
    const Pixel young = pixel(target, 50, 32);
    EXPECT_GT(old[3], 0);
    EXPECT_LT(old[3], young[3]);

    // Half a second later every moving point has died; the still head leaves one point, which
    // draws nothing.
    for (int i = 0; i < 31; ++i) node->update(kFrame);
    EXPECT_EQ(node->getPointCount(), 1u);
    target = render({node});
    for (const Pixel& p : pixels(target)) ASSERT_EQ(p[3], 0);
}

}  // namespace
