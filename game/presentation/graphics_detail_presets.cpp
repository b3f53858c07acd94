/*
 * Keeps a fixed table of five rows, indexed by preset number, each holding the six detail
 * settings. Applying a row writes all six to the game's configuration, and a preset counts as
 * active only when all six stored settings equal its row. The support checks ask the engine's
 * configuration about the GL context: a row can run when its screen mode can, and, if it turns on
 * the low-spec HDR lights, when HDR can as well. The first-run path picks the best preset the
 * screen modes allow, falls back to Min on a software renderer, then records that it ran.
 */
#include "game/presentation/graphics_detail_presets.h"

#include <string>

#include "engine/base/CCConfiguration.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/game_config.h"

namespace {

// Each row follows the field order of GRAPHICS_DETAIL_PRESET and is indexed by
// GRAPHICS_DETAIL_PRESET_ID, so Medium is row 2; reordering the rows changes what every id
// applies, checks and reports as active.
const GRAPHICS_DETAIL_PRESET k_presets[GRAPHICS_DETAIL_PRESET_COUNT] = {
    {0, 0, 0, 0, 0, 0},  // Min
    {1, 0, 0, 1, 0, 1},  // Low
    {2, 0, 1, 3, 0, 1},  // Medium
    {2, 0, 1, 2, 1, 2},  // High
    {2, 1, 1, 2, 1, 2},  // Max
};

}  // namespace

const GRAPHICS_DETAIL_PRESET* graphics_detail_preset(int preset) {
    // For example, -1 or 5 (the count itself) gives null, which every caller here treats as no
    // preset.
    if (preset < 0 || preset >= GRAPHICS_DETAIL_PRESET_COUNT) return nullptr;
    return &k_presets[preset];
}

void graphics_apply_detail_preset(int preset) {
    const GRAPHICS_DETAIL_PRESET* row = graphics_detail_preset(preset);
    if (row == nullptr) {
        q2d::CCLog("Graphics detail preset %d does not exist; the settings are left as they are", preset);
        return;
    }
    // The casts pass the row's numbers into the enums unchecked, so every value in the table must
    // be a member of its setting's enum.
    GAME_CONFIG::set_graphics_screen_mode(GAME_CONFIG::SCREEN_MODE(row->screen_mode));
    GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE(row->light_size));
    // The support and active checks apply the same low-byte mask, so all three agree on whether a
    // row turns this flag on.
    GAME_CONFIG::set_graphics_use_hdr_low_spec_lights((row->hdr_low_spec_lights & 0xFF) != 0);
    GAME_CONFIG::set_graphics_object_shadows(GAME_CONFIG::OBJECT_SHADOWS(row->object_shadows));
    GAME_CONFIG::set_graphics_playfield_texture_resolution(
        GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION(row->playfield_texture_resolution));
    GAME_CONFIG::set_graphics_ball_anti_alias_type(GAME_CONFIG::BALL_ANTI_ALIAS_TYPE(row->ball_anti_alias_type));
}

bool graphics_is_screen_mode_supported(int mode) {
    const q2d::CCConfiguration* configuration = q2d::CCConfiguration::sharedConfiguration();
    switch (mode) {
        case GAME_CONFIG::SCREEN_MODE_RGB:
            return true;
        case GAME_CONFIG::SCREEN_MODE_SRGB:
            return configuration->supportssRGB();
        case GAME_CONFIG::SCREEN_MODE_HDR:
            // OpenGL ES 3 is enough on its own; otherwise both extensions must be reported.
            return configuration->isOpenGLES3() ||
                   (configuration->checkForGLExtension("GL_EXT_texture_shared_exponent") &&
                    configuration->checkForGLExtension("GL_ARB_half_float_pixel"));
        default:
            return false;
    }
}

bool graphics_is_detail_preset_supported(int preset) {
    const GRAPHICS_DETAIL_PRESET* row = graphics_detail_preset(preset);
    if (row == nullptr || !graphics_is_screen_mode_supported(row->screen_mode)) return false;
    // Medium, whose flag is 1, also needs HDR support whatever its own screen mode is; Low, whose
    // flag is 0, needs only its screen mode.
    return (row->hdr_low_spec_lights & 0xFF) == 0 || graphics_is_screen_mode_supported(GAME_CONFIG::SCREEN_MODE_HDR);
}

bool graphics_is_detail_preset_active(int preset) {
    const GRAPHICS_DETAIL_PRESET* row = graphics_detail_preset(preset);
    if (row == nullptr) return false;
    // A single setting that differs makes the row inactive, so a hand-tuned mix matches no preset.
    return GAME_CONFIG::get_graphics_screen_mode() == row->screen_mode &&
           GAME_CONFIG::get_graphics_light_size() == row->light_size &&
           GAME_CONFIG::get_graphics_use_hdr_low_spec_lights() == ((row->hdr_low_spec_lights & 0xFF) != 0) &&
           GAME_CONFIG::get_graphics_object_shadows() == row->object_shadows &&
           GAME_CONFIG::get_graphics_playfield_texture_resolution() == row->playfield_texture_resolution &&
           GAME_CONFIG::get_graphics_ball_anti_alias_type() == row->ball_anti_alias_type;
}

bool graphics_renderer_is_software() {
    const char* renderer = q2d::CCConfiguration::sharedConfiguration()->getCString("gl.renderer", "");
    if (renderer == nullptr) return false;
    const std::string name(renderer);
    // Plain substring search, case-sensitive: any renderer string containing one of these names
    // counts as software.
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR", "lavapipe"}) {
        if (name.find(software) != std::string::npos) return true;
    }
    return false;
}

void graphics_apply_default_detail_preset() {
    // Modes are tried from the most demanding down, so the first supported one picks the preset.
    if (graphics_is_screen_mode_supported(GAME_CONFIG::SCREEN_MODE_HDR)) {
        graphics_apply_detail_preset(GRAPHICS_DETAIL_PRESET_MEDIUM);
    } else if (graphics_is_screen_mode_supported(GAME_CONFIG::SCREEN_MODE_SRGB)) {
        graphics_apply_detail_preset(GRAPHICS_DETAIL_PRESET_LOW);
    } else {
        graphics_apply_detail_preset(GRAPHICS_DETAIL_PRESET_MIN);
    }
    // A renderer on the CPU pays for every pixel of every pass: the float or sRGB target and its
    // present pass would cost it a frame rate a player notices, so it starts in RGB, which draws
    // straight to the window: the Min preset, whose other settings are the ones RGB allows, so the
    // settings show it chosen rather than a custom mix.
    if (graphics_renderer_is_software()) {
        q2d::CCLog("Graphics: a software renderer; the table starts in the RGB screen mode");
        // This runs after the default preset has already been applied, so it overrides it and the
        // settings are written twice.
        graphics_apply_detail_preset(GRAPHICS_DETAIL_PRESET_MIN);
    }
}

void graphics_apply_first_run_detail_preset() {
    // The flag makes every later start leave the player's settings alone.
    if (GAME_CONFIG::get_default_graphics_detail_preset_has_been_set()) return;
    graphics_apply_default_detail_preset();
    GAME_CONFIG::set_default_graphics_detail_preset_has_been_set(true);
    GAME_CONFIG::set_current_view_resolution_name(STRING(""));
}
