/*
 * Keeps one file-scope StateCache of OpenGL state and sends each setter through it: a request for
 * the value already recorded returns with no GL call, and a changed value is recorded and then
 * passed on through ccGL(). Each value starts as kUnknown or with its Valid flag false, so the
 * first set reaches GL. The viewport, framebuffer and clear-value getters query GL once while
 * their flag is false and answer from the cache after that. Deleting a program or texture clears
 * the matching entries, so a later bind of a reused name is not skipped. ccGLInvalidateStateCache
 * frees the matrix stacks and puts every field back to its starting state.
 */
#include "engine/rendering/ccGLStateCache.h"

#include <GL/glew.h>

#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kmGLMatrixStack.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/base/CCConfiguration.h"

namespace q2d {

namespace {

// Never a name that OpenGL hands out.
constexpr unsigned int kUnknown = 0xFFFFFFFFu;

// Fields that start at kUnknown differ from any name OpenGL hands out, so the first request
// reaches GL. Values with no spare marker (ints, floats, bools, and framebuffer 0, which is a real
// name) carry a separate Valid flag instead.
struct StateCache {
    unsigned int currentProgram = kUnknown;
    unsigned int activeTexture = kUnknown;
    // Indexed by unit number 0 to kCCMaxActiveTexture - 1, not by the GL_TEXTUREn enumerant.
    unsigned int boundTextures2D[kCCMaxActiveTexture];
    unsigned int boundTexturesCubeMap[kCCMaxActiveTexture];
    unsigned int blendSrc = kUnknown;
    unsigned int blendDst = kUnknown;
    unsigned int blendEquationRGB = kUnknown;
    unsigned int blendEquationAlpha = kUnknown;
    // One entry per attribute index, matching bits 0 to 2 of ccGLEnableVertexAttribs. There is no
    // Valid flag: it starts false, so a first request to disable an attribute issues no call.
    bool vertexAttribEnabled[3] = {false, false, false};

    int viewport[4] = {0, 0, 0, 0};
    bool viewportValid = false;
    unsigned int drawFramebuffer = 0;
    bool drawFramebufferValid = false;
    unsigned int readFramebuffer = 0;
    bool readFramebufferValid = false;

    float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool clearColorValid = false;
    float clearDepth = 0.0f;
    bool clearDepthValid = false;
    int clearStencil = 0;
    bool clearStencilValid = false;

    // Not trusted until sRGBWriteValid is set by the first successful ccGLSetsRGBWriteEnabled.
    bool sRGBWrite = true;
    bool sRGBWriteValid = false;

    unsigned int projectionMatrixMarker = kUnknown;

    // The texture tables are filled in a loop because zero-initialising them would record texture
    // 0, a real name, as bound.
    StateCache() {
        for (unsigned int i = 0; i < kCCMaxActiveTexture; ++i) {
            boundTextures2D[i] = kUnknown;
            boundTexturesCubeMap[i] = kUnknown;
        }
    }
};

StateCache s_cache;

// Units below kCCMaxActiveTexture are compared with the table and recorded; units at or above it
// bind on every call. The unit is made active first because glBindTexture acts on the active unit,
// and it stays active afterwards. Example: ccGLBindTexture2DN(3, 7) twice sets table[3] = 7,
// activates GL_TEXTURE0 + 3 and binds; the second call returns at the comparison.
void bindTextureN(unsigned int* table, unsigned int target, unsigned int unit, unsigned int texture) {
    if (unit < kCCMaxActiveTexture) {
        if (table[unit] == texture) {
            return;
        }
        table[unit] = texture;
    }
    ccGLActiveTexture(GL_TEXTURE0 + unit);
    ccGL().BindTexture(target, texture);
}

}  // namespace

void ccGLInvalidateStateCache() {
    kmGLFreeAll();
    // Assigning a fresh StateCache runs the constructor again, resetting every field and flag.
    s_cache = StateCache();
}

void ccGLUseProgram(unsigned int program) {
    if (program != s_cache.currentProgram) {
        s_cache.currentProgram = program;
        ccGL().UseProgram(program);
    }
}

void ccGLDeleteProgram(unsigned int program) {
    // GL may hand a deleted name out again, so forgetting it lets a later ccGLUseProgram with that
    // name reach GL.
    if (program == s_cache.currentProgram) {
        s_cache.currentProgram = kUnknown;
    }
    ccGL().DeleteProgram(program);
}

void ccGLActiveTexture(unsigned int unitEnum) {
    // Compares enumerants, so a caller passing a bare unit number n is cached and sent as that raw
    // value.
    if (unitEnum != s_cache.activeTexture) {
        s_cache.activeTexture = unitEnum;
        ccGL().ActiveTexture(unitEnum);
    }
}

void ccGLBindTexture2D(unsigned int textureId) { ccGLBindTexture2DN(0, textureId); }

void ccGLBindTexture2DN(unsigned int textureUnit, unsigned int textureId) {
    bindTextureN(s_cache.boundTextures2D, GL_TEXTURE_2D, textureUnit, textureId);
}

void ccGLBindTextureCubeMapN(unsigned int textureUnit, unsigned int textureId) {
    bindTextureN(s_cache.boundTexturesCubeMap, GL_TEXTURE_CUBE_MAP, textureUnit, textureId);
}

void ccGLDeleteTexture(unsigned int textureId) {
    // GL drops a deleted texture from every unit that holds it, so every unit of both tables is
    // cleared.
    for (unsigned int i = 0; i < kCCMaxActiveTexture; ++i) {
        if (s_cache.boundTextures2D[i] == textureId) {
            s_cache.boundTextures2D[i] = kUnknown;
        }
        if (s_cache.boundTexturesCubeMap[i] == textureId) {
            s_cache.boundTexturesCubeMap[i] = kUnknown;
        }
    }
    ccGL().DeleteTextures(1, &textureId);
}

void ccGLDeleteTextureN(unsigned int textureUnit, unsigned int textureId) {
    // Only this unit's entries are cleared; a unit beyond the table clears nothing, though the
    // texture is still deleted.
    if (textureUnit < kCCMaxActiveTexture) {
        if (s_cache.boundTextures2D[textureUnit] == textureId) {
            s_cache.boundTextures2D[textureUnit] = kUnknown;
        }
        if (s_cache.boundTexturesCubeMap[textureUnit] == textureId) {
            s_cache.boundTexturesCubeMap[textureUnit] = kUnknown;
        }
    }
    ccGL().DeleteTextures(1, &textureId);
}

void ccGLBlendFunc(unsigned int sfactor, unsigned int dfactor) {
    // The pair counts as one value: changing either factor sends the whole state again.
    if (sfactor == s_cache.blendSrc && dfactor == s_cache.blendDst) {
        return;
    }
    s_cache.blendSrc = sfactor;
    s_cache.blendDst = dfactor;
    // (GL_ONE, GL_ZERO) turns GL_BLEND off and leaves GL's factors as they were. A later
    // (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) enables blending and sets the factors again.
    if (sfactor == GL_ONE && dfactor == GL_ZERO) {
        ccGL().Disable(GL_BLEND);
    } else {
        ccGL().Enable(GL_BLEND);
        ccGL().BlendFunc(sfactor, dfactor);
    }
}

void ccGLBlendEquationSeparate(unsigned int modeRGB, unsigned int modeAlpha) {
    // If either mode differs, both are sent together.
    if (modeRGB != s_cache.blendEquationRGB || modeAlpha != s_cache.blendEquationAlpha) {
        s_cache.blendEquationRGB = modeRGB;
        s_cache.blendEquationAlpha = modeAlpha;
        ccGL().BlendEquationSeparate(modeRGB, modeAlpha);
    }
}

void ccGLBlendResetToCache() { ccGLBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD); }

void ccGLSetDefaultBlendEquations() { ccGLBlendResetToCache(); }

void ccGLEnableVertexAttribs(unsigned int flags) {
    // Bit i of flags controls attribute i, and bits above 2 are ignored. Example: flags 5 enables
    // 0 and 2 and disables 1 if it was on.
    for (unsigned int i = 0; i < 3; ++i) {
        const bool wanted = (flags & (1u << i)) != 0;
        if (wanted != s_cache.vertexAttribEnabled[i]) {
            if (wanted) {
                ccGL().EnableVertexAttribArray(i);
            } else {
                ccGL().DisableVertexAttribArray(i);
            }
            s_cache.vertexAttribEnabled[i] = wanted;
        }
    }
}

void ccGLViewport(int x, int y, int width, int height) {
    int* v = s_cache.viewport;
    // Skips only when the cache is valid and all four numbers match.
    if (s_cache.viewportValid && v[0] == x && v[1] == y && v[2] == width && v[3] == height) {
        return;
    }
    v[0] = x;
    v[1] = y;
    v[2] = width;
    v[3] = height;
    s_cache.viewportValid = true;
    ccGL().Viewport(x, y, width, height);
}

void ccGLGetViewport(int* out) {
    if (!s_cache.viewportValid) {
        // The first read fills the cache from GL. out must hold four ints.
        ccGL().GetIntegerv(GL_VIEWPORT, s_cache.viewport);
        s_cache.viewportValid = true;
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = s_cache.viewport[i];
    }
}

void ccGLBindDrawFramebuffer(unsigned int framebuffer) {
    // Framebuffer 0 is the default framebuffer, so validity needs its own flag rather than a
    // marker value.
    if (!s_cache.drawFramebufferValid || s_cache.drawFramebuffer != framebuffer) {
        s_cache.drawFramebuffer = framebuffer;
        s_cache.drawFramebufferValid = true;
        ccGL().BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    }
}

void ccGLBindReadFramebuffer(unsigned int framebuffer) {
    if (!s_cache.readFramebufferValid || s_cache.readFramebuffer != framebuffer) {
        s_cache.readFramebuffer = framebuffer;
        s_cache.readFramebufferValid = true;
        ccGL().BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    }
}

void ccGLBindFramebuffer(unsigned int framebuffer) {
    // Each target has its own cache, so one call issues zero, one or two binds.
    ccGLBindDrawFramebuffer(framebuffer);
    ccGLBindReadFramebuffer(framebuffer);
}

void ccGLGetDrawFramebufferBinding(unsigned int* out) {
    if (!s_cache.drawFramebufferValid) {
        int value = 0;
        // In GL, GL_FRAMEBUFFER_BINDING is the draw framebuffer binding.
        ccGL().GetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
        s_cache.drawFramebuffer = static_cast<unsigned int>(value);
        s_cache.drawFramebufferValid = true;
    }
    *out = s_cache.drawFramebuffer;
}

void ccGLGetFramebufferBinding(unsigned int* out) { ccGLGetDrawFramebufferBinding(out); }

void ccGLGetReadFramebufferBinding(unsigned int* out) {
    if (!s_cache.readFramebufferValid) {
        int value = 0;
        ccGL().GetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &value);
        s_cache.readFramebuffer = static_cast<unsigned int>(value);
        s_cache.readFramebufferValid = true;
    }
    *out = s_cache.readFramebuffer;
}

void ccGLClearColor(float r, float g, float b, float a) {
    float* c = s_cache.clearColor;
    // Exact float comparison: a NaN component never matches, so such a colour is sent on every
    // call.
    if (s_cache.clearColorValid && c[0] == r && c[1] == g && c[2] == b && c[3] == a) {
        return;
    }
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
    s_cache.clearColorValid = true;
    ccGL().ClearColor(r, g, b, a);
}

void ccGLClearDepth(float depth) {
    if (s_cache.clearDepthValid && s_cache.clearDepth == depth) {
        return;
    }
    s_cache.clearDepth = depth;
    s_cache.clearDepthValid = true;
    // Widened because ClearDepth takes a double.
    ccGL().ClearDepth(static_cast<double>(depth));
}

void ccGLClearStencil(int s) {
    if (s_cache.clearStencilValid && s_cache.clearStencil == s) {
        return;
    }
    s_cache.clearStencil = s;
    s_cache.clearStencilValid = true;
    ccGL().ClearStencil(s);
}

void ccGLGetColorClearValue(float* out) {
    if (!s_cache.clearColorValid) {
        ccGL().GetFloatv(GL_COLOR_CLEAR_VALUE, s_cache.clearColor);
        s_cache.clearColorValid = true;
    }
    for (int i = 0; i < 4; ++i) {
        out[i] = s_cache.clearColor[i];
    }
}

void ccGLGetDepthClearValue(float* out) {
    if (!s_cache.clearDepthValid) {
        ccGL().GetFloatv(GL_DEPTH_CLEAR_VALUE, &s_cache.clearDepth);
        s_cache.clearDepthValid = true;
    }
    *out = s_cache.clearDepth;
}

void ccGLGetStencilClearValue(int* out) {
    if (!s_cache.clearStencilValid) {
        ccGL().GetIntegerv(GL_STENCIL_CLEAR_VALUE, &s_cache.clearStencil);
        s_cache.clearStencilValid = true;
    }
    *out = s_cache.clearStencil;
}

void ccGLSetsRGBWriteEnabled(bool enabled) {
    // Without the extension nothing is cached or sent, and the warning is logged on every call.
    if (!CCConfiguration::sharedConfiguration()->supportssRGBWriteControl()) {
        CCLog("Warning: sRGB_write_control extension is not available");
        return;
    }
    if (s_cache.sRGBWriteValid && s_cache.sRGBWrite == enabled) {
        return;
    }
    s_cache.sRGBWrite = enabled;
    s_cache.sRGBWriteValid = true;
    if (enabled) {
        ccGL().Enable(GL_FRAMEBUFFER_SRGB);
    } else {
        ccGL().Disable(GL_FRAMEBUFFER_SRGB);
    }
}

void ccGLSetDefaultsRGBWriteEnabled() { ccGLSetsRGBWriteEnabled(true); }

void ccSetProjectionMatrixDirty() { s_cache.projectionMatrixMarker = kUnknown; }

}  // namespace q2d
