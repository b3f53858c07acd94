// The pause menu and what it leads to: the resume countdown, restart, the glass with its one-time
// warning, the operator's menu and the ways out; and the one-time controls popup.
#include <cmath>
#include <string>

#include "engine/nodes/labels/CCLabelTTF.h"
#include "game/app/input/controls.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/ingame_ui.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/lamp_shows.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_sound.h"
#include "game/machine/supervisor.h"
#include "game/rules/opmenu.h"
#include "game/rules/player_state.h"
#include "game/rules/rules_game_flow.h"

using namespace q2d;

namespace {

// Size of the popup buttons and labels; the title uses kTitleFont.
constexpr float kButtonFont = 80.0f;
constexpr float kTitleFont = 120.0f;
// The countdown shows the remaining time rounded up, so a 3-second start reads 3, 2, 1.
constexpr float kCountdownSeconds = 3.0f;

}  // namespace

// The shared ending of most pause-menu actions: drop the popup, clear the pause flag, then bring
// back the paused sounds and the saved sound state.
void INGAME_UI::resume_play() {
    m_popup.reset();
    m_paused = false;
    sound_resume_all();
    sound_restore_saved();
}

// As in the controls popup, items stack upward: resume ends at the bottom, and the title, added
// last, sits on top.
void INGAME_UI::show_pause_menu() {
    open_popup(INGAME_POPUP_PAUSE);
    // open_popup can leave no popup; nothing is added then.
    if (!m_popup) return;
    UI_POPUP& popup = *m_popup;
    const auto button = [&](int text, SEL_CallFunc handler) {
        popup.add_text_button(ui_text_upper(text).c_str(), kButtonFont, handler, this, 1);
    };
    const auto separator = [&] { popup.add_image("img_pop_separator.png", 877, 6, 20); };
    button(61, callfunc_selector(INGAME_UI::on_resume));
    separator();
    button(4, callfunc_selector(INGAME_UI::on_exit_application));
    button(3, callfunc_selector(INGAME_UI::on_exit_simulation));
    button(62, callfunc_selector(INGAME_UI::on_restart));
    separator();
    // The glass button names the change its press makes: text 6 while the glass is off, 5 while it
    // is on.
    button(ingame_ui_glass_removed() ? 6 : 5, callfunc_selector(INGAME_UI::on_glass));
    button(14, callfunc_selector(INGAME_UI::on_operator_menu));
    button(15, callfunc_selector(INGAME_UI::on_settings));
    popup.add_label(ui_text(64), kTitleFont);
    popup.show(0.5f, 0.5f);
}

void INGAME_UI::on_resume() {
    // In any other state, play resumes at once with no countdown.
    if (machine_state == MACHINE_STATE_GAME && rules_game_state == GAME_STATE_BALL_IN_PLAY) {
        // A ball in play gets the player three seconds to take the flippers again.
        m_popup.reset();
        open_popup(INGAME_POPUP_COUNTDOWN);
        // The timer starts even when no popup can be made. update_countdown then still resumes
        // play when the time runs out; it just has no label to update.
        m_countdown_timer.start(kCountdownSeconds);
        if (!m_popup) return;
        m_popup->set_width(300);
        m_countdown_label.set(m_popup->add_label("3", kTitleFont));
        // A light dim, with the popup set high on the screen.
        m_popup->set_dim_opacity(64);
        m_popup->show(0.5f, 0.8f);
        return;
    }
    resume_play();
}

void INGAME_UI::update_countdown(float dt) {
    m_countdown_timer.update(dt);
    if (m_countdown_timer.has_expired()) {
        finish_countdown();
        return;
    }
    if (CCLabelTTF* label = m_countdown_label.get()) {
        // ceil turns 2.4 seconds left into "3" and 0.3 into "1". An expired timer is handled
        // above, so "0" is never shown.
        const int seconds = static_cast<int>(std::ceil(m_countdown_timer.get_remaining()));
        label->setString(std::to_string(seconds).c_str());
    }
}

void INGAME_UI::finish_countdown() {
    if (m_popup) {
        // The outside handler is cleared before close() is called.
        m_popup->clear_outside_handler();
        m_popup->close();
    }
    m_countdown_label.reset();
    resume_play();
}

// Unlike finish_countdown, this does not call sound_resume_all or sound_restore_saved; it only
// clears the pause flag and the countdown.
void INGAME_UI::cancel_countdown() {
    if (m_popup) m_popup->close();
    m_popup.reset();
    m_paused = false;
    m_countdown_label.reset();
    m_countdown_timer.stop();
}

void INGAME_UI::on_exit_application() {
    ingame_ui_host().end_program();
    // The popup is dropped after the host has been told to leave.
    m_leaving = true;
    m_popup.reset();
}

void INGAME_UI::on_exit_simulation() {
    ingame_ui_host().leave_to_main_menu();
    m_leaving = true;
    m_popup.reset();
}

// Music, lamps and flippers are stopped before the return to attract mode, and every player's
// score is zeroed afterwards.
void INGAME_UI::on_restart() {
    music_stop();
    lampshow_stop();
    rules_disable_flippers();
    // Saves the game data and puts the machine in attract mode.
    machine_return_to_attract();
    for (PLAYER_STATE& player : player_states) player.score = 0;
    resume_play();
}

void INGAME_UI::on_glass() {
    // Only the first removal shows the warning. The flag is stored before the popup opens, so the
    // warning never comes back, even when the popup cannot be made.
    if (!ingame_ui_glass_removed() && !GAME_CONFIG::get_have_shown_remove_glass_warning()) {
        GAME_CONFIG::set_have_shown_remove_glass_warning(true);
        m_popup.reset();
        open_popup(INGAME_POPUP_GLASS_WARNING);
        if (!m_popup) return;
        m_popup->add_text_button(ui_text_upper(91).c_str(), kButtonFont,
                                 callfunc_selector(INGAME_UI::on_remove_glass_cancel), this, 1);
        m_popup->add_text_button(ui_text_upper(90).c_str(), kButtonFont,
                                 callfunc_selector(INGAME_UI::on_remove_glass_confirm), this, 1);
        m_popup->add_label(ui_text(116), kButtonFont);
        m_popup->add_label(ui_text(115), kTitleFont);
        m_popup->show(0.5f, 0.5f);
        return;
    }
    // Putting the glass back, or removing it once the warning has been seen, flips the setting
    // straight away.
    ingame_ui_set_glass_removed(!ingame_ui_glass_removed());
    resume_play();
}

// The glass stays as it was; the next press of the glass button toggles it without a warning.
void INGAME_UI::on_remove_glass_cancel() {
    m_popup.reset();
    show_pause_menu();
}

void INGAME_UI::on_remove_glass_confirm() {
    ingame_ui_set_glass_removed(true);
    resume_play();
}

// Input, flippers and machine state are switched to the operator menu before play resumes.
void INGAME_UI::on_operator_menu() {
    cabinet_input_set_mode(CABINET_MODE_OPERATOR_MENU);
    rules_disable_flippers();
    opmenu_enter();
    machine_state = MACHINE_STATE_OPERATOR_MENU;
    resume_play();
}

void INGAME_UI::show_controls_popup() {
    // The flag is set before anything else, so this popup is shown at most once.
    GAME_CONFIG::set_have_shown_start_game_info_popup(true);
    m_popup.reset();
    open_popup(INGAME_POPUP_CONTROLS);
    if (!m_popup) return;
    m_popup->add_text_button(ui_text_upper(90).c_str(), kButtonFont, callfunc_selector(INGAME_UI::on_controls_ok), this,
                             1);
    // Added bottom-up: on screen they read Start, Launch, Left Flipper, ... Pause.
    static constexpr struct {
        int text;
        int control;
    } kLines[] = {{244, GAME_CONFIG::CONTROL_PAUSE_SIM},      {243, GAME_CONFIG::CONTROL_NUDGE_RIGHTSIDE},
                  {242, GAME_CONFIG::CONTROL_NUDGE_LEFTSIDE}, {241, GAME_CONFIG::CONTROL_NUDGE},
                  {240, GAME_CONFIG::CONTROL_MAGNOSAVE},      {237, GAME_CONFIG::CONTROL_RIGHT_FLIPPER},
                  {236, GAME_CONFIG::CONTROL_LEFT_FLIPPER},   {238, GAME_CONFIG::CONTROL_FIRE},
                  {239, GAME_CONFIG::CONTROL_START}};
    // The bindings hold two codes per control: control c uses entries 2c and 2c+1. For example,
    // control 3 uses entries 6 and 7. With no bindings, each line shows just its name.
    const int* bindings = GAME_CONFIG::control_bindings();
    for (const auto& line : kLines) {
        std::string text = ui_text(line.text);
        text += "  -  ";
        if (bindings != nullptr) {
            text += controls_code_display_name(bindings[2 * line.control]);
            text += " / ";
            text += controls_code_display_name(bindings[2 * line.control + 1]);
        }
        // 80 × 0.75 = 60, smaller than the buttons.
        m_popup->add_label(text.c_str(), kButtonFont * 0.75f);
    }
    m_popup->add_label(ui_text(271), kTitleFont);
    m_popup->show(0.5f, 0.5f);
}

// Only drops the popup; the pause flag and the sounds are left as they are.
void INGAME_UI::on_controls_ok() { m_popup.reset(); }
