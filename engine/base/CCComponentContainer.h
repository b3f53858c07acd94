#pragma once
// A node's components, by name, in the order they were added.
#include "engine/base/CCObject.h"

namespace q2d {

class CCComponent;
class CCDictElement;
class CCDictionary;
class CCNode;

class CCComponentContainer {
public:
    // The owner is not retained: the node owns its container.
    explicit CCComponentContainer(CCNode* pNode);
    // Releases the components without calling their onExit; the node removes them first.
    virtual ~CCComponentContainer();

    // The component stored under the name, or null.
    virtual CCComponent* get(const char* pName) const;
    // Retains the component, makes the owner its owner and calls its onEnter; false when the
    // name is already taken.
    virtual bool add(CCComponent* pCom);
    // onExit, owner cleared, released. True also when the component was never added; false
    // only while the container has never held anything.
    virtual bool remove(CCComponent* pCom);
    // False when nothing is stored under the name.
    virtual bool remove(const char* pName);
    virtual void removeAll();
    // Updates every component with the frame time.
    virtual void visit(float fDelta);

    bool isEmpty() const;

    CCNode* getOwner() const { return m_pOwner; }

protected:
    // Made by the first add.
    CCDictionary* m_pComponents;

private:
    void alloc();
    CCDictElement* findEntry(CCComponent* pCom) const;
    void detach(CCComponent* pCom);

    CCNode* m_pOwner;

    CCComponentContainer(const CCComponentContainer&) = delete;
    CCComponentContainer& operator=(const CCComponentContainer&) = delete;
};

}  // namespace q2d
