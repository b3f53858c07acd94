#pragma once
#include <vector>
// The view as the engine sees it: the drawing surface's size, the design resolution that scenes
// are laid out in and the policy that fits it to the surface, viewport and scissor in points, and
// raw touches turned into CCTouch objects for the touch dispatcher.
#include <cstdint>
#include <map>

#include "engine/base/CCGeometry.h"

namespace q2d {

class CCTouch;
class EGLTouchDelegate;

enum ResolutionPolicy : int {
    kResolutionExactFit = 0,
    kResolutionNoBorder = 1,
    kResolutionShowAll = 2,
    kResolutionFixedHeight = 3,
    kResolutionFixedWidth = 4,
    kResolutionUnKnown = 5,
};

// Touches in progress at most.
constexpr int kMaxTouches = 5;

class CCEGLViewProtocol {
public:
    CCEGLViewProtocol();
    virtual ~CCEGLViewProtocol();

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool is_opengl_es_3() = 0;
    virtual float getViewScaleFactor() = 0;
    virtual void setCursorVisible(bool visible) = 0;
    virtual bool isFullScreen() = 0;
    virtual CCPoint getMouseLocation() = 0;
    virtual void setVSyncEnabled(bool on) = 0;
    virtual void setLowLatencyEnabled(bool on) {}
    virtual float getMouseWheelScrollPoints() { return 0.0f; }
    virtual float getMouseWheelScrollLines() { return 0.0f; }
    virtual float getMouseWheelScrollPages() { return 0.0f; }
    virtual void newFrame() {}
    virtual const CCSize& getFrameSize() const;
    virtual void setFrameSize(float width, float height) {}
    // The surface has a new size: frame size and design resolution both become it.
    virtual void frameSizeChanged(float width, float height);
    virtual CCSize getVisibleSize() const;
    virtual CCPoint getVisibleOrigin() const;
    // Nothing when either size is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const CCSize& getDesignResolutionSize() const;
    virtual void setTouchDelegate(EGLTouchDelegate* delegate);
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual CCRect getScissorRect();
    virtual void setViewName(const char* viewName);
    // Positions in surface pixels; ids are the host's.
    virtual void handleTouchesBegin(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesMove(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesEnd(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual void handleTouchesCancel(int num, const int64_t ids[], const float xs[], const float ys[]);
    virtual CCRect getWindowedModeWindowRect() = 0;

    const char* getViewName() const { return m_szViewName; }
    float getScaleX() const { return m_fScaleX; }
    float getScaleY() const { return m_fScaleY; }
    const CCRect& getViewPortRect() const { return m_obViewPortRect; }
    ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }
    EGLTouchDelegate* getTouchDelegate() const { return m_pDelegate; }

    // The outer window rectangle the window is created at: the stored one when it has a size,
    // else three quarters of the screen, centred.
    static void setInitialWindowRect(const CCRect& rect);
    // The rectangle as set, before any placement.
    static CCRect storedInitialWindowRect() { return s_initialWindowRect; }
    // The largest window side the window system opens (SDL refuses larger).
    static constexpr float kLargestWindowSide = 16384.0f;
    // Finite, and no side negative or above the largest: a window of that size can be opened.
    static bool isOpenableWindowRect(const CCRect& rect);
    static CCRect getInitialWindowRect();
    // The stored rectangle over the given screen.
    static CCRect initialWindowRectOnScreen(const CCRect& stored, const CCRect& screen);
    // A rectangle that overlaps none of the displays (the first is the primary one), centred on
    // the primary display at its size where that fits; otherwise the rectangle as it is.
    static CCRect keepOnDisplays(const CCRect& stored, const std::vector<CCRect>& displays);

    // Touches in progress (tests).
    static int activeTouchCount();
    // Forgets every touch in progress (a view that goes away).
    static void resetTouches();

protected:
    // Sets the host's viewport and scissor box, in pixels.
    virtual void applyViewport(int x, int y, int width, int height) {}
    virtual void applyScissor(int x, int y, int width, int height) {}
    virtual bool hostScissorEnabled() { return false; }
    virtual void hostScissorBox(int box[4]) { box[0] = box[1] = box[2] = box[3] = 0; }
    // The zoom between frame pixels and window pixels (1 in the protocol).
    virtual float zoomFactor() const { return 1.0f; }

    void getSetOfTouchesEndOrCancel(int num, const int64_t ids[], const float xs[], const float ys[], bool cancel);

    EGLTouchDelegate* m_pDelegate;
    CCSize m_obScreenSize;
    CCSize m_obDesignResolutionSize;
    CCRect m_obViewPortRect;
    char m_szViewName[50];
    float m_fScaleX;
    float m_fScaleY;
    ResolutionPolicy m_eResolutionPolicy;

    static CCRect s_initialWindowRect;
};

}  // namespace q2d
