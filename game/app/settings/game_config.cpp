// The plain settings: one key each, with its default and read rule.
#include "game/app/settings/game_config.h"

#include <cmath>
#include <optional>

#include "game/app/settings/settings_values.h"

namespace {

// An empty result from read_bool gives the fallback.
bool read_bool_setting(const char* key, bool fallback) { return settings_values::read_bool(key).value_or(fallback); }

// No range check: any stored int is returned as it is.
int read_int_setting(const char* key, int fallback) { return settings_values::read_int(key).value_or(fallback); }

// Out of range gives the default, not the nearest bound.
int read_ranged_int(const char* key, int fallback, int low, int high) {
    const std::optional<int> value = settings_values::read_int(key);
    // graphics_table_view stored as 7, with range 0 to 5, reads as its default 1, not 5.
    if (!value || *value < low || *value > high) return fallback;
    return *value;
}

int read_volume(const char* key, int fallback) {
    const int value = read_int_setting(key, fallback);
    // Unlike ranged ints, volumes clamp: 200 reads as 127 and -5 as 0.
    return value < 0 ? 0 : (value > 127 ? 127 : value);
}

// A NaN would reach positions, opacities and the cabinet maths: it reads as the default.
float read_float_setting(const char* key, float fallback) {
    const std::optional<float> value = settings_values::read_float(key);
    if (!value) return fallback;
    // Infinities pass here; read_clamped_float then pulls them to a bound.
    if (std::isnan(*value)) {
        settings_values::report_unreadable(key, "nan", "number");
        return fallback;
    }
    return *value;
}

float read_clamped_float(const char* key, float fallback, float low, float high) {
    const float value = read_float_setting(key, fallback);
    // NaN is gone by now, so both comparisons hold; graphics_cabinet_mode_x_scale stored as 3
    // reads as 2.
    return value < low ? low : (value > high ? high : value);
}

// Shared by the scale's getter and setter, which have their own rules rather than a macro.
constexpr const char* kCustomViewScaleKey = "graphics_custom_view_table_scale";

}  // namespace

// Keys are the accessors' names without get_ and set_.
#define QV_BOOL_GETTER(name, fallback) \
    bool GAME_CONFIG::get_##name() { return read_bool_setting(#name, fallback); }
// Setters write without range checks; the getter's rule applies when the value is read back.
#define QV_BOOL_SETTER(name) \
    void GAME_CONFIG::set_##name(bool value) { settings_values::write_bool(#name, value); }
// Getter and setter for the same key.
#define QV_BOOL(name, fallback)    \
    QV_BOOL_GETTER(name, fallback) \
    QV_BOOL_SETTER(name)

// Plain int getter, with no range or clamp.
#define QV_INT_GETTER(name, fallback) \
    int GAME_CONFIG::get_##name() { return read_int_setting(#name, fallback); }
// Enumerations are stored as their int values.
#define QV_INT_SETTER(name, type) \
    void GAME_CONFIG::set_##name(type value) { settings_values::write_int(#name, static_cast<int>(value)); }
// The checked int is cast back to the GAME_CONFIG enumeration named by type.
#define QV_RANGED_INT(name, type, fallback, low, high)                                         \
    GAME_CONFIG::type GAME_CONFIG::get_##name() {                                              \
        return static_cast<GAME_CONFIG::type>(read_ranged_int(#name, fallback, low, high));   \
    }                                                                                          \
    QV_INT_SETTER(name, GAME_CONFIG::type)
// The same range rule for settings kept as plain ints.
#define QV_RANGED_PLAIN_INT(name, fallback, low, high) \
    int GAME_CONFIG::get_##name() { return read_ranged_int(#name, fallback, low, high); } \
    QV_INT_SETTER(name, int)
// Only the getter; each volume with a setter adds QV_INT_SETTER separately.
#define QV_VOLUME_GETTER(name, fallback) \
    int GAME_CONFIG::get_##name() { return read_volume(#name, fallback); }

// No clamp; NaN still reads as the fallback.
#define QV_FLOAT_GETTER(name, fallback) \
    float GAME_CONFIG::get_##name() { return read_float_setting(#name, fallback); }
// Passes the float on as given, with no clamp.
#define QV_FLOAT_SETTER(name) \
    void GAME_CONFIG::set_##name(float value) { settings_values::write_float(#name, value); }
// Clamped getter and unchecked setter: a stored out-of-range value stays in the settings and reads
// as the bound.
#define QV_CLAMPED_FLOAT(name, fallback, low, high)                                          \
    float GAME_CONFIG::get_##name() { return read_clamped_float(#name, fallback, low, high); } \
    QV_FLOAT_SETTER(name)
// Clamped to 0 to 1 through get_unit_float.
#define QV_UNIT_FLOAT(name, fallback)                                               \
    float GAME_CONFIG::get_##name() { return get_unit_float(#name, fallback); } \
    QV_FLOAT_SETTER(name)

// --- graphics detail and rendering options -------------------------------------------------------
QV_RANGED_INT(graphics_screen_mode, SCREEN_MODE, 2, 0, 2)
QV_RANGED_INT(graphics_light_size, LIGHT_SIZE, 0, 0, 1)
QV_BOOL(graphics_use_hdr_low_spec_lights, false)
QV_RANGED_INT(graphics_object_shadows, OBJECT_SHADOWS, 2, 0, 3)
QV_RANGED_INT(graphics_playfield_texture_resolution, PLAYFIELD_TEXTURE_RESOLUTION, 0, 0, 1)
QV_RANGED_INT(graphics_ball_anti_alias_type, BALL_ANTI_ALIAS_TYPE, 1, 0, 2)
QV_BOOL_GETTER(graphics_ball_only_reflect_ambient_and_gi, false)
QV_INT_GETTER(graphics_max_lights_lighting_objects, 1000)
QV_BOOL_GETTER(graphics_use_minimum_moving_objects, false)
QV_BOOL_GETTER(graphics_glass_should_reflect_dot_matrix, true)
QV_BOOL_GETTER(graphics_scale_to_fit, true)
QV_BOOL(default_graphics_detail_preset_has_been_set, false)
QV_RANGED_PLAIN_INT(graphics_custom_ball_type, 0, 0, 5)

// --- light intensities ---------------------------------------------------------------------------
namespace {
// 1 / sqrt(2.5), worked out in float.
const float kDimLightIntensity = 1.0f / std::sqrt(2.5f);
}  // namespace
// 1 / sqrt(2.5) is about 0.632, the default for the ambient and table lights; the others default
// to 1 or 0.5.
QV_UNIT_FLOAT(graphics_light_intensity_ambient, kDimLightIntensity)
QV_UNIT_FLOAT(graphics_light_intensity_gi, 1.0f)
QV_UNIT_FLOAT(graphics_light_intensity_dmd, 1.0f)
QV_UNIT_FLOAT(graphics_light_intensity_backbox, 0.5f)
QV_UNIT_FLOAT(graphics_light_intensity_table_lights, kDimLightIntensity)

// --- window, view and custom view ----------------------------------------------------------------
QV_RANGED_INT(graphics_table_view, TABLE_VIEW, 1, 0, 5)
QV_RANGED_INT(graphics_screen_rotation, SCREEN_ROTATION, 0, 0, 2)
QV_BOOL(graphics_full_screen_mode_enabled, false)
QV_BOOL(graphics_vsync_enabled, true)
QV_BOOL(graphics_low_latency_enabled, false)
QV_BOOL(graphics_frame_pacing_enabled, true)
QV_BOOL(graphics_log_frame_rate, false)
QV_BOOL(graphics_custom_view_enabled, false)
QV_FLOAT_GETTER(graphics_custom_view_table_centre_rest_x, 0.5f)
QV_FLOAT_GETTER(graphics_custom_view_table_centre_rest_y, 0.5f)

void GAME_CONFIG::set_graphics_custom_view_table_centre_rest_x(float value) {
    // Compares with the value as the getter reads it, so with no stored key, setting 0.5 writes
    // nothing and the key stays absent; a NaN never compares equal and is always written.
    if (get_graphics_custom_view_table_centre_rest_x() == value) return;
    settings_values::write_float("graphics_custom_view_table_centre_rest_x", value);
}

void GAME_CONFIG::set_graphics_custom_view_table_centre_rest_y(float value) {
    // Same rule as for x.
    if (get_graphics_custom_view_table_centre_rest_y() == value) return;
    settings_values::write_float("graphics_custom_view_table_centre_rest_y", value);
}

float GAME_CONFIG::get_graphics_custom_view_table_scale() {
    const std::optional<float> value = settings_values::read_float(kCustomViewScaleKey);
    // A missing key gives 1; 0.3 reads as 0.5, 5 as 2 and 1.2 as itself.
    if (!value) return 1.0f;
    // Its own rule: not above 0.5 (a NaN included) gives 0.5.
    if (!(*value > 0.5f)) return 0.5f;
    // Unlike read_float_setting, a NaN here is not reported.
    return *value >= 2.0f ? 2.0f : *value;
}

void GAME_CONFIG::set_graphics_custom_view_table_scale(float value) {
    // Set 3 over a stored 2.5: the getter reads 2, which differs, so 3 is stored and later reads
    // as 2.
    if (get_graphics_custom_view_table_scale() == value) return;
    settings_values::write_float(kCustomViewScaleKey, value);
}

// --- cabinet mode --------------------------------------------------------------------------------
QV_BOOL(graphics_cabinet_mode_enabled, false)
QV_RANGED_PLAIN_INT(graphics_cabinet_mode_algorithm, 1, 0, 2)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_cubic_bezier_b, 0.279f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_cubic_bezier_c, 0.543f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_viewer_y_offset, 0.0f, -1.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_viewer_z_offset, 0.0f, -1.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_x_scale, 0.93f, 0.0f, 2.0f)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_y_offset, 0.013f, -0.25f, 0.25f)
QV_CLAMPED_FLOAT(graphics_cabinet_mode_yt_power, 1.0f, -2.0f, 2.0f)

// --- dot-matrix display, backglass and speaker panel ---------------------------------------------
QV_RANGED_PLAIN_INT(graphics_dot_matrix_mode, 1, 0, 1)
QV_BOOL(graphics_dot_matrix_dots_visible, true)
QV_BOOL(graphics_dot_matrix_flipped, false)
// The display over the table (the views without a backbox) sits on the back of the table and the
// wireform that takes a plunged ball over it: its ground is opaque unless the player asks to see
// through it, or the table shows between its dots.
QV_CLAMPED_FLOAT(graphics_dot_matrix_opacity, 1.0f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_dot_matrix_position_x, 0.5f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_dot_matrix_position_y, 1.0f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_dot_matrix_scale, 1.0f, 0.1f, 3.0f)
QV_CLAMPED_FLOAT(graphics_dot_matrix_y_scale_multiplier, 1.0f, 0.5f, 3.0f)
QV_BOOL(graphics_dmd_full_screen_mode_enabled, false)
QV_RANGED_INT(graphics_dmd_screen_rotation, SCREEN_ROTATION, 0, 0, 2)
QV_BOOL(graphics_backglass_full_screen_mode_enabled, false)
QV_CLAMPED_FLOAT(graphics_backglass_position_x, 0.5f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_backglass_position_y, 0.5f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_backglass_scale, 1.0f, 0.5f, 1.5f)
QV_RANGED_INT(graphics_backglass_screen_rotation, SCREEN_ROTATION, 0, 0, 2)
QV_CLAMPED_FLOAT(graphics_backglass_y_scale_multiplier, 1.0f, 0.5f, 3.0f)
QV_CLAMPED_FLOAT(graphics_speaker_panel_position_x, 0.5f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_speaker_panel_position_y, 0.25f, 0.0f, 1.0f)
QV_CLAMPED_FLOAT(graphics_speaker_panel_scale, 1.0f, 0.5f, 1.5f)
QV_CLAMPED_FLOAT(graphics_speaker_panel_y_scale_multiplier, 1.0f, 0.5f, 3.0f)

// --- sound ---------------------------------------------------------------------------------------
QV_VOLUME_GETTER(sound_master_volume, 127)
QV_VOLUME_GETTER(sound_music_volume, 63)
QV_INT_SETTER(sound_music_volume, int)
QV_VOLUME_GETTER(sound_speech_and_fx_volume, 127)
QV_INT_SETTER(sound_speech_and_fx_volume, int)
QV_VOLUME_GETTER(sound_mechanical_volume, 63)
QV_INT_SETTER(sound_mechanical_volume, int)

// --- control options, first-time notices and statistics ------------------------------------------
QV_BOOL(controls_vibration_enabled, true)
QV_BOOL_GETTER(controls_analogue_nudge_enabled, true)
QV_FLOAT_GETTER(analogue_nudge_exponent, 4.0f)
QV_BOOL(have_shown_create_profile_popup, false)
QV_BOOL(have_shown_remove_glass_warning, false)
QV_BOOL(have_shown_start_game_info_popup, false)
QV_INT_GETTER(stats_num_games_started, 0)
QV_INT_SETTER(stats_num_games_started, int)

// --- derived queries -----------------------------------------------------------------------------

float GAME_CONFIG::get_unit_float(const char* key, float default_value) {
    // Used by QV_UNIT_FLOAT for the light intensities.
    return read_clamped_float(key, default_value, 0.0f, 1.0f);
}

// Reads the screen mode at each call, so the suffix follows a mode change at once.
const char* GAME_CONFIG::texture_file_suffix() { return is_ldr_screen_mode() ? "_ldr.pvr" : "_hdr.pvr"; }

// "table" gives "table_ldr.pvr" in an LDR mode.
STRING GAME_CONFIG::texture_file_name(const char* name) { return STRING(name) + texture_file_suffix(); }

bool GAME_CONFIG::is_ldr_screen_mode() {
    // Read through the ranged getter, so an out-of-range stored mode counts as the default.
    const SCREEN_MODE mode = get_graphics_screen_mode();
    // Only RGB and SRGB count as LDR.
    return mode == SCREEN_MODE_RGB || mode == SCREEN_MODE_SRGB;
}

// Takes a mode instead of reading the setting; SRGB and HDR are linear, RGB is not.
bool GAME_CONFIG::is_linear_screen_mode(int mode) { return mode == SCREEN_MODE_SRGB || mode == SCREEN_MODE_HDR; }

// Plain RGB allows 2 flashers, every other mode 8.
int GAME_CONFIG::max_flashers_lighting_objects() { return get_graphics_screen_mode() == SCREEN_MODE_RGB ? 2 : 8; }

int GAME_CONFIG::render_target_pixel_format(bool no_alpha) {
    // The engine's RGBA8888 (0), RGB888 (1), RGB16f (12) and RGBA16f (13).
    if (get_graphics_screen_mode() == SCREEN_MODE_HDR) return no_alpha ? 12 : 13;
    // The LDR modes use the 8-bit formats: RGB888 without alpha, RGBA8888 with it.
    return no_alpha ? 1 : 0;
}

bool GAME_CONFIG::is_misc_light_enabled(int light_group) {
    switch (light_group) {
        case 0:
        // Groups 0 and 1 are lit in every mode, 2 and 3 in all but plain RGB; any other number,
        // negatives included, is off.
        case 1: return true;
        case 2:
        case 3: return get_graphics_screen_mode() != SCREEN_MODE_RGB;
        default: return false;
    }
}

// Every shadow setting except OBJECT_SHADOWS_BALLS_ONLY draws flipper shadows.
bool GAME_CONFIG::flipper_shadows_enabled() { return get_graphics_object_shadows() != OBJECT_SHADOWS_BALLS_ONLY; }

bool GAME_CONFIG::is_light_enabled_for_light_size(bool full_size_only) {
    // Lights not limited to full size are always enabled; full-size-only ones need
    // LIGHT_SIZE_FULL.
    return get_graphics_light_size() == LIGHT_SIZE_FULL || !full_size_only;
}

// Takes a SCREEN_ROTATION value, as the rotation getters for the screen, dot-matrix display and
// backglass return.
float GAME_CONFIG::screen_rotation_degrees(int rotation) {
    if (rotation == SCREEN_ROTATION_PLUS_90) return 90.0f;
    if (rotation == SCREEN_ROTATION_MINUS_90) return -90.0f;
    // SCREEN_ROTATION's other values, and any unknown int, give no rotation.
    return 0.0f;
}
