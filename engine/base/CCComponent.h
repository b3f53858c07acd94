#pragma once
// A named behaviour attached to a node through its component container.
#include <string>

#include "engine/base/CCObject.h"

namespace q2d {

class CCNode;

class CCComponent : public CCObject {
public:
    CCComponent();
    ~CCComponent() override;

    // A new autoreleased component, or null when init fails.
    static CCComponent* create();

    virtual bool init();
    // Called when the component joins a container and when it leaves it.
    virtual void onEnter();
    virtual void onExit();
    virtual bool serialize(void* r);
    virtual bool isEnabled() const;
    virtual void setEnabled(bool b);
    void update(float delta) override;

    const char* getName() const { return m_strName.c_str(); }
    // Copies the name; null counts as empty.
    void setName(const char* pName);
    // The node the component belongs to; null until added to a container. Not retained.
    CCNode* getOwner() const { return m_pOwner; }
    void setOwner(CCNode* pOwner) { m_pOwner = pOwner; }

protected:
    CCNode* m_pOwner;
    std::string m_strName;
    bool m_bEnabled;
};

}  // namespace q2d
