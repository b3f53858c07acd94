#pragma once
// Per-frame updates by priority and timers that call a member function of their target, run
// once per frame by the director.
#include <unordered_map>

#include "engine/base/CCObject.h"

namespace q2d {

class CCArray;
class CCScheduler;
class CCSet;

// A member function of the target that receives the elapsed time.
typedef void (CCObject::*SEL_SCHEDULE)(float);
#ifndef schedule_selector
#define schedule_selector(_SELECTOR) static_cast<::q2d::SEL_SCHEDULE>(&_SELECTOR)
#endif

// A repeat count meaning "for ever": every bit but the lowest.
constexpr unsigned int kCCRepeatForever = 0xFFFFFFFEu;

// The priority of the engine's own per-frame work (the action manager): the lowest int.
constexpr int kCCPrioritySystem = static_cast<int>(0x80000000u);
// The lowest priority a game object should use.
constexpr int kCCPriorityNonSystemMin = kCCPrioritySystem + 1;

class CCTimer : public CCObject {
public:
    CCTimer();

    static CCTimer* timerWithTarget(CCObject* target, SEL_SCHEDULE selector);
    static CCTimer* timerWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds);
    static CCTimer* timerWithScriptHandler(int handler, float seconds);

    bool initWithScriptHandler(int handler, float seconds);
    bool initWithTarget(CCObject* target, SEL_SCHEDULE selector);
    bool initWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                        float delay);

    float getInterval() const { return m_fInterval; }
    void setInterval(float interval) { m_fInterval = interval; }
    SEL_SCHEDULE getSelector() const { return m_pfnSelector; }
    int getScriptHandler() const { return m_nScriptHandler; }
    CCObject* getTarget() const { return m_pTarget; }

    // The scheduler that unschedules the timer when its repeats are used up; without one, the
    // shared director's.
    void setScheduler(CCScheduler* scheduler) { m_pScheduler = scheduler; }

    // One frame of the timer: fires at most once.
    void update(float dt) override;

private:
    void fire();

    CCObject* m_pTarget;
    SEL_SCHEDULE m_pfnSelector;
    float m_fElapsed;
    bool m_bRunForever;
    bool m_bUseDelay;
    unsigned int m_uTimesExecuted;
    unsigned int m_uRepeat;
    float m_fDelay;
    float m_fInterval;
    int m_nScriptHandler;
    CCScheduler* m_pScheduler;
};

class CCScheduler : public CCObject {
public:
    CCScheduler();
    ~CCScheduler() override;

    float getTimeScale() const { return m_fTimeScale; }
    // Every update and timer sees the frame time multiplied by the scale.
    void setTimeScale(float timeScale) { m_fTimeScale = timeScale; }

    // The per-frame run.
    void update(float dt) override;

    // Schedules the selector on the target. Scheduling it again only changes its interval.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, unsigned int repeat, float delay,
                          bool paused);
    // For ever, without delay.
    void scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused);
    // The target's update(dt) every frame; lower priorities run first.
    void scheduleUpdateForTarget(CCObject* target, int priority, bool paused);

    void unscheduleSelector(SEL_SCHEDULE selector, CCObject* target);
    void unscheduleUpdateForTarget(const CCObject* target);
    void unscheduleAllForTarget(CCObject* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int priority);

    // Returns the new entry's id.
    unsigned int scheduleScriptFunc(unsigned int handler, float interval, bool paused);
    void unscheduleScriptEntry(unsigned int scheduleScriptEntryID);

    void pauseTarget(CCObject* target);
    void resumeTarget(CCObject* target);
    bool isTargetPaused(CCObject* target);
    // An autoreleased set of the targets paused now.
    CCSet* pauseAllTargets();
    CCSet* pauseAllTargetsWithMinPriority(int minPriority);
    void resumeTargets(CCSet* targetsToResume);

private:
    struct UpdateEntry;
    struct UpdateList;
    struct TimerElement;

    void removeUpdateEntry(UpdateEntry* entry);
    void removeTimerElement(TimerElement* element);
    void appendIn(UpdateList& list, CCObject* target, bool paused);
    void priorityIn(UpdateList& list, CCObject* target, int priority, bool paused);
    UpdateEntry* findUpdateEntry(const CCObject* target) const;
    TimerElement* findTimerElement(const CCObject* target) const;
    void runUpdates(UpdateList& list, float dt);

    struct UpdateList {
        UpdateEntry* head = nullptr;
        UpdateEntry* tail = nullptr;
    };

    float m_fTimeScale;
    UpdateList m_updatesNegList;
    UpdateList m_updates0List;
    UpdateList m_updatesPosList;
    std::unordered_map<const CCObject*, UpdateEntry*> m_updateMap;
    // The timer elements in the order their targets were first scheduled.
    std::unordered_map<const CCObject*, TimerElement*> m_timerMap;
    TimerElement* m_pTimersHead;
    TimerElement* m_pTimersTail;
    TimerElement* m_pCurrentTarget;
    bool m_bCurrentTargetSalvaged;
    bool m_bUpdateHashLocked;
    CCArray* m_pScriptHandlerEntries;

    CCScheduler(const CCScheduler&) = delete;
    CCScheduler& operator=(const CCScheduler&) = delete;
};

}  // namespace q2d
