// The window procedure: platform events to keypad, text input, touches, Dear ImGui, application
// notifications and the game's hook.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstring>

#include "engine/input/CCKeypadDispatcher.h"
#include "engine/platform/window/CCApplication.h"
#include "engine/platform/window/CCVirtualKeys.h"
#include "tests/engine/platform/window/window_fixture.h"

namespace {

using q2d::ccPlatformEventType;
using window_test::fingerEvent;
using window_test::keyEvent;
using window_test::mouseEvent;
using window_test::simpleEvent;

// Records the notifications; launch and loop are not used here.
class RecordingApplication : public q2d::CCApplication {
public:
    // Launch just returns true; each other override appends one string, so a test clears events
    // and compares the whole sequence.
    bool onApplicationLaunch() override { return true; }
    void onApplicationDeactivated() override { events.push_back("deactivated"); }
    void onApplicationActivated() override { events.push_back("activated"); }
    void onApplicationEnding() override { events.push_back("ending"); }
    void onApplicationWindowResized(int width, int height) override {
        events.push_back("resized " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<std::string> events;
};

// Each test gets an 800x600 frame showing an 800x600 design, so the scale is 1 and mouse and
// finger coordinates reach the touch recorder unchanged. The application exists before the view is
// opened.
class ViewEventsTest : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        application = std::make_unique<RecordingApplication>();
        view = openView();
        ASSERT_NE(view, nullptr);
        // The frame comes first and the design second, because the policy's scale is taken against
        // the frame: 800 over 800 gives 1 on both axes.
        view->frameSizeChanged(800, 600);
        view->setDesignResolutionSize(800, 600, q2d::kResolutionShowAll);
        // Made with new and given back in TearDown with release rather than delete; the dispatcher
        // holds it by pointer.
        keypad = new window_test::KeypadRecorder();
        q2d::CCDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(keypad);
        touches = std::make_unique<window_test::TouchRecorder>();
        view->setTouchDelegate(touches.get());
    }
    void TearDown() override {
        // The keypad and touch delegates are detached only while the director and view still
        // exist, because WindowTest::TearDown is what destroys them; the application is reset
        // after that.
        if (q2d::CCDirector::sharedDirectorExists()) {
            q2d::CCDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(keypad);
        }
        keypad->release();
        if (q2d::CCEGLView::sharedOpenGLViewExists()) {
            view->setTouchDelegate(nullptr);
        }
        WindowTest::TearDown();
        application.reset();
    }

    // Feeds one event straight to the view's window procedure and returns its result, which the
    // hook test checks.
    long send(const q2d::CCPlatformEvent& event) { return view->WindowProc(event); }

    std::unique_ptr<RecordingApplication> application;
    q2d::CCEGLView* view = nullptr;
    window_test::KeypadRecorder* keypad = nullptr;
    std::unique_ptr<window_test::TouchRecorder> touches;
};

// Each key is pressed and released once and the test expects a single action per press. Escape is
// back with or without shift, F1 and F2 act only with shift, and V alone inserts nothing.
TEST_F(ViewEventsTest, KeysGiveBackMenuPasteAndText) {
    struct Case {
        const char* name;
        int key;
        unsigned modifiers;
        std::vector<std::string> keypad;
        std::vector<std::string> inserted;
        int deletes;
    };
    const Case cases[] = {
        {"escape", q2d::kVK_Escape, 0, {"back"}, {}, 0},
        {"escape with shift", q2d::kVK_Escape, q2d::kPlatformModShift, {"back"}, {}, 0},
        {"F1 alone", q2d::kVK_F1, 0, {}, {}, 0},
        {"shift F1", q2d::kVK_F1, q2d::kPlatformModShift, {"back"}, {}, 0},
        {"shift F2", q2d::kVK_F2, q2d::kPlatformModShift, {"menu"}, {}, 0},
        {"F2 alone", q2d::kVK_F2, 0, {}, {}, 0},
        {"ctrl V pastes the first line", q2d::kVK_V, q2d::kPlatformModCtrl, {}, {"ab"}, 0},
        {"V alone", q2d::kVK_V, 0, {}, {}, 0},
        {"return", q2d::kVK_Return, 0, {}, {"\n"}, 0},
        {"backspace", q2d::kVK_Back, 0, {}, {}, 1},
    };
    // Two lines in the clipboard: ctrl V is expected to insert only "ab", the part before the
    // newline.
    backend->setClipboardText("ab\ncd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder each case attaches to the keyboard and detaches when the iteration
        // ends, so its counts start at zero; the keypad log is cleared by hand instead.
        window_test::TextRecorder text;
        keypad->events.clear();
        send(keyEvent(ccPlatformEventType::KeyDown, c.key, c.modifiers));
        send(keyEvent(ccPlatformEventType::KeyUp, c.key, c.modifiers));
        EXPECT_EQ(keypad->events, c.keypad);
        EXPECT_EQ(text.inserted, c.inserted);
        EXPECT_EQ(text.deletes, c.deletes);
    }
}

// The clipboard holds "one", a carriage return, a newline and "two", and the paste stops at the
// carriage return. The second ctrl V, with the back end reporting no clipboard, inserts nothing,
// so one insertion remains.
TEST_F(ViewEventsTest, PasteStopsAtACarriageReturnAndNeedsText) {
    window_test::TextRecorder text;
    backend->setClipboardText("one\r\ntwo");
    send(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_V, q2d::kPlatformModCtrl));
    backend->hasClipboard = false;
    send(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_V, q2d::kPlatformModCtrl));
    EXPECT_EQ(text.inserted, std::vector<std::string>{"one"});
}

// A Text event reaches both the attached text delegate, as its raw bytes, and ImGui's character
// queue, where the three bytes become two characters, the first 0xE9. Key down and up set and
// clear ImGui's KeysDown for the same virtual key.
TEST_F(ViewEventsTest, TypedTextGoesToTheAttachedDelegateAndToDearImGui) {
    window_test::TextRecorder text;
    q2d::CCPlatformEvent typed = simpleEvent(ccPlatformEventType::Text);
    std::strcpy(typed.text, "\xC3\xA9z");
    send(typed);
    EXPECT_EQ(text.inserted, std::vector<std::string>{"\xC3\xA9z"});
    ImGuiIO& io = ImGui::GetIO();
    ASSERT_EQ(io.InputQueueCharacters.Size, 2);
    EXPECT_EQ(io.InputQueueCharacters[0], 0xE9);
    EXPECT_EQ(io.InputQueueCharacters[1], 'z');

    send(keyEvent(ccPlatformEventType::KeyDown, 'A'));
    EXPECT_TRUE(io.KeysDown['A']);
    send(keyEvent(ccPlatformEventType::KeyUp, 'A'));
    EXPECT_FALSE(io.KeysDown['A']);
}

TEST_F(ViewEventsTest, TheLeftButtonIsTouchZero) {
    // The held-buttons mask with only the left bit set, given to the move.
    const unsigned left = 1u << q2d::kPlatformMouseLeft;
    // A left press begins touch 0 and captures the mouse in the view and at the back end; the
    // release frees it.
    send(mouseEvent(ccPlatformEventType::MouseButtonDown, 100, 50, q2d::kPlatformMouseLeft));
    EXPECT_TRUE(view->isMouseCaptured());
    EXPECT_TRUE(backend->mouseCaptured);
    send(mouseEvent(ccPlatformEventType::MouseMove, 110, 60, 0, left));
    send(mouseEvent(ccPlatformEventType::MouseButtonUp, 120, 70, q2d::kPlatformMouseLeft));
    EXPECT_FALSE(view->isMouseCaptured());
    EXPECT_EQ(touches->events,
              (std::vector<std::string>{"began 0@(100,50)", "moved 0@(110,60)", "ended 0@(120,70)"}));
    // The location and ImGui position stay at 110, the move's x, not the release's 120: the test
    // expects a button-up not to move them.
    EXPECT_FLOAT_EQ(view->getMouseLocation().x, 110.0f);
    ImGuiIO& io = ImGui::GetIO();
    EXPECT_FLOAT_EQ(io.MousePos.x, 110.0f);
    EXPECT_FALSE(io.MouseDown[0]);
}

// A press marked as coming from a touch makes no touch, and neither does a left press while the
// right button is down; ImGui still sees the right button held.
TEST_F(ViewEventsTest, MouseEventsMadeFromTouchesAndOtherButtonsMakeNoTouch) {
    send(mouseEvent(ccPlatformEventType::MouseButtonDown, 100, 50, q2d::kPlatformMouseLeft, 0, true));
    send(mouseEvent(ccPlatformEventType::MouseButtonUp, 100, 50, q2d::kPlatformMouseLeft, 0, true));
    // With the right button held, the left one is not alone.
    send(mouseEvent(ccPlatformEventType::MouseButtonDown, 10, 10, q2d::kPlatformMouseRight));
    send(mouseEvent(ccPlatformEventType::MouseButtonDown, 10, 10, q2d::kPlatformMouseLeft));
    EXPECT_TRUE(touches->events.empty());
    EXPECT_TRUE(ImGui::GetIO().MouseDown[1]);
}

// The mouse already holds touch id 0, so finger 0 is dispatched as touch 1, at scale 1 with its
// coordinates unchanged.
TEST_F(ViewEventsTest, FingersAreTouchesOfTheirOwnAlongsideTheMouse) {
    send(mouseEvent(ccPlatformEventType::MouseButtonDown, 100, 50, q2d::kPlatformMouseLeft));
    // SDL numbers fingers from 0: finger 0 must not be taken for the mouse.
    send(fingerEvent(ccPlatformEventType::FingerDown, 0, 300, 200));
    send(fingerEvent(ccPlatformEventType::FingerUp, 0, 310, 210));
    EXPECT_EQ(touches->events, (std::vector<std::string>{"began 0@(100,50)", "began 1@(300,200)", "ended 1@(310,210)"}));
}

// Two wheel notches are expected to give 6 scroll lines and no pages, with ImGui's wheel at 1;
// swapBuffers ends the frame and the lines fall back to 0.
TEST_F(ViewEventsTest, TheWheelCountsNotchesForOneFrame) {
    send([] {
        q2d::CCPlatformEvent e = simpleEvent(ccPlatformEventType::MouseWheel);
        e.wheel = 2.0f;
        return e;
    }());
    EXPECT_FLOAT_EQ(view->getMouseWheelScrollLines(), 6.0f);
    EXPECT_FLOAT_EQ(view->getMouseWheelScrollPages(), 0.0f);
    EXPECT_FLOAT_EQ(ImGui::GetIO().MouseWheel, 1.0f);
    view->swapBuffers();
    EXPECT_FLOAT_EQ(view->getMouseWheelScrollLines(), 0.0f);
}

// Each case clears the log and sends one event. Restore reports activation and a resize to
// 1440x810, the window opened from the default rectangle, three quarters of a 1920x1080 screen. A
// resize also reports activation, and one with zero width reports nothing more.
TEST_F(ViewEventsTest, ActivationMinimiseRestoreAndResize) {
    struct Case {
        const char* name;
        q2d::CCPlatformEvent event;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"focus lost", simpleEvent(ccPlatformEventType::Deactivated), {"deactivated"}},
        {"focus gained", simpleEvent(ccPlatformEventType::Activated), {"activated"}},
        // A minimised window has no size: no resize.
        {"minimised", simpleEvent(ccPlatformEventType::Minimized), {"deactivated"}},
        {"restored", simpleEvent(ccPlatformEventType::Restored), {"activated", "resized 1440x810"}},
        {"resized", simpleEvent(ccPlatformEventType::Resized, 1024, 700), {"activated", "resized 1024x700"}},
        {"resized to nothing", simpleEvent(ccPlatformEventType::Resized, 0, 700), {"activated"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        application->events.clear();
        send(c.event);
        EXPECT_EQ(application->events, c.expected);
    }
}

// Two closes yield one "ending" notification and leave the director ending.
TEST_F(ViewEventsTest, CloseEndsTheDirectorOnce) {
    send(simpleEvent(ccPlatformEventType::Close));
    send(simpleEvent(ccPlatformEventType::Close));
    EXPECT_EQ(application->events, std::vector<std::string>{"ending"});
    EXPECT_TRUE(q2d::CCDirector::sharedDirector()->isEnding());
}

// The hook sees what the view handles after the view, and other events before anything else.
std::vector<std::string> g_hookEvents;
// When set, the hook claims the event and its 42 becomes the window procedure's result; when clear
// it returns 7 without claiming.
bool g_hookHandles = false;

// Logs the event's type number, marked when the view has already handled it, then claims it with
// 42 or returns 7.
long recordingHook(const q2d::CCPlatformEvent& event, bool* handled) {
    g_hookEvents.push_back(std::to_string(static_cast<int>(event.type)) + (*handled ? " pre-handled" : ""));
    if (g_hookHandles) {
        *handled = true;
        return 42;
    }
    return 7;
}

// Escape reaches the keypad with the hook installed. DeviceAdded returns 0, not the unclaimed 7.
// Once the hook claims events, Other and an escape the keypad already handled both return 42, and
// each of the four events reaches the hook once.
TEST_F(ViewEventsTest, TheWindowHookSeesEveryEvent) {
    g_hookEvents.clear();
    g_hookHandles = false;
    view->setWndProc(&recordingHook);
    send(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_Escape));
    EXPECT_EQ(keypad->events, std::vector<std::string>{"back"});
    EXPECT_EQ(send(simpleEvent(ccPlatformEventType::DeviceAdded)), 0);
    g_hookHandles = true;
    EXPECT_EQ(send(simpleEvent(ccPlatformEventType::Other)), 42);
    EXPECT_EQ(send(keyEvent(ccPlatformEventType::KeyDown, q2d::kVK_Escape)), 42);
    EXPECT_EQ(keypad->events, (std::vector<std::string>{"back", "back"}));
    EXPECT_EQ(g_hookEvents.size(), 4u);
    // Clears the hook so nothing later calls recordingHook.
    view->setWndProc(nullptr);
}

// Full screen with display-mode changes enabled switches the back end's display mode and disables
// the screen saver; the second toggle undoes both and puts back the rectangle saved before.
TEST_F(ViewEventsTest, FullScreenTwiceRestoresTheWindow) {
    const q2d::CCRect before = view->getWindowRect();
    view->setFullScreenChangeDisplaySettingsEnabled(true);
    view->toggleFullScreenMode();
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_TRUE(backend->displayModeChanged);
    EXPECT_FALSE(backend->screenSaverEnabled);
    // While full screen the windowed rectangle is the one to keep.
    EXPECT_TRUE(view->getWindowedModeWindowRect().equals(before));
    // Resizing is for windows only.
    view->resize(320, 200);
    // count tallies the back end's logged calls by name, so zero means resize never reached the
    // client size.
    EXPECT_EQ(backend->count("setClientSize"), 0);
    view->toggleFullScreenMode();
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_FALSE(backend->displayModeChanged);
    EXPECT_TRUE(backend->screenSaverEnabled);
    EXPECT_TRUE(view->getWindowRect().equals(before));
}

// With the swap interval unavailable, enabling vsync only logs that it cannot; low latency logs
// its state and makes one swap call finish once.
TEST_F(ViewEventsTest, VsyncLowLatencyAndCursor) {
    backend->swapIntervalWorks = false;
    testing::internal::CaptureStdout();
    view->setVSyncEnabled(true);
    view->setLowLatencyEnabled(true);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Cannot control vsync. wglSwapIntervalEXT not available"), std::string::npos);
    EXPECT_NE(log.find("Low latency enabled"), std::string::npos);
    view->swapBuffers();
    EXPECT_EQ(backend->finishes, 1);

    // Hide, hide, show reaches the back end twice: a request matching the current state is not
    // passed on.
    view->setCursorVisible(false);
    view->setCursorVisible(false);
    view->setCursorVisible(true);
    EXPECT_EQ(backend->count("setCursorVisible"), 2);
}

}  // namespace
