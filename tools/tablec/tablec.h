#pragma once
// tablec: compiles a readable layout of the playfield into the machine's collision data (zone,
// wall and height maps of four levels, their tiles, and the moving patches), and draws the maps
// as pictures. The layout describes geometry (shapes with kinds), not pixels, so the table's
// pictures can be rendered from the same description.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tablec {

constexpr int WIDTH = 320;    // playfield pixels, x to the right
constexpr int HEIGHT = 648;   // y away from the player
constexpr int LEVELS = 4;
constexpr int MAP_COLUMNS = 40;
constexpr int MAP_ROWS = 81;
constexpr int MAP_TOP_Y = 645;  // pixel row of map row 0's first line
constexpr int PATCHES = 13;
constexpr double BALL_RADIUS = 7.0;

enum MapKind { ZONE = 0, WALL = 1, HEIGHT_MAP = 2, MAP_KINDS = 3 };

struct Point {
    double x = 0, y = 0;
};

struct Shape {
    enum Kind { RECT, POLY, CIRCLE, LINE, POLYLINE, ARC } kind = RECT;
    std::vector<Point> points;  // rect: two corners; circle and arc: the centre
    double radius = 0;
    double start_deg = 0, end_deg = 0;  // arcs: counter-clockwise from +x
    bool is_curve() const { return kind == LINE || kind == POLYLINE || kind == ARC; }
};

enum class WallKind { RUBBER, METAL, HARD, HOP, GUIDE };

struct Item {
    MapKind map = ZONE;
    int level = 0;
    Shape shape;
    int code = 0;  // the byte to paint (fills), or the guide code for guide walls
    // Surfaces with a gradient: height (px) from h0 at axis0 to h1 at axis1.
    bool gradient = false;
    double h0 = 0, h1 = 0;
    Point axis0, axis1;
    // Walls.
    bool is_wall = false;
    WallKind wall = WallKind::HARD;
    int side = 0;         // curves: 0 both sides, +1 ball on the left (or inside an arc), -1 right (outside)
    double band = BALL_RADIUS;  // ball-centre distance at which the wall is felt
    double core = 6.0;    // one-sided curves: depth painted behind the line
    double width = 0.0;   // curves: thickness of the wall itself (strokes of fills: default 1)
    std::string name;     // for pictures; not used by the maps
    int line = 0;
};

struct PatchDesc {
    bool used = false;
    bool cells_given = false;
    int column = 0, row = 0, width = 0, height = 0;
    std::vector<std::vector<Item>> frames;  // sized by the patch's frame count
    int line = 0;
};

struct Layout {
    std::string source;  // file name, for messages
    std::string name;
    std::vector<Item> items;
    std::array<PatchDesc, PATCHES> patches;
};

// The wall map's level and the frame count of each patch (fixed by the machine).
extern const int patch_levels[PATCHES];
extern const int patch_frame_counts[PATCHES];

// Parses a layout; on failure returns false with "file:line: message".
bool parse_layout(const std::string& text, const std::string& source, Layout& layout, std::string& error);

// One 320 x 648 byte image, indexed [y][x] with y up from the drain.
struct Image {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(WIDTH * HEIGHT, 0);
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * WIDTH + x]; }
    uint8_t& at(int x, int y) { return pixels[static_cast<size_t>(y) * WIDTH + x]; }
};

struct PatchOut {
    int column = 0, row = 0, width = 0, height = 0;
    std::vector<Image> frames;  // whole wall images of the patch's level, one per frame
};

struct Compiled {
    Image maps[MAP_KINDS][LEVELS];  // walls with every patch at frame 0
    PatchOut patches[PATCHES];
};

// Paints the layout; on failure returns false with a message.
bool compile_layout(const Layout& layout, Compiled& out, std::string& error);
// The 16-bit machine angle of a direction (0 along +y, 0x4000 along +x), rounded.
int machine_angle(double dx, double dy);
// The wall byte for a kind and the direction from the ball into the wall.
int wall_code(WallKind kind, int guide_code, double dx, double dy);

// Writes dat/gen/collide/ under the root; false with a message on failure.
bool write_collision_files(const Compiled& compiled, const std::string& root, std::string& error);
// Draws each map as a PNG into the folder; false when libpng is missing or writing fails.
bool write_pictures(const Compiled& compiled, const std::string& folder, std::string& error);
// Draws an overview of each level with its items' names ("overview_L.png"); false as above.
bool write_overviews(const Layout& layout, const Compiled& compiled, const std::string& folder, std::string& error);

}  // namespace tablec
