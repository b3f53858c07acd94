#pragma once
// The scenes that carry the player from launch into the game: the welcome scene (no account
// stored), the main menu (the hub; it also makes sure graphics for the chosen view are
// installed), the settings hub (table view and the doors to the settings scenes) and the loading
// scene that stands for half a second before the game scene is built.
#include "game/app/settings/timer.h"
#include "game/app/templates/pointers.h"
#include "game/frontend/ui_scene.h"

namespace q2d {
class CCScene;
}

// An account is stored (the player is signed in) while its e-mail is.
bool account_is_stored();
// A resolution is chosen for the current table view and installed.
bool is_current_view_resolution_installed();

class WELCOME_SCENE : public UI_SCENE {
public:
    static q2d::CCScene* create_scene();
    static WELCOME_SCENE* create();
    virtual bool init();
    void onEnterTransitionDidFinish() override;

    void on_create_account_pressed(q2d::CCObject* sender);
    void on_sign_in_pressed(q2d::CCObject* sender);
    void on_play_as_guest_pressed(q2d::CCObject* sender);
    // The explanation popup's buttons, called once it has closed.
    void on_continue_as_guest();
    void on_popup_create_account();

    UI_BUTTON* get_create_account_button() const { return m_create_account.get(); }
    UI_BUTTON* get_sign_in_button() const { return m_sign_in.get(); }
    UI_BUTTON* get_guest_button() const { return m_guest.get(); }
    const std::shared_ptr<UI_POPUP>& get_popup() const { return m_popup; }

private:
    SAFE_POINTER<UI_BUTTON> m_create_account;
    SAFE_POINTER<UI_BUTTON> m_sign_in;
    SAFE_POINTER<UI_BUTTON> m_guest;
    SAFE_POINTER<UI_BUTTON> m_emblem;
    std::shared_ptr<UI_POPUP> m_popup;
};

class MAIN_MENU_SCENE : public UI_SCENE {
public:
    enum PLAY_STATE {
        PLAY_STATE_IDLE = 0,
        PLAY_STATE_LIST_ON_ENTRY = 1,
        PLAY_STATE_LIST_FOR_PLAY = 2,
        PLAY_STATE_DOWNLOAD_ON_ENTRY = 3,
        PLAY_STATE_DOWNLOAD_FOR_PLAY = 4
    };

    static q2d::CCScene* create_scene();
    static MAIN_MENU_SCENE* create();
    virtual bool init();
    void update(float dt) override;
    void onEnterTransitionDidFinish() override;
    void onExit() override { UI_SCENE::onExit(); }

    void play(q2d::CCObject* sender = nullptr);
    void on_account_pressed(q2d::CCObject* sender);
    void on_exit_pressed(q2d::CCObject* sender);
    void on_leaderboards_pressed(q2d::CCObject* sender);
    void on_settings_pressed(q2d::CCObject* sender);
    void on_info_pressed(q2d::CCObject* sender);
    void check_sign_in_again();
    void on_sign_in_again_acknowledged() {}
    void show_no_resolution_popup();
    void on_no_resolution_acknowledged() {}
    void start_download(int state);
    void on_view_list_refreshed(bool ok);
    void on_download_finished(bool ok);

    int get_play_state() const { return m_play_state; }
    UI_BUTTON* get_play_button() const { return m_play.get(); }
    UI_BUTTON* get_account_button() const { return m_account.get(); }
    UI_BUTTON* get_exit_button() const { return m_exit.get(); }
    UI_BUTTON* get_leaderboards_button() const { return m_leaderboards.get(); }
    UI_BUTTON* get_settings_button() const { return m_settings.get(); }
    UI_BUTTON* get_info_button() const { return m_info.get(); }
    UI_LABEL* get_user_name_label() const { return m_user_name.get(); }
    const std::shared_ptr<UI_POPUP>& get_popup() const { return m_popup; }

private:
    SAFE_POINTER<UI_BUTTON> m_vertical_strip;
    SAFE_POINTER<UI_BUTTON> m_horizontal_strip;
    SAFE_POINTER<UI_BUTTON> m_product_logo;
    SAFE_POINTER<UI_BUTTON> m_table_logo;
    SAFE_POINTER<UI_BUTTON> m_table_picture;
    SAFE_POINTER<UI_BUTTON> m_top_bar;
    SAFE_POINTER<UI_BUTTON> m_play;
    SAFE_POINTER<UI_BUTTON> m_account;
    SAFE_POINTER<UI_BUTTON> m_exit;
    SAFE_POINTER<UI_BUTTON> m_leaderboards;
    SAFE_POINTER<UI_BUTTON> m_settings;
    SAFE_POINTER<UI_BUTTON> m_info;
    SAFE_POINTER<UI_LABEL> m_user_name;
    int m_play_state = PLAY_STATE_IDLE;
    std::shared_ptr<UI_POPUP> m_popup;
};

class SETTINGS_SCENE : public UI_SCENE {
public:
    static q2d::CCScene* create_scene();
    static SETTINGS_SCENE* create();
    virtual bool init();

    void on_graphics_pressed(q2d::CCObject* sender);
    void on_audio_pressed(q2d::CCObject* sender);
    void on_controls_pressed(q2d::CCObject* sender);
    void on_ball_pressed(q2d::CCObject* sender);
    void on_view_low_pressed(q2d::CCObject* sender);
    void on_view_medium_pressed(q2d::CCObject* sender);
    void on_view_medium_box_pressed(q2d::CCObject* sender);
    void on_view_high_pressed(q2d::CCObject* sender);
    void on_view_high_box_pressed(q2d::CCObject* sender);
    void on_view_list_for_graphics(bool ok);
    // The stored view's picture carries the highlight; any other view highlights none.
    void update_view_highlight();

    UI_LABEL* get_title() const { return m_title.get(); }
    UI_BUTTON* get_graphics_button() const { return m_graphics.get(); }
    UI_BUTTON* get_audio_button() const { return m_audio.get(); }
    UI_BUTTON* get_controls_button() const { return m_controls.get(); }
    UI_BUTTON* get_ball_button() const { return m_ball.get(); }
    // Low, medium, medium with backbox, high, high with backbox.
    UI_BUTTON* get_view_button(int index) const { return m_views[index].get(); }

private:
    void choose_view(int view);

    SAFE_POINTER<UI_LABEL> m_title;
    SAFE_POINTER<UI_BUTTON> m_graphics;
    SAFE_POINTER<UI_BUTTON> m_audio;
    SAFE_POINTER<UI_BUTTON> m_controls;
    SAFE_POINTER<UI_BUTTON> m_ball;
    SAFE_POINTER<UI_BUTTON> m_views[5];
};

class LOADING_SCENE : public q2d::CCLayer {
public:
    static constexpr float DURATION = 0.5f;
    static q2d::CCScene* create_scene();
    static LOADING_SCENE* create();
    ~LOADING_SCENE() override;
    virtual bool init();
    void update(float dt) override;
    void onEnterTransitionDidFinish() override;

    q2d::CCLabelTTF* get_label() const { return m_label.get(); }

private:
    AUTO_POINTER<TIMER> m_timer;
    SAFE_POINTER<q2d::CCLabelTTF> m_label;
    // The game scene, made ahead once the preparation allows; it replaces this scene when the
    // half second is over, and goes with this scene if the program ends first.
    ENGINE_AUTO_POINTER<q2d::CCScene> m_game;
    bool m_replaced = false;
    bool m_preparing = false;
    bool m_ready = false;
    bool m_made_ahead = false;
    bool m_drawn_ahead = false;
};

// Installs the start-up's front-end hooks: the first scenes, the menu font.
void frontend_install_startup_hooks();
