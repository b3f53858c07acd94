// The table renderer's rules that need no GL: view layouts and fitting, light names, which
// objects are shown, lit and shadowed, and the level arithmetic of light pictures and cube maps.
#include "game/presentation/table_view_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// Views 0 and 7 both fall back to view 1's camera, while view 5 keeps its own number.
TEST(TableViewRules, ViewZeroHasNoCameraAndIsDrawnAsViewOne) {
    EXPECT_EQ(table_view_with_camera(0), 1);
    EXPECT_EQ(table_view_with_camera(7), 1);
    EXPECT_EQ(table_view_with_camera(5), 5);
    // Every camera is usable: eye and target differ, the field of view is not 0.
    for (int view = 0; view <= 5; ++view) {
        // The loop also asks for view 0 directly, so table_view_camera must give a usable camera
        // for it even though table_view_with_camera redirects it. The eye check compares only
        // component 1.
        const TABLE_VIEW_CAMERA& camera = table_view_camera(view);
        EXPECT_GT(camera.fov_degrees, 0.0f) << view;
        EXPECT_NE(camera.eye[1], camera.target[1]) << view;
    }
    // These pin exact entries of the camera table, so any change to those values must be matched
    // here.
    EXPECT_FLOAT_EQ(table_view_camera(5).height_multiplier, 1.1115789f);
    EXPECT_FLOAT_EQ(table_view_camera(2).aspect_value, 0.90736043f);
}

// One parameter row: the view, the display aspect, the cabinet flag, and the layout expected when
// starting from kUnset.
struct LAYOUT_CASE {
    const char* name;
    int view;
    float aspect;
    bool cabinet;
    TABLE_VIEW_LAYOUT expected;
};

// Starting layout for every row. NoViewLeavesItUnset expects it back untouched for view 0, and the
// wider view 4 rows keep its fit aspect of 0.
const TABLE_VIEW_LAYOUT kUnset = {2147483648.0f, 2147483648.0f, 0.0f, 0.0f};

class TableViewLayoutTest : public ::testing::TestWithParam<LAYOUT_CASE> {};

// EXPECT_FLOAT_EQ allows only a few ULPs of difference, so each expected row must match to full
// float precision.
TEST_P(TableViewLayoutTest, LayoutFromUnset) {
    const LAYOUT_CASE& c = GetParam();
    const TABLE_VIEW_LAYOUT l = table_view_layout(c.view, c.aspect, kUnset, c.cabinet);
    EXPECT_FLOAT_EQ(l.rest_x, c.expected.rest_x);
    EXPECT_FLOAT_EQ(l.rest_y, c.expected.rest_y);
    EXPECT_FLOAT_EQ(l.view_scale, c.expected.view_scale);
    EXPECT_FLOAT_EQ(l.fit_aspect, c.expected.fit_aspect);
}

// In view 4 the narrow switch lies between aspect 0.6566667, which keeps fit 0 with scale 1.1, and
// 0.6566, which gets fit 0.5625 with scale 1. CabinetClearsFit matches Medium except that its fit
// aspect becomes 0.
const LAYOUT_CASE kLayouts[] = {
    {"Low", 1, 1.777f, false, {0.5f, 0.5f, 1.0f, 1.3333334f}},
    {"MediumWithBackbox", 2, 1.777f, false, {0.5f, 0.40662652f, 1.186747f, 0.828f}},
    {"Medium", 3, 1.777f, false, {0.5f, 0.5f, 1.0f, 1.0f}},
    // View 4 keeps the fit aspect it had (0 from construction) unless the display is narrow.
    {"HighWide", 4, 0.74f, false, {0.5f, 0.4609375f, 1.112f, 0.0f}},
    {"HighMiddle", 4, 0.6566667f, false, {0.5f, 0.457f, 1.1f, 0.0f}},
    {"HighNarrow", 4, 0.6566f, false, {0.5f, 0.5f, 1.0f, 0.5625f}},
    {"HighNoBackbox", 5, 1.0f, false, {0.5f, 0.55578947f, 1.0f, 0.828f}},
    {"CabinetClearsFit", 3, 1.777f, true, {0.5f, 0.5f, 1.0f, 0.0f}},
    {"NoViewLeavesItUnset", 0, 1.777f, false, kUnset},
};

// The row name becomes the test name, so names must stay unique and be made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Views, TableViewLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LAYOUT_CASE>& info) {
                             return std::string(info.param.name);
                         });

TEST(TableViewRules, ScaleToFit) {
    // With the first argument false the factor stays 1, whatever the sizes.
    EXPECT_FLOAT_EQ(table_scale_to_fit_factor(false, 0, 1.0f, 1080, 1920, 1080, 1.7777f), 1.0f);
    // Wide display, fit aspect below it: the height decides.
    EXPECT_FLOAT_EQ(table_scale_to_fit_factor(true, 0, 1.0f, 540, 1920, 1080, 1.7777f), 2.0f);
    // Narrow display: the width decides.
    EXPECT_FLOAT_EQ(table_scale_to_fit_factor(true, 0, 1.3333334f, 1080, 1080, 1920, 0.5625f),
                    1080.0f / (1080.0f * 1.3333334f));
    // Rotated: the fit is taken against the turned display.
    EXPECT_FLOAT_EQ(table_scale_to_fit_factor(true, 1, 1.0f, 1080, 1920, 1080, 1.7777f), 1.0f);
    // In the rotated case, halving the fit aspect from 1.0 to 0.5 moves the factor from 1 to
    // 1920/1080, about 1.778.
    EXPECT_FLOAT_EQ(table_scale_to_fit_factor(true, 1, 0.5f, 1080, 1920, 1080, 1.7777f), 1920.0f / 1080.0f);
}

// Of modes 0 to 3, only 1 and 2 render to a texture.
TEST(TableViewRules, ScreenModesThatRenderToATexture) {
    EXPECT_FALSE(screen_mode_renders_to_texture(0));
    EXPECT_TRUE(screen_mode_renders_to_texture(1));
    EXPECT_TRUE(screen_mode_renders_to_texture(2));
    EXPECT_FALSE(screen_mode_renders_to_texture(3));
}

// Lamp indices run from 0 to 83. Out-of-range indices and the unknown kind 7 give an empty string
// rather than null, whereas playfield_light_base_name returns nullptr for lamp 84.
TEST(TableViewRules, LightNamesAndTheirLimits) {
    EXPECT_STREQ(light_name(LIGHT_KIND_LAMP, 0), "01");
    EXPECT_STREQ(light_name(LIGHT_KIND_LAMP, 79), "crystal_gi");
    EXPECT_STREQ(light_name(LIGHT_KIND_LAMP, 83), "76");
    EXPECT_STREQ(light_name(LIGHT_KIND_LAMP, 84), "");
    EXPECT_STREQ(light_name(LIGHT_KIND_LAMP, -1), "");
    EXPECT_STREQ(light_name(LIGHT_KIND_FLASHER, 3), "flasher_alpha");
    EXPECT_STREQ(light_name(LIGHT_KIND_FLASHER, 8), "");
    EXPECT_STREQ(light_name(LIGHT_KIND_MISC, 3), "backbox");
    EXPECT_STREQ(light_name(LIGHT_KIND_OBJECT_AMBIENT, 0), "ambient");
    EXPECT_STREQ(light_name(LIGHT_KIND_MISC, 4), "");
    EXPECT_STREQ(light_name(7, 0), "");
    EXPECT_STREQ(playfield_light_base_name(LIGHT_KIND_LAMP, 79), "playfield/Crystal_GI-");
    EXPECT_EQ(playfield_light_base_name(LIGHT_KIND_LAMP, 84), nullptr);
    EXPECT_STREQ(playfield_light_base_name(LIGHT_KIND_MISC, 2), "playfield/DMD-");
}

// With setting 1000 the setting wins for every listed type. With low settings each type's own
// count applies: type 1 with setting 2 gives 4, because 4 is larger.
TEST(TableViewRules, LightsForObjectTypeTakeTheLargerOfTypeAndSetting) {
    for (int type : {0, 2, 5, 64}) EXPECT_EQ(lights_for_object_type(type, 1000), 1000) << type;
    EXPECT_EQ(lights_for_object_type(0, 0), 4);
    EXPECT_EQ(lights_for_object_type(1, 2), 4);
    EXPECT_EQ(lights_for_object_type(31, 0), 3);
    EXPECT_EQ(lights_for_object_type(32, 0), 2);
}

// Type 7 casts a shadow at setting 2 but not at setting 3, so a higher setting does not add
// shadows for every type.
TEST(TableViewRules, ObjectShadowsBySetting) {
    EXPECT_TRUE(object_casts_shadow(7, 2));
    EXPECT_TRUE(object_casts_shadow(65, 3));
    EXPECT_FALSE(object_casts_shadow(7, 3));
    for (int setting : {0, 1, 4}) EXPECT_FALSE(object_casts_shadow(2, setting)) << setting;
}

// Type 23 needs a view of at least 2, and type 46 needs at least 4. Type 33 is shown at 1 but
// hidden at 5. The third argument true hides types 3 and 11 at view 3 but not type 65.
TEST(TableViewRules, ObjectsShownByViewAndMinimumSetting) {
    EXPECT_FALSE(is_object_shown(23, 1, false));
    EXPECT_TRUE(is_object_shown(23, 2, false));
    EXPECT_FALSE(is_object_shown(33, 5, false));
    EXPECT_TRUE(is_object_shown(33, 1, false));
    EXPECT_FALSE(is_object_shown(46, 3, false));
    EXPECT_TRUE(is_object_shown(46, 4, false));
    EXPECT_TRUE(is_object_shown(3, 3, false));
    EXPECT_FALSE(is_object_shown(3, 3, true));
    EXPECT_TRUE(is_object_shown(65, 3, true));
    EXPECT_FALSE(is_object_shown(11, 3, true));
}

TEST(TableViewRules, LevelArithmetic) {
    // Ambient 0.25 and GI 0.5 with 11 by 8: ambient level 5, GI level 4.
    EXPECT_EQ(ambient_gi_combination(0.25f, 0.5f, 11, 8), 44u);
    // The index clamps to levels minus one, so 1.0 and 4.0 both give 10 of 11.
    EXPECT_EQ(light_level_index(1.0f, 11, true), 10u);
    EXPECT_EQ(light_level_index(4.0f, 11, true), 10u);
    EXPECT_EQ(ambient_gi_combination(0.25f, 0.6f, 3, 4), 6u);
    EXPECT_EQ(light_level_index(1.0f, 3, true), 2u);
    // NaN, negative values and a count of zero levels all give index 0.
    EXPECT_EQ(light_level_index(std::numeric_limits<float>::quiet_NaN(), 3, false), 0u);
    EXPECT_EQ(light_level_index(-1.0f, 3, false), 0u);
    EXPECT_EQ(light_level_index(0.5f, 0, false), 0u) << "no levels";
    // With 16 frames, 0.25 gives 8, not 0.25 × 16 = 4. Values above 1, such as 1.6, clamp to the
    // last frame, 15.
    EXPECT_EQ(light_frame_index(0.25f, 16), 8u);
    EXPECT_EQ(light_frame_index(1.6f, 16), 15u);
    EXPECT_EQ(light_frame_index(0.0f, 16), 0u);
}

TEST(TableViewRules, FlipperFrames) {
    // Positions 0 to 255 map to frames 0 to 15. The neighbouring pairs 9 and 10, and 226 and 227,
    // each share a frame.
    const int positions[] = {0, 4, 9, 10, 226, 227, 255};
    const int frames[] = {0, 1, 2, 2, 13, 13, 15};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(flipper_frame(positions[i]), frames[i]) << positions[i];
}

TEST(TableViewRules, CabinetCornersSpanTheGlass) {
    float c[4][3];
    cabinet_reprojection_corners(1.7777778f, c);
    // d is the distance between points whose second and third coordinates differ by 0.81666 −
    // (−0.244327) and 0.219436 − 0.107152. The first edge must be the aspect times d.
    const float d = std::hypot(0.81666f + 0.244327f, 0.219436f - 0.107152f);
    EXPECT_NEAR(c[1][0] - c[0][0], 1.7777778f * d, 1e-5f);
    EXPECT_FLOAT_EQ(c[0][1], 0.81666f);
    EXPECT_FLOAT_EQ(c[2][2], 0.107152f);
    // Corner 3 mirrors corner 2 across x = 0.
    EXPECT_FLOAT_EQ(c[3][0], -c[2][0]);
}

TEST(TableViewRules, LightsTextureAspectAndImageCorner) {
    EXPECT_FLOAT_EQ(playfield_lights_aspect(3), 1.0f);
    EXPECT_FLOAT_EQ(playfield_lights_aspect(4), 0.5625f);
    EXPECT_FLOAT_EQ(playfield_lights_aspect(0), 1.3333334f);
    float corner[2];
    // In both views one coordinate of the top-right corner is 1: x for view 1 and y for view 5.
    playfield_image_top_right(1, corner);
    EXPECT_FLOAT_EQ(corner[0], 1.0f);
    EXPECT_FLOAT_EQ(corner[1], 0.75f);
    playfield_image_top_right(5, corner);
    EXPECT_FLOAT_EQ(corner[0], 0.7890625f);
    EXPECT_FLOAT_EQ(corner[1], 1.0f);
}

}  // namespace
