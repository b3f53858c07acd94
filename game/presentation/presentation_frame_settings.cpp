/*
 * Serves the table presentation's settings from one static copy, filled from the game config and
 * refilled only when the settings store's write counter has moved since the last fill. An
 * unchanged frame therefore returns the cached struct without touching the store. The returned
 * reference is always the same object, and a refill overwrites its fields in place.
 */
#include "game/presentation/presentation_frame_settings.h"

#include "game/app/settings/settings_values.h"

const PRESENTATION_FRAME_SETTINGS& presentation_frame_settings() {
    static PRESENTATION_FRAME_SETTINGS settings{};
    // `read` forces the first fill even when the write counter still equals the initial `read_at`
    // of 0.
    static bool read = false;
    static unsigned read_at = 0;
    const unsigned writes = settings_values::write_count();
    // Example: the counter was 7 at the last fill and is still 7, so the cached copy is returned;
    // at 8 every field is read again.
    if (read && writes == read_at) return settings;
    settings.screen_mode = int(GAME_CONFIG::get_graphics_screen_mode());
    settings.screen_rotation = int(GAME_CONFIG::get_graphics_screen_rotation());
    settings.cabinet_mode_enabled = GAME_CONFIG::get_graphics_cabinet_mode_enabled();
    settings.custom_view_enabled = GAME_CONFIG::get_graphics_custom_view_enabled();
    settings.custom_view_rest_x = GAME_CONFIG::get_graphics_custom_view_table_centre_rest_x();
    settings.custom_view_rest_y = GAME_CONFIG::get_graphics_custom_view_table_centre_rest_y();
    settings.custom_view_scale = GAME_CONFIG::get_graphics_custom_view_table_scale();
    settings.dot_matrix_scale = GAME_CONFIG::get_graphics_dot_matrix_scale();
    settings.dot_matrix_position_x = GAME_CONFIG::get_graphics_dot_matrix_position_x();
    settings.dot_matrix_position_y = GAME_CONFIG::get_graphics_dot_matrix_position_y();
    settings.dot_matrix_opacity = GAME_CONFIG::get_graphics_dot_matrix_opacity();
    settings.dot_matrix_mode = GAME_CONFIG::get_graphics_dot_matrix_mode();
    settings.dot_matrix_dots_visible = GAME_CONFIG::get_graphics_dot_matrix_dots_visible();
    settings.glass_should_reflect_dot_matrix = GAME_CONFIG::get_graphics_glass_should_reflect_dot_matrix();
    settings.backbox_light_enabled = GAME_CONFIG::is_misc_light_enabled(3);
    // Derived from the screen mode read above, so it must stay after the `screen_mode` line.
    settings.linear_screen_mode = GAME_CONFIG::is_linear_screen_mode(settings.screen_mode);
    // Reading may itself write (a value put right): take the count after it.
    read_at = settings_values::write_count();
    read = true;
    return settings;
}
