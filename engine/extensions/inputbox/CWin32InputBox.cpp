/*
 * Implements the input box as a separate SDL window with its own OpenGL context and a fresh Dear
 * ImGui context, and runs a blocking loop until an answer is set. Each frame reads events, lays
 * out the prompt, the field and the two buttons, renders, and pauses for 5 ms. The field edits a
 * std::string copy of the caller's buffer. That copy is written back, cut to fit and zero-ended,
 * whichever button ended the box. A guard puts back the GL and ImGui contexts that were current
 * before the call.
 */
#include "engine/extensions/inputbox/CWin32InputBox.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cstring>
#include <string>

#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {
// Window sizes in pixels; the multi-line box is taller, so the field has room for several lines.
constexpr int kWidth = 460;
constexpr int kSingleLineHeight = 110;
constexpr int kMultiLineHeight = 200;

// Keeps whatever GL context and Dear ImGui context were current, and puts them back.
class CONTEXT_GUARD {
public:
    // Records the current contexts when it is constructed, so it must be created before the box
    // makes its own contexts current.
    CONTEXT_GUARD() : window(SDL_GL_GetCurrentWindow()), context(SDL_GL_GetCurrentContext()), imgui(ImGui::GetCurrentContext()) {}
    ~CONTEXT_GUARD() {
        ImGui::SetCurrentContext(imgui);
        // The ImGui context is restored even when it was null; the GL context is restored only if
        // both the window and the context were recorded.
        if (window != nullptr && context != nullptr) SDL_GL_MakeCurrent(window, context);
    }
    SDL_Window* window;
    SDL_GLContext context;
    ImGuiContext* imgui;
};
// Moves the cursor to the end of the text and collapses the selection there; returning 0 asks
// nothing more of ImGui.
int cursorToEnd(ImGuiInputTextCallbackData* data) {
    data->CursorPos = data->BufTextLen;
    data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    return 0;
}
}  // namespace

std::function<void(void*, int)>& CWin32InputBox::frameHook() {
    // One hook is shared by every box; it is empty by default, so the loop skips it.
    static std::function<void(void*, int)> hook;
    return hook;
}

int CWin32InputBox::InputBox(const char* title, const char* prompt, char* result, uint32_t resultSize,
                             bool multiline, void* owner) {
    // All other parameter fields keep their defaults.
    WIN32INPUTBOX_PARAM param;
    param.title = title;
    param.prompt = prompt;
    param.result = result;
    param.resultSize = resultSize;
    param.multiline = multiline;
    param.owner = owner;
    return InputBoxEx(&param);
}

int CWin32InputBox::InputBoxEx(WIN32INPUTBOX_PARAM* param) {
    // Checked before any SDL work; these cases return 0.
    if (param == nullptr || param->result == nullptr || param->resultSize == 0) {
        CCLogError("CWin32InputBox: no result buffer");
        return 0;
    }
    // Video is started only when it is not already running, and this function never shuts it down.
    if ((SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        CCLogError("CWin32InputBox: no video: %s", SDL_GetError());
        return 0;
    }
    // Declared before the window and the contexts, so it is destroyed after the teardown below, on
    // every return.
    CONTEXT_GUARD guard;
    const int height = param->multiline ? kMultiLineHeight : kSingleLineHeight;
    SDL_Window* window = SDL_CreateWindow(param->title != nullptr ? param->title : "", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, kWidth, height,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_ALWAYS_ON_TOP);
    if (window == nullptr) {
        CCLogError("CWin32InputBox: can't open the window: %s", SDL_GetError());
        return 0;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        CCLogError("CWin32InputBox: no GL context: %s", SDL_GetError());
        SDL_DestroyWindow(window);
        return 0;
    }
    SDL_GL_MakeCurrent(window, context);
    // Lets the frame hook or other callers reach the window while the box is open; cleared again
    // before returning.
    param->dialog = window;

    ImGuiContext* imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(imgui);
    // With these null, ImGui writes no settings or log files.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().LogFilename = nullptr;
    ImGui_ImplSDL2_InitForOpenGL(window, context);
    ImGui_ImplOpenGL2_Init();
    SDL_StartTextInput();

    // The field's text stays in this buffer and the caller's: never logged.
    std::string text(param->result, strnlen(param->result, param->resultSize));
    int answer = 0;
    // The loop ends after the frame in which an answer is set; that frame is still drawn in full.
    for (int frame = 0; answer == 0; ++frame) {
        if (frameHook()) frameHook()(window, frame);
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            // Escape is CANCEL here, before the field would take it to undo the edit.
            if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
                answer = kInputBoxCancel;
                continue;
            }
            ImGui_ImplSDL2_ProcessEvent(&event);
            // A quit event from anywhere cancels, while a close event cancels only when it comes
            // from this box's window.
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE &&
                 event.window.windowID == SDL_GetWindowID(window))) {
                answer = kInputBoxCancel;
            }
        }
        ImGui_ImplOpenGL2_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##inputbox", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextWrapped("%s", param->prompt != nullptr ? param->prompt : "");
        // Puts the keyboard focus on the field in the first frame only, so later clicks on the
        // buttons keep their own focus.
        if (frame == 0) ImGui::SetKeyboardFocusHere();
        // The height of one button row plus 4 pixels, kept free below the multi-line field.
        const float buttonsHeight = ImGui::GetFrameHeightWithSpacing() + 4;
        // The text given is kept, with the cursor after it, rather than selected and replaced.
        const ImGuiInputTextFlags flags = frame <= 2 ? ImGuiInputTextFlags_CallbackAlways : 0;
        if (param->multiline) {
            // The callback runs only in frames 0 to 2; after that the user's own cursor moves
            // stand.
            ImGui::InputTextMultiline("##text", &text, ImVec2(-1, ImGui::GetContentRegionAvail().y - buttonsHeight),
                                      flags, cursorToEnd);
        } else {
            ImGui::SetNextItemWidth(-1);
            // Return answers OK only in the one-line field; in the multi-line field it adds a new
            // line.
            if (ImGui::InputText("##text", &text, ImGuiInputTextFlags_EnterReturnsTrue | flags, cursorToEnd)) {
                answer = kInputBoxOk;
            }
        }
        // The buttons are checked after the field, so a click in the same frame overrides Return,
        // and CANCEL is checked last.
        if (ImGui::Button("OK", ImVec2(80, 0))) answer = kInputBoxOk;
        ImGui::SameLine();
        if (ImGui::Button("CANCEL", ImVec2(80, 0))) answer = kInputBoxCancel;
        ImGui::End();
        ImGui::Render();
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(0.2f, 0.2f, 0.2f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
        SDL_GL_SwapWindow(window);
        // The pause throttles the loop so it does not spin at full speed.
        SDL_Delay(5);
    }

    // CANCEL keeps the entered text as well: the answer tells them apart.
    std::memset(param->result, 0, param->resultSize);
    std::memcpy(param->result, text.data(), std::min<size_t>(text.size(), param->resultSize - 1));

    // Teardown runs in reverse order of setup, and the guard then restores the earlier contexts.
    SDL_StopTextInput();
    ImGui_ImplOpenGL2_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(imgui);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    param->dialog = nullptr;
    return answer;
}

}  // namespace q2d
