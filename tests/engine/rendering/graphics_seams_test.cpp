// The director's and the node tree's graphics seams, filled by this library.
#include "tests/support/Director.h"
#include <GL/glew.h>
#include <gtest/gtest.h>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCLayer.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCGraphicsSeams.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "tests/engine/rendering/gl_recorder.h"

namespace {

using namespace quorvex_test;

using quorvex_test::destroyDirector;

// SetUp installs this library's graphics seams over reset ones and pushes an autorelease pool for
// objects made by create(). TearDown undoes all of it, restores the default pixel format changed
// in one test, and frees the kazmath stacks.
class GraphicsSeamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        q2d::ccResetEngineSeams();
        q2d::ccInstallGraphicsSeams();
        q2d::CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override {
        destroyDirector();
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::CCPoolManager::purgePoolManager();
        q2d::ccResetEngineSeams();
        q2d::CCTexture2D::setDefaultAlphaPixelFormat(q2d::kCCTexture2DPixelFormat_Default);
        kmGLFreeAll();
    }
    GLRecorder gl;
};

TEST_F(GraphicsSeamsTest, ColourLayersDrawThroughTheStateCache) {
    q2d::CCLayerColor* layer = q2d::CCLayerColor::create(q2d::ccc4(255, 0, 0, 128), 10, 20);
    ASSERT_NE(layer, nullptr);
    // A colour layer takes the position-colour program from the shared shader cache, not a private
    // copy.
    EXPECT_EQ(layer->getShaderProgram(), q2d::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
    const unsigned drawsBefore = q2d::g_uNumberOfDraws;
    gl.clear();
    layer->draw();
    EXPECT_EQ(q2d::g_uNumberOfDraws, drawsBefore + 1);
    // Two attribute pointers are set, one with 2 components (position) and one with 4 (colour).
    ASSERT_EQ(gl.count("VertexAttribPointer"), 2u);
    EXPECT_EQ(gl.named("VertexAttribPointer")[0].i(1), 2);
    EXPECT_EQ(gl.named("VertexAttribPointer")[1].i(1), 4);
    // The layer's colour is 128 alpha, so blending is set with GL_SRC_ALPHA as the source factor.
    ASSERT_EQ(gl.count("BlendFunc"), 1u);
    EXPECT_EQ(gl.named("BlendFunc")[0].u(0), unsigned(GL_SRC_ALPHA));
    ASSERT_EQ(gl.count("DrawArrays"), 1u);
    EXPECT_EQ(gl.named("DrawArrays")[0].u(0), unsigned(GL_TRIANGLE_STRIP));

    // Drawn again, only the draw itself reaches OpenGL besides the attribute pointers.
    gl.clear();
    layer->draw();
    // The second draw finds program, blend state and enabled arrays unchanged in the cache. Only
    // the pointers and the draw reach OpenGL.
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"VertexAttribPointer", "VertexAttribPointer", "DrawArrays"}));
}

TEST_F(GraphicsSeamsTest, DirectorSettingsReachTheCacheAndTextures) {
    q2d::CCGraphicsSeam& graphics = q2d::ccEngineSeams().graphics;
    // Turning depth testing on issues ClearDepth, Enable and DepthFunc(GL_LEQUAL), in that order.
    graphics.setDepthTest(true);
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"ClearDepth", "Enable", "DepthFunc"}));
    EXPECT_EQ(gl.named("DepthFunc")[0].u(0), unsigned(GL_LEQUAL));
    gl.clear();
    // Blending was off, so Enable precedes the first BlendFunc. Each repeat, and the second
    // clearColor, is cached away.
    graphics.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    graphics.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    graphics.clearColor(0, 0, 0, 1);
    graphics.clearColor(0, 0, 0, 1);
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"Enable", "BlendFunc", "ClearColor"}));

    graphics.setDefaultAlphaPixelFormat(q2d::kCCTexture2DPixelFormat_RGBA4444);
    EXPECT_EQ(q2d::CCTexture2D::defaultAlphaPixelFormat(), q2d::kCCTexture2DPixelFormat_RGBA4444);
    graphics.setDefaultAlphaPixelFormat(99);  // not a format: ignored
    EXPECT_EQ(q2d::CCTexture2D::defaultAlphaPixelFormat(), q2d::kCCTexture2DPixelFormat_RGBA4444);

    q2d::CCGLProgram* program = graphics.programForKey(kCCShader_PositionTexture);
    ASSERT_NE(program, nullptr);
    // programAsObject hands back the same program pointer, seen as a CCObject.
    EXPECT_EQ(graphics.programAsObject(program), static_cast<q2d::CCObject*>(program));

    // The director's end purges the shader cache (the one program asked for: no other was built)
    // and forgets the GL state.
    q2d::CCDirector::sharedDirector();
    gl.clear();
    destroyDirector();
    EXPECT_EQ(gl.count("DeleteProgram"), 1u);
    gl.clear();
    // The end step forgot the cached blend state, so the same pair reaches OpenGL again.
    graphics.blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(gl.count("BlendFunc"), 1u);
}

}  // namespace
