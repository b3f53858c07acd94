/*
 * Builds the main menu and drives what Play does. init lays out the background images, the
 * user-name label and the buttons, whose texts depend on whether an account is stored. On each
 * entry onEnterTransitionDidFinish starts music, applies the default graphics preset once, then
 * either checks sign-in and pending scores or prepares a graphics resolution. Play runs a small
 * state machine in m_play_state: refresh the view list, then download the chosen resolution, then
 * call play again, which finally replaces the scene with the loading scene. on_view_list_refreshed
 * and on_download_finished are the callbacks that move it from one step to the next.
 */
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/window/CCEGLView.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/account_scenes.h"
#include "game/frontend/leaderboard_scene.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/http_certificate.h"
#include "game/frontend/info_pages.h"
#include "game/frontend/online_client.h"
#include "game/frontend/start_flow_scenes.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/machine_sound.h"
#include "game/presentation/graphics_detail_presets.h"

using namespace q2d;

namespace {

constexpr int kBackboxMusic = 31;
const ccColor3B kWhite{255, 255, 255};

// A scene that could not be made (null) is skipped rather than pushed, so every button handler
// below can pass a create_scene result straight in.
void push(CCScene* scene) {
    if (scene != nullptr) CCDirector::sharedDirector()->pushScene(scene);
}

}  // namespace

MAIN_MENU_SCENE* MAIN_MENU_SCENE::create() { return ui_create_layer<MAIN_MENU_SCENE>(); }

CCScene* MAIN_MENU_SCENE::create_scene() { return ui_scene_with(create()); }

bool MAIN_MENU_SCENE::init() {
    // Only a failed background fails init; each image and button after it is stored as returned,
    // and code that uses them reads them through get() as possibly null.
    if (!init_with_background("black.png")) return false;
    m_vertical_strip.set(add_image("mm_land_bg_v_strip.jpg", UI_LAYOUT_LEFT | UI_LAYOUT_COLUMN | UI_LAYOUT_FULL_HEIGHT,
                                   0, 0, 800, 0));
    m_horizontal_strip.set(add_image("mm_land_bg_h_strip.jpg", UI_LAYOUT_FULL_WIDTH, 0, 550, 0, 860));
    m_product_logo.set(add_image("mm_img_qxlogo.png", UI_LAYOUT_LEFT | UI_LAYOUT_COLUMN, 0, 348, 692, 380));
    m_table_logo.set(add_image("mm_img_vklogo.png", UI_LAYOUT_LEFT | UI_LAYOUT_COLUMN, 0, 746, 1204, 456));
    m_table_picture.set(add_image("mm_img_vk.png", UI_LAYOUT_RIGHT | UI_LAYOUT_COLUMN, 0, 204, 810, 1505));
    m_top_bar.set(add_image_with_text("img_bar.jpg", UI_LAYOUT_TOP | UI_LAYOUT_FULL_WIDTH, 0, 0, 2560, 130, "", 54));

    // Whether an account is stored picks the name shown ("Guest" otherwise) and the texts of the
    // account and leaderboards buttons.
    const bool signed_in = account_is_stored();
    const STRING user_name = login_stored_username();
    m_user_name.set(add_label(UI_LAYOUT_TOP, 1280, 20, 0, 0, signed_in ? user_name.c_str() : "Guest", 52, kWhite));
    // Set to z-order 20 so the name draws above siblings with a lower z-order.
    if (UI_LABEL* label = m_user_name.get()) label->setZOrder(20);

    m_play.set(add_text_button("mm_land_btn_start.png", UI_LAYOUT_LEFT | UI_LAYOUT_COLUMN, 0, 1307, 800, 194, this,
                               menu_selector(MAIN_MENU_SCENE::play), ui_text_upper(74).c_str(), 130));
    m_account.set(add_text_button("btn_bar_01.png", UI_LAYOUT_TOP | UI_LAYOUT_RIGHT, 2232, 20, 288, 80, this,
                                  menu_selector(MAIN_MENU_SCENE::on_account_pressed),
                                  ui_text_upper(signed_in ? 70 : 65).c_str(), 44));
    m_exit.set(add_text_button("btn_bar_01.png", UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 40, 20, 288, 80, this,
                               menu_selector(MAIN_MENU_SCENE::on_exit_pressed), ui_text_upper(72).c_str(), 44));
    m_leaderboards.set(add_text_button("btn_bar_01.png", UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 368, 20, 288, 80, this,
                                       menu_selector(MAIN_MENU_SCENE::on_leaderboards_pressed),
                                       ui_text_upper(signed_in ? 71 : 75).c_str(), 44));
    m_settings.set(add_icon_button("btn_circle_02.png", UI_LAYOUT_BOTTOM | UI_LAYOUT_RIGHT, 2240, 1760, 102, 102, this,
                                   menu_selector(MAIN_MENU_SCENE::on_settings_pressed), "icn_settings.png"));
    m_info.set(add_icon_button("btn_circle_02.png", UI_LAYOUT_BOTTOM | UI_LAYOUT_RIGHT, 2390, 1760, 102, 102, this,
                               menu_selector(MAIN_MENU_SCENE::on_info_pressed), "icn_info.png"));
    return true;
}

// VIEW_MANAGER is advanced only from here, so its progress stops while another scene is on top.
void MAIN_MENU_SCENE::update(float dt) {
    UI_SCENE::update(dt);
    // Download progress and the end of unpacking move only while the menu runs this.
    VIEW_MANAGER::instance()->update(dt);
}

// Runs on every entry, including each return from a scene pushed by the buttons below, so every
// step here must tolerate repeating.
void MAIN_MENU_SCENE::onEnterTransitionDidFinish() {
    UI_SCENE::onEnterTransitionDidFinish();
    if (CCEGLView::sharedOpenGLViewExists()) CCEGLView::sharedOpenGLView()->setCursorVisible(true);
    // Music is started only when no stream is playing, so coming back from a pushed scene does not
    // restart it.
    if (!sound_stream_is_playing()) music_stream_play(kBackboxMusic, true);
    set_http_certificate_file();
    // The preset is applied once; clearing the resolution name afterwards sends the branches below
    // to choose a resolution again instead of keeping an old one.
    if (!GAME_CONFIG::get_default_graphics_detail_preset_has_been_set()) {
        graphics_apply_default_detail_preset();
        GAME_CONFIG::set_default_graphics_detail_preset_has_been_set(true);
        GAME_CONFIG::set_current_view_resolution_name(STRING(""));
    }
    VIEW_MANAGER* views = VIEW_MANAGER::instance();
    // Only one branch runs: a chosen resolution means the graphics are settled, so this entry
    // checks sign-in and pending scores instead.
    if (!GAME_CONFIG::get_current_view_resolution_name().empty()) {
        check_sign_in_again();
    } else if (views->is_view_list_loaded()) {
        views->set_recommended_resolutions();
    } else if (views->current_view_has_installed_resolution()) {
        // Graphics installed beside the program are chosen among at once: no server is needed.
        views->set_recommended_resolutions();
    } else if (!views->installed_views().empty()) {
        // Another view can be played: this view's pack is for Play to fetch, which then goes on to
        // the table. Fetched here, on the way back from choosing the view, the download would have
        // ended in this menu, and the player's Play with it.
    } else {
        // The first entry chooses and fetches the recommended graphics without a question.
        m_play_state = PLAY_STATE_LIST_ON_ENTRY;
        views->refresh_view_list(this, this, view_manager_selector(MAIN_MENU_SCENE::on_view_list_refreshed));
    }
}

// Either submits the next pending score or, when the refusal flag set by on_store_reply is on,
// shows the sign-in-again popup instead and submits nothing on this entry.
void MAIN_MENU_SCENE::check_sign_in_again() {
    if (!GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup()) {
        ONLINE_LEADERBOARDS::instance()->submit_next_pending_score();
        return;
    }
    // A popup that cannot be created is skipped, but the flag is still cleared below, so the
    // notice is not retried.
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*this);
    if (popup != nullptr) {
        popup->add_text_button(ui_text_upper(90).c_str(), 80,
                               callfunc_selector(MAIN_MENU_SCENE::on_sign_in_again_acknowledged), this, 1);
        popup->add_label(ui_text(118), 80);
        popup->add_label(ui_text(117), 120);
        popup->show(0.5f, 0.5f);
        m_popup = popup;
    }
    // Asked once for each refusal.
    GAME_CONFIG::set_licence_should_show_sign_out_and_in_popup(false);
}

// Traces for a press: an empty name with installed graphics picks the recommended one; an
// installed resolution goes straight to the loading scene; a loaded list starts the download;
// anything else refreshes the list first.
void MAIN_MENU_SCENE::play(CCObject*) {
    // One operation at a time: a second press while the list or a pack is on its way is ignored.
    if (m_play_state != PLAY_STATE_IDLE) return;
    VIEW_MANAGER* views = VIEW_MANAGER::instance();
    // Installed graphics need no server, so a resolution is chosen here before the name is read.
    if (GAME_CONFIG::get_current_view_resolution_name().empty() && views->current_view_has_installed_resolution()) {
        views->set_recommended_resolutions();
    }
    const STRING name = GAME_CONFIG::get_current_view_resolution_name();
    if (!name.empty()) {
        if (views->is_resolution_installed(name)) {
            if (CCScene* loading = LOADING_SCENE::create_scene()) CCDirector::sharedDirector()->replaceScene(loading);
            return;
        }
        if (views->is_view_list_loaded()) {
            start_download(PLAY_STATE_DOWNLOAD_FOR_PLAY);
            return;
        }
    }
    // Reached with an empty name or with a chosen resolution whose list is not loaded;
    // on_view_list_refreshed continues from this state.
    m_play_state = PLAY_STATE_LIST_FOR_PLAY;
    views->refresh_view_list(this, this, view_manager_selector(MAIN_MENU_SCENE::on_view_list_refreshed));
}

void MAIN_MENU_SCENE::show_no_resolution_popup() {
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*this);
    if (popup == nullptr) return;
    popup->add_text_button(ui_text_upper(90).c_str(), 80,
                           callfunc_selector(MAIN_MENU_SCENE::on_no_resolution_acknowledged), this, 1);
    popup->add_label(VIEW_MANAGER::instance()->why_current_view_has_no_resolution().c_str(), 80);
    popup->show(0.5f, 0.5f);
    m_popup = popup;
}

void MAIN_MENU_SCENE::start_download(int state) {
    m_play_state = state;
    VIEW_MANAGER::instance()->download_resolution(GAME_CONFIG::get_current_view_resolution_name(), this, this,
                                                  view_manager_selector(MAIN_MENU_SCENE::on_download_finished));
}

// Three outcomes: a Play refresh that found nothing usable shows the popup; a refresh from entry
// or Play that found a resolution starts its download; anything else, including a failed refresh,
// returns to idle.
void MAIN_MENU_SCENE::on_view_list_refreshed(bool ok) {
    if (ok) VIEW_MANAGER::instance()->set_recommended_resolutions();
    if (ok && m_play_state == PLAY_STATE_LIST_FOR_PLAY && GAME_CONFIG::get_current_view_resolution_name().empty()) {
        // Nothing this view can use is offered: Play says why instead of doing nothing.
        m_play_state = PLAY_STATE_IDLE;
        show_no_resolution_popup();
        return;
    }
    if (ok && (m_play_state == PLAY_STATE_LIST_ON_ENTRY || m_play_state == PLAY_STATE_LIST_FOR_PLAY) &&
        !GAME_CONFIG::get_current_view_resolution_name().empty()) {
        // The list step's origin carries over to the download step, so on_download_finished knows
        // whether to go on to play.
        start_download(m_play_state == PLAY_STATE_LIST_ON_ENTRY ? PLAY_STATE_DOWNLOAD_ON_ENTRY
                                                                : PLAY_STATE_DOWNLOAD_FOR_PLAY);
        return;
    }
    m_play_state = PLAY_STATE_IDLE;
}

void MAIN_MENU_SCENE::on_download_finished(bool ok) {
    const int was = m_play_state;
    // Cleared before play() is called, because play returns at once unless the state is idle; a
    // download started on entry only installs and does not start the game.
    m_play_state = PLAY_STATE_IDLE;
    // Now the graphics are installed.
    if (was == PLAY_STATE_DOWNLOAD_FOR_PLAY && ok) play();
}

// An account scene for a stored account, the account-creation scene otherwise.
void MAIN_MENU_SCENE::on_account_pressed(CCObject*) {
    push(account_is_stored() ? MY_ACCOUNT_SCENE::create_scene() : CREATE_ACCOUNT_SCENE::create_scene());
}

void MAIN_MENU_SCENE::on_exit_pressed(CCObject*) { CCDirector::sharedDirector()->end(); }

// The leaderboards need a stored account; without one the sign-in scene opens with empty fields.
void MAIN_MENU_SCENE::on_leaderboards_pressed(CCObject*) {
    push(account_is_stored() ? LEADERBOARD_SCENE::create_scene() : SIGN_IN_SCENE::create_scene(STRING(), STRING()));
}

void MAIN_MENU_SCENE::on_settings_pressed(CCObject*) { push(SETTINGS_SCENE::create_scene()); }

void MAIN_MENU_SCENE::on_info_pressed(CCObject*) { push(HOW_TO_SCENE::create_scene()); }
