// The application object's launch, activation, ending and resizing, and the main body, on the
// headless back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/nodes/CCLayer.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCDevice.h"
#include "engine/platform/window/CCPlatformBackend.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/app_delegate.h"
#include "game/app/startup/application_main.h"
#include "tests/game/app/startup/startup_fixture.h"

namespace {

using q2d::ccPlatformEventType;
using startup_test::calls;
using startup_test::StartupTest;

// True when part occurs anywhere in text; used to look for lines in the captured log.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class AppDelegateTest : public StartupTest {
protected:
    // The application with its window, launched.
    void launch() {
        application = std::make_unique<AppDelegate>();
        view = q2d::CCEGLView::sharedOpenGLView();
        ASSERT_NE(view, nullptr);
        // Clears the recorded calls so only the ones made by the launch are compared, and captures
        // standard output so the launch's log lines can be searched.
        calls().clear();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(application->onApplicationLaunch());
        log = testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        StartupTest::TearDown();
        application.reset();
    }

    std::unique_ptr<AppDelegate> application;
    q2d::CCEGLView* view = nullptr;
    std::string log;
};

TEST_F(AppDelegateTest, FramePacingOffLetsTheLoopDrawUnpaced) {
    settings.pacing = false;
    launch();
    // Zero ticks means the loop waits for nothing between frames.
    EXPECT_EQ(application->getAnimationIntervalTicks(), 0);
    EXPECT_TRUE(contains(log, "Frame pacing is off")) << log;
}

TEST_F(AppDelegateTest, TheLaunchConfiguresTheEngineAndStartsTheGameSystemsInOrder) {
    // The DPI is reset so the launch reads it again from the headless back end.
    q2d::CCDevice::resetDPI();
    settings.low_latency = true;
    launch();
    q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
    EXPECT_EQ(director->getOpenGLView(), view);
    // Show all on the whole surface: the design resolution is the surface.
    EXPECT_EQ(view->getResolutionPolicy(), q2d::kResolutionShowAll);
    // The design size, 1440 x 810, is three quarters of the 1920 x 1080 headless screen in each
    // direction.
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 1440.0f);
    EXPECT_FLOAT_EQ(director->getWinSize().height, 810.0f);
    EXPECT_EQ(director->getProjection(), q2d::kCCDirectorProjection2D);
    // The director's interval and the tick count both come from 60 frames a second. The ticks are
    // the counter frequency divided by 60 and truncated, so 1,000,000,000 ticks a second give
    // 16,666,666.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    // The loop paces 1/60 s itself where the buffer swap does not wait.
    EXPECT_EQ(application->getAnimationIntervalTicks(),
              static_cast<int64_t>(static_cast<double>(q2d::ccPlatformBackend()->performanceFrequency()) / 60.0));
    EXPECT_TRUE(view->isLowLatencyEnabled());
    // Vertical sync as the settings say.
    ASSERT_EQ(backend->count("setSwapInterval"), 1);
    for (const auto& call : backend->calls) {
        if (call.name == "setSwapInterval") {
            EXPECT_EQ(call.values, std::vector<int>{1});
        }
    }

    // The screen is the monitor's (the headless desktop), not the window's.
    // One line each, no blank lines between them.
    EXPECT_TRUE(contains(log,
                         "Screen size in points: 1920.000000x1080.000000\nContent scale factor: 1.000000\n"
                         "Screen DPI: 96\n"))
        << log;

    // The recorded calls must match this list in order. The file system and caches come before
    // sound, the configuration version is checked before the configuration is initialised, and the
    // welcome scene is started last.
    const std::vector<std::string> expected = {
        "create_file_system", "resource_cache_init", "text_set_language 0", "sound_init",
        "check_config_version", "config init", "music_set_mode 3", "reprojection_init_globals",
        "cabinet_input_init",
        // 32 points at 1080 lines, on a 1080-line screen.
        "set_menu_font fonts/Oswald-Regular.ttf 32", "welcome scene"};
    EXPECT_EQ(calls(), expected);
    ASSERT_NE(director->getSceneStackDepth(), 0u);
}

TEST_F(AppDelegateTest, ASlaveDisablesSoundAndRunsTheSlaveScene) {
    // The argument makes this run a slave, which turns sound off and sets music mode 0 instead of
    // 3.
    command_line_parse_argument("nbackbox");
    launch();
    EXPECT_NE(std::find(calls().begin(), calls().end(), "set_sound_disabled"), calls().end());
    EXPECT_NE(std::find(calls().begin(), calls().end(), "music_set_mode 0"), calls().end());
    EXPECT_EQ(calls().back(), "slave scene");

    // Activation changes mean nothing to a slave.
    calls().clear();
    // For a slave, deactivation does not pause the director, and neither event records any call.
    application->onApplicationDeactivated();
    EXPECT_FALSE(q2d::CCDirector::sharedDirector()->isPaused());
    application->onApplicationActivated();
    EXPECT_TRUE(calls().empty());
}

TEST(AppDelegateFirstScene, TheFirstSceneRule) {
    struct Case {
        const char* slave;
        bool quick;
        bool installed;
        bool account;
        AppDelegate::FIRST_SCENE expected;
    };
    // A slave argument decides alone. Otherwise quick start with the graphics installed goes to
    // loading (shown here without an account). Every other case picks the main menu when an
    // account is stored and the welcome scene when not.
    const Case cases[] = {
        {"ndmd", true, true, true, AppDelegate::FIRST_SCENE::SLAVE},
        {nullptr, true, true, false, AppDelegate::FIRST_SCENE::LOADING},
        // Quick start with the graphics missing falls back to the menus.
        {nullptr, true, false, true, AppDelegate::FIRST_SCENE::MAIN_MENU},
        {nullptr, true, false, false, AppDelegate::FIRST_SCENE::WELCOME},
        {nullptr, false, true, true, AppDelegate::FIRST_SCENE::MAIN_MENU},
        {nullptr, false, true, false, AppDelegate::FIRST_SCENE::WELCOME},
    };
    startup_test::RECORDING_FRONTEND frontend;
    // The hooks are saved and restored so the recording frontend does not stay in place for later
    // tests.
    STARTUP_HOOKS saved = startup_hooks();
    startup_hooks().frontend = &frontend;
    for (const Case& c : cases) {
        // Reset for each case so one case's arguments do not carry into the next.
        command_line_reset();
        if (c.slave != nullptr) command_line_parse_argument(c.slave);
        if (c.quick) command_line_parse_argument("q");
        frontend.installed = c.installed;
        frontend.account = c.account;
        EXPECT_EQ(AppDelegate::choose_first_scene(), c.expected);
    }
    startup_hooks() = saved;
    command_line_reset();
}

TEST_F(AppDelegateTest, LosingActivationPausesTheSoundOrTheGameAndThenTheDirector) {
    launch();
    q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
    director->setNextScene();
    calls().clear();

    application->onApplicationDeactivated();
    EXPECT_TRUE(director->isPaused());
    // While paused, the director slows its interval to a quarter of a second.
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
    application->onApplicationActivated();
    EXPECT_FALSE(director->isPaused());
    EXPECT_EQ(calls(), (std::vector<std::string>{"sound_pause_all", "sound_resume_all"}));

    // In the game the in-game pause opens, and stays open (with the sound paused) afterwards.
    q2d::CCNode* game = q2d::CCNode::create();
    // Tag 1 on a child of the running scene, together with the presentation flag, makes the
    // delegate treat this scene as the game.
    director->getRunningScene()->addChild(game, 0, 1);
    presentation.game_scene_tag_means_game = true;
    calls().clear();
    application->onApplicationDeactivated();
    application->onApplicationActivated();
    // Only the simulation pause is recorded: there is no sound pause and nothing on reactivation,
    // so the in-game pause stays open.
    EXPECT_EQ(calls(), std::vector<std::string>{"pause_simulation"});
    EXPECT_FALSE(director->isPaused());

    // Nothing once the director is ending.
    director->end();
    calls().clear();
    application->onApplicationDeactivated();
    EXPECT_FALSE(director->isPaused());
}

TEST_F(AppDelegateTest, TheEndingKeepsTheWindowedRectangleAndEndsTheSlaves) {
    launch();
    // Switched to full screen so the stored rectangle has to come from the windowed one, not from
    // the full-screen surface.
    view->toggleFullScreenMode();
    q2d::CCDirector::sharedDirector()->end();
    EXPECT_EQ(settings.stores, 1);
    // This is the 1440 x 810 window centred on the 1920 x 1080 screen: (1920 - 1440) / 2 = 240 and
    // (1080 - 810) / 2 = 135.
    EXPECT_TRUE(settings.stored.equals(q2d::CCRect(240, 135, 1440, 810)));
    EXPECT_EQ(calls().back(), "end_all_slaves");
}

TEST_F(AppDelegateTest, AMinimisedWindowKeepsTheStoredRectangle) {
    launch();
    // A minimised window's frame is not stored, so the previous rectangle survives.
    backend->minimized = true;
    application->onApplicationEnding();
    EXPECT_EQ(settings.stores, 0);
}

TEST_F(AppDelegateTest, ResizingFollowsTheWindowsInside) {
    launch();
    // The design resolution follows the new size, so the scale stays 1.
    application->onApplicationWindowResized(1024, 600);
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 1024.0f);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, 600.0f);
    EXPECT_FLOAT_EQ(q2d::CCDirector::sharedDirector()->getWinSize().width, 1024.0f);
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
}

class MainBodyTest : public StartupTest {
protected:
    // Closes the window once `frames` frames were drawn.
    void close_after(int frames) {
        // Runs whenever the back end's event queue is empty. The closed flag makes sure only one
        // Close event is queued, however often this runs after the swap count is reached.
        backend->onQueueEmpty = [this, frames](q2d::CCPlatformBackendHeadless& b) {
            if (b.swaps >= frames && !closed) {
                closed = true;
                q2d::CCPlatformEvent close;
                close.type = ccPlatformEventType::Close;
                b.queueEvent(close);
            }
        };
    }
    bool closed = false;
};

TEST_F(MainBodyTest, TheProgramRunsUntilItsWindowIsClosed) {
    // The window argument gives the rectangle 100, 50, 800, 600, which becomes both the
    // createWindow values and the stored rectangle.
    const char* const arguments[] = {"Quorvex", "w100_50_800_600_w"};
    parse_command_line(2, arguments);
    close_after(3);
    EXPECT_EQ(application_main(), 0);
    EXPECT_EQ(backend->title, "Quorvex");
    EXPECT_EQ(backend->count("setWindowIcon"), 1);
    EXPECT_EQ(backend->calls[0].name, "createWindow");
    EXPECT_EQ(backend->calls[0].values, (std::vector<int>{100, 50, 800, 600}));
    EXPECT_FALSE(backend->fullScreen);
    EXPECT_GE(backend->swaps, 3);
    EXPECT_FALSE(backend->windowExists);
    EXPECT_TRUE(settings.stored.equals(q2d::CCRect(100, 50, 800, 600)));
    // The first recorded call is the start-up configuration and the last is input shutdown, with
    // input initialisation somewhere between them.
    EXPECT_EQ(calls().front(), "start_up_configure");
    EXPECT_EQ(calls().back(), "input_devices_shutdown");
    EXPECT_NE(std::find(calls().begin(), calls().end(), "input_devices_init"), calls().end());
}

// Reaching the display can fork a helper process (SDL's D-Bus session); a fork while another thread
// holds a lock can leave the helper, and the program waiting on it, hung. No worker runs by then.
TEST_F(MainBodyTest, TheDisplayIsReachedBeforeAnyWorkerThreadStarts) {
    // Each entry in /proc/self/task is one thread of this process, so the count is the number of
    // threads on Linux.
    const auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
        return count;
    };
    const std::size_t before = threads();
    std::size_t at_display = 0;
    backend->onStartVideo = [&](q2d::CCPlatformBackendHeadless&) { at_display = threads(); };
    close_after(1);
    EXPECT_EQ(application_main(), 0);
    EXPECT_EQ(backend->videoStarts, 1);
    EXPECT_EQ(backend->calls[0].name, "createWindow") << "the display is reached before the window is made";
    // at_display is taken inside onStartVideo and may not exceed the count taken before
    // application_main started.
    EXPECT_LE(at_display, before);
}

TEST_F(MainBodyTest, FullScreenFromTheSettingsOrTheCommandLine) {
    // Both the settings and the command line ask for full screen, yet enterFullScreen must be
    // called only once, with the value 1.
    settings.full_screen = true;
    command_line_parse_argument("x");
    close_after(1);
    EXPECT_EQ(application_main(), 0);
    EXPECT_EQ(backend->count("enterFullScreen"), 1);
    EXPECT_EQ(backend->calls[static_cast<size_t>(std::find_if(backend->calls.begin(), backend->calls.end(),
                                                              [](const auto& c) { return c.name == "enterFullScreen"; }) -
                                                 backend->calls.begin())]
                  .values,
              std::vector<int>{1});
}

TEST_F(MainBodyTest, NoWindowNoProgram) {
    // A window that cannot be made ends the main body with exit code 1.
    backend->failCreateWindow = true;
    EXPECT_EQ(application_main(), 1);
}

// The start-up's own configuration: the log file in the writable folder, the initial rectangle.
TEST_F(MainBodyTest, TheDefaultStartUpConfiguration) {
    // Resetting the hooks installs the default presentation, whose start_up_configure is under
    // test; only the settings are replaced.
    startup_hooks_reset();
    startup_test::RECORDING_SETTINGS stored_settings;
    stored_settings.stored = q2d::CCRect(30, 40, 1000, 700);
    startup_hooks().settings = &stored_settings;
    q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
    testing::internal::CaptureStdout();
    startup_hooks().presentation->start_up_configure();
    q2d::CCLog("a line for the file");
    // The captured output is thrown away; the line is read back from the log file instead.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(q2d::CCEGLViewProtocol::getInitialWindowRect().equals(q2d::CCRect(30, 40, 1000, 700)));
    const std::string log_path = q2d::CCLogFilePath();
    // The log file sits in the data path, under the subfolder set above.
    EXPECT_EQ(log_path, data.path() + "/Quorvex/QuorvexLog.txt");
    std::ifstream log_file(log_path);
    std::string line;
    std::getline(log_file, line);
    EXPECT_EQ(line, "a line for the file");

    // A command-line rectangle wins over the stored one.
    command_line_parse_argument("w1_2_640_480_w");
    testing::internal::CaptureStdout();
    startup_hooks().presentation->start_up_configure();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(q2d::CCEGLViewProtocol::getInitialWindowRect().equals(q2d::CCRect(1, 2, 640, 480)));
    // Without a slave argument the log file name has no suffix.
    EXPECT_STREQ(startup_log_file_name(), "QuorvexLog.txt");
}

// Without a test's hooks, the start-up reads and writes the settings store.
TEST_F(MainBodyTest, TheDefaultSettingsAreTheSettingsStore) {
    startup_hooks_reset();
    // Purged before reading so the defaults come from a freshly loaded store.
    q2d::CCUserDefault::purgeSharedUserDefault();
    q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
    STARTUP_HOOKS& hooks = startup_hooks();
    EXPECT_FALSE(hooks.settings->get_graphics_full_screen_mode_enabled());
    EXPECT_FALSE(hooks.frontend->account_is_stored());
    EXPECT_TRUE(hooks.settings->get_window_rectangle().equals(q2d::CCRectZero));

    GAME_CONFIG::set_graphics_full_screen_mode_enabled(true);
    GAME_CONFIG::set_graphics_low_latency_enabled(true);
    GAME_CONFIG::set_licence_email("wizard@example.org");
    hooks.settings->set_window_rectangle(q2d::CCRect(30, 40, 1000, 700));
    // Purged again so the values checked next are read back after the store is reloaded.
    q2d::CCUserDefault::purgeSharedUserDefault();
    EXPECT_TRUE(hooks.settings->get_graphics_full_screen_mode_enabled());
    EXPECT_TRUE(hooks.settings->get_graphics_low_latency_enabled());
    EXPECT_TRUE(hooks.frontend->account_is_stored());
    EXPECT_TRUE(hooks.settings->get_window_rectangle().equals(q2d::CCRect(30, 40, 1000, 700)));
    EXPECT_FALSE(hooks.settings->check_config_version());

    // A rectangle that would place the window nowhere is not used.
    GAME_CONFIG::set_window_rectangle(q2d::CCRect(30, 40, 0, 700));
    EXPECT_TRUE(hooks.settings->get_window_rectangle().equals(q2d::CCRectZero));
    q2d::CCUserDefault::sharedUserDefault()->setStringForKey("graphics_window_rectangle_width", "inf");
    EXPECT_TRUE(hooks.settings->get_window_rectangle().equals(q2d::CCRectZero));
    q2d::CCUserDefault::purgeSharedUserDefault();
}

TEST(StartupNames, TheSlavesLogFileCarriesItsName) {
    command_line_reset();
    command_line_parse_argument("ndmd");
    // The slave argument adds a suffix to the log file name.
    EXPECT_STREQ(startup_log_file_name(), "QuorvexLog_dmd.txt");
    command_line_reset();
}

TEST(StartupIcon, TheIconIsABallOnATransparentGround) {
    int size = 0;
    const unsigned char* pixels = window_icon_pixels(&size);
    ASSERT_EQ(size, 64);
    // Pixels are four bytes each with alpha last, so (32 x 64 + 32) x 4 + 3 = 8323 is the alpha of
    // the centre pixel of the 64 x 64 image.
    EXPECT_EQ(pixels[3], 0);  // a corner
    EXPECT_EQ(pixels[(32 * 64 + 32) * 4 + 3], 255);  // the middle
}

}  // namespace
