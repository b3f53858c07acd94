/*
 * Delegates join the single dispatcher in their constructor and leave it in their destructor, and
 * their attach and detach calls are forwarded to it. Before switching, the dispatcher asks the
 * current delegate's canDetachWithIME and the new one's canAttachWithIME, then sends the
 * did-callbacks. Typed text and backspace reach only the attached delegate, while keyboard show
 * and hide notices go to every registered delegate.
 */
#include "engine/input/CCIMEDispatcher.h"

#include <algorithm>

namespace q2d {

CCIMEDelegate::CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->addDelegate(this); }

CCIMEDelegate::~CCIMEDelegate() { CCIMEDispatcher::sharedDispatcher()->removeDelegate(this); }

bool CCIMEDelegate::attachWithIME() { return CCIMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this); }

bool CCIMEDelegate::detachWithIME() { return CCIMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this); }

CCIMEDispatcher* CCIMEDispatcher::sharedDispatcher() {
    // Thread-safe first use; deliberately never destroyed.
    static CCIMEDispatcher* s_instance = new CCIMEDispatcher();
    return s_instance;
}

bool CCIMEDispatcher::hasDelegate(CCIMEDelegate* delegate) const {
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void CCIMEDispatcher::addDelegate(CCIMEDelegate* delegate) {
    // Null and already-listed delegates are ignored, so each delegate appears in the list at most
    // once.
    if (delegate == nullptr || hasDelegate(delegate)) {
        return;
    }
    m_delegates.push_back(delegate);
}

void CCIMEDispatcher::removeDelegate(CCIMEDelegate* delegate) {
    if (delegate == nullptr || !hasDelegate(delegate)) {
        return;
    }
    // Cleared because this runs from the delegate's destructor; later text would otherwise go to a
    // destroyed object. No didDetachWithIME is sent here.
    if (m_pDelegateWithIme == delegate) {
        m_pDelegateWithIme = nullptr;
    }
    m_delegates.remove(delegate);
}

bool CCIMEDispatcher::attachDelegateWithIME(CCIMEDelegate* delegate) {
    if (delegate == nullptr || !hasDelegate(delegate)) {
        return false;
    }
    // Attaching the delegate that is already attached also takes this path: it is asked both
    // questions and then gets didDetachWithIME followed by didAttachWithIME.
    if (m_pDelegateWithIme != nullptr) {
        // If either side refuses, the old delegate stays attached and nothing is called.
        if (!m_pDelegateWithIme->canDetachWithIME() || !delegate->canAttachWithIME()) {
            return false;
        }
        CCIMEDelegate* old = m_pDelegateWithIme;
        // Cleared before the old delegate's callback, so during didDetachWithIME no delegate
        // counts as attached.
        m_pDelegateWithIme = nullptr;
        old->didDetachWithIME();
        m_pDelegateWithIme = delegate;
        delegate->didAttachWithIME();
        return true;
    }
    // With nothing attached, only the new delegate's consent is needed.
    if (!delegate->canAttachWithIME()) {
        return false;
    }
    m_pDelegateWithIme = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool CCIMEDispatcher::detachDelegateWithIME(CCIMEDelegate* delegate) {
    // Only the attached delegate can detach itself, and only with its own consent.
    if (delegate == nullptr || delegate != m_pDelegateWithIme || !delegate->canDetachWithIME()) {
        return false;
    }
    m_pDelegateWithIme = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void CCIMEDispatcher::dispatchInsertText(const char* text, int len) {
    // Null text or a length of zero or less is dropped without a call.
    if (m_pDelegateWithIme != nullptr && text != nullptr && len > 0) {
        m_pDelegateWithIme->insertText(text, len);
    }
}

void CCIMEDispatcher::dispatchDeleteBackward() {
    if (m_pDelegateWithIme != nullptr) {
        m_pDelegateWithIme->deleteBackward();
    }
}

const char* CCIMEDispatcher::getContentText() {
    const char* text = m_pDelegateWithIme != nullptr ? m_pDelegateWithIme->getContentText() : nullptr;
    // Never returns null, so callers need no null check.
    return text != nullptr ? text : "";
}

namespace {
// The list may change while the delegates run: walk a copy, skipping those that left.
template <typename Call>
void notifyAll(CCIMEDispatcher* dispatcher, const std::list<CCIMEDelegate*>& delegates, Call call) {
    // Delegates that join during the walk are not in the copy and miss this notice.
    const std::list<CCIMEDelegate*> snapshot = delegates;
    for (CCIMEDelegate* delegate : snapshot) {
        // Looked up in the live list for each entry, so a delegate destroyed by an earlier
        // callback is never called.
        if (dispatcher->hasDelegate(delegate)) {
            call(delegate);
        }
    }
}
}  // namespace

void CCIMEDispatcher::dispatchKeyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    notifyAll(this, m_delegates, [&info](CCIMEDelegate* d) { d->keyboardWillShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidShow(CCIMEKeyboardNotificationInfo& info) {
    notifyAll(this, m_delegates, [&info](CCIMEDelegate* d) { d->keyboardDidShow(info); });
}

void CCIMEDispatcher::dispatchKeyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
    notifyAll(this, m_delegates, [&info](CCIMEDelegate* d) { d->keyboardWillHide(info); });
}

void CCIMEDispatcher::dispatchKeyboardDidHide(CCIMEKeyboardNotificationInfo& info) {
    notifyAll(this, m_delegates, [&info](CCIMEDelegate* d) { d->keyboardDidHide(info); });
}

}  // namespace q2d
