/*
 * Implements the host-free back end by keeping every effect in public fields that tests read. The
 * clock is a counter in nanoseconds that moves only through advanceClock, sleepMilliseconds and
 * idle polls. Events come from a deque the test fills, and a posted quit is handed out only once
 * that deque is still empty after onQueueEmpty has run. record logs named calls with integer
 * arguments so count can tell how often each happened.
 */
#include "engine/platform/window/CCPlatformBackendHeadless.h"

#include <utility>

namespace q2d {

CCPlatformBackendHeadless::CCPlatformBackendHeadless() = default;

// Keeps every call in order, duplicates included, so tests can check both how often and in what
// sequence the back end was used.
void CCPlatformBackendHeadless::record(const std::string& name, std::vector<int> values) {
    calls.push_back(Call{name, std::move(values)});
}

// Walks the whole log on each call; a name never recorded gives 0.
int CCPlatformBackendHeadless::count(const std::string& name) const {
    int n = 0;
    for (const Call& call : calls) {
        n += call.name == name ? 1 : 0;
    }
    return n;
}

void CCPlatformBackendHeadless::sleepMilliseconds(int milliseconds) {
    ++sleeps;
    // Converts at a million ticks per millisecond: sleeping 16 moves the clock by 16,000,000, so a
    // frame limiter sees the time pass without any real wait.
    m_counter += static_cast<int64_t>(milliseconds) * (kFrequency / 1000);
}

bool CCPlatformBackendHeadless::pollEvent(CCPlatformEvent* event) {
    // An empty queue counts as an idle poll: the clock advances first, then the hook may queue
    // events, which the check below hands out in this same call.
    if (m_events.empty()) {
        m_counter += ticksPerIdlePoll;
        if (onQueueEmpty) {
            onQueueEmpty(*this);
        }
    }
    if (!m_events.empty()) {
        *event = m_events.front();
        m_events.pop_front();
        return true;
    }
    // Reached only when the queue is still empty after the hook, so a quit never overtakes a
    // queued event; it is handed out once and then cleared.
    if (m_quitPosted) {
        m_quitPosted = false;
        *event = CCPlatformEvent();
        event->type = ccPlatformEventType::Quit;
        event->exitCode = m_quitCode;
        return true;
    }
    return false;
}

void CCPlatformBackendHeadless::postQuit(int exitCode) {
    m_quitPosted = true;
    m_quitCode = exitCode;
}

bool CCPlatformBackendHeadless::startVideo() {
    ++videoStarts;
    if (onStartVideo) {
        onStartVideo(*this);
    }
    return true;
}

bool CCPlatformBackendHeadless::createWindow(const std::string& windowTitle, const CCRect& outerRect) {
    // Recorded before the failure check, so a test that sets failCreateWindow still sees the
    // attempt and its rectangle.
    record("createWindow", {static_cast<int>(outerRect.origin.x), static_cast<int>(outerRect.origin.y),
                            static_cast<int>(outerRect.size.width), static_cast<int>(outerRect.size.height)});
    if (failCreateWindow) {
        return false;
    }
    windowExists = true;
    visible = false;
    title = windowTitle;
    setWindowRect(outerRect);
    return true;
}

void CCPlatformBackendHeadless::destroyWindow() {
    // Logged only when a window existed, so the count of destroyWindow equals the windows really
    // taken down.
    if (windowExists) {
        record("destroyWindow");
    }
    windowExists = false;
    visible = false;
}

void CCPlatformBackendHeadless::showWindow() {
    record("showWindow");
    visible = true;
}

void CCPlatformBackendHeadless::setWindowIcon(const unsigned char* /*rgba*/, int width, int height) {
    record("setWindowIcon", {width, height});
}

CCRect CCPlatformBackendHeadless::getWindowRect() {
    if (minimized) {
        return CCRectZero;
    }
    // Adds the borders back around the client: client (100, 130, 800, 600) with borders 2, 30, 2,
    // 2 gives outer (98, 100, 804, 632); setWindowRect does the inverse.
    return CCRect(client.origin.x - static_cast<float>(borderLeft), client.origin.y - static_cast<float>(borderTop),
                  client.size.width + static_cast<float>(borderLeft + borderRight),
                  client.size.height + static_cast<float>(borderTop + borderBottom));
}

void CCPlatformBackendHeadless::setWindowRect(const CCRect& outerRect) {
    client = CCRect(outerRect.origin.x + static_cast<float>(borderLeft), outerRect.origin.y + static_cast<float>(borderTop),
                    outerRect.size.width - static_cast<float>(borderLeft + borderRight),
                    outerRect.size.height - static_cast<float>(borderTop + borderBottom));
}

void CCPlatformBackendHeadless::setClientSize(int width, int height) {
    record("setClientSize", {width, height});
    // Only the size changes; the origin stays, as the interface promises for the top-left corner.
    client.size = CCSize(static_cast<float>(width), static_cast<float>(height));
}

void CCPlatformBackendHeadless::setMinimumWindowSize(int width, int height) {
    minimumWidth = width;
    minimumHeight = height;
}

bool CCPlatformBackendHeadless::enterFullScreen(bool changeDisplayMode) {
    record("enterFullScreen", {changeDisplayMode ? 1 : 0});
    // The windowed client is kept so leaveFullScreen can restore it, while the client takes the
    // whole desktop.
    m_savedClient = client;
    client = desktop;
    fullScreen = true;
    displayModeChanged = changeDisplayMode;
    return true;
}

void CCPlatformBackendHeadless::leaveFullScreen() {
    record("leaveFullScreen");
    fullScreen = false;
    displayModeChanged = false;
    client = m_savedClient;
}

bool CCPlatformBackendHeadless::displayBounds(int display, CCRect* bounds) {
    if (display != 0) {
        return false;
    }
    *bounds = desktop;
    return true;
}

bool CCPlatformBackendHeadless::usableDisplayBounds(int display, CCRect* bounds) {
    if (display != 0) {
        return false;
    }
    *bounds = usableDesktop;
    return true;
}

bool CCPlatformBackendHeadless::setSwapInterval(int interval) {
    record("setSwapInterval", {interval});
    return swapIntervalWorks;
}

void CCPlatformBackendHeadless::setViewport(int x, int y, int width, int height) {
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
}

void CCPlatformBackendHeadless::setScissor(int x, int y, int width, int height) {
    scissorBox[0] = x;
    scissorBox[1] = y;
    scissorBox[2] = width;
    scissorBox[3] = height;
}

void CCPlatformBackendHeadless::getScissorBox(int box[4]) {
    for (int i = 0; i < 4; ++i) {
        box[i] = scissorBox[i];
    }
}

void CCPlatformBackendHeadless::setCursorVisible(bool isVisible) {
    record("setCursorVisible", {isVisible ? 1 : 0});
    cursorVisible = isVisible;
}

bool CCPlatformBackendHeadless::getClipboardText(std::string* text) {
    // The clipboard string alone is not enough; hasClipboard must also be set, as setClipboardText
    // does.
    if (!hasClipboard) {
        return false;
    }
    *text = clipboard;
    return true;
}

void CCPlatformBackendHeadless::setClipboardText(const std::string& text) {
    clipboard = text;
    hasClipboard = true;
}

void CCPlatformBackendHeadless::setTextInputRect(int x, int y, int width, int height) {
    record("setTextInputRect", {x, y, width, height});
}

bool CCPlatformBackendHeadless::showMessageBox(const std::string& boxTitle, const std::string& message) {
    // Nothing blocks: the box is stored for the test to read and reported as shown.
    messageBoxes.emplace_back(boxTitle, message);
    return true;
}

}  // namespace q2d
