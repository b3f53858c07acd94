#include "tools/tableart/render.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "game/app/maths/table_camera.h"
#include "tools/tableart/backglass_art.h"
#include "tools/tableart/speaker_panel_art.h"

namespace tableart {

namespace {

const VIEW k_views[] = {
    {1, "low", {0, -0.806093, 0.5427}, {0, -0.805191, 0.542269}, 53.4866, 1.9444444, 1.0, 1.3333334, false},
    {2, "medium_with_backbox", {0, -0.747151, 0.78505}, {0, -0.74635, 0.784452}, 44.25, 0.90736043, 1.0, 0.90625, true},
    {3, "medium", {0, -0.747151, 0.78505}, {0, -0.74635, 0.784452}, 44.25, 1.324074, 1.0, 1.0, false},
    {4, "high", {0, -0.46383, 0.858227}, {0, -0.463147, 0.857497}, 52.0, 0.859375, 1.0, 0.5625, true},
    {5, "high_no_backbox", {0, -0.46383, 0.858227}, {0, -0.463147, 0.857497}, 48.67078, 0.96590906, 1.1115789,
     0.7890625, false},
};

// The camera the pictures are being drawn with (set with it): the eye in playfield pixels and the
// angle one picture pixel spans, so that fine patterns can keep to what a pixel can show.
VEC3 g_eye_px{};
double g_pixel_angle = 0.0;
int g_view = 0;  // its index

// One ray's first hit.
struct HIT {
    bool hit = false;
    double t = 1e30;  // pixels along the ray
    VEC3 p, n;        // pixels
    std::uint8_t material = MAT_NONE;
    std::uint8_t light = 0xFF;
    std::uint16_t tint = 0;
    float z0 = 0, z1 = 0;  // the slab hit
    std::uint8_t spare = 255;
    // A clear ramp crossed before the hit: where, its direction and its slab.
    bool ramp = false;
    double ramp_t = 0;
    VEC3 ramp_n{0, 0, 1};
    std::uint16_t ramp_tint = 0;
    std::uint8_t ramp_spare = 255;
    float ramp_z0 = 0, ramp_z1 = 0;
    const BOX* box = nullptr;  // the box hit, if a box
    // The direction a brushed or drawn surface runs in (a wire's, a rail's length); none if none.
    VEC3 tangent{};
    // A moving part standing at rest in the table: its index in the scene's moving parts.
    int part = -1;
};

bool box_hit(const BOX& b, VEC3 o, VEC3 d, double t_max, double& t_out, VEC3& n_out) {
    double t0 = 0, t1 = t_max;
    int axis = -1;
    double sign = 0;
    const double lo[3] = {b.lo.x, b.lo.y, b.lo.z}, hi[3] = {b.hi.x, b.hi.y, b.hi.z};
    const double oo[3] = {o.x, o.y, o.z}, dd[3] = {d.x, d.y, d.z};
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(dd[a]) < 1e-12) {
            if (oo[a] < lo[a] || oo[a] > hi[a]) return false;
            continue;
        }
        double ta = (lo[a] - oo[a]) / dd[a], tb = (hi[a] - oo[a]) / dd[a];
        double s = -1;
        if (ta > tb) {
            std::swap(ta, tb);
            s = 1;
        }
        if (ta > t0) {
            t0 = ta;
            axis = a;
            sign = s;
        }
        t1 = std::min(t1, tb);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;
    t_out = t0;
    n_out = {axis == 0 ? sign : 0.0, axis == 1 ? sign : 0.0, axis == 2 ? sign : 0.0};
    return true;
}

HIT trace_inside(const SCENE& scene, VEC3 o, VEC3 d, bool with_backbox, double t_limit);

// Narrows [t0, t1] to where a ray runs over the rectangle [x0, x1] by [y0, y1] of the playfield; an
// empty span (t0 >= t1) when it never does.
void clip_to_rectangle(VEC3 o, VEC3 d, double x0, double y0, double x1, double y1, double& t0, double& t1) {
    auto clip = [&](double oa, double da, double lo, double hi) {
        if (std::fabs(da) < 1e-12) {
            if (oa < lo || oa > hi) t1 = -1;
            return;
        }
        double ta = (lo - oa) / da, tb = (hi - oa) / da;
        if (ta > tb) std::swap(ta, tb);
        t0 = std::max(t0, ta);
        t1 = std::min(t1, tb);
    };
    clip(o.x, d.x, x0, x1);
    clip(o.y, d.y, y0, y1);
}

void take_wire_hit(const WIRE& wire, VEC3 o, VEC3 d, double found, HIT& best);
bool part_frame_hit(const MOVING_PART& part, int frame, VEC3 o, VEC3 d, HIT& hit);
bool part_frame_holds(const MOVING_PART& part, int frame, VEC3 p);

// The first wire, or part standing at rest in the table, a ray meets between t0 and t1, bin by bin
// along its way; `best` takes it.
void trace_wires(const SCENE& scene, VEC3 o, VEC3 d, double t0, double t1, HIT& best) {
    if (scene.wire_bins.empty() || t0 >= t1) return;
    const double bin = SCENE::WIRE_BIN;
    const VEC3 p = o + d * t0;
    int bx = std::clamp(int((p.x - SCENE::X0) / bin), 0, SCENE::WIRE_BINS_X - 1);
    int by = std::clamp(int((p.y - SCENE::Y0) / bin), 0, SCENE::WIRE_BINS_Y - 1);
    const int step_x = d.x > 0 ? 1 : -1, step_y = d.y > 0 ? 1 : -1;
    double t_max_x = std::fabs(d.x) < 1e-12 ? 1e30 : (SCENE::X0 + (bx + (step_x > 0 ? 1 : 0)) * bin - o.x) / d.x;
    double t_max_y = std::fabs(d.y) < 1e-12 ? 1e30 : (SCENE::Y0 + (by + (step_y > 0 ? 1 : 0)) * bin - o.y) / d.y;
    const double t_delta_x = std::fabs(d.x) < 1e-12 ? 1e30 : bin / std::fabs(d.x);
    const double t_delta_y = std::fabs(d.y) < 1e-12 ? 1e30 : bin / std::fabs(d.y);
    double t_in = t0, found = t1;
    const WIRE* hit = nullptr;
    HIT part_hit;
    const bool parts = !scene.part_bins.empty();
    while (t_in < t1) {
        const double t_out = std::min({t_max_x, t_max_y, t1});
        const std::size_t b = std::size_t(by) * SCENE::WIRE_BINS_X + bx;
        const double z_lo = std::min(o.z + d.z * t_in, o.z + d.z * t_out);
        if (z_lo <= scene.wire_bin_top[b]) {
            for (std::uint32_t i : scene.wire_bins[b]) {
                double t;
                if (wire_span(scene.wires[i], o, d, found, t)) found = t, hit = &scene.wires[i], part_hit.hit = false;
            }
        }
        if (parts && z_lo <= scene.part_bin_top[b]) {
            for (std::uint16_t i : scene.part_bins[b]) {
                const MOVING_PART& part = scene.moving_parts[i];
                HIT h;
                if (!scene.at_rest_in_table(part) || !part_frame_hit(part, part.rest_frame, o, d, h) || h.t >= found || h.t < t0)
                    continue;
                found = h.t, hit = nullptr, part_hit = h, part_hit.part = i;
            }
        }
        if ((hit != nullptr || part_hit.hit) && found <= t_out) break;
        if (t_out >= t1) break;
        if (t_max_x < t_max_y) {
            bx += step_x;
            t_in = t_max_x;
            t_max_x += t_delta_x;
            if (bx < 0 || bx >= SCENE::WIRE_BINS_X) break;
        } else {
            by += step_y;
            t_in = t_max_y;
            t_max_y += t_delta_y;
            if (by < 0 || by >= SCENE::WIRE_BINS_Y) break;
        }
    }
    if (hit != nullptr) {
        take_wire_hit(*hit, o, d, found, best);
    } else if (part_hit.hit) {
        best.hit = true;
        best.box = nullptr;
        best.t = part_hit.t;
        best.n = part_hit.n;
        best.material = part_hit.material;
        best.light = part_hit.light;
        best.tint = part_hit.tint;
        best.spare = 255;
        best.z0 = part_hit.z0, best.z1 = part_hit.z1;
        best.tangent = part_hit.tangent;
        best.part = part_hit.part;
    }
}

// A wire met by a ray at t: what it is there, its round normal and its direction.
void take_wire_hit(const WIRE& wire, VEC3 o, VEC3 d, double found, HIT& best) {
    const WIRE* hit = &wire;
    best.hit = true;
    best.box = nullptr;
    best.t = found;
    best.material = hit->material;
    best.light = 0xFF;
    best.tint = hit->tint;
    best.spare = 255;
    best.z0 = float(std::min(hit->a.z, hit->b.z) - hit->radius), best.z1 = float(std::max(hit->a.z, hit->b.z) + hit->radius);
    const VEC3 at = o + d * found, ba = hit->b - hit->a;
    const double baba = dot(ba, ba);
    const double s = baba > 0 ? std::clamp(dot(at - hit->a, ba) / baba, 0.0, 1.0) : 0.0;
    best.n = normalised(at - (hit->a + ba * s));
    best.tangent = baba > 0 ? normalised(ba) : VEC3{};
}

}  // namespace

bool slab_span(const SLAB& s, VEC3 o, VEC3 d, double ccx, double ccy, double t_in, double t_out, double& t, bool& side,
               bool& edge) {
    // Where the ray is on the slab's side of its outline, within the cell.
    double lo = t_in, hi = t_out;
    edge = false;
    if (s.has_edge()) {
        const double a = s.edge_at(o.x - ccx, o.y - ccy), b = (s.edge_nx * d.x + s.edge_ny * d.y) / 127.0;
        if (std::fabs(b) < 1e-12) {
            if (a > 0) return false;
        } else {
            const double cross = -a / b;
            if (b > 0) {
                hi = std::min(hi, cross);
            } else if (cross > lo) {
                lo = cross;
                edge = true;
            }
        }
        if (lo > hi) return false;
    }
    const double z = o.z + d.z * lo;
    if (z >= s.z0 && z <= s.z1) {
        t = lo;
        side = true;
        edge = s.has_edge();  // its outline's direction is the side's, wherever it came in
        return true;
    }
    if (d.z < 0 && z > s.z1) {
        t = (s.z1 - o.z) / d.z;
        side = edge = false;
        return t <= hi;
    }
    return false;  // from below
}

bool wire_span(const WIRE& w, VEC3 o, VEC3 d, double t_max, double& t_out) {
    const VEC3 ba = w.b - w.a, oa = o - w.a;
    const double r = w.radius;
    const double baba = dot(ba, ba), bard = dot(ba, d), baoa = dot(ba, oa), rdoa = dot(d, oa), oaoa = dot(oa, oa);
    const double a = baba - bard * bard, b = baba * rdoa - baoa * bard, c = baba * oaoa - baoa * baoa - r * r * baba;
    const double h = b * b - a * c;
    if (h < 0) return false;
    if (a > 1e-12) {
        const double t = (-b - std::sqrt(h)) / a;
        const double y = baoa + t * bard;
        if (y > 0 && y < baba) {
            if (t <= 1e-6 || t >= t_max) return false;
            t_out = t;
            return true;
        }
    }
    // An end.
    const double y = baoa + ((a > 1e-12) ? (-b - std::sqrt(h)) / a : 0.0) * bard;
    const VEC3 oc = y <= 0 ? oa : o - w.b;
    const double bb = dot(d, oc), cc = dot(oc, oc) - r * r, hh = bb * bb - cc;
    if (hh <= 0) return false;
    const double t = -bb - std::sqrt(hh);
    if (t <= 1e-6 || t >= t_max) return false;
    t_out = t;
    return true;
}

namespace {

// The top of a slab: flat, but rounded across near its outline where the part is (rails,
// rubbers, posts).
VEC3 top_normal(const SLAB& s) {
    if (!s.has_edge()) return {0, 0, 1};
    double round = 0;
    switch (s.material) {
        case MAT_METAL:
        case MAT_RUBBER:
        case MAT_POST:
        case MAT_FLIPPER_RUBBER:
            round = 1.6;
            break;
        case MAT_WALL:
        case MAT_TARGET:
            round = 0.5;
            break;
        case MAT_JET_CAP:
            round = 0.9;
            break;
        default:
            return {0, 0, 1};
    }
    // Rounded over the outermost pixel and a half: steeper nearer the outline.
    const double inside = std::clamp(-s.edge_distance() / 1.5, 0.0, 1.0);
    const double tilt = round * (1.0 - inside);
    return normalised({s.edge_nx / 127.0 * tilt, s.edge_ny / 127.0 * tilt, 1.0});
}

// The first thing a ray meets in the scene (pixel space).
HIT trace(const SCENE& scene, VEC3 o, VEC3 d, bool with_backbox, double t_limit = 1e30) {
    HIT best = trace_inside(scene, o, d, with_backbox, t_limit);
    if (best.ramp && best.ramp_t >= best.t) best.ramp = false;
    if (best.hit) best.p = o + d * best.t;
    if (best.box != nullptr && best.material == MAT_SIDE_RAIL && best.n.z > 0.5) {
        // A side rail's top is rounded across its width: its light runs along it in a line.
        const BOX& b = *best.box;
        const bool along_y = b.hi.y - b.lo.y > b.hi.x - b.lo.x;
        const double lo = along_y ? b.lo.x : b.lo.y, hi = along_y ? b.hi.x : b.hi.y;
        const double u = std::clamp(2.0 * ((along_y ? best.p.x : best.p.y) - lo) / (hi - lo) - 1.0, -1.0, 1.0);
        const double tilt = u * 1.1;
        best.n = normalised(along_y ? VEC3{tilt, 0, 1} : VEC3{0, tilt, 1});
    }
    if (best.box != nullptr && best.material == MAT_SIDE_RAIL) {
        const BOX& b = *best.box;
        best.tangent = b.hi.y - b.lo.y > b.hi.x - b.lo.x ? VEC3{0, 1, 0} : VEC3{1, 0, 0};
    }
    if (best.box == nullptr && best.material == MAT_FLASHER_DOME && best.light >= 100 && best.light < 108) {
        // A dome is round, not the cells' steps: its normal from its own shape.
        const VEC3 c = scene.flashers[std::size_t(best.light - 100)].position;
        const VEC3 q = best.p - VEC3{c.x, c.y, c.z - 3.0};
        best.n = normalised({q.x / (4.5 * 4.5), q.y / (4.5 * 4.5), std::max(0.0, q.z) / (5.0 * 5.0) + 0.02});
    }
    return best;
}

HIT trace_inside(const SCENE& scene, VEC3 o, VEC3 d, bool with_backbox, double t_limit) {
    HIT best;
    for (const BOX& b : scene.boxes) {
        if (b.only_with_backbox && !with_backbox) continue;
        double t = 0;
        VEC3 n;
        if (box_hit(b, o, d, std::min(best.t, t_limit), t, n) && t < best.t) {
            best.hit = true;
            best.t = t;
            best.n = n;
            best.material = b.material;
            best.box = &b;
        }
    }
    // The grid: from where the ray comes down to the highest slab to where it leaves.
    const double k = SCENE::CELLS_PER_PIXEL;
    double t_start = 0, t_end = std::min(best.t, t_limit);
    if (d.z < 0) {
        if (o.z > SCENE::TOP) t_start = (SCENE::TOP - o.z) / d.z;
        t_end = std::min(t_end, (-42.0 - o.z) / d.z);
    } else if (o.z > SCENE::TOP) {
        return best;
    }
    // Clip to the grid's rectangle.
    const double gx0 = SCENE::X0, gy0 = SCENE::Y0, gx1 = SCENE::X0 + SCENE::WIDTH_PX, gy1 = SCENE::Y0 + SCENE::HEIGHT_PX;
    clip_to_rectangle(o, d, gx0 + 1e-6, gy0 + 1e-6, gx1 - 1e-6, gy1 - 1e-6, t_start, t_end);
    if (t_start >= t_end) return best;

    VEC3 p = o + d * t_start;
    int cx = std::clamp(int((p.x - gx0) * k), 0, SCENE::NX - 1);
    int cy = std::clamp(int((p.y - gy0) * k), 0, SCENE::NY - 1);
    const int step_x = d.x > 0 ? 1 : -1, step_y = d.y > 0 ? 1 : -1;
    const double cell = 1.0 / k;
    auto next_boundary = [&](int c, double origin0, int step) { return origin0 + (c + (step > 0 ? 1 : 0)) * cell; };
    double t_max_x = std::fabs(d.x) < 1e-12 ? 1e30 : (next_boundary(cx, gx0, step_x) - o.x) / d.x;
    double t_max_y = std::fabs(d.y) < 1e-12 ? 1e30 : (next_boundary(cy, gy0, step_y) - o.y) / d.y;
    const double t_delta_x = std::fabs(d.x) < 1e-12 ? 1e30 : cell / std::fabs(d.x);
    const double t_delta_y = std::fabs(d.y) < 1e-12 ? 1e30 : cell / std::fabs(d.y);
    double t_in = t_start;
    int last_axis = -1;
    while (t_in < t_end) {
        const double t_out = std::min({t_max_x, t_max_y, t_end});
        const double z_in = o.z + d.z * t_in, z_out = o.z + d.z * t_out;
        const double z_lo = std::min(z_in, z_out), z_hi = std::max(z_in, z_out);
        const bool above = !scene.block_top.empty() &&
                           z_lo > scene.block_top[std::size_t(cy / SCENE::BLOCK) * SCENE::BLOCKS_X + cx / SCENE::BLOCK];
        const std::array<SLAB, SCENE::SLABS>& slabs = scene.cell(cx, cy);
        double cell_t = 1e30;
        const SLAB* cell_slab = nullptr;
        bool side = false, on_edge = false;
        const double ccx = gx0 + (cx + 0.5) * cell, ccy = gy0 + (cy + 0.5) * cell;
        for (const SLAB& s : slabs) {
            if (above) break;
            if (s.material == MAT_NONE || s.z1 < z_lo || s.z0 > z_hi) continue;
            double t;
            bool s_side, s_edge = false;
            if (!slab_span(s, o, d, ccx, ccy, t_in, t_out, t, s_side, s_edge)) continue;
            if (s.material == MAT_RAMP) {
                if (!best.ramp && t < best.t) {
                    best.ramp = true;
                    best.ramp_t = t;
                    best.ramp_tint = s.tint;
                    best.ramp_spare = s.spare;
                    best.ramp_z0 = s.z0, best.ramp_z1 = s.z1;
                    // A floor is a slope drawn in steps: whatever side of a step a ray meets,
                    // it meets the floor.
                    if (!s_side || (s.tint & TINT_RAIL) == 0) best.ramp_n = {0, 0, 1};
                    else if (s_edge) best.ramp_n = normalised({s.edge_nx / 127.0, s.edge_ny / 127.0, 0.0});
                    else best.ramp_n = normalised({-d.x, -d.y, 0.0});
                }
                continue;
            }
            if (t < cell_t) {
                cell_t = t;
                cell_slab = &s;
                side = s_side;
                on_edge = s_edge;
            }
        }
        if (cell_slab != nullptr) {
            if (cell_t < best.t) {
                best.hit = true;
                best.box = nullptr;
                best.t = cell_t;
                best.tangent = cell_slab->has_edge()
                                   ? normalised({-cell_slab->edge_ny / 127.0, cell_slab->edge_nx / 127.0, 0.0})
                                   : VEC3{};
                best.material = cell_slab->material;
                best.light = cell_slab->light;
                best.tint = cell_slab->tint;
                best.z0 = cell_slab->z0, best.z1 = cell_slab->z1;
                if (!side) {
                    best.n = top_normal(*cell_slab);
                } else if (on_edge) {
                    best.n = {cell_slab->edge_nx / 127.0, cell_slab->edge_ny / 127.0, 0.0};
                    best.n = normalised(best.n);
                } else {
                    const std::array<float, 2>& sn = scene.side_normals[std::size_t(cy) * SCENE::NX + cx];
                    if (sn[0] != 0.0f || sn[1] != 0.0f) {
                        best.n = {sn[0], sn[1], 0.0};
                    } else if (last_axis == 0) {
                        best.n = {double(-step_x), 0, 0};
                    } else {
                        best.n = {0, double(-step_y), 0};
                    }
                }
            }
            break;
        }
        if (t_out >= t_end) break;
        if (t_max_x < t_max_y) {
            cx += step_x;
            t_in = t_max_x;
            t_max_x += t_delta_x;
            last_axis = 0;
            if (cx < 0 || cx >= SCENE::NX) break;
        } else {
            cy += step_y;
            t_in = t_max_y;
            t_max_y += t_delta_y;
            last_axis = 1;
            if (cy < 0 || cy >= SCENE::NY) break;
        }
    }
    trace_wires(scene, o, d, t_start, std::min(best.t, t_end), best);
    return best;
}

// The room the table stands in, as a ball or chrome sees it: a dim room, a bright ceiling.
COLOUR room(VEC3 dir, int group) {
    const double up = std::clamp(dir.z, -1.0, 1.0);
    switch (group) {
        case LIGHT_AMBIENT: {
            COLOUR c = mix(COLOUR{0.02, 0.02, 0.025}, COLOUR{0.10, 0.10, 0.12}, 0.5 + 0.5 * up);
            if (up > 0.6) c = c + COLOUR{0.9, 0.9, 1.0} * std::pow((up - 0.6) / 0.4, 6.0);  // ceiling lights
            // The room's lit walls a little above the table: chrome shows a bright line of them.
            c = c + COLOUR{0.30, 0.30, 0.34} * std::exp(-std::fabs(up - 0.22) * 14.0);
            return c;
        }
        case LIGHT_GI: {
            const double low = std::exp(-std::fabs(up - 0.1) * 6.0);
            return COLOUR{0.35, 0.27, 0.16} * low;
        }
        case LIGHT_DMD:
            return COLOUR{0.35, 0.15, 0.0} * std::pow(std::max(0.0, dir.y * 0.8 + up * 0.3), 4.0);
        case LIGHT_BACKBOX:
            return COLOUR{0.30, 0.32, 0.40} * std::pow(std::max(0.0, dir.y * 0.7 + up * 0.5), 3.0);
        default:
            return {};
    }
}

// What a chromed part mirrors, harder than the room a ball sees: the dark table and cabinet
// below the horizon, a bright line of the lit walls at it and the ceiling's lights above, so
// that a wire shows a bright streak where it faces them and goes dark towards its grazing edges.
COLOUR chrome_room(VEC3 dir, int group) {
    const double up = std::clamp(dir.z, -1.0, 1.0);
    switch (group) {
        case LIGHT_AMBIENT: {
            const double sky = std::clamp((up - 0.15) / 0.45, 0.0, 1.0);
            COLOUR c = COLOUR{0.012, 0.012, 0.016} + COLOUR{1.0, 1.0, 1.05} * (2.0 * sky * sky * (3 - 2 * sky));
            return c + COLOUR{0.6, 0.6, 0.66} * std::exp(-std::fabs(up - 0.12) * 24.0);
        }
        case LIGHT_GI:
            // The bulbs round the playfield's edges, low: a warm line just above the horizon.
            return COLOUR{0.55, 0.42, 0.24} * std::exp(-std::fabs(up - 0.08) * 16.0);
        default:
            return room(dir, group);
    }
}

// A soft-edged band: 1 between lo and hi, falling to 0 over `soft` outside.
double band(double v, double lo, double hi, double soft) {
    return std::clamp((v - lo) / soft + 0.5, 0.0, 1.0) * std::clamp((hi - v) / soft + 0.5, 0.0, 1.0);
}

}  // namespace

double star_coverage(double r, double a, double outer, double inner, double soft) {
    // Fold the angle into one half of a point (points up the table, at +y).
    const double sector = 2.0 * M_PI / 5.0;
    double phi = std::fmod(a - M_PI / 2.0 + 8.0 * M_PI + sector / 2.0, sector) - sector / 2.0;
    phi = std::fabs(phi);
    const double px = r * std::cos(phi), py = r * std::sin(phi);
    // The edge from the point (outer, 0) to the notch (inner at half a sector).
    const double bx = inner * std::cos(sector / 2.0), by = inner * std::sin(sector / 2.0);
    const double ex = bx - outer, ey = by;
    const double len = std::hypot(ex, ey);
    // Signed distance from the edge's line, positive outside (away from the middle).
    const double d = ((px - outer) * ey - py * ex) / len;
    const double inside_sign = ((0.0 - outer) * ey - 0.0 * ex) / len;  // the middle's side
    const double dist = inside_sign < 0 ? d : -d;
    return std::clamp(0.5 - dist / soft, 0.0, 1.0);
}

namespace {

// A target's sticker at a point of its face: the bank's colour in a black frame, a white disc
// with the letter in black (or a bullseye), a black band along the top.
COLOUR target_face(const ARTWORK& art, const DECAL& face, COLOUR plastic, VEC3 p) {
    const double u = ((p.x - face.x) * -face.ny + (p.y - face.y) * face.nx) / std::max(0.5, face.size);
    const double v = (p.z - face.z) / std::max(0.5, face.size);
    const COLOUR black{0.015, 0.015, 0.015}, white{0.85, 0.85, 0.82};
    COLOUR c = plastic;
    // The sticker's frame, and the top band above it.
    const double frame = std::max(std::fabs(u), std::fabs(v * 0.9));
    c = mix(c, black, std::clamp((frame - 0.90) / 0.04, 0.0, 1.0));
    const double r = std::hypot(u, v);
    if (face.kind == DECAL::BULLSEYE) {
        const double rings = std::fmod(r / 0.22, 2.0);
        if (r < 0.66) c = rings < 1.0 ? white : mix(plastic, black, 0.35);
        return c;
    }
    const double disc = std::clamp((0.68 - r) / 0.05, 0.0, 1.0);
    c = mix(c, white, disc);
    // The letter inside the disc.
    double ink = art.letter_coverage(face.letter, u / 0.56, v / 0.56);
    if (art.letters.empty() || art.letters[0].empty()) ink = std::clamp((0.22 - r) / 0.05, 0.0, 1.0);  // no font: a dot
    return mix(c, black, ink * disc);
}

struct SURFACE;
// A target's top, printed with its letter in a white disc, the letter's top away from the player.
COLOUR target_top(const ARTWORK& art, const DECAL& face, COLOUR plastic, VEC3 p) {
    const double half = std::max(0.5, face.depth * 0.5);
    const double u = (p.x - (face.x - face.nx * half)) / half, v = (p.y - (face.y - face.ny * half)) / half;
    const COLOUR black{0.015, 0.015, 0.015}, white{0.85, 0.85, 0.82};
    const double disc = std::clamp((0.86 - std::hypot(u, v)) / 0.08, 0.0, 1.0);
    double ink = art.letter_coverage(face.letter, u / 0.7, v / 0.7);
    if (art.letters.empty() || art.letters[0].empty()) ink = std::clamp((0.28 - std::hypot(u, v)) / 0.08, 0.0, 1.0);
    return mix(mix(plastic * 0.8, white, disc), black, ink * disc);
}

void ramp_surface(const SCENE& scene, const HIT& h, SURFACE& s);

struct SURFACE {
    COLOUR albedo;
    double shine = 0.1, gloss = 20, metal = 0;
    int glow_light = -1;  // lamp 0..84, or 100 + flasher: the surface lights up with it
    COLOUR glow;           // its colour when lit
    double opacity = 1.0;  // clear plastic lets the rest through
    // Brushed metal: its highlight drawn out along the direction it was brushed in, and how much
    // its streak here lets through of the highlight and the room it mirrors.
    VEC3 tangent{};
    bool brushed = false;
    double streak = 1.0;
    bool chrome = false;  // mirrors the room as chrome does (chrome_room)
    // A normal of its own (a rounded rim painted on a flat surface).
    VEC3 normal{};
    bool bent = false;
};

// Smooth noise for the streaks of brushed metal, 0..1: `u` across them (a streak a unit wide), `v`
// along them in units of the length over which each fades in and out, as scratches do.
double streak_noise(double u, double v) {
    auto hash = [](long i, long j) {
        std::uint32_t x = std::uint32_t(i) * 0x9E3779B1u ^ std::uint32_t(j) * 0x85EBCA77u;
        x ^= x >> 15;
        x *= 0x2C1B3C6Du;
        x ^= x >> 13;
        return (x & 0xFFFF) / 65535.0;
    };
    const double fu = std::floor(u), fv = std::floor(v), tu = u - fu, tv = v - fv;
    const double su = tu * tu * (3 - 2 * tu), sv = tv * tv * (3 - 2 * tv);
    const long i = long(fu), j = long(fv);
    const double a = hash(i, j) * (1 - sv) + hash(i, j + 1) * sv, b = hash(i + 1, j) * (1 - sv) + hash(i + 1, j + 1) * sv;
    return a * (1 - su) + b * su;
}

// How far a coordinate on a surface moves across one pixel of the picture being drawn, from its
// change per pixel of the playfield (`gradient`), at a point with a normal.
double per_picture_pixel(VEC3 gradient, VEC3 p, VEC3 n) {
    if (g_pixel_angle <= 0) return 0.0;
    const VEC3 along = gradient - n * dot(gradient, n);  // its change along the surface
    const double rate = std::sqrt(dot(along, along));
    if (rate < 1e-9) return 0.0;
    const VEC3 to = p - g_eye_px;
    const double distance = std::sqrt(dot(to, to));
    const double facing = dot(along * (1.0 / rate), to * (1.0 / std::max(distance, 1e-9)));
    // A pixel covers more of a surface seen edge on.
    return rate * distance * g_pixel_angle / std::sqrt(std::max(0.04, 1.0 - facing * facing));
}

}  // namespace

double brushing(double u, double along, double per_pixel) {
    static constexpr double periods[4] = {0.35, 0.7, 1.4, 2.8}, weights[4] = {1.1, 1.0, 0.8, 0.35};
    double sum = 0.5;
    for (int i = 0; i < 4; ++i) {
        const double pixels = per_pixel > 0 ? periods[i] / per_pixel : 1e9;
        const double shown = std::clamp((pixels - 1.5) / 1.5, 0.0, 1.0);
        if (shown <= 0) continue;
        sum += weights[i] * shown * (streak_noise(u / periods[i] + 17.0 * i, along / (periods[i] * 80.0)) - 0.5);
    }
    return std::clamp(sum, 0.0, 1.0);
}

namespace {

// A rollover slot at a playfield point: a dark hole lined with black plastic, seen down to its
// depth along the eye's ray, in a chromed rim whose rounded lip turns down into it. False where
// no slot reaches.
bool slot_surface(const SCENE& scene, const HIT& h, SURFACE& s) {
    for (const SLOT& slot : scene.slots) {
        if (!slot.shown_in_view(g_view)) continue;
        double ox = 0, oy = 0;
        const double d = slot.distance(h.p.x, h.p.y, &ox, &oy);
        if (d > SLOT::RIM) continue;
        if (d >= 0) {
            // The rim: flat where it meets the playfield, curving down into the slot.
            const double u = d / SLOT::RIM, tilt = (1.0 - u) * (1.0 - u) * 1.2;
            s.normal = normalised(VEC3{-ox * std::sin(tilt), -oy * std::sin(tilt), std::cos(tilt)});
            s.bent = true;
            s.albedo = COLOUR{0.80, 0.81, 0.84} * 0.05;
            s.metal = 1.0;
            s.shine = 2.0;
            s.gloss = 200;
            s.chrome = true;
            s.glow_light = -1;
            return true;
        }
        // Inside: how deep the eye's ray runs before it meets the slot's wall.
        const VEC3 v = normalised(h.p - g_eye_px);
        double depth = SLOT::DEPTH;
        if (v.z < -1e-6) {
            const double step = 0.1;
            for (double t = step; t * -v.z < SLOT::DEPTH; t += step) {
                if (slot.distance(h.p.x + v.x * t, h.p.y + v.y * t) > 0) {
                    depth = t * -v.z;
                    break;
                }
            }
        }
        // Its black wall catches a little light near the top; the switch below is black.
        s.albedo = COLOUR{0.008, 0.008, 0.010} + COLOUR{0.035, 0.035, 0.04} * std::exp(-depth / 0.6);
        s.shine = 0.1;
        s.gloss = 20;
        s.glow_light = -1;
        return true;
    }
    return false;
}

const MATERIAL_DESC& material_of(const SCENE& scene, const char* name) { return scene.art.materials.at(name); }

// The theme's print colours for ramps, by a ramp's print number.
COLOUR print_colour(const ARTWORK& art, int print) {
    static const char* const names[4] = {"orange", "magenta", "cyan", "green"};
    const auto found = art.palette.find(names[print & 3]);
    return found != art.palette.end() ? found->second : COLOUR{0.9, 0.4, 0.05};
}

// How far (px, across the playfield) a point on a clear ramp's floor lies from the nearest rail
// of its ramp, up to `reach`, or more if none is that near.
double rail_distance(const SCENE& scene, VEC3 p, double reach) {
    if (scene.wire_bins.empty()) return 1e9;
    const double bin = SCENE::WIRE_BIN;
    const int bx0 = std::clamp(int((p.x - reach - SCENE::X0) / bin), 0, SCENE::WIRE_BINS_X - 1);
    const int bx1 = std::clamp(int((p.x + reach - SCENE::X0) / bin), 0, SCENE::WIRE_BINS_X - 1);
    const int by0 = std::clamp(int((p.y - reach - SCENE::Y0) / bin), 0, SCENE::WIRE_BINS_Y - 1);
    const int by1 = std::clamp(int((p.y + reach - SCENE::Y0) / bin), 0, SCENE::WIRE_BINS_Y - 1);
    double best = 1e9;
    for (int by = by0; by <= by1; ++by) {
        for (int bx = bx0; bx <= bx1; ++bx) {
            for (std::uint32_t i : scene.wire_bins[std::size_t(by) * SCENE::WIRE_BINS_X + bx]) {
                const WIRE& w = scene.wires[i];
                if ((w.tint & TINT_RAIL) == 0) continue;
                const double dx = w.b.x - w.a.x, dy = w.b.y - w.a.y, l2 = dx * dx + dy * dy;
                const double t = l2 > 0 ? std::clamp(((p.x - w.a.x) * dx + (p.y - w.a.y) * dy) / l2, 0.0, 1.0) : 0.0;
                // Only the rails of the floor the point is on, not those of a ramp above or below.
                if (std::fabs(w.a.z + (w.b.z - w.a.z) * t - RAMP_RAIL_HEIGHT - p.z) > 6.0) continue;
                best = std::min(best, std::hypot(w.a.x + dx * t - p.x, w.a.y + dy * t - p.y));
            }
        }
    }
    return best;
}

// Clear plastic, more of a mirror where it is seen edge on; printed where its decals are: a band
// along the rails, arrows up the rising way, a coloured band along the top of its side walls.
void ramp_surface(const SCENE& scene, const HIT& h, SURFACE& s) {
    const int index = decal_of(h.tint);
    const RAMP* ramp = index >= 0 && std::size_t(index) < scene.ramps.size() ? &scene.ramps[std::size_t(index)] : nullptr;
    s.opacity = 0.16;
    double print = 0;
    COLOUR ink = print_colour(scene.art, ramp != nullptr ? ramp->print : 0);
    if (h.n.z > 0.5) {
        const double from_rail = rail_distance(scene, h.p, 4.0);
        print = band(from_rail, 1.6, 2.6, 0.25);
        if (ramp != nullptr && ramp->gradient) {
            const double ax = ramp->x1 - ramp->x0, ay = ramp->y1 - ramp->y0, al = std::hypot(ax, ay);
            if (al > 0) {
                const double along = ((h.p.x - ramp->x0) * ax + (h.p.y - ramp->y0) * ay) / al;
                const double across = ((h.p.x - ramp->x0) * -ay + (h.p.y - ramp->y0) * ax) / al;
                const double rise = along / al;
                if (rise > 0.04 && rise < 0.96 && std::fabs(across) < 6.0 && from_rail > 3.0) {
                    // Chevrons pointing up the ramp.
                    const double phase = std::fmod(along - std::fabs(across) * 0.8 + 1000.0, 18.0);
                    const double chevron = band(phase, 0.0, 3.0, 0.3);
                    if (chevron > print) {
                        print = chevron;
                        ink = scene.art.palette.count("yellow") ? scene.art.palette.at("yellow") : COLOUR{1, 0.85, 0.2};
                    }
                }
            }
        }
    } else {
        // A side wall: its printed band along the top edge.
        const double v = (h.p.z - h.z0) / std::max(0.1f, h.z1 - h.z0);
        print = band(v, 0.78, 0.95, 0.03);
        // Seen edge on, clear plastic shows more of its own shine.
        s.opacity = 0.3;
    }
    s.albedo = mix(s.albedo, ink, print);
    s.opacity = s.opacity + (0.9 - s.opacity) * print;
}

// Brushed metal along the hit's tangent, streaked by a coordinate across the brushing (with its
// change per playfield pixel, and the face's own normal where the hit's is rounded): the streaks
// shade its colour and, more, its highlight.
void brush(SURFACE& s, const HIT& h, double across, VEC3 gradient, VEC3 flat) {
    const double along = h.p.x * h.tangent.x + h.p.y * h.tangent.y;
    const double b = brushing(across, along, per_picture_pixel(gradient, h.p, flat));
    s.albedo = s.albedo * (0.35 + 0.8 * b);
    s.streak = 0.1 + 1.8 * b;
    s.tangent = h.tangent;
    s.brushed = true;
}

SURFACE surface_of(const SCENE& scene, const HIT& h) {
    static const char* const names[MAT_COUNT] = {
        "playfield", "playfield", "hole", "wall", "rubber", "metal", "ramp", "apron", "cabinet", "side_rail", "post",
        "jet_body", "jet_cap", "target", "crystal", "flasher_dome", "sling_plastic", "backbox", "backglass",
        "speaker_panel", "dmd_glass", "flipper", "flipper_rubber", "back_panel"};
    SURFACE s;
    std::uint8_t material = h.material;
    if (material == MAT_BACKBOX) {
        // The backbox's front: the speaker panel with the display's window below, the backglass above.
        const VEC3 w = to_world(h.p);
        if (h.n.y < -0.5) {
            if (w.z < 0.40) {
                material = (std::fabs(w.x) < 0.19 && std::fabs(w.z - 0.327) < 0.05) ? MAT_DMD_GLASS : MAT_SPEAKER_PANEL;
            } else {
                material = MAT_BACKGLASS;
            }
        }
    }
    const MATERIAL_DESC& m = material_of(scene, names[material]);
    s.albedo = m.colour;
    s.shine = m.shine;
    s.gloss = m.gloss;
    s.metal = m.metal;
    const ARTWORK& art = scene.art;
    switch (material) {
        case MAT_PLAYFIELD: {
            if (!scene.slots.empty() && std::fabs(h.p.z) < 0.01 && h.n.z > 0.5 && slot_surface(scene, h, s)) break;
            s.albedo = art.sample(h.p.x, h.p.y);
            const int lamp = art.insert_at(h.p.x, h.p.y);
            if (lamp >= 0) {
                s.glow_light = lamp;
                s.glow = scene.lamps[std::size_t(lamp)].colour;
                s.shine = 0.5;
                s.gloss = 60;
            }
            break;
        }
        case MAT_TARGET: {
            // Coloured plastic by bank; the face towards the switch carries a printed sticker.
            const int tint = h.tint & 0x0F;
            const auto found = art.palette.find(tint == 0 ? "target_left" : tint == 1 ? "target_right" : "target_hit");
            const COLOUR plastic = found != art.palette.end() ? found->second : s.albedo;
            s.albedo = plastic * (h.n.z > 0.5 ? 0.7 : 0.85);
            const int d = decal_of(h.tint);
            if (h.n.z < 0.5 && d >= 0 && std::size_t(d) < scene.decals.size()) {
                const DECAL& face = scene.decals[std::size_t(d)];
                if (h.n.x * face.nx + h.n.y * face.ny > 0.6) s.albedo = target_face(art, face, plastic, h.p);
            } else if (d >= 0 && std::size_t(d) < scene.decals.size()) {
                // A face turned across the table is seen edge on from the player's side: its
                // letter is printed on its top too, upright for the player.
                const DECAL& face = scene.decals[std::size_t(d)];
                if (face.kind == DECAL::LETTER && std::fabs(face.ny) < 0.5) s.albedo = target_top(art, face, plastic, h.p);
            }
            break;
        }
        case MAT_RAMP: {
            ramp_surface(scene, h, s);
            break;
        }
        case MAT_METAL:
            if ((h.tint & TINT_FLAP) != 0) {
                // A ramp's entrance flap: brushed sheet steel, streaked along the way in.
                const double streak = std::sin(h.p.x * 7.3 + std::sin(h.p.x * 1.9) * 1.5);
                s.albedo = s.albedo * (0.55 + 0.08 * streak);
                s.metal = 0.35;
                s.gloss = 30;
            } else if ((h.tint & TINT_WIRE) != 0) {
                // Chromed wire: almost no colour of its own, the room and the lights mirrored in it.
                s.albedo = s.albedo * 0.05;
                s.metal = 1.0;
                s.shine = 2.0;
                s.gloss = 200;
                s.chrome = true;
            } else if (h.tangent.x != 0 || h.tangent.y != 0) {
                // Sheet-steel guides, brushed along their length.
                const double across = h.p.x * h.tangent.y - h.p.y * h.tangent.x + h.p.z;
                brush(s, h, across, VEC3{h.tangent.y, -h.tangent.x, 1.0}, h.n);
            }
            break;
        case MAT_SLING_PLASTIC: {
            // A printed plastic: a light border round a purple field of the vortex's colours.
            if (h.n.z > 0.5) {
                if ((h.tint & 1) != 0) {
                    s.albedo = COLOUR{0.92, 0.86, 0.70};
                } else {
                    const double swirl = 0.5 + 0.5 * std::sin(h.p.x * 0.45 + std::sin(h.p.y * 0.21) * 2.0 + h.p.y * 0.12);
                    s.albedo = mix(COLOUR{0.22, 0.06, 0.42}, COLOUR{0.85, 0.25, 0.55}, swirl * swirl);
                }
            }
            break;
        }
        case MAT_CABINET: {
            // Lacquered wood: a grain along the cabinet's length.
            const double along = std::fabs(h.n.y) > 0.5 ? h.p.x : h.p.y;
            const double across = std::fabs(h.n.z) > 0.5 ? (std::fabs(h.n.y) > 0.5 ? h.p.y : h.p.x) : h.p.z;
            const double grain = std::sin(across * 1.7 + std::sin(along * 0.043) * 3.0 + std::sin(along * 0.011 + across * 0.3) * 2.0);
            s.albedo = s.albedo * (0.78 + 0.22 * grain * grain + 0.08 * std::sin(along * 0.9 + across * 5.0));
            break;
        }
        case MAT_SIDE_RAIL: {
            // Brushed steel: streaks along the rail, across its top and down its sides.
            const bool lengthwise = std::fabs(h.tangent.y) > 0.5;
            brush(s, h, (lengthwise ? h.p.x : h.p.y) + h.p.z, lengthwise ? VEC3{1, 0, 1} : VEC3{0, 1, 1},
                  h.n.z > 0.3 ? VEC3{0, 0, 1} : h.n);
            break;
        }
        case MAT_JET_CAP: {
            // Clear coloured plastic, lit from inside by the jet's lamp, with a printed star on
            // its top inside a white rim.
            const COLOUR plastic = s.albedo;
            COLOUR ink = plastic;
            const int d = decal_of(h.tint);
            if (h.n.z > 0.3 && d >= 0 && std::size_t(d) < scene.decals.size()) {
                const DECAL& star = scene.decals[std::size_t(d)];
                const double r = std::hypot(h.p.x - star.x, h.p.y - star.y) / star.size;
                const double a = std::atan2(h.p.y - star.y, h.p.x - star.x);
                const double cover = star_coverage(r, a, 0.62, 0.27, 0.04);
                const double rim = std::clamp((r - 0.80) / 0.04, 0.0, 1.0) * std::clamp((0.95 - r) / 0.04, 0.0, 1.0);
                ink = mix(plastic, art.palette.count("yellow") ? art.palette.at("yellow") : COLOUR{1, 0.85, 0.2}, cover);
                ink = mix(ink, COLOUR{0.9, 0.9, 0.9}, rim);
            } else if (h.n.z <= 0.3) {
                // The side: darker towards the bottom edge, a light bevel at the top.
                const double v = std::clamp((h.p.z - h.z0) / std::max(0.1f, h.z1 - h.z0), 0.0, 1.0);
                ink = plastic * (0.55 + 0.45 * v);
                if (v > 0.85) ink = mix(ink, COLOUR{0.9, 0.9, 0.9}, 0.6);
            }
            s.albedo = ink;
            if (h.light != 0xFF) {
                s.glow_light = h.light;
                s.glow = scene.lamps[h.light].colour * ink * 1.6;
            }
            break;
        }
        case MAT_JET_BODY:
            if ((h.tint & TINT_JET_BASE) != 0) {
                // The base plate: black plastic.
                s.albedo = COLOUR{0.018, 0.018, 0.02};
                s.shine = 0.5;
                s.gloss = 60;
                break;
            }
            // The body: milky white plastic with the lamp glowing through it.
            if (h.light != 0xFF) {
                s.glow_light = h.light;
                s.glow = scene.lamps[h.light].colour * 0.6;
            }
            break;
        case MAT_CRYSTAL:
            if (h.light != 0xFF) {
                s.glow_light = h.light;
                s.glow = scene.lamps[h.light].colour;
            }
            break;
        case MAT_WALL: {
            // A printed plastic wall: the vortex's purple fading to night blue up the side under a
            // gold pinstripe, a black foot, and a cream top edge.
            if (h.n.z > 0.5) {
                s.albedo = COLOUR{0.72, 0.66, 0.55};
                break;
            }
            const double v = std::clamp((h.p.z - h.z0) / std::max(0.1f, h.z1 - h.z0), 0.0, 1.0);
            const COLOUR low = art.palette.count("vortex") ? art.palette.at("vortex") : COLOUR{0.1, 0.02, 0.3};
            const COLOUR high = art.palette.count("deep") ? art.palette.at("deep") : COLOUR{0.01, 0.01, 0.07};
            COLOUR c = mix(low, high, v);
            const COLOUR gold = art.palette.count("gold") ? art.palette.at("gold") : COLOUR{0.75, 0.45, 0.05};
            c = mix(c, gold, band(v, 0.74, 0.82, 0.02));
            c = mix(c, COLOUR{0.01, 0.01, 0.01}, band(v, -1.0, 0.08, 0.02));
            s.albedo = c;
            s.shine = 0.45;
            s.gloss = 50;
            break;
        }
        case MAT_FLASHER_DOME:
            if (h.light != 0xFF) {
                s.glow_light = h.light;
                s.glow = scene.flashers[std::size_t(h.light - 100)].colour;
                s.albedo = s.glow * 0.35;
            }
            break;
        case MAT_BACKGLASS: {
            // The painted translite (0.66 by 0.55 metres), lit from inside the backbox: its
            // lettering, crystal and bulbs shine brightest.
            const VEC3 w = to_world(h.p);
            const BACKGLASS_PAINTING& glass = backbox_glass_painting(art);
            const double u = (w.x + 0.33) / 0.66, v = (0.95 - w.z) / 0.55;
            s.albedo = glass.sample_linear(u, v);
            s.glow_light = 200 + LIGHT_BACKBOX;
            s.glow = s.albedo * (0.8 + 1.6 * glass.sample_lit(u, v));
            break;
        }
        case MAT_DMD_GLASS:
            s.glow_light = 200 + LIGHT_DMD;
            s.glow = COLOUR{0.06, 0.03, 0.0};
            break;
        case MAT_SPEAKER_PANEL: {
            // The painted speaker panel (0.66 by 0.18 metres under the backglass), lit from inside
            // the backbox; its rings, screws and pinstripes are metal.
            const VEC3 w = to_world(h.p);
            const SPEAKER_PANEL_PAINTING& panel = backbox_speaker_panel_painting(art);
            const double u = (w.x + 0.33) / 0.66, v = (0.40 - w.z) / 0.18;
            s.albedo = panel.sample_linear(u, v);
            const double metal = panel.sample_shine(u, v);
            s.shine = s.shine + (0.8 - s.shine) * metal;
            s.glow_light = 200 + LIGHT_BACKBOX;
            s.glow = s.albedo * 0.6;
            break;
        }
        default:
            break;
    }
    return s;
}

// Light from a point source onto a surface, without shadows.
COLOUR point_light(const POINT_LIGHT& light, const HIT& h, const SURFACE& s, VEC3 view_dir, double scale) {
    const VEC3 to = light.position - h.p;
    const double dist = std::sqrt(dot(to, to));
    if (dist >= light.reach || dist < 1e-6) return {};
    const VEC3 l = to * (1.0 / dist);
    const double f = 1.0 - (dist / light.reach) * (dist / light.reach);
    const double falloff = f * f;
    const double diffuse = std::max(0.0, dot(h.n, l));
    if (diffuse <= 0.0) return {};  // turned away: neither diffuse nor highlight
    const VEC3 half = normalised(l - view_dir);
    double spec = 0;
    if (s.brushed) {
        // Brushed: the highlight is a line across the brushing where the half vector meets it
        // square, on the side of the surface that faces it.
        const double along = dot(s.tangent, half);
        spec = s.shine * s.streak * std::pow(std::sqrt(std::max(0.0, 1.0 - along * along)), s.gloss) *
               std::sqrt(std::max(0.0, dot(h.n, half)));
    } else {
        spec = s.shine * std::pow(std::max(0.0, dot(h.n, half)), s.gloss);
    }
    return light.colour * (falloff * scale) * (s.albedo * diffuse + COLOUR{1, 1, 1} * (spec * diffuse > 0 ? spec : 0.0));
}

// How open the sky is above a point: 1 in the open, less beside walls.
double measure_openness(const SCENE& scene, const HIT& h) {
    if (h.n.z < 0.5) return 0.8;
    double sum = 0;
    const int directions = 8;
    for (int i = 0; i < directions; ++i) {
        const double a = (i + 0.5) * 2 * M_PI / directions;
        const double dx = std::cos(a), dy = std::sin(a);
        double highest = 0;
        for (double r = 1.5; r <= 24; r *= 1.45) {
            const double x = h.p.x + dx * r, y = h.p.y + dy * r;
            const int cx = int((x - SCENE::X0) * SCENE::CELLS_PER_PIXEL), cy = int((y - SCENE::Y0) * SCENE::CELLS_PER_PIXEL);
            if (cx < 0 || cy < 0 || cx >= SCENE::NX || cy >= SCENE::NY) continue;
            for (const SLAB& s : scene.cell(cx, cy)) {
                if (s.material == MAT_NONE || s.material == MAT_RAMP) continue;
                highest = std::max(highest, (s.z1 - h.p.z) / r);
            }
        }
        sum += 1.0 - std::atan(highest) / (M_PI / 2);
    }
    return 0.35 + 0.65 * sum / directions;
}

// Whether anything stands between a point and a light (for the lights that cast shadows).
double shadow(const SCENE& scene, const HIT& h, VEC3 light) {
    const VEC3 o = h.p + h.n * 0.3;
    const VEC3 to = light - o;
    const double dist = std::sqrt(dot(to, to));
    const HIT blocker = trace(scene, o, to * (1.0 / dist), false, dist - 1.0);
    if (!blocker.hit) return blocker.ramp ? 0.75 : 1.0;
    if ((blocker.tint & TINT_WIRE) != 0) return 0.6;  // a thin wire's shadow is soft
    return blocker.material == MAT_CRYSTAL || blocker.material == MAT_FLASHER_DOME ? 0.7 : 0.15;
}

double openness(const SCENE& scene, const HIT& h) {
    if (h.n.z < 0.5) return 0.8;
    return scene.map_at(scene.openness_map, h.p.x, h.p.y);
}

// The share of a light that reaches a point on the playfield, from the scene's maps.
double map_shadow(const SCENE& scene, const std::vector<float>& map, const HIT& h) {
    if (map.empty() || h.material != MAT_PLAYFIELD || h.n.z < 0.5) return 1.0;
    return scene.map_at(map, h.p.x, h.p.y);
}

// The hit as its surface faces: with the surface's own normal where it has one.
const HIT& facing(const HIT& hit, const SURFACE& s, HIT& bent) {
    if (!s.bent) return hit;
    bent = hit;
    bent.n = s.normal;
    return bent;
}

struct SHADER {
    const SCENE& scene;
    bool backbox;
    COLOUR group(int g, const HIT& hit, const SURFACE& s, VEC3 view_dir, double open) const {
        HIT bent;
        const HIT& h = facing(hit, s, bent);
        COLOUR c;
        switch (g) {
            case LIGHT_AMBIENT: {
                const double sky = open * (0.55 + 0.45 * std::max(0.0, h.n.z));
                c = s.albedo * (sky * 0.9);
                break;
            }
            case LIGHT_GI: {
                for (const POINT_LIGHT& bulb : scene.gi_lights) c = c + point_light(bulb, h, s, view_dir, 1.6);
                c = c * map_shadow(scene, scene.gi_shadow_map, h);
                c = c + s.albedo * COLOUR{0.10, 0.08, 0.05} * open;
                break;
            }
            case LIGHT_DMD: {
                const POINT_LIGHT dmd{to_pixels({0, 0.885, 0.327}), {0.9, 0.45, 0.05}, 700};
                c = point_light(dmd, h, s, view_dir, 0.35);
                break;
            }
            case LIGHT_BACKBOX: {
                const POINT_LIGHT glass{to_pixels({0, 0.9, 0.65}), {0.7, 0.75, 1.0}, 900};
                c = point_light(glass, h, s, view_dir, 0.25);
                break;
            }
            default:
                break;
        }
        if (s.metal > 0) {
            const VEC3 r = view_dir - h.n * (2 * dot(view_dir, h.n));
            c = c + (s.chrome ? chrome_room(r, g) : room(r, g)) * (s.metal * s.streak);
        }
        if (s.glow_light == 200 + g) c = c + s.glow;
        return c;
    }
    COLOUR lamp(int i, const HIT& hit, const SURFACE& s, VEC3 view_dir, bool insert_only) const {
        if (i < 0 || i >= int(scene.lamps.size())) return {};
        HIT bent;
        const HIT& h = facing(hit, s, bent);
        const POINT_LIGHT& l = scene.lamps[std::size_t(i)];
        COLOUR c;
        if (s.glow_light == i) c = s.glow * (l.position.z > 2 ? 1.3 : 2.4);
        if (!insert_only || l.position.z > 2) c = c + point_light(l, h, s, view_dir, insert_only ? 0.8 : 1.6);
        return c;
    }
    COLOUR flasher(int i, const HIT& hit, const SURFACE& s, VEC3 view_dir, bool shadows) const {
        const POINT_LIGHT& l = scene.flashers[std::size_t(i)];
        HIT bent;
        const HIT& h = facing(hit, s, bent);
        COLOUR c;
        if (s.glow_light == 100 + i) c = s.glow * 4.0;
        COLOUR lit = point_light(l, h, s, view_dir, 2.4);
        if (shadows && (lit.r + lit.g + lit.b) > 1e-4) lit = lit * map_shadow(scene, scene.flasher_shadow_maps[std::size_t(i)], h);
        return c + lit;
    }
};

struct RECT {
    int x0, y0, x1, y1;  // inclusive-exclusive
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The picture rectangle a light's reach covers.
RECT light_rect(const VIEW& view, int w, int h, int hs, const POINT_LIGHT& l, int margin) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int i = 0; i < 8; ++i) {
        const VEC3 corner{l.position.x + ((i & 1) ? l.reach : -l.reach), l.position.y + ((i & 2) ? l.reach : -l.reach),
                          (i & 4) ? std::max(l.position.z + 24.0, 40.0) : -2.0};
        double px = 0, py = 0;
        if (!project_to_picture(view, w, h, hs, to_world(corner), &px, &py)) continue;
        x0 = std::min(x0, px);
        y0 = std::min(y0, py);
        x1 = std::max(x1, px);
        y1 = std::max(y1, py);
    }
    RECT r{std::max(0, int(x0) - margin), std::max(0, int(y0) - margin), std::min(w, int(x1) + margin + 1),
           std::min(h, int(y1) + margin + 1)};
    if (r.x1 <= r.x0 || r.y1 <= r.y0) r = {0, 0, 0, 0};
    return r;
}

// A soft glow around the bright parts of a light's picture.
void add_bloom(IMAGE& image, double radius, double strength) {
    if (image.width == 0 || image.height == 0) return;
    const int r = std::max(1, int(radius));
    std::vector<double> kernel(std::size_t(2 * r + 1));
    double sum = 0;
    for (int i = -r; i <= r; ++i) sum += kernel[std::size_t(i + r)] = std::exp(-(i * i) / (0.5 * r * r));
    for (double& k : kernel) k /= sum;
    IMAGE a(image.width, image.height), b(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            COLOUR c;
            for (int i = -r; i <= r; ++i) {
                const int xx = x + i;
                if (xx >= 0 && xx < image.width) c = c + image.at(xx, y) * kernel[std::size_t(i + r)];
            }
            a.at(x, y) = c;
        }
    }
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            COLOUR c;
            for (int i = -r; i <= r; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < image.height) c = c + a.at(x, yy) * kernel[std::size_t(i + r)];
            }
            b.at(x, y) = c;
        }
    }
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = image.pixels[i] + b.pixels[i] * strength;
}

VECTOR3D vf(VEC3 v) { return VECTOR3D(float(v.x), float(v.y), float(v.z)); }

// The clear ramp a hit was seen through, as a hit of its own.
HIT ramp_in_front(const HIT& hit, VEC3 o, VEC3 d) {
    HIT ramp;
    ramp.hit = true;
    ramp.t = hit.ramp_t;
    ramp.p = o + d * hit.ramp_t;
    ramp.n = hit.ramp_n;
    ramp.material = MAT_RAMP;
    ramp.tint = hit.ramp_tint;
    ramp.spare = hit.ramp_spare;
    ramp.z0 = hit.ramp_z0, ramp.z1 = hit.ramp_z1;
    return ramp;
}

// The eye ray through a picture position (pixels from the top-left), in playfield pixels.
// The picture is the bottom part of the camera's screen when the view's screen is taller.
void picture_ray(int picture_height, double x, double y, VEC3* origin, VEC3* direction) {
    RAY ray;
    camera_screen_ray(&ray, float(x), float(picture_height - y));
    *origin = to_pixels({ray.origin.x, ray.origin.y, ray.origin.z});
    *direction = normalised({ray.direction.x, ray.direction.y, ray.direction.z});
}

template <typename F>
void parallel_rows(int rows, int threads, F&& work) {
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < std::max(1, threads); ++t) {
        workers.emplace_back([&] {
            for (int row = next++; row < rows; row = next++) work(row);
        });
    }
    for (std::thread& w : workers) w.join();
}

// Each pixel of a rectangle of the picture, ss by ss rays a pixel, the rows shared among the
// threads: `ray(pixel, o, d)` with the pixel counted within the rectangle. A ray that does not point
// down reaches nothing of the table and is left out.
template <typename RAY>
void rectangle_rays(int picture_height, int left, int top, int width, int height, int ss, int threads, WORK_METER* meter,
                    double row_work, RAY&& ray) {
    parallel_rows(height, threads, [&](int row) {
        const int y = top + row;
        for (int x = left; x < left + width; ++x) {
            const std::size_t pixel = std::size_t(row) * width + (x - left);
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    VEC3 o, d;
                    picture_ray(picture_height, x + (sx + 0.5) / ss, y + (sy + 0.5) / ss, &o, &d);
                    if (d.z >= 0) continue;
                    ray(pixel, o, d);
                }
            }
        }
        count_work(meter, row_work);
    });
}

}  // namespace

float SCENE::map_at(const std::vector<float>& map, double x, double y) const {
    if (map.empty()) return 1.0f;
    const double fx = std::clamp(x - X0 - 0.5, 0.0, WIDTH_PX - 1.001), fy = std::clamp(y - Y0 - 0.5, 0.0, HEIGHT_PX - 1.001);
    const int ix = int(fx), iy = int(fy);
    const double ax = fx - ix, ay = fy - iy;
    const float* r0 = &map[std::size_t(iy) * WIDTH_PX + ix];
    const float* r1 = r0 + WIDTH_PX;
    return float((r0[0] * (1 - ax) + r0[1] * ax) * (1 - ay) + (r1[0] * (1 - ax) + r1[1] * ax) * ay);
}

void prepare_lighting(SCENE& scene, int threads, WORK_METER* meter) {
    const std::size_t n = std::size_t(SCENE::WIDTH_PX) * SCENE::HEIGHT_PX;
    scene.openness_map.assign(n, 1.0f);
    scene.gi_shadow_map.assign(n, 1.0f);
    for (auto& m : scene.flasher_shadow_maps) m.assign(n, 1.0f);
    parallel_rows(SCENE::HEIGHT_PX, threads, [&](int row) {
        const double y = SCENE::Y0 + row + 0.5;
        for (int col = 0; col < SCENE::WIDTH_PX; ++col) {
            const double x = SCENE::X0 + col + 0.5;
            const std::size_t i = std::size_t(row) * SCENE::WIDTH_PX + col;
            // The highest surface here.
            const int cx = int((x - SCENE::X0) * SCENE::CELLS_PER_PIXEL), cy = int((y - SCENE::Y0) * SCENE::CELLS_PER_PIXEL);
            double top = -100;
            for (const SLAB& s : scene.cell(cx, cy)) {
                if (s.material != MAT_NONE && s.material != MAT_RAMP) top = std::max(top, double(s.z1));
            }
            if (top < -50) continue;
            HIT h;
            h.hit = true;
            h.p = {x, y, top};
            h.n = {0, 0, 1};
            h.material = MAT_PLAYFIELD;
            scene.openness_map[i] = float(measure_openness(scene, h));
            if (std::fabs(top) > 0.01) continue;  // the maps below are for the playfield
            double lit = 0, reached = 0;
            for (const POINT_LIGHT& bulb : scene.gi_lights) {
                const VEC3 to = bulb.position - h.p;
                const double dist = std::sqrt(dot(to, to));
                if (dist >= bulb.reach) continue;
                const double f = 1.0 - (dist / bulb.reach) * (dist / bulb.reach);
                const double w = f * f * std::max(0.0, to.z / dist);
                lit += w;
                reached += w * shadow(scene, h, bulb.position);
            }
            if (lit > 1e-9) scene.gi_shadow_map[i] = float(reached / lit);
            for (int f = 0; f < 8; ++f) {
                const POINT_LIGHT& l = scene.flashers[std::size_t(f)];
                const VEC3 to = l.position - h.p;
                if (dot(to, to) >= l.reach * l.reach) continue;
                scene.flasher_shadow_maps[std::size_t(f)][i] = float(shadow(scene, h, l.position));
            }
        }
        count_work(meter, SCENE::WIDTH_PX * WORK_LIGHT_MAP_TEXEL);
    });
}

const VIEW* find_view(int index) {
    for (const VIEW& v : k_views) {
        if (v.index == index) return &v;
    }
    return nullptr;
}

const VIEW* find_view(const std::string& name) {
    for (const VIEW& v : k_views) {
        if (name == v.name) return &v;
    }
    return nullptr;
}

void picture_size(const VIEW& view, int height, int* width, int* screen_height) {
    *screen_height = int(height * view.height_multiplier);
    *width = int(std::lround(view.aspect * (*screen_height)));
}

void set_view_camera(const VIEW& view, int width, int screen_height) {
    const float tangent = float(std::tan(view.fov_degrees * 0.5 / 57.295776));
    camera_set(vf(view.eye), vf(view.target), tangent, VECTOR3D(0, 0, 0), 0.0f, 0.0f, 1000.0f, float(view.aspect),
               std::uint32_t(width), std::uint32_t(screen_height));
    g_eye_px = to_pixels(view.eye);
    g_view = view.index;
    g_pixel_angle = screen_height > 0 ? 2.0 * double(tangent) / screen_height : 0.0;
}

bool project_to_picture(const VIEW& view, int width, int height, int screen_height, VEC3 world, double* px, double* py) {
    (void)width;
    const VEC3 eye = {camera_get_eye().x, camera_get_eye().y, camera_get_eye().z};
    const VEC3 forward = normalised(view.target - view.eye);
    if (dot(world - eye, forward) <= 1e-4) return false;
    const VECTOR2D s = camera_project_to_screen(vf(world));
    (void)screen_height;
    *px = s.x;
    *py = height - s.y;
    return true;
}

void render_view(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, VIEW_RENDER& out) {
    int w = 0, hs = 0;
    picture_size(view, options.height, &w, &hs);
    const int h = options.height;
    out.width = w;
    out.height = h;
    out.screen_height = hs;
    set_view_camera(view, w, hs);
    for (IMAGE& g : out.groups) g = IMAGE(w, h);
    out.depth.assign(std::size_t(w) * h, 0.0f);

    // The rectangles of the lights (and room for their glow).
    const int bloom = std::max(2, h / 160);
    std::array<RECT, 85> lamp_rects{};
    std::array<RECT, 8> flasher_rects{};
    for (int i = 0; i < 85; ++i) {
        const POINT_LIGHT& l = scene.lamps[std::size_t(i)];
        lamp_rects[std::size_t(i)] = l.reach > 0 ? light_rect(view, w, h, hs, l, 2 * bloom) : RECT{0, 0, 0, 0};
        const RECT& r = lamp_rects[std::size_t(i)];
        out.lamps[std::size_t(i)].left = r.x0;
        out.lamps[std::size_t(i)].top = r.y0;
        out.lamps[std::size_t(i)].image = IMAGE(r.x1 - r.x0, r.y1 - r.y0);
        out.lamps[std::size_t(i)].insert_only = IMAGE(r.x1 - r.x0, r.y1 - r.y0);
    }
    for (int i = 0; i < 8; ++i) {
        const RECT r = light_rect(view, w, h, hs, scene.flashers[std::size_t(i)], 3 * bloom);
        flasher_rects[std::size_t(i)] = r;
        out.flashers[std::size_t(i)].left = r.x0;
        out.flashers[std::size_t(i)].top = r.y0;
        out.flashers[std::size_t(i)].image = IMAGE(r.x1 - r.x0, r.y1 - r.y0);
    }

    const SHADER shader{scene, view.backbox};
    const int ss = std::max(1, options.supersample);
    const double weight = 1.0 / (ss * ss);
    parallel_rows(h, options.threads, [&](int y) {
        std::vector<int> lamps_here, flashers_here;
        for (int x = 0; x < w; ++x) {
            lamps_here.clear();
            flashers_here.clear();
            for (int i = 0; i < 85; ++i)
                if (lamp_rects[std::size_t(i)].contains(x, y)) lamps_here.push_back(i);
            for (int i = 0; i < 8; ++i)
                if (flasher_rects[std::size_t(i)].contains(x, y)) flashers_here.push_back(i);
            float nearest = 1e30f;
            COLOUR groups[4];
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    VEC3 o, d;
                    picture_ray(h, x + (sx + 0.5) / ss, y + (sy + 0.5) / ss, &o, &d);
                    const HIT hit = trace(scene, o, d, view.backbox);
                    if (!hit.hit) {
                        groups[LIGHT_AMBIENT] = groups[LIGHT_AMBIENT] + COLOUR{0.01, 0.01, 0.012} * weight;
                        continue;
                    }
                    nearest = std::min(nearest, float(hit.t * METRES_PER_PIXEL));
                    const SURFACE s = surface_of(scene, hit);
                    const double open = openness(scene, hit);
                    // A clear ramp in front: part of its own colour and shine, the rest seen through it.
                    HIT ramp_hit;
                    SURFACE ramp_surface;
                    double clear = 0.0;
                    if (hit.ramp) {
                        ramp_hit = ramp_in_front(hit, o, d);
                        ramp_surface = surface_of(scene, ramp_hit);
                        clear = 1.0 - ramp_surface.opacity;
                        nearest = std::min(nearest, float(hit.ramp_t * METRES_PER_PIXEL));
                    }
                    auto through = [&](COLOUR behind, COLOUR on_ramp) {
                        return hit.ramp ? behind * clear + on_ramp * (1.0 - clear) : behind;
                    };
                    for (int g = 0; g < 4; ++g) {
                        COLOUR c = shader.group(g, hit, s, d, open);
                        if (hit.ramp) c = through(c, shader.group(g, ramp_hit, ramp_surface, d, 1.0));
                        groups[g] = groups[g] + c * weight;
                    }
                    for (int i : lamps_here) {
                        COLOUR c = shader.lamp(i, hit, s, d, false);
                        COLOUR c_small = shader.lamp(i, hit, s, d, true);
                        if (hit.ramp) {
                            c = through(c, shader.lamp(i, ramp_hit, ramp_surface, d, false));
                            c_small = through(c_small, COLOUR{});
                        }
                        LIGHT_IMAGE& li = out.lamps[std::size_t(i)];
                        li.image.at(x - li.left, y - li.top) = li.image.at(x - li.left, y - li.top) + c * weight;
                        li.insert_only.at(x - li.left, y - li.top) = li.insert_only.at(x - li.left, y - li.top) + c_small * weight;
                    }
                    for (int i : flashers_here) {
                        COLOUR c = shader.flasher(i, hit, s, d, hit.material == MAT_PLAYFIELD);
                        if (hit.ramp) c = through(c, shader.flasher(i, ramp_hit, ramp_surface, d, false));
                        LIGHT_IMAGE& li = out.flashers[std::size_t(i)];
                        li.image.at(x - li.left, y - li.top) = li.image.at(x - li.left, y - li.top) + c * weight;
                    }
                }
            }
            for (int g = 0; g < 4; ++g) out.groups[std::size_t(g)].at(x, y) = groups[g];
            out.depth[std::size_t(y) * w + x] = nearest;
        }
        count_work(options.meter, double(w) * ss * ss * WORK_PICTURE_SAMPLE);
    });
    float far = 0, near = 1e30f;
    for (float& dpt : out.depth) {
        if (dpt < 1e29f) {
            far = std::max(far, dpt);
            near = std::min(near, dpt);
        }
    }
    if (near > far) near = 0, far = 1;
    for (float& dpt : out.depth) {
        if (dpt >= 1e29f) dpt = far;
    }
    out.depth_min = near;
    out.depth_max = std::max(far, near + 1e-3f);
    for (LIGHT_IMAGE& l : out.lamps) add_bloom(l.image, bloom, 0.8);
    for (LIGHT_IMAGE& l : out.flashers) add_bloom(l.image, bloom * 2.0, 0.6);
}

namespace {

// The lights that can reach an object at all: the light groups always; a lamp or flasher when its
// reach touches the box the object stays in, or when the object glows with it. The others would
// draw nothing, so their pictures are neither made nor drawn.
std::vector<bool> lights_reaching(const SCENE& scene, const std::vector<LIGHT_REF>& lights, VEC3 lo, VEC3 hi,
                                  const std::vector<int>& glows) {
    std::vector<bool> active(lights.size(), true);
    for (std::size_t li = 0; li < lights.size(); ++li) {
        const LIGHT_REF& l = lights[li];
        if (l.kind <= LIGHT_BACKBOX || l.index < 0 || l.index >= (l.kind == LIGHT_LAMP ? 85 : 8)) continue;
        const POINT_LIGHT& p = l.kind == LIGHT_LAMP ? scene.lamps[std::size_t(l.index)] : scene.flashers[std::size_t(l.index)];
        const int glow = l.kind == LIGHT_LAMP ? l.index : 100 + l.index;
        if (std::find(glows.begin(), glows.end(), glow) != glows.end()) continue;
        const double dx = std::max({lo.x - p.position.x, 0.0, p.position.x - hi.x});
        const double dy = std::max({lo.y - p.position.y, 0.0, p.position.y - hi.y});
        const double dz = std::max({lo.z - p.position.z, 0.0, p.position.z - hi.z});
        active[li] = std::sqrt(dx * dx + dy * dy + dz * dz) < p.reach + 1.0;
    }
    return active;
}

// Draws an object's frames over its rectangle. `hit_at(frame, o, d, hit)` finds the object along a
// ray in a frame; `surface(hit)` gives its look. Each ray is made, and tested against the table in
// front of the object, once for all frames. An object that also stands at rest in the table's
// picture (in its frame `rest_frame`) covers in every frame what it covers at rest, with the table
// seen there without it, so that a moved frame hides it where it stood; and what of the table lies
// inside it at rest (`part`), never seen, hides none of its moved frames.
template <typename HIT_AT, typename SURFACE_AT>
void render_object_frames(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, int frames,
                          const std::vector<LIGHT_REF>& lights, const std::vector<bool>& active, HIT_AT&& hit_at,
                          SURFACE_AT&& surface, FLIPPER_FRAMES& out, double sample_frame_work, int rest_frame = -1,
                          const MOVING_PART* part = nullptr) {
    const int h = options.height;
    out.lights.assign(lights.size(), {});
    for (std::size_t li = 0; li < lights.size(); ++li)
        if (active[li]) out.lights[li].assign(std::size_t(frames), IMAGE(out.width, out.height));
    out.coverage.assign(std::size_t(frames), std::vector<float>(std::size_t(out.width) * out.height, 0.0f));
    out.depth.assign(std::size_t(frames), std::vector<float>(std::size_t(out.width) * out.height, 1e30f));
    if (out.width == 0 || out.height == 0 || frames == 0) return;
    const SHADER shader{scene, view.backbox};
    const int ss = std::max(2, options.supersample);
    const double weight = 1.0 / (ss * ss);
    const double row_work = double(out.width) * ss * ss * frames * sample_frame_work;
    rectangle_rays(h, out.left, out.top, out.width, out.height, ss, options.threads, options.meter, row_work,
                   [&](std::size_t pixel, VEC3 o, VEC3 d) {
        bool front_known = false;
        HIT front;
        // At rest: whether the object shows along this ray (-1 not known yet).
        int rest_shows = -1;
        for (int frame = 0; frame < frames; ++frame) {
            HIT hit;
            bool shows = hit_at(frame, o, d, hit);
            // Hidden behind the table's own parts?
            if (shows || (rest_frame >= 0 && frame != rest_frame)) {
                if (!front_known) {
                    front = trace(scene, o, d, view.backbox);
                    front_known = true;
                }
            }
            // Not behind another moving part: the game lays the parts' own pictures over each other
            // in a fixed order.
            if (shows && front.hit && front.part < 0 && front.t < hit.t - 0.5) {
                // A part set into the table at rest, as a standing target's face into the wall behind
                // it, moves within the room it takes there: knocked back, the face stays in sight.
                const bool within = part != nullptr && rest_frame >= 0 && frame != rest_frame &&
                                    part_frame_holds(*part, rest_frame, front.p) && part_frame_holds(*part, rest_frame, hit.p);
                if (!within) shows = false;
            }
            if (!shows) {
                if (rest_frame < 0 || frame == rest_frame) continue;
                if (rest_shows < 0) {
                    HIT rest;
                    rest_shows = hit_at(rest_frame, o, d, rest) && !(front.hit && front.part < 0 && front.t < rest.t - 0.5) ? 1 : 0;
                }
                if (rest_shows == 0 || !front.hit) continue;
                // The table where the object stood.
                const SURFACE fs = surface_of(scene, front);
                const double open = openness(scene, front);
                HIT ramp_hit;
                SURFACE ramp_surface;
                double clear = 1.0;
                if (front.ramp) {
                    ramp_hit = ramp_in_front(front, o, d);
                    ramp_surface = surface_of(scene, ramp_hit);
                    clear = 1.0 - ramp_surface.opacity;
                }
                out.coverage[std::size_t(frame)][pixel] += float(weight);
                for (std::size_t li = 0; li < lights.size(); ++li) {
                    if (!active[li]) continue;
                    const LIGHT_REF& l = lights[li];
                    COLOUR c, on_ramp;
                    if (l.kind <= LIGHT_BACKBOX) {
                        c = shader.group(l.kind, front, fs, d, open);
                        if (front.ramp) on_ramp = shader.group(l.kind, ramp_hit, ramp_surface, d, 1.0);
                    } else if (l.kind == LIGHT_LAMP) {
                        c = shader.lamp(l.index, front, fs, d, false);
                        if (front.ramp) on_ramp = shader.lamp(l.index, ramp_hit, ramp_surface, d, false);
                    } else {
                        c = shader.flasher(l.index, front, fs, d, front.material == MAT_PLAYFIELD);
                        if (front.ramp) on_ramp = shader.flasher(l.index, ramp_hit, ramp_surface, d, false);
                    }
                    if (front.ramp) c = c * clear + on_ramp * (1.0 - clear);
                    IMAGE& img = out.lights[li][std::size_t(frame)];
                    img.pixels[pixel] = img.pixels[pixel] + c * weight;
                }
                continue;
            }
            const SURFACE s = surface(hit);
            out.coverage[std::size_t(frame)][pixel] += float(weight);
            float& nearest = out.depth[std::size_t(frame)][pixel];
            nearest = std::min(nearest, float(hit.t * METRES_PER_PIXEL));
            for (std::size_t li = 0; li < lights.size(); ++li) {
                if (!active[li]) continue;
                COLOUR c;
                const LIGHT_REF& l = lights[li];
                if (l.kind <= LIGHT_BACKBOX) c = shader.group(l.kind, hit, s, d, 1.0);
                else if (l.kind == LIGHT_LAMP) c = shader.lamp(l.index, hit, s, d, false);
                else c = shader.flasher(l.index, hit, s, d, false);
                IMAGE& img = out.lights[li][std::size_t(frame)];
                img.pixels[pixel] = img.pixels[pixel] + c * weight;
            }
        }
    });
}

}  // namespace

PICTURE_RECT flipper_rectangle(const VIEW& view, int height, int flipper) {
    int w = 0, hs = 0;
    picture_size(view, height, &w, &hs);
    const int h = height;
    set_view_camera(view, w, hs);
    PICTURE_RECT rect;
    const FLIPPER_SHAPE& f = flipper_shapes[flipper];
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int k = 0; k <= 8; ++k) {
        double dx = 0, dy = 0;
        flipper_direction(f, k / 8.0, &dx, &dy);
        for (int e = 0; e < 2; ++e) {
            const double along = e == 0 ? 0.0 : FLIPPER_LENGTH - FLIPPER_PIVOT_RADIUS - FLIPPER_TIP_RADIUS;
            const double r = e == 0 ? FLIPPER_PIVOT_RADIUS : FLIPPER_TIP_RADIUS;
            for (int c = 0; c < 8; ++c) {
                const VEC3 p{f.pivot_x + dx * along + r * std::cos(c * M_PI / 4), f.pivot_y + dy * along + r * std::sin(c * M_PI / 4),
                             (c & 1) ? FLIPPER_HEIGHT : 0.0};
                double px = 0, py = 0;
                if (!project_to_picture(view, w, h, hs, to_world(p), &px, &py)) continue;
                x0 = std::min(x0, px);
                y0 = std::min(y0, py);
                x1 = std::max(x1, px);
                y1 = std::max(y1, py);
            }
        }
    }
    rect.left = std::clamp(int(x0) - 2, 0, w);
    rect.top = std::clamp(int(y0) - 2, 0, h);
    rect.width = std::max(0, std::min(w, int(x1) + 3) - rect.left);
    rect.height = std::max(0, std::min(h, int(y1) + 3) - rect.top);
    return rect;
}

void render_flipper(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, int flipper,
                    const std::vector<LIGHT_REF>& lights, const std::vector<double>& strokes, FLIPPER_FRAMES& out) {
    int w = 0, hs = 0;
    picture_size(view, options.height, &w, &hs);
    const int h = options.height;
    set_view_camera(view, w, hs);
    const FLIPPER_SHAPE& f = flipper_shapes[flipper];
    const PICTURE_RECT swept = flipper_rectangle(view, h, flipper);
    out.left = swept.left, out.top = swept.top, out.width = swept.width, out.height = swept.height;
    const int frames = int(strokes.size());
    // The bat's direction in each frame, worked out once.
    std::vector<std::array<double, 2>> directions(static_cast<std::size_t>(frames));
    for (int frame = 0; frame < frames; ++frame)
        flipper_direction(f, strokes[std::size_t(frame)], &directions[std::size_t(frame)][0], &directions[std::size_t(frame)][1]);
    const double reach = FLIPPER_LENGTH + FLIPPER_PIVOT_RADIUS;
    const std::vector<bool> active = lights_reaching(scene, lights, {f.pivot_x - reach, f.pivot_y - reach, 0.0},
                                                     {f.pivot_x + reach, f.pivot_y + reach, FLIPPER_HEIGHT}, {});
    const MATERIAL_DESC& body = scene.art.materials.at("flipper");
    const MATERIAL_DESC& rubber = scene.art.materials.at("flipper_rubber");
    auto hit_at = [&](int frame, VEC3 o, VEC3 d, HIT& hit) {
        const double dx = directions[std::size_t(frame)][0], dy = directions[std::size_t(frame)][1];
        // Down through the bat's height in small steps.
        const double t_top = (FLIPPER_HEIGHT - o.z) / d.z, t_bottom = (0.0 - o.z) / d.z;
        const double step = 0.25 / std::max(0.2, std::hypot(d.x, d.y));
        for (double t = t_top; t <= t_bottom; t += std::min(step, t_bottom - t_top + 1e-9)) {
            const VEC3 p = o + d * t;
            if (flipper_distance(f, dx, dy, p.x, p.y) > 0) continue;
            hit.hit = true;
            hit.t = t;
            hit.p = p;
            if (t == t_top) {
                hit.n = {0, 0, 1};
            } else {
                const double e = 0.2;
                const double gx = flipper_distance(f, dx, dy, p.x + e, p.y) - flipper_distance(f, dx, dy, p.x - e, p.y);
                const double gy = flipper_distance(f, dx, dy, p.x, p.y + e) - flipper_distance(f, dx, dy, p.x, p.y - e);
                hit.n = normalised({gx, gy, 0});
            }
            return true;
        }
        return false;
    };
    auto surface = [&](const HIT& hit) {
        SURFACE s;
        const bool band = hit.n.z < 0.5 && hit.p.z > 2.0 && hit.p.z < 8.0;
        const MATERIAL_DESC& m = band ? rubber : body;
        s.albedo = m.colour;
        s.shine = m.shine;
        s.gloss = m.gloss;
        s.metal = m.metal;
        return s;
    };
    render_object_frames(scene, view, options, frames, lights, active, hit_at, surface, out, WORK_FLIPPER_SAMPLE_FRAME);
}

namespace {

// Whether the bat (lying along dx, dy) stands on the straight way from a to b across the
// playfield: the nearest points of that way and the bat's middle line, against the bat's
// half-width there.
bool bat_crosses(const FLIPPER_SHAPE& f, double dx, double dy, double ax, double ay, double bx, double by) {
    const double tip = FLIPPER_LENGTH - FLIPPER_PIVOT_RADIUS - FLIPPER_TIP_RADIUS;
    const double ux = bx - ax, uy = by - ay;  // the way
    const double vx = dx * tip, vy = dy * tip;  // the bat's middle line from the pivot
    const double wx = ax - f.pivot_x, wy = ay - f.pivot_y;
    const double a = ux * ux + uy * uy, b = ux * vx + uy * vy, c = vx * vx + vy * vy;
    const double d = ux * wx + uy * wy, e = vx * wx + vy * wy;
    const double den = a * c - b * b;
    double s = den > 1e-9 ? std::clamp((b * e - c * d) / den, 0.0, 1.0) : 0.0;
    double t = (b * s + e) / c;
    if (t < 0.0 || t > 1.0) {
        t = std::clamp(t, 0.0, 1.0);
        s = a > 1e-12 ? std::clamp((b * t - d) / a, 0.0, 1.0) : 0.0;
    }
    const double px = wx + ux * s - vx * t, py = wy + uy * s - vy * t;
    const double r = FLIPPER_PIVOT_RADIUS + (FLIPPER_TIP_RADIUS - FLIPPER_PIVOT_RADIUS) * t;
    return px * px + py * py <= r * r;
}

}  // namespace

void render_flipper_shadows(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, int flipper,
                            const std::vector<double>& strokes, const VIEW_RENDER& table, const FLIPPER_FRAMES& bat,
                            SHADOW_FRAMES& out) {
    int w = 0, hs = 0;
    picture_size(view, options.height, &w, &hs);
    const int h = options.height;
    set_view_camera(view, w, hs);
    const FLIPPER_SHAPE& f = flipper_shapes[flipper];
    const int frames = int(strokes.size());
    const int grow = std::max(bat.width, bat.height) / 3;
    out.left = std::max(0, bat.left - grow);
    out.top = std::max(0, bat.top - grow);
    out.width = std::max(0, std::min(w, bat.left + bat.width + grow) - out.left);
    out.height = std::max(0, std::min(h, bat.top + bat.height + grow) - out.top);
    for (std::vector<IMAGE>& g : out.groups) g.assign(std::size_t(frames), IMAGE(out.width, out.height));
    for (int g = 0; g < 2; ++g) {
        out.before[std::size_t(g)] = IMAGE(out.width, out.height);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) out.before[std::size_t(g)].at(x, y) = table.groups[std::size_t(g)].at(out.left + x, out.top + y);
    }
    if (out.width == 0 || out.height == 0 || frames == 0) return;
    std::vector<std::array<double, 2>> directions(static_cast<std::size_t>(frames));
    for (int frame = 0; frame < frames; ++frame)
        flipper_direction(f, strokes[std::size_t(frame)], &directions[std::size_t(frame)][0], &directions[std::size_t(frame)][1]);
    const double bat_reach = FLIPPER_LENGTH;
    const double sky_reach = 24.0;
    // Shadows are soft: a ray a pixel is enough.
    const int ss = 1;
    const double weight = 1.0;
    parallel_rows(out.height, options.threads, [&](int row) {
        const int y = out.top + row;
        for (int x = out.left; x < out.left + out.width; ++x) {
            const std::size_t pixel = std::size_t(row) * out.width + (x - out.left);
            // The bat's own pixels are drawn by the bat.
            const bool on_bat = x >= bat.left && y >= bat.top && x < bat.left + bat.width && y < bat.top + bat.height;
            const std::size_t bat_pixel = on_bat ? std::size_t(y - bat.top) * bat.width + (x - bat.left) : 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    VEC3 o, d;
                    picture_ray(h, x + (sx + 0.5) / ss, y + (sy + 0.5) / ss, &o, &d);
                    const HIT hit = trace(scene, o, d, view.backbox);
                    if (!hit.hit || hit.material != MAT_PLAYFIELD || hit.n.z < 0.5 || std::fabs(hit.p.z) > 0.01) continue;
                    const VEC3 p = hit.p;
                    const double from_pivot = std::hypot(p.x - f.pivot_x, p.y - f.pivot_y);
                    // The bulbs that light this point, and how much each gives.
                    double gi_total = 0;
                    std::array<double, 32> bulb_weight{};
                    std::array<VEC3, 32> bulb_end{};
                    int bulbs = 0;
                    for (const POINT_LIGHT& bulb : scene.gi_lights) {
                        const VEC3 to = bulb.position - p;
                        const double dist = std::sqrt(dot(to, to));
                        if (dist >= bulb.reach || to.z <= 0) continue;
                        const double fall = 1.0 - (dist / bulb.reach) * (dist / bulb.reach);
                        const double wgt = fall * fall * (to.z / dist);
                        gi_total += wgt;
                        if (bulbs == int(bulb_weight.size())) continue;
                        // Only the way up to the bat's height can pass through it.
                        const double part = std::min(1.0, FLIPPER_HEIGHT / to.z);
                        if (from_pivot > bat_reach + std::hypot(to.x, to.y) * part) continue;
                        bulb_weight[std::size_t(bulbs)] = wgt;
                        bulb_end[std::size_t(bulbs)] = p + to * part;
                        ++bulbs;
                    }
                    const double gi_here = table.groups[1].at(x, y).r + table.groups[1].at(x, y).g + table.groups[1].at(x, y).b;
                    for (int frame = 0; frame < frames; ++frame) {
                        const double dx = directions[std::size_t(frame)][0], dy = directions[std::size_t(frame)][1];
                        const double open = on_bat ? 1.0 - bat.coverage[std::size_t(frame)][bat_pixel] : 1.0;
                        if (open <= 0.0) continue;
                        double blocked = 0;
                        if (gi_total > 0 && gi_here > 0) {
                            for (int b = 0; b < bulbs; ++b) {
                                if (bat_crosses(f, dx, dy, p.x, p.y, bulb_end[std::size_t(b)].x, bulb_end[std::size_t(b)].y))
                                    blocked += bulb_weight[std::size_t(b)];
                            }
                        }
                        // The sky the bat hides, measured as the table's openness is.
                        double hidden = 0;
                        if (from_pivot < bat_reach + sky_reach) {
                            for (int i = 0; i < 8; ++i) {
                                const double a = (i + 0.5) * 2 * M_PI / 8;
                                const double ex = std::cos(a), ey = std::sin(a);
                                double highest = 0;
                                for (double r = 1.5; r <= sky_reach; r *= 1.45) {
                                    if (flipper_distance(f, dx, dy, p.x + ex * r, p.y + ey * r) <= 0) highest = std::max(highest, FLIPPER_HEIGHT / r);
                                }
                                hidden += std::atan(highest) / (M_PI / 2);
                            }
                            hidden = 0.65 * hidden / 8;
                        }
                        if (blocked <= 0 && hidden <= 0) continue;
                        const COLOUR sky = table.groups[0].at(x, y) * (-hidden * open * weight);
                        const COLOUR gi = gi_total > 0 ? table.groups[1].at(x, y) * (-(blocked / gi_total) * open * weight) : COLOUR{};
                        IMAGE& a_img = out.groups[0][std::size_t(frame)];
                        IMAGE& g_img = out.groups[1][std::size_t(frame)];
                        a_img.pixels[pixel] = a_img.pixels[pixel] + sky;
                        g_img.pixels[pixel] = g_img.pixels[pixel] + gi;
                    }
                }
            }
        }
        count_work(options.meter, double(out.width) * frames * WORK_SHADOW_SAMPLE_FRAME);
    });
}

namespace {

// The first slab of a moving part's frame along a ray between t0 and t1, cell by cell.
bool frame_hit(const MOVING_PART_FRAME& shape, VEC3 o, VEC3 d, double t0, double t1, HIT& hit) {
    const double k = SCENE::CELLS_PER_PIXEL, cell = 1.0 / k;
    const double gx0 = SCENE::X0 + shape.cx0 * cell, gy0 = SCENE::Y0 + shape.cy0 * cell;
    const double gx1 = gx0 + shape.nx * cell, gy1 = gy0 + shape.ny * cell;
    clip_to_rectangle(o, d, gx0 + 1e-9, gy0 + 1e-9, gx1 - 1e-9, gy1 - 1e-9, t0, t1);
    if (t0 >= t1) return false;
    const VEC3 p = o + d * t0;
    int cx = std::clamp(int(std::floor((p.x - gx0) * k)), 0, shape.nx - 1);
    int cy = std::clamp(int(std::floor((p.y - gy0) * k)), 0, shape.ny - 1);
    const int step_x = d.x > 0 ? 1 : -1, step_y = d.y > 0 ? 1 : -1;
    double t_max_x = std::fabs(d.x) < 1e-12 ? 1e30 : (gx0 + (cx + (step_x > 0 ? 1 : 0)) * cell - o.x) / d.x;
    double t_max_y = std::fabs(d.y) < 1e-12 ? 1e30 : (gy0 + (cy + (step_y > 0 ? 1 : 0)) * cell - o.y) / d.y;
    const double t_delta_x = std::fabs(d.x) < 1e-12 ? 1e30 : cell / std::fabs(d.x);
    const double t_delta_y = std::fabs(d.y) < 1e-12 ? 1e30 : cell / std::fabs(d.y);
    double t_in = t0;
    int last_axis = -1;
    while (t_in < t1) {
        const double t_out = std::min({t_max_x, t_max_y, t1});
        const auto& slabs = shape.cells[std::size_t(cy) * shape.nx + cx];
        const double ccx = gx0 + (cx + 0.5) * cell, ccy = gy0 + (cy + 0.5) * cell;
        double best_t = 1e30;
        const SLAB* best = nullptr;
        bool best_side = false, best_edge = false;
        for (const SLAB& s : slabs) {
            if (s.material == MAT_NONE) continue;
            double t;
            bool side, edge;
            if (slab_span(s, o, d, ccx, ccy, t_in, t_out, t, side, edge) && t < best_t) {
                best_t = t, best = &s, best_side = side, best_edge = edge;
            }
        }
        if (best != nullptr) {
            hit.hit = true;
            hit.t = best_t;
            hit.p = o + d * best_t;
            hit.material = best->material;
            hit.light = best->light;
            hit.tint = best->tint;
            hit.z0 = best->z0, hit.z1 = best->z1;
            if (!best_side) hit.n = top_normal(*best);
            else if (best_edge) hit.n = normalised({best->edge_nx / 127.0, best->edge_ny / 127.0, 0.0});
            else if (last_axis == 0) hit.n = {double(-step_x), 0, 0};
            else if (last_axis == 1) hit.n = {0, double(-step_y), 0};
            else hit.n = {0, 0, 1};
            return true;
        }
        if (t_out >= t1) break;
        if (t_max_x < t_max_y) {
            cx += step_x, t_in = t_max_x, t_max_x += t_delta_x, last_axis = 0;
            if (cx < 0 || cx >= shape.nx) break;
        } else {
            cy += step_y, t_in = t_max_y, t_max_y += t_delta_y, last_axis = 1;
            if (cy < 0 || cy >= shape.ny) break;
        }
    }
    return false;
}

// The table drawn without a part standing in it at rest, while the part's own frames are drawn.
struct WITHOUT_PART {
    const SCENE& scene;
    const MOVING_PART* was;
    WITHOUT_PART(const SCENE& s, const MOVING_PART& part) : scene(s), was(s.without) { s.without = &part; }
    ~WITHOUT_PART() { scene.without = was; }
    WITHOUT_PART(const WITHOUT_PART&) = delete;
    WITHOUT_PART& operator=(const WITHOUT_PART&) = delete;
};

// Where a ray meets a moving part's frame.
bool part_frame_hit(const MOVING_PART& part, int frame, VEC3 o, VEC3 d, HIT& hit) {
    const double k = SCENE::CELLS_PER_PIXEL;
    const MOVING_PART_FRAME& shape = part.frames[std::size_t(frame)];
    if (shape.nx == 0) return false;
    // Through the part's height, from a little above it so that its tops are met as tops (a ray
    // going up, as towards a light, from a little below it).
    if (std::fabs(d.z) < 1e-12) return false;
    double t_top = (part.z_high + 1.0 - o.z) / d.z, t_bottom = (part.z_low - 0.01 - o.z) / d.z;
    if (t_top > t_bottom) std::swap(t_top, t_bottom);
    if (t_bottom <= 0) return false;
    // A ray that passes beside the frame's cells finds nothing in it.
    const double fx0 = SCENE::X0 + shape.cx0 / k, fx1 = SCENE::X0 + (shape.cx0 + shape.nx) / k;
    const double fy0 = SCENE::Y0 + shape.cy0 / k, fy1 = SCENE::Y0 + (shape.cy0 + shape.ny) / k;
    const double ax = o.x + d.x * t_top, bx = o.x + d.x * t_bottom, ay = o.y + d.y * t_top, by = o.y + d.y * t_bottom;
    if (std::max(ax, bx) < fx0 - 1.0 || std::min(ax, bx) > fx1 + 1.0 || std::max(ay, by) < fy0 - 1.0 || std::min(ay, by) > fy1 + 1.0)
        return false;
    bool met = shape.nx > 0 && !shape.cells.empty() && frame_hit(shape, o, d, std::max(0.0, t_top), t_bottom, hit);
    for (const WIRE& w : shape.wires) {
        double t = 0;
        if (wire_span(w, o, d, met ? hit.t : t_bottom, t) && t >= std::max(0.0, t_top)) {
            take_wire_hit(w, o, d, t, hit);
            hit.p = o + d * t;
            met = true;
        }
    }
    return met;
}

// Whether a point lies inside a moving part's frame, by a little more than the grid's rounding.
bool part_frame_holds(const MOVING_PART& part, int frame, VEC3 p) {
    const double k = SCENE::CELLS_PER_PIXEL, margin = 0.02;
    const int cx = int(std::floor((p.x - SCENE::X0) * k)), cy = int(std::floor((p.y - SCENE::Y0) * k));
    const auto* slabs = part.frames[std::size_t(frame)].at(cx, cy);
    if (slabs == nullptr) return false;
    const double ccx = SCENE::X0 + (cx + 0.5) / k, ccy = SCENE::Y0 + (cy + 0.5) / k;
    for (const SLAB& s : *slabs) {
        if (s.material == MAT_NONE || p.z < s.z0 + margin || p.z > s.z1 - margin) continue;
        if (s.has_edge() && s.edge_at(p.x - ccx, p.y - ccy) > -margin) continue;
        return true;
    }
    return false;
}

}  // namespace

PICTURE_RECT part_rectangle(const VIEW& view, int height, const MOVING_PART& part) {
    int w = 0, hs = 0;
    picture_size(view, height, &w, &hs);
    const int h = height;
    set_view_camera(view, w, hs);
    const double k = SCENE::CELLS_PER_PIXEL;
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const MOVING_PART_FRAME& f : part.frames) {
        if (f.nx == 0) continue;
        for (int c = 0; c < 8; ++c) {
            const VEC3 p{SCENE::X0 + ((c & 1) ? f.cx0 + f.nx : f.cx0) / k, SCENE::Y0 + ((c & 2) ? f.cy0 + f.ny : f.cy0) / k,
                         (c & 4) ? part.z_high : part.z_low};
            double px = 0, py = 0;
            if (!project_to_picture(view, w, h, hs, to_world(p), &px, &py)) continue;
            x0 = std::min(x0, px), y0 = std::min(y0, py), x1 = std::max(x1, px), y1 = std::max(y1, py);
        }
    }
    if (x1 < x0) x0 = y0 = x1 = y1 = 0;
    PICTURE_RECT r;
    r.left = std::clamp(int(x0) - 2, 0, w);
    r.top = std::clamp(int(y0) - 2, 0, h);
    r.width = std::max(0, std::min(w, int(x1) + 3) - r.left);
    r.height = std::max(0, std::min(h, int(y1) + 3) - r.top);
    return r;
}

void render_moving_part(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, const MOVING_PART& part,
                        const std::vector<LIGHT_REF>& lights, FLIPPER_FRAMES& out) {
    int w = 0, hs = 0;
    picture_size(view, options.height, &w, &hs);
    const int h = options.height;
    set_view_camera(view, w, hs);
    const double k = SCENE::CELLS_PER_PIXEL;
    // The rectangle every frame stays in, on the picture and on the table.
    const PICTURE_RECT rectangle = part_rectangle(view, h, part);
    out.left = rectangle.left, out.top = rectangle.top, out.width = rectangle.width, out.height = rectangle.height;
    VEC3 lo{1e9, 1e9, part.z_low - 1.0}, hi{-1e9, -1e9, part.z_high + 1.0};
    std::vector<int> glows;
    for (const MOVING_PART_FRAME& f : part.frames) {
        if (f.nx == 0) continue;
        lo.x = std::min(lo.x, SCENE::X0 + f.cx0 / k - 1.0), lo.y = std::min(lo.y, SCENE::Y0 + f.cy0 / k - 1.0);
        hi.x = std::max(hi.x, SCENE::X0 + (f.cx0 + f.nx) / k + 1.0), hi.y = std::max(hi.y, SCENE::Y0 + (f.cy0 + f.ny) / k + 1.0);
        for (const std::array<SLAB, MOVING_PART_FRAME::SLABS>& cell : f.cells)
            for (const SLAB& s : cell)
                if (s.material != MAT_NONE && s.light != 0xFF && std::find(glows.begin(), glows.end(), s.light) == glows.end())
                    glows.push_back(s.light);
    }
    const std::vector<bool> active = lights_reaching(scene, lights, lo, hi, glows);
    auto hit_at = [&](int frame, VEC3 o, VEC3 d, HIT& hit) { return part_frame_hit(part, frame, o, d, hit); };
    auto surface = [&](const HIT& hit) { return surface_of(scene, hit); };
    const int rest_frame = scene.at_rest_in_table(part) ? part.rest_frame : -1;
    const WITHOUT_PART without(scene, part);
    render_object_frames(scene, view, options, int(part.frames.size()), lights, active, hit_at, surface, out,
                         WORK_PART_SAMPLE_FRAME, rest_frame, &part);
}

void render_part_in_table(const SCENE& scene, const VIEW& view, const RENDER_OPTIONS& options, const MOVING_PART& part,
                          const FLIPPER_FRAMES& frames, SHADOW_FRAMES& out) {
    int w = 0, hs = 0;
    picture_size(view, options.height, &w, &hs);
    const int h = options.height;
    set_view_camera(view, w, hs);
    out.left = frames.left, out.top = frames.top, out.width = frames.width, out.height = frames.height;
    const int count = int(part.frames.size());
    for (std::vector<IMAGE>& g : out.groups) g.assign(std::size_t(count), IMAGE(out.width, out.height));
    if (out.width == 0 || out.height == 0 || count == 0) return;
    // The table without the part: its frames take the place of the one drawn into it.
    const WITHOUT_PART without(scene, part);
    const SHADER shader{scene, view.backbox};
    const int ss = std::max(1, options.supersample);
    const double weight = 1.0 / (ss * ss);
    const double row_work = double(out.width) * ss * ss * count * WORK_IN_TABLE_SAMPLE_FRAME;
    rectangle_rays(h, out.left, out.top, out.width, out.height, ss, options.threads, options.meter, row_work,
                   [&](std::size_t pixel, VEC3 o, VEC3 d) {
        const HIT table = trace(scene, o, d, view.backbox);
        for (int frame = 0; frame < count; ++frame) {
            HIT hit = table;
            HIT on_part;
            if (part_frame_hit(part, frame, o, d, on_part) && (!table.hit || on_part.t < table.t)) {
                // A clear ramp stays in front of the part only where it is nearer.
                on_part.ramp = table.ramp && table.ramp_t < on_part.t;
                on_part.ramp_t = table.ramp_t, on_part.ramp_n = table.ramp_n, on_part.ramp_tint = table.ramp_tint;
                on_part.ramp_spare = table.ramp_spare, on_part.ramp_z0 = table.ramp_z0, on_part.ramp_z1 = table.ramp_z1;
                hit = on_part;
            }
            for (int g = 0; g < 2; ++g) {
                COLOUR c;
                if (hit.hit) {
                    const SURFACE s = surface_of(scene, hit);
                    c = shader.group(g, hit, s, d, openness(scene, hit));
                    if (hit.ramp) {
                        const HIT ramp = ramp_in_front(hit, o, d);
                        const SURFACE rs = surface_of(scene, ramp);
                        const double clear = 1.0 - rs.opacity;
                        c = c * clear + shader.group(g, ramp, rs, d, 1.0) * (1.0 - clear);
                    }
                }
                IMAGE& img = out.groups[std::size_t(g)][std::size_t(frame)];
                img.pixels[pixel] = img.pixels[pixel] + c * weight;
            }
        }
    });
    // What each frame changes from the one in the table.
    for (int g = 0; g < 2; ++g) out.before[std::size_t(g)] = out.groups[std::size_t(g)][0];
    for (std::vector<IMAGE>& g : out.groups)
        for (int frame = count - 1; frame >= 0; --frame)
            for (std::size_t i = 0; i < g[std::size_t(frame)].pixels.size(); ++i)
                g[std::size_t(frame)].pixels[i] = g[std::size_t(frame)].pixels[i] + g[0].pixels[i] * -1.0;
}

void add_object_depth(const FLIPPER_FRAMES& frames, VIEW_RENDER& view) {
    if (frames.depth.empty()) return;
    for (int y = 0; y < frames.height; ++y) {
        for (int x = 0; x < frames.width; ++x) {
            const std::size_t i = std::size_t(y) * frames.width + x;
            float farthest = 0.0f;
            for (const std::vector<float>& d : frames.depth) farthest = std::max(farthest, d[i]);
            if (farthest >= 1e29f) continue;
            const int px = frames.left + x, py = frames.top + y;
            if (px < 0 || py < 0 || px >= view.width || py >= view.height) continue;
            float& depth = view.depth[std::size_t(py) * view.width + px];
            depth = std::min(depth, farthest);
        }
    }
}

void render_environment(const SCENE& scene, int size, int group, std::array<IMAGE, 6>& faces) {
    (void)scene;
    // GL's cube-map faces: major axis and the directions of s (right) and t (down) on each.
    static const double axes[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};
    for (int f = 0; f < 6; ++f) {
        faces[std::size_t(f)] = IMAGE(size, size);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double s = 2.0 * (x + 0.5) / size - 1.0, t = 2.0 * (y + 0.5) / size - 1.0;
                const VEC3 dir = normalised({axes[f][0][0] + s * axes[f][1][0] + t * axes[f][2][0],
                                             axes[f][0][1] + s * axes[f][1][1] + t * axes[f][2][1],
                                             axes[f][0][2] + s * axes[f][1][2] + t * axes[f][2][2]});
                faces[std::size_t(f)].at(x, y) = room(dir, group);
            }
        }
    }
}

}  // namespace tableart
