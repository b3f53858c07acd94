/*
 * Checks the engine log: nothing logged before CCCreateLogFile reaches the file, the folder and
 * file are owner-only, and each creation starts the file afresh. Message text is copied without
 * its percent signs being expanded again, and long messages are cut. Two threads' lines stay
 * whole, CCMessageBox goes through the installed handler, and CCLogError also reaches standard
 * error. The fixture gives each test a temporary data home and sets the subdirectory, so
 * CCLogFilePath resolves inside that folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <sys/stat.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCPlatformPaths.h"
#include "tests/support/TempDir.h"

using namespace q2d;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class LogTest : public ::testing::Test {
protected:
    // Declared before home because members are built in declaration order and ScopedDataHome takes
    // this folder's path.
    quorvex_test::TempDir dir;
    quorvex_test::ScopedDataHome home{dir.path()};
    void SetUp() override { platform::setApplicationDataSubdirectory("Quorvex"); }
};

}  // namespace

TEST_F(LogTest, LinesBeforeTheFileExistsStayOutOfIt) {
    CCLog("before %d", 1);
    CCCreateLogFile("QuorvexLog.txt");
    CCLog("after %d", 2);
    std::string path = CCLogFilePath();
    EXPECT_EQ(path, dir.path() + "/Quorvex/QuorvexLog.txt");
    EXPECT_EQ(readFile(path), "after 2\n");

    struct stat st {};
    ASSERT_EQ(::stat((dir.path() + "/Quorvex").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LogTest, TheLogFileIsPrivate) {
    ::umask(0022);
    // Under umask 0022 a plainly created file would get 0644, so 0600 shows the mode is set
    // owner-only rather than left to the umask.
    CCCreateLogFile("QuorvexLog.txt");
    CCLog("private");
    struct stat st {};
    ASSERT_EQ(::stat(CCLogFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(LogTest, EachRunStartsANewFile) {
    CCCreateLogFile("QuorvexLog.txt");
    CCLog("first run");
    CCCreateLogFile("QuorvexLog.txt");
    CCLog("second run");
    EXPECT_EQ(readFile(CCLogFilePath()), "second run\n");
}

TEST_F(LogTest, PercentSignsInTheTextAreWrittenAsTheyStand) {
    CCCreateLogFile("QuorvexLog.txt");
    // The text comes in as a %s argument; its own % sequences are copied as they stand, not
    // formatted again.
    CCLog("%s", "100%s done %d");
    CCLogf("%s", "piece %n");
    CCLogToFile("%s", "|file only %x|");
    // CCLogf and CCLogToFile add no newline; only CCLog ends its line.
    EXPECT_EQ(readFile(CCLogFilePath()), "100%s done %d\npiece %n|file only %x|");
}

TEST_F(LogTest, AnOverlongMessageIsCutNotOverrun) {
    CCCreateLogFile("QuorvexLog.txt");
    std::string longText(kMaxLogLength + 500, 'x');
    CCLog("%s", longText.c_str());
    std::string written = readFile(CCLogFilePath());
    // kMaxLogLength characters of text plus the newline CCLog appends after cutting.
    ASSERT_EQ(written.size(), static_cast<size_t>(kMaxLogLength) + 1);
    EXPECT_EQ(written.back(), '\n');
}

TEST_F(LogTest, LinesFromTwoThreadsNeverInterleave) {
    CCCreateLogFile("QuorvexLog.txt");
    const int kLines = 1000;
    auto writer = [&](char tag) {
        // Every line has the same length, so a torn or mixed line fails the parse or the length
        // check below.
        for (int i = 0; i < kLines; ++i) CCLog("thread %c line %04d %s", tag, i, "abcdefghijklmnopqrstuvwxyz");
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();

    std::istringstream lines(readFile(CCLogFilePath()));
    std::set<std::string> seen;
    std::string line;
    while (std::getline(lines, line)) {
        char tag = 0;
        int number = -1;
        char rest[64] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "thread %c line %d %63s", &tag, &number, rest), 3) << line;
        ASSERT_STREQ(rest, "abcdefghijklmnopqrstuvwxyz") << line;
        ASSERT_EQ(line.size(), std::string("thread A line 0000 abcdefghijklmnopqrstuvwxyz").size()) << line;
        seen.insert(line);
    }
    // Tag and number make each line unique, so 2000 distinct lines mean none was lost.
    EXPECT_EQ(seen.size(), static_cast<size_t>(2 * kLines));
}

TEST_F(LogTest, MessageBoxGoesThroughTheInstalledHandler) {
    // Static because the lambda captures nothing and still has to hand the text back.
    static std::string got;
    CCSetMessageBoxHandler([](const char* message, const char* title) { got = std::string(title) + "|" + message; });
    CCMessageBox("Crash report written", "Quorvex");
    CCSetMessageBoxHandler(nullptr);
    EXPECT_EQ(got, "Quorvex|Crash report written");
}

TEST_F(LogTest, ErrorsAlsoReachStandardError) {
    CCCreateLogFile("QuorvexLog.txt");
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    CCLog("routine %d", 1);
    CCLogError("went wrong %d", 2);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "routine 1\nwent wrong 2\n");
    EXPECT_EQ(err, "went wrong 2\n");
    EXPECT_EQ(readFile(CCLogFilePath()), "routine 1\nwent wrong 2\n");
}
