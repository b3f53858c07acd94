#pragma once
// The engine's own random numbers, 0..32767 like the arithmetic that uses them expects.
// Nothing in the engine calls the C library's rand(), whose range differs by platform.
#include <cstdint>

namespace q2d {

constexpr int kRandomMax = 32767;

void ccRandomSeed(uint32_t seed);
// 0..32767.
int ccRandom();
// 0.0 to 1.0, both included.
inline float ccRandom0To1() { return static_cast<float>(ccRandom()) / static_cast<float>(kRandomMax); }
// -1.0 to 1.0.
inline float ccRandomMinus1To1() { return ccRandom0To1() * 2.0f - 1.0f; }

}  // namespace q2d
