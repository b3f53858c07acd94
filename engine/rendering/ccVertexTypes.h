#pragma once
// The vertex and quad layouts that sprites, batch nodes and the texture atlas share.
#include <cstdint>

#include "engine/base/ccTypes.h"

namespace q2d {

struct ccVertex3F {
    float x;
    float y;
    float z;
};

struct ccTex2F {
    float u;
    float v;
};

// 24 bytes: position at 0, colour at 12, texture coordinates at 16.
struct ccV3F_C4B_T2F {
    ccVertex3F vertices;
    ccColor4B colors;
    ccTex2F texCoords;
};

// Corners top-left, bottom-left, top-right, bottom-right.
struct ccV3F_C4B_T2F_Quad {
    ccV3F_C4B_T2F tl;
    ccV3F_C4B_T2F bl;
    ccV3F_C4B_T2F tr;
    ccV3F_C4B_T2F br;
};

static_assert(sizeof(ccV3F_C4B_T2F) == 24, "the atlas's vertex layout is 24 bytes");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "a quad is four vertices");

}  // namespace q2d
