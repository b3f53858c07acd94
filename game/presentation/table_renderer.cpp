/*
 * Builds the table's picture from the sprite database and keeps it moving frame by frame. init
 * reads the settings and takes the depth image, either prefetched or read now. It sets the camera
 * from that image's size, then picks a render target or the plain table node. Next it makes the
 * dot-matrix display, the light groups, the lamps and flashers, the playfield-lights texture, the
 * cube maps, the object displays and the ball sprites. Each frame, update steps held-back sheet
 * uploads, follows content-scale changes, places the table, and refreshes the lights, displays,
 * batch indices and slave links. The free functions warm shaders, sheets and the depth image
 * during loading.
 */
#include "game/presentation/table_renderer.h"

#include <GL/glew.h>

#include <cmath>
#include <string>

#include "engine/base/CCAffineTransform.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "game/app/maths/maths.h"
#include "game/app/maths/table_camera.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/app/settings/timer.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/graphics_detail_presets.h"
#include "game/presentation/presentation_frame_settings.h"
#include "game/presentation/reprojection_sprite.h"
#include "game/presentation/sheet_loader.h"
#include "game/presentation/slider_controls.h"
#include "game/presentation/sprite_database.h"
#include "game/presentation/texture_helpers.h"

using namespace q2d;

namespace {

constexpr float k_degrees_per_radian = 57.295776f;
// Upload time a frame spends on held-back sheets (one sheet at least): frames stay well under the
// frame-time cap while they arrive.
constexpr double k_sheet_upload_seconds_per_frame = 0.008;
// Read both by table_renderer_prefetch_depth_image and by init when nothing was prefetched, so
// both look up the same name.
constexpr const char* k_z_buffer_file = "z_buffer.bin";

// Level 3 gives "vorlaskin_screen_lightgroup_ambient_gi_3_0". The prefetch and the renderer both
// name the LDR back-layer sprites through this, so the sheets warmed during loading are the ones
// drawn later.
std::string ambient_gi_sprite_name(int level) {
    return "vorlaskin_screen_lightgroup_ambient_gi_" + std::to_string(level) + "_0";
}

// A light-group wrapper: additive unless told otherwise, hidden at intensity 0.
std::unique_ptr<BATCH_SPRITE_WRAPPER> light_group_wrapper(const std::string& name, float intensity, int layer) {
    // A name that is not in the database is logged and still gets a wrapper built from index -1.
    // Callers can therefore store and update it like any other wrapper.
    const int index = sprite_database_find_sprite(name.c_str());
    if (index == -1) CCLog("Table renderer: no sprite \"%s\"; that light is not drawn", name.c_str());
    auto wrapper = std::make_unique<BATCH_SPRITE_WRAPPER>(index);
    wrapper->set_additive_blending();
    wrapper->set_intensity(intensity);
    wrapper->set_layer(layer);
    return wrapper;
}

// Custom ball types 2 to 5 use the "white_" environment cubes. Type 0, type 1 and any other value
// use the unprefixed ones.
const char* ball_environment_prefix() {
    const int type = GAME_CONFIG::get_graphics_custom_ball_type();
    return type >= 2 && type <= 5 ? "white_" : "";
}

// Indexed by the custom ball type once create_cube_maps has clamped it to 0..5. The six names of
// each array are passed by position to CUBE_MAP::create as right, left, front, back, top and
// bottom, whatever their suffixes say. key goes in as the last argument.
struct BALL_FACE_NAMES {
    const char* colour[6];
    const char* normal[6];
    unsigned char key;
};

// The custom balls' faces are stored scrambled with these bytes (obfuscation only).
const BALL_FACE_NAMES k_ball_faces[6] = {
    {{"surface_right", "surface_left", "surface_front", "surface_back", "surface_top", "surface_bottom"},
     {"normal_plus_x", "normal_minus_x", "normal_plus_y", "normal_minus_y", "normal_plus_z", "normal_minus_z"},
     0},
    {{"surface_right", "surface_left", "surface_front", "surface_back", "surface_top", "surface_bottom"},
     {"normal_plus_x", "normal_minus_x", "normal_plus_y", "normal_minus_y", "normal_plus_z", "normal_minus_z"},
     0},
    {{"custom_1_right", "custom_1_left", "custom_1_front", "custom_1_back", "custom_1_top", "custom_1_bottom"},
     {"custom_1_normal_plus_x", "custom_1_normal_minus_x", "custom_1_normal_plus_y", "custom_1_normal_minus_y",
      "custom_1_normal_plus_z", "custom_1_normal_minus_z"},
     0x5A},
    {{"custom_2_right", "custom_2_left", "custom_2_top", "custom_2_bottom", "custom_2_back", "custom_2_front"},
     {"custom_2_normal_plus_x", "custom_2_normal_minus_x", "custom_2_normal_plus_y", "custom_2_normal_minus_y",
      "custom_2_normal_plus_z", "custom_2_normal_minus_z"},
     0xA7},
    {{"custom_3_right", "custom_3_left", "custom_3_top", "custom_3_bottom", "custom_3_back", "custom_3_front"},
     {"custom_3_normal_plus_x", "custom_3_normal_minus_x", "custom_3_normal_plus_y", "custom_3_normal_minus_y",
      "custom_3_normal_plus_z", "custom_3_normal_minus_z"},
     0x3C},
    {{"custom_4_right", "custom_4_left", "custom_4_front", "custom_4_back", "custom_4_top", "custom_4_bottom"},
     {"custom_4_normal_plus_x", "custom_4_normal_minus_x", "custom_4_normal_plus_y", "custom_4_normal_minus_y",
      "custom_4_normal_plus_z", "custom_4_normal_minus_z"},
     0xC9},
};

// An unknown sprite does nothing. Otherwise each of its sheets that has a filename is queued to
// the sheet loader as "<filename>.pvr", so a sprite on two named sheets queues two files.
void prefetch_sprite_sheets(const std::string& name) {
    const int index = sprite_database_find_sprite(name.c_str());
    SPRITE_INFO* info = index == -1 ? nullptr : sprite_database_get_sprite_info(index);
    if (info == nullptr) return;
    for (int s = 0; s < info->get_sheet_count(); ++s) {
        if (const char* base = sprite_database_get_spritesheet_filename(info->get_sheet(s)))
            sheet_loader_prefetch(std::string(base) + ".pvr");
    }
}

// Takes a reference for the holder the result is stored in (an AUTO_POINTER slot or
// cube_maps_by_level). A failed create passes null through unchanged.
CUBE_MAP* retained(CUBE_MAP* cube) {
    if (cube != nullptr) cube->retain();
    return cube;
}

// With prefix "white_" and kind "dmd", the faces are "white_dmd_right" through "white_dmd_top".
// plain_bottom swaps "white_dmd_bottom" for the shared "cube_bottom" face.
CUBE_MAP* environment_cube(const std::string& prefix, const char* kind, bool plain_bottom) {
    const std::string base = prefix + kind;
    const std::string right = base + "_right", left = base + "_left", front = base + "_front", back = base + "_back",
                      top = base + "_top", bottom = plain_bottom ? std::string("cube_bottom") : base + "_bottom";
    return retained(
        CUBE_MAP::create(right.c_str(), left.c_str(), front.c_str(), back.c_str(), top.c_str(), bottom.c_str(), 0));
}

}  // namespace

// Rotation 0 puts the node at the origin, 1 at the display's height and 2 at its width. Any other
// value keeps the current position and sets only the angle. A null node is ignored.
void rotate_node_for_screen(CCNode* node, int rotation) {
    if (node == nullptr) return;
    if (rotation == 0) node->setPosition(CCPoint(0, 0));
    if (rotation == 1) node->setPosition(CCPoint(0, float(get_display_height())));
    if (rotation == 2) node->setPosition(CCPoint(float(get_display_width()), 0));
    node->setRotation(GAME_CONFIG::screen_rotation_degrees(rotation));
}

namespace {

// The depth image, made while the loading scene stands and taken by the renderer made next.
AUTO_POINTER<Z_BUFFER>& prefetched_z_buffer() {
    // A function-local static, built on first use. init moves the image out and leaves the holder
    // empty, so a later renderer reads the file itself unless another prefetch runs first.
    static AUTO_POINTER<Z_BUFFER> z_buffer;
    return z_buffer;
}

}  // namespace

// Part 0 builds the programs for the lights, batch sprites and dot-matrix display. In a screen
// mode that renders to a texture it also builds the present shader for the same kind of target
// init will create: sRGB for mode 1, HDR for the other such modes. Part 1 builds the balls'
// programs, and any other part does nothing.
void table_renderer_build_programs_ahead(int part) {
    if (part == 0) {
        playfield_lights_build_program_ahead();
        batch_sprites_build_programs_ahead();
        dot_matrix_display_build_programs_ahead();
        const int mode = int(GAME_CONFIG::get_graphics_screen_mode());
        if (screen_mode_renders_to_texture(mode)) {
            const int kind =
                mode == 1 ? ENGINE_SPRITE_MANAGER::RENDER_TARGET_SRGB : ENGINE_SPRITE_MANAGER::RENDER_TARGET_HDR;
            program_cache_build_ahead(texture_shader_program_sources(ENGINE_SPRITE_MANAGER::present_fragment(kind)));
        }
    } else if (part == 1) {
        ball_display_build_programs_ahead();
    }
}

// replace drops any depth image left from an earlier prefetch that no renderer took.
void table_renderer_prefetch_depth_image() { prefetched_z_buffer().replace(Z_BUFFER::create(k_z_buffer_file)); }

void table_renderer_prefetch_first_frame() {
    // In the order the renderer asks for them.
    unsigned ambient_levels = 0, gi_levels = 0;
    if (GAME_CONFIG::is_ldr_screen_mode()) {
        const std::string first = ambient_gi_sprite_name(0);
        SPRITE_INFO* info = sprite_database_get_sprite_info(sprite_database_find_sprite(first.c_str()));
        ambient_levels = TABLE_RENDERER::AMBIENT_GI_LEVELS;
        gi_levels = info != nullptr ? unsigned(info->get_frame_count()) : 0u;
        // The level the sliders' ambient weight gives, as update_ambient_gi_sprites chooses it.
        const float ambient = slider_controls_ambient_intensity();
        prefetch_sprite_sheets(
            ambient_gi_sprite_name(int(light_level_index(ambient, TABLE_RENDERER::AMBIENT_GI_LEVELS, true))));
    } else {
        prefetch_sprite_sheets("vorlaskin_screen_lightgroup_ambient_0");
        prefetch_sprite_sheets("vorlaskin_screen_lightgroup_gi_0");
    }
    if (GAME_CONFIG::is_misc_light_enabled(2)) prefetch_sprite_sheets("vorlaskin_screen_lightgroup_dmd_0");
    if (GAME_CONFIG::is_misc_light_enabled(3)) prefetch_sprite_sheets("vorlaskin_screen_lightgroup_backbox_0");
    PLAYFIELD_LIGHTS_TEXTURE::prefetch(ambient_levels, gi_levels);
    const int view = table_view_with_camera(int(GAME_CONFIG::get_graphics_table_view()));
    const bool minimum = GAME_CONFIG::get_graphics_use_minimum_moving_objects();
    // Uses the same filter as create_object_displays: the view with its camera and the
    // minimum-objects setting. Every flipper is prefetched, matching the renderer, which gives a
    // display to each flipper that has an ambient sprite.
    for (const MOVING_OBJECT& object : moving_objects) {
        if (is_object_shown(object.type, view, minimum))
            prefetch_sprite_sheets(std::string(object.lights.prefix) + "_lightgroup_ambient_0");
    }
    for (const FLIPPER_OBJECT& flipper : flipper_objects)
        prefetch_sprite_sheets(std::string(flipper.lights.prefix) + "_lightgroup_ambient_0");
}

// When init fails, the partly built renderer is deleted and null is returned. The destructor then
// runs over whatever init had already set up.
TABLE_RENDERER* TABLE_RENDERER::create(CCNode* table, CCNode* overlay, TABLE_RENDERER_SLAVES* slave_processes) {
    auto* renderer = new TABLE_RENDERER();
    if (!renderer->init(table, overlay, slave_processes)) {
        delete renderer;
        return nullptr;
    }
    return renderer;
}

bool TABLE_RENDERER::init(CCNode* table, CCNode* overlay, TABLE_RENDERER_SLAVES* slave_processes) {
    table_node = table;
    overlay_node = overlay;
    slaves = slave_processes;
    scale_to_fit = GAME_CONFIG::get_graphics_scale_to_fit();
    screen_rotation = int(GAME_CONFIG::get_graphics_screen_rotation());
    is_ldr = GAME_CONFIG::is_ldr_screen_mode();
    view = table_view_with_camera(int(GAME_CONFIG::get_graphics_table_view()));
    content_scale = CCDirector::sharedDirector()->getContentScaleFactor();

    // A prefetched depth image is moved in, which empties the shared holder. Otherwise the file is
    // read now.
    if (prefetched_z_buffer().get() != nullptr) {
        z_buffer = std::move(prefetched_z_buffer());
    } else {
        z_buffer.set(Z_BUFFER::create(k_z_buffer_file));
    }
    // set_camera and scale_to_fit_factor both read the depth image's size, so init stops here
    // without one, and create then deletes the renderer.
    if (z_buffer.get() == nullptr) {
        CCLog("Table renderer: the table cannot be drawn without its depth image");
        return false;
    }
    // Must come before the camera_screen_width and camera_screen_height reads below, which size
    // the render target or the table node.
    set_camera();

    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    const int mode = int(GAME_CONFIG::get_graphics_screen_mode());
    const int width = int(camera_screen_width()), height = int(camera_screen_height());
    // A render target is used only when the manager exists, the screen mode renders to a texture
    // and creation succeeds. Failing any of these, the table node itself takes the camera's size
    // and a centre anchor, like the target's sprite would.
    if (manager != nullptr && screen_mode_renders_to_texture(mode) &&
        manager->create_render_target(
            mode == 1 ? ENGINE_SPRITE_MANAGER::RENDER_TARGET_SRGB : ENGINE_SPRITE_MANAGER::RENDER_TARGET_HDR, width,
            height)) {
        manager->get_render_target()->getSprite()->setAnchorPoint(CCPoint(0.5f, 0.5f));
        // In cabinet mode, a reprojection sprite showing the target's texture is warped to corners
        // worked out from the display's aspect ratio. table_target_node then returns this sprite
        // ahead of the target's, and the destructor detaches it.
        if (GAME_CONFIG::get_graphics_cabinet_mode_enabled()) {
            REPROJECTION_SPRITE* sprite = REPROJECTION_SPRITE::create(manager->get_render_target()->getTexture());
            if (sprite != nullptr) {
                float corners[4][3];
                cabinet_reprojection_corners(get_display()->get_aspect_ratio(), corners);
                sprite->set_corners(corners[0], corners[1], corners[2], corners[3]);
                manager->set_reprojection_node(sprite);
                reprojection = sprite;
            }
        }
    } else if (table_node != nullptr) {
        table_node->setContentSize(CCSize(float(width), float(height)));
        table_node->setAnchorPoint(CCPoint(0.5f, 0.5f));
    }
    // Drawn straight to the window, the RGB table's back layer is one opaque picture that changes
    // only with the ambient and GI levels: a renderer on the CPU copies it for less than it fills it.
    if (manager != nullptr)
        manager->set_back_layer_cached(is_ldr && !manager->has_render_target() && graphics_renderer_is_software());

    create_dot_matrix_display();
    update_table_position();
    // create_light_groups sets ambient_level_count and gi_level_count, which the playfield-lights
    // texture and create_cube_maps read. create_ball_sprites needs the cube maps, that texture and
    // the depth image, so it comes last.
    create_light_groups();
    create_flasher_light_groups();
    playfield_lights_texture.set(PLAYFIELD_LIGHTS_TEXTURE::create(ambient_level_count, gi_level_count));
    create_cube_maps();
    create_object_displays();
    create_ball_sprites();
    {
        // The lights' shadows on the moving objects come after the first frame.
        SHEET_LOADER_DEFER_SCOPE later;
        for (MULTI_SPRITE_BATCH_SPRITE* sprite : flipper_batch_sprites_a) sprite->build();
        for (MULTI_SPRITE_BATCH_SPRITE* sprite : flipper_batch_sprites_b) sprite->build();
    }
    // Slaves are fed every 1/60 s, and only with more than one monitor plus a backbox or feedback
    // slave. update sends to them and restarts the timer.
    if (slaves != nullptr && slaves->monitor_count() > 1 &&
        (slaves->has_backbox_slave() || slaves->has_feedback_slave())) {
        slave_timer = std::make_unique<TIMER>();
        slave_timer->start(1.0f / 60.0f);
    }
    // update(0) sets up the first frame's state and takes updates_run to 1. Resetting it to 0
    // makes the first real update count as 1 again, so sheet_loader_step first runs on the second
    // real frame.
    update(0.0f);
    updates_run = 0;
    return true;
}

TABLE_RENDERER::~TABLE_RENDERER() {
    // Held-back uploads stop first, so no sheet arrives for sprites being torn down. Nodes then
    // leave the sprite manager before anything is released.
    sheet_loader_stop();
    if (lamp_batch_sprite != nullptr) ENGINE_SPRITE_MANAGER::remove_node(lamp_batch_sprite);
    for (auto& entry : object_batch_sprites) {
        for (auto* sprite : entry.second) ENGINE_SPRITE_MANAGER::remove_node(sprite);
    }
    for (auto* sprite : batch_sprites) ENGINE_SPRITE_MANAGER::remove_node(sprite);
    for (auto* sprite : flipper_batch_sprites_a) ENGINE_SPRITE_MANAGER::remove_node(sprite);
    for (auto* sprite : flipper_batch_sprites_b) ENGINE_SPRITE_MANAGER::remove_node(sprite);
    // The displays' lights hold places in the shared nodes: they go first.
    moving_object_displays.clear();
    object_displays.clear();
    for (auto& entry : object_batch_sprites) {
        for (auto* sprite : entry.second) sprite->release();
    }
    for (auto* sprite : batch_sprites) sprite->release();
    for (auto* sprite : flipper_batch_sprites_a) sprite->release();
    for (auto* sprite : flipper_batch_sprites_b) sprite->release();
    for (auto& sprite : flasher_sprites) sprite.reset();
    for (auto& sprite : lamp_sprites) sprite.reset();
    if (lamp_batch_sprite != nullptr) lamp_batch_sprite->release();
    lamp_batch_sprite = nullptr;
    for (auto& sprite : ambient_gi_sprites) sprite.reset();
    for (auto& sprite : light_group_sprites) sprite.reset();
    dot_matrix_display.reset();
    ball_sprites.reset();
    z_buffer.reset();
    playfield_lights_texture.reset();
    cube_maps_by_level.clear();
    for (auto& cube : cube_maps) cube.reset();
    slave_timer.reset();
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    // The manager holds the reprojection node, so it is cleared only when this renderer installed
    // one.
    if (manager != nullptr && reprojection != nullptr) manager->set_reprojection_node(nullptr);
}

// The viewport is the depth image in points. The width is used as it is. The height is first
// scaled by the view's height_multiplier (1080 px × 1.5 = 1620 px) and then converted. The field
// of view goes in as the tangent of its half angle.
void TABLE_RENDERER::set_camera() {
    const TABLE_VIEW_CAMERA& camera = table_view_camera(view);
    DISPLAY_INTERFACE* display = get_display();
    const unsigned width = unsigned(display->pixels_to_points(float(z_buffer.get()->get_width())));
    const unsigned scaled_height = unsigned(float(z_buffer.get()->get_height()) * camera.height_multiplier);
    const unsigned height = unsigned(display->pixels_to_points(float(scaled_height)));
    camera_set(VECTOR3D(camera.eye[0], camera.eye[1], camera.eye[2]),
               VECTOR3D(camera.target[0], camera.target[1], camera.target[2]),
               std::tan(camera.fov_degrees * 0.5f / k_degrees_per_radian), VECTOR3D(0, 0, 0), 0.0f, 0.0f, 1000.0f,
               camera.aspect_value, width, height);
}

// With more than one monitor the display goes to the slave. Views 1, 3 and 5 draw it on the
// overlay node, and every other view draws it in the table's backbox.
void TABLE_RENDERER::create_dot_matrix_display() {
    dot_matrix_display.reset();
    if (slaves != nullptr && slaves->monitor_count() > 1) {
        dot_matrix_display = std::make_unique<SLAVE_DOT_MATRIX_DISPLAY>(slaves->dot_matrix_display_slave());
    } else if (view == 1 || view == 3 || view == 5) {
        dot_matrix_display = std::make_unique<OVERLAY_DOT_MATRIX_DISPLAY>(overlay_node);
    } else {
        dot_matrix_display = std::make_unique<BACKBOX_DOT_MATRIX_DISPLAY>(table_node);
    }
    update_dot_matrix_display();
}

// Returns the node that carries the table's position, scale and rotation. That is the reprojection
// sprite if there is one, else the render target's sprite, else the table node, which may be null.
CCNode* TABLE_RENDERER::table_target_node() const {
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    if (manager != nullptr && manager->has_reprojection()) return manager->get_reprojection_node();
    if (manager != nullptr && manager->has_render_target()) return manager->get_render_target()->getSprite();
    return table_node;
}

float TABLE_RENDERER::scale_to_fit_factor() const {
    DISPLAY_INTERFACE* display = get_display();
    // The fit uses the depth image's height in points and layout.fit_aspect, so
    // update_table_position sets layout before calling this.
    const unsigned picture_height = unsigned(display->pixels_to_points(float(z_buffer.get()->get_height())));
    return table_scale_to_fit_factor(scale_to_fit, screen_rotation, layout.fit_aspect, picture_height,
                                     float(display->get_width()), float(display->get_height()),
                                     display->get_aspect_ratio());
}

void TABLE_RENDERER::update_table_position() {
    DISPLAY_INTERFACE* display = get_display();
    float aspect = display->get_aspect_ratio();
    const PRESENTATION_FRAME_SETTINGS& settings = presentation_frame_settings();
    const int rotation = settings.screen_rotation;
    // Rotations 1 and 2 invert the aspect before the layout is chosen, so 16/9 becomes 0.5625. A
    // custom view replaces the layout's rest point and scale, and both scales are still multiplied
    // by the fit factor.
    if (rotation == 1 || rotation == 2) aspect = 1.0f / aspect;
    const bool cabinet = settings.cabinet_mode_enabled;
    layout = table_view_layout(view, aspect, layout, cabinet);
    const float f = scale_to_fit_factor();
    float centre_x = layout.rest_x, centre_y = layout.rest_y, scale = layout.view_scale * f;
    if (settings.custom_view_enabled) {
        centre_x = settings.custom_view_rest_x;
        centre_y = settings.custom_view_rest_y;
        scale = settings.custom_view_scale * f;
    }
    VECTOR2D position(centre_x * float(display->get_width()), centre_y * float(display->get_height()));
    // Shake is a fraction of the camera screen. With width 1000, scale 1 and a shake of 1, the
    // table moves 0.0125 × 1000 = 12.5 points sideways. The offset is then turned by the screen
    // rotation, given as degrees / 360 × 2^28.
    const VECTOR2D shake(table_shake_x() * 0.0125f * float(camera_screen_width()) * scale,
                         table_shake_y() * 0.015625f * float(camera_screen_height()) * scale);
    VECTOR2D turned;
    rotate_2d(&turned, shake, int(GAME_CONFIG::screen_rotation_degrees(screen_rotation) / 360.0f * 268435456.0f));
    position += turned;
    CCNode* target = table_target_node();
    if (target == nullptr) return;
    // Outside cabinet mode, a scale within 5% of 1, such as 0.97, is drawn at exactly 1 and
    // snapped to the pixel grid of the node's size.
    if (std::fabs(scale - 1.0f) <= 0.05f && !cabinet) {
        scale = 1.0f;
        const CCSize size = target->getContentSize();
        VECTOR2D snapped;
        snap_to_pixel_grid(&snapped, position, unsigned(size.width), unsigned(size.height));
        position = snapped;
    }
    target->setPosition(CCPoint(position.x, position.y));
    target->setScale(scale);
    target->setRotation(GAME_CONFIG::screen_rotation_degrees(screen_rotation));
    float matrix[16];
    // Touch input is mapped through the node's world-to-node transform, so the matrix is taken
    // only after position, scale and rotation are set.
    ccAffineTransformToGL(target->worldToNodeTransform(), matrix);
    cabinet_input_set_touch_matrix(matrix);
    // The overlay follows the rotation in the presentation settings, while the table target uses
    // the screen_rotation read at init.
    rotate_node_for_screen(overlay_node, rotation);
}

BATCH_SPRITE_WRAPPER* TABLE_RENDERER::create_ambient_gi_sprite(int level) {
    const std::string name = ambient_gi_sprite_name(level);
    const int index = sprite_database_find_sprite(name.c_str());
    if (index == -1) CCLog("Table renderer: no sprite \"%s\"", name.c_str());
    auto* wrapper = new BATCH_SPRITE_WRAPPER(index);
    // The back layer replaces what lies under it (GL_ONE, GL_ZERO) instead of adding to it. The
    // caller owns the returned wrapper, and a missing sprite is logged and still wrapped.
    wrapper->set_blend_func(GL_ONE, GL_ZERO);
    wrapper->set_layer(14);
    wrapper->set_progress(0.999999f);
    return wrapper;
}

void TABLE_RENDERER::create_light_groups() {
    // In LDR, the ambient and GI are drawn as one sprite per ambient level, with one frame per GI
    // level. The other modes draw an opaque ambient sprite on layer 14 and an additive GI sprite
    // on layer 13.
    if (is_ldr) {
        // Each level is a set of full-size pictures: only the level the first frame shows is
        // loaded now, the others when the ambient light first reaches them.
        ambient_level_count = AMBIENT_GI_LEVELS;
        const std::string first = ambient_gi_sprite_name(0);
        SPRITE_INFO* info = sprite_database_get_sprite_info(sprite_database_find_sprite(first.c_str()));
        // gi_level_count is the frame count of the level-0 sprite, so every level's sprite has to
        // carry that many frames. A missing level 0 leaves the count at 0, and create_cube_maps
        // then makes the separate cubes.
        gi_level_count = info != nullptr ? unsigned(info->get_frame_count()) : 0u;
        update_ambient_gi_sprites();
    } else {
        light_group_sprites[0] = light_group_wrapper("vorlaskin_screen_lightgroup_ambient_0", 0.0f, 14);
        light_group_sprites[0]->set_blend_func(GL_ONE, GL_ZERO);
        light_group_sprites[0]->set_progress(0.999999f);
        light_group_sprites[1] = light_group_wrapper("vorlaskin_screen_lightgroup_gi_0", 0.0f, 13);
    }
    if (GAME_CONFIG::is_misc_light_enabled(2)) {
        light_group_sprites[2] = light_group_wrapper("vorlaskin_screen_lightgroup_dmd_0", 0.0f, 13);
    }
    if (GAME_CONFIG::is_misc_light_enabled(3)) {
        // The backbox glow starts at intensity 1. The other groups start at 0 until update_lights
        // sets them.
        light_group_sprites[3] = light_group_wrapper("vorlaskin_screen_lightgroup_backbox_0", 1.0f, 13);
    }
    // The lamps' sheets come after the first frame (a lamp shows once its sheet is in).
    SHEET_LOADER_DEFER_SCOPE later;
    const bool full_size = GAME_CONFIG::get_graphics_light_size() != GAME_CONFIG::LIGHT_SIZE_SMALL;
    std::string prefix = "vorlaskin_screen";
    int excluded = -1;
    // Small lights use the low-spec sprites, or their HDR set when that is asked for outside HDR
    // mode, and leave out lamp 79.
    if (!full_size) {
        prefix = GAME_CONFIG::get_graphics_use_hdr_low_spec_lights() &&
                         GAME_CONFIG::get_graphics_screen_mode() != GAME_CONFIG::SCREEN_MODE_HDR
                     ? "vorlaskin_screen_low_spec_hdr"
                     : "vorlaskin_screen_low_spec";
        excluded = 79;
    }
    int numbers[LAMP_COUNT];
    bool one_sheet = true;
    int first_sheet = -1;
    for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        numbers[lamp] = -1;
        lamp_sprite_index[lamp] = INT_MAX;
        const char* name = light_name(LIGHT_KIND_LAMP, lamp);
        // A lamp with no name, or the excluded one, keeps number -1 and index INT_MAX, which are
        // the marks that has_lamp_sprite and update_lights test.
        if (name[0] == '\0' || lamp == excluded) continue;
        const std::string sprite = prefix + "_lightgroup_" + name + "_0";
        numbers[lamp] = sprite_database_find_sprite(sprite.c_str());
        if (numbers[lamp] == -1) {
            CCLog("Table renderer: no sprite \"%s\"; that light is not drawn", sprite.c_str());
            continue;
        }
        SPRITE_INFO* info = sprite_database_get_sprite_info(numbers[lamp]);
        // -2 marks a lamp with no sheet. As the first value it fails first_sheet >= 0, and later
        // it breaks the match. Lamps on sheets 4, 4 and 4 share one batch. A lamp on sheet 5, or
        // one sprite spread over two sheets, falls back to one wrapper per lamp.
        const int sheet = info != nullptr && info->get_sheet_count() > 0 ? int(info->get_sheet(0)) : -2;
        if (first_sheet == -1) first_sheet = sheet;
        if (sheet != first_sheet || (info != nullptr && info->get_sheet_count() != 1)) one_sheet = false;
    }
    // Every lamp gets a place in the one batch, the batch is built, and every place is hidden
    // until update_lights shows lamps above intensity 0. When no lamp was found, first_sheet stays
    // -1 and the loop below has nothing to make.
    if (one_sheet && first_sheet >= 0) {
        lamp_batch_sprite = new MULTI_SPRITE_BATCH_SPRITE();
        lamp_batch_sprite->set_additive_blending();
        lamp_batch_sprite->set_layer(13);
        for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) {
            if (numbers[lamp] != -1) lamp_sprite_index[lamp] = lamp_batch_sprite->add_sprite(numbers[lamp], "");
        }
        lamp_batch_sprite->build();
        for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) {
            if (lamp_sprite_index[lamp] != INT_MAX) lamp_batch_sprite->hide_sprite(lamp_sprite_index[lamp]);
        }
        return;
    }
    for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        if (numbers[lamp] == -1) continue;
        auto wrapper = std::make_unique<BATCH_SPRITE_WRAPPER>(numbers[lamp]);
        wrapper->set_additive_blending();
        wrapper->set_intensity(0.0f);
        wrapper->set_layer(13);
        lamp_sprites[lamp] = std::move(wrapper);
    }
}

void TABLE_RENDERER::create_flasher_light_groups() {
    SHEET_LOADER_DEFER_SCOPE later;
    const bool full_size = GAME_CONFIG::get_graphics_light_size() != GAME_CONFIG::LIGHT_SIZE_SMALL;
    const std::string prefix = full_size ? "vorlaskin_screen_lightgroup_" : "vorlaskin_screen_low_spec_lightgroup_";
    // Each flasher gets a wrapper on layer 13 at intensity 0, even when its sprite is missing and
    // logged by light_group_wrapper.
    for (int flasher = 0; flasher < FLASHER_COUNT; ++flasher) {
        flasher_sprites[flasher] =
            light_group_wrapper(prefix + light_name(LIGHT_KIND_FLASHER, flasher) + "_0", 0.0f, 13);
    }
}

void TABLE_RENDERER::create_cube_maps() {
    // Makes one cube map per ambient and GI pair. With 4 levels × 3 GI frames, that is 12 maps,
    // named combined_right-0 through combined_top-11 and sharing cube_bottom, and
    // cube_map_level_index picks one of them. When either count is 0, the four separate
    // environment cubes are made instead.
    const unsigned combined = ambient_level_count * gi_level_count;
    if (combined != 0) {
        cube_maps_by_level.reserve(combined);
        for (unsigned k = 0; k < combined; ++k) {
            const std::string suffix = "-" + std::to_string(k);
            const std::string right = "combined_right" + suffix, left = "combined_left" + suffix,
                              front = "combined_front" + suffix, back = "combined_back" + suffix,
                              top = "combined_top" + suffix;
            cube_maps_by_level.emplace_back(retained(CUBE_MAP::create(right.c_str(), left.c_str(), front.c_str(),
                                                                      back.c_str(), top.c_str(), "cube_bottom", 0)));
        }
    } else {
        const std::string p = ball_environment_prefix();
        cube_maps[0].set(environment_cube(p, "ambient", false));
        cube_maps[1].set(environment_cube(p, "gi", false));
        cube_maps[2].set(environment_cube(p, "dmd", true));
        cube_maps[3].set(environment_cube(p, "backbox", true));
    }
    int type = GAME_CONFIG::get_graphics_custom_ball_type();
    // Types outside 0..5 fall back to 0, which keeps the index inside k_ball_faces.
    if (type < 0 || type > 5) type = 0;
    // Under the combined maps the standard balls are their chrome alone; a custom ball is its
    // surface in every screen mode.
    if (combined != 0 && type < 2) return;
    const BALL_FACE_NAMES& faces = k_ball_faces[type];
    // Slots 4 and 5 hold the ball's colour faces and normal faces, both read with the entry's key.
    cube_maps[4].set(retained(CUBE_MAP::create(faces.colour[0], faces.colour[1], faces.colour[2], faces.colour[3],
                                               faces.colour[4], faces.colour[5], faces.key)));
    cube_maps[5].set(retained(CUBE_MAP::create(faces.normal[0], faces.normal[1], faces.normal[2], faces.normal[3],
                                               faces.normal[4], faces.normal[5], faces.key)));
}

unsigned TABLE_RENDERER::cube_map_level_index() const {
    // Picks one of ambient_level_count × gi_level_count maps from the current intensities of group
    // 0 (ambient) and group 1 (GI). It is used when the ball sprites are made and again on every
    // update.
    return ambient_gi_combination(light_group_intensity(0), light_group_intensity(1), ambient_level_count,
                                  gi_level_count);
}

MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* TABLE_RENDERER::batch_sprite_for_object(int type, int layer) {
    // Batches are kept per layer and per whether the object takes more than 2 lights, so objects
    // on either side of that line never share one. A new batch starts when the list is empty or
    // its last batch has no room.
    const std::pair<int, bool> key(
        layer, lights_for_object_type(type, GAME_CONFIG::get_graphics_max_lights_lighting_objects()) > 2);
    std::vector<MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE*>& list = object_batch_sprites[key];
    if (list.empty() || !list.back()->has_room()) {
        auto* sprite = new MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE();
        sprite->set_layer(layer);
        list.push_back(sprite);
    }
    return list.back();
}

void TABLE_RENDERER::add_object_light_sprites(OBJECT_DISPLAY* display, const OBJECT_LIGHT_LIST& list, int layer,
                                              bool shadows) {
    // The object's own picture (its ambient light) is drawn by the first frame; the lights on it
    // come after.
    SHEET_LOADER_DEFER_SCOPE later;
    const bool hdr = GAME_CONFIG::get_graphics_screen_mode() == GAME_CONFIG::SCREEN_MODE_HDR;
    // A light is skipped when it is a disabled misc light, is not drawn at the current light size,
    // or has no lit sprite. The object's own ambient light takes draw order 10001 and blend 0,
    // against 10000 and blend 1 for the rest. With shadows, a "_delta_0" sprite is added, with a
    // "_negative" suffix outside HDR.
    for (int i = 0; i < list.count; ++i) {
        const OBJECT_LIGHT& light = list.lights[i];
        if (light.kind == LIGHT_KIND_MISC && !GAME_CONFIG::is_misc_light_enabled(light.index)) continue;
        if (!GAME_CONFIG::is_light_enabled_for_light_size(light.full_size_only != 0)) continue;
        const std::string base = std::string(list.prefix) + "_lightgroup_" + light_name(light.kind, light.index);
        const std::string lit = base + "_0";
        if (!sprite_database_has_sprite(lit.c_str())) continue;
        const std::string delta = base + "_delta_0";
        LIGHT_SPRITE_PARAMETERS p;
        p.light_number = light.index;
        p.sprite_number = sprite_database_find_sprite(lit.c_str());
        p.layer = layer;
        p.draw_order = light.kind == LIGHT_KIND_OBJECT_AMBIENT ? 10001 : 10000;
        p.blend_kind = light.kind == LIGHT_KIND_OBJECT_AMBIENT ? 0 : 1;
        if (shadows && sprite_database_has_sprite(delta.c_str())) {
            p.delta_sprite_number = sprite_database_find_sprite(delta.c_str());
            p.subtractive_suffix = hdr ? "" : "_negative";
        }
        switch (light.kind) {
            case LIGHT_KIND_LAMP:
                display->add_lamp_light(p);
                break;
            case LIGHT_KIND_FLASHER:
                display->add_flasher_light(p);
                break;
            default:
                display->add_misc_light(p);
                break;
        }
    }
}

void TABLE_RENDERER::create_object_displays() {
    // Within a layer the sprite manager draws its nodes in the order they joined it, and a node its
    // sprites in the order they were added: made in the shared order, they are drawn in it.
    TABLE_OBJECT_REF order[TABLE_OBJECT_COUNT];
    table_object_draw_order(order);
    const bool minimum = GAME_CONFIG::get_graphics_use_minimum_moving_objects();
    const int shadows = int(GAME_CONFIG::get_graphics_object_shadows());
    const int max_lights = GAME_CONFIG::get_graphics_max_lights_lighting_objects();
    MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* flipper_sprite = nullptr;
    int missing = 0;
    for (const TABLE_OBJECT_REF& ref : order) {
        // Flippers share batches on FLIPPER_LAYER, and a new batch starts when the current one is
        // full. A flipper without its ambient sprite is logged and skipped.
        if (ref.flipper) {
            const FLIPPER_OBJECT& flipper = flipper_objects[ref.index];
            const std::string ambient = std::string(flipper.lights.prefix) + "_lightgroup_ambient_0";
            if (!sprite_database_has_sprite(ambient.c_str())) {
                CCLog("Table renderer: no sprite \"%s\"; flipper %d is not drawn", ambient.c_str(), flipper.flipper);
                continue;
            }
            if (flipper_sprite == nullptr || !flipper_sprite->has_room()) {
                flipper_sprite = new MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE();
                flipper_sprite->set_layer(FLIPPER_LAYER);
                batch_sprites.push_back(flipper_sprite);
            }
            auto display = std::make_unique<FLIPPER_OBJECT_DISPLAY>(flipper_sprite, &flipper_batch_sprites_a,
                                                                    &flipper_batch_sprites_b, flipper.flipper);
            add_object_light_sprites(display.get(), flipper.lights, FLIPPER_LAYER,
                                     GAME_CONFIG::flipper_shadows_enabled());
            display->set_max_lights(max_lights);
            object_displays.push_back(std::move(display));
            continue;
        }
        const MOVING_OBJECT& object = moving_objects[ref.index];
        if (!is_object_shown(object.type, view, minimum)) continue;
        // Without its own ambient picture there is nothing to fold its lights into.
        const std::string ambient = std::string(object.lights.prefix) + "_lightgroup_ambient_0";
        if (!sprite_database_has_sprite(ambient.c_str())) {
            ++missing;
            continue;
        }
        MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE* sprite = batch_sprite_for_object(object.type, object.layer);
        auto display = std::make_unique<MOVING_OBJECT_DISPLAY>(sprite, &flipper_batch_sprites_a,
                                                               &flipper_batch_sprites_b, object.type);
        // Where the object stands in the table's picture its own picture is hidden, and its
        // companions are not its shadow but its motion: they are drawn whatever the shadow setting,
        // or it would stand still.
        const bool stands_in_table = object_stands_in_table(object.type, view);
        add_object_light_sprites(display.get(), object.lights, object.layer,
                                 stands_in_table || object_casts_shadow(object.type, shadows));
        display->set_draw_order_from_position(object.x, object.y, object.z);
        // Flippers take the max-lights setting as it is, while moving objects take the per-type
        // value from lights_for_object_type.
        display->set_max_lights(lights_for_object_type(object.type, max_lights));
        // Type 65 moves along arm_position_curve divided by its last value, 207.5, so its frame
        // values run from 0 to 1. For example, 103.779 becomes about 0.5.
        if (object.type == 65) {
            float curve[ARM_POSITION_CURVE_COUNT];
            for (int i = 0; i < ARM_POSITION_CURVE_COUNT; ++i) curve[i] = arm_position_curve[i] / 207.5f;
            display->set_frame_values(curve, ARM_POSITION_CURVE_COUNT);
        }
        if (stands_in_table) display->set_hide_base(true);
        moving_object_displays.push_back(std::move(display));
    }
    if (missing != 0) CCLog("Table renderer: %d moving objects have no pictures and are not drawn", missing);
    // Batches are built only after every object has added its sprites, so each batch is built with
    // its final set.
    for (auto& entry : object_batch_sprites) {
        for (auto* sprite : entry.second) sprite->build();
    }
    for (auto* sprite : batch_sprites) sprite->build();
}

void TABLE_RENDERER::create_ball_sprites() {
    ball_sprites.reset();
    CUBE_MAP* slots[BALL_CUBE_MAP_COUNT] = {};
    // With combined maps, the ball takes the map for the current levels in slot 6 and its custom
    // surface in slots 4 and 5, which are null for standard balls. Otherwise slots 0 to 5 take the
    // separate cubes and slot 6 stays null. update swaps the combined map as the levels change.
    if (!cube_maps_by_level.empty()) {
        slots[6] = cube_maps_by_level[cube_map_level_index()].get();
        // A custom ball's own surface, beside the combined environment.
        slots[4] = cube_maps[4].get();
        slots[5] = cube_maps[5].get();
    } else {
        for (int i = 0; i < 6; ++i) slots[i] = cube_maps[i].get();
    }
    ball_sprites.set(BALL_SPRITES::create(slots, playfield_lights_texture.get(), z_buffer.get()));
}

void TABLE_RENDERER::update_dot_matrix_display() {
    auto* overlay = dynamic_cast<OVERLAY_DOT_MATRIX_DISPLAY*>(dot_matrix_display.get());
    if (overlay != nullptr) {
        // The overlay scale is 5 in view 1, 4 in view 3 and 3 otherwise. It is multiplied by the
        // setting and by the target's drawn height over 1080. A height of 2160 at scale 0.5, with
        // setting 1 in view 1, gives 5. With no target, 1080 is assumed, a factor of 1.
        const float k = view == 1 ? 5.0f : view == 3 ? 4.0f : 3.0f;
        CCNode* target = table_target_node();
        const float height = target != nullptr ? target->getContentSize().height * target->getScale() : 1080.0f;
        const PRESENTATION_FRAME_SETTINGS& settings = presentation_frame_settings();
        overlay->set_scale(settings.dot_matrix_scale * k * (height / 1080.0f));
        overlay->set_position(settings.dot_matrix_position_x, settings.dot_matrix_position_y);
    }
    if (dot_matrix_display != nullptr) dot_matrix_display->update();
}

void TABLE_RENDERER::update_ambient_gi_sprites() {
    // Each ambient level's sprite is made the first time it is needed and then kept. The GI frame
    // comes from the GI intensity spread over that sprite's frames, and is -1 when the sprite has
    // none. The back layer is marked changed only when the level or the frame differs from the
    // ones shown.
    const int level = int(light_level_index(light_group_intensity(0), AMBIENT_GI_LEVELS, true));
    if (ambient_gi_sprites[level] == nullptr) ambient_gi_sprites[level].reset(create_ambient_gi_sprite(level));
    BATCH_SPRITE_WRAPPER* current = ambient_gi_sprites[level].get();
    const int frames = current->get_frame_count();
    const int frame = frames > 0 ? int(light_level_index(light_group_intensity(1), unsigned(frames), false)) : -1;
    if (level != shown_ambient_level || frame != shown_gi_frame) {
        shown_ambient_level = level;
        shown_gi_frame = frame;
        if (ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get()) manager->back_layer_changed();
    }
    // Every other level's sprite made so far is hidden, so only one back layer is shown.
    for (int slot = 0; slot < AMBIENT_GI_LEVELS; ++slot) {
        BATCH_SPRITE_WRAPPER* sprite = ambient_gi_sprites[slot].get();
        if (sprite == nullptr) continue;
        if (slot == level) {
            sprite->show();
            // A missing picture has no frames to choose from.
            if (frames > 0) sprite->set_frame(frame);
        } else {
            sprite->hide();
        }
    }
}

void TABLE_RENDERER::update_lights() {
    if (is_ldr) {
        update_ambient_gi_sprites();
    } else {
        if (light_group_sprites[0]) light_group_sprites[0]->set_intensity_and_visibility(light_group_intensity(0));
        if (light_group_sprites[1]) light_group_sprites[1]->set_intensity_and_visibility(light_group_intensity(1));
    }
    if (light_group_sprites[3]) light_group_sprites[3]->set_intensity_and_visibility(light_group_intensity(3));
    if (light_group_sprites[2]) light_group_sprites[2]->set_intensity_and_visibility(light_group_intensity(2));
    // With the shared batch, a lamp's place is shown only while its intensity is above 0.
    // Otherwise each lamp's own wrapper sets intensity and visibility together.
    for (int lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        if (lamp_batch_sprite != nullptr) {
            const int position = lamp_sprite_index[lamp];
            if (position == INT_MAX) continue;
            const float intensity = lamp_intensity(lamp);
            lamp_batch_sprite->set_intensity(position, intensity);
            if (intensity > 0.0f) {
                lamp_batch_sprite->show_sprite(position);
            } else {
                lamp_batch_sprite->hide_sprite(position);
            }
        } else if (lamp_sprites[lamp]) {
            lamp_sprites[lamp]->set_intensity_and_visibility(lamp_intensity(lamp));
        }
    }
    for (int flasher = 0; flasher < FLASHER_COUNT; ++flasher) {
        if (flasher_sprites[flasher])
            flasher_sprites[flasher]->set_intensity_and_visibility(flasher_intensity(flasher));
    }
}

void TABLE_RENDERER::update(float dt) {
    // A few held-back sheets a frame, from the second frame on.
    if (++updates_run > 1) sheet_loader_step(k_sheet_upload_seconds_per_frame);
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    // A change of content scale is followed by everything sized from it: the camera, the manager's
    // layout, the dot-matrix display (when one exists) and the ball sprites.
    if (!(scale == content_scale)) {
        content_scale = scale;
        set_camera();
        if (ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get()) manager->update_layout();
        if (dot_matrix_display != nullptr) create_dot_matrix_display();
        create_ball_sprites();
    }
    render_export_update();
    update_table_position();
    // The ball's combined environment map follows the current ambient and GI intensities every
    // frame.
    if (!cube_maps_by_level.empty() && ball_sprites.get() != nullptr) {
        CUBE_MAP* cube = cube_maps_by_level[cube_map_level_index()].get();
        if (cube != nullptr) ball_sprites.get()->set_combined_cube_map(cube);
    }
    if (ball_sprites.get() != nullptr) ball_sprites.get()->update();
    update_lights();
    // Each group of displays updates before the batches it fills refresh their indices.
    for (auto& display : moving_object_displays) display->update();
    for (auto& entry : object_batch_sprites) {
        for (auto* sprite : entry.second) sprite->update_indices();
    }
    for (auto& display : object_displays) display->update();
    for (auto* sprite : batch_sprites) sprite->update_indices();
    for (auto* sprite : flipper_batch_sprites_a) sprite->update_indices();
    for (auto* sprite : flipper_batch_sprites_b) sprite->update_indices();
    update_dot_matrix_display();
    if (playfield_lights_texture.get() != nullptr) {
        // Only the balls sample it.
        BALL_SPRITES* balls = ball_sprites.get();
        // wanted is false when there are no ball sprites or no balls on either display.
        const bool wanted = balls != nullptr && (balls->get_display_a()->get_ball_count() != 0 ||
                                                 balls->get_display_b()->get_ball_count() != 0);
        playfield_lights_texture.get()->update(wanted);
    }
    if (slave_timer != nullptr) {
        slave_timer->update(dt);
        // When the timer expires, light values go to a backbox slave and feedback state goes to a
        // feedback slave, then the timer restarts at 1/60 s.
        if (slave_timer->has_expired()) {
            if (slaves->has_backbox_slave()) slaves->send_light_values();
            if (slaves->has_feedback_slave()) slaves->send_feedback_state();
            slave_timer->start(1.0f / 60.0f);
        }
    }
}

bool TABLE_RENDERER::has_lamp_sprite(int lamp) const {
    // A lamp outside 0..LAMP_COUNT-1 is false. On the batch path a lamp has a sprite when it got a
    // place. Otherwise it needs a wrapper with at least one frame.
    if (lamp < 0 || lamp >= LAMP_COUNT) return false;
    if (lamp_batch_sprite != nullptr) return lamp_sprite_index[lamp] != INT_MAX;
    return lamp_sprites[lamp] != nullptr && lamp_sprites[lamp]->get_frame_count() > 0;
}

BATCH_SPRITE_WRAPPER* TABLE_RENDERER::get_flasher_sprite(int flasher) const {
    // Null for a flasher number outside 0..FLASHER_COUNT-1.
    return flasher >= 0 && flasher < FLASHER_COUNT ? flasher_sprites[flasher].get() : nullptr;
}
