/*
 * Builds the two tables behind ccGL and holds the one in use. The headless table is filled by
 * expanding the entry-point list into lambdas that return a value-initialized result; it then
 * overwrites the entries that must give usable answers: names, state queries, compile and link
 * status, logs and strings. The real table forwards each entry to the GLEW function of the same
 * name. The table in use is a function-local static, first copied from the headless table and
 * later overwritten as a whole by ccGLSetApi, which ccGLInitEntryPoints calls only after glewInit
 * succeeds.
 */
#include "engine/rendering/ccGLApi.h"

#include <GL/glew.h>

#include <cstring>

#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// Shared by every headless generator, so no two objects of any kind get the same name, and it
// starts at 1 because 0 means no object in GL; after CreateProgram returns 1, GenTextures(2, ...)
// writes 2 and 3.
unsigned s_uHeadlessNextName = 1;

// T() gives 0 for numbers and null for pointers, and "return void();" is valid, so one template
// serves every return type in the list.
template <class T>
T zeroValue() {
    return T();
}

// How many values a state query writes.
int queryValueCount(unsigned pname) {
    // Any name not listed writes one value, so a caller asking for a wider state gets only its
    // first element written.
    switch (pname) {
        case GL_VIEWPORT:
        case GL_COLOR_CLEAR_VALUE:
        case GL_SCISSOR_BOX:
        case GL_COLOR_WRITEMASK:
            return 4;
        case GL_DEPTH_RANGE:
            return 2;
        default:
            return 1;
    }
}

ccGLApi makeHeadlessApi() {
    ccGLApi api;
// Captureless lambdas convert to the plain function pointers the members hold.
#define Q2D_GL_HEADLESS_ENTRY(ret, name, params, args) \
    api.name = [] params -> ret { return zeroValue<ret>(); };
    Q2D_GL_ENTRY_POINTS(Q2D_GL_HEADLESS_ENTRY)
#undef Q2D_GL_HEADLESS_ENTRY

    api.CreateProgram = []() -> unsigned { return s_uHeadlessNextName++; };
    api.CreateShader = [](unsigned) -> unsigned { return s_uHeadlessNextName++; };
    api.GenTextures = [](int n, unsigned* textures) {
        for (int i = 0; i < n; ++i) {
            textures[i] = s_uHeadlessNextName++;
        }
    };
    api.GenBuffers = [](int n, unsigned* buffers) {
        for (int i = 0; i < n; ++i) {
            buffers[i] = s_uHeadlessNextName++;
        }
    };
    // Same signature as GenBuffers, so the generator lambda is reused and draws on the same
    // counter.
    api.GenFramebuffers = api.GenBuffers;
    api.GenRenderbuffers = api.GenBuffers;
    api.GetIntegerv = [](unsigned pname, int* data) {
        for (int i = 0; i < queryValueCount(pname); ++i) {
            data[i] = 0;
        }
    };
    api.GetFloatv = [](unsigned pname, float* data) {
        for (int i = 0; i < queryValueCount(pname); ++i) {
            data[i] = 0.0f;
        }
    };
    // Always GL_TRUE, so the compile check passes without a driver.
    api.GetShaderiv = [](unsigned, unsigned pname, int* params) {
        *params = pname == GL_COMPILE_STATUS ? GL_TRUE : 0;
    };
    api.GetProgramiv = [](unsigned, unsigned pname, int* params) {
        *params = pname == GL_LINK_STATUS ? GL_TRUE : 0;
    };
    api.GetTexParameteriv = [](unsigned, unsigned, int* params) { *params = 0; };
    // Writes the empty string only when the buffer has room for its terminator.
    api.GetShaderSource = [](unsigned, int bufSize, int* length, char* source) {
        if (length != nullptr) {
            *length = 0;
        }
        if (bufSize > 0 && source != nullptr) {
            source[0] = '\0';
        }
    };
    api.GetShaderInfoLog = api.GetShaderSource;
    api.GetProgramInfoLog = api.GetShaderSource;
    // Points into a string literal, which lives as long as the program.
    api.GetString = [](unsigned) -> const unsigned char* { return reinterpret_cast<const unsigned char*>(""); };
    // -1 is GL's answer for a uniform that does not exist.
    api.GetUniformLocation = [](unsigned, const char*) -> int { return -1; };
    return api;
}

ccGLApi makeRealApi() {
    ccGLApi api;
    // Through a lambda each, so that the argument types convert as in any call.
#define Q2D_GL_REAL_ENTRY(ret, name, params, args) \
    api.name = [] params -> ret { return static_cast<ret>(gl##name args); };
    Q2D_GL_ENTRY_POINTS(Q2D_GL_REAL_ENTRY)
#undef Q2D_GL_REAL_ENTRY
    return api;
}

// A copy rather than a reference, so ccGLSetApi can overwrite it without touching the headless
// table.
ccGLApi& currentApi() {
    static ccGLApi s_api = ccGLHeadlessApi();
    return s_api;
}

}  // namespace

ccGLApi& ccGL() { return currentApi(); }

void ccGLSetApi(const ccGLApi& api) { currentApi() = api; }

const ccGLApi& ccGLHeadlessApi() {
    static const ccGLApi s_headless = makeHeadlessApi();
    return s_headless;
}

const ccGLApi& ccGLRealApi() {
    static const ccGLApi s_real = makeRealApi();
    return s_real;
}

bool ccGLInitEntryPoints() {
    // Core entry points of newer versions are loaded even where the driver does not list the
    // extension that introduced them.
    glewExperimental = GL_TRUE;
    // Needs the GL context current.
    const GLenum status = glewInit();
    if (status != GLEW_OK) {
        CCLog("q2d: ERROR: OpenGL entry points could not be loaded: %s",
              reinterpret_cast<const char*>(glewGetErrorString(status)));
        return false;
    }
    // glewInit may leave an error behind on some drivers.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    // Switched only after success, so a failed load leaves the headless table in use.
    ccGLSetApi(ccGLRealApi());
    return true;
}

}  // namespace q2d
