/*
 * Holds the table's single camera in a file-local record that camera_set fills only after checking
 * every input, so a rejected call changes nothing. The other functions only read that record: the
 * view and projection matrices, the view depth, the ray from the eye through a screen position and
 * the projection of a world point to the screen. Until the first accepted camera_set, and after
 * camera_reset, the vectors hold the invalid marker and the numbers are zero.
 */
#include "game/app/maths/table_camera.h"

#include <cmath>

#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kmMat.h"

namespace {

// A constexpr copy of the invalid vector: invalid_vector3d() is not constexpr, and the record
// below must be constant-initialised.
constexpr VECTOR3D invalid_3d{invalid_component, invalid_component, invalid_component};

// Constant-initialised, so it is ready before any start-up code runs.
struct TABLE_CAMERA {
    VECTOR3D eye = invalid_3d;
    VECTOR3D target = invalid_3d;
    VECTOR3D up = invalid_3d;
    VECTOR3D image_plane_centre = invalid_3d;
    VECTOR2D off_screen_position = invalid_point_2d;
    float pitch_cos = 0.0f;
    float pitch_sin = 0.0f;
    float half_width = 0.0f;
    float half_height = 0.0f;
    float fov_tangent = 0.0f;
    float zoom = 0.0f;
    float focal_length = 0.0f;
    float near_test = 0.0f;
    float near_thousandths = 0.0f;
    float far_thousandths = 0.0f;
};

// constinit makes compilation fail if any member's initialiser stops being a constant.
constinit TABLE_CAMERA table_camera;

bool finite(const VECTOR3D& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Truncation toward zero through a signed 64-bit integer, modulo 2^32.
uint32_t truncate_to_unsigned(float x) {
    double t = static_cast<double>(x);
    if (std::isnan(t)) return 0;
    // Clamping to the int64 range first keeps the conversion defined; NaN gives 0, 1024.7 gives
    // 1024 and -1 gives 4294967295.
    if (t >= 9223372036854775807.0) return static_cast<uint32_t>(INT64_MAX);
    if (t <= -9223372036854775808.0) return static_cast<uint32_t>(INT64_MIN);
    return static_cast<uint32_t>(static_cast<int64_t>(t));
}

kmVec3 km(const VECTOR3D& v) { return kmVec3{v.x, v.y, v.z}; }

}  // namespace

void camera_set(const VECTOR3D& eye, const VECTOR3D& target, float fov_tangent, const VECTOR3D& reference_point,
                float near_test, float near_thousandths, float far_thousandths, float zoom, uint32_t width,
                uint32_t height) {
    (void)reference_point;
    float dy = target.y - eye.y;
    float dz = eye.z - target.z;
    // Only the y-z parts count, so the pitch ignores x. Eye (0, -10, 10) and target (0, 0, 0) give
    // dy 10, dz 10 and a length of about 14.14.
    float pitch_squared = dz * dz + dy * dy;
    float pitch_length = square_root(&pitch_squared);
    // Any of these would fill the camera with infinities and NaNs that reach every sprite.
    if (!finite(eye) || !finite(target) || !(pitch_length > 0.0f) || !std::isfinite(pitch_length) ||
        !(fov_tangent != 0.0f) || !std::isfinite(fov_tangent) || !(zoom != 0.0f) || !std::isfinite(zoom) ||
        width == 0 || height == 0 || !std::isfinite(near_test) || !std::isfinite(near_thousandths) ||
        !std::isfinite(far_thousandths)) {
        q2d::CCLog("maths: camera_set: unusable camera (eye %g %g %g, target %g %g %g, tangent %g, zoom %g, "
                   "size %u x %u), camera kept",
                   eye.x, eye.y, eye.z, target.x, target.y, target.z, fov_tangent, zoom, width, height);
        return;
    }

    TABLE_CAMERA& c = table_camera;
    c.eye = eye;
    c.target = target;
    c.fov_tangent = fov_tangent;
    c.zoom = zoom;
    c.near_test = near_test;
    c.near_thousandths = near_thousandths;
    c.far_thousandths = far_thousandths;

    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Reduces to zoom times height over twice the tangent: height 768, tangent 0.5 and zoom 1 give
    // 768 points.
    c.focal_length = (zoom / (w / h)) * (w / (fov_tangent * 2.0f));

    c.pitch_cos = dy / pitch_length;
    // With the example eye, cos is about 0.707 and sin about -0.707; the projection rotates by
    // them, turning the view's y-z direction into +y.
    c.pitch_sin = -(dz / pitch_length);
    // With the origin at the bottom left, y = 2h lies a full screen height above the top edge.
    c.off_screen_position = VECTOR2D(0.0f, 2.0f * h);

    VECTOR3D d = (target - eye).normalised();
    c.image_plane_centre = eye + d * c.focal_length;
    // Perpendicular to d for any d, and of unit length only when d has no x part; d = (0, 0.707,
    // -0.707) gives up = (0, 0.707, 0.707).
    c.up = VECTOR3D(0.0f, -d.z, d.y);
    c.half_width = w * 0.5f;
    c.half_height = h * 0.5f;
}

void camera_reset() { table_camera = TABLE_CAMERA(); }

VECTOR3D camera_get_eye() { return table_camera.eye; }

void camera_view_matrix(kmMat4* out) {
    if (!out) {
        q2d::CCLog("maths: camera_view_matrix called without an output");
        return;
    }
    kmVec3 eye = km(table_camera.eye), target = km(table_camera.target), up = km(table_camera.up);
    kmMat4LookAt(out, &eye, &target, &up);
}

void camera_projection_matrix_with_aspect(kmMat4* out, float aspect) {
    if (!out) {
        q2d::CCLog("maths: camera_projection_matrix called without an output");
        return;
    }
    const TABLE_CAMERA& c = table_camera;
    float half_angle = static_cast<float>(std::atan(static_cast<double>(c.fov_tangent / c.zoom)));
    // Converts radians to degrees; tangent 0.5 with zoom 1 gives about 53.13 degrees.
    float fov_degrees = half_angle * 2.0f * 57.2957763671875f;
    kmMat4PerspectiveProjection(out, fov_degrees, aspect, c.near_thousandths / 1000.0f,
                                c.far_thousandths / 1000.0f);
}

void camera_projection_matrix(kmMat4* out) {
    camera_projection_matrix_with_aspect(out, table_camera.half_width / table_camera.half_height);
}

uint32_t camera_screen_width() { return truncate_to_unsigned(table_camera.half_width * 2.0f); }

uint32_t camera_screen_height() { return truncate_to_unsigned(table_camera.half_height * 2.0f); }

float camera_view_depth(const VECTOR3D& point) {
    const TABLE_CAMERA& c = table_camera;
    VECTOR3D d = (c.target - c.eye).normalised();
    VECTOR3D v = point - c.eye;
    // The result is in thousandths, the unit of near_thousandths and far_thousandths.
    return (v.x * d.x + v.y * d.y + v.z * d.z) * 1000.0f;
}

RAY camera_screen_ray(const VECTOR2D& screen_position) {
    const TABLE_CAMERA& c = table_camera;
    float a = screen_position.y - c.half_height;
    float b = screen_position.x - c.half_width;
    // b moves q along world x by b units and a moves it along up, so the screen centre gives the
    // image plane centre and a ray along the view direction.
    VECTOR3D q(c.image_plane_centre.x + b + c.up.x * a, c.image_plane_centre.y + c.up.y * a,
               c.image_plane_centre.z + c.up.z * a);
    return RAY(c.eye, q - c.eye);
}

void camera_screen_ray(RAY* out, float screen_x, float screen_y) {
    if (!out) {
        q2d::CCLog("maths: camera_screen_ray called without an output");
        return;
    }
    *out = camera_screen_ray(VECTOR2D(screen_x, screen_y));
}

VECTOR2D camera_project_to_screen(const VECTOR3D& point) {
    const TABLE_CAMERA& c = table_camera;
    VECTOR3D v = (point - c.eye) * 0.5f;
    VECTOR3D r;
    // Halving the offset halves the depth too, leaving each ratio unchanged; only the near test
    // sees the half-depth. In the example the target becomes (0, 7.07, 0) and lands on the screen
    // centre.
    rotate_about_x_axis(&r, v, c.pitch_sin, c.pitch_cos);
    float depth = r.y;
    // A point exactly at the eye's depth cannot be divided by; it is as off screen as one behind.
    if (c.near_test > depth || depth == 0.0f) return c.off_screen_position;
    return VECTOR2D(c.focal_length * r.x / depth + c.half_width, c.focal_length * r.z / depth + c.half_height);
}

void camera_project_to_screen(VECTOR2D* out, const VECTOR3D& point) {
    if (!out) {
        q2d::CCLog("maths: camera_project_to_screen called without an output");
        return;
    }
    *out = camera_project_to_screen(point);
}
