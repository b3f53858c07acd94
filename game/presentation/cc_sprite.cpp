/*
 * Draws a CCSprite's quad directly instead of through the engine's default path. Each draw copies
 * the quad's four corners into a private vertex array, scales their colour by brightness, and
 * swaps in override texture coordinates or positions where they are set. It binds the sprite's
 * texture on unit 0 and each extra texture entry on its own unit, then draws one four-vertex
 * triangle strip. Optional modelview and projection matrices and a viewport are loaded before the
 * draw, and the saved ones are put back after it. The setters only store state, and nothing
 * reaches GL until draw runs.
 */
#include "game/presentation/cc_sprite.h"

#include <GL/glew.h>

#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/nodes/CCDirector.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

using namespace q2d;

// A brightness of 1 leaves the quad's colours unchanged. With has_viewport false, draw keeps
// whatever viewport is current until set_viewport is called.
CC_SPRITE::CC_SPRITE()
    : vertices{},
      overrides{},
      brightness(1.0f),
      use_override_texture_coordinates(false),
      use_override_positions(false),
      viewport{0, 0, 0, 0},
      has_viewport(false) {}

CC_SPRITE::~CC_SPRITE() = default;

// The sprite is deleted directly when init fails, because it has not been autoreleased yet. On
// success the caller gets an autoreleased object and must retain it to keep it.
CC_SPRITE* CC_SPRITE::create_with_texture(CCTexture2D* texture) {
    auto* sprite = new CC_SPRITE();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// Nothing checks for duplicates. Two entries on one unit are both bound in draw, in order, so the
// later one is the texture that unit ends up with.
void CC_SPRITE::add_texture(int unit, unsigned int name) { textures.push_back(TEXTURE_INFO{name, unit}); }

void CC_SPRITE::set_texture(int unit, unsigned int name) {
    for (TEXTURE_INFO& info : textures) {
        if (info.unit == unit) {
            info.name = name;
            return;
        }
    }
}

// The saved slot is allocated together with the override. Draw uses the override pointer as its
// flag, and saving and restoring then always has storage to use.
void CC_SPRITE::set_modelview_matrix(const kmMat4& matrix) {
    if (!modelview) {
        modelview = std::make_unique<kmMat4>();
        saved_modelview = std::make_unique<kmMat4>();
    }
    *modelview = matrix;
}

// saved_projection may already exist, because set_viewport also allocates it.
void CC_SPRITE::set_projection_matrix(const kmMat4& matrix) {
    if (!projection) {
        projection = std::make_unique<kmMat4>();
        saved_projection = std::make_unique<kmMat4>();
    }
    *projection = matrix;
}

// Corners are stored as top left, bottom left, top right, bottom right, with y growing from top to
// bottom. For example, (0, 0, 128, 32) gives (0,0), (0,32), (128,0), (128,32).
void CC_SPRITE::set_texture_coordinates(float x, float y, float width, float height) {
    const float corners[4][2] = {{x, y}, {x, y + height}, {x + width, y}, {x + width, y + height}};
    for (int i = 0; i < 4; ++i) {
        overrides[i].texture_coordinate[0] = corners[i][0];
        overrides[i].texture_coordinate[1] = corners[i][1];
    }
    use_override_texture_coordinates = true;
}

void CC_SPRITE::set_vertex_positions(const float top_left[3], const float top_right[3], const float bottom_left[3],
                                     const float bottom_right[3]) {
    // The arguments arrive as top left, top right, bottom left, bottom right but are stored in
    // strip order. Keeping them in argument order would cross the strip's two triangles.
    const float* corners[4] = {top_left, bottom_left, top_right, bottom_right};
    for (int i = 0; i < 4; ++i) std::memcpy(overrides[i].position, corners[i], sizeof overrides[i].position);
    use_override_positions = true;
}

// Points become pixels through the content scale. For example, at scale 2, (10, 20, 100, 50) is
// stored as (20, 40, 200, 100). Draw saves the projection whenever it uses its own viewport, even
// without a projection matrix, so the saved slot is needed here too.
void CC_SPRITE::set_viewport(float x, float y, float width, float height) {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    viewport[0] = x * scale;
    viewport[1] = y * scale;
    viewport[2] = width * scale;
    viewport[3] = height * scale;
    has_viewport = true;
    if (!saved_projection) saved_projection = std::make_unique<kmMat4>();
}

void CC_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    // Without a shader program, nothing is drawn and no GL or matrix state is touched.
    if (program == nullptr) return;
    if (modelview) {
        kmGLGetMatrix(KM_GL_MODELVIEW, saved_modelview.get());
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadMatrix(modelview.get());
    }
    int saved_viewport[4] = {0, 0, 0, 0};
    // A zero or negative width or height leaves both the current viewport and the projection
    // alone.
    const bool own_viewport = has_viewport && viewport[2] > 0.0f && viewport[3] > 0.0f;
    if (projection || own_viewport) {
        kmGLGetMatrix(KM_GL_PROJECTION, saved_projection.get());
        // Without its own projection, the sprite fits the projection it has just saved.
        kmMat4 used = projection ? *projection : *saved_projection;
        if (own_viewport) {
            // The whole pixels around the wanted rectangle, and the projection moved and scaled
            // from the wanted rectangle's clip space into theirs: a fraction of a pixel lost to
            // rounding would shift the drawing against the picture under it.
            const float left = std::floor(viewport[0]), bottom = std::floor(viewport[1]);
            const float right = std::ceil(viewport[0] + viewport[2]), top = std::ceil(viewport[1] + viewport[3]);
            const float width = right - left, height = top - bottom;
            kmMat4 fit, fitted;
            kmMat4Identity(&fit);
            // Worked example: x 10.2, width 100 gives left 10, right 111 and whole width 101. The
            // scale is 100/101 and the shift is (0.4 + 100 − 101)/101 ≈ −0.00594. That moves the
            // centre from 60.5 back to 60.2 pixels, which is 0.3 of the 50.5-pixel half width.
            fit.mat[0] = viewport[2] / width;
            fit.mat[5] = viewport[3] / height;
            fit.mat[12] = (2.0f * (viewport[0] - left) + viewport[2] - width) / width;
            fit.mat[13] = (2.0f * (viewport[1] - bottom) + viewport[3] - height) / height;
            // fit × used applies fit after the projection, in clip space. Reversing the order
            // would scale world coordinates instead.
            kmMat4Multiply(&fitted, &fit, &used);
            used = fitted;
            // The viewport that was current is kept so it can be put back after the draw.
            ccGLGetViewport(saved_viewport);
            // The edges were floored and ceiled, so these int casts lose nothing.
            ccGLViewport(int(left), int(bottom), int(width), int(height));
        }
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadMatrix(&used);
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }

    program->use();
    // This must come after the matrices are loaded, so that the shader receives the sprite's own
    // matrices rather than the ones that were current before.
    program->setUniformsForBuiltins();
    const ccBlendFunc blend = getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLSetDefaultBlendEquations();
    // Unit 0 gets the sprite's texture, or 0 when it has none. An extra entry on unit 0 would then
    // replace it.
    ccGLBindTexture2DN(0, getTexture() != nullptr ? getTexture()->getName() : 0);
    for (const TEXTURE_INFO& info : textures) ccGLBindTexture2DN(unsigned(info.unit), info.name);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    const ccV3F_C4B_T2F_Quad quad = getQuad();
    // The order tl, bl, tr, br gives the strip the triangles tl-bl-tr and bl-tr-br, which together
    // cover the quad.
    const ccV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    for (int i = 0; i < 4; ++i) {
        const ccV3F_C4B_T2F& corner = *corners[i];
        vertices[i].position[0] = corner.vertices.x;
        vertices[i].position[1] = corner.vertices.y;
        vertices[i].position[2] = corner.vertices.z;
        // For example, red 255 at brightness 0.5 gives 0.5. Alpha is not scaled, so brightness
        // changes light and not coverage.
        vertices[i].colour[0] = float(corner.colors.r) / 255.0f * brightness;
        vertices[i].colour[1] = float(corner.colors.g) / 255.0f * brightness;
        vertices[i].colour[2] = float(corner.colors.b) / 255.0f * brightness;
        vertices[i].colour[3] = float(corner.colors.a) / 255.0f;
        vertices[i].texture_coordinate[0] = corner.texCoords.u;
        vertices[i].texture_coordinate[1] = corner.texCoords.v;
        // Each override replaces only its own field, after the quad's value has been copied, so
        // positions and coordinates can be overridden separately.
        if (use_override_texture_coordinates) {
            std::memcpy(vertices[i].texture_coordinate, overrides[i].texture_coordinate,
                        sizeof vertices[i].texture_coordinate);
        }
        if (use_override_positions) {
            std::memcpy(vertices[i].position, overrides[i].position, sizeof vertices[i].position);
        }
    }
    // The arrays are client-side and point into the member array, 36 bytes a vertex, so they stay
    // valid through the DrawArrays call below.
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, sizeof(VERTEX),
                               base + offsetof(VERTEX, position));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, sizeof(VERTEX),
                               base + offsetof(VERTEX, colour));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(VERTEX),
                               base + offsetof(VERTEX, texture_coordinate));
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    // The viewport, modelview and projection are each put back only if this draw changed them, and
    // the matrix mode is left as modelview.
    if (own_viewport) ccGLViewport(saved_viewport[0], saved_viewport[1], saved_viewport[2], saved_viewport[3]);
    if (modelview) {
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadMatrix(saved_modelview.get());
    }
    if (projection || own_viewport) {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadMatrix(saved_projection.get());
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }
    // Each call counts as one draw in the engine's draw counter.
    ++g_uNumberOfDraws;
}
