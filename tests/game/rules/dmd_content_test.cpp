// The display content the build generates: the fonts keep the conventions the display relies on,
// and the banks play through the real decoder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"

namespace {

#ifdef QUORVEX_DATA_DIR
const std::string data_root = QUORVEX_DATA_DIR;
#else
const std::string data_root;
#endif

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
        for (int32_t ch : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789<>*#\\%!?:.,-")) EXPECT_GT(lit(ch), 0) << char(ch);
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
    const std::vector<uint8_t> maps = read_data_file("dat/gen/matrix/fonts/maps.bit");
    ASSERT_EQ(maps.size(), static_cast<size_t>(DMD_IMAGE_COUNT * DMD_PAGE_SIZE));
    for (int32_t n = 0; n < DMD_IMAGE_COUNT; ++n) {
        int32_t drawn = 0;
        for (int32_t i = 0; i < DMD_PAGE_SIZE; ++i) drawn += maps[static_cast<size_t>(n * DMD_PAGE_SIZE + i)] < 16;
        EXPECT_GT(drawn, 20) << "image " << n;
        EXPECT_LT(drawn, DMD_PAGE_SIZE) << "image " << n;
    }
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
