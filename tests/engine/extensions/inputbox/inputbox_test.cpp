// The input box under a real display: it shows the text it is given, takes typed text, and
// answers OK or CANCEL with the text cut to the buffer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/extensions/inputbox/CWin32InputBox.h"

namespace {

using q2d::CWin32InputBox;

// What to do at a frame: type a text, or press a key.
struct STEP {
    // The frame count the hook is called with.
    int frame;
    const char* text;  // null: press the key
    // Used only when text is null.
    SDL_Keycode key;
};

class InputBoxTest : public ::testing::Test {
protected:
    // The box needs a real window, so the test is skipped when no display is set.
    void SetUp() override {
        if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
    }
    // The hook is one shared static slot, cleared so that one test's script cannot drive the next.
    void TearDown() override { CWin32InputBox::frameHook() = nullptr; }

    void script(std::vector<STEP> steps) {
        // The steps are captured by value, so the hook keeps its own copy after the argument is
        // gone.
        CWin32InputBox::frameHook() = [steps](void* window, int frame) {
            // Every event is addressed to the box's own window.
            const Uint32 id = SDL_GetWindowID(static_cast<SDL_Window*>(window));
            for (const STEP& step : steps) {
                SDL_Event event{};
                if (step.frame == frame && step.text != nullptr) {
                    event.type = SDL_TEXTINPUT;
                    event.text.windowID = id;
                    // The event was zeroed, and at most one byte less than the array is copied, so
                    // the text stays terminated.
                    std::strncpy(event.text.text, step.text, sizeof(event.text.text) - 1);
                    SDL_PushEvent(&event);
                } else if (step.frame == frame || step.frame + 1 == frame) {
                    // A key step is pressed on its own frame and released on the next.
                    const bool down = step.frame == frame;
                    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
                    event.key.windowID = id;
                    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
                    event.key.keysym.sym = step.key;
                    event.key.keysym.scancode = SDL_GetScancodeFromKey(step.key);
                    SDL_PushEvent(&event);
                }
            }
            if (frame == 600) {  // never hang a test run
                // SDL_QUIT ends the box even if the script never sends Return or Escape.
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
        };
    }
};

TEST_F(InputBoxTest, TypedTextComesBackWithOk) {
    char result[64] = "ab";
    // The typed "cd" is added after the starting "ab", and Return at frame 6 answers OK.
    script({{3, "cd", 0}, {6, nullptr, SDLK_RETURN}});
    EXPECT_EQ(CWin32InputBox::InputBox("Name", "Your name:", result, sizeof(result)), q2d::kInputBoxOk);
    EXPECT_STREQ(result, "abcd");
}

TEST_F(InputBoxTest, CancelAnswersTwoAndKeepsTheText) {
    char result[64] = "";
    // Escape answers Cancel, yet the buffer still holds what was typed.
    script({{3, "typed", 0}, {6, nullptr, SDLK_ESCAPE}});
    EXPECT_EQ(CWin32InputBox::InputBox("Name", "Your name:", result, sizeof(result)), q2d::kInputBoxCancel);
    EXPECT_STREQ(result, "typed");
}

TEST_F(InputBoxTest, ATenByteBufferTakesNineBytesAndItsEnd) {
    // Eleven bytes filled with 'x', but only 10 are offered, so the last byte shows whether
    // anything was written past the given size.
    char result[11];
    std::memset(result, 'x', sizeof(result));
    result[0] = '\0';
    script({{3, "0123456789ABC", 0}, {6, nullptr, SDLK_RETURN}});
    EXPECT_EQ(CWin32InputBox::InputBox("T", "P", result, 10), q2d::kInputBoxOk);
    // Ten bytes take nine characters and the terminator.
    EXPECT_STREQ(result, "012345678");
    EXPECT_EQ(result[10], 'x');  // nothing written past the buffer
}

TEST_F(InputBoxTest, SeveralLinesKeepTheirReturns) {
    char result[64] = "";
    script({{3, "one", 0}, {5, nullptr, SDLK_RETURN}, {8, "two", 0}, {10, nullptr, SDLK_ESCAPE}});
    // With multiline set, Return adds a newline instead of closing the box, and only Escape ends
    // it.
    EXPECT_EQ(CWin32InputBox::InputBox("Notes", "Notes:", result, sizeof(result), true), q2d::kInputBoxCancel);
    EXPECT_STREQ(result, "one\ntwo");
}

TEST_F(InputBoxTest, NoBufferIsRefused) {
    // With no buffer the answer is 0, neither OK nor Cancel.
    EXPECT_EQ(CWin32InputBox::InputBox("T", "P", nullptr, 10), 0);
}

}  // namespace
