#include "engine/rendering/ccMipmaps.h"

#include <cmath>
#include <cstddef>

namespace q2d {

namespace {

// a + (b - a) * weight / 256, rounded; the weight runs from 0 to 256.
inline int blend(int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); }

// first and second lie in 0 to size - 1. weight, 0 to 256, is second's share.
struct TAP {
    unsigned first;
    unsigned second;
    int weight;
};

// Where the next level's texel at index samples along one axis.
TAP tapFor(unsigned index, unsigned size, unsigned next) {
    // Maps the output texel centre to source coordinates. Example: size 4, next 2, index 0 gives
    // 0.5, so taps 0 and 1 with weight 128, a plain average. Size 3, next 1 gives 1.0, so tap 1
    // alone with weight 0.
    const float at = (static_cast<float>(index) + 0.5f) * static_cast<float>(size) / static_cast<float>(next) - 0.5f;
    const float floor = std::floor(at);
    const int weight = static_cast<int>(std::lrint((at - floor) * 256.0f));
    long first = static_cast<long>(floor);
    long second = first + 1;
    // The clamps keep edge taps inside the row. Example: size 1 gives at 0, and second is clamped
    // from 1 to 0.
    if (first < 0) first = 0;
    if (second > static_cast<long>(size) - 1) second = static_cast<long>(size) - 1;
    if (first > static_cast<long>(size) - 1) first = static_cast<long>(size) - 1;
    return {static_cast<unsigned>(first), static_cast<unsigned>(second), weight};
}

}  // namespace

// Size 0 also gives 1.
unsigned ccMipmapHalf(unsigned size) { return size > 1 ? size / 2 : 1; }

void ccMipmapNextLevelRGBA8(const unsigned char* pixels, unsigned width, unsigned height,
                            std::vector<unsigned char>& next) {
    // Cleared first, so null or zero-sized input leaves next empty.
    next.clear();
    if (pixels == nullptr || width == 0 || height == 0) return;
    const unsigned nextWidth = ccMipmapHalf(width);
    const unsigned nextHeight = ccMipmapHalf(height);
    // The cast makes the multiplication happen in size_t.
    next.resize(static_cast<size_t>(nextWidth) * nextHeight * 4);
    std::vector<TAP> columns(nextWidth);
    // Column taps do not depend on y.
    for (unsigned x = 0; x < nextWidth; ++x) columns[x] = tapFor(x, width, nextWidth);
    const size_t row = static_cast<size_t>(width) * 4;
    unsigned char* out = next.data();
    for (unsigned y = 0; y < nextHeight; ++y) {
        const TAP rows = tapFor(y, height, nextHeight);
        const unsigned char* top = pixels + rows.first * row;
        const unsigned char* bottom = pixels + rows.second * row;
        for (unsigned x = 0; x < nextWidth; ++x) {
            const TAP& tap = columns[x];
            for (unsigned c = 0; c < 4; ++c) {
                // Blends mix values in 0 to 255 with rounding, so each result stays in that range
                // and fits the byte.
                const int upper = blend(top[tap.first * 4 + c], top[tap.second * 4 + c], tap.weight);
                const int lower = blend(bottom[tap.first * 4 + c], bottom[tap.second * 4 + c], tap.weight);
                *out++ = static_cast<unsigned char>(blend(upper, lower, rows.weight));
            }
        }
    }
}

}  // namespace q2d
