#pragma once
// Autorelease pools: objects made by the create factories live until the end of the frame unless
// somebody retains them.
#include "engine/base/CCObject.h"

namespace q2d {

class CCArray;

class CCAutoreleasePool : public CCObject {
public:
    CCAutoreleasePool();
    ~CCAutoreleasePool() override;

    // Takes over the caller's reference.
    void addObject(CCObject* object);
    // Takes the object out without releasing it.
    void removeObject(CCObject* object);
    // Releases every object once for each time it was added.
    void clear();

    // Entries in the pool (an object autoreleased twice counts twice).
    unsigned int count() const;
    bool containsObject(CCObject* object) const;

private:
    CCArray* m_pManagedObjects;
};

class CCPoolManager {
public:
    // Created on first use.
    static CCPoolManager* sharedPoolManager();
    // The instance, or null when there is none; never creates one.
    static CCPoolManager* existingPoolManager();
    // Drains and destroys every pool; the next sharedPoolManager starts afresh.
    static void purgePoolManager();

    CCPoolManager();
    ~CCPoolManager();

    // Drains every pool, bottom first.
    void finalize();
    void push();
    // Drains the current pool; drops it unless it is the bottom one.
    void pop();

    void removeObject(CCObject* object);
    void addObject(CCObject* object);

    CCAutoreleasePool* getCurrentPool() const { return m_pCurrentPool; }
    unsigned int poolCount() const;

private:
    CCAutoreleasePool* getCurReleasePool();

    CCArray* m_pPoolStack;
    CCAutoreleasePool* m_pCurrentPool;
};

}  // namespace q2d
