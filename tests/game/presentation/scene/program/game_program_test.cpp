// The program started into the game with an input script, under an X display (skipped without
// one): a credit's game is started, a ball served, plunged and flipped, and the program ends as
// the script or a signal asks, with the machine's ticks matching the frame time and its game data
// saved. Real key events, sent through the X server, reach the machine however short they are.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/game_program.h"
#include "tests/support/quick_start.h"

// Last: Xlib defines short macros (None, Bool, Status) that other headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using quorvex_test::read_file;
using std::chrono::steady_clock;
constexpr auto kPatience = quorvex_test::GameProgram::kPatience;

// Start, serve, plunge and flip: the machine is in attract mode within three seconds of power-up.
constexpr const char* kGameScript =
    "3.0 tap START\n"
    "4.5 press FIRE\n"
    "5.2 release FIRE\n"
    "6.0 press LEFT_FLIPPER\n"
    "6.3 release LEFT_FLIPPER\n"
    "6.5 press RIGHT_FLIPPER\n"
    "6.8 release RIGHT_FLIPPER\n"
    "7.0 press LEFT_FLIPPER\n"
    "7.1 press RIGHT_FLIPPER\n"
    "7.4 release LEFT_FLIPPER\n"
    "7.4 release RIGHT_FLIPPER\n";

class GameProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!quorvex_test::has_x_display()) GTEST_SKIP() << "no X display";
    }

    // Sound goes to SDL's dummy driver, or with `record_sound` into a raw file of 16-bit samples.
    void start(const std::string& script, bool record_sound = false) {
        // A player who has seen the controls popup once, with an installed pack chosen: the script's
        // keys reach the machine at once.
        if (!std::filesystem::exists(game.folder() + "/UserDefault.xml")) {
            std::filesystem::create_directories(game.folder());
            std::ofstream settings(game.folder() + "/UserDefault.xml");
            settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n"
                     << "    <config_version>1</config_version>\n"
                     << "    <have_shown_start_game_info_popup>true</have_shown_start_game_info_popup>\n"
                     << quorvex_test::quick_start_settings(QUORVEX_PROGRAM) << "</userDefaultRoot>\n";
        }
        std::vector<std::string> environment = {game.input_script(script), "QUORVEX_MACHINE_TRACE=1"};
        if (record_sound) {
            environment.push_back("SDL_AUDIODRIVER=disk");
            environment.push_back("SDL_DISKAUDIOFILE=" + game.data.file("sound.raw"));
        }
        // Straight into the game, past the menus (the settings name an installed pack).
        game.start({quorvex_test::kQuickStartOption}, environment);
    }
    int wait_for_exit() { return game.wait_for_exit(); }
    bool wait_for_log(const std::string& text) { return game.wait_for_log(text); }

    std::string log() const { return game.log(); }
    // What the program wrote to standard error (every logged error goes there), less the leak
    // checker's table of the suppressions it used (the sanitizer build) and SDL's notice that the
    // disk audio driver this test chose is in use.
    std::vector<std::string> error_output() const {
        std::vector<std::string> found;
        std::istringstream lines(errors());
        std::string line;
        const std::regex not_the_program(
            "^(-+|Suppressions used:|\\s+count\\s+bytes template|\\s+[0-9]+\\s+[0-9]+ .*|"
            "CRITICAL: You are using the SDL disk i/o audio driver!|CRITICAL:  Writing to file .*|)$");
        while (std::getline(lines, line))
            if (!std::regex_match(line, not_the_program)) found.push_back(line);
        return found;
    }
    std::string errors() const { return game.standard_error(); }
    fs::path game_data() const { return game.folder() + "/vorlaskin_game.dat"; }

    // Lines that report an error (the driver's extension list names "GL_KHR_no_error").
    static std::vector<std::string> error_lines(const std::string& log) {
        std::vector<std::string> found;
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower.find("error") != std::string::npos && line.rfind("GL_", 0) != 0) found.push_back(line);
        }
        return found;
    }

    quorvex_test::GameProgram game;
    quorvex_test::TempDir& data = game.data;
};

TEST_F(GameProgramTest, AScriptedGameRunsTheMachineFromTheFrameClockAndEndsCleanly) {
    const std::string shot = data.file("ball-in-play.png");
    start(std::string(kGameScript) + "5.0 screenshot " + shot + "\n8.0 end\n", true);
    ASSERT_EQ(wait_for_exit(), 0) << log() << errors();
    const std::string text = log();

    // The table was drawn from the pictures the build installed beside the program, not the plan
    // shown when they are missing; the picture of the ball in the shooter lane is a full table's.
    EXPECT_NE(text.find("Game scene: showing the table at the installed resolution"), std::string::npos) << text;
    EXPECT_EQ(text.find("the table cannot be drawn"), std::string::npos) << text;
    ASSERT_TRUE(fs::exists(shot));
    EXPECT_GT(fs::file_size(shot), 100u * 1024u) << "a plan of the playfield compresses to a few kilobytes";

    EXPECT_EQ(error_output(), std::vector<std::string>{});
    EXPECT_EQ(error_lines(text), std::vector<std::string>{});

    // The game started (attract 2 -> game 4), the trough served a ball onto the playfield (trough
    // exit 4 -> playfield 1) and the plunger (coil 0) fired once FIRE was held.
    EXPECT_NE(text.find("kind 1: 2 4 0 0"), std::string::npos) << text;
    EXPECT_NE(text.find("kind 20: 0 4 1 0"), std::string::npos) << text;
    std::smatch plunge;
    ASSERT_TRUE(std::regex_search(text, plunge, std::regex("tick ([0-9]+) kind 3: 0 ")));
    const long plunge_tick = std::stol(plunge[1]);
    EXPECT_GE(plunge_tick, 4 * 1050);
    EXPECT_LE(plunge_tick, 5 * 1050);

    // 1,050 ticks a second of frame time, within one. The script ends at 8 s; the readout leaves
    // out the first frame (at most 0.2 s), whose ticks pay for the scene's start.
    std::smatch clock;
    ASSERT_TRUE(std::regex_search(text, clock, std::regex("Game scene: ([0-9]+) machine ticks over ([0-9.]+) s")));
    const double ticks = std::stod(clock[1]);
    const double seconds = std::stod(clock[2]);
    EXPECT_GE(seconds, 7.8);
    EXPECT_LE(std::fabs(ticks - seconds * 1050.0), 1.0) << ticks << " ticks over " << seconds << " s";

    EXPECT_TRUE(fs::exists(game_data()));

    // The machine's sound was played: the output holds more than silence.
    const std::string sound = read_file(data.file("sound.raw"));
    int loudest = 0;
    for (size_t i = 0; i + 1 < sound.size(); i += 2) {
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(sound[i]) | (static_cast<uint8_t>(sound[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    EXPECT_GT(loudest, 1000) << sound.size() << " bytes of sound";
}

TEST_F(GameProgramTest, TermDuringAGameSavesTheGameDataAndTheSettings) {
    // No end: the game goes on until the signal.
    start(kGameScript);
    ASSERT_TRUE(wait_for_log(" kind 3: 0 ")) << log() << errors();
    const auto before = fs::file_time_type::clock::now();
    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    ASSERT_EQ(wait_for_exit(), 0) << log() << errors();

    ASSERT_TRUE(fs::exists(game_data()));
    EXPECT_GE(fs::last_write_time(game_data()), before);
    EXPECT_EQ(fs::file_size(game_data()), 1252u);
    EXPECT_FALSE(fs::exists(game_data().string() + ".tmp"));
    const std::string settings = read_file(game.folder() + "/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_width>"), std::string::npos) << settings;
    EXPECT_NE(log().find("Game scene: "), std::string::npos);
}

// The X server's test extension types on the real keyboard: the program sees real key events.
class X_KEYBOARD {
public:
    X_KEYBOARD() : m_display(XOpenDisplay(nullptr)) {
        if (m_display != nullptr) XSetErrorHandler(ignore_errors);
    }
    ~X_KEYBOARD() {
        if (m_display != nullptr) XCloseDisplay(m_display);
    }
    bool usable() {
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        return m_display != nullptr && XTestQueryExtension(m_display, &event_base, &error_base, &major, &minor);
    }

    // The program's top-level window, by the process id it carries; 0 until it is shown.
    Window window_of(pid_t pid) {
        const Atom pid_atom = XInternAtom(m_display, "_NET_WM_PID", True);
        if (pid_atom == None) return 0;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count) == 0) return 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            Atom type = None;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                                   &after, &data) == Success &&
                data != nullptr) {
                XWindowAttributes attributes;
                if (items == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid) &&
                    XGetWindowAttributes(m_display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                    found = children[i];
                XFree(data);
            }
        }
        if (children != nullptr) XFree(children);
        return found;
    }

    // The keyboard goes to the window, as a click on it would give it.
    void focus(Window window) {
        XWindowAttributes attributes;
        XGetWindowAttributes(m_display, window, &attributes);
        XWarpPointer(m_display, None, window, 0, 0, 0, 0, attributes.width / 2, attributes.height / 2);
        XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
        XSync(m_display, False);
    }

    // A press and its release in one request to the server: they arrive together, well within a
    // frame.
    void tap(KeySym key) {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }

private:
    static int ignore_errors(Display*, XErrorEvent*) { return 0; }
    Display* m_display;
};

size_t count_of(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

TEST_F(GameProgramTest, KeyTapsShorterThanAFrameEachCloseAndOpenTheirSwitch) {
    X_KEYBOARD keyboard;
    if (!keyboard.usable()) GTEST_SKIP() << "the X server has no test extension";
    start("# the keys come from the X server\n");
    // Attract (state 2) once the power-up test is over.
    ASSERT_TRUE(wait_for_log("kind 1: 1 2 ")) << log() << errors();
    Window window = 0;
    for (auto deadline = steady_clock::now() + kPatience; window == 0 && steady_clock::now() < deadline;) {
        window = keyboard.window_of(game.pid());
        if (window == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(window, 0u) << "no window of the program is shown";
    keyboard.focus(window);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // Each flipper's switch (69 left, 70 right) closes once a tap: so it opened after every tap
    // before. The taps alternate keys: X takes a release and a press of one key at the same server
    // time for a key repeat, and a loaded server can stamp two quick taps so.
    constexpr size_t kTapsEach = 3;
    for (size_t i = 0; i < kTapsEach; ++i) {
        keyboard.tap(XK_Shift_L);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        keyboard.tap(XK_Shift_R);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    keyboard.tap(XK_s);  // START
    ASSERT_TRUE(wait_for_log("kind 1: 2 4 ")) << "START tapped did not start a game\n" << log();
    // A slow frame may hold the last taps back a few frames.
    const auto deadline = steady_clock::now() + std::chrono::seconds(10);
    while (steady_clock::now() < deadline &&
           (count_of(log(), "kind 2: 69 ") < kTapsEach || count_of(log(), "kind 2: 70 ") < kTapsEach))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string text = log();
    EXPECT_EQ(count_of(text, "kind 2: 69 "), kTapsEach) << text;
    EXPECT_EQ(count_of(text, "kind 2: 70 "), kTapsEach) << text;
    EXPECT_EQ(count_of(text, "kind 2: 67 "), 1u) << "START's switch closes once";

    ASSERT_EQ(::kill(game.pid(), SIGTERM), 0);
    ASSERT_EQ(wait_for_exit(), 0) << log() << errors();
}

}  // namespace
