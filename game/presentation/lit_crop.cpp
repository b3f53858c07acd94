#include "game/presentation/lit_crop.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t k_header_size = 52;

std::uint32_t read_u32(const unsigned char* at) {
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

void write_u32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Bytes a texel of an uncompressed format; 0 for a compressed or unknown one.
std::size_t texel_bytes(std::uint32_t low, std::uint32_t high) {
    if (high == 0) return low == 19 ? 4 : 0;  // the shared-exponent RGB format; the rest compress
    unsigned bits = 0;
    for (int c = 0; c < 4; ++c) {
        const unsigned channel_bits = (high >> (8 * c)) & 0xFF;
        const bool named = ((low >> (8 * c)) & 0xFF) != 0;
        if (named != (channel_bits != 0)) return 0;
        bits += channel_bits;
    }
    return bits % 8 == 0 ? bits / 8 : 0;
}

bool is_power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

// A software renderer (llvmpipe) builds the composing shader again for every mix of
// power-of-two and other sizes among the pictures it samples at once: a cut that is a power of
// two wide or high takes one more black texel where the picture has room for it.
void widen_off_power_of_two(int* first, int* last, int limit) {
    while (is_power_of_two(*last - *first + 1)) {
        if (*last < limit - 1) {
            ++*last;
        } else if (*first > 0) {
            --*first;
        } else {
            break;
        }
    }
}

}  // namespace

void LIT_CROP::mapping(float scale[2], float offset[2]) const {
    scale[0] = float(full_width) / float(width);
    scale[1] = float(full_height) / float(height);
    offset[0] = -float(x) / float(width);
    offset[1] = -float(y) / float(height);
}

bool lit_crop_pvr(const unsigned char* data, std::size_t size, LIT_CROP* out) {
    if (data == nullptr || size < k_header_size || read_u32(data) != 0x03525650u) return false;
    const std::size_t texel = texel_bytes(read_u32(data + 8), read_u32(data + 12));
    const std::uint32_t height = read_u32(data + 24), width = read_u32(data + 28);
    const std::uint32_t depth = read_u32(data + 32), surfaces = read_u32(data + 36), faces = read_u32(data + 40);
    const std::uint32_t levels = read_u32(data + 44), metadata = read_u32(data + 48);
    if (texel == 0 || width == 0 || height == 0 || width > 16384 || height > 16384) return false;
    if (depth != 1 || surfaces != 1 || faces != 1 || levels != 1) return false;
    if (metadata > size - k_header_size) return false;
    const std::size_t row = std::size_t(width) * texel;
    const unsigned char* texels = data + k_header_size + metadata;
    if (size - k_header_size - metadata != row * height) return false;

    int x0 = int(width), y0 = int(height), x1 = -1, y1 = -1;
    for (int y = 0; y < int(height); ++y) {
        const unsigned char* line = texels + std::size_t(y) * row;
        for (int x = 0; x < int(width); ++x) {
            const unsigned char* t = line + std::size_t(x) * texel;
            if (std::all_of(t, t + texel, [](unsigned char b) { return b == 0; })) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) {
        // Nothing lit: one black texel gives the same.
        x0 = y0 = x1 = y1 = 0;
    } else {
        // A black texel beyond each cut edge, so the clamped edge is black as the picture is there.
        x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
        x1 = std::min(int(width) - 1, x1 + 1), y1 = std::min(int(height) - 1, y1 + 1);
    }
    // Every texel outside the lit ones is black, so the cut may take more of them.
    widen_off_power_of_two(&x0, &x1, int(width));
    widen_off_power_of_two(&y0, &y1, int(height));
    out->x = x0;
    out->y = y0;
    out->width = x1 - x0 + 1;
    out->height = y1 - y0 + 1;
    out->full_width = int(width);
    out->full_height = int(height);
    const std::size_t kept_row = std::size_t(out->width) * texel;
    out->file.assign(data, data + k_header_size + metadata);
    write_u32(out->file.data() + 24, std::uint32_t(out->height));
    write_u32(out->file.data() + 28, std::uint32_t(out->width));
    out->file.resize(k_header_size + metadata + kept_row * std::size_t(out->height));
    for (int y = 0; y < out->height; ++y) {
        std::memcpy(out->file.data() + k_header_size + metadata + std::size_t(y) * kept_row,
                    texels + std::size_t(y0 + y) * row + std::size_t(x0) * texel, kept_row);
    }
    return true;
}
