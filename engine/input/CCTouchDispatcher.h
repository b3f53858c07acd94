#pragma once
// Hands sets of touches from the view to the registered delegates by priority: first to the
// targeted delegates, which claim single touches and may swallow them, then to the standard
// delegates with the rest of the set. Registrations changed by delegates during a dispatch take
// effect when it ends. Main thread only.
#include "engine/base/CCObject.h"
#include "engine/base/ccCArray.h"
#include "engine/input/CCTouchDelegateProtocol.h"

namespace q2d {

class CCArray;
class CCTouchHandler;

enum { CCTOUCHBEGAN = 0, CCTOUCHMOVED = 1, CCTOUCHENDED = 2, CCTOUCHCANCELLED = 3, ccTouchMax = 4 };

struct ccTouchHandlerHelperData {
    int m_type;
};

class CCTouchDispatcher : public CCObject, public EGLTouchDelegate {
public:
    // Initialised at once; init starts it afresh.
    CCTouchDispatcher();
    ~CCTouchDispatcher() override;

    bool init();

    bool isDispatchEvents() const { return m_bDispatchEvents; }
    // While off, touches are dropped, not queued.
    void setDispatchEvents(bool dispatchEvents) { m_bDispatchEvents = dispatchEvents; }

    // Lower priorities are asked first; among equal ones the later registration comes first. A
    // delegate already registered in the list keeps its first registration.
    void addStandardDelegate(CCTouchDelegate* delegate, int priority);
    void addTargetedDelegate(CCTouchDelegate* delegate, int priority, bool swallowsTouches);
    void removeDelegate(CCTouchDelegate* delegate);
    void removeAllDelegates();
    void setPriority(int priority, CCTouchDelegate* delegate);

    // One dispatch of the set with the message type (CCTOUCHBEGAN ...).
    void touches(CCSet* touches, CCEvent* event, unsigned int index);

    void touchesBegan(CCSet* touches, CCEvent* event) override;
    void touchesMoved(CCSet* touches, CCEvent* event) override;
    void touchesEnded(CCSet* touches, CCEvent* event) override;
    void touchesCancelled(CCSet* touches, CCEvent* event) override;

    // The delegate's handler, targeted list first; null when none.
    CCTouchHandler* findHandler(CCTouchDelegate* delegate);

    CCArray* getTargetedHandlers() const { return m_pTargetedHandlers; }
    CCArray* getStandardHandlers() const { return m_pStandardHandlers; }
    bool isLocked() const { return m_bLocked; }

protected:
    void forceRemoveDelegate(CCTouchDelegate* delegate);
    void forceAddHandler(CCTouchHandler* handler, CCArray* array);
    void forceRemoveAllDelegates();
    void rearrangeHandlers(CCArray* array);
    CCTouchHandler* findHandler(CCArray* array, CCTouchDelegate* delegate);

private:
    void addHandler(CCTouchHandler* handler, CCArray* list, CCTouchDelegate* delegate);

    CCArray* m_pTargetedHandlers;
    CCArray* m_pStandardHandlers;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    CCArray* m_pHandlersToAdd;
    ccValueArray* m_pHandlersToRemove;
    bool m_bToQuit;
    bool m_bDispatchEvents;
    ccTouchHandlerHelperData m_sHandlerHelperData[ccTouchMax];
};

}  // namespace q2d
