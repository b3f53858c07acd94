// dmdvideo: writes the video mode's pictures: "tunnel.bin" (the tunnel film) and "sprites.bin"
// (the ship in its rotation steps and the items at every size) from a readable manifest.
//
//   dmdvideo --manifest content/dmd/video.txt --out DIR
//
// "tunnel.bin": 38 frames of 128 x 56 dots, one byte a dot (0..15). Frames 0..5 loop while the
// ship flies down the tunnel; frames 6..37 are the bend between two sections. The tunnel's axis
// lies at (64, 28); a ring `depth` steps ahead of the ship has radius 64 * 31 / (depth * 9 / 4 + 31),
// the same perspective the items are drawn with, and the film moves 4 steps a frame.
// "sprites.bin": a table of 125 little-endian offsets; entry 0 the ship's 17 frames of 24 x 24
// (frame k turned anticlockwise by k/64 of a turn), entry kind * 31 + size - 32 item `kind` (1..4) at `size`
// (2..32), size x size. Dots of 16 are transparent.
//
// Manifest (one command a line, '#' starts a comment):
//   tunnel KEY=VALUE ...              rings=LEVEL ribs=COUNT rib=LEVEL gate=LEVEL bend=DOTS
//   ship poly LEVEL x,y x,y ...       a filled polygon of the ship, in its 24 x 24 box (nose up)
//   item KIND poly LEVEL x,y ...      a filled polygon of an item, in a 32 x 32 box
//   item KIND circle LEVEL X Y R      a filled disc;  item KIND ring LEVEL X Y R WIDTH  a ring
// Later shapes are drawn over earlier ones. Shapes are sampled 4 x 4 per dot; a dot is drawn when
// at least 40% of it is covered (a tiny item keeps its best-covered dots).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tools/manifest_words.h"

namespace {

constexpr int TUNNEL_WIDTH = 128;
constexpr int TUNNEL_HEIGHT = 56;
constexpr int TUNNEL_FRAMES = 38;
constexpr int LOOP_FRAMES = 6;
constexpr int SHIP_FRAMES = 17;
constexpr int SHIP_SIZE = 24;
constexpr int ITEM_KINDS = 4;
constexpr int ITEM_BOX = 32;
constexpr int TABLE_ENTRIES = ITEM_KINDS * 31 + 32 - 32 + 1;  // up to kind 4, size 32
constexpr int TRANSPARENT = 16;
constexpr int SUPERSAMPLE = 4;

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "dmdvideo: %s\n", message.c_str());
    std::exit(1);
}

int to_int(const std::string& text, const std::string& where) {
    std::optional<int> value = manifest::small_int(text);
    if (!value) fail(where + ": bad number '" + text + "'");
    return *value;
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail("cannot write " + temporary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot rename " + temporary);
}

struct POINT {
    double x;
    double y;
};

struct SHAPE {
    enum KIND { POLY, CIRCLE, RING } kind = POLY;
    int level = 15;
    std::vector<POINT> points;
    double x = 0, y = 0, r = 0, width = 0;

    bool covers(double px, double py) const {
        if (kind == CIRCLE) return std::hypot(px - x, py - y) <= r;
        if (kind == RING) return std::fabs(std::hypot(px - x, py - y) - r) <= width / 2;
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const POINT& a = points[i];
            const POINT& b = points[j];
            if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    }
};

struct TUNNEL_STYLE {
    int rings = 12;
    int ribs = 12;
    int rib = 4;
    int gate = 15;
    int bend = 56;
};

struct VIDEO_SPEC {
    TUNNEL_STYLE tunnel;
    std::vector<SHAPE> ship;
    std::vector<SHAPE> items[ITEM_KINDS + 1];
};

SHAPE read_shape(const std::vector<std::string>& w, size_t at, const std::string& where) {
    SHAPE shape;
    if (w.size() < at + 2) fail(where + ": a shape and its level");
    const std::string& kind = w[at];
    shape.level = std::clamp(to_int(w[at + 1], where), 0, 15);
    if (kind == "poly") {
        for (size_t i = at + 2; i < w.size(); ++i) {
            POINT p{};
            char tail = 0;
            if (std::sscanf(w[i].c_str(), "%lf,%lf%c", &p.x, &p.y, &tail) != 2) fail(where + ": bad point " + w[i]);
            shape.points.push_back(p);
        }
        if (shape.points.size() < 3) fail(where + ": a polygon needs three points");
    } else if (kind == "circle" && w.size() == at + 5) {
        shape.kind = SHAPE::CIRCLE;
        shape.x = to_int(w[at + 2], where);
        shape.y = to_int(w[at + 3], where);
        shape.r = to_int(w[at + 4], where);
    } else if (kind == "ring" && w.size() == at + 6) {
        shape.kind = SHAPE::RING;
        shape.x = to_int(w[at + 2], where);
        shape.y = to_int(w[at + 3], where);
        shape.r = to_int(w[at + 4], where);
        shape.width = to_int(w[at + 5], where);
    } else {
        fail(where + ": poly LEVEL x,y..., circle LEVEL X Y R or ring LEVEL X Y R WIDTH");
    }
    return shape;
}

VIDEO_SPEC read_manifest(const std::string& path) {
    std::ifstream in(path);
    if (!in) fail("cannot read " + path);
    VIDEO_SPEC spec;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::string where = path + ":" + std::to_string(number);
        const std::optional<std::vector<std::string>> words = manifest::words(line);
        if (!words) fail(where + ": unclosed quote");
        const std::vector<std::string>& w = *words;
        if (w.empty()) continue;
        if (w[0] == "tunnel") {
            for (size_t i = 1; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const std::string key = w[i].substr(0, eq);
                const int value = eq == std::string::npos ? 0 : to_int(w[i].substr(eq + 1), where);
                if (key == "rings") spec.tunnel.rings = value;
                else if (key == "ribs") spec.tunnel.ribs = value;
                else if (key == "rib") spec.tunnel.rib = value;
                else if (key == "gate") spec.tunnel.gate = value;
                else if (key == "bend") spec.tunnel.bend = value;
                else fail(where + ": unknown tunnel key " + w[i]);
            }
        } else if (w[0] == "ship") {
            spec.ship.push_back(read_shape(w, 1, where));
        } else if (w[0] == "item" && w.size() >= 2) {
            const int kind = to_int(w[1], where);
            if (kind < 1 || kind > ITEM_KINDS) fail(where + ": item kinds are 1..4");
            spec.items[kind].push_back(read_shape(w, 2, where));
        } else {
            fail(where + ": unknown command " + w[0]);
        }
    }
    if (spec.ship.empty()) fail(path + ": no ship");
    for (int kind = 1; kind <= ITEM_KINDS; ++kind)
        if (spec.items[kind].empty()) fail(path + ": no item " + std::to_string(kind));
    return spec;
}

// Renders shapes designed in a box of `box` units into size x size dots; `turn` rotates them
// about the box's centre (radians).
std::vector<uint8_t> render_shapes(const std::vector<SHAPE>& shapes, double box, int size, double turn) {
    std::vector<uint8_t> out(static_cast<size_t>(size * size), TRANSPARENT);
    std::vector<int> coverage(static_cast<size_t>(size * size), 0);
    std::vector<int> level_sum(static_cast<size_t>(size * size), 0);
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int covered = 0;
            int sum = 0;
            for (int sy = 0; sy < SUPERSAMPLE; ++sy)
                for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
                    // The sample in the design box, turned back by the rotation.
                    const double u = (x + (sx + 0.5) / SUPERSAMPLE) * box / size - box / 2;
                    const double v = (y + (sy + 0.5) / SUPERSAMPLE) * box / size - box / 2;
                    const double du = u * c + v * s + box / 2;
                    const double dv = -u * s + v * c + box / 2;
                    int level = -1;
                    for (const SHAPE& shape : shapes)
                        if (shape.covers(du, dv)) level = shape.level;
                    if (level >= 0) {
                        ++covered;
                        sum += level;
                    }
                }
            coverage[static_cast<size_t>(y * size + x)] = covered;
            level_sum[static_cast<size_t>(y * size + x)] = sum;
        }
    // A dot is drawn when 40% of it is covered; a far-away item too small for that still shows
    // its best-covered dots, so that nothing coming down the tunnel is invisible.
    const int samples = SUPERSAMPLE * SUPERSAMPLE;
    int threshold = (samples * 4 + 9) / 10;
    const int best = *std::max_element(coverage.begin(), coverage.end());
    if (best > 0 && best < threshold) threshold = best;
    for (size_t i = 0; i < out.size(); ++i)
        if (coverage[i] > 0 && coverage[i] >= threshold)
            out[i] = static_cast<uint8_t>((level_sum[i] + coverage[i] / 2) / coverage[i]);
    return out;
}

double ring_radius(double depth) { return 64.0 * 31.0 / (depth * 9.0 / 4.0 + 31.0); }

// One tunnel frame. `phase` is 0..5 (the loop position); `bend` 0..1 how far the far end has swung
// right; `gate` the depth of the section gate, or negative for none.
std::vector<uint8_t> tunnel_frame(const TUNNEL_STYLE& style, int phase, double bend, double gate) {
    std::vector<uint8_t> frame(static_cast<size_t>(TUNNEL_WIDTH * TUNNEL_HEIGHT), 0);
    auto brighten = [&frame](int x, int y, int level) {
        if (x < 0 || x >= TUNNEL_WIDTH || y < 0 || y >= TUNNEL_HEIGHT) return;
        uint8_t& dot = frame[static_cast<size_t>(y * TUNNEL_WIDTH + x)];
        dot = static_cast<uint8_t>(std::max<int>(dot, std::clamp(level, 0, 15)));
    };
    // The axis at a depth: straight near the ship, swung right further on.
    auto centre_x = [&](double depth) { return 64.0 + bend * style.bend * std::pow(std::min(depth, 256.0) / 256.0, 0.7); };
    auto draw_ring = [&](double depth, int level, int thickness) {
        const double r = ring_radius(depth);
        const double cx = centre_x(depth);
        const int steps = std::max(48, static_cast<int>(r * 8));
        for (int i = 0; i < steps; ++i) {
            const double a = i * 2 * M_PI / steps;
            for (int k = 0; k < thickness; ++k)
                brighten(static_cast<int>(std::floor(cx + std::sin(a) * (r - k))),
                         static_cast<int>(std::floor(28 + std::cos(a) * (r - k))), level);
        }
    };
    // The far glow.
    const double far_x = centre_x(256);
    for (int y = 0; y < TUNNEL_HEIGHT; ++y)
        for (int x = 0; x < TUNNEL_WIDTH; ++x) {
            const double d = std::hypot(x + 0.5 - far_x, y + 0.5 - 28);
            if (d < 6) brighten(x, y, static_cast<int>(5 - d * 0.8));
        }
    // Ribs along the wall.
    for (int i = 0; i < style.ribs; ++i) {
        const double a = (i + 0.5) * 2 * M_PI / style.ribs;
        for (double depth = 0; depth < 256; depth += 0.5) {
            const double r = ring_radius(depth);
            const int level = static_cast<int>(style.rib * (1.0 - depth / 300.0)) + 1;
            brighten(static_cast<int>(std::floor(centre_x(depth) + std::sin(a) * r)), static_cast<int>(std::floor(28 + std::cos(a) * r)),
                     level);
        }
    }
    // Rings every 24 steps, moving 4 steps a frame toward the ship.
    for (int k = 0; k < 12; ++k) {
        const double depth = k * 24.0 - phase * 4.0;
        if (depth < -6) continue;
        const double fade = std::clamp(1.0 - depth / 260.0, 0.15, 1.0);
        draw_ring(depth, static_cast<int>(std::lround(style.rings * fade * fade)), depth < 30 ? 2 : 1);
    }
    if (gate >= -6) {
        draw_ring(gate, style.gate, gate < 40 ? 3 : 2);
        draw_ring(gate + 6, style.gate * 2 / 3, 1);
    }
    return frame;
}

std::vector<uint8_t> build_tunnel(const TUNNEL_STYLE& style) {
    std::vector<uint8_t> film;
    for (int f = 0; f < TUNNEL_FRAMES; ++f) {
        std::vector<uint8_t> frame;
        if (f < LOOP_FRAMES) {
            frame = tunnel_frame(style, f, 0.0, -100);
        } else {
            // The bend: the far end swings out and back; the gate of the next section comes in.
            const int p = f - LOOP_FRAMES;
            const double bend = std::sin(M_PI * p / (TUNNEL_FRAMES - LOOP_FRAMES - 1));
            const double gate = 200.0 - p * 7.0;
            frame = tunnel_frame(style, p % LOOP_FRAMES, bend, gate);
        }
        film.insert(film.end(), frame.begin(), frame.end());
    }
    return film;
}

std::vector<uint8_t> build_sprites(const VIDEO_SPEC& spec) {
    std::vector<uint8_t> file(static_cast<size_t>(TABLE_ENTRIES * 4), 0);
    auto put_offset = [&file](int entry) {
        const uint32_t at = static_cast<uint32_t>(file.size());
        for (int i = 0; i < 4; ++i) file[static_cast<size_t>(entry * 4 + i)] = static_cast<uint8_t>(at >> (8 * i));
    };
    put_offset(0);
    for (int k = 0; k < SHIP_FRAMES; ++k) {
        const std::vector<uint8_t> frame = render_shapes(spec.ship, SHIP_SIZE, SHIP_SIZE, -k * 2 * M_PI / 64);
        file.insert(file.end(), frame.begin(), frame.end());
    }
    for (int kind = 1; kind <= ITEM_KINDS; ++kind)
        for (int size = 2; size <= 32; ++size) {
            put_offset(kind * 31 + size - 32);
            const std::vector<uint8_t> item = render_shapes(spec.items[kind], ITEM_BOX, size, 0);
            file.insert(file.end(), item.begin(), item.end());
        }
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    std::string manifest;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--manifest") manifest = argv[i + 1];
        else if (arg == "--out") out = argv[i + 1];
    }
    if (manifest.empty() || out.empty() || argc != 5) {
        std::fprintf(stderr, "usage: dmdvideo --manifest VIDEO.txt --out DIR\n");
        return 2;
    }
    const VIDEO_SPEC spec = read_manifest(manifest);
    write_file(out + "/tunnel.bin", build_tunnel(spec.tunnel));
    write_file(out + "/sprites.bin", build_sprites(spec));
    return 0;
}
