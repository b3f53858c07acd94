#pragma once
// The engine's central singleton: the scene stack and the running scene, the scheduler, the
// action manager and the input dispatchers; it measures the frame time and draws one frame per
// main-loop step. Main thread only.
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/CCTime.h"

namespace q2d {

class CCAccelerometer;
class CCActionManager;
class CCArray;
class CCEGLView;
class CCKeypadDispatcher;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

enum ccDirectorProjection : int {
    kCCDirectorProjection2D = 0,
    kCCDirectorProjection3D = 1,
    kCCDirectorProjectionCustom = 2,
    kCCDirectorProjectionDefault = kCCDirectorProjection3D,
};

// Asked for the projection when the director's projection is custom.
class CCDirectorDelegate {
public:
    virtual ~CCDirectorDelegate() = default;
    virtual void updateProjection() = 0;
};

// Draw calls of the current frame, shown by the statistics.
extern unsigned int g_uNumberOfDraws;

class CCDirector : public CCObject {
public:
    CCDirector();
    ~CCDirector() override;

    // Made (a CCDisplayLinkDirector) and initialised on first call.
    static CCDirector* sharedDirector();
    static bool sharedDirectorExists();

    virtual bool init();
    virtual void setAnimationInterval(double interval) = 0;
    virtual void stopRunning() = 0;
    virtual void startRunning() = 0;
    // One main-loop step; a frame time of -1 means "measure it".
    virtual void runFrame(float frameTime) = 0;

    virtual CCScheduler* getScheduler();
    virtual void setScheduler(CCScheduler* scheduler);
    virtual CCActionManager* getActionManager();
    virtual void setActionManager(CCActionManager* actionManager);
    virtual CCTouchDispatcher* getTouchDispatcher();
    virtual void setTouchDispatcher(CCTouchDispatcher* touchDispatcher);
    virtual CCKeypadDispatcher* getKeypadDispatcher();
    virtual void setKeypadDispatcher(CCKeypadDispatcher* keypadDispatcher);
    virtual CCAccelerometer* getAccelerometer();
    virtual void setAccelerometer(CCAccelerometer* accelerometer);
    virtual float getDeltaTime();

    // Reads the engine's configuration values.
    void setDefaultValues();

    CCScene* getRunningScene() { return m_pRunningScene; }
    double getAnimationInterval() const { return m_dAnimationInterval; }
    bool isDisplayStats() const { return m_bDisplayStats; }
    void setDisplayStats(bool displayStats) { m_bDisplayStats = displayStats; }
    float getSecondsPerFrame() const { return m_fSecondsPerFrame; }
    float getFrameRate() const { return m_fFrameRate; }
    CCEGLView* getOpenGLView() { return m_pobOpenGLView; }
    void setOpenGLView(CCEGLView* openGLView);
    bool isNextDeltaTimeZero() const { return m_bNextDeltaTimeZero; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { m_bNextDeltaTimeZero = nextDeltaTimeZero; }
    bool isPaused() const { return m_bPaused; }
    bool isEnding() const { return m_bEnding; }
    unsigned int getTotalFrames() const { return m_uTotalFrames; }
    ccDirectorProjection getProjection() const { return m_eProjection; }
    void setProjection(ccDirectorProjection projection);
    // The distance of the 3D projection's eye from the screen.
    float getZEye() const;
    void setViewport();
    bool isSendCleanupToScene() const { return m_bSendCleanupToScene; }
    CCNode* getNotificationNode() { return m_pNotificationNode; }
    void setNotificationNode(CCNode* node);
    CCDirectorDelegate* getDelegate() const { return m_pProjectionDelegate; }
    void setDelegate(CCDirectorDelegate* delegate) { m_pProjectionDelegate = delegate; }

    CCSize getWinSize() const { return m_obWinSizeInPoints; }
    // The view sets it to its design resolution size.
    void setWinSizeInPoints(const CCSize& size) { m_obWinSizeInPoints = size; }
    CCSize getWinSizeInPixels() const;
    CCSize getVisibleSize();
    CCPoint getVisibleOrigin();
    // Between the view's coordinates (origin top left) and GL coordinates (origin bottom left).
    CCPoint convertToGL(const CCPoint& uiPoint);
    CCPoint convertToUI(const CCPoint& glPoint);

    // --- scene stack --------------------------------------------------------------------------
    void runWithScene(CCScene* scene);
    void pushScene(CCScene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    void replaceScene(CCScene* scene);
    unsigned int getSceneStackDepth() const;
    // Makes the next scene the running one (the start of a frame's drawing).
    void setNextScene();

    // Ends the director at the next main-loop step; the application's ending hook runs now.
    void end();
    // Frames are still drawn while paused, but the scheduler does not run.
    void pause();
    void resume();

    // One frame: the frame time, the scheduler, the projection, the scene.
    void drawScene(float frameTime);
    // The frame time for frameTime (-1: measured since the last update).
    void calculateDeltaTime(float frameTime);

    void purgeCachedData();
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void reshapeProjection(const CCSize& newWindowSize);
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return m_fContentScaleFactor; }

    // The frame time handed to Dear ImGui, which refuses anything that is not above 0.
    static float imguiFrameTime(float deltaTime);

protected:
    // Releases the scenes and everything the engine caches, ends the view and releases the
    // director.
    void purgeDirector();
    void showStats();
    void createStatsLabel();
    // The labels are made again for a new view or scale: at once while the statistics show,
    // otherwise when they first do (their texture costs the start-up a GL upload).
    void remakeStatsLabels();
    void releaseStatsLabels();

    CCScheduler* m_pScheduler;
    CCActionManager* m_pActionManager;
    CCTouchDispatcher* m_pTouchDispatcher;
    CCKeypadDispatcher* m_pKeypadDispatcher;
    CCAccelerometer* m_pAccelerometer;
    float m_fDeltaTime;
    bool m_bPurgeDirecotorInNextLoop;
    bool m_bEnding;
    CCEGLView* m_pobOpenGLView;
    double m_dAnimationInterval;
    double m_dOldAnimationInterval;
    bool m_bLandscape;
    bool m_bDisplayStats;
    float m_fAccumDt;
    float m_fFrameRate;
    CCNode* m_pFPSLabel;
    CCNode* m_pSPFLabel;
    CCNode* m_pDrawsLabel;
    bool m_bStatsLabelsDue;
    bool m_bPaused;
    unsigned int m_uTotalFrames;
    unsigned int m_uFrames;
    float m_fSecondsPerFrame;
    CCScene* m_pRunningScene;
    CCScene* m_pNextScene;
    bool m_bSendCleanupToScene;
    CCArray* m_pobScenesStack;
    cc_timeval* m_pLastUpdate;
    bool m_bNextDeltaTimeZero;
    ccDirectorProjection m_eProjection;
    CCSize m_obWinSizeInPoints;
    float m_fContentScaleFactor;
    char* m_pszFPS;
    CCNode* m_pNotificationNode;
    CCDirectorDelegate* m_pProjectionDelegate;
};

// The one concrete director: adds the start and stop of the animation.
class CCDisplayLinkDirector : public CCDirector {
public:
    CCDisplayLinkDirector() : m_bInvalid(false) {}

    void setAnimationInterval(double interval) override;
    void stopRunning() override;
    void startRunning() override;
    void runFrame(float frameTime) override;

    // True while the animation is stopped.
    bool isInvalid() const { return m_bInvalid; }

protected:
    bool m_bInvalid;
};

}  // namespace q2d
