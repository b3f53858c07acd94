#pragma once
// How a slave process notices that its master has gone (killed, crashed): the kernel sends it a
// signal when its parent dies, and the slave also checks, whenever it likes, that its parent is
// still the one it started under and that the master the game named is still there. The check
// covers a master that died before the slave could ask for the signal, and a slave started through
// a wrapper program. Shared by the game's own slaves and the display slave program.
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>

// The master's pid, as the master puts it into its slaves' environment.
constexpr const char* SLAVE_MASTER_PID_VARIABLE = "QUORVEX_MASTER_PID";

struct SLAVE_MASTER_WATCH {
    pid_t parent = 0;  // the parent at the slave's start
    pid_t master = 0;  // the master named in the environment, else the parent
};

// The environment's master pid, or 0 when it names none (or nonsense).
inline pid_t slave_master_pid_from_environment() {
    const char* text = std::getenv(SLAVE_MASTER_PID_VARIABLE);
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 1 || value > 0x3FFFFFFF) return 0;
    return static_cast<pid_t>(value);
}

// Asks for `signal_number` when the parent dies; call it first thing in the slave.
inline SLAVE_MASTER_WATCH slave_watch_master(int signal_number) {
    SLAVE_MASTER_WATCH watch;
    // Read before the request: a parent that dies in between shows as a changed parent below.
    watch.parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, signal_number);
    const pid_t named = slave_master_pid_from_environment();
    watch.master = named != 0 ? named : watch.parent;
    return watch;
}

// False once the parent has changed or the named master no longer exists.
inline bool slave_master_is_alive(const SLAVE_MASTER_WATCH& watch) {
    if (::getppid() != watch.parent) return false;
    // A process of another user answers EPERM: it is there.
    if (watch.master != watch.parent && ::kill(watch.master, 0) != 0 && errno == ESRCH) return false;
    return true;
}

// The environment entry a master gives its slaves.
inline std::string slave_master_pid_entry() {
    return std::string(SLAVE_MASTER_PID_VARIABLE) + "=" + std::to_string(static_cast<long>(::getpid()));
}
