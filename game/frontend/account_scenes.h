#pragma once
// The player's online account: creating one, signing in (also opened with its fields filled in)
// and the signed-in account with modify and sign out. While a request runs the scene's inputs and
// back button are dead; the popup that reports the result brings them back.
#include "engine/nodes/CCScene.h"
#include "game/frontend/online_client.h"
#include "game/frontend/ui_scene.h"

namespace q2d::extension {
class CCHttpClient;
class CCHttpResponse;
}  // namespace q2d::extension

// Forum pages of the makers' web site.
constexpr const char* FORUM_SEND_PASSWORD_PATH = "/forum/ucp.php?mode=sendpassword";
constexpr const char* FORUM_ACCOUNT_DETAILS_PATH = "/forum/ucp.php?i=profile&mode=reg_details";

class CREATE_ACCOUNT_SCENE : public ACCOUNT_SCENE {
public:
    static q2d::CCScene* create_scene();
    ~CREATE_ACCOUNT_SCENE() override;
    virtual bool init();
    void onEnter() override;

    // Text box slots: e-mail, user id, password.
    UI_TEXTBOX* email_box() const { return m_text_boxes[0].get(); }
    UI_TEXTBOX* user_id_box() const { return m_text_boxes[1].get(); }
    UI_TEXTBOX* password_box() const { return m_text_boxes[2].get(); }
    UI_TEXTBOX* confirm_email_box() const { return m_confirm_email.get(); }
    UI_BUTTON* create_button() const { return m_create_button.get(); }
    bool succeeded() const { return m_success; }

    void on_create_pressed(q2d::CCObject* sender);
    void on_agree();
    void on_view_terms();
    void on_reply(q2d::extension::CCHttpClient* client, q2d::extension::CCHttpResponse* response);
    void on_result_closed();

    // The text shown for an account-creation result and the password typed.
    static int result_text_id(int result, const STRING& password);

private:
    SAFE_POINTER<UI_BUTTON> m_create_button;
    SAFE_POINTER<UI_BUTTON> m_logo;
    SAFE_POINTER<UI_TEXTBOX> m_confirm_email;
    bool m_success = false;
};

class SIGN_IN_SCENE : public ACCOUNT_SCENE, public LOGIN_DELEGATE {
public:
    static q2d::CCScene* create_scene(const STRING& id, const STRING& password);
    ~SIGN_IN_SCENE() override;
    virtual bool init();

    void login_succeeded() override;
    void login_failed(int result) override;

    UI_TEXTBOX* id_box() const { return m_text_boxes[0].get(); }
    UI_TEXTBOX* password_box() const { return m_text_boxes[1].get(); }
    UI_BUTTON* sign_in_button() const { return m_sign_in_button.get(); }
    UI_BUTTON* forgotten_password_button() const { return m_forgotten_button.get(); }

    void on_sign_in_pressed(q2d::CCObject* sender);
    void on_forgotten_password_pressed(q2d::CCObject* sender);
    void on_result_closed();

private:
    SAFE_POINTER<UI_BUTTON> m_sign_in_button;
    SAFE_POINTER<UI_BUTTON> m_forgotten_button;
    SAFE_POINTER<UI_BUTTON> m_logo;
};

class MY_ACCOUNT_SCENE : public ACCOUNT_SCENE {
public:
    static q2d::CCScene* create_scene();
    virtual bool init();

    UI_LABEL* user_id_label() const { return m_user_id.get(); }
    UI_LABEL* email_label() const { return m_email.get(); }
    UI_BUTTON* modify_button() const { return m_modify_button.get(); }
    UI_BUTTON* sign_out_button() const { return m_sign_out_button.get(); }

    void on_modify_pressed(q2d::CCObject* sender);
    void on_modify_confirmed();
    void on_sign_out_pressed(q2d::CCObject* sender);

private:
    SAFE_POINTER<UI_SCALE_9_SPRITE> m_frames[2];
    SAFE_POINTER<UI_LABEL> m_user_id;
    SAFE_POINTER<UI_LABEL> m_email;
    SAFE_POINTER<UI_LABEL> m_captions[2];
    SAFE_POINTER<UI_BUTTON> m_modify_button;
    SAFE_POINTER<UI_BUTTON> m_sign_out_button;
};
