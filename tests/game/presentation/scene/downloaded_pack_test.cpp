// A table pack from the download server, installed by the view manager, is what the game scene's
// asset set-up loads: the generator's tiny set of the low view, packed here as the packs target
// packs it, served by the python3 test server on 127.0.0.1.
//
// With QUORVEX_TABLE_ART_PACKS set to the packs target's folder (BUILD/table_art_packs) the real
// pack of QUORVEX_PACK_RESOLUTION (default 1080_1080_4096) is served instead, and with
// QUORVEX_PACK_INSTALL_ROOT it is installed there (ROOT/extra_data/vorlaskin/low/...), so that a
// program copied into ROOT can show it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/network/CCHttpClient.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScheduler.h"
#include "engine/base/CCAutoreleasePool.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/graphics_views.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/table_assets.h"
#include "tests/engine/network/network_test_support.h"
#include "tests/support/Director.h"
#include "tests/support/TempDir.h"
#include "tests/support/gl_context.h"

#ifdef QUORVEX_TABLE_ART_TINY

namespace {

namespace fs = std::filesystem;

// An unset variable and one set to the empty string both give the fallback.
std::string environment(const char* name, const std::string& fallback = "") {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// Records the result of each callback in the order they arrive. The tests wait on these vectors
// becoming non-empty, then check that there was exactly one result and that it succeeded.
class DOWNLOAD_WAITER : public q2d::CCObject {
public:
    void list_done(bool ok) { list.push_back(ok); }
    void download_done(bool ok) { download.push_back(ok); }
    std::vector<bool> list;
    std::vector<bool> download;
};

class DownloadedPackTest : public quorvex_test::GLContextTest {
protected:
    // home_ is declared before data_home_, so it exists when data_home_ is built from its path.
    DownloadedPackTest() : data_home_(home_.path()) {}

    void SetUp() override {
        quorvex_test::GLContextTest::SetUp();
        if (IsSkipped()) return;
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        // The low view matches the packs/low folder served below.
        GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW);
        q2d::CCDirector::sharedDirector();
        // The waiter receives the view manager's callbacks and is released in TearDown.
        waiter_ = new DOWNLOAD_WAITER();
    }

    void TearDown() override {
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING());
        q2d::extension::CCHttpClient::destroyInstance();
        if (waiter_ != nullptr) waiter_->release();
        table_assets_unload();
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
        quorvex_test::destroyDirector();
        q2d::CCFileUtils::purgeFileUtils();
        ::unsetenv("QUORVEX_DOWNLOAD_SERVER");
        quorvex_test::GLContextTest::TearDown();
    }

    // Each step runs the scheduler, empties the current autorelease pool and updates the view
    // manager by a 60 Hz frame, until done holds or the wait runs out. done is checked before a
    // step, so one that is already true costs no update.
    bool run_until(const std::function<bool()>& done, double seconds) {
        return network_test::waitUntil(
            [&] {
                if (done()) return true;
                q2d::CCDirector::sharedDirector()->getScheduler()->update(1.0f / 60.0f);
                q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
                VIEW_MANAGER::instance()->update(1.0f / 60.0f);
                return done();
            },
            seconds);
    }

    quorvex_test::TempDir home_;
    quorvex_test::ScopedDataHome data_home_;
    quorvex_test::TempDir dir_;
    DOWNLOAD_WAITER* waiter_ = nullptr;
};

TEST_F(DownloadedPackTest, ATablePackFromTheServerIsInstalledAndLoads) {
    const std::string served = dir_.file("served");
    fs::create_directories(served);
    const std::string built_packs = environment("QUORVEX_TABLE_ART_PACKS");
    const std::string resolution =
        built_packs.empty() ? "64_64_256" : environment("QUORVEX_PACK_RESOLUTION", "1080_1080_4096");
    std::string view_list;
    if (built_packs.empty()) {
        // The tiny set's low view, packed as the packs target packs a resolution: its files relative
        // to the resolution's folder, without the marker.
        const std::string source = std::string(QUORVEX_TABLE_ART_TINY) + "/extra_data/vorlaskin/low/" + resolution;
        fs::create_directories(served + "/packs/low");
        const std::string script =
            "import os, sys, zipfile\n"
            "src, out = sys.argv[1], sys.argv[2]\n"
            "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
            "    for d, _, names in sorted(os.walk(src)):\n"
            "        for n in sorted(names):\n"
            "            p = os.path.join(d, n)\n"
            "            if os.path.relpath(p, src) != 'installed': z.write(p, os.path.relpath(p, src))\n";
        // The script walks the folders and names in sorted order and stores each file by its path
        // relative to the resolution's folder. The "installed" marker is skipped, so the download
        // itself has to write it.
        const pid_t packer = network_test::spawnProgram(
            {network_test::pythonProgram(), "-c", script, source, served + "/packs/low/" + resolution + ".zip"},
            dir_.file("packer"));
        // The packer has to start and exit with status 0 within 60 seconds.
        ASSERT_TRUE(packer > 0 && network_test::waitForExit(packer, 60.0) == 0);
        // BASE_URL is replaced with the server's packs address once the server is running.
        view_list = "{\"base_url\": \"BASE_URL\", \"views\": [{\"name\": \"low\", \"resolutions\": [{\"name\": \"" +
                    resolution + "\"}]}]}";
    } else {
        // The served packs folder is linked to the built packs folder instead of copying it.
        fs::create_directory_symlink(built_packs, served + "/packs");
        view_list = network_test::readFile(built_packs + "/resolution_data3.json");
        ASSERT_FALSE(view_list.empty()) << "no view list in " << built_packs;
    }

    network_test::TestServer server;
    // The server serves the served folder, and the URLs below are built from server.url.
    ASSERT_TRUE(server.start(dir_.path(), "server", "", "", {"--root", served}));
    const size_t placeholder = view_list.find("BASE_URL");
    ASSERT_NE(placeholder, std::string::npos);
    // 8 is the length of "BASE_URL". The first occurrence is replaced with the URL of the served
    // packs.
    view_list.replace(placeholder, 8, server.url("/files/-/packs"));
    {
        fs::create_directories(served + "/list/sorvane/gfx/vorlaskin");
        // The view list is placed under the list path that QUORVEX_DOWNLOAD_SERVER points at.
        std::ofstream(served + "/list/sorvane/gfx/vorlaskin/resolution_data3.json") << view_list;
    }
    ::setenv("QUORVEX_DOWNLOAD_SERVER", server.url("/files/-/list").c_str(), 1);

    // The installation folder: the shared pictures beside the downloaded ones.
    std::string root = environment("QUORVEX_PACK_INSTALL_ROOT", dir_.file("install"));
    // Paths below are appended directly to root, so it must end in a slash.
    if (root.back() != '/') root += "/";
    fs::create_directories(root);
    // gfx is linked only when it is absent, so an install root that already has one keeps it.
    if (!fs::exists(root + "gfx")) {
        fs::create_directory_symlink(std::string(QUORVEX_TABLE_ART_TINY) + "/gfx", root + "gfx");
    }
    VIEW_MANAGER::set_table_data_folder(STRING(root + "extra_data/vorlaskin"));
    VIEW_MANAGER* manager = VIEW_MANAGER::instance();

    manager->refresh_view_list(nullptr, waiter_, view_manager_selector(DOWNLOAD_WAITER::list_done));
    ASSERT_TRUE(run_until([&] { return !waiter_->list.empty(); }, 30.0));
    ASSERT_EQ(waiter_->list, std::vector<bool>{true});
    manager->download_resolution(STRING(resolution), nullptr, waiter_,
                                 view_manager_selector(DOWNLOAD_WAITER::download_done));
    // The download is given 280 seconds, since the real pack may be large.
    ASSERT_TRUE(run_until([&] { return !waiter_->download.empty(); }, 280.0));
    ASSERT_EQ(waiter_->download, std::vector<bool>{true});
    EXPECT_TRUE(manager->is_resolution_installed(STRING(resolution)));
    const std::string installed = root + "extra_data/vorlaskin/low/" + resolution;
    // An installed resolution has the marker file and no leftover zip beside its folder.
    EXPECT_TRUE(fs::is_regular_file(installed + "/installed"));
    EXPECT_FALSE(fs::exists(installed + ".zip"));

    // The game scene's asset set-up finds the table's sprites and sheets there.
    GAME_CONFIG::set_current_view_resolution_name(STRING(resolution));
    EXPECT_TRUE(table_assets_load_from(root));
    EXPECT_GT(sprite_database_get_sprite_count(), 0);
    EXPECT_GT(sprite_database_get_spritesheet_count(), 0);
}

}  // namespace

#endif
