/*
 * Builds three account screens and sends each player action to the server, to the login service or
 * to another scene. The create-account scene checks its fields, asks the player to agree to the
 * terms and posts the form with http_send_request. After a zero result it moves on to the sign-in
 * scene with the same id and password filled in. The sign-in scene passes the id and password to
 * the LOGIN instance and handles its success or failure. The account scene shows the stored name
 * and e-mail and signs out. While a request runs, inputs are disabled and buttons set waiting
 * until the result popup is closed.
 */
#include "game/frontend/account_scenes.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "engine/network/CCHttpResponse.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/online_requests.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_layout.h"

using namespace q2d;
using q2d::extension::CCHttpClient;
using q2d::extension::CCHttpResponse;

namespace {

void replace_scene(CCScene* scene) {
    // A scene factory may return null; the director is only asked to switch when there is a scene.
    if (scene != nullptr) CCDirector::sharedDirector()->replaceScene(scene);
}

// A box that does not exist reads as empty text, so missing_fields lists it as unfilled instead of
// reading through null.
const char* box_text(UI_TEXTBOX* box) { return box != nullptr ? box->getText() : ""; }

// A popup with an "OK" button (handler after it has closed; none: it only closes) and a text.
void show_message(UI_POPUP::PARENT& host, int text_id, CCObject* target, SEL_CallFunc handler, int title_id = -1) {
    // No caller in this file passes title_id, so these messages show the text label with no title.
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(host);
    popup->add_text_button(ui_text_upper(90).c_str(), 80, handler, target, 1);
    popup->add_label(ui_text(text_id), 80);
    if (title_id >= 0) popup->add_label(ui_text(title_id), 120);
    popup->show(0.5f, 0.5f);
}

// The captions of the boxes left empty, listed for the player; empty when every box is filled.
std::string missing_fields(std::initializer_list<std::pair<UI_TEXTBOX*, int>> boxes) {
    // Example: with the e-mail and password boxes empty the result is ui_text(83) + ", " +
    // ui_text(86), in the order the boxes were given.
    std::string missing;
    for (const auto& [box, caption] : boxes) {
        // Only the first character decides, so a field of spaces counts as filled.
        if (*box_text(box) != '\0') continue;
        if (!missing.empty()) missing += ", ";
        missing += ui_text(caption);
    }
    return missing;
}

// Nothing goes to the server with a field left empty: the player is told which ones.
bool refuse_missing_fields(UI_POPUP::PARENT& host, const std::string& missing, int title_id) {
    // A true result tells the caller to stop before any request is made.
    if (missing.empty()) return false;
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(host);
    popup->add_text_button(ui_text_upper(90).c_str(), 80, nullptr, nullptr, 1);
    // The joined captions are formatted into text 152. The OK button has no handler, so the scene
    // stays as it was and the player can fill in the fields.
    popup->add_label(ui_text_format(152, missing).c_str(), 80);
    popup->add_label(ui_text(title_id), 120);
    popup->show(0.5f, 0.5f);
    return true;
}

}  // namespace

// --- creating an account -------------------------------------------------------------------------

CCScene* CREATE_ACCOUNT_SCENE::create_scene() {
    return ui_scene_with(ui_create_layer<CREATE_ACCOUNT_SCENE>());
}

CREATE_ACCOUNT_SCENE::~CREATE_ACCOUNT_SCENE() {
    // Nothing leaves the scene while its request runs, but the program may end meanwhile.
    http_forget_receiver(this);
}

bool CREATE_ACCOUNT_SCENE::init() {
    if (!init_account_scene()) return false;
    add_panel(0, 260, 710, 2040, 630);  // under the form's fields
    // The logo and all the widgets below are placed in the scene's layout units, from the same
    // left edges as the sign-in scene.
    m_logo.set(add_image("mm_img_qxlogo.png", 0, 751, 150, 1058, 580));
    m_create_button.set(add_text_button("btn_rect_01.png", 0, 817, 1396, 926, 316, this,
                                        menu_selector(CREATE_ACCOUNT_SCENE::on_create_pressed),
                                        ui_text_upper(65).c_str(), 100));
    // Both e-mail fields are set up the same way and differ only in row and placeholder.
    auto make_email_box = [this](float y, int placeholder) {
        UI_TEXTBOX* box = add_text_box("txt_box_01.png", 0, 328, y, 1904, 84, 8, ui_text(placeholder), 80);
        if (box != nullptr) {
            box->setInputFlag(static_cast<extension::EditBoxInputFlag>(6));
            box->setInputMode(extension::kEditBoxInputModeEmailAddr);
        }
        return box;
    };
    m_text_boxes[0].set(make_email_box(758, 83));
    m_confirm_email.set(make_email_box(908, 84));
    UI_TEXTBOX* user_id = add_text_box("txt_box_01.png", 0, 328, 1058, 1904, 84, 8, ui_text(85), 80);
    if (user_id != nullptr) user_id->setInputFlag(static_cast<extension::EditBoxInputFlag>(6));
    m_text_boxes[1].set(user_id);
    m_text_boxes[2].set(add_password_box("txt_box_01.png", 0, 328, 1208, 1904, 84, 8, "Password", 80));
    m_success = false;
    // The loading icon goes under the create button, whose bottom edge is 1396 + 316 = 1712.
    add_loading_icon_below(1396 + 316, 0);
    // If any button or field could not be made, init fails and the scene is not used.
    return m_create_button.get() != nullptr && email_box() != nullptr && m_confirm_email.get() != nullptr &&
           user_id_box() != nullptr && password_box() != nullptr;
}

void CREATE_ACCOUNT_SCENE::onEnter() {
    ACCOUNT_SCENE::onEnter();
    // Hidden while the terms were shown over this scene.
    set_text_boxes_visible(true);
}

void CREATE_ACCOUNT_SCENE::on_create_pressed(CCObject*) {
    // Empty fields are caught before the e-mail comparison, so two empty e-mail boxes never count
    // as matching.
    const std::string missing = missing_fields(
        {{email_box(), 83}, {confirm_email_box(), 84}, {user_id_box(), 85}, {password_box(), 86}});
    if (refuse_missing_fields(*this, missing, 65)) return;
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*this);
    // The comparison is exact, byte for byte: addresses that differ only in letter case count as a
    // mismatch and get only an OK button. The agree and terms buttons appear only when both
    // addresses match.
    if (STRING(box_text(email_box())) != STRING(box_text(confirm_email_box()))) {
        popup->add_text_button(ui_text_upper(90).c_str(), 80, nullptr, nullptr, 1);
        popup->add_label(ui_text(66), 80);
    } else {
        popup->add_text_button(ui_text_upper(67).c_str(), 80, callfunc_selector(CREATE_ACCOUNT_SCENE::on_agree), this, 1);
        popup->add_text_button(ui_text_upper(68).c_str(), 80, callfunc_selector(CREATE_ACCOUNT_SCENE::on_view_terms),
                               this, 1);
        popup->add_label(ui_text(69), 80);
    }
    // Both branches get the same title, added after the text.
    popup->add_label(ui_text(65), 120);
    popup->show(0.5f, 0.5f);
}

void CREATE_ACCOUNT_SCENE::on_agree() {
    // The form sends the user id, the first e-mail box and the password under the field names the
    // server script reads.
    const STRING body = http_form_body({{"username", box_text(user_id_box())},
                                        {"email", box_text(email_box())},
                                        {"pass", box_text(password_box())}});
    // The reply goes to on_reply through the selector. If the scene is destroyed first, its
    // destructor's http_forget_receiver removes it as the receiver.
    http_send_request(app_server_url("adduser.php"), body, this, httpresponse_selector(CREATE_ACCOUNT_SCENE::on_reply),
                      "", HTTP_POST);
    if (m_create_button.get() != nullptr) m_create_button.get()->set_waiting(true);
    // Inputs stay disabled and the button stays waiting until on_result_closed, so no second
    // request can be sent while one is running.
    set_inputs_enabled(false);
    show_loading_icon();
}

void CREATE_ACCOUNT_SCENE::on_view_terms() {
    set_text_boxes_visible(false);
    // pushScene keeps this scene under the terms, so onEnter runs again when the terms scene is
    // popped. If no terms scene is made, the boxes stay hidden.
    if (CCScene* terms = startup_hooks().frontend->create_terms_scene()) CCDirector::sharedDirector()->pushScene(terms);
}

// Result 11 is told apart by password length: "abc" (3) gives 143 and "abcdef" (6) gives 144.
// Results that are not listed share 145.
int CREATE_ACCOUNT_SCENE::result_text_id(int result, const STRING& password) {
    switch (result) {
        case 0: return 138;
        case 6: return 139;
        case 8: return 140;
        case 9: return 141;
        case 10: return 142;
        case 11: return password.size() <= 5 ? 143 : 144;
        default: return 145;
    }
}

void CREATE_ACCOUNT_SCENE::on_reply(CCHttpClient*, CCHttpResponse* response) {
    APP_REPLY reply;
    // A reply that cannot be read as an answer from the adduser script becomes -1, which gives the
    // default text 145.
    const int result = reply.read(response, APP_SCRIPT_ADDUSER) ? reply.result : -1;
    const int text = result_text_id(result, box_text(password_box()));
    // m_success is cleared only in init, so after one success the flag stays set.
    if (result == 0) m_success = true;
    hide_loading_icon();
    // The scene change waits for on_result_closed, so the player sees the result before leaving.
    show_message(*this, text, this, callfunc_selector(CREATE_ACCOUNT_SCENE::on_result_closed));
}

void CREATE_ACCOUNT_SCENE::on_result_closed() {
    if (m_create_button.get() != nullptr) m_create_button.get()->set_waiting(false);
    set_inputs_enabled(true);
    // The sign-in scene is filled from the user id box, not the e-mail, with the password just
    // registered.
    if (m_success) replace_scene(SIGN_IN_SCENE::create_scene(box_text(user_id_box()), box_text(password_box())));
}

// --- signing in ----------------------------------------------------------------------------------

CCScene* SIGN_IN_SCENE::create_scene(const STRING& id, const STRING& password) {
    // The initializer runs init itself and returns false before it touches the boxes, which may be
    // missing when init fails.
    return ui_scene_with(ui_create_layer<SIGN_IN_SCENE>([&](SIGN_IN_SCENE* s) {
        if (!s->init()) return false;
        s->id_box()->setText(id.c_str());
        s->password_box()->setText(password.c_str());
        return true;
    }));
}

// sign_in is given this scene as its delegate. Removing it here means a reply that comes later
// does not reach a destroyed object.
SIGN_IN_SCENE::~SIGN_IN_SCENE() { LOGIN::instance()->forget_delegate(this); }

bool SIGN_IN_SCENE::init() {
    if (!init_account_scene()) return false;
    add_panel(0, 260, 705, 2040, 470);  // under the form's fields
    m_sign_in_button.set(add_text_button("btn_rect_01.png", 0, 817, 1206, 926, 316, this,
                                         menu_selector(SIGN_IN_SCENE::on_sign_in_pressed), ui_text_upper(75).c_str(),
                                         100));
    m_forgotten_button.set(add_text_button("btn_rect_02.png", 0, 817, 1536, 926, 216, this,
                                           menu_selector(SIGN_IN_SCENE::on_forgotten_password_pressed),
                                           ui_text_upper(88).c_str(), 80));
    m_logo.set(add_image("mm_img_qxlogo.png", 0, 751, 150, 1058, 580));
    UI_TEXTBOX* id = add_text_box("txt_box_01.png", 0, 336, 755, 1888, 118, 8, ui_text(82), 80);
    if (id != nullptr) {
        id->setInputFlag(static_cast<extension::EditBoxInputFlag>(6));
        id->setInputMode(extension::kEditBoxInputModeEmailAddr);
    }
    m_text_boxes[0].set(id);
    m_text_boxes[1].set(add_password_box("txt_box_01.png", 0, 336, 1005, 1888, 118, 8, ui_text(86), 80));
    // The icon goes under the forgotten-password button, whose bottom edge is 1536 + 216 = 1752.
    add_loading_icon_below(1536 + 216, 0);
    return m_sign_in_button.get() != nullptr && m_forgotten_button.get() != nullptr && id_box() != nullptr &&
           password_box() != nullptr;
}

void SIGN_IN_SCENE::on_sign_in_pressed(CCObject*) {
    if (refuse_missing_fields(*this, missing_fields({{id_box(), 82}, {password_box(), 86}}), 75)) return;
    set_inputs_enabled(false);
    // init fails unless both buttons exist, so these calls have objects to act on.
    m_sign_in_button.get()->set_waiting(true);
    m_forgotten_button.get()->set_waiting(true);
    show_loading_icon();
    // The outcome is handled in login_succeeded or login_failed below; inputs stay disabled until
    // one of them ends it.
    LOGIN::instance()->sign_in(this, box_text(id_box()), box_text(password_box()));
}

void SIGN_IN_SCENE::on_forgotten_password_pressed(CCObject*) {
    // A new password is asked for an account: without its e-mail or user id the page is not opened.
    if (refuse_missing_fields(*this, missing_fields({{id_box(), 82}}), 88)) return;
    // The page is opened with the fixed path; the contents of the id box are only checked, not
    // sent.
    open_web_page(web_site_url(FORUM_SEND_PASSWORD_PATH));
}

void SIGN_IN_SCENE::login_succeeded() {
    replace_scene(startup_hooks().frontend->create_main_menu_scene());
    hide_loading_icon();
}

void SIGN_IN_SCENE::login_failed(int result) {
    hide_loading_icon();
    // Result 1 gives 147, result 12 gives 146 and LOGIN_RESULT_NOT_STORED gives 151. Any other
    // result gives 145, the same default as the create-account scene.
    const int text = result == 1 ? 147 : result == 12 ? 146 : result == LOGIN_RESULT_NOT_STORED ? 151 : 145;
    show_message(*this, text, this, callfunc_selector(SIGN_IN_SCENE::on_result_closed));
}

void SIGN_IN_SCENE::on_result_closed() {
    // Undoes exactly what on_sign_in_pressed set, so the player can try again.
    m_sign_in_button.get()->set_waiting(false);
    m_forgotten_button.get()->set_waiting(false);
    set_inputs_enabled(true);
}

// --- the signed-in account -----------------------------------------------------------------------

CCScene* MY_ACCOUNT_SCENE::create_scene() {
    return ui_scene_with(ui_create_layer<MY_ACCOUNT_SCENE>());
}

bool MY_ACCOUNT_SCENE::init() {
    if (!init_account_scene()) return false;
    // The values are drawn in grey, the captions below in near-white.
    const ccColor3B grey{151, 151, 151};
    add_panel(0, 233, 362, 2094, 778);  // under the captions and their frames
    m_frames[0].set(add_frame("txt_box_01_inactive.png", 0, 273, 524, 2015, 196));
    // The values sit in their frames as a filled-in field would.
    m_user_id.set(add_aligned_label(0, 320, 540, 1920, 196, login_stored_username().c_str(), 100, grey,
                                    kCCTextAlignmentLeft, kCCVerticalTextAlignmentCenter));
    m_frames[1].set(add_frame("txt_box_01_inactive.png", 0, 273, 914, 2015, 196));
    m_email.set(add_aligned_label(0, 320, 930, 1920, 196, login_stored_email().c_str(), 100, grey,
                                  kCCTextAlignmentLeft, kCCVerticalTextAlignmentCenter));
    // Frames sit above plain widgets; their values above them.
    for (UI_LABEL* value : {m_user_id.get(), m_email.get()}) {
        // Frames and values are both added before this reordering, so the values are placed over
        // their frames.
        if (value != nullptr) reorderChild(value, 21);
    }
    const ccColor3B caption{240, 240, 240};
    // A line of size 80 is taller than the 100 units the captions are given, and a label drops a
    // line that does not fit: they take their text's own height from the same top edge.
    m_captions[0].set(add_label(0, 0, 392, 2560, 0, ui_text(85), 80, caption));
    m_captions[1].set(add_label(0, 0, 782, 2560, 0, ui_text(83), 80, caption));
    m_modify_button.set(add_text_button("btn_rect_01.png", 0, 817, 1180, 926, 316, this,
                                        menu_selector(MY_ACCOUNT_SCENE::on_modify_pressed), ui_text_upper(89).c_str(),
                                        100));
    m_sign_out_button.set(add_text_button("btn_rect_02.png", 0, 817, 1496, 926, 216, this,
                                          menu_selector(MY_ACCOUNT_SCENE::on_sign_out_pressed),
                                          ui_text_upper(87).c_str(), 80));
    // Only the two buttons decide whether init succeeds; a missing frame, value or caption does
    // not stop the scene.
    return m_modify_button.get() != nullptr && m_sign_out_button.get() != nullptr;
}

void MY_ACCOUNT_SCENE::on_modify_pressed(CCObject*) {
    CCLog("save_changes_pressed");
    std::shared_ptr<UI_POPUP> popup = UI_POPUP::create(*this);
    // The first button only closes the popup; only the second leads on to on_modify_confirmed.
    popup->add_text_button(ui_text_upper(91).c_str(), 80, nullptr, nullptr, 1);
    popup->add_text_button(ui_text_upper(90).c_str(), 80, callfunc_selector(MY_ACCOUNT_SCENE::on_modify_confirmed),
                           this, 1);
    popup->add_label(ui_text(148), 80);
    popup->add_label(ui_text(89), 120);
    popup->show(0.5f, 0.5f);
}

void MY_ACCOUNT_SCENE::on_modify_confirmed() {
    // Signs out before leaving the scene and before opening the account page, so returning to the
    // game starts from the welcome scene with no stored login.
    login_sign_out();
    replace_scene(startup_hooks().frontend->create_welcome_scene());
    open_web_page(web_site_url(FORUM_ACCOUNT_DETAILS_PATH));
}

void MY_ACCOUNT_SCENE::on_sign_out_pressed(CCObject*) {
    CCLog("save_changes_pressed");
    // Does the same as a confirmed modify, but opens no web page.
    login_sign_out();
    replace_scene(startup_hooks().frontend->create_welcome_scene());
}
