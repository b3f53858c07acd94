#pragma once
// A back end without a host: a clock that moves only when asked (and by every sleep), events that
// the caller queues, and a window that is only a record of what was asked of it. Tests run the
// view, the window procedure and the main loop on it.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/window/CCPlatformBackend.h"

namespace q2d {

class CCPlatformBackendHeadless : public CCPlatformBackend {
public:
    // The clock counts nanoseconds.
    static constexpr int64_t kFrequency = 1000000000;

    CCPlatformBackendHeadless();

    // --- what the test controls ----------------------------------------------------------------
    void queueEvent(const CCPlatformEvent& event) { m_events.push_back(event); }
    void advanceClock(double seconds) { m_counter += static_cast<int64_t>(seconds * kFrequency); }
    // Called whenever the queue is asked for an event and is empty (before a posted quit is
    // handed out): the test may queue events or move the clock there.
    std::function<void(CCPlatformBackendHeadless&)> onQueueEmpty;
    // Called when the program asks to reach the display ahead of its first window.
    std::function<void(CCPlatformBackendHeadless&)> onStartVideo;
    // Added to the clock on every poll that finds the queue empty.
    int64_t ticksPerIdlePoll = 0;

    CCRect desktop = CCRect(0.0f, 0.0f, 1920.0f, 1080.0f);
    // The desktop without the task bar.
    CCRect usableDesktop = CCRect(0.0f, 0.0f, 1920.0f, 1040.0f);
    float dpi = 96.0f;
    std::string language = "en";
    // Window borders, as a window manager would add them.
    int borderLeft = 0;
    int borderTop = 0;
    int borderRight = 0;
    int borderBottom = 0;
    bool failCreateWindow = false;
    bool swapIntervalWorks = true;
    std::string clipboard;
    bool hasClipboard = false;
    unsigned modifiers = 0;

    // --- what the test reads -------------------------------------------------------------------
    struct Call {
        std::string name;
        std::vector<int> values;
    };
    std::vector<Call> calls;
    // The client rectangle, screen pixels.
    CCRect client;
    bool windowExists = false;
    bool visible = false;
    bool minimized = false;
    bool fullScreen = false;
    bool displayModeChanged = false;
    bool cursorVisible = true;
    bool textCursor = false;
    bool mouseCaptured = false;
    bool screenSaverEnabled = true;
    std::string title;
    int swaps = 0;
    int videoStarts = 0;
    int sleeps = 0;
    int finishes = 0;
    int minimumWidth = 0;
    int minimumHeight = 0;
    int scissorBox[4] = {0, 0, 0, 0};
    bool scissorEnabled = false;
    int viewport[4] = {0, 0, 0, 0};
    std::vector<std::pair<std::string, std::string>> messageBoxes;

    // --- CCPlatformBackend -----------------------------------------------------------------------
    int64_t performanceCounter() override { return m_counter; }
    int64_t performanceFrequency() override { return kFrequency; }
    void sleepMilliseconds(int milliseconds) override;
    bool pollEvent(CCPlatformEvent* event) override;
    void postQuit(int exitCode) override;
    unsigned modifierState() override { return modifiers; }
    bool startVideo() override;
    bool createWindow(const std::string& title, const CCRect& outerRect) override;
    void destroyWindow() override;
    bool hasWindow() const override { return windowExists; }
    bool isOpenGLReady() const override { return false; }
    void showWindow() override;
    bool isWindowVisible() override { return visible; }
    bool isWindowMinimized() override { return minimized; }
    void setWindowTitle(const std::string& title) override { this->title = title; }
    void setWindowIcon(const unsigned char* rgba, int width, int height) override;
    CCRect getWindowRect() override;
    void setWindowRect(const CCRect& outerRect) override;
    CCSize getClientSize() override { return client.size; }
    CCSize getDrawableSize() override { return client.size; }
    void setClientSize(int width, int height) override;
    void setMinimumWindowSize(int width, int height) override;
    bool enterFullScreen(bool changeDisplayMode) override;
    void leaveFullScreen() override;
    void setScreenSaverEnabled(bool enabled) override { screenSaverEnabled = enabled; }
    int displayCount() override { return 1; }
    bool displayBounds(int display, CCRect* bounds) override;
    bool usableDisplayBounds(int display, CCRect* bounds) override;
    int windowDisplay() override { return windowExists ? 0 : -1; }
    float displayDPI() override { return dpi; }
    void swapBuffers() override { ++swaps; }
    bool setSwapInterval(int interval) override;
    void finishGL() override { ++finishes; }
    void setViewport(int x, int y, int width, int height) override;
    void setScissor(int x, int y, int width, int height) override;
    bool isScissorEnabled() override { return scissorEnabled; }
    void getScissorBox(int box[4]) override;
    void setCursorVisible(bool visible) override;
    void setTextCursor(bool textCursor) override { this->textCursor = textCursor; }
    void captureMouse(bool capture) override { mouseCaptured = capture; }
    bool getClipboardText(std::string* text) override;
    void setClipboardText(const std::string& text) override;
    void setTextInputRect(int x, int y, int width, int height) override;
    bool showMessageBox(const std::string& title, const std::string& message) override;
    std::string preferredLanguage() override { return language; }

    // How often a call of that name was recorded.
    int count(const std::string& name) const;

private:
    void record(const std::string& name, std::vector<int> values = {});

    int64_t m_counter = 0;
    std::deque<CCPlatformEvent> m_events;
    bool m_quitPosted = false;
    int m_quitCode = 0;
    CCRect m_savedClient;
};

}  // namespace q2d
