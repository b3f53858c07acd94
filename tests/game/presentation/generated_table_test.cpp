// The table renderer built from the table-art generator's tiny set (every view, every screen
// mode) through the game's own asset set-up: the view and resolution settings choose the folders,
// the renderer finds every picture it asks for there. Frames with the lamps off and on and with a
// ball in play show the table, the lamps' light and the ball.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/base/CCArray.h"
#include "engine/files/CCUserDefault.h"
#include "engine/rendering/CCImage.h"
#include "game/app/maths/table_camera.h"
#include "game/app/settings/game_config.h"
#include "game/app/settings/settings_values.h"
#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/object_display.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/sheet_loader.h"
#include "game/presentation/sprite.h"
#include "game/presentation/table_assets.h"
#include "game/presentation/table_renderer.h"
#include "game/presentation/table_view_rules.h"
#include "game/presentation/tables/table_objects.h"
#include "game/rules/dmd_display.h"
#include "tests/engine/nodes/engine_fixture.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

#ifdef QUORVEX_TABLE_ART_TINY

namespace {

using render_test::brightness;
using render_test::Pixel;

// The sliders as the tests set them: full lights, a dim ambient light.
class TABLE_SET_FACTORS final : public MACHINE_PRESENTATION {
public:
    void reprojection_shutdown_globals() override {}
    void loading_progress_add(int32_t) override {}
    void loading_flag_clear() override {}
    float slider_controls_table_lights_intensity() override { return 1.0f; }
    float slider_controls_gi_intensity() override { return 1.0f; }
    float slider_controls_backbox_intensity() override { return 1.0f; }
    float slider_controls_dmd_intensity() override { return dmd_light; }
    float slider_controls_ambient_intensity() override { return 0.4f; }
    float dmd_light = 1.0f;  // how much the display's glow lights the table
};

// With QUORVEX_TABLE_SHOTS set to a folder, the window's picture goes there as NAME.png, for a
// reviewer to look at what the renderer draws.
void save_for_review(const std::vector<Pixel>& window, int width, int height, const std::string& name) {
    const char* folder = std::getenv("QUORVEX_TABLE_SHOTS");
    if (folder == nullptr || *folder == '\0' || window.size() != std::size_t(width) * std::size_t(height)) return;
    std::vector<unsigned char> rgba(window.size() * 4);
    for (int y = 0; y < height; ++y)  // the window's rows come bottom first
        std::memcpy(&rgba[std::size_t(height - 1 - y) * std::size_t(width) * 4], &window[std::size_t(y) * std::size_t(width)],
                    std::size_t(width) * 4);
    auto* image = new q2d::CCImage();
    if (image->initWithImageData(rgba.data(), int(rgba.size()), q2d::CCImage::kFmtRawData, width, height, 8))
        image->saveToFile((std::string(folder) + "/" + name + ".png").c_str());
    image->release();
}

struct GENERATED_CASE {
    const char* name;
    GAME_CONFIG::TABLE_VIEW view;
    GAME_CONFIG::SCREEN_MODE mode;
};

// The window is this many times the picture, so that the tiny picture is scaled up to fit it.
constexpr int kEnlarge = 4;
const char* const kTinyResolution = "64_64_256";

// A table renderer built from a generated set: the tiny set of every view, or the game's own.
class TableSetTest : public render_test::RenderTest {
protected:
    TableSetTest() : data_home_(data_.path()) {}

    void SetUp() override {
        RenderTest::SetUp();
        if (IsSkipped()) return;
        const GENERATED_CASE c = table_case();
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        GAME_CONFIG::set_graphics_screen_mode(c.mode);
        GAME_CONFIG::set_graphics_table_view(c.view);
        GAME_CONFIG::set_current_view_resolution_name(resolution_.c_str());
        GAME_CONFIG::set_graphics_light_size(GAME_CONFIG::LIGHT_SIZE_FULL);
        MACHINE_SERVICES services = machine_services_installed();
        services.presentation = &factors_;
        machine_services_install(services);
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

    void TearDown() override {
        if (context_ == nullptr) return;
        renderer_.reset();
        engine_sprite_manager_release();
        sprite_manager_forget();
        if (table_node_ != nullptr) table_node_->release();
        if (overlay_node_ != nullptr) overlay_node_->release();
        table_assets_unload();
        machine_services_uninstall();
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
        RenderTest::TearDown();
        q2d::CCFileUtils::purgeFileUtils();
    }

    virtual GENERATED_CASE table_case() const = 0;

    // The set's depth image: its header and texels.
    struct DEPTH_IMAGE {
        std::uint32_t width = 0, height = 0;
        float depth_min = 0, depth_max = 0;
        std::vector<std::uint8_t> texels;
        float at(int x, int y) const {
            return depth_min + (depth_max - depth_min) * float(texels[std::size_t(y) * width + std::size_t(x)]) / 255.0f;
        }
    };
    bool read_depth(DEPTH_IMAGE& depth) {
        const std::string path = root_ + "/extra_data/vorlaskin/" + GAME_CONFIG::current_table_view_name() + "/" +
                                 resolution_ + "/textures/z_buffer.bin";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return false;
        bool read = std::fread(&depth.width, 4, 1, file) == 1 && std::fread(&depth.height, 4, 1, file) == 1 &&
                    std::fread(&depth.depth_min, 4, 1, file) == 1 && std::fread(&depth.depth_max, 4, 1, file) == 1;
        if (read && depth.width > 0 && depth.height > 0 && depth.width * depth.height <= 64u << 20) {
            depth.texels.resize(std::size_t(depth.width) * depth.height);
            read = std::fread(depth.texels.data(), 1, depth.texels.size(), file) == depth.texels.size();
        }
        std::fclose(file);
        return read && !depth.texels.empty();
    }

    void build() {
        DEPTH_IMAGE depth;
        ASSERT_TRUE(read_depth(depth)) << "no set for " << GAME_CONFIG::current_table_view_name() << " in " << root_;
        window_width_ = int(depth.width) * enlarge_;
        window_height_ = int(depth.height) * enlarge_;
        q2d_test::installFakeView(float(window_width_), float(window_height_));
        director->setOpenGLView(q2d_test::fakeView());
        director->setWinSizeInPoints(q2d::CCSize(float(window_width_), float(window_height_)));
        director->setProjection(q2d::kCCDirectorProjection2D);
        q2d::ccGLViewport(0, 0, window_width_, window_height_);
        bool loaded = false;
        const std::string log = render_test::captured([&] {
            loaded = table_assets_load_from(root_ + "/");
            if (!loaded) return;
            table_node_ = q2d::CCNode::create();
            table_node_->retain();
            overlay_node_ = q2d::CCNode::create();
            overlay_node_->retain();
            engine_sprite_manager_create(table_node_, 15);
            sprite_manager_create();
            renderer_.reset(TABLE_RENDERER::create(table_node_, overlay_node_));
            // The whole table: the sheets held back for after the first frame too.
            sheet_loader_finish();
            if (renderer_ != nullptr) frame();
        });
        ASSERT_TRUE(loaded) << log;
        ASSERT_NE(renderer_, nullptr) << log;
        // Whatever the renderer asks for, the set has: nothing is missing or left out.
        for (const char* missing : {"no sprite", "could not", "no mask", "left out", "WARNING", "failed"}) {
            EXPECT_EQ(log.find(missing), std::string::npos) << log;
        }
    }

    // The renderer made again from the same set, as the game does when a setting of its own changes.
    void rebuild() {
        renderer_.reset();
        engine_sprite_manager_release();
        sprite_manager_forget();
        if (table_node_ != nullptr) table_node_->release();
        if (overlay_node_ != nullptr) overlay_node_->release();
        table_node_ = overlay_node_ = nullptr;
        table_assets_unload();
        build();
    }

    std::vector<Pixel> frame() {
        renderer_->update(1.0f / 60.0f);
        return pixels(render({table_node_, overlay_node_}, window_width_, window_height_));
    }

    // The window pixel (bottom row first) where a point of the table's screen shows.
    int window_index_of_screen(float sx, float sy) {
        const q2d::CCPoint at = renderer_->table_target_node()->convertToWorldSpace(q2d::CCPoint(sx, sy));
        const int px = int(at.x), py = int(at.y);
        if (px < 0 || py < 0 || px >= window_width_ || py >= window_height_) return -1;
        return py * window_width_ + px;
    }
    // The window pixel where a world point shows.
    int window_index(float x, float y, float z) {
        const VECTOR2D screen = camera_project_to_screen(VECTOR3D(x, y, z));
        return window_index_of_screen(screen.x, screen.y);
    }

    // The front page of the display: every dot of the rows from first to last (inclusive) lit full.
    static void light_display_rows(int first, int last) {
        uint8_t* page = dmd_pages[dmd_front_index & 1];
        std::memset(page, 0, DMD_PAGE_SIZE);
        for (int row = first; row <= last; ++row) std::memset(page + row * 128, 15, 128);
        dmd_frame_count_increment();
    }

    static void put_ball(float x, float y) {
        const float world[3] = {x, y, BALL_WORLD_RADIUS};
        int32_t machine[3];
        ASSERT_TRUE(render_world_to_playfield(world, machine));
        balls[0].state = BALL_ON_PLAYFIELD;
        balls[0].x = machine[0];
        balls[0].y = machine[1];
        balls[0].z = machine[2];
        balls[0].axis_forward[1] = 1.0f;
        balls[0].axis_side[0] = 1.0f;
    }

    // Dark, the display shows nothing of the table in its area: over the table (the views without
    // a backbox) on its own ground, at the setting's default, and in the backbox on the backbox's
    // window, with nothing of the table in front of it. Its area is where a lit page brightens the
    // picture; there the table's lamps and flashers change nothing, and over the table the table
    // itself nothing. Call before build().
    void expect_display_area_shows_nothing_of_the_table(bool in_backbox) {
        // Its image in the glass and its glow on the table are the table's light.
        q2d::CCUserDefault::sharedUserDefault()->setStringForKey("graphics_glass_should_reflect_dot_matrix", "false");
        factors_.dmd_light = 0.0f;
        GAME_CONFIG::set_graphics_dot_matrix_mode(0);  // shown at all times, not only during effects
        build();
        if (HasFatalFailure()) return;
        light_display_rows(0, -1);
        const std::vector<Pixel> dark = frame();
        light_display_rows(0, 31);
        const std::vector<Pixel> lit = frame();
        int left = window_width_, right = -1, bottom = window_height_, top = -1;
        for (std::size_t i = 0; i < lit.size(); ++i) {
            if (brightness(lit[i]) - brightness(dark[i]) <= 40) continue;
            const int x = int(i) % window_width_, y = int(i) / window_width_;
            left = std::min(left, x), right = std::max(right, x), bottom = std::min(bottom, y), top = std::max(top, y);
        }
        ASSERT_GT(right - left, 20) << "the lit display shows";
        ASSERT_GT(top - bottom, 5) << "the lit display shows";
        // Pixels of the area that differ from the dark display's picture.
        auto changes = [&](const std::vector<Pixel>& other, const char* what) {
            int changed = 0, most = 0;
            for (int y = bottom; y <= top; ++y) {
                for (int x = left; x <= right; ++x) {
                    const std::size_t i = std::size_t(y) * window_width_ + x;
                    int change = 0;
                    for (int c = 0; c < 3; ++c) change = std::max(change, std::abs(int(other[i][c]) - int(dark[i][c])));
                    most = std::max(most, change);
                    changed += change > 2;
                }
            }
            EXPECT_EQ(changed, 0) << "of " << (right - left + 1) * (top - bottom + 1) << " pixels of the display's area ("
                                  << left << ".." << right << ", " << bottom << ".." << top << ") change " << what
                                  << ", by up to " << most;
        };
        light_display_rows(0, -1);
        EXPECT_EQ(frame(), dark);
        if (!in_backbox) {
            // Over the table, its ground hides the table: drawn alone, it looks the same.
            changes(pixels(render({overlay_node_}, window_width_, window_height_)), "without the table under it");
        }
        for (int32_t& lamp : lamp_intensities) lamp = 256;
        for (int32_t& flasher : flasher_intensities) flasher = 256;
        light_display_rows(0, -1);
        frame();
        changes(frame(), "with the table's lamps and flashers on");
    }

    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
    TABLE_SET_FACTORS factors_;
    q2d::CCNode* table_node_ = nullptr;
    q2d::CCNode* overlay_node_ = nullptr;
    std::unique_ptr<TABLE_RENDERER> renderer_;
    int window_width_ = 0, window_height_ = 0;
    std::string root_ = QUORVEX_TABLE_ART_TINY;
    std::string resolution_ = kTinyResolution;
    int enlarge_ = kEnlarge;
};

class GeneratedTableTest : public TableSetTest, public ::testing::WithParamInterface<GENERATED_CASE> {
protected:
    GENERATED_CASE table_case() const override { return GetParam(); }
};

TEST_P(GeneratedTableTest, DrawsTheTableItsLampsAndABall) {
    build();
    if (HasFatalFailure()) return;

    EXPECT_TRUE(renderer_->lamps_are_batched()) << "every lamp's picture on one sheet, drawn in one batch";

    // The lamps off: a picture, not an empty or flat window.
    const std::vector<Pixel> off = frame();
    ASSERT_EQ(off.size(), std::size_t(window_width_) * window_height_);
    int lit_pixels = 0, darkest = 765, brightest = 0;
    for (const Pixel& p : off) {
        lit_pixels += brightness(p) > 30 ? 1 : 0;
        darkest = std::min(darkest, brightness(p));
        brightest = std::max(brightest, brightness(p));
    }
    EXPECT_GT(lit_pixels, int(off.size() / 4)) << "the table shows";
    EXPECT_GT(brightest - darkest, 60) << "and has something on it";

    // Every lamp and flasher on: somewhere brighter, nowhere darker.
    for (int32_t& lamp : lamp_intensities) lamp = 256;
    for (int32_t& flasher : flasher_intensities) flasher = 256;
    const std::vector<Pixel> on = frame();
    int most = 0, least = 0;
    for (std::size_t i = 0; i < on.size(); ++i) {
        const int change = brightness(on[i]) - brightness(off[i]);
        most = std::max(most, change);
        least = std::min(least, change);
    }
    EXPECT_GT(most, 60) << "the lamps light the table";
    EXPECT_GT(least, -6) << "lighting a lamp darkens nothing";

    // A ball on the playfield, lamps off again: its pixels change, and only near it.
    for (int32_t& lamp : lamp_intensities) lamp = 0;
    for (int32_t& flasher : flasher_intensities) flasher = 0;
    const float ball_x = 0.02f, ball_y = 0.4f;
    const int centre = window_index(ball_x, ball_y, BALL_WORLD_RADIUS);
    ASSERT_NE(centre, -1) << "the ball's place is on the screen";
    const std::vector<Pixel> empty = frame();
    put_ball(ball_x, ball_y);
    const std::vector<Pixel> with_ball = frame();
    ASSERT_EQ(renderer_->get_ball_sprites()->get_display_a()->get_ball_count(), 1);
    const int cx = centre % window_width_, cy = centre / window_width_;
    int near_change = 0, far_change = 0;
    for (int y = 0; y < window_height_; ++y) {
        for (int x = 0; x < window_width_; ++x) {
            const std::size_t i = std::size_t(y) * window_width_ + x;
            const int change = std::abs(brightness(with_ball[i]) - brightness(empty[i]));
            const int reach = 3 * kEnlarge;
            if (std::abs(x - cx) <= reach && std::abs(y - cy) <= reach) {
                near_change = std::max(near_change, change);
            } else if (std::abs(x - cx) > 3 * reach || std::abs(y - cy) > 3 * reach) {
                far_change = std::max(far_change, change);
            }
        }
    }
    EXPECT_GT(near_change, 20) << "the ball shows where the camera sees it";
    EXPECT_LE(far_change, 3) << "and nowhere far from it";
}

const GENERATED_CASE kCases[] = {
    {"LowRgb", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_RGB},
    {"LowSrgb", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_SRGB},
    {"LowHdr", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_HDR},
    {"MediumWithBackboxRgb", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_RGB},
    {"MediumWithBackboxSrgb", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_SRGB},
    {"MediumWithBackboxHdr", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_HDR},
    {"MediumRgb", GAME_CONFIG::TABLE_VIEW_MEDIUM, GAME_CONFIG::SCREEN_MODE_RGB},
    {"MediumSrgb", GAME_CONFIG::TABLE_VIEW_MEDIUM, GAME_CONFIG::SCREEN_MODE_SRGB},
    {"MediumHdr", GAME_CONFIG::TABLE_VIEW_MEDIUM, GAME_CONFIG::SCREEN_MODE_HDR},
    {"HighRgb", GAME_CONFIG::TABLE_VIEW_HIGH, GAME_CONFIG::SCREEN_MODE_RGB},
    {"HighSrgb", GAME_CONFIG::TABLE_VIEW_HIGH, GAME_CONFIG::SCREEN_MODE_SRGB},
    {"HighHdr", GAME_CONFIG::TABLE_VIEW_HIGH, GAME_CONFIG::SCREEN_MODE_HDR},
    {"HighNoBackboxRgb", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_RGB},
    {"HighNoBackboxSrgb", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_SRGB},
    {"HighNoBackboxHdr", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_HDR},
};

INSTANTIATE_TEST_SUITE_P(ViewsAndModes, GeneratedTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GENERATED_CASE>& info) {
                             return std::string(info.param.name);
                         });

// The flippers and moving parts are drawn over the table in the order the table-art generator's
// review pictures lay them: the sprite manager draws layer by layer from the highest, in a layer its
// nodes as they joined it, and in a node its sprites in turn.
class ObjectDrawOrderTest : public TableSetTest, public ::testing::WithParamInterface<GENERATED_CASE> {
protected:
    GENERATED_CASE table_case() const override { return GetParam(); }
};

TEST_P(ObjectDrawOrderTest, ObjectsAreDrawnInTheSharedOrder) {
    build();
    if (HasFatalFailure()) return;
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    ASSERT_NE(manager, nullptr);
    struct DRAWN {
        TABLE_OBJECT_REF ref;
        int layer_turn, node_turn, sprite_turn;
    };
    std::vector<DRAWN> drawn;
    for (int i = 0; i < renderer_->get_object_display_count(); ++i) {
        OBJECT_DISPLAY* display = renderer_->get_object_display(i);
        LIGHT_SPRITE_BASE* base = nullptr;
        for (int l = 0; l < display->get_light_count(); ++l)
            if (display->get_light(l)->has_shared_lit_sprite()) base = display->get_light(l);
        ASSERT_NE(base, nullptr) << "display " << i << " has its own picture in a shared node";
        q2d::CCNode* node = base->get_shared_lit_sprite();
        q2d::CCNode* holder = node->getParent();
        int layer = -1;
        for (int k = 0; k < manager->get_layer_count(); ++k)
            if (manager->get_batch_layer(k) == holder) layer = k;
        ASSERT_NE(layer, -1) << "display " << i << " is in no layer";
        holder->sortAllChildren();
        DRAWN d{{false, -1}, manager->get_layer_count() - 1 - layer, int(holder->getChildren()->indexOfObject(node)),
                base->get_shared_lit_position()};
        if (auto* flipper = dynamic_cast<FLIPPER_OBJECT_DISPLAY*>(display)) {
            for (int f = 0; f < FLIPPER_OBJECT_COUNT; ++f)
                if (flipper_objects[f].flipper == flipper->get_flipper()) d.ref = {true, f};
        } else if (auto* moving = dynamic_cast<MOVING_OBJECT_DISPLAY*>(display)) {
            for (int m = 0; m < MOVING_OBJECT_COUNT; ++m)
                if (moving_objects[m].type == moving->get_mechanism()) d.ref = {false, m};
        }
        ASSERT_NE(d.ref.index, -1) << "display " << i << " shows no object of the table";
        drawn.push_back(d);
    }
    EXPECT_GT(drawn.size(), std::size_t(FLIPPER_OBJECT_COUNT + MOVING_OBJECT_COUNT / 2)) << "most objects are drawn";
    std::stable_sort(drawn.begin(), drawn.end(), [](const DRAWN& a, const DRAWN& b) {
        if (a.layer_turn != b.layer_turn) return a.layer_turn < b.layer_turn;
        if (a.node_turn != b.node_turn) return a.node_turn < b.node_turn;
        return a.sprite_turn < b.sprite_turn;
    });
    auto name = [](TABLE_OBJECT_REF r) {
        return std::string(r.flipper ? flipper_objects[r.index].lights.prefix : moving_objects[r.index].lights.prefix);
    };
    TABLE_OBJECT_REF order[TABLE_OBJECT_COUNT];
    table_object_draw_order(order);
    std::vector<std::string> expected, actual;
    for (const TABLE_OBJECT_REF& ref : order) {
        for (const DRAWN& d : drawn)
            if (d.ref.flipper == ref.flipper && d.ref.index == ref.index) expected.push_back(name(ref));
    }
    for (const DRAWN& d : drawn) actual.push_back(name(d.ref));
    EXPECT_EQ(actual, expected);
}

const GENERATED_CASE kDrawOrderCases[] = {
    {"Low", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_RGB},
    {"MediumWithBackbox", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_RGB},
    {"HighNoBackbox", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_RGB},
};

INSTANTIATE_TEST_SUITE_P(Views, ObjectDrawOrderTest, ::testing::ValuesIn(kDrawOrderCases),
                         [](const ::testing::TestParamInfo<GENERATED_CASE>& info) {
                             return std::string(info.param.name);
                         });

// The display as a player sees it, in every screen mode at the view's own scale: the views with
// the display over the table from the tiny set (its dots are drawn by shader, at any size), the
// views with the display in the backbox from the display set, drawn at 1080 pixels high, where its
// dots are about 2.4 pixels apart.
struct DISPLAY_CASE {
    GENERATED_CASE table;
    bool in_backbox;
};

class DisplayRowsTest : public TableSetTest, public ::testing::WithParamInterface<DISPLAY_CASE> {
protected:
    DisplayRowsTest() {
#ifdef QUORVEX_TABLE_ART_DISPLAY
        if (GetParam().in_backbox) {
            root_ = QUORVEX_TABLE_ART_DISPLAY;
            resolution_ = QUORVEX_TABLE_ART_DISPLAY_RESOLUTION;
            enlarge_ = 1;
        }
#endif
    }
    GENERATED_CASE table_case() const override { return GetParam().table; }
};

// Each of the display's 32 rows, lit alone, shows as bright as any other: nothing covers or cuts
// a row, and no row falls between the dots of the mask.
TEST_P(DisplayRowsTest, EveryDisplayRowShowsAtFullBrightness) {
#ifndef QUORVEX_TABLE_ART_DISPLAY
    if (GetParam().in_backbox) GTEST_SKIP() << "the build draws no display set";
#endif
    GAME_CONFIG::set_graphics_dot_matrix_mode(0);  // shown at all times, not only during effects
    build();
    if (HasFatalFailure()) return;
    light_display_rows(0, -1);
    const std::vector<Pixel> dark = frame();
    auto* backbox = dynamic_cast<BACKBOX_DOT_MATRIX_DISPLAY*>(renderer_->get_dot_matrix_display());
    EXPECT_EQ(backbox != nullptr, GetParam().in_backbox);
    if (backbox != nullptr && GetParam().table.mode != GAME_CONFIG::SCREEN_MODE_RGB) {
        // Drawn on the window over the table's picture: dark, it leaves that picture as it was
        // shown, so the picture under it is read where it lies.
        DOT_MATRIX_SPRITE* display = backbox->get_display_sprite(backbox->get_current_texture());
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(display->is_over_table_picture());
        display->get_sprite()->hide();
        const std::vector<Pixel> without = pixels(render({table_node_, overlay_node_}, window_width_, window_height_));
        int most = 0;
        for (std::size_t i = 0; i < dark.size(); ++i) {
            for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(int(dark[i][c]) - int(without[i][c])));
        }
        EXPECT_LE(most, 1) << "the dark display changes the picture under it";
    }
    int peaks[32] = {};
    int lowest_row = window_height_, highest_row = -1;
    for (int row = 0; row < 32; ++row) {
        light_display_rows(row, row);
        const std::vector<Pixel> lit = frame();
        for (std::size_t i = 0; i < lit.size(); ++i) {
            const int change = brightness(lit[i]) - brightness(dark[i]);
            peaks[row] = std::max(peaks[row], change);
            if (change > 40) {
                const int y = int(i) / window_width_;
                if (row == 0) highest_row = std::max(highest_row, y);
                if (row == 31) lowest_row = std::min(lowest_row, y);
            }
        }
    }
    const int brightest = *std::max_element(std::begin(peaks), std::end(peaks));
    EXPECT_GT(brightest, 150) << "a lit row shows";
    std::string all;
    for (int row = 0; row < 32; ++row) all += " " + std::to_string(peaks[row]);
    for (int row = 0; row < 32; ++row) EXPECT_GE(peaks[row], brightest * 9 / 10) << "row " << row << " of the peaks" << all;
    EXPECT_LT(lowest_row, highest_row) << "the last row shows below the first";
}

TEST_P(DisplayRowsTest, TheDisplaysAreaShowsNothingOfTheTable) {
#ifndef QUORVEX_TABLE_ART_DISPLAY
    if (GetParam().in_backbox) GTEST_SKIP() << "the build draws no display set";
#endif
    expect_display_area_shows_nothing_of_the_table(GetParam().in_backbox);
}

const DISPLAY_CASE kDisplayCases[] = {
    {{"LowRgb", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_RGB}, false},
    {{"LowSrgb", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_SRGB}, false},
    {{"LowHdr", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_HDR}, false},
    {{"MediumWithBackboxRgb", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_RGB}, true},
    {{"MediumWithBackboxSrgb", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_SRGB}, true},
    {{"MediumWithBackboxHdr", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GAME_CONFIG::SCREEN_MODE_HDR}, true},
    {{"MediumRgb", GAME_CONFIG::TABLE_VIEW_MEDIUM, GAME_CONFIG::SCREEN_MODE_RGB}, false},
    {{"MediumSrgb", GAME_CONFIG::TABLE_VIEW_MEDIUM, GAME_CONFIG::SCREEN_MODE_SRGB}, false},
    {{"MediumHdr", GAME_CONFIG::TABLE_VIEW_MEDIUM, GAME_CONFIG::SCREEN_MODE_HDR}, false},
    {{"HighRgb", GAME_CONFIG::TABLE_VIEW_HIGH, GAME_CONFIG::SCREEN_MODE_RGB}, true},
    {{"HighSrgb", GAME_CONFIG::TABLE_VIEW_HIGH, GAME_CONFIG::SCREEN_MODE_SRGB}, true},
    {{"HighHdr", GAME_CONFIG::TABLE_VIEW_HIGH, GAME_CONFIG::SCREEN_MODE_HDR}, true},
    {{"HighNoBackboxRgb", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_RGB}, false},
    {{"HighNoBackboxSrgb", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_SRGB}, false},
    {{"HighNoBackboxHdr", GAME_CONFIG::TABLE_VIEW_HIGH_NO_BACKBOX, GAME_CONFIG::SCREEN_MODE_HDR}, false},
};

INSTANTIATE_TEST_SUITE_P(ViewsAndModes, DisplayRowsTest, ::testing::ValuesIn(kDisplayCases),
                         [](const ::testing::TestParamInfo<DISPLAY_CASE>& info) {
                             return std::string(info.param.table.name);
                         });

#ifdef QUORVEX_TABLE_ART_GAME
// The resolution of the game's own set of the default view, as the build draws it: the generator
// names a resolution by its height and the texture size the picture needs.
std::string game_set_resolution() {
    const int height = QUORVEX_TABLE_ART_GAME_HEIGHT;
    const long width = std::lround(1.9444444 * height);
    long texture = 256;
    while (texture < std::max<long>(width, height)) texture *= 2;
    return std::to_string(height) + "_" + std::to_string(height) + "_" + std::to_string(texture);
}

// The game's own set of the default view, at the resolution the build draws.
class DefaultTableTest : public TableSetTest {
protected:
    DefaultTableTest() {
        root_ = QUORVEX_TABLE_ART_GAME;
        resolution_ = game_set_resolution();
        enlarge_ = 1;
    }
    GENERATED_CASE table_case() const override {
        return {"Low", GAME_CONFIG::TABLE_VIEW_LOW, GAME_CONFIG::SCREEN_MODE_RGB};
    }
};

// The default view at the size the game shows it, where the wireform's wires are wider than a pixel.
TEST_F(DefaultTableTest, TheDisplaysAreaShowsNothingOfTheTable) {
    expect_display_area_shows_nothing_of_the_table(false);
}

// A ball just behind the left inlane's guide (its far side from the player): wherever the guide
// stands in front of the ball, the ball, its mirror image in the playfield and its shadow leave
// the guide's pixels as they were.
TEST_F(DefaultTableTest, ABallBehindAWallLeavesTheWallUnchanged) {
    build();
    if (HasFatalFailure()) return;
    DEPTH_IMAGE depth;
    ASSERT_TRUE(read_depth(depth));
    // The guide runs from (47, 130) to (102, 115) in playfield pixels, 3 wide; the ball touches its
    // back at x = 75.
    constexpr float kPixel = 0.0019219129f;
    const float ball_x = (75.0f - 153.0f) * kPixel, ball_y = (131.5f - 156.0f) * kPixel;
    const std::vector<Pixel> empty = frame();
    put_ball(ball_x, ball_y);
    const std::vector<Pixel> with_ball = frame();
    ASSERT_EQ(renderer_->get_ball_sprites()->get_display_a()->get_ball_count(), 1);

    const VECTOR3D eye = camera_get_eye();
    const float dx = ball_x - eye.x, dy = ball_y - eye.y, dz = BALL_WORLD_RADIUS - eye.z;
    const float ball_front = std::sqrt(dx * dx + dy * dy + dz * dz) - BALL_WORLD_RADIUS;
    const VECTOR2D centre = camera_project_to_screen(VECTOR3D(ball_x, ball_y, BALL_WORLD_RADIUS));
    int wall_pixels = 0, changed_wall = 0, changed_near = 0;
    const int reach = 60;
    for (int ty = std::max(0, int(depth.height) - int(centre.y) - reach);
         ty < std::min(int(depth.height), int(depth.height) - int(centre.y) + reach); ++ty) {
        for (int tx = std::max(0, int(centre.x) - reach); tx < std::min(int(depth.width), int(centre.x) + reach); ++tx) {
            const int i = window_index_of_screen(float(tx) + 0.5f, float(depth.height) - float(ty) - 0.5f);
            if (i < 0) continue;
            const int change = std::abs(brightness(with_ball[std::size_t(i)]) - brightness(empty[std::size_t(i)]));
            changed_near = std::max(changed_near, change);
            // Well in front of the ball's nearest point, and not at the wall's edge.
            bool wall = true;
            for (int ny = -1; ny <= 1; ++ny)
                for (int nx = -1; nx <= 1; ++nx) {
                    const int x = std::clamp(tx + nx, 0, int(depth.width) - 1), y = std::clamp(ty + ny, 0, int(depth.height) - 1);
                    wall = wall && depth.at(x, y) < ball_front - 0.004f;
                }
            if (!wall) continue;
            ++wall_pixels;
            if (change > 3) ++changed_wall;
        }
    }
    EXPECT_GT(changed_near, 30) << "the ball shows above the guide";
    EXPECT_GT(wall_pixels, 100) << "the guide stands in front of the ball";
    EXPECT_EQ(changed_wall, 0) << "of " << wall_pixels << " pixels of the guide";
}

// The sets the build draws at full height: the game's own of the low view, and the display tests'
// of a medium view (where the right jet stands in the table's picture) and a high one; with the
// settings' defaults or a graphics-detail preset (its screen mode included).
struct FULL_SET_CASE {
    const char* name;
    GAME_CONFIG::TABLE_VIEW view;
    int preset;  // -1: the settings' defaults, in RGB
    bool gi_off = false;  // the machine has switched the general illumination off
};

class FullSetTest : public TableSetTest, public ::testing::WithParamInterface<FULL_SET_CASE> {
protected:
    FullSetTest() {
        enlarge_ = 1;
        if (GetParam().view == GAME_CONFIG::TABLE_VIEW_LOW) {
            root_ = QUORVEX_TABLE_ART_GAME;
            resolution_ = game_set_resolution();
        } else {
#ifdef QUORVEX_TABLE_ART_DISPLAY
            root_ = QUORVEX_TABLE_ART_DISPLAY;
            resolution_ = QUORVEX_TABLE_ART_DISPLAY_RESOLUTION;
#endif
        }
    }
    GENERATED_CASE table_case() const override {
        const GRAPHICS_DETAIL_PRESET* preset = graphics_detail_preset(GetParam().preset);
        return {GetParam().name, GetParam().view,
                preset != nullptr ? GAME_CONFIG::SCREEN_MODE(preset->screen_mode) : GAME_CONFIG::SCREEN_MODE_RGB};
    }
    void SetUp() override {
        TableSetTest::SetUp();
        if (IsSkipped()) return;
        if (GetParam().gi_off) lamps_state.gi_intensity = 0;
        if (GetParam().preset >= 0) graphics_apply_detail_preset(GetParam().preset);
    }
};

// Whatever the machine moves moves on screen: each coil, mechanism, the crystal and the arm, moved
// alone, changes the picture of every object whose position it drives (found through the render
// export, as the renderer reads it), in every view. Where the right jet stands in the table's
// picture, it moves through its companions alone.
TEST_P(FullSetTest, EveryMovingPartMovesOnScreen) {
#ifndef QUORVEX_TABLE_ART_DISPLAY
    if (GetParam().view != GAME_CONFIG::TABLE_VIEW_LOW) GTEST_SKIP() << "the build draws no display set";
#endif
    const int view = GetParam().view;
    build();
    if (HasFatalFailure()) return;
    const std::vector<Pixel> rest = frame();
    save_for_review(rest, window_width_, window_height_, std::string(GetParam().name) + "_rest");
    float at_rest[MOVING_OBJECT_COUNT];
    for (int n = 0; n < MOVING_OBJECT_COUNT; ++n) at_rest[n] = mech_display_position(moving_objects[n].type);
    struct SOURCE {
        int32_t* position;
        const char* what;
    };
    std::vector<SOURCE> sources;
    for (int c = 0; c < COIL_COUNT; ++c) sources.push_back({&coils[c].position, coil_names[c]});
    for (MECHANISM_DEVICE& device : mechanisms.devices) sources.push_back({&device.position, "a mechanism"});
    sources.push_back({&crystal_angle, "the crystal"});
    sources.push_back({&arm_position, "the arm"});
    bool checked[MOVING_OBJECT_COUNT] = {};
    for (const SOURCE& source : sources) {
        // Full travel; the crystal and the arm a part of their turn; a spinner a quarter turn.
        int32_t moved = source.position == &crystal_angle ? 0x8000 : source.position == &arm_position ? 0x4000 : 0x10000;
        *source.position = moved;
        renderer_->update(1.0f / 60.0f);
        float most = 0.0f;
        for (int n = 0; n < MOVING_OBJECT_COUNT; ++n)
            most = std::max(most, std::fabs(mech_display_position(moving_objects[n].type) - at_rest[n]));
        if (most > 0.0f && most < 0.1f) {
            moved = int32_t(float(moved) * 0.25f / most);
            *source.position = moved;
            renderer_->update(1.0f / 60.0f);
        }
        std::vector<int> driven;
        for (int n = 0; n < MOVING_OBJECT_COUNT; ++n) {
            if (std::fabs(mech_display_position(moving_objects[n].type) - at_rest[n]) < 0.1f) continue;
            if (!is_object_shown(moving_objects[n].type, view, false)) continue;
            driven.push_back(n);
        }
        if (!driven.empty()) {
            const std::vector<Pixel> now = frame();
            int changed = 0;
            for (std::size_t i = 0; i < now.size(); ++i) changed += std::abs(brightness(now[i]) - brightness(rest[i])) > 12;
            for (int n : driven) {
                checked[n] = true;
                EXPECT_GE(changed, 10) << moving_objects[n].lights.prefix << " stays still while " << source.what << " moves it";
            }
        }
        *source.position = 0;
    }
    renderer_->update(1.0f / 60.0f);
    if (std::getenv("QUORVEX_TABLE_SHOTS") != nullptr) {
        // Everything moved at once: drop targets down, diverters and gates fired, the crystal turned.
        for (const SOURCE& source : sources)
            *source.position = source.position == &crystal_angle ? 0x8000 : source.position == &arm_position ? 0x4000 : 0x10000;
        save_for_review(frame(), window_width_, window_height_, std::string(GetParam().name) + "_moved");
        for (const SOURCE& source : sources) *source.position = 0;
        renderer_->update(1.0f / 60.0f);
    }
    // Every shown object was driven, but the spirit level (the nudges move it) and the jets' second
    // switch (no mechanism of the machine moves it).
    for (int n = 0; n < MOVING_OBJECT_COUNT; ++n) {
        const int type = moving_objects[n].type;
        if (!is_object_shown(type, view, false) || type == 59 || type == 63) continue;
        EXPECT_TRUE(checked[n]) << moving_objects[n].lights.prefix << " is moved by nothing";
    }
}

// The presets that let few or no objects cast shadows, in the views where the right jet stands in
// the table's picture and moves only through its companions; and with the GI switched off, in each
// screen mode (RGB, sRGB with the low preset, HDR with the medium one), where the right jet moves
// through its ambient light's companion alone.
const FULL_SET_CASE kFullSetCases[] = {
    {"Low", GAME_CONFIG::TABLE_VIEW_LOW, -1},
    {"LowMinPreset", GAME_CONFIG::TABLE_VIEW_LOW, GRAPHICS_DETAIL_PRESET_MIN},
    {"LowLowPreset", GAME_CONFIG::TABLE_VIEW_LOW, GRAPHICS_DETAIL_PRESET_LOW},
    {"LowMediumPreset", GAME_CONFIG::TABLE_VIEW_LOW, GRAPHICS_DETAIL_PRESET_MEDIUM},
    {"LowGiOff", GAME_CONFIG::TABLE_VIEW_LOW, -1, true},
    {"MediumWithBackbox", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, -1},
    {"MediumWithBackboxMinPreset", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GRAPHICS_DETAIL_PRESET_MIN},
    {"MediumWithBackboxMediumPreset", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GRAPHICS_DETAIL_PRESET_MEDIUM},
    {"MediumWithBackboxGiOff", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, -1, true},
    {"MediumWithBackboxLowPresetGiOff", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GRAPHICS_DETAIL_PRESET_LOW, true},
    {"MediumWithBackboxMediumPresetGiOff", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, GRAPHICS_DETAIL_PRESET_MEDIUM, true},
    {"High", GAME_CONFIG::TABLE_VIEW_HIGH, -1},
    {"HighMinPreset", GAME_CONFIG::TABLE_VIEW_HIGH, GRAPHICS_DETAIL_PRESET_MIN},
};

INSTANTIATE_TEST_SUITE_P(Views, FullSetTest, ::testing::ValuesIn(kFullSetCases),
                         [](const ::testing::TestParamInfo<FULL_SET_CASE>& info) { return std::string(info.param.name); });

// With the setting for fewer moving objects on, what the game no longer draws stands at rest in
// the table's picture: at rest the table looks as it does with every moving object drawn (the
// rollover wires in their slots, the standing targets, gates and diverters, the right jet).
class FewerMovingObjectsTest : public FullSetTest {};

TEST_P(FewerMovingObjectsTest, TheTableAtRestLooksAsWithEveryObjectDrawn) {
#ifndef QUORVEX_TABLE_ART_DISPLAY
    if (GetParam().view != GAME_CONFIG::TABLE_VIEW_LOW) GTEST_SKIP() << "the build draws no display set";
#endif
    build();
    if (HasFatalFailure()) return;
    const std::vector<Pixel> every = frame();
    settings_values::write_bool("graphics_use_minimum_moving_objects", true);
    rebuild();
    if (HasFatalFailure()) return;
    ASSERT_LT(renderer_->get_object_display_count(), 30) << "the setting leaves most moving objects to the table";
    const std::vector<Pixel> fewer = frame();
    ASSERT_EQ(fewer.size(), every.size());
    // A part missing shows as a lit pixel gone dark (an empty slot, the playfield under a target);
    // one too many as the other way round. The parts' light differs a little between their own
    // pictures and the table's (chrome most), which neither does, and their edges differ where the
    // table's picture is drawn without supersampling (the display sets): a few hundred pixels, where
    // the parts missing from the table made several thousand.
    int vanished = 0, appeared = 0;
    for (std::size_t i = 0; i < every.size(); ++i) {
        const int a = brightness(every[i]), b = brightness(fewer[i]);
        vanished += a > 150 && 2 * b < a;
        appeared += b > 150 && 2 * a < b;
    }
    EXPECT_LT(vanished + appeared, int(every.size() / 1000))
        << vanished << " pixels go dark and " << appeared << " light up with fewer moving objects";
}

// The full sets' views at the settings' defaults.
const FULL_SET_CASE kDefaultViewCases[] = {
    {"Low", GAME_CONFIG::TABLE_VIEW_LOW, -1},
    {"MediumWithBackbox", GAME_CONFIG::TABLE_VIEW_MEDIUM_WITH_BACKBOX, -1},
    {"High", GAME_CONFIG::TABLE_VIEW_HIGH, -1},
};

INSTANTIATE_TEST_SUITE_P(Views, FewerMovingObjectsTest, ::testing::ValuesIn(kDefaultViewCases),
                         [](const ::testing::TestParamInfo<FULL_SET_CASE>& info) { return std::string(info.param.name); });

// A standing target knocked back to full travel shows the same face a little further back: its
// sticker's pink and white where the face showed at rest, not the wall it is set in.
class HitTargetTest : public FullSetTest {};

TEST_P(HitTargetTest, AHitTargetKeepsItsFace) {
#ifndef QUORVEX_TABLE_ART_DISPLAY
    if (GetParam().view != GAME_CONFIG::TABLE_VIEW_LOW) GTEST_SKIP() << "the build draws no display set";
#endif
    build();
    if (HasFatalFailure()) return;
    const std::vector<Pixel> rest = frame();
    for (int c = 0; c < COIL_COUNT; ++c) coils[c].position = 0x10000;
    for (MECHANISM_DEVICE& device : mechanisms.devices) device.position = 0x10000;
    const std::vector<Pixel> hit = frame();
    for (int c = 0; c < COIL_COUNT; ++c) coils[c].position = 0;
    for (MECHANISM_DEVICE& device : mechanisms.devices) device.position = 0;
    for (const MOVING_OBJECT& object : moving_objects) {
        if (std::strstr(object.lights.prefix, "_hit_targets_") == nullptr) continue;
        ASSERT_GT(mech_display_position(object.type), 0.9f) << object.lights.prefix << " is not hit";
    }

    // The middles of the faces' stickers (playfield pixels): in front of the targets' switch zones.
    struct FACE {
        float x, y;
    };
    const FACE faces[] = {{82.0f, 300.5f}, {125.0f, 465.5f}, {182.0f, 465.5f}, {221.1f, 318.0f}};
    constexpr float kPixel = 0.0019219129f;
    for (const FACE& face : faces) {
        // The window's pixels over the sticker at rest, and their mean colour at rest and hit.
        std::vector<int> over;
        for (float dx = -3.0f; dx <= 3.0f; dx += 0.5f)
            for (float z = 3.5f; z <= 9.5f; z += 0.5f) {
                const int i = window_index((face.x + dx - 153.0f) * kPixel, (face.y - 156.0f) * kPixel, z * kPixel);
                if (i >= 0 && std::find(over.begin(), over.end(), i) == over.end()) over.push_back(i);
            }
        ASSERT_GT(over.size(), 20u);
        double at_rest[3] = {}, when_hit[3] = {};
        for (int i : over)
            for (int c = 0; c < 3; ++c) {
                at_rest[c] += rest[std::size_t(i)][c] / double(over.size());
                when_hit[c] += hit[std::size_t(i)][c] / double(over.size());
            }
        std::ostringstream where;
        where << "the target's face at (" << face.x << ", " << face.y << "), at rest (" << at_rest[0] << ", " << at_rest[1]
              << ", " << at_rest[2] << "), hit (" << when_hit[0] << ", " << when_hit[1] << ", " << when_hit[2] << ")";
        // The sticker's pink and white: more red than green or blue (the wall it is set in is purple).
        EXPECT_TRUE(at_rest[0] > at_rest[1] + 25.0 && at_rest[0] > at_rest[2]) << where.str();
        double change = 0;
        for (int c = 0; c < 3; ++c) change = std::max(change, std::fabs(when_hit[c] - at_rest[c]));
        EXPECT_LT(change, 40.0) << where.str();
    }
}

INSTANTIATE_TEST_SUITE_P(Views, HitTargetTest, ::testing::ValuesIn(kDefaultViewCases),
                         [](const ::testing::TestParamInfo<FULL_SET_CASE>& info) { return std::string(info.param.name); });
#endif

// The names in a sprite database's name file.
std::vector<std::string> sprite_names(const std::string& path) {
    std::vector<std::string> names;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return names;
    std::vector<char> bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    if (bytes.size() < 4) return names;
    std::uint32_t first = 0;
    std::memcpy(&first, bytes.data(), 4);
    for (std::uint32_t i = 0; i + 1 < first / 4; ++i) {
        std::uint32_t offset = 0;
        std::memcpy(&offset, bytes.data() + 4 * i, 4);
        if (offset < bytes.size()) names.emplace_back(bytes.data() + offset);
    }
    return names;
}

// What the generator drew on a flipper is what the renderer lights it with: every picture of a
// flipper in a light is named by that flipper's light list.
TEST(GeneratedTableLights, EveryFlipperPictureIsOfALightInItsList) {
    for (const char* view : {"low", "medium_with_backbox", "medium", "high", "high_no_backbox"}) {
        for (const char* range : {"ldr", "hdr"}) {
            SCOPED_TRACE(std::string(view) + " " + range);
            const std::vector<std::string> names =
                sprite_names(std::string(QUORVEX_TABLE_ART_TINY) + "/extra_data/vorlaskin/" + view + "/" +
                             kTinyResolution + "/" + range + "/sprites/sprite_name.bin");
            ASSERT_FALSE(names.empty());
            for (const FLIPPER_OBJECT& flipper : flipper_objects) {
                const std::string prefix = std::string(flipper.lights.prefix) + "_lightgroup_";
                for (const std::string& name : names) {
                    if (name.compare(0, prefix.size(), prefix) != 0) continue;
                    bool listed = false;
                    for (int i = 0; i < flipper.lights.count; ++i) {
                        // The light's picture of the bat, or its shadow companion.
                        const OBJECT_LIGHT& light = flipper.lights.lights[i];
                        const std::string base = prefix + light_name(light.kind, light.index);
                        listed = listed || name == base + "_0" || name == base + "_delta_0";
                    }
                    EXPECT_TRUE(listed) << name;
                }
            }
        }
    }
}

}  // namespace

#endif  // QUORVEX_TABLE_ART_TINY
