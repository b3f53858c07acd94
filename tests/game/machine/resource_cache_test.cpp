/*
 * Tests the data-file table, which turns a row number and two variant bytes into a path under the
 * data root, and the resource cache, which reads rows and allocates blocks in a fixed array of
 * slots. The fixture points the headless file service at two temporary directories, one for data
 * and one writable, resets the machine and starts the cache; files are written under the exact
 * path their row resolves to so the cache finds them. A repeated read of the same row returns its
 * cached slot, release marks a slot purgeable, and purge frees only purgeable slots. Failures
 * (missing, compressed or oversized files, no free slots) exit the process with code 255, checked
 * in death tests.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/machine/data_file_table.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "tests/support/TempDir.h"

namespace {

class ResourceCacheTest : public ::testing::Test {
protected:
    // The file roots must be set before the reset and cache start so that every later read goes to
    // the temporary directories.
    void SetUp() override {
        headless.files = HEADLESS_FILES(data.path(), writable.path());
        headless.host.quiet = true;
        machine_power_up_reset();
        resource_cache_init();
    }
    void TearDown() override { resource_free_all(); }

    // Writes a data file under the data root, by its row path.
    void write_data_file(const std::string& relative, const std::string& bytes) {
        // Row paths contain subdirectories, which must exist before the file can be created.
        const std::filesystem::path path = std::filesystem::path(data.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::string read_error_txt() const {
        std::ifstream in(writable.file("error.txt"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Resolves the row under the current variant bytes; a failed lookup is recorded but the test
    // carries on with whatever the buffer holds.
    std::string path_of(int32_t row) {
        char path[DATA_FILE_PATH_CAPACITY];
        EXPECT_TRUE(data_file_path(row, path, sizeof path));
        return path;
    }

    quorvex_test::TempDir data;
    quorvex_test::TempDir writable;
    HEADLESS_MACHINE headless;
};

TEST(DataFileTable, HoldsEveryRowInItsDirectory) {
    // The table ends with a row whose name is null, just past the last real row.
    EXPECT_EQ(data_file_rows[DATA_FILE_ROW_COUNT].name, nullptr);
    for (int32_t row = 0; row < DATA_FILE_ROW_COUNT; ++row) {
        ASSERT_NE(data_file_rows[row].name, nullptr) << row;
        ASSERT_LT(data_file_rows[row].directory, static_cast<uint32_t>(DATA_FILE_DIRECTORY_COUNT)) << row;
        // Directory 0 is never used by a real row, and every directory number stays below
        // DATA_FILE_DIRECTORY_COUNT.
        ASSERT_NE(data_file_rows[row].directory, 0u) << row;
    }
    struct ROW_CASE {
        int32_t row;
        uint32_t directory;
        const char* name;
    };
    const ROW_CASE cases[] = {
        {0, 1, "newfont1.bit"},  {14, 1, "maps.bit"},       {15, 2, "anims%d.dms"},  {17, 3, "phy_00.map"},
        {41, 3, "movecoll.zmp"}, {43, 6, "view.pal"},       {44, 7, "view.bit"},     {52, 6, "scrntest.pal"},
        {65, 7, "move.zmp"},     {66, 8, "mechbase.44c"},   {201, 8, "mwizint.22c"}, {203, 9, "zoom.lut"},
        {207, 13, "cell%02d%02d.jpg"}, {209, 14, "table%02d.jpg"}, {211, 15, "slides.lut"},
        {214, 16, "backbox.lut"}, {219, 17, "quorvx.bit"},  {223, 18, "top%d.bit"},  {227, 4, "font2_%d.bsf"},
        {231, 6, "pause.bit"},   {232, 5, "sprites.bin"},   {233, 5, "tunnel.bin"},
    };
    for (const ROW_CASE& c : cases) {
        EXPECT_EQ(data_file_rows[c.row].directory, c.directory) << c.row;
        EXPECT_STREQ(data_file_rows[c.row].name, c.name) << c.row;
    }
}

// data_file_path fills the row's % fields from the variant bytes and also rewrites those bytes:
// with no field both are cleared, with one field a is used and b is cleared, and with two a fills
// the first and b the second.
TEST(DataFileTable, FillsThePercentFieldsFromTheVariantBytes) {
    struct PATH_CASE {
        int32_t row;
        uint8_t a;
        uint8_t b;
        const char* path;
        uint8_t a_after;
        uint8_t b_after;
    };
    const PATH_CASE cases[] = {
        {0, 9, 9, "dat/gen/matrix/fonts/newfont1.bit", 0, 0},       // no field: both cleared
        {15, 3, 7, "dat/gen/matrix/anims/anims3.dms", 3, 0},        // one field: b cleared first
        {44, 0x1F, 2, "dat/pc/v1f/view.bit", 0x1F, 0},
        {204, 2, 5, "dat/pc/zoom/m1/cell0205.jpg", 2, 5},           // two fields: (a, b)
        {208, 3, 12, "dat/pc/slides/3/slide12.jpg", 3, 12},
        {224, 255, 255, "dat/gen/fonts/font_255.bmf", 255, 0},
    };
    for (const PATH_CASE& c : cases) {
        data_file_set_variant(c.a, c.b);
        char path[DATA_FILE_PATH_CAPACITY];
        ASSERT_TRUE(data_file_path(c.row, path, sizeof path)) << c.row;
        EXPECT_STREQ(path, c.path);
        EXPECT_EQ(data_file_variant_a, c.a_after) << c.row;
        EXPECT_EQ(data_file_variant_b, c.b_after) << c.row;
    }
    char path[DATA_FILE_PATH_CAPACITY];
    EXPECT_FALSE(data_file_path(-1, path, sizeof path));
    EXPECT_FALSE(data_file_path(DATA_FILE_ROW_COUNT, path, sizeof path));
    char tiny[8];
    // A buffer too small for the path makes the call fail rather than write past its end.
    EXPECT_FALSE(data_file_path(0, tiny, sizeof tiny));  // cut, not overrun
    // Room for the path and its terminator, and one byte less.
    const std::string first = "dat/gen/matrix/fonts/newfont1.bit";
    // The path needs its length plus one byte for the terminator: 34 bytes succeed and 33 fail.
    EXPECT_TRUE(data_file_path(0, path, first.size() + 1));
    EXPECT_EQ(path, first);
    EXPECT_FALSE(data_file_path(0, path, first.size()));
}

// The second read of row 7 returns the cached slot without touching the file again, so the file
// service counts one read; variants are zero after the reset, so the id is the bare row number.
TEST_F(ResourceCacheTest, ReadsARowOnceAndHandsBackTheSameSlot) {
    write_data_file(path_of(7), "font bytes");
    RESOURCE_SLOT* first = resource_read(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size, 10);
    EXPECT_EQ(std::memcmp(first->data, "font bytes", 10), 0);
    EXPECT_EQ(first->id, 7);
    EXPECT_EQ(first->flags, RESOURCE_LOADED);
    EXPECT_EQ(resource_read(7), first);
    EXPECT_EQ(headless.files.reads_of(path_of(7)), 1);
}

// The block from resource_alloc is never released, so purge keeps it; row 8 is released and
// purged, and row 9 is released but read again, which clears its purgeable mark.
TEST_F(ResourceCacheTest, ReleasedBlocksArePurgedUnlessReadAgain) {
    write_data_file(path_of(8), "eight");
    write_data_file(path_of(9), "nine");
    RESOURCE_SLOT* block = resource_alloc(64);
    RESOURCE_SLOT* eight = resource_read(8);
    RESOURCE_SLOT* nine = resource_read(9);
    resource_release(eight);
    resource_release(nine);
    EXPECT_EQ(eight->flags, RESOURCE_LOADED | RESOURCE_PURGEABLE);
    EXPECT_EQ(resource_read(9), nine);  // read again: kept
    EXPECT_EQ(nine->flags, RESOURCE_LOADED);

    resource_purge();
    EXPECT_EQ(block->flags, RESOURCE_LOADED);  // never released
    EXPECT_EQ(nine->flags, RESOURCE_LOADED);
    EXPECT_EQ(eight->flags, 0);
    EXPECT_EQ(eight->data, nullptr);
    // Purging a slot moves the free-slot hint to it, so the next read of row 8 lands back in the
    // same slot and has to read the file a second time.
    EXPECT_EQ(resource_free_hint, static_cast<int32_t>(eight - resource_slots));

    // Reading a purged row loads the file again, into the first free slot.
    EXPECT_EQ(resource_read(8), eight);
    EXPECT_EQ(headless.files.reads_of(path_of(8)), 2);
    // Releasing or freeing a null slot must return without failing.
    resource_release(nullptr);
    resource_block_free(nullptr);
}

TEST_F(ResourceCacheTest, OneFieldRowAlwaysReadsWithBZero) {
    data_file_set_variant(4, 0);
    write_data_file(path_of(15), "bank four");
    data_file_set_variant(4, 9);
    RESOURCE_SLOT* slot = resource_read(15);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->size, 9);
    // The id packs the row in the low 16 bits and the variant bytes as they stood when the read
    // was asked for above them, here a = 4 and b = 9, giving 0x0409000F, even though the path
    // itself was built with b cleared.
    EXPECT_EQ(slot->id, 15 | ((4 << 8 | 9) << 16));
    EXPECT_EQ(data_file_variant_b, 0);
}

TEST_F(ResourceCacheTest, RowIdsUseTheWholeUnsignedRange) {
    data_file_set_variant(255, 255);
    // Row 233 is 0xE9 and both variant bytes are 0xFF, so the id fills all 32 bits and is negative
    // as an int32_t.
    EXPECT_EQ(static_cast<uint32_t>(resource_row_id(233)), 0xFFFF00E9u);
}

// A zero-byte block still takes a slot, slot 0, but holds no data. After three allocations the
// hint is 3; freeing slot 1 moves it to 1, reusing slot 1 moves it on to 3 past the still-used
// slot 2, and free_all clears every slot and returns the hint to 0.
TEST_F(ResourceCacheTest, BlocksOfZeroBytesAndTheFreeSlotHint) {
    RESOURCE_SLOT* empty = resource_alloc(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->data, nullptr);
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(empty->id, RESOURCE_ID_BLOCK);
    RESOURCE_SLOT* second = resource_alloc(32);
    RESOURCE_SLOT* third = resource_alloc(32);
    EXPECT_EQ(resource_free_hint, 3);
    resource_block_free(second);
    EXPECT_EQ(resource_free_hint, 1);
    EXPECT_EQ(resource_alloc(8), second);
    EXPECT_EQ(resource_free_hint, 3);
    resource_free_all();
    EXPECT_EQ(third->flags, 0);
    EXPECT_EQ(resource_free_hint, 0);
}

// data_file_size gives 0 for a missing file and for any file larger than INT32_MAX bytes;
// resize_file makes sparse files, so no large data is written or read.
TEST_F(ResourceCacheTest, LoadsFilesIntoACallersBlockAtOffsets) {
    write_data_file(path_of(233), "tunnel");
    write_data_file(path_of(232), "sprites!");
    EXPECT_EQ(data_file_size(233), 6);
    EXPECT_EQ(data_file_size(232), 8);
    EXPECT_EQ(data_file_size(0), 0);  // missing
    // Sizes up to the largest a block can hold; one byte more is none (sparse files, nothing read).
    write_data_file(path_of(231), "");
    const std::filesystem::path large = std::filesystem::path(data.path()) / path_of(231);
    std::filesystem::resize_file(large, INT32_MAX);
    EXPECT_EQ(data_file_size(231), INT32_MAX);
    std::filesystem::resize_file(large, uintmax_t{INT32_MAX} + 1);
    EXPECT_EQ(data_file_size(231), 0);
    RESOURCE_SLOT* block = resource_alloc(14);
    // Each load returns the offset just past what it wrote, so 6 bytes from offset 0 end at 6, and
    // 8 more end at 14, exactly filling the 14-byte block.
    const int32_t end = data_file_load_into(233, block, 0);
    EXPECT_EQ(end, 6);
    EXPECT_EQ(data_file_load_into(232, block, end), 14);
    EXPECT_EQ(std::memcmp(block->data, "tunnelsprites!", 14), 0);
}

using ResourceCacheDeathTest = ResourceCacheTest;

TEST_F(ResourceCacheDeathTest, AMissingFileIsFatal) {
    // The host is made to print so the message reaches standard error, which EXPECT_EXIT matches
    // against.
    headless.host.quiet = false;
    EXPECT_EXIT(resource_read(0), ::testing::ExitedWithCode(255),
                "Unable to read file dat/gen/matrix/fonts/newfont1.bit");
    // The error file is written by the exiting child process but stays on disk, so the parent can
    // read it after the death check.
    EXPECT_EQ(read_error_txt(), "Unable to read file dat/gen/matrix/fonts/newfont1.bit");
}

// A file starting with the three bytes CMP is treated as compressed and is fatal, even with
// nothing after them; a two-byte file holding only CM is read normally.
TEST_F(ResourceCacheDeathTest, ACompressedFileIsFatal) {
    headless.host.quiet = false;
    write_data_file(path_of(10), "CMP and more");
    EXPECT_EXIT(resource_read(10), ::testing::ExitedWithCode(255),
                "File dat/gen/matrix/fonts/6x8.bit is compressed - add support for this");
    EXPECT_EQ(read_error_txt(), "File dat/gen/matrix/fonts/6x8.bit is compressed - add support for this");
    // The mark alone is enough; two bytes of it are not.
    write_data_file(path_of(12), "CMP");
    EXPECT_EXIT(resource_read(12), ::testing::ExitedWithCode(255), "is compressed");
    write_data_file(path_of(11), "CM");
    ASSERT_NE(resource_read(11), nullptr);
}

TEST_F(ResourceCacheDeathTest, AFileLargerThanItsBlockIsRefused) {
    headless.host.quiet = false;
    write_data_file(path_of(233), "0123456789");
    RESOURCE_SLOT* block = resource_alloc(12);
    // Ten bytes at offset 2 fill the block; at 3 they are one byte too many.
    EXPECT_EQ(data_file_load_into(233, block, 2), 12);
    EXPECT_EQ(std::memcmp(static_cast<char*>(block->data) + 2, "0123456789", 10), 0);
    EXPECT_EXIT(data_file_load_into(233, block, 3), ::testing::ExitedWithCode(255), "does not fit its block");
    EXPECT_EXIT(data_file_load_into(233, block, 4), ::testing::ExitedWithCode(255), "does not fit its block");
    EXPECT_EXIT(data_file_load_into(233, block, -1), ::testing::ExitedWithCode(255), "does not fit its block");
    // Row 232 was never written, so this fails on the read before any size check.
    EXPECT_EXIT(data_file_load_into(232, block, 0), ::testing::ExitedWithCode(255), "Unable to read file");
}

// After the slots are filled with zero-byte blocks the hint equals RESOURCE_SLOT_COUNT; one more
// allocation is fatal, and a negative size fails with the memory message even though no slot is
// free.
TEST_F(ResourceCacheDeathTest, RunningOutOfSlotsIsFatalNotAnOverrun) {
    headless.host.quiet = false;
    for (int32_t i = 0; i < RESOURCE_SLOT_COUNT; ++i) ASSERT_NE(resource_alloc(0), nullptr);
    EXPECT_EQ(resource_free_hint, RESOURCE_SLOT_COUNT);
    EXPECT_EXIT(resource_alloc(0), ::testing::ExitedWithCode(255), "Out of resource slots");
    EXPECT_EXIT(resource_alloc(-5), ::testing::ExitedWithCode(255), "Out of memory: unable to allocate -5 bytes");
    // A released block makes room again.
    resource_release(&resource_slots[500]);
    EXPECT_EQ(resource_alloc(4), &resource_slots[500]);
}

}  // namespace
