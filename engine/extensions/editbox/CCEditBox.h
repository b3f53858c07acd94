/*
 * Declares the edit box control together with its delegate and the enums for input mode, input
 * flag and return key. The box inherits the nine-slice frame and touch events from the control
 * button and the keyboard notices from the IME delegate. The editable field itself is the platform
 * implementation held in m_pEditBoxImpl. The protected fields mirror what the setters were given,
 * and the implementation keeps the live text.
 */
#pragma once
// A single-line text field: a button with an empty title whose nine-slice background frames the
// text field that the platform implementation shows and edits.
#include <string>

#include "engine/extensions/CCControlButton.h"
#include "engine/input/CCIMEDelegate.h"
#include "engine/platform/window/CCEditBoxImpl.h"

namespace q2d {
namespace extension {

class CCEditBox;

// The values of these three enums are passed unchanged to the implementation.
enum EditBoxInputMode {
    kEditBoxInputModeAny = 0,
    kEditBoxInputModeEmailAddr,
    kEditBoxInputModeNumeric,
    kEditBoxInputModePhoneNumber,
    kEditBoxInputModeUrl,
    kEditBoxInputModeDecimal,
    kEditBoxInputModeSingleLine,
};

enum EditBoxInputFlag {
    kEditBoxInputFlagPassword = 0,
    kEditBoxInputFlagSensitive,
    kEditBoxInputFlagInitialCapsWord,
    kEditBoxInputFlagInitialCapsSentence,
    kEditBoxInputFlagInitialCapsAllCharacters,
};

enum KeyboardReturnType {
    kKeyboardReturnTypeDefault = 0,
    kKeyboardReturnTypeDone,
    kKeyboardReturnTypeSend,
    kKeyboardReturnTypeSearch,
    kKeyboardReturnTypeGo,
};

class CCEditBoxDelegate {
public:
    virtual ~CCEditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(CCEditBox*) {}
    virtual void editBoxEditingDidEnd(CCEditBox*) {}
    virtual void editBoxTextChanged(CCEditBox*, const std::string&) {}
    // Only the return callback must be implemented; the others default to doing nothing.
    virtual void editBoxReturn(CCEditBox* editBox) = 0;
};

class CCEditBox : public CCControlButton, public CCIMEDelegate {
public:
    CCEditBox() = default;
    ~CCEditBox() override;

    // The frame is three borders wider on each side and one border higher at top and bottom
    // than the text field of the given size.
    static CCEditBox* create(const CCSize& size, float border, CCScale9Sprite* normalSprite,
                             CCScale9Sprite* pressedSprite = nullptr, CCScale9Sprite* disabledSprite = nullptr);
    // This must succeed before any setter can reach the implementation.
    bool initWithSizeAndBackgroundSprite(const CCSize& size, float border, CCScale9Sprite* normalSprite);

    void setDelegate(CCEditBoxDelegate* delegate);
    CCEditBoxDelegate* getDelegate() { return m_pDelegate; }
    void setText(const char* text);
    // What the implementation holds (not necessarily the text last set); "" without one.
    const char* getText();
    void setFont(const char* fontName, int fontSize);
    void setFontName(const char* fontName);
    void setFontSize(int fontSize);
    void setFontColor(const ccColor3B& color);
    void setPlaceholderFont(const char* fontName, int fontSize);
    void setPlaceholderFontName(const char* fontName);
    void setPlaceholderFontSize(int fontSize);
    void setPlaceholderFontColor(const ccColor3B& color);
    void setPlaceHolder(const char* text);
    // Points into the member string, so the pointer stays valid until the next accepted
    // setPlaceHolder or until the box is destroyed.
    const char* getPlaceHolder() { return m_strPlaceHolder.c_str(); }
    void setInputMode(EditBoxInputMode inputMode);
    void setMaxLength(int maxLength);
    int getMaxLength() { return m_nMaxLength; }
    void setInputFlag(EditBoxInputFlag inputFlag);
    void setReturnType(KeyboardReturnType returnType);
    void setTextfieldSize(const CCSize& size, float border);

    void setPosition(const CCPoint& pos) override;
    void setVisible(bool visible) override;
    void setContentSize(const CCSize& size) override;
    void setAnchorPoint(const CCPoint& anchorPoint) override;
    void visit() override;
    void onEnter() override;
    void onExit() override;
    void setEnabled(bool enabled) override;

    void keyboardWillShow(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardDidShow(CCIMEKeyboardNotificationInfo&) override {}
    void keyboardWillHide(CCIMEKeyboardNotificationInfo& info) override;
    void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override {}
    void didAttachWithIME() override;

    void touchDownAction(CCObject* sender, CCControlEvent controlEvent);
    // The handler is a plain number; 0 means none, and the destructor resets it to 0.
    void registerScriptEditBoxHandler(int handler) { m_nScriptEditBoxHandler = handler; }
    void unregisterScriptEditBoxHandler() { m_nScriptEditBoxHandler = 0; }
    int getScriptEditBoxHandler() { return m_nScriptEditBoxHandler; }

    // Null until init has created the implementation.
    CCEditBoxImpl* getImpl() { return m_pEditBoxImpl; }

protected:
    // Shows or hides the button and the implementation without counting; setVisible decides when
    // to call it.
    void doSetVisible(bool visible);

    CCEditBoxImpl* m_pEditBoxImpl = nullptr;
    CCEditBoxDelegate* m_pDelegate = nullptr;
    EditBoxInputMode m_eEditBoxInputMode = kEditBoxInputModeSingleLine;
    EditBoxInputFlag m_eEditBoxInputFlag = kEditBoxInputFlagInitialCapsAllCharacters;
    KeyboardReturnType m_eKeyboardReturnType = kKeyboardReturnTypeDefault;
    std::string m_strText;
    std::string m_strPlaceHolder;
    std::string m_strFontName;
    std::string m_strPlaceholderFontName;
    // -1 means no size set yet; these two sizes gate the font forwarding in the name setters.
    int m_nFontSize = -1;
    int m_nPlaceholderFontSize = -1;
    ccColor3B m_colText = ccWHITE;
    // The placeholder is grey until setPlaceholderFontColor is called.
    ccColor3B m_colPlaceHolder{166, 166, 166};
    int m_nMaxLength = 0;
    // The overlap height from the last keyboardWillShow that overlapped; keyboardWillHide moves
    // the box back by it.
    float m_fAdjustHeight = 0;
    int m_nScriptEditBoxHandler = 0;
    // The number of hides still waiting for a show; the code never lets it go below 0.
    int m_nHideCount = 0;
};

}  // namespace extension
}  // namespace q2d
