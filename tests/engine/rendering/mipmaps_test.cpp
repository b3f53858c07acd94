#include <gtest/gtest.h>

#include <vector>

#include "engine/rendering/ccMipmaps.h"

namespace {

using q2d::ccMipmapHalf;
using q2d::ccMipmapNextLevelRGBA8;

// One channel's picture as RGBA with that value in every channel.
std::vector<unsigned char> grey(const std::vector<int>& values) {
    std::vector<unsigned char> out;
    for (int v : values) out.insert(out.end(), 4, static_cast<unsigned char>(v));
    return out;
}

std::vector<int> firstChannel(const std::vector<unsigned char>& rgba) {
    std::vector<int> out;
    for (size_t i = 0; i < rgba.size(); i += 4) out.push_back(rgba[i]);
    return out;
}

TEST(Mipmaps, LevelSizesHalveDownToOne) {
    const unsigned cases[][2] = {{1, 1}, {2, 1}, {3, 1}, {5, 2}, {142, 71}, {71, 35}};
    for (const auto& c : cases) EXPECT_EQ(ccMipmapHalf(c[0]), c[1]) << c[0];
}

TEST(Mipmaps, TexelsAreTheSoftwareRenderersRoundedBlends) {
    struct CASE {
        unsigned width, height;
        std::vector<int> pixels;
        std::vector<int> next;
    };
    const CASE cases[] = {
        // Each pair is blended with rounding, then the two rows: not the plain rounded mean.
        {2, 2, {0, 1, 1, 1}, {1}},
        {2, 2, {0, 0, 0, 1}, {1}},
        {2, 2, {10, 20, 30, 41}, {26}},
        {2, 2, {255, 255, 255, 255}, {255}},
        // One texel wide or high: that side stays, the other halves.
        {1, 4, {0, 100, 200, 255}, {50, 228}},
        {4, 1, {0, 100, 200, 255}, {50, 228}},
        // Odd sizes sample between texels: three to one takes the middle one.
        {3, 1, {10, 90, 250}, {90}},
        {5, 1, {0, 40, 80, 120, 160}, {30, 130}},
    };
    for (const CASE& c : cases) {
        std::vector<unsigned char> next;
        ccMipmapNextLevelRGBA8(grey(c.pixels).data(), c.width, c.height, next);
        EXPECT_EQ(firstChannel(next), c.next) << c.width << "x" << c.height;
        ASSERT_EQ(next.size(), c.next.size() * 4);
        for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(next[i], next[i - i % 4]) << "channels alike";
    }
}

TEST(Mipmaps, ChannelsAreFilteredApart) {
    const std::vector<unsigned char> pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0};
    std::vector<unsigned char> next;
    ccMipmapNextLevelRGBA8(pixels.data(), 2, 2, next);
    EXPECT_EQ(next, (std::vector<unsigned char>{64, 64, 64, 128}));
}

TEST(Mipmaps, NoPixelsGiveNoLevel) {
    std::vector<unsigned char> next = {1, 2, 3};
    ccMipmapNextLevelRGBA8(nullptr, 4, 4, next);
    EXPECT_TRUE(next.empty());
    const unsigned char pixel[4] = {1, 2, 3, 4};
    ccMipmapNextLevelRGBA8(pixel, 0, 1, next);
    EXPECT_TRUE(next.empty());
}

}  // namespace
