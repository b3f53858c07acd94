#include "tools/tableart/scene.h"

#include "game/presentation/tables/table_objects.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace tableart {

VEC3 normalised(VEC3 v) {
    const double l = std::sqrt(dot(v, v));
    return l > 1e-12 ? v * (1.0 / l) : v;
}

// The machine's flippers: pivots (pixels), rest angle and stroke (degrees), sense.
const FLIPPER_SHAPE flipper_shapes[3] = {
    {153.0 - 11628.0 / 256.0, 307.0 - 51825.0 / 256.0, 235.0, 55.0, -1},
    {153.0 + 11628.0 / 256.0, 307.0 - 51825.0 / 256.0, 235.0, 55.0, 1},
    {153.0 + 32683.0 / 256.0, 307.0 + 6141.0 / 256.0, 205.0, 55.0, 1},
};

void flipper_direction(const FLIPPER_SHAPE& flipper, double stroke, double* dx, double* dy) {
    double degrees = flipper.rest_degrees + stroke * flipper.stroke_degrees;
    if (flipper.sense < 0) degrees = -degrees;
    const double a = degrees * M_PI / 180.0;
    *dx = std::sin(a);
    *dy = std::cos(a);
}

double flipper_distance(const FLIPPER_SHAPE& flipper, double stroke, double x, double y) {
    double dx = 0, dy = 0;
    flipper_direction(flipper, stroke, &dx, &dy);
    return flipper_distance(flipper, dx, dy, x, y);
}

double flipper_distance(const FLIPPER_SHAPE& flipper, double dx, double dy, double x, double y) {
    const double tip = FLIPPER_LENGTH - FLIPPER_PIVOT_RADIUS - FLIPPER_TIP_RADIUS;
    const double px = x - flipper.pivot_x, py = y - flipper.pivot_y;
    const double along = std::clamp(px * dx + py * dy, 0.0, tip);
    const double qx = px - along * dx, qy = py - along * dy;
    const double r = FLIPPER_PIVOT_RADIUS + (FLIPPER_TIP_RADIUS - FLIPPER_PIVOT_RADIUS) * along / tip;
    return std::sqrt(qx * qx + qy * qy) - r;
}

namespace {

using tablec::Item;
using tablec::Shape;

double segment_distance(double px, double py, tablec::Point a, tablec::Point b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * dx - px, a.y + t * dy - py);
}

double arc_sweep(const Shape& s) {
    double sweep = s.end_deg - s.start_deg;
    while (sweep <= 0) sweep += 360.0;
    return sweep;
}

// Distance from a point to a curve (line, polyline, arc).
double curve_distance(const Shape& s, double x, double y) {
    double best = 1e9;
    if (s.kind == Shape::ARC) {
        const double sweep = arc_sweep(s);
        const int steps = std::max(8, int(sweep / 3));
        tablec::Point prev{};
        for (int i = 0; i <= steps; ++i) {
            const double a = (s.start_deg + sweep * i / steps) * M_PI / 180.0;
            const tablec::Point p{s.points[0].x + s.radius * std::cos(a), s.points[0].y + s.radius * std::sin(a)};
            if (i > 0) best = std::min(best, segment_distance(x, y, prev, p));
            prev = p;
        }
        return best;
    }
    for (std::size_t i = 0; i + 1 < s.points.size(); ++i) best = std::min(best, segment_distance(x, y, s.points[i], s.points[i + 1]));
    return best;
}

bool solid_contains(const Shape& s, double x, double y) {
    switch (s.kind) {
        case Shape::RECT:
            return x >= std::min(s.points[0].x, s.points[1].x) && x <= std::max(s.points[0].x, s.points[1].x) &&
                   y >= std::min(s.points[0].y, s.points[1].y) && y <= std::max(s.points[0].y, s.points[1].y);
        case Shape::CIRCLE:
            return std::hypot(x - s.points[0].x, y - s.points[0].y) <= s.radius;
        case Shape::POLY: {
            bool inside = false;
            const std::size_t n = s.points.size();
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
                const tablec::Point a = s.points[i], b = s.points[j];
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
            }
            return inside;
        }
        default:
            return false;
    }
}

void bounds_of(const Shape& s, double margin, double b[4]) {
    b[0] = b[1] = 1e9;
    b[2] = b[3] = -1e9;
    if (s.kind == Shape::CIRCLE || s.kind == Shape::ARC) {
        b[0] = s.points[0].x - s.radius;
        b[1] = s.points[0].y - s.radius;
        b[2] = s.points[0].x + s.radius;
        b[3] = s.points[0].y + s.radius;
    } else {
        for (const tablec::Point& p : s.points) {
            b[0] = std::min(b[0], p.x);
            b[1] = std::min(b[1], p.y);
            b[2] = std::max(b[2], p.x);
            b[3] = std::max(b[3], p.y);
        }
    }
    b[0] -= margin;
    b[1] -= margin;
    b[2] += margin;
    b[3] += margin;
}

double solid_distance(const Shape& s, double x, double y);

// The signed distance from a shape's outline (px, negative inside); curves thickened by
// half_width, solids grown by -half_width.
double shape_distance(const Shape& s, double half_width, double x, double y) {
    if (s.is_curve()) return curve_distance(s, x, y) - half_width;
    return solid_distance(s, x, y) + half_width;  // a solid grown by -half_width
}

double solid_distance(const Shape& s, double x, double y) {
    switch (s.kind) {
        case Shape::CIRCLE:
            return std::hypot(x - s.points[0].x, y - s.points[0].y) - s.radius;
        case Shape::RECT: {
            const double cx = (s.points[0].x + s.points[1].x) * 0.5, cy = (s.points[0].y + s.points[1].y) * 0.5;
            const double hx = std::fabs(s.points[1].x - s.points[0].x) * 0.5, hy = std::fabs(s.points[1].y - s.points[0].y) * 0.5;
            const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
            return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0);
        }
        case Shape::POLY: {
            double best = 1e9;
            const std::size_t n = s.points.size();
            for (std::size_t i = 0, j = n - 1; i < n; j = i++) best = std::min(best, segment_distance(x, y, s.points[j], s.points[i]));
            return solid_contains(s, x, y) ? -best : best;
        }
        default:
            return 1e9;
    }
}

}  // namespace

// Cells whose centre lies this far outside an outline can still be crossed by it (half a cell's
// diagonal); cells this far inside keep their outline for the shading of rounded tops.
constexpr double EDGE_OUTSIDE = 1.0 / SCENE::CELLS_PER_PIXEL * 0.7072;
constexpr double EDGE_INSIDE = 127.0 / SLAB::EDGE_SCALE;

void set_edge(SLAB& slab, const EDGE& edge) {
    slab.edge_nx = slab.edge_ny = slab.edge_d = 0;
    if (edge.d <= -EDGE_INSIDE || (edge.nx == 0 && edge.ny == 0)) return;
    int nx = int(std::lround(edge.nx * 127.0)), ny = int(std::lround(edge.ny * 127.0));
    if (nx == 0 && ny == 0) return;
    slab.edge_nx = std::int8_t(std::clamp(nx, -127, 127));
    slab.edge_ny = std::int8_t(std::clamp(ny, -127, 127));
    slab.edge_d = std::int8_t(std::clamp(int(std::lround(edge.d * SLAB::EDGE_SCALE)), -127, 127));
}

EDGE outline_edge(const Shape& s, double half_width, double x, double y) {
    EDGE e;
    e.d = shape_distance(s, half_width, x, y);
    if (e.d <= -EDGE_INSIDE || e.d > EDGE_OUTSIDE) return e;
    const double h = 0.05;
    const double gx = shape_distance(s, half_width, x + h, y) - shape_distance(s, half_width, x - h, y);
    const double gy = shape_distance(s, half_width, x, y + h) - shape_distance(s, half_width, x, y - h);
    // On a ridge (a thin wall's middle line) the outline has no one direction: a whole cell.
    const double l = std::hypot(gx, gy);
    if (l > h) e.nx = gx / l, e.ny = gy / l;
    return e;
}

namespace {

// Visits every grid cell whose centre the item covers (solid shapes, or curves thickened).
template <typename F>
void for_cells(const Shape& s, double half_width, F&& visit) {
    double b[4];
    bounds_of(s, half_width + 1, b);
    const double k = SCENE::CELLS_PER_PIXEL;
    const int cx0 = std::max(0, int((b[0] - SCENE::X0) * k)), cx1 = std::min(SCENE::NX - 1, int((b[2] - SCENE::X0) * k));
    const int cy0 = std::max(0, int((b[1] - SCENE::Y0) * k)), cy1 = std::min(SCENE::NY - 1, int((b[3] - SCENE::Y0) * k));
    for (int cy = cy0; cy <= cy1; ++cy) {
        for (int cx = cx0; cx <= cx1; ++cx) {
            const double x = SCENE::X0 + (cx + 0.5) / k, y = SCENE::Y0 + (cy + 0.5) / k;
            const bool inside = s.is_curve() ? curve_distance(s, x, y) <= half_width : solid_contains(s, x, y);
            if (inside) visit(cx, cy, x, y);
        }
    }
}

// Whether a slab fills only part of its cell.
bool partial(const SLAB& slab) { return slab.has_edge() && slab.edge_distance() > -EDGE_OUTSIDE; }

// Visits every grid cell the item's outline touches, with the outline as the cell sees it.
template <typename F>
void for_cells_edged(const Shape& s, double half_width, F&& visit, double grow = 0.0) {
    double b[4];
    bounds_of(s, half_width + grow + 1, b);
    const double k = SCENE::CELLS_PER_PIXEL;
    const int cx0 = std::max(0, int((b[0] - SCENE::X0) * k)), cx1 = std::min(SCENE::NX - 1, int((b[2] - SCENE::X0) * k));
    const int cy0 = std::max(0, int((b[1] - SCENE::Y0) * k)), cy1 = std::min(SCENE::NY - 1, int((b[3] - SCENE::Y0) * k));
    for (int cy = cy0; cy <= cy1; ++cy) {
        for (int cx = cx0; cx <= cx1; ++cx) {
            const double x = SCENE::X0 + (cx + 0.5) / k, y = SCENE::Y0 + (cy + 0.5) / k;
            const EDGE e = outline_edge(s, s.is_curve() ? half_width : -grow, x, y);
            if (e.d <= EDGE_OUTSIDE) visit(cx, cy, x, y, e);
        }
    }
}

// Adds a slab to a cell's slabs.
template <std::size_t N>
void add_slab(std::array<SLAB, N>& c, const SLAB& slab) {
    if (partial(slab)) {
        // A part of a cell joins what the cell already holds (the union of the two is drawn),
        // unless there is no room; only a part covering the cell's centre may then replace.
        for (SLAB& s : c) {
            if (s.material == MAT_NONE) {
                s = slab;
                return;
            }
        }
        if (slab.edge_d > 0) return;
    }
    // A later item replaces what it overlaps, as in the maps.
    for (SLAB& s : c) {
        if (s.material != MAT_NONE && s.z0 < slab.z1 && slab.z0 < s.z1) {
            s = slab;
            return;
        }
    }
    for (SLAB& s : c) {
        if (s.material == MAT_NONE) {
            s = slab;
            return;
        }
    }
    c[N - 1] = slab;
}

void put_slab(SCENE& scene, int cx, int cy, const SLAB& slab) { add_slab(scene.cell(cx, cy), slab); }

void remove_playfield(SCENE& scene, int cx, int cy) {
    for (SLAB& s : scene.cell(cx, cy)) {
        if (s.material == MAT_PLAYFIELD) s = SLAB{-40.0f, -30.0f, MAT_HOLE};
    }
}

double surface_height(const Item& item, double x, double y) {
    if (!item.gradient) return item.code > 0 ? (item.code - 1) * 78.0 / 255.0 : 0.0;
    const double ax = item.axis1.x - item.axis0.x, ay = item.axis1.y - item.axis0.y;
    const double len2 = ax * ax + ay * ay;
    const double t = len2 > 0 ? std::clamp(((x - item.axis0.x) * ax + (y - item.axis0.y) * ay) / len2, 0.0, 1.0) : 0.0;
    return item.h0 + (item.h1 - item.h0) * t;
}

bool name_has(const Item& item, const char* word) { return item.name.find(word) != std::string::npos; }

// Lays the ramps' floors under their rails: clear plastic that keeps its distance from the
// nearest rail for its prints (a wireform has none). A floor never
// replaces a rail; it replaces what else it overlaps, as the ramps' floors did in the maps.
template <typename FLOOR>
void lay_ramp_floors(SCENE& scene, const std::vector<FLOOR>& floors) {
    const std::size_t n = scene.cells.size();
    // Distance from the nearest rail, in cells (a two-pass chamfer: 1 across, 1.4 diagonally).
    std::vector<float> dist(n, 1e9f);
    for (std::size_t i = 0; i < n; ++i)
        for (const SLAB& s : scene.cells[i])
            if (s.material != MAT_NONE && (s.tint & TINT_RAIL) != 0) dist[i] = 0.0f;
    auto relax = [&](int cx, int cy, int dx, int dy, float w) {
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= SCENE::NX || y >= SCENE::NY) return;
        float& here = dist[std::size_t(cy) * SCENE::NX + cx];
        here = std::min(here, dist[std::size_t(y) * SCENE::NX + x] + w);
    };
    for (int cy = 0; cy < SCENE::NY; ++cy)
        for (int cx = 0; cx < SCENE::NX; ++cx) {
            relax(cx, cy, -1, 0, 1.0f), relax(cx, cy, 0, -1, 1.0f);
            relax(cx, cy, -1, -1, 1.4142f), relax(cx, cy, 1, -1, 1.4142f);
        }
    for (int cy = SCENE::NY - 1; cy >= 0; --cy)
        for (int cx = SCENE::NX - 1; cx >= 0; --cx) {
            relax(cx, cy, 1, 0, 1.0f), relax(cx, cy, 0, 1, 1.0f);
            relax(cx, cy, 1, 1, 1.4142f), relax(cx, cy, -1, 1, 1.4142f);
        }
    for (const FLOOR& f : floors) {
        const RAMP& ramp = scene.ramps[std::size_t(f.ramp)];
        // A wireform has no floor: its wires are round wires of their own.
        if (ramp.wire) continue;
        const double from_rail = dist[f.cell] / SCENE::CELLS_PER_PIXEL;
        SLAB slab{f.h - 1.4f, f.h, MAT_RAMP, 0xFF, decal_tint(std::size_t(f.ramp))};
        slab.spare = std::uint8_t(std::min(255.0, std::floor(from_rail * 4.0)));
        set_edge(slab, f.edge);
        bool on_rail = false;
        for (const SLAB& s : scene.cells[f.cell])
            on_rail = on_rail || (s.material != MAT_NONE && (s.tint & TINT_RAIL) != 0 && s.z0 < slab.z1 && slab.z0 < s.z1);
        if (on_rail) continue;
        add_slab(scene.cells[f.cell], slab);
    }
}

// The height of the middle of a slingshot's rubber band.
constexpr double SLING_RUBBER_Z = 4.6;

// Gathers slabs per cell into one frame of a moving part.
struct PART_FRAME_BUILDER {
    std::vector<std::tuple<int, int, SLAB>> slabs;
    void add(const Shape& shape, SLAB slab, double half_width = 0, double grow = 0) {
        for_cells_edged(
            shape, half_width,
            [&](int cx, int cy, double, double, const EDGE& e) {
                SLAB part = slab;
                set_edge(part, e);
                slabs.emplace_back(cx, cy, part);
            },
            grow);
    }
    template <typename F>
    void add_fn(const Shape& shape, double half_width, F&& slab_at) {
        for_cells(shape, half_width, [&](int cx, int cy, double x, double y) {
            const SLAB slab = slab_at(x, y);
            if (slab.material != MAT_NONE) slabs.emplace_back(cx, cy, slab);
        });
    }
    std::vector<WIRE> wires;
    void add_wire(VEC3 a, VEC3 b, double radius, std::uint8_t material = MAT_METAL) {
        wires.push_back(WIRE{a, b, float(radius), material, TINT_WIRE});
    }
    MOVING_PART_FRAME finish() const {
        MOVING_PART_FRAME f;
        if (slabs.empty() && wires.empty()) return f;
        int x0 = SCENE::NX, y0 = SCENE::NY, x1 = -1, y1 = -1;
        for (const auto& [cx, cy, slab] : slabs) {
            x0 = std::min(x0, cx), y0 = std::min(y0, cy), x1 = std::max(x1, cx), y1 = std::max(y1, cy);
        }
        // The window holds the wires too.
        const double k = SCENE::CELLS_PER_PIXEL;
        for (const WIRE& w : wires) {
            for (const VEC3& p : {w.a, w.b}) {
                x0 = std::min(x0, int(std::floor((p.x - w.radius - SCENE::X0) * k)));
                y0 = std::min(y0, int(std::floor((p.y - w.radius - SCENE::Y0) * k)));
                x1 = std::max(x1, int(std::floor((p.x + w.radius - SCENE::X0) * k)));
                y1 = std::max(y1, int(std::floor((p.y + w.radius - SCENE::Y0) * k)));
            }
        }
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, SCENE::NX - 1), y1 = std::min(y1, SCENE::NY - 1);
        f.wires = wires;
        f.cx0 = x0, f.cy0 = y0, f.nx = x1 - x0 + 1, f.ny = y1 - y0 + 1;
        f.cells.assign(std::size_t(f.nx) * f.ny, {});
        for (const auto& [cx, cy, slab] : slabs) {
            add_slab(f.cells[std::size_t(cy - y0) * f.nx + (cx - x0)], slab);
        }
        return f;
    }
};

// A post: a chromed post in a black rubber ring, both round to the cells' parts.
void add_post(SCENE& scene, double x, double y, double post_radius, double ring_radius, float height) {
    Shape ring;
    ring.kind = Shape::CIRCLE;
    ring.points = {{x, y}};
    ring.radius = ring_radius;
    Shape post = ring;
    post.radius = post_radius;
    for_cells_edged(ring, 0, [&](int cx, int cy, double px, double py, const EDGE& e) {
        SLAB rubber{2.0f, 7.5f, MAT_RUBBER};
        set_edge(rubber, e);
        put_slab(scene, cx, cy, rubber);
        const EDGE inner = outline_edge(post, 0, px, py);
        if (inner.d > EDGE_OUTSIDE) return;
        SLAB metal{0.0f, height, MAT_POST};
        set_edge(metal, inner);
        put_slab(scene, cx, cy, metal);
    });
}

// The height of a ramp's surface beside a wall at a cell: the mean of the highest surface's heights
// round it, so that a rail rises smoothly with its ramp.
float rail_height(const std::vector<float>& heights, int cx, int cy) {
    const int reach = 4 * SCENE::CELLS_PER_PIXEL;
    float top = -1.0f;
    for (int dy = -reach; dy <= reach; dy += 2) {
        for (int dx = -reach; dx <= reach; dx += 2) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= SCENE::NX || y >= SCENE::NY) continue;
            top = std::max(top, heights[std::size_t(y) * SCENE::NX + x]);
        }
    }
    double sum = 0;
    int count = 0;
    for (int dy = -reach; dy <= reach && top >= 0; dy += 2) {
        for (int dx = -reach; dx <= reach; dx += 2) {
            const int x = cx + dx, y = cy + dy;
            if (x < 0 || y < 0 || x >= SCENE::NX || y >= SCENE::NY) continue;
            const float here = heights[std::size_t(y) * SCENE::NX + x];
            if (here >= 0 && here > top - 3.0f) sum += here, ++count;
        }
    }
    return count > 0 ? float(sum / count) : 0.0f;
}

float rail_height_at(const std::vector<float>& heights, double x, double y) {
    const int cx = std::clamp(int((x - SCENE::X0) * SCENE::CELLS_PER_PIXEL), 0, SCENE::NX - 1);
    const int cy = std::clamp(int((y - SCENE::Y0) * SCENE::CELLS_PER_PIXEL), 0, SCENE::NY - 1);
    return rail_height(heights, cx, cy);
}

// A wall's middle line as points at most `step` px apart (its corners among them), each with the
// surface's height beside it, smoothed along the way, and its length from the start.
struct RAIL_POINT {
    double x, y, h, along;
};
std::vector<RAIL_POINT> rail_points(const Shape& s, const std::vector<float>& heights, double step) {
    std::vector<tablec::Point> points;
    if (s.kind == Shape::ARC) {
        const double sweep = arc_sweep(s);
        const int n = std::max(2, int(std::ceil(sweep * M_PI / 180.0 * s.radius / step)));
        for (int i = 0; i <= n; ++i) {
            const double a = (s.start_deg + sweep * i / n) * M_PI / 180.0;
            points.push_back({s.points[0].x + s.radius * std::cos(a), s.points[0].y + s.radius * std::sin(a)});
        }
    } else {
        for (std::size_t i = 0; i + 1 < s.points.size(); ++i) {
            const tablec::Point a = s.points[i], b = s.points[i + 1];
            const int n = std::max(1, int(std::ceil(std::hypot(b.x - a.x, b.y - a.y) / step)));
            for (int j = 0; j < n; ++j) points.push_back({a.x + (b.x - a.x) * j / n, a.y + (b.y - a.y) * j / n});
        }
        if (!s.points.empty()) points.push_back(s.points.back());
    }
    std::vector<RAIL_POINT> out;
    double along = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) along += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        out.push_back({points[i].x, points[i].y, rail_height_at(heights, points[i].x, points[i].y), along});
    }
    // The cells' heights step; a wire follows their mean over a few points.
    std::vector<double> smooth(out.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        double sum = 0;
        int n = 0;
        for (int d = -3; d <= 3; ++d) {
            const long j = long(i) + d;
            if (j < 0 || j >= long(out.size())) continue;
            sum += out[std::size_t(j)].h;
            ++n;
        }
        smooth[i] = sum / n;
    }
    for (std::size_t i = 0; i < out.size(); ++i) out[i].h = smooth[i];
    return out;
}

// The point of a rail's line at a length along it.
RAIL_POINT rail_at(const std::vector<RAIL_POINT>& rail, double along) {
    for (std::size_t i = 1; i < rail.size(); ++i) {
        if (rail[i].along < along) continue;
        const RAIL_POINT& a = rail[i - 1];
        const RAIL_POINT& b = rail[i];
        const double t = b.along > a.along ? (along - a.along) / (b.along - a.along) : 0.0;
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.h + (b.h - a.h) * t, along};
    }
    return rail.back();
}

void add_wire(SCENE& scene, VEC3 a, VEC3 b, double radius, std::uint8_t material = MAT_METAL, std::uint16_t tint = 0) {
    scene.wires.push_back(WIRE{a, b, float(radius), material, std::uint16_t(TINT_WIRE | tint)});
}

// A wire along a rail's points, at a height above the surface.
void add_rail_wire(SCENE& scene, const std::vector<RAIL_POINT>& rail, double above, double radius, std::uint16_t tint = 0) {
    for (std::size_t i = 0; i + 1 < rail.size(); ++i)
        add_wire(scene, {rail[i].x, rail[i].y, rail[i].h + above}, {rail[i + 1].x, rail[i + 1].y, rail[i + 1].h + above}, radius,
                 MAT_METAL, tint);
}

// A clear ramp's side: a chromed wire rail above its plastic wall, on short posts.
void add_ramp_rail(SCENE& scene, const Item& item, const std::vector<float>& heights) {
    const std::vector<RAIL_POINT> rail = rail_points(item.shape, heights, 1.5);
    if (rail.size() < 2) return;
    add_rail_wire(scene, rail, RAMP_RAIL_HEIGHT, 0.75, TINT_RAIL);
    for (double along = 10.0; along < rail.back().along; along += 14.0) {
        const RAIL_POINT p = rail_at(rail, along);
        add_wire(scene, {p.x, p.y, p.h + 5.6}, {p.x, p.y, p.h + RAMP_RAIL_HEIGHT}, 0.5);
    }
}

// A wireform's side: two chromed wires along it and, a little way in, a bottom wire the ball rolls
// on; from one side of each pair, a hoop across under the way every so often, up to the other
// side's wires. The other side is the nearest other wireform wall straight across.
void add_wireform_wires(SCENE& scene, const Item& item, const std::vector<float>& heights,
                        const std::vector<const Item*>& walls) {
    const std::vector<RAIL_POINT> rail = rail_points(item.shape, heights, 1.5);
    if (rail.size() < 2) return;
    constexpr double SIDE_LOW = 3.2, SIDE_HIGH = 8.0, BOTTOM_IN = 5.2, BOTTOM = -0.7;
    add_rail_wire(scene, rail, SIDE_LOW, 0.62);
    add_rail_wire(scene, rail, SIDE_HIGH, 0.62);
    // Per point: the inward direction and the way's width, or none where the other side is open.
    auto across = [&](const RAIL_POINT& p, double tx, double ty, double* nx, double* ny, double* width) {
        for (double side : {1.0, -1.0}) {
            const double ux = -ty * side, uy = tx * side;
            for (double s = 12.0; s <= 28.0; s += 0.5) {
                const double x = p.x + ux * s, y = p.y + uy * s;
                for (const Item* other : walls) {
                    if (other == &item || curve_distance(other->shape, x, y) > 0.8) continue;
                    *nx = ux, *ny = uy, *width = s;
                    return true;
                }
            }
        }
        return false;
    };
    auto tangent = [&](std::size_t i, double* tx, double* ty) {
        const RAIL_POINT& a = rail[i > 0 ? i - 1 : 0];
        const RAIL_POINT& b = rail[std::min(i + 1, rail.size() - 1)];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        *tx = l > 0 ? (b.x - a.x) / l : 1.0, *ty = l > 0 ? (b.y - a.y) / l : 0.0;
    };
    std::vector<std::array<double, 3>> bottom;  // per point: where the bottom wire runs, or none
    std::vector<bool> has_bottom(rail.size(), false);
    for (std::size_t i = 0; i < rail.size(); ++i) {
        double tx, ty, nx = 0, ny = 0, width = 0;
        tangent(i, &tx, &ty);
        has_bottom[i] = across(rail[i], tx, ty, &nx, &ny, &width);
        bottom.push_back({rail[i].x + nx * BOTTOM_IN, rail[i].y + ny * BOTTOM_IN, rail[i].h + BOTTOM});
    }
    for (std::size_t i = 0; i + 1 < rail.size(); ++i) {
        if (!has_bottom[i] || !has_bottom[i + 1]) continue;
        add_wire(scene, {bottom[i][0], bottom[i][1], bottom[i][2]}, {bottom[i + 1][0], bottom[i + 1][1], bottom[i + 1][2]}, 0.6);
    }
    if (item.name.find("right") == std::string::npos && item.name.find("outer") == std::string::npos) return;
    for (double along = 8.0; along < rail.back().along; along += 40.0) {
        const RAIL_POINT p = rail_at(rail, along);
        std::size_t i = 0;
        while (i + 1 < rail.size() && rail[i].along < along) ++i;
        double tx, ty, nx = 0, ny = 0, width = 0;
        tangent(i, &tx, &ty);
        if (!across(p, tx, ty, &nx, &ny, &width)) continue;
        const double qx = p.x + nx * width, qy = p.y + ny * width;
        const double hq = rail_height_at(heights, qx - nx * 2.0, qy - ny * 2.0);
        const VEC3 u{nx, ny, 0};
        const VEC3 pp{p.x, p.y, 0}, qq{qx, qy, 0};
        const VEC3 hoop[6] = {pp + VEC3{0, 0, p.h + SIDE_HIGH}, pp + VEC3{0, 0, p.h + 0.6},
                              pp + u * 2.2 + VEC3{0, 0, p.h - 1.9}, qq - u * 2.2 + VEC3{0, 0, hq - 1.9},
                              qq + VEC3{0, 0, hq + 0.6}, qq + VEC3{0, 0, hq + SIDE_HIGH}};
        for (int k = 0; k + 1 < 6; ++k) add_wire(scene, hoop[k], hoop[k + 1], 0.5);
    }
}

// A slingshot's rubber ring: a round black band stretched round its posts, a little inside its
// outline, under its plastic; not along the side the kicker moves, whose rubber has pictures of
// its own.
void add_sling_rubber(SCENE& scene, const Shape& body, const std::vector<const Item*>& kicked) {
    constexpr double INSET = 0.6, RADIUS = 1.6;
    if (body.kind == Shape::CIRCLE) {
        const int n = 32;
        const double r = body.radius - INSET;
        for (int i = 0; i < n; ++i) {
            const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
            add_wire(scene, {body.points[0].x + r * std::cos(a0), body.points[0].y + r * std::sin(a0), SLING_RUBBER_Z},
                     {body.points[0].x + r * std::cos(a1), body.points[0].y + r * std::sin(a1), SLING_RUBBER_Z}, RADIUS,
                     MAT_RUBBER);
        }
        return;
    }
    const std::vector<tablec::Point>& v = body.points;
    const std::size_t n = v.size();
    if (n < 3) return;
    // Each side's inward direction, and each corner's point a little inside on both sides' lines.
    std::vector<VEC3> inward(n);
    for (std::size_t i = 0; i < n; ++i) {
        const tablec::Point a = v[i], b = v[(i + 1) % n];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        VEC3 u = l > 0 ? VEC3{-(b.y - a.y) / l, (b.x - a.x) / l, 0} : VEC3{};
        if (!solid_contains(body, (a.x + b.x) * 0.5 + u.x * 0.5, (a.y + b.y) * 0.5 + u.y * 0.5)) u = u * -1.0;
        inward[i] = u;
    }
    std::vector<VEC3> corner(n);
    for (std::size_t i = 0; i < n; ++i) {
        const VEC3 n1 = inward[(i + n - 1) % n], n2 = inward[i];
        const double k = std::min(INSET / std::max(0.2, 1.0 + dot(n1, n2)), 3.0);
        corner[i] = VEC3{v[i].x, v[i].y, SLING_RUBBER_Z} + (n1 + n2) * k;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const tablec::Point a = v[i], b = v[(i + 1) % n];
        bool by_kicker = false;
        for (const Item* k : kicked)
            by_kicker = by_kicker || (curve_distance(k->shape, a.x, a.y) < 4.0 && curve_distance(k->shape, b.x, b.y) < 4.0);
        if (!by_kicker) add_wire(scene, corner[i], corner[(i + 1) % n], RADIUS, MAT_RUBBER);
    }
}

// A jet bumper round its skirt's circle: a dark base plate, the white body that carries the
// lamp, the chromed ring round the body (pulled down when fired) and the coloured cap over it.
void add_jet(SCENE& scene, PART_FRAME_BUILDER& b, const Shape& skirt, std::uint8_t lamp, double fired) {
    Shape base = skirt, body = skirt, ring = skirt, cap = skirt;
    base.radius += 5.0;
    body.radius -= 1.0;
    ring.kind = Shape::ARC;
    ring.radius -= 0.1;
    ring.start_deg = 0.0, ring.end_deg = 360.0;
    cap.radius += 3.0;
    const float ring_z = float(6.5 - 4.5 * fired);
    b.add(base, SLAB{0.0f, 1.4f, MAT_JET_BODY, 0xFF, TINT_JET_BASE});
    b.add(body, SLAB{0.0f, 11.0f, MAT_JET_BODY, lamp});
    b.add(ring, SLAB{ring_z - 1.6f, ring_z, MAT_METAL}, 0.9);
    // Its cap's print: the same decal for every frame.
    std::size_t decal = 0;
    while (decal < scene.decals.size() && !(scene.decals[decal].kind == DECAL::STAR && scene.decals[decal].x == cap.points[0].x &&
                                          scene.decals[decal].y == cap.points[0].y))
        ++decal;
    if (decal == scene.decals.size()) {
        DECAL star;
        star.kind = DECAL::STAR;
        star.x = cap.points[0].x, star.y = cap.points[0].y, star.size = cap.radius;
        scene.decals.push_back(star);
    }
    b.add(cap, SLAB{11.0f, 16.0f, MAT_JET_CAP, lamp, decal_tint(decal)});
}

// Patches 2, 3 and 4: the bottom, left and right jets, their object types and lamps.
constexpr int k_jet_types[3] = {4, 2, 3};
constexpr std::uint8_t k_jet_lamps[3] = {49, 47, 48};
bool part_type_hides_base(int type) { return type == 3; }

bool same_shape(const Shape& a, const Shape& b) {
    if (a.kind != b.kind || a.points.size() != b.points.size() || a.radius != b.radius) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i)
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    return true;
}

Shape line_shape(double x0, double y0, double x1, double y1) {
    Shape s;
    s.kind = Shape::LINE;
    s.points = {{x0, y0}, {x1, y1}};
    return s;
}
Shape circle_shape(double x, double y, double r) {
    Shape s;
    s.kind = Shape::CIRCLE;
    s.points = {{x, y}};
    s.radius = r;
    return s;
}
Shape rect_shape(double x0, double y0, double x1, double y1) {
    Shape s;
    s.kind = Shape::RECT;
    s.points = {{x0, y0}, {x1, y1}};
    return s;
}

// A flap hung across x from an axle (x0..x1 at y, height axle), turned by an angle (0 hanging
// down, positive swinging its free edge towards +y): per row of cells the heights it spans.
void add_flap(PART_FRAME_BUILDER& b, double x0, double x1, double y, double axle, double length, double angle,
              double thickness, SLAB look) {
    const int k = SCENE::CELLS_PER_PIXEL;
    std::vector<std::pair<int, std::pair<double, double>>> rows;
    for (double s = 0; s <= length; s += 0.05) {
        const double yy = y + s * std::sin(angle), z = axle - s * std::cos(angle);
        const int cy = int(std::floor((yy - SCENE::Y0) * k));
        auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == cy; });
        if (row == rows.end()) rows.push_back({cy, {z, z}});
        else row->second = {std::min(row->second.first, z), std::max(row->second.second, z)};
    }
    for (const auto& [cy, span] : rows) {
        if (cy < 0 || cy >= SCENE::NY) continue;
        for (int cx = int(std::ceil((x0 - SCENE::X0) * k)); cx < int(std::floor((x1 - SCENE::X0) * k)); ++cx) {
            if (cx < 0 || cx >= SCENE::NX) continue;
            SLAB slab = look;
            slab.z0 = float(span.first - thickness);
            slab.z1 = float(span.second + thickness);
            b.slabs.emplace_back(cx, cy, slab);
        }
    }
}

// The centre of the layout's switch zone nearest a point (within reach), or the point itself.
tablec::Point nearest_zone(const tablec::Layout& layout, double x, double y, double reach, std::string* name) {
    tablec::Point best{x, y};
    double best_d = reach;
    for (const Item& item : layout.items) {
        if (item.map != tablec::ZONE || item.is_wall || item.shape.points.empty()) continue;
        double b[4];
        bounds_of(item.shape, 0, b);
        const double cx = (b[0] + b[2]) * 0.5, cy = (b[1] + b[3]) * 0.5;
        const double d = std::hypot(cx - x, cy - y);
        if (d < best_d) {
            best_d = d;
            best = {cx, cy};
            if (name != nullptr) *name = item.name;
        }
    }
    return best;
}

// A standing target stands at its own switch's zone (the W, A, R and P targets, in the object
// table's order), wherever the layout puts it; the nearest zone otherwise.
tablec::Point standing_target_zone(const tablec::Layout& layout, const std::string& prefix, double x, double y) {
    static const int k_zones[] = {11, 13, 15, 17};
    const std::size_t at = prefix.rfind('_');
    const int number = at == std::string::npos ? 0 : std::atoi(prefix.c_str() + at + 1);
    if (number >= 1 && number <= 4) {
        tablec::Point best{x, y};
        double best_d = 1e9;
        for (const Item& item : layout.items) {
            if (item.map != tablec::ZONE || item.is_wall || item.level != 0 || item.shape.points.empty() ||
                item.code != 128 + k_zones[number - 1])
                continue;
            double b[4];
            bounds_of(item.shape, 0, b);
            const double cx = (b[0] + b[2]) * 0.5, cy = (b[1] + b[3]) * 0.5;
            const double d = std::hypot(cx - x, cy - y);
            if (d < best_d) best_d = d, best = {cx, cy};
        }
        if (best_d < 1e9) return best;
    }
    return nearest_zone(layout, x, y, 60.0, nullptr);
}

// The jet lanes' rollover wires lie under the crystal chamber's clear floor, where its dividers hide
// their reference points from the high camera: they are laid this much nearer the jets (pixels down
// the table), where every camera that shows them sees them through the floor.
struct WIRE_SHIFT {
    const char* object;
    double down;
};
constexpr WIRE_SHIFT k_wire_shifts[] = {{"vorlaskin_switches_switch_jet_01", 12.0}, {"vorlaskin_switches_switch_jet_02", 6.0}};

// The parts the layout gives no moving geometry for, placed at the object table's reference points
// (or the layout's switch zone nearest them): rollover wires, standing targets, gates, the locks'
// pins, the crystal, the scoop's lip, the spirit level and the magnet's arm; and the diverters and
// time-zone gates whose patches move.
void add_more_parts(const tablec::Layout& layout, SCENE& scene, std::vector<int>& taken) {
    auto frames_of = [&](int patch) -> const std::vector<std::vector<Item>>* {
        if (patch >= tablec::PATCHES || !layout.patches[patch].used) return nullptr;
        return &layout.patches[patch].frames;
    };
    auto has_type = [&](int type) {
        for (const MOVING_PART& p : scene.moving_parts)
            if (p.type == type) return true;
        return false;
    };
    auto place = [](const MOVING_OBJECT& o) { return to_pixels({o.x, o.y, o.z}); };
    const SLAB wire{0, 0, MAT_METAL};
    for (const MOVING_OBJECT& object : moving_objects) {
        if (has_type(object.type)) continue;
        const VEC3 at = place(object);
        const std::string prefix = object.lights.prefix;
        MOVING_PART part;
        part.type = object.type;
        if (prefix.find("_switches_switch_lock") != std::string::npos) {
            // The lock tube's ball switches: a lever in the tube's wall, pushed in by a ball.
            part.z_low = float(at.z - 3), part.z_high = float(at.z + 3);
            part.z_low = 0.0f;
            for (double push : {0.0, 1.5}) {
                PART_FRAME_BUILDER b;
                b.add(rect_shape(at.x + push - 0.5, at.y - 2.0, at.x + push + 1.0, at.y + 2.0),
                      SLAB{float(at.z - 1.5), float(at.z + 1.5), MAT_METAL});
                // The bracket it hangs on, down to the playfield.
                b.add(circle_shape(at.x + 2.5, at.y + 2.5, 0.7), SLAB{0.0f, float(at.z + 1.5), MAT_METAL});
                part.frames.push_back(b.finish());
            }
        } else if (prefix.find("_switches_") != std::string::npos) {
            // A rollover wire along the lane, arched above the surface at rest, pressed flat.
            std::string zone;
            tablec::Point c = nearest_zone(layout, at.x, at.y, 14.0, &zone);
            for (const WIRE_SHIFT& shift : k_wire_shifts)
                if (prefix == shift.object) c.y -= shift.down;
            const double base = std::max(0.0, at.z);
            const double half = 5.0;
            if (base < 0.5) {
                // On the playfield it sits in a slot a little longer and wider than its loop
                // (two lanes' switches share one).
                SLOT slot{c.x, c.y - half + 0.3, c.x, c.y + half - 0.3};
                slot.types[0] = object.type;
                bool shared = false;
                for (SLOT& other : scene.slots) {
                    if (std::fabs(other.x0 - slot.x0) < 0.5 && std::fabs(other.y0 - slot.y0) < 0.5) {
                        other.types[1] = object.type;
                        shared = true;
                    }
                }
                if (!shared) scene.slots.push_back(slot);
            }
            part.z_low = float(base - 0.5), part.z_high = float(base + 4.5);
            for (double rise : {3.6, 0.5}) {
                // A loop of round wire: up out of its slot in an arch and down again, closed at the far end.
                PART_FRAME_BUILDER b;
                constexpr int STEPS = 12;
                auto at = [&](double side, int i) {
                    const double s = double(i) / STEPS;
                    return VEC3{c.x + side, c.y - half + 2 * half * s, base + rise * std::sin(M_PI * s)};
                };
                for (double side : {-1.2, 1.2})
                    for (int i = 0; i < STEPS; ++i) b.add_wire(at(side, i), at(side, i + 1), 0.42);
                b.add_wire(at(-1.2, STEPS), at(1.2, STEPS), 0.42);
                part.frames.push_back(b.finish());
            }
        } else if (prefix.find("_hit_targets_") != std::string::npos) {
            // A standing target's face towards the player, knocked back a little when hit.
            const tablec::Point c = standing_target_zone(layout, prefix, at.x, at.y);
            const double front = c.y + 3.5;  // the zone lies in front of the face
            part.z_low = 0.0f, part.z_high = 12.0f;
            DECAL bullseye;
            bullseye.kind = DECAL::BULLSEYE;
            bullseye.x = c.x, bullseye.y = front, bullseye.nx = 0, bullseye.ny = -1, bullseye.size = 5.5, bullseye.z = 6.5;
            scene.decals.push_back(bullseye);
            const std::uint16_t look = std::uint16_t(2 | decal_tint(scene.decals.size() - 1));
            for (double back : {0.0, 1.2}) {
                PART_FRAME_BUILDER b;
                b.add(rect_shape(c.x - 5.5, front + back, c.x + 5.5, front + back + 1.5), SLAB{1.0f, 12.0f, MAT_TARGET, 0xFF, look});
                b.add(rect_shape(c.x - 1.0, front + back + 1.5, c.x + 1.0, front + 3.5), SLAB{0.0f, 6.0f, MAT_METAL});
                part.frames.push_back(b.finish());
            }
        } else if (prefix.find("_gates_") != std::string::npos) {
            // A wire gate hung across the lane: hanging straight down at rest, swung up the lane
            // as far as the machine's position takes it (a ball passing presses it, and it falls back).
            const bool launch = prefix.find("launch") != std::string::npos;
            const double y = launch ? 140.0 : 226.0, x0 = launch ? 281.0 : 51.0, x1 = launch ? 299.0 : 69.0;
            const double axle = 13.0, length = 10.0;
            part.z_low = float(axle - length - 1), part.z_high = float(axle + length + 1);
            constexpr int frames = 9;
            for (int f = 0; f < frames; ++f) {
                const double angle = double(f) / (frames - 1) * 80.0 * M_PI / 180.0;
                PART_FRAME_BUILDER b;
                add_flap(b, x0, x1, y, axle, length, angle, 0.35, wire);
                b.add(line_shape(x0, y, x1, y), SLAB{float(axle - 0.6), float(axle + 0.6), MAT_METAL}, 0.6);
                part.frames.push_back(b.finish());
            }
        } else if (prefix.find("_diverter_lock_") != std::string::npos) {
            // The lock tube's release pins: out (holding) at rest, pulled back when fired. The
            // machine gives their coils' travel inverted: pulled back first, holding last.
            part.z_low = 0.0f, part.z_high = float(at.z + 2);
            part.rest_frame = 1;
            for (double out : {2.5, 0.0}) {
                PART_FRAME_BUILDER b;
                b.add(circle_shape(at.x + 2.5 - out, at.y, 1.1), SLAB{float(at.z - 1.1), float(at.z + 1.1), MAT_POST});
                // The coil's bracket, down to the playfield.
                b.add(circle_shape(at.x + 4.5, at.y, 0.8), SLAB{0.0f, float(at.z + 1.1), MAT_METAL});
                part.frames.push_back(b.finish());
            }
        } else if (prefix == "vorlaskin_crystal") {
            // The crystal: a six-sided prism on the chamber's floor; the machine turns it through a
            // sixth of a turn between faces, and each sixth looks the same.
            const double cx = 153.0, cy = 478.0, r = 6.5, floor = 26.0, top = 42.0;
            part.z_low = float(floor), part.z_high = float(top + 3.0);
            constexpr int frames = 8;
            for (int f = 0; f < frames; ++f) {
                const double turn = f / double(frames) * M_PI / 3.0;
                PART_FRAME_BUILDER b;
                b.add_fn(circle_shape(cx, cy, r + 0.5), 0, [&](double x, double y) {
                    double a = std::atan2(y - cy, x - cx) - turn;
                    a = std::fmod(a + 8 * M_PI, M_PI / 3.0) - M_PI / 6.0;
                    const double edge = r * std::cos(M_PI / 6.0) / std::cos(a);
                    const double d = std::hypot(x - cx, y - cy);
                    if (d > edge) return SLAB{};
                    // A pointed top: higher towards the middle.
                    const double h = top + 3.0 * (1.0 - d / edge);
                    return SLAB{float(floor), float(h), MAT_CRYSTAL, 79};
                });
                part.frames.push_back(b.finish());
            }
        } else if (prefix == "vorlaskin_crystal_lip") {
            // The centre scoop's lip: a metal half ring behind the hole, pulled down to let the
            // kicked ball go up.
            part.z_low = 0.0f, part.z_high = 5.0f;
            for (double up : {4.0, 0.4}) {
                PART_FRAME_BUILDER b;
                Shape arc;
                arc.kind = Shape::ARC;
                arc.points = {{153.0, 464.0}};
                arc.radius = 11.0;
                arc.start_deg = 20.0, arc.end_deg = 160.0;
                b.add(arc, SLAB{0.0f, float(up), MAT_METAL}, 0.8);
                part.frames.push_back(b.finish());
            }
        } else if (prefix == "vorlaskin_spirit_level") {
            // The spirit level on the right apron: a dark glass tube whose bubble runs with the
            // table's forward nudge.
            const double x0 = 216.0, x1 = 246.0, y = 97.0, z = 7.0;
            part.z_low = float(z), part.z_high = float(z + 3.5);
            constexpr int frames = 9;
            part.rest_frame = frames / 2;  // the table level: the bubble in the middle
            for (int f = 0; f < frames; ++f) {
                const double bx = x0 + 3.0 + (x1 - x0 - 6.0) * (f + 0.5) / frames;
                PART_FRAME_BUILDER b;
                b.add(rect_shape(x0, y - 2.5, x1, y + 2.5), SLAB{float(z), float(z + 2.5), MAT_DMD_GLASS});
                b.add(circle_shape(bx, y, 1.8), SLAB{float(z), float(z + 3.0), MAT_JET_BODY});
                b.add(rect_shape(x0 - 1.0, y - 3.0, x0, y + 3.0), SLAB{float(z), float(z + 3.5), MAT_METAL});
                b.add(rect_shape(x1, y - 3.0, x1 + 1.0, y + 3.0), SLAB{float(z), float(z + 3.5), MAT_METAL});
                part.frames.push_back(b.finish());
            }
        } else if (prefix == "vorlaskin_arm") {
            // The magnet's arm: a bar from its pivot over the lock, with the magnet at its end; it
            // swings from over the magnetic lock (0 degrees, pointing up the table) to the lock
            // tube, its frames at the arm's curve of angles.
            const double px = 30.1, py = 264.5, z = 48.0, reach = 42.2;
            part.z_low = float(z - 1.5), part.z_high = float(z + 6.5);
            for (int f = 0; f < ARM_POSITION_CURVE_COUNT; ++f) {
                const double a = arm_position_curve[f] * M_PI / 180.0;
                const double dx = std::sin(a), dy = std::cos(a);
                PART_FRAME_BUILDER b;
                b.add(line_shape(px, py, px + dx * (reach - 3.0), py + dy * (reach - 3.0)),
                      SLAB{float(z + 2.0), float(z + 4.0), MAT_METAL}, 1.3);
                b.add(circle_shape(px, py, 3.0), SLAB{float(z + 1.5), float(z + 6.5), MAT_POST});
                b.add(circle_shape(px + dx * reach, py + dy * reach, 3.5), SLAB{float(z + 1.0), float(z + 5.5), MAT_JET_CAP});
                part.frames.push_back(b.finish());
            }
        } else {
            continue;
        }
        scene.moving_parts.push_back(std::move(part));
    }

    // Patches that move: the ramp's flap (lowered lifts a ball onto the middle ramp; the coil
    // lowers it, and the machine shows it raised at rest), the orbit's low diverter (pops up when
    // fired), and the time-zone gates (closed at rest, open while their release coil holds).
    struct PATCH_PART {
        int patch, type;
        bool rest_is_second_frame;
        float floor;
    };
    static const PATCH_PART patch_parts[] = {{6, 20, false, 0.0f},  {8, 14, true, 26.0f}, {9, 15, true, 26.0f},
                                             {11, 16, true, 26.0f}, {10, 17, true, 26.0f}};
    for (const PATCH_PART& pp : patch_parts) {
        const auto* frames = frames_of(pp.patch);
        if (frames == nullptr || frames->size() != 2 || has_type(pp.type)) continue;
        const std::vector<Item>* up = nullptr;
        for (const std::vector<Item>& f : *frames)
            if (!f.empty()) up = &f;
        if (up == nullptr) continue;
        MOVING_PART part;
        part.type = pp.type;
        part.z_low = pp.floor, part.z_high = pp.floor + 12.0f;
        for (int f = 0; f < 2; ++f) {
            const std::vector<Item>& shown = (*frames)[std::size_t(pp.rest_is_second_frame ? 1 - f : f)];
            PART_FRAME_BUILDER b;
            for (const Item& item : *up) {
                // A fixed wall the frame paints again over the part's reach stays in the table.
                if (!item.is_wall || !item.shape.is_curve() || name_has(item, "-kept")) continue;
                // Where the frame has no wall, the blade is down in the floor.
                const float top = shown.empty() ? pp.floor + 0.5f : pp.floor + (item.wall == tablec::WallKind::METAL ? 11.0f : 8.0f);
                b.add(item.shape, SLAB{pp.floor, top, MAT_METAL}, std::max(std::max(item.width, 1.6) * 0.5, 0.8));
            }
            part.frames.push_back(b.finish());
        }
        scene.moving_parts.push_back(std::move(part));
        taken.push_back(pp.patch);
    }
    if (const auto* frames = frames_of(5); frames != nullptr && frames->size() == 2 && !has_type(18)) {
        // The flap's plate over the middle orbit: frame 0 lowered (the coil on), frame 1 raised.
        MOVING_PART part;
        part.type = 18;
        part.rest_frame = 1;
        part.z_low = 0.0f, part.z_high = 12.0f;
        for (double lift : {0.0, 9.0}) {
            PART_FRAME_BUILDER b;
            b.add_fn(rect_shape(87.0, 484.0, 115.0, 502.0), 0, [&](double, double y) {
                const double h = lift + (y - 484.0) / 18.0 * 3.0;
                return SLAB{float(h), float(h + 0.8), MAT_METAL};
            });
            part.frames.push_back(b.finish());
        }
        scene.moving_parts.push_back(std::move(part));
    }
}

// A target's printed face: on the side of its outline that looks at its switch's zone.
std::size_t add_face_decal(const tablec::Layout& layout, SCENE& scene, const Shape& shape, DECAL::KIND kind, char letter) {
    std::vector<tablec::Point> corners = shape.points;
    if (shape.kind == Shape::RECT && corners.size() == 2)
        corners = {corners[0], {corners[1].x, corners[0].y}, corners[1], {corners[0].x, corners[1].y}};
    double b[4];
    bounds_of(shape, 0, b);
    const double cx = (b[0] + b[2]) * 0.5, cy = (b[1] + b[3]) * 0.5;
    const tablec::Point zone = nearest_zone(layout, cx, cy, 30.0, nullptr);
    double zx = zone.x - cx, zy = zone.y - cy;
    const double zl = std::hypot(zx, zy);
    if (zl > 1e-9) zx /= zl, zy /= zl;
    else zx = 0, zy = -1;  // no switch near: the face looks at the player
    DECAL decal;
    decal.kind = kind;
    decal.letter = letter;
    decal.z = 7.0;
    double best = -2.0;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const tablec::Point p = corners[i], q = corners[(i + 1) % corners.size()];
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len < 1e-9) continue;
        double nx = (q.y - p.y) / len, ny = -(q.x - p.x) / len;
        const double mx = (p.x + q.x) * 0.5, my = (p.y + q.y) * 0.5;
        if ((mx - cx) * nx + (my - cy) * ny < 0) nx = -nx, ny = -ny;
        const double facing = nx * zx + ny * zy;
        if (facing > best) {
            best = facing;
            decal.x = mx, decal.y = my, decal.nx = nx, decal.ny = ny, decal.size = len * 0.5;
        }
    }
    for (const tablec::Point& c : corners) decal.depth = std::max(decal.depth, (decal.x - c.x) * decal.nx + (decal.y - c.y) * decal.ny);
    scene.decals.push_back(decal);
    return scene.decals.size() - 1;
}

// The drop targets and the jets get frames of their own, so that the game can show them drop and
// fire. A patch that does not have the expected frames stays drawn into the table. Returns the
// patches taken out of the table.
std::vector<int> build_moving_parts(const tablec::Layout& layout, SCENE& scene) {
    std::vector<int> taken;
    auto frames_of = [&](int patch) -> const std::vector<std::vector<Item>>* {
        if (patch >= tablec::PATCHES || !layout.patches[patch].used) return nullptr;
        return &layout.patches[patch].frames;
    };
    // The drop-target banks: a patch's frame has a bit set per target down; the machine numbers
    // its targets in another order (bit 0, 1, 2 are targets 1, 0, 2 of the bank).
    static const int bank_types[2][3] = {{6, 5, 7}, {9, 8, 10}};
    for (int bank = 0; bank < 2; ++bank) {
        const auto* frames = frames_of(bank);
        if (frames == nullptr || frames->size() < 5) continue;
        std::vector<MOVING_PART> parts;
        for (int bit = 0; bit < 3; ++bit) {
            const std::vector<Item>& standing = (*frames)[0];
            const std::vector<Item>& one_down = (*frames)[std::size_t(1) << bit];
            const Item* target = nullptr;
            int gone = 0;
            for (const Item& item : standing) {
                bool kept = false;
                for (const Item& other : one_down) kept = kept || same_shape(item.shape, other.shape);
                if (!kept) target = &item, ++gone;
            }
            if (gone != 1 || !target->is_wall) break;
            MOVING_PART part;
            part.type = bank_types[bank][bit];
            part.z_low = 0.0f;
            part.z_high = 13.0f;
            PART_FRAME_BUILDER up, down;
            const char letter = target->name.empty() ? 0 : char(std::toupper(static_cast<unsigned char>(target->name.back())));
            const std::uint16_t look = std::uint16_t(bank | decal_tint(add_face_decal(layout, scene, target->shape, DECAL::LETTER, letter)));
            // The slot in the playfield it drops into, a little larger than the target.
            for (PART_FRAME_BUILDER* b : {&up, &down}) b->add(target->shape, SLAB{0.0f, 0.05f, MAT_HOLE}, 0, 0.6);
            up.add(target->shape, SLAB{0.0f, 13.0f, MAT_TARGET, 0xFF, look});
            // Down, only its top shows, nearly flush with the playfield.
            down.add(target->shape, SLAB{0.0f, 0.4f, MAT_TARGET, 0xFF, look});
            part.frames = {up.finish(), down.finish()};
            parts.push_back(std::move(part));
        }
        if (parts.size() != 3) continue;
        for (MOVING_PART& p : parts) scene.moving_parts.push_back(std::move(p));
        taken.push_back(bank);
    }
    // The jets: a body and a coloured cap carrying the jet's lamp; fired, the ring is pulled down.
    for (int jet = 0; jet < 3; ++jet) {
        const int patch = 2 + jet;
        const auto* frames = frames_of(patch);
        if (frames == nullptr || frames->empty() || (*frames)[0].size() != 1) continue;
        const Item& skirt = (*frames)[0][0];
        if (!skirt.is_wall || skirt.shape.kind != Shape::CIRCLE) continue;
        MOVING_PART part;
        part.type = k_jet_types[jet];
        part.z_low = 0.0f;
        part.z_high = 17.0f;
        for (double fired : {0.0, 1.0}) {
            PART_FRAME_BUILDER b;
            add_jet(scene, b, skirt.shape, k_jet_lamps[jet], fired);
            part.frames.push_back(b.finish());
        }
        // The game hides the right jet's own picture in the low and medium views (it draws only
        // its lights' companions there).
        part.stands_in_table = part_type_hides_base(k_jet_types[jet]);
        taken.push_back(patch);
        scene.moving_parts.push_back(std::move(part));
    }
    // The slingshots' rubbers: fired, the kicker pushes the middle out towards the ball's side.
    static const char* const sling_names[2] = {"left-sling", "right-sling"};
    for (int sling = 0; sling < 2; ++sling) {
        const Item* rubber = nullptr;
        for (const Item& item : layout.items)
            if (item.name == sling_names[sling] && item.is_wall && item.shape.kind == Shape::LINE && item.shape.points.size() == 2)
                rubber = &item;
        if (rubber == nullptr) continue;
        const double half_width = std::max(rubber->width, 1.6) * 0.5;
        const tablec::Point a = rubber->shape.points[0], b = rubber->shape.points[1];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        if (length < 1.0) continue;
        // The ball's side of the line: its left, or its right for walls felt on the right.
        const double side = rubber->side < 0 ? -1.0 : 1.0;
        const double nx = -(b.y - a.y) / length * side, ny = (b.x - a.x) / length * side;
        MOVING_PART part;
        part.type = sling;
        part.z_low = 0.0f;
        part.z_high = 8.0f;
        // The same round black band as the ring round the rest of the sling, pushed out in the middle.
        PART_FRAME_BUILDER rest, fired;
        const double radius = std::max(half_width, 1.6);
        const VEC3 from{a.x, a.y, SLING_RUBBER_Z}, to{b.x, b.y, SLING_RUBBER_Z};
        const VEC3 middle{(a.x + b.x) * 0.5 + nx * 3.0, (a.y + b.y) * 0.5 + ny * 3.0, SLING_RUBBER_Z};
        rest.add_wire(from, to, radius, MAT_RUBBER);
        fired.add_wire(from, middle, radius, MAT_RUBBER);
        fired.add_wire(middle, to, radius, MAT_RUBBER);
        part.frames = {rest.finish(), fired.finish()};
        scene.moving_parts.push_back(std::move(part));
        scene.own_picture_items.push_back(sling_names[sling]);
    }
    // The high diverter: a metal rail on the right ramp's top (height 20) that swings, fired, to
    // open the chute over the top scoop. Its coil's travel picks the frame: at rest, fired.
    if (const auto* frames = frames_of(7); frames != nullptr && frames->size() == 2) {
        MOVING_PART part;
        part.type = 19;
        part.z_low = 18.5f;
        part.z_high = 27.0f;
        bool drawn = true;
        for (const std::vector<Item>& frame : *frames) {
            PART_FRAME_BUILDER b;
            for (const Item& item : frame)
                if (item.is_wall && item.shape.is_curve())
                    b.add(item.shape, SLAB{18.5f, 27.0f, MAT_METAL}, std::max(std::max(item.width, 1.6) * 0.5, 1.0));
            drawn = drawn && !b.slabs.empty();
            part.frames.push_back(b.finish());
        }
        if (drawn) {
            scene.moving_parts.push_back(std::move(part));
            taken.push_back(7);
        }
    }
    // The spinner: a metal flap hung across the middle orbit on an axle along x, drawn at eight
    // angles of one turn; the machine's position (0..1 of a turn) picks the frame.
    for (const Item& item : layout.items) {
        if (item.name != "spinner" || item.shape.kind != Shape::RECT || item.shape.points.size() != 2) continue;
        const double x0 = std::min(item.shape.points[0].x, item.shape.points[1].x);
        const double x1 = std::max(item.shape.points[0].x, item.shape.points[1].x);
        const double yc = (item.shape.points[0].y + item.shape.points[1].y) * 0.5;
        if (x1 - x0 < 2.0) continue;
        const double axle = 16.0, length = 11.0, thickness = 0.5;
        const int k = SCENE::CELLS_PER_PIXEL;
        MOVING_PART part;
        part.type = 45;
        part.z_low = float(axle - length - thickness - 0.5);
        part.z_high = float(axle + length + thickness + 0.5);
        constexpr int frames = 8;
        for (int f = 0; f < frames; ++f) {
            const double angle = 2.0 * M_PI * f / frames;
            // Per row of cells, the heights the flap's edge-on section spans there.
            std::vector<std::pair<int, std::pair<double, double>>> rows;
            for (double s = 0; s <= length; s += 0.05) {
                const double y = yc + s * std::sin(angle), z = axle - s * std::cos(angle);
                const int cy = int(std::floor((y - SCENE::Y0) * k));
                auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == cy; });
                if (row == rows.end()) rows.push_back({cy, {z, z}});
                else row->second = {std::min(row->second.first, z), std::max(row->second.second, z)};
            }
            PART_FRAME_BUILDER b;
            for (const auto& [cy, span] : rows) {
                if (cy < 0 || cy >= SCENE::NY) continue;
                for (int cx = int(std::ceil((x0 - SCENE::X0) * k)); cx < int(std::floor((x1 - SCENE::X0) * k)); ++cx) {
                    if (cx < 0 || cx >= SCENE::NX) continue;
                    b.slabs.emplace_back(cx, cy, SLAB{float(span.first - thickness), float(span.second + thickness), MAT_METAL});
                }
            }
            part.frames.push_back(b.finish());
        }
        scene.moving_parts.push_back(std::move(part));
        break;
    }
    add_more_parts(layout, scene, taken);
    // What the game no longer draws with fewer moving objects stays in the table's picture at rest.
    for (MOVING_PART& part : scene.moving_parts)
        part.at_rest_in_table = !object_drawn_with_fewer_moving_objects(part.type) && part.rest_frame >= 0 &&
                                part.rest_frame < int(part.frames.size()) && part.frames[std::size_t(part.rest_frame)].nx > 0;
    return taken;
}

}  // namespace

void SCENE::bin_wires() {
    wire_bins.assign(std::size_t(WIRE_BINS_X) * WIRE_BINS_Y, {});
    wire_bin_top.assign(wire_bins.size(), -1e30f);
    for (std::size_t i = 0; i < wires.size(); ++i) {
        const WIRE& w = wires[i];
        const double r = w.radius;
        const int x0 = std::clamp(int(std::floor((std::min(w.a.x, w.b.x) - r - X0) / WIRE_BIN)), 0, WIRE_BINS_X - 1);
        const int x1 = std::clamp(int(std::floor((std::max(w.a.x, w.b.x) + r - X0) / WIRE_BIN)), 0, WIRE_BINS_X - 1);
        const int y0 = std::clamp(int(std::floor((std::min(w.a.y, w.b.y) - r - Y0) / WIRE_BIN)), 0, WIRE_BINS_Y - 1);
        const int y1 = std::clamp(int(std::floor((std::max(w.a.y, w.b.y) + r - Y0) / WIRE_BIN)), 0, WIRE_BINS_Y - 1);
        for (int by = y0; by <= y1; ++by) {
            for (int bx = x0; bx <= x1; ++bx) {
                const std::size_t b = std::size_t(by) * WIRE_BINS_X + bx;
                wire_bins[b].push_back(std::uint32_t(i));
                wire_bin_top[b] = std::max(wire_bin_top[b], float(std::max(w.a.z, w.b.z) + r));
            }
        }
    }
    part_bins.assign(wire_bins.size(), {});
    part_bin_top.assign(wire_bins.size(), -1e30f);
    const double k = CELLS_PER_PIXEL;
    for (std::size_t i = 0; i < moving_parts.size(); ++i) {
        const MOVING_PART& part = moving_parts[i];
        if (!part.at_rest_in_table) continue;
        const MOVING_PART_FRAME& f = part.frames[std::size_t(part.rest_frame)];
        // Its frame's window holds its wires too.
        const double fx0 = X0 + f.cx0 / k - 1.0, fx1 = X0 + (f.cx0 + f.nx) / k + 1.0;
        const double fy0 = Y0 + f.cy0 / k - 1.0, fy1 = Y0 + (f.cy0 + f.ny) / k + 1.0;
        const int x0 = std::clamp(int(std::floor((fx0 - X0) / WIRE_BIN)), 0, WIRE_BINS_X - 1);
        const int x1 = std::clamp(int(std::floor((fx1 - X0) / WIRE_BIN)), 0, WIRE_BINS_X - 1);
        const int y0 = std::clamp(int(std::floor((fy0 - Y0) / WIRE_BIN)), 0, WIRE_BINS_Y - 1);
        const int y1 = std::clamp(int(std::floor((fy1 - Y0) / WIRE_BIN)), 0, WIRE_BINS_Y - 1);
        for (int by = y0; by <= y1; ++by) {
            for (int bx = x0; bx <= x1; ++bx) {
                const std::size_t b = std::size_t(by) * WIRE_BINS_X + bx;
                part_bins[b].push_back(std::uint16_t(i));
                part_bin_top[b] = std::max(part_bin_top[b], part.z_high + 1.0f);
            }
        }
    }
}

bool SCENE::at_rest_in_table(const MOVING_PART& part) const {
    return part.at_rest_in_table && &part != without && (view < 0 || object_shown_in_view(part.type, view));
}

void SCENE::measure_blocks() {
    block_top.assign(std::size_t(BLOCKS_X) * BLOCKS_Y, -1e30f);
    for (int cy = 0; cy < NY; ++cy) {
        for (int cx = 0; cx < NX; ++cx) {
            float& top = block_top[std::size_t(cy / BLOCK) * BLOCKS_X + cx / BLOCK];
            for (const SLAB& s : cell(cx, cy))
                if (s.material != MAT_NONE) top = std::max(top, s.z1);
        }
    }
}

bool SLOT::shown_in_view(int view) const {
    for (int type : types)
        if (type >= 0 && object_shown_in_view(type, view)) return true;
    return false;
}

double SLOT::distance(double x, double y, double* ox, double* oy) const {
    const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    const double t = l2 > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / l2, 0.0, 1.0) : 0.0;
    const double ax = x - (x0 + dx * t), ay = y - (y0 + dy * t), r = std::hypot(ax, ay);
    if (ox != nullptr && oy != nullptr) {
        if (r > 1e-9) *ox = ax / r, *oy = ay / r;
        else *ox = 1, *oy = 0;
    }
    return r - half_width;
}

bool build_scene(const tablec::Layout& layout, const ARTWORK& art, SCENE& scene, std::string& error) {
    scene.art = art;
    scene.cells.assign(std::size_t(SCENE::NX) * SCENE::NY, {});
    const double k = SCENE::CELLS_PER_PIXEL;

    // The playfield's wood under everything.
    for (int cy = 0; cy < SCENE::NY; ++cy) {
        for (int cx = 0; cx < SCENE::NX; ++cx) {
            const double x = SCENE::X0 + (cx + 0.5) / k, y = SCENE::Y0 + (cy + 0.5) / k;
            if (x >= 0 && x <= 320 && y >= 0 && y <= 648) scene.cell(cx, cy)[0] = SLAB{-10.0f, 0.0f, MAT_PLAYFIELD};
        }
    }

    // Items in the layout's order, then every patch at its first frame, but for the moving parts
    // drawn on their own (shown in the table too, a dropped target would still stand there).
    scene.moving_parts.clear();
    scene.own_picture_items.clear();
    scene.decals.clear();
    scene.ramps.clear();
    scene.slots.clear();
    scene.wires.clear();
    const std::vector<int> own_pictures = build_moving_parts(layout, scene);
    std::vector<Item> items = layout.items;
    for (int patch = 0; patch < tablec::PATCHES; ++patch) {
        if (!layout.patches[patch].used || layout.patches[patch].frames.empty()) continue;
        if (std::find(own_pictures.begin(), own_pictures.end(), patch) != own_pictures.end()) continue;
        for (Item item : layout.patches[patch].frames[0]) {
            item.code = 1000 + patch;  // marks a patch item for the looks below
            items.push_back(item);
        }
    }

    // Surface heights per level for the ramps' rails.
    std::vector<float> level_height[tablec::LEVELS];
    for (auto& h : level_height) h.assign(scene.cells.size(), -1.0f);
    // The ramps' floors, laid once their rails stand (their prints follow the rails).
    struct FLOOR {
        std::size_t cell;
        float h;
        int ramp;
        EDGE edge;
    };
    std::vector<FLOOR> floors;

    // The wireform's sides, which find each other across its way.
    std::vector<const Item*> wireform_walls;
    for (const Item& item : items)
        if (item.is_wall && item.level != 0 && item.name.rfind("wireform", 0) == 0) wireform_walls.push_back(&item);

    for (const Item& item : items) {
        if (std::find(scene.own_picture_items.begin(), scene.own_picture_items.end(), item.name) != scene.own_picture_items.end())
            continue;
        // A wall painted again where a later item meets it is drawn once, by itself.
        if (name_has(item, "-kept")) continue;
        const bool patch_item = item.code >= 1000;
        const int patch = patch_item ? item.code - 1000 : -1;
        if (item.map == tablec::HEIGHT_MAP && !item.is_wall) {
            // Surfaces and holes.
            const bool is_hole = item.code == 0 && !item.gradient && item.level == 0;
            if (is_hole) {
                for_cells(item.shape, 0, [&](int cx, int cy, double, double) { remove_playfield(scene, cx, cy); });
                continue;
            }
            if (item.level == 0) continue;
            RAMP ramp;
            ramp.gradient = item.gradient && item.h1 > item.h0;
            ramp.x0 = item.axis0.x, ramp.y0 = item.axis0.y, ramp.x1 = item.axis1.x, ramp.y1 = item.axis1.y;
            ramp.h0 = item.h0, ramp.h1 = item.h1;
            ramp.wire = item.name.rfind("wireform", 0) == 0;
            ramp.print = int(scene.ramps.size() % 4);
            const int ramp_index = int(scene.ramps.size());
            scene.ramps.push_back(ramp);
            for_cells(item.shape, 0, [&](int cx, int cy, double x, double y) {
                const double h = surface_height(item, x, y);
                float& known = level_height[item.level][std::size_t(cy) * SCENE::NX + cx];
                known = std::max(known, float(h));
                if (h < 1.0) {
                    // A ramp's foot lies on the playfield under a metal entrance flap.
                    if (ramp.gradient && !ramp.wire) put_slab(scene, cx, cy, SLAB{0.0f, float(std::max(0.3, h)), MAT_METAL, 0xFF, TINT_FLAP});
                }
            });
            // The floor keeps its outline, so that its edge is a line rather than the cells' steps.
            for_cells_edged(item.shape, 0, [&](int cx, int cy, double x, double y, const EDGE& e) {
                const double h = surface_height(item, x, y);
                if (h >= 1.0) floors.push_back({std::size_t(cy) * SCENE::NX + cx, float(h), ramp_index, e});
            });
            continue;
        }
        if (!item.is_wall) continue;
        double half_width = std::max(item.width, 1.6) * 0.5;
        if (item.level == 0 || patch == 12) {
            SLAB slab{0.0f, 16.0f, MAT_WALL};
            switch (item.wall) {
                case tablec::WallKind::RUBBER: slab = {0.0f, 8.0f, MAT_RUBBER}; break;
                case tablec::WallKind::METAL: slab = {0.0f, 12.0f, MAT_METAL}; break;
                case tablec::WallKind::HOP:
                case tablec::WallKind::GUIDE: slab = {0.0f, 6.0f, MAT_METAL}; break;
                default: break;
            }
            if (name_has(item, "apron")) slab = {0.0f, 7.0f, MAT_APRON};
            // Under an inlane guide's end, by the flipper's pivot: the apron's low plastic, so that
            // the guide's metal end and the flipper's pivot show above it.
            if (name_has(item, "inlane-fill")) slab = {0.0f, 2.0f, MAT_APRON};
            if (name_has(item, "cabinet") || name_has(item, "corner")) slab = {-10.0f, 34.0f, MAT_CABINET};
            if (item.name == "top-cabinet") slab = {-10.0f, 34.0f, MAT_BACK_PANEL};
            if (name_has(item, "sling-body") || name_has(item, "sling-top")) slab = {0.0f, 15.0f, MAT_SLING_PLASTIC};
            if (name_has(item, "divider") || name_has(item, "guide") || name_has(item, "floor") || name_has(item, "arch") ||
                name_has(item, "mouth") || name_has(item, "roof") || name_has(item, "trough")) {
                slab = {0.0f, 12.0f, MAT_METAL};
            }
            if (patch == 0 || patch == 1) slab = {0.0f, 13.0f, MAT_TARGET, 0xFF, std::uint16_t(patch)};
            if (patch >= 2 && patch <= 4) {
                // A jet: its body, and a coloured cap that overhangs it and carries the jet's lamp.
                const std::uint8_t lamp = k_jet_lamps[patch - 2];
                Shape cap = item.shape;
                cap.radius += 3.0;
                Shape ring = item.shape;
                ring.radius += 5.0;
                PART_FRAME_BUILDER b;
                add_jet(scene, b, item.shape, lamp, 0.0);
                for (auto [cx, cy, slab] : b.slabs) put_slab(scene, cx, cy, slab);
                continue;
            }
            if (!patch_item && (name_has(item, "sling-body") || name_has(item, "sling-top")) &&
                (item.shape.kind == Shape::POLY || item.shape.kind == Shape::CIRCLE)) {
                // A slingshot: a black rubber ring round its edge, held off the playfield by chromed
                // posts at its corners, under a printed plastic with a light border; its inside
                // is the dark kicker assembly.
                const bool round = item.shape.kind == Shape::CIRCLE;
                // The rubber the kicker moves has pictures of its own: the ring leaves its side.
                std::vector<const Item*> kicked;
                for (const Item& other : layout.items)
                    if ((other.name == "left-sling" || other.name == "right-sling") && other.shape.is_curve()) kicked.push_back(&other);
                for_cells_edged(item.shape, 0, [&](int cx, int cy, double x, double y, const EDGE& outer) {
                    SLAB plastic{11.0f, 13.0f, MAT_SLING_PLASTIC, 0xFF, std::uint16_t(outer.d > -2.2 ? 1 : 0)};
                    set_edge(plastic, outer);
                    if (partial(plastic)) {
                        // Where the outline crosses the cell, only the plastic's rim shows from above.
                        put_slab(scene, cx, cy, plastic);
                        return;
                    }
                    double corner = 1e9;
                    if (round) {
                        corner = std::hypot(x - item.shape.points[0].x, y - item.shape.points[0].y);
                    } else {
                        for (const tablec::Point& v : item.shape.points) corner = std::min(corner, std::hypot(x - v.x, y - v.y));
                    }
                    if (corner < 1.6) put_slab(scene, cx, cy, SLAB{0.0f, 10.9f, MAT_POST});
                    else put_slab(scene, cx, cy, SLAB{0.0f, 1.5f, MAT_HOLE});
                    put_slab(scene, cx, cy, plastic);
                });
                add_sling_rubber(scene, item.shape, kicked);
                continue;
            }
            if (!patch_item && item.wall == tablec::WallKind::RUBBER && item.shape.kind == Shape::CIRCLE) {
                // A post: a chromed post in a black rubber ring.
                add_post(scene, item.shape.points[0].x, item.shape.points[0].y, item.shape.radius - 1.3, item.shape.radius, 11.0f);
                continue;
            }
            if (patch == 12) {
                // The crystal stands on the chamber's floor and carries the crystal lamp.
                const double floor = 27.0;
                slab = {float(floor - 1), float(floor + 14), MAT_CRYSTAL, 79};
            }
            for_cells_edged(item.shape, half_width, [&](int cx, int cy, double, double, const EDGE& e) {
                SLAB part = slab;
                set_edge(part, e);
                put_slab(scene, cx, cy, part);
            });
            continue;
        }
        // Walls on the ramps' levels: rails standing on the ramp's surface.
        const std::vector<float>& heights = level_height[item.level];
        const bool metal = item.wall == tablec::WallKind::METAL;
        const bool wire = item.name.rfind("wireform", 0) == 0;
        half_width = std::max(half_width, 1.0);
        // The crystal chamber's walls and dividers are clear, as its floor is: the jet lanes' wires
        // under it and the centre scoop's lip in front of it show through them.
        const bool chamber = !metal && (item.name == "crystal-chamber-wall" || item.name == "alpha-lane-left" ||
                                        item.name == "gamma-lane-right" || item.name.find("-divider") != std::string::npos);
        if (!wire) {
            for_cells_edged(item.shape, half_width, [&](int cx, int cy, double, double, const EDGE& e) {
                const float h = rail_height(heights, cx, cy);
                // A ramp's side is a clear plastic wall under its rail; other walls are printed plastic.
                SLAB slab = metal ? SLAB{h - 1.5f, h + 6.0f, MAT_RAMP} : SLAB{h - 1.5f, h + 9.0f, chamber ? MAT_RAMP : MAT_WALL};
                slab.tint |= TINT_RAIL;
                set_edge(slab, e);
                put_slab(scene, cx, cy, slab);
            });
        }
        if (wire) add_wireform_wires(scene, item, heights, wireform_walls);
        else if (metal) add_ramp_rail(scene, item, heights);
    }

    lay_ramp_floors(scene, floors);

    // The machine's posts by the flippers: a metal post in a rubber ring.
    static const double posts[4][3] = {{153.0, 68.4, 2.6}, {210.9, 150.9, 4.2}, {95.1, 150.9, 4.2}, {21.1, 163.0, 5.2}};
    for (const auto& post : posts) add_post(scene, post[0], post[1], post[2] - 0.5, post[2] + 1.5, 13.0f);

    // Flasher domes.
    for (const FLASHER_DESC& f : art.flashers) {
        Shape dome;
        dome.kind = Shape::CIRCLE;
        dome.points = {{f.x, f.y}};
        dome.radius = 4.5;
        for_cells_edged(dome, 0, [&](int cx, int cy, double x, double y, const EDGE& e) {
            const double d = std::min(1.0, std::hypot(x - f.x, y - f.y) / dome.radius);
            const double top = f.z + 5.0 * std::sqrt(std::max(0.0, 1.0 - d * d));
            SLAB slab{float(f.z - 4), float(top), MAT_FLASHER_DOME, std::uint8_t(100 + f.index)};
            set_edge(slab, e);
            put_slab(scene, cx, cy, slab);
        });
        scene.flashers[std::size_t(f.index)] = POINT_LIGHT{{f.x, f.y, f.z + 3.0}, f.colour, 150.0};
    }
    for (int i = 0; i < 8; ++i) {
        if (scene.flashers[std::size_t(i)].reach <= 0 || scene.flashers[std::size_t(i)].colour.r + scene.flashers[std::size_t(i)].colour.g + scene.flashers[std::size_t(i)].colour.b <= 0) {
            error = "flasher " + std::to_string(i) + " has no place in the artwork";
            return false;
        }
    }

    // Lamps: inserts glow at the playfield, the jets' and the crystal's lamps inside them.
    for (POINT_LIGHT& lamp : scene.lamps) lamp.reach = 0;
    for (const INSERT& in : art.inserts) {
        scene.lamps[std::size_t(in.lamp)] = POINT_LIGHT{{in.x, in.y, 1.0}, in.colour, 16.0};
    }
    static const double jets[3][3] = {{210, 495, 47}, {266, 482, 48}, {225, 441, 49}};
    for (const auto& jet : jets) {
        scene.lamps[std::size_t(jet[2])] = POINT_LIGHT{{jet[0], jet[1], 14.0}, art.palette.count("jet_light") ? art.palette.at("jet_light") : COLOUR{1, 0.7, 0.3}, 34.0};
    }
    scene.lamps[79] = POINT_LIGHT{{151.0, 473.0, 34.0}, art.palette.count("crystal_light") ? art.palette.at("crystal_light") : COLOUR{0.4, 0.9, 1.0}, 40.0};

    for (const auto& bulb : art.gi_bulbs) scene.gi_lights.push_back(POINT_LIGHT{{bulb[0], bulb[1], bulb[2]}, art.gi_colour, 110.0});

    // The cabinet round the playfield, and the backbox.
    scene.boxes.push_back(BOX{{-22, -44, -30}, {0, 700, 44}, MAT_CABINET});
    scene.boxes.push_back(BOX{{320, -44, -30}, {342, 700, 44}, MAT_CABINET});
    scene.boxes.push_back(BOX{{-24, -44, 44}, {-8, 700, 48}, MAT_SIDE_RAIL});
    scene.boxes.push_back(BOX{{328, -44, 44}, {344, 700, 48}, MAT_SIDE_RAIL});
    scene.boxes.push_back(BOX{{-22, -48, -30}, {342, -2, 36}, MAT_CABINET});
    scene.boxes.push_back(BOX{{-24, -50, 36}, {344, -30, 42}, MAT_SIDE_RAIL});
    // The back of the cabinet, above the playfield's top: a black panel, so that the display drawn
    // over it in the views without a backbox reads on a dark ground.
    scene.boxes.push_back(BOX{{-22, 648, -30}, {342, 720, 44}, MAT_BACK_PANEL});
    const VEC3 backbox_lo = to_pixels({-0.33, 0.885, 0.22}), backbox_hi = to_pixels({0.33, 1.15, 0.95});
    scene.boxes.push_back(BOX{backbox_lo, backbox_hi, MAT_BACKBOX, true});
    // The backbox stands on the cabinet's back: the wood rises from the back panel's top to the
    // backbox's floor, so the head does not float over the table.
    scene.boxes.push_back(BOX{{-22, 648, 44}, {342, backbox_hi.y, backbox_lo.z}, MAT_CABINET, true});

    // Outward directions of side faces, from the blurred outline of everything standing up.
    std::vector<float> solid(scene.cells.size(), 0.0f);
    for (std::size_t i = 0; i < scene.cells.size(); ++i) {
        for (const SLAB& s : scene.cells[i]) {
            if (s.material != MAT_NONE && s.z1 > 1.0f && s.material != MAT_RAMP) solid[i] = 1.0f;
        }
    }
    std::vector<float> blurred(solid.size());
    const int r = 2;
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float>& from = pass == 0 ? solid : blurred;
        std::vector<float> to(solid.size());
        for (int cy = 0; cy < SCENE::NY; ++cy) {
            for (int cx = 0; cx < SCENE::NX; ++cx) {
                float sum = 0;
                int n = 0;
                for (int d = -r; d <= r; ++d) {
                    const int x = pass == 0 ? cx + d : cx, y = pass == 0 ? cy : cy + d;
                    if (x < 0 || y < 0 || x >= SCENE::NX || y >= SCENE::NY) continue;
                    sum += from[std::size_t(y) * SCENE::NX + x];
                    ++n;
                }
                to[std::size_t(cy) * SCENE::NX + cx] = sum / float(n);
            }
        }
        blurred = std::move(to);
    }
    scene.side_normals.assign(scene.cells.size(), {0.0f, 0.0f});
    for (int cy = 1; cy + 1 < SCENE::NY; ++cy) {
        for (int cx = 1; cx + 1 < SCENE::NX; ++cx) {
            auto at = [&](int x, int y) { return blurred[std::size_t(y) * SCENE::NX + x]; };
            const float gx = at(cx + 1, cy) - at(cx - 1, cy);
            const float gy = at(cx, cy + 1) - at(cx, cy - 1);
            const float l = std::sqrt(gx * gx + gy * gy);
            if (l > 1e-6f) scene.side_normals[std::size_t(cy) * SCENE::NX + cx] = {-gx / l, -gy / l};
        }
    }
    scene.measure_blocks();
    scene.bin_wires();
    return true;
}

}  // namespace tableart
