/*
 * Builds a playfield texture from a small line-based text description and answers lookups on the
 * result. parse_artwork turns each line into palette colours, materials, drawing commands, lamp
 * inserts, flashers and lighting bulbs held in an ARTWORK, resolving colour names against entries
 * made on earlier lines. paint_artwork then fills the texel grid in passes: shapes, gradients and
 * radial glows in parallel row bands, then stars and FreeType text in command order, then the A to
 * Z letter images, then inserts with their lamp numbers. sample, letter_coverage and insert_at
 * read that painted state, so they rely on paint_artwork having succeeded first.
 */
#include "tools/tableart/artwork.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <sstream>
#include <thread>

#include "game/machine/lamp_show_tables.h"

namespace tableart {

// Standard sRGB decoding, with the input clamped so out-of-range values saturate; 0.5 becomes
// about 0.214, while anything at or below 0.04045 takes the straight linear segment.
double srgb_to_linear(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// Inverse of srgb_to_linear, also clamped to 0..1, so linear light above 1 encodes as 1.
double linear_to_srgb(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
}

// Finds the four texels and weights for bilinear filtering at a 0..1 coordinate, with texel
// centres at half-integers. For width 4 and u 0.5, x is 1.5, giving x0 1, x1 2 and fx 0.5; at u 0,
// x is -0.5 and clamps to x0 0 with fx 0; at u 1, x is 3.5 and x0 and x1 are both 3, so the edge
// texel repeats.
PAINTING_FOOTPRINT painting_bilinear_footprint(double u, double v, int width, int height) {
    const double x = std::clamp(u, 0.0, 1.0) * width - 0.5, y = std::clamp(v, 0.0, 1.0) * height - 0.5;
    PAINTING_FOOTPRINT f;
    f.x0 = std::clamp(int(std::floor(x)), 0, width - 1);
    f.y0 = std::clamp(int(std::floor(y)), 0, height - 1);
    f.x1 = std::min(width - 1, f.x0 + 1);
    f.y1 = std::min(height - 1, f.y0 + 1);
    f.fx = std::clamp(x - f.x0, 0.0, 1.0);
    f.fy = std::clamp(y - f.y0, 0.0, 1.0);
    return f;
}

// Row-major index of the texel holding (u, v); a u or v of exactly 1 would land one past the last
// texel, so the result is clamped to the last column or row.
std::size_t painting_nearest_texel(double u, double v, int width, int height) {
    const int x = std::clamp(int(std::clamp(u, 0.0, 1.0) * width), 0, width - 1);
    const int y = std::clamp(int(std::clamp(v, 0.0, 1.0) * height), 0, height - 1);
    return std::size_t(y) * width + x;
}

// Takes the first entry in lamp_positions that matches; returns false and leaves x and y untouched
// when the lamp has none, which parse_artwork turns into an error asking for an explicit "at".
bool lamp_playfield_position(int lamp, double* x, double* y) {
    for (const LAMP_POSITION& p : lamp_positions) {
        if (p.lamp != lamp) continue;
        // The lamp frame runs down from the top; the playfield up from the drain.
        *x = p.x + 1.5;
        *y = 652.0 - p.y;
        return true;
    }
    return false;
}

namespace {

// Splits one description line into words. A double-quoted run stays one token with its quotes and
// spaces (an unclosed quote runs to the line's end), so text can later be checked for quoting; "#"
// followed by a hex digit starts a colour token, any other "#" ends the line. Example: text 10 20
// 8 0 #ffffff "TWO WORDS" # note gives seven tokens, the last being "TWO WORDS" with its quotes.
std::vector<std::string> tokens_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A comment, unless it is a colour ("#rrggbb").
        if (line[i] == '#' && !(i + 1 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])))) break;
        if (line[i] == '"') {
            const std::size_t end = line.find('"', i + 1);
            out.push_back(line.substr(i, (end == std::string::npos ? line.size() : end + 1) - i));
            i = end == std::string::npos ? line.size() : end + 1;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// Reads one statement's arguments left to right from a cursor. Every reader fails through fail,
// which keeps the message, so parse_artwork can chain reads with && and stop at the first bad
// argument; colour names are looked up in the ARTWORK passed in, so only colours from earlier
// lines are known.
class READER {
public:
    READER(std::vector<std::string> tokens, const ARTWORK& art) : tokens(std::move(tokens)), art(art) {}
    bool done() const { return at >= tokens.size(); }
    bool peek(const char* word) const { return !done() && tokens[at] == word; }
    bool word(std::string& out) {
        if (done()) return fail("a word is missing");
        out = tokens[at++];
        return true;
    }
    // The whole token must parse as a finite number: "12px", "nan" and "inf" are refused, and the
    // cursor does not move on failure.
    bool number(double& out) {
        if (done()) return fail("a number is missing");
        char* end = nullptr;
        out = std::strtod(tokens[at].c_str(), &end);
        if (end == tokens[at].c_str() || *end != '\0' || !std::isfinite(out)) return fail("\"" + tokens[at] + "\" is not a number");
        ++at;
        return true;
    }
    // Accepts "#rrggbb", converting each 8-bit channel from sRGB to linear, or a palette name; any
    // other seven-character word starting with "#" goes through sscanf and is never tried as a
    // palette name.
    bool colour(COLOUR& out) {
        std::string text;
        if (!word(text)) return false;
        if (text.size() == 7 && text[0] == '#') {
            unsigned value = 0;
            if (std::sscanf(text.c_str() + 1, "%6x", &value) != 1) return fail("bad colour " + text);
            out = {srgb_to_linear(((value >> 16) & 0xFF) / 255.0), srgb_to_linear(((value >> 8) & 0xFF) / 255.0),
                   srgb_to_linear((value & 0xFF) / 255.0)};
            return true;
        }
        const auto found = art.palette.find(text);
        if (found == art.palette.end()) return fail("no colour \"" + text + "\" in the palette");
        out = found->second;
        return true;
    }
    // Reads a shape keyword and its numbers. Positive counts in the table are fixed: rect takes
    // two corners, circle x y radius, ring x y radius width, line two ends and a width, arrow x y
    // length width angle, diamond x y radius angle, star x y outer inner points. The negative
    // count marks poly, which reads numbers while the next token begins with a digit or a minus
    // sign, then needs an even count of at least six.
    bool shape(ART_SHAPE& out) {
        std::string kind;
        if (!word(kind)) return false;
        static const std::pair<const char*, std::pair<ART_SHAPE::KIND, int>> kinds[] = {
            {"rect", {ART_SHAPE::RECT, 4}},    {"poly", {ART_SHAPE::POLY, -6}}, {"circle", {ART_SHAPE::CIRCLE, 3}},
            {"ring", {ART_SHAPE::RING, 4}},    {"line", {ART_SHAPE::LINE, 5}},  {"arrow", {ART_SHAPE::ARROW, 5}},
            {"diamond", {ART_SHAPE::DIAMOND, 4}}, {"star", {ART_SHAPE::STAR, 5}}};
        for (const auto& k : kinds) {
            if (kind != k.first) continue;
            out.kind = k.second.first;
            out.numbers.clear();
            if (k.second.second > 0) {
                for (int i = 0; i < k.second.second; ++i) {
                    double v = 0;
                    if (!number(v)) return false;
                    out.numbers.push_back(v);
                }
            } else {
                while (!done() && (std::isdigit(static_cast<unsigned char>(tokens[at][0])) || tokens[at][0] == '-')) {
                    double v = 0;
                    if (!number(v)) return false;
                    out.numbers.push_back(v);
                }
                if (out.numbers.size() < 6 || out.numbers.size() % 2 != 0) return fail("a poly needs three or more points");
            }
            return true;
        }
        return fail("unknown shape \"" + kind + "\"");
    }
    // Always returns false, so a failing check can be written as ok = r.fail(...).
    bool fail(const std::string& text) {
        message = text;
        return false;
    }
    std::string message;

private:
    std::vector<std::string> tokens;
    std::size_t at = 0;
    const ARTWORK& art;
};

// Distance from p to the segment a-b: the projection parameter t is clamped to 0..1, so points
// past an end measure to that end; a zero-length segment gives the distance to a.
double segment_distance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// Even-odd crossing test over x y pairs: each edge straddling the horizontal through y with its
// crossing right of x flips the result. The straddle test means yi and yj differ whenever the
// division runs.
bool in_polygon(const std::vector<double>& xy, double x, double y) {
    bool inside = false;
    const std::size_t n = xy.size() / 2;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// The local frame of a shape drawn around a centre with an angle (degrees, counter-clockwise).
void rotate_into(double angle, double dx, double dy, double* u, double* v) {
    // Rotating the offset by minus the angle makes u run along the shape's direction: at 90
    // degrees an offset of (0, 1) gives u 1, v 0.
    const double a = angle * M_PI / 180.0;
    *u = dx * std::cos(a) + dy * std::sin(a);
    *v = -dx * std::sin(a) + dy * std::cos(a);
}

// Conservative bounds of a shape (absolute playfield pixels).
void shape_bounds(const ART_SHAPE& s, double cx, double cy, double b[4]) {
    // Box as (x0, y0, x1, y1) in absolute pixels, from the shape's numbers offset by (cx, cy);
    // paint_artwork uses it only to skip texels far from a shape, and shape_contains still decides
    // coverage.
    const std::vector<double>& n = s.numbers;
    switch (s.kind) {
        case ART_SHAPE::RECT:
            b[0] = std::min(n[0], n[2]) + cx; b[1] = std::min(n[1], n[3]) + cy;
            b[2] = std::max(n[0], n[2]) + cx; b[3] = std::max(n[1], n[3]) + cy;
            return;
        case ART_SHAPE::POLY: {
            // Starts inverted so the first point sets every side.
            b[0] = b[1] = 1e9; b[2] = b[3] = -1e9;
            for (std::size_t i = 0; i + 1 < n.size(); i += 2) {
                b[0] = std::min(b[0], n[i] + cx); b[2] = std::max(b[2], n[i] + cx);
                b[1] = std::min(b[1], n[i + 1] + cy); b[3] = std::max(b[3], n[i + 1] + cy);
            }
            return;
        }
        case ART_SHAPE::LINE:
            // Widened by the full line width on each side, while shape_contains accepts only half
            // of it.
            b[0] = std::min(n[0], n[2]) - n[4] + cx; b[1] = std::min(n[1], n[3]) - n[4] + cy;
            b[2] = std::max(n[0], n[2]) + n[4] + cx; b[3] = std::max(n[1], n[3]) + n[4] + cy;
            return;
        default: {
            // Centre-based shapes: x y then a size; the largest size bounds them.
            double r = 0;
            // For a circle this is the radius; for a ring, diamond or star it is the largest of
            // the numbers after the centre, width, angle or point count included. The arrow
            // replaces it with 1.2 times the larger of its length and width, so its angle does not
            // count.
            for (std::size_t i = 2; i < n.size(); ++i) r = std::max(r, std::fabs(n[i]));
            if (s.kind == ART_SHAPE::ARROW) r = std::max(n[2], n[3]) * 1.2;
            b[0] = n[0] + cx - r; b[1] = n[1] + cy - r; b[2] = n[0] + cx + r; b[3] = n[1] + cy + r;
            return;
        }
    }
}

}  // namespace

// Tests one point against a shape placed at (cx, cy), the shape's numbers being relative to that
// centre. Ring and line take half their width each side of the circle or segment, so a ring of
// radius 10 and width 4 covers distances 8 to 12.
bool shape_contains(const ART_SHAPE& s, double cx, double cy, double x, double y) {
    const std::vector<double>& n = s.numbers;
    const double px = x - cx, py = y - cy;
    switch (s.kind) {
        case ART_SHAPE::RECT:
            return px >= std::min(n[0], n[2]) && px <= std::max(n[0], n[2]) && py >= std::min(n[1], n[3]) &&
                   py <= std::max(n[1], n[3]);
        case ART_SHAPE::POLY:
            return in_polygon(n, px, py);
        case ART_SHAPE::CIRCLE:
            return (px - n[0]) * (px - n[0]) + (py - n[1]) * (py - n[1]) <= n[2] * n[2];
        case ART_SHAPE::RING: {
            const double d = std::hypot(px - n[0], py - n[1]);
            return std::fabs(d - n[2]) <= n[3] * 0.5;
        }
        case ART_SHAPE::LINE:
            return segment_distance(px, py, n[0], n[1], n[2], n[3]) <= n[4] * 0.5;
        case ART_SHAPE::ARROW: {
            // x y length width angle: a triangle pointing along the angle.
            double u = 0, v = 0;
            rotate_into(n[4], px - n[0], py - n[1], &u, &v);
            const double half = n[2] * 0.5;
            if (u < -half || u > half) return false;
            // The half width narrows linearly from n[3]/2 at u = -half to 0 at u = half: for
            // length 10 and width 6 it is 3 at u -5, 1.5 at u 0 and 0 at u 5, so the point lies in
            // the angle's direction.
            const double w = n[3] * 0.5 * (half - u) / n[2];
            return std::fabs(v) <= w;
        }
        case ART_SHAPE::DIAMOND: {
            // x y radius angle
            double u = 0, v = 0;
            rotate_into(n[3], px - n[0], py - n[1], &u, &v);
            // The 0.7 weight on u stretches the diamond along its angle: radius 7 reaches 10 along
            // u and 7 across.
            return std::fabs(u) * 0.7 + std::fabs(v) <= n[2];
        }
        case ART_SHAPE::STAR: {
            // x y outer inner points
            const double dx = px - n[0], dy = py - n[1];
            const double r = std::hypot(dx, dy);
            if (r > n[2]) return false;
            // Fewer than three points is taken as three; the count is truncated to an integer.
            const int points = std::max(3, int(n[4]));
            double a = std::atan2(dy, dx) + M_PI / 2;
            const double sector = 2 * M_PI / points;
            a = std::fmod(std::fmod(a, sector) + sector, sector) / sector;  // 0..1 within a point
            const double t = std::fabs(a - 0.5) * 2.0;  // 1 at the tips, 0 between
            // The allowed radius runs from the inner radius where t is 1 (a sector's edge) to the
            // outer radius where t is 0 (its middle); with outer 10 and inner 4, a point at t 0.5
            // is inside out to 7.
            return r <= n[3] + (n[2] - n[3]) * (1.0 - t);
        }
    }
    return false;
}

// Parses the whole description into art, one statement per line, stopping at the first error with
// "source:line: message". art is added to, not cleared, and a name given again replaces its
// palette colour or material. The folder of source, or "." when it has no slash, is kept for
// resolving a relative font path when painting.
bool parse_artwork(const std::string& text, const std::string& source, ARTWORK& art, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    const std::size_t slash = source.find_last_of('/');
    art.folder = slash == std::string::npos ? "." : source.substr(0, slash);
    while (std::getline(lines, line)) {
        ++number;
        std::vector<std::string> tokens = tokens_of(line);
        // Blank lines and lines holding only a comment are skipped, though they still count toward
        // the line numbers in errors.
        if (tokens.empty()) continue;
        const std::string keyword = tokens[0];
        tokens.erase(tokens.begin());
        READER r(tokens, art);
        bool ok = true;
        if (keyword == "colour") {
            std::string name;
            COLOUR c;
            ok = r.word(name) && r.colour(c);
            if (ok) art.palette[name] = c;
        } else if (keyword == "material") {
            std::string name;
            MATERIAL_DESC m;
            ok = r.word(name) && r.colour(m.colour);
            while (ok && !r.done()) {
                std::string key;
                double v = 0;
                ok = r.word(key) && r.number(v);
                if (!ok) break;
                if (key == "shine") m.shine = v;
                else if (key == "gloss") m.gloss = v;
                else if (key == "metal") m.metal = v;
                else ok = r.fail("unknown material property \"" + key + "\"");
            }
            if (ok) art.materials[name] = m;
        } else if (keyword == "font") {
            ok = r.word(art.font);
        } else if (keyword == "fill" || keyword == "glaze") {
            ART_COMMAND c;
            c.kind = ART_COMMAND::FILL;
            ok = r.shape(c.shape) && r.colour(c.a);
            if (ok && keyword == "glaze") ok = r.number(c.opacity);
            if (ok) art.commands.push_back(c);
        } else if (keyword == "gradient") {
            ART_COMMAND c;
            c.kind = ART_COMMAND::GRADIENT;
            // Two colours blended along the line from (x0, y0) to (x1, y1); that line only sets
            // the blend direction, the shape sets the painted area.
            ok = r.shape(c.shape) && r.colour(c.a) && r.colour(c.b) && r.number(c.x0) && r.number(c.y0) &&
                 r.number(c.x1) && r.number(c.y1);
            if (ok) art.commands.push_back(c);
        } else if (keyword == "radial") {
            ART_COMMAND c;
            c.kind = ART_COMMAND::RADIAL;
            // x1 holds the glow's radius here, and paint_artwork reads it as such.
            ok = r.number(c.x0) && r.number(c.y0) && r.number(c.x1) && r.colour(c.a) && r.number(c.opacity);
            if (ok) art.commands.push_back(c);
        } else if (keyword == "stars") {
            ART_COMMAND c;
            c.kind = ART_COMMAND::STARS;
            double seed = 0, count = 0;
            ok = r.number(seed) && r.number(count) && r.number(c.x0) && r.number(c.y0) && r.number(c.x1) &&
                 r.number(c.y1) && r.colour(c.a);
            // The seed and count are truncated toward zero from the parsed numbers.
            c.seed = int(seed);
            c.count = int(count);
            if (ok) art.commands.push_back(c);
        } else if (keyword == "text") {
            ART_COMMAND c;
            c.kind = ART_COMMAND::TEXT;
            ok = r.number(c.x0) && r.number(c.y0) && r.number(c.size) && r.number(c.angle) && r.colour(c.a) &&
                 r.word(c.text);
            // The tokenizer keeps a quoted run whole with its quotes, so an unquoted word, or a
            // lone quote character, fails here; the quotes are stripped before storing.
            if (ok && (c.text.size() < 2 || c.text.front() != '"' || c.text.back() != '"')) ok = r.fail("text must be quoted");
            if (ok) {
                c.text = c.text.substr(1, c.text.size() - 2);
                art.commands.push_back(c);
            }
        } else if (keyword == "insert") {
            INSERT in;
            double lamp = 0;
            ok = r.number(lamp);
            in.lamp = int(lamp);
            // The lamp number later goes into an 8-bit texel map where 0xFF means no lamp, so this
            // range keeps every stored lamp distinct from that marker.
            if (ok && (in.lamp < 0 || in.lamp > 84)) ok = r.fail("a lamp is 0..84");
            // "at x y" is optional and comes before the shape; without it the position is looked
            // up by lamp only after the shape and colour are read.
            if (ok && r.peek("at")) {
                std::string at;
                ok = r.word(at) && r.number(in.x) && r.number(in.y);
                in.placed = true;
            }
            ok = ok && r.shape(in.shape) && r.colour(in.colour);
            if (ok && !in.placed && !lamp_playfield_position(in.lamp, &in.x, &in.y)) {
                ok = r.fail("lamp " + std::to_string(in.lamp) + " has no place on the playfield: give one with \"at\"");
            }
            if (ok) art.inserts.push_back(in);
        } else if (keyword == "flasher") {
            FLASHER_DESC f;
            double index = 0;
            ok = r.number(index) && r.number(f.x) && r.number(f.y) && r.number(f.z) && r.colour(f.colour);
            f.index = int(index);
            if (ok && (f.index < 0 || f.index > 7)) ok = r.fail("a flasher is 0..7");
            if (ok) art.flashers.push_back(f);
        } else if (keyword == "gi") {
            std::array<double, 3> bulb{};
            ok = r.number(bulb[0]) && r.number(bulb[1]) && r.number(bulb[2]);
            if (ok) art.gi_bulbs.push_back(bulb);
        } else if (keyword == "gi_colour") {
            ok = r.colour(art.gi_colour);
        } else {
            ok = r.fail("unknown statement \"" + keyword + "\"");
        }
        // Every statement must use all its words; a trailing comment was already dropped by
        // tokens_of.
        if (ok && !r.done()) ok = r.fail("unexpected words at the end of the line");
        if (!ok) {
            error = source + ":" + std::to_string(number) + ": " + r.message;
            return false;
        }
    }
    // Once every line has parsed, each of these materials must have been defined, or the artwork
    // is refused even though each line was valid.
    static const char* const needed[] = {"playfield", "hole", "wall", "rubber", "metal", "ramp", "apron",
                                         "cabinet", "side_rail", "post", "jet_body", "jet_cap", "target",
                                         "crystal", "flasher_dome", "sling_plastic", "backbox", "backglass",
                                         "speaker_panel", "dmd_glass", "flipper", "flipper_rubber", "back_panel"};
    for (const char* name : needed) {
        if (art.materials.count(name) == 0) {
            error = source + ": the material \"" + std::string(name) + "\" is missing";
            return false;
        }
    }
    return true;
}

namespace {

// Text drawn with FreeType into a coverage image over the playfield texture.
bool paint_text(ARTWORK& art, const ART_COMMAND& c, FT_Face face, std::string& error) {
    // Glyphs render straight into texel space, so the font's pixel size is the text size times
    // texels per pixel, at least 1.
    const double scale = ARTWORK::TEXELS_PER_PIXEL;
    if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(1.0, c.size * scale)))) {
        error = "the font cannot be sized";
        return false;
    }
    const double a = c.angle * M_PI / 180.0;
    // Texture rows run up the table, glyph rows down: flip y in the transform.
    FT_Matrix m;
    // FreeType matrices are 16.16 fixed point, hence the scale by 65536.
    m.xx = FT_Fixed(std::cos(a) * 65536.0);
    m.xy = FT_Fixed(-std::sin(a) * 65536.0);
    m.yx = FT_Fixed(std::sin(a) * 65536.0);
    m.yy = FT_Fixed(std::cos(a) * 65536.0);
    // Measure to centre the text on (x0, y0).
    double advance = 0;
    // Sums horizontal advances, given in 26.6 units (hence /64); characters that fail to load add
    // nothing.
    for (char ch : c.text) {
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_DEFAULT)) continue;
        advance += face->glyph->advance.x / 64.0;
    }
    const double ascent = face->size->metrics.ascender / 64.0 * 0.7;
    FT_Vector pen;
    // The start pen is the centre in texels moved back by half the advance along the text's
    // direction and by half of a reduced ascender across it, so the line's middle sits on (x0,
    // y0); it is then given in 26.6 units.
    const double sx = c.x0 * scale - (advance * 0.5) * std::cos(a) + (ascent * 0.5) * std::sin(a);
    const double sy = c.y0 * scale - (advance * 0.5) * std::sin(a) - (ascent * 0.5) * std::cos(a);
    pen.x = FT_Pos(sx * 64.0);
    pen.y = FT_Pos(sy * 64.0);
    for (char ch : c.text) {
        // Each glyph takes the current pen as its transform offset, so bitmap_left and bitmap_top
        // come out in texel coordinates.
        FT_Set_Transform(face, &m, &pen);
        if (FT_Load_Char(face, FT_ULong(static_cast<unsigned char>(ch)), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& bm = g->bitmap;
        for (unsigned row = 0; row < bm.rows; ++row) {
            for (unsigned col = 0; col < bm.width; ++col) {
                // Coverage is scaled by the command's opacity; the bitmap's pitch, not its width,
                // steps between rows.
                const double cover = bm.buffer[row * unsigned(bm.pitch) + col] / 255.0 * c.opacity;
                if (cover <= 0) continue;
                const int tx = g->bitmap_left + int(col);
                // Bitmap rows go down from bitmap_top while texture rows go up, so row r lands at
                // texel row bitmap_top - r; glyph parts off the texture are dropped.
                const int ty = g->bitmap_top - int(row);
                if (tx < 0 || ty < 0 || tx >= art.width || ty >= art.height) continue;
                COLOUR& t = art.texels[std::size_t(ty) * art.width + tx];
                t = mix(t, c.a, cover);
            }
        }
        // The advance comes back already rotated by the transform, so the pen follows the text's
        // angle.
        pen.x += g->advance.x;
        pen.y += g->advance.y;
    }
    return true;
}

// Mixes a 32-bit value so nearby inputs give unrelated outputs; the stars use it so the same seed
// and index always give the same star.
std::uint32_t hash32(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

}  // namespace

// Paints the texture in passes whose order sets what covers what: shapes, gradients and glows,
// then stars and text, then the letter images, then inserts. Returns false with error set when a
// font is needed and cannot be read; some texels may already be painted by then.
bool paint_artwork(ARTWORK& art, int threads, std::string& error) {
    const int s = ARTWORK::TEXELS_PER_PIXEL;
    art.width = 320 * s;
    art.height = 648 * s;
    // Every texel starts as the palette's "base" colour, or a default COLOUR when no base was
    // defined.
    art.texels.assign(std::size_t(art.width) * art.height, art.palette.count("base") ? art.palette["base"] : COLOUR{});
    // 0xFF marks a texel that belongs to no insert.
    art.insert_lamp.assign(art.texels.size(), 0xFF);

    // Shapes and gradients, a row band per thread; 2x2 samples a texel for smooth edges.
    std::vector<std::array<double, 4>> bounds(art.commands.size());
    // Boxes are worked out once in playfield pixels rather than per texel; stars and text get
    // none, since paint_rows skips them.
    for (std::size_t i = 0; i < art.commands.size(); ++i) {
        if (art.commands[i].kind == ART_COMMAND::FILL || art.commands[i].kind == ART_COMMAND::GRADIENT) {
            shape_bounds(art.commands[i].shape, 0, 0, bounds[i].data());
        } else if (art.commands[i].kind == ART_COMMAND::RADIAL) {
            const ART_COMMAND& c = art.commands[i];
            // The glow's radius is x1, so its box is a square twice the radius across.
            bounds[i] = {c.x0 - c.x1, c.y0 - c.x1, c.x0 + c.x1, c.y0 + c.x1};
        }
    }
    // Paints texel rows first to last - 1. Each texel is written only by the thread owning its
    // row, and commands and boxes are only read, so the threads share no written data. Commands
    // apply in file order, each blending onto the result of the ones before.
    auto paint_rows = [&](int first, int last) {
        for (int ty = first; ty < last; ++ty) {
            for (int tx = 0; tx < art.width; ++tx) {
                COLOUR& out = art.texels[std::size_t(ty) * art.width + tx];
                for (std::size_t i = 0; i < art.commands.size(); ++i) {
                    const ART_COMMAND& c = art.commands[i];
                    if (c.kind == ART_COMMAND::STARS || c.kind == ART_COMMAND::TEXT) continue;
                    const double x = (tx + 0.5) / s, y = (ty + 0.5) / s;
                    // A pixel of slack around each box.
                    if (x < bounds[i][0] - 1 || x > bounds[i][2] + 1 || y < bounds[i][1] - 1 || y > bounds[i][3] + 1) continue;
                    if (c.kind == ART_COMMAND::RADIAL) {
                        const double d = std::hypot(x - c.x0, y - c.y0) / c.x1;
                        // The glow fades with the square of the distance: halfway out its blend
                        // weight is a quarter of its opacity.
                        if (d < 1.0) out = mix(out, c.a, c.opacity * (1.0 - d) * (1.0 - d));
                        continue;
                    }
                    // Four samples at quarter offsets give 0 to 4 hits; three hits blend at 0.75
                    // of the command's opacity.
                    int inside = 0;
                    for (int sy = 0; sy < 2; ++sy)
                        for (int sx = 0; sx < 2; ++sx)
                            inside += shape_contains(c.shape, 0, 0, (tx + 0.25 + 0.5 * sx) / s, (ty + 0.25 + 0.5 * sy) / s);
                    if (inside == 0) continue;
                    COLOUR colour = c.a;
                    if (c.kind == ART_COMMAND::GRADIENT) {
                        const double ax = c.x1 - c.x0, ay = c.y1 - c.y0;
                        const double len2 = ax * ax + ay * ay;
                        // Projects the texel centre onto the gradient axis and clamps, so t is 0
                        // at and before (x0, y0) and 1 at and past (x1, y1); an axis of zero
                        // length keeps t at 0.
                        const double t = len2 > 0 ? std::clamp(((x - c.x0) * ax + (y - c.y0) * ay) / len2, 0.0, 1.0) : 0.0;
                        colour = mix(c.a, c.b, t);
                    }
                    out = mix(out, colour, c.opacity * inside / 4.0);
                }
            }
        }
    };
    threads = std::max(1, threads);
    std::vector<std::thread> workers;
    // Rows are split by integer division: height 10 over 3 threads gives rows 0 to 2, 3 to 5 and 6
    // to 9.
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back(paint_rows, art.height * t / threads, art.height * (t + 1) / threads);
    }
    for (std::thread& w : workers) w.join();

    // Stars and text, in order, over the painted shapes.
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    for (const ART_COMMAND& c : art.commands) {
        if (c.kind == ART_COMMAND::STARS) {
            for (int k = 0; k < c.count; ++k) {
                // Each star's place and size come only from the seed and its index: x from the low
                // 16 bits of h, y from a second hash of h, and the radius from bits 16 to 23 of h,
                // 0.25 to 0.85 px.
                const std::uint32_t h = hash32(std::uint32_t(c.seed * 7919 + k));
                const double x = c.x0 + (c.x1 - c.x0) * (h & 0xFFFF) / 65535.0;
                const double y = c.y0 + (c.y1 - c.y0) * (hash32(h) & 0xFFFF) / 65535.0;
                const double r = 0.25 + 0.6 * ((h >> 16) & 0xFF) / 255.0;
                const int cx = int(x * s), cy = int(y * s), rr = int(std::ceil(r * s)) + 1;
                // Scans the square of texels around the star, one beyond its rounded-up radius,
                // blending with a (1 - d)^2 falloff; stars take no opacity.
                for (int ty = cy - rr; ty <= cy + rr; ++ty) {
                    for (int tx = cx - rr; tx <= cx + rr; ++tx) {
                        if (tx < 0 || ty < 0 || tx >= art.width || ty >= art.height) continue;
                        const double d = std::hypot((tx + 0.5) / s - x, (ty + 0.5) / s - y) / r;
                        if (d >= 1) continue;
                        COLOUR& t = art.texels[std::size_t(ty) * art.width + tx];
                        t = mix(t, c.a, (1 - d) * (1 - d));
                    }
                }
            }
        } else if (c.kind == ART_COMMAND::TEXT) {
            // The font is opened once, on the first text command, and kept for later text and the
            // letters.
            if (face == nullptr) {
                if (art.font.empty()) {
                    error = "text needs a font statement";
                    return false;
                }
                // A path starting with "/" is used as given; any other is taken relative to the
                // description's folder.
                const std::string path = art.font[0] == '/' ? art.font : art.folder + "/" + art.font;
                if (FT_Init_FreeType(&library) || FT_New_Face(library, path.c_str(), 0, &face)) {
                    error = "the font " + path + " cannot be read";
                    if (library) FT_Done_FreeType(library);
                    return false;
                }
            }
            // On failure paint_text has set error, which skips the remaining commands and the
            // letter images and makes the function return false once the font is released.
            if (!paint_text(art, c, face, error)) break;
        }
    }
    // The capitals for printed parts.
    art.letters.assign(26, {});
    // With a font statement but no text commands, the font is opened here just for the letters.
    if (error.empty() && face == nullptr && !art.font.empty()) {
        const std::string path = art.font[0] == '/' ? art.font : art.folder + "/" + art.font;
        if (FT_Init_FreeType(&library) || FT_New_Face(library, path.c_str(), 0, &face)) {
            error = "the font " + path + " cannot be read";
            if (library) FT_Done_FreeType(library);
            return false;
        }
    }
    if (error.empty() && face != nullptr) {
        const int size = ARTWORK::LETTER_SIZE;
        // Clears the rotation and offset left by the last text command, so the letters render
        // upright.
        FT_Set_Transform(face, nullptr, nullptr);
        // If sizing fails every letter stays empty and letter_coverage gives 0 for it.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(size * 0.85)) == 0) {
            for (int i = 0; i < 26; ++i) {
                if (FT_Load_Char(face, FT_ULong('A' + i), FT_LOAD_RENDER)) continue;
                const FT_Bitmap& bm = face->glyph->bitmap;
                std::vector<float> square(std::size_t(size) * size, 0.0f);
                // Each glyph bitmap is centred in the square; parts beyond the square are cropped
                // by the bounds check.
                const int left = (size - int(bm.width)) / 2, top = (size - int(bm.rows)) / 2;
                for (unsigned row = 0; row < bm.rows; ++row) {
                    for (unsigned col = 0; col < bm.width; ++col) {
                        const int x = left + int(col), y = top + int(row);
                        if (x < 0 || y < 0 || x >= size || y >= size) continue;
                        square[std::size_t(y) * size + x] = bm.buffer[row * unsigned(bm.pitch) + col] / 255.0f;
                    }
                }
                // A letter that fails to load keeps an empty vector.
                art.letters[std::size_t(i)] = std::move(square);
            }
        }
    }
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
    if (!error.empty()) return false;

    // Inserts: their lens colour, a dark rim, and the lamp they belong to.
    for (const INSERT& in : art.inserts) {
        double b[4];
        shape_bounds(in.shape, in.x, in.y, b);
        // Only texels in the box grown by 2 px, clamped to the texture, are visited, which reaches
        // the rim just outside the shape.
        for (int ty = std::max(0, int((b[1] - 2) * s)); ty < std::min(art.height, int((b[3] + 2) * s)); ++ty) {
            for (int tx = std::max(0, int((b[0] - 2) * s)); tx < std::min(art.width, int((b[2] + 2) * s)); ++tx) {
                const double x = (tx + 0.5) / s, y = (ty + 0.5) / s;
                const std::size_t i = std::size_t(ty) * art.width + tx;
                int inside = 0;
                for (int sy = 0; sy < 2; ++sy)
                    for (int sx = 0; sx < 2; ++sx)
                        inside += shape_contains(in.shape, in.x, in.y, (tx + 0.25 + 0.5 * sx) / s, (ty + 0.25 + 0.5 * sy) / s);
                if (inside > 0) {
                    // An unlit insert: its colour seen through smoked plastic, brighter towards the middle.
                    art.texels[i] = mix(art.texels[i], in.colour * 0.32, inside / 4.0);
                    // A texel takes the insert's lamp only when at least half its samples are
                    // inside; a later overlapping insert blends over it and, with two or more
                    // hits, replaces the lamp.
                    if (inside >= 2) art.insert_lamp[i] = std::uint8_t(in.lamp);
                } else {
                    // A thin dark rim around the lens.
                    bool near = false;
                    // A texel outside the lens counts as rim when a point 0.6 px away in any of
                    // eight directions is inside, giving a dark band about that wide.
                    for (int k = 0; k < 8 && !near; ++k) {
                        const double a = k * M_PI / 4;
                        near = shape_contains(in.shape, in.x, in.y, x + 0.6 * std::cos(a), y + 0.6 * std::sin(a));
                    }
                    if (near) art.texels[i] = art.texels[i] * 0.35;
                }
                (void)x;
                (void)y;
            }
        }
    }
    return true;
}

// Bilinear filter in playfield pixels with texel centres at half-integers. Clamping to width -
// 1.001 keeps ix + 1 and iy + 1 inside the grid, so positions off the texture repeat edge texels;
// it needs a painted texture at least 2 by 2.
COLOUR ARTWORK::sample(double x, double y) const {
    const double fx = std::clamp(x * TEXELS_PER_PIXEL - 0.5, 0.0, width - 1.001);
    const double fy = std::clamp(y * TEXELS_PER_PIXEL - 0.5, 0.0, height - 1.001);
    const int ix = int(fx), iy = int(fy);
    const double ax = fx - ix, ay = fy - iy;
    const COLOUR* row0 = &texels[std::size_t(iy) * width + ix];
    const COLOUR* row1 = row0 + width;
    return mix(mix(row0[0], row0[1], ax), mix(row1[0], row1[1], ax), ay);
}

double ARTWORK::letter_coverage(char letter, double u, double v) const {
    // Letters outside A to Z, or asked for before the letter images exist, have no coverage.
    if (letter < 'A' || letter > 'Z' || letters.size() != 26) return 0.0;
    const std::vector<float>& square = letters[std::size_t(letter - 'A')];
    // u and v run from -1 to 1 across the letter's square, v upward; outside that, or for a letter
    // that did not render, coverage is 0.
    if (square.empty() || u < -1.0 || u > 1.0 || v < -1.0 || v > 1.0) return 0.0;
    const int size = LETTER_SIZE;
    const double fx = std::clamp((u + 1.0) * 0.5 * size - 0.5, 0.0, size - 1.001);
    // v up maps to image rows down: v 1 reads the top row and v 0 the middle.
    const double fy = std::clamp((1.0 - v) * 0.5 * size - 0.5, 0.0, size - 1.001);
    const int ix = int(fx), iy = int(fy);
    const double ax = fx - ix, ay = fy - iy;
    const float* r0 = &square[std::size_t(iy) * size + ix];
    const float* r1 = r0 + size;
    return (r0[0] * (1 - ax) + r0[1] * ax) * (1 - ay) + (r1[0] * (1 - ax) + r1[1] * ax) * ay;
}

// Lamp of the insert under playfield point (x, y), taking the texel by truncation, or -1 off the
// texture or where no insert claimed the texel.
int ARTWORK::insert_at(double x, double y) const {
    const int ix = int(x * TEXELS_PER_PIXEL), iy = int(y * TEXELS_PER_PIXEL);
    if (ix < 0 || iy < 0 || ix >= width || iy >= height) return -1;
    const std::uint8_t lamp = insert_lamp[std::size_t(iy) * width + ix];
    return lamp == 0xFF ? -1 : lamp;
}

}  // namespace tableart
