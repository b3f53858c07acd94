#pragma once
// A target-action pair registered on a control for one event.
#include <cstdint>

#include "engine/base/CCObject.h"

namespace q2d {
namespace extension {

using CCControlEvent = uint32_t;
using CCControlState = uint32_t;

typedef void (CCObject::*SEL_CCControlHandler)(CCObject* sender, CCControlEvent event);
#define cccontrol_selector(_SELECTOR) static_cast<::q2d::extension::SEL_CCControlHandler>(&_SELECTOR)

class CCInvocation : public CCObject {
public:
    CCInvocation(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);
    static CCInvocation* create(CCObject* target, SEL_CCControlHandler action, CCControlEvent controlEvent);

    // Calls the action with the sender and the event it was registered for; nothing when either
    // the target or the action is missing.
    void invoke(CCObject* sender);

    virtual SEL_CCControlHandler getAction() { return m_action; }
    virtual CCObject* getTarget() { return m_target; }
    virtual CCControlEvent getControlEvent() { return m_controlEvent; }

private:
    SEL_CCControlHandler m_action;
    CCObject* m_target;  // not retained
    CCControlEvent m_controlEvent;
};

}  // namespace extension
}  // namespace q2d
