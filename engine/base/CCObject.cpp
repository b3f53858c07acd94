#include "engine/base/CCObject.h"

#include <atomic>
#include <cassert>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCDataVisitor.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {
// The HTTP worker creates objects too: an atomic counter keeps the ids unique.
std::atomic<uint32_t> s_uObjectCount{0};
}  // namespace

CCObject* CCCopying::copyWithZone(CCZone* zone) { return nullptr; }

CCObject::CCObject()
    : m_uObjectID(s_uObjectCount.fetch_add(1, std::memory_order_relaxed) + 1),
      m_nScriptID(0),
      m_uRefCount(1),
      m_uAutoreleaseCount(0) {}

CCObject::~CCObject() {
    if (m_uRefCount > 1) {
        CCLog("Object being deleted with ref count %d", static_cast<int>(m_uRefCount));
    }
    // Deleted while still in a pool: the pool must not release it again.
    if (m_uAutoreleaseCount > 0) {
        if (CCPoolManager* manager = CCPoolManager::existingPoolManager()) {
            manager->removeObject(this);
        }
    }
}

void CCObject::retain() {
    assert(m_uRefCount > 0 && "retain of a destroyed object");
    ++m_uRefCount;
}

void CCObject::release() {
    assert(m_uRefCount > 0 && "release of an object whose count is already 0");
    --m_uRefCount;
    if (m_uRefCount == 0) {
        delete this;
    }
}

CCObject* CCObject::autorelease() {
    CCPoolManager::sharedPoolManager()->addObject(this);
    return this;
}

CCObject* CCObject::copy() { return copyWithZone(nullptr); }

bool CCObject::isEqual(const CCObject* object) { return this == object; }

void CCObject::acceptVisitor(CCDataVisitor& visitor) { visitor.visitObject(this); }

}  // namespace q2d
