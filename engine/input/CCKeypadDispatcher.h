#pragma once
// Passes the back and menu keys to every registered keypad delegate. Registrations changed by
// delegates during a dispatch take effect when it ends, removals first. Main thread only.
#include "engine/base/CCObject.h"
#include "engine/base/ccCArray.h"
#include "engine/input/CCKeypadDelegate.h"

namespace q2d {

class CCArray;

enum ccKeypadMSGType {
    kTypeBackClicked = 1,
    kTypeMenuClicked = 2,
};

class CCKeypadHandler : public CCObject {
public:
    ~CCKeypadHandler() override;

    // Autoreleased; null for a null delegate or one that is not a CCObject.
    static CCKeypadHandler* handlerWithDelegate(CCKeypadDelegate* delegate);
    virtual bool initWithDelegate(CCKeypadDelegate* delegate);

    CCKeypadDelegate* getDelegate() const { return m_pDelegate; }
    void setDelegate(CCKeypadDelegate* delegate);

private:
    CCKeypadDelegate* m_pDelegate = nullptr;
};

class CCKeypadDispatcher : public CCObject {
public:
    CCKeypadDispatcher();
    ~CCKeypadDispatcher() override;

    // A delegate that is already registered is not registered a second time.
    void addDelegate(CCKeypadDelegate* delegate);
    void removeDelegate(CCKeypadDelegate* delegate);
    void forceAddDelegate(CCKeypadDelegate* delegate);
    void forceRemoveDelegate(CCKeypadDelegate* delegate);

    // 1 back, 2 menu; other types reach nobody. Always true.
    bool dispatchKeypadMSG(int msgType);

    unsigned int delegateCount() const;

private:
    CCArray* m_pDelegates;
    bool m_bLocked;
    bool m_bToAdd;
    bool m_bToRemove;
    ccValueArray* m_pHandlersToAdd;
    ccValueArray* m_pHandlersToRemove;
};

}  // namespace q2d
