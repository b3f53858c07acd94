// Cutting a light's playfield picture to the patch it lights.
#include "game/presentation/lit_crop.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/presentation/writers/table_art_writers.h"

namespace {

using table_art::BYTES;

// An RGB picture of `width` by `height`, black but for the texels listed ({x, y}, each lit grey).
BYTES lit_picture(std::uint32_t width, std::uint32_t height, const std::vector<std::array<std::uint32_t, 2>>& lit) {
    // Each texel takes 3 bytes and the whole picture starts black.
    BYTES texels(std::size_t(width) * height * 3, 0);
    // Only the second byte of a lit texel is set, at (y * width + x) * 3 + 1. That is enough for
    // the texel to count as lit, and it is the byte the checks below read back.
    for (const auto& [x, y] : lit) texels[(std::size_t(y) * width + x) * 3 + 1] = 90;
    return table_art::pvr3_file(table_art::PVR3_RGB888, width, height, {texels}, false);
}

// Reads a little-endian 32-bit value, used for the width and height fields of the PVR header.
std::uint32_t crop_u32_at(const std::vector<unsigned char>& file, std::size_t at) {
    return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 | std::uint32_t(file[at + 2]) << 16 |
           std::uint32_t(file[at + 3]) << 24;
}

// A cut that would be a power of two wide or high takes more black texels, on the far side while
// there is room, else on the near side; a picture with no room keeps it.
TEST(LitCrop, KeepsTheLitTexelsAndABlackBorderWhereThereIsRoom) {
    struct CASE {
        const char* what;
        std::vector<std::array<std::uint32_t, 2>> lit;
        int x, y, width, height;
    };
    // Traced on a 10 by 8 picture. A patch from (3,2) to (6,5) is 4 by 4; adding a border of one
    // texel on each side gives 6 by 6 at (2,1). The lit texel (9,7) has room for a border only to
    // the left and above, giving 2 by 2 at (8,6). That is a power of two with no room beyond it,
    // so the cut grows on the near side to 3 by 3 at (7,5).
    const CASE cases[] = {
        {"one texel inside", {{5, 4}}, 4, 3, 3, 3},
        {"a patch", {{3, 2}, {6, 5}}, 2, 1, 6, 6},
        {"at the left and top edges: 4 wide becomes 5", {{0, 0}, {2, 1}}, 0, 0, 5, 3},
        {"one texel short of 4 wide stays", {{0, 0}, {1, 1}}, 0, 0, 3, 3},
        {"at the right and bottom edges: 2 by 2 grows back", {{9, 7}}, 7, 5, 3, 3},
        {"8 wide becomes 9", {{1, 1}, {6, 1}}, 0, 0, 9, 3},
        {"corner to corner: 8 high with no room", {{0, 0}, {9, 7}}, 0, 0, 10, 8},
        {"nothing lit: 1 by 1 becomes 3 by 3", {}, 0, 0, 3, 3},
    };
    for (const CASE& c : cases) {
        const BYTES file = lit_picture(10, 8, c.lit);
        LIT_CROP crop;
        ASSERT_TRUE(lit_crop_pvr(file.data(), file.size(), &crop)) << c.what;
        EXPECT_EQ(crop.x, c.x) << c.what;
        EXPECT_EQ(crop.y, c.y) << c.what;
        EXPECT_EQ(crop.width, c.width) << c.what;
        EXPECT_EQ(crop.height, c.height) << c.what;
        EXPECT_EQ(crop.full_width, 10) << c.what;
        EXPECT_EQ(crop.full_height, 8) << c.what;
        // A PVR of the kept texels, each where it was.
        ASSERT_EQ(crop.file.size(), 52u + std::size_t(c.width) * c.height * 3) << c.what;
        EXPECT_EQ(crop_u32_at(crop.file, 24), std::uint32_t(c.height)) << c.what;
        EXPECT_EQ(crop_u32_at(crop.file, 28), std::uint32_t(c.width)) << c.what;
        for (const auto& [x, y] : c.lit) {
            // Each lit texel must sit at its offset from the crop origin, in the same second byte
            // it was written to.
            const std::size_t at = 52 + (std::size_t(int(y) - c.y) * c.width + (int(x) - c.x)) * 3 + 1;
            EXPECT_EQ(crop.file[at], 90) << c.what;
        }
    }
}

// Here the crop is 6 by 6 at (2,1). Column 2 has centre u = 2.5 / 10 = 0.25 in the whole picture,
// and the mapping must take it to 0.5 / 6, the first kept centre.
TEST(LitCrop, MappingTakesTheWholePicturesTexelCentresToTheKeptOnes) {
    const BYTES file = lit_picture(10, 8, {{3, 2}, {6, 5}});
    LIT_CROP crop;
    ASSERT_TRUE(lit_crop_pvr(file.data(), file.size(), &crop));
    float scale[2], offset[2];
    crop.mapping(scale, offset);
    for (int x = crop.x; x < crop.x + crop.width; ++x) {
        const float u = (float(x) + 0.5f) / 10.0f;
        EXPECT_NEAR(u * scale[0] + offset[0], (float(x - crop.x) + 0.5f) / float(crop.width), 1e-6f) << x;
    }
    for (int y = crop.y; y < crop.y + crop.height; ++y) {
        const float v = (float(y) + 0.5f) / 8.0f;
        EXPECT_NEAR(v * scale[1] + offset[1], (float(y - crop.y) + 0.5f) / float(crop.height), 1e-6f) << y;
    }
}

TEST(LitCrop, RefusesWhatItCannotCutTexelByTexel) {
    const BYTES plain = lit_picture(8, 8, {{2, 2}});
    // The two-level file is built from an 8 by 8 level and a 4 by 4 level.
    const BYTES texels(8 * 8 * 3, 0), level_1(4 * 4 * 3, 0);
    LIT_CROP crop;
    BYTES short_file = plain;
    // The file size must match the header exactly: one byte short and one byte over are both
    // refused.
    short_file.pop_back();
    EXPECT_FALSE(lit_crop_pvr(short_file.data(), short_file.size(), &crop)) << "a texel short";
    BYTES long_file = plain;
    long_file.push_back(0);
    EXPECT_FALSE(lit_crop_pvr(long_file.data(), long_file.size(), &crop)) << "a byte over";
    const BYTES levels = table_art::pvr3_file(table_art::PVR3_RGB888, 8, 8, {texels, level_1}, false);
    EXPECT_FALSE(lit_crop_pvr(levels.data(), levels.size(), &crop)) << "two levels";
    BYTES compressed = plain;
    // Bytes 8 to 15 hold the pixel format. Clearing them and setting byte 8 marks the file as
    // compressed, and compressed texels cannot be cut one by one.
    for (int i = 8; i < 16; ++i) compressed[std::size_t(i)] = 0;
    compressed[8] = 7;  // DXT1
    EXPECT_FALSE(lit_crop_pvr(compressed.data(), compressed.size(), &crop)) << "compressed";
    // 51 bytes is one short of the 52-byte header.
    EXPECT_FALSE(lit_crop_pvr(plain.data(), 51, &crop)) << "shorter than a header";
    EXPECT_FALSE(lit_crop_pvr(nullptr, 0, &crop));
    // Shared-exponent and half-float pictures (the high dynamic range) are cut too.
    const BYTES e5(8 * 8 * 4, 0), half(8 * 8 * 8, 0);
    const BYTES shared = table_art::pvr3_file(table_art::PVR3_RGB9E5, 8, 8, {e5}, false);
    EXPECT_TRUE(lit_crop_pvr(shared.data(), shared.size(), &crop));
    const BYTES halves = table_art::pvr3_file(table_art::PVR3_RGBA16F, 8, 8, {half}, false);
    EXPECT_TRUE(lit_crop_pvr(halves.data(), halves.size(), &crop));
}

}  // namespace
