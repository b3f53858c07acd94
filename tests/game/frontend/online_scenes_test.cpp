// The account and leaderboard scenes on screen against our test app server, driven by touches:
// signing in, creating an account, the account page and signing out, the forum pages, and the
// leaderboard's pages and cache. QUORVEX_FRONTEND_SHOTS=DIR keeps a picture of each scene.
#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <thread>

#include "engine/base/CCArray.h"
#include "engine/extensions/CCControlButton.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/window/CCEditBoxImplImGui.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/CCGraphicsSeams.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/account_scenes.h"
#include "game/frontend/leaderboard_scene.h"
#include "game/frontend/online_client.h"
#include "game/frontend/online_requests.h"
#include "game/frontend/texts/ui_texts.h"
#include "tests/game/frontend/app_server_fixture.h"
#include "tests/game/frontend/frontend_fixture.h"

namespace {

using online_test::OnlineSession;
using online_test::OnlineSuite;

// The scenes the account scenes hand over to, counted.
class RecordingHooks : public STARTUP_FRONTEND_HOOKS {
public:
    // Each hook counts its call and returns a placeholder scene. The account scenes can then hand
    // over without the real scenes being built.
    q2d::CCScene* create_main_menu_scene() override {
        ++main_menus;
        return startup_placeholder_scene();
    }
    q2d::CCScene* create_welcome_scene() override {
        ++welcomes;
        return startup_placeholder_scene();
    }
    q2d::CCScene* create_terms_scene() override {
        ++terms;
        return startup_placeholder_scene();
    }
    int main_menus = 0, welcomes = 0, terms = 0;
};

// This stores a signed-in account in the config. User id 42 is what the leaderboard later sends as
// id=42.
void store_tester() {
    GAME_CONFIG::set_licence_email("tester@example.com");
    GAME_CONFIG::set_licence_username("tester");
    GAME_CONFIG::set_licence_user_id(42);
    GAME_CONFIG::set_licence_token("t0k3n-42");
}

class OnlineScenes : public frontend_test::FrontendTest {
protected:
    // One server is started for the whole suite and shared by every test in it.
    static void SetUpTestSuite() { OnlineSuite::start(); }
    static void TearDownTestSuite() { OnlineSuite::stop(); }

    void SetUp() override {
        FrontendTest::SetUp();
        // A skipped base setup returns here with session still null, which is the state TearDown
        // checks for.
        if (IsSkipped()) return;
        ASSERT_TRUE(OnlineSuite::started()) << "the python3 app test server did not start";
        session = std::make_unique<OnlineSession>();
        session->set_up();
        // The scenes reach these counting hooks. startup_hooks_reset in TearDown undoes the
        // change.
        startup_hooks().frontend = &hooks;
        // The browser: a recording "xdg-open" first on the path.
        const std::string bin = session->data_.path() + "/bin";
        std::filesystem::create_directories(bin);
        opened = session->data_.path() + "/opened.txt";
        // The script appends each URL it is given as one line of opened.txt. opened_pages() reads
        // that file back, and tests treat "" as no page opened.
        network_test::writeFile(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened + "'\n");
        // owner_all makes the script executable for the current user.
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        // Putting bin first on PATH makes this script the one that gets run. Resetting path
        // restores the old PATH.
        path = std::make_unique<online_test::ScopedEnv>("PATH", bin + ":" + std::getenv("PATH"));
        // The text boxes are Dear ImGui inputs: typing goes through its frames.
        ImGui::CreateContext();
        // A null IniFilename stops Dear ImGui from writing a settings file.
        ImGui::GetIO().IniFilename = nullptr;
        q2d::ccCreateImGuiRenderer();
    }
    void TearDown() override {
        // A null session means SetUp stopped before creating it, so only the base teardown has
        // anything to undo.
        if (session == nullptr) {
            FrontendTest::TearDown();
            return;
        }
        // HTTP is ended first, so no reply reaches a scene while the engine is being torn down.
        OnlineSession::end_http();
        // The renderer's device objects go before the ImGui context they were made for.
        q2d::ccImGuiDestroyDeviceObjects();
        ImGui::DestroyContext();
        FrontendTest::TearDown();
        OnlineSession::forget_settings();
        startup_hooks_reset();
        path.reset();
        session.reset();
    }

    // Makes the scene the running one, as the director does between frames.
    void enter(q2d::CCScene* scene) {
        ASSERT_NE(scene, nullptr);
        director->pushScene(scene);
        // Calling setNextScene directly makes the pushed scene the running one now, without
        // waiting for the director's next frame.
        director->setNextScene();
    }
    template <typename T>
    T* running() {
        // The scene's first child is taken as the layer. A failed dynamic_cast gives null, which
        // tests use to see that a scene has been replaced.
        q2d::CCScene* scene = director->getRunningScene();
        if (scene == nullptr || scene->getChildren() == nullptr || scene->getChildren()->count() == 0) return nullptr;
        return dynamic_cast<T*>(scene->getChildren()->objectAtIndex(0));
    }

    // Frames until done() holds; false at the deadline.
    bool until(const std::function<bool()>& done, double seconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each pass advances one 60th of a second of game time.
            frames(1.0f / 60.0f);
            // The short real sleep gives the HTTP transfer and the server time to progress between
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // One Dear ImGui frame around a visit of the running scene, as the director draws it.
    void imgui_frame() {
        // Dear ImGui gets the view's frame size, so boxes are laid out in window coordinates.
        const q2d::CCSize size = view->getFrameSize();
        q2d::ccEngineSeams().graphics.imguiNewFrame(size, 1.0f / 60.0f);
        // Visiting the scene is what makes its edit boxes issue their ImGui widgets within this
        // frame.
        director->getRunningScene()->visit();
        q2d::ccEngineSeams().graphics.imguiRender();
    }
    // Clicks into the box, types the text and clicks away. The box is emptied first as the
    // engine empties it (a new buffer).
    void type_into(UI_TEXTBOX* box, const std::string& text) {
        ASSERT_NE(box, nullptr);
        // The length limit is set to MAX_LENGTH so the typed text is never cut short.
        box->setMaxLength(UI_TEXTBOX::MAX_LENGTH);
        auto* impl = static_cast<q2d::extension::CCEditBoxImplImGui*>(box->getImpl());
        ImGuiIO& io = ImGui::GetIO();
        // This first frame draws the box, so its last drawn position is known before the mouse is
        // moved.
        imgui_frame();
        const q2d::CCPoint corner = impl->getLastDrawnPosition();
        // The pointer is placed 20 by 8 inside the box's corner.
        io.MousePos = ImVec2(corner.x + 20.0f, corner.y + 8.0f);
        // Dear ImGui reads input once per frame, so hovering, pressing and releasing each need a
        // frame of their own.
        imgui_frame();
        io.MouseDown[0] = true;
        imgui_frame();
        io.MouseDown[0] = false;
        // The characters are queued as the button is released, and the next frames let the focused
        // input take them in.
        io.AddInputCharactersUTF8(text.c_str());
        imgui_frame();
        imgui_frame();
        // A click near the window's corner, outside every box, takes focus away so the box commits
        // its text.
        io.MousePos = ImVec2(2.0f, 2.0f);
        io.MouseDown[0] = true;
        imgui_frame();
        io.MouseDown[0] = false;
        imgui_frame();
        EXPECT_EQ(std::string(box->getText()), text);
    }

    void tap_node(q2d::CCNode* node) {
        ASSERT_NE(node, nullptr);
        // The tap goes to the node's centre in world coordinates.
        const q2d::CCPoint at = frontend_test::world_centre(node);
        tap(at.x, at.y);
    }

    // A shown label with exactly this text anywhere in the running scene, or null.
    q2d::CCLabelTTF* shown(const std::string& text) { return frontend_test::find_shown_label(director->getRunningScene(), text); }
    // Presses a popup button by its text, after its pop-in.
    void press_popup(const std::string& text) {
        // The first half second lets the popup finish popping in, so its button label sits where
        // the tap lands. The second lets it close.
        frames(0.5f);
        q2d::CCLabelTTF* label = shown(text);
        ASSERT_NE(label, nullptr) << "no popup button " << text;
        tap_node(label);
        frames(0.5f);
    }

    std::vector<online_test::LoggedRequest> requests(const std::string& script) const {
        std::vector<online_test::LoggedRequest> out;
        // The server's log holds every script, so only the requests to this script are kept.
        for (const auto& request : OnlineSuite::server()->requests())
            if (request.script == script) out.push_back(request);
        return out;
    }
    std::string opened_pages() const { return network_test::readFile(opened); }

    void shot(const char* name) { screenshot(director->getRunningScene(), name); }

    std::unique_ptr<OnlineSession> session;
    std::unique_ptr<online_test::ScopedEnv> path;
    RecordingHooks hooks;
    std::string opened;
};

TEST_F(OnlineScenes, SigningInDeadensTheSceneThenLeadsToTheMainMenu) {
    enter(SIGN_IN_SCENE::create_scene("", ""));
    SIGN_IN_SCENE* scene = running<SIGN_IN_SCENE>();
    ASSERT_NE(scene, nullptr);
    type_into(scene->id_box(), "tester@example.com");
    type_into(scene->password_box(), "secret1");
    shot("sign_in.png");

    // A 1.5 second delay holds the scene in its waiting state long enough to inspect it and tap
    // its dead controls.
    OnlineSuite::server()->override("getlicence.php", R"({"delay_ms": 1500})");
    tap_node(scene->sign_in_button());
    frames(0.3f);
    shot("sign_in_waiting.png");
    // Everything is dead until the reply: boxes, both buttons and the back button.
    EXPECT_FALSE(scene->id_box()->isEnabled());
    EXPECT_FALSE(scene->password_box()->isEnabled());
    EXPECT_FALSE(scene->sign_in_button()->isEnabled());
    EXPECT_FALSE(scene->forgotten_password_button()->isEnabled());
    EXPECT_FALSE(scene->get_back_button()->isEnabled());
    EXPECT_TRUE(scene->get_loading_icon()->isVisible());
    // These taps on disabled controls must have no effect. The single request and the empty page
    // log below check that.
    tap_node(scene->sign_in_button());
    tap_node(scene->get_back_button());
    tap_node(scene->forgotten_password_button());
    ASSERT_TRUE(until([&] { return hooks.main_menus == 1; }));
    EXPECT_EQ(requests("getlicence.php").size(), 1u);
    EXPECT_EQ(opened_pages(), "");
    // The account now comes from the server's reply: user id 42 and name "tester".
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), 42);
    EXPECT_EQ(GAME_CONFIG::get_licence_username(), "tester");
    // Applying the pending scene switches to the placeholder from the main-menu hook, so no
    // sign-in layer is left running.
    director->setNextScene();
    EXPECT_EQ(running<SIGN_IN_SCENE>(), nullptr);
}

TEST_F(OnlineScenes, AFailedSignInSaysWhyAndBringsTheInputsBack) {
    // Each case gives the typed id and password, an optional server override, and the text number
    // its popup must show.
    struct Case {
        const char* id;
        const char* password;
        const char* control;
        int text;
    } cases[] = {
        {"tester", "wrong", "", 147},
        {"sleeper", "secret1", "", 146},
        {"tester", "secret1", R"({"status": 500})", 145},
    };
    enter(SIGN_IN_SCENE::create_scene("", ""));
    SIGN_IN_SCENE* scene = running<SIGN_IN_SCENE>();
    ASSERT_NE(scene, nullptr);
    // One scene serves all cases, so each case also checks that the inputs work again after the
    // previous failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Overrides are cleared so the previous case's 500 does not carry over.
        OnlineSuite::server()->clearOverrides();
        // An empty control string leaves the server's normal answer in place.
        if (*c.control) OnlineSuite::server()->override("getlicence.php", c.control);
        type_into(scene->id_box(), c.id);
        type_into(scene->password_box(), c.password);
        tap_node(scene->sign_in_button());
        ASSERT_TRUE(until([&] { return shown(ui_text(c.text)) != nullptr; }));
        if (c.text == 146) {
            frames(0.5f);
            shot("sign_in_not_activated.png");
        }
        // The back button stays dead while the error popup is up.
        EXPECT_FALSE(scene->get_back_button()->isEnabled());
        press_popup(ui_text_upper(90));
        EXPECT_TRUE(scene->id_box()->isEnabled());
        EXPECT_TRUE(scene->sign_in_button()->isEnabled());
        EXPECT_TRUE(scene->forgotten_password_button()->isEnabled());
        EXPECT_TRUE(scene->get_back_button()->isEnabled());
        EXPECT_FALSE(scene->get_loading_icon()->isVisible());
    }
    EXPECT_EQ(hooks.main_menus, 0);
    EXPECT_TRUE(GAME_CONFIG::get_licence_email().empty());

    // The id box still holds the last case's id, so the forgotten-password button opens a page
    // instead of asking for the field.
    tap_node(scene->forgotten_password_button());
    ASSERT_TRUE(until([&] { return !opened_pages().empty(); }));
    EXPECT_EQ(opened_pages(), "https://forum.example.test/forum/ucp.php?mode=sendpassword\n");
}

// A sign-in whose token this machine cannot keep is no sign-in: the player is told, and nothing of
// the account is kept.
TEST_F(OnlineScenes, ASignInThatCannotBeKeptSaysSoAndKeepsNothing) {
    enter(SIGN_IN_SCENE::create_scene("", ""));
    SIGN_IN_SCENE* scene = running<SIGN_IN_SCENE>();
    ASSERT_NE(scene, nullptr);
    // The override answers with a full account but a 100000-byte token, so the sign-in fails only
    // where the scene keeps the account.
    const std::string token(100000, 'k');
    OnlineSuite::server()->override("getlicence.php", R"({"json": {"result": 0, "user_id": 42, "username": "tester", "token": ")" +
                                                          token + R"(", "email": "tester@example.com"}})");
    type_into(scene->id_box(), "tester");
    type_into(scene->password_box(), "secret1");
    tap_node(scene->sign_in_button());
    ASSERT_TRUE(until([&] { return shown(ui_text(151)) != nullptr; }));
    frames(0.5f);
    shot("sign_in_not_kept.png");
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(scene->sign_in_button()->isEnabled());
    EXPECT_EQ(hooks.main_menus, 0);
    EXPECT_TRUE(GAME_CONFIG::get_licence_email().empty());
    EXPECT_TRUE(GAME_CONFIG::get_licence_username().empty());
    // -1 is the user id the config reports when no account is kept.
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), -1);
    EXPECT_TRUE(GAME_CONFIG::get_licence_token().empty());
}

// Empty fields never reach the server: the popup names the ones to fill in.
TEST_F(OnlineScenes, TheCreateAccountFormAsksForEmptyFieldsBeforeSending) {
    enter(CREATE_ACCOUNT_SCENE::create_scene());
    CREATE_ACCOUNT_SCENE* create = running<CREATE_ACCOUNT_SCENE>();
    ASSERT_NE(create, nullptr);
    tap_node(create->create_button());
    frames(0.5f);
    // With every field empty, the popup lists the names of texts 83 to 86 in that order, joined by
    // ", ".
    const std::string all = std::string(ui_text(83)) + ", " + ui_text(84) + ", " + ui_text(85) + ", " + ui_text(86);
    ASSERT_NE(shown(ui_text_format(152, all)), nullptr);
    // The popup that would offer text 67 must not appear while fields are missing.
    EXPECT_EQ(shown(ui_text_upper(67)), nullptr) << "no I AGREE with fields empty";
    shot("create_account_empty.png");
    press_popup(ui_text_upper(90));
    type_into(create->email_box(), "new@example.com");
    type_into(create->confirm_email_box(), "new@example.com");
    tap_node(create->create_button());
    frames(0.5f);
    // With both e-mail boxes filled, only the last two field names remain in the list.
    ASSERT_NE(shown(ui_text_format(152, std::string(ui_text(85)) + ", " + ui_text(86))), nullptr);
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(requests("adduser.php").empty());
    EXPECT_TRUE(create->create_button()->isEnabled());
}

// Sign In and Forgotten Password alike: the forgotten password needs the account's e-mail or user
// id, not the password.
TEST_F(OnlineScenes, TheSignInFormAsksForEmptyFieldsBeforeSending) {
    enter(SIGN_IN_SCENE::create_scene("", ""));
    SIGN_IN_SCENE* sign_in = running<SIGN_IN_SCENE>();
    ASSERT_NE(sign_in, nullptr);
    tap_node(sign_in->forgotten_password_button());
    frames(0.5f);
    // Only the id field (text 82) is named, because the password is not needed here.
    ASSERT_NE(shown(ui_text_format(152, ui_text(82))), nullptr);
    EXPECT_NE(shown(ui_text_upper(88)), nullptr) << "the popup's title";
    shot("forgotten_password_empty.png");
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(sign_in->forgotten_password_button()->isEnabled());

    tap_node(sign_in->sign_in_button());
    frames(0.5f);
    // Sign-in names both the id (82) and the password (86).
    ASSERT_NE(shown(ui_text_format(152, std::string(ui_text(82)) + ", " + ui_text(86))), nullptr);
    shot("sign_in_empty.png");
    press_popup(ui_text_upper(90));
    type_into(sign_in->id_box(), "tester");
    tap_node(sign_in->sign_in_button());
    frames(0.5f);
    ASSERT_NE(shown(ui_text_format(152, ui_text(86))), nullptr);
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(requests("getlicence.php").empty());
    EXPECT_TRUE(sign_in->sign_in_button()->isEnabled());
    EXPECT_FALSE(sign_in->get_loading_icon()->isVisible());
    EXPECT_EQ(opened_pages(), "") << "no page opened for an empty field";

    // With the id given, the page opens, the password still empty.
    tap_node(sign_in->forgotten_password_button());
    ASSERT_TRUE(until([&] { return !opened_pages().empty(); }));
    EXPECT_EQ(opened_pages(), "https://forum.example.test/forum/ucp.php?mode=sendpassword\n");
    EXPECT_TRUE(requests("getlicence.php").empty());
}

TEST_F(OnlineScenes, CreatingAnAccountChecksTheAddressesThenReportsTheServersAnswer) {
    enter(CREATE_ACCOUNT_SCENE::create_scene());
    CREATE_ACCOUNT_SCENE* scene = running<CREATE_ACCOUNT_SCENE>();
    ASSERT_NE(scene, nullptr);
    type_into(scene->email_box(), "new@example.com");
    type_into(scene->confirm_email_box(), "New@example.com");
    type_into(scene->user_id_box(), "newplayer");
    type_into(scene->password_box(), "12345");
    shot("create_account.png");

    // Letter case counts: no request at all.
    tap_node(scene->create_button());
    frames(0.5f);
    // Text 66 is shown before anything is sent, because "New@" and "new@" differ.
    ASSERT_NE(shown(ui_text(66)), nullptr);
    shot("create_account_mismatch.png");
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(requests("adduser.php").empty());

    // The server refuses a 5-byte password: text 143.
    type_into(scene->confirm_email_box(), "new@example.com");
    tap_node(scene->create_button());
    frames(0.5f);
    // Matching addresses bring up the popup with text 69 and its text-67 button. The delay is set
    // before that button is pressed, so the waiting state can be seen.
    ASSERT_NE(shown(ui_text(69)), nullptr);
    OnlineSuite::server()->override("adduser.php", R"({"delay_ms": 1000})");
    press_popup(ui_text_upper(67));
    EXPECT_FALSE(scene->create_button()->isEnabled());
    EXPECT_FALSE(scene->email_box()->isEnabled());
    EXPECT_FALSE(scene->get_back_button()->isEnabled());
    EXPECT_TRUE(scene->get_loading_icon()->isVisible());
    ASSERT_TRUE(until([&] { return shown(ui_text(143)) != nullptr; }));
    frames(0.5f);
    shot("create_account_short_password.png");
    const auto sent = requests("adduser.php");
    ASSERT_EQ(sent.size(), 1u);
    // The body's field order is username, email, pass, and the "@" goes out as %40.
    EXPECT_EQ(sent[0].body, "username=newplayer&email=new%40example.com&pass=12345");
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(scene->create_button()->isEnabled());
    EXPECT_TRUE(scene->get_back_button()->isEnabled());

    // Six bytes refused all the same: text 144.
    OnlineSuite::server()->override("adduser.php", R"({"json": {"result": 11}})");
    type_into(scene->password_box(), "123456");
    tap_node(scene->create_button());
    press_popup(ui_text_upper(67));
    ASSERT_TRUE(until([&] { return shown(ui_text(144)) != nullptr; }));
    press_popup(ui_text_upper(90));

    // The terms: the boxes hide while they are over the scene.
    tap_node(scene->create_button());
    // The text-68 button opens the terms through the hook, and the create scene hides its boxes
    // under them.
    press_popup(ui_text_upper(68));
    EXPECT_EQ(hooks.terms, 1);
    EXPECT_FALSE(scene->email_box()->isVisible());
    director->setNextScene();
    EXPECT_EQ(running<CREATE_ACCOUNT_SCENE>(), nullptr);
    // Popping the terms placeholder brings back the same scene object with its boxes shown again.
    director->popScene();
    director->setNextScene();
    ASSERT_EQ(running<CREATE_ACCOUNT_SCENE>(), scene);
    EXPECT_TRUE(scene->email_box()->isVisible());

    // Made: the sign-in scene follows with what was typed.
    OnlineSuite::server()->clearOverrides();
    type_into(scene->password_box(), "secret99");
    tap_node(scene->create_button());
    press_popup(ui_text_upper(67));
    ASSERT_TRUE(until([&] { return shown(ui_text(138)) != nullptr; }));
    frames(0.5f);
    shot("create_account_made.png");
    press_popup(ui_text_upper(90));
    // The engine's boxes show only what the player types, so the handed-over texts do not show.
    director->setNextScene();
    EXPECT_NE(running<SIGN_IN_SCENE>(), nullptr);
}

TEST_F(OnlineScenes, TheAccountPageSignsOutAndOpensTheAccountsForumPage) {
    store_tester();
    enter(MY_ACCOUNT_SCENE::create_scene());
    MY_ACCOUNT_SCENE* scene = running<MY_ACCOUNT_SCENE>();
    ASSERT_NE(scene, nullptr);
    // Both labels are filled from the account that store_tester put in the config.
    EXPECT_STREQ(scene->user_id_label()->getString(), "tester");
    EXPECT_STREQ(scene->email_label()->getString(), "tester@example.com");
    shot("my_account.png");

    // Modify, then cancel: nothing changes.
    tap_node(scene->modify_button());
    frames(0.5f);
    ASSERT_NE(shown(ui_text(148)), nullptr);
    shot("my_account_modify.png");
    // The text-91 button closes the popup and leaves the account as it was.
    press_popup(ui_text_upper(91));
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), 42);
    EXPECT_EQ(hooks.welcomes, 0);

    tap_node(scene->modify_button());
    // Confirming with text 90 signs out, goes to the welcome scene and opens the forum profile
    // page.
    press_popup(ui_text_upper(90));
    EXPECT_EQ(hooks.welcomes, 1);
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), -1);
    EXPECT_TRUE(GAME_CONFIG::get_licence_email().empty());
    EXPECT_TRUE(GAME_CONFIG::get_licence_token().empty());
    ASSERT_TRUE(until([&] { return !opened_pages().empty(); }));
    EXPECT_EQ(opened_pages(), "https://forum.example.test/forum/ucp.php?i=profile&mode=reg_details\n");
}

TEST_F(OnlineScenes, SigningOutEmptiesTheAccountAndTheNextRequestSaysSo) {
    store_tester();
    enter(MY_ACCOUNT_SCENE::create_scene());
    MY_ACCOUNT_SCENE* scene = running<MY_ACCOUNT_SCENE>();
    ASSERT_NE(scene, nullptr);
    tap_node(scene->sign_out_button());
    // Signing out reaches the welcome scene at once, with no popup and no frame in between.
    EXPECT_EQ(hooks.welcomes, 1);
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), -1);
    EXPECT_TRUE(GAME_CONFIG::get_licence_username().empty());
    director->setNextScene();

    enter(LEADERBOARD_SCENE::create_scene());
    ASSERT_TRUE(until([&] { return !requests("getdata.php").empty(); }));
    // With no account left, the leaderboard sends "---" as its id.
    EXPECT_EQ(requests("getdata.php")[0].field("id"), "---");
}

TEST_F(OnlineScenes, TheLeaderboardOpensAtThePlayersRankAndFetchesThePageAfterOnce) {
    store_tester();
    enter(LEADERBOARD_SCENE::create_scene());
    LEADERBOARD_SCENE* scene = running<LEADERBOARD_SCENE>();
    ASSERT_NE(scene, nullptr);
    // The scene sends its first page as soon as it opens. Waiting until no request is in flight
    // means the rows are filled.
    ASSERT_TRUE(until([&] { return !scene->request_in_flight(); }));
    frames(0.2f);
    shot("leaderboard_overall.png");
    EXPECT_STREQ(scene->title()->getString(), "OVERALL HIGH SCORE");
    auto first = requests("getdata.php");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].body, "id=42&board=regular&mode=overall&first_rank=1&last_rank=100");
    EXPECT_EQ(scene->row(1)->rank_shown, 1);
    EXPECT_STREQ(scene->row(1)->rank_label->getString(), "1");
    // Overall scores on this board are shown with thousands separators.
    EXPECT_STREQ(scene->row(1)->score_label->getString(), "30,864,250");

    // My score: the player's row second from the top, highlighted.
    tap_node(scene->mode_button());
    ASSERT_TRUE(until([&] { return !scene->request_in_flight(); }));
    frames(0.2f);
    shot("leaderboard_my_score.png");
    // In my-score mode, ranks from -50 to 50 are asked for.
    EXPECT_EQ(requests("getdata.php").back().body, "id=42&board=regular&mode=my_score&first_rank=-50&last_rank=50");
    EXPECT_STREQ(scene->title()->getString(), "MY HIGH SCORE");
    for (int rank = 36; rank <= 40; ++rank) {
        // Five rows are reused, chosen by rank modulo 5: ranks 36 to 40 use rows 1, 2, 3, 4 and 0.
        LEADERBOARD_SCORE* row = scene->row(rank % 5);
        EXPECT_TRUE(row->node->isVisible()) << rank;
        EXPECT_EQ(row->rank_shown, rank);
        // Only the player's rank, 37, swaps its background for the highlight.
        EXPECT_EQ(row->highlight->isVisible(), rank == 37) << rank;
        EXPECT_EQ(row->background->isVisible(), rank != 37) << rank;
    }
    EXPECT_STREQ(scene->row(37 % 5)->name_label->getString(), "tester");
    EXPECT_EQ(scene->row(37 % 5)->name_label->getColor().r, 0);

    // Drag up past the cached ranks (1 to 87): one request for the next 100, overall, however
    // long the drag goes on before its answer.
    OnlineSuite::server()->override("getdata.php", R"({"delay_ms": 1500})");
    const size_t before = requests("getdata.php").size();
    // The drag runs at three quarters of a 1280 wide screen, starting 20 above the band's bottom.
    const float x = 1280 * 0.75f;
    float y = float(scene->band_bottom()) + 20;
    touch(0, x, y);
    // The finger moves up 200 per frame until a request goes out, giving up after 400 steps.
    for (int step = 0; step < 400 && !scene->request_in_flight(); ++step) {
        y += 200;
        touch(1, x, y);
        frames(1.0f / 60.0f);
    }
    ASSERT_TRUE(scene->request_in_flight());
    // The drag goes on while that request is delayed. These further moves must not send a second
    // one.
    for (int step = 0; step < 30; ++step) {
        touch(1, x, y += 1);
        frames(1.0f / 60.0f);
    }
    touch(2, x, y);
    ASSERT_TRUE(until([&] { return !scene->request_in_flight(); }));
    const auto all = requests("getdata.php");
    ASSERT_EQ(all.size(), before + 1);
    EXPECT_EQ(all.back().field("mode"), "overall");
    // The cached ranks end at 87, which is the player's rank 37 plus the 50 fetched after it, so
    // the next 100 run from 88 to 187.
    EXPECT_EQ(all.back().field("first_rank"), "88");
    EXPECT_EQ(all.back().field("last_rank"), "187");
    EXPECT_TRUE(scene->cache().contains(187));
    frames(1.0f);
    shot("leaderboard_dragged.png");
}

TEST_F(OnlineScenes, TheLeaderboardsButtonsGoRoundAndAFailureIsReported) {
    store_tester();
    enter(LEADERBOARD_SCENE::create_scene());
    LEADERBOARD_SCENE* scene = running<LEADERBOARD_SCENE>();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(until([&] { return !scene->request_in_flight(); }));
    // Starting from board 0, each tap moves to the next board. The sixth tap lands back on board
    // 0, which the check after the loop confirms.
    const char* boards[] = {"Master of Time", "Ramp Champion", "Tournament", "Challenge", "Buy-In", "High Score"};
    for (const char* name : boards) {
        tap_node(scene->board_button());
        ASSERT_TRUE(until([&] { return !scene->request_in_flight(); }));
        EXPECT_EQ(std::string(scene->title()->getString()), "OVERALL " + ui_upper(name));
        if (std::string(name) == "Master of Time") {
            frames(0.2f);
            shot("leaderboard_master_of_time.png");
            EXPECT_STREQ(scene->score_column()->getString(), "Seconds");
            // This board shows its score as seconds with two decimals.
            EXPECT_STREQ(scene->row(1)->score_label->getString(), "30.37");
        }
    }
    EXPECT_EQ(scene->board(), 0);

    // A failed page: the popup, buttons dead until it closes, the list kept.
    OnlineSuite::server()->override("getdata.php", R"({"body": "{\"result\": 0}"})");
    tap_node(scene->mode_button());
    ASSERT_TRUE(until([&] { return shown(ui_text(145)) != nullptr; }));
    EXPECT_FALSE(scene->board_button()->isEnabled());
    press_popup(ui_text_upper(90));
    EXPECT_TRUE(scene->board_button()->isEnabled());
    EXPECT_FALSE(scene->request_in_flight());
    EXPECT_TRUE(scene->empty_label()->isVisible());
    EXPECT_STREQ(scene->empty_label()->getString(), "No Score Found");

    // Back forgets the scene's requests.
    OnlineSuite::server()->override("getdata.php", R"({"delay_ms": 500})");
    tap_node(scene->mode_button());
    // The request delayed by 500 ms is still registered with the forwarder.
    EXPECT_GE(g_http_response_forwarder.get()->receiver_count(), 1u);
    tap_node(scene->get_back_button());
    // Pressing back removes the scene's receivers at once, before the delayed reply can arrive.
    EXPECT_EQ(g_http_response_forwarder.get()->receiver_count(), 0u);
}

TEST(LeaderboardScores, ShowAsTheBoardCountsThem) {
    // With 1 as the board, values of three or more digits gain a decimal point before their last
    // two digits: 12345 becomes 123.45.
    EXPECT_EQ(leaderboard_score_text(12345, 1), "123.45");
    EXPECT_EQ(leaderboard_score_text(345, 1), "3.45");
    // Values below 100 under board 1 are shown as they are, not as fractions.
    EXPECT_EQ(leaderboard_score_text(45, 1), "45");
    EXPECT_EQ(leaderboard_score_text(5, 1), "5");
    // Boards 0, 2 and 3 group digits in threes with commas.
    EXPECT_EQ(leaderboard_score_text(1234567, 0), "1,234,567");
    EXPECT_EQ(leaderboard_score_text(1500, 2), "1,500");
    // The largest 64-bit unsigned value is formatted without overflow.
    EXPECT_EQ(leaderboard_score_text(18446744073709551615ull, 3), "18,446,744,073,709,551,615");
}

}  // namespace
