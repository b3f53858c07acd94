/*
 * Tests for the CCConfiguration singleton, a dictionary of engine values seeded with the version
 * string and build flags. Feeding it a CCGLDriverInfo derives GPU capability flags and mirrors
 * them under "gl." keys. The fixture pushes a pool, then purges both the configuration and the
 * pool manager at teardown, so each test starts from a freshly built singleton. useDriver supplies
 * a fixed Mesa-like description in which only the extensions, the ES3 flag and the version vary.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCBool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/base/CCDouble.h"
#include "engine/base/CCInteger.h"
#include "engine/base/CCString.h"

using namespace q2d;

namespace {

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { CCPoolManager::sharedPoolManager()->push(); }
    void TearDown() override {
        CCConfiguration::purgeConfiguration();
        CCPoolManager::purgePoolManager();
    }
    // Returns the current singleton. After purgeConfiguration, the next call builds a fresh one,
    // as PurgeStartsAfresh relies on.
    CCConfiguration* config() { return CCConfiguration::sharedConfiguration(); }

    // Feeds a driver description and swallows the log line it writes.
    void useDriver(const std::string& extensions, bool es3 = false,
                   const char* version = "4.5 (Compatibility Profile) Mesa 22.3.6") {
        CCGLDriverInfo info;
        info.vendor = "Mesa";
        info.renderer = "llvmpipe";
        info.version = version;
        info.extensions = extensions;
        // These limits come back through the getters and "gl." keys. maxSamples surfaces only when
        // multisampling is supported.
        info.maxTextureSize = 16384;
        info.maxTextureUnits = 32;
        info.maxSamples = 4;
        info.isOpenGLES3 = es3;
        ::testing::internal::CaptureStdout();
        config()->setGLDriverInfo(info);
        ::testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(ConfigurationTest, StartsWithVersionAndBuildFlags) {
    EXPECT_STREQ(q2dVersion(), "q2d 1.0.0");
    EXPECT_STREQ(config()->getCString("q2d.version"), "q2d 1.0.0");
    EXPECT_FALSE(config()->getBool("q2d.compiled_with_profiler", true));
    EXPECT_TRUE(config()->getBool("q2d.compiled_with_gl_state_cache", false));
    // Before any driver info, limits read 0 and NPOT and extension checks are false.
    EXPECT_EQ(config()->getMaxTextureSize(), 0);
    EXPECT_FALSE(config()->supportsNPOT());
    EXPECT_FALSE(config()->checkForGLExtension("GL_ARB_multisample"));  // no extension string yet
    EXPECT_TRUE(config()->isOpenGL());

    // init starts over.
    config()->setObject("extra", CCInteger::create(1));
    EXPECT_TRUE(config()->init());
    // init clears added keys and reseeds the built-in ones, so "extra" is gone and the version is
    // back.
    EXPECT_EQ(config()->getObject("extra"), nullptr);
    EXPECT_NE(config()->getObject("q2d.version"), nullptr);
}

TEST_F(ConfigurationTest, GettersReadOnlyTheirTypes) {
    config()->setObject("s.true", CCString::create("true"));
    config()->setObject("s.zero", CCString::create("0"));
    config()->setObject("s.num", CCString::create("2.5"));
    config()->setObject("b.true", CCBool::create(true));
    config()->setObject("i.one", CCInteger::create(1));
    config()->setObject("d.half", CCDouble::create(0.5));

    struct BoolCase {
        const char* key;
        bool whenDefaultFalse, whenDefaultTrue;
    };
    const BoolCase bools[] = {
        {"s.true", true, true}, {"s.zero", false, false}, {"b.true", true, true},
        {"i.one", false, true},  // a number is not a boolean: the default
        {"missing", false, true},
    };
    for (const BoolCase& c : bools) {
        // getBool reads a string by its text ("true" is true, "0" is false) and a CCBool directly.
        // Any other type, or a missing key, gives the default.
        EXPECT_EQ(config()->getBool(c.key, false), c.whenDefaultFalse) << c.key;
        EXPECT_EQ(config()->getBool(c.key, true), c.whenDefaultTrue) << c.key;
    }

    struct NumberCase {
        const char* key;
        double expected;
    };
    // getNumber reads doubles, integers and numeric strings, while a bool falls back to the
    // default of -1.
    const NumberCase numbers[] = {{"d.half", 0.5}, {"i.one", 1.0}, {"s.num", 2.5}, {"b.true", -1.0}, {"missing", -1.0}};
    for (const NumberCase& c : numbers) {
        EXPECT_DOUBLE_EQ(config()->getNumber(c.key, -1.0), c.expected) << c.key;
    }

    EXPECT_STREQ(config()->getCString("s.num", "none"), "2.5");
    // getCString returns only string values, so an integer gives the default.
    EXPECT_STREQ(config()->getCString("i.one", "none"), "none");
    // A missing key with no default yields null, and so does a null key.
    EXPECT_EQ(config()->getCString("missing"), nullptr);
    EXPECT_EQ(config()->getObject(nullptr), nullptr);
}

TEST_F(ConfigurationTest, FlagsFollowTheExtensionString) {
    // An ES driver offers features only by extension name; a desktop one also by its version.
    const char* kDesktop = "4.5 (Compatibility Profile) Mesa 22.3.6";
    const char* kES2 = "OpenGL ES 2.0 Mesa";
    struct Case {
        const char* name;
        const char* version;
        std::string extensions;
        bool es3;
        // The booleans follow the initializer order: es3 first, then the ten expected capability
        // flags.
        bool sRGB, multiSample, sampleShading, vao, textureStorage, sRGBDecode, sRGBWrite, debug, pvrtc, qualcomm;
    };
    const Case cases[] = {
        {"Mesa llvmpipe", kDesktop,
         "GL_ARB_multisample GL_EXT_texture_sRGB GL_EXT_framebuffer_sRGB GL_ARB_framebuffer_sRGB "
         "GL_EXT_texture_sRGB_decode GL_KHR_debug GL_ARB_framebuffer_object GL_ARB_sample_shading "
         "GL_ARB_vertex_array_object GL_ARB_texture_storage",
         false, true, true, true, true, true, true, true, true, false, false},
        {"desktop core versions without the names", "3.0 Mesa", "", false, true, false, false, false, false, false,
         true, false, false, false},
        {"desktop 4.2 has texture storage", "4.2 Mesa", "", false, true, false, false, false, true, false, true, false,
         false, false},
        {"texture sRGB without framebuffer sRGB", kES2, "GL_EXT_texture_sRGB GL_ARB_multisample", false, false, false,
         false, false, false, false, false, false, false, false},
        {"ARB framebuffer sRGB is enough", kES2, "GL_EXT_texture_sRGB GL_ARB_framebuffer_sRGB", false, true, false,
         false, false, false, false, false, false, false, false},
        {"multisample needs framebuffer objects", kES2, "GL_ARB_multisample", false, false, false, false, false, false,
         false, false, false, false, false},
        {"mobile names", kES2,
         "GL_IMG_texture_compression_pvrtc GL_EXT_texture_storage GL_QCOM_tiled_rendering "
         "GL_EXT_sRGB_write_control GL_OES_vertex_array_object",
         false, false, false, false, true, true, false, true, false, true, true},
        {"OpenGL ES 3", "OpenGL ES 3.0 Mesa", "", true, true, false, false, true, true, false, false, false, false,
         false},
    };
    for (const Case& c : cases) {
        // Each case replaces the driver info on the same singleton, so flags must be recomputed
        // from scratch every time.
        useDriver(c.extensions, c.es3, c.version);
        CCConfiguration* cfg = config();
        EXPECT_EQ(cfg->supportssRGB(), c.sRGB) << c.name;
        EXPECT_EQ(cfg->supportsMultiSample(), c.multiSample) << c.name;
        EXPECT_EQ(cfg->supportsSampleShading(), c.sampleShading) << c.name;
        EXPECT_EQ(cfg->supportsVAO(), c.vao) << c.name;
        EXPECT_EQ(cfg->supportsTextureStorage(), c.textureStorage) << c.name;
        EXPECT_EQ(cfg->supportssRGBDecode(), c.sRGBDecode) << c.name;
        EXPECT_EQ(cfg->supportssRGBWriteControl(), c.sRGBWrite) << c.name;
        EXPECT_EQ(cfg->supportsDebug(), c.debug) << c.name;
        EXPECT_EQ(cfg->supportsPVRTC(), c.pvrtc) << c.name;
        EXPECT_EQ(cfg->isQualcommGPU(), c.qualcomm) << c.name;
        EXPECT_EQ(cfg->isOpenGLES3(), c.es3) << c.name;
        // NPOT support and the disabled non-constant array index hold for every case.
        EXPECT_TRUE(cfg->supportsNPOT()) << c.name;
        EXPECT_TRUE(cfg->fragmentShaderNonConstArrayIndexDisabled()) << c.name;
        // Multisample cases report the driver's 4 samples and all others report 0.
        EXPECT_EQ(cfg->getMaxSamplesPerPixel(), c.multiSample ? 4 : 0) << c.name;
        // The dictionary mirrors the flags.
        EXPECT_EQ(cfg->getBool("gl.supports_sRGB", !c.sRGB), c.sRGB) << c.name;
        EXPECT_EQ(cfg->getBool("gl.supports_multi_sample", !c.multiSample), c.multiSample) << c.name;
    }
    // These values come from the last useDriver call in the loop, and every call sets the same
    // limits.
    EXPECT_EQ(config()->getMaxTextureSize(), 16384);
    EXPECT_EQ(config()->getMaxTextureUnits(), 32);
    EXPECT_DOUBLE_EQ(config()->getNumber("gl.max_texture_size"), 16384.0);
    EXPECT_STREQ(config()->getCString("gl.vendor"), "Mesa");
    // The modelview stack depth is not taken from the driver info and stays 0.
    EXPECT_EQ(config()->getMaxModelviewStackDepth(), 0);
}

TEST_F(ConfigurationTest, ExtensionSearchIsASubstringSearch) {
    useDriver("GL_ARB_multisample_extended GL_KHR_debug");
    // Matching is by substring, so a name that is a prefix of a longer extension ("_extended")
    // counts as present, as does a fragment like "KHR_deb".
    EXPECT_TRUE(config()->checkForGLExtension("GL_ARB_multisample"));
    EXPECT_TRUE(config()->checkForGLExtension("KHR_deb"));
    EXPECT_FALSE(config()->checkForGLExtension("GL_EXT_texture_sRGB"));
    // An empty name never matches.
    EXPECT_FALSE(config()->checkForGLExtension(""));
}

TEST_F(ConfigurationTest, DumpListsValuesThenExtensions) {
    useDriver("GL_A GL_B");
    ::testing::internal::CaptureStdout();
    // dumpInfo prints the dictionary in pretty-printer form, then an "Extensions:" header and one
    // extension per line.
    config()->dumpInfo();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("\n<dict>\n\tq2d.version: q2d 1.0.0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\tgl.vendor: Mesa\n"), std::string::npos) << out;
    size_t extensions = out.find("\nExtensions:\nGL_A\nGL_B\n");
    EXPECT_NE(extensions, std::string::npos) << out;
    // The extension list must come after the closing dictionary tag.
    EXPECT_GT(extensions, out.find("</dict>"));
}

TEST_F(ConfigurationTest, PurgeStartsAfresh) {
    CCConfiguration* first = config();
    first->setObject("extra", CCInteger::create(3));
    // Purging destroys the singleton, so the next config() call builds a new one that lacks
    // "extra" but has the version again.
    CCConfiguration::purgeConfiguration();
    EXPECT_EQ(config()->getObject("extra"), nullptr);
    EXPECT_STREQ(config()->getCString("q2d.version"), "q2d 1.0.0");
}
