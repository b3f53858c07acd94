#pragma once
// Something that takes typed text. Every delegate is known to the text-input dispatcher from
// construction to destruction; at most one of them is attached to the keyboard at a time.
#include "engine/base/CCGeometry.h"

namespace q2d {

struct CCIMEKeyboardNotificationInfo {
    CCRect begin;
    CCRect end;
    float duration;
};

class CCIMEDelegate {
public:
    virtual ~CCIMEDelegate();

    // Asks the dispatcher to attach this delegate; true when it is attached now.
    virtual bool attachWithIME();
    virtual bool detachWithIME();

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    // The text is not zero-terminated; length is in bytes.
    virtual void insertText(const char* text, int len) {}
    virtual void deleteBackward() {}
    // Null for none.
    virtual const char* getContentText() { return nullptr; }

    virtual void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidShow(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) {}
    virtual void keyboardDidHide(CCIMEKeyboardNotificationInfo& info) {}

protected:
    // Joins the dispatcher's list.
    CCIMEDelegate();
};

}  // namespace q2d
