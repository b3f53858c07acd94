#pragma once
// Owns the running actions of every target and steps them once per frame. Targets are walked in
// the order they first received an action; the lists may change under a running step.
#include <unordered_map>

#include "engine/base/CCObject.h"

namespace q2d {

class CCAction;
class CCNode;
class CCSet;

class CCActionManager : public CCObject {
public:
    CCActionManager();
    ~CCActionManager() override;

    // Appends the action to the target's list and starts it. The paused flag only matters for a
    // target that has no list yet.
    void addAction(CCAction* action, CCNode* target, bool paused);
    void removeAllActions();
    // Removal never calls the action's `stop`.
    void removeAllActionsFromTarget(CCObject* target);
    void removeAction(CCAction* action);
    void removeActionByTag(int tag, CCObject* target);
    CCAction* getActionByTag(int tag, CCObject* target);
    unsigned int numberOfRunningActionsInTarget(CCObject* target);

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    // An autoreleased set of the targets that were running, each paused now.
    CCSet* pauseAllRunningActions();
    void resumeTargets(CCSet* targetsToResume);

    // The per-frame step of every action of every target that is not paused.
    void update(float dt) override;

private:
    struct Element;

    Element* findElement(const CCObject* target) const;
    void removeActionAtIndex(unsigned int index, Element* element);
    void deleteHashElement(Element* element);

    // The elements in the order their targets were added, and their lookup by target.
    Element* m_pHead;
    Element* m_pTail;
    std::unordered_map<const CCObject*, Element*> m_elements;
    Element* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;

    CCActionManager(const CCActionManager&) = delete;
    CCActionManager& operator=(const CCActionManager&) = delete;
};

}  // namespace q2d
