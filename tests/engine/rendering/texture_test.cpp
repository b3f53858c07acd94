// Textures against the recording GL table: the format table and its helpers, the pixel
// conversions, unpack alignment, immutable storage, mipmaps and upload errors.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexture2D.h"
#include "tests/engine/rendering/gl_recorder.h"
#include "tests/engine/rendering/image_fixtures.h"
#include "tests/support/captured.h"

namespace {

using namespace quorvex_test;
using q2d::CCTexture2D;

// The pixels of the last upload, copied while the call runs.
std::vector<unsigned char>& uploaded() {
    // Holds a copy of the last upload's pixels.
    static std::vector<unsigned char> bytes;
    return bytes;
}
// Must be set before each upload, because keepUpload copies exactly this many bytes.
size_t& uploadSize() {
    static size_t size = 0;
    return size;
}
// Kept so a test can compare the uploaded pointer with the image's own buffer.
const void*& uploadPointer() {
    static const void* pointer = nullptr;
    return pointer;
}
// Copies the pixels during the GL call, because the buffer may be freed once the texture has been
// made.
void keepUpload(const void* pixels) {
    uploadPointer() = pixels;
    const auto* bytes = static_cast<const unsigned char*>(pixels);
    uploaded().assign(bytes, bytes + uploadSize());
}

// Wraps raw RGBA bytes at 8 bits per component in an image, without any file decoding.
ImagePtr rgbaImage(int width, int height, const Bytes& rgba) {
    ImagePtr image(new q2d::CCImage());
    EXPECT_TRUE(image->initWithImageData(rgba.data(), static_cast<int>(rgba.size()), q2d::CCImage::kFmtRawData, width,
                                         height, 8));
    return image;
}

// The first write passes a null buffer only to learn the PNG size, and the second fills a buffer
// of that size. The decoded image reports no alpha.
ImagePtr rgbImage(int width, int height, const Bytes& rgb) {
    png_image layout{};
    layout.version = PNG_IMAGE_VERSION;
    layout.width = static_cast<png_uint_32>(width);
    layout.height = static_cast<png_uint_32>(height);
    layout.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&layout, nullptr, &size, 0, rgb.data(), 0, nullptr));
    Bytes png(size);
    EXPECT_TRUE(png_image_write_to_memory(&layout, png.data(), &size, 0, rgb.data(), 0, nullptr));
    ImagePtr image(new q2d::CCImage());
    EXPECT_TRUE(image->initWithImageData(png.data(), static_cast<int>(size), q2d::CCImage::kFmtPng));
    EXPECT_FALSE(image->hasAlpha());
    return image;
}

class TextureTest : public ::testing::Test {
protected:
    // Each test starts on a 2.1 driver with no extensions, and both upload calls are routed to
    // keepUpload.
    void SetUp() override {
        q2d::CCPoolManager::sharedPoolManager()->push();
        useDriver("2.1 Mesa", "");
        gl.behaviour().TexImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void* pixels) {
            keepUpload(pixels);
        };
        gl.behaviour().TexSubImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void* pixels) {
            keepUpload(pixels);
        };
    }
    // Mipmap generation is a counter, so it is switched off repeatedly until it reads false.
    void TearDown() override {
        CCTexture2D::setDefaultAlphaPixelFormat(q2d::kCCTexture2DPixelFormat_Default);
        while (CCTexture2D::mipMapGenerationEnabled()) CCTexture2D::setMipMapGenerationEnabled(false);
        q2d::CCShaderCache::purgeSharedShaderCache();
        q2d::CCPoolManager::purgePoolManager();
        q2d::CCConfiguration::purgeConfiguration();
    }

    GLRecorder gl;
};

// Each row lists a format's name, its bits per pixel on the CPU and in VRAM, its GL formats and
// whether it has an sRGB version. RGB888 and RGB16f take 32 and 64 bits in VRAM against 24 and 48
// in memory.
TEST_F(TextureTest, FormatTableAndItsHelpers) {
    struct Row {
        q2d::CCTexture2DPixelFormat format;
        const char* name;
        unsigned bpp;
        unsigned vram;
        unsigned internal;
        unsigned sized;
        unsigned pixelFormat;
        unsigned type;
        bool hasSRGB;
    };
    const Row rows[] = {
        {q2d::kCCTexture2DPixelFormat_RGBA8888, "RGBA8888", 32, 32, GL_RGBA, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, true},
        {q2d::kCCTexture2DPixelFormat_RGB888, "RGB888", 24, 32, GL_RGB, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, true},
        {q2d::kCCTexture2DPixelFormat_A8, "A8", 8, 8, GL_ALPHA, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false},
        {q2d::kCCTexture2DPixelFormat_AI88, "AI88", 16, 16, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8,
         GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false},
        {q2d::kCCTexture2DPixelFormat_RGB5A1, "RGB5A1", 16, 16, GL_RGBA, GL_RGB5_A1, GL_RGBA,
         GL_UNSIGNED_SHORT_5_5_5_1, false},
        {q2d::kCCTexture2DPixelFormat_DXT1_RGB, "DXT1_RGB", 4, 4, GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true},
        {q2d::kCCTexture2DPixelFormat_RGB16f, "RGB16f", 48, 64, GL_RGB16F, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, false},
        {q2d::kCCTexture2DPixelFormat_RGB9_E5, "RGB9_E5", 32, 32, GL_RGB9_E5, GL_RGB9_E5, GL_RGB,
         GL_UNSIGNED_INT_5_9_9_9_REV, false},
        {q2d::kCCTexture2DPixelFormat_sRGB888, "sRGB888", 24, 32, GL_SRGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, true},
        {q2d::kCCTexture2DPixelFormat_R8, "R8", 8, 8, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, false},
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(CCTexture2D::stringForFormat(row.format), row.name);
        EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(row.format), row.bpp) << row.name;
        EXPECT_EQ(CCTexture2D::bitsPerPixelInVRAMForFormat(row.format), row.vram) << row.name;
        unsigned internal = 0, sized = 0, pixelFormat = 0, type = 0;
        CCTexture2D::getPixelFormatDetails(row.format, &internal, &sized, &pixelFormat, &type);
        EXPECT_EQ(internal, row.internal) << row.name;
        EXPECT_EQ(sized, row.sized) << row.name;
        EXPECT_EQ(pixelFormat, row.pixelFormat) << row.name;
        EXPECT_EQ(type, row.type) << row.name;
        EXPECT_EQ(CCTexture2D::pixelFormatHassRGBVersion(row.format), row.hasSRGB) << row.name;
    }

    // A format value the table has no row for.
    const auto bad = static_cast<q2d::CCTexture2DPixelFormat>(19);
    const std::string log = captured([&] {
        // All bits set is the "no answer" result, and the failure is logged.
        EXPECT_EQ(CCTexture2D::bitsPerPixelForFormat(bad), 0xFFFFFFFFu);
        EXPECT_EQ(CCTexture2D::bitsPerPixelInVRAMForFormat(bad), 0xFFFFFFFFu);
        EXPECT_EQ(CCTexture2D::stringForFormat(bad), nullptr);
    });
    EXPECT_NE(log.find("bitsPerPixelForFormat: 19, cannot give useful result"), std::string::npos);
    EXPECT_NE(log.find("stringForFormat: 19, cannot give useful result"), std::string::npos);

    // The outputs are preset so that any output the call leaves unwritten can be detected.
    unsigned internal = 1, sized = 2, pixelFormat = 3;
    CCTexture2D::getSRGBFormat(q2d::kCCTexture2DPixelFormat_RGBA8888, &internal, &sized, &pixelFormat);
    EXPECT_EQ(internal, unsigned(GL_SRGB8_ALPHA8));
    EXPECT_EQ(pixelFormat, unsigned(GL_RGBA));
    CCTexture2D::getSRGBFormat(q2d::kCCTexture2DPixelFormat_sRGB888, &internal, &sized, &pixelFormat);
    EXPECT_EQ(sized, unsigned(GL_SRGB8));
    internal = 1;
    // RGB565 has no sRGB version, so the outputs keep their preset values.
    CCTexture2D::getSRGBFormat(q2d::kCCTexture2DPixelFormat_RGB565, &internal, &sized, &pixelFormat);
    EXPECT_EQ(internal, 1u);
    EXPECT_EQ(CCTexture2D::getSRGBCompressedInternalFormat(GL_COMPRESSED_RGB_S3TC_DXT1_EXT),
              GL_COMPRESSED_SRGB_S3TC_DXT1_EXT);
    // A compressed format maps to its sRGB counterpart, and any other format comes back unchanged.
    EXPECT_EQ(CCTexture2D::getSRGBCompressedInternalFormat(GL_ETC1_RGB8_OES), GL_COMPRESSED_SRGB8_ETC2);
    EXPECT_EQ(CCTexture2D::getSRGBCompressedInternalFormat(GL_RGBA), GL_RGBA);
}

struct ConversionCase {
    const char* name;
    q2d::CCTexture2DPixelFormat defaultFormat;
    q2d::CCTexture2DPixelFormat expectedFormat;
    unsigned internalFormat;
    Bytes expected;
};

// Makes gtest print only the case name for a parameter.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

// Inherits TextureTest, so every parameter runs with the same driver and upload hooks.
class ConversionTest : public TextureTest, public ::testing::WithParamInterface<ConversionCase> {};

// The first pixel converts as follows: RGBA4444 keeps the high nibbles F, 8, 1, 8, giving 0xF818
// and the bytes 18 F8. RGB5A1 packs 31, 16, 3 and alpha bit 1, giving 0xFC07. RGB565 packs 31, 33,
// 3, giving 0xFC23. A8 keeps only 0x80.
TEST_P(ConversionTest, RgbaImagesBecomeTheDefaultAlphaFormat) {
    const ConversionCase& c = GetParam();
    // Two pixels: (0xF8, 0x84, 0x1F, 0x80) and (0x0F, 0xF0, 0xAA, 0x7F).
    const Bytes rgba = {0xF8, 0x84, 0x1F, 0x80, 0x0F, 0xF0, 0xAA, 0x7F};
    ImagePtr image = rgbaImage(2, 1, rgba);
    CCTexture2D::setDefaultAlphaPixelFormat(c.defaultFormat);
    // The copy length is set to the converted size, so the check also catches a wrong length.
    uploadSize() = c.expected.size();
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithImage(image.get()));
    EXPECT_EQ(texture.getPixelFormat(), c.expectedFormat);
    ASSERT_EQ(gl.count("TexImage2D"), 1u);
    EXPECT_EQ(gl.named("TexImage2D")[0].u(2), c.internalFormat);
    EXPECT_EQ(uploaded(), c.expected);
}

// 16-bit results are words in the machine's (little-endian) order.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ConversionTest,
    ::testing::Values(
        ConversionCase{"Rgba8888GoesUpUnchanged", q2d::kCCTexture2DPixelFormat_RGBA8888,
                       q2d::kCCTexture2DPixelFormat_RGBA8888, GL_RGBA, {0xF8, 0x84, 0x1F, 0x80, 0x0F, 0xF0, 0xAA, 0x7F}},
        ConversionCase{"Rgba4444TakesTheHighNibbles", q2d::kCCTexture2DPixelFormat_RGBA4444,
                       q2d::kCCTexture2DPixelFormat_RGBA4444, GL_RGBA, {0x18, 0xF8, 0xA7, 0x0F}},
        ConversionCase{"Rgb5A1", q2d::kCCTexture2DPixelFormat_RGB5A1, q2d::kCCTexture2DPixelFormat_RGB5A1, GL_RGBA,
                       {0x07, 0xFC, 0xAA, 0x0F}},
        ConversionCase{"Rgb565FromFourBytePixels", q2d::kCCTexture2DPixelFormat_RGB565,
                       q2d::kCCTexture2DPixelFormat_RGB565, GL_RGB, {0x23, 0xFC, 0x95, 0x0F}},
        ConversionCase{"A8KeepsTheAlpha", q2d::kCCTexture2DPixelFormat_A8, q2d::kCCTexture2DPixelFormat_A8, GL_ALPHA,
                       {0x80, 0x7F}},
        ConversionCase{"Rgb888DropsTheAlpha", q2d::kCCTexture2DPixelFormat_RGB888, q2d::kCCTexture2DPixelFormat_RGB888,
                       GL_RGB, {0xF8, 0x84, 0x1F, 0x0F, 0xF0, 0xAA}},
        ConversionCase{"SRgb888DropsTheAlpha", q2d::kCCTexture2DPixelFormat_sRGB888,
                       q2d::kCCTexture2DPixelFormat_sRGB888, GL_SRGB8, {0xF8, 0x84, 0x1F, 0x0F, 0xF0, 0xAA}},
        ConversionCase{"SRgba8888GoesUpUnchanged", q2d::kCCTexture2DPixelFormat_sRGBA8888,
                       q2d::kCCTexture2DPixelFormat_sRGBA8888, GL_SRGB8_ALPHA8,
                       {0xF8, 0x84, 0x1F, 0x80, 0x0F, 0xF0, 0xAA, 0x7F}},
        // A float format has no conversion from 8-bit pixels: RGBA8888 instead of reading past them.
        ConversionCase{"FloatFallsBackToRgba8888", q2d::kCCTexture2DPixelFormat_RGBA16f,
                       q2d::kCCTexture2DPixelFormat_RGBA8888, GL_RGBA,
                       {0xF8, 0x84, 0x1F, 0x80, 0x0F, 0xF0, 0xAA, 0x7F}}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) { return std::string(info.param.name); });

// Rows of 3 pixels × 3 bytes = 9 bytes allow only alignment 1. The image's own buffer goes up
// unconverted. maxS is 1 because the content width equals the pixel width.
TEST_F(TextureTest, RgbImageGoesUpAsRgb888WithoutACopy) {
    ImagePtr image = rgbImage(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithImage(image.get()));
    EXPECT_EQ(texture.getPixelFormat(), q2d::kCCTexture2DPixelFormat_RGB888);
    EXPECT_EQ(uploadPointer(), image->getData());
    // 9 bytes a row: alignment 1.
    ASSERT_EQ(gl.count("PixelStorei"), 1u);
    EXPECT_EQ(gl.named("PixelStorei")[0].i(1), 1);
    EXPECT_FLOAT_EQ(texture.getMaxS(), 1.0f);
    EXPECT_EQ(texture.getContentSizeInPixels().width, 3.0f);
    EXPECT_EQ(texture.getShaderProgram(),
              q2d::CCShaderCache::sharedShaderCache()->programForKey("ShaderPositionTexture"));
}

// The alignment is the largest of 8, 4, 2 and 1 that divides the row's bytes, width × bpp / 8.
// RGB16f at width 2 has 12-byte rows and so gets 4. RGB888 at width 3 has 9-byte rows and gets 1.
TEST_F(TextureTest, UnpackAlignmentFollowsTheRowLength) {
    struct AlignCase {
        q2d::CCTexture2DPixelFormat format;
        unsigned width;
        int alignment;
    };
    const AlignCase cases[] = {
        {q2d::kCCTexture2DPixelFormat_RGBA8888, 2, 8},
        {q2d::kCCTexture2DPixelFormat_RGBA8888, 1, 4},
        {q2d::kCCTexture2DPixelFormat_RGB565, 1, 2},
        {q2d::kCCTexture2DPixelFormat_RGB888, 3, 1},
        {q2d::kCCTexture2DPixelFormat_RGB16f, 2, 4},
        {q2d::kCCTexture2DPixelFormat_A8, 8, 8},
    };
    for (const AlignCase& c : cases) {
        gl.clear();
        CCTexture2D texture;
        ASSERT_TRUE(texture.initWithData(nullptr, c.format, c.width, 1, q2d::CCSize(1, 1)));
        EXPECT_EQ(gl.named("PixelStorei").at(0).i(1), c.alignment) << CCTexture2D::stringForFormat(c.format);
    }
}

// Two enables and one disable leave the counter at 1, so mipmaps stay on. A 4.5 driver allows
// immutable storage with log2(512) + 1 = 10 levels.
TEST_F(TextureTest, StorageIsImmutableWhereTheDriverHasItWithMipmapsWhileTheCounterIsUp) {
    useDriver("4.5 (Compatibility Profile) Mesa", "");
    CCTexture2D::setMipMapGenerationEnabled(true);
    CCTexture2D::setMipMapGenerationEnabled(true);
    CCTexture2D::setMipMapGenerationEnabled(false);
    ASSERT_TRUE(CCTexture2D::mipMapGenerationEnabled());

    const Bytes pixels(512 * 256 * 4, 0x55);
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithData(pixels.data(), q2d::kCCTexture2DPixelFormat_RGBA8888, 512, 256,
                                     q2d::CCSize(400, 200)));
    ASSERT_EQ(gl.count("TexStorage2D"), 1u);
    const GLCall storage = gl.named("TexStorage2D")[0];
    EXPECT_EQ(storage.i(1), 10);
    EXPECT_EQ(storage.u(2), unsigned(GL_RGBA8));
    // RGBA8 levels are made here, each a quarter of the one before, down to 1 by 1.
    const std::vector<GLCall> uploads = gl.named("TexSubImage2D");
    ASSERT_EQ(uploads.size(), 10u);
    for (int level = 0; level < 10; ++level) {
        EXPECT_EQ(uploads[size_t(level)].i(1), level);
        // Level 9 is max(1, 1) by max(1, 0) = 1 by 1.
        EXPECT_EQ(uploads[size_t(level)].i(4), std::max(1, 512 >> level));
        EXPECT_EQ(uploads[size_t(level)].i(5), std::max(1, 256 >> level));
    }
    EXPECT_EQ(gl.count("TexImage2D"), 0u);
    EXPECT_EQ(gl.count("GenerateMipmap"), 0u);
    EXPECT_TRUE(texture.hasMipmaps());
    // Other formats leave their levels to the driver.
    gl.clear();
    CCTexture2D packed;
    ASSERT_TRUE(packed.initWithData(pixels.data(), q2d::kCCTexture2DPixelFormat_RGBA4444, 512, 256,
                                    q2d::CCSize(512, 256)));
    EXPECT_EQ(gl.count("TexSubImage2D"), 1u);
    EXPECT_EQ(gl.count("GenerateMipmap"), 1u);
    EXPECT_TRUE(packed.hasMipmaps());
    // The minifying filter is set to a mipmap mode because the texture has mipmaps.
    EXPECT_EQ(gl.named("TexParameteri")[0].u(2), unsigned(GL_LINEAR_MIPMAP_NEAREST));
    // maxS and maxT come from the content size over the pixel size: 400/512 and 200/256.
    EXPECT_FLOAT_EQ(texture.getMaxS(), 400.0f / 512.0f);
    EXPECT_FLOAT_EQ(texture.getMaxT(), 200.0f / 256.0f);

    // Render targets have no pixels to upload.
    gl.clear();
    CCTexture2D target;
    ASSERT_TRUE(target.initWithData(nullptr, q2d::kCCTexture2DPixelFormat_RGBA8888, 4, 4, q2d::CCSize(4, 4)));
    EXPECT_EQ(gl.count("TexSubImage2D"), 0u);

    // A disable at zero stays at zero. One enable then reads true, which a negative counter would
    // not.
    CCTexture2D::setMipMapGenerationEnabled(false);
    CCTexture2D::setMipMapGenerationEnabled(false);
    EXPECT_FALSE(CCTexture2D::mipMapGenerationEnabled());
    CCTexture2D::setMipMapGenerationEnabled(true);
    EXPECT_TRUE(CCTexture2D::mipMapGenerationEnabled());
}

TEST_F(TextureTest, RefusalsMakeNoTexture) {
    // The third argument caps the texture size at 4, so a 5-pixel-wide image is refused.
    useDriver("2.1 Mesa", "", 4);
    ImagePtr image = rgbaImage(5, 1, Bytes(20, 0));
    CCTexture2D texture;
    std::string log = captured([&] { EXPECT_FALSE(texture.initWithImage(image.get())); });
    EXPECT_NE(log.find("q2d: WARNING: Image (5 x 1) is bigger than the supported 4 x 4"), std::string::npos);
    log = captured([&] { EXPECT_FALSE(texture.initWithImage(nullptr)); });
    EXPECT_NE(log.find("q2d: CCTexture2D. Can't create Texture. UIImage is nil"), std::string::npos);
    // A compressed format cannot be made from raw data in this way.
    EXPECT_FALSE(texture.initWithData(nullptr, q2d::kCCTexture2DPixelFormat_DXT1_RGB, 4, 4, q2d::CCSize(4, 4)));
    EXPECT_FALSE(texture.initWithString("text", nullptr));
    log = captured([&] { EXPECT_FALSE(texture.initWithETCFile("picture.pkm")); });
    EXPECT_NE(log.find("q2d: Couldn't load ETC image picture.pkm"), std::string::npos);
    // Every refusal happens before a GL texture name is generated.
    EXPECT_EQ(gl.count("GenTextures"), 0u);
}

// The hook makes GetError report out-of-memory once, right after the upload, and no error
// afterwards. The texture sees a failed upload.
TEST_F(TextureTest, AnUploadErrorReportsFailureAndDropsTheTexture) {
    gl.behaviour().TexImage2D = [](unsigned, int, int, int, int, int, unsigned, unsigned, const void*) {
        recordedGLBehaviour().GetError = []() -> unsigned {
            recordedGLBehaviour().GetError = []() -> unsigned { return GL_NO_ERROR; };
            return GL_OUT_OF_MEMORY;
        };
    };
    CCTexture2D texture;
    bool made = true;
    const std::string log = captured([&] {
        made = texture.initWithData(nullptr, q2d::kCCTexture2DPixelFormat_RGB565, 3, 2, q2d::CCSize(3, 2));
    });
    EXPECT_FALSE(made);
    EXPECT_NE(log.find("Error creating texture. Texture ccFormat 2, sizedInternalFormat 8d62, 3 width, 2 height"),
              std::string::npos)
        << log;
    // The failed texture deletes its GL name and resets it to 0.
    EXPECT_EQ(texture.getName(), 0u);
    EXPECT_EQ(gl.count("DeleteTextures"), 1u);
}

TEST_F(TextureTest, ParametersTouchOnlyWhatIsAsked) {
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithData(nullptr, q2d::kCCTexture2DPixelFormat_RGBA8888, 2, 2, q2d::CCSize(2, 2)));
    gl.clear();
    // Zero fields are skipped, so only the two wrap modes are sent.
    q2d::ccTexParams wraps = {0, 0, GL_REPEAT, GL_MIRRORED_REPEAT, 0};
    texture.setTexParameters(&wraps);
    auto calls = gl.named("TexParameteri");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].u(1), unsigned(GL_TEXTURE_WRAP_S));
    EXPECT_EQ(calls[1].u(2), unsigned(GL_MIRRORED_REPEAT));

    gl.clear();
    // Sets only the minifying and magnifying filters, both to nearest.
    texture.setAliasTexParameters();
    calls = gl.named("TexParameteri");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].u(2), unsigned(GL_NEAREST));

    gl.clear();
    texture.setsRGBDecodeTexParameter(false);
    ASSERT_EQ(gl.count("TexParameteri"), 1u);
    EXPECT_EQ(gl.calls().back().u(1), unsigned(GL_TEXTURE_SRGB_DECODE_EXT));
    EXPECT_EQ(gl.calls().back().u(2), unsigned(GL_SKIP_DECODE_EXT));

    // Without the decode extension the answer needs no driver.
    gl.clear();
    // Without the extension the default decode value is returned without querying the driver. With
    // it, the value is read back through GetTexParameteriv.
    EXPECT_EQ(texture.getsRGBDecodeParameter(), GL_DECODE_EXT);
    EXPECT_TRUE(gl.calls().empty());
    useDriver("2.1 Mesa", "GL_EXT_texture_sRGB_decode");
    gl.behaviour().GetTexParameteriv = [](unsigned, unsigned, int* value) { *value = GL_SKIP_DECODE_EXT; };
    EXPECT_EQ(texture.getsRGBDecodeParameter(), GL_SKIP_DECODE_EXT);
}

TEST_F(TextureTest, DrawInRectIsOneStripFromClientMemory) {
    // Static arrays, so the captureless hook can fill them. Attribute 0 holds positions and any
    // other attribute holds texture coordinates.
    static float positions[8];
    static float coordinates[8];
    gl.behaviour().VertexAttribPointer = [](unsigned index, int, unsigned, unsigned char, int, const void* pointer) {
        std::memcpy(index == 0 ? positions : coordinates, pointer, sizeof(positions));
    };
    CCTexture2D texture;
    ASSERT_TRUE(texture.initWithData(nullptr, q2d::kCCTexture2DPixelFormat_RGBA8888, 4, 4, q2d::CCSize(2, 4)));
    gl.clear();
    texture.drawInRect(q2d::CCRect(10, 20, 30, 40));
    // The rect (10, 20, 30, 40) spans x from 10 to 40 and y from 20 to 60. The texture's maxS of
    // 2/4 = 0.5 limits s, and t runs from 1 at the bottom to 0 at the top.
    const float expectedPositions[8] = {10, 20, 40, 20, 10, 60, 40, 60};
    const float expectedCoordinates[8] = {0, 1, 0.5f, 1, 0, 0, 0.5f, 0};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(positions[i], expectedPositions[i]) << i;
        EXPECT_FLOAT_EQ(coordinates[i], expectedCoordinates[i]) << i;
    }
    ASSERT_EQ(gl.count("DrawArrays"), 1u);
    EXPECT_EQ(gl.named("DrawArrays")[0].u(0), unsigned(GL_TRIANGLE_STRIP));
    EXPECT_EQ(gl.named("DrawArrays")[0].i(2), 4);
    EXPECT_EQ(gl.count("EnableVertexAttribArray"), 2u);

    texture.drawAtPoint(q2d::CCPoint(1, 2));
    // drawAtPoint sizes the quad as pixels × max, so width 4 × 0.5 = 2 and height 4 × 1 = 4.
    EXPECT_FLOAT_EQ(positions[2], 1 + 4 * 0.5f);
    EXPECT_FLOAT_EQ(positions[5], 2 + 4 * 1.0f);
    EXPECT_EQ(std::string(texture.description()), "<CCTexture2D | Name = " + std::to_string(texture.getName()) +
                                                      " | Dimensions = 4 x 4 | Coordinates = (0.50, 1.00)>");
}

TEST_F(TextureTest, TextBecomesATextureOfItsRenderedSize) {
    CCTexture2D texture;
    // The rendered text sets the size, so only lower bounds are checked.
    ASSERT_TRUE(texture.initWithString("Hello", "", 20.0f));
    EXPECT_GT(texture.getPixelsWide(), 20u);
    EXPECT_GT(texture.getPixelsHigh(), 10u);
    EXPECT_EQ(texture.getPixelFormat(), q2d::kCCTexture2DPixelFormat_RGBA8888);
    // A vertical alignment value outside the known ones makes the call fail.
    EXPECT_FALSE(texture.initWithString("Hello", "", 20.0f, q2d::CCSize(0, 0), q2d::kCCTextAlignmentLeft,
                                        static_cast<q2d::CCVerticalTextAlignment>(3)));
}

}  // namespace
