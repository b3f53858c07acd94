// dmdanim: writes the display's animation banks ("anims0.dms" .. "anims16.dms") from a readable
// manifest of animations drawn frame by frame from simple layers.
//
//   dmdanim --manifest content/dmd/anims.txt --fonts DIR --out DIR [--preview NUMBER]
//
// Manifest (one command a line, '#' starts a comment, "..." holds blanks):
//   bank B                          following animations go into bank B (0..16)
//   anim INDEX FRAMES ["caption"]   a new animation of FRAMES frames at INDEX (0..255, or the whole
//                                   animation number when it lies in bank B)
//   define NAME ... end             a macro: its lines, with $1..$9 standing for the arguments of
//   use NAME ARGS...                a `use`, which stands for them (macros may use macros)
// and layers, drawn in order onto each frame of the current animation (which starts dark):
//   fill LEVEL                      every dot
//   text FONT X Y "TEXT"            display fonts 1..7; X 128 centres, X above 128 right-aligns on
//                                   column X - 128, as the display list does
//   box LEVEL X Y W H               filled rectangle; frame LEVEL X Y W H draws its edge
//   poly LEVEL x,y x,y x,y ...      filled polygon; outline LEVEL x,y ... its edge only
//   line LEVEL x,y x,y
//   circle LEVEL X Y R              filled disc; ring LEVEL X Y R its edge
//   image N                         image N of "maps.bit"
//   rings X Y                       rings spreading out from (X, Y)
//   sparkle COUNT SEED              twinkling dots
//   wipe [right|left|down|up]       a bright bar sweeping across, leaving a fading trail
//   noise SEED                      random dots of every level
//   stars COUNT SEED X Y            streaks flying out of (X, Y)
//   tunnel X Y                      frames rushing past around (X, Y)
//   vortex ARMS X Y                 spiral arms turning around (X, Y)
//   clock X Y R                     a clock face whose hands race
//   burst X Y COUNT SEED            sparks thrown out, falling and fading
//   fountain X Y COUNT SEED         sparks thrown up and falling back, without end
//   plasma SEED                     a slowly moving cloud
//   floor Y                         a grid floor scrolling toward the viewer below row Y
//   lightning x,y x,y SEED          a flickering bolt
//   bars COUNT SEED                 bouncing level bars
//   iris in|out X Y                 everything outside a growing (shrinking) circle goes dark
//   fade in|out                     brightness of everything drawn so far, rising or falling
//   dim                             everything drawn so far at level / 15 of its brightness
//   flash                           everything lit at least to a level falling to 0
//   invert                          every dot's level turned over
//   shake AMPLITUDE                 everything drawn so far jolted, calming down
// Each layer takes options: at=A..B (frames it is drawn on, all by default; A.. to the end;
// negative frames count back from the end, -1 the last), to=X,Y (where its position moves to,
// linearly over its frames; shapes, lines and images move by an offset, from=X,Y to to=X,Y),
// level=L (its brightness, 1..15), scale=A..B (percent, for text, images, shapes, circles and
// clocks), spin=DEGREES (shapes turned over the frames), blink=N (N frames shown, N hidden) and
// speed=PERCENT (the pace of moving patterns).
// Every bank is written with a full table of 256 offsets; unused entries point at an empty
// animation. A file is written under a temporary name and renamed into place. Everything is
// deterministic, so every build writes the same banks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <tuple>
#include <utility>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/rules/dmd_display.h"
#include "tools/dmdanim/dms_encoder.h"

#include "tools/manifest_words.h"

namespace {

// One bank per file, anims0.dms through anims16.dms; bank numbers in the manifest are checked
// against this.
constexpr int BANK_FILES = 17;
constexpr int WIDTH = 128;
constexpr int HEIGHT = 32;
// Sheet values at or above 16 are not drawn.
constexpr int TRANSPARENT = 16;

// Prints the message and exits with status 1; every manifest and I/O error ends here, so callers
// need no error returns.
[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "dmdanim: %s\n", message.c_str());
    std::exit(1);
}

// Reads the whole file as bytes; a file that cannot be opened stops the tool.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Writes to path.tmp first; if writing fails, the tool exits before the rename, so an existing
    // file at path is left as it was.
    const std::string temporary = path + ".tmp";
    {
        // The inner scope closes the stream, flushing it, before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + temporary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Checking the stream after write catches a failed or short write.
        if (!out) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename " + temporary);
}

// A nullopt from manifest::words is reported as an unclosed quote.
std::vector<std::string> words_of(const std::string& line, const std::string& where) {
    std::optional<std::vector<std::string>> words = manifest::words(line);
    if (!words) fail(where + ": unclosed quote");
    return *words;
}

int to_int(const std::string& text, const std::string& where) {
    std::optional<int> value = manifest::small_int(text);
    if (!value) fail(where + ": bad number '" + text + "'");
    return *value;
}

// One layer line: its kind, its positional arguments, and the options parsed out of its name=value
// words.
struct LAYER {
    std::string kind;
    std::vector<std::string> args;
    // First frame drawn; a negative value counts back from the end and is resolved in draw_layer.
    int from = 0;
    int to_frame = -1;  // -1: the animation's last frame
    // Set by to= or from=; without it positions stay put.
    bool moves = false;
    // The offset that polygons, lines and images start from; layers with X Y arguments start from
    // those instead.
    double from_x = 0;  // a shape's starting offset
    double from_y = 0;
    double to_x = 0;
    double to_y = 0;
    int level = 15;
    // When set, text and images go through draw_scaled; polygons, circles, rings and clocks always
    // apply the scale value, which stays 1 without scale=.
    bool scaled = false;
    double scale_from = 100;  // percent
    double scale_to = 100;
    double spin = 0;   // degrees turned over the layer's frames
    int blink = 0;     // frames shown, then as many hidden
    // speed=150 gives 1.5.
    double speed = 1;  // percent / 100 of a moving layer's own pace
    // The "path:line" put in front of every error message.
    std::string where;
};

// One anim command with its layers; read_manifest only accepts bank 0..16, index 0..255 and
// 1..2000 frames.
struct ANIMATION_SPEC {
    int bank = 0;
    int index = 0;
    int frames = 0;
    std::string caption;
    std::vector<LAYER> layers;
};

// Fonts 1..7 and the images, as the display has them.
struct SHEETS {
    // Filled in main in font_files order, so entry f holds font f + 1; the entry at DMD_FONT_MAPS
    // - 1 is read as the image sheet.
    std::vector<uint8_t> fonts[DMD_FONT_COUNT];
};

// Deterministic small generator, so that every build writes the same banks.
uint32_t mix(uint32_t x) {
    // Scrambles x with shifts and multiplies so that neighbouring inputs such as seed * k + i give
    // unrelated outputs; the same input gives the same output on every run.
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

class CANVAS {
public:
    // A reference: the canvas draws into a frame it does not own, laid out row by row at y * 128 +
    // x.
    DMS_FRAME& frame;
    void set(int x, int y, int level) {
        // Dots off the screen are dropped, so anything may be drawn partly outside it.
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return;
        // Levels are clamped to 0..15, so effects may pass negative or overlarge values without
        // checks.
        frame[static_cast<size_t>(y * WIDTH + x)] = static_cast<uint8_t>(std::clamp(level, 0, 15));
    }
    // Keeps the larger of the old and new level, so overlapping effects never darken each other.
    void brighten(int x, int y, int level) {
        if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT) return;
        uint8_t& dot = frame[static_cast<size_t>(y * WIDTH + x)];
        dot = static_cast<uint8_t>(std::max<int>(dot, std::clamp(level, 0, 15)));
    }
};

int text_width(const std::string& text, int font) {
    const DMD_FONT_INFO& info = dmd_font_table[font - 1];
    // Every glyph but the last takes an advance and the last takes its own width: three characters
    // with advance 7 and width 6 span 2 * 7 + 6 = 20 dots.
    return text.empty() ? 0 : static_cast<int>(text.size() - 1) * info.advance + info.width;
}

void draw_text(CANVAS& canvas, const SHEETS& sheets, int font, int x, int y, const std::string& text, int level) {
    const DMD_FONT_INFO& info = dmd_font_table[font - 1];
    const std::vector<uint8_t>& sheet = sheets.fonts[font - 1];
    // Centred on column 64: a 20-dot text starts at 54.
    if (x == 128) x = 64 - text_width(text, font) / 2;
    else if (x > 128) x = (x - 128) + 1 - text_width(text, font);
    // The sheet lays glyphs 16 to a row, so one pixel row of the sheet is 16 glyph widths.
    const int stride = 16 * info.width;
    for (char raw : text) {
        int ch = static_cast<unsigned char>(raw);
        // Lowercase letters draw as capitals.
        if (ch >= 'a' && ch <= 'z') ch -= 32;
        // Only codes 32..127 have glyphs; any other character draws nothing but still advances x.
        if (ch >= 32 && ch < 128) {
            // Glyph ch starts on band (ch - 32) / 16, each band height rows tall, at column ch %
            // 16, which equals (ch - 32) % 16; 'A' (65) is band 2, column 1.
            const size_t origin = static_cast<size_t>(((ch - 32) / 16) * stride * info.height + (ch % 16) * info.width);
            for (int r = 0; r < info.height; ++r)
                for (int c = 0; c < info.width; ++c) {
                    const size_t at = origin + static_cast<size_t>(r * stride + c);
                    // Sheet values of 16 or more, and reads past the sheet's end, leave the dot as
                    // it was.
                    if (at >= sheet.size() || sheet[at] >= TRANSPARENT) continue;
                    // The sheet level is scaled by the layer level: sheet 15 at level 10 gives 10.
                    canvas.set(x + c, y + r, sheet[at] * level / 15);
                }
        }
        x += info.advance;
    }
}

struct POINT {
    double x;
    double y;
};

POINT to_point(const std::string& text, const std::string& where) {
    double x = 0;
    double y = 0;
    char tail = 0;
    // Exactly two numbers and nothing after them; a trailing character makes sscanf return 3.
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &x, &y, &tail) != 2) fail(where + ": bad point " + text);
    return {x, y};
}

// Even-odd test: counts the edges that cross the horizontal through (x, y) to the right of the
// point; j starts at the last vertex so the closing edge is included.
bool inside(const std::vector<POINT>& polygon, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const POINT& a = polygon[i];
        const POINT& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Filled, or only the dots of the fill that touch its outside.
void draw_polygon(CANVAS& canvas, const std::vector<POINT>& polygon, int level, bool filled) {
    // Bounding box of the vertices, starting from an inverted box so that any vertex widens it.
    double x0 = WIDTH, y0 = HEIGHT, x1 = -1, y1 = -1;
    for (const POINT& p : polygon) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // One dot of margin around the box, clamped to the screen.
    const int left = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int right = std::min(WIDTH - 1, static_cast<int>(std::ceil(x1)) + 1);
    const int top = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int bottom = std::min(HEIGHT - 1, static_cast<int>(std::ceil(y1)) + 1);
    // Each dot is tested at its centre.
    auto in = [&](int x, int y) { return inside(polygon, x + 0.5, y + 0.5); };
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            if (!in(x, y)) continue;
            // For an outline, a dot is drawn only when at least one of its four neighbours lies
            // outside.
            if (filled || !(in(x - 1, y) && in(x + 1, y) && in(x, y - 1) && in(x, y + 1))) canvas.set(x, y, level);
        }
}

void draw_line(CANVAS& canvas, double x0, double y0, double x1, double y1, int level, bool add = false) {
    // One step per dot along the longer axis, and at least one, so (0,0) to (10,3) takes 10 steps
    // and 11 dots with no gaps.
    const int steps = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)))));
    for (int i = 0; i <= steps; ++i) {
        const double k = static_cast<double>(i) / steps;
        // floor(v + 0.5) rounds halves upward, negative coordinates included.
        const int x = static_cast<int>(std::floor(x0 + (x1 - x0) * k + 0.5));
        const int y = static_cast<int>(std::floor(y0 + (y1 - y0) * k + 0.5));
        if (add) canvas.brighten(x, y, level);
        else canvas.set(x, y, level);
    }
}

// Maps a hash into [0, 1) in 10007 steps.
double unit(uint32_t h) { return static_cast<double>(h % 10007u) / 10007.0; }

// Draws through a scratch page, then scales what was drawn about its centre (or `pivot`).
template <typename DRAW>
void draw_scaled(CANVAS& canvas, double scale, const POINT* pivot, DRAW draw) {
    DMS_FRAME scratch;
    // 255 marks a dot as not drawn, since real levels are 0..15.
    scratch.fill(255);
    CANVAS layer{scratch};
    draw(layer);
    // Anything at or below 1% scale is dropped after being drawn into scratch.
    if (scale <= 0.01) return;
    POINT centre{64, 16};
    if (pivot) {
        centre = *pivot;
    } else {
        // Without a pivot, the centre is the middle of the dots actually drawn.
        int x0 = WIDTH, y0 = HEIGHT, x1 = -1, y1 = -1;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (scratch[static_cast<size_t>(y * WIDTH + x)] != 255) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        // Nothing was drawn, so there is nothing to scale.
        if (x1 < 0) return;
        // Dots in columns 10..19 give a centre x of 15.
        centre = {(x0 + x1 + 1) / 2.0, (y0 + y1 + 1) / 2.0};
    }
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            // Each screen dot looks back to the scratch dot it comes from, nearest by floor, so
            // enlarging leaves no holes.
            const int sx = static_cast<int>(std::floor(centre.x + (x + 0.5 - centre.x) / scale));
            const int sy = static_cast<int>(std::floor(centre.y + (y + 0.5 - centre.y) / scale));
            if (sx < 0 || sx >= WIDTH || sy < 0 || sy >= HEIGHT) continue;
            const uint8_t v = scratch[static_cast<size_t>(sy * WIDTH + sx)];
            // Only drawn scratch dots reach the canvas, so whatever lies below shows through.
            if (v != 255) canvas.set(x, y, v);
        }
}

// draw_layer has already resolved layer.from and to_frame to frame numbers.
void draw_resolved(CANVAS& canvas, const SHEETS& sheets, const LAYER& layer, int frame, int to_frame) {
    if (frame < layer.from || frame > to_frame) return;
    // local counts frames from the layer's first frame; the moving patterns use it as their clock.
    const int local = frame - layer.from;
    // With blink=3, frames 0..2 of the layer show, 3..5 are hidden, and so on.
    if (layer.blink > 0 && (local / layer.blink) % 2 == 1) return;
    // t runs from 0 to 1 over the layer's frames; a layer on a single frame stays at 0.
    const double t = to_frame > layer.from ? static_cast<double>(frame - layer.from) / (to_frame - layer.from) : 0.0;
    const std::vector<std::string>& a = layer.args;
    const std::string& where = layer.where;
    // Demands the exact argument count, or the tool stops.
    auto need = [&](size_t n) {
        if (a.size() != n) fail(where + ": " + layer.kind + " takes " + std::to_string(n) + " arguments");
    };
    auto moved = [&](double x, double y, double& out_x, double& out_y) {
        // Linear from the given start to to=: start 0, to=100 and t 0.25 give 25.
        out_x = layer.moves ? x + (layer.to_x - x) * t : x;
        out_y = layer.moves ? y + (layer.to_y - y) * t : y;
    };
    // Parses argument i on each call and stops the tool on anything manifest::small_int rejects.
    auto number = [&](size_t i) { return to_int(a[i], where); };
    // scale=50..150 gives 1.0 halfway through.
    const double scale = (layer.scale_from + (layer.scale_to - layer.scale_from) * t) / 100.0;
    const double speed = layer.speed;
    const int level = layer.level;
    if (layer.kind == "fill") {
        need(1);
        const int v = number(0);
        // Overwrites every dot, so anything drawn before it is lost.
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(std::clamp(v, 0, 15));
    } else if (layer.kind == "text") {
        need(4);
        const int font = number(0);
        if (font < 1 || font > 7) fail(where + ": text fonts are 1..7");
        double x = 0;
        double y = 0;
        moved(number(1), number(2), x, y);
        const int px = static_cast<int>(std::lround(x));
        const int py = static_cast<int>(std::lround(y));
        // Scaled text grows about the middle of what it drew.
        if (layer.scaled)
            draw_scaled(canvas, scale, nullptr, [&](CANVAS& c) { draw_text(c, sheets, font, px, py, a[3], level); });
        else
            draw_text(canvas, sheets, font, px, py, a[3], level);
    } else if (layer.kind == "box" || layer.kind == "frame") {
        need(5);
        const int v = number(0);
        double x0 = 0;
        double y0 = 0;
        moved(number(1), number(2), x0, y0);
        const int x = static_cast<int>(std::lround(x0));
        const int y = static_cast<int>(std::lround(y0));
        const int w = number(3);
        const int h = number(4);
        // Width and height are neither scaled nor moved; only the corner moves.
        for (int r = y; r < y + h; ++r)
            for (int c = x; c < x + w; ++c)
                if (layer.kind == "box" || r == y || r == y + h - 1 || c == x || c == x + w - 1) canvas.set(c, r, v);
    } else if (layer.kind == "image") {
        need(1);
        const int n = number(0);
        const std::vector<uint8_t>& maps = sheets.fonts[DMD_FONT_MAPS - 1];
        // Images are 128 by 32 bytes each, back to back, and the sheet must hold all of image n.
        if (n < 0 || n >= DMD_IMAGE_COUNT || maps.size() < static_cast<size_t>((n + 1) * WIDTH * HEIGHT))
            fail(where + ": no image " + a[0]);
        double dx = 0;
        double dy = 0;
        moved(layer.from_x, layer.from_y, dx, dy);
        auto draw = [&](CANVAS& c) {
            for (int y = 0; y < HEIGHT; ++y)
                for (int x = 0; x < WIDTH; ++x) {
                    const int s = maps[static_cast<size_t>(n * WIDTH * HEIGHT + y * WIDTH + x)];
                    if (s < TRANSPARENT)
                        c.set(x + static_cast<int>(std::lround(dx)), y + static_cast<int>(std::lround(dy)), s * level / 15);
                }
        };
        // Scaled images grow about the screen centre, shifted along with the image.
        const POINT pivot{64 + dx, 16 + dy};
        if (layer.scaled) draw_scaled(canvas, scale, &pivot, draw);
        else draw(canvas);
    } else if (layer.kind == "poly" || layer.kind == "outline") {
        if (a.size() < 4) fail(where + ": " + layer.kind + " LEVEL x,y x,y x,y ...");
        const int v = number(0);
        std::vector<POINT> points;
        POINT centre{0, 0};
        for (size_t i = 1; i < a.size(); ++i) {
            points.push_back(to_point(a[i], where));
            // The centre is the mean of the vertices.
            centre.x += points.back().x / static_cast<double>(a.size() - 1);
            centre.y += points.back().y / static_cast<double>(a.size() - 1);
        }
        double dx = 0;
        double dy = 0;
        moved(layer.from_x, layer.from_y, dx, dy);
        const double angle = layer.spin * t * M_PI / 180.0;
        for (POINT& p : points) {
            // Each vertex is scaled about the centre, turned by spin * t degrees, and shifted by
            // the layer's offset.
            const double x = (p.x - centre.x) * scale;
            const double y = (p.y - centre.y) * scale;
            p = {centre.x + dx + x * std::cos(angle) - y * std::sin(angle), centre.y + dy + x * std::sin(angle) + y * std::cos(angle)};
        }
        // The polygon's own level is scaled by level=: 12 at level 10 gives 8.
        draw_polygon(canvas, points, v * level / 15, layer.kind == "poly");
    } else if (layer.kind == "line") {
        need(3);
        const int v = number(0);
        const POINT p0 = to_point(a[1], where);
        const POINT p1 = to_point(a[2], where);
        double dx = 0;
        double dy = 0;
        moved(layer.from_x, layer.from_y, dx, dy);
        draw_line(canvas, p0.x + dx, p0.y + dy, p1.x + dx, p1.y + dy, v * level / 15);
    } else if (layer.kind == "circle" || layer.kind == "ring") {
        need(4);
        // The level also passes through level=, and the radius follows scale=.
        const int v = number(0) * level / 15;
        double cx = 0;
        double cy = 0;
        moved(number(1), number(2), cx, cy);
        const double r = number(3) * scale;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                // A ring takes the dots whose centres lie within 0.6 of the radius.
                if (layer.kind == "circle" ? d <= r : std::fabs(d - r) < 0.6) canvas.set(x, y, v);
            }
    } else if (layer.kind == "rings") {
        need(2);
        double cx = 0;
        double cy = 0;
        moved(number(0), number(1), cx, cy);
        // The outer ring grows from 4 to 84 over the layer, with further rings every 12 inside it.
        const double radius = 4.0 + t * 80.0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                // Multiplying the x distance by 0.6 widens the rings sideways, to r / 0.6 columns.
                const double d = std::hypot((x - cx) * 0.6, y - cy);
                for (double r = radius; r > 0; r -= 12.0)
                    if (std::fabs(d - r) < 1.0) canvas.brighten(x, y, static_cast<int>(level * (1.0 - t * 0.6)));
            }
    } else if (layer.kind == "sparkle") {
        need(2);
        const int count = number(0);
        const uint32_t seed = static_cast<uint32_t>(number(1));
        for (int i = 0; i < count; ++i) {
            // Each sparkle's position and phase come from its hash, so they stay put from frame to
            // frame; only the age changes.
            const uint32_t h = mix(seed * 7919u + static_cast<uint32_t>(i));
            const int x = static_cast<int>(h % WIDTH);
            const int y = static_cast<int>((h >> 8) % HEIGHT);
            const int phase = static_cast<int>((h >> 16) % 12);
            // Uses the animation's frame rather than local, so the cycle does not restart at the
            // layer's first frame.
            const int age = (frame + phase) % 12;
            // Rises over ages 0..5 and falls over 6..11: at level 15, age 5 gives 15 and age 6
            // gives 12.
            const int v = age < 6 ? age * level / 5 : (11 - age) * level / 6;
            canvas.brighten(x, y, v);
            // Bright sparkles also light their four neighbours at a third of their level.
            if (v >= 12) {
                canvas.brighten(x - 1, y, v / 3);
                canvas.brighten(x + 1, y, v / 3);
                canvas.brighten(x, y - 1, v / 3);
                canvas.brighten(x, y + 1, v / 3);
            }
        }
    } else if (layer.kind == "wipe") {
        if (a.size() > 1) fail(where + ": wipe [right|left|down|up]");
        const std::string direction = a.empty() ? "right" : a[0];
        const bool across = direction == "right" || direction == "left";
        if (!across && direction != "down" && direction != "up") fail(where + ": wipe [right|left|down|up]");
        const int span = across ? WIDTH : HEIGHT;
        const int trail = across ? 15 : 6;
        // The head runs from -trail to span + trail, so the trail fully enters and leaves: across
        // the screen, t 0 gives -15 and t 1 gives 143.
        const int head = static_cast<int>(std::lround(t * (span + 2 * trail))) - trail;
        for (int p = head - trail; p <= head; ++p) {
            // Dots behind the head dim by 15 over the trail's length; negative values clamp to 0
            // in brighten.
            const int v = level - (head - p) * 15 / trail;
            // left and up mirror the position.
            const int q = (direction == "left" || direction == "up") ? span - 1 - p : p;
            if (across)
                for (int y = 0; y < HEIGHT; ++y) canvas.brighten(q, y, v);
            else
                for (int x = 0; x < WIDTH; ++x) canvas.brighten(x, q, v);
        }
    } else if (layer.kind == "noise") {
        need(1);
        const uint32_t seed = static_cast<uint32_t>(number(0));
        // Each dot's level comes from the seed, the frame and its position, so the pattern changes
        // every frame.
        for (int i = 0; i < WIDTH * HEIGHT; ++i)
            canvas.brighten(i % WIDTH, i / WIDTH,
                            static_cast<int>(mix(seed * 131071u + static_cast<uint32_t>(frame * 4096 + i)) % 16) * level / 15);
    } else if (layer.kind == "fade") {
        need(1);
        // Scales every dot drawn so far; layers after the fade are unaffected, so their order in
        // the manifest decides what fades.
        const double k = a[0] == "in" ? t : (a[0] == "out" ? 1.0 - t : -1.0);
        if (k < 0) fail(where + ": fade in or fade out");
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(std::lround(dot * k));
    } else if (layer.kind == "stars") {
        // Streaks flying out of a point: the passage through time.
        need(4);
        const int count = number(0);
        const uint32_t seed = static_cast<uint32_t>(number(1));
        double cx = 0;
        double cy = 0;
        moved(number(2), number(3), cx, cy);
        for (int i = 0; i < count; ++i) {
            // Angle, speed and starting distance come from the hash; the distance wraps at 70, so
            // streaks start over at the centre.
            const uint32_t h = mix(seed * 104729u + static_cast<uint32_t>(i));
            const double angle = unit(h) * 2 * M_PI;
            const double v = (0.6 + 1.6 * unit(h >> 7)) * speed;
            const double r = std::fmod(unit(h >> 13) * 70.0 + local * v * 1.5, 70.0);
            // Streaks lengthen farther out: one segment plus one per 12 of distance, each segment
            // further back and 3 levels dimmer.
            for (int k = 0; k < 1 + static_cast<int>(r / 12); ++k) {
                const double rr = std::max(0.0, r - k * 1.2 * v);
                const int b = std::min(15, 2 + static_cast<int>(rr / 3)) * level / 15 - k * 3;
                // x is stretched by 1.8 and y squeezed by 0.5.
                canvas.brighten(static_cast<int>(std::floor(cx + std::cos(angle) * rr * 1.8)),
                                static_cast<int>(std::floor(cy + std::sin(angle) * rr * 0.5)), b);
            }
        }
    } else if (layer.kind == "tunnel") {
        // Frames rushing past: a corridor seen from inside.
        need(2);
        double cx = 0;
        double cy = 0;
        moved(number(0), number(1), cx, cy);
        const int rings = 7;
        for (int k = 0; k < rings; ++k) {
            // Seven rectangles at evenly spaced phases move outward by 0.015 * speed each frame,
            // wrapping at 1.
            const double u = std::fmod(static_cast<double>(k) / rings + local * 0.015 * speed, 1.0);
            // Size grows with the cube of the phase, so rectangles speed up as they grow.
            const double r = 1.5 + 70.0 * u * u * u;
            const int v = static_cast<int>(level * std::min(1.0, 0.25 + u));
            // Rectangles are 4r wide and r tall.
            const int x0 = static_cast<int>(std::lround(cx - r * 2.0));
            const int x1 = static_cast<int>(std::lround(cx + r * 2.0));
            const int y0 = static_cast<int>(std::lround(cy - r * 0.5));
            const int y1 = static_cast<int>(std::lround(cy + r * 0.5));
            draw_line(canvas, x0, y0, x1, y0, v, true);
            draw_line(canvas, x0, y1, x1, y1, v, true);
            draw_line(canvas, x0, y0, x0, y1, v, true);
            draw_line(canvas, x1, y0, x1, y1, v, true);
        }
        // Four corner lines run from the centre out past the screen at a quarter of level.
        for (int c = 0; c < 4; ++c) {
            const double sx = c % 2 ? 1 : -1;
            const double sy = c / 2 ? 1 : -1;
            draw_line(canvas, cx, cy, cx + sx * 140, cy + sy * 35, level / 4, true);
        }
    } else if (layer.kind == "vortex") {
        // Spiral arms turning around a point.
        need(3);
        const int arms = number(0);
        double cx = 0;
        double cy = 0;
        moved(number(1), number(2), cx, cy);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const double dx = (x + 0.5 - cx) * 0.5;
                const double dy = y + 0.5 - cy;
                const double rho = std::hypot(dx, dy);
                // The arms turn as local grows, the rho term bends them into spirals, and the x
                // distance is halved.
                const double s = std::sin(arms * std::atan2(dy, dx) + rho * 0.55 - local * 0.35 * speed);
                // Only s above 0.55 lights; dots get brighter with s and with distance, reaching
                // full at rho 25.5.
                if (s > 0.55) canvas.brighten(x, y, static_cast<int>(level * std::min(1.0, 0.15 + rho / 30.0) * (s - 0.4) / 0.6));
            }
    } else if (layer.kind == "clock") {
        // A clock face whose hands race (speed=, negative runs them backwards).
        need(3);
        double cx = 0;
        double cy = 0;
        moved(number(0), number(1), cx, cy);
        const double r = number(2) * scale;
        // A rim of 96 dots at two thirds of level, then 12 hour marks just inside it.
        for (int i = 0; i < 96; ++i) {
            const double q = i * 2 * M_PI / 96;
            canvas.set(static_cast<int>(std::floor(cx + std::cos(q) * r)), static_cast<int>(std::floor(cy + std::sin(q) * r)),
                       level * 2 / 3);
        }
        for (int i = 0; i < 12; ++i) {
            const double q = i * 2 * M_PI / 12;
            canvas.set(static_cast<int>(std::floor(cx + std::cos(q) * (r - 2))),
                       static_cast<int>(std::floor(cy + std::sin(q) * (r - 2))), level);
        }
        // The minute hand starts pointing up, since y grows downward, and turns once every 24 /
        // speed frames.
        const double minute = local * speed * 2 * M_PI / 24 - M_PI / 2;
        // The hour hand turns 12 times slower, from a fixed offset.
        const double hour = minute / 12 - M_PI / 3;
        draw_line(canvas, cx, cy, cx + std::cos(minute) * (r - 2), cy + std::sin(minute) * (r - 2), level);
        draw_line(canvas, cx, cy, cx + std::cos(hour) * (r * 0.55), cy + std::sin(hour) * (r * 0.55), level);
        canvas.set(static_cast<int>(std::floor(cx)), static_cast<int>(std::floor(cy)), 15);
    } else if (layer.kind == "burst") {
        // Sparks thrown out of a point, falling and fading.
        need(4);
        double cx = 0;
        double cy = 0;
        moved(number(0), number(1), cx, cy);
        const int count = number(2);
        const uint32_t seed = static_cast<uint32_t>(number(3));
        for (int i = 0; i < count; ++i) {
            const uint32_t h = mix(seed * 65599u + static_cast<uint32_t>(i));
            const double angle = unit(h) * 2 * M_PI;
            const double v = (0.4 + 1.8 * unit(h >> 9)) * speed;
            // Sparks move straight out at their own speeds, with a drop that grows as local
            // squared.
            const double x = cx + std::cos(angle) * v * local * 1.6;
            const double y = cy + std::sin(angle) * v * local * 0.6 + 0.02 * local * local;
            // Brightness falls to 15% of level by the layer's end.
            const int b = static_cast<int>(level * (1.0 - t * 0.85));
            canvas.brighten(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), b);
            // A half-bright dot one step behind gives each spark a tail.
            canvas.brighten(static_cast<int>(std::floor(x - std::cos(angle) * v)),
                            static_cast<int>(std::floor(y - std::sin(angle) * v * 0.4)), b / 2);
        }
    } else if (layer.kind == "fountain") {
        // Sparks thrown up from a point without end, each falling back on its own beat.
        need(4);
        double cx = 0;
        double cy = 0;
        moved(number(0), number(1), cx, cy);
        const int count = number(2);
        const uint32_t seed = static_cast<uint32_t>(number(3));
        constexpr int PERIOD = 24;
        for (int i = 0; i < count; ++i) {
            const uint32_t h = mix(seed * 40503u + static_cast<uint32_t>(i));
            // Each spark's age cycles through 0..23 from its own offset, so sparks relaunch for as
            // long as the layer lasts.
            const int age = (local + static_cast<int>(h % PERIOD)) % PERIOD;
            // The launch angle lies within 0.65 radians of straight up.
            const double angle = -M_PI / 2 + (unit(h >> 5) - 0.5) * 1.3;
            const double v = (0.5 + 0.7 * unit(h >> 11)) * speed;
            const double x = cx + std::cos(angle) * v * age * 1.3;
            const double y = cy + std::sin(angle) * v * age * 1.1 + 0.05 * age * age;
            canvas.brighten(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)),
                            static_cast<int>(level * (1.0 - 0.7 * age / PERIOD)));
        }
    } else if (layer.kind == "plasma") {
        need(1);
        const double seed = number(0);
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                // A sum of four sines drifting at different rates, lying in -4..4.
                const double v = std::sin(x * 0.11 + local * 0.13 * speed + seed) + std::sin(y * 0.35 - local * 0.09 * speed) +
                                 std::sin((x + 2 * y) * 0.06 + local * 0.17 * speed + seed * 0.3) +
                                 std::sin(std::hypot(x - 64.0, (y - 16.0) * 2.5) * 0.14 - local * 0.21 * speed);
                // Mapped to 0..1 and cubed, so most of the cloud stays dark: v 0 gives 0.125,
                // which is level 1 at level 15.
                const double k = (v + 4.0) / 8.0;
                canvas.brighten(x, y, static_cast<int>(level * k * k * k));
            }
    } else if (layer.kind == "floor") {
        // A grid floor scrolling toward the viewer from the horizon row.
        need(1);
        const int horizon = number(0);
        for (int k = 0; k < 8; ++k) {
            // Eight lines whose phase advances each frame; squaring the phase crowds them near the
            // horizon.
            const double u = std::fmod(k / 8.0 + local * 0.02 * speed, 1.0);
            const int y = horizon + static_cast<int>(std::lround(u * u * (HEIGHT - horizon)));
            // Lines grow brighter as they come nearer, and never drop below 1.
            draw_line(canvas, 0, y, WIDTH - 1, y, std::max(1, static_cast<int>(level * (0.3 + 0.7 * u))), true);
        }
        // Nineteen lines fan out from a spacing of 3 at the horizon to 24 at the bottom.
        for (int k = -9; k <= 9; ++k)
            draw_line(canvas, 64 + k * 3, horizon, 64 + k * 24, HEIGHT - 1, level / 2, true);
    } else if (layer.kind == "lightning") {
        need(3);
        const POINT p0 = to_point(a[0], where);
        const POINT p1 = to_point(a[1], where);
        // The seed changes every two frames, so the bolt changes shape at half the frame rate.
        const uint32_t seed = static_cast<uint32_t>(number(2)) * 977u + static_cast<uint32_t>(local / 2);
        std::vector<POINT> bolt{p0, p1};
        // Four rounds of midpoint displacement turn one segment into 16, with a smaller jolt each
        // round.
        for (int round = 0; round < 4; ++round) {
            std::vector<POINT> next;
            for (size_t i = 0; i + 1 < bolt.size(); ++i) {
                const double jolt = (unit(mix(seed + static_cast<uint32_t>(round * 64 + i))) - 0.5) * 12.0 / (round + 1);
                next.push_back(bolt[i]);
                const double dx = bolt[i + 1].x - bolt[i].x;
                const double dy = bolt[i + 1].y - bolt[i].y;
                const double length = std::max(1.0, std::hypot(dx, dy));
                // The midpoint moves across its segment, half as far vertically.
                next.push_back({(bolt[i].x + bolt[i + 1].x) / 2 - dy / length * jolt, (bolt[i].y + bolt[i + 1].y) / 2 + dx / length * jolt * 0.5});
            }
            next.push_back(bolt.back());
            bolt = next;
        }
        for (size_t i = 0; i + 1 < bolt.size(); ++i) draw_line(canvas, bolt[i].x, bolt[i].y, bolt[i + 1].x, bolt[i + 1].y, level, true);
    } else if (layer.kind == "bars") {
        need(2);
        const int count = number(0);
        const uint32_t seed = static_cast<uint32_t>(number(1));
        // Each bar gets an equal share of the width; a count of 0 divides by 1.
        const int width = WIDTH / std::max(1, count);
        for (int i = 0; i < count; ++i) {
            const uint32_t h = mix(seed * 31u + static_cast<uint32_t>(i));
            // Heights swing around 35% of the screen with two sines, each bar out of step with the
            // others.
            const double height = HEIGHT * (0.35 + 0.3 * std::sin(local * 0.3 * speed + unit(h) * 6.28) + 0.3 * std::sin(local * 0.11 + i));
            // Drawn from the bottom row up; the last column of each bar is left as a gap.
            for (int y = HEIGHT - 1; y >= HEIGHT - static_cast<int>(height) && y >= 0; --y)
                for (int x = i * width; x < i * width + width - 1; ++x)
                    canvas.brighten(x, y, level * (HEIGHT - y) / HEIGHT + 1);
        }
    } else if (layer.kind == "iris") {
        need(3);
        const bool opening = a[0] == "in";
        if (!opening && a[0] != "out") fail(where + ": iris in or iris out");
        const double cx = number(1);
        const double cy = number(2);
        // The radius of the kept circle grows from 0 to 70 for in and shrinks for out; the y
        // distance counts double.
        const double r = (opening ? t : 1.0 - t) * 70.0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                if (std::hypot(x + 0.5 - cx, (y + 0.5 - cy) * 2.0) > r) canvas.set(x, y, 0);
    } else if (layer.kind == "flash") {
        need(0);
        // Raises every dot to at least v, which falls from level to 0.
        const int v = static_cast<int>(level * (1.0 - t));
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(std::max<int>(dot, v));
    } else if (layer.kind == "dim") {
        need(0);
        // Level 15 keeps everything as it is; level 5 turns 15 into 5.
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(dot * level / 15);
    } else if (layer.kind == "invert") {
        need(0);
        // 0 becomes 15 and 15 becomes 0.
        for (uint8_t& dot : canvas.frame) dot = static_cast<uint8_t>(15 - std::min<int>(dot, 15));
    } else if (layer.kind == "shake") {
        need(1);
        // The jolt shrinks to nothing by the layer's end.
        const double amplitude = number(0) * (1.0 - t);
        // The offset comes from the frame number, so it changes every frame yet repeats on every
        // run.
        const uint32_t h = mix(static_cast<uint32_t>(frame) * 2654435761u);
        // Sideways up to the amplitude, vertically up to half as much.
        const int dx = static_cast<int>(std::lround((unit(h) - 0.5) * 2 * amplitude));
        const int dy = static_cast<int>(std::lround((unit(h >> 11) - 0.5) * amplitude));
        // The copy is needed because the shift reads dots it has already overwritten; dots shifted
        // in from outside the screen are dark.
        const DMS_FRAME copy = canvas.frame;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) {
                const int sx = x - dx;
                const int sy = y - dy;
                canvas.frame[static_cast<size_t>(y * WIDTH + x)] =
                    (sx >= 0 && sx < WIDTH && sy >= 0 && sy < HEIGHT) ? copy[static_cast<size_t>(sy * WIDTH + sx)] : 0;
            }
    } else {
        fail(where + ": unknown layer " + layer.kind);
    }
}

// Resolves the range and then draws: with 20 frames (last 19), at=-5..-1 becomes 15..19.
void draw_layer(CANVAS& canvas, const SHEETS& sheets, const LAYER& layer, int frame, int last_frame) {
    // Negative frames count back from the end: -1 is the last frame.
    const int from_frame = layer.from < 0 ? last_frame + 1 + layer.from : layer.from;
    const int to_frame = layer.to_frame < 0 ? last_frame + 1 + layer.to_frame : layer.to_frame;
    LAYER resolved = layer;
    resolved.from = from_frame;
    draw_resolved(canvas, sheets, resolved, frame, to_frame);
}

// A manifest line with where it came from.
struct SOURCE_LINE {
    std::string text;
    std::string where;
};

// Replaces $1..$9 by the arguments of a `use`.
std::string substitute(const std::string& line, const std::vector<std::string>& args, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '$' && i + 1 < line.size() && line[i + 1] >= '1' && line[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(line[i + 1] - '1');
            if (n >= args.size()) fail(where + ": the macro needs argument $" + line[i + 1]);
            out += args[n];
            ++i;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The manifest's lines with every `define NAME` .. `end` taken out and every `use NAME ARGS...`
// replaced by the macro's lines.
std::vector<SOURCE_LINE> expand_macros(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    std::map<std::string, std::vector<std::string>> macros;
    std::vector<SOURCE_LINE> raw;
    std::string line;
    int number = 0;
    std::string defining;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        const std::vector<std::string> w = words_of(line, where);
        // Inside a definition every line but end is stored raw, define lines included.
        if (!defining.empty()) {
            if (!w.empty() && w[0] == "end") defining.clear();
            else macros[defining].push_back(line);
            continue;
        }
        if (!w.empty() && w[0] == "define") {
            if (w.size() != 2) fail(where + ": define NAME");
            // A name may be defined only once.
            if (macros.count(w[1])) fail(where + ": macro " + w[1] + " again");
            defining = w[1];
            // Creates the entry so that an empty macro still counts as defined.
            macros[defining];
            continue;
        }
        raw.push_back({line, where});
    }
    // The file ended inside a definition.
    if (!defining.empty()) fail(path + ": macro " + defining + " has no end");

    std::vector<SOURCE_LINE> out;
    std::function<void(const SOURCE_LINE&, int)> expand = [&](const SOURCE_LINE& source, int depth) {
        const std::vector<std::string> w = words_of(source.text, source.where);
        if (w.empty() || w[0] != "use") {
            out.push_back(source);
            return;
        }
        if (w.size() < 2) fail(source.where + ": use NAME [ARGS...]");
        const auto macro = macros.find(w[1]);
        if (macro == macros.end()) fail(source.where + ": no macro named " + w[1]);
        // Nesting deeper than 8 uses stops the tool, which also ends a macro that uses itself.
        if (depth > 8) fail(source.where + ": macros nest too deeply");
        const std::vector<std::string> args(w.begin() + 2, w.end());
        for (const std::string& body : macro->second)
            expand({substitute(body, args, source.where), source.where + " (" + w[1] + ")"}, depth + 1);
    };
    for (const SOURCE_LINE& source : raw) expand(source, 0);
    return out;
}

// A..B, A (both ends A) or A.. (B = -1, the last frame).
std::pair<double, double> range_of(const std::string& text, const std::string& where) {
    const size_t dots = text.find("..");
    if (dots == std::string::npos) {
        const double v = to_int(text, where);
        return {v, v};
    }
    const std::string tail = text.substr(dots + 2);
    return {static_cast<double>(to_int(text.substr(0, dots), where)), tail.empty() ? -1.0 : static_cast<double>(to_int(tail, where))};
}

std::vector<ANIMATION_SPEC> read_manifest(const std::string& path) {
    std::vector<ANIMATION_SPEC> specs;
    std::map<int, std::string> numbers;
    // -1 until the first bank line, so an anim before it fails.
    int bank = -1;
    for (const SOURCE_LINE& source : expand_macros(path)) {
        const std::string& where = source.where;
        std::vector<std::string> w = words_of(source.text, where);
        if (w.empty()) continue;
        if (w[0] == "bank") {
            if (w.size() != 2) fail(where + ": bank B");
            bank = to_int(w[1], where);
            if (bank < 0 || bank >= BANK_FILES) fail(where + ": banks are 0..16");
            continue;
        }
        if (w[0] == "anim") {
            if (bank < 0) fail(where + ": 'bank B' must come first");
            if (w.size() < 3 || w.size() > 4) fail(where + ": anim INDEX FRAMES [\"caption\"]");
            ANIMATION_SPEC spec;
            spec.bank = bank;
            spec.index = to_int(w[1], where);
            spec.frames = to_int(w[2], where);
            if (w.size() == 4) spec.caption = w[3];
            // The whole animation number may stand for the index, when it lies in this bank.
            if (spec.index >= 256 && spec.index / 256 == bank) spec.index %= 256;
            if (spec.index < 0 || spec.index > 255) fail(where + ": indices are 0..255 (or numbers of this bank)");
            if (spec.frames < 1 || spec.frames > 2000) fail(where + ": 1..2000 frames");
            // Duplicates are caught by whole number across all banks, and the error names the
            // second one.
            const int animation_number = bank * 256 + spec.index;
            if (numbers.count(animation_number)) fail(where + ": animation " + std::to_string(animation_number) + " again");
            numbers[animation_number] = where;
            specs.push_back(spec);
            continue;
        }
        // Any other first word is a layer of the latest anim; draw_resolved checks its kind.
        if (specs.empty()) fail(where + ": a layer needs an 'anim' first");
        LAYER layer;
        layer.kind = w[0];
        layer.where = where;
        for (size_t i = 1; i < w.size(); ++i) {
            const std::string& word = w[i];
            const size_t eq = word.find('=');
            // Words without '=' have an empty key and become positional arguments, as do words
            // whose key is not an option.
            const std::string key = eq == std::string::npos ? "" : word.substr(0, eq);
            const std::string value = eq == std::string::npos ? "" : word.substr(eq + 1);
            if (key == "at") {
                const auto [from, to] = range_of(value, where);
                layer.from = static_cast<int>(from);
                layer.to_frame = static_cast<int>(to);
            } else if (key == "to") {
                const size_t comma = value.find(',');
                if (comma == std::string::npos) fail(where + ": to=X,Y");
                layer.moves = true;
                layer.to_x = to_int(value.substr(0, comma), where);
                layer.to_y = to_int(value.substr(comma + 1), where);
            } else if (key == "from") {
                const size_t comma = value.find(',');
                if (comma == std::string::npos) fail(where + ": from=X,Y");
                layer.from_x = to_int(value.substr(0, comma), where);
                layer.from_y = to_int(value.substr(comma + 1), where);
                // from= alone gives a fixed offset; a to= that came before it keeps its target.
                if (!layer.moves) {
                    layer.to_x = layer.from_x;
                    layer.to_y = layer.from_y;
                }
                layer.moves = true;
            } else if (key == "level") {
                // The level is clamped to 0..15.
                layer.level = std::clamp(to_int(value, where), 0, 15);
            } else if (key == "scale") {
                layer.scaled = true;
                // scale=80 gives 80..80.
                std::tie(layer.scale_from, layer.scale_to) = range_of(value, where);
            } else if (key == "spin") {
                layer.spin = to_int(value, where);
            } else if (key == "blink") {
                layer.blink = std::max(0, to_int(value, where));
            } else if (key == "speed") {
                // Whole percent: 150 gives 1.5.
                layer.speed = to_int(value, where) / 100.0;
            } else {
                layer.args.push_back(word);
            }
        }
        specs.back().layers.push_back(layer);
    }
    return specs;
}

std::vector<DMS_FRAME> render(const ANIMATION_SPEC& spec, const SHEETS& sheets) {
    // Every frame starts dark and every layer is drawn again, so no frame depends on another.
    std::vector<DMS_FRAME> frames(static_cast<size_t>(spec.frames));
    for (int f = 0; f < spec.frames; ++f) {
        DMS_FRAME& frame = frames[static_cast<size_t>(f)];
        frame.fill(0);
        CANVAS canvas{frame};
        for (const LAYER& layer : spec.layers) draw_layer(canvas, sheets, layer, f, spec.frames - 1);
    }
    return frames;
}

void print_frame(const DMS_FRAME& frame) {
    // One character for each level 0..15.
    static const char ramp[] = " .,:;-~=+*ox%#&@";
    for (int y = 0; y < HEIGHT; ++y) {
        std::string row = "|";
        for (int x = 0; x < WIDTH; ++x) row += ramp[frame[static_cast<size_t>(y * WIDTH + x)] & 15];
        std::printf("%s|\n", row.c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest;
    std::string fonts;
    std::string out;
    int preview = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Each option takes the next argument; any other word, or an option with nothing after it,
        // prints the usage and exits with 2.
        if (i + 1 < argc && (arg == "--manifest" || arg == "--fonts" || arg == "--out" || arg == "--preview")) {
            const std::string value = argv[++i];
            if (arg == "--manifest") manifest = value;
            else if (arg == "--fonts") fonts = value;
            else if (arg == "--out") out = value;
            else preview = to_int(value, "--preview");
        } else {
            std::fprintf(stderr, "usage: dmdanim --manifest ANIMS.txt --fonts DIR --out DIR [--preview NUMBER]\n");
            return 2;
        }
    }
    // --out may be left out only when previewing.
    if (manifest.empty() || fonts.empty() || (out.empty() && preview < 0)) {
        std::fprintf(stderr, "usage: dmdanim --manifest ANIMS.txt --fonts DIR --out DIR [--preview NUMBER]\n");
        return 2;
    }
    // The order gives each font its number: entry f is font f + 1, and maps.bit holds the images.
    static const char* const font_files[DMD_FONT_COUNT] = {"6x8.bit",  "12x15s.bit", "4x6.bit",   "10x15s.bit",
                                                           "5x8s.bit", "7x10s.bit",  "5x10s.bit", "maps.bit"};
    SHEETS sheets;
    // Every sheet must load, even for a preview.
    for (int f = 0; f < DMD_FONT_COUNT; ++f) sheets.fonts[f] = read_file(fonts + "/" + font_files[f]);

    const std::vector<ANIMATION_SPEC> specs = read_manifest(manifest);
    std::map<int, DMS_ANIMATION> banks[BANK_FILES];
    for (const ANIMATION_SPEC& spec : specs) {
        std::vector<DMS_FRAME> frames = render(spec, sheets);
        // The preview matches bank * 256 + index and prints every frame before any file is
        // written.
        if (spec.bank * 256 + spec.index == preview) {
            for (size_t f = 0; f < frames.size(); ++f) {
                std::printf("animation %d frame %zu\n", preview, f);
                print_frame(frames[f]);
            }
        }
        // read_manifest rejected duplicates, so no animation overwrites another here.
        banks[spec.bank][spec.index].frames = std::move(frames);
    }
    // A preview without --out writes nothing.
    if (out.empty()) return 0;
    try {
        // All 17 banks are written; an empty bank is a table with every entry pointing at the
        // empty animation.
        for (int bank = 0; bank < BANK_FILES; ++bank)
            write_file(out + "/anims" + std::to_string(bank) + ".dms", dms_write_bank(banks[bank]));
    } catch (const std::exception& e) {
        // dms_write_bank throws for bad indices and frame counts, and those errors end in fail
        // like every other.
        fail(e.what());
    }
    return 0;
}
