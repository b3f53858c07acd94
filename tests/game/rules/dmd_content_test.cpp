// The display content the build generates: the fonts keep the conventions the display relies on,
// and the banks play through the real decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "tests/game/rules/rules_test_files.h"

namespace {

using rules_test::data_root;

std::vector<uint8_t> read_data_file(const std::string& relative) {
    std::ifstream in(data_root + "/" + relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GeneratedContent : public ::testing::Test {
protected:
    void SetUp() override {
        if (data_root.empty()) GTEST_SKIP() << "no generated data root";
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(data_root, "");
        machine_power_up_reset();
        resource_cache_init();
    }
    void TearDown() override { resource_free_all(); }
    HEADLESS_MACHINE headless;
};

TEST_F(GeneratedContent, FontsKeepTheDisplaysGlyphConventions) {
    static const char* const files[DMD_FONT_COUNT] = {"6x8.bit",  "12x15s.bit", "4x6.bit",   "10x15s.bit",
                                                      "5x8s.bit", "7x10s.bit",  "5x10s.bit", "maps.bit"};
    for (int32_t font = 1; font < DMD_FONT_MAPS; ++font) {
        SCOPED_TRACE(files[font - 1]);
        const DMD_FONT_INFO& info = dmd_font_table[font - 1];
        const std::vector<uint8_t> sheet = read_data_file(std::string("dat/gen/matrix/fonts/") + files[font - 1]);
        ASSERT_EQ(sheet.size(), static_cast<size_t>(6 * 16 * info.width * info.height));
        const int32_t stride = 16 * info.width;
        auto glyph = [&](int32_t ch, int32_t r, int32_t c) {
            return sheet[static_cast<size_t>(((ch - 32) / 16) * stride * info.height + (ch % 16) * info.width +
                                             r * stride + c)];
        };
        auto lit = [&](int32_t ch) {
            int32_t n = 0;
            for (int32_t r = 0; r < info.height; ++r)
                for (int32_t c = 0; c < info.width; ++c) n += glyph(ch, r, c) >= 1 && glyph(ch, r, c) <= 15;
            return n;
        };
        for (int32_t r = 0; r < info.height; ++r)
            for (int32_t c = 0; c < info.width; ++c) ASSERT_GE(glyph(' ', r, c), DMD_TRANSPARENT);
        // Every character the display's texts use.
        for (int32_t ch : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<>*#\\%!?:.,-'/()[]=+"))
            EXPECT_GT(lit(ch), 0) << char(ch);
        for (int32_t ch = 'a'; ch <= 'z'; ++ch)
            for (int32_t r = 0; r < info.height; ++r)
                for (int32_t c = 0; c < info.width; ++c) ASSERT_EQ(glyph(ch, r, c), glyph(ch - 32, r, c));
        // Glyphs leave a gap inside the advance; columns past it carry nothing lit.
        for (int32_t ch = 33; ch < 127; ++ch)
            for (int32_t r = 0; r < info.height; ++r)
                for (int32_t c = info.advance - 1; c < info.width; ++c) {
                    const int32_t dot = glyph(ch, r, c);
                    EXPECT_TRUE(dot == 0 || dot >= DMD_TRANSPARENT) << char(ch) << " row " << r << " column " << c;
                }
    }
}

TEST_F(GeneratedContent, MapImagesLightTheirContinentsInsideTheBaseMap) {
    const std::vector<uint8_t> maps = read_data_file("dat/gen/matrix/fonts/maps.bit");
    ASSERT_EQ(maps.size(), static_cast<size_t>(DMD_IMAGE_COUNT * DMD_PAGE_SIZE));
    auto drawn = [&](int32_t image, int32_t i) { return maps[static_cast<size_t>(image * DMD_PAGE_SIZE + i)] < DMD_TRANSPARENT; };
    // The continents in the order of the explored-continent bits, then the pulsing coastlines.
    const int32_t continents[] = {9, 1, 2, 3, 6, 7, 4, 5};
    std::vector<int32_t> owner(DMD_PAGE_SIZE, -1);
    for (int32_t image : continents) {
        SCOPED_TRACE("image " + std::to_string(image));
        int32_t lit = 0;
        for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) {
            if (!drawn(image, i)) continue;
            ++lit;
            ASSERT_TRUE(drawn(0, i)) << "dot " << i % DMD_WIDTH << "," << i / DMD_WIDTH << " outside the base map";
            EXPECT_EQ(owner[static_cast<size_t>(i)], -1) << "overlaps image " << owner[static_cast<size_t>(i)];
            owner[static_cast<size_t>(i)] = image;
            // Lit brighter than the base map shows it.
            EXPECT_GT(maps[static_cast<size_t>(image * DMD_PAGE_SIZE + i)], maps[static_cast<size_t>(i)]);
        }
        EXPECT_GT(lit, 12);
    }
    // The base map is exactly the continents together; the coastlines lie on it too.
    for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) {
        EXPECT_EQ(drawn(0, i), owner[static_cast<size_t>(i)] >= 0) << "dot " << i;
        if (drawn(8, i)) {
            EXPECT_TRUE(drawn(0, i)) << "coastline dot " << i;
        }
    }
}

// The video mode's fixed-size files: 38 tunnel frames of 128 x 56, and the sprite table with the
// ship's 17 frames of 24 x 24 followed by each item kind at sizes 2..32, back to back.
TEST_F(GeneratedContent, VideoFilesHaveTheirExactSizesAndLayout) {
    const std::vector<uint8_t> tunnel = read_data_file("dat/gen/matrix/video/tunnel.bin");
    EXPECT_EQ(tunnel.size(), 38u * 128u * 56u);
    for (uint8_t dot : tunnel) ASSERT_LE(dot, 15);

    const std::vector<uint8_t> sprites = read_data_file("dat/gen/matrix/video/sprites.bin");
    constexpr size_t table = 125 * 4;
    constexpr size_t items = 4 * (32 * 33 * 65 / 6 - 1);  // the squares of 2..32, per kind
    ASSERT_EQ(sprites.size(), table + 17 * 576 + items);
    auto offset = [&](int32_t entry) {
        const size_t at = static_cast<size_t>(entry) * 4;
        return static_cast<size_t>(sprites[at] | (sprites[at + 1] << 8) | (sprites[at + 2] << 16) |
                                   (static_cast<uint32_t>(sprites[at + 3]) << 24));
    };
    EXPECT_EQ(offset(0), table);
    size_t expected = table + 17 * 576;
    for (int32_t kind = 1; kind <= 4; ++kind)
        for (int32_t size = 2; size <= 32; ++size) {
            ASSERT_EQ(offset(kind * 31 + size - 32), expected) << "kind " << kind << " size " << size;
            expected += static_cast<size_t>(size * size);
        }
    EXPECT_EQ(expected, sprites.size());
    // Every item shows at its smallest size and leaves transparent corners at its largest.
    for (int32_t kind = 1; kind <= 4; ++kind) {
        const size_t small = offset(kind * 31 + 2 - 32);
        EXPECT_LT(*std::min_element(sprites.begin() + static_cast<long>(small), sprites.begin() + static_cast<long>(small + 4)),
                  DMD_TRANSPARENT) << "kind " << kind;
        EXPECT_GE(sprites[offset(kind * 31)], DMD_TRANSPARENT) << "kind " << kind;
    }
}

// The resource cache takes a file starting with "CMP" for a compressed one and stops the program.
TEST_F(GeneratedContent, NoGeneratedFileLooksCompressed) {
    int32_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_root + "/dat/gen/matrix")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        char head[3] = {};
        in.read(head, 3);
        EXPECT_NE(std::string(head, 3), "CMP") << entry.path();
    }
    EXPECT_EQ(files, 7 + 1 + 17 + 2);  // the fonts, the images, the banks, the video files
}

// Every animation the display effects, scripts and rules ask for (a rules change that asks for
// another adds it here).
const int32_t requested_animations[] = {
    // Bank 0: game-time pictures, captions and backgrounds, and the souvenirs (53 + souvenir).
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
    31, 32, 33, 34, 35, 36, 37, 39, 40, 42, 45, 47, 48, 49, 50, 51, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63,
    64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86,
    // Exploration introductions (banks 1, 4, 7, 10) and films (banks 2, 3, 5, 6, 8, 9, 11, 12).
    256, 257, 1024, 1025, 1792, 1793, 2560, 2561,
    512, 513, 514, 515, 516, 517, 518,
    768, 769, 770, 771, 772, 773, 774,
    1281, 1282, 1283, 1284, 1286, 1287,
    1536, 1537, 1538, 1539, 1540, 1541, 1542, 1543, 1544, 1545,
    2048, 2049, 2050, 2051, 2052, 2053, 2054, 2055, 2056, 2057,
    2304, 2305, 2306, 2307, 2308, 2309, 2310, 2311, 2312, 2313,
    2816, 2817, 2818, 2819, 2820, 2821, 2822, 2823, 2824,
    3072, 3073, 3074, 3075, 3076, 3077, 3078, 3079,
    // VORLASKIN! frenzy and the end of the universe; attract; frenzies and time travel; zone select.
    3328, 3330, 3331, 3332, 3333, 3334,
    3584, 3585, 3586,
    3840, 3841, 3842, 3843, 3844, 3845, 3846, 3847, 3848, 3849, 3850, 3851, 3852, 3853, 3854,
    4096,
};

TEST_F(GeneratedContent, EveryRequestedAnimationHasFrames) {
    dmd_anim_banks_create();
    for (int32_t number : requested_animations) {
        const uint8_t* header = dmd_anim_data(number);
        ASSERT_NE(header, nullptr) << number;
        EXPECT_GE(header[0] | (header[1] << 8), 1) << "animation " << number << " is empty";
    }
    dmd_anim_banks_destroy();
}

TEST_F(GeneratedContent, EveryBankLoadsAndItsAnimationsPlayToTheirEnd) {
    dmd_anim_banks_create();
    dmd_pages_init();
    dmd_anim_init();
    int32_t animations = 0;
    for (int32_t bank = 0; bank < DMD_ANIM_BANK_VIDEO; ++bank) {
        for (int32_t index = 0; index < DMD_ANIM_PER_BANK; ++index) {
            const uint8_t* header = dmd_anim_data(bank * 256 + index);
            ASSERT_NE(header, nullptr) << bank << " " << index;
            const int32_t frames = header[0] | (header[1] << 8);
            if (frames == 0) continue;
            ++animations;
            dmd_anim_start(bank * 256 + index, 0);
            int32_t lit_pages = 0;
            for (int32_t page = 0; page <= frames; ++page) {
                for (int32_t step = 0; step < 5; ++step) dmd_frame_step();
                for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i)
                    if (dmd_front_page()[i]) {
                        ++lit_pages;
                        break;
                    }
            }
            EXPECT_EQ(dmd_anim_current(), -1);
            EXPECT_GT(lit_pages, 0) << bank * 256 + index;
        }
    }
    EXPECT_GE(animations, 8);
    EXPECT_EQ(machine_world.rules.anim.damaged_animations, 0);
    EXPECT_TRUE(headless.host.lines.empty()) << headless.host.lines.front();
}

}  // namespace
