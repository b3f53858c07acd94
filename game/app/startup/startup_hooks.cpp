/*
 * Provides the default start-up hooks and the table that holds the hooks in force. Each default
 * object is made once on first use and never deleted. startup_hooks() hands out the table, whose
 * entries other parts may overwrite, and startup_hooks_reset() points every entry back at the
 * defaults. The defaults forward settings to GAME_CONFIG, input to the input devices, and metrics
 * to the display object, and they answer a plain placeholder for every scene. In a slave process,
 * input setup is skipped and settings stay in memory.
 */
#include "game/app/startup/startup_hooks.h"

#include <cmath>
#include <string>

#include "engine/files/CCUserDefault.h"
#include "engine/nodes/CCLayer.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLViewProtocol.h"
#include "game/app/input/input_devices.h"
#include "game/app/input/input_machine_services.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/file_system_object.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/command_line.h"

namespace {

// Allocated with new and never deleted, so the pointer in the hooks table stays valid for the
// whole run, even while statics are being destroyed.
STARTUP_MACHINE_HOOKS& default_machine() {
    static auto* hooks = new STARTUP_MACHINE_HOOKS();
    return *hooks;
}
STARTUP_PRESENTATION_HOOKS& default_presentation() {
    static auto* hooks = new STARTUP_PRESENTATION_HOOKS();
    return *hooks;
}
STARTUP_FRONTEND_HOOKS& default_frontend() {
    static auto* hooks = new STARTUP_FRONTEND_HOOKS();
    return *hooks;
}
STARTUP_SETTINGS_HOOKS& default_settings() {
    static auto* hooks = new STARTUP_SETTINGS_HOOKS();
    return *hooks;
}
STARTUP_SERVICES_HOOKS& default_services() {
    static auto* hooks = new STARTUP_SERVICES_HOOKS();
    return *hooks;
}

// Every call answers the same five objects, so a reset restores exactly the defaults handed out
// first.
STARTUP_HOOKS default_hooks() {
    return STARTUP_HOOKS{&default_machine(), &default_presentation(), &default_frontend(), &default_settings(),
                         &default_services()};
}

}  // namespace

STARTUP_HOOKS& startup_hooks() {
    // Built from the defaults on first call; callers replace entries through the returned
    // reference.
    static STARTUP_HOOKS hooks = default_hooks();
    return hooks;
}

// Overwrites every entry, including installed replacements, without deleting them.
void startup_hooks_reset() { startup_hooks() = default_hooks(); }

const char* startup_log_file_name() {
    // Static, so the returned pointer outlives the call; each call rebuilds the string, which may
    // invalidate a pointer from an earlier call.
    static std::string name;
    name = "QuorvexLog";
    // For a slave named B the name becomes "QuorvexLog_B.txt".
    if (command_line_is_slave()) {
        name += "_";
        name += command_line_slave_name();
    }
    name += ".txt";
    return name.c_str();
}

q2d::CCScene* startup_placeholder_scene() {
    q2d::CCScene* scene = q2d::CCScene::create();
    if (scene != nullptr) {
        // If the layer cannot be made, the bare scene is still answered; null is answered only
        // when the scene itself fails.
        if (q2d::CCLayerColor* background = q2d::CCLayerColor::create(q2d::ccc4(16, 20, 32, 255))) {
            scene->addChild(background);
        }
    }
    return scene;
}

// --- presentation ----------------------------------------------------------------------------

void STARTUP_PRESENTATION_HOOKS::start_up_configure() {
    const char* log_name = startup_log_file_name();
    if (command_line_is_slave()) {
        // Slaves keep their settings in memory; the main process owns the file.
        q2d::CCUserDefault::disableBackendStorage();
    }
    q2d::CCCreateLogFile(log_name);

    // A command-line rectangle wins; one with zero width or height falls back to the stored one,
    // which may itself be the zero rectangle.
    q2d::CCRect rectangle = command_line_window_rectangle();
    if (rectangle.size.width == 0.0f || rectangle.size.height == 0.0f) {
        rectangle = startup_hooks().settings->get_window_rectangle();
    }
    q2d::CCEGLViewProtocol::setInitialWindowRect(rectangle);

    // Only the main process starts slaves, so a slave given the same monitor count does not start
    // more.
    if (command_line_monitor_count() > 1 && !command_line_is_slave()) {
        create_slaves(command_line_monitor_count());
    }
}

void STARTUP_PRESENTATION_HOOKS::create_slaves(int monitor_count) {
    // Only logs; no process is started, whatever the count.
    q2d::CCLog("%d monitors asked for, but this build shows the game on one", monitor_count);
}

q2d::CCScene* STARTUP_PRESENTATION_HOOKS::create_slave_scene() { return startup_placeholder_scene(); }
q2d::CCScene* STARTUP_PRESENTATION_HOOKS::create_game_scene() { return startup_placeholder_scene(); }

// --- front end -------------------------------------------------------------------------------

bool STARTUP_FRONTEND_HOOKS::account_is_stored() { return !GAME_CONFIG::get_licence_email().empty(); }

q2d::CCScene* STARTUP_FRONTEND_HOOKS::create_loading_scene() { return startup_placeholder_scene(); }
q2d::CCScene* STARTUP_FRONTEND_HOOKS::create_main_menu_scene() { return startup_placeholder_scene(); }
q2d::CCScene* STARTUP_FRONTEND_HOOKS::create_welcome_scene() { return startup_placeholder_scene(); }
q2d::CCScene* STARTUP_FRONTEND_HOOKS::create_terms_scene() { return startup_placeholder_scene(); }

// --- settings --------------------------------------------------------------------------------

bool STARTUP_SETTINGS_HOOKS::get_graphics_full_screen_mode_enabled() {
    // Each settings getter reads straight from GAME_CONFIG, with nothing cached here.
    return GAME_CONFIG::get_graphics_full_screen_mode_enabled();
}

bool STARTUP_SETTINGS_HOOKS::get_graphics_low_latency_enabled() { return GAME_CONFIG::get_graphics_low_latency_enabled(); }
bool STARTUP_SETTINGS_HOOKS::get_graphics_vsync_enabled() { return GAME_CONFIG::get_graphics_vsync_enabled(); }
bool STARTUP_SETTINGS_HOOKS::get_graphics_frame_pacing_enabled() {
    return GAME_CONFIG::get_graphics_frame_pacing_enabled();
}

bool STARTUP_SETTINGS_HOOKS::check_config_version() { return GAME_CONFIG::check_config_version(); }

void STARTUP_SETTINGS_HOOKS::init() { GAME_CONFIG::init(); }

q2d::CCRect STARTUP_SETTINGS_HOOKS::get_window_rectangle() {
    // For example, a stored rectangle 800 wide and 0 high answers CCRectZero, which
    // start_up_configure then passes on as the initial window rectangle.
    const q2d::CCRect rectangle = GAME_CONFIG::get_window_rectangle();
    // A hand-edited file must not place the window nowhere.
    const bool usable = q2d::CCEGLViewProtocol::isOpenableWindowRect(rectangle) && rectangle.size.width > 0.0f &&
                        rectangle.size.height > 0.0f;
    return usable ? rectangle : q2d::CCRectZero;
}

void STARTUP_SETTINGS_HOOKS::set_window_rectangle(const q2d::CCRect& rectangle) {
    // Stored unchecked; the check happens only when reading.
    GAME_CONFIG::set_window_rectangle(rectangle);
}

// --- services --------------------------------------------------------------------------------

void STARTUP_SERVICES_HOOKS::input_devices_init() {
    // A slave gets no input devices and no machine controls.
    if (command_line_is_slave()) return;
    ::input_devices_init();
    input_install_machine_services();
}

void STARTUP_SERVICES_HOOKS::input_devices_shutdown() {
    if (command_line_is_slave()) return;
    // Undoes the setup in reverse: the machine services that run over the devices go before the
    // devices do.
    input_uninstall_machine_services();
    ::input_devices_shutdown();
}

void STARTUP_SERVICES_HOOKS::create_file_system() { ::create_file_system(); }

// Both display metrics come from the display object on each call.
q2d::CCSize STARTUP_SERVICES_HOOKS::get_screen_size() { return get_display()->get_screen_size(); }

float STARTUP_SERVICES_HOOKS::get_content_scale() { return get_display()->get_content_scale(); }
