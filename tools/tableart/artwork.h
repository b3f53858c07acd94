#pragma once
// The table's artwork, read from a readable source (content/table/art/vorlaskin.art): a palette,
// the playfield's drawing commands (fills, gradients, rings, lines, stars, text), the inserts under
// the lamps, the flashers and the general-illumination bulbs. It is painted once into a playfield
// texture that the renderer samples.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tableart {

// Linear RGB; single precision keeps the pictures' working sets small.
struct COLOUR {
    float r = 0, g = 0, b = 0;
    COLOUR() = default;
    COLOUR(double r_, double g_, double b_) : r(float(r_)), g(float(g_)), b(float(b_)) {}
};
inline COLOUR operator+(COLOUR a, COLOUR b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline COLOUR operator*(COLOUR a, double s) { return {a.r * s, a.g * s, a.b * s}; }
inline COLOUR operator*(COLOUR a, COLOUR b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline COLOUR mix(COLOUR a, COLOUR b, double t) { return a * (1.0 - t) + b * t; }
double srgb_to_linear(double v);
double linear_to_srgb(double v);

// The texels a painting of width x height is sampled from at a point given in 0..1 across and
// down: the four round it with their weights, or the one under it.
struct PAINTING_FOOTPRINT {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double fx = 0, fy = 0;
};
PAINTING_FOOTPRINT painting_bilinear_footprint(double u, double v, int width, int height);
std::size_t painting_nearest_texel(double u, double v, int width, int height);

struct ART_SHAPE {
    enum KIND { RECT, POLY, CIRCLE, RING, LINE, ARROW, DIAMOND, STAR } kind = RECT;
    std::vector<double> numbers;  // as written after the shape's keyword
};

struct ART_COMMAND {
    enum KIND { FILL, GRADIENT, RADIAL, STARS, TEXT } kind = FILL;
    ART_SHAPE shape;
    COLOUR a, b;           // linear colours
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // gradient axis, or radial centre and radius
    double opacity = 1.0;
    int seed = 0, count = 0;
    std::string text;
    double size = 10, angle = 0;
};

struct INSERT {
    int lamp = -1;
    bool placed = false;  // "at X Y" given; otherwise the machine's lamp position
    double x = 0, y = 0;
    ART_SHAPE shape;  // around the insert's centre
    COLOUR colour;
};

struct FLASHER_DESC {
    int index = -1;
    double x = 0, y = 0, z = 0;
    COLOUR colour;
};

struct MATERIAL_DESC {
    COLOUR colour;
    double shine = 0.1;   // specular strength
    double gloss = 20.0;  // specular exponent
    double metal = 0.0;   // mirror-like reflection of the room
};

struct ARTWORK {
    std::map<std::string, COLOUR> palette;
    std::map<std::string, MATERIAL_DESC> materials;
    std::vector<ART_COMMAND> commands;
    std::vector<INSERT> inserts;
    std::vector<FLASHER_DESC> flashers;
    std::vector<std::array<double, 3>> gi_bulbs;
    COLOUR gi_colour{1.0, 0.8, 0.55};
    std::string font;  // path of the TrueType font for text, relative to the art file's folder
    std::string folder;
    // The painted playfield: TEXELS_PER_PIXEL texels a playfield pixel, rows from y = 0 up.
    static constexpr int TEXELS_PER_PIXEL = 4;
    int width = 0, height = 0;
    std::vector<COLOUR> texels;
    std::vector<std::uint8_t> insert_lamp;  // per texel: the lamp whose insert it is, or 0xFF
    COLOUR sample(double x, double y) const;
    int insert_at(double x, double y) const;
    // The capitals for printed parts (the targets' faces), drawn with the artwork's font: each a
    // square of coverage, LETTER_SIZE a side, rows top first, the glyph in its middle. Empty
    // without a font.
    static constexpr int LETTER_SIZE = 48;
    std::vector<std::vector<float>> letters;
    // A capital's coverage at (u, v), -1..1 across its square (v up); 0 outside it.
    double letter_coverage(char letter, double u, double v) const;
};

// Reads the art file; false with "file:line: message" on failure.
bool parse_artwork(const std::string& text, const std::string& source, ARTWORK& art, std::string& error);
// Where the machine puts a lamp, in playfield pixels; false for the lamps without a place.
bool lamp_playfield_position(int lamp, double* x, double* y);
// Paints the commands and inserts into the playfield texture (rows split over the threads).
bool paint_artwork(ARTWORK& art, int threads, std::string& error);
// Whether a point lies in a shape drawn around (cx, cy).
bool shape_contains(const ART_SHAPE& shape, double cx, double cy, double x, double y);

}  // namespace tableart
