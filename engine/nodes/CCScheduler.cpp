/*
 * Runs per-frame callbacks for targets, which are reference-counted objects. CCTimer measures
 * elapsed time and fires a member selector and/or a script handler after an optional delay, for a
 * fixed number of repeats or forever. CCScheduler keeps each target's timers in one element of a
 * doubly linked list, and its per-frame update in one of three linked lists: negative, zero or
 * positive priority. Hash maps find an element or entry by its target, and every target stays
 * retained while it is scheduled. update() scales dt, runs the update lists in priority order,
 * then each target's timers, then the script entries, and finally removes the update entries that
 * were marked during the frame. Unscheduling during update() is deferred: update entries are only
 * marked, an emptied timer element is flagged through m_pCurrentTarget, and a running timer gets
 * an extra retain.
 */
#include "engine/nodes/CCScheduler.h"

#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCSet.h"
#include "engine/base/ccCArray.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScriptSupport.h"
#include "engine/platform/CCCommon.h"

namespace q2d {

// ---------------------------------------------------------------------------------------------
// CCTimer

CCTimer::CCTimer()
    : m_pTarget(nullptr),
      m_pfnSelector(nullptr),
      m_fElapsed(-1.0f),
      m_bRunForever(false),
      m_bUseDelay(false),
      m_uTimesExecuted(0),
      m_uRepeat(0),
      m_fDelay(0.0f),
      m_fInterval(0.0f),
      m_nScriptHandler(0),
      m_pScheduler(nullptr) {}

// An interval of 0 makes the timer fire on every update after the first, because any elapsed time
// of 0 or more reaches it.
CCTimer* CCTimer::timerWithTarget(CCObject* target, SEL_SCHEDULE selector) {
    auto* timer = new CCTimer();
    timer->initWithTarget(target, selector, 0.0f, kCCRepeatForever, 0.0f);
    timer->autorelease();
    return timer;
}

CCTimer* CCTimer::timerWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds) {
    auto* timer = new CCTimer();
    timer->initWithTarget(target, selector, seconds, kCCRepeatForever, 0.0f);
    timer->autorelease();
    return timer;
}

CCTimer* CCTimer::timerWithScriptHandler(int handler, float seconds) {
    auto* timer = new CCTimer();
    timer->initWithScriptHandler(handler, seconds);
    timer->autorelease();
    return timer;
}

// Leaves repeat and the forever flag at their constructor values (0 and false), so update() takes
// the counting path. The unschedule it then requests has a null target and selector and does
// nothing, so the timer keeps firing every interval.
bool CCTimer::initWithScriptHandler(int handler, float seconds) {
    m_nScriptHandler = handler;
    m_fElapsed = -1.0f;
    m_fInterval = seconds;
    return true;
}

bool CCTimer::initWithTarget(CCObject* target, SEL_SCHEDULE selector) {
    return initWithTarget(target, selector, 0.0f, kCCRepeatForever, 0.0f);
}

bool CCTimer::initWithTarget(CCObject* target, SEL_SCHEDULE selector, float seconds, unsigned int repeat,
                             float delay) {
    m_pTarget = target;
    m_pfnSelector = selector;
    m_fElapsed = -1.0f;
    m_fInterval = seconds;
    m_fDelay = delay;
    // A delay of 0 or less is ignored, and the first firing then waits a full interval.
    m_bUseDelay = delay > 0.0f;
    m_uRepeat = repeat;
    m_bRunForever = repeat == kCCRepeatForever;
    return true;
}

// Each callback runs only when it is set. Both receive the time accumulated since the last firing,
// not the frame's dt.
void CCTimer::fire() {
    if (m_pTarget != nullptr && m_pfnSelector != nullptr) {
        (m_pTarget->*m_pfnSelector)(m_fElapsed);
    }
    if (m_nScriptHandler != 0) {
        if (CCScriptEngineProtocol* engine = ccInstalledScriptEngine()) {
            engine->executeSchedule(m_nScriptHandler, m_fElapsed, nullptr);
        }
    }
}

void CCTimer::update(float dt) {
    if (m_fElapsed == -1.0f) {
        // The first frame after scheduling only starts the clock.
        m_fElapsed = 0.0f;
        m_uTimesExecuted = 0;
        return;
    }
    // Fast path for a plain repeating timer: nothing is counted, so m_uTimesExecuted stays 0.
    if (m_bRunForever && !m_bUseDelay) {
        m_fElapsed += dt;
        if (m_fElapsed >= m_fInterval) {
            fire();
            // Resets to 0 instead of subtracting the interval, so any overshoot is dropped. With
            // an interval of 0.5 and a dt of 0.2, it fires at 0.6 on the third counted frame and
            // the extra 0.1 is lost.
            m_fElapsed = 0.0f;
        }
        return;
    }
    m_fElapsed += dt;
    if (m_bUseDelay) {
        if (m_fElapsed >= m_fDelay) {
            fire();
            // Keeps the overshoot past the delay, so the first interval starts when the delay
            // ended: a delay of 1.0 with 1.3 elapsed leaves 0.3.
            m_fElapsed -= m_fDelay;
            m_uTimesExecuted += 1;
            // The delayed firing happens once and counts as one execution; from then on the
            // interval applies.
            m_bUseDelay = false;
        }
    } else if (m_fElapsed >= m_fInterval) {
        fire();
        m_fElapsed = 0.0f;
        m_uTimesExecuted += 1;
    }
    // Repeat counts the firings after the first: with repeat 2 the timer fires three times, and
    // removal happens when m_uTimesExecuted reaches 3, which is greater than 2.
    if (!m_bRunForever && m_uTimesExecuted > m_uRepeat) {
        // Prefers the scheduler that created the timer; timers built with timerWithTarget have
        // none set and fall back to the director's scheduler.
        CCScheduler* scheduler = m_pScheduler;
        if (scheduler == nullptr && CCDirector::sharedDirectorExists()) {
            scheduler = CCDirector::sharedDirector()->getScheduler();
        }
        if (scheduler != nullptr) {
            // When this runs inside CCScheduler::update, unscheduleSelector retains this running
            // timer first, so this object outlives the call.
            scheduler->unscheduleSelector(m_pfnSelector, m_pTarget);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CCScheduler

struct CCScheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    // The priority list that holds the entry, so that removal can fix that list's head and tail.
    UpdateList* list = nullptr;
    CCObject* target = nullptr;  // retained
    int priority = 0;
    bool paused = false;
    // Set when unscheduling happens during update(); the entry is skipped, then unlinked at the
    // end of that update().
    bool markedForDeletion = false;
};

struct CCScheduler::TimerElement {
    TimerElement* prev = nullptr;
    TimerElement* next = nullptr;
    CCObject* target = nullptr;  // retained
    ccArray* timers = nullptr;
    // The position of update()'s loop over timers. unscheduleSelector moves it back when it
    // removes a timer at or before this position.
    unsigned int timerIndex = 0;
    // The timer being stepped right now, or null outside that step.
    CCTimer* currentTimer = nullptr;
    // True once an unschedule has taken an extra retain on currentTimer; update() gives that
    // retain back after the step.
    bool currentTimerSalvaged = false;
    bool paused = false;
};

CCScheduler::CCScheduler()
    : m_fTimeScale(1.0f),
      m_pTimersHead(nullptr),
      m_pTimersTail(nullptr),
      m_pCurrentTarget(nullptr),
      m_bCurrentTargetSalvaged(false),
      m_bUpdateHashLocked(false),
      m_pScriptHandlerEntries(nullptr) {}

// unscheduleAll only goes down to kCCPrioritySystem; the loops below free whatever is still linked
// and release each target once.
CCScheduler::~CCScheduler() {
    unscheduleAll();
    if (m_pScriptHandlerEntries != nullptr) {
        m_pScriptHandlerEntries->release();
        m_pScriptHandlerEntries = nullptr;
    }
    // Entries left marked by a run that never finished.
    while (!m_updateMap.empty()) {
        removeUpdateEntry(m_updateMap.begin()->second);
    }
    while (m_pTimersHead != nullptr) {
        removeTimerElement(m_pTimersHead);
    }
}

CCScheduler::UpdateEntry* CCScheduler::findUpdateEntry(const CCObject* target) const {
    auto it = m_updateMap.find(target);
    return it == m_updateMap.end() ? nullptr : it->second;
}

CCScheduler::TimerElement* CCScheduler::findTimerElement(const CCObject* target) const {
    auto it = m_timerMap.find(target);
    return it == m_timerMap.end() ? nullptr : it->second;
}

// Unlinks the element from the doubly linked list, moving head or tail when it sits at an end, and
// erases the map entry before the element is deleted.
void CCScheduler::removeTimerElement(TimerElement* element) {
    if (element->timers != nullptr) {
        ccArrayDestroy(element->timers);
    }
    m_timerMap.erase(element->target);
    if (element->prev != nullptr) {
        element->prev->next = element->next;
    } else {
        m_pTimersHead = element->next;
    }
    if (element->next != nullptr) {
        element->next->prev = element->prev;
    } else {
        m_pTimersTail = element->prev;
    }
    CCObject* target = element->target;
    delete element;
    // Last: releasing may destroy the target.
    target->release();
}

// Relies on entry->list to know which list's head or tail to move.
void CCScheduler::removeUpdateEntry(UpdateEntry* entry) {
    UpdateList* list = entry->list;
    if (entry->prev != nullptr) {
        entry->prev->next = entry->next;
    } else {
        list->head = entry->next;
    }
    if (entry->next != nullptr) {
        entry->next->prev = entry->prev;
    } else {
        list->tail = entry->prev;
    }
    m_updateMap.erase(entry->target);
    CCObject* target = entry->target;
    delete entry;
    target->release();
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, bool paused) {
    scheduleSelector(selector, target, interval, kCCRepeatForever, 0.0f, paused);
}

void CCScheduler::scheduleSelector(SEL_SCHEDULE selector, CCObject* target, float interval, unsigned int repeat,
                                   float delay, bool paused) {
    if (selector == nullptr || target == nullptr) {
        CCLog("q2d: CCScheduler#scheduleSelector: needs a target and a selector");
        return;
    }
    // Each target has one element holding all its timers. A new element goes at the tail, so
    // targets run in the order they were first scheduled, and the target is retained once for the
    // element's whole life.
    TimerElement* element = findTimerElement(target);
    if (element == nullptr) {
        element = new TimerElement();
        element->target = target;
        target->retain();
        // Paused is applied only to a new element; a later call keeps the existing element's pause
        // state.
        element->paused = paused;
        element->prev = m_pTimersTail;
        if (m_pTimersTail != nullptr) {
            m_pTimersTail->next = element;
        } else {
            m_pTimersHead = element;
        }
        m_pTimersTail = element;
        m_timerMap.emplace(target, element);
    }

    if (element->timers == nullptr) {
        element->timers = ccArrayAlloc(10);
    } else {
        for (unsigned int i = 0; i < element->timers->count; ++i) {
            auto* timer = static_cast<CCTimer*>(element->timers->items[i]);
            // A selector that is already scheduled for this target only gets its new interval; the
            // repeat, delay and paused values of this call are ignored.
            if (timer->getSelector() == selector) {
                CCLog("CCScheduler#scheduleSelector. Selector already scheduled. Updating interval from: %.4f to %.4f",
                      timer->getInterval(), interval);
                timer->setInterval(interval);
                return;
            }
        }
        ccArrayReserveExtra(element->timers, 1);
    }

    auto* timer = new CCTimer();
    timer->initWithTarget(target, selector, interval, repeat, delay);
    timer->setScheduler(this);
    ccArrayPushBack(element->timers, timer);
    // Drops the reference from new, leaving the array as the owner of the timer.
    timer->release();
}

void CCScheduler::unscheduleSelector(SEL_SCHEDULE selector, CCObject* target) {
    if (target == nullptr || selector == nullptr) {
        return;
    }
    TimerElement* element = findTimerElement(target);
    if (element == nullptr || element->timers == nullptr) {
        return;
    }
    for (unsigned int i = 0; i < element->timers->count; ++i) {
        auto* timer = static_cast<CCTimer*>(element->timers->items[i]);
        if (timer->getSelector() != selector) {
            continue;
        }
        if (timer == element->currentTimer && !element->currentTimerSalvaged) {
            // The run that is stepping it releases it afterwards.
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        ccArrayRemoveAt(element->timers, i, true);
        // Keeps the running loop from skipping the timer that moved into the freed place; from
        // 0 it wraps and the loop's increment brings it back.
        if (element->timerIndex >= i) {
            // For example, removing index 2 while the loop is at 2 sets the index to 1, and the
            // increment revisits 2, which now holds the next timer. Outside update() the value is
            // stale, and update() resets it to 0 before using it.
            element->timerIndex--;
        }
        // An emptied element is removed at once, unless update() is walking it; in that case the
        // flag makes update() remove it after its timers.
        if (element->timers->count == 0) {
            if (m_pCurrentTarget == element) {
                m_bCurrentTargetSalvaged = true;
            } else {
                removeTimerElement(element);
            }
        }
        return;
    }
}

// Priority-0 entries are simply appended, so they run in the order they were scheduled, without
// any search.
void CCScheduler::appendIn(UpdateList& list, CCObject* target, bool paused) {
    auto* entry = new UpdateEntry();
    entry->list = &list;
    entry->target = target;
    entry->priority = 0;
    entry->paused = paused;
    entry->prev = list.tail;
    if (list.tail != nullptr) {
        list.tail->next = entry;
    } else {
        list.head = entry;
    }
    list.tail = entry;
    target->retain();
    m_updateMap.emplace(target, entry);
}

void CCScheduler::priorityIn(UpdateList& list, CCObject* target, int priority, bool paused) {
    auto* entry = new UpdateEntry();
    entry->list = &list;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Before the first entry of a greater priority: equal priorities keep their scheduling order.
    UpdateEntry* before = list.head;
    // For priorities -5, -3, -3, inserting -3 passes all three and goes at the tail, while
    // inserting -4 stops at the first -3 and lands between -5 and it.
    while (before != nullptr && before->priority <= priority) {
        before = before->next;
    }
    if (before == nullptr) {
        entry->prev = list.tail;
        if (list.tail != nullptr) {
            list.tail->next = entry;
        } else {
            list.head = entry;
        }
        list.tail = entry;
    } else {
        entry->next = before;
        entry->prev = before->prev;
        if (before->prev != nullptr) {
            before->prev->next = entry;
        } else {
            list.head = entry;
        }
        before->prev = entry;
    }
    target->retain();
    m_updateMap.emplace(target, entry);
}

void CCScheduler::scheduleUpdateForTarget(CCObject* target, int priority, bool paused) {
    if (target == nullptr) {
        return;
    }
    if (UpdateEntry* entry = findUpdateEntry(target)) {
        // An entry unscheduled earlier in this frame comes back instead of a second one.
        entry->markedForDeletion = false;
        // The existing entry keeps its priority and list, even when this call asks for another
        // priority.
        entry->paused = paused;
        return;
    }
    // update() runs the negative list first, then the zero list, then the positive list.
    if (priority == 0) {
        appendIn(m_updates0List, target, paused);
    } else if (priority < 0) {
        priorityIn(m_updatesNegList, target, priority, paused);
    } else {
        priorityIn(m_updatesPosList, target, priority, paused);
    }
}

void CCScheduler::unscheduleUpdateForTarget(const CCObject* target) {
    if (target == nullptr) {
        return;
    }
    UpdateEntry* entry = findUpdateEntry(target);
    if (entry == nullptr) {
        return;
    }
    // While update() walks the lists, the entry is only marked: runUpdates skips it and update()
    // unlinks it at the end.
    if (m_bUpdateHashLocked) {
        entry->markedForDeletion = true;
    } else {
        removeUpdateEntry(entry);
    }
}

void CCScheduler::unscheduleAllForTarget(CCObject* target) {
    if (target == nullptr) {
        return;
    }
    // Keeps the target alive while its element and entry go away.
    target->retain();
    if (TimerElement* element = findTimerElement(target)) {
        if (element->timers != nullptr) {
            // Takes the same extra reference as unscheduleSelector, so that clearing the array
            // cannot free the timer update() is stepping.
            if (element->currentTimer != nullptr && !element->currentTimerSalvaged &&
                ccArrayContains(element->timers, element->currentTimer)) {
                element->currentTimer->retain();
                element->currentTimerSalvaged = true;
            }
            // Once the array is empty, update()'s loop ends at its next length check.
            ccArrayClear(element->timers);
        }
        if (m_pCurrentTarget == element) {
            m_bCurrentTargetSalvaged = true;
        } else {
            removeTimerElement(element);
        }
    }
    // Also removes the target's update entry, whatever its priority.
    unscheduleUpdateForTarget(target);
    target->release();
}

void CCScheduler::unscheduleAll() { unscheduleAllWithMinPriority(kCCPrioritySystem); }

void CCScheduler::unscheduleAllWithMinPriority(int priority) {
    // The targets are collected first: unscheduling releases them, and a destructor that
    // unschedules something else must not pull a list out from under this walk.
    std::vector<CCObject*> targets;
    for (TimerElement* element = m_pTimersHead; element != nullptr; element = element->next) {
        // Every timer target is collected whatever the priority, and unscheduleAllForTarget then
        // also drops its update entry, even one below the minimum.
        targets.push_back(element->target);
    }
    std::vector<CCObject*> updateTargets;
    // Negative entries count only from priority upward, zero entries only when priority is at most
    // 0, and positive entries only when they are at least priority.
    if (priority < 0) {
        for (UpdateEntry* entry = m_updatesNegList.head; entry != nullptr; entry = entry->next) {
            if (entry->priority >= priority) {
                updateTargets.push_back(entry->target);
            }
        }
    }
    if (priority <= 0) {
        for (UpdateEntry* entry = m_updates0List.head; entry != nullptr; entry = entry->next) {
            updateTargets.push_back(entry->target);
        }
    }
    for (UpdateEntry* entry = m_updatesPosList.head; entry != nullptr; entry = entry->next) {
        if (entry->priority >= priority) {
            updateTargets.push_back(entry->target);
        }
    }
    // Retained before any unscheduling, so a target listed in both vectors, or released by the
    // first pass, stays valid for the second pass.
    for (CCObject* target : targets) {
        target->retain();
    }
    for (CCObject* target : updateTargets) {
        target->retain();
    }
    for (CCObject* target : targets) {
        unscheduleAllForTarget(target);
    }
    for (CCObject* target : updateTargets) {
        unscheduleUpdateForTarget(target);
    }
    for (CCObject* target : targets) {
        target->release();
    }
    for (CCObject* target : updateTargets) {
        target->release();
    }
    // Script entries are cleared whatever the priority.
    if (m_pScriptHandlerEntries != nullptr) {
        m_pScriptHandlerEntries->removeAllObjects();
    }
}

unsigned int CCScheduler::scheduleScriptFunc(unsigned int handler, float interval, bool paused) {
    CCSchedulerScriptHandlerEntry* entry =
        CCSchedulerScriptHandlerEntry::create(static_cast<int>(handler), interval, paused);
    if (m_pScriptHandlerEntries == nullptr) {
        // Created on first use and retained until the destructor releases it.
        m_pScriptHandlerEntries = CCArray::createWithCapacity(20);
        m_pScriptHandlerEntries->retain();
    }
    m_pScriptHandlerEntries->addObject(entry);
    return static_cast<unsigned int>(entry->getEntryId());
}

void CCScheduler::unscheduleScriptEntry(unsigned int scheduleScriptEntryID) {
    if (m_pScriptHandlerEntries == nullptr) {
        return;
    }
    // Searches from the end and stops at the first matching id. It only marks the entry; update()
    // removes it on its next pass.
    for (unsigned int i = m_pScriptHandlerEntries->count(); i > 0; --i) {
        auto* entry = static_cast<CCSchedulerScriptHandlerEntry*>(m_pScriptHandlerEntries->objectAtIndex(i - 1));
        if (static_cast<unsigned int>(entry->getEntryId()) == scheduleScriptEntryID) {
            entry->markedForDeletion();
            break;
        }
    }
}

// Sets both the timer element's flag and the update entry's flag; a target with neither is left
// alone.
void CCScheduler::pauseTarget(CCObject* target) {
    if (target == nullptr) {
        return;
    }
    if (TimerElement* element = findTimerElement(target)) {
        element->paused = true;
    }
    if (UpdateEntry* entry = findUpdateEntry(target)) {
        entry->paused = true;
    }
}

void CCScheduler::resumeTarget(CCObject* target) {
    if (target == nullptr) {
        return;
    }
    if (TimerElement* element = findTimerElement(target)) {
        element->paused = false;
    }
    if (UpdateEntry* entry = findUpdateEntry(target)) {
        entry->paused = false;
    }
}

bool CCScheduler::isTargetPaused(CCObject* target) {
    if (target == nullptr) {
        return false;
    }
    // The timer element's flag wins when both exist. The two flags can differ, because
    // scheduleSelector and scheduleUpdateForTarget each set their own.
    if (TimerElement* element = findTimerElement(target)) {
        return element->paused;
    }
    if (UpdateEntry* entry = findUpdateEntry(target)) {
        return entry->paused;
    }
    return false;
}

CCSet* CCScheduler::pauseAllTargets() { return pauseAllTargetsWithMinPriority(kCCPrioritySystem); }

// Pauses every timer element whatever minPriority is, but update entries only from minPriority up.
// The returned set is meant for resumeTargets.
CCSet* CCScheduler::pauseAllTargetsWithMinPriority(int minPriority) {
    CCSet* paused = CCSet::create();
    for (TimerElement* element = m_pTimersHead; element != nullptr; element = element->next) {
        element->paused = true;
        paused->addObject(element->target);
    }
    if (minPriority < 0) {
        for (UpdateEntry* entry = m_updatesNegList.head; entry != nullptr; entry = entry->next) {
            if (entry->priority >= minPriority) {
                entry->paused = true;
                paused->addObject(entry->target);
            }
        }
    }
    if (minPriority <= 0) {
        for (UpdateEntry* entry = m_updates0List.head; entry != nullptr; entry = entry->next) {
            entry->paused = true;
            paused->addObject(entry->target);
        }
    }
    for (UpdateEntry* entry = m_updatesPosList.head; entry != nullptr; entry = entry->next) {
        if (entry->priority >= minPriority) {
            entry->paused = true;
            paused->addObject(entry->target);
        }
    }
    return paused;
}

void CCScheduler::resumeTargets(CCSet* targetsToResume) {
    if (targetsToResume == nullptr) {
        return;
    }
    // resumeTarget clears both flags, so a target that was paused before pauseAllTargets is
    // resumed as well.
    for (CCObject* target : *targetsToResume) {
        resumeTarget(target);
    }
}

void CCScheduler::runUpdates(UpdateList& list, float dt) {
    // The next entry is read first; removals wait for the end of the frame while locked.
    for (UpdateEntry* entry = list.head; entry != nullptr;) {
        UpdateEntry* next = entry->next;
        if (!entry->paused && !entry->markedForDeletion) {
            // An entry marked earlier in this frame is skipped, even before it is reached.
            entry->target->update(dt);
        }
        entry = next;
    }
}

void CCScheduler::update(float dt) {
    m_bUpdateHashLocked = true;
    if (m_fTimeScale != 1.0f) {
        // A scale of 0.5 turns a dt of 0.016 into 0.008 for the updates, the timers and the script
        // entries alike.
        dt *= m_fTimeScale;
    }

    runUpdates(m_updatesNegList, dt);
    runUpdates(m_updates0List, dt);
    runUpdates(m_updatesPosList, dt);

    for (TimerElement* element = m_pTimersHead; element != nullptr;) {
        // Tells the unschedule methods which element is being walked, so they flag it instead of
        // freeing it.
        m_pCurrentTarget = element;
        m_bCurrentTargetSalvaged = false;
        if (!element->paused) {
            // The array may change while its timers run: its length is read afresh each time.
            for (element->timerIndex = 0; element->timers != nullptr && element->timerIndex < element->timers->count;
                 ++element->timerIndex) {
                element->currentTimer = static_cast<CCTimer*>(element->timers->items[element->timerIndex]);
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged) {
                    // Gives back the retain taken by unscheduleSelector or unscheduleAllForTarget.
                    // This may free the timer, so the pointer is cleared next.
                    element->currentTimer->release();
                }
                element->currentTimer = nullptr;
            }
        }
        // next is read only after the timers ran, because their callbacks may have removed other
        // elements.
        TimerElement* next = element->next;
        // Removes the element only when an unschedule in this frame emptied it. The count check
        // lets a reschedule in the same frame keep the element.
        if (m_bCurrentTargetSalvaged && (element->timers == nullptr || element->timers->count == 0)) {
            removeTimerElement(element);
        }
        element = next;
    }

    if (m_pScriptHandlerEntries != nullptr) {
        // Walks backwards so that a removal does not shift entries still to be visited; a marked
        // entry is removed and not run.
        for (int i = static_cast<int>(m_pScriptHandlerEntries->count()) - 1; i >= 0; --i) {
            auto* entry = static_cast<CCSchedulerScriptHandlerEntry*>(
                m_pScriptHandlerEntries->objectAtIndex(static_cast<unsigned int>(i)));
            if (entry->isMarkedForDeletion()) {
                m_pScriptHandlerEntries->removeObjectAtIndex(static_cast<unsigned int>(i));
            } else if (!entry->isPaused()) {
                entry->getTimer()->update(dt);
            }
        }
    }

    // Deferred removals happen only here, after every callback, when nothing is walking the lists.
    for (UpdateList* list : {&m_updatesNegList, &m_updates0List, &m_updatesPosList}) {
        for (UpdateEntry* entry = list->head; entry != nullptr;) {
            UpdateEntry* next = entry->next;
            if (entry->markedForDeletion) {
                removeUpdateEntry(entry);
            }
            entry = next;
        }
    }

    m_bUpdateHashLocked = false;
    m_pCurrentTarget = nullptr;
}

}  // namespace q2d
