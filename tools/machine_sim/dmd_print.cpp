/*
 * Helpers for the headless machine runner. LAYERED_FILES answers each read from the first of
 * several HEADLESS_FILES roots that has the file, and sends every write to one writable root.
 * dmd_page_text and dmd_page_png turn a display page of 4-bit dot levels into framed text or an
 * amber-dot picture. The font specimen routine fills the display list, steps the display until a
 * page completes, then prints that page. install_services_with_files fills a MACHINE_SERVICES from
 * a HEADLESS_MACHINE with the given files and trace.
 */
#include "dmd_print.h"

#include <png.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/machine/machine_frame.h"
#include "game/rules/dmd_display.h"

// Sixteen characters plus the terminator, indexed by level & 15: level 0 prints a space, level 10
// prints 'o', and level 15 prints '@'.
const char dmd_level_characters[17] = " .,:;-~=+*ox%#&@";

// writable_ gets an empty root and serves only writable paths and writes. Empty roots are skipped,
// and the order of data_roots is the search order.
LAYERED_FILES::LAYERED_FILES(const std::vector<std::string>& data_roots, const std::string& writable_dir)
    : writable_("", writable_dir) {
    for (const std::string& root : data_roots)
        if (!root.empty()) roots_.emplace_back(root, writable_dir);
}

// Returns the first root whose size query is non-negative, or nullptr when no root has the file.
HEADLESS_FILES* LAYERED_FILES::root_with(const char* name) {
    for (HEADLESS_FILES& root : roots_)
        if (root.get_file_size(name) >= 0) return &root;
    return nullptr;
}

int64_t LAYERED_FILES::get_file_size(const char* name) {
    HEADLESS_FILES* root = root_with(name);
    // -1 is returned when no root has the file.
    return root ? root->get_file_size(name) : -1;
}

int64_t LAYERED_FILES::load_file_into(const char* name, void* buffer, int64_t capacity) {
    // The load goes to the same root that reported the size, so a file found in an earlier root
    // hides any copy in a later one.
    HEADLESS_FILES* root = root_with(name);
    return root ? root->load_file_into(name, buffer, capacity) : -1;
}

bool LAYERED_FILES::get_writable_path(const char* name, char* out, size_t capacity) {
    // Writable paths and writes never touch the data roots.
    return writable_.get_writable_path(name, out, capacity);
}

bool LAYERED_FILES::write_text_file(const char* full_path, const char* text) {
    return writable_.write_text_file(full_path, text);
}

std::string dmd_page_text(const uint8_t* page, uint32_t tick, int32_t frame_count) {
    char heading[96];
    std::snprintf(heading, sizeof heading, "tick %" PRIu32 ": display page %d\n", tick, frame_count);
    std::string text = heading;
    // The bar is DMD_WIDTH dashes between two '+' signs, so it matches the '|'-framed rows below.
    const std::string bar = "+" + std::string(DMD_WIDTH, '-') + "+\n";
    text += bar;
    for (int32_t y = 0; y < DMD_HEIGHT; ++y) {
        text += '|';
        // Only the low four bits of a dot choose its character.
        for (int32_t x = 0; x < DMD_WIDTH; ++x) text += dmd_level_characters[page[y * DMD_WIDTH + x] & 15];
        text += "|\n";
    }
    text += bar;
    return text;
}

bool dmd_page_png(const uint8_t* page, const std::string& path, int32_t scale, std::string& error) {
    // Outside 2..32 nothing is drawn and the error is set.
    if (scale < 2 || scale > 32) {
        error = "the PNG scale must be 2..32";
        return false;
    }
    const int32_t width = DMD_WIDTH * scale;
    const int32_t height = DMD_HEIGHT * scale;
    // The buffer starts black, and pixels outside a dot's circle are skipped, so the gaps stay
    // black.
    std::vector<png_byte> pixels(static_cast<size_t>(width) * height * 3, 0);
    // Amber dots, round, with a dark gap between them; an unlit dot stays faintly visible.
    const double radius = scale * 0.42;
    // With scale 4, centre = 1.5 and radius = 1.68. A corner pixel (dx = dy = 1.5) gives 4.5 >
    // 2.82 and stays dark, while (0.5, 1.5) gives 2.5 and is lit.
    const double centre = (scale - 1) / 2.0;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double dx = (x % scale) - centre;
            const double dy = (y % scale) - centre;
            if (dx * dx + dy * dy > radius * radius) continue;
            const int32_t level = page[(y / scale) * DMD_WIDTH + (x / scale)] & 15;
            // Level 0 gives light 0.08, so red is lround(20.4) = 20; level 15 gives 1.0, so the
            // colour is (255, 140, 20).
            const double light = 0.08 + 0.92 * level / 15.0;
            png_byte* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = static_cast<png_byte>(std::lround(255 * light));
            p[1] = static_cast<png_byte>(std::lround(140 * light));
            p[2] = static_cast<png_byte>(std::lround(20 * light));
        }
    }

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const std::string temporary = path + ".tmp";
    // With libpng's simplified writer, a row stride of 0 lets the library work out rows from the
    // width and format. Writing goes to path + ".tmp", which is renamed only after success, so
    // `path` only ever receives a complete picture; on any failure the temporary is removed.
    if (!png_image_write_to_file(&image, temporary.c_str(), 0, pixels.data(), 0, nullptr)) {
        error = std::string("cannot write ") + temporary + ": " + image.message;
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temporary + " to " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void dmd_print_font_specimens() {
    static const char* const names[DMD_FONT_COUNT] = {"6X8", "12X15S", "4X6", "10X15S", "5X8S", "7X10S", "5X10S"};
    // Fonts are numbered from 1, so the table and the name list are indexed by font - 1.
    for (int32_t font = 1; font < DMD_FONT_MAPS; ++font) {
        const DMD_FONT_INFO& info = dmd_font_table[font - 1];
        char name[40];
        std::snprintf(name, sizeof name, "FONT %d %s", font, names[font - 1]);
        dmd_list_reset();
        // The heading with the font's number and name is drawn first; the sample lines start below
        // it, at y = 6.
        dmd_list_text(name, 255, 0, 3, 0);
        // As many lines of sample text as fit under the heading.
        static const char* const samples[] = {"THE QUICK BROWN FOX", "JUMPS OVER 13 LAZY", "DOGS: 1,234,567.890",
                                              "!\"#$%&'()*+,-./:;<=>?@[\\]^_"};
        int32_t y = 6;
        for (const char* sample : samples) {
            // A line is drawn only if it fits entirely. With a font height of 8 and DMD_HEIGHT 32,
            // lines go at 6, 15 and 24, and the fourth, at 33, is dropped.
            if (y + info.height > DMD_HEIGHT) break;
            dmd_list_text(sample, 0, y, font, 0);
            y += info.height + 1;
        }
        const int32_t before = dmd_frame_count();
        // Steps at most five display frames, stopping as soon as the page count changes, so the
        // printed front page is a completed page.
        for (int32_t i = 0; i < 5 && dmd_frame_count() == before; ++i) dmd_frame_step();
        std::printf("%s", dmd_page_text(dmd_front_page(), machine_frame.tick_count, dmd_frame_count()).c_str());
    }
    // Emptied after the loop, so no specimen text is left in the list for whatever runs next.
    dmd_list_reset();
}

void install_services_with_files(HEADLESS_MACHINE& headless, MACHINE_TRACE* trace, MACHINE_FILES* files,
                                 MACHINE_GAME_DATA_FILE* game_data_file) {
    MACHINE_SERVICES services;
    services.host = &headless.host;
    services.files = files;
    services.settings = &headless.settings;
    // A null game-data file falls back to the headless machine's own in-memory one.
    services.game_data_file = game_data_file ? game_data_file : &headless.game_data_file;
    services.controls = &headless.controls;
    services.sound = &headless.sound;
    services.rumble = &headless.rumble;
    services.presentation = &headless.presentation;
    services.frontend = &headless.frontend;
    services.trace = trace;
    machine_services_install(services);
}
