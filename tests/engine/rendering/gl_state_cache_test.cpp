// The GL state cache, counted against the recording GL table: a repeated value costs no call.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/CCConfiguration.h"
#include "engine/rendering/ccGLStateCache.h"
#include "tests/engine/rendering/gl_recorder.h"

namespace {

using quorvex_test::GLRecorder;
using quorvex_test::useDriver;

// Google Test builds a new fixture for each test, so each test starts with a fresh GLRecorder in
// `gl`, and the asserts read its per-name call counts.
class StateCacheTest : public ::testing::Test {
protected:
    // Purging the shared configuration keeps the capabilities that one test set up through
    // useDriver from leaking into the next test.
    void TearDown() override { q2d::CCConfiguration::purgeConfiguration(); }
    GLRecorder gl;
};

// Traces the program cache. The first UseProgram(7) reaches OpenGL and the identical second call
// is swallowed, so the count stays 1.
TEST_F(StateCacheTest, RepeatedProgramReachesOpenGLOnceUntilDeleted) {
    q2d::ccGLUseProgram(7);
    q2d::ccGLUseProgram(7);
    EXPECT_EQ(gl.count("UseProgram"), 1u);

    q2d::ccGLDeleteProgram(8);  // not current: the cache keeps 7
    q2d::ccGLUseProgram(7);
    EXPECT_EQ(gl.count("UseProgram"), 1u);

    // Deleting the current program clears the cached value, so UseProgram(7) reaches OpenGL again
    // and the count becomes 2. Both deletes reach OpenGL whatever the cache held, which gives 2
    // DeleteProgram calls.
    q2d::ccGLDeleteProgram(7);
    q2d::ccGLUseProgram(7);
    EXPECT_EQ(gl.count("UseProgram"), 2u);
    EXPECT_EQ(gl.count("DeleteProgram"), 2u);
}

TEST_F(StateCacheTest, BindingTheCachedTextureTouchesNeitherBindNorUnit) {
    // Afterwards unit 0 holds 10 and unit 3 holds 11. Unit 3 is the active one because the N form
    // selected it last.
    q2d::ccGLBindTexture2D(10);
    q2d::ccGLBindTexture2DN(3, 11);
    // The setup calls are dropped, so the asserts below see only what the later binds issue.
    gl.clear();

    // Unit 0 already holds 10: nothing at all, so unit 3 stays active.
    q2d::ccGLBindTexture2D(10);
    EXPECT_TRUE(gl.calls().empty());

    // Unit 3 is still active, so no ActiveTexture is needed and the single BindTexture carries
    // GL_TEXTURE_2D and 12.
    q2d::ccGLBindTexture2DN(3, 12);
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"BindTexture"}));
    EXPECT_EQ(gl.calls()[0].u(0), unsigned(GL_TEXTURE_2D));
    EXPECT_EQ(gl.calls()[0].u(1), 12u);

    gl.clear();
    // A new name on unit 0 needs the unit switched back from 3, so ActiveTexture(GL_TEXTURE0)
    // precedes the bind.
    q2d::ccGLBindTexture2D(13);
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"ActiveTexture", "BindTexture"}));
    EXPECT_EQ(gl.calls()[0].u(0), unsigned(GL_TEXTURE0));
}

// The same unit and name on both targets: the cube-map entry must not make the 2D bind look
// cached, so both binds go out. Unit 1 is selected once and stays active, hence one ActiveTexture.
TEST_F(StateCacheTest, CubeMapAndTwoDTablesAreKeptApart) {
    q2d::ccGLBindTextureCubeMapN(1, 20);
    q2d::ccGLBindTexture2DN(1, 20);
    auto binds = gl.named("BindTexture");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].u(0), unsigned(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(binds[1].u(0), unsigned(GL_TEXTURE_2D));
    EXPECT_EQ(gl.count("ActiveTexture"), 1u);

    gl.clear();
    // Both tables now hold 20 at unit 1, so neither repeat issues anything, not even a unit
    // switch.
    q2d::ccGLBindTextureCubeMapN(1, 20);
    q2d::ccGLBindTexture2DN(1, 20);
    EXPECT_TRUE(gl.calls().empty());
}

TEST_F(StateCacheTest, DeletingATextureForgetsItOnEveryUnitOfBothTables) {
    // Name 30 sits in three slots across both tables: 2D units 0 and 3, and cube-map unit 5. Name
    // 31 sits on 2D unit 6.
    q2d::ccGLBindTexture2DN(0, 30);
    q2d::ccGLBindTexture2DN(3, 30);
    q2d::ccGLBindTextureCubeMapN(5, 30);
    q2d::ccGLBindTexture2DN(6, 31);
    // One DeleteTextures call goes out, and the cache clears 30 from all three slots that held it.
    q2d::ccGLDeleteTexture(30);
    ASSERT_EQ(gl.count("DeleteTextures"), 1u);
    gl.clear();

    q2d::ccGLBindTexture2DN(0, 30);
    q2d::ccGLBindTexture2DN(3, 30);
    q2d::ccGLBindTextureCubeMapN(5, 30);
    q2d::ccGLBindTexture2DN(6, 31);  // another name stays cached
    // Three slots had forgotten 30 and must rebind. Unit 6 still caches 31, which makes the total
    // 3 and not 4.
    EXPECT_EQ(gl.count("BindTexture"), 3u);

    // The unit form forgets only its own unit.
    q2d::ccGLDeleteTextureN(3, 30);
    gl.clear();
    q2d::ccGLBindTexture2DN(0, 30);
    q2d::ccGLBindTexture2DN(3, 30);
    // Unit 0 still caches 30 and is skipped. Only unit 3, cleared by the unit form, rebinds, so
    // the count is 1.
    EXPECT_EQ(gl.count("BindTexture"), 1u);
}

// Unit 20 is past the units the cache tracks by name, so both identical binds reach OpenGL. The
// active unit is still remembered, which is why ActiveTexture appears only once.
TEST_F(StateCacheTest, UnitsBeyondTheCachedOnesAreAlwaysBound) {
    q2d::ccGLBindTexture2DN(20, 40);
    q2d::ccGLBindTexture2DN(20, 40);
    EXPECT_EQ(gl.count("BindTexture"), 2u);
    EXPECT_EQ(gl.count("ActiveTexture"), 1u);
}

TEST_F(StateCacheTest, BlendOneZeroSwitchesBlendingOffWithoutSettingFactors) {
    // The pair (GL_ONE, GL_ZERO) is handled as "no blending": only Disable(GL_BLEND) is issued,
    // with no BlendFunc.
    q2d::ccGLBlendFunc(GL_ONE, GL_ZERO);
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"Disable"}));
    EXPECT_EQ(gl.calls()[0].u(0), unsigned(GL_BLEND));

    gl.clear();
    q2d::ccGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_TRUE(gl.calls().empty());

    // Any other pair turns blending back on before the factors are sent, which gives Enable then
    // BlendFunc.
    q2d::ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"Enable", "BlendFunc"}));
    EXPECT_EQ(gl.calls()[1].u(0), unsigned(GL_SRC_ALPHA));
    EXPECT_EQ(gl.calls()[1].u(1), unsigned(GL_ONE_MINUS_SRC_ALPHA));

    gl.clear();
    // After the clear, the repeated pair and this first reset issue nothing. The only recorded
    // call is the default equations' BlendEquationSeparate with GL_FUNC_ADD.
    q2d::ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    q2d::ccGLBlendResetToCache();
    q2d::ccGLSetDefaultBlendEquations();
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"BlendEquationSeparate"}));
    EXPECT_EQ(gl.calls()[0].u(0), unsigned(GL_FUNC_ADD));
    q2d::ccGLBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    q2d::ccGLBlendResetToCache();
    // The three calls are: the default equations, the explicit (GL_FUNC_ADD, GL_MAX) pair, and one
    // from the second reset. The first reset, made before any equation was set, issued none.
    EXPECT_EQ(gl.count("BlendEquationSeparate"), 3u);
}

TEST_F(StateCacheTest, VertexAttribArraysSwitchOnlyWhatChanges) {
    // A mask of 0 while no array is enabled changes nothing, so no call is made.
    q2d::ccGLEnableVertexAttribs(0);
    EXPECT_TRUE(gl.calls().empty());

    // Three arrays are enabled, at indices 0, 1 and 2. The extra 0x10 bit adds no fourth
    // EnableVertexAttribArray.
    q2d::ccGLEnableVertexAttribs(q2d::kCCVertexAttribFlag_PosColorTex | 0x10);
    ASSERT_EQ(gl.count("EnableVertexAttribArray"), 3u);
    EXPECT_EQ(gl.named("EnableVertexAttribArray")[2].u(0), 2u);

    gl.clear();
    // Of the three enabled arrays, only index 1 falls outside the new mask, so exactly one
    // DisableVertexAttribArray(1) is issued.
    q2d::ccGLEnableVertexAttribs(q2d::kCCVertexAttribFlag_Position | q2d::kCCVertexAttribFlag_TexCoords);
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"DisableVertexAttribArray"}));
    EXPECT_EQ(gl.calls()[0].u(0), 1u);
}

TEST_F(StateCacheTest, FramebufferTargetsAreCachedApart) {
    // From an empty cache, the draw and read targets are bound one after the other:
    // GL_DRAW_FRAMEBUFFER first, then GL_READ_FRAMEBUFFER.
    q2d::ccGLBindFramebuffer(0);
    auto binds = gl.named("BindFramebuffer");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].u(0), unsigned(GL_DRAW_FRAMEBUFFER));
    EXPECT_EQ(binds[1].u(0), unsigned(GL_READ_FRAMEBUFFER));

    gl.clear();
    q2d::ccGLBindFramebuffer(0);
    EXPECT_TRUE(gl.calls().empty());

    // Only the read target moves to 5. The following bind of 0 then reissues only the read target,
    // because the draw target already caches 0.
    q2d::ccGLBindReadFramebuffer(5);
    q2d::ccGLBindFramebuffer(0);
    binds = gl.named("BindFramebuffer");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[1].u(0), unsigned(GL_READ_FRAMEBUFFER));
    EXPECT_EQ(binds[1].u(1), 0u);

    // Both variables start at 99, so reading 0 proves the getters wrote them, and they did so from
    // cached values without any GetIntegerv.
    unsigned drawBinding = 99;
    unsigned readBinding = 99;
    q2d::ccGLGetFramebufferBinding(&drawBinding);
    q2d::ccGLGetReadFramebufferBinding(&readBinding);
    EXPECT_EQ(drawBinding, 0u);
    EXPECT_EQ(readBinding, 0u);
    EXPECT_EQ(gl.count("GetIntegerv"), 0u);
}

TEST_F(StateCacheTest, GettersQueryOnceThenAnswerFromTheCache) {
    // Stubbed queries return a viewport of (1, 2, 300, 400), 4 for GL_FRAMEBUFFER_BINDING and 6
    // for any other integer. Float queries return 0.25, 0.5, 0.75 and 1.0 for the clear colour and
    // a single 0.25 otherwise.
    gl.behaviour().GetIntegerv = [](unsigned pname, int* data) {
        if (pname == GL_VIEWPORT) {
            data[0] = 1, data[1] = 2, data[2] = 300, data[3] = 400;
        } else {
            data[0] = pname == GL_FRAMEBUFFER_BINDING ? 4 : 6;
        }
    };
    gl.behaviour().GetFloatv = [](unsigned pname, float* data) {
        const int n = pname == GL_COLOR_CLEAR_VALUE ? 4 : 1;
        for (int i = 0; i < n; ++i) data[i] = 0.25f * float(i + 1);
    };
    // Round two must be served entirely from the cache. The totals show each value was queried
    // once: 4 GetIntegerv (viewport, draw, read, stencil) and 2 GetFloatv (colour, depth).
    for (int round = 0; round < 2; ++round) {
        int viewport[4];
        q2d::ccGLGetViewport(viewport);
        EXPECT_EQ(viewport[2], 300);
        unsigned draw = 0;
        unsigned read = 0;
        q2d::ccGLGetDrawFramebufferBinding(&draw);
        q2d::ccGLGetReadFramebufferBinding(&read);
        EXPECT_EQ(draw, 4u);
        EXPECT_EQ(read, 6u);
        float color[4];
        float depth = 0;
        int stencil = 0;
        q2d::ccGLGetColorClearValue(color);
        q2d::ccGLGetDepthClearValue(&depth);
        q2d::ccGLGetStencilClearValue(&stencil);
        EXPECT_FLOAT_EQ(color[3], 1.0f);
        EXPECT_FLOAT_EQ(depth, 0.25f);
        EXPECT_EQ(stencil, 6);
    }
    EXPECT_EQ(gl.count("GetIntegerv"), 4u);
    EXPECT_EQ(gl.count("GetFloatv"), 2u);

    // A value set through the cache needs no query either, and a repeat no call.
    gl.clear();
    // The cached viewport (1, 2, 300, 400) came from the stub, so (0, 0, 300, 400) differs and is
    // sent once. ClearStencil(6) matches the queried 6 and is skipped.
    q2d::ccGLViewport(0, 0, 300, 400);
    q2d::ccGLViewport(0, 0, 300, 400);
    q2d::ccGLClearStencil(6);
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"Viewport"}));
}

TEST_F(StateCacheTest, ClearValuesCompareByPlainEquality) {
    // Each setter's repeat equals its cached value and is dropped, so each of the three names
    // appears once.
    q2d::ccGLClearColor(0, 0, 0, 1);
    q2d::ccGLClearColor(0, 0, 0, 1);
    q2d::ccGLClearDepth(1.0f);
    q2d::ccGLClearDepth(1.0f);
    q2d::ccGLClearStencil(0);
    q2d::ccGLClearStencil(0);
    EXPECT_EQ(gl.names(), (std::vector<std::string>{"ClearColor", "ClearDepth", "ClearStencil"}));

    gl.clear();
    // NaN never compares equal, so a cached NaN never matches and both identical calls reach
    // OpenGL.
    q2d::ccGLClearColor(NAN, 0, 0, 1);
    q2d::ccGLClearColor(NAN, 0, 0, 1);
    EXPECT_EQ(gl.count("ClearColor"), 2u);
}

TEST_F(StateCacheTest, InvalidationMakesEverySetterReachOpenGLOnceAndEveryGetterQueryOnce) {
    // The driver reports sRGB write control, so the last setter in the list is not refused with a
    // warning like the one in the sRGB test.
    useDriver("4.5 (Compatibility Profile) Mesa 22.3.6", "GL_ARB_framebuffer_sRGB");
    auto everySetter = [] {
        q2d::ccGLUseProgram(1);
        q2d::ccGLBindTexture2D(2);
        q2d::ccGLBindTextureCubeMapN(0, 3);
        q2d::ccGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        q2d::ccGLBlendResetToCache();
        q2d::ccGLViewport(0, 0, 8, 8);
        q2d::ccGLBindFramebuffer(0);
        q2d::ccGLClearColor(0, 0, 0, 1);
        q2d::ccGLClearDepth(1);
        q2d::ccGLClearStencil(0);
        q2d::ccGLSetsRGBWriteEnabled(true);
    };
    everySetter();
    // The count from a fresh cache is the reference: after invalidation the same sequence must
    // issue exactly as many calls again.
    const size_t first = gl.calls().size();
    gl.clear();
    everySetter();
    EXPECT_TRUE(gl.calls().empty());

    q2d::ccGLInvalidateStateCache();
    everySetter();
    EXPECT_EQ(gl.calls().size(), first);

    // Invalidation also drops values learned from queries. Two viewport reads cost one
    // GetIntegerv, and the binding costs another, which gives 2. The colour costs one GetFloatv.
    q2d::ccGLInvalidateStateCache();
    gl.clear();
    int viewport[4];
    unsigned binding;
    float color[4];
    q2d::ccGLGetViewport(viewport);
    q2d::ccGLGetViewport(viewport);
    q2d::ccGLGetFramebufferBinding(&binding);
    q2d::ccGLGetColorClearValue(color);
    EXPECT_EQ(gl.count("GetIntegerv"), 2u);
    EXPECT_EQ(gl.count("GetFloatv"), 1u);
}

TEST_F(StateCacheTest, SRGBWritesNeedWriteControl) {
    // Desktop 2.1 without the framebuffer sRGB extension: warned every time, nothing cached.
    useDriver("2.1 Mesa", "GL_EXT_texture_sRGB");
    // The warning is printed on both passes and no GL call is recorded, so a refused value is
    // never cached.
    for (int i = 0; i < 2; ++i) {
        ::testing::internal::CaptureStdout();
        q2d::ccGLSetsRGBWriteEnabled(false);
        const std::string log = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(log.find("Warning: sRGB_write_control extension is not available"), std::string::npos);
    }
    EXPECT_TRUE(gl.calls().empty());

    // Desktop 3.0 has it in core.
    useDriver("3.0 Mesa", "");
    // The default sets nothing visible here: only the Enable and Disable from the two explicit
    // calls are recorded, the first with GL_FRAMEBUFFER_SRGB.
    q2d::ccGLSetDefaultsRGBWriteEnabled();
    q2d::ccGLSetsRGBWriteEnabled(true);
    q2d::ccGLSetsRGBWriteEnabled(false);
    ASSERT_EQ(gl.names(), (std::vector<std::string>{"Enable", "Disable"}));
    EXPECT_EQ(gl.calls()[0].u(0), unsigned(GL_FRAMEBUFFER_SRGB));
}

TEST(GLCapabilities, DesktopNamesAndCoreVersionsCount) {
    // Each row gives a driver version and its extension list, followed by the five expected
    // answers in the order the loop checks them.
    struct Case {
        const char* version;
        const char* extensions;
        bool storage, sRGBWrite, bgra, etc1, etc2;
    };
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "GL_EXT_texture_sRGB_decode", true, true, true, false, true},
        {"4.1 Metal", "GL_ARB_texture_storage", true, true, true, false, false},
        {"3.0 Mesa", "GL_ARB_ES3_compatibility", false, true, true, false, true},
        {"2.1 Mesa", "GL_EXT_framebuffer_sRGB", false, true, true, false, false},
        {"OpenGL ES 2.0", "GL_OES_compressed_ETC1_RGB8_texture GL_EXT_sRGB_write_control", false, true, false, true,
         false},
        {"OpenGL ES 2.0", "GL_ARB_texture_storage GL_ARB_framebuffer_sRGB", false, false, false, false, false},
    };
    // Desktop extension names count only on desktop versions. The last ES row lists two of them
    // and gets all five answers false, while ES names give ETC1 and sRGB write on ES 2.0.
    for (const Case& c : cases) {
        useDriver(c.version, c.extensions);
        // Streaming the version into the message names the failing row, since several rows share a
        // version string.
        EXPECT_EQ(q2d::CCConfiguration::sharedConfiguration()->supportsTextureStorage(), c.storage) << c.version;
        EXPECT_EQ(q2d::CCConfiguration::sharedConfiguration()->supportssRGBWriteControl(), c.sRGBWrite) << c.version;
        EXPECT_EQ(q2d::CCConfiguration::sharedConfiguration()->supportsBGRA8888(), c.bgra) << c.version;
        EXPECT_EQ(q2d::CCConfiguration::sharedConfiguration()->supportsETC1(), c.etc1) << c.version;
        EXPECT_EQ(q2d::CCConfiguration::sharedConfiguration()->supportsETC2(), c.etc2) << c.version;
    }
    useDriver("4.6.0 NVIDIA 535.54", "");
    // The first two version digits, 4 and 6, combine as 4 * 10 + 6 = 46.
    EXPECT_EQ(q2d::CCConfiguration::sharedConfiguration()->getGLVersionNumber(), 46);
    // This TEST has no fixture and so no TearDown, so the configuration is purged here by hand.
    q2d::CCConfiguration::purgeConfiguration();
}

}  // namespace
