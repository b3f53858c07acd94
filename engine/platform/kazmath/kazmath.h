#pragma once
// The engine's kazmath-style maths kit: vectors, matrices and the GL-style matrix stacks.
#include "engine/platform/kazmath/kmGLMatrixStack.h"
#include "engine/platform/kazmath/kmMat.h"
#include "engine/platform/kazmath/kmTypes.h"
#include "engine/platform/kazmath/kmUtility.h"
#include "engine/platform/kazmath/kmVec.h"
