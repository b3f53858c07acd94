// The Quorvex program itself, under an X display (skipped without one): it opens its window,
// writes its log file in the writable folder and ends cleanly when the window is closed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(20);

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
        const char* display_name = std::getenv("DISPLAY");
        if (display_name == nullptr || *display_name == '\0') {
            GTEST_SKIP() << "no X display";
        }
        XSetErrorHandler(&ignore_x_errors);
        display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            GTEST_SKIP() << "the X display cannot be opened";
        }
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (display != nullptr) XCloseDisplay(display);
    }

    void start(const std::vector<std::string>& options) {
        std::vector<std::string> words = {QUORVEX_PROGRAM};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);

        // In the sanitizer build the leak check at exit must not count what SDL's D-Bus use keeps.
        {
            std::ofstream suppressions(data.file("leaks.supp"));
            suppressions << "leak:libdbus-1.so\n";
        }
        std::vector<std::string> environment = {"XDG_DATA_HOME=" + data.path(), "QUORVEX_NO_MESSAGE_BOX=1",
                                                "SDL_AUDIODRIVER=dummy", "TMPDIR=" + data.path(),
                                                "LSAN_OPTIONS=suppressions=" + data.file("leaks.supp")};
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("XDG_DATA_HOME=", 0) != 0 && text.rfind("TMPDIR=", 0) != 0 &&
                text.rfind("LSAN_OPTIONS=", 0) != 0) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);

        const std::string out_path = data.file("stdout.txt");
        const std::string err_path = data.file("stderr.txt");
        const pid_t parent = ::getpid();
        pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The program never outlives this test, even when the test process dies first: a
            // leftover child would keep ctest's output pipe open and hang the whole run.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(126);
            const int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(126);
            ::execve(QUORVEX_PROGRAM, argv.data(), envp.data());
            ::_exit(127);
        }
    }

    std::string output() const { return read_file(data.file("stdout.txt")) + read_file(data.file("stderr.txt")); }

    Window wait_for_window(const std::string& title) {
        const auto deadline = steady_clock::now() + kPatience;
        while (steady_clock::now() < deadline) {
            if (Window window = find_window(display, DefaultRootWindow(display), title, pid)) return window;
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                ADD_FAILURE() << "the program ended early with status " << status;
                return 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    // The exit status, or -1 when the program does not end in time.
    int wait_for_exit() {
        const auto deadline = steady_clock::now() + kPatience;
        while (steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

    quorvex_test::TempDir data;
    Display* display = nullptr;
    pid_t pid = -1;
};

TEST_F(QuorvexProgramTest, ItOpensItsWindowWritesItsLogAndEndsWhenTheWindowIsClosed) {
    start({});
    const Window window = wait_for_window("Quorvex");
    ASSERT_NE(window, 0u) << output();
    // Let it draw a few frames first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ask_to_close(display, window);
    EXPECT_EQ(wait_for_exit(), 0) << output();

    const std::string log = read_file(data.path() + "/Quorvex/QuorvexLog.txt");
    EXPECT_NE(log.find("OpenGL version = "), std::string::npos) << log;
    EXPECT_NE(log.find("Screen size in points: "), std::string::npos);
    EXPECT_NE(log.find("q2d: deallocing CCDirector"), std::string::npos);
    // The main process keeps its window's place in the settings file.
    const std::string settings = read_file(data.path() + "/Quorvex/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_width>"), std::string::npos) << settings;
}

// A closed terminal (SIGHUP) and a polite kill (SIGTERM) end the game as closing its window does:
// exit code 0 and the settings saved.
class QuorvexSignalTest : public QuorvexProgramTest, public ::testing::WithParamInterface<int> {};

TEST_P(QuorvexSignalTest, ASignalEndsTheGameLikeClosingItsWindow) {
    start({});
    ASSERT_NE(wait_for_window("Quorvex"), 0u) << output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(::kill(pid, GetParam()), 0);
    EXPECT_EQ(wait_for_exit(), 0) << output();
    const std::string settings = read_file(data.path() + "/Quorvex/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_width>"), std::string::npos) << settings;
    EXPECT_NE(read_file(data.path() + "/Quorvex/QuorvexLog.txt").find("q2d: deallocing CCDirector"),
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
    const std::string settings = read_file(data.path() + "/Quorvex/UserDefault.xml");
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

    EXPECT_TRUE(fs::exists(data.path() + "/Quorvex/QuorvexLog_backbox.txt"));
    EXPECT_FALSE(fs::exists(data.path() + "/Quorvex/QuorvexLog.txt"));
    EXPECT_FALSE(fs::exists(data.path() + "/Quorvex/UserDefault.xml"));
    EXPECT_FALSE(fs::exists(data.path() + "/Quorvex/imgui.ini"));
}

}  // namespace
