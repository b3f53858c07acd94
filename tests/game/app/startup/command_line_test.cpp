/*
 * Tests for the command-line store, a global that the getters read and command_line_reset returns
 * to defaults. The fixture resets before and after each test, so no parsed value leaks into the
 * next one. The table test feeds one argument at a time, captures what parsing prints to stdout,
 * and compares that log and every getter with the defaults as changed by the case. The other tests
 * check that a bad argument keeps earlier values, that parse_command_line skips the program name,
 * how a slave takes its start arguments, and the window title.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/startup/command_line.h"

namespace {

// What the store holds after one argument, compared field by field.
struct STORE_VIEW {
    std::string dmd;
    std::string feedback;
    // The only non-zero default, so a fresh view matches a freshly reset store and a case writes
    // only what its argument changes.
    int monitors = 1;
    std::string slave;
    bool quick = false;
    int backbox_device = 0;
    int backbox_pair = 0;
    int playfield_device = 0;
    int playfield_pair = 0;
    q2d::CCRect rectangle;
    bool full_screen = false;
    bool change_display = false;
};

// Reads every getter of the global store, so it must be called after the parse under test, never
// before.
STORE_VIEW current() {
    STORE_VIEW view;
    view.dmd = command_line_dmd_executable();
    view.feedback = command_line_feedback_executable();
    view.monitors = command_line_monitor_count();
    view.slave = command_line_slave_name();
    view.quick = command_line_quick_start();
    view.backbox_device = command_line_backbox_sound_device();
    view.backbox_pair = command_line_backbox_speaker_pair();
    view.playfield_device = command_line_playfield_sound_device();
    view.playfield_pair = command_line_playfield_speaker_pair();
    view.rectangle = command_line_window_rectangle();
    view.full_screen = command_line_full_screen();
    view.change_display = command_line_change_display_settings();
    return view;
}

// EXPECT rather than ASSERT, so every field that differs is reported, not only the first;
// rectangles are compared with equals.
void expect_same(const STORE_VIEW& a, const STORE_VIEW& b) {
    EXPECT_EQ(a.dmd, b.dmd);
    EXPECT_EQ(a.feedback, b.feedback);
    EXPECT_EQ(a.monitors, b.monitors);
    EXPECT_EQ(a.slave, b.slave);
    EXPECT_EQ(a.quick, b.quick);
    EXPECT_EQ(a.backbox_device, b.backbox_device);
    EXPECT_EQ(a.backbox_pair, b.backbox_pair);
    EXPECT_EQ(a.playfield_device, b.playfield_device);
    EXPECT_EQ(a.playfield_pair, b.playfield_pair);
    EXPECT_TRUE(a.rectangle.equals(b.rectangle));
    EXPECT_EQ(a.full_screen, b.full_screen);
    EXPECT_EQ(a.change_display, b.change_display);
}

// The three lines of the sound option error; only the first holds "%s".
const char* const kSoundLines[] = {
    "Error parsing sound output device option '%s'. Expecting sb<n>[:<s>] or sp<n>[:<s>] where <n> is a sound "
    "device index\n",
    "and [:<s>] is an optional speaker pair index. E.g. sb0 play backbox sounds on device 0, default speaker pair,\n",
    "sp1:2 play playfield sounds on device 1, speaker pair 2\n",
};

// Fills in the argument ahead of time, because the loop replaces only the first "%s" it finds. For
// "sb" the first line becomes "Error parsing sound output device option 'sb'. Expecting ...",
// followed by the two fixed lines.
std::string sound_lines(const std::string& argument) {
    std::string first = kSoundLines[0];
    first.replace(first.find("%s"), 2, argument);
    return first + kSoundLines[1] + kSoundLines[2];
}

struct OPTION_CASE {
    const char* argument;
    // Changes the case makes to the defaults.
    void (*expect)(STORE_VIEW&);
    // The log, exactly; {} for none. "%s" in a one-line message stands for the argument.
    std::string log;
};

class CommandLineTest : public ::testing::Test {
protected:
    // The store is global, so both ends are reset, whatever order the tests run in.
    void SetUp() override { command_line_reset(); }
    void TearDown() override { command_line_reset(); }
};

TEST_F(CommandLineTest, EveryOptionItsMalformedFormsAndUnknownArguments) {
    const std::string unknown = "Ignoring unknown command line argument '%s'\n";
    const std::string monitors = "Error parsing num monitors '%s'. Expecting m2 or m3\n";
    const std::string rectangle = "Failed to parse window rectangle '%s'\n";
    // Cases such as "sb1:6" show that a sound option's device is kept even when its speaker pair
    // is refused, and "w10_20_0_0_f" keeps the full-screen letter with no rectangle.
    const OPTION_CASE cases[] = {
        {"ddmd_slave", [](STORE_VIEW& v) { v.dmd = "dmd_slave"; }, ""},
        {"f/opt/feedback tool", [](STORE_VIEW& v) { v.feedback = "/opt/feedback tool"; }, ""},
        {"m2", [](STORE_VIEW& v) { v.monitors = 2; }, ""},
        {"m3", [](STORE_VIEW& v) { v.monitors = 3; }, ""},
        {"m1", [](STORE_VIEW&) {}, monitors},
        {"m4", [](STORE_VIEW&) {}, monitors},
        {"mx", [](STORE_VIEW&) {}, monitors},
        {"m", [](STORE_VIEW&) {}, monitors},
        {"nbackbox", [](STORE_VIEW& v) { v.slave = "backbox"; }, ""},
        {"ndmd", [](STORE_VIEW& v) { v.slave = "dmd"; }, ""},
        {"nbackglass", [](STORE_VIEW& v) { v.slave = "backglass"; }, ""},
        {"nfeedback", [](STORE_VIEW& v) { v.slave = "feedback"; }, ""},
        // A slave name names files and queues: anything else is refused.
        {"n../../etc/x", [](STORE_VIEW&) {}, "Ignoring unknown slave name '%s'\n"},
        {"n", [](STORE_VIEW&) {}, "Ignoring unknown slave name '%s'\n"},
        {"q", [](STORE_VIEW& v) { v.quick = true; }, ""},
        {"qanything", [](STORE_VIEW& v) { v.quick = true; }, ""},
        {"sb1", [](STORE_VIEW& v) { v.backbox_device = 1; }, ""},
        {"sp1:2", [](STORE_VIEW& v) {
             v.playfield_device = 1;
             v.playfield_pair = 2;
         }, ""},
        // Speaker pairs 0 to 5: each end, and one past each.
        {"sb0:5", [](STORE_VIEW& v) { v.backbox_pair = 5; }, ""},
        {"sp1:0", [](STORE_VIEW& v) { v.playfield_device = 1; }, ""},
        {"sb1:6", [](STORE_VIEW& v) { v.backbox_device = 1; }, sound_lines("sb1:6")},
        {"sb1:9", [](STORE_VIEW& v) { v.backbox_device = 1; }, sound_lines("sb1:9")},
        {"sp2:-1", [](STORE_VIEW& v) { v.playfield_device = 2; }, sound_lines("sp2:-1")},
        {"sq1", [](STORE_VIEW&) {}, sound_lines("sq1")},
        {"sb", [](STORE_VIEW&) {}, sound_lines("sb")},
        {"s", [](STORE_VIEW&) {}, sound_lines("s")},
        {"sb-1", [](STORE_VIEW&) {}, sound_lines("sb-1")},
        {"w10_20_800_600_f", [](STORE_VIEW& v) {
             v.rectangle = q2d::CCRect(10, 20, 800, 600);
             v.full_screen = true;
         }, ""},
        {"w10_20_800_600_w", [](STORE_VIEW& v) { v.rectangle = q2d::CCRect(10, 20, 800, 600); }, ""},
        {"w-1920.5_0_1024_768_w", [](STORE_VIEW& v) { v.rectangle = q2d::CCRect(-1920.5f, 0, 1024, 768); }, ""},
        {"w10_20_800", [](STORE_VIEW&) {}, rectangle},
        {"w10_20_800_600", [](STORE_VIEW&) {}, rectangle},
        {"wnan_20_800_600_f", [](STORE_VIEW&) {}, rectangle},
        {"w10_20_inf_600_f", [](STORE_VIEW&) {}, rectangle},
        {"w10_20_0_600_f", [](STORE_VIEW&) {}, rectangle},
        {"w10_20_800_0_f", [](STORE_VIEW&) {}, rectangle},
        // What a slave whose window was never stored is given: no place, but the letter counts.
        {"w0_0_0_0_w", [](STORE_VIEW&) {}, ""},
        {"w10_20_0_0_f", [](STORE_VIEW& v) { v.full_screen = true; }, ""},
        {"w0_0_0_0", [](STORE_VIEW&) {}, rectangle},
        {"wnan_0_0_0_f", [](STORE_VIEW&) {}, rectangle},
        // Outside a slave the message size is no monitor count.
        {"m392", [](STORE_VIEW&) {}, monitors},
        {"w10_20_800_-600_f", [](STORE_VIEW&) {}, rectangle},
        {"x", [](STORE_VIEW& v) { v.change_display = true; }, ""},
        {"Q", [](STORE_VIEW&) {}, unknown},
        {"-q", [](STORE_VIEW&) {}, unknown},
        {"", [](STORE_VIEW&) {}, unknown},
        {"zeta", [](STORE_VIEW&) {}, unknown},
    };
    for (const OPTION_CASE& c : cases) {
        SCOPED_TRACE(std::string("argument '") + c.argument + "'");
        // SetUp resets only once per test, so each case resets again and starts from the defaults.
        command_line_reset();
        STORE_VIEW expected;
        c.expect(expected);
        // Capture starts before the parse, because the parser reports errors on stdout.
        testing::internal::CaptureStdout();
        command_line_parse_argument(c.argument);
        const std::string log = testing::internal::GetCapturedStdout();
        std::string expected_log = c.log;
        // For "m4" with the monitors message the expected log becomes "Error parsing num monitors
        // 'm4'. Expecting m2 or m3\n"; an empty log has nothing to replace.
        if (const size_t at = expected_log.find("%s"); at != std::string::npos) {
            expected_log.replace(at, 2, c.argument);
        }
        EXPECT_EQ(log, expected_log);
        expect_same(current(), expected);
    }
}

// The good values are set first, and then each option gets a malformed form.
TEST_F(CommandLineTest, AMalformedArgumentLeavesEarlierValuesAlone) {
    command_line_parse_argument("m3");
    command_line_parse_argument("w1_2_3_4_f");
    command_line_parse_argument("sp1:4");
    testing::internal::CaptureStdout();
    command_line_parse_argument("m7");
    command_line_parse_argument("w5_6_7");
    command_line_parse_argument("sp2:8");
    // The error lines are captured only to keep them out of the test output.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(command_line_monitor_count(), 3);
    EXPECT_TRUE(command_line_window_rectangle().equals(q2d::CCRect(1, 2, 3, 4)));
    EXPECT_TRUE(command_line_full_screen());
    // The device of a rejected speaker pair is still taken.
    EXPECT_EQ(command_line_playfield_sound_device(), 2);
    // Still 4 from "sp1:4": the pair 8 in "sp2:8" is above 5 and is refused.
    EXPECT_EQ(command_line_playfield_speaker_pair(), 4);
}

TEST_F(CommandLineTest, TheProgramNameIsSkippedAndEveryOtherArgumentParsed) {
    const char* const arguments[] = {"/opt/quorvex/Quorvex", "nbackbox", "w0_0_640_480_w", "m2"};
    testing::internal::CaptureStdout();
    // The count includes the program name. A path starting with "/" would be logged as unknown if
    // it were parsed, so the empty log shows it was skipped.
    parse_command_line(4, arguments);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(command_line_is_slave());
    EXPECT_EQ(command_line_monitor_count(), 2);
    // A slave's title is the main title seen in the last test, then " - " and the slave name.
    EXPECT_EQ(window_title(), "Quorvex - backbox");
}

TEST_F(CommandLineTest, ASlaveTakesItsStartArgumentsWithoutComplaint) {
    const char* const arguments[] = {"Quorvex", "nbackbox", "w0_0_0_0_f", "m392"};
    testing::internal::CaptureStdout();
    parse_command_line(4, arguments);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(command_line_is_slave());
    // "m392" is taken silently but still leaves the count at 1.
    EXPECT_EQ(command_line_monitor_count(), 1);
    // "w0_0_0_0_f" leaves the zero rectangle yet still sets full screen.
    EXPECT_TRUE(command_line_window_rectangle().equals(q2d::CCRectZero));
    EXPECT_TRUE(command_line_full_screen());
    // Another size is still an error, one either side of it too.
    for (const std::string size : {"m391", "m393", "m500"}) {
        testing::internal::CaptureStdout();
        command_line_parse_argument(size.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error parsing num monitors '" + size + "'. Expecting m2 or m3\n");
    }
    EXPECT_EQ(command_line_monitor_count(), 1);
}

TEST_F(CommandLineTest, TheTitleOfTheMainProcess) {
    // Straight after a reset no slave name is set.
    EXPECT_FALSE(command_line_is_slave());
    EXPECT_EQ(window_title(), "Quorvex");
}

}  // namespace
