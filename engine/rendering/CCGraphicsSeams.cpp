/*
 * Connects the engine's seam table to the rendering layer by installing lambdas for blending,
 * clearing, depth test, state-cache invalidation, texture pixel-format defaults, shader lookup and
 * colour-layer drawing, plus hooks that purge the texture and shader caches.
 * ccInstallGraphicsSeams fills the table and must run before the engine calls any of these
 * entries.
 */
#include "engine/rendering/CCGraphicsSeams.h"

#include <GL/glew.h>

#include "engine/nodes/CCEngineSeams.h"
#include "engine/nodes/CCLayer.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureCache.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// Order matters: the program is made current and fed its built-ins, then the position and colour
// arrays are pointed at the layer's square, the layer's blend is set, and four vertices draw the
// square as a triangle strip.
void drawLayerColor(CCLayerColor* layer) {
    if (CCGLProgram* program = layer->getShaderProgram()) {
        program->use();
        program->setUniformsForBuiltins();
    }
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, layer->getSquareVertices());
    ccGL().VertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, layer->getSquareColors());
    const ccBlendFunc blend = layer->getBlendFunc();
    ccGLBlendFunc(blend.src, blend.dst);
    ccGLBlendResetToCache();
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

}  // namespace

void ccInstallGraphicsSeams() {
    CCGraphicsSeam& graphics = ccEngineSeams().graphics;
    graphics.blendFunc = [](unsigned int src, unsigned int dst) { ccGLBlendFunc(src, dst); };
    graphics.clearColor = [](float r, float g, float b, float a) { ccGLClearColor(r, g, b, a); };
    graphics.setDepthTest = [](bool on) {
        if (on) {
            // Clearing depth to 1.0 with LEQUAL lets a fragment at the same depth as a previous
            // one still pass.
            ccGLClearDepth(1.0f);
            ccGL().Enable(GL_DEPTH_TEST);
            ccGL().DepthFunc(GL_LEQUAL);
        } else {
            ccGL().Disable(GL_DEPTH_TEST);
        }
    };
    // The stencil goes with the depth: on a packed depth-stencil buffer a depth-only clear has to
    // keep each pixel's stencil byte, which a software renderer does pixel by pixel every frame.
    graphics.clearBuffers = [] { ccGL().Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT); };
    graphics.projectionMatrixChanged = [] { ccSetProjectionMatrixDirty(); };
    graphics.invalidateStateCache = [] { ccGLInvalidateStateCache(); };
    graphics.setDefaultAlphaPixelFormat = [](int pixelFormat) {
        // Ints outside the enum's range are ignored rather than cast.
        if (pixelFormat >= 0 && pixelFormat < kCCTexture2DPixelFormatCount) {
            CCTexture2D::setDefaultAlphaPixelFormat(static_cast<CCTexture2DPixelFormat>(pixelFormat));
        }
    };
    graphics.setPVRImagesHavePremultipliedAlpha = [](bool premultiplied) {
        CCTexture2D::PVRImagesHavePremultipliedAlpha(premultiplied);
    };
    graphics.programAsObject = [](CCGLProgram* program) -> CCObject* { return program; };
    graphics.programForKey = [](const char* key) -> CCGLProgram* {
        CCShaderCache* cache = CCShaderCache::sharedShaderCache();
        // Without a shader cache the lookup yields null instead of failing.
        return cache != nullptr ? cache->programForKey(key) : nullptr;
    };
    graphics.drawLayerColor = drawLayerColor;

    CCCachePurgeSeam& purges = ccEngineSeams().purges;
    purges.textureCache = [] { CCTextureCache::purgeSharedTextureCache(); };
    purges.removeUnusedTextures = [] { CCTextureCache::sharedTextureCache()->removeUnusedTextures(); };
    purges.shaderCache = [] { CCShaderCache::purgeSharedShaderCache(); };
}

}  // namespace q2d
