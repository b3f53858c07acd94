#pragma once
// The game's vectors, rays and the small numeric helpers shared by the simulation, the rules, the
// presentation and the front end. In the table's world z is the height; the camera pitches in the
// y-z plane, so world x is the screen's horizontal axis.
#include <cstdint>

#include "engine/base/CCGeometry.h"
#include "engine/platform/kazmath/kmTypes.h"

// 2^31 in every component marks a vector or screen position as unset or invalid.
constexpr float invalid_component = 2147483648.0f;

// |v| <= this counts as zero (the float nearest to 1e-6).
constexpr float near_zero_limit = 9.99999997e-7f;

inline bool is_near_zero(float v) { return v <= near_zero_limit && v >= -near_zero_limit; }

struct VECTOR2D {
    float x, y;

    constexpr VECTOR2D() : x(0.0f), y(0.0f) {}
    constexpr VECTOR2D(float x_, float y_) : x(x_), y(y_) {}

    VECTOR2D& operator+=(const VECTOR2D& other) {
        x += other.x;
        y += other.y;
        return *this;
    }
    float length() const;
};

struct VECTOR3D {
    float x, y, z;

    constexpr VECTOR3D() : x(0.0f), y(0.0f), z(0.0f) {}
    constexpr VECTOR3D(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    VECTOR3D operator+(const VECTOR3D& o) const { return VECTOR3D(x + o.x, y + o.y, z + o.z); }
    VECTOR3D operator-(const VECTOR3D& o) const { return VECTOR3D(x - o.x, y - o.y, z - o.z); }
    VECTOR3D operator*(float s) const { return VECTOR3D(x * s, y * s, z * s); }

    float length() const;
    // A unit-length copy; unchanged when the length is near zero.
    VECTOR3D normalised() const;
};

// A ray with a unit direction (unless the given direction was near zero).
struct RAY {
    VECTOR3D origin;
    VECTOR3D direction;

    RAY() = default;
    RAY(const VECTOR3D& origin, const VECTOR3D& direction);
};

// Each source file that includes this gets its own copies.
constexpr q2d::CCPoint zero_point{};
constexpr q2d::CCRect zero_rectangle{};
constexpr VECTOR2D invalid_point_2d{invalid_component, invalid_component};

// (2^31, 2^31, 2^31).
VECTOR3D invalid_vector3d();
// True when every component holds the invalid marker.
bool is_invalid_vector3d(const VECTOR3D& v);

// Vector helpers. Every out pointer may alias an input.
void cross_product(VECTOR3D* out, const VECTOR3D& a, const VECTOR3D& b);
VECTOR3D cross_product(const VECTOR3D& a, const VECTOR3D& b);
void normalise(VECTOR3D* out, const VECTOR3D& in);
float squared_distance(const VECTOR3D& a, const VECTOR3D& b);
// Strict: touching spheres do not overlap.
bool spheres_overlap(const VECTOR3D& centre_a, float radius_a, const VECTOR3D& centre_b, float radius_b);

// Integer angles: 2^28 units per full turn. x' = x c + y s, y' = y c - x s.
void rotate_2d(VECTOR2D* out, const VECTOR2D& v, int angle);
void rotate_2d_by_sin_cos(VECTOR2D* out, const VECTOR2D& v, float s, float c);
// (x, y c + z s, z c - y s).
void rotate_about_x_axis(VECTOR3D* out, const VECTOR3D& v, float s, float c);

// Where the ray meets the plane z = height: the origin when it lies on the plane, the invalid
// vector when the ray runs parallel to it.
void intersect_ray_with_height(VECTOR3D* out, const RAY& ray, float height);
VECTOR3D intersect_ray_with_height(const RAY& ray, float height);

// The matrix that mirrors space in the plane through the three points.
void reflection_matrix(kmMat4* out, const VECTOR3D& p0, const VECTOR3D& p1, const VECTOR3D& p2);

// Scalar helpers.
float fixed_angle_sin(int angle);
float fixed_angle_cos(int angle);
// Computed in double precision from the float.
float square_root(const float* value);
float ceil_float(float x);
// x + 0.5 truncated toward zero; saturates outside the int range, NaN gives 0.
int round_to_int(float x);
// x + 0.5 truncated toward zero, modulo 2^32 (so -3.7 gives 4294967293).
uint32_t round_to_unsigned(float x);
// The smallest multiple of m not below v.
uint32_t round_up_to_multiple(uint32_t v, uint32_t m);
// x - trunc(x), plus 1 when negative: in [0, 1).
float fractional_part(float x);
// Per axis: onto a pixel centre when that size is odd, onto a pixel corner when it is even.
void snap_to_pixel_grid(VECTOR2D* out, const VECTOR2D& position, unsigned int width, unsigned int height);
