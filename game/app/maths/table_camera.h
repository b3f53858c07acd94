#pragma once
// The one camera through which the table is seen. The presentation sets it from the chosen view;
// the simulation casts touch rays through it; the display objects project world points with it.
// Screen positions are in points with the origin at the bottom left. Main thread only.
#include <cstdint>

#include "engine/platform/kazmath/kmTypes.h"
#include "game/app/maths/maths.h"

// Stores the camera and derives its pitch, focal length and image plane. fov_tangent is the
// tangent of half the vertical field of view, which zoom divides; near_test is the half-depth
// below which a point counts as off screen; near and far are in thousandths of a world unit.
// The reference point is not used by the camera. Input the camera cannot work with (eye and
// target with the same y and z, a zero tangent, zoom or size, non-finite values) is logged and
// leaves the camera as it was.
void camera_set(const VECTOR3D& eye, const VECTOR3D& target, float fov_tangent, const VECTOR3D& reference_point,
                float near_test, float near_thousandths, float far_thousandths, float zoom, uint32_t width,
                uint32_t height);
// Back to the state before the first camera_set (invalid vectors, zero numbers).
void camera_reset();

VECTOR3D camera_get_eye();
// gluLookAt of eye, target and the camera's up.
void camera_view_matrix(kmMat4* out);
// Perspective with the vertical field of view 2 atan(fov_tangent / zoom), the screen's aspect and
// the near and far distances.
void camera_projection_matrix(kmMat4* out);
void camera_projection_matrix_with_aspect(kmMat4* out, float aspect);
uint32_t camera_screen_width();
uint32_t camera_screen_height();
// Distance along the unit view direction from the eye, times 1000.
float camera_view_depth(const VECTOR3D& point);
// The ray from the eye through a screen position.
void camera_screen_ray(RAY* out, float screen_x, float screen_y);
RAY camera_screen_ray(const VECTOR2D& screen_position);
// Screen position of a world point; (0, 2 x height) for a point nearer than the near test.
void camera_project_to_screen(VECTOR2D* out, const VECTOR3D& point);
VECTOR2D camera_project_to_screen(const VECTOR3D& point);
