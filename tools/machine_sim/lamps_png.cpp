/*
 * Renders the lamps and flashers from render_export as a PNG of the playfield. A float RGB CANVAS
 * provides clipped rectangles, soft-edged discs, rings and arrows blended by coverage, and
 * additive glows. lamps_png_write draws in order: the table lit by the general illumination level,
 * the backbox strip, each lamp in lamp_positions as a coloured insert with a glow, the flashers,
 * then a label with the time and lamp_show.current. Levels are read as n / 256, and colours are
 * clamped only when the picture is written.
 */
#include "lamps_png.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/machine/lamp_show_tables.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_ids.h"
#include "game/machine/render_export.h"

namespace {

// Two pixels per lamp-frame unit, with TOP extra rows above for the backbox strip. px and py apply
// this mapping.
constexpr int32_t SCALE = 2;
constexpr int32_t TOP = 24;  // the backbox strip
constexpr int32_t WIDTH = LAMP_FRAME_WIDTH * SCALE;
constexpr int32_t HEIGHT = LAMP_FRAME_HEIGHT * SCALE + TOP;

// Linear float channels that may go above 1 while glows add up; write clamps them to 0..1.
struct COLOUR {
    float r, g, b;
};

COLOUR operator*(COLOUR c, float k) { return {c.r * k, c.g * k, c.b * k}; }
COLOUR operator+(COLOUR a, COLOUR b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

constexpr COLOUR RED{1.0f, 0.15f, 0.1f}, ORANGE{1.0f, 0.5f, 0.05f}, YELLOW{1.0f, 0.85f, 0.1f},
    GREEN{0.2f, 1.0f, 0.25f}, BLUE{0.2f, 0.45f, 1.0f}, WHITE{1.0f, 0.95f, 0.85f}, PURPLE{0.7f, 0.25f, 1.0f},
    CYAN{0.2f, 0.95f, 1.0f}, MAGENTA{1.0f, 0.2f, 0.75f};

// The insert colours, by lamp.
COLOUR lamp_colour(int32_t lamp) {
    if (lamp <= 3) return YELLOW;                  // SCAN
    if (lamp <= 7) return ORANGE;                  // WARP
    if (lamp <= 13) return lamp == 8 ? RED : WHITE;  // left orbit
    if (lamp <= 16) return YELLOW;                 // left ramp jackpots
    if (lamp == 17) return RED;
    if (lamp <= 22) return GREEN;
    if (lamp <= 28) return BLUE;  // MAGNET
    if (lamp <= 31) return YELLOW;
    if (lamp <= 33) return RED;
    if (lamp == 34) return PURPLE;
    if (lamp <= 38) return GREEN;
    if (lamp == 39) return RED;
    if (lamp <= 44) return lamp == 41 ? MAGENTA : lamp == 44 ? PURPLE : YELLOW;  // centre
    if (lamp <= 49) return WHITE;  // rollovers, jets
    if (lamp <= 52) return YELLOW;
    if (lamp == 53) return RED;
    if (lamp <= 58) return GREEN;
    if (lamp == 59) return RED;
    if (lamp <= 64) return ORANGE;  // quick shots
    if (lamp == 65) return CYAN;    // MAGNOSAVE
    if (lamp <= 73) return GREEN;   // continents
    if (lamp <= 75) return RED;     // ball saver, shoot again
    if (lamp <= 78) return PURPLE;  // locks
    if (lamp == 79) return CYAN;    // crystal
    return MAGENTA;                 // time zones
}

// These lamps are drawn as arrows instead of discs.
bool is_arrow(int32_t lamp) {
    return lamp == 8 || lamp == 17 || lamp == 32 || lamp == 33 || lamp == 39 || lamp == 53 || lamp == 59;
}

// The radius is in lamp-frame units; draw_lamp multiplies it by SCALE.
float insert_radius(int32_t lamp) {
    if (lamp == LAMP_SHOOT_AGAIN || lamp == LAMP_CRYSTAL) return 7.0f;
    if (lamp >= LAMP_LEFT_JET_BUMPER && lamp <= LAMP_BOTTOM_JET_BUMPER) return 6.0f;
    return 4.5f;
}

// Where the picture puts the flashers (lamp-frame pixels): beside the lamps of what they light.
constexpr float flasher_positions[FLASHER_COUNT][2] = {
    {22, 470}, {282, 470}, {151, 40}, {116, 120}, {286, 320}, {246, 104}, {22, 110}, {170, 170},
};

// A WIDTH by HEIGHT grid of COLOUR, row-major, starting all zero.
class CANVAS {
public:
    CANVAS() : pixels_(static_cast<size_t>(WIDTH) * HEIGHT) {}

    void fill(COLOUR c) { std::fill(pixels_.begin(), pixels_.end(), c); }
    // Truncated to whole pixels, half-open at the far edges, clipped to the canvas, and painted
    // over rather than blended.
    void rect(float x0, float y0, float x1, float y1, COLOUR c) {
        for (int32_t y = std::max(0, static_cast<int32_t>(y0)); y < std::min(HEIGHT, static_cast<int32_t>(y1)); ++y)
            for (int32_t x = std::max(0, static_cast<int32_t>(x0)); x < std::min(WIDTH, static_cast<int32_t>(x1)); ++x)
                at(x, y) = c;
    }
    // A disc blended over what is there, its edge smoothed over one pixel.
    void disc(float cx, float cy, float r, COLOUR c, float opacity = 1.0f) {
        // Coverage is 1 at distance r - 0.5 and 0 at r + 0.5. With r = 4, a pixel centre at
        // distance 4 gets half the colour.
        shape(cx, cy, r, [&](float x, float y) { return r + 0.5f - std::hypot(x - cx, y - cy); }, c, opacity);
    }
    void ring(float cx, float cy, float r, float width, COLOUR c) {
        // Coverage peaks on the circle of radius r and fades over a band width / 2 on each side.
        // With r = 28 and width 3, distance 30 gives 2 - 2 = 0.
        shape(cx, cy, r + width,
              [&](float x, float y) { return width / 2 + 0.5f - std::fabs(std::hypot(x - cx, y - cy) - r); }, c, 1.0f);
    }
    // Light added around a point, falling off to nothing at `reach`.
    void glow(float cx, float cy, float reach, COLOUR c) {
        for_box(cx, cy, reach, [&](int32_t x, int32_t y) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / reach;
            // Falloff is (1 - d)^2, so halfway to `reach` adds a quarter of the colour; the light
            // adds to what is there.
            if (d < 1.0f) at(x, y) = at(x, y) + c * ((1.0f - d) * (1.0f - d));
        });
    }
    // An arrow insert pointing up the playfield.
    void arrow(float cx, float cy, float r, COLOUR c) {
        const float h = r * 1.6f;
        shape(cx, cy, h, [&](float x, float y) {
            // The tip sits h above the centre and the base h below it. The half-width grows from 0
            // at the tip to 1.2 r at the base, which stays inside the box of radius h = 1.6 r.
            const float t = (y - (cy - h)) / (2 * h);  // 0 at the tip, 1 at the base
            // -1 clamps to zero coverage above the tip and below the base.
            if (t < 0 || t > 1) return -1.0f;
            const float half = t * r * 1.2f;
            return half + 0.5f - std::fabs(x - cx);
        }, c, 1.0f);
    }
    void line(float x0, float y0, float x1, float y1, float width, COLOUR c) {
        const float length = std::hypot(x1 - x0, y1 - y0);
        // Discs are stamped every half pixel along the segment; a zero-length line draws one disc
        // at the start.
        for (float t = 0; t <= length; t += 0.5f) {
            const float k = length > 0 ? t / length : 0;
            disc(x0 + (x1 - x0) * k, y0 + (y1 - y0) * k, width / 2, c);
        }
    }
    // Digits, '.' and ' ' in a 3 x 5 pixel font, `size` pixels per dot.
    void text(float x, float y, const char* s, float size, COLOUR c) {
        static const char* const digits[10] = {"111101101101111", "010110010010111", "111001111100111",
                                               "111001111001111", "101101111001001", "111100111001111",
                                               "111100111101111", "111001001001001", "111101111101111",
                                               "111101111001111"};
        // Every character, drawn or not, moves the pen 4 * size; with size 3, each 9-pixel-wide
        // digit takes a 12-pixel step.
        for (; *s; ++s, x += 4 * size) {
            const char* glyph = nullptr;
            if (*s >= '0' && *s <= '9') glyph = digits[*s - '0'];
            if (*s == '.') glyph = "000000000000010";
            if (!glyph) continue;
            // A glyph is fifteen flags, three to a row over five rows; each '1' fills a
            // size-by-size square.
            for (int32_t i = 0; i < 15; ++i)
                if (glyph[i] == '1')
                    rect(x + (i % 3) * size, y + (i / 3) * size, x + (i % 3 + 1) * size, y + (i / 3 + 1) * size, c);
        }
    }

    // Colours are converted to 8-bit RGB, written to path + ".tmp" and renamed. On failure the
    // temporary is removed and the error is set.
    bool write(const std::string& path, std::string& error) const {
        std::vector<png_byte> bytes(pixels_.size() * 3);
        for (size_t i = 0; i < pixels_.size(); ++i) {
            const COLOUR& c = pixels_[i];
            bytes[i * 3] = to_byte(c.r);
            bytes[i * 3 + 1] = to_byte(c.g);
            bytes[i * 3 + 2] = to_byte(c.b);
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = WIDTH;
        image.height = HEIGHT;
        image.format = PNG_FORMAT_RGB;
        const std::string temporary = path + ".tmp";
        if (!png_image_write_to_file(&image, temporary.c_str(), 0, bytes.data(), 0, nullptr)) {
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

private:
    // For example, 0.5 gives lround(127.5) = 128, and 1.7 clamps to 255.
    static png_byte to_byte(float v) { return static_cast<png_byte>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }
    // Has no bounds check; rect and for_box clip before calling it.
    COLOUR& at(int32_t x, int32_t y) { return pixels_[static_cast<size_t>(y) * WIDTH + x]; }
    template <typename F>
    void for_box(float cx, float cy, float r, F f) {
        // The box reaches one pixel past the radius below and two above, so truncation cannot cut
        // off a soft edge, and it is clipped to the canvas.
        const int32_t x0 = std::max(0, static_cast<int32_t>(cx - r - 1));
        const int32_t x1 = std::min(WIDTH, static_cast<int32_t>(cx + r + 2));
        const int32_t y0 = std::max(0, static_cast<int32_t>(cy - r - 1));
        const int32_t y1 = std::min(HEIGHT, static_cast<int32_t>(cy + r + 2));
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) f(x, y);
    }
    // Fills where `coverage` (signed distance inside the edge, in pixels) is above 0.
    template <typename F>
    void shape(float cx, float cy, float r, F coverage, COLOUR c, float opacity) {
        for_box(cx, cy, r, [&](int32_t x, int32_t y) {
            // Coverage is sampled at pixel centres, and `a` mixes linearly from the existing
            // colour towards c.
            const float a = std::clamp(coverage(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * opacity;
            if (a > 0) at(x, y) = at(x, y) * (1 - a) + c * a;
        });
    }

    std::vector<COLOUR> pixels_;
};

float px(float x) { return x * SCALE; }
float py(float y) { return TOP + y * SCALE; }

void draw_table(CANVAS& canvas, float gi) {
    const COLOUR wood{0.05f, 0.06f, 0.1f};
    // The canvas first gets a near-black base, and the playfield and its parts are brightened by
    // gi. At gi = 0 the parts stay a dim grey, so the layout is still visible.
    canvas.fill({0.02f, 0.02f, 0.03f});
    canvas.rect(px(0), py(0), px(LAMP_FRAME_WIDTH), py(LAMP_FRAME_HEIGHT), wood + COLOUR{0.22f, 0.19f, 0.14f} * gi);
    const COLOUR part = COLOUR{0.25f, 0.25f, 0.28f} + COLOUR{0.3f, 0.28f, 0.22f} * gi;
    // Flippers at rest, slingshots and the jet bumpers' caps, for orientation.
    canvas.line(px(106), py(547), px(142), py(568), 9, part);
    canvas.line(px(197), py(547), px(161), py(568), 9, part);
    canvas.line(px(279), py(321), px(241), py(338), 9, part);
    canvas.line(px(74), py(440), px(74), py(495), 4, part);
    canvas.line(px(74), py(495), px(104), py(510), 4, part);
    canvas.line(px(74), py(440), px(104), py(510), 4, part);
    canvas.line(px(230), py(440), px(230), py(495), 4, part);
    canvas.line(px(230), py(495), px(200), py(510), 4, part);
    canvas.line(px(230), py(440), px(200), py(510), 4, part);
    // For each jet bumper lamp, its position is looked up in lamp_positions and a ring of radius
    // 14 * SCALE is drawn around it.
    for (int32_t lamp = LAMP_LEFT_JET_BUMPER; lamp <= LAMP_BOTTOM_JET_BUMPER; ++lamp)
        for (const LAMP_POSITION& p : lamp_positions)
            if (p.lamp == lamp) canvas.ring(px(p.x), py(p.y), 14 * SCALE, 3, part);
}

void draw_lamp(CANVAS& canvas, const LAMP_POSITION& p, float level) {
    const COLOUR colour = lamp_colour(p.lamp);
    const float x = px(p.x), y = py(p.y), r = insert_radius(p.lamp) * SCALE;
    // An unlit insert shows 16% of its colour. Lit inserts also whiten with level^2 * 0.5; at
    // level 1 that adds 0.5 of grey.
    const COLOUR insert = colour * (0.16f + 0.84f * level) + COLOUR{0.5f, 0.5f, 0.5f} * (level * level * 0.5f);
    if (is_arrow(p.lamp)) {
        // A black copy, slightly larger, goes under the insert as an outline: one pixel larger for
        // arrows and 1.5 for discs.
        canvas.arrow(x, y, r + 1, {0, 0, 0});
        canvas.arrow(x, y, r, insert);
    } else {
        canvas.disc(x, y, r + 1.5f, {0, 0, 0});
        canvas.disc(x, y, r, insert);
    }
    // Only lit lamps glow, reaching three insert radii.
    if (level > 0) canvas.glow(x, y, r * 3.0f, colour * (0.35f * level));
}

}  // namespace

bool lamps_png_write(const std::string& path, uint32_t tick, std::string& error) {
    CANVAS canvas;
    draw_table(canvas, render_export.gi / 256.0f);
    // The backbox strip leaves its bottom 4 rows dark, above the playfield.
    canvas.rect(0, 0, WIDTH, TOP - 4, COLOUR{0.95f, 0.85f, 0.6f} * (render_export.backbox / 256.0f));
    for (const LAMP_POSITION& p : lamp_positions) draw_lamp(canvas, p, render_export.lamps[p.lamp] / 256.0f);
    for (int32_t f = 0; f < FLASHER_COUNT; ++f) {
        const float level = render_export.flashers[f] / 256.0f;
        const float x = px(flasher_positions[f][0]), y = py(flasher_positions[f][1]);
        // A 2-pixel black rim around a disc that goes from dark red when off to near white at full
        // level, and a wide glow while lit.
        canvas.disc(x, y, 8 * SCALE + 2, {0, 0, 0});
        canvas.disc(x, y, 8 * SCALE, COLOUR{0.3f, 0.05f, 0.05f} + COLOUR{0.7f, 0.9f, 0.9f} * level);
        if (level > 0) canvas.glow(x, y, 60 * SCALE, COLOUR{1.0f, 0.9f, 0.8f} * (0.6f * level));
    }
    // The time in seconds and the running show, bottom left.
    char label[48];
    // The tick is divided by 1050 to print seconds to two decimals, followed by the current show
    // number.
    std::snprintf(label, sizeof label, "%.2f %d", tick / 1050.0, lamp_show.current);
    canvas.text(px(4), py(LAMP_FRAME_HEIGHT - 12), label, 3, {0.8f, 0.8f, 0.8f});
    return canvas.write(path, error);
}
