// Sprite batch nodes: one draw call with the same pixels as sprites drawn one by one, the
// descendants kept in drawing order, growth, and children that are refused.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>

#include "engine/base/CCArray.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteBatchNode.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCSprite;
using q2d::CCSpriteBatchNode;


// Fixture whose sheet is a 2 by 2 texture of four colours, shared by the batch and by sprites
// drawn alone.
class BatchNodeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        sheet = texture({kRed, kGreen, kBlue, kWhite}, 2);
    }

    // Every descendant i has atlas index i, belongs to the batch and owns quad i.
    static void expectInvariant(CCSpriteBatchNode* batch) {
        q2d::CCArray* descendants = batch->getDescendants();
        q2d::CCTextureAtlas* atlas = batch->getTextureAtlas();
        ASSERT_EQ(descendants->count(), atlas->getTotalQuads());
        for (unsigned i = 0; i < descendants->count(); ++i) {
            auto* sprite = static_cast<CCSprite*>(descendants->objectAtIndex(i));
            EXPECT_EQ(sprite->getAtlasIndex(), i);
            EXPECT_EQ(sprite->getBatchNode(), batch);
        }
        // The visit also applies pending reorders, which is why order() changes after this helper
        // runs.
        batch->visit();  // quads brought up to date
        for (unsigned i = 0; i < descendants->count(); ++i) {
            auto* sprite = static_cast<CCSprite*>(descendants->objectAtIndex(i));
            const q2d::ccV3F_C4B_T2F_Quad quad = sprite->getQuad();
            EXPECT_EQ(std::memcmp(&quad, &atlas->getQuads()[i], sizeof(quad)), 0) << "quad " << i;
        }
    }

    // Each sprite shows the whole sheet; its tag is what order() reports, so tests can follow
    // sprites through reordering.
    CCSprite* sprite(int z = 0, int tag = -1) {
        CCSprite* made = CCSprite::createWithTexture(sheet);
        made->setZOrder(z);
        made->setTag(tag);
        return made;
    }

    // Tags of the descendants in atlas order.
    static std::vector<int> order(CCSpriteBatchNode* batch) {
        std::vector<int> tags;
        q2d::CCArray* descendants = batch->getDescendants();
        for (unsigned i = 0; i < descendants->count(); ++i) {
            tags.push_back(static_cast<CCSprite*>(descendants->objectAtIndex(i))->getTag());
        }
        return tags;
    }

    q2d::CCTexture2D* sheet = nullptr;
};

// Forty sprites (past the default capacity) in different places, turns, sizes and colours.
void arrange(CCSprite* s, int i) {
    s->setPosition(CCPoint(float(6 + (i % 8) * 7), float(6 + (i / 8) * 11)));
    s->setScale(float(2 + i % 3));
    s->setRotation(float((i % 4) * 90));
    s->setColor(q2d::ccColor3B{uint8_t(255 - i * 5), uint8_t(i * 6), 200});
    s->setOpacity(uint8_t(255 - i));
    s->setFlipX(i % 5 == 0);
}

TEST_F(BatchNodeTest, DrawsManySpritesInOneCallWithTheSamePixelsAsAlone) {
    const int count = 40;
    std::vector<q2d::CCNode*> alone;
    for (int i = 0; i < count; ++i) {
        CCSprite* s = sprite(0, i);
        arrange(s, i);
        alone.push_back(s);
    }
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < count; ++i) {
        CCSprite* s = sprite(0, i);
        batch->addChild(s);
        // Arranged after joining the batch, so changes made to a batched sprite must reach its
        // quad.
        arrange(s, i);
    }

    q2d::CCRenderTexture* one = render(alone);
    q2d::CCRenderTexture* batched = q2d::CCRenderTexture::create(64, 64);
    batched->beginWithClear(0, 0, 0, 0);
    // The global draw counter shows the forty batched sprites take exactly one draw call.
    const unsigned drawsBefore = q2d::g_uNumberOfDraws;
    batch->visit();
    EXPECT_EQ(q2d::g_uNumberOfDraws - drawsBefore, 1u);
    batched->end();

    const std::vector<Pixel> expected = pixels(one);
    const std::vector<Pixel> seen = pixels(batched);
    ASSERT_EQ(expected.size(), seen.size());
    int inked = 0;
    int different = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Pixels with nonzero alpha are counted so the comparison cannot pass on two empty images.
        if (expected[i][3] != 0) ++inked;
        if (expected[i] != seen[i]) ++different;
    }
    EXPECT_GT(inked, 500) << "the sprites cover the target";
    EXPECT_EQ(different, 0);
    expectInvariant(batch);
}

TEST_F(BatchNodeTest, ChildrenTakeTheirPlaceByZOrderAtTheNextVisit) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    batch->addChild(sprite(2, 2));
    batch->addChild(sprite(-1, -1));
    batch->addChild(sprite(0, 0));
    // addChild appends quads in call order, and the visit inside expectInvariant sorts them by z.
    EXPECT_EQ(order(batch), (std::vector<int>{2, -1, 0})) << "appended unsorted";
    expectInvariant(batch);
    EXPECT_EQ(order(batch), (std::vector<int>{-1, 0, 2}));
}

TEST_F(BatchNodeTest, SpriteSitsBetweenItsNegativeAndPositiveChildren) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* parent = sprite(0, 10);
    batch->addChild(parent);
    parent->addChild(sprite(1, 11));
    parent->addChild(sprite(-1, 9));
    expectInvariant(batch);
    // A sprite's negative-z children come before it in the atlas and its positive-z children after
    // it.
    EXPECT_EQ(order(batch), (std::vector<int>{9, 10, 11}));

    // Removing the parent frees all three quads and moves a later sprite down by three.
    CCSprite* later = sprite(5, 50);
    batch->addChild(later);
    expectInvariant(batch);
    EXPECT_EQ(later->getAtlasIndex(), 3u);
    // Removing the parent frees its own quad and its two children's, so later moves from index 3
    // to 0.
    batch->removeChild(parent, true);
    EXPECT_EQ(later->getAtlasIndex(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    EXPECT_EQ(parent->getBatchNode(), nullptr);
    // A removed sprite no longer belongs to the batch and its atlas index is reset.
    EXPECT_EQ(parent->getAtlasIndex(), q2d::kCCSpriteIndexNotInitialized);
    expectInvariant(batch);
}

TEST_F(BatchNodeTest, ThirtiethSpriteGrowsTheAtlasFrom29To40) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    for (int i = 0; i < 29; ++i) batch->addChild(sprite());
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29u);
    // The 30th child exceeds capacity 29 and the atlas grows to 40, as the logged message states.
    const std::string log = captured([&] { batch->addChild(sprite()); });
    EXPECT_NE(log.find("q2d: CCSpriteBatchNode: resizing TextureAtlas capacity from [29] to [40]."),
              std::string::npos)
        << log;
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40u);
    expectInvariant(batch);
}

TEST_F(BatchNodeTest, AtlasThatCannotGrowRefusesTheChild) {
    const unsigned full = q2d::CCTextureAtlas::kMaxCapacity;
    // The atlas starts at its maximum capacity, so the first extra child cannot be made room for.
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet, full);
    for (unsigned i = 0; i < full; ++i) batch->addChild(sprite());
    ASSERT_EQ(batch->getTextureAtlas()->getTotalQuads(), full);
    CCSprite* extra = sprite();
    const std::string log = captured([&] { batch->addChild(extra); });
    EXPECT_NE(log.find("Not enough memory to resize the atlas"), std::string::npos) << log;
    // The refused child is not parented, and the batch's children, quads and capacity are
    // unchanged.
    EXPECT_EQ(extra->getParent(), nullptr);
    EXPECT_EQ(extra->getBatchNode(), nullptr);
    EXPECT_EQ(batch->getChildrenCount(), full);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), full);
    EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), full);
}

TEST_F(BatchNodeTest, ForeignChildrenAreRefused) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* member = sprite(0, 1);
    batch->addChild(member);
    q2d::CCTexture2D* other = texture({kRed}, 1);

    // "already has a parent" is logged three times: elsewhere into batch, elsewhere into member,
    // and member into batch again. The texture message is logged three times: other's sprite into
    // batch, into member, and carrier with its foreign grandchild. The two node messages come from
    // batch and member adding a plain node.
    const std::string log = captured([&] {
        batch->addChild(q2d::CCNode::create());
        batch->addChild(CCSprite::createWithTexture(other));
        member->addChild(CCSprite::createWithTexture(other));
        member->addChild(q2d::CCNode::create());
        // A sprite of the right texture carrying a foreign grandchild.
        CCSprite* carrier = sprite();
        carrier->addChild(CCSprite::createWithTexture(other));
        batch->addChild(carrier);
        // A sprite that belongs elsewhere, and one that is already here.
        CCSprite* elsewhere = sprite();
        q2d::CCNode::create()->addChild(elsewhere);
        batch->addChild(elsewhere);
        member->addChild(elsewhere);
        batch->addChild(member);
        // Removing a sprite this batch does not draw leaves its quads alone.
        CCSpriteBatchNode* second = CCSpriteBatchNode::createWithTexture(sheet);
        CCSprite* stranger = sprite();
        second->addChild(stranger);
        // stranger is drawn by second, so this removal leaves batch's one quad alone.
        batch->removeChild(stranger, true);
    });
    EXPECT_EQ(occurrences(log, "already has a parent"), 3) << log;
    EXPECT_EQ(occurrences(log, "texture is not the batch"), 3) << log;
    EXPECT_EQ(occurrences(log, "only sprites can be children of a batch node"), 1) << log;
    EXPECT_EQ(occurrences(log, "takes only sprites"), 1) << log;
    EXPECT_EQ(batch->getChildrenCount(), 1u);
    EXPECT_EQ(member->getChildrenCount(), 0u);
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
    expectInvariant(batch);
}

TEST_F(BatchNodeTest, BatchFromAMissingImageIsNull) {
    // Creating from a missing image returns null and logs the file name.
    const std::string log = captured([] { EXPECT_EQ(CCSpriteBatchNode::create("no/such/sheet.png"), nullptr); });
    EXPECT_NE(log.find("sheet.png"), std::string::npos) << log;
}

TEST_F(BatchNodeTest, InvisibleSpriteCollapsesItsQuadAndItsDescendants) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* parent = sprite(0, 1);
    CCSprite* child = sprite(0, 2);
    batch->addChild(parent);
    parent->addChild(child);
    parent->setPosition(CCPoint(20, 20));
    child->setPosition(CCPoint(3, 3));
    batch->visit();
    // Hiding the parent collapses its quad and its child's to zero vertices at the next visit,
    // while both atlas slots remain.
    parent->setVisible(false);
    batch->visit();
    for (unsigned i = 0; i < 2; ++i) {
        const q2d::ccV3F_C4B_T2F_Quad& quad = batch->getTextureAtlas()->getQuads()[i];
        EXPECT_EQ(quad.tl.vertices.x, 0.0f);
        EXPECT_EQ(quad.br.vertices.y, 0.0f);
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u) << "the slots are kept";
}

TEST_F(BatchNodeTest, ReorderWithTheSameZChangesNothing) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* parent = sprite(0, 1);
    CCSprite* child = sprite(3, 2);
    batch->addChild(parent);
    parent->addChild(child);
    batch->visit();
    ASSERT_FALSE(batch->isReorderPending());
    // Reordering to the z a node already has sets no pending reorder; only a change such as -2
    // does.
    parent->reorderChild(child, 3);
    batch->reorderChild(parent, 0);
    EXPECT_FALSE(batch->isReorderPending());
    parent->reorderChild(child, -2);
    EXPECT_TRUE(batch->isReorderPending());
    expectInvariant(batch);
    // With z -2 the child now sorts before its parent.
    EXPECT_EQ(order(batch), (std::vector<int>{2, 1}));
}

TEST_F(BatchNodeTest, PositionOnAnAlreadyDirtySpriteLeavesTheFlags) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* s = sprite();
    batch->addChild(s);
    batch->visit();
    EXPECT_FALSE(s->isDirty());
    s->setPosition(CCPoint(10, 10));
    EXPECT_TRUE(s->isDirty());
    EXPECT_TRUE(s->isRecursiveDirty());
    // On an already dirty sprite a second move keeps the flags set and is only applied at the next
    // visit.
    s->setPosition(CCPoint(12, 12));
    EXPECT_TRUE(s->isRecursiveDirty());
    batch->visit();
    EXPECT_FALSE(s->isDirty());
    const q2d::ccV3F_C4B_T2F_Quad& quad = batch->getTextureAtlas()->getQuads()[0];
    // The expected 11 comes from the last position, 12, applied at the draw, so the first move to
    // 10 was not frozen into the quad.
    EXPECT_FLOAT_EQ(quad.bl.vertices.x, 11.0f) << "recomputed at the draw";
}

TEST_F(BatchNodeTest, RemoveAllLeavesEveryFormerDescendantSelfRendered) {
    CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet);
    CCSprite* parent = sprite();
    CCSprite* child = sprite();
    batch->addChild(parent);
    parent->addChild(child);
    // Retained so the sprites survive the removal and can be inspected afterwards.
    parent->retain();
    child->retain();
    // Every former descendant, the nested child included, leaves the batch with no atlas and its
    // index reset, and the atlas ends empty.
    batch->removeAllChildrenWithCleanup(true);
    for (CCSprite* s : {parent, child}) {
        EXPECT_EQ(s->getBatchNode(), nullptr);
        EXPECT_EQ(s->getTextureAtlas(), nullptr);
        EXPECT_EQ(s->getAtlasIndex(), q2d::kCCSpriteIndexNotInitialized);
    }
    EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
    EXPECT_EQ(batch->getDescendants()->count(), 0u);
    parent->release();
    child->release();
}

}  // namespace
