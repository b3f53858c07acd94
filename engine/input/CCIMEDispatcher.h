#pragma once
// Keeps every text-input delegate, lets at most one be attached to the keyboard and passes typed
// text and backspace to it. Main thread only, apart from the creation of the instance.
#include <list>

#include "engine/input/CCIMEDelegate.h"

namespace q2d {

class CCIMEDispatcher {
public:
    // The one instance; it is never destroyed, so delegates may outlive static destruction.
    static CCIMEDispatcher* sharedDispatcher();

    void dispatchInsertText(const char* text, int len);
    void dispatchDeleteBackward();
    // The attached delegate's text; empty when none is attached or it has none.
    const char* getContentText();

    void dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info);
    void dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info);

    bool delegateIsAttached() const { return m_pDelegateWithIme != nullptr; }
    // Whether the delegate is in the dispatcher's list (tests).
    bool hasDelegate(CCIMEDelegate* delegate) const;

protected:
    friend class CCIMEDelegate;

    void addDelegate(CCIMEDelegate* delegate);
    bool attachDelegateWithIME(CCIMEDelegate* delegate);
    bool detachDelegateWithIME(CCIMEDelegate* delegate);
    void removeDelegate(CCIMEDelegate* delegate);

private:
    CCIMEDispatcher() = default;

    std::list<CCIMEDelegate*> m_delegates;
    CCIMEDelegate* m_pDelegateWithIme = nullptr;
};

}  // namespace q2d
