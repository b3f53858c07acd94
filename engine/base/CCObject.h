#pragma once
// The base of every engine object: an intrusive reference count, the autorelease pools and the
// copy protocol.
#include <cstdint>

namespace q2d {

class CCObject;
class CCDataVisitor;

// The copy context: the object to copy into, or null for a new one.
class CCZone {
public:
    explicit CCZone(CCObject* object = nullptr) : m_pCopyObject(object) {}
    CCObject* m_pCopyObject;
};

class CCCopying {
public:
    virtual ~CCCopying() = default;
    // A type without copy support returns null.
    virtual CCObject* copyWithZone(CCZone* zone);
};

class CCObject : public CCCopying {
public:
    uint32_t m_uObjectID;
    int32_t m_nScriptID;

protected:
    uint32_t m_uRefCount;
    uint32_t m_uAutoreleaseCount;

public:
    CCObject();
    ~CCObject() override;

    void retain();
    // Deletes the object when the count reaches 0.
    void release();
    // Hands one reference to the current autorelease pool.
    CCObject* autorelease();
    // A new object with count 1 that the caller owns, or null.
    CCObject* copy();

    uint32_t retainCount() const { return m_uRefCount; }
    bool isSingleReference() const { return m_uRefCount == 1; }
    // How many times the object sits in an autorelease pool right now.
    uint32_t autoreleaseCount() const { return m_uAutoreleaseCount; }

    virtual bool isEqual(const CCObject* object);
    virtual void acceptVisitor(CCDataVisitor& visitor);
    virtual void update(float dt) {}

    friend class CCAutoreleasePool;
};

class CCNode;
class CCEvent;

// Selectors: a member function of a target object, kept by the scheduler, actions, menus,
// notifications and network requests.
typedef void (CCObject::*SEL_SCHEDULE)(float);
typedef void (CCObject::*SEL_CallFunc)();
typedef void (CCObject::*SEL_CallFuncN)(CCNode*);
typedef void (CCObject::*SEL_CallFuncND)(CCNode*, void*);
typedef void (CCObject::*SEL_CallFuncO)(CCObject*);
typedef void (CCObject::*SEL_MenuHandler)(CCObject*);
typedef void (CCObject::*SEL_EventHandler)(CCEvent*);
typedef int (CCObject::*SEL_Compare)(CCObject*);

#define schedule_selector(_SELECTOR) static_cast<::q2d::SEL_SCHEDULE>(&_SELECTOR)
#define callfunc_selector(_SELECTOR) static_cast<::q2d::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<::q2d::SEL_CallFuncN>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<::q2d::SEL_CallFuncND>(&_SELECTOR)
#define callfuncO_selector(_SELECTOR) static_cast<::q2d::SEL_CallFuncO>(&_SELECTOR)
#define menu_selector(_SELECTOR) static_cast<::q2d::SEL_MenuHandler>(&_SELECTOR)
#define event_selector(_SELECTOR) static_cast<::q2d::SEL_EventHandler>(&_SELECTOR)
#define compare_selector(_SELECTOR) static_cast<::q2d::SEL_Compare>(&_SELECTOR)

}  // namespace q2d
