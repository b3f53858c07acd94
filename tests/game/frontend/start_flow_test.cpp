// The way from launch into the game, on screen with stepped frames and injected touches: the
// first scene, the welcome scene's guest popup, the main menu's doors, the settings hub's view
// pictures, the info pages and the loading scene.
#include <gtest/gtest.h>

#include <imgui.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/CCArray.h"
#include "engine/extensions/CCControlButton.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCUserDefault.h"
#include "engine/network/CCHttpClient.h"
#include "engine/nodes/CCScene.h"
#include "engine/platform/window/CCEditBoxImplImGui.h"
#include "engine/platform/window/CCImGuiRenderer.h"
#include "engine/platform/window/CCWindowSeams.h"
#include "engine/rendering/CCImage.h"
#include "game/app/settings/game_config.h"
#include "game/app/startup/app_delegate.h"
#include "game/app/startup/startup_hooks.h"
#include "game/frontend/account_scenes.h"
#include "game/frontend/audio_settings_scene.h"
#include "game/frontend/ball_settings_scene.h"
#include "game/frontend/controls_settings_scene.h"
#include "game/frontend/graphics_settings_scene.h"
#include "game/frontend/graphics_views.h"
#include "game/frontend/info_pages.h"
#include "game/frontend/leaderboard_scene.h"
#include "game/frontend/online_client.h"
#include "game/frontend/start_flow_scenes.h"
#include "game/frontend/texts/ui_texts.h"
#include "tests/game/frontend/app_server_fixture.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/game/frontend/menu_flow_fixture.h"
#include "tests/support/TempDir.h"
#include "tests/support/child_process.h"

namespace {

using frontend_test::FrontendTest;
namespace fs = std::filesystem;

using frontend_test::kPack;
// Listed for the medium view, but the server has no file for it.
constexpr const char* kMissingPack = "720_720_2048";

// Reads the whole file as bytes. A missing or empty file gives an empty string. The tests use it
// for the pack server's request log and for the file unpacked from the pack.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The project's download server over a small set of packs, one for the whole suite: the low
// view's pack holds one file; the medium view lists a pack the server does not have.
class PACK_SERVER {
public:
    // Builds the packs folder, the view list and the zip, then starts the server. It returns false
    // at the first step that fails, so SetUpTestSuite can report the failure with the server's
    // log.
    bool start() {
        const std::string packs = folder.path() + "/packs";
        // Only the low view gets a folder. The medium view's listed pack has no zip anywhere under
        // the packs folder, so any download of it fails.
        fs::create_directories(packs + "/low");
        {
            // The list file sits in a block of its own so that the stream is closed and flushed
            // before the server is started and reads it. It names two views, each with exactly one
            // resolution.
            std::ofstream list(packs + "/resolution_data3.json");
            list << "{\"base_url\": \"BASE_URL\", \"views\": [{\"name\": \"low\", \"resolutions\": [{\"name\": \""
                 << kPack << "\"}]}, {\"name\": \"medium\", \"resolutions\": [{\"name\": \"" << kMissingPack
                 << "\"}]}]}\n";
        }
        // A child Python process writes the low pack's zip with a single entry, table.txt, holding
        // "the table". The download test reads that text back from the installed folder to prove
        // the zip was unpacked.
        const pid_t zip = quorvex_test::start_child(
            {"python3", "-c",
             "import sys, zipfile\n"
             "with zipfile.ZipFile(sys.argv[1], 'w') as z: z.writestr('table.txt', 'the table')\n",
             packs + "/low/" + kPack + ".zip"},
            {"", "", folder.file("zip.err")});
        // A child that failed to start gives no positive id. A child that does not end within 60
        // seconds, or ends with a non-zero status, also stops the start, because the server must
        // not run without its only pack.
        if (zip <= 0 || quorvex_test::wait_for_exit(zip, 60.0) != 0) return false;
        // The server gets the packs folder and writes its port to the port file, which
        // ServerProcess waits up to 60 seconds for. requests() later reads server.err from the
        // same folder.
        if (!process.start({"python3", QUORVEX_PACK_SERVER, "--packs", packs, "--port-file", folder.file("port")},
                           folder.file("server"), folder.file("port"), 60.0))
            return false;
        // The URL uses the loopback address and the port the process reported. SetUp exports it to
        // the program as its download server.
        url = "http://127.0.0.1:" + std::to_string(process.port());
        return true;
    }
    // What the server was asked for.
    std::string requests() const { return read_file(folder.file("server.err")); }

    // Holds the list, the zip, the port file and the logs for the suite's lifetime.
    quorvex_test::TempDir folder;
    quorvex_test::ServerProcess process;
    // Empty until start succeeds.
    std::string url;
};

// The scene the loading scene moves on to, as the program's presentation hooks would make it.
class MARKER_GAME_HOOKS : public STARTUP_PRESENTATION_HOOKS {
public:
    // Each call makes a fresh scene and counts it. It also records the director's frame count, so
    // tests can tell which frame made the scene and compare it with the last preparing frame.
    q2d::CCScene* create_game_scene() override {
        ++made;
        made_in_frame = q2d::CCDirector::sharedDirector()->getTotalFrames();
        scene = q2d::CCScene::create();
        return scene;
    }
    // Counts the calls marked first and records the frame of each call. The result is true only
    // when ready_after is not negative, a first call has been seen, and the count of calls that
    // reached the last test exceeds ready_after. With ready_after 2, the third such call returns
    // true (prepares goes 1, 2, 3). With ready_after 0, the first one does. With -1, the
    // short-circuit never lets prepares grow.
    bool prepare_game_scene(bool first) override {
        if (first) firsts += 1;
        prepared_in_frame = q2d::CCDirector::sharedDirector()->getTotalFrames();
        return ready_after >= 0 && firsts > 0 && ++prepares > ready_after;
    }
    // Records how often and with which scene the loading scene drew the game scene ahead, so tests
    // can check it was the scene made ahead.
    void draw_game_scene_ahead(q2d::CCScene* made) override {
        ++drawn_ahead;
        drawn_ahead_scene = made;
    }
    // After how many preparing frames the scene may be made ahead; never when negative.
    int ready_after = -1;
    // Counts only the calls where ready_after is not negative and a first call was already seen,
    // because of the short-circuit above.
    int prepares = 0;
    int drawn_ahead = 0;
    q2d::CCScene* drawn_ahead_scene = nullptr;
    // The number of game scenes made. Tests use it to tell whether Play or the loading scene went
    // on to the game.
    int made = 0;
    int firsts = 0;
    // Director frame counts. The loading-scene tests compare them to show that preparing and
    // making happen in different frames.
    unsigned made_in_frame = 0;
    unsigned prepared_in_frame = 0;
    // The last scene made, compared with the director's running scene. It is not retained here.
    q2d::CCScene* scene = nullptr;
};

// Adds to the menu fixture one pack server shared by the whole suite, the marker hooks in place of
// the game's own scene, and helpers that step frames and tap buttons, popups and doors.
class StartFlowTest : public frontend_test::MenuFlowTest {
protected:

    // One server for every test of the suite. A failure is recorded, not thrown, and the pointer
    // is still set, so SetUp and TearDownTestSuite can always use it.
    static void SetUpTestSuite() {
        server = new PACK_SERVER();
        if (!server->start()) ADD_FAILURE() << "the download server did not start: " << server->requests();
    }
    // Deletes the server made in SetUpTestSuite. Clearing the pointer leaves no dangling value for
    // a later suite's set-up.
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }

    // The base set-up runs first. When it skips the test, nothing below runs. Otherwise the
    // game-scene hooks are swapped for the markers, and the program is pointed at the suite's
    // server. Tests that need another server set the variable again after this.
    void SetUp() override {
        MenuFlowTest::SetUp();
        if (IsSkipped()) return;
        startup_hooks().presentation = &game_hooks;
        ::setenv("QUORVEX_DOWNLOAD_SERVER", server->url.c_str(), 1);
    }
    // A pack counts as installed when its folder holds a regular file named installed. This is the
    // same marker that install_pack writes by hand.
    bool pack_installed(const char* view, const char* name) const {
        return fs::is_regular_file(views_folder() + "/" + view + "/" + name + "/installed");
    }
    // A player who has played before: the first run done and the low view's pack installed.
    void install_pack() {
        // Writes the installed marker by hand, without any download.
        fs::create_directories(views_folder() + "/low/" + kPack);
        std::ofstream(views_folder() + "/low/" + kPack + "/installed").close();
        // With the first-run preset already set, the main menu's first entry fetches nothing.
        GAME_CONFIG::set_default_graphics_detail_preset_has_been_set(true);
        GAME_CONFIG::set_current_view_resolution_name(STRING(kPack));
        // Drops the view manager, so the next one is built anew with the folder as it is now.
        VIEW_MANAGER::destroy_instance();
    }

    // Frames until the condition holds; the replies come from other threads, so the patience is
    // in wall time.
    bool step_until(const std::function<bool()>& done, int seconds = 60) {
        // The condition is checked before each frame, so one that already holds costs no frame. A
        // timeout returns false, and the caller's ASSERT_TRUE then prints the server log.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step(1.0f / 60);
            // The short sleep gives the threads that fetch and unpack time to finish between
            // frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // As at the next start: the store reads its file again.
    void restart_settings() {
        // Unlike the settings fixture's restart, the control bindings are not reloaded here. These
        // tests only need the stored flags and choices read back from the file.
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
    }

    // Whole frames of the director: actions, updates and scene changes.
    void step(float seconds) {
        // Runs whole frames of a sixtieth until the time is used up, rounding to the nearest
        // frame. step(0.1) runs frames while k/60 + 1/120 < 0.1, that is k = 0 to 5, so six
        // frames. step(1/60) runs exactly one. step(0.5) runs thirty.
        for (float done = 0; done + 1.0f / 120 < seconds; done += 1.0f / 60) {
            director->drawScene(1.0f / 60);
            // Releases what the frame autoreleased, so objects dropped by a scene are freed before
            // the next frame runs.
            q2d::CCPoolManager::sharedPoolManager()->getCurrentPool()->clear();
        }
    }

    // Assumes the layer under test is the scene's first child.
    template <typename LAYER>
    LAYER* running() {
        q2d::CCScene* scene = director->getRunningScene();
        // A null result here, or from the cast below, lets callers wait with step_until until a
        // scene of the wanted type runs.
        if (scene == nullptr || scene->getChildren() == nullptr || scene->getChildren()->count() == 0) return nullptr;
        return dynamic_cast<LAYER*>(scene->getChildren()->objectAtIndex(0));
    }

    // A menu button's centre on the screen.
    void press(UI_SCENE& host, UI_BUTTON* button) {
        // Fails the test, and leaves this helper, when the scene has no such button.
        ASSERT_NE(button, nullptr);
        // The tap goes to the origin of the rect that ui_item_layout_rect gives for the button.
        const q2d::CCRect r = ui_item_layout_rect(host, *button);
        tap(r.origin.x, r.origin.y);
    }

    // The popup button whose title is the text.
    // A popup that has closed has no panel, and so neither.
    static q2d::extension::CCControlButton* popup_button(UI_POPUP& popup, const std::string& title) {
        // Looks only at the panel's direct children. It matches the title exactly and case for
        // case, which is why callers pass the upper-case form of a text, and it returns the first
        // match.
        if (popup.get_panel() == nullptr) return nullptr;
        q2d::CCArray* children = popup.get_panel()->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            auto* button = dynamic_cast<q2d::extension::CCControlButton*>(children->objectAtIndex(i));
            // Skips children that are not buttons, or whose title label is missing or is not a
            // CCLabelTTF.
            if (button == nullptr || button->getTitleLabel() == nullptr) continue;
            auto* label = dynamic_cast<q2d::CCLabelTTF*>(button->getTitleLabel());
            if (label != nullptr && title == label->getString()) return button;
        }
        return nullptr;
    }
    // Matches a label's whole string exactly. A message of several parts must be given whole, as
    // the offline test does with its two texts joined by empty lines.
    static bool popup_shows(UI_POPUP& popup, const std::string& text) {
        if (popup.get_panel() == nullptr) return false;
        q2d::CCArray* children = popup.get_panel()->getChildren();
        for (unsigned i = 0; children != nullptr && i < children->count(); ++i) {
            auto* label = dynamic_cast<q2d::CCLabelTTF*>(children->objectAtIndex(i));
            if (label != nullptr && text == label->getString()) return true;
        }
        return false;
    }
    // A button's position is in its parent's space, so it goes through the parent to world space
    // before the tap.
    void press_popup(UI_POPUP& popup, const std::string& title) {
        q2d::extension::CCControlButton* button = popup_button(popup, title);
        ASSERT_NE(button, nullptr) << title;
        const q2d::CCPoint centre = button->getParent()->convertToWorldSpace(button->getPosition());
        tap(centre.x, centre.y);
    }

    // A shown button with this text anywhere in the running scene (a popup's), pressed after its
    // pop-in.
    void press_shown(const std::string& text) {
        // Half a second lets the popup finish appearing before its label is looked up and tapped.
        step(0.5f);
        q2d::CCLabelTTF* label = frontend_test::find_shown_label(director->getRunningScene(), text);
        ASSERT_NE(label, nullptr) << "no button " << text;
        // The tap goes to the label's centre in world space. A title sits within its button, so
        // the tap lands on the button.
        const q2d::CCPoint at = frontend_test::world_centre(label);
        tap(at.x, at.y);
    }

    // A way out of a scene: how the player opens it and the scene it leads to.
    struct DOOR {
        // Shown through SCOPED_TRACE, so a failure names the door.
        std::string name;
        // Must leave the running scene as it was if the door fails, since the walk goes on to the
        // next door.
        std::function<void()> open;
        std::function<bool()> arrived;
    };
    // Opens each door from the running scene, waits for the scene it leads to, and comes back by
    // that scene's back button.
    void walk_doors(const std::vector<DOOR>& doors) {
        // The layer the walk starts from. Each return must bring back this very object, not a new
        // scene of the same type.
        auto* from = running<UI_SCENE>();
        ASSERT_NE(from, nullptr);
        for (const DOOR& door : doors) {
            SCOPED_TRACE(door.name);
            door.open();
            // Waits in wall time, since some doors, such as the graphics one, wait for the server
            // first.
            ASSERT_TRUE(step_until(door.arrived));
            auto* scene = running<UI_SCENE>();
            ASSERT_NE(scene, nullptr);
            // A few frames (six at a sixtieth) let the arrived scene settle before its back button
            // is pressed.
            step(0.1f);
            press(*scene, scene->get_back_button());
            // Compares the layer object itself, so the walk passes only if going back restores the
            // scene it came from.
            ASSERT_TRUE(step_until([&] { return running<UI_SCENE>() == from; }));
        }
    }
    // A condition that holds once the running scene's first child is a LAYER. It is used as a
    // door's arrival test.
    template <typename LAYER>
    std::function<bool()> arrives_at() {
        return [this] { return running<LAYER>() != nullptr; };
    }

    // The popup button of the view manager's message, pressed.
    void acknowledge_view_manager_popup() {
        // The view manager keeps its own popup, separate from the scene's, for its messages about
        // the list and downloads.
        std::shared_ptr<UI_POPUP> popup = VIEW_MANAGER::instance()->popup();
        ASSERT_NE(popup, nullptr);
        // Half a second lets the popup finish appearing, so its button is where it will be tapped.
        step(0.5f);
        press_popup(*popup, ui_text_upper(90));
    }

    // Shared by every test of the suite and by the online suite derived from it.
    static PACK_SERVER* server;
    // A fresh set of markers for each test, since SetUp hands its address to the start-up hooks.
    MARKER_GAME_HOOKS game_hooks;
};

PACK_SERVER* StartFlowTest::server = nullptr;

// --- the texts of the info pages -----------------------------------------------------------------

std::vector<std::string> headings(const std::vector<INFO_PAGE_LINE>& lines) {
    std::vector<std::string> found;
    for (const INFO_PAGE_LINE& line : lines)
        if (line.size == 40) found.push_back(line.text);
    return found;
}

// Returns the index of the first line that matches both size and text, or -1 when none does.
int index_of(const std::vector<INFO_PAGE_LINE>& lines, float size, const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].size == size && lines[i].text == text) return int(i);
    return -1;
}

TEST(InfoPageTexts, LinesAreHeadingsSpacersOrTextWithTheSupportAddressFilledIn) {
    // Covers a heading ended by \r\n, a spacer line, a line with # inside it, an empty line, and a
    // marker filled from the build's own address.
    const std::vector<INFO_PAGE_LINE> lines = info_page_lines("# TITLE\r\n~\nplain # not a heading\n\nmail {SUPPORT_EMAIL}.\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size, 40);
    // The \r of the \r\n line end does not reach the heading's text.
    EXPECT_EQ(lines[0].text, "TITLE");
    // A line of a single ~ becomes a spacer of size 10 with no text.
    EXPECT_EQ(lines[1].size, 10);
    EXPECT_EQ(lines[1].text, "");
    // Only a # at the start makes a heading. Later in a line it stays text of size 30.
    EXPECT_EQ(lines[2].size, 30);
    EXPECT_EQ(lines[2].text, "plain # not a heading");
    // An empty line stays an ordinary line of size 30 with no text, unlike the spacer.
    EXPECT_EQ(lines[3].size, 30);
    EXPECT_EQ(lines[3].text, "");
    // Without a second argument, the marker is filled with the build's support address.
    EXPECT_EQ(lines[4].text, std::string("mail ") + support_email_address() + ".");
    // With an address the marker shows it; without one, its text for that case or nothing: never
    // an invented address.
    const char* marked = "{SUPPORT_EMAIL}\n{SUPPORT_EMAIL|ask the shop}\nto {SUPPORT_EMAIL} now";
    // Both marker forms take a given address, at the start of a line or in the middle.
    const std::vector<INFO_PAGE_LINE> with = info_page_lines(marked, "help@example.org");
    ASSERT_EQ(with.size(), 3u);
    EXPECT_EQ(with[0].text, "help@example.org");
    EXPECT_EQ(with[1].text, "help@example.org");
    EXPECT_EQ(with[2].text, "to help@example.org now");
    // With an empty address, the plain marker leaves nothing. The form with a bar gives its text
    // after the bar.
    const std::vector<INFO_PAGE_LINE> without = info_page_lines(marked, "");
    ASSERT_EQ(without.size(), 3u);
    EXPECT_EQ(without[0].text, "");
    EXPECT_EQ(without[1].text, "ask the shop");
    // The spaces on each side of the removed marker both stay, so two spaces remain.
    EXPECT_EQ(without[2].text, "to  now");
    // A marker without its closing brace is not a marker and stays as written.
    EXPECT_EQ(info_page_lines("{SUPPORT_EMAIL|unclosed", "a@b.org")[0].text, "{SUPPORT_EMAIL|unclosed");
    // The last line needs no line break.
    EXPECT_EQ(info_page_lines("a\nb").size(), 2u);
    // Empty text gives no lines at all, not one empty line.
    EXPECT_TRUE(info_page_lines("").empty());
}

TEST(InfoPageTexts, HelpHasSupportStoryAndRulesInSeventyFourLines) {
    // Checks the help page's shape: three sections, each heading followed by an empty line, and
    // the feature list at the end.
    const std::vector<INFO_PAGE_LINE> lines = info_page_lines(INFO_PAGE_TEXT_help);
    ASSERT_EQ(lines.size(), 74u);
    EXPECT_EQ(headings(lines), (std::vector<std::string>{"SUPPORT", "STORY", "RULES"}));
    // The help page has no spacers: every line is a heading or ordinary text.
    for (const INFO_PAGE_LINE& line : lines) EXPECT_TRUE(line.size == 40 || line.size == 30) << line.text;
    // SUPPORT: the address, then two empty lines; each heading is followed by an empty line.
    EXPECT_EQ(lines[1].text, "");
    if (*support_email_address() != '\0') {
        EXPECT_EQ(lines[2].text, support_email_address());
    } else {
        EXPECT_EQ(lines[2].text.find('@'), std::string::npos) << "no address where the build names none";
        EXPECT_FALSE(lines[2].text.empty()) << "the line still helps";
    }
    EXPECT_EQ(lines[3].text, "");
    EXPECT_EQ(lines[4].text, "");
    // The story heading is the sixth line: heading, empty line, address line, two empty lines,
    // then the story heading at index 5.
    const int story = index_of(lines, 40, "STORY");
    const int rules = index_of(lines, 40, "RULES");
    EXPECT_EQ(story, 5);
    EXPECT_EQ(lines[story + 1].text, "");
    // Story lines are those between the story heading's empty line and the rules heading. With
    // story at 5 and rules at 36, that is 36 - 5 - 2 = 29.
    EXPECT_EQ(rules - story - 2, 29) << "story lines";
    EXPECT_EQ(lines[rules + 1].text, "");
    // Rules lines are those after the rules heading and its empty line: 74 - 36 - 2 = 36.
    EXPECT_EQ(int(lines.size()) - rules - 2, 36) << "rules lines";
    // One paragraph per feature, each opening with its name in capitals and a colon.
    std::vector<std::string> features;
    // A feature paragraph starts at a non-empty line after an empty one. Its name is the text
    // before the first colon, or the whole line if there is none.
    for (size_t i = rules + 2; i < lines.size(); ++i) {
        if (!lines[i].text.empty() && lines[i - 1].text.empty())
            features.push_back(lines[i].text.substr(0, lines[i].text.find(':')));
    }
    EXPECT_EQ(features, (std::vector<std::string>{"TIME MACHINE FRENZY", "TIME TRAVEL", "EXPLORATIONS",
                                                  "SOUVENIR QUICKSHOT", "MAGNO-SAVE", "VORLASKIN! FRENZY"}));
}

TEST(InfoPageTexts, CreditsHaveANoticeAndNineSectionsInFourHundredAndTwentySixLines) {
    // Checks the credits' shape: two heading lines and a notice, then nine sections spaced by one
    // or two empty lines, with each required notice present.
    const std::vector<INFO_PAGE_LINE> lines = info_page_lines(INFO_PAGE_TEXT_credits);
    ASSERT_EQ(lines.size(), 426u);
    EXPECT_EQ(lines[0].size, 40);
    EXPECT_EQ(lines[1].size, 40);
    EXPECT_EQ(lines[2].size, 30);
    EXPECT_FALSE(lines[2].text.empty());
    EXPECT_EQ(lines[3].text, "");
    EXPECT_EQ(lines[4].text, "");
    int sections = 0;
    // Sections are counted from the sixth line, after the two headings, the notice and its two
    // empty lines.
    for (size_t i = 5; i < lines.size(); ++i) {
        if (lines[i].size != 40) continue;
        ++sections;
        // One or two empty ordinary lines before every heading after the first.
        if (sections > 1) {
            // The line just before each later heading must be an empty ordinary line.
            EXPECT_TRUE(lines[i - 1].size == 30 && lines[i - 1].text.empty()) << lines[i].text;
            // Two empty lines before a heading are allowed, but three are not.
            const bool two = lines[i - 2].size == 30 && lines[i - 2].text.empty();
            EXPECT_FALSE(two && lines[i - 3].size == 30 && lines[i - 3].text.empty()) << lines[i].text;
        }
    }
    EXPECT_EQ(sections, 9);
    for (const INFO_PAGE_LINE& line : lines) {
        // Any spacer the credits use must carry no text.
        if (line.size == 10) {
            EXPECT_EQ(line.text, "");
        }
    }
    // The notices of what the game uses, the menu font's licence among them.
    std::string all;
    // Lines are joined with newlines, so each notice must appear whole within a single line's
    // text.
    for (const INFO_PAGE_LINE& line : lines) all += line.text + "\n";
    for (const char* notice : {"Oswald Project Authors", "SIL OPEN FONT LICENSE", "Sam Lantinga", "zlib", "libpng",
                               "FreeType Project", "Daniel Stenberg", "Boost Software License", "Omar Cornut"})
        EXPECT_NE(all.find(notice), std::string::npos) << notice;
}

TEST(InfoPageTexts, TermsHaveTheirTextAndTheSupportAddressInFiftyTwoLines) {
    // Checks the terms' shape: a heading, its empty line, 44 lines of text, two empty lines, and a
    // support section.
    const std::vector<INFO_PAGE_LINE> lines = info_page_lines(INFO_PAGE_TEXT_terms);
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[0].size, 40);
    EXPECT_EQ(lines[1].text, "");
    for (int i = 2; i < 46; ++i) EXPECT_EQ(lines[i].size, 30) << i;
    EXPECT_FALSE(lines[2].text.empty());
    EXPECT_FALSE(lines[45].text.empty());
    EXPECT_EQ(lines[46].text, "");
    EXPECT_EQ(lines[47].text, "");
    EXPECT_EQ(lines[48].size, 40);
    EXPECT_EQ(lines[48].text, "SUPPORT");
    EXPECT_EQ(lines[49].text, "");
    if (*support_email_address() != '\0') EXPECT_EQ(lines[50].text, support_email_address());
    else EXPECT_EQ(lines[50].text.find('@'), std::string::npos) << "no address where the build names none";
    EXPECT_EQ(lines[51].text, "");
}

// --- scenes --------------------------------------------------------------------------------------

TEST_F(StartFlowTest, TheFirstLaunchOpensTheWelcomeSceneAndAStoredAccountTheMainMenu) {
    // The first scene depends only on whether an account email is stored. Setting one gives the
    // main menu, and setting it back to empty gives the welcome scene again.
    EXPECT_EQ(AppDelegate::choose_first_scene(), AppDelegate::FIRST_SCENE::WELCOME);
    GAME_CONFIG::set_licence_email(STRING("player@example.org"));
    EXPECT_EQ(AppDelegate::choose_first_scene(), AppDelegate::FIRST_SCENE::MAIN_MENU);
    GAME_CONFIG::set_licence_email(STRING(""));
    EXPECT_EQ(AppDelegate::choose_first_scene(), AppDelegate::FIRST_SCENE::WELCOME);

    // The welcome scene is made through the front-end hooks, as the program's start-up makes it.
    director->runWithScene(startup_hooks().frontend->create_welcome_scene());
    step(0.1f);
    WELCOME_SCENE* welcome = running<WELCOME_SCENE>();
    ASSERT_NE(welcome, nullptr);
    // The guest button carries text 77 in capitals.
    EXPECT_EQ(welcome->get_guest_button()->get_label()->getString(), ui_text_upper(77));
    screenshot(director->getRunningScene(), "welcome.png");
}

TEST_F(StartFlowTest, PlayAsGuestExplainsOnceThenGoesStraightToTheMainMenu) {
    // An installed pack keeps the main menu reached below from starting a download.
    install_pack();
    director->runWithScene(WELCOME_SCENE::create_scene());
    step(0.1f);
    WELCOME_SCENE* welcome = running<WELCOME_SCENE>();
    ASSERT_NE(welcome, nullptr);
    press(*welcome, welcome->get_guest_button());
    ASSERT_NE(welcome->get_popup(), nullptr);
    // The flag is set as soon as the popup opens, before the player answers it.
    EXPECT_TRUE(GAME_CONFIG::get_have_shown_create_profile_popup());
    step(0.6f);
    // The popup has no timeout: after 0.6 seconds the welcome scene is still running.
    EXPECT_EQ(running<WELCOME_SCENE>(), welcome) << "the popup waits for the player";
    screenshot(director->getRunningScene(), "welcome-guest-popup.png");
    // The popup's button titled with text 78 goes on. The following second lets the change of
    // scene finish.
    press_popup(*welcome->get_popup(), ui_text_upper(78));
    step(1.0f);
    ASSERT_NE(running<MAIN_MENU_SCENE>(), nullptr);

    // The next launch: no popup, straight on.
    restart_settings();
    director->replaceScene(WELCOME_SCENE::create_scene());
    step(0.1f);
    welcome = running<WELCOME_SCENE>();
    ASSERT_NE(welcome, nullptr);
    press(*welcome, welcome->get_guest_button());
    // The second press shows no popup and goes straight to the menu within 0.1 seconds.
    EXPECT_EQ(welcome->get_popup(), nullptr);
    step(0.1f);
    EXPECT_NE(running<MAIN_MENU_SCENE>(), nullptr);
}

TEST_F(StartFlowTest, TheFirstEntryOfTheMainMenuDownloadsAndInstallsTheRecommendedPack) {
    // A chosen pack name without the first-run preset: the menu's first entry must still fetch and
    // install it.
    GAME_CONFIG::set_current_view_resolution_name(STRING(kPack));
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    // A single frame is enough for the entry to start the fetch, before any reply can come.
    step(1.0f / 60);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // The preset is marked set during the entry itself, so a later entry fetches nothing.
    EXPECT_TRUE(GAME_CONFIG::get_default_graphics_detail_preset_has_been_set());
    EXPECT_NE(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_IDLE);
    EXPECT_NE(VIEW_MANAGER::instance()->popup(), nullptr) << "the player sees the list being fetched";
    screenshot(director->getRunningScene(), "main-menu-connecting.png");
    // Waits in wall time until the fetch and install end. On a timeout it prints what the server
    // was asked.
    ASSERT_TRUE(step_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }))
        << server->requests();
    EXPECT_EQ(std::string(GAME_CONFIG::get_current_view_resolution_name().c_str()), kPack);
    EXPECT_TRUE(pack_installed("low", kPack));
    // The single entry of the zip is unpacked into the pack's folder.
    EXPECT_EQ(read_file(views_folder() + "/low/" + kPack + "/table.txt"), "the table");
    EXPECT_TRUE(is_current_view_resolution_installed());
    // Installing does not start the game; only Play does.
    EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu) << "no game without Play";
    const std::string asked = server->requests();
    // The server log must show both the view list and the low pack's zip being asked for.
    EXPECT_NE(asked.find("GET /sorvane/gfx/vorlaskin/resolution_data3.json"), std::string::npos) << asked;
    EXPECT_NE(asked.find(std::string("GET /sorvane/gfx/vorlaskin/low/") + kPack + ".zip"), std::string::npos);
    step(0.5f);
    screenshot(director->getRunningScene(), "main-menu.png");
}

// The main menu's pictures join into one: at a wide, a common and a squarer window nothing of the
// clear colour shows through anywhere (the top bar is a picture too).
TEST_F(StartFlowTest, TheMainMenuPaintsEveryPixelAtEveryWindowShape) {
    install_pack();
    const struct {
        int width, height;
    } shapes[] = {{1920, 1080}, {1280, 1024}, {2560, 1080}};
    for (const auto& shape : shapes) {
        SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
        // The window is resized before the new menu is made, so the menu lays itself out for this
        // shape.
        resize(float(shape.width), float(shape.height));
        director->replaceScene(MAIN_MENU_SCENE::create_scene());
        step(0.1f);
        ASSERT_NE(running<MAIN_MENU_SCENE>(), nullptr);
        // Draws the scene into an off-screen target cleared to opaque black, so any place the
        // scene leaves unpainted stays black.
        q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(shape.width, shape.height);
        ASSERT_NE(target, nullptr);
        target->beginWithClear(0, 0, 0, 1);
        director->getRunningScene()->visit();
        target->end();
        q2d::CCImage* image = target->newCCImage(false);
        ASSERT_NE(image, nullptr);
        const unsigned char* rgba = image->getData();
        long unpainted = 0, first = -1;
        // A pixel counts as unpainted when its red, green and blue are all zero, so black painted
        // by the scene would count too.
        for (long i = 0; i < long(shape.width) * shape.height; ++i) {
            if (rgba[i * 4] == 0 && rgba[i * 4 + 1] == 0 && rgba[i * 4 + 2] == 0) {
                if (first < 0) first = i;
                ++unpainted;
            }
        }
        image->release();
        // The first unpainted index becomes a column and a row. With width 1920, index 3845 is x
        // 5, y 2.
        EXPECT_EQ(unpainted, 0) << "first at x " << first % shape.width << ", y " << first / shape.width << " from the bottom";
        screenshot(director->getRunningScene(), ("main-menu-" + std::to_string(shape.width) + "x" + std::to_string(shape.height) + ".png").c_str());
    }
}

TEST_F(StartFlowTest, TheMainMenuNamesThePlayerAndKeepsAChosenPack) {
    install_pack();
    // The log's size now. With an installed pack the menu must add nothing to it.
    const size_t asked = server->requests().size();
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_IDLE);
    // Without an account, the player is named Guest, and the two buttons show texts 65 and 75.
    EXPECT_EQ(std::string(menu->get_user_name_label()->getString()), "Guest");
    EXPECT_EQ(menu->get_account_button()->get_label()->getString(), ui_text_upper(65));
    EXPECT_EQ(menu->get_leaderboards_button()->get_label()->getString(), ui_text_upper(75));

    // A stored account changes the name and the buttons' texts in a new menu, while the chosen
    // pack stays.
    GAME_CONFIG::set_licence_email(STRING("player@example.org"));
    GAME_CONFIG::set_licence_username(STRING("Flipper Ace"));
    director->replaceScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(std::string(GAME_CONFIG::get_current_view_resolution_name().c_str()), kPack);
    EXPECT_EQ(std::string(menu->get_user_name_label()->getString()), "Flipper Ace");
    EXPECT_EQ(menu->get_account_button()->get_label()->getString(), ui_text_upper(70));
    EXPECT_EQ(menu->get_leaderboards_button()->get_label()->getString(), ui_text_upper(71));
    step(0.5f);
    // The log has not grown half a second after entry, so no request was sent.
    EXPECT_EQ(server->requests().size(), asked) << "nothing fetched for an installed pack";
}

TEST_F(StartFlowTest, WithoutADownloadServerTheFirstEntrySaysSoAndTheMenuStays) {
    ::setenv("QUORVEX_DOWNLOAD_SERVER", "http://127.0.0.1:1", 1);
    // No pack is installed and the preset is not set, so this first entry tries to fetch the list
    // from the unreachable address.
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // The view manager's popup gets its button with text 90 only once the failure is known. Until
    // then it shows the fetch.
    ASSERT_TRUE(step_until([&] {
        std::shared_ptr<UI_POPUP> popup = VIEW_MANAGER::instance()->popup();
        return popup != nullptr && popup_button(*popup, ui_text_upper(90)) != nullptr;
    }));
    // The failure's message is text 251.
    EXPECT_TRUE(popup_shows(*VIEW_MANAGER::instance()->popup(), ui_text(251)));
    screenshot(director->getRunningScene(), "main-menu-no-server.png");
    acknowledge_view_manager_popup();
    // Acknowledging the message brings the menu back to idle with no game scene made.
    ASSERT_TRUE(step_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }));
    step(0.5f);
    EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu);
    EXPECT_EQ(game_hooks.made, 0);
}

TEST_F(StartFlowTest, PlayDownloadsAMissingPackThenStartsTheGameAndAfterAFailureStaysInTheMenu) {
    // With the preset set, entry fetches nothing, so only Play reaches the server.
    GAME_CONFIG::set_default_graphics_detail_preset_has_been_set(true);
    // The medium view's pack is listed but cannot be had.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_MEDIUM);
    // The medium view's listed pack, which the server does not have.
    GAME_CONFIG::set_current_view_resolution_name(STRING(kMissingPack));
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_IDLE) << "a chosen pack is not fetched on entry";
    press(*menu, menu->get_play_button());
    // The list is not known yet, so Play first fetches it.
    EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_LIST_FOR_PLAY);
    ASSERT_TRUE(step_until([&] {
        std::shared_ptr<UI_POPUP> popup = VIEW_MANAGER::instance()->popup();
        return popup != nullptr && popup_button(*popup, ui_text_upper(90)) != nullptr;
    })) << server->requests();
    // The failure comes while downloading, after the list arrived, so the play state has moved on
    // to the download.
    EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_DOWNLOAD_FOR_PLAY);
    screenshot(director->getRunningScene(), "main-menu-download-failed.png");
    acknowledge_view_manager_popup();
    ASSERT_TRUE(step_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }));
    step(0.5f);
    EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu);
    EXPECT_EQ(game_hooks.made, 0);
    // A failed download leaves no installed marker.
    EXPECT_FALSE(pack_installed("medium", kMissingPack));

    // Back to the low view, whose pack is chosen but not installed; the list is known now, so
    // Play downloads at once and then starts the game.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW);
    GAME_CONFIG::set_current_view_resolution_name(STRING(kPack));
    press(*menu, menu->get_play_button());
    // With the list known from the first press, this press goes straight to the download.
    EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_DOWNLOAD_FOR_PLAY);
    // A single press is enough: download, install, then the game scene through the marker hooks.
    ASSERT_TRUE(step_until([&] { return game_hooks.made == 1; })) << server->requests();
    EXPECT_TRUE(pack_installed("low", kPack));
    // The running scene is the one the marker hooks made.
    EXPECT_EQ(director->getRunningScene(), game_hooks.scene);
}

// A view the server offers nothing for: Play says why (it did nothing before), and the menu stays.
TEST_F(StartFlowTest, PlayWithAViewTheServerOffersNothingForSaysWhy) {
    GAME_CONFIG::set_default_graphics_detail_preset_has_been_set(true);
    // A view the suite's server lists nothing for.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_HIGH);
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // Entry may still load the list, but the menu itself asks nothing.
    ASSERT_TRUE(step_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }));
    EXPECT_EQ(menu->get_popup(), nullptr) << "entering the menu asks nothing";
    step(0.5f);  // the list's popup closes
    // Two presses, so the message is shown on every Play, not only on the first.
    for (int press_count = 0; press_count < 2; ++press_count) {
        press(*menu, menu->get_play_button());
        ASSERT_TRUE(step_until([&] {
            return menu->get_popup() != nullptr && popup_button(*menu->get_popup(), ui_text_upper(90)) != nullptr;
        })) << server->requests();
        // The message is text 274 and is shown by the menu's own popup, not the view manager's.
        EXPECT_TRUE(popup_shows(*menu->get_popup(), ui_text(274)));
        // The menu is already idle while the message is up, so dismissing it starts nothing.
        EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_IDLE);
        if (press_count == 0) screenshot(director->getRunningScene(), "main-menu-view-not-offered.png");
        step(0.5f);
        press_popup(*menu->get_popup(), ui_text_upper(90));
        step(0.5f);
    }
    EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu);
    EXPECT_EQ(game_hooks.made, 0);
}

// A view the project's download server draws on demand (a stand-in generator), chosen while
// another view's pack is installed: entering the main menu fetches nothing; the first Play fetches
// the pack, waiting with the progress shown while it is drawn, and goes on to the table with that one
// press. A Play cancelled while the server draws stays in the menu with nothing installed.
TEST_F(StartFlowTest, AFirstPlayOfAViewTheServerDrawsWaitsForItThenGoesToTheTable) {
    // A server of its own, with its own folder, that draws packs on request instead of serving
    // ready-made ones.
    quorvex_test::TempDir packs;
    quorvex_test::ServerProcess drawing_server;
    // Each drawing takes some five seconds: time to see the wait, and to cancel it.
    ::setenv("STAND_IN_TABLEART_STEP", "1", 1);
    // The pack name checked below, 64_64_256, is the one this server yields with these arguments.
    const bool started = drawing_server.start({"python3", QUORVEX_PACK_SERVER, "--packs", packs.path(), "--port-file",
                                               packs.file("port"), "--draw", QUORVEX_STAND_IN_TABLEART, "--layout",
                                               "layout", "--art", "art", "--drawn", packs.file("drawn"), "--height",
                                               "64"},
                                              packs.file("server"), packs.file("port"), 60.0);
    ::unsetenv("STAND_IN_TABLEART_STEP");
    ASSERT_TRUE(started);
    ::setenv("QUORVEX_DOWNLOAD_SERVER", ("http://127.0.0.1:" + std::to_string(drawing_server.port())).c_str(), 1);
    // The low view's pack installed, so another view is already playable.
    install_pack();

    struct CASE {
        GAME_CONFIG::TABLE_VIEW view;
        const char* name;
        bool cancel;
    };
    // The first view's Play is cancelled; the second runs to the table.
    const CASE cases[] = {{GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, "medium_with_backbox", true},
                          {GAME_CONFIG::TABLE_VIEW_HIGH, "high", false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // As on the way back from choosing the view in the settings.
        GAME_CONFIG::set_graphics_table_view(c.view);
        // A new menu picks up the view just chosen.
        director->replaceScene(MAIN_MENU_SCENE::create_scene());
        step(0.5f);
        MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
        ASSERT_NE(menu, nullptr);
        // Entry fetches nothing for a chosen view that is not installed.
        EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_IDLE) << "nothing fetched on entry";
        EXPECT_EQ(VIEW_MANAGER::instance()->popup(), nullptr);

        press(*menu, menu->get_play_button());
        // Waits until the view manager reports that it waits for the server to finish drawing. On
        // a timeout it prints the drawing server's log.
        ASSERT_TRUE(step_until([&] { return VIEW_MANAGER::instance()->is_waiting_for_server(); }))
            << read_file(packs.file("server.err"));
        EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_DOWNLOAD_FOR_PLAY);
        if (c.cancel) {
            std::shared_ptr<UI_POPUP> popup = VIEW_MANAGER::instance()->popup();
            ASSERT_NE(popup, nullptr);
            step(0.3f);
            // The popup's button with text 91 cancels, after 0.3 seconds of appearing.
            press_popup(*popup, ui_text_upper(91));
            ASSERT_TRUE(step_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }));
            step(0.5f);
            EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu);
            // Cancelling leaves no view-manager popup behind.
            EXPECT_EQ(VIEW_MANAGER::instance()->popup(), nullptr);
            EXPECT_EQ(game_hooks.made, 0);
            // Nothing is installed for the cancelled view.
            EXPECT_FALSE(pack_installed(c.name, "64_64_256"));
            continue;
        }
        // One press: no second Play.
        ASSERT_TRUE(step_until([&] { return game_hooks.made == 1; })) << read_file(packs.file("server.err"));
        EXPECT_TRUE(pack_installed(c.name, "64_64_256"));
        EXPECT_EQ(director->getRunningScene(), game_hooks.scene);
    }
}

// Offline with the chosen view's pack missing and another view's installed: each Play says the
// server cannot be reached and names the view that plays; that view then plays.
TEST_F(StartFlowTest, OfflineAMissingViewsMessageNamesTheInstalledView) {
    ::setenv("QUORVEX_DOWNLOAD_SERVER", "http://127.0.0.1:1", 1);
    // The low pack installed, while the view chosen next has none.
    install_pack();
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX);
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.5f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // The message is text 251, an empty line, then text 276 filled with the name of the installed
    // view.
    const std::string expected = std::string(ui_text(251)) + "\n\n" + ui_text_format(276, "LOW");
    // Two presses, so every Play repeats the message and none of them starts the game.
    for (int press_count = 0; press_count < 2; ++press_count) {
        SCOPED_TRACE(press_count);
        press(*menu, menu->get_play_button());
        ASSERT_TRUE(step_until([&] {
            std::shared_ptr<UI_POPUP> popup = VIEW_MANAGER::instance()->popup();
            return popup != nullptr && popup_button(*popup, ui_text_upper(90)) != nullptr;
        }));
        // The whole message must be one label's text.
        EXPECT_TRUE(popup_shows(*VIEW_MANAGER::instance()->popup(), expected));
        if (press_count == 0) {
            step(0.5f);
            screenshot(director->getRunningScene(), "main-menu-offline-names-installed-view.png");
        }
        acknowledge_view_manager_popup();
        ASSERT_TRUE(step_until([&] { return menu->get_play_state() == MAIN_MENU_SCENE::PLAY_STATE_IDLE; }));
        step(0.5f);
    }
    // No game scene was made while the chosen view was missing.
    EXPECT_EQ(game_hooks.made, 0);

    // The view it names plays.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW);
    // The view the message named plays offline, since its pack is installed.
    press(*menu, menu->get_play_button());
    ASSERT_TRUE(step_until([&] { return game_hooks.made == 1; }));
}

// The pack installed beside the program and no download server: a first run plays at once.
TEST_F(StartFlowTest, AnInstalledPackPlaysWithoutADownloadServerFromTheFirstRun) {
    ::setenv("QUORVEX_DOWNLOAD_SERVER", "http://127.0.0.1:1", 1);
    // The marker is written by hand, without install_pack, so neither the preset nor a pack name
    // is stored.
    fs::create_directories(views_folder() + "/low/" + kPack);
    std::ofstream(views_folder() + "/low/" + kPack + "/installed").close();
    // A new view manager sees the marker just written.
    VIEW_MANAGER::destroy_instance();
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.5f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_play_state(), MAIN_MENU_SCENE::PLAY_STATE_IDLE);
    // No popup shows: the installed pack was enough, and no server was asked.
    EXPECT_EQ(VIEW_MANAGER::instance()->popup(), nullptr) << "no server was asked";
    // Entry stored the installed pack as the current one.
    EXPECT_EQ(std::string(GAME_CONFIG::get_current_view_resolution_name().c_str()), kPack);

    // A settings folder whose stored choice was cleared plays the installed pack too.
    GAME_CONFIG::set_current_view_resolution_name(STRING(""));
    press(*menu, menu->get_play_button());
    // Play with the stored name cleared still makes the game scene.
    ASSERT_TRUE(step_until([&] { return game_hooks.made == 1; }));
    // Play also stores the installed pack's name again.
    EXPECT_EQ(std::string(GAME_CONFIG::get_current_view_resolution_name().c_str()), kPack);
}

TEST_F(StartFlowTest, TheSettingsHubMovesTheHighlightToTheChosenViewAtOnce) {
    // A view that no hub button stands for, so no button shows the picture.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_LOW_WITH_BACKBOX);
    director->runWithScene(SETTINGS_SCENE::create_scene());
    step(0.1f);
    SETTINGS_SCENE* hub = running<SETTINGS_SCENE>();
    ASSERT_NE(hub, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(hub->get_view_button(i)->has_icon()) << "view 0 has no picture";

    struct CASE {
        int button;
        GAME_CONFIG::TABLE_VIEW view;
    };
    // The presses go in a mixed order, so each one moves the highlight away from a different
    // button.
    const CASE cases[] = {{3, GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX},
                          {1, GAME_CONFIG::TABLE_VIEW_MEDIUM},
                          {4, GAME_CONFIG::TABLE_VIEW_HIGH},
                          {2, GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX},
                          {0, GAME_CONFIG::TABLE_VIEW_LOW}};
    for (const CASE& c : cases) {
        press(*hub, hub->get_view_button(c.button));
        EXPECT_EQ(GAME_CONFIG::get_graphics_table_view(), c.view) << c.button;
        // Only the pressed button shows the picture, right after the press with no frame stepped.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(hub->get_view_button(i)->has_icon(), i == c.button) << c.button;
    }
    screenshot(director->getRunningScene(), "settings.png");
    // A new hub shows the stored view.
    director->replaceScene(SETTINGS_SCENE::create_scene());
    step(0.1f);
    hub = running<SETTINGS_SCENE>();
    ASSERT_NE(hub, nullptr);
    EXPECT_TRUE(hub->get_view_button(0)->has_icon());
}

TEST_F(StartFlowTest, TheSettingsHubsDoorsLeadToTheSettingsScenesAndBack) {
    // An installed pack keeps the graphics scene from starting a download.
    install_pack();
    director->runWithScene(SETTINGS_SCENE::create_scene());
    step(0.1f);
    SETTINGS_SCENE* hub = running<SETTINGS_SCENE>();
    ASSERT_NE(hub, nullptr);
    // Builds a door from a hub button, named after the button's label, opened by pressing that
    // button.
    auto door = [&](UI_BUTTON* button, std::function<bool()> arrived) {
        return DOOR{button->get_label()->getString(), [this, hub, button] { press(*hub, button); }, arrived};
    };
    walk_doors({
        door(hub->get_audio_button(), arrives_at<AUDIO_SETTINGS_SCENE>()),
        door(hub->get_ball_button(), arrives_at<BALL_SETTINGS_SCENE>()),
        door(hub->get_controls_button(), arrives_at<CONTROL_SETTINGS_SCENE>()),
        // The list of packs is fetched first.
        door(hub->get_graphics_button(), arrives_at<GRAPHICS_SETTINGS_SCENE>()),
    });
    // The graphics door loaded the list before that scene opened.
    EXPECT_TRUE(VIEW_MANAGER::instance()->is_view_list_loaded());
}

TEST_F(StartFlowTest, TheWelcomeScenesDoorsOpenAccountCreationAndSignIn) {
    // An installed pack, so no download interferes with the scenes.
    install_pack();
    director->runWithScene(WELCOME_SCENE::create_scene());
    step(0.1f);
    WELCOME_SCENE* welcome = running<WELCOME_SCENE>();
    ASSERT_NE(welcome, nullptr);
    walk_doors({
        {"create account", [&] { press(*welcome, welcome->get_create_account_button()); },
         arrives_at<CREATE_ACCOUNT_SCENE>()},
        {"sign in", [&] { press(*welcome, welcome->get_sign_in_button()); },
         [&] {
             // Sign-in must arrive with both of its boxes empty.
             SIGN_IN_SCENE* sign_in = running<SIGN_IN_SCENE>();
             return sign_in != nullptr && std::string(sign_in->id_box()->getText()).empty() &&
                    std::string(sign_in->password_box()->getText()).empty();
         }},
        // The guest's explanation offers an account too.
        {"the guest popup's create account",
         [&] {
             // The guest popup shows on this press because the flag was reset for this test.
             press(*welcome, welcome->get_guest_button());
             ASSERT_NE(welcome->get_popup(), nullptr);
             step(0.6f);
             // The guest popup's button with text 65 opens account creation.
             press_popup(*welcome->get_popup(), ui_text_upper(65));
         },
         arrives_at<CREATE_ACCOUNT_SCENE>()},
    });

    // Account creation shows the terms page that the start-up hooks make, and back returns to it.
    press(*welcome, welcome->get_create_account_button());
    ASSERT_TRUE(step_until(arrives_at<CREATE_ACCOUNT_SCENE>()));
    CREATE_ACCOUNT_SCENE* create = running<CREATE_ACCOUNT_SCENE>();
    step(0.1f);
    // Filled in: with a field empty the popup asks for it instead of offering the terms.
    // Typed as a player types: a click into the box, the characters, a click away. The boxes are
    // Dear ImGui inputs.
    struct IMGUI_CONTEXT {
        IMGUI_CONTEXT() {
            ImGui::CreateContext();
            // A null file name keeps Dear ImGui from writing its settings file.
            ImGui::GetIO().IniFilename = nullptr;
            q2d::ccCreateImGuiRenderer();
        }
        ~IMGUI_CONTEXT() {
            q2d::ccImGuiDestroyDeviceObjects();
            ImGui::DestroyContext();
        }
    } imgui_context;
    // One Dear ImGui frame: the frame starts at the window's size, the scene's visit lays out the
    // boxes, then the frame is rendered.
    auto imgui_frame = [&] {
        q2d::ccEngineSeams().graphics.imguiNewFrame(view->getFrameSize(), 1.0f / 60.0f);
        director->getRunningScene()->visit();
        q2d::ccEngineSeams().graphics.imguiRender();
    };
    const std::pair<UI_TEXTBOX*, const char*> fields[] = {{create->email_box(), "new@example.com"},
                                                          {create->confirm_email_box(), "new@example.com"},
                                                          {create->user_id_box(), "newplayer"},
                                                          {create->password_box(), "secret99"}};
    for (const auto& [box, text] : fields) {
        // The box is given the textbox's maximum length before typing.
        box->setMaxLength(UI_TEXTBOX::MAX_LENGTH);
        auto* impl = static_cast<q2d::extension::CCEditBoxImplImGui*>(box->getImpl());
        ImGuiIO& io = ImGui::GetIO();
        // The first frame lets the box record where it was drawn, so the click can aim inside it.
        imgui_frame();
        const q2d::CCPoint corner = impl->getLastDrawnPosition();
        // The pointer goes 20 by 8 inside the box's corner. The next frame lets the box see it
        // over itself.
        io.MousePos = ImVec2(corner.x + 20.0f, corner.y + 8.0f);
        imgui_frame();
        // The press and the release are in separate frames, so Dear ImGui sees a click and gives
        // the box focus.
        io.MouseDown[0] = true;
        imgui_frame();
        io.MouseDown[0] = false;
        // The characters are queued with the release. Two frames let the box take them in.
        io.AddInputCharactersUTF8(text);
        imgui_frame();
        imgui_frame();
        // A click near the window's corner, away from the box, ends the edit.
        io.MousePos = ImVec2(2.0f, 2.0f);
        io.MouseDown[0] = true;
        imgui_frame();
        io.MouseDown[0] = false;
        imgui_frame();
        // The box must hold exactly what was typed before the next box is filled.
        ASSERT_STREQ(box->getText(), text);
    }
    press(*create, create->create_button());
    // With every field filled, the create button's popup offers the terms under text 68.
    press_shown(ui_text_upper(68));
    ASSERT_TRUE(step_until(arrives_at<TERMS_SCENE>()));
    screenshot(director->getRunningScene(), "welcome-create-account-terms.png");
    TERMS_SCENE* terms = running<TERMS_SCENE>();
    step(0.1f);
    press(*terms, terms->get_back_button());
    // Back from the terms returns to the same account-creation scene.
    ASSERT_TRUE(step_until([&] { return running<CREATE_ACCOUNT_SCENE>() == create; }));
}

TEST_F(StartFlowTest, AGuestsMainMenuOpensAccountCreationAndSignIn) {
    install_pack();
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // A guest's account door leads to account creation; the leaderboards door leads to sign-in.
    walk_doors({
        {"account", [&] { press(*menu, menu->get_account_button()); }, arrives_at<CREATE_ACCOUNT_SCENE>()},
        {"leaderboards", [&] { press(*menu, menu->get_leaderboards_button()); }, arrives_at<SIGN_IN_SCENE>()},
    });
}

TEST_F(StartFlowTest, HelpAndCreditsSwapPlacesAndBackLeavesToTheMainMenu) {
    install_pack();
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // The info button opens the help page.
    press(*menu, menu->get_info_button());
    step(0.1f);
    HOW_TO_SCENE* help = running<HOW_TO_SCENE>();
    ASSERT_NE(help, nullptr);
    // The content holds one child for each of the help page's 74 lines.
    EXPECT_EQ(help->get_content()->getChildrenCount(), 74u);
    // The help page's title is text 0, and its extra button text 12.
    EXPECT_EQ(std::string(help->get_title()->getString()), ui_text_upper(0));
    EXPECT_EQ(help->get_extra_button()->get_label()->getString(), ui_text_upper(12));
    // Heading lines are drawn at twice their size times the text scale.
    auto* heading = dynamic_cast<q2d::CCLabelTTF*>(help->get_content()->getChildren()->objectAtIndex(0));
    ASSERT_NE(heading, nullptr);
    // If layout_scale gave 60, the heading's size would be 2 × 40 × 60 / 120 = 40.
    EXPECT_FLOAT_EQ(heading->getFontSize(), 2 * 40 * help->layout_scale(0, 120) / 120);
    // Three seconds of frames before the picture is taken.
    step(3.0f);
    screenshot(director->getRunningScene(), "help.png");

    // The extra button swaps to the credits, which hold one child for each of their 426 lines.
    press(*help, help->get_extra_button());
    step(0.1f);
    CREDITS_SCENE* credits = running<CREDITS_SCENE>();
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(credits->get_content()->getChildrenCount(), 426u);
    EXPECT_EQ(credits->get_extra_button()->get_label()->getString(), ui_text_upper(13));
    step(3.0f);
    screenshot(director->getRunningScene(), "credits.png");

    // The credits' extra button swaps back to help.
    press(*credits, credits->get_extra_button());
    step(0.1f);
    help = running<HOW_TO_SCENE>();
    ASSERT_NE(help, nullptr);
    press(*help, help->get_back_button());
    step(0.1f);
    // Back from help reaches the same menu object, not a new one.
    EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu);
}

TEST_F(StartFlowTest, TheTermsPageCarriesItsTitleAndButton) {
    director->runWithScene(TERMS_SCENE::create_scene());
    step(3.0f);
    TERMS_SCENE* terms = running<TERMS_SCENE>();
    ASSERT_NE(terms, nullptr);
    // One child for each of the terms' 52 lines.
    EXPECT_EQ(terms->get_content()->getChildrenCount(), 52u);
    EXPECT_EQ(std::string(terms->get_title()->getString()), ui_text_upper(150));
    EXPECT_EQ(terms->get_extra_button()->get_label()->getString(), ui_text_upper(149));
    ::setenv("QUORVEX_WEB_SITE", "https://site.example/", 1);
    // page_url appends its fixed path to the site named by the variable. The variable is removed
    // again, so later tests see none.
    EXPECT_EQ(std::string(TERMS_SCENE::page_url().c_str()), "https://site.example/forum/ucp.php?mode=terms");
    ::unsetenv("QUORVEX_WEB_SITE");
    screenshot(director->getRunningScene(), "terms.png");
}

TEST_F(StartFlowTest, TheLoadingSceneStandsHalfASecondThenTheGameSceneReplacesIt) {
    director->runWithScene(LOADING_SCENE::create_scene());
    // One frame is enough to make the loading scene and lay out its label.
    step(1.0f / 60);
    LOADING_SCENE* loading = running<LOADING_SCENE>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(std::string(loading->get_label()->getString()), "Loading...");
    EXPECT_FLOAT_EQ(loading->get_label()->getPosition().x, 960);
    EXPECT_FLOAT_EQ(loading->get_label()->getPosition().y, 540);
    screenshot(director->getRunningScene(), "loading.png");
    // After about 0.42 seconds the loading scene still stands and no game scene has been made.
    step(0.4f);
    EXPECT_EQ(running<LOADING_SCENE>(), loading);
    EXPECT_EQ(game_hooks.made, 0);
    step(0.2f);
    // By about 0.62 seconds the half second has passed, and the game scene has been made and is
    // running.
    EXPECT_EQ(game_hooks.made, 1);
    EXPECT_EQ(director->getRunningScene(), game_hooks.scene);
    step(0.5f);
    // Further frames make no second game scene.
    EXPECT_EQ(game_hooks.made, 1) << "one game scene";
    // The table's pictures were prepared while the scene stood, not in the frame that made the game
    // scene: that frame goes straight on to it.
    EXPECT_EQ(game_hooks.firsts, 1);
    // The last preparing frame comes before the frame that made the game scene.
    EXPECT_LT(game_hooks.prepared_in_frame, game_hooks.made_in_frame);
}

// Once the preparation allows, the game scene is made and drawn once behind the loading scene,
// each in a frame of its own, and that same scene replaces it when the half second is over.
TEST_F(StartFlowTest, TheGameSceneIsMadeAheadAndStillReplacesTheLoadingSceneAfterHalfASecond) {
    // The third counted preparing call reports ready.
    game_hooks.ready_after = 2;
    director->runWithScene(LOADING_SCENE::create_scene());
    step(0.2f);
    ASSERT_NE(running<LOADING_SCENE>(), nullptr);
    // Within the first 0.2 seconds, twelve frames, the scene was made once, while the loading
    // scene still stands.
    ASSERT_EQ(game_hooks.made, 1);
    const unsigned made_in = game_hooks.made_in_frame;
    EXPECT_EQ(game_hooks.drawn_ahead, 1);
    EXPECT_EQ(game_hooks.drawn_ahead_scene, game_hooks.scene);
    // Preparing goes on in frames after the scene was made ahead.
    EXPECT_LT(game_hooks.prepared_in_frame, director->getTotalFrames()) << "preparing goes on after";
    // Making the scene and preparing never fall in the same frame.
    EXPECT_NE(game_hooks.prepared_in_frame, made_in);
    step(0.2f);
    // At about 0.4 seconds the loading scene still stands.
    EXPECT_NE(running<LOADING_SCENE>(), nullptr) << "the game scene waits for the half second";
    step(0.2f);
    // By about 0.6 seconds the scene made ahead is running.
    EXPECT_EQ(director->getRunningScene(), game_hooks.scene);
    EXPECT_EQ(game_hooks.made, 1) << "the scene made ahead is the one shown";
    // The scene was drawn ahead only once.
    EXPECT_EQ(game_hooks.drawn_ahead, 1);
}

// A program that ends during the loading gives back the scene made ahead.
TEST_F(StartFlowTest, AGameSceneMadeAheadGoesWithTheLoadingScene) {
    // The first counted preparing call reports ready, so the scene is made at once.
    game_hooks.ready_after = 0;
    director->runWithScene(LOADING_SCENE::create_scene());
    step(0.1f);
    ASSERT_EQ(game_hooks.made, 1);
    q2d::CCScene* made = game_hooks.scene;
    // The test's own hold keeps the scene alive, so its count can be read after the loading scene
    // goes.
    made->retain();
    const unsigned held = made->retainCount();
    // The loading scene is replaced before its half second ends, and two frames carry out the
    // change.
    director->replaceScene(q2d::CCScene::create());
    step(2.0f / 60);
    // The loading scene gave up exactly one hold on the scene it made ahead.
    EXPECT_EQ(made->retainCount(), held - 1);
    // Drops the test's own hold taken above.
    made->release();
}

TEST_F(StartFlowTest, PlayWithTheGraphicsInstalledGoesThroughTheLoadingScene) {
    install_pack();
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // With the pack installed, Play goes straight to the loading scene, with no download.
    press(*menu, menu->get_play_button());
    step(0.1f);
    EXPECT_NE(running<LOADING_SCENE>(), nullptr);
    step(0.6f);
    // About 0.7 seconds later the loading scene has made the game scene once.
    EXPECT_EQ(game_hooks.made, 1);
}


// --- with the app server -------------------------------------------------------------------------

// A signed-in player with a pending score, and the app server of the online tests.
class StartFlowOnlineTest : public StartFlowTest {
protected:
    // The base suite's pack server starts first, then the app server in a folder of its own.
    static void SetUpTestSuite() {
        StartFlowTest::SetUpTestSuite();
        app_dir = new quorvex_test::TempDir();
        app = new online_test::AppServer();
        if (!app->start(app_dir->path())) ADD_FAILURE() << "the app test server did not start";
    }
    // Tears down in the reverse order of SetUpTestSuite.
    static void TearDownTestSuite() {
        delete app;
        app = nullptr;
        delete app_dir;
        app_dir = nullptr;
        StartFlowTest::TearDownTestSuite();
    }
    // The base set-up runs first; when it skips the test, nothing below runs.
    void SetUp() override {
        StartFlowTest::SetUp();
        if (IsSkipped()) return;
        ::setenv("QUORVEX_APP_SERVER", app->base().c_str(), 1);
        fs::create_directories(data.path() + "/certs");
        // The app server's certificate authority is copied into the data folder's certs folder.
        // That folder is added to the file search paths.
        fs::copy_file(app->authority(), data.path() + "/certs/cacert.pem");
        q2d::CCFileUtils::sharedFileUtils()->addSearchPath(data.path() + "/certs/");
        // Clears the reply overrides and the request log, so store_requests counts only this
        // test's requests.
        app->clearOverrides();
        app->clearLog();
        // A submission the last test left unanswered would hold back this test's.
        ONLINE_LEADERBOARDS::instance()->state = ONLINE_LEADERBOARDS::IDLE;
        // An installed pack, so no download runs alongside the online requests.
        install_pack();
        // The test server's own account.
        GAME_CONFIG::set_licence_email(STRING("tester@example.com"));
        GAME_CONFIG::set_licence_username(STRING("tester"));
        // The signed-in account that the app server knows.
        GAME_CONFIG::set_licence_user_id(42);
        GAME_CONFIG::set_licence_token(STRING("t0k3n-42"));
        // A score for leaderboard 2 that has not been sent. Entering the main menu sends it.
        GAME_CONFIG::set_online_leaderboard_score(2, 123456);
        GAME_CONFIG::set_online_leaderboard_score_code(2, STRING("QXCODE"));
        GAME_CONFIG::set_online_leaderboard_submitted(2, false);
    }
    void TearDown() override {
        ::unsetenv("QUORVEX_APP_SERVER");
        // Clears the certificate location, so later tests do not use this test's file.
        q2d::extension::CCHttpClient::setCacertFileLocation("");
        StartFlowTest::TearDown();
    }

    // Counts the requests to storedata.php, the script that receives scores.
    int store_requests() const {
        int count = 0;
        for (const online_test::LoggedRequest& request : app->requests()) count += request.script == "storedata.php";
        return count;
    }

    static quorvex_test::TempDir* app_dir;
    static online_test::AppServer* app;
};

quorvex_test::TempDir* StartFlowOnlineTest::app_dir = nullptr;
online_test::AppServer* StartFlowOnlineTest::app = nullptr;

// A signed-in player's account door leads to the account page and the leaderboards door to the
// leaderboard, not to the guest's scenes.
TEST_F(StartFlowOnlineTest, ASignedInMainMenuOpensTheAccountPageAndTheLeaderboard) {
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(0.1f);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    walk_doors({
        {"account", [&] { press(*menu, menu->get_account_button()); }, arrives_at<MY_ACCOUNT_SCENE>()},
        {"leaderboards", [&] { press(*menu, menu->get_leaderboards_button()); }, arrives_at<LEADERBOARD_SCENE>()},
    });
}

TEST_F(StartFlowOnlineTest, ARefusedSubmissionAsksOnceToSignOutAndInAgain) {
    // The score script answers every request with result 1, which this test treats as a refusal.
    app->override("storedata.php", "{\"json\": {\"result\": 1}}");
    director->runWithScene(MAIN_MENU_SCENE::create_scene());
    step(1.0f / 60);
    MAIN_MENU_SCENE* menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // The first entry shows no popup, even though the score is sent.
    EXPECT_EQ(menu->get_popup(), nullptr);
    // Entering sends the pending score; the server refuses the account.
    ASSERT_TRUE(step_until([] { return GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup(); }));
    // The entry sent exactly one request.
    EXPECT_EQ(store_requests(), 1);
    EXPECT_EQ(menu->get_popup(), nullptr) << "the popup waits for the next entry";
    // The refused score stays marked as not sent.
    EXPECT_FALSE(GAME_CONFIG::get_online_leaderboard_submitted(2));

    // The next entry asks, once, and sends nothing.
    director->replaceScene(MAIN_MENU_SCENE::create_scene());
    step(1.0f / 60);
    menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    // The next entry shows the sign-out-and-in message, made of texts 117 and 118.
    ASSERT_NE(menu->get_popup(), nullptr);
    EXPECT_TRUE(popup_shows(*menu->get_popup(), ui_text_upper(117)));
    EXPECT_TRUE(popup_shows(*menu->get_popup(), ui_text(118)));
    // The flag is cleared when the popup shows, so it is asked only once.
    EXPECT_FALSE(GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup());
    step(0.6f);
    screenshot(director->getRunningScene(), "main-menu-sign-in-again.png");
    // The button with text 90 closes the popup, and the menu stays.
    press_popup(*menu->get_popup(), ui_text_upper(90));
    step(0.6f);
    EXPECT_EQ(running<MAIN_MENU_SCENE>(), menu);
    // While the popup was up, the menu sent nothing new.
    EXPECT_EQ(store_requests(), 1);

    // Accepted this time: no popup, and the score is marked sent.
    app->clearOverrides();
    director->replaceScene(MAIN_MENU_SCENE::create_scene());
    step(1.0f / 60);
    menu = running<MAIN_MENU_SCENE>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->get_popup(), nullptr);
    // The score is marked sent once the reply arrives.
    ASSERT_TRUE(step_until([] { return GAME_CONFIG::get_online_leaderboard_submitted(2); }));
    // This entry sent exactly one more request, and no popup followed.
    EXPECT_EQ(store_requests(), 2);
    EXPECT_FALSE(GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup());
}

}  // namespace
