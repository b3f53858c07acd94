// The ball settings' choices ("ball_*.png"): each ball rendered as the game draws it on the table,
// from the player's side: the room mirrored in it (the environment cube maps' lights at a first
// run's levels), the playfield below, times the gold ball's tint and the ball's surface colour.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "tools/tableart/pack.h"

namespace tableart {

namespace {

constexpr int kSize = 256;
constexpr int kSamples = 4;  // per side of a pixel, for a smooth rim

// GL's cube-map faces, as render_environment lays them out: major axis, then s and t.
const double kAxes[6][3][3] = {
    {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};

VEC3 axis(int face, int k) { return {kAxes[face][k][0], kAxes[face][k][1], kAxes[face][k][2]}; }

COLOUR sample_cube(const std::array<IMAGE, 6>& faces, VEC3 d) {
    int face = 0;
    double best = -1e30;
    for (int f = 0; f < 6; ++f) {
        const double along = dot(d, axis(f, 0));
        if (along > best) best = along, face = f;
    }
    const IMAGE& image = faces[std::size_t(face)];
    const double s = dot(d, axis(face, 1)) / best, t = dot(d, axis(face, 2)) / best;
    const double u = std::clamp((s + 1.0) / 2.0 * image.width - 0.5, 0.0, image.width - 1.0);
    const double v = std::clamp((t + 1.0) / 2.0 * image.height - 0.5, 0.0, image.height - 1.0);
    const int x0 = int(u), y0 = int(v), x1 = std::min(x0 + 1, image.width - 1), y1 = std::min(y0 + 1, image.height - 1);
    const double fu = u - x0, fv = v - y0;
    return mix(mix(image.at(x0, y0), image.at(x1, y0), fu), mix(image.at(x0, y1), image.at(x1, y1), fu), fv);
}

VEC3 turned(VEC3 n, double about_x, double about_z) {
    const VEC3 a{n.x, n.y * std::cos(about_x) - n.z * std::sin(about_x), n.y * std::sin(about_x) + n.z * std::cos(about_x)};
    return {a.x * std::cos(about_z) - a.y * std::sin(about_z), a.x * std::sin(about_z) + a.y * std::cos(about_z), a.z};
}

unsigned char byte_of(double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

}  // namespace

bool write_ball_previews(const SCENE& scene, const std::string& folder, std::string& error) {
    // The room as the ball's four environment maps hold it, finer than the pack's (a preview is
    // larger than a ball on the table), with the levels a first run lights it at.
    std::array<std::array<IMAGE, 6>, 4> rooms;
    for (int g = 0; g < 4; ++g) render_environment(scene, 128, g, rooms[std::size_t(g)]);
    const double levels[4] = {0.4, 1.0, 1.0, 1.0};
    // What the ball mirrors below the horizon: the lit playfield, a dark violet at this distance.
    const COLOUR playfield{0.05, 0.03, 0.08};
    // The player looks up the table and down at the ball.
    const VEC3 view = normalised({0.0, 0.6, -0.8}), right{1.0, 0.0, 0.0}, up{0.0, 0.8, 0.6};

    const struct {
        const char* name;
        int surface;  // the surface cube maps' type
        COLOUR tint;  // the shader's ball colour
    } balls[] = {{"ball_standard.png", 1, {1.0, 1.0, 1.0}},   {"ball_gold.png", 1, {1.0, 1.0, 0.2}},
                 {"ball_custom_1.png", 2, {1.0, 1.0, 1.0}},   {"ball_custom_2.png", 3, {1.0, 1.0, 1.0}},
                 {"ball_custom_3.png", 4, {1.0, 1.0, 1.0}},   {"ball_custom_4.png", 5, {1.0, 1.0, 1.0}}};
    const double radius = kSize * 0.46, centre = kSize / 2.0;
    for (const auto& ball : balls) {
        std::vector<unsigned char> rgba(std::size_t(kSize) * kSize * 4);
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                COLOUR sum{};
                int covered = 0;
                for (int sy = 0; sy < kSamples; ++sy) {
                    for (int sx = 0; sx < kSamples; ++sx) {
                        const double px = (x + (sx + 0.5) / kSamples - centre) / radius;
                        const double py = (centre - y - (sy + 0.5) / kSamples) / radius;
                        const double rr = px * px + py * py;
                        if (rr >= 1.0) continue;
                        const VEC3 n = right * px + up * py - view * std::sqrt(1.0 - rr);
                        const VEC3 r = view - n * (2.0 * dot(view, n));
                        COLOUR light{};
                        for (int g = 0; g < 4; ++g) light = light + sample_cube(rooms[std::size_t(g)], r) * levels[g];
                        if (r.z < 0.0) light = light + playfield * 0.9;
                        // Turned a little, as a rolling ball shows its pattern.
                        sum = sum + light * ball.tint * ball_surface_colour(ball.surface, turned(n, 0.45, 0.35));
                        ++covered;
                    }
                }
                unsigned char* p = &rgba[(std::size_t(y) * kSize + x) * 4];
                if (covered == 0) continue;
                const COLOUR c = sum * (1.0 / covered);
                p[0] = byte_of(linear_to_srgb(c.r));
                p[1] = byte_of(linear_to_srgb(c.g));
                p[2] = byte_of(linear_to_srgb(c.b));
                p[3] = byte_of(double(covered) / (kSamples * kSamples));
            }
        }
        if (!write_png(folder + "/" + ball.name, kSize, kSize, rgba, error)) return false;
        for (std::size_t i = 0; i < rgba.size(); ++i)
            if (i % 4 != 3) rgba[i] = static_cast<unsigned char>(rgba[i] * 6 / 10);
        const std::string file = ball.name;
        if (!write_png(folder + "/" + file.substr(0, file.rfind('.')) + "_pressed.png", kSize, kSize, rgba, error)) return false;
    }
    return true;
}

}  // namespace tableart
