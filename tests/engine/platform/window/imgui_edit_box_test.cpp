// Dear ImGui's frame and the edit boxes drawn in it, headless: the engine's GL table answers
// without a driver, so the renderer's objects and the font atlas exist and frames run.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <memory>

#include "engine/platform/window/CCEditBoxImplImGui.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/ccGLApi.h"
#include "tests/engine/platform/window/window_fixture.h"

namespace {

using q2d::extension::CCEditBoxImplImGui;

// Each test gets a fresh Dear ImGui context with the renderer's objects and font atlas already
// made, and a director window of 1920 by 1080 points that matches the size every frame is given.
class ImGuiEditBoxTest : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The GL table must be switched before the renderer is created, because the renderer's
        // setup goes through it.
        q2d::ccGLSetApi(q2d::ccGLHeadlessApi());
        ImGui::CreateContext();
        // A null ini file name keeps Dear ImGui from reading or writing a settings file, so no
        // state carries over between tests.
        ImGui::GetIO().IniFilename = nullptr;
        // Whatever the renderer prints while it is created is captured here and thrown away right
        // after, which keeps it out of the test output.
        testing::internal::CaptureStdout();
        q2d::ccCreateImGuiRenderer();
        testing::internal::GetCapturedStdout();
        q2d::CCDirector::sharedDirector()->setWinSizeInPoints(q2d::CCSize(1920, 1080));
    }
    void TearDown() override {
        // Teardown runs setup in reverse: the device objects go while the context still exists,
        // then the context, then the cached shaders.
        q2d::ccImGuiDestroyDeviceObjects();
        ImGui::DestroyContext();
        q2d::CCShaderCache::purgeSharedShaderCache();
        WindowTest::TearDown();
    }

    // The asserts check that the frame is open while the body runs and closed after rendering.
    // Because they are ASSERTs inside a helper, a failure returns only from this helper, not from
    // the test.
    void frame(const std::function<void()>& inside) {
        q2d::ccEngineSeams().graphics.imguiNewFrame(q2d::CCSize(1920, 1080), 1.0f / 60.0f);
        ASSERT_TRUE(q2d::ccImGuiFrameOpen());
        inside();
        q2d::ccEngineSeams().graphics.imguiRender();
        ASSERT_FALSE(q2d::ccImGuiFrameOpen());
    }

    // Finding the window is not enough. A window made in an earlier frame still exists, so it
    // counts as drawn only if it was active in the last frame.
    static bool boxWindowDrawn() {
        ImGuiWindow* window = ImGui::FindWindowByName(CCEditBoxImplImGui::kWindowName);
        return window != nullptr && window->Active;
    }

    // Each box is 200 by 40 at a 32 pixel font. Constructing a box adds it to editBoxes(), and
    // destroying it removes it, as the count checks below show.
    static std::unique_ptr<CCEditBoxImplImGui> makeBox(float x, float y) {
        auto box = std::make_unique<CCEditBoxImplImGui>(nullptr);
        box->initWithSize(q2d::CCSize(200, 40));
        box->setPosition(q2d::CCPoint(x, y));
        box->setFont("fonts/Oswald-Regular.ttf", 32);
        return box;
    }
};

// A zero or negative frame time comes back positive, while a positive one passes through
// unchanged.
TEST(ImGuiFrameTime, DearImGuiIsNeverGivenAZeroFrameTime) {
    EXPECT_GT(q2d::ccImGuiFrameTime(0.0f), 0.0f);
    EXPECT_GT(q2d::ccImGuiFrameTime(-1.0f), 0.0f);
    EXPECT_FLOAT_EQ(q2d::ccImGuiFrameTime(0.5f), 0.5f);
    EXPECT_GT(q2d::CCDirector::imguiFrameTime(0.0f), 0.0f);
}

TEST_F(ImGuiEditBoxTest, WithoutBoxesThereIsNoBoxWindow) {
    frame([] {});
    EXPECT_EQ(ImGui::FindWindowByName(CCEditBoxImplImGui::kWindowName), nullptr);
    // The font atlas is Dear ImGui's own at 64 pixels when the menu font is not there.
    EXPECT_FLOAT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 64.0f);
}

// Only the oldest live box opens the shared window. Visiting just the newer box draws no window,
// and once the oldest box is gone, the next oldest takes over.
TEST_F(ImGuiEditBoxTest, OneWindowHoldsEveryBoxAndTheOldestLiveBoxDrawsIt) {
    auto first = makeBox(400, 300);
    auto second = makeBox(800, 500);
    ASSERT_EQ(CCEditBoxImplImGui::editBoxes().size(), 2u);

    frame([&] { second->visit(); });
    EXPECT_FALSE(boxWindowDrawn());

    frame([&] {
        second->visit();
        first->visit();
    });
    EXPECT_TRUE(boxWindowDrawn());
    // The box is centred on its x, so 400 minus half of 200 gives 300, and 800 minus 100 gives 700
    // for the second box.
    EXPECT_FLOAT_EQ(first->getLastDrawnPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(second->getLastDrawnPosition().x, 700.0f);

    first.reset();
    frame([&] { second->visit(); });
    EXPECT_TRUE(boxWindowDrawn());
    EXPECT_EQ(CCEditBoxImplImGui::editBoxes().size(), 1u);
}

TEST_F(ImGuiEditBoxTest, ABoxIsCentredOnItsPositionAtItsFontSize) {
    auto box = makeBox(400, 300);
    frame([&] { box->visit(); });
    // The engine's y axis points up, Dear ImGui's down; the font is drawn at half the atlas's 64.
    const float expectedLine = 32.0f + ImGui::GetStyle().ItemSpacing.y;
    EXPECT_FLOAT_EQ(box->getLastDrawnPosition().x, 300.0f);
    EXPECT_FLOAT_EQ(box->getLastDrawnPosition().y, 1080.0f - (expectedLine / 2.0f + 300.0f));
    // An invisible box is not drawn.
    box->setVisible(false);
    // Had the hidden box been drawn, its x would now be 10 - 100 = -90. It stays at 300 instead.
    box->setPosition(q2d::CCPoint(10, 10));
    frame([&] { box->visit(); });
    EXPECT_FLOAT_EQ(box->getLastDrawnPosition().x, 300.0f);
}

// Dear ImGui reads input only at the start of a frame. So the hover, the press, and the release
// with the typed text each need a frame of their own before the text is read back.
TEST_F(ImGuiEditBoxTest, TypedTextStopsAtTheMaximumLengthAndANewLengthEmptiesIt) {
    auto box = makeBox(400, 300);
    box->setMaxLength(3);
    ImGuiIO& io = ImGui::GetIO();
    frame([&] { box->visit(); });
    const q2d::CCPoint corner = box->getLastDrawnPosition();
    // The last drawn position is the field's top left corner, so 20 across and 8 down puts the
    // mouse inside the 200 by 40 field.
    io.MousePos = ImVec2(corner.x + 20.0f, corner.y + 8.0f);
    frame([&] { box->visit(); });
    io.MouseDown[0] = true;
    frame([&] { box->visit(); });
    io.MouseDown[0] = false;
    io.AddInputCharactersUTF8("abcd");
    frame([&] { box->visit(); });
    frame([&] { box->visit(); });
    EXPECT_STREQ(box->getText(), "abc");

    // After typing, setText leaves the text as it is. Setting a new maximum length clears the text
    // even though it already fits in 10.
    box->setText("ignored");
    EXPECT_STREQ(box->getText(), "abc");
    box->setMaxLength(10);
    EXPECT_STREQ(box->getText(), "");
    EXPECT_EQ(box->getMaxLength(), 10);
}

TEST_F(ImGuiEditBoxTest, SettingsAndTheirDefaults) {
    auto box = makeBox(0, 0);
    // The defaults are flag 4, length 256 and a placeholder red of 166. Setting the placeholder
    // colour does not change it, and a null placeholder keeps the one set before.
    EXPECT_EQ(box->getInputFlag(), 4);
    EXPECT_EQ(box->getMaxLength(), 256);
    EXPECT_EQ(box->getPlaceholderFontColor().r, 166);
    box->setPlaceholderFontColor(q2d::ccColor3B{1, 2, 3});
    EXPECT_EQ(box->getPlaceholderFontColor().r, 166);
    box->setPlaceHolder("e-mail");
    box->setPlaceHolder(nullptr);
    EXPECT_EQ(box->getPlaceHolder(), "e-mail");

    // Flag 0 is taken without a message, while flag 4 prints one line. Flag 0 maps to a password
    // field and flag 4 to no flags.
    testing::internal::CaptureStdout();
    box->setInputFlag(0);
    box->setInputFlag(4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Ignored flag 4\n");
    EXPECT_EQ(CCEditBoxImplImGui::imguiInputTextFlags(0), ImGuiInputTextFlags_Password);
    EXPECT_EQ(CCEditBoxImplImGui::imguiInputTextFlags(4), ImGuiInputTextFlags_None);
    box->setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
}

// With no frame open, visit draws nothing, so the last drawn position stays at its starting zero.
TEST_F(ImGuiEditBoxTest, OutsideAFrameABoxDrawsNothing) {
    auto box = makeBox(400, 300);
    box->visit();
    EXPECT_FLOAT_EQ(box->getLastDrawnPosition().x, 0.0f);
}

}  // namespace

// The font atlas built on a worker while the window comes up is the one the renderer uploads.
class ImGuiFontAtlasAheadTest : public window_test::WindowTest {
protected:
    // No renderer is created here, so each test decides itself when the atlas is built and when it
    // is uploaded.
    void SetUp() override {
        WindowTest::SetUp();
        q2d::ccGLSetApi(q2d::ccGLHeadlessApi());
        ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
    }
    void TearDown() override {
        // Waiting first means a worker still building the atlas is finished before the context
        // holding it is destroyed.
        q2d::ccImGuiWaitForFontAtlas();
        q2d::ccImGuiDestroyDeviceObjects();
        ImGui::DestroyContext();
        q2d::CCShaderCache::purgeSharedShaderCache();
        WindowTest::TearDown();
    }
};

// A second early build starts no second worker. The renderer then takes that atlas as it is: one
// 64 pixel font on a 2048 wide texture.
TEST_F(ImGuiFontAtlasAheadTest, TheRendererTakesTheAtlasBuiltAheadAndAddsNoSecondFont) {
    testing::internal::CaptureStdout();
    q2d::ccImGuiBuildFontAtlasAhead();
    q2d::ccImGuiBuildFontAtlasAhead();  // one worker, one font
    q2d::ccCreateImGuiRenderer();
    testing::internal::GetCapturedStdout();
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    ASSERT_TRUE(atlas->IsBuilt());
    ASSERT_EQ(atlas->Fonts.Size, 1);
    EXPECT_FLOAT_EQ(atlas->Fonts[0]->FontSize, 64.0f);
    EXPECT_EQ(atlas->TexWidth, 2048);
    EXPECT_NE(atlas->TexID, nullptr);
    // Made again (a new GL context), the renderer uploads the same atlas.
    q2d::ccImGuiDestroyDeviceObjects();
    q2d::ccCreateImGuiRenderer();
    EXPECT_EQ(atlas->Fonts.Size, 1);
    EXPECT_NE(atlas->TexID, nullptr);
}
