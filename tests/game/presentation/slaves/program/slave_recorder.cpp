// A stand-in for an outside slave program (a feedback program, the display program): started by
// the game like any slave, it writes down what arrives. QUORVEX_TEST_RECORDER_MODE chooses how it
// behaves: "record" (the default) reports ready and writes one line per message or frame to
// QUORVEX_TEST_RECORDER_OUT + "_" + its name + ".txt" until END; "silent" never answers; "stuck"
// reports ready and then never reads. The last two ignore SIGTERM. Every mode ends when the
// process that started it has gone.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slave_protocol/slave_queue.h"

namespace {

// Seconds on the monotonic clock; only differences between these timestamps carry meaning, as in
// the times written on each record line.
double seconds_now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Opens one of the slave's queues by its full name; on failure the slave name, suffix and error go
// to stderr and a null pointer is returned.
std::unique_ptr<SLAVE_QUEUE> open_queue(const std::string& prefix, const std::string& name, const char* suffix,
                                        std::size_t size) {
    std::string error;
    auto queue = SLAVE_QUEUE::open(slave_queue_name(prefix, name, suffix), size, &error);
    if (queue == nullptr) std::fprintf(stderr, "slave_recorder: %s%s: %s\n", name.c_str(), suffix, error.c_str());
    return queue;
}

}  // namespace

int main(int argc, char** argv) {
    // The parent's pid is kept so each loop below can tell when the parent has gone: the process
    // is then reparented and getppid returns another pid.
    const pid_t master = ::getppid();
    std::string name;
    for (int i = 1; i < argc; ++i) {
        // The name comes from the argument starting with 'n', so "nfeedback" gives "feedback";
        // with several such arguments the last one wins.
        if (argv[i][0] == 'n') name = argv[i] + 1;
    }
    const char* mode_text = std::getenv("QUORVEX_TEST_RECORDER_MODE");
    const std::string mode = mode_text != nullptr ? mode_text : "record";
    const std::optional<std::string> prefix = slave_queue_prefix_from_environment();
    // Exit code 2 marks missing setup: no name, or a queue prefix variable that holds an invalid
    // prefix.
    if (name.empty() || !prefix) return 2;

    // Both non-recording modes ignore SIGTERM, so only a harder signal or the parent's exit ends
    // them, with exit code 3.
    if (mode == "silent" || mode == "stuck") {
        ::signal(SIGTERM, SIG_IGN);
        if (mode == "stuck") {
            auto reply = open_queue(*prefix, name, SLAVE_REPLY_QUEUE_SUFFIX, SLAVE_MESSAGE_SIZE);
            const SLAVE_MESSAGE ready = slave_message_make(SLAVE_MESSAGE_TYPE::READY);
            std::string error;
            // In stuck mode READY is sent once with a one-second wait, and the command queue is
            // never opened or read.
            if (reply != nullptr) reply->timed_send(&ready, sizeof ready, 1000, &error);
        }
        while (::getppid() == master) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return 3;
    }

    const char* out_prefix = std::getenv("QUORVEX_TEST_RECORDER_OUT");
    if (out_prefix == nullptr) return 2;
    std::FILE* out = std::fopen((std::string(out_prefix) + "_" + name + ".txt").c_str(), "w");
    if (out == nullptr) return 2;
    // The frame queue is opened only for the dmd and backbox slaves; if it fails to open, frames
    // stays null and no frame lines are written, but recording goes on.
    auto commands = open_queue(*prefix, name, SLAVE_COMMAND_QUEUE_SUFFIX, SLAVE_MESSAGE_SIZE);
    auto reply = open_queue(*prefix, name, SLAVE_REPLY_QUEUE_SUFFIX, SLAVE_MESSAGE_SIZE);
    std::unique_ptr<SLAVE_QUEUE> frames;
    if (name == SLAVE_NAME_DMD || name == SLAVE_NAME_BACKBOX) {
        frames = open_queue(*prefix, name, SLAVE_FRAME_QUEUE_SUFFIX, DOT_MATRIX_DISPLAY_FRAME_SIZE);
    }
    if (commands == nullptr || reply == nullptr) return 2;
    const SLAVE_MESSAGE ready = slave_message_make(SLAVE_MESSAGE_TYPE::READY);
    std::string error;
    // READY is sent once with a one-second wait; a failed send is ignored and reading starts
    // anyway.
    reply->timed_send(&ready, sizeof ready, 1000, &error);

    // One buffer serves both queues, so it is sized for a frame and commands are received into it
    // too.
    unsigned char buffer[DOT_MATRIX_DISPLAY_FRAME_SIZE];
    while (::getppid() == master) {
        std::size_t size = 0;
        if (frames != nullptr) {
            // Waiting frames are drained without blocking before each command wait, each logging a
            // line with its size.
            while (frames->try_receive(buffer, sizeof buffer, &size, &error) == SLAVE_QUEUE::OK) {
                std::fprintf(out, "%.6f frame %zu\n", seconds_now(), size);
            }
        }
        // Waits at most 5 ms for a command, so the frame queue and the parent check are revisited
        // at least that often.
        if (commands->timed_receive(buffer, sizeof buffer, &size, 5, &error) != SLAVE_QUEUE::OK) continue;
        SLAVE_MESSAGE message{};
        // A message of the wrong size is logged with its size instead of a type.
        if (!slave_message_from_bytes(buffer, size, &message)) {
            std::fprintf(out, "%.6f size %zu\n", seconds_now(), size);
            continue;
        }
        std::fprintf(out, "%.6f message %d\n", seconds_now(), message.type);
        if (message.type == static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::CABINET_OUTPUTS)) {
            const CABINET_OUTPUTS& outputs = message.payload.cabinet_outputs;
            std::fprintf(out, "outputs %g %d %d\n", double(outputs.flasher_intensities[0]), outputs.solenoids[0],
                         outputs.flippers[0]);
        }
        // Flushing after each message keeps the file current for a test that reads it while the
        // recorder runs or after it is killed.
        std::fflush(out);
        // END is written before leaving, so it is the last message line, and the exit code is 0.
        if (message.type == static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::END)) break;
    }
    std::fclose(out);
    return 0;
}
