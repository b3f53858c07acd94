/*
 * Shows the 128 by 32 dot-matrix page in three ways, each polling dmd_frame_count and acting only
 * when it changes. SLAVE_DOT_MATRIX_DISPLAY sends each new page to a slave.
 * SPRITE_DOT_MATRIX_DISPLAY uploads each new page into the next of three textures, and its two
 * subclasses show only the sprites for current_texture. BACKBOX_DOT_MATRIX_DISPLAY draws the page
 * in the backbox through DOT_MATRIX_SPRITE, with a display sprite and a glass-reflection sprite
 * per texture, a masked dot shader, and a variant that blends over the table's own picture on the
 * window. OVERLAY_DOT_MATRIX_DISPLAY draws it flat over a translucent background layer with a
 * round-dot shader of its own.
 */
#include "game/presentation/dot_matrix_display.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "game/app/maths/maths.h"
#include "game/app/maths/table_camera.h"
#include "game/app/settings/display_object.h"
#include "game/app/settings/game_config.h"
#include "game/machine/machine_services.h"
#include "game/machine/supervisor.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/presentation_frame_settings.h"
#include "game/presentation/table_image_files.h"
#include "game/presentation/texture_helpers.h"
#include "game/presentation/z_buffer.h"
#include "game/rules/dmd_display.h"

using namespace q2d;

namespace {

constexpr int k_dots_wide = 128;
constexpr int k_dots_high = 32;
// The layer the display sprites use while they are not drawn over the table picture.
constexpr int k_display_layer = 4;

// The mask gives the display's outline on the picture and how strongly it shows (its reflection in
// the glass is faint). The dots are drawn here at the window's own pixels: a mask of dots drawn
// into the picture and then scaled onto the window samples them unevenly (at 2.4 pixels a row some
// rows lose a third of their light), so each dot's coverage of a pixel is worked out from the
// display's 128 by 32 grid instead, with the same round dots, 0.8 of a cell across. Where the table
// is drawn into a picture of its own first (sRGB, HDR) and that picture is scaled onto the window,
// dots drawn into it would be resampled the same way; so the display is drawn on the window after
// it, reading the picture under it and adding its light as the picture would have.
const char* const k_mask_fragment = R"(
#ifdef GL_ES
#extension GL_OES_standard_derivatives : enable
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform sampler2D u_mask;
uniform vec4 u_mask_rectangle;
uniform vec4 u_dot_colour;
uniform float u_dots;
#ifdef OVER_TABLE_PICTURE
uniform sampler2D u_table;
uniform vec4 u_table_rectangle;
uniform float u_table_decode;
uniform float u_table_encode;
float to_linear(float v)
{
    return v <= 0.04045 ? v / 12.92 : pow((v + 0.055) / 1.055, 2.4);
}
float to_srgb(float v)
{
    v = clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}
#endif
void main()
{
    float level = texture2D(u_texture, v_texCoord).r;
    float dot_level = level / (15.0 / 255.0);
#ifdef GL_ES
    float linear = dot_level;
#else
    float linear = dot_level * dot_level;
#endif
    vec3 colour = linear * u_dot_colour.rgb;
    vec2 m = (gl_FragCoord.xy - u_mask_rectangle.xy) / u_mask_rectangle.zw;
    float mask = texture2D(u_mask, vec2(m.x, 1.0 - m.y)).r;
    vec2 cell = v_texCoord * vec2(128.0, 32.0);
    vec2 across = fwidth(cell);
    float pixel = max(max(across.x, across.y), 0.0001);
    float coverage = clamp((0.4 - length(fract(cell) - 0.5)) / (0.5 * pixel) + 0.5, 0.0, 1.0);
    float dot_coverage = mix(1.0, coverage, u_dots);
#ifdef OVER_TABLE_PICTURE
    // The table's picture as it was shown here, and the same with the dot's light added in linear
    // terms, as the table adds its lights. A pixel a dot's edge covers in part takes the two in
    // proportion as shown, not as light: blended as light, a gap of half a pixel between dots
    // shows at three quarters of their brightness and the dots run together.
    vec4 light = v_fragmentColor * vec4(colour, mask);
    vec3 under = texture2D(u_table, (gl_FragCoord.xy - u_table_rectangle.xy) / u_table_rectangle.zw).rgb;
    if (u_table_decode > 0.5) under = vec3(to_linear(under.r), to_linear(under.g), to_linear(under.b));
    vec3 lit = under + light.rgb * light.a;
    if (u_table_encode > 0.5) {
        under = vec3(to_srgb(under.r), to_srgb(under.g), to_srgb(under.b));
        lit = vec3(to_srgb(lit.r), to_srgb(lit.g), to_srgb(lit.b));
    }
    gl_FragColor = vec4(clamp(mix(under, lit, dot_coverage), 0.0, 1.0), 1.0);
#else
    gl_FragColor = v_fragmentColor * vec4(colour, mask * dot_coverage);
#endif
}
)";

// Texture coordinates arrive in dots (0..128 by 0..32), so dividing samples the page and fract
// gives the place within one dot's cell. The level is scaled by 255/15, so page level 15 reads as
// 1. The dot is full out to 0.6 of the radius and fades to nothing at the radius. Colour is red at
// the level and green at three quarters of it.
const char* const k_overlay_fragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_dot_centre_coord;
uniform float u_dot_radius;
void main()
{
    float level = texture2D(u_texture, vec2(v_texCoord.x / 128.0, v_texCoord.y / 32.0)).r * (255.0 / 15.0);
    vec2 cell = fract(v_texCoord);
    float d = distance(cell, vec2(u_dot_centre_coord)) / u_dot_radius;
    float dot_value = 1.0 - smoothstep(0.6, 1.0, d);
    gl_FragColor = vec4(dot_value * level, dot_value * level * 0.75, 0.0, dot_value);
}
)";

CCTexture2D* display_texture() {
    // Both formats are single-channel, and both shaders read the page from .r. The texture may be
    // null, and the subclasses then skip that slot.
    const CCTexture2DPixelFormat format =
        CCConfiguration::sharedConfiguration()->isOpenGLES3() ? kCCTexture2DPixelFormat_R8 : kCCTexture2DPixelFormat_I8;
    CCTexture2D* texture = create_blank_texture(k_dots_wide, k_dots_high, format);
    if (texture != nullptr) texture->setAntiAliasTexParameters();
    return texture;
}

// The page on show (levels 0..15).
const std::uint8_t* front_page() {
    return dmd_front_page();
}

}  // namespace

// --- SLAVE_DOT_MATRIX_DISPLAY -------------------------------------------------------------------

void SLAVE_DOT_MATRIX_DISPLAY::update() {
    const int count = dmd_frame_count();
    if (count == last_frame_count) return;
    // The count advances even without a slave, so a page that arrives while there is none is not
    // sent later.
    if (slave != nullptr) slave->send_dot_matrix_display_frame(front_page());
    last_frame_count = count;
}

// --- SPRITE_DOT_MATRIX_DISPLAY ------------------------------------------------------------------

SPRITE_DOT_MATRIX_DISPLAY::SPRITE_DOT_MATRIX_DISPLAY() {
    // Three textures. Any that failed to be created stay null.
    for (CCTexture2D*& texture : textures) texture = display_texture();
}

SPRITE_DOT_MATRIX_DISPLAY::~SPRITE_DOT_MATRIX_DISPLAY() {
    for (CCTexture2D* texture : textures) {
        if (texture != nullptr) texture->release();
    }
}

void SPRITE_DOT_MATRIX_DISPLAY::update() {
    const int count = dmd_frame_count();
    if (count == last_frame_count) return;
    // Slots cycle 0, 1, 2, 0. The new page goes into the next slot, so the texture drawn for the
    // previous page is not overwritten.
    current_texture = (current_texture + 1) % 3;
    texture_update_pixels(textures[current_texture], front_page(), k_dots_wide, k_dots_high);
    ++upload_count;
    last_frame_count = count;
}

// --- DOT_MATRIX_SPRITE --------------------------------------------------------------------------

DOT_MATRIX_SPRITE::DOT_MATRIX_SPRITE(CCTexture2D* texture, const char* mask_file, const char* no_dots_mask_file) {
    sprite = std::make_unique<SPRITE>(texture);
    sprite->set_layer(k_display_layer);
    sprite->set_additive_blending();
    // The mask shader's dot coverage uses the cell size in pixels. At 2.4 pixels a cell, pixel ≈
    // 0.417 cells, so a fragment 0.4 from the dot's centre is half covered, one at 0.5 is about
    // 0.02 covered, and the centre is clamped to full.
    program = create_texture_shader_program(k_mask_fragment);
    programs[0].program = program;
    const char* files[2] = {mask_file, no_dots_mask_file};
    // masks[0] is read from the dotted mask file and masks[1] from the mask file without dots.
    for (int i = 0; i < 2; ++i) {
        const TABLE_FILE_BYTES bytes = load_table_file(files[i]);
        TABLE_IMAGE_FILE file;
        if (!bytes.empty() && read_mask_file(files[i], bytes.data(), bytes.size(),
                                             CCConfiguration::sharedConfiguration()->getMaxTextureSize(), &file)) {
            masks[i].texture = create_byte_texture(file.texels, file.width, file.height);
            masks[i].x = file.x, masks[i].y = file.y, masks[i].width = file.width, masks[i].height = file.height;
        }
        if (masks[i].texture == nullptr) {
            // Without its mask the display is drawn unmasked.
            CCLog("Dot-matrix display: no mask from \"%s\"; drawing the display unmasked", files[i]);
            const unsigned char open = 255;
            // A single opaque texel makes the mask read 1 wherever it is sampled.
            masks[i].texture = create_byte_texture(&open, 1, 1);
            masks[i].x = masks[i].y = 0, masks[i].width = masks[i].height = 1;
        }
    }
    CC_SPRITE* node = sprite->get_engine_sprite()->get_node();
    // The over-table program uses the same source with OVER_TABLE_PICTURE defined, which enables
    // the blend over the table picture.
    const std::string over_table = std::string("#define OVER_TABLE_PICTURE\n") + k_mask_fragment;
    programs[1].program = create_texture_shader_program(over_table.c_str());
    for (PROGRAM& each : programs) {
        CCGLProgram* p = each.program;
        if (p == nullptr) continue;
        p->use();
        // Samplers: unit 0 holds the page, unit 1 the mask and unit 2 the table picture. The plain
        // program has no table uniforms, so their lookups return −1, which GL ignores when set.
        p->setUniformLocationWith1i(p->getUniformLocationForName("u_texture"), 0);
        p->setUniformLocationWith1i(p->getUniformLocationForName("u_mask"), 1);
        p->setUniformLocationWith1i(p->getUniformLocationForName("u_table"), 2);
        each.mask_rectangle_location = p->getUniformLocationForName("u_mask_rectangle");
        each.dots_location = p->getUniformLocationForName("u_dots");
        each.table_rectangle_location = p->getUniformLocationForName("u_table_rectangle");
        each.table_decode_location = p->getUniformLocationForName("u_table_decode");
        each.table_encode_location = p->getUniformLocationForName("u_table_encode");
        // The dot colour's red to green ratio matches the overlay shader's amber.
        p->setUniformLocationWith4f(p->getUniformLocationForName("u_dot_colour"), 1.0f, 0.75f, 0.0f, 1.0f);
    }
    if (program != nullptr) sprite->set_shader_program(program);
    if (node != nullptr) {
        // Unit 1 always holds the outline without dots. Unit 2 is a placeholder that
        // set_over_table_picture fills with the render target's texture.
        node->add_texture(1, masks[1].texture != nullptr ? masks[1].texture->getName() : 0);
        node->add_texture(2, 0);
        // The quad is 1.28 by 0.32, the same 4:1 shape as the 128 by 32 page.
        const float top_left[3] = {-0.64f, 0.16f, 0.0f}, top_right[3] = {0.64f, 0.16f, 0.0f};
        const float bottom_left[3] = {-0.64f, -0.16f, 0.0f}, bottom_right[3] = {0.64f, -0.16f, 0.0f};
        node->set_vertex_positions(top_left, top_right, bottom_left, bottom_right);
        kmMat4 projection;
        camera_projection_matrix(&projection);
        node->set_projection_matrix(projection);
    }
    // Starts with dots on or off according to the configuration.
    set_mask_index(GAME_CONFIG::get_graphics_dot_matrix_dots_visible() ? 0 : 1);
}

DOT_MATRIX_SPRITE::~DOT_MATRIX_SPRITE() {
    // The sprite goes first, before the programs and mask textures it draws with are released.
    sprite.reset();
    for (PROGRAM& each : programs) {
        if (each.program != nullptr) each.program->release();
    }
    for (MASK_TEXTURE& mask : masks) {
        if (mask.texture != nullptr) mask.texture->release();
    }
}

void DOT_MATRIX_SPRITE::set_mask_index(int index) {
    // Any nonzero index becomes 1. u_dots 1 draws round dots, and 0 makes dot_coverage 1 so that
    // the mask alone shows.
    mask_index = index == 0 ? 0 : 1;
    // The mask without dots is the outline either way; the shader draws the dots.
    CC_SPRITE* node = sprite->get_engine_sprite()->get_node();
    if (node != nullptr && masks[1].texture != nullptr) node->set_texture(1, masks[1].texture->getName());
    // Both programs are updated so that switching program later keeps the same dot setting.
    for (PROGRAM& each : programs) {
        if (each.program == nullptr) continue;
        each.program->use();
        each.program->setUniformLocationWith1f(each.dots_location, mask_index == 0 ? 1.0f : 0.0f);
    }
}

void DOT_MATRIX_SPRITE::set_over_table_picture(bool over) {
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    // Drawing over the picture needs a manager that shows its target picture and a built
    // over-table program. Otherwise the sprite stays in the plain mode.
    if (over && (manager == nullptr || !manager->shows_target_picture() || programs[1].program == nullptr)) over = false;
    CC_SPRITE* node = sprite->get_engine_sprite()->get_node();
    if (over) {
        const PROGRAM& each = programs[1];
        each.program->use();
        // Decoding, encoding and the picture's texture are refreshed on every call while over,
        // even when the mode does not change.
        each.program->setUniformLocationWith1f(each.table_decode_location, manager->target_texels_are_srgb() ? 1.0f : 0.0f);
        each.program->setUniformLocationWith1f(each.table_encode_location,
                                               manager->target_picture_is_encoded() ? 1.0f : 0.0f);
        if (node != nullptr) node->set_texture(2, manager->get_render_target()->getTexture()->getName());
    }
    if (over == over_table_picture) return;
    over_table_picture = over;
    program = programs[over ? 1 : 0].program;
    if (program != nullptr) sprite->set_shader_program(program);
    sprite->set_layer(over ? ENGINE_SPRITE_MANAGER::WINDOW_LAYER : k_display_layer);
    if (over) {
        // The shader has already blended the picture under the display, so its colour replaces the
        // pixel. In the plain mode the display's light is added to what is there.
        sprite->set_blending(GL_ONE, GL_ZERO);
    } else {
        sprite->set_additive_blending();
    }
}

void DOT_MATRIX_SPRITE::set_mask_rectangle(const CCAffineTransform& transform) {
    const float w = float(camera_screen_width()), h = float(camera_screen_height());
    const CCPoint p0 = CCPointApplyAffineTransform(CCPoint(0, 0), transform);
    // Mapping the camera screen's corners gives the table's rectangle in points. The sprite's
    // viewport is set to it.
    const CCPoint p1 = CCPointApplyAffineTransform(CCPoint(w, h), transform);
    const float dx = p1.x - p0.x, dy = p1.y - p0.y;
    CC_SPRITE* node = sprite->get_engine_sprite()->get_node();
    if (node != nullptr) node->set_viewport(p0.x, p0.y, dx, dy);
    DISPLAY_INTERFACE* display = get_display();
    const float wpx = display->points_to_pixels(w), hpx = display->points_to_pixels(h);
    if (wpx <= 0.0f || hpx <= 0.0f || program == nullptr) return;
    const MASK_TEXTURE& mask = masks[1];
    const float x = float(mask.x) / wpx * dx + p0.x;
    const float width = float(mask.width) / wpx * dx;
    // Mask y counts rows from the top of the picture and is turned to count from the bottom. For
    // example, hpx 1000, y 100 and height 50 put the mask's lower edge 0.85 of the way up dy.
    const float y = std::trunc(hpx - float(mask.y + mask.height)) / hpx * dy + p0.y;
    const float height = float(mask.height) / hpx * dy;
    const PROGRAM& each = programs[over_table_picture ? 1 : 0];
    // program is the entry set_over_table_picture chose, so it matches each.
    program->use();
    program->setUniformLocationWith4f(each.mask_rectangle_location, display->points_to_pixels(x),
                                      display->points_to_pixels(y), display->points_to_pixels(width),
                                      display->points_to_pixels(height));
    if (over_table_picture) {
        // In the window's pixels, as the sprite's own viewport is.
        const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
        // gl_FragCoord is in window pixels, so this rectangle lets the shader map each fragment to
        // the matching place in the table picture.
        program->setUniformLocationWith4f(each.table_rectangle_location, p0.x * scale, p0.y * scale, dx * scale,
                                          dy * scale);
    }
}

// --- BACKBOX_DOT_MATRIX_DISPLAY -----------------------------------------------------------------

BACKBOX_DOT_MATRIX_DISPLAY::BACKBOX_DOT_MATRIX_DISPLAY(CCNode* node) : table_node(node) {
    kmMat4 view, place, reflect, placed, mirrored, reflected_place;
    camera_view_matrix(&view);
    const float m[16] = {0.281346f, 0,          0,          0, 0, 0.0415855f, 0.278256f, 0,
                         0,         -0.278256f, 0.0415855f, 0, 0, 0.885478f,  0.327402f, 1};
    std::memcpy(place.mat, m, sizeof m);
    reflection_matrix(&reflect, VECTOR3D(-0.300069f, 0.81666f, 0.219436f), VECTOR3D(0.300069f, 0.81666f, 0.219436f),
                      VECTOR3D(0.300069f, -0.284113f, 0.102941f));
    // kazmath multiplies right to left. Both sprites apply place first. The reflection applies
    // reflect next, then view, so it sits at the mirror image of the display.
    kmMat4Multiply(&placed, &view, &place);
    kmMat4Multiply(&reflected_place, &reflect, &place);
    kmMat4Multiply(&mirrored, &view, &reflected_place);
    for (int i = 0; i < 3; ++i) {
        // A null texture leaves both sprites at this index null, and update skips them.
        if (textures[i] == nullptr) continue;  // logged where it failed
        display_sprites[i] = std::make_unique<DOT_MATRIX_SPRITE>(textures[i], "dmd_mask.bin", "dmd_no_dots_mask.bin");
        reflection_sprites[i] = std::make_unique<DOT_MATRIX_SPRITE>(textures[i], "dmd_glass_reflection_mask.bin",
                                                                    "dmd_no_dots_glass_reflection_mask.bin");
        if (CC_SPRITE* n = display_sprites[i]->get_sprite()->get_engine_sprite()->get_node())
            n->set_modelview_matrix(placed);
        if (CC_SPRITE* n = reflection_sprites[i]->get_sprite()->get_engine_sprite()->get_node()) {
            n->set_modelview_matrix(mirrored);
        }
    }
    // Puts the sprites into the right visibility, mode and opacity before the first frame.
    update();
}

BACKBOX_DOT_MATRIX_DISPLAY::~BACKBOX_DOT_MATRIX_DISPLAY() = default;

void BACKBOX_DOT_MATRIX_DISPLAY::update() {
    SPRITE_DOT_MATRIX_DISPLAY::update();
    // The base update may return early, but everything below still runs on every call, so mode,
    // placement and opacity follow the settings even when no new page has arrived.
    if (display_sprites[current_texture] == nullptr) return;
    const CCAffineTransform transform =
        table_node != nullptr ? table_node->nodeToWorldTransform() : CCAffineTransformMakeIdentity();
    // Over the table's own picture when it is shown upright on the window (the sprite's viewport
    // cannot turn); the reflection is faint and stays in the picture, under what covers the glass.
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    CCAffineTransform on_window = transform;
    bool over = false;
    if (manager != nullptr && manager->shows_target_picture()) {
        on_window = manager->target_to_window_transform();
        // The sprite's viewport is an axis-aligned rectangle, so the display goes over the picture
        // only when the mapping has no rotation or shear and positive scales. A 90° turn has a = 0
        // and b = 1 and stays in the picture.
        over = std::fabs(on_window.b) < 1e-6f && std::fabs(on_window.c) < 1e-6f && on_window.a > 0.0f &&
               on_window.d > 0.0f;
    }
    for (auto& sprite : display_sprites) {
        // Every display sprite switches, not only the current one, so each is already in the right
        // mode when it becomes current.
        if (sprite != nullptr) sprite->set_over_table_picture(over);
    }
    display_sprites[current_texture]->set_mask_rectangle(over ? on_window : transform);
    reflection_sprites[current_texture]->set_mask_rectangle(transform);
    const PRESENTATION_FRAME_SETTINGS& settings = presentation_frame_settings();
    const bool reflect = !machine_frontend().glass_removed() && settings.glass_should_reflect_dot_matrix;
    for (int i = 0; i < 3; ++i) {
        if (display_sprites[i] == nullptr) continue;
        SPRITE* display = display_sprites[i]->get_sprite();
        SPRITE* reflection = reflection_sprites[i]->get_sprite();
        const bool current = i == current_texture;
        // is_hidden equal to current means the sprite is in the wrong state, so it is shown or
        // hidden only when a change is needed.
        if (display->is_hidden() == current) current ? display->show() : display->hide();
        const bool show_reflection = current && reflect;
        if (reflection->is_hidden() == show_reflection) show_reflection ? reflection->show() : reflection->hide();
    }
    set_dots_visible(settings.dot_matrix_dots_visible);
}

void BACKBOX_DOT_MATRIX_DISPLAY::set_dots_visible(bool visible) {
    const bool linear = presentation_frame_settings().linear_screen_mode;
    // Only the current pair is set here. The others are set when they become current, because
    // update calls this on every call.
    display_sprites[current_texture]->set_mask_index(visible ? 0 : 1);
    reflection_sprites[current_texture]->set_mask_index(visible ? 0 : 1);
    float display_opacity, reflection_opacity;
    if (visible) {
        display_opacity = 1.0f;
        reflection_opacity = linear ? 0.1f : 0.2f;
    } else if (linear) {
        display_opacity = 0.2f;
        reflection_opacity = 0.04f;
    } else {
        display_opacity = 0.45f;
        reflection_opacity = 0.14999999f;
    }
    display_sprites[current_texture]->get_sprite()->set_opacity(display_opacity);
    reflection_sprites[current_texture]->get_sprite()->set_opacity(reflection_opacity);
}

// --- OVERLAY_DOT_MATRIX_DISPLAY -----------------------------------------------------------------

OVERLAY_DOT_MATRIX_DISPLAY::OVERLAY_DOT_MATRIX_DISPLAY(CCNode* parent) {
    program = create_texture_shader_program(k_overlay_fragment);
    // The black layer is half transparent and 128 by 32 points. It is retained so that the
    // destructor can remove it and release it.
    background_layer = CCLayerColor::create(ccc4(0, 0, 0, 128), float(k_dots_wide), float(k_dots_high));
    background_layer->retain();
    background_layer->ignoreAnchorPointForPosition(false);
    if (parent != nullptr) parent->addChild(background_layer);
    if (program != nullptr) {
        program->use();
        program->setUniformLocationWith1i(program->getUniformLocationForName("u_texture"), 0);
        dot_centre_location = program->getUniformLocationForName("u_dot_centre_coord");
        dot_radius_location = program->getUniformLocationForName("u_dot_radius");
    }
    const float content_scale = CCDirector::sharedDirector()->getContentScaleFactor();
    for (int i = 0; i < 3; ++i) {
        if (textures[i] == nullptr) continue;  // logged where it failed
        sprites[i] = std::make_unique<SPRITE>(textures[i]);
        if (program != nullptr) sprites[i]->set_shader_program(program);
        ENGINE_SPRITE* engine = sprites[i]->get_engine_sprite();
        if (CC_SPRITE* node = engine->get_node()) {
            // Coordinates in dots, which the overlay shader divides back to 0..1.
            node->set_texture_coordinates(0.0f, 0.0f, float(k_dots_wide), float(k_dots_high));
        }
        // Detached from the engine's own handling and parented to the background layer instead,
        // centred on it, so the layer's scale and position carry the sprites.
        engine->detach();
        if (engine->get_node() != nullptr) background_layer->addChild(engine->get_node());
        sprites[i]->set_position(float(k_dots_wide) / 2.0f, float(k_dots_high) / 2.0f);
        sprites[i]->set_scale(content_scale);
    }
    apply_scale();
    update();
}

OVERLAY_DOT_MATRIX_DISPLAY::~OVERLAY_DOT_MATRIX_DISPLAY() {
    for (auto& sprite : sprites) sprite.reset();
    if (background_layer != nullptr) {
        background_layer->removeFromParentAndCleanup(true);
        background_layer->release();
    }
    if (program != nullptr) program->release();
}

void OVERLAY_DOT_MATRIX_DISPLAY::scale_step(float s, int* n_out, float* drawn, float* centre, float* radius) {
    // For example, s 3.2 gives n 3 and a drawn scale of 3, with centre and radius 1/3. s 7.4 gives
    // n 7, a drawn scale of 7.4, centre 0.5 and radius 0.475. s 0.3 gives n 0, which becomes 1 at
    // scale 1.
    int n = round_to_int(s);
    float sx;
    if (n < 1) {
        n = 1;
        sx = 1.0f;
    } else if (n <= 5) {
        sx = float(n);
    } else {
        sx = s;
    }
    *n_out = n;
    *drawn = sx;
    if (n >= 2 && n <= 5) {
        *centre = *radius = float(n - 1) / float(n) * 0.5f;
    } else {
        *centre = 0.5f;
        *radius = 0.475f;
    }
}

void OVERLAY_DOT_MATRIX_DISPLAY::apply_scale() {
    int n;
    float sx, centre, radius;
    scale_step(scale, &n, &sx, &centre, &radius);
    float sy = y_scale_multiplier * sx;
    // A flip negates only y. set_position_within takes the absolute value, so placement is
    // unaffected.
    if (flipped) sy = -sy;
    background_layer->setScaleX(sx);
    background_layer->setScaleY(sy);
    if (program != nullptr) {
        program->use();
        program->setUniformLocationWith1f(dot_centre_location, centre);
        program->setUniformLocationWith1f(dot_radius_location, radius);
    }
}

void OVERLAY_DOT_MATRIX_DISPLAY::set_scale(float s) {
    scale = s;
    y_scale_multiplier = 1.0f;
    apply_scale();
}

void OVERLAY_DOT_MATRIX_DISPLAY::set_scale_xy(float s, float y_multiplier) {
    scale = s;
    y_scale_multiplier = y_multiplier;
    apply_scale();
}

void OVERLAY_DOT_MATRIX_DISPLAY::set_flipped(bool flip) {
    flipped = flip;
    apply_scale();
}

void OVERLAY_DOT_MATRIX_DISPLAY::set_position(float px, float py) {
    float width = float(get_display_width()), height = float(get_display_height());
    // With the screen rotated, the display's width and height trade places.
    if (presentation_frame_settings().screen_rotation != GAME_CONFIG::SCREEN_ROTATION_NONE) std::swap(width, height);
    set_position_within(px, py, 0.0f, 0.0f, width, height);
}

void OVERLAY_DOT_MATRIX_DISPLAY::set_position_within(float px, float py, float left, float bottom, float width,
                                                     float height) {
    px = px > 0.0f ? (px < 1.0f ? px : 1.0f) : 0.0f;  // NaN reads 0
    py = py > 0.0f ? (py < 1.0f ? py : 1.0f) : 0.0f;
    const CCSize size = background_layer->getContentSize();
    const float x_scale = background_layer->getScaleX(), y_scale = std::fabs(background_layer->getScaleY());
    const float hw = size.width * x_scale / 2.0f, hh = size.height * y_scale / 2.0f;
    // The position is the layer's centre. px 0 puts it hw inside the left edge and px 1 hw inside
    // the right. For example, width 800 and hw 192 at px 0.5 give 96 + 304 = 400.
    const VECTOR2D position(left + hw * (1.0f - px) + px * (width - hw), bottom + hh * (1.0f - py) + py * (height - hh));
    VECTOR2D snapped;
    snap_to_pixel_grid(&snapped, position, unsigned(size.width * x_scale), unsigned(size.height * y_scale));
    background_layer->setPosition(CCPoint(snapped.x, snapped.y));
}

void OVERLAY_DOT_MATRIX_DISPLAY::update() {
    SPRITE_DOT_MATRIX_DISPLAY::update();
    for (int i = 0; i < 3; ++i) {
        if (sprites[i] == nullptr) continue;
        if (i == current_texture) {
            sprites[i]->show();
        } else {
            sprites[i]->hide();
        }
    }
    const PRESENTATION_FRAME_SETTINGS& settings = presentation_frame_settings();
    const float opacity = settings.dot_matrix_opacity;
    // Opacity from 0 to 1 becomes a byte, truncated, so 0.5 gives 127.
    background_layer->setOpacity(static_cast<GLubyte>(int(opacity * 255.0f)));
    bool shown = enabled;
    // In mode 1 the overlay shows only while dmd_overlay_wanted is nonzero, and only if it is
    // enabled as well.
    if (shown && settings.dot_matrix_mode == 1) shown = dmd_overlay_wanted() != 0;
    background_layer->setVisible(shown);
}

void dot_matrix_display_build_programs_ahead() {
    // Which one the renderer uses depends on the view and the monitors: both are cheap.
    program_cache_build_ahead(texture_shader_program_sources(k_overlay_fragment));
    program_cache_build_ahead(texture_shader_program_sources(k_mask_fragment));
}
