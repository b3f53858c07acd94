// Clipping nodes drawn into a render target with a stencil buffer and read back: the stencil's
// cut-out, its inverted form, the missing stencil, the nesting limit and a buffer without stencil.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "engine/effects/misc/CCClippingNode.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;


class ClippingNodeTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        q2d::CCClippingNode::resetSharedState();
        target_ = stencilTarget();
        // The stencil bits are read from the framebuffer bound at the first init.
        target_->begin();
        q2d::CCClippingNode::create();
        target_->end();
    }
    void TearDown() override {
        q2d::CCClippingNode::resetSharedState();
        RenderTest::TearDown();
    }

    static q2d::CCRenderTexture* stencilTarget() {
        return q2d::CCRenderTexture::create(64, 64, q2d::kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8);
    }

    // A white 32 x 32 square in the middle of the window (16..48).
    q2d::CCSprite* square() {
        q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(texture({kWhite}, 1));
        sprite->setScale(32);
        sprite->setPosition(CCPoint(32, 32));
        return sprite;
    }
    // A clipping node whose content is red over the whole window.
    q2d::CCClippingNode* clipped(q2d::CCNode* stencil) {
        q2d::CCClippingNode* node = q2d::CCClippingNode::create(stencil);
        node->addChild(q2d::CCLayerColor::create(q2d::ccColor4B{255, 0, 0, 255}, 64, 64));
        return node;
    }
    // The centre and a corner after drawing the node into a cleared stencil target.
    std::pair<Pixel, Pixel> centreAndCorner(q2d::CCNode* node) {
        target_->beginWithClear(0, 0, 0, 0, 1, 0);
        node->visit();
        target_->end();
        return {pixel(target_, 32, 32), pixel(target_, 6, 6)};
    }

    q2d::CCRenderTexture* target_ = nullptr;
};

TEST_F(ClippingNodeTest, ContentShowsOnlyWhereTheStencilDrew) {
    EXPECT_EQ(centreAndCorner(clipped(square())), std::make_pair(kRed, kClear));
    // Just inside and just outside the square's edge.
    EXPECT_EQ(pixel(target_, 16, 32), kRed);
    EXPECT_EQ(pixel(target_, 15, 32), kClear);
}

TEST_F(ClippingNodeTest, InvertedContentShowsOnlyWhereTheStencilDidNotDraw) {
    q2d::CCClippingNode* node = clipped(square());
    node->setInverted(true);
    EXPECT_EQ(centreAndCorner(node), std::make_pair(kClear, kRed));
}

TEST_F(ClippingNodeTest, WithoutAVisibleStencilNothingShowsUnlessInverted) {
    q2d::CCClippingNode* node = clipped(nullptr);
    EXPECT_EQ(centreAndCorner(node), std::make_pair(kClear, kClear));
    node->setInverted(true);
    EXPECT_EQ(centreAndCorner(node), std::make_pair(kRed, kRed));
    q2d::CCSprite* hidden = square();
    hidden->setVisible(false);
    EXPECT_EQ(centreAndCorner(clipped(hidden)), std::make_pair(kClear, kClear));
}

TEST_F(ClippingNodeTest, StencilStateIsRestoredAfterTheVisit) {
    centreAndCorner(clipped(square()));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLboolean depthWrite = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_TRUE(depthWrite);
    GLint writeMask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    EXPECT_EQ(unsigned(writeMask) & 0xffu, 0xffu);
}

TEST_F(ClippingNodeTest, NestingBeyondTheStencilBitsDrawsUnclippedAndLogsOnce) {
    GLint bits = 0;
    target_->begin();
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    target_->end();
    ASSERT_EQ(bits, 8);
    // Eight nested clipping nodes with an empty stencil each would hide everything; the ninth
    // level has no bit left and draws its content without clipping.
    q2d::CCClippingNode* outer = nullptr;
    q2d::CCNode* parent = nullptr;
    for (int level = 0; level < 9; ++level) {
        q2d::CCClippingNode* node = q2d::CCClippingNode::create(square());
        if (parent == nullptr) outer = node; else parent->addChild(node);
        parent = node;
    }
    parent->addChild(q2d::CCLayerColor::create(q2d::ccColor4B{255, 0, 0, 255}, 64, 64));
    std::string log = captured([&] { EXPECT_EQ(centreAndCorner(outer), std::make_pair(kRed, kClear)); });
    EXPECT_EQ(occurrences(log, "Nesting more than 8 stencils is not supported."), 1);
    log = captured([&] { centreAndCorner(outer); });
    EXPECT_EQ(occurrences(log, "Nesting more than"), 0);
}

TEST_F(ClippingNodeTest, WithoutAStencilBufferEverythingDrawsUnclippedAfterOneMessage) {
    q2d::CCClippingNode::resetSharedState();
    q2d::CCRenderTexture* plain = q2d::CCRenderTexture::create(64, 64);
    std::string log = captured([&] {
        plain->begin();
        q2d::CCClippingNode::create();
        q2d::CCClippingNode::create();
        plain->end();
    });
    EXPECT_EQ(occurrences(log, "Stencil buffer is not enabled."), 1);
    plain->beginWithClear(0, 0, 0, 0);
    clipped(square())->visit();
    plain->end();
    EXPECT_EQ(pixel(plain, 32, 32), kRed);
    EXPECT_EQ(pixel(plain, 6, 6), kRed);
}

}  // namespace
