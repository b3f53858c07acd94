#pragma once
// The OpenGL-style matrix stacks (model-view, projection, texture), kept here in plain memory:
// nothing reaches OpenGL. Each stack starts holding one identity matrix and the model-view stack
// is current. Operations act on the top of the current stack and multiply on the right, as the
// fixed-function GL does. Main thread only.
#include "engine/platform/kazmath/kmTypes.h"

using kmGLEnum = unsigned int;

// The same numbers as OpenGL's GL_MODELVIEW, GL_PROJECTION and GL_TEXTURE.
constexpr kmGLEnum KM_GL_MODELVIEW = 0x1700;
constexpr kmGLEnum KM_GL_PROJECTION = 0x1701;
constexpr kmGLEnum KM_GL_TEXTURE = 0x1702;

// Deepest a stack may grow; a push beyond it is logged and ignored (and so is its pop).
constexpr int KM_GL_MAX_STACK_DEPTH = 1024;

// An unknown mode is logged and the current one kept.
void kmGLMatrixMode(kmGLEnum mode);
kmGLEnum kmGLGetMatrixMode();
// Pushes a copy of the top.
void kmGLPushMatrix();
// Popping the only matrix of a stack is logged and leaves it in place.
void kmGLPopMatrix();
void kmGLLoadIdentity();
void kmGLLoadMatrix(const kmMat4* pIn);
// top = top x M
void kmGLMultMatrix(const kmMat4* pIn);
void kmGLTranslatef(float x, float y, float z);
void kmGLScalef(float x, float y, float z);
// Degrees, counter-clockwise about (x, y, z), as glRotatef. A zero axis is logged and ignored.
void kmGLRotatef(float angle, float x, float y, float z);
// Copies the top of the given stack; an unknown mode is logged and gives the identity.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut);
// Number of matrices on the given stack (0 for an unknown mode).
int kmGLGetStackDepth(kmGLEnum mode);
// Frees every stack; the next use starts over with one identity per stack, model-view current.
void kmGLFreeAll();
