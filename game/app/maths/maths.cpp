/*
 * Vector, ray and scalar helpers: lengths, normalising, cross products, rotations, ray-height
 * intersection, plane reflection matrices, angle conversion, rounding and pixel snapping. Versions
 * that write through a pointer check it with have_out, which logs and does nothing on null. Square
 * roots, sines and cosines are taken in double and returned as float.
 */
#include "game/app/maths/maths.h"

#include <climits>
#include <cmath>

#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kmMat.h"

namespace {

bool have_out(const void* out, const char* function) {
    if (out) return true;
    q2d::CCLog("maths: %s called without an output, nothing done", function);
    return false;
}

// The length as the helpers measure it: a float sum, its root taken in double precision.
float length_of(float squared_sum) { return square_root(&squared_sum); }

}  // namespace

float VECTOR2D::length() const { return length_of(x * x + y * y); }

float VECTOR3D::length() const { return length_of(x * x + y * y + z * z); }

// A vector whose length is near zero comes back unchanged rather than divided by that length.
VECTOR3D VECTOR3D::normalised() const {
    float len = length();
    if (is_near_zero(len)) return *this;
    return VECTOR3D(x / len, y / len, z / len);
}

// The direction is normalised on construction, so intersect_ray_with_height divides by a unit
// vector's z.
RAY::RAY(const VECTOR3D& origin_, const VECTOR3D& direction_)
    : origin(origin_), direction(direction_.normalised()) {}

VECTOR3D invalid_vector3d() {
    static const VECTOR3D invalid(invalid_component, invalid_component, invalid_component);
    return invalid;
}

// Only a vector with all three components equal to invalid_component counts as invalid.
bool is_invalid_vector3d(const VECTOR3D& v) {
    return v.x == invalid_component && v.y == invalid_component && v.z == invalid_component;
}

VECTOR3D cross_product(const VECTOR3D& a, const VECTOR3D& b) {
    return VECTOR3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

void cross_product(VECTOR3D* out, const VECTOR3D& a, const VECTOR3D& b) {
    if (have_out(out, "cross_product")) *out = cross_product(a, b);
}

void normalise(VECTOR3D* out, const VECTOR3D& in) {
    if (have_out(out, "normalise")) *out = in.normalised();
}

float squared_distance(const VECTOR3D& a, const VECTOR3D& b) {
    float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Strict comparison, so touching spheres do not overlap: radii 1 and 2 at distance 3 give 9 > 9,
// which is false.
bool spheres_overlap(const VECTOR3D& centre_a, float radius_a, const VECTOR3D& centre_b, float radius_b) {
    float reach = radius_a + radius_b;
    return reach * reach > squared_distance(centre_a, centre_b);
}

void rotate_2d(VECTOR2D* out, const VECTOR2D& v, int angle) {
    rotate_2d_by_sin_cos(out, v, fixed_angle_sin(angle), fixed_angle_cos(angle));
}

void rotate_2d_by_sin_cos(VECTOR2D* out, const VECTOR2D& v, float s, float c) {
    if (!have_out(out, "rotate_2d")) return;
    // With s = 1 and c = 0, (1, 0) becomes (0, -1).
    VECTOR2D r(v.x * c + v.y * s, v.y * c - v.x * s);
    *out = r;
}

void rotate_about_x_axis(VECTOR3D* out, const VECTOR3D& v, float s, float c) {
    if (!have_out(out, "rotate_about_x_axis")) return;
    // x is kept; with s = 1 and c = 0, (x, 1, 0) becomes (x, 0, -1).
    VECTOR3D r(v.x, v.y * c + v.z * s, v.z * c - v.y * s);
    *out = r;
}

VECTOR3D intersect_ray_with_height(const RAY& ray, float height) {
    float above = ray.origin.z - height;
    // A ray starting at the height returns its origin.
    if (is_near_zero(above)) return ray.origin;
    // A direction with no z component never reaches the height, so the invalid vector is returned.
    if (is_near_zero(ray.direction.z)) return invalid_vector3d();
    float t = above / ray.direction.z;
    // Solves origin.z - direction.z * t = height. For example, an origin at z 10, height 0 and
    // direction (0, 0, -1) give t = -10, and the point's z is 0.
    return VECTOR3D(ray.origin.x - ray.direction.x * t, ray.origin.y - ray.direction.y * t,
                    ray.origin.z - ray.direction.z * t);
}

void intersect_ray_with_height(VECTOR3D* out, const RAY& ray, float height) {
    if (have_out(out, "intersect_ray_with_height")) *out = intersect_ray_with_height(ray, height);
}

void reflection_matrix(kmMat4* out, const VECTOR3D& p0, const VECTOR3D& p1, const VECTOR3D& p2) {
    if (!have_out(out, "reflection_matrix")) return;
    VECTOR3D u = (p1 - p0).normalised();
    VECTOR3D v = (p2 - p0).normalised();
    VECTOR3D n = cross_product(u, v);
    // Three points on one line span no plane; mirroring in it would squash space flat.
    if (is_near_zero(n.length())) {
        q2d::CCLog("maths: reflection_matrix: the three points do not span a plane, identity used");
        // The identity leaves points where they are instead of producing a degenerate matrix.
        kmMat4Identity(out);
        return;
    }
    n = n.normalised();
    VECTOR3D w = cross_product(n, u).normalised();
    u = u.normalised();
    w = w.normalised();
    n = n.normalised();

    // R has the rows u, w, n: it turns the plane into the x-y plane.
    kmMat4 r;
    kmMat4Identity(&r);
    const VECTOR3D rows[3] = {u, w, n};
    for (int row = 0; row < 3; ++row) {
        // kmMat4 stores column by column, so mat[col * 4 + row] puts each vector into row `row`.
        r.mat[0 * 4 + row] = rows[row].x;
        r.mat[1 * 4 + row] = rows[row].y;
        r.mat[2 * 4 + row] = rows[row].z;
    }
    kmMat4 t, s, r_inverse, t_inverse, m;
    kmMat4Translation(&t, -p0.x, -p0.y, -p0.z);
    kmMat4Scaling(&s, 1.0f, 1.0f, -1.0f);
    kmMat4Inverse(&r_inverse, &r);
    kmMat4Inverse(&t_inverse, &t);

    // Builds T^-1 R^-1 S R T: p0 moves to the origin, the plane turns into the x-y plane, z flips,
    // then both steps are undone.
    kmMat4Multiply(&m, &r, &t);
    kmMat4Multiply(&m, &s, &m);
    kmMat4Multiply(&m, &r_inverse, &m);
    kmMat4Multiply(out, &t_inverse, &m);
}

// The conversion runs in float step by step, with only the sine taken in double; fixed_angle_cos
// repeats the same steps, so both see the same radians.
float fixed_angle_sin(int angle) {
    float radians = static_cast<float>(angle);
    radians *= 360.0f;
    radians *= 3.7252903e-9f;
    radians *= 3.1415927f;
    radians /= 180.0f;
    return static_cast<float>(std::sin(static_cast<double>(radians)));
}

float fixed_angle_cos(int angle) {
    float radians = static_cast<float>(angle);
    radians *= 360.0f;
    radians *= 3.7252903e-9f;
    radians *= 3.1415927f;
    radians /= 180.0f;
    return static_cast<float>(std::cos(static_cast<double>(radians)));
}

float square_root(const float* value) {
    if (!value) {
        q2d::CCLog("maths: square_root called without a value, 0 used");
        return 0.0f;
    }
    return static_cast<float>(std::sqrt(static_cast<double>(*value)));
}

float ceil_float(float x) { return static_cast<float>(std::ceil(static_cast<double>(x))); }

int round_to_int(float x) {
    // Adds 0.5 and truncates toward zero: 2.5 gives 3, and -2.7 gives -2.2, then -2.
    double t = static_cast<double>(x) + 0.5;
    // A float-to-int conversion out of range is undefined; saturate instead.
    if (std::isnan(t)) return 0;
    // Any t at or past 2^31 saturates, while t above -2^31 - 1 truncates to a value that fits.
    if (t >= 2147483648.0) return INT_MAX;
    if (t <= -2147483649.0) return INT_MIN;
    return static_cast<int>(t);
}

uint32_t round_to_unsigned(float x) {
    double t = static_cast<double>(x) + 0.5;
    if (std::isnan(t)) return 0;
    if (t >= 9223372036854775807.0) return static_cast<uint32_t>(INT64_MAX);
    if (t <= -9223372036854775808.0) return static_cast<uint32_t>(INT64_MIN);
    return static_cast<uint32_t>(static_cast<int64_t>(t));
}

uint32_t round_up_to_multiple(uint32_t v, uint32_t m) {
    if (m == 0) {
        q2d::CCLog("maths: round_up_to_multiple by 0, value kept");
        return v;
    }
    // In 64 bits, so a value near the top does not wrap round to 0.
    uint64_t r = static_cast<uint64_t>(m) * ((static_cast<uint64_t>(v) + m - 1) / m);
    if (r > UINT32_MAX) {
        q2d::CCLog("maths: round_up_to_multiple of %u by %u does not fit, value kept", v, m);
        return v;
    }
    return static_cast<uint32_t>(r);
}

float fractional_part(float x) {
    // std::trunc agrees with a trunc through int for |x| < 2^31 and stays defined beyond it.
    float f = x - std::trunc(x);
    // Keeps the result in 0 to 1 for negatives: -1.25 gives -0.25, then 0.75.
    if (f < 0.0f) f += 1.0f;
    return f;
}

void snap_to_pixel_grid(VECTOR2D* out, const VECTOR2D& position, unsigned int width, unsigned int height) {
    if (!have_out(out, "snap_to_pixel_grid")) return;
    auto snap = [](float v, unsigned int size) {
        double d = static_cast<double>(v);
        // An odd size snaps to half-pixel centres and an even one to whole numbers: 3.7 gives 3.5
        // when odd and 4 when even.
        if (size & 1u) return static_cast<float>(std::floor(d) + 0.5);  // round(v - 0.5) + 0.5
        return static_cast<float>(std::floor(d + 0.5));
    };
    VECTOR2D r(snap(position.x, width), snap(position.y, height));
    *out = r;
}
