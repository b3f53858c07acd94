/*
 * Builds one texture holding the playfield's light for the table renderer, in one of two modes
 * fixed by init. In copy mode a node added to the sprite manager copies the middle slice of the
 * engine's render target into that texture whenever it draws. Otherwise light pictures are loaded,
 * and each frame collect_lights lists every picture with a positive intensity; draw_lights sums
 * them four per pass, with additive blending, into the render texture. Ambient and GI come either
 * as two whole pictures or as a grid of combination pictures, one per ambient and GI level pair,
 * loaded an ambient level at a time. update must run once per frame so the chosen combination
 * stays current even when nothing is redrawn.
 */
#include "game/presentation/playfield_lights_texture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/files/CCFileUtils.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/settings/game_config.h"
#include "game/machine/render_export.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/lit_crop.h"
#include "game/presentation/program_cache.h"
#include "game/presentation/sheet_loader.h"
#include "game/presentation/slider_controls.h"
#include "game/presentation/table_view_rules.h"

using namespace q2d;

namespace {

// The sprite manager layer the copying node is added to in copy mode.
constexpr int k_copier_layer = 12;
// Must match the four samplers, four mappings and the vec4 of intensities in the fragment program;
// changing it alone would read past those.
constexpr int k_textures_per_pass = 4;
// Without any picture to size it by, the texture is this high.
constexpr float k_fallback_height = 256.0f;

// Positions go through CC_MVPMatrix, which setUniformsForBuiltins fills in draw_lights; texture
// coordinates pass through unchanged.
const char* const k_composer_vertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    gl_Position = CC_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The multi-texture batch sprites' rule: weighted sums, of squares outside the linear modes.
// Each picture's mapping (scale in xy, offset in zw) takes the whole picture's coordinates to its own.
const char* const k_composer_fragment = R"(
varying vec2 v_texCoord;
uniform vec4 u_intensities;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform vec4 u_mapping0;
uniform vec4 u_mapping1;
uniform vec4 u_mapping2;
uniform vec4 u_mapping3;
void main()
{
    vec3 t0 = texture2D(u_texture0, v_texCoord * u_mapping0.xy + u_mapping0.zw).rgb;
    vec3 t1 = texture2D(u_texture1, v_texCoord * u_mapping1.xy + u_mapping1.zw).rgb;
    vec3 t2 = texture2D(u_texture2, v_texCoord * u_mapping2.xy + u_mapping2.zw).rgb;
    vec3 t3 = texture2D(u_texture3, v_texCoord * u_mapping3.xy + u_mapping3.zw).rgb;
    vec4 i = u_intensities;
#if COLOUR_IS_LINEAR
    vec3 colour = t0 * i.x + t1 * i.y + t2 * i.z + t3 * i.w;
#else
    vec3 colour = sqrt(t0 * t0 * i.x + t1 * t1 * i.y + t2 * t2 * i.z + t3 * t3 * i.w);
#endif
    gl_FragColor = vec4(colour, 1.0);
}
)";

// The header picks float precision on GL ES and sets COLOUR_IS_LINEAR from the screen mode. For a
// texel of 0.6 at intensity 0.5, the linear sum gives 0.3 and the sum of squares gives sqrt(0.36 *
// 0.5), about 0.42.
PROGRAM_SOURCES composer_sources() {
    const bool linear = GAME_CONFIG::is_linear_screen_mode(GAME_CONFIG::get_graphics_screen_mode());
    const std::string header =
        std::string("#ifdef GL_ES\nprecision mediump float;\n#endif\n#define COLOUR_IS_LINEAR ") +
        (linear ? "1" : "0") + "\n";
    // These bind the attribute names to the slots that draw_lights feeds with VertexAttribPointer.
    return PROGRAM_SOURCES{header + k_composer_vertex,
                           header + k_composer_fragment,
                           {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
                            {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords}}};
}

// On failure this returns null; composer then stays null, which makes collect_lights and
// draw_lights return early.
CCGLProgram* build_composer() {
    CCGLProgram* program = program_cache_take(composer_sources());
    if (program == nullptr) {
        CCLog("Playfield lights: the composing program failed to build");
        return nullptr;
    }
    // The program must be in use before its sampler uniforms are set. Samplers 0 to 3 are tied to
    // texture units 0 to 3, as ccGLBindTexture2DN binds them in draw_lights.
    program->use();
    const char* const samplers[4] = {"u_texture0", "u_texture1", "u_texture2", "u_texture3"};
    for (int i = 0; i < 4; ++i) program->setUniformLocationWith1i(program->getUniformLocationForName(samplers[i]), i);
    return program;
}

// A picture retained with linear filtering, or null (logged by the cache) when it cannot be loaded.
CCTexture2D* load_image(const std::string& name) {
    const STRING file = GAME_CONFIG::texture_file_name(name.c_str());
    // Through the sheet loader: a picture read ahead is not read again.
    CCTexture2D* texture = sheet_loader_sheet(file.c_str(), nullptr, 0);
    if (texture == nullptr) {
        CCLog("Playfield lights: \"%s\" could not be loaded; its light is left out", file.c_str());
        return nullptr;
    }
    // This retain is what release_image drops in the destructor.
    texture->retain();
    texture->setAntiAliasTexParameters();
    return texture;
}

// A light's picture cut to the patch it lights, read here rather than ahead (whole, it would be
// uploaded whole); the whole picture when it cannot be cut.
PLAYFIELD_LIGHTS_TEXTURE::IMAGE load_lit_patch(const char* base) {
    PLAYFIELD_LIGHTS_TEXTURE::IMAGE image;
    // A null base gives an image with no texture, which collect_lights skips and
    // get_loaded_image_count does not count.
    if (base == nullptr) return image;
    const std::string name = std::string(base) + "000000";
    const STRING file = GAME_CONFIG::texture_file_name(name.c_str());
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    const std::string path = files->fullPathForFilename(file.c_str());
    unsigned long size = 0;
    // With no path found nothing is read, so the whole picture is tried instead. The file buffer
    // is freed right after cropping; the cut picture lives on in crop.file.
    unsigned char* data = path.empty() ? nullptr : files->getFileData(path.c_str(), "rb", &size);
    LIT_CROP crop;
    const bool cut = data != nullptr && lit_crop_pvr(data, size, &crop);
    delete[] data;
    // When the file is not a picture lit_crop_pvr can cut, the whole picture is used, keeping the
    // image's default mapping.
    if (!cut) {
        image.texture = load_image(name);
        return image;
    }
    auto* texture = new CCTexture2D();
    // new leaves one reference, so this release frees the texture; the returned image has no
    // texture.
    if (!texture->initWithPVRData(crop.file.data(), long(crop.file.size()))) {
        texture->release();
        CCLog("Playfield lights: \"%s\" could not be loaded; its light is left out", file.c_str());
        return image;
    }
    texture->setAntiAliasTexParameters();
    // Outside its patch a light's picture is black, as the clamped edge texel is.
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    image.texture = texture;
    // The scale and offset feed the fragment program's mapping, taking whole-picture coordinates
    // onto the patch.
    crop.mapping(image.scale, image.offset);
    return image;
}

// The pictures of groups 0 and 1 are loaded uncut so that all of them can be sampled.
PLAYFIELD_LIGHTS_TEXTURE::IMAGE load_whole(const char* base) {
    PLAYFIELD_LIGHTS_TEXTURE::IMAGE image;
    if (base != nullptr) image.texture = load_image(std::string(base) + "000000");
    return image;
}

// Ambient level 2 with GI level 5 gives "playfield/ambient_gi_2-000005"; snprintf cuts longer
// names at 63 characters.
std::string combination_name(unsigned ambient_level, unsigned gi_level) {
    char name[64];
    std::snprintf(name, sizeof name, "playfield/ambient_gi_%u-%06u", ambient_level, gi_level);
    return name;
}

// The whole pictures init loads, by name, in its order (the lights' patches it reads itself; of
// the combinations, those of the ambient level the sliders give).
template <typename VISIT>
void for_each_picture(unsigned ambient_levels, unsigned gi_levels, VISIT visit) {
    const auto numbered = [&](const char* base) {
        if (base != nullptr) visit(std::string(base) + "000000");
    };
    // Without combinations only the two whole pictures of groups 0 and 1 are prefetched; patches
    // are read directly by load_lit_patch.
    if (ambient_levels == 0) {
        numbered(playfield_light_base_name(LIGHT_KIND_MISC, 0));
        numbered(playfield_light_base_name(LIGHT_KIND_MISC, 1));
        return;
    }
    // Only the combinations of the level the slider gives are named; other levels are loaded
    // later, by load_combination_level, when the light reaches them.
    const unsigned level = light_level_index(slider_controls_ambient_intensity(), ambient_levels, true);
    for (unsigned g = 0; g < gi_levels; ++g) visit(combination_name(level, g));
}

// The pointer is taken by reference and nulled, so a second release of the same slot does nothing.
void release_image(CCTexture2D*& texture) {
    if (texture != nullptr) texture->release();
    texture = nullptr;
}

void release_image(PLAYFIELD_LIGHTS_TEXTURE::IMAGE& image) { release_image(image.texture); }

// The mapping of a whole picture, for the passes' unused slots.
const PLAYFIELD_LIGHTS_TEXTURE::IMAGE k_whole_image;

}  // namespace

// Builds the program from the same sources that build_composer later takes; the screen mode is
// read each time composer_sources is called.
void playfield_lights_build_program_ahead() { program_cache_build_ahead(composer_sources()); }

// --- RENDER_TEXTURE_COPIER ----------------------------------------------------------------------

PLAYFIELD_LIGHTS_TEXTURE::RENDER_TEXTURE_COPIER* PLAYFIELD_LIGHTS_TEXTURE::RENDER_TEXTURE_COPIER::create(
    CCRenderTexture* source, CCRenderTexture* destination) {
    // The node is autoreleased like other engine nodes; init retains it once more to keep it.
    auto* node = new RENDER_TEXTURE_COPIER();
    node->init();
    // Both render textures are held until the destructor releases them.
    source->retain();
    destination->retain();
    node->source = source;
    node->destination = destination;
    node->autorelease();
    return node;
}

PLAYFIELD_LIGHTS_TEXTURE::RENDER_TEXTURE_COPIER::~RENDER_TEXTURE_COPIER() {
    if (source != nullptr) source->release();
    if (destination != nullptr) destination->release();
}

void PLAYFIELD_LIGHTS_TEXTURE::RENDER_TEXTURE_COPIER::draw() {
    const int source_width = int(source->getTexture()->getPixelsWide());
    const int width = int(destination->getTexture()->getPixelsWide());
    const int height = int(destination->getTexture()->getPixelsHigh());
    // This centres the copied slice; a source 2048 wide and a destination 1024 wide give x0 = 512,
    // copying columns 512 to 1536.
    const int x0 = (source_width - width) / 2;
    source->copy(destination, x0, 0, x0 + width, height, 0, height, width, 0);
}

// --- PLAYFIELD_LIGHTS_TEXTURE -------------------------------------------------------------------

void PLAYFIELD_LIGHTS_TEXTURE::prefetch(unsigned ambient_levels, unsigned gi_levels) {
    // The counts are cut down exactly as init cuts them, so the prefetch names the same pictures
    // init loads.
    if (gi_levels == 0) ambient_levels = 0;
    if (ambient_levels == 0) gi_levels = 0;
    for_each_picture(ambient_levels, gi_levels, [](const std::string& name) {
        sheet_loader_prefetch(GAME_CONFIG::texture_file_name(name.c_str()).c_str());
    });
}

// The result is not autoreleased: the caller owns it. A failed init deletes it and returns null.
PLAYFIELD_LIGHTS_TEXTURE* PLAYFIELD_LIGHTS_TEXTURE::create(unsigned ambient_levels, unsigned gi_levels) {
    auto* lights = new PLAYFIELD_LIGHTS_TEXTURE();
    if (!lights->init(ambient_levels, gi_levels)) {
        delete lights;
        return nullptr;
    }
    return lights;
}

bool PLAYFIELD_LIGHTS_TEXTURE::init(unsigned ambient_levels, unsigned gi_levels) {
    // Combination pictures need both counts.
    if (gi_levels == 0) ambient_levels = 0;
    if (ambient_levels == 0) gi_levels = 0;
    ambient_level_count = ambient_levels;
    gi_level_count = gi_levels;
    // In this mode, and in copy mode, no lamp, flasher or group 2 and 3 pictures are loaded, so
    // only the combinations or groups 0 and 1 can be listed.
    ambient_gi_only = GAME_CONFIG::get_graphics_ball_only_reflect_ambient_and_gi();
    copy_mode =
        GAME_CONFIG::get_graphics_playfield_texture_resolution() == GAME_CONFIG::PLAYFIELD_TEXTURE_RESOLUTION_HIGH;
    ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get();
    // Copy mode needs a render target; without one the lights are composed instead.
    if (copy_mode && (manager == nullptr || !manager->has_render_target())) {
        CCLog("Playfield lights: no render target to copy from; composing the lights instead");
        copy_mode = false;
    }

    // for_each_picture names the whole pictures, in this order, for the prefetch: keep the two alike.
    if (!ambient_gi_only && !copy_mode) {
        for (int n = 0; n < LAMP_COUNT; ++n)
            lamp_images[n] = load_lit_patch(playfield_light_base_name(LIGHT_KIND_LAMP, n));
        for (int n = 0; n < FLASHER_COUNT; ++n) {
            flasher_images[n] = load_lit_patch(playfield_light_base_name(LIGHT_KIND_FLASHER, n));
        }
    }
    // The ambient light and the GI are sampled whole by the balls too.
    if (ambient_level_count == 0) {
        // With combinations, the combination pictures stand in for these two (see
        // get_ambient_texture_name).
        group_images[0] = load_whole(playfield_light_base_name(LIGHT_KIND_MISC, 0));
        group_images[1] = load_whole(playfield_light_base_name(LIGHT_KIND_MISC, 1));
    }
    if (!ambient_gi_only && !copy_mode) {
        group_images[2] = load_lit_patch(playfield_light_base_name(LIGHT_KIND_MISC, 2));
        group_images[3] = load_lit_patch(playfield_light_base_name(LIGHT_KIND_MISC, 3));
    }
    // Each ambient level's pictures when the light first reaches it.
    combination_images.assign(std::size_t(ambient_level_count) * gi_level_count, nullptr);
    // A level is marked once tried, so pictures that fail to load are not read again every frame.
    combination_levels_tried.assign(ambient_level_count, false);
    // Dividing the chosen slot by gi_level_count gives its ambient level; slot 7 with 3 GI levels
    // is level 2.
    if (!combination_images.empty()) load_combination_level(unsigned(choose_combination()) / gi_level_count);

    const float aspect = playfield_lights_aspect(int(GAME_CONFIG::get_graphics_table_view()));
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    CCRenderTexture* texture = nullptr;
    // The height is in points (pixels divided by the content scale), and the width follows the
    // table view's aspect.
    if (copy_mode) {
        CCRenderTexture* source = manager->get_render_target();
        const float height = float(source->getTexture()->getPixelsHigh()) / scale;
        texture = CCRenderTexture::create(int(height * aspect), int(height), source->getTexture()->getPixelFormat());
    } else {
        CCTexture2D* reference = group_images[0].texture;
        // This keeps group 0's picture if loaded, otherwise the first loaded combination.
        for (CCTexture2D* image : combination_images) reference = reference != nullptr ? reference : image;
        float w0 = k_fallback_height * aspect, h0 = k_fallback_height;
        if (reference != nullptr) {
            w0 = reference->getContentSize().width;
            h0 = reference->getContentSize().height;
        }
        // For a 1024 by 512 picture: aspect 0.5 gives 256 by 512 and an extent of 0.25 by 1;
        // aspect 4 gives 1024 by 256 and an extent of 1 by 0.5. The texture covers the pictures'
        // lower left part up to the extent.
        const float w = aspect < 1.0f ? h0 * aspect : w0;
        const float h = aspect < 1.0f ? h0 : w0 / aspect;
        extent[0] = w / w0;
        extent[1] = h / h0;
        texture = CCRenderTexture::create(int(w), int(h),
                                          CCTexture2DPixelFormat(GAME_CONFIG::render_target_pixel_format(true)));
        composer.set(build_composer());
    }
    // create then deletes this object; images already loaded are released by the destructor.
    if (texture == nullptr) {
        CCLog("Playfield lights: no lights texture could be made");
        return false;
    }
    // create returns an autoreleased texture, so this retain keeps it past the current frame.
    texture->retain();
    lights_texture.set(texture);
    texture->getTexture()->setAntiAliasTexParameters();
    if (copy_mode) {
        RENDER_TEXTURE_COPIER* node = RENDER_TEXTURE_COPIER::create(manager->get_render_target(), texture);
        // Retained here besides the sprite manager's hold, and removed from the manager in the
        // destructor.
        node->retain();
        copier.set(node);
        manager->add_sprite_node(node, k_copier_layer);
    }
    // The most entries collect_lights can push: one combination, every group, lamp and flasher.
    // With this capacity neither list grows later.
    pending.reserve(1 + GROUP_COUNT + LAMP_COUNT + FLASHER_COUNT);
    drawn.reserve(pending.capacity());
    // Drawing once here gives the texture content before the first update.
    collect_lights();
    draw_lights();
    return true;
}

PLAYFIELD_LIGHTS_TEXTURE::~PLAYFIELD_LIGHTS_TEXTURE() {
    if (copier.get() != nullptr) ENGINE_SPRITE_MANAGER::remove_node(copier.get());
    for (IMAGE& image : lamp_images) release_image(image);
    for (IMAGE& image : flasher_images) release_image(image);
    for (IMAGE& image : group_images) release_image(image);
    for (CCTexture2D*& image : combination_images) release_image(image);
}

// Out-of-range levels are ignored. The tried flag is set before loading, so pictures that fail
// stay null and are not retried.
void PLAYFIELD_LIGHTS_TEXTURE::load_combination_level(unsigned level) {
    if (level >= combination_levels_tried.size() || combination_levels_tried[level]) return;
    combination_levels_tried[level] = true;
    for (unsigned g = 0; g < gi_level_count; ++g)
        combination_images[std::size_t(level) * gi_level_count + g] = load_image(combination_name(level, g));
}

// The slot comes from group 0's and group 1's intensities and both level counts.
int PLAYFIELD_LIGHTS_TEXTURE::choose_combination() const {
    return int(ambient_gi_combination(light_group_intensity(0), light_group_intensity(1), ambient_level_count,
                                      gi_level_count));
}

void PLAYFIELD_LIGHTS_TEXTURE::update(bool wanted) {
    // Collection runs even when no drawing is wanted, keeping current_combination and the loaded
    // levels current for get_ambient_texture_name.
    collect_lights();
    if (!wanted || copy_mode) return;
    // Pictures are compared by texture name and exact intensity, so any change in any intensity
    // redraws; an unchanged list keeps the last texture.
    const bool same = drawn_valid && drawn.size() == pending.size() &&
                      std::equal(drawn.begin(), drawn.end(), pending.begin(), [](const WEIGHTED& a, const WEIGHTED& b) {
                          return a.name == b.name && a.intensity == b.intensity;
                      });
    if (!same) draw_lights();
}

void PLAYFIELD_LIGHTS_TEXTURE::collect_lights() {
    if (!combination_images.empty()) {
        current_combination = choose_combination();
        load_combination_level(unsigned(current_combination) / gi_level_count);
    }
    pending.clear();
    // In copy mode the combination is still chosen above, but nothing is listed.
    if (copy_mode || composer.get() == nullptr) return;
    if (!combination_images.empty()) {
        CCTexture2D* image = combination_images[std::size_t(current_combination)];
        // The combination always goes first at full intensity, with the whole-picture mapping.
        if (image != nullptr) pending.push_back({image->getName(), 1.0f, &k_whole_image});
    }
    for (int n = 0; n < GROUP_COUNT; ++n) {
        const float intensity = light_group_intensity(n);
        // Only lights with a positive intensity are listed, so an all-dark table lists nothing and
        // draw_lights only clears.
        if (group_images[n].texture != nullptr && intensity > 0.0f)
            pending.push_back({group_images[n].texture->getName(), intensity, &group_images[n]});
    }
    for (int n = 0; n < LAMP_COUNT; ++n) {
        if (lamp_images[n].texture == nullptr) continue;
        const float intensity = lamp_intensity(n);
        if (intensity > 0.0f) pending.push_back({lamp_images[n].texture->getName(), intensity, &lamp_images[n]});
    }
    for (int n = 0; n < FLASHER_COUNT; ++n) {
        if (flasher_images[n].texture == nullptr) continue;
        const float intensity = flasher_intensity(n);
        if (intensity > 0.0f) pending.push_back({flasher_images[n].texture->getName(), intensity, &flasher_images[n]});
    }
}

void PLAYFIELD_LIGHTS_TEXTURE::draw_lights() {
    if (copy_mode || composer.get() == nullptr) return;
    // The drawn list is copied before drawing, so update compares against exactly what was summed.
    drawn.assign(pending.begin(), pending.end());
    drawn_valid = true;

    CCRenderTexture* target = lights_texture.get();
    // Cleared to transparent black; with GL_ONE, GL_ONE blending each pass adds onto the earlier
    // ones.
    target->beginWithClear(0, 0, 0, 0);
    const CCSize size = target->getTexture()->getContentSize();
    const float w = size.width, h = size.height;
    // While the texture is the target, points map onto its pixels (times the content scale).
    const float positions[8] = {0, 0, 0, h, w, h, w, 0};
    // Texture coordinates reach only the extent set in init, so the quad samples just that part of
    // each picture.
    const float coordinates[8] = {0, 0, 0, extent[1], extent[0], extent[1], extent[0], 0};
    static const unsigned short indices[6] = {0, 1, 2, 0, 2, 3};
    CCGLProgram* program = composer.get();
    program->use();
    program->setUniformsForBuiltins();
    // Uniform locations are looked up once; -1 marks them not yet read.
    if (composer_intensities == -1) {
        composer_intensities = program->getUniformLocationForName("u_intensities");
        const char* const mappings[4] = {"u_mapping0", "u_mapping1", "u_mapping2", "u_mapping3"};
        for (int t = 0; t < 4; ++t) composer_mappings[t] = program->getUniformLocationForName(mappings[t]);
    }
    // With no buffers bound, the attribute pointers and indices below are read from these local
    // arrays.
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, positions);
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    ccGLBlendFunc(GL_ONE, GL_ONE);
    // Nine pictures take three passes of 4, 4 and 1 pictures.
    for (std::size_t first = 0; first < pending.size(); first += k_textures_per_pass) {
        float intensities[4] = {0, 0, 0, 0};
        for (int t = 0; t < k_textures_per_pass; ++t) {
            const std::size_t i = first + std::size_t(t);
            const bool used = i < pending.size();
            // Unused slots bind the pass's first picture with intensity 0, so every sampler has a
            // texture yet adds nothing.
            const WEIGHTED& picture = pending[used ? i : first];
            ccGLBindTexture2DN(unsigned(t), picture.name);
            intensities[t] = used ? picture.intensity : 0.0f;
            program->setUniformLocationWith4f(composer_mappings[t], picture.image->scale[0], picture.image->scale[1],
                                              picture.image->offset[0], picture.image->offset[1]);
        }
        program->setUniformLocationWith4f(composer_intensities, intensities[0], intensities[1], intensities[2],
                                          intensities[3]);
        ccGL().DrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);
        ++g_uNumberOfDraws;
        ++draw_count;
    }
    target->end();
}

// Zero when no lights texture was made.
unsigned int PLAYFIELD_LIGHTS_TEXTURE::get_texture_name() const {
    return lights_texture.get() != nullptr ? lights_texture.get()->getTexture()->getName() : 0;
}

float PLAYFIELD_LIGHTS_TEXTURE::get_aspect() const {
    if (lights_texture.get() == nullptr) return 1.0f;
    CCTexture2D* texture = lights_texture.get()->getTexture();
    return float(texture->getPixelsWide()) / float(texture->getPixelsHigh());
}

unsigned int PLAYFIELD_LIGHTS_TEXTURE::get_ambient_texture_name() const {
    if (!combination_images.empty()) {
        // The index is clamped to slot 0 when current_combination is outside the combinations.
        const int index = current_combination < int(combination_images.size()) ? current_combination : 0;
        CCTexture2D* image = combination_images[std::size_t(index)];
        return image != nullptr ? image->getName() : 0;
    }
    return group_images[0].texture != nullptr ? group_images[0].texture->getName() : 0;
}

unsigned int PLAYFIELD_LIGHTS_TEXTURE::get_gi_texture_name() const {
    // With combinations one picture carries both ambient and GI, so the same name is returned.
    if (!combination_images.empty()) return get_ambient_texture_name();
    return group_images[1].texture != nullptr ? group_images[1].texture->getName() : 0;
}

// Combination levels not yet reached hold null slots and add nothing to the count.
int PLAYFIELD_LIGHTS_TEXTURE::get_loaded_image_count() const {
    int count = 0;
    for (const IMAGE& image : lamp_images) count += image.texture != nullptr;
    for (const IMAGE& image : flasher_images) count += image.texture != nullptr;
    for (const IMAGE& image : group_images) count += image.texture != nullptr;
    for (CCTexture2D* image : combination_images) count += image != nullptr;
    return count;
}
