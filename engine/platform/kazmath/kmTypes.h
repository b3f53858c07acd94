#pragma once
// The kit's plain value types. Matrices are stored the OpenGL way: column-major, so element
// (row r, column c) is mat[c * 3 + r] or mat[c * 4 + r], and a 4x4 translation sits in mat[12..14].
#include "engine/platform/kazmath/kmUtility.h"

struct kmVec2 {
    kmScalar x, y;
};

struct kmVec3 {
    kmScalar x, y, z;
};

struct kmVec4 {
    kmScalar x, y, z, w;
};

struct kmMat3 {
    kmScalar mat[9];
};

struct kmMat4 {
    kmScalar mat[16];
};
