/*
 * Paints the speaker panel into linear colour and shine buffers by sampling a procedural PANEL at
 * 4x4 points a pixel, then blends a gold title from the backglass painter into the band under the
 * display's window. PANEL::at picks, in order, the grille, the window, the bezel, a gold line, the
 * pinstripes and otherwise the printed vortex, each with a shine weight that is averaged like
 * colour. Both entry points build a layout and pixel size and call paint_speaker_panel. The sample
 * functions then read the buffers, bilinear for colour and nearest for shine.
 */
#include "tools/tableart/speaker_panel_art.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "game/presentation/tables/speaker_panel.h"
#include "tools/tableart/backglass_art.h"

namespace tableart {

namespace {

double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// Hermite smoothstep, also used with e0 above e1: smooth(r, 0.85r, d) gives 1 at d of 0.85r or
// less and falls to 0 at d = r.
double smooth(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// The artwork's palette (content/table/art/vorlaskin.art), as linear colours.
COLOUR hex(unsigned v) {
    // Each byte of 0xRRGGBB is scaled to 0..1 and taken from sRGB to linear, so every later mix
    // works in linear light.
    return {srgb_to_linear(((v >> 16) & 0xFF) / 255.0), srgb_to_linear(((v >> 8) & 0xFF) / 255.0),
            srgb_to_linear((v & 0xFF) / 255.0)};
}

struct PALETTE {
    COLOUR ink = hex(0x0a0418), night = hex(0x070a22), purple = hex(0x2e1466), vortex = hex(0x5a2a9a),
           hot = hex(0xc04ad0), cyan = hex(0x30d0f0), gold = hex(0xe0b040), dark_gold = hex(0x7a5418),
           steel = hex(0xb8bcc8), white = hex(0xf4f4ff);
};

// Unsigned multiplies wrap, so negative cell coordinates hash as well as positive ones.
std::uint32_t hash(std::int32_t x, std::int32_t y) {
    std::uint32_t h = std::uint32_t(x) * 0x8da6b343u ^ std::uint32_t(y) * 0xd8163841u ^ 0x5bd1e995u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    return h ^ (h >> 15);
}
double hash01(std::int32_t x, std::int32_t y, std::uint32_t salt) {
    // The salt moves x by salt*7919, giving separate values for one cell; the low 24 bits over
    // 2^24 land in [0, 1).
    return double(hash(x + std::int32_t(salt * 7919u), y) & 0xFFFFFF) / double(0x1000000);
}

struct SAMPLE {
    COLOUR colour;
    double shine = 0;
};

class PANEL {
public:
    // Keeps a reference, so the layout must outlive the panel; the window's centre is the vortex's
    // centre.
    explicit PANEL(const SPEAKER_PANEL_LAYOUT& l) : l_(l) {
        cx_ = l.window_x + l.window_width / 2;
        cy_ = l.window_y + l.window_height / 2;
    }

    // With the default layout, x = 0.138 at mid-height is 0.002 left of the window: outside =
    // 0.002 < kBezel, so ink * 0.35.
    SAMPLE at(double x, double y) const {
        for (int g = 0; g < 2; ++g) {
            const double d = std::hypot(x - l_.grille_centre_x[g], y - l_.grille_centre_y);
            if (d < l_.grille_radius + kRing) return grille(x - l_.grille_centre_x[g], y - l_.grille_centre_y, d);
        }
        const double wx = std::max(l_.window_x - x, x - (l_.window_x + l_.window_width));
        const double wy = std::max(l_.window_y - y, y - (l_.window_y + l_.window_height));
        // The larger of the two axis distances, so the window and its bezel stay rectangular.
        const double outside = std::max(wx, wy);  // from the window's edge, inside negative
        if (outside < 0) return {COLOUR{0, 0, 0}, 0};
        if (outside < kBezel) {
            // The display's black bezel, a little lighter towards its outer edge.
            return {p_.ink * (0.15 + 0.35 * outside / kBezel), 0.2};
        }
        // A 1.2 mm gold line just outside the bezel, fully metallic.
        if (outside < kBezel + 0.0012) return {p_.gold * 0.8, 1.0};
        // Gold pinstripes along the top and bottom edges.
        for (double edge : {0.004, l_.height - 0.004}) {
            if (std::fabs(y - edge) < 0.0009) return {p_.gold * 0.85, 1.0};
        }
        return {print(x, y), 0};
    }

private:
    // The ring is checked up to grille_radius + kRing, so the grille's disc must clear the window
    // and the panel's edges by more than this.
    static constexpr double kRing = 0.007;     // the grille's gold ring
    static constexpr double kBezel = 0.0035;   // black round the display's window
    static constexpr double kPitch = 0.004;    // of the grille's holes
    static constexpr double kHole = 0.00135;   // hole radius

    // The printed art: the time vortex turning round the display on black, under a night of stars.
    COLOUR print(double x, double y) const {
        // dy is stretched by 1.6, so the vortex is wider than tall.
        const double dx = x - cx_, dy = (y - cy_) * 1.6;
        const double r = std::hypot(dx, dy);
        const double a = std::atan2(dy, dx);
        // The phase 5a - 34r gives five arms that wind as r grows; reach falls by e every 16 cm.
        const double arms = 0.5 + 0.5 * std::sin(5.0 * a - 34.0 * r);
        const double reach = std::exp(-r / 0.16);
        const double band = std::pow(arms, 3.0) * reach;
        COLOUR c = mix(p_.ink, p_.night, clamp01(y / l_.height));
        c = mix(c, p_.purple, clamp01(reach * 0.9));
        c = mix(c, p_.vortex, clamp01(band * 1.2));
        // Cubing the arms narrows the bands; the twelfth power keeps only their crests for the hot
        // glow.
        c = c + p_.hot * (std::pow(arms, 12.0) * reach * 0.45);
        // Stars: one cell in seven holds one, of its own size and brightness.
        const double cell = 0.009;
        // Stars sit in the middle 60% of a 9 mm cell, at least 1.8 mm from its edge, and glow at
        // most 1.2 mm, so only the point's own cell needs testing.
        const std::int32_t ix = std::int32_t(std::floor(x / cell)), iy = std::int32_t(std::floor(y / cell));
        if (hash01(ix, iy, 1) < 0.14) {
            const double sx = (ix + 0.2 + 0.6 * hash01(ix, iy, 2)) * cell;
            const double sy = (iy + 0.2 + 0.6 * hash01(ix, iy, 3)) * cell;
            const double size = 0.0004 + 0.0008 * hash01(ix, iy, 4);
            const double glow = 1.0 - smooth(0.0, size, std::hypot(x - sx, y - sy));
            const COLOUR star = hash01(ix, iy, 5) < 0.3 ? p_.cyan : p_.white;
            // Stars fade to 40% where the vortex is strongest.
            c = c + star * (glow * (0.4 + 0.6 * hash01(ix, iy, 6)) * (1.0 - reach * 0.6));
        }
        return c;
    }

    // Black perforated metal in a gold ring held by four screws; dx, dy from the grille's centre.
    SAMPLE grille(double dx, double dy, double d) const {
        const double r = l_.grille_radius;
        if (d >= r) {
            // The ring, lit from above: a bevel that is brighter on its upper half.
            const double t = (d - r) / kRing;
            // y grows downwards, so up is positive on the ring's upper half.
            const double up = -dy / std::max(d, 1e-9);
            const double bevel = 0.55 + 0.3 * up + 0.25 * std::sin(t * M_PI);
            for (int i = 0; i < 4; ++i) {
                // Screws at 45, 135, 225 and 315 degrees, centred across the ring, 2.2 mm in
                // radius.
                const double sa = (i + 0.5) * M_PI / 2;
                const double sx = std::cos(sa) * (r + kRing / 2), sy = std::sin(sa) * (r + kRing / 2);
                const double sd = std::hypot(dx - sx, dy - sy);
                if (sd < 0.0022) {
                    // A screw head with its slot across it.
                    const double across = std::fabs((dx - sx) * std::cos(sa) - (dy - sy) * std::sin(sa));
                    const double head = 0.75 - 0.35 * sd / 0.0022;
                    return {p_.steel * (across < 0.0004 ? 0.15 : head), 1.0};
                }
            }
            return {mix(p_.dark_gold, p_.gold, clamp01(bevel)), 1.0};
        }
        // Holes on a hexagonal grid: rows half a pitch apart in turn.
        const double row_step = kPitch * 0.8660254;
        const double row = std::floor(dy / row_step + 0.5);
        double best = 1e9;
        for (int k = -1; k <= 1; ++k) {
            const double ry = (row + k) * row_step;
            // Odd rows shift by half a pitch; fabs keeps negative rows alternating too. Testing
            // the nearest row and both neighbours, each at its nearest hole, finds the closest
            // centre.
            const double s = std::fmod(std::fabs(row + k), 2.0) * kPitch * 0.5;
            const double hx = std::floor((dx - s) / kPitch + 0.5) * kPitch + s;
            best = std::min(best, std::hypot(dx - hx, dy - ry));
        }
        // The metal darkens towards the ring, where the ring's lip shades it.
        const double lip = 0.55 + 0.45 * smooth(r, r * 0.85, d);
        // Brighter towards the upper left, up to 1.6 times.
        const double sheen = 1.0 + 0.6 * clamp01(-(dx + dy) / (2 * r));
        const COLOUR metal = COLOUR{0.018, 0.017, 0.021} * (lip * sheen);
        const COLOUR hole = COLOUR{0.003, 0.002, 0.004};
        // The hole's edge is softened between 0.8 and 1.2 of its radius.
        return {mix(metal, hole, 1.0 - smooth(kHole * 0.8, kHole * 1.2, best)), 0.25};
    }

    const SPEAKER_PANEL_LAYOUT& l_;
    PALETTE p_;
    double cx_ = 0, cy_ = 0;
};

}  // namespace

SPEAKER_PANEL_PAINTING paint_speaker_panel(const SPEAKER_PANEL_LAYOUT& layout, int width, int height,
                                           const std::string& font) {
    SPEAKER_PANEL_PAINTING out;
    // The negated tests also reject NaN sizes; an empty painting keeps width and height 0, which
    // the samplers check.
    if (width <= 0 || height <= 0 || !(layout.width > 0) || !(layout.height > 0)) return out;
    out.width = width;
    out.height = height;
    out.colour.resize(std::size_t(width) * height);
    out.shine.resize(std::size_t(width) * height);
    const PANEL panel(layout);
    // Metres a pixel may differ across and down.
    const double mx = layout.width / width, my = layout.height / height;  // metres a pixel
    constexpr int kSamples = 4;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            COLOUR sum;
            double shine = 0;
            for (int s = 0; s < kSamples * kSamples; ++s) {
                // Sample s lies at column s % 4, row s / 4: s = 6 falls at (0.625, 0.375) in the
                // pixel.
                const double px = (x + (s % kSamples + 0.5) / kSamples) * mx;
                const double py = (y + (s / kSamples + 0.5) / kSamples) * my;
                const SAMPLE a = panel.at(px, py);
                sum = sum + a.colour;
                shine += a.shine;
            }
            out.colour[std::size_t(y) * width + x] = sum * (1.0 / (kSamples * kSamples));
            out.shine[std::size_t(y) * width + x] = float(shine / (kSamples * kSamples));
        }
    }

    // The title in gold, in the band under the display's window.
    const double band_top = layout.window_y + layout.window_height + 0.006, band_bottom = layout.height - 0.007;
    const double title_h = (band_bottom - band_top) * 0.9, title_w = layout.window_width * 0.8;
    const int tw = int(std::lround(title_w / mx)), th = int(std::lround(title_h / my));
    // Too small a title, or a band with no height, is skipped.
    if (tw > 8 && th > 4) {
        BACKGLASS_ART_OPTIONS o;
        o.scene = false;
        o.frame = false;
        o.subtitle.clear();
        o.transparent = true;
        const BACKGLASS_PAINTING title = paint_backglass_art(tw, th, font, o);
        const int left = int(std::lround((layout.window_x + (layout.window_width - title_w) / 2) / mx));
        const int top = int(std::lround(band_top / my));
        for (int y = 0; y < title.height; ++y) {
            for (int x = 0; x < title.width; ++x) {
                const int px = left + x, py = top + y;
                // Title pixels past the panel are clipped.
                if (px < 0 || py < 0 || px >= width || py >= height) continue;
                const float* p = &title.rgba[(std::size_t(y) * title.width + x) * 4];
                const double alpha = clamp01(p[3]);
                if (alpha <= 0) continue;
                // The title's channels are taken as sRGB and made linear before blending.
                const COLOUR c{srgb_to_linear(p[0]), srgb_to_linear(p[1]), srgb_to_linear(p[2])};
                const std::size_t i = std::size_t(py) * width + px;
                out.colour[i] = mix(out.colour[i], c, alpha);
                // Shine moves towards 0.6 in proportion to the title's alpha.
                out.shine[i] = float(out.shine[i] + (0.6 - out.shine[i]) * alpha);
            }
        }
    }
    return out;
}

COLOUR SPEAKER_PANEL_PAINTING::sample_linear(double u, double v) const {
    if (width <= 0 || height <= 0) return {};
    const auto [x0, y0, x1, y1, fx, fy] = painting_bilinear_footprint(u, v, width, height);
    const COLOUR top = mix(colour[std::size_t(y0) * width + x0], colour[std::size_t(y0) * width + x1], fx);
    const COLOUR bottom = mix(colour[std::size_t(y1) * width + x0], colour[std::size_t(y1) * width + x1], fx);
    return mix(top, bottom, fy);
}

double SPEAKER_PANEL_PAINTING::sample_shine(double u, double v) const {
    if (width <= 0 || height <= 0) return 0;
    // Shine takes the nearest texel, without interpolation.
    return shine[painting_nearest_texel(u, v, width, height)];
}

SPEAKER_PANEL_PAINTING paint_backbox_window_speaker_panel(const std::string& font) {
    // 0.6 millimetres a pixel: a 1080-pixel panel is as wide as the cabinet's.
    constexpr double m = 0.0006;
    SPEAKER_PANEL_LAYOUT l;
    l.width = speaker_panel::WIDTH * m;
    l.height = speaker_panel::HEIGHT * m;
    l.window_x = speaker_panel::DISPLAY_X * m;
    l.window_y = speaker_panel::DISPLAY_Y * m;
    l.window_width = speaker_panel::DISPLAY_WIDTH * m;
    l.window_height = speaker_panel::DISPLAY_HEIGHT * m;
    // The grilles fill the ends, their rings clear of the display's bezel and the panel's edges.
    const double side = speaker_panel::DISPLAY_X * m;
    l.grille_centre_x[0] = side / 2;
    l.grille_centre_x[1] = l.width - side / 2;
    l.grille_centre_y = l.height / 2;
    // 12 mm across and 13 mm down hold the 7 mm ring plus a margin.
    l.grille_radius = std::min(side / 2 - 0.012, l.height / 2 - 0.013);
    return paint_speaker_panel(l, speaker_panel::WIDTH, speaker_panel::HEIGHT, font);
}

const SPEAKER_PANEL_PAINTING& backbox_speaker_panel_painting(const ARTWORK& art) {
    // Half a millimetre a pixel: the grille's holes are eight pixels apart. One artwork a run.
    static const SPEAKER_PANEL_PAINTING painting =
        paint_speaker_panel(SPEAKER_PANEL_LAYOUT{}, 1320, 360, artwork_font_path(art));
    return painting;
}

}  // namespace tableart
