// Files the player or a pack can replace are opened without blocking, and only when regular.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/platform/CCRegularFile.h"
#include "tests/support/TempDir.h"
#include "tests/support/fifo_guard.h"

namespace {

// Reads the file back independently of openRegularFile to see what the writes left.
std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RegularFile, OpensRegularFilesInEveryModeAsFopenWould) {
    quorvex_test::TempDir dir;
    const std::string path = dir.file("plain.txt");
    // wb creates the file, then a appends to it, giving "onetwo".
    FILE* file = q2d::platform::openRegularFile(path, "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("one", file);
    std::fclose(file);
    file = q2d::platform::openRegularFile(path, "a");
    ASSERT_NE(file, nullptr);
    std::fputs("two", file);
    std::fclose(file);
    EXPECT_EQ(contents(path), "onetwo");

    file = q2d::platform::openRegularFile(path, "rb");
    ASSERT_NE(file, nullptr);
    char buffer[8] = {};
    // Only the six bytes "onetwo" come back into the eight-byte buffer.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file), 6u);
    std::fclose(file);

    file = q2d::platform::openRegularFile(path, "r+b");
    ASSERT_NE(file, nullptr);
    // r+b opens at the start without truncating, so "ON" overwrites the first two bytes.
    std::fputs("ON", file);
    std::fclose(file);
    EXPECT_EQ(contents(path), "ONetwo");

    errno = 0;
    // x asks for exclusive creation: the existing file is refused with EEXIST and left untouched.
    EXPECT_EQ(q2d::platform::openRegularFile(path, "wbx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(contents(path), "ONetwo");
    errno = 0;
    // A missing file gives ENOENT, as fopen would.
    EXPECT_EQ(q2d::platform::openRegularFile(dir.file("none"), "rb"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST(RegularFile, RefusesAFolderAndANamedPipeAtOnceByName) {
    quorvex_test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    testing::internal::CaptureStdout();
    errno = 0;
    EXPECT_EQ(q2d::platform::openRegularFile(dir.file("folder"), "rb"), nullptr);
    EXPECT_EQ(errno, EISDIR);
    // The refusal is logged on standard output with the path named.
    EXPECT_NE(testing::internal::GetCapturedStdout().find(dir.file("folder")), std::string::npos);

    const std::string pipe = dir.file("pipe.wav");
    ASSERT_TRUE(quorvex_test::make_fifo(pipe));
    for (const char* mode : {"rb", "r+b", "wb", "ab"}) {
        // A non-null sentinel tells a call that never ran apart from one that returned null.
        FILE* opened = reinterpret_cast<FILE*>(1);
        testing::internal::CaptureStdout();
        EXPECT_TRUE(quorvex_test::returns_without_blocking(
            pipe, [&] { opened = q2d::platform::openRegularFile(pipe, mode); }))
            << mode;
        const std::string logged = testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened, nullptr) << mode;
        // Closes only a real stream, never the sentinel.
        if (opened != nullptr && opened != reinterpret_cast<FILE*>(1)) std::fclose(opened);
        // With no reader a pipe can't even be opened for writing; the others are named in the log.
        if (mode[0] == 'r') {
            EXPECT_NE(logged.find(pipe), std::string::npos) << mode << logged;
        }
    }
    // A writer may still be pointed at a device.
    FILE* device = q2d::platform::openRegularFile("/dev/null", "wb");
    ASSERT_NE(device, nullptr);
    std::fclose(device);
    // A device accepted for writing is still refused for reading.
    EXPECT_EQ(q2d::platform::openRegularFile("/dev/null", "rb"), nullptr);
}

}  // namespace
