/*
 * Gives every control its shared plumbing. init sets the enabled, selected and highlighted flags
 * through their setters and creates a dictionary that maps each single event bit to an array of
 * invocations. Adding or removing target-actions splits a mask into its bits and edits each bit's
 * array. Sending walks the bits lowest first and invokes a copy of each array. Every flag setter
 * ends in needsLayout, which does nothing here and is where subclasses redraw, so layout can run
 * during init before a subclass has set itself up. A separate map keeps one integer handle per
 * event mask.
 */
#include "engine/extensions/CCControl.h"

#include "engine/base/CCArray.h"
#include "engine/base/CCDictionary.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchDispatcher.h"
#include "engine/nodes/CCDirector.h"

namespace q2d {
namespace extension {

CCControl::CCControl() = default;

// The table was made with new in init or on first lookup, so the control holds its one reference
// and drops it here.
CCControl::~CCControl() {
    if (m_pDispatchTable != nullptr) m_pDispatchTable->release();
    m_mapHandleOfControlEvent.clear();
}

CCControl* CCControl::create() {
    auto* control = new CCControl();
    if (!control->init()) {
        delete control;
        return nullptr;
    }
    control->autorelease();
    return control;
}

bool CCControl::init() {
    if (!CCLayer::init()) return false;
    m_eState = CCControlStateNormal;
    // Each setter calls the virtual needsLayout, so a subclass's override runs here before that
    // subclass's own init has finished.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);
    setTouchPriority(1);
    // Dropping any earlier table first lets init run again without leaking it; the new table
    // starts empty.
    if (m_pDispatchTable != nullptr) m_pDispatchTable->release();
    m_pDispatchTable = new CCDictionary();
    m_mapHandleOfControlEvent.clear();
    return true;
}

void CCControl::onEnter() { CCLayer::onEnter(); }
void CCControl::onExit() { CCLayer::onExit(); }

void CCControl::registerWithTouchDispatcher() {
    // Without a touch dispatcher the control is never registered and gets no touches; the last
    // argument asks the dispatcher to let the control claim the touches it accepts.
    if (CCTouchDispatcher* dispatcher = CCDirector::sharedDirector()->getTouchDispatcher()) {
        dispatcher->addTargetedDelegate(this, getTouchPriority(), true);
    }
}

void CCControl::setEnabled(bool enabled) {
    m_bEnabled = enabled;
    // Enabling always sets the state back to normal, even while highlighted; selection never
    // changes the state here.
    m_eState = enabled ? CCControlStateNormal : CCControlStateDisabled;
    needsLayout();
}

void CCControl::setSelected(bool selected) {
    m_bSelected = selected;
    needsLayout();
}

void CCControl::setHighlighted(bool highlighted) {
    m_bHighlighted = highlighted;
    needsLayout();
}

void CCControl::sendActionsForControlEvents(CCControlEvent controlEvents) {
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        // Bit i stands for event 1 << i. For a mask of TouchDown | ValueChanged (1 | 256), only i
        // = 0 and i = 8 pass, in that order, and bits from 9 up are never looked at.
        const CCControlEvent event = CCControlEvent(1) << i;
        if ((controlEvents & event) == 0) continue;
        // A copy: a callback may remove invocations (and free them) while the turn runs.
        CCArray* list = dispatchListforControlEvent(event);
        // The capacity is at least one even when no target is registered for the event.
        auto* snapshot = new CCArray(list->count() > 0 ? list->count() : 1);
        snapshot->addObjectsFromArray(list);
        for (unsigned int n = 0; n < snapshot->count(); ++n) {
            static_cast<CCInvocation*>(snapshot->objectAtIndex(n))->invoke(this);
        }
        snapshot->release();
    }
}

void CCControl::addTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                    CCControlEvent controlEvents) {
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        const CCControlEvent event = CCControlEvent(1) << i;
        if ((controlEvents & event) != 0) addTargetWithActionForControlEvent(target, action, event);
    }
}

void CCControl::addTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                   CCControlEvent controlEvent) {
    // There is no duplicate check, so adding the same target and action twice makes them run twice
    // per event.
    dispatchListforControlEvent(controlEvent)->addObject(CCInvocation::create(target, action, controlEvent));
}

void CCControl::removeTargetWithActionForControlEvents(CCObject* target, SEL_CCControlHandler action,
                                                       CCControlEvent controlEvents) {
    for (int i = 0; i < kControlEventTotalNumber; ++i) {
        const CCControlEvent event = CCControlEvent(1) << i;
        if ((controlEvents & event) != 0) removeTargetWithActionForControlEvent(target, action, event);
    }
}

void CCControl::removeTargetWithActionForControlEvent(CCObject* target, SEL_CCControlHandler action,
                                                      CCControlEvent controlEvent) {
    CCArray* list = dispatchListforControlEvent(controlEvent);
    if (target == nullptr && action == nullptr) {
        list->removeAllObjects();
        return;
    }
    // Walking from the end keeps the unvisited indices valid as matches are removed.
    for (unsigned int n = list->count(); n-- > 0;) {
        auto* invocation = static_cast<CCInvocation*>(list->objectAtIndex(n));
        const bool targetMatches = target == nullptr || invocation->getTarget() == target;
        const bool actionMatches = action == nullptr || invocation->getAction() == action;
        if (targetMatches && actionMatches) list->removeObjectAtIndex(n, true);
    }
}

CCArray* CCControl::dispatchListforControlEvent(CCControlEvent controlEvent) {
    if (m_pDispatchTable == nullptr) m_pDispatchTable = new CCDictionary();
    // Lists are keyed by the exact event value, so callers pass single bits; a combined mask would
    // get a list of its own that sending never reads.
    auto* list = static_cast<CCArray*>(m_pDispatchTable->objectForKey(int(controlEvent)));
    if (list == nullptr) {
        list = CCArray::createWithCapacity(1);
        m_pDispatchTable->setObject(list, int(controlEvent));
    }
    return list;
}

CCPoint CCControl::getTouchLocation(CCTouch* touch) { return convertToNodeSpace(touch->getLocation()); }

bool CCControl::isTouchInside(CCTouch* touch) {
    CCPoint location = touch->getLocation();
    // The bounding box is in the parent's space, so the touch is moved there; with no parent, the
    // world location is compared directly.
    if (m_pParent != nullptr) location = m_pParent->convertToNodeSpace(location);
    return boundingBox().containsPoint(location);
}

void CCControl::setOpacityModifyRGB(bool value) {
    m_bOpacityModifyRGB = value;
    if (m_pChildren == nullptr) return;
    for (unsigned int i = 0; i < m_pChildren->count(); ++i) {
        // Children that don't implement the colour protocol are skipped; the flag is stored either
        // way.
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(m_pChildren->objectAtIndex(i))) {
            rgba->setOpacityModifyRGB(value);
        }
    }
}

bool CCControl::hasVisibleParents() {
    // The control's own visibility is not checked here, only that of each ancestor up to the root.
    for (CCNode* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        if (!parent->isVisible()) return false;
    }
    return true;
}

void CCControl::addHandleOfControlEvent(int handle, CCControlEvent controlEvents) {
    // One handle per exact mask: adding again for the same mask replaces it, and a lookup with a
    // different mask, even an overlapping one, finds nothing and returns -1.
    m_mapHandleOfControlEvent[controlEvents] = handle;
}

void CCControl::removeHandleOfControlEvent(CCControlEvent controlEvents) {
    m_mapHandleOfControlEvent.erase(controlEvents);
}

int CCControl::getHandleOfControlEvent(CCControlEvent controlEvents) {
    auto found = m_mapHandleOfControlEvent.find(controlEvents);
    return found == m_mapHandleOfControlEvent.end() ? -1 : found->second;
}

}  // namespace extension
}  // namespace q2d
