// The program as a player meets it, in a real window with clicks sent through the X server: from a
// fresh settings folder, past the welcome scene, each of the five table views chosen in the
// settings, the red-striped custom ball chosen, and Play, which downloads that view's pack from
// the project's download server (tools/pack_server, serving the build's tiny set of every view as
// packs) and shows the table in that view with the chosen ball on it. And with the view's pack
// installed beside the program and no server at all, Play reaches the table from a first run.
//
// The program runs from an installation folder of the test's own (a copy of the program with its
// data linked beside it), so that downloads land there and nowhere in the build, and on an X server
// of the test's own, so that its window is the only one there and the cases run beside each other
// and beside other tests.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"
#include "tests/support/game_program.h"

// Last: Xlib defines short macros (None, Bool, Status) that other headers must not see.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

namespace fs = std::filesystem;
using quorvex_test::read_file;
using std::chrono::steady_clock;

// The window the program is told to open: 4:3, so the menus' 2560 by 1920 design space is half
// of it exactly, and a design point (x, y) is the window's pixel (x / 2, y / 2).
constexpr int kWindowWidth = 1280, kWindowHeight = 960;
constexpr const char* kWindowOption = "w0_0_1280_960_w";
// The tiny set's resolution of every view.
constexpr const char* kResolution = "64_64_256";

struct VIEW_CASE {
    const char* name;
    int setting;          // graphics_table_view
    int x, y;             // its picture in the settings hub, in design units
};

// The settings hub's view pictures (their centres).
const VIEW_CASE kViews[] = {
    {"low", 1, 2098, 554},
    {"medium_with_backbox", 2, 1689, 1052},
    {"medium", 3, 1280, 554},
    {"high", 4, 871, 1052},
    {"high_no_backbox", 5, 462, 554},
};

// Clicks and pixels through the X server.
class X_SCREEN {
public:
    X_SCREEN() = default;
    X_SCREEN(const X_SCREEN&) = delete;
    X_SCREEN& operator=(const X_SCREEN&) = delete;
    ~X_SCREEN() { close(); }
    bool open(const std::string& name) {
        close();
        m_display = XOpenDisplay(name.c_str());
        if (m_display != nullptr) XSetErrorHandler(ignore_errors);
        return m_display != nullptr;
    }
    void close() {
        if (m_display != nullptr) XCloseDisplay(m_display);
        m_display = nullptr;
    }
    bool usable() {
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        return m_display != nullptr && XTestQueryExtension(m_display, &event_base, &error_base, &major, &minor);
    }
    // A press and a release of the first button at a design point of the window.
    void click(int design_x, int design_y) {
        XTestFakeMotionEvent(m_display, -1, design_x / 2, design_y / 2, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
        XFlush(m_display);
    }
    void key(KeySym key) { hold(key, std::chrono::milliseconds(150)); }
    void hold(KeySym key, std::chrono::milliseconds time) {
        const KeyCode code = XKeysymToKeycode(m_display, key);
        XTestFakeKeyEvent(m_display, code, True, CurrentTime);
        XFlush(m_display);
        std::this_thread::sleep_for(time);
        XTestFakeKeyEvent(m_display, code, False, CurrentTime);
        XFlush(m_display);
    }
    // The window's pixels as 0xRRGGBB, rows top first.
    std::vector<unsigned long> pixels() {
        std::vector<unsigned long> out;
        XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), 0, 0, kWindowWidth, kWindowHeight, AllPlanes,
                                  ZPixmap);
        if (image == nullptr) return out;
        out.reserve(size_t(kWindowWidth) * kWindowHeight);
        for (int y = 0; y < kWindowHeight; ++y)
            for (int x = 0; x < kWindowWidth; ++x) out.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
        return out;
    }

private:
    static int ignore_errors(Display*, XErrorEvent*) { return 0; }
    Display* m_display = nullptr;
};

bool is_red(unsigned long p) {
    const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
    return r >= 90 && r > 2 * g + 10 && r > 2 * b + 10;
}

// Pixels of the custom ball's red stripe that came with the ball: strong red now, not before.
size_t new_red_pixels(const std::vector<unsigned long>& before, const std::vector<unsigned long>& after) {
    size_t count = 0;
    for (size_t i = 0; i < after.size() && i < before.size(); ++i) {
        if (is_red(after[i]) && !is_red(before[i])) ++count;
    }
    return count;
}

// Distinct colours: a table shows many, a menu's dark background or an empty window few.
size_t colour_count(const std::vector<unsigned long>& pixels) {
    std::vector<unsigned long> seen(pixels.begin(), pixels.end());
    std::sort(seen.begin(), seen.end());
    return size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
}

class ViewsProgramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        suite = new quorvex_test::TempDir();
        // The tiny set of every view, packed as the project's download server serves packs.
        const pid_t packer = quorvex_test::start_child(
            {"python3", QUORVEX_PACK_INSTALLED, "--data", std::string(QUORVEX_TABLE_ART_TINY) + "/extra_data/vorlaskin",
             "--out", suite->file("packs")},
            {"", suite->file("packer.out"), suite->file("packer.err")});
        packed = packer > 0 && quorvex_test::wait_for_exit(packer, 120.0) == 0;
    }
    static void TearDownTestSuite() {
        delete suite;
        suite = nullptr;
    }

    void SetUp() override {
        if (quorvex_test::find_program("Xvfb").empty()) GTEST_SKIP() << "no Xvfb";
        ASSERT_TRUE(start_own_display()) << read_file(install.file("xvfb.err"));
        if (!screen.usable()) GTEST_SKIP() << "the X server has no test extension";
        ASSERT_TRUE(packed) << read_file(suite->file("packer.err"));
        make_installation();
    }
    void TearDown() override {
        game.kill();
        screen.close();
        if (x_server > 0) {
            ::kill(x_server, SIGTERM);
            quorvex_test::wait_for_exit(x_server, 10.0);
        }
    }

    // The server picks a display no other server uses and names it once it listens.
    bool start_own_display() {
        const std::string number_file = install.file("display");
        x_server = quorvex_test::start_child(
            {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
            {"", number_file, install.file("xvfb.err")});
        if (x_server <= 0) return false;
        std::string number;
        const bool listening = quorvex_test::wait_until(
            [&] {
                number = read_file(number_file);
                return !number.empty() && number.back() == '\n';
            },
            double(quorvex_test::GameProgram::kPatience.count()));
        if (!listening) return false;
        number.pop_back();
        display = ":" + number;
        return screen.open(display);
    }

    // A folder laid out as the installation: the program, its data linked beside it, the tiny
    // set's shared pictures, and no table pack.
    void make_installation() {
        const fs::path built = fs::path(QUORVEX_PROGRAM).parent_path();
        root = install.path();
        fs::copy_file(QUORVEX_PROGRAM, root / "Quorvex");
        for (const char* name : {"dat", "sound", "fonts", "frontend"}) {
            if (fs::exists(built / name)) fs::create_directory_symlink(fs::canonical(built / name), root / name);
        }
        fs::create_directory_symlink(fs::path(QUORVEX_TABLE_ART_TINY) / "gfx", root / "gfx");
        fs::create_directories(root / "extra_data" / "vorlaskin");
        game.program = (root / "Quorvex").string();
    }
    fs::path pack_folder(const std::string& view) const {
        return root / "extra_data" / "vorlaskin" / view / kResolution;
    }

    bool start_server() {
        if (!server.start({"python3", QUORVEX_PACK_SERVER, "--packs", suite->file("packs"), "--port-file",
                           install.file("port")},
                          install.file("server"), install.file("port"), 60.0))
            return false;
        server_url = "http://127.0.0.1:" + std::to_string(server.port());
        return true;
    }

    // Polls until the condition holds or the program's patience is over; `again` runs every few
    // seconds meanwhile (a click that the loaded machine may have missed).
    bool until(const std::function<bool()>& done, const std::function<void()>& again = nullptr) {
        const auto deadline = steady_clock::now() + quorvex_test::GameProgram::kPatience;
        auto next = steady_clock::now() + std::chrono::seconds(6);
        while (!done()) {
            if (steady_clock::now() > deadline || !game.running()) return done();
            if (again && steady_clock::now() > next) {
                again();
                next = steady_clock::now() + std::chrono::seconds(6);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }
    // Waits until the window holds still (two pictures a fifth of a second apart agree), having
    // first changed from `before` where one is given (the click's scene change has begun), or until
    // `most` has passed: a scene change animates, and a click during it may be lost.
    void settle(std::chrono::milliseconds most, const std::vector<unsigned long>* before = nullptr) {
        const auto deadline = steady_clock::now() + most;
        bool changed = before == nullptr;
        std::vector<unsigned long> last = screen.pixels();
        while (steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            std::vector<unsigned long> now = screen.pixels();
            if (changed && !now.empty() && now == last) return;
            if (!changed) changed = now != *before;
            last = std::move(now);
        }
    }
    // A click, then the wait for what it changes to settle.
    void click_and_settle(int design_x, int design_y, std::chrono::milliseconds most) {
        const std::vector<unsigned long> before = screen.pixels();
        screen.click(design_x, design_y);
        settle(most, &before);
    }
    std::string settings() const { return read_file(game.folder() + "/UserDefault.xml"); }
    bool setting_is(const std::string& key, const std::string& value) const {
        return settings().find("<" + key + ">" + value + "</" + key + ">") != std::string::npos;
    }

    // The program started as a player starts it the first time.
    void start_program(std::vector<std::string> environment) {
        environment.push_back("DISPLAY=" + display);
        game.start({kWindowOption}, environment);
    }

    // Welcome scene, "Play As Guest", "Continue As Guest": the main menu.
    void enter_main_menu_as_guest() {
        ASSERT_TRUE(until([&] { return game.log().find("cacert.pem") != std::string::npos; })) << game.log();
        std::this_thread::sleep_for(std::chrono::seconds(2));
        screen.click(1280, 1598);
        ASSERT_TRUE(until([&] { return setting_is("have_shown_create_profile_popup", "true"); },
                          [&] { screen.click(1280, 1598); }))
            << "the welcome scene's Play As Guest";
        settle(std::chrono::seconds(2));
        screen.click(1280, 1586);  // the popup's Continue As Guest
        ASSERT_TRUE(until([&] { return setting_is("default_graphics_detail_preset_has_been_set", "true"); },
                          [&] { screen.click(1280, 1586); }))
            << "the main menu's first entry";
    }

    // The settings hub (its round button on the main menu), then a choice there, then back.
    void in_settings(const std::function<void()>& choose) {
        settle(std::chrono::seconds(2));
        click_and_settle(2291, 1811, std::chrono::seconds(3));
        choose();
        settle(std::chrono::seconds(1));
        click_and_settle(71, 71, std::chrono::seconds(3));  // back to the main menu
    }

    // Play, until the table shows; its picture before START, and just after the first ball has
    // been plunged.
    void play_to_the_table() {
        screen.click(400, 1404);
        // A press the loaded machine missed is pressed again; the menu ignores Play while busy.
        ASSERT_TRUE(until([&] { return game.log().find("Game scene: first frame") != std::string::npos; },
                          [&] { screen.click(400, 1404); }))
            << game.log();
        // The controls popup a first game shows once, closed by its button.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        screen.click(1280, 1476);
        ASSERT_TRUE(until([&] { return setting_is("have_shown_start_game_info_popup", "true"); },
                          [&] { screen.click(1280, 1476); }))
            << "the controls popup's button";
        std::this_thread::sleep_for(std::chrono::seconds(2));
        before_start = screen.pixels();
        screen.key(XK_s);  // START: a game, its first ball served to the shooter lane
        std::this_thread::sleep_for(std::chrono::seconds(5));
        // FIRE held and let go: the ball is plunged up onto the playfield, where every view shows it.
        screen.hold(XK_Return, std::chrono::milliseconds(900));
        // Pictures while it rolls: the one where most of it shows (a view's backbox or the
        // display may cover it for a moment).
        size_t most = 0;
        for (int i = 0; i < 12; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::vector<unsigned long> now = screen.pixels();
            const size_t red = new_red_pixels(before_start, now);
            if (with_ball.empty() || red > most) {
                most = red;
                with_ball = std::move(now);
            }
        }
        if (const char* keep = std::getenv("QUORVEX_VIEWS_TEST_PICTURES")) {
            write_ppm(std::string(keep) + "/before.ppm", before_start);
            write_ppm(std::string(keep) + "/after.ppm", with_ball);
        }
    }
    static void write_ppm(const std::string& path, const std::vector<unsigned long>& pixels) {
        std::ofstream out(path, std::ios::binary);
        out << "P6\n" << kWindowWidth << " " << kWindowHeight << "\n255\n";
        for (unsigned long p : pixels) out << char(p >> 16 & 0xFF) << char(p >> 8 & 0xFF) << char(p & 0xFF);
    }

    std::vector<unsigned long> before_start, with_ball;
    pid_t x_server = -1;
    std::string display;
    X_SCREEN screen;
    quorvex_test::TempDir install;
    fs::path root;
    quorvex_test::GameProgram game;
    quorvex_test::ServerProcess server;
    std::string server_url;

    static quorvex_test::TempDir* suite;
    static bool packed;
};

quorvex_test::TempDir* ViewsProgramTest::suite = nullptr;
bool ViewsProgramTest::packed = false;

class EachView : public ViewsProgramTest, public ::testing::WithParamInterface<VIEW_CASE> {};

TEST_P(EachView, IsChosenDownloadedAndPlayedWithTheChosenBall) {
    const VIEW_CASE& view = GetParam();
    ASSERT_TRUE(start_server()) << read_file(install.file("server.err"));
    start_program({"QUORVEX_DOWNLOAD_SERVER=" + server_url});
    enter_main_menu_as_guest();
    // The first entry fetches the list and installs the default view's pack without a question.
    ASSERT_TRUE(until([&] { return fs::is_regular_file(pack_folder("low") / "installed"); })) << game.log();

    in_settings([&] {
        screen.click(view.x, view.y);
        ASSERT_TRUE(until([&] { return setting_is("graphics_table_view", std::to_string(view.setting)); },
                          [&] { screen.click(view.x, view.y); }))
            << "the " << view.name << " view's picture";
        // The ball scene: two steps on, the first custom ball (red stripe), then back to the hub.
        click_and_settle(771, 1531, std::chrono::seconds(3));
        for (const char* ball : {"1", "2"}) {
            screen.click(1780, 960);
            ASSERT_TRUE(until([&] { return setting_is("graphics_custom_ball_type", ball); },
                              [&] { screen.click(1780, 960); }))
                << "the ball scene's next arrow, to ball " << ball;
        }
        click_and_settle(71, 71, std::chrono::seconds(3));
    });

    play_to_the_table();
    EXPECT_TRUE(fs::is_regular_file(pack_folder(view.name) / "installed")) << view.name;
    EXPECT_TRUE(setting_is(std::string("graphics_view_resolution_name_") + view.name, kResolution)) << settings();
    EXPECT_NE(read_file(install.file("server.err")).find(std::string("GET /sorvane/gfx/vorlaskin/") + view.name +
                                                         "/" + kResolution + ".zip"),
              std::string::npos);
    EXPECT_EQ(game.log().find("the table cannot be drawn"), std::string::npos) << game.log();
    EXPECT_GT(colour_count(with_ball), 500u) << "the table shows";
    // The ball is some ten pixels across in the smallest view; its stripe a third of it.
    EXPECT_GE(new_red_pixels(before_start, with_ball), 8u) << "the red-striped ball is on the table";
}

INSTANTIATE_TEST_SUITE_P(Views, EachView, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<VIEW_CASE>& info) { return std::string(info.param.name); });

TEST_F(ViewsProgramTest, WithThePackInstalledAndNoServerAFirstRunPlays) {
    fs::create_directories(pack_folder("low").parent_path());
    fs::copy(fs::path(QUORVEX_TABLE_ART_TINY) / "extra_data" / "vorlaskin" / "low" / kResolution, pack_folder("low"),
             fs::copy_options::recursive);
    ASSERT_TRUE(fs::is_regular_file(pack_folder("low") / "installed"));
    // Nothing listens there.
    start_program({"QUORVEX_DOWNLOAD_SERVER=http://127.0.0.1:1"});
    enter_main_menu_as_guest();
    play_to_the_table();
    EXPECT_EQ(game.log().find("Unable to update"), std::string::npos);
    EXPECT_EQ(game.log().find("Graphics: download"), std::string::npos) << game.log();
    EXPECT_GT(colour_count(with_ball), 500u) << "the table shows";
}

}  // namespace
