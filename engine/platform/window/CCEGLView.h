#pragma once
// The one top-level window with its OpenGL context, over the platform back end: full screen,
// monitors, and the window procedure that turns platform events into engine input (touches,
// keypad back and menu, text input, clipboard paste), Dear ImGui input and application
// notifications.
#include <string>

#include "engine/platform/window/CCEGLViewProtocol.h"
#include "engine/platform/window/CCPlatformEvent.h"

namespace q2d {

class CCPlatformBackend;

// Sees key and character events (the keyboard accelerometer).
using CCAccelerometerKeyHook = void (*)(const CCPlatformEvent& event);

// The host id of the mouse's touch; fingers use their own ids.
constexpr int64_t kMouseTouchId = INT64_MIN;

class CCEGLView : public CCEGLViewProtocol {
public:
    CCEGLView();
    ~CCEGLView() override;

    // Made and its window created on first call; null when the window cannot be created.
    static CCEGLView* sharedOpenGLView();
    static bool sharedOpenGLViewExists();
    // The view whose window receives events (set once Create has succeeded).
    static CCEGLView* windowProcTarget();

    // The monitor showing the window, or the first display without a window.
    static CCRect getScreenRect();

    // --- CCEGLViewProtocol ---------------------------------------------------------------------
    // Destroys the window (which ends the main loop) and deletes the view.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    void setIMEKeyboardState(bool open) override {}
    bool is_opengl_es_3() override { return false; }
    float getViewScaleFactor() override { return 1.0f; }
    void setCursorVisible(bool visible) override;
    bool isFullScreen() override { return m_bFullScreen; }
    CCPoint getMouseLocation() override { return m_obMouseLocation; }
    void setVSyncEnabled(bool on) override;
    void setLowLatencyEnabled(bool on) override;
    float getMouseWheelScrollLines() override;
    float getMouseWheelScrollPages() override;
    void setFrameSize(float width, float height) override;
    void setViewName(const char* viewName) override;
    CCRect getWindowedModeWindowRect() override;

    // --- the window ----------------------------------------------------------------------------
    // Creates the window and its context at the initial window rectangle; false on failure.
    virtual bool Create();
    // The window procedure: handles one event and answers its result.
    virtual long WindowProc(const CCPlatformEvent& event);
    // Sizes the inside of the window (not in full screen).
    virtual void resize(int width, int height);
    // Centres the window in the usable part of its screen.
    virtual void centerWindow();

    void showWindow();
    // The outer rectangle; zero while minimised.
    CCRect getWindowRect();
    void toggleFullScreenMode();
    void setFullScreenChangeDisplaySettingsEnabled(bool enabled) { m_bChangeDisplaySettings = enabled; }
    bool isFullScreenChangeDisplaySettingsEnabled() const { return m_bChangeDisplaySettings; }
    // Clears the frame's wheel notches without swapping.
    void endFrame() { m_fMouseWheelNotches = 0.0f; }
    // RGBA pixels, rows from the top.
    void setIcon(const unsigned char* rgba, int width, int height);
    void setAccelerometerKeyHook(CCAccelerometerKeyHook hook) { m_lpfnAccelerometerKeyHook = hook; }
    void setWndProc(CCWindowHook hook) { m_wndproc = hook; }
    CCWindowHook getWndProc() const { return m_wndproc; }
    void stopErasingBackground() { m_bEraseBackground = false; }
    bool isLowLatencyEnabled() const { return m_bLowLatency; }
    float getFrameZoomFactor() const { return m_fFrameZoomFactor; }
    void setFrameZoomFactor(float zoomFactor);
    bool isMouseCaptured() const { return m_bCaptured; }
    // The frame's wheel notches.
    float getMouseWheelNotches() const { return m_fMouseWheelNotches; }

    // Lines scrolled per wheel notch (there is no system setting to read here).
    static constexpr float kWheelScrollLines = 3.0f;

protected:
    void applyViewport(int x, int y, int width, int height) override;
    void applyScissor(int x, int y, int width, int height) override;
    bool hostScissorEnabled() override;
    void hostScissorBox(int box[4]) override;
    float zoomFactor() const override { return m_fFrameZoomFactor; }

private:
    // The part of the window procedure for events the view handles itself; false for others.
    bool handleEvent(const CCPlatformEvent& event);
    void handleKeyDown(const CCPlatformEvent& event);
    void handleMouse(const CCPlatformEvent& event);
    void handleFinger(const CCPlatformEvent& event);
    void pasteFromClipboard();
    bool viewportAccepts(float x, float y) const;
    void enterFullScreen();
    void leaveFullScreen();

    CCPlatformBackend* m_pBackend;
    bool m_bCaptured;
    CCAccelerometerKeyHook m_lpfnAccelerometerKeyHook;
    bool m_bSupportTouch;
    CCWindowHook m_wndproc;
    float m_fFrameZoomFactor;
    bool m_bFullScreen;
    bool m_bDisplayModeChanged;
    bool m_bCursorVisible;
    CCPoint m_obMouseLocation;
    float m_fMouseWheelNotches;
    bool m_bEraseBackground;
    bool m_bLowLatency;
    CCRect m_obWindowedModeWindowRect;
    bool m_bChangeDisplaySettings;
    // Mouse buttons held (bit per button index), as the view has seen them.
    unsigned m_uMouseButtons;

    static CCEGLView* s_pEglView;
    static CCEGLView* s_pWindowProcTarget;
};

}  // namespace q2d
