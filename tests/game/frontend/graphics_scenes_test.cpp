// The graphics settings and the custom detail screen driven by taps: the rows' consistency rule,
// the presets, cabinet mode without a render texture, and what reads back after a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/rendering/CCImage.h"
#include "game/frontend/detail_settings_scene.h"
#include "game/frontend/graphics_settings_scene.h"
#include "game/frontend/graphics_views.h"
#include "game/presentation/graphics_detail_presets.h"
#include "tests/game/frontend/settings_scenes_fixture.h"

namespace {

using frontend_test::SettingsScenesTest;
using GC = GAME_CONFIG;

class GraphicsScenesTest : public SettingsScenesTest {
public:
    // Looks the option up by value and taps its button, so the scene's own tap handling runs as it
    // would for a player. ASSERT_NE inside a void helper returns only from the helper, so a
    // missing value fails the test but the calling test keeps running.
    template <typename T>
    void pick(SETTING<T>* row, T value) {
        const int i = row->find_option(value);
        ASSERT_NE(i, SETTING<T>::NOT_FOUND);
        tap_node(row->option(i)->button);
    }
    template <typename T>
    static bool enabled(SETTING<T>* row, T value) {
        return row->is_option_enabled(value);
    }

protected:
    void TearDown() override {
        SettingsScenesTest::TearDown();
        // The resolution row made the view manager; it ends with the test as it ends with a run.
        VIEW_MANAGER::destroy_instance();
    }

    // Writes a preset's values to the stored settings and checks that they read back as that
    // preset, so each test starts its rows from known values.
    void store_preset(int preset) {
        graphics_apply_detail_preset(preset);
        ASSERT_TRUE(graphics_is_detail_preset_active(preset));
    }
};

// The mean colour a button shows on screen (sRGB, 0..1), read back from the drawn scene.
struct SHOWN {
    double r = 0, g = 0, b = 0;
    // Uses the Rec. 709 weights applied directly to the sRGB values, without linearising them
    // first; this is enough to rank brightness. Pure green gives 0.7152 and pure blue gives
    // 0.0722.
    double luminance() const { return 0.2126 * r + 0.7152 * g + 0.0722 * b; }
    // HSV hue. Grey (max equal to min) returns 0. Pure blue takes the last branch: (0-0)/1+4 = 4,
    // giving 240°. For r=1, g=0, b=0.5, fmod gives -0.5, so the result is -30+360 = 330°.
    double hue() const {  // degrees
        const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
        if (hi - lo < 1e-6) return 0;
        double h = hi == r ? std::fmod((g - b) / (hi - lo), 6.0) : hi == g ? (b - r) / (hi - lo) + 2 : (r - g) / (hi - lo) + 4;
        return h < 0 ? h * 60 + 360 : h * 60;
    }
};

// Maps the button's bounding box from its parent's space to world space and averages RGB over the
// pixels inside it. Rows and columns of the image are indexed by world y and x directly, so one
// world unit must equal one pixel. This holds because the render texture below is sized to the
// view's frame.
SHOWN shown_colour(q2d::CCImage& image, q2d::CCNode* button) {
    const q2d::CCRect box = button->boundingBox();
    const q2d::CCPoint a = button->getParent()->convertToWorldSpace(box.origin);
    const q2d::CCPoint b = button->getParent()->convertToWorldSpace(q2d::CCPoint(box.getMaxX(), box.getMaxY()));
    const int w = image.getWidth(), h = image.getHeight();
    const unsigned char* rgba = image.getData();
    SHOWN sum;
    long n = 0;
    // Corners are truncated to int and clamped to the image, so a button partly off screen is
    // sampled only where it is drawn.
    for (int y = std::max(0, int(a.y)); y < std::min(h, int(b.y)); ++y) {
        for (int x = std::max(0, int(a.x)); x < std::min(w, int(b.x)); ++x) {
            const unsigned char* p = rgba + (std::size_t(y) * w + x) * 4;
            sum.r += p[0] / 255.0, sum.g += p[1] / 255.0, sum.b += p[2] / 255.0;
            ++n;
        }
    }
    // A box with no pixels on the image leaves n at zero and returns black instead of dividing by
    // zero.
    if (n > 0) sum.r /= n, sum.g /= n, sum.b /= n;
    return sum;
}

// Selected, plain and disabled options tell themselves apart at a glance: their mean luminance
// differs by a fifth or more, or their hue does.
TEST_F(GraphicsScenesTest, SelectedPlainAndDisabledOptionsLookDifferent) {
    store_preset(GRAPHICS_DETAIL_PRESET_MIN);  // RGB: SMALL chosen and FULL out of reach; AA NONE chosen
    GRAPHICAL_DETAIL_SETTINGS_SCENE* detail = GRAPHICAL_DETAIL_SETTINGS_SCENE::create();
    open(detail);
    frames(0.2f);
    SETTING<GC::LIGHT_SIZE>* light = detail->get_light_size();
    SETTING<GC::BALL_ANTI_ALIAS_TYPE>* aa = detail->get_anti_aliasing();
    ASSERT_FALSE(enabled(light, GC::LIGHT_SIZE_FULL));
    ASSERT_EQ(light->get_value(), GC::LIGHT_SIZE_SMALL);
    // X4 must be offered but not chosen, so that its button can serve as the plain sample beside
    // the selected SMALL and the disabled FULL.
    ASSERT_TRUE(enabled(aa, GC::BALL_ANTI_ALIAS_X4));
    ASSERT_NE(aa->get_value(), GC::BALL_ANTI_ALIAS_X4);

    // Draws the whole scene once into an offscreen texture cleared to opaque black. The colours
    // are then read from what was actually drawn rather than from the buttons' properties.
    const q2d::CCSize size = view->getFrameSize();
    q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(int(size.width), int(size.height));
    ASSERT_NE(target, nullptr);
    target->beginWithClear(0, 0, 0, 1);
    scene->visit();
    target->end();
    q2d::CCImage* image = target->newCCImage(false);
    ASSERT_NE(image, nullptr);
    const SHOWN selected = shown_colour(*image, light->option(light->find_option(GC::LIGHT_SIZE_SMALL))->button);
    const SHOWN disabled = shown_colour(*image, light->option(light->find_option(GC::LIGHT_SIZE_FULL))->button);
    const SHOWN plain = shown_colour(*image, aa->option(aa->find_option(GC::BALL_ANTI_ALIAS_X4))->button);
    // The sampled means are plain values in SHOWN, so the image can be released before they are
    // compared.
    image->release();
    const struct {
        const char* what;
        SHOWN a, b;
    } pairs[] = {{"selected and plain", selected, plain}, {"plain and disabled", plain, disabled},
                 {"selected and disabled", selected, disabled}};
    for (const auto& p : pairs) {
        const double la = p.a.luminance(), lb = p.b.luminance();
        // Contrast is relative to the brighter sample. For example, 0.50 and 0.38 give 0.12/0.50 =
        // 0.24, which passes. The 1e-6 floor keeps two black samples from dividing by zero.
        const double contrast = std::fabs(la - lb) / std::max({la, lb, 1e-6});
        double hue = std::fabs(p.a.hue() - p.b.hue());
        // Hue wraps around the circle: 350° and 10° differ by min(340, 20) = 20°, not 340°.
        hue = std::min(hue, 360 - hue);
        EXPECT_TRUE(contrast >= 0.2 || hue >= 30) << p.what << ": luminance " << la << " and " << lb << ", hue " << p.a.hue()
                                                  << " and " << p.b.hue();
    }
    screenshot(scene, "graphics_detail_states_1920x1080.png");
}

// Starts from the MAX preset, so picking RGB has to pull every dependent row down and lock out the
// higher options. Anti-aliasing is not tied to RGB, so it keeps MAX's X16 through the restart.
TEST_F(GraphicsScenesTest, ChoosingRgbForcesSmallBallsOnlyAndLowAndStoresAllSix) {
    store_preset(GRAPHICS_DETAIL_PRESET_MAX);
    GRAPHICAL_DETAIL_SETTINGS_SCENE* detail = GRAPHICAL_DETAIL_SETTINGS_SCENE::create();
    open(detail);
    EXPECT_EQ(detail->get_display_mode()->get_value(), GC::SCREEN_MODE_HDR);
    EXPECT_EQ(detail->get_anti_aliasing()->get_value(), GC::BALL_ANTI_ALIAS_X16);

    pick(detail->get_display_mode(), GC::SCREEN_MODE_RGB);
    EXPECT_EQ(detail->get_light_size()->get_value(), GC::LIGHT_SIZE_SMALL);
    EXPECT_EQ(detail->get_shadows()->get_value(), GC::OBJECT_SHADOWS_BALLS_ONLY);
    EXPECT_EQ(detail->get_ball_detail()->get_value(), GC::PLAYFIELD_TEXTURE_RESOLUTION_LOW);
    EXPECT_FALSE(detail->get_hdr_lights()->get_value());
    EXPECT_FALSE(enabled(detail->get_light_size(), GC::LIGHT_SIZE_FULL));
    EXPECT_FALSE(enabled(detail->get_shadows(), GC::OBJECT_SHADOWS_MOST));
    EXPECT_FALSE(enabled(detail->get_shadows(), GC::OBJECT_SHADOWS_ALL));
    EXPECT_FALSE(enabled(detail->get_shadows(), GC::OBJECT_SHADOWS_BALLS_AND_FLIPPERS));
    EXPECT_TRUE(enabled(detail->get_shadows(), GC::OBJECT_SHADOWS_BALLS_ONLY));
    EXPECT_FALSE(enabled(detail->get_ball_detail(), GC::PLAYFIELD_TEXTURE_RESOLUTION_HIGH));
    EXPECT_FALSE(enabled(detail->get_hdr_lights(), true));
    EXPECT_TRUE(enabled(detail->get_hdr_lights(), false));
    frames(0.5f);
    screenshot(scene, "graphics_detail_rgb_1920x1080.png");

    close_scene();
    // After a restart the checks read the stored settings, not the closed scene's rows, so they
    // show what the taps actually wrote.
    restart();
    EXPECT_EQ(GC::get_graphics_screen_mode(), GC::SCREEN_MODE_RGB);
    EXPECT_EQ(GC::get_graphics_light_size(), GC::LIGHT_SIZE_SMALL);
    EXPECT_FALSE(GC::get_graphics_use_hdr_low_spec_lights());
    EXPECT_EQ(GC::get_graphics_object_shadows(), GC::OBJECT_SHADOWS_BALLS_ONLY);
    EXPECT_EQ(GC::get_graphics_playfield_texture_resolution(), GC::PLAYFIELD_TEXTURE_RESOLUTION_LOW);
    EXPECT_EQ(GC::get_graphics_ball_anti_alias_type(), GC::BALL_ANTI_ALIAS_X16);
}

// The expectations branch on whether this machine supports HDR, so the test holds on machines both
// with and without it.
TEST_F(GraphicsScenesTest, HdrForcesHdrLightsOnAndSrgbKeepsThemOnlyWithSmallLights) {
    store_preset(GRAPHICS_DETAIL_PRESET_LOW);
    GRAPHICAL_DETAIL_SETTINGS_SCENE* detail = GRAPHICAL_DETAIL_SETTINGS_SCENE::create();
    open(detail);
    // The rule checked at the start and again after switching back is the same: HDR lights can be
    // switched on in sRGB only when HDR is supported and lights are small.
    const bool hdr_supported = graphics_is_screen_mode_supported(GC::SCREEN_MODE_HDR);
    EXPECT_EQ(enabled(detail->get_hdr_lights(), true), hdr_supported) << "sRGB with small lights";
    EXPECT_TRUE(enabled(detail->get_light_size(), GC::LIGHT_SIZE_FULL));

    // Picking HDR forces HDR lights on, offers no way to turn them off, and writes both values
    // straight to the stored settings.
    pick(detail->get_display_mode(), GC::SCREEN_MODE_HDR);
    EXPECT_TRUE(detail->get_hdr_lights()->get_value());
    EXPECT_FALSE(enabled(detail->get_hdr_lights(), false));
    EXPECT_TRUE(GC::get_graphics_use_hdr_low_spec_lights());
    EXPECT_EQ(GC::get_graphics_screen_mode(), GC::SCREEN_MODE_HDR);

    pick(detail->get_display_mode(), GC::SCREEN_MODE_SRGB);
    EXPECT_EQ(detail->get_hdr_lights()->get_value(), hdr_supported);
    // With HDR lights on in sRGB, full-size lights are not offered.
    EXPECT_EQ(enabled(detail->get_light_size(), GC::LIGHT_SIZE_FULL), !hdr_supported);
    EXPECT_TRUE(enabled(detail->get_hdr_lights(), false));
    // Shows the rule works in both directions: turning HDR lights off frees FULL light size, and
    // choosing FULL then locks HDR lights out.
    if (hdr_supported) {
        pick(detail->get_hdr_lights(), false);
        EXPECT_TRUE(enabled(detail->get_light_size(), GC::LIGHT_SIZE_FULL));
        pick(detail->get_light_size(), GC::LIGHT_SIZE_FULL);
        EXPECT_FALSE(enabled(detail->get_hdr_lights(), true));
    }
    // HIGH ball detail comes back with a render texture.
    EXPECT_TRUE(enabled(detail->get_ball_detail(), GC::PLAYFIELD_TEXTURE_RESOLUTION_HIGH));
}

// Presses the presets from MAX down to 0, so the last press is the lowest supported preset. After
// each press, exactly the presets whose values match the stored settings carry an icon, and the
// custom button carries none.
TEST_F(GraphicsScenesTest, APresetPressStoresItsSixValuesAndHighlightsItAloneAfterARestartToo) {
    GRAPHICS_SETTINGS_SCENE* graphics = GRAPHICS_SETTINGS_SCENE::create();
    open(graphics);
    for (int preset = 0; preset < GRAPHICS_SETTINGS_SCENE::PRESET_COUNT; ++preset) {
        // A preset's button is enabled exactly when the preset is supported on this machine.
        EXPECT_EQ(graphics->get_preset_button(preset)->isEnabled(), graphics_is_detail_preset_supported(preset));
    }
    int chosen = GRAPHICS_DETAIL_PRESET_MIN;
    for (int preset = GRAPHICS_DETAIL_PRESET_MAX; preset >= 0; --preset) {
        if (!graphics_is_detail_preset_supported(preset)) continue;
        chosen = preset;
        tap_node(graphics->get_preset_button(preset));
        EXPECT_TRUE(graphics_is_detail_preset_active(preset)) << preset;
        for (int other = 0; other < GRAPHICS_SETTINGS_SCENE::PRESET_COUNT; ++other) {
            EXPECT_EQ(graphics->get_preset_button(other)->has_icon(), graphics_is_detail_preset_active(other))
                << preset << " " << other;
        }
        EXPECT_FALSE(graphics->get_custom_button()->has_icon());
    }
    // MIN must be the last supported preset reached by the downward loop, so this also checks that
    // MIN is supported.
    ASSERT_EQ(chosen, GRAPHICS_DETAIL_PRESET_MIN);
    // Ends on LOW so that the check after the restart has a known preset to look for.
    tap_node(graphics->get_preset_button(GRAPHICS_DETAIL_PRESET_LOW));
    frames(0.5f);
    screenshot(scene, "graphics_settings_1920x1080.png");

    close_scene();
    restart();
    EXPECT_TRUE(graphics_is_detail_preset_active(GRAPHICS_DETAIL_PRESET_LOW));
    // Values that match no preset light the custom button.
    GC::set_graphics_ball_anti_alias_type(GC::BALL_ANTI_ALIAS_X16);
    GRAPHICS_SETTINGS_SCENE* again = GRAPHICS_SETTINGS_SCENE::create();
    open(again);
    EXPECT_TRUE(again->get_custom_button()->has_icon());
    for (int preset = 0; preset < GRAPHICS_SETTINGS_SCENE::PRESET_COUNT; ++preset) {
        EXPECT_FALSE(again->get_preset_button(preset)->has_icon());
    }
}

// Cabinet mode is stored on while sRGB is active. Pressing the MIN preset switches to RGB, which
// turns cabinet mode off in both the row and the stored settings and disables the on option.
TEST_F(GraphicsScenesTest, CabinetModeIsStoredOffAndRefusedWithoutARenderTexture) {
    store_preset(GRAPHICS_DETAIL_PRESET_LOW);
    GC::set_graphics_cabinet_mode_enabled(true);
    GRAPHICS_SETTINGS_SCENE* graphics = GRAPHICS_SETTINGS_SCENE::create();
    open(graphics);
    EXPECT_TRUE(graphics->get_cabinet_mode()->get_value()) << "sRGB draws through a render texture";
    EXPECT_TRUE(enabled(graphics->get_cabinet_mode(), true));

    tap_node(graphics->get_preset_button(GRAPHICS_DETAIL_PRESET_MIN));
    EXPECT_EQ(GC::get_graphics_screen_mode(), GC::SCREEN_MODE_RGB);
    EXPECT_FALSE(graphics->get_cabinet_mode()->get_value());
    EXPECT_FALSE(enabled(graphics->get_cabinet_mode(), true));
    EXPECT_FALSE(GC::get_graphics_cabinet_mode_enabled());

    // Entering with RGB stored (set elsewhere) stores cabinet mode off.
    close_scene();
    // RGB is still stored from the MIN press. Cabinet mode is forced on only in the stored
    // settings, and the scene is merely opened and closed; the read after the second restart shows
    // that opening the scene is what writes it off.
    GC::set_graphics_cabinet_mode_enabled(true);
    restart();
    GRAPHICS_SETTINGS_SCENE* again = GRAPHICS_SETTINGS_SCENE::create();
    open(again);
    close_scene();
    restart();
    EXPECT_FALSE(GC::get_graphics_cabinet_mode_enabled());
}

TEST_F(GraphicsScenesTest, TheSwitchRowsAndTableRotationStoreTheirChoices) {
    GRAPHICS_SETTINGS_SCENE* graphics = GRAPHICS_SETTINGS_SCENE::create();
    open(graphics);
    // Each pick is checked against the stored settings, so these tests cover writing rather than
    // the look of the rows.
    pick(graphics->get_table_rotation(), GC::SCREEN_ROTATION_MINUS_90);
    EXPECT_EQ(GC::get_graphics_screen_rotation(), GC::SCREEN_ROTATION_MINUS_90);
    // Picks the opposite of whatever is stored so that the tap always changes the value. The
    // result is recorded because the starting value is not fixed.
    pick(graphics->get_vsync(), !GC::get_graphics_vsync_enabled());
    const bool vsync = GC::get_graphics_vsync_enabled();
    pick(graphics->get_low_latency(), true);
    EXPECT_TRUE(GC::get_graphics_low_latency_enabled());

    // The info button shows a popup over the screen.
    ASSERT_NE(graphics->get_low_latency()->get_info_button(), nullptr);
    // The popup is added as a direct child of the scene, so one tap raises the child count by
    // exactly one.
    const unsigned children = graphics->getChildrenCount();
    tap_node(graphics->get_low_latency()->get_info_button());
    EXPECT_EQ(graphics->getChildrenCount(), children + 1);

    close_scene();
    restart();
    EXPECT_EQ(GC::get_graphics_screen_rotation(), GC::SCREEN_ROTATION_MINUS_90);
    EXPECT_EQ(GC::get_graphics_vsync_enabled(), vsync);
    EXPECT_TRUE(GC::get_graphics_low_latency_enabled());
}

// The resolution slider over packs installed on disk for the current view.
class ResolutionSliderTest : public GraphicsScenesTest {
protected:
    // Returns early when the base setup skipped the test. It selects the LOW view, matching the
    // "low" folder that install writes under, and destroys the view manager so that the next one
    // is created over the temporary packs folder.
    void SetUp() override {
        GraphicsScenesTest::SetUp();
        if (IsSkipped()) return;
        GC::set_graphics_table_view(GC::TABLE_VIEW_LOW);
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING(packs.path()));
    }
    // The scene is closed before the view manager is destroyed and the data folder reset, so
    // nothing still on screen holds the manager when it goes.
    void TearDown() override {
        close_scene();
        VIEW_MANAGER::destroy_instance();
        VIEW_MANAGER::set_table_data_folder(STRING());
        GraphicsScenesTest::TearDown();
    }
    // A pack counts as installed here once its folder under packs/low holds an empty "installed"
    // file.
    void install(const char* name) {
        const std::string folder = packs.path() + "/low/" + name;
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/installed").flush();
    }
    // A point on the slider's groove at that value.
    q2d::CCPoint at_value(UI_SLIDER* slider, float value) {
        q2d::extension::CCControlSlider* control = slider->get_slider();
        const float width = control->getBackgroundSprite()->getContentSize().width;
        const float f = (value - control->getMinimumValue()) / (control->getMaximumValue() - control->getMinimumValue());
        return control->convertToWorldSpace(q2d::CCPoint(f * width, control->getContentSize().height / 2));
    }

    // The temporary folder lives for the whole fixture and serves as the view manager's table data
    // folder.
    quorvex_test::TempDir packs;
};

// Four packs give slider steps 0 to 3, and the stored 1080 pack is step 1. The drag stops at 2.6,
// which is nearer step 3, so the 2160 pack is stored while the finger is still down. Release makes
// the thumb glide to 3, and once it has settled nothing more is written.
TEST_F(ResolutionSliderTest, AThumbReleasedAt2Point6GlidesTo3AndStoresTheFourthResolution) {
    for (const char* name : {"720_1280_2048", "1080_1920_2048", "1440_2560_4096", "2160_3840_4096"}) install(name);
    GC::set_current_view_resolution_name(STRING("1080_1920_2048"));
    GRAPHICS_SETTINGS_SCENE* graphics = GRAPHICS_SETTINGS_SCENE::create();
    open(graphics);
    UI_SLIDER* slider = graphics->get_resolution_slider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->get_maximum_value(), 3.0f);
    EXPECT_FLOAT_EQ(slider->get_value(), 1.0f);
    EXPECT_STREQ(slider->get_title()->getString(), "Vertical Resolution: 1080");
    frames(0.5f);
    EXPECT_FLOAT_EQ(slider->get_value(), 1.0f) << "a whole step stays put";

    const q2d::CCPoint start = at_value(slider, 1.0f), end = at_value(slider, 2.6f);
    // The press lands at value 1.0, then the finger moves in eight equal steps with a frame after
    // each, and is released at 2.6.
    touch(0, start.x, start.y);
    for (int i = 1; i <= 8; ++i) {
        touch(1, start.x + (end.x - start.x) * float(i) / 8, start.y);
        frames(1.0f / 60.0f);
    }
    EXPECT_NEAR(slider->get_value(), 2.6f, 0.01f) << "held, the thumb stays where it is";
    EXPECT_EQ(GC::get_current_view_resolution_name(), "2160_3840_4096") << "stored on the value's change";
    touch(2, end.x, end.y);
    frames(1.0f / 60.0f);
    EXPECT_GT(slider->get_value(), 2.6f);
    frames(2.0f);
    EXPECT_NEAR(slider->get_value(), 3.0f, 0.001f);
    EXPECT_STREQ(slider->get_title()->getString(), "Vertical Resolution: 2160");
    // Write count after the glide has finished; the extra second of frames must not change it.
    const unsigned writes = settings_values::write_count();
    frames(1.0f);
    EXPECT_EQ(settings_values::write_count(), writes) << "the settled glide writes nothing";
    screenshot(scene, "graphics_settings_slider_1920x1080.png");

    close_scene();
    restart();
    EXPECT_EQ(GC::get_current_view_resolution_name(), "2160_3840_4096");
}

// No packs are installed in this test, so the view has no resolutions. The slider is disabled at
// 0, and its title ends without a number.
TEST_F(ResolutionSliderTest, AViewWithoutResolutionsShowsADisabledSliderAtZeroWithoutANumber) {
    GRAPHICS_SETTINGS_SCENE* graphics = GRAPHICS_SETTINGS_SCENE::create();
    open(graphics);
    UI_SLIDER* slider = graphics->get_resolution_slider();
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->get_slider()->isEnabled());
    EXPECT_FLOAT_EQ(slider->get_value(), 0.0f);
    EXPECT_STREQ(slider->get_title()->getString(), "Vertical Resolution: ");
    frames(0.5f);
    EXPECT_FLOAT_EQ(slider->get_value(), 0.0f);
}

}  // namespace
