#pragma once
// Where the node tree and the director reach engine parts that live in other libraries: the GL
// view, the GL state and shader programs, Dear ImGui, the statistics labels, the accelerometer
// and the caches purged at the end. Each of those parts fills its own
// entries when it starts up; an empty entry is skipped, so the node tree and the director also
// run headless (tests fill the entries they watch).
#include <functional>

#include "engine/base/CCGeometry.h"

namespace q2d {

class CCAccelerometer;
class CCAccelerometerDelegate;
class CCEGLView;
class CCGLProgram;
class CCLayerColor;
class CCNode;
class CCObject;
class CCTouchDispatcher;

// The GL view as the director uses it.
struct CCViewSeam {
    std::function<CCSize(CCEGLView*)> getDesignResolutionSize;
    std::function<CCSize(CCEGLView*)> getVisibleSize;
    std::function<CCPoint(CCEGLView*)> getVisibleOrigin;
    std::function<void(CCEGLView*, float x, float y, float w, float h)> setViewPortInPoints;
    std::function<void(CCEGLView*, CCTouchDispatcher*)> setTouchDelegate;
    std::function<void(CCEGLView*)> newFrame;
    std::function<void(CCEGLView*)> swapBuffers;
    // Destroys the window (which ends the main loop) and deletes the view.
    std::function<void(CCEGLView*)> end;
    // Deletes a view that is replaced by another.
    std::function<void(CCEGLView*)> destroy;
};

// GL state, shader programs, draw calls, Dear ImGui and the statistics labels.
struct CCGraphicsSeam {
    // Reads the driver's capabilities into the configuration (the view's context is current).
    std::function<void()> gatherGPUInfo;
    std::function<void(unsigned int src, unsigned int dst)> blendFunc;
    std::function<void(float r, float g, float b, float a)> clearColor;
    // On: clear depth 1, depth test on, depth function LEQUAL. Off: depth test off.
    std::function<void(bool on)> setDepthTest;
    // Clears the colour and depth buffers.
    std::function<void()> clearBuffers;
    // The projection matrix changed: the shader programs must upload it again.
    std::function<void()> projectionMatrixChanged;
    std::function<void()> invalidateStateCache;
    std::function<void(int pixelFormat)> setDefaultAlphaPixelFormat;
    std::function<void(bool premultiplied)> setPVRImagesHavePremultipliedAlpha;

    // A shader program as the reference-counted object it is.
    std::function<CCObject*(CCGLProgram*)> programAsObject;
    // The shader cache's program for the key, or null.
    std::function<CCGLProgram*(const char* key)> programForKey;
    // Draws a colour layer's four vertices and colours (draw set-up, attributes, blend, one strip).
    std::function<void(CCLayerColor*)> drawLayerColor;

    // A new Dear ImGui frame; the frame time is always above 0.
    std::function<void(const CCSize& displaySize, float frameTime)> imguiNewFrame;
    // Renders Dear ImGui's draw data through the engine's renderer.
    std::function<void()> imguiRender;

    // Makes the three statistics labels (frames per second, seconds per frame, draw calls)
    // showing "00.0", "0.000" and "000", ignoring the content scale; each retained once for the
    // caller. False when the digit strip cannot be decoded.
    std::function<bool(CCNode* labels[3])> createStatsLabels;
    std::function<void(CCNode* label, const char* text)> setStatsLabelString;
    // Drops the statistics' digit texture from the texture cache.
    std::function<void()> removeStatsTexture;
};

// The caches the director purges, each filled by the part that owns the cache.
struct CCCachePurgeSeam {
    std::function<void()> bitmapFontConfigurations;
    std::function<void()> drawPrimitives;
    std::function<void()> animationCache;
    std::function<void()> spriteFrameCache;
    std::function<void()> textureCache;
    std::function<void()> removeUnusedTextures;
    std::function<void()> shaderCache;
    std::function<void()> fileUtils;
    std::function<void()> fileUtilsCachedEntries;
    std::function<void()> userDefault;
};

// The keyboard-simulated accelerometer that the director owns.
struct CCAccelerometerSeam {
    std::function<CCAccelerometer*()> create;
    std::function<void(CCAccelerometer*)> destroy;
    std::function<void(CCAccelerometer*, CCAccelerometerDelegate*)> setDelegate;
    std::function<void(CCAccelerometer*, double interval)> setAccelerometerInterval;
};

struct CCEngineSeams {
    CCViewSeam view;
    CCGraphicsSeam graphics;
    CCCachePurgeSeam purges;
    CCAccelerometerSeam accelerometer;
};

// The process-wide seams.
CCEngineSeams& ccEngineSeams();
// Empties every entry (tests).
void ccResetEngineSeams();

// The application as the director sees it; the application object implements it and registers
// itself while it exists.
class CCApplicationHooks {
public:
    virtual ~CCApplicationHooks() = default;
    // The director was told to end.
    virtual void onApplicationEnding() = 0;
    // The frame pacing of the main loop, in seconds.
    virtual void setAnimationInterval(double interval) = 0;

    static CCApplicationHooks* shared();
    static void setShared(CCApplicationHooks* hooks);
};

}  // namespace q2d
