#include "engine/platform/window/CCEditBoxImplImGui.h"

#include <imgui.h>

#include <algorithm>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCImGuiRenderer.h"

namespace q2d {
namespace extension {

std::list<CCEditBoxImplImGui*> CCEditBoxImplImGui::s_editBoxes;

namespace {

// A single line, and the first letter of every sentence in capitals.
constexpr int kInitialInputMode = 6;
constexpr int kInitialInputFlag = 4;
constexpr int kInitialMaxLength = 256;
// Input flag 0 masks what is typed.
constexpr int kInputFlagPassword = 0;

ImVec4 toImColor(const ccColor3B& color) { return ImVec4(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, 1.0f); }

}  // namespace

CCEditBoxImpl* ccCreateEditBoxImpl(CCEditBox* editBox) { return new CCEditBoxImplImGui(editBox); }

CCEditBoxImplImGui::CCEditBoxImplImGui(CCEditBox* editBox)
    : CCEditBoxImpl(editBox),
      m_eEditBoxInputMode(kInitialInputMode),
      m_eEditBoxInputFlag(kInitialInputFlag),
      m_eKeyboardReturnType(0),
      m_buffer(kInitialMaxLength + 1, '\0'),
      m_colText(ccWHITE),
      m_colPlaceHolder(ccColor3B{166, 166, 166}),
      m_nMaxLength(kInitialMaxLength),
      m_nFontSize(-1),
      m_bEnabled(true),
      m_bVisible(true) {
    s_editBoxes.push_back(this);
}

CCEditBoxImplImGui::~CCEditBoxImplImGui() { s_editBoxes.remove(this); }

bool CCEditBoxImplImGui::initWithSize(const CCSize& size) {
    m_obContentSize = size;
    return true;
}

void CCEditBoxImplImGui::setFont(const char* fontName, int fontSize) {
    const std::string name = fontName != nullptr ? fontName : "";
    if (name == m_strFontName && fontSize == m_nFontSize) {
        return;
    }
    m_strFontName = name;
    m_nFontSize = fontSize;
}

void CCEditBoxImplImGui::setInputFlag(int inputFlag) {
    m_eEditBoxInputFlag = inputFlag;
    if (inputFlag != 0) {
        CCLog("Ignored flag %d", inputFlag);
    }
}

void CCEditBoxImplImGui::setMaxLength(int maxLength) {
    // A negative length holds nothing.
    m_nMaxLength = std::max(maxLength, 0);
    m_buffer.assign(static_cast<size_t>(m_nMaxLength) + 1, '\0');
}

int CCEditBoxImplImGui::imguiInputTextFlags(int inputFlag) {
    return inputFlag == kInputFlagPassword ? ImGuiInputTextFlags_Password : ImGuiInputTextFlags_None;
}

void CCEditBoxImplImGui::setPlaceHolder(const char* text) {
    if (text != nullptr) {
        m_strPlaceHolder = text;
    }
}

void CCEditBoxImplImGui::visit() {
    if (s_editBoxes.empty() || s_editBoxes.front() != this) {
        return;
    }
    // Outside the director's Dear ImGui frame (no renderer yet) there is nothing to draw into.
    if (!ccImGuiFrameOpen()) {
        return;
    }
    const CCSize winSize =
        CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getWinSize() : CCSizeZero;
    ImGui::SetNextWindowSize(ImVec2(winSize.width, winSize.height), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    ImGui::Begin(kWindowName, nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize);
    // Drawing may not change the list, but copy it: a box's drawing is the game's code too.
    const std::list<CCEditBoxImplImGui*> boxes = s_editBoxes;
    for (CCEditBoxImplImGui* box : boxes) {
        box->drawImGui();
    }
    ImGui::End();
    ImGui::PopStyleColor(1);
}

void CCEditBoxImplImGui::drawImGui() {
    if (!m_bVisible) {
        return;
    }
    // Drawn at the box's font size (a box without one at the atlas's own size).
    const float atlasSize = ImGui::GetFont() != nullptr ? ImGui::GetFont()->FontSize : 0.0f;
    ImGui::SetWindowFontScale(atlasSize > 0.0f && m_nFontSize > 0 ? static_cast<float>(m_nFontSize) / atlasSize : 1.0f);
    const float lineHeight = ImGui::GetTextLineHeightWithSpacing();
    const float displayHeight = ImGui::GetIO().DisplaySize.y;
    ImGui::SetCursorScreenPos(ImVec2(m_obPosition.x - m_obContentSize.width / 2.0f,
                                     displayHeight - (lineHeight / 2.0f + m_obPosition.y)));
    ImGui::PushItemWidth(m_obContentSize.width);
    ImGui::PushID(m_strPlaceHolder.c_str());
    // Boxes with the same placeholder must not share their editing state.
    ImGui::PushID(this);
    ImGui::PushStyleColor(ImGuiCol_Text, toImColor(m_colText));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, toImColor(m_colPlaceHolder));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.0f, 0.0f, 0.0f, 0.0f));
    // The whole buffer: max length bytes and the terminator.
    ImGui::InputTextWithHint("", m_strPlaceHolder.c_str(), m_buffer.data(), m_buffer.size(),
                             imguiInputTextFlags(m_eEditBoxInputFlag));
    const ImVec2 drawn = ImGui::GetItemRectMin();
    m_obLastDrawnPosition = CCPoint(drawn.x, drawn.y);
    ImGui::PopStyleColor(3);
    ImGui::PopID();
    ImGui::PopID();
    ImGui::PopItemWidth();
}

}  // namespace extension
}  // namespace q2d
