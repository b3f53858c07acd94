/*
 * Builds the welcome screen: a background, three text buttons and an emblem, placed in design
 * coordinates through the host scene's factories. When the entering transition ends it starts
 * looping music unless a stream is already playing, and sets the HTTP certificate file. The
 * buttons push the create-account or sign-in scene. The guest button first shows a one-time popup
 * whose two choices either replace this scene with the main menu or push account creation. While
 * the popup is up the scene keeps it in m_popup, and both choices drop it before moving on.
 */
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScene.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/account_scenes.h"
#include "game/frontend/http_certificate.h"
#include "game/frontend/start_flow_scenes.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/machine/machine_sound.h"

using namespace q2d;

namespace {

constexpr int kBackboxMusic = 31;

// A factory that returns null leaves the welcome screen showing instead of pushing nothing.
void push(CCScene* scene) {
    if (scene != nullptr) CCDirector::sharedDirector()->pushScene(scene);
}

}  // namespace

WELCOME_SCENE* WELCOME_SCENE::create() { return ui_create_layer<WELCOME_SCENE>(); }

CCScene* WELCOME_SCENE::create_scene() { return ui_scene_with(create()); }

bool WELCOME_SCENE::init() {
    // When the background can't be set, init fails before any widget is added.
    if (!init_with_background("bg_01.jpg")) return false;
    m_create_account.set(add_text_button("btn_rect_01.png", 0, 817, 830, 926, 316, this,
                                         menu_selector(WELCOME_SCENE::on_create_account_pressed),
                                         ui_text_upper(65).c_str(), 100));
    m_sign_in.set(add_text_button("btn_rect_01.png", 0, 817, 1160, 926, 316, this,
                                  menu_selector(WELCOME_SCENE::on_sign_in_pressed), ui_text_upper(75).c_str(), 100));
    m_guest.set(add_text_button("btn_rect_02.png", 0, 817, 1490, 926, 216, this,
                                menu_selector(WELCOME_SCENE::on_play_as_guest_pressed), ui_text_upper(77).c_str(), 80));
    m_emblem.set(add_image("mm_img_qxlogo.png", 0, 751, 184, 1058, 580));
    return true;
}

void WELCOME_SCENE::onEnterTransitionDidFinish() {
    UI_SCENE::onEnterTransitionDidFinish();
    // This runs each time the scene becomes visible again, so checking the stream first keeps the
    // music running without a restart on return from a pushed scene.
    if (!sound_stream_is_playing()) music_stream_play(kBackboxMusic, true);
    set_http_certificate_file();
}

void WELCOME_SCENE::on_create_account_pressed(CCObject*) { push(CREATE_ACCOUNT_SCENE::create_scene()); }

void WELCOME_SCENE::on_sign_in_pressed(CCObject*) { push(SIGN_IN_SCENE::create_scene(STRING(), STRING())); }

void WELCOME_SCENE::on_play_as_guest_pressed(CCObject*) {
    // The flag is set before the popup is built, so even when creation fails, every later press
    // goes straight on as a guest.
    if (GAME_CONFIG::get_have_shown_create_profile_popup()) {
        on_continue_as_guest();
        return;
    }
    GAME_CONFIG::set_have_shown_create_profile_popup(true);
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*this);
    if (popup == nullptr) return;
    popup->add_space(0);
    popup->add_text_button(ui_text_upper(78).c_str(), 80, callfunc_selector(WELCOME_SCENE::on_continue_as_guest), this,
                           1);
    popup->add_text_button(ui_text_upper(65).c_str(), 80, callfunc_selector(WELCOME_SCENE::on_popup_create_account),
                           this, 1);
    popup->add_label(ui_text(81), 80);
    popup->add_space(0);
    popup->add_label(ui_text(80), 80);
    popup->add_space(0);
    popup->add_label(ui_text(79), 120);
    popup->show(0.5f, 0.5f);
    // Both popup choices reset this reference before they change scene.
    m_popup = popup;
}

// Serves both as the direct path and as a popup callback. replaceScene, unlike push, takes the
// welcome scene off the stack.
void WELCOME_SCENE::on_continue_as_guest() {
    m_popup.reset();
    if (CCScene* menu = MAIN_MENU_SCENE::create_scene()) CCDirector::sharedDirector()->replaceScene(menu);
}

void WELCOME_SCENE::on_popup_create_account() {
    m_popup.reset();
    push(CREATE_ACCOUNT_SCENE::create_scene());
}
