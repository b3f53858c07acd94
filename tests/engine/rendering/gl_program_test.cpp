// Shader programs and the shader cache against the recording GL table: the uniform cache, the
// built-ins, compile failures and the standard programs.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "tests/engine/rendering/gl_recorder.h"
#include "tests/support/captured.h"

namespace {

using namespace quorvex_test;

// Locations handed out by name; unknown names have none.
int fakeLocation(unsigned, const char* name) {
    // A name's location is its index in this list. For example, CC_MVPMatrix gets 2, CC_Random01
    // gets 6 and CC_Texture0 gets 7, which the tests below rely on.
    static const char* const names[] = {"CC_PMatrix", "CC_MVMatrix", "CC_MVPMatrix", "CC_Time",   "CC_SinTime",
                                        "CC_CosTime", "CC_Random01", "CC_Texture0",  "u_color", "u_values"};
    for (int i = 0; i < 10; ++i) {
        if (std::strcmp(names[i], name) == 0) return i;
    }
    return -1;
}

// The recorder member is installed for each test before SetUp runs and is removed after TearDown,
// so the calls made while purging in TearDown are still recorded.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        q2d::CCPoolManager::sharedPoolManager()->push();
        // Programs look up uniforms through fakeLocation unless a test replaces it.
        gl.behaviour().GetUniformLocation = fakeLocation;
    }
    void TearDown() override {
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::CCPoolManager::purgePoolManager();
        kmGLFreeAll();
    }

    // Compiles, links and looks up the built-in locations of a two-stage program. The caller owns
    // the one reference and must release it.
    q2d::CCGLProgram* makeProgram() {
        auto* program = new q2d::CCGLProgram();
        program->initWithVertexShaderByteArray("void main() {}", "void main() {}");
        program->link();
        // Looks up locations through fakeLocation and sets the sampler, so the built-in locations
        // are filled before any uniform is set.
        program->updateUniforms();
        return program;
    }

    GLRecorder gl;
};

TEST_F(ProgramTest, UniformCacheIsPerProgramAndPerLocation) {
    q2d::CCGLProgram* first = makeProgram();
    q2d::CCGLProgram* second = makeProgram();
    // Clearing leaves only the uniform calls below to be counted.
    gl.clear();

    first->setUniformLocationWith4f(8, 1, 2, 3, 4);
    // The same value at the same location is not sent a second time.
    first->setUniformLocationWith4f(8, 1, 2, 3, 4);
    EXPECT_EQ(gl.count("Uniform4f"), 1u);
    // The cache is kept per program, so the same value sent by a different program still goes out.
    second->setUniformLocationWith4f(8, 1, 2, 3, 4);
    EXPECT_EQ(gl.count("Uniform4f"), 2u);
    // Changing one component is enough to send again.
    first->setUniformLocationWith4f(8, 1, 2, 3, 5);
    EXPECT_EQ(gl.count("Uniform4f"), 3u);

    // No location: nothing sent and nothing remembered.
    first->setUniformLocationWith1i(-1, 3);
    const float matrix[16] = {};
    first->setUniformLocationWithMatrix4fv(-1, matrix, 1);
    EXPECT_EQ(gl.count("Uniform1i"), 0u);
    EXPECT_EQ(gl.count("UniformMatrix4fv"), 0u);
    first->release();
    second->release();
}

TEST_F(ProgramTest, ALongerValueIsSentWithoutComparingAndAShorterOneComparesItsPrefix) {
    q2d::CCGLProgram* program = makeProgram();
    const float one[4] = {1, 2, 3, 4};
    const float two[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    program->setUniformLocationWith4fv(9, one, 1);
    program->setUniformLocationWith4fv(9, two, 2);  // 32 bytes after 16: sent
    program->setUniformLocationWith4fv(9, two, 2);
    program->setUniformLocationWith4fv(9, one, 1);  // the first 16 bytes are unchanged
    // Only the first call and the 2-element call went out; argument 1 of the second is its count
    // of 2.
    auto sent = gl.named("Uniform4fv");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].i(1), 2);
    const float changed[4] = {9, 2, 3, 4};
    // Now the first 16 bytes differ from what is remembered, so this one is sent.
    program->setUniformLocationWith4fv(9, changed, 1);
    EXPECT_EQ(gl.count("Uniform4fv"), 3u);
    program->release();
}

TEST_F(ProgramTest, BuiltinsFollowTheMatrixStacksAndSkipUnusedUniforms) {
    q2d::CCGLProgram* program = makeProgram();
    gl.clear();
    // Neither stack is left at identity, so the matrices sent are real values.
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmGLScalef(2, 2, 1);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();
    kmGLTranslatef(5, 0, 0);

    program->setUniformsForBuiltins();
    // P, MV, MVP; time; random.
    EXPECT_EQ(gl.count("UniformMatrix4fv"), 3u);
    EXPECT_EQ(gl.count("Uniform4f"), 4u);
    program->setUniformsForBuiltins();
    // Unchanged matrices and time cost nothing; the random values change.
    EXPECT_EQ(gl.count("UniformMatrix4fv"), 3u);
    EXPECT_EQ(gl.count("Uniform4f"), 5u);
    const GLCall random = gl.named("Uniform4f").back();
    // Location 6 is CC_Random01 in fakeLocation.
    EXPECT_EQ(random.i(0), 6);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_GE(random.arg(i), 0.0);
        EXPECT_LE(random.arg(i), 1.0);
    }

    // A program without time and random uniforms sends neither.
    gl.behaviour().GetUniformLocation = [](unsigned, const char* name) -> int {
        return std::strcmp(name, "CC_MVPMatrix") == 0 ? 2 : -1;
    };
    q2d::CCGLProgram* plain = makeProgram();
    EXPECT_FALSE(plain->usesTime());
    gl.clear();
    plain->setUniformsForBuiltins();
    // A single MVP upload and no other call.
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"UniformMatrix4fv"}));
    plain->release();
    program->release();
}

TEST_F(ProgramTest, LocationsAreZeroUntilLookedUpAndAfterReset) {
    auto* program = new q2d::CCGLProgram();
    // No fragment source, so only a vertex stage is built.
    program->initWithVertexShaderByteArray("void main() {}", nullptr);
    // Built-in locations read 0 until updateUniforms has looked them up.
    EXPECT_EQ(program->getBuiltinUniformLocation(q2d::CCGLProgram::kCCUniformMVPMatrix), 0);
    program->link();
    program->updateUniforms();
    EXPECT_EQ(program->getBuiltinUniformLocation(q2d::CCGLProgram::kCCUniformMVPMatrix), 2);
    EXPECT_EQ(program->getBuiltinUniformLocation(q2d::CCGLProgram::kCCUniformSampler), 7);
    // The sampler was set to unit 0 with the program current.
    EXPECT_EQ(gl.count("UseProgram"), 1u);
    ASSERT_EQ(gl.count("Uniform1i"), 1u);
    // The sampler's location 7, from fakeLocation.
    EXPECT_EQ(gl.named("Uniform1i")[0].i(0), 7);

    // Only the vertex stage was compiled and attached.
    EXPECT_EQ(gl.count("CreateShader"), 1u);
    EXPECT_EQ(gl.named("CreateShader")[0].u(0), unsigned(GL_VERTEX_SHADER));
    EXPECT_EQ(gl.count("AttachShader"), 1u);
    // Two strings: the uniform block, then the source.
    ASSERT_EQ(gl.count("ShaderSource"), 1u);
    // Argument 1 is ShaderSource's string count.
    EXPECT_EQ(gl.named("ShaderSource")[0].i(1), 2);

    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_EQ(program->getBuiltinUniformLocation(q2d::CCGLProgram::kCCUniformMVPMatrix), 0);
    // The uniform cache went too: the sampler goes up again.
    program->setUniformLocationWith1i(7, 0);
    EXPECT_EQ(gl.count("Uniform1i"), 2u);
    // Clearing here means the count below sees only what release does.
    gl.clear();
    program->release();
    // Forgotten objects are not deleted.
    EXPECT_EQ(gl.count("DeleteProgram"), 0u);
}

TEST_F(ProgramTest, ACompileFailureLogsTheSourceAndTheDriversLog) {
    // Compilation always fails. The source and log lengths are given with their terminators: 5 + 1
    // for "abcde" and 8 + 1 for "0:1 oops".
    gl.behaviour().GetShaderiv = [](unsigned, unsigned pname, int* params) {
        if (pname == GL_COMPILE_STATUS) *params = 0;
        else if (pname == GL_SHADER_SOURCE_LENGTH) *params = 6;
        else if (pname == GL_INFO_LOG_LENGTH) *params = 9;
        else *params = 0;
    };
    gl.behaviour().GetShaderSource = [](unsigned, int size, int* length, char* text) {
        std::strncpy(text, "abcde", static_cast<size_t>(size));
        *length = 5;
    };
    gl.behaviour().GetShaderInfoLog = [](unsigned, int size, int* length, char* text) {
        std::strncpy(text, "0:1 oops", static_cast<size_t>(size));
        *length = 8;
    };
    auto* program = new q2d::CCGLProgram();
    bool made = true;
    // The vertex stage fails first, so the fragment stage is never attempted and nothing in the
    // log mentions it.
    const std::string log = captured([&] { made = program->initWithVertexShaderByteArray("bad", "bad"); });
    EXPECT_FALSE(made);
    EXPECT_NE(log.find("q2d: ERROR: Failed to compile shader:\nabcde\n"), std::string::npos) << log;
    EXPECT_NE(log.find("q2d: 0:1 oops\n"), std::string::npos) << log;
    EXPECT_NE(log.find("q2d: ERROR: Failed to compile vertex shader"), std::string::npos);
    EXPECT_EQ(log.find("fragment"), std::string::npos);
    program->release();
    // The program object and the failed shader go with the object.
    EXPECT_EQ(gl.count("DeleteProgram"), 1u);
    EXPECT_EQ(gl.count("DeleteShader"), 1u);
}

TEST_F(ProgramTest, ShaderCacheBuildsTheNineStandardPrograms) {
    q2d::CCShaderCache* cache = q2d::CCShaderCache::sharedShaderCache();
    const char* const names[] = {kCCShader_PositionTextureColor,   kCCShader_PositionTextureColorAlphaTest,
                                 kCCShader_PositionColor,          kCCShader_PositionTexture,
                                 kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
                                 kCCShader_Position_uColor,        kCCShader_PositionLengthTexureColor,
                                 kCCShader_ControlSwitch};
    for (const char* name : names) {
        ASSERT_NE(cache->programForKey(name), nullptr) << name;
    }
    EXPECT_EQ(cache->programForKey("NoSuchProgram"), nullptr);
    EXPECT_EQ(gl.count("LinkProgram"), 9u);
    // 22 bindings in all across the nine programs.
    EXPECT_EQ(gl.count("BindAttribLocation"), 3u + 3 + 2 + 2 + 2 + 3 + 1 + 3 + 3);
    // The length-texture program binds its coordinates with a lower-case c.
    bool lowerCase = false;
    for (const GLCall& call : gl.named("BindAttribLocation")) {
        // text is the first string argument, the attribute name, and argument 1 is its slot.
        if (call.text == "a_texcoord") {
            lowerCase = true;
            EXPECT_EQ(call.u(1), 2u);
        }
    }
    EXPECT_TRUE(lowerCase);

    // Reloading keeps the objects that nodes hold, and leaves the switch program alone.
    q2d::CCGLProgram* held = cache->programForKey(kCCShader_PositionColor);
    gl.clear();
    // Relinks the same objects in place, so nothing is deleted and pointers held elsewhere stay
    // valid.
    cache->reloadDefaultShaders();
    EXPECT_EQ(cache->programForKey(kCCShader_PositionColor), held);
    // Eight links: every standard program except the switch program.
    EXPECT_EQ(gl.count("LinkProgram"), 8u);
    EXPECT_EQ(gl.count("DeleteProgram"), 0u);

    auto* own = new q2d::CCGLProgram();
    // Replaces the standard entry; lookups now return own.
    cache->addProgram(own, kCCShader_PositionColor);
    EXPECT_EQ(cache->programForKey(kCCShader_PositionColor), own);
    own->release();

    // Purging drops the added program, so the next lookup builds a fresh standard one with one
    // link.
    q2d::CCShaderCache::purgeSharedShaderCache();
    gl.clear();
    ASSERT_NE(q2d::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor), nullptr);
    EXPECT_NE(q2d::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor), own);
    EXPECT_EQ(gl.count("LinkProgram"), 1u);
}

TEST_F(ProgramTest, StandardProgramsAreBuiltWhenFirstAskedForOrAhead) {
    q2d::CCShaderCache* cache = q2d::CCShaderCache::sharedShaderCache();
    // Getting the cache builds no programs.
    EXPECT_EQ(gl.count("LinkProgram"), 0u);
    q2d::CCGLProgram* first = cache->programForKey(kCCShader_PositionTextureColor);
    ASSERT_NE(first, nullptr);
    // A second request returns the same object with no extra link.
    EXPECT_EQ(cache->programForKey(kCCShader_PositionTextureColor), first);
    EXPECT_EQ(gl.count("LinkProgram"), 1u);

    // A program added under a standard name is handed out instead and never replaced.
    auto* own = new q2d::CCGLProgram();
    cache->addProgram(own, kCCShader_PositionColor);
    own->release();

    // Ahead of use: one at a time, then the rest, each once.
    gl.clear();
    // Builds one remaining program and returns true.
    EXPECT_TRUE(cache->loadNextDefaultShader());
    EXPECT_EQ(gl.count("LinkProgram"), 1u);
    cache->loadDefaultShaders();
    // All nine but the one asked for and the one added.
    EXPECT_EQ(gl.count("LinkProgram"), 7u);
    // Returns false once nothing is left to build.
    EXPECT_FALSE(cache->loadNextDefaultShader());
    gl.clear();
    const char* const names[] = {kCCShader_PositionTextureColor,   kCCShader_PositionTextureColorAlphaTest,
                                 kCCShader_PositionColor,          kCCShader_PositionTexture,
                                 kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
                                 kCCShader_Position_uColor,        kCCShader_PositionLengthTexureColor,
                                 kCCShader_ControlSwitch};
    for (const char* name : names) EXPECT_NE(cache->programForKey(name), nullptr) << name;
    EXPECT_EQ(cache->programForKey(kCCShader_PositionColor), own);
    EXPECT_EQ(cache->programForKey(kCCShader_PositionTextureColor), first);
    // Every lookup is answered from the cache, so no program is linked.
    EXPECT_EQ(gl.count("LinkProgram"), 0u);
}

}  // namespace
