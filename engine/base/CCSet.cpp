#include "engine/base/CCSet.h"

#include "engine/base/CCDataVisitor.h"

namespace q2d {

CCSet::CCSet() = default;

CCSet::CCSet(const CCSet& other) : CCObject() {
    for (CCObject* object : other.m_set) {
        if (object == nullptr) {
            break;
        }
        object->retain();
        m_set.insert(object);
    }
}

CCSet::~CCSet() { removeAllObjects(); }

CCSet* CCSet::create() {
    CCSet* set = new CCSet();
    set->autorelease();
    return set;
}

CCSet* CCSet::copy() { return new CCSet(*this); }

CCSet* CCSet::mutableCopy() { return copy(); }

void CCSet::addObject(CCObject* object) {
    if (object == nullptr) {
        return;
    }
    // One entry holds one reference: a second add must not retain, or removing the member
    // would leave the extra reference behind for ever.
    if (m_set.insert(object).second) {
        object->retain();
    }
}

void CCSet::removeObject(CCObject* object) {
    if (object == nullptr) {
        return;
    }
    if (m_set.erase(object) > 0) {
        object->release();
    }
}

void CCSet::removeAllObjects() {
    // Emptied first, so that a member's destructor never finds itself still listed.
    std::set<CCObject*> members;
    members.swap(m_set);
    for (CCObject* object : members) {
        if (object == nullptr) {
            break;
        }
        object->release();
    }
}

bool CCSet::containsObject(CCObject* object) const { return m_set.find(object) != m_set.end(); }

CCObject* CCSet::anyObject() const {
    for (CCObject* object : m_set) {
        if (object != nullptr) {
            return object;
        }
    }
    return nullptr;
}

void CCSet::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace q2d
