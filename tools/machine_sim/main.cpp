// machine_sim: runs the emulated machine headless in frames of 17 and 18 ticks with a script of
// cabinet inputs, and prints what happened with its tick numbers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/app/gamedata/game_data_file.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "dmd_print.h"
#include "dmd_record.h"
#include "lamps_png.h"
#include "machine_script.h"
#include "sim_balls.h"

namespace {

// One --lamp-show request: the tick at which main starts it, and the show, duration and arg passed
// unchanged to lampshow_start; duration and arg stay 0 when left out.
struct LAMP_SHOW_REQUEST {
    int64_t tick;
    int32_t show, duration, arg;
};

// Filled by parse_options from the command line; each field keeps its default unless its option is
// given.
struct OPTIONS {
    std::string data_dir;
    std::vector<std::string> extra_data_dirs;  // earlier --data roots, searched first
    std::string writable_dir;
    std::string script_path;
    // A negative value means --seconds was not given; main then uses the script's end, else 5 s.
    double seconds = -1.0;
    MACHINE_CALENDAR_TIME date{2024, 5, 1, 12, 0, 0};
    // Kept apart from seed because 0 is a valid seed.
    bool seed_given = false;
    uint32_t seed = 0;
    bool hash_every_frame = false;
    bool ball_path = false;  // every frame, where each ball on the playfield is
    std::vector<SIM_BALL_PLACEMENT> placed_balls;
    // The display: the last page at the end, pages at chosen times, a PNG of the last page, the fonts.
    bool dmd = false;
    // Kept unsorted; the frame loop always takes the smallest remaining tick and erases it once
    // printed.
    std::vector<int64_t> dmd_ticks;
    std::string dmd_png;
    bool dmd_fonts = false;
    // The run's completed pages as an animated PNG, or a strip of one page every so many ticks.
    std::string dmd_record;
    std::string dmd_strip;
    int64_t dmd_every_ticks = MACHINE_TICKS_PER_SECOND;
    // Pictures of the lights every so many ticks, and lamp shows started at chosen times.
    std::string lamps_png_dir;
    int64_t lamps_every_ticks = MACHINE_TICKS_PER_SECOND / 10;
    std::vector<LAMP_SHOW_REQUEST> lamp_shows;
};

// Used for state-change trace lines and the final summary line; any other value prints as
// "unknown".
const char* state_name(int32_t state) {
    switch (state) {
    case MACHINE_STATE_INIT: return "init";
    case MACHINE_STATE_POWER_UP_TEST: return "power-up test";
    case MACHINE_STATE_ATTRACT: return "attract";
    case MACHINE_STATE_OPERATOR_MENU: return "operator menu";
    case MACHINE_STATE_GAME: return "game";
    default: return "unknown";
    }
}

// A value of -2 in a sound-stop event is printed as "any" rather than as a number.
std::string any_or(int32_t value) { return value == -2 ? std::string("any") : std::to_string(value); }

// Receives every machine trace event and prints one stdout line per event, prefixed with its tick.
// Ball events go to sim_ball_print.
class PRINTING_TRACE final : public MACHINE_TRACE {
public:
    void trace(const MACHINE_TRACE_EVENT& e) override {
        switch (e.kind) {
        case MACHINE_TRACE_STATE_CHANGE:
            std::printf("tick %" PRIu32 ": machine state %s -> %s\n", e.tick, state_name(e.a), state_name(e.b));
            break;
        case MACHINE_TRACE_SWITCH_EDGE:
            std::printf("tick %" PRIu32 ": switch %d \"%s\" closed\n", e.tick, e.a,
                        switch_id_valid(e.a) ? switch_names[e.a] : "?");
            break;
        case MACHINE_TRACE_COIL_FIRE:
            std::printf("tick %" PRIu32 ": coil %d \"%s\" fired for %d cs at strength %d\n", e.tick, e.a,
                        coil_id_valid(e.a) ? coil_names[e.a] : "?", e.b, e.c);
            break;
        case MACHINE_TRACE_COIL_STROKE:
            std::printf("tick %" PRIu32 ": coil %d \"%s\" %s\n", e.tick, e.a, coil_id_valid(e.a) ? coil_names[e.a] : "?",
                        e.b == 1 ? "at full stroke" : "back at rest");
            break;
        case MACHINE_TRACE_COIL_RELEASE:
            std::printf("tick %" PRIu32 ": coil %d \"%s\" released\n", e.tick, e.a,
                        coil_id_valid(e.a) ? coil_names[e.a] : "?");
            break;
        case MACHINE_TRACE_SOUND_PLAY:
            std::printf("tick %" PRIu32 ": sound %d pan %d volume %d group %d\n", e.tick, e.a, e.b, e.c, e.d);
            break;
        case MACHINE_TRACE_SOUND_STOP:
            std::printf("tick %" PRIu32 ": sound stop effect %s group %s\n", e.tick, any_or(e.a).c_str(),
                        any_or(e.b).c_str());
            break;
        case MACHINE_TRACE_MUSIC_PLAY:
            std::printf("tick %" PRIu32 ": music %d\n", e.tick, e.a);
            break;
        case MACHINE_TRACE_MUSIC_STOP:
            std::printf("tick %" PRIu32 ": music stop\n", e.tick);
            break;
        case MACHINE_TRACE_FATAL:
            std::printf("tick %" PRIu32 ": fatal status %d: %s\n", e.tick, e.a, e.text ? e.text : "");
            // Flushed at once so the fatal message is out even if the process ends right after it.
            std::fflush(stdout);
            break;
        case MACHINE_TRACE_BALL_STATE:
        case MACHINE_TRACE_BALL_SOUND:
            sim_ball_print(e);
            break;
        }
    }
};

// Printed to stdout for --help and to stderr after a bad command line.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: machine_sim [options] [SCRIPT]\n"
                 "  --data DIR          root of the machine's data files (\"dat/...\")\n"
                 "  --writable DIR      folder for error.txt and the game-data file (none by default)\n"
                 "  --script FILE       script of cabinet inputs (also the first free argument; - for stdin)\n"
                 "  --seconds S         length of the run (default: the script's end, else 5)\n"
                 "  --date YYYY-MM-DDTHH:MM   the fixed clock (default 2024-05-01T12:00)\n"
                 "  --seed N            reseed the machine's generator after its start\n"
                 "  --hash-every-frame  print the machine's state hash after every frame\n"
                 "  --ball-path         print every ball on the playfield after every frame\n"
                 "  --place-ball \"N X Y [VX VY [LEVEL]]\"  put ball N on the playfield at the start\n"
                 "                      (px, px/s; repeatable)\n"
                 "  --dmd               print the last completed display page at the end\n"
                 "  --dmd-at TIME       print the last completed display page at that time (repeatable)\n"
                 "  --dmd-png FILE      write the last completed display page as a PNG picture\n"
                 "  --dmd-fonts         print a page of text in each display font at the end\n"
                 "  --dmd-record FILE   write every completed display page of the run as an animated PNG\n"
                 "  --dmd-strip FILE    write the display page on show every --dmd-every TIME as a PNG strip\n"
                 "  --dmd-every TIME    the strip's interval (default 1s)\n"
                 "  --lamps-png DIR     write pictures of the lamps and flashers into DIR (lamps_TICK.png)\n"
                 "  --lamps-every TIME  time between two pictures (default 0.1s)\n"
                 "  --lamp-show \"TIME SHOW [DURATION [ARG]]\"  start lamp show 0..27 at that time (repeatable)\n"
                 "  (--data may be repeated; the generated content, the table included, is searched last)\n"
                 "script commands: at TIME press|release BUTTON; at TIME tap BUTTON [DURATION];\n"
                 "  hold BUTTON FROM..TO; at TIME nudge LEFT|RIGHT|FORWARD; end TIME\n"
                 "  (times: 2.5s, 2625t or plain seconds)\n"
                 "buttons: %s\n",
                 machine_script_button_names().c_str());
}

// Reads the arguments left to right. The value lambda consumes the next argument by advancing i,
// or reports that the option needs a value when none is left. Any error returns false at once, and
// main then prints usage and exits with 2; --help exits with 0 from here.
bool parse_options(int argc, char** argv, OPTIONS& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "machine_sim: %s needs a value\n", name);
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            std::exit(0);
        } else if (arg == "--data") {
            const char* v = value("--data");
            if (!v) return false;
            // On a repeated --data, the earlier root moves to extra_data_dirs and the last one
            // given stays in data_dir.
            if (!options.data_dir.empty()) options.extra_data_dirs.push_back(options.data_dir);
            options.data_dir = v;
        } else if (arg == "--writable") {
            const char* v = value("--writable");
            if (!v) return false;
            options.writable_dir = v;
        } else if (arg == "--script") {
            const char* v = value("--script");
            if (!v) return false;
            options.script_path = v;
        } else if (arg == "--seconds") {
            const char* v = value("--seconds");
            if (!v) return false;
            int64_t ticks = 0;
            // Goes through the script's time syntax, so "10", "10s" and "10500t" are all accepted.
            // The result is kept in seconds, and main rounds it back to ticks.
            if (!machine_script_time(v, ticks)) {
                std::fprintf(stderr, "machine_sim: bad --seconds '%s'\n", v);
                return false;
            }
            options.seconds = static_cast<double>(ticks) / MACHINE_TICKS_PER_SECOND;
        } else if (arg == "--date") {
            const char* v = value("--date");
            if (!v) return false;
            MACHINE_CALENDAR_TIME& d = options.date;
            char tail = 0;
            // Exactly five conversions are required. A trailing character such as ":30" in
            // "2024-05-01T12:00:30" fills tail, makes six, and is rejected. The seconds are always
            // set to zero.
            if (std::sscanf(v, "%d-%d-%dT%d:%d%c", &d.year, &d.month, &d.day, &d.hour, &d.minute, &tail) != 5 ||
                d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31 || d.hour < 0 || d.hour > 23 || d.minute < 0 ||
                d.minute > 59 || d.year < 1997 || d.year > 3000) {
                std::fprintf(stderr, "machine_sim: bad --date '%s' (YYYY-MM-DDTHH:MM)\n", v);
                return false;
            }
            d.second = 0;
        } else if (arg == "--seed") {
            const char* v = value("--seed");
            if (!v) return false;
            char* end = nullptr;
            // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal. Values above 32 bits
            // are rejected rather than truncated.
            const unsigned long long seed = std::strtoull(v, &end, 0);
            if (!end || *end || seed > 0xFFFFFFFFull) {
                std::fprintf(stderr, "machine_sim: bad --seed '%s'\n", v);
                return false;
            }
            options.seed_given = true;
            options.seed = static_cast<uint32_t>(seed);
        } else if (arg == "--place-ball") {
            const char* v = value("--place-ball");
            if (!v) return false;
            SIM_BALL_PLACEMENT placement;
            std::string error;
            if (!sim_ball_parse(v, placement, error)) {
                std::fprintf(stderr, "machine_sim: bad --place-ball '%s': %s\n", v, error.c_str());
                return false;
            }
            options.placed_balls.push_back(placement);
        } else if (arg == "--hash-every-frame") {
            options.hash_every_frame = true;
        } else if (arg == "--ball-path") {
            options.ball_path = true;
        } else if (arg == "--dmd") {
            options.dmd = true;
        } else if (arg == "--dmd-fonts") {
            options.dmd_fonts = true;
        } else if (arg == "--dmd-png") {
            const char* v = value("--dmd-png");
            if (!v) return false;
            options.dmd_png = v;
        } else if (arg == "--dmd-record") {
            const char* v = value("--dmd-record");
            if (!v) return false;
            options.dmd_record = v;
        } else if (arg == "--dmd-strip") {
            const char* v = value("--dmd-strip");
            if (!v) return false;
            options.dmd_strip = v;
        } else if (arg == "--dmd-every") {
            const char* v = value("--dmd-every");
            if (!v) return false;
            // The strip interval must be at least one tick.
            if (!machine_script_time(v, options.dmd_every_ticks) || options.dmd_every_ticks <= 0) {
                std::fprintf(stderr, "machine_sim: bad --dmd-every '%s'\n", v);
                return false;
            }
        } else if (arg == "--dmd-at") {
            const char* v = value("--dmd-at");
            if (!v) return false;
            int64_t tick = 0;
            if (!machine_script_time(v, tick)) {
                std::fprintf(stderr, "machine_sim: bad --dmd-at '%s'\n", v);
                return false;
            }
            options.dmd_ticks.push_back(tick);
        } else if (arg == "--lamps-png") {
            const char* v = value("--lamps-png");
            if (!v) return false;
            options.lamps_png_dir = v;
        } else if (arg == "--lamps-every") {
            const char* v = value("--lamps-every");
            if (!v) return false;
            // A zero interval would never move next_lamps_png forward in the frame loop, so it is
            // rejected here.
            if (!machine_script_time(v, options.lamps_every_ticks) || options.lamps_every_ticks <= 0) {
                std::fprintf(stderr, "machine_sim: bad --lamps-every '%s'\n", v);
                return false;
            }
        } else if (arg == "--lamp-show") {
            const char* v = value("--lamp-show");
            if (!v) return false;
            std::istringstream in(v);
            std::string time;
            LAMP_SHOW_REQUEST request{0, 0, 0, 0};
            std::string rest;
            // The duration is optional: a failed read is accepted only at the end of the text, and
            // arg is read only if text remains. Any further word rejects the whole request. For
            // example, "2s 5" gives duration 0 and arg 0, "2s 5 100 3" sets both, and "2s 5 x"
            // fails.
            if (!(in >> time) || !machine_script_time(time, request.tick) || !(in >> request.show) ||
                request.show < 0 || request.show >= LAMP_SHOW_COUNT || (!(in >> request.duration) && !in.eof()) ||
                (!in.eof() && !(in >> request.arg)) || (in >> rest)) {
                std::fprintf(stderr, "machine_sim: bad --lamp-show '%s' (TIME SHOW [DURATION [ARG]], show 0..27)\n", v);
                return false;
            }
            options.lamp_shows.push_back(request);
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "machine_sim: unknown option '%s'\n", arg.c_str());
            return false;
        } else if (options.script_path.empty()) {
            options.script_path = arg;
        } else {
            std::fprintf(stderr, "machine_sim: more than one script given\n");
            return false;
        }
    }
    return true;
}

// The script's text; false with the reason when the path is not a readable, non-empty regular file.
bool read_script(const std::string& path, std::string& text, std::string& why) {
    // Stdin is taken as read, even when empty; an empty script parses to no events.
    if (path == "-") {
        std::ostringstream buffer;
        buffer << std::cin.rdbuf();
        text = buffer.str();
        return true;
    }
    // Without blocking: a named pipe given by mistake must not hang the run.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info;
    // Directories, devices and pipes open without error but are turned away here.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        why = "not a regular file";
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (text.empty()) {
        why = "the file is empty";
        return false;
    }
    return true;
}

// The program's start and the game scene's start, in the game's order.
void start_machine(HEADLESS_MACHINE& headless) {
    // Program-level setup, done before the scene-level steps that follow.
    resource_cache_init();
    sound_init();
    music_set_mode(headless.settings.sound_disabled ? 0 : 3);
    cabinet_input_init();

    MACHINE_PRESENTATION& presentation = headless.presentation;
    resource_purge();
    cabinet_input_set_mode(CABINET_MODE_GAME);
    sound_setup(1);
    presentation.loading_progress_add(5);
    dmd_anim_banks_create();
    presentation.loading_progress_add(5);
    sim_init();
    presentation.loading_progress_add(5);
    render_export_init();
    machine_init();
    presentation.loading_progress_add(5);
    dmd_pages_init();
    dmd_anim_init();
    dmd_anim_bank_load(DMD_ANIM_BANK_ATTRACT);
    sound_sources_init();
    // Cleared only after every scene step above has run.
    presentation.loading_flag_clear();
}

// Called only after the final state and hash are captured, so anything its exit traces is printed
// before the summary line.
void stop_machine() {
    dmd_exit();
    machine_exit();
    sim_exit();
    dmd_anim_banks_destroy();
    sound_scene_exit();
}

// Names the set bits from lowest to highest, for example bits 0 and 3 give "LEFT_FLIPPER START".
// The table is indexed by bit position, with empty entries where it has no name. Bits 20 to 27
// print as FIXED_0 to FIXED_7, matching the script's table.
std::string bit_names(int32_t bits) {
    static const char* const names[] = {"LEFT_FLIPPER", "RIGHT_FLIPPER", "FIRE", "START", "", "MAGNO_SAVE",
                                        "NUDGE", "NUDGE_LEFT", "NUDGE_RIGHT", "PAUSE", "", "",
                                        "MENU_NEXT", "MENU_PREVIOUS", "MENU_SELECT", "MENU_CANCEL"};
    std::string text;
    for (int32_t bit = 0; bit < 28; ++bit) {
        if (!(bits & (1 << bit))) continue;
        if (!text.empty()) text += ' ';
        if (bit < 16 && names[bit][0])
            text += names[bit];
        else
            text += "FIXED_" + std::to_string(bit - 20);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    OPTIONS options;
    // Exit code 2 marks a bad command line or script; 1 marks a failure while running or writing
    // output.
    if (!parse_options(argc, argv, options)) {
        usage(stderr);
        return 2;
    }

    MACHINE_SCRIPT script;
    if (!options.script_path.empty()) {
        std::string text;
        std::string error;
        std::string why;
        if (!read_script(options.script_path, text, why)) {
            std::fprintf(stderr, "machine_sim: cannot read script '%s': %s\n", options.script_path.c_str(),
                         why.c_str());
            return 2;
        }
        if (!machine_script_parse(text, script, error)) {
            std::fprintf(stderr, "machine_sim: %s\n", error.c_str());
            return 2;
        }
    }
    // --seconds wins over the script's end line, and 5 s is the fallback. The +0.5 rounds the
    // seconds back to the nearest tick.
    int64_t end_tick = 5 * MACHINE_TICKS_PER_SECOND;
    if (options.seconds >= 0)
        end_tick = static_cast<int64_t>(options.seconds * MACHINE_TICKS_PER_SECOND + 0.5);
    else if (script.end_tick >= 0)
        end_tick = script.end_tick;

    HEADLESS_MACHINE headless;
    PRINTING_TRACE printer;
    headless.install(&printer);
    headless.host.clock = options.date;
    // The list holds the earlier --data roots, then the last one, then the built-in data folder
    // when it is compiled in.
    std::vector<std::string> data_roots = options.extra_data_dirs;
    data_roots.push_back(options.data_dir);
#ifdef QUORVEX_DATA_DIR
    data_roots.push_back(QUORVEX_DATA_DIR);
#endif
    LAYERED_FILES files(data_roots, options.writable_dir);
    // The game-data file lives in the writable folder, as in the game; without one the record is
    // kept in memory for the run.
    GAME_DATA_FILE game_data_file(options.writable_dir);
    install_services_with_files(headless, &printer, &files, options.writable_dir.empty() ? nullptr : &game_data_file);

    // The reset and start come first; the seed is then applied, replacing whatever the start left
    // in the generator. Placed balls are put on the playfield last, before any frame runs.
    machine_power_up_reset();
    start_machine(headless);
    if (options.seed_given) machine_srand(options.seed);
    for (const SIM_BALL_PLACEMENT& placement : options.placed_balls) sim_ball_place(placement);

    // The word is read once per frame, before the frame's ticks: an input at tick t is seen by the
    // first frame that starts at or after t. A press and release between two frames still counts
    // for one frame.
    if (!options.lamps_png_dir.empty()) {
        // Made before the first frame, so a folder that cannot be made ends the run before any
        // simulation.
        std::error_code error;
        std::filesystem::create_directories(options.lamps_png_dir, error);
        if (error) {
            std::fprintf(stderr, "machine_sim: cannot make %s: %s\n", options.lamps_png_dir.c_str(),
                         error.message().c_str());
            return 1;
        }
    }
    // Stable, so shows asked for the same tick start in command-line order.
    std::stable_sort(options.lamp_shows.begin(), options.lamp_shows.end(),
                     [](const LAMP_SHOW_REQUEST& a, const LAMP_SHOW_REQUEST& b) { return a.tick < b.tick; });
    size_t next_lamp_show = 0;
    // Starting at 0 makes the first frame write a picture.
    int64_t next_lamps_png = 0;

    DMD_RECORDING recording;
    const bool recording_wanted = !options.dmd_record.empty() || !options.dmd_strip.empty();
    // Pages completed during start_machine are taken as the baseline and not recorded.
    int32_t recorded_frame_count = dmd_frame_count();

    size_t next_event = 0;
    // word is the cabinet input held across frames. release_next_frame holds releases put off by
    // one frame.
    int32_t word = 0;
    int32_t release_next_frame = 0;
    // Each pass is one frame. The loop ends once the machine's tick count reaches end_tick.
    for (int64_t frame = 0;; ++frame) {
        const int64_t start = static_cast<int64_t>(machine_frame.tick_count);
        if (start >= end_tick) break;
        // Releases put off by the last frame take effect before this frame's events are applied.
        word &= ~release_next_frame;
        release_next_frame = 0;
        int32_t pressed_now = 0;
        // An event is applied by the first frame starting at or after its tick. With frames
        // starting at 0, 17, 35 and 52, an event at tick 20 is applied at 35.
        while (next_event < script.events.size() && script.events[next_event].tick <= start) {
            const SCRIPT_EVENT& event = script.events[next_event++];
            if (event.press) {
                // The press is printed only when it sets a bit not already held.
                if (event.bits & ~word) std::printf("tick %" PRId64 ": press %s\n", start, bit_names(event.bits).c_str());
                word |= event.bits;
                pressed_now |= event.bits;
            } else if (event.bits & pressed_now) {
                release_next_frame |= event.bits;
            } else {
                if (event.bits & word) std::printf("tick %" PRId64 ": release %s\n", start, bit_names(event.bits).c_str());
                word &= ~event.bits;
            }
        }
        if (release_next_frame)
            std::printf("tick %" PRId64 ": release %s (after this frame)\n", start,
                        bit_names(release_next_frame).c_str());
        // The machine reads the input word once, here, for all of the frame's ticks.
        headless.controls.word = word;
        while (next_lamp_show < options.lamp_shows.size() && options.lamp_shows[next_lamp_show].tick <= start) {
            const LAMP_SHOW_REQUEST& r = options.lamp_shows[next_lamp_show++];
            // Shows start before the frame's ticks. The printed lamp_show.current shows which show
            // actually runs after the request.
            lampshow_start(r.show, r.duration, r.arg);
            std::printf("tick %" PRId64 ": lamp show %d (duration %d, arg %d) asked, show %d runs\n", start, r.show,
                        r.duration, r.arg, lamp_show.current);
        }

        // Each frame gets the difference of two rounded-down cumulative counts, so 60 frames add
        // up to exactly one second with no drift. At 1050 ticks a second, frames alternate 17 and
        // 18 ticks, starting 17, 18, 17.
        const int64_t ticks = ((frame + 1) * MACHINE_TICKS_PER_SECOND) / 60 - (frame * MACHINE_TICKS_PER_SECOND) / 60;
        // The last frame is clipped. At 1050 ticks a second and end_tick 100, the frame starting
        // at 87 would take 18 ticks but asks for only 13.
        machine_run_ticks(static_cast<int32_t>(std::min<int64_t>(ticks, end_tick - start)));
        // Updated every frame, before the recording and lamp pictures that read from it.
        render_export_update();
        // At most one page completes in a frame (24 a second against 60 frames).
        if (recording_wanted && dmd_frame_count() != recorded_frame_count) {
            recorded_frame_count = dmd_frame_count();
            recording.add(dmd_front_page(), machine_frame.tick_count);
        }
        // The seven-digit zero-padded tick keeps the files in time order when sorted by name.
        if (!options.lamps_png_dir.empty() && static_cast<int64_t>(machine_frame.tick_count) >= next_lamps_png) {
            char name[32];
            std::snprintf(name, sizeof name, "/lamps_%07" PRIu32 ".png", machine_frame.tick_count);
            std::string error;
            if (!lamps_png_write(options.lamps_png_dir + name, machine_frame.tick_count, error)) {
                std::fprintf(stderr, "machine_sim: %s\n", error.c_str());
                return 1;
            }
            // Skips every slot already passed instead of catching up. With a 105-tick interval, a
            // picture at tick 218 sets the next at 315.
            while (next_lamps_png <= static_cast<int64_t>(machine_frame.tick_count))
                next_lamps_png += options.lamps_every_ticks;
        }
        // Times are printed smallest first. Several times falling in one frame each print that
        // frame's front page.
        while (!options.dmd_ticks.empty() && *std::min_element(options.dmd_ticks.begin(), options.dmd_ticks.end()) <=
                                                   static_cast<int64_t>(machine_frame.tick_count)) {
            options.dmd_ticks.erase(std::min_element(options.dmd_ticks.begin(), options.dmd_ticks.end()));
            std::printf("%s", dmd_page_text(dmd_front_page(), machine_frame.tick_count, dmd_frame_count()).c_str());
        }
        // Positions are stored scaled by 65536 and printed as fractions with one decimal.
        if (options.ball_path)
            for (int32_t n = 0; n < BALL_COUNT; ++n)
                if (balls[n].state == BALL_ON_PLAYFIELD)
                    std::printf("tick %" PRIu32 ": ball %d at (%.1f, %.1f, %.1f) level %d\n", machine_frame.tick_count, n,
                                balls[n].x / 65536.0, balls[n].y / 65536.0, balls[n].z / 65536.0, balls[n].level);
        if (options.hash_every_frame)
            std::printf("frame %" PRId64 " tick %" PRIu32 " hash %016" PRIx64 "\n", frame, machine_frame.tick_count,
                        machine_state_hash());
    }

    // The hash of the last frame's state; the scene's exit (which saves and switches off) is traced
    // before it is printed.
    const uint32_t final_tick = machine_frame.tick_count;
    const int32_t final_state = machine_state;
    const uint64_t final_hash = machine_state_hash();
    if (options.dmd) std::printf("%s", dmd_page_text(dmd_front_page(), final_tick, dmd_frame_count()).c_str());
    if (!options.dmd_png.empty()) {
        std::string error;
        if (!dmd_page_png(dmd_front_page(), options.dmd_png, 6, error)) {
            std::fprintf(stderr, "machine_sim: %s\n", error.c_str());
            return 1;
        }
    }
    // Warned once at the end, whether the pages were for the animation, the strip or both.
    if (recording_wanted && recording.truncated())
        std::fprintf(stderr, "machine_sim: the recording keeps the first %zu pages only\n", DMD_RECORDING::PAGE_LIMIT);
    if (!options.dmd_record.empty()) {
        std::string error;
        // Passed the final tick as well as the pages.
        if (!recording.write_animation(options.dmd_record, 3, final_tick, error)) {
            std::fprintf(stderr, "machine_sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("display recording: %zu pages in %s\n", recording.size(), options.dmd_record.c_str());
    }
    if (!options.dmd_strip.empty()) {
        std::string error;
        if (!recording.write_strip(options.dmd_strip, 3, options.dmd_every_ticks, final_tick, error)) {
            std::fprintf(stderr, "machine_sim: %s\n", error.c_str());
            return 1;
        }
        std::printf("display strip: %s\n", options.dmd_strip.c_str());
    }
    if (options.dmd_fonts) dmd_print_font_specimens();
    // Stops the machine only after all outputs are written; the summary line is always the last
    // line printed.
    stop_machine();
    std::printf("final tick %" PRIu32 " machine state %s hash %016" PRIx64 "\n", final_tick, state_name(final_state),
                final_hash);
    return 0;
}
