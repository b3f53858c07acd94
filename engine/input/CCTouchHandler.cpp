/*
 * Handlers pair a touch delegate with a priority and retain the delegate through its CCObject
 * base. The standard handler adds nothing more, and the targeted handler adds a set of claimed
 * touches and a swallow flag. Each factory creates the handler, runs init, releases it on failure
 * and autoreleases it on success.
 */
#include "engine/input/CCTouchHandler.h"

#include "engine/base/CCSet.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {
CCObject* delegateObject(CCTouchDelegate* delegate) { return dynamic_cast<CCObject*>(delegate); }
}  // namespace

CCTouchHandler::~CCTouchHandler() {
    if (CCObject* object = delegateObject(m_pDelegate)) {
        object->release();
    }
}

// Retaining before releasing keeps a delegate alive when it is set again on the same handler.
void CCTouchHandler::setDelegate(CCTouchDelegate* delegate) {
    if (CCObject* object = delegateObject(delegate)) {
        object->retain();
    }
    if (CCObject* object = delegateObject(m_pDelegate)) {
        object->release();
    }
    m_pDelegate = delegate;
}

bool CCTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
    CCObject* object = delegateObject(delegate);
    // A null delegate also fails here, since casting null gives null.
    if (object == nullptr) {
        CCLog("q2d: CCTouchHandler: a touch delegate must be an engine object");
        return false;
    }
    object->retain();
    m_pDelegate = delegate;
    m_nPriority = priority;
    m_nEnabledSelectors = 0;
    return true;
}

CCTouchHandler* CCTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    auto* handler = new CCTouchHandler();
    // A failed handler is released and never returned, so a null result means nothing was
    // registered.
    if (!handler->initWithDelegate(delegate, priority)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

bool CCStandardTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority) {
    // Kept as an override so the factory goes through the same check as the base.
    return CCTouchHandler::initWithDelegate(delegate, priority);
}

CCStandardTouchHandler* CCStandardTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority) {
    auto* handler = new CCStandardTouchHandler();
    if (!handler->initWithDelegate(delegate, priority)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

CCTargetedTouchHandler::~CCTargetedTouchHandler() {
    if (m_pClaimedTouches != nullptr) {
        m_pClaimedTouches->release();
    }
}

bool CCTargetedTouchHandler::initWithDelegate(CCTouchDelegate* delegate, int priority, bool swallow) {
    // A failed base init leaves the claimed set and swallow flag unset.
    if (!CCTouchHandler::initWithDelegate(delegate, priority)) {
        return false;
    }
    // Released first, so a repeated init starts with an empty claimed set.
    if (m_pClaimedTouches != nullptr) {
        m_pClaimedTouches->release();
    }
    m_pClaimedTouches = new CCSet();
    m_bSwallowsTouches = swallow;
    return true;
}

CCTargetedTouchHandler* CCTargetedTouchHandler::handlerWithDelegate(CCTouchDelegate* delegate, int priority,
                                                                    bool swallow) {
    auto* handler = new CCTargetedTouchHandler();
    if (!handler->initWithDelegate(delegate, priority, swallow)) {
        handler->release();
        return nullptr;
    }
    handler->autorelease();
    return handler;
}

}  // namespace q2d
