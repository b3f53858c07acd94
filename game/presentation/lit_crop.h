#pragma once
// A light's playfield picture is black but for the patch its light reaches. Cut to that patch (and
// a black texel beyond it where there is room), it costs the driver a fraction of the memory, and
// sampled through `LIT_CROP`'s mapping with the edge texels clamped it gives what the whole
// picture gives: the same texels under the filter, black outside. Where the picture has room,
// the cut is neither a power of two wide nor high.
#include <cstddef>
#include <vector>

struct LIT_CROP {
    // The kept rectangle in texels of the whole picture, and the whole picture's size.
    int x = 0, y = 0, width = 0, height = 0;
    int full_width = 0, full_height = 0;
    // A PVR file of the kept rectangle: the whole file's header and metadata, its size replaced.
    std::vector<unsigned char> file;
    // Coordinates in the whole picture times `scale`, plus `offset`, are coordinates in the kept
    // rectangle.
    void mapping(float scale[2], float offset[2]) const;
};

// Cuts a PVR version 3 file of one uncompressed 2D level to its texels that are not all zero bytes.
// False (nothing cut) for any other file: compressed, several levels, faces or surfaces, or a size
// its header does not account for.
bool lit_crop_pvr(const unsigned char* data, std::size_t size, LIT_CROP* out);
