#pragma once
// GAME_CONFIG: every persistent setting of the game, as static typed accessors over the engine's
// user-default store. A getter applies the key's read rule (a default or a clamp), so callers
// never see a value outside its range; a setter writes at once, unchecked. Values are held only by
// the store; the sign-in token alone is kept in a file of its own (account_token_store.h).
#include <cstdint>
#include <string>

#include "engine/base/CCGeometry.h"
#include "game/app/templates/game_string.h"

class GAME_CONFIG {
public:
    GAME_CONFIG() = delete;

    enum SCREEN_MODE { SCREEN_MODE_RGB = 0, SCREEN_MODE_SRGB = 1, SCREEN_MODE_HDR = 2 };
    enum LIGHT_SIZE { LIGHT_SIZE_SMALL = 0, LIGHT_SIZE_FULL = 1 };
    // ALL comes before MOST; the front end lists them 0, 1, 3, 2.
    enum OBJECT_SHADOWS {
        OBJECT_SHADOWS_BALLS_ONLY = 0,
        OBJECT_SHADOWS_BALLS_AND_FLIPPERS = 1,
        OBJECT_SHADOWS_ALL = 2,
        OBJECT_SHADOWS_MOST = 3
    };
    enum PLAYFIELD_TEXTURE_RESOLUTION { PLAYFIELD_TEXTURE_RESOLUTION_LOW = 0, PLAYFIELD_TEXTURE_RESOLUTION_HIGH = 1 };
    enum BALL_ANTI_ALIAS_TYPE { BALL_ANTI_ALIAS_NONE = 0, BALL_ANTI_ALIAS_X4 = 1, BALL_ANTI_ALIAS_X16 = 2 };
    enum SCREEN_ROTATION { SCREEN_ROTATION_NONE = 0, SCREEN_ROTATION_PLUS_90 = 1, SCREEN_ROTATION_MINUS_90 = 2 };
    enum TABLE_VIEW {
        TABLE_VIEW_LOW_WITH_BACKBOX = 0,
        TABLE_VIEW_LOW = 1,
        TABLE_VIEW_MEDIUM_WITH_BACKBOX = 2,
        TABLE_VIEW_MEDIUM = 3,
        TABLE_VIEW_HIGH = 4,
        TABLE_VIEW_HIGH_NO_BACKBOX = 5
    };
    enum CONTROL {
        CONTROL_LEFT_FLIPPER = 0,
        CONTROL_RIGHT_FLIPPER,
        CONTROL_FIRE,
        CONTROL_START,
        CONTROL_MAGNOSAVE,
        CONTROL_NUDGE,
        CONTROL_NUDGE_LEFTSIDE,
        CONTROL_NUDGE_RIGHTSIDE,
        CONTROL_PAUSE_SIM,
        CONTROL_OPMENU_NEXT,
        CONTROL_OPMENU_PREVIOUS,
        CONTROL_OPMENU_SELECT,
        CONTROL_OPMENU_CANCEL,
        CONTROL_EXIT_APPLICATION,
        // Leaves the operator menu; after the others so their numbers and keys stay as they were.
        CONTROL_OPMENU_LEAVE,
        CONTROL_COUNT
    };
    static constexpr int CONTROL_BINDING_COUNT = CONTROL_COUNT * 2;
    // The input code of "not bound"; it is stored as -1.
    static constexpr int INPUT_CODE_NONE = 447;

    // --- graphics detail and rendering options ---------------------------------------------------
    static SCREEN_MODE get_graphics_screen_mode();
    static void set_graphics_screen_mode(SCREEN_MODE value);
    static LIGHT_SIZE get_graphics_light_size();
    static void set_graphics_light_size(LIGHT_SIZE value);
    static bool get_graphics_use_hdr_low_spec_lights();
    static void set_graphics_use_hdr_low_spec_lights(bool value);
    static OBJECT_SHADOWS get_graphics_object_shadows();
    static void set_graphics_object_shadows(OBJECT_SHADOWS value);
    static PLAYFIELD_TEXTURE_RESOLUTION get_graphics_playfield_texture_resolution();
    static void set_graphics_playfield_texture_resolution(PLAYFIELD_TEXTURE_RESOLUTION value);
    static BALL_ANTI_ALIAS_TYPE get_graphics_ball_anti_alias_type();
    static void set_graphics_ball_anti_alias_type(BALL_ANTI_ALIAS_TYPE value);
    static bool get_graphics_ball_only_reflect_ambient_and_gi();
    static int get_graphics_max_lights_lighting_objects();
    static bool get_graphics_use_minimum_moving_objects();
    static bool get_graphics_glass_should_reflect_dot_matrix();
    static bool get_graphics_scale_to_fit();
    static bool get_default_graphics_detail_preset_has_been_set();
    static void set_default_graphics_detail_preset_has_been_set(bool value);
    static int get_graphics_custom_ball_type();
    static void set_graphics_custom_ball_type(int value);

    // --- light intensities, [0, 1] ---------------------------------------------------------------
    static float get_graphics_light_intensity_ambient();
    static void set_graphics_light_intensity_ambient(float value);
    static float get_graphics_light_intensity_gi();
    static void set_graphics_light_intensity_gi(float value);
    static float get_graphics_light_intensity_dmd();
    static void set_graphics_light_intensity_dmd(float value);
    static float get_graphics_light_intensity_backbox();
    static void set_graphics_light_intensity_backbox(float value);
    static float get_graphics_light_intensity_table_lights();
    static void set_graphics_light_intensity_table_lights(float value);

    // --- window, view and custom view ------------------------------------------------------------
    static TABLE_VIEW get_graphics_table_view();
    static void set_graphics_table_view(TABLE_VIEW value);
    static SCREEN_ROTATION get_graphics_screen_rotation();
    static void set_graphics_screen_rotation(SCREEN_ROTATION value);
    static bool get_graphics_full_screen_mode_enabled();
    static void set_graphics_full_screen_mode_enabled(bool value);
    static bool get_graphics_vsync_enabled();
    static void set_graphics_vsync_enabled(bool value);
    // Off: frames are drawn as fast as the machine can (for measuring); on by default.
    static bool get_graphics_frame_pacing_enabled();
    static void set_graphics_frame_pacing_enabled(bool value);
    // On: the game scene logs its frame rate, frame times and machine ticks once a second.
    static bool get_graphics_log_frame_rate();
    static void set_graphics_log_frame_rate(bool value);
    static bool get_graphics_low_latency_enabled();
    static void set_graphics_low_latency_enabled(bool value);
    static bool get_graphics_custom_view_enabled();
    static void set_graphics_custom_view_enabled(bool value);
    // The three custom-view setters are called every frame: an equal value is not written again.
    static float get_graphics_custom_view_table_centre_rest_x();
    static void set_graphics_custom_view_table_centre_rest_x(float value);
    static float get_graphics_custom_view_table_centre_rest_y();
    static void set_graphics_custom_view_table_centre_rest_y(float value);
    static float get_graphics_custom_view_table_scale();
    static void set_graphics_custom_view_table_scale(float value);

    // --- cabinet mode ----------------------------------------------------------------------------
    static bool get_graphics_cabinet_mode_enabled();
    static void set_graphics_cabinet_mode_enabled(bool value);
    static int get_graphics_cabinet_mode_algorithm();
    static void set_graphics_cabinet_mode_algorithm(int value);
    static float get_graphics_cabinet_mode_cubic_bezier_b();
    static void set_graphics_cabinet_mode_cubic_bezier_b(float value);
    static float get_graphics_cabinet_mode_cubic_bezier_c();
    static void set_graphics_cabinet_mode_cubic_bezier_c(float value);
    static float get_graphics_cabinet_mode_viewer_y_offset();
    static void set_graphics_cabinet_mode_viewer_y_offset(float value);
    static float get_graphics_cabinet_mode_viewer_z_offset();
    static void set_graphics_cabinet_mode_viewer_z_offset(float value);
    static float get_graphics_cabinet_mode_x_scale();
    static void set_graphics_cabinet_mode_x_scale(float value);
    static float get_graphics_cabinet_mode_y_offset();
    static void set_graphics_cabinet_mode_y_offset(float value);
    static float get_graphics_cabinet_mode_yt_power();
    static void set_graphics_cabinet_mode_yt_power(float value);

    // --- dot-matrix display, backglass and speaker panel -----------------------------------------
    static int get_graphics_dot_matrix_mode();
    static void set_graphics_dot_matrix_mode(int value);
    static bool get_graphics_dot_matrix_dots_visible();
    static void set_graphics_dot_matrix_dots_visible(bool value);
    static bool get_graphics_dot_matrix_flipped();
    static void set_graphics_dot_matrix_flipped(bool value);
    static float get_graphics_dot_matrix_opacity();
    static void set_graphics_dot_matrix_opacity(float value);
    static float get_graphics_dot_matrix_position_x();
    static void set_graphics_dot_matrix_position_x(float value);
    static float get_graphics_dot_matrix_position_y();
    static void set_graphics_dot_matrix_position_y(float value);
    static float get_graphics_dot_matrix_scale();
    static void set_graphics_dot_matrix_scale(float value);
    static float get_graphics_dot_matrix_y_scale_multiplier();
    static void set_graphics_dot_matrix_y_scale_multiplier(float value);
    static bool get_graphics_dmd_full_screen_mode_enabled();
    static void set_graphics_dmd_full_screen_mode_enabled(bool value);
    static SCREEN_ROTATION get_graphics_dmd_screen_rotation();
    static void set_graphics_dmd_screen_rotation(SCREEN_ROTATION value);
    static bool get_graphics_backglass_full_screen_mode_enabled();
    static void set_graphics_backglass_full_screen_mode_enabled(bool value);
    static float get_graphics_backglass_position_x();
    static void set_graphics_backglass_position_x(float value);
    static float get_graphics_backglass_position_y();
    static void set_graphics_backglass_position_y(float value);
    static float get_graphics_backglass_scale();
    static void set_graphics_backglass_scale(float value);
    static SCREEN_ROTATION get_graphics_backglass_screen_rotation();
    static void set_graphics_backglass_screen_rotation(SCREEN_ROTATION value);
    static float get_graphics_backglass_y_scale_multiplier();
    static void set_graphics_backglass_y_scale_multiplier(float value);
    static float get_graphics_speaker_panel_position_x();
    static void set_graphics_speaker_panel_position_x(float value);
    static float get_graphics_speaker_panel_position_y();
    static void set_graphics_speaker_panel_position_y(float value);
    static float get_graphics_speaker_panel_scale();
    static void set_graphics_speaker_panel_scale(float value);
    static float get_graphics_speaker_panel_y_scale_multiplier();
    static void set_graphics_speaker_panel_y_scale_multiplier(float value);

    // --- sound volumes, 0 to 127 -----------------------------------------------------------------
    static int get_sound_master_volume();
    static int get_sound_music_volume();
    static void set_sound_music_volume(int value);
    static int get_sound_speech_and_fx_volume();
    static void set_sound_speech_and_fx_volume(int value);
    static int get_sound_mechanical_volume();
    static void set_sound_mechanical_volume(int value);

    // --- control options, first-time notices and statistics --------------------------------------
    static bool get_controls_vibration_enabled();
    static void set_controls_vibration_enabled(bool value);
    static bool get_controls_analogue_nudge_enabled();
    static float get_analogue_nudge_exponent();
    static bool get_have_shown_create_profile_popup();
    static void set_have_shown_create_profile_popup(bool value);
    static bool get_have_shown_remove_glass_warning();
    static void set_have_shown_remove_glass_warning(bool value);
    static bool get_have_shown_start_game_info_popup();
    static void set_have_shown_start_game_info_popup(bool value);
    static int get_stats_num_games_started();
    static void set_stats_num_games_started(int value);

    // --- derived queries -------------------------------------------------------------------------
    // Any float key, limited to [0, 1].
    static float get_unit_float(const char* key, float default_value);
    static const char* texture_file_suffix();
    static STRING texture_file_name(const char* name);
    static bool is_ldr_screen_mode();
    static bool is_linear_screen_mode(int mode);
    static int max_flashers_lighting_objects();
    // The engine's pixel format number for the game's render targets.
    static int render_target_pixel_format(bool no_alpha);
    static bool is_misc_light_enabled(int light_group);
    static bool flipper_shadows_enabled();
    static bool is_light_enabled_for_light_size(bool full_size_only);
    static float screen_rotation_degrees(int rotation);

    // --- control bindings ------------------------------------------------------------------------
    static void default_control_bindings(int* table);
    // "controls_new_<name>_<slot>"; empty for a control that does not exist.
    static STRING control_binding_key(int control, int slot);
    static const char* control_name(int control);
    static int load_control_binding(int control, int slot, int default_code);
    // Reads every binding; writes nothing.
    static void load_control_bindings();
    static void set_control_binding(int control, int slot, int code);
    static void reset_control_bindings();
    // Control c, slot s (0 keyboard, 1 controller) at c * 2 + s.
    static const int* control_bindings();

    // --- table views and resolutions -------------------------------------------------------------
    static const char* table_view_name(int view);
    static const char* current_table_view_name();
    static STRING get_view_resolution_name(int view);
    // A name that is not a resolution folder name ("<w>_<h>" or "<w>_<h>_<t>") is refused.
    static void set_view_resolution_name(int view, const STRING& name);
    static STRING get_current_view_resolution_name();
    static void set_current_view_resolution_name(const STRING& name);
    static bool is_valid_resolution_name(const std::string& name);
    static STRING table_data_folder();
    static STRING current_view_data_folder();

    // --- rectangles ------------------------------------------------------------------------------
    static q2d::CCRect get_rectangle(const STRING& prefix, const q2d::CCRect& default_rectangle);
    static void set_rectangle(const STRING& prefix, const q2d::CCRect& rectangle);
    static q2d::CCRect get_window_rectangle();
    static void set_window_rectangle(const q2d::CCRect& rectangle);
    static STRING named_window_rectangle_key(const char* name);
    static q2d::CCRect get_named_window_rectangle(const char* name);
    static void set_named_window_rectangle(const char* name, const q2d::CCRect& rectangle);

    // --- the signed-in account -------------------------------------------------------------------
    static int get_licence_user_id();
    static void set_licence_user_id(int value);
    static STRING get_licence_username();
    static void set_licence_username(const STRING& value);
    // Kept in its own owner-only file, never in the settings file and never logged; the empty
    // token removes the file.
    static STRING get_licence_token();
    static void set_licence_token(const STRING& value);
    static STRING get_licence_email();
    static void set_licence_email(const STRING& value);
    static bool get_licence_should_show_sign_out_and_in_popup();
    static void set_licence_should_show_sign_out_and_in_popup(bool value);
    // The current user id in decimal, "_", then the suffix; the id is read afresh on every call.
    static STRING account_key(const char* suffix);

    // --- online leaderboard caches ---------------------------------------------------------------
    static const char* online_leaderboard_mode_name(int mode);
    static STRING online_leaderboard_key(int mode);
    static std::uint64_t get_online_leaderboard_score(int mode);
    static void set_online_leaderboard_score(int mode, std::uint64_t score);
    static STRING get_online_leaderboard_score_code(int mode);
    static void set_online_leaderboard_score_code(int mode, const STRING& code);
    static bool get_online_leaderboard_submitted(int mode);
    static void set_online_leaderboard_submitted(int mode, bool flag);
    static std::uint64_t get_uint64(const STRING& key, std::uint64_t default_value);
    static void set_uint64(const STRING& key, std::uint64_t value);

    // --- configuration start-up and the legacy sound format --------------------------------------
    // Stores the configuration version and answers false: the start-up runs init every time.
    static bool check_config_version();
    static void init();
    static void probe_sound_format();
    // Whether the sound manager plays a format; answers false while there is none.
    using SOUND_FORMAT_PROBE = bool (*)(int rate, bool stereo);
    static void set_sound_format_probe(SOUND_FORMAT_PROBE probe);
    static int sound_format_mode();
    static int sound_format_rate_a();
    static int sound_format_rate_b();
    static int sound_format_channel_count();
    static bool sound_format_low_rate_flag();
    static bool sound_format_stereo();
    static int get_legacy_option_word();
    // Zeroes the binding table and the sound format, as at program start (tests).
    static void reset_process_state();
};
