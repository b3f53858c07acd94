/*
 * Tests the table camera, whose settings are global state written by camera_set and read by the
 * projection, screen-ray, matrix and depth functions. SetUp and TearDown reset it so no test sees
 * another's camera. Each test sets a fixed eye and target, then checks that points, rays and
 * matrices agree, that unusable settings are ignored, and that an unset camera yields markers
 * rather than NaN.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/kazmath/kazmath.h"
#include "game/app/maths/table_camera.h"
#include "tests/game/app/maths/expect_near.h"

namespace {

using maths_test::expectNear;

const VECTOR3D kEye(0.0f, -1.2f, 1.1f);
const VECTOR3D kTarget(0.0f, 0.15f, 0.0f);
const float kTangent = 0.3f;

class TableCameraTest : public ::testing::Test {
protected:
    void SetUp() override { camera_reset(); }
    void TearDown() override { camera_reset(); }

    // Zoom, screen size and the near-test distance vary per test, while eye, target and tangent
    // stay fixed.
    static void set(float zoom = 1.0f, uint32_t width = 1920, uint32_t height = 1080, float near_test = 0.0f) {
        camera_set(kEye, kTarget, kTangent, VECTOR3D(0, 0, 0), near_test, 0.0f, 1000.0f, zoom, width, height);
    }
};

TEST_F(TableCameraTest, TargetProjectsToTheScreenCentre) {
    struct Case {
        float zoom;
        uint32_t width, height;
    };
    const Case cases[] = {{1.0f, 1920, 1080}, {1.4f, 1920, 1080}, {0.8f, 1080, 1920}, {1.0f, 1366, 768}};
    for (const Case& c : cases) {
        set(c.zoom, c.width, c.height);
        EXPECT_EQ(camera_screen_width(), c.width);
        EXPECT_EQ(camera_screen_height(), c.height);
        VECTOR2D centre = camera_project_to_screen(kTarget);
        EXPECT_NEAR(centre.x, c.width / 2.0f, 1e-3f);
        EXPECT_NEAR(centre.y, c.height / 2.0f, 1e-3f);
    }
}

TEST_F(TableCameraTest, RayFromTheScreenCentreGoesThroughTheTarget) {
    set();
    RAY ray;
    camera_screen_ray(&ray, 960, 540);
    // The ray starts exactly at the eye, with zero tolerance, and points at the target with unit
    // length.
    expectNear(ray.origin, kEye, 0);
    expectNear(ray.direction, (kTarget - kEye).normalised(), 1e-5f);
    EXPECT_NEAR(ray.direction.length(), 1.0f, 1e-6f);
    expectNear(intersect_ray_with_height(ray, kTarget.z), kTarget, 1e-5f);
}

TEST_F(TableCameraTest, RaysAndProjectionsAgree) {
    set(1.2f);
    const VECTOR2D positions[] = {{0, 0}, {1920, 1080}, {100, 900}, {1500, 200}, {960, 1000}};
    for (const VECTOR2D& s : positions) {
        RAY ray = camera_screen_ray(s);
        VECTOR3D onTable = intersect_ray_with_height(ray, 0.0f);
        ASSERT_FALSE(is_invalid_vector3d(onTable));
        VECTOR2D back = camera_project_to_screen(onTable);
        // Projecting the ray's table hit brings back the same screen position within 0.05 pixels.
        EXPECT_NEAR(back.x, s.x, 0.05f);
        EXPECT_NEAR(back.y, s.y, 0.05f);
    }
    // Up the screen is further up the table.
    VECTOR3D low = intersect_ray_with_height(camera_screen_ray(VECTOR2D(960, 100)), 0);
    VECTOR3D high = intersect_ray_with_height(camera_screen_ray(VECTOR2D(960, 1000)), 0);
    // Screen y counts upward: y 1000 lands further up the table than y 100.
    EXPECT_LT(low.y, high.y);
}

TEST_F(TableCameraTest, MatricesAgreeWithTheProjection) {
    set(1.3f);
    kmMat4 view, projection, both;
    camera_view_matrix(&view);
    camera_projection_matrix(&projection);
    kmMat4Multiply(&both, &projection, &view);

    // Vertical field of view 2 atan(tangent / zoom); aspect width / height.
    EXPECT_NEAR(projection.mat[5], 1.3f / kTangent, 1e-4f);
    // mat[5] is zoom over tangent, 1.3 / 0.3, and mat[0] divides that by the aspect 1920 / 1080.
    EXPECT_NEAR(projection.mat[0], 1.3f / kTangent / (1920.0f / 1080.0f), 1e-4f);
    kmMat4 wide;
    camera_projection_matrix_with_aspect(&wide, 2.0f);
    EXPECT_NEAR(wide.mat[0], wide.mat[5] / 2.0f, 1e-5f);

    // The eye maps to the view origin and the target straight ahead.
    kmVec3 p = {kEye.x, kEye.y, kEye.z};
    kmVec3Transform(&p, &p, &view);
    EXPECT_NEAR(kmVec3Length(&p), 0, 1e-5f);

    const VECTOR3D points[] = {kTarget, {0.2f, 0.5f, 0.0f}, {-0.25f, -0.4f, 0.05f}, {0.1f, 0.9f, 0.3f}};
    for (const VECTOR3D& w : points) {
        kmVec3 clip = {w.x, w.y, w.z};
        kmVec3TransformCoord(&clip, &clip, &both);
        VECTOR2D s = camera_project_to_screen(w);
        // Clip coordinates from -1 to 1 map to 0 to width and 0 to height with no y flip.
        EXPECT_NEAR((clip.x + 1) * 0.5f * 1920, s.x, 0.05f);
        EXPECT_NEAR((clip.y + 1) * 0.5f * 1080, s.y, 0.05f);
    }
}

TEST_F(TableCameraTest, OffScreenAndDepth) {
    set(1.0f, 1920, 1080);
    VECTOR3D behind = kEye - (kTarget - kEye);
    VECTOR2D s = camera_project_to_screen(behind);
    // Points behind the eye map to the off-screen mark: x 0 and y twice the height, 2160.
    EXPECT_EQ(s.x, 0.0f);
    EXPECT_EQ(s.y, 2160.0f);
    s = camera_project_to_screen(kEye);  // no depth at all: off screen, not a division by zero
    EXPECT_EQ(s.y, 2160.0f);

    // With these settings, the view depth is the eye distance times 1000.
    EXPECT_NEAR(camera_view_depth(kTarget), (kTarget - kEye).length() * 1000.0f, 0.01f);
    EXPECT_NEAR(camera_view_depth(kEye), 0.0f, 1e-4f);

    // The near test compares half the depth.
    const float depth = (kTarget - kEye).length();
    set(1.0f, 1920, 1080, depth * 0.5f + 0.001f);
    // A near test just over half the target's depth hides it, and one just under leaves it at the
    // centre.
    EXPECT_EQ(camera_project_to_screen(kTarget).y, 2160.0f);
    set(1.0f, 1920, 1080, depth * 0.5f - 0.001f);
    EXPECT_NEAR(camera_project_to_screen(kTarget).y, 540.0f, 1e-3f);
}

TEST_F(TableCameraTest, UnusableSettingsKeepTheCamera) {
    set();
    const VECTOR3D sameYZ(5.0f, kEye.y, kEye.z);
    // Each of these calls is rejected: a target that differs from the eye only in x, a zero
    // tangent, zero zoom, zero width and a NaN eye. The 1920 by 1080 camera stays.
    camera_set(kEye, sameYZ, kTangent, {}, 0, 0, 1000, 1, 800, 600);
    camera_set(kEye, kTarget, 0.0f, {}, 0, 0, 1000, 1, 800, 600);
    camera_set(kEye, kTarget, kTangent, {}, 0, 0, 1000, 0.0f, 800, 600);
    camera_set(kEye, kTarget, kTangent, {}, 0, 0, 1000, 1, 0, 600);
    camera_set(VECTOR3D(NAN, 0, 1), kTarget, kTangent, {}, 0, 0, 1000, 1, 800, 600);
    EXPECT_EQ(camera_screen_width(), 1920u);
    EXPECT_EQ(camera_screen_height(), 1080u);
    VECTOR2D centre = camera_project_to_screen(kTarget);
    EXPECT_NEAR(centre.x, 960, 1e-3f);
}

TEST_F(TableCameraTest, BeforeTheFirstSetNothingTurnsIntoNaN) {
    // Before any set, the eye is the invalid marker, the width is 0, projection gives invalid
    // components, and both matrices stay finite.
    EXPECT_TRUE(is_invalid_vector3d(camera_get_eye()));
    EXPECT_EQ(camera_screen_width(), 0u);
    VECTOR2D s = camera_project_to_screen(VECTOR3D(0, 0, 0));
    EXPECT_EQ(s.x, invalid_component);
    EXPECT_EQ(s.y, invalid_component);
    kmMat4 m;
    camera_projection_matrix(&m);
    for (float f : m.mat) EXPECT_TRUE(std::isfinite(f));
    camera_view_matrix(&m);
    for (float f : m.mat) EXPECT_TRUE(std::isfinite(f));
}

}  // namespace
