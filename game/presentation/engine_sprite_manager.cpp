#include "game/presentation/engine_sprite_manager.h"

#include <algorithm>
#include <iterator>

#include <GL/glew.h>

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

ENGINE_SPRITE_MANAGER* s_manager = nullptr;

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

bool writes_srgb() { return ccPVRGetsRGB() != 0 && CCConfiguration::sharedConfiguration()->isOpenGL(); }

}  // namespace

ENGINE_SPRITE_MANAGER::ENGINE_SPRITE_MANAGER(int layer_count) {
    for (int i = 0; i < layer_count; ++i) {
        auto* sprites = new CCNode();
        sprites->init();
        sprite_layers.push_back(sprites);
        auto* batches = new CCNode();
        batches->init();
        batch_layers.push_back(batches);
    }
}

ENGINE_SPRITE_MANAGER::~ENGINE_SPRITE_MANAGER() {
    for (CCNode* layer : sprite_layers) layer->release();
    for (CCNode* layer : batch_layers) layer->release();
    if (reprojection != nullptr) reprojection->release();
    if (present_program != nullptr) present_program->release();
    if (render_target != nullptr) render_target->release();
    release_back_layer_cache();
}

void ENGINE_SPRITE_MANAGER::add_sprite_node(CCNode* node, int layer) {
    if (node == nullptr || layer < 0 || layer >= get_layer_count()) return;
    sprite_layers[std::size_t(layer)]->addChild(node);
}

void ENGINE_SPRITE_MANAGER::add_batch_node(CCNode* node, int layer) {
    if (node == nullptr || layer < 0 || layer >= get_layer_count()) return;
    batch_layers[std::size_t(layer)]->addChild(node);
}

void ENGINE_SPRITE_MANAGER::remove_node(CCNode* node) {
    if (node != nullptr && node->getParent() != nullptr) node->removeFromParentAndCleanup(true);
}

bool ENGINE_SPRITE_MANAGER::create_render_target(int kind, int width, int height) {
    CCTexture2DPixelFormat format = kCCTexture2DPixelFormat_RGBA8888;
    const char* fragment = k_copy_fragment;
    bool srgb_decode_off = false;
    if (kind == RENDER_TARGET_HDR) {
        format = kCCTexture2DPixelFormat_RGB16f;
        fragment = k_linear_to_srgb_fragment;
    } else if (kind == RENDER_TARGET_SRGB) {
        format = kCCTexture2DPixelFormat_sRGBA8888;
        if (CCConfiguration::sharedConfiguration()->supportssRGBDecode()) {
            CCLog("Using sRGB decode extension");
            srgb_decode_off = true;
        } else {
            fragment = k_linear_to_srgb_fragment;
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
    if (render_target != nullptr) render_target->release();
    if (present_program != nullptr) present_program->release();
    target->retain();
    render_target = target;
    present_program = program;
    CCSprite* sprite = target->getSprite();
    sprite->setShaderProgram(program);
    sprite->setFlipY(true);
    sprite->setAnchorPoint(CCPoint(0, 0));
    sprite->setPosition(CCPoint(0, 0));
    target->getTexture()->setAntiAliasTexParameters();
    if (srgb_decode_off) target->getTexture()->setsRGBDecodeTexParameter(false);
    update_layout();
    return true;
}

void ENGINE_SPRITE_MANAGER::update_layout() {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    for (CCNode* layer : batch_layers) layer->setScale(1.0f / scale);
    if (render_target != nullptr) {
        const CCSize pixels = render_target->getTexture()->getContentSizeInPixels();
        render_target->getSprite()->setTextureRect(CCRect(0, 0, pixels.width / scale, pixels.height / scale));
    }
}

void ENGINE_SPRITE_MANAGER::set_reprojection_node(CCNode* node) {
    if (node != nullptr) node->retain();
    if (reprojection != nullptr) reprojection->release();
    reprojection = node;
}

void ENGINE_SPRITE_MANAGER::visit() {
    if (!isVisible()) return;
    kmGLPushMatrix();
    transform();
    if (render_target != nullptr) {
        if (writes_srgb()) ccGL().Enable(GL_FRAMEBUFFER_SRGB);
        render_target->beginWithClear(0, 0, 0, 1);
    }
    for (int layer = get_layer_count() - 1; layer >= 0; --layer) {
        if (layer == get_layer_count() - 1 && render_target == nullptr && back_layer_cached &&
            visit_cached_back_layer())
            continue;
        sprite_layers[std::size_t(layer)]->visit();
        batch_layers[std::size_t(layer)]->visit();
    }
    if (render_target != nullptr) {
        render_target->end();
        if (writes_srgb()) ccGL().Disable(GL_FRAMEBUFFER_SRGB);
        if (reprojection != nullptr) {
            reprojection->visit();
        } else {
            render_target->getSprite()->visit();
        }
    }
    kmGLPopMatrix();
}

void ENGINE_SPRITE_MANAGER::set_back_layer_cached(bool cached) {
    back_layer_cached = cached;
    back_layer_dirty = true;
    if (!cached) release_back_layer_cache();
}

void ENGINE_SPRITE_MANAGER::release_back_layer_cache() {
    if (back_layer_framebuffer != 0) ccGL().DeleteFramebuffers(1, &back_layer_framebuffer);
    if (back_layer_texture != 0) ccGLDeleteTexture(back_layer_texture);
    back_layer_framebuffer = 0;
    back_layer_texture = 0;
    std::fill(std::begin(back_layer_view), std::end(back_layer_view), 0);
}

bool ENGINE_SPRITE_MANAGER::visit_cached_back_layer() {
    int view[4] = {};
    ccGL().GetIntegerv(GL_VIEWPORT, view);
    if (view[2] <= 0 || view[3] <= 0) return false;
    int screen = 0;
    ccGL().GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
    float place[36];
    kmMat4 matrix;
    kmGLGetMatrix(KM_GL_MODELVIEW, &matrix);
    std::copy(std::begin(matrix.mat), std::end(matrix.mat), place);
    kmGLGetMatrix(KM_GL_PROJECTION, &matrix);
    std::copy(std::begin(matrix.mat), std::end(matrix.mat), place + 16);
    ccGL().GetFloatv(GL_COLOR_CLEAR_VALUE, place + 32);

    // The texture spans the viewport from the framebuffer's corner, so the layer lands in it where
    // it lands on the screen.
    const int width = view[0] + view[2], height = view[1] + view[3];
    const bool resized = width != back_layer_view[0] + back_layer_view[2] || height != back_layer_view[1] + back_layer_view[3];
    if (resized || back_layer_framebuffer == 0) {
        release_back_layer_cache();
        ccGL().GenTextures(1, &back_layer_texture);
        ccGLBindTexture2D(back_layer_texture);
        // In the window's byte order (unsized, so the driver keeps the order it is given), so that
        // the copy below can be a plain copy of memory.
        if (CCConfiguration::sharedConfiguration()->supportsBGRA8888()) {
            ccGL().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        } else {
            ccGL().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        }
        ccGL().GenFramebuffers(1, &back_layer_framebuffer);
        ccGL().BindFramebuffer(GL_FRAMEBUFFER, back_layer_framebuffer);
        ccGL().FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, back_layer_texture, 0);
        const bool complete = ccGL().CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        ccGL().BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(screen));
        if (!complete) {
            CCLog("Sprite manager: no texture to keep the back layer in; it is drawn every frame");
            set_back_layer_cached(false);
            return false;
        }
        back_layer_dirty = true;
    }
    const bool moved = !std::equal(std::begin(place), std::end(place), std::begin(back_layer_place)) ||
                       !std::equal(std::begin(view), std::end(view), std::begin(back_layer_view));
    if (back_layer_dirty || moved) {
        // Drawn over the window's clear colour, as it would be on the screen.
        // Upside down: a window's rows run the other way from a texture's in Mesa, and a copy
        // that flips on our side and not on its side is a copy of rows it does without drawing.
        ccGL().BindFramebuffer(GL_FRAMEBUFFER, back_layer_framebuffer);
        ccGL().Clear(GL_COLOR_BUFFER_BIT);
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPushMatrix();
        kmMat4 flip;
        kmMat4Scaling(&flip, 1.0f, -1.0f, 1.0f);
        kmGLGetMatrix(KM_GL_PROJECTION, &matrix);
        kmMat4Multiply(&matrix, &flip, &matrix);
        kmGLLoadMatrix(&matrix);
        kmGLMatrixMode(KM_GL_MODELVIEW);
        const int back = get_layer_count() - 1;
        sprite_layers[std::size_t(back)]->visit();
        batch_layers[std::size_t(back)]->visit();
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLPopMatrix();
        kmGLMatrixMode(KM_GL_MODELVIEW);
        ccGL().BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(screen));
        std::copy(std::begin(place), std::end(place), back_layer_place);
        std::copy(std::begin(view), std::end(view), back_layer_view);
        back_layer_dirty = false;
    }
    ccGL().BindFramebuffer(GL_READ_FRAMEBUFFER, back_layer_framebuffer);
    ccGL().BlitFramebuffer(view[0], view[1] + view[3], view[0] + view[2], view[1], view[0], view[1],
                           view[0] + view[2], view[1] + view[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    ccGL().BindFramebuffer(GL_FRAMEBUFFER, static_cast<unsigned>(screen));
    return true;
}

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
    if (s_manager->getParent() != nullptr) s_manager->removeFromParentAndCleanup(true);
    s_manager->release();
    s_manager = nullptr;
}
