#pragma once
// Named notifications delivered to registered observers.
#include <string>

#include "engine/base/CCObject.h"

namespace q2d {

class CCArray;

class CCNotificationObserver : public CCObject {
public:
    // Neither the target nor the object is retained; the name is copied.
    CCNotificationObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);
    ~CCNotificationObserver() override;

    virtual CCObject* getTarget();
    virtual SEL_CallFuncO getSelector();
    virtual const char* getName();
    virtual CCObject* getObject();
    virtual int getHandler();
    virtual void setHandler(int handler);

    // Calls the selector on the target with object, or with the observer's own object when
    // object is null. Nothing without a target or a selector.
    void performSelector(CCObject* object);

private:
    CCObject* m_target;
    SEL_CallFuncO m_selector;
    std::string m_name;
    CCObject* m_object;
    int m_nHandler;
};

class CCNotificationCenter : public CCObject {
public:
    CCNotificationCenter();
    ~CCNotificationCenter() override;

    // Created on first use.
    static CCNotificationCenter* sharedNotificationCenter();
    // Releases the shared instance; the next use makes a new one.
    static void purgeNotificationCenter();

    // Ignored when the target already observes that name. object filters the senders: null
    // accepts every one.
    void addObserver(CCObject* target, SEL_CallFuncO selector, const char* name, CCObject* object);
    void removeObserver(CCObject* target, const char* name);
    // Removes every observer of the target and returns how many there were.
    int removeAllObservers(CCObject* target);

    void registerScriptObserver(CCObject* target, int handler, const char* name);
    void unregisterScriptObserver(CCObject* target, const char* name);

    void postNotification(const char* name);
    // Observers may add and remove observers while a notification is delivered.
    void postNotification(const char* name, CCObject* object);

    int getScriptHandler() const { return m_scriptHandler; }
    // The script handler of the first observer of that name; -1 when there is none.
    int getObserverHandlerByName(const char* name);

private:
    bool observerExisted(CCObject* target, const char* name);

    CCArray* m_observers;
    int m_scriptHandler;
};

}  // namespace q2d
