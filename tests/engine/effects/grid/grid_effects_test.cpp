// Grid effects on a node captured into its grid: displaced vertices and tiles at chosen times,
// read back as pixels and as grid coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/effects/grid/CCActionTiledGrid.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCSize;


// Fixture for grid effects: each helper returns a sprite centred at (32, 32), and run() drives an
// action to one chosen moment so a test can read the grid or render the node.
class GridEffectTest : public RenderTest {
protected:
    // A sprite filling the 64 x 64 window: red on the left half, green on the right.
    q2d::CCSprite* halves() {
        q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(texture({kRed, kGreen}, 2));
        // The texture is two texels wide, so a scale of 32 makes it 64 points across, one texel
        // per half, split at x 32.
        sprite->setScale(32);
        sprite->setPosition(CCPoint(32, 32));
        return sprite;
    }
    q2d::CCSprite* white() {
        q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(texture({kWhite}, 1));
        // A single texel scaled by 64 and centred at (32, 32) covers the 64 x 64 window exactly.
        sprite->setScale(64);
        sprite->setPosition(CCPoint(32, 32));
        return sprite;
    }
    // startWithTarget comes first so the action has its node before update samples the effect at
    // the given fraction of its duration. The action is returned so the test can read its grid.
    template <class Action>
    Action* run(Action* action, q2d::CCNode* node, float time) {
        action->startWithTarget(node);
        action->update(time);
        return action;
    }
};

TEST_F(GridEffectTest, WavesShiftTheVerticesSidewaysByTheSineOfTheirHeight) {
    q2d::CCSprite* node = halves();
    // One wave at a quarter of the way: omega = pi/2, so x moves by 8 cos(0.01 y).
    auto* waves = run(q2d::CCWaves::create(1, CCSize(4, 4), 1, 8, false, true), node, 0.25f);
    // A 4 x 4 grid has rows 0..4, so this checks every vertex of column 2.
    for (int j = 0; j <= 4; ++j) {
        const q2d::ccVertex3F v = waves->vertex(CCPoint(2, float(j)));
        // The grid step is 64 / 4 = 16, so column 2 starts at x 32 and row j at y 16j. This gives
        // the 0.16j argument; for row 4, 32 + 8 cos(0.64) ≈ 38.4.
        EXPECT_NEAR(v.x, 32 + 8 * std::cos(0.16f * float(j)), 1e-3) << "row " << j;
        // This wave only moves x, so each row keeps its y of 16j exactly.
        EXPECT_FLOAT_EQ(v.y, 16.0f * float(j));
    }
    q2d::CCRenderTexture* target = render({node});
    // The red-green border moved from x 32 to about 39 near the middle row.
    EXPECT_EQ(pixel(target, 36, 32), kRed);
    EXPECT_EQ(pixel(target, 42, 32), kGreen);
    // The left edge moved too: the first columns are empty now.
    EXPECT_EQ(pixel(target, 4, 32)[3], 0);
    EXPECT_EQ(pixel(target, 12, 32), kRed);
    // Half-way the wave is at -8 sin(0.01 y): the vertices move left, only a little near y = 0.
    waves->update(0.5f);
    EXPECT_NEAR(waves->vertex(CCPoint(2, 4)).x, 32 - 8 * std::sin(0.64f), 1e-3);
    // sin(0) is 0, so the bottom row keeps its x of 32.
    EXPECT_NEAR(waves->vertex(CCPoint(2, 0)).x, 32, 1e-3);
}

TEST_F(GridEffectTest, SplitColumnsMoveAlternateColumnsDownAndUp) {
    q2d::CCSprite* node = white();
    // Two columns at a quarter of the way move by a quarter of the window height, 16 points.
    run(q2d::CCSplitCols::create(1, 2), node, 0.25f);
    q2d::CCRenderTexture* target = render({node});
    // A quarter of the window height (16): the left column down, the right one up.
    EXPECT_EQ(pixel(target, 16, 8), kWhite);
    // The left column now covers y -16..48, leaving y 52 empty. The right column covers 16..80,
    // leaving y 8 empty.
    EXPECT_EQ(pixel(target, 16, 52)[3], 0);
    EXPECT_EQ(pixel(target, 48, 8)[3], 0);
    EXPECT_EQ(pixel(target, 48, 52), kWhite);
}

// A tile counts as off when all its x values and its top corners' y values are zero. The bottom y
// values are not compared.
bool tileIsOff(const q2d::ccQuad3& q) {
    return q.bl.x == 0 && q.br.x == 0 && q.tl.x == 0 && q.tr.x == 0 && q.tl.y == 0 && q.tr.y == 0;
}

TEST_F(GridEffectTest, TurnOffTilesHidesExactlyTheShuffledShareOfTiles) {
    q2d::CCSprite* node = white();
    auto* action = run(q2d::CCTurnOffTiles::create(1, CCSize(4, 3)), node, 0.5f);
    int off = 0;
    for (int i = 0; i < 4; ++i) {
        // The grid has 12 tiles, and each is tested once.
        for (int j = 0; j < 3; ++j) off += tileIsOff(action->tile(CCPoint(float(i), float(j)))) ? 1 : 0;
    }
    // At half time, half of the 12 tiles are off: 12 × 0.5 = 6.
    EXPECT_EQ(off, 6);
    action->update(1.0f);
    const std::vector<Pixel> all = pixels(render({node}));
    // At time 1 every tile is off, so no pixel of the render may have alpha.
    for (const Pixel& p : all) ASSERT_EQ(p[3], 0) << "every tile is off at the end";
    action->update(0.0f);
    // Going back to time 0 turns the tiles on again, so a pixel inside the window is white once
    // more.
    EXPECT_EQ(pixel(render({node}), 5, 5), kWhite);
}

TEST_F(GridEffectTest, FadeOutTilesStartWithTheOriginTileAndKeepTheFarCornerLongest) {
    q2d::CCSprite* node = white();
    auto* action = run(q2d::CCFadeOutTRTiles::create(1, CCSize(4, 4)), node, 0.0f);
    EXPECT_FALSE(tileIsOff(action->tile(CCPoint(0, 0))));
    action->update(0.3f);
    // At 0.3 the fade has reached the origin tile but not the opposite corner (3, 3).
    EXPECT_TRUE(tileIsOff(action->tile(CCPoint(0, 0))));
    EXPECT_FALSE(tileIsOff(action->tile(CCPoint(3, 3))));
    // The bottom-left variant never hides its origin tile.
    q2d::CCSprite* other = white();
    // Even at time 1 this variant leaves tile (0, 0) showing.
    auto* bl = run(q2d::CCFadeOutBLTiles::create(1, CCSize(4, 4)), other, 1.0f);
    EXPECT_FALSE(tileIsOff(bl->tile(CCPoint(0, 0))));
}

TEST_F(GridEffectTest, ShakingWithAZeroRangeMovesNothing) {
    q2d::CCSprite* node = white();
    // The shake range is 0, so the shaken corner must equal the original corner exactly on all
    // three axes.
    auto* action = run(q2d::CCShakyTiles3D::create(1, CCSize(2, 2), 0, true), node, 0.5f);
    const q2d::ccQuad3 q = action->tile(CCPoint(1, 1));
    const q2d::ccQuad3 o = action->originalTile(CCPoint(1, 1));
    EXPECT_EQ(q.tr.x, o.tr.x);
    EXPECT_EQ(q.tr.y, o.tr.y);
    EXPECT_EQ(q.tr.z, o.tr.z);
}

TEST_F(GridEffectTest, ATileEffectOnAVertexGridIsLoggedAndLeavesTheGridAlone) {
    q2d::CCSprite* node = white();
    // A vertex effect builds a vertex grid on the node. CCReuseGrid then keeps that grid for the
    // next action.
    run(q2d::CCWaves3D::create(1, CCSize(2, 2), 1, 4), node, 0.25f);
    q2d::CCReuseGrid::create(1)->startWithTarget(node);
    q2d::CCGridBase* before = node->getGrid();
    auto* tiles = q2d::CCShakyTiles3D::create(1, CCSize(2, 2), 3, false);
    const std::string log = captured([&] {
        tiles->startWithTarget(node);
        tiles->update(0.5f);
    });
    // The tile effect must not replace the vertex grid it found.
    EXPECT_EQ(node->getGrid(), before);
    // Starting and updating together yield a single message.
    EXPECT_EQ(occurrences(log, "is not tiled"), 1);
}

TEST_F(GridEffectTest, PageTurnStaysFiniteAndAboveTheTableAtTheEnd) {
    q2d::CCSprite* node = white();
    // This samples the turn at its end, where the page is fully lifted.
    auto* turn = run(q2d::CCPageTurn3D::create(1, CCSize(4, 4)), node, 1.0f);
    for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
            const q2d::ccVertex3F v = turn->vertex(CCPoint(float(i), float(j)));
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
            // Each of the 25 vertices must be a real number and stay at least 0.5 above z 0.
            EXPECT_GE(v.z, 0.5f);
        }
    }
}

TEST_F(GridEffectTest, StopGridDeactivatesAndTheNodeDrawsPlainAgain) {
    q2d::CCSprite* node = halves();
    run(q2d::CCWaves::create(1, CCSize(4, 4), 1, 8, false, true), node, 0.25f);
    q2d::CCStopGrid::create()->startWithTarget(node);
    // The grid object stays on the node but is inactive.
    EXPECT_FALSE(node->getGrid()->isActive());
    // Without the wave the border is back at x 32, so x 36 shows the green half.
    EXPECT_EQ(pixel(render({node}), 36, 32), kGreen);
}

// kind picks the wrapper (0 Accel, 1 Deccel, 2 AccelDeccel). rate is the amplitude rate expected
// on the wrapped waves at the given time.
struct AmplitudeCase {
    const char* name;
    int kind;
    float time;
    float rate;
};

class AmplitudeTest : public GridEffectTest, public ::testing::WithParamInterface<AmplitudeCase> {};

TEST_P(AmplitudeTest, SetsTheWrappedEffectsRate) {
    const AmplitudeCase& c = GetParam();
    q2d::CCSprite* node = white();
    q2d::CCWaves3D* waves = q2d::CCWaves3D::create(1, CCSize(2, 2), 1, 4);
    q2d::CCAmplitudeAction* wrapper = nullptr;
    if (c.kind == 0) wrapper = q2d::CCAccelAmplitude::create(waves, 1);
    if (c.kind == 1) wrapper = q2d::CCDeccelAmplitude::create(waves, 1);
    if (c.kind == 2) wrapper = q2d::CCAccelDeccelAmplitude::create(waves, 1);
    // With rate 2 the expected values are time squared for Accel (0.5² = 0.25) and (1 − time)² for
    // Deccel (0.75² = 0.5625). For AccelDeccel the doubled time is folded back past 1 and then
    // squared (0.25 → 0.5 → 0.25; 0.75 → 1.5 → 0.5 → 0.25).
    wrapper->setRate(2);
    wrapper->startWithTarget(node);
    wrapper->update(c.time);
    EXPECT_NEAR(waves->getAmplitudeRate(), c.rate, 1e-6);
}

// Each case's name becomes the generated test's name.
INSTANTIATE_TEST_SUITE_P(Wrappers, AmplitudeTest,
                         ::testing::Values(AmplitudeCase{"Accel", 0, 0.5f, 0.25f},
                                           AmplitudeCase{"Deccel", 1, 0.25f, 0.5625f},
                                           AmplitudeCase{"AccelDeccelRising", 2, 0.25f, 0.25f},
                                           AmplitudeCase{"AccelDeccelFalling", 2, 0.75f, 0.25f}),
                         [](const ::testing::TestParamInfo<AmplitudeCase>& info) { return info.param.name; });

}  // namespace

namespace {

class GridTest : public render_test::RenderTest {};

TEST_F(GridTest, TheTextureIsRoundedUpToPowersOfTwoAndTheStepFollowsItsContent) {
    director->setWinSizeInPoints(CCSize(1024, 768));
    q2d::CCGrid3D* grid = q2d::CCGrid3D::create(CCSize(16, 12));
    ASSERT_NE(grid, nullptr);
    // Neither 1024 nor 768 is below 1024, so both sides round up to a 1024 texture.
    EXPECT_EQ(grid->getTexture()->getPixelsWide(), 1024u);
    EXPECT_EQ(grid->getTexture()->getPixelsHigh(), 1024u);
    // The step is taken from the 1024 x 768 content, not the texture: 1024 / 16 = 64 and 768 / 12
    // = 64.
    EXPECT_FLOAT_EQ(grid->getStep().x, 64);
    EXPECT_FLOAT_EQ(grid->getStep().y, 64);
    // Flipping changes only the texture coordinates; the vertices stay where they were.
    grid->setTextureFlipped(true);
    EXPECT_TRUE(grid->isTextureFlipped());
    // The top-right vertex (16, 12) stays at 12 × 64 = 768 after flipping.
    EXPECT_FLOAT_EQ(grid->vertex(CCPoint(16, 12)).y, 768);
}

TEST_F(GridTest, ReuseKeepsTheDeformationForTheNextActionsOfTheSameSize) {
    director->setWinSizeInPoints(CCSize(64, 64));
    q2d::CCNode* node = q2d::CCNode::create();
    auto* first = q2d::CCWaves::create(1, CCSize(2, 2), 1, 8, false, true);
    first->startWithTarget(node);
    first->update(0.25f);
    // On a 2 x 2 grid over 64 points, vertex (1, 1) starts at x 32. An amplitude of 8 pushes it
    // off that value.
    const float moved = first->vertex(CCPoint(1, 1)).x;
    EXPECT_NE(moved, 32.0f);
    q2d::CCReuseGrid::create(1)->startWithTarget(node);
    q2d::CCGridBase* grid = node->getGrid();
    // The next action of the same size starts from the deformed vertices.
    auto* second = q2d::CCWaves::create(1, CCSize(2, 2), 1, 0, false, true);
    second->startWithTarget(node);
    second->update(0.5f);
    EXPECT_EQ(node->getGrid(), grid);
    EXPECT_FLOAT_EQ(second->vertex(CCPoint(1, 1)).x, moved);
    // The reuse is spent: the third gets a fresh grid.
    auto* third = q2d::CCWaves::create(1, CCSize(2, 2), 1, 0, false, true);
    third->startWithTarget(node);
    third->update(0.5f);
    // CCReuseGrid(1) covers only one following action, so the third one builds a new grid.
    EXPECT_NE(node->getGrid(), grid);
    // With a fresh grid and amplitude 0, the vertex is back at its undeformed x of 32.
    EXPECT_FLOAT_EQ(third->vertex(CCPoint(1, 1)).x, 32.0f);
}

TEST_F(GridTest, StopGridOnANodeWithoutAGridDoesNothing) {
    q2d::CCNode* node = q2d::CCNode::create();
    q2d::CCStopGrid::create()->startWithTarget(node);
    // Stopping must not create a grid on a node that had none.
    EXPECT_EQ(node->getGrid(), nullptr);
}

TEST_F(GridTest, FlipsAcceptOnlyASingleCell) {
    // The flip is built with new rather than create(), so the test releases it itself.
    q2d::CCFlipX3D* flip = new q2d::CCFlipX3D();
    // Two cells are refused; only a 1 x 1 size initialises.
    EXPECT_FALSE(flip->initWithSize(CCSize(2, 1), 1));
    EXPECT_TRUE(flip->initWithSize(CCSize(1, 1), 1));
    flip->release();
}

}  // namespace
