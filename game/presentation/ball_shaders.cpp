/*
 * Holds the GLSL source of the ball programs as raw strings: a vertex stage that looks up each
 * ball's uniforms by a per-vertex ball index, a common fragment prefix of ray tests against a
 * ball-sized sphere and the z = 0 playfield plane, and fragment stages for the ball, its mirror
 * image and its shadow. Each fragment stage reads varyings, uniforms and helpers that are declared
 * only in the common prefix, so it has to follow that prefix. The variant switches are tested with
 * #if and are not defined in any of these texts. Every fragment stage writes transparent black for
 * a pixel it rejects and opaque colour otherwise.
 */
#include "game/presentation/ball_shaders.h"

// Each corner of a ball's quad carries the eye ray through it, its place in the depth texture and
// its ball's index. The index arrives as a float and 0.5 is added before truncation, so a value a
// little under 2 still selects ball 2. All four corners of a quad share one index, so the per-ball
// values copied into varyings are the same across the quad, and a single draw can cover several
// balls. MAX_RENDERED_BALLS equals BALL_DISPLAY_BASE::MAX_BALLS, the most balls a node holds.
const char* const ball_vertex_shader = R"(
#define MAX_RENDERED_BALLS 10
attribute vec4 a_position;
attribute vec3 a_ray_direction;
attribute vec2 a_z_buffer_coord;
attribute float a_ball_index;
uniform vec4 u_ball_centre_positions[MAX_RENDERED_BALLS];
uniform vec4 u_ball_reflection_centre_positions[MAX_RENDERED_BALLS];
uniform float u_ball_z_buffer_values[MAX_RENDERED_BALLS];
uniform float u_darkness_multipliers[MAX_RENDERED_BALLS];
uniform mat3 u_rotation_matrices[MAX_RENDERED_BALLS];
uniform mat3 u_inverse_rotation_matrices[MAX_RENDERED_BALLS];
varying vec3 v_ray_direction;
varying vec2 v_z_buffer_coord;
varying vec4 v_ball_centre;
varying vec4 v_reflection_centre;
varying float v_ball_z_buffer_value;
varying float v_darkness_multiplier;
varying mat3 v_rotation_matrix;
varying mat3 v_inverse_rotation_matrix;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_ray_direction = a_ray_direction;
    v_z_buffer_coord = a_z_buffer_coord;
    int index = int(a_ball_index + 0.5);
    v_ball_centre = u_ball_centre_positions[index];
    v_reflection_centre = u_ball_reflection_centre_positions[index];
    v_ball_z_buffer_value = u_ball_z_buffer_values[index];
    v_darkness_multiplier = u_darkness_multipliers[index];
    v_rotation_matrix = u_rotation_matrices[index];
    v_inverse_rotation_matrix = u_inverse_rotation_matrices[index];
}
)";

// Shared by the three fragment stages.
const char* const ball_common_fragment_shader = R"(
#define BALL_RADIUS 0.01349375
#define BALL_RADIUS_SQUARED (BALL_RADIUS * BALL_RADIUS)
#define SCALED_BALL_RADIUS 0.5
#define SCALED_BALL_RADIUS_SQUARED (SCALED_BALL_RADIUS * SCALED_BALL_RADIUS)
#define BALL_TO_SCALED_BALL_SCALE_FACTOR (SCALED_BALL_RADIUS / BALL_RADIUS)
#define SCALED_BALL_TO_BALL_SCALE_FACTOR (BALL_RADIUS / SCALED_BALL_RADIUS)
#define MIN_NORMALISED_DEVICE_COORDINATE -1.0
#define MAX_NORMALISED_DEVICE_COORDINATE 1.0
#define NORMALISED_DEVICE_COORDINATE_RANGE 2.0
uniform vec3 u_camera_position;
uniform mat4 u_camera_model_view_projection_matrix;
uniform sampler2D u_z_buffer;
uniform vec2 u_z_buffer_range;
uniform vec4 u_misc_light_intensity;
varying vec3 v_ray_direction;
varying vec2 v_z_buffer_coord;
varying vec4 v_ball_centre;
varying vec4 v_reflection_centre;
varying float v_ball_z_buffer_value;
varying float v_darkness_multiplier;
varying mat3 v_rotation_matrix;
varying mat3 v_inverse_rotation_matrix;
#define ambient_intensity u_misc_light_intensity.x
#define gi_intensity u_misc_light_intensity.y
#define dmd_intensity u_misc_light_intensity.z
#define backbox_intensity u_misc_light_intensity.w

bool find_first_sphere_intersection_point(vec3 start, vec3 direction, vec3 centre, float radius_squared,
                                          out vec3 hit)
{
    vec3 to_centre = centre - start;
    float v = dot(to_centre, direction);
    float disc = radius_squared - (dot(to_centre, to_centre) - v * v);
    if (disc < 0.0) return false;
    hit = start + (v - sqrt(disc)) * direction;
    return true;
}

// In medium precision the test runs on a ball of radius 0.5 around the origin, from just in front
// of the ball.
bool find_first_scaled_ball_intersection_point(vec3 start, vec3 direction, vec4 centre, out vec3 hit)
{
    vec3 scaled_start = (start + direction * centre.w - centre.xyz) * BALL_TO_SCALED_BALL_SCALE_FACTOR;
    vec3 scaled_hit;
    if (!find_first_sphere_intersection_point(scaled_start, direction, vec3(0.0), SCALED_BALL_RADIUS_SQUARED,
                                              scaled_hit)) return false;
    hit = scaled_hit * SCALED_BALL_TO_BALL_SCALE_FACTOR + centre.xyz;
    return true;
}

bool find_ball_hit(vec3 start, vec3 direction, vec4 centre, out vec3 hit)
{
#if HAVE_HIGH_PRECISION
    return find_first_sphere_intersection_point(start, direction, centre.xyz, BALL_RADIUS_SQUARED, hit);
#else
    return find_first_scaled_ball_intersection_point(start, direction, centre, hit);
#endif
}

vec3 get_non_parallel_table_surface_plane_intersection(vec3 start, vec3 direction)
{
    return start - direction * (start.z / direction.z);
}

vec2 get_normalised_device_coords(vec3 point)
{
    vec4 clip = u_camera_model_view_projection_matrix * vec4(point, 1.0);
    return clip.xy / clip.w;
}

vec2 get_playfield_surface_texture_coords(vec3 point)
{
    vec2 uv = (get_normalised_device_coords(point) - MIN_NORMALISED_DEVICE_COORDINATE) /
              NORMALISED_DEVICE_COORDINATE_RANGE;
    return vec2(uv.x, 1.0 - uv.y);
}

bool nearer_than_scene()
{
    return v_ball_z_buffer_value < texture2D(u_z_buffer, v_z_buffer_coord).x;
}

// The mirror image and the shadow lie on the playfield where the eye ray meets it; a wall between
// the eye and that point hides them there, even when the ball's own reference point is nearer than
// the wall (a ball just behind a low guide). One depth step covers the image's rounding.
#define Z_BUFFER_STEP (1.0 / 255.0)
bool playfield_point_visible(vec3 point)
{
    float depth = (length(point - u_camera_position) - u_z_buffer_range.x) / (u_z_buffer_range.y - u_z_buffer_range.x);
    return depth - Z_BUFFER_STEP < texture2D(u_z_buffer, v_z_buffer_coord).x;
}
)";

// Per pixel, nothing is drawn where the ball's depth is not nearer than the scene's, or where the
// eye ray misses. In find_first_sphere_intersection_point, v is the ray's length toward the centre
// and disc the squared half chord: a unit ray along +z from the origin, centre (0, 0, 1), radius
// squared 0.25, gives v = 1, disc = 0.25 and a hit at 0.5. The reflected ray samples the cube
// maps; if it points down, the playfield image where it lands is added. Outside linear mode,
// samples are squared before summing and the result is square-rooted, approximating linear light.
const char* const ball_fragment_shader = R"(
#if COLOUR_IS_LINEAR
#define TABLE_SURFACE_RELECTION_MULTIPLIER 0.7
#else
#define TABLE_SURFACE_RELECTION_MULTIPLIER 0.9
#endif
uniform sampler2D u_playfield_surface;
uniform samplerCube u_ambient_cube;
uniform samplerCube u_gi_cube;
uniform samplerCube u_dmd_cube;
uniform samplerCube u_backbox_cube;
uniform samplerCube u_surface_colour_cube;
uniform samplerCube u_surface_normal_cube;
uniform vec3 u_ball_colour;
void main()
{
    gl_FragColor = vec4(0.0);
    if (!nearer_than_scene()) return;
    vec3 direction = normalize(v_ray_direction);
    vec3 hit;
    if (!find_ball_hit(u_camera_position, direction, v_ball_centre, hit)) return;
    vec3 normal = normalize(hit - v_ball_centre.xyz);
#if USE_SURFACE_CUBE_MAPS
    vec3 turned = v_rotation_matrix * normal;
    vec3 surface_colour = textureCube(u_surface_colour_cube, turned).rgb;
    normal = v_inverse_rotation_matrix * ((textureCube(u_surface_normal_cube, turned).rgb - 0.5) * 2.0);
#if USE_COMBINED_CUBE_MAP && !COLOUR_IS_LINEAR
    surface_colour *= surface_colour;
#endif
#endif
    vec3 r = reflect(direction, normal);
#if USE_COMBINED_CUBE_MAP
    vec3 colour = textureCube(u_ambient_cube, r).rgb;
#if !COLOUR_IS_LINEAR
    colour *= colour;
#endif
#else
    vec3 colour = ambient_intensity * textureCube(u_ambient_cube, r).rgb + gi_intensity * textureCube(u_gi_cube, r).rgb +
                  dmd_intensity * textureCube(u_dmd_cube, r).rgb + backbox_intensity * textureCube(u_backbox_cube, r).rgb;
#endif
    if (r.z < 0.0) {
        vec3 seen = get_non_parallel_table_surface_plane_intersection(hit, r);
        vec3 image = texture2D(u_playfield_surface, get_playfield_surface_texture_coords(seen)).rgb;
#if !COLOUR_IS_LINEAR
        image *= image;
#endif
        colour += TABLE_SURFACE_RELECTION_MULTIPLIER * image;
    }
    colour *= u_ball_colour;
#if USE_SURFACE_CUBE_MAPS
    colour *= surface_colour;
#endif
#if !COLOUR_IS_LINEAR
    colour = sqrt(colour);
#endif
    gl_FragColor = vec4(colour, 1.0);
}
)";

// The mirror image is traced by bouncing the eye ray: it meets the playfield at mirror_point, is
// mirrored in z and is traced on to the real ball. Pixels are dropped where the scene is nearer or
// a wall hides mirror_point. playfield_point_visible turns eye distance into depth with
// u_z_buffer_range, so with a range of 0.5 to 1.5 a point 1.0 away has depth 0.5. The plane helper
// moves start along the ray by start.z / direction.z: from (0, 0, 1) along (0, 0.6, -0.8) it lands
// at (0, 0.75, 0). Upward bounces read the dimmed ambient cube, downward ones the playfield.
const char* const ball_reflection_fragment_shader = R"(
#define ENVIRONMENT_MAP_PIXEL_VALUE_MULTIPLIER (0.02 * 0.4)
#define TABLE_SURFACE_REFLECTION_MULTIPLIER (0.375 * 0.45)
uniform sampler2D u_playfield_surface;
uniform samplerCube u_ambient_cube;

vec3 get_direction_vector_reflected_in_z_plane(vec3 direction)
{
    return vec3(direction.x, direction.y, -direction.z);
}

void main()
{
    gl_FragColor = vec4(0.0);
    if (!nearer_than_scene()) return;
    vec3 direction = normalize(v_ray_direction);
    vec3 mirror_point = get_non_parallel_table_surface_plane_intersection(u_camera_position, direction);
    if (!playfield_point_visible(mirror_point)) return;
    vec3 secondary = get_direction_vector_reflected_in_z_plane(direction);
    vec3 hit;
#if HAVE_HIGH_PRECISION
    if (!find_first_sphere_intersection_point(mirror_point, secondary, v_ball_centre.xyz, BALL_RADIUS_SQUARED, hit)) return;
#else
    if (!find_first_scaled_ball_intersection_point(mirror_point, secondary,
                                                   vec4(v_ball_centre.xyz, v_reflection_centre.w - BALL_RADIUS), hit)) return;
#endif
    vec3 normal = normalize(hit - v_ball_centre.xyz);
    vec3 r = reflect(secondary, normal);
    vec3 colour;
    if (r.z >= 0.0) {
        colour = ENVIRONMENT_MAP_PIXEL_VALUE_MULTIPLIER * textureCube(u_ambient_cube, r).rgb;
#if !USE_COMBINED_CUBE_MAP
        colour *= ambient_intensity;
#endif
    } else {
        vec3 seen = get_non_parallel_table_surface_plane_intersection(hit, r);
        colour = TABLE_SURFACE_REFLECTION_MULTIPLIER *
                 texture2D(u_playfield_surface, get_playfield_surface_texture_coords(seen)).rgb;
    }
    gl_FragColor = vec4(colour, 1.0);
}
)";

// Darkness falls linearly with the x-y distance from the ball's centre to the playfield point the
// eye ray meets, from v_darkness_multiplier at the centre to nothing at SHADOW_RADIUS, 1.25 ball
// radii; halfway out it is half the multiplier. The colour written is that darkness times the
// playfield's lit colour there, the ambient and GI images either combined or weighted by their
// intensities, and the shadow node's reverse-subtract blending takes it away from the picture.
// Screen-space texture coordinates are scaled by u_image_top_right, so 0 to 1 across the screen
// maps onto 0 to that corner of the image.
const char* const ball_shadow_fragment_shader = R"(
#define SHADOW_RADIUS (1.25 * BALL_RADIUS)
uniform sampler2D u_playfield_surface_ambient;
uniform sampler2D u_playfield_surface_gi;
uniform vec2 u_image_top_right;
void main()
{
    gl_FragColor = vec4(0.0);
    if (!nearer_than_scene()) return;
    vec3 direction = normalize(v_ray_direction);
    vec3 point = get_non_parallel_table_surface_plane_intersection(u_camera_position, direction);
    if (!playfield_point_visible(point)) return;
    float darkness = v_darkness_multiplier * max(1.0 - length(point.xy - v_ball_centre.xy) / SHADOW_RADIUS, 0.0);
    vec2 uv = get_playfield_surface_texture_coords(point) * u_image_top_right;
#if USE_COMBINED_AMBIENT_GI
    vec3 colour = darkness * texture2D(u_playfield_surface_ambient, uv).rgb;
#else
    vec3 colour = darkness * (ambient_intensity * texture2D(u_playfield_surface_ambient, uv).rgb +
                              gi_intensity * texture2D(u_playfield_surface_gi, uv).rgb);
#endif
    gl_FragColor = vec4(colour, 1.0);
}
)";
