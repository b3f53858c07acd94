// The GL side against the real driver (under Xvfb, Mesa's llvmpipe): the standard programs, the
// state cache's picture of the driver, PVR uploads read back, and an atlas drawn into a
// framebuffer.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/platform/kazmath/kazmath.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTextureAtlas.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/ccGLStateCache.h"
#include "engine/rendering/ccMipmaps.h"
#include "tests/engine/rendering/pvr_fixtures.h"
#include "tests/support/captured.h"
#include "tests/support/gl_context.h"

namespace {

using namespace quorvex_test;

// Each test runs against the real context that GLContextTest provides. SetUp pushes an autorelease
// pool, and TearDown purges the pool manager, so objects autoreleased during a test are let go
// before the context is torn down.
class GLDriverTest : public GLContextTest {
protected:
    void SetUp() override {
        GLContextTest::SetUp();
        // When the base class skipped the test, no pool is pushed and the test body does not use
        // GL.
        if (IsSkipped()) return;
        q2d::CCPoolManager::sharedPoolManager()->push();
    }
    void TearDown() override {
        // Without a context there is nothing to reset, and glGetError has no driver to ask.
        if (context_ == nullptr) return;
        // Turns the sRGB switch off even when an ASSERT returned early between ccPVRSetsRGB(1) and
        // ccPVRSetsRGB(0), so the next test starts with the switch off.
        q2d::ccPVRSetsRGB(0);
        // Programs and pooled objects go while the context is still current, because their GL
        // names belong to it.
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::CCPoolManager::purgePoolManager();
        // Any GL error the test left behind fails the test here, once the cleanup calls above have
        // run too.
        EXPECT_EQ(glGetError(), unsigned(GL_NO_ERROR));
        GLContextTest::TearDown();
    }

    // The texels of level 0 of a 2D texture.
    std::vector<unsigned char> readTexture(unsigned name, GLenum format, GLenum type, size_t bytes) {
        std::vector<unsigned char> out(bytes);
        q2d::ccGLBindTexture2D(name);
        // With pack alignment 1, rows come back tightly packed. With the default of 4, a 9-byte
        // RGB row would be padded to 12 and overrun the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, format, type, out.data());
        return out;
    }
};

TEST_F(GLDriverTest, ContextIsACompatibilityProfileWithTheFeaturesWeUse) {
    const q2d::CCGLDriverInfo& info = context_->driverInfo();
    RecordProperty("gl_renderer", info.renderer);
    // Prints the renderer and version so a failing run shows which driver it met.
    std::printf("renderer: %s, version: %s\n", info.renderer.c_str(), info.version.c_str());
    EXPECT_FALSE(info.renderer.empty());
    int profile = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // The profile mask only exists from GL 3.2, so below that the query is not checked and profile
    // stays 0.
    if (q2d::CCConfiguration::sharedConfiguration()->getGLVersionNumber() >= 32) {
        EXPECT_NE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0) << "sprites draw from client memory";
    }
    EXPECT_TRUE(q2d::CCConfiguration::sharedConfiguration()->isDesktopGL());
    // Compared on the same scale as the 32 above.
    EXPECT_GE(q2d::CCConfiguration::sharedConfiguration()->getGLVersionNumber(), 20);
}

TEST_F(GLDriverTest, EveryStandardProgramCompilesAndLinks) {
    // Purging first makes loadDefaultShaders compile every program inside captured(), so any
    // compile failure reaches log.
    q2d::CCShaderCache::purgeSharedShaderCache();
    q2d::CCShaderCache* cache = nullptr;
    const std::string log = captured([&] {
        cache = q2d::CCShaderCache::sharedShaderCache();
        cache->loadDefaultShaders();
    });
    EXPECT_EQ(log.find("Failed to compile"), std::string::npos) << log;
    const char* const names[] = {kCCShader_PositionTextureColor,   kCCShader_PositionTextureColorAlphaTest,
                                 kCCShader_PositionColor,          kCCShader_PositionTexture,
                                 kCCShader_PositionTexture_uColor, kCCShader_PositionTextureA8Color,
                                 kCCShader_Position_uColor,        kCCShader_PositionLengthTexureColor,
                                 kCCShader_ControlSwitch};
    // For every program: it is found, it linked, it has the built-in MVP uniform, a_position is at
    // slot 0, and no shaders remain attached.
    for (const char* name : names) {
        q2d::CCGLProgram* program = cache->programForKey(name);
        ASSERT_NE(program, nullptr) << name;
        int linked = 0;
        glGetProgramiv(program->getProgram(), GL_LINK_STATUS, &linked);
        // programLog() may return null, hence the fallback to an empty string.
        EXPECT_EQ(linked, GL_TRUE) << name << ": " << (program->programLog() ? program->programLog() : "");
        EXPECT_NE(program->getBuiltinUniformLocation(q2d::CCGLProgram::kCCUniformMVPMatrix), -1) << name;
        EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_position"), 0) << name;
        // Only the linked program is left: a shader still attached would live on beside it.
        int attached = -1;
        glGetProgramiv(program->getProgram(), GL_ATTACHED_SHADERS, &attached);
        EXPECT_EQ(attached, 0) << name;
    }
    // Textured programs must put colour at slot 1 and texture coordinates at slot 2, matching
    // where the engine feeds those attributes.
    const unsigned textured = cache->programForKey(kCCShader_PositionTextureColor)->getProgram();
    EXPECT_EQ(glGetAttribLocation(textured, "a_color"), 1);
    EXPECT_EQ(glGetAttribLocation(textured, "a_texCoord"), 2);
    // The length-texture program spells its coordinate attribute a_texcoord, in lower case, and
    // still gets slot 2.
    EXPECT_EQ(glGetAttribLocation(cache->programForKey(kCCShader_PositionLengthTexureColor)->getProgram(), "a_texcoord"),
              2);

    // A broken source shows the uniform block in front of it and the driver's complaint.
    auto* broken = new q2d::CCGLProgram();
    const std::string failure =
        captured([&] { EXPECT_FALSE(broken->initWithVertexShaderByteArray(nullptr, "void main() { nonsense; }")); });
    EXPECT_NE(failure.find("q2d: ERROR: Failed to compile shader:\nuniform mat4 CC_PMatrix;"), std::string::npos)
        << failure;
    EXPECT_NE(failure.find("void main() { nonsense; }"), std::string::npos);
    EXPECT_NE(failure.find("q2d: ERROR: Failed to compile fragment shader"), std::string::npos);
    // Made with new, so the test holds the only reference and releases it itself.
    broken->release();
}

TEST_F(GLDriverTest, StateCacheAgreesWithTheDriver) {
    q2d::CCGLProgram* program = q2d::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor);
    unsigned textures[2];
    glGenTextures(2, textures);
    // Each setting below goes through the cache, and the glGet queries that follow check that the
    // driver really received it.
    program->use();
    // The N variants select texture unit 2 before binding, which is why GL_ACTIVE_TEXTURE reads
    // GL_TEXTURE2 afterwards.
    q2d::ccGLBindTexture2DN(2, textures[0]);
    q2d::ccGLBindTextureCubeMapN(2, textures[1]);
    // A source-alpha blend function turns blending on; GL_ONE, GL_ZERO further down turns it off
    // again.
    q2d::ccGLBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    q2d::ccGLBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    q2d::ccGLViewport(1, 2, 30, 40);
    q2d::ccGLClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    // Only position (slot 0) and texture coordinates (slot 2) are enabled, so slot 1 must read
    // back as disabled.
    q2d::ccGLEnableVertexAttribs(q2d::kCCVertexAttribFlag_Position | q2d::kCCVertexAttribFlag_TexCoords);

    int value = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(unsigned(value), program->getProgram());
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(unsigned(value), textures[0]);
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &value);
    EXPECT_EQ(unsigned(value), textures[1]);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &value);
    EXPECT_EQ(value, GL_MAX);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(value, 0);
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(value, 1);

    // Forgotten values are asked of the driver.
    q2d::ccGLInvalidateStateCache();
    // After invalidation the getters cannot answer from the cache, so the viewport height of 40
    // and the blue clear value of 0.75 must come from the driver.
    int viewport[4];
    float color[4];
    q2d::ccGLGetViewport(viewport);
    q2d::ccGLGetColorClearValue(color);
    EXPECT_EQ(viewport[3], 40);
    EXPECT_FLOAT_EQ(color[2], 0.75f);

    q2d::ccGLBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    q2d::ccGLBlendResetToCache();
    // Disables every attribute array enabled above. The textures are deleted through the cache so
    // it drops their bindings.
    q2d::ccGLEnableVertexAttribs(0);
    q2d::ccGLDeleteTexture(textures[0]);
    q2d::ccGLDeleteTexture(textures[1]);
    // The N binds left unit 2 active; unit 0 is made active again for later tests.
    q2d::ccGLActiveTexture(GL_TEXTURE0);
}

TEST_F(GLDriverTest, EveryUncompressedFormatUploads) {
    for (int value = 0; value < q2d::kCCTexture2DPixelFormatCount; ++value) {
        const auto format = static_cast<q2d::CCTexture2DPixelFormat>(value);
        // Skips the compressed formats, which assumes they lie together in the enum from PVRTC4 to
        // DXT1_RGB. initWithData is given raw texels, which those formats cannot take.
        if (format >= q2d::kCCTexture2DPixelFormat_PVRTC4 && format <= q2d::kCCTexture2DPixelFormat_DXT1_RGB) continue;
        // 16 texels at 8 bytes each, enough for any format of up to 8 bytes per texel.
        const std::vector<unsigned char> pixels(4 * 4 * 8, 0x3C);
        q2d::CCTexture2D texture;
        EXPECT_TRUE(texture.initWithData(pixels.data(), format, 4, 4, q2d::CCSize(4, 4)))
            << q2d::CCTexture2D::stringForFormat(format);
    }
}

TEST_F(GLDriverTest, MipmapLevelsMadeOnTheCpuAreTheDriversOwn) {
    // Levels are compared byte for byte with glGenerateMipmap's output, so the test only holds on
    // the driver it was matched against.
    if (context_->driverInfo().renderer.find("llvmpipe") == std::string::npos) {
        GTEST_SKIP() << "another driver filters its levels its own way";
    }
    // The in-game buttons' and icons' sizes, odd levels among them, and thin pictures.
    const unsigned sizes[][2] = {{142, 142}, {160, 160}, {288, 80}, {128, 128}, {71, 35}, {5, 3}, {1, 7}};
    // A fixed seed gives the same pixels every run. The seed carries on across sizes, so each size
    // gets different bytes.
    unsigned seed = 12345;
    for (const auto& size : sizes) {
        const unsigned width = size[0];
        const unsigned height = size[1];
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<unsigned char> pixels(size_t(width) * height * 4);
        for (unsigned char& byte : pixels) {
            // A linear congruential step; the cast keeps bits 16 to 23 of the state as the byte.
            seed = seed * 1103515245u + 12345u;
            byte = static_cast<unsigned char>(seed >> 16);
        }
        // Mipmap generation is on only while ours is built, so driver below gets no levels of the
        // engine's making. It is turned off before the ASSERT so a failure cannot leave it on.
        q2d::CCTexture2D::setMipMapGenerationEnabled(true);
        q2d::CCTexture2D ours;
        const bool made = ours.initWithData(pixels.data(), q2d::kCCTexture2DPixelFormat_RGBA8888, width, height,
                                            q2d::CCSize(float(width), float(height)));
        q2d::CCTexture2D::setMipMapGenerationEnabled(false);
        ASSERT_TRUE(made);
        EXPECT_TRUE(ours.hasMipmaps());

        q2d::CCTexture2D driver;
        ASSERT_TRUE(driver.initWithData(pixels.data(), q2d::kCCTexture2DPixelFormat_RGBA8888, width, height,
                                        q2d::CCSize(float(width), float(height))));
        int levels = 1;
        // Counts level 0 and then one level per halving until both sides are 1. This is the number
        // of levels glTexStorage2D must allocate for glGenerateMipmap to fill them all.
        for (unsigned w = width, h = height; w > 1 || h > 1; w = q2d::ccMipmapHalf(w), h = q2d::ccMipmapHalf(h)) ++levels;
        // The driver's own levels, in storage made for them.
        GLuint reference = 0;
        glGenTextures(1, &reference);
        q2d::ccGLBindTexture2D(reference);
        // Immutable storage with exactly levels levels, so the reference texture has every level
        // it needs and is complete.
        glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, int(width), int(height));
        // RGBA rows are a multiple of 4 bytes for any width, so alignment 4 never adds padding
        // here.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, int(width), int(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);

        // w and h shrink in step with level, so both buffers are sized for the level being read.
        unsigned w = width;
        unsigned h = height;
        for (int level = 1; level < levels; ++level) {
            w = q2d::ccMipmapHalf(w);
            h = q2d::ccMipmapHalf(h);
            std::vector<unsigned char> mine(size_t(w) * h * 4);
            std::vector<unsigned char> theirs(mine.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // Both textures are read through the same binding point, each bound in turn through
            // the cache.
            q2d::ccGLBindTexture2D(ours.getName());
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, mine.data());
            q2d::ccGLBindTexture2D(reference);
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, theirs.data());
            EXPECT_EQ(mine, theirs) << "level " << level;
        }
        // Deleted through the cache so it forgets the binding. ours and driver go out of scope at
        // the end of each pass.
        q2d::ccGLDeleteTexture(reference);
    }
}

TEST_F(GLDriverTest, OddRowsOfAnRgbImageReadBackIntact) {
    // Three RGB pixels a row: 9 bytes, uploaded with alignment 1.
    const std::vector<unsigned char> rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 11, 21, 31, 41, 51, 61, 71, 81, 91};
    q2d::CCTexture2D texture;
    // Width 3 makes each row 9 bytes, which is not a multiple of the default 4-byte unpack
    // alignment.
    ASSERT_TRUE(texture.initWithData(rgb.data(), q2d::kCCTexture2DPixelFormat_RGB888, 3, 2, q2d::CCSize(3, 2)));
    // 18 bytes: 3 texels of 3 bytes each, in 2 rows.
    EXPECT_EQ(readTexture(texture.getName(), GL_RGB, GL_UNSIGNED_BYTE, rgb.size()), rgb);
}

TEST_F(GLDriverTest, PvrFilesReadBackThroughTheDriver) {
    // RGBA16F: 2 x 2 half floats go up and come back bit for bit.
    PvrV3Spec hdr;
    hdr.format = kPvrRGBA16F;
    hdr.width = 2;
    hdr.height = 2;
    // Sixteen half floats: four channels for each of the 2 × 2 texels.
    const uint16_t halves[16] = {0x3C00, 0x3800, 0x3400, 0x3C00, 0x4000, 0x0000, 0x3555, 0x3C00,
                                 0x0001, 0x7BFF, 0x3A00, 0x3C00, 0xBC00, 0x3C00, 0x3C00, 0x0000};
    // Copies the 32 bytes of halves as the file's texel data.
    hdr.data.assign(reinterpret_cast<const unsigned char*>(halves), reinterpret_cast<const unsigned char*>(halves) + 32);
    PvrBytes file = makePvrV3(hdr);
    q2d::CCTexturePVR* pvr = q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D);
    ASSERT_NE(pvr, nullptr);
    EXPECT_EQ(pvr->getFormat(), q2d::kCCTexture2DPixelFormat_RGBA16f);
    // Read back as GL_HALF_FLOAT so the comparison is on the stored bits, with no conversion.
    EXPECT_EQ(readTexture(pvr->getName(), GL_RGBA, GL_HALF_FLOAT, 32), hdr.data);

    // DXT1: one 4 x 4 block, colour 0 pure red, every texel index 0.
    PvrV3Spec dxt;
    dxt.format = kPvrDXT1;
    dxt.width = 4;
    dxt.height = 4;
    dxt.data = {0x00, 0xF8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    file = makePvrV3(dxt);
    pvr = q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D);
    ASSERT_NE(pvr, nullptr);
    // Read back decompressed: 16 texels of 4 bytes. Only red, green and blue are checked.
    std::vector<unsigned char> texels = readTexture(pvr->getName(), GL_RGBA, GL_UNSIGNED_BYTE, 64);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(texels[i * 4], 255) << i;
        EXPECT_EQ(texels[i * 4 + 1], 0) << i;
        EXPECT_EQ(texels[i * 4 + 2], 0) << i;
    }
    std::vector<unsigned char> block(8);
    // Reads the compressed block from whatever is bound to GL_TEXTURE_2D. This relies on
    // readTexture having just bound this pvr's texture.
    glGetCompressedTexImage(GL_TEXTURE_2D, 0, block.data());
    EXPECT_EQ(block, dxt.data);

    // ETC1: one block in individual mode, both halves colour (15, 0, 0) with table 0 and
    // index 0 (+2): every texel (255, 2, 2). Desktop drivers take it as ETC2.
    PvrV3Spec etc;
    etc.format = kPvrETC1;
    etc.width = 4;
    etc.height = 4;
    etc.data = {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    file = makePvrV3(etc);
    pvr = q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D);
    ASSERT_NE(pvr, nullptr);
    texels = readTexture(pvr->getName(), GL_RGBA, GL_UNSIGNED_BYTE, 64);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(texels[i * 4], 255) << i;
        EXPECT_EQ(texels[i * 4 + 1], 2) << i;
        // Alpha must read 255; blue is not checked.
        EXPECT_EQ(texels[i * 4 + 3], 255) << i;
    }

    // Under the sRGB switch the driver holds the sRGB variant.
    q2d::ccPVRSetsRGB(1);
    // The same DXT1 file as above, now loaded with the sRGB switch on.
    file = makePvrV3(dxt);
    pvr = q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D);
    ASSERT_NE(pvr, nullptr);
    int internal = 0;
    // Queries the texture currently bound, so this relies on createWithData leaving the new
    // texture bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT);
    // Turned off straight away; TearDown covers the case where the ASSERT above returned early.
    q2d::ccPVRSetsRGB(0);

    // A format the driver lacks fails the load.
    if (!q2d::CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_IMG_texture_compression_pvrtc")) {
        PvrV3Spec pvrtc;
        pvrtc.format = kPvrPVRTC4RGB;
        pvrtc.data = pvrPattern(32);
        file = makePvrV3(pvrtc);
        // The load must fail, return null, and log which level failed to upload.
        const std::string log = captured([&] {
            EXPECT_EQ(q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D), nullptr);
        });
        EXPECT_NE(log.find("q2d: TexturePVR: Error uploading texture level: 0"), std::string::npos) << log;
    }
}

// The table's largest pictures are 16-bit RGB to halve what the driver keeps of them: it must keep
// them at 16 bits, and under the sRGB switch (which 16 bits cannot follow) as sRGB8 with each value
// widened.
TEST_F(GLDriverTest, SixteenBitRgbStaysSixteenBitsAndWidensUnderTheSRGBSwitch) {
    // Two 16-bit texels, 4 bytes of data.
    PvrV3Spec spec;
    spec.format = kPvrRGB565;
    spec.width = 2;
    spec.data = {0x08, 0x84, 0x1F, 0xF8};  // (16, 32, 8) and (31, 0, 31) of (31, 63, 31)
    PvrBytes file = makePvrV3(spec);
    // Reads a component size of level 0 of whatever texture is bound to GL_TEXTURE_2D, so each
    // texture is bound before it is asked about.
    const auto bits = [](GLenum which) {
        int size = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &size);
        return size;
    };
    q2d::CCTexturePVR* pvr = q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D);
    ASSERT_NE(pvr, nullptr);
    q2d::ccGLBindTexture2D(pvr->getName());
    EXPECT_EQ(bits(GL_TEXTURE_RED_SIZE), 5);
    EXPECT_EQ(bits(GL_TEXTURE_GREEN_SIZE), 6);
    EXPECT_EQ(bits(GL_TEXTURE_BLUE_SIZE), 5);

    // The second load of the same file, now with the sRGB switch on.
    q2d::ccPVRSetsRGB(1);
    pvr = q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_2D);
    ASSERT_NE(pvr, nullptr);
    q2d::ccGLBindTexture2D(pvr->getName());
    int internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, GL_SRGB8);
    // Each field is widened to 8 bits: for example, 16 of 31 becomes 16 × 255 / 31 ≈ 131.6, read
    // back as 132, and 32 of 63 becomes 130.
    EXPECT_EQ(readTexture(pvr->getName(), GL_RGB, GL_UNSIGNED_BYTE, 6),
              (std::vector<unsigned char>{132, 130, 66, 255, 0, 255}));
    q2d::ccPVRSetsRGB(0);
}

TEST_F(GLDriverTest, CubeFacesGoIntoTheBoundCubeMap) {
    unsigned cube = 0;
    glGenTextures(1, &cube);
    // The cube map is bound on unit 0. The PVR loads below upload into this binding rather than
    // creating a texture of their own.
    q2d::ccGLBindTextureCubeMapN(0, cube);
    for (unsigned face = 0; face < 6; ++face) {
        PvrV3Spec spec;
        // Each face holds a single texel whose first byte is face × 40.
        spec.data = {static_cast<unsigned char>(face * 40), 1, 2, 255};
        const PvrBytes file = makePvrV3(spec);
        // GL's face targets are consecutive (+X, −X, +Y, −Y, +Z, −Z), so adding face walks through
        // all six.
        ASSERT_NE(q2d::CCTexturePVR::createWithData(file.data(), long(file.size()), GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                  nullptr);
    }
    unsigned char texel[4] = {};
    // −Y is face 3, so its texel must start with 3 × 40 = 120.
    glGetTexImage(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    EXPECT_EQ(texel[0], 3 * 40);
    q2d::ccGLDeleteTexture(cube);
}

TEST_F(GLDriverTest, AnAtlasOfThreeQuadsDrawsThreeColours) {
    const int width = 30;
    const int height = 10;
    unsigned target = 0;
    unsigned framebuffer = 0;
    glGenTextures(1, &target);
    q2d::ccGLBindTexture2D(target);
    // A 30 × 10 RGBA8 texture with no initial data, used as the colour target.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &framebuffer);
    // Bound through the cache so later framebuffer binds by the engine stay consistent with it.
    q2d::ccGLBindFramebuffer(framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), unsigned(GL_FRAMEBUFFER_COMPLETE));

    // The viewport matches the target, so one unit of the projection below is one pixel.
    q2d::ccGLViewport(0, 0, width, height);
    q2d::ccGLClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    kmGLMatrixMode(KM_GL_PROJECTION);
    kmGLLoadIdentity();
    kmMat4 ortho;
    // Orthographic 0..30 by 0..10 lets quad coordinates be written directly in pixels.
    kmMat4OrthographicProjection(&ortho, 0, width, 0, height, -1, 1);
    kmGLMultMatrix(&ortho);
    kmGLMatrixMode(KM_GL_MODELVIEW);
    kmGLLoadIdentity();

    const unsigned char white[4] = {255, 255, 255, 255};
    // A 1 × 1 white texture, sampled at its centre by every corner, so the three quads differ only
    // in their vertex colours.
    auto* texture = new q2d::CCTexture2D();
    ASSERT_TRUE(texture->initWithData(white, q2d::kCCTexture2DPixelFormat_RGBA8888, 1, 1, q2d::CCSize(1, 1)));
    q2d::CCTextureAtlas* atlas = q2d::CCTextureAtlas::createWithTexture(texture, 3);
    // The test drops its own reference right after handing the texture to the atlas.
    texture->release();
    ASSERT_NE(atlas, nullptr);
    const q2d::ccColor4B colours[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    for (unsigned i = 0; i < 3; ++i) {
        // Quad i covers x from 10i to 10i + 10 over the full height, so the three quads tile the
        // target.
        const float left = 10.0f * i;
        const float right = left + 10.0f;
        q2d::ccV3F_C4B_T2F_Quad quad{};
        quad.tl.vertices = {left, float(height), 0};
        quad.bl.vertices = {left, 0, 0};
        quad.tr.vertices = {right, float(height), 0};
        quad.br.vertices = {right, 0, 0};
        for (q2d::ccV3F_C4B_T2F* corner : {&quad.tl, &quad.bl, &quad.tr, &quad.br}) {
            corner->colors = colours[i];
            corner->texCoords = {0.5f, 0.5f};
        }
        // Index i places each quad in its own slot within the atlas's capacity of 3.
        atlas->insertQuad(&quad, i);
    }

    q2d::CCGLProgram* program = q2d::CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
    program->use();
    // Uploads the projection and modelview matrices set above into the program's built-in
    // uniforms.
    program->setUniformsForBuiltins();
    // With GL_ONE, GL_ZERO, blending is off, so each pixel is written with exactly the quad's
    // colour.
    q2d::ccGLBlendFunc(GL_ONE, GL_ZERO);
    atlas->drawQuads();

    for (unsigned i = 0; i < 3; ++i) {
        unsigned char pixel[4] = {};
        // Samples the centre pixel of each quad: x = 5, 15 and 25, at y = 5.
        glReadPixels(int(10 * i + 5), 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], colours[i].r) << "quad " << i;
        EXPECT_EQ(pixel[1], colours[i].g) << "quad " << i;
        EXPECT_EQ(pixel[2], colours[i].b) << "quad " << i;
    }

    // Returns to the default framebuffer through the cache before the object is deleted.
    q2d::ccGLBindFramebuffer(0);
    glDeleteFramebuffers(1, &framebuffer);
    q2d::ccGLDeleteTexture(target);
    // Frees the kazmath matrix stacks that this test loaded.
    kmGLFreeAll();
}

}  // namespace
