/*
 * Queries the current OpenGL context for its vendor, renderer, version, extension list and a few
 * limits, and stores them in one CCGLDriverInfo handed to the shared configuration. The two
 * helpers wrap the GL queries so that a missing string becomes empty and an unanswered integer
 * query gives 0.
 */
#include "engine/platform/window/CCGPUInfo.h"

#include <GL/glew.h>

#include <string>

#include "engine/base/CCConfiguration.h"
#include "engine/platform/window/CCEGLView.h"
#include "engine/platform/window/CCPlatformBackend.h"
#include "engine/rendering/ccGLApi.h"

namespace q2d {

namespace {

// A null from the driver becomes an empty string, because building a std::string from a null
// pointer is undefined.
std::string glString(unsigned name) {
    const unsigned char* text = ccGL().GetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// The value starts at 0, so a name the driver rejects (and so never writes) comes back as 0.
int glInteger(unsigned name) {
    int value = 0;
    ccGL().GetIntegerv(name, &value);
    return value;
}

}  // namespace

void ccGatherGPUInfo() {
    // Without a ready OpenGL backend no GL call is made and nothing is stored in the
    // configuration.
    if (!ccPlatformBackend()->isOpenGLReady()) {
        return;
    }
    CCGLDriverInfo info;
    info.vendor = glString(GL_VENDOR);
    info.renderer = glString(GL_RENDERER);
    info.version = glString(GL_VERSION);
    info.extensions = glString(GL_EXTENSIONS);
    info.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
    info.maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
    // The sample count means something only with multisampled framebuffers.
    const bool multisample = info.extensions.find("GL_ARB_multisample") != std::string::npos &&
                             info.extensions.find("GL_ARB_framebuffer_object") != std::string::npos;
    // When either extension is missing, GL_MAX_SAMPLES is never queried and maxSamples stays 0.
    info.maxSamples = multisample ? glInteger(GL_MAX_SAMPLES) : 0;
    CCEGLView* view = CCEGLView::windowProcTarget();
    // False when there is no window target view, whatever the context is.
    info.isOpenGLES3 = view != nullptr && view->is_opengl_es_3();
    CCConfiguration::sharedConfiguration()->setGLDriverInfo(info);
}

}  // namespace q2d
