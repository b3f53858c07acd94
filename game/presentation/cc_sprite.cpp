#include "game/presentation/cc_sprite.h"

#include <GL/glew.h>

#include <cstddef>
#include <cstring>

#include "engine/nodes/CCDirector.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

using namespace q2d;

CC_SPRITE::CC_SPRITE()
    : vertices{},
      overrides{},
      brightness(1.0f),
      use_override_texture_coordinates(false),
      use_override_positions(false),
      viewport{-1, -1, -1, -1} {}

CC_SPRITE::~CC_SPRITE() = default;

CC_SPRITE* CC_SPRITE::create_with_texture(CCTexture2D* texture) {
    auto* sprite = new CC_SPRITE();
    if (!sprite->initWithTexture(texture)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

void CC_SPRITE::add_texture(int unit, unsigned int name) { textures.push_back(TEXTURE_INFO{name, unit}); }

void CC_SPRITE::set_texture(int unit, unsigned int name) {
    for (TEXTURE_INFO& info : textures) {
        if (info.unit == unit) {
            info.name = name;
            return;
        }
    }
}

void CC_SPRITE::set_modelview_matrix(const kmMat4& matrix) {
    if (!modelview) {
        modelview = std::make_unique<kmMat4>();
        saved_modelview = std::make_unique<kmMat4>();
    }
    *modelview = matrix;
}

void CC_SPRITE::set_projection_matrix(const kmMat4& matrix) {
    if (!projection) {
        projection = std::make_unique<kmMat4>();
        saved_projection = std::make_unique<kmMat4>();
    }
    *projection = matrix;
}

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
    const float* corners[4] = {top_left, bottom_left, top_right, bottom_right};
    for (int i = 0; i < 4; ++i) std::memcpy(overrides[i].position, corners[i], sizeof overrides[i].position);
    use_override_positions = true;
}

void CC_SPRITE::set_viewport(float x, float y, float width, float height) {
    const float scale = CCDirector::sharedDirector()->getContentScaleFactor();
    viewport[0] = int(x * scale);
    viewport[1] = int(y * scale);
    viewport[2] = int(width * scale);
    viewport[3] = int(height * scale);
}

void CC_SPRITE::draw() {
    CCGLProgram* program = getShaderProgram();
    if (program == nullptr) return;
    if (modelview) {
        kmGLGetMatrix(KM_GL_MODELVIEW, saved_modelview.get());
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadMatrix(modelview.get());
    }
    if (projection) {
        kmGLGetMatrix(KM_GL_PROJECTION, saved_projection.get());
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadMatrix(projection.get());
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }
    int saved_viewport[4] = {0, 0, 0, 0};
    const bool own_viewport = viewport[0] != -1;
    if (own_viewport) {
        ccGLGetViewport(saved_viewport);
        ccGLViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    program->use();
    program->setUniformsForBuiltins();
    const ccBlendFunc blend = getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLSetDefaultBlendEquations();
    ccGLBindTexture2DN(0, getTexture() != nullptr ? getTexture()->getName() : 0);
    for (const TEXTURE_INFO& info : textures) ccGLBindTexture2DN(unsigned(info.unit), info.name);
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);

    const ccV3F_C4B_T2F_Quad quad = getQuad();
    const ccV3F_C4B_T2F* corners[4] = {&quad.tl, &quad.bl, &quad.tr, &quad.br};
    for (int i = 0; i < 4; ++i) {
        const ccV3F_C4B_T2F& corner = *corners[i];
        vertices[i].position[0] = corner.vertices.x;
        vertices[i].position[1] = corner.vertices.y;
        vertices[i].position[2] = corner.vertices.z;
        vertices[i].colour[0] = float(corner.colors.r) / 255.0f * brightness;
        vertices[i].colour[1] = float(corner.colors.g) / 255.0f * brightness;
        vertices[i].colour[2] = float(corner.colors.b) / 255.0f * brightness;
        vertices[i].colour[3] = float(corner.colors.a) / 255.0f;
        vertices[i].texture_coordinate[0] = corner.texCoords.u;
        vertices[i].texture_coordinate[1] = corner.texCoords.v;
        if (use_override_texture_coordinates) {
            std::memcpy(vertices[i].texture_coordinate, overrides[i].texture_coordinate,
                        sizeof vertices[i].texture_coordinate);
        }
        if (use_override_positions) {
            std::memcpy(vertices[i].position, overrides[i].position, sizeof vertices[i].position);
        }
    }
    const auto* base = reinterpret_cast<const unsigned char*>(vertices);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, sizeof(VERTEX),
                               base + offsetof(VERTEX, position));
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, sizeof(VERTEX),
                               base + offsetof(VERTEX, colour));
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, sizeof(VERTEX),
                               base + offsetof(VERTEX, texture_coordinate));
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (own_viewport) ccGLViewport(saved_viewport[0], saved_viewport[1], saved_viewport[2], saved_viewport[3]);
    if (modelview) {
        kmGLMatrixMode(KM_GL_MODELVIEW);
        kmGLLoadMatrix(saved_modelview.get());
    }
    if (projection) {
        kmGLMatrixMode(KM_GL_PROJECTION);
        kmGLLoadMatrix(saved_projection.get());
        kmGLMatrixMode(KM_GL_MODELVIEW);
    }
    ++g_uNumberOfDraws;
}
