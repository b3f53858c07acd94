#pragma once
// The real back end: SDL2 for the window, its OpenGL context (compatibility profile, GLEW for the
// entry points), events, displays, cursor, clipboard and message boxes.
#include <SDL2/SDL_events.h>

#include "engine/platform/window/CCPlatformBackend.h"

struct SDL_Cursor;
struct SDL_Window;

namespace q2d {

class CCPlatformBackendSDL : public CCPlatformBackend {
public:
    CCPlatformBackendSDL();
    ~CCPlatformBackendSDL() override;

    int64_t performanceCounter() override;
    int64_t performanceFrequency() override;
    void sleepMilliseconds(int milliseconds) override;
    bool pollEvent(CCPlatformEvent* event) override;
    void postQuit(int exitCode) override;
    unsigned modifierState() override;
    bool startVideo() override { return ensureVideo(); }
    bool createWindow(const std::string& title, const CCRect& outerRect) override;
    void destroyWindow() override;
    bool hasWindow() const override { return m_pWindow != nullptr; }
    bool isOpenGLReady() const override { return m_pContext != nullptr; }
    void showWindow() override;
    bool isWindowVisible() override;
    bool isWindowMinimized() override;
    void setWindowTitle(const std::string& title) override;
    void setWindowIcon(const unsigned char* rgba, int width, int height) override;
    CCRect getWindowRect() override;
    void setWindowRect(const CCRect& outerRect) override;
    CCSize getClientSize() override;
    CCSize getDrawableSize() override;
    void setClientSize(int width, int height) override;
    void setMinimumWindowSize(int width, int height) override;
    bool enterFullScreen(bool changeDisplayMode) override;
    void leaveFullScreen() override;
    void setScreenSaverEnabled(bool enabled) override;
    int displayCount() override;
    bool displayBounds(int display, CCRect* bounds) override;
    bool usableDisplayBounds(int display, CCRect* bounds) override;
    int windowDisplay() override;
    float displayDPI() override;
    void swapBuffers() override;
    bool setSwapInterval(int interval) override;
    void finishGL() override;
    void setViewport(int x, int y, int width, int height) override;
    void setScissor(int x, int y, int width, int height) override;
    bool isScissorEnabled() override;
    void getScissorBox(int box[4]) override;
    void setCursorVisible(bool visible) override;
    void setTextCursor(bool textCursor) override;
    void captureMouse(bool capture) override;
    bool getClipboardText(std::string* text) override;
    void setClipboardText(const std::string& text) override;
    void setTextInputRect(int x, int y, int width, int height) override;
    bool showMessageBox(const std::string& title, const std::string& message) override;
    std::string preferredLanguage() override;

    // The SDL window, null without one (the game's own input layer uses it).
    SDL_Window* window() const { return m_pWindow; }

private:
    // Starts SDL's video; false (logged) when there is no display.
    bool ensureVideo();
    // SIGHUP becomes a close of the window, like SIGINT and SIGTERM.
    static void installHangUpHandler();
    void borders(int* left, int* top, int* right, int* bottom);

    bool m_bVideoStarted = false;
    SDL_Window* m_pWindow = nullptr;
    void* m_pContext = nullptr;
    SDL_Cursor* m_pTextCursor = nullptr;
    bool m_bQuitPosted = false;
    int m_nQuitCode = 0;
    // The outer rectangle last asked for: set again once the window manager's borders are known.
    CCRect m_requestedRect;
    bool m_bRequestedRectPending = false;
    // The event that the last translated event came from (CCPlatformEvent::native points here).
    SDL_Event m_lastEvent{};
};

}  // namespace q2d
