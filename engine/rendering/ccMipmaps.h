#pragma once
// Mipmap levels of 8-bit RGBA pictures made on the CPU. A GL driver that renders in software
// compiles a shader for its own mipmap generation, a tenth of a second or more on the first use;
// these few small pictures take well under a millisecond here, with the same texels.
#include <vector>

namespace q2d {

// The size of the next level: half, rounded down, and never below 1.
unsigned ccMipmapHalf(unsigned size);

// The next level of a tightly packed RGBA8 picture (rows top to bottom, as uploaded). Each texel
// is a bilinear sample of the picture at its centre, with the weights in 1/256 steps, rounded,
// and each of the three blends rounded to a whole value, as Mesa's software renderer samples
// when it makes levels: a 2 by 2 average for even sizes, and the same texels as it for any size.
void ccMipmapNextLevelRGBA8(const unsigned char* pixels, unsigned width, unsigned height,
                            std::vector<unsigned char>& next);

}  // namespace q2d
