/*
 * Draws the table's sprites held in numbered layers, each a sprite holder and a batch holder, plus
 * a window layer, from the highest layer index down to 0, either straight to the screen or into a
 * render target that a present program then draws. Without a render target, the back layer, or the
 * whole picture, can be kept in window-sized textures, so frames where little changed copy the
 * kept picture instead of drawing every node. For the whole picture, gather_damage lists every
 * node in front of the back layer and has KEPT_PICTURE_NODE children report the boxes they
 * changed; KEPT_PICTURE_DAMAGE maps those boxes to window pixels and merges them;
 * visit_kept_picture redraws only those boxes and blits the result. A single manager lives in
 * s_manager between engine_sprite_manager_create and engine_sprite_manager_release.
 */
#include "game/presentation/engine_sprite_manager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <GL/glew.h>

#include "engine/base/CCArray.h"
#include "engine/base/CCConfiguration.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/sprites/CCSprite.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "game/presentation/texture_helpers.h"

using namespace q2d;

namespace {

// The one manager; create ignores a second call while this is set, and release clears it.
ENGINE_SPRITE_MANAGER* s_manager = nullptr;

// Used to present a target whose bytes should reach the window unchanged.
const char* const k_copy_fragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* const k_linear_to_srgb_fragment = R"(
#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
uniform sampler2D u_texture;
#ifndef GL_ES
float to_srgb(float v)
{
    v = clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * pow(v, 1.0 / 2.4) - 0.055;
}
#endif
void main()
{
    vec4 colour = texture2D(u_texture, v_texCoord);
#ifdef GL_ES
    colour = pow(max(colour, vec4(0.0)), vec4(0.45, 0.45, 0.45, 1.0));
#else
    colour.rgb = vec3(to_srgb(colour.r), to_srgb(colour.g), to_srgb(colour.b));
#endif
    gl_FragColor = vec4(colour.rgb, 1.0);
}
)";

// True only on desktop OpenGL when ccPVRGetsRGB reports nonzero; visit then turns on
// GL_FRAMEBUFFER_SRGB around drawing into the target.
bool writes_srgb() { return ccPVRGetsRGB() != 0 && CCConfiguration::sharedConfiguration()->isOpenGL(); }

}  // namespace

// Index i of both vectors is layer i. The nodes made here are owned by the manager and released in
// the destructor.
ENGINE_SPRITE_MANAGER::ENGINE_SPRITE_MANAGER(int layer_count) {
    for (int i = 0; i < layer_count; ++i) {
        auto* sprites = new CCNode();
        sprites->init();
        sprite_layers.push_back(sprites);
        auto* batches = new CCNode();
        batches->init();
        batch_layers.push_back(batches);
    }
    window_layer = new CCNode();
    window_layer->init();
}

// The kept textures and framebuffers are freed here too, since they are not nodes.
ENGINE_SPRITE_MANAGER::~ENGINE_SPRITE_MANAGER() {
    for (CCNode* layer : sprite_layers) layer->release();
    for (CCNode* layer : batch_layers) layer->release();
    window_layer->release();
    if (reprojection != nullptr) reprojection->release();
    if (present_program != nullptr) present_program->release();
    if (render_target != nullptr) render_target->release();
    release_back_layer_cache();
}

void ENGINE_SPRITE_MANAGER::add_sprite_node(CCNode* node, int layer) {
    // WINDOW_LAYER is tested before the range check, so it is the one index outside 0..count-1
    // that add_sprite_node accepts.
    if (node != nullptr && layer == WINDOW_LAYER) {
        window_layer->addChild(node);
        return;
    }
    // A null node or an out-of-range layer is ignored silently.
    if (node == nullptr || layer < 0 || layer >= get_layer_count()) return;
    sprite_layers[std::size_t(layer)]->addChild(node);
}

void ENGINE_SPRITE_MANAGER::add_batch_node(CCNode* node, int layer) {
    // Unlike add_sprite_node, there is no window layer for batch nodes.
    if (node == nullptr || layer < 0 || layer >= get_layer_count()) return;
    batch_layers[std::size_t(layer)]->addChild(node);
}

void ENGINE_SPRITE_MANAGER::remove_node(CCNode* node) {
    // A node that was never added, or was already removed, is left alone.
    if (node != nullptr && node->getParent() != nullptr) node->removeFromParentAndCleanup(true);
}

// An sRGB target read with decode on is copied, and so is any kind other than HDR and sRGB. HDR,
// and sRGB without the decode extension, go through the linear-to-sRGB program.
const char* ENGINE_SPRITE_MANAGER::present_fragment(int kind) {
    // With sRGB decode turned off the target's bytes are copied as they are.
    if (kind == RENDER_TARGET_SRGB && CCConfiguration::sharedConfiguration()->supportssRGBDecode())
        return k_copy_fragment;
    return kind == RENDER_TARGET_HDR || kind == RENDER_TARGET_SRGB ? k_linear_to_srgb_fragment : k_copy_fragment;
}

// Returns false and keeps any previous target and program when either cannot be made. The two
// flags it records say whether the target's texels, and the picture it holds, are sRGB-encoded.
bool ENGINE_SPRITE_MANAGER::create_render_target(int kind, int width, int height) {
    CCTexture2DPixelFormat format = kCCTexture2DPixelFormat_RGBA8888;
    const char* fragment = present_fragment(kind);
    bool srgb_decode_off = false;
    bool texels_srgb = false, encoded = false;
    if (kind == RENDER_TARGET_HDR) {
        format = kCCTexture2DPixelFormat_RGB16f;
        // Half floats hold linear light, so the picture is encoded only by the present program.
        encoded = true;
    } else if (kind == RENDER_TARGET_SRGB) {
        format = kCCTexture2DPixelFormat_sRGBA8888;
        if (CCConfiguration::sharedConfiguration()->supportssRGBDecode()) {
            CCLog("Using sRGB decode extension");
            srgb_decode_off = true;
            // The texels are copied as they are: encoded only where the writes encode them.
            texels_srgb = encoded = writes_srgb();
        } else {
            // The hardware decodes the sRGB texels on reading, and the present program encodes
            // them again.
            encoded = true;
        }
    }
    CCRenderTexture* target = CCRenderTexture::create(width, height, format);
    if (target == nullptr) {
        CCLog("Sprite manager: no render target of %d by %d; drawing straight to the screen", width, height);
        return false;
    }
    CCGLProgram* program = create_texture_shader_program(fragment);
    if (program == nullptr) {
        CCLog("Sprite manager: the present program failed; drawing straight to the screen");
        return false;
    }
    // The old target and program are released only once both new ones exist, so a failure above
    // leaves drawing as it was.
    if (render_target != nullptr) render_target->release();
    if (present_program != nullptr) present_program->release();
    // The manager keeps this reference until the target is replaced or the manager is destroyed.
    target->retain();
    render_target = target;
    present_program = program;
    target_texels_srgb = texels_srgb;
    target_picture_encoded = encoded;
    CCSprite* sprite = target->getSprite();
    sprite->setShaderProgram(program);
    // The render texture's picture would otherwise show upside down through its sprite.
    sprite->setFlipY(true);
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setPosition(CCPoint(0, 0));
    target->getTexture()->setAntiAliasTexParameters();
    // With decode off, the sampler returns the stored sRGB bytes, which the copy program passes
    // through as they are.
    if (srgb_decode_off) target->getTexture()->setsRGBDecodeTexParameter(false);
    // The sprite's rectangle must match the new texture's size in points.
    update_layout();
    return true;
}

// Batch layers are scaled by the inverse content scale, and the target sprite's rectangle is set
// in points. For example, with a scale of 2, a 2048 by 1536 pixel target gets a 1024 by 768
// rectangle.
void ENGINE_SPRITE_MANAGER::update_layout() {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    for (CCNode* layer : batch_layers) layer->setScale(1.0f / scale);
    if (render_target != nullptr) {
        const CCSize pixels = render_target->getTexture()->getContentSizeInPixels();
        render_target->getSprite()->setTextureRect(CCRect(0, 0, pixels.width / scale, pixels.height / scale));
    }
}

CCAffineTransform ENGINE_SPRITE_MANAGER::target_to_window_transform() {
    // Without a target the layers draw in the manager's own space.
    if (render_target == nullptr) return nodeToWorldTransform();
    return CCAffineTransformConcat(render_target->getSprite()->nodeToParentTransform(), nodeToWorldTransform());
}

void ENGINE_SPRITE_MANAGER::set_reprojection_node(CCNode* node) {
    // The new node is retained before the old one is released, so setting the same node again does
    // not free it.
    if (node != nullptr) node->retain();
    if (reprojection != nullptr) reprojection->release();
    reprojection = node;
}

// Draws layers from the highest index (the back) to 0 (the front). The kept-picture and
// cached-back-layer paths are tried only without a render target, and each falls back to normal
// drawing when it returns false.
void ENGINE_SPRITE_MANAGER::visit() {
    if (!isVisible()) return;
    kmGLPushMatrix();
    transform();
    if (render_target != nullptr) {
        // Writes into the target are encoded while this is enabled. It is disabled again after
        // end(), so the present pass is not encoded twice.
        if (writes_srgb()) ccGL().Enable(GL_FRAMEBUFFER_SRGB);
        render_target->beginWithClear(0, 0, 0, 1);
    }
    if (render_target == nullptr && back_layer_cached && visit_kept_picture()) {
        // The matrix pushed above is popped on this early return too.
        kmGLPopMatrix();
        return;
    }
    for (int layer = get_layer_count() - 1; layer >= 0; --layer) {
        // Only the back layer can come from the cache; if the copy fails it is drawn normally.
        if (layer == get_layer_count() - 1 && render_target == nullptr && back_layer_cached &&
            visit_cached_back_layer())
            continue;
        sprite_layers[std::size_t(layer)]->visit();
        batch_layers[std::size_t(layer)]->visit();
    }
    // The window layer is drawn into the target here unless shows_target_picture() holds. After
    // the target ends, either the reprojection node draws, or the target sprite with the window
    // layer over it.
    if (!shows_target_picture()) window_layer->visit();
    if (render_target != nullptr) {
        render_target->end();
        if (writes_srgb()) ccGL().Disable(GL_FRAMEBUFFER_SRGB);
        if (reprojection != nullptr) {
            reprojection->visit();
        } else {
            render_target->getSprite()->visit();
            window_layer->visit();
        }
    }
    kmGLPopMatrix();
}

void ENGINE_SPRITE_MANAGER::set_back_layer_cached(bool cached) {
    back_layer_cached = cached;
    // Both pictures are redrawn in full the next time they are used.
    back_layer_dirty = kept_back_dirty = true;
    if (!cached) release_back_layer_cache();
}

void ENGINE_SPRITE_MANAGER::release_back_layer_cache() {
    release_back_layer_texture();
    release_kept_picture();
}

void ENGINE_SPRITE_MANAGER::release_back_layer_texture() {
    if (back_layer_framebuffer != 0) ccGL().DeleteFramebuffers(1, &back_layer_framebuffer);
    if (back_layer_texture != 0) ccGLDeleteTexture(back_layer_texture);
    back_layer_framebuffer = 0;
    back_layer_texture = 0;
    // A zeroed view cannot match any real viewport, so the next use sees a size change and makes
    // new objects.
    std::fill(std::begin(back_layer_view), std::end(back_layer_view), 0);
}

void ENGINE_SPRITE_MANAGER::release_kept_picture() {
    if (kept_framebuffer != 0) ccGL().DeleteFramebuffers(1, &kept_framebuffer);
    if (kept_texture != 0) ccGLDeleteTexture(kept_texture);
    kept_framebuffer = 0;
    kept_texture = 0;
    // Nothing is trusted from the kept picture until it is drawn in full again.
    kept_valid = false;
    std::fill(std::begin(kept_view), std::end(kept_view), 0);
}

namespace {

// The modelview, the projection and the clear colour: where the layers land on the screen.
void read_place(float place[36]) {
    // place holds the modelview in 0..15, the projection in 16..31 and the clear colour in 32..35.
    // Any change among these means the kept pictures no longer match the screen.
    kmMat4 matrix;
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrix);
    std::copy(std::begin(matrix.mat), std::end(matrix.mat), place);
    kmGLGetMatrix(KM_GL_PROJECTION, &matrix);
    std::copy(std::begin(matrix.mat), std::end(matrix.mat), place + 16);
    ccGL().GetFloatv(GL_COLOR_CLEAR_VALUE, place + 32);
}

// The current viewport, draw framebuffer and place; false when the viewport is empty.
bool read_window(int view[4], unsigned* screen, float place[36]) {
    ccGL().GetIntegerv(GL_VIEWPORT, view);
    // Callers then fall back to drawing the layers.
    if (view[2] <= 0 || view[3] <= 0) return false;
    // The framebuffer being drawn to is remembered so that binds to the kept framebuffers can be
    // undone.
    ccGLGetDrawFramebufferBinding(screen);
    read_place(place);
    return true;
}

// A texture and framebuffer of the window's size in its byte order; false (nothing made) when the
// driver refuses them.
bool make_window_texture(int width, int height, unsigned screen, unsigned* texture, unsigned* framebuffer) {
    ccGL().GenTextures(1, texture);
    ccGLBindTexture2D(*texture);
    // In the window's byte order (unsized, so the driver keeps the order it is given), so that
    // the copy to the window can be a plain copy of memory.
    if (CCConfiguration::sharedConfiguration()->supportsBGRA8888()) {
        // BGRA is chosen when the driver supports it, and RGBA8 otherwise.
        ccGL().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        ccGL().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    ccGL().GenFramebuffers(1, framebuffer);
    ccGLBindFramebuffer(*framebuffer);
    ccGL().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, *texture, 0);
    const bool complete = ccGL().CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // The caller's framebuffer is bound again before returning, whether or not the new one is
    // complete.
    ccGLBindFramebuffer(screen);
    if (complete) return true;
    ccGL().DeleteFramebuffers(1, framebuffer);
    ccGLDeleteTexture(*texture);
    *framebuffer = 0;
    *texture = 0;
    return false;
}

// Upside down: a window's rows run the other way from a texture's in Mesa, and a copy that flips
// on our side and not on its side is a copy of rows it does without drawing.
void push_upside_down_projection() {
    // Each call must be paired with pop_projection; the flip leaves the modelview mode selected,
    // as drawing expects.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmMat4 matrix, flip;
    kmMat4Scaling(&flip, 1.0f, -1.0f, 1.0f);
    kmGLGetMatrix(KM_GL_PROJECTION, &matrix);
    kmMat4Multiply(&matrix, &flip, &matrix);
    kmGLLoadMatrix(&matrix);
    kmGLMatrixMode(KM_GL_MODELVIEW);
}

void pop_projection() {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    kmGLMatrixMode(KM_GL_MODELVIEW);
}

}  // namespace

void ENGINE_SPRITE_MANAGER::draw_back_layer() {
    // Clears to the current clear colour, which is why read_place records that colour as part of
    // the place.
    ccGL().Clear(GL_COLOR_BUFFER_BIT);
    // The last layer index is the back, drawn first by visit.
    const std::size_t back = std::size_t(get_layer_count() - 1);
    sprite_layers[back]->visit();
    batch_layers[back]->visit();
}

// Returns false only when no texture can be made; caching is then switched off entirely.
bool ENGINE_SPRITE_MANAGER::update_back_layer(const int view[4], unsigned screen, const float place[36]) {
    // The texture spans the viewport from the framebuffer's corner, so the layer lands in it where
    // it lands on the screen.
    const int width = view[0] + view[2], height = view[1] + view[3];
    const bool resized =
        width != back_layer_view[0] + back_layer_view[2] || height != back_layer_view[1] + back_layer_view[3];
    if (resized || back_layer_framebuffer == 0) {
        release_back_layer_texture();
        if (!make_window_texture(width, height, screen, &back_layer_texture, &back_layer_framebuffer)) {
            CCLog("Sprite manager: no texture to keep the back layer in; it is drawn every frame");
            // This also frees the kept picture, so the next frames draw every layer.
            set_back_layer_cached(false);
            return false;
        }
        back_layer_dirty = true;
    }
    const bool moved = !std::equal(place, place + 36, std::begin(back_layer_place)) ||
                       !std::equal(view, view + 4, std::begin(back_layer_view));
    // Otherwise last frame's copy is still right and nothing is drawn.
    if (back_layer_dirty || moved) {
        // Drawn over the window's clear colour, as it would be on the screen.
        ccGLBindFramebuffer(back_layer_framebuffer);
        push_upside_down_projection();
        draw_back_layer();
        pop_projection();
        ccGLBindFramebuffer(screen);
        std::copy(place, place + 36, std::begin(back_layer_place));
        std::copy(view, view + 4, std::begin(back_layer_view));
        back_layer_dirty = false;
    }
    return true;
}

bool ENGINE_SPRITE_MANAGER::visit_cached_back_layer() {
    int view[4] = {};
    unsigned screen = 0;
    float place[36];
    if (!read_window(view, &screen, place) || !update_back_layer(view, screen, place)) return false;
    ccGLBindReadFramebuffer(back_layer_framebuffer);
    // Source rows run from top to bottom, which turns the upside-down texture upright. GL_NEAREST
    // is enough because the sizes match pixel for pixel.
    ccGL().BlitFramebuffer(view[0], view[1] + view[3], view[0] + view[2], view[1], view[0], view[1],
                           view[0] + view[2], view[1] + view[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ccGLBindFramebuffer(screen);
    return true;
}

// Lists every node in front of the back layer, from layer count - 2 down to 0, sprites before
// batches, as visit draws them. Each entry starts with the whole viewport as its extent. Only
// childless KEPT_PICTURE_NODEs replace it with the boxes they report.
void ENGINE_SPRITE_MANAGER::gather_damage(const int view[4]) {
    damage.clear();
    current_nodes.clear();
    current_unknown = false;
    kmMat4 model_view, projection, window;
    kmGLGetMatrix(KM_GL_MODELVIEW, &model_view);
    kmGLGetMatrix(KM_GL_PROJECTION, &projection);
    // The manager's current frame to clip space; each node's own place is multiplied onto it.
    kmMat4Multiply(&window, &projection, &model_view);
    for (int layer = get_layer_count() - 2; layer >= 0; --layer) {
        for (CCNode* holder : {sprite_layers[std::size_t(layer)], batch_layers[std::size_t(layer)]}) {
            CCArray* children = holder->getChildren();
            const unsigned count = children != nullptr ? children->count() : 0;
            // In the order the layer draws them.
            if (count > 1) holder->sortAllChildren();
            const CCAffineTransform to_manager = holder->nodeToParentTransform();
            for (unsigned i = 0; i < count; ++i) {
                auto* node = static_cast<CCNode*>(children->objectAtIndex(i));
                const CCAffineTransform place = CCAffineTransformConcat(node->nodeToParentTransform(), to_manager);
                KEPT_NODE entry{node, holder, place, KEPT_PICTURE_DAMAGE::BOX{view[0], view[1], view[0] + view[2],
                                                                             view[1] + view[3]}};
                auto* kept = dynamic_cast<KEPT_PICTURE_NODE*>(node);
                if (kept == nullptr || node->getChildrenCount() != 0) {
                    // A hidden unknown node is still listed but does not force normal drawing.
                    if (node->isVisible()) current_unknown = true;
                    current_nodes.push_back(entry);
                    continue;
                }
                kmMat4 local, node_to_window;
                ccAffineTransformToGL(place, local.mat);
                // The node's vertexZ goes into the translation column, as in its drawn transform.
                local.mat[14] = node->getVertexZ();
                kmMat4Multiply(&node_to_window, &window, &local);
                // Boxes the node reports after this go through its own matrix to window pixels.
                damage.set_place(node_to_window.mat, view);
                damage.begin_node();
                kept->report_changes(damage);
                entry.extent = damage.node_extent();
                current_nodes.push_back(entry);
            }
        }
    }
}

// Returns true once the kept picture is on the screen. It returns false when the viewport is
// empty, when a node cannot report changes, or when no texture can be made; visit then draws the
// layers.
bool ENGINE_SPRITE_MANAGER::visit_kept_picture() {
    int view[4] = {};
    unsigned screen = 0;
    float place[36];
    if (!read_window(view, &screen, place)) return false;
    const int width = view[0] + view[2], height = view[1] + view[3];
    // A size change frees the picture; it is made again below at the new size.
    if (kept_framebuffer != 0 && (width != kept_view[0] + kept_view[2] || height != kept_view[1] + kept_view[3]))
        release_kept_picture();

    gather_damage(view);
    // Any node added, removed, reordered or moved since the last frame means the picture is drawn
    // in full.
    const bool same_nodes = std::equal(current_nodes.begin(), current_nodes.end(), kept_nodes.begin(),
                                       kept_nodes.end(), [](const KEPT_NODE& a, const KEPT_NODE& b) {
                                           return a.node == b.node && a.holder == b.holder &&
                                                  CCAffineTransformEqualToTransform(a.place, b.place);
                                       });
    // kept_nodes now holds this frame's list for drawing and for comparing next frame; the old
    // list is reused as scratch.
    std::swap(kept_nodes, current_nodes);
    // Both lists hold as many from now on: drawing allocates nothing.
    current_nodes.reserve(kept_nodes.capacity());
    if (current_unknown) {
        // A node that cannot say where it changed may also draw by where it lands on the window
        // (the display's dots do): the layers are drawn the usual way, and the picture afresh
        // when it is kept again.
        kept_valid = false;
        return false;
    }
    if (kept_framebuffer == 0) {
        if (!make_window_texture(width, height, screen, &kept_texture, &kept_framebuffer)) {
            // The back layer alone is kept.
            return false;
        }
        // A new texture's contents are undefined.
        kept_valid = false;
    }
    const bool moved = !std::equal(place, place + 36, std::begin(kept_place)) ||
                       !std::equal(view, view + 4, std::begin(kept_view));
    // A changed back layer, place or view, an invalid picture or a changed node list makes the
    // whole window one damaged box.
    if (kept_back_dirty || moved || !kept_valid || !same_nodes) damage.add_everything();

    kept_pixels_drawn = 0;
    // The caller's scissor state is saved here and restored once the boxes are drawn.
    const bool scissor = ccGL().IsEnabled(GL_SCISSOR_TEST) != GL_FALSE;
    int scissor_box[4] = {};
    if (scissor) ccGL().GetIntegerv(GL_SCISSOR_BOX, scissor_box);
    if (damage.covers_everything() || damage.count() > 0) {
        // The picture is kept upside down, as the back layer is: a window row y is row
        // 2 * view[1] + view[3] - 1 - y of the texture.
        const int flip = 2 * view[1] + view[3];
        // Several boxes are merged down to at most 4 before drawing.
        const int boxes = damage.covers_everything() ? 1 : (damage.merge(4), damage.count());
        push_upside_down_projection();
        for (int b = 0; b < boxes; ++b) {
            int left = view[0], bottom = view[1], right = width, top = height;
            if (!damage.covers_everything()) {
                const KEPT_PICTURE_DAMAGE::BOX& box = damage.box(b);
                left = box.left;
                right = box.right;
                // For example, with a viewport {0, 0, 800, 600}, flip is 600, and a box with rows
                // 100..150 becomes texture rows 450..500.
                bottom = flip - box.top;
                top = flip - box.bottom;
            }
            // A count of the pixels redrawn this frame; nothing here reads it.
            kept_pixels_drawn += (long long)(right - left) * (top - bottom);
            ccGL().Enable(GL_SCISSOR_TEST);
            ccGL().Scissor(left, bottom, right - left, top - bottom);
            // The back layer in the box over the window's clear colour, as it would be on the
            // screen, then every layer in front of it over it.
            ccGLBindFramebuffer(kept_framebuffer);
            draw_back_layer();
            // The nodes that draw in the box, in their layers' order and places.
            const KEPT_PICTURE_DAMAGE::BOX window_box =
                damage.covers_everything() ? KEPT_PICTURE_DAMAGE::BOX{left, bottom, right, top} : damage.box(b);
            CCNode* open_holder = nullptr;
            for (const KEPT_NODE& entry : kept_nodes) {
                const KEPT_PICTURE_DAMAGE::BOX& e = entry.extent;
                // Edges that only touch do not count as overlap.
                if (e.right <= window_box.left || window_box.right <= e.left || e.top <= window_box.bottom ||
                    window_box.top <= e.bottom)
                    continue;
                // Entries were gathered holder by holder, so each holder's transform is pushed
                // once per run of its nodes.
                if (entry.holder != open_holder) {
                    if (open_holder != nullptr) kmGLPopMatrix();
                    kmGLPushMatrix();
                    entry.holder->transform();
                    open_holder = entry.holder;
                }
                entry.node->visit();
            }
            if (open_holder != nullptr) kmGLPopMatrix();
        }
        pop_projection();
        if (scissor) {
            ccGL().Scissor(scissor_box[0], scissor_box[1], scissor_box[2], scissor_box[3]);
        } else {
            ccGL().Disable(GL_SCISSOR_TEST);
        }
        kept_valid = true;
        kept_back_dirty = false;
        std::copy(place, place + 36, std::begin(kept_place));
        std::copy(view, view + 4, std::begin(kept_view));
    }
    // The blit runs every frame, even with no damage, because the screen is not kept between
    // frames.
    ccGLBindReadFramebuffer(kept_framebuffer);
    ccGLBindDrawFramebuffer(screen);
    ccGL().BlitFramebuffer(view[0], view[1] + view[3], view[0] + view[2], view[1], view[0], view[1],
                           view[0] + view[2], view[1] + view[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ccGLBindFramebuffer(screen);
    return true;
}

// --- KEPT_PICTURE_DAMAGE ---------------------------------------------------------------------------

void KEPT_PICTURE_DAMAGE::set_place(const float node_to_window[16], const int viewport[4]) {
    // Must be called for each node before its boxes are added or covered.
    std::copy(node_to_window, node_to_window + 16, matrix);
    std::copy(viewport, viewport + 4, view);
}

// Once the damage covers everything, further boxes are ignored. A box that cannot be placed marks
// everything, and an empty box is dropped.
void KEPT_PICTURE_DAMAGE::add(float left, float bottom, float right, float top) {
    if (everything) return;
    BOX box;
    if (!window_box(left, bottom, right, top, &box)) {
        everything = true;
        return;
    }
    if (box.right <= box.left || box.top <= box.bottom) return;
    // A full list is merged down to half before the new box is stored, so it never overflows.
    if (boxes == MAX_RECTANGLES) merge(MAX_RECTANGLES / 2);
    list[boxes++] = box;
}

// Grows the current node's extent rather than the damage list. An empty extent is replaced by the
// first box given.
void KEPT_PICTURE_DAMAGE::cover(float left, float bottom, float right, float top) {
    BOX box;
    if (!window_box(left, bottom, right, top, &box)) {
        // Unplaceable: taken to cover the whole view.
        box = BOX{view[0], view[1], view[0] + view[2], view[1] + view[3]};
    }
    if (box.right <= box.left || box.top <= box.bottom) return;
    if (extent.right <= extent.left || extent.top <= extent.bottom) {
        extent = box;
        return;
    }
    extent = BOX{std::min(extent.left, box.left), std::min(extent.bottom, box.bottom), std::max(extent.right, box.right),
                 std::max(extent.top, box.top)};
}

// Maps a node rectangle to window pixels through the matrix and the viewport. Example: with an
// identity matrix and a view of {0, 0, 800, 600}, the point (0, 0) lands at (0 + 1 * 0.5 * 800, 0
// + 1 * 0.5 * 600) = (400, 300). It returns false when any corner is at or behind the eye or a
// result is not finite. An empty input gives a zero box, which is true only when all four values
// are finite.
bool KEPT_PICTURE_DAMAGE::window_box(float left, float bottom, float right, float top, BOX* out) {
    *out = BOX{0, 0, 0, 0};
    if (!(right > left) || !(top > bottom)) return std::isfinite(left) && std::isfinite(right) &&
                                                   std::isfinite(bottom) && std::isfinite(top);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const float corners[4][2] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
    for (int c = 0; c < 4; ++c) {
        const float x = corners[c][0], y = corners[c][1];
        const float cx = matrix[0] * x + matrix[4] * y + matrix[12];
        const float cy = matrix[1] * x + matrix[5] * y + matrix[13];
        const float cw = matrix[3] * x + matrix[7] * y + matrix[15];
        // With w at or below zero the perspective divide has no meaning, so the box is reported
        // unplaceable.
        if (!(cw > 0.0f)) return false;
        const float wx = float(view[0]) + (cx / cw + 1.0f) * 0.5f * float(view[2]);
        const float wy = float(view[1]) + (cy / cw + 1.0f) * 0.5f * float(view[3]);
        if (c == 0 || wx < x0) x0 = wx;
        if (c == 0 || wx > x1) x1 = wx;
        if (c == 0 || wy < y0) y0 = wy;
        if (c == 0 || wy > y1) y1 = wy;
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return false;
    // A pixel beyond on every side: filtering and rounding may reach it.
    BOX& box = *out;
    // Clamping to ±1e6 keeps the conversion to int in range. The result is then clipped to the
    // viewport.
    box.left = std::max(view[0], int(std::floor(std::max(x0, -1.0e6f))) - 1);
    box.bottom = std::max(view[1], int(std::floor(std::max(y0, -1.0e6f))) - 1);
    box.right = std::min(view[0] + view[2], int(std::ceil(std::min(x1, 1.0e6f))) + 1);
    box.top = std::min(view[1] + view[3], int(std::ceil(std::min(y1, 1.0e6f))) + 1);
    return true;
}

// First joins boxes that overlap or lie within 16 pixels of each other, until none do. Then it
// joins the pair whose union adds the least area, until at most max(1, most) boxes remain. For
// example, boxes (0,0,10,10) and (30,0,40,10) are 20 apart, so the first pass leaves them. Joining
// them into (0,0,40,10) costs 400 - 100 - 100 = 200.
void KEPT_PICTURE_DAMAGE::merge(int most) {
    auto area = [](const BOX& b) { return (long long)(b.right - b.left) * (b.top - b.bottom); };
    auto join = [](const BOX& a, const BOX& b) {
        return BOX{std::min(a.left, b.left), std::min(a.bottom, b.bottom), std::max(a.right, b.right),
                   std::max(a.top, b.top)};
    };
    // Boxes that overlap or nearly touch cost less drawn once.
    constexpr int near = 16;
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < boxes && !joined; ++i) {
            for (int j = i + 1; j < boxes && !joined; ++j) {
                const BOX& a = list[i];
                const BOX& b = list[j];
                if (a.left <= b.right + near && b.left <= a.right + near && a.bottom <= b.top + near &&
                    b.bottom <= a.top + near) {
                    list[i] = join(a, b);
                    // The last box fills the gap, and the scan restarts from the beginning because
                    // the indices have shifted.
                    list[j] = list[--boxes];
                    joined = true;
                }
            }
        }
    }
    while (boxes > std::max(1, most)) {
        int best_i = 0, best_j = 1;
        long long best = -1;
        for (int i = 0; i < boxes; ++i) {
            for (int j = i + 1; j < boxes; ++j) {
                const long long cost = area(join(list[i], list[j])) - area(list[i]) - area(list[j]);
                if (best < 0 || cost < best) {
                    best = cost;
                    best_i = i;
                    best_j = j;
                }
            }
        }
        list[best_i] = join(list[best_i], list[best_j]);
        list[best_j] = list[--boxes];
    }
}

// Makes the manager once and attaches it to the parent if one is given; update_layout then sets
// the batch scale before the first frame.
void engine_sprite_manager_create(CCNode* parent, int layer_count) {
    if (s_manager != nullptr) return;
    s_manager = new ENGINE_SPRITE_MANAGER(layer_count);
    s_manager->init();
    if (parent != nullptr) parent->addChild(s_manager);
    s_manager->update_layout();
}

ENGINE_SPRITE_MANAGER* engine_sprite_manager_get() { return s_manager; }

void engine_sprite_manager_release() {
    if (s_manager == nullptr) return;
    // Detaches the manager, then drops the reference taken when it was made; get returns null
    // afterwards.
    if (s_manager->getParent() != nullptr) s_manager->removeFromParentAndCleanup(true);
    s_manager->release();
    s_manager = nullptr;
}
