// Render textures: multisampled targets resolved and saved to PNG, the state kept around begin and
// end, copies between targets, and targets that cannot be made.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "engine/base/CCConfiguration.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using namespace render_test;
using q2d::CCPoint;
using q2d::CCRect;
using q2d::CCRenderTexture;


class RenderTextureTest : public RenderTest {
protected:
    // A plain rectangle of the colour over the points.
    q2d::CCSprite* block(const CCRect& rect, q2d::ccColor3B colour) {
        q2d::CCSprite* sprite = q2d::CCSprite::create();
        // The sprite has no texture, so only the rectangle's size matters; anchor 0 puts
        // rect.origin at its lower-left corner.
        sprite->setTextureRect(CCRect(0, 0, rect.size.width, rect.size.height));
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setPosition(rect.origin);
        sprite->setColor(colour);
        return sprite;
    }
};

TEST_F(RenderTextureTest, MultisampledTargetIsResolvedAndSavedToPng) {
    const int allowed = q2d::CCConfiguration::sharedConfiguration()->getMaxSamplesPerPixel();
    if (!q2d::CCConfiguration::sharedConfiguration()->supportsMultiSample() || allowed < 2) {
        GTEST_SKIP() << "the driver has no multisampling";
    }
    // Asks for twice the driver's maximum so that the clamp to that maximum can be checked.
    CCRenderTexture* target = CCRenderTexture::createWithMultiSample(32, 16, q2d::kCCTexture2DPixelFormat_RGBA8888,
                                                                     allowed * 2);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getSamplesPerPixel(), allowed) << "clamped to what the driver allows";
    ASSERT_NE(target->getMultisampleFramebuffer(), 0u);
    int samples = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, target->getMultisampleFramebuffer());
    glGetIntegerv(GL_SAMPLES, &samples);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The framebuffer was bound with raw GL, so the engine's cached binding is invalidated to keep
    // it consistent with GL.
    q2d::ccGLInvalidateStateCache();
    EXPECT_EQ(samples, allowed);

    // Red over the lower half, green over the upper half.
    target->beginWithClear(0, 0, 0, 0);
    // Red covers rows 0 to 8 from the bottom and green rows 8 to 16, so (16, 4) lies in the red
    // half.
    block(CCRect(0, 0, 32, 8), q2d::ccColor3B{255, 0, 0})->visit();
    block(CCRect(0, 8, 32, 8), q2d::ccColor3B{0, 255, 0})->visit();
    target->end();
    EXPECT_EQ(pixel(target, 16, 4), kRed) << "read from the resolved samples";

    quorvex_test::TempDir dir;
    const std::string path = dir.file("resolved.png");
    ASSERT_TRUE(target->saveToFile(path.c_str()));
    auto* image = new q2d::CCImage();
    ASSERT_TRUE(image->initWithImageFile(path.c_str()));
    ASSERT_EQ(image->getWidth(), 32);
    ASSERT_EQ(image->getHeight(), 16);
    const unsigned char* data = image->getData();
    auto at = [&](int x, int yFromTop) {
        // PNG rows run top first: yFromTop 2 is in the upper, green half and 13 in the lower, red
        // half.
        const unsigned char* p = data + (yFromTop * 32 + x) * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(16, 2), kGreen) << "the image's first rows are the target's top";
    EXPECT_EQ(at(16, 13), kRed);
    image->release();
}

TEST_F(RenderTextureTest, OneSampleMakesNoMultisampledFramebuffer) {
    const std::string log = captured([&] {
        CCRenderTexture* target = CCRenderTexture::createWithMultiSample(8, 8, q2d::kCCTexture2DPixelFormat_RGBA8888, 1);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->getMultisampleFramebuffer(), 0u);
        EXPECT_EQ(target->getSamplesPerPixel(), 1);
    });
    // One sample is a plain request, so no multisample warning is logged.
    EXPECT_EQ(log.find("Multi-sample"), std::string::npos) << log;
}

TEST_F(RenderTextureTest, BeginAndEndLeaveClearColourViewportAndFramebufferAsBefore) {
    CCRenderTexture* target = CCRenderTexture::create(20, 10);
    ASSERT_NE(target, nullptr);
    // The clear colour and viewport go through the engine's cached setters, the values end must
    // put back.
    q2d::ccGLClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    q2d::ccGLViewport(1, 2, 30, 40);
    unsigned before = 0;
    q2d::ccGLGetDrawFramebufferBinding(&before);

    target->beginWithClear(1, 0, 0, 1);
    int inside[4] = {};
    q2d::ccGLGetViewport(inside);
    // Inside begin the viewport matches the 20 by 10 target.
    EXPECT_EQ(inside[2], 20);
    EXPECT_EQ(inside[3], 10);
    target->end();

    float colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    int viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[3], 40);
    int bound = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(unsigned(bound), before);
    // The target was cleared with (1, 0, 0, 1), which reads back as red.
    EXPECT_EQ(pixel(target, 10, 5), kRed);
}

TEST_F(RenderTextureTest, NestedTargetsEachGetTheirOwnDrawing) {
    CCRenderTexture* outer = CCRenderTexture::create(16, 16);
    CCRenderTexture* inner = CCRenderTexture::create(8, 8);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    outer->beginWithClear(0, 0, 1, 1);
    inner->beginWithClear(0, 1, 0, 1);
    inner->end();
    block(CCRect(0, 0, 4, 4), q2d::ccColor3B{255, 0, 0})->visit();
    outer->end();
    // The inner target keeps only its green clear. The red 4 by 4 block at the origin, drawn after
    // the inner end, goes to the outer target, which is otherwise blue.
    EXPECT_EQ(pixel(inner, 4, 4), kGreen);
    EXPECT_EQ(pixel(outer, 2, 2), kRed) << "drawing after the inner end goes to the outer target";
    EXPECT_EQ(pixel(outer, 12, 12), kBlue);
    unsigned bound = 1;
    q2d::ccGLGetDrawFramebufferBinding(&bound);
    // After the outer end the draw framebuffer binding is back to 0.
    EXPECT_EQ(bound, 0u);
}

TEST_F(RenderTextureTest, CopyMovesABlockWithoutScaling) {
    CCRenderTexture* source = CCRenderTexture::create(120, 50);
    CCRenderTexture* destination = CCRenderTexture::create(100, 50);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    source->beginWithClear(0, 0, 1, 1);
    // A green stripe covers source x 10 to 20 on a blue background.
    block(CCRect(10, 0, 10, 50), q2d::ccColor3B{0, 255, 0})->visit();
    source->end();
    destination->clear(0, 0, 0, 0);
    // The source rectangle x 10 to 110 maps onto destination x 0 to 100, the same 100 by 50 size.
    // The stripe lands at 0 to 10, so x 9 is green and x 10 is blue.
    source->copy(destination, 10, 0, 110, 50, 0, 0, 100, 50);
    EXPECT_EQ(pixel(destination, 5, 25), kGreen);
    EXPECT_EQ(pixel(destination, 9, 25), kGreen);
    EXPECT_EQ(pixel(destination, 10, 25), kBlue);
    EXPECT_EQ(pixel(destination, 99, 49), kBlue);
}

TEST_F(RenderTextureTest, VisitShowsTheTextureAndAutoDrawRendersTheChildrenIntoIt) {
    CCRenderTexture* canvas = CCRenderTexture::create(16, 16);
    ASSERT_NE(canvas, nullptr);
    canvas->setAutoDraw(true);
    canvas->setClearFlags(GL_COLOR_BUFFER_BIT);
    canvas->setClearColor(q2d::ccColor4F{0, 0, 1, 1});
    canvas->addChild(block(CCRect(0, 0, 8, 16), q2d::ccColor3B{255, 0, 0}));
    // The pixel checks place the 16 by 16 canvas over screen x 24 to 40, so screen x 28 shows
    // texture x 4 and screen x 36 shows texture x 12.
    canvas->setPosition(CCPoint(32, 32));

    // The sprite shows the texture as it was before this visit's automatic draw.
    CCRenderTexture* screen = render({canvas});
    EXPECT_EQ(pixel(screen, 32, 32), kClear);
    // After the first visit the texture holds the red child over x 0 to 8 and the blue clear
    // elsewhere.
    EXPECT_EQ(pixel(canvas, 4, 8), kRed);
    EXPECT_EQ(pixel(canvas, 12, 8), kBlue);
    screen = render({canvas});
    EXPECT_EQ(pixel(screen, 28, 32), kRed);
    EXPECT_EQ(pixel(screen, 36, 32), kBlue);
    EXPECT_EQ(pixel(screen, 20, 32), kClear) << "the red child itself never reaches the screen";
}

TEST_F(RenderTextureTest, DepthStencilTargetClearsWithoutDisturbingTheCache) {
    CCRenderTexture* target = CCRenderTexture::create(8, 8, q2d::kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8);
    ASSERT_NE(target, nullptr);
    // Depth 1 and stencil 3 are the cached clear values that beginWithClear's depth 0.5 and
    // stencil 7 must not replace.
    q2d::ccGLClearDepth(1.0f);
    q2d::ccGLClearStencil(3);
    target->beginWithClear(0, 1, 0, 1, 0.5f, 7);
    int stencil = 0;
    // Read while the target is bound, so 7 shows the stencil clear reached the target.
    glReadPixels(4, 4, 1, 1, GL_STENCIL_INDEX, GL_INT, &stencil);
    EXPECT_EQ(stencil, 7);
    target->end();
    float depth = 0;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_FLOAT_EQ(depth, 1.0f);
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    EXPECT_EQ(stencil, 3);
}

// The driver's facts with the extensions changed (the next test's set-up restores the real ones).
void pretendDriver(const q2d::CCGLDriverInfo& real, const std::string& drop, const std::string& add) {
    q2d::CCGLDriverInfo info = real;
    std::string& extensions = info.extensions;
    // The !drop.empty() check ends the loop at once for an empty drop, since find of an empty
    // string always matches; otherwise every occurrence is erased.
    for (size_t at = extensions.find(drop); !drop.empty() && at != std::string::npos; at = extensions.find(drop)) {
        extensions.erase(at, drop.size());
    }
    // Appended after a space, so an empty add leaves only a trailing space.
    extensions += " " + add;
    q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
}

TEST_F(RenderTextureTest, WithoutMultisamplingTheRequestFallsBackToOneSample) {
    // Dropping the multisample extension makes the configuration report no multisampling.
    pretendDriver(context_->driverInfo(), "GL_ARB_multisample", "");
    ASSERT_FALSE(q2d::CCConfiguration::sharedConfiguration()->supportsMultiSample());
    CCRenderTexture* target = nullptr;
    const std::string log = captured([&] {
        target = CCRenderTexture::createWithMultiSample(16, 16, q2d::kCCTexture2DPixelFormat_RGBA8888, 4);
    });
    // The fallback warns exactly once and still yields a working single-sample target.
    EXPECT_EQ(occurrences(log, "Multi-sample render texture requested but system does not support it"), 1) << log;
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getMultisampleFramebuffer(), 0u);
    target->clear(0, 0, 1, 1);
    EXPECT_EQ(pixel(target, 8, 8), kBlue);
}

TEST_F(RenderTextureTest, ScratchTextureClearStillDrawsIntoTheTarget) {
    // Adding this extension makes the configuration report a Qualcomm GPU, which the test name
    // ties to a scratch-texture clear.
    pretendDriver(context_->driverInfo(), "", "GL_QCOM_tiled_rendering");
    ASSERT_TRUE(q2d::CCConfiguration::sharedConfiguration()->isQualcommGPU());
    CCRenderTexture* target = CCRenderTexture::create(16, 16);
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 0);
    block(CCRect(0, 0, 8, 16), q2d::ccColor3B{255, 0, 0})->visit();
    target->end();
    EXPECT_EQ(pixel(target, 4, 8), kRed);
    EXPECT_EQ(pixel(target, 12, 8), kClear);
}

TEST_F(RenderTextureTest, TargetsThatCannotBeMadeAreRefused) {
    // A zero width is refused before any framebuffer is made.
    std::string log = captured([] { EXPECT_EQ(CCRenderTexture::create(0, 16), nullptr); });
    EXPECT_NE(log.find("can't be made"), std::string::npos) << log;
    // A colour format given as the depth buffer's makes an incomplete framebuffer.
    log = captured([] {
        EXPECT_EQ(CCRenderTexture::create(8, 8, q2d::kCCTexture2DPixelFormat_RGBA8888, GL_RGBA8), nullptr);
    });
    EXPECT_NE(log.find("no render texture"), std::string::npos) << log;
    unsigned bound = 1;
    // A failed creation still leaves the draw framebuffer binding at 0.
    q2d::ccGLGetDrawFramebufferBinding(&bound);
    EXPECT_EQ(bound, 0u);
}

TEST_F(RenderTextureTest, OtherPixelFormatsCannotBeSaved) {
    CCRenderTexture* target = CCRenderTexture::create(8, 8, q2d::kCCTexture2DPixelFormat_RGB565);
    ASSERT_NE(target, nullptr);
    quorvex_test::TempDir dir;
    const std::string log = captured([&] {
        EXPECT_EQ(target->newCCImage(), nullptr);
        EXPECT_FALSE(target->saveToFile(dir.file("x.png").c_str()));
    });
    // Both newCCImage and saveToFile refuse the RGB565 target, logging the message once each.
    EXPECT_EQ(occurrences(log, "Can't save RenderTexture image if not RGBA8888"), 2) << log;
}

}  // namespace
