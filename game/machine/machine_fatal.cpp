/*
 * Handles fatal errors: error_fatal_numbered and error_fatal_format build a message of at most 255
 * characters and hand it to error_fatal_write. That function shuts the services down once, sends
 * the message to the log, stderr and the trace, writes error.txt and ends the process. The
 * fatal_in_progress flag is raised around the shutdown. A fatal error raised during the shutdown
 * skips a second shutdown, records its message and returns to the outer call instead of exiting.
 */
#include "game/machine/machine_fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/resource_cache.h"

namespace {

// Only row 40 is raised by the machine; the others keep their numbers for completeness.
const char* const fatal_messages[FATAL_MESSAGE_ROWS] = {
    "Machine error 0", "Machine error 1", "Machine error 2", "Machine error 3", "Machine error 4",
    "Machine error 5", "Machine error 6", "Machine error 7", "Machine error 8", "Machine error 9",
    "Machine error 10", "Machine error 11", "Machine error 12", "Machine error 13", "Machine error 14",
    "Machine error 15", "Machine error 16", "Machine error 17", "Machine error 18", "Machine error 19",
    "Machine error 20", "Machine error 21", "Machine error 22", "Machine error 23", "Machine error 24",
    "Machine error 25", "Machine error 26", "Machine error 27", "Machine error 28", "Machine error 29",
    "Machine error 30", "Machine error 31", "Machine error 32", "Machine error 33", "Machine error 34",
    "Machine error 35", "Machine error 36", "Machine error 37", "Machine error 38", "Machine error 39",
    "%s%d", "Machine error 41",
};

}  // namespace

void game_core_shutdown() {
    cabinet_input_shutdown();
    music_shutdown();
    sound_device_close();
    machine_presentation().reprojection_shutdown_globals();
    resource_free_all();
}

void error_fatal_write(int32_t status, const char* text) {
    // A null text becomes empty, so the formatted log and stderr lines still have a string.
    if (!text) text = "";
    if (!machine_frame.fatal_in_progress) {
        machine_frame.fatal_in_progress = 1;
        // The flag is cleared again only after shutdown returns, so the early return below applies
        // just to calls made during game_core_shutdown.
        game_core_shutdown();
        machine_frame.fatal_in_progress = 0;
    }

    // The message reaches the log whether or not "error.txt" can be written.
    machine_log("Fatal error %d: %s", status, text);
    std::fprintf(stderr, "Fatal error %d: %s\n", status, text);
    machine_trace(MACHINE_TRACE_FATAL, status, 0, 0, 0, text);

    MACHINE_FILES& files = machine_files();
    char path[1024];
    // When no writable path is found, no write is attempted.
    if (!files.get_writable_path("error.txt", path, sizeof path) || !files.write_text_file(path, text))
        machine_log("Could not write error.txt; the message is only in this log");

    if (machine_frame.fatal_in_progress) return;  // raised while an outer fatal error shuts down
    machine_host().exit_process(status);
    // If exit_process returns, pending stdio output is flushed by hand, since _Exit ends the
    // process without flushing streams or running atexit handlers.
    std::fflush(nullptr);
    std::_Exit(status);
}

void error_fatal_numbered(int32_t n, ...) {
    char message[FATAL_MESSAGE_CAPACITY];
    // Row 40 expects a string and an int among the arguments. The other rows have no conversions,
    // so any extra arguments are ignored.
    if (n >= 0 && n < FATAL_MESSAGE_ROWS) {
        va_list args;
        va_start(args, n);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::vsnprintf(message, sizeof message, fatal_messages[n], args);
#pragma GCC diagnostic pop
        va_end(args);
    } else {
        // An out-of-range n gets a generic message and is still used as the exit status.
        std::snprintf(message, sizeof message, "Machine error %d", static_cast<int>(n));
    }
    error_fatal_write(n, message);
}

void error_fatal_format(const char* format, ...) {
    char message[FATAL_MESSAGE_CAPACITY];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    error_fatal_write(-1, message);
}
