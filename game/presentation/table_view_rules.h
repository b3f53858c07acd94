#pragma once
// The table renderer's rules that need no GL: the camera and layout of each table view, the
// names of the lights as their pictures are named, which objects are shown, lit and shadowed, and
// the level arithmetic of the light pictures and cube maps.
#include <cstdint>
#include <string>

// Views 1 to 5 have a camera; view 0 ("low_with_backbox") has none and is drawn as view 1.
int table_view_with_camera(int view);

struct TABLE_VIEW_CAMERA {
    float eye[3];
    float target[3];
    float fov_degrees;  // horizontal
    float aspect_value;
    float height_multiplier;
};
// The camera of a view with one (1..5); view 1's for any other.
const TABLE_VIEW_CAMERA& table_view_camera(int view);

struct TABLE_VIEW_LAYOUT {
    float rest_x, rest_y, view_scale, fit_aspect;
};
// The layout a view takes on a display of that aspect ratio (already inverted for a rotated
// screen), starting from the previous layout; cabinet mode clears the fit aspect.
TABLE_VIEW_LAYOUT table_view_layout(int view, float aspect, const TABLE_VIEW_LAYOUT& previous, bool cabinet_mode);

// How much the picture (height in points) is scaled to fit the display (points).
float table_scale_to_fit_factor(bool scale_to_fit, int rotation, float fit_aspect, unsigned picture_height,
                                float display_width, float display_height, float display_aspect);

bool screen_mode_renders_to_texture(int screen_mode);

enum LIGHT_KIND { LIGHT_KIND_LAMP = 0, LIGHT_KIND_FLASHER = 1, LIGHT_KIND_MISC = 2, LIGHT_KIND_OBJECT_AMBIENT = 3 };
// "" for anything without a name (lamp 84 included).
const char* light_name(int kind, int index);
// The playfield picture's base name of a lamp, flasher or light group; null where there is none.
const char* playfield_light_base_name(int kind, int index);

int lights_for_object_type(int type, int max_lights_setting);
bool object_casts_shadow(int type, int object_shadows_setting);
bool is_object_shown(int type, int view, bool minimum_moving_objects);
unsigned light_frame_index(float intensity, unsigned frames);
// min(levels - 1, trunc(value * levels)) with value the square root of the intensity when asked.
unsigned light_level_index(float intensity, unsigned levels, bool square_root);
// The combined picture (ambient level x GI levels + GI level) for the two intensities.
unsigned ambient_gi_combination(float ambient, float gi, unsigned ambient_levels, unsigned gi_levels);
// The frame of a flipper picture (0..15) for its position along the stroke (0..255).
int flipper_frame(int position);

// The cabinet reprojection quad's corners for a display of that aspect ratio.
void cabinet_reprojection_corners(float display_aspect, float corners[4][3]);

// The lights texture's width over height in a view.
float playfield_lights_aspect(int view);
// The part of the playfield pictures the shadow samples, by view.
void playfield_image_top_right(int view, float out[2]);
