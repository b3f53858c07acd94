// The check tool's sheet reader measures every header size against the file before using it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tools/tableart/rgba_sheet.h"

namespace {

using Bytes = std::vector<unsigned char>;

void put_u32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A sheet whose header says width x height after `metadata` bytes, holding `texel_bytes` bytes.
Bytes sheet(std::uint32_t width, std::uint32_t height, std::uint32_t metadata, std::size_t texel_bytes,
            bool rgb565 = false) {
    Bytes bytes(52 + texel_bytes, 0);
    put_u32(bytes, 0, 0x03525650u);
    put_u32(bytes, 8, rgb565 ? 0x00626772u : 0x61626772u);
    put_u32(bytes, 12, rgb565 ? 0x00050605u : 0x08080808u);
    put_u32(bytes, 24, height);
    put_u32(bytes, 28, width);
    put_u32(bytes, 48, metadata);
    for (std::size_t i = 52; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

TEST(RgbaSheet, ReadsASheetThatFitsToTheByte) {
    int width = 0, height = 0;
    Bytes texels;
    ASSERT_TRUE(tableart::parse_rgba_sheet(sheet(3, 2, 4, 4 + 3 * 2 * 4), &width, &height, &texels));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    ASSERT_EQ(texels.size(), 24u);
    EXPECT_EQ(texels.front(), 56);  // after the header and the metadata
}

// A 16-bit sheet reads as 8-bit RGBA: each channel widened to the nearest value, no coverage.
TEST(RgbaSheet, ReadsASixteenBitSheetWidened) {
    Bytes bytes = sheet(2, 1, 0, 4, true);
    const unsigned char words[] = {0x08, 0x84, 0xFF, 0xFF};  // (16, 32, 8) and white
    std::copy(words, words + 4, bytes.begin() + 52);
    int width = 0, height = 0;
    Bytes texels;
    ASSERT_TRUE(tableart::parse_rgba_sheet(bytes, &width, &height, &texels));
    EXPECT_EQ(width, 2);
    EXPECT_EQ(texels, (Bytes{132, 130, 66, 0, 255, 255, 255, 0}));
    EXPECT_FALSE(tableart::parse_rgba_sheet(sheet(2, 1, 0, 3, true), &width, &height, &texels)) << "a byte short";
}

TEST(RgbaSheet, RefusesEveryHeaderSizeTheFileCannotHold) {
    struct LIE {
        const char* what;
        std::uint32_t width, height, metadata;
        std::size_t texel_bytes;
    };
    const LIE lies[] = {
        {"one texel short", 3, 2, 0, 3 * 2 * 4 - 1},
        {"metadata one past the end", 1, 1, 5, 4},
        {"metadata past everything", 1, 1, 0xFFFFFFFFu, 4},
        {"width past the file", 0xFFFFFFFFu, 1, 0, 16},
        {"height past the file", 1, 0xFFFFFFFFu, 0, 16},
        // width x height x 4 wraps to 0 in 64 bits when the sizes are read as signed.
        {"product that wraps", 0x80000000u, 0x80000000u, 0, 16},
        {"product past the file", 0x10000u, 0x10000u, 0, 64},
        {"no width", 0, 4, 0, 16},
        {"no height", 4, 0, 0, 16},
    };
    for (const LIE& lie : lies) {
        int width = 0, height = 0;
        Bytes texels;
        EXPECT_FALSE(tableart::parse_rgba_sheet(sheet(lie.width, lie.height, lie.metadata, lie.texel_bytes), &width,
                                                &height, &texels))
            << lie.what;
        EXPECT_TRUE(texels.empty()) << lie.what;
    }
    int width = 0, height = 0;
    Bytes texels;
    EXPECT_FALSE(tableart::parse_rgba_sheet(Bytes(51, 0), &width, &height, &texels));
}

}  // namespace
