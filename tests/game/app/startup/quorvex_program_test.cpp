// The Quorvex program itself, under an X display (skipped without one): it opens its window,
// writes its log file in the writable folder and ends cleanly when the window is closed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_program.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using quorvex_test::read_file;
using std::chrono::steady_clock;

// The process that made the window (0 when it does not say).
long window_process(Display* display, Window window) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long process = 0;
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &remaining,
                           &data) == Success &&
        data != nullptr) {
        if (count == 1 && format == 32) process = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return process;
}

// Windows of programs that other tests run on the same display can go away while the tree is
// walked: such an error is no fault of the program under test (Xlib's default ends the process).
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

// The window with that title made by that process (other tests may show windows of the same
// title on the same display), or 0.
Window find_window(Display* display, Window parent, const std::string& title, long process) {
    Window root_return = 0;
    Window parent_return = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root_return, &parent_return, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) != 0 && name != nullptr) {
            if (title == name && window_process(display, children[i]) == process) found = children[i];
            XFree(name);
        }
        if (found == 0) found = find_window(display, children[i], title, process);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// What the window manager's close button sends.
void ask_to_close(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

class QuorvexProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!quorvex_test::has_x_display()) GTEST_SKIP() << "no X display";
        XSetErrorHandler(&ignore_x_errors);
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            GTEST_SKIP() << "the X display cannot be opened";
        }
    }
    void TearDown() override {
        game.kill();
        if (display != nullptr) XCloseDisplay(display);
    }

    void start(const std::vector<std::string>& options) { game.start(options); }
    std::string output() const { return game.output(); }
    int wait_for_exit() { return game.wait_for_exit(); }

    Window wait_for_window(const std::string& title) {
        const auto deadline = steady_clock::now() + quorvex_test::GameProgram::kPatience;
        while (steady_clock::now() < deadline) {
            if (Window window = find_window(display, DefaultRootWindow(display), title, game.pid())) return window;
            if (!game.running()) {
                ADD_FAILURE() << "the program ended early with status " << game.wait_for_exit();
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    std::string folder() const { return game.folder(); }

    quorvex_test::GameProgram game;
    Display* display = nullptr;
};

TEST_F(QuorvexProgramTest, ItOpensItsWindowWritesItsLogAndEndsWhenTheWindowIsClosed) {
    start({});
    const Window window = wait_for_window("Quorvex");
    ASSERT_NE(window, 0u) << output();
    // Let it draw a few frames first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ask_to_close(display, window);
    EXPECT_EQ(wait_for_exit(), 0) << output();

    const std::string log = read_file(folder() + "/QuorvexLog.txt");
    EXPECT_NE(log.find("OpenGL version = "), std::string::npos) << log;
    EXPECT_NE(log.find("Screen size in points: "), std::string::npos);
    EXPECT_NE(log.find("q2d: deallocing CCDirector"), std::string::npos);
    // The main process keeps its window's place in the settings file.
    const std::string settings = read_file(folder() + "/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_width>"), std::string::npos) << settings;
}

// A closed terminal (SIGHUP) and a polite kill (SIGTERM) end the game as closing its window does:
// exit code 0 and the settings saved.
class QuorvexSignalTest : public QuorvexProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuorvexSignalTest, ASignalEndsTheGameLikeClosingItsWindow) {
    start({});
    ASSERT_NE(wait_for_window("Quorvex"), 0u) << output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(game.pid(), GetParam()), 0);
    EXPECT_EQ(wait_for_exit(), 0) << output();
    const std::string settings = read_file(folder() + "/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_width>"), std::string::npos) << settings;
    EXPECT_NE(read_file(folder() + "/QuorvexLog.txt").find("q2d: deallocing CCDirector"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuorvexSignalTest, ::testing::Values(SIGHUP, SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGHUP ? "Hangup" : info.param == SIGTERM ? "Term" : "Interrupt");
                         });

TEST_F(QuorvexProgramTest, TheWindowOpensWhereTheLastRunLeftIt) {
    // The first run is placed by its command line and keeps that place when it ends.
    start({"w40_50_640_480_w"});
    Window window = wait_for_window("Quorvex");
    ASSERT_NE(window, 0u) << output();
    ask_to_close(display, window);
    ASSERT_EQ(wait_for_exit(), 0) << output();
    const std::string settings = read_file(folder() + "/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_width>640</graphics_window_rectangle_width>"),
              std::string::npos)
        << settings;

    // The next run, given no place, takes the stored one.
    start({});
    window = wait_for_window("Quorvex");
    ASSERT_NE(window, 0u) << output();
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
    ask_to_close(display, window);
    EXPECT_EQ(wait_for_exit(), 0) << output();
}

TEST_F(QuorvexProgramTest, ASlaveCarriesItsNameAndWritesNoSettingsFile) {
    start({"nbackbox", "w20_30_640_480_w"});
    const Window window = wait_for_window("Quorvex - backbox");
    ASSERT_NE(window, 0u) << output();
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, window, &attributes), 0);
    EXPECT_EQ(attributes.width, 640);
    EXPECT_EQ(attributes.height, 480);
    ask_to_close(display, window);
    EXPECT_EQ(wait_for_exit(), 0) << output();

    EXPECT_TRUE(fs::exists(folder() + "/QuorvexLog_backbox.txt"));
    EXPECT_FALSE(fs::exists(folder() + "/QuorvexLog.txt"));
    EXPECT_FALSE(fs::exists(folder() + "/UserDefault.xml"));
    EXPECT_FALSE(fs::exists(folder() + "/imgui.ini"));
}

}  // namespace
