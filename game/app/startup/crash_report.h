#pragma once
// The crash guard: signal handlers on an alternate stack that write a crash report (the signal,
// a backtrace, the program's version and memory map) into a private folder "Quorvex" of the
// temporary directory, tell the player what happened and where the report is, and end the process
// with exit code 1. QUORVEX_NO_MESSAGE_BOX=1 in the environment keeps the message box away
// (cabinets, tests); the text still goes to standard error.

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
// Makes the report's backtrace readable (demangled names), then shows the headline and where the
// report was written (empty path: none could be written). Runs in a new copy of the program, where
// nothing of the crashed process can get in the way. Answers that copy's exit code.
int crash_show_message(const char* report_path, const char* headline);
// Rewrites the report with demangled names through a temporary file; the raw report stays when
// that fails. Answers false when nothing could be read or written.
bool crash_report_demangle(const char* report_path);

// The report's file name for the time and ids: "1.0.0.0-20240131-235959-4242-4243.dmp".
// Exposed for tests; the handler forms the same without the C library's formatting.
void crash_report_file_name(char* out, unsigned long size, int year, int month, int day, int hour, int minute,
                            int second, long process_id, long thread_id);
