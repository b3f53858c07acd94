/*
 * Base component with no behaviour of its own: the hooks, update and serialize are empty, enabled
 * starts true and the owner starts null, so subclasses override only what they need.
 */
#include "engine/base/CCComponent.h"

namespace q2d {

CCComponent::CCComponent() : m_pOwner(nullptr), m_bEnabled(true) {}

CCComponent::~CCComponent() = default;

CCComponent* CCComponent::create() {
    auto* component = new CCComponent();
    if (!component->init()) {
        // Deleted outright rather than autoreleased, so no pool ever holds a failed object.
        delete component;
        return nullptr;
    }
    component->autorelease();
    return component;
}

bool CCComponent::init() { return true; }

void CCComponent::onEnter() {}

void CCComponent::onExit() {}

bool CCComponent::serialize(void* r) { return true; }

bool CCComponent::isEnabled() const { return m_bEnabled; }

void CCComponent::setEnabled(bool b) { m_bEnabled = b; }

void CCComponent::update(float delta) {}

void CCComponent::setName(const char* pName) { m_strName = pName != nullptr ? pName : ""; }

}  // namespace q2d
