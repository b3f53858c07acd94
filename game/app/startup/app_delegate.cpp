/*
 * Answers the engine's application callbacks for the game: launch creates the file system, sizes
 * the view, applies the graphics settings, starts the game systems and runs the first scene;
 * losing and regaining the window pauses and resumes the director and sound; ending saves the
 * windowed rectangle and ends the slaves; a resize refits the view. Everything game-specific is
 * reached through the startup_hooks() table. A slave process, marked by a slave name on the
 * command line, skips the pause handling, runs with sound disabled and starts in its own scene.
 */
#include "game/app/startup/app_delegate.h"

#include <imgui.h>

#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCDevice.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/startup/command_line.h"
#include "game/app/startup/startup_hooks.h"

namespace {

// The running scene's child that holds the game.
constexpr int kGameLayerTag = 1;
constexpr const char* kMenuFontName = "fonts/Oswald-Regular.ttf";

}  // namespace

AppDelegate::AppDelegate() {
    // Like its settings, a slave keeps Dear ImGui's window placement in memory: the main process
    // owns the files of the writable folder.
    if (command_line_is_slave()) {
        // A null file name stops Dear ImGui from loading or saving its ini file.
        ImGui::GetIO().IniFilename = nullptr;
    }
}

AppDelegate::~AppDelegate() = default;

// The same name launch passes to set_menu_font, so the font the main body prepares ahead is the
// one later used.
const char* AppDelegate::menu_font_file() { return kMenuFontName; }

AppDelegate::FIRST_SCENE AppDelegate::choose_first_scene() {
    STARTUP_HOOKS& hooks = startup_hooks();
    if (command_line_is_slave()) {
        return FIRST_SCENE::SLAVE;
    }
    // Quick start jumps to loading only when the chosen view resolution is installed; otherwise it
    // falls through to the stored-account test.
    if (command_line_quick_start() && hooks.frontend->is_current_view_resolution_installed()) {
        return FIRST_SCENE::LOADING;
    }
    return hooks.frontend->account_is_stored() ? FIRST_SCENE::MAIN_MENU : FIRST_SCENE::WELCOME;
}

bool AppDelegate::onApplicationLaunch() {
    STARTUP_HOOKS& hooks = startup_hooks();
    // Runs before every other hook call of the launch.
    hooks.services->create_file_system();

    q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
    q2d::CCEGLView* view = q2d::CCEGLView::sharedOpenGLView();
    director->setOpenGLView(view);

    if (view != nullptr) {
        const q2d::CCSize frame = view->getFrameSize();
        const float scale = view->getViewScaleFactor();
        // The design size is the frame in points: a 2560x1440 frame at scale 2 gives a 1280x720
        // design with content scale 2, the same split the resize callback keeps.
        view->setDesignResolutionSize(frame.width / scale, frame.height / scale, q2d::kResolutionShowAll);
        director->setContentScaleFactor(scale);
    }

    const q2d::CCSize screen = hooks.services->get_screen_size();
    q2d::CCLog("Screen size in points: %fx%f", screen.width, screen.height);
    q2d::CCLog("Content scale factor: %f", hooks.services->get_content_scale());
    q2d::CCLog("Screen DPI: %d", q2d::CCDevice::getDPI());

    director->setProjection(q2d::kCCDirectorProjection2D);
    director->setAnimationInterval(1.0 / 60);
    if (!hooks.settings->get_graphics_frame_pacing_enabled()) {
        // Unpaced: as many frames as the machine can draw, to measure what a frame costs.
        q2d::CCLog("Frame pacing is off");
        director->setAnimationInterval(0.0);
    }

    if (view != nullptr) {
        view->setLowLatencyEnabled(hooks.settings->get_graphics_low_latency_enabled());
        // Buffer swaps wait for vertical sync as the player chose, where the driver allows it; the
        // main loop paces the frames where it does not.
        view->setVSyncEnabled(hooks.settings->get_graphics_vsync_enabled());
    }
    if (command_line_is_slave()) {
        // Set before init_game_systems so the music mode chosen there sees sound as disabled.
        hooks.machine->set_sound_disabled();
    }
    init_game_systems();

    // Scaled from a 1080-point reference height and truncated: a default of 48 on a 720-point-high
    // screen gives 32.
    const int font_size =
        static_cast<int>(static_cast<float>(hooks.frontend->menu_font_default_size()) * screen.height / 1080.0f);
    hooks.frontend->set_menu_font(kMenuFontName, font_size);

    q2d::CCScene* scene = nullptr;
    switch (choose_first_scene()) {
        case FIRST_SCENE::SLAVE:
            scene = hooks.presentation->create_slave_scene();
            break;
        case FIRST_SCENE::LOADING:
            scene = hooks.frontend->create_loading_scene();
            break;
        case FIRST_SCENE::MAIN_MENU:
            scene = hooks.frontend->create_main_menu_scene();
            break;
        case FIRST_SCENE::WELCOME:
            scene = hooks.frontend->create_welcome_scene();
            break;
    }
    // A null from any scene choice falls back to a placeholder, so runWithScene always gets a
    // scene.
    if (scene == nullptr) {
        q2d::CCLog("The first scene could not be made; showing an empty one");
        scene = startup_placeholder_scene();
    }
    director->runWithScene(scene);
    return true;
}

void AppDelegate::init_game_systems() {
    STARTUP_HOOKS& hooks = startup_hooks();
    hooks.machine->resource_cache_init();
    hooks.machine->text_set_language(0);
    hooks.machine->sound_init();
    // Settings are reinitialised only when their stored version check fails.
    if (!hooks.settings->check_config_version()) {
        hooks.settings->init();
    }
    hooks.machine->music_set_mode(hooks.machine->sound_disabled() ? 0 : 3);
    hooks.presentation->reprojection_init_globals();
    hooks.machine->cabinet_input_init();
}

bool AppDelegate::game_scene_is_running() {
    q2d::CCScene* running = q2d::CCDirector::sharedDirector()->getRunningScene();
    // Each step tolerates null: no running scene or no tagged child answers false.
    q2d::CCNode* game = running != nullptr ? running->getChildByTag(kGameLayerTag) : nullptr;
    return game != nullptr && startup_hooks().presentation->is_simulation_scene(game);
}

void AppDelegate::onApplicationDeactivated() {
    // Deactivation may arrive before the director exists or while it is ending; both, and a slave,
    // do nothing.
    if (command_line_is_slave() || !q2d::CCDirector::sharedDirectorExists()) {
        return;
    }
    q2d::CCDirector* director = q2d::CCDirector::sharedDirector();
    if (director->isEnding()) {
        return;
    }
    STARTUP_HOOKS& hooks = startup_hooks();
    // In the game the pause goes through the simulation layer; elsewhere every sound is paused
    // directly. The director is paused after either.
    if (game_scene_is_running()) {
        hooks.presentation->pause_simulation(director->getRunningScene()->getChildByTag(kGameLayerTag));
    } else {
        hooks.machine->sound_pause_all();
    }
    director->pause();
}

void AppDelegate::onApplicationActivated() {
    if (command_line_is_slave() || !q2d::CCDirector::sharedDirectorExists()) {
        return;
    }
    q2d::CCDirector::sharedDirector()->resume();
    // In the game the in-game pause stays open, and the sound paused, until the player leaves it.
    if (!game_scene_is_running()) {
        startup_hooks().machine->sound_resume_all();
    }
}

void AppDelegate::onApplicationEnding() {
    if (q2d::CCEGLView* view = q2d::CCEGLView::windowProcTarget()) {
        const q2d::CCRect rectangle = view->getWindowedModeWindowRect();
        if (rectangle.size.width > 0.0f && rectangle.size.height > 0.0f) {
            startup_hooks().settings->set_window_rectangle(rectangle);
        }
    }
    startup_hooks().presentation->end_all_slaves();
}

void AppDelegate::onApplicationWindowResized(int width, int height) {
    if (!q2d::CCDirector::sharedDirectorExists()) {
        return;
    }
    q2d::CCEGLView* view = q2d::CCEGLView::windowProcTarget();
    if (view == nullptr) {
        return;
    }
    const float scale = q2d::CCDirector::sharedDirector()->getContentScaleFactor();
    // Width and height are taken as points: the frame is set in pixels (1280x720 at scale 2
    // becomes 2560x1440) while the design size stays in points, as at launch.
    view->frameSizeChanged(static_cast<float>(width) * scale, static_cast<float>(height) * scale);
    view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height), q2d::kResolutionShowAll);
}
