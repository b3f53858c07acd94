/*
 * Keeps one element per target in a doubly linked list, in the order targets first got an action,
 * plus a hash map from target to element for lookup. Each element retains its target and holds
 * that target's action array, and update walks the list, stepping each action and removing the
 * finished ones. A step may remove actions or whole targets, so removal of the action or element
 * being stepped is deferred. The action is retained and marked salvaged, the element is flagged
 * through m_bCurrentTargetSalvaged, and update finishes the cleanup once the step returns.
 */
#include "engine/actions/CCActionManager.h"

#include "engine/actions/CCAction.h"
#include "engine/base/CCSet.h"
#include "engine/base/ccCArray.h"
#include "engine/nodes/CCNode.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// One per target with actions: a list node, the target's action array, and the stepping state that
// update shares with the removal methods.
struct CCActionManager::Element {
    Element* prev = nullptr;
    Element* next = nullptr;
    // Allocated by addAction with room for 4, and null until then.
    ccArray* actions = nullptr;
    // Retained while the element exists and released in deleteHashElement.
    CCObject* target = nullptr;
    // The position of the action being stepped; lowered when an earlier action is removed.
    unsigned int actionIndex = 0;
    CCAction* currentAction = nullptr;
    // The current action was removed during its own step; the removal kept one reference.
    bool currentActionSalvaged = false;
    bool paused = false;
};

CCActionManager::CCActionManager()
    : m_pHead(nullptr), m_pTail(nullptr), m_pCurrentTarget(nullptr), m_bCurrentTargetSalvaged(false) {}

CCActionManager::~CCActionManager() { removeAllActions(); }

CCActionManager::Element* CCActionManager::findElement(const CCObject* target) const {
    auto found = m_elements.find(target);
    return found == m_elements.end() ? nullptr : found->second;
}

// Frees the action array, unlinks the element from the list, drops its map entry and releases the
// target; callers never do this to the element update is stepping, which they only flag.
void CCActionManager::deleteHashElement(Element* element) {
    if (element->actions != nullptr) {
        ccArrayDestroy(element->actions);
    }
    if (element->prev != nullptr) {
        element->prev->next = element->next;
    } else {
        m_pHead = element->next;
    }
    if (element->next != nullptr) {
        element->next->prev = element->prev;
    } else {
        m_pTail = element->prev;
    }
    m_elements.erase(element->target);
    // Last: releasing the target may destroy it, and its destructor may call back in here.
    CCObject* target = element->target;
    delete element;
    target->release();
}

void CCActionManager::removeActionAtIndex(unsigned int index, Element* element) {
    CCAction* action = static_cast<CCAction*>(element->actions->items[index]);
    // update still calls release or isDone on the action after its step returns, so the action
    // being stepped is retained here until update gives the reference back; the flag stops a
    // second retain.
    if (action == element->currentAction && !element->currentActionSalvaged) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    ccArrayRemoveAt(element->actions, index, true);

    // The action that moved into the freed slot must not be skipped; from 0 this wraps, and the
    // step loop's increment brings it back to 0.
    if (element->actionIndex >= index) {
        // With [A, B, C] being stepped at index 1, B removes A at 0: the index drops to 0 and the
        // loop's increment lands on C, now at 1.
        element->actionIndex--;
    }
    // An emptied element is deleted at once unless update is inside it; then it is only flagged,
    // and update deletes it after its step loop.
    if (element->actions->count == 0) {
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            deleteHashElement(element);
        }
    }
}

// A null action or target is logged and ignored.
void CCActionManager::addAction(CCAction* action, CCNode* target, bool paused) {
    if (action == nullptr || target == nullptr) {
        CCLog("q2d: CCActionManager::addAction: the action or the target is null");
        return;
    }
    Element* element = findElement(target);
    // A new element is linked at the tail, with its paused flag taken from this call.
    if (element == nullptr) {
        element = new Element();
        element->paused = paused;
        element->target = target;
        target->retain();
        element->prev = m_pTail;
        if (m_pTail != nullptr) {
            m_pTail->next = element;
        } else {
            m_pHead = element;
        }
        m_pTail = element;
        m_elements.emplace(target, element);
    }
    // The array starts with room for 4 and is grown when full, before the duplicate check.
    if (element->actions == nullptr) {
        element->actions = ccArrayAlloc(4);
    } else if (element->actions->count == element->actions->capacity) {
        ccArrayGrow(element->actions);
    }
    // An action already in the list is neither added again nor restarted.
    if (ccArrayContains(element->actions, action)) {
        CCLog("q2d: CCActionManager::addAction: the action is already running");
        return;
    }
    ccArrayPushBack(element->actions, action);
    // Started at once, not on the next update.
    action->startWithTarget(target);
}

void CCActionManager::removeAllActions() {
    // next is read before the call, since the call may delete the element.
    for (Element* element = m_pHead; element != nullptr;) {
        Element* next = element->next;
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void CCActionManager::removeAllActionsFromTarget(CCObject* target) {
    if (target == nullptr) {
        return;
    }
    Element* element = findElement(target);
    if (element == nullptr) {
        return;
    }
    if (element->actions != nullptr) {
        // The same salvage as in removeActionAtIndex, so the action being stepped outlives the
        // clear.
        if (ccArrayContains(element->actions, element->currentAction) && !element->currentActionSalvaged) {
            element->currentAction->retain();
            element->currentActionSalvaged = true;
        }
        ccArrayClear(element->actions);
    }
    // The element being stepped is only flagged, since update still reads it after the step.
    if (m_pCurrentTarget == element) {
        m_bCurrentTargetSalvaged = true;
    } else {
        deleteHashElement(element);
    }
}

void CCActionManager::removeAction(CCAction* action) {
    if (action == nullptr) {
        return;
    }
    // The action is looked up under its original target, so it is only found in the list of that
    // target.
    Element* element = findElement(action->getOriginalTarget());
    if (element == nullptr) {
        CCLog("q2d: removeAction: Target not found");
        return;
    }
    if (element->actions == nullptr) {
        return;
    }
    const unsigned int index = ccArrayIndexOf(element->actions, action);
    // An action that is not in the list is ignored.
    if (index != CC_INVALID_INDEX) {
        removeActionAtIndex(index, element);
    }
}

void CCActionManager::removeActionByTag(int tag, CCObject* target) {
    Element* element = findElement(target);
    if (element == nullptr || element->actions == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < element->actions->count; ++i) {
        auto* action = static_cast<CCAction*>(element->actions->items[i]);
        // Only the first action with this tag and this original target is removed.
        if (action->getTag() == tag && action->getOriginalTarget() == target) {
            removeActionAtIndex(i, element);
            return;
        }
    }
}

CCAction* CCActionManager::getActionByTag(int tag, CCObject* target) {
    Element* element = findElement(target);
    if (element == nullptr) {
        return nullptr;
    }
    if (element->actions != nullptr) {
        for (unsigned int i = 0; i < element->actions->count; ++i) {
            auto* action = static_cast<CCAction*>(element->actions->items[i]);
            // Returns the first action with the tag; the original target is not checked here.
            if (action->getTag() == tag) {
                return action;
            }
        }
    }
    // Logged only when the target has an element; an unknown target returns null without a log.
    CCLog("q2d : getActionByTag(tag = %d): Action not found", tag);
    return nullptr;
}

unsigned int CCActionManager::numberOfRunningActionsInTarget(CCObject* target) {
    Element* element = findElement(target);
    // 0 for a target with no element or no array.
    return element != nullptr && element->actions != nullptr ? element->actions->count : 0;
}

void CCActionManager::pauseTarget(CCObject* target) {
    // A target without an element is ignored, so pausing a target before any action is added to it
    // has no effect.
    if (Element* element = findElement(target)) {
        element->paused = true;
    }
}

void CCActionManager::resumeTarget(CCObject* target) {
    if (Element* element = findElement(target)) {
        element->paused = false;
    }
}

CCSet* CCActionManager::pauseAllRunningActions() {
    CCSet* paused = new CCSet();
    paused->autorelease();
    for (Element* element = m_pHead; element != nullptr; element = element->next) {
        // Only targets that are not already paused are collected, so resumeTargets later leaves
        // the ones paused before still paused.
        if (!element->paused) {
            element->paused = true;
            paused->addObject(element->target);
        }
    }
    return paused;
}

void CCActionManager::resumeTargets(CCSet* targetsToResume) {
    if (targetsToResume == nullptr) {
        return;
    }
    for (CCSetIterator it = targetsToResume->begin(); it != targetsToResume->end(); ++it) {
        resumeTarget(*it);
    }
}

void CCActionManager::update(float dt) {
    for (Element* element = m_pHead; element != nullptr;) {
        m_pCurrentTarget = element;
        // Reset for each target; the removal methods set it when they empty or clear this element.
        m_bCurrentTargetSalvaged = false;

        if (!element->paused && element->actions != nullptr) {
            // The count is read afresh: actions may be added or removed by the step itself.
            for (element->actionIndex = 0; element->actionIndex < element->actions->count; element->actionIndex++) {
                element->currentAction = static_cast<CCAction*>(element->actions->items[element->actionIndex]);
                if (element->currentAction == nullptr) {
                    continue;
                }
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);

                if (element->currentActionSalvaged) {
                    // Removed during its step: give back the reference the removal kept.
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    // A finished action is stopped here before its removal, because the removal
                    // itself never calls stop.
                    element->currentAction->stop();
                    CCAction* done = element->currentAction;
                    // Cleared first, so that the removal does not salvage it.
                    element->currentAction = nullptr;
                    removeAction(done);
                }
                element->currentAction = nullptr;
            }
        }

        // next is read only after the steps, so elements appended during them are visited in this
        // same frame.
        Element* next = element->next;
        // Only a flagged element that is still empty is deleted; one that got actions again during
        // its steps is kept.
        if (m_bCurrentTargetSalvaged && (element->actions == nullptr || element->actions->count == 0)) {
            deleteHashElement(element);
        }
        element = next;
    }
    // Cleared, so that removals made outside update delete emptied elements at once.
    m_pCurrentTarget = nullptr;
}

}  // namespace q2d
