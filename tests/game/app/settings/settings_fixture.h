#pragma once
// Shared by the settings tests: a private writable folder per test, and a settings store that can
// be restarted as a new run of the program would find it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "game/app/settings/game_config.h"
#include "tests/support/TempDir.h"

namespace settings_test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline unsigned permissions(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest() : data_home_(data_.path()) {}

    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        GAME_CONFIG::set_sound_format_probe(nullptr);
    }
    void TearDown() override {
        q2d::CCUserDefault::purgeSharedUserDefault();
        q2d::CCFileUtils::purgeFileUtils();
        GAME_CONFIG::reset_process_state();
        GAME_CONFIG::set_sound_format_probe(nullptr);
    }

    // As at the next start of the program: the store forgets its caches and reads the file again.
    void restart() {
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
    }
    std::string writable() const { return data_.path() + "/Quorvex/"; }
    std::string settings_path() const { return writable() + "UserDefault.xml"; }
    std::string settings_text() const { return read_file(settings_path()); }
    bool file_has_key(const std::string& key) const {
        return settings_text().find("<" + key + ">") != std::string::npos;
    }
    // A settings file as a player might have edited it, read by a fresh store.
    void store_text(const std::string& key, const std::string& text) {
        q2d::CCUserDefault::sharedUserDefault()->setStringForKey(key, text);
        restart();
    }

    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
};

}  // namespace settings_test
