/*
 * Keeps two priority-ordered handler lists, targeted and standard, and passes each set of touches
 * from the view through them in one pass. While delegates run, m_bLocked parks add and remove
 * calls in m_pHandlersToAdd, m_pHandlersToRemove or m_bToQuit. These are applied after the pass:
 * removals first, then additions, then a full clear. Targeted handlers keep their claimed touches
 * from began to ended or cancelled. The four view entry points only forward to touches() with
 * their type while dispatching is on.
 */
#include "engine/input/CCTouchDispatcher.h"

#include <algorithm>

#include "engine/base/CCArray.h"
#include "engine/base/CCSet.h"
#include "engine/input/CCTouch.h"
#include "engine/input/CCTouchHandler.h"

namespace q2d {

CCTouchDispatcher::CCTouchDispatcher()
    : m_pTargetedHandlers(nullptr),
      m_pStandardHandlers(nullptr),
      m_bLocked(false),
      m_bToAdd(false),
      m_bToRemove(false),
      m_pHandlersToAdd(nullptr),
      m_pHandlersToRemove(nullptr),
      m_bToQuit(false),
      m_bDispatchEvents(false),
      m_sHandlerHelperData{} {
    // init allocates every list; the nulls above let its release-before-replace step skip them on
    // the first call.
    init();
}

CCTouchDispatcher::~CCTouchDispatcher() {
    if (m_pTargetedHandlers != nullptr) {
        m_pTargetedHandlers->release();
    }
    if (m_pStandardHandlers != nullptr) {
        m_pStandardHandlers->release();
    }
    if (m_pHandlersToAdd != nullptr) {
        m_pHandlersToAdd->release();
    }
    if (m_pHandlersToRemove != nullptr) {
        ccValueArrayFree(m_pHandlersToRemove);
    }
}

bool CCTouchDispatcher::init() {
    // Releasing any previous array means a second init call drops every registration and every
    // pending change.
    auto replace = [](CCArray*& array, unsigned int capacity) {
        if (array != nullptr) {
            array->release();
        }
        array = new CCArray(capacity);
    };
    replace(m_pTargetedHandlers, 8);
    replace(m_pStandardHandlers, 4);
    replace(m_pHandlersToAdd, 8);
    if (m_pHandlersToRemove != nullptr) {
        ccValueArrayFree(m_pHandlersToRemove);
    }
    m_pHandlersToRemove = ccValueArrayAlloc(8);
    m_bToRemove = false;
    m_bToAdd = false;
    m_bToQuit = false;
    m_bLocked = false;
    m_bDispatchEvents = true;
    // Each slot holds its own index, so touches() maps index 2 to CCTOUCHENDED, and so on.
    for (int i = 0; i < ccTouchMax; ++i) {
        m_sHandlerHelperData[i].m_type = i;
    }
    return true;
}

void CCTouchDispatcher::forceAddHandler(CCTouchHandler* handler, CCArray* array) {
    unsigned int index = 0;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(array, object) {
        auto* existing = static_cast<CCTouchHandler*>(object);
        // Counts handlers with strictly lower priority. In a list with priorities 0, 5, 5, 9, a
        // new handler of priority 5 gets index 1 and lands before both 5s.
        if (existing->getPriority() < handler->getPriority()) {
            ++index;
        }
        // Checked before inserting, so a delegate already in this list leaves the list untouched
        // and the new handler is dropped.
        if (existing->getDelegate() == handler->getDelegate()) {
            return;
        }
    }
    array->insertObject(handler, index);
}

void CCTouchDispatcher::addHandler(CCTouchHandler* handler, CCArray* list, CCTouchDelegate* delegate) {
    // The factories return null for a delegate without a CCObject base.
    if (handler == nullptr) {
        return;
    }
    if (!m_bLocked) {
        forceAddHandler(handler, list);
        return;
    }
    // A removal waiting in this dispatch is cancelled instead: the registration stays as it was.
    if (ccValueArrayContains(m_pHandlersToRemove, delegate)) {
        ccValueArrayRemove(m_pHandlersToRemove, delegate);
        return;
    }
    // Queued handlers are placed by forceAddHandler after the pass, so priority and duplicates are
    // checked then, against the lists as they stand.
    m_pHandlersToAdd->addObject(handler);
    m_bToAdd = true;
}

void CCTouchDispatcher::addStandardDelegate(CCTouchDelegate* delegate, int priority) {
    // The delegate is passed separately so a locked add can find a pending removal by delegate
    // pointer.
    addHandler(CCStandardTouchHandler::handlerWithDelegate(delegate, priority), m_pStandardHandlers, delegate);
}

void CCTouchDispatcher::addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches) {
    addHandler(CCTargetedTouchHandler::handlerWithDelegate(delegate, priority, swallowsTouches), m_pTargetedHandlers,
               delegate);
}

void CCTouchDispatcher::forceRemoveDelegate(CCTouchDelegate* delegate) {
    // A delegate may be in both lists, so both are searched. forceAddHandler keeps one handler per
    // delegate in each list, so the first match is the only one.
    for (CCArray* list : {m_pStandardHandlers, m_pTargetedHandlers}) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(list, object) {
            if (static_cast<CCTouchHandler*>(object)->getDelegate() == delegate) {
                list->removeObject(object);
                break;
            }
        }
    }
}

void CCTouchDispatcher::removeDelegate(CCTouchDelegate* delegate) {
    if (delegate == nullptr) {
        return;
    }
    if (!m_bLocked) {
        forceRemoveDelegate(delegate);
        return;
    }
    // An addition waiting in this dispatch is dropped: the delegate was never registered.
    if (CCTouchHandler* waiting = findHandler(m_pHandlersToAdd, delegate)) {
        m_pHandlersToAdd->removeObject(waiting);
        return;
    }
    // Applied by forceRemoveDelegate once the pass ends.
    ccValueArrayPushBack(m_pHandlersToRemove, delegate);
    m_bToRemove = true;
}

void CCTouchDispatcher::forceRemoveAllDelegates() {
    m_pStandardHandlers->removeAllObjects();
    m_pTargetedHandlers->removeAllObjects();
}

void CCTouchDispatcher::removeAllDelegates() {
    if (!m_bLocked) {
        forceRemoveAllDelegates();
    } else {
        // The clear runs after the queued additions, so handlers added during the same pass are
        // cleared as well.
        m_bToQuit = true;
    }
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCTouchDelegate* delegate) {
    // A delegate registered in both lists yields its targeted handler.
    if (CCTouchHandler* handler = findHandler(m_pTargetedHandlers, delegate)) {
        return handler;
    }
    return findHandler(m_pStandardHandlers, delegate);
}

CCTouchHandler* CCTouchDispatcher::findHandler(CCArray* array, CCTouchDelegate* delegate) {
    CCObject* object = nullptr;
    CCARRAY_FOREACH(array, object) {
        auto* handler = static_cast<CCTouchHandler*>(object);
        if (handler->getDelegate() == delegate) {
            return handler;
        }
    }
    return nullptr;
}

void CCTouchDispatcher::rearrangeHandlers(CCArray* array) {
    // Stable: equal priorities keep their order.
    CCObject** items = array->m_pData->items;
    // Sorts the array's storage in place by ascending priority.
    std::stable_sort(items, items + array->m_pData->count, [](CCObject* a, CCObject* b) {
        return static_cast<CCTouchHandler*>(a)->getPriority() < static_cast<CCTouchHandler*>(b)->getPriority();
    });
}

void CCTouchDispatcher::setPriority(int priority, CCTouchDelegate* delegate) {
    CCTouchHandler* handler = findHandler(delegate);
    // An unchanged priority returns early and skips both sorts.
    if (handler == nullptr || handler->getPriority() == priority) {
        return;
    }
    handler->setPriority(priority);
    // Both lists are sorted because findHandler does not say which list holds the handler. The
    // stable sort keeps the changed handler's position relative to handlers of equal priority,
    // whereas forceAddHandler puts a new handler before its equals.
    rearrangeHandlers(m_pTargetedHandlers);
    rearrangeHandlers(m_pStandardHandlers);
}

void CCTouchDispatcher::touches(CCSet* touches, CCEvent* event, unsigned int index) {
    if (touches == nullptr || index >= ccTouchMax) {
        return;
    }
    // Set for the whole pass, so delegates that add or remove registrations only queue the change.
    m_bLocked = true;

    const unsigned int targetedHandlersCount = m_pTargetedHandlers->count();
    const unsigned int standardHandlersCount = m_pStandardHandlers->count();
    // A copy only when both kinds are there: swallowed touches leave it.
    const bool needsMutableSet = targetedHandlersCount > 0 && standardHandlersCount > 0;
    // The copy is released below. Without standard handlers nobody reads the remaining set, and
    // without targeted handlers nothing is swallowed, so the original set is used.
    CCSet* mutableTouches = needsMutableSet ? touches->mutableCopy() : touches;
    const int type = m_sHandlerHelperData[index].m_type;

    if (targetedHandlersCount > 0) {
        // Walks the original set, so removing swallowed touches from the copy does not disturb the
        // loop.
        for (CCObject* touchObject : *touches) {
            auto* touch = static_cast<CCTouch*>(touchObject);
            CCObject* object = nullptr;
            CCARRAY_FOREACH(m_pTargetedHandlers, object) {
                auto* handler = dynamic_cast<CCTargetedTouchHandler*>(object);
                if (handler == nullptr) {
                    break;
                }
                bool claimed = false;
                // A began touch is offered in priority order until a swallowing handler claims it.
                // For example, if A (priority -1, not swallowing) and B (priority 0, swallowing)
                // both claim t, both receive t's later phases and no later handler sees t.
                if (type == CCTOUCHBEGAN) {
                    claimed = handler->getDelegate()->ccTouchBegan(touch, event);
                    if (claimed) {
                        handler->getClaimedTouches()->addObject(touch);
                    }
                } else if (handler->getClaimedTouches()->containsObject(touch)) {
                    claimed = true;
                    switch (type) {
                        case CCTOUCHMOVED:
                            handler->getDelegate()->ccTouchMoved(touch, event);
                            break;
                        case CCTOUCHENDED:
                            handler->getDelegate()->ccTouchEnded(touch, event);
                            handler->getClaimedTouches()->removeObject(touch);
                            break;
                        case CCTOUCHCANCELLED:
                            handler->getDelegate()->ccTouchCancelled(touch, event);
                            handler->getClaimedTouches()->removeObject(touch);
                            break;
                        default:
                            break;
                    }
                }
                // Swallowing applies in every phase. With the set {t1, t2} and t1 swallowed, the
                // standard delegates receive {t2}.
                if (claimed && handler->isSwallowsTouches()) {
                    if (needsMutableSet) {
                        mutableTouches->removeObject(touch);
                    }
                    break;
                }
            }
        }
    }

    // If every touch was swallowed, the copy is empty and the standard delegates get no call.
    if (standardHandlersCount > 0 && mutableTouches->count() > 0) {
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pStandardHandlers, object) {
            auto* handler = static_cast<CCTouchHandler*>(object);
            switch (type) {
                case CCTOUCHBEGAN:
                    handler->getDelegate()->ccTouchesBegan(mutableTouches, event);
                    break;
                case CCTOUCHMOVED:
                    handler->getDelegate()->ccTouchesMoved(mutableTouches, event);
                    break;
                case CCTOUCHENDED:
                    handler->getDelegate()->ccTouchesEnded(mutableTouches, event);
                    break;
                case CCTOUCHCANCELLED:
                    handler->getDelegate()->ccTouchesCancelled(mutableTouches, event);
                    break;
                default:
                    break;
            }
        }
    }

    if (needsMutableSet) {
        mutableTouches->release();
    }
    // Cleared before the queues are applied, so later add and remove calls act directly again.
    m_bLocked = false;

    if (m_bToRemove) {
        m_bToRemove = false;
        for (unsigned int i = 0; i < m_pHandlersToRemove->count; ++i) {
            forceRemoveDelegate(static_cast<CCTouchDelegate*>(m_pHandlersToRemove->items[i]));
        }
        ccValueArrayClear(m_pHandlersToRemove);
    }
    if (m_bToAdd) {
        m_bToAdd = false;
        CCObject* object = nullptr;
        CCARRAY_FOREACH(m_pHandlersToAdd, object) {
            auto* handler = static_cast<CCTouchHandler*>(object);
            // The handler's own type decides its list, because the queue holds both kinds.
            if (dynamic_cast<CCTargetedTouchHandler*>(handler) != nullptr) {
                forceAddHandler(handler, m_pTargetedHandlers);
            } else {
                forceAddHandler(handler, m_pStandardHandlers);
            }
        }
        m_pHandlersToAdd->removeAllObjects();
    }
    if (m_bToQuit) {
        m_bToQuit = false;
        forceRemoveAllDelegates();
    }
}

void CCTouchDispatcher::touchesBegan(CCSet* touches, CCEvent* event) {
    // While off, the set is dropped; nothing is queued for later.
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHBEGAN);
    }
}

void CCTouchDispatcher::touchesMoved(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHMOVED);
    }
}

void CCTouchDispatcher::touchesEnded(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHENDED);
    }
}

void CCTouchDispatcher::touchesCancelled(CCSet* touches, CCEvent* event) {
    if (m_bDispatchEvents) {
        this->touches(touches, event, CCTOUCHCANCELLED);
    }
}

}  // namespace q2d
