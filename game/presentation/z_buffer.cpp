/*
 * Loads the pre-rendered table's depth image and turns it into a one-byte-per-texel GL texture.
 * Z_BUFFER::create runs init, which reads the whole file with load_table_file and parses it with
 * read_z_buffer_file, passing the device's largest texture size. init then builds the texture with
 * create_byte_texture and copies the image's size and depth range into the object. If any step
 * fails, create deletes the half-built object and returns null.
 */
#include "game/presentation/z_buffer.h"

#include <GL/glew.h>

#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "game/app/settings/file_system_object.h"
#include "game/presentation/table_image_files.h"

using namespace q2d;

// Uses the game's file system when there is one and falls back to the engine's file utilities only
// when get_file_system gives nothing. A size of zero counts as unreadable: nothing is loaded and
// the name is logged.
TABLE_FILE_BYTES load_table_file(const char* name) {
    TABLE_FILE_BYTES file;
    SAFE_POINTER<FILE_SYSTEM_OBJECT> files = get_file_system();
    if (files.get() != nullptr) {
        const unsigned size = files.get()->get_file_size(name);
        unsigned char* data = size != 0 ? files.get()->load_file(name) : nullptr;
        if (data != nullptr) {
            file.buffer.reset(data);
            file.length = size;
        } else {
            CCLog("Table files: \"%s\" could not be read", name);
        }
        return file;
    }
    unsigned long size = 0;
    unsigned char* data = CCFileUtils::sharedFileUtils()->getFileData(name, "rb", &size);
    if (data != nullptr) {
        file.buffer.reset(data);
        file.length = size;
    } else {
        CCLog("Table files: \"%s\" could not be read", name);
    }
    return file;
}

CCTexture2D* create_byte_texture(const unsigned char* texels, std::uint32_t width, std::uint32_t height) {
    // Both formats store one byte per texel, so the same texel array works on either kind of GL.
    const CCTexture2DPixelFormat format =
        CCConfiguration::sharedConfiguration()->isOpenGLES3() ? kCCTexture2DPixelFormat_R8 : kCCTexture2DPixelFormat_I8;
    auto* texture = new CCTexture2D();
    if (!texture->initWithData(texels, format, width, height, CCSize(float(width), float(height)))) {
        CCLog("Table files: a %u by %u byte texture could not be made", unsigned(width), unsigned(height));
        // Drops the only reference to the new texture, so a failed init leaves nothing behind.
        texture->release();
        return nullptr;
    }
    ccTexParams params = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0};
    texture->setTexParameters(&params);
    return texture;
}

Z_BUFFER* Z_BUFFER::create(const char* file_name) {
    auto* z_buffer = new Z_BUFFER();
    if (!z_buffer->init(file_name)) {
        delete z_buffer;
        return nullptr;
    }
    return z_buffer;
}

// Every step can return false before any field is set, and create then deletes the object.
bool Z_BUFFER::init(const char* file_name) {
    const TABLE_FILE_BYTES bytes = load_table_file(file_name);
    if (bytes.empty()) return false;
    TABLE_IMAGE_FILE file;
    if (!read_z_buffer_file(file_name, bytes.data(), bytes.size(),
                            CCConfiguration::sharedConfiguration()->getMaxTextureSize(), &file)) {
        return false;
    }
    CCTexture2D* made = create_byte_texture(file.texels, file.width, file.height);
    if (made == nullptr) return false;
    texture.set(made);
    width = file.width;
    height = file.height;
    depth_min = file.depth_min;
    depth_max = file.depth_max;
    return true;
}

// Maps depth linearly onto the stored range. With depth_min 10 and depth_max 20, a depth of 15
// gives 0.5, 25 gives 1.5 and 5 gives 0.
float Z_BUFFER::normalise_depth(float depth) const {
    const float value = (depth - depth_min) / (depth_max - depth_min);
    return value < 0.0f ? 0.0f : value;
}
