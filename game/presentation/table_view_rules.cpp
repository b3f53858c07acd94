/*
 * Per-view camera and layout constants, the tables that turn lamp, flasher and group indices into
 * light names and picture prefixes, per-object light and shadow rules, and the intensity-to-frame
 * arithmetic for the light pictures. Nothing here touches GL. The only state is the once-only log
 * flag in table_view_with_camera.
 */
#include "game/presentation/table_view_rules.h"

#include <cmath>

#include "engine/platform/CCCommon.h"
#include "game/presentation/tables/table_objects.h"

namespace {

// Indexed only through table_view_with_camera, which returns 1 to 5, so a lookup never reaches
// past the sixth entry.
const TABLE_VIEW_CAMERA k_cameras[6] = {
    // 0 has no camera of its own: view 1's.
    {{0.0f, -0.806093f, 0.5427f}, {0.0f, -0.805191f, 0.542269f}, 53.4866f, 1.9444444f, 1.0f},
    {{0.0f, -0.806093f, 0.5427f}, {0.0f, -0.805191f, 0.542269f}, 53.4866f, 1.9444444f, 1.0f},
    {{0.0f, -0.747151f, 0.78505f}, {0.0f, -0.74635f, 0.784452f}, 44.25f, 0.90736043f, 1.0f},
    {{0.0f, -0.747151f, 0.78505f}, {0.0f, -0.74635f, 0.784452f}, 44.25f, 1.324074f, 1.0f},
    {{0.0f, -0.46383f, 0.858227f}, {0.0f, -0.463147f, 0.857497f}, 52.0f, 0.859375f, 1.0f},
    {{0.0f, -0.46383f, 0.858227f}, {0.0f, -0.463147f, 0.857497f}, 48.67078f, 0.96590906f, 1.1115789f},
};

// clang-format off
const char* const k_lamp_names[84] = {
    "01", "02", "58", "59", "03", "33", "41", "57", "04", "05", "06", "07", "08", "09", "67", "68", "69",
    "10", "11", "12", "13", "14", "15", "26", "25", "24", "42", "43", "44", "70", "71", "72", "34", "27",
    "28", "29", "30", "31", "32", "35", "36", "37", "38", "39", "40", "60", "61", "88", "90", "89", "73",
    "74", "75", "45", "46", "47", "48", "49", "50", "51", "52", "53", "54", "55", "56", "80", "20", "16",
    "17", "18", "19", "21", "22", "23", "62", "63", "64", "65", "66", "crystal_gi", "77", "79", "78", "76"};
const char* const k_flasher_names[8] = {"86", "87", "84", "flasher_alpha", "83", "82", "81", "85"};
const char* const k_misc_names[4] = {"ambient", "gi", "dmd", "backbox"};

// Same order as k_lamp_names, entry for entry, so one lamp index picks both a name and a prefix.
// There are 84 entries against the renderer's 85 lamps, so the last lamp index gets neither.
const char* const k_lamp_pictures[84] = {
    "playfield/01-", "playfield/02-", "playfield/58-", "playfield/59-", "playfield/03-", "playfield/33-",
    "playfield/41-", "playfield/57-", "playfield/04-", "playfield/05-", "playfield/06-", "playfield/07-",
    "playfield/08-", "playfield/09-", "playfield/67-", "playfield/68-", "playfield/69-", "playfield/10-",
    "playfield/11-", "playfield/12-", "playfield/13-", "playfield/14-", "playfield/15-", "playfield/26-",
    "playfield/25-", "playfield/24-", "playfield/42-", "playfield/43-", "playfield/44-", "playfield/70-",
    "playfield/71-", "playfield/72-", "playfield/34-", "playfield/27-", "playfield/28-", "playfield/29-",
    "playfield/30-", "playfield/31-", "playfield/32-", "playfield/35-", "playfield/36-", "playfield/37-",
    "playfield/38-", "playfield/39-", "playfield/40-", "playfield/60-", "playfield/61-", "playfield/88-",
    "playfield/90-", "playfield/89-", "playfield/73-", "playfield/74-", "playfield/75-", "playfield/45-",
    "playfield/46-", "playfield/47-", "playfield/48-", "playfield/49-", "playfield/50-", "playfield/51-",
    "playfield/52-", "playfield/53-", "playfield/54-", "playfield/55-", "playfield/56-", "playfield/80-",
    "playfield/20-", "playfield/16-", "playfield/17-", "playfield/18-", "playfield/19-", "playfield/21-",
    "playfield/22-", "playfield/23-", "playfield/62-", "playfield/63-", "playfield/64-", "playfield/65-",
    "playfield/66-", "playfield/Crystal_GI-", "playfield/77-", "playfield/79-", "playfield/78-", "playfield/76-"};
// Parallel to k_flasher_names, entry for entry.
const char* const k_flasher_pictures[8] = {"playfield/86-", "playfield/87-", "playfield/84-",
                                           "playfield/flasher_alpha-", "playfield/83-", "playfield/82-",
                                           "playfield/81-", "playfield/85-"};
// Same order as k_misc_names, so group indices 0 to 3 pick a matching name and picture.
const char* const k_group_pictures[4] = {"playfield/Ambient-", "playfield/GI-", "playfield/DMD-",
                                         "playfield/Backbox-"};
// clang-format on

}  // namespace

// The static flag logs only the first out-of-range view of the run; later ones fall back to view 1
// silently, even when they are different views.
int table_view_with_camera(int view) {
    if (view >= 1 && view <= 5) return view;
    static bool said = false;
    if (!said) {
        q2d::CCLog("Table renderer: view %d has no camera; showing view 1", view);
        said = true;
    }
    return 1;
}

const TABLE_VIEW_CAMERA& table_view_camera(int view) {
    return k_cameras[table_view_with_camera(view)];
}

// Starting from the previous layout lets view 4's first two branches, and any unknown view, keep
// the fields they do not set. Views 1, 2, 3 and 5 ignore the aspect. For example, view 4 at aspect
// 0.7 takes the second branch: rest point (0.5, 0.457) and scale 1.1, with the previous fit aspect
// kept.
TABLE_VIEW_LAYOUT table_view_layout(int view, float a, const TABLE_VIEW_LAYOUT& previous, bool cabinet_mode) {
    TABLE_VIEW_LAYOUT l = previous;
    switch (view) {
        case 1:
            l = {0.5f, 0.5f, 1.0f, 1.3333334f};
            break;
        case 2:
            l = {0.5f, 0.40662652f, 1.186747f, 0.828f};
            break;
        case 3:
            l = {0.5f, 0.5f, 1.0f, 1.0f};
            break;
        case 4:
            if (a >= 0.74f) {
                l.rest_x = 0.5f, l.rest_y = 0.4609375f, l.view_scale = 1.112f;
            } else if (a >= 0.65666670f) {
                l.rest_x = 0.5f, l.rest_y = 0.457f, l.view_scale = 1.1f;
            } else {
                l = {0.5f, 0.5f, 1.0f, 0.5625f};
            }
            break;
        case 5:
            l = {0.5f, 0.55578947f, 1.0f, 0.828f};
            break;
        default:
            break;
    }
    // Applied after the view's values, so cabinet mode zeroes the fit aspect for every view.
    if (cabinet_mode) l.fit_aspect = 0.0f;
    return l;
}

// A zero height returns 1 before the division. Unrotated, a fit aspect wider than the display's
// fits by width, otherwise by height. For example, width 1080, fit aspect 1.3333334 and height
// 1440 against aspect 0.5625 give 1080 / 1920 = 0.5625. A rotated screen compares with 1 / aspect
// instead. A cabinet fit aspect of 0 always takes the second branch.
float table_scale_to_fit_factor(bool scale_to_fit, int rotation, float fit_aspect, unsigned picture_height, float width,
                                float height, float aspect) {
    if (!scale_to_fit || picture_height == 0) return 1.0f;
    const float h = float(picture_height);
    if (rotation == 0) return fit_aspect > aspect ? width / (h * fit_aspect) : height / h;
    return fit_aspect > 1.0f / aspect ? height / (h * fit_aspect) : width / h;
}

// Only modes 1 and 2 return true; any other value, unknown ones included, returns false.
bool screen_mode_renders_to_texture(int screen_mode) {
    return screen_mode == 1 || screen_mode == 2;
}

// Empty string rather than null for an out-of-range index or unknown kind, so the result can be
// printed or compared unchecked. Kind 3 reuses the group names.
const char* light_name(int kind, int index) {
    switch (kind) {
        case LIGHT_KIND_LAMP:
            return index >= 0 && index < 84 ? k_lamp_names[index] : "";
        case LIGHT_KIND_FLASHER:
            return index >= 0 && index < 8 ? k_flasher_names[index] : "";
        case LIGHT_KIND_MISC:
        case LIGHT_KIND_OBJECT_AMBIENT:
            return index >= 0 && index < 4 ? k_misc_names[index] : "";
        default:
            return "";
    }
}

// Unlike light_name, kind 3 and out-of-range indices give null, which callers must check before
// building a file name.
const char* playfield_light_base_name(int kind, int index) {
    switch (kind) {
        case LIGHT_KIND_LAMP:
            return index >= 0 && index < 84 ? k_lamp_pictures[index] : nullptr;
        case LIGHT_KIND_FLASHER:
            return index >= 0 && index < 8 ? k_flasher_pictures[index] : nullptr;
        case LIGHT_KIND_MISC:
            return index >= 0 && index < 4 ? k_group_pictures[index] : nullptr;
        default:
            return nullptr;
    }
}

// Every type starts at 2. For example, type 5 with setting 3 gives 3, while type 0 with setting 3
// gives 4.
int lights_for_object_type(int type, int max_lights_setting) {
    int lights = 2;
    switch (type) {
        case 0:
        case 1:
            lights = 4;
            break;
        case 2:
        case 3:
        case 4:
        case 28:
        case 29:
        case 30:
        case 31:
        case 64:
            lights = 3;
            break;
        default:
            break;
    }
    // The larger, on purpose: the setting raises every object's count.
    return lights > max_lights_setting ? lights : max_lights_setting;
}

// Setting 2 shadows every type and setting 3 only the six listed; any other setting shadows none.
bool object_casts_shadow(int type, int setting) {
    if (setting == 2) return true;
    if (setting == 3) return type == 2 || type == 4 || type == 25 || type == 26 || type == 64 || type == 65;
    return false;
}

bool is_object_shown(int type, int view, bool minimum_moving_objects) {
    if (!object_shown_in_view(type, view)) return false;
    return !minimum_moving_objects || object_drawn_with_fewer_moving_objects(type);
}

// Square root of the intensity, so dim lights get more frames. With 16 frames, 0.25 gives 0.5 x 16
// = frame 8, and 1.0 gives 16, clamped to 15. Negative or NaN intensity reads as 0 because the
// comparison fails. Zero frames return 0 so frames - 1 cannot wrap.
unsigned light_frame_index(float intensity, unsigned frames) {
    if (frames == 0) return 0;
    const double root = std::sqrt(double(intensity > 0.0f ? intensity : 0.0f));
    const double scaled = root * double(frames);
    // The cap keeps an infinite or huge product from overflowing the unsigned cast; the clamp then
    // picks the last frame.
    const unsigned index = scaled >= 4294967295.0 ? 4294967295u : unsigned(scaled);
    return index < frames - 1 ? index : frames - 1;
}

// Zero levels return 0 so levels - 1 cannot wrap. For example, with 11 levels, 0.5 gives 5
// linearly, while its square root, 0.707 x 11 = 7.78, gives 7.
unsigned light_level_index(float intensity, unsigned levels, bool square_root) {
    if (levels == 0) return 0;
    double value = intensity > 0.0f ? double(intensity) : 0.0;  // NaN reads 0
    if (square_root) value = std::sqrt(value);
    const double scaled = value * double(levels);
    const unsigned index = scaled >= 4294967295.0 ? 4294967295u : unsigned(scaled);
    return index < levels - 1 ? index : levels - 1;
}

// Ambient on the square-root scale, GI linear. For example, with 4 ambient and 3 GI levels,
// ambient 0.25 gives 2 and GI 0.5 gives 1, so the picture is 2 x 3 + 1 = 7.
unsigned ambient_gi_combination(float ambient, float gi, unsigned ambient_levels, unsigned gi_levels) {
    return light_level_index(ambient, ambient_levels, true) * gi_levels + light_level_index(gi, gi_levels, false);
}

// Three integer pieces after clamping: positions 0..9 map to frames 0..2, 10..226 to 2..13, and
// 227..255 to 13..15. For example, 4 gives 13 / 10 = 1, 226 gives 2484 / 217 + 2 = 13, and 255
// gives 71 / 30 + 13 = 15.
int flipper_frame(int p) {
    if (p < 0) p = 0;
    if (p > 255) p = 255;
    if (p >= 227) return (2 * p - 439) / 30 + 13;
    if (p >= 10) return (11 * p - 2) / 217 + 2;
    return (2 * p + 5) / 10;
}

// Points a and b differ only in y and z, and each corner is pushed by h along x. The width 2h over
// the length d therefore equals the display aspect. The corners come out as a-left, a-right,
// b-left, b-right.
void cabinet_reprojection_corners(float display_aspect, float c[4][3]) {
    const float a[3] = {0.0f, 0.81666f, 0.219436f};
    const float b[3] = {0.0f, -0.244327f, 0.107152f};
    const float d =
        std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    const float h = display_aspect * d / 2.0f;
    const float corners[4][3] = {
        {a[0] - h, a[1], a[2]}, {a[0] + h, a[1], a[2]}, {b[0] - h, b[1], b[2]}, {b[0] + h, b[1], b[2]}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = corners[i][j];
}

float playfield_lights_aspect(int view) {
    switch (view) {
        case 2:
            return 0.90625f;
        case 3:
            return 1.0f;
        case 4:
            return 0.5625f;
        case 5:
            return 0.7890625f;
        default:
            return 1.3333334f;
    }
}

// Views 0, 1 and unknown views take 1 by 0.75, which is the 4:3 that playfield_lights_aspect gives
// them.
void playfield_image_top_right(int view, float out[2]) {
    out[1] = 1.0f;
    switch (view) {
        case 2:
            out[0] = 0.90625f;
            break;
        case 3:
            out[0] = 1.0f;
            break;
        case 4:
            out[0] = 0.5625f;
            break;
        case 5:
            out[0] = 0.7890625f;
            break;
        default:
            out[0] = 1.0f, out[1] = 0.75f;
            break;
    }
}
