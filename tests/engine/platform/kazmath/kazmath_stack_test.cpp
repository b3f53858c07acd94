/*
 * Covers kazmath's GL-style matrix stacks: one stack per mode (modelview, projection, texture), a
 * current mode, push and pop, and operations that multiply onto the right of the current top. The
 * stacks are process-wide state, so the fixture frees them before and after every test. get copies
 * a mode's top matrix, and apply transforms a point by it, so tests can check the effect on a
 * point instead of comparing whole matrices.
 */
#include <gtest/gtest.h>

#include "engine/platform/kazmath/kazmath.h"

namespace {

// The stacks are process-wide: every test starts from fresh ones.
class MatrixStackTest : public ::testing::Test {
protected:
    // Freeing before the test clears state left by earlier code. Freeing after keeps later tests
    // from inheriting pushes made here.
    void SetUp() override { kmGLFreeAll(); }
    void TearDown() override { kmGLFreeAll(); }

    static kmMat4 get(kmGLEnum mode) {
        kmMat4 m;
        kmGLGetMatrix(mode, &m);
        return m;
    }
    // Uses the top of the given mode's stack, treating p as a point so translations apply.
    static kmVec3 apply(kmGLEnum mode, kmVec3 p) {
        kmMat4 m = get(mode);
        kmVec3Transform(&p, &p, &m);
        return p;
    }
    static void expectVecNear(const kmVec3& actual, const kmVec3& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }
};

}  // namespace

TEST_F(MatrixStackTest, StartsWithOneIdentityPerStackAndModelViewCurrent) {
    EXPECT_EQ(kmGLGetMatrixMode(), KM_GL_MODELVIEW);
    for (kmGLEnum mode : {KM_GL_MODELVIEW, KM_GL_PROJECTION, KM_GL_TEXTURE}) {
        kmMat4 m = get(mode);
        EXPECT_TRUE(kmMat4IsIdentity(&m));
        EXPECT_EQ(kmGLGetStackDepth(mode), 1);
    }
}

TEST_F(MatrixStackTest, PushPopRestoresTheTop) {
    kmGLTranslatef(1, 2, 3);
    const kmMat4 before = get(KM_GL_MODELVIEW);

    kmGLPushMatrix();
    // Push duplicates the top, so depth 2 starts equal to the translated matrix.
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 2);
    kmMat4 copy = get(KM_GL_MODELVIEW);
    EXPECT_TRUE(kmMat4AreEqual(&copy, &before));  // a push copies the top
    kmGLScalef(5, 5, 5);
    kmGLRotatef(30, 0, 0, 1);
    kmGLPushMatrix();
    kmGLLoadIdentity();
    kmGLPopMatrix();
    kmGLPopMatrix();

    kmMat4 after = get(KM_GL_MODELVIEW);
    EXPECT_TRUE(kmMat4AreEqual(&after, &before));
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1);
}

TEST_F(MatrixStackTest, OperationsMultiplyOntoTheRightOfTheTop) {
    // GL order: the last call applies to the vertex first.
    kmGLTranslatef(10, 0, 0);
    kmGLScalef(2, 2, 2);
    // Translate then scale gives T × S. (1, 1, 0) is scaled to (2, 2, 0), then moved to (12, 2,
    // 0).
    expectVecNear(apply(KM_GL_MODELVIEW, {1, 1, 0}), {12, 2, 0});

    kmGLLoadIdentity();
    kmGLRotatef(90, 0, 0, 1);
    kmGLTranslatef(1, 0, 0);
    // The origin is moved to (1, 0, 0), then turned a quarter turn to (0, 1, 0).
    expectVecNear(apply(KM_GL_MODELVIEW, {0, 0, 0}), {0, 1, 0});

    kmMat4 t;
    kmMat4Translation(&t, 0, 0, 5);
    kmGLLoadIdentity();
    kmGLScalef(3, 3, 3);
    kmGLMultMatrix(&t);
    // Scale times the multiplied matrix: the origin first goes to (0, 0, 5), then scales to (0, 0,
    // 15).
    expectVecNear(apply(KM_GL_MODELVIEW, {0, 0, 0}), {0, 0, 15});

    kmMat4 loaded;
    kmMat4Scaling(&loaded, 4, 4, 4);
    // LoadMatrix replaces the top outright, discarding the earlier rotation.
    kmGLLoadMatrix(&loaded);
    expectVecNear(apply(KM_GL_MODELVIEW, {1, 1, 1}), {4, 4, 4});
}

TEST_F(MatrixStackTest, ModesKeepSeparateStacks) {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmMat4 ortho;
    kmMat4OrthographicProjection(&ortho, 0, 100, 0, 100, -1, 1);
    kmGLLoadMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLTranslatef(7, 0, 0);
    kmGLMatrixMode(KM_GL_TEXTURE);
    kmGLScalef(0.5f, 0.5f, 1);

    kmMat4 p = get(KM_GL_PROJECTION);
    EXPECT_TRUE(kmMat4AreEqual(&p, &ortho));
    expectVecNear(apply(KM_GL_MODELVIEW, {0, 0, 0}), {7, 0, 0});
    expectVecNear(apply(KM_GL_TEXTURE, {1, 1, 0}), {0.5f, 0.5f, 0});
    // Only the projection stack was pushed. The other modes stay at depth 1 while being changed.
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), 2);
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1);

    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPopMatrix();
    p = get(KM_GL_PROJECTION);
    EXPECT_TRUE(kmMat4IsIdentity(&p));
}

TEST_F(MatrixStackTest, BadCallsAreRefusedWithoutCrashing) {
    kmGLTranslatef(1, 0, 0);
    const kmMat4 top = get(KM_GL_MODELVIEW);

    // A pop at depth 1 is expected to be refused, leaving the translated matrix in place.
    kmGLPopMatrix();  // the last matrix stays
    kmGLPopMatrix();
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 1);
    kmMat4 m = get(KM_GL_MODELVIEW);
    EXPECT_TRUE(kmMat4AreEqual(&m, &top));

    kmGLMatrixMode(0x1234);  // unknown: ignored
    EXPECT_EQ(kmGLGetMatrixMode(), KM_GL_MODELVIEW);
    // For an unknown mode, GetMatrix is expected to give identity and the depth to be 0.
    kmGLGetMatrix(0x1234, &m);
    EXPECT_TRUE(kmMat4IsIdentity(&m));
    EXPECT_EQ(kmGLGetStackDepth(0x1234), 0);

    kmGLRotatef(45, 0, 0, 0);  // zero axis: ignored
    m = get(KM_GL_MODELVIEW);
    EXPECT_TRUE(kmMat4AreEqual(&m, &top));
}

TEST_F(MatrixStackTest, PushingPastTheLimitKeepsOuterLevelsPaired) {
    kmGLTranslatef(1, 0, 0);
    kmGLPushMatrix();
    kmGLTranslatef(1, 0, 0);  // level 2 holds x + 2
    const kmMat4 level2 = get(KM_GL_MODELVIEW);

    const int extra = 10;
    // Enough pushes to reach KM_GL_MAX_STACK_DEPTH from depth 2, plus 10 more past the limit.
    const int pushes = KM_GL_MAX_STACK_DEPTH - 2 + extra;
    for (int i = 0; i < pushes; ++i) kmGLPushMatrix();
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), KM_GL_MAX_STACK_DEPTH);
    for (int i = 0; i < pushes; ++i) kmGLPopMatrix();

    // The same number of pops is expected to bring depth back to exactly 2. Pushes past the limit
    // therefore must not let their pops remove the real outer levels.
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_MODELVIEW), 2);
    kmMat4 m = get(KM_GL_MODELVIEW);
    EXPECT_TRUE(kmMat4AreEqual(&m, &level2));
    kmGLPopMatrix();
    expectVecNear(apply(KM_GL_MODELVIEW, {0, 0, 0}), {1, 0, 0});
}

TEST_F(MatrixStackTest, FreeAllStartsOver) {
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLPushMatrix();
    kmGLScalef(2, 2, 2);
    // Freeing resets the mode to modelview and every stack to one identity, even with a deeper
    // stack and another mode current.
    kmGLFreeAll();

    EXPECT_EQ(kmGLGetMatrixMode(), KM_GL_MODELVIEW);
    EXPECT_EQ(kmGLGetStackDepth(KM_GL_PROJECTION), 1);
    kmMat4 p = get(KM_GL_PROJECTION);
    EXPECT_TRUE(kmMat4IsIdentity(&p));
    kmGLTranslatef(1, 1, 1);  // usable again at once
    expectVecNear(apply(KM_GL_MODELVIEW, {0, 0, 0}), {1, 1, 1});
}
