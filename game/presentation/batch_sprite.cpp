/*
 * Builds and draws batched sprite nodes. Each node packs every frame of its sprites from the
 * sprite database into one vertex buffer of 12-byte vertices and one index buffer. Single-sprite
 * kinds draw one frame's index range; multi-sprite kinds repack the visible current frames into
 * the index buffer when marked dirty and draw them in one call. Each of the four node kinds shares
 * one shader program among all its nodes, and the multi-texture kinds blend up to four textures
 * per sprite per pass, adding passes for longer lists. report_changes compares a per-sprite hash
 * of what is drawn against the previous call to mark screen damage.
 */
#include "game/presentation/batch_sprite.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/base/CCConfiguration.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/app/settings/game_config.h"
#include "game/presentation/engine_sprite_manager.h"
#include "game/presentation/program_cache.h"

using namespace q2d;

namespace {

// Each vertex is five 16-bit words (x, y, u, v, sprite index), 10 bytes written into a 12-byte
// stride; bind_layout reads the position at offset 0, the texture coordinates at 4 and the sprite
// index at 8.
constexpr unsigned k_vertex_size = 12;
// Attribute slot for a_sprite_index: program_sources binds the name to it and bind_layout feeds
// it, so the two have to agree.
constexpr unsigned k_sprite_index_attribute = 3;

// One kind's program: made by its first node, released by the node holding the last reference.
struct SHARED_PROGRAM {
    // Null until the first acquire, and null again once the last holder has released it.
    CCGLProgram* program = nullptr;
    // Filled by the build callback; only the multi-sprite multi-texture build writes it, the other
    // kinds leave it at 0.
    int max_sprites = 0;

    // The first caller builds, and the build's result counts as that caller's reference with no
    // extra retain; each later caller adds one. A failed build leaves program null, so the next
    // node to acquire tries again.
    template <typename BUILD>
    CCGLProgram* acquire(BUILD build) {
        if (program == nullptr) {
            program = build(&max_sprites);
        } else {
            program->retain();
        }
        return program;
    }
    // The count is read before releasing because the object may be gone afterwards; clearing the
    // pointer on the last reference makes the next acquire rebuild instead of retaining a freed
    // program.
    void release() {
        if (program == nullptr) return;
        if (program->retainCount() == 1) {
            program->release();
            program = nullptr;
        } else {
            program->release();
        }
    }
};

// One per kind at namespace scope, so all nodes of a kind share a program;
// batch_sprites_build_programs_ahead skips any kind whose program already exists here.
SHARED_PROGRAM s_batch_program;
SHARED_PROGRAM s_multi_sprite_program;
SHARED_PROGRAM s_multi_sprite_multi_texture_program;
SHARED_PROGRAM s_multi_texture_program;

// Prepended to both stages by program_sources. On GL ES, floats default to medium precision while
// texture coordinates get high precision where the fragment stage offers it.
// VERTEX_PRE_SCALE_FACTOR halves positions in every vertex stage because build_buffers stores them
// in half units.
const char* const k_precision = R"(
#ifdef GL_ES
precision mediump float;
#ifdef GL_FRAGMENT_PRECISION_HIGH
#define TEXCOORD_PRECISION highp
#else
#define TEXCOORD_PRECISION mediump
#endif
#else
#define TEXCOORD_PRECISION
#endif
#define VERTEX_PRE_SCALE_FACTOR 2.0
)";

// One colour for the whole draw: BATCH_SPRITE::draw sets u_src_colour to the sprite's intensity as
// grey with alpha 1.
const char* const k_batch_vertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform vec4 u_src_colour;
varying vec4 v_colour;
varying TEXCOORD_PRECISION vec2 v_texCoord;
void main()
{
    vec4 position = a_position;
    position.xy /= VERTEX_PRE_SCALE_FACTOR;
    gl_Position = CC_MVPMatrix * position;
    v_colour = u_src_colour;
    v_texCoord = a_texCoord;
}
)";

// Colour per sprite: the vertex's sprite index picks from u_sprite_colour. The index is an
// unnormalised whole number, so plain int() truncation selects the right entry.
const char* const k_multi_sprite_vertex = R"(
#define MAX_NUM_SPRITES 100
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute float a_sprite_index;
uniform vec4 u_sprite_colour[MAX_NUM_SPRITES];
varying vec4 v_colour;
varying TEXCOORD_PRECISION vec2 v_texCoord;
void main()
{
    vec4 position = a_position;
    position.xy /= VERTEX_PRE_SCALE_FACTOR;
    gl_Position = CC_MVPMatrix * position;
    v_colour = u_sprite_colour[int(a_sprite_index)];
    v_texCoord = a_texCoord;
}
)";

// Texture colour times the vertex stage's colour; under additive blending an intensity of 0 adds
// nothing.
const char* const k_tinted_fragment = R"(
varying vec4 v_colour;
varying TEXCOORD_PRECISION vec2 v_texCoord;
uniform sampler2D u_texture;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_colour;
}
)";

// Passes the sprite index on so the fragment stage can pick that sprite's four textures.
const char* const k_multi_sprite_multi_texture_vertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute float a_sprite_index;
varying float v_sprite_index;
varying TEXCOORD_PRECISION vec2 v_texCoord;
void main()
{
    vec4 position = a_position;
    position.xy /= VERTEX_PRE_SCALE_FACTOR;
    gl_Position = CC_MVPMatrix * position;
    v_sprite_index = a_sprite_index;
    v_texCoord = a_texCoord;
}
)";

// Used by MULTI_TEXTURE_BATCH_SPRITE, whose single sprite needs neither an index nor a colour.
const char* const k_plain_vertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying TEXCOORD_PRECISION vec2 v_texCoord;
void main()
{
    vec4 position = a_position;
    position.xy /= VERTEX_PRE_SCALE_FACTOR;
    gl_Position = CC_MVPMatrix * position;
    v_texCoord = a_texCoord;
}
)";

// The four textures' colours weighted by their intensities: summed in a linear screen mode,
// summed as squares (an approximate linearisation) otherwise.
const char* const k_blend_function = R"(
vec3 blend_colours(vec3 t0, vec3 t1, vec3 t2, vec3 t3, vec4 i)
{
#if COLOUR_IS_LINEAR
    return t0 * i.x + t1 * i.y + t2 * i.z + t3 * i.w;
#else
    return sqrt(t0 * t0 * i.x + t1 * t1 * i.y + t2 * t2 * i.z + t3 * t3 * i.w);
#endif
}
)";

// Each sprite owns four consecutive sampler and intensity slots, so sprite 1 reads slots 4 to 7;
// the 0.5 keeps an interpolated index from rounding down. Where variable array indices are
// forbidden, first is fixed at 0 and only one sprite can be served, which is why
// build_multi_sprite_multi_texture_program then sets max_sprites to 1. Alpha comes from the first
// texture alone.
const char* const k_multi_sprite_multi_texture_fragment = R"(
#define MAX_TEXTURES 8
#define NUM_TEXTURES_PER_SPRITE 4
varying float v_sprite_index;
varying TEXCOORD_PRECISION vec2 v_texCoord;
uniform float u_intensities[MAX_TEXTURES];
uniform sampler2D u_textures[MAX_TEXTURES];
void main()
{
#if ARRAY_INDEX_MUST_BE_CONSTANT
    const int first = 0;
#else
    int first = int(v_sprite_index + 0.5) * NUM_TEXTURES_PER_SPRITE;
#endif
    vec4 t0 = texture2D(u_textures[first], v_texCoord);
    vec4 t1 = texture2D(u_textures[first + 1], v_texCoord);
    vec4 t2 = texture2D(u_textures[first + 2], v_texCoord);
    vec4 t3 = texture2D(u_textures[first + 3], v_texCoord);
    vec4 i = vec4(u_intensities[first], u_intensities[first + 1], u_intensities[first + 2],
                  u_intensities[first + 3]);
    gl_FragColor = vec4(blend_colours(t0.rgb, t1.rgb, t2.rgb, t3.rgb, i), t0.a);
}
)";

// The same blend for a single sprite, with its four textures in separate samplers and their
// intensities packed in one vec4.
const char* const k_multi_texture_fragment = R"(
varying TEXCOORD_PRECISION vec2 v_texCoord;
uniform vec4 u_intensities;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
void main()
{
    vec4 t0 = texture2D(u_texture0, v_texCoord);
    vec4 t1 = texture2D(u_texture1, v_texCoord);
    vec4 t2 = texture2D(u_texture2, v_texCoord);
    vec4 t3 = texture2D(u_texture3, v_texCoord);
    gl_FragColor = vec4(blend_colours(t0.rgb, t1.rgb, t2.rgb, t3.rgb, u_intensities), t0.a);
}
)";

// Chosen from the graphics screen mode current when a source text is assembled.
std::string colour_define() {
    const bool linear = GAME_CONFIG::is_linear_screen_mode(GAME_CONFIG::get_graphics_screen_mode());
    return std::string("#define COLOUR_IS_LINEAR ") + (linear ? "1" : "0") + "\n";
}

// Both stages get the precision prelude; position and texture coordinates go to the engine's
// standard attribute slots, and a_sprite_index to slot 3 only for shaders that declare it.
PROGRAM_SOURCES program_sources(const std::string& vertex, const std::string& fragment, bool sprite_index) {
    PROGRAM_SOURCES sources{std::string(k_precision) + vertex,
                            std::string(k_precision) + fragment,
                            {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
                             {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords}}};
    if (sprite_index) sources.attributes.emplace_back("a_sprite_index", k_sprite_index_attribute);
    return sources;
}

// Compiled and linked with the batch attributes (or made ahead), or null (logged).
CCGLProgram* build_program(const std::string& vertex, const std::string& fragment, bool sprite_index,
                           bool log_failure = true) {
    // log_failure is false only for the first, variable-index attempt, whose failure is followed
    // by a fallback build.
    CCGLProgram* program = program_cache_take(program_sources(vertex, fragment, sprite_index));
    if (program == nullptr && log_failure) CCLog("Batch sprites: a shader program failed to build");
    return program;
}

// Sampler i is pointed at texture unit i in the order of names. use() comes first because uniform
// writes go to the program in use. A null program, from a failed build, is skipped.
void set_samplers(CCGLProgram* program, const char* const* names, int count) {
    if (program == nullptr) return;
    program->use();
    for (int i = 0; i < count; ++i) program->setUniformLocationWith1i(program->getUniformLocationForName(names[i]), i);
}

// Only when ccPVRGetsRGB() reports nonzero and the configuration supports sRGB write control;
// begin_srgb_writes and end_srgb_writes both ask it, so each enable is paired with a restore.
bool srgb_writes_wanted() {
    return ccPVRGetsRGB() != 0 && CCConfiguration::sharedConfiguration()->supportssRGBWriteControl();
}

// Worked: value 5 with multiple 4 gives (5 + 3) / 4 * 4 = 8; a value of 0 stays 0, so an empty
// texture list needs no passes.
int round_up_to_multiple(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

// With an index buffer bound, DrawElements takes a byte offset in place of a pointer: first index
// 30 becomes byte 60.
const void* index_offset(std::uint32_t first_index) {
    return reinterpret_cast<const void*>(std::uintptr_t(first_index) * sizeof(unsigned short));
}

}  // namespace

// --- BATCH_SPRITE_BASE ----------------------------------------------------------------------------

BATCH_SPRITE_BASE::BATCH_SPRITE_BASE(int sprite_number, const std::string& suffix, bool multi)
    : multi_sprite(multi) {
    // Set up before any early return, so a -1 or unknown sprite number still yields a node, one
    // with no sprites and no buffers.
    init();
    // -1 is how the multi-sprite kinds skip building here; they collect sprites with add_sprite
    // and call build later.
    if (sprite_number == -1) return;
    if (sprite_database_get_sprite_info(sprite_number) == nullptr) {
        CCLog("Batch sprites: no sprite %d in the database", sprite_number);
        return;
    }
    build_buffers({PENDING{sprite_number, suffix}});
}

BATCH_SPRITE_BASE::~BATCH_SPRITE_BASE() {
    // Done first, because sheet_arrived writes into textures, which is torn down below.
    sheet_loader_forget(this);
    // Slots for sheets that never arrived are still null and are skipped.
    for (CCTexture2D* texture : textures) {
        if (texture != nullptr) texture->release();
    }
    if (vertex_buffer != 0) ccGL().DeleteBuffers(1, &vertex_buffer);
    if (index_buffer != 0) ccGL().DeleteBuffers(1, &index_buffer);
}

// Appends one slot per sheet of the sprite and records where the run starts, so texture_for finds
// sheet s at first_texture + s. A slot stays null for a nameless sheet or a failed load, and a
// load the loader delivers later is filled through sheet_arrived. Each texture held is retained
// once by this node.
void BATCH_SPRITE_BASE::load_textures(SPRITE& sprite, const std::string& suffix) {
    sprite.first_texture = int(textures.size());
    sprite.texture_count = sprite.info->get_sheet_count();
    for (int s = 0; s < sprite.texture_count; ++s) {
        const std::uint32_t sheet = sprite.info->get_sheet(s);
        const char* base = sprite_database_get_spritesheet_filename(sheet);
        CCTexture2D* texture = nullptr;
        if (base == nullptr) {
            CCLog("Batch sprites: sheet %u has no name", unsigned(sheet));
        } else {
            const std::string name = std::string(base) + suffix + ".pvr";
            // The slot number passed is the index this texture will take, so a later delivery can
            // be matched back to it.
            texture = sheet_loader_sheet(name, this, int(textures.size()));
            if (texture == nullptr && !sheet_loader_deferring())
                CCLog("Batch sprites: the sheet \"%s\" could not be loaded", name.c_str());
        }
        if (texture != nullptr) {
            texture->retain();
            texture->setAntiAliasTexParameters();
        }
        textures.push_back(texture);
    }
}

// Fills a slot only if it exists and is still empty, so a late or repeated delivery never
// replaces, or adds a second retain on, a texture already held.
void BATCH_SPRITE_BASE::sheet_arrived(int slot, CCTexture2D* texture) {
    if (slot < 0 || slot >= int(textures.size()) || textures[std::size_t(slot)] != nullptr) return;
    if (texture == nullptr) return;  // logged by the loader
    texture->retain();
    texture->setAntiAliasTexParameters();
    textures[std::size_t(slot)] = texture;
}

namespace {

// FNV-1a over the bytes of each value.
struct LOOK_HASH {
    // Raw bytes are hashed, so floats that compare equal but differ in bits, such as 0.0 and -0.0,
    // give different looks, and the order of the << calls matters.
    std::uint64_t value = 1469598103934665603ull;
    template <typename T>
    LOOK_HASH& operator<<(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char byte : bytes) value = (value ^ byte) * 1099511628211ull;
        return *this;
    }
};

}  // namespace

// Mixes the sprite's frame and intensity, a kind-specific extra value and the node's blend state;
// a change in any of them changes the look and makes report_changes damage the sprite's box.
std::uint64_t BATCH_SPRITE_BASE::look_of(int sprite, std::uint64_t more) const {
    const SPRITE& entry = sprites[std::size_t(sprite)];
    LOOK_HASH hash;
    hash << entry.current_frame << entry.intensity << more << blend_source << blend_destination
         << blend_equation_colour << blend_equation_alpha;
    // Never 0, which is "draws nothing".
    return hash.value | 1u;
}

// For each sprite, compares this call's look and frame with those recorded last time. The current
// box is covered whenever the sprite draws; when look or frame changed, both the old and the new
// frame boxes are added as damage, so a sprite that switched frames repaints where it was and
// where it is. A hidden node, or one without a program, reports look 0 and frame -1, so only its
// previous box is damaged.
void BATCH_SPRITE_BASE::report_changes(KEPT_PICTURE_DAMAGE& damage) {
    // Rebuilt whenever the sprite count changes, such as after a build, dropping what was recorded
    // before.
    if (drawn.size() != sprites.size()) drawn.assign(sprites.size(), DRAWN{});
    const bool shown = isVisible() && getShaderProgram() != nullptr;
    for (std::size_t s = 0; s < sprites.size(); ++s) {
        const std::uint64_t look = shown ? drawn_look(int(s)) : 0;
        DRAWN& last = drawn[s];
        const int frame = look != 0 ? sprites[s].current_frame : -1;
        if (frame >= 0) {
            const float* box = sprites[s].frames[std::size_t(frame)].box;
            damage.cover(box[0], box[1], box[2], box[3]);
        }
        if (look == last.look && frame == last.frame) continue;
        for (int f : {last.frame, frame}) {
            // A frame of -1, or one outside this sprite's frames, has no box to damage.
            if (f < 0 || f >= int(sprites[s].frames.size())) continue;
            const float* box = sprites[s].frames[std::size_t(f)].box;
            damage.add(box[0], box[1], box[2], box[3]);
        }
        last.look = look;
        last.frame = frame;
    }
}

// Works in two passes. The first counts vertices and indices per sprite and drops any sprite that
// would take the node past MAX_VERTICES. The second lays each frame's vertices and indices into
// one vertex block and one index list, recording each frame's first index, count and bounding box.
// A dropped or unknown sprite still gets an entry with no frames, so the positions add_sprite
// handed out stay valid.
void BATCH_SPRITE_BASE::build_buffers(const std::vector<PENDING>& pending) {
    // Which sprites fit the 16-bit indices, and how much they need.
    std::vector<SPRITE_INFO*> infos;
    unsigned vertices_needed = 0, indices_needed = 0;
    for (const PENDING& p : pending) {
        SPRITE_INFO* info = sprite_database_get_sprite_info(p.number);
        unsigned sprite_vertices = 0, sprite_indices = 0;
        if (info != nullptr) {
            const unsigned char* at = info->get_frames();
            for (int f = 0; f < info->get_frame_count(); ++f) {
                const SPRITE_FRAME_RECORD record = sprite_frame_record_at(at);
                // Frames without indices draw nothing and take no vertex space.
                if (record.index_count != 0) {
                    sprite_vertices += record.vertex_count;
                    sprite_indices += record.index_count;
                }
                at += record.size();
            }
            // Widened to 64 bits so the sum cannot wrap; a sprite that alone exceeds the room is
            // dropped the same way.
            if (std::uint64_t(vertices_needed) + sprite_vertices > MAX_VERTICES) {
                CCLog("Batch sprites: sprite %d left out: its %u vertices would pass the node's %u", p.number,
                      sprite_vertices, MAX_VERTICES);
                info = nullptr;
                sprite_vertices = sprite_indices = 0;
            }
        }
        infos.push_back(info);
        vertices_needed += sprite_vertices;
        indices_needed += sprite_indices;
    }

    std::vector<unsigned char> vertex_bytes(std::size_t(vertices_needed) * k_vertex_size, 0);
    std::vector<unsigned short> all_indices;
    all_indices.reserve(indices_needed);
    CCPoint first_centre;
    bool have_first = false;
    for (std::size_t n = 0; n < pending.size(); ++n) {
        SPRITE sprite;
        sprite.info = infos[n];
        if (sprite.info == nullptr) {
            // Keeps its place in sprites with no frames, so the numbers of later sprites do not
            // shift.
            sprite.first_texture = int(textures.size());
            sprites.push_back(sprite);
            continue;
        }
        load_textures(sprite, pending[n].suffix);
        const CCPoint centre = sprite.info->get_centre();
        // The first placed sprite's centre becomes the node's position; others are offset from it
        // in half-unit vertex space, hence the factor 2: a centre 3 units to the right moves its
        // vertices by 6.
        if (!have_first) {
            first_centre = centre;
            have_first = true;
            setPosition(centre);
        }
        const float offset_x = 2.0f * (centre.x - first_centre.x);
        const float offset_y = 2.0f * (centre.y - first_centre.y);
        // The sprite's own position in sprites, written into every vertex, is the slot the
        // multi-sprite shaders use for its colour or textures.
        const auto sprite_number = static_cast<std::uint16_t>(sprites.size());
        const unsigned char* at = sprite.info->get_frames();
        for (int f = 0; f < sprite.info->get_frame_count(); ++f) {
            const SPRITE_FRAME_RECORD record = sprite_frame_record_at(at);
            FRAME frame;
            frame.index_count = record.index_count;
            // index_total and vertex_total are node members, so first_index is a position in the
            // whole index buffer.
            frame.first_index = index_total;
            frame.sheet = record.sheet;
            frame.value = record.value;
            if (record.index_count != 0) {
                for (unsigned v = 0; v < record.vertex_count; ++v) {
                    unsigned char* out = vertex_bytes.data() + std::size_t(vertex_total + v) * k_vertex_size;
                    const auto x = std::int16_t(int(float(record.vertex_x(v)) + offset_x));
                    const auto y = std::int16_t(int(float(record.vertex_y(v)) + offset_y));
                    // Vertices are in half units of the node.
                    const float fx = float(x) * 0.5f, fy = float(y) * 0.5f;
                    // The box starts at the first vertex and widens; it is in node units, the form
                    // report_changes passes to damage.
                    if (v == 0 || fx < frame.box[0]) frame.box[0] = fx;
                    if (v == 0 || fy < frame.box[1]) frame.box[1] = fy;
                    if (v == 0 || fx > frame.box[2]) frame.box[2] = fx;
                    if (v == 0 || fy > frame.box[3]) frame.box[3] = fy;
                    const std::uint16_t words[5] = {std::uint16_t(x), std::uint16_t(y), record.vertex_u(v),
                                                    record.vertex_v(v), sprite_number};
                    std::memcpy(out, words, sizeof words);
                }
                for (unsigned i = 0; i < record.index_count; ++i) {
                    // Record indices count from the frame's own vertices; adding vertex_total
                    // makes them point into the shared buffer, so index 2 after 120 earlier
                    // vertices becomes 122.
                    const auto index = static_cast<unsigned short>(record.index(i) + vertex_total);
                    frame.indices.push_back(index);
                    all_indices.push_back(index);
                }
                vertex_total += record.vertex_count;
                index_total += record.index_count;
            }
            sprite.frames.push_back(std::move(frame));
            at += record.size();
        }
        sprites.push_back(std::move(sprite));
    }

    // The vertex data is not touched after this. The index buffer is static for single-sprite
    // kinds, which draw a frame by offset, and streamed for multi-sprite kinds, whose contents
    // update_indices rewrites.
    ccGL().GenBuffers(1, &vertex_buffer);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    ccGL().BufferData(GL_ARRAY_BUFFER, std::ptrdiff_t(vertex_bytes.size()), vertex_bytes.data(), GL_STATIC_DRAW);
    ccGL().GenBuffers(1, &index_buffer);
    index_buffer_size = unsigned(all_indices.size() * sizeof(unsigned short));
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    ccGL().BufferData(GL_ELEMENT_ARRAY_BUFFER, std::ptrdiff_t(index_buffer_size), all_indices.data(),
                      multi_sprite ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Marked dirty so the first update_indices packs just the visible current frames over the full
    // list uploaded above.
    if (multi_sprite) {
        dirty = true;
        update_indices();
    }
}

// Positions are signed shorts in half units, texture coordinates unsigned shorts normalised to
// 0..1, and the sprite index an unsigned short read as a whole number. Slot 3 is enabled outside
// ccGLEnableVertexAttribs and disabled again in unbind_layout, so later draws that do not feed it
// are not left with it enabled.
void BATCH_SPRITE_BASE::bind_layout() {
    ccGL().BindBuffer(GL_ARRAY_BUFFER, vertex_buffer);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    ccGL().EnableVertexAttribArray(k_sprite_index_attribute);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_SHORT, GL_FALSE, k_vertex_size, nullptr);
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_UNSIGNED_SHORT, GL_TRUE, k_vertex_size,
                               reinterpret_cast<const void*>(std::uintptr_t(4)));
    ccGL().VertexAttribPointer(k_sprite_index_attribute, 1, GL_UNSIGNED_SHORT, GL_FALSE, k_vertex_size,
                               reinterpret_cast<const void*>(std::uintptr_t(8)));
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
}

void BATCH_SPRITE_BASE::unbind_layout() {
    ccGL().BindBuffer(GL_ARRAY_BUFFER, 0);
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    ccGL().DisableVertexAttribArray(k_sprite_index_attribute);
}

void BATCH_SPRITE_BASE::begin_srgb_writes() {
    if (srgb_writes_wanted()) ccGLSetsRGBWriteEnabled(true);
}

// Restores the engine's default sRGB write state rather than simply switching writes off.
void BATCH_SPRITE_BASE::end_srgb_writes() {
    if (srgb_writes_wanted()) ccGLSetDefaultsRGBWriteEnabled();
}

// Nodes place themselves in their layer when made; with no sprite manager they stay unattached.
void BATCH_SPRITE_BASE::join_default_layer() {
    if (ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get()) manager->add_batch_node(this, layer);
}

const BATCH_SPRITE_BASE::SPRITE* BATCH_SPRITE_BASE::get_sprite(int sprite) const {
    if (sprite < 0 || sprite >= int(sprites.size())) return nullptr;
    return &sprites[std::size_t(sprite)];
}

CCTexture2D* BATCH_SPRITE_BASE::texture_for(int sprite, std::uint32_t sheet) const {
    const SPRITE* entry = get_sprite(sprite);
    if (entry == nullptr || sheet >= std::uint32_t(entry->texture_count)) return nullptr;
    return textures[std::size_t(entry->first_texture) + sheet];
}

int BATCH_SPRITE_BASE::get_frame_count(int sprite) const {
    const SPRITE* entry = get_sprite(sprite);
    return entry != nullptr ? int(entry->frames.size()) : 0;
}

int BATCH_SPRITE_BASE::get_frame(int sprite) const {
    const SPRITE* entry = get_sprite(sprite);
    return entry != nullptr ? entry->current_frame : 0;
}

// Out-of-range or unchanged frames are ignored; a change marks dirty so update_indices repacks
// multi-sprite nodes, while single-sprite kinds read current_frame at draw time.
void BATCH_SPRITE_BASE::set_frame(int sprite, int frame) {
    if (get_sprite(sprite) == nullptr) return;
    SPRITE& entry = sprites[std::size_t(sprite)];
    if (frame < 0 || frame >= int(entry.frames.size()) || frame == entry.current_frame) return;
    entry.current_frame = frame;
    dirty = true;
}

// Wrapping follows the first action's flag; a sprite without actions does not wrap.
void BATCH_SPRITE_BASE::set_progress(int sprite, float progress) {
    const SPRITE* entry = get_sprite(sprite);
    if (entry == nullptr) return;
    const bool wraps = entry->info != nullptr && entry->info->get_action_count() > 0 &&
                       entry->info->get_action(0).wraps != 0;
    set_frame(sprite, sprite_frame_from_progress(int(entry->frames.size()), wraps, progress));
}

void BATCH_SPRITE_BASE::set_intensity(int sprite, float intensity) {
    if (get_sprite(sprite) != nullptr) sprites[std::size_t(sprite)].intensity = intensity;
}

float BATCH_SPRITE_BASE::get_intensity(int sprite) const {
    const SPRITE* entry = get_sprite(sprite);
    return entry != nullptr ? entry->intensity : 0.0f;
}

float BATCH_SPRITE_BASE::get_frame_value(int sprite) const {
    const SPRITE* entry = get_sprite(sprite);
    if (entry == nullptr || entry->frames.empty()) return 0.0f;
    return entry->frames[std::size_t(entry->current_frame)].value;
}

void BATCH_SPRITE_BASE::show_sprite(int sprite) {
    if (get_sprite(sprite) == nullptr || sprites[std::size_t(sprite)].visible) return;
    sprites[std::size_t(sprite)].visible = true;
    dirty = true;
}

void BATCH_SPRITE_BASE::hide_sprite(int sprite) {
    if (get_sprite(sprite) == nullptr || !sprites[std::size_t(sprite)].visible) return;
    sprites[std::size_t(sprite)].visible = false;
    dirty = true;
}

// Also false while the node itself is hidden.
bool BATCH_SPRITE_BASE::is_sprite_visible(int sprite) const {
    const SPRITE* entry = get_sprite(sprite);
    return m_bVisible && entry != nullptr && entry->visible;
}

void BATCH_SPRITE_BASE::set_blend_func(GLenum source, GLenum destination) {
    blend_source = source;
    blend_destination = destination;
}

void BATCH_SPRITE_BASE::set_additive_blending() {
    set_blend_func(GL_SRC_ALPHA, GL_ONE);
    blend_equation_colour = GL_FUNC_ADD;
    blend_equation_alpha = GL_FUNC_ADD;
}

// Reverse subtract takes the sprite's colour times its alpha away from what is below, while alpha
// still adds.
void BATCH_SPRITE_BASE::set_subtractive_blending() {
    set_blend_func(GL_SRC_ALPHA, GL_ONE);
    blend_equation_colour = GL_FUNC_REVERSE_SUBTRACT;
    blend_equation_alpha = GL_FUNC_ADD;
}

void BATCH_SPRITE_BASE::set_layer(int new_layer) {
    // Equal layers return early, sparing a remove and a re-add.
    if (new_layer == layer) return;
    layer = new_layer;
    retain();  // kept while it moves between layers
    // The node leaves whatever layer holds it before joining the new one; with no manager it ends
    // up in none.
    ENGINE_SPRITE_MANAGER::remove_node(this);
    if (ENGINE_SPRITE_MANAGER* manager = engine_sprite_manager_get()) manager->add_batch_node(this, layer);
    release();
}

// Higher order draws earlier, because the z passed to reorderChild is negated, order 5 becoming
// -5; INT_MIN is passed unchanged since negating it overflows int. Without a parent nothing
// happens.
void BATCH_SPRITE_BASE::set_draw_order(int order) {
    if (getParent() != nullptr) getParent()->reorderChild(this, order == INT_MIN ? INT_MIN : -order);
}

unsigned int BATCH_SPRITE_BASE::get_texture_name() const {
    // The first sheet that has loaded, or 0 while none has.
    for (CCTexture2D* texture : textures) {
        if (texture != nullptr) return texture->getName();
    }
    return 0;
}

// Allocates the index buffer afresh at full size, then writes each visible sprite's current-frame
// indices one after another from offset 0; current_index_count is the total written. Work is done
// only when visibility or a frame changed since the last pack.
void BATCH_SPRITE_BASE::update_indices() {
    // A single sprite's buffer holds every frame and never changes.
    if (!dirty || !multi_sprite || index_buffer == 0) return;
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer);
    ccGL().BufferData(GL_ELEMENT_ARRAY_BUFFER, std::ptrdiff_t(index_buffer_size), nullptr, GL_STREAM_DRAW);
    std::size_t offset = 0;
    for (const SPRITE& sprite : sprites) {
        if (!sprite.visible || sprite.frames.empty()) continue;
        const FRAME& frame = sprite.frames[std::size_t(sprite.current_frame)];
        const std::size_t bytes = frame.indices.size() * sizeof(unsigned short);
        // Frames that draw nothing add no bytes.
        if (bytes == 0) continue;
        // The packed total cannot pass index_buffer_size, since each sprite adds at most one of
        // the frames uploaded in full.
        ccGL().BufferSubData(GL_ELEMENT_ARRAY_BUFFER, std::ptrdiff_t(offset), std::ptrdiff_t(bytes),
                             frame.indices.data());
        offset += bytes;
    }
    current_index_count = int(offset / sizeof(unsigned short));
    ccGL().BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    dirty = false;
}

// --- BATCH_SPRITE ----------------------------------------------------------------------------------

BATCH_SPRITE::BATCH_SPRITE(int sprite_number, const std::string& suffix)
    : BATCH_SPRITE_BASE(sprite_number, suffix, false) {
    // The lambda runs only when no BATCH_SPRITE holds the program; it ignores max_sprites.
    CCGLProgram* program = s_batch_program.acquire([](int*) {
        CCGLProgram* built = build_program(k_batch_vertex, k_tinted_fragment, false);
        const char* const samplers[] = {"u_texture"};
        set_samplers(built, samplers, 1);
        return built;
    });
    setShaderProgram(program);
    // A lone batch sprite adds its light to what is below by default.
    set_additive_blending();
    join_default_layer();
}

// Only a node that got a program releases one, keeping the shared count matched after a failed
// build; setShaderProgram(nullptr) comes first so any hold the node keeps is gone when release()
// looks for the last reference.
BATCH_SPRITE::~BATCH_SPRITE() {
    if (getShaderProgram() != nullptr) {
        setShaderProgram(nullptr);
        s_batch_program.release();
    }
}

// Draws only sprite 0's current frame, by its range in the static index buffer, with the texture
// of that frame's sheet; a missing or empty frame or an unloaded sheet draws nothing. Blend
// equations are reset to defaults afterwards, while the blend function is left for the next draw
// to set.
void BATCH_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr || sprites.empty() || sprites[0].frames.empty()) return;
    const SPRITE& sprite = sprites[0];
    const FRAME& frame = sprite.frames[std::size_t(sprite.current_frame)];
    if (frame.index_count == 0) return;
    CCTexture2D* texture = texture_for(0, frame.sheet);
    if (texture == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    const float i = sprite.intensity;
    // Intensity tints all three colour channels; alpha stays 1 so SRC_ALPHA blending keeps the
    // full tinted colour.
    program->setUniformLocationWith4f(program->getUniformLocationForName("u_src_colour"), i, i, i, 1.0f);
    ccGLBlendEquationSeparate(blend_equation_colour, blend_equation_alpha);
    ccGLBlendFunc(blend_source, blend_destination);
    ccGLBindTexture2D(texture->getName());
    begin_srgb_writes();
    bind_layout();
    ccGL().DrawElements(GL_TRIANGLES, int(frame.index_count), GL_UNSIGNED_SHORT, index_offset(frame.first_index));
    unbind_layout();
    end_srgb_writes();
    ccGLSetDefaultBlendEquations();
    ++g_uNumberOfDraws;
}

// Follows draw's own checks, returning 0 where draw would issue nothing; the texture name is mixed
// in so a sheet arriving later counts as a change.
std::uint64_t BATCH_SPRITE::drawn_look(int s) const {
    if (s != 0 || sprites[0].frames.empty()) return 0;
    const FRAME& frame = sprites[0].frames[std::size_t(sprites[0].current_frame)];
    CCTexture2D* texture = frame.index_count != 0 ? texture_for(0, frame.sheet) : nullptr;
    return texture != nullptr ? look_of(0, texture->getName()) : 0;
}

// --- MULTI_SPRITE_BATCH_SPRITE_BASE ----------------------------------------------------------------

MULTI_SPRITE_BATCH_SPRITE_BASE::MULTI_SPRITE_BATCH_SPRITE_BASE(int max_sprites)
    : BATCH_SPRITE_BASE(-1, "", true), max_sprite_count(max_sprites) {}

// Positions are handed out in order from 0; INT_MAX means no room or an already built node, and
// nothing is recorded.
int MULTI_SPRITE_BATCH_SPRITE_BASE::add_sprite(int sprite_number, const std::string& suffix) {
    if (!has_room() || built) return INT_MAX;
    sprite_numbers.push_back(sprite_number);
    suffixes.push_back(suffix);
    return int(sprite_numbers.size()) - 1;
}

// Compares only the first sheet of the node's first sprite with the candidate's, since the
// multi-sprite draw binds textures.front() alone; an empty node or a sprite without sheets shares
// nothing.
bool MULTI_SPRITE_BATCH_SPRITE_BASE::shares_sheet(int sprite_number) const {
    if (sprite_numbers.empty()) return false;
    const SPRITE_INFO* first = sprite_database_get_sprite_info(sprite_numbers.front());
    const SPRITE_INFO* other = sprite_database_get_sprite_info(sprite_number);
    if (first == nullptr || other == nullptr || first->get_sheet_count() == 0 || other->get_sheet_count() == 0) {
        return false;
    }
    return first->get_sheet(0) == other->get_sheet(0);
}

// Runs once, and add_sprite refuses after it; the recorded numbers and suffixes go to a single
// build_buffers call, so all sprites share the buffers and their textures load in order.
void MULTI_SPRITE_BATCH_SPRITE_BASE::build() {
    if (built) return;
    built = true;
    std::vector<PENDING> pending;
    for (std::size_t i = 0; i < sprite_numbers.size(); ++i) pending.push_back(PENDING{sprite_numbers[i], suffixes[i]});
    build_buffers(pending);
}

// --- MULTI_SPRITE_BATCH_SPRITE ---------------------------------------------------------------------

MULTI_SPRITE_BATCH_SPRITE::MULTI_SPRITE_BATCH_SPRITE() : MULTI_SPRITE_BATCH_SPRITE_BASE(MAX_SPRITES) {
    CCGLProgram* program = s_multi_sprite_program.acquire([](int*) {
        CCGLProgram* built = build_program(k_multi_sprite_vertex, k_tinted_fragment, true);
        const char* const samplers[] = {"u_texture"};
        set_samplers(built, samplers, 1);
        return built;
    });
    setShaderProgram(program);
    join_default_layer();
}

MULTI_SPRITE_BATCH_SPRITE::~MULTI_SPRITE_BATCH_SPRITE() {
    if (getShaderProgram() != nullptr) {
        setShaderProgram(nullptr);
        s_multi_sprite_program.release();
    }
}

int MULTI_SPRITE_BATCH_SPRITE::add_sprite(int sprite_number, const std::string& suffix) {
    const int position = MULTI_SPRITE_BATCH_SPRITE_BASE::add_sprite(sprite_number, suffix);
    // Keeps colours one entry per sprite, white to start.
    if (position != INT_MAX) colours.push_back(ccColor4F{1.0f, 1.0f, 1.0f, 1.0f});
    return position;
}

// Repacks indices if needed, then draws every visible sprite in one call from offset 0 with the
// node's first texture; each sprite's intensity becomes its grey colour in u_sprite_colour.
void MULTI_SPRITE_BATCH_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr || sprites.empty()) return;
    update_indices();
    CCTexture2D* texture = textures.empty() ? nullptr : textures.front();
    if (current_index_count == 0 || texture == nullptr) return;
    program->use();
    program->setUniformsForBuiltins();
    // Resized to match sprites, which include entries for left-out sprites, before the array is
    // sent.
    colours.resize(sprites.size(), ccColor4F{1.0f, 1.0f, 1.0f, 1.0f});
    for (std::size_t s = 0; s < sprites.size(); ++s) {
        const float i = sprites[s].intensity;
        colours[s] = ccColor4F{i, i, i, 1.0f};
    }
    // ccColor4F is read as consecutive floats, four per sprite.
    program->setUniformLocationWith4fv(program->getUniformLocationForName("u_sprite_colour"),
                                       reinterpret_cast<const float*>(colours.data()), unsigned(colours.size()));
    ccGLBlendEquationSeparate(blend_equation_colour, blend_equation_alpha);
    ccGLBlendFunc(blend_source, blend_destination);
    ccGLBindTexture2D(texture->getName());
    begin_srgb_writes();
    bind_layout();
    ccGL().DrawElements(GL_TRIANGLES, current_index_count, GL_UNSIGNED_SHORT, nullptr);
    unbind_layout();
    end_srgb_writes();
    ccGLSetDefaultBlendEquations();
    ++g_uNumberOfDraws;
}

// A hidden sprite, one whose current frame has no indices, or a node without its first texture
// gives 0, matching what the packed draw leaves out.
std::uint64_t MULTI_SPRITE_BATCH_SPRITE::drawn_look(int s) const {
    const SPRITE& sprite = sprites[std::size_t(s)];
    CCTexture2D* texture = textures.empty() ? nullptr : textures.front();
    if (!sprite.visible || sprite.frames.empty() || texture == nullptr) return 0;
    if (sprite.frames[std::size_t(sprite.current_frame)].indices.empty()) return 0;
    return look_of(s, texture->getName());
}

// --- the multi-texture kinds -----------------------------------------------------------------------

namespace {

// Each pass covers four textures of a sprite, and eight units allow two sprites per pass.
constexpr int k_textures_per_pass = 4;
constexpr int k_max_texture_units = 8;

// Shaders that index arrays with a variable, unless the driver says they must not.
std::string multi_sprite_multi_texture_fragment(bool constant_index) {
    return std::string("#define ARRAY_INDEX_MUST_BE_CONSTANT ") + (constant_index ? "1" : "0") + "\n" +
           colour_define() + k_blend_function + k_multi_sprite_multi_texture_fragment;
}

// Tries the variable-index shader first, quietly, with two sprites per node; if the driver forbids
// variable indices or that build fails, it falls back to the constant-index shader serving one
// sprite and logs only that failure. Samplers are set for all eight units either way.
CCGLProgram* build_multi_sprite_multi_texture_program(int* max_sprites) {
    const char* const samplers[] = {"u_textures[0]", "u_textures[1]", "u_textures[2]", "u_textures[3]",
                                    "u_textures[4]", "u_textures[5]", "u_textures[6]", "u_textures[7]"};
    CCGLProgram* program = nullptr;
    if (!CCConfiguration::sharedConfiguration()->fragmentShaderNonConstArrayIndexDisabled()) {
        program = build_program(k_multi_sprite_multi_texture_vertex, multi_sprite_multi_texture_fragment(false), true,
                                false);
        *max_sprites = 2;
    }
    if (program == nullptr) {
        program = build_program(k_multi_sprite_multi_texture_vertex, multi_sprite_multi_texture_fragment(true), true);
        *max_sprites = 1;
    }
    set_samplers(program, samplers, k_max_texture_units);
    return program;
}

}  // namespace

// Skips each kind whose program already exists. For the multi-texture kind, the constant-index
// source is built ahead only when variable indices are forbidden or their build-ahead returned
// false, following build_multi_sprite_multi_texture_program.
void batch_sprites_build_programs_ahead() {
    if (s_batch_program.program == nullptr)
        program_cache_build_ahead(program_sources(k_batch_vertex, k_tinted_fragment, false));
    if (s_multi_sprite_program.program == nullptr)
        program_cache_build_ahead(program_sources(k_multi_sprite_vertex, k_tinted_fragment, true));
    if (s_multi_sprite_multi_texture_program.program == nullptr) {
        const bool variable_index =
            !CCConfiguration::sharedConfiguration()->fragmentShaderNonConstArrayIndexDisabled() &&
            program_cache_build_ahead(program_sources(k_multi_sprite_multi_texture_vertex,
                                                      multi_sprite_multi_texture_fragment(false), true));
        if (!variable_index)
            program_cache_build_ahead(program_sources(k_multi_sprite_multi_texture_vertex,
                                                      multi_sprite_multi_texture_fragment(true), true));
    }
}

// Starts with room for one sprite and then takes the shared program's max_sprites, 2 or 1 by which
// shader was built; it is read after acquire because the first acquire sets it.
MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE()
    : MULTI_SPRITE_BATCH_SPRITE_BASE(1) {
    CCGLProgram* program = s_multi_sprite_multi_texture_program.acquire(build_multi_sprite_multi_texture_program);
    max_sprite_count = s_multi_sprite_multi_texture_program.max_sprites;
    setShaderProgram(program);
    join_default_layer();
}

MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::~MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE() {
    if (getShaderProgram() != nullptr) {
        setShaderProgram(nullptr);
        s_multi_sprite_multi_texture_program.release();
    }
}

int MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::add_sprite(int sprite_number, const std::string& suffix) {
    const int position = MULTI_SPRITE_BATCH_SPRITE_BASE::add_sprite(sprite_number, suffix);
    // Each sprite gets an empty texture list; reset_textures puts its own texture first.
    if (position != INT_MAX) texture_lists.emplace_back();
    return position;
}

// Out-of-range sprite numbers, INT_MAX from a refused add_sprite among them, are ignored; lists
// longer than four need further passes.
void MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::add_texture(int sprite, unsigned int name, float intensity) {
    if (sprite < 0 || sprite >= int(texture_lists.size())) return;
    texture_lists[std::size_t(sprite)].push_back(TEXTURE_INFO{name, intensity});
}

// Clears the list and puts the sprite's own first sheet first, with its intensity; name 0 is used
// when that sheet has not loaded. Nothing is added while the node has no textures at all.
void MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::reset_textures(int sprite) {
    if (sprite < 0 || sprite >= int(texture_lists.size())) return;
    std::vector<TEXTURE_INFO>& list = texture_lists[std::size_t(sprite)];
    list.clear();
    if (textures.empty()) return;
    CCTexture2D* own = get_sprite(sprite) != nullptr ? texture_for(sprite, 0) : nullptr;
    list.push_back(TEXTURE_INFO{own != nullptr ? own->getName() : 0u, get_intensity(sprite)});
}

// The longest list decides for the whole node, as every pass draws all sprites: lists of 1, 6 and
// 3 textures give 8 / 4 = 2 passes.
int MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::get_pass_count() const {
    std::size_t longest = 0;
    for (const auto& list : texture_lists) longest = std::max(longest, list.size());
    return round_up_to_multiple(int(longest), k_textures_per_pass) / k_textures_per_pass;
}

// The first pass blends with premultiplied alpha over what is below (ONE, ONE_MINUS_SRC_ALPHA);
// later passes add on top (ONE, ONE), so each group of four textures sums into the result.
void MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr || sprites.empty()) return;
    update_indices();
    if (current_index_count == 0) return;
    program->use();
    program->setUniformsForBuiltins();
    bind_layout();
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccGLSetDefaultBlendEquations();
    const int sprite_count = std::min(int(sprites.size()), int(texture_lists.size()));
    for (int s = 0; s < sprite_count; ++s) {
        auto& list = texture_lists[std::size_t(s)];
        // Entry 0 follows the sprite's live intensity, as reset_textures made it the sprite's own
        // sheet.
        if (!textures.empty() && !list.empty()) list[0].intensity = sprites[std::size_t(s)].intensity;
    }
    const int passes = get_pass_count();
    // Sprite s uses units 4s to 4s + 3. Worked: on pass 1, slot 6 reads sprite 1's entry 1 * 4 + 2
    // = 6.
    const int slots = std::min(k_textures_per_pass * sprite_count, k_max_texture_units);
    const int intensity_location = program->getUniformLocationForName("u_intensities");
    for (int pass = 0; pass < passes; ++pass) {
        if (pass > 0) ccGLBlendFunc(GL_ONE, GL_ONE);
        // On the stack: drawing allocates nothing.
        float intensities[k_max_texture_units] = {};
        unsigned names[k_max_texture_units] = {};
        for (int slot = 0; slot < slots; ++slot) {
            const auto& list = texture_lists[std::size_t(slot / k_textures_per_pass)];
            const std::size_t entry = std::size_t(pass * k_textures_per_pass + slot % k_textures_per_pass);
            if (entry < list.size()) {
                intensities[std::size_t(slot)] = list[entry].intensity;
                names[std::size_t(slot)] = list[entry].name;
            } else {
                // Past the list: nothing added, but a texture bound all the same.
                const int first_slot = slot - slot % k_textures_per_pass;
                // Takes this sprite's first unit on this pass, else its list's first texture, so a
                // unit is not left unbound while its intensity stays 0.
                names[std::size_t(slot)] = names[std::size_t(first_slot)] != 0 ? names[std::size_t(first_slot)]
                                           : list.empty()                       ? 0u
                                                                                : list[0].name;
            }
        }
        program->setUniformLocationWith1fv(intensity_location, intensities, unsigned(slots));
        for (int slot = 0; slot < slots; ++slot) ccGLBindTexture2DN(unsigned(slot), names[std::size_t(slot)]);
        // Each pass draws the whole packed index range, every visible sprite at once.
        ccGL().DrawElements(GL_TRIANGLES, current_index_count, GL_UNSIGNED_SHORT, nullptr);
        ++g_uNumberOfDraws;
    }
    // Unbinds all eight units, highest first, so no texture stays bound after the node.
    for (int unit = k_max_texture_units - 1; unit >= 0; --unit) ccGLBindTexture2DN(unsigned(unit), 0);
    unbind_layout();
}

std::uint64_t MULTI_SPRITE_MULTI_TEXTURE_BATCH_SPRITE::drawn_look(int s) const {
    const SPRITE& sprite = sprites[std::size_t(s)];
    if (!sprite.visible || sprite.frames.empty()) return 0;
    if (sprite.frames[std::size_t(sprite.current_frame)].indices.empty()) return 0;
    // Every pass adds over the whole sprite, its own list or not: the node's lists all count.
    LOOK_HASH hash;
    // The pass count and whether sheets have loaded are hashed, since both change what is drawn
    // over each sprite.
    hash << get_pass_count() << textures.empty();
    for (std::size_t other = 0; other < texture_lists.size() && other < sprites.size(); ++other) {
        const auto& list = texture_lists[other];
        for (std::size_t entry = 0; entry < list.size(); ++entry) {
            // Entry 0 hashes the live intensity draw will use, not the stored one it overwrites.
            const float intensity = entry == 0 && !textures.empty() ? sprites[other].intensity : list[entry].intensity;
            hash << list[entry].name << intensity;
        }
        // The list length is hashed too, so moving a texture from the end of one list to the next
        // changes the value.
        hash << list.size();
    }
    return look_of(s, hash.value);
}

MULTI_TEXTURE_BATCH_SPRITE::MULTI_TEXTURE_BATCH_SPRITE(int sprite_number)
    : BATCH_SPRITE_BASE(sprite_number, "", false) {
    CCGLProgram* program = s_multi_texture_program.acquire([](int*) {
        CCGLProgram* built =
            build_program(k_plain_vertex, colour_define() + k_blend_function + k_multi_texture_fragment, false);
        const char* const samplers[] = {"u_texture0", "u_texture1", "u_texture2", "u_texture3"};
        set_samplers(built, samplers, k_textures_per_pass);
        return built;
    });
    setShaderProgram(program);
    // Runs after the base constructor loaded the sheets, so the first entry is the sprite's own
    // sheet when it has already arrived.
    reset_textures();
    join_default_layer();
}

MULTI_TEXTURE_BATCH_SPRITE::~MULTI_TEXTURE_BATCH_SPRITE() {
    if (getShaderProgram() != nullptr) {
        setShaderProgram(nullptr);
        s_multi_texture_program.release();
    }
}

void MULTI_TEXTURE_BATCH_SPRITE::add_texture(unsigned int name, float intensity) {
    texture_list.push_back(TEXTURE_INFO{name, intensity});
}

// With sheet 0 not yet loaded the list stays empty, and draw does nothing until it is reset again.
void MULTI_TEXTURE_BATCH_SPRITE::reset_textures() {
    texture_list.clear();
    CCTexture2D* first = texture_for(0, 0);
    if (first != nullptr) texture_list.push_back(TEXTURE_INFO{first->getName(), get_intensity(0)});
}

int MULTI_TEXTURE_BATCH_SPRITE::get_pass_count() const {
    return round_up_to_multiple(int(texture_list.size()), k_textures_per_pass) / k_textures_per_pass;
}

// Draws sprite 0's current frame by its offset in the static index buffer, once per group of four
// textures, blending as the multi-sprite kind does; units past the list in the last pass get the
// pass's first texture with intensity 0.
void MULTI_TEXTURE_BATCH_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr || sprites.empty() || sprites[0].frames.empty() || texture_list.empty()) return;
    const FRAME& frame = sprites[0].frames[std::size_t(sprites[0].current_frame)];
    if (frame.index_count == 0) return;
    texture_list[0].intensity = sprites[0].intensity;
    program->use();
    program->setUniformsForBuiltins();
    bind_layout();
    ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    ccGLSetDefaultBlendEquations();
    const int intensity_location = program->getUniformLocationForName("u_intensities");
    for (int pass = 0; pass < get_pass_count(); ++pass) {
        if (pass > 0) ccGLBlendFunc(GL_ONE, GL_ONE);
        float intensities[k_textures_per_pass] = {0, 0, 0, 0};
        unsigned names[k_textures_per_pass] = {0, 0, 0, 0};
        for (int slot = 0; slot < k_textures_per_pass; ++slot) {
            const std::size_t entry = std::size_t(pass * k_textures_per_pass + slot);
            if (entry < texture_list.size()) {
                intensities[slot] = texture_list[entry].intensity;
                names[slot] = texture_list[entry].name;
            } else {
                // Slot 0 of any pass is within the list, since pass is below get_pass_count, so
                // names[0] is already set here.
                names[slot] = names[0];
            }
        }
        program->setUniformLocationWith4f(intensity_location, intensities[0], intensities[1], intensities[2],
                                          intensities[3]);
        for (int slot = 0; slot < k_textures_per_pass; ++slot) ccGLBindTexture2DN(unsigned(slot), names[slot]);
        ccGL().DrawElements(GL_TRIANGLES, int(frame.index_count), GL_UNSIGNED_SHORT, index_offset(frame.first_index));
        ++g_uNumberOfDraws;
    }
    for (int unit = k_textures_per_pass - 1; unit >= 0; --unit) ccGLBindTexture2DN(unsigned(unit), 0);
    unbind_layout();
}

// Hashes names and intensities in list order, using the live intensity for entry 0 as draw does.
std::uint64_t MULTI_TEXTURE_BATCH_SPRITE::drawn_look(int s) const {
    if (s != 0 || sprites[0].frames.empty() || texture_list.empty()) return 0;
    if (sprites[0].frames[std::size_t(sprites[0].current_frame)].index_count == 0) return 0;
    LOOK_HASH hash;
    for (std::size_t entry = 0; entry < texture_list.size(); ++entry) {
        hash << texture_list[entry].name << (entry == 0 ? sprites[0].intensity : texture_list[entry].intensity);
    }
    return look_of(0, hash.value);
}

// --- BATCH_SPRITE_WRAPPER --------------------------------------------------------------------------

BATCH_SPRITE_WRAPPER::BATCH_SPRITE_WRAPPER(int sprite_index) : sprite(new BATCH_SPRITE(sprite_index, "")) {}

// Leaves its layer before the wrapper drops the reference it got from new.
BATCH_SPRITE_WRAPPER::~BATCH_SPRITE_WRAPPER() {
    ENGINE_SPRITE_MANAGER::remove_node(sprite);
    sprite->release();
}

void BATCH_SPRITE_WRAPPER::hide() {
    if (sprite->isVisible()) sprite->setVisible(false);
}

void BATCH_SPRITE_WRAPPER::show() {
    if (!sprite->isVisible()) sprite->setVisible(true);
}

// Intensity above 0 shows the sprite and 0 or below hides it; the intensity is stored either way.
void BATCH_SPRITE_WRAPPER::set_intensity_and_visibility(float intensity) {
    sprite->set_intensity(0, intensity);
    if (intensity > 0.0f) {
        show();
    } else {
        hide();
    }
}
