// The graphics packs: resolution names, the installed packs on disk, the recommendation and the
// progress text without a server; the view list and the downloads against the python3 test
// server on 127.0.0.1, with the popups over a real scene in a GL context.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCString.h"
#include "engine/extensions/CCControlButton.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/network/CCHttpClient.h"
#include "engine/network/CCHttpResponse.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_scene.h"
#include "tests/engine/network/network_test_support.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"

namespace {

namespace fs = std::filesystem;
using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpResponse;

// Creates the parent folders first, so a test can write several levels deep in one call. The
// stream truncates and writes bytes unchanged, so an empty text leaves an empty file, which is how
// the tests plant an "installed" marker.
void write_text(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::string& path) { return network_test::readFile(path); }

// Every file under the folder with its bytes, by relative name.
std::map<std::string, std::string> tree(const std::string& folder) {
    // A std::map keeps the relative names sorted, so comparing two results compares both the set
    // of files and each file's bytes, in any order of creation.
    std::map<std::string, std::string> files;
    std::error_code error;
    // The error_code overloads stop the walk instead of throwing. A folder that does not exist
    // therefore gives an empty map, and a later folder can still be compared against it.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Only regular files are recorded, so empty folders and the folders themselves never
        // appear in the map and never make two trees differ.
        if (it->is_regular_file()) files[fs::relative(it->path(), folder).string()] = read_text(it->path().string());
    }
    return files;
}

// A loopback port nothing listens on.
int closed_port() {
    // The address's port stays zero from value-initialisation, so bind has the kernel pick a free
    // loopback port; getsockname then reads the chosen port back.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    // The socket is closed and never listened on, so a connection to this port is refused. The
    // port comes back in host byte order, ready for a URL.
    return ntohs(address.sin_port);
}

// --- without a server ---------------------------------------------------------------------------

TEST(ResolutionInfo, NamesGiveTheirNumbersOrNothing) {
    // -1 in any field means the name gives no such number.
    struct Case {
        const char* name;
        int vertical, second, texture;
    };
    // Where a name has only two numbers, the texture size is derived from the second one. 1920 and
    // 2048 give 2048, while 2049 and 2560 give 4096. A single number gives no texture size at all.
    // 99999 is accepted as the first number and 100000 is not.
    const Case cases[] = {
        {"1080_1920_4096", 1080, 1920, 4096},
        {"1080_1920", 1080, 1920, 2048},
        {"1440_2048", 1440, 2048, 2048},
        {"1440_2049", 1440, 2049, 4096},
        {"1440_2560", 1440, 2560, 4096},
        {"720", 720, -1, -1},
        {"99999_1_1", 99999, 1, 1},
        // Names that are not folders the game makes are invalid, whatever a scan of them reads.
        {"100000_1_1", -1, -1, -1},
        {"1080_1920_2048/../../x", -1, -1, -1},
        {"1080_1920_2048_1", -1, -1, -1},
        {"-1_2_3", -1, -1, -1},
        {"x", -1, -1, -1},
        {"", -1, -1, -1},
        {"1080_", -1, -1, -1},
    };
    // Each name also has to agree on is_valid, which holds exactly when the first number was read.
    // A name alone never yields an installed entry.
    for (const Case& c : cases) {
        const RESOLUTION_INFO info{STRING(c.name)};
        EXPECT_EQ(info.vertical_resolution, c.vertical) << c.name;
        EXPECT_EQ(info.second_number, c.second) << c.name;
        EXPECT_EQ(info.required_texture_size, c.texture) << c.name;
        EXPECT_EQ(info.is_valid(), c.vertical != -1) << c.name;
        EXPECT_FALSE(info.installed) << c.name;
    }
    // Two entries built from the same name compare equal.
    EXPECT_EQ(RESOLUTION_INFO(STRING("1080_1920")), RESOLUTION_INFO(STRING("1080_1920")));
    // The text form of the first number is taken from the name, not from its parsed value.
    EXPECT_EQ(RESOLUTION_INFO(STRING("1080_1920_4096")).vertical_resolution_text(), "1080");
}

TEST(ResolutionInfo, SupportedWhenTheDriversTexturesAreLargeEnough) {
    // A resolution fits when the texture size it needs is no larger than the driver's. 2048 fits
    // 2048, 4096 does not fit 2048, and 4096 misses 4095 by one.
    EXPECT_TRUE(RESOLUTION_INFO(STRING("1080_1920")).is_supported_with(2048));
    EXPECT_FALSE(RESOLUTION_INFO(STRING("1440_2560")).is_supported_with(2048));
    EXPECT_TRUE(RESOLUTION_INFO(STRING("1440_2560")).is_supported_with(4096));
    EXPECT_FALSE(RESOLUTION_INFO(STRING("1080_1080_4096")).is_supported_with(4095));
    // No texture size given: never supported, however large the driver's textures.
    EXPECT_FALSE(RESOLUTION_INFO(STRING("720")).is_supported_with(2147483647));
}

TEST(ResolutionManager, ListsOnlyMarkedResolutionFoldersSorted) {
    quorvex_test::TempDir dir;
    const std::string view = dir.file("low");
    // "480" has no second or texture number, yet its marked folder is still listed.
    for (const char* name : {"1440_2560_4096", "720_1280_2048", "1080_1920_4096", "480"}) {
        write_text(view + "/" + name + "/installed", "");
    }
    // Each of the next five entries is left out for its own reason: no marker, a name that is no
    // resolution, an ".unpacking" suffix, a plain file in place of a folder, and a marker that is
    // a folder.
    write_text(view + "/900_1600_2048/sprites/a.bin", "no marker");
    write_text(view + "/big_one/installed", "");
    write_text(view + "/1080_1920_4096.unpacking/installed", "");
    write_text(view + "/2000_2000_4096", "a file, not a folder");
    fs::create_directories(view + "/600_600_2048/installed");  // a folder is no marker

    // The manager scans the folder when it is constructed; the tests below read the result of that
    // scan.
    RESOLUTION_MANAGER manager{STRING(view)};
    std::vector<std::string> names;
    for (const RESOLUTION_INFO& r : manager.resolutions()) {
        names.push_back(r.name);
        EXPECT_TRUE(r.installed) << r.name;
    }
    // The order is numeric, not by string. A string sort would put "1080..." before "480".
    EXPECT_EQ(names, (std::vector<std::string>{"480", "720_1280_2048", "1080_1920_4096", "1440_2560_4096"}));
    // find gives the index into the sorted list.
    EXPECT_EQ(manager.find(STRING("1080_1920_4096")), 2);
    EXPECT_EQ(manager.find(STRING("900_1600_2048")), RESOLUTION_MANAGER::NOT_FOUND);

    // The server's entries join uninstalled, sorted, once.
    manager.add(RESOLUTION_INFO(STRING("900_1600_2048")));
    manager.add(RESOLUTION_INFO(STRING("900_1600_2048")));
    manager.add(RESOLUTION_INFO(STRING("1080_1920_4096")));
    // Four scanned entries plus one new name make 5. "900_1600_2048" sorts between 720 and 1080,
    // at index 2.
    EXPECT_EQ(manager.resolutions().size(), 5);
    EXPECT_EQ(manager.find(STRING("900_1600_2048")), 2);
    EXPECT_FALSE(manager.is_installed(STRING("900_1600_2048")));
    EXPECT_TRUE(manager.is_installed(STRING("1080_1920_4096")));
    EXPECT_FALSE(manager.is_installed(STRING("2160_3840_8192")));

    // Marking writes the empty marker; an unknown name or an unwritable place is refused.
    EXPECT_TRUE(manager.mark_installed(STRING("900_1600_2048")));
    EXPECT_TRUE(manager.is_installed(STRING("900_1600_2048")));
    EXPECT_EQ(read_text(view + "/900_1600_2048/installed"), "");
    EXPECT_FALSE(manager.mark_installed(STRING("2160_3840_8192")));
    // This name is known to the manager but has no folder on disk, so writing its marker fails and
    // it stays uninstalled.
    manager.add(RESOLUTION_INFO(STRING("480_640_1024")));
    EXPECT_FALSE(manager.mark_installed(STRING("480_640_1024"))) << "its folder does not exist";
    EXPECT_FALSE(manager.is_installed(STRING("480_640_1024")));

    // A view folder that does not exist scans to an empty list rather than failing.
    RESOLUTION_MANAGER missing{STRING(dir.file("nothing"))};
    EXPECT_TRUE(missing.resolutions().empty());
}

TEST(ResolutionManager, RecommendsTheFirstNotBelowTheScreenElseTheLargest) {
    RESOLUTION_MANAGER manager;
    // With no entries at all, the recommendation is an invalid entry.
    EXPECT_FALSE(manager.recommended_resolution_for(1080).is_valid()) << "nothing to recommend";
    for (const char* name : {"1440_2560_4096", "720_1280_2048", "1080_1920_4096"}) {
        manager.add(RESOLUTION_INFO(STRING(name)));
    }
    struct Case {
        float height;
        const char* expected;
    };
    // Traced: 1000 gives 1080 as the first at or above it; 1080 matches exactly; 1081 and 1200
    // move up to 1440; 1600 exceeds every entry and gets the largest, 1440; 0 gets the smallest,
    // 720.
    for (const Case& c : {Case{1200, "1440_2560_4096"}, Case{1000, "1080_1920_4096"}, Case{1600, "1440_2560_4096"},
                          Case{1080, "1080_1920_4096"}, Case{1081, "1440_2560_4096"}, Case{0, "720_1280_2048"}}) {
        EXPECT_EQ(manager.recommended_resolution_for(c.height).name, c.expected) << c.height;
    }
}

TEST(DownloadProgressText, ShowsMegabytesSpeedAndTimeLeft) {
    struct Case {
        uint64_t received, total;
        int64_t seconds_left;
        int32_t speed;
        const char* text;
    };
    // Traced with the first case: 12897485 / 1048576 = 12.3 MB and 478884250 / 1048576 = 456.7 MB.
    // 2.69% shows as 2%, so the percentage is cut, not rounded. A total of zero counts as 100%.
    const Case cases[] = {
        {12897485, 478884250, -1, 0, "12.3 of 456.7 MB (2%)"},
        {0, 0, -1, 0, "0.0 of 0.0 MB (100%)"},
        {1048576, 1048576, -1, 0, "1.0 of 1.0 MB (100%)"},
        {12897485, 478884250, 59, 1048575, "12.3 of 456.7 MB (2%)\n1024.0 KB/S\n59 seconds"},
        {12897485, 478884250, 60, 1048576, "12.3 of 456.7 MB (2%)\n1.0 MB/S\n1 minutes 0 seconds"},
        {12897485, 478884250, 3599, 1536, "12.3 of 456.7 MB (2%)\n1.5 KB/S\n59 minutes 59 seconds"},
        {12897485, 478884250, 3600, 1536, "12.3 of 456.7 MB (2%)\n1.5 KB/S\n1 hours 0 minutes"},
        {12897485, 478884250, 86399, 10, "12.3 of 456.7 MB (2%)\n0.0 KB/S\n23 hours 59 minutes"},
        {12897485, 478884250, 90061, 10, "12.3 of 456.7 MB (2%)\n0.0 KB/S\n1 days 1 hours"},
        {0, 478884250, 0, 0, "0.0 of 456.7 MB (0%)\n0.0 KB/S\n0 seconds"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(download_progress_text(c.received, c.total, c.seconds_left, c.speed), c.text) << c.text;
    }
}

TEST(PackPreparing, OnlyA503WithRetryAfterIsAPackStillBeingMade) {
    struct Case {
        int status;
        const char* headers;
        bool preparing;
        int retry_after, percent;
        int64_t seconds_left;
    };
    // Header names are matched without case. Only a whole-number Retry-After counts. A percent
    // above 100 reads as -1. The fields are filled even when the result is false, as the 35 in the
    // fifth case shows.
    const Case cases[] = {
        {503, "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nX-Pack-Progress: 35\r\n"
              "X-Pack-Seconds-Left: 84\r\n\r\n", true, 1, 35, 84},
        // Names have no case; a number that is not one reads as not given.
        {503, "HTTP/1.1 503 x\r\nretry-after: 2\r\nx-pack-progress: lots\r\n\r\n", true, 2, -1, -1},
        {503, "HTTP/1.1 503 x\r\nRetry-After: 1\r\nX-Pack-Progress: 100\r\n\r\n", true, 1, 100, -1},
        {503, "HTTP/1.1 503 x\r\nRetry-After: 1\r\nX-Pack-Progress: 101\r\n\r\n", true, 1, -1, -1},
        {503, "HTTP/1.1 503 x\r\nX-Pack-Progress: 35\r\n\r\n", false, -1, 35, -1},
        {503, "HTTP/1.1 503 x\r\nRetry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n\r\n", false, -1, -1, -1},
        {404, "HTTP/1.1 404 x\r\nRetry-After: 1\r\n\r\n", false, -1, -1, -1},
        // Only the last answer's headers count.
        {503, "HTTP/1.1 302 Found\r\nRetry-After: 1\r\n\r\nHTTP/1.1 503 x\r\n\r\n", false, -1, -1, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from a default-built struct, and -1 in the expectations is what it
        // keeps for a value not read.
        PACK_PREPARING preparing;
        EXPECT_EQ(read_pack_preparing(c.status, c.headers, &preparing), c.preparing) << c.headers;
        EXPECT_EQ(preparing.retry_after, c.retry_after) << c.headers;
        EXPECT_EQ(preparing.percent, c.percent) << c.headers;
        EXPECT_EQ(preparing.seconds_left, c.seconds_left) << c.headers;
    }
    // 84 seconds gives "1 minutes 24 seconds". A time of -1 drops the second line, and a percent
    // of -1 drops the first.
    EXPECT_EQ(preparing_progress_text(35, 84), "Preparing graphics: 35%\n1 minutes 24 seconds");
    EXPECT_EQ(preparing_progress_text(0, -1), "Preparing graphics: 0%");
    EXPECT_EQ(preparing_progress_text(-1, 5), "5 seconds");
}

TEST(DownloadServer, TheEnvironmentChoosesOnlyAWebAddress) {
    // The variable's value is saved so that the end of the test can put back whatever the
    // environment held before.
    const char* old = std::getenv("QUORVEX_DOWNLOAD_SERVER");
    const std::string saved = old != nullptr ? old : "";
    ::unsetenv("QUORVEX_DOWNLOAD_SERVER");
    const std::string built_in = VIEW_MANAGER::download_server();
    // With the variable unset, the built-in address is used. It must start with "http", because it
    // is the fallback every refused value below is compared with.
    EXPECT_EQ(built_in.rfind("http", 0), 0u) << built_in;

    struct Case {
        const char* value;
        std::string expected;
    };
    // The scheme is matched without case, and trailing slashes are cut. Other schemes, spaces, an
    // empty host, a backslash and control characters all fall back to the built-in address. '!'
    // (0x21) and '~' (0x7e) are the outermost characters accepted.
    for (const Case& c : {Case{"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
                          Case{"HTTPS://example.org/packs//", "HTTPS://example.org/packs"},
                          Case{"file:///etc", built_in}, Case{"ftp://example.org", built_in},
                          Case{"http://exa mple.org", built_in}, Case{"http:///x", built_in},
                          // The characters refused at the bounds of what an address may carry.
                          Case{"http://example.org/!", "http://example.org/!"}, Case{"http://example.org/\x1f", built_in},
                          Case{"http://example.org/\x7f", built_in}, Case{"http://example.org/~", "http://example.org/~"},
                          Case{"http://example.org\\x", built_in}}) {
        ::setenv("QUORVEX_DOWNLOAD_SERVER", c.value, 1);
        EXPECT_EQ(VIEW_MANAGER::download_server(), c.expected) << c.value;
    }
    ::setenv("QUORVEX_DOWNLOAD_SERVER", "http://127.0.0.1:8080/", 1);
    // The trailing slash is cut before the list's fixed path is appended, so no double slash
    // appears.
    EXPECT_EQ(VIEW_MANAGER::view_list_url(), "http://127.0.0.1:8080/sorvane/gfx/vorlaskin/resolution_data3.json");
    if (old != nullptr) ::setenv("QUORVEX_DOWNLOAD_SERVER", saved.c_str(), 1);
    else ::unsetenv("QUORVEX_DOWNLOAD_SERVER");
}

// --- with the server and popups -----------------------------------------------------------------

using frontend_test::kPack;

// A menu scene that starts the operations and records their answers.
class HOST : public UI_SCENE {
public:
    // A scene that fails to load its background is deleted and gives nullptr. Otherwise it is
    // autoreleased, so the caller must add it to a parent before the pool is next cleared.
    static HOST* make() {
        auto* scene = new HOST();
        if (!scene->init_with_background("bg_01.jpg")) {
            delete scene;
            return nullptr;
        }
        scene->autorelease();
        return scene;
    }
    // Every answer is pushed rather than stored, so a test can see that exactly one answer came
    // for each operation.
    void list_done(bool ok) { list_results.push_back(ok); }
    void download_done(bool ok) { download_results.push_back(ok); }

    std::vector<bool> list_results;
    std::vector<bool> download_results;
};

class GraphicsDownloadTest : public frontend_test::FrontendTest {
protected:
    // The fixtures and the server are made once for the whole suite. Their success is kept in
    // flags that each SetUp asserts, so a failure shows in every test rather than stopping the
    // suite early.
    static void SetUpTestSuite() {
        suite_dir() = new quorvex_test::TempDir();
        fixtures() = suite_dir()->file("fixtures");
        const pid_t maker = network_test::spawnProgram(
            {network_test::pythonProgram(), std::string(QUORVEX_FRONTEND_TEST_DIR) + "/graphics_pack_fixtures.py",
             fixtures()},
            suite_dir()->file("fixtures"));
        // The fixture maker must exit with status 0 within 60 seconds.
        fixtures_made() = maker > 0 && network_test::waitForExit(maker, 60.0) == 0;
        fs::create_directories(suite_dir()->file("served"));
        server() = new network_test::TestServer();
        // The server's root is the "served" folder, and each test publishes its files below it.
        server_started() =
            server()->start(suite_dir()->path(), "server", "", "", {"--root", suite_dir()->file("served")});
    }
    static void TearDownTestSuite() {
        // The server is stopped before the temporary folder it serves from is deleted.
        delete server();
        server() = nullptr;
        delete suite_dir();
        suite_dir() = nullptr;
    }

    void SetUp() override {
        FrontendTest::SetUp();
        // A skipped base setup leaves no GL context, so nothing below may run.
        if (IsSkipped()) return;
        ASSERT_TRUE(fixtures_made()) << "the python3 pack fixtures were not made";
        ASSERT_TRUE(server_started()) << "the python3 test server did not start";
        // The game's config state is reset and the low view chosen, so each test starts from the
        // same view whatever the previous test selected.
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW);
        // Each test has a folder of its own on the server: the view list, and the packs below it.
        static int counter = 0;
        // The counter is shared across tests and only grows, so each test gets its own folder (t1,
        // t2, ...) on the one server and cannot see another test's list or packs.
        served_name = "t" + std::to_string(++counter);
        served = suite_dir()->file("served") + "/" + served_name;
        data = dir.file("install/extra_data/vorlaskin");
        view_folder = data + "/low";
        ::setenv("QUORVEX_DOWNLOAD_SERVER", server()->url("/files/-/" + served_name).c_str(), 1);
        // The manager is rebuilt so it picks up the new data folder and server address instead of
        // holding state from the last test.
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING(data));
        CCHttpClient::setCacertFileLocation("");

        scene = q2d::CCScene::create();
        // The scene is retained because run_until clears the autorelease pool every frame. onEnter
        // starts the scene and its children, as a running game would.
        scene->retain();
        host = HOST::make();
        ASSERT_NE(host, nullptr);
        scene->addChild(host);
        scene->onEnter();
    }

    void TearDown() override {
        // The manager is destroyed before the scene is released, and the data folder is cleared so
        // no later test inherits it.
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING());
        CCHttpClient::destroyInstance();
        if (scene != nullptr) {
            scene->onExit();
            scene->cleanup();
            scene->release();
        }
        ::unsetenv("QUORVEX_DOWNLOAD_SERVER");
        FrontendTest::TearDown();
    }

    // Function-local statics give suite-wide storage without definitions outside the class. They
    // return references, so the assignments in SetUpTestSuite write through.
    static quorvex_test::TempDir*& suite_dir() {
        static quorvex_test::TempDir* dir = nullptr;
        return dir;
    }
    static std::string& fixtures() {
        static std::string path;
        return path;
    }
    static bool& fixtures_made() {
        static bool made = false;
        return made;
    }
    static network_test::TestServer*& server() {
        static network_test::TestServer* s = nullptr;
        return s;
    }
    static bool& server_started() {
        static bool started = false;
        return started;
    }

    // The tests rely on this returning a working manager again after destroy_instance.
    VIEW_MANAGER* manager() { return VIEW_MANAGER::instance(); }

    // The pack's address on the server for the options ("-" for none).
    std::string base_url(const std::string& options = "-") { return server()->url("/files/" + options + "/" + served_name); }

    // Publishes the fixture as the pack of the low view.
    void serve(const std::string& fixture) {
        // The pack is always published under the one name kPack.zip in the low view. Overwriting
        // lets a loop publish a different fixture under the same address.
        fs::create_directories(served + "/low");
        fs::copy_file(fixtures() + "/" + fixture, served + "/low/" + kPack + ".zip",
                      fs::copy_options::overwrite_existing);
    }

    void write_view_list(const std::string& text) {
        // This path matches the one that view_list_url appends to the server address.
        write_text(served + "/sorvane/gfx/vorlaskin/resolution_data3.json", text);
    }
    // The default list offers one resolution, "1080_1080_4096", in the view "low".
    std::string view_list(const std::string& base, const std::string& low_names = "{\"name\": \"1080_1080_4096\"}") {
        return "{\"base_url\": \"" + base + "\", \"views\": [{\"name\": \"low\", \"resolutions\": [" + low_names +
               "]}]}";
    }

    // Frames as the main menu runs them: the scheduler, the pool, the view manager's update.
    bool run_until(const std::function<bool()>& done, double seconds = 30.0) {
        // done is checked both before and after the frame, so no extra frame runs once it holds.
        // The result is false if the time runs out.
        return network_test::waitUntil(
            [&] {
                if (done()) return true;
                director->getScheduler()->update(1.0f / 60.0f);
                // Clearing the pool each frame releases autoreleased objects as the real main loop
                // does, so an object that is not retained disappears here too.
                q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
                manager()->update(1.0f / 60.0f);
                return done();
            },
            seconds);
    }
    // Unlike run_until, this runs a fixed number of frames whatever happens in them.
    void run_frames(int count) {
        for (int i = 0; i < count; ++i) {
            director->getScheduler()->update(1.0f / 60.0f);
            q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
            manager()->update(1.0f / 60.0f);
        }
    }

    // The texts of the popup now shown, from the top down, and its one button.
    std::vector<std::string> popup_texts() {
        // Each label or button found is inserted at the front, which reverses the panel's child
        // order. Buttons appear as their normal-state title in brackets. With no popup the list is
        // empty.
        std::vector<std::string> texts;
        std::shared_ptr<UI_POPUP> popup = manager()->popup();
        if (!popup || popup->get_panel() == nullptr || popup->get_panel()->getChildren() == nullptr) return texts;
        q2d::CCArray* children = popup->get_panel()->getChildren();
        for (unsigned i = 0; i < children->count(); ++i) {
            q2d::CCObject* child = children->objectAtIndex(i);
            if (auto* label = dynamic_cast<q2d::CCLabelTTF*>(child)) texts.insert(texts.begin(), label->getString());
            if (auto* button = dynamic_cast<q2d::extension::CCControlButton*>(child)) {
                q2d::CCString* title = button->getTitleForState(q2d::extension::CCControlStateNormal);
                texts.insert(texts.begin(), std::string("[") + (title ? title->getCString() : "") + "]");
            }
        }
        return texts;
    }
    // Returns the first button among the panel's children, or nullptr when there is no popup or
    // panel.
    q2d::extension::CCControlButton* popup_button() {
        std::shared_ptr<UI_POPUP> popup = manager()->popup();
        if (!popup || popup->get_panel() == nullptr || popup->get_panel()->getChildren() == nullptr) return nullptr;
        q2d::CCArray* children = popup->get_panel()->getChildren();
        for (unsigned i = 0; i < children->count(); ++i) {
            if (auto* button = dynamic_cast<q2d::extension::CCControlButton*>(children->objectAtIndex(i))) return button;
        }
        return nullptr;
    }
    // An error popup is recognised by its button's title alone, compared with ui_text_upper(90).
    bool error_popup_shown() {
        q2d::extension::CCControlButton* button = popup_button();
        if (button == nullptr) return false;
        q2d::CCString* title = button->getTitleForState(q2d::extension::CCControlStateNormal);
        return title != nullptr && std::string(title->getCString()) == ui_text_upper(90);
    }
    // Presses the popup's button and lets its closing run.
    void press_popup_button() {
        // The pop-in runs first so the button has reached its final place before its position is
        // read.
        run_frames(20);  // the pop-in
        q2d::extension::CCControlButton* button = popup_button();
        ASSERT_NE(button, nullptr);
        // The button's position is in its parent's space, so it is converted to world space before
        // the tap.
        const q2d::CCPoint at = button->getParent()->convertToWorldSpace(button->getPosition());
        tap(at.x, at.y);
        run_frames(30);
    }

    // Fetches the view list; on failure the message that was shown, acknowledged.
    bool refresh(std::string* message = nullptr) {
        // Older answers are cleared so that the size check below counts only this request's
        // answer.
        host->list_results.clear();
        manager()->refresh_view_list(host, host, view_manager_selector(HOST::list_done));
        EXPECT_TRUE(run_until([&] { return !host->list_results.empty() || error_popup_shown(); }));
        // On failure the answer is held back until the player closes the popup, so it is checked
        // empty before the press and expected after it.
        if (error_popup_shown()) {
            if (message != nullptr) *message = popup_texts().front();
            EXPECT_TRUE(host->list_results.empty()) << "the answer waits for the player";
            press_popup_button();
        }
        EXPECT_EQ(host->list_results.size(), 1u);
        // True only when exactly one answer came and it was a success.
        return host->list_results.size() == 1 && host->list_results[0];
    }

    // Downloads the pack of the low view; the error message shown, acknowledged, or "".
    std::string download(const std::string& name = kPack) {
        // Same flow as refresh, but for a download; the message is empty when no error popup
        // appeared.
        host->download_results.clear();
        manager()->download_resolution(STRING(name), host, host, view_manager_selector(HOST::download_done));
        EXPECT_TRUE(run_until([&] { return !host->download_results.empty() || error_popup_shown(); }));
        std::string message;
        if (error_popup_shown()) {
            message = popup_texts().front();
            EXPECT_TRUE(host->download_results.empty()) << "the answer waits for the player";
            press_popup_button();
        }
        EXPECT_EQ(host->download_results.size(), 1u) << message;
        return message;
    }
    // Exactly one answer, and it was a success.
    bool download_succeeded() const { return host->download_results == std::vector<bool>{true}; }

    std::string part_path() const { return view_folder + "/" + kPack + ".zip.part"; }
    std::string install_path() const { return view_folder + "/" + kPack; }
    std::string good_zip() const { return read_text(fixtures() + "/good.zip"); }

    void expect_installed() {
        // The installed folder holds the fixture's files plus one more, the marker.
        EXPECT_EQ(tree(install_path()).size(), tree(fixtures() + "/good").size() + 1);
        for (const auto& [name, bytes] : tree(fixtures() + "/good")) {
            EXPECT_TRUE(read_text(install_path() + "/" + name) == bytes) << name;
        }
        EXPECT_TRUE(fs::is_regular_file(install_path() + "/installed"));
        EXPECT_EQ(fs::file_size(install_path() + "/installed"), 0u);
        // After an install, neither the partial file, the full zip nor the unpacking folder may be
        // left in the view folder.
        EXPECT_FALSE(fs::exists(part_path()));
        EXPECT_FALSE(fs::exists(view_folder + "/" + kPack + ".zip"));
        EXPECT_FALSE(fs::exists(install_path() + ".unpacking"));
        EXPECT_TRUE(manager()->is_resolution_installed(STRING(kPack)));
        // A new run finds it by its marker.
        EXPECT_TRUE(RESOLUTION_MANAGER(STRING(view_folder)).is_installed(STRING(kPack)));
    }

    quorvex_test::TempDir dir;
    std::string served_name;
    std::string served;
    std::string data;
    std::string view_folder;
    q2d::CCScene* scene = nullptr;
    HOST* host = nullptr;
};

TEST_F(GraphicsDownloadTest, FreshDownloadIsInstalledWithItsMarker) {
    serve("good.zip");
    write_view_list(view_list(base_url()));
    ASSERT_TRUE(refresh());
    EXPECT_TRUE(manager()->is_view_list_loaded());
    EXPECT_EQ(manager()->base_url(), base_url());
    ASSERT_EQ(manager()->current_view_resolutions().size(), 1);
    EXPECT_FALSE(manager()->is_resolution_installed(STRING(kPack)));

    host->download_results.clear();
    manager()->download_resolution(STRING(kPack), host, host, view_manager_selector(HOST::download_done));
    // Before any frame, the progress popup holds its title, the resolution line, an empty progress
    // line and the cancel button, top down.
    EXPECT_EQ(popup_texts(), (std::vector<std::string>{ui_text_upper(253), "Vertical resolution 1080", "", "[CANCEL]"}));
    // Frames without the view manager's update hold the unpacking on screen, as a long one would.
    auto frame_without_update = [&] {
        director->getScheduler()->update(1.0f / 60.0f);
        q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
        // The condition reports when unpacking begins or an error shows. Without manager()->update
        // the unpacking does not advance, so the popup can be captured mid-way.
        return manager()->is_unpacking() || error_popup_shown();
    };
    // Twenty frames let the popup finish appearing before the screenshot.
    for (int i = 0; i < 20; ++i) frame_without_update();
    screenshot(scene, "graphics_download.png");
    ASSERT_TRUE(network_test::waitUntil(frame_without_update, 30.0));
    for (int i = 0; i < 20; ++i) frame_without_update();
    // The unpacking popup holds its title and a percentage, with no button.
    EXPECT_EQ(popup_texts(), (std::vector<std::string>{ui_text_upper(255), "0%"}));
    screenshot(scene, "graphics_unpacking.png");
    ASSERT_TRUE(run_until([&] { return !host->download_results.empty() || error_popup_shown(); }));
    EXPECT_FALSE(error_popup_shown()) << popup_texts().front();
    EXPECT_TRUE(download_succeeded());
    EXPECT_FALSE(manager()->popup());
    expect_installed();
    EXPECT_FALSE(manager()->is_busy());
    // No partial file existed, so the pack was requested without a Range header.
    EXPECT_FALSE(server()->logHas("GET /files/-/" + served_name + "/low/1080_1080_4096.zip Range"));
}

// The project's download server drawing a view it lacks (its generator a stand-in that takes about
// a second): the progress popup shows how far the drawing is, then the pack is downloaded and
// installed; a cancel while it is drawn ends the download without a message.
TEST_F(GraphicsDownloadTest, APackTheServerIsStillMakingShowsItsProgressThenIsInstalled) {
    quorvex_test::TempDir packs;
    quorvex_test::ServerProcess pack_server;
    ::setenv("STAND_IN_TABLEART_STEP", "0.4", 1);
    const bool started = pack_server.start(
        {"python3", QUORVEX_PACK_SERVER, "--packs", packs.path(), "--port-file", packs.file("port"), "--draw",
         QUORVEX_STAND_IN_TABLEART, "--layout", "layout", "--art", "art", "--drawn", packs.file("drawn"), "--height",
         "64"},
        packs.file("server"), packs.file("port"), 60.0);
    ::unsetenv("STAND_IN_TABLEART_STEP");
    ASSERT_TRUE(started) << read_text(packs.file("server.err"));
    ::setenv("QUORVEX_DOWNLOAD_SERVER", ("http://127.0.0.1:" + std::to_string(pack_server.port())).c_str(), 1);
    // The high view is chosen, so the list and the pack come from that view's entries.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_HIGH);
    ASSERT_TRUE(refresh());
    ASSERT_EQ(manager()->current_view_resolutions().size(), 1);
    const std::string name = manager()->current_view_resolutions().at(0)->name.c_str();
    EXPECT_EQ(name, "64_64_256");

    // Cancelled while it is drawn: no message, nothing installed.
    host->download_results.clear();
    manager()->download_resolution(STRING(name), host, host, view_manager_selector(HOST::download_done));
    // Waits for the state in which the server has answered that the pack is still being made.
    ASSERT_TRUE(run_until([&] { return manager()->is_waiting_for_server(); }));
    manager()->cancel_download();
    // The cancel answers with false without running another frame.
    EXPECT_EQ(host->download_results, std::vector<bool>{false});
    EXPECT_FALSE(manager()->popup());
    EXPECT_FALSE(manager()->is_busy());

    host->download_results.clear();
    manager()->download_resolution(STRING(name), host, host, view_manager_selector(HOST::download_done));
    std::vector<std::string> shown;
    ASSERT_TRUE(run_until(
        [&] {
            // Four texts is the progress popup's layout. Only a changed preparing line is
            // recorded, so each value counts once.
            const std::vector<std::string> texts = popup_texts();
            if (texts.size() == 4 && texts[2].rfind("Preparing graphics: ", 0) == 0 &&
                (shown.empty() || shown.back() != texts[2]))
                shown.push_back(texts[2]);
            return !host->download_results.empty() || error_popup_shown();
        },
        60.0))
        << read_text(packs.file("server.err"));
    EXPECT_FALSE(error_popup_shown()) << popup_texts().front();
    EXPECT_TRUE(download_succeeded());
    ASSERT_FALSE(shown.empty()) << "the player saw the drawing's progress";
    // At least two different values mean the percentage or time moved while the pack was made.
    EXPECT_GE(shown.size(), 2u) << "and saw it move";
    EXPECT_TRUE(fs::is_regular_file(data + "/high/" + name + "/installed"));
    EXPECT_EQ(read_text(data + "/high/" + name + "/table.txt"), "the high table\n");
    EXPECT_TRUE(manager()->is_resolution_installed(STRING(name)));
}

TEST_F(GraphicsDownloadTest, APartialFileIsResumedToTheSamePack) {
    serve("good.zip");
    write_view_list(view_list(base_url()));
    ASSERT_TRUE(refresh());
    // The first 1000 bytes of the real pack play a partial file left by an earlier attempt.
    write_text(part_path(), good_zip().substr(0, 1000));
    EXPECT_EQ(download(), "");
    EXPECT_TRUE(download_succeeded());
    // The logged request must ask for the rest, from byte 1000 on.
    EXPECT_TRUE(server()->logHas("GET /files/-/" + served_name + "/low/1080_1080_4096.zip Range: bytes=1000-"));
    // The resume worked, so no request for the whole file was made.
    EXPECT_FALSE(manager()->whole_file_restart_done());
    expect_installed();
}

TEST_F(GraphicsDownloadTest, AnUnresumableFileIsDownloadedAgainOnce) {
    struct Case {
        const char* name;
        const char* options;
        size_t part_size;  // bytes of the pack already there (more than the pack: junk after it)
    };
    // A server that ignores ranges (code 33), and a file as long as the pack or longer (416).
    for (const Case& c : {Case{"ignores ranges", "norange", 1000}, Case{"whole file", "-", 0},
                          Case{"longer file", "-", 100000}}) {
        SCOPED_TRACE(c.name);
        serve("good.zip");
        write_view_list(view_list(base_url(c.options)));
        ASSERT_TRUE(refresh());
        std::string part = good_zip();
        if (c.part_size > part.size()) part += std::string(c.part_size - part.size(), 'x');
        else if (c.part_size > 0) part = part.substr(0, c.part_size);
        write_text(part_path(), part);
        const std::string address = "GET /files/" + std::string(c.options) + "/" + served_name + "/low/1080_1080_4096.zip";
        // The count is taken before the download, so exactly its own requests are counted.
        const size_t before = server()->requestCount();

        EXPECT_EQ(download(), "");
        EXPECT_TRUE(download_succeeded());
        EXPECT_TRUE(manager()->whole_file_restart_done());
        // Exactly two requests: the failed resume, then one for the whole file, with no third try.
        EXPECT_EQ(server()->requestCount(), before + 2) << "the resume, then the whole file";
        const std::vector<std::string> log = server()->log();
        // Logged requests with a range carry a "Range: ..." suffix, so this exact line proves the
        // last request asked for the whole file.
        EXPECT_EQ(log.back(), address) << "the second request asks for the whole file";
        expect_installed();
        // The install is removed so the next case downloads into an empty place again.
        fs::remove_all(install_path());
    }
}

TEST_F(GraphicsDownloadTest, ASecondRangeErrorEndsTheDownloadWithItsCode) {
    serve("good.zip");
    write_view_list(view_list(base_url("norange")));
    ASSERT_TRUE(refresh());
    write_text(part_path(), good_zip().substr(0, 1000));
    host->download_results.clear();
    manager()->download_resolution(STRING(kPack), host, host, view_manager_selector(HOST::download_done));
    // Runs until the range error has caused the whole-file request.
    ASSERT_TRUE(run_until([&] { return manager()->whole_file_restart_done(); }));

    // The whole-file request fails the same way (no server does that on its own).
    q2d::extension::CCHttpRequest* again = manager()->download_request();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->canTryToResumeDownloads());
    // A forged response with the same code is handed straight to the handler; the test's reference
    // is released afterwards.
    auto* response = new CCHttpResponse(again);
    response->setCURLCode(33);
    response->setErrorBuffer("HTTP server doesn't seem to support byte ranges. Cannot resume.");
    manager()->on_download_response(CCHttpClient::getInstance(), response);
    response->release();

    // A second range error is not retried. It shows the code and waits for the player.
    EXPECT_TRUE(error_popup_shown());
    EXPECT_EQ(popup_texts().front(), "There was a problem communicating with the server.\nError code 33");
    EXPECT_TRUE(host->download_results.empty());
    press_popup_button();
    EXPECT_EQ(host->download_results, std::vector<bool>{false});
    // The real answer of the dropped request comes later and changes nothing.
    run_frames(60);
    EXPECT_EQ(host->download_results, std::vector<bool>{false});
    EXPECT_FALSE(fs::exists(install_path()));
    EXPECT_FALSE(manager()->popup());
}

TEST_F(GraphicsDownloadTest, ADroppedConnectionKeepsThePartialFileForTheNextAttempt) {
    serve("good.zip");
    // With "drop=1000" the server breaks the connection after 1000 bytes.
    write_view_list(view_list(base_url("drop=1000")));
    ASSERT_TRUE(refresh());
    host->download_results.clear();
    manager()->download_resolution(STRING(kPack), host, host, view_manager_selector(HOST::download_done));
    ASSERT_TRUE(run_until([&] { return error_popup_shown(); }));
    run_frames(20);
    EXPECT_EQ(popup_texts(), (std::vector<std::string>{
                                 "There was a problem communicating with the server.\nError code 18", "[OK]"}));
    screenshot(scene, "graphics_download_error.png");
    press_popup_button();
    EXPECT_EQ(host->download_results, std::vector<bool>{false});
    // The 1000 bytes received stay on disk for the next attempt.
    EXPECT_EQ(read_text(part_path()), good_zip().substr(0, 1000));
    EXPECT_FALSE(fs::exists(install_path()));

    // The server is whole again: the next attempt continues the file.
    write_view_list(view_list(base_url()));
    ASSERT_TRUE(refresh());
    EXPECT_EQ(download(), "");
    EXPECT_TRUE(download_succeeded());
    EXPECT_TRUE(server()->logHas("GET /files/-/" + served_name + "/low/1080_1080_4096.zip Range: bytes=1000-"));
    expect_installed();
}

TEST_F(GraphicsDownloadTest, FailedTransfersNameTheirCauseAndKeepThePartialFile) {
    serve("good.zip");
    const std::string head = good_zip().substr(0, 1000);
    struct Case {
        const char* name;
        std::string base;
        bool full_disk;
        std::string message;
    };
    const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port());
    // HTTP statuses show their number. A refused connection shows a text of its own. The disk and
    // folder cases name the partial file's path.
    const std::vector<Case> cases = {
        {"missing", base_url("status=404"), false,
         "There was a problem communicating with the server.\nError code 404"},
        {"server error", base_url("status=500"), false,
         "There was a problem communicating with the server.\nError code 500"},
        {"no connection", closed, false, ui_text(256)},
        {"full disk", base_url(), true, "Insufficient space on drive writing to " + part_path()},
        {"folder in the way", base_url(), false, "Unable to create file " + part_path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_view_list(view_list(c.base));
        ASSERT_TRUE(refresh());
        // The view folder must exist before a link, folder or file can be planted at the partial
        // file's place.
        fs::create_directories(view_folder);
        // A file from the previous case is removed so each case starts from its own plant.
        fs::remove(part_path());
        const bool folder = std::string(c.name) == "folder in the way";
        // Through the link, every write goes to /dev/full and fails for lack of space.
        if (c.full_disk) fs::create_symlink("/dev/full", part_path());
        else if (folder) fs::create_directories(part_path());
        else write_text(part_path(), head);
        EXPECT_EQ(download(), c.message);
        EXPECT_EQ(host->download_results, std::vector<bool>{false});
        if (folder) {
            EXPECT_TRUE(fs::is_directory(part_path()));
            fs::remove(part_path());
        } else if (!c.full_disk) {
            // The partial file still holds its first 1000 bytes, so a failed response's body was
            // not appended.
            EXPECT_EQ(read_text(part_path()), head) << "an error page never reaches the file";
        }
        EXPECT_FALSE(fs::exists(install_path()));
        EXPECT_FALSE(manager()->is_busy());
    }
}

TEST_F(GraphicsDownloadTest, CancelGivesNoMessageAndKeepsThePartialFile) {
    serve("good.zip");
    // With "stall=1000" the server sends 1000 bytes and then sends nothing more, which keeps the
    // download running for the cancel.
    write_view_list(view_list(base_url("stall=1000")));
    ASSERT_TRUE(refresh());
    host->download_results.clear();
    manager()->download_resolution(STRING(kPack), host, host, view_manager_selector(HOST::download_done));
    // The first line shows once bytes arrive; speed and time once a second has passed.
    ASSERT_TRUE(run_until([&] {
        std::vector<std::string> texts = popup_texts();
        // A newline in the progress line means the speed and time lines have been added.
        return texts.size() == 4 && texts[2].find("\n") != std::string::npos;
    }));
    // The first line is built with the same function and values, and only that prefix is compared,
    // since speed and time vary.
    const std::string total = download_progress_text(1000, good_zip().size(), -1, 0);
    EXPECT_EQ(popup_texts()[2].substr(0, total.size()), total);
    screenshot(scene, "graphics_download_progress.png");

    // The popup's one button is the cancel.
    press_popup_button();
    ASSERT_TRUE(run_until([&] { return !host->download_results.empty(); }));
    EXPECT_EQ(host->download_results, std::vector<bool>{false});
    EXPECT_FALSE(manager()->popup()) << "no message after a cancel";
    EXPECT_EQ(read_text(part_path()), good_zip().substr(0, 1000));
    EXPECT_FALSE(manager()->is_busy());
}

TEST_F(GraphicsDownloadTest, UnsafeArchivesAreRefusedWholeAndLeaveEverythingElse) {
    // An installed pack beside it, and a file outside the data folder.
    const std::string other = view_folder + "/720_720_2048";
    // An installed pack, a player's file and a file outside the data folder; all of them must
    // survive every refused archive.
    write_text(other + "/installed", "");
    write_text(other + "/textures/keep.txt", "installed pack");
    const std::string sentinel = dir.file("sentinel.txt");
    write_text(sentinel, "sentinel");
    write_text(view_folder + "/notes.txt", "the player's");
    // The view folder's state before any download, compared after each refusal.
    const std::map<std::string, std::string> view_before = tree(view_folder);

    write_view_list(view_list(base_url()));
    ASSERT_TRUE(refresh());
    for (const char* fixture : {"dotdot", "absolute", "nested", "sentinel", "backslash", "colon", "control", "link",
                                "bomb", "crc"}) {
        SCOPED_TRACE(fixture);
        serve(std::string(fixture) + ".zip");
        // Every fixture in this list is refused with the same message, naming the downloaded zip.
        EXPECT_EQ(download(), "Error unpacking zip file " + view_folder + "/" + kPack + ".zip");
        EXPECT_EQ(host->download_results, std::vector<bool>{false});
        // An equal tree shows that the zip and the unpacking folder were removed and that nothing
        // else was added or changed.
        EXPECT_EQ(tree(view_folder), view_before) << "only the unpacking folder goes";
        EXPECT_EQ(read_text(sentinel), "sentinel");
        // Neither path outside the view folder may have been written by any fixture.
        EXPECT_FALSE(fs::exists("/tmp/quorvex-absolute.txt"));
        EXPECT_FALSE(fs::exists(dir.file("install/extra_data/escape.txt")));
        EXPECT_FALSE(manager()->is_resolution_installed(STRING(kPack)));
    }
}

// Every file the unpacking writes fails: on a full disk, or not allowed.
class FAULTY_UNPACK : public q2d::CCFileUtilsLinux {
public:
    // In place of the shared file utilities (with their search paths); 0 puts the normal ones back.
    static void install(int error) {
        // The search paths are saved because purging the shared utilities discards them.
        const std::vector<std::string> paths = sharedFileUtils()->getSearchPaths();
        q2d::CCFileUtils::purgeFileUtils();
        if (error != 0) {
            auto* files = new FAULTY_UNPACK(error);
            files->init();
            // The new object becomes the shared instance, so the code under test opens its files
            // through it.
            s_sharedFileUtils = files;
        }
        sharedFileUtils()->setSearchPaths(paths);
    }
    explicit FAULTY_UNPACK(int error) : m_error(error) {}
    FILE* openFile(const std::string& path, const char* mode) override {
        // Only the "wbx" mode is faulted: write, binary, and exclusive creation that fails if the
        // file exists. Every other open passes through unchanged.
        if (std::string(mode) != "wbx") return q2d::CCFileUtilsLinux::openFile(path, mode);
        // Opening /dev/full succeeds, but the writes then fail for lack of space.
        if (m_error == ENOSPC) return q2d::CCFileUtilsLinux::openFile("/dev/full", "wb");
        // Other errors fail at the open itself, with errno set for the caller to read.
        errno = m_error;
        return nullptr;
    }

private:
    int m_error;
};

TEST_F(GraphicsDownloadTest, AFailedUnpackingRemovesOnlyTheUnpackedPart) {
    serve("good.zip");
    write_view_list(view_list(base_url()));
    ASSERT_TRUE(refresh());
    // A leftover of an interrupted install, without its marker, is replaced by the next one.
    write_text(install_path() + "/stale.bin", "old");
    write_text(install_path() + ".unpacking/half.bin", "half");

    struct Case {
        int error;
        std::string message;
    };
    for (const Case& c : {Case{ENOSPC, "Insufficient space on drive writing to " + install_path()},
                          Case{EACCES, "Unable to create file in " + install_path()}}) {
        SCOPED_TRACE(c.message);
        FAULTY_UNPACK::install(c.error);
        const std::string message = download();
        // The normal utilities are put back right after the download, before any check, so later
        // steps use real files.
        FAULTY_UNPACK::install(0);
        EXPECT_EQ(message, c.message);
        EXPECT_EQ(host->download_results, std::vector<bool>{false});
        // The failed unpacking folder is gone, and with it the earlier half one.
        EXPECT_FALSE(fs::exists(install_path() + ".unpacking"));
        EXPECT_FALSE(fs::exists(view_folder + "/" + kPack + ".zip"));
        // The old unmarked folder is left in place by a failure and only replaced on success.
        EXPECT_EQ(read_text(install_path() + "/stale.bin"), "old") << "nothing in place is touched by a failure";
    }

    // With the normal utilities back, the download installs and replaces the stale folder.
    EXPECT_EQ(download(), "");
    EXPECT_TRUE(download_succeeded());
    expect_installed();
    EXPECT_FALSE(fs::exists(install_path() + "/stale.bin"));
}

TEST_F(GraphicsDownloadTest, TheViewListAddsOnlyKnownViewsAndSafeSupportedNames) {
    // The list holds an unknown view, names without a texture size, path-like names, a missing
    // name, a number as name, a duplicate, a texture size of 99999, a view with no list and a
    // non-object entry.
    write_view_list("{\"base_url\": \"" + base_url() +
                    "\", \"views\": ["
                    "{\"name\": \"low_with_backbox\", \"resolutions\": [{\"name\": \"1080_1080_4096\"}]},"
                    "{\"name\": \"low\", \"resolutions\": [{\"name\": \"1080_1080_4096\"}, {\"name\": \"720\"},"
                    " {\"name\": \"1080_1920_2048/../../x\"}, {\"name\": \"../../..\"}, {}, {\"name\": 5},"
                    " {\"name\": \"720_1280_2048\"}, {\"name\": \"1080_1080_4096\"}, {\"name\": \"4320_4320_99999\"}]},"
                    "{\"name\": \"high\", \"resolutions\": [{\"name\": \"1440_2560\"}]},"
                    "{\"name\": \"high_no_backbox\", \"resolutions\": [{\"name\": \"2160_3840_99999\"}]},"
                    "{\"name\": \"medium\"}, 7]}");
    ::testing::internal::CaptureStdout();
    const bool loaded = refresh();
    const std::string log = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    EXPECT_NE(log.find("Unrecognised view name 'low_with_backbox'"), std::string::npos) << log;
    EXPECT_NE(log.find("'1080_1920_2048/../../x' of view low is refused"), std::string::npos) << log;
    std::vector<std::string> names;
    for (const RESOLUTION_INFO& r : manager()->resolution_manager(STRING("low")).resolutions()) names.push_back(r.name);
    // Only two names survive, in numeric order. The duplicate counts once, and the path-like name
    // did not create any folder.
    EXPECT_EQ(names, (std::vector<std::string>{"720_1280_2048", "1080_1080_4096"}));
    EXPECT_EQ(manager()->resolution_manager(STRING("high")).resolutions().size(), 1);
    EXPECT_TRUE(manager()->resolution_manager(STRING("low_with_backbox")).resolutions().empty());
    EXPECT_FALSE(fs::exists(data + "/x"));
    // What this graphics card cannot hold is counted ("720" names no texture size), so a view that
    // offers nothing it can hold says why.
    EXPECT_EQ(manager()->resolution_manager(STRING("low")).unsupported_count(), 2);
    EXPECT_EQ(manager()->resolution_manager(STRING("high")).unsupported_count(), 0);
    EXPECT_EQ(manager()->resolution_manager(STRING("high_no_backbox")).unsupported_count(), 1);
    EXPECT_TRUE(manager()->resolution_manager(STRING("high_no_backbox")).resolutions().empty());
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX);
    // A view whose entries were all unsupported and a view that offered none get different texts.
    EXPECT_EQ(manager()->why_current_view_has_no_resolution(), ui_text(275));
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_MEDIUM);
    EXPECT_EQ(manager()->why_current_view_has_no_resolution(), ui_text(274));

    // The recommendation for a 1080-line screen; a stored choice is kept.
    GAME_CONFIG::set_view_resolution_name(GAME_CONFIG::TABLE_VIEW_HIGH, STRING("2160_3840_4096"));
    manager()->set_recommended_resolutions();
    // The screen height in pixels is its size in points times the content scale factor, the same
    // height the manager's recommendation is checked against.
    const float screen = q2d::CCEGLView::getScreenRect().size.height * director->getContentScaleFactor();
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(GAME_CONFIG::TABLE_VIEW_LOW),
              manager()->resolution_manager(STRING("low")).recommended_resolution_for(screen).name);
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(GAME_CONFIG::TABLE_VIEW_HIGH), "2160_3840_4096");
    // Medium offered nothing, so no name is stored for it.
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(GAME_CONFIG::TABLE_VIEW_MEDIUM), "") << "nothing to recommend";
}

// Without the server, a view whose pack is missing cannot be had: the messages that say so name the
// views installed instead, as their pictures in the settings name them, and only while the current
// view has nothing installed.
TEST_F(GraphicsDownloadTest, UnreachableServerMessagesNameTheInstalledViews) {
    struct CASE {
        const char* name;
        GAME_CONFIG::TABLE_VIEW current;
        std::vector<const char*> installed;
        std::string hint;
    };
    const std::vector<CASE> cases = {
        {"nothing installed", GAME_CONFIG::TABLE_VIEW_HIGH, {}, ""},
        {"one other view", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, {"low"}, ui_text_format(276, "LOW")},
        {"two other views", GAME_CONFIG::TABLE_VIEW_HIGH, {"medium", "high_no_backbox"},
         ui_text_format(276, "MEDIUM or HIGH")},
        {"three other views", GAME_CONFIG::TABLE_VIEW_LOW, {"high", "medium_with_backbox", "medium"},
         ui_text_format(276, "MEDIUM WITH BACKBOX, MEDIUM or HIGH WITH BACKBOX")},
        {"the current view installed", GAME_CONFIG::TABLE_VIEW_MEDIUM, {"medium", "low"}, ""},
        // Folders without the marker are no installed pack.
        {"an unmarked folder", GAME_CONFIG::TABLE_VIEW_HIGH, {"low-unmarked"}, ""},
    };
    const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port());
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(data);
        for (const char* view : c.installed) {
            const std::string name(view);
            // The 9-character "-unmarked" suffix is cut to give the view's name, and that folder
            // is made without its marker.
            const bool unmarked = name.size() > 9 && name.substr(name.size() - 9) == "-unmarked";
            const std::string folder = data + "/" + (unmarked ? name.substr(0, name.size() - 9) : name) + "/" + kPack;
            fs::create_directories(folder);
            if (!unmarked) write_text(folder + "/installed", "");
        }
        // The manager is rebuilt so it scans the folders planted for this case.
        VIEW_MANAGER::destroy_instance();
        GAME_CONFIG::set_graphics_table_view(c.current);
        EXPECT_EQ(manager()->installed_views_hint(), c.hint);
        // The hint follows the main message after a blank line, and nothing is added when there is
        // no hint.
        const std::string with_hint = c.hint.empty() ? "" : "\n\n" + c.hint;

        // The view list from no server.
        ::setenv("QUORVEX_DOWNLOAD_SERVER", closed.c_str(), 1);
        std::string message;
        EXPECT_FALSE(refresh(&message));
        EXPECT_EQ(message, ui_text(251) + with_hint);

        // A pack from a server gone since the list came.
        ::setenv("QUORVEX_DOWNLOAD_SERVER", server()->url("/files/-/" + served_name).c_str(), 1);
        // The list comes from the test server, but its base_url points at the closed port, so only
        // the pack request fails.
        write_view_list(view_list(closed));
        ASSERT_TRUE(refresh());
        EXPECT_EQ(download(), ui_text(256) + with_hint);
    }
}

TEST_F(GraphicsDownloadTest, ABadViewListIsRefusedWithItsMessage) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Each case ends in the same message and leaves no list, no base address and no resolutions
    // behind.
    const std::vector<Case> cases = {
        {"file address", view_list("file:///etc")},
        {"no scheme", view_list("127.0.0.1/packs")},
        {"not json", "{\"base_url\": "},
        {"no views", "{\"base_url\": \"" + base_url() + "\"}"},
        {"views not an array", "{\"base_url\": \"" + base_url() + "\", \"views\": {}}"},
        {"base not a string", "{\"base_url\": 7, \"views\": []}"},
        {"missing list", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty text stands for a list that is not on the server at all.
        if (c.text.empty()) fs::remove(served + "/sorvane/gfx/vorlaskin/resolution_data3.json");
        else write_view_list(c.text);
        std::string message;
        EXPECT_FALSE(refresh(&message));
        EXPECT_EQ(message, ui_text(251));
        EXPECT_FALSE(manager()->is_view_list_loaded());
        EXPECT_EQ(manager()->base_url(), "");
        EXPECT_TRUE(manager()->current_view_resolutions().empty());
    }
    // While it waits, the player sees the connecting text and no button.
    write_view_list(view_list(base_url()));
    // Checked before any frame runs: while the list is awaited, the popup shows only the
    // connecting text and no button.
    manager()->refresh_view_list(host, host, view_manager_selector(HOST::list_done));
    EXPECT_EQ(popup_texts(), std::vector<std::string>{ui_text(250)});
}

}  // namespace
