#pragma once
// The script-engine registry. The program installs no engine, so every scripted path stays
// silent; the entries exist so that nodes, layers and the scheduler keep their hooks.
#include "engine/base/CCObject.h"

namespace q2d {

class CCLayer;
class CCNode;
class CCSet;
class CCTimer;
class CCTouch;
struct CCAcceleration;

enum ccScriptType { kScriptTypeNone = 0, kScriptTypeLua = 1, kScriptTypeJavascript = 2 };

// Node events sent to an installed engine.
enum {
    kCCNodeOnEnter = 0,
    kCCNodeOnExit = 1,
    kCCNodeOnEnterTransitionDidFinish = 2,
    kCCNodeOnExitTransitionDidStart = 3,
    kCCNodeOnCleanup = 4,
};

// Touch events sent to an installed engine.
enum { kCCTouchBegan = 0, kCCTouchMoved = 1, kCCTouchEnded = 2, kCCTouchCancelled = 3 };

class CCScriptEngineProtocol {
public:
    virtual ~CCScriptEngineProtocol() = default;
    virtual ccScriptType getScriptType() { return kScriptTypeNone; }
    virtual void removeScriptHandler(int handler) {}
    virtual int executeNodeEvent(CCNode* node, int action) { return 0; }
    // A timer's or a node's update handler.
    virtual int executeSchedule(int handler, float dt, CCNode* node) { return 0; }
    virtual int executeLayerTouchEvent(CCLayer* layer, int eventType, CCTouch* touch) { return 0; }
    virtual int executeLayerTouchesEvent(CCLayer* layer, int eventType, CCSet* touches) { return 0; }
    virtual int executeAccelerometerEvent(CCLayer* layer, CCAcceleration* acceleration) { return 0; }
    virtual int executeLayerKeypadEvent(CCLayer* layer, int eventType) { return 0; }
    // A menu item was activated.
    virtual int executeMenuItemEvent(CCNode* menuItem) { return 0; }
    // True when the engine takes over the failed assertion.
    virtual bool handleAssert(const char* message) { return false; }
};

class CCScriptEngineManager {
public:
    ~CCScriptEngineManager();

    // Made without an engine on first use.
    static CCScriptEngineManager* sharedManager();
    static void purgeSharedManager();

    CCScriptEngineProtocol* getScriptEngine() const { return m_pScriptEngine; }
    // Takes ownership; the previous engine is deleted.
    void setScriptEngine(CCScriptEngineProtocol* scriptEngine);
    void removeScriptEngine();

private:
    CCScriptEngineManager() = default;

    CCScriptEngineProtocol* m_pScriptEngine = nullptr;
};

// The installed engine, or null. Never creates the manager.
CCScriptEngineProtocol* ccInstalledScriptEngine();

// True only when an engine is installed and takes the message.
bool cc_assert_script_compatible(const char* msg);

class CCScriptHandlerEntry : public CCObject {
public:
    static CCScriptHandlerEntry* create(int handler);
    // Asks the installed engine to drop a non-zero handler.
    ~CCScriptHandlerEntry() override;

    int getHandler() const { return m_nHandler; }
    int getEntryId() const { return m_nEntryId; }

protected:
    explicit CCScriptHandlerEntry(int handler);

    int m_nHandler;
    int m_nEntryId;
};

class CCSchedulerScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCSchedulerScriptHandlerEntry* create(int handler, float interval, bool paused);
    ~CCSchedulerScriptHandlerEntry() override;

    CCTimer* getTimer() const { return m_pTimer; }
    bool isPaused() const { return m_bPaused; }
    void markedForDeletion() { m_bMarkedForDeletion = true; }
    bool isMarkedForDeletion() const { return m_bMarkedForDeletion; }

private:
    explicit CCSchedulerScriptHandlerEntry(int handler);
    bool init(float interval, bool paused);

    CCTimer* m_pTimer;
    bool m_bPaused;
    bool m_bMarkedForDeletion;
};

class CCTouchScriptHandlerEntry : public CCScriptHandlerEntry {
public:
    static CCTouchScriptHandlerEntry* create(int handler, bool isMultiTouches, int priority, bool swallowsTouches);

    bool isMultiTouches() const { return m_bIsMultiTouches; }
    int getPriority() const { return m_nPriority; }
    bool getSwallowsTouches() const { return m_bSwallowsTouches; }

private:
    explicit CCTouchScriptHandlerEntry(int handler);

    bool m_bIsMultiTouches;
    int m_nPriority;
    bool m_bSwallowsTouches;
};

}  // namespace q2d
