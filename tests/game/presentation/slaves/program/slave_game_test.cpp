// The game program with further monitors, under an X display (skipped without one): it starts its
// slaves (itself as the backbox, the display and the backglass, and the tests' recording program
// for options d and f), feeds each what it should and nothing else, ends them with itself, and
// leaves none behind when it is killed. With QUORVEX_SLAVE_TRACE the game traces what it sends to
// each slave and the slave scene what it takes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/presentation/slave_protocol/slave_protocol.h"
#include "tests/support/game_program.h"
#include "tests/support/quick_start.h"

namespace {

namespace fs = std::filesystem;
using quorvex_test::read_file;
using std::chrono::steady_clock;

// One received message or frame: when (seconds) and what (type; -1 for a frame).
struct RECEIVED {
    double time;
    int type;
};

// The slave scene's trace lines.
std::vector<RECEIVED> traced(const std::string& log) {
    std::vector<RECEIVED> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        double time = 0;
        char what[16] = {};
        int type = 0;
        if (std::sscanf(line.c_str(), "Slave trace: %lf %15s %d", &time, what, &type) == 3)
            found.push_back({time, std::string(what) == "frame" ? -1 : type});
    }
    return found;
}

// The master's trace of what it hands to one slave.
std::vector<RECEIVED> sent_to(const std::string& log, const std::string& slave) {
    std::vector<RECEIVED> found;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        double time = 0;
        int type = 0;
        char name[32] = {};
        if (std::sscanf(line.c_str(), "Slave trace: %lf sending %d to '%31[^']'", &time, &type, name) == 3 &&
            slave == name)
            found.push_back({time, type});
    }
    return found;
}

// The types taken, in order, are some of those sent, in the same order (a full queue drops some).
bool taken_in_the_order_sent(const std::vector<RECEIVED>& taken, const std::vector<RECEIVED>& sent) {
    size_t at = 0;
    for (const RECEIVED& r : taken) {
        if (r.type < 0) continue;  // frames go on a queue of their own
        while (at < sent.size() && sent[at].type != r.type) ++at;
        if (at == sent.size()) return false;
        ++at;
    }
    return true;
}

// The recording program's lines.
std::vector<RECEIVED> recorded(const std::string& text) {
    std::vector<RECEIVED> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        double time = 0;
        int type = 0;
        if (std::sscanf(line.c_str(), "%lf message %d", &time, &type) == 2) found.push_back({time, type});
        else if (std::sscanf(line.c_str(), "%lf frame", &time) == 1) found.push_back({time, -1});
    }
    return found;
}

std::map<int, int> counts(const std::vector<RECEIVED>& received) {
    std::map<int, int> by_type;
    for (const RECEIVED& r : received) ++by_type[r.type];
    return by_type;
}

// No run of a type is sent faster than 60 a second: any 61 in a row span at least a second (less
// the slack of a game frame's own timing). Measured where the game sends, so a slave held up by a
// busy machine, which then takes several at once, changes nothing.
double shortest_second_of(const std::vector<RECEIVED>& received, int type) {
    std::vector<double> times;
    for (const RECEIVED& r : received)
        if (r.type == type) times.push_back(r.time);
    double shortest = 1e9;
    for (size_t i = 60; i < times.size(); ++i) shortest = std::min(shortest, times[i] - times[i - 60]);
    return shortest;
}

// The last line a log's own code wrote, before the engine's line as the director goes.
std::string last_own_line(const std::string& log) {
    std::istringstream lines(log);
    std::string line, last;
    while (std::getline(lines, line))
        if (!line.empty() && line.rfind("q2d: deallocing CCDirector", 0) != 0) last = line;
    return last;
}

class SlaveGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!quorvex_test::has_x_display()) GTEST_SKIP() << "no X display";
        // Orphans come back here, so a slave left behind can be seen and reaped.
        ::prctl(PR_SET_CHILD_SUBREAPER, 1);
        prefix = "qg" + std::to_string(::getpid()) + "_";
        // Small windows side by side: the software renderer draws all of them on the same cores.
        fs::create_directories(game.folder());
        std::ofstream settings(game.folder() + "/UserDefault.xml");
        settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n"
                 << "    <config_version>1</config_version>\n"
                 << "    <have_shown_start_game_info_popup>true</have_shown_start_game_info_popup>\n";
        const std::pair<const char*, int> windows[] = {{"", 0}, {"_backbox_", 640}, {"_dmd_", 640}, {"_backglass_", 0}};
        for (const auto& [name, x] : windows) {
            const std::string key = std::string("graphics_window_rectangle") + name;
            const int y = std::string(name) == "_backglass_" ? 500 : 0;
            settings << "    <" << key << "_x>" << x << "</" << key << "_x>\n"
                     << "    <" << key << "_y>" << y << "</" << key << "_y>\n"
                     << "    <" << key << "_width>640</" << key << "_width>\n"
                     << "    <" << key << "_height>480</" << key << "_height>\n";
        }
        // Straight into the game, past the menus.
        settings << quorvex_test::quick_start_settings(QUORVEX_PROGRAM) << "</userDefaultRoot>\n";
    }
    void TearDown() override {
        game.kill();
        for (pid_t process : processes_of_the_run()) ::kill(process, SIGKILL);
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    void start(const std::vector<std::string>& arguments, const std::string& script,
               const std::vector<std::string>& more_environment = {}) {
        std::vector<std::string> environment = {game.input_script(script), "QUORVEX_SLAVE_TRACE=1",
                                                std::string(SLAVE_QUEUE_PREFIX_VARIABLE) + "=" + prefix,
                                                "QUORVEX_TEST_RECORDER_OUT=" + data.file("recorded")};
        environment.insert(environment.end(), more_environment.begin(), more_environment.end());
        std::vector<std::string> words = {quorvex_test::kQuickStartOption};
        words.insert(words.end(), arguments.begin(), arguments.end());
        game.start(words, environment);
    }
    int wait_for_exit() { return game.wait_for_exit(); }

    // Processes of this test's runs other than the master: they carry its queue prefix. Besides the
    // slaves they include short-lived helpers: SDL's D-Bus library forks to start a session bus
    // where none is set (dbus-launch), in the master and in each slave.
    std::vector<pid_t> processes_of_the_run() const {
        std::vector<pid_t> found;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t process = static_cast<pid_t>(std::stol(name));
            if (process == game.pid() || process == ::getpid()) continue;
            const std::string stat = read_file(entry.path() / "stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
            if (read_file(entry.path() / "environ").find(std::string(SLAVE_QUEUE_PREFIX_VARIABLE) + "=" + prefix) !=
                std::string::npos)
                found.push_back(process);
        }
        return found;
    }

    // The slaves among them: a program started with a slave name ("n" and the name), and not a copy
    // forked from one that has yet to start its own program.
    std::vector<pid_t> running_slaves() const {
        constexpr unsigned long kForkedWithoutExec = 0x40;  // PF_FORKNOEXEC
        std::vector<pid_t> found;
        for (const pid_t process : processes_of_the_run()) {
            const std::string proc = "/proc/" + std::to_string(process);
            const std::string stat = read_file(proc + "/stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream fields(stat.substr(close + 2));
            std::string state;
            long parent = 0, group = 0, session = 0, terminal = 0, terminal_group = 0;
            unsigned long flags = 0;
            if (!(fields >> state >> parent >> group >> session >> terminal >> terminal_group >> flags)) continue;
            if ((flags & kForkedWithoutExec) != 0) continue;
            const std::string arguments = read_file(proc + "/cmdline");
            const size_t first_end = arguments.find('\0');
            if (first_end != std::string::npos && first_end + 1 < arguments.size() && arguments[first_end + 1] == 'n')
                found.push_back(process);
        }
        return found;
    }

    // What a process is, for a failure's message.
    static std::string described(const std::vector<pid_t>& processes) {
        std::string text;
        for (const pid_t process : processes) {
            std::string arguments = read_file("/proc/" + std::to_string(process) + "/cmdline");
            for (char& c : arguments)
                if (c == '\0') c = ' ';
            text += std::to_string(process) + ": " + arguments + "\n";
        }
        return text;
    }

    std::string log(const std::string& suffix = "") const { return game.log(suffix); }
    std::string recording(const char* name) const { return read_file(data.file("recorded") + "_" + name + ".txt"); }

    quorvex_test::GameProgram game;
    quorvex_test::TempDir& data = game.data;
    std::string prefix;
};

TEST_F(SlaveGameTest, TwoMonitorsFeedTheBackboxAndOptionFTheFeedbackProgramOnly) {
    start({"m2", "f../tests/test_slave_recorder"}, "3.0 end\n");
    ASSERT_EQ(wait_for_exit(), 0) << log() << game.output();
    const std::string master = log();
    EXPECT_NE(master.find("Slave 'backbox' is ready"), std::string::npos) << master;
    EXPECT_NE(master.find("Slave 'feedback' is ready"), std::string::npos) << master;
    EXPECT_TRUE(running_slaves().empty());

    // The game scene's start: the in-game interface's backglass place, scale, rotation and full
    // screen; the speaker panel's place and scale, the light levels, then the display's place,
    // scale and flip; then light levels and frames as the game runs.
    const std::string backbox_log = log("_backbox");
    const std::vector<RECEIVED> backbox = traced(backbox_log);
    std::vector<int> messages;
    for (const RECEIVED& r : backbox)
        if (r.type >= 0) messages.push_back(r.type);
    ASSERT_GE(messages.size(), 10u) << backbox_log;
    EXPECT_EQ(std::vector<int>(messages.begin(), messages.begin() + 10),
              (std::vector<int>{8, 9, 7, 13, 10, 11, 12, 4, 5, 6}));
    std::map<int, int> by_type = counts(backbox);
    EXPECT_EQ(by_type.count(2), 0u) << "cabinet outputs go to the feedback program only";
    EXPECT_GT(by_type[12], 3);
    EXPECT_GT(by_type[-1], 0) << "display frames";
    EXPECT_EQ(by_type[1], 1);
    const std::vector<RECEIVED> sent_to_backbox = sent_to(master, SLAVE_NAME_BACKBOX);
    EXPECT_GT(shortest_second_of(sent_to_backbox, 12), 0.9);
    EXPECT_TRUE(taken_in_the_order_sent(backbox, sent_to_backbox)) << backbox_log << master;
    EXPECT_EQ(last_own_line(backbox_log), "Received end message, ending");

    const std::vector<RECEIVED> feedback = recorded(recording(SLAVE_NAME_FEEDBACK));
    by_type = counts(feedback);
    EXPECT_EQ(by_type.size(), 2u) << "only cabinet outputs and the end";
    EXPECT_GT(by_type[2], 3);
    EXPECT_EQ(by_type[1], 1);
    const std::vector<RECEIVED> sent_to_feedback = sent_to(master, SLAVE_NAME_FEEDBACK);
    EXPECT_GT(shortest_second_of(sent_to_feedback, 2), 0.9);
    EXPECT_TRUE(taken_in_the_order_sent(feedback, sent_to_feedback)) << recording(SLAVE_NAME_FEEDBACK) << master;
    // The window rectangles the slaves reported are kept for the next start.
    const std::string settings = read_file(game.folder() + "/UserDefault.xml");
    EXPECT_NE(settings.find("<graphics_window_rectangle_backbox__x>640</graphics_window_rectangle_backbox__x>"),
              std::string::npos)
        << settings;
}

TEST_F(SlaveGameTest, ThreeMonitorsWithAnOutsideDisplayProgramSendNoDisplaySettingsAndNoLightLevels) {
    start({"m3", "d../tests/test_slave_recorder"}, "3.0 end\n");
    ASSERT_EQ(wait_for_exit(), 0) << log() << game.output();
    const std::string master = log();
    EXPECT_NE(master.find("Slave 'dmd' is ready"), std::string::npos) << master;
    EXPECT_NE(master.find("Slave 'backglass' is ready"), std::string::npos) << master;
    EXPECT_TRUE(running_slaves().empty());

    // The outside display program gets frames and the end, and no settings at all.
    std::map<int, int> by_type = counts(recorded(recording(SLAVE_NAME_DMD)));
    EXPECT_EQ(by_type.size(), 2u) << recording(SLAVE_NAME_DMD);
    EXPECT_GT(by_type[-1], 0);
    EXPECT_EQ(by_type[1], 1);

    // The backglass never gets light levels: the in-game interface's backglass place, scale,
    // rotation and full screen, and the end.
    const std::string backglass_log = log("_backglass");
    by_type = counts(traced(backglass_log));
    EXPECT_EQ(by_type, (std::map<int, int>{{1, 1}, {7, 1}, {8, 1}, {9, 1}, {13, 1}})) << backglass_log;
    EXPECT_EQ(last_own_line(backglass_log), "Received end message, ending");
}

// A picture of the display: 32 rows of 128 values, rows from the top.
using DISPLAY_PICTURE = std::vector<std::vector<int>>;

// What a USB display packet shows: the value of each dot, from its four bit planes.
DISPLAY_PICTURE packet_picture(const std::string& packet) {
    DISPLAY_PICTURE picture(32, std::vector<int>(128, 0));
    for (int row = 0; row < 32; ++row)
        for (int dot = 0; dot < 128; ++dot)
            for (int plane = 0; plane < 4; ++plane) {
                const auto byte = static_cast<unsigned char>(packet[4 + 512 * plane + 16 * row + dot / 8]);
                if ((byte >> (dot % 8)) & 1) picture[row][dot] |= 1 << plane;
            }
    return picture;
}

// The first page the machine shows after power-up (it stays for two seconds), as the headless
// runner prints it, and as the USB display shows it: levels 0..15 to its sixteen brightness values.
DISPLAY_PICTURE power_up_page_on_the_usb_display() {
    DISPLAY_PICTURE picture;
    std::FILE* run = ::popen((std::string("'") + QUORVEX_MACHINE_SIM + "' --seconds 1 --dmd-at 0.5").c_str(), "r");
    if (run == nullptr) return picture;
    const std::string characters = " .,:;-~=+*ox%#&@";
    const int shown[16] = {0, 1, 1, 1, 2, 2, 2, 4, 4, 4, 8, 9, 10, 11, 12, 15};
    char line[512];
    while (std::fgets(line, sizeof line, run) != nullptr) {
        const std::string text = line;
        if (text.size() < 130 || text[0] != '|' || text[129] != '|') continue;
        std::vector<int> row;
        for (int dot = 0; dot < 128; ++dot) row.push_back(shown[characters.find(text[1 + dot]) % 16]);
        picture.push_back(row);
    }
    ::pclose(run);
    return picture;
}

TEST_F(SlaveGameTest, OptionDStartsTheDisplaySlaveProgramWhichShowsTheGamesDisplayAndEndsWithIt) {
    // The USB display is played by a stand-in for libusb, loaded with LD_PRELOAD. The master hands
    // its environment to its slaves as it is, so it is loaded into the master too, which calls no
    // USB function.
    const std::string usb = data.file("usb.bin");
    start({"m3", "ddmd_slave"}, "6.0 end\n",
          {std::string("LD_PRELOAD=") + QUORVEX_FAKE_USB_LIBRARY, "QUORVEX_FAKE_USB_RECORD=" + usb,
           // The sanitizer runtime must otherwise come first in the programs' libraries.
           "ASAN_OPTIONS=verify_asan_link_order=0"});
    ASSERT_EQ(wait_for_exit(), 0) << log() << game.output();
    const std::string master = log();
    const std::string output = game.output();

    // Started through the slaves' start path, ready within the master's 10 s.
    const size_t started = master.find("Started slave 'dmd', waiting for ready message\n");
    ASSERT_NE(started, std::string::npos) << master;
    const size_t waited = master.find("Waited ", started);
    ASSERT_NE(waited, std::string::npos) << master;
    EXPECT_LT(std::stod(master.substr(waited + 7)), 10.0) << master;
    EXPECT_NE(master.find("Slave 'dmd' is ready"), std::string::npos) << master;
    EXPECT_NE(output.find("pindmd interface claimed\n"), std::string::npos) << output;

    // Ended by the END of the game's exit (a program still running past its grace would have been
    // terminated by a signal), after the pause in the frames it waits for.
    EXPECT_NE(output.find("\nReceived end message\n"), std::string::npos) << output;
    EXPECT_NE(master.find("Slave 'dmd' ended with exit code 0"), std::string::npos) << master;
    EXPECT_TRUE(running_slaves().empty()) << described(processes_of_the_run());

    // The game's display frames reached the device as packets, the power-up page among them.
    const std::string bytes = read_file(usb);
    const size_t record = 16 + 2052;
    ASSERT_EQ(bytes.size() % record, 0u);
    ASSERT_GT(bytes.size(), 0u) << output;
    const DISPLAY_PICTURE power_up = power_up_page_on_the_usb_display();
    ASSERT_EQ(power_up.size(), 32u) << "the headless runner printed no page";
    bool shown = false;
    for (size_t at = 0; at < bytes.size(); at += record) {
        const std::string packet = bytes.substr(at + 16, 2052);
        ASSERT_EQ(packet.substr(0, 4), std::string("\x81\xC3\xE7\x00", 4));
        shown = shown || packet_picture(packet) == power_up;
    }
    EXPECT_TRUE(shown) << bytes.size() / record << " packets, none of them the power-up page";
}

TEST_F(SlaveGameTest, NoSlaveOutlivesAMasterThatIsKilled) {
    start({"m2"}, "30.0 end\n");
    ASSERT_TRUE(game.wait_for_log("Slave 'backbox' is ready")) << log();
    ASSERT_EQ(running_slaves().size(), 1u) << described(processes_of_the_run());

    ::kill(game.pid(), SIGKILL);
    ASSERT_EQ(wait_for_exit(), 128 + SIGKILL);
    // Nothing of the run is left: no slave, nor any helper a slave started.
    const auto gone_by = steady_clock::now() + std::chrono::seconds(10);
    while (!processes_of_the_run().empty() && steady_clock::now() < gone_by) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(processes_of_the_run().empty()) << described(processes_of_the_run()) << log("_backbox");
}

}  // namespace
