// The graphics-detail presets against the driver's capabilities and the stored settings, and the
// table asset folders' search paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/rendering/CCTexturePVR.h"
#include "game/app/settings/game_config.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/table_assets.h"
#include "tests/game/app/settings/settings_fixture.h"

namespace {

class GraphicsPresetsTest : public settings_test::SettingsTest {
protected:
    // TearDown resets every global the tests touch before the base fixture's teardown: the shared
    // configuration (which holds the driver info), the PVR sRGB flag and the sprite flip height.
    // Without this, a driver or sRGB flag set by one test would still be in force in the next.
    void TearDown() override {
        q2d::CCConfiguration::purgeConfiguration();
        q2d::ccPVRSetsRGB(0);
        sprite_database_set_flip_height(0);
        SettingsTest::TearDown();
    }
    // A driver of that version with those extensions.
    static void driver(const std::string& version, const std::string& extensions) {
        // Only version and extensions are filled in and the renderer is left at its default. The
        // info goes into the shared configuration, which the support queries read, so each call
        // replaces the driver seen by later calls.
        q2d::CCGLDriverInfo info;
        info.version = version;
        info.extensions = extensions;
        q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
    }
    // Presets are tested in index order, so the result is ascending and can be compared directly
    // with lists such as {0, 1}.
    static std::vector<int> supported() {
        std::vector<int> out;
        for (int p = 0; p < GRAPHICS_DETAIL_PRESET_COUNT; ++p) {
            if (graphics_is_detail_preset_supported(p)) out.push_back(p);
        }
        return out;
    }
    // Returns the one preset whose values match the stored settings, or -1 when none does. A
    // second match fails the test, so no two presets may share all their values; if that happens,
    // the last match is returned.
    static int active() {
        int found = -1;
        for (int p = 0; p < GRAPHICS_DETAIL_PRESET_COUNT; ++p) {
            if (graphics_is_detail_preset_active(p)) {
                EXPECT_EQ(found, -1) << "two presets active";
                found = p;
            }
        }
        return found;
    }
};

TEST_F(GraphicsPresetsTest, EachRowIsStoredAndRecognised) {
    // One row per preset, in preset order. The columns are screen mode, light size, HDR low-spec
    // lights (nonzero means true), object shadows, playfield texture resolution and ball
    // anti-alias type. For example, row 2 expects mode 2, light size 0, low-spec lights on,
    // shadows 3, resolution 0 and anti-alias 1.
    const int rows[GRAPHICS_DETAIL_PRESET_COUNT][6] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, 1, 0, 1}, {2, 0, 1, 3, 0, 1}, {2, 0, 1, 2, 1, 2}, {2, 1, 1, 2, 1, 2}};
    for (int p = 0; p < GRAPHICS_DETAIL_PRESET_COUNT; ++p) {
        graphics_apply_detail_preset(p);
        // restart() comes from the settings fixture and runs between applying and reading, so the
        // checks below read the settings as the fixture leaves them after a restart.
        restart();
        EXPECT_EQ(GAME_CONFIG::get_graphics_screen_mode(), rows[p][0]) << p;
        EXPECT_EQ(GAME_CONFIG::get_graphics_light_size(), rows[p][1]) << p;
        EXPECT_EQ(GAME_CONFIG::get_graphics_use_hdr_low_spec_lights(), rows[p][2] != 0) << p;
        EXPECT_EQ(GAME_CONFIG::get_graphics_object_shadows(), rows[p][3]) << p;
        EXPECT_EQ(GAME_CONFIG::get_graphics_playfield_texture_resolution(), rows[p][4]) << p;
        EXPECT_EQ(GAME_CONFIG::get_graphics_ball_anti_alias_type(), rows[p][5]) << p;
        // Right after a preset is applied, it must be the only one recognised.
        EXPECT_EQ(active(), p);
    }
    // The last preset applied in the loop was COUNT - 1, and this out-of-range index leaves it in
    // place, so MAX must equal COUNT - 1.
    graphics_apply_detail_preset(GRAPHICS_DETAIL_PRESET_COUNT);  // logged, nothing changes
    EXPECT_EQ(active(), GRAPHICS_DETAIL_PRESET_MAX);
    EXPECT_FALSE(graphics_is_detail_preset_active(-1));
}

TEST_F(GraphicsPresetsTest, MediumIsActiveOnlyWithAllSixOfItsValues) {
    GAME_CONFIG::set_graphics_screen_mode(GAME_CONFIG::SCREEN_MODE_HDR);
    GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE_SMALL);
    GAME_CONFIG::set_graphics_use_hdr_low_spec_lights(true);
    GAME_CONFIG::set_graphics_object_shadows(GAME_CONFIG::OBJECT_SHADOWS_MOST);
    GAME_CONFIG::set_graphics_playfield_texture_resolution(GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_LOW);
    GAME_CONFIG::set_graphics_ball_anti_alias_type(GAME_CONFIG::BALL_ANTI_ALIAS_X4);
    EXPECT_EQ(active(), GRAPHICS_DETAIL_PRESET_MEDIUM);
    // Changing only the sixth value breaks the match, so recognition compares all six fields, not
    // a subset.
    GAME_CONFIG::set_graphics_ball_anti_alias_type(GAME_CONFIG::BALL_ANTI_ALIAS_X16);
    EXPECT_EQ(active(), -1) << "the last value differs";
}

TEST_F(GraphicsPresetsTest, DriverDecidesWhatIsSupportedAndTheFirstRunPreset) {
    struct CASE {
        const char* what;
        const char* version;
        const char* extensions;
        std::vector<int> supported;
        int first_run;
    };
    // The second and third cases each drop a different one of the two HDR extensions, and either
    // gap alone limits the driver to presets 0 and 1.
    const CASE cases[] = {
        {"neither sRGB nor HDR", "2.1 Mesa", "", {0}, GRAPHICS_DETAIL_PRESET_MIN},
        {"sRGB, one HDR extension missing", "2.1 Mesa",
         "GL_EXT_texture_sRGB GL_EXT_framebuffer_sRGB GL_EXT_texture_shared_exponent", {0, 1},
         GRAPHICS_DETAIL_PRESET_LOW},
        {"sRGB, the other HDR extension missing", "2.1 Mesa",
         "GL_EXT_texture_sRGB GL_EXT_framebuffer_sRGB GL_ARB_half_float_pixel", {0, 1}, GRAPHICS_DETAIL_PRESET_LOW},
        {"both", "4.5 Mesa", "GL_EXT_texture_shared_exponent GL_ARB_half_float_pixel", {0, 1, 2, 3, 4},
         GRAPHICS_DETAIL_PRESET_MEDIUM},
    };
    for (const CASE& c : cases) {
        driver(c.version, c.extensions);
        EXPECT_EQ(supported(), c.supported) << c.what;
        // The first-run choice is not simply the highest supported preset: with all five
        // supported, it is Medium.
        graphics_apply_default_detail_preset();
        EXPECT_EQ(active(), c.first_run) << c.what;
    }
    // Neither 3 nor -1 is accepted as a screen mode; the rows only use modes 0 to 2.
    EXPECT_FALSE(graphics_is_screen_mode_supported(3));
    EXPECT_FALSE(graphics_is_screen_mode_supported(-1));
}

TEST_F(GraphicsPresetsTest, SoftwareRendererStartsInRgbWithAPresetTheSettingsShowChosen) {
    struct CASE {
        const char* renderer;
        bool software;
    };
    // Renderer names starting with llvmpipe or softpipe count as software; a hardware name and the
    // empty name do not.
    const CASE cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                          {"softpipe", true},
                          {"Mesa DRI Intel(R) UHD Graphics 620 (KBL GT2)", false},
                          {"", false}};
    for (const CASE& c : cases) {
        q2d::CCGLDriverInfo info;
        info.renderer = c.renderer;
        info.version = "4.5 Mesa";
        info.extensions = "GL_EXT_texture_sRGB GL_EXT_framebuffer_sRGB GL_EXT_texture_shared_exponent "
                          "GL_ARB_half_float_pixel";
        // Every case uses a driver that supports every preset, so only the renderer name decides
        // the outcome.
        q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
        EXPECT_EQ(graphics_renderer_is_software(), c.software) << c.renderer;
        graphics_apply_default_detail_preset();
        restart();
        EXPECT_EQ(GAME_CONFIG::get_graphics_screen_mode(),
                  c.software ? GAME_CONFIG::SCREEN_MODE_RGB : GAME_CONFIG::SCREEN_MODE_HDR)
            << c.renderer;
        // A preset the settings show as chosen: Min (RGB and what RGB allows) on the CPU, else Medium.
        EXPECT_EQ(active(), c.software ? int(GRAPHICS_DETAIL_PRESET_MIN) : int(GRAPHICS_DETAIL_PRESET_MEDIUM)) << c.renderer;
    }
}

// The first-run preset is guarded by a stored flag: the first call applies the preset and sets the
// flag, and a later call with the flag already set changes nothing.
TEST_F(GraphicsPresetsTest, FirstRunPresetIsAppliedOnceAndThePlayersChoiceKept) {
    q2d::CCGLDriverInfo info;
    info.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    info.version = "4.5 Mesa";
    info.extensions = "GL_EXT_texture_shared_exponent GL_ARB_half_float_pixel";
    q2d::CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
    // A view resolution name stored before the first run is cleared by it, so a resolution is
    // picked again.
    GAME_CONFIG::set_current_view_resolution_name("1080_1080_4096");
    graphics_apply_first_run_detail_preset();
    restart();
    EXPECT_TRUE(GAME_CONFIG::get_default_graphics_detail_preset_has_been_set());
    EXPECT_EQ(GAME_CONFIG::get_graphics_screen_mode(), GAME_CONFIG::SCREEN_MODE_RGB);
    EXPECT_TRUE(GAME_CONFIG::get_current_view_resolution_name().empty()) << "chosen afresh";

    // The player changes them; later starts leave them alone.
    GAME_CONFIG::set_graphics_screen_mode(GAME_CONFIG::SCREEN_MODE_HDR);
    GAME_CONFIG::set_current_view_resolution_name("540_540_2048");
    graphics_apply_first_run_detail_preset();
    restart();
    EXPECT_EQ(GAME_CONFIG::get_graphics_screen_mode(), GAME_CONFIG::SCREEN_MODE_HDR);
    EXPECT_EQ(std::string(GAME_CONFIG::get_current_view_resolution_name().c_str()), "540_540_2048");
}

TEST_F(GraphicsPresetsTest, AssetFoldersFollowViewResolutionAndScreenMode) {
    q2d::CCFileUtils* files = q2d::CCFileUtils::sharedFileUtils();
    const std::string install = files->getInstallationPath();
    GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_MEDIUM);
    GAME_CONFIG::set_current_view_resolution_name("1920_1080_2048");

    struct CASE {
        GAME_CONFIG::SCREEN_MODE mode;
        const char* sprites;
        int srgb;
    };
    const CASE cases[] = {{GAME_CONFIG::SCREEN_MODE_SRGB, "ldr/sprites", 1},
                          {GAME_CONFIG::SCREEN_MODE_RGB, "ldr/sprites", 0},
                          {GAME_CONFIG::SCREEN_MODE_HDR, "hdr/sprites", 0}};
    for (const CASE& c : cases) {
        GAME_CONFIG::set_graphics_screen_mode(c.mode);
        // The PVR sRGB flag starts at the opposite of the expected value, so the check at the end
        // proves that table_assets_load sets it for each screen mode.
        q2d::ccPVRSetsRGB(1 - c.srgb);
        // This stale path must be gone after loading, which shows the load replaces the search
        // paths instead of appending to them.
        files->addSearchPath("left/over");
        bool loaded = true;
        ::testing::internal::CaptureStdout();
        loaded = table_assets_load();
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_FALSE(loaded) << "no pack is installed";
        EXPECT_NE(log.find("could not be loaded"), std::string::npos) << log;

        // Folders are nested as installation path, table view (medium), then resolution name. Both
        // SRGB and RGB use ldr/sprites; only HDR uses hdr/sprites.
        const std::string base = install + "extra_data/vorlaskin/medium/1920_1080_2048/";
        const std::vector<std::string> expected = {base + c.sprites, base + "textures", "gfx/vorlaskin/textures",
                                                   "gfx/vorlaskin/medium/textures", "gfx/vorlaskin/ui"};
        std::vector<std::string> added;
        for (const std::string& path : files->getSearchPaths()) {
            std::string trimmed = path;
            // A stored path may end in '/', so it is dropped before matching.
            if (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
            added.push_back(trimmed);
        }
        ASSERT_GE(added.size(), expected.size());
        // The defaults first, then the five in order; nothing left from before.
        const std::vector<std::string> last(added.end() - long(expected.size()), added.end());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_NE(last[i].find(expected[i]), std::string::npos) << i << ": " << last[i];
        }
        for (const std::string& path : added) EXPECT_EQ(path.find("left/over"), std::string::npos);
        EXPECT_EQ(q2d::ccPVRGetsRGB(), c.srgb);
        // The flip height, 1080, is the second field of "1920_1080_2048".
        EXPECT_EQ(sprite_database_get_flip_height(), 1080);
    }
}

// The height is the second underscore-separated number in the name. A name with a single field, an
// empty name or null gives -1.
TEST(TableResolutionHeight, ReadFromTheFolderName) {
    EXPECT_EQ(table_resolution_height("1920_1080_2048"), 1080);
    EXPECT_EQ(table_resolution_height("1430_1080"), 1080);
    EXPECT_EQ(table_resolution_height("1430"), -1);
    EXPECT_EQ(table_resolution_height(""), -1);
    EXPECT_EQ(table_resolution_height(nullptr), -1);
}

}  // namespace
