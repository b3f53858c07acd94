/*
 * Checks and prepares the current OpenGL context before the engine draws. It requires at least
 * version 2.0 from the GL_VERSION string, then starts GLEW and logs shader support. If the
 * framebuffer functions are still missing after that, it fills GLEW's function pointers from the
 * ARB or EXT framebuffer extension, looking each name up through SDL. Every failure shows a
 * message box and returns false. A context must be current before ccSetUpOpenGLContext is called.
 */
#include "engine/platform/window/CCOpenGLSetup.h"

#include <GL/glew.h>
#include <SDL2/SDL_video.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/platform/CCCommon.h"

namespace q2d {

namespace {

// The framebuffer and renderbuffer entry points, with their core names.
struct EntryPoint {
    // The address of GLEW's function-pointer variable, which loadFramebufferEntryPoints writes
    // through.
    void** function;
    const char* name;
};

// Turns the address of a GLEW pointer variable into void**, so that one table can hold pointers of
// different function types.
template <typename T>
void** slot(T* function) {
    return reinterpret_cast<void**>(function);
}

const EntryPoint kFramebufferEntryPoints[] = {
    {slot(&__glewIsRenderbuffer), "glIsRenderbuffer"},
    {slot(&__glewBindRenderbuffer), "glBindRenderbuffer"},
    {slot(&__glewDeleteRenderbuffers), "glDeleteRenderbuffers"},
    {slot(&__glewGenRenderbuffers), "glGenRenderbuffers"},
    {slot(&__glewRenderbufferStorage), "glRenderbufferStorage"},
    {slot(&__glewGetRenderbufferParameteriv), "glGetRenderbufferParameteriv"},
    {slot(&__glewIsFramebuffer), "glIsFramebuffer"},
    {slot(&__glewBindFramebuffer), "glBindFramebuffer"},
    {slot(&__glewDeleteFramebuffers), "glDeleteFramebuffers"},
    {slot(&__glewGenFramebuffers), "glGenFramebuffers"},
    {slot(&__glewCheckFramebufferStatus), "glCheckFramebufferStatus"},
    {slot(&__glewFramebufferTexture1D), "glFramebufferTexture1D"},
    {slot(&__glewFramebufferTexture2D), "glFramebufferTexture2D"},
    {slot(&__glewFramebufferTexture3D), "glFramebufferTexture3D"},
    {slot(&__glewFramebufferRenderbuffer), "glFramebufferRenderbuffer"},
    {slot(&__glewGetFramebufferAttachmentParameteriv), "glGetFramebufferAttachmentParameteriv"},
    {slot(&__glewGenerateMipmap), "glGenerateMipmap"},
};

// The suffix "" looks up the core names, which ARB_framebuffer_object uses; "EXT" looks up names
// such as glGenFramebuffersEXT. A name SDL cannot find leaves that pointer null.
void loadFramebufferEntryPoints(const char* suffix) {
    for (const EntryPoint& entry : kFramebufferEntryPoints) {
        const std::string name = std::string(entry.name) + suffix;
        *entry.function = SDL_GL_GetProcAddress(name.c_str());
    }
}

bool hasExtension(const char* extensions, const char* name) {
    // A plain substring search in the extension string; a null string counts as having no
    // extensions.
    return extensions != nullptr && std::strstr(extensions, name) != nullptr;
}

}  // namespace

// Reads the leading number of a version string: "4.6.0 NVIDIA" gives 4.6, since strtod stops at
// the second dot. A null string, or one that does not start with a number (end stays at version),
// gives 0.0.
double ccOpenGLVersionNumber(const char* version) {
    if (version == nullptr) {
        return 0.0;
    }
    char* end = nullptr;
    const double number = std::strtod(version, &end);
    return end == version ? 0.0 : number;
}

bool ccSetUpOpenGLContext() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    CCLog("OpenGL version = %s", version != nullptr ? version : "(none)");

    // A version below 2.0, or one that cannot be read (0.0), stops setup before GLEW is started.
    if (ccOpenGLVersionNumber(version) < 2.0) {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "OpenGL 2.0 or higher is required (your version is %s). Please upgrade the driver of your "
                      "video card.",
                      version != nullptr ? version : "unknown");
        CCMessageBox(message, "OpenGL version too old");
        return false;
    }

    // Makes GLEW fetch every entry point, not only those of the extensions it finds listed.
    glewExperimental = GL_TRUE;
    const GLenum glewResult = glewInit();
    if (glewResult != GLEW_OK) {
        CCMessageBox(reinterpret_cast<const char*>(glewGetErrorString(glewResult)), "OpenGL error");
        return false;
    }

    // These checks only log; neither changes the result.
    if (GLEW_ARB_vertex_shader && GLEW_ARB_fragment_shader) {
        CCLog("Ready for GLSL");
    } else {
        CCLog("Not totally ready :(");
    }
    if (glewIsSupported("GL_VERSION_2_0")) {
        CCLog("Ready for OpenGL 2.0");
    } else {
        CCLog("OpenGL 2.0 not supported");
    }

    // A null glGenFramebuffers means glewInit found no core framebuffer functions, so the
    // extensions are tried, ARB first, then EXT.
    if (glGenFramebuffers == nullptr) {
        CCLog("OpenGL: glGenFramebuffers is NULL, try to detect an extension");
        // Core-profile contexts have no extension string; this context is a compatibility one.
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (hasExtension(extensions, "ARB_framebuffer_object")) {
            CCLog("OpenGL: ARB_framebuffer_object is supported");
            loadFramebufferEntryPoints("");
        } else if (hasExtension(extensions, "EXT_framebuffer_object")) {
            CCLog("OpenGL: EXT_framebuffer_object is supported");
            loadFramebufferEntryPoints("EXT");
        } else {
            // With neither extension available setup fails, because every framebuffer call would
            // go through a null pointer.
            CCLog("OpenGL: No framebuffers extension is supported");
            CCLog("OpenGL: Any call to Fbo will crash!");
            CCMessageBox("No OpenGL framebuffer support. Please upgrade the driver of your video card.", "OpenGL error");
            return false;
        }
    }

    // Point sprites take their size from the vertex shader.
    glEnable(GL_PROGRAM_POINT_SIZE);
    return true;
}

}  // namespace q2d
