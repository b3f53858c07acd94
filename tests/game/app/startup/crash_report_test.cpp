// A process that crashes under the guard ends with status 1 and leaves exactly one private report
// with the signal and a backtrace.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/app/startup/crash_report.h"
#include "tests/support/TempDir.h"
#include "tests/support/read_file.h"

namespace {

namespace fs = std::filesystem;
using quorvex_test::read_file;

// Writes to a read-only page: a real fault that no sanitizer reports first.
[[gnu::noinline]] void crash_by_writing_read_only_memory() {
    // A single anonymous page mapped read-only. Writing to it is a permission fault on a mapped
    // page, which is why the report below shows code 2 (SEGV_ACCERR).
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

[[gnu::noinline]] void throw_something() { throw std::runtime_error("the flipper came off"); }

// Nothing catches it: the exception leaves a function that must not throw.
void crash_by_throwing() noexcept { throw_something(); }

// TMPDIR points the guard at the test's own folder, where reports_in looks under "Quorvex". No
// message box is shown, so the child cannot block. The guard must be installed before the crash.
void guard_and(void (*crash)(), const std::string& temporary) {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    CRASH_GUARD_OPTIONS options;
    options.show_message_box = false;
    crash_guard_install(options);
    crash();
}

// Lists every entry, not only ".dmp" files, so a stray file also breaks the one-report count. It
// is empty when the folder was never made, as in the refusal tests.
std::vector<fs::path> reports_in(const std::string& temporary) {
    std::vector<fs::path> reports;
    const fs::path folder = fs::path(temporary) / "Quorvex";
    if (!fs::exists(folder)) return reports;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        reports.push_back(entry.path());
    }
    return reports;
}

// The crashing child is forked where the statement stands, so it shares the test's folders.
class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
};

TEST_F(CrashReportTest, AFaultWritesOnePrivateReportAndEndsWithOne) {
    quorvex_test::TempDir temporary;
    // Exit code 1 and this stderr text are checked. The file name pattern is the one
    // crash_report_file_name builds: version, date, time and two ids.
    EXPECT_EXIT(guard_and(&crash_by_writing_read_only_memory, temporary.path()), ::testing::ExitedWithCode(1),
                "Quorvex has crashed: invalid memory access \\(SIGSEGV\\)\\.\n\nA crash dump has been written to .*/Quorvex/"
                "[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+-[0-9]{8}-[0-9]{6}-[0-9]+-[0-9]+\\.dmp");

    const std::vector<fs::path> reports = reports_in(temporary.path());
    ASSERT_EQ(reports.size(), 1u);
    struct stat folder_info {};
    ASSERT_EQ(::stat(reports[0].parent_path().c_str(), &folder_info), 0);
    // The folder is open only to its owner, and the report (below) is readable and writable only
    // by its owner.
    EXPECT_EQ(folder_info.st_mode & 0777, 0700u);
    struct stat report_info {};
    ASSERT_EQ(::stat(reports[0].c_str(), &report_info), 0);
    EXPECT_EQ(report_info.st_mode & 0777, 0600u);

    const std::string report = read_file(reports[0]);
    EXPECT_NE(report.find("Quorvex crash report"), std::string::npos);
    EXPECT_NE(report.find("Signal: 11 SIGSEGV (invalid memory access), code 2, address 0x"), std::string::npos)
        << report.substr(0, 400);
    // A backtrace of several frames in this program, then the memory map to place them.
    const size_t backtrace = report.find("Backtrace:\n");
    const size_t memory_map = report.find("Memory map:\n");
    ASSERT_NE(backtrace, std::string::npos);
    ASSERT_NE(memory_map, std::string::npos);
    const std::string frames = report.substr(backtrace, memory_map - backtrace);
    size_t own_frames = 0;
    // Each match moves the search on by one character, so every frame is counted once.
    for (size_t at = frames.find("test_game_startup("); at != std::string::npos;
         at = frames.find("test_game_startup(", at + 1)) {
        ++own_frames;
    }
    EXPECT_GE(own_frames, 3u) << frames;
    // Searching from memory_map's offset finds the program's name in the map section itself, not
    // in the backtrace.
    EXPECT_NE(report.find("test_game_startup", memory_map), std::string::npos);
}

TEST_F(CrashReportTest, AnUncaughtExceptionIsReportedWithItsText) {
    quorvex_test::TempDir temporary;
    EXPECT_EXIT(guard_and(&crash_by_throwing, temporary.path()), ::testing::ExitedWithCode(1),
                "An unhandled exception has occurred\\.\n\nA crash dump has been written to");
    const std::vector<fs::path> reports = reports_in(temporary.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = read_file(reports[0]);
    // The exception leaves a noexcept function, so std::terminate runs, which aborts the process
    // with SIGABRT from inside it.
    EXPECT_NE(report.find("Signal: 6 SIGABRT (abort), raised by the program itself\n"), std::string::npos) << report;
    EXPECT_NE(report.find("Uncaught exception: the flipper came off"), std::string::npos);
}

// Another user's folder (or a link planted in its place) is never written into; the player is
// still told, without a path.
TEST_F(CrashReportTest, AFolderThatIsALinkIsRefused) {
    quorvex_test::TempDir temporary;
    quorvex_test::TempDir elsewhere;
    // The report folder's name is taken by a link to another directory.
    fs::create_directory_symlink(elsewhere.path(), fs::path(temporary.path()) / "Quorvex");
    // The message ends right after the blank line: no path is given.
    EXPECT_EXIT(guard_and(&crash_by_writing_read_only_memory, temporary.path()), ::testing::ExitedWithCode(1),
                "Quorvex has crashed: invalid memory access \\(SIGSEGV\\)\\.\n\n$");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

// A folder of another user in our folder's place (on a shared temporary directory) is never
// written into: its owner could read the report or plant a file there.
TEST_F(CrashReportTest, AFolderOwnedByAnotherUserIsRefused) {
    quorvex_test::TempDir temporary;
    const fs::path folder = fs::path(temporary.path()) / "Quorvex";
    fs::create_directory(folder);
    // Handing the folder to uid 65534 needs root, so other users skip the test.
    if (::chown(folder.c_str(), 65534, 65534) != 0) {
        GTEST_SKIP() << "only root can give the folder to another user here";
    }
    ::chmod(folder.c_str(), 0777);
    EXPECT_EXIT(guard_and(&crash_by_writing_read_only_memory, temporary.path()), ::testing::ExitedWithCode(1),
                "Quorvex has crashed: invalid memory access \\(SIGSEGV\\)\\.\n\n$");
    EXPECT_TRUE(fs::is_empty(folder));
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    // The guard left the foreign folder's owner and mode as they were.
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_mode & 0777, 0777u);
}

// A helper process sends the signal and waits to be reaped, so the guarded process sees its id.
void guard_and_be_sent(int signal_number, const std::string& temporary, const std::string& sender_file) {
    ::setenv("TMPDIR", temporary.c_str(), 1);
    CRASH_GUARD_OPTIONS options;
    crash_guard_install(options);
    // Taken before the fork, so the child signals the guarded process and not itself.
    const pid_t target = ::getpid();
    const pid_t sender = ::fork();
    if (sender == 0) {
        // The child writes its own pid so the test can check that the report names the sender.
        std::ofstream(sender_file) << ::getpid();
        ::kill(target, signal_number);
        ::_exit(0);
    }
    // Waits until the signal arrives, at which point the guard ends the process with status 1.
    for (;;) ::pause();
}

TEST_F(CrashReportTest, ASignalSentByAnotherProcessIsNamedWithItsSenderAndNoAddress) {
    quorvex_test::TempDir temporary;
    quorvex_test::TempDir scratch;
    const std::string sender_file = scratch.file("sender");
    EXPECT_EXIT(guard_and_be_sent(SIGSEGV, temporary.path(), sender_file), ::testing::ExitedWithCode(1),
                "Quorvex was stopped by a SIGSEGV signal sent by process [0-9]+\\.\n\nA crash dump has been written to");
    const std::vector<fs::path> reports = reports_in(temporary.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string report = read_file(reports[0]);
    const std::string sender = read_file(sender_file);
    EXPECT_NE(report.find("Signal: 11 SIGSEGV (invalid memory access), sent by process " + sender + "\n"),
              std::string::npos)
        << report.substr(0, 400);
    // A signal sent with kill carries no fault address, so none is written.
    EXPECT_EQ(report.find("address 0x"), std::string::npos);
}

TEST(CrashReportDemangle, NamesBecomeReadableAndTheRestStays) {
    quorvex_test::TempDir folder;
    const std::string path = folder.file("report.dmp");
    const std::string raw =
        "Signal: 11 SIGSEGV (invalid memory access), code 1, address 0x10\n"
        "Backtrace:\n"
        "/opt/Quorvex(_ZN3q2d8CCObject7releaseEv+0x1a) [0x55aa]\n"
        "/opt/Quorvex(+0x1234) [0x55bb]\n"
        "/opt/Quorvex(_Zbroken+0x2) [0x55cc]\n";
    std::ofstream(path) << raw;
    // Rewrites the report in place. Only the mangled name that can be read is replaced; the
    // "+0x1234" frame and "_Zbroken" stay as they were.
    ASSERT_TRUE(crash_report_demangle(path.c_str()));
    EXPECT_EQ(read_file(path),
              "Signal: 11 SIGSEGV (invalid memory access), code 1, address 0x10\n"
              "Backtrace:\n"
              "/opt/Quorvex(q2d::CCObject::release()+0x1a) [0x55aa]\n"
              "/opt/Quorvex(+0x1234) [0x55bb]\n"
              "/opt/Quorvex(_Zbroken+0x2) [0x55cc]\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // Whatever mode the ofstream gave the file, the rewritten report is readable only by its
    // owner.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(CrashReportDemangle, AFailedRewriteKeepsTheRawReport) {
    quorvex_test::TempDir folder;
    const std::string path = folder.file("report.dmp");
    const std::string raw = "/opt/Quorvex(_ZN3q2d8CCObject7releaseEv+0x1a) [0x55aa]\n";
    std::ofstream(path) << raw;
    // A leftover in the temporary file's place makes the rewrite fail.
    fs::create_directory(path + ".tmp");
    // Fails, and the raw report is kept unchanged.
    EXPECT_FALSE(crash_report_demangle(path.c_str()));
    EXPECT_EQ(read_file(path), raw);
    // A missing report is also a failure, not a crash.
    EXPECT_FALSE(crash_report_demangle(folder.file("missing.dmp").c_str()));
}

TEST(CrashReportName, VersionTimeAndIds) {
    char name[128];
    // Version, then year-month-day, then hour-minute-second, then the two ids, each part joined by
    // "-".
    crash_report_file_name(name, sizeof(name), 2024, 1, 31, 23, 59, 5, 4242, 4243);
    EXPECT_STREQ(name, "1.0.0.0-20240131-235905-4242-4243.dmp");
    char small[8];
    crash_report_file_name(small, sizeof(small), 2024, 1, 31, 23, 59, 5, 4242, 4243);
    EXPECT_STREQ(small, "1.0.0.0");
}

}  // namespace
