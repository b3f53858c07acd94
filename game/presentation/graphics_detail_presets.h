#pragma once
// The five graphics-detail presets (Min, Low, Medium, High, Max) over the six detail settings:
// which of them the graphics driver can run, which one the current settings match, and the one a
// first run starts with. The capability queries need the GL context's facts in the engine's
// configuration.
#include <cstdint>

enum GRAPHICS_DETAIL_PRESET_ID {
    GRAPHICS_DETAIL_PRESET_MIN = 0,
    GRAPHICS_DETAIL_PRESET_LOW = 1,
    GRAPHICS_DETAIL_PRESET_MEDIUM = 2,
    GRAPHICS_DETAIL_PRESET_HIGH = 3,
    GRAPHICS_DETAIL_PRESET_MAX = 4,
    GRAPHICS_DETAIL_PRESET_COUNT = 5
};

// One row: the six settings in the order they are stored and compared.
struct GRAPHICS_DETAIL_PRESET {
    std::int32_t screen_mode;
    std::int32_t light_size;
    std::int32_t hdr_low_spec_lights;  // only the low byte counts
    std::int32_t object_shadows;
    std::int32_t playfield_texture_resolution;
    std::int32_t ball_anti_alias_type;
};

// Null for a preset outside 0..4.
const GRAPHICS_DETAIL_PRESET* graphics_detail_preset(int preset);

// A preset outside 0..4 is logged and changes nothing.
void graphics_apply_detail_preset(int preset);
bool graphics_is_screen_mode_supported(int mode);
bool graphics_is_detail_preset_supported(int preset);
bool graphics_is_detail_preset_active(int preset);
// A software renderer (the GL renderer string names one) starts in the RGB screen mode.
bool graphics_renderer_is_software();
void graphics_apply_default_detail_preset();
// Once per settings folder, while no menu does it: the default preset, then the flag set and the
// current view's resolution name cleared, so the installed resolution is chosen afresh.
void graphics_apply_first_run_detail_preset();
