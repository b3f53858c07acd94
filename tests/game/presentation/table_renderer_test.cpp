// The table renderer built from a tiny synthetic pack in each screen mode, drawn into a render
// texture and read back: a lamp brightens its rectangle, a ball shades the pixel the camera
// projects it to (unless the depth image holds something nearer) and casts its shadow, the
// display overlay shows a page's lit dots, and missing pieces of the pack are left out without a
// crash. The texture cache holds no more textures once the renderer has gone.
#include "game/presentation/table_renderer.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/CCTexturePVR.h"
#include "game/app/maths/table_camera.h"
#include "game/app/settings/game_config.h"
#include "game/machine/ball_physics.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/playfield_lights_texture.h"
#include "game/presentation/program_cache.h"
#include "game/presentation/sheet_loader.h"
#include "game/presentation/slider_controls.h"
#include "game/presentation/sprite.h"
#include "game/presentation/sprite_database.h"
#include "game/rules/dmd_display.h"
#include "tests/engine/nodes/engine_fixture.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/game/presentation/allocation_counter.h"
#include "tests/game/presentation/table_pack_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using render_test::describe;
using render_test::brightness;
using render_test::Pixel;

// The light accessors read the sliders through here: every factor 1, so a lamp at full level
// reads intensity 1.
class UNIT_FACTORS final : public MACHINE_PRESENTATION {
public:
    void reprojection_shutdown_globals() override {}
    void loading_progress_add(int32_t) override {}
    void loading_flag_clear() override {}
    float slider_controls_table_lights_intensity() override { return table_lights; }
    float slider_controls_gi_intensity() override { return 1.0f; }
    float slider_controls_backbox_intensity() override { return 1.0f; }
    float slider_controls_dmd_intensity() override { return 1.0f; }
    float slider_controls_ambient_intensity() override { return ambient; }
    float table_lights = 1.0f;
    float ambient = 1.0f;
};

struct MODE_CASE {
    const char* name;
    GAME_CONFIG::SCREEN_MODE mode;
};

class TableRendererTest : public render_test::RenderTest, public ::testing::WithParamInterface<MODE_CASE> {
protected:
    TableRendererTest() : data_home_(data_.path()) {}

    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        q2d_test::installFakeView(float(options.width), float(options.height));
        director->setOpenGLView(q2d_test::fakeView());
        director->setProjection(q2d::kCCDirectorProjection2D);
        q2d::ccGLViewport(0, 0, int(options.width), int(options.height));
        GAME_CONFIG::set_graphics_screen_mode(GetParam().mode);
        GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW_MEDIUM);
        GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE_FULL);
        GAME_CONFIG::set_graphics_dot_matrix_mode(0);
        GAME_CONFIG::set_graphics_dot_matrix_position_x(0.5f);
        GAME_CONFIG::set_graphics_dot_matrix_position_y(1.0f);
        GAME_CONFIG::set_graphics_dot_matrix_scale(1.0f);
        GAME_CONFIG::set_graphics_dot_matrix_opacity(0.5f);
        options.suffix = GetParam().mode == GAME_CONFIG::SCREEN_MODE_HDR ? "_hdr" : "_ldr";
        MACHINE_SERVICES services = machine_services_installed();
        services.presentation = &factors_;
        machine_services_install(services);
        reset_machine_view();
    }

    void TearDown() override {
        if (context_ == nullptr) return;
        renderer_.reset();
        unload();
        // Programs of this test's GL context.
        program_cache_drop_unclaimed();
        machine_services_uninstall();
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
        RenderTest::TearDown();
        q2d::CCFileUtils::purgeFileUtils();
    }

    // No ball in play, every lamp off, GI full, a blank display.
    static void reset_machine_view() {
        for (int n = 0; n < BALL_COUNT; ++n) {
            balls[n] = BALL_STATE{};
            balls[n].state = BALL_TROUGH_1 + (n < 10 ? n : 9);
        }
        for (int32_t& lamp : lamp_intensities) lamp = 0;
        for (int32_t& flasher : flasher_intensities) flasher = 0;
        lamps_state.gi_intensity = 256;
        lamps_state.backbox_intensity = 0;
        std::memset(dmd_pages, 0, sizeof dmd_pages);
        render_export_init();
    }

    // Writes the pack (after the edit, if any), builds the scene's nodes and the renderer.
    void build(void (*edit)(const std::string& folder) = nullptr) {
        ASSERT_TRUE(table_pack::write_pack(pack_.path(), options));
        if (edit != nullptr) edit(pack_.path());
        q2d::CCFileUtils::sharedFileUtils()->addSearchPath(pack_.path());
        sprite_database_set_flip_height(int(options.height));
        ASSERT_TRUE(sprite_database_load_spritesheets());
        ASSERT_TRUE(sprite_database_load());
        table_node_ = q2d::CCNode::create();
        table_node_->retain();
        overlay_node_ = q2d::CCNode::create();
        overlay_node_->retain();
        engine_sprite_manager_create(table_node_, 15);
        sprite_manager_create();
        renderer_.reset(TABLE_RENDERER::create(table_node_, overlay_node_));
        ASSERT_NE(renderer_, nullptr);
        // The sheets held back for after the first frame, unless a test watches them arrive.
        if (finish_loading_) sheet_loader_finish();
    }

    void unload() {
        renderer_.reset();
        engine_sprite_manager_release();
        sprite_manager_forget();
        if (table_node_ != nullptr) table_node_->release();
        if (overlay_node_ != nullptr) overlay_node_->release();
        table_node_ = overlay_node_ = nullptr;
        sprite_database_unload();
        sprite_database_unload_spritesheets();
    }

    // One frame: the renderer's update, then the scene's two nodes drawn.
    q2d::CCRenderTexture* frame() {
        renderer_->update(1.0f / 60.0f);
        return render({table_node_, overlay_node_}, int(options.width), int(options.height));
    }

    // A ball resting on the playfield at (x, y), in play.
    static void put_ball(int n, float x, float y, float z = BALL_WORLD_RADIUS) {
        const float world[3] = {x, y, z};
        int32_t machine[3];
        ASSERT_TRUE(render_world_to_playfield(world, machine));
        balls[n].state = BALL_ON_PLAYFIELD;
        balls[n].x = machine[0];
        balls[n].y = machine[1];
        balls[n].z = machine[2];
        balls[n].axis_forward[1] = 1.0f;
        balls[n].axis_side[0] = 1.0f;
    }

    // Render-texture pixel of a point of the camera's screen (the table fills the window).
    static Pixel at(q2d::CCRenderTexture* target, const VECTOR2D& screen) {
        return pixel(target, int(screen.x), int(screen.y));
    }

    table_pack::PACK_OPTIONS options;
    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
    quorvex_test::TempDir pack_;
    UNIT_FACTORS factors_;
    q2d::CCNode* table_node_ = nullptr;
    q2d::CCNode* overlay_node_ = nullptr;
    std::unique_ptr<TABLE_RENDERER> renderer_;
    bool finish_loading_ = true;
};

// Where the test ball rests: on the playfield in the middle of the medium view.
const float kBallX = 0.02f, kBallY = 0.30f;

TEST_P(TableRendererTest, LampAtFullIntensityBrightensItsRectangleAndAtZeroDoesNot) {
    build();
    const int x = int(options.lamp_left + options.lamp_size / 2);
    const int y = int(options.height - (options.lamp_top + options.lamp_size / 2));
    const Pixel off = pixel(frame(), x, y);
    const Pixel elsewhere_off = pixel(frame(), int(options.width) - 20, 20);

    lamp_intensities[0] = 256;
    q2d::CCRenderTexture* lit = frame();
    EXPECT_GT(brightness(pixel(lit, x, y)), brightness(off) + 60)
        << describe(pixel(lit, x, y)) << " vs " << describe(off);
    EXPECT_NEAR(brightness(pixel(lit, int(options.width) - 20, 20)), brightness(elsewhere_off), 3)
        << "only the lamp's rectangle";

    lamp_intensities[0] = 0;
    EXPECT_NEAR(brightness(pixel(frame(), x, y)), brightness(off), 3) << "at 0 the lamp adds nothing";
}

TEST_P(TableRendererTest, ALampWhoseSheetIsStillComingDrawsNothingAndShowsOnceItArrives) {
    finish_loading_ = false;
    build();
    const int x = int(options.lamp_left + options.lamp_size / 2);
    const int y = int(options.height - (options.lamp_top + options.lamp_size / 2));
    lamp_intensities[0] = 256;
    // The first frame uploads nothing held back: the lit lamp is not drawn yet.
    const Pixel waiting = pixel(frame(), x, y);
    EXPECT_GT(sheet_loader_pending(), 0) << "the lamps' sheet waits";

    sheet_loader_finish();
    EXPECT_EQ(sheet_loader_pending(), 0);
    const Pixel lit = pixel(frame(), x, y);
    EXPECT_GT(brightness(lit), brightness(waiting) + 60) << describe(lit) << " vs " << describe(waiting);
    lamp_intensities[0] = 0;
    const Pixel off = pixel(frame(), x, y);
    EXPECT_NEAR(brightness(waiting), brightness(off), 3) << "nothing of the lamp, nor anything else, was drawn";
}

// A sheet larger than the texture loader's strip is not held in memory ahead: it is read in
// strips when it goes up, and draws as any other.
TEST_P(TableRendererTest, ALampSheetLargerThanAStripArrivesWholeAndLights) {
    finish_loading_ = false;
    constexpr std::uint32_t kWide = 1024, kHigh = 300;
    static_assert(std::size_t(kWide) * kHigh * 4 > q2d::CC_PVR_STRIP_BYTES, "larger than one strip");
    build([](const std::string& folder) {
        ASSERT_TRUE(table_art::write_file(folder + "/white_sheet.pvr",
                                          table_pack::solid_pvr(kWide, kHigh, {255, 255, 255, 255})));
    });
    const int x = int(options.lamp_left + options.lamp_size / 2);
    const int y = int(options.height - (options.lamp_top + options.lamp_size / 2));
    lamp_intensities[0] = 256;
    const Pixel waiting = pixel(frame(), x, y);
    EXPECT_GT(sheet_loader_pending(), 0) << "the lamps' sheet waits";
    while (sheet_loader_pending() > 0) sheet_loader_step(1.0);
    q2d::CCTexture2D* sheet = q2d::CCTextureCache::sharedTextureCache()->textureForKey("white_sheet.pvr");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getPixelsWide(), kWide);
    EXPECT_EQ(sheet->getPixelsHigh(), kHigh);
    const Pixel lit = pixel(frame(), x, y);
    EXPECT_GT(brightness(lit), brightness(waiting) + 60) << describe(lit) << " vs " << describe(waiting);
}

// What waits for a sheet, as a batch sprite does.
class RECORDING_WAITER final : public SHEET_WAITER {
public:
    void sheet_arrived(int slot, q2d::CCTexture2D* texture) override { arrived.emplace_back(slot, texture); }
    std::vector<std::pair<int, q2d::CCTexture2D*>> arrived;
};

TEST_P(TableRendererTest, HeldBackSheetsArriveOnceEachInOrderAndNotForAWaiterThatWent) {
    build();
    SPRITE_INFO* lamp = sprite_database_get_sprite_info(sprite_database_find_sprite("vorlaskin_screen_lightgroup_01_0"));
    ASSERT_NE(lamp, nullptr);
    const std::string lamps = std::string(sprite_database_get_spritesheet_filename(lamp->get_sheet(0))) + ".pvr";
    q2d::CCTextureCache* cache = q2d::CCTextureCache::sharedTextureCache();
    q2d::CCTexture2D* loaded = cache->textureForKey(lamps.c_str());
    ASSERT_NE(loaded, nullptr) << "the renderer has the lamps' sheet";
    RECORDING_WAITER first, second, gone;
    {
        SHEET_LOADER_DEFER_SCOPE later;
        // Loaded already: given at once, nothing waits.
        EXPECT_EQ(sheet_loader_sheet(lamps, &first, 0), loaded);
        EXPECT_EQ(sheet_loader_pending(), 0);
        cache->removeTextureForKey(lamps.c_str());
        EXPECT_EQ(sheet_loader_sheet(lamps, &first, 3), nullptr);
        EXPECT_EQ(sheet_loader_sheet(lamps, &second, 1), nullptr);
        EXPECT_EQ(sheet_loader_sheet(lamps, &gone, 2), nullptr);
        EXPECT_EQ(sheet_loader_sheet("no_such_sheet.pvr", &first, 4), nullptr);
    }
    EXPECT_EQ(sheet_loader_pending(), 2) << "each sheet once, whoever waits for it";
    sheet_loader_forget(&gone);
    while (sheet_loader_pending() > 0) sheet_loader_step(1.0);
    q2d::CCTexture2D* arrived = cache->textureForKey(lamps.c_str());
    ASSERT_NE(arrived, nullptr);
    EXPECT_NE(arrived->getName(), 0u);
    // The missing sheet is told too, with no texture.
    ASSERT_EQ(first.arrived.size(), 2u);
    EXPECT_EQ(first.arrived[0], std::make_pair(3, arrived));
    EXPECT_EQ(first.arrived[1], std::make_pair(4, static_cast<q2d::CCTexture2D*>(nullptr)));
    ASSERT_EQ(second.arrived.size(), 1u);
    EXPECT_EQ(second.arrived[0], std::make_pair(1, arrived));
    EXPECT_TRUE(gone.arrived.empty());
    // Wanted at once while it waits: taken from the queue, given to the waiters too.
    cache->removeTextureForKey(lamps.c_str());
    RECORDING_WAITER third;
    {
        SHEET_LOADER_DEFER_SCOPE later;
        EXPECT_EQ(sheet_loader_sheet(lamps, &third, 0), nullptr);
    }
    q2d::CCTexture2D* now = sheet_loader_sheet(lamps, nullptr, 0);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(sheet_loader_pending(), 0);
    ASSERT_EQ(third.arrived.size(), 1u);
    EXPECT_EQ(third.arrived[0].second, now);
}

TEST_P(TableRendererTest, BallShadesThePixelItProjectsTo) {
    build();
    const VECTOR2D screen = camera_project_to_screen(VECTOR3D(kBallX, kBallY, BALL_WORLD_RADIUS));
    const Pixel empty = at(frame(), screen);
    put_ball(0, kBallX, kBallY);
    q2d::CCRenderTexture* target = frame();
    ASSERT_EQ(renderer_->get_ball_sprites()->get_display_a()->get_ball_count(), 1);
    EXPECT_GT(std::abs(brightness(at(target, screen)) - brightness(empty)), 30)
        << describe(at(target, screen)) << " vs " << describe(empty);
    // Well away from the ball the table is untouched.
    const VECTOR2D away(screen.x + 40.0f, screen.y);
    EXPECT_NEAR(brightness(at(target, away)), brightness(at(frame(), away)), 3);
}

// The ball the player chose is the ball on the table: the first custom ball is red where the
// standard one is chrome under a grey environment (BallShadesThePixelItProjectsTo), in every
// screen mode.
TEST_P(TableRendererTest, TheChosenCustomBallShowsItsOwnColour) {
    options.custom_ball_colour = {230, 20, 20, 255};
    GAME_CONFIG::set_graphics_custom_ball_type(2);
    build();
    const VECTOR2D screen = camera_project_to_screen(VECTOR3D(kBallX, kBallY, BALL_WORLD_RADIUS));
    put_ball(0, kBallX, kBallY);
    const Pixel custom = at(frame(), screen);
    EXPECT_GT(int(custom[0]), int(custom[1]) + 60) << describe(custom);
    EXPECT_GT(int(custom[0]), int(custom[2]) + 60) << describe(custom);
}

TEST_P(TableRendererTest, NearerDepthTexelHidesTheBall) {
    // Find where the ball lands, then build the pack again with a nearer block over that place.
    build();
    const VECTOR2D screen = camera_project_to_screen(VECTOR3D(kBallX, kBallY, BALL_WORLD_RADIUS));
    const Pixel empty = at(frame(), screen);
    unload();
    options.near_x = std::uint32_t(screen.x) - 12;
    options.near_y = options.height - std::uint32_t(screen.y) - 12;
    options.near_width = options.near_height = 24;
    build();
    put_ball(0, kBallX, kBallY);
    EXPECT_NEAR(brightness(at(frame(), screen)), brightness(empty), 3) << "the pre-rendered object is in front";
}

TEST_P(TableRendererTest, BallCastsItsShadow) {
    build();
    const VECTOR2D under = camera_project_to_screen(VECTOR3D(kBallX, kBallY, 0.0f));
    const Pixel without = at(frame(), under);
    put_ball(0, kBallX, kBallY);
    renderer_->update(0.0f);
    // Only the shadow is drawn: the ball and its mirror image are out of the way.
    BALL_SPRITES* sprites = renderer_->get_ball_sprites();
    sprites->get_display_a()->setVisible(false);
    sprites->get_reflection()->setVisible(false);
    ASSERT_EQ(sprites->get_shadow()->get_ball_count(), 1);
    const Pixel with = at(frame(), under);
    EXPECT_LT(brightness(with), brightness(without) - 30) << describe(with) << " vs " << describe(without);
}

TEST_P(TableRendererTest, DisplayPageLitDotsShowInTheOverlay) {
    build();
    // Column 2 lit at full level, column 5 dark.
    for (int row = 0; row < 32; ++row) dmd_pages[dmd_front_index & 1][row * 128 + 2] = 15;
    ++dmd_frame_counter;
    q2d::CCRenderTexture* target = frame();
    auto* overlay = dynamic_cast<OVERLAY_DOT_MATRIX_DISPLAY*>(renderer_->get_dot_matrix_display());
    ASSERT_NE(overlay, nullptr);
    const q2d::CCRect box = overlay->get_background_layer()->boundingBox();
    const float dot = box.size.width / 128.0f;
    const int y = int(box.origin.y + 16.5f * dot);
    const Pixel lit = pixel(target, int(box.origin.x + 2.5f * dot), y);
    const Pixel dark = pixel(target, int(box.origin.x + 5.5f * dot), y);
    EXPECT_GT(int(lit[0]), int(dark[0]) + 100) << describe(lit) << " vs " << describe(dark);
    EXPECT_GT(int(lit[0]), int(lit[2]) + 100) << "orange dots: " << describe(lit);
}

// Each missing piece is logged and left out; the table still draws.
struct MISSING_CASE {
    const char* name;
    const char* sprite;  // left out of the database
    void (*remove)(const std::string& folder);
};

void remove_file(const std::string& path) {
    std::remove(path.c_str());
}

const MISSING_CASE kMissing[] = {
    {"LampSprite", "vorlaskin_screen_lightgroup_01_0", nullptr},
    {"AmbientGiSprite", "vorlaskin_screen_lightgroup_ambient_gi_0_0", nullptr},
    {"SpriteSheet", nullptr, [](const std::string& folder) { remove_file(folder + "/white_sheet.pvr"); }},
    {"CubeFace", nullptr,
     [](const std::string& folder) {
         for (const char* suffix : {"_ldr", "_hdr"}) {
             remove_file(folder + "/combined_top-0" + suffix + ".pvr");
             remove_file(folder + "/ambient_top" + suffix + ".pvr");
             remove_file(folder + "/cube_bottom" + suffix + ".pvr");
         }
     }},
    {"Mask", nullptr, [](const std::string& folder) { remove_file(folder + "/dmd_mask.bin"); }},
    {"PlayfieldPicture", nullptr,
     [](const std::string& folder) {
         for (const char* suffix : {"_ldr", "_hdr"})
             remove_file(folder + "/playfield/Ambient-000000" + suffix + ".pvr");
     }},
};

TEST_P(TableRendererTest, MissingPiecesAreSkippedInEveryView) {
    for (const MISSING_CASE& missing : kMissing) {
        for (int view : {2, 3, 4}) {
            SCOPED_TRACE(std::string(missing.name) + " in view " + std::to_string(view));
            GAME_CONFIG::set_graphics_table_view(GAME_CONFIG::TABLE_VIEW(view));
            options.leave_out.clear();
            if (missing.sprite != nullptr) options.leave_out.push_back(missing.sprite);
            build(missing.remove);
            put_ball(0, kBallX, kBallY);
            lamp_intensities[0] = 256;
            ++dmd_frame_counter;
            EXPECT_NE(frame(), nullptr);
            unload();
            reset_machine_view();
        }
    }
}

TEST_P(TableRendererTest, ProgramsMadeAheadAreTakenOverAndDrawTheSamePixels) {
    build();
    put_ball(0, kBallX, kBallY);
    const std::vector<Pixel> built_at_once = pixels(frame());
    unload();

    table_renderer_build_programs_ahead(0);
    table_renderer_build_programs_ahead(1);
    const unsigned waiting = program_cache_waiting_count();
    EXPECT_GT(waiting, 0u);
    const unsigned builds = program_cache_build_count();
    build();
    const std::vector<Pixel> built_ahead = pixels(frame());
    EXPECT_EQ(program_cache_build_count(), builds) << "the renderer compiled a program again";
    EXPECT_LT(program_cache_waiting_count(), waiting);
    EXPECT_TRUE(built_ahead == built_at_once) << "a program made ahead draws other pixels";

    program_cache_drop_unclaimed();
    EXPECT_EQ(program_cache_waiting_count(), 0u);
    // Sources nothing made ahead are built when asked for.
    unload();
    build();
    EXPECT_GT(program_cache_build_count(), builds);
}

// A display page lit before the first renderer exists: a renderer made later in the same process
// (the table left and entered again) shows it as the first did, in the backbox and in the overlay,
// and so does the display's light on the playfield a ball mirrors.
TEST_P(TableRendererTest, ASecondRendererDrawsALitDisplayPageAsTheFirst) {
    static std::string suffix;
    suffix = options.suffix;
    const auto with_display_light = [](const std::string& folder) {
        std::filesystem::copy_file(folder + "/playfield/GI-000000" + suffix + ".pvr",
                                   folder + "/playfield/DMD-000000" + suffix + ".pvr",
                                   std::filesystem::copy_options::overwrite_existing);
    };
    for (GAME_CONFIG::TABLE_VIEW view : {GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::TABLE_VIEW_MEDIUM}) {
        SCOPED_TRACE("view " + std::to_string(int(view)));
        GAME_CONFIG::set_graphics_table_view(view);
        reset_machine_view();
        for (int row = 0; row < 32; ++row) {
            for (int column = 0; column < 128; column += 3) dmd_pages[dmd_front_index & 1][row * 128 + column] = 15;
        }
        ++dmd_frame_counter;
        put_ball(0, kBallX, kBallY);
        build(with_display_light);
        const std::vector<Pixel> first = pixels(frame());
        unload();
        build(with_display_light);
        const std::vector<Pixel> second = pixels(frame());
        // The page is on show at all: dark, it draws otherwise.
        std::memset(dmd_pages, 0, sizeof dmd_pages);
        ++dmd_frame_counter;
        EXPECT_FALSE(pixels(frame()) == second) << "the lit page is not on show";
        unload();
        ASSERT_EQ(first.size(), second.size());
        int differing = 0;
        std::size_t first_difference = 0;
        for (std::size_t i = 0; i < first.size(); ++i) {
            if (first[i] == second[i]) continue;
            if (differing++ == 0) first_difference = i;
        }
        EXPECT_EQ(differing, 0) << "first at pixel " << first_difference << ": " << describe(first[first_difference])
                                << " then " << describe(second[first_difference]);
    }
}

TEST_P(TableRendererTest, TextureCacheIsBackToItsCountAfterTheRenderer) {
    q2d::CCTextureCache* cache = q2d::CCTextureCache::sharedTextureCache();
    // What the frame autoreleased goes with the pool, as at the end of a frame.
    auto drain = [] {
        q2d::CCPoolManager::sharedPoolManager()->pop();
        q2d::CCPoolManager::sharedPoolManager()->push();
    };
    drain();
    cache->removeUnusedTextures();
    const unsigned before = cache->snapshotTextures()->count();
    build();
    put_ball(0, kBallX, kBallY);
    frame();
    EXPECT_GT(cache->snapshotTextures()->count(), before);
    unload();
    drain();
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->snapshotTextures()->count(), before);
}

TEST_P(TableRendererTest, MissingDepthImageRefusesTheTable) {
    ASSERT_TRUE(table_pack::write_pack(pack_.path(), options));
    // Shorter than its header says.
    const table_art::BYTES short_file = table_art::z_buffer_file(options.width, options.height, 0.5f, 2.5f, {1, 2, 3});
    ASSERT_TRUE(table_art::write_file(pack_.file("z_buffer.bin"), short_file));
    q2d::CCFileUtils::sharedFileUtils()->addSearchPath(pack_.path());
    sprite_database_set_flip_height(int(options.height));
    ASSERT_TRUE(sprite_database_load_spritesheets());
    ASSERT_TRUE(sprite_database_load());
    table_node_ = q2d::CCNode::create();
    table_node_->retain();
    overlay_node_ = q2d::CCNode::create();
    overlay_node_->retain();
    engine_sprite_manager_create(table_node_, 15);
    sprite_manager_create();
    EXPECT_EQ(TABLE_RENDERER::create(table_node_, overlay_node_), nullptr);
}

const MODE_CASE kModes[] = {{"Rgb", GAME_CONFIG::SCREEN_MODE_RGB},
                            {"Srgb", GAME_CONFIG::SCREEN_MODE_SRGB},
                            {"Hdr", GAME_CONFIG::SCREEN_MODE_HDR}};

INSTANTIATE_TEST_SUITE_P(ScreenModes, TableRendererTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<MODE_CASE>& info) { return std::string(info.param.name); });

// The parts of the renderer, on the full synthetic set in the RGB screen mode.
class TablePartsTest : public TableRendererTest {
protected:
    void build_full() {
        options.full_set = true;
        build();
    }
    int sprite(const std::string& name) {
        const int index = sprite_database_find_sprite(name.c_str());
        EXPECT_NE(index, -1) << name;
        return index;
    }
};

TEST_P(TablePartsTest, FullSetBuildsEveryLightFlipperAndMovingObject) {
    build_full();
    // Every lamp's picture is on one sheet: they draw as one batch.
    EXPECT_TRUE(renderer_->lamps_are_batched());
    for (int lamp = 0; lamp < 84; ++lamp) EXPECT_TRUE(renderer_->has_lamp_sprite(lamp)) << lamp;
    EXPECT_FALSE(renderer_->has_lamp_sprite(84));
    for (int flasher = 0; flasher < 8; ++flasher)
        EXPECT_EQ(renderer_->get_flasher_sprite(flasher)->get_frame_count(), 1);
    // Three flippers and every moving object the medium view shows.
    int shown = 0;
    for (const MOVING_OBJECT& object : moving_objects) shown += is_object_shown(object.type, 3, false) ? 1 : 0;
    EXPECT_EQ(renderer_->get_object_display_count(), 3 + shown);
    EXPECT_EQ(renderer_->get_cube_maps_by_level_count(), 11 * options.gi_frames);
    lamp_intensities[10] = 256;
    flasher_intensities[2] = 256;
    EXPECT_NE(frame(), nullptr);
}

TEST_P(TablePartsTest, LampLightShowsItsImagesAsTheSpecSays) {
    build_full();
    LIGHT_SPRITE_PARAMETERS p;
    p.light_number = 75;
    const std::string base =
        std::string("vorlaskin_flippers_flipper_left_lightgroup_") + light_name(LIGHT_KIND_LAMP, 75);
    p.sprite_number = sprite(base + "_0");
    p.delta_sprite_number = sprite(base + "_delta_0");
    p.subtractive_suffix = "_negative";
    p.blend_kind = 1;
    LIGHT_SPRITE light(p);
    ASSERT_EQ(light.get_delta_sprites().size(), 2u);
    BATCH_SPRITE* additive = light.get_delta_sprites()[0];
    BATCH_SPRITE* subtractive = light.get_delta_sprites()[1];
    ASSERT_TRUE(subtractive->is_subtractive());

    struct CASE {
        int level;
        float factor;
        bool shown;
        float lit, added, taken;
    };
    const CASE cases[] = {
        {0, 1.0f, false, 0, 0, 0}, {128, 0.8f, true, 0.4f, 0.4f, 0.4f}, {256, 1.6f, true, 1.6f, 1.6f, 1.0f}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.level);
        lamp_intensities[75] = c.level;
        factors_.table_lights = c.factor;
        render_export_update();
        light.update();
        EXPECT_EQ(light.is_any_visible(), c.shown);
        EXPECT_EQ(subtractive->isVisible(), c.shown);
        if (!c.shown) continue;
        EXPECT_FLOAT_EQ(light.get_lit_intensity(), c.lit);
        EXPECT_FLOAT_EQ(additive->get_intensity(0), c.added);
        EXPECT_FLOAT_EQ(subtractive->get_intensity(0), c.taken);
    }
}

TEST_P(TablePartsTest, ObjectDisplayFoldsOnlyTheBrightestLightsIntoItsPicture) {
    build_full();
    auto* object_sprite = new MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE();
    SHARED_DELTA_LIST additive, subtractive;
    {
        MOVING_OBJECT_DISPLAY display(object_sprite, &additive, &subtractive, 0);
        const char* prefix = "vorlaskin_drops_drop_left_03_lightgroup_";
        LIGHT_SPRITE_PARAMETERS ambient;
        ambient.light_number = 0;
        ambient.sprite_number = sprite(std::string(prefix) + "ambient_0");
        ambient.blend_kind = 0;
        display.add_misc_light(ambient);
        // Three flashers, the brightest last.
        const int flashers[3] = {5, 6, 7};
        const int levels[3] = {64, 128, 256};
        for (int i = 0; i < 3; ++i) {
            LIGHT_SPRITE_PARAMETERS p;
            p.light_number = flashers[i];
            p.sprite_number = sprite(std::string(prefix) + light_name(LIGHT_KIND_FLASHER, flashers[i]) + "_0");
            display.add_flasher_light(p);
            flasher_intensities[flashers[i]] = levels[i];
        }
        object_sprite->build();
        render_export_update();
        display.set_max_lights(2);
        display.update();
        // The ambient picture and the brightest flasher; the other two are hidden.
        EXPECT_EQ(object_sprite->get_texture_count(0), 2);
        EXPECT_FALSE(display.get_light(1)->is_any_visible());
        EXPECT_FALSE(display.get_light(2)->is_any_visible());
        EXPECT_FALSE(display.get_light(3)->get_lit_sprite()->isVisible()) << "folded, not drawn twice";

        display.set_max_lights(1000);
        display.update();
        EXPECT_EQ(object_sprite->get_texture_count(0), 4);
    }
    ENGINE_SPRITE_MANAGER::remove_node(object_sprite);
    object_sprite->release();
    for (auto* node : additive) {
        ENGINE_SPRITE_MANAGER::remove_node(node);
        node->release();
    }
}

TEST_P(TablePartsTest, BallRecordsPickTheirDisplays) {
    build();
    put_ball(0, kBallX, kBallY);
    balls[0].level = 1;  // on a ramp: no mirror image, no shadow
    put_ball(1, -0.1f, 0.1f);
    balls[1].under_flipper = 1;
    put_ball(2, 0.1f, 0.2f);
    renderer_->update(0.0f);
    BALL_SPRITES* sprites = renderer_->get_ball_sprites();
    EXPECT_EQ(sprites->get_display_a()->get_ball_count(), 2);
    EXPECT_EQ(sprites->get_display_b()->get_ball_count(), 1);
    EXPECT_EQ(sprites->get_reflection()->get_ball_count(), 2);
    EXPECT_EQ(sprites->get_shadow()->get_ball_count(), 2);
    // An eleventh ball for one display is ignored.
    BALL_DISPLAY* display = sprites->get_display_a();
    for (int i = 0; i < 12; ++i) display->add_ball(VECTOR3D(0, 0, 0), unit_y_vector(), unit_x_vector());
    EXPECT_EQ(display->get_ball_count(), BALL_DISPLAY_BASE::MAX_BALLS);
    // Full darkness resting on the playfield, none from two radii up.
    BALL_SHADOW* shadow = sprites->get_shadow();
    EXPECT_FLOAT_EQ(shadow->darkness_multiplier(BALL_WORLD_RADIUS), 0.7f);
    EXPECT_FLOAT_EQ(shadow->darkness_multiplier(1.5f * BALL_WORLD_RADIUS), 0.35f);
    EXPECT_FLOAT_EQ(shadow->darkness_multiplier(2.0f * BALL_WORLD_RADIUS), 0.0f);
    EXPECT_FLOAT_EQ(shadow->darkness_multiplier(3.0f * BALL_WORLD_RADIUS), 0.0f);
}

TEST_P(TablePartsTest, BallsDrawGreaterYFirstThenLowerZ) {
    BALL_DISPLAY_BASE::BALL_DATA a{VECTOR3D(0, 0.5f, 0.1f), {}, {}}, b{VECTOR3D(0, 0.2f, 0.0f), {}, {}},
        c{VECTOR3D(0, 0.5f, 0.0f), {}, {}};
    EXPECT_TRUE(ball_draw_order(a, b));
    EXPECT_FALSE(ball_draw_order(b, a));
    EXPECT_TRUE(ball_draw_order(c, a));
}

TEST_P(TablePartsTest, DisplayUploadsOnlyNewFrames) {
    build();
    auto* overlay = dynamic_cast<OVERLAY_DOT_MATRIX_DISPLAY*>(renderer_->get_dot_matrix_display());
    ASSERT_NE(overlay, nullptr);
    const int uploads = overlay->get_upload_count();
    renderer_->update(0.0f);
    renderer_->update(0.0f);
    EXPECT_EQ(overlay->get_upload_count(), uploads);
    dmd_frame_counter += 5;
    renderer_->update(0.0f);
    EXPECT_EQ(overlay->get_upload_count(), uploads + 1);
}

TEST_P(TablePartsTest, OverlayScaleStepsAndPlacement) {
    struct CASE {
        float scale;
        int n;
        float drawn, centre, radius;
    };
    const CASE cases[] = {{2.4f, 2, 2.0f, 0.25f, 0.25f},
                          {0.3f, 1, 1.0f, 0.5f, 0.475f},
                          {6.7f, 7, 6.7f, 0.5f, 0.475f},
                          {5.0f, 5, 5.0f, 0.4f, 0.4f},
                          {5.6f, 6, 5.6f, 0.5f, 0.475f}};
    for (const CASE& c : cases) {
        int n;
        float drawn, centre, radius;
        OVERLAY_DOT_MATRIX_DISPLAY::scale_step(c.scale, &n, &drawn, &centre, &radius);
        EXPECT_EQ(n, c.n) << c.scale;
        EXPECT_FLOAT_EQ(drawn, c.drawn) << c.scale;
        EXPECT_FLOAT_EQ(centre, c.centre) << c.scale;
        EXPECT_FLOAT_EQ(radius, c.radius) << c.scale;
    }
    build();
    OVERLAY_DOT_MATRIX_DISPLAY overlay(overlay_node_);
    overlay.set_scale(2.4f);
    overlay.set_flipped(true);
    EXPECT_FLOAT_EQ(overlay.get_background_layer()->getScaleY(), -2.0f);
    // NaN reads 0: the display's left and bottom edges on the screen's.
    overlay.set_position(std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_FLOAT_EQ(overlay.get_background_layer()->getPositionX(), 128.0f);
    EXPECT_FLOAT_EQ(overlay.get_background_layer()->getPositionY(), 32.0f);
    overlay.set_position(7.0f, 1.0f);
    EXPECT_FLOAT_EQ(overlay.get_background_layer()->getPositionX(), float(options.width) - 128.0f);
    EXPECT_FLOAT_EQ(overlay.get_background_layer()->getPositionY(), float(options.height) - 32.0f);
}

TEST_P(TablePartsTest, LightsTextureChoosesTheCombinationOfTheLevels) {
    build();
    PLAYFIELD_LIGHTS_TEXTURE* lights = renderer_->get_playfield_lights_texture();
    ASSERT_NE(lights, nullptr);
    // Ambient factor 1 (level 10 of 11) and GI full (level 1 of 2).
    EXPECT_EQ(lights->get_current_combination(), 10 * 2 + 1);
    lamps_state.gi_intensity = 0;
    renderer_->update(0.0f);
    EXPECT_EQ(lights->get_current_combination(), 10 * 2);
    EXPECT_NE(lights->get_ambient_texture_name(), 0u);
    EXPECT_FLOAT_EQ(lights->get_aspect(), 1.0f) << "the medium view's square texture";
    // Only the shown ambient level's pictures are loaded; another level's when the light reaches it.
    const int loaded = lights->get_loaded_image_count();
    const unsigned shown = lights->get_ambient_texture_name();
    factors_.ambient = 0.0f;
    renderer_->update(0.0f);
    EXPECT_EQ(lights->get_current_combination(), 0);
    EXPECT_EQ(lights->get_loaded_image_count(), loaded + options.gi_frames);
    EXPECT_NE(lights->get_ambient_texture_name(), 0u);
    EXPECT_NE(lights->get_ambient_texture_name(), shown);
    factors_.ambient = 1.0f;
    renderer_->update(0.0f);
    EXPECT_EQ(lights->get_ambient_texture_name(), shown);
    EXPECT_EQ(lights->get_loaded_image_count(), loaded + options.gi_frames) << "each level loaded once";
}

// A render target of any pixel format read back as RGBA bytes, bottom row first.
std::vector<Pixel> target_pixels(q2d::CCRenderTexture* target) {
    const int w = int(target->getTexture()->getPixelsWide()), h = int(target->getTexture()->getPixelsHigh());
    std::vector<unsigned char> bytes(std::size_t(w) * std::size_t(h) * 4);
    target->begin();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    target->end();
    std::vector<Pixel> out(std::size_t(w) * std::size_t(h));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = {bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]};
    return out;
}

TEST_P(TablePartsTest, LightsTextureIsComposedAgainOnlyWhileABallSamplesItAndItsLightsChanged) {
    build_full();
    PLAYFIELD_LIGHTS_TEXTURE* lights = renderer_->get_playfield_lights_texture();
    ASSERT_NE(lights, nullptr);
    const Pixel unlit = target_pixels(lights->get_render_texture())[0];
    const int made = lights->get_draw_count();
    // No ball: the lamps blink and nothing reads the texture.
    for (int f = 0; f < 4; ++f) {
        lamp_intensities[0] = f % 2 ? 256 : 0;
        renderer_->update(1.0f / 60.0f);
    }
    EXPECT_EQ(lights->get_draw_count(), made);

    put_ball(0, kBallX, kBallY);
    renderer_->update(1.0f / 60.0f);
    const int first = lights->get_draw_count();
    EXPECT_GT(first, made) << "a ball appears: the lights as they are now";
    renderer_->update(1.0f / 60.0f);
    EXPECT_EQ(lights->get_draw_count(), first) << "nothing changed";

    // The same picture as a texture composed afresh from the same lights.
    std::unique_ptr<PLAYFIELD_LIGHTS_TEXTURE> fresh(
        PLAYFIELD_LIGHTS_TEXTURE::create(renderer_->get_ambient_level_count(), renderer_->get_gi_level_count()));
    ASSERT_NE(fresh, nullptr);
    const std::vector<Pixel> kept = target_pixels(lights->get_render_texture());
    const std::vector<Pixel> composed = target_pixels(fresh->get_render_texture());
    ASSERT_EQ(kept.size(), composed.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(kept[i], composed[i]) << "pixel " << i << ": " << describe(kept[i]) << " vs " << describe(composed[i]);
    }
    EXPECT_NE(kept[0], unlit) << "lamp 0 is in it";

    lamp_intensities[5] = 128;
    renderer_->update(1.0f / 60.0f);
    EXPECT_GT(lights->get_draw_count(), first) << "a lamp changed";
}

// A lamp's playfield picture is cut to the patch it lights, and composes as the whole picture does:
// the same texels under the filter, black around them, up to the picture's edge.
TEST_P(TablePartsTest, LightsCutToTheirPatchComposeAsWholePictures) {
    build_full();
    const std::uint32_t side = options.playfield_size;
    // Lamp 0: a patch with a soft edge, and one lit texel on the picture's right edge.
    table_art::BYTES patch(std::size_t(side) * side * 4, 0);
    const auto put = [&](std::uint32_t x, std::uint32_t y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::uint8_t* t = &patch[(std::size_t(y) * side + x) * 4];
        t[0] = r, t[1] = g, t[2] = b, t[3] = 255;
    };
    for (std::uint32_t y = 4; y < 8; ++y)
        for (std::uint32_t x = 3; x < 9; ++x) put(x, y, 220, 120, std::uint8_t(20 * x));
    put(3, 3, 40, 20, 10);
    put(side - 1, 9, 200, 200, 200);
    const std::string file = pack_.file(std::string("playfield/") + (playfield_light_base_name(LIGHT_KIND_LAMP, 0) + 10) + "000000" +
                                        options.suffix + ".pvr");
    ASSERT_TRUE(table_art::write_file(file, table_art::pvr3_file(table_art::PVR3_RGBA8888, side, side, {patch}, false)));
    lamp_intensities[0] = 256;
    renderer_->update(1.0f / 60.0f);
    std::unique_ptr<PLAYFIELD_LIGHTS_TEXTURE> cut(
        PLAYFIELD_LIGHTS_TEXTURE::create(renderer_->get_ambient_level_count(), renderer_->get_gi_level_count()));
    ASSERT_NE(cut, nullptr);
    // The same picture with a second level cannot be cut: it goes up whole.
    const table_art::BYTES level_1(std::size_t(side / 2) * (side / 2) * 4, 0);
    ASSERT_TRUE(table_art::write_file(
        file, table_art::pvr3_file(table_art::PVR3_RGBA8888, side, side, {patch, level_1}, false)));
    std::unique_ptr<PLAYFIELD_LIGHTS_TEXTURE> whole(
        PLAYFIELD_LIGHTS_TEXTURE::create(renderer_->get_ambient_level_count(), renderer_->get_gi_level_count()));
    ASSERT_NE(whole, nullptr);
    const std::vector<Pixel> a = target_pixels(cut->get_render_texture());
    const std::vector<Pixel> b = target_pixels(whole->get_render_texture());
    ASSERT_EQ(a.size(), b.size());
    int lit = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        lit += a[i] != a[0];
        EXPECT_EQ(a[i], b[i]) << "pixel " << i << ": " << describe(a[i]) << " vs " << describe(b[i]);
    }
    EXPECT_GT(lit, 0) << "the patch shows";
}

TEST_P(TablePartsTest, ScrambledCubeFacesLoadLikePlainOnes) {
    const table_art::BYTES face = table_pack::solid_pvr(4, 4, {10, 20, 30, 255});
    table_art::BYTES scrambled = face;
    for (auto& byte : scrambled) byte ^= 0x5A;
    const char* sides[6] = {"right", "left", "front", "back", "top", "bottom"};
    for (int i = 0; i < 6; ++i) {
        // The right face is never scrambled.
        ASSERT_TRUE(table_art::write_file(pack_.file(std::string("keyed_") + sides[i] + "_ldr.pvr"),
                                          i == 0 ? face : scrambled));
    }
    q2d::CCFileUtils::sharedFileUtils()->addSearchPath(pack_.path());
    CUBE_MAP* cube =
        CUBE_MAP::create("keyed_right", "keyed_left", "keyed_front", "keyed_back", "keyed_top", "keyed_bottom", 0x5A);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->get_loaded_face_count(), 6);
    CUBE_MAP* missing =
        CUBE_MAP::create("keyed_right", "keyed_left", "keyed_front", "keyed_back", "keyed_top", "no_such_face", 0x5A);
    EXPECT_EQ(missing->get_loaded_face_count(), 5);
    EXPECT_NE(missing->get_name(), 0u);
}

TEST_P(TablePartsTest, SlidersGiveTheFactorsAndStoreEveryChange) {
    q2d::CCUserDefault* store = q2d::CCUserDefault::sharedUserDefault();
    slider_controls_create(overlay_node_);
    EXPECT_NEAR(slider_controls_ambient_intensity(), 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(slider_controls_gi_intensity(), 1.0f);
    EXPECT_NEAR(slider_controls_table_lights_intensity(), 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(slider_controls_backbox_intensity(), 0.25f);
    EXPECT_FLOAT_EQ(slider_controls_dmd_intensity(), 1.0f);
    EXPECT_EQ(store->getStringForKey("graphics_light_intensity_table_lights"), "")
        << "building the sliders stores nothing";
    slider_controls_set_table_lights_value(1.0f);
    EXPECT_FLOAT_EQ(slider_controls_table_lights_intensity(), 2.5f);
    EXPECT_FLOAT_EQ(GAME_CONFIG::get_graphics_light_intensity_table_lights(), 1.0f);
    slider_controls_set_gi_value(7.0f);
    EXPECT_FLOAT_EQ(slider_controls_gi_value(), 1.0f) << "clamped to the slider's range";
    slider_controls_release();
    // Without the sliders the stored values still give the factors.
    EXPECT_FLOAT_EQ(slider_controls_table_lights_intensity(), 2.5f);
}

TEST_P(TablePartsTest, SettingsChangedInGameReachTheNextFrame) {
    build();
    auto* overlay = dynamic_cast<OVERLAY_DOT_MATRIX_DISPLAY*>(renderer_->get_dot_matrix_display());
    ASSERT_NE(overlay, nullptr);
    const float top = overlay->get_background_layer()->getPositionY();
    GAME_CONFIG::set_graphics_dot_matrix_position_y(0.0f);
    renderer_->update(0.0f);
    EXPECT_LT(overlay->get_background_layer()->getPositionY(), top);
    GAME_CONFIG::set_graphics_dot_matrix_mode(1);  // only while a display effect asks for it
    renderer_->update(0.0f);
    EXPECT_FALSE(overlay->get_background_layer()->isVisible());
}

TEST_P(TablePartsTest, CabinetModeShowsTheTableThroughTheReprojection) {
    GAME_CONFIG::set_graphics_screen_mode(GAME_CONFIG::SCREEN_MODE_SRGB);
    GAME_CONFIG::set_graphics_cabinet_mode_enabled(true);
    build();
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    ASSERT_TRUE(manager->has_reprojection());
    EXPECT_EQ(renderer_->table_target_node(), manager->get_reprojection_node());
    EXPECT_TRUE(GAME_CONFIG::get_graphics_custom_view_enabled());
    EXPECT_FLOAT_EQ(renderer_->get_view_layout().fit_aspect, 0.0f);
    // The glass quad looks at the table picture: its grey fills the middle of the screen.
    const Pixel middle = pixel(frame(), int(options.width / 2), int(options.height / 2));
    EXPECT_GT(brightness(middle), 150) << describe(middle);
    GAME_CONFIG::set_graphics_cabinet_mode_x_scale(1.5f);
    unload();
    q2d::CCPoolManager::sharedPoolManager()->pop();  // the frame's end
    q2d::CCPoolManager::sharedPoolManager()->push();
    // Leaving stores what the sprite held and ends the custom view.
    EXPECT_FALSE(GAME_CONFIG::get_graphics_custom_view_enabled());
    EXPECT_FLOAT_EQ(GAME_CONFIG::get_graphics_cabinet_mode_x_scale(), 0.93f);
}

TEST_P(TablePartsTest, SupersampledBallsStillShadeTheirPixel) {
    struct CASE {
        GAME_CONFIG::BALL_ANTI_ALIAS_TYPE type;
        int textures;
    };
    for (const CASE& c : {CASE{GAME_CONFIG::BALL_ANTI_ALIAS_NONE, 0}, CASE{GAME_CONFIG::BALL_ANTI_ALIAS_X4, 1},
                          CASE{GAME_CONFIG::BALL_ANTI_ALIAS_X16, 2}}) {
        SCOPED_TRACE(int(c.type));
        GAME_CONFIG::set_graphics_ball_anti_alias_type(c.type);
        build();
        EXPECT_EQ(ball_anti_alias_texture_count(), c.textures);
        const VECTOR2D screen = camera_project_to_screen(VECTOR3D(kBallX, kBallY, BALL_WORLD_RADIUS));
        const Pixel empty = at(frame(), screen);
        put_ball(0, kBallX, kBallY);
        put_ball(1, -0.1f, 0.1f);
        const Pixel shaded = at(frame(), screen);
        EXPECT_GT(std::abs(brightness(shaded) - brightness(empty)), 30)
            << describe(shaded) << " vs " << describe(empty);
        // Off the ball the supersampled quad leaves the table alone.
        const VECTOR2D beside(screen.x + 12.0f, screen.y);
        EXPECT_NEAR(brightness(at(frame(), beside)), brightness(empty), 3);
        unload();
        q2d::CCPoolManager::sharedPoolManager()->pop();  // the frame's end
        q2d::CCPoolManager::sharedPoolManager()->push();
        reset_machine_view();
        EXPECT_EQ(ball_anti_alias_texture_count(), 0) << "they go with the last ball display";
    }
}

// Each supersampled ball clears and shows only the corner of the shared texture it is drawn into:
// a bigger ball drawn there the frame before leaves no trace around a smaller one.
TEST_P(TablePartsTest, SupersampledBallsShowNothingOfAnEarlierBiggerBall) {
    for (GAME_CONFIG::BALL_ANTI_ALIAS_TYPE type : {GAME_CONFIG::BALL_ANTI_ALIAS_X4, GAME_CONFIG::BALL_ANTI_ALIAS_X16}) {
        SCOPED_TRACE(int(type));
        GAME_CONFIG::set_graphics_ball_anti_alias_type(type);
        build();
        // The farther ball is drawn first and is the smaller; the nearer one, flying, is drawn
        // into the texture after it, and is there when the next frame draws the small one.
        const VECTOR3D far_ball(kBallX, 0.5f, BALL_WORLD_RADIUS);
        const VECTOR3D near_ball(kBallX, 0.1f, 0.25f);
        put_ball(1, far_ball.x, far_ball.y, far_ball.z);
        const std::vector<Pixel> small_only = pixels(frame());
        put_ball(0, near_ball.x, near_ball.y, near_ball.z);
        const BALL_DISPLAY_BASE::SCREEN_RECTANGLE big = ball_screen_rectangle(near_ball);
        const BALL_DISPLAY_BASE::SCREEN_RECTANGLE small = ball_screen_rectangle(far_ball);
        // Bigger by more than the texel the shown corner keeps beyond the small ball.
        ASSERT_GT(big.right - big.left, (small.right - small.left) + 3.0f);
        frame();
        balls[0] = BALL_STATE{};
        balls[0].state = BALL_TROUGH_1;
        EXPECT_EQ(pixels(frame()), small_only) << "the next frame shows the small ball alone";
        unload();
        q2d::CCPoolManager::sharedPoolManager()->pop();  // the frame's end
        q2d::CCPoolManager::sharedPoolManager()->push();
        reset_machine_view();
    }
}

// The kept picture draws again only where something changed: frame after frame it is the picture
// drawn whole, while lamps blink, balls roll (and fly, and leave), flippers swing and the lights
// on them change, a sheet held back arrives, and the GI dims.
TEST_P(TablePartsTest, TheKeptPictureIsThePictureDrawnWhole) {
    finish_loading_ = false;
    build_full();
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    ASSERT_TRUE(manager->is_back_layer_cached()) << "RGB on a software renderer";
    const long long whole = (long long)options.width * options.height;
    put_ball(0, kBallX, kBallY);
    put_ball(1, -0.1f, 0.1f);
    long long fewest = whole;
    // One change a frame, so that each is drawn again in a small part of the picture.
    for (int n = 0; n < 24; ++n) {
        SCOPED_TRACE(n);
        switch (n % 6) {
            case 0: lamp_intensities[(n * 7) % LAMP_COUNT] ^= 256; break;
            case 1: balls[0].x += 65536 * 2; break;
            case 2: flippers[n % 3].angle = flippers[n % 3].low_stop + FLIPPER_DISPLAY_TRAVEL / 5 * (n % 4); break;
            case 3: flasher_intensities[n % FLASHER_COUNT] ^= 256; break;
            case 4: if (n < 12) put_ball(2, 0.1f, 0.1f, 0.06f); else balls[2].state = BALL_TROUGH_1; break;
            default: lamp_intensities[(n * 5) % LAMP_COUNT] = 128; break;
        }
        if (n == 7) sheet_loader_finish();
        if (n == 20) lamps_state.gi_intensity = 128;
        const std::vector<Pixel> kept = pixels(frame());
        if (n != 0 && n != 20) fewest = std::min(fewest, manager->get_kept_picture_pixels_drawn());
        manager->back_layer_changed();
        EXPECT_EQ(kept, pixels(render({table_node_, overlay_node_}, int(options.width), int(options.height))));
        EXPECT_EQ(manager->get_kept_picture_pixels_drawn(), whole);
    }
    EXPECT_LT(fewest, whole / 4) << "frames that drew only where something changed";
    // A lamp that lights no moving part, alone: it goes on and off in a small part of the picture.
    auto lights_a_part = [](int lamp) {
        auto in = [lamp](const OBJECT_LIGHT_LIST& list) {
            for (int i = 0; i < list.count; ++i) {
                if (list.lights[i].kind == LIGHT_KIND_LAMP && list.lights[i].index == lamp) return true;
            }
            return false;
        };
        for (const FLIPPER_OBJECT& flipper : flipper_objects) {
            if (in(flipper.lights)) return true;
        }
        for (const MOVING_OBJECT& moving : moving_objects) {
            if (in(moving.lights)) return true;
        }
        return false;
    };
    int lone = 1;
    while (lone < 84 && lights_a_part(lone)) ++lone;
    ASSERT_LT(lone, 84);
    for (int32_t& lamp : lamp_intensities) lamp = 0;
    frame();
    long long drawn[3] = {};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        lamp_intensities[lone] = step < 2 ? 256 : 0;
        const std::vector<Pixel> kept = pixels(frame());
        drawn[step] = manager->get_kept_picture_pixels_drawn();
        manager->back_layer_changed();
        EXPECT_EQ(kept, pixels(render({table_node_, overlay_node_}, int(options.width), int(options.height))));
    }
    EXPECT_LT(drawn[0], whole / 8);
    EXPECT_GT(drawn[0], drawn[1]) << "where the lamp comes on (the balls are drawn again every frame)";
    EXPECT_GT(drawn[2], drawn[1]) << "where the lamp was";
    for (int n = 0; n < 3; ++n) balls[n].state = BALL_TROUGH_1 + n;
    frame();
    frame();
    EXPECT_EQ(manager->get_kept_picture_pixels_drawn(), 0) << "nothing changed";
    put_ball(0, kBallX, kBallY);
    frame();
    balls[0].x += 65536;
    const std::vector<Pixel> kept = pixels(frame());
    EXPECT_GT(manager->get_kept_picture_pixels_drawn(), 0);
    EXPECT_LT(manager->get_kept_picture_pixels_drawn(), whole / 8) << "only where the ball was and is";
    manager->set_back_layer_cached(false);
    EXPECT_EQ(kept, pixels(render({table_node_, overlay_node_}, int(options.width), int(options.height))))
        << "drawn straight to the target";
}

TEST_P(TablePartsTest, FrameUpdateAllocatesNothingOnceTheTableIsUp) {
    if (!allocation_counter::available()) GTEST_SKIP() << "allocations are not counted in a sanitizer build";
    build_full();
    put_ball(0, kBallX, kBallY);
    put_ball(1, -0.1f, 0.1f);
    put_ball(2, 0.1f, 0.5f);
    // Warm up: every lamp and flasher once on and once off.
    for (int frame = 0; frame < 4; ++frame) {
        for (int32_t& lamp : lamp_intensities) lamp = frame % 2 ? 256 : 0;
        for (int32_t& flasher : flasher_intensities) flasher = frame % 2 ? 256 : 0;
        renderer_->update(1.0f / 60.0f);
    }
    allocation_counter::start();
    for (int frame = 0; frame < 8; ++frame) {
        for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) lamp_intensities[lamp] = ((frame + lamp) / 2) % 2 ? 256 : 0;
        for (int flasher = 0; flasher < FLASHER_COUNT; ++flasher) {
            flasher_intensities[flasher] = ((frame + flasher) / 2) % 2 ? 256 : 0;
        }
        balls[0].x += 65536;
        ++dmd_frame_counter;
        renderer_->update(1.0f / 60.0f);
    }
    EXPECT_EQ(allocation_counter::stop(), 0u);
}

// In every screen mode: the render target and its presenting pass too.
TEST_P(TableRendererTest, DrawingTheTableAllocatesNothingOnceTheTableIsUp) {
    if (!allocation_counter::available()) GTEST_SKIP() << "allocations are not counted in a sanitizer build";
    options.full_set = true;
    build();
    put_ball(0, kBallX, kBallY);
    put_ball(1, -0.1f, 0.1f);
    put_ball(2, 0.1f, 0.5f);
    ++dmd_frame_counter;
    q2d::CCRenderTexture* target = q2d::CCRenderTexture::create(int(options.width), int(options.height));
    ASSERT_NE(target, nullptr);
    // Every lamp and flasher on, so that the objects fold their lights in over several passes.
    for (int32_t& lamp : lamp_intensities) lamp = 256;
    for (int32_t& flasher : flasher_intensities) flasher = 256;
    auto draw = [&] {
        target->beginWithClear(0, 0, 0, 0);
        table_node_->visit();
        overlay_node_->visit();
        target->end();
    };
    renderer_->update(1.0f / 60.0f);
    draw();
    // The first frame that draws the kept picture again in part clears under a scissor, for
    // which the GL driver builds a program of its own once.
    renderer_->update(1.0f / 60.0f);
    draw();
    renderer_->update(1.0f / 60.0f);
    allocation_counter::start();
    draw();
    EXPECT_EQ(allocation_counter::stop(), 0u);
}

// Slave processes as the renderer sees them.
class FAKE_SLAVES final : public TABLE_RENDERER_SLAVES, public DOT_MATRIX_FRAME_SINK {
public:
    int monitors = 2;
    bool backbox = true, feedback = false;
    int frames = 0, light_values = 0, feedback_states = 0;
    int monitor_count() override { return monitors; }
    DOT_MATRIX_FRAME_SINK* dot_matrix_display_slave() override { return this; }
    bool has_backbox_slave() override { return backbox; }
    bool has_feedback_slave() override { return feedback; }
    void send_light_values() override { ++light_values; }
    void send_feedback_state() override { ++feedback_states; }
    void send_dot_matrix_display_frame(const std::uint8_t* page) override {
        ++frames;
        last_first_dot = page[0];
    }
    int last_first_dot = -1;
};

TEST_P(TablePartsTest, WithSlavesTheDisplayIsForwardedAndLightsSentAtMostSixtyTimesASecond) {
    FAKE_SLAVES slaves;
    ASSERT_TRUE(table_pack::write_pack(pack_.path(), options));
    q2d::CCFileUtils::sharedFileUtils()->addSearchPath(pack_.path());
    sprite_database_set_flip_height(int(options.height));
    ASSERT_TRUE(sprite_database_load_spritesheets());
    ASSERT_TRUE(sprite_database_load());
    table_node_ = q2d::CCNode::create();
    table_node_->retain();
    overlay_node_ = q2d::CCNode::create();
    overlay_node_->retain();
    engine_sprite_manager_create(table_node_, 15);
    sprite_manager_create();
    renderer_.reset(TABLE_RENDERER::create(table_node_, overlay_node_, &slaves));
    ASSERT_NE(renderer_, nullptr);
    EXPECT_NE(dynamic_cast<SLAVE_DOT_MATRIX_DISPLAY*>(renderer_->get_dot_matrix_display()), nullptr);

    const int sent = slaves.frames;
    dmd_pages[dmd_front_index & 1][0] = 9;
    dmd_frame_counter += 3;
    renderer_->update(0.0f);
    renderer_->update(0.0f);
    EXPECT_EQ(slaves.frames, sent + 1) << "one send for the new frame";
    EXPECT_EQ(slaves.last_first_dot, 9);

    // Four frames of 5 ms: the 1/60 s has run out once.
    for (int i = 0; i < 4; ++i) renderer_->update(0.005f);
    EXPECT_EQ(slaves.light_values, 1);
    for (int i = 0; i < 10; ++i) renderer_->update(0.001f);
    EXPECT_EQ(slaves.light_values, 1) << "not more often than 60 a second";
    EXPECT_EQ(slaves.feedback_states, 0) << "no feedback slave";
}

INSTANTIATE_TEST_SUITE_P(Rgb, TablePartsTest, ::testing::Values(kModes[0]),
                         [](const ::testing::TestParamInfo<MODE_CASE>& info) { return std::string(info.param.name); });

}  // namespace
