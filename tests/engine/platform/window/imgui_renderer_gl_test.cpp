// Dear ImGui's renderer on the real driver: set up without its program or the font's pixels, which
// come with the first frame that draws, so that text drawn then is not blank.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdint>
#include <vector>

#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/ccGLStateCache.h"
#include "tests/support/gl_context.h"

namespace {

// On a real GL context, a skipped test returns from SetUp before any ImGui context is made.
// Teardown therefore checks for a current context before touching ImGui.
class ImGuiRendererGLTest : public quorvex_test::GLContextTest {
protected:
    void SetUp() override {
        quorvex_test::GLContextTest::SetUp();
        if (IsSkipped()) return;
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() != nullptr) {
            q2d::ccImGuiWaitForFontAtlas();
            q2d::ccImGuiDestroyDeviceObjects();
            ImGui::DestroyContext();
        }
        q2d::CCShaderCache::purgeSharedShaderCache();
        quorvex_test::GLContextTest::TearDown();
    }

    // The texture named by the atlas's TexID has a level 0 width of 0 until its pixels are
    // uploaded. Binding it outside the engine is why the engine's GL state cache is invalidated
    // afterwards.
    static int fontTextureWidth() {
        const auto name = static_cast<GLuint>(reinterpret_cast<intptr_t>(ImGui::GetIO().Fonts->TexID));
        GLint width = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glBindTexture(GL_TEXTURE_2D, 0);
        q2d::ccGLInvalidateStateCache();
        return width;
    }

    // The text window has no decoration and no background and covers the whole 64 by 64 view. Only
    // the glyphs are drawn over the black clear.
    static void frame(bool withText) {
        q2d::ccEngineSeams().graphics.imguiNewFrame(q2d::CCSize(64, 64), 1.0f / 60.0f);
        if (withText) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(64, 64));
            ImGui::Begin("text", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground);
            ImGui::TextUnformatted("MMMM");
            ImGui::End();
        }
        q2d::ccEngineSeams().graphics.imguiRender();
    }
};

TEST_F(ImGuiRendererGLTest, TheFontGoesUpWithTheFirstFrameThatDrawsAndItsTextShows) {
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    q2d::ccCreateImGuiRenderer();
    ASSERT_NE(ImGui::GetIO().Fonts->TexID, nullptr) << "the draw commands need the texture's name";
    EXPECT_EQ(fontTextureWidth(), 0) << "no pixels uploaded before anything is drawn";

    frame(false);
    EXPECT_EQ(fontTextureWidth(), 0) << "a frame without Dear ImGui leaves it so";

    frame(true);
    // After the first frame that draws, the texture's width equals the atlas's own width, so the
    // whole atlas went up.
    EXPECT_EQ(fontTextureWidth(), ImGui::GetIO().Fonts->TexWidth);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    int lit = 0;
    // The view was cleared to black, so a red channel above 128 can only come from a drawn glyph.
    for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] > 128 ? 1 : 0;
    EXPECT_GT(lit, 20) << "the text's glyphs show";
}

}  // namespace
