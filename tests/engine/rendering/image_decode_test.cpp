/*
 * Checks that CCImage decodes in-memory PNG, JPEG, TIFF, WebP and raw RGBA into 8-bit RGB or RGBA,
 * and that it refuses bad input. Each test builds its input bytes with the fixture encoders
 * (encodePng, encodeJpeg, buildTiff, encodeWebpLossless), passes them through decode(), and
 * compares the result through pixelsOf. For bad input, the tests cut files at every length or
 * forge headers that claim too many pixels. Each such case must return false, leave getData null
 * and write a log line, which captureLog collects. Format sniffing with kFmtUnknown and loading
 * through the file utilities' search paths are covered at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/engine/rendering/image_fixtures.h"

using namespace q2d;
using namespace quorvex_test;

namespace {

// The image is owned by an ImagePtr, so each test's images go away with it.
ImagePtr newImage() { return ImagePtr(new CCImage()); }

// The byte count is narrowed to int for initWithImageData. The caller picks the format, including
// kFmtUnknown for sniffing.
bool decode(CCImage* image, const Bytes& data, CCImage::EImageFormat format) {
    return image->initWithImageData(data.data(), static_cast<int>(data.size()), format);
}

Bytes pixelsOf(CCImage* image) {
    // The size is width × height × 4 with alpha, or × 3 without: the 16 × 16 gradient gives 1024
    // bytes.
    size_t bytes = static_cast<size_t>(image->getWidth()) * image->getHeight() * (image->hasAlpha() ? 4 : 3);
    return Bytes(image->getData(), image->getData() + bytes);
}

void expectNear(const Bytes& actual, const Bytes& expected, int tolerance) {
    // The sizes must match first, and the ASSERT returns before any per-byte loop reads past the
    // shorter buffer.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "byte " << i;
    }
}

Bytes repeat(const Bytes& pixel, size_t count) {
    Bytes out;
    // This appends `pixel` count times, so a 3-byte pixel repeated 64 times gives 192 bytes.
    for (size_t i = 0; i < count; ++i) out.insert(out.end(), pixel.begin(), pixel.end());
    return out;
}

// A 16 x 16 RGBA gradient, the base of the truncation tests.
Bytes gradientPng() {
    PngLayout layout;
    layout.width = 16;
    layout.height = 16;
    layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            // Red steps by 16 along x and green by 16 along y, both from 0 to 240. Blue is fixed
            // at 7 and alpha at 255.
            layout.pixels.insert(layout.pixels.end(), {uint8_t(x * 16), uint8_t(y * 16), 7, 255});
        }
    }
    return encodePng(layout);
}

// ---- PNG ----

struct PngCase {
    const char* name;
    PngLayout layout;
    // These are the flags the decoded image must report, and `expected` holds its bytes as read by
    // pixelsOf.
    bool alpha;
    bool premultiplied;
    Bytes expected;
};

class PngDecodeTest : public RenderingTest, public ::testing::WithParamInterface<PngCase> {};

TEST_P(PngDecodeTest, ExpandsToEightBitRgbOrPremultipliedRgba) {
    const PngCase& c = GetParam();
    Bytes file = encodePng(c.layout);
    ASSERT_FALSE(file.empty());
    ImagePtr image = newImage();
    ASSERT_TRUE(decode(image.get(), file, CCImage::kFmtPng));
    EXPECT_EQ(image->getWidth(), c.layout.width);
    EXPECT_EQ(image->getHeight(), c.layout.height);
    EXPECT_EQ(image->getBitsPerComponent(), 8);
    EXPECT_EQ(image->hasAlpha(), c.alpha);
    EXPECT_EQ(image->isPremultipliedAlpha(), c.premultiplied);
    // getDataLen is compared with the pixel count width × height, not with the byte size.
    EXPECT_EQ(image->getDataLen(), c.layout.width * c.layout.height);
    EXPECT_EQ(pixelsOf(image.get()), c.expected);
}

PngLayout palettePng() {
    PngLayout s;
    s.width = 2;
    s.colorType = PNG_COLOR_TYPE_PALETTE;
    // The tRNS chunk gives entry 0 alpha 128 and entry 1 alpha 255. The two pixels use indices 0
    // and 1.
    s.palette = {{200, 100, 50}, {10, 20, 30}};
    s.transparency = {128, 255};
    s.pixels = {0, 1};
    return s;
}
PngLayout greyPng(int depth, Bytes packed, int width) {
    PngLayout s;
    s.width = width;
    s.colorType = PNG_COLOR_TYPE_GRAY;
    s.bitDepth = depth;
    s.pixels = std::move(packed);
    return s;
}
PngLayout typedPng(int type, int depth, Bytes pixels, int width = 1) {
    PngLayout s;
    s.width = width;
    s.colorType = type;
    s.bitDepth = depth;
    s.pixels = std::move(pixels);
    return s;
}
PngLayout interlacedPng() {
    PngLayout s;
    s.width = 3;
    s.height = 3;
    // The expected bytes equal the input in row order, so Adam7 passes must be merged back into
    // plain rows.
    s.interlace = PNG_INTERLACE_ADAM7;
    for (int i = 0; i < 9; ++i) s.pixels.insert(s.pixels.end(), {uint8_t(i * 20), uint8_t(255 - i), 9});
    return s;
}
Bytes interlacedExpected() {
    Bytes out;
    for (int i = 0; i < 9; ++i) out.insert(out.end(), {uint8_t(i * 20), uint8_t(255 - i), 9});
    return out;
}

// Worked cases with c * (a + 1) / 256. GreyOneBit unpacks 0x80 as 1 then 0, giving 255 and 0.
// GreyAlpha gives 200 * 65 / 256 = 50.78, rounded down to 50. Rgb16Stripped keeps the high byte of
// each channel: 0x12, 0xAB and 0xFF. RgbaOpaqueUnchanged: alpha 255 makes the factor 256 / 256, so
// the colour is kept.
INSTANTIATE_TEST_SUITE_P(
    Png, PngDecodeTest,
    ::testing::Values(
        // c * (a + 1) / 256, rounded down: (200, 100, 50) at 128 gives (100, 50, 25).
        PngCase {"PaletteWithTransparency", palettePng(), true, true, {100, 50, 25, 128, 10, 20, 30, 255}},
        PngCase {"Grey", greyPng(8, {0, 128, 255}, 3), false, false, {0, 0, 0, 128, 128, 128, 255, 255, 255}},
        PngCase {"GreyOneBit", greyPng(1, {0x80}, 2), false, false, {255, 255, 255, 0, 0, 0}},
        PngCase {"GreyAlpha", typedPng(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {200, 64}), true, true, {50, 50, 50, 64}},
        PngCase {"Rgb16Stripped", typedPng(PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0xFF}), false,
                 false, {0x12, 0xAB, 0xFF}},
        PngCase {"RgbaOpaqueUnchanged", typedPng(PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 255}), true, true,
                 {1, 2, 3, 255}},
        PngCase {"Interlaced", interlacedPng(), false, false, interlacedExpected()}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST_F(RenderingTest, TruncatedPngIsRefusedAtEveryLength) {
    Bytes file = gradientPng();
    ASSERT_GT(file.size(), 60u);
    // Every proper prefix, down to a single byte, must fail with a log line and no data left
    // behind.
    for (size_t length = 1; length < file.size(); ++length) {
        // An exact-size copy, so that any read past the end trips the sanitizer.
        Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        ImagePtr image = newImage();
        std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), cut, CCImage::kFmtPng)) << length; });
        EXPECT_NE(log, "") << "no log line at length " << length;
        EXPECT_EQ(image->getData(), nullptr);
        // The first 8 bytes are the PNG signature, and only longer prefixes get far enough for the
        // reader callback to report failure.
        if (length > 8) {
            EXPECT_NE(log.find("pngReaderCallback failed"), std::string::npos) << log;
        }
    }
    ImagePtr whole = newImage();
    EXPECT_TRUE(decode(whole.get(), file, CCImage::kFmtPng));
}

TEST_F(RenderingTest, PngWhoseHeaderPromisesMoreRowsThanItHoldsIsRefused) {
    PngLayout layout;
    layout.width = 64;
    layout.height = 3;
    layout.pixels = Bytes(64 * 3 * 3, 90);
    Bytes file = encodePng(layout);
    ASSERT_FALSE(file.empty());
    // The header is patched to claim 64 rows while the compressed data holds only 3.
    setPngHeight(&file, 64);
    ImagePtr image = newImage();
    std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), file, CCImage::kFmtPng)); });
    EXPECT_NE(log.find("Can't decode PNG data"), std::string::npos) << log;
    EXPECT_EQ(image->getData(), nullptr);
}

TEST_F(RenderingTest, PngHeaderClaimingMoreThanTheFileCanHoldIsRefusedBeforeAllocating) {
    // Rows of 344 RGB pixels are 1032 bytes: one row per byte of file is the most deflate allows.
    PngLayout layout;
    layout.width = 344;
    layout.height = 1;
    layout.pixels = Bytes(344 * 3, 90);
    Bytes file = encodePng(layout);
    ASSERT_FALSE(file.empty());
    // A height equal to the file size sits at the bound: it passes the size check and fails later
    // in decoding. One row more is refused early with "cannot hold it".
    const uint32_t atTheBound = static_cast<uint32_t>(file.size());
    for (uint32_t height : {atTheBound, atTheBound + 1}) {
        SCOPED_TRACE(height);
        setPngHeight(&file, height);
        ImagePtr image = newImage();
        std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), file, CCImage::kFmtPng)); });
        // The early message must appear only above the bound, so the check accepts a height
        // exactly at it.
        EXPECT_EQ(log.find("cannot hold it") != std::string::npos, height > atTheBound) << log;
        EXPECT_EQ(image->getData(), nullptr);
    }
}

// ---- sizes ----

struct OversizeCase {
    const char* name;
    // Input is built lazily by `make`. `format` is passed to the decoder because WebP is not
    // sniffed.
    std::function<Bytes()> make;
    CCImage::EImageFormat format;
};

Bytes webpHeaderClaiming(uint32_t width, uint32_t height) {
    // A lossless WebP header: signature 0x2F, then 14 bits each of width - 1 and height - 1.
    uint32_t bits = (width - 1) | ((height - 1) << 14);
    Bytes chunk = {0x2F, uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24), 0, 0, 0};
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L',
                  uint8_t(chunk.size()), 0, 0, 0};
    file.insert(file.end(), chunk.begin(), chunk.end());
    // The header is 20 bytes and the chunk 8, so riff = 28 - 8 = 20. Only the low two bytes need
    // writing for so small a value.
    uint32_t riff = static_cast<uint32_t>(file.size() - 8);
    file[4] = uint8_t(riff);
    file[5] = uint8_t(riff >> 8);
    return file;
}

class OversizeTest : public RenderingTest, public ::testing::WithParamInterface<OversizeCase> {};

// Refusal must come before allocating: no data, width still 0, and "refused" in the log.
TEST_P(OversizeTest, IsRefusedBeforeAllocating) {
    Bytes file = GetParam().make();
    ASSERT_FALSE(file.empty());
    ImagePtr image = newImage();
    std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), file, GetParam().format)); });
    EXPECT_EQ(image->getData(), nullptr);
    EXPECT_EQ(image->getWidth(), 0);
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, OversizeTest,
    ::testing::Values(
        OversizeCase {"PngWiderThanSixteenBits",
                      [] {
                          PngLayout s;
                          s.width = 70000;
                          s.headerOnly = true;
                          return encodePng(s);
                      },
                      CCImage::kFmtPng},
        OversizeCase {"PngTooManyPixels",
                      [] {
                          PngLayout s;
                          s.width = 16384;
                          s.height = 16384;
                          s.headerOnly = true;
                          return encodePng(s);
                      },
                      CCImage::kFmtPng},
        OversizeCase {"JpegTooWide", [] { return encodeJpeg(20000, 1, 3, JCS_RGB, Bytes(60000, 1), 50); },
                      CCImage::kFmtJpg},
        OversizeCase {"TiffTooManyPixels",
                      [] {
                          TiffLayout s;
                          s.width = 100000;
                          s.height = 100000;
                          s.pixels = Bytes(12, 0);
                          return buildTiff(s);
                      },
                      CCImage::kFmtTiff},
        OversizeCase {"WebpTooManyPixels", [] { return webpHeaderClaiming(16383, 16383); }, CCImage::kFmtWebp}),
    [](const ::testing::TestParamInfo<OversizeCase>& info) { return std::string(info.param.name); });

TEST_F(RenderingTest, LargestAcceptedSideStillDecodes) {
    PngLayout layout;
    // A single row exactly kMaxImageSide wide must decode, so the side limit is inclusive.
    layout.width = static_cast<int>(CCImage::kMaxImageSide);
    layout.colorType = PNG_COLOR_TYPE_GRAY;
    layout.pixels = Bytes(layout.width, 3);
    ImagePtr image = newImage();
    ASSERT_TRUE(decode(image.get(), encodePng(layout), CCImage::kFmtPng));
    EXPECT_EQ(image->getWidth(), CCImage::kMaxImageSide);
}

// ---- JPEG ----

TEST_F(RenderingTest, JpegColourAndGreyDecodeToRgb) {
    Bytes rgb = repeat({200, 40, 90}, 64);
    ImagePtr colour = newImage();
    ASSERT_TRUE(decode(colour.get(), encodeJpeg(8, 8, 3, JCS_RGB, rgb), CCImage::kFmtJpg));
    EXPECT_EQ(colour->getWidth(), 8);
    EXPECT_FALSE(colour->hasAlpha());
    EXPECT_FALSE(colour->isPremultipliedAlpha());
    // JPEG is lossy, so bytes may differ by up to 4.
    expectNear(pixelsOf(colour.get()), rgb, 4);

    ImagePtr grey = newImage();
    ASSERT_TRUE(decode(grey.get(), encodeJpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 77)), CCImage::kFmtJpg));
    // A grey JPEG is expanded to three equal channels: 64 pixels become 192 bytes of about 77.
    expectNear(pixelsOf(grey.get()), Bytes(64 * 3, 77), 2);
}

TEST_F(RenderingTest, CmykJpegIsConvertedToRgb) {
    // libjpeg marks CMYK files as Adobe's, whose values are stored inverted: R = C' * K' / 255.
    Bytes cmyk = repeat({255, 0, 0, 255}, 32);
    Bytes half = repeat({255, 255, 255, 128}, 32);
    cmyk.insert(cmyk.end(), half.begin(), half.end());
    Bytes file = encodeJpeg(8, 8, 4, JCS_CMYK, cmyk);
    ASSERT_FALSE(file.empty());
    ImagePtr image = newImage();
    // kFmtUnknown means the JPEG is found by sniffing before being converted.
    ASSERT_TRUE(decode(image.get(), file, CCImage::kFmtUnknown));
    EXPECT_FALSE(image->hasAlpha());
    Bytes expected = repeat({255, 0, 0}, 32);
    Bytes grey = repeat({128, 128, 128}, 32);
    expected.insert(expected.end(), grey.begin(), grey.end());
    expectNear(pixelsOf(image.get()), expected, 6);
}

TEST_F(RenderingTest, TruncatedJpegIsRefused) {
    Bytes pixels;
    for (int i = 0; i < 32 * 32; ++i) pixels.insert(pixels.end(), {uint8_t(i * 7), uint8_t(i), uint8_t(i >> 2)});
    Bytes file = encodeJpeg(32, 32, 3, JCS_RGB, pixels, 90);
    ASSERT_GT(file.size(), 200u);
    // Anything short of the last entropy-coded bytes; the end marker itself adds no pixels.
    for (size_t length = 1; length + 4 < file.size(); length += 3) {
        Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        ImagePtr image = newImage();
        std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), cut, CCImage::kFmtJpg)) << length; });
        EXPECT_NE(log.find("Can't decode JPEG data"), std::string::npos) << length << ": " << log;
        EXPECT_EQ(image->getData(), nullptr);
    }
}

// ---- TIFF ----

TEST_F(RenderingTest, TiffDecodesToRgbaInEitherByteOrder) {
    for (bool bigEndian : {false, true}) {
        TiffLayout layout;
        layout.width = 2;
        layout.height = 2;
        layout.bigEndian = bigEndian;
        // Three samples per pixel: every pixel comes out with alpha 255 appended and is reported
        // as premultiplied.
        layout.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
        ImagePtr image = newImage();
        ASSERT_TRUE(decode(image.get(), buildTiff(layout), CCImage::kFmtUnknown)) << bigEndian;
        EXPECT_TRUE(image->hasAlpha());
        EXPECT_TRUE(image->isPremultipliedAlpha());
        EXPECT_EQ(pixelsOf(image.get()),
                  (Bytes {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 255}));
    }
}

TEST_F(RenderingTest, TiffUnassociatedAlphaComesOutPremultiplied) {
    TiffLayout layout;
    layout.samples = 4;
    layout.pixels = {200, 100, 50, 128};
    ImagePtr image = newImage();
    ASSERT_TRUE(decode(image.get(), buildTiff(layout), CCImage::kFmtTiff));
    // The unassociated alpha of 128 is multiplied in: 200 * 128 / 255 = 100.4, so 100 ± 1.
    expectNear(pixelsOf(image.get()), {100, 50, 25, 128}, 1);
}

TEST_F(RenderingTest, TiffWhosePixelsAreMissingReportsFailure) {
    struct Lie {
        const char* what;
        int64_t offset;
        int64_t count;
        size_t keep;  // pixel bytes really present
    };
    for (const Lie& lie : {Lie {"strip past the end", 100000, -1, 48}, Lie {"strip cut short", -1, -1, 20},
                           Lie {"count larger than the file, pixels cut", -1, 4000000, 30}}) {
        TiffLayout layout;
        layout.width = 4;
        layout.height = 4;
        layout.pixels = Bytes(48, 99);
        layout.stripOffset = lie.offset;
        layout.stripByteCount = lie.count;
        Bytes file = buildTiff(layout);
        // Of the 48 pixel bytes, 48 - keep are cut from the end, so only `keep` of them remain in
        // the file.
        file.resize(file.size() - (48 - lie.keep));
        ImagePtr image = newImage();
        std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), file, CCImage::kFmtTiff)) << lie.what; });
        EXPECT_NE(log.find("Can't decode TIFF data"), std::string::npos) << lie.what << ": " << log;
        EXPECT_EQ(image->getData(), nullptr) << lie.what;
    }
}

TEST_F(RenderingTest, TruncatedTiffIsRefusedAtEveryLength) {
    TiffLayout layout;
    layout.width = 3;
    layout.height = 2;
    layout.samples = 4;
    layout.pixels = Bytes(24, 60);
    Bytes file = buildTiff(layout);
    // No byte length short of the whole file is accepted, and each one must log something.
    for (size_t length = 1; length < file.size(); ++length) {
        Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        ImagePtr image = newImage();
        std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), cut, CCImage::kFmtTiff)) << length; });
        EXPECT_NE(log, "") << length;
    }
}

// ---- WebP ----

TEST_F(RenderingTest, WebpDecodesToStraightRgba) {
    Bytes rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 8, 7, 6};
    Bytes file = encodeWebpLossless(2, 2, rgba);
    ImagePtr image = newImage();
    ASSERT_TRUE(decode(image.get(), file, CCImage::kFmtWebp));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());
    // Lossless keeps the colour of visible pixels; a fully transparent one may lose its colour.
    Bytes pixels = pixelsOf(image.get());
    EXPECT_EQ(Bytes(pixels.begin(), pixels.begin() + 8), Bytes(rgba.begin(), rgba.begin() + 8));
    // Pixel 3 has alpha 0, so only its alpha byte, index 11, is checked. Pixel 4, with alpha 6,
    // must keep all four bytes.
    EXPECT_EQ(pixels[11], 0);
    EXPECT_EQ(Bytes(pixels.begin() + 12, pixels.end()), Bytes(rgba.begin() + 12, rgba.end()));

    // Every prefix of the WebP file must be refused with the WebP decoder's message.
    for (size_t length = 1; length < file.size(); ++length) {
        Bytes cut(file.begin(), file.begin() + static_cast<long>(length));
        ImagePtr truncated = newImage();
        std::string log = captureLog([&] { EXPECT_FALSE(decode(truncated.get(), cut, CCImage::kFmtWebp)) << length; });
        EXPECT_NE(log.find("Can't decode WebP data"), std::string::npos) << length;
    }
}

// ---- format recognition ----

struct SniffCase {
    const char* name;
    std::function<Bytes()> make;
    bool decodes;
    // This text is searched for only when `decodes` is false.
    const char* logged;  // part of the log line when it fails
};

class SniffTest : public RenderingTest, public ::testing::WithParamInterface<SniffCase> {};

TEST_P(SniffTest, UnknownFormatIsRecognisedFromTheFirstBytes) {
    Bytes data = GetParam().make();
    ImagePtr image = newImage();
    bool decoded = false;
    std::string log = captureLog([&] { decoded = decode(image.get(), data, CCImage::kFmtUnknown); });
    EXPECT_EQ(decoded, GetParam().decodes) << log;
    if (!GetParam().decodes) {
        EXPECT_NE(log.find(GetParam().logged), std::string::npos) << log;
    }
}

Bytes smallTiff(bool bigEndian) {
    TiffLayout layout;
    layout.bigEndian = bigEndian;
    layout.pixels = {1, 2, 3};
    return buildTiff(layout);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, SniffTest,
    ::testing::Values(
        SniffCase {"Png", [] { return gradientPng(); }, true, ""},
        SniffCase {"Jpeg", [] { return encodeJpeg(8, 8, 3, JCS_RGB, Bytes(192, 5)); }, true, ""},
        SniffCase {"TiffIntel", [] { return smallTiff(false); }, true, ""},
        SniffCase {"TiffMotorola", [] { return smallTiff(true); }, true, ""},
        // WebP must be named by the caller.
        SniffCase {"WebpNotRecognised", [] { return encodeWebpLossless(1, 1, {1, 2, 3, 4}); }, false, "Unrecognised"},
        // The PNG signature alone is not more than 8 bytes.
        SniffCase {"PngSignatureOnly", [] { return Bytes {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }, false,
                   "Unrecognised"},
        SniffCase {"MmGoesToTiff", [] { return Bytes {'M', 'M', 0, 42, 0}; }, false, "Can't decode TIFF data"},
        SniffCase {"JpegMarkerGoesToJpeg", [] { return Bytes {0xFF, 0xD8, 0xFF, 0xE0}; }, false,
                   "Can't decode JPEG data"},
        SniffCase {"TwoBytesAreTooFew", [] { return Bytes {0xFF, 0xD8}; }, false, "Unrecognised"},
        SniffCase {"Garbage", [] { return Bytes {'G', 'I', 'F', '8', '9', 'a'}; }, false, "Unrecognised"}),
    [](const ::testing::TestParamInfo<SniffCase>& info) { return std::string(info.param.name); });

TEST_F(RenderingTest, NamedFormatsAndEmptyInputs) {
    ImagePtr image = newImage();
    EXPECT_TRUE(decode(image.get(), encodeWebpLossless(1, 1, {1, 2, 3, 4}), CCImage::kFmtWebp));
    // A null pointer, a zero length and a negative length are each refused, whatever the format.
    EXPECT_FALSE(image->initWithImageData(nullptr, 10, CCImage::kFmtPng));
    Bytes png = gradientPng();
    EXPECT_FALSE(image->initWithImageData(png.data(), 0, CCImage::kFmtPng));
    EXPECT_FALSE(image->initWithImageData(png.data(), -5, CCImage::kFmtUnknown));
    // A PNG named as JPEG goes to the JPEG decoder and fails there.
    std::string log = captureLog([&] { EXPECT_FALSE(decode(image.get(), png, CCImage::kFmtJpg)); });
    EXPECT_NE(log.find("Can't decode JPEG data"), std::string::npos);
}

// ---- raw data ----

TEST_F(RenderingTest, RawDataIsCopiedAsStraightRgba) {
    Bytes rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    ImagePtr image = newImage();
    // Raw data of 3 × 1 pixels at 8 bits needs 3 * 1 * 4 = 12 bytes and is copied as straight
    // RGBA.
    ASSERT_TRUE(image->initWithImageData(rgba.data(), 12, CCImage::kFmtRawData, 3, 1, 8));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isPremultipliedAlpha());
    EXPECT_EQ(pixelsOf(image.get()), rgba);

    ImagePtr refused = newImage();
    // A width of 0 is refused. 2 × 2 would need 16 bytes but only 12 are given, which logs "too
    // short".
    EXPECT_FALSE(refused->initWithImageData(rgba.data(), 12, CCImage::kFmtRawData, 0, 1, 8));
    std::string log =
        captureLog([&] { EXPECT_FALSE(refused->initWithImageData(rgba.data(), 12, CCImage::kFmtRawData, 2, 2, 8)); });
    EXPECT_NE(log.find("too short"), std::string::npos);
    EXPECT_EQ(refused->getData(), nullptr);
}

TEST_F(RenderingTest, ImageFilesAreReadThroughTheFileUtilities) {
    Bytes png = gradientPng();
    std::string path = scratch("pictures/gradient.png");
    std::filesystem::create_directories(scratch("pictures"));
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(png.data(), 1, png.size(), f);
        std::fclose(f);
    }
    // The scratch root is added to the search path, so the relative name resolves. The thread-safe
    // loader below is given the full path instead.
    utils()->addSearchPath(scratch(""));
    ImagePtr image = newImage();
    EXPECT_TRUE(image->initWithImageFile("pictures/gradient.png", CCImage::kFmtUnknown));
    EXPECT_EQ(image->getWidth(), 16);
    ImagePtr direct = newImage();
    EXPECT_TRUE(direct->initWithImageFileThreadSafe(path.c_str(), CCImage::kFmtPng));
    EXPECT_EQ(pixelsOf(direct.get()), pixelsOf(image.get()));

    ImagePtr missing = newImage();
    std::string log = captureLog([&] { EXPECT_FALSE(missing->initWithImageFile("pictures/none.png")); });
    EXPECT_NE(log, "");
    // The thread-safe loader's log must name the missing file.
    log = captureLog([&] { EXPECT_FALSE(missing->initWithImageFileThreadSafe(scratch("pictures/none.png").c_str())); });
    EXPECT_NE(log.find("none.png"), std::string::npos);
}

TEST_F(RenderingTest, ImageFilesThatCannotBeImagesAreLoggedAndNeverRead) {
    std::filesystem::create_directories(scratch("pictures"));
    const std::string empty = scratch("pictures/empty.png");
    std::fclose(std::fopen(empty.c_str(), "wb"));
    // A sparse file one byte past the largest image file taken.
    const std::string sparse = scratch("pictures/sparse.png");
    std::fclose(std::fopen(sparse.c_str(), "wb"));
    // The size is one byte past kMaxImagePixels * 4. resize_file extends the file without writing
    // its bytes.
    std::filesystem::resize_file(sparse, uint64_t(CCImage::kMaxImagePixels) * 4 + 1);
    struct Case {
        std::string path;
        const char* message;
    } cases[] = {
        {empty, "is empty"},
        {sparse, "is too large"},
        {scratch("pictures"), "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both loaders must log the same prefix, path and reason for each case.
        for (bool threadSafe : {false, true}) {
            ImagePtr image = newImage();
            std::string log = captureLog([&] {
                EXPECT_FALSE(threadSafe ? image->initWithImageFileThreadSafe(c.path.c_str())
                                        : image->initWithImageFile(c.path.c_str()));
            });
            EXPECT_NE(log.find("q2d: Image file " + c.path + " " + c.message), std::string::npos) << log;
        }
    }
}

}  // namespace
