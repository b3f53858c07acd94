// Progress timers drawn into render textures and read back: radial sweeps and bars at a few
// percentages, and the progress actions driving them.
#include <gtest/gtest.h>

#include "engine/actions/CCActionProgressTimer.h"
#include "engine/effects/misc/CCProgressTimer.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;


// Fixture for progress timers: a white sprite is shown through a timer, and the test reports which
// quarters of it are drawn.
class ProgressTimerTest : public RenderTest {
protected:
    // A white 32 x 32 sprite shown through a timer centred in the window (16..48 on both axes).
    q2d::CCProgressTimer* timer() {
        // A 32 x 32 white texture makes a 32-point sprite. Centred at 32, it spans 16..48.
        std::vector<Pixel> white(32 * 32, kWhite);
        q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(texture(white, 32));
        q2d::CCProgressTimer* result = q2d::CCProgressTimer::create(sprite);
        result->setPosition(CCPoint(32, 32));
        return result;
    }
    // Which quarters are drawn: top-left, top-right, bottom-left, bottom-right.
    std::array<bool, 4> quarters(q2d::CCNode* node) {
        q2d::CCRenderTexture* target = render({node});
        const std::vector<Pixel> all = pixels(target);
        // This reads the flattened 64-wide pixel buffer at row y and column x. Only full alpha
        // counts as drawn.
        auto lit = [&](int x, int y) { return all.at(size_t(y * 64 + x))[3] == 255; };
        EXPECT_FALSE(lit(8, 8)) << "outside the sprite";
        // Each sample point lies 10 points from the centre along both axes, inside one quarter
        // (16..32 or 32..48).
        return {lit(22, 42), lit(42, 42), lit(22, 22), lit(42, 22)};
    }
};

// The fields are the settings applied to the timer, plus the quarters expected in top-left,
// top-right, bottom-left, bottom-right order.
struct FillCase {
    const char* name;
    q2d::CCProgressTimerType type;
    bool reverse;
    CCPoint midpoint;
    CCPoint rate;
    float percentage;
    std::array<bool, 4> expected;
};

class ProgressFillTest : public ProgressTimerTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ProgressFillTest, ShowsTheQuartersThePercentageCovers) {
    const FillCase& c = GetParam();
    q2d::CCProgressTimer* node = timer();
    node->setType(c.type);
    node->setReverseProgress(c.reverse);
    node->setMidpoint(c.midpoint);
    node->setBarChangeRate(c.rate);
    // The percentage is set last. Other tests show that a type change leaves nothing drawn until
    // the percentage changes.
    node->setPercentage(c.percentage);
    const std::array<bool, 4> seen = quarters(node);
    const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(seen[size_t(i)], c.expected[size_t(i)]) << names[i];
}

// kCentre is the midpoint used for radial sweeps. kBoth is the bar change rate those radial cases
// pass along.
const CCPoint kCentre(0.5f, 0.5f);
const CCPoint kBoth(1, 1);

// Bars with midpoint (0, 0) grow from the left with rate (1, 0) or from the bottom with rate (0,
// 1). BarEmpty uses 1 %, a strip 0.32 points wide that reaches no sample point.
INSTANTIATE_TEST_SUITE_P(
    Fills, ProgressFillTest,
    ::testing::Values(
        // Clockwise from twelve o'clock.
        FillCase{"Radial25", q2d::kCCProgressTimerTypeRadial, false, kCentre, kBoth, 25, {false, true, false, false}},
        FillCase{"Radial50", q2d::kCCProgressTimerTypeRadial, false, kCentre, kBoth, 50, {false, true, false, true}},
        FillCase{"Radial75", q2d::kCCProgressTimerTypeRadial, false, kCentre, kBoth, 75, {false, true, true, true}},
        FillCase{"Radial100", q2d::kCCProgressTimerTypeRadial, false, kCentre, kBoth, 100, {true, true, true, true}},
        // Reversed runs counter-clockwise.
        FillCase{"RadialReversed25", q2d::kCCProgressTimerTypeRadial, true, kCentre, kBoth, 25,
                 {true, false, false, false}},
        FillCase{"BarLeftHalf", q2d::kCCProgressTimerTypeBar, false, CCPoint(0, 0), CCPoint(1, 0), 50,
                 {true, false, true, false}},
        FillCase{"BarBottomHalf", q2d::kCCProgressTimerTypeBar, false, CCPoint(0, 0), CCPoint(0, 1), 50,
                 {false, false, true, true}},
        FillCase{"BarEmpty", q2d::kCCProgressTimerTypeBar, false, CCPoint(0, 0), CCPoint(1, 0), 1,
                 {false, false, false, false}},
        FillCase{"BarFull", q2d::kCCProgressTimerTypeBar, false, CCPoint(0, 0), CCPoint(1, 0), 100,
                 {true, true, true, true}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST_F(ProgressTimerTest, ReversedBarShowsTheSpriteOutsideTheBox) {
    q2d::CCProgressTimer* node = timer();
    node->setType(q2d::kCCProgressTimerTypeBar);
    // Reversed progress draws the sprite outside the bar's box instead of inside it.
    node->setReverseProgress(true);
    node->setMidpoint(kCentre);
    node->setBarChangeRate(CCPoint(1, 0));
    node->setPercentage(50);
    q2d::CCRenderTexture* target = render({node});
    // The box spans x 24..40: the sprite shows from 16 to 24 and from 40 to 48.
    EXPECT_EQ(pixel(target, 18, 32)[3], 255);
    EXPECT_EQ(pixel(target, 32, 32)[3], 0);
    EXPECT_EQ(pixel(target, 45, 32)[3], 255);
}

TEST_F(ProgressTimerTest, ChangingTheDirectionOfABarRebuildsAGeometryOfTheRightSize) {
    q2d::CCProgressTimer* node = timer();
    node->setType(q2d::kCCProgressTimerTypeBar);
    node->setPercentage(50);
    EXPECT_EQ(node->getVertexCount(), 4);
    node->setReverseDirection(true);
    // Changing the direction drops the geometry until the next percentage is set.
    EXPECT_EQ(node->getVertexCount(), 0);
    node->setPercentage(60);
    // The rebuilt reversed bar has 8 vertices, matching the two strips drawn on either side of the
    // box in the reversed bar test.
    EXPECT_EQ(node->getVertexCount(), 8);
}

TEST_F(ProgressTimerTest, PercentageClampsAndAFullSweepHasSevenVertices) {
    q2d::CCProgressTimer* node = timer();
    // 150 is clamped to 100. The timer's default type here draws a fan of 7 vertices for a full
    // sweep.
    node->setPercentage(150);
    EXPECT_EQ(node->getPercentage(), 100.0f);
    EXPECT_EQ(node->getVertexCount(), 7);
    node->setPercentage(25);
    ASSERT_EQ(node->getVertexCount(), 4);
    // Midpoint, top, top-right corner, hit on the right edge: in the sprite's 32 x 32 points.
    const q2d::ccV2F_C4B_T2F* v = node->getVertexData();
    // The midpoint (0.5, 0.5) of a 32-point sprite sits at (16, 16).
    EXPECT_FLOAT_EQ(v[0].vertices.x, 16);
    EXPECT_FLOAT_EQ(v[1].vertices.y, 32);
    EXPECT_FLOAT_EQ(v[2].vertices.x, 32);
    EXPECT_NEAR(v[3].vertices.x, 32, 1e-4);
    EXPECT_NEAR(v[3].vertices.y, 16, 1e-4);
}

TEST_F(ProgressTimerTest, NothingIsDrawnAfterATypeChangeUntilThePercentageChanges) {
    q2d::CCProgressTimer* node = timer();
    node->setPercentage(100);
    node->setType(q2d::kCCProgressTimerTypeBar);
    // Percentage 100 was applied before the type change, so the bar has no geometry yet.
    EXPECT_EQ(quarters(node), (std::array<bool, 4>{false, false, false, false}));
}

TEST_F(ProgressTimerTest, ProgressActionsDriveTheTimer) {
    q2d::CCProgressTimer* node = timer();
    q2d::CCProgressFromTo* action = q2d::CCProgressFromTo::create(1.0f, 0.0f, 100.0f);
    action->startWithTarget(node);
    // From 0 to 100 over one second, half time gives 50 %, the right half of the clockwise sweep.
    action->update(0.5f);
    EXPECT_FLOAT_EQ(node->getPercentage(), 50.0f);
    EXPECT_EQ(quarters(node), (std::array<bool, 4>{false, true, false, true}));
}

}  // namespace
