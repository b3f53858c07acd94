/*
 * Reads the headers of a pack's one-byte-per-texel images: the depth image and the display masks.
 * Each header is read field by field as little-endian and checked against the buffer size before
 * the texel pointer is set. The output is written only when every check passes. The texels are
 * left in the caller's buffer, so that buffer must outlive the result.
 */
#include "game/presentation/table_image_files.h"

#include <cmath>
#include <cstring>

#include "engine/platform/CCCommon.h"

namespace {

std::uint32_t read_u32(const unsigned char* at) {
    // The bytes are put together by hand, so the byte order of the host does not matter. For
    // example, bytes 01 02 00 00 give 0x0201 = 513.
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

float read_f32(const unsigned char* at) {
    const std::uint32_t bits = read_u32(at);
    float value = 0.0f;
    // The float is read from its exact bit pattern.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

constexpr std::size_t k_header = 16;

bool check_texels(const char* name, std::size_t size, std::uint32_t width, std::uint32_t height, int max_side) {
    if (width == 0 || height == 0) {
        q2d::CCLog("\"%s\" refused: an image of %u by %u", name, unsigned(width), unsigned(height));
        return false;
    }
    if (max_side > 0 && (width > std::uint32_t(max_side) || height > std::uint32_t(max_side))) {
        q2d::CCLog("\"%s\" refused: %u by %u is larger than the largest texture (%d)", name, unsigned(width),
              unsigned(height), max_side);
        return false;
    }
    // The product is taken in 64 bits. A 65536 by 65536 image would wrap to 0 in 32 bits and pass
    // the check. When max_side is 0 this size test is the only bound on the sides.
    const std::uint64_t needed = k_header + std::uint64_t(width) * height;
    if (size < needed) {
        q2d::CCLog("\"%s\" refused: %zu bytes where %u by %u needs %llu", name, size, unsigned(width), unsigned(height),
              static_cast<unsigned long long>(needed));
        return false;
    }
    return true;
}

}  // namespace

bool read_z_buffer_file(const char* name, const unsigned char* data, std::size_t size, int max_side,
                        TABLE_IMAGE_FILE* out) {
    if (data == nullptr || size < k_header) {
        q2d::CCLog("\"%s\" refused: shorter than its header", name);
        return false;
    }
    TABLE_IMAGE_FILE file;
    file.width = read_u32(data);
    file.height = read_u32(data + 4);
    file.depth_min = read_f32(data + 8);
    file.depth_max = read_f32(data + 12);
    if (!check_texels(name, size, file.width, file.height, max_side)) return false;
    // The test !(max > min) also refuses equal depths, such as 2.0 to 2.0, which give an empty
    // range.
    if (!std::isfinite(file.depth_min) || !std::isfinite(file.depth_max) || !(file.depth_max > file.depth_min)) {
        q2d::CCLog("\"%s\" refused: depths %g to %g", name, double(file.depth_min), double(file.depth_max));
        return false;
    }
    file.texels = data + k_header;
    *out = file;
    return true;
}

bool read_mask_file(const char* name, const unsigned char* data, std::size_t size, int max_side,
                    TABLE_IMAGE_FILE* out) {
    if (data == nullptr || size < k_header) {
        q2d::CCLog("\"%s\" refused: shorter than its header", name);
        return false;
    }
    TABLE_IMAGE_FILE file;
    // x and y are taken as stored. They are not checked against the table image.
    file.x = read_u32(data);
    file.y = read_u32(data + 4);
    file.width = read_u32(data + 8);
    file.height = read_u32(data + 12);
    if (!check_texels(name, size, file.width, file.height, max_side)) return false;
    file.texels = data + k_header;
    *out = file;
    return true;
}
