#pragma once
// The table as the pictures see it: the layout's walls, ramps, posts and holes stacked into a grid
// of height slabs over the playfield, the cabinet and backbox as boxes, and the lights (inserts,
// flashers, general illumination) with the artwork's materials. Everything is in playfield pixels
// (x right, y away from the player, z up from the playfield surface); world metres follow from
// the machine's scale and origin.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/tableart/artwork.h"
#include "tools/tablec/tablec.h"

namespace tableart {

constexpr double METRES_PER_PIXEL = 0.0019219129;
constexpr double ORIGIN_X = 153.0, ORIGIN_Y = 156.0;

struct VEC3 {
    double x = 0, y = 0, z = 0;
};
inline VEC3 operator+(VEC3 a, VEC3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline VEC3 operator-(VEC3 a, VEC3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline VEC3 operator*(VEC3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double dot(VEC3 a, VEC3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
VEC3 normalised(VEC3 v);
inline VEC3 to_world(VEC3 px) {
    return {(px.x - ORIGIN_X) * METRES_PER_PIXEL, (px.y - ORIGIN_Y) * METRES_PER_PIXEL, px.z * METRES_PER_PIXEL};
}
inline VEC3 to_pixels(VEC3 world) {
    return {world.x / METRES_PER_PIXEL + ORIGIN_X, world.y / METRES_PER_PIXEL + ORIGIN_Y, world.z / METRES_PER_PIXEL};
}

enum MATERIAL : std::uint8_t {
    MAT_NONE = 0,
    MAT_PLAYFIELD,
    MAT_HOLE,
    MAT_WALL,
    MAT_RUBBER,
    MAT_METAL,
    MAT_RAMP,
    MAT_APRON,
    MAT_CABINET,
    MAT_SIDE_RAIL,
    MAT_POST,
    MAT_JET_BODY,
    MAT_JET_CAP,
    MAT_TARGET,
    MAT_CRYSTAL,
    MAT_FLASHER_DOME,
    MAT_SLING_PLASTIC,
    MAT_BACKBOX,
    MAT_BACKGLASS,
    MAT_SPEAKER_PANEL,
    MAT_DMD_GLASS,
    MAT_FLIPPER,
    MAT_FLIPPER_RUBBER,
    MAT_BACK_PANEL,
    MAT_COUNT
};

struct SLAB {
    float z0 = 0, z1 = 0;
    std::uint8_t material = MAT_NONE;
    std::uint8_t light = 0xFF;  // the lamp (0..84) or flasher (100 + n) glowing in it, else 0xFF
    std::uint16_t tint = 0;     // index into the artwork's colours (targets, caps, domes)
    // Near its part's outline a slab knows the outline: its distance from the cell's centre
    // (1/EDGE_SCALE px, negative inside) and outward direction (/127). The part fills the side
    // of that line where edge_d + n.(p - centre) <= 0, so outlines are straight and smooth
    // across cells instead of following the cells' steps. No direction: the whole cell.
    std::int8_t edge_nx = 0, edge_ny = 0, edge_d = 0;
    std::uint8_t spare = 0;
    static constexpr double EDGE_SCALE = 64.0;
    bool has_edge() const { return edge_nx != 0 || edge_ny != 0; }
    double edge_distance() const { return edge_d / EDGE_SCALE; }
    // The signed distance (px) from the outline at a point, against the cell's centre.
    double edge_at(double dx, double dy) const { return edge_distance() + (edge_nx * dx + edge_ny * dy) / 127.0; }
};
// An outline seen from one cell: signed distance at its centre (px, negative inside) and the
// outward unit direction.
struct EDGE {
    double d = -1e9, nx = 0, ny = 0;
};
// Gives a slab its edge (nothing when the cell lies deep inside).
void set_edge(SLAB& slab, const EDGE& edge);
// A layout shape's outline seen from a point (curves thickened to half_width): no direction far
// inside, where the cell needs none.
EDGE outline_edge(const tablec::Shape& shape, double half_width, double x, double y);
// The tint of a jet body slab that is the jet's base plate.
constexpr std::uint16_t TINT_JET_BASE = 1;

// Printed art on a part: a star on a jet's cap, a letter or a bullseye on a target's face.
struct DECAL {
    enum KIND : std::uint8_t { STAR, LETTER, BULLSEYE } kind = STAR;
    double x = 0, y = 0;    // the print's centre on the playfield (px)
    double nx = 0, ny = 0;  // a face's outward direction; none for a print on a top
    double size = 1;        // a top's radius, or half a face's width
    double z = 0;           // the middle of a face's print
    double depth = 0;       // how far the part reaches behind its face (px)
    char letter = 0;
};
// A ramp's floor: its way up (axis from (x0, y0) to (x1, y1), heights h0 to h1) for its printed
// arrows, and whether it is a wire form rather than clear plastic. Its floor slabs name it with
// their tint's bits 8..14, as decals, and keep in `spare` their distance from the nearest rail
// (quarter pixels, 255 far).
struct RAMP {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, h0 = 0, h1 = 0;
    bool gradient = false, wire = false;
    int print = 0;  // which of the theme's colours its prints are in
};
// A tint bit: the slab is a ramp's side wall or rail.
constexpr std::uint16_t TINT_RAIL = 0x10;
// A tint bit: a ramp's entrance flap, a metal sheet on the playfield.
constexpr std::uint16_t TINT_FLAP = 0x20;

// A tint bit: a round wire (WIRE), chromed unless it is rubber.
constexpr std::uint16_t TINT_WIRE = 0x40;

// A round wire or rod from a to b (pixels), with rounded ends: a ramp's chromed rail and its posts,
// a wireform's wires and hoops. Rays meet it exactly, so it stays round, continuous and smooth
// whatever the grid's cells, and its highlight runs along it.
struct WIRE {
    VEC3 a, b;
    float radius = 0.6f;
    std::uint8_t material = MAT_METAL;
    std::uint16_t tint = TINT_WIRE;
};

// A clear ramp's rail runs this high above the floor beside it (its wire tinted TINT_RAIL).
constexpr double RAMP_RAIL_HEIGHT = 9.1;

// The slot a rollover wire sits in: a narrow hole cut in the playfield round the segment from
// (x0, y0) to (x1, y1), `half_width` either side of it, lined with a chromed rim.
struct SLOT {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double half_width = 1.9;
    // The object types of the wires in it (-1 for none): it is cut only in the views that show one
    // of them, an empty slot being no part of a machine.
    std::array<int, 2> types{-1, -1};
    bool shown_in_view(int view) const;
    static constexpr double RIM = 0.7;    // px: the chromed rim round it, on the playfield
    static constexpr double DEPTH = 4.0;  // px: down to the switch's dark body
    // Signed distance (px) from its edge on the playfield, negative inside; `ox`, `oy` the
    // outward direction there.
    double distance(double x, double y, double* ox = nullptr, double* oy = nullptr) const;
};

// Tint bits 8..14 name a slab's decal (index + 1).
inline std::uint16_t decal_tint(std::size_t index) { return std::uint16_t((index + 1) << 8); }
inline int decal_of(std::uint16_t tint) { return ((tint >> 8) & 0x7F) - 1; }

struct BOX {
    VEC3 lo, hi;  // pixels
    std::uint8_t material = MAT_NONE;
    bool only_with_backbox = false;  // drawn only in the views that show the backbox
};

struct POINT_LIGHT {
    VEC3 position;  // pixels
    COLOUR colour;  // linear
    double reach = 60.0;  // pixels: the light falls off to nothing here
};

// A moving part drawn from frames of its own instead of into the table: per frame, what it stands
// in over a window of the slab grid (a few slabs a cell: a jet's cap overhangs its ring and body).
struct MOVING_PART_FRAME {
    static constexpr int SLABS = 4;
    int cx0 = 0, cy0 = 0, nx = 0, ny = 0;
    std::vector<std::array<SLAB, SLABS>> cells;
    std::vector<WIRE> wires;  // round wires of the part (inside the cells' window)
    const std::array<SLAB, SLABS>* at(int cx, int cy) const {
        if (cx < cx0 || cy < cy0 || cx >= cx0 + nx || cy >= cy0 + ny) return nullptr;
        return &cells[std::size_t(cy - cy0) * nx + (cx - cx0)];
    }
};
struct MOVING_PART {
    int type = 0;  // the object table's type: which mechanism's position picks the frame
    std::vector<MOVING_PART_FRAME> frames;
    float z_low = 0, z_high = 0;
    // It stands in the table's picture too, at rest (its first frame), in every view that shows it:
    // the game draws it only while the setting for fewer moving objects is off, and its moved frames
    // then cover the table where it stood at rest (`render_moving_part`).
    bool at_rest_in_table = false;
    int rest_frame = 0;  // the frame the game shows while the machine leaves the part at rest
    // In the views where the game hides its own picture, its frames show as what they change in the
    // table's light (`render_part_in_table`).
    bool stands_in_table = false;
};

struct SCENE {
    // The slab grid: cells of 1 / CELLS_PER_PIXEL px from (X0, Y0).
    static constexpr int CELLS_PER_PIXEL = 2;
    static constexpr int X0 = -40, Y0 = -48, WIDTH_PX = 400, HEIGHT_PX = 760;
    static constexpr int NX = WIDTH_PX * CELLS_PER_PIXEL, NY = HEIGHT_PX * CELLS_PER_PIXEL;
    static constexpr int SLABS = 4;
    static constexpr float TOP = 96.0f;  // nothing in the grid, and no wire, is higher
    std::vector<std::array<SLAB, SLABS>> cells;
    std::vector<std::array<float, 2>> side_normals;  // per cell: the outward direction of side faces
    std::vector<BOX> boxes;
    ARTWORK art;
    std::vector<POINT_LIGHT> gi_lights;
    // Flashers: dome centre and colour.
    std::array<POINT_LIGHT, 8> flashers{};
    // Lamps: the insert's centre (z 0) and colour; lamps without an insert have reach 0.
    std::array<POINT_LIGHT, 85> lamps{};
    std::vector<DECAL> decals;
    std::vector<RAMP> ramps;
    std::vector<SLOT> slots;  // the playfield's rollover slots
    // The parts with pictures of their own (left out of the grid).
    std::vector<MOVING_PART> moving_parts;
    std::vector<std::string> own_picture_items;  // the layout's named items among them
    // The view being drawn (-1: every part at rest stands in the table), set before drawing it; and
    // the part whose own frames are being drawn, which is then left out of the table.
    mutable int view = -1;
    mutable const MOVING_PART* without = nullptr;
    // Whether a part stands at rest in the table that is being drawn.
    bool at_rest_in_table(const MOVING_PART& part) const;

    // The wires, and per bin of WIRE_BIN by WIRE_BIN px the wires that reach into it and the
    // highest of them (filled by bin_wires).
    std::vector<WIRE> wires;
    static constexpr int WIRE_BIN = 8, WIRE_BINS_X = WIDTH_PX / WIRE_BIN, WIRE_BINS_Y = HEIGHT_PX / WIRE_BIN;
    std::vector<std::vector<std::uint32_t>> wire_bins;
    std::vector<float> wire_bin_top;
    // The same for the parts standing in the table at rest (indices into moving_parts) and their tops.
    std::vector<std::vector<std::uint16_t>> part_bins;
    std::vector<float> part_bin_top;
    void bin_wires();

    // Light maps over the grid at one value a pixel, made once for every view: how open the sky is
    // above the highest surface, and how much of the GI bulbs' and each flasher's light reaches
    // the playfield past what stands in the way.
    std::vector<float> openness_map, gi_shadow_map;
    std::array<std::vector<float>, 8> flasher_shadow_maps;
    float map_at(const std::vector<float>& map, double x, double y) const;

    // The highest slab top in each block of BLOCK by BLOCK cells (filled by build_scene): a ray
    // passing above it meets nothing there, and need not look at the block's cells.
    static constexpr int BLOCK = 4, BLOCKS_X = NX / BLOCK, BLOCKS_Y = NY / BLOCK;
    std::vector<float> block_top;
    void measure_blocks();

    const std::array<SLAB, SLABS>& cell(int cx, int cy) const { return cells[std::size_t(cy) * NX + cx]; }
    std::array<SLAB, SLABS>& cell(int cx, int cy) { return cells[std::size_t(cy) * NX + cx]; }
};

// Flippers: the machine's geometry (pixels, angles in degrees clockwise from +y).
struct FLIPPER_SHAPE {
    double pivot_x, pivot_y;
    double rest_degrees, stroke_degrees;
    int sense;  // -1 left (angles mirrored), +1 right
};
extern const FLIPPER_SHAPE flipper_shapes[3];
constexpr double FLIPPER_PIVOT_RADIUS = 1465.0 / 256.0;
constexpr double FLIPPER_TIP_RADIUS = 799.0 / 256.0;
constexpr double FLIPPER_LENGTH = 10656.0 / 256.0;
constexpr double FLIPPER_HEIGHT = 10.0;
// The bat's direction at a stroke fraction 0..1, as a unit vector in playfield pixels.
void flipper_direction(const FLIPPER_SHAPE& flipper, double stroke, double* dx, double* dy);
// Whether a playfield point lies inside the bat (distance to its outline, negative inside).
double flipper_distance(const FLIPPER_SHAPE& flipper, double stroke, double x, double y);
// The same for the bat lying along a direction (from flipper_direction).
double flipper_distance(const FLIPPER_SHAPE& flipper, double dx, double dy, double x, double y);

// Builds the scene from the layout and the artwork; false with a message on failure.
bool build_scene(const tablec::Layout& layout, const ARTWORK& art, SCENE& scene, std::string& error);

}  // namespace tableart
