/*
 * Draws the balls as screen quads that feed the ball shaders with per-corner camera rays,
 * depth-image coordinates and per-ball uniforms. BALL_DISPLAY_BASE sorts a node's balls, builds
 * the quads, uploads centres, depths and rotations, and can draw each ball through shared
 * supersampling render textures. BALL_DISPLAY, BALL_REFLECTION and BALL_SHADOW each give position,
 * rectangle, depth and textures: for the ball itself, for its image mirrored in the playfield
 * plane, and for its shadow on that plane. All nodes of a class share one program. BALL_SPRITES
 * owns two displays, a reflection and a shadow, and refills their lists from render_balls in
 * update().
 */
#include "game/presentation/ball_display.h"

#include <GL/glew.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/rendertexture/CCRenderTexture.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/maths/table_camera.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/machine/ball_physics.h"
#include "game/machine/render_export.h"
#include "game/presentation/ball_shaders.h"
#include "game/presentation/cube_map.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/playfield_lights_texture.h"
#include "game/presentation/presentation_frame_settings.h"
#include "game/presentation/program_cache.h"
#include "game/presentation/table_view_rules.h"
#include "game/presentation/z_buffer.h"

using namespace q2d;

namespace {

// Indices 1..3, with a_position at 0. They must match the bindings in ball_shader_program_sources
// and the VertexAttribPointer calls in draw_balls.
constexpr unsigned k_ray_attribute = 1;
constexpr unsigned k_z_buffer_attribute = 2;
constexpr unsigned k_ball_index_attribute = 3;
constexpr float k_shadow_depth_offset = 0.020240625f;  // 1.5 ball radii

// One quad corner: its position in screen points, the camera ray through that point, its place in
// the depth image (0..1, y flipped), and which ball's uniforms to use.
struct BALL_VERTEX {
    float position[3];
    float ray[3];
    float z_buffer[2];
    float ball_index;
};
static_assert(sizeof(BALL_VERTEX) == 36, "the attribute stride is one packed vertex");

// One program per class: made by its first node, released by the node holding the last reference.
struct CLASS_PROGRAM {
    CCGLProgram* program = nullptr;
    // Uniform locations used by a single class; only extra[0] is used, by the reflection and the
    // shadow.
    int extra[4] = {-1, -1, -1, -1};

    void release() {
        if (program == nullptr) return;
        // A count of 1 means this is the class's last reference. The program is then released and
        // the pointer cleared, so the next acquire builds it anew. Each successful acquire is
        // paired with one release, either in create's failure path or in the node's destructor.
        if (program->retainCount() == 1) {
            program->release();
            program = nullptr;
        } else {
            program->release();
        }
    }
};
CLASS_PROGRAM s_ball_program, s_reflection_program, s_shadow_program;

// The supersampling targets: one (X4, drawn at twice the size) or two (X16, four times, reduced
// in two halvings), shared by every ball display that exists.
std::vector<CCRenderTexture*> s_anti_alias_textures;
// The number of nodes that hold the supersampling textures; the last one destroyed releases them.
int s_anti_alias_users = 0;

void anti_alias_textures_create(int type) {
    const int view = int(GAME_CONFIG::get_graphics_table_view());
    // The edge is the screen height scaled by c / b, and table views 4 and 5 have their own ratio.
    // Example: a screen 1080 pixels high gives 1080 * 800 / 2160 = 400 in most views, and 1080 *
    // 400 / 2560 = 168 in view 4, since the unsigned division drops the fraction.
    unsigned c = 800, b = 2160;
    if (view == 4) c = 400, b = 2560;
    if (view == 5) c = 400, b = 2112;
    const unsigned edge = camera_screen_height() * c / b;
    // X16 gets two textures; every other type gets one.
    const int count = type == GAME_CONFIG::BALL_ANTI_ALIAS_X16 ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        CCRenderTexture* texture = CCRenderTexture::create(
            int(edge), int(edge), CCTexture2DPixelFormat(GAME_CONFIG::render_target_pixel_format(false)));
        if (texture == nullptr) {
            CCLog("Ball display: no %u by %u supersampling texture; balls are drawn directly", edge, edge);
            // If one texture fails, any made before it are released too. The list is left empty,
            // so every node draws directly.
            for (CCRenderTexture* made : s_anti_alias_textures) made->release();
            s_anti_alias_textures.clear();
            return;
        }
        texture->retain();
        texture->getTexture()->setAntiAliasTexParameters();
        CCSprite* sprite = texture->getSprite();
        // Anchored at its lower-left corner, so its position places the ball's rectangle. The half
        // scale halves what each copy out draws, and the flip shows the foot-first rows upright.
        sprite->setAnchorPoint(CCPoint(0, 0));
        sprite->setScale(0.5f);
        sprite->setFlipY(true);
        s_anti_alias_textures.push_back(texture);
    }
}

// Begins drawing into a supersampling texture with only the corner a ball of w by h points
// takes cleared, and shows only that corner through the texture's sprite. The corner keeps a
// cleared texel beyond the ball's last on every side the sprite shows, and one more that its
// filtering may reach: the sprite shows what the whole cleared texture showed.
void begin_anti_alias_corner(CCRenderTexture* texture, float w, float h) {
    CCTexture2D* image = texture->getTexture();
    const CCSize points = image->getContentSize();
    const CCSize pixels = image->getContentSizeInPixels();
    // Pixels per point of the texture. It is 1 when the width in points is 0, so the division
    // below never divides by zero.
    const float per_point = points.width > 0.0f ? pixels.width / points.width : 1.0f;
    const int wide = int(pixels.width), high = int(pixels.height);
    // Example: a 50.3-point-wide ball at 2 pixels per point covers ceil(100.6) = 101 texels. 102
    // are shown and 103 cleared, each capped at the texture's size.
    const int shown_w = std::min(wide, int(std::ceil(w * per_point)) + 1);
    const int shown_h = std::min(high, int(std::ceil(h * per_point)) + 1);
    texture->begin();
    // The caller's scissor state is saved and put back after the clear, so only the clear is
    // limited to the corner.
    const bool scissor = ccGL().IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    int box[4] = {};
    if (scissor) ccGL().GetIntegerv(GL_SCISSOR_BOX, box);
    ccGL().Enable(GL_SCISSOR_TEST);
    ccGL().Scissor(0, 0, std::min(wide, shown_w + 1), std::min(high, shown_h + 1));
    float colour[4] = {};
    ccGLGetColorClearValue(colour);
    // Clears to transparent black, then restores the caller's clear colour.
    ccGLClearColor(0, 0, 0, 0);
    ccGL().Clear(GL_COLOR_BUFFER_BIT);
    ccGLClearColor(colour[0], colour[1], colour[2], colour[3]);
    if (scissor) {
        ccGL().Scissor(box[0], box[1], box[2], box[3]);
    } else {
        ccGL().Disable(GL_SCISSOR_TEST);
    }
    // The sprite's rectangle counts rows as they were written: from the drawing's foot.
    texture->getSprite()->setTextureRect(
        CCRect(0, 0, float(shown_w) / per_point, float(shown_h) / per_point));
}

// Puts the same defines before the shared vertex shader and before the common fragment code plus
// the class's fragment. HAVE_HIGH_PRECISION is 0 only on an OpenGL ES 3 context that is not
// desktop OpenGL. The attribute names are bound to the indices draw_balls feeds.
PROGRAM_SOURCES ball_shader_program_sources(const char* fragment, bool combined, bool linear, bool surface) {
    const bool high_precision =
        !CCConfiguration::sharedConfiguration()->isOpenGLES3() || CCConfiguration::sharedConfiguration()->isOpenGL();
    std::string defines = "#ifdef GL_ES\nprecision highp float;\n#endif\n";
    defines += std::string("#define USE_COMBINED_CUBE_MAP ") + (combined ? "1" : "0") + "\n";
    defines += std::string("#define USE_COMBINED_AMBIENT_GI ") + (combined ? "1" : "0") + "\n";
    defines += std::string("#define COLOUR_IS_LINEAR ") + (linear ? "1" : "0") + "\n";
    defines += std::string("#define USE_SURFACE_CUBE_MAPS ") + (surface ? "1" : "0") + "\n";
    defines += std::string("#define HAVE_HIGH_PRECISION ") + (high_precision ? "1" : "0") + "\n";
    return PROGRAM_SOURCES{defines + ball_vertex_shader,
                           defines + ball_common_fragment_shader + fragment,
                           {{"a_position", 0},
                            {"a_ray_direction", k_ray_attribute},
                            {"a_z_buffer_coord", k_z_buffer_attribute},
                            {"a_ball_index", k_ball_index_attribute}}};
}

CCGLProgram* ball_shader_program_create(const char* fragment, bool combined, bool linear, bool surface) {
    CCGLProgram* program = program_cache_take(ball_shader_program_sources(fragment, combined, linear, surface));
    if (program == nullptr) {
        CCLog("Ball display: a ball program failed to build");
        return nullptr;
    }
    // Left in use so that create can set its uniforms straight after.
    program->use();
    return program;
}

// These settings are read only when a program is built or built ahead. A change reaches the balls
// only after every node of a class is gone and its program is built again.
bool combined_variant() {
    return GAME_CONFIG::is_ldr_screen_mode();
}
bool linear_variant() {
    return GAME_CONFIG::is_linear_screen_mode(GAME_CONFIG::get_graphics_screen_mode());
}
// The ball's own surface: always with the separate light groups; with the combined maps only for
// the custom balls, whose colour is their surface (the standard balls are plain chrome there).
bool surface_variant() {
    if (!combined_variant()) return true;
    const int type = GAME_CONFIG::get_graphics_custom_ball_type();
    return type >= 2 && type <= 5;
}

// The first node builds the class program, and later nodes add a reference. A failed build leaves
// the pointer null, so the next create tries again.
CCGLProgram* acquire(CLASS_PROGRAM& shared, const char* fragment) {
    if (shared.program == nullptr) {
        shared.program = ball_shader_program_create(fragment, combined_variant(), linear_variant(), surface_variant());
    } else {
        shared.program->retain();
    }
    return shared.program;
}

VECTOR2D project(const VECTOR3D& p) {
    return camera_project_to_screen(p);
}

float distance(const VECTOR3D& a, const VECTOR3D& b) {
    return (a - b).length();
}

// Where the camera ray through a screen point meets the playfield.
VECTOR3D playfield_point_under(const VECTOR2D& screen) {
    return intersect_ray_with_height(camera_screen_ray(screen), 0.0f);
}

}  // namespace

// Asks the cache to build all three programs with the sources acquire would request under the
// current settings.
void ball_display_build_programs_ahead() {
    for (const char* fragment : {ball_fragment_shader, ball_reflection_fragment_shader, ball_shadow_fragment_shader})
        program_cache_build_ahead(
            ball_shader_program_sources(fragment, combined_variant(), linear_variant(), surface_variant()));
}

const VECTOR3D& unit_x_vector() {
    static const VECTOR3D v(1.0f, 0.0f, 0.0f);
    return v;
}
const VECTOR3D& unit_y_vector() {
    static const VECTOR3D v(0.0f, 1.0f, 0.0f);
    return v;
}
const VECTOR3D& unit_z_vector() {
    static const VECTOR3D v(0.0f, 0.0f, 1.0f);
    return v;
}

void remove_from_sprite_manager(CCNode* node) {
    ENGINE_SPRITE_MANAGER::remove_node(node);
}

// Right and up are perpendicular to the line from the eye to the ball, so points one radius out
// along them project to the ball's visible edges. Each edge is padded by 4 points. A zero-length
// direction is left unnormalised.
BALL_DISPLAY_BASE::SCREEN_RECTANGLE ball_screen_rectangle(const VECTOR3D& p) {
    VECTOR3D d = p - camera_get_eye();
    if (!is_near_zero(d.length())) d = d.normalised();
    const VECTOR3D right = cross_product(d, unit_z_vector()).normalised();
    const VECTOR3D up = cross_product(right, d).normalised();
    BALL_DISPLAY_BASE::SCREEN_RECTANGLE r;
    r.left = project(p - right * BALL_WORLD_RADIUS).x - 4.0f;
    r.right = project(p + right * BALL_WORLD_RADIUS).x + 4.0f;
    r.bottom = project(p - up * BALL_WORLD_RADIUS).y - 4.0f;
    r.top = project(p + up * BALL_WORLD_RADIUS).y + 4.0f;
    return r;
}

// The greater y is drawn first; at equal y, the lower z is drawn first.
bool ball_draw_order(const BALL_DISPLAY_BASE::BALL_DATA& a, const BALL_DISPLAY_BASE::BALL_DATA& b) {
    if (a.position.y != b.position.y) return a.position.y > b.position.y;
    return a.position.z < b.position.z;
}

// --- BALL_DISPLAY_BASE --------------------------------------------------------------------------

bool BALL_DISPLAY_BASE::init_base(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                  Z_BUFFER* depth, int layer) {
    if (!CCNode::init()) return false;
    for (int i = 0; i < BALL_CUBE_MAP_COUNT; ++i) cube_maps[i] = cubes[i];
    lights_texture = lights;
    z_buffer = depth;
    // INT_MIN marks every location unset until get_uniform_locations runs.
    for (int& location : uniforms) location = INT_MIN;
    const int anti_alias = int(GAME_CONFIG::get_graphics_ball_anti_alias_type());
    // The first node that finds no textures with supersampling on makes them, and later nodes
    // share them. A node made while none exist never uses them, even if a later node creates them.
    if (s_anti_alias_textures.empty() && anti_alias != GAME_CONFIG::BALL_ANTI_ALIAS_NONE) {
        anti_alias_textures_create(anti_alias);
    }
    if (!s_anti_alias_textures.empty()) {
        holds_anti_alias_textures = true;
        ++s_anti_alias_users;
    }
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    // Without a sprite manager, the node is placed in no layer.
    if (manager != nullptr) manager->add_sprite_node(this, layer);
    return true;
}

BALL_DISPLAY_BASE::~BALL_DISPLAY_BASE() {
    if (!holds_anti_alias_textures) return;
    if (--s_anti_alias_users > 0) return;
    // Released in reverse order of creation once no holder is left.
    for (auto it = s_anti_alias_textures.rbegin(); it != s_anti_alias_textures.rend(); ++it) (*it)->release();
    s_anti_alias_textures.clear();
}

int ball_anti_alias_texture_count() {
    return int(s_anti_alias_textures.size());
}

void BALL_DISPLAY_BASE::add_ball(const VECTOR3D& position, const VECTOR3D& axis_a, const VECTOR3D& axis_b) {
    // Balls past MAX_BALLS are dropped.
    if (ball_count >= MAX_BALLS) return;
    balls[ball_count++] = BALL_DATA{position, axis_a, axis_b};
}

void BALL_DISPLAY_BASE::set_blend_func(GLenum source, GLenum destination) {
    blend_source = source;
    blend_destination = destination;
}

void BALL_DISPLAY_BASE::set_blend_equation(GLenum colour, GLenum alpha) {
    blend_equation_colour = colour;
    blend_equation_alpha = alpha;
}

void BALL_DISPLAY_BASE::set_combined_cube_map(CUBE_MAP* cube) {
    // Slot 6 holds the combined map. When it is set, bind_textures puts it in unit 1 in place of
    // the four light-group maps.
    cube_maps[6] = cube;
}

void BALL_DISPLAY_BASE::move_to_layer(int layer) {
    // The retain keeps the node alive while it is out of the manager; the release drops that extra
    // reference once it is back.
    retain();
    remove_from_sprite_manager(this);
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    if (manager != nullptr) manager->add_sprite_node(this, layer);
    release();
}

void BALL_DISPLAY_BASE::get_uniform_locations() {
    // The order must match the U_ indices.
    static const char* const names[UNIFORM_COUNT] = {"u_ball_centre_positions",
                                                     "u_rotation_matrices",
                                                     "u_inverse_rotation_matrices",
                                                     "u_playfield_surface",
                                                     "u_z_buffer",
                                                     "u_ball_z_buffer_values",
                                                     "u_ambient_cube",
                                                     "u_gi_cube",
                                                     "u_dmd_cube",
                                                     "u_backbox_cube",
                                                     "u_surface_colour_cube",
                                                     "u_surface_normal_cube",
                                                     "u_misc_light_intensity"};
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    program->use();
    for (int i = 0; i < UNIFORM_COUNT; ++i) uniforms[i] = program->getUniformLocationForName(names[i]);
    kmMat4 projection, view, combined;
    // The camera matrix and position are set only here, when the node is made, not once per frame.
    // The aspect comes from the lights texture, or is 1 without one.
    const float aspect = lights_texture != nullptr ? lights_texture->get_aspect() : 1.0f;
    camera_projection_matrix_with_aspect(&projection, aspect);
    camera_view_matrix(&view);
    kmMat4Multiply(&combined, &projection, &view);
    program->setUniformLocationWithMatrix4fv(
        program->getUniformLocationForName("u_camera_model_view_projection_matrix"), combined.mat, 1);
    const VECTOR3D eye = camera_get_eye();
    program->setUniformLocationWith3f(program->getUniformLocationForName("u_camera_position"), eye.x, eye.y, eye.z);
    // The depth image's scale, for the playfield points the reflection and the shadow test.
    const float depth_min = z_buffer != nullptr ? z_buffer->get_depth_min() : 0.0f;
    const float depth_max = z_buffer != nullptr ? z_buffer->get_depth_max() : 1.0f;
    // An empty or reversed depth range takes min + 1 as its max, so the range never has zero
    // width: min 2 and max 2 give (2, 3).
    program->setUniformLocationWith2f(program->getUniformLocationForName("u_z_buffer_range"), depth_min,
                                      depth_max > depth_min ? depth_max : depth_min + 1.0f);
}

void BALL_DISPLAY_BASE::update_ball_data(const BALL_DATA* list, int count) {
    CCGLProgram* program = getShaderProgram();
    program->use();
    // The ambient, GI, DMD and backbox group levels; the backbox entry is 1 when the backbox light
    // setting is off.
    const float backbox = presentation_frame_settings().backbox_light_enabled ? light_group_intensity(3) : 1.0f;
    program->setUniformLocationWith4f(uniforms[U_MISC_LIGHT_INTENSITY], light_group_intensity(0),
                                      light_group_intensity(1), light_group_intensity(2), backbox);
    float centres[MAX_BALLS * 4];
    float depths[MAX_BALLS];
    float rotations[MAX_BALLS * 9];
    float inverses[MAX_BALLS * 9];
    for (int i = 0; i < count; ++i) {
        const BALL_DATA& ball = list[i];
        const float d = get_distance_from_camera(ball);
        centres[4 * i + 0] = ball.position.x;
        centres[4 * i + 1] = ball.position.y;
        centres[4 * i + 2] = ball.position.z;
        // The fourth component is the distance to the ball's near surface, brought 0.001 closer.
        centres[4 * i + 3] = d - BALL_WORLD_RADIUS - 0.001f;
        // The same distance on the depth image's scale, or 0 without a depth image.
        depths[i] = z_buffer != nullptr ? z_buffer->normalise_depth(d) : 0.0f;
        const VECTOR3D& a = ball.axis_a;
        const VECTOR3D& b = ball.axis_b;
        const VECTOR3D c = cross_product(a, b);
        const VECTOR3D rows[3] = {b, c, a};
        // Column-major: the matrix maps v to (B.v, C.v, A.v); its transpose maps back.
        for (int row = 0; row < 3; ++row) {
            const float values[3] = {rows[row].x, rows[row].y, rows[row].z};
            for (int column = 0; column < 3; ++column) {
                rotations[9 * i + column * 3 + row] = values[column];
                inverses[9 * i + row * 3 + column] = values[column];
            }
        }
    }
    const unsigned n = unsigned(count);
    // With no balls, a null pointer and a count of 0 are passed.
    program->setUniformLocationWith4fv(uniforms[U_BALL_CENTRE_POSITIONS], count ? centres : nullptr, n);
    program->setUniformLocationWith1fv(uniforms[U_BALL_Z_BUFFER_VALUES], count ? depths : nullptr, n);
    program->setUniformLocationWithMatrix3fv(uniforms[U_ROTATION_MATRICES], count ? rotations : nullptr, n);
    program->setUniformLocationWithMatrix3fv(uniforms[U_INVERSE_ROTATION_MATRICES], count ? inverses : nullptr, n);
}

// First reports the rectangles drawn at the last call, so their old pictures are repainted. Then
// it stores, reports and covers this frame's rectangles. A hidden node, or one without a program,
// stores none.
void BALL_DISPLAY_BASE::report_changes(KEPT_PICTURE_DAMAGE& damage) {
    // The supersampled picture reaches a point past the rectangle at most.
    constexpr float margin = 2.0f;
    for (int i = 0; i < drawn_count; ++i) {
        const SCREEN_RECTANGLE& r = drawn_rectangles[i];
        damage.add(r.left - margin, r.bottom - margin, r.right + margin, r.top + margin);
    }
    drawn_count = isVisible() && getShaderProgram() != nullptr ? ball_count : 0;
    for (int i = 0; i < drawn_count; ++i) {
        const SCREEN_RECTANGLE r = get_ball_rectangle(balls[i]);
        drawn_rectangles[i] = r;
        damage.add(r.left - margin, r.bottom - margin, r.right + margin, r.top + margin);
        damage.cover(r.left - margin, r.bottom - margin, r.right + margin, r.top + margin);
    }
}

void BALL_DISPLAY_BASE::visit() {
    // With no balls, the node's children are skipped too.
    if (!isVisible() || ball_count == 0) return;
    CCNode::visit();
}

void BALL_DISPLAY_BASE::draw() {
    if (!isVisible() || ball_count == 0 || getShaderProgram() == nullptr) return;
    // Sorting a copy leaves balls in the order add_ball received them.
    std::copy(balls, balls + ball_count, sorted);
    // A stable insertion sort: at most ten balls, and std::stable_sort would take a buffer from the heap.
    for (int i = 1; i < ball_count; ++i) {
        const BALL_DATA ball = sorted[i];
        int j = i;
        for (; j > 0 && ball_draw_order(ball, sorted[j - 1]); --j) sorted[j] = sorted[j - 1];
        sorted[j] = ball;
    }
    // A node that does not hold the textures draws directly, even while other nodes use them.
    if (s_anti_alias_textures.empty() || !holds_anti_alias_textures) {
        draw_balls(INT_MAX);
        return;
    }
    // The supersampling passes draw into textures of their own, whole; only the copies to the
    // screen keep the screen's scissor box.
    const bool scissor = ccGL().IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    int box[4] = {};
    if (scissor) ccGL().GetIntegerv(GL_SCISSOR_BOX, box);
    auto screen_scissor = [&](bool on) {
        if (!scissor) return;
        if (on) {
            ccGL().Enable(GL_SCISSOR_TEST);
            ccGL().Scissor(box[0], box[1], box[2], box[3]);
        } else {
            ccGL().Disable(GL_SCISSOR_TEST);
        }
    };
    CCRenderTexture* first = s_anti_alias_textures[0];
    const bool single = s_anti_alias_textures.size() == 1;
    // The supersampling factor: 2 with one texture, 4 with two. Example: under X16, a ball 30
    // points square is drawn 120 by 120 into the first texture. It is halved to 60 by 60 into the
    // second, then halved again to 30 by 30 on the screen.
    const float s = single ? 2.0f : 4.0f;
    const ccBlendFunc own_blend = {blend_source, blend_destination};
    for (int i = 0; i < ball_count; ++i) {
        // Only the corner the ball is drawn into is cleared and shown: the rest of the texture
        // would add nothing but filled pixels.
        const SCREEN_RECTANGLE r = get_ball_rectangle(sorted[i]);
        const float w = (r.right - r.left) * s, h = (r.top - r.bottom) * s;
        screen_scissor(false);
        begin_anti_alias_corner(first, w, h);
        draw_balls(i);
        first->end();
        if (single) {
            screen_scissor(true);
            // The node's own blend (additive for the reflection, reverse-subtract for the shadow)
            // applies only on the final copy to the screen.
            first->getSprite()->setBlendFunc(own_blend);
            first->getSprite()->setBlendEquationSeparate(blend_equation_colour, blend_equation_alpha);
            first->getSprite()->visit();
            continue;
        }
        CCRenderTexture* second = s_anti_alias_textures[1];
        begin_anti_alias_corner(second, w * 0.5f, h * 0.5f);
        // The first texture goes into the second's freshly cleared corner with plain alpha
        // blending.
        first->getSprite()->setBlendFunc(ccBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
        first->getSprite()->setBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        first->getSprite()->setPosition(CCPoint(0, 0));
        first->getSprite()->visit();
        second->end();
        screen_scissor(true);
        second->getSprite()->setBlendFunc(own_blend);
        second->getSprite()->setBlendEquationSeparate(blend_equation_colour, blend_equation_alpha);
        second->getSprite()->visit();
    }
}

void BALL_DISPLAY_BASE::draw_balls(int n) {
    // INT_MAX draws every ball with its own index. Any other n draws only ball n, at the
    // supersampling texture's corner.
    const bool all = n == INT_MAX;
    DISPLAY_INTERFACE* display = get_display();
    // The depth image's size in points, used to turn screen points into 0..1 coordinates; 1
    // without a depth image.
    const float width = z_buffer != nullptr ? display->pixels_to_points(float(z_buffer->get_width())) : 1.0f;
    const float height = z_buffer != nullptr ? display->pixels_to_points(float(z_buffer->get_height())) : 1.0f;
    BALL_VERTEX vertices[MAX_BALLS * 4];
    unsigned short indices[MAX_BALLS * 6];
    SCREEN_RECTANGLE rectangles[MAX_BALLS];
    for (int i = 0; i < ball_count; ++i) {
        const SCREEN_RECTANGLE r = get_ball_rectangle(sorted[i]);
        rectangles[i] = r;
        // The corners run left-top, left-bottom, right-top, right-bottom, and the indices below
        // make triangles (0, 2, 1) and (1, 2, 3) of each quad.
        const float corners[4][2] = {{r.left, r.top}, {r.left, r.bottom}, {r.right, r.top}, {r.right, r.bottom}};
        for (int c = 0; c < 4; ++c) {
            BALL_VERTEX& v = vertices[4 * i + c];
            const float x = corners[c][0], y = corners[c][1];
            v.position[0] = x;
            v.position[1] = y;
            v.position[2] = 0.0f;
            const RAY ray = camera_screen_ray(VECTOR2D(x, y));
            v.ray[0] = ray.direction.x;
            v.ray[1] = ray.direction.y;
            v.ray[2] = ray.direction.z;
            v.z_buffer[0] = x / width;
            v.z_buffer[1] = 1.0f - y / height;
            // A lone ball is uploaded as the only entry, so its index is 0.
            v.ball_index = all ? float(i) : 0.0f;
        }
        const unsigned short b = static_cast<unsigned short>(4 * i);
        const unsigned short quad[6] = {b,
                                        static_cast<unsigned short>(b + 2),
                                        static_cast<unsigned short>(b + 1),
                                        static_cast<unsigned short>(b + 1),
                                        static_cast<unsigned short>(b + 2),
                                        static_cast<unsigned short>(b + 3)};
        std::copy(quad, quad + 6, indices + 6 * i);
    }
    if (!all) {
        // The ball alone, s times its size, at the supersampling texture's corner; the texture's
        // sprite puts it back in its place.
        const float s = s_anti_alias_textures.size() == 1 ? 2.0f : 4.0f;
        const SCREEN_RECTANGLE& r = rectangles[n];
        const float w = (r.right - r.left) * s, h = (r.top - r.bottom) * s;
        // Only the positions move to the corner. The rays and depth coordinates stay those of the
        // ball's real place, so it is shaded as it would be there.
        const float corners[4][2] = {{0, h}, {0, 0}, {w, h}, {w, 0}};
        for (int c = 0; c < 4; ++c) {
            vertices[4 * n + c].position[0] = corners[c][0];
            vertices[4 * n + c].position[1] = corners[c][1];
        }
        // The texture whose sprite goes to the screen: the first with X4, the second with X16.
        s_anti_alias_textures.back()->getSprite()->setPosition(CCPoint(r.left, r.bottom));
    }

    CCGLProgram* program = getShaderProgram();
    program->use();
    program->setUniformsForBuiltins();
    if (all) {
        update_ball_data(sorted, ball_count);
    } else {
        update_ball_data(&sorted[n], 1);
    }
    bind_textures();
    // With no buffers bound, the attribute pointers below read the stack arrays.
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    ccGL().EnableVertexAttribArray(k_ball_index_attribute);
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    ccGL().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BALL_VERTEX), base + offsetof(BALL_VERTEX, position));
    ccGL().VertexAttribPointer(k_ray_attribute, 3, GL_FLOAT, GL_FALSE, sizeof(BALL_VERTEX),
                               base + offsetof(BALL_VERTEX, ray));
    ccGL().VertexAttribPointer(k_z_buffer_attribute, 2, GL_FLOAT, GL_FALSE, sizeof(BALL_VERTEX),
                               base + offsetof(BALL_VERTEX, z_buffer));
    ccGL().VertexAttribPointer(k_ball_index_attribute, 1, GL_FLOAT, GL_FALSE, sizeof(BALL_VERTEX),
                               base + offsetof(BALL_VERTEX, ball_index));
    if (all) {
        ccGLBlendFunc(blend_source, blend_destination);
        ccGLBlendEquationSeparate(blend_equation_colour, blend_equation_alpha);
        ccGL().DrawElements(GL_TRIANGLES, 6 * ball_count, GL_UNSIGNED_SHORT, indices);
    } else {
        // The lone ball is blended normally into the cleared texture; the node's own blend waits
        // for the copy to the screen.
        ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        ccGLSetDefaultBlendEquations();
        ccGL().DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices + 6 * n);
    }
    ++g_uNumberOfDraws;
    ccGL().DisableVertexAttribArray(k_ball_index_attribute);
    // Restoring the defaults keeps the shadow's reverse subtraction from carrying over to what is
    // drawn next.
    ccGLSetDefaultBlendEquations();
}

// --- BALL_DISPLAY -------------------------------------------------------------------------------

BALL_DISPLAY* BALL_DISPLAY::create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                   Z_BUFFER* z_buffer, int layer) {
    auto* node = new BALL_DISPLAY();
    // The class reference is taken before the node is set up. On failure, the reference is given
    // back and the node released.
    CCGLProgram* program = acquire(s_ball_program, ball_fragment_shader);
    if (program == nullptr || !node->init_base(cubes, lights, z_buffer, layer)) {
        if (program != nullptr) s_ball_program.release();
        node->release();
        return nullptr;
    }
    node->setShaderProgram(program);
    program->use();
    // Custom ball type 1 gets colour (1, 1, 0.2), and every other type (1, 1, 1).
    const bool tinted = GAME_CONFIG::get_graphics_custom_ball_type() == 1;
    program->setUniformLocationWith3f(program->getUniformLocationForName("u_ball_colour"), 1.0f, 1.0f,
                                      tinted ? 0.2f : 1.0f);
    node->get_uniform_locations();
    // The units match what bind_textures binds. Unit 0 is the playfield lights, 1 to 4 the
    // light-group maps (or the combined map in 1 alone), 5 the depth image, and 6 and 7 the
    // surface colour and normal maps.
    program->setUniformLocationWith1i(node->uniforms[U_PLAYFIELD_SURFACE], 0);
    program->setUniformLocationWith1i(node->uniforms[U_AMBIENT_CUBE], 1);
    program->setUniformLocationWith1i(node->uniforms[U_GI_CUBE], 2);
    program->setUniformLocationWith1i(node->uniforms[U_DMD_CUBE], 3);
    program->setUniformLocationWith1i(node->uniforms[U_BACKBOX_CUBE], 4);
    program->setUniformLocationWith1i(node->uniforms[U_Z_BUFFER], 5);
    program->setUniformLocationWith1i(node->uniforms[U_SURFACE_COLOUR_CUBE], 6);
    program->setUniformLocationWith1i(node->uniforms[U_SURFACE_NORMAL_CUBE], 7);
    // Returned autoreleased, so the holder must retain it, as BALL_SPRITES does.
    node->autorelease();
    return node;
}

BALL_DISPLAY::~BALL_DISPLAY() {
    // The node lets go of its program before the class reference is released.
    setShaderProgram(nullptr);
    s_ball_program.release();
}

VECTOR2D BALL_DISPLAY::get_ball_position(const BALL_DATA& ball) {
    return project(ball.position);
}

BALL_DISPLAY_BASE::SCREEN_RECTANGLE BALL_DISPLAY::get_ball_rectangle(const BALL_DATA& ball) {
    return ball_screen_rectangle(ball.position);
}

float BALL_DISPLAY::get_distance_from_camera(const BALL_DATA& ball) {
    return distance(ball.position, camera_get_eye());
}

void BALL_DISPLAY::bind_textures() {
    // A missing texture is bound as 0.
    ccGLBindTexture2DN(0, lights_texture != nullptr ? lights_texture->get_texture_name() : 0);
    if (cube_maps[6] != nullptr) {
        ccGLBindTextureCubeMapN(1, cube_maps[6]->get_name());
    } else {
        for (int i = 0; i < 4; ++i)
            ccGLBindTextureCubeMapN(unsigned(1 + i), cube_maps[i] ? cube_maps[i]->get_name() : 0);
    }
    ccGLBindTextureCubeMapN(6, cube_maps[4] ? cube_maps[4]->get_name() : 0);
    ccGLBindTextureCubeMapN(7, cube_maps[5] ? cube_maps[5]->get_name() : 0);
    ccGLBindTexture2DN(5, z_buffer != nullptr && z_buffer->get_texture() ? z_buffer->get_texture()->getName() : 0);
}

// --- BALL_REFLECTION ----------------------------------------------------------------------------

BALL_REFLECTION* BALL_REFLECTION::create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                         Z_BUFFER* z_buffer, int layer) {
    auto* node = new BALL_REFLECTION();
    CCGLProgram* program = acquire(s_reflection_program, ball_reflection_fragment_shader);
    if (program == nullptr || !node->init_base(cubes, lights, z_buffer, layer)) {
        if (program != nullptr) s_reflection_program.release();
        node->release();
        return nullptr;
    }
    node->setShaderProgram(program);
    // Every new reflection node writes this again; they share the program, so the value is the
    // same each time.
    s_reflection_program.extra[0] = program->getUniformLocationForName("u_ball_reflection_centre_positions");
    node->get_uniform_locations();
    program->setUniformLocationWith1i(node->uniforms[U_PLAYFIELD_SURFACE], 0);
    program->setUniformLocationWith1i(node->uniforms[U_AMBIENT_CUBE], 1);
    program->setUniformLocationWith1i(node->uniforms[U_GI_CUBE], 2);
    program->setUniformLocationWith1i(node->uniforms[U_DMD_CUBE], 3);
    program->setUniformLocationWith1i(node->uniforms[U_BACKBOX_CUBE], 4);
    program->setUniformLocationWith1i(node->uniforms[U_Z_BUFFER], 5);
    // Additive: the source times its alpha is added to the screen.
    node->set_blend_func(GL_SRC_ALPHA, GL_ONE);
    node->autorelease();
    return node;
}

BALL_REFLECTION::~BALL_REFLECTION() {
    setShaderProgram(nullptr);
    s_reflection_program.release();
}

VECTOR2D BALL_REFLECTION::get_ball_position(const BALL_DATA& ball) {
    // Mirrored in the playfield plane by negating z.
    return project(VECTOR3D(ball.position.x, ball.position.y, -ball.position.z));
}

BALL_DISPLAY_BASE::SCREEN_RECTANGLE BALL_REFLECTION::get_ball_rectangle(const BALL_DATA& ball) {
    return ball_screen_rectangle(VECTOR3D(ball.position.x, ball.position.y, -ball.position.z));
}

float BALL_REFLECTION::get_distance_from_camera(const BALL_DATA& ball) {
    // The distance to the playfield point seen through the mirrored ball, brought closer by
    // k_shadow_depth_offset.
    const VECTOR3D q = playfield_point_under(get_ball_position(ball));
    return distance(q, camera_get_eye()) - k_shadow_depth_offset;
}

void BALL_REFLECTION::update_ball_data(const BALL_DATA* list, int count) {
    BALL_DISPLAY_BASE::update_ball_data(list, count);
    float centres[MAX_BALLS * 4];
    for (int i = 0; i < count; ++i) {
        const VECTOR3D q = playfield_point_under(get_ball_position(list[i]));
        centres[4 * i + 0] = q.x;
        centres[4 * i + 1] = q.y;
        centres[4 * i + 2] = q.z;
        // The fourth component is the distance from that playfield point to the real ball.
        centres[4 * i + 3] = distance(q, list[i].position);
    }
    getShaderProgram()->setUniformLocationWith4fv(s_reflection_program.extra[0], count ? centres : nullptr,
                                                  unsigned(count));
}

// Unlike the ball, the reflection binds no surface maps.
void BALL_REFLECTION::bind_textures() {
    ccGLBindTexture2DN(0, lights_texture != nullptr ? lights_texture->get_texture_name() : 0);
    if (cube_maps[6] != nullptr) {
        ccGLBindTextureCubeMapN(1, cube_maps[6]->get_name());
    } else {
        for (int i = 0; i < 4; ++i)
            ccGLBindTextureCubeMapN(unsigned(1 + i), cube_maps[i] ? cube_maps[i]->get_name() : 0);
    }
    ccGLBindTexture2DN(5, z_buffer != nullptr && z_buffer->get_texture() ? z_buffer->get_texture()->getName() : 0);
}

// --- BALL_SHADOW --------------------------------------------------------------------------------

BALL_SHADOW* BALL_SHADOW::create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                 Z_BUFFER* z_buffer, int layer) {
    auto* node = new BALL_SHADOW();
    CCGLProgram* program = acquire(s_shadow_program, ball_shadow_fragment_shader);
    if (program == nullptr || !node->init_base(cubes, lights, z_buffer, layer)) {
        if (program != nullptr) s_shadow_program.release();
        node->release();
        return nullptr;
    }
    node->setShaderProgram(program);
    s_shadow_program.extra[0] = program->getUniformLocationForName("u_darkness_multipliers");
    float top_right[2];
    playfield_image_top_right(int(GAME_CONFIG::get_graphics_table_view()), top_right);
    program->use();
    program->setUniformLocationWith2f(program->getUniformLocationForName("u_image_top_right"), top_right[0],
                                      top_right[1]);
    node->get_uniform_locations();
    // Units 0 and 1 take the ambient and GI playfield images and unit 2 the depth image, matching
    // bind_textures.
    program->setUniformLocationWith1i(program->getUniformLocationForName("u_playfield_surface_ambient"), 0);
    program->setUniformLocationWith1i(program->getUniformLocationForName("u_playfield_surface_gi"), 1);
    program->setUniformLocationWith1i(node->uniforms[U_Z_BUFFER], 2);
    node->set_blend_func(GL_SRC_ALPHA, GL_ONE);
    // With reverse subtraction and (GL_SRC_ALPHA, GL_ONE), the screen colour loses the source
    // colour times alpha, which darkens it; alpha is added.
    node->set_blend_equation(GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_ADD);
    // 1.2 in a linear screen mode, 0.7 otherwise.
    node->darkness_factor = GAME_CONFIG::is_linear_screen_mode(GAME_CONFIG::get_graphics_screen_mode()) ? 1.2f : 0.7f;
    node->autorelease();
    return node;
}

BALL_SHADOW::~BALL_SHADOW() {
    setShaderProgram(nullptr);
    s_shadow_program.release();
}

VECTOR2D BALL_SHADOW::get_ball_position(const BALL_DATA& ball) {
    return project(VECTOR3D(ball.position.x, ball.position.y, 0.0f));
}

BALL_DISPLAY_BASE::SCREEN_RECTANGLE BALL_SHADOW::get_ball_rectangle(const BALL_DATA& ball) {
    // A square reaching 1.25 radii each way around the ball's foot on the playfield plane, padded
    // 1.5 points. It does not depend on the ball's height.
    const float s = 1.25f * BALL_WORLD_RADIUS;
    const float x = ball.position.x, y = ball.position.y;
    SCREEN_RECTANGLE r;
    r.left = project(VECTOR3D(x - s, y, 0.0f)).x - 1.5f;
    r.right = project(VECTOR3D(x + s, y, 0.0f)).x + 1.5f;
    r.bottom = project(VECTOR3D(x, y - s, 0.0f)).y - 1.5f;
    r.top = project(VECTOR3D(x, y + s, 0.0f)).y + 1.5f;
    return r;
}

float BALL_SHADOW::get_distance_from_camera(const BALL_DATA& ball) {
    return distance(VECTOR3D(ball.position.x, ball.position.y, 0.0f), camera_get_eye()) - k_shadow_depth_offset;
}

// 1 at a height of one radius, falling linearly to 0 at two radii and staying 0 above that; below
// one radius it exceeds 1. Example: with factor 0.7, a ball at 1.5 radii gives 0.5 * 0.7 = 0.35.
float BALL_SHADOW::darkness_multiplier(float z) const {
    const float m = 1.0f - (z - BALL_WORLD_RADIUS) / BALL_WORLD_RADIUS;
    return (m > 0.0f ? m : 0.0f) * darkness_factor;
}

void BALL_SHADOW::update_ball_data(const BALL_DATA* list, int count) {
    BALL_DISPLAY_BASE::update_ball_data(list, count);
    float darkness[MAX_BALLS];
    for (int i = 0; i < count; ++i) darkness[i] = darkness_multiplier(list[i].position.z);
    getShaderProgram()->setUniformLocationWith1fv(s_shadow_program.extra[0], count ? darkness : nullptr,
                                                  unsigned(count));
}

void BALL_SHADOW::bind_textures() {
    ccGLBindTexture2DN(0, lights_texture != nullptr ? lights_texture->get_ambient_texture_name() : 0);
    ccGLBindTexture2DN(1, lights_texture != nullptr ? lights_texture->get_gi_texture_name() : 0);
    ccGLBindTexture2DN(2, z_buffer != nullptr && z_buffer->get_texture() ? z_buffer->get_texture()->getName() : 0);
}

// --- BALL_SPRITES -------------------------------------------------------------------------------

BALL_SPRITES* BALL_SPRITES::create(CUBE_MAP* const cubes[BALL_CUBE_MAP_COUNT], PLAYFIELD_LIGHTS_TEXTURE* lights,
                                   Z_BUFFER* z_buffer) {
    auto* sprites = new BALL_SPRITES();
    // Each node starts in layer 6 and is moved to its own.
    sprites->display_a = BALL_DISPLAY::create(cubes, lights, z_buffer, 6);
    // Retained here because create returns each node autoreleased.
    if (sprites->display_a) sprites->display_a->retain();
    sprites->display_b = BALL_DISPLAY::create(cubes, lights, z_buffer, 6);
    if (sprites->display_b) {
        sprites->display_b->retain();
        sprites->display_b->move_to_layer(8);
    }
    sprites->reflection = BALL_REFLECTION::create(cubes, lights, z_buffer, 6);
    if (sprites->reflection) {
        sprites->reflection->retain();
        sprites->reflection->move_to_layer(9);
    }
    sprites->shadow = BALL_SHADOW::create(cubes, lights, z_buffer, 6);
    if (sprites->shadow) {
        sprites->shadow->retain();
        sprites->shadow->move_to_layer(10);
    }
    // If any node failed, the object is deleted, and its destructor releases the nodes that were
    // made.
    if (!sprites->display_a || !sprites->display_b || !sprites->reflection || !sprites->shadow) {
        CCLog("Ball display: the ball nodes could not be made");
        delete sprites;
        return nullptr;
    }
    return sprites;
}

BALL_SPRITES::~BALL_SPRITES() {
    BALL_DISPLAY_BASE* nodes[4] = {display_a, display_b, reflection, shadow};
    for (BALL_DISPLAY_BASE* node : nodes) remove_from_sprite_manager(node);
    // Released in reverse order of creation, after all four have left the manager.
    for (int i = 3; i >= 0; --i) {
        if (nodes[i] != nullptr) nodes[i]->release();
    }
}

void BALL_SPRITES::update() {
    // All four lists are emptied first, so a ball that is no longer visible drops out of every
    // node this frame.
    display_a->clear_balls();
    display_b->clear_balls();
    shadow->clear_balls();
    reflection->clear_balls();
    for (int i = 0; i < BALL_COUNT; ++i) {
        const BALL_RENDER_STATE& ball = render_balls[i];
        // Only records with visible exactly 1 are drawn. A render record and the ball state at the
        // same index describe the same ball.
        if (ball.visible != 1) continue;
        const VECTOR3D position(ball.x, ball.y, ball.z);
        const VECTOR3D axis_a(ball.axis_forward[0], ball.axis_forward[1], ball.axis_forward[2]);
        const VECTOR3D axis_b(ball.axis_side[0], ball.axis_side[1], ball.axis_side[2]);
        // A ball marked under_flipper goes to display_b in layer 8; every other ball goes to
        // display_a in layer 6.
        BALL_DISPLAY* display = balls[i].under_flipper != 0 ? display_b : display_a;
        display->add_ball(position, axis_a, axis_b);
        // A ball at level 1 gets neither a reflection nor a shadow.
        if (balls[i].level != 1) {
            reflection->add_ball(position, axis_a, axis_b);
            shadow->add_ball(position, axis_a, axis_b);
        }
    }
}

// The shadow binds no cube maps, so it is not given one.
void BALL_SPRITES::set_combined_cube_map(CUBE_MAP* cube) {
    display_a->set_combined_cube_map(cube);
    display_b->set_combined_cube_map(cube);
    reflection->set_combined_cube_map(cube);
}
