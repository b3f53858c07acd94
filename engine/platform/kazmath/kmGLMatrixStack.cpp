/*
 * Keeps the three matrix stacks in file-static memory and builds them lazily. Every entry point
 * reaches them through ensureReady, directly or via current() and top(), so the first call of any
 * kind, or the first after kmGLFreeAll, starts each stack with one identity and model-view
 * current. Transforms build a matrix and fold it into the top of the current stack through
 * multiplyTop. Each stack's refusedPushes counter lets pops answer refused pushes, so push/pop
 * pairs stay balanced past the depth limit.
 */
#include "engine/platform/kazmath/kmGLMatrixStack.h"

#include <vector>

#include "engine/platform/CCCommon.h"
#include "engine/platform/kazmath/kmMat.h"

namespace {

struct MatrixStack {
    std::vector<kmMat4> matrices;
    // Pushes refused at the depth limit; their pops are swallowed so outer levels stay paired.
    int refusedPushes = 0;
};

MatrixStack s_stacks[3];
kmGLEnum s_mode = KM_GL_MODELVIEW;
// Cleared only by kmGLFreeAll; while false, the next call rebuilds all three stacks.
bool s_ready = false;

int indexOf(kmGLEnum mode) {
    switch (mode) {
        case KM_GL_MODELVIEW: return 0;
        case KM_GL_PROJECTION: return 1;
        case KM_GL_TEXTURE: return 2;
        default: return -1;
    }
}

void ensureReady() {
    if (s_ready) return;
    for (MatrixStack& stack : s_stacks) {
        stack.matrices.clear();
        // Room for 32 levels, so shallow nesting does not reallocate.
        stack.matrices.reserve(32);
        kmMat4 identity;
        stack.matrices.push_back(*kmMat4Identity(&identity));
        stack.refusedPushes = 0;
    }
    s_mode = KM_GL_MODELVIEW;
    s_ready = true;
}

MatrixStack& current() {
    ensureReady();
    // s_mode only ever holds a mode indexOf knows, because kmGLMatrixMode refuses the others, so
    // the index is never -1 here.
    return s_stacks[indexOf(s_mode)];
}

kmMat4& top() { return current().matrices.back(); }

void multiplyTop(const kmMat4& m) {
    kmMat4& t = top();
    // Passing the top as both output and left operand is allowed: kmMat4Multiply reads both into
    // copies before writing, giving top = top x m.
    kmMat4Multiply(&t, &t, &m);
}

}  // namespace

void kmGLMatrixMode(kmGLEnum mode) {
    ensureReady();
    if (indexOf(mode) < 0) {
        q2d::CCLog("kazmath: kmGLMatrixMode: unknown mode 0x%x ignored", mode);
        return;
    }
    s_mode = mode;
}

kmGLEnum kmGLGetMatrixMode() {
    ensureReady();
    return s_mode;
}

void kmGLPushMatrix() {
    MatrixStack& stack = current();
    // Example: with 1024 matrices a push is refused and refusedPushes becomes 1; the next pop only
    // brings it back to 0, and the pop after that removes a real level.
    if (static_cast<int>(stack.matrices.size()) >= KM_GL_MAX_STACK_DEPTH) {
        ++stack.refusedPushes;
        q2d::CCLog("kazmath: kmGLPushMatrix: stack 0x%x is full (%d), push ignored", s_mode,
                   KM_GL_MAX_STACK_DEPTH);
        return;
    }
    // The copy is taken before push_back, so the new level does not read storage the push may
    // move.
    kmMat4 copy = stack.matrices.back();
    stack.matrices.push_back(copy);
}

void kmGLPopMatrix() {
    MatrixStack& stack = current();
    // Refused pushes are answered before any real level is popped.
    if (stack.refusedPushes > 0) {
        --stack.refusedPushes;
        return;
    }
    if (stack.matrices.size() <= 1) {
        q2d::CCLog("kazmath: kmGLPopMatrix: stack 0x%x holds only its last matrix, pop ignored", s_mode);
        return;
    }
    stack.matrices.pop_back();
}

void kmGLLoadIdentity() { kmMat4Identity(&top()); }

void kmGLLoadMatrix(const kmMat4* pIn) { kmMat4Assign(&top(), pIn); }

void kmGLMultMatrix(const kmMat4* pIn) { multiplyTop(*pIn); }

void kmGLTranslatef(float x, float y, float z) {
    kmMat4 m;
    multiplyTop(*kmMat4Translation(&m, x, y, z));
}

void kmGLScalef(float x, float y, float z) {
    kmMat4 m;
    multiplyTop(*kmMat4Scaling(&m, x, y, z));
}

void kmGLRotatef(float angle, float x, float y, float z) {
    if (!(x * x + y * y + z * z > 0.0f)) {
        q2d::CCLog("kazmath: kmGLRotatef: zero axis, rotation ignored");
        return;
    }
    kmVec3 axis = {x, y, z};
    kmMat4 m;
    multiplyTop(*kmMat4RotationAxisAngle(&m, &axis, kmDegreesToRadians(angle)));
}

// Reads the named stack, not the current one, and leaves the current mode unchanged.
void kmGLGetMatrix(kmGLEnum mode, kmMat4* pOut) {
    ensureReady();
    int i = indexOf(mode);
    if (i < 0) {
        q2d::CCLog("kazmath: kmGLGetMatrix: unknown mode 0x%x, identity given", mode);
        kmMat4Identity(pOut);
        return;
    }
    *pOut = s_stacks[i].matrices.back();
}

int kmGLGetStackDepth(kmGLEnum mode) {
    ensureReady();
    int i = indexOf(mode);
    return i < 0 ? 0 : static_cast<int>(s_stacks[i].matrices.size());
}

void kmGLFreeAll() {
    for (MatrixStack& stack : s_stacks) {
        // Swapping with an empty vector gives the memory back too, which clear alone would keep.
        std::vector<kmMat4>().swap(stack.matrices);
        stack.refusedPushes = 0;
    }
    s_mode = KM_GL_MODELVIEW;
    s_ready = false;
}
