/*
 * Shared GL helpers: a textured program taken from the program cache, a zero-filled texture of any
 * size and format, and an overwrite of a texture's top-left rectangle in the texture's own format.
 * The first two hand the caller a reference, or null after logging.
 */
#include "game/presentation/texture_helpers.h"

#include <GL/glew.h>

#include <vector>

#include "engine/platform/CCCommon.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "engine/rendering/ccShaders.h"
#include "game/presentation/program_cache.h"

using namespace q2d;

// Binds position, colour and texture coordinate to fixed attribute slots, so every fragment source
// paired with this vertex stage reads the same inputs.
PROGRAM_SOURCES texture_shader_program_sources(const char* fragment_source) {
    return PROGRAM_SOURCES{ccPositionTextureColor_vert,
                           fragment_source,
                           {{kCCAttributeNamePosition, kCCVertexAttrib_Position},
                            {kCCAttributeNameColor, kCCVertexAttrib_Color},
                            {kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords}}};
}

CCGLProgram* create_texture_shader_program(const char* fragment_source) {
    CCGLProgram* program = program_cache_take(texture_shader_program_sources(fragment_source));
    if (program == nullptr) CCLog("Texture program: the program did not build");
    return program;
}

CCTexture2D* create_blank_texture(int width, int height, CCTexture2DPixelFormat pixel_format) {
    if (width <= 0 || height <= 0) {
        CCLog("Blank texture: no texture of %d by %d", width, height);
        return nullptr;
    }
    // Formats under 8 bits per pixel give 0 here; the fallback of 1 keeps the zero buffer from
    // being empty.
    const std::size_t bytes_per_pixel = CCTexture2D::bitsPerPixelForFormat(pixel_format) / 8;
    std::vector<unsigned char> zeros(std::size_t(width) * std::size_t(height) * (bytes_per_pixel ? bytes_per_pixel : 1),
                                     0);
    auto* texture = new CCTexture2D();
    if (!texture->initWithData(zeros.data(), pixel_format, unsigned(width), unsigned(height),
                               CCSize(float(width), float(height)))) {
        CCLog("Blank texture: %d by %d in format %d could not be made", width, height, int(pixel_format));
        // Released on failure, so the caller gets either a texture that initialised or null.
        texture->release();
        return nullptr;
    }
    return texture;
}

void texture_update_pixels(CCTexture2D* texture, const void* pixels, int width, int height) {
    if (texture == nullptr || pixels == nullptr || width <= 0 || height <= 0 ||
        unsigned(width) > texture->getPixelsWide() || unsigned(height) > texture->getPixelsHigh()) {
        CCLog("Texture update: %d by %d does not fit the texture", width, height);
        return;
    }
    // RGBA bytes by default. Half-float formats change only the type, and the one-channel formats
    // pick luminance or red.
    unsigned format = GL_RGBA;
    unsigned type = GL_UNSIGNED_BYTE;
    switch (texture->getPixelFormat()) {
        case kCCTexture2DPixelFormat_I8:
            format = GL_LUMINANCE;
            break;
        case kCCTexture2DPixelFormat_RGB16f:
            format = GL_RGB;
            type = GL_HALF_FLOAT;
            break;
        case kCCTexture2DPixelFormat_RGBA16f:
            type = GL_HALF_FLOAT;
            break;
        case kCCTexture2DPixelFormat_R8:
            format = GL_RED;
            break;
        default:
            break;
    }
    ccGLBindTexture2D(texture->getName());
    // Rows of a one-channel or RGB upload need not be a multiple of 4 bytes (I8 at width 3 gives
    // 3-byte rows). Alignment therefore drops to 1 for the copy and returns to GL's default of 4.
    ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    ccGL().TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, pixels);
    ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    ccGLBindTexture2D(0);
}
