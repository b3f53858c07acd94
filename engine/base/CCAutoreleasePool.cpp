#include "engine/base/CCAutoreleasePool.h"

#include <cassert>
#include <vector>

#include "engine/base/CCArray.h"

namespace q2d {

namespace {
CCPoolManager* s_pPoolManager = nullptr;
}  // namespace

CCAutoreleasePool::CCAutoreleasePool() : m_pManagedObjects(new CCArray(1)) {}

CCAutoreleasePool::~CCAutoreleasePool() {
    // Whatever is left is released as a drain would, so no object keeps a stale pool count.
    clear();
    delete m_pManagedObjects;
}

void CCAutoreleasePool::addObject(CCObject* object) {
    m_pManagedObjects->addObject(object);
    ++object->m_uAutoreleaseCount;
    assert(object->m_uRefCount > 1);
    object->release();
}

void CCAutoreleasePool::removeObject(CCObject* object) {
    for (uint32_t i = 0; i < object->m_uAutoreleaseCount; ++i) {
        m_pManagedObjects->removeObject(object, false);
    }
}

void CCAutoreleasePool::clear() {
    ccArray* data = m_pManagedObjects->m_pData;
    if (data->count == 0) {
        return;
    }
    // The batch is taken out first: objects that destructors autorelease meanwhile wait for the
    // next drain instead of landing in an array that is being emptied.
    std::vector<CCObject*> batch(data->items, data->items + data->count);
    data->count = 0;
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        --(*it)->m_uAutoreleaseCount;
    }
    for (auto it = batch.rbegin(); it != batch.rend(); ++it) {
        (*it)->release();
    }
}

unsigned int CCAutoreleasePool::count() const { return m_pManagedObjects->count(); }

bool CCAutoreleasePool::containsObject(CCObject* object) const { return m_pManagedObjects->containsObject(object); }

CCPoolManager* CCPoolManager::sharedPoolManager() {
    if (s_pPoolManager == nullptr) {
        s_pPoolManager = new CCPoolManager();
    }
    return s_pPoolManager;
}

CCPoolManager* CCPoolManager::existingPoolManager() { return s_pPoolManager; }

void CCPoolManager::purgePoolManager() {
    // The destructor drains the pools and forgets the instance.
    delete s_pPoolManager;
}

CCPoolManager::CCPoolManager() : m_pPoolStack(new CCArray(1)), m_pCurrentPool(nullptr) {}

CCPoolManager::~CCPoolManager() {
    finalize();
    m_pCurrentPool = nullptr;
    if (m_pPoolStack->count() > 0) {
        m_pPoolStack->removeObjectAtIndex(0);
    }
    delete m_pPoolStack;
    m_pPoolStack = nullptr;
    if (s_pPoolManager == this) {
        s_pPoolManager = nullptr;
    }
}

void CCPoolManager::finalize() {
    for (unsigned int i = 0; i < m_pPoolStack->count(); ++i) {
        static_cast<CCAutoreleasePool*>(m_pPoolStack->objectAtIndex(i))->clear();
    }
}

void CCPoolManager::push() {
    CCAutoreleasePool* pool = new CCAutoreleasePool();
    m_pCurrentPool = pool;
    m_pPoolStack->addObject(pool);
    pool->release();
}

void CCPoolManager::pop() {
    if (m_pCurrentPool == nullptr) {
        return;
    }
    m_pCurrentPool->clear();
    unsigned int count = m_pPoolStack->count();
    if (count > 1) {
        // The pool below becomes current before the top one goes, so nothing lands in a dying pool.
        m_pCurrentPool = static_cast<CCAutoreleasePool*>(m_pPoolStack->objectAtIndex(count - 2));
        m_pPoolStack->removeObjectAtIndex(count - 1);
    }
}

void CCPoolManager::removeObject(CCObject* object) {
    if (m_pCurrentPool != nullptr) {
        m_pCurrentPool->removeObject(object);
    }
}

void CCPoolManager::addObject(CCObject* object) { getCurReleasePool()->addObject(object); }

unsigned int CCPoolManager::poolCount() const { return m_pPoolStack->count(); }

CCAutoreleasePool* CCPoolManager::getCurReleasePool() {
    if (m_pCurrentPool == nullptr) {
        push();
    }
    return m_pCurrentPool;
}

}  // namespace q2d
