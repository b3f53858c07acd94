/*
 * Keeps a node's components in a dictionary keyed by name, created by the first add. Adding sets
 * the owner and calls onEnter; every removal path goes through detach, which calls onExit, clears
 * the owner and drops the dictionary entry. removeAll and visit walk a retained snapshot rather
 * than the dictionary, and check membership again before touching each component, because onExit
 * and update may add or remove components mid-walk. Lookup by pointer is a linear scan of the
 * entries.
 */
#include "engine/base/CCComponentContainer.h"

#include <vector>

#include "engine/base/CCComponent.h"
#include "engine/base/CCDictionary.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// The components in insertion order, each retained, so that a callback may add or remove
// components while they are walked.
std::vector<CCComponent*> retainedSnapshot(CCDictionary* components) {
    std::vector<CCComponent*> snapshot;
    snapshot.reserve(components->count());
    CCDICT_FOREACH(components, element) {
        // Entries that are not components are skipped, so the snapshot may be shorter than
        // count().
        if (auto* component = dynamic_cast<CCComponent*>(element->getObject())) {
            component->retain();
            snapshot.push_back(component);
        }
    }
    return snapshot;
}

void releaseAll(const std::vector<CCComponent*>& snapshot) {
    for (CCComponent* component : snapshot) component->release();
}

}  // namespace

CCComponentContainer::CCComponentContainer(CCNode* pNode) : m_pComponents(nullptr), m_pOwner(pNode) {}

CCComponentContainer::~CCComponentContainer() {
    if (m_pComponents != nullptr) m_pComponents->release();
}

void CCComponentContainer::alloc() { m_pComponents = new CCDictionary(); }

CCComponent* CCComponentContainer::get(const char* pName) const {
    // A null name, or a container that has never had an add, gives null without allocating the
    // dictionary.
    if (pName == nullptr || m_pComponents == nullptr) return nullptr;
    return dynamic_cast<CCComponent*>(m_pComponents->objectForKey(pName));
}

bool CCComponentContainer::add(CCComponent* pCom) {
    if (pCom == nullptr) {
        CCLog("q2d: CCComponentContainer: cannot add a null component");
        return false;
    }
    if (m_pComponents == nullptr) alloc();
    // A taken name is refused before the owner is set or onEnter runs, so the rejected component
    // is left as it was.
    if (m_pComponents->objectForKey(pCom->getName()) != nullptr) return false;

    pCom->setOwner(m_pOwner);
    m_pComponents->setObject(pCom, pCom->getName());
    pCom->onEnter();
    return true;
}

// Compares pointers across every entry, so it finds the component whatever name it reports now.
CCDictElement* CCComponentContainer::findEntry(CCComponent* pCom) const {
    CCDICT_FOREACH(m_pComponents, element) {
        if (element->getObject() == pCom) return element;
    }
    return nullptr;
}

void CCComponentContainer::detach(CCComponent* pCom) {
    // Held across onExit, which may drop every other reference.
    pCom->retain();
    pCom->onExit();
    pCom->setOwner(nullptr);
    // onExit may itself have removed the entry.
    if (CCDictElement* element = findEntry(pCom)) m_pComponents->removeObjectForElememt(element);
    pCom->release();
}

bool CCComponentContainer::remove(CCComponent* pCom) {
    if (m_pComponents == nullptr) return false;
    if (pCom != nullptr && findEntry(pCom) != nullptr) detach(pCom);
    return true;
}

bool CCComponentContainer::remove(const char* pName) {
    if (m_pComponents == nullptr || pName == nullptr) return false;
    auto* component = dynamic_cast<CCComponent*>(m_pComponents->objectForKey(pName));
    if (component == nullptr) return false;
    detach(component);
    return true;
}

void CCComponentContainer::removeAll() {
    if (m_pComponents == nullptr) return;
    const std::vector<CCComponent*> snapshot = retainedSnapshot(m_pComponents);
    for (CCComponent* component : snapshot) {
        if (findEntry(component) != nullptr) detach(component);
    }
    // Balances the retains taken by the snapshot; components detached above may be destroyed here.
    releaseAll(snapshot);
}

void CCComponentContainer::visit(float fDelta) {
    if (m_pComponents == nullptr) return;
    const std::vector<CCComponent*> snapshot = retainedSnapshot(m_pComponents);
    for (CCComponent* component : snapshot) {
        // One removed by an earlier update this frame is skipped.
        if (findEntry(component) != nullptr) component->update(fDelta);
    }
    releaseAll(snapshot);
}

bool CCComponentContainer::isEmpty() const { return m_pComponents == nullptr || m_pComponents->count() == 0; }

}  // namespace q2d
