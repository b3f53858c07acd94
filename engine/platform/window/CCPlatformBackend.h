#pragma once
// What the view, the window and the main loop need from the host: a clock, an event queue, one
// window with its OpenGL context, displays, cursor, clipboard, message boxes and the user's
// language. The SDL2 back end is the real one; the headless back end stands in for it in tests.
// One back end serves the process; install it before the first view or application exists.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/platform/window/CCPlatformEvent.h"

namespace q2d {

class CCPlatformBackend {
public:
    virtual ~CCPlatformBackend() = default;

    // --- time --------------------------------------------------------------------------------
    // A monotonic counter and its ticks per second.
    virtual int64_t performanceCounter() = 0;
    virtual int64_t performanceFrequency() = 0;
    virtual void sleepMilliseconds(int milliseconds) = 0;

    // --- events ------------------------------------------------------------------------------
    // Takes the next waiting event; false when none waits. A posted quit comes once everything
    // that waited before it has been taken.
    virtual bool pollEvent(CCPlatformEvent* event) = 0;
    virtual void postQuit(int exitCode) = 0;
    // The modifier keys held now (kPlatformMod...).
    virtual unsigned modifierState() = 0;

    // --- window and OpenGL context -------------------------------------------------------------
    // Connects to the display now rather than with the first window. Connecting may start helper
    // processes, and a process forked while another thread holds a lock can hang, so a program
    // does this before it starts threads of its own. False when the display cannot be reached.
    virtual bool startVideo() { return true; }
    // Creates the window (hidden) at the outer rectangle, in screen pixels with y down, and its
    // OpenGL context, and makes the context current. False when either fails (the reason is
    // logged, and told to the player when it concerns the OpenGL driver).
    virtual bool createWindow(const std::string& title, const CCRect& outerRect) = 0;
    // Destroys the context and the window; nothing without a window.
    virtual void destroyWindow() = 0;
    virtual bool hasWindow() const = 0;
    virtual bool isOpenGLReady() const = 0;
    virtual void showWindow() = 0;
    virtual bool isWindowVisible() = 0;
    virtual bool isWindowMinimized() = 0;
    virtual void setWindowTitle(const std::string& title) = 0;
    // An RGBA image, 4 bytes per pixel, rows from the top.
    virtual void setWindowIcon(const unsigned char* rgba, int width, int height) = 0;
    // The outer rectangle (borders included), screen pixels, y down.
    virtual CCRect getWindowRect() = 0;
    virtual void setWindowRect(const CCRect& outerRect) = 0;
    // The size of the window's inside and of its drawing surface, in pixels.
    virtual CCSize getClientSize() = 0;
    virtual CCSize getDrawableSize() = 0;
    // Sizes the inside of the window, keeping its top-left corner where it is.
    virtual void setClientSize(int width, int height) = 0;
    virtual void setMinimumWindowSize(int width, int height) = 0;
    // Full screen on the window's display: at the desktop's mode, or re-applying the display mode
    // (a real mode change) when asked. False when the host refuses.
    virtual bool enterFullScreen(bool changeDisplayMode) = 0;
    virtual void leaveFullScreen() = 0;
    virtual void setScreenSaverEnabled(bool enabled) = 0;

    // --- displays ----------------------------------------------------------------------------
    virtual int displayCount() = 0;
    // The display's rectangle, and the part of it not taken by panels and task bars.
    virtual bool displayBounds(int display, CCRect* bounds) = 0;
    virtual bool usableDisplayBounds(int display, CCRect* bounds) = 0;
    // The display showing the window; -1 when unknown.
    virtual int windowDisplay() = 0;
    // Horizontal dots per inch of the first display; 0 when unknown.
    virtual float displayDPI() = 0;

    // --- drawing -----------------------------------------------------------------------------
    virtual void swapBuffers() = 0;
    // False when the swap interval cannot be set.
    virtual bool setSwapInterval(int interval) = 0;
    // Waits until the GPU has finished everything queued.
    virtual void finishGL() = 0;
    virtual void setViewport(int x, int y, int width, int height) = 0;
    virtual void setScissor(int x, int y, int width, int height) = 0;
    virtual bool isScissorEnabled() = 0;
    // The scissor box: x, y, width, height.
    virtual void getScissorBox(int box[4]) = 0;

    // --- cursor, text, clipboard, messages, language -----------------------------------------
    virtual void setCursorVisible(bool visible) = 0;
    // The text-input (I-beam) cursor or the arrow.
    virtual void setTextCursor(bool textCursor) = 0;
    // Keeps the mouse reporting to the window while a button is held outside it.
    virtual void captureMouse(bool capture) = 0;
    // False when the clipboard holds no text or cannot be read.
    virtual bool getClipboardText(std::string* text) = 0;
    virtual void setClipboardText(const std::string& text) = 0;
    // Where text is being typed (for the input method's candidate window), window pixels.
    virtual void setTextInputRect(int x, int y, int width, int height) = 0;
    // A blocking message box; false when none could be shown.
    virtual bool showMessageBox(const std::string& title, const std::string& message) = 0;
    // The user's preferred language as an ISO 639 code ("en", "fr" ...); empty when unknown.
    virtual std::string preferredLanguage() = 0;
};

// The process's back end: the installed one, else a new SDL2 back end.
CCPlatformBackend* ccPlatformBackend();
// Replaces the process's back end (null: the next use makes an SDL2 one). Only while no view
// exists.
void ccSetPlatformBackend(std::unique_ptr<CCPlatformBackend> backend);
// Whether a back end has been made or installed.
bool ccPlatformBackendExists();

}  // namespace q2d
