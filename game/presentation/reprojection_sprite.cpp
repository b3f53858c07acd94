/*
 * Draws a quad whose fragment shader maps each pixel to a point on the table's glass, projects
 * that point through the table camera's projection and view matrices, and samples the rendered
 * table there. `init_with_texture` copies the cabinet-mode and custom-view settings into members
 * and builds the program. `set_corners` must run before drawing, because it loads the corner,
 * matrix and camera uniforms and sizes the quad. `draw` pushes the tuning members to the shader
 * every frame, and the destructor writes the cabinet-mode members back to the config.
 */
#include "game/presentation/reprojection_sprite.h"

#include <GL/glew.h>
#include <imgui.h>

#include <string>

#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/maths/table_camera.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/machine/machine_services.h"
#include "game/presentation/texture_helpers.h"

using namespace q2d;

namespace {

const char* const k_reprojection_fragment = R"(
#ifdef GL_ES
precision highp float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform mat4 u_mvp_matrix;
uniform vec3 u_bottom_left_position;
uniform vec3 u_top_right_delta;
uniform vec4 u_params;
uniform vec4 u_params2;
uniform vec3 u_camera_position;
uniform vec3 u_viewer_position;
const vec3 GLASS_PLANE_NORMAL = vec3(0.0, -0.105242059, 0.994446635);
const vec3 POINT_ON_GLASS_PLANE = vec3(-0.948366165, -0.244326994, 0.107152000);

float linear_to_srgb(float c)
{
    c = clamp(c, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * pow(c, 1.0 / 2.4) - 0.055;
}

vec3 get_non_parallel_table_surface_plane_intersection(vec3 start, vec3 direction)
{
    return start - direction * (start.z / direction.z);
}

bool get_ray_plane_intersection_point(vec3 start, vec3 direction, vec3 normal, vec3 point, out vec3 hit)
{
    float facing = dot(direction, normal);
    if (facing == 0.0) return false;
    hit = start + direction * (dot(point - start, normal) / facing);
    return true;
}

void main()
{
    float xt = (v_texCoord.x - 0.5) * u_params.y + 0.5;
    float yt = v_texCoord.y;
    if (u_params2.z > 0.0) {
        float b = u_params2.x;
        float c = u_params2.y;
        yt = 3.0 * b * yt * (1.0 - yt) * (1.0 - yt) + 3.0 * c * yt * yt * (1.0 - yt) + yt * yt * yt;
    } else {
        yt = 1.0 - pow(1.0 - yt, u_params.x);
    }
    yt += u_params.z;
    vec3 p = u_bottom_left_position + vec3(xt * u_top_right_delta.x, yt * u_top_right_delta.y, yt * u_top_right_delta.z);
    if (u_params2.w > 0.0) {
        vec3 d = normalize(p - u_viewer_position);
        vec3 q = get_non_parallel_table_surface_plane_intersection(u_viewer_position, d);
        vec3 e = normalize(q - u_camera_position);
        vec3 hit;
        if (get_ray_plane_intersection_point(u_camera_position, e, GLASS_PLANE_NORMAL, POINT_ON_GLASS_PLANE, hit)) p = hit;
    }
    vec4 clip = u_mvp_matrix * vec4(p, 1.0);
    vec2 uv = (clip.xy / clip.w + 1.0) * 0.5;
    vec3 colour = texture2D(u_texture, uv).rgb;
#if CONVERT_LINEAR_TO_SRGB
    colour = vec3(linear_to_srgb(colour.r), linear_to_srgb(colour.g), linear_to_srgb(colour.b));
#endif
    gl_FragColor = vec4(colour, 1.0);
}
)";

}  // namespace

void reprojection_init_globals() {}
void reprojection_shutdown_globals() {}

// A failed init releases the node and returns null, so the caller holds nothing. On success the
// node is autoreleased, and the caller must retain it to keep it.
REPROJECTION_SPRITE* REPROJECTION_SPRITE::create(CCTexture2D* texture) {
    auto* node = new REPROJECTION_SPRITE();
    if (!node->init_with_texture(texture)) {
        node->release();
        return nullptr;
    }
    node->autorelease();
    return node;
}

bool REPROJECTION_SPRITE::init_with_texture(CCTexture2D* source) {
    // A null texture fails before anything is retained.
    if (!CCNode::init() || source == nullptr) return false;
    // Settings are copied into members so the panel can tune them live and the destructor can
    // write them back.
    algorithm = GAME_CONFIG::get_graphics_cabinet_mode_algorithm();
    yt_power = GAME_CONFIG::get_graphics_cabinet_mode_yt_power();
    x_scale = GAME_CONFIG::get_graphics_cabinet_mode_x_scale();
    y_offset = GAME_CONFIG::get_graphics_cabinet_mode_y_offset();
    bezier_b = GAME_CONFIG::get_graphics_cabinet_mode_cubic_bezier_b();
    bezier_c = GAME_CONFIG::get_graphics_cabinet_mode_cubic_bezier_c();
    viewer_y_offset = GAME_CONFIG::get_graphics_cabinet_mode_viewer_y_offset();
    viewer_z_offset = GAME_CONFIG::get_graphics_cabinet_mode_viewer_z_offset();
    table_scale = GAME_CONFIG::get_graphics_custom_view_table_scale();
    table_x = GAME_CONFIG::get_graphics_custom_view_table_centre_rest_x();
    table_y = GAME_CONFIG::get_graphics_custom_view_table_centre_rest_y();
    source->retain();
    texture = source;
    // When the sampler decodes sRGB to linear (decode not skipped), the shader encodes the colour
    // back to sRGB. The define is put ahead of the source so the shader's `#if` sees it.
    const bool convert = texture->getsRGBDecodeParameter() != GL_SKIP_DECODE_EXT;
    const std::string fragment =
        std::string("#define CONVERT_LINEAR_TO_SRGB ") + (convert ? "1" : "0") + "\n" + k_reprojection_fragment;
    CCGLProgram* program = create_texture_shader_program(fragment.c_str());
    if (program == nullptr) return false;
    setShaderProgram(program);
    program->release();
    program->use();
    // The sampler reads texture unit 0.
    program->setUniformLocationWith1i(program->getUniformLocationForName("u_texture"), 0);
    // These locations are looked up once so `draw` can set them every frame without a name lookup.
    // `set_corners` looks its uniforms up by name on each call.
    params_location = program->getUniformLocationForName("u_params");
    params2_location = program->getUniformLocationForName("u_params2");
    camera_location = program->getUniformLocationForName("u_camera_position");
    viewer_location = program->getUniformLocationForName("u_viewer_position");
    setAnchorPoint(CCPoint(0.5f, 0.5f));
    texture->setAntiAliasTexParameters();
    // Custom view stays on for as long as the sprite lives; the destructor turns it off.
    GAME_CONFIG::set_graphics_custom_view_enabled(true);
    return true;
}

REPROJECTION_SPRITE::~REPROJECTION_SPRITE() {
    GAME_CONFIG::set_graphics_cabinet_mode_algorithm(algorithm);
    GAME_CONFIG::set_graphics_cabinet_mode_yt_power(yt_power);
    GAME_CONFIG::set_graphics_cabinet_mode_x_scale(x_scale);
    GAME_CONFIG::set_graphics_cabinet_mode_y_offset(y_offset);
    GAME_CONFIG::set_graphics_cabinet_mode_cubic_bezier_b(bezier_b);
    GAME_CONFIG::set_graphics_cabinet_mode_cubic_bezier_c(bezier_c);
    GAME_CONFIG::set_graphics_cabinet_mode_viewer_y_offset(viewer_y_offset);
    GAME_CONFIG::set_graphics_cabinet_mode_viewer_z_offset(viewer_z_offset);
    GAME_CONFIG::set_graphics_custom_view_enabled(false);
    if (texture != nullptr) texture->release();
}

// c2 is taken as the bottom left and c1 as the top right. The shader walks the delta between them
// by xt and yt, so a quad of any other shape is reduced to this pair.
void REPROJECTION_SPRITE::set_corners(const float*, const float c1[3], const float c2[3], const float*) {
    CCGLProgram* program = getShaderProgram();
    program->use();
    program->setUniformLocationWith3f(program->getUniformLocationForName("u_bottom_left_position"), c2[0], c2[1],
                                      c2[2]);
    const float delta[3] = {c1[0] - c2[0], c1[1] - c2[1], c1[2] - c2[2]};
    program->setUniformLocationWith3f(program->getUniformLocationForName("u_top_right_delta"), delta[0], delta[1],
                                      delta[2]);
    kmMat4 projection, view, mvp;
    camera_projection_matrix(&projection);
    camera_view_matrix(&view);
    kmMat4Multiply(&mvp, &projection, &view);
    program->setUniformLocationWithMatrix4fv(program->getUniformLocationForName("u_mvp_matrix"), mvp.mat, 1);
    const float h = get_display()->pixels_to_points(float(texture->getPixelsHigh()));
    // The quad's height is the texture's height in points, and its width keeps the glass's x:y
    // ratio. Example: delta (0.9, 1.8, 0.2) with a height of 500 points gives a width of 250. A
    // zero y delta falls back to a square.
    const float w = delta[1] != 0.0f ? delta[0] / delta[1] * h : h;
    // Corner order matches `texture_coordinates`: top left (0,1), bottom left (0,0), top right
    // (1,1), bottom right (1,0), as a triangle strip.
    const float corners[4][3] = {{0, h, 0}, {0, 0, 0}, {w, h, 0}, {w, 0, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) positions[i][j] = corners[i][j];
    setContentSize(CCSize(w, h));
    // The camera eye is set once per `set_corners` call. The viewer position is instead recomputed
    // in `draw` from the eye each frame plus the offsets.
    const VECTOR3D eye = camera_get_eye();
    program->setUniformLocationWith3f(camera_location, eye.x, eye.y, eye.z);
}

// Table values reach the config only when `draw_panel` next runs and sees them differ.
// Cabinet-mode values reach it only when the sprite is destroyed.
void REPROJECTION_SPRITE::reset_to_defaults() {
    algorithm = 1;
    x_scale = 0.93f, y_offset = 0.013f, yt_power = 1.0f, bezier_b = 0.279f, bezier_c = 0.543f;
    viewer_x_offset = viewer_y_offset = viewer_z_offset = 0.0f;
    table_scale = 1.0f, table_x = 0.5f, table_y = 0.5f;
}

void REPROJECTION_SPRITE::draw_panel() {
    // Only inside the engine's Dear ImGui frame.
    if (ImGui::GetCurrentContext() == nullptr) return;
    ImGui::Begin("Cabinet Mode", nullptr, 0);
    ImGui::SetWindowFontScale(0.5f);
    if (ImGui::Button("Hide Settings")) settings_panel_visible = false;
    ImGui::SameLine();
    if (ImGui::Button("Reset to Default")) reset_to_defaults();
    ImGui::SliderFloat("x scale", &x_scale, 0.0f, 2.0f, "%.3f", 0);
    ImGui::SliderFloat("y offset", &y_offset, -0.25f, 0.25f, "%.3f", 0);
    // The radio buttons write 0, 1 or 2 into `algorithm`, and only the sliders of the chosen
    // algorithm are shown.
    ImGui::RadioButton("yt power", &algorithm, 0);
    ImGui::SameLine();
    ImGui::RadioButton("cubic bezier", &algorithm, 1);
    ImGui::SameLine();
    ImGui::RadioButton("viewer position", &algorithm, 2);
    if (algorithm == 2) {
        ImGui::SliderFloat("viewer z offset", &viewer_z_offset, -1.0f, 1.0f, "%.3f", 0);
        ImGui::SliderFloat("viewer y offset", &viewer_y_offset, -1.0f, 1.0f, "%.3f", 0);
    } else if (algorithm == 1) {
        ImGui::SliderFloat("bezier B", &bezier_b, 0.0f, 1.0f, "%.3f", 0);
        ImGui::SliderFloat("bezier C", &bezier_c, 0.0f, 1.0f, "%.3f", 0);
    } else {
        ImGui::SliderFloat("yt power", &yt_power, -2.0f, 2.0f, "%.3f", 0);
    }
    ImGui::SliderFloat("table scale", &table_scale, 0.5f, 1.5f, "%.3f", 0);
    ImGui::SliderFloat("table x", &table_x, 0.0f, 1.0f, "%.3f", 0);
    ImGui::SliderFloat("table y", &table_y, 0.0f, 1.0f, "%.3f", 0);
    // Each value is written only when it differs, so an untouched panel writes nothing on a frame.
    if (GAME_CONFIG::get_graphics_custom_view_table_scale() != table_scale) {
        GAME_CONFIG::set_graphics_custom_view_table_scale(table_scale);
    }
    if (GAME_CONFIG::get_graphics_custom_view_table_centre_rest_x() != table_x) {
        GAME_CONFIG::set_graphics_custom_view_table_centre_rest_x(table_x);
    }
    if (GAME_CONFIG::get_graphics_custom_view_table_centre_rest_y() != table_y) {
        GAME_CONFIG::set_graphics_custom_view_table_centre_rest_y(table_y);
    }
    ImGui::End();
}

void REPROJECTION_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    ccGLBindTexture2D(texture->getName());
    // The panel shows only while the glass is removed. "Hide Settings" hides it until the glass is
    // back on, and that turns it visible again for the next removal.
    const bool glass_removed = machine_frontend().glass_removed();
    if (glass_removed && settings_panel_visible) draw_panel();
    if (!glass_removed) settings_panel_visible = true;
    // The panel runs before these uniforms are set, so a slider moved this frame is drawn this
    // frame. Algorithm 0 clears both flags, and the shader then uses the power curve.
    program->setUniformLocationWith4f(params_location, yt_power, x_scale, y_offset, 0.0f);
    program->setUniformLocationWith4f(params2_location, bezier_b, bezier_c, algorithm == 1 ? 1.0f : 0.0f,
                                      algorithm == 2 ? 1.0f : 0.0f);
    const VECTOR3D eye = camera_get_eye();
    program->setUniformLocationWith3f(viewer_location, eye.x + viewer_x_offset, eye.y + viewer_y_offset,
                                      eye.z + viewer_z_offset);
    // With no array buffer bound, the attribute pointers below read the member arrays in client
    // memory.
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, positions);
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texture_coordinates);
    ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    ++g_uNumberOfDraws;
}
