// The display metrics on the headless back end, and the file-system object over the engine's file
// utilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/platform/window/CCDevice.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackendHeadless.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/file_system_object.h"
#include "tests/game/app/settings/settings_fixture.h"
#include "tests/support/Director.h"

namespace {

using settings_test::SettingsTest;

// Each test gets a fresh headless back end with no director, no engine seams and no kazmath state;
// `backend` keeps a raw pointer to it while ccSetPlatformBackend holds ownership, so tests can
// change its desktop and dpi.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        quorvex_test::destroyDirector();
        q2d::ccResetEngineSeams();
        kmGLFreeAll();
        auto owned = std::make_unique<q2d::CCPlatformBackendHeadless>();
        backend = owned.get();
        q2d::ccSetPlatformBackend(std::move(owned));
        // The DPI is reset so that no value read with an earlier back end carries into this test.
        q2d::CCDevice::resetDPI();
    }
    void TearDown() override {
        // Ends the shared view only when one exists and the director is either gone or holds no
        // view.
        if (q2d::CCEGLView::sharedOpenGLViewExists() &&
            (!q2d::CCDirector::sharedDirectorExists() || q2d::CCDirector::sharedDirector()->getOpenGLView() == nullptr)) {
            q2d::CCEGLView::sharedOpenGLView()->end();
        }
        quorvex_test::destroyDirector();
        q2d::ccResetEngineSeams();
        kmGLFreeAll();
        q2d::ccSetPlatformBackend(nullptr);
        q2d::CCDevice::resetDPI();
    }
    // A window showing the design size at that content scale.
    void open_window(float width, float height, float scale) {
        q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRect(0.0f, 0.0f, width, height));
        q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
        ASSERT_NE(view, nullptr);
        q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
        director->setOpenGLView(view);
        view->setDesignResolutionSize(width / scale, height / scale, q2d::kResolutionShowAll);
        director->setContentScaleFactor(scale);
    }

    // A temporary data folder set as the data home for the test's length; both are members, so
    // they are built before SetUp runs and torn down after TearDown.
    quorvex_test::TempDir data;
    quorvex_test::ScopedDataHome data_home{data.path()};
    q2d::CCPlatformBackendHeadless* backend = nullptr;
};

// 1920 / 1080 gives the aspect ratio 1.7777778, the frame time is 1 / 60 = 0.016666668, and at
// scale 1 pixels and points are equal.
TEST_F(DisplayTest, MetricsOfAFullHdWindow) {
    open_window(1920.0f, 1080.0f, 1.0f);
    DISPLAY_INTERFACE* display = get_display();
    // get_display returns the same object on every call.
    ASSERT_EQ(display, get_display());
    EXPECT_EQ(display->get_width(), 1920u);
    EXPECT_EQ(get_display_height(), 1080u);
    EXPECT_FLOAT_EQ(display->get_aspect_ratio(), 1.7777778f);
    EXPECT_FLOAT_EQ(display->get_frame_time(), 0.016666668f);
    EXPECT_FLOAT_EQ(display->pixels_to_points(100.0f), 100.0f);
    EXPECT_FALSE(display->is_retina());

    // At scale 2 the display counts as retina: 100 pixels give 100 / 2 = 50 points, 100 points
    // give 200 pixels, and the inverse scale is 0.5.
    q2d::CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
    EXPECT_TRUE(display->is_retina());
    EXPECT_FLOAT_EQ(display->pixels_to_points(100.0f), 50.0f);
    EXPECT_FLOAT_EQ(display->points_to_pixels(100.0f), 200.0f);
    EXPECT_FLOAT_EQ(display->get_inverse_content_scale(), 0.5f);
}

// The screen size follows the back end's desktop rectangle rather than any window; high DPI starts
// at 250, since 249 gives false.
TEST_F(DisplayTest, TheScreenIsTheMonitorsAndHighDpiStartsAt250) {
    backend->desktop = q2d::CCRect(0.0f, 0.0f, 2560.0f, 1440.0f);
    EXPECT_FLOAT_EQ(get_display()->get_screen_size().width, 2560.0f);
    EXPECT_FLOAT_EQ(get_display()->get_screen_size().height, 1440.0f);

    backend->dpi = 249.0f;
    EXPECT_FALSE(get_display()->is_high_dpi());
    // The DPI is read once and kept until reset, so without this reset the 250 would not be seen.
    q2d::CCDevice::resetDPI();
    backend->dpi = 250.0f;
    EXPECT_TRUE(get_display()->is_high_dpi());
}

// Drops the file-system object before the base teardown so that none outlives the fixture's
// folders; reset_file_system(true) clears it, while false keeps it.
class FileSystemTest : public SettingsTest {
protected:
    void TearDown() override {
        reset_file_system(true);
        SettingsTest::TearDown();
    }
    std::string folder() const { return data_.path() + "/assets"; }
};

// Names starting with "." are left out and directories are listed; the order is not fixed, so the
// names are sorted before comparing.
TEST_F(FileSystemTest, ListsNamesWithoutHiddenOnes) {
    std::filesystem::create_directories(folder() + "/b");
    std::ofstream(folder() + "/a.png") << "png";
    std::ofstream(folder() + "/.hidden") << "x";
    create_file_system();
    ASSERT_NE(get_file_system().get(), nullptr);
    DYNAMIC_ARRAY<STRING> listed = get_file_system().get()->list_directory(folder().c_str());
    std::vector<std::string> names(listed.begin(), listed.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.png", "b"}));
    // A folder that does not exist gives an empty list rather than a failure.
    EXPECT_TRUE(get_file_system().get()->list_directory((folder() + "/missing").c_str()).empty());
}

// Files are found through the engine's search paths, so "table.bin" resolves inside the added
// folder.
TEST_F(FileSystemTest, LoadsThroughTheSearchPathsAndLogsThemOnAMiss) {
    std::filesystem::create_directories(folder());
    std::ofstream(folder() + "/table.bin", std::ios::binary) << "0123456789";
    q2d::CCFileUtils::sharedFileUtils()->addSearchPath(folder());
    create_file_system();
    FILE_SYSTEM_OBJECT* files = get_file_system().get();
    ASSERT_NE(files, nullptr);

    ASSERT_EQ(files->get_file_size("table.bin"), 10u);
    // The test takes ownership of the returned buffer through unique_ptr<unsigned char[]>;
    // load_file_into instead fills a caller buffer that must hold get_file_size bytes.
    std::unique_ptr<unsigned char[]> whole(files->load_file("table.bin"));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(whole.get()), 10), "0123456789");
    unsigned char buffer[10] = {};
    files->load_file_into("table.bin", buffer);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "0123456789");

    // A miss gives size 0 and a null buffer, and the load logs a "File search paths:" header with
    // each path after ": ".
    EXPECT_EQ(files->get_file_size("missing.bin"), 0u);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(files->load_file("missing.bin"), nullptr);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("File search paths:"), std::string::npos) << log;
    EXPECT_NE(log.find(": " + folder()), std::string::npos) << log;

    // The writable path is writable() followed directly by the name, with no separator added.
    EXPECT_EQ(files->get_writable_path("vorlaskin_game.dat"), writable() + "vorlaskin_game.dat");

    reset_file_system(false);
    EXPECT_NE(get_file_system().get(), nullptr);
    reset_file_system(true);
    EXPECT_EQ(get_file_system().get(), nullptr);
}

}  // namespace
