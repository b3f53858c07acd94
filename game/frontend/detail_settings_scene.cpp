/*
 * Builds the graphical detail settings screen with six option rows: screen mode, light size, HDR
 * lights, object shadows, playfield texture resolution and ball anti-aliasing. Each row is a
 * SETTING wired to one callback. init fills each row from the stored config and then applies
 * update_enabled_options, so options the screen mode rules out are already disabled or replaced.
 * Every change goes through on_option_changed, which re-applies those rules and then writes all
 * six values, so what is written has already passed the rules.
 */
#include "game/frontend/detail_settings_scene.h"

#include "game/frontend/texts/ui_texts.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/table_view_rules.h"

using namespace q2d;

namespace {

const ccColor3B kLabelColour{240, 240, 240};

}  // namespace

CCScene* GRAPHICAL_DETAIL_SETTINGS_SCENE::create_scene() { return ui_scene_with(create()); }

GRAPHICAL_DETAIL_SETTINGS_SCENE* GRAPHICAL_DETAIL_SETTINGS_SCENE::create() { return ui_create_layer<GRAPHICAL_DETAIL_SETTINGS_SCENE>(); }

GRAPHICAL_DETAIL_SETTINGS_SCENE::~GRAPHICAL_DETAIL_SETTINGS_SCENE() = default;

template <typename T>
SETTING<T>* GRAPHICAL_DETAIL_SETTINGS_SCENE::add_row(ENGINE_AUTO_POINTER<SETTING<T>>& row, int title, float x,
                                                     float y, int info) {
    // The label carries the row's title, and the SETTING is built around it with a second text id
    // as its info text. The row is kept in the caller's member, which owns it, and is returned so
    // the caller can add options.
    UI_LABEL* label = add_label(0, x, y, 0, 0, ui_text(title), 80, kLabelColour);
    row.set(SETTING<T>::create(*this, label, this, callfunc_selector(GRAPHICAL_DETAIL_SETTINGS_SCENE::on_option_changed),
                               0));
    row.get()->set_info_text(ui_text(info));
    return row.get();
}

bool GRAPHICAL_DETAIL_SETTINGS_SCENE::init() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    const float w = UI_DESIGN_WIDTH, h = UI_DESIGN_HEIGHT;
    const float centre = w / 2, left = w / 4, right = 3 * w / 4;
    // Rows sit on a grid: mode and shadows centred, the others at a quarter and three quarters of
    // the width. The first row stands at a sixteenth of the height and each further row 0.225 of
    // the height lower.
    const float y0 = h / 16, y1 = y0 + 0.225f * h, y2 = y0 + 0.45f * h, y3 = y0 + 0.675f * h;

    // The rows stand on one panel.
    add_panel(0, 150, 96, 2260, 1660);
    // The page's title ("Graphical Detail", as the button that opens it is labelled) beside the
    // back button, clear of the first row, which stands where the other pages' titles do.
    UI_SCALE_9_SPRITE* title_panel = add_panel(UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 170, 18, 0, 150);
    UI_LABEL* title = add_aligned_label(UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 210, 24, 0, 0, ui_text_upper(198).c_str(), 96,
                                        ccColor3B{255, 255, 255}, kCCTextAlignmentLeft, kCCVerticalTextAlignmentTop);
    if (title_panel != nullptr && title != nullptr) {
        // The label starts 40 to the right of the panel's edge (210 against 170), so adding 80 to
        // its width leaves 40 of margin on each side. apply_layout then re-places the panel at its
        // new width.
        title_panel->set_design_width(title->get_design_width() + 80);
        title_panel->apply_layout(*this);
    }

    auto* mode = add_row(m_display_mode, 168, centre, y0, 169);
    mode->add_option(GAME_CONFIG::SCREEN_MODE_RGB, ui_text(170), false, false);
    mode->add_option(GAME_CONFIG::SCREEN_MODE_SRGB, ui_text(171), false, false);
    mode->add_option(GAME_CONFIG::SCREEN_MODE_HDR, ui_text(172), false, false);
    mode->layout();
    mode->select(GAME_CONFIG::get_graphics_screen_mode());

    auto* light = add_row(m_light_size, 177, left, y1, 178);
    light->add_option(GAME_CONFIG::LIGHT_SIZE_SMALL, ui_text(179), false, false);
    light->add_option(GAME_CONFIG::LIGHT_SIZE_FULL, ui_text(180), false, false);
    light->layout();
    light->select(GAME_CONFIG::get_graphics_light_size());

    auto* hdr = add_row(m_hdr_lights, 173, right, y1, 174);
    hdr->add_option(false, ui_text(175), false, false);
    hdr->add_option(true, ui_text(176), false, false);
    hdr->layout();
    hdr->select(GAME_CONFIG::get_graphics_use_hdr_low_spec_lights());

    auto* shadows = add_row(m_shadows, 162, centre, y2, 163);
    shadows->add_option(GAME_CONFIG::OBJECT_SHADOWS_BALLS_ONLY, ui_text(164), true, false);
    shadows->add_option(GAME_CONFIG::OBJECT_SHADOWS_BALLS_AND_FLIPPERS, ui_text(165), true, false);
    shadows->add_option(GAME_CONFIG::OBJECT_SHADOWS_MOST, ui_text(166), false, false);
    shadows->add_option(GAME_CONFIG::OBJECT_SHADOWS_ALL, ui_text(167), false, false);
    shadows->layout();
    shadows->select(GAME_CONFIG::get_graphics_object_shadows());

    auto* ball = add_row(m_ball_detail, 181, left, y3, 182);
    ball->add_option(GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_LOW, ui_text(183), false, false);
    ball->add_option(GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_HIGH, ui_text(184), false, false);
    ball->layout();
    ball->select(GAME_CONFIG::get_graphics_playfield_texture_resolution());

    auto* aa = add_row(m_anti_aliasing, 185, right, y3, 186);
    aa->add_option(GAME_CONFIG::BALL_ANTI_ALIAS_NONE, ui_text(187), false, false);
    aa->add_option(GAME_CONFIG::BALL_ANTI_ALIAS_X4, ui_text(188), false, false);
    aa->add_option(GAME_CONFIG::BALL_ANTI_ALIAS_X16, ui_text(189), false, false);
    aa->layout();
    aa->select(GAME_CONFIG::get_graphics_ball_anti_alias_type());

    update_enabled_options();
    return true;
}

void GRAPHICAL_DETAIL_SETTINGS_SCENE::update_enabled_options() {
    SETTING<GAME_CONFIG::LIGHT_SIZE>& light = *m_light_size.get();
    SETTING<bool>& hdr = *m_hdr_lights.get();
    SETTING<GAME_CONFIG::OBJECT_SHADOWS>& shadows = *m_shadows.get();
    SETTING<GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION>& ball = *m_ball_detail.get();
    const GAME_CONFIG::SCREEN_MODE mode = m_display_mode.get()->get_value();
    const bool rgb = mode == GAME_CONFIG::SCREEN_MODE_RGB;

    // HDR mode forces HDR lights on by disabling the off option, and leaves full-size lights
    // selectable.
    if (mode == GAME_CONFIG::SCREEN_MODE_HDR) {
        hdr.set_option_enabled(false, false);
        hdr.set_option_enabled(true, true);
        hdr.select(true);
        light.set_option_enabled(GAME_CONFIG::LIGHT_SIZE_FULL, true);
    } else {
        // RGB mode forces small lights. HDR lights are offered only outside RGB, with small lights
        // chosen and HDR supported; in every other case they are switched off.
        if (rgb) light.select(GAME_CONFIG::LIGHT_SIZE_SMALL);
        const bool small_lights = !rgb && light.get_value() == GAME_CONFIG::LIGHT_SIZE_SMALL;
        const bool hdr_supported = graphics_is_screen_mode_supported(GAME_CONFIG::SCREEN_MODE_HDR);
        hdr.set_option_enabled(true, small_lights && hdr_supported);
        if (!hdr_supported || !small_lights) hdr.select(false);
        // HDR lights are settled before full-size lights are enabled, because full size is offered
        // only when HDR lights end up off. For example, sRGB with small lights and HDR lights on
        // keeps full size disabled.
        hdr.set_option_enabled(false, true);
        light.set_option_enabled(GAME_CONFIG::LIGHT_SIZE_FULL, !rgb && !hdr.get_value());
    }

    // RGB mode allows only ball shadows. The selection moves there before the other choices are
    // disabled.
    if (rgb) shadows.select(GAME_CONFIG::OBJECT_SHADOWS_BALLS_ONLY);
    shadows.set_option_enabled(GAME_CONFIG::OBJECT_SHADOWS_BALLS_AND_FLIPPERS, !rgb);
    shadows.set_option_enabled(GAME_CONFIG::OBJECT_SHADOWS_MOST, !rgb);
    shadows.set_option_enabled(GAME_CONFIG::OBJECT_SHADOWS_ALL, !rgb);

    // High resolution is offered only for screen modes that render to a texture. In any other mode
    // a high selection drops to low.
    const bool texture = screen_mode_renders_to_texture(mode);
    ball.set_option_enabled(GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_HIGH, texture);
    if (!texture && ball.get_value() == GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_HIGH) {
        ball.select(GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_LOW);
    }
}

void GRAPHICAL_DETAIL_SETTINGS_SCENE::on_option_changed() {
    // The rules run before store, so the corrections they make, such as RGB forcing small lights,
    // are written too.
    update_enabled_options();
    store();
}

void GRAPHICAL_DETAIL_SETTINGS_SCENE::store() {
    // All six values are written on every change, not only the one from the row that changed.
    GAME_CONFIG::set_graphics_screen_mode(m_display_mode.get()->get_value());
    GAME_CONFIG::set_graphics_light_size(m_light_size.get()->get_value());
    GAME_CONFIG::set_graphics_use_hdr_low_spec_lights(m_hdr_lights.get()->get_value());
    GAME_CONFIG::set_graphics_object_shadows(m_shadows.get()->get_value());
    GAME_CONFIG::set_graphics_playfield_texture_resolution(m_ball_detail.get()->get_value());
    GAME_CONFIG::set_graphics_ball_anti_alias_type(m_anti_aliasing.get()->get_value());
}
