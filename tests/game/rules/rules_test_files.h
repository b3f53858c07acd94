#pragma once
// Where the rules' tests find what the build made: the generated data root, the build tree's
// programs, and the scripted games beside the tests.
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace rules_test {

#ifdef QUORVEX_DATA_DIR
inline const std::string data_root = QUORVEX_DATA_DIR;
#else
inline const std::string data_root;
#endif

// The build tree: test programs live in its tests/ folder.
inline std::filesystem::path build_dir() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    self[length] = '\0';
    return std::filesystem::path(self).parent_path().parent_path();
}

#ifdef RULES_GAMES_DIR
// A scripted game's text.
inline std::string read_game(const std::string& name) {
    std::ifstream in(std::string(RULES_GAMES_DIR) + "/" + name + ".game", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
#endif

}  // namespace rules_test
