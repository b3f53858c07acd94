// Sprites drawn into render textures and read back: texture, rectangle, flip, colour, opacity.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "engine/nodes/sprites/CCSprite.h"
#include "engine/nodes/sprites/CCSpriteFrame.h"
#include "tests/engine/nodes/render_fixture.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCRect;
using q2d::CCSize;


// Checks each of the four channels within tolerance, printing both whole pixels through describe
// so a failure shows the full colour. A tolerance of 0 demands exact equality.
void expectNear(const Pixel& actual, const Pixel& expected, int tolerance, const std::string& where) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << where << ": " << describe(actual) << " wanted "
                                                       << describe(expected);
    }
}

class SpriteTest : public RenderTest {
protected:
    // Red, green over blue, white; shown 32 x 32 centred in the window.
    q2d::CCSprite* quartered() {
        // A 2 x 2 texture scaled 16 times gives a 32 x 32 square centred at (32, 32), spanning x
        // and y 16..48.
        q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(texture({kRed, kGreen, kBlue, kWhite}, 2));
        sprite->setPosition(CCPoint(32, 32));
        sprite->setScale(16);
        return sprite;
    }
    // The colours at the centres of the four quarters: top-left, top-right, bottom-left, bottom-right.
    std::array<Pixel, 4> quarters(q2d::CCRenderTexture* target) {
        // Each sample sits 8 pixels inside a quarter's edges. y grows upward in the target, so the
        // top row is sampled at y 40.
        return {pixel(target, 24, 40), pixel(target, 40, 40), pixel(target, 24, 24), pixel(target, 40, 24)};
    }
};

// name becomes the suffix of each instantiated test's name. expected is in the order that quarters
// returns.
struct FlipCase {
    const char* name;
    bool flipX;
    bool flipY;
    std::array<Pixel, 4> expected;
};

class SpriteFlipTest : public SpriteTest, public ::testing::WithParamInterface<FlipCase> {};

TEST_P(SpriteFlipTest, QuartersLandWhereTheFlipPutsThem) {
    const FlipCase& c = GetParam();
    q2d::CCSprite* sprite = quartered();
    sprite->setFlipX(c.flipX);
    sprite->setFlipY(c.flipY);
    q2d::CCRenderTexture* target = render({sprite});
    const std::array<Pixel, 4> seen = quarters(target);
    const char* names[4] = {"top-left", "top-right", "bottom-left", "bottom-right"};
    for (int i = 0; i < 4; ++i) expectNear(seen[size_t(i)], c.expected[size_t(i)], 0, names[i]);
    // Outside the sprite nothing is drawn.
    expectNear(pixel(target, 8, 8), kClear, 0, "outside");
    // x 49 lies one pixel past the sprite's right edge at 48.
    expectNear(pixel(target, 49, 32), kClear, 0, "just right of the sprite");
}

// FlipX swaps columns within each row, and FlipY swaps the rows. Both together rotate the four
// colours by half a turn.
INSTANTIATE_TEST_SUITE_P(Flips, SpriteFlipTest,
                         ::testing::Values(FlipCase{"Plain", false, false, {kRed, kGreen, kBlue, kWhite}},
                                           FlipCase{"FlipX", true, false, {kGreen, kRed, kWhite, kBlue}},
                                           FlipCase{"FlipY", false, true, {kBlue, kWhite, kRed, kGreen}},
                                           FlipCase{"FlipBoth", true, true, {kWhite, kBlue, kGreen, kRed}}),
                         [](const ::testing::TestParamInfo<FlipCase>& info) { return info.param.name; });

TEST_F(SpriteTest, ColourAndOpacityTintTheTexture) {
    q2d::CCSprite* sprite = quartered();
    sprite->setColor(q2d::ccColor3B{255, 128, 0});
    sprite->setOpacity(128);
    q2d::CCRenderTexture* target = render({sprite});
    // Straight alpha over a transparent target: colour × texel × 128/255, alpha 128 × 128/255.
    expectNear(pixel(target, 40, 24), Pixel{128, 64, 0, 64}, 2, "white texel");
    // The red texel has no green, so only red survives: 255 × 128/255 ≈ 128.
    expectNear(pixel(target, 24, 40), Pixel{128, 0, 0, 64}, 2, "red texel");
    expectNear(pixel(target, 40, 40), Pixel{0, 64, 0, 64}, 2, "green texel");
}

TEST_F(SpriteTest, TextureRectShowsOnlyThatPartOfTheTexture) {
    // CCRect(1, 0, 1, 1) selects the single texel at column 1 of row 0, which is green. The
    // content size follows that rectangle.
    q2d::CCSprite* sprite = q2d::CCSprite::createWithTexture(texture({kRed, kGreen, kBlue, kWhite}, 2),
                                                             CCRect(1, 0, 1, 1));
    sprite->setPosition(CCPoint(32, 32));
    sprite->setScale(16);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(1, 1)));
    q2d::CCRenderTexture* target = render({sprite});
    expectNear(pixel(target, 32, 32), kGreen, 0, "centre");
    // At scale 16, the one-texel sprite spans x 24..40, so x 20 lies outside it.
    expectNear(pixel(target, 20, 32), kClear, 0, "left of the 16-pixel square");
}

TEST_F(SpriteTest, OpacityModifiesColourByTruncation) {
    q2d::CCSprite* sprite = quartered();
    sprite->setOpacityModifyRGB(true);
    sprite->setColor(q2d::ccColor3B{200, 255, 255});
    sprite->setOpacity(128);
    // With opacity modifying colour, the quad's corner colours hold the premultiplied values,
    // while alpha stays at the opacity.
    const q2d::ccColor4B premultiplied = sprite->getQuad().tl.colors;
    EXPECT_EQ(premultiplied.r, 100);  // 200 × 128 / 255 = 100.39
    EXPECT_EQ(premultiplied.g, 128);
    EXPECT_EQ(premultiplied.a, 128);
    // Switching the mode off brings back the unscaled colour, which every corner carries, as the
    // br corner shows.
    sprite->setOpacityModifyRGB(false);
    const q2d::ccColor4B straight = sprite->getQuad().br.colors;
    EXPECT_EQ(straight.r, 200);
    EXPECT_EQ(straight.g, 255);
    EXPECT_EQ(straight.a, 128);
}

TEST_F(SpriteTest, TrimmedFrameOffsetFollowsTheFlip) {
    q2d::CCSpriteFrame* frame = q2d::CCSpriteFrame::createWithTexture(
        texture({kRed, kGreen, kBlue, kWhite}, 2), CCRect(0, 0, 60, 40), false, CCPoint(5, -3), CCSize(100, 100));
    q2d::CCSprite* sprite = q2d::CCSprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(CCSize(100, 100)));
    // The frame is centred in its 100 x 100 original size and then shifted by its offset. x is
    // (100 - 60) / 2 + 5 = 25, and y is (100 - 40) / 2 + (-3) = 27.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(25, 27)));
    sprite->setFlipX(true);
    // Flipping X negates only the x part of the offset: 20 - 5 = 15. y stays 27.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(CCPoint(15, 27)));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame));
}

TEST_F(SpriteTest, SpriteWithoutTextureShowsTheSharedWhiteTexture) {
    q2d::CCSprite* first = q2d::CCSprite::create();
    ASSERT_NE(first, nullptr);
    // A sprite without a texture gets the texture cached under this key. The test reads it back
    // from the texture cache to compare pointers.
    q2d::CCTexture2D* white = q2d::CCTextureCache::sharedTextureCache()->textureForKey("cc_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(first->getTexture(), white);
    EXPECT_TRUE(first->getContentSize().equals(CCSize(0, 0)));
    EXPECT_TRUE(first->getAnchorPoint().equals(CCPoint(0.5f, 0.5f)));
    EXPECT_EQ(q2d::CCSprite::create()->getTexture(), white) << "made once, then taken from the cache";

    // Given a size, it draws as a rectangle in its colour.
    first->setTextureRect(CCRect(0, 0, 8, 8));
    first->setPosition(CCPoint(32, 32));
    first->setColor(q2d::ccColor3B{0, 0, 255});
    q2d::CCRenderTexture* target = render({first});
    expectNear(pixel(target, 32, 32), kBlue, 0, "centre");
    expectNear(pixel(target, 37, 32), kClear, 0, "outside");
}

TEST_F(SpriteTest, MissingFileOrFrameGivesNoSprite) {
    // The file path is expected to appear in the log, and creation gives null rather than an empty
    // sprite.
    std::string log = captured([] { EXPECT_EQ(q2d::CCSprite::create("no/such/image.png"), nullptr); });
    EXPECT_NE(log.find("image.png"), std::string::npos) << log;
    EXPECT_EQ(q2d::CCSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(q2d::CCSprite::createWithSpriteFrameName("nothing-of-that-name"), nullptr);
}

TEST_F(SpriteTest, OwnBlendEquationLastsOnlyForTheSpritesDraw) {
    q2d::CCSprite* subtracting = quartered();
    subtracting->setBlendEquationSeparate(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT);
    // With reverse subtract and ONE, ONE, each result is destination minus source.
    subtracting->setBlendFunc(q2d::ccBlendFunc{GL_ONE, GL_ONE});
    // The target is made here instead of through render() so it can first be cleared to opaque
    // white.
    q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(64, 64);
    target->beginWithClear(1, 1, 1, 1);
    subtracting->visit();
    target->end();
    // White minus the texels.
    expectNear(pixel(target, 24, 40), Pixel{0, 255, 255, 0}, 0, "white minus red");
    int equation = 0;
    // Once the render texture has ended, GL still reports the sprite's equation. Only
    // ccGLBlendResetToCache returns it to add.
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_REVERSE_SUBTRACT);
    q2d::ccGLBlendResetToCache();
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    EXPECT_EQ(equation, GL_FUNC_ADD);
}

}  // namespace
