/*
 * A test fixture header with recording hook classes and a fixture that resets engine state around
 * each start-up test. Every recording hook appends a text entry to one shared list, so a test can
 * compare the exact order in which start-up called into each game system. SetUp clears leftover
 * engine globals, installs a headless back end and points the global start-up hooks at the
 * fixture's own recorders. TearDown undoes this in reverse, ending a stray view first, so the next
 * test finds no director, back end, hooks or command line left over.
 */
#pragma once
// Shared by the start-up tests: a headless back end, a private writable folder, a fresh director
// and command line, and start-up hooks that record what the start-up asks of the game systems.
#include "tests/support/Director.h"
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCTime.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackendHeadless.h"
#include "game/app/startup/command_line.h"
#include "game/app/startup/startup_hooks.h"
#include "tests/support/TempDir.h"

namespace startup_test {

// A function-local static, so every recorder writes to one list and the entries keep their global
// call order; SetUp clears it so each test sees only its own calls.
inline std::vector<std::string>& calls() {
    static std::vector<std::string> recorded;
    return recorded;
}

class RECORDING_MACHINE : public STARTUP_MACHINE_HOOKS {
public:
    void resource_cache_init() override { calls().push_back("resource_cache_init"); }
    void text_set_language(int language) override { calls().push_back("text_set_language " + std::to_string(language)); }
    void sound_init() override { calls().push_back("sound_init"); }
    // Records the call and then still runs the base behaviour, so tests see the entry and the real
    // effect.
    void set_sound_disabled() override {
        calls().push_back("set_sound_disabled");
        STARTUP_MACHINE_HOOKS::set_sound_disabled();
    }
    void music_set_mode(int mode) override { calls().push_back("music_set_mode " + std::to_string(mode)); }
    void cabinet_input_init() override { calls().push_back("cabinet_input_init"); }
    void sound_pause_all() override { calls().push_back("sound_pause_all"); }
    void sound_resume_all() override { calls().push_back("sound_resume_all"); }
};

// Starts up like the real one, without the log file and the settings file's switch.
class RECORDING_PRESENTATION : public STARTUP_PRESENTATION_HOOKS {
public:
    void start_up_configure() override {
        calls().push_back("start_up_configure");
        // Feeds the command line's rectangle straight into the view's initial window rectangle, so
        // tests can check the window size the command line asked for.
        q2d::CCEGLViewProtocol::setInitialWindowRect(command_line_window_rectangle());
    }
    void reprojection_init_globals() override { calls().push_back("reprojection_init_globals"); }
    q2d::CCScene* create_slave_scene() override {
        calls().push_back("slave scene");
        return q2d::CCScene::create();
    }
    // True only for a non-null node and only when a test has set game_scene_tag_means_game; by
    // default no scene counts as a simulation.
    bool is_simulation_scene(q2d::CCNode* node) override { return node != nullptr && game_scene_tag_means_game; }
    void pause_simulation(q2d::CCNode*) override { calls().push_back("pause_simulation"); }
    void end_all_slaves() override { calls().push_back("end_all_slaves"); }
    bool game_scene_tag_means_game = false;
};

class RECORDING_FRONTEND : public STARTUP_FRONTEND_HOOKS {
public:
    // Both answers come from the public fields below, so a test picks the front-end branch by
    // setting them before start-up runs.
    bool is_current_view_resolution_installed() override { return installed; }
    bool account_is_stored() override { return account; }
    q2d::CCScene* create_loading_scene() override {
        calls().push_back("loading scene");
        return q2d::CCScene::create();
    }
    q2d::CCScene* create_main_menu_scene() override {
        calls().push_back("main menu scene");
        return q2d::CCScene::create();
    }
    q2d::CCScene* create_welcome_scene() override {
        calls().push_back("welcome scene");
        return q2d::CCScene::create();
    }
    void set_menu_font(const char* name, int size) override {
        calls().push_back(std::string("set_menu_font ") + name + " " + std::to_string(size));
    }
    bool installed = false;
    bool account = false;
};

class RECORDING_SETTINGS : public STARTUP_SETTINGS_HOOKS {
public:
    bool get_graphics_full_screen_mode_enabled() override { return full_screen; }
    bool get_graphics_low_latency_enabled() override { return low_latency; }
    bool get_graphics_vsync_enabled() override { return vsync; }
    bool get_graphics_frame_pacing_enabled() override { return pacing; }
    // Records the call and always answers false, whatever the settings hold.
    bool check_config_version() override {
        calls().push_back("check_config_version");
        return false;
    }
    void init() override { calls().push_back("config init"); }
    q2d::CCRect get_window_rectangle() override { return stored; }
    // Keeps the last rectangle and counts the stores, so a test can check both what was saved and
    // how often.
    void set_window_rectangle(const q2d::CCRect& rectangle) override {
        stored = rectangle;
        ++stores;
    }
    bool full_screen = false;
    bool low_latency = false;
    // Defaults: vsync and frame pacing on, full screen and low latency off; tests change them
    // before start-up.
    bool vsync = true;
    bool pacing = true;
    q2d::CCRect stored;
    int stores = 0;
};

class RECORDING_SERVICES : public STARTUP_SERVICES_HOOKS {
public:
    void input_devices_init() override { calls().push_back("input_devices_init"); }
    void input_devices_shutdown() override { calls().push_back("input_devices_shutdown"); }
    void create_file_system() override { calls().push_back("create_file_system"); }
};

using quorvex_test::destroyDirector;

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals from an earlier test are cleared before the new back end goes in, so nothing
        // built against the old one survives.
        destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        auto owned = std::make_unique<q2d::CCPlatformBackendHeadless>();
        // The engine takes ownership of the back end; the raw pointer stays usable only until
        // TearDown hands the engine nullptr.
        backend = owned.get();
        q2d::ccSetPlatformBackend(std::move(owned));
        // The initial window rectangle is static state that start_up_configure sets, so each test
        // starts it again from zero.
        q2d::CCEGLViewProtocol::setInitialWindowRect(q2d::CCRectZero);
        command_line_reset();
        calls().clear();
        // The hooks point at fixture members, so TearDown must reset them before these members are
        // destroyed.
        startup_hooks() = STARTUP_HOOKS{&machine, &presentation, &frontend, &settings, &services};
    }
    void TearDown() override {
        // Ends the shared view only when no director refers to it, which is either when there is
        // no director or when the director has no view; a view held by a director is left for
        // destroyDirector below.
        if (q2d::CCEGLView::sharedOpenGLViewExists() &&
            (!q2d::CCDirector::sharedDirectorExists() || q2d::CCDirector::sharedDirector()->getOpenGLView() == nullptr)) {
            q2d::CCEGLView::sharedOpenGLView()->end();
        }
        destroyDirector();
        q2d::ccResetEngineSeams();
        q2d::CCApplicationHooks::setShared(nullptr);
        kmGLFreeAll();
        // Cleared after the director and view are gone; from here the backend member points at
        // nothing.
        q2d::ccSetPlatformBackend(nullptr);
        startup_hooks_reset();
        command_line_reset();
    }

    // Declaration order matters: data is built first so data_home can take its path, and data_home
    // is destroyed before the folder.
    quorvex_test::TempDir data;
    quorvex_test::ScopedDataHome data_home{data.path()};
    q2d::CCPlatformBackendHeadless* backend = nullptr;
    RECORDING_MACHINE machine;
    RECORDING_PRESENTATION presentation;
    RECORDING_FRONTEND frontend;
    RECORDING_SETTINGS settings;
    RECORDING_SERVICES services;
};

}  // namespace startup_test
