#pragma once
// The one-byte-per-texel images of a table pack: the depth image "z_buffer.bin" (width, height,
// depth_min, depth_max, texels) and the display masks (x, y, width, height, values), each a
// 16-byte little-endian header and width x height bytes, rows top first. Packs are downloaded, so
// the headers are checked against the file before any texel is used.
#include <cstddef>
#include <cstdint>

struct TABLE_IMAGE_FILE {
    std::uint32_t x = 0, y = 0;  // masks only: the mask's place on the table image
    std::uint32_t width = 0, height = 0;
    float depth_min = 0.0f, depth_max = 0.0f;  // the depth image only
    const unsigned char* texels = nullptr;      // inside the caller's buffer
};

// False with a log line when the file is short, a side is 0 or above the largest texture
// (max_side, 0 for no limit), or the depths are not finite and increasing.
bool read_z_buffer_file(const char* name, const unsigned char* data, std::size_t size, int max_side,
                        TABLE_IMAGE_FILE* out);
bool read_mask_file(const char* name, const unsigned char* data, std::size_t size, int max_side,
                    TABLE_IMAGE_FILE* out);
