// The table-art generator: the names it promises the renderer, pictures that agree with the
// camera the game uses, and output that depends only on its inputs.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "game/app/maths/table_camera.h"
#include "game/presentation/tables/table_objects.h"
#include "tests/support/TempDir.h"
#include "tools/tableart/backglass_art.h"
#include "tools/tableart/names.h"
#include "tools/tableart/pack.h"
#include "tools/tableart/render.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The real table, built once for the whole program.
const tableart::SCENE& table_scene() {
    static tableart::SCENE scene;
    static bool built = false;
    if (!built) {
        std::string error;
        tablec::Layout layout;
        const std::string layout_path = std::string(QUORVEX_SOURCE_DIR) + "/content/table/vorlaskin.layout";
        const std::string art_path = std::string(QUORVEX_SOURCE_DIR) + "/content/table/art/vorlaskin.art";
        EXPECT_TRUE(tablec::parse_layout(read_text(layout_path), layout_path, layout, error)) << error;
        tableart::ARTWORK art;
        EXPECT_TRUE(tableart::parse_artwork(read_text(art_path), art_path, art, error)) << error;
        EXPECT_TRUE(tableart::paint_artwork(art, 2, error)) << error;
        EXPECT_TRUE(tableart::build_scene(layout, art, scene, error)) << error;
        tableart::prepare_lighting(scene, 2);
        built = true;
    }
    return scene;
}

TEST(TableArtNames, EverySpriteNameOnceWithTheFramesTheRendererExpects) {
    for (bool hdr : {false, true}) {
        const std::vector<tableart::REQUESTED_SPRITE> wanted = tableart::requested_sprites(hdr, 3);
        std::set<std::string> names;
        int lamps_full = 0, lamps_small = 0;
        for (const tableart::REQUESTED_SPRITE& s : wanted) {
            EXPECT_TRUE(names.insert(s.name).second) << "twice: " << s.name;
            if (s.name.rfind("vorlaskin_screen_lightgroup_", 0) == 0 && s.why == "lamp") ++lamps_full;
            if (s.name.rfind("vorlaskin_screen_low_spec_lightgroup_", 0) == 0 && s.why == "lamp") ++lamps_small;
        }
        EXPECT_EQ(lamps_full, 84) << "lamp 84 has no name";
        EXPECT_EQ(lamps_small, 83) << "small lights leave out the crystal's lamp";
        EXPECT_EQ(names.count("vorlaskin_screen_low_spec_lightgroup_crystal_gi_0"), 0u);
        EXPECT_EQ(names.count("vorlaskin_screen_low_spec_hdr_lightgroup_01_0"), hdr ? 0u : 1u);
        EXPECT_EQ(names.count("vorlaskin_screen_lightgroup_ambient_gi_10_0"), hdr ? 0u : 1u);
        EXPECT_EQ(names.count("vorlaskin_screen_lightgroup_ambient_gi_11_0"), 0u);
        EXPECT_EQ(names.count("vorlaskin_screen_lightgroup_gi_0"), hdr ? 1u : 0u);
        EXPECT_EQ(names.count("vorlaskin_screen_lightgroup_flasher_alpha_0"), 1u);
        EXPECT_EQ(names.count("vorlaskin_flippers_flipper_top_lightgroup_ambient_0"), 1u);
    }
    EXPECT_EQ(tableart::flipper_light_list(2).size(), 49u);
    EXPECT_EQ(tableart::flipper_light_list(0).size(), 16u);
    EXPECT_EQ(tableart::playfield_combination(2, 1, false), "playfield/ambient_gi_2-000001_ldr.pvr");
    EXPECT_EQ(tableart::playfield_image(tableart::playfield_lamp_base(79), true), "playfield/Crystal_GI-000000_hdr.pvr");
    EXPECT_EQ(tableart::playfield_lamp_base(84), "");
}

TEST(TableArtViews, PictureSizesFollowTheCamerasAspect) {
    struct CASE {
        const char* view;
        int width, screen_height;
    };
    const CASE cases[] = {{"low", 2100, 1080}, {"medium", 1430, 1080}, {"high", 928, 1080}, {"high_no_backbox", 1159, 1200}};
    for (const CASE& c : cases) {
        const tableart::VIEW* view = tableart::find_view(c.view);
        ASSERT_NE(view, nullptr) << c.view;
        int width = 0, screen = 0;
        tableart::picture_size(*view, 1080, &width, &screen);
        EXPECT_EQ(width, c.width) << c.view;
        EXPECT_EQ(screen, c.screen_height) << c.view;
    }
    EXPECT_EQ(tableart::find_view(0), nullptr) << "view 0 has no camera of its own";
    EXPECT_EQ(tableart::resolution_name(*tableart::find_view("low"), 1080), "1080_1080_4096");
}

// A point on the playfield shows where the game's camera puts it, at its own distance.
TEST(TableArtViews, DepthAgreesWithTheGamesCamera) {
    const tableart::SCENE& scene = table_scene();
    for (const char* name : {"low", "high_no_backbox"}) {
        const tableart::VIEW& view = *tableart::find_view(name);
        tableart::RENDER_OPTIONS options;
        options.height = 96;
        options.supersample = 1;
        tableart::VIEW_RENDER r;
        tableart::render_view(scene, view, options, r);
        // Open playfield by the continents' globe.
        for (const tableart::VEC3 px : {tableart::VEC3{153, 240, 0}, tableart::VEC3{190, 250, 0}}) {
            const tableart::VEC3 world = tableart::to_world(px);
            tableart::set_view_camera(view, r.width, r.screen_height);
            const VECTOR2D s = camera_project_to_screen(VECTOR3D(float(world.x), float(world.y), float(world.z)));
            const int x = int(s.x), y = int(r.height - s.y);  // the picture is the screen's bottom part
            ASSERT_TRUE(x >= 0 && x < r.width && y >= 0 && y < r.height) << name;
            const double expected = std::sqrt(tableart::dot(world - view.eye, world - view.eye));
            // One pixel covers a few millimetres at this size.
            EXPECT_NEAR(r.depth[std::size_t(y) * r.width + x], expected, 0.03) << name << " at " << px.y;
        }
    }
}

// A flipper's shadow only takes light away, from the playfield round the bat and not where the
// bat itself is drawn, and it moves with the bat.
TEST(TableArtFlippers, ShadowsDarkenThePlayfieldBesideTheBat) {
    const tableart::SCENE& scene = table_scene();
    const tableart::VIEW& view = *tableart::find_view("low");
    tableart::RENDER_OPTIONS options;
    options.height = 200;
    options.supersample = 1;
    tableart::VIEW_RENDER table;
    tableart::render_view(scene, view, options, table);
    const std::vector<double> strokes = {0.0, 1.0};
    for (int flipper = 0; flipper < 3; ++flipper) {
        tableart::FLIPPER_FRAMES bat;
        tableart::render_flipper(scene, view, options, flipper, {{tableart::LIGHT_AMBIENT, 0}}, strokes, bat);
        tableart::SHADOW_FRAMES shadow;
        tableart::render_flipper_shadows(scene, view, options, flipper, strokes, table, bat, shadow);
        ASSERT_GT(shadow.width, bat.width) << flipper;
        double taken[2][2] = {};
        for (int group = 0; group < 2; ++group) {
            for (int frame = 0; frame < 2; ++frame) {
                const tableart::IMAGE& image = shadow.groups[std::size_t(group)][std::size_t(frame)];
                for (int y = 0; y < image.height; ++y) {
                    for (int x = 0; x < image.width; ++x) {
                        const tableart::COLOUR c = image.at(x, y);
                        ASSERT_LE(std::max({c.r, c.g, c.b}), 0.0f) << "a shadow adds light";
                        taken[group][frame] -= c.r + c.g + c.b;
                        const int bx = shadow.left + x - bat.left, by = shadow.top + y - bat.top;
                        if (bx >= 0 && by >= 0 && bx < bat.width && by < bat.height &&
                            bat.coverage[std::size_t(frame)][std::size_t(by) * bat.width + bx] >= 1.0f) {
                            ASSERT_EQ(c.r + c.g + c.b, 0.0f) << "a shadow over the bat itself";
                        }
                    }
                }
            }
        }
        for (int group = 0; group < 2; ++group) {
            EXPECT_GT(taken[group][0], 0.01) << "flipper " << flipper << " casts no shadow in group " << group;
            EXPECT_NE(taken[group][0], taken[group][1]) << "the shadow of flipper " << flipper << " stands still";
        }
    }
}

TEST(TableArtPacks, TheSameInputsWriteTheSameBytes) {
    const tableart::SCENE& scene = table_scene();
    quorvex_test::TempDir a, b;
    for (quorvex_test::TempDir* dir : {&a, &b}) {
        tableart::PACK_OPTIONS options;
        options.folder = dir->path();
        options.render.height = 24;
        options.render.supersample = 1;
        options.render.threads = dir == &a ? 1 : 3;  // the split of the work must not show
        std::string error;
        ASSERT_TRUE(tableart::write_view_pack(scene, *tableart::find_view("high"), options, error)) << error;
    }
    for (const char* file : {"ldr/sprites/frame_data.bin", "ldr/sprites/ldr_sheet_0.pvr", "hdr/sprites/sprite_name.bin",
                             "hdr/sprites/frame_data.bin",
                             "textures/z_buffer.bin", "textures/dmd_mask.bin", "textures/playfield/01-000000_ldr.pvr"}) {
        const std::string left = read_text(a.file(file)), right = read_text(b.file(file));
        EXPECT_FALSE(left.empty()) << file;
        EXPECT_EQ(left, right) << file;
    }
}

// The share of a view's drawing done comes from its own steps: each row of a picture traced and
// each file written counts the work it did, and the plan made before the drawing is exactly what
// the steps count, so the share rises in small steps to the whole and never by a guess.
TEST(TableArtProgress, TheShareDoneIsTheWorkTheStepsCounted) {
    const tableart::SCENE& scene = table_scene();
    for (const char* name : {"low", "high"}) {
        SCOPED_TRACE(name);
        quorvex_test::TempDir dir;
        std::vector<double> shares;
        tableart::WORK_METER meter([&](double share) { shares.push_back(share); });
        tableart::PACK_OPTIONS options;
        options.folder = dir.path();
        options.render.height = 48;
        options.render.supersample = 1;
        options.render.threads = 2;
        options.render.meter = &meter;
        const tableart::VIEW& view = *tableart::find_view(name);
        const tableart::VIEW_WORK work = tableart::view_work(&scene, view, options);
        meter.plan(work.total());
        std::string error;
        ASSERT_TRUE(tableart::write_view_pack(scene, view, options, error)) << error;
        EXPECT_NEAR(meter.uncounted(), 0.0, 1e-9 * work.total()) << "a step did other work than was planned for it";
        ASSERT_FALSE(shares.empty());
        EXPECT_DOUBLE_EQ(shares.back(), 1.0);
        EXPECT_GE(shares.size(), 100u) << "the share grows a row at a time";
        double largest = shares.front();
        for (std::size_t i = 1; i < shares.size(); ++i) {
            EXPECT_GT(shares[i], shares[i - 1]);
            largest = std::max(largest, shares[i] - shares[i - 1]);
        }
        EXPECT_LT(largest, 0.1) << "no step is a tenth of the drawing";
    }
}

// The meter itself: a step counts at most what was planned for it, the rest of an ended step
// counts as it ends (and is told as uncounted), and the share is told a thousandth at a time.
TEST(TableArtProgress, TheMeterCountsStepsWithinTheirPlan) {
    std::vector<double> told;
    tableart::WORK_METER meter([&](double share) { told.push_back(share); });
    meter.plan(1000);
    meter.step(600);
    EXPECT_EQ(told, std::vector<double>{0.0}) << "the start is told";
    meter.done(0.5);  // half a thousandth: not told yet
    EXPECT_EQ(told.size(), 1u);
    meter.done(0.5);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_DOUBLE_EQ(told.back(), 0.001);
    meter.done(900);  // more than the step's plan counts as the plan
    EXPECT_DOUBLE_EQ(meter.share(), 0.6);
    meter.step(400);
    EXPECT_EQ(meter.uncounted(), 0.0);
    meter.done(100);
    meter.finish();
    EXPECT_DOUBLE_EQ(meter.uncounted(), 300.0);
    EXPECT_DOUBLE_EQ(meter.share(), 1.0);
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    // Nothing planned is nothing done.
    tableart::WORK_METER empty;
    empty.done(5);
    EXPECT_EQ(empty.share(), 0.0);
}

// The whole table's low-dynamic-range pictures are 16 bits a texel. Against the 8-bit playfield
// image cut from the same picture (at the same scale): no texel off by more than a 16-bit step,
// no shift of the picture's level, and dithered so that 4 by 4 texels keep the 8-bit mean (plain
// rounding would leave steps there, the bands of a slow gradient).
TEST(TableArtPacks, WholeTablePicturesAreSixteenBitsAndKeepTheirMeans) {
    const tableart::SCENE& scene = table_scene();
    quorvex_test::TempDir dir;
    tableart::PACK_OPTIONS options;
    options.folder = dir.path();
    options.render.height = 200;  // large enough for sheets of their own
    options.render.supersample = 1;
    options.render.threads = 3;
    options.playfield_divisor = 1;
    std::string error;
    ASSERT_TRUE(tableart::write_view_pack(scene, *tableart::find_view("low"), options, error)) << error;
    struct PICTURE {
        std::uint32_t format_high = 0;
        int width = 0, height = 0;
        std::vector<int> rgb;
    };
    const auto read_pvr = [](const std::string& bytes) {
        PICTURE p;
        const auto u32 = [&](std::size_t at) {
            return std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8 |
                   std::uint32_t(std::uint8_t(bytes[at + 2])) << 16 | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24;
        };
        if (bytes.size() < 52) return p;
        p.format_high = u32(12);
        p.height = int(u32(24));
        p.width = int(u32(28));
        const std::size_t start = 52 + u32(48), n = std::size_t(p.width) * std::size_t(p.height);
        const std::size_t texel = p.format_high == 0x00050605u ? 2 : 3;
        if (bytes.size() < start + n * texel) return PICTURE{};
        for (std::size_t i = 0; i < n; ++i) {
            const char* t = bytes.data() + start + i * texel;
            if (texel == 3) {
                for (int c = 0; c < 3; ++c) p.rgb.push_back(std::uint8_t(t[c]));
            } else {
                const unsigned v = std::uint8_t(t[0]) | unsigned(std::uint8_t(t[1])) << 8;
                p.rgb.push_back(int(std::lround((v >> 11) * 255.0 / 31.0)));
                p.rgb.push_back(int(std::lround(((v >> 5) & 63) * 255.0 / 63.0)));
                p.rgb.push_back(int(std::lround((v & 31) * 255.0 / 31.0)));
            }
        }
        return p;
    };
    // The first sheets: each ambient level's pictures with the GI off and on.
    for (int level : {0, 10}) {
        for (int gi = 0; gi < 2; ++gi) {
            SCOPED_TRACE("ambient level " + std::to_string(level) + ", GI frame " + std::to_string(gi));
            const PICTURE sheet = read_pvr(read_text(dir.file("ldr/sprites/ldr_sheet_" + std::to_string(2 * level + gi) + ".pvr")));
            const PICTURE exact = read_pvr(read_text(dir.file("textures/" + tableart::playfield_combination(level, gi, false))));
            ASSERT_EQ(sheet.format_high, 0x00050605u) << "not 16-bit RGB";
            ASSERT_EQ(exact.format_high, 0x00080808u);
            ASSERT_FALSE(sheet.rgb.empty());
            ASSERT_FALSE(exact.rgb.empty());
            ASSERT_EQ(sheet.height, exact.height);
            ASSERT_LE(exact.width, sheet.width);
            const int x0 = (sheet.width - exact.width) / 2;
            const auto at = [](const PICTURE& p, int x, int y, int c) { return p.rgb[(std::size_t(y) * p.width + x) * 3 + c]; };
            double shift = 0, block_error = 0;
            int worst = 0, blocks = 0;
            for (int y = 0; y < exact.height; ++y) {
                for (int x = 0; x < exact.width; ++x) {
                    for (int c = 0; c < 3; ++c) {
                        const int d = at(sheet, x0 + x, y, c) - at(exact, x, y, c);
                        worst = std::max(worst, std::abs(d));
                        shift += d;
                    }
                }
            }
            shift /= 3.0 * exact.width * exact.height;
            // Blocks of the dither's 4 by 4 pattern on the sheet.
            for (int by = 0; by + 4 <= exact.height; by += 4) {
                for (int bx = (4 - x0 % 4) % 4; bx + 4 <= exact.width; bx += 4) {
                    for (int c = 0; c < 3; ++c) {
                        int sum = 0;
                        for (int y = by; y < by + 4; ++y)
                            for (int x = bx; x < bx + 4; ++x) sum += at(sheet, x0 + x, y, c) - at(exact, x, y, c);
                        block_error += std::abs(sum) / 16.0;
                        ++blocks;
                    }
                }
            }
            EXPECT_LE(worst, 9) << "a texel further than a 16-bit step from its value";
            EXPECT_LT(std::fabs(shift), 0.5) << "the picture's level moved";
            EXPECT_LT(block_error / blocks, 1.0) << "the 16-bit steps are not dithered away";
        }
    }
}

}  // namespace

namespace {

// A mistake in the artwork's source names its line and is never drawn.
// The drop targets, the jets and the slingshots' rubbers come out of the table into frames of their
// own: up and down, at rest and fired. A target drawn into the table too would still be seen
// standing when it has dropped. The right jet, whose own picture the game hides in the low and
// medium views, stays in the table for those views only.
TEST(TableArtMovingParts, TargetsAndJetsHaveFramesAndLeaveTheTable) {
    const tableart::SCENE& scene = table_scene();
    auto part_of = [&](int type) -> const tableart::MOVING_PART* {
        const tableart::MOVING_PART* found = nullptr;
        for (const tableart::MOVING_PART& p : scene.moving_parts)
            if (p.type == type) {
                EXPECT_EQ(found, nullptr) << "type " << type << " twice";
                found = &p;
            }
        return found;
    };
    for (int type : {5, 6, 7, 8, 9, 10, 2, 3, 4, 0, 1}) {
        const tableart::MOVING_PART* part = part_of(type);
        ASSERT_NE(part, nullptr) << "type " << type;
        EXPECT_EQ(part->frames.size(), 2u) << "type " << type;
    }
    auto materials_at = [&](double x, double y) {
        const int k = tableart::SCENE::CELLS_PER_PIXEL;
        std::set<int> found;
        for (const tableart::SLAB& s : scene.cell(int((x - tableart::SCENE::X0) * k), int((y - tableart::SCENE::Y0) * k)))
            found.insert(s.material);
        return found;
    };
    for (const auto& at : {std::pair{103.0, 358.0}, std::pair{103.0, 388.0}, std::pair{176.0, 395.0}})
        EXPECT_EQ(materials_at(at.first, at.second).count(tableart::MAT_TARGET), 0u) << at.first << "," << at.second;
    EXPECT_EQ(materials_at(210, 495).count(tableart::MAT_JET_CAP), 0u);
    EXPECT_EQ(materials_at(225, 441).count(tableart::MAT_JET_CAP), 0u);
    EXPECT_EQ(materials_at(266, 482).count(tableart::MAT_JET_CAP), 0u);
    EXPECT_EQ(materials_at(89, 180).count(tableart::MAT_RUBBER), 0u);  // the left sling's rubber
    // The game draws the targets, the slings and two jets whatever the setting for fewer moving
    // objects; the right jet it then leaves to the table's picture, where it stands at rest.
    for (int type : {5, 6, 7, 8, 9, 10, 2, 4, 0, 1}) EXPECT_FALSE(part_of(type)->at_rest_in_table) << "type " << type;
    EXPECT_TRUE(part_of(3)->at_rest_in_table);

    // The machine's first target (device 0) is the one its walls lose with the bank's second bit: M.
    const tableart::MOVING_PART& m = *part_of(5);
    const int k = tableart::SCENE::CELLS_PER_PIXEL;
    ASSERT_NE(m.frames[0].at(int((85 - tableart::SCENE::X0) * k), int((358 - tableart::SCENE::Y0) * k)), nullptr);
    EXPECT_EQ(m.frames[0].at(int((85 - tableart::SCENE::X0) * k), int((373 - tableart::SCENE::Y0) * k)), nullptr);

    // Drawn, the dropped target shows far less than the standing one.
    tableart::RENDER_OPTIONS options;
    options.height = 200;
    options.supersample = 1;
    tableart::FLIPPER_FRAMES frames;
    tableart::render_moving_part(scene, *tableart::find_view("low"), options, m, {{tableart::LIGHT_AMBIENT, 0}}, frames);
    ASSERT_EQ(frames.coverage.size(), 2u);
    double up = 0, down = 0;
    for (float c : frames.coverage[0]) up += c;
    for (float c : frames.coverage[1]) down += c;
    EXPECT_GT(up, 4.0);
    EXPECT_LT(down * 2.0, up);
}

// The spinner's flap and the high diverter move in frames of their own: every frame has a shape,
// no two neighbouring frames are the same shape (a frame copied by mistake would freeze the part),
// and the diverter's rail at rest is no longer drawn into the table.
TEST(TableArtMovingParts, SpinnerAndHighDiverterMove) {
    const tableart::SCENE& scene = table_scene();
    auto part_of = [&](int type) -> const tableart::MOVING_PART* {
        for (const tableart::MOVING_PART& p : scene.moving_parts)
            if (p.type == type) return &p;
        return nullptr;
    };
    auto same = [](const tableart::MOVING_PART_FRAME& a, const tableart::MOVING_PART_FRAME& b) {
        if (a.cx0 != b.cx0 || a.cy0 != b.cy0 || a.nx != b.nx || a.ny != b.ny) return false;
        for (std::size_t i = 0; i < a.cells.size(); ++i)
            for (int s = 0; s < 2; ++s)
                if (a.cells[i][std::size_t(s)].material != b.cells[i][std::size_t(s)].material ||
                    a.cells[i][std::size_t(s)].z0 != b.cells[i][std::size_t(s)].z0 ||
                    a.cells[i][std::size_t(s)].z1 != b.cells[i][std::size_t(s)].z1)
                    return false;
        return true;
    };
    const struct {
        int type;
        std::size_t frames;
    } cases[] = {{45, 8}, {19, 2}};
    for (const auto& c : cases) {
        const tableart::MOVING_PART* part = part_of(c.type);
        ASSERT_NE(part, nullptr) << "type " << c.type;
        ASSERT_EQ(part->frames.size(), c.frames) << "type " << c.type;
        for (std::size_t f = 0; f < part->frames.size(); ++f) {
            EXPECT_GT(part->frames[f].nx, 0) << "type " << c.type << " frame " << f;
            EXPECT_FALSE(same(part->frames[f], part->frames[(f + 1) % part->frames.size()])) << "type " << c.type << " frame " << f;
        }
    }
    // The spinner hangs straight down at rest (one row of cells) and lies flat a quarter turn on.
    const tableart::MOVING_PART& spinner = *part_of(45);
    EXPECT_LE(spinner.frames[0].ny, 2);
    EXPECT_GE(spinner.frames[2].ny, 10 * tableart::SCENE::CELLS_PER_PIXEL);

    const int k = tableart::SCENE::CELLS_PER_PIXEL;
    std::set<int> at_rest;
    for (const tableart::SLAB& s : scene.cell(int((272 - tableart::SCENE::X0) * k), int((575 - tableart::SCENE::Y0) * k)))
        at_rest.insert(s.material);
    EXPECT_EQ(at_rest.count(tableart::MAT_METAL), 0u);
    const tableart::MOVING_PART& diverter = *part_of(19);
    EXPECT_NE(diverter.frames[0].at(int((272 - tableart::SCENE::X0) * k), int((575 - tableart::SCENE::Y0) * k)), nullptr);
}

TEST(TableArtSource, MistakesNameTheirLine) {
    struct CASE {
        const char* what;
        const char* text;
        const char* message;
    };
    const CASE cases[] = {
        {"unknown colour", "fill rect 0 0 1 1 mauve\n", "art:1: no colour \"mauve\""},
        {"bad number", "colour a #102030\nfill circle 1 x 3 a\n", "art:2: \"x\" is not a number"},
        {"lamp out of range", "insert 85 circle 0 0 4 #ffffff\n", "art:1: a lamp is 0..84"},
        {"lamp without a place", "insert 84 circle 0 0 4 #ffffff\n", "art:1: lamp 84 has no place"},
        {"words left over", "gi 1 2 3 4\n", "art:1: unexpected words"},
        {"unquoted text", "text 1 2 3 0 #ffffff TITLE\n", "art:1: text must be quoted"},
        {"missing material", "colour a #102030\n", "the material \"playfield\" is missing"},
    };
    for (const CASE& c : cases) {
        tableart::ARTWORK art;
        std::string error;
        EXPECT_FALSE(tableart::parse_artwork(c.text, "art", art, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace

namespace {

// Walls drawn from the slab grid follow their true outline inside each cell (a diagonal guide
// is a straight edge, not the cells' steps): a ray straight down meets a wall exactly where the
// point lies inside the thickened line, to the outline's stored precision, and meets its side
// with the outline's own direction.
TEST(TableArtEdges, WallsFollowTheirOutlineInsideACell) {
    tablec::Shape line;
    line.kind = tablec::Shape::LINE;
    line.points = {{10.0, 10.0}, {40.0, 27.0}};  // a shallow diagonal: the worst steps
    const double half_width = 1.5;
    const double k = tableart::SCENE::CELLS_PER_PIXEL, cell = 1.0 / k;
    auto truth = [&](double x, double y) {
        const double dx = 30.0, dy = 17.0, len2 = dx * dx + dy * dy;
        const double t = std::clamp(((x - 10.0) * dx + (y - 10.0) * dy) / len2, 0.0, 1.0);
        return std::hypot(10.0 + t * dx - x, 10.0 + t * dy - y) - half_width;
    };
    int checked = 0, partial_cells = 0;
    for (int cy = int(14 * k); cy < int(22 * k); ++cy) {
        for (int cx = int(20 * k); cx < int(28 * k); ++cx) {
            const double ccx = (cx + 0.5) * cell, ccy = (cy + 0.5) * cell;
            const tableart::EDGE e = tableart::outline_edge(line, half_width, ccx, ccy);
            if (e.d > cell * 0.7072) continue;  // the outline cannot reach this cell
            tableart::SLAB slab{0.0f, 6.0f, tableart::MAT_METAL};
            tableart::set_edge(slab, e);
            if (std::fabs(e.d) < cell * 0.7072) ++partial_cells;
            for (int sy = 0; sy < 8; ++sy) {
                for (int sx = 0; sx < 8; ++sx) {
                    const double x = cx * cell + (sx + 0.5) * cell / 8, y = cy * cell + (sy + 0.5) * cell / 8;
                    const double d = truth(x, y);
                    if (std::fabs(d) < 1.0 / 32.0) continue;  // on the outline: either answer
                    double t = 0;
                    bool side = false, edge = false;
                    const bool hit = tableart::slab_span(slab, {x, y, 20.0}, {0, 0, -1}, ccx, ccy, 0.0, 100.0, t, side, edge);
                    EXPECT_EQ(hit, d < 0) << "at " << x << "," << y << " (" << d << " px from the outline)";
                    if (hit) {
                        EXPECT_NEAR(t, 14.0, 1e-9) << "the top, at its height";
                    }
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(partial_cells, 20);
    EXPECT_GT(checked, 1000);

    // A level ray towards the wall's face meets the face where the line is, facing back at it.
    const double mx = 25.0, my = 18.5;  // on the centre line
    const double nx = -17.0 / std::hypot(30.0, 17.0), ny = 30.0 / std::hypot(30.0, 17.0);  // the face's normal (+y side)
    const double fx = mx + nx * half_width, fy = my + ny * half_width;  // a point on the face
    const tableart::VEC3 o{fx + nx * 0.2, fy + ny * 0.2, 3.0}, d{-nx, -ny, 0.0};
    const double ccx = (std::floor(fx * k) + 0.5) * cell, ccy = (std::floor(fy * k) + 0.5) * cell;
    tableart::SLAB slab{0.0f, 6.0f, tableart::MAT_METAL};
    tableart::set_edge(slab, tableart::outline_edge(line, half_width, ccx, ccy));
    double t = 0;
    bool side = false, edge = false;
    ASSERT_TRUE(tableart::slab_span(slab, o, d, ccx, ccy, 0.0, 0.5, t, side, edge));
    EXPECT_TRUE(side && edge);
    EXPECT_NEAR(t, 0.2, 1.0 / 32.0);
    EXPECT_NEAR(slab.edge_nx / 127.0, nx, 0.02);
    EXPECT_NEAR(slab.edge_ny / 127.0, ny, 0.02);
}

// A jet cap's printed star: its five points (one up the table) are covered, the notches between
// them and the rim are not.
TEST(TableArtDecals, StarHasFivePoints) {
    for (int point = 0; point < 5; ++point) {
        const double up = M_PI / 2 + point * 2 * M_PI / 5;
        EXPECT_EQ(tableart::star_coverage(0.55, up, 0.62, 0.27, 0.01), 1.0) << "point " << point;
        EXPECT_EQ(tableart::star_coverage(0.45, up + M_PI / 5, 0.62, 0.27, 0.01), 0.0) << "notch " << point;
        EXPECT_EQ(tableart::star_coverage(0.70, up, 0.62, 0.27, 0.01), 0.0) << "past point " << point;
    }
    EXPECT_EQ(tableart::star_coverage(0.0, 0.0, 0.62, 0.27, 0.01), 1.0);
}

}  // namespace

namespace {

// Each drop target's sticker is on the face that looks at its switch (the side the ball hits)
// and carries its own letter; a face printed on a side or the back would never be seen in play.
TEST(TableArtDecals, DropTargetLettersFaceTheirSwitches) {
    const tableart::SCENE& scene = table_scene();
    struct CASE {
        char letter;
        double zone_x, zone_y;  // the switch zone's middle
        double depth;           // the target's thickness behind its face, where its top print sits
    };
    const CASE cases[] = {{'M', 95, 358, 6.0},         {'A', 95, 373.5, 6.0},      {'G', 95, 388.5, 6.0},
                          {'N', 158.5, 405.5, 7.07}, {'E', 168, 393.5, 7.07}, {'T', 178, 382.5, 7.07}};
    for (const CASE& c : cases) {
        const tableart::DECAL* found = nullptr;
        for (const tableart::DECAL& d : scene.decals)
            if (d.kind == tableart::DECAL::LETTER && d.letter == c.letter) {
                EXPECT_EQ(found, nullptr) << c.letter << " twice";
                found = &d;
            }
        ASSERT_NE(found, nullptr) << c.letter;
        const double zx = c.zone_x - found->x, zy = c.zone_y - found->y, zl = std::hypot(zx, zy);
        EXPECT_GT((found->nx * zx + found->ny * zy) / zl, 0.7) << c.letter << " faces away from its switch";
        EXPECT_LT(zl, 10.0) << c.letter << " is not beside its switch";
        EXPECT_GT(found->size, 2.5) << c.letter;
        EXPECT_NEAR(found->depth, c.depth, 0.05) << c.letter;
    }
    // A slab of each standing target names its decal.
    int named = 0;
    for (const tableart::MOVING_PART& p : scene.moving_parts) {
        if (p.type < 5 || p.type > 10) continue;
        bool has = false;
        for (const auto& cell : p.frames[0].cells)
            for (const tableart::SLAB& s : cell)
                has = has || (s.material == tableart::MAT_TARGET && tableart::decal_of(s.tint) >= 0);
        named += has;
    }
    EXPECT_EQ(named, 6);
}

}  // namespace

namespace {

const std::string kArtFont = std::string(QUORVEX_SOURCE_DIR) + "/assets/fonts/Oswald-Regular.ttf";

}  // namespace

TEST(TableArtBackglass, PaintingDependsOnlyOnItsSizeAndFont) {
    // Painted twice at once on two threads and once alone: the same pixels each time.
    tableart::BACKGLASS_PAINTING a, b;
    std::thread other([&] { b = tableart::paint_backglass_art(320, 240, kArtFont); });
    a = tableart::paint_backglass_art(320, 240, kArtFont);
    other.join();
    const tableart::BACKGLASS_PAINTING c = tableart::paint_backglass_art(320, 240, kArtFont);
    ASSERT_EQ(a.rgba.size(), std::size_t(320 * 240 * 4));
    EXPECT_TRUE(a.rgba == b.rgba && a.lit == b.lit);
    EXPECT_TRUE(a.rgba == c.rgba && a.lit == c.lit);
}

TEST(TableArtBackglass, LetteringLightsTheGlassAndAMissingFontLeavesItOut) {
    tableart::BACKGLASS_ART_OPTIONS logo;
    logo.scene = logo.frame = false;
    logo.transparent = true;
    const auto opaque_pixels = [](const tableart::BACKGLASS_PAINTING& p) {
        int n = 0;
        for (std::size_t i = 3; i < p.rgba.size(); i += 4) n += p.rgba[i] > 0.5f ? 1 : 0;
        return n;
    };
    const tableart::BACKGLASS_PAINTING words = tableart::paint_backglass_art(400, 150, kArtFont, logo);
    const tableart::BACKGLASS_PAINTING none = tableart::paint_backglass_art(400, 150, "/nonexistent/font.ttf", logo);
    EXPECT_GT(opaque_pixels(words), 400 * 150 / 10);
    EXPECT_EQ(opaque_pixels(none), 0);
    ASSERT_EQ(none.rgba.size(), words.rgba.size());
    // Nothing outside the picture: the lettering fits its box.
    for (int y = 0; y < 150; ++y) {
        EXPECT_LT(words.rgba[(std::size_t(y) * 400 + 0) * 4 + 3], 0.5f);
        EXPECT_LT(words.rgba[(std::size_t(y) * 400 + 399) * 4 + 3], 0.5f);
    }
}

namespace {

// A wire is round: a ray meets its body at the circle's height, its rounded ends past its ends,
// and nothing beyond its radius or behind the ray's origin.
TEST(TableArtWires, RaysMeetARoundWire) {
    const tableart::WIRE wire{{0, 0, 10}, {20, 0, 10}, 1.0f};
    struct CASE {
        const char* name;
        tableart::VEC3 o, d;
        bool hit;
        double t;
    };
    const double down = 20.0;
    const CASE cases[] = {
        {"on the axis", {10, 0, down}, {0, 0, -1}, true, down - 10 - 1},
        {"off the axis", {10, 0.6, down}, {0, 0, -1}, true, down - 10 - 0.8},
        {"just past the radius", {10, 1.01, down}, {0, 0, -1}, false, 0},
        {"the rounded end", {20.6, 0, down}, {0, 0, -1}, true, down - 10 - 0.8},
        {"past the end", {21.01, 0, down}, {0, 0, -1}, false, 0},
        {"along the axis into an end", {-5, 0, 10}, {1, 0, 0}, true, 4},
        {"behind the origin", {10, 0, 5}, {0, 0, -1}, false, 0},
        {"from the side", {10, -5, 10}, {0, 1, 0}, true, 4},
    };
    for (const CASE& c : cases) {
        double t = 0;
        EXPECT_EQ(tableart::wire_span(wire, c.o, c.d, 1e9, t), c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-9) << c.name;
        }
    }
    double t = 0;
    EXPECT_FALSE(tableart::wire_span(wire, {10, 0, down}, {0, 0, -1}, down - 11.5, t)) << "beyond t_max";
}

// The wireform is round chromed wires: two along each side, a bottom wire a little way in, all
// continuous and rising smoothly; hoops tie the sides together now and then, not rung after rung.
// The clear ramps' rails are wires too, and the slingshots' rubber rings run round their bodies,
// but not along the side the kicker moves (it has pictures of its own).
TEST(TableArtWires, WireformRailsAndRubberRings) {
    const tableart::SCENE& scene = table_scene();
    auto near = [](double a, double b, double tolerance = 0.01) { return std::fabs(a - b) < tolerance; };
    // The right side of the wireform's long straight, from (276.8, 398.3) up to (243.2, 588.9).
    auto on_straight = [](double x, double y) {
        constexpr double X0 = 276.8, Y0 = 398.3, X1 = 243.2, Y1 = 588.9;
        const double dx = X1 - X0, dy = Y1 - Y0;
        return y >= Y0 && y <= Y1 && std::fabs((x - X0) * dy - (y - Y0) * dx) / std::hypot(dx, dy) < 0.01;
    };
    std::vector<const tableart::WIRE*> side;
    std::vector<double> hoops;
    for (const tableart::WIRE& w : scene.wires) {
        if (w.material != tableart::MAT_METAL || (w.tint & tableart::TINT_WIRE) == 0) continue;
        if (!on_straight(w.a.x, w.a.y) || !on_straight(w.b.x, w.b.y)) continue;
        if (w.b.y > w.a.y + 0.5) side.push_back(&w);
        // A hoop's upright at the right side, from under the way to the top wire.
        if (near(w.a.x, w.b.x) && near(w.a.y, w.b.y) && std::fabs(w.b.z - w.a.z) > 5.0) hoops.push_back(w.a.y);
    }
    ASSERT_GT(side.size(), 100u);
    std::sort(side.begin(), side.end(), [](const tableart::WIRE* a, const tableart::WIRE* b) {
        return a->a.z != b->a.z && std::fabs(a->a.y - b->a.y) < 0.01 ? a->a.z < b->a.z : a->a.y < b->a.y;
    });
    // Each wire's end is the next one's start: followed, they reach along the straight twice.
    int joined = 0, steep = 0;
    for (const tableart::WIRE* w : side) {
        for (const tableart::WIRE* next : side) {
            if (near(next->a.y, w->b.y) && near(next->a.z, w->b.z)) {
                ++joined;
                // Rising smoothly: the next piece's slope is nearly this one's.
                const double s0 = (w->b.z - w->a.z) / (w->b.y - w->a.y), s1 = (next->b.z - next->a.z) / (next->b.y - next->a.y);
                steep += std::fabs(s1 - s0) > 0.1;
                break;
            }
        }
    }
    EXPECT_GE(joined + 4, int(side.size())) << "the side's wires break off";
    EXPECT_EQ(steep, 0) << "the side's wires step";
    ASSERT_GE(hoops.size(), 4u);  // one every 40 px along the way
    std::sort(hoops.begin(), hoops.end());
    for (std::size_t i = 1; i < hoops.size(); ++i) EXPECT_GT(hoops[i] - hoops[i - 1], 20.0) << "hoops at " << hoops[i];

    // The left ramp's outer wall (x 9 to 11) carries a rail, 9.1 above its floor (level at 20 there).
    int rail = 0;
    for (const tableart::WIRE& w : scene.wires)
        if ((w.tint & tableart::TINT_RAIL) != 0 && w.a.x < 12 && w.a.y > 430 && w.a.y < 500 && near(w.a.z, 29.1, 0.5)) ++rail;
    EXPECT_GT(rail, 40);

    // The left slingshot: rubber along its outer side (x 70), none along its kicker (76,214)-(102,146).
    int outer = 0, kicker = 0;
    for (const tableart::WIRE& w : scene.wires) {
        if (w.material != tableart::MAT_RUBBER) continue;
        const double mx = (w.a.x + w.b.x) * 0.5, my = (w.a.y + w.b.y) * 0.5;
        if (near(mx, 70.6, 0.2) && my > 160 && my < 210) ++outer;
        const double along = ((mx - 76) * 26 - (my - 214) * 68) / (26.0 * 26 + 68.0 * 68);
        const double across = std::hypot(76 + 26 * along - mx, 214 - 68 * along - my);
        if (along > 0.1 && along < 0.9 && across < 2.5) ++kicker;
    }
    EXPECT_GT(outer, 0);
    EXPECT_EQ(kicker, 0);
}

}  // namespace

namespace {

double luminance(const tableart::COLOUR& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// The rollover wires on the playfield: parts made of nothing but the thin wire of a rollover loop.
std::vector<const tableart::MOVING_PART*> playfield_rollovers(const tableart::SCENE& scene) {
    std::vector<const tableart::MOVING_PART*> found;
    for (const tableart::MOVING_PART& part : scene.moving_parts) {
        if (part.frames.empty() || part.frames[0].wires.empty() || part.z_low > 0.0f) continue;
        bool loop = true;
        for (const tableart::WIRE& w : part.frames[0].wires) loop = loop && std::fabs(w.radius - 0.42f) < 1e-3f;
        for (const auto& cell : part.frames[0].cells)
            for (const tableart::SLAB& s : cell) loop = loop && s.material == tableart::MAT_NONE;
        if (loop) found.push_back(&part);
    }
    return found;
}

// A rollover wire on the playfield stands in a slot cut round it: its loop clear of the slot's
// edge, every slot holding a wire, and the slot dark in the picture against the playfield beside
// it, in the views that show the wire.
TEST(TableArtMaterials, PlayfieldRolloversStandInDarkSlots) {
    const tableart::SCENE& scene = table_scene();
    const std::vector<const tableart::MOVING_PART*> rollovers = playfield_rollovers(scene);
    ASSERT_GE(rollovers.size(), 8u);
    ASSERT_FALSE(scene.slots.empty());
    std::vector<int> held(scene.slots.size(), 0);
    for (const tableart::MOVING_PART* part : rollovers) {
        for (const tableart::MOVING_PART_FRAME& frame : part->frames) {
            for (const tableart::WIRE& w : frame.wires) {
                for (const tableart::VEC3 p : {w.a, w.b}) {
                    double inside = 1e9;
                    std::size_t which = 0;
                    for (std::size_t i = 0; i < scene.slots.size(); ++i) {
                        const double d = scene.slots[i].distance(p.x, p.y) + w.radius;
                        if (d < inside) inside = d, which = i;
                    }
                    EXPECT_LE(inside, 0.0) << "a rollover wire at " << p.x << "," << p.y << " meets its slot's edge";
                    ++held[which];
                }
            }
        }
    }
    for (std::size_t i = 0; i < held.size(); ++i) EXPECT_GT(held[i], 0) << "slot " << i << " holds no wire";

    const tableart::VIEW& view = *tableart::find_view("low");
    tableart::RENDER_OPTIONS options;
    options.height = 720;
    options.supersample = 1;
    tableart::VIEW_RENDER r;
    {
        // The slots alone: the table without the wires that stand in them at rest.
        tableart::SCENE without_wires = scene;
        for (tableart::MOVING_PART& part : without_wires.moving_parts) part.at_rest_in_table = false;
        without_wires.view = view.index;
        tableart::render_view(without_wires, view, options, r);
    }
    // Lit as the game shows it at rest: the ambient light and the GI; only where the camera sees
    // the playfield there (not a ramp or a wall in front).
    auto at = [&](double x, double y, bool* seen = nullptr) {
        double px = 0, py = 0;
        const tableart::VEC3 world = tableart::to_world({x, y, 0});
        EXPECT_TRUE(tableart::project_to_picture(view, r.width, r.height, r.screen_height, world, &px, &py));
        const int ix = std::clamp(int(px), 0, r.width - 1), iy = std::clamp(int(py), 0, r.height - 1);
        if (seen != nullptr) {
            const double distance = std::sqrt(tableart::dot(world - view.eye, world - view.eye));
            *seen = std::fabs(r.depth[std::size_t(iy) * r.width + ix] - distance) < 0.01;
        }
        const tableart::COLOUR c = r.groups[tableart::LIGHT_AMBIENT].at(ix, iy) + r.groups[tableart::LIGHT_GI].at(ix, iy);
        return double(std::max({c.r, c.g, c.b}));  // the playfield is deep blue: its brightest channel
    };
    int seen_slots = 0, left_out = 0;
    for (const tableart::SLOT& slot : scene.slots) {
        const double x = (slot.x0 + slot.x1) / 2, y = (slot.y0 + slot.y1) / 2;
        bool seen = false, beside_seen[2] = {};
        const double inside = at(x, y, &seen);
        const double beside = std::max(at(x - slot.half_width - 2, y, &beside_seen[0]), at(x + slot.half_width + 2, y, &beside_seen[1]));
        // Nothing over it (a clear ramp's foot lies over one).
        const int k = tableart::SCENE::CELLS_PER_PIXEL;
        bool open = true;
        for (const tableart::SLAB& above : scene.cell(int((x - tableart::SCENE::X0) * k), int((y - tableart::SCENE::Y0) * k)))
            open = open && (above.material == tableart::MAT_NONE || above.z1 <= 0.0f);
        if (!open || !seen || !beside_seen[0] || !beside_seen[1]) continue;
        if (slot.shown_in_view(view.index)) {
            ++seen_slots;
            EXPECT_LT(inside, 0.4 * beside) << "the slot at " << x << "," << y;
        } else {
            // The game leaves this wire out of the view: no empty slot where it would stand.
            ++left_out;
            EXPECT_GT(inside, 0.7 * beside) << "an empty slot at " << x << "," << y;
        }
    }
    EXPECT_GE(seen_slots, 4);
    EXPECT_EQ(left_out, 1);  // the left outlane's lower switch
}

// A PNG file as RGBA bytes, rows top first.
bool read_png(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) return false;
    width = int(image.width), height = int(image.height);
    return true;
}

// The review pictures show a view as the game does: the rollover the game leaves out of the low
// view is not laid over its picture, and those it shows are there.
TEST(TableArtReview, PicturesShowOnlyWhatTheGameShowsInTheView) {
    const tableart::SCENE& scene = table_scene();
    const tableart::VIEW& view = *tableart::find_view("low");
    quorvex_test::TempDir dir;
    tableart::PACK_OPTIONS options;
    options.render.height = 720;
    options.render.supersample = 1;
    options.render.threads = 2;
    options.pictures = dir.path();
    options.pictures_only = true;
    std::string error;
    ASSERT_TRUE(tableart::write_view_pack(scene, view, options, error)) << error;
    int w = 0, h = 0;
    std::vector<unsigned char> rgba;
    ASSERT_TRUE(read_png(dir.path() + "/low_lamps_off.png", w, h, rgba));
    int hs = 0, pw = 0;
    tableart::picture_size(view, options.render.height, &pw, &hs);
    ASSERT_EQ(pw, w);
    // Chrome over the deep blue playfield: pixels grey or white, not blue, round the wire at rest.
    auto chrome_pixels = [&](const tableart::MOVING_PART& part) {
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (const tableart::WIRE& wire : part.frames[0].wires) {
            for (const tableart::VEC3& p : {wire.a, wire.b}) {
                double px = 0, py = 0;
                if (!tableart::project_to_picture(view, w, h, hs, tableart::to_world(p), &px, &py)) continue;
                x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
            }
        }
        int chrome = 0;
        for (int y = std::max(0, int(y0) - 1); y <= std::min(h - 1, int(y1) + 1); ++y)
            for (int x = std::max(0, int(x0) - 1); x <= std::min(w - 1, int(x1) + 1); ++x) {
                const unsigned char* p = &rgba[(std::size_t(y) * w + x) * 4];
                chrome += std::min({p[0], p[1], p[2]}) > 140;
            }
        return chrome;
    };
    // A wire is a few pixels long; the playfield's printed stars are single pale dots.
    constexpr int kWire = 4;
    int hidden = 0, shown_with_chrome = 0;
    for (const tableart::MOVING_PART* part : playfield_rollovers(scene)) {
        if (object_shown_in_view(part->type, view.index)) {
            shown_with_chrome += chrome_pixels(*part) >= kWire;
        } else {
            ++hidden;
            EXPECT_LT(chrome_pixels(*part), kWire) << "type " << part->type << ", which the game leaves out of the view";
        }
    }
    EXPECT_EQ(hidden, 1);  // the left outlane's lower switch
    EXPECT_GE(shown_with_chrome, 4);
}

// Chrome mirrors a bright room above and a dark one below: a wire shows a bright streak where it
// faces the ceiling's reflection and goes dark towards its grazing edges, not one flat grey.
TEST(TableArtMaterials, ChromeWiresShowBrightStreaksAndDarkEdges) {
    const tableart::SCENE& scene = table_scene();
    const std::vector<const tableart::MOVING_PART*> rollovers = playfield_rollovers(scene);
    ASSERT_FALSE(rollovers.empty());
    tableart::RENDER_OPTIONS options;
    options.height = 1080;
    options.supersample = 2;
    for (const tableart::MOVING_PART* part : {rollovers.front(), rollovers.back()}) {
        tableart::FLIPPER_FRAMES frames;
        tableart::render_moving_part(scene, *tableart::find_view("low"), options, *part, {{tableart::LIGHT_AMBIENT, 0}}, frames);
        ASSERT_EQ(frames.lights.size(), 1u);
        double brightest = 0, darkest = 1e9;
        int covered = 0;
        for (std::size_t i = 0; i < frames.coverage[0].size(); ++i) {
            if (frames.coverage[0][i] < 0.99f) continue;
            ++covered;
            const double l = luminance(frames.lights[0][0].pixels[i]);
            brightest = std::max(brightest, l);
            darkest = std::min(darkest, l);
        }
        ASSERT_GT(covered, 4);
        EXPECT_GT(brightest, 0.6);
        EXPECT_LT(darkest, 0.15 * brightest);
    }
}

// Brushed streaks are drawn as fine as a picture's pixels can hold them and no finer: an octave
// whose streaks span 1.5 pixels or less is left out, one spanning 3 or more drawn in full.
TEST(TableArtMaterials, BrushedStreaksShowWherePixelsCanHoldThem) {
    auto spread = [](double per_pixel) {
        double sum = 0, squares = 0;
        const int n = 4000;
        for (int i = 0; i < n; ++i) {
            const double b = tableart::brushing(i * 0.013, 7.0, per_pixel);
            EXPECT_GE(b, 0.0);
            EXPECT_LE(b, 1.0);
            sum += b, squares += b * b;
        }
        return std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    };
    EXPECT_GT(spread(0.0), 0.12) << "streaks too faint to see";
    // The coarsest streaks (2.8 px) at exactly 1.5 pixels: nothing left, the mean everywhere.
    EXPECT_EQ(spread(2.8 / 1.5), 0.0);
    EXPECT_GT(spread(2.8 / 1.6), 0.0);
    // The finest (0.35 px) at exactly 3 pixels: every octave in full, as with no limit.
    for (double u : {0.0, 0.37, 5.2, 11.9}) {
        EXPECT_EQ(tableart::brushing(u, 3.0, 0.35 / 3.0), tableart::brushing(u, 3.0, 0.0));
    }
    bool differs = false;
    for (double u : {0.0, 0.37, 5.2, 11.9})
        differs = differs || tableart::brushing(u, 3.0, 0.35 / 2.9) != tableart::brushing(u, 3.0, 0.0);
    EXPECT_TRUE(differs);
}

}  // namespace
