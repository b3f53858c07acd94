// dmdfont: writes the dot-matrix display's fonts (".bit") and its image sheet ("maps.bit") from
// readable sources.
//
//   dmdfont --manifest content/dmd/fonts.txt --out DIR [--preview]
//   dmdfont --maps content/dmd/maps.txt --out DIR [--preview]
//
// A font is rasterised with FreeType from a font file that Debian packages (a bitmap strike or an
// outline), one glyph cell per character 32..127 in a sheet sixteen glyphs wide, one byte per dot:
// 0..15 drawn, 16 transparent. Every file is written to a temporary name and renamed into place.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/manifest_words.h"

namespace {

constexpr int TRANSPARENT = 16;
constexpr int FIRST_CHAR = 32;
constexpr int LAST_CHAR = 127;
constexpr int SHEET_COLUMNS = 16;
constexpr int SHEET_ROWS = 6;
constexpr int PAGE_WIDTH = 128;
constexpr int PAGE_HEIGHT = 32;
constexpr int IMAGE_COUNT = 10;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "dmdfont: %s\n", message.c_str());
    std::exit(1);
}

std::vector<std::string> words_of(const std::string& line) {
    std::optional<std::vector<std::string>> words = manifest::words(line);
    if (!words) fail("unclosed quote in: " + line);
    return *words;
}

int to_int(const std::string& text, const std::string& what) {
    std::optional<int> value = manifest::small_int(text);
    if (!value) fail("bad " + what + " '" + text + "'");
    return *value;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + temporary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename " + temporary + " to " + path);
}

// Preview: blank transparent, '.' dark, '+' dim, '#' bright.
char preview_char(int v) {
    if (v >= TRANSPARENT) return ' ';
    return v == 0 ? '.' : (v < 8 ? '+' : '#');
}

// ---------------------------------------------------------------------------------------------
// Fonts

struct FONT_SPEC {
    std::string file;
    int width = 0;
    int height = 0;
    int advance = 0;
    std::string source;
    int size = 0;          // pixel size for outlines; ignored for bitmap strikes
    int squeeze = 100;     // horizontal scale of outlines, percent
    int baseline = 0;      // cell row of the baseline
    int shift = 0;         // columns a bitmap strike's glyphs move right (negative: left)
    int ink_width = 0;     // columns a glyph may use (from column 0)
    bool shadow = false;   // a dark dot right and below each lit dot where the cell is empty
    int threshold = 4;     // coverage levels below it (of 15) stay transparent
    int level = 15;        // brightness of full coverage
    int stretch_num = 1;   // rows of the source glyph repeated to stretch it by num / den
    int stretch_den = 1;
    std::map<int, int> substitutes;  // character drawn with another character's glyph
};

// One rendered glyph: coverage 0..15 per cell dot, -1 for none.
using CELL = std::vector<int>;

CELL render_glyph(FT_Face face, const FONT_SPEC& spec, int ch, bool outline) {
    CELL cell(static_cast<size_t>(spec.width * spec.height), -1);
    if (ch == ' ') return cell;
    const int source_char = spec.substitutes.count(ch) ? spec.substitutes.at(ch) : ch;
    const FT_Int32 flags = FT_LOAD_RENDER | (outline ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
    if (FT_Load_Char(face, static_cast<FT_ULong>(source_char), flags) != 0) return cell;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    const int glyph_width = static_cast<int>(bitmap.width);
    // Outline glyphs are centred in the ink width (the pen keeps a fixed advance); bitmap strikes
    // keep the strike's own placement.
    int left = slot->bitmap_left + spec.shift;
    if (outline) left = (spec.ink_width - glyph_width + 1) / 2;
    // A stretched glyph keeps its baseline: rows are repeated (nearest row) so edges stay sharp.
    const int rows = static_cast<int>(bitmap.rows) * spec.stretch_num / spec.stretch_den;
    const int top = spec.baseline - slot->bitmap_top * spec.stretch_num / spec.stretch_den;
    for (int r = 0; r < rows; ++r) {
        const unsigned char* row = bitmap.buffer + (r * spec.stretch_den / spec.stretch_num) * bitmap.pitch;
        for (int c = 0; c < glyph_width; ++c) {
            int coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                coverage = (row[c >> 3] & (0x80 >> (c & 7))) ? 15 : 0;
            else
                coverage = (row[c] * 15 + 127) / 255;
            if (coverage < spec.threshold) continue;
            const int x = left + c;
            const int y = top + r;
            if (x < 0 || x >= spec.ink_width || y < 0 || y >= spec.height) continue;
            cell[static_cast<size_t>(y * spec.width + x)] = coverage;
        }
    }
    return cell;
}

std::vector<uint8_t> build_font(const FONT_SPEC& spec, FT_Library library, bool preview) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, spec.source.c_str(), 0, &face) != 0)
        fail("cannot open font " + spec.source + " (run scripts/setup to install the font packages)");
    const bool outline = FT_IS_SCALABLE(face);
    if (outline) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(spec.size)) != 0) fail("cannot size " + spec.source);
        FT_Matrix matrix{static_cast<FT_Fixed>(0x10000L * spec.squeeze / 100), 0, 0, 0x10000L};
        FT_Set_Transform(face, &matrix, nullptr);
    } else {
        if (face->num_fixed_sizes < 1 || FT_Select_Size(face, 0) != 0) fail("no bitmap strike in " + spec.source);
    }

    const int stride = SHEET_COLUMNS * spec.width;
    std::vector<uint8_t> sheet(static_cast<size_t>(SHEET_ROWS * stride * spec.height), TRANSPARENT);
    for (int ch = FIRST_CHAR; ch <= LAST_CHAR; ++ch) {
        // The display draws lower case as upper case; the sheet carries the same glyphs for both.
        const int drawn = (ch >= 'a' && ch <= 'z') ? ch - 32 : ch;
        const CELL cell = render_glyph(face, spec, drawn, outline);
        const int origin = ((ch - FIRST_CHAR) / SHEET_COLUMNS) * stride * spec.height + (ch % SHEET_COLUMNS) * spec.width;
        for (int r = 0; r < spec.height; ++r) {
            for (int c = 0; c < spec.width; ++c) {
                const int coverage = cell[static_cast<size_t>(r * spec.width + c)];
                uint8_t& dot = sheet[static_cast<size_t>(origin + r * stride + c)];
                if (coverage >= 0) {
                    dot = static_cast<uint8_t>(std::max(1, (coverage * spec.level + 7) / 15));
                } else if (spec.shadow) {
                    const bool left_lit = c > 0 && cell[static_cast<size_t>(r * spec.width + c - 1)] >= 0;
                    const bool above_lit = r > 0 && cell[static_cast<size_t>((r - 1) * spec.width + c)] >= 0;
                    const bool corner_lit =
                        c > 0 && r > 0 && cell[static_cast<size_t>((r - 1) * spec.width + c - 1)] >= 0;
                    if (left_lit || above_lit || corner_lit) dot = 0;
                }
            }
        }
    }
    FT_Done_Face(face);

    if (preview) {
        std::printf("%s (%dx%d, advance %d)\n", spec.file.c_str(), spec.width, spec.height, spec.advance);
        for (int line = 0; line < SHEET_ROWS; ++line) {
            for (int r = 0; r < spec.height; ++r) {
                std::string text;
                for (int c = 0; c < stride; ++c)
                    text += preview_char(sheet[static_cast<size_t>((line * spec.height + r) * stride + c)]);
                std::printf("%s\n", text.c_str());
            }
            std::printf("\n");
        }
    }
    return sheet;
}

// Manifest: one font a line:
//   FILE WIDTH HEIGHT ADVANCE SOURCE key=value...
// keys: size, squeeze, baseline, shift, ink, shadow (0/1), threshold, level, stretch=NUM/DEN (rows of a
// bitmap strike repeated to make it taller), and sub=XY (draw X with Y's glyph).
std::vector<FONT_SPEC> read_font_manifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<FONT_SPEC> specs;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        if (w.size() < 5) fail(path + ":" + std::to_string(number) + ": FILE WIDTH HEIGHT ADVANCE SOURCE expected");
        FONT_SPEC spec;
        spec.file = w[0];
        spec.width = to_int(w[1], "width");
        spec.height = to_int(w[2], "height");
        spec.advance = to_int(w[3], "advance");
        spec.source = w[4];
        spec.ink_width = spec.width;
        spec.baseline = spec.height - 1;
        for (size_t i = 5; i < w.size(); ++i) {
            const size_t eq = w[i].find('=');
            if (eq == std::string::npos) fail(path + ":" + std::to_string(number) + ": key=value expected: " + w[i]);
            const std::string key = w[i].substr(0, eq);
            const std::string value = w[i].substr(eq + 1);
            if (key == "size") spec.size = to_int(value, key);
            else if (key == "squeeze") spec.squeeze = to_int(value, key);
            else if (key == "baseline") spec.baseline = to_int(value, key);
            else if (key == "shift") spec.shift = to_int(value, key);
            else if (key == "ink") spec.ink_width = to_int(value, key);
            else if (key == "shadow") spec.shadow = to_int(value, key) != 0;
            else if (key == "threshold") spec.threshold = to_int(value, key);
            else if (key == "level") spec.level = to_int(value, key);
            else if (key == "sub" && value.size() == 2) spec.substitutes[value[0]] = value[1];
            else if (key == "stretch" && std::sscanf(value.c_str(), "%d/%d", &spec.stretch_num, &spec.stretch_den) == 2) {}
            else fail(path + ":" + std::to_string(number) + ": unknown key " + w[i]);
        }
        if (spec.width < 1 || spec.width > 32 || spec.height < 1 || spec.height > 32 || spec.advance < 1 ||
            spec.ink_width < 1 || spec.ink_width > spec.width || spec.level < 1 || spec.level > 15 ||
            spec.squeeze < 10 || spec.squeeze > 400 || spec.stretch_num < 1 || spec.stretch_den < 1 ||
            spec.stretch_num > 4 * spec.stretch_den || spec.stretch_den > 4 * spec.stretch_num)
            fail(path + ":" + std::to_string(number) + ": sizes out of range");
        specs.push_back(spec);
    }
    return specs;
}

// ---------------------------------------------------------------------------------------------
// Images ("maps.bit"): ten full pages, transparent where nothing is drawn.
//
// Manifest commands, each drawing into the current image:
//   shape NAME x,y x,y ...      a named polygon (several lines of one name make one shape)
//   image N                     start image N (0..9)
//   polygon LEVEL x,y x,y ...   a filled polygon (page coordinates; dot centres at +0.5)
//   outline LEVEL x,y x,y ...   its edge only
//   polygon LEVEL NAME          a named shape filled; outline LEVEL NAME its edge
//   rect LEVEL X Y W H          a filled rectangle
//   frame LEVEL X Y W H         its edge only

struct POINT {
    double x;
    double y;
};

std::vector<POINT> points_of(const std::vector<std::string>& w, size_t from, const std::string& where) {
    std::vector<POINT> points;
    for (size_t i = from; i < w.size(); ++i) {
        double x = 0;
        double y = 0;
        char tail = 0;
        if (std::sscanf(w[i].c_str(), "%lf,%lf%c", &x, &y, &tail) != 2) fail(where + ": bad point " + w[i]);
        points.push_back({x, y});
    }
    if (points.size() < 3) fail(where + ": a polygon needs three points");
    return points;
}

void plot(std::vector<uint8_t>& image, int x, int y, int level) {
    if (x < 0 || x >= PAGE_WIDTH || y < 0 || y >= PAGE_HEIGHT) return;
    image[static_cast<size_t>(y * PAGE_WIDTH + x)] = static_cast<uint8_t>(level);
}

bool inside(const std::vector<POINT>& polygon, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const POINT& a = polygon[i];
        const POINT& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

void fill_polygon(std::vector<uint8_t>& image, const std::vector<POINT>& polygon, int level) {
    for (int y = 0; y < PAGE_HEIGHT; ++y)
        for (int x = 0; x < PAGE_WIDTH; ++x)
            if (inside(polygon, x + 0.5, y + 0.5)) plot(image, x, y, level);
}

void outline_polygon(std::vector<uint8_t>& image, const std::vector<POINT>& polygon, int level) {
    std::vector<uint8_t> mask(static_cast<size_t>(PAGE_WIDTH * PAGE_HEIGHT), 0);
    for (int y = 0; y < PAGE_HEIGHT; ++y)
        for (int x = 0; x < PAGE_WIDTH; ++x)
            if (inside(polygon, x + 0.5, y + 0.5)) mask[static_cast<size_t>(y * PAGE_WIDTH + x)] = 1;
    auto at = [&mask](int x, int y) {
        return x >= 0 && x < PAGE_WIDTH && y >= 0 && y < PAGE_HEIGHT && mask[static_cast<size_t>(y * PAGE_WIDTH + x)];
    };
    for (int y = 0; y < PAGE_HEIGHT; ++y)
        for (int x = 0; x < PAGE_WIDTH; ++x)
            if (at(x, y) && !(at(x - 1, y) && at(x + 1, y) && at(x, y - 1) && at(x, y + 1))) plot(image, x, y, level);
}

std::vector<uint8_t> build_maps(const std::string& path, bool preview) {
    std::map<std::string, std::vector<std::vector<POINT>>> shapes;
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::vector<uint8_t> sheet(static_cast<size_t>(IMAGE_COUNT * PAGE_WIDTH * PAGE_HEIGHT), TRANSPARENT);
    std::vector<uint8_t> image(static_cast<size_t>(PAGE_WIDTH * PAGE_HEIGHT), TRANSPARENT);
    int current = -1;
    auto flush = [&]() {
        if (current >= 0) std::copy(image.begin(), image.end(), sheet.begin() + current * PAGE_WIDTH * PAGE_HEIGHT);
    };
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::vector<std::string> w = words_of(line);
        if (w.empty()) continue;
        const std::string where = path + ":" + std::to_string(number);
        if (w[0] == "image" && w.size() == 2) {
            flush();
            current = to_int(w[1], "image number");
            if (current < 0 || current >= IMAGE_COUNT) fail(where + ": images are 0..9");
            std::fill(image.begin(), image.end(), TRANSPARENT);
            continue;
        }
        if (w[0] == "shape" && w.size() >= 5) {
            shapes[w[1]].push_back(points_of(w, 2, where));
            continue;
        }
        if (current < 0) fail(where + ": 'image N' must come first");
        if (w.size() < 2) fail(where + ": a level is missing");
        const int level = to_int(w[1], "level");
        if (level < 0 || level > 15) fail(where + ": levels are 0..15");
        if ((w[0] == "polygon" || w[0] == "outline") && w.size() == 3) {
            const auto shape = shapes.find(w[2]);
            if (shape == shapes.end()) fail(where + ": no shape named " + w[2]);
            for (const std::vector<POINT>& polygon : shape->second)
                (w[0] == "polygon" ? fill_polygon : outline_polygon)(image, polygon, level);
        } else if (w[0] == "polygon") {
            fill_polygon(image, points_of(w, 2, where), level);
        } else if (w[0] == "outline") {
            outline_polygon(image, points_of(w, 2, where), level);
        } else if ((w[0] == "rect" || w[0] == "frame") && w.size() == 6) {
            const int x0 = to_int(w[2], "x");
            const int y0 = to_int(w[3], "y");
            const int width = to_int(w[4], "width");
            const int height = to_int(w[5], "height");
            for (int y = y0; y < y0 + height; ++y)
                for (int x = x0; x < x0 + width; ++x)
                    if (w[0] == "rect" || y == y0 || y == y0 + height - 1 || x == x0 || x == x0 + width - 1)
                        plot(image, x, y, level);
        } else {
            fail(where + ": unknown command " + w[0]);
        }
    }
    flush();
    if (preview) {
        for (int n = 0; n < IMAGE_COUNT; ++n) {
            std::printf("image %d\n", n);
            for (int y = 0; y < PAGE_HEIGHT; ++y) {
                std::string text;
                for (int x = 0; x < PAGE_WIDTH; ++x)
                    text += preview_char(sheet[static_cast<size_t>(n * PAGE_WIDTH * PAGE_HEIGHT + y * PAGE_WIDTH + x)]);
                std::printf("|%s|\n", text.c_str());
            }
        }
    }
    return sheet;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest;
    std::string maps;
    std::string out;
    bool preview = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--manifest" || arg == "--maps" || arg == "--out") && i + 1 < argc) {
            (arg == "--manifest" ? manifest : arg == "--maps" ? maps : out) = argv[++i];
        } else if (arg == "--preview") {
            preview = true;
        } else {
            std::fprintf(stderr, "usage: dmdfont (--manifest FONTS.txt | --maps MAPS.txt) --out DIR [--preview]\n");
            return 2;
        }
    }
    if (out.empty() || (manifest.empty() && maps.empty())) {
        std::fprintf(stderr, "usage: dmdfont (--manifest FONTS.txt | --maps MAPS.txt) --out DIR [--preview]\n");
        return 2;
    }
    if (!manifest.empty()) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) fail("cannot start FreeType");
        for (const FONT_SPEC& spec : read_font_manifest(manifest))
            write_file(out + "/" + spec.file, build_font(spec, library, preview));
        FT_Done_FreeType(library);
    }
    if (!maps.empty()) write_file(out + "/maps.bit", build_maps(maps, preview));
    return 0;
}
