/*
 * Puts the game's one window on the platform backend and turns the backend's events into engine
 * input. Create opens the window, takes its drawable size as the frame and makes the view the
 * target to which the application's loop hands each event through WindowProc. end tears the window
 * down, posts the quit that loop waits for and deletes the view. handleEvent routes each event to
 * application callbacks, keypad and text-input messages, touches made from the mouse or fingers,
 * and Dear ImGui's input state. Mouse and finger positions are divided by the frame zoom factor
 * before they become touches.
 */
#include "engine/platform/window/CCEGLView.h"

#include <imgui.h>

#include <cstring>
#include <string>

#include "engine/input/CCIMEDispatcher.h"
#include "engine/input/CCKeypadDispatcher.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCApplication.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCPlatformBackend.h"
#include "engine/platform/window/CCVirtualKeys.h"
#include "engine/platform/window/CCWindowSeams.h"

namespace q2d {

CCEGLView* CCEGLView::s_pEglView = nullptr;
// Set only when Create succeeds and cleared by end and the destructor, so the main loop finds null
// until a window exists and after it is gone.
CCEGLView* CCEGLView::s_pWindowProcTarget = nullptr;

namespace {

// The smallest window the player can drag.
constexpr int kMinimumWindowWidth = 640;
constexpr int kMinimumWindowHeight = 480;

// Null when no Dear ImGui context exists, so input that arrives before the context is created or
// after it is destroyed leaves ImGui alone.
ImGuiIO* imguiIO() { return ImGui::GetCurrentContext() != nullptr ? &ImGui::GetIO() : nullptr; }

// Null when no director exists; every caller checks for that, so events that arrive before the
// director is made or after it is gone reach no director.
CCDirector* runningDirector() {
    return CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector() : nullptr;
}

}  // namespace

// The view starts windowed, with the cursor shown, background erasing on and zoom 1; no window
// exists until Create.
CCEGLView::CCEGLView()
    : m_pBackend(ccPlatformBackend()),
      m_bCaptured(false),
      m_lpfnAccelerometerKeyHook(nullptr),
      m_bSupportTouch(false),
      m_wndproc(nullptr),
      m_fFrameZoomFactor(1.0f),
      m_bFullScreen(false),
      m_bDisplayModeChanged(false),
      m_bCursorVisible(true),
      m_fMouseWheelNotches(0.0f),
      m_bEraseBackground(true),
      m_bLowLatency(false),
      m_bChangeDisplaySettings(false),
      m_uMouseButtons(0) {
    // This name is what Create passes to the backend's createWindow.
    std::strncpy(m_szViewName, "Q2dWin32", sizeof(m_szViewName) - 1);
    ccInstallWindowSeams();
}

// Clears whichever static pointers still name this view, so windowProcTarget and
// sharedOpenGLViewExists stop answering it once it is deleted, including by the delete in end.
CCEGLView::~CCEGLView() {
    if (s_pWindowProcTarget == this) {
        s_pWindowProcTarget = nullptr;
    }
    if (s_pEglView == this) {
        s_pEglView = nullptr;
    }
}

// Creates the view on the first call; if Create fails, the view is deleted and null is returned,
// so a later call tries again.
CCEGLView* CCEGLView::sharedOpenGLView() {
    if (s_pEglView == nullptr) {
        s_pEglView = new CCEGLView();
        if (!s_pEglView->Create()) {
            delete s_pEglView;
            s_pEglView = nullptr;
        }
    }
    return s_pEglView;
}

bool CCEGLView::sharedOpenGLViewExists() { return s_pEglView != nullptr; }

CCEGLView* CCEGLView::windowProcTarget() { return s_pWindowProcTarget; }

// Starts from display 0's bounds (a zero rect if they cannot be read) and, when the shared view
// has a window, uses the bounds of that window's display instead; a failure is logged and keeps
// display 0.
CCRect CCEGLView::getScreenRect() {
    CCPlatformBackend* backend = ccPlatformBackend();
    CCRect screen;
    if (!backend->displayBounds(0, &screen)) {
        screen = CCRectZero;
    }
    if (s_pEglView != nullptr && backend->hasWindow()) {
        const int display = backend->windowDisplay();
        CCRect monitor;
        if (display < 0) {
            CCLog("Failed to get monitor for window");
        } else if (!backend->displayBounds(display, &monitor)) {
            CCLog("Failed to get info for monitor");
        } else {
            screen = monitor;
        }
    }
    return screen;
}

bool CCEGLView::Create() {
    // Only one window at a time: a view refuses to create a second one.
    if (m_pBackend->hasWindow()) {
        return false;
    }
    if (!m_pBackend->createWindow(m_szViewName, getInitialWindowRect())) {
        return false;
    }
    m_pBackend->setMinimumWindowSize(kMinimumWindowWidth, kMinimumWindowHeight);
    // Seeded here; enterFullScreen overwrites it with the rect in use just before the switch.
    m_obWindowedModeWindowRect = getWindowRect();
    // The frame is the drawing surface: the inside of the window, not its outer rectangle.
    const CCSize drawable = m_pBackend->getDrawableSize();
    frameSizeChanged(drawable.width, drawable.height);
    // From here on the main loop hands events to this view.
    s_pWindowProcTarget = this;
    // Fingers arrive as their own events wherever the host has a touch screen.
    m_bSupportTouch = true;
    return true;
}

// Teardown in this order: the screen saver comes back if the view was in full screen, ImGui's
// device objects go before the window, and the quit is posted only when a window existed. The view
// deletes itself, so the caller must not use it after end returns.
void CCEGLView::end() {
    if (m_bFullScreen) {
        m_pBackend->setScreenSaverEnabled(true);
    }
    if (m_pBackend->hasWindow()) {
        // Dear ImGui's objects live in the context that goes with the window.
        ccImGuiDestroyDeviceObjects();
        m_pBackend->destroyWindow();
        // The main loop ends when it finds this.
        m_pBackend->postQuit(0);
    }
    s_pWindowProcTarget = nullptr;
    resetTouches();
    delete this;
}

bool CCEGLView::isOpenGLReady() { return m_pBackend->isOpenGLReady(); }

// The wheel count is reset on every swap, so getMouseWheelScrollLines reports only the notches
// since the last frame; with low latency on, finishGL runs after the swap.
void CCEGLView::swapBuffers() {
    m_fMouseWheelNotches = 0.0f;
    m_pBackend->swapBuffers();
    if (m_bLowLatency) {
        m_pBackend->finishGL();
    }
}

void CCEGLView::setCursorVisible(bool visible) {
    // The backend is called only when the value changes; the flag is stored either way.
    if (visible != m_bCursorVisible) {
        m_pBackend->setCursorVisible(visible);
    }
    m_bCursorVisible = visible;
}

void CCEGLView::setVSyncEnabled(bool on) {
    // A swap interval of 1 waits for vertical sync and 0 does not; a failure is only logged.
    if (!m_pBackend->setSwapInterval(on ? 1 : 0)) {
        CCLog("Cannot control vsync. wglSwapIntervalEXT not available");
    }
}

void CCEGLView::setLowLatencyEnabled(bool on) {
    CCLog("Low latency %s", on ? "enabled" : "disabled");
    m_bLowLatency = on;
}

// Notches add up between swaps: two wheel events of 1 give twice kWheelScrollLines.
float CCEGLView::getMouseWheelScrollLines() { return m_fMouseWheelNotches * kWheelScrollLines; }

// Wheels here always scroll by lines.
float CCEGLView::getMouseWheelScrollPages() { return 0.0f; }

// The size is that of the inside of the window. The window is resized and centred, but the resize
// is skipped in full screen or without a window; frameSizeChanged runs in every case.
void CCEGLView::setFrameSize(float width, float height) {
    resize(static_cast<int>(width), static_cast<int>(height));
    centerWindow();
    frameSizeChanged(width, height);
}

void CCEGLView::setFrameZoomFactor(float zoomFactor) {
    m_fFrameZoomFactor = zoomFactor;
    // The window becomes m_obScreenSize times the zoom: 480 by 320 at 2 gives 960 by 640. Mouse
    // and finger positions are later divided by the same factor.
    resize(static_cast<int>(m_obScreenSize.width * zoomFactor), static_cast<int>(m_obScreenSize.height * zoomFactor));
    centerWindow();
    if (CCDirector* director = runningDirector()) {
        // The director's current projection is set again after the resize.
        director->setProjection(director->getProjection());
    }
}

void CCEGLView::setViewName(const char* viewName) {
    // A null or empty name is ignored, which keeps the old name and title.
    if (viewName == nullptr || *viewName == '\0') {
        return;
    }
    CCEGLViewProtocol::setViewName(viewName);
    m_pBackend->setWindowTitle(viewName);
}

CCRect CCEGLView::getWindowRect() { return m_pBackend->getWindowRect(); }

CCRect CCEGLView::getWindowedModeWindowRect() {
    // In full screen the current rect is the whole screen, so the rect saved on entering is
    // answered instead.
    return m_bFullScreen ? m_obWindowedModeWindowRect : getWindowRect();
}

void CCEGLView::resize(int width, int height) {
    if (!m_pBackend->hasWindow() || m_bFullScreen) {
        return;
    }
    m_pBackend->setClientSize(width, height);
}

// Centres the window in the usable bounds of its display (display 0 if unknown), or in
// getScreenRect when those cannot be read. With an area at x 0 and 1920 wide, a window 800 wide
// gets left 560. A non-positive left or top is replaced by the area's origin.
void CCEGLView::centerWindow() {
    if (!m_pBackend->hasWindow()) {
        return;
    }
    CCRect area = getScreenRect();
    int display = m_pBackend->windowDisplay();
    CCRect usable;
    if (m_pBackend->usableDisplayBounds(display >= 0 ? display : 0, &usable)) {
        area = usable;
    }
    const CCRect window = getWindowRect();
    float left = area.origin.x + (area.size.width - window.size.width) / 2.0f;
    float top = area.origin.y + (area.size.height - window.size.height) / 2.0f;
    if (left <= 0.0f) left = area.origin.x;
    if (top <= 0.0f) top = area.origin.y;
    m_pBackend->setWindowRect(CCRect(left, top, window.size.width, window.size.height));
}

void CCEGLView::showWindow() { m_pBackend->showWindow(); }

void CCEGLView::setIcon(const unsigned char* rgba, int width, int height) {
    m_pBackend->setWindowIcon(rgba, width, height);
}

// --- full screen -----------------------------------------------------------------------------

void CCEGLView::toggleFullScreenMode() {
    if (m_bFullScreen) {
        leaveFullScreen();
    } else {
        enterFullScreen();
    }
}

// Saves the windowed rect first so that leaveFullScreen can restore it. On failure nothing changes
// and the view stays windowed. m_bChangeDisplaySettings is passed to the backend and, on success,
// copied into m_bDisplayModeChanged.
void CCEGLView::enterFullScreen() {
    if (m_bFullScreen || !m_pBackend->hasWindow()) {
        return;
    }
    m_obWindowedModeWindowRect = getWindowRect();
    if (!m_pBackend->enterFullScreen(m_bChangeDisplaySettings)) {
        if (m_bChangeDisplaySettings) {
            CCLog("ChangeDisplaySettings failed 0x%x", static_cast<unsigned>(-1));
        } else {
            CCLogError("Failed to enter full screen");
        }
        return;
    }
    m_bDisplayModeChanged = m_bChangeDisplaySettings;
    // No screen saver and no monitor power-off while the game fills the screen.
    m_pBackend->setScreenSaverEnabled(false);
    m_bFullScreen = true;
}

// Undoes enterFullScreen: backend mode first, then the screen saver, then the saved windowed rect.
void CCEGLView::leaveFullScreen() {
    if (!m_bFullScreen) {
        return;
    }
    m_pBackend->leaveFullScreen();
    m_bDisplayModeChanged = false;
    m_pBackend->setScreenSaverEnabled(true);
    m_pBackend->setWindowRect(m_obWindowedModeWindowRect);
    m_bFullScreen = false;
}

// --- GL viewport and scissor -------------------------------------------------------------------

void CCEGLView::applyViewport(int x, int y, int width, int height) { m_pBackend->setViewport(x, y, width, height); }

void CCEGLView::applyScissor(int x, int y, int width, int height) { m_pBackend->setScissor(x, y, width, height); }

bool CCEGLView::hostScissorEnabled() { return m_pBackend->isScissorEnabled(); }

void CCEGLView::hostScissorBox(int box[4]) { m_pBackend->getScissorBox(box); }

// --- the window procedure --------------------------------------------------------------------

long CCEGLView::WindowProc(const CCPlatformEvent& event) {
    // Every event goes first to handleEvent. Whatever it answers, the m_wndproc hook then sees the
    // event and can supply the result by setting handled; otherwise the result is 0.
    if (!handleEvent(event)) {
        // Not the view's: the hook first, then nothing.
        if (m_wndproc != nullptr) {
            bool handled = false;
            const long result = m_wndproc(event, &handled);
            if (handled) {
                return result;
            }
        }
        return 0;
    }
    if (m_wndproc != nullptr) {
        bool handled = false;
        const long result = m_wndproc(event, &handled);
        if (handled) {
            return result;
        }
    }
    return 0;
}

bool CCEGLView::viewportAccepts(float x, float y) const {
    return m_obViewPortRect.equals(CCRectZero) ||
           m_obViewPortRect.containsPoint(CCPoint(x, m_obScreenSize.height - y));
}

void CCEGLView::pasteFromClipboard() {
    std::string text;
    // Nothing is inserted when the clipboard cannot be read.
    if (!m_pBackend->getClipboardText(&text)) {
        return;
    }
    // One line only: the text fields are single-line.
    const size_t end = text.find_first_of("\r\n");
    // Cuts at the first CR or LF: "ab\r\ncd" inserts "ab".
    if (end != std::string::npos) {
        text.resize(end);
    }
    CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(text.c_str(), static_cast<int>(text.size()));
}

// Escape and Shift+F1 both send back and Shift+F2 sends menu, only while a director exists; Ctrl+V
// pastes. Separately from these, Backspace and Return become text-input edits, the accelerometer
// hook sees the key, and ImGui's key state is set.
void CCEGLView::handleKeyDown(const CCPlatformEvent& event) {
    const bool shift = (event.modifiers & kPlatformModShift) != 0;
    const bool ctrl = (event.modifiers & kPlatformModCtrl) != 0;
    CCDirector* director = runningDirector();
    CCKeypadDispatcher* keypad = director != nullptr ? director->getKeypadDispatcher() : nullptr;
    if (event.virtualKey == kVK_Escape) {
        if (keypad != nullptr) keypad->dispatchKeypadMSG(kTypeBackClicked);
    } else if (event.virtualKey == kVK_F1 && shift) {
        if (keypad != nullptr) keypad->dispatchKeypadMSG(kTypeBackClicked);
    } else if (event.virtualKey == kVK_F2 && shift) {
        if (keypad != nullptr) keypad->dispatchKeypadMSG(kTypeMenuClicked);
    } else if (event.virtualKey == kVK_V && ctrl) {
        pasteFromClipboard();
    }
    // Backspace and Return come as keys, not as typed text.
    if (event.virtualKey == kVK_Back) {
        CCIMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
    } else if (event.virtualKey == kVK_Return) {
        CCIMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
    }
    if (m_lpfnAccelerometerKeyHook != nullptr) {
        m_lpfnAccelerometerKeyHook(event);
    }
    // Only codes from 1 to kVirtualKeyCount minus 1 are recorded in KeysDown.
    if (ImGuiIO* io = imguiIO(); io != nullptr && event.virtualKey > 0 && event.virtualKey < kVirtualKeyCount) {
        io->KeysDown[event.virtualKey] = true;
    }
}

// Engine touches use positions divided by the zoom factor, while ImGui gets the raw window pixels.
// The left button becomes touch kMouseTouchId only when it is the only button down, a delegate
// exists and the point is inside the viewport; the mouse stays captured until the left button goes
// up, which ends the touch.
void CCEGLView::handleMouse(const CCPlatformEvent& event) {
    // The host makes mouse events up from touches; the fingers are handled as themselves.
    if (event.fromTouch && m_bSupportTouch) {
        return;
    }
    ImGuiIO* io = imguiIO();
    const float x = static_cast<float>(event.x) / m_fFrameZoomFactor;
    const float y = static_cast<float>(event.y) / m_fFrameZoomFactor;
    // The mask of the left button alone, compared with the whole button set: a drag with another
    // button also held moves no touch.
    const unsigned leftOnly = 1u << kPlatformMouseLeft;
    switch (event.type) {
        case ccPlatformEventType::MouseMove: {
            m_obMouseLocation = CCPoint(x, y);
            if (m_bCaptured && event.buttons == leftOnly) {
                const int64_t id = kMouseTouchId;
                handleTouchesMove(1, &id, &x, &y);
            }
            if (io != nullptr) {
                io->MousePos = ImVec2(static_cast<float>(event.x), static_cast<float>(event.y));
                m_pBackend->setTextCursor(ImGui::GetMouseCursor() == ImGuiMouseCursor_TextInput);
            }
            break;
        }
        case ccPlatformEventType::MouseButtonDown:
            // Buttons 0 to 7 are tracked in m_uMouseButtons; ImGui is told only about buttons 0 to
            // 2.
            if (event.button >= 0 && event.button < 8) m_uMouseButtons |= 1u << event.button;
            if (event.button == kPlatformMouseLeft && m_pDelegate != nullptr && m_uMouseButtons == leftOnly &&
                viewportAccepts(x, y)) {
                m_bCaptured = true;
                m_pBackend->captureMouse(true);
                const int64_t id = kMouseTouchId;
                handleTouchesBegin(1, &id, &x, &y);
            }
            if (io != nullptr && event.button >= 0 && event.button < 3) {
                io->MouseDown[event.button] = true;
            }
            break;
        case ccPlatformEventType::MouseButtonUp:
            if (event.button >= 0 && event.button < 8) m_uMouseButtons &= ~(1u << event.button);
            if (event.button == kPlatformMouseLeft && m_bCaptured) {
                const int64_t id = kMouseTouchId;
                handleTouchesEnd(1, &id, &x, &y);
                m_bCaptured = false;
                m_pBackend->captureMouse(false);
            }
            if (io != nullptr && event.button >= 0 && event.button < 3) {
                io->MouseDown[event.button] = false;
            }
            break;
        case ccPlatformEventType::MouseWheel:
            // The engine sums the raw wheel amounts until the next swap, while ImGui gets one step
            // per event whatever its size: 0.5 and 3 both count as 1, and any negative amount as
            // -1.
            m_fMouseWheelNotches += event.wheel;
            if (io != nullptr) {
                io->MouseWheel += event.wheel > 0.0f ? 1.0f : -1.0f;
            }
            break;
        default:
            break;
    }
}

// The viewport test applies to every phase, so a finger outside it also gets no move or end. Any
// type other than down or move is handled as up, and the finger's id becomes the touch id.
void CCEGLView::handleFinger(const CCPlatformEvent& event) {
    if (!viewportAccepts(event.fingerX, event.fingerY)) {
        return;
    }
    const float x = event.fingerX / m_fFrameZoomFactor;
    const float y = event.fingerY / m_fFrameZoomFactor;
    const int64_t id = event.fingerId;
    if (event.type == ccPlatformEventType::FingerDown) {
        handleTouchesBegin(1, &id, &x, &y);
    } else if (event.type == ccPlatformEventType::FingerMove) {
        handleTouchesMove(1, &id, &x, &y);
    } else {
        handleTouchesEnd(1, &id, &x, &y);
    }
}

// Answers true for each type listed here and false for any other type.
bool CCEGLView::handleEvent(const CCPlatformEvent& event) {
    CCApplication* application = CCApplication::sharedApplication();
    switch (event.type) {
        case ccPlatformEventType::Close:
            // Closing the window ends the director and does not act on the window here; with no
            // director the close does nothing.
            if (CCDirector* director = runningDirector()) {
                director->end();
            }
            return true;
        case ccPlatformEventType::Activated:
            if (application != nullptr) application->onApplicationActivated();
            return true;
        case ccPlatformEventType::Deactivated:
        case ccPlatformEventType::Minimized:
            if (application != nullptr) application->onApplicationDeactivated();
            return true;
        case ccPlatformEventType::Restored:
        // Restore and resize both count as activation. A resize carries its own size, while a
        // restore asks the backend for the drawable size; a zero width or height is not reported.
        case ccPlatformEventType::Resized: {
            if (application != nullptr) application->onApplicationActivated();
            const CCSize size = event.type == ccPlatformEventType::Resized
                                    ? CCSize(static_cast<float>(event.width), static_cast<float>(event.height))
                                    : m_pBackend->getDrawableSize();
            if (application != nullptr && size.width > 0.0f && size.height > 0.0f) {
                application->onApplicationWindowResized(static_cast<int>(size.width), static_cast<int>(size.height));
            }
            return true;
        }
        case ccPlatformEventType::Exposed:
            // Draws the scene straight away when the host asks for a repaint, unless the director
            // is ending.
            if (CCDirector* director = runningDirector(); director != nullptr && !director->isEnding()) {
                director->drawScene(-1.0f);
            }
            return true;
        case ccPlatformEventType::KeyDown:
            handleKeyDown(event);
            return true;
        case ccPlatformEventType::KeyUp:
            // Key releases reach only the accelerometer hook and ImGui; the keypad and text input
            // react only to presses.
            if (m_lpfnAccelerometerKeyHook != nullptr) {
                m_lpfnAccelerometerKeyHook(event);
            }
            if (ImGuiIO* io = imguiIO(); io != nullptr && event.virtualKey > 0 && event.virtualKey < kVirtualKeyCount) {
                io->KeysDown[event.virtualKey] = false;
            }
            return true;
        case ccPlatformEventType::Text: {
            // strnlen keeps the length within the buffer even when the text fills it.
            const int length = static_cast<int>(strnlen(event.text, sizeof(event.text)));
            // Text that starts with a control character (code 31 or less) is not inserted into the
            // engine's text input, but it still reaches the hook and ImGui.
            if (length > 0 && static_cast<unsigned char>(event.text[0]) > 31) {
                CCIMEDispatcher::sharedDispatcher()->dispatchInsertText(event.text, length);
            }
            if (m_lpfnAccelerometerKeyHook != nullptr) {
                m_lpfnAccelerometerKeyHook(event);
            }
            if (ImGuiIO* io = imguiIO()) {
                io->AddInputCharactersUTF8(event.text);
            }
            return true;
        }
        case ccPlatformEventType::MouseMove:
        case ccPlatformEventType::MouseButtonDown:
        case ccPlatformEventType::MouseButtonUp:
        case ccPlatformEventType::MouseWheel:
            handleMouse(event);
            return true;
        case ccPlatformEventType::FingerDown:
        case ccPlatformEventType::FingerMove:
        case ccPlatformEventType::FingerUp:
            handleFinger(event);
            return true;
        default:
            return false;
    }
}

}  // namespace q2d
