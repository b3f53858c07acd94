/*
 * Keeps a list of observers and delivers posted notifications to them. Each observer ties a
 * notification name to a target with a selector, or to a script handler. A target and name pair
 * holds at most one observer, so a second registration with the same pair does nothing. Delivery
 * walks a copy of the list, so callbacks may change the list. The shared center is created on
 * first request and released by purgeNotificationCenter.
 */
#include "engine/base/CCNotificationCenter.h"

#include <cstring>

#include "engine/base/CCArray.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

CCNotificationCenter* s_sharedNotifCenter = nullptr;

// Null never matches, not even null against null.
bool sameName(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

}  // namespace

// A null name is stored as the empty string; the center rejects null names before it creates an
// observer.
CCNotificationObserver::CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name,
                                               CCObject* object)
    : m_target(target), m_selector(selector), m_name(name != nullptr ? name : ""), m_object(object), m_nHandler(0) {}

CCNotificationObserver::~CCNotificationObserver() = default;

CCObject* CCNotificationObserver::getTarget() { return m_target; }

SEL_CallFuncO CCNotificationObserver::getSelector() { return m_selector; }

const char* CCNotificationObserver::getName() { return m_name.c_str(); }

CCObject* CCNotificationObserver::getObject() { return m_object; }

int CCNotificationObserver::getHandler() { return m_nHandler; }

void CCNotificationObserver::setHandler(int handler) { m_nHandler = handler; }

// The posted object takes precedence; the object given at registration is passed only when the
// post carried none.
void CCNotificationObserver::performSelector(CCObject* object) {
    // A script observer has a target but no selector.
    if (m_target == nullptr || m_selector == nullptr) return;
    (m_target->*m_selector)(object != nullptr ? object : m_object);
}

// The center owns the array's reference from new and releases it in the destructor.
CCNotificationCenter::CCNotificationCenter() : m_observers(new CCArray(3)), m_scriptHandler(0) {}

CCNotificationCenter::~CCNotificationCenter() { m_observers->release(); }

CCNotificationCenter* CCNotificationCenter::sharedNotificationCenter() {
    if (s_sharedNotifCenter == nullptr) s_sharedNotifCenter = new CCNotificationCenter();
    return s_sharedNotifCenter;
}

// The pointer is cleared before the release, so a later sharedNotificationCenter call creates a
// new center rather than returning the released one.
void CCNotificationCenter::purgeNotificationCenter() {
    if (s_sharedNotifCenter != nullptr) {
        CCNotificationCenter* center = s_sharedNotifCenter;
        s_sharedNotifCenter = nullptr;
        center->release();
    }
}

// Matches on name and target pointer only; selector and object are not compared.
bool CCNotificationCenter::observerExisted(CCObject* target, const char* name) {
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        auto* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name) && observer->getTarget() == target) return true;
    }
    return false;
}

void CCNotificationCenter::addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object) {
    if (name == nullptr) {
        CCLog("q2d: CCNotificationCenter: an observer needs a name");
        return;
    }
    // A duplicate is dropped silently, so the first selector and object stay in effect.
    if (observerExisted(target, name)) return;

    auto* observer = new CCNotificationObserver(target, selector, name, object);
    m_observers->addObject(observer);
    // The array now holds the observer; this drops the reference from new.
    observer->release();
}

void CCNotificationCenter::removeObserver(CCObject* target, const char* name) {
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        auto* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name) && observer->getTarget() == target) {
            // Stops right after the removal, because at most one observer per target and name
            // exists and the walk should not go on over the changed array.
            m_observers->removeObject(observer);
            return;
        }
    }
}

// Collects the matches first and removes them after the walk, so the array being walked is never
// changed. Returns how many observers were removed.
int CCNotificationCenter::removeAllObservers(CCObject* target) {
    CCArray* toRemove = new CCArray(3);
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        auto* observer = static_cast<CCNotificationObserver*>(obj);
        if (observer->getTarget() == target) toRemove->addObject(observer);
    }
    m_observers->removeObjectsInArray(toRemove);
    const int removed = static_cast<int>(toRemove->count());
    toRemove->release();
    return removed;
}

// Stored with no selector and with the handler number. The same uniqueness rule applies, so a
// script observer and a selector observer cannot share a target and name.
void CCNotificationCenter::registerScriptObserver(CCObject* target, int handler, const char* name) {
    if (name == nullptr) {
        CCLog("q2d: CCNotificationCenter: an observer needs a name");
        return;
    }
    if (observerExisted(target, name)) return;

    auto* observer = new CCNotificationObserver(target, nullptr, name, nullptr);
    observer->setHandler(handler);
    m_observers->addObject(observer);
    observer->release();
}

void CCNotificationCenter::unregisterScriptObserver(CCObject* target, const char* name) {
    removeObserver(target, name);
}

void CCNotificationCenter::postNotification(const char* name) { postNotification(name, nullptr); }

void CCNotificationCenter::postNotification(const char* name, CCObject* object) {
    if (name == nullptr) return;

    // Deliver from a copy that holds every observer, so that a selector may add or remove
    // observers (itself included) without disturbing this walk.
    CCArray* observers = new CCArray(m_observers->count() > 0 ? m_observers->count() : 1);
    observers->addObjectsFromArray(m_observers);

    CCObject* obj = nullptr;
    CCARRAY_FOREACH(observers, obj) {
        auto* observer = static_cast<CCNotificationObserver*>(obj);
        if (!sameName(observer->getName(), name)) continue;
        // Delivery happens when either object is null or both are the same pointer. For example,
        // an observer registered for A skips a post with B but receives a post with null.
        if (observer->getObject() != object && observer->getObject() != nullptr && object != nullptr) continue;
        // No script engine is installed in this program: a script observer, which has no
        // selector, gets nothing.
        observer->performSelector(object);
    }
    observers->release();
}

// Returns the handler of the first observer with this name, whatever its target. Selector
// observers report 0. A null or empty name gives -1 before any lookup.
int CCNotificationCenter::getObserverHandlerByName(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    CCObject* obj = nullptr;
    CCARRAY_FOREACH(m_observers, obj) {
        auto* observer = static_cast<CCNotificationObserver*>(obj);
        if (sameName(observer->getName(), name)) return observer->getHandler();
    }
    return -1;
}

}  // namespace q2d
