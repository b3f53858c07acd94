/*
 * Parses the one-letter command-line options into a single process-wide store and answers them
 * through plain getters. command_line_parse_argument dispatches on the first character; options
 * with structured values go to a helper that validates them and logs instead of storing when they
 * fail. A later argument overwrites an earlier one, except that full_screen is only ever set,
 * never cleared. Order matters once: m with the slave message size passes silently only when an n
 * argument came before it.
 */
#include "game/app/startup/command_line.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/platform/CCCommon.h"
#include "game/presentation/slave_protocol/slave_protocol.h"

namespace {

// The field initialisers are the defaults each option starts from and command_line_reset restores.
struct COMMAND_LINE_STORE {
    STRING dmd_executable;
    STRING feedback_executable;
    int monitor_count = 1;
    STRING slave_name;
    bool quick_start = false;
    int backbox_sound_device = 0;
    int backbox_speaker_pair = 0;
    int playfield_sound_device = 0;
    int playfield_speaker_pair = 0;
    q2d::CCRect window_rectangle;
    bool full_screen = false;
    bool change_display_settings = false;
};

COMMAND_LINE_STORE& store() {
    // Created on first use and never deleted, so it exists whichever static object asks first, and
    // through exit.
    static auto* command_line = new COMMAND_LINE_STORE();
    return *command_line;
}

const char* const kKnownSlaveNames[] = {"backbox", "dmd", "backglass", "feedback"};

// Speaker pair indices run from 0 to 5.
constexpr int kSpeakerPairCount = 6;

void log_sound_option_error(const char* argument) {
    q2d::CCLog(
        "Error parsing sound output device option '%s'. Expecting sb<n>[:<s>] or sp<n>[:<s>] where <n> is a sound "
        "device index",
        argument);
    q2d::CCLog("and [:<s>] is an optional speaker pair index. E.g. sb0 play backbox sounds on device 0, default speaker pair,");
    q2d::CCLog("sp1:2 play playfield sounds on device 1, speaker pair 2");
}

void parse_monitor_count(const char* argument) {
    int count = 0;
    // Reads the number after the letter; m2 and m3 set the count, while a bare m is logged and
    // changes nothing.
    const int read = std::sscanf(argument + 1, "%d", &count);
    if (read == 1 && (count == 2 || count == 3)) {
        store().monitor_count = count;
    } else if (read == 1 && !store().slave_name.empty() && count == static_cast<int>(SLAVE_MESSAGE_SIZE)) {
        // A slave is told the protocol's message size with the same letter; it is the one it uses.
    } else {
        q2d::CCLogError("Error parsing num monitors '%s'. Expecting m2 or m3", argument);
    }
}

void parse_slave_name(const char* argument) {
    // The name becomes part of file and message-queue names: only the known ones are taken.
    if (!is_known_slave_name(argument + 1)) {
        q2d::CCLog("Ignoring unknown slave name '%s'", argument);
        return;
    }
    store().slave_name = argument + 1;
}

void parse_sound_output(const char* argument) {
    char letter = 0;
    int device = 0;
    int speaker_pair = 0;
    // %c takes the letter right after s, then the device and an optional :pair; sb0 yields 2
    // fields, sp1:2 yields 3.
    const int fields = std::sscanf(argument + 1, "%c%d:%d", &letter, &device, &speaker_pair);
    // A negative device index names no device.
    if (fields < 2 || (letter != 'b' && letter != 'p') || device < 0) {
        log_sound_option_error(argument);
        return;
    }
    int& stored_device = letter == 'b' ? store().backbox_sound_device : store().playfield_sound_device;
    int& stored_pair = letter == 'b' ? store().backbox_speaker_pair : store().playfield_speaker_pair;
    // The device is kept even when the pair is refused: sb3:7 stores device 3, logs, and leaves
    // the pair as it was.
    stored_device = device;
    if (fields == 3) {
        if (speaker_pair >= 0 && speaker_pair < kSpeakerPairCount) {
            stored_pair = speaker_pair;
        } else {
            log_sound_option_error(argument);
        }
    }
}

void parse_window_rectangle(const char* argument) {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    char mode = 0;
    // All five fields are needed, so the mode letter is required; w10_20_1280_720_f places a
    // 1280x720 window at 10,20 and sets full screen, while any other letter leaves full screen as
    // it was.
    const int fields = std::sscanf(argument + 1, "%f_%f_%f_%f_%c", &x, &y, &width, &height, &mode);
    // A slave whose window has never been stored is given a 0 by 0 rectangle: no place, but its
    // full-screen letter still counts.
    if (fields == 5 && width == 0.0f && height == 0.0f && std::isfinite(x) && std::isfinite(y)) {
        store().window_rectangle = q2d::CCRect();
        if (mode == 'f') store().full_screen = true;
        return;
    }
    // A rectangle must be a place on a screen: finite, with a size.
    const bool valid = fields == 5 && std::isfinite(x) && std::isfinite(y) && std::isfinite(width) &&
                       std::isfinite(height) && width > 0.0f && height > 0.0f;
    if (!valid) {
        q2d::CCLogError("Failed to parse window rectangle '%s'", argument);
        return;
    }
    store().window_rectangle = q2d::CCRect(x, y, width, height);
    if (mode == 'f') {
        store().full_screen = true;
    }
}

}  // namespace

bool is_known_slave_name(const char* name) {
    if (name == nullptr) {
        return false;
    }
    // Exact, case-sensitive match against the four names.
    for (const char* known : kKnownSlaveNames) {
        if (std::strcmp(name, known) == 0) {
            return true;
        }
    }
    return false;
}

void command_line_parse_argument(const char* argument) {
    if (argument == nullptr) {
        return;
    }
    // Only the first character picks the option: d and f take the rest verbatim, even when empty,
    // and q and x ignore it, so quick counts as q.
    switch (argument[0]) {
        case 'd':
            store().dmd_executable = argument + 1;
            break;
        case 'f':
            store().feedback_executable = argument + 1;
            break;
        case 'm':
            parse_monitor_count(argument);
            break;
        case 'n':
            parse_slave_name(argument);
            break;
        case 'q':
            store().quick_start = true;
            break;
        case 's':
            parse_sound_output(argument);
            break;
        case 'w':
            parse_window_rectangle(argument);
            break;
        case 'x':
            store().change_display_settings = true;
            break;
        default:
            q2d::CCLog("Ignoring unknown command line argument '%s'", argument);
            break;
    }
}

void parse_command_line(int argument_count, const char* const* arguments) {
    // The arguments already arrive as UTF-8.
    for (int i = 1; i < argument_count; ++i) {
        command_line_parse_argument(arguments[i]);
    }
}

// Assigns a fresh store in place, so references returned earlier stay valid and now see the
// defaults.
void command_line_reset() { store() = COMMAND_LINE_STORE(); }

const STRING& command_line_dmd_executable() { return store().dmd_executable; }
const STRING& command_line_feedback_executable() { return store().feedback_executable; }
int command_line_monitor_count() { return store().monitor_count; }
const STRING& command_line_slave_name() { return store().slave_name; }
bool command_line_quick_start() { return store().quick_start; }
int command_line_backbox_sound_device() { return store().backbox_sound_device; }
int command_line_backbox_speaker_pair() { return store().backbox_speaker_pair; }
int command_line_playfield_sound_device() { return store().playfield_sound_device; }
int command_line_playfield_speaker_pair() { return store().playfield_speaker_pair; }
q2d::CCRect command_line_window_rectangle() { return store().window_rectangle; }
bool command_line_full_screen() { return store().full_screen; }
bool command_line_change_display_settings() { return store().change_display_settings; }

// Any stored name makes this a slave; parse_slave_name stores only known names, so an unknown n
// leaves the process as the main one.
bool command_line_is_slave() { return !store().slave_name.empty(); }

STRING window_title() {
    STRING title("Quorvex");
    if (command_line_is_slave()) {
        // A slave named dmd, for example, gets the base title followed by " - dmd".
        title = title + " - " + store().slave_name;
    }
    return title;
}
