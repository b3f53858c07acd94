// Painting a layout into pixel maps. A pixel stands for the ball centre at that whole pixel, so a
// wall is painted as the band of centres that touch it (the ball's radius out from its surface),
// each pixel with the direction from the ball into the wall at that point.
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <utility>

#include "tablec.h"

namespace tablec {

namespace {

constexpr double PI = 3.14159265358979323846;

Point sub(Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point a) { return std::sqrt(dot(a, a)); }

struct Nearest {
    Point q;             // nearest point of the curve or outline
    Point ball_normal;   // unit normal toward the ball's side there (curves: the left side)
    double distance = 1e30;
};

void nearest_on_segment(Point a, Point b, Point p, Nearest& best) {
    const Point ab = sub(b, a);
    const double len2 = dot(ab, ab);
    double t = len2 > 0 ? dot(sub(p, a), ab) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const Point q{a.x + ab.x * t, a.y + ab.y * t};
    const double d = length(sub(p, q));
    if (d < best.distance) {
        best.distance = d;
        best.q = q;
        const double len = std::sqrt(len2);
        best.ball_normal = len > 0 ? Point{-ab.y / len, ab.x / len} : Point{0, 1};
    }
}

std::vector<Point> outline(const Shape& shape) {
    if (shape.kind == Shape::RECT) {
        const Point a = shape.points[0], b = shape.points[1];
        return {a, Point{b.x, a.y}, b, Point{a.x, b.y}};
    }
    return shape.points;
}

bool inside_polygon(const std::vector<Point>& poly, Point p) {
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Point a = poly[i], b = poly[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

double sweep_of(const Shape& arc) {
    double sweep = std::fmod(arc.end_deg - arc.start_deg, 360.0);
    if (sweep <= 0) sweep += 360.0;
    return sweep;
}

Point arc_point(const Shape& arc, double degrees) {
    const double r = degrees * PI / 180.0;
    return Point{arc.points[0].x + arc.radius * std::cos(r), arc.points[0].y + arc.radius * std::sin(r)};
}

// The nearest point of a curve; its normal points to the left of the line (inside an arc).
Nearest nearest_on_curve(const Shape& shape, Point p) {
    Nearest best;
    if (shape.kind == Shape::ARC) {
        const Point c = shape.points[0];
        const double sweep = sweep_of(shape);
        const Point d = sub(p, c);
        double theta = std::atan2(d.y, d.x) * 180.0 / PI;
        double relative = std::fmod(theta - shape.start_deg + 720.0, 360.0);
        if (length(d) > 1e-9 && relative <= sweep) {
            best.q = arc_point(shape, theta);
            best.distance = length(sub(p, best.q));
        } else {
            for (double end : {shape.start_deg, shape.start_deg + sweep}) {
                const Point q = arc_point(shape, end);
                const double distance = length(sub(p, q));
                if (distance < best.distance) {
                    best.distance = distance;
                    best.q = q;
                    theta = end;
                }
            }
        }
        const Point toward_centre = sub(c, best.q);
        const double len = length(toward_centre);
        best.ball_normal = len > 0 ? Point{toward_centre.x / len, toward_centre.y / len} : Point{0, 1};
        return best;
    }
    for (size_t i = 0; i + 1 < shape.points.size(); ++i) nearest_on_segment(shape.points[i], shape.points[i + 1], p, best);
    return best;
}

// The nearest point of a solid's outline, and whether p lies inside it.
Nearest nearest_on_solid(const Shape& shape, Point p, bool& inside) {
    Nearest best;
    if (shape.kind == Shape::CIRCLE) {
        const Point c = shape.points[0];
        const Point d = sub(p, c);
        const double len = length(d);
        const Point unit = len > 1e-9 ? Point{d.x / len, d.y / len} : Point{1, 0};
        best.q = Point{c.x + unit.x * shape.radius, c.y + unit.y * shape.radius};
        best.distance = std::fabs(len - shape.radius);
        inside = len < shape.radius;
        return best;
    }
    const std::vector<Point> poly = outline(shape);
    for (size_t i = 0; i < poly.size(); ++i) nearest_on_segment(poly[i], poly[(i + 1) % poly.size()], p, best);
    inside = inside_polygon(poly, p);
    return best;
}

// Pixels that can be painted: the shape's box grown by the margin, inside the image.
void pixel_box(const Shape& shape, double margin, int& x0, int& y0, int& x1, int& y1) {
    double lx = 1e30, ly = 1e30, hx = -1e30, hy = -1e30;
    auto grow = [&](Point p, double r) {
        lx = std::min(lx, p.x - r);
        ly = std::min(ly, p.y - r);
        hx = std::max(hx, p.x + r);
        hy = std::max(hy, p.y + r);
    };
    if (shape.kind == Shape::CIRCLE || shape.kind == Shape::ARC) grow(shape.points[0], shape.radius);
    else for (const Point& p : shape.points) grow(p, 0);
    x0 = std::max(0, static_cast<int>(std::floor(lx - margin)) - 1);
    y0 = std::max(0, static_cast<int>(std::floor(ly - margin)) - 1);
    x1 = std::min(WIDTH - 1, static_cast<int>(std::ceil(hx + margin)) + 1);
    y1 = std::min(HEIGHT - 1, static_cast<int>(std::ceil(hy + margin)) + 1);
}

// Whether a fill covers the pixel centre p.
bool fill_covers(const Item& item, Point p) {
    const Shape& shape = item.shape;
    switch (shape.kind) {
    case Shape::RECT:
        return p.x >= shape.points[0].x && p.x < shape.points[1].x && p.y >= shape.points[0].y && p.y < shape.points[1].y;
    case Shape::POLY:
        return inside_polygon(shape.points, p);
    case Shape::CIRCLE:
        return length(sub(p, shape.points[0])) <= shape.radius;
    default:
        return nearest_on_curve(shape, p).distance <= std::max(item.width, 1.0) / 2.0;
    }
}

int fill_value(const Item& item, Point p) {
    if (!item.gradient) return item.code;
    const Point axis = sub(item.axis1, item.axis0);
    const double t = std::clamp(dot(sub(p, item.axis0), axis) / dot(axis, axis), 0.0, 1.0);
    const double h = item.h0 + (item.h1 - item.h0) * t;
    const long value = std::lround(h * 255.0 / 78.0) + 1;
    return static_cast<int>(std::clamp(value, 1L, 255L));
}

// The wall byte at p, or -1 where the wall isn't felt.
int wall_value(const Item& item, Point p) {
    const Shape& shape = item.shape;
    Point into{0, 0};
    if (shape.is_curve()) {
        const Nearest n = nearest_on_curve(shape, p);
        const double body = item.width / 2.0;
        const Point ball_normal{n.ball_normal.x * (item.side < 0 ? -1 : 1), n.ball_normal.y * (item.side < 0 ? -1 : 1)};
        const double side_distance = dot(sub(p, n.q), ball_normal);
        if (item.side == 0 || side_distance >= 0) {
            if (n.distance > item.band + body) return -1;
            into = n.distance > 1e-9 ? sub(n.q, p) : Point{-ball_normal.x, -ball_normal.y};
            if (item.side != 0 && n.distance <= body) into = Point{-ball_normal.x, -ball_normal.y};
        } else {
            if (n.distance > item.core + body) return -1;
            into = Point{-ball_normal.x, -ball_normal.y};
        }
    } else {
        bool inside = false;
        const Nearest n = nearest_on_solid(shape, p, inside);
        if (inside) {
            // Deeper in: a ball that got this far is still turned back out.
            if (n.distance > 1e-9) {
                into = sub(p, n.q);
            } else {
                // On the outline itself: toward the middle of the shape.
                Point centre = shape.points[0];
                if (shape.kind != Shape::CIRCLE) {
                    const std::vector<Point> poly = outline(shape);
                    centre = Point{0, 0};
                    for (const Point& v : poly) centre = Point{centre.x + v.x / poly.size(), centre.y + v.y / poly.size()};
                }
                into = sub(centre, n.q);
            }
        } else {
            if (n.distance > item.band) return -1;
            into = n.distance > 1e-9 ? sub(n.q, p) : Point{0, 1};
        }
    }
    return wall_code(item.wall, item.code, into.x, into.y);
}

// Segments of a polyline or an outline, filed by the grid cells their boxes touch, so that the
// nearest one to a pixel is found among the few around it: painting costs what each segment
// covers, not the whole shape's box times its point count. Ties go to the lower index, as a walk
// in order would give.
class SegmentGrid {
public:
    static constexpr int CELL = 8;
    static constexpr int COLUMNS = (WIDTH + CELL - 1) / CELL;
    static constexpr int ROWS = (HEIGHT + CELL - 1) / CELL;

    explicit SegmentGrid(std::vector<std::pair<Point, Point>> segments) : segments_(std::move(segments)) {
        for (size_t i = 0; i < segments_.size(); ++i) {
            const Point a = segments_[i].first, b = segments_[i].second;
            const int c0 = column(std::min(a.x, b.x)), c1 = column(std::max(a.x, b.x));
            const int r0 = row(std::min(a.y, b.y)), r1 = row(std::max(a.y, b.y));
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) cells_[static_cast<size_t>(r) * COLUMNS + c].push_back(static_cast<int>(i));
        }
    }

    // The nearest point of any segment when it lies within `limit`; otherwise distance 1e30.
    Nearest nearest(Point p, double limit) const {
        Nearest best;
        int best_index = -1;
        const int pc = column(p.x), pr = row(p.y);
        for (int ring = 0;; ++ring) {
            for (int r = pr - ring; r <= pr + ring; ++r) {
                if (r < 0 || r >= ROWS) continue;
                const bool edge_row = r == pr - ring || r == pr + ring;
                for (int c = pc - ring; c <= pc + ring; c += edge_row ? 1 : 2 * std::max(ring, 1)) {
                    if (c < 0 || c >= COLUMNS) continue;
                    for (int index : cells_[static_cast<size_t>(r) * COLUMNS + c]) {
                        if (index == best_index) continue;
                        Nearest candidate;
                        nearest_on_segment(segments_[index].first, segments_[index].second, p, candidate);
                        if (candidate.distance < best.distance ||
                            (candidate.distance == best.distance && index < best_index)) {
                            best = candidate;
                            best_index = index;
                        }
                    }
                }
            }
            // Segments in cells beyond this ring lie farther than ring * CELL (those off the grid
            // are filed at its edge, nearer than they are).
            const double beyond = static_cast<double>(ring) * CELL;
            if (best.distance < beyond) return best;
            if (beyond > limit || ring > COLUMNS + ROWS) return best.distance <= limit ? best : Nearest{};
        }
    }

private:
    static int column(double x) { return std::clamp(static_cast<int>(std::floor(x / CELL)), 0, COLUMNS - 1); }
    static int row(double y) { return std::clamp(static_cast<int>(std::floor(y / CELL)), 0, ROWS - 1); }

    std::vector<std::pair<Point, Point>> segments_;
    std::vector<int> cells_[COLUMNS * ROWS];
};

// What painting one item needs, worked out once: its segments on a grid and, for polygons, the
// crossings of each pixel row with the outline.
struct Prepared {
    const Item& item;
    std::unique_ptr<SegmentGrid> grid;  // polylines and the outlines of rectangles and polygons
    std::vector<Point> poly;            // rectangles and polygons
    Point centre;                       // their vertices' mean
    int first_row = 0;
    std::vector<std::vector<double>> crossings;  // per row from first_row, sorted

    Prepared(const Item& item, int y0, int y1) : item(item) {
        const Shape& shape = item.shape;
        std::vector<std::pair<Point, Point>> segments;
        if (shape.kind == Shape::LINE || shape.kind == Shape::POLYLINE) {
            for (size_t i = 0; i + 1 < shape.points.size(); ++i) segments.emplace_back(shape.points[i], shape.points[i + 1]);
        } else if (shape.kind == Shape::RECT || shape.kind == Shape::POLY) {
            poly = outline(shape);
            for (size_t i = 0; i < poly.size(); ++i) segments.emplace_back(poly[i], poly[(i + 1) % poly.size()]);
            centre = Point{0, 0};
            for (const Point& v : poly) centre = Point{centre.x + v.x / poly.size(), centre.y + v.y / poly.size()};
            // The even-odd test of inside_polygon, edge by edge over only the rows each edge spans.
            first_row = y0;
            crossings.resize(static_cast<size_t>(std::max(0, y1 - y0 + 1)));
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const Point a = poly[i], b = poly[j];
                const int low = std::max(y0, static_cast<int>(std::floor(std::min(a.y, b.y))) - 1);
                const int high = std::min(y1, static_cast<int>(std::ceil(std::max(a.y, b.y))) + 1);
                for (int y = low; y <= high; ++y) {
                    const double py = y + 0.5;
                    if ((a.y > py) != (b.y > py)) crossings[static_cast<size_t>(y - y0)].push_back((b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x);
                }
            }
            for (std::vector<double>& row : crossings) std::sort(row.begin(), row.end());
        }
        if (!segments.empty()) grid = std::make_unique<SegmentGrid>(std::move(segments));
    }

    bool inside(Point p, int y) const {
        const std::vector<double>& row = crossings[static_cast<size_t>(y - first_row)];
        // Crossings to the right of the pixel centre.
        const size_t right = static_cast<size_t>(row.end() - std::upper_bound(row.begin(), row.end(), p.x));
        return (right & 1) != 0;
    }
};

bool covers(const Prepared& prepared, Point p, int y) {
    const Item& item = prepared.item;
    switch (item.shape.kind) {
    case Shape::RECT:
    case Shape::CIRCLE:
    case Shape::ARC:
        return fill_covers(item, p);
    case Shape::POLY:
        return prepared.inside(p, y);
    default: {
        const double half = std::max(item.width, 1.0) / 2.0;
        return prepared.grid->nearest(p, half).distance <= half;
    }
    }
}

int wall_at(const Prepared& prepared, Point p, int y) {
    const Item& item = prepared.item;
    const Shape& shape = item.shape;
    if (!prepared.grid) return wall_value(item, p);
    Point into{0, 0};
    if (shape.is_curve()) {
        const double body = item.width / 2.0;
        const Nearest n = prepared.grid->nearest(p, std::max(item.band, item.core) + body);
        if (n.distance > 1e29) return -1;
        const Point ball_normal{n.ball_normal.x * (item.side < 0 ? -1 : 1), n.ball_normal.y * (item.side < 0 ? -1 : 1)};
        const double side_distance = dot(sub(p, n.q), ball_normal);
        if (item.side == 0 || side_distance >= 0) {
            if (n.distance > item.band + body) return -1;
            into = n.distance > 1e-9 ? sub(n.q, p) : Point{-ball_normal.x, -ball_normal.y};
            if (item.side != 0 && n.distance <= body) into = Point{-ball_normal.x, -ball_normal.y};
        } else {
            if (n.distance > item.core + body) return -1;
            into = Point{-ball_normal.x, -ball_normal.y};
        }
    } else {
        const bool inside = prepared.inside(p, y);
        // Inside, every depth is painted and needs its nearest edge; outside, only the band.
        const Nearest n = prepared.grid->nearest(p, inside ? 1e29 : item.band);
        if (inside) {
            if (n.distance > 1e-9) into = sub(p, n.q);
            else into = sub(prepared.centre, n.q);  // on the outline itself: toward the middle
        } else {
            if (n.distance > item.band) return -1;
            into = n.distance > 1e-9 ? sub(n.q, p) : Point{0, 1};
        }
    }
    return wall_code(item.wall, item.code, into.x, into.y);
}

// Paints an item into an image; marks the pixels it painted when a mask is given.
void paint(const Item& item, Image& image, std::vector<uint8_t>* mask) {
    const double margin = item.is_wall ? std::max(item.band, item.core) + item.width : std::max(item.width, 1.0);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    pixel_box(item.shape, margin, x0, y0, x1, y1);
    const Prepared prepared(item, y0, y1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const Point p{x + 0.5, y + 0.5};
            int value = -1;
            if (item.is_wall) value = wall_at(prepared, p, y);
            else if (covers(prepared, p, y)) value = fill_value(item, p);
            if (value < 0) continue;
            image.at(x, y) = static_cast<uint8_t>(value);
            if (mask) (*mask)[static_cast<size_t>(y) * WIDTH + x] = 1;
        }
    }
}

// The map cell (column, row) that holds a pixel; false for the pixel rows no cell holds.
bool cell_of(int x, int y, int& column, int& row) {
    if (y > MAP_TOP_Y || y < MAP_TOP_Y - (MAP_ROWS * 8 - 1)) return false;
    column = x / 8;
    row = (MAP_TOP_Y - y) / 8;
    return true;
}

std::string at_line(const Layout& layout, int line) { return layout.source + ":" + std::to_string(line) + ": "; }

}  // namespace

int machine_angle(double dx, double dy) {
    double turns = std::atan2(dx, dy) / (2.0 * PI);
    if (turns < 0) turns += 1.0;
    return static_cast<int>(std::lround(turns * 65536.0)) & 0xFFFF;
}

int wall_code(WallKind kind, int guide_code, double dx, double dy) {
    if (kind == WallKind::GUIDE) return guide_code;
    const double exact = machine_angle(dx, dy) / 1024.0;
    int index = static_cast<int>(std::lround(exact)) % 64;
    switch (kind) {
    case WallKind::RUBBER:
        // Rubber has no code for the last of the 64 directions: take the nearer neighbour.
        if (index == 63) index = exact < 63.0 ? 62 : 0;
        return 128 + index;
    case WallKind::METAL:
        return 64 + index;
    case WallKind::HARD:
        return 192 + index;
    case WallKind::HOP:
        return 32 + static_cast<int>(std::lround(machine_angle(dx, dy) / 2048.0)) % 32;
    default:
        return 0;
    }
}

bool compile_layout(const Layout& layout, Compiled& out, std::string& error) {
    out = Compiled{};
    for (const Item& item : layout.items) paint(item, out.maps[item.map][item.level], nullptr);

    // Each frame is the walls of its level with the frame's items over them; the patch is the
    // block of cells the frames paint.
    for (int patch = 0; patch < PATCHES; ++patch) {
        const PatchDesc& desc = layout.patches[patch];
        PatchOut& result = out.patches[patch];
        const Image& base = out.maps[WALL][patch_levels[patch]];
        result.frames.assign(static_cast<size_t>(patch_frame_counts[patch]), base);
        if (!desc.used) continue;
        std::vector<uint8_t> mask(static_cast<size_t>(WIDTH) * HEIGHT, 0);
        for (size_t f = 0; f < desc.frames.size(); ++f)
            for (const Item& item : desc.frames[f]) paint(item, result.frames[f], &mask);

        int low_c = MAP_COLUMNS, low_r = MAP_ROWS, high_c = -1, high_r = -1;
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                if (!mask[static_cast<size_t>(y) * WIDTH + x]) continue;
                int c = 0, r = 0;
                if (!cell_of(x, y, c, r)) continue;
                if (desc.cells_given &&
                    (c < desc.column || c >= desc.column + desc.width || r < desc.row || r >= desc.row + desc.height)) {
                    std::ostringstream text;
                    text << at_line(layout, desc.line) << "patch " << patch << " paints pixel (" << x << ", " << y
                         << ") outside its cells";
                    error = text.str();
                    return false;
                }
                low_c = std::min(low_c, c);
                low_r = std::min(low_r, r);
                high_c = std::max(high_c, c);
                high_r = std::max(high_r, r);
            }
        }
        if (desc.cells_given) {
            result.column = desc.column;
            result.row = desc.row;
            result.width = desc.width;
            result.height = desc.height;
        } else if (high_c >= 0) {
            result.column = low_c;
            result.row = low_r;
            result.width = high_c - low_c + 1;
            result.height = high_r - low_r + 1;
        }
    }

    // Patches of one level must not share cells: the machine copies them independently.
    for (int a = 0; a < PATCHES; ++a) {
        for (int b = a + 1; b < PATCHES; ++b) {
            const PatchOut& p = out.patches[a];
            const PatchOut& q = out.patches[b];
            if (patch_levels[a] != patch_levels[b] || p.width == 0 || q.width == 0 || p.height == 0 || q.height == 0)
                continue;
            if (p.column < q.column + q.width && q.column < p.column + p.width && p.row < q.row + q.height &&
                q.row < p.row + p.height) {
                error = at_line(layout, layout.patches[b].line) + "patch " + std::to_string(b) + " shares cells with patch " +
                        std::to_string(a);
                return false;
            }
        }
    }

    // The maps hold every patch at frame 0.
    for (int patch = 0; patch < PATCHES; ++patch) {
        const PatchOut& p = out.patches[patch];
        Image& map = out.maps[WALL][patch_levels[patch]];
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; ++x) {
                int c = 0, r = 0;
                if (!cell_of(x, y, c, r)) continue;
                if (c >= p.column && c < p.column + p.width && r >= p.row && r < p.row + p.height)
                    map.at(x, y) = p.frames[0].at(x, y);
            }
        }
    }
    return true;
}

}  // namespace tablec
