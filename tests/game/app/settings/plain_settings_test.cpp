// The plain settings: every key's default, its read rule at and past its bounds, the setters, and
// the queries derived from them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "game/app/settings/game_config.h"
#include "game/app/settings/settings_values.h"
#include "tests/game/app/settings/settings_fixture.h"

namespace {

using settings_test::SettingsTest;

// One row per plain setting, with every value widened to double so that bool, int and float
// settings share one table and one comparison.
struct PLAIN_SETTING {
    const char* key;
    std::function<double()> get;
    // Empty for the settings only the file (or another tool) changes.
    std::function<void(double)> set;
    // What the getter returns when the file has no key; sample differs from it and lies inside the
    // key's range.
    double fallback;
    // A value inside the range other than the default.
    double sample;
    // True when the getter returns bool, so a read-only sample is written as "true" or "false"
    // instead of a number.
    bool truth_value;
};

// GETTER widens the result to double; SETTER casts it back to the getter's own return type, so a
// bool setter receives true for any nonzero sample.
#define GETTER(name) [] { return static_cast<double>(GAME_CONFIG::get_##name()); }
#define SETTER(name) \
    [](double value) { GAME_CONFIG::set_##name(static_cast<decltype(GAME_CONFIG::get_##name())>(value)); }
#define IS_TRUTH_VALUE(name) std::is_same_v<decltype(GAME_CONFIG::get_##name()), bool>
#define WITH_SETTER(name, fallback, sample) \
    PLAIN_SETTING{#name, GETTER(name), SETTER(name), fallback, sample, IS_TRUTH_VALUE(name)}
#define READ_ONLY(name, fallback, sample) \
    PLAIN_SETTING{#name, GETTER(name), nullptr, fallback, sample, IS_TRUTH_VALUE(name)}

// 1 / sqrt(2.5) in float.
constexpr double kDim = 0.6324555;

// Built once on first use; kDim is the default for both the ambient and the table-lights
// intensities.
const std::vector<PLAIN_SETTING>& plain_settings() {
    static const std::vector<PLAIN_SETTING> table = {
        WITH_SETTER(graphics_screen_mode, 2, 0),
        WITH_SETTER(graphics_light_size, 0, 1),
        WITH_SETTER(graphics_use_hdr_low_spec_lights, 0, 1),
        WITH_SETTER(graphics_object_shadows, 2, 3),
        WITH_SETTER(graphics_playfield_texture_resolution, 0, 1),
        WITH_SETTER(graphics_ball_anti_alias_type, 1, 2),
        READ_ONLY(graphics_ball_only_reflect_ambient_and_gi, 0, 1),
        READ_ONLY(graphics_max_lights_lighting_objects, 1000, 8),
        READ_ONLY(graphics_use_minimum_moving_objects, 0, 1),
        READ_ONLY(graphics_glass_should_reflect_dot_matrix, 1, 0),
        READ_ONLY(graphics_scale_to_fit, 1, 0),
        WITH_SETTER(default_graphics_detail_preset_has_been_set, 0, 1),
        WITH_SETTER(graphics_custom_ball_type, 0, 5),
        WITH_SETTER(graphics_light_intensity_ambient, kDim, 0.25),
        WITH_SETTER(graphics_light_intensity_gi, 1, 0),
        WITH_SETTER(graphics_light_intensity_dmd, 1, 0.75),
        WITH_SETTER(graphics_light_intensity_backbox, 0.5, 1),
        WITH_SETTER(graphics_light_intensity_table_lights, kDim, 0.1),
        WITH_SETTER(graphics_table_view, 1, 5),
        WITH_SETTER(graphics_screen_rotation, 0, 2),
        WITH_SETTER(graphics_full_screen_mode_enabled, 0, 1),
        WITH_SETTER(graphics_vsync_enabled, 1, 0),
        WITH_SETTER(graphics_frame_pacing_enabled, 1, 0),
        WITH_SETTER(graphics_log_frame_rate, 0, 1),
        WITH_SETTER(graphics_low_latency_enabled, 0, 1),
        WITH_SETTER(graphics_custom_view_enabled, 0, 1),
        WITH_SETTER(graphics_custom_view_table_centre_rest_x, 0.5, 0.3),
        WITH_SETTER(graphics_custom_view_table_centre_rest_y, 0.5, 0.7),
        WITH_SETTER(graphics_custom_view_table_scale, 1, 1.5),
        WITH_SETTER(graphics_cabinet_mode_enabled, 0, 1),
        WITH_SETTER(graphics_cabinet_mode_algorithm, 1, 0),
        WITH_SETTER(graphics_cabinet_mode_cubic_bezier_b, 0.279, 0.5),
        WITH_SETTER(graphics_cabinet_mode_cubic_bezier_c, 0.543, 0.5),
        WITH_SETTER(graphics_cabinet_mode_viewer_y_offset, 0, -0.5),
        WITH_SETTER(graphics_cabinet_mode_viewer_z_offset, 0, 0.5),
        WITH_SETTER(graphics_cabinet_mode_x_scale, 0.93, 1.5),
        WITH_SETTER(graphics_cabinet_mode_y_offset, 0.013, -0.2),
        WITH_SETTER(graphics_cabinet_mode_yt_power, 1, -1.5),
        WITH_SETTER(graphics_dot_matrix_mode, 1, 0),
        WITH_SETTER(graphics_dot_matrix_dots_visible, 1, 0),
        WITH_SETTER(graphics_dot_matrix_flipped, 0, 1),
        WITH_SETTER(graphics_dot_matrix_opacity, 1, 0.9),
        WITH_SETTER(graphics_dot_matrix_position_x, 0.5, 0.1),
        WITH_SETTER(graphics_dot_matrix_position_y, 1, 0.2),
        WITH_SETTER(graphics_dot_matrix_scale, 1, 2.5),
        WITH_SETTER(graphics_dot_matrix_y_scale_multiplier, 1, 0.6),
        WITH_SETTER(graphics_dmd_full_screen_mode_enabled, 0, 1),
        WITH_SETTER(graphics_dmd_screen_rotation, 0, 1),
        WITH_SETTER(graphics_backglass_full_screen_mode_enabled, 0, 1),
        WITH_SETTER(graphics_backglass_position_x, 0.5, 0.4),
        WITH_SETTER(graphics_backglass_position_y, 0.5, 0.6),
        WITH_SETTER(graphics_backglass_scale, 1, 1.25),
        WITH_SETTER(graphics_backglass_screen_rotation, 0, 2),
        WITH_SETTER(graphics_backglass_y_scale_multiplier, 1, 2),
        WITH_SETTER(graphics_speaker_panel_position_x, 0.5, 0.05),
        WITH_SETTER(graphics_speaker_panel_position_y, 0.25, 0.95),
        WITH_SETTER(graphics_speaker_panel_scale, 1, 0.75),
        WITH_SETTER(graphics_speaker_panel_y_scale_multiplier, 1, 2.75),
        READ_ONLY(sound_master_volume, 127, 100),
        WITH_SETTER(sound_music_volume, 63, 0),
        WITH_SETTER(sound_speech_and_fx_volume, 127, 1),
        WITH_SETTER(sound_mechanical_volume, 63, 127),
        WITH_SETTER(controls_vibration_enabled, 1, 0),
        READ_ONLY(controls_analogue_nudge_enabled, 1, 0),
        READ_ONLY(analogue_nudge_exponent, 4, 2),
        WITH_SETTER(have_shown_create_profile_popup, 0, 1),
        WITH_SETTER(have_shown_remove_glass_warning, 0, 1),
        WITH_SETTER(have_shown_start_game_info_popup, 0, 1),
        WITH_SETTER(stats_num_games_started, 0, 12345),
    };
    return table;
}

// Linear search by key; an unknown key records a failure and returns the first row so the caller
// can go on without a null reference.
const PLAIN_SETTING& setting(const std::string& key) {
    for (const PLAIN_SETTING& row : plain_settings()) {
        if (key == row.key) return row;
    }
    ADD_FAILURE() << "no setting " << key;
    return plain_settings().front();
}

// Values are compared as the floats they are stored as.
void expect_value(double actual, double expected, const std::string& what) {
    // An infinite expectation is compared exactly as a double; other values are narrowed to float
    // and may differ by up to four float ULPs, so 0.6324555 matches the float the getter returns.
    if (std::isinf(expected)) {
        EXPECT_EQ(actual, expected) << what;
    } else {
        EXPECT_FLOAT_EQ(static_cast<float>(actual), static_cast<float>(expected)) << what;
    }
}

// Every getter must return its fallback on an empty file, and no read may add a key to it.
TEST_F(SettingsTest, AFreshFileGivesEveryDefaultAndGettersWriteNothing) {
    for (const PLAIN_SETTING& row : plain_settings()) {
        expect_value(row.get(), row.fallback, row.key);
    }
    for (const PLAIN_SETTING& row : plain_settings()) {
        EXPECT_FALSE(file_has_key(row.key)) << row.key;
    }
}

// Settable rows go through their setter and must be in the file at once; read-only rows are
// written directly as the text the file would hold; after the restart, every row must read its
// sample.
TEST_F(SettingsTest, EverySettingReadsBackItsStoredValueAfterARestart) {
    for (const PLAIN_SETTING& row : plain_settings()) {
        if (row.set) {
            row.set(row.sample);
            // Written at once, not at the end of the run.
            EXPECT_TRUE(file_has_key(row.key)) << row.key;
        } else {
            // A read-only sample of 0 becomes "false" and any other becomes "true"; numbers use
            // settings_values::format_float, the same form as the setters write.
            const std::string text = row.truth_value ? (row.sample != 0 ? "true" : "false")
                                                     : settings_values::format_float(static_cast<float>(row.sample));
            q2d::CCUserDefault::sharedUserDefault()->setStringForKey(row.key, text);
        }
    }
    restart();
    for (const PLAIN_SETTING& row : plain_settings()) {
        expect_value(row.get(), row.sample, row.key);
    }
}

// One stored text and what its key's rule reads from it; name becomes the test's name suffix.
struct STORED_CASE {
    const char* name;
    const char* key;
    const char* stored;
    double expected;
};

// Keeps the test names readable in ctest.
void PrintTo(const STORED_CASE& test, std::ostream* out) { *out << test.key << " = \"" << test.stored << "\""; }

class StoredValueTest : public SettingsTest, public ::testing::WithParamInterface<STORED_CASE> {};

// The key's getter is found through the table, so each case reads through the same function the
// game calls.
TEST_P(StoredValueTest, ReadsByTheKeysRule) {
    const STORED_CASE& test = GetParam();
    store_text(test.key, test.stored);
    expect_value(setting(test.key).get(), test.expected, std::string(test.key) + " = " + test.stored);
}

// Expected for the nudge exponent, which has no range, so a stored infinity reads back as it is.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Whole numbers outside their range give the default (shadows 4 or -1 give 2), while floats clamp
// to the nearer bound (dot matrix scale 5 gives 3); the custom view scale turns NaN and values
// below 0.5 into 0.5 and caps at 2; the cabinet y offset clamps to ±0.25, with 1e999 taken as
// infinite; a whole number must fit in an int, with no fraction, but may be surrounded by blanks.
INSTANTIATE_TEST_SUITE_P(
    Rules, StoredValueTest,
    ::testing::Values(
        // Whole numbers outside their range give the default, not the nearer bound.
        STORED_CASE{"ScreenModeSevenIsHdr", "graphics_screen_mode", "7", 2},
        STORED_CASE{"ShadowsAtTheTopBound", "graphics_object_shadows", "3", 3},
        STORED_CASE{"ShadowsOnePastTheTop", "graphics_object_shadows", "4", 2},
        STORED_CASE{"ShadowsAtTheBottomBound", "graphics_object_shadows", "0", 0},
        STORED_CASE{"ShadowsOneBelowTheBottom", "graphics_object_shadows", "-1", 2},
        STORED_CASE{"TableViewAtTheTopBound", "graphics_table_view", "5", 5},
        STORED_CASE{"TableViewOnePastTheTop", "graphics_table_view", "6", 1},
        STORED_CASE{"BallTypeOnePastTheTop", "graphics_custom_ball_type", "6", 0},
        // Numbers are clamped.
        STORED_CASE{"DotMatrixScaleAtTheBottom", "graphics_dot_matrix_scale", "0.1", 0.1},
        STORED_CASE{"DotMatrixScaleBelow", "graphics_dot_matrix_scale", "0.05", 0.1},
        STORED_CASE{"DotMatrixScaleAtTheTop", "graphics_dot_matrix_scale", "3", 3},
        STORED_CASE{"DotMatrixScaleAbove", "graphics_dot_matrix_scale", "5", 3},
        STORED_CASE{"BackboxLightAbove", "graphics_light_intensity_backbox", "1.5", 1},
        STORED_CASE{"BackboxLightBelow", "graphics_light_intensity_backbox", "-0.5", 0},
        STORED_CASE{"MusicVolumeAtTheTop", "sound_music_volume", "127", 127},
        STORED_CASE{"MusicVolumeOnePastTheTop", "sound_music_volume", "128", 127},
        STORED_CASE{"MusicVolumeFarAbove", "sound_music_volume", "200", 127},
        STORED_CASE{"MusicVolumeAtTheBottom", "sound_music_volume", "0", 0},
        STORED_CASE{"MusicVolumeBelow", "sound_music_volume", "-4", 0},
        // The custom view's scale has a rule of its own.
        STORED_CASE{"ScaleAtHalf", "graphics_custom_view_table_scale", "0.5", 0.5},
        STORED_CASE{"ScaleBelowHalf", "graphics_custom_view_table_scale", "0.25", 0.5},
        STORED_CASE{"ScaleNotANumber", "graphics_custom_view_table_scale", "nan", 0.5},
        STORED_CASE{"ScaleJustBelowTwo", "graphics_custom_view_table_scale", "1.999", 1.999},
        STORED_CASE{"ScaleAtTwo", "graphics_custom_view_table_scale", "2.0", 2},
        STORED_CASE{"ScaleInfinite", "graphics_custom_view_table_scale", "inf", 2},
        // Infinities clamp; a NaN or text that is not a number gives the default.
        STORED_CASE{"OffsetInfinite", "graphics_cabinet_mode_y_offset", "inf", 0.25},
        STORED_CASE{"OffsetMinusInfinite", "graphics_cabinet_mode_y_offset", "-inf", -0.25},
        STORED_CASE{"OffsetTooLargeForAFloat", "graphics_cabinet_mode_y_offset", "1e999", 0.25},
        STORED_CASE{"OffsetNotANumber", "graphics_cabinet_mode_y_offset", "nan", 0.013},
        STORED_CASE{"OffsetText", "graphics_cabinet_mode_y_offset", "abc", 0.013},
        STORED_CASE{"OffsetTrailingText", "graphics_cabinet_mode_y_offset", "0.1x", 0.013},
        STORED_CASE{"LightNotANumber", "graphics_light_intensity_backbox", "nan", 0.5},
        STORED_CASE{"ExponentNotANumber", "analogue_nudge_exponent", "nan", 4},
        STORED_CASE{"ExponentInfiniteHasNoRange", "analogue_nudge_exponent", "inf", kInfinity},
        STORED_CASE{"WholeNumberText", "graphics_max_lights_lighting_objects", "abc", 1000},
        STORED_CASE{"WholeNumberWithAFraction", "graphics_max_lights_lighting_objects", "12.5", 1000},
        STORED_CASE{"WholeNumberTooLarge", "graphics_max_lights_lighting_objects", "2147483648", 1000},
        STORED_CASE{"WholeNumberLargest", "graphics_max_lights_lighting_objects", "2147483647", 2147483647},
        STORED_CASE{"WholeNumberWithBlanks", "graphics_max_lights_lighting_objects", " 42\n", 42},
        STORED_CASE{"TruthValueText", "graphics_vsync_enabled", "yes", 1},
        STORED_CASE{"TruthValueFalse", "graphics_vsync_enabled", "false", 0}),
    [](const ::testing::TestParamInfo<STORED_CASE>& info) { return std::string(info.param.name); });

// Three reads of the same unreadable text give the default each time but log one line; the second
// search starts just after the first match.
TEST_F(SettingsTest, AnUnreadableValueIsLoggedOnceForAllItsReads) {
    store_text("graphics_dot_matrix_opacity", "lots");
    ::testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) EXPECT_FLOAT_EQ(GAME_CONFIG::get_graphics_dot_matrix_opacity(), 1.0f);
    const std::string log = ::testing::internal::GetCapturedStdout();
    const std::string line = "\"graphics_dot_matrix_opacity\" holds \"lots\", which is not a number";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// A setter given the value its getter already reads writes nothing, so defaults leave the file
// without their keys.
TEST_F(SettingsTest, CustomViewSettersSkipAnEqualValue) {
    // Equal to the defaults: nothing is written.
    GAME_CONFIG::set_graphics_custom_view_table_centre_rest_x(0.5f);
    GAME_CONFIG::set_graphics_custom_view_table_centre_rest_y(0.5f);
    GAME_CONFIG::set_graphics_custom_view_table_scale(1.0f);
    EXPECT_FALSE(file_has_key("graphics_custom_view_table_centre_rest_x"));
    EXPECT_FALSE(file_has_key("graphics_custom_view_table_centre_rest_y"));
    EXPECT_FALSE(file_has_key("graphics_custom_view_table_scale"));

    // The scale compares with what its rule reads: 2.5 stored reads as 2, so 3 is written.
    store_text("graphics_custom_view_table_scale", "2.5");
    GAME_CONFIG::set_graphics_custom_view_table_scale(3.0f);
    EXPECT_NE(settings_text().find("<graphics_custom_view_table_scale>3</graphics_custom_view_table_scale>"),
              std::string::npos)
        << settings_text();
    // ... and 2 is then taken as equal.
    GAME_CONFIG::set_graphics_custom_view_table_scale(2.0f);
    EXPECT_TRUE(file_has_key("graphics_custom_view_table_scale"));
    EXPECT_EQ(settings_text().find("<graphics_custom_view_table_scale>2</"), std::string::npos);

    // A value that is not a round decimal reads back equal, so it is written only once.
    GAME_CONFIG::set_graphics_custom_view_table_centre_rest_x(0.1234567f);
    EXPECT_EQ(GAME_CONFIG::get_graphics_custom_view_table_centre_rest_x(), 0.1234567f);
}

// Stored mode 7 is out of range and reads as the default; that mode gives the "_hdr.pvr" suffix,
// is not LDR, allows 8 flashers and uses pixel formats 12 and 13.
TEST_F(SettingsTest, QueriesFollowTheScreenModeAndShadows) {
    store_text("graphics_screen_mode", "7");
    EXPECT_STREQ(GAME_CONFIG::texture_file_suffix(), "_hdr.pvr");
    EXPECT_FALSE(GAME_CONFIG::is_ldr_screen_mode());
    EXPECT_EQ(GAME_CONFIG::max_flashers_lighting_objects(), 8);
    EXPECT_EQ(GAME_CONFIG::render_target_pixel_format(true), 12);
    EXPECT_EQ(GAME_CONFIG::render_target_pixel_format(false), 13);

    // In RGB mode, texture names take "_ldr.pvr", flashers drop to 2, the formats become 1 and 0,
    // and only misc light 1 of those asked is enabled.
    GAME_CONFIG::set_graphics_screen_mode(GAME_CONFIG::SCREEN_MODE_RGB);
    EXPECT_EQ(GAME_CONFIG::texture_file_name("cube"), "cube_ldr.pvr");
    EXPECT_EQ(GAME_CONFIG::max_flashers_lighting_objects(), 2);
    EXPECT_EQ(GAME_CONFIG::render_target_pixel_format(true), 1);
    EXPECT_EQ(GAME_CONFIG::render_target_pixel_format(false), 0);
    EXPECT_TRUE(GAME_CONFIG::is_misc_light_enabled(1));
    EXPECT_FALSE(GAME_CONFIG::is_misc_light_enabled(2));
    EXPECT_FALSE(GAME_CONFIG::is_misc_light_enabled(4));
    // In sRGB mode, misc light 3 is enabled, the mode counts as LDR, and is_linear_screen_mode
    // gives true for 1 and false for 0.
    GAME_CONFIG::set_graphics_screen_mode(GAME_CONFIG::SCREEN_MODE_SRGB);
    EXPECT_TRUE(GAME_CONFIG::is_misc_light_enabled(3));
    EXPECT_TRUE(GAME_CONFIG::is_ldr_screen_mode());
    EXPECT_TRUE(GAME_CONFIG::is_linear_screen_mode(1));
    EXPECT_FALSE(GAME_CONFIG::is_linear_screen_mode(0));

    // Stored -1 is out of range, so the default shadow level is read and flipper shadows are on; a
    // stored 0 turns them off.
    store_text("graphics_object_shadows", "-1");
    EXPECT_TRUE(GAME_CONFIG::flipper_shadows_enabled());
    store_text("graphics_object_shadows", "0");
    EXPECT_FALSE(GAME_CONFIG::flipper_shadows_enabled());

    // At the default light size, only lights passed false are enabled; after LIGHT_SIZE_FULL,
    // lights passed true are enabled too.
    EXPECT_TRUE(GAME_CONFIG::is_light_enabled_for_light_size(false));
    EXPECT_FALSE(GAME_CONFIG::is_light_enabled_for_light_size(true));
    GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE_FULL);
    EXPECT_TRUE(GAME_CONFIG::is_light_enabled_for_light_size(true));

    // Rotation 1 maps to 90 degrees and 2 to -90; 3 gives 0.
    EXPECT_FLOAT_EQ(GAME_CONFIG::screen_rotation_degrees(1), 90.0f);
    EXPECT_FLOAT_EQ(GAME_CONFIG::screen_rotation_degrees(2), -90.0f);
    EXPECT_FLOAT_EQ(GAME_CONFIG::screen_rotation_degrees(3), 0.0f);
}

}  // namespace
