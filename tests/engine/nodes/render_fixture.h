/*
 * Shared fixture for the render tests. RenderTest resets the global engine and GL state before
 * each test and purges the caches after it. Its helpers build textures from pixel lists, visit
 * nodes into a render texture and read pixels back, and the colour constants and describe are what
 * the results are compared with and printed as. Every helper that creates an object autoreleases
 * it into the pool pushed in SetUp.
 */
#pragma once
// The 2D nodes' GL tests: a real context, a fresh director with a 2D projection over a small
// window, the standard programs, and render textures to draw into and read back.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCAnimation.h"
#include "engine/nodes/sprites/CCSpriteFrameCache.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGraphicsSeams.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"
#include "tests/support/Director.h"
#include "tests/support/captured.h"
#include "tests/support/gl_context.h"

namespace render_test {

using Pixel = std::array<unsigned char, 4>;

// The plain colours the tests draw and read back.
inline constexpr Pixel kRed{255, 0, 0, 255};
inline constexpr Pixel kGreen{0, 255, 0, 255};
inline constexpr Pixel kBlue{0, 0, 255, 255};
inline constexpr Pixel kWhite{255, 255, 255, 255};
// A target cleared with beginWithClear(0, 0, 0, 0) reads back as this value wherever nothing was
// drawn.
inline constexpr Pixel kClear{0, 0, 0, 0};

using quorvex_test::captured;

// Occurrences of the text in the log.
inline int occurrences(const std::string& log, const std::string& text) {
    int count = 0;
    // Restarting one past each match counts overlapping matches too; "aa" in "aaa" counts 2.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

class RenderTest : public quorvex_test::GLContextTest {
protected:
    // The window size in points, also used for the viewport in pixels and as the default render
    // size.
    static constexpr float kWindow = 64.0f;

    void SetUp() override {
        GLContextTest::SetUp();
        // When the GL context test skips, no engine state is set up, and TearDown then returns
        // early on the null context.
        if (IsSkipped()) return;
        // The old director is destroyed and the seams are reset before the graphics seams go in,
        // so no previous test's director or seams carry over.
        quorvex_test::destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::ccInstallGraphicsSeams();
        kmGLFreeAll();
        // Objects autoreleased during the test go to this pool and are released by
        // purgePoolManager in TearDown.
        q2d::CCPoolManager::sharedPoolManager()->push();
        director = q2d::CCDirector::sharedDirector();
        director->setWinSizeInPoints(q2d::CCSize(kWindow, kWindow));
        director->setProjection(q2d::kCCDirectorProjection2D);
        q2d::ccGLViewport(0, 0, int(kWindow), int(kWindow));
    }

    void TearDown() override {
        if (context_ == nullptr) return;
        // The sprite frame and animation caches are purged before the pool, the director, and the
        // texture and shader caches.
        q2d::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
        q2d::CCAnimationCache::purgeSharedAnimationCache();
        q2d::CCPoolManager::purgePoolManager();
        quorvex_test::destroyDirector();
        q2d::CCTextureCache::purgeSharedTextureCache();
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::ccResetEngineSeams();
        kmGLFreeAll();
        // Any GL error left behind by the test fails it here.
        EXPECT_EQ(glGetError(), unsigned(GL_NO_ERROR));
        GLContextTest::TearDown();
    }

    // A texture of the RGBA pixels, bottom row last (as an image is written), not premultiplied.
    static q2d::CCTexture2D* texture(const std::vector<Pixel>& rowsTopFirst, unsigned width) {
        // Height is the pixel count divided by width, truncated: 6 pixels of width 2 give 3 rows.
        const unsigned height = unsigned(rowsTopFirst.size()) / width;
        std::vector<unsigned char> bytes;
        for (const Pixel& p : rowsTopFirst) bytes.insert(bytes.end(), p.begin(), p.end());
        auto* result = new q2d::CCTexture2D();
        EXPECT_TRUE(result->initWithData(bytes.data(), q2d::kCCTexture2DPixelFormat_RGBA8888, width, height,
                                         q2d::CCSize(float(width), float(height))));
        // Alias (nearest) sampling keeps each texel's colour exact when it is drawn and read back.
        result->setAliasTexParameters();
        result->autorelease();
        return result;
    }

    // A transparent render texture of the window's size with the nodes drawn into it.
    q2d::CCRenderTexture* render(const std::vector<q2d::CCNode*>& nodes, int width = int(kWindow),
                                 int height = int(kWindow)) {
        q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(width, height);
        EXPECT_NE(target, nullptr);
        // A failed create has already failed the test through EXPECT_NE, and returning null lets
        // the caller stop.
        if (target == nullptr) return nullptr;
        target->beginWithClear(0, 0, 0, 0);
        // Nodes are visited in list order, so later ones draw over earlier ones.
        for (q2d::CCNode* node : nodes) node->visit();
        target->end();
        return target;
    }

    // Every pixel of the render texture, bottom row first.
    static std::vector<Pixel> pixels(q2d::CCRenderTexture* target) {
        std::vector<Pixel> out;
        q2d::CCImage* image = target->newCCImage(false);
        EXPECT_NE(image, nullptr);
        if (image == nullptr) return out;
        const unsigned char* data = image->getData();
        for (int i = 0; i < image->getWidth() * image->getHeight(); ++i) {
            // Each pixel is 4 consecutive bytes of the image, in RGBA order.
            out.push_back(Pixel{data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]});
        }
        // The image from newCCImage is released here once the pixels are copied out.
        image->release();
        return out;
    }

    static Pixel pixel(q2d::CCRenderTexture* target, int x, int y) {
        const std::vector<Pixel> all = pixels(target);
        const int width = int(target->getTexture()->getContentSizeInPixels().width);
        // Index is y × width + x with y counted from the bottom. at throws if the point lies
        // outside the target. Each call reads the whole target again.
        return all.at(size_t(y * width + x));
    }

    q2d::CCDirector* director = nullptr;
};

// Red, green and blue together.
inline int brightness(const Pixel& p) { return int(p[0]) + int(p[1]) + int(p[2]); }

inline std::string describe(const Pixel& p) {
    // Formats a pixel as "(r, g, b, a)" for failure messages.
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

}  // namespace render_test
