/*
 * Plain colour structs, in bytes 0..255 and in floats, with makers, a few named colours, and a
 * source and destination pair of OpenGL blend factors with the factor numbers the engine passes.
 */
#pragma once
// The engine's colour and blend value types.
#include <cstdint>

#include "engine/base/CCVertex.h"

namespace q2d {

struct ccColor3B {
    uint8_t r;
    uint8_t g;
    uint8_t b;
};

inline constexpr ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) { return ccColor3B{r, g, b}; }
// Compares red, green and blue; the type has no alpha.
inline constexpr bool ccc3BEqual(const ccColor3B& a, const ccColor3B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

constexpr ccColor3B ccWHITE{255, 255, 255};
constexpr ccColor3B ccBLACK{0, 0, 0};
constexpr ccColor3B ccRED{255, 0, 0};
constexpr ccColor3B ccGREEN{0, 255, 0};
constexpr ccColor3B ccBLUE{0, 0, 255};

struct ccColor4B {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;
};

inline constexpr ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return ccColor4B{r, g, b, a}; }

struct ccColor4F {
    float r;
    float g;
    float b;
    float a;
};

inline constexpr ccColor4F ccc4f(float r, float g, float b, float a) { return ccColor4F{r, g, b, a}; }
inline constexpr ccColor4F ccc4FFromccc3B(ccColor3B c) {
    // Each channel is divided by 255, so 255 gives 1.0 and 128 about 0.502; alpha is set fully
    // opaque.
    return ccColor4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f};
}
inline constexpr ccColor4F ccc4FFromccc4B(ccColor4B c) {
    // Same scaling for all four channels, alpha included.
    return ccColor4F{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// OpenGL blend factors: source and destination.
struct ccBlendFunc {
    unsigned int src;
    unsigned int dst;
};

// The OpenGL numbers of the factors the engine uses.
constexpr unsigned int CC_GL_ZERO = 0;
constexpr unsigned int CC_GL_ONE = 1;
constexpr unsigned int CC_GL_SRC_ALPHA = 0x0302;
constexpr unsigned int CC_GL_ONE_MINUS_SRC_ALPHA = 0x0303;

}  // namespace q2d
