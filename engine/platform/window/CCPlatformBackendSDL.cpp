/*
 * Implements the back end on SDL2 with an OpenGL compatibility context whose entry points are
 * loaded through GLEW. The video subsystem starts lazily in ensureVideo, reached from createWindow
 * and from the display and clipboard queries, and most other calls do nothing until video has
 * started or a window or context exists. createWindow builds a hidden window, its context and the
 * GL entry points, and showWindow later places the window again once its borders are known.
 * pollEvent drains SDL's queue through the event translator, then reports a terminal hang-up as a
 * close and a posted quit last. The constructor also routes the engine's message boxes to the
 * newest back end made.
 */
#include "engine/platform/window/CCPlatformBackendSDL.h"

#include <signal.h>

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <ctime>

#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCOpenGLSetup.h"
#include "engine/platform/window/CCPlatformEventsSDL.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// Set by each constructor and cleared only by the destructor of the back end it points to.
CCPlatformBackendSDL* s_pMessageBoxBackend = nullptr;

// Every message box is also logged: without a display it cannot be shown.
void showMessageBoxThroughBackend(const char* message, const char* title) {
    CCLog("%s: %s", title, message);
    if (s_pMessageBoxBackend != nullptr) {
        // The handler receives message first and title second; showMessageBox takes them the other
        // way round.
        s_pMessageBoxBackend->showMessageBox(title, message);
    }
}

// Converts field by field to floats; both rectangles use y down, so no flip is needed.
CCRect toRect(const SDL_Rect& rect) {
    return CCRect(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
                  static_cast<float>(rect.h));
}

}  // namespace

CCPlatformBackendSDL::CCPlatformBackendSDL() {
    // Registered at once, so errors raised before any window exists still reach the player.
    s_pMessageBoxBackend = this;
    CCSetMessageBoxHandler(&showMessageBoxThroughBackend);
}

CCPlatformBackendSDL::~CCPlatformBackendSDL() {
    // The window and context go first, while the video subsystem they belong to still runs; video
    // is shut down last.
    destroyWindow();
    if (m_pTextCursor != nullptr) {
        SDL_FreeCursor(m_pTextCursor);
    }
    // Unregisters only if no later back end has taken the handler over, so destroying an old back
    // end leaves a newer one connected.
    if (s_pMessageBoxBackend == this) {
        s_pMessageBoxBackend = nullptr;
        CCSetMessageBoxHandler(nullptr);
    }
    if (m_bVideoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool CCPlatformBackendSDL::ensureVideo() {
    // Starts once; after a failure the flag stays false, so the next caller tries again.
    if (m_bVideoStarted) {
        return true;
    }
    // GLEW finds its entry points through GLX, so prefer X11 unless the user chose a driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // Closing the window is the director's business; a quit event only comes from a signal.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Touches arrive as fingers; the mouse is not a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The screen saver is held off only while the game fills the screen (the view asks then).
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The video driver hint is read here, so the hints must be set before this call.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        CCLogError("SDL video could not start: %s", SDL_GetError());
        return false;
    }
    m_bVideoStarted = true;
    // Installed only after video has started, since pollEvent reports the hang-up only then.
    installHangUpHandler();
    return true;
}

namespace {

// Written by the signal handler, hence the one type such a handler may set; pollEvent reads and
// clears it.
volatile sig_atomic_t s_hungUp = 0;

void onHangUp(int) { s_hungUp = 1; }

}  // namespace

void CCPlatformBackendSDL::installHangUpHandler() {
    // A closed terminal ends the game the way SIGINT and SIGTERM do (SDL turns those into a quit
    // event), so what a normal exit saves is saved. A hang-up ignored on purpose (nohup) stays so.
    struct sigaction current {};
    // Any disposition other than the default, whether ignored or another handler, is kept as it
    // is, and so is one that cannot be read.
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = &onHangUp;
    // No extra signals are blocked while the handler runs; it only sets the flag.
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

int64_t CCPlatformBackendSDL::performanceCounter() { return static_cast<int64_t>(SDL_GetPerformanceCounter()); }

int64_t CCPlatformBackendSDL::performanceFrequency() {
    return static_cast<int64_t>(SDL_GetPerformanceFrequency());
}

void CCPlatformBackendSDL::sleepMilliseconds(int milliseconds) {
    // Splits into whole seconds and nanoseconds: 1500 ms becomes 1 s and 500,000,000 ns.
    timespec duration{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    nanosleep(&duration, nullptr);
}

bool CCPlatformBackendSDL::pollEvent(CCPlatformEvent* event) {
    if (m_bVideoStarted) {
        // Built on each poll so the translator sees the current window id and size; without a
        // window the context keeps its defaults.
        CCSDLEventContext context;
        if (m_pWindow != nullptr) {
            context.windowId = SDL_GetWindowID(m_pWindow);
            SDL_GetWindowSize(m_pWindow, &context.windowWidth, &context.windowHeight);
        }
        // Events the translator declines are dropped and the loop goes on, so one call returns at
        // most one engine event.
        while (SDL_PollEvent(&m_lastEvent) != 0) {
            if (ccTranslateSDLEvent(m_lastEvent, context, event)) {
                return true;
            }
        }
        // Checked only once SDL's queue is empty, so the hang-up comes after input that arrived
        // before it.
        if (s_hungUp != 0) {
            s_hungUp = 0;
            *event = CCPlatformEvent();
            event->type = ccPlatformEventType::Close;
            return true;
        }
    }
    // A posted quit comes after SDL's queue and the hang-up, works even before video has started,
    // and is handed out once.
    if (m_bQuitPosted) {
        m_bQuitPosted = false;
        *event = CCPlatformEvent();
        event->type = ccPlatformEventType::Quit;
        event->exitCode = m_nQuitCode;
        return true;
    }
    return false;
}

void CCPlatformBackendSDL::postQuit(int exitCode) {
    m_bQuitPosted = true;
    m_nQuitCode = exitCode;
}

unsigned CCPlatformBackendSDL::modifierState() {
    // Before video starts no modifier is reported as held.
    return m_bVideoStarted ? ccPlatformModifiersFromSDL(SDL_GetModState()) : 0u;
}

bool CCPlatformBackendSDL::createWindow(const std::string& title, const CCRect& outerRect) {
    // With a window already in place the call succeeds and the new title and rectangle are
    // ignored.
    if (m_pWindow != nullptr) {
        return true;
    }
    if (!ensureVideo()) {
        return false;
    }
    // Clears attributes left by an earlier window so only those set below apply; SDL reads them
    // when the window and context are created.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    // Nothing is drawn to the window with a depth or stencil test (off-screen targets that need
    // one carry their own); a software renderer would keep a depth-stencil buffer of the window's
    // size in memory and clear it every frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Sprites and primitives draw from client memory, which core profiles do not allow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);

    // The borders are known only once the window is shown; until then the inside takes the
    // whole rectangle, and showWindow places it again.
    m_pWindow = SDL_CreateWindow(title.c_str(), static_cast<int>(outerRect.origin.x), static_cast<int>(outerRect.origin.y),
                                 static_cast<int>(outerRect.size.width), static_cast<int>(outerRect.size.height),
                                 SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (m_pWindow == nullptr) {
        CCLogError("Failed to create the window: %s", SDL_GetError());
        return false;
    }
    // Kept so showWindow can place the outer rectangle again once the borders are known.
    m_requestedRect = outerRect;
    m_bRequestedRectPending = true;

    m_pContext = SDL_GL_CreateContext(m_pWindow);
    if (m_pContext == nullptr) {
        CCLogError("Failed to create the OpenGL context: %s", SDL_GetError());
        // Takes the window down with it, so a failed call leaves neither behind.
        destroyWindow();
        return false;
    }
    // A failure to make the context current, check the version (ccSetUpOpenGLContext tells the
    // player why) or load the entry points tears everything down.
    if (SDL_GL_MakeCurrent(m_pWindow, m_pContext) != 0 || !ccSetUpOpenGLContext() || !ccGLInitEntryPoints()) {
        destroyWindow();
        return false;
    }
    // The new context's state is nothing the cache remembers.
    ccGLInvalidateStateCache();
    return true;
}

void CCPlatformBackendSDL::destroyWindow() {
    if (m_pContext != nullptr) {
        // Without a context every later GL call goes nowhere.
        ccGLSetApi(ccGLHeadlessApi());
        // The context is released and deleted before the window it was made for.
        SDL_GL_MakeCurrent(m_pWindow, nullptr);
        SDL_GL_DeleteContext(m_pContext);
        m_pContext = nullptr;
    }
    // Each handle is cleared after release, so a second call does nothing; the destructor calls
    // this even after an explicit destroy.
    if (m_pWindow != nullptr) {
        SDL_DestroyWindow(m_pWindow);
        m_pWindow = nullptr;
    }
}

void CCPlatformBackendSDL::showWindow() {
    if (m_pWindow == nullptr) {
        return;
    }
    SDL_ShowWindow(m_pWindow);
    // Done only on the first show after createWindow; later shows leave the window where it is.
    if (m_bRequestedRectPending) {
        m_bRequestedRectPending = false;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        borders(&left, &top, &right, &bottom);
        // With no borders the window already sits at the requested rectangle. Example: request
        // (100, 100, 800, 600) with borders 1, 28, 1, 1 gives an inside of 798 by 571 at (101,
        // 128).
        if (left != 0 || top != 0 || right != 0 || bottom != 0) {
            setWindowRect(m_requestedRect);
        }
    }
}

bool CCPlatformBackendSDL::isWindowVisible() {
    return m_pWindow != nullptr && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_SHOWN) != 0;
}

bool CCPlatformBackendSDL::isWindowMinimized() {
    return m_pWindow != nullptr && (SDL_GetWindowFlags(m_pWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

void CCPlatformBackendSDL::setWindowTitle(const std::string& title) {
    if (m_pWindow != nullptr) {
        SDL_SetWindowTitle(m_pWindow, title.c_str());
    }
}

void CCPlatformBackendSDL::setWindowIcon(const unsigned char* rgba, int width, int height) {
    // Null pixels or a non-positive size leave the icon unchanged.
    if (m_pWindow == nullptr || rgba == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // Wraps the caller's pixels with a pitch of 4 bytes per pixel of width; the const_cast only
    // satisfies SDL's signature.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) {
        CCLog("Failed to make the window icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(m_pWindow, surface);
    // Freeing the wrapping surface does not free the caller's pixels.
    SDL_FreeSurface(surface);
}

void CCPlatformBackendSDL::borders(int* left, int* top, int* right, int* bottom) {
    *left = *top = *right = *bottom = 0;
    // SDL takes the sizes as top, left, bottom, right; on failure all four go back to 0 and the
    // window is treated as borderless.
    if (m_pWindow != nullptr && SDL_GetWindowBordersSize(m_pWindow, top, left, bottom, right) != 0) {
        *left = *top = *right = *bottom = 0;
    }
}

CCRect CCPlatformBackendSDL::getWindowRect() {
    // No window or a minimized one reports a zero rectangle.
    if (m_pWindow == nullptr || isWindowMinimized()) {
        return CCRectZero;
    }
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(m_pWindow, &x, &y);
    SDL_GetWindowSize(m_pWindow, &width, &height);
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    borders(&left, &top, &right, &bottom);
    // SDL gives the inside and the borders are added around it: inside (101, 128, 798, 571) with
    // borders 1, 28, 1, 1 gives (100, 100, 800, 600).
    return CCRect(static_cast<float>(x - left), static_cast<float>(y - top), static_cast<float>(width + left + right),
                  static_cast<float>(height + top + bottom));
}

void CCPlatformBackendSDL::setWindowRect(const CCRect& outerRect) {
    if (m_pWindow == nullptr) {
        return;
    }
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    borders(&left, &top, &right, &bottom);
    const int width = static_cast<int>(outerRect.size.width) - left - right;
    const int height = static_cast<int>(outerRect.size.height) - top - bottom;
    // Each side is kept at least 1 pixel, so borders larger than the requested rectangle never
    // hand SDL a zero or negative size.
    SDL_SetWindowSize(m_pWindow, width > 1 ? width : 1, height > 1 ? height : 1);
    // SDL places the inside, so the origin moves in by the left and top borders.
    SDL_SetWindowPosition(m_pWindow, static_cast<int>(outerRect.origin.x) + left, static_cast<int>(outerRect.origin.y) + top);
}

CCSize CCPlatformBackendSDL::getClientSize() {
    if (m_pWindow == nullptr) {
        return CCSizeZero;
    }
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(m_pWindow, &width, &height);
    return CCSize(static_cast<float>(width), static_cast<float>(height));
}

CCSize CCPlatformBackendSDL::getDrawableSize() {
    if (m_pWindow == nullptr) {
        return CCSizeZero;
    }
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(m_pWindow, &width, &height);
    return CCSize(static_cast<float>(width), static_cast<float>(height));
}

void CCPlatformBackendSDL::setClientSize(int width, int height) {
    // Zero or negative sizes are ignored.
    if (m_pWindow != nullptr && width > 0 && height > 0) {
        // SDL keeps the window's top-left corner.
        SDL_SetWindowSize(m_pWindow, width, height);
    }
}

void CCPlatformBackendSDL::setMinimumWindowSize(int width, int height) {
    if (m_pWindow != nullptr) {
        SDL_SetWindowMinimumSize(m_pWindow, width, height);
    }
}

bool CCPlatformBackendSDL::enterFullScreen(bool changeDisplayMode) {
    if (m_pWindow == nullptr) {
        return false;
    }
    // SDL only asks the window manager for full screen and reports the screen's size at once; with
    // no window manager (a cabinet's bare X server) the window would keep its size while the game
    // drew for the screen's. A borderless window over the whole monitor fills it either way.
    const int display = SDL_GetWindowDisplayIndex(m_pWindow);
    SDL_Rect bounds;
    // When the display or its bounds cannot be found, the window keeps its borders and place and
    // only the full-screen request below is made.
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowBordered(m_pWindow, SDL_FALSE);
        SDL_SetWindowPosition(m_pWindow, bounds.x, bounds.y);
        SDL_SetWindowSize(m_pWindow, bounds.w, bounds.h);
    }
    bool entered = false;
    // A real mode change applies the display's current mode to the window and uses exclusive full
    // screen; otherwise the desktop variant keeps the mode as it is.
    if (changeDisplayMode) {
        SDL_DisplayMode mode;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) {
            SDL_SetWindowDisplayMode(m_pWindow, &mode);
        }
        entered = SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN) == 0;
    } else {
        entered = SDL_SetWindowFullscreen(m_pWindow, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    }
    if (!entered) {
        // On refusal the border comes back; the position and size set above stay.
        SDL_SetWindowBordered(m_pWindow, SDL_TRUE);
    }
    return entered;
}

void CCPlatformBackendSDL::leaveFullScreen() {
    if (m_pWindow != nullptr) {
        SDL_SetWindowFullscreen(m_pWindow, 0);
        // The caller puts the window back at its windowed rectangle.
        SDL_SetWindowBordered(m_pWindow, SDL_TRUE);
    }
}

void CCPlatformBackendSDL::setScreenSaverEnabled(bool enabled) {
    // Before video starts the call is dropped, and the hint set in ensureVideo decides the state.
    if (!m_bVideoStarted) {
        return;
    }
    if (enabled) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

int CCPlatformBackendSDL::displayCount() {
    if (!ensureVideo()) {
        return 0;
    }
    const int count = SDL_GetNumVideoDisplays();
    // SDL's negative error value becomes 0 displays.
    return count > 0 ? count : 0;
}

bool CCPlatformBackendSDL::displayBounds(int display, CCRect* bounds) {
    SDL_Rect rect;
    // May start video itself, so a display can be asked about before any window exists.
    if (!ensureVideo() || SDL_GetDisplayBounds(display, &rect) != 0) {
        return false;
    }
    *bounds = toRect(rect);
    return true;
}

bool CCPlatformBackendSDL::usableDisplayBounds(int display, CCRect* bounds) {
    SDL_Rect rect;
    if (!ensureVideo() || SDL_GetDisplayUsableBounds(display, &rect) != 0) {
        return false;
    }
    *bounds = toRect(rect);
    return true;
}

int CCPlatformBackendSDL::windowDisplay() {
    // -1 without a window; with one, SDL's own -1 on failure passes through.
    return m_pWindow != nullptr ? SDL_GetWindowDisplayIndex(m_pWindow) : -1;
}

float CCPlatformBackendSDL::displayDPI() {
    float horizontal = 0.0f;
    // Asks display 0 only, and only its horizontal value; any failure gives 0.
    if (!ensureVideo() || SDL_GetDisplayDPI(0, nullptr, &horizontal, nullptr) != 0) {
        return 0.0f;
    }
    return horizontal;
}

void CCPlatformBackendSDL::swapBuffers() {
    // Needs both window and context, so a destroyed or half-built window swaps nothing.
    if (m_pWindow != nullptr && m_pContext != nullptr) {
        SDL_GL_SwapWindow(m_pWindow);
    }
}

bool CCPlatformBackendSDL::setSwapInterval(int interval) {
    return m_pContext != nullptr && SDL_GL_SetSwapInterval(interval) == 0;
}

void CCPlatformBackendSDL::finishGL() {
    if (m_pContext != nullptr) {
        glFinish();
    }
}

void CCPlatformBackendSDL::setViewport(int x, int y, int width, int height) {
    if (m_pContext != nullptr) {
        // Every GL call in these methods is skipped while there is no context.
        ccGLViewport(x, y, width, height);
    }
}

void CCPlatformBackendSDL::setScissor(int x, int y, int width, int height) {
    if (m_pContext != nullptr) {
        glScissor(x, y, width, height);
    }
}

bool CCPlatformBackendSDL::isScissorEnabled() {
    return m_pContext != nullptr && glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

void CCPlatformBackendSDL::getScissorBox(int box[4]) {
    // Zeroed first, so without a context the box reads as empty at the origin.
    box[0] = box[1] = box[2] = box[3] = 0;
    if (m_pContext != nullptr) {
        glGetIntegerv(GL_SCISSOR_BOX, box);
    }
}

void CCPlatformBackendSDL::setCursorVisible(bool visible) {
    if (m_bVideoStarted) {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

void CCPlatformBackendSDL::setTextCursor(bool textCursor) {
    if (!m_bVideoStarted) {
        return;
    }
    if (textCursor) {
        // Made once on first use and kept until the destructor frees it; if SDL cannot make it,
        // the next call tries again.
        if (m_pTextCursor == nullptr) {
            m_pTextCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_IBEAM);
        }
        // Set only when another cursor shows, so calling this every frame does not call
        // SDL_SetCursor each time.
        if (m_pTextCursor != nullptr && SDL_GetCursor() != m_pTextCursor) {
            SDL_SetCursor(m_pTextCursor);
        }
    } else if (SDL_GetCursor() != SDL_GetDefaultCursor()) {
        SDL_SetCursor(SDL_GetDefaultCursor());
    }
}

void CCPlatformBackendSDL::captureMouse(bool capture) {
    if (m_bVideoStarted) {
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    }
}

bool CCPlatformBackendSDL::getClipboardText(std::string* text) {
    // Starts video if needed; a clipboard without text gives false before anything is read.
    if (!ensureVideo() || SDL_HasClipboardText() != SDL_TRUE) {
        return false;
    }
    char* clipboard = SDL_GetClipboardText();
    if (clipboard == nullptr) {
        return false;
    }
    *text = clipboard;
    // SDL's buffer is released once its text has been copied into the string.
    SDL_free(clipboard);
    return true;
}

void CCPlatformBackendSDL::setClipboardText(const std::string& text) {
    if (ensureVideo()) {
        SDL_SetClipboardText(text.c_str());
    }
}

void CCPlatformBackendSDL::setTextInputRect(int x, int y, int width, int height) {
    if (m_bVideoStarted) {
        SDL_Rect rect{x, y, width, height};
        SDL_SetTextInputRect(&rect);
    }
}

bool CCPlatformBackendSDL::showMessageBox(const std::string& title, const std::string& message) {
    // Tests and unattended runs must never wait for a click.
    if (const char* off = std::getenv("QUORVEX_NO_MESSAGE_BOX"); off != nullptr && *off != '\0' && *off != '0') {
        // Boxes are suppressed when the variable is set to anything non-empty whose first
        // character is not '0': "1" or "yes" suppress, "0" or empty keep them, and the caller then
        // sees false.
        return false;
    }
    // No parent window is given, so the box can appear even when no window exists.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

std::string CCPlatformBackendSDL::preferredLanguage() {
    std::string language;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (locales != nullptr) {
        // Only the first, most preferred locale is used, and only its language part; an empty list
        // or a missing language gives an empty string.
        if (locales[0].language != nullptr) {
            language = locales[0].language;
        }
        SDL_free(locales);
    }
    return language;
}

}  // namespace q2d
