#pragma once
// The game program run as it ships, by a test: started with its arguments in a private writable
// and temporary folder, its standard output and error kept in files, its log read back, and ended
// with the test. The test program defines QUORVEX_PROGRAM (the built program's path).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"
#include "tests/support/read_file.h"
#include "tests/support/sanitizer_options.h"

extern char** environ;

namespace quorvex_test {

// Whether an X display is named: the program needs one to run.
inline bool has_x_display() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

class GameProgram {
public:
    // How long a start, a log line or an ending may take: the software renderer on a loaded
    // machine can take many seconds over the program's start.
    static constexpr std::chrono::seconds kPatience{120};

    GameProgram() = default;
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;
    ~GameProgram() { kill(); }

    // Starts the program. The environment is this process's, less what would point the program
    // elsewhere, with the writable and temporary folders in `folder()`, no message box, SDL's dummy
    // audio driver and, for the leak checker of a sanitizer build, what system libraries keep; then
    // `environment` ("NAME=value"), which replaces what it names. Fails the test when it cannot start.
    void start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
        kill();
#ifdef QUORVEX_LSAN_SUPPRESSIONS
        const std::string suppressions = QUORVEX_LSAN_SUPPRESSIONS;
#else
        const std::string suppressions = data.file("leaks.supp");
        std::ofstream(suppressions) << "leak:libdbus-1.so\n";
#endif
        std::vector<std::string> entries = {"XDG_DATA_HOME=" + data.path(), "TMPDIR=" + data.path(),
                                            "QUORVEX_NO_MESSAGE_BOX=1", "SDL_AUDIODRIVER=dummy",
                                            "LSAN_OPTIONS=suppressions=" + suppressions + ":" QUORVEX_LSAN_COMMON_OPTIONS};
        const auto replace = [&](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            entries.erase(std::remove_if(entries.begin(), entries.end(),
                                         [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                          entries.end());
            entries.push_back(entry);
        };
        for (const std::string& entry : environment) replace(entry);
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('=') + 1);
            if (name.rfind("QUORVEX_", 0) == 0) continue;
            if (std::none_of(entries.begin(), entries.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
                entries.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& entry : entries) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        // The program never outlives its test, even when the test process dies first: a leftover
        // would keep ctest's output pipe open and hang the whole run.
        process = start_child(words, {"", data.file("stdout.txt"), data.file("stderr.txt")}, envp.data());
        if (process < 0) ADD_FAILURE() << "cannot start " << program;
    }

    // Writes an input script and gives the environment entry that hands it to the program.
    std::string input_script(const std::string& script) const {
        std::ofstream(data.file("input.txt")) << script;
        return "QUORVEX_INPUT_SCRIPT=" + data.file("input.txt");
    }

    // The program started: the build's, or a copy in an installation folder of the test's own.
    std::string program = QUORVEX_PROGRAM;

    pid_t pid() const { return process; }
    bool running() {
        if (process <= 0) return false;
        int status = 0;
        if (::waitpid(process, &status, WNOHANG) != process) return true;
        process = -1;
        exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    // The exit status (128 and the signal for one ended by a signal), or -1 when it does not end
    // in time.
    int wait_for_exit() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (running()) {
            if (std::chrono::steady_clock::now() >= deadline) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return exit_status;
    }
    // Waits for a text in the log (of the slave `log_suffix` names); false when the program ends
    // or the time runs out first.
    bool wait_for_log(const std::string& text, const std::string& log_suffix = "") {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (log(log_suffix).find(text) != std::string::npos) return true;
            if (!running()) return log(log_suffix).find(text) != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void kill() {
        if (process <= 0) return;
        ::kill(process, SIGKILL);
        ::waitpid(process, nullptr, 0);
        process = -1;
    }

    // The program's folder in the writable folder, the log of the main program or of a slave
    // ("_backbox"), and what it wrote to standard output and error.
    std::string folder() const { return data.path() + "/Quorvex"; }
    std::string log(const std::string& suffix = "") const { return read_file(folder() + "/QuorvexLog" + suffix + ".txt"); }
    std::string standard_output() const { return read_file(data.file("stdout.txt")); }
    std::string standard_error() const { return read_file(data.file("stderr.txt")); }
    std::string output() const { return standard_output() + standard_error(); }

    // The private folder that stands for the player's data folder and the temporary folder.
    TempDir data;

private:
    pid_t process = -1;
    int exit_status = -1;
};

}  // namespace quorvex_test
