#pragma once
// The crash guard: signal handlers on an alternate stack that write a crash report (the signal,
// a backtrace, the program's version and memory map) into a private folder "Quorvex" of the
// temporary directory, tell the player where it is, and end the process with exit code 1.

struct CRASH_GUARD_OPTIONS {
    // Also tell the player in a message box, shown by a new copy of this program (nothing that
    // needs a window can run inside a signal handler). The report's place always goes to stderr.
    bool show_message_box = false;
};

// Installs the handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (uncaught C++ exceptions
// end in SIGABRT). The temporary directory and the local time zone are read now.
void crash_guard_install(const CRASH_GUARD_OPTIONS& options);

// The argument with which the guard starts this program to show its message box.
constexpr const char* kCrashMessageArgument = "--quorvex-crash-message";
// Shows the message that a crash report was written to the path (empty: none could be written).
// Answers the exit code for that copy of the program.
int crash_show_message(const char* report_path);

// The report's file name for the time and ids: "1.0.0.0-20240131-235959-4242-4243.dmp".
// Exposed for tests; the handler forms the same without the C library's formatting.
void crash_report_file_name(char* out, unsigned long size, int year, int month, int day, int hour, int minute,
                            int second, long process_id, long thread_id);
