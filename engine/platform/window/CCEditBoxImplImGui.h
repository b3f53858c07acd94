#pragma once
// Edit boxes as Dear ImGui single-line text inputs: every live box is drawn once a frame inside
// one transparent, title-less window that covers the screen, when the oldest live box is visited.
#include <list>
#include <string>
#include <vector>

#include "engine/platform/window/CCEditBoxImpl.h"

namespace q2d {
namespace extension {

class CCEditBoxImplImGui : public CCEditBoxImpl {
public:
    explicit CCEditBoxImplImGui(CCEditBox* editBox);
    ~CCEditBoxImplImGui() override;

    bool initWithSize(const CCSize& size) override;
    void setFont(const char* fontName, int fontSize) override;
    void setFontColor(const ccColor3B& color) override { m_colText = color; }
    void setPlaceholderFont(const char* fontName, int fontSize) override {}
    void setPlaceholderFontColor(const ccColor3B& color) override {}
    void setInputMode(int inputMode) override { m_eEditBoxInputMode = inputMode; }
    void setInputFlag(int inputFlag) override;
    // Replaces the buffer: the typed text is gone.
    void setMaxLength(int maxLength) override;
    int getMaxLength() override { return m_nMaxLength; }
    void setReturnType(int returnType) override { m_eKeyboardReturnType = returnType; }
    bool isEditing() override { return false; }
    // The box shows only what the player types.
    void setText(const char* text) override {}
    const char* getText() override { return m_buffer.data(); }
    void setPlaceHolder(const char* text) override;
    void doAnimationWhenKeyboardMove(float duration, float distance) override {}
    void openKeyboard() override {}
    void closeKeyboard() override {}
    void setPosition(const CCPoint& position) override { m_obPosition = position; }
    void setVisible(bool visible) override { m_bVisible = visible; }
    void setContentSize(const CCSize& size) override { m_obContentSize = size; }
    void setAnchorPoint(const CCPoint& anchorPoint) override {}
    void visit() override;
    void onEnter() override {}
    void setEnabled(bool enabled) override { m_bEnabled = enabled; }
    bool isEnabled() const { return m_bEnabled; }

    int getInputFlag() const { return m_eEditBoxInputFlag; }
    const std::string& getPlaceHolder() const { return m_strPlaceHolder; }
    const ccColor3B& getFontColor() const { return m_colText; }
    const ccColor3B& getPlaceholderFontColor() const { return m_colPlaceHolder; }
    int getFontSize() const { return m_nFontSize; }
    // The input's top-left corner when it was last drawn, in Dear ImGui's screen coordinates.
    const CCPoint& getLastDrawnPosition() const { return m_obLastDrawnPosition; }
    // Dear ImGui's input flags for an input flag: 0 masks the text.
    static int imguiInputTextFlags(int inputFlag);

    // Every live box, oldest first.
    static const std::list<CCEditBoxImplImGui*>& editBoxes() { return s_editBoxes; }
    // The name of the window the boxes are drawn in.
    static constexpr const char* kWindowName = "ImgGuiEditBoxWindow";

private:
    void drawImGui();

    int m_eEditBoxInputMode;
    int m_eEditBoxInputFlag;
    int m_eKeyboardReturnType;
    std::vector<char> m_buffer;
    std::string m_strPlaceHolder;
    ccColor3B m_colText;
    ccColor3B m_colPlaceHolder;
    int m_nMaxLength;
    CCSize m_obContentSize;
    CCPoint m_obPosition;
    std::string m_strFontName;
    int m_nFontSize;
    bool m_bEnabled;
    bool m_bVisible;
    CCPoint m_obLastDrawnPosition;

    static std::list<CCEditBoxImplImGui*> s_editBoxes;
};

}  // namespace extension
}  // namespace q2d
