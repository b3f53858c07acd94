/*
 * Paints a backglass picture by procedure into an RGBA canvas of floats plus a parallel per-pixel
 * "lit" mask, then serves it to the renderer through sampling. paint_backglass_art lays a 4:3
 * STAGE on the picture and calls the scene painters back to front (sky, vortex, the ages, the
 * frame), then the title and subtitle through letter. letter renders FreeType glyphs into MASKs,
 * blurs copies for glow and outline, and composites them. Every mark goes through CANVAS: over
 * composites colour with straight alpha, glow screen-blends light, and light keeps the largest lit
 * value per pixel, so call order decides what covers what. The stored channels are treated as sRGB
 * and turned linear only when sampled.
 */
#include "tools/tableart/backglass_art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tableart {

namespace {

// A colour as the canvas stores it, each channel 0..1; it becomes linear only in sample_linear.
struct RGB {
    double r = 0, g = 0, b = 0;
};

// Splits a 24-bit value into its bytes, the high byte red, each divided by 255; a byte of 0x80
// gives 128/255 ≈ 0.502.
constexpr RGB hex(unsigned v) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0}; }
// t is not clamped: 0 gives a, 1 gives b, and values outside 0..1 extrapolate.
RGB lerp(RGB a, RGB b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
RGB scaled(RGB a, double s) { return {a.r * s, a.g * s, a.b * s}; }
double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// The palette of the artwork (content/table/art/vorlaskin.art) and a few shades of it.
const RGB kNight = hex(0x070a22), kDeep = hex(0x121a4a), kPurple = hex(0x2e1466), kVortex = hex(0x5a2a9a),
          kVortexHot = hex(0xc04ad0), kGold = hex(0xe0b040), kCopper = hex(0xc07030), kCyan = hex(0x30d0f0),
          kCrystal = hex(0x80e8ff), kOrange = hex(0xff8a20), kRed = hex(0xf03020), kMagenta = hex(0xe040c0),
          kWhite = hex(0xf4f4ff), kYellow = hex(0xffe040), kInk = hex(0x0a0418);

// Signed distances in pixels (negative inside).
double d_circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
// Projects the point onto the segment, clamps the parameter to the ends and returns the unsigned
// distance; a zero-length segment measures to its first point. Because it is never negative,
// callers subtract half a width to get a stroke.
double d_segment(double x, double y, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? clamp01(((x - ax) * dx + (y - ay) * dy) / l2) : 0.0;
    return std::hypot(x - ax - t * dx, y - ay - t * dy);
}
// Inside the box it returns the less negative of the two per-axis depths; outside, the Euclidean
// distance to the nearest edge or corner. For the box 0..10 and the point (12, 5): dx = 2, dy =
// -5, so the result is hypot(2, 0) = 2.
double d_box(double x, double y, double x0, double y0, double x1, double y1) {
    const double dx = std::max(x0 - x, x - x1), dy = std::max(y0 - y, y - y1);
    if (dx <= 0 && dy <= 0) return std::max(dx, dy);
    return std::hypot(std::max(dx, 0.0), std::max(dy, 0.0));
}
// p holds x, y pairs. The magnitude is the distance to the nearest edge, and the sign comes from
// an even-odd count of the edges a ray to the right crosses. An empty list gives 1e30, outside
// everywhere.
double d_polygon(double x, double y, const std::vector<double>& p) {
    double best = 1e30;
    bool inside = false;
    const std::size_t n = p.size() / 2;
    // j trails i and starts at the last vertex, so the closing edge from the last point to the
    // first is included.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = p[2 * i], yi = p[2 * i + 1], xj = p[2 * j], yj = p[2 * j + 1];
        best = std::min(best, d_segment(x, y, xi, yi, xj, yj));
        // The straddle test runs first, so yj - yi is never zero when the division is evaluated.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -best : best;
}

// A coverage mask in canvas pixels over a rectangle.
struct MASK {
    // Origin and size in canvas pixels; v is row-major, w by h.
    int x0 = 0, y0 = 0, w = 0, h = 0;
    std::vector<float> v;
    float at(int x, int y) const {
        x -= x0, y -= y0;
        // Reads outside the rectangle return 0, which lets blurs and shifted lookups run past the
        // edges without checks.
        return (x < 0 || y < 0 || x >= w || y >= h) ? 0.0f : v[std::size_t(y) * w + x];
    }
};

// Three box passes each way: near enough a Gaussian, at a cost independent of the radius.
void blur(MASK& m, int radius) {
    // A radius below one or an empty mask leaves the mask unchanged.
    if (radius < 1 || m.w == 0) return;
    // The output goes to this scratch line and is copied back only after the row or column is
    // done, because the running sum must keep reading the unblurred values. It is sized for the
    // longer side so rows and columns can share it.
    std::vector<float> line(std::size_t(std::max(m.w, m.h)));
    // The box is 2r + 1 texels wide; radius 2 averages five texels, each weighted 0.2.
    const double k = 1.0 / (2 * radius + 1);
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < m.h; ++y) {
            float* row = &m.v[std::size_t(y) * m.w];
            double sum = 0;
            // Primes the sum with the window centred on the first texel; texels before the start
            // count as zero, so the edges fade towards zero.
            for (int x = -radius; x <= radius; ++x) sum += (x >= 0 && x < m.w) ? row[x] : 0.0f;
            for (int x = 0; x < m.w; ++x) {
                line[std::size_t(x)] = float(sum * k);
                // Slides the window by one: the texel leaving on the left is taken out and the
                // next one on the right comes in.
                const int out = x - radius, in = x + radius + 1;
                if (out >= 0) sum -= row[out];
                if (in < m.w) sum += row[in];
            }
            std::copy(line.begin(), line.begin() + m.w, row);
        }
        for (int x = 0; x < m.w; ++x) {
            double sum = 0;
            for (int y = -radius; y <= radius; ++y) sum += (y >= 0 && y < m.h) ? m.v[std::size_t(y) * m.w + x] : 0.0f;
            for (int y = 0; y < m.h; ++y) {
                line[std::size_t(y)] = float(sum * k);
                const int out = y - radius, in = y + radius + 1;
                if (out >= 0) sum -= m.v[std::size_t(out) * m.w + x];
                if (in < m.h) sum += m.v[std::size_t(in) * m.w + x];
            }
            for (int y = 0; y < m.h; ++y) m.v[std::size_t(y) * m.w + x] = line[std::size_t(y)];
        }
    }
}

// A straight (not premultiplied) RGBA picture, row-major with y down, plus lit, one value per
// pixel in 0..1. An opaque canvas starts black with alpha 1; a transparent one starts all zero.
class CANVAS {
public:
    CANVAS(int w, int h, bool transparent) : width(w), height(h), rgba(std::size_t(w) * h * 4), lit(std::size_t(w) * h) {
        if (!transparent) {
            // Only the alpha channel is set, so the colour starts black.
            for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 1.0f;
        }
    }
    int width, height;
    std::vector<float> rgba, lit;

    // Source-over with straight alpha: the new alpha is a + dst·(1 − a), and the colour is the
    // weighted sum divided by it. Over a pixel with alpha 0 the result is exactly c at alpha a;
    // over an opaque pixel it is c·a + dst·(1 − a). Alpha above 1 is capped.
    void over(int x, int y, RGB c, double a) {
        if (a <= 0 || x < 0 || y < 0 || x >= width || y >= height) return;
        a = std::min(1.0, a);
        float* p = &rgba[(std::size_t(y) * width + x) * 4];
        const double out = a + p[3] * (1 - a);
        if (out <= 0) return;
        p[0] = float((c.r * a + p[0] * p[3] * (1 - a)) / out);
        p[1] = float((c.g * a + p[1] * p[3] * (1 - a)) / out);
        p[2] = float((c.b * a + p[2] * p[3] * (1 - a)) / out);
        p[3] = float(out);
    }
    // Light added on top (screen blend, so it never runs past white).
    void glow(int x, int y, RGB c, double amount) {
        // Alpha is left alone. The screen blend is 1 − (1 − p)(1 − c·amount); for p = 0.5 and
        // c·amount = 0.5 the result is 0.75.
        if (amount <= 0 || x < 0 || y < 0 || x >= width || y >= height) return;
        float* p = &rgba[(std::size_t(y) * width + x) * 4];
        p[0] = float(1 - (1 - p[0]) * (1 - clamp01(c.r * amount)));
        p[1] = float(1 - (1 - p[1]) * (1 - clamp01(c.g * amount)));
        p[2] = float(1 - (1 - p[2]) * (1 - clamp01(c.b * amount)));
    }
    void light(int x, int y, double v) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        float& l = lit[std::size_t(y) * width + x];
        // Keeps the largest claim on a pixel rather than adding, so overlapping lit shapes never
        // exceed their brightest one.
        l = std::max(l, float(clamp01(v)));
    }
    // Fills where a signed distance is below zero, anti-aliased over a pixel; colour may vary.
    template <typename D, typename C>
    void fill(double x0, double y0, double x1, double y1, D&& distance, C&& colour, double alpha = 1.0, double lit_value = 0.0) {
        // The bounding box is widened by a pixel for the anti-aliased edge and clipped to the
        // canvas.
        const int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
        const int ix1 = std::min(width, int(std::ceil(x1)) + 1), iy1 = std::min(height, int(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y) {
            for (int x = ix0; x < ix1; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                // Samples at pixel centres. Coverage ramps over one pixel: a distance of −0.5 or
                // less covers fully, +0.5 or more not at all, and 0 gives half. The lit value is
                // scaled by the same coverage.
                const double cover = clamp01(0.5 - distance(px, py));
                if (cover <= 0) continue;
                over(x, y, colour(px, py), cover * alpha);
                if (lit_value > 0) light(x, y, cover * lit_value);
            }
        }
    }
    template <typename D>
    void fill_flat(double x0, double y0, double x1, double y1, D&& distance, RGB c, double alpha = 1.0, double lit_value = 0.0) {
        // The same fill with a colour constant over the shape.
        fill(x0, y0, x1, y1, distance, [c](double, double) { return c; }, alpha, lit_value);
    }
    // The bounding box comes from the x, y pairs; a trailing odd number is ignored here and by
    // d_polygon.
    void polygon(const std::vector<double>& p, RGB c, double alpha = 1.0, double lit_value = 0.0) {
        double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
        for (std::size_t i = 0; i + 1 < p.size(); i += 2) {
            x0 = std::min(x0, p[i]), x1 = std::max(x1, p[i]), y0 = std::min(y0, p[i + 1]), y1 = std::max(y1, p[i + 1]);
        }
        fill_flat(x0, y0, x1, y1, [&](double x, double y) { return d_polygon(x, y, p); }, c, alpha, lit_value);
    }
    void circle(double cx, double cy, double r, RGB c, double alpha = 1.0, double lit_value = 0.0) {
        // The signed circle distance gives an anti-aliased disc.
        fill_flat(cx - r, cy - r, cx + r, cy + r, [&](double x, double y) { return d_circle(x, y, cx, cy, r); }, c, alpha,
                  lit_value);
    }
    // A stroke w wide with round ends (a capsule round the segment); the box is widened by half
    // the width on each side.
    void line(double ax, double ay, double bx, double by, double w, RGB c, double alpha = 1.0, double lit_value = 0.0) {
        const double h = w / 2;
        fill_flat(std::min(ax, bx) - h, std::min(ay, by) - h, std::max(ax, bx) + h, std::max(ay, by) + h,
                  [&](double x, double y) { return d_segment(x, y, ax, ay, bx, by) - h; }, c, alpha, lit_value);
    }
    void rect(double x0, double y0, double x1, double y1, RGB c, double alpha = 1.0, double lit_value = 0.0) {
        fill_flat(x0, y0, x1, y1, [&](double x, double y) { return d_box(x, y, x0, y0, x1, y1); }, c, alpha, lit_value);
    }
    // A soft round light: strength at the centre, gone at the radius.
    void halo(double cx, double cy, double r, RGB c, double strength, double lit_value = 0.0) {
        // Unlike fill, there is no anti-aliasing; the falloff (1 − d)² already reaches zero at the
        // radius. Halfway out the strength is 0.25 of the centre's.
        const int ix0 = std::max(0, int(cx - r)), iy0 = std::max(0, int(cy - r));
        const int ix1 = std::min(width, int(cx + r) + 1), iy1 = std::min(height, int(cy + r) + 1);
        for (int y = iy0; y < iy1; ++y) {
            for (int x = ix0; x < ix1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
                if (d >= 1) continue;
                const double k = (1 - d) * (1 - d);
                // Screen-blended through glow, so halos brighten what is already there and leave
                // alpha alone.
                glow(x, y, c, strength * k);
                if (lit_value > 0) light(x, y, lit_value * k);
            }
        }
    }
};

// --- lettering ---------------------------------------------------------------------------------

struct FONT {
    // Both handles stay null when the path is empty or loading fails. letter and render_words draw
    // nothing for a null face.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FONT(const std::string& path) {
        // An empty path means no lettering and prints nothing. A failed library initialisation is
        // also silent; only a face that cannot be loaded is reported.
        if (path.empty()) return;
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            face = nullptr;
            std::fprintf(stderr, "tableart: cannot load the font %s: the backglass is painted without lettering\n",
                         path.c_str());
        }
    }
    // Releases the face before the library that owns it.
    ~FONT() {
        if (face != nullptr) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
    // Copying is deleted because each copy's destructor would release the same handles again.
    FONT(const FONT&) = delete;
    FONT& operator=(const FONT&) = delete;
};

// The words rendered at a size (pixels an em, fractional), with their inked box relative to the
// mask's origin.
struct WORDS {
    // The glyphs' coverage, summed and capped at 1, on a mask whose origin is 0, 0.
    MASK mask;
    // The tight box of pixels with any coverage, in mask pixels, with the maximum exclusive.
    double ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;
};

// Sizes the mask in one pass of advances, then renders each glyph at its pen position in a second.
// The size is set in 26.6 fixed point at 72 dpi, so one point is one pixel; size 100 becomes 6400.
// Characters are taken a byte at a time, each byte its own code point. tracking is in pixels here.
// If nothing inks, as with only spaces or failed glyphs, an empty WORDS comes back.
WORDS render_words(FT_Face face, const std::string& text, double size, double tracking) {
    WORDS out;
    if (face == nullptr || text.empty() || size < 1) return out;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(size * 64)), 72, 72);
    // Ascender and descender are rounded up with two spare pixels each; together they give the
    // mask's height, and the baseline sits at row ascender.
    const int ascender = int(std::ceil(face->size->metrics.ascender / 64.0)) + 2;
    const int descender = int(std::ceil(-face->size->metrics.descender / 64.0)) + 2;
    double advance = 0;
    for (char ch : text) {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_DEFAULT) == 0) advance += face->glyph->advance.x / 64.0 + tracking;
    }
    // Four extra columns; the pen starting at 2 leaves two on each side.
    out.mask.w = int(std::ceil(advance)) + 4;
    out.mask.h = ascender + descender;
    out.mask.v.assign(std::size_t(out.mask.w) * out.mask.h, 0.0f);
    double pen = 2;
    int ix0 = out.mask.w, iy0 = out.mask.h, ix1 = 0, iy1 = 0;
    for (char ch : text) {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                const float cover = bm.buffer[row * unsigned(bm.pitch) + col] / 255.0f;
                if (cover <= 0) continue;
                // bitmap_top is the height of the glyph's top row above the baseline, so the row
                // in the mask is ascender − bitmap_top + row.
                const int x = int(std::lround(pen)) + g->bitmap_left + int(col), y = ascender - g->bitmap_top + int(row);
                if (x < 0 || y < 0 || x >= out.mask.w || y >= out.mask.h) continue;
                float& v = out.mask.v[std::size_t(y) * out.mask.w + x];
                // Where glyphs overlap, coverage adds but stops at 1.
                v = std::min(1.0f, v + cover);
                ix0 = std::min(ix0, x), iy0 = std::min(iy0, y), ix1 = std::max(ix1, x + 1), iy1 = std::max(iy1, y + 1);
            }
        }
        pen += g->advance.x / 64.0 + tracking;
    }
    // Returning a fresh WORDS also drops the mask, so callers see zero ink.
    if (ix1 <= ix0) return WORDS{};
    out.ink_x0 = ix0, out.ink_y0 = iy0, out.ink_x1 = ix1, out.ink_y1 = iy1;
    return out;
}

struct LETTERING_STYLE {
    // The defaults give a gold face with an orange glow.
    RGB glow = kOrange;
    double glow_strength = 0.9;
    bool gold = true;  // a gold face with depth; otherwise a plain light face
    RGB face = kWhite;
    RGB outline = hex(0x1a0830);
    // In ems: letter multiplies it by the chosen size to get pixels.
    double tracking = 0.0;  // extra space between letters, in ems
};

// Words as large as fit a box (centred in it), with glow, outline, depth and a graded face.
void letter(CANVAS& c, FT_Face face, const std::string& text, double cx, double cy, double box_w, double box_h,
            const LETTERING_STYLE& style, double lit_value) {
    // Fits by rendering once at 100 pixels an em, scaling so the ink box fits the box in both
    // directions, and rendering again at that size. Example: ink of 400 by 70 into a box of 200 by
    // 50 gives min(50, 71.4) = 50 pixels an em. It then composites in layers: glow, outline and
    // the depth's outline per pixel; the extruded depth, deepest first; and last the face with its
    // gradient and top-edge highlight.
    if (face == nullptr || text.empty() || box_w < 4 || box_h < 4) return;
    const WORDS probe = render_words(face, text, 100, style.tracking * 100);
    const double pw = probe.ink_x1 - probe.ink_x0, ph = probe.ink_y1 - probe.ink_y0;
    if (pw <= 0 || ph <= 0) return;
    const double size = std::min(100 * box_w / pw, 100 * box_h / ph);
    WORDS words = render_words(face, text, size, style.tracking * size);
    const double ink_h = words.ink_y1 - words.ink_y0;
    if (ink_h <= 0) return;
    // Place the ink's centre on the point, whole pixels.
    const int ox = int(std::lround(cx - (words.ink_x0 + words.ink_x1) / 2)), oy = int(std::lround(cy - (words.ink_y0 + words.ink_y1) / 2));
    // Leaves room round the words for the glow's blur and the depth: 45% of the ink height plus 4
    // pixels, so 40-pixel ink gets 22.
    const int margin = int(std::ceil(ink_h * 0.45)) + 4;
    MASK m;
    // The mask is placed so the words' own origin lands on (ox, oy): it starts margin pixels
    // before that point, and the words are copied in at a margin offset.
    m.x0 = ox - margin, m.y0 = oy - margin, m.w = words.mask.w + 2 * margin, m.h = words.mask.h + 2 * margin;
    m.v.assign(std::size_t(m.w) * m.h, 0.0f);
    for (int y = 0; y < words.mask.h; ++y)
        for (int x = 0; x < words.mask.w; ++x) m.v[std::size_t(y + margin) * m.w + x + margin] = words.mask.v[std::size_t(y) * words.mask.w + x];
    // Blurred copies for glow and outline; m stays sharp and gives the face and the depth.
    MASK glow = m, outline = m;
    // Glow radius is 9% of the ink height and outline radius 2.5%, at least 1; 40-pixel ink gets 3
    // and 1.
    blur(glow, std::max(1, int(ink_h * 0.09)));
    blur(outline, std::max(1, int(ink_h * 0.025)));
    // The depth in pixels, 5% of the ink height, only for the gold face.
    const int depth = style.gold ? std::max(1, int(ink_h * 0.05)) : 0;
    const double top = oy + words.ink_y0, bottom = oy + words.ink_y1;
    const int highlight = std::max(1, int(ink_h * 0.04));
    for (int y = m.y0; y < m.y0 + m.h; ++y) {
        for (int x = m.x0; x < m.x0 + m.w; ++x) {
            // Pixels whose blurred coverage is at or below 0.002 are skipped. The glow's alpha is
            // its coverage times 2.2, capped at 1, then scaled by the style's strength and 0.75;
            // the lit value gets 0.6 of the caller's value at coverage 0.5 or more.
            const double g = glow.at(x, y);
            if (g > 0.002) {
                if (c.rgba[3] < 1.0f || true) c.over(x, y, style.glow, clamp01(g * 2.2) * style.glow_strength * 0.75);
                c.light(x, y, lit_value * clamp01(g * 2.0) * 0.6);
            }
            // The blurred mask, boosted 3.5 times, makes the outline. Sampling m at (x − k/2, y −
            // k) shifts the letters k down and k/2 right, so the outline also wraps the extruded
            // depth.
            double ring = clamp01(outline.at(x, y) * 3.5);
            for (int k = 1; k <= depth; ++k) ring = std::max(ring, double(m.at(x - k / 2, y - k)));
            if (ring > 0) c.over(x, y, style.outline, ring);
        }
    }
    if (style.gold) {
        // The depth: the letters extruded down and to the right in dark copper.
        for (int k = depth; k >= 1; --k) {
            // Layers go from the deepest (k = depth, which gets the first shade) towards copper,
            // up to 60% of the way for k = 1. They are drawn deepest first so nearer layers cover
            // them.
            const RGB side = lerp(hex(0x3a1808), kCopper, 0.6 * double(depth - k) / depth);
            for (int y = m.y0; y < m.y0 + m.h; ++y)
                for (int x = m.x0; x < m.x0 + m.w; ++x) c.over(x, y, side, m.at(x - k / 2, y - k));
        }
    }
    for (int y = m.y0; y < m.y0 + m.h; ++y) {
        // t runs from 0 on the top row of ink to 1 on the bottom row and picks the face's shade
        // for the whole row.
        const double t = clamp01((y + 0.5 - top) / (bottom - top));
        RGB f = style.face;
        if (style.gold) {
            // Polished metal: light top, a dark band just under the middle, warm bottom.
            if (t < 0.45) f = lerp(hex(0xfffbe0), hex(0xffd860), t / 0.45);
            else if (t < 0.55) f = lerp(hex(0xe0a030), hex(0xa05a14), (t - 0.45) / 0.1);
            else f = lerp(hex(0xc07a20), hex(0xffe08a), (t - 0.55) / 0.45);
        } else {
            // The plain face fades to 80% of its colour at the bottom.
            f = lerp(style.face, scaled(style.face, 0.8), t);
        }
        for (int x = m.x0; x < m.x0 + m.w; ++x) {
            const double a = m.at(x, y);
            if (a <= 0) continue;
            c.over(x, y, f, a);
            // The highlight appears where coverage rises from highlight pixels above, on the top
            // edges of the strokes, laid in white at 55%.
            const double edge = clamp01(a - m.at(x, y - highlight));
            if (edge > 0) c.over(x, y, hex(0xffffff), edge * 0.55);
            c.light(x, y, lit_value * a);
        }
    }
}

// --- the scene ---------------------------------------------------------------------------------

// A stage of 4:3 that the scene is laid out on (units of its height), as large as fits, centred
// across and standing on the bottom edge; a taller picture has more sky above it.
struct STAGE {
    // u is the stage's height in pixels. x and y map stage units (fractions of that height) to
    // pixels; across, the stage spans 0..4/3, and painters also draw beyond it, where a wider
    // picture still shows them.
    double x0, y0, u;
    double x(double sx) const { return x0 + sx * u; }
    double y(double sy) const { return y0 + sy * u; }
    double s(double v) const { return v * u; }
};

// A 32-bit linear congruential step with unsigned wrap-around, returning the top 24 bits. The
// fixed seeds at the call sites make every run paint the same picture.
std::uint32_t next_random(std::uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}
// Uniform in [0, 1) in steps of 2⁻²⁴.
double random01(std::uint32_t& state) { return double(next_random(state) & 0xFFFFFF) / double(0x1000000); }

// Paints every row at alpha 1, so with the scene on the canvas ends up opaque even when it was
// made transparent.
void sky(CANVAS& c, const STAGE& st, double dim) {
    // The horizon is at stage height 0.80. Above it, t goes from 0 at the canvas top to 1 at the
    // horizon. The high powers keep the bands near the horizon: at t = 0.9 the hot mix is
    // 0.55·0.9⁸ ≈ 0.24 and the orange 0.45·0.9²⁸ ≈ 0.024.
    const double horizon = st.y(0.80);
    for (int y = 0; y < c.height; ++y) {
        const double py = y + 0.5;
        RGB col;
        if (py < horizon) {
            const double t = clamp01(py / horizon);
            col = t < 0.5 ? lerp(kNight, kDeep, t / 0.5) : lerp(kDeep, kPurple, (t - 0.5) / 0.5);
            // The glow of the ages along the horizon.
            col = lerp(col, kVortexHot, 0.55 * std::pow(t, 8.0));
            col = lerp(col, kOrange, 0.45 * std::pow(t, 28.0));
        } else {
            // Below the horizon the colour darkens to the ink colour at the canvas bottom; the max
            // with 1 keeps the division finite when the horizon is at or below the bottom.
            col = lerp(hex(0x2a0e3a), kInk, clamp01((py - horizon) / std::max(1.0, c.height - horizon)));
        }
        col = scaled(col, dim);
        for (int x = 0; x < c.width; ++x) c.over(x, y, col, 1.0);
    }
    // Stars, more of them higher up.
    std::uint32_t seed = 0x5eed1u;
    // One star per 1800 pixels; 792 by 660 gives 290.
    const int count = int(double(c.width) * c.height / 1800.0);
    for (int i = 0; i < count; ++i) {
        const double x = random01(seed) * c.width, y = random01(seed) * horizon;
        const double bright = random01(seed), size = 0.5 + random01(seed) * 1.1 * std::max(1.0, st.u / 700.0);
        // A star is skipped with a chance that grows with its height, reaching 60% at the horizon.
        // Its colour is drawn only after this test, so the sequence of draws, and the picture,
        // depends on this order.
        if (random01(seed) < y / horizon * 0.6) continue;
        c.circle(x, y, size, lerp(kWhite, kCrystal, random01(seed)), (0.35 + 0.65 * bright) * dim);
        // About the brightest 3% get a cross flare with arms six times their size.
        if (bright > 0.97) {
            const double r = size * 6;
            c.line(x - r, y, x + r, y, size * 0.5, kWhite, 0.5 * dim);
            c.line(x, y - r, x, y + r, size * 0.5, kWhite, 0.5 * dim);
        }
    }
}

// The time vortex: a logarithmic spiral of light round the crystal, brightest at its heart.
void vortex(CANVAS& c, const STAGE& st, double dim) {
    // Centred on the same point as the clock ring and the crystal, with radius 0.62 stage units.
    const double cx = st.x(0.6667), cy = st.y(0.50), R = st.s(0.62);
    const int x0 = std::max(0, int(cx - R)), x1 = std::min(c.width, int(cx + R) + 1);
    const int y0 = std::max(0, int(cy - R)), y1 = std::min(c.height, int(cy + R) + 1);
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double dx = (x + 0.5 - cx) / R, dy = (y + 0.5 - cy) / R;
            const double r = std::hypot(dx, dy);
            if (r >= 1.0) continue;
            const double a = std::atan2(dy, dx);
            // Three arms, from the factor of 3 on the angle, twisted by the log of the radius. The
            // 0.02 keeps the log finite at the centre. Cubing arm below narrows the arms, and a
            // floor of 0.15 lights the gaps between them.
            const double arm = 0.5 + 0.5 * std::cos(a * 3.0 + std::log(r + 0.02) * 5.5);
            const double fade = std::pow(1.0 - r, 1.6);
            const double k = (0.15 + 0.85 * arm * arm * arm) * fade;
            const RGB col = r < 0.25 ? lerp(kWhite, kVortexHot, r / 0.25) : lerp(kVortexHot, kVortex, (r - 0.25) / 0.75);
            // Screen-blended over the sky; white at the heart, the hot colour at a quarter radius,
            // the outer colour at the rim.
            c.glow(x, y, scaled(col, dim), k * 1.15);
            c.light(x, y, 0.5 * k * (1 - r));
        }
    }
}

// Two rings are drawn as bands where the distance from the centre is within half a width of r.
// Hours are placed clockwise from the top: a = h·30° − 90°, with y down. Each hour gets a numeral
// lettered just outside the outer ring, unlit, and a dot at mid-radius.
void clock_ring(CANVAS& c, const STAGE& st, FT_Face face, double dim) {
    const double cx = st.x(0.6667), cy = st.y(0.50);
    const double r_outer = st.s(0.375), r_inner = st.s(0.345);
    const RGB gold = scaled(kGold, dim), brass = scaled(hex(0xa08040), dim);
    auto ring = [&](double r, double w, RGB col, double alpha) {
        c.fill_flat(cx - r - w, cy - r - w, cx + r + w, cy + r + w,
                    [&](double x, double y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - w / 2; }, col, alpha);
    };
    ring(r_outer, std::max(1.5, st.s(0.007)), gold, 0.9);
    ring(r_inner, std::max(1.0, st.s(0.003)), brass, 0.8);
    static const char* const numerals[12] = {"XII", "I", "II", "III", "IIII", "V", "VI", "VII", "VIII", "IX", "X", "XI"};
    LETTERING_STYLE style;
    style.gold = false;
    style.face = hex(0xffe8a8);
    style.glow = kCopper;
    style.glow_strength = 0.5;
    for (int h = 0; h < 12; ++h) {
        const double a = h * M_PI / 6 - M_PI / 2;
        const double ca = std::cos(a), sa = std::sin(a);
        const double rm = (r_outer + r_inner) / 2;
        // The hours the crystal and the lettering hide are left as ticks.
        if (h == 0 || h == 6) {
            c.line(cx + ca * r_inner, cy + sa * r_inner, cx + ca * r_outer, cy + sa * r_outer, std::max(1.0, st.s(0.006)), gold);
            continue;
        }
        if (face != nullptr) letter(c, face, numerals[h], cx + ca * (r_outer + st.s(0.035)), cy + sa * (r_outer + st.s(0.035)),
                                    st.s(0.06), st.s(0.028), style, 0.0);
        c.circle(cx + ca * rm, cy + sa * rm, std::max(1.0, st.s(0.006)), gold);
    }
}

void volcano(CANVAS& c, const STAGE& st, double dim) {
    const double base = st.y(0.82);
    // Smoke and fire above the crater.
    for (int i = 0; i < 6; ++i) {
        // Six smoke puffs rise and grow with i, wobbling sideways by a sine of i; the cone drawn
        // next covers their lower part.
        c.circle(st.x(0.20 + 0.035 * std::sin(i * 1.7)), st.y(0.42 - 0.06 * i), st.s(0.05 + 0.012 * i), scaled(hex(0x2a1430), dim), 0.55);
    }
    c.halo(st.x(0.21), st.y(0.50), st.s(0.16), kOrange, 0.55 * dim, 0.4);
    c.polygon({st.x(-0.05), base, st.x(0.16), st.y(0.50), st.x(0.25), st.y(0.50), st.x(0.46), base}, scaled(hex(0x2a1226), dim));
    // Lava running down.
    const double w = std::max(1.0, st.s(0.006));
    c.line(st.x(0.18), st.y(0.51), st.x(0.12), st.y(0.64), w, kOrange, 0.9 * dim, 0.7);
    c.line(st.x(0.12), st.y(0.64), st.x(0.07), st.y(0.78), w * 0.8, kRed, 0.9 * dim, 0.6);
    c.line(st.x(0.23), st.y(0.51), st.x(0.29), st.y(0.66), w, kOrange, 0.9 * dim, 0.7);
    c.line(st.x(0.29), st.y(0.66), st.x(0.33), st.y(0.79), w * 0.8, kRed, 0.9 * dim, 0.6);
    // Lava thrown up out of the crater.
    for (int i = 0; i < 5; ++i) {
        // Five jets fan round straight up (i = 2 points up), 0.32 radians apart, their lengths
        // alternating 0.07 and 0.09 stage units.
        const double a = -M_PI / 2 + (i - 2) * 0.32, len = st.s(0.07 + 0.02 * (i % 2));
        const double x0 = st.x(0.205), y0 = st.y(0.49);
        c.line(x0, y0, x0 + std::cos(a) * len, y0 + std::sin(a) * len, w * (1.4 - 0.15 * i), i % 2 ? kYellow : kOrange, 0.85 * dim, 0.8);
    }
    // The glowing crater mouth, drawn last over the lava's tops.
    c.rect(st.x(0.16), st.y(0.495), st.x(0.25), st.y(0.51), kOrange, dim, 0.8);
}

void pyramid(CANVAS& c, const STAGE& st, double dim) {
    const double ax = st.x(0.28), ay = st.y(0.60), base = st.y(0.87);
    const double left = st.x(0.08), right = st.x(0.50), front = st.x(0.33);
    // The face towards the vortex is lit, the other in shade.
    c.polygon({ax, ay, front, base, right, st.y(0.84)}, scaled(hex(0xd89a58), dim));
    c.polygon({ax, ay, left, st.y(0.845), front, base}, scaled(hex(0x6a3432), dim));
    for (int i = 1; i < 8; ++i) {
        const double t = i / 8.0;
        // Seven course lines at t = i/8 join points on the front edge and on the right edge the
        // same fraction down from the apex.
        const double y = ay + (base - ay) * t;
        c.line(ax + (front - ax) * t, y, ax + (right - ax) * t, ay + (st.y(0.84) - ay) * t, 1.0, scaled(hex(0x8a5030), dim), 0.6);
    }
}

void dinosaur(CANVAS& c, const STAGE& st, double dim) {
    const RGB body = scaled(hex(0x120a20), dim), rim = scaled(kOrange, dim);
    const double ground = st.y(0.93);
    // The silhouette is drawn twice: first shifted up and right in the rim colour, then in the
    // body colour, leaving a lit edge on the upper right.
    auto shape = [&](double dx, double dy, RGB col) {
        auto X = [&](double v) { return st.x(v) + dx; };
        auto Y = [&](double v) { return st.y(v) + dy; };
        const double t = std::max(1.5, st.s(0.028));
        c.fill_flat(X(0.01), Y(0.74), X(0.22), Y(0.86), [&](double x, double y) {
            // The body is an ellipse in normalised radius, scaled by 0.05 stage units; this is not
            // a true distance, so the anti-aliased edge is a little wider or narrower round the
            // ellipse.
            return (std::hypot((x - X(0.115)) / st.s(0.10), (y - Y(0.80)) / st.s(0.055)) - 1) * st.s(0.05);
        }, col);
        c.line(X(0.19), Y(0.79), X(0.25), Y(0.66), t, col);   // neck
        c.line(X(0.25), Y(0.66), X(0.27), Y(0.60), t * 0.8, col);
        c.circle(X(0.285), Y(0.595), t * 0.75, col);         // head
        c.line(X(0.03), Y(0.80), X(-0.06), Y(0.86), t * 0.8, col);  // tail
        for (double lx : {0.05, 0.09, 0.15, 0.19}) c.line(X(lx), Y(0.82), X(lx), ground + dy, t * 0.7, col);
    };
    shape(st.s(0.004), -st.s(0.004), rim);
    shape(0, 0, body);
}

void temple(CANVAS& c, const STAGE& st, double dim) {
    const RGB stone = scaled(hex(0xd8c8b0), dim), shade = scaled(hex(0x7a6a8a), dim);
    const double x0 = st.x(0.33), x1 = st.x(0.53), base = st.y(0.955), top = st.y(0.77);
    c.rect(x0 - st.s(0.01), base - st.s(0.02), x1 + st.s(0.01), base, shade);
    c.rect(x0, base - st.s(0.035), x1, base - st.s(0.02), stone);
    // The column width is a ninth of the temple's width. Columns start one width in and are 2.4
    // widths apart, so the fourth's centre is 8.2 widths in and its right edge 8.7. The fourth is
    // in shade, each column has a half-opaque shaded strip on its left, and each gets a capital.
    const double col_w = (x1 - x0) / 9;
    for (int i = 0; i < 4; ++i) {
        const double cx = x0 + col_w * (1 + 2.4 * i);
        c.rect(cx - col_w / 2, top + st.s(0.03), cx + col_w / 2, base - st.s(0.035), i == 3 ? shade : stone);
        c.rect(cx - col_w / 2, top + st.s(0.03), cx - col_w / 6, base - st.s(0.035), shade, 0.5);
        c.rect(cx - col_w * 0.7, top + st.s(0.022), cx + col_w * 0.7, top + st.s(0.032), stone);
    }
    c.rect(x0 - st.s(0.008), top + st.s(0.006), x1 + st.s(0.008), top + st.s(0.022), stone);
    // The pediment triangle, then a smaller shaded triangle inside it.
    c.polygon({x0 - st.s(0.012), top + st.s(0.007), (x0 + x1) / 2, top - st.s(0.05), x1 + st.s(0.012), top + st.s(0.007)}, stone);
    c.polygon({x0 + st.s(0.02), top, (x0 + x1) / 2, top - st.s(0.035), x1 - st.s(0.02), top}, shade);
}

void towers(CANVAS& c, const STAGE& st, double dim) {
    struct TOWER {
        double x0, x1, top;
    };
    // Stage x from 0.86 to 1.36; the last tower runs past the stage's 4/3 right edge, which on a
    // 4:3 picture is the canvas edge.
    const TOWER list[] = {{0.86, 0.93, 0.44}, {0.95, 1.01, 0.36}, {1.03, 1.10, 0.50}, {1.12, 1.17, 0.30},
                          {1.19, 1.26, 0.46}, {1.28, 1.36, 0.40}};
    const double base = st.y(0.84);
    std::uint32_t seed = 0x70e5u;
    for (const TOWER& t : list) {
        const double x0 = st.x(t.x0), x1 = st.x(t.x1), top = st.y(t.top);
        c.rect(x0, top, x1, base, scaled(hex(0x1a1640), dim));
        c.rect(x1 - (x1 - x0) * 0.25, top, x1, base, scaled(hex(0x2a2a6a), dim));
        // An antenna rising 0.06 stage units, topped by a lit beacon.
        c.line((x0 + x1) / 2, top, (x0 + x1) / 2, top - st.s(0.06), std::max(1.0, st.s(0.003)), scaled(hex(0x8080a0), dim));
        c.circle((x0 + x1) / 2, top - st.s(0.06), std::max(1.5, st.s(0.006)), kRed, dim, 0.9);
        // Lit windows.
        const double wx = st.s(0.012), wy = st.s(0.018);
        for (double y = top + wy; y < base - wy; y += wy * 1.6) {
            for (double x = x0 + wx * 0.6; x < x1 - wx; x += wx * 1.7) {
                // 35% of the window slots stay dark. Of the lit ones half are the first colour and
                // a quarter each the other two; the number of draws per window varies, but the
                // fixed seed keeps the result the same.
                if (random01(seed) < 0.35) continue;
                const RGB w = random01(seed) < 0.5 ? kCyan : random01(seed) < 0.5 ? kMagenta : kYellow;
                c.rect(x, y, x + wx, y + wy * 0.6, scaled(w, dim), 0.9, 0.8);
            }
        }
    }
}

void power_plant(CANVAS& c, const STAGE& st, double dim) {
    const double cx = st.x(1.02), base = st.y(0.89), r = st.s(0.12);
    c.halo(cx, base - r * 0.6, r * 1.8, kCyan, 0.35 * dim, 0.5);
    c.fill_flat(cx - r, base - r, cx + r, base, [&](double x, double y) {
        // The max of two distances is their intersection: the disc cut off below the base line, a
        // dome.
        return std::max(d_circle(x, y, cx, base, r), y - base);
    }, scaled(hex(0x3a4a7a), dim));
    c.fill_flat(cx - r, base - r, cx + r, base, [&](double x, double y) {
        // A ring at 0.72 of the radius, its band half the stroke width either side, cut off at the
        // base too.
        return std::max(std::fabs(d_circle(x, y, cx, base, r * 0.72)) - std::max(1.0, st.s(0.006)), y - base);
    }, kCyan, dim, 0.9);
    c.rect(cx - r * 1.2, base - st.s(0.02), cx + r * 1.2, base, scaled(hex(0x2a2a50), dim));
    // The energy beam into the sky.
    c.line(cx, base - r, cx, base - r - st.s(0.10), std::max(1.0, st.s(0.006)), kCrystal, 0.8 * dim, 0.9);
}

void robot(CANVAS& c, const STAGE& st, double dim) {
    const RGB metal = scaled(hex(0x7a82a8), dim), dark = scaled(hex(0x2a2e48), dim);
    const double cx = st.x(1.17), ground = st.y(0.965);
    const double t = std::max(1.5, st.s(0.022));
    c.line(cx - st.s(0.03), st.y(0.86), cx - st.s(0.035), ground, t, dark);
    c.line(cx + st.s(0.03), st.y(0.86), cx + st.s(0.035), ground, t, dark);
    c.fill_flat(cx - st.s(0.06), st.y(0.74), cx + st.s(0.06), st.y(0.87),
                [&](double x, double y) { return d_box(x, y, cx - st.s(0.05), st.y(0.75), cx + st.s(0.05), st.y(0.86)) - st.s(0.01); }, metal);
    c.rect(cx + st.s(0.02), st.y(0.75), cx + st.s(0.06), st.y(0.86), dark, 0.5);
    c.line(cx - st.s(0.06), st.y(0.77), cx - st.s(0.11), st.y(0.70), t * 0.8, metal);  // a raised arm
    c.circle(cx - st.s(0.115), st.y(0.69), t * 0.6, metal);
    c.line(cx + st.s(0.06), st.y(0.77), cx + st.s(0.09), st.y(0.86), t * 0.8, dark);
    c.fill_flat(cx - st.s(0.04), st.y(0.66), cx + st.s(0.04), st.y(0.74),
                [&](double x, double y) { return d_box(x, y, cx - st.s(0.03), st.y(0.67), cx + st.s(0.03), st.y(0.73)) - st.s(0.008); }, metal);
    // Both eyes are lit fully; the halo after them adds the glow round them.
    c.circle(cx - st.s(0.014), st.y(0.70), std::max(1.0, st.s(0.008)), kRed, dim, 1.0);
    c.circle(cx + st.s(0.014), st.y(0.70), std::max(1.0, st.s(0.008)), kRed, dim, 1.0);
    c.halo(cx, st.y(0.70), st.s(0.05), kRed, 0.4 * dim, 0.3);
    c.line(cx, st.y(0.66), cx, st.y(0.63), std::max(1.0, st.s(0.004)), metal);
    c.circle(cx, st.y(0.625), std::max(1.0, st.s(0.007)), kYellow, dim, 0.9);
}

void hills(CANVAS& c, const STAGE& st, double dim) {
    const RGB near = scaled(hex(0x0c0618), dim), rim = scaled(hex(0x6a3aa0), dim);
    // Gently waving ground near stage height 0.93; the Gaussian term lifts it by up to 0.06 stage
    // units, to 0.87, round the centre line of the crystal and traveller.
    auto height_at = [&](double x) {
        const double sx = (x - st.x0) / st.u;
        return st.y(0.93 + 0.025 * std::sin(sx * 7.0) + 0.015 * std::sin(sx * 17.0 + 1.0) -
                    0.06 * std::exp(-std::pow((sx - 0.6667) / 0.12, 2.0)));
    };
    for (int x = 0; x < c.width; ++x) {
        const double top = height_at(x + 0.5);
        // Starts two rows above the ridge and fills every row to the bottom, anti-aliasing only
        // the top edge.
        for (int y = std::max(0, int(top) - 2); y < c.height; ++y) {
            const double d = top - (y + 0.5);
            const double cover = clamp01(0.5 - d);
            if (cover <= 0) continue;
            // The first max(1.5, 0.004 stage units) pixels below the ridge take the rim colour.
            c.over(x, y, (y + 0.5 - top) < std::max(1.5, st.s(0.004)) ? rim : near, cover);
        }
    }
}

// The crystal: a long six-sided gem in cyan facets with a white heart, lighting the sky round it.
void crystal(CANVAS& c, const STAGE& st, double dim) {
    const double cx = st.x(0.6667), cy = st.y(0.53), h = st.s(0.17), w = st.s(0.065);
    c.halo(cx, cy, st.s(0.30), kCrystal, 0.6 * dim, 0.6);
    const double top = cy - h, bottom = cy + h, sh = h * 0.45;
    // The six corners of the gem, clockwise from the top; they are used for the white edges.
    const double p[][2] = {{cx, top}, {cx + w, top + sh}, {cx + w, bottom - sh}, {cx, bottom}, {cx - w, bottom - sh}, {cx - w, top + sh}};
    auto P = [&](int i) { return std::vector<double>{p[i][0], p[i][1]}; };
    (void)P;
    // Facets: left dark, middle light, right mid, each top and bottom a shade apart.
    c.polygon({cx, top, cx - w, top + sh, cx - w * 0.3, top + sh}, scaled(hex(0x60c8f0), dim), 1.0, 0.9);
    c.polygon({cx, top, cx - w * 0.3, top + sh, cx + w * 0.35, top + sh}, scaled(hex(0xe0fcff), dim), 1.0, 1.0);
    c.polygon({cx, top, cx + w * 0.35, top + sh, cx + w, top + sh}, scaled(hex(0x90e0ff), dim), 1.0, 0.9);
    c.polygon({cx - w, top + sh, cx - w * 0.3, top + sh, cx - w * 0.3, bottom - sh, cx - w, bottom - sh}, scaled(hex(0x2a90c8), dim), 1.0, 0.9);
    c.polygon({cx - w * 0.3, top + sh, cx + w * 0.35, top + sh, cx + w * 0.35, bottom - sh, cx - w * 0.3, bottom - sh}, scaled(hex(0xa8f0ff), dim), 1.0, 1.0);
    c.polygon({cx + w * 0.35, top + sh, cx + w, top + sh, cx + w, bottom - sh, cx + w * 0.35, bottom - sh}, scaled(hex(0x50b8e8), dim), 1.0, 0.9);
    c.polygon({cx - w, bottom - sh, cx - w * 0.3, bottom - sh, cx, bottom}, scaled(hex(0x1a5a90), dim), 1.0, 0.8);
    c.polygon({cx - w * 0.3, bottom - sh, cx + w * 0.35, bottom - sh, cx, bottom}, scaled(hex(0x60c0e8), dim), 1.0, 0.9);
    c.polygon({cx + w * 0.35, bottom - sh, cx + w, bottom - sh, cx, bottom}, scaled(hex(0x2a80b8), dim), 1.0, 0.8);
    const double edge = std::max(1.0, st.s(0.0025));
    // Joins each corner to the next, wrapping to the first.
    for (int i = 0; i < 6; ++i) c.line(p[i][0], p[i][1], p[(i + 1) % 6][0], p[(i + 1) % 6][1], edge, kWhite, 0.8 * dim, 1.0);
    // A white glint just under the top facets.
    c.halo(cx - w * 0.1, top + sh * 1.2, st.s(0.05), kWhite, 0.8 * dim, 1.0);
    // A sparkle.
    const double sx = cx + w * 0.2, sy = top + sh * 0.7, sr = st.s(0.06);
    c.line(sx - sr, sy, sx + sr, sy, std::max(1.0, st.s(0.003)), kWhite, 0.9 * dim, 1.0);
    c.line(sx, sy - sr, sx, sy + sr, std::max(1.0, st.s(0.003)), kWhite, 0.9 * dim, 1.0);
}

// The traveller: a caped figure on a rock, one arm raised towards the crystal, lit from it.
void traveller(CANVAS& c, const STAGE& st, double dim) {
    const RGB body = scaled(hex(0x0a0616), dim), rim = scaled(kCrystal, dim);
    const double t = std::max(1.5, st.s(0.022));
    // Drawn twice, like the dinosaur: first shifted up in the crystal's colour, then dark on top,
    // leaving a lit edge on its upper side.
    auto figure = [&](double dx, double dy, RGB col) {
        auto X = [&](double v) { return st.x(v) + dx; };
        auto Y = [&](double v) { return st.y(v) + dy; };
        c.polygon({X(0.655), Y(0.805), X(0.62), Y(0.95), X(0.715), Y(0.95), X(0.68), Y(0.805)}, col);  // the cape
        c.circle(X(0.6667), Y(0.775), t * 0.75, col);                                                   // the head
        c.line(X(0.6667), Y(0.80), X(0.6667), Y(0.88), t * 1.1, col);                                   // the body
        c.line(X(0.6667), Y(0.88), X(0.650), Y(0.965), t * 0.8, col);                                   // the legs
        c.line(X(0.6667), Y(0.88), X(0.688), Y(0.965), t * 0.8, col);
        c.line(X(0.6667), Y(0.815), X(0.70), Y(0.745), t * 0.6, col);                                   // the raised arm
        c.line(X(0.6667), Y(0.815), X(0.635), Y(0.86), t * 0.6, col);
    };
    figure(0, -std::max(1.0, st.s(0.004)), rim);
    figure(0, 0, body);
    // The rock is drawn after the figure and covers the feet below its top edge.
    c.polygon({st.x(0.58), st.y(1.0), st.x(0.60), st.y(0.965), st.x(0.73), st.y(0.96), st.x(0.76), st.y(1.0)}, scaled(hex(0x100a20), dim));
}

void frame(CANVAS& c, double dim) {
    // Sizes follow the shorter side; the band is 4% of it.
    const double m = std::min(c.width, c.height);
    const double band = m * 0.04;
    const double W = c.width, H = c.height;
    // The dark band with a gold line inside it and a thin copper one within that.
    c.fill_flat(0, 0, W, H, [&](double x, double y) { return std::min({x, y, W - x, H - y}) - band; }, kInk);
    auto outline = [&](double inset, double w, RGB col) {
        c.fill_flat(0, 0, W, H, [&](double x, double y) {
            const double d = d_box(x, y, inset, inset, W - inset, H - inset);
            // The absolute box distance minus half the width gives a line w wide along the
            // rectangle inset from each edge.
            return std::fabs(d) - w / 2;
        }, col);
    };
    // Gold on the band's inner edge, copper 1.2% of the shorter side further in, and a dimmer gold
    // close to the outer edge.
    outline(band, std::max(1.5, m * 0.006), kGold);
    outline(band + m * 0.012, std::max(1.0, m * 0.002), kCopper);
    outline(m * 0.006, std::max(1.0, m * 0.003), scaled(kGold, 0.7));
    // Corner medallions.
    for (int k = 0; k < 4; ++k) {
        // Bit 0 of k picks the right side and bit 1 the bottom, so the four values give the four
        // corners.
        const double x = (k & 1) ? W - band : band, y = (k & 2) ? H - band : band;
        c.circle(x, y, band * 0.75, kGold);
        c.circle(x, y, band * 0.55, kInk);
        c.circle(x, y, band * 0.32, kVortexHot, 1.0, 0.9);
        c.halo(x, y, band * 1.2, kVortexHot, 0.5, 0.6);
    }
    // A chaser of bulbs round the band, lit (warm white and gold by turns).
    const double step = m * 0.075;
    auto bulb = [&](double x, double y, int i) {
        const RGB col = (i % 2) ? kYellow : hex(0xfff4e0);
        c.halo(x, y, band * 0.7, col, 0.55, 0.7);
        c.circle(x, y, band * 0.2, col, 1.0, 1.0);
    };
    int i = 0;
    // Top and bottom bulbs are placed in pairs, then left and right, each centred in the band.
    for (double x = band * 2.2; x < W - band * 2.0; x += step) {
        bulb(x, band / 2, i++);
        bulb(x, H - band / 2, i++);
    }
    for (double y = band * 2.2; y < H - band * 2.0; y += step) {
        bulb(band / 2, y, i++);
        bulb(W - band / 2, y, i++);
    }
    (void)dim;
}

}  // namespace

// A non-positive size gives an empty painting, which samples as black and unlit.
BACKGLASS_PAINTING paint_backglass_art(int width, int height, const std::string& font_path, const BACKGLASS_ART_OPTIONS& o) {
    BACKGLASS_PAINTING out;
    if (width <= 0 || height <= 0) return out;
    CANVAS c(width, height, o.transparent);
    FONT font(font_path);
    // The stage height is the picture's height, unless the width cannot hold a 4:3 stage that
    // tall. For 792 by 660, 0.75·792 = 594, so u = 594, the stage fills the width, and a 66-pixel
    // strip of sky stands above it.
    const double u = std::min(double(height), width * 0.75);
    const STAGE st{(width - u / 0.75) / 2, height - u, u};
    // The order matters: each painter composites over what came before.
    if (o.scene) {
        sky(c, st, o.dim);
        vortex(c, st, o.dim);
    }
    if (o.scene && o.ages) {
        clock_ring(c, st, font.face, o.dim);
        volcano(c, st, o.dim);
        towers(c, st, o.dim);
        pyramid(c, st, o.dim);
        power_plant(c, st, o.dim);
        hills(c, st, o.dim);
        dinosaur(c, st, o.dim);
        temple(c, st, o.dim);
        robot(c, st, o.dim);
        crystal(c, st, o.dim);
        traveller(c, st, o.dim);
    }
    if (o.frame) frame(c, o.dim);
    // The lettering: on a stage, across its top; a taller picture holds it in the sky above; a logo
    // is all lettering.
    const double inset = o.frame ? std::min(width, height) * 0.07 : 0.0;
    double title_cx = width / 2.0, title_cy, title_w, title_h;
    // Without the scene the title fills most of the picture, raised and made smaller to leave room
    // when there is a subtitle.
    if (!o.scene) {
        title_w = width * 0.92;
        title_h = height * (o.subtitle.empty() ? 0.62 : 0.50);
        title_cy = height * (o.subtitle.empty() ? 0.5 : 0.40);
    } else if (st.y0 > st.u * 0.35) {
        title_w = width - 2 * inset - width * 0.06;
        title_h = std::min(st.y0 * 0.42, title_w * 0.30);
        title_cy = st.y0 * 0.45 + inset * 0.3;
    } else {
        title_w = std::min(width - 2 * inset, st.u / 0.75) * 0.84;
        title_h = st.u * 0.17;
        title_cy = std::max(st.y(0.14), inset + title_h * 0.62);
    }
    LETTERING_STYLE title;
    // The plain title: a light face with a cyan glow and a dark outline.
    if (!o.gold_title) {
        title.gold = false;
        title.face = hex(0xf0f4ff);
        title.glow = kCyan;
        title.outline = hex(0x101838);
    }
    letter(c, font.face, o.title, title_cx, title_cy, title_w, title_h, title, 1.0);
    if (!o.subtitle.empty()) {
        LETTERING_STYLE sub;
        sub.gold = false;
        sub.face = hex(0xe8faff);
        sub.glow = kCyan;
        sub.glow_strength = 0.8;
        sub.tracking = 0.12;
        // The subtitle is 22% of the title's height, 60% of its width, spaced 0.12 em, and centred
        // below the title's box.
        const double sub_h = title_h * 0.22;
        letter(c, font.face, o.subtitle, title_cx, title_cy + title_h * 0.5 + sub_h * 1.1, title_w * 0.6, sub_h, sub, 0.8);
    }
    out.width = width;
    out.height = height;
    // The buffers are moved out; the canvas is not used afterwards.
    out.rgba = std::move(c.rgba);
    out.lit = std::move(c.lit);
    return out;
}

namespace {

float srgb_texel_to_linear(float v) {
    // A table of 4097 entries covers 0..1 in steps of 1/4096. It is built once, on first use, and
    // C++ makes that initialisation thread-safe.
    static const std::vector<float> table = [] {
        std::vector<float> t(4097);
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = float(srgb_to_linear(double(i) / 4096.0));
        return t;
    }();
    // The input is clamped and rounded to the nearest entry; 0.5 reads index 2048.
    return table[std::size_t(std::lround(clamp01(v) * 4096.0))];
}

}  // namespace

COLOUR BACKGLASS_PAINTING::sample_linear(double u, double v) const {
    if (width <= 0 || height <= 0) return {};
    // The footprint gives the four texels round the point and the fractional weights between them.
    const auto [x0, y0, x1, y1, fx, fy] = painting_bilinear_footprint(u, v, width, height);
    COLOUR sum;
    const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
    const double wx[2] = {1 - fx, fx}, wy[2] = {1 - fy, fy};
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            const float* p = &rgba[(std::size_t(ys[j]) * width + xs[i]) * 4];
            // Each texel is made linear before weighting, so the filtering happens in linear
            // light; alpha is not read.
            sum = sum + COLOUR{srgb_texel_to_linear(p[0]), srgb_texel_to_linear(p[1]), srgb_texel_to_linear(p[2])} * (wx[i] * wy[j]);
        }
    }
    return sum;
}

double BACKGLASS_PAINTING::sample_lit(double u, double v) const {
    if (width <= 0 || height <= 0) return 0;
    // The nearest texel, unfiltered.
    return lit[painting_nearest_texel(u, v, width, height)];
}

const BACKGLASS_PAINTING& backbox_glass_painting(const ARTWORK& art) {
    // The backbox's glass is 0.66 by 0.55 metres; one artwork a run.
    static const BACKGLASS_PAINTING painting = paint_backglass_art(792, 660, artwork_font_path(art));
    return painting;
}

std::string artwork_font_path(const ARTWORK& art) {
    const std::string& font = art.font;
    // An empty name stays empty, which means no lettering. A name starting with '/' is kept as is;
    // any other is joined to the art's folder, so folder "a" and font "b.ttf" give "a/b.ttf".
    return font.empty() || font[0] == '/' ? font : art.folder + "/" + font;
}

}  // namespace tableart
