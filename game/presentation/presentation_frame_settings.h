#pragma once
// The settings the table presentation reads every frame, kept until a setting is written: reading
// the settings store allocates, and a frame of the table must not.
#include "game/app/settings/game_config.h"

struct PRESENTATION_FRAME_SETTINGS {
    int screen_mode;
    int screen_rotation;
    bool cabinet_mode_enabled;
    bool custom_view_enabled;
    float custom_view_rest_x, custom_view_rest_y, custom_view_scale;
    float dot_matrix_scale, dot_matrix_position_x, dot_matrix_position_y, dot_matrix_opacity;
    int dot_matrix_mode;
    bool dot_matrix_dots_visible;
    bool glass_should_reflect_dot_matrix;
    bool backbox_light_enabled;
    bool linear_screen_mode;
};

// Read again only after a setting was written since the last call.
const PRESENTATION_FRAME_SETTINGS& presentation_frame_settings();
