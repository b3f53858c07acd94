#pragma once
// A small modal box that asks for one line or several lines of text: a prompt, an edit field,
// OK and CANCEL. It opens a window of its own and blocks until a button (or Return in a one-line
// field, Escape or the window's close button for CANCEL) ends it. Texts are UTF-8.
//
// The template, style, resource and module fields are accepted for the callers that set them and
// have no effect here.
#include <cstdint>
#include <functional>

namespace q2d {

constexpr int kInputBoxOk = 1;
constexpr int kInputBoxCancel = 2;

struct WIN32INPUTBOX_PARAM {
    bool multiline = false;
    const void* templateData = nullptr;
    uint32_t templateResourceId = 0;
    bool center = true;
    uint32_t stylesAdded = 0;
    uint32_t stylesMask = 0xFFFFFFFFu;
    uint32_t exStylesAdded = 0;
    uint32_t exStylesMask = 0xFFFFFFFFu;
    const char* title = nullptr;
    const char* prompt = nullptr;
    // In: the text shown first; out: the text entered, cut to resultSize - 1 bytes and ended.
    char* result = nullptr;
    uint32_t resultSize = 0;
    void* owner = nullptr;
    void* instance = nullptr;
    int16_t x = -1;
    int16_t y = -1;
    void* dialog = nullptr;  // the box's SDL window while it is open
};

class CWin32InputBox {
public:
    explicit CWin32InputBox(WIN32INPUTBOX_PARAM* param) : m_param(param) {}

    // 1 for OK, 2 for CANCEL, 0 when the box can't open (no result buffer, no window).
    static int InputBox(const char* title, const char* prompt, char* result, uint32_t resultSize,
                        bool multiline = false, void* owner = nullptr);
    static int InputBoxEx(WIN32INPUTBOX_PARAM* param);

    WIN32INPUTBOX_PARAM* GetParam() { return m_param; }
    void SetParam(WIN32INPUTBOX_PARAM* param) { m_param = param; }

    // Called once a frame while a box is open, with the box's SDL window, before its events are
    // read (tests type through it).
    static std::function<void(void* window, int frame)>& frameHook();

private:
    WIN32INPUTBOX_PARAM* m_param;
};

}  // namespace q2d
