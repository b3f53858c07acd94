#pragma once
// A real OpenGL context for the tests that need the driver: a hidden SDL2 window with a
// compatibility-profile context (under Xvfb, Mesa's llvmpipe), opened once per test program and
// kept until it exits. Tests derive from GLContextTest, which makes it current with the engine's
// real GL table and a fresh state cache, and skips with the reason when no context can be had.
#include <GL/glew.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/base/CCConfiguration.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

// SDL's video start-up leaves allocations of the D-Bus library behind that nothing frees; the
// sanitizer build's leak checker is told to ignore exactly those. Weak, so that every test file
// may include this header.
extern "C" __attribute__((weak, used, visibility("default"))) const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

namespace quorvex_test {

class GLContext {
public:
    // The shared context, made current; null with the reason in *why when there is none.
    static GLContext* acquire(std::string* why) {
        static GLContext* s_context = nullptr;
        static std::string s_failure;
        static bool s_tried = false;
        if (!s_tried) {
            s_tried = true;
            s_context = openWithRetries(kConnectSeconds, &s_failure);
        }
        if (s_context == nullptr) {
            if (why != nullptr) *why = s_failure;
            return nullptr;
        }
        s_context->makeCurrent();
        return s_context;
    }

    // Current on this thread, the engine's real GL table in use, the driver's facts in the
    // configuration and the state cache forgotten.
    void makeCurrent() {
        SDL_GL_MakeCurrent(window_, context_);
        q2d::ccGLSetApi(q2d::ccGLRealApi());
        q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(info_);
        q2d::ccGLInvalidateStateCache();
        while (glGetError() != GL_NO_ERROR) {
        }
    }

    const q2d::CCGLDriverInfo& driverInfo() const { return info_; }
    SDL_Window* window() const { return window_; }

    // How long a test program keeps trying to reach the X server: on a loaded machine the server
    // that xvfb-run started may not be listening yet.
    static constexpr double kConnectSeconds = 5.0;

    // A context once one opens within `seconds`, tried again every 100 ms; null with the last
    // reason, how often and how long it was tried, in *why. A display that is not set is not
    // waited for.
    static GLContext* openWithRetries(double seconds, std::string* why) {
        const auto start = std::chrono::steady_clock::now();
        const auto deadline = start + std::chrono::duration<double>(seconds);
        std::string failure;
        int attempts = 0;
        for (;;) {
            ++attempts;
            auto* context = new GLContext();
            failure = context->open();
            // Kept until the process ends, never torn down: closing the context and SDL makes
            // Mesa and D-Bus leave allocations behind that the sanitizer build's leak checker
            // reports, while at exit everything is still reachable.
            if (failure.empty()) {
                if (attempts > 1) std::fprintf(stderr, "GL test context: opened at attempt %d\n", attempts);
                return context;
            }
            context->close();
            delete context;
            if (!displaySet() || std::chrono::steady_clock::now() >= deadline) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (displaySet()) {
            const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char tail[96];
            std::snprintf(tail, sizeof(tail), " (%d attempts over %.1f s)", attempts, waited);
            failure += tail;
        }
        std::fprintf(stderr, "GL test context: none, GL tests skip: %s\n", failure.c_str());
        if (why != nullptr) *why = failure;
        return nullptr;
    }

private:
    GLContext() = default;

    static bool displaySet() {
        const char* display = std::getenv("DISPLAY");
        return display != nullptr && *display != '\0';
    }

    static std::string glString(GLenum name) {
        const GLubyte* text = glGetString(name);
        return text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }

    // Empty on success, else why it failed.
    std::string open() {
        if (!displaySet()) {
            return "no display: run the GL tests under xvfb-run (scripts/test does)";
        }
        // GLEW is built for GLX: stay on X11 even where Wayland is offered.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            return std::string("SDL could not start its video on display ") + std::getenv("DISPLAY") + ": " +
                   SDL_GetError();
        }
        videoStarted_ = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        window_ = SDL_CreateWindow("quorvex GL tests", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window_ == nullptr) {
            return std::string("no OpenGL window: ") + SDL_GetError();
        }
        context_ = SDL_GL_CreateContext(window_);
        if (context_ == nullptr) {
            return std::string("no OpenGL context: ") + SDL_GetError();
        }
        SDL_GL_MakeCurrent(window_, context_);
        if (!q2d::ccGLInitEntryPoints()) {
            return "the OpenGL entry points could not be loaded (GLEW)";
        }
        info_.vendor = glString(GL_VENDOR);
        info_.renderer = glString(GL_RENDERER);
        info_.version = glString(GL_VERSION);
        info_.extensions = glString(GL_EXTENSIONS);
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &info_.maxTextureSize);
        glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &info_.maxTextureUnits);
        glGetIntegerv(GL_MAX_SAMPLES, &info_.maxSamples);
        std::printf("GL test context: %s | %s | %s\n", info_.renderer.c_str(), info_.version.c_str(),
                    info_.vendor.c_str());
        return "";
    }

    void close() {
        q2d::ccGLSetApi(q2d::ccGLHeadlessApi());
        if (context_ != nullptr) SDL_GL_DeleteContext(context_);
        if (window_ != nullptr) SDL_DestroyWindow(window_);
        if (videoStarted_) SDL_Quit();
        context_ = nullptr;
        window_ = nullptr;
        videoStarted_ = false;
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool videoStarted_ = false;
    q2d::CCGLDriverInfo info_;
};

class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        context_ = GLContext::acquire(&why);
        if (context_ == nullptr) {
            GTEST_SKIP() << why;
        }
    }

    void TearDown() override {
        q2d::ccGLSetApi(q2d::ccGLHeadlessApi());
        q2d::ccGLInvalidateStateCache();
    }

    GLContext* context_ = nullptr;
};

}  // namespace quorvex_test
