#pragma once
// Shared set-up of the file-area tests: a private writable folder and scratch folder per test,
// and fresh file utilities, settings store and autorelease pool.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "tests/support/TempDir.h"

namespace quorvex_test {

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline unsigned permissions(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// What the engine logged while the call ran.
inline std::string captureLog(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

class FilesTest : public ::testing::Test {
protected:
    FilesTest() : dataHome_(data_.path()) {}

    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        q2d::CCPoolManager::sharedPoolManager()->push();
    }

    void TearDown() override {
        q2d::CCUserDefault::purgeSharedUserDefault();
        q2d::CCFileUtils::purgeFileUtils();
        q2d::CCPoolManager::purgePoolManager();
    }

    q2d::CCFileUtils* utils() { return q2d::CCFileUtils::sharedFileUtils(); }
    // The writable folder of this test.
    std::string writable() const { return data_.path() + "/Quorvex/"; }
    // A scratch folder of this test, with a file name appended.
    std::string scratch(const std::string& name = std::string()) const { return scratch_.path() + "/" + name; }

    TempDir data_;
    TempDir scratch_;
    ScopedDataHome dataHome_;
};

}  // namespace quorvex_test
