#pragma once
// The GL state cache: the pieces of OpenGL state that drawing changes most often, each set
// through here so that a request for the value already set costs no OpenGL call, and read from
// here so that a known value costs no query. State changed behind the cache's back leaves it
// wrong until ccGLInvalidateStateCache. Main thread only.
namespace q2d {

// Standard vertex attribute indices.
enum {
    kCCVertexAttrib_Position = 0,
    kCCVertexAttrib_Color = 1,
    kCCVertexAttrib_TexCoords = 2,
    kCCVertexAttrib_MAX,
};

// Bits of ccGLEnableVertexAttribs.
enum {
    kCCVertexAttribFlag_None = 0,
    kCCVertexAttribFlag_Position = 1 << 0,
    kCCVertexAttribFlag_Color = 1 << 1,
    kCCVertexAttribFlag_TexCoords = 1 << 2,
    kCCVertexAttribFlag_PosColorTex = kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color | kCCVertexAttribFlag_TexCoords,
};

// Texture units whose bindings are cached.
constexpr unsigned int kCCMaxActiveTexture = 16;

// Frees the matrix stacks, then forgets every cached value.
void ccGLInvalidateStateCache();

void ccGLUseProgram(unsigned int program);
void ccGLDeleteProgram(unsigned int program);

// Takes the enumerant GL_TEXTURE0 + n, not n.
void ccGLActiveTexture(unsigned int unitEnum);
void ccGLBindTexture2D(unsigned int textureId);
// A unit at or above kCCMaxActiveTexture is bound every time (its binding is not cached).
void ccGLBindTexture2DN(unsigned int textureUnit, unsigned int textureId);
void ccGLBindTextureCubeMapN(unsigned int textureUnit, unsigned int textureId);
void ccGLDeleteTexture(unsigned int textureId);
void ccGLDeleteTextureN(unsigned int textureUnit, unsigned int textureId);

// (GL_ONE, GL_ZERO) switches blending off.
void ccGLBlendFunc(unsigned int sfactor, unsigned int dfactor);
void ccGLBlendEquationSeparate(unsigned int modeRGB, unsigned int modeAlpha);
// Both blend equations GL_FUNC_ADD.
void ccGLBlendResetToCache();
void ccGLSetDefaultBlendEquations();

void ccGLEnableVertexAttribs(unsigned int flags);

void ccGLViewport(int x, int y, int width, int height);
void ccGLGetViewport(int* out);

void ccGLBindFramebuffer(unsigned int framebuffer);
void ccGLBindDrawFramebuffer(unsigned int framebuffer);
void ccGLBindReadFramebuffer(unsigned int framebuffer);
void ccGLGetDrawFramebufferBinding(unsigned int* out);
void ccGLGetFramebufferBinding(unsigned int* out);
void ccGLGetReadFramebufferBinding(unsigned int* out);

void ccGLClearColor(float r, float g, float b, float a);
void ccGLClearDepth(float depth);
void ccGLClearStencil(int s);
void ccGLGetColorClearValue(float* out);
void ccGLGetDepthClearValue(float* out);
void ccGLGetStencilClearValue(int* out);

void ccGLSetsRGBWriteEnabled(bool enabled);
void ccGLSetDefaultsRGBWriteEnabled();

void ccSetProjectionMatrixDirty();

// The node draw set-up's server state hook; there is no server state to change.
inline void ccGLEnable(int /*flags*/) {}

}  // namespace q2d
