#pragma once
// Helpers shared by the actions' copies (internal to the actions area).
#include "engine/base/CCObject.h"

namespace q2d {

// The object a copy is made into: the zone's object when a subclass is copying, otherwise a new
// one of the class, with a zone of its own to hand to the parent's copy.
template <class T>
class CCCopyInto {
public:
    explicit CCCopyInto(CCZone* zone) {
        if (zone != nullptr && zone->m_pCopyObject != nullptr) {
            m_pCopy = static_cast<T*>(zone->m_pCopyObject);
            m_pZone = zone;
        } else {
            m_pCopy = new T();
            m_ownZone.m_pCopyObject = m_pCopy;
            m_pZone = &m_ownZone;
        }
    }

    T* get() const { return m_pCopy; }
    CCZone* zone() const { return m_pZone; }

private:
    T* m_pCopy;
    CCZone* m_pZone;
    CCZone m_ownZone;
};

// A copy of the action, autoreleased (for a part that the new owner retains).
template <class T>
T* ccAutoreleasedCopy(T* action) {
    auto* copy = static_cast<T*>(action->copy());
    copy->autorelease();
    return copy;
}

// Replaces a retained reference: the new object is retained before the old one is released.
template <class T>
void ccRetainAssign(T*& field, T* value) {
    if (value != nullptr) {
        value->retain();
    }
    if (field != nullptr) {
        field->release();
    }
    field = value;
}

}  // namespace q2d
