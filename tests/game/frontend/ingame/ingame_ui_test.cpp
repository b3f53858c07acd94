// The in-game interface over a real game scene and the headless machine: the pause menu's states
// driven by the cabinet's pause key and by touches on its buttons, the one-time popups, the glass,
// the button lights by machine state, the pointer in full screen, and the settings popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/base/CCString.h"
#include "engine/extensions/CCControlButton.h"
#include "engine/extensions/CCControlSlider.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/labels/CCLabelTTF.h"
#include "game/app/gamedata/game_data_file.h"
#include "game/app/input/controls.h"
#include "game/app/input/input_codes.h"
#include "game/app/input/input_machine_services.h"
#include "game/app/settings/game_config.h"
#include "game/frontend/ingame_ui.h"
#include "game/frontend/texts/ui_texts.h"
#include "game/frontend/ui_layout.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/presentation/scene/simulation_ingame_ui.h"
#include "game/presentation/scene/simulation_scene.h"
#include "game/presentation/slave_protocol/slave_protocol.h"
#include "game/presentation/slider_controls.h"
#include "game/rules/player_state.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_time_travel.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/support/TempDir.h"

using namespace q2d;
using namespace q2d::extension;

namespace {

// One frame at 60 Hz; the helpers take seconds, so 2 * kFrame is two frames and 0.5f is thirty.
constexpr float kFrame = 1.0f / 60.0f;

// Records each call the interface makes on its host: counters for one-shot actions, backglass
// messages in the order sent, and answers that tests set before entering the scene (monitor count,
// external display, mouse position, full screen).
class RECORDING_HOST final : public INGAME_UI_HOST {
public:
    int monitor_count() override { return monitors; }
    bool dmd_slave_is_external() override { return external_dmd; }
    void send_backglass_message(const SLAVE_MESSAGE& message) override { backglass.push_back(message); }
    void send_dot_matrix_display_settings() override { ++dmd_sends; }
    void send_speaker_panel_settings() override { ++speaker_sends; }
    void end_program() override { ++ends; }
    void leave_to_main_menu() override { ++leaves; }
    // Tests move the pointer by changing this field; the full-screen test treats a new value as
    // mouse motion that shows the pointer and pause button again.
    CCPoint mouse_location() override { return mouse; }
    bool is_full_screen() override { return full_screen; }
    void set_cursor_visible(bool visible) override { cursor_visible = visible; }
    void reset_force_feedback() override { ++rumble_resets; }

    // One monitor by default, which leaves the backglass and speaker panel entries out of the
    // settings menu.
    int monitors = 1;
    bool external_dmd = false;
    std::vector<SLAVE_MESSAGE> backglass;
    int dmd_sends = 0;
    int speaker_sends = 0;
    int ends = 0;
    int leaves = 0;
    CCPoint mouse;
    bool full_screen = false;
    // Starts visible, so the window-mode test can check that it never turns false.
    bool cursor_visible = true;
    int rumble_resets = 0;
};

// What the program installs for the game scene.
class SCENE_HOOKS final : public SIMULATION_INGAME_UI_HOOKS {
public:
    // The folders are added before ingame_ui_create runs, so its interface images and fonts can be
    // found on the search paths.
    void create(SIMULATION_SCENE* parent) override {
        // The scene put the installation's folders on the search paths; the test's has no
        // interface images or fonts of its own.
        CCFileUtils::sharedFileUtils()->addSearchPath(QUORVEX_UI_IMAGES);
        CCFileUtils::sharedFileUtils()->addSearchPath(QUORVEX_FONTS_ROOT);
        ingame_ui_create(*parent);
    }
    // Passes on ingame_ui_update's answer, which the tests compare with INGAME_UPDATE_CARRY_ON and
    // INGAME_UPDATE_LEAVE.
    int update(float dt) override { return ingame_ui_update(dt); }
    bool is_menu_open() override { return ingame_ui_is_menu_open(); }
    void pause() override { ingame_ui_pause(); }
    void destroy() override { ingame_ui_destroy(); }
    void clear_glass_removed() override { ingame_ui_set_glass_removed(false); }
};

class IngameUiTest : public frontend_test::FrontendTest {
protected:
    // data_home is built from data's path, which works only because data is declared before
    // data_home and so is constructed first.
    IngameUiTest() : data_home(data.path()) {}

    void SetUp() override {
        FrontendTest::SetUp();
        // When the base fixture skips, nothing below is installed, and TearDown returns early on
        // the same condition.
        if (IsSkipped()) return;
        CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        machine.files = HEADLESS_FILES(QUORVEX_DATA_DIR, "");
        machine.host.quiet = true;
        // The machine is installed first, then the interface's services, host and scene hooks; the
        // power-up reset comes last so the machine starts from power-up with everything in place.
        machine.install(nullptr);
        ingame_ui_install_services();
        ingame_ui_set_host(&host);
        simulation_ingame_ui_set_hooks(&hooks);
        machine_power_up_reset();
    }

    // Undoes SetUp roughly in reverse: the scene goes before the interface is destroyed, and the
    // services go before the settings are dropped.
    void TearDown() override {
        if (context_ == nullptr) return;
        leave_scene();
        ingame_ui_destroy();
        ingame_ui_uninstall_services();
        ingame_ui_set_host(nullptr);
        simulation_ingame_ui_set_hooks(nullptr);
        machine_services_uninstall();
        // Dropping the shared user defaults and resetting the process state keeps flags written
        // here, such as the popups' seen flags, out of the next test.
        CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
        FrontendTest::TearDown();
    }

    // Most tests play as a player who has seen the controls popup.
    void enter_scene(bool controls_seen = true) {
        // The seen flag must be set before the scene is created, because creating it is what opens
        // the controls popup for a new player.
        if (controls_seen) GAME_CONFIG::set_have_shown_start_game_info_popup(true);
        scene = SIMULATION_SCENE::create();
        ASSERT_NE(scene, nullptr);
        // The scene is not run by the director, so it is retained and entered by hand; leave_scene
        // releases it.
        scene->retain();
        scene->onEnter();
        ui = ingame_ui_instance();
        ASSERT_NE(ui, nullptr);
    }
    void leave_scene() {
        // Safe to call twice: TearDown calls it even when the test already left the scene.
        if (scene == nullptr) return;
        // As the director replaces a scene: its exit, then the cleanup that stops its actions.
        scene->onExit();
        scene->cleanup();
        scene->release();
        scene = nullptr;
        ui = nullptr;
    }

    // The open popup's user value, which matches an INGAME_POPUP_ kind, or -1 when no popup is
    // open.
    int popup_kind() const { return ui->get_popup() ? ui->get_popup()->get_user_value() : -1; }
    // The machine's tick counter: if it stays equal across frames, the machine was held.
    uint32_t ticks() const { return machine_frame.tick_count; }

    // The cabinet's pause key, held for two frames and let go for two.
    void pause_key() {
        // Two frames down and two up make each call one full press and release, so a second call
        // counts as a second press.
        machine.controls.word |= CABINET_PAUSE;
        frames(2 * kFrame);
        machine.controls.word &= ~CABINET_PAUSE;
        frames(2 * kFrame);
    }
    // Holds the bits for six frames (0.1 s), then lets them go for six.
    void tap_button(int bits) {
        machine.controls.word |= bits;
        frames(6 * kFrame);
        machine.controls.word &= ~bits;
        frames(6 * kFrame);
    }
    // Runs frames until the condition holds; false after `seconds` of frames.
    template <class CONDITION>
    bool run_until(CONDITION condition, float seconds) {
        // The condition is checked before each frame, so one that already holds costs no frame; 15
        // s allows up to 900 frames, then one last check.
        for (float t = 0; t < seconds; t += kFrame) {
            if (condition()) return true;
            frames(kFrame);
        }
        return condition();
    }

    // The open popup's buttons by their title.
    CCControlButton* find_button(const std::string& title) {
        // Only the panel's direct children are searched, and a title must match the normal-state
        // title exactly; no popup or no panel gives nullptr.
        if (!ui->get_popup() || ui->get_popup()->get_panel() == nullptr) return nullptr;
        CCArray* children = ui->get_popup()->get_panel()->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            auto* button = dynamic_cast<CCControlButton*>(children->objectAtIndex(i));
            if (button == nullptr) continue;
            CCString* text = button->getTitleForState(CCControlStateNormal);
            if (text != nullptr && text->getString() == title) return button;
        }
        return nullptr;
    }
    std::vector<std::string> button_titles() {
        std::vector<std::string> titles;
        if (!ui->get_popup() || ui->get_popup()->get_panel() == nullptr) return titles;
        CCArray* children = ui->get_popup()->get_panel()->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            if (auto* button = dynamic_cast<CCControlButton*>(children->objectAtIndex(i))) {
                titles.push_back(button->getTitleForState(CCControlStateNormal)->getString());
            }
        }
        return titles;
    }
    // A touch on the open popup's button (after its pop-in), then its close animation.
    void press(int text_id) {
        // The button is looked up only after the 0.3 s pop-in, and its centre is turned from its
        // parent's space into world space for tap.
        frames(0.3f);
        CCControlButton* button = find_button(ui_text_upper(text_id));
        // On failure the message lists every title found, so a changed text shows what was there.
        ASSERT_NE(button, nullptr) << ui_text_upper(text_id) << " among " << ::testing::PrintToString(button_titles());
        const CCRect box = button->boundingBox();
        const CCPoint centre = button->getParent()->convertToWorldSpace(CCPoint(box.getMidX(), box.getMidY()));
        tap(centre.x, centre.y);
        frames(0.3f);
    }

    // Plays from power-up to a ball in play: START, then the launch.
    void play_to_ball_in_play() {
        // Waits out power-up until attract, allowing up to 15 s.
        ASSERT_TRUE(run_until([] { return machine_state == MACHINE_STATE_ATTRACT; }, 15.0f));
        tap_button(CABINET_START);
        // The served ball rolls into the shooter lane; FIRE there launches it.
        ASSERT_TRUE(run_until(
            [] {
                // FIRE is tapped only once a ball is waiting and the plunger-lane switch is
                // closed; the button-light table below lights FIRE only in that case.
                return machine_state == MACHINE_STATE_GAME && ball_awaiting_launch != 0 &&
                       switch_levels[SWITCH_PLUNGER_LANE] != 0;
            },
            15.0f));
        tap_button(CABINET_FIRE);
        ASSERT_TRUE(run_until([] { return rules_game_state == GAME_STATE_BALL_IN_PLAY; }, 5.0f));
    }

    // data must stay declared before data_home, which is built from its path.
    quorvex_test::TempDir data;
    quorvex_test::ScopedDataHome data_home;
    HEADLESS_MACHINE machine;
    RECORDING_HOST host;
    SCENE_HOOKS hooks;
    SIMULATION_SCENE* scene = nullptr;
    INGAME_UI* ui = nullptr;
};

// --- the pause menu's states ---------------------------------------------------------------

TEST_F(IngameUiTest, ThePauseKeyPausesAndResumesAtOnceWithoutABallInPlay) {
    enter_scene();
    ASSERT_TRUE(run_until([] { return machine_state == MACHINE_STATE_ATTRACT; }, 15.0f));
    // In attract with no popup, the interface lets the scene carry on.
    EXPECT_EQ(ingame_ui_update(0), INGAME_UPDATE_CARRY_ON);

    pause_key();
    EXPECT_TRUE(ui->is_paused());
    EXPECT_EQ(popup_kind(), INGAME_POPUP_PAUSE);
    EXPECT_TRUE(ingame_ui_is_menu_open());
    // Pausing resets force feedback exactly once.
    EXPECT_EQ(host.rumble_resets, 1);
    const uint32_t held = ticks();
    frames(0.5f);
    // Thirty frames pass without a single machine tick while the pause menu is up.
    EXPECT_EQ(ticks(), held) << "no machine tick runs behind the pause menu";

    // In the pause menu the key is RESUME: with no ball in play, play goes on at once.
    pause_key();
    EXPECT_FALSE(ui->is_paused());
    EXPECT_FALSE(ui->countdown_running());
    // The menu needs about 0.3 s to close; the further 0.1 s lets ticks run again.
    frames(0.3f);
    EXPECT_FALSE(ingame_ui_is_menu_open());
    frames(0.1f);
    EXPECT_GT(ticks(), held);
}

TEST_F(IngameUiTest, ResumingABallInPlayCountsDownThreeTwoOneAndThePauseKeyBringsTheMenuBack) {
    enter_scene();
    play_to_ball_in_play();
    pause_key();
    ASSERT_EQ(popup_kind(), INGAME_POPUP_PAUSE);

    // Text ids name the buttons; press looks up the upper-case text of id 61.
    press(61);  // RESUME
    ASSERT_EQ(popup_kind(), INGAME_POPUP_COUNTDOWN);
    EXPECT_TRUE(ui->is_paused());
    ASSERT_NE(ui->get_countdown_label(), nullptr);
    EXPECT_STREQ(ui->get_countdown_label()->getString(), "3");

    // The pause key during the countdown: the pause menu again.
    pause_key();
    EXPECT_EQ(popup_kind(), INGAME_POPUP_PAUSE);
    EXPECT_TRUE(ui->is_paused());
    EXPECT_FALSE(ui->countdown_running());

    // The pause key in the menu is RESUME, countdown and all. The countdown popup's own time: the
    // scene updates the interface once a frame while a popup is open.
    pause_key();
    ASSERT_EQ(popup_kind(), INGAME_POPUP_COUNTDOWN);
    const uint32_t held = ticks();
    // Each step is a total count of 0.25 s updates and the digit shown then: the digit is 3 minus
    // the whole seconds passed, so 3 updates (0.75 s) still show "3" and 4 updates (1.0 s) show
    // "2".
    const struct {
        int updates;  // of 0.25 s, from the countdown's start
        const char* shows;
    } steps[] = {{1, "3"}, {3, "3"}, {4, "2"}, {7, "2"}, {8, "1"}, {11, "1"}};
    // pause_key's frames after the press already ran some of it: a fresh countdown counts from 3.0 s.
    ui->on_resume();
    ASSERT_TRUE(ui->countdown_running());
    int done = 0;
    for (const auto& step : steps) {
        // done carries over between steps, so updates add up instead of starting again for each
        // row.
        for (; done < step.updates; ++done) scene->update(0.25f);
        EXPECT_STREQ(ui->get_countdown_label()->getString(), step.shows) << step.updates;
        EXPECT_TRUE(ui->is_paused());
    }
    // After eleven updates (2.75 s) the machine still has not ticked.
    EXPECT_EQ(ticks(), held);
    // The twelfth update reaches 3.0 s, which ends the countdown and the pause together.
    scene->update(0.25f);  // 3.0 s
    EXPECT_FALSE(ui->is_paused());
    EXPECT_FALSE(ui->countdown_running());
    frames(0.3f);
    EXPECT_FALSE(ingame_ui_is_menu_open());
    EXPECT_GT(ticks(), held);
}

TEST_F(IngameUiTest, APauseRequestWhileTheControlsPopupIsOpenIsDropped) {
    enter_scene(false);
    EXPECT_EQ(popup_kind(), INGAME_POPUP_CONTROLS);
    EXPECT_FALSE(ui->is_paused());
    // The seen flag is already stored while the popup is still open.
    EXPECT_TRUE(GAME_CONFIG::get_have_shown_start_game_info_popup());
    const uint32_t before = ticks();
    frames(0.3f);
    // The machine does not tick while the controls popup is up, although the game is not paused.
    EXPECT_EQ(ticks(), before) << "nothing runs behind the controls popup";

    // The request is dropped outright rather than held until the popup closes; the check 0.2 s
    // after OK confirms it.
    ingame_ui_pause();
    EXPECT_EQ(popup_kind(), INGAME_POPUP_CONTROLS);
    EXPECT_FALSE(ui->is_paused());
    press(90);  // OK
    EXPECT_FALSE(ingame_ui_is_menu_open());
    frames(0.2f);
    EXPECT_FALSE(ingame_ui_is_menu_open()) << "the dropped request is not kept";
    EXPECT_GT(ticks(), before);

    // Once per settings file: the next game scene shows none.
    leave_scene();
    // The flag set above survives leaving the scene, so a second scene with an unseen-popup start
    // still shows no popup.
    enter_scene(false);
    EXPECT_FALSE(ingame_ui_is_menu_open());
}

TEST_F(IngameUiTest, TheControlsPopupListsEachControlsTwoBindings) {
    enter_scene(false);
    ASSERT_EQ(popup_kind(), INGAME_POPUP_CONTROLS);
    const int* bindings = GAME_CONFIG::control_bindings();
    // Each control has two bindings at 2 * control and 2 * control + 1; the line reads text 239,
    // two spaces, a dash, two spaces, the first binding's name, " / ", the second's.
    const std::string start = std::string(ui_text(239)) + "  -  " +
                              controls_code_display_name(bindings[2 * GAME_CONFIG::CONTROL_START]) + " / " +
                              controls_code_display_name(bindings[2 * GAME_CONFIG::CONTROL_START + 1]);
    bool found = false;
    CCArray* children = ui->get_popup()->get_panel()->getChildren();
    for (unsigned i = 0; i < children->count(); ++i) {
        if (auto* label = dynamic_cast<CCLabelTTF*>(children->objectAtIndex(i))) found |= label->getString() == start;
    }
    EXPECT_TRUE(found) << start;
    // INPUT_CODE_NONE shows as an empty name.
    EXPECT_EQ(controls_code_display_name(INPUT_CODE_NONE), "");
}

TEST_F(IngameUiTest, RestartReturnsToAttractAndZeroesTheScores) {
    enter_scene();
    play_to_ball_in_play();
    for (PLAYER_STATE& p : player_states) p.score = 1234;
    // score_carry holds the part beyond the score field; restarting must leave it as it was.
    player_states[0].score_carry = 0x10001;
    // Restarting saves the game data, so the file's save counter must go up.
    const int saves = machine.game_data_file.saves;
    pause_key();
    press(62);  // RESTART
    EXPECT_EQ(machine_state, MACHINE_STATE_ATTRACT);
    for (const PLAYER_STATE& p : player_states) EXPECT_EQ(p.score, 0);
    EXPECT_EQ(player_states[0].score_carry, 0x10001) << "the billions are not touched";
    EXPECT_GT(machine.game_data_file.saves, saves);
    EXPECT_FALSE(ui->is_paused());
    EXPECT_FALSE(ingame_ui_is_menu_open());
}

TEST_F(IngameUiTest, TheOperatorsMenuIsEnteredFromThePauseMenu) {
    enter_scene();
    ASSERT_TRUE(run_until([] { return machine_state == MACHINE_STATE_ATTRACT; }, 15.0f));
    pause_key();
    press(14);  // OPERATOR'S MENU
    // The cabinet input switches to operator-menu mode together with the machine state, and half a
    // second later the machine has not left it.
    EXPECT_EQ(machine_state, MACHINE_STATE_OPERATOR_MENU);
    EXPECT_EQ(cabinet_input_get_mode(), CABINET_MODE_OPERATOR_MENU);
    EXPECT_FALSE(ui->is_paused());
    EXPECT_FALSE(ingame_ui_is_menu_open());
    frames(0.5f);
    EXPECT_EQ(machine_state, MACHINE_STATE_OPERATOR_MENU);
}

TEST_F(IngameUiTest, ExitSimulationAnswersLeaveUntilTheSceneExitsAndExitApplicationEndsTheProgram) {
    enter_scene();
    pause_key();
    press(3);  // EXIT SIMULATION
    EXPECT_EQ(host.leaves, 1);
    EXPECT_TRUE(ui->is_paused());
    const uint32_t held = ticks();
    // After EXIT SIMULATION the interface answers LEAVE on every update, and ticks stay held,
    // until the scene is gone.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ingame_ui_update(kFrame), INGAME_UPDATE_LEAVE);
    frames(0.2f);
    EXPECT_EQ(ticks(), held);
    leave_scene();
    // Once the scene has left and no interface exists, updates carry on.
    EXPECT_EQ(ingame_ui_update(kFrame), INGAME_UPDATE_CARRY_ON) << "no interface, carry on";

    enter_scene();
    pause_key();
    // EXIT APPLICATION asks the host to end the program once, then answers LEAVE.
    press(4);  // EXIT APPLICATION
    EXPECT_EQ(host.ends, 1);
    EXPECT_EQ(ingame_ui_update(kFrame), INGAME_UPDATE_LEAVE);
}

// A game played to its end with the glass on: its high score is entered, and leaving for the main
// menu stores it in the game-data file (the scene's exit saves before any menu is made).
TEST_F(IngameUiTest, AFinishedGamesHighScoreIsInTheGameDataFileOnceTheSceneIsLeft) {
    // The application data subfolder set in SetUp is "Quorvex", so this is where the game-data
    // file lives in the temporary data home.
    const std::string folder = data.path() + "/Quorvex/";
    GAME_DATA_FILE file(folder);
    // Keeps the installed services but swaps in a real game-data file in the temporary folder, so
    // the save can be read back.
    MACHINE_SERVICES services = machine_services_installed();
    services.game_data_file = &file;
    machine_services_install(services);
    enter_scene();
    play_to_ball_in_play();
    EXPECT_EQ(factory_game, 1);
    player_states[0].score = 200000000;  // 2,000,000,000 points: past the grand champion
    // The balls drain by themselves; each served ball is launched again.
    bool over = false;
    // Each pass takes 0.2 s (a tap) or 1 s (frames), so 900 passes allow between 180 s and 900 s
    // of play.
    for (int second = 0; second < 900 && !over; ++second) {
        // In high-score entry or attract, each FIRE tap moves past the announcement, the initials
        // and END.
        if (rules_game_state == GAME_STATE_HIGH_SCORES || machine_state == MACHINE_STATE_ATTRACT) {
            tap_button(CABINET_FIRE);  // past the announcement, then the initials and END
        } else if (ball_awaiting_launch != 0 && switch_levels[SWITCH_PLUNGER_LANE] != 0) {
            tap_button(CABINET_FIRE);
        } else {
            frames(1.0f);
        }
        over = machine_state == MACHINE_STATE_ATTRACT;
    }
    ASSERT_TRUE(over) << "game state " << rules_game_state;
    EXPECT_GE(game_data.main_tables[1][0].score, 200000000);
    EXPECT_FALSE(ingame_ui_glass_removed());

    pause_key();
    press(3);  // EXIT SIMULATION
    EXPECT_EQ(host.leaves, 1);
    leave_scene();
    std::vector<unsigned char> record(GAME_DATA_RECORD_BYTES);
    GAME_DATA_FILE reader(folder);
    ASSERT_EQ(reader.load_game_data(record.data(), record.size()), GAME_DATA_LOADED);
    // The record read back must match the game data in memory byte for byte, which shows that the
    // scene's exit saved the state after the high score.
    EXPECT_EQ(std::memcmp(record.data(), &game_data, record.size()), 0);
    MACHINE_GAME_DATA stored;
    // Copied into a struct so one field can be compared by name, as well as by bytes.
    std::memcpy(&stored, record.data(), sizeof stored);
    EXPECT_EQ(stored.main_tables[1][0].score, game_data.main_tables[1][0].score);
}

// --- the glass -----------------------------------------------------------------------------

TEST_F(IngameUiTest, TheRemoveGlassWarningComesOnceAndTheGlassBarPutsTheGlassBack) {
    enter_scene();
    pause_key();
    press(5);  // REMOVE GLASS
    ASSERT_EQ(popup_kind(), INGAME_POPUP_GLASS_WARNING);
    // The seen flag is set as soon as the warning is shown, even though it was cancelled.
    EXPECT_TRUE(GAME_CONFIG::get_have_shown_remove_glass_warning());
    press(91);  // CANCEL
    ASSERT_EQ(popup_kind(), INGAME_POPUP_PAUSE);
    EXPECT_FALSE(ingame_ui_glass_removed());

    // Answered once: the glass comes off at once.
    press(5);
    EXPECT_TRUE(ingame_ui_glass_removed());
    EXPECT_FALSE(ui->is_paused());
    EXPECT_TRUE(machine_frontend().glass_removed());
    frames(0.5f);
    INGAME_BUTTON* bar = ui->get_glass_button();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->is_shown());

    // A touch that began elsewhere and moved onto the bar presses nothing.
    const CCRect box = bar->boundingBox();
    TOUCH_INFO elsewhere;
    elsewhere.id = 7;
    // Starts 200 units below and to the left of the bar's corner, then ends on its centre: a touch
    // is judged by where it began.
    elsewhere.start_location = CCPoint(box.getMinX() - 200, box.getMinY() - 200);
    elsewhere.location = CCPoint(box.getMidX(), box.getMidY());
    controls_hooks().ingame_ui_touch_began(elsewhere);
    EXPECT_EQ(controls_hooks().ingame_ui_input_code_at_touch(elsewhere), INPUT_CODE_NONE);
    EXPECT_TRUE(controls_hooks().glass_removed());

    // One that began on it puts the glass back and presses no control.
    TOUCH_INFO on_bar;
    on_bar.id = 8;
    on_bar.start_location = CCPoint(box.getMidX(), box.getMidY());
    on_bar.location = on_bar.start_location;
    controls_hooks().ingame_ui_touch_began(on_bar);
    // A touch that begins on the bar puts the glass back as soon as it begins, before it ends.
    EXPECT_EQ(controls_hooks().ingame_ui_input_code_at_touch(on_bar), 0);
    EXPECT_FALSE(controls_hooks().glass_removed());
    controls_hooks().ingame_ui_touch_ended(on_bar);
    // Once the touch ends, the bar no longer tracks id 8.
    EXPECT_FALSE(bar->tracks_touch(8));
    frames(0.5f);
    EXPECT_FALSE(bar->is_shown());

    // The pause menu offers the glass back while it is off.
    pause_key();
    press(5);
    EXPECT_TRUE(ingame_ui_glass_removed());
    pause_key();
    ASSERT_NE(find_button(ui_text_upper(6)), nullptr);
    press(6);  // REPLACE GLASS
    EXPECT_FALSE(ingame_ui_glass_removed());
}

TEST_F(IngameUiTest, ConfirmingTheWarningTakesTheGlassOffAndTheNextSceneStartsWithItOn) {
    enter_scene();
    pause_key();
    press(5);
    press(90);  // OK
    EXPECT_TRUE(ingame_ui_glass_removed());
    EXPECT_FALSE(ui->is_paused());
    leave_scene();
    enter_scene();
    // The glass-off state does not carry from one game scene to the next.
    EXPECT_FALSE(ingame_ui_glass_removed());
}

// --- the core -------------------------------------------------------------------------------

TEST_F(IngameUiTest, OnlyThePauseButtonAndTheGlassBarShowAndTouchesReachOnlyThem) {
    enter_scene();
    // Half a second lets the buttons finish fading, so is_shown reflects the final state.
    frames(0.5f);
    for (INGAME_BUTTON* button : ui->get_buttons()) {
        EXPECT_EQ(button->is_shown(), button == ui->get_pause_button()) << button->get_kind();
    }
    ASSERT_EQ(ui->get_buttons().size(), 9u);
    // The pause button stands for the pause control's first binding.
    INGAME_BUTTON* pause = ui->get_pause_button();
    TOUCH_INFO touch;
    touch.id = 3;
    touch.start_location = pause->getPosition();
    touch.location = touch.start_location;
    ingame_ui_touch_began(touch);
    // Touching the pause button gives the pause control's first binding, at index 2 *
    // CONTROL_PAUSE_SIM.
    EXPECT_EQ(ingame_ui_input_code_at_touch(touch), GAME_CONFIG::control_bindings()[2 * GAME_CONFIG::CONTROL_PAUSE_SIM]);
    ingame_ui_touch_ended(touch);
    // When the touch ends, the same touch gives no code.
    EXPECT_EQ(ingame_ui_input_code_at_touch(touch), INPUT_CODE_NONE);
    // The hidden fire button takes no touch.
    touch.id = 4;
    // A new id on the hidden fire button: hidden buttons take no touch.
    touch.start_location = ui->get_fire_button()->getPosition();
    ingame_ui_touch_began(touch);
    EXPECT_EQ(ingame_ui_input_code_at_touch(touch), INPUT_CODE_NONE);
}

// A hidden button stays in the scene faded out: drawing it would blend nothing into every pixel
// it covers, so it is not drawn at all until it fades in.
TEST_F(IngameUiTest, AFadedOutButtonIsNotDrawn) {
    enter_scene();
    frames(0.5f);
    INGAME_BUTTON* fire = ui->get_fire_button();
    ASSERT_FALSE(fire->is_shown());
    ASSERT_EQ(fire->getOpacity(), 0);
    // The engine's draw counter is compared before and after one visit.
    const unsigned before = q2d::g_uNumberOfDraws;
    fire->visit();
    EXPECT_EQ(q2d::g_uNumberOfDraws, before);
    // Opacity 1 out of 255 is enough to draw the button again.
    fire->setOpacity(1);
    fire->visit();
    EXPECT_GT(q2d::g_uNumberOfDraws, before) << "the least opacity draws it, with its label";
}

// A game scene is made for every game: its buttons, labels and icons must go with it.
TEST_F(IngameUiTest, LeavingTheSceneFreesEveryButton) {
    enter_scene();
    frames(0.1f);
    std::vector<INGAME_BUTTON*> buttons = ui->get_buttons();
    ASSERT_EQ(buttons.size(), 9u);
    // An extra retain per button means that, once the scene and interface are gone, each count
    // should be 1, the test's own.
    for (INGAME_BUTTON* button : buttons) button->retain();
    leave_scene();
    ingame_ui_destroy();
    frames(0.1f);
    for (INGAME_BUTTON* button : buttons) {
        EXPECT_EQ(button->retainCount(), 1u) << "button kind " << button->get_kind() << " is still held";
        button->release();
    }
}

TEST_F(IngameUiTest, AClickShorterThanAFrameOnThePauseButtonOpensThePauseMenuOnce) {
    // The program's touch layer, not the test's word, feeds the machine here.
    input_install_machine_services();
    GAME_CONFIG::load_control_bindings();
    controls_reset();
    enter_scene();
    frames(0.5f);
    INGAME_BUTTON* pause = ui->get_pause_button();
    ASSERT_TRUE(pause->is_shown());
    const CCPoint centre = pause->getParent()->convertToWorldSpace(pause->getPosition());
    // Down and up both happen before the next frame, so the press must still count as one.
    tap(centre.x, centre.y);  // down and up before the next frame
    frames(kFrame);
    EXPECT_EQ(popup_kind(), INGAME_POPUP_PAUSE);
    EXPECT_TRUE(ui->is_paused());
    // The touch id the tap used is 1; one frame later the button no longer tracks it.
    EXPECT_FALSE(pause->tracks_touch(1)) << "the next frame lets the touch go";
    frames(0.5f);
    // One press opens the menu and does not open and close it again.
    EXPECT_EQ(popup_kind(), INGAME_POPUP_PAUSE) << "one press: the menu stays open";
    EXPECT_EQ(touch_count(), 0);
    input_uninstall_machine_services();
}

TEST_F(IngameUiTest, AClickShorterThanAFrameOnTheGlassBarPutsTheGlassBackAndPressesNothing) {
    input_install_machine_services();
    GAME_CONFIG::load_control_bindings();
    controls_reset();
    enter_scene();
    ingame_ui_pause();
    // With the warning marked as seen, REMOVE GLASS takes the glass off without a popup.
    GAME_CONFIG::set_have_shown_remove_glass_warning(true);
    press(5);  // REMOVE GLASS
    ASSERT_TRUE(ingame_ui_glass_removed());
    frames(0.5f);
    INGAME_BUTTON* bar = ui->get_glass_button();
    ASSERT_TRUE(bar->is_shown());
    const CCPoint centre = bar->getParent()->convertToWorldSpace(bar->getPosition());
    tap(centre.x, centre.y);
    // Pressed controls are cleared before the frame, so any control found pressed afterwards came
    // from this tap.
    controls_clear_pressed();
    frames(kFrame);
    EXPECT_FALSE(ingame_ui_glass_removed());
    for (int control = 0; control < GAME_CONFIG::CONTROL_COUNT; ++control) {
        EXPECT_FALSE(controls_is_pressed(control)) << control;
    }
    frames(0.5f);
    EXPECT_FALSE(bar->is_shown());
    EXPECT_EQ(popup_kind(), -1);
    EXPECT_EQ(touch_count(), 0);
    input_uninstall_machine_services();
}

TEST_F(IngameUiTest, AResizeRePlacesTheButtonsAtTheNewScale) {
    enter_scene();
    // The interface scale is the window height over 2560: 1080 / 2560 = 0.421875 here.
    EXPECT_FLOAT_EQ(ingame_ui_scale(), 1080.0f / 2560.0f);
    resize(1280, 1024);
    frames(kFrame);
    // After a 1280 x 1024 resize it is 1024 / 2560 = 0.4.
    EXPECT_FLOAT_EQ(ingame_ui_scale(), 1024.0f / 2560.0f);
    // The expected box comes from the same ui_layout_rect call on a 1920 x 2560 layout at the new
    // scale, so the bar's position and width must follow the resize.
    const CCRect glass = ui_layout_rect(9, 1609, 23, 288, 80, CCSize(1920, 2560), 1024.0f / 2560.0f);
    EXPECT_FLOAT_EQ(ui->get_glass_button()->getPositionX(), glass.origin.x);
    EXPECT_FLOAT_EQ(ui->get_glass_button()->getPositionY(), glass.origin.y);
    EXPECT_NEAR(ui->get_glass_button()->boundingBox().size.width, glass.size.width, 0.01f);
}

TEST_F(IngameUiTest, InFullScreenThePointerAndPauseButtonHideAfterOnePointFiveSecondsOfPlay) {
    host.full_screen = true;
    enter_scene();
    // A new mouse position counts as movement and restarts the 1.5 s hiding time.
    host.mouse = CCPoint(10, 10);  // the mouse moved
    frames(1.4f);
    EXPECT_TRUE(host.cursor_visible);
    EXPECT_TRUE(ui->get_pause_button()->is_shown());
    frames(0.1f + kFrame);  // two updates a frame: 3 s of countdown in 1.5 s
    EXPECT_FALSE(host.cursor_visible);
    EXPECT_FALSE(ui->get_pause_button()->is_shown());
    // Moving the mouse again brings back both the pointer and the pause button within one frame.
    host.mouse = CCPoint(20, 10);
    frames(kFrame);
    EXPECT_TRUE(host.cursor_visible);
    EXPECT_TRUE(ui->get_pause_button()->is_shown());

    // A popup or the glass off keeps them.
    pause_key();
    frames(2.0f);
    EXPECT_TRUE(host.cursor_visible);
    pause_key();
    ingame_ui_set_glass_removed(true);
    frames(2.0f);
    EXPECT_TRUE(host.cursor_visible);
}

TEST_F(IngameUiTest, InAWindowThePointerNeverHides) {
    enter_scene();
    host.mouse = CCPoint(10, 10);
    // Four seconds in a window is well past the 1.5 s full-screen limit, and nothing hides.
    frames(4.0f);
    EXPECT_TRUE(host.cursor_visible);
    EXPECT_TRUE(ui->get_pause_button()->is_shown());
}

// The START, FIRE and MAGNOSAVE lights by machine and rules state, and the labels that follow them.
TEST_F(IngameUiTest, TheButtonLightsFollowTheMachineAndTheRules) {
    enter_scene();
    struct ROW {
        const char* name;
        int machine, game, player, ball, players;
        int awaiting, lane, prompt, selection, magnosave, buy_in;
        bool start, fire, magno;
    };
    // Each row gives the state fields and then whether START, FIRE and MAGNOSAVE are lit; with
    // three balls a game, START adds players while ball 1 of the first player is served and fewer
    // than four play, and at ball 4 it is lit only when buy-ins are allowed and credits exist.
    const ROW rows[] = {
        {"attract", 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, true, false, false},
        {"power-up test", 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, true, false, false},
        {"operator menu", 3, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, false, false, false},
        {"served, add player", 4, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0, true, false, false},
        {"served, three players", 4, 1, 0, 1, 3, 1, 0, 0, 0, 0, 0, true, false, false},
        {"served, four players", 4, 1, 0, 1, 4, 1, 0, 0, 0, 0, 0, false, false, false},
        {"served, ball 2", 4, 1, 0, 2, 1, 1, 0, 0, 0, 0, 0, false, false, false},
        {"served, player 2", 4, 1, 1, 1, 2, 1, 0, 0, 0, 0, 0, false, false, false},
        {"served in the lane", 4, 1, 0, 2, 1, 1, 1, 0, 0, 0, 0, false, true, false},
        {"in play", 4, 2, 0, 1, 1, 0, 0, 0, 0, 0, 0, false, false, false},
        {"in play, magnosave", 4, 2, 0, 1, 1, 0, 0, 0, 0, 1, 0, false, false, true},
        {"in play, prompt 3", 4, 2, 0, 1, 1, 0, 0, 3, 0, 0, 0, false, true, false},
        {"in play, selection", 4, 2, 0, 1, 1, 0, 0, 0, 1, 0, 0, false, true, false},
        {"end of ball", 4, 5, 0, 3, 1, 0, 0, 0, 0, 0, 0, false, false, false},
        {"end of ball, buy-in", 4, 5, 0, 4, 1, 0, 0, 0, 0, 0, 1, true, false, false},
        {"high scores", 4, 7, 0, 4, 1, 0, 0, 0, 0, 0, 0, false, true, false},
        {"match", 4, 8, 0, 4, 1, 0, 0, 0, 0, 0, 0, false, false, false},
    };
    // Every global the lights read is set for each row, so no value leaks from one row into the
    // next.
    for (const ROW& row : rows) {
        machine_state = row.machine;
        rules_game_state = row.game;
        current_player = row.player;
        player_count = row.players;
        for (PLAYER_STATE& p : player_states) {
            p.ball_number = row.ball;
            p.magnosave_state = row.magnosave;
            p.buy_ins = 0;
        }
        ball_awaiting_launch = row.awaiting;
        switch_levels[SWITCH_PLUNGER_LANE] = row.lane;
        rules_prompt_state = row.prompt;
        selection_awaiting_confirm = row.selection;
        magnosave_cooldown = 0;
        magnosave_window = 0;
        tilted = 0;
        novice_selection = 0;
        tournament_game = 0;
        challenge_game = 0;
        game_data_state.adjust_snapshot[ADJUST_BALLS_PER_GAME] = 3;
        game_data_state.adjust_snapshot[ADJUST_ALLOW_BUY_IN] = row.buy_in;
        game_data_state.adjust_snapshot[ADJUST_MAXIMUM_BUY_INS] = 1;
        // Credits are given only on the buy-in row, so only there can a buy-in light START.
        game_data.credits = row.buy_in ? 2 : 0;
        // An update with zero time works out the lights from the state just set without moving any
        // timer.
        ingame_ui_update(0);
        EXPECT_EQ(ingame_ui_start_button_light(), row.start) << row.name;
        EXPECT_EQ(ingame_ui_fire_button_light(), row.fire) << row.name;
        EXPECT_EQ(ingame_ui_magnosave_button_light(), row.magno) << row.name;
    }

    // The labels change only while their light is on: "high scores" left FIRE on "CONFIRM".
    CCLabelTTF* fire = ui->get_fire_button()->get_label();
    CCLabelTTF* start = ui->get_start_button()->get_label();
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(std::string(fire->getString()), ui_text_upper(9));
    machine_state = MACHINE_STATE_GAME;
    rules_game_state = GAME_STATE_BALL_SERVED;
    current_player = 0;
    player_count = 1;
    player_states[0].ball_number = 1;
    ball_awaiting_launch = 1;
    switch_levels[SWITCH_PLUNGER_LANE] = 0;
    // With one player on ball 1 and the lane empty, START is lit (text 11) and FIRE is dark.
    ingame_ui_update(0);
    EXPECT_EQ(std::string(fire->getString()), ui_text_upper(9)) << "FIRE is dark: the label stays";
    EXPECT_EQ(std::string(start->getString()), ui_text_upper(11));
    // A ball in the lane lights FIRE (text 8); four players darken START, so it keeps text 11.
    switch_levels[SWITCH_PLUNGER_LANE] = 1;
    player_count = 4;
    ingame_ui_update(0);
    EXPECT_EQ(std::string(fire->getString()), ui_text_upper(8));
    EXPECT_EQ(std::string(start->getString()), ui_text_upper(11)) << "START is dark: the label stays";
    machine_state = MACHINE_STATE_ATTRACT;
    // Attract lights START, and its label changes to text 10.
    ingame_ui_update(0);
    EXPECT_EQ(std::string(start->getString()), ui_text_upper(10));
    // Puts the shared plunger-lane switch back to 0.
    switch_levels[SWITCH_PLUNGER_LANE] = 0;
}

TEST_F(IngameUiTest, BackglassSettingsGoOutAtTheStartOnlyWithFurtherMonitors) {
    enter_scene();
    EXPECT_TRUE(host.backglass.empty());
    leave_scene();

    host.monitors = 2;
    GAME_CONFIG::set_graphics_backglass_position_x(0.25f);
    GAME_CONFIG::set_graphics_backglass_scale(1.25f);
    GAME_CONFIG::set_graphics_backglass_screen_rotation(GAME_CONFIG::SCREEN_ROTATION_MINUS_90);
    GAME_CONFIG::set_graphics_backglass_full_screen_mode_enabled(true);
    enter_scene();
    // Four messages in a fixed order: position, scale, rotation and full screen.
    ASSERT_EQ(host.backglass.size(), 4u);
    EXPECT_EQ(host.backglass[0].type, int32_t(SLAVE_MESSAGE_TYPE::BACKGLASS_POSITION));
    EXPECT_FLOAT_EQ(host.backglass[0].payload.position.x, 0.25f);
    EXPECT_EQ(host.backglass[1].type, int32_t(SLAVE_MESSAGE_TYPE::BACKGLASS_SCALE));
    EXPECT_FLOAT_EQ(host.backglass[1].payload.scale.scale, 1.25f);
    EXPECT_EQ(host.backglass[2].type, int32_t(SLAVE_MESSAGE_TYPE::SCREEN_ROTATION));
    // SCREEN_ROTATION_MINUS_90 is sent as 2.
    EXPECT_EQ(host.backglass[2].payload.rotation, 2);
    EXPECT_EQ(host.backglass[3].type, int32_t(SLAVE_MESSAGE_TYPE::FULL_SCREEN));
    EXPECT_EQ(host.backglass[3].payload.flag, 1);
}

// --- the settings popups ---------------------------------------------------------------------

TEST_F(IngameUiTest, TheSettingsMenuOffersWhatTheMonitorsAndTheDisplayProgramAllow) {
    // In these rows the speaker panel appears only with two monitors, the backglass with two or
    // more, and display settings and the sharp/soft toggle never appear together; light settings
    // (text 21) always appear.
    const struct {
        int monitors;
        bool external;
        bool cabinet;
        int view;
        bool speaker, backglass, dmd_settings, dmd_type;
    } rows[] = {
        {1, false, false, 0, false, false, false, true}, {2, false, false, 2, true, true, false, true},
        {3, false, false, 4, false, true, false, true},  {3, true, false, 0, false, true, false, false},
        {1, false, true, 0, false, false, true, false},  {1, false, false, 1, false, false, true, false},
        {2, false, false, 5, true, true, true, false},   {3, true, false, 3, false, true, false, false},
    };
    enter_scene();
    for (const auto& row : rows) {
        host.monitors = row.monitors;
        host.external_dmd = row.external;
        GAME_CONFIG::set_graphics_cabinet_mode_enabled(row.cabinet);
        GAME_CONFIG::set_graphics_table_view(static_cast<GAME_CONFIG::TABLE_VIEW>(row.view));
        ui->show_settings_menu();
        const std::vector<std::string> titles = button_titles();
        const auto has = [&](const std::string& text) {
            return std::find(titles.begin(), titles.end(), text) != titles.end();
        };
        const std::string name = std::to_string(row.monitors) + (row.external ? " external" : "") +
                                 (row.cabinet ? " cabinet" : "") + " view " + std::to_string(row.view);
        EXPECT_EQ(has(ui_text_upper(59)), row.speaker) << name;
        EXPECT_EQ(has(ui_text_upper(58)), row.backglass) << name;
        EXPECT_EQ(has(ui_text_upper(28)), row.dmd_settings) << name;
        EXPECT_EQ(ui->controls().dmd_type_button.get() != nullptr, row.dmd_type) << name;
        EXPECT_TRUE(has(ui_text_upper(21))) << name;
        // Each row closes and releases its menu, then waits 0.3 s, so the next row opens on a
        // clear interface.
        ui->get_popup()->close();
        ui->release_popup();
        frames(0.3f);
    }
}

TEST_F(IngameUiTest, TheSharpSoftToggleFlipsTheDotsAndNamesTheNextPress) {
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW_WITH_BACKBOX);
    enter_scene();
    const bool sharp = GAME_CONFIG::get_graphics_dot_matrix_dots_visible();
    ui->show_settings_menu();
    ASSERT_NE(ui->controls().dmd_type_button.get(), nullptr);
    // The label names the current look (24 sharp, 25 soft) and the button names the other one (26,
    // 27).
    EXPECT_EQ(std::string(ui->controls().dmd_type_label.get()->getString()), ui_text(sharp ? 24 : 25));
    ui->on_dmd_type();
    EXPECT_EQ(GAME_CONFIG::get_graphics_dot_matrix_dots_visible(), !sharp);
    EXPECT_EQ(std::string(ui->controls().dmd_type_label.get()->getString()), ui_text(sharp ? 25 : 24));
    EXPECT_EQ(ui->controls().dmd_type_button.get()->getTitleForState(CCControlStateNormal)->getString(),
              ui_text_upper(sharp ? 26 : 27));
}

TEST_F(IngameUiTest, TheDisplayRotationCyclesNoneMinusNinetyPlusNinetyAndIsSentEachTime) {
    host.monitors = 3;
    enter_scene();
    GAME_CONFIG::set_graphics_dmd_screen_rotation(GAME_CONFIG::SCREEN_ROTATION_NONE);
    ui->show_dmd_settings();
    ASSERT_NE(ui->controls().dmd_rotation_button.get(), nullptr);
    // With three monitors, display settings have a rotation button and a y-scale slider but no
    // opacity slider.
    EXPECT_EQ(ui->controls().dmd_opacity_slider.get(), nullptr);
    EXPECT_NE(ui->controls().dmd_y_scale_slider.get(), nullptr);
    const auto title = [&] {
        return ui->controls().dmd_rotation_button.get()->getTitleForState(CCControlStateNormal)->getString();
    };
    const auto label = [&] { return std::string(ui->controls().dmd_rotation_label.get()->getString()); };
    EXPECT_EQ(title(), ui_text_upper(57));
    EXPECT_EQ(label(), ui_text(52));
    const struct {
        int rotation, button, label;
    } cycle[] = {{2, 56, 53}, {1, 55, 54}, {0, 57, 52}};
    int sends = host.dmd_sends;
    for (const auto& step : cycle) {
        ui->on_dmd_rotation();
        EXPECT_EQ(int(GAME_CONFIG::get_graphics_dmd_screen_rotation()), step.rotation);
        EXPECT_EQ(title(), ui_text_upper(step.button));
        EXPECT_EQ(label(), ui_text(step.label));
        EXPECT_EQ(host.dmd_sends, ++sends);
    }
}

TEST_F(IngameUiTest, TheLightResetPutsAmbientAndPlayfieldAtTheirDefaults) {
    enter_scene();
    ui->show_light_settings();
    const INGAME_UI::POPUP_CONTROLS& c = ui->controls();
    ASSERT_NE(c.ambient_slider.get(), nullptr);
    ASSERT_NE(c.table_lights_slider.get(), nullptr);
    c.ambient_slider.get()->setValue(0.1f);
    c.table_lights_slider.get()->setValue(0.2f);
    c.gi_slider.get()->setValue(0.3f);
    EXPECT_NEAR(slider_controls_ambient_value(), 0.1f, 1e-6f);
    EXPECT_NEAR(slider_controls_gi_value(), 0.3f, 1e-6f);
    ui->on_light_reset();
    // Ambient and table lights go back to 0.6325, general illumination to 1.0, and the table-light
    // intensity then reads 1.0.
    EXPECT_NEAR(slider_controls_ambient_value(), 0.6325f, 1e-4f);
    EXPECT_NEAR(slider_controls_table_lights_value(), 0.6325f, 1e-4f);
    EXPECT_NEAR(slider_controls_gi_value(), 1.0f, 1e-6f);
    EXPECT_NEAR(slider_controls_table_lights_intensity(), 1.0f, 1e-4f);
}

TEST_F(IngameUiTest, ADraggedDisplaySliderMakesThePopupSeeThroughOnlyWithOneMonitor) {
    for (int monitors : {1, 2, 3}) {
        host.monitors = monitors;
        enter_scene();
        pause_key();
        // The pause menu is released so display settings open as the only popup.
        ui->release_popup();
        ui->show_dmd_settings();
        frames(0.3f);
        CCControlSlider* scale = ui->controls().dmd_scale_slider.get();
        ASSERT_NE(scale, nullptr);
        // Selecting the slider stands for a drag in progress; one frame lets the popup react.
        scale->setSelected(true);
        frames(kFrame);
        UI_POPUP_LAYER* layer = ui->get_popup()->get_layer();
        // With one monitor, dragging clears the popup layer (opacity 0) but keeps the slider fully
        // opaque; with more monitors the layer stays at 208.
        if (monitors == 1) {
            EXPECT_EQ(layer->getOpacity(), 0) << monitors;
            EXPECT_EQ(scale->getOpacity(), 255) << monitors;
        } else {
            EXPECT_EQ(layer->getOpacity(), 208) << monitors;
        }
        scale->setSelected(false);
        frames(kFrame);
        // Letting go brings the layer back to 208 in every case.
        EXPECT_EQ(layer->getOpacity(), 208) << monitors;
        leave_scene();
    }
}

TEST_F(IngameUiTest, TheDisplayOpacitySliderStoresItsValueAndSendsNothing) {
    enter_scene();
    ui->show_dmd_settings();
    CCControlSlider* opacity = ui->controls().dmd_opacity_slider.get();
    ASSERT_NE(opacity, nullptr);
    // With one monitor, display settings have an opacity slider and a mode button but no y-scale
    // slider.
    EXPECT_EQ(ui->controls().dmd_y_scale_slider.get(), nullptr);
    ASSERT_NE(ui->controls().dmd_mode_button.get(), nullptr);
    opacity->setValue(0.8f);
    EXPECT_NEAR(GAME_CONFIG::get_graphics_dot_matrix_opacity(), 0.8f, 1e-6f);
    // The opacity is only stored; no display, backglass or speaker message goes out.
    EXPECT_EQ(host.dmd_sends, 0);
    EXPECT_TRUE(host.backglass.empty());
    EXPECT_EQ(host.speaker_sends, 0);
}

TEST_F(IngameUiTest, SlidersAndResetsOfTheSlaveWindowsStoreAndSend) {
    host.monitors = 2;
    enter_scene();
    // Entering the scene with two monitors already sent the backglass settings, so they are
    // cleared before counting.
    host.backglass.clear();
    ui->show_backglass_settings();
    ui->controls().backglass_scale_slider.get()->setValue(1.4f);
    EXPECT_NEAR(GAME_CONFIG::get_graphics_backglass_scale(), 1.4f, 1e-6f);
    // Moving one slider sends the whole set of four backglass messages.
    ASSERT_EQ(host.backglass.size(), 4u);
    ui->on_backglass_rotation();
    EXPECT_EQ(int(GAME_CONFIG::get_graphics_backglass_screen_rotation()), 2);
    host.backglass.clear();
    ui->on_backglass_reset();
    EXPECT_NEAR(GAME_CONFIG::get_graphics_backglass_scale(), 1.0f, 1e-6f);
    EXPECT_EQ(int(GAME_CONFIG::get_graphics_backglass_screen_rotation()), 0);
    // The reset sends at least one full set; the last is full screen, and the one before it
    // carries rotation 0.
    ASSERT_GE(host.backglass.size(), 4u);
    EXPECT_EQ(host.backglass.back().type, int32_t(SLAVE_MESSAGE_TYPE::FULL_SCREEN));
    EXPECT_EQ(host.backglass[host.backglass.size() - 2].payload.rotation, 0);

    ui->show_speaker_panel_settings();
    ui->controls().speaker_position_y_slider.get()->setValue(0.75f);
    EXPECT_NEAR(GAME_CONFIG::get_graphics_speaker_panel_position_y(), 0.75f, 1e-6f);
    // One speaker panel send per slider change.
    EXPECT_EQ(host.speaker_sends, 1);
    ui->on_speaker_reset();
    EXPECT_NEAR(GAME_CONFIG::get_graphics_speaker_panel_position_y(), 0.25f, 1e-6f);

    ui->show_dmd_settings();
    // With two monitors the display popup has neither a mode nor a rotation button, and its
    // position slider sends the settings once per change.
    EXPECT_EQ(ui->controls().dmd_mode_button.get(), nullptr);
    EXPECT_EQ(ui->controls().dmd_rotation_button.get(), nullptr);
    const int sends = host.dmd_sends;
    ui->controls().dmd_position_x_slider.get()->setValue(0.1f);
    EXPECT_EQ(host.dmd_sends, sends + 1);
}

// --- the popups' layout -----------------------------------------------------------------------

// What a popup shows, one box per row item in the panel's space: a slider with its frame and
// tick texts, a button with its title, a text, a separator.
struct LAID_OUT_ITEM {
    std::string name;
    CCRect box;
};

// Smallest rectangle holding both: (0,0,10,10) and (5,5,10,10) give (0,0,15,15).
CCRect united(const CCRect& a, const CCRect& b) {
    const float x0 = std::min(a.getMinX(), b.getMinX()), y0 = std::min(a.getMinY(), b.getMinY());
    const float x1 = std::max(a.getMaxX(), b.getMaxX()), y1 = std::max(a.getMaxY(), b.getMaxY());
    return CCRect(x0, y0, x1 - x0, y1 - y0);
}

// Lists the panel's visible children with their boxes in panel space and skips empty labels; each
// name ends with the child index, so two items with the same title stay distinct.
std::vector<LAID_OUT_ITEM> panel_items(CCNode* panel) {
    std::vector<LAID_OUT_ITEM> items;
    CCArray* children = panel->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* node = static_cast<CCNode*>(children->objectAtIndex(i));
        if (!node->isVisible()) continue;
        CCRect box = node->boundingBox();
        std::string name;
        if (auto* label = dynamic_cast<CCLabelTTF*>(node)) {
            if (std::strlen(label->getString()) == 0) continue;
            name = std::string("text \"") + label->getString() + "\"";
        } else if (auto* button = dynamic_cast<CCControlButton*>(node)) {
            name = "button \"" + button->getTitleForState(CCControlStateNormal)->getString() + "\"";
        } else if (dynamic_cast<CCControlSlider*>(node) != nullptr) {
            name = "slider";
            CCArray* parts = node->getChildren();
            for (unsigned j = 0; parts != nullptr && j < parts->count(); ++j) {
                auto* part = static_cast<CCNode*>(parts->objectAtIndex(j));
                if (!part->isVisible()) continue;
                // A part's box is in the slider's own space; the slider's node-to-parent transform
                // maps it into panel space, where the slider's own box already is.
                box = united(box, CCRectApplyAffineTransform(part->boundingBox(), node->nodeToParentTransform()));
            }
        } else {
            name = "picture";
        }
        items.push_back({name + " #" + std::to_string(i), box});
    }
    return items;
}

// Boxes may touch, not overlap; every item stays on the panel; a button's title stays on its button.
void expect_clean_layout(const std::shared_ptr<UI_POPUP>& popup, const std::string& where) {
    ASSERT_TRUE(popup) << where;
    CCNode* panel = popup->get_panel();
    ASSERT_NE(panel, nullptr) << where;
    const CCSize size = panel->getContentSize();
    const std::vector<LAID_OUT_ITEM> items = panel_items(panel);
    ASSERT_FALSE(items.empty()) << where;
    // Half a unit absorbs rounding; boxes may share an edge.
    constexpr float kSlack = 0.5f;
    for (size_t i = 0; i < items.size(); ++i) {
        const CCRect& a = items[i].box;
        EXPECT_TRUE(a.getMinX() >= -kSlack && a.getMaxX() <= size.width + kSlack && a.getMinY() >= -kSlack &&
                    a.getMaxY() <= size.height + kSlack)
            << where << ": " << items[i].name << " runs off the panel";
        for (size_t j = i + 1; j < items.size(); ++j) {
            const CCRect& b = items[j].box;
            // Overlap sizes along each axis: boxes spanning 0–10 and 10–20 across give 0, which
            // passes, and only both sizes above the slack count as an overlap.
            const float across = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
            const float down = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
            EXPECT_FALSE(across > kSlack && down > kSlack)
                << where << ": " << items[i].name << " and " << items[j].name << " overlap by " << down;
        }
    }
    CCArray* children = panel->getChildren();
    for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
        auto* button = dynamic_cast<CCControlButton*>(children->objectAtIndex(i));
        if (button == nullptr || button->getTitleLabel() == nullptr) continue;
        CCNode* title = button->getTitleLabel();
        // The title's box is mapped into the button's parent space to sit beside the frame's box;
        // only the horizontal edges are compared.
        const CCRect text = CCRectApplyAffineTransform(title->boundingBox(), button->nodeToParentTransform());
        const CCRect frame = button->boundingBox();
        EXPECT_TRUE(text.getMinX() >= frame.getMinX() && text.getMaxX() <= frame.getMaxX())
            << where << ": the title of button #" << i << " runs off it";
    }
}

TEST_F(IngameUiTest, SettingsPopupsKeepEveryRowClearOfTheNextAtEveryWindowSize) {
    const struct {
        float width, height;
    } windows[] = {{1920, 1080}, {1280, 720}, {1080, 1920}};
    const struct {
        const char* name;
        int monitors;
        int view;
        void (*show)(INGAME_UI*);
    } popups[] = {
        {"settings menu", 1, 0, [](INGAME_UI* u) { u->show_settings_menu(); }},
        {"settings menu", 2, 2, [](INGAME_UI* u) { u->show_settings_menu(); }},
        {"settings menu", 3, 1, [](INGAME_UI* u) { u->show_settings_menu(); }},
        {"light settings", 1, 1, [](INGAME_UI* u) { u->show_light_settings(); }},
        {"display settings", 1, 1, [](INGAME_UI* u) { u->show_dmd_settings(); }},
        {"display settings", 3, 1, [](INGAME_UI* u) { u->show_dmd_settings(); }},
        {"backglass settings", 3, 1, [](INGAME_UI* u) { u->show_backglass_settings(); }},
        {"speaker panel settings", 2, 1, [](INGAME_UI* u) { u->show_speaker_panel_settings(); }},
    };
    // Opens a popup, lets it settle, checks its layout and closes it again.
    const auto check = [&](const auto& open, const std::string& where) {
        // Opens the popup, lets it settle for 0.3 s, checks it, then closes and releases it and
        // waits so the next popup starts alone.
        open();
        frames(0.3f);
        expect_clean_layout(ui->get_popup(), where);
        ui->get_popup()->close();
        ui->release_popup();
        frames(0.3f);
    };
    for (const auto& window : windows) {
        // The resize comes before the scene is entered, so the scene is built at that size.
        resize(window.width, window.height);
        enter_scene();
        const std::string size = std::to_string(int(window.width)) + "x" + std::to_string(int(window.height));
        // The pause menu is checked first, straight from the pause key.
        check([&] { pause_key(); }, "pause menu " + size);
        // The two popups a player meets once: the controls and the warning before the glass comes off.
        check([&] { ui->show_controls_popup(); }, "controls popup " + size);
        // Clearing the seen flag makes on_glass show the warning rather than take the glass off.
        GAME_CONFIG::set_have_shown_remove_glass_warning(false);
        check([&] { ui->on_glass(); }, "remove glass warning " + size);
        for (const auto& popup : popups) {
            // Monitors and view are set before each popup opens, because the settings menu and
            // display settings differ by them.
            host.monitors = popup.monitors;
            GAME_CONFIG::set_graphics_table_view(static_cast<GAME_CONFIG::TABLE_VIEW>(popup.view));
            check([&] { popup.show(ui); }, std::string(popup.name) + ", " + std::to_string(popup.monitors) +
                                               " monitors, view " + std::to_string(popup.view) + ", " + size);
        }
        leave_scene();
    }
}

TEST_F(IngameUiTest, SettingsDoneGoesBackToThePauseMenu) {
    enter_scene();
    pause_key();
    press(15);  // SETTINGS
    ASSERT_EQ(popup_kind(), INGAME_POPUP_SETTINGS);
    press(21);  // LIGHT SETTINGS
    ASSERT_EQ(popup_kind(), INGAME_POPUP_LIGHTS);
    // While light settings are open, a pause request changes nothing.
    ingame_ui_pause();
    EXPECT_EQ(popup_kind(), INGAME_POPUP_LIGHTS) << "a pause request does nothing here";
    press(63);  // DONE
    ASSERT_EQ(popup_kind(), INGAME_POPUP_SETTINGS);
    // Going back to settings releases the light controls, so the ambient slider is gone.
    EXPECT_EQ(ui->controls().ambient_slider.get(), nullptr);
    press(63);
    // A second DONE returns to the pause menu, and the game stays paused.
    EXPECT_EQ(popup_kind(), INGAME_POPUP_PAUSE);
    EXPECT_TRUE(ui->is_paused());
}

}  // namespace
