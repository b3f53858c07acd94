// Keys built from parts: control bindings, view resolutions, window rectangles, the account and
// its leaderboard caches; the sign-in token's own file; the configuration start-up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/app/settings/account_token_store.h"
#include "game/app/settings/game_config.h"
#include "tests/game/app/settings/settings_fixture.h"

namespace {

using settings_test::permissions;
using settings_test::read_file;
using settings_test::SettingsTest;

// Default binding table, two entries per control in control order, so control c's slot s sits at
// index 2 * c + s; the pair 447, 447 belongs to control 13 (exit application), which the reset
// writes to the file as -1.
const std::vector<int> kDefaultBindings = {160, 278, 161, 279, 13,  266, 83,  269, 8,   265, 32,  272, 164, 271,
                                           165, 270, 27,  260, 39,  259, 37,  258, 40,  257, 38,  256, 447, 447,
                                           35,  261};

// Copies the CONTROL_BINDING_COUNT ints out of the live table, so a comparison sees the values at
// the time of the call even after later loads change the table.
std::vector<int> binding_table() {
    const int* table = GAME_CONFIG::control_bindings();
    return std::vector<int>(table, table + GAME_CONFIG::CONTROL_BINDING_COUNT);
}

// Loading must only fill the table, while a reset writes one key per control and slot; the restart
// then shows that the written file loads back to the same defaults.
TEST_F(SettingsTest, BindingsLoadTheirDefaultsWithoutWritingAndResetWritesAll) {
    GAME_CONFIG::load_control_bindings();
    EXPECT_EQ(binding_table(), kDefaultBindings);
    // No key with the binding prefix in the file shows that loading wrote none of the binding
    // keys.
    EXPECT_EQ(settings_text().find("controls_new_"), std::string::npos) << settings_text();

    GAME_CONFIG::reset_control_bindings();
    const std::string text = settings_text();
    // Every control from 0 to CONTROL_COUNT - 1 has exactly two slots, and each key name comes
    // from control_binding_key.
    for (int control = 0; control < GAME_CONFIG::CONTROL_COUNT; ++control) {
        for (int slot = 0; slot < 2; ++slot) {
            EXPECT_TRUE(file_has_key(GAME_CONFIG::control_binding_key(control, slot))) << control << " " << slot;
        }
    }
    // The file holds -1 where the table holds 447, so the loader must turn -1 back into 447.
    EXPECT_NE(text.find("<controls_new_exit_application_0>-1</"), std::string::npos) << text;
    EXPECT_NE(text.find("<controls_new_exit_application_1>-1</"), std::string::npos) << text;
    EXPECT_NE(text.find("<controls_new_left_flipper_0>160</"), std::string::npos) << text;
    EXPECT_NE(text.find("<controls_new_opmenu_leave_0>35</"), std::string::npos) << text;
    EXPECT_NE(text.find("<controls_new_opmenu_leave_1>261</"), std::string::npos) << text;
    restart();
    GAME_CONFIG::load_control_bindings();
    EXPECT_EQ(binding_table(), kDefaultBindings);
}

TEST_F(SettingsTest, StoredBindingsKeepToTheCodeSpace) {
    struct CASE {
        const char* stored;
        int loaded;
    };
    // Traced cases: anything above 447 (448, 500) and -1 load as 447; 447, 446 and 0 load
    // unchanged; other negatives (-2, -7) load as 0; text that is not a number ("abc") leaves fire
    // slot 1 at its default 266.
    const CASE cases[] = {{"500", 447}, {"448", 447}, {"447", 447}, {"446", 446}, {"0", 0},
                          {"-1", 447},  {"-2", 0},    {"-7", 0},    {"abc", 266}};
    for (const CASE& test : cases) {
        // Each case overwrites the same key and reloads the whole table, so no case depends on the
        // one before it.
        store_text("controls_new_fire_1", test.stored);
        GAME_CONFIG::load_control_bindings();
        // Index 2 * 2 + 1 is control 2 slot 1; control 2 is CONTROL_FIRE, as its slot 0 lands at
        // index 4 below.
        EXPECT_EQ(GAME_CONFIG::control_bindings()[2 * 2 + 1], test.loaded) << test.stored;
    }
}

TEST_F(SettingsTest, SettingABindingKeepsTableAndFileEqual) {
    GAME_CONFIG::load_control_bindings();
    // INPUT_CODE_NONE becomes 447 in the table and -1 in the file, and the setter writes the file
    // immediately rather than at exit.
    GAME_CONFIG::set_control_binding(GAME_CONFIG::CONTROL_FIRE, 0, GAME_CONFIG::INPUT_CODE_NONE);
    EXPECT_EQ(GAME_CONFIG::control_bindings()[4], 447);
    EXPECT_NE(settings_text().find("<controls_new_fire_0>-1</controls_new_fire_0>"), std::string::npos);

    // Control 0 is the left flipper, 13 exit application and 14 the menu-leave control; 15 and -1
    // are outside the table and give an empty key.
    EXPECT_EQ(GAME_CONFIG::control_binding_key(0, 0), "controls_new_left_flipper_0");
    EXPECT_EQ(GAME_CONFIG::control_binding_key(13, 1), "controls_new_exit_application_1");
    EXPECT_EQ(GAME_CONFIG::control_binding_key(14, 0), "controls_new_opmenu_leave_0");
    EXPECT_EQ(GAME_CONFIG::control_binding_key(15, 0), "");
    EXPECT_EQ(GAME_CONFIG::control_binding_key(-1, 0), "");

    // A control or slot that does not exist is refused: nothing outside the table changes.
    const std::vector<int> before = binding_table();
    const std::string file_before = settings_text();
    // Control 15, slot 2 and control -1 each lie outside the 15 × 2 table.
    GAME_CONFIG::set_control_binding(15, 0, 5);
    GAME_CONFIG::set_control_binding(0, 2, 5);
    GAME_CONFIG::set_control_binding(-1, 1, 5);
    EXPECT_EQ(binding_table(), before);
    // An unchanged file text shows the refused calls wrote no key, not even one with an empty
    // name.
    EXPECT_EQ(settings_text(), file_before);
}

// Only view 4 falls back to graphics_resolution_name when its own key is missing; views 3 and 6
// read empty with the same fallback stored.
TEST_F(SettingsTest, ViewResolutionsFallBackForTheHighViewAndRefuseOtherForms) {
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(4), "");
    store_text("graphics_resolution_name", "1920_1080_2");
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(4), "1920_1080_2");
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(3), "");
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(6), "");

    // With the medium view current, the "current" setter and getter use the medium key, and the
    // data folder is table_data_folder() + "/" + the view name.
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_MEDIUM);
    // Three groups of five digits are accepted, so the check limits the shape of the name rather
    // than its size in pixels.
    GAME_CONFIG::set_current_view_resolution_name("99999_99999_99999");
    EXPECT_TRUE(file_has_key("graphics_view_resolution_name_medium"));
    EXPECT_EQ(GAME_CONFIG::get_current_view_resolution_name(), "99999_99999_99999");
    EXPECT_STREQ(GAME_CONFIG::current_table_view_name(), "medium");
    EXPECT_EQ(GAME_CONFIG::current_view_data_folder(), GAME_CONFIG::table_data_folder() + "/medium");
    EXPECT_TRUE(GAME_CONFIG::table_data_folder().ends_with("extra_data/vorlaskin"));

    // The name becomes a folder: anything but the digit groups is refused, stored or read.
    for (const char* name : {"../../etc", "1920_1080/..", "123456_1080", "1920", "1920_1080_2_1", "_1080"}) {
        // View 1 stores under the "_low" key; refused cases cover a six-digit group, a single
        // group, four groups, an empty group and path separators.
        GAME_CONFIG::set_view_resolution_name(1, name);
        EXPECT_FALSE(file_has_key("graphics_view_resolution_name_low")) << name;
    }
    // The shortest accepted form is two one-digit groups.
    EXPECT_TRUE(GAME_CONFIG::is_valid_resolution_name("1_1"));
    // The high view's own stored key is checked as well: an invalid value reads as empty, and the
    // stored graphics_resolution_name fallback is not used instead.
    store_text("graphics_view_resolution_name_high", "../../x");
    EXPECT_EQ(GAME_CONFIG::get_view_resolution_name(4), "");
}

// A window rectangle never stored reads as CCRectZero; a named rectangle's key ends in "_" and
// each part adds "_x", "_y", "_width" or "_height", giving the double underscore.
TEST_F(SettingsTest, RectanglesUseFourKeysAndSlavesADoubleUnderscore) {
    EXPECT_TRUE(GAME_CONFIG::get_window_rectangle().equals(q2d::CCRectZero));
    EXPECT_EQ(GAME_CONFIG::named_window_rectangle_key("backglass"), "graphics_window_rectangle_backglass_");
    // A fractional x and a negative y check that parts are not rounded to whole or unsigned
    // numbers on the way to the file and back.
    GAME_CONFIG::set_named_window_rectangle("backglass", q2d::CCRect(1.5f, -20.0f, 640.0f, 480.0f));
    for (const char* key : {"graphics_window_rectangle_backglass__x", "graphics_window_rectangle_backglass__y",
                            "graphics_window_rectangle_backglass__width",
                            "graphics_window_rectangle_backglass__height"}) {
        EXPECT_TRUE(file_has_key(key)) << key;
    }
    // Both the main rectangle and the named one must survive a restart, and a name never stored
    // ("dmd") still reads as zero.
    GAME_CONFIG::set_window_rectangle(q2d::CCRect(10.0f, 20.0f, 1280.0f, 720.0f));
    restart();
    EXPECT_TRUE(GAME_CONFIG::get_window_rectangle().equals(q2d::CCRect(10.0f, 20.0f, 1280.0f, 720.0f)));
    EXPECT_TRUE(GAME_CONFIG::get_named_window_rectangle("backglass").equals(q2d::CCRect(1.5f, -20.0f, 640.0f, 480.0f)));
    EXPECT_TRUE(GAME_CONFIG::get_named_window_rectangle("dmd").equals(q2d::CCRectZero));
}

// The user id defaults to -1, and account keys are "<id>_" + name, so signed-out values live under
// "-1_"; leaderboard 1 defaults to a score of 12000, while leaderboard 2 defaults to 0.
TEST_F(SettingsTest, AccountKeysFollowTheUserIdAndReadBackAfterARestart) {
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), -1);
    EXPECT_EQ(GAME_CONFIG::online_leaderboard_key(1), "-1_online_leaderboard_master_of_time");
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(1), 12000u);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(2), 0u);
    // Leaderboard 0's score key turns out to be "-1_online_leaderboard_ways_score", which is
    // online_leaderboard_key(0) + "_score".
    GAME_CONFIG::set_online_leaderboard_score(0, 777);
    GAME_CONFIG::set_licence_should_show_sign_out_and_in_popup(true);
    EXPECT_TRUE(file_has_key("-1_online_leaderboard_ways_score"));

    // After the id changes to 42, the flag and the score read the empty "42_" keys, so they give
    // their defaults, false and 0, not the values stored under "-1_".
    GAME_CONFIG::set_licence_user_id(42);
    EXPECT_EQ(GAME_CONFIG::account_key("licence_should_show_sign_out_and_in_popup"),
              "42_licence_should_show_sign_out_and_in_popup");
    EXPECT_FALSE(GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup());
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(0), 0u);
    // UINT64_MAX checks that the score goes through the file as a full unsigned 64-bit value
    // without any float or signed step.
    GAME_CONFIG::set_online_leaderboard_score(5, UINT64_MAX);
    GAME_CONFIG::set_online_leaderboard_score_code(5, "ab12");
    GAME_CONFIG::set_online_leaderboard_submitted(5, true);
    GAME_CONFIG::set_licence_should_show_sign_out_and_in_popup(true);
    // Keys beginning with a digit and with "-" are followed by ordinary ones in the file.
    GAME_CONFIG::set_licence_username("pinwizard");
    GAME_CONFIG::set_licence_email("wizard@example.org");

    // The user id itself is stored unprefixed, so it survives the restart and selects the "42_"
    // keys again; leaderboard 4 was never submitted and reads false.
    restart();
    EXPECT_EQ(GAME_CONFIG::get_licence_user_id(), 42);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(5), UINT64_MAX);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score_code(5), "ab12");
    EXPECT_TRUE(GAME_CONFIG::get_online_leaderboard_submitted(5));
    EXPECT_FALSE(GAME_CONFIG::get_online_leaderboard_submitted(4));
    EXPECT_TRUE(GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup());
    EXPECT_EQ(GAME_CONFIG::get_licence_username(), "pinwizard");
    EXPECT_EQ(GAME_CONFIG::get_licence_email(), "wizard@example.org");
    // Switching back to -1 finds the values written before the switch, so each id keeps its own
    // copy and a switch never clears another id's keys.
    GAME_CONFIG::set_licence_user_id(-1);
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(0), 777u);
    EXPECT_TRUE(GAME_CONFIG::get_licence_should_show_sign_out_and_in_popup());
    // Id 7 has nothing stored, so leaderboard 1 gives its 12000 default again.
    GAME_CONFIG::set_licence_user_id(7);
    EXPECT_EQ(GAME_CONFIG::online_leaderboard_key(1) + "_score", "7_online_leaderboard_master_of_time_score");
    EXPECT_EQ(GAME_CONFIG::get_online_leaderboard_score(1), 12000u);

    // Mode 6 is past the last leaderboard and gets an empty name.
    EXPECT_STREQ(GAME_CONFIG::online_leaderboard_mode_name(6), "");
    // get_uint64 returns the given default for a missing key, but for "12abc" it keeps the leading
    // digits and returns 12, unlike the float rule, which rejects trailing text.
    EXPECT_EQ(GAME_CONFIG::get_uint64("not_there", 5), 5u);
    store_text("garbled_score", "12abc");
    EXPECT_EQ(GAME_CONFIG::get_uint64("garbled_score", 5), 12u);
}

// The token must not reach standard output or the settings file (neither its value nor a key for
// it); it lives in "account_token" under the writable path with mode 0600 and is read back from
// there after a restart.
TEST_F(SettingsTest, TheTokenLivesInItsOwnPrivateFileAndNeverInTheSettings) {
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "");
    GAME_CONFIG::set_licence_email("wizard@example.org");
    ::testing::internal::CaptureStdout();
    GAME_CONFIG::set_licence_token("s3cret-token");
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("s3cret"), std::string::npos) << log;

    const std::string token_path = writable() + "account_token";
    EXPECT_EQ(read_file(token_path), "s3cret-token");
    EXPECT_EQ(permissions(token_path), 0600u);
    EXPECT_EQ(settings_text().find("s3cret"), std::string::npos);
    EXPECT_EQ(settings_text().find("licence_token"), std::string::npos);
    restart();
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "s3cret-token");

    // A copy made readable by others is made private again.
    ASSERT_EQ(::chmod(token_path.c_str(), 0644), 0);
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "s3cret-token");
    EXPECT_EQ(permissions(token_path), 0600u);

    // Signing out removes it.
    GAME_CONFIG::set_licence_token("");
    EXPECT_FALSE(std::filesystem::exists(token_path));
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "");
}

TEST_F(SettingsTest, AFailedTokenWriteKeepsThePreviousToken) {
    // write_token goes through "account_token.tmp"; a directory in that place makes the write fail
    // with false, and the old file is left holding "first".
    ASSERT_TRUE(account_token_store::write_token("first"));
    const std::string token_path = writable() + "account_token";
    // The temporary file's place is taken, so the new token cannot be written.
    ASSERT_TRUE(std::filesystem::create_directory(token_path + ".tmp"));
    EXPECT_FALSE(account_token_store::write_token("second"));
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "first");
    // Once the directory is gone, the same write succeeds, so a failure leaves nothing behind that
    // blocks later writes.
    std::filesystem::remove(token_path + ".tmp");
    EXPECT_TRUE(account_token_store::write_token("second"));
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "second");
}

TEST_F(SettingsTest, ATokenFileThatIsALinkOrTooLargeIsIgnored) {
    const std::string token_path = writable() + "account_token";
    // The link target lies outside the writable folder, under the fixture's temporary data path.
    const std::string elsewhere = data_.path() + "/elsewhere";
    // The writable folder may not exist yet in a fresh fixture, and the link cannot be created
    // without it.
    std::filesystem::create_directories(writable());
    std::ofstream(elsewhere) << "planted";
    // A token file that is a symbolic link reads as empty, even though its target holds text.
    std::filesystem::create_symlink(elsewhere, token_path);
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "");
    // Writing replaces the link itself, never the file it points at.
    EXPECT_TRUE(account_token_store::write_token("mine"));
    EXPECT_EQ(read_file(elsewhere), "planted");
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "mine");

    // 4096 bytes is the largest token read back; at 4097 the read gives "" as if there were no
    // token.
    std::ofstream(token_path, std::ios::trunc) << std::string(4096, 'a');
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), std::string(4096, 'a'));
    std::ofstream(token_path, std::ios::trunc) << std::string(4097, 'a');
    EXPECT_EQ(GAME_CONFIG::get_licence_token(), "");
}

// Function-local static list that the captureless probe lambdas below record into; it outlives
// each probe and is cleared before use.
std::vector<std::string>& probes_asked() {
    static std::vector<std::string> asked;
    return asked;
}

// A stored version other than 1 ("9") makes check_config_version return false and store 1.
TEST_F(SettingsTest, TheStartUpStoresTheVersionAndProbesTheSoundFormat) {
    store_text("config_version", "9");
    EXPECT_FALSE(GAME_CONFIG::check_config_version());
    EXPECT_NE(settings_text().find("<config_version>1</config_version>"), std::string::npos);
    // The next start finds 1 stored already and writes nothing.
    struct stat before {};
    // A save that replaced the file would give it a new inode, and one that rewrote it in place
    // would change its modification time, so equal values on both show the second check wrote
    // nothing.
    ASSERT_EQ(::stat(settings_path().c_str(), &before), 0);
    EXPECT_FALSE(GAME_CONFIG::check_config_version());
    struct stat after {};
    ASSERT_EQ(::stat(settings_path().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was saved again";
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

    // No sound manager: every probe fails and mono is left.
    GAME_CONFIG::init();
    EXPECT_EQ(binding_table(), kDefaultBindings);
    EXPECT_EQ(GAME_CONFIG::sound_format_mode(), 4);
    EXPECT_FALSE(GAME_CONFIG::sound_format_stereo());
    EXPECT_EQ(GAME_CONFIG::sound_format_channel_count(), 16);
    EXPECT_EQ(GAME_CONFIG::sound_format_rate_a(), 0);
    EXPECT_EQ(GAME_CONFIG::sound_format_rate_b(), 0);
    EXPECT_FALSE(GAME_CONFIG::sound_format_low_rate_flag());
    EXPECT_EQ(GAME_CONFIG::get_legacy_option_word(), 0);

    // A sound manager takes the first format asked.
    GAME_CONFIG::set_sound_format_probe([](int, bool) { return true; });
    GAME_CONFIG::init();
    EXPECT_EQ(GAME_CONFIG::sound_format_mode(), 4);
    EXPECT_TRUE(GAME_CONFIG::sound_format_stereo());

    // The order of asking, up to the first format taken.
    probes_asked().clear();
    // This probe records each question and accepts only 22050, so the list shows the asking order
    // up to the first format taken.
    GAME_CONFIG::set_sound_format_probe([](int rate, bool stereo) {
        probes_asked().push_back(std::to_string(rate) + (stereo ? " stereo" : " mono"));
        return rate == 22050;
    });
    GAME_CONFIG::probe_sound_format();
    // The three stereo rates are asked before any mono one, and 22050 stereo is never asked, so
    // the mono 22050 format is the one taken.
    EXPECT_EQ(probes_asked(), (std::vector<std::string>{"44100 stereo", "11025 stereo", "5512 stereo", "22050 mono"}));
    // Taking 22050 mono gives mode 2, rate_b 22050, 6 channels and the low-rate flag set.
    EXPECT_EQ(GAME_CONFIG::sound_format_mode(), 2);
    EXPECT_FALSE(GAME_CONFIG::sound_format_stereo());
    EXPECT_EQ(GAME_CONFIG::sound_format_rate_b(), 22050);
    EXPECT_EQ(GAME_CONFIG::sound_format_channel_count(), 6);
    EXPECT_TRUE(GAME_CONFIG::sound_format_low_rate_flag());
}

}  // namespace
