#pragma once
// What a test that plays the real program gives it to start straight into the game, as a player
// starts it with the quick-start option once a resolution of the default view (the one the build
// draws) is chosen and installed. The first run's graphics preset is left to the game scene.
#include <filesystem>
#include <string>
#include <system_error>

namespace quorvex_test {

constexpr const char* kQuickStartOption = "q";

// Settings lines (children of "userDefaultRoot") for the program at that path; none when the
// build installed no resolution of the default view beside it.
inline std::string quick_start_settings(const std::string& program) {
    namespace fs = std::filesystem;
    const fs::path view = fs::path(program).parent_path() / "extra_data" / "vorlaskin" / "low";
    std::error_code error;
    for (fs::directory_iterator it(view, error), end; !error && it != end; it.increment(error)) {
        if (!fs::is_regular_file(it->path() / "installed", error)) continue;
        const std::string name = it->path().filename().string();
        return "    <graphics_view_resolution_name_low>" + name + "</graphics_view_resolution_name_low>\n";
    }
    return {};
}

}  // namespace quorvex_test
