#pragma once
// Programs a test starts (its servers, tools and the game itself) are tied to the test process: a
// test killed mid-run (a timeout, a crash) leaves none of them behind to hold a port, a folder or
// ctest's output pipe. Servers that tell their port through a file are started and stopped here.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvex_test {

// Where the child's standard input, output and error go; empty: the test's own.
struct ChildStreams {
    std::string in;
    std::string out;
    std::string err;
};

// The program's path: as given when it has a slash, else the first match on PATH; empty when none.
inline std::string find_program(const std::string& name) {
    if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Starts args[0] with args, in `environment` ("NAME=value" entries; this process's when null).
// The child is killed when the thread that started it ends, so start it from the test's own
// thread. -1 when the program is not found or fork fails.
inline pid_t start_child(const std::vector<std::string>& args, const ChildStreams& streams = {},
                         char* const* environment = nullptr) {
    if (args.empty()) return -1;
    // Everything the child needs is made before fork: after it, only plain system calls.
    const std::string program = find_program(args[0]);
    if (program.empty()) return -1;
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    char* const* envp = environment != nullptr ? environment : environ;
    const std::string* paths[3] = {&streams.in, &streams.out, &streams.err};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child != 0) return child;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died between fork and prctl, before the kernel knew to tell us.
    if (::getppid() != parent) ::_exit(126);
    for (int fd = 0; fd < 3; ++fd) {
        if (paths[fd]->empty()) continue;
        const int file = fd == 0 ? ::open(paths[fd]->c_str(), O_RDONLY)
                                 : ::open(paths[fd]->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0 || ::dup2(file, fd) < 0) ::_exit(126);
        if (file > 2) ::close(file);
    }
    ::execve(program.c_str(), argv.data(), envp);
    ::_exit(127);
}

inline bool wait_until(const std::function<bool()>& done, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits for the child's end until the deadline, then kills it; its exit status, -1 otherwise.
inline int wait_for_exit(pid_t pid, double seconds) {
    int status = 0;
    const bool ended = wait_until([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds);
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A server on 127.0.0.1 that writes its port to a file (by rename, so whole) once it listens.
class ServerProcess {
public:
    ServerProcess() = default;
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess() { stop(); }

    // Starts it with its output in outputBase ".out" and ".err"; true once the port file names a
    // port, false when the server ends first or the deadline passes.
    bool start(const std::vector<std::string>& args, const std::string& output_base, const std::string& port_file,
               double seconds) {
        stop();
        port_ = 0;
        std::remove(port_file.c_str());
        pid_ = start_child(args, {"/dev/null", output_base + ".out", output_base + ".err"});
        if (pid_ <= 0) return false;
        wait_until(
            [&] {
                std::ifstream in(port_file);
                if (in >> port_ && port_ > 0) return true;
                port_ = 0;
                if (::waitpid(pid_, nullptr, WNOHANG) == pid_) pid_ = -1;
                return pid_ <= 0;
            },
            seconds);
        return pid_ > 0 && port_ > 0;
    }

    // Asks it to end, then kills it when it takes longer than the grace.
    void stop(double grace = 5.0) {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        wait_for_exit(pid_, grace);
        pid_ = -1;
    }

    pid_t pid() const { return pid_; }
    int port() const { return port_; }

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace quorvex_test
