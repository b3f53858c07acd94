// The application and window over SDL2 with a real OpenGL context (under Xvfb; skipped without a
// display): the window opens titled "Quorvex", the driver's version and capabilities are logged,
// frames of a coloured layer read back right, the statistics labels and a Dear ImGui window are
// drawn over it, and the loop ends with 0 when the scene stack empties; full screen and back draw
// the whole window each time.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/nodes/CCLayer.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/window/CCApplication.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackendSDL.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTextureCache.h"
#include "tests/engine/platform/window/window_fixture.h"
#include "tests/support/TempDir.h"

// Pauses and resumes the sanitizer build's leak check on this thread (nothing otherwise).
void q2d_test_leak_check_pause();
void q2d_test_leak_check_resume();

namespace {

using Pixel = std::array<int, 4>;

Pixel readPixel(int x, int y) {
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return Pixel{rgba[0], rgba[1], rgba[2], rgba[3]};
}

bool near(const Pixel& pixel, int r, int g, int b, int tolerance = 3) {
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance && std::abs(pixel[2] - b) <= tolerance;
}

// Draws a Dear ImGui window in every frame, and on its first visit (the renderer exists by then)
// hooks the check in after Dear ImGui's render and before the buffers swap.
class ImGuiProbe : public q2d::CCNode {
public:
    std::function<void()> afterImGui;

    void visit() override {
        q2d::CCNode::visit();
        q2d::CCGraphicsSeam& graphics = q2d::ccEngineSeams().graphics;
        if (!m_wrapped && graphics.imguiRender) {
            m_wrapped = true;
            std::function<void()> render = graphics.imguiRender;
            graphics.imguiRender = [render, this] {
                render();
                afterImGui();
            };
        }
        if (!m_wrapped) return;
        ImGui::SetNextWindowPos(ImVec2(500.0f, 40.0f), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(300.0f, 200.0f), ImGuiCond_Always);
        ImGui::Begin("probe");
        ImGui::Text("Quorvex");
        ImGui::End();
    }

private:
    bool m_wrapped = false;
};

class GLApplication : public q2d::CCApplication {
public:
    std::function<bool()> launch;
    bool onApplicationLaunch() override { return launch(); }
    void onApplicationDeactivated() override {}
    void onApplicationActivated() override {}
    void onApplicationEnding() override {}
    void onApplicationWindowResized(int, int) override {}
};

class GLWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') {
            GTEST_SKIP() << "no display: run the window tests under xvfb-run";
        }
        ::setenv("QUORVEX_NO_MESSAGE_BOX", "1", 1);
        // Keep the software GL driver loaded to the end, so that what it leaves behind at exit
        // can be told apart (leak_check_hooks.cpp) from leaks of ours.
        ::dlopen("swrast_dri.so", RTLD_LAZY | RTLD_NODELETE);
        window_test::destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        auto owned = std::make_unique<q2d::CCPlatformBackendSDL>();
        backend = owned.get();
        q2d::ccSetPlatformBackend(std::move(owned));
        q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRect(0, 0, 800, 600));
    }
    void TearDown() override {
        window_test::destroyDirector();
        q2d::CCTextureCache::purgeSharedTextureCache();
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        q2d::ccSetPlatformBackend(nullptr);
        q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRectZero);
        kmGLFreeAll();
    }
    q2d::CCPlatformBackendSDL* backend = nullptr;
    quorvex_test::TempDir data;
    quorvex_test::ScopedDataHome dataHome{data.path()};
};

TEST_F(GLWindowTest, AWindowDrawsALayerStatisticsAndDearImGuiAndEndsWithItsScenes) {
    GLApplication application;
    int frames = 0;
    Pixel layer{};
    Pixel imguiWindow{};
    Pixel digit{};
    Pixel insideDigit{};
    int imguiLists = 0;
    std::array<int, 4> viewportAfter{};
    bool scissorAfter = true;
    std::string title;
    bool visible = false;

    auto check = [&] {
        ++frames;
        ImDrawData* data = ImGui::GetDrawData();
        imguiLists = data != nullptr ? data->CmdListsCount : 0;
        layer = readPixel(100, 300);
        // Dear ImGui's window spans 500..800 across and 40..240 down from the top.
        imguiWindow = readPixel(650, 600 - 140);
        // The frames-per-second label "00.0" sits at the bottom left, scaled by 600 / 320 (the
        // seconds-per-frame label above it overlaps its upper half): its first '0' has its lower
        // left bar around x 5 and its hollow lower half around x 11.
        digit = readPixel(5, 20);
        insideDigit = readPixel(11, 20);
        glGetIntegerv(GL_VIEWPORT, viewportAfter.data());
        scissorAfter = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
        if (SDL_Window* window = backend->window()) {
            title = SDL_GetWindowTitle(window);
            visible = (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) != 0;
        }
        if (frames == 5) {
            q2d::CCDirector::sharedDirector()->popScene();
        }
    };

    application.launch = [&] {
        q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
        if (view == nullptr) return false;
        view->setViewName("Quorvex");
        q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
        director->setDisplayStats(true);
        director->setOpenGLView(view);
        const q2d::CCSize frame = view->getFrameSize();
        view->setDesignResolutionSize(frame.width, frame.height, q2d::kResolutionShowAll);
        director->setProjection(q2d::kCCDirectorProjection2D);
        director->setAnimationInterval(1.0 / 60);
        q2d::CCScene* scene = q2d::CCScene::create();
        scene->addChild(q2d::CCLayerColor::create(q2d::ccc4(200, 40, 20, 255)));
        auto* probe = new ImGuiProbe();
        probe->init();
        probe->afterImGui = check;
        scene->addChild(probe);
        probe->release();
        director->runWithScene(scene);
        return true;
    };

    testing::internal::CaptureStdout();
    // What the GL driver allocates while the window lives is its own (see leak_check_hooks.cpp);
    // the same code runs under the leak check headless.
    q2d_test_leak_check_pause();
    const int result = application.run();
    q2d_test_leak_check_resume();
    const std::string log = testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, 0);
    EXPECT_EQ(title, "Quorvex");
    EXPECT_TRUE(visible);
    EXPECT_NE(log.find("OpenGL version = "), std::string::npos) << log;
    EXPECT_NE(log.find("Ready for GLSL"), std::string::npos);
    EXPECT_NE(log.find("gl.supports_NPOT: true"), std::string::npos);
    EXPECT_NE(log.find("Disabling non-const array index in fragment shader for OpenGL"), std::string::npos);
    EXPECT_NE(log.find("Extensions:\nGL_"), std::string::npos);
    ASSERT_EQ(frames, 5);
    EXPECT_TRUE(near(layer, 200, 40, 20)) << layer[0] << "," << layer[1] << "," << layer[2];
    EXPECT_FALSE(near(imguiWindow, 200, 40, 20, 40)) << imguiWindow[0] << "," << imguiWindow[1];
    EXPECT_GE(imguiLists, 1);
    EXPECT_GT(digit[0] + digit[1] + digit[2], 600) << digit[0] << "," << digit[1] << "," << digit[2];
    EXPECT_TRUE(near(insideDigit, 200, 40, 20, 10)) << insideDigit[0] << "," << insideDigit[1];
    // Dear ImGui's pass leaves the engine's viewport and no scissor behind.
    EXPECT_EQ(viewportAfter, (std::array<int, 4>{0, 0, 800, 600}));
    EXPECT_FALSE(scissorAfter);
    EXPECT_FALSE(q2d::CCDirector::sharedDirectorExists());
}

// A layer that covers the director's window size every frame and hands the drawn frame to a check.
class CoveringLayer : public q2d::CCLayerColor {
public:
    std::function<void()> afterDraw;

    void visit() override {
        setContentSize(q2d::CCDirector::sharedDirector()->getWinSize());
        q2d::CCLayerColor::visit();
        afterDraw();
    }
};

// The app delegate's resize: the frame and the design resolution follow the window's inside.
class ResizingApplication : public GLApplication {
public:
    void onApplicationWindowResized(int width, int height) override {
        q2d::CCEGLView* view = q2d::CCEGLView::windowProcTarget();
        if (view == nullptr) return;
        view->frameSizeChanged(static_cast<float>(width), static_cast<float>(height));
        view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), q2d::kResolutionShowAll);
    }
};

// Xvfb has no window manager, as a cabinet's bare X server: full screen must size the window
// itself, or the game lays out for the screen and draws into the old, smaller surface.
TEST_F(GLWindowTest, FullScreenAndBackDrawTheWholeWindow) {
    ResizingApplication application;
    struct Phase {
        int width = 0, height = 0;
        q2d::CCSize frame;
        std::array<int, 4> viewport{};
        Pixel topRight{}, bottomLeft{};
        bool settled = false;
    };
    Phase windowed, fullScreen, back;
    Phase* phase = &windowed;
    int framesInPhase = 0;
    SDL_Rect screen{0, 0, 0, 0};
    q2d::CCEGLView* view = nullptr;

    auto check = [&] {
        Phase& p = *phase;
        const q2d::CCSize frame = view->getFrameSize();
        p.frame = frame;
        glGetIntegerv(GL_VIEWPORT, p.viewport.data());
        // Reads outside the real surface leave the zero pixel behind.
        p.topRight = readPixel(p.width - 1, p.height - 1);
        p.bottomLeft = readPixel(0, 0);
        p.settled = static_cast<int>(frame.width) == p.width && static_cast<int>(frame.height) == p.height &&
                    near(p.topRight, 30, 160, 90);
        // The window system may take a few frames to follow.
        ++framesInPhase;
        if (!(p.settled && framesInPhase >= 3) && framesInPhase < 120) return;
        framesInPhase = 0;
        if (phase == &windowed) {
            phase = &fullScreen;
            fullScreen.width = screen.w;
            fullScreen.height = screen.h;
            view->toggleFullScreenMode();
        } else if (phase == &fullScreen) {
            phase = &back;
            back.width = 800;
            back.height = 600;
            view->toggleFullScreenMode();
        } else {
            q2d::CCDirector::sharedDirector()->popScene();
        }
    };

    application.launch = [&] {
        view = q2d::CCEGLView::sharedOpenGLView();
        if (view == nullptr || SDL_GetDisplayBounds(0, &screen) != 0) return false;
        windowed.width = 800;
        windowed.height = 600;
        q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        const q2d::CCSize frame = view->getFrameSize();
        view->setDesignResolutionSize(frame.width, frame.height, q2d::kResolutionShowAll);
        director->setProjection(q2d::kCCDirectorProjection2D);
        director->setAnimationInterval(1.0 / 60);
        q2d::CCScene* scene = q2d::CCScene::create();
        auto* layer = new CoveringLayer();
        layer->initWithColor(q2d::ccc4(30, 160, 90, 255));
        layer->afterDraw = check;
        scene->addChild(layer);
        layer->release();
        director->runWithScene(scene);
        return true;
    };

    testing::internal::CaptureStdout();
    q2d_test_leak_check_pause();
    const int result = application.run();
    q2d_test_leak_check_resume();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(result, 0);
    ASSERT_GT(screen.w, 800);
    for (const Phase* p : {&windowed, &fullScreen, &back}) {
        SCOPED_TRACE(std::to_string(p->width) + "x" + std::to_string(p->height));
        EXPECT_TRUE(p->settled);
        EXPECT_FLOAT_EQ(p->frame.width, static_cast<float>(p->width));
        EXPECT_FLOAT_EQ(p->frame.height, static_cast<float>(p->height));
        EXPECT_EQ(p->viewport, (std::array<int, 4>{0, 0, p->width, p->height}));
        EXPECT_TRUE(near(p->topRight, 30, 160, 90)) << p->topRight[0] << "," << p->topRight[1] << "," << p->topRight[2];
        EXPECT_TRUE(near(p->bottomLeft, 30, 160, 90));
    }
}

}  // namespace
