#pragma once
// The engine's single-line text entry node: a TTF label that takes typed UTF-8 text from the text
// input, shows a placeholder in its own colour while empty, can mask its text, and may carry a
// blinking cursor label. The editing is CCTextFieldEditor's; this class shows it.
#include <string>

#include "engine/effects/textfield/CCTextFieldEditor.h"
#include "engine/nodes/labels/CCLabelTTF.h"

namespace q2d {

class CCTextFieldTTF : public CCLabelTTF, public CCTextFieldEditor {
public:
    CCTextFieldTTF() = default;
    ~CCTextFieldTTF() override = default;

    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    static CCTextFieldTTF* textFieldWithPlaceHolder(const char* placeholder, const CCSize& dimensions,
                                                    CCTextAlignment alignment, const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const char* fontName, float fontSize);
    bool initWithPlaceHolder(const char* placeholder, const CCSize& dimensions, CCTextAlignment alignment,
                             const char* fontName, float fontSize);

    // The input text, not what the label shows.
    void setString(const char* text) override;
    const char* getString() override { return getInputString(); }
    void setSecureTextEntry(bool value) override;

    // A blinking "|" label that follows the end of the text while the field has focus.
    void setCursor();
    float getTextWidth(const std::string& text);

    void draw() override;

protected:
    void showText(const std::string& text) override;
    bool hasCursor() override { return m_pCursor != nullptr; }
    void showCursor(bool visible, float x) override;
    float textWidth(const std::string& text) override { return getTextWidth(text); }

private:
    CCLabelTTF* m_pCursor = nullptr;  // a child of the field
};

}  // namespace q2d
