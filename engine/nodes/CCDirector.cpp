/*
 * Runs the engine's frame loop and scene stack as a process-wide singleton. sharedDirector creates
 * a CCDisplayLinkDirector, and init builds the scheduler, action manager, dispatchers and an
 * autorelease pool. Platform work goes through the optional hooks in ccEngineSeams, and a missing
 * hook is skipped. Each runFrame calls drawScene, which measures the delta, updates the scheduler
 * unless paused, sets the projection, switches to a pending scene, visits it and draws statistics.
 * Push, replace and pop only record the next scene; end sets a flag so the following runFrame
 * purges everything and releases the director.
 */
#include "engine/nodes/CCDirector.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/actions/CCActionManager.h"
#include "engine/base/CCArray.h"
#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/base/CCNotificationCenter.h"
#include "engine/input/CCKeypadDispatcher.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCScene.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/nodes/CCTransitionScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"

namespace q2d {

// Draw calls counted elsewhere during a frame; showStats reads it for the draws label and resets
// it to 0 each time it runs.
unsigned int g_uNumberOfDraws = 0;

namespace {

// Set by sharedDirector; the destructor clears it only when it points at the object being
// destroyed.
CCDirector* s_SharedDirector = nullptr;

// Frames longer than this count as one frame at 60 per second.
constexpr float kMaxFrameTime = 0.2f;
// What a too-long frame is replaced with: a 0.5 second stall becomes a 1/60 second step instead of
// one large jump.
constexpr float kDefaultFrameTime = 1.0f / 60.0f;
// Seconds between updates of the statistics labels.
constexpr float kStatsInterval = 0.5f;
// The smallest frame time Dear ImGui gets.
constexpr float kMinImGuiFrameTime = 1.0e-4f;
// The size of m_pszFPS, terminating byte included, which snprintf is given as its limit.
constexpr int kStatsTextSize = 40;

// The texture pixel formats the configuration can name.
constexpr int kPixelFormatRGBA8888 = 0;
constexpr int kPixelFormatRGBA4444 = 6;
constexpr int kPixelFormatRGB5A1 = 7;
constexpr int kPixelFormatSRGBA8888 = 16;

// Every seam hook is an optional std::function; an empty one is skipped instead of throwing
// std::bad_function_call.
void runHook(const std::function<void()>& hook) {
    if (hook) {
        hook();
    }
}

}  // namespace

// Only pointers and defaults are set here; the real setup is in init, which sharedDirector calls
// right after construction.
CCDirector::CCDirector()
    : m_pScheduler(nullptr),
      m_pActionManager(nullptr),
      m_pTouchDispatcher(nullptr),
      m_pKeypadDispatcher(nullptr),
      m_pAccelerometer(nullptr),
      m_fDeltaTime(0.0f),
      m_bPurgeDirecotorInNextLoop(false),
      m_bEnding(false),
      m_pobOpenGLView(nullptr),
      m_dAnimationInterval(1.0 / 60.0),
      m_dOldAnimationInterval(1.0 / 60.0),
      m_bLandscape(false),
      m_bDisplayStats(false),
      m_fAccumDt(0.0f),
      m_fFrameRate(0.0f),
      m_pFPSLabel(nullptr),
      m_pSPFLabel(nullptr),
      m_pDrawsLabel(nullptr),
      m_bStatsLabelsDue(false),
      m_bPaused(false),
      m_uTotalFrames(0),
      m_uFrames(0),
      m_fSecondsPerFrame(0.0f),
      m_pRunningScene(nullptr),
      m_pNextScene(nullptr),
      m_bSendCleanupToScene(false),
      m_pobScenesStack(nullptr),
      m_pLastUpdate(nullptr),
      m_bNextDeltaTimeZero(false),
      // What a configuration that names no known projection leaves in place.
      m_eProjection(kCCDirectorProjectionDefault),
      m_fContentScaleFactor(1.0f),
      m_pszFPS(nullptr),
      m_pNotificationNode(nullptr),
      m_pProjectionDelegate(nullptr) {}

// Created on first use and reused while the pointer is set; the concrete class is always
// CCDisplayLinkDirector.
CCDirector* CCDirector::sharedDirector() {
    if (s_SharedDirector == nullptr) {
        s_SharedDirector = new CCDisplayLinkDirector();
        s_SharedDirector->init();
    }
    return s_SharedDirector;
}

bool CCDirector::sharedDirectorExists() { return s_SharedDirector != nullptr; }

// Reads the configuration first, then resets every frame and scene field. The scene stack, text
// buffer and time value are allocated only when still null. The scheduler, action manager and
// dispatchers are created here, and an autorelease pool is pushed at the end, which the destructor
// pops.
bool CCDirector::init() {
    setDefaultValues();

    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pNotificationNode = nullptr;
    if (m_pobScenesStack == nullptr) {
        m_pobScenesStack = new CCArray();
    }
    // Clears the stack whether or not it was just created.
    m_pobScenesStack->removeAllObjects();

    m_pProjectionDelegate = nullptr;
    m_fAccumDt = 0.0f;
    m_fFrameRate = 0.0f;
    m_pFPSLabel = m_pSPFLabel = m_pDrawsLabel = nullptr;
    m_uTotalFrames = m_uFrames = 0;
    if (m_pszFPS == nullptr) {
        m_pszFPS = new char[kStatsTextSize];
    }
    std::memset(m_pszFPS, 0, kStatsTextSize);
    if (m_pLastUpdate == nullptr) {
        m_pLastUpdate = new cc_timeval();
    }
    *m_pLastUpdate = cc_timeval{0, 0};

    m_fDeltaTime = 0.0f;
    m_fSecondsPerFrame = 0.0f;
    m_bPaused = false;
    m_bPurgeDirecotorInNextLoop = false;
    m_bEnding = false;
    m_obWinSizeInPoints = CCSizeZero;
    m_pobOpenGLView = nullptr;
    m_fContentScaleFactor = 1.0f;

    m_pScheduler = new CCScheduler();

    m_pActionManager = new CCActionManager();
    // The action manager advances through the scheduler at system priority, so actions run only
    // when drawScene updates the scheduler.
    m_pScheduler->scheduleUpdateForTarget(m_pActionManager, kCCPrioritySystem, false);

    m_pTouchDispatcher = new CCTouchDispatcher();
    m_pTouchDispatcher->init();
    m_pKeypadDispatcher = new CCKeypadDispatcher();
    const CCAccelerometerSeam& accelerometer = ccEngineSeams().accelerometer;
    // Without a create hook there is no accelerometer, and the destructor and setAccelerometer
    // then have nothing to destroy.
    m_pAccelerometer = accelerometer.create ? accelerometer.create() : nullptr;

    // A pool for objects autoreleased before the first frame; runFrame pops the pool manager after
    // each drawn frame.
    CCPoolManager::sharedPoolManager()->push();
    return true;
}

// Each owned object is released and its pointer nulled, the stats labels first.
CCDirector::~CCDirector() {
    CCLog("q2d: deallocing CCDirector %p", static_cast<void*>(this));

    releaseStatsLabels();
    if (m_pRunningScene != nullptr) {
        m_pRunningScene->release();
        m_pRunningScene = nullptr;
    }
    if (m_pNotificationNode != nullptr) {
        m_pNotificationNode->release();
        m_pNotificationNode = nullptr;
    }
    if (m_pobScenesStack != nullptr) {
        m_pobScenesStack->release();
        m_pobScenesStack = nullptr;
    }
    if (m_pScheduler != nullptr) {
        m_pScheduler->release();
        m_pScheduler = nullptr;
    }
    if (m_pActionManager != nullptr) {
        m_pActionManager->release();
        m_pActionManager = nullptr;
    }
    if (m_pTouchDispatcher != nullptr) {
        m_pTouchDispatcher->release();
        m_pTouchDispatcher = nullptr;
    }
    if (m_pKeypadDispatcher != nullptr) {
        m_pKeypadDispatcher->release();
        m_pKeypadDispatcher = nullptr;
    }
    // The accelerometer is not reference-counted here; it goes back through the seam's destroy
    // hook, and is forgotten when there is none.
    if (m_pAccelerometer != nullptr && ccEngineSeams().accelerometer.destroy) {
        ccEngineSeams().accelerometer.destroy(m_pAccelerometer);
    }
    m_pAccelerometer = nullptr;

    // Matches the push in init, then tears down the pool manager itself.
    CCPoolManager::sharedPoolManager()->pop();
    CCPoolManager::purgePoolManager();

    delete m_pLastUpdate;
    m_pLastUpdate = nullptr;
    delete[] m_pszFPS;
    m_pszFPS = nullptr;
    // Only the shared instance clears the global, so destroying another director leaves it set.
    if (s_SharedDirector == this) {
        s_SharedDirector = nullptr;
    }
}

// Reads the frame rate, the stats switch, the projection name and the texture settings from the
// configuration; an unknown name keeps the current value.
void CCDirector::setDefaultValues() {
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();

    double fps = conf->getNumber("q2d.fps", 60.0);
    // Rejects NaN, infinity, zero and negatives, so 1/fps is always a positive finite interval.
    // Example: fps 30 gives an interval of about 0.0333 seconds.
    if (!std::isfinite(fps) || fps <= 0.0) {
        CCLog("q2d: Director: invalid q2d.fps %g, using 60", fps);
        fps = 60.0;
    }
    m_dOldAnimationInterval = m_dAnimationInterval = 1.0 / fps;

    m_bDisplayStats = conf->getBool("q2d.display_fps", false);

    // Only "3d", "2d" and "custom" change m_eProjection; any other name leaves the constructor's
    // default.
    const char* projection = conf->getCString("q2d.gl.projection", "3d");
    if (projection != nullptr) {
        if (std::strcmp(projection, "3d") == 0) {
            m_eProjection = kCCDirectorProjection3D;
        } else if (std::strcmp(projection, "2d") == 0) {
            m_eProjection = kCCDirectorProjection2D;
        } else if (std::strcmp(projection, "custom") == 0) {
            m_eProjection = kCCDirectorProjectionCustom;
        }
    }

    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    const char* pixelFormat = conf->getCString("q2d.texture.pixel_format_for_png", "rgba8888");
    // Skipped entirely when the graphics seam has no setter; an unknown name sets nothing.
    if (pixelFormat != nullptr && graphics.setDefaultAlphaPixelFormat) {
        if (std::strcmp(pixelFormat, "rgba8888") == 0) {
            graphics.setDefaultAlphaPixelFormat(kPixelFormatRGBA8888);
        } else if (std::strcmp(pixelFormat, "rgba4444") == 0) {
            graphics.setDefaultAlphaPixelFormat(kPixelFormatRGBA4444);
        } else if (std::strcmp(pixelFormat, "rgba5551") == 0) {
            graphics.setDefaultAlphaPixelFormat(kPixelFormatRGB5A1);
        } else if (std::strcmp(pixelFormat, "srgba8888") == 0) {
            graphics.setDefaultAlphaPixelFormat(kPixelFormatSRGBA8888);
        }
    }

    const bool pvrAlphaPremultiplied = conf->getBool("q2d.texture.pvrv2_has_alpha_premultiplied", false);
    if (graphics.setPVRImagesHavePremultipliedAlpha) {
        graphics.setPVRImagesHavePremultipliedAlpha(pvrAlphaPremultiplied);
    }
}

// --- view and projection ---------------------------------------------------------------------

void CCDirector::setOpenGLView(CCEGLView* openGLView) {
    // Setting the same view again returns at once, so the GPU information and the configuration
    // dump below run only on a change.
    if (openGLView == m_pobOpenGLView) {
        return;
    }
    const CCViewSeam& view = ccEngineSeams().view;
    CCConfiguration* conf = CCConfiguration::sharedConfiguration();
    runHook(ccEngineSeams().graphics.gatherGPUInfo);
    conf->dumpInfo();

    // The previous view is destroyed through the seam before the new one is adopted.
    if (m_pobOpenGLView != nullptr && view.destroy) {
        view.destroy(m_pobOpenGLView);
    }
    m_pobOpenGLView = openGLView;
    // The window size in points is the view's design resolution, or zero without a view or hook;
    // zero stops the 2D and 3D projections from building matrices.
    m_obWinSizeInPoints = openGLView != nullptr && view.getDesignResolutionSize
                              ? view.getDesignResolutionSize(openGLView)
                              : CCSizeZero;
    // Runs before setGLDefaultValues, so labels are made, or marked due, for the new size.
    remakeStatsLabels();
    if (m_pobOpenGLView != nullptr) {
        setGLDefaultValues();
    }
    if (m_pobOpenGLView != nullptr && view.setTouchDelegate) {
        view.setTouchDelegate(m_pobOpenGLView, m_pTouchDispatcher);
    }
    // Runs even when the view is null, so m_pTouchDispatcher must already exist, as init ensures.
    m_pTouchDispatcher->setDispatchEvents(true);
}

void CCDirector::setGLDefaultValues() {
    setAlphaBlending(true);
    setDepthTest(false);
    // Reapplies the current projection with the new window size.
    setProjection(m_eProjection);
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    if (graphics.clearColor) {
        graphics.clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    }
}

void CCDirector::setAlphaBlending(bool on) {
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    if (graphics.blendFunc) {
        graphics.blendFunc(1u, on ? 0x0303u : 0u);
    }
}

void CCDirector::setDepthTest(bool on) {
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    if (graphics.setDepthTest) {
        graphics.setDepthTest(on);
    }
}

void CCDirector::setViewport() {
    const CCViewSeam& view = ccEngineSeams().view;
    if (m_pobOpenGLView != nullptr && view.setViewPortInPoints) {
        view.setViewPortInPoints(m_pobOpenGLView, 0.0f, 0.0f, m_obWinSizeInPoints.width, m_obWinSizeInPoints.height);
    }
}

// The 3D eye's distance from the z=0 plane grows with window height. Example: a window 320 points
// tall puts it about 276.7 points away.
float CCDirector::getZEye() const { return m_obWinSizeInPoints.height / 1.1566f; }

void CCDirector::setProjection(ccDirectorProjection projection) {
    const CCSize size = m_obWinSizeInPoints;
    // The viewport is set even when the size is zero and no matrix is built.
    setViewport();
    // Without a window there is nothing to project onto.
    const bool hasWindow = size.width > 0.0f && size.height > 0.0f;

    switch (projection) {
        case kCCDirectorProjection2D:
            if (hasWindow) {
                kmGLMatrixMode(KM_GL_PROJECTION);
                kmGLLoadIdentity();
                kmMat4 orthoMatrix;
                // One unit per point with the origin at the bottom left, and depth from -1024 to
                // 1024.
                kmMat4OrthographicProjection(&orthoMatrix, 0.0f, size.width, 0.0f, size.height, -1024.0f, 1024.0f);
                kmGLMultMatrix(&orthoMatrix);
                kmGLMatrixMode(KM_GL_MODELVIEW);
                kmGLLoadIdentity();
            }
            break;
        case kCCDirectorProjection3D:
            if (hasWindow) {
                const float zeye = getZEye();
                kmGLMatrixMode(KM_GL_PROJECTION);
                kmGLLoadIdentity();
                kmMat4 perspective;
                // A 60-degree field of view, with the far plane at twice the eye distance so that
                // z=0 lies inside it. Example: 480x320 gives aspect 1.5 and a far plane about
                // 553.3 away.
                kmMat4PerspectiveProjection(&perspective, 60.0f, size.width / size.height, 0.1f, zeye * 2.0f);
                kmGLMultMatrix(&perspective);

                kmGLMatrixMode(KM_GL_MODELVIEW);
                kmGLLoadIdentity();
                // The eye sits above the window centre and looks down -z at the centre of the z=0
                // plane.
                kmVec3 eye{size.width / 2.0f, size.height / 2.0f, zeye};
                kmVec3 center{size.width / 2.0f, size.height / 2.0f, 0.0f};
                kmVec3 up{0.0f, 1.0f, 0.0f};
                kmMat4 lookAt;
                kmMat4LookAt(&lookAt, &eye, &center, &up);
                kmGLMultMatrix(&lookAt);
            }
            break;
        case kCCDirectorProjectionCustom:
            // A custom projection is left entirely to the delegate; without one, the matrices stay
            // as they are.
            if (m_pProjectionDelegate != nullptr) {
                m_pProjectionDelegate->updateProjection();
            }
            break;
        default:
            CCLog("q2d: Director: unrecognized projection");
            break;
    }
    // Stored even for an unrecognized value, and the hook below runs in every case.
    m_eProjection = projection;
    runHook(ccEngineSeams().graphics.projectionMatrixChanged);
}

void CCDirector::reshapeProjection(const CCSize& newWindowSize) {
    if (m_pobOpenGLView != nullptr) {
        // The given size is multiplied by the content scale factor before it is stored, and
        // ignored while there is no view. Example: 480x320 at factor 2 is stored as 960x640.
        m_obWinSizeInPoints = CCSize(newWindowSize.width * m_fContentScaleFactor,
                                     newWindowSize.height * m_fContentScaleFactor);
        setProjection(m_eProjection);
    }
}

// Example: 480x320 points at factor 2 gives 960x640 pixels.
CCSize CCDirector::getWinSizeInPixels() const { return m_obWinSizeInPoints * m_fContentScaleFactor; }

CCSize CCDirector::getVisibleSize() {
    const CCViewSeam& view = ccEngineSeams().view;
    if (m_pobOpenGLView != nullptr && view.getVisibleSize) {
        return view.getVisibleSize(m_pobOpenGLView);
    }
    return CCSizeZero;
}

CCPoint CCDirector::getVisibleOrigin() {
    const CCViewSeam& view = ccEngineSeams().view;
    if (m_pobOpenGLView != nullptr && view.getVisibleOrigin) {
        return view.getVisibleOrigin(m_pobOpenGLView);
    }
    return CCPointZero;
}

namespace {

// The size that touch coordinates are measured against: the design resolution when available, else
// the director's window size.
CCSize glViewSize(CCEGLView* openGLView, const CCSize& winSize) {
    const CCViewSeam& view = ccEngineSeams().view;
    if (openGLView != nullptr && view.getDesignResolutionSize) {
        return view.getDesignResolutionSize(openGLView);
    }
    return winSize;
}

// Projection x model-view, in double precision: the 3D projection's depth range makes the
// inverse too coarse in single precision for touch positions.
using Mat4d = std::array<double, 16>;

// Reads both matrix stacks and multiplies projection by model-view in column-major order:
// product[column*4+row] is the sum over k of P[row][k] times M[k][column].
Mat4d currentTransform() {
    kmMat4 projection;
    kmMat4 modelview;
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    kmGLGetMatrix(KM_GL_MODELVIEW, &modelview);
    Mat4d product{};
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += static_cast<double>(projection.mat[k * 4 + row]) * modelview.mat[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
    return product;
}

// Gauss-Jordan with partial pivoting; false for a singular matrix.
bool invert(const Mat4d& in, Mat4d* out) {
    // An augmented 4x8 matrix: the input transposed from column-major into rows on the left, the
    // identity on the right; row operations turn the left half into identity and the right half
    // into the inverse.
    double a[4][8];
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            a[row][column] = in[column * 4 + row];
            a[row][column + 4] = row == column ? 1.0 : 0.0;
        }
    }
    for (int column = 0; column < 4; ++column) {
        int pivot = column;
        for (int row = column + 1; row < 4; ++row) {
            // Takes the row with the largest magnitude in this column, which limits rounding
            // error.
            if (std::fabs(a[row][column]) > std::fabs(a[pivot][column])) {
                pivot = row;
            }
        }
        // Only an exact zero counts as singular; a nearly singular matrix still inverts, with
        // large values.
        if (a[pivot][column] == 0.0) {
            return false;
        }
        if (pivot != column) {
            for (int k = 0; k < 8; ++k) {
                std::swap(a[pivot][k], a[column][k]);
            }
        }
        const double scale = a[column][column];
        for (int k = 0; k < 8; ++k) {
            a[column][k] /= scale;
        }
        for (int row = 0; row < 4; ++row) {
            if (row != column) {
                const double factor = a[row][column];
                for (int k = 0; k < 8; ++k) {
                    a[row][k] -= factor * a[column][k];
                }
            }
        }
    }
    // The right half is written back in column-major order.
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            (*out)[column * 4 + row] = a[row][column + 4];
        }
    }
    return true;
}

// M times (x, y, z, 1), divided by w (undivided when w is 0).
void transformCoord(const Mat4d& m, double x, double y, double z, double* outX, double* outY) {
    // Column-major: elements 12 to 15 are the translation column, multiplied by the implicit 1.
    double rx = m[0] * x + m[4] * y + m[8] * z + m[12];
    double ry = m[1] * x + m[5] * y + m[9] * z + m[13];
    const double w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // A w of 0 leaves the coordinates undivided instead of dividing by zero.
    if (w != 0.0) {
        rx /= w;
        ry /= w;
    }
    *outX = rx;
    *outY = ry;
}

}  // namespace

// Maps a touch point, with its origin at the top left and y down, into world coordinates by
// inverting projection times model-view. It returns the input unchanged when there is no usable
// size or the matrix is singular.
CCPoint CCDirector::convertToGL(const CCPoint& uiPoint) {
    const CCSize glSize = glViewSize(m_pobOpenGLView, m_obWinSizeInPoints);
    if (!(glSize.width > 0.0f) || !(glSize.height > 0.0f)) {
        return uiPoint;
    }
    const Mat4d transform = currentTransform();
    Mat4d transformInv;
    if (!invert(transform, &transformInv)) {
        CCLog("q2d: Director: convertToGL: the projection cannot be inverted");
        return uiPoint;
    }
    // The z of the screen plane, in clip space.
    const double zClip = transform[14] / transform[15];
    double x = 0.0;
    double y = 0.0;
    // Normalized device coordinates from the touch: x runs from 0..width to -1..1, and y is
    // flipped so that the top is 1. Example: on 480x320, (240, 80) becomes (0, 0.5).
    transformCoord(transformInv, 2.0 * uiPoint.x / glSize.width - 1.0, 1.0 - 2.0 * uiPoint.y / glSize.height, zClip,
                   &x, &y);
    return CCPoint(static_cast<float>(x), static_cast<float>(y));
}

// The reverse of convertToGL: a world point at z=0 is projected to device coordinates and then to
// UI coordinates with y down. Example: device (0, 0.5) on 480x320 gives (240, 80).
CCPoint CCDirector::convertToUI(const CCPoint& glPoint) {
    const CCSize glSize = glViewSize(m_pobOpenGLView, m_obWinSizeInPoints);
    const Mat4d transform = currentTransform();
    double clipX = 0.0;
    double clipY = 0.0;
    transformCoord(transform, glPoint.x, glPoint.y, 0.0, &clipX, &clipY);
    return CCPoint(static_cast<float>(glSize.width * (clipX * 0.5 + 0.5)),
                   static_cast<float>(glSize.height * (-clipY * 0.5 + 0.5)));
}

void CCDirector::setContentScaleFactor(float scaleFactor) {
    // Only a change remakes the stats labels.
    if (scaleFactor != m_fContentScaleFactor) {
        m_fContentScaleFactor = scaleFactor;
        remakeStatsLabels();
    }
}

// --- owned objects ---------------------------------------------------------------------------

CCScheduler* CCDirector::getScheduler() { return m_pScheduler; }

void CCDirector::setScheduler(CCScheduler* scheduler) {
    // The new scheduler is retained before the old one is released, and passing the current one
    // returns early.
    if (scheduler == m_pScheduler) {
        return;
    }
    if (scheduler != nullptr) {
        scheduler->retain();
    }
    if (m_pScheduler != nullptr) {
        m_pScheduler->release();
    }
    m_pScheduler = scheduler;
}

CCActionManager* CCDirector::getActionManager() { return m_pActionManager; }

void CCDirector::setActionManager(CCActionManager* actionManager) {
    if (actionManager == m_pActionManager) {
        return;
    }
    if (actionManager != nullptr) {
        actionManager->retain();
    }
    if (m_pActionManager != nullptr) {
        m_pActionManager->release();
    }
    m_pActionManager = actionManager;
}

CCTouchDispatcher* CCDirector::getTouchDispatcher() { return m_pTouchDispatcher; }

void CCDirector::setTouchDispatcher(CCTouchDispatcher* touchDispatcher) {
    // Retains before releasing, so passing the current dispatcher keeps it alive.
    if (touchDispatcher != nullptr) {
        touchDispatcher->retain();
    }
    if (m_pTouchDispatcher != nullptr) {
        m_pTouchDispatcher->release();
    }
    m_pTouchDispatcher = touchDispatcher;
}

CCKeypadDispatcher* CCDirector::getKeypadDispatcher() { return m_pKeypadDispatcher; }

void CCDirector::setKeypadDispatcher(CCKeypadDispatcher* keypadDispatcher) {
    if (keypadDispatcher != nullptr) {
        keypadDispatcher->retain();
    }
    if (m_pKeypadDispatcher != nullptr) {
        m_pKeypadDispatcher->release();
    }
    m_pKeypadDispatcher = keypadDispatcher;
}

CCAccelerometer* CCDirector::getAccelerometer() { return m_pAccelerometer; }

void CCDirector::setAccelerometer(CCAccelerometer* accelerometer) {
    // The accelerometer is not retained: the director takes it over, destroys the old one through
    // the seam, and destroys the new one in its destructor.
    if (m_pAccelerometer != accelerometer) {
        if (m_pAccelerometer != nullptr && ccEngineSeams().accelerometer.destroy) {
            ccEngineSeams().accelerometer.destroy(m_pAccelerometer);
        }
        m_pAccelerometer = accelerometer;
    }
}

float CCDirector::getDeltaTime() { return m_fDeltaTime; }

// Visited after the running scene each frame, so it draws on top; it stays retained until replaced
// or until the director is destroyed.
void CCDirector::setNotificationNode(CCNode* node) {
    if (node != nullptr) {
        node->retain();
    }
    if (m_pNotificationNode != nullptr) {
        m_pNotificationNode->release();
    }
    m_pNotificationNode = node;
}

// --- frames ----------------------------------------------------------------------------------

float CCDirector::imguiFrameTime(float deltaTime) {
    // Clamps to 0.0001 seconds, so Dear ImGui never gets the zero delta of a first, resumed or
    // skipped frame.
    return deltaTime > kMinImGuiFrameTime ? deltaTime : kMinImGuiFrameTime;
}

// A frameTime of -1 means the wall-clock time since the last update is measured; any other value
// is taken as given. The result is then clamped: zero, negative or NaN becomes 0, and anything
// above 0.2 s becomes 1/60 s.
void CCDirector::calculateDeltaTime(float frameTime) {
    cc_timeval now;
    if (CCTime::gettimeofdayQ2d(&now, nullptr) != 0) {
        CCLog("error in gettimeofday");
        m_fDeltaTime = 0.0f;
        // m_pLastUpdate stays untouched, so the next successful call measures from the last good
        // time.
        return;
    }

    // A one-shot zero, cleared after use; the last-update time is still restamped below.
    if (m_bNextDeltaTimeZero) {
        m_fDeltaTime = 0.0f;
        m_bNextDeltaTimeZero = false;
    } else if (frameTime == -1.0f) {
        // Seconds and microseconds are subtracted separately in double, and a negative microsecond
        // part is offset by the seconds. Example: from 10.9 s to 11.1 s gives 1 + (100000 -
        // 900000) / 1e6 = 0.2.
        const double seconds = static_cast<double>(now.tv_sec) - static_cast<double>(m_pLastUpdate->tv_sec);
        const double micros = static_cast<double>(now.tv_usec) - static_cast<double>(m_pLastUpdate->tv_usec);
        m_fDeltaTime = static_cast<float>(seconds + micros / 1000000.0);
    } else {
        m_fDeltaTime = frameTime;
    }
    // A clock that went backwards, or a caller's negative or broken frame time, gives the game
    // no time at all rather than negative time.
    if (!(m_fDeltaTime > 0.0f)) {
        m_fDeltaTime = 0.0f;
    }
    if (m_fDeltaTime > kMaxFrameTime) {
        m_fDeltaTime = kDefaultFrameTime;
    }
    *m_pLastUpdate = now;
}

// One frame, in a fixed order: the scheduler updates before the scene switch. A scene set during
// the update is entered in this same frame but gets its first update in the next one.
void CCDirector::drawScene(float frameTime) {
    calculateDeltaTime(frameTime);

    const CCViewSeam& view = ccEngineSeams().view;
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    if (m_pobOpenGLView != nullptr && view.newFrame) {
        view.newFrame(m_pobOpenGLView);
    }
    if (graphics.imguiNewFrame) {
        graphics.imguiNewFrame(m_obWinSizeInPoints, imguiFrameTime(m_fDeltaTime));
    }

    // While paused, the scene is still drawn; only scheduled updates and actions stop.
    if (!m_bPaused) {
        m_pScheduler->update(m_fDeltaTime);
    }

    // The projection is rebuilt every frame from the current window size, so matrix changes do not
    // carry over from the last frame.
    setProjection(m_eProjection);
    runHook(graphics.clearBuffers);

    if (m_pNextScene != nullptr) {
        setNextScene();
    }

    // The push and pop around drawing keep the nodes' transforms out of the next frame's
    // model-view.
    kmGLPushMatrix();
    if (m_pRunningScene != nullptr) {
        m_pRunningScene->visit();
    }
    if (m_pNotificationNode != nullptr) {
        m_pNotificationNode->visit();
    }
    if (m_bDisplayStats) {
        showStats();
    }
    runHook(graphics.imguiRender);
    kmGLPopMatrix();

    // Counts every drawn frame, paused or not.
    m_uTotalFrames++;

    if (m_pobOpenGLView != nullptr && view.swapBuffers) {
        view.swapBuffers(m_pobOpenGLView);
    }

    // Measures from the time that calculateDeltaTime stamped, so the result covers this frame's
    // update and drawing but not the wait between frames.
    if (m_bDisplayStats) {
        cc_timeval now;
        if (CCTime::gettimeofdayQ2d(&now, nullptr) == 0) {
            m_fSecondsPerFrame = static_cast<float>((static_cast<double>(now.tv_sec) - m_pLastUpdate->tv_sec) +
                                                    (static_cast<double>(now.tv_usec) - m_pLastUpdate->tv_usec) /
                                                        1000000.0);
        }
    }
}

// --- pause -----------------------------------------------------------------------------------

void CCDirector::pause() {
    if (m_bPaused) {
        return;
    }
    // Keeps the running interval for resume; a second pause returns early, so it does not
    // overwrite that interval with 0.25.
    m_dOldAnimationInterval = m_dAnimationInterval;
    // Four frames a second: the main loop paces itself while nothing moves.
    setAnimationInterval(1.0 / 4.0);
    m_bPaused = true;
}

void CCDirector::resume() {
    if (!m_bPaused) {
        return;
    }
    setAnimationInterval(m_dOldAnimationInterval);
    // Restamps the last update so the paused span is not measured as one huge delta.
    if (CCTime::gettimeofdayQ2d(m_pLastUpdate, nullptr) != 0) {
        CCLog("q2d: Director: Error in gettimeofday");
    }
    m_bPaused = false;
    m_fDeltaTime = 0.0f;
}

// --- scene stack -----------------------------------------------------------------------------

void CCDirector::runWithScene(CCScene* scene) {
    // Needs a scene and no running scene; the scene only becomes running at the next drawScene,
    // through the m_pNextScene that pushScene sets.
    if (scene == nullptr) {
        CCLog("q2d: Director: runWithScene: the scene is null");
        return;
    }
    if (m_pRunningScene != nullptr) {
        CCLog("q2d: Director: runWithScene: a scene is already running");
        return;
    }
    pushScene(scene);
    startRunning();
}

void CCDirector::pushScene(CCScene* scene) {
    if (scene == nullptr) {
        CCLog("q2d: Director: pushScene: the scene is null");
        return;
    }
    // The covered scene gets its exit calls but no cleanup, so its actions and schedules wait for
    // its return.
    m_bSendCleanupToScene = false;
    // The scene is added to the stack; setNextScene takes the director's own retain once the scene
    // runs.
    m_pobScenesStack->addObject(scene);
    m_pNextScene = scene;
}

void CCDirector::replaceScene(CCScene* scene) {
    if (scene == nullptr) {
        CCLog("q2d: Director: replaceScene: the scene is null");
        return;
    }
    const unsigned int count = m_pobScenesStack->count();
    // An empty stack has no top to replace, so the call acts as a push.
    if (count == 0) {
        CCLog("q2d: Director: replaceScene: no scene to replace, pushing it");
        pushScene(scene);
        return;
    }
    // The replaced scene is cleaned up as it exits.
    m_bSendCleanupToScene = true;
    // Example: with three scenes, index 2 is swapped and the two below are untouched.
    m_pobScenesStack->replaceObjectAtIndex(count - 1, scene);
    m_pNextScene = scene;
}

void CCDirector::popScene() {
    if (m_pobScenesStack->count() == 0) {
        CCLog("q2d: Director: popScene: no scene to pop");
        return;
    }
    // The top leaves the stack here but keeps running until setNextScene switches away from it.
    m_pobScenesStack->removeLastObject();
    const unsigned int count = m_pobScenesStack->count();
    if (count == 0) {
        // The popped scene may have been the next one; it is gone now.
        m_pNextScene = nullptr;
        end();
    } else {
        // The outgoing scene is cleaned up and the one below becomes next. Example: popping from a
        // depth of 3 leaves 2 scenes and makes index 1 next.
        m_bSendCleanupToScene = true;
        m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->objectAtIndex(count - 1));
    }
}

void CCDirector::popToRootScene() { popToSceneStackLevel(1); }

// The level counts the scenes kept from the bottom: 0 ends the director, 1 keeps the root, and a
// level at or above the depth does nothing. Example: at depth 4, level 1 removes three scenes.
void CCDirector::popToSceneStackLevel(int level) {
    if (level < 0) {
        CCLog("q2d: Director: popToSceneStackLevel: invalid level %d", level);
        return;
    }
    if (level == 0) {
        m_pNextScene = nullptr;
        end();
        return;
    }
    unsigned int count = m_pobScenesStack->count();
    if (static_cast<unsigned int>(level) >= count) {
        return;
    }
    while (count > static_cast<unsigned int>(level)) {
        auto* current = static_cast<CCScene*>(m_pobScenesStack->lastObject());
        // Only a scene that is still running gets exit calls; every removed scene is cleaned up.
        if (current->isRunning()) {
            current->onExitTransitionDidStart();
            current->onExit();
        }
        current->cleanup();
        m_pobScenesStack->removeLastObject();
        --count;
    }
    m_pNextScene = static_cast<CCScene*>(m_pobScenesStack->lastObject());
    // Cleanup was already done in the loop, so it is not sent again by the switch.
    m_bSendCleanupToScene = false;
}

unsigned int CCDirector::getSceneStackDepth() const { return m_pobScenesStack->count(); }

// Switches to m_pNextScene from drawScene. The running scene is exited unless the new one is a
// transition, and the new one is entered unless the old one was a transition. Example: going A to
// transition T to B, T's switch skips A's exit and B's switch skips B's enter.
void CCDirector::setNextScene() {
    if (m_pNextScene == nullptr) {
        return;
    }
    const bool runningIsTransition = dynamic_cast<CCTransitionScene*>(m_pRunningScene) != nullptr;
    const bool newIsTransition = dynamic_cast<CCTransitionScene*>(m_pNextScene) != nullptr;

    // A transition sends the outgoing scene's exit itself.
    if (!newIsTransition && m_pRunningScene != nullptr) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        if (m_bSendCleanupToScene) {
            m_pRunningScene->cleanup();
        }
    }
    if (m_pRunningScene != nullptr) {
        // Drops the director's own retain on the outgoing scene; the new scene is retained below.
        m_pRunningScene->release();
    }
    m_pRunningScene = m_pNextScene;
    m_pNextScene->retain();
    m_pNextScene = nullptr;

    if (!runningIsTransition && m_pRunningScene != nullptr) {
        m_pRunningScene->onEnter();
        m_pRunningScene->onEnterTransitionDidFinish();
    }
}

// --- ending ----------------------------------------------------------------------------------

void CCDirector::end() {
    // A second call does nothing; the purge itself happens at the next runFrame, not here.
    if (m_bEnding) {
        return;
    }
    m_bPurgeDirecotorInNextLoop = true;
    m_bEnding = true;
    // The application hooks, when present, are told before the purge.
    if (CCApplicationHooks* application = CCApplicationHooks::shared()) {
        application->onApplicationEnding();
    }
}

void CCDirector::purgeCachedData() {
    const CCCachePurgeSeam& purges = ccEngineSeams().purges;
    runHook(purges.bitmapFontConfigurations);
    // The sprite frames and unused textures are purged only while a view is set.
    if (m_pobOpenGLView != nullptr) {
        runHook(purges.spriteFrameCache);
        runHook(purges.removeUnusedTextures);
    }
    runHook(purges.fileUtilsCachedEntries);
}

// Reached from runFrame after end. It stops all schedules and touch delegates, exits and cleans up
// every scene, purges the caches and ends the view, then drops the director's own reference.
void CCDirector::purgeDirector() {
    m_pScheduler->unscheduleAll();
    m_pTouchDispatcher->removeAllDelegates();

    if (m_pRunningScene != nullptr) {
        m_pRunningScene->onExitTransitionDidStart();
        m_pRunningScene->onExit();
        m_pRunningScene->cleanup();
    }
    // The scenes waiting below heard their exit when they were covered; their actions still hold
    // them (and the action manager), so they are cleaned up too or they would never be freed.
    for (unsigned int i = 0; i < m_pobScenesStack->count(); ++i) {
        auto* scene = static_cast<CCScene*>(m_pobScenesStack->objectAtIndex(i));
        if (scene != m_pRunningScene) scene->cleanup();
    }
    // Releases the retain that setNextScene took on the running scene.
    if (m_pRunningScene != nullptr) m_pRunningScene->release();
    m_pRunningScene = nullptr;
    m_pNextScene = nullptr;
    m_pobScenesStack->removeAllObjects();

    // Marks the display link invalid, so runFrame stops drawing.
    stopRunning();
    releaseStatsLabels();

    const CCCachePurgeSeam& purges = ccEngineSeams().purges;
    runHook(purges.bitmapFontConfigurations);
    runHook(purges.drawPrimitives);
    runHook(purges.animationCache);
    runHook(purges.spriteFrameCache);
    runHook(purges.textureCache);
    runHook(purges.shaderCache);
    runHook(purges.fileUtils);
    // The configuration and the notification center are purged directly, the rest through optional
    // hooks.
    CCConfiguration::purgeConfiguration();
    runHook(purges.userDefault);
    CCNotificationCenter::purgeNotificationCenter();
    runHook(ccEngineSeams().graphics.invalidateStateCache);

    if (m_pobOpenGLView != nullptr) {
        const CCViewSeam& view = ccEngineSeams().view;
        if (view.end) {
            view.end(m_pobOpenGLView);
        }
        // Nulled so that nothing draws into the ended view afterwards.
        m_pobOpenGLView = nullptr;
    }

    // The director goes last; nothing may touch it after this.
    release();
}

// --- statistics ------------------------------------------------------------------------------

void CCDirector::releaseStatsLabels() {
    // Each label is released and nulled, so a second call finds nulls and does nothing.
    for (CCNode** label : {&m_pFPSLabel, &m_pSPFLabel, &m_pDrawsLabel}) {
        if (*label != nullptr) {
            (*label)->release();
            *label = nullptr;
        }
    }
}

// With stats on, the labels are rebuilt at once. With stats off, a complete set of old labels is
// dropped, and m_bStatsLabelsDue makes showStats build new ones if it runs later.
void CCDirector::remakeStatsLabels() {
    if (m_bDisplayStats) {
        m_bStatsLabelsDue = false;
        createStatsLabel();
        return;
    }
    // Labels made for the old view or scale would show wrong: they go now, the new ones later.
    if (m_pFPSLabel != nullptr && m_pSPFLabel != nullptr && m_pDrawsLabel != nullptr) {
        releaseStatsLabels();
        runHook(ccEngineSeams().graphics.removeStatsTexture);
        runHook(ccEngineSeams().purges.fileUtilsCachedEntries);
    }
    m_bStatsLabelsDue = true;
}

void CCDirector::createStatsLabel() {
    const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    // Old labels are replaced only when all three exist.
    if (m_pFPSLabel != nullptr && m_pSPFLabel != nullptr && m_pDrawsLabel != nullptr) {
        releaseStatsLabels();
        runHook(graphics.removeStatsTexture);
        runHook(ccEngineSeams().purges.fileUtilsCachedEntries);
    }
    if (!graphics.createStatsLabels) {
        return;
    }
    CCNode* labels[3] = {nullptr, nullptr, nullptr};
    // All three or none: a partial result is released and nothing is stored, so the pointers stay
    // null and showStats draws no labels.
    if (!graphics.createStatsLabels(labels) || labels[0] == nullptr || labels[1] == nullptr ||
        labels[2] == nullptr) {
        CCLog("%s", "Fails: init fps_images");
        for (CCNode* label : labels) {
            if (label != nullptr) {
                label->release();
            }
        }
        return;
    }
    m_pFPSLabel = labels[0];
    m_pSPFLabel = labels[1];
    m_pDrawsLabel = labels[2];

    const CCViewSeam& view = ccEngineSeams().view;
    const float designHeight = m_pobOpenGLView != nullptr && view.getDesignResolutionSize
                                   ? view.getDesignResolutionSize(m_pobOpenGLView).height
                                   : m_obWinSizeInPoints.height;
    // Scales the labels against a design 320 points tall. Example: a height of 640 gives factor 2
    // and places the labels 0, 34 and 68 points above the visible origin.
    const float factor = designHeight / 320.0f;
    m_pFPSLabel->setScale(factor);
    m_pSPFLabel->setScale(factor);
    m_pDrawsLabel->setScale(factor);

    const CCPoint origin = getVisibleOrigin();
    m_pDrawsLabel->setPosition(origin + CCPoint(0.0f, 34.0f * factor));
    m_pSPFLabel->setPosition(origin + CCPoint(0.0f, 17.0f * factor));
    m_pFPSLabel->setPosition(origin);
}

void CCDirector::showStats() {
    if (m_bStatsLabelsDue) {
        // Once: a failure is logged and not tried again every frame.
        m_bStatsLabelsDue = false;
        createStatsLabel();
    }
    // Frames and time accumulate even without labels, so the first average covers everything since
    // the last reset.
    m_uFrames++;
    m_fAccumDt += m_fDeltaTime;

    const bool haveLabels = m_pFPSLabel != nullptr && m_pSPFLabel != nullptr && m_pDrawsLabel != nullptr;
    if (haveLabels) {
        const CCGraphicsSeam& graphics = ccEngineSeams().graphics;
        // The text is refreshed only after more than half a second has built up; in between, the
        // same labels are drawn again.
        if (m_fAccumDt > kStatsInterval) {
            auto setText = [&graphics](CCNode* label, const char* text) {
                if (graphics.setStatsLabelString) {
                    graphics.setStatsLabelString(label, text);
                }
            };
            // One buffer serves all three labels in turn, so each label's text must be taken
            // before the next snprintf overwrites it.
            std::snprintf(m_pszFPS, kStatsTextSize, "%.6f", m_fSecondsPerFrame);
            setText(m_pSPFLabel, m_pszFPS);

            // An average over the interval, not this frame's rate. Example: 31 frames in 0.51 s
            // reads 60.8.
            m_fFrameRate = static_cast<float>(m_uFrames) / m_fAccumDt;
            m_uFrames = 0;
            m_fAccumDt = 0.0f;

            std::snprintf(m_pszFPS, kStatsTextSize, "%.1f", m_fFrameRate);
            setText(m_pFPSLabel, m_pszFPS);
            // Pads the draw count to a width of 4, so 12 prints as "  12".
            std::snprintf(m_pszFPS, kStatsTextSize, "%4lu", static_cast<unsigned long>(g_uNumberOfDraws));
            setText(m_pDrawsLabel, m_pszFPS);
        }
        m_pDrawsLabel->visit();
        m_pFPSLabel->visit();
        m_pSPFLabel->visit();
    }
    // Reset every frame, with or without labels, so the label shows a single frame's count.
    g_uNumberOfDraws = 0;
}

// --- CCDisplayLinkDirector -------------------------------------------------------------------

void CCDisplayLinkDirector::setAnimationInterval(double interval) {
    // The interval is always stored; the application is told of it only while running.
    m_dAnimationInterval = interval;
    if (!m_bInvalid) {
        stopRunning();
        startRunning();
    }
}

// Only a flag, which runFrame checks before drawing.
void CCDisplayLinkDirector::stopRunning() { m_bInvalid = true; }

void CCDisplayLinkDirector::startRunning() {
    // Restamps the last update so that the first frame after starting does not count the stopped
    // time.
    if (CCTime::gettimeofdayQ2d(m_pLastUpdate, nullptr) != 0) {
        CCLog("q2d: DisplayLinkDirector: Error on gettimeofday");
    }
    m_bInvalid = false;
    if (CCApplicationHooks* application = CCApplicationHooks::shared()) {
        application->setAnimationInterval(m_dAnimationInterval);
    }
}

// Does either the pending purge or one drawn frame, never both. A purge releases the director, so
// nothing may use it afterwards.
void CCDisplayLinkDirector::runFrame(float frameTime) {
    if (m_bPurgeDirecotorInNextLoop) {
        m_bPurgeDirecotorInNextLoop = false;
        purgeDirector();
    } else if (!m_bInvalid) {
        drawScene(frameTime);
        // Releases what was autoreleased during the frame.
        CCPoolManager::sharedPoolManager()->pop();
    }
}

}  // namespace q2d
