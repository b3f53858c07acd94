#pragma once
// A private temporary directory per test, removed with everything in it afterwards.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace quorvex_test {

class TempDir {
public:
    TempDir() {
        const char* root = std::getenv("QUORVEX_TEST_TMP");
        std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "qtest-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        path_ = made ? made : pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points the writable directory at a temporary one for the life of the object.
class ScopedDataHome {
public:
    explicit ScopedDataHome(const std::string& dir) {
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            had_ = true;
            old_ = old;
        }
        ::setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
    ~ScopedDataHome() {
        if (had_) ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }

private:
    bool had_ = false;
    std::string old_;
};

}  // namespace quorvex_test
