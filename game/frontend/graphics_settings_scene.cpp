/*
 * Builds the graphics settings screen and writes each choice to GAME_CONFIG as soon as it is made.
 * init lays out the resolution slider, five preset buttons plus a custom button, four on/off rows
 * and a three-way rotation row, and each control has its own handler. The slider copies the
 * current view's resolutions from VIEW_MANAGER once. update glides a released thumb onto a whole
 * step, and every step reports a change that on_resolution_changed turns into a stored name.
 * refresh_presets runs after init, after a preset press and on every onEnter, so highlights and
 * cabinet mode follow what the custom detail screen changed.
 */
#include "game/frontend/graphics_settings_scene.h"

#include <algorithm>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/frontend/detail_settings_scene.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/table_view_rules.h"

using namespace q2d;

namespace {

const ccColor3B kLabelColour{240, 240, 240};
constexpr float kSliderWidth = 1920.0f;
constexpr float kSliderHeight = 174.754f;
constexpr float kSliderTop = 450.0f;
// With a slider height of 174.754 and top of 450 this works out to about 725.2; kY2, kY3 and kY4
// then come to about 853.2, 1155.6 and 1544.4.
constexpr float kY1 = 0.7f * 2.25f * kSliderHeight + kSliderTop;
constexpr float kY2 = kY1 + 128;
constexpr float kY3 = kY2 + 302.4f;
constexpr float kY4 = kY3 + 388.8f;
// Preset buttons sit at x = 401.6 + 292.8 × index, which gives 401.6, 694.4, 987.2, 1280 and
// 1572.8. The middle one is centred at 1280 like the label above it, and the custom button at
// 1865.6 takes the sixth slot of the same row.
constexpr float kPresetWidth = 292.8f;
constexpr float kPresetHeight = 172.8f;
// Min, Low, Medium, High, Max.
const int kPresetTexts[GRAPHICS_SETTINGS_SCENE::PRESET_COUNT] = {202, 199, 200, 201, 203};

// Only asks for the shared view once one exists, so the handlers below skip window calls when
// there is no window.
CCEGLView* gl_view() { return CCEGLView::sharedOpenGLViewExists() ? CCEGLView::sharedOpenGLView() : nullptr; }

}  // namespace

CCScene* GRAPHICS_SETTINGS_SCENE::create_scene() { return ui_scene_with(create()); }

GRAPHICS_SETTINGS_SCENE* GRAPHICS_SETTINGS_SCENE::create() { return ui_create_layer<GRAPHICS_SETTINGS_SCENE>(); }

GRAPHICS_SETTINGS_SCENE::~GRAPHICS_SETTINGS_SCENE() = default;

// Rows are given a text id off_text for the false option and off_text + 1 for the true option, so
// each switch needs two consecutive ids. An info of 0 means the row gets no info text. The caller
// selects the stored value afterwards.
SETTING<bool>* GRAPHICS_SETTINGS_SCENE::add_switch_row(ENGINE_AUTO_POINTER<SETTING<bool>>& row, int title, float x,
                                                       float y, int info, int off_text, SEL_CallFunc handler) {
    UI_LABEL* label = add_label(0, x, y, 0, 0, ui_text(title), 80, kLabelColour);
    row.set(SETTING<bool>::create(*this, label, this, handler, 0));
    SETTING<bool>* setting = row.get();
    if (info != 0) setting->set_info_text(ui_text(info));
    setting->add_option(false, ui_text(off_text), false, false);
    setting->add_option(true, ui_text(off_text + 1), false, false);
    setting->layout();
    return setting;
}

bool GRAPHICS_SETTINGS_SCENE::init() {
    if (!init_with_background("bg_01.jpg")) return false;
    add_back_button();
    add_title(ui_text(227));
    add_panel(0, 110, 330, 2340, 1560);

    add_resolution_slider();
    m_detail_label.set(add_label(0, 1280, kY1, 0, 0, ui_text(198), 80, kLabelColour));
    for (int preset = 0; preset < PRESET_COUNT; ++preset) {
        UI_BUTTON* button = add_text_button("btn_rect_03.png", 0, 401.6f + kPresetWidth * float(preset), kY2,
                                            kPresetWidth, kPresetHeight, this,
                                            menu_selector(GRAPHICS_SETTINGS_SCENE::on_preset_pressed),
                                            ui_text_upper(kPresetTexts[preset]).c_str(), 87.5f);
        // A preset the platform cannot support stays visible but cannot be pressed; a null button
        // is still pushed, so indices keep matching preset numbers.
        if (button != nullptr && !graphics_is_detail_preset_supported(preset)) button->setEnabled(false);
        m_preset_buttons.push_back(button);
    }
    m_custom_button = add_text_button("btn_rect_03.png", 0, 1865.6f, kY2, kPresetWidth, kPresetHeight, this,
                                      menu_selector(GRAPHICS_SETTINGS_SCENE::on_custom_pressed),
                                      ui_text_upper(204).c_str(), 87.5f);

    // Each row is selected from the stored value right after it is built; the handlers are what
    // store later changes.
    add_switch_row(m_full_screen, 223, 576, kY3, 0, 224,
                   callfunc_selector(GRAPHICS_SETTINGS_SCENE::on_full_screen_changed))
        ->select(GAME_CONFIG::get_graphics_full_screen_mode_enabled());
    add_switch_row(m_vsync, 216, 1984, kY3, 0, 217, callfunc_selector(GRAPHICS_SETTINGS_SCENE::on_vsync_changed))
        ->select(GAME_CONFIG::get_graphics_vsync_enabled());
    add_switch_row(m_low_latency, 219, 1280, kY3, 220, 221,
                   callfunc_selector(GRAPHICS_SETTINGS_SCENE::on_low_latency_changed))
        ->select(GAME_CONFIG::get_graphics_low_latency_enabled());
    add_switch_row(m_cabinet_mode, 209, 576, kY4, 0, 210,
                   callfunc_selector(GRAPHICS_SETTINGS_SCENE::on_cabinet_mode_changed))
        ->select(GAME_CONFIG::get_graphics_cabinet_mode_enabled());

    UI_LABEL* rotation = add_label(0, 1984, kY4, 0, 0, ui_text(212), 80, kLabelColour);
    m_table_rotation.set(SETTING<GAME_CONFIG::SCREEN_ROTATION>::create(
        *this, rotation, this, callfunc_selector(GRAPHICS_SETTINGS_SCENE::on_table_rotation_changed), 0));
    SETTING<GAME_CONFIG::SCREEN_ROTATION>* rotations = m_table_rotation.get();
    rotations->add_option(GAME_CONFIG::SCREEN_ROTATION_NONE, ui_text(213), false, false);
    rotations->add_option(GAME_CONFIG::SCREEN_ROTATION_MINUS_90, ui_text(214), false, false);
    rotations->add_option(GAME_CONFIG::SCREEN_ROTATION_PLUS_90, ui_text(215), false, false);
    rotations->layout();
    rotations->select(GAME_CONFIG::get_graphics_screen_rotation());

    // Run last, because it needs m_cabinet_mode to exist and may turn that row off.
    refresh_presets();
    return true;
}

void GRAPHICS_SETTINGS_SCENE::add_resolution_slider() {
    // A copy: resolutions installed or listed after this point do not show until the screen is
    // made again.
    m_resolutions = VIEW_MANAGER::instance()->current_view_resolutions();
    UI_SLIDER* slider = add_slider("sa_img_slider.png", "sa_img_slider_width.png", "sa_img_slider_bar.png",
                                   "btn_circle_02.png", 1280 - kSliderWidth / 2, kSliderTop, kSliderWidth,
                                   kSliderHeight, ui_text_format(161, "").c_str(), 80, {}, 0);
    m_resolution_slider.set(slider);
    if (slider == nullptr) return;
    const int n = m_resolutions.size();
    if (n > 0) {
        slider->set_maximum_value(float(n - 1));
        const RESOLUTION_INFO stored(GAME_CONFIG::get_current_view_resolution_name());
        int index = 0;
        for (int i = 0; i < n; ++i) {
            // Only the height is compared, and the last match wins. With no match the thumb starts
            // at index 0, and nothing is stored until the player moves it.
            if (m_resolutions.at(i)->vertical_resolution == stored.vertical_resolution) index = i;
        }
        slider->set_value(float(index));
        show_resolution(index);
    } else {
        // With no resolutions for the current view the slider is shown at 0 and cannot be moved;
        // on_resolution_changed also returns early when the list is empty.
        slider->set_enabled(false);
        slider->set_value(0);
    }
    // After the value is set, so showing the stored choice stores nothing.
    slider->add_target(this, cccontrol_selector(GRAPHICS_SETTINGS_SCENE::on_resolution_changed),
                       extension::CCControlEventValueChanged);
}

void GRAPHICS_SETTINGS_SCENE::show_resolution(int index) {
    // m_shown_resolution starts at -1, so the first call always sets the title. Without a slider
    // the index is not recorded either.
    if (index == m_shown_resolution || m_resolution_slider.get() == nullptr) return;
    m_shown_resolution = index;
    m_resolution_slider.get()->set_title(
        ui_text_format(161, m_resolutions.at(index)->vertical_resolution_text()).c_str());
}

void GRAPHICS_SETTINGS_SCENE::on_resolution_changed(CCObject*, extension::CCControlEvent) {
    const int n = m_resolutions.size();
    UI_SLIDER* slider = m_resolution_slider.get();
    if (n == 0 || slider == nullptr) return;
    // Rounds to the nearest step and keeps it in range. For example, 2.6 becomes 3, and with three
    // resolutions any value past 2 becomes 2.
    const int index = std::clamp(int(slider->get_value() + 0.5f), 0, n - 1);
    show_resolution(index);
    // Every step of a drag and of the glide reports a change: the store writes only a new name.
    const STRING& name = m_resolutions.at(index)->name;
    if (GAME_CONFIG::get_current_view_resolution_name() != name) GAME_CONFIG::set_current_view_resolution_name(name);
}

void GRAPHICS_SETTINGS_SCENE::onEnter() {
    UI_SCENE::onEnter();
    // Back from the custom detail screen: its changes show here.
    refresh_presets();
}

void GRAPHICS_SETTINGS_SCENE::update(float dt) {
    UI_SCENE::update(dt);
    // A released thumb glides to the nearest whole step.
    if (UI_SLIDER* slider = m_resolution_slider.get()) {
        // While the thumb is held the glide speed is dropped, so a release starts gliding from
        // rest.
        if (slider->is_selected()) {
            m_slider_speed = 0;
        } else {
            const float value = slider->get_value();
            const float rounded = float(int(value + 0.5f));
            // A damped spring toward the nearest step. From 2.4 with speed 0, the speed becomes
            // (−0.4 × 0.25 + 0) × 0.5 = −0.05 and the value becomes 2.35. The next frame gives
            // (−0.35 × 0.25 − 0.05) × 0.5 ≈ −0.069, so the value keeps closing on 2.
            m_slider_speed = ((rounded - value) * 0.25f + m_slider_speed) * 0.5f;
            // Once the step is too small to change the float, set_value is no longer called, so a
            // settled slider stops reporting changes.
            if (value + m_slider_speed != value) slider->set_value(value + m_slider_speed);
        }
    }
    // A change of the stored value made elsewhere (the window's own full-screen key) shows at once.
    m_full_screen.get()->select(GAME_CONFIG::get_graphics_full_screen_mode_enabled());
}

void GRAPHICS_SETTINGS_SCENE::refresh_presets() {
    bool any = false;
    for (int preset = 0; preset < m_preset_buttons.size(); ++preset) {
        UI_BUTTON* button = *m_preset_buttons.at(preset);
        // A highlight icon is added only when missing and removed when inactive, so repeated
        // refreshes do not stack icons.
        const bool active = graphics_is_detail_preset_active(preset);
        any = any || active;
        if (button == nullptr) continue;
        if (active && !button->has_icon()) button->set_icon("btn_rect_03_highlight.png", 1.0f);
        if (!active) button->remove_icon();
    }
    if (m_custom_button != nullptr) {
        if (!any && !m_custom_button->has_icon()) m_custom_button->set_icon("btn_rect_03_highlight.png", 1.0f);
        // The custom button is highlighted exactly when no preset reports itself active.
        if (any) m_custom_button->remove_icon();
    }
    SETTING<bool>* cabinet = m_cabinet_mode.get();
    if (screen_mode_renders_to_texture(GAME_CONFIG::get_graphics_screen_mode())) {
        cabinet->set_option_enabled(true, true);
    } else {
        // Cabinet mode shows the table's render texture; RGB draws straight to the window.
        GAME_CONFIG::set_graphics_cabinet_mode_enabled(false);
        cabinet->select(false);
        // The true option is disabled rather than hidden, so the row still shows off; the stored
        // value is forced off as well, so the game never starts in cabinet mode with a display
        // mode that has no render texture.
        cabinet->set_option_enabled(true, false);
    }
}

void GRAPHICS_SETTINGS_SCENE::on_preset_pressed(CCObject* sender) {
    for (int preset = 0; preset < m_preset_buttons.size(); ++preset) {
        // Buttons are matched by pointer; a sender that is none of them does nothing.
        if (*m_preset_buttons.at(preset) != sender) continue;
        graphics_apply_detail_preset(preset);
        refresh_presets();
        return;
    }
}

void GRAPHICS_SETTINGS_SCENE::on_custom_pressed(CCObject*) {
    // Pushed, not replaced: popping the detail screen brings this scene back, and its onEnter
    // refreshes the highlights.
    if (CCScene* scene = GRAPHICAL_DETAIL_SETTINGS_SCENE::create_scene()) CCDirector::sharedDirector()->pushScene(scene);
}

void GRAPHICS_SETTINGS_SCENE::on_full_screen_changed() {
    const bool on = m_full_screen.get()->get_value();
    GAME_CONFIG::set_graphics_full_screen_mode_enabled(on);
    // The window is toggled only when its state differs from the choice, because
    // toggleFullScreenMode flips whatever state the window is in.
    if (CCEGLView* view = gl_view(); view != nullptr && view->isFullScreen() != on) view->toggleFullScreenMode();
}

void GRAPHICS_SETTINGS_SCENE::on_vsync_changed() {
    // The game scene applies it when it starts.
    GAME_CONFIG::set_graphics_vsync_enabled(m_vsync.get()->get_value());
}

void GRAPHICS_SETTINGS_SCENE::on_low_latency_changed() {
    const bool on = m_low_latency.get()->get_value();
    GAME_CONFIG::set_graphics_low_latency_enabled(on);
    // Unlike vsync, low latency is applied to the live window at once as well as stored.
    if (CCEGLView* view = gl_view()) view->setLowLatencyEnabled(on);
}

void GRAPHICS_SETTINGS_SCENE::on_cabinet_mode_changed() {
    GAME_CONFIG::set_graphics_cabinet_mode_enabled(m_cabinet_mode.get()->get_value());
}

void GRAPHICS_SETTINGS_SCENE::on_table_rotation_changed() {
    GAME_CONFIG::set_graphics_screen_rotation(m_table_rotation.get()->get_value());
}
