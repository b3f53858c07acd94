// The overview pictures: each level drawn twice as large, heights in grey, switch zones tinted,
// walls in one colour per kind (hard slate, rubber red, metal silver, hop green, guides white,
// level changes purple, push-outs yellow), and every named item's name written over its middle,
// so a person can check the layout against the shots it is meant to make.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tablec.h"

#ifdef QUORVEX_TABLEC_PNG
#include <png.h>
#endif

namespace tablec {

#ifdef QUORVEX_TABLEC_PNG

namespace {

// Each map pixel becomes a SCALE x SCALE block of the picture.
constexpr int SCALE = 2;
constexpr int OUT_W = WIDTH * SCALE;
constexpr int OUT_H = HEIGHT * SCALE;

// Rows run top to bottom, 3 bytes per pixel, and the canvas starts all black.
struct Canvas {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(static_cast<size_t>(OUT_W) * OUT_H * 3, 0);
    // (px, py) in picture pixels, py down from the top.
    void set(int px, int py, uint8_t r, uint8_t g, uint8_t b) {
        // Writes outside the picture are dropped, so a label near an edge is clipped instead of
        // wrapping.
        if (px < 0 || py < 0 || px >= OUT_W || py >= OUT_H) return;
        // For example, (3, 1) starts at byte (OUT_W + 3) * 3.
        uint8_t* p = &rgb[(static_cast<size_t>(py) * OUT_W + px) * 3];
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }
};

// A 5 x 7 font: upper-case letters, digits and the hyphen; each glyph is seven rows of five bits.
const uint8_t* glyph(char c) {
    // Each row byte holds five columns, and the bit 16 >> c is column c counted from the left.
    static const uint8_t letters[26][7] = {
        {14, 17, 17, 31, 17, 17, 17}, {30, 17, 17, 30, 17, 17, 30}, {14, 17, 16, 16, 16, 17, 14},
        {30, 17, 17, 17, 17, 17, 30}, {31, 16, 16, 30, 16, 16, 31}, {31, 16, 16, 30, 16, 16, 16},
        {14, 17, 16, 23, 17, 17, 15}, {17, 17, 17, 31, 17, 17, 17}, {14, 4, 4, 4, 4, 4, 14},
        {7, 2, 2, 2, 2, 18, 12},      {17, 18, 20, 24, 20, 18, 17}, {16, 16, 16, 16, 16, 16, 31},
        {17, 27, 21, 21, 17, 17, 17}, {17, 17, 25, 21, 19, 17, 17}, {14, 17, 17, 17, 17, 17, 14},
        {30, 17, 17, 30, 16, 16, 16}, {14, 17, 17, 17, 21, 18, 13}, {30, 17, 17, 30, 20, 18, 17},
        {15, 16, 16, 14, 1, 1, 30},   {31, 4, 4, 4, 4, 4, 4},       {17, 17, 17, 17, 17, 17, 14},
        {17, 17, 17, 17, 17, 10, 4},  {17, 17, 17, 21, 21, 21, 10}, {17, 17, 10, 4, 10, 17, 17},
        {17, 17, 10, 4, 4, 4, 4},     {31, 1, 2, 4, 8, 16, 31}};
    static const uint8_t digits[10][7] = {
        {14, 17, 19, 21, 25, 17, 14}, {4, 12, 4, 4, 4, 4, 14},   {14, 17, 1, 2, 4, 8, 31},
        {30, 1, 1, 14, 1, 1, 30},     {2, 6, 10, 18, 31, 2, 2},  {31, 16, 30, 1, 1, 17, 14},
        {6, 8, 16, 30, 17, 17, 14},   {31, 1, 2, 4, 8, 8, 8},    {14, 17, 17, 14, 17, 17, 14},
        {14, 17, 17, 15, 1, 2, 12}};
    static const uint8_t hyphen[7] = {0, 0, 0, 31, 0, 0, 0};
    static const uint8_t blank[7] = {0, 0, 0, 0, 0, 0, 0};
    // Lower case shares the upper-case glyphs, and '_' is drawn as '-'. Any other character is
    // blank but still takes up its six-pixel slot.
    if (c >= 'a' && c <= 'z') return letters[c - 'a'];
    if (c >= 'A' && c <= 'Z') return letters[c - 'A'];
    if (c >= '0' && c <= '9') return digits[c - '0'];
    if (c == '-' || c == '_') return hyphen;
    return blank;
}

// Writes text centred on (cx, cy), white on a dark outline so it reads over any colour.
void write_text(Canvas& canvas, const std::string& text, int cx, int cy) {
    // Each character takes 6 pixels, 5 plus a gap, with the last gap dropped. "AB" is 11 wide and
    // starts at cx - 5; y0 = cy - 3 centres the 7 rows.
    const int w = static_cast<int>(text.size()) * 6 - 1;
    const int x0 = cx - w / 2, y0 = cy - 3;
    // All outlines are drawn before any white, so one letter's outline can never cover its
    // neighbour's strokes.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* rows = glyph(text[i]);
            for (int r = 0; r < 7; ++r)
                for (int c = 0; c < 5; ++c) {
                    if (!(rows[r] & (16 >> c))) continue;
                    const int px = x0 + static_cast<int>(i) * 6 + c, py = y0 + r;
                    if (pass == 0) {
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) canvas.set(px + dx, py + dy, 0, 0, 0);
                    } else {
                        canvas.set(px, py, 255, 255, 255);
                    }
                }
        }
}

// Uses the same value ranges as the wall pictures, but with one flat colour per kind, ignoring
// direction.
void wall_colour(int value, uint8_t& r, uint8_t& g, uint8_t& b) {
    if (value >= 191) { r = 90; g = 110; b = 150; return; }   // hard
    if (value >= 128) { r = 220; g = 40; b = 40; return; }    // rubber
    if (value >= 64) { r = 200; g = 200; b = 210; return; }   // metal
    if (value >= 32) { r = 60; g = 190; b = 60; return; }     // hop
    if (value >= 16 && value <= 23) { r = 255; g = 230; b = 0; return; }  // push-out
    if (value >= 12 && value <= 15) { r = 170; g = 0; b = 220; return; }  // level change
    r = g = b = 255;                                                      // guides
}

// The middle of an item's shape (for its label).
Point middle(const Shape& shape) {
    // For a circle, the label goes at its centre. For an arc, it goes on the arc at the mean of
    // its start and end angles: 0 and 90 give 45 degrees.
    if (shape.kind == Shape::CIRCLE || shape.kind == Shape::ARC) {
        if (shape.kind == Shape::CIRCLE) return shape.points[0];
        const double mid = (shape.start_deg + shape.end_deg) / 2 * 3.14159265358979 / 180.0;
        return Point{shape.points[0].x + shape.radius * std::cos(mid), shape.points[0].y + shape.radius * std::sin(mid)};
    }
    Point sum;
    for (const Point& p : shape.points) {
        sum.x += p.x;
        sum.y += p.y;
    }
    // With no points the divisor is 1, so the division is still defined.
    const double n = shape.points.empty() ? 1.0 : static_cast<double>(shape.points.size());
    return Point{sum.x / n, sum.y / n};
}

// Encodes the canvas; false when libpng fails (nothing after setjmp may need unwinding).
bool encode_canvas(FILE* file, const Canvas& canvas) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, OUT_W, OUT_H, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The canvas is already top to bottom, so rows go out in order.
    for (int y = 0; y < OUT_H; ++y)
        png_write_row(png, const_cast<uint8_t*>(&canvas.rgb[static_cast<size_t>(y) * OUT_W * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_canvas(const Canvas& canvas, const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    const bool encoded = encode_canvas(file, canvas);
    // The file is closed whether or not encoding worked. A failed encode is reported as "cannot
    // encode", even when the close fails too.
    if (std::fclose(file) != 0 || !encoded) {
        error = (encoded ? "cannot write " : "cannot encode ") + path;
        return false;
    }
    return true;
}

}  // namespace

// Does not create the folder; main calls it only after write_pictures has. Each level is painted
// as floor, then zone tint, then walls, and the names go on last so they lie above every colour.
bool write_overviews(const Layout& layout, const Compiled& compiled, const std::string& folder, std::string& error) {
    for (int level = 0; level < LEVELS; ++level) {
        Canvas canvas;
        const Image& zones = compiled.maps[ZONE][level];
        const Image& walls = compiled.maps[WALL][level];
        const Image& heights = compiled.maps[HEIGHT_MAP][level];
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                uint8_t r = 0, g = 0, b = 0;
                const int h = heights.at(x, y);
                // A zero height is dark red only on level 0; on other levels it stays black.
                if (h == 0) {
                    if (level == 0) r = 70;  // holes
                } else {
                    // For example, height 255 gives grey 200.
                    r = g = b = static_cast<uint8_t>(50 + h * 150 / 255);
                }
                if (const int z = zones.at(x, y)) {
                    // Zones tint the floor: a colour of their own per code.
                    const int k = z * 37;
                    r = static_cast<uint8_t>((r + (80 + k % 176)) / 2);
                    g = static_cast<uint8_t>((g + (80 + (k / 3) % 176)) / 2);
                    b = static_cast<uint8_t>((b + 200) / 2);
                }
                // A wall replaces the floor and zone colour completely.
                if (const int w = walls.at(x, y)) wall_colour(w, r, g, b);
                // Map row y lands on picture rows (HEIGHT - 1 - y) * 2 and the row below it, so
                // the top of the playfield is at the top.
                for (int dy = 0; dy < SCALE; ++dy)
                    for (int dx = 0; dx < SCALE; ++dx)
                        canvas.set(x * SCALE + dx, (HEIGHT - 1 - y) * SCALE + dy, r, g, b);
            }
        // Items on other levels and unnamed items are skipped. Positions are flipped the same way
        // the pixels are.
        auto label = [&](const Item& item) {
            if (item.level != level || item.name.empty()) return;
            const Point m = middle(item.shape);
            write_text(canvas, item.name, static_cast<int>(m.x * SCALE), static_cast<int>((HEIGHT - 1 - m.y) * SCALE));
        };
        for (const Item& item : layout.items) label(item);
        // Items of every patch frame are labelled, so names from different frames of one patch are
        // drawn over each other.
        for (const PatchDesc& patch : layout.patches)
            for (const std::vector<Item>& frame : patch.frames)
                for (const Item& item : frame) label(item);
        // The file is named overview_N.png, and the first failure stops the remaining levels.
        if (!write_canvas(canvas, folder + "/overview_" + std::to_string(level) + ".png", error)) return false;
    }
    return true;
}

#else

// Without libpng this always fails, but main never reaches it, because write_pictures fails first.
bool write_overviews(const Layout&, const Compiled&, const std::string&, std::string& error) {
    error = "this tablec was built without libpng; install libpng-dev and rebuild to draw pictures";
    return false;
}

#endif

}  // namespace tablec
