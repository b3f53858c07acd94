#pragma once
// The base of the UI controls: a colour layer that claims single touches, keeps the enabled,
// selected and highlighted flags with a derived state, and sends control events to the
// target-actions registered per event.
#include <map>

#include "engine/extensions/CCControlUtils.h"
#include "engine/extensions/CCInvocation.h"
#include "engine/nodes/CCLayer.h"

namespace q2d {
class CCArray;
class CCDictionary;
class CCTouch;

namespace extension {

enum : CCControlEvent {
    CCControlEventTouchDown = 1 << 0,
    CCControlEventTouchDragInside = 1 << 1,
    CCControlEventTouchDragOutside = 1 << 2,
    CCControlEventTouchDragEnter = 1 << 3,
    CCControlEventTouchDragExit = 1 << 4,
    CCControlEventTouchUpInside = 1 << 5,
    CCControlEventTouchUpOutside = 1 << 6,
    CCControlEventTouchCancel = 1 << 7,
    CCControlEventValueChanged = 1 << 8,
};
constexpr int kControlEventTotalNumber = 9;

enum : CCControlState {
    CCControlStateNormal = 1 << 0,
    CCControlStateHighlighted = 1 << 1,
    CCControlStateDisabled = 1 << 2,
};

class CCControl : public CCLayerRGBA {
public:
    CCControl();
    ~CCControl() override;

    virtual bool init();
    void onEnter() override;
    void onExit() override;
    void registerWithTouchDispatcher() override;

    virtual CCControlState getState() { return m_eState; }
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() { return m_bEnabled; }
    virtual void setSelected(bool selected);
    virtual bool isSelected() { return m_bSelected; }
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() { return m_bHighlighted; }
    // Each control lays itself out in its override.
    virtual void needsLayout() {}
    // Calls the targets of each event bit set in the mask, the lowest bit first.
    virtual void sendActionsForControlEvents(CCControlEvent controlEvents);
    virtual void addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                     CCControlEvent controlEvents);
    // A null target or action matches any; both null empties the events' lists.
    virtual void removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                        CCControlEvent controlEvents);
    // The touch in the control's own space.
    virtual CCPoint getTouchLocation(CCTouch* touch);
    // The touch lies in the bounding box, in the parent's space (edges included).
    virtual bool isTouchInside(CCTouch* touch);

    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() override { return m_bOpacityModifyRGB; }

    // False when any ancestor is invisible.
    bool hasVisibleParents();

    // Handles of a scripting host (none is installed here).
    void addHandleOfControlEvent(int handle, CCControlEvent controlEvents);
    void removeHandleOfControlEvent(CCControlEvent controlEvents);

protected:
    static CCControl* create();
    void addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                            CCControlEvent controlEvent);
    void removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                               CCControlEvent controlEvent);
    // The event's list, made empty on first use.
    CCArray* dispatchListforControlEvent(CCControlEvent controlEvent);

    bool m_bOpacityModifyRGB = false;
    CCControlState m_eState = CCControlStateNormal;
    bool m_bEnabled = false;
    bool m_bSelected = false;
    bool m_bHighlighted = false;
    CCDictionary* m_pDispatchTable = nullptr;
    std::map<CCControlEvent, int> m_mapHandleOfControlEvent;

private:
    int getHandleOfControlEvent(CCControlEvent controlEvents);
};

}  // namespace extension
}  // namespace q2d
