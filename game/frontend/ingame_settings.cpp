// The settings reached from the pause menu: a menu and four popups (light levels, the display's
// placement and look, the backglass window, the speaker panel). Every change is stored at once
// and, where a slave window shows the thing, sent to it at once; there is no cancel.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/CCString.h"
#include "engine/extensions/CCControlButton.h"
#include "engine/extensions/CCControlSlider.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/ingame_ui.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/supervisor.h"
#include "game/presentation/slider_controls.h"

using namespace q2d;
using namespace q2d::extension;

namespace {

// Size of the popup buttons, toggle labels and slider titles.
constexpr float kButtonFont = 80.0f;
// Size of each popup's title, which is added last and sits on top.
constexpr float kTitleFont = 120.0f;

// The settings' defaults of the ambient and playfield light levels: their intensity factors
// (the value squared, times 2.5 for the table lights) come out at 1.
const float kLightDefault = 1.0f / std::sqrt(2.5f);

// Any sender that is not a slider gives null, and every handler then ignores the event.
CCControlSlider* slider_of(CCObject* sender) { return dynamic_cast<CCControlSlider*>(sender); }

// A slider missing from the open popup is null and skipped. The light, display and panel resets
// change their slider settings only through the slider's value, never through GAME_CONFIG
// directly.
void reset_slider(CCControlSlider* slider, float value) {
    if (slider != nullptr) slider->setValue(value);
}

// 0 none, 1 +90, 2 -90: each press turns none into -90, -90 into +90 and +90 into none.
GAME_CONFIG::SCREEN_ROTATION next_rotation(GAME_CONFIG::SCREEN_ROTATION rotation) {
    // Every value other than 0 and 2, including 1, gives 0.
    switch (static_cast<int>(rotation)) {
        case 0:
            return static_cast<GAME_CONFIG::SCREEN_ROTATION>(2);
        case 2:
            return static_cast<GAME_CONFIG::SCREEN_ROTATION>(1);
        default:
            return static_cast<GAME_CONFIG::SCREEN_ROTATION>(0);
    }
}

int rotation_label_text(GAME_CONFIG::SCREEN_ROTATION rotation) {
    const int r = static_cast<int>(rotation);
    // The status label names the current rotation: 1 gives 54, 2 gives 53, and 0 or any other
    // value gives 52.
    return r == 1 ? 54 : r == 2 ? 53 : 52;
}

int rotation_button_text(GAME_CONFIG::SCREEN_ROTATION rotation) {
    const int r = static_cast<int>(rotation);
    // The button's text for each rotation: 1 gives 55, 2 gives 56, and any other value gives 57.
    return r == 1 ? 55 : r == 2 ? 56 : 57;
}

// A toggle's texts from its setting: the status label names the value, the button what the next
// press gives.
struct TOGGLE_TEXTS {
    // Text id for the button.
    int button;
    // Text id for the status label.
    int label;
};

TOGGLE_TEXTS dmd_type_texts() {
    // Visible dots give button 27 and label 24; hidden dots give 26 and 25.
    const bool sharp = GAME_CONFIG::get_graphics_dot_matrix_dots_visible();
    return {sharp ? 27 : 26, sharp ? 24 : 25};
}

TOGGLE_TEXTS dmd_mode_texts() {
    // Only mode 1 gives texts 42 and 41; every other stored value gives 43 and 40.
    const bool intelligent = GAME_CONFIG::get_graphics_dot_matrix_mode() == 1;
    return {intelligent ? 42 : 43, intelligent ? 41 : 40};
}

TOGGLE_TEXTS dmd_flipped_texts() {
    const bool flipped = GAME_CONFIG::get_graphics_dot_matrix_flipped();
    return {flipped ? 47 : 46, flipped ? 44 : 45};
}

// Takes the value instead of reading a setting, so the display and the backglass both use it.
TOGGLE_TEXTS full_screen_texts(bool full) { return {full ? 51 : 50, full ? 48 : 49}; }

TOGGLE_TEXTS rotation_texts(GAME_CONFIG::SCREEN_ROTATION rotation) {
    return {rotation_button_text(rotation), rotation_label_text(rotation)};
}

}  // namespace

// Empties every weak pointer to the former popup's controls. The update helpers and resets then
// find null and skip controls that are gone. Each popup calls this before it opens.
void INGAME_UI::clear_popup_controls() { m_controls = POPUP_CONTROLS{}; }

void INGAME_UI::on_settings() {
    m_popup.reset();
    // The menu opens only while an INGAME_UI instance exists; otherwise the pause popup is just
    // dropped.
    if (ingame_ui_instance() != nullptr) show_settings_menu();
}

void INGAME_UI::on_settings_done() {
    m_popup.reset();
    clear_popup_controls();
    // Done in the settings menu leads back to the pause menu. The sub-popups' done button leads
    // back to this menu instead.
    show_pause_menu();
}

void INGAME_UI::add_separator() {
    if (m_popup) m_popup->add_image("img_pop_separator.png", 877, 6, 20);
}

// Must be called right after the toggle's button is added, because it places the label from the
// cursor that button left behind.
CCLabelTTF* INGAME_UI::add_status_label(const char* text) {
    if (!m_popup) return nullptr;
    UI_POPUP::PARENT* parent = m_parent.get();
    // Without a parent, the scale counts as 1.
    const float s = parent != nullptr ? parent->get_ui_scale() : 1.0f;
    // The button just added ends a gap of 20 under the cursor.
    const float button_top = m_popup->get_cursor() - 20.0f;
    // Back down over the upper part of the button just added.
    m_popup->add_space(-(15.0f / s + 25.0f));
    CCLabelTTF* label = m_popup->add_label(text, kButtonFont);
    if (label == nullptr) return nullptr;
    // Our font's line is taller than the room this leaves above the button: the text is drawn
    // smaller, between the button's top and the next row, instead of over the button's rim.
    const float top = m_popup->get_cursor();
    const float height = label->getContentSize().height;
    // For example, with top 530, a height of 60 and a button top of 480: bottom = max(480, 470) =
    // 480. The room of 50 is under 60, so the label is scaled to 50/60 ≈ 0.83 and centred at 505.
    const float bottom = std::max(button_top, top - height);
    // The height check keeps a label with no height out of the division.
    if (height > 0.0f && top - bottom < height) {
        label->setScale((top - bottom) / height);
        label->setPositionY((top + bottom) / 2.0f);
    }
    return label;
}

void INGAME_UI::add_toggle(SEL_CallFunc handler, SAFE_POINTER<CCControlButton>& button,
                           SAFE_POINTER<CCLabelTTF>& label, int button_text, int label_text) {
    if (!m_popup) return;
    // Made with their texts, so that the status label takes the room of its line.
    button.set(m_popup->add_text_button(ui_text_upper(button_text).c_str(), kButtonFont, handler, this, 0));
    label.set(add_status_label(ui_text(label_text)));
}

// Both pointers may be null: the update helpers run from handlers and resets whether or not the
// control is on the open popup.
void INGAME_UI::set_toggle_texts(CCControlButton* button, int button_text, CCLabelTTF* label, int label_text) {
    if (button != nullptr) button->setTitleForState(CCString::create(ui_text_upper(button_text)), CCControlStateNormal);
    if (label != nullptr) label->setString(ui_text(label_text));
}

void INGAME_UI::update_dmd_type_texts() {
    // Each update helper takes its texts from the stored setting, so the button and label always
    // match GAME_CONFIG after a change or a reset.
    const TOGGLE_TEXTS t = dmd_type_texts();
    set_toggle_texts(m_controls.dmd_type_button.get(), t.button, m_controls.dmd_type_label.get(), t.label);
}

void INGAME_UI::update_dmd_mode_texts() {
    const TOGGLE_TEXTS t = dmd_mode_texts();
    set_toggle_texts(m_controls.dmd_mode_button.get(), t.button, m_controls.dmd_mode_label.get(), t.label);
}

void INGAME_UI::update_dmd_flipped_texts() {
    const TOGGLE_TEXTS t = dmd_flipped_texts();
    set_toggle_texts(m_controls.dmd_flipped_button.get(), t.button, m_controls.dmd_flipped_label.get(), t.label);
}

void INGAME_UI::update_dmd_full_screen_texts() {
    const TOGGLE_TEXTS t = full_screen_texts(GAME_CONFIG::get_graphics_dmd_full_screen_mode_enabled());
    set_toggle_texts(m_controls.dmd_full_screen_button.get(), t.button, m_controls.dmd_full_screen_label.get(),
                     t.label);
}

void INGAME_UI::update_dmd_rotation_texts() {
    const TOGGLE_TEXTS t = rotation_texts(GAME_CONFIG::get_graphics_dmd_screen_rotation());
    set_toggle_texts(m_controls.dmd_rotation_button.get(), t.button, m_controls.dmd_rotation_label.get(), t.label);
}

void INGAME_UI::update_backglass_full_screen_texts() {
    const TOGGLE_TEXTS t = full_screen_texts(GAME_CONFIG::get_graphics_backglass_full_screen_mode_enabled());
    set_toggle_texts(m_controls.backglass_full_screen_button.get(), t.button,
                     m_controls.backglass_full_screen_label.get(), t.label);
}

void INGAME_UI::update_backglass_rotation_texts() {
    const TOGGLE_TEXTS t = rotation_texts(GAME_CONFIG::get_graphics_backglass_screen_rotation());
    set_toggle_texts(m_controls.backglass_rotation_button.get(), t.button, m_controls.backglass_rotation_label.get(),
                     t.label);
}

// Slider and title are added in that order, so the title sits above the slider.
CCControlSlider* INGAME_UI::add_slider(float value, float minimum, float maximum, SEL_CCControlHandler handler,
                                       int low_text, int high_text, int title) {
    if (!m_popup) return nullptr;
    std::vector<std::string> ticks;
    // A low_text of 0 means no end labels, and high_text is then not read.
    if (low_text != 0) ticks = {ui_text(low_text), ui_text(high_text)};
    CCControlSlider* slider = m_popup->add_slider(value, minimum, maximum, this, handler, ticks);
    m_popup->add_label(ui_text(title), kButtonFont);
    return slider;
}

// Unlike the other helpers, this one does not check m_popup: callers must have a popup open. Done
// leads back to the settings menu. The reset button is kept in the holder, and each popup calls
// clear_popup_controls before it opens.
void INGAME_UI::add_done_and_reset(SEL_CallFunc reset, SAFE_POINTER<CCControlButton>& holder) {
    m_popup->add_text_button(ui_text_upper(63).c_str(), kButtonFont, callfunc_selector(INGAME_UI::show_settings_menu),
                             this, 1);
    add_separator();
    holder.set(m_popup->add_text_button(ui_text_upper(22).c_str(), kButtonFont, reset, this, 0));
    add_separator();
}

void INGAME_UI::send_dmd_settings_to_slaves() {
    // With a single monitor there are no slave windows, so nothing is sent.
    if (ingame_ui_host().monitor_count() > 1) ingame_ui_host().send_dot_matrix_display_settings();
}

// --- the menu --------------------------------------------------------------------------------

void INGAME_UI::show_settings_menu() {
    // Clearing first makes the update helpers skip controls of the popup this one replaces.
    clear_popup_controls();
    open_popup(INGAME_POPUP_SETTINGS);
    if (!m_popup) return;
    UI_POPUP& popup = *m_popup;
    INGAME_UI_HOST& host = ingame_ui_host();
    const int monitors = host.monitor_count();
    popup.add_text_button(ui_text_upper(63).c_str(), kButtonFont, callfunc_selector(INGAME_UI::on_settings_done), this,
                          1);
    add_separator();
    // With an external display slave, the menu offers no display entry at all.
    if (!host.dmd_slave_is_external()) {
        const int view = static_cast<int>(GAME_CONFIG::get_graphics_table_view());
        // Outside cabinet mode, table views 0, 2 and 4 get only the look toggle in the menu. Any
        // other view, or cabinet mode, gets a button to the full display popup.
        if (!GAME_CONFIG::get_graphics_cabinet_mode_enabled() && (view == 0 || view == 2 || view == 4)) {
            // The display is drawn on the table's backbox: only its look can change.
            const TOGGLE_TEXTS t = dmd_type_texts();
            add_toggle(callfunc_selector(INGAME_UI::on_dmd_type), m_controls.dmd_type_button, m_controls.dmd_type_label,
                       t.button, t.label);
            add_separator();
        } else {
            popup.add_text_button(ui_text_upper(28).c_str(), kButtonFont, callfunc_selector(INGAME_UI::show_dmd_settings),
                                  this, 1);
        }
    }
    // The speaker panel appears only with exactly two monitors; the backglass appears with two or
    // more.
    if (monitors == 2) {
        popup.add_text_button(ui_text_upper(59).c_str(), kButtonFont,
                              callfunc_selector(INGAME_UI::show_speaker_panel_settings), this, 1);
    }
    if (monitors > 1) {
        popup.add_text_button(ui_text_upper(58).c_str(), kButtonFont,
                              callfunc_selector(INGAME_UI::show_backglass_settings), this, 1);
    }
    // Light levels are offered on every setup.
    popup.add_text_button(ui_text_upper(21).c_str(), kButtonFont, callfunc_selector(INGAME_UI::show_light_settings),
                          this, 1);
    add_separator();
    popup.add_label(ui_text_upper(15).c_str(), kTitleFont);
    popup.show(0.5f, 0.5f);
}

// --- light levels ----------------------------------------------------------------------------

void INGAME_UI::show_light_settings() {
    clear_popup_controls();
    open_popup(INGAME_POPUP_LIGHTS);
    if (!m_popup) return;
    add_done_and_reset(callfunc_selector(INGAME_UI::on_light_reset), m_controls.light_reset_button);
    // Every light slider runs from 0 to 1, and its 0, 0 ticks mean no end labels.
    m_controls.table_lights_slider.set(add_slider(slider_controls_table_lights_value(), 0, 1,
                                                  cccontrol_selector(INGAME_UI::on_playfield_lights_changed), 0, 0, 20));
    m_controls.gi_slider.set(
        add_slider(slider_controls_gi_value(), 0, 1, cccontrol_selector(INGAME_UI::on_gi_changed), 0, 0, 19));
    // The display and backbox sliders appear only while misc lights 2 and 3 are enabled. Otherwise
    // their pointers stay null, and the reset and the step skip them.
    if (GAME_CONFIG::is_misc_light_enabled(2)) {
        m_controls.dmd_light_slider.set(add_slider(slider_controls_dmd_value(), 0, 1,
                                                   cccontrol_selector(INGAME_UI::on_dmd_light_changed), 0, 0, 18));
    }
    if (GAME_CONFIG::is_misc_light_enabled(3)) {
        m_controls.backbox_light_slider.set(add_slider(slider_controls_backbox_value(), 0, 1,
                                                       cccontrol_selector(INGAME_UI::on_backbox_light_changed), 0, 0,
                                                       17));
    }
    // The ambient slider is on every light popup, so light_settings_step uses it to tell that this
    // popup is open.
    m_controls.ambient_slider.set(
        add_slider(slider_controls_ambient_value(), 0, 1, cccontrol_selector(INGAME_UI::on_ambient_changed), 0, 0, 16));
    add_separator();
    m_popup->add_label(ui_text_upper(21).c_str(), kTitleFont);
    m_popup->show(0.5f, 0.5f);
}

void INGAME_UI::on_playfield_lights_changed(CCObject* sender, CCControlEvent) {
    // Each light handler stores the slider's value at once through slider_controls; there is no
    // apply step.
    if (CCControlSlider* slider = slider_of(sender)) slider_controls_set_table_lights_value(slider->getValue());
}
void INGAME_UI::on_gi_changed(CCObject* sender, CCControlEvent) {
    if (CCControlSlider* slider = slider_of(sender)) slider_controls_set_gi_value(slider->getValue());
}
void INGAME_UI::on_dmd_light_changed(CCObject* sender, CCControlEvent) {
    if (CCControlSlider* slider = slider_of(sender)) slider_controls_set_dmd_value(slider->getValue());
}
void INGAME_UI::on_backbox_light_changed(CCObject* sender, CCControlEvent) {
    if (CCControlSlider* slider = slider_of(sender)) slider_controls_set_backbox_value(slider->getValue());
}
void INGAME_UI::on_ambient_changed(CCObject* sender, CCControlEvent) {
    if (CCControlSlider* slider = slider_of(sender)) slider_controls_set_ambient_value(slider->getValue());
}

void INGAME_UI::on_light_reset() {
    // Ambient and table lights return to 1/√2.5 ≈ 0.632, whose square times 2.5 is 1. GI and
    // display go to 1 and backbox to 0.5. A setting whose slider is absent is left unchanged.
    reset_slider(m_controls.ambient_slider.get(), kLightDefault);
    reset_slider(m_controls.gi_slider.get(), 1.0f);
    reset_slider(m_controls.backbox_light_slider.get(), 0.5f);
    reset_slider(m_controls.dmd_light_slider.get(), 1.0f);
    reset_slider(m_controls.table_lights_slider.get(), kLightDefault);
}

// Finds the first slider being held while the light popup is open. popup_see_through then shows
// only that slider, or restores the normal look when none is held.
void INGAME_UI::light_settings_step() {
    CCControlSlider* held = nullptr;
    if (m_controls.ambient_slider.get() != nullptr) {
        for (CCControlSlider* slider : {m_controls.backbox_light_slider.get(), m_controls.ambient_slider.get(),
                                        m_controls.dmd_light_slider.get(), m_controls.gi_slider.get(),
                                        m_controls.table_lights_slider.get()}) {
            if (slider != nullptr && slider->isSelected()) {
                held = slider;
                break;
            }
        }
    }
    popup_see_through(held);
}

// --- the display -----------------------------------------------------------------------------

void INGAME_UI::show_dmd_settings() {
    clear_popup_controls();
    open_popup(INGAME_POPUP_DMD);
    if (!m_popup) return;
    // Monitor count sets the contents: one monitor gives the mode toggle and opacity; three give
    // full screen, flip and rotation; more than one gives the y-scale slider.
    const int monitors = ingame_ui_host().monitor_count();
    add_done_and_reset(callfunc_selector(INGAME_UI::on_dmd_reset), m_controls.dmd_reset_button);
    const auto toggle = [&](SEL_CallFunc handler, SAFE_POINTER<CCControlButton>& button, SAFE_POINTER<CCLabelTTF>& label,
                             TOGGLE_TEXTS t) { add_toggle(handler, button, label, t.button, t.label); };
    if (monitors == 1) {
        toggle(callfunc_selector(INGAME_UI::on_dmd_mode), m_controls.dmd_mode_button, m_controls.dmd_mode_label,
               dmd_mode_texts());
    }
    if (monitors == 3) {
        toggle(callfunc_selector(INGAME_UI::on_dmd_full_screen), m_controls.dmd_full_screen_button,
               m_controls.dmd_full_screen_label,
               full_screen_texts(GAME_CONFIG::get_graphics_dmd_full_screen_mode_enabled()));
        toggle(callfunc_selector(INGAME_UI::on_dmd_flipped), m_controls.dmd_flipped_button, m_controls.dmd_flipped_label,
               dmd_flipped_texts());
        toggle(callfunc_selector(INGAME_UI::on_dmd_rotation), m_controls.dmd_rotation_button,
               m_controls.dmd_rotation_label, rotation_texts(GAME_CONFIG::get_graphics_dmd_screen_rotation()));
    }
    if (monitors == 1) {
        m_controls.dmd_opacity_slider.set(add_slider(GAME_CONFIG::get_graphics_dot_matrix_opacity(), 0, 1,
                                                     cccontrol_selector(INGAME_UI::on_dmd_opacity_changed), 0, 0, 34));
    }
    if (monitors > 1) {
        m_controls.dmd_y_scale_slider.set(add_slider(GAME_CONFIG::get_graphics_dot_matrix_y_scale_multiplier(), 0.5f,
                                                     3.0f, cccontrol_selector(INGAME_UI::on_dmd_y_scale_changed), 39,
                                                     60, 31));
    }
    // The scale slider is on every display popup, from 0.1 to 3. Its title is 29 with one monitor
    // and 30 otherwise. dmd_settings_step uses it to tell that this popup is open.
    m_controls.dmd_scale_slider.set(add_slider(GAME_CONFIG::get_graphics_dot_matrix_scale(), 0.1f, 3.0f,
                                               cccontrol_selector(INGAME_UI::on_dmd_scale_changed), 39, 60,
                                               monitors == 1 ? 29 : 30));
    m_controls.dmd_position_y_slider.set(add_slider(GAME_CONFIG::get_graphics_dot_matrix_position_y(), 0, 1,
                                                    cccontrol_selector(INGAME_UI::on_dmd_position_y_changed), 35, 36,
                                                    33));
    m_controls.dmd_position_x_slider.set(add_slider(GAME_CONFIG::get_graphics_dot_matrix_position_x(), 0, 1,
                                                    cccontrol_selector(INGAME_UI::on_dmd_position_x_changed), 37, 38,
                                                    32));
    add_separator();
    m_popup->add_label(ui_text_upper(28).c_str(), kTitleFont);
    m_popup->show(0.5f, 0.5f);
}

void INGAME_UI::on_dmd_type() {
    // The look change is stored only; it is not sent to slave windows.
    GAME_CONFIG::set_graphics_dot_matrix_dots_visible(!GAME_CONFIG::get_graphics_dot_matrix_dots_visible());
    update_dmd_type_texts();
}

void INGAME_UI::on_dmd_mode() {
    // Flips between 1 and 0; any stored value other than 1 becomes 1.
    GAME_CONFIG::set_graphics_dot_matrix_mode(GAME_CONFIG::get_graphics_dot_matrix_mode() != 1 ? 1 : 0);
    update_dmd_mode_texts();
}

void INGAME_UI::on_dmd_flipped() {
    GAME_CONFIG::set_graphics_dot_matrix_flipped(!GAME_CONFIG::get_graphics_dot_matrix_flipped());
    update_dmd_flipped_texts();
    send_dmd_settings_to_slaves();
}

void INGAME_UI::on_dmd_full_screen() {
    GAME_CONFIG::set_graphics_dmd_full_screen_mode_enabled(!GAME_CONFIG::get_graphics_dmd_full_screen_mode_enabled());
    update_dmd_full_screen_texts();
    send_dmd_settings_to_slaves();
}

void INGAME_UI::on_dmd_rotation() {
    // Each press steps through 0, 2, 1 and back to 0.
    GAME_CONFIG::set_graphics_dmd_screen_rotation(next_rotation(GAME_CONFIG::get_graphics_dmd_screen_rotation()));
    update_dmd_rotation_texts();
    send_dmd_settings_to_slaves();
}

void INGAME_UI::on_dmd_opacity_changed(CCObject* sender, CCControlEvent) {
    // The display in the main window reads it each frame; no slave draws with it.
    if (CCControlSlider* slider = slider_of(sender)) GAME_CONFIG::set_graphics_dot_matrix_opacity(slider->getValue());
}
void INGAME_UI::on_dmd_y_scale_changed(CCObject* sender, CCControlEvent) {
    // Every placement handler stores the value and then sends the whole display setting to the
    // slaves. Each drag step therefore reaches the other windows at once.
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_dot_matrix_y_scale_multiplier(slider->getValue());
    send_dmd_settings_to_slaves();
}
void INGAME_UI::on_dmd_scale_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_dot_matrix_scale(slider->getValue());
    send_dmd_settings_to_slaves();
}
void INGAME_UI::on_dmd_position_y_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_dot_matrix_position_y(slider->getValue());
    send_dmd_settings_to_slaves();
}
void INGAME_UI::on_dmd_position_x_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_dot_matrix_position_x(slider->getValue());
    send_dmd_settings_to_slaves();
}

void INGAME_UI::on_dmd_reset() {
    // The sliders go back to scale 1, y scale 1, x 0.5, y 1 and opacity 1.
    reset_slider(m_controls.dmd_scale_slider.get(), 1.0f);
    reset_slider(m_controls.dmd_y_scale_slider.get(), 1.0f);
    reset_slider(m_controls.dmd_position_x_slider.get(), 0.5f);
    reset_slider(m_controls.dmd_position_y_slider.get(), 1.0f);
    reset_slider(m_controls.dmd_opacity_slider.get(), 1.0f);  // the setting's default: an opaque ground
    // A toggle is reset only when its button is on this popup: mode with one monitor, and flip,
    // full screen and rotation with three. The look toggle from the menu is never reset here.
    if (m_controls.dmd_mode_button.get() != nullptr) {
        GAME_CONFIG::set_graphics_dot_matrix_mode(1);
        update_dmd_mode_texts();
    }
    if (m_controls.dmd_flipped_button.get() != nullptr) {
        GAME_CONFIG::set_graphics_dot_matrix_flipped(false);
        update_dmd_flipped_texts();
    }
    if (m_controls.dmd_full_screen_button.get() != nullptr) {
        GAME_CONFIG::set_graphics_dmd_full_screen_mode_enabled(false);
        update_dmd_full_screen_texts();
    }
    if (m_controls.dmd_rotation_button.get() != nullptr) {
        GAME_CONFIG::set_graphics_dmd_screen_rotation(static_cast<GAME_CONFIG::SCREEN_ROTATION>(0));
        update_dmd_rotation_texts();
    }
    // One send at the end carries the reset toggles to the slaves.
    send_dmd_settings_to_slaves();
}

void INGAME_UI::dmd_settings_step() {
    // The display is drawn over the table while its settings are open.
    dmd_overlay_request();
    CCControlSlider* held = nullptr;
    // Only a display in the main window is seen through the popup.
    if (m_controls.dmd_scale_slider.get() != nullptr && ingame_ui_host().monitor_count() == 1) {
        for (CCControlSlider* slider : {m_controls.dmd_scale_slider.get(), m_controls.dmd_opacity_slider.get(),
                                        m_controls.dmd_position_x_slider.get(), m_controls.dmd_position_y_slider.get()}) {
            if (slider != nullptr && slider->isSelected()) {
                held = slider;
                break;
            }
        }
    }
    popup_see_through(held);
}

// Called each step with the slider being held, or with null.
void INGAME_UI::popup_see_through(CCControlSlider* held) {
    if (!m_popup) return;
    UI_POPUP& popup = *m_popup;
    if (held != nullptr) {
        // With cascade on, the popup and all its children go to 0. With cascade off, only the
        // popup's own opacity changes.
        popup.set_cascade_opacity(true);
        popup.set_opacity(0);
        popup.set_cascade_opacity(false);
        popup.set_opacity(255);
        // The held slider and its parts are raised back to 255 through its own cascade. The
        // popup's own backing is then set to 0, so only that slider stays visible while it is
        // dragged.
        held->setCascadeOpacityEnabled(true);
        held->setOpacity(255);
        held->setCascadeOpacityEnabled(false);
        popup.set_opacity(0);
        return;
    }
    // With nothing held, every child returns to 255 and the popup's own backing to 208.
    popup.set_cascade_opacity(true);
    popup.set_opacity(255);
    popup.set_cascade_opacity(false);
    popup.set_opacity(208);
}

// --- the backglass and the speaker panel -----------------------------------------------------

void INGAME_UI::show_backglass_settings() {
    clear_popup_controls();
    open_popup(INGAME_POPUP_BACKGLASS);
    if (!m_popup) return;
    // The backglass popup always has both toggles, so its reset sets them without checking their
    // buttons.
    add_done_and_reset(callfunc_selector(INGAME_UI::on_backglass_reset), m_controls.backglass_reset_button);
    const TOGGLE_TEXTS full = full_screen_texts(GAME_CONFIG::get_graphics_backglass_full_screen_mode_enabled());
    add_toggle(callfunc_selector(INGAME_UI::on_backglass_full_screen), m_controls.backglass_full_screen_button,
               m_controls.backglass_full_screen_label, full.button, full.label);
    const TOGGLE_TEXTS rotation = rotation_texts(GAME_CONFIG::get_graphics_backglass_screen_rotation());
    add_toggle(callfunc_selector(INGAME_UI::on_backglass_rotation), m_controls.backglass_rotation_button,
               m_controls.backglass_rotation_label, rotation.button, rotation.label);
    m_controls.backglass_y_scale_slider.set(add_slider(GAME_CONFIG::get_graphics_backglass_y_scale_multiplier(), 0.5f,
                                                       3.0f, cccontrol_selector(INGAME_UI::on_backglass_y_scale_changed),
                                                       39, 60, 31));
    // The backglass scale runs only from 0.5 to 1.5; the y scale runs from 0.5 to 3.
    m_controls.backglass_scale_slider.set(add_slider(GAME_CONFIG::get_graphics_backglass_scale(), 0.5f, 1.5f,
                                                     cccontrol_selector(INGAME_UI::on_backglass_scale_changed), 39, 60,
                                                     30));
    m_controls.backglass_position_y_slider.set(add_slider(GAME_CONFIG::get_graphics_backglass_position_y(), 0, 1,
                                                          cccontrol_selector(INGAME_UI::on_backglass_position_y_changed),
                                                          35, 36, 33));
    m_controls.backglass_position_x_slider.set(add_slider(GAME_CONFIG::get_graphics_backglass_position_x(), 0, 1,
                                                          cccontrol_selector(INGAME_UI::on_backglass_position_x_changed),
                                                          37, 38, 32));
    add_separator();
    m_popup->add_label(ui_text_upper(58).c_str(), kTitleFont);
    m_popup->show(0.5f, 0.5f);
}

void INGAME_UI::on_backglass_full_screen() {
    // Every backglass change is stored and then passed to send_backglass_settings at once. This
    // popup is reachable only with two or more monitors.
    GAME_CONFIG::set_graphics_backglass_full_screen_mode_enabled(
        !GAME_CONFIG::get_graphics_backglass_full_screen_mode_enabled());
    update_backglass_full_screen_texts();
    send_backglass_settings();
}

void INGAME_UI::on_backglass_rotation() {
    GAME_CONFIG::set_graphics_backglass_screen_rotation(
        next_rotation(GAME_CONFIG::get_graphics_backglass_screen_rotation()));
    update_backglass_rotation_texts();
    send_backglass_settings();
}

void INGAME_UI::on_backglass_y_scale_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_backglass_y_scale_multiplier(slider->getValue());
    send_backglass_settings();
}
void INGAME_UI::on_backglass_scale_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_backglass_scale(slider->getValue());
    send_backglass_settings();
}
void INGAME_UI::on_backglass_position_y_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_backglass_position_y(slider->getValue());
    send_backglass_settings();
}
void INGAME_UI::on_backglass_position_x_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_backglass_position_x(slider->getValue());
    send_backglass_settings();
}

void INGAME_UI::on_backglass_reset() {
    // Sliders go back to 1, 1, 0.5 and 0.5. Full screen and rotation are reset directly, and their
    // texts are updated to match.
    reset_slider(m_controls.backglass_y_scale_slider.get(), 1.0f);
    reset_slider(m_controls.backglass_scale_slider.get(), 1.0f);
    reset_slider(m_controls.backglass_position_y_slider.get(), 0.5f);
    reset_slider(m_controls.backglass_position_x_slider.get(), 0.5f);
    GAME_CONFIG::set_graphics_backglass_full_screen_mode_enabled(false);
    GAME_CONFIG::set_graphics_backglass_screen_rotation(static_cast<GAME_CONFIG::SCREEN_ROTATION>(0));
    update_backglass_full_screen_texts();
    update_backglass_rotation_texts();
    send_backglass_settings();
}

void INGAME_UI::show_speaker_panel_settings() {
    clear_popup_controls();
    open_popup(INGAME_POPUP_SPEAKER_PANEL);
    if (!m_popup) return;
    // The speaker panel popup has the backglass layout without the toggles.
    add_done_and_reset(callfunc_selector(INGAME_UI::on_speaker_reset), m_controls.speaker_reset_button);
    m_controls.speaker_y_scale_slider.set(add_slider(GAME_CONFIG::get_graphics_speaker_panel_y_scale_multiplier(), 0.5f,
                                                     3.0f, cccontrol_selector(INGAME_UI::on_speaker_y_scale_changed), 39,
                                                     60, 31));
    m_controls.speaker_scale_slider.set(add_slider(GAME_CONFIG::get_graphics_speaker_panel_scale(), 0.5f, 1.5f,
                                                   cccontrol_selector(INGAME_UI::on_speaker_scale_changed), 39, 60, 30));
    m_controls.speaker_position_y_slider.set(add_slider(GAME_CONFIG::get_graphics_speaker_panel_position_y(), 0, 1,
                                                        cccontrol_selector(INGAME_UI::on_speaker_position_y_changed), 35,
                                                        36, 33));
    m_controls.speaker_position_x_slider.set(add_slider(GAME_CONFIG::get_graphics_speaker_panel_position_x(), 0, 1,
                                                        cccontrol_selector(INGAME_UI::on_speaker_position_x_changed), 37,
                                                        38, 32));
    add_separator();
    m_popup->add_label(ui_text_upper(59).c_str(), kTitleFont);
    m_popup->show(0.5f, 0.5f);
}

void INGAME_UI::on_speaker_y_scale_changed(CCObject* sender, CCControlEvent) {
    // Each panel change is stored and then sent through the host at once, with no monitor check;
    // the popup is offered only with exactly two monitors.
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_speaker_panel_y_scale_multiplier(slider->getValue());
    ingame_ui_host().send_speaker_panel_settings();
}
void INGAME_UI::on_speaker_scale_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_speaker_panel_scale(slider->getValue());
    ingame_ui_host().send_speaker_panel_settings();
}
void INGAME_UI::on_speaker_position_y_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_speaker_panel_position_y(slider->getValue());
    ingame_ui_host().send_speaker_panel_settings();
}
void INGAME_UI::on_speaker_position_x_changed(CCObject* sender, CCControlEvent) {
    CCControlSlider* slider = slider_of(sender);
    if (slider == nullptr) return;
    GAME_CONFIG::set_graphics_speaker_panel_position_x(slider->getValue());
    ingame_ui_host().send_speaker_panel_settings();
}

void INGAME_UI::on_speaker_reset() {
    reset_slider(m_controls.speaker_y_scale_slider.get(), 1.0f);
    reset_slider(m_controls.speaker_scale_slider.get(), 1.0f);
    reset_slider(m_controls.speaker_position_x_slider.get(), 0.5f);
    // The panel's vertical position resets to 0.25, where the backglass and display use other
    // heights.
    reset_slider(m_controls.speaker_position_y_slider.get(), 0.25f);
    ingame_ui_host().send_speaker_panel_settings();
}
