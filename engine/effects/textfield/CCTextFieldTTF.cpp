/*
 * Builds the text field node and shows what the editor decides. The factory functions make a label
 * with empty text, autorelease it, and only then pass the placeholder to setPlaceHolder. The
 * display hooks are routed to the label's own setString and to an optional cursor child. setString
 * here sets the input text, not the label, so setSecureTextEntry re-sets the same input to have it
 * shown again masked or unmasked. draw asks the editor whether to draw at all, and swaps in the
 * placeholder colour for one draw while the input is empty.
 */
#include "engine/effects/textfield/CCTextFieldTTF.h"

#include "engine/actions/CCActionInterval.h"
#include "engine/actions/CCActionProperties.h"
#include "engine/nodes/CCDirector.h"
#include "engine/rendering/CCImage.h"

namespace q2d {

// The label starts with empty text and the placeholder goes through setPlaceHolder, not the label.
// A failed init deletes the object, which was not yet autoreleased, and returns nullptr. A null
// placeholder leaves the placeholder unset.
CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const char* fontName,
                                                         float fontSize) {
    auto* field = new CCTextFieldTTF();
    if (!field->initWithString("", fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (placeholder != nullptr) field->setPlaceHolder(placeholder);
    return field;
}

CCTextFieldTTF* CCTextFieldTTF::textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                         CCTextAlignment alignment, const char* fontName,
                                                         float fontSize) {
    auto* field = new CCTextFieldTTF();
    if (!field->initWithPlaceHolder("", dimensions, alignment, fontName, fontSize)) {
        delete field;
        return nullptr;
    }
    field->autorelease();
    if (placeholder != nullptr) field->setPlaceHolder(placeholder);
    return field;
}

// Unlike the factories, these store the placeholder directly and hand it to the label as its first
// text. A null placeholder keeps whatever m_placeHolder already held, which is empty on a new
// field.
bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize) {
    if (placeholder != nullptr) m_placeHolder = placeholder;
    return initWithString(m_placeHolder.c_str(), fontName, fontSize);
}

bool CCTextFieldTTF::initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, CCTextAlignment alignment,
                                         const char* fontName, float fontSize) {
    if (placeholder != nullptr) m_placeHolder = placeholder;
    return initWithString(m_placeHolder.c_str(), fontName, fontSize, dimensions, alignment);
}

// Anyone calling the label's setString on this node changes the input text, which the editor then
// turns into shown text.
void CCTextFieldTTF::setString(const char* text) { setInputString(text); }

// A repeated value returns early. The text is copied first so that the argument does not point
// into m_inputText while setInputString replaces it.
void CCTextFieldTTF::setSecureTextEntry(bool value) {
    if (value == m_bSecureTextEntry) return;
    m_bSecureTextEntry = value;
    const std::string text = getInputString();
    setString(text.c_str());
}

// The qualified call is needed: an unqualified setString would reach the override above and set
// the input instead of the label.
void CCTextFieldTTF::showText(const std::string& text) { CCLabelTTF::setString(text.c_str()); }

// With no cursor label this does nothing. Hiding keeps the last position. x is in the field's own
// space, and y stays 0 to match the cursor's bottom-centre anchor.
void CCTextFieldTTF::showCursor(bool visible, float x) {
    if (m_pCursor == nullptr) return;
    m_pCursor->setVisible(visible);
    if (visible) m_pCursor->setPosition(CCPoint(x, 0.0f));
}

// A second call returns at once. The cursor takes the field's font and size at this moment. It
// blinks on a 0.5 s cycle, fading out for 0.25 s and in for 0.25 s. updateDisplay runs last so the
// new cursor is placed and shown at once if the field already has focus.
void CCTextFieldTTF::setCursor() {
    if (m_pCursor != nullptr) return;
    m_pCursor = CCLabelTTF::create("|", getFontName(), getFontSize());
    if (m_pCursor == nullptr) return;
    m_pCursor->setVisible(false);
    m_pCursor->setColor(ccc3(0, 128, 255));
    m_pCursor->setPosition(CCPoint(0.0f, 0.0f));
    m_pCursor->setAnchorPoint(CCPoint(0.5f, 0.0f));
    addChild(m_pCursor, 0);
    m_pCursor->runAction(
        CCRepeatForever::create(CCSequence::createWithTwoActions(CCFadeOut::create(0.25f), CCFadeIn::create(0.25f))));
    updateDisplay();
}

// The font size and the box are multiplied by the content scale factor before measuring. For
// example, with scale 2 and font size 20, the text is measured at 40 inside a box twice the
// label's dimensions.
float CCTextFieldTTF::getTextWidth(const std::string& text) {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    const CCSize box = getDimensions();
    return CCImage::calculateStringWidth(text.c_str(), getFontName(), getFontSize() * scale,
                                         CCSize(box.width * scale, box.height * scale));
}

void CCTextFieldTTF::draw() {
    if (!shouldDraw()) return;
    if (!drawsPlaceHolder()) {
        CCLabelTTF::draw();
        return;
    }
    // The placeholder in its own colour, the label's colour kept.
    const ccColor3B color = getColor();
    // The label's colour is put back right after the draw, so getColor callers never see the
    // placeholder colour.
    setColor(m_ColorSpaceHolder);
    CCLabelTTF::draw();
    setColor(color);
}

}  // namespace q2d
