// The table's sprites drawn through the sprite manager into render textures and read back:
// layer order, additive and reverse-subtract blending, multi-texture passes, multi-sprite index
// rebuilding, the sRGB and HDR targets and the engine sprite's brightness.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/settings/game_config.h"
#include "game/presentation/batch_sprite.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/sprite.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/texture_helpers.h"
#include "game/presentation/writers/table_art_writers.h"
#include "tests/engine/nodes/render_fixture.h"
#include "tests/support/TempDir.h"

namespace {

using render_test::describe;
using render_test::Pixel;
using table_art::BYTES;

// One entry per sheet in the pack: the sheet's file name without its extension, and the single
// colour that fills every pixel of it.
struct SHEET {
    const char* name;
    Pixel colour;
};
// The position of an entry here is its sheet number, because write_pack pushes the names in this
// order. "nowhere" is given a name but no file, so anything on it has a sheet that cannot load.
const SHEET kSheets[] = {{"blue", {0, 0, 255, 255}},      {"green", {0, 255, 0, 255}}, {"white", {255, 255, 255, 255}},
                         {"grey", {128, 128, 128, 255}}, {"black", {0, 0, 0, 255}},   {"nowhere", {0, 0, 0, 0}}};
// Sheet numbers for the quads in write_pack. They have to follow kSheets entry for entry, or a
// quad names the wrong colour.
enum SHEET_NUMBER { BLUE, GREEN, WHITE, GREY, BLACK, NOWHERE };

// Close enough: within the tolerance on every channel.
::testing::AssertionResult near(const Pixel& actual, const Pixel& expected, int tolerance = 2) {
    // Each channel is compared as an int so that the unsigned difference cannot wrap. For example,
    // 190 against 192 passes with the default tolerance of 2, and 189 fails.
    for (int c = 0; c < 4; ++c) {
        if (std::abs(int(actual[c]) - int(expected[c])) > tolerance) {
            return ::testing::AssertionFailure() << describe(actual) << " is not " << describe(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

// Each test gets its own data home, a pack written to a temporary folder, loaded sprite and sheet
// databases and a fresh engine sprite manager. TearDown takes these down in reverse order.
class PresentationRenderTest : public render_test::RenderTest {
protected:
    // data_home_ is built from data_.path(). This works because data_ is declared before
    // data_home_, and members are initialised in declaration order.
    PresentationRenderTest() : data_home_(data_.path()) {}

    void SetUp() override {
        RenderTest::SetUp();
        // The base class skips when it has no context. Nothing below is made, and TearDown returns
        // early on a null context_.
        if (IsSkipped()) return;
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        // The pack has to be on disk and on the search path before the two loads below.
        write_pack();
        q2d::CCFileUtils::sharedFileUtils()->addSearchPath(pack_.path());
        // The flip height is the 64-point window height that write_pack's quads are measured
        // against.
        sprite_database_set_flip_height(64);
        // The sheets are loaded before the sprites that name them.
        ASSERT_TRUE(sprite_database_load_spritesheets());
        ASSERT_TRUE(sprite_database_load());
        // The manager is created with 15 layers, 0 to 14. The tests use 14 as the back layer and
        // expect 15 and -1 to be refused.
        engine_sprite_manager_create(nullptr, 15);
        sprite_manager_create();
        manager = engine_sprite_manager_get();
        ASSERT_NE(manager, nullptr);
    }

    void TearDown() override {
        if (context_ == nullptr) return;
        // The nodes and sprites go first, while the manager still exists, because keep's deleter
        // removes each node from the manager before releasing it.
        nodes_.clear();
        sprites_.clear();
        engine_sprite_manager_release();
        sprite_manager_forget();
        sprite_database_unload();
        sprite_database_unload_spritesheets();
        // This undoes the sRGB setting that the sRGB test turns on, so it cannot carry over into
        // later tests.
        q2d::ccPVRSetsRGB(0);
        q2d::CCUserDefault::purgeSharedUserDefault();
        GAME_CONFIG::reset_process_state();
        RenderTest::TearDown();
        q2d::CCFileUtils::purgeFileUtils();
    }

    // Solid 4 by 4 sheets, and quads on them (the window is 64 points high, the flip height).
    void write_pack() {
        table_art::SPRITE_DATABASE_DESCRIPTION db;
        for (const SHEET& sheet : kSheets) {
            db.sheet_names.push_back(sheet.name);
            // The name is still pushed so that later sheet numbers stay aligned with kSheets. No
            // file is written, which is what makes the "nowhere" sheet fail to load later.
            if (std::string(sheet.name) == "nowhere") continue;
            BYTES pixels;
            // 16 pixels of 4 bytes each make the 64 bytes of a 4 by 4 RGBA8888 image.
            for (int i = 0; i < 16; ++i) pixels.insert(pixels.end(), sheet.colour.begin(), sheet.colour.end());
            const BYTES file = table_art::pvr3_file(table_art::PVR3_RGBA8888, 4, 4, {pixels}, false);
            ASSERT_TRUE(table_art::write_file(pack_.file(std::string(sheet.name) + ".pvr"), file));
        }
        // A quad covers x from left to left + width across the full 64-point height, on the given
        // sheet.
        auto quad = [&](const char* name, unsigned left, unsigned width, unsigned sheet) {
            db.sprites.push_back(table_art::quad_sprite(name, left, 0, width, 64, sheet));
        };
        quad("blue_left", 0, 32, BLUE);
        quad("green_right", 32, 32, GREEN);
        quad("grey_full", 0, 64, GREY);
        quad("white_left", 0, 32, WHITE);
        quad("white_right", 32, 32, WHITE);
        quad("black_full", 0, 64, BLACK);
        // The lamps cover x 0..16, 24..40 and 48..64, with gaps between them. The samples at x 8,
        // 32 and 56 each fall inside one lamp.
        quad("lamp_0", 0, 16, WHITE);
        quad("lamp_1", 24, 16, WHITE);
        quad("lamp_2", 48, 16, WHITE);
        quad("nowhere", 0, 64, NOWHERE);
        // Only the top 24 points are blue, so the picture has a distinct top and bottom for the
        // flip test.
        db.sprites.push_back(table_art::quad_sprite("blue_top", 0, 0, 64, 24, BLUE));
        table_art::SPRITE_DESCRIPTION empty = table_art::quad_sprite("empty", 0, 64, 64, 64, WHITE);
        // This leaves a frame that has vertices but no indices.
        empty.frames[0].indices.clear();
        db.sprites.push_back(empty);
        // 40000 vertices: two of them do not fit one node's 16-bit indices.
        table_art::SPRITE_DESCRIPTION big = table_art::quad_sprite("big", 0, 0, 64, 64, WHITE);
        // The vertex list is padded with copies of the first vertex up to 40000. Two of these plus
        // anything else pass the 65536 that 16-bit indices can address.
        big.frames[0].vertices.resize(40000, big.frames[0].vertices[0]);
        db.sprites.push_back(big);
        ASSERT_TRUE(table_art::write_sprite_database(pack_.path(), db));
    }

    // An unknown name gives -1. EXPECT is used rather than ASSERT, so the failure is reported and
    // the test goes on with the -1.
    int sprite(const char* name) {
        const int index = sprite_database_find_sprite(name);
        EXPECT_NE(index, -1) << name;
        return index;
    }

    // A batch sprite in the layer, drawing over what is behind it.
    BATCH_SPRITE* opaque_batch(const char* name, int layer) {
        auto* node = new BATCH_SPRITE(sprite(name), "");
        // ONE, ZERO blending replaces whatever lies behind, so a test reads back the sprite's own
        // colour unchanged.
        node->set_blend_func(GL_ONE, GL_ZERO);
        node->set_layer(layer);
        keep(node);
        return node;
    }

    // An engine sprite of a solid texture over the points from x0 to x1, the window's height.
    SPRITE* solid_sprite(const Pixel& colour, float x0, float x1, int layer) {
        // Each point of width becomes one texture column of 64 rows. For example, 16..48 gives a
        // 32 by 64 texture centred at x 32.
        const unsigned width = unsigned(x1 - x0);
        auto owned = std::make_unique<SPRITE>(texture(std::vector<Pixel>(width * 64, colour), width));
        // y 32 is the middle of the 64-point window, so the sprite spans its full height.
        owned->set_position((x0 + x1) / 2, 32);
        owned->get_engine_sprite()->set_blend_func(GL_ONE, GL_ZERO);
        owned->set_layer(layer);
        sprites_.push_back(std::move(owned));
        return sprites_.back().get();
    }

    template <typename NODE>
    void keep(NODE* node) {
        // A captureless lambda converts to the function-pointer deleter. It takes the node out of
        // the manager first and then drops the reference held here.
        nodes_.push_back(std::unique_ptr<q2d::CCNode, void (*)(q2d::CCNode*)>(node, [](q2d::CCNode* n) {
            ENGINE_SPRITE_MANAGER::remove_node(n);
            n->release();
        }));
    }

    // The manager is rendered as the only node, into a render texture that the pixel checks read
    // from.
    q2d::CCRenderTexture* draw() { return render({manager}); }

    ENGINE_SPRITE_MANAGER* manager = nullptr;
    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
    quorvex_test::TempDir pack_;
    std::vector<std::unique_ptr<q2d::CCNode, void (*)(q2d::CCNode*)>> nodes_;
    std::vector<std::unique_ptr<SPRITE>> sprites_;
};

TEST_F(PresentationRenderTest, LayersDrawBackToFrontEngineSpritesBeforeBatches) {
    // A higher layer number is further back. Layer 7 is drawn first and layer 5 last.
    opaque_batch("blue_left", 7);                      // x 0..32, behind
    solid_sprite(Pixel{255, 0, 0, 255}, 16, 48, 6);   // over the blue, under the green
    opaque_batch("green_right", 6);                    // x 32..64, after the red in the same layer
    solid_sprite(Pixel{255, 255, 255, 255}, 56, 64, 5);  // in front of everything

    // A node in a layer past the last is neither drawn nor kept.
    q2d::CCNode* outside = CC_SPRITE::create_with_texture(texture(std::vector<Pixel>(64 * 64, Pixel{9, 9, 9, 255}), 64));
    ASSERT_NE(outside, nullptr);
    // Both 15, past the last layer, and -1 are refused. The node is left without a parent.
    manager->add_sprite_node(outside, 15);
    manager->add_batch_node(outside, -1);
    EXPECT_EQ(outside->getParent(), nullptr);

    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    // Each x samples one region: 8 sees only blue, 24 sees red over blue, 40 sees green placed
    // after red, and 60 sees the white in front.
    EXPECT_EQ(pixel(target, 8, 32), (Pixel{0, 0, 255, 255})) << "layer 7 alone";
    EXPECT_EQ(pixel(target, 24, 32), (Pixel{255, 0, 0, 255})) << "layer 6 over layer 7";
    EXPECT_EQ(pixel(target, 40, 32), (Pixel{0, 255, 0, 255})) << "batch sprites after engine sprites";
    EXPECT_EQ(pixel(target, 60, 32), (Pixel{255, 255, 255, 255})) << "layer 5 in front";
}

TEST_F(PresentationRenderTest, AdditiveAndReverseSubtractBlending) {
    opaque_batch("grey_full", 7);
    auto* add = new BATCH_SPRITE(sprite("white_left"), "");  // starts additive
    keep(add);
    // On the 128 grey, a quarter of white added gives 128 + 64 = 192, and subtracted gives 128 -
    // 64 = 64.
    add->set_intensity(0.25f);
    auto* subtract = new BATCH_SPRITE(sprite("white_right"), "");
    keep(subtract);
    subtract->set_subtractive_blending();
    subtract->set_intensity(0.25f);
    EXPECT_TRUE(subtract->is_subtractive());
    EXPECT_FALSE(add->is_subtractive());

    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(near(pixel(target, 16, 32), Pixel{192, 192, 192, 255}));
    EXPECT_TRUE(near(pixel(target, 48, 32), Pixel{64, 64, 64, 255}));
}

TEST_F(PresentationRenderTest, FiveTexturesTakeTwoPassesTheSecondAdded) {
    auto* node = new MULTI_TEXTURE_BATCH_SPRITE(sprite("black_full"));
    keep(node);
    q2d::CCTexture2D* red = texture(std::vector<Pixel>(4, Pixel{255, 0, 0, 255}), 2);
    q2d::CCTexture2D* green = texture(std::vector<Pixel>(4, Pixel{0, 255, 0, 255}), 2);
    // With the sprite's own black sheet, these three reds make four textures, which fit one pass.
    // The zero-weight reds add nothing to the colour but still take a place.
    node->add_texture(red->getName(), 0.25f);
    node->add_texture(red->getName(), 0.0f);
    node->add_texture(red->getName(), 0.0f);
    EXPECT_EQ(node->get_pass_count(), 1);
    // A fifth texture starts a second pass.
    node->add_texture(green->getName(), 0.25f);  // the fifth
    EXPECT_EQ(node->get_pass_count(), 2);

    // The draw counter goes up by one per draw call, so a difference of 2 means one call for each
    // pass.
    const unsigned draws_before = q2d::g_uNumberOfDraws;
    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(q2d::g_uNumberOfDraws - draws_before, 2u);
    // A quarter of full red and of full green, as light adds: linear sums in the linear screen
    // modes, square roots of summed squares otherwise.
    const bool linear = GAME_CONFIG::is_linear_screen_mode(GAME_CONFIG::get_graphics_screen_mode());
    // Only the red texture adds red, and only the green adds green. In the linear modes 0.25 × 255
    // ≈ 64. Otherwise the quarter is taken on squared values: √0.25 × 255 ≈ 128.
    const unsigned char quarter = linear ? 64 : 128;
    EXPECT_TRUE(near(pixel(target, 32, 32), Pixel{quarter, quarter, 0, 255}));

    // Dropping the added textures brings the node back to a single pass.
    node->reset_textures();
    EXPECT_EQ(node->get_pass_count(), 1);
}

TEST_F(PresentationRenderTest, HidingAMultiSpriteRebuildsItsIndicesInSpriteOrder) {
    auto* node = new MULTI_SPRITE_BATCH_SPRITE();
    keep(node);
    node->set_blend_func(GL_ONE, GL_ZERO);
    // add_sprite returns the sprite's position in the node, and later calls use that position to
    // address it.
    EXPECT_EQ(node->add_sprite(sprite("lamp_0"), ""), 0);
    // Sharing is decided by sheet: the lamps are all on the white sheet, while grey_full is on the
    // grey one.
    EXPECT_TRUE(node->shares_sheet(sprite("lamp_2")));
    EXPECT_FALSE(node->shares_sheet(sprite("grey_full")));
    EXPECT_EQ(node->add_sprite(sprite("lamp_1"), ""), 1);
    EXPECT_EQ(node->add_sprite(sprite("lamp_2"), ""), 2);
    // build comes before the per-sprite intensity and the index counts below are used.
    node->build();
    node->set_intensity(2, 0.5f);
    // 3 quads × 6 indices = 18.
    EXPECT_EQ(node->get_current_index_count(), 18);

    node->hide_sprite(1);
    // After hiding, the indices are rebuilt for the two lamps still shown: 2 × 6 = 12.
    node->update_indices();
    EXPECT_EQ(node->get_current_index_count(), 12);
    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(pixel(target, 8, 32), (Pixel{255, 255, 255, 255}));
    // The hidden lamp leaves the cleared target's colour.
    EXPECT_EQ(pixel(target, 32, 32), (Pixel{0, 0, 0, 0})) << "the hidden lamp";
    // Intensity 0.5 on white, with replace blending, gives 128 in colour while alpha stays at 255.
    EXPECT_TRUE(near(pixel(target, 56, 32), Pixel{128, 128, 128, 255})) << "its own intensity";
    EXPECT_FALSE(node->is_sprite_visible(1));
    EXPECT_TRUE(node->is_sprite_visible(2));
}

TEST_F(PresentationRenderTest, AMultiSpriteNodeHoldsAHundred) {
    auto* node = new MULTI_SPRITE_BATCH_SPRITE();
    keep(node);
    // The loop fills the node exactly to MAX_SPRITES, which the next checks take to be 100.
    for (int i = 0; i < MULTI_SPRITE_BATCH_SPRITE::MAX_SPRITES; ++i) {
        ASSERT_EQ(node->add_sprite(sprite("lamp_0"), ""), i);
    }
    EXPECT_FALSE(node->has_room());
    // A full node refuses a sprite by returning INT_MAX in place of a position.
    EXPECT_EQ(node->add_sprite(sprite("lamp_1"), ""), INT_MAX);
    node->build();
    EXPECT_EQ(node->get_sprite_count(), 100);
    // 100 quads × 4 vertices = 400.
    EXPECT_EQ(node->get_vertex_count(), 400u);
}

TEST_F(PresentationRenderTest, FramesWithoutIndicesOrTexturesDrawNothing) {
    auto* empty = new BATCH_SPRITE(sprite("empty"), "");
    keep(empty);
    // Although its frame keeps the quad's four vertices, a frame without indices counts none.
    EXPECT_EQ(empty->get_vertex_count(), 0u);
    EXPECT_EQ(empty->get_frame_count(), 1);
    std::string log;
    BATCH_SPRITE* missing = nullptr;
    // The missing sheet is reported through the log while the sprite is built, and captured
    // collects that output.
    log = render_test::captured([&] { missing = new BATCH_SPRITE(sprite("nowhere"), ""); });
    keep(missing);
    EXPECT_NE(log.find("\"nowhere.pvr\" could not be loaded"), std::string::npos) << log;
    EXPECT_EQ(missing->texture_for(0, 0), nullptr);

    // Over a sprite the database lacks: no frames, every change ignored.
    BATCH_SPRITE_WRAPPER wrapper(-1);
    EXPECT_EQ(wrapper.get_frame_count(), 0);
    wrapper.set_frame(-1);
    wrapper.set_progress(0.5f);
    // An intensity of 0 hides the wrapper's batch sprite, and 1 shows it again.
    wrapper.set_intensity_and_visibility(0.0f);
    EXPECT_FALSE(wrapper.get_batch_sprite()->isVisible());
    wrapper.set_intensity_and_visibility(1.0f);
    EXPECT_TRUE(wrapper.get_batch_sprite()->isVisible());

    const unsigned draws_before = q2d::g_uNumberOfDraws;
    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    // Neither the empty frame nor the missing texture makes any draw call.
    EXPECT_EQ(q2d::g_uNumberOfDraws, draws_before);
    EXPECT_EQ(pixel(target, 32, 32), (Pixel{0, 0, 0, 0}));
}

TEST_F(PresentationRenderTest, BrightnessScalesColourButNotAlpha) {
    SPRITE* sprite = solid_sprite(Pixel{255, 255, 255, 255}, 0, 64, 6);
    sprite->get_engine_sprite()->set_colour(0.25f, 0.25f, 0.25f);
    sprite->set_opacity(0.5f);
    sprite->get_engine_sprite()->set_brightness(2.0f);
    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    // Colour 0.25 × brightness 2 = 0.5, which is 128. Opacity 0.5 gives alpha 128, which
    // brightness leaves alone. Replace blending stores both as they are.
    EXPECT_TRUE(near(pixel(target, 32, 32), Pixel{128, 128, 128, 128}));

    // A unit never added is not changed.
    CC_SPRITE* node = sprite->get_engine_sprite()->get_node();
    // Adding unit 1 gives the list one entry, named 7. Setting unit 2, which was never added,
    // leaves the list as it is, while setting unit 1 renames that entry.
    node->add_texture(1, 7);
    node->set_texture(2, 9);
    ASSERT_EQ(node->get_textures().size(), 1u);
    EXPECT_EQ(node->get_textures()[0].name, 7u);
    node->set_texture(1, 8);
    EXPECT_EQ(node->get_textures()[0].name, 8u);
}

TEST_F(PresentationRenderTest, SrgbTargetStoresHalfAsItsEncodedValue) {
    if (!q2d::CCConfiguration::sharedConfiguration()->supportssRGB()) GTEST_SKIP() << "no sRGB";
    q2d::ccPVRSetsRGB(1);
    // The target matches the 64 by 64 window that the pixel coordinates assume.
    ASSERT_TRUE(manager->create_render_target(ENGINE_SPRITE_MANAGER::RENDER_TARGET_SRGB, 64, 64));
    solid_sprite(Pixel{128, 128, 128, 255}, 0, 64, 6);
    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    // 128 / 255 in light is 188 / 255 on the sRGB curve.
    EXPECT_TRUE(near(pixel(target, 32, 32), Pixel{188, 188, 188, 255}));
    // A row two points from the edge is checked as well, to catch a shifted or flipped copy.
    EXPECT_TRUE(near(pixel(target, 32, 2), Pixel{188, 188, 188, 255})) << "not shifted or flipped away";
}

TEST_F(PresentationRenderTest, HdrTargetKeepsLightAboveOneAndPresentsInSrgb) {
    ASSERT_TRUE(manager->create_render_target(ENGINE_SPRITE_MANAGER::RENDER_TARGET_HDR, 64, 64));
    // 0.75 + 0.75 - 1.0 = 0.5: an 8-bit target would clip the sum at 1 and end at 0.
    solid_sprite(Pixel{191, 191, 191, 255}, 0, 64, 7);
    SPRITE* added = solid_sprite(Pixel{191, 191, 191, 255}, 0, 64, 6);
    added->set_additive_blending();
    auto* subtract = new BATCH_SPRITE(sprite("grey_full"), "");
    keep(subtract);
    subtract->set_subtractive_blending();
    // The grey is 128 / 255. Scaling it by 255 / 128 subtracts a full 1.0, which takes the 1.5 sum
    // down to 0.5. That shows as about 188 once presented in sRGB.
    subtract->set_intensity(1.0f / (128.0f / 255.0f));
    subtract->set_layer(5);

    q2d::CCRenderTexture* target = draw();
    ASSERT_NE(target, nullptr);
    // The tolerance is widened to 3 for the rounding through a higher-range target and the sRGB
    // conversion.
    EXPECT_TRUE(near(pixel(target, 32, 32), Pixel{188, 188, 188, 255}, 3));
}

TEST_F(PresentationRenderTest, IndicesNeverWrapPastTheVertexLimit) {
    auto* node = new MULTI_SPRITE_BATCH_SPRITE();
    keep(node);
    node->add_sprite(sprite("big"), "");
    node->add_sprite(sprite("lamp_0"), "");
    // Together with the first big sprite, this one would pass the 16-bit index range. It is left
    // out but keeps position 2.
    node->add_sprite(sprite("big"), "");
    node->add_sprite(sprite("lamp_1"), "");
    const std::string log = render_test::captured([&] { node->build(); });
    EXPECT_NE(log.find("sprite " + std::to_string(sprite("big")) + " left out"), std::string::npos) << log;
    // One big sprite and two lamps: 40000 + 4 + 4.
    EXPECT_EQ(node->get_vertex_count(), 40008u);
    EXPECT_EQ(node->get_sprite_count(), 4) << "positions kept";
    EXPECT_EQ(node->get_frame_count(2), 0);
    // The kept big quad and the two lamps give 3 × 6 = 18 indices.
    EXPECT_EQ(node->get_current_index_count(), 18);
    // Every stored index has to lie below the vertex count. An index that wrapped past 65535 would
    // show up here.
    for (int s = 0; s < 4; ++s) {
        const auto* entry = node->get_sprite(s);
        for (const auto& frame : entry->frames) {
            for (unsigned short index : frame.indices) EXPECT_LT(index, node->get_vertex_count());
        }
    }
}

TEST_F(PresentationRenderTest, SpritesKeepTheirStateAndTheirPlaceInTheLists) {
    // Constructing a SPRITE registers it with the sprite manager, and its engine sprite starts out
    // in layer 6, before any position is set.
    auto owned = std::make_unique<SPRITE>(texture(std::vector<Pixel>(4, Pixel{1, 2, 3, 255}), 2));
    SPRITE* sprite = owned.get();
    ENGINE_SPRITE* engine = sprite->get_engine_sprite();
    CC_SPRITE* node = engine->get_node();
    EXPECT_TRUE(sprite_manager_get()->holds(sprite));
    EXPECT_TRUE(engine->is_registered());
    EXPECT_NE(node->getParent(), nullptr) << "in layer 6";
    EXPECT_EQ(node->getBlendFunc().src, unsigned(GL_SRC_ALPHA));
    EXPECT_EQ(node->getPosition().x, SPRITE::NOT_PLACED);

    sprite->hide();
    EXPECT_TRUE(sprite->is_hidden());
    EXPECT_FALSE(node->isVisible());
    sprite->show();
    EXPECT_TRUE(node->isVisible());
    q2d::CCNode* layer6 = node->getParent();
    // Changing the layer moves the node to another parent. The z order is set at that point.
    sprite->set_layer(4);
    EXPECT_NE(node->getParent(), layer6);
    EXPECT_EQ(node->getZOrder(), 0) << "an order set with the first layer change";
    sprite->set_additive_blending();
    EXPECT_EQ(node->getBlendFunc().dst, unsigned(GL_ONE));
    // Detaching takes the node off its parent and unregisters the engine sprite, while the SPRITE
    // object itself lives on.
    engine->detach();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_FALSE(engine->is_registered());

    // Destroying the SPRITE takes it out of the sprite manager's list.
    owned.reset();
    EXPECT_FALSE(sprite_manager_get()->holds(sprite));
}

// The back layer kept in a texture: the copy shown is the picture drawn, pixel for pixel; it
// stands until the owner says the picture changed, and is drawn again at once when it moves.
// The layers in front of it are drawn every frame.
TEST_F(PresentationRenderTest, ACachedBackLayerIsTheDrawnPictureUntilItOrItsPlaceChanges) {
    // The layer lies over the window as it was cleared: here the target's clear colour.
    q2d::ccGLClearColor(0, 0, 0, 0);
    // Layer 14 is the back layer that gets cached. The front sprite in layer 5 is drawn every
    // frame.
    BATCH_SPRITE* back = opaque_batch("blue_left", 14);
    SPRITE* front = solid_sprite(Pixel{255, 0, 0, 255}, 48, 64, 5);
    // The uncached picture is the reference that every cached copy must match pixel for pixel.
    const std::vector<Pixel> drawn = pixels(draw());

    manager->set_back_layer_cached(true);
    EXPECT_EQ(pixels(draw()), drawn) << "drawn into the texture and copied";
    EXPECT_EQ(pixels(draw()), drawn) << "copied";

    front->set_position(8, 32);
    q2d::CCRenderTexture* target = draw();
    EXPECT_EQ(pixel(target, 8, 32), (Pixel{255, 0, 0, 255})) << "the front layer moves every frame";
    EXPECT_EQ(pixel(target, 24, 32), (Pixel{0, 0, 255, 255}));
    // The front sprite has left x 56, so the cleared colour shows there.
    EXPECT_EQ(pixel(target, 56, 32), (Pixel{0, 0, 0, 0}));
    front->set_position(56, 32);

    // Hiding the back node changes nothing on screen until back_layer_changed is called.
    back->setVisible(false);
    EXPECT_EQ(pixel(draw(), 24, 32), (Pixel{0, 0, 255, 255})) << "the copy stands until it is said to change";
    manager->back_layer_changed();
    EXPECT_EQ(pixel(draw(), 24, 32), (Pixel{0, 0, 0, 0}));

    back->setVisible(true);
    manager->back_layer_changed();
    // Moving the manager by 16 points redraws the cache at the new place: the blue that covered
    // 0..32 now covers 16..48.
    manager->setPosition(q2d::CCPoint(16, 0));
    target = draw();
    EXPECT_EQ(pixel(target, 8, 32), (Pixel{0, 0, 0, 0})) << "drawn again where it moved to";
    EXPECT_EQ(pixel(target, 40, 32), (Pixel{0, 0, 255, 255}));
    manager->setPosition(q2d::CCPoint(0, 0));
    // Moving back to the origin restores the original picture.
    EXPECT_EQ(pixel(draw(), 40, 32), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixel(draw(), 8, 32), (Pixel{0, 0, 255, 255}));

    manager->set_back_layer_cached(false);
    EXPECT_FALSE(manager->is_back_layer_cached());
    // With caching off, the layer is drawn directly again.
    EXPECT_EQ(pixel(draw(), 8, 32), (Pixel{0, 0, 255, 255}));
}

// The texture holds the layer upside down and the copy turns it back: the picture keeps its top
// and bottom wherever the layer stands.
TEST_F(PresentationRenderTest, ACachedBackLayerKeepsItsTopAndBottom) {
    q2d::ccGLClearColor(0, 0, 0, 0);
    opaque_batch("blue_top", 14);
    // The check is repeated at three vertical offsets, and each starts with an uncached reference
    // drawn at that offset.
    for (float y : {0.0f, -8.0f, 8.0f}) {
        SCOPED_TRACE(y);
        manager->setPosition(q2d::CCPoint(0, y));
        manager->set_back_layer_cached(false);
        const std::vector<Pixel> drawn = pixels(draw());
        // The reference needs at least two different pixels. Otherwise an upside-down copy would
        // match just as well.
        EXPECT_NE(std::size_t(std::count(drawn.begin(), drawn.end(), drawn.front())), drawn.size())
            << "a picture with a top and a bottom";
        manager->set_back_layer_cached(true);
        EXPECT_EQ(pixels(draw()), drawn) << "drawn into the texture and copied";
        EXPECT_EQ(pixels(draw()), drawn) << "copied";
    }
}

TEST_F(PresentationRenderTest, BatchLayersAreInPixels) {
    // At a content scale of 2, update_layout has to run before the batch layers pick up their new
    // scale.
    director->setContentScaleFactor(2.0f);
    manager->update_layout();
    auto* node = new BATCH_SPRITE(sprite("lamp_1"), "");
    keep(node);
    ASSERT_NE(node->getParent(), nullptr);
    // The layer's scale of 1 / 2 lets the node positions be given in pixels.
    EXPECT_FLOAT_EQ(node->getParent()->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(node->getPosition().x, 32.0f) << "the sprite's centre, in pixels";
    EXPECT_FLOAT_EQ(node->getPosition().y, 32.0f);
    // The scale is put back so that later tests start at 1.
    director->setContentScaleFactor(1.0f);
}

TEST_F(PresentationRenderTest, BlankTexturesAndPixelUpdates) {
    q2d::CCTexture2D* blank = create_blank_texture(4, 2, q2d::kCCTexture2DPixelFormat_RGBA8888);
    ASSERT_NE(blank, nullptr);
    // The caller holds the only reference and releases it below.
    EXPECT_EQ(blank->retainCount(), 1u);
    const std::vector<unsigned char> red(4 * 2 * 4, 0);
    texture_update_pixels(blank, red.data(), 4, 2);
    // A width of 5 does not fit the 4-wide texture. The update is reported in the log as "does not
    // fit".
    const std::string log = render_test::captured([&] { texture_update_pixels(blank, red.data(), 5, 2); });
    EXPECT_NE(log.find("does not fit"), std::string::npos);
    blank->release();
    // A zero width gives no texture.
    EXPECT_EQ(create_blank_texture(0, 2, q2d::kCCTexture2DPixelFormat_RGBA8888), nullptr);
}

}  // namespace
