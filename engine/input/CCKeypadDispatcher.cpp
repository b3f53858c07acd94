/*
 * Registers back- and menu-key delegates by wrapping each one in a handler that retains it through
 * its CCObject base, and passes key messages to them in registration order. While
 * dispatchKeypadMSG walks the list, m_bLocked routes addDelegate and removeDelegate into two
 * pending arrays. When the walk ends, queued removals run first and then queued additions. Calling
 * the force variants during a dispatch changes the list directly, bypassing that queue.
 */
#include "engine/input/CCKeypadDispatcher.h"

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {
// Null for a null delegate or one without a CCObject base; that base is what is retained and
// released.
CCObject* delegateObject(CCKeypadDelegate* delegate) { return dynamic_cast<CCObject*>(delegate); }
}  // namespace

// Balances the retain taken in initWithDelegate or setDelegate.
CCKeypadHandler::~CCKeypadHandler() {
    if (CCObject* object = delegateObject(m_pDelegate)) {
        object->release();
    }
}

CCKeypadHandler* CCKeypadHandler::handlerWithDelegate(CCKeypadDelegate* delegate) {
    auto* handler = new CCKeypadHandler();
    if (!handler->initWithDelegate(delegate)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool CCKeypadHandler::initWithDelegate(CCKeypadDelegate* delegate) {
    CCObject* object = delegateObject(delegate);
    // A delegate without a CCObject base cannot be retained, so it is refused with a log message
    // and no handler is made.
    if (object == nullptr) {
        CCLog("q2d: CCKeypadHandler: a keypad delegate must be an engine object");
        return false;
    }
    object->retain();
    m_pDelegate = delegate;
    return true;
}

// The new delegate is retained before the old one is released, so setting the current delegate
// again never drops its count to zero in between.
void CCKeypadHandler::setDelegate(CCKeypadDelegate* delegate) {
    if (CCObject* object = delegateObject(delegate)) {
        object->retain();
    }
    if (CCObject* object = delegateObject(m_pDelegate)) {
        object->release();
    }
    m_pDelegate = delegate;
}

CCKeypadDispatcher::CCKeypadDispatcher()
    : m_pDelegates(new CCArray()),
      m_bLocked(false),
      m_bToAdd(false),
      m_bToRemove(false),
      m_pHandlersToAdd(ccValueArrayAlloc(8)),
      m_pHandlersToRemove(ccValueArrayAlloc(8)) {}

CCKeypadDispatcher::~CCKeypadDispatcher() {
    m_pDelegates->release();
    ccValueArrayFree(m_pHandlersToAdd);
    ccValueArrayFree(m_pHandlersToRemove);
}

unsigned int CCKeypadDispatcher::delegateCount() const { return m_pDelegates->count(); }

void CCKeypadDispatcher::addDelegate(CCKeypadDelegate* delegate) {
    if (delegate == nullptr) {
        return;
    }
    // Only the delegate pointer is queued; its handler is created when the dispatch ends.
    if (m_bLocked) {
        ccValueArrayPushBack(m_pHandlersToAdd, delegate);
        m_bToAdd = true;
    } else {
        forceAddDelegate(delegate);
    }
}

void CCKeypadDispatcher::removeDelegate(CCKeypadDelegate* delegate) {
    if (delegate == nullptr) {
        return;
    }
    if (m_bLocked) {
        ccValueArrayPushBack(m_pHandlersToRemove, delegate);
        m_bToRemove = true;
    } else {
        forceRemoveDelegate(delegate);
    }
}

// New handlers go to the end, so delegates are called in the order they were registered.
void CCKeypadDispatcher::forceAddDelegate(CCKeypadDelegate* delegate) {
    // A second registration would deliver every key twice (the back key would act twice).
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pDelegates, object) {
        if (static_cast<CCKeypadHandler*>(object)->getDelegate() == delegate) {
            return;
        }
    }
    // Null when the delegate is not a CCObject; then nothing is added.
    if (CCKeypadHandler* handler = CCKeypadHandler::handlerWithDelegate(delegate)) {
        m_pDelegates->addObject(handler);
    }
}

void CCKeypadDispatcher::forceRemoveDelegate(CCKeypadDelegate* delegate) {
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pDelegates, object) {
        if (static_cast<CCKeypadHandler*>(object)->getDelegate() == delegate) {
            // Each delegate has at most one handler, so the walk stops at the first match.
            m_pDelegates->removeObject(object);
            return;
        }
    }
}

bool CCKeypadDispatcher::dispatchKeypadMSG(int msgType) {
    m_bLocked = true;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(m_pDelegates, object) {
        CCKeypadDelegate* delegate = static_cast<CCKeypadHandler*>(object)->getDelegate();
        // The switch sits inside the loop, so an unknown type still walks every handler but calls
        // none.
        switch (msgType) {
            case kTypeBackClicked:
                delegate->keyBackClicked();
                break;
            case kTypeMenuClicked:
                delegate->keyMenuClicked();
                break;
            default:
                break;
        }
    }
    m_bLocked = false;

    // Removals run before additions. A delegate that is removed and then added during one dispatch
    // ends up registered, and so does one added and then removed. An already registered delegate
    // that is added again is kept once by forceAddDelegate's duplicate check.
    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->count; ++i) {
            forceRemoveDelegate(static_cast<CCKeypadDelegate*>(m_pHandlersToRemove->items[i]));
        }
        ccValueArrayClear(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        for (unsigned int i = 0; i < m_pHandlersToAdd->count; ++i) {
            forceAddDelegate(static_cast<CCKeypadDelegate*>(m_pHandlersToAdd->items[i]));
        }
        ccValueArrayClear(m_pHandlersToAdd);
    }
    return true;
}

}  // namespace q2d
