#pragma once
// What the start-up calls in the game systems that later parts of the program fill in: the
// machine (legacy resources, texts, sound, music, cabinet input), the presentation (start-up
// configuration, reprojection, the slave scene, the game scene, the slaves), the front end (first
// scenes, the menu font), the settings and the platform services (input devices, file system,
// display metrics). Each interface has working defaults, so the program starts before those parts
// exist; a part replaces the default by installing its own object.
#include "engine/base/CCGeometry.h"

namespace q2d {
class CCNode;
class CCScene;
}  // namespace q2d

class STARTUP_MACHINE_HOOKS {
public:
    virtual ~STARTUP_MACHINE_HOOKS() = default;
    virtual void resource_cache_init() {}
    virtual void text_set_language(int language) {}
    virtual void sound_init() {}
    // Marks sound as switched off for the whole run (a slave plays none).
    virtual void set_sound_disabled() { m_sound_disabled = true; }
    virtual bool sound_disabled() const { return m_sound_disabled; }
    virtual void music_set_mode(int mode) {}
    virtual void cabinet_input_init() {}
    virtual void sound_pause_all() {}
    virtual void sound_resume_all() {}

private:
    bool m_sound_disabled = false;
};

class STARTUP_PRESENTATION_HOOKS {
public:
    virtual ~STARTUP_PRESENTATION_HOOKS() = default;
    // Before the window exists: the log file (named after the slave in a slave), the settings
    // file switched off in a slave, the initial window rectangle, and the slave processes.
    virtual void start_up_configure();
    // Starts the slave processes for a monitor count above 1 (never from a slave itself); each
    // start may wait for its slave. The default only says that no slaves are shown.
    virtual void create_slaves(int monitor_count);
    virtual void reprojection_init_globals() {}
    // The scene a slave process runs.
    virtual q2d::CCScene* create_slave_scene();
    // The game scene, which the front end's loading scene moves on to.
    virtual q2d::CCScene* create_game_scene();
    // While the loading scene shows, once a frame: the pictures the game scene's first frame
    // shows are read and uploaded ahead, a few at a time (`first` on its first frame). True once
    // what must come before the game scene is made is done: it may then be made ahead.
    virtual bool prepare_game_scene(bool first) { return false; }
    // Draws a game scene made ahead once, out of sight (the frame's clear wipes it), so that the
    // GL driver's first-draw work is paid while the loading scene still shows.
    virtual void draw_game_scene_ahead(q2d::CCScene* scene) {}
    // Whether the node (the running scene's child with tag 1) is the game scene, and pausing it.
    virtual bool is_simulation_scene(q2d::CCNode* node) { return false; }
    virtual void pause_simulation(q2d::CCNode* node) {}
    // Stores every slave's window rectangle and tells each slave to end.
    virtual void end_all_slaves() {}
};

class STARTUP_FRONTEND_HOOKS {
public:
    virtual ~STARTUP_FRONTEND_HOOKS() = default;
    virtual bool is_current_view_resolution_installed() { return false; }
    // An account counts as stored when its e-mail is.
    virtual bool account_is_stored();
    virtual q2d::CCScene* create_loading_scene();
    virtual q2d::CCScene* create_main_menu_scene();
    virtual q2d::CCScene* create_welcome_scene();
    // The terms of use; account creation pushes it over itself.
    virtual q2d::CCScene* create_terms_scene();
    // The menu items' font: its default size, and setting name and size.
    virtual int menu_font_default_size() { return 32; }
    virtual void set_menu_font(const char* name, int size) {}
    // The main loop has ended: what the front end keeps for the whole run is given back.
    virtual void end_run() {}
};

// The settings the start-up reads and writes (the settings store's keys).
class STARTUP_SETTINGS_HOOKS {
public:
    virtual ~STARTUP_SETTINGS_HOOKS() = default;
    virtual bool get_graphics_full_screen_mode_enabled();
    virtual bool get_graphics_low_latency_enabled();
    virtual bool get_graphics_vsync_enabled();
    virtual bool get_graphics_frame_pacing_enabled();
    // False when the settings must be initialised.
    virtual bool check_config_version();
    virtual void init();
    // The main window's outer rectangle; the zero rectangle when none is stored (or the stored one
    // is not a usable rectangle).
    virtual q2d::CCRect get_window_rectangle();
    virtual void set_window_rectangle(const q2d::CCRect& rectangle);
};

class STARTUP_SERVICES_HOOKS {
public:
    virtual ~STARTUP_SERVICES_HOOKS() = default;
    // Input devices and the window hook, and the machine's controls and rumble over them (nothing
    // in a slave).
    virtual void input_devices_init();
    virtual void input_devices_shutdown();
    virtual void create_file_system();
    // The size of the monitor showing the game and the content scale (the display metrics).
    virtual q2d::CCSize get_screen_size();
    virtual float get_content_scale();
};

struct STARTUP_HOOKS {
    STARTUP_MACHINE_HOOKS* machine;
    STARTUP_PRESENTATION_HOOKS* presentation;
    STARTUP_FRONTEND_HOOKS* frontend;
    STARTUP_SETTINGS_HOOKS* settings;
    STARTUP_SERVICES_HOOKS* services;
};

// The hooks in force; every entry starts as the default object. Replace entries before the main
// body runs (the objects are not owned).
STARTUP_HOOKS& startup_hooks();
// Puts the defaults back (tests).
void startup_hooks_reset();

// The log file's name: "QuorvexLog.txt", in a slave "QuorvexLog_<name>.txt".
const char* startup_log_file_name();
// A plain scene with a dark background: what a scene that does not exist yet is replaced by.
q2d::CCScene* startup_placeholder_scene();
