// Every setting read with a range, at each bound and one past it: whole numbers outside the range
// read as the default, numbers are clamped to the bound.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "game/app/settings/game_config.h"
#include "game/app/settings/settings_values.h"
#include "tests/game/app/settings/settings_fixture.h"

namespace {

using settings_test::SettingsTest;

// One row of a settings table: the key as stored, a getter that widens the setting to double so
// whole-number and float settings share one type, the inclusive bounds, and the value expected
// when a stored whole number falls outside them.
struct RANGED {
    const char* key;
    std::function<double()> get;
    double low, high, fallback;
};

// Stringizes the name for the key and pastes get_ onto it for the getter. For example,
// RANGED_SETTING(graphics_screen_mode, 0, 2, 2) gives the key "graphics_screen_mode" and a
// capture-free lambda calling GAME_CONFIG::get_graphics_screen_mode().
#define RANGED_SETTING(name, low, high, fallback) \
    RANGED{#name, [] { return static_cast<double>(GAME_CONFIG::get_##name()); }, low, high, fallback}

TEST_F(SettingsTest, WholeNumbersOutsideTheirRangeReadAsTheDefault) {
    // Whole-number settings with their range and default; the last column is what an out-of-range
    // value must read as.
    const RANGED settings[] = {
        RANGED_SETTING(graphics_screen_mode, 0, 2, 2),
        RANGED_SETTING(graphics_light_size, 0, 1, 0),
        RANGED_SETTING(graphics_object_shadows, 0, 3, 2),
        RANGED_SETTING(graphics_playfield_texture_resolution, 0, 1, 0),
        RANGED_SETTING(graphics_ball_anti_alias_type, 0, 2, 1),
        RANGED_SETTING(graphics_custom_ball_type, 0, 5, 0),
        RANGED_SETTING(graphics_table_view, 0, 5, 1),
        RANGED_SETTING(graphics_screen_rotation, 0, 2, 0),
        RANGED_SETTING(graphics_cabinet_mode_algorithm, 0, 2, 1),
        RANGED_SETTING(graphics_dot_matrix_mode, 0, 1, 1),
        RANGED_SETTING(graphics_dmd_screen_rotation, 0, 2, 0),
        RANGED_SETTING(graphics_backglass_screen_rotation, 0, 2, 0),
    };
    for (const RANGED& s : settings) {
        // Four cases per setting: each bound reads back unchanged, and one below the low bound or
        // one above the high bound reads as the default. For graphics_object_shadows (0..3,
        // default 2): "0" reads 0, "3" reads 3, "-1" reads 2 and "4" reads 2.
        const struct {
            double stored, read;
        } cases[] = {{s.low, s.low}, {s.high, s.high}, {s.low - 1, s.fallback}, {s.high + 1, s.fallback}};
        for (const auto& c : cases) {
            // The cast to int writes "4" rather than std::to_string's "4.000000" for a double;
            // store_text also restarts the store, so the getter parses the file afresh.
            store_text(s.key, std::to_string(static_cast<int>(c.stored)));
            EXPECT_EQ(s.get(), c.read) << s.key << " = " << c.stored;
        }
    }
}

TEST_F(SettingsTest, NumbersAreClampedToTheirRange) {
    // Float settings; the fallback column is carried by the shared RANGED type but is not checked
    // here, since out-of-range floats clamp instead.
    const RANGED settings[] = {
        RANGED_SETTING(graphics_cabinet_mode_cubic_bezier_b, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_cabinet_mode_cubic_bezier_c, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_cabinet_mode_viewer_y_offset, -1.0f, 1.0f, 0),
        RANGED_SETTING(graphics_cabinet_mode_viewer_z_offset, -1.0f, 1.0f, 0),
        RANGED_SETTING(graphics_cabinet_mode_x_scale, 0.0f, 2.0f, 0),
        RANGED_SETTING(graphics_cabinet_mode_y_offset, -0.25f, 0.25f, 0),
        RANGED_SETTING(graphics_cabinet_mode_yt_power, -2.0f, 2.0f, 0),
        RANGED_SETTING(graphics_dot_matrix_opacity, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_dot_matrix_position_x, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_dot_matrix_position_y, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_dot_matrix_scale, 0.1f, 3.0f, 0),
        RANGED_SETTING(graphics_dot_matrix_y_scale_multiplier, 0.5f, 3.0f, 0),
        RANGED_SETTING(graphics_backglass_position_x, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_backglass_position_y, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_backglass_scale, 0.5f, 1.5f, 0),
        RANGED_SETTING(graphics_backglass_y_scale_multiplier, 0.5f, 3.0f, 0),
        RANGED_SETTING(graphics_speaker_panel_position_x, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_speaker_panel_position_y, 0.0f, 1.0f, 0),
        RANGED_SETTING(graphics_speaker_panel_scale, 0.5f, 1.5f, 0),
        RANGED_SETTING(graphics_speaker_panel_y_scale_multiplier, 0.5f, 3.0f, 0),
    };
    // Only the direction of std::nextafter matters, so infinity gives the next float below or
    // above a bound.
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (const RANGED& s : settings) {
        // The bounds were written as float literals and widened to double, so narrowing them back
        // gives the exact float; for example, 0.1f stays 0.1f and not the nearest float to the
        // decimal 0.1.
        const float low = static_cast<float>(s.low), high = static_cast<float>(s.high);
        const struct {
            float stored, read;
        } cases[] = {{low, low}, {high, high}, {std::nextafter(low, -inf), low}, {std::nextafter(high, inf), high}};
        for (const auto& c : cases) {
            // These cases test clamping only if format_float gives text that parses back to that
            // same neighbouring float rather than to the bound.
            store_text(s.key, settings_values::format_float(c.stored));
            // The getter's double is narrowed to float so the check is exact equality of float
            // values.
            EXPECT_EQ(static_cast<float>(s.get()), c.read) << s.key << " = " << settings_values::format_float(c.stored);
        }
    }
}

}  // namespace
