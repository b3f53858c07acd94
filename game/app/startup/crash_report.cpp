/*
 * Installs handlers for fatal signals and uncaught exceptions that write a crash report and tell
 * the player. crash_guard_install gathers everything the handler needs up front (report folder,
 * program path, UTC offset, a first backtrace, an alternate stack), because the handler uses only
 * async-signal-safe calls and fixed buffers. The handler formats text with TEXT, writes the report
 * into a private folder, prints a headline to stderr and starts the program again with
 * kCrashMessageArgument, so crash_show_message can demangle the report and show an SDL message
 * box. An uncaught exception is saved as text and turned into SIGABRT, so both paths end in the
 * same handler.
 */
#include "game/app/startup/crash_report.h"

#include <SDL2/SDL.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cxxabi.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <string>

#include "engine/platform/CCPlatformPaths.h"

#ifndef QUORVEX_VERSION_MAJOR
// Zero version parts apply when the build defines none; they appear in the report and in its file
// name.
#define QUORVEX_VERSION_MAJOR 0
#define QUORVEX_VERSION_MINOR 0
#define QUORVEX_VERSION_PATCH 0
#define QUORVEX_VERSION_TWEAK 0
#endif

extern char** environ;

namespace {

constexpr const char* kProductName = "Quorvex";
// Each of these signals is routed to crash_handler.
constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 128;
constexpr size_t kPathSize = PATH_MAX;

// Everything the handler needs, worked out before anything can crash.
struct CRASH_STATE {
    bool installed = false;
    bool show_message_box = false;
    // A fixed buffer, as the handler cannot allocate.
    char folder[kPathSize] = {};
    // Read from /proc/self/exe; empty when unreadable, which turns the message box off.
    char program[kPathSize] = {};
    // Captured at install; the handler adds it to the clock instead of calling localtime.
    long utc_offset_seconds = 0;
    // Filled by terminate_handler; non-empty means the crash came from an uncaught exception.
    char exception_text[512] = {};
};

CRASH_STATE g_state;
// 0 until a handler starts reporting.
std::atomic<int> g_handling{0};
// The handler runs here, so a stack overflow can still be reported.
alignas(16) unsigned char g_alternate_stack[64 * 1024];

// --- async-signal-safe text --------------------------------------------------------------------

struct TEXT {
    // The caller's fixed buffer, which TEXT appends into, truncating silently and keeping it
    // NUL-terminated; size must be at least 1 and length is the current end.
    char* buffer;
    size_t size;
    size_t length;

    void add(const char* text) {
        while (*text != '\0' && length + 1 < size) buffer[length++] = *text++;
        buffer[length] = '\0';
    }
    void add_number(unsigned long value, int min_digits = 1, int base = 10) {
        char digits[32];
        int count = 0;
        // Digits come out least significant first and are reversed on output; min_digits pads with
        // zeros, so month 3 with 2 digits gives 03, and 255 in base 16 gives ff.
        do {
            const unsigned long digit = value % static_cast<unsigned long>(base);
            digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
            value /= static_cast<unsigned long>(base);
        } while (value != 0 && count < 32);
        while (count < min_digits && count < 32) digits[count++] = '0';
        while (count > 0 && length + 1 < size) buffer[length++] = digits[--count];
        buffer[length] = '\0';
    }
    void add_signed(long value) {
        if (value < 0) {
            add("-");
            // Negating value + 1 avoids negating LONG_MIN itself: -5 becomes 4, then 5.
            add_number(static_cast<unsigned long>(-(value + 1)) + 1);
        } else {
            add_number(static_cast<unsigned long>(value));
        }
    }
};

void write_all(int fd, const char* text, size_t length) {
    // Retries after EINTR and partial writes; any other failure or zero-byte write gives up
    // silently.
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) continue;
            return;
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
}

void write_text(int fd, const char* text) { write_all(fd, text, std::strlen(text)); }

const char* signal_short_name(int signal_number) {
    switch (signal_number) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        default:
            return "unknown signal";
    }
}

const char* signal_meaning(int signal_number) {
    switch (signal_number) {
        case SIGSEGV:
            return "invalid memory access";
        case SIGBUS:
            return "bus error";
        case SIGILL:
            return "illegal instruction";
        case SIGFPE:
            return "arithmetic error";
        case SIGABRT:
            return "abort";
        default:
            return "unknown";
    }
}

// A signal that another process sent: no fault of ours, and its "address" means nothing.
bool sent_by_another_process(const siginfo_t* info) {
    // A si_code of 0 or below marks a signal sent by a process; the program's own raise or abort
    // carries its own pid and so still counts as a crash.
    return info != nullptr && info->si_code <= 0 && info->si_pid != ::getpid();
}

// What the player is told first: an uncaught exception, a crash of ours, or a signal from outside.
void add_headline(TEXT& text, int signal_number, const siginfo_t* info) {
    if (g_state.exception_text[0] != '\0') {
        text.add("An unhandled exception has occurred.");
    } else if (sent_by_another_process(info)) {
        text.add(kProductName);
        text.add(" was stopped by a ");
        text.add(signal_short_name(signal_number));
        text.add(" signal sent by process ");
        text.add_signed(static_cast<long>(info->si_pid));
        text.add(".");
    } else {
        text.add(kProductName);
        text.add(" has crashed: ");
        text.add(signal_meaning(signal_number));
        text.add(" (");
        text.add(signal_short_name(signal_number));
        text.add(").");
    }
}

// Civil date from days since 1970-01-01 (proleptic Gregorian).
void civil_from_days(long days, int* year, int* month, int* day) {
    // Worked through for day 0: 719468, era 4, day of era 135080, year of era 369, day of year
    // 306, month index 10, so day 1, month 1 and year 1970; indices 10 and 11 fall in the next
    // year.
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long day_of_era = days - era * 146097;
    const long year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const long day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const long month_index = (5 * day_of_year + 2) / 153;
    *day = static_cast<int>(day_of_year - (153 * month_index + 2) / 5 + 1);
    *month = static_cast<int>(month_index < 10 ? month_index + 3 : month_index - 9);
    *year = static_cast<int>(year_of_era + era * 400 + (*month <= 2 ? 1 : 0));
}

void form_file_name(TEXT& name, int year, int month, int day, int hour, int minute, int second, long process_id,
                    long thread_id) {
    // Major.minor.patch.tweak, then yyyymmdd, hhmmss, process id and thread id joined by hyphens,
    // ending .dmp; a name that overflows the buffer is cut short.
    name.add_number(QUORVEX_VERSION_MAJOR);
    name.add(".");
    name.add_number(QUORVEX_VERSION_MINOR);
    name.add(".");
    name.add_number(QUORVEX_VERSION_PATCH);
    name.add(".");
    name.add_number(QUORVEX_VERSION_TWEAK);
    name.add("-");
    name.add_number(static_cast<unsigned long>(year), 4);
    name.add_number(static_cast<unsigned long>(month), 2);
    name.add_number(static_cast<unsigned long>(day), 2);
    name.add("-");
    name.add_number(static_cast<unsigned long>(hour), 2);
    name.add_number(static_cast<unsigned long>(minute), 2);
    name.add_number(static_cast<unsigned long>(second), 2);
    name.add("-");
    name.add_signed(process_id);
    name.add("-");
    name.add_signed(thread_id);
    name.add(".dmp");
}

// Opens the private folder: made 0700 when missing; refused when it is a link, not a folder, or
// someone else's. -1 when it cannot be used.
int open_private_folder() {
    // EEXIST is accepted, so an existing path is then checked rather than assumed.
    if (::mkdir(g_state.folder, 0700) != 0 && errno != EEXIST) return -1;
    // O_NOFOLLOW refuses a symbolic link as the last component.
    const int folder = ::open(g_state.folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    struct stat info {};
    // It must be a folder owned by the effective user.
    if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(folder);
        return -1;
    }
    // Group or other permission bits are removed rather than refused.
    if ((info.st_mode & 077) != 0 && ::fchmod(folder, 0700) != 0) {
        ::close(folder);
        return -1;
    }
    return folder;
}

void copy_memory_map(int fd) {
    // Copied raw in 4096-byte reads so the backtrace addresses can be matched to the loaded
    // objects.
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) return;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(maps, buffer, sizeof(buffer));
        if (count <= 0) break;
        write_all(fd, buffer, static_cast<size_t>(count));
    }
    ::close(maps);
}

void write_report(int fd, int signal_number, const siginfo_t* info, long process_id, long thread_id,
                  const char* time_text) {
    char line_buffer[256];
    TEXT line{line_buffer, sizeof(line_buffer), 0};
    line.add(kProductName);
    line.add(" crash report\nVersion: ");
    line.add_number(QUORVEX_VERSION_MAJOR);
    line.add(".");
    line.add_number(QUORVEX_VERSION_MINOR);
    line.add(".");
    line.add_number(QUORVEX_VERSION_PATCH);
    line.add(".");
    line.add_number(QUORVEX_VERSION_TWEAK);
    line.add("\nTime: ");
    line.add(time_text);
    line.add("\nProcess: ");
    line.add_signed(process_id);
    line.add(" thread: ");
    line.add_signed(thread_id);
    line.add("\n");
    write_text(fd, line_buffer);

    line.length = 0;
    line.add("Signal: ");
    line.add_number(static_cast<unsigned long>(signal_number));
    line.add(" ");
    line.add(signal_short_name(signal_number));
    line.add(" (");
    line.add(signal_meaning(signal_number));
    line.add(")");
    // The line names the signal and its source: the sender's pid, the kernel's fault code and
    // address, or the program's own raise.
    if (sent_by_another_process(info)) {
        line.add(", sent by process ");
        line.add_signed(static_cast<long>(info->si_pid));
    } else if (info != nullptr && info->si_code > 0) {
        // Only a fault the kernel raised has a faulting address.
        line.add(", code ");
        line.add_signed(info->si_code);
        line.add(", address 0x");
        line.add_number(reinterpret_cast<unsigned long>(info->si_addr), 1, 16);
    } else if (info != nullptr) {
        line.add(", raised by the program itself");
    }
    line.add("\n");
    write_text(fd, line_buffer);

    if (g_state.exception_text[0] != '\0') {
        write_text(fd, "Uncaught exception: ");
        write_text(fd, g_state.exception_text);
        write_text(fd, "\n");
    }

    write_text(fd, "Backtrace:\n");
    void* frames[kMaxFrames];
    // backtrace_symbols_fd writes straight to the file without allocating, unlike
    // backtrace_symbols.
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    write_text(fd, "Memory map:\n");
    copy_memory_map(fd);
}

// Starts this program again only to show the message box, and waits for it.
void show_message_box(const char* headline, const char* report_path) {
    // Nothing is started when the box is turned off or the program path is unknown.
    if (!g_state.show_message_box || g_state.program[0] == '\0') return;
    // A bare clone: the C library's fork runs handlers that are not safe here.
    const long child = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
    if (child == 0) {
        // The program, the crash flag, the report path (empty when none was written) and the
        // headline; the program's entry passes these to crash_show_message, and _exit(127) runs
        // only if execve fails.
        char* const arguments[] = {g_state.program, const_cast<char*>(kCrashMessageArgument),
                                   const_cast<char*>(report_path), const_cast<char*>(headline), nullptr};
        ::execve(g_state.program, arguments, environ);
        ::_exit(127);
    }
    if (child > 0) {
        int status = 0;
        // Waits through interrupted calls, so the crashed process stays until the box's process
        // ends.
        while (::waitpid(static_cast<pid_t>(child), &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void crash_handler(int signal_number, siginfo_t* info, void* /*context*/) {
    // A crash while reporting a crash ends at once.
    if (g_handling.exchange(1) != 0) {
        ::_exit(1);
    }

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // Split into days and seconds of the day, with the remainder kept in 0 to 86399: -1 gives day
    // -1 at second 86399.
    const long local = static_cast<long>(now.tv_sec) + g_state.utc_offset_seconds;
    long days = local / 86400;
    long seconds_of_day = local % 86400;
    if (seconds_of_day < 0) {
        seconds_of_day += 86400;
        --days;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    civil_from_days(days, &year, &month, &day);
    const int hour = static_cast<int>(seconds_of_day / 3600);
    const int minute = static_cast<int>(seconds_of_day % 3600 / 60);
    const int second = static_cast<int>(seconds_of_day % 60);
    const long process_id = static_cast<long>(::getpid());
    // The kernel thread id, which names the crashing thread in the file name.
    const long thread_id = ::syscall(SYS_gettid);

    char name_buffer[128];
    TEXT name{name_buffer, sizeof(name_buffer), 0};
    form_file_name(name, year, month, day, hour, minute, second, process_id, thread_id);

    char path_buffer[kPathSize + 128];
    TEXT path{path_buffer, sizeof(path_buffer), 0};
    path.add(g_state.folder);
    path.add("/");
    path.add(name_buffer);

    char time_buffer[32];
    TEXT time_text{time_buffer, sizeof(time_buffer), 0};
    time_text.add_number(static_cast<unsigned long>(year), 4);
    time_text.add("-");
    time_text.add_number(static_cast<unsigned long>(month), 2);
    time_text.add("-");
    time_text.add_number(static_cast<unsigned long>(day), 2);
    time_text.add(" ");
    time_text.add_number(static_cast<unsigned long>(hour), 2);
    time_text.add(":");
    time_text.add_number(static_cast<unsigned long>(minute), 2);
    time_text.add(":");
    time_text.add_number(static_cast<unsigned long>(second), 2);

    bool written = false;
    const int folder = open_private_folder();
    if (folder >= 0) {
        // O_EXCL with O_NOFOLLOW only creates a new file, and 0600 keeps it to the user.
        const int fd = ::openat(folder, name_buffer, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            write_report(fd, signal_number, info, process_id, thread_id, time_buffer);
            // EINVAL from fsync means the file cannot be synced, which still counts as written;
            // any other failure marks the report unwritten, so its path is not shown.
            written = ::fsync(fd) == 0 || errno == EINVAL;
            ::close(fd);
        }
        ::close(folder);
    }

    char headline_buffer[160];
    TEXT headline{headline_buffer, sizeof(headline_buffer), 0};
    add_headline(headline, signal_number, info);
    write_text(STDERR_FILENO, headline_buffer);
    write_text(STDERR_FILENO, "\n\n");
    if (written) {
        write_text(STDERR_FILENO, "A crash dump has been written to ");
        write_text(STDERR_FILENO, path_buffer);
        write_text(STDERR_FILENO, "\n");
    }
    // An empty path when nothing was written makes crash_show_message leave out the dump line.
    show_message_box(headline_buffer, written ? path_buffer : "");
    ::_exit(1);
}

// An uncaught exception: keep its text for the report, then abort into the handler.
[[noreturn]] void terminate_handler() {
    // Rethrowing the current exception is the only way to reach its what(); without one the text
    // stays empty.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& exception) {
            std::snprintf(g_state.exception_text, sizeof(g_state.exception_text), "%s", exception.what());
        } catch (...) {
            std::snprintf(g_state.exception_text, sizeof(g_state.exception_text), "%s", "(not a std::exception)");
        }
    }
    // abort raises SIGABRT, which crash_handler reports with the saved text deciding the headline.
    std::abort();
}

}  // namespace

void crash_report_file_name(char* out, unsigned long size, int year, int month, int day, int hour, int minute,
                            int second, long process_id, long thread_id) {
    // A zero size writes nothing; otherwise out ends NUL-terminated, cut short if too small.
    if (out == nullptr || size == 0) return;
    out[0] = '\0';
    TEXT name{out, size, 0};
    form_file_name(name, year, month, day, hour, minute, second, process_id, thread_id);
}

void crash_guard_install(const CRASH_GUARD_OPTIONS& options) {
    g_state.show_message_box = options.show_message_box;
    const std::string folder = q2d::platform::temporaryDirectory() + kProductName;
    std::snprintf(g_state.folder, sizeof(g_state.folder), "%s", folder.c_str());
    // readlink does not terminate its result, hence size minus one and the explicit NUL; on
    // failure it returns -1 and the path becomes empty.
    const ssize_t length = ::readlink("/proc/self/exe", g_state.program, sizeof(g_state.program) - 1);
    g_state.program[length > 0 ? length : 0] = '\0';

    const time_t now = std::time(nullptr);
    struct tm local {};
    if (::localtime_r(&now, &local) != nullptr) {
        // The offset in force at install; the handler reuses it, so a later daylight-saving change
        // is not reflected.
        g_state.utc_offset_seconds = local.tm_gmtoff;
    }

    // The first backtrace loads the unwinder; it must not happen inside the handler.
    void* frames[4];
    ::backtrace(frames, 4);

    stack_t alternate{};
    alternate.ss_sp = g_alternate_stack;
    alternate.ss_size = sizeof(g_alternate_stack);
    ::sigaltstack(&alternate, nullptr);

    struct sigaction action {};
    action.sa_sigaction = &crash_handler;
    // SA_RESETHAND puts the default action back on entry, so the same signal raised inside the
    // handler ends the process by default.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal_number : kGuardedSignals) {
        ::sigaction(signal_number, &action, nullptr);
    }
    std::set_terminate(&terminate_handler);
    g_state.installed = true;
}

bool crash_report_demangle(const char* report_path) {
    // True when nothing needed changing or the rewrite succeeded; false when the report cannot be
    // read or rewritten.
    if (report_path == nullptr || *report_path == '\0') return false;
    std::ifstream in(report_path);
    if (!in) return false;
    std::string text;
    bool changed = false;
    for (std::string line; std::getline(in, line);) {
        // backtrace lines read "object(symbol+0xoffset) [0xaddress]".
        const size_t open = line.find("(_Z");
        // Only symbols beginning _Z inside parentheses qualify, and the name runs to the next
        // plus: (_ZN3foo3barEv+0x1a) becomes (foo::bar()+0x1a).
        const size_t plus = open == std::string::npos ? std::string::npos : line.find('+', open);
        if (plus != std::string::npos) {
            const std::string mangled = line.substr(open + 1, plus - open - 1);
            int status = -1;
            char* readable = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            // A failed demangle leaves the line as it was; free on a null pointer does nothing.
            if (status == 0 && readable != nullptr) {
                line = line.substr(0, open + 1) + readable + line.substr(plus);
                changed = true;
            }
            std::free(readable);
        }
        text += line;
        text += '\n';
    }
    in.close();
    if (!changed) return true;
    // The raw report stays unless the readable one is wholly on disk.
    const std::string temporary = std::string(report_path) + ".tmp";
    // O_EXCL fails when a .tmp file already exists, returning false with the report untouched.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // One write must take all the text and reach the disk before rename replaces the report.
    const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok || std::rename(temporary.c_str(), report_path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

int crash_show_message(const char* report_path, const char* headline) {
    crash_report_demangle(report_path);
    // An empty or absent headline falls back to the uncaught-exception wording.
    std::string message = headline != nullptr && *headline != '\0' ? headline : "An unhandled exception has occurred.";
    message += "\n\n";
    if (report_path != nullptr && *report_path != '\0') {
        message += "A crash dump has been written to ";
        message += report_path;
    }
    // The environment switch, when set to anything but empty or 0, suppresses the box; the report
    // has still been demangled.
    if (const char* off = std::getenv("QUORVEX_NO_MESSAGE_BOX"); off != nullptr && *off != '\0' && *off != '0') {
        return 0;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kProductName, message.c_str(), nullptr);
    return 0;
}
