// The display slave program: the game starts it as its "dmd" slave when option d names it. It
// forwards the game's display frames to a PinDMD and prints the cabinet outputs that change. It
// ends on the game's end message, or by itself when the game has gone without one.
#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dmd_slave/pin_dmd.h"
#include "game/presentation/slave_protocol/slave_master_watch.h"
#include "game/presentation/slave_protocol/slave_protocol.h"

namespace {

namespace ipc = boost::interprocess;

// Anything smaller cannot hold the type word; anything larger is no message of the game's.
constexpr long kMinimumMessageSize = 4;
constexpr long kMaximumMessageSize = 65536;
constexpr long kFrameWaitMicroseconds = 500000;
constexpr long kReadySendMicroseconds = 500000;

// Set by SIGTERM (also what the kernel sends when the master dies): the loop ends at its next turn
// and the display is let go as the program ends normally.
volatile std::sig_atomic_t terminate_requested = 0;

void on_terminate(int) { terminate_requested = 1; }

SLAVE_MASTER_WATCH master_watch;

bool master_has_gone() {
    if (terminate_requested == 0 && slave_master_is_alive(master_watch)) return false;
    std::printf("The master has gone, ending\n");
    return true;
}

constexpr const char* kFlasherNames[SLAVE_FLASHER_COUNT] = {"LEFT_RETURN_LANE", "RIGHT_RETURN_LANE", "TIME_MACHINE",
                                                            "LOCK_ALPHA",       "LOCK_BETA",         "LOCK_GAMMA",
                                                            "LOCK_DELTA",       "CRYSTAL"};
constexpr const char* kSolenoidNames[SLAVE_SOLENOID_COUNT] = {
    "PLUNGER",         "TROUGH_EJECT",     "KNOCKER",        "LEFT_SLINGSHOT",   "RIGHT_SLINGSHOT", "LEFT_JET",
    "RIGHT_JET",       "BOTTOM_JET",       "LEFT_DROPS_UP",  "RIGHT_DROPS_UP",   "LOCK_RELEASE_1",  "LOCK_RELEASE_2",
    "LOCK_RELEASE_3",  "LOCK_RELEASE_A",   "LOCK_RELEASE_B", "LOCK_RELEASE_C",   "LOCK_RELEASE_D",  "MIDDLE_EJECT",
    "TOP_EJECT_STRONG", "TOP_EJECT_WEAK",  "MIDDLE_RAMP_DOWN", "HIGH_DIVERTOR",  "LOW_DIVERTOR",    "SCOOP_RETRACT",
    "MAGNO_SAVE",      "MAGNO_LOCK"};
constexpr const char* kFlipperNames[SLAVE_FLIPPER_COUNT] = {"LOW_LEFT", "LOW_RIGHT", "HIGH_RIGHT"};
constexpr const char* kButtonLightNames[SLAVE_BUTTON_LIGHT_COUNT] = {"START", "FIRE", "MAGNOSAVE"};

const char* on_off(std::int32_t value) { return value != 0 ? "ON" : "OFF"; }

CABINET_OUTPUTS previous_outputs{};

void print_changed_outputs(const unsigned char* payload) {
    CABINET_OUTPUTS outputs;
    std::memcpy(&outputs, payload, sizeof outputs);
    for (int i = 0; i < SLAVE_FLASHER_COUNT; ++i) {
        // A NaN never equals itself, so it is printed every time.
        if (!(outputs.flasher_intensities[i] == previous_outputs.flasher_intensities[i])) {
            std::printf("Flasher %s: %f\n", kFlasherNames[i], static_cast<double>(outputs.flasher_intensities[i]));
        }
    }
    for (int i = 0; i < SLAVE_SOLENOID_COUNT; ++i) {
        if (outputs.solenoids[i] != previous_outputs.solenoids[i]) {
            std::printf("Solenoid %s: %s\n", kSolenoidNames[i], on_off(outputs.solenoids[i]));
        }
    }
    for (int i = 0; i < SLAVE_FLIPPER_COUNT; ++i) {
        if (outputs.flippers[i] != previous_outputs.flippers[i]) {
            std::printf("Flipper %s: %s\n", kFlipperNames[i], on_off(outputs.flippers[i]));
        }
    }
    for (int i = 0; i < SLAVE_BUTTON_LIGHT_COUNT; ++i) {
        if (outputs.button_lights[i] != previous_outputs.button_lights[i]) {
            std::printf("Button light %s: %s\n", kButtonLightNames[i], on_off(outputs.button_lights[i]));
        }
    }
    previous_outputs = outputs;
}

// The size after an "m", or nothing when it is no number in range (strtol, so a huge value cannot
// make the program allocate without bound).
std::optional<long> parse_message_size(const char* text, long* parsed) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    *parsed = value;
    if (end == text || errno == ERANGE) return std::nullopt;
    if (value < kMinimumMessageSize || value > kMaximumMessageSize) return std::nullopt;
    return value;
}

std::unique_ptr<ipc::message_queue> open_message_queue(const std::string& name) {
    try {
        return std::make_unique<ipc::message_queue>(ipc::open_only, name.c_str());
    } catch (const std::exception& error) {
        std::printf("Failed to open message queue '%s', error: '%s'\n", name.c_str(), error.what());
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Lines reach a log or a pipe as they are printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    // The handler first, so the kernel's signal for a dead master is never the default kill.
    struct sigaction action {};
    action.sa_handler = on_terminate;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    master_watch = slave_watch_master(SIGTERM);

    std::optional<long> message_size;
    bool size_given = false;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] != 'm') continue;
        long parsed = 0;
        message_size = parse_message_size(argv[i] + 1, &parsed);
        size_given = true;
        std::printf("Message size %ld\n", parsed);
    }
    if (!size_given || !message_size) {
        std::printf("Message size argument missing\n");
        return 1;
    }

    const std::optional<std::string> prefix = slave_queue_prefix_from_environment();
    if (!prefix) {
        std::printf("The queue name prefix in %s is not usable\n", SLAVE_QUEUE_PREFIX_VARIABLE);
        return 1;
    }
    auto command_queue = open_message_queue(slave_queue_name(*prefix, SLAVE_NAME_DMD, SLAVE_COMMAND_QUEUE_SUFFIX));
    auto reply_queue = open_message_queue(slave_queue_name(*prefix, SLAVE_NAME_DMD, SLAVE_REPLY_QUEUE_SUFFIX));
    auto frame_queue = open_message_queue(slave_queue_name(*prefix, SLAVE_NAME_DMD, SLAVE_FRAME_QUEUE_SUFFIX));

    const std::size_t command_size = static_cast<std::size_t>(*message_size);
    // Zero-filled: the ready message is the type word 0 and nothing else.
    std::vector<unsigned char> command(command_size, 0);
    std::printf("Sending slave ready message\n");
    try {
        const std::int32_t ready = static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::READY);
        std::memcpy(command.data(), &ready, sizeof ready);
        // Waits for room as long as there is a master to make it.
        for (;;) {
            const boost::posix_time::ptime deadline = boost::posix_time::microsec_clock::universal_time() +
                                                      boost::posix_time::microseconds(kReadySendMicroseconds);
            if (reply_queue->timed_send(command.data(), command.size(), 0, deadline)) break;
            if (master_has_gone()) return 0;
        }
    } catch (const std::exception& error) {
        std::printf("Error sending slave ready message: %s\n", error.what());
    }

    PIN_DMD pin_dmd;
    std::vector<std::uint8_t> frame(DOT_MATRIX_DISPLAY_FRAME_SIZE, 0);

    bool end_requested = false;
    while (!end_requested) {
        if (master_has_gone()) return 0;
        // Frames first, for as long as they keep coming; commands are read in the first pause.
        try {
            for (;;) {
                std::size_t received = 0;
                unsigned int priority = 0;
                const boost::posix_time::ptime deadline = boost::posix_time::microsec_clock::universal_time() +
                                                          boost::posix_time::microseconds(kFrameWaitMicroseconds);
                if (!frame_queue->timed_receive(frame.data(), frame.size(), received, priority, deadline)) break;
                if (received == DOT_MATRIX_DISPLAY_FRAME_SIZE) {
                    pin_dmd.send_frame(frame.data());
                } else {
                    std::printf("Received dmd data message size %d, but expecting size %d\n", static_cast<int>(received),
                                static_cast<int>(DOT_MATRIX_DISPLAY_FRAME_SIZE));
                }
            }
        } catch (const std::exception& error) {
            std::printf("Error receiving dot matrix display data message: '%s'\n", error.what());
        }

        try {
            for (;;) {
                std::size_t received = 0;
                unsigned int priority = 0;
                if (!command_queue->try_receive(command.data(), command.size(), received, priority)) break;
                if (received != command_size) {
                    std::printf("Received message size %d, but expecting size %d\n", static_cast<int>(received),
                                static_cast<int>(command_size));
                    continue;
                }
                std::int32_t type = 0;
                std::memcpy(&type, command.data(), sizeof type);
                if (type == static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::END)) {
                    std::printf("Received end message\n");
                    end_requested = true;
                } else if (type == static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::CABINET_OUTPUTS) &&
                           command_size >= sizeof(std::int32_t) + sizeof(CABINET_OUTPUTS)) {
                    print_changed_outputs(command.data() + sizeof(std::int32_t));
                } else {
                    // Other types, and cabinet outputs too short to hold the record.
                    std::printf("Received message %d\n", static_cast<int>(type));
                }
            }
        } catch (const std::exception& error) {
            std::printf("Error receiving message: '%s'\n", error.what());
        }
    }
    return 0;
}
