// The master's start path with option d naming the display slave program: the built program is
// started as the "dmd" slave, answers READY, shows the frames on the (stand-in) USB display and
// ends on END with exit code 0.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "game/presentation/slaves/slave_manager.h"
#include "tests/support/TempDir.h"

namespace {

class SCOPED_ENVIRONMENT {
public:
    SCOPED_ENVIRONMENT(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~SCOPED_ENVIRONMENT() {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(DmdSlaveProgram, StartedAsTheDisplaySlaveItShowsTheFramesAndEndsOnEnd) {
    quorvex_test::TempDir dir;
    quorvex_test::ScopedDataHome home(dir.path());
    const std::string record = dir.file("usb.bin");
    SCOPED_ENVIRONMENT prefix("QUORVEX_QUEUE_PREFIX", "dmdp" + std::to_string(::getpid()) + "_");
    // The USB display is played by a stand-in loaded in front of libusb in the started program.
    SCOPED_ENVIRONMENT preload("LD_PRELOAD", QUORVEX_FAKE_USB_LIBRARY);
    SCOPED_ENVIRONMENT usb_record("QUORVEX_FAKE_USB_RECORD", record);
    SCOPED_ENVIRONMENT asan("ASAN_OPTIONS", "verify_asan_link_order=0");
    const std::filesystem::path program(QUORVEX_DMD_SLAVE_PROGRAM);
    SLAVE::set_program_folder(program.parent_path().string() + "/");

    // Both the master's log and the program's lines land on standard output.
    testing::internal::CaptureStdout();
    bool ended = false;
    const int sent = 5;
    {
        SLAVE_WITH_DOT_MATRIX_DISPLAY slave(SLAVE_NAME_DMD, program.filename().string());
        EXPECT_EQ(slave.start_arguments()[3], "m392");
        slave.start();
        EXPECT_TRUE(slave.is_ready());
        const std::vector<std::uint8_t> frame(DOT_MATRIX_DISPLAY_FRAME_SIZE, 15);
        for (int i = 0; i < sent; ++i) {
            slave.send_dot_matrix_display_frame(frame.data());
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_TRUE(slave.send_end(1000));
        ended = slave.wait_for_exit(10000);
        if (!ended) slave.signal(SIGKILL, "test");
        slave.wait_for_exit(-1);
        slave.remove_queue_names();
    }
    SLAVE::set_program_folder("");
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ended);
    for (const char* line : {"Message size 392\n", "Sending slave ready message\n", "pindmd interface claimed\n",
                             "Received end message\n", "Slave 'dmd' ended with exit code 0"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << " missing from:\n" << output;
    }

    // Each packet: product id, endpoint, size, time-out, then the header and four full planes.
    std::ifstream in(record, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t packet_record = 16 + 2052;
    ASSERT_EQ(bytes.size() % packet_record, 0u);
    const std::size_t packets = bytes.size() / packet_record;
    // A frame may be dropped on a full queue, never changed.
    EXPECT_GE(packets, 1u);
    EXPECT_LE(packets, static_cast<std::size_t>(sent));
    for (std::size_t p = 0; p < packets; ++p) {
        const std::string packet = bytes.substr(p * packet_record + 16, 2052);
        EXPECT_EQ(packet.substr(0, 4), std::string("\x81\xC3\xE7\x00", 4));
        EXPECT_EQ(packet.substr(4), std::string(2048, '\xFF'));
    }
}

}  // namespace
