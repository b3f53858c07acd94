/*
 * Lists the entry points once, as an X-macro, and every table expands from those same lines.
 * ccGLApi gets one function-pointer member per entry, and the source builds the headless and real
 * tables by expanding the list again into lambdas. Each entry carries both the named parameter
 * list and the bare argument list, because a member declaration needs the first and a forwarding
 * call needs the second. Adding an entry point means adding one X line here; the headless table
 * then answers it with a value-initialized result, and the real table calls the gl-prefixed
 * function, so GLEW must declare a function of that name.
 */
#pragma once
// The engine's one table of OpenGL entry points. Every GL call of the engine's drawing code goes
// through ccGL(), never to OpenGL directly, so that the same code runs against the real driver
// (ccGLRealApi, over GLEW) or against a table of our own: the headless table answers every call
// without a context, and tests put a recording table in its place to count calls.
//
// The signatures use plain C types (the GL typedefs are the same types), so that this header does
// not pull in the GL headers.
#include <cstddef>

namespace q2d {

// X(return type, name without the "gl" prefix, parameter list, argument list)
#define Q2D_GL_ENTRY_POINTS(X)                                                                                       \
    X(void, ActiveTexture, (unsigned texture), (texture))                                                            \
    X(void, AlphaFunc, (unsigned func, float ref), (func, ref))                                                      \
    X(void, AttachShader, (unsigned program, unsigned shader), (program, shader))                                    \
    X(void, BindAttribLocation, (unsigned program, unsigned index, const char* name), (program, index, name))        \
    X(void, BindBuffer, (unsigned target, unsigned buffer), (target, buffer))                                        \
    X(void, BindFramebuffer, (unsigned target, unsigned framebuffer), (target, framebuffer))                         \
    X(void, BindRenderbuffer, (unsigned target, unsigned renderbuffer), (target, renderbuffer))                      \
    X(void, BindTexture, (unsigned target, unsigned texture), (target, texture))                                     \
    X(void, BlendEquationSeparate, (unsigned modeRGB, unsigned modeAlpha), (modeRGB, modeAlpha))                     \
    X(void, BlendFunc, (unsigned sfactor, unsigned dfactor), (sfactor, dfactor))                                     \
    X(void, BlitFramebuffer,                                                                                         \
      (int srcX0, int srcY0, int srcX1, int srcY1, int dstX0, int dstY0, int dstX1, int dstY1, unsigned mask,        \
       unsigned filter),                                                                                             \
      (srcX0, srcY0, srcX1, srcY1, dstX0, dstY0, dstX1, dstY1, mask, filter))                                        \
    X(void, BufferData, (unsigned target, std::ptrdiff_t size, const void* data, unsigned usage),                    \
      (target, size, data, usage))                                                                                   \
    X(void, BufferSubData, (unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data),          \
      (target, offset, size, data))                                                                                  \
    X(unsigned, CheckFramebufferStatus, (unsigned target), (target))                                                 \
    X(void, Clear, (unsigned mask), (mask))                                                                          \
    X(void, ClearColor, (float red, float green, float blue, float alpha), (red, green, blue, alpha))                \
    X(void, ClearDepth, (double depth), (depth))                                                                     \
    X(void, ClearStencil, (int s), (s))                                                                              \
    X(void, CompileShader, (unsigned shader), (shader))                                                              \
    X(void, CompressedTexImage2D,                                                                                    \
      (unsigned target, int level, unsigned internalformat, int width, int height, int border, int imageSize,        \
       const void* data),                                                                                            \
      (target, level, internalformat, width, height, border, imageSize, data))                                       \
    X(void, CompressedTexSubImage2D,                                                                                 \
      (unsigned target, int level, int xoffset, int yoffset, int width, int height, unsigned format, int imageSize,  \
       const void* data),                                                                                            \
      (target, level, xoffset, yoffset, width, height, format, imageSize, data))                                     \
    X(unsigned, CreateProgram, (), ())                                                                               \
    X(unsigned, CreateShader, (unsigned type), (type))                                                               \
    X(void, DeleteBuffers, (int n, const unsigned* buffers), (n, buffers))                                           \
    X(void, DeleteFramebuffers, (int n, const unsigned* framebuffers), (n, framebuffers))                            \
    X(void, DeleteProgram, (unsigned program), (program))                                                            \
    X(void, DeleteRenderbuffers, (int n, const unsigned* renderbuffers), (n, renderbuffers))                         \
    X(void, DeleteShader, (unsigned shader), (shader))                                                               \
    X(void, DeleteTextures, (int n, const unsigned* textures), (n, textures))                                        \
    X(void, DepthFunc, (unsigned func), (func))                                                                      \
    X(void, DepthMask, (unsigned char flag), (flag))                                                                 \
    X(void, DetachShader, (unsigned program, unsigned shader), (program, shader))                                    \
    X(void, Disable, (unsigned cap), (cap))                                                                          \
    X(void, DisableVertexAttribArray, (unsigned index), (index))                                                     \
    X(void, DrawArrays, (unsigned mode, int first, int count), (mode, first, count))                                 \
    X(void, DrawElements, (unsigned mode, int count, unsigned type, const void* indices),                            \
      (mode, count, type, indices))                                                                                  \
    X(void, Enable, (unsigned cap), (cap))                                                                           \
    X(void, EnableVertexAttribArray, (unsigned index), (index))                                                      \
    X(void, FramebufferRenderbuffer,                                                                                 \
      (unsigned target, unsigned attachment, unsigned renderbuffertarget, unsigned renderbuffer),                    \
      (target, attachment, renderbuffertarget, renderbuffer))                                                        \
    X(void, FramebufferTexture2D,                                                                                    \
      (unsigned target, unsigned attachment, unsigned textarget, unsigned texture, int level),                       \
      (target, attachment, textarget, texture, level))                                                               \
    X(void, GenBuffers, (int n, unsigned* buffers), (n, buffers))                                                    \
    X(void, GenFramebuffers, (int n, unsigned* framebuffers), (n, framebuffers))                                     \
    X(void, GenRenderbuffers, (int n, unsigned* renderbuffers), (n, renderbuffers))                                  \
    X(void, GenTextures, (int n, unsigned* textures), (n, textures))                                                 \
    X(void, GenerateMipmap, (unsigned target), (target))                                                             \
    X(unsigned, GetError, (), ())                                                                                    \
    X(void, GetFloatv, (unsigned pname, float* data), (pname, data))                                                 \
    X(void, GetBooleanv, (unsigned pname, unsigned char* data), (pname, data))                                       \
    X(void, GetIntegerv, (unsigned pname, int* data), (pname, data))                                                 \
    X(void, GetProgramInfoLog, (unsigned program, int bufSize, int* length, char* infoLog),                          \
      (program, bufSize, length, infoLog))                                                                           \
    X(void, GetProgramiv, (unsigned program, unsigned pname, int* params), (program, pname, params))                 \
    X(void, GetShaderInfoLog, (unsigned shader, int bufSize, int* length, char* infoLog),                            \
      (shader, bufSize, length, infoLog))                                                                            \
    X(void, GetShaderSource, (unsigned shader, int bufSize, int* length, char* source),                              \
      (shader, bufSize, length, source))                                                                             \
    X(void, GetShaderiv, (unsigned shader, unsigned pname, int* params), (shader, pname, params))                    \
    X(const unsigned char*, GetString, (unsigned name), (name))                                                      \
    X(void, GetTexParameteriv, (unsigned target, unsigned pname, int* params), (target, pname, params))              \
    X(int, GetUniformLocation, (unsigned program, const char* name), (program, name))                                \
    X(unsigned char, IsEnabled, (unsigned cap), (cap))                                                               \
    X(void, LinkProgram, (unsigned program), (program))                                                              \
    X(void, PixelStorei, (unsigned pname, int param), (pname, param))                                                \
    X(void, ReadPixels,                                                                                              \
      (int x, int y, int width, int height, unsigned format, unsigned type, void* pixels),                           \
      (x, y, width, height, format, type, pixels))                                                                   \
    X(void, RenderbufferStorage, (unsigned target, unsigned internalformat, int width, int height),                  \
      (target, internalformat, width, height))                                                                       \
    X(void, RenderbufferStorageMultisample,                                                                          \
      (unsigned target, int samples, unsigned internalformat, int width, int height),                                \
      (target, samples, internalformat, width, height))                                                              \
    X(void, Scissor, (int x, int y, int width, int height), (x, y, width, height))                                   \
    X(void, ShaderSource, (unsigned shader, int count, const char* const* string, const int* length),                \
      (shader, count, string, length))                                                                               \
    X(void, StencilFunc, (unsigned func, int ref, unsigned mask), (func, ref, mask))                                 \
    X(void, StencilMask, (unsigned mask), (mask))                                                                    \
    X(void, StencilOp, (unsigned fail, unsigned zfail, unsigned zpass), (fail, zfail, zpass))                        \
    X(void, TexImage2D,                                                                                              \
      (unsigned target, int level, int internalformat, int width, int height, int border, unsigned format,           \
       unsigned type, const void* pixels),                                                                           \
      (target, level, internalformat, width, height, border, format, type, pixels))                                  \
    X(void, TexParameteri, (unsigned target, unsigned pname, int param), (target, pname, param))                     \
    X(void, TexStorage2D, (unsigned target, int levels, unsigned internalformat, int width, int height),             \
      (target, levels, internalformat, width, height))                                                               \
    X(void, TexSubImage2D,                                                                                           \
      (unsigned target, int level, int xoffset, int yoffset, int width, int height, unsigned format, unsigned type,  \
       const void* pixels),                                                                                          \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                                        \
    X(void, Uniform1f, (int location, float v0), (location, v0))                                                     \
    X(void, Uniform2f, (int location, float v0, float v1), (location, v0, v1))                                       \
    X(void, Uniform3f, (int location, float v0, float v1, float v2), (location, v0, v1, v2))                         \
    X(void, Uniform4f, (int location, float v0, float v1, float v2, float v3), (location, v0, v1, v2, v3))           \
    X(void, Uniform1fv, (int location, int count, const float* value), (location, count, value))                     \
    X(void, Uniform2fv, (int location, int count, const float* value), (location, count, value))                     \
    X(void, Uniform3fv, (int location, int count, const float* value), (location, count, value))                     \
    X(void, Uniform4fv, (int location, int count, const float* value), (location, count, value))                     \
    X(void, Uniform1i, (int location, int v0), (location, v0))                                                       \
    X(void, Uniform2i, (int location, int v0, int v1), (location, v0, v1))                                           \
    X(void, Uniform3i, (int location, int v0, int v1, int v2), (location, v0, v1, v2))                               \
    X(void, Uniform4i, (int location, int v0, int v1, int v2, int v3), (location, v0, v1, v2, v3))                   \
    X(void, Uniform1iv, (int location, int count, const int* value), (location, count, value))                       \
    X(void, Uniform2iv, (int location, int count, const int* value), (location, count, value))                       \
    X(void, Uniform3iv, (int location, int count, const int* value), (location, count, value))                       \
    X(void, Uniform4iv, (int location, int count, const int* value), (location, count, value))                       \
    X(void, UniformMatrix3fv, (int location, int count, unsigned char transpose, const float* value),                \
      (location, count, transpose, value))                                                                           \
    X(void, UniformMatrix4fv, (int location, int count, unsigned char transpose, const float* value),                \
      (location, count, transpose, value))                                                                           \
    X(void, UseProgram, (unsigned program), (program))                                                               \
    X(void, VertexAttribPointer,                                                                                     \
      (unsigned index, int size, unsigned type, unsigned char normalized, int stride, const void* pointer),          \
      (index, size, type, normalized, stride, pointer))                                                              \
    X(void, Viewport, (int x, int y, int width, int height), (x, y, width, height))

// Holds one function pointer per listed entry point, named as the GL function without its "gl"
// prefix and null until a table fills it in. A table is a plain aggregate of pointers, so copying
// one, as ccGLSetApi does, replaces every entry at once. A test's recording table can start as a
// copy of the headless table and replace only the entries it counts.
struct ccGLApi {
// Only the return type, name and parameter list are used here; X(void, Clear, (unsigned mask),
// (mask)) becomes "void(*Clear) (unsigned mask) = nullptr;".
#define Q2D_GL_API_MEMBER(ret, name, params, args) ret(*name) params = nullptr;
    // Declares the members in the order of the list.
    Q2D_GL_ENTRY_POINTS(Q2D_GL_API_MEMBER)
#undef Q2D_GL_API_MEMBER
};

// The table in use. It starts as the headless table.
ccGLApi& ccGL();
// Replaces every entry of the table in use.
void ccGLSetApi(const ccGLApi& api);

// Answers every call without a context: names count up from 1, compiles and links succeed, no
// uniform exists (location -1), queries answer 0 and the error is always GL_NO_ERROR.
const ccGLApi& ccGLHeadlessApi();
// Calls the driver through GLEW; usable once ccGLInitEntryPoints succeeded.
const ccGLApi& ccGLRealApi();

// Loads the driver's entry points with the context current (GLEW), then makes the real table the
// one in use. False, logged, when no entry points could be loaded.
bool ccGLInitEntryPoints();

}  // namespace q2d
