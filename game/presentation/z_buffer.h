#pragma once
// The depth image of the pre-rendered table ("z_buffer.bin"): each texel is the eye's distance to
// the table's surface, scaled from depth_min..depth_max to 0..255. Its size is the table picture's
// size. The balls compare their own depth against it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/rendering/CCTexture2D.h"
#include "game/app/templates/pointers.h"

class Z_BUFFER {
public:
    // Null (logged) when the file is missing or malformed or its texture cannot be made.
    static Z_BUFFER* create(const char* file_name);
    ~Z_BUFFER() = default;

    std::uint32_t get_width() const { return width; }
    std::uint32_t get_height() const { return height; }
    float get_depth_min() const { return depth_min; }
    float get_depth_max() const { return depth_max; }
    q2d::CCTexture2D* get_texture() const { return texture.get(); }
    // (d - depth_min) / (depth_max - depth_min), 0 below; no upper clamp.
    float normalise_depth(float depth) const;

private:
    Z_BUFFER() = default;
    bool init(const char* file_name);

    std::uint32_t width = 0, height = 0;
    float depth_min = 0.0f, depth_max = 0.0f;
    ENGINE_AUTO_POINTER<q2d::CCTexture2D> texture;
};

// A table file read whole, kept in the buffer it was read into (no copy: the depth image is
// megabytes and on the way to the first frame).
struct TABLE_FILE_BYTES {
    std::unique_ptr<unsigned char[]> buffer;
    std::size_t length = 0;
    bool empty() const { return buffer == nullptr || length == 0; }
    const unsigned char* data() const { return buffer.get(); }
    std::size_t size() const { return length; }
};

// A table file read whole through the game's file access (or the engine's file utilities before
// the game's exists); empty when it cannot be read.
TABLE_FILE_BYTES load_table_file(const char* name);

// A one-byte-per-texel texture (R8 on GL ES 3, luminance otherwise), linear and clamped; null when
// it cannot be made. One reference for the caller.
q2d::CCTexture2D* create_byte_texture(const unsigned char* texels, std::uint32_t width, std::uint32_t height);
