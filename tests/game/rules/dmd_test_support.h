#pragma once
// A display over headless services with small hand-made fonts and images written into a temporary
// data root, so that every drawn dot is predictable.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/machine/data_file_table.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "tests/support/TempDir.h"

namespace dmd_test {

constexpr int32_t GLYPH_LEVEL = 9;

// A test font: every printable glyph but the space is a solid block of GLYPH_LEVEL over its
// advance; the space, and the columns past the advance, are transparent.
inline std::string test_font(int32_t font) {
    const DMD_FONT_INFO& info = dmd_font_table[font - 1];
    const int32_t stride = 16 * info.width;
    std::string bytes(static_cast<size_t>(6 * stride * info.height), static_cast<char>(DMD_TRANSPARENT));
    for (int32_t ch = 33; ch < 128; ++ch) {
        const int32_t origin = ((ch - 32) / 16) * stride * info.height + (ch % 16) * info.width;
        for (int32_t r = 0; r < info.height; ++r)
            for (int32_t c = 0; c < info.advance && c < info.width; ++c)
                bytes[static_cast<size_t>(origin + r * stride + c)] = static_cast<char>(GLYPH_LEVEL);
    }
    return bytes;
}

// Test images: image n draws row n (all columns) at brightness n + 3; image 8 is a full page of 15.
inline std::string test_maps() {
    std::string bytes(static_cast<size_t>(DMD_IMAGE_COUNT * DMD_PAGE_SIZE), static_cast<char>(DMD_TRANSPARENT));
    for (int32_t n = 0; n < DMD_IMAGE_COUNT; ++n) {
        char* image = &bytes[static_cast<size_t>(n * DMD_PAGE_SIZE)];
        if (n == 8) {
            std::fill(image, image + DMD_PAGE_SIZE, static_cast<char>(15));
            continue;
        }
        for (int32_t x = 0; x < DMD_WIDTH; ++x) image[n * DMD_WIDTH + x] = static_cast<char>(n + 3);
    }
    return bytes;
}

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(data.path(), "");
        machine_power_up_reset();
        resource_cache_init();
        for (int32_t font = 1; font <= DMD_FONT_COUNT; ++font)
            write_row(dmd_font_table[font - 1].row, font == DMD_FONT_MAPS ? test_maps() : test_font(font));
    }
    void TearDown() override { resource_free_all(); }

    // Writes the file of a data-file row (with the current variant bytes) under the data root.
    void write_row(int32_t row, const std::string& bytes) {
        char path[DATA_FILE_PATH_CAPACITY];
        ASSERT_TRUE(data_file_path(row, path, sizeof path));
        write_file(path, bytes);
    }
    void write_file(const std::string& relative, const std::string& bytes) {
        const std::filesystem::path path = std::filesystem::path(data.path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Calls the frame step until a page completes.
    void complete_page() {
        const int32_t before = dmd_frame_count();
        for (int32_t i = 0; i < 5 && dmd_frame_count() == before; ++i) dmd_frame_step();
        ASSERT_NE(dmd_frame_count(), before);
    }

    static int32_t front_dot(int32_t x, int32_t y) { return dmd_front_page()[y * DMD_WIDTH + x]; }
    static int32_t back_dot(int32_t x, int32_t y) { return dmd_back_page()[y * DMD_WIDTH + x]; }
    // First and last column of row y whose dot is lit on the front page; -1 when none.
    static std::pair<int32_t, int32_t> lit_span(int32_t y) {
        int32_t first = -1;
        int32_t last = -1;
        for (int32_t x = 0; x < DMD_WIDTH; ++x) {
            if (front_dot(x, y) == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }

    quorvex_test::TempDir data;
    HEADLESS_MACHINE headless;
};

}  // namespace dmd_test
