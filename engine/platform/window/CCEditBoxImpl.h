#pragma once
// What an edit box control hands its platform implementation: font, colours, input mode and
// flags, length limit, text, placeholder, position and size, and one visit a frame. The edit box
// control makes its implementation with ccCreateEditBoxImpl and owns it.
#include "engine/base/CCGeometry.h"
#include "engine/base/ccTypes.h"

namespace q2d {
namespace extension {

class CCEditBox;
class CCEditBoxDelegate;

class CCEditBoxImpl {
public:
    explicit CCEditBoxImpl(CCEditBox* editBox) : m_pDelegate(nullptr), m_pEditBox(editBox) {}
    virtual ~CCEditBoxImpl() = default;

    virtual bool initWithSize(const CCSize& size) = 0;
    virtual void setFont(const char* fontName, int fontSize) = 0;
    virtual void setFontColor(const ccColor3B& color) = 0;
    virtual void setPlaceholderFont(const char* fontName, int fontSize) = 0;
    virtual void setPlaceholderFontColor(const ccColor3B& color) = 0;
    virtual void setInputMode(int inputMode) = 0;
    virtual void setInputFlag(int inputFlag) = 0;
    virtual void setMaxLength(int maxLength) = 0;
    virtual int getMaxLength() = 0;
    virtual void setReturnType(int returnType) = 0;
    virtual bool isEditing() = 0;
    virtual void setText(const char* text) = 0;
    virtual const char* getText() = 0;
    virtual void setPlaceHolder(const char* text) = 0;
    virtual void doAnimationWhenKeyboardMove(float duration, float distance) = 0;
    virtual void openKeyboard() = 0;
    virtual void closeKeyboard() = 0;
    virtual void setPosition(const CCPoint& position) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setContentSize(const CCSize& size) = 0;
    virtual void setAnchorPoint(const CCPoint& anchorPoint) = 0;
    virtual void visit() = 0;
    virtual void onEnter() = 0;
    virtual void setEnabled(bool enabled) {}

    void setDelegate(CCEditBoxDelegate* delegate) { m_pDelegate = delegate; }
    CCEditBoxDelegate* getDelegate() const { return m_pDelegate; }
    CCEditBox* getCCEditBox() const { return m_pEditBox; }

protected:
    CCEditBoxDelegate* m_pDelegate;
    CCEditBox* m_pEditBox;
};

// The implementation for this platform (Dear ImGui); the edit box owns it.
CCEditBoxImpl* ccCreateEditBoxImpl(CCEditBox* editBox);

}  // namespace extension
}  // namespace q2d
