#pragma once
// The pixels of an uncompressed 8-bit RGBA or 16-bit RGB PVR (version 3) sheet, as the check tool
// reads them: 8-bit RGBA each, a 16-bit texel widened with alpha 0 (such a sheet keeps no
// coverage). Every size in the header is checked against the bytes there are before anything is
// used or allocated: a lying header is refused, never trusted.
#include <climits>
#include <cstdint>
#include <vector>

namespace tableart {

inline bool parse_rgba_sheet(const std::vector<unsigned char>& bytes, int* width, int* height,
                             std::vector<unsigned char>* texels) {
    constexpr std::size_t HEADER = 52;
    const auto u32 = [&](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
               std::uint32_t(bytes[at + 3]) << 24;
    };
    if (bytes.size() < HEADER || u32(0) != 0x03525650u) return false;
    const bool rgba = u32(8) == 0x61626772u && u32(12) == 0x08080808u;
    const bool rgb565 = u32(8) == 0x00626772u && u32(12) == 0x00050605u;
    if (!rgba && !rgb565) return false;
    const std::uint64_t texel = rgba ? 4 : 2;
    const std::uint64_t w = u32(28), h = u32(24), metadata = u32(48);
    if (metadata > bytes.size() - HEADER) return false;
    // Divisions, not products: nothing here can wrap.
    const std::uint64_t room = bytes.size() - HEADER - metadata;
    if (w == 0 || h == 0 || w > INT_MAX || h > INT_MAX || w > room / texel || h > room / texel / w) return false;
    const std::size_t start = HEADER + std::size_t(metadata);
    const std::size_t size = std::size_t(w * h * texel);
    *width = int(w);
    *height = int(h);
    if (rgba) {
        texels->assign(bytes.begin() + long(start), bytes.begin() + long(start + size));
        return true;
    }
    texels->assign(std::size_t(w * h * 4), 0);
    for (std::size_t i = 0; i < std::size_t(w * h); ++i) {
        const unsigned v = bytes[start + 2 * i] | unsigned(bytes[start + 2 * i + 1]) << 8;
        (*texels)[4 * i] = static_cast<unsigned char>(((v >> 11) * 255 + 15) / 31);
        (*texels)[4 * i + 1] = static_cast<unsigned char>((((v >> 5) & 63) * 255 + 31) / 63);
        (*texels)[4 * i + 2] = static_cast<unsigned char>(((v & 31) * 255 + 15) / 31);
    }
    return true;
}

}  // namespace tableart
