// The display slave program as it ships, run against a test master that owns the three "dmd"
// queues, with the USB display played by the fake libusb-0.1 library loaded in front of the real one.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <spawn.h>
#include <signal.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/presentation/slave_protocol/slave_master_watch.h"
#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slave_protocol/slave_queue.h"
#include "tests/support/TempDir.h"

// The process's own environment, copied into the program's environment in start() after the
// entries the test sets itself.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using FRAME = std::vector<std::uint8_t>;

// Four header bytes followed by four planes of 512 bytes each. A plane holds one bit per dot, 16
// bytes to a row of 128 dots, and packet_with indexes it as 4 + 512 * plane + offset.
constexpr std::size_t kPacketSize = 2052;
// What the program prints when the fake device opens, takes its configuration and has its
// interface claimed. Every expected output with the default empty fake mode contains these lines
// right after the ready line.
const std::string kDeviceLines = "Opened pindmd device\npindmd configuration set\npindmd interface claimed\n";

// The pid keeps queue names apart between test processes running at once, and the atomic counter
// keeps them apart between the masters of one process. Example: the third master of pid 4321 gets
// the prefix "dmdt4321_2_".
std::string unique_prefix() {
    static std::atomic<int> counter{0};
    return "dmdt" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_";
}

// Reads the whole file as raw bytes. A file that is not there yet reads as an empty string, so
// output() and packets() can be polled before the program has written anything.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One record of the file written by the fake USB library: four int header fields, then `size`
// payload bytes, decoded by packets().
struct PACKET {
    int product_id;
    int endpoint;
    int size;
    int timeout;
    std::vector<std::uint8_t> bytes;
};

// A master: its own queue names, the program started with the given arguments and fake device mode.
class MASTER {
public:
    // `command_size`: the size of every message of the command and reply queues.
    explicit MASTER(bool frames_queue = true, bool command_queues = true, std::size_t command_size = SLAVE_MESSAGE_SIZE)
        : prefix(unique_prefix()) {
        // One string gathers the error text of all three creates and is expected to stay empty. A
        // queue that was asked for and not made therefore fails the test here.
        std::string error;
        // Without the command queues, or (below) without the frame queue, the tests can watch the
        // program fail to open a queue and end with exit code 1.
        if (command_queues) {
            commands = SLAVE_QUEUE::create(name(SLAVE_COMMAND_QUEUE_SUFFIX), SLAVE_COMMAND_QUEUE_CAPACITY,
                                           command_size, &error);
            replies = SLAVE_QUEUE::create(name(SLAVE_REPLY_QUEUE_SUFFIX), SLAVE_REPLY_QUEUE_CAPACITY,
                                          command_size, &error);
        }
        if (frames_queue) {
            frames = SLAVE_QUEUE::create(name(SLAVE_FRAME_QUEUE_SUFFIX), SLAVE_FRAME_QUEUE_CAPACITY,
                                         DOT_MATRIX_DISPLAY_FRAME_SIZE, &error);
        }
        EXPECT_EQ(error, "");
    }
    // Tears down in order: the middle process first (if still alive), then the program is killed
    // and reaped, and last the three queue names are removed. Removing the names keeps a later
    // master from meeting stale queues.
    ~MASTER() {
        if (middle > 0) kill_middle();
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        // Every suffix is removed even when this master never created that queue.
        for (const char* suffix : {SLAVE_COMMAND_QUEUE_SUFFIX, SLAVE_REPLY_QUEUE_SUFFIX, SLAVE_FRAME_QUEUE_SUFFIX}) {
            SLAVE_QUEUE::remove(name(suffix));
        }
    }

    // The program receives the same prefix through SLAVE_QUEUE_PREFIX_VARIABLE, so both sides
    // derive the same three queue names from the prefix, the dmd name and the suffix.
    std::string name(const char* suffix) const { return slave_queue_name(prefix, SLAVE_NAME_DMD, suffix); }

    // `extra_env`: entries added to the program's environment. `through_middle`: the program is
    // started by a middle process standing in for the game, which the test can kill.
    void start(const std::vector<std::string>& arguments, const std::string& usb_mode = "",
               const std::vector<std::string>& extra_env = {}, bool through_middle = false) {
        // argv[0] is the program path given by the build. The user's arguments follow it
        // unchanged, so a size argument such as "m392" arrives as-is.
        std::vector<std::string> args = {QUORVEX_DMD_SLAVE_PROGRAM};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The char pointers point into `args`, which must stay alive until the spawn below has
        // copied them; both vectors live until start() returns.
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        // LD_PRELOAD puts the fake library in front of the real libusb, QUORVEX_FAKE_USB chooses
        // how the fake device behaves, and the record path is where every packet sent gets
        // written. The ASAN_OPTIONS entry turns off AddressSanitizer's check that its runtime
        // comes first in the library order, which a preloaded library would otherwise trip.
        std::vector<std::string> env = {std::string(SLAVE_QUEUE_PREFIX_VARIABLE) + "=" + prefix,
                                        std::string("LD_PRELOAD=") + QUORVEX_FAKE_USB_LIBRARY,
                                        "QUORVEX_FAKE_USB=" + usb_mode, "QUORVEX_FAKE_USB_RECORD=" + record_path(),
                                        "ASAN_OPTIONS=verify_asan_link_order=0"};
        // Extra entries come before the inherited ones, so a test can name the master's pid
        // through SLAVE_MASTER_PID_VARIABLE.
        env.insert(env.end(), extra_env.begin(), extra_env.end());
        // Inherited LD_PRELOAD and ASAN_OPTIONS entries are dropped so that only the values set
        // above reach the program.
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (entry.rfind("LD_PRELOAD=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0) env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);

        // The program's standard output goes to a truncated file in the temporary directory, so
        // output() sees exactly what this run printed.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path().c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        // Spawned directly, the program is this process's child and wait_exit can reap it. An
        // ASSERT here returns from start() on failure.
        if (!through_middle) {
            ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()), 0);
        } else {
            // The pipe carries the program's pid from the middle process back to the test, since
            // the program is the middle's child, not the test's.
            int pipe_ends[2];
            ASSERT_EQ(::pipe(pipe_ends), 0);
            middle = ::fork();
            ASSERT_GE(middle, 0);
            // Inside the forked middle process: nothing after this block runs there, because it
            // ends in an endless pause.
            if (middle == 0) {
                // The middle: starts the program, says its pid, and waits to be killed.
                pid_t started = -1;
                // A failed spawn is reported as pid -1, which the ASSERT_GT after the read turns
                // into a test failure.
                if (posix_spawn(&started, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) started = -1;
                (void)!::write(pipe_ends[1], &started, sizeof started);
                // The middle stays alive as the program's parent until kill_middle. Its death is
                // the master leaving that the program is expected to notice.
                for (;;) ::pause();
            }
            ::close(pipe_ends[1]);
            // Blocks until the middle has written the pid; a short read fails the test.
            ASSERT_EQ(::read(pipe_ends[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
            ::close(pipe_ends[0]);
            ASSERT_GT(pid, 0);
        }
        // Reached on both paths. An earlier ASSERT failure returns before this, leaving the file
        // actions undestroyed.
        posix_spawn_file_actions_destroy(&actions);
    }
    // Kills the middle process as a crash would, and reaps it.
    void kill_middle() {
        // Only valid after a start() through a middle that has not been killed yet.
        ASSERT_GT(middle, 0);
        ::kill(middle, SIGKILL);
        ::waitpid(middle, nullptr, 0);
        // Reset so the destructor does not kill or reap it a second time.
        middle = -1;
    }

    // The exit code, or -1 when the program is still running after the wait.
    int wait_exit(std::chrono::milliseconds wait = 20s) {
        // Polls every 10 ms rather than blocking, so a program that never ends costs only `wait`.
        // With a wait of 0 ms exactly one check is made.
        const auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                // Reaped: the pid is cleared so the destructor does not signal a pid that may
                // already be reused.
                pid = -1;
                // A death by signal is reported as 128 plus the signal number, so SIGKILL shows up
                // as 137. That value can never clash with the -1 used for "still running".
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= until) return -1;
            std::this_thread::sleep_for(10ms);
        }
    }

    bool receive_ready() {
        SLAVE_MESSAGE message{};
        std::size_t received = 0;
        std::string error;
        // False on a timeout or queue error. True only for a message of the full message size
        // whose type is READY.
        if (replies->timed_receive(&message, sizeof message, &received, 10000, &error) != SLAVE_QUEUE::OK) return false;
        return received == SLAVE_MESSAGE_SIZE && message.type == static_cast<std::int32_t>(SLAVE_MESSAGE_TYPE::READY);
    }

    // Sends a whole SLAVE_MESSAGE, so it suits only queues made with the default command size.
    void send(const SLAVE_MESSAGE& message) {
        std::string error;
        ASSERT_EQ(commands->timed_send(&message, sizeof message, 10000, &error), SLAVE_QUEUE::OK) << error;
    }
    void send_end() { send(slave_message_make(SLAVE_MESSAGE_TYPE::END)); }
    // Sends the frame at its own size; the program is expected to turn down frames that are not
    // DOT_MATRIX_DISPLAY_FRAME_SIZE bytes.
    void send_frame(const FRAME& frame) {
        std::string error;
        ASSERT_EQ(frames->timed_send(frame.data(), frame.size(), 10000, &error), SLAVE_QUEUE::OK) << error;
    }

    std::string output() const { return read_file(output_path()); }
    // Waits until the output holds the text.
    bool output_shows(const std::string& text, std::chrono::milliseconds wait = 20s) const {
        const auto until = std::chrono::steady_clock::now() + wait;
        while (output().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // Decodes the record file into packets. Each record is a 16-byte header of four ints (product
    // id, endpoint, size, timeout) followed by `size` bytes, so a packet of 2052 bytes takes 2068
    // bytes of the file.
    std::vector<PACKET> packets() const {
        const std::string bytes = read_file(record_path());
        std::vector<PACKET> result;
        std::size_t at = 0;
        // Stops when fewer than 16 bytes are left, so a header that is only partly written is not
        // read.
        while (at + 16 <= bytes.size()) {
            PACKET packet{};
            int header[4];
            std::memcpy(header, bytes.data() + at, sizeof header);
            at += sizeof header;
            packet.product_id = header[0];
            packet.endpoint = header[1];
            packet.size = header[2];
            packet.timeout = header[3];
            // A negative size, or a payload running past the file's end, ends the parse there;
            // packets before it are kept.
            if (packet.size < 0 || at + static_cast<std::size_t>(packet.size) > bytes.size()) break;
            packet.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at) + packet.size);
            at += static_cast<std::size_t>(packet.size);
            result.push_back(std::move(packet));
        }
        return result;
    }

    std::string output_path() const { return dir.file("stdout.txt"); }
    std::string record_path() const { return dir.file("usb.bin"); }

    // Holds stdout.txt and usb.bin for this master only.
    quorvex_test::TempDir dir;
    std::string prefix;
    // Each queue stays null when the constructor was told not to create it; the helpers that use
    // one must not be called then.
    std::unique_ptr<SLAVE_QUEUE> commands, replies, frames;
    pid_t pid = -1;
    pid_t middle = -1;
};

// Every dot at level 0; the packet of such a frame has all plane bytes 0.
FRAME blank_frame() { return FRAME(DOT_MATRIX_DISPLAY_FRAME_SIZE, 0); }

// A packet: the header, then four planes of 512 bytes with the given bytes set.
struct PLANE_BYTE {
    // Plane 0..3; plane p holds bit p of each dot's mapped level.
    int plane;
    int offset;  // 16 * row + byte of the row
    std::uint8_t value;
};
// The whole packet is filled with `fill`, including the plane bytes, so 0xFF gives the packet of
// an all-bright frame. The four header bytes are then set, and the listed plane bytes are written
// last.
std::vector<std::uint8_t> packet_with(const std::vector<PLANE_BYTE>& set, std::uint8_t fill = 0) {
    std::vector<std::uint8_t> packet(kPacketSize, fill);
    packet[0] = 0x81;
    packet[1] = 0xC3;
    packet[2] = 0xE7;
    packet[3] = 0x00;
    for (const PLANE_BYTE& b : set) packet[4 + 512 * b.plane + b.offset] = b.value;
    return packet;
}

// Each case gets a fresh master with no queues at all. A size that is accepted therefore goes on
// to fail at opening a queue, and a rejected one stops at "argument missing"; both exit with 1.
// The program prints every "m" argument as it reads it, and the cases show sizes 4 to 65536 being
// taken while 3 and 65537 are not. The argument "n" plays no part in the size.
TEST(DmdSlave, MessageSizeArguments) {
    const struct {
        std::vector<std::string> arguments;
        std::string first_lines;  // what it prints first
        int exit_code;
    } cases[] = {
        {{}, "Message size argument missing\n", 1},
        {{"n", "x392"}, "Message size argument missing\n", 1},
        {{"m0"}, "Message size 0\nMessage size argument missing\n", 1},
        {{"m3"}, "Message size 3\nMessage size argument missing\n", 1},
        {{"m"}, "Message size 0\nMessage size argument missing\n", 1},
        {{"m99999999999"}, "Message size 99999999999\nMessage size argument missing\n", 1},
        {{"m65537"}, "Message size 65537\nMessage size argument missing\n", 1},
        {{"m-392"}, "Message size -392\nMessage size argument missing\n", 1},
        // The last one wins, either way round.
        {{"m392", "m0"}, "Message size 392\nMessage size 0\nMessage size argument missing\n", 1},
        // At the limits the size is taken, and the program goes on to the queues (none here).
        {{"m3", "m4"}, "Message size 3\nMessage size 4\nFailed to open message queue '", 1},
        {{"m65536"}, "Message size 65536\nFailed to open message queue '", 1},
    };
    for (const auto& c : cases) {
        MASTER master(false, false);
        master.start(c.arguments);
        EXPECT_EQ(master.wait_exit(), c.exit_code);
        // Only the beginning is compared, because a queue failure line goes on with a queue name
        // and error text that differ between runs.
        EXPECT_EQ(master.output().substr(0, c.first_lines.size()), c.first_lines)
            << "arguments " << ::testing::PrintToString(c.arguments) << ", output:\n"
            << master.output();
    }
}

// With the frame queue missing, the error names the frame queue. With the command queues missing,
// it names the command queue.
TEST(DmdSlave, AMissingQueueEndsTheProgram) {
    {
        MASTER master(false, true);
        master.start({"m392"});
        EXPECT_EQ(master.wait_exit(), 1);
        EXPECT_NE(master.output().find("Message size 392\nFailed to open message queue '" +
                                       master.name(SLAVE_FRAME_QUEUE_SUFFIX) + "', error: '"),
                  std::string::npos)
            << master.output();
    }
    {
        MASTER master(true, false);
        master.start({"m392"});
        EXPECT_EQ(master.wait_exit(), 1);
        EXPECT_NE(master.output().find("Failed to open message queue '" + master.name(SLAVE_COMMAND_QUEUE_SUFFIX) + "'"),
                  std::string::npos)
            << master.output();
    }
}

TEST(DmdSlave, FramesReachTheDeviceAsPackets) {
    MASTER master;
    // "nignored" and "w0,0,0,0" do not change the printed lines or the packets checked here.
    master.start({"nignored", "m392", "w0,0,0,0"});
    ASSERT_TRUE(master.receive_ready());

    // Level 15 at every dot sets every bit of all four planes, giving a packet of all 0xFF after
    // the header.
    FRAME all_bright(DOT_MATRIX_DISPLAY_FRAME_SIZE, 15);

    FRAME bit_order = blank_frame();
    const int row = 5;
    // Row 5 starts at plane offset 16 * 5 = 80. Dots 0 and 7 fill bits 0 and 7 of the row's first
    // byte (0x81), and dot 8 is bit 0 of the second byte (0x01); the lowest dot of each byte takes
    // its lowest bit.
    for (int dot : {0, 7, 8}) bit_order[row * 128 + dot] = 15;

    FRAME ramp = blank_frame();  // row 31, dots 0..15 at levels 0..15
    // Row 31 starts at offset 496. Dot 13, at level 13, maps to 11 (binary 1011), so bit 5 of byte
    // 497 is set in planes 0, 1 and 3 (0xA8, 0xB0, 0xFC) and clear in plane 2 (0xC3).
    for (int dot = 0; dot < 16; ++dot) ramp[31 * 128 + dot] = static_cast<std::uint8_t>(dot);

    FRAME too_bright = blank_frame();  // levels past the map are shown at the brightest
    too_bright[0] = 16;
    too_bright[1] = 255;
    // Levels 16 and 255 on dots 0 and 1 come out like 15, giving 0x03 in every plane. Dot 127 is
    // the last byte of the row (offset 15), bit 7.
    too_bright[127] = 15;

    const std::vector<std::uint8_t> expected[] = {
        packet_with({}, 0xFF),
        packet_with({{0, 16 * row, 0x81}, {1, 16 * row, 0x81}, {2, 16 * row, 0x81}, {3, 16 * row, 0x81},
                     {0, 16 * row + 1, 0x01}, {1, 16 * row + 1, 0x01}, {2, 16 * row + 1, 0x01}, {3, 16 * row + 1, 0x01}}),
        // Mapped 0,1,1,1,2,2,2,4 then 4,4,8,9,10,11,12,15.
        packet_with({{0, 496, 0x0E}, {1, 496, 0x70}, {2, 496, 0x80},
                     {0, 497, 0xA8}, {1, 497, 0xB0}, {2, 497, 0xC3}, {3, 497, 0xFC}}),
        packet_with({{0, 0, 0x03}, {1, 0, 0x03}, {2, 0, 0x03}, {3, 0, 0x03},
                     {0, 15, 0x80}, {1, 15, 0x80}, {2, 15, 0x80}, {3, 15, 0x80}}),
    };
    // The four frames go out in this order, and one packet per frame is expected in the same
    // order.
    for (const FRAME& frame : {all_bright, bit_order, ramp, too_bright}) master.send_frame(frame);
    // A message of another size is not a frame.
    std::string error;
    const std::vector<std::uint8_t> short_frame(100, 15);
    // Sent straight through the frame queue at 100 bytes. The program prints the size mismatch and
    // sends no packet, which keeps the packet count at four.
    ASSERT_EQ(master.frames->timed_send(short_frame.data(), short_frame.size(), 10000, &error), SLAVE_QUEUE::OK);
    master.send_end();
    ASSERT_EQ(master.wait_exit(), 0) << master.output();

    EXPECT_EQ(master.output(), "Message size 392\nSending slave ready message\n" + kDeviceLines +
                                   "Received dmd data message size 100, but expecting size 4096\n"
                                   "Received end message\n");
    const std::vector<PACKET> packets = master.packets();
    ASSERT_EQ(packets.size(), std::size(expected));
    for (std::size_t i = 0; i < packets.size(); ++i) {
        // The fake library records every packet with this product id, endpoint 1 and a timeout of
        // 5000.
        EXPECT_EQ(packets[i].product_id, 0xE457);
        EXPECT_EQ(packets[i].endpoint, 1);
        EXPECT_EQ(packets[i].timeout, 5000);
        ASSERT_EQ(packets[i].bytes.size(), kPacketSize);
        // Only the first differing byte of each packet is reported, so a wrong packet yields one
        // line rather than up to 2052.
        for (std::size_t b = 0; b < kPacketSize; ++b) {
            if (packets[i].bytes[b] != expected[i][b]) {
                ADD_FAILURE() << "packet " << i << " byte " << b << " is " << int(packets[i].bytes[b]) << ", expected "
                              << int(expected[i][b]);
                break;
            }
        }
    }
}

// Builds a CABINET_OUTPUTS command carrying the given record as its payload.
SLAVE_MESSAGE cabinet_outputs(const CABINET_OUTPUTS& outputs) {
    SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::CABINET_OUTPUTS);
    message.payload.cabinet_outputs = outputs;
    return message;
}

// Only entries that differ from the previous record are printed. A non-zero solenoid value shows
// as ON, but a change between two non-zero values still prints. A NaN never compares equal to
// itself, so it counts as changed on every message.
TEST(DmdSlave, CabinetOutputsArePrintedWhenTheyChange) {
    MASTER master;
    master.start({"m392"});
    ASSERT_TRUE(master.receive_ready());

    CABINET_OUTPUTS outputs{};
    outputs.flasher_intensities[0] = 0.5f;
    outputs.flasher_intensities[7] = 1.0f;
    outputs.solenoids[0] = 1;
    outputs.solenoids[25] = 2;
    outputs.flippers[2] = 1;
    outputs.button_lights[1] = 1;
    master.send(cabinet_outputs(outputs));
    master.send(cabinet_outputs(outputs));  // the same again: nothing
    CABINET_OUTPUTS changed = outputs;
    changed.flasher_intensities[0] = 0.0f;
    changed.flasher_intensities[3] = std::numeric_limits<float>::quiet_NaN();
    changed.solenoids[25] = 1;  // another non-zero value is a change too
    changed.flippers[2] = 0;
    master.send(cabinet_outputs(changed));
    master.send(cabinet_outputs(changed));  // the NaN again, and only it
    // A type the program does not handle is printed by its number alone, here 12.
    master.send(slave_message_make(SLAVE_MESSAGE_TYPE::LIGHT_LEVELS));
    master.send_end();
    ASSERT_EQ(master.wait_exit(), 0) << master.output();

    EXPECT_EQ(master.output(), "Message size 392\nSending slave ready message\n" + kDeviceLines +
                                   "Flasher LEFT_RETURN_LANE: 0.500000\n"
                                   "Flasher CRYSTAL: 1.000000\n"
                                   "Solenoid PLUNGER: ON\n"
                                   "Solenoid MAGNO_LOCK: ON\n"
                                   "Flipper HIGH_RIGHT: ON\n"
                                   "Button light FIRE: ON\n"
                                   "Flasher LEFT_RETURN_LANE: 0.000000\n"
                                   "Flasher LOCK_ALPHA: nan\n"
                                   "Solenoid MAGNO_LOCK: ON\n"
                                   "Flipper HIGH_RIGHT: OFF\n"
                                   "Flasher LOCK_ALPHA: nan\n"
                                   "Received message 12\n"
                                   "Received end message\n");
}

// The cabinet outputs are read only from a command that holds the whole record after its type word:
// with commands of exactly that size they are printed; one byte shorter, the message is only named.
TEST(DmdSlave, CabinetOutputsAreReadOnlyFromACommandThatHoldsTheWholeRecord) {
    // The type word plus the whole record: the smallest command that still carries the record's
    // last byte.
    constexpr std::size_t whole = sizeof(std::int32_t) + sizeof(CABINET_OUTPUTS);
    for (const std::size_t size : {whole, whole - 1}) {
        // Both command queues are made at `size` and the program is told the same size, so every
        // message passes the size check.
        MASTER master(true, true, size);
        master.start({"m" + std::to_string(size)});
        // The first reply is the ready message, read at the queue's size before any command is
        // sent.
        std::vector<unsigned char> reply(size);
        std::size_t received = 0;
        std::string error;
        ASSERT_EQ(master.replies->timed_receive(reply.data(), reply.size(), &received, 10000, &error), SLAVE_QUEUE::OK)
            << error << master.output();
        CABINET_OUTPUTS outputs{};
        outputs.solenoids[0] = 1;
        // Setting the last word means a message one byte short cuts into it.
        outputs.button_lights[SLAVE_BUTTON_LIGHT_COUNT - 1] = 1;  // the record's last word
        const SLAVE_MESSAGE message = cabinet_outputs(outputs);
        ASSERT_EQ(master.commands->timed_send(&message, size, 10000, &error), SLAVE_QUEUE::OK) << error;
        const SLAVE_MESSAGE end = slave_message_make(SLAVE_MESSAGE_TYPE::END);
        ASSERT_EQ(master.commands->timed_send(&end, size, 10000, &error), SLAVE_QUEUE::OK) << error;
        ASSERT_EQ(master.wait_exit(), 0) << master.output();
        // At the full size the two non-zero entries are printed. One byte short, the command is
        // named by its type number only (2).
        const std::string handled = size == whole ? "Solenoid PLUNGER: ON\nButton light MAGNOSAVE: ON\n" : "Received message 2\n";
        EXPECT_EQ(master.output(), "Message size " + std::to_string(size) + "\nSending slave ready message\n" +
                                       kDeviceLines + handled + "Received end message\n")
            << size;
    }
}

TEST(DmdSlave, TheLastMessageSizeWinsSoTheGamesCommandsAreOfTheWrongSize) {
    MASTER master;
    // The last size argument, 500, is the one used, while the queues hold 392-byte messages.
    master.start({"m392", "m500"});
    // The ready message does not fit the game's queue either.
    ASSERT_TRUE(master.output_shows("Error sending slave ready message: ")) << master.output();
    master.send(cabinet_outputs(CABINET_OUTPUTS{}));
    master.send_end();
    const std::string wrong = "Received message size 392, but expecting size 500\n";
    // One mismatch line for each command sent: the cabinet outputs and the end.
    ASSERT_TRUE(master.output_shows(wrong + wrong)) << master.output();
    // Not even the end message is read.
    EXPECT_EQ(master.wait_exit(1s), -1);
    EXPECT_EQ(master.output().find("Received end message"), std::string::npos);
}

TEST(DmdSlave, TheEndMessageIsReadOnlyInAPauseOfTheFrames) {
    MASTER master;
    master.start({"m392"});
    ASSERT_TRUE(master.receive_ready());
    master.send_frame(blank_frame());
    master.send_end();
    // Frames keep coming, the queue never empty for long: the end waits behind them.
    const int streamed = 40;
    for (int i = 0; i < streamed; ++i) {
        FRAME frame = blank_frame();
        frame[static_cast<std::size_t>(i)] = 15;
        master.send_frame(frame);
        std::this_thread::sleep_for(20ms);
    }
    // A single poll right after the stream: the program must still be running.
    EXPECT_EQ(master.wait_exit(0ms), -1) << "ended while frames were streaming";
    const auto last_frame = std::chrono::steady_clock::now();
    ASSERT_EQ(master.wait_exit(), 0);
    // The end is read only after a quiet spell on the frame queue; the test expects at least 400
    // ms of it.
    EXPECT_GE(std::chrono::steady_clock::now() - last_frame, 400ms);
    // The blank frame plus the 40 streamed frames, all sent to the device before the end took
    // effect.
    EXPECT_EQ(master.packets().size(), static_cast<std::size_t>(streamed + 1));
    EXPECT_NE(master.output().find("Received end message\n"), std::string::npos);
}

// In each fake mode where the device cannot be used, the program still sends ready, prints
// commands and takes frames, but no packet is recorded.
TEST(DmdSlave, WithoutAUsableDeviceTheQueuesAreStillServed) {
    const struct {
        const char* mode;
        std::string lines;
    } cases[] = {
        {"no_device", "Failed to open pindmd device\n"},
        {"configuration_fails", "Opened pindmd device\nError setting pindmd configuration\n"},
        {"claim_fails", "Opened pindmd device\npindmd configuration set\nError claiming pindmd interface\n"},
    };
    for (const auto& c : cases) {
        MASTER master;
        master.start({"m392"}, c.mode);
        ASSERT_TRUE(master.receive_ready()) << c.mode;
        master.send_frame(FRAME(DOT_MATRIX_DISPLAY_FRAME_SIZE, 15));
        CABINET_OUTPUTS outputs{};
        outputs.solenoids[2] = 1;
        // Solenoid index 2 is printed as KNOCKER.
        master.send(cabinet_outputs(outputs));
        master.send_end();
        EXPECT_EQ(master.wait_exit(), 0) << c.mode;
        EXPECT_EQ(master.output(), "Message size 392\nSending slave ready message\n" + c.lines +
                                       "Solenoid KNOCKER: ON\nReceived end message\n")
            << c.mode;
        EXPECT_TRUE(master.packets().empty()) << c.mode;
    }
}

// A game killed outright sends no end message: the program ends by itself, lets the display go,
// and does not hold it against the next run.
TEST(DmdSlave, ItEndsWhenItsMasterIsKilled) {
    // Orphans of this test come back to it, so it sees the program end.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    {
        // Started through a middle process, so killing the middle stands in for the game dying
        // without sending END.
        MASTER master;
        master.start({"m392"}, "", {}, true);
        ASSERT_TRUE(master.receive_ready());
        master.send_frame(FRAME(DOT_MATRIX_DISPLAY_FRAME_SIZE, 15));
        // Waits until the display is claimed, so the program holds the device when its master
        // goes.
        ASSERT_TRUE(master.output_shows("pindmd interface claimed\n"));
        master.kill_middle();
        const auto killed = std::chrono::steady_clock::now();
        EXPECT_EQ(master.wait_exit(5s), 0) << master.output();
        // The program must notice the death and end well inside the five-second wait.
        EXPECT_LT(std::chrono::steady_clock::now() - killed, 3s);
        EXPECT_NE(master.output().find("The master has gone, ending\n"), std::string::npos) << master.output();
        EXPECT_EQ(master.output().find("Received end message"), std::string::npos);
    }
    {
        // The master died before the program could ask to hear of it: the pid the game named is gone.
        pid_t gone = ::fork();
        ASSERT_GE(gone, 0);
        // The child exits at once and is reaped, leaving a pid that is not running when the
        // program starts.
        if (gone == 0) ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        MASTER master;
        master.start({"m392"}, "", {std::string(SLAVE_MASTER_PID_VARIABLE) + "=" + std::to_string(gone)});
        EXPECT_EQ(master.wait_exit(5s), 0) << master.output();
        EXPECT_NE(master.output().find("The master has gone, ending\n"), std::string::npos) << master.output();
    }
    {
        // A master that is there, named in the environment: the program serves it and ends on END.
        MASTER master;
        // The test's own pid names a live master, so the program must keep running.
        master.start({"m392"}, "", {std::string(SLAVE_MASTER_PID_VARIABLE) + "=" + std::to_string(::getpid())});
        ASSERT_TRUE(master.receive_ready());
        // Long enough for the program to check on its master more than once without ending.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(master.wait_exit(0ms), -1) << master.output();
        master.send_end();
        EXPECT_EQ(master.wait_exit(), 0);
        EXPECT_NE(master.output().find("Received end message\n"), std::string::npos);
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// The ready message waits for room in a full reply queue while the master is there to make it, and
// no longer once it has gone: killed while the program waits, or gone before it started.
TEST(DmdSlave, TheReadyMessageWaitsForRoomOnlyWhileTheMasterIsThere) {
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    // Fills the reply queue to capacity with WINDOW_RECTANGLE messages, so the ready message has
    // no room.
    auto fill_replies = [](MASTER& master) {
        const SLAVE_MESSAGE filler = slave_message_make(SLAVE_MESSAGE_TYPE::WINDOW_RECTANGLE);
        std::string error;
        for (unsigned i = 0; i < SLAVE_REPLY_QUEUE_CAPACITY; ++i)
            ASSERT_EQ(master.replies->try_send(&filler, sizeof filler, &error), SLAVE_QUEUE::OK) << error;
    };
    {
        MASTER master;
        // Filled before start(), so the very first send of the ready message meets a full queue.
        fill_replies(master);
        master.start({"m392"});
        ASSERT_TRUE(master.output_shows("Sending slave ready message\n"));
        // Several of its half-second tries go by: it still waits.
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(master.wait_exit(0ms), -1) << master.output();
        // Room made: the ready message comes behind the others.
        SLAVE_MESSAGE message{};
        std::size_t received = 0;
        std::string error;
        // Drains every filler, making room; the ready message is the next reply.
        for (unsigned i = 0; i < SLAVE_REPLY_QUEUE_CAPACITY; ++i)
            ASSERT_EQ(master.replies->timed_receive(&message, sizeof message, &received, 10000, &error), SLAVE_QUEUE::OK);
        ASSERT_TRUE(master.receive_ready()) << master.output();
        // Then it serves its master as ever.
        master.send_end();
        ASSERT_EQ(master.wait_exit(), 0) << master.output();
    }
    {
        MASTER master;
        fill_replies(master);
        master.start({"m392"}, "", {}, true);
        ASSERT_TRUE(master.output_shows("Sending slave ready message\n"));
        // Killed while the program is still waiting to send ready, before it has touched the
        // display.
        master.kill_middle();
        EXPECT_EQ(master.wait_exit(5s), 0) << master.output();
        EXPECT_NE(master.output().find("The master has gone, ending\n"), std::string::npos) << master.output();
        EXPECT_EQ(master.output().find("pindmd"), std::string::npos) << "it never got as far as the display";
    }
    {
        pid_t gone = ::fork();
        ASSERT_GE(gone, 0);
        if (gone == 0) ::_exit(0);
        ::waitpid(gone, nullptr, 0);
        MASTER master;
        fill_replies(master);
        master.start({"m392"}, "", {std::string(SLAVE_MASTER_PID_VARIABLE) + "=" + std::to_string(gone)});
        EXPECT_EQ(master.wait_exit(5s), 0) << master.output();
        // With the master's pid already gone, the program ends after the ready attempt, with no
        // device lines at all.
        EXPECT_EQ(master.output(), "Message size 392\nSending slave ready message\nThe master has gone, ending\n");
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace
