/*
 * Keeps one lazily created manager that owns at most one script engine, and the handler entries
 * that nodes, layers and the scheduler hold. Each entry takes the next id from a counter shared by
 * all entry kinds. When an entry is destroyed it asks the installed engine, if any, to drop its
 * handler. A scheduler entry also owns a CCTimer built from its handler and interval, and releases
 * that timer when it is destroyed.
 */
#include "engine/nodes/CCScriptSupport.h"

#include "engine/nodes/CCScheduler.h"

namespace q2d {

namespace {
CCScriptEngineManager* s_pSharedScriptEngineManager = nullptr;
// Pre-incremented in the entry constructor, so the first id handed out is 1. One counter serves
// touch, scheduler and plain entries alike.
int s_nNextEntryId = 0;
}  // namespace

CCScriptEngineManager::~CCScriptEngineManager() { removeScriptEngine(); }

CCScriptEngineManager* CCScriptEngineManager::sharedManager() {
    if (s_pSharedScriptEngineManager == nullptr) {
        s_pSharedScriptEngineManager = new CCScriptEngineManager();
    }
    return s_pSharedScriptEngineManager;
}

void CCScriptEngineManager::purgeSharedManager() {
    delete s_pSharedScriptEngineManager;
    s_pSharedScriptEngineManager = nullptr;
}

void CCScriptEngineManager::setScriptEngine(CCScriptEngineProtocol* scriptEngine) {
    // Without this early return, installing the engine that is already installed would delete it
    // and then keep the dangling pointer.
    if (scriptEngine == m_pScriptEngine) {
        return;
    }
    removeScriptEngine();
    m_pScriptEngine = scriptEngine;
}

void CCScriptEngineManager::removeScriptEngine() {
    delete m_pScriptEngine;
    m_pScriptEngine = nullptr;
}

CCScriptEngineProtocol* ccInstalledScriptEngine() {
    // Reads the static directly instead of calling sharedManager(), so a query made before any
    // engine was set creates nothing.
    return s_pSharedScriptEngineManager != nullptr ? s_pSharedScriptEngineManager->getScriptEngine() : nullptr;
}

bool cc_assert_script_compatible(const char* msg) {
    CCScriptEngineProtocol* engine = ccInstalledScriptEngine();
    return engine != nullptr && engine->handleAssert(msg);
}

CCScriptHandlerEntry::CCScriptHandlerEntry(int handler) : m_nHandler(handler), m_nEntryId(++s_nNextEntryId) {}

CCScriptHandlerEntry* CCScriptHandlerEntry::create(int handler) {
    auto* entry = new CCScriptHandlerEntry(handler);
    entry->autorelease();
    return entry;
}

CCScriptHandlerEntry::~CCScriptHandlerEntry() {
    if (m_nHandler != 0) {
        // With no engine installed, the handler is only zeroed, so the destructor asks nothing of
        // anyone.
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->removeScriptHandler(m_nHandler);
        }
        m_nHandler = 0;
    }
}

CCSchedulerScriptHandlerEntry::CCSchedulerScriptHandlerEntry(int handler)
    : CCScriptHandlerEntry(handler), m_pTimer(nullptr), m_bPaused(false), m_bMarkedForDeletion(false) {}

CCSchedulerScriptHandlerEntry* CCSchedulerScriptHandlerEntry::create(int handler, float interval, bool paused) {
    auto* entry = new CCSchedulerScriptHandlerEntry(handler);
    // The result of init is not checked; init always returns true.
    entry->init(interval, paused);
    entry->autorelease();
    return entry;
}

bool CCSchedulerScriptHandlerEntry::init(float interval, bool paused) {
    // Owned by the entry: created here with one reference and released in the destructor.
    m_pTimer = new CCTimer();
    m_pTimer->initWithScriptHandler(m_nHandler, interval);
    m_bPaused = paused;
    return true;
}

CCSchedulerScriptHandlerEntry::~CCSchedulerScriptHandlerEntry() {
    if (m_pTimer != nullptr) {
        m_pTimer->release();
    }
}

CCTouchScriptHandlerEntry::CCTouchScriptHandlerEntry(int handler)
    : CCScriptHandlerEntry(handler), m_bIsMultiTouches(false), m_nPriority(0), m_bSwallowsTouches(false) {}

CCTouchScriptHandlerEntry* CCTouchScriptHandlerEntry::create(int handler, bool isMultiTouches, int priority,
                                                             bool swallowsTouches) {
    auto* entry = new CCTouchScriptHandlerEntry(handler);
    entry->m_bIsMultiTouches = isMultiTouches;
    entry->m_nPriority = priority;
    entry->m_bSwallowsTouches = swallowsTouches;
    entry->autorelease();
    return entry;
}

}  // namespace q2d
