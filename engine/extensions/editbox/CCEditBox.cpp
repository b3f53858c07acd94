/*
 * Forwards each setting of the edit box to a platform implementation that init creates, and keeps
 * most values in the box's own fields as well. Each setter stores its value first and forwards it
 * only when the implementation exists. A font reaches the implementation only once both a name and
 * a size are known. Visibility is counted, so nested hides need the same number of shows. Keyboard
 * notices move the implementation by the height of the overlap between the keyboard and the box.
 */
#include "engine/extensions/editbox/CCEditBox.h"

#include "engine/extensions/CCScale9Sprite.h"
#include "engine/platform/CCCommon.h"

namespace q2d {
namespace extension {

CCEditBox::~CCEditBox() {
    // The box owns the implementation and deletes it here; the script handler is also cleared.
    delete m_pEditBoxImpl;
    m_pEditBoxImpl = nullptr;
    unregisterScriptEditBoxHandler();
}

CCEditBox* CCEditBox::create(const CCSize& size, float border, CCScale9Sprite* normalSprite,
                             CCScale9Sprite* pressedSprite, CCScale9Sprite* disabledSprite) {
    auto* box = new CCEditBox();
    if (!box->initWithSizeAndBackgroundSprite(size, border, normalSprite)) {
        // Init failed before the box was autoreleased, so the box is deleted directly and not
        // released.
        delete box;
        return nullptr;
    }
    // Only the normal sprite is required; the pressed and disabled sprites are set only when
    // given.
    if (pressedSprite != nullptr) box->setBackgroundSpriteForState(pressedSprite, CCControlStateHighlighted);
    if (disabledSprite != nullptr) box->setBackgroundSpriteForState(disabledSprite, CCControlStateDisabled);
    box->autorelease();
    return box;
}

bool CCEditBox::initWithSizeAndBackgroundSprite(const CCSize& size, float border, CCScale9Sprite* normalSprite) {
    if (!initWithBackgroundSprite(normalSprite)) return false;
    // The implementation is created only after the button's own init succeeds; every later setter
    // checks it for null.
    m_pEditBoxImpl = ccCreateEditBoxImpl(this);
    m_pEditBoxImpl->initWithSize(size);
    setZoomOnTouchDown(false);
    // Frame example: a 200x40 field with border 5 gives a preferred size of 230x50 (200 + 30 wide,
    // 40 + 10 high).
    setPreferredSize(CCSize(size.width + 6 * border, size.height + 2 * border));
    m_pEditBoxImpl->setContentSize(size);
    // The position is set after the implementation exists, so the override also places the
    // implementation at the origin.
    setPosition(CCPoint(0, 0));
    // Opening the keyboard is tied to touch-up-inside, even though the handler is named touchDown.
    addTargetWithActionForControlEvent(this, cccontrol_selector(CCEditBox::touchDownAction),
                                       CCControlEventTouchUpInside);
    return true;
}

void CCEditBox::touchDownAction(CCObject*, CCControlEvent) { m_pEditBoxImpl->openKeyboard(); }

void CCEditBox::setDelegate(CCEditBoxDelegate* delegate) {
    m_pDelegate = delegate;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setDelegate(delegate);
}

void CCEditBox::setText(const char* text) {
    // A null text is ignored and the previous text stays.
    if (text == nullptr) return;
    m_strText = text;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setText(text);
}

const char* CCEditBox::getText() {
    // The implementation's text wins; m_strText, the value stored by setText, is not read here.
    if (m_pEditBoxImpl != nullptr) {
        const char* text = m_pEditBoxImpl->getText();
        if (text != nullptr) return text;
    }
    return "";
}

void CCEditBox::setFont(const char* fontName, int fontSize) {
    // A null name is stored as empty and is not forwarded at all.
    m_strFontName = fontName != nullptr ? fontName : "";
    m_nFontSize = fontSize;
    if (m_pEditBoxImpl != nullptr && fontName != nullptr) m_pEditBoxImpl->setFont(fontName, fontSize);
}

void CCEditBox::setFontName(const char* fontName) {
    m_strFontName = fontName != nullptr ? fontName : "";
    // Forwarded only once a size is known (-1 means none). For example, setFontName("Arial") and
    // then setFontSize(20) reach the implementation as Arial at size 20 on the second call.
    if (m_pEditBoxImpl != nullptr && m_nFontSize != -1) m_pEditBoxImpl->setFont(m_strFontName.c_str(), m_nFontSize);
}

void CCEditBox::setFontSize(int fontSize) {
    m_nFontSize = fontSize;
    // Forwarded only once a non-empty name is stored.
    if (m_pEditBoxImpl != nullptr && !m_strFontName.empty()) m_pEditBoxImpl->setFont(m_strFontName.c_str(), fontSize);
}

void CCEditBox::setFontColor(const ccColor3B& color) {
    m_colText = color;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setFontColor(color);
}

void CCEditBox::setPlaceholderFont(const char* fontName, int fontSize) {
    m_strPlaceholderFontName = fontName != nullptr ? fontName : "";
    m_nPlaceholderFontSize = fontSize;
    if (m_pEditBoxImpl != nullptr && fontName != nullptr) m_pEditBoxImpl->setPlaceholderFont(fontName, fontSize);
}

void CCEditBox::setPlaceholderFontName(const char* fontName) {
    m_strPlaceholderFontName = fontName != nullptr ? fontName : "";
    // Same pairing rule as for the text font: a name goes through only after a size.
    if (m_pEditBoxImpl != nullptr && m_nPlaceholderFontSize != -1) {
        m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), m_nPlaceholderFontSize);
    }
}

void CCEditBox::setPlaceholderFontSize(int fontSize) {
    m_nPlaceholderFontSize = fontSize;
    // The size goes through only after a non-empty placeholder font name.
    if (m_pEditBoxImpl != nullptr && !m_strPlaceholderFontName.empty()) {
        m_pEditBoxImpl->setPlaceholderFont(m_strPlaceholderFontName.c_str(), fontSize);
    }
}

void CCEditBox::setPlaceholderFontColor(const ccColor3B& color) {
    m_colPlaceHolder = color;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setPlaceholderFontColor(color);
}

void CCEditBox::setPlaceHolder(const char* text) {
    // A null placeholder is ignored, so getPlaceHolder keeps returning the old one.
    if (text == nullptr) return;
    m_strPlaceHolder = text;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setPlaceHolder(text);
}

void CCEditBox::setInputMode(EditBoxInputMode inputMode) {
    m_eEditBoxInputMode = inputMode;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setInputMode(inputMode);
}

void CCEditBox::setMaxLength(int maxLength) {
    m_nMaxLength = maxLength;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setMaxLength(maxLength);
}

void CCEditBox::setInputFlag(EditBoxInputFlag inputFlag) {
    m_eEditBoxInputFlag = inputFlag;
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setInputFlag(inputFlag);
}

void CCEditBox::setReturnType(KeyboardReturnType returnType) {
    // The return type is only forwarded and is not stored; m_eKeyboardReturnType keeps its initial
    // value.
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setReturnType(returnType);
}

void CCEditBox::setTextfieldSize(const CCSize& size, float border) {
    // Uses the same frame formula as init.
    setPreferredSize(CCSize(size.width + 6 * border, size.height + 2 * border));
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setContentSize(size);
}

void CCEditBox::setPosition(const CCPoint& pos) {
    CCControlButton::setPosition(pos);
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setPosition(pos);
}

void CCEditBox::setVisible(bool visible) {
    // Hides are counted: hide, hide, show leaves the box hidden, and the second show makes it
    // visible again. A show while the count is 0 does nothing.
    if (!visible) {
        if (m_nHideCount == 0) doSetVisible(false);
        ++m_nHideCount;
        return;
    }
    if (m_nHideCount <= 0) return;
    --m_nHideCount;
    if (m_nHideCount == 0) doSetVisible(true);
}

void CCEditBox::doSetVisible(bool visible) {
    CCControlButton::setVisible(visible);
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setVisible(visible);
}

// Affects only the button frame; the implementation's size comes from init or setTextfieldSize.
void CCEditBox::setContentSize(const CCSize& size) { CCControlButton::setContentSize(size); }

void CCEditBox::setAnchorPoint(const CCPoint& anchorPoint) {
    CCControlButton::setAnchorPoint(anchorPoint);
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->setAnchorPoint(anchorPoint);
}

void CCEditBox::visit() {
    CCControlButton::visit();
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->visit();
}

void CCEditBox::onEnter() {
    CCControlButton::onEnter();
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->onEnter();
}

void CCEditBox::onExit() {
    CCControlButton::onExit();
    // Leaving the scene closes the keyboard; the implementation gets no onExit.
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->closeKeyboard();
}

void CCEditBox::setEnabled(bool enabled) {
    CCControlButton::setEnabled(enabled);
    if (m_pEditBoxImpl == nullptr) return;
    m_pEditBoxImpl->setEnabled(enabled);
    // Disabling the box while it is being edited also closes the keyboard.
    if (!enabled && m_pEditBoxImpl->isEditing()) m_pEditBoxImpl->closeKeyboard();
}

void CCEditBox::keyboardWillShow(CCIMEKeyboardNotificationInfo& info) {
    // The box's own rectangle, in world coordinates.
    CCRect rectTracked = CCRectApplyAffineTransform(
        CCRect(0, 0, getContentSize().width, getContentSize().height), nodeToWorldTransform());
    // Moves the tracked rectangle 4 points down, so a keyboard whose top ends just below the box
    // still counts as overlapping.
    rectTracked.origin.y -= 4;
    if (!rectTracked.intersectsRect(info.end)) {
        CCLog("needn't to adjust view layout.");
        return;
    }
    // Example: a keyboard top at y 300 and a shifted box bottom at 250 give an adjustment of 50.
    m_fAdjustHeight = info.end.getMaxY() - rectTracked.getMinY();
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, m_fAdjustHeight);
}

void CCEditBox::keyboardWillHide(CCIMEKeyboardNotificationInfo& info) {
    // Undoes the height stored by the last overlapping show, which is 0 if there was none.
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->doAnimationWhenKeyboardMove(info.duration, -m_fAdjustHeight);
}

void CCEditBox::didAttachWithIME() {
    if (m_pEditBoxImpl != nullptr) m_pEditBoxImpl->openKeyboard();
}

}  // namespace extension
}  // namespace q2d
