/*
 * Keeps a UTF-8 input string with its character count, and calls updateDisplay after every change.
 * IME input arrives through insertText and deleteBackward; each asks the optional delegate first,
 * and a false answer cancels the edit. Attaching or detaching opens or closes the on-screen
 * keyboard only when the base call succeeds.
 */
#include "engine/effects/textfield/CCTextFieldEditor.h"

#include <cstring>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/window/CCEGLView.h"

namespace q2d {

namespace {

// Bytes 0x80 to 0xbf continue a multi-byte UTF-8 character, so skipping them counts characters.
bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xbf; }

// Does nothing when no director or view exists.
void setKeyboard(bool open) {
    if (!CCDirector::sharedDirectorExists()) return;
    if (CCEGLView* view = CCDirector::sharedDirector()->getOpenGLView()) view->setIMEKeyboardState(open);
}

// Appended once per character in password mode, so the masked width follows the character count,
// not the byte length.
const char kBullet[] = "\xe2\x80\xa2";

}  // namespace

// Example: "aé" is three bytes, the last a continuation, so the count is 2.
int ccTextFieldCharCount(const std::string& text) {
    int count = 0;
    for (unsigned char byte : text) count += isContinuation(byte) ? 0 : 1;
    return count;
}

void CCTextFieldEditor::setPlaceHolder(const char* text) {
    // Null is treated as an empty string.
    m_placeHolder = text != nullptr ? text : "";
    updateDisplay();
}

void CCTextFieldEditor::setInputString(const char* text) {
    m_inputText = text != nullptr ? text : "";
    m_nCharCount = ccTextFieldCharCount(m_inputText);
    updateDisplay();
}

void CCTextFieldEditor::setSecureTextEntry(bool value) {
    if (m_bSecureTextEntry == value) return;
    m_bSecureTextEntry = value;
    // Re-runs setInputString on a copy of the current text, so count and display are recomputed.
    const std::string text = m_inputText;
    setInputString(text.c_str());
}

void CCTextFieldEditor::setIsPassword(bool value) {
    m_bPassword = value;
    updateDisplay();
}

bool CCTextFieldEditor::attachWithIME() {
    const bool attached = CCIMEDelegate::attachWithIME();
    if (attached) setKeyboard(true);
    return attached;
}

bool CCTextFieldEditor::detachWithIME() {
    const bool detached = CCIMEDelegate::detachWithIME();
    if (detached) setKeyboard(false);
    return detached;
}

// With no delegate, attaching is always allowed; the same holds for detaching below.
bool CCTextFieldEditor::canAttachWithIME() {
    return m_pDelegate == nullptr || m_pDelegate->onTextFieldCanAttachWithIME(this);
}

bool CCTextFieldEditor::canDetachWithIME() {
    return m_pDelegate == nullptr || m_pDelegate->onTextFieldCanDetachWithIME(this);
}

void CCTextFieldEditor::didAttachWithIME() {
    // Focus is set before the redraw, so the cursor or underscore appears in that same update.
    m_bHasFocus = true;
    updateDisplay();
    if (m_pDelegate != nullptr) m_pDelegate->onTextFieldDidAttachWithIME(this);
}

void CCTextFieldEditor::didDetachWithIME() {
    m_bHasFocus = false;
    updateDisplay();
    if (m_pDelegate != nullptr) m_pDelegate->onTextFieldDidDetachWithIME(this);
}

// Text is cut at its first newline. Example: "ab\ncd" inserts "ab", drops "cd", then handles the
// newline. If the delegate rejects the text part, the function returns and the newline is dropped
// too.
void CCTextFieldEditor::insertText(const char* text, int len) {
    if (text == nullptr || len < 0) return;
    std::string insert(text, size_t(len));
    const size_t newline = insert.find('\n');
    if (newline != std::string::npos) insert.resize(newline);

    if (!insert.empty()) {
        if (m_pDelegate != nullptr && !m_pDelegate->onTextFieldInsertText(this, insert.c_str(), int(insert.size()))) {
            return;
        }
        const std::string joined = m_inputText + insert;
        setInputString(joined.c_str());
    }
    if (newline == std::string::npos) return;
    // Return ends the entry, unless the delegate keeps the field open.
    if (m_pDelegate == nullptr || m_pDelegate->onTextFieldInsertText(this, "\n", 1)) detachWithIME();
}

void CCTextFieldEditor::deleteBackward() {
    if (m_inputText.empty()) return;
    // Walks back over continuation bytes to the start of the last character. Example: "aé" stops
    // after 2 bytes, leaving "a".
    size_t length = 1;
    while (length < m_inputText.size() && isContinuation((unsigned char)m_inputText[m_inputText.size() - length])) {
        ++length;
    }
    const std::string deleted = m_inputText.substr(m_inputText.size() - length);
    if (m_pDelegate != nullptr && !m_pDelegate->onTextFieldDeleteBackward(this, deleted.c_str(), int(length))) {
        return;
    }
    if (m_inputText.size() > length) {
        const std::string rest = m_inputText.substr(0, m_inputText.size() - length);
        setInputString(rest.c_str());
        return;
    }
    // Deleting the only remaining character clears the string directly.
    m_inputText.clear();
    m_nCharCount = 0;
    updateDisplay();
}

bool CCTextFieldEditor::shouldDraw() { return m_pDelegate == nullptr || m_pDelegate->onDraw(this); }

// The placeholder shows whenever the input is empty, even with focus; the cursor offset is then 0,
// and otherwise half the shown text's width.
void CCTextFieldEditor::updateDisplay() {
    std::string shown;
    if (m_inputText.empty()) {
        shown = m_placeHolder;
    } else if (m_bPassword) {
        for (int i = 0; i < m_nCharCount; ++i) shown += kBullet;
    } else {
        shown = m_inputText;
    }
    if (m_bHasFocus) {
        if (hasCursor()) {
            showCursor(true, m_inputText.empty() ? 0.0f : textWidth(shown) / 2.0f);
        } else {
            shown += "_";
        }
    } else if (hasCursor()) {
        showCursor(false, 0.0f);
    }
    m_shownText = shown;
    showText(m_shownText);
}

}  // namespace q2d
