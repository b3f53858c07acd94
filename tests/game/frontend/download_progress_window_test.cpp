// The download popup's figures as the player reads them, on screen: the main menu entered with a
// pack to fetch, frames drawn into a real GL window, the popup's label read after every frame.
// While the project's download server draws the pack (its generator a stand-in whose pace halves
// half way) the share rises and the time left never climbs by more than a tenth between two
// readings; while a slow test server sends the pack, the speed shown is above zero and the time
// left does not climb either. Both servers are started by the test.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/network/CCHttpClient.h"
#include "engine/nodes/CCScene.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/start_flow_scenes.h"
#include "tests/engine/network/network_test_support.h"
#include "tests/game/frontend/menu_flow_fixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"

namespace {

namespace download_progress_window {

namespace fs = std::filesystem;

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "1 minutes 20 seconds" and the like, in seconds; -1 when the text is none of them.
long long seconds_of(const std::string& line) {
    static const std::regex forms[] = {
        std::regex("^([0-9]+) days ([0-9]+) hours$"), std::regex("^([0-9]+) hours ([0-9]+) minutes$"),
        std::regex("^([0-9]+) minutes ([0-9]+) seconds$"), std::regex("^([0-9]+) seconds$")};
    static const long long units[][2] = {{86400, 3600}, {3600, 60}, {60, 1}, {1, 0}};
    std::smatch m;
    for (int i = 0; i < 4; ++i) {
        if (!std::regex_match(line, m, forms[i])) continue;
        return std::stoll(m[1]) * units[i][0] + (m.size() > 2 && m[2].matched ? std::stoll(m[2]) * units[i][1] : 0);
    }
    return -1;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One reading of the popup's progress label.
struct READING {
    std::string text;
    double share = -1;        // percent done
    double speed = -1;        // bytes a second; -1 when not shown
    long long seconds_left = -1;
};

READING preparing_reading(const std::string& text) {
    READING r;
    r.text = text;
    const std::vector<std::string> lines = lines_of(text);
    std::smatch m;
    static const std::regex share("^Preparing graphics: ([0-9]+)%$");
    if (!lines.empty() && std::regex_match(lines[0], m, share)) r.share = std::stod(m[1]);
    if (lines.size() > 1) r.seconds_left = seconds_of(lines[1]);
    return r;
}

READING transfer_reading(const std::string& text) {
    READING r;
    r.text = text;
    const std::vector<std::string> lines = lines_of(text);
    std::smatch m;
    static const std::regex first("^([0-9.]+) of ([0-9.]+) MB \\(([0-9]+)%\\)$");
    static const std::regex speed("^([0-9.]+) (KB|MB)/S$");
    if (lines.empty() || !std::regex_match(lines[0], m, first)) return r;
    r.share = std::stod(m[3]);
    if (lines.size() > 1 && std::regex_match(lines[1], m, speed)) {
        r.speed = std::stod(m[1]) * (m[2] == "KB" ? 1024.0 : 1048576.0);
    }
    if (lines.size() > 2) r.seconds_left = seconds_of(lines[2]);
    return r;
}

// Between two readings while the work went on, the time left rises by at most a tenth.
void expect_time_left_never_climbs(const std::vector<READING>& readings) {
    const READING* last = nullptr;
    for (const READING& r : readings) {
        if (r.seconds_left < 0) continue;
        if (last != nullptr && r.share > last->share) {
            EXPECT_LE(double(r.seconds_left), double(last->seconds_left) * 1.1)
                << "from \"" << last->text << "\" to \"" << r.text << "\"";
        }
        last = &r;
    }
}

class DownloadProgressWindowTest : public frontend_test::MenuFlowTest {
protected:

    // Frames of the main menu, drawn, until the condition holds; `each` reads every frame.
    bool frames_until(const std::function<bool()>& done, const std::function<void()>& each, int seconds = 120) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            director->drawScene(1.0f / 60);
            q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
            each();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The popup's progress label (the second from the top, under the cancel button), or "".
    std::string progress_text() {
        std::shared_ptr<UI_POPUP> popup = VIEW_MANAGER::instance()->popup();
        if (!popup || popup->get_panel() == nullptr || popup->get_panel()->getChildren() == nullptr) return "";
        q2d::CCArray* children = popup->get_panel()->getChildren();
        std::vector<std::string> labels;
        for (unsigned i = 0; i < children->count(); ++i) {
            if (auto* label = dynamic_cast<q2d::CCLabelTTF*>(children->objectAtIndex(i))) labels.push_back(label->getString());
        }
        // Added bottom-up: the cancel button, the progress label, the resolution and the title.
        return labels.size() == 3 ? labels[0] : "";
    }

    // Enters the main menu, which fetches the chosen view's pack, and reads the popup until the
    // pack is installed.
    std::vector<std::string> enter_and_read(const char* view, const std::string& pack, const std::string& log_path) {
        std::vector<std::string> texts;
        director->runWithScene(MAIN_MENU_SCENE::create_scene());
        MAIN_MENU_SCENE* menu = nullptr;
        auto read = [&] {
            const std::string text = progress_text();
            if (!text.empty() && (texts.empty() || texts.back() != text)) texts.push_back(text);
        };
        EXPECT_TRUE(frames_until(
            [&] {
                menu = dynamic_cast<MAIN_MENU_SCENE*>(
                    director->getRunningScene() != nullptr && director->getRunningScene()->getChildren() != nullptr
                        ? director->getRunningScene()->getChildren()->objectAtIndex(0)
                        : nullptr);
                return menu != nullptr && VIEW_MANAGER::instance()->is_downloading();
            },
            read))
            << file_text(log_path);
        EXPECT_TRUE(frames_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }, read))
            << file_text(log_path);
        EXPECT_TRUE(fs::is_regular_file(views_folder() + "/" + view + "/" + pack + "/installed")) << file_text(log_path);
        return texts;
    }

};

TEST_F(DownloadProgressWindowTest, WhileTheServerDrawsThePackTheShareRisesAndTheTimeLeftDoesNotClimb) {
    // Fifty steps of two percent: a quarter of a second each, then half a second from half way.
    std::string percents, pauses;
    for (int i = 1; i <= 50; ++i) {
        percents += (i > 1 ? "," : "") + std::to_string(2 * i);
        pauses += std::string(i > 1 ? "," : "") + (i <= 25 ? "0.25" : "0.5");
    }
    ::setenv("STAND_IN_TABLEART_PERCENTS", percents.c_str(), 1);
    ::setenv("STAND_IN_TABLEART_PAUSES", pauses.c_str(), 1);
    quorvex_test::TempDir packs;
    quorvex_test::ServerProcess server;
    const bool started = server.start({"python3", QUORVEX_PACK_SERVER, "--packs", packs.path(), "--port-file",
                                       packs.file("port"), "--quiet", "--draw", QUORVEX_STAND_IN_TABLEART, "--layout",
                                       "layout", "--art", "art", "--drawn", packs.file("drawn"), "--height", "64"},
                                      packs.file("server"), packs.file("port"), 60.0);
    ::unsetenv("STAND_IN_TABLEART_PERCENTS");
    ::unsetenv("STAND_IN_TABLEART_PAUSES");
    ASSERT_TRUE(started) << file_text(packs.file("server.err"));
    ::setenv("QUORVEX_DOWNLOAD_SERVER", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    GAME_CONFIG::set_default_graphics_detail_preset_has_been_set(true);
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_HIGH);

    std::vector<READING> readings;
    for (const std::string& text : enter_and_read("high", "64_64_256", packs.file("server.err"))) {
        const READING r = preparing_reading(text);
        if (r.share >= 0) readings.push_back(r);
    }
    // The popup asks again about once a second.
    ASSERT_GE(readings.size(), 10u) << "the share grows in small steps";
    int with_time_left = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(readings[i].share, readings[i - 1].share) << readings[i].text;
        }
        if (std::getenv("QUORVEX_SHOW_READINGS") != nullptr) std::printf("%s\n--\n", readings[i].text.c_str());
        if (readings[i].seconds_left >= 0) ++with_time_left;
    }
    EXPECT_GE(with_time_left, 8) << "the time left is shown while the pack is drawn";
    expect_time_left_never_climbs(readings);
}

TEST_F(DownloadProgressWindowTest, WhileASlowServerSendsThePackTheSpeedIsAboveZero) {
    quorvex_test::TempDir served;
    const std::string pack = frontend_test::kPack;
    fs::create_directories(served.file("t/low"));
    fs::create_directories(served.file("t/sorvane/gfx/vorlaskin"));
    // About 900 kB that do not compress, at 150 kB a second: six seconds of transfer.
    const pid_t zip = quorvex_test::start_child(
        {"python3", "-c",
         "import os, sys, zipfile\n"
         "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
         "    z.writestr('table.txt', 'the table')\n"
         "    z.writestr('noise.bin', os.urandom(900000))\n",
         served.file("t/low/" + pack + ".zip")},
        {"", "", served.file("zip.err")});
    ASSERT_GT(zip, 0);
    ASSERT_EQ(quorvex_test::wait_for_exit(zip, 60.0), 0) << file_text(served.file("zip.err"));
    network_test::TestServer server;
    ASSERT_TRUE(server.start(served.path(), "server", "", "", {"--root", served.path()}));
    std::ofstream(served.file("t/sorvane/gfx/vorlaskin/resolution_data3.json"))
        << "{\"base_url\": \"" << server.url("/files/rate=153600/t") << "\", \"views\": [{\"name\": \"low\", "
        << "\"resolutions\": [{\"name\": \"" << pack << "\"}]}]}\n";
    ::setenv("QUORVEX_DOWNLOAD_SERVER", server.url("/files/-/t").c_str(), 1);
    GAME_CONFIG::set_current_view_resolution_name(STRING(pack.c_str()));

    std::vector<READING> readings;
    for (const std::string& text : enter_and_read("low", pack, served.file("server.log"))) {
        const READING r = transfer_reading(text);
        if (r.share >= 0) readings.push_back(r);
    }
    ASSERT_GE(readings.size(), 10u);
    int with_speed = 0;
    for (std::size_t i = 1; i < readings.size(); ++i) {
        const READING& r = readings[i];
        if (std::getenv("QUORVEX_SHOW_READINGS") != nullptr) std::printf("%s\n--\n", r.text.c_str());
        if (r.speed < 0) continue;
        ++with_speed;
        // Bytes arrive all the while, so the speed is never nothing; at about 150 kB a second.
        EXPECT_GT(r.speed, 0.0) << r.text;
        if (r.share < 25) continue;  // the first second's rate counts the answer's wait
        EXPECT_GT(r.speed, 50.0 * 1024) << r.text;
        EXPECT_LT(r.speed, 450.0 * 1024) << r.text;
    }
    EXPECT_GE(with_speed, 3) << "the speed is shown while the pack arrives";
    expect_time_left_never_climbs(readings);
}

}  // namespace download_progress_window

}  // namespace
