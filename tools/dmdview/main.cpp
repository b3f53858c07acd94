// dmdview: shows the generated display content as PNG pictures, played through the machine's own
// bank decoder and display frame step (so mirroring and holding look as they will in a game).
//
//   dmdview --data ROOT --anim NUMBER --out DIR    every frame of one animation as DIR/NUMBER-FFF.png
//                                                  and all of them in one strip, DIR/NUMBER.png
//   dmdview --data ROOT --sheet DIR                contact sheets: a row per animation of evenly
//                                                  spaced frames, sixteen animations a sheet,
//                                                  DIR/sheet-BANK-PART.png
//   dmdview --data ROOT --video DIR                the video mode's tunnel frames and sprites,
//                                                  DIR/tunnel.png and DIR/sprites.png
//
// ROOT is the generated data root (build/<preset>/data).
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"

namespace {

// An RGB picture with the display's amber dots.
class PICTURE {
public:
    // Every byte starts at 18, so untouched areas show as dark grey; the buffer is row-major, 3
    // bytes per pixel.
    PICTURE(int width, int height) : width_(width), height_(height), rgb_(static_cast<size_t>(width) * height * 3, 18) {}

    // Coordinates outside the picture are dropped silently, so `dots` and `label` may draw cells
    // that overhang an edge without checking.
    void pixel(int x, int y, int r, int g, int b) {
        if (x < 0 || x >= width_ || y < 0 || y >= height_) return;
        uint8_t* p = &rgb_[(static_cast<size_t>(y) * width_ + x) * 3];
        p[0] = static_cast<uint8_t>(r);
        p[1] = static_cast<uint8_t>(g);
        p[2] = static_cast<uint8_t>(b);
    }

    // Dots of `scale` pixels, 0..15 in amber; values of 16 and above (transparent) in dark blue.
    void dots(int left, int top, const uint8_t* dots, int columns, int rows, int scale) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                // `dots` must hold `columns * rows` values, row-major, `columns` to a row.
                const int v = dots[y * columns + x];
                int r = 0, g = 0, b = 0;
                if (v >= 16) {
                    r = 10, g = 14, b = 40;
                } else {
                    // Brightness runs from 0.07 at v=0 to 1.0 at v=15, so unlit dots stay faintly
                    // visible: v=0 gives (18,10,1) and v=15 gives (255,140,20).
                    const double light = 0.07 + 0.93 * v / 15.0;
                    r = static_cast<int>(std::lround(255 * light));
                    g = static_cast<int>(std::lround(140 * light));
                    b = static_cast<int>(std::lround(20 * light));
                }
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        // At scale 3 or more, each dot's last column and row are drawn at quarter
                        // brightness, which shows a grid between the dots. At scale 4 that leaves
                        // 9 of the 16 pixels at full brightness; scale 2 has no grid.
                        const bool gap = scale >= 3 && (dx == scale - 1 || dy == scale - 1);
                        pixel(left + x * scale + dx, top + y * scale + dy, gap ? r / 4 : r, gap ? g / 4 : g, gap ? b / 4 : b);
                    }
            }
    }

    // Digits and a few letters, 3 by 5 pixels, scaled.
    void label(int left, int top, const std::string& text, int scale) {
        // Each glyph is 15 characters, 5 rows of 3, read at `r * 3 + c`, where '1' marks a lit
        // pixel; the digit's value is the index.
        static const char* const glyphs[] = {"111101101101111", "010110010010111", "111001111100111", "111001111001111",
                                             "101101111001001", "111100111001111", "111100111101111", "111001001001001",
                                             "111101111101111", "111101111001111"};
        int x = left;
        for (char ch : text) {
            if (ch >= '0' && ch <= '9') {
                const char* g = glyphs[ch - '0'];
                for (int r = 0; r < 5; ++r)
                    for (int c = 0; c < 3; ++c)
                        if (g[r * 3 + c] == '1')
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx)
                                    pixel(x + c * scale + dx, top + r * scale + dy, 220, 220, 220);
            } else if (ch == '-' || ch == '/') {
                // '-' and '/' both draw one bar across the middle row. Any other character draws
                // nothing but still takes its advance.
                for (int c = 0; c < 3 * scale; ++c) pixel(x + c, top + 2 * scale, 160, 160, 160);
            }
            // The advance is 3 glyph columns plus 1 blank column, so at scale 2 characters are 8
            // pixels apart.
            x += 4 * scale;
        }
    }

    // The picture is written under a ".tmp" name and renamed only after a full write. A failed
    // write never leaves a partial file at `path`.
    bool write(const std::string& path) const {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(width_);
        image.height = static_cast<png_uint_32>(height_);
        image.format = PNG_FORMAT_RGB;
        const std::string temporary = path + ".tmp";
        // A row stride of 0 tells libpng the rows are tightly packed, `width * 3` bytes each.
        if (!png_image_write_to_file(&image, temporary.c_str(), 0, rgb_.data(), 0, nullptr)) {
            std::fprintf(stderr, "dmdview: cannot write %s: %s\n", temporary.c_str(), image.message);
            return false;
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::fprintf(stderr, "dmdview: cannot rename %s\n", temporary.c_str());
            std::remove(temporary.c_str());
            return false;
        }
        return true;
    }

private:
    int width_;
    int height_;
    std::vector<uint8_t> rgb_;
};

using PAGE = std::vector<uint8_t>;

// The display's pages of one animation, from its request to its last frame.
std::vector<PAGE> play(int32_t number, int32_t flags) {
    std::vector<PAGE> pages;
    const uint8_t* header = dmd_anim_data(number);
    if (!header) return pages;
    // The first two header bytes hold the frame count, low byte first; a missing animation returns
    // no pages.
    const int32_t frames = header[0] | (header[1] << 8);
    // Stopping and stepping ten times puts each call at the same starting point, whatever was
    // played before.
    dmd_anim_stop();
    for (int32_t step = 0; step < 10; ++step) dmd_frame_step();
    dmd_anim_start(number, flags);
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t before = dmd_frame_count();
        // The loop steps until the display's frame count moves, at most 5 steps. If it never
        // moves, the same page is captured again, so the result always has exactly `frames` pages.
        for (int32_t step = 0; step < 5 && dmd_frame_count() == before; ++step) dmd_frame_step();
        // The front page is copied because the next step overwrites it.
        pages.emplace_back(dmd_front_page(), dmd_front_page() + DMD_PAGE_SIZE);
    }
    return pages;
}

// Reads only the header, without playing; 0 means the animation is absent or empty.
int32_t frame_count(int32_t number) {
    const uint8_t* header = dmd_anim_data(number);
    return header ? header[0] | (header[1] << 8) : 0;
}

bool write_strip(int32_t number, const std::string& dir) {
    const std::vector<PAGE> pages = play(number, 0);
    if (pages.empty()) {
        std::fprintf(stderr, "dmdview: animation %d has no frames\n", number);
        return false;
    }
    const int scale = 4;
    const int per_row = 8;
    // Each cell has 8 extra pixels of width and 20 of height. The label sits at y+2 and is 10
    // pixels high at scale 2; the dots start at y+16.
    const int cell_w = DMD_WIDTH * scale + 8;
    const int cell_h = DMD_HEIGHT * scale + 20;
    // Rows are rounded up: 13 frames make 2 rows, and the strip is always 8 cells wide.
    const int rows = (static_cast<int>(pages.size()) + per_row - 1) / per_row;
    PICTURE strip(per_row * cell_w, rows * cell_h);
    for (size_t f = 0; f < pages.size(); ++f) {
        PICTURE one(DMD_WIDTH * scale, DMD_HEIGHT * scale);
        one.dots(0, 0, pages[f].data(), DMD_WIDTH, DMD_HEIGHT, scale);
        char name[64];
        // For example, animation 12, frame 7 becomes "/12-007.png".
        std::snprintf(name, sizeof name, "/%d-%03zu.png", number, f);
        // The first failed single-frame write ends the call, and the strip is not written.
        if (!one.write(dir + name)) return false;
        const int x = static_cast<int>(f % per_row) * cell_w;
        const int y = static_cast<int>(f / per_row) * cell_h;
        strip.label(x + 2, y + 2, std::to_string(f), 2);
        strip.dots(x + 2, y + 16, pages[f].data(), DMD_WIDTH, DMD_HEIGHT, scale);
    }
    return strip.write(dir + "/" + std::to_string(number) + ".png");
}

bool write_sheets(const std::string& dir) {
    constexpr int PER_SHEET = 16;
    constexpr int SAMPLES = 6;
    const int scale = 2;
    const int label_w = 70;
    const int cell_w = DMD_WIDTH * scale + 6;
    const int cell_h = DMD_HEIGHT * scale + 6;
    // Only banks below the video bank are scanned; animation numbers are `bank * 256 + index`, so
    // bank 2, index 5 is 517.
    for (int32_t bank = 0; bank < DMD_ANIM_BANK_VIDEO; ++bank) {
        std::vector<int32_t> numbers;
        for (int32_t index = 0; index < DMD_ANIM_PER_BANK; ++index)
            if (frame_count(bank * 256 + index) > 0) numbers.push_back(bank * 256 + index);
        for (size_t first = 0; first < numbers.size(); first += PER_SHEET) {
            // The last sheet of a bank takes the remainder: 20 animations make sheets of 16 and 4.
            const size_t count = std::min<size_t>(PER_SHEET, numbers.size() - first);
            PICTURE sheet(label_w + SAMPLES * cell_w, static_cast<int>(count) * cell_h);
            for (size_t i = 0; i < count; ++i) {
                const int32_t number = numbers[first + i];
                const std::vector<PAGE> pages = play(number, 0);
                const int y = static_cast<int>(i) * cell_h;
                sheet.label(4, y + 8, std::to_string(number), 3);
                // The frame count is drawn under the number, which is 15 pixels high at scale 3.
                sheet.label(4, y + 36, std::to_string(pages.size()), 2);
                for (int s = 0; s < SAMPLES && !pages.empty(); ++s) {
                    // Samples are spread evenly and always include the first and last frame. With
                    // 11 pages they are 0,2,4,6,8,10; with 3 pages they are 0,0,0,1,1,2.
                    const size_t f = pages.size() == 1 ? 0 : s * (pages.size() - 1) / (SAMPLES - 1);
                    sheet.dots(label_w + s * cell_w, y + 3, pages[f].data(), DMD_WIDTH, DMD_HEIGHT, scale);
                }
            }
            char name[64];
            // For example, bank 1, first part becomes "/sheet-01-0.png".
            std::snprintf(name, sizeof name, "/sheet-%02d-%zu.png", bank, first / PER_SHEET);
            if (!sheet.write(dir + name)) return false;
        }
    }
    return true;
}

// A missing or unreadable file yields an empty vector, which the callers' size checks reject.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool write_video(const std::string& root, const std::string& dir) {
    const std::vector<uint8_t> tunnel = read_file(root + "/dat/gen/matrix/video/tunnel.bin");
    const std::vector<uint8_t> sprites = read_file(root + "/dat/gen/matrix/video/sprites.bin");
    // A tunnel frame is 128 by 56 bytes. The sprite file must hold at least 125 four-byte offsets,
    // because the largest entry read below is 4*31+32-32 = 124.
    constexpr int FRAME = 128 * 56;
    if (tunnel.size() < FRAME || sprites.size() < 4 * 125) {
        std::fprintf(stderr, "dmdview: the video files are missing or short\n");
        return false;
    }
    // A partial frame at the end of the file is ignored.
    const int frames = static_cast<int>(tunnel.size() / FRAME);
    const int scale = 2;
    const int per_row = 6;
    // Cells are 262 by 128 pixels, 6 to a row, with the label above the dots.
    PICTURE film(per_row * (128 * scale + 6), ((frames + per_row - 1) / per_row) * (56 * scale + 16));
    for (int f = 0; f < frames; ++f) {
        const int x = (f % per_row) * (128 * scale + 6);
        const int y = (f / per_row) * (56 * scale + 16);
        film.label(x, y + 1, std::to_string(f), 2);
        film.dots(x, y + 13, &tunnel[static_cast<size_t>(f * FRAME)], 128, 56, scale);
    }
    if (!film.write(dir + "/tunnel.png")) return false;

    // An entry is a 4-byte little-endian offset into the same file, read at `entry * 4`.
    auto offset = [&](int entry) {
        const size_t at = static_cast<size_t>(entry) * 4;
        return static_cast<size_t>(sprites[at] | (sprites[at + 1] << 8) | (sprites[at + 2] << 16) |
                                   (static_cast<uint32_t>(sprites[at + 3]) << 24));
    };
    const int big = 4;
    // The top row holds 17 sprites of 24 by 24 at scale 4, 100 pixels apart. Below it are 4 rows,
    // one per kind, of squares up to 32 pixels drawn at scale 2.
    PICTURE sheet(17 * (24 * big + 4), 24 * big + 8 + 4 * (32 * big / 2 + 8));
    for (int k = 0; k < 17; ++k) {
        // The 17 large sprites lie back to back from offset 0, 576 bytes each. Any that would run
        // past the file are skipped.
        const size_t at = offset(0) + static_cast<size_t>(k) * 576;
        if (at + 576 <= sprites.size()) sheet.dots(k * (24 * big + 4), 0, &sprites[at], 24, 24, big);
    }
    for (int kind = 1; kind <= 4; ++kind) {
        int x = 0;
        const int y = 24 * big + 8 + (kind - 1) * (32 * big / 2 + 8);
        for (int size = 2; size <= 32; size += 2) {
            // Kind and size choose the entry `kind * 31 + size - 32`: kind 1, size 2 is entry 1,
            // and kind 4, size 32 is entry 124.
            const size_t at = offset(kind * 31 + size - 32);
            if (at + static_cast<size_t>(size * size) <= sprites.size()) sheet.dots(x, y, &sprites[at], size, size, big / 2);
            // The x position advances even when a sprite is skipped, so each size keeps its
            // column.
            x += size * big / 2 + 4;
        }
    }
    return sheet.write(dir + "/sprites.png");
}

int usage() {
    std::fprintf(stderr,
                 "usage: dmdview --data ROOT (--anim NUMBER --out DIR | --sheet DIR | --video DIR)\n");
    // Exit code 2 marks a usage error, apart from 1 for a failed write.
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    std::string out;
    std::string sheet;
    std::string video;
    int32_t number = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so a trailing option without one is a usage error.
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--data") root = value;
        else if (arg == "--out") out = value;
        else if (arg == "--sheet") sheet = value;
        else if (arg == "--video") video = value;
        else if (arg == "--anim") number = std::atoi(value.c_str());
        else return usage();
    }
    // The data root and at least one mode are required, and `--anim` needs `--out`. Several modes
    // may be given in one run.
    if (root.empty() || (number < 0 && sheet.empty() && video.empty()) || (number >= 0 && out.empty())) return usage();

    // The machine reads files from the data root. It is reset and the display set up before any
    // animation is looked up.
    HEADLESS_MACHINE headless;
    headless.files = HEADLESS_FILES(root, "");
    machine_power_up_reset();
    resource_cache_init();
    dmd_anim_banks_create();
    dmd_pages_init();
    dmd_anim_init();
    bool ok = true;
    // `ok` sits on the right of `&&`, so every requested mode still runs after an earlier failure;
    // any failure makes the exit code 1.
    if (number >= 0) ok = write_strip(number, out) && ok;
    if (!sheet.empty()) ok = write_sheets(sheet) && ok;
    if (!video.empty()) ok = write_video(root, video) && ok;
    // The banks are destroyed and resources freed whatever the outcome.
    dmd_anim_banks_destroy();
    resource_free_all();
    return ok ? 0 : 1;
}
