// The particle batch node: runs of atlas quads per child system, reordering, dead particles,
// refused children, and presets drawn through the batch with the pixels they have alone.
#include <gtest/gtest.h>

#include "engine/base/ccRandom.h"
#include "engine/effects/particles/CCParticleBatchNode.h"
#include "engine/effects/particles/CCParticleExamples.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCParticleBatchNode;
using q2d::CCParticleSystemQuad;
using q2d::CCPoint;

// Fixture for batched particles. system() builds a quad system on the built-in texture that the
// batches also use. A life of 10 keeps particles alive through these tests, and the end size is
// set to follow the start size.
class ParticleBatchTest : public RenderTest {
protected:
    CCParticleSystemQuad* system(unsigned total) {
        CCParticleSystemQuad* made = CCParticleSystemQuad::createWithTotalParticles(total);
        made->setTexture(q2d::ccParticleBuiltInTexture());
        made->setLife(10);
        made->setStartSize(4);
        made->setEndSize(q2d::kCCParticleStartSizeEqualToEndSize);
        return made;
    }
};

TEST_F(ParticleBatchTest, ChildrenOwnRunsOfQuadsThatFollowTheirOrder) {
    // The capacity of 10 is below what the children need, so the checks below show the atlas
    // growing.
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(q2d::ccParticleBuiltInTexture(), 10);
    CCParticleSystemQuad* first = system(100);
    CCParticleSystemQuad* second = system(50);
    batch->addChild(first, 0);
    batch->addChild(second, 1);
    EXPECT_EQ(first->getAtlasIndex(), 0u);
    // Runs are laid out in z order: the first child's 100 quads take 0..99, and the second starts
    // at 100.
    EXPECT_EQ(second->getAtlasIndex(), 100u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 150u);
    // The atlas grew from 10 to exactly 150, the sum of both systems' totals.
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 150u);
    // A system inside the batch keeps no quads of its own; its quads live in the batch's atlas.
    EXPECT_EQ(first->getQuads(), nullptr);

    batch->reorderChild(first, 2);
    EXPECT_EQ(second->getAtlasIndex(), 0u);
    // At z 2 the first child now sorts after the second (z 1), so the second's 50 quads move to
    // the front.
    EXPECT_EQ(first->getAtlasIndex(), 50u);
    EXPECT_EQ(first->getZOrder(), 2);

    batch->removeChild(second, true);
    EXPECT_EQ(first->getAtlasIndex(), 0u);
    // Removing the second child shifts the remaining run back to 0 and shrinks the total to 100.
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 100u);
}

TEST_F(ParticleBatchTest, ADeadParticleLeavesAQuadWithEveryCornerAtTheOrigin) {
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(q2d::ccParticleBuiltInTexture(), 4);
    CCParticleSystemQuad* made = system(4);
    made->setPosition(CCPoint(20, 20));
    made->setLife(0.5f);
    made->setEmissionRate(100);
    batch->addChild(made);
    // 100 particles a second for 0.015 s gives 1.5, so one particle is emitted.
    made->update(0.015f);
    ASSERT_EQ(made->getParticleCount(), 1u);
    const q2d::ccV3F_C4B_T2F_Quad& quad = batch->getTextureAtlas()->getQuads()[0];
    // Start size 4 means a half-width of 2, and 20 − 2 = 18.
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 18);  // the system's position is added inside a batch
    made->stopSystem();
    // One second outlives the 0.5 s life, and the stopped system emits no replacement.
    made->update(1.0f);
    EXPECT_EQ(made->getParticleCount(), 0u);
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 0);
    EXPECT_FLOAT_EQ(quad.tr.vertices.y, 0);
}

TEST_F(ParticleBatchTest, RefusesWhatItCannotDraw) {
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(q2d::ccParticleBuiltInTexture(), 4);
    q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(q2d::ccParticleBuiltInTexture());
    q2d::CCParticleSystem* plain = q2d::CCParticleSystem::createWithTotalParticles(4);
    CCParticleSystemQuad* otherTexture = CCParticleSystemQuad::createWithTotalParticles(4);
    otherTexture->setTexture(texture({Pixel{1, 2, 3, 255}}, 1));
    const std::string log = captured([&] {
        batch->addChild(sprite);
        batch->addChild(plain);
        batch->addChild(otherTexture);
    });
    // The sprite and the plain CCParticleSystem are both refused as not being quad systems.
    EXPECT_EQ(occurrences(log, "only quad particle systems"), 2);
    EXPECT_EQ(occurrences(log, "does not use the batch's texture"), 1);
    // None of the three refused nodes became a child.
    EXPECT_EQ(batch->getChildrenCount(), 0u);
}

class PresetBatchTest : public ParticleBatchTest, public ::testing::WithParamInterface<int> {};

template <class PRESET>
CCParticleSystemQuad* seededPreset() {
    // Seeding before creation makes two calls build and advance identical systems.
    q2d::ccRandomSeed(99);
    PRESET* made = PRESET::createWithTotalParticles(60);
    made->setPosition(CCPoint(32, 32));
    // There are 12 steps of 1/20 s, so each preset has run for 0.6 s before it is drawn.
    for (int frame = 0; frame < 12; ++frame) made->update(1.0f / 20);
    return made;
}

CCParticleSystemQuad* preset(int which) {
    switch (which) {
    case 0: return seededPreset<q2d::CCParticleSun>();
    case 1: return seededPreset<q2d::CCParticleSmoke>();
    // Any value other than 0 and 1 gives the flower preset.
    default: return seededPreset<q2d::CCParticleFlower>();
    }
}

TEST_P(PresetBatchTest, DrawsThroughTheBatchWithTheSamePixelsAsAlone) {
    CCParticleSystemQuad* alone = preset(GetParam());
    ASSERT_GT(alone->getParticleCount(), 0u);
    const std::vector<Pixel> expected = pixels(render({alone}));

    q2d::ccRandomSeed(99);
    CCParticleBatchNode* batch = CCParticleBatchNode::createWithTexture(q2d::ccParticleBuiltInTexture(), 10);
    CCParticleSystemQuad* inside = preset(GetParam());
    // Joined after its updates: its quads move into the atlas, then one more still step rewrites them.
    batch->addChild(inside);
    // Both copies take the same zero-length step, so the batched quads are rewritten from the same
    // state as the lone system's.
    inside->update(0);
    alone->update(0);
    const std::vector<Pixel> wanted = pixels(render({alone}));
    const std::vector<Pixel> got = pixels(render({batch}));
    ASSERT_EQ(got.size(), wanted.size());
    int lit = 0, differing = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        if (wanted[i][3] != 0) ++lit;
        for (int c = 0; c < 4; ++c) {
            // Each channel may differ by 1. A pixel counts once, however many of its channels
            // differ.
            if (std::abs(int(got[i][c]) - int(wanted[i][c])) > 1) {
                ++differing;
                break;
            }
        }
    }
    // More than 20 lit pixels keeps the comparison from passing on an empty image.
    EXPECT_GT(lit, 20);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(expected.size(), wanted.size());
}

std::string presetName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"Sun", "Smoke", "Flower"};
    // The names are indexed by the parameter values 0, 1 and 2 used below.
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetBatchTest, ::testing::Values(0, 1, 2), presetName);

TEST_F(ParticleBatchTest, TheBuiltInTextureIsASoftWhiteSpot) {
    q2d::CCTexture2D* spot = q2d::ccParticleBuiltInTexture();
    ASSERT_NE(spot, nullptr);
    // Repeated calls return the same texture object.
    EXPECT_EQ(spot, q2d::ccParticleBuiltInTexture());
    EXPECT_EQ(spot->getPixelsWide(), 32u);
    q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(spot);
    sprite->setAnchorPoint(CCPoint(0, 0));
    // ONE, ZERO writes the texture's colour unblended, so the pixels read back are the texture's
    // own values.
    sprite->setBlendFunc(q2d::ccBlendFunc{q2d::CC_GL_ONE, q2d::CC_GL_ZERO});
    q2d::CCRenderTexture* target = render({sprite});
    const Pixel centre = pixel(target, 15, 16);
    EXPECT_EQ(centre[3], 255);
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(pixel(target, 0, 16)[3], 0);
    EXPECT_EQ(pixel(target, 31, 16)[3], 0);
    // Between the opaque centre and the transparent rim, alpha is partial.
    EXPECT_GT(pixel(target, 8, 16)[3], 0);
    EXPECT_LT(pixel(target, 8, 16)[3], 255);
}

}  // namespace
