// The sprite database read back from files our writers make, the frame choice by progress and
// direction, and malformed packs refused with a log line and an empty database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/table_image_files.h"
#include "game/presentation/writers/table_art_writers.h"
#include "tests/support/TempDir.h"

namespace {

using table_art::BYTES;

// Runs the call while gtest captures standard output and returns what was printed. The loaders'
// refusal lines are searched for in that text.
std::string captured(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

// Stores value as four little-endian bytes starting at offset at. bytes.at() throws
// std::out_of_range instead of growing the buffer, so a damage step aimed past the end fails at
// once rather than writing nothing.
void put_u32_at(BYTES& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = std::uint8_t(value >> (8 * i));
}

// Reads four little-endian bytes back, the inverse of put_u32_at. For example, bytes 08 00 00 00
// give 8.
std::uint32_t u32_at(const BYTES& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= std::uint32_t(bytes.at(at + i)) << (8 * i);
    return value;
}

// Three sprites on two sheets: a plain quad, a lamp of two actions (three frames of two values
// and a looping pair) and a mirrored object of five directions with two frames each.
table_art::SPRITE_DATABASE_DESCRIPTION sample_database() {
    table_art::SPRITE_DATABASE_DESCRIPTION db;
    db.sheet_names = {"sheet_a", "sheet_b"};
    db.sheet_pixel_formats = {0, 0};
    db.sprites.push_back(table_art::quad_sprite("playfield", 100, 50, 20, 10, 0));

    table_art::SPRITE_DESCRIPTION lamp = table_art::quad_sprite("lamp_L1", 10, 20, 4, 4, 1);
    // The lamp's frames name positions 0 and 1 in this list, and the list maps them to database
    // sheets 1 and 0. The round trip checks that get_sheet(0) is 1.
    lamp.sheets = {1, 0};
    // The action fields read as first frame, direction count, frames per direction, mirrored and
    // wraps, which is how get_action and the direction test use them. The first action covers
    // frames 0 to 2, and the looping pair is frames 3 and 4.
    lamp.actions = {{0, 1, 3, false, false}, {3, 1, 2, false, true}};
    const table_art::SPRITE_FRAME quad = lamp.frames[0];
    lamp.frames.clear();
    for (int f = 0; f < 5; ++f) {
        table_art::SPRITE_FRAME frame = quad;
        // Values run 0, 0.25, 0.5, 0.75 and 1.0. Sheet positions alternate 0, 1, 0, 1, 0, so both
        // of the lamp's sheets are used.
        frame.value = 0.25f * float(f);
        frame.sheet = f % 2;
        lamp.frames.push_back(frame);
    }
    lamp.frames[2].indices.clear();  // an empty frame
    db.sprites.push_back(lamp);

    table_art::SPRITE_DESCRIPTION object = table_art::quad_sprite("flipper", 0, 0, 8, 8, 0);
    object.actions = {{0, 5, 2, true, false}};
    // Ten frames, because five directions take two frames each.
    object.frames.assign(10, quad);
    for (auto& frame : object.frames) frame.sheet = 0;
    db.sprites.push_back(object);
    return db;
}

class SpriteDatabaseTest : public ::testing::Test {
protected:
    // Builds the files in memory only. Each test writes them, after any damage, before loading.
    // The temp folder goes on the search path so the loaders find the files by bare name.
    void SetUp() override {
        files_ = table_art::sprite_database_files(sample_database());
        q2d::CCFileUtils::sharedFileUtils()->addSearchPath(dir_.path());
    }
    // Clears every piece of process-wide state a test may have set: the database, the sheets, the
    // flip height and the file utilities holding the search path. Without this, a later test would
    // see the previous one's data.
    void TearDown() override {
        sprite_database_unload();
        sprite_database_unload_spritesheets();
        sprite_database_set_flip_height(0);
        q2d::CCFileUtils::purgeFileUtils();
    }

    // On an unknown name it records a failure but returns the first file so the test can carry on.
    // named() below throws instead.
    BYTES& file(const std::string& name) {
        for (auto& named : files_) {
            if (named.name == name) return named.bytes;
        }
        ADD_FAILURE() << "no file " << name;
        return files_.front().bytes;
    }
    void write_all() {
        for (const auto& named : files_) ASSERT_TRUE(table_art::write_file(dir_.file(named.name), named.bytes));
    }
    // Sheets load first, and && skips the database load when they fail. A false from either step
    // counts as a refusal.
    bool load_all() { return sprite_database_load_spritesheets() && sprite_database_load(); }

    quorvex_test::TempDir dir_;
    std::vector<table_art::NAMED_FILE> files_;
};

TEST_F(SpriteDatabaseTest, RoundTripThroughTheWriters) {
    write_all();
    sprite_database_set_flip_height(1080);
    ASSERT_TRUE(load_all());
    ASSERT_EQ(sprite_database_get_sprite_count(), 3);
    EXPECT_EQ(sprite_database_find_sprite("playfield"), 0);
    EXPECT_EQ(sprite_database_find_sprite("flipper"), 2);
    EXPECT_EQ(sprite_database_find_sprite("Flipper"), -1) << "case-sensitive";
    EXPECT_EQ(sprite_database_find_sprite("flip"), -1) << "whole names only";
    EXPECT_TRUE(sprite_database_has_sprite("lamp_L1"));
    EXPECT_STREQ(sprite_database_get_spritesheet_filename(1), "sheet_b");
    EXPECT_EQ(sprite_database_get_spritesheet_filename(2), nullptr);

    SPRITE_INFO* playfield = sprite_database_get_sprite_info(0);
    ASSERT_NE(playfield, nullptr);
    // The second call must hand back the same pointer, so the info is built on first request and
    // then reused.
    EXPECT_EQ(sprite_database_get_sprite_info(0), playfield) << "built once";
    // With flip height 1080 the expected centre is x = 100 + 20/2 = 110 and y = 1080 − (50 + 10/2)
    // = 1025. So y is measured down from the flip height.
    EXPECT_FLOAT_EQ(playfield->get_centre().x, 110.0f);
    EXPECT_FLOAT_EQ(playfield->get_centre().y, 1025.0f);
    EXPECT_EQ(sprite_database_get_sprite_info(3), nullptr);

    SPRITE_INFO* lamp = sprite_database_get_sprite_info(1);
    ASSERT_NE(lamp, nullptr);
    ASSERT_EQ(lamp->get_frame_count(), 5);
    ASSERT_EQ(lamp->get_sheet_count(), 2);
    EXPECT_EQ(lamp->get_sheet(0), 1u);
    EXPECT_EQ(lamp->get_action(1).first_frame, 3u);
    EXPECT_EQ(lamp->get_action(1).wraps, 1u);
    const table_art::SPRITE_DESCRIPTION expected = sample_database().sprites[1];
    // Frame records lie back to back. Each one is decoded at the current position and the walk
    // advances by its size(), so one wrong size would misread every later frame.
    const unsigned char* at = lamp->get_frames();
    for (int f = 0; f < 5; ++f) {
        const SPRITE_FRAME_RECORD record = sprite_frame_record_at(at);
        const table_art::SPRITE_FRAME& want = expected.frames[std::size_t(f)];
        EXPECT_EQ(record.sheet, want.sheet) << f;
        EXPECT_FLOAT_EQ(record.value, want.value) << f;
        ASSERT_EQ(record.vertex_count, want.vertices.size()) << f;
        // Frame 2 was written with no indices, so this also checks that an empty index list
        // survives the round trip.
        ASSERT_EQ(record.index_count, want.indices.size()) << f;
        for (unsigned v = 0; v < record.vertex_count; ++v) {
            EXPECT_EQ(record.vertex_x(v), want.vertices[v].x);
            EXPECT_EQ(record.vertex_y(v), want.vertices[v].y);
            EXPECT_EQ(record.vertex_u(v), want.vertices[v].u);
            EXPECT_EQ(record.vertex_v(v), want.vertices[v].v);
        }
        for (unsigned i = 0; i < record.index_count; ++i) EXPECT_EQ(record.index(i), want.indices[i]);
        at += record.size();
    }

    // After unload, name lookups and infos must be gone. A second unload must leave that state
    // alone.
    sprite_database_unload();
    EXPECT_EQ(sprite_database_find_sprite("playfield"), -1);
    EXPECT_EQ(sprite_database_get_sprite_info(0), nullptr);
    sprite_database_unload();  // twice is harmless
}

TEST_F(SpriteDatabaseTest, LoadingAgainKeepsTheFirstFiles) {
    write_all();
    ASSERT_TRUE(load_all());
    table_art::SPRITE_DATABASE_DESCRIPTION other;
    other.sheet_names = {"x"};
    other.sprites.push_back(table_art::quad_sprite("other", 0, 0, 2, 2, 0));
    ASSERT_TRUE(table_art::write_sprite_database(dir_.path(), other));
    // The files were rewritten with a one-sprite database, yet the second load still reports
    // success. The count and the lookup show it keeps the first database.
    ASSERT_TRUE(load_all());
    EXPECT_EQ(sprite_database_get_sprite_count(), 3);
    EXPECT_EQ(sprite_database_find_sprite("other"), -1);
}

// The entry count works out as first offset / 4 − 1. For one entry, 8 gives 1; for none, 4 gives
// 0.
TEST(SpriteOffsetTable, EntryCountFollowsTheFirstOffset) {
    const BYTES one = table_art::offset_table_file({BYTES{1, 2}});
    EXPECT_EQ(u32_at(one, 0), 8u);
    EXPECT_EQ(sprite_offset_table_entry_count(one.data()), 1);
    const BYTES none = table_art::offset_table_file({});
    EXPECT_EQ(u32_at(none, 0), 4u);
    EXPECT_EQ(sprite_offset_table_entry_count(none.data()), 0);
}

TEST(SpriteFrameFromProgress, FractionalPartChoosesTheFrame) {
    struct CASE {
        int frames;
        bool wraps;
        float progress;
        int frame;
    };
    // The fractional part of progress, taken toward the floor so −0.25 becomes 0.75, is scaled by
    // the frame count. Without wrapping the result is floored: 10 × 0.97 = 9.7 gives 9, and 7.5
    // gives 7. With wrapping it is rounded and the count folds back to 0: 9.7 gives 0, 7.5 gives
    // 8, and 8 × 0.9375 = 7.5 gives 0 while 7.44 gives 7. Zero frames yield 0.
    const CASE cases[] = {{10, false, 0.97f, 9}, {10, true, 0.97f, 0}, {10, false, -0.25f, 7}, {10, true, -0.25f, 8},
                          {8, true, 1.0f, 0},    {8, false, 1.0f, 0},  {8, true, 0.9375f, 0}, {8, true, 0.93f, 7},
                          {8, false, 0.0f, 0},   {0, false, 0.5f, 0}};
    for (const CASE& c : cases) {
        EXPECT_EQ(sprite_frame_from_progress(c.frames, c.wraps, c.progress), c.frame)
            << c.frames << " frames, wraps " << c.wraps << ", progress " << c.progress;
    }
}

TEST_F(SpriteDatabaseTest, DirectionsOwnTheSectorsCentredOnThem) {
    table_art::SPRITE_DATABASE_DESCRIPTION db = sample_database();
    // Sprite 3: twenty directions without mirroring, one frame each (past 16 sectors the sector
    // product no longer fits 32 bits).
    table_art::SPRITE_DESCRIPTION many = table_art::quad_sprite("many", 0, 0, 2, 2, 0);
    many.actions = {{0, 20, 1, false, false}, {3, 0, 1, true, false}};  // the second without directions
    many.frames.assign(20, many.frames[0]);
    db.sprites.push_back(many);
    files_ = table_art::sprite_database_files(db);
    write_all();
    ASSERT_TRUE(load_all());
    SPRITE_INFO* object = sprite_database_get_sprite_info(2);
    ASSERT_NE(object, nullptr);
    struct CASE {
        std::uint32_t angle;
        int frame;
        bool mirrored;
    };
    // Mirrored, five directions: eight sectors of 2^25; two frames a direction.
    const CASE cases[] = {{(1u << 28) - (1u << 24), 0, false},
                          {(1u << 28) - (1u << 24) - 1, 2, true},
                          {1u << 27, 8, false},
                          {3u << 26, 4, true}};
    // Each direction owns the sector centred on it, so direction 0 spans −2^24 to 2^24 and 2^28 −
    // 2^24 is its first angle. One less lands in sector 7, which mirrors direction 1, giving frame
    // 1 × 2 = 2. Sector 4 (2^27) is direction 4, giving frame 8. Sector 6 (3 × 2^26) mirrors
    // direction 2, giving frame 4.
    for (const CASE& c : cases) {
        int frame = -1;
        // Starts mirrored at the opposite of the expected value, so a call that never writes it
        // fails the check.
        bool mirrored = !c.mirrored;
        object->get_frame(0, c.angle, 0.0f, &frame, &mirrored);
        EXPECT_EQ(frame, c.frame) << c.angle;
        EXPECT_EQ(mirrored, c.mirrored) << c.angle;
    }
    int untouched = 42;
    bool flag = true;
    // The object has only action 0, so both outputs must be left as they were.
    object->get_frame(1, 0, 0.0f, &untouched, &flag);
    EXPECT_EQ(untouched, 42) << "an action past the list";
    EXPECT_TRUE(flag);

    SPRITE_INFO* twenty = sprite_database_get_sprite_info(3);
    ASSERT_NE(twenty, nullptr);
    int frame = -1;
    bool mirrored = true;
    // Each sector is 2^28/20 wide, so (2^28/20) × 19 is the centre of sector 19. Without
    // mirroring, frame 19 belongs to direction 19.
    twenty->get_frame(0, (1u << 28) / 20 * 19, 0.0f, &frame, &mirrored);
    EXPECT_EQ(frame, 19);
    EXPECT_FALSE(mirrored);
    mirrored = true;
    // Action 1 has no directions, so the angle is ignored and the action's first frame, 3, comes
    // back unmirrored.
    twenty->get_frame(1, 3u << 26, 0.0f, &frame, &mirrored);
    EXPECT_EQ(frame, 3);
    EXPECT_FALSE(mirrored);
}

// A pack damaged one way, refused whole.
struct MALFORMED {
    const char* name;
    const char* reason;  // in the log line
    std::function<void(std::vector<table_art::NAMED_FILE>&)> damage;
};

// Throws where file() would only record a failure. Inside a damage lambda the exception fails that
// test.
BYTES& named(std::vector<table_art::NAMED_FILE>& files, const std::string& name) {
    for (auto& file : files) {
        if (file.name == name) return file.bytes;
    }
    throw std::runtime_error("no file " + name);
}

// Offset of frame record f of the lamp (sprite 1) in "frame_data.bin".
std::size_t lamp_frame(const BYTES& frames, int f) {
    // Starts at the offset held in word 1, which is sprite 1's entry. Each record then takes 432
    // bytes, plus 8 per vertex (count at +4), plus 2 per index (count at +8).
    std::size_t at = u32_at(frames, 4);
    for (int i = 0; i < f; ++i) at += 432 + 8 * u32_at(frames, at + 4) + 2 * u32_at(frames, at + 8);
    return at;
}

const MALFORMED kMalformed[] = {
    {"Truncated", "past the end", [](auto& files) { named(files, "frame_data.bin").resize(named(files, "frame_data.bin").size() - 3); }},
    {"CutInsideTheOffsetTable", "offset table of", [](auto& files) { named(files, "sprite_info.bin").resize(6); }},
    {"EmptyFile", "empty", [](auto& files) { named(files, "action_info.bin").clear(); }},
    {"OffsetsOutOfOrder", "out of order",
     [](auto& files) {
         BYTES& info = named(files, "sprite_info.bin");
         // The third offset becomes four below the second.
         put_u32_at(info, 8, u32_at(info, 4) - 4);
     }},
    {"FirstOffsetNotWholeWords", "offset table of 6", [](auto& files) { put_u32_at(named(files, "sprite_name.bin"), 0, 6); }},
    {"FirstOffsetZero", "offset table of 0", [](auto& files) { put_u32_at(named(files, "sprite_name.bin"), 0, 0); }},
    {"FramePastItsEntry", "runs past its entry",
     [](auto& files) {
         BYTES& frames = named(files, "frame_data.bin");
         put_u32_at(frames, lamp_frame(frames, 4) + 4, 5);  // one vertex more than the entry holds
     }},
    {"HugeVertexCount", "runs past its entry",
     [](auto& files) {
         BYTES& frames = named(files, "frame_data.bin");
         // 0x20000000 × 8 is 2^32, which is 0 in 32-bit arithmetic. The loader must still see that
         // the record runs past its entry.
         put_u32_at(frames, lamp_frame(frames, 0) + 4, 0x20000000u);
     }},
    {"IndexPastTheVertexCount", "index past its 4 vertices",
     [](auto& files) {
         BYTES& frames = named(files, "frame_data.bin");
         const std::size_t at = lamp_frame(frames, 1);
         // Two bytes past the vertices is the low byte of index 1. Setting it to 4 names a vertex
         // when only 0 to 3 exist.
         frames.at(at + 432 + 8 * 4 + 2) = 4;  // vertex 4 of 4
     }},
    {"SheetPositionOutOfRange", "names sheet 2 of 2",
     [](auto& files) {
         BYTES& frames = named(files, "frame_data.bin");
         // The record's first word is its sheet position, and 2 is one past the lamp's two
         // positions.
         put_u32_at(frames, lamp_frame(frames, 1), 2);  // the lamp has two sheets
     }},
    {"SheetNumberOutOfRange", "sheet 2 of 2",
     [](auto& files) {
         BYTES& sheets = named(files, "spritesheet_info.bin");
         // The file's first word is the offset of entry 0, so this rewrites sprite 0's first sheet
         // number to 2, one past the two sheet names.
         put_u32_at(sheets, u32_at(sheets, 0), 2);  // two sheet names
     }},
    {"ActionPastTheFrames", "frames past the sprite's 5",
     [](auto& files) {
         BYTES& actions = named(files, "action_info.bin");
         put_u32_at(actions, u32_at(actions, 4) + 24, 4);  // the lamp's loop starting at its last frame
     }},
    {"ActionRecordCut", "not whole action records",
     [](auto& files) {
         // The flipper's entry four bytes short of its record, the file's end moved with it.
         BYTES& actions = named(files, "action_info.bin");
         put_u32_at(actions, 12, u32_at(actions, 12) - 4);
         actions.resize(actions.size() - 4);
     }},
    {"NameNotTerminated", "not terminated",
     [](auto& files) {
         BYTES& names = named(files, "sprite_name.bin");
         // The last byte of the file ends the last name, so replacing it leaves that name
         // unterminated.
         names.back() = 'x';
     }},
    {"CountsDiffer", "2 entries for 3 sprites",
     [](auto& files) {
         table_art::SPRITE_DATABASE_DESCRIPTION db = sample_database();
         db.sprites.pop_back();
         // Entry 1 of the writer's list stands in for sprite_info.bin here, built from a
         // two-sprite database while the other files still describe three.
         named(files, "sprite_info.bin") = table_art::sprite_database_files(db)[1].bytes;
     }},
    {"MissingFile", "missing", [](auto& files) { files.erase(files.begin() + 3); }},
};

class MalformedSpriteDatabase : public SpriteDatabaseTest, public ::testing::WithParamInterface<MALFORMED> {};

TEST_P(MalformedSpriteDatabase, IsRefusedWithALogLineAndStaysEmpty) {
    // Each parameter gets a fresh fixture, so exactly one kind of damage is applied before the
    // files are written.
    GetParam().damage(files_);
    write_all();
    bool loaded = true;
    const std::string log = captured([&] { loaded = load_all(); });
    EXPECT_FALSE(loaded);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().reason), std::string::npos) << log;
    // A refused pack must leave nothing behind: no count, no names and no infos.
    EXPECT_EQ(sprite_database_get_sprite_count(), 0);
    EXPECT_EQ(sprite_database_find_sprite("playfield"), -1);
    EXPECT_EQ(sprite_database_get_sprite_info(0), nullptr);
}

// Test names come from each case's name field, so every name must be a unique valid identifier.
INSTANTIATE_TEST_SUITE_P(Packs, MalformedSpriteDatabase, ::testing::ValuesIn(kMalformed),
                         [](const ::testing::TestParamInfo<MALFORMED>& info) { return info.param.name; });

TEST(TableImageFiles, DepthImageAndMasksAreCheckedAgainstTheirFiles) {
    // A 3 × 2 image with depths from 0.5 to 2.0, read with a side limit of 4.
    const BYTES z = table_art::z_buffer_file(3, 2, 0.5f, 2.0f, {1, 2, 3, 4, 5, 6});
    TABLE_IMAGE_FILE image;
    ASSERT_TRUE(read_z_buffer_file("z_buffer.bin", z.data(), z.size(), 4, &image));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_FLOAT_EQ(image.depth_max, 2.0f);
    EXPECT_EQ(image.texels[5], 6);

    struct CASE {
        const char* what;
        BYTES bytes;
        int max_side;
    };
    BYTES short_z = z;
    short_z.pop_back();
    // Sixteen bytes alone and fifteen bytes are both refused, so the header here is 16 bytes and
    // at least one texel must follow it.
    const CASE bad_z[] = {
        {"one texel short", short_z, 0},
        {"header only", BYTES(z.begin(), z.begin() + 16), 0},
        {"shorter than the header", BYTES(z.begin(), z.begin() + 15), 0},
        {"no width", table_art::z_buffer_file(0, 2, 0.5f, 2.0f, {}), 0},
        {"wider than a texture", z, 2},
        {"depths not increasing", table_art::z_buffer_file(3, 2, 2.0f, 2.0f, BYTES(6)), 0},
        {"depth not finite", table_art::z_buffer_file(3, 2, 0.0f, INFINITY, BYTES(6)), 0},
        {"huge sides", table_art::z_buffer_file(0x10000u, 0x10000u, 0.0f, 1.0f, BYTES(6)), 0},
    };
    // Cases passing a limit of 0 must fail for their own reason, since the mask below is taken
    // with 0.
    for (const CASE& c : bad_z) {
        const std::string log = captured([&] {
            EXPECT_FALSE(read_z_buffer_file("z_buffer.bin", c.bytes.data(), c.bytes.size(), c.max_side, &image))
                << c.what;
        });
        EXPECT_NE(log.find("\"z_buffer.bin\" refused"), std::string::npos) << c.what << ": " << log;
    }

    // A 2 × 2 mask placed at 7, 9. It is read with a side limit of 0 and still taken.
    const BYTES mask = table_art::mask_file(7, 9, 2, 2, {0, 255, 255, 0});
    ASSERT_TRUE(read_mask_file("dmd_mask.bin", mask.data(), mask.size(), 0, &image));
    EXPECT_EQ(image.x, 7u);
    EXPECT_EQ(image.y, 9u);
    EXPECT_EQ(image.texels[1], 255);
    const std::string log = captured([&] {
        // One byte short of the mask's full length must be refused.
        EXPECT_FALSE(read_mask_file("dmd_mask.bin", mask.data(), mask.size() - 1, 0, &image));
    });
    EXPECT_NE(log.find("\"dmd_mask.bin\" refused"), std::string::npos) << log;
}

// Each side exactly as large as the largest texture is taken; one texel more is refused.
TEST(TableImageFiles, ASideAsLargeAsTheLargestTextureIsTakenAndOneMoreIsNot) {
    // Both orientations are tried, so width and height are each held to the limit.
    for (const auto& [width, height] : {std::pair<std::uint32_t, std::uint32_t>{4, 1}, {1, 4}}) {
        const BYTES z = table_art::z_buffer_file(width, height, 0.0f, 1.0f, BYTES(4, 9));
        const BYTES mask = table_art::mask_file(0, 0, width, height, BYTES(4, 9));
        TABLE_IMAGE_FILE image;
        EXPECT_TRUE(read_z_buffer_file("z_buffer.bin", z.data(), z.size(), 4, &image)) << width << "x" << height;
        EXPECT_TRUE(read_mask_file("dmd_mask.bin", mask.data(), mask.size(), 4, &image)) << width << "x" << height;
        captured([&] {
            EXPECT_FALSE(read_z_buffer_file("z_buffer.bin", z.data(), z.size(), 3, &image)) << width << "x" << height;
            EXPECT_FALSE(read_mask_file("dmd_mask.bin", mask.data(), mask.size(), 3, &image)) << width << "x" << height;
        });
    }
}

TEST(TableArtWriters, PvrLevelsMustMatchTheirSizes) {
    std::string error;
    // 52 bytes before the pixels, plus 8 for the 2 × 1 level and 4 for the 1 × 1 level at four
    // bytes a pixel.
    EXPECT_TRUE(table_art::pvr3_file(table_art::PVR3_RGBA8888, 2, 1, {BYTES(8), BYTES(4)}, false, &error).size() ==
                52u + 12u);
    // Seven bytes is one short of 2 × 1 × 4, so the writer returns nothing and the error names
    // level 0.
    EXPECT_TRUE(table_art::pvr3_file(table_art::PVR3_RGBA8888, 2, 1, {BYTES(7)}, false, &error).empty());
    EXPECT_NE(error.find("level 0"), std::string::npos);
}

TEST(TableArtWriters, AFailedWriteLeavesNoFileBehind) {
    quorvex_test::TempDir dir;
    std::string error;
    // The parent folder does not exist, so the file cannot be created.
    EXPECT_FALSE(table_art::write_file(dir.file("missing/z_buffer.bin"), BYTES{1}, &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos);
    // A folder where the file should go: written, then the rename fails and the temporary goes.
    ASSERT_TRUE(std::filesystem::create_directory(dir.file("z_buffer.bin")));
    EXPECT_FALSE(table_art::write_file(dir.file("z_buffer.bin"), BYTES{1}, &error));
    EXPECT_FALSE(std::filesystem::exists(dir.file("z_buffer.bin.tmp")));
}

}  // namespace
