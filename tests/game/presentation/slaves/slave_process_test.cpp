// The master's side against real slave processes over real queues: the game program itself started
// as the backbox slave (under an X display, whose screen is read back to see what it shows), and a
// small recording program of the tests standing in for an outside program that never answers.
// Every queue carries a prefix of this test's own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/app/settings/game_config.h"
#include "game/presentation/scene/slave_scene.h"
#include "game/presentation/slave_protocol/slave_master_watch.h"
#include "game/presentation/slaves/slave_manager.h"
#include "tests/game/app/settings/settings_fixture.h"
#include "tests/game/presentation/slaves/screen_picture.h"
#include "tests/support/child_process.h"
#include "tests/support/sanitizer_options.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

std::string folder_of(const std::string& path) { return fs::path(path).parent_path().string() + "/"; }

double seconds_since(steady_clock::time_point start) {
    return std::chrono::duration<double>(steady_clock::now() - start).count();
}

// Slaves started for real, each queue under this test's own prefix.
class SlaveStartTest : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        settings_test::SettingsTest::SetUp();
        static std::atomic<int> count{0};
        prefix = "qt" + std::to_string(::getpid()) + "_" + std::to_string(count++) + "_";
        ::setenv(SLAVE_QUEUE_PREFIX_VARIABLE, prefix.c_str(), 1);
        ::setenv("QUORVEX_NO_MESSAGE_BOX", "1", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("QUORVEX_TEST_RECORDER_OUT", data_.file("recorded").c_str(), 1);
#ifdef QUORVEX_LSAN_SUPPRESSIONS
        // The game started as a slave reads the same list of what system libraries (SDL's D-Bus)
        // keep for the life of the process as this program.
        ::setenv("LSAN_OPTIONS", "suppressions=" QUORVEX_LSAN_SUPPRESSIONS ":" QUORVEX_LSAN_COMMON_OPTIONS, 1);
#endif
    }
    void TearDown() override {
#ifdef QUORVEX_LSAN_SUPPRESSIONS
        ::unsetenv("LSAN_OPTIONS");
#endif
        ::unsetenv(SLAVE_QUEUE_PREFIX_VARIABLE);
        ::unsetenv("QUORVEX_TEST_RECORDER_MODE");
        SLAVE::set_program_folder("");
        settings_test::SettingsTest::TearDown();
    }

    std::string slave_log(const std::string& name) const {
        return settings_test::read_file(writable() + "QuorvexLog_" + name + ".txt");
    }
    std::string queue_file(const std::string& name, const char* suffix) const {
        return "/dev/shm/" + slave_queue_name(prefix, name, suffix);
    }
    // Waits up to the time for the condition, polling the slaves meanwhile.
    static bool eventually(const std::function<bool()>& condition, double seconds, SLAVE_MANAGER* slaves = nullptr) {
        const steady_clock::time_point start = steady_clock::now();
        while (seconds_since(start) < seconds) {
            if (slaves != nullptr) slaves->poll(0.0f);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return condition();
    }

    std::string prefix;
};

// Those that show windows, under an X display.
class SlaveProcessTest : public SlaveStartTest {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
        SlaveStartTest::SetUp();
    }
};

SLAVE_MESSAGE placement(SLAVE_MESSAGE_TYPE type, float a, float b) {
    SLAVE_MESSAGE message = slave_message_make(type);
    message.payload.scale = {a, b};
    return message;
}

TEST_F(SlaveProcessTest, TheGameAsBackboxSlaveShowsNothingUntilPlacedThenFollowsTheMaster) {
    // Where the player left the backbox window last time, and the slave finds it there again.
    // The smallest window is 640 by 480.
    const q2d::CCRect window(100, 40, 640, 960);
    GAME_CONFIG::set_named_window_rectangle(SLAVE_NAME_BACKBOX, window);
    SLAVE::set_program_folder(folder_of(QUORVEX_PROGRAM));
    ::setenv("QUORVEX_SLAVE_TRACE", "1", 1);

    SLAVE_MANAGER slaves;
    const steady_clock::time_point started = steady_clock::now();
    slaves.create_slaves(2, "", "");
    ::unsetenv("QUORVEX_SLAVE_TRACE");
    ASSERT_EQ(slaves.get_slaves().size(), 1u);
    SLAVE_WITH_DOT_MATRIX_DISPLAY* backbox = slaves.dot_matrix_display_slave();
    ASSERT_NE(backbox, nullptr);
    ASSERT_TRUE(backbox->is_ready()) << slave_log(SLAVE_NAME_BACKBOX);
    EXPECT_LT(seconds_since(started), 10.0);
    EXPECT_EQ(backbox, slaves.backglass_slave());
    EXPECT_TRUE(slaves.has_backbox_slave());

    for (const char* suffix : {SLAVE_COMMAND_QUEUE_SUFFIX, SLAVE_REPLY_QUEUE_SUFFIX, SLAVE_FRAME_QUEUE_SUFFIX}) {
        struct stat info {};
        ASSERT_EQ(::stat(queue_file(SLAVE_NAME_BACKBOX, suffix).c_str(), &info), 0) << suffix;
        EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }

    // The window stands where it was stored and says so.
    ASSERT_TRUE(eventually([&] { return backbox->get_window_rectangle().size.width > 0.0f; }, 10.0, &slaves));
    const q2d::CCRect reported = backbox->get_window_rectangle();
    EXPECT_EQ(reported.origin.x, window.origin.x);
    EXPECT_EQ(reported.origin.y, window.origin.y);
    EXPECT_EQ(reported.size.width, window.size.width);
    EXPECT_EQ(reported.size.height, window.size.height);

    const int x = int(window.origin.x), y = int(window.origin.y);
    const int w = int(window.size.width), h = int(window.size.height);
    const char* keep = std::getenv("QUORVEX_SLAVE_SCREENSHOTS");
    auto shot = [&](const char* name) {
        PICTURE picture = screen_picture(x, y, w, h);
        if (keep != nullptr && *keep != '\0') picture.save(std::string(keep) + "/" + name + ".png");
        return picture;
    };

    // The factory arrangement: the backglass above, the speaker panel below, the display in its
    // window; together as wide as the window (640 by 666, in its middle).
    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_SCALE, 1.0f, 1.0f));
    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::SPEAKER_PANEL_POSITION, 0.5f, 0.25f));
    // The display's factory placement, which the master sends unchanged.
    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::DMD_SCALE, 1.0f, 1.0f));
    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::DMD_POSITION, 0.5f, 1.0f));
    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE, 1.0f, 1.0f));
    SLAVE_MESSAGE lights = slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS);
    for (float& level : lights.payload.light_levels.light_groups) level = 1.0f;
    for (float& level : lights.payload.light_levels.lamps) level = 1.0f;
    for (float& level : lights.payload.light_levels.flashers) level = 1.0f;
    backbox->send_message(lights);
    // The display's left half lit, the right half dark.
    std::uint8_t page[DOT_MATRIX_DISPLAY_FRAME_SIZE] = {};
    for (int row = 0; row < DOT_MATRIX_DISPLAY_FRAME_HEIGHT; ++row)
        for (int column = 0; column < DOT_MATRIX_DISPLAY_FRAME_WIDTH / 2; ++column)
            page[row * DOT_MATRIX_DISPLAY_FRAME_WIDTH + column] = 15;
    backbox->send_dot_matrix_display_frame(page);
    const std::string trace_before = "Slave trace: ";
    ASSERT_TRUE(eventually([&] { return slave_log(SLAVE_NAME_BACKBOX).find(" frame 0") != std::string::npos; }, 10.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // Two of the three positions have arrived: still nothing is shown.
    const PICTURE waiting = shot("backbox-waiting");
    ASSERT_EQ(waiting.width, w);
    EXPECT_LE(waiting.brightest(0, 0, w, h), 8);

    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION, 0.5f, 0.5f));
    // The panel 186 high, its foot 147 above the window's bottom; the backglass 480 high on it. The
    // display in the panel's window (560 of the panel's 1080 pixels: 332 of 640), 256 by 64 at two
    // points a dot (the 2.6 that would fill it, rounded down), at the top of the window, whose
    // middle is the panel's, 240 above the window's bottom: its centre 251 above: the lit half on
    // the left.
    const int panel_top = h - 333;
    const int display_centre = h - 251;
    auto lit_mean = [&](const PICTURE& picture) { return picture.mean(w / 2 - 100, display_centre - 14, 60, 28); };
    auto dark_mean = [&](const PICTURE& picture) { return picture.mean(w / 2 + 40, display_centre - 14, 60, 28); };
    // At scale 2 a dot is one pixel of four.
    auto display_lit = [&](const PICTURE& picture) { return lit_mean(picture) > 25.0 && dark_mean(picture) < 10.0; };
    PICTURE shown;
    ASSERT_TRUE(eventually([&] { return display_lit(shown = shot("backbox-shown")); }, 10.0))
        << "display halves " << lit_mean(shown) << " " << dark_mean(shown);
    // The backglass fills the upper part; the speaker panel's lit lamps ring its grilles.
    EXPECT_GT(shown.mean(0, panel_top - 380, w, 200), 20.0);
    EXPECT_GT(shown.brightest(0, panel_top + 3, 150, 180), 150);
    // Orange dots, the dark ones just visible.
    int amber = 0;
    for (int dy = -14; dy < 14; ++dy) {
        for (int dx = 0; dx < 60; ++dx) {
            const unsigned char* dot = shown.at(w / 2 - 100 + dx, display_centre + dy);
            if (dot[0] > 200 && dot[1] > 120 && dot[2] < 80) ++amber;
        }
    }
    EXPECT_GT(amber, 60 * 28 / 5) << "lit dots are amber";

    // Unlit lamps leave a darker panel.
    for (float& level : lights.payload.light_levels.lamps) level = 0.0f;
    for (float& level : lights.payload.light_levels.flashers) level = 0.0f;
    backbox->send_message(lights);
    const double lit_panel = shown.mean(0, panel_top + 3, w, 180);
    PICTURE dark;
    EXPECT_TRUE(eventually(
        [&] { return (dark = shot("backbox-lamps-off")).mean(0, panel_top + 3, w, 180) < lit_panel - 3.0; }, 10.0))
        << lit_panel << " then " << dark.mean(0, panel_top + 3, w, 180);

    // A scale that is not a number, and a message one byte short, change nothing.
    std::string error;
    std::unique_ptr<SLAVE_QUEUE> commands =
        SLAVE_QUEUE::open(slave_queue_name(prefix, SLAVE_NAME_BACKBOX, SLAVE_COMMAND_QUEUE_SUFFIX), SLAVE_MESSAGE_SIZE, &error);
    ASSERT_NE(commands, nullptr) << error;
    backbox->send_message(placement(SLAVE_MESSAGE_TYPE::DMD_SCALE, std::nanf(""), 1.0f));
    SLAVE_MESSAGE short_one = placement(SLAVE_MESSAGE_TYPE::DMD_SCALE, 0.3f, 1.0f);
    ASSERT_EQ(commands->try_send(&short_one, SLAVE_MESSAGE_SIZE - 1, &error), SLAVE_QUEUE::OK);
    ASSERT_TRUE(eventually(
        [&] {
            const std::string log = slave_log(SLAVE_NAME_BACKBOX);
            return log.find("Refusing message type 5: a scale is not a finite number") != std::string::npos &&
                   log.find("Received message size 391, but expecting size 392") != std::string::npos;
        },
        10.0))
        << slave_log(SLAVE_NAME_BACKBOX);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(display_lit(shot("backbox-after-bad-messages")));

    // A frame that comes just before the end is not taken after it (nor shown).
    backbox->send_dot_matrix_display_frame(page);
    // At the end its rectangle is stored under its name and it ends cleanly.
    const pid_t pid = backbox->get_pid();
    const steady_clock::time_point ending = steady_clock::now();
    slaves.end_all_slaves();
    // Ended, not hung; how long it takes depends on the build and the machine's load.
    EXPECT_LT(seconds_since(ending), 20.0);
    EXPECT_EQ(backbox->get_pid(), -1);
    EXPECT_EQ(backbox->get_exit_code(), 0);
    EXPECT_NE(::kill(pid, 0), 0);
    const q2d::CCRect stored = GAME_CONFIG::get_named_window_rectangle(SLAVE_NAME_BACKBOX);
    EXPECT_EQ(stored.origin.x, window.origin.x);
    EXPECT_EQ(stored.size.height, window.size.height);
    // Its last line, before the engine's own line as the director goes.
    std::string log = slave_log(SLAVE_NAME_BACKBOX);
    while (!log.empty() && log.back() == '\n') log.pop_back();
    const std::string last = log.substr(log.rfind('\n') + 1);
    EXPECT_EQ(last.rfind("q2d: deallocing CCDirector ", 0), 0u) << last;
    log.erase(log.rfind('\n'));
    EXPECT_EQ(log.substr(log.rfind('\n') + 1), "Received end message, ending") << log;
    // Nothing of the run is left in /dev/shm.
    EXPECT_FALSE(fs::exists(queue_file(SLAVE_NAME_BACKBOX, SLAVE_COMMAND_QUEUE_SUFFIX)));
}

TEST_F(SlaveProcessTest, AProgramThatNeverAnswersIsWaitedForTenSecondsAndStillEndsWithTheMaster) {
    SLAVE::set_program_folder(folder_of(QUORVEX_SLAVE_RECORDER));
    ::setenv("QUORVEX_TEST_RECORDER_MODE", "silent", 1);
    const std::string program = fs::path(QUORVEX_SLAVE_RECORDER).filename().string();

    testing::internal::CaptureStdout();
    SLAVE_MANAGER slaves;
    const steady_clock::time_point started = steady_clock::now();
    // The backbox would be the game program, which is not in this folder.
    slaves.create_slaves(2, "", program);
    const double waited = seconds_since(started);
    // Still sent to: its queue fills, and says so once rather than at every frame.
    SLAVE* feedback = slaves.feedback_slave();
    ASSERT_NE(feedback, nullptr);
    for (unsigned i = 0; i <= SLAVE_COMMAND_QUEUE_CAPACITY + 5; ++i) slaves.send_feedback_state();
    const pid_t pid = feedback->get_pid();
    ASSERT_GT(pid, 0);
    const steady_clock::time_point ending = steady_clock::now();
    slaves.end_all_slaves();
    const double ended = seconds_since(ending);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_NE(out.find("Failed to start executable at '" + folder_of(QUORVEX_SLAVE_RECORDER) + "Quorvex', errno: 2"),
              std::string::npos)
        << out;
    EXPECT_GE(waited, 10.0);
    EXPECT_LT(waited, 12.0);
    EXPECT_NE(out.find("Started slave 'feedback', waiting for ready message"), std::string::npos) << out;
    EXPECT_NE(out.find("No ready message received from slave 'feedback'"), std::string::npos) << out;
    EXPECT_FALSE(feedback->is_ready());
    size_t full_lines = 0;
    for (size_t at = out.find("Message queue full sending message type 2 to 'feedback'"); at != std::string::npos;
         at = out.find("Message queue full sending message type 2 to 'feedback'", at + 1))
        ++full_lines;
    EXPECT_EQ(full_lines, 1u) << out;
    // Its end message finds the queue full; it ignores SIGTERM and is killed, all within 3 s.
    EXPECT_NE(out.find("Message queue full sending message type 1 to 'feedback'"), std::string::npos) << out;
    EXPECT_NE(out.find("Sending signal 15 to slave 'feedback'"), std::string::npos) << out;
    EXPECT_NE(out.find("Sending signal 9 to slave 'feedback'"), std::string::npos) << out;
    EXPECT_LT(ended, 3.0);
    EXPECT_EQ(feedback->get_pid(), -1);
    EXPECT_NE(::kill(pid, 0), 0) << "the slave outlived its end";
}

// The backbox window at the master's factory placement, as the game sends it with two monitors:
// the backglass and the speaker panel together fill the window's height (or width), centred on the
// other side, at any window shape. On an X server of its own, large enough for the windows.
class SlaveWindowFillTest : public SlaveProcessTest {
protected:
    void SetUp() override {
        SlaveProcessTest::SetUp();
        if (IsSkipped()) return;
        if (quorvex_test::find_program("Xvfb").empty()) GTEST_SKIP() << "no Xvfb";
        const std::string number_file = data_.file("display");
        x_server = quorvex_test::start_child({"Xvfb", "-displayfd", "1", "-screen", "0", "2000x1200x24", "-nolisten", "tcp"},
                                             {"", number_file, data_.file("xvfb.err")});
        ASSERT_GT(x_server, 0);
        std::string number;
        ASSERT_TRUE(quorvex_test::wait_until(
            [&] {
                number = settings_test::read_file(number_file);
                return !number.empty() && number.back() == '\n';
            },
            60.0))
            << settings_test::read_file(data_.file("xvfb.err"));
        number.pop_back();
        const char* shared = std::getenv("DISPLAY");
        shared_display = shared != nullptr ? shared : "";
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    void TearDown() override {
        if (x_server > 0) {
            ::setenv("DISPLAY", shared_display.c_str(), 1);
            ::kill(x_server, SIGTERM);
            quorvex_test::wait_for_exit(x_server, 10.0);
        }
        SlaveProcessTest::TearDown();
    }

    pid_t x_server = -1;
    std::string shared_display;
};

// The rows and columns of a picture where anything is lit: first and last.
struct LIT_BOX {
    int left = -1, right = -1, top = -1, bottom = -1;
};
LIT_BOX lit_box(const PICTURE& picture) {
    // A few lit pixels make a lit row or column: one stray pixel does not.
    constexpr int kLit = 24, kLitPixels = 3;
    std::vector<int> columns(static_cast<size_t>(picture.width), 0), rows(static_cast<size_t>(picture.height), 0);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* pixel = picture.at(x, y);
            if (std::max({pixel[0], pixel[1], pixel[2]}) <= kLit) continue;
            ++columns[static_cast<size_t>(x)];
            ++rows[static_cast<size_t>(y)];
        }
    }
    LIT_BOX box;
    for (int x = 0; x < picture.width; ++x) {
        if (columns[static_cast<size_t>(x)] < kLitPixels) continue;
        if (box.left < 0) box.left = x;
        box.right = x;
    }
    for (int y = 0; y < picture.height; ++y) {
        if (rows[static_cast<size_t>(y)] < kLitPixels) continue;
        if (box.top < 0) box.top = y;
        box.bottom = y;
    }
    return box;
}

TEST_F(SlaveWindowFillTest, TheBackboxPicturesFillTheWindowAtTheFactoryPlacement) {
    // The slave fits its frame to the factory placement, which is the master's settings' defaults.
    EXPECT_EQ(GAME_CONFIG::get_graphics_backglass_position_x(), SLAVE_FACTORY_BACKGLASS_POSITION.x);
    EXPECT_EQ(GAME_CONFIG::get_graphics_backglass_position_y(), SLAVE_FACTORY_BACKGLASS_POSITION.y);
    EXPECT_EQ(GAME_CONFIG::get_graphics_speaker_panel_position_x(), SLAVE_FACTORY_SPEAKER_PANEL_POSITION.x);
    EXPECT_EQ(GAME_CONFIG::get_graphics_speaker_panel_position_y(), SLAVE_FACTORY_SPEAKER_PANEL_POSITION.y);
    for (const float factory_one : {GAME_CONFIG::get_graphics_backglass_scale(), GAME_CONFIG::get_graphics_speaker_panel_scale(),
                                    GAME_CONFIG::get_graphics_backglass_y_scale_multiplier(),
                                    GAME_CONFIG::get_graphics_speaker_panel_y_scale_multiplier()})
        EXPECT_EQ(factory_one, 1.0f);
    SLAVE::set_program_folder(folder_of(QUORVEX_PROGRAM));
    // Both windows are wider than the pictures: they fill the height.
    const struct {
        int width, height;
        int pictures_width;
    } cases[] = {
        {1280, 1080, 1038},  // was 518 by 540 in the window's middle
        {1920, 600, 577},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " by " << c.height);
        GAME_CONFIG::set_named_window_rectangle(SLAVE_NAME_BACKBOX, q2d::CCRect(0, 0, float(c.width), float(c.height)));
        SLAVE_MANAGER slaves;
        slaves.create_slaves(2, "", "");
        SLAVE_WITH_DOT_MATRIX_DISPLAY* backbox = slaves.dot_matrix_display_slave();
        ASSERT_NE(backbox, nullptr);
        ASSERT_TRUE(backbox->is_ready()) << slave_log(SLAVE_NAME_BACKBOX);

        // What the game sends at its scene's start, from the factory settings: the in-game
        // interface's backglass placement, the speaker panel's, the light levels and the display's.
        backbox->send_message(placement(SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION, GAME_CONFIG::get_graphics_backglass_position_x(),
                                        GAME_CONFIG::get_graphics_backglass_position_y()));
        backbox->send_message(placement(SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE, GAME_CONFIG::get_graphics_backglass_scale(),
                                        GAME_CONFIG::get_graphics_backglass_y_scale_multiplier()));
        slaves.send_speaker_panel_settings();
        SLAVE_MESSAGE lights = slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS);
        for (float& level : lights.payload.light_levels.light_groups) level = 1.0f;
        backbox->send_message(lights);
        slaves.send_dot_matrix_display_settings();

        const char* keep = std::getenv("QUORVEX_SLAVE_SCREENSHOTS");
        PICTURE shown;
        LIT_BOX box;
        // Waits for the whole arrangement to show.
        const bool filled = eventually(
            [&] {
                shown = screen_picture(0, 0, c.width, c.height);
                box = lit_box(shown);
                return box.top >= 0 && box.top <= 3 && box.bottom >= c.height - 4;
            },
            30.0, &slaves);
        if (keep != nullptr && *keep != '\0') {
            shown.save(std::string(keep) + "/backbox-fill-" + std::to_string(c.width) + "x" + std::to_string(c.height) +
                       ".png");
        }
        EXPECT_TRUE(filled) << "lit from (" << box.left << ", " << box.top << ") to (" << box.right << ", "
                            << box.bottom << ")";
        // As wide as their shape makes them and centred across, within a few pixels.
        EXPECT_NEAR(box.right - box.left + 1, c.pictures_width, 4);
        EXPECT_NEAR(box.left, c.width - 1 - box.right, 4) << "centred across";
        slaves.end_all_slaves();
        EXPECT_EQ(backbox->get_exit_code(), 0);
    }
}

// A slave learns from its environment who its master is, so it can end when the master has gone:
// this process, whatever the game's own environment named (a game that is itself a slave).
TEST_F(SlaveStartTest, ASlaveIsToldItsMastersPid) {
    SLAVE::set_program_folder(folder_of(QUORVEX_SLAVE_RECORDER));
    ::setenv(SLAVE_MASTER_PID_VARIABLE, "1", 1);
    SLAVE slave(SLAVE_NAME_FEEDBACK, fs::path(QUORVEX_SLAVE_RECORDER).filename().string());
    testing::internal::CaptureStdout();
    slave.start();
    testing::internal::GetCapturedStdout();
    ::unsetenv(SLAVE_MASTER_PID_VARIABLE);
    ASSERT_TRUE(slave.is_ready());
    const std::string environment = settings_test::read_file("/proc/" + std::to_string(slave.get_pid()) + "/environ");
    std::vector<std::string> named;
    for (size_t at = 0; at < environment.size();) {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        const std::string entry = environment.substr(at, end - at);
        if (entry.rfind(std::string(SLAVE_MASTER_PID_VARIABLE) + "=", 0) == 0) named.push_back(entry);
        at = end + 1;
    }
    EXPECT_EQ(named, std::vector<std::string>{std::string(SLAVE_MASTER_PID_VARIABLE) + "=" + std::to_string(::getpid())});
    // Its other entries are the game's own.
    EXPECT_NE(environment.find(std::string(SLAVE_QUEUE_PREFIX_VARIABLE) + "=" + prefix), std::string::npos);
    EXPECT_TRUE(slave.send_end(10000));
    EXPECT_TRUE(slave.wait_for_exit(20000));
    EXPECT_EQ(slave.get_exit_code(), 0);
}

}  // namespace
