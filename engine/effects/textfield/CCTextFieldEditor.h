#pragma once
// The editing side of the engine's single-line text field: it attaches to the text input (IME),
// keeps the typed UTF-8 text, a placeholder shown while the text is empty, the password and
// focus states, asks an optional delegate before each step, and decides what the field shows.
// The showing itself (a TTF label and its cursor label) is done by the class that derives from
// it, through the display hooks below.
#include <string>

#include "engine/base/ccTypes.h"
#include "engine/input/CCIMEDelegate.h"

namespace q2d {

class CCTextFieldEditor;

// Each operation returns true to let the field carry on; false stops the step.
class CCTextFieldDelegate {
public:
    virtual bool onTextFieldCanAttachWithIME(CCTextFieldEditor*) { return true; }
    virtual void onTextFieldDidAttachWithIME(CCTextFieldEditor*) {}
    virtual bool onTextFieldCanDetachWithIME(CCTextFieldEditor*) { return true; }
    virtual void onTextFieldDidDetachWithIME(CCTextFieldEditor*) {}
    virtual bool onTextFieldInsertText(CCTextFieldEditor*, const char* text, int length) { return true; }
    virtual bool onTextFieldDeleteBackward(CCTextFieldEditor*, const char* deleted, int length) { return true; }
    virtual bool onDraw(CCTextFieldEditor*) { return true; }

protected:
    ~CCTextFieldDelegate() = default;
};

class CCTextFieldEditor : public CCIMEDelegate {
public:
    CCTextFieldEditor() = default;
    ~CCTextFieldEditor() override = default;

    virtual CCTextFieldDelegate* getDelegate() { return m_pDelegate; }
    virtual void setDelegate(CCTextFieldDelegate* delegate) { m_pDelegate = delegate; }
    virtual int getCharCount() { return m_nCharCount; }
    virtual bool getHasFocus() { return m_bHasFocus; }
    virtual const ccColor3B& getColorSpaceHolder() { return m_ColorSpaceHolder; }
    virtual void setColorSpaceHolder(const ccColor3B& color) { m_ColorSpaceHolder = color; }
    virtual void setPlaceHolder(const char* text);
    virtual const char* getPlaceHolder() { return m_placeHolder.c_str(); }
    virtual void setSecureTextEntry(bool value);
    virtual bool isSecureTextEntry() { return m_bSecureTextEntry; }
    void setIsPassword(bool value);
    bool isPassword() const { return m_bPassword; }

    // The input text (UTF-8).
    virtual void setInputString(const char* text);
    virtual const char* getInputString() { return m_inputText.c_str(); }

    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    void didAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override;
    void insertText(const char* text, int len) override;
    void deleteBackward() override;
    const char* getContentText() override { return m_inputText.c_str(); }

    // What the field shows now: the placeholder while empty, bullets for a password, then the
    // cursor's "_" when focused without a cursor label.
    const std::string& getShownText() const { return m_shownText; }
    // Whether the field draws at all now (the delegate may say no), and whether it draws in the
    // placeholder colour.
    bool shouldDraw();
    bool drawsPlaceHolder() const { return m_inputText.empty(); }

protected:
    // The display hooks: the text to show, and the cursor label (when there is one) shown at x
    // or hidden.
    virtual void showText(const std::string& text) = 0;
    virtual bool hasCursor() { return false; }
    virtual void showCursor(bool visible, float x) {}
    // The width of the text in the field's font.
    virtual float textWidth(const std::string& text) { return 0.0f; }

    void updateDisplay();

    CCTextFieldDelegate* m_pDelegate = nullptr;
    int m_nCharCount = 0;
    bool m_bHasFocus = false;
    std::string m_inputText;
    std::string m_placeHolder;
    ccColor3B m_ColorSpaceHolder{127, 127, 127};
    bool m_bSecureTextEntry = false;
    bool m_bPassword = false;
    std::string m_shownText;
};

// UTF-8 characters of the text: the bytes that are not continuation bytes.
int ccTextFieldCharCount(const std::string& text);

}  // namespace q2d
