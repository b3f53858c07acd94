// PVR files against the recording GL table: the header, the level table, the formats each file
// is uploaded with, and the refusals of bad files.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/rendering/CCTexture2D.h"
#include "engine/rendering/CCTexturePVR.h"
#include "tests/engine/rendering/gl_recorder.h"
#include "tests/engine/rendering/pvr_fixtures.h"
#include "tests/support/TempDir.h"
#include "tests/support/captured.h"

namespace {

using namespace quorvex_test;

// The driver used for texture storage cases, always together with the GL_ARB_texture_storage
// extension.
constexpr const char* kDesktopWithStorage = "4.5 (Compatibility Profile) Mesa 22.3.6";
// The default driver set in SetUp, with no extensions, so there is neither texture storage nor
// PVRTC unless a test switches drivers.
constexpr const char* kOldDesktop = "2.1 Mesa";

// The PVR tests' drivers take textures of up to 8192 pixels.
constexpr int kMaxTextureSize = 8192;

// The fixture for the PVR tests. gl records every GL call made through the engine. data_ and
// dataHome_ give the engine its own data folder, and files_ holds the files that tests write.
class PvrTest : public ::testing::Test {
protected:
    PvrTest() : dataHome_(data_.path()) {}

    // Runs the engine's shared set-up first, then selects the plain old driver, so every test
    // starts without texture storage or PVRTC support.
    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        q2d::CCPoolManager::sharedPoolManager()->push();
        useDriver(kOldDesktop, "", kMaxTextureSize);
    }
    // The sRGB switch is global state that some tests turn on, so it is turned off here before the
    // shared singletons are purged.
    void TearDown() override {
        q2d::ccPVRSetsRGB(0);
        q2d::CCPoolManager::purgePoolManager();
        q2d::CCFileUtils::purgeFileUtils();
        q2d::CCConfiguration::purgeConfiguration();
    }

    // Loads from memory, so upload pointers can be compared with addresses inside the caller's
    // buffer.
    q2d::CCTexturePVR* load(const PvrBytes& file, unsigned target = GL_TEXTURE_2D) {
        return q2d::CCTexturePVR::createWithData(file.data(), static_cast<long>(file.size()), target);
    }

    // Matches by substring, so the compressed and storage variants (CompressedTexImage2D,
    // CompressedTexSubImage2D) are collected too.
    std::vector<GLCall> uploads() const {
        std::vector<GLCall> out;
        for (const GLCall& call : gl.calls()) {
            if (call.name.find("TexImage2D") != std::string::npos || call.name.find("TexSubImage2D") != std::string::npos) {
                out.push_back(call);
            }
        }
        return out;
    }

    // Records the calls, and lets tests replace individual entry points through behaviour().
    GLRecorder gl;
    TempDir data_;
    TempDir files_;
    // Built from data_.path(), which works only because data_ is declared, and so constructed,
    // before this member.
    ScopedDataHome dataHome_;
};

// lengths holds the expected byte size of each level, and its size is the level count.
// uploadFormat is checked as argument 2 of either kind of upload.
struct LevelCase {
    const char* name;
    PvrV3Format format;
    uint32_t width;
    uint32_t height;
    std::vector<unsigned> lengths;
    q2d::CCTexture2DPixelFormat engineFormat;
    unsigned uploadFormat;  // compressed: the format; otherwise the internal format
    unsigned pixelFormat;   // uncompressed only
    unsigned pixelType;
};

// Makes gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class PvrLevelTest : public PvrTest, public ::testing::WithParamInterface<LevelCase> {};

// Builds a version 3 file whose data holds exactly the levels' total bytes, then checks the
// loader's view of the file and each GL upload.
TEST_P(PvrLevelTest, LevelSizesAndUploadFormats) {
    const LevelCase& c = GetParam();
    PvrV3Spec spec;
    spec.format = c.format;
    spec.width = c.width;
    spec.height = c.height;
    spec.levels = static_cast<uint32_t>(c.lengths.size());
    unsigned total = 0;
    for (unsigned length : c.lengths) total += length;
    spec.data = pvrPattern(total);
    const PvrBytes file = makePvrV3(spec);

    q2d::CCTexturePVR* pvr = load(file);
    ASSERT_NE(pvr, nullptr);
    EXPECT_EQ(pvr->getWidth(), c.width);
    EXPECT_EQ(pvr->getHeight(), c.height);
    EXPECT_EQ(pvr->getFormat(), c.engineFormat);
    ASSERT_EQ(pvr->getNumberOfMipmaps(), c.lengths.size());
    for (unsigned level = 0; level < c.lengths.size(); ++level) {
        EXPECT_EQ(pvr->getMipmapLength(level), c.lengths[level]) << "level " << level;
    }

    // Each level goes up on its own, straight from the file's bytes.
    const std::vector<GLCall> calls = uploads();
    ASSERT_EQ(calls.size(), c.lengths.size());
    // Level 0 starts right after the 52-byte header, since these files have no metadata.
    size_t offset = 52;
    for (unsigned level = 0; level < calls.size(); ++level) {
        const GLCall& call = calls[level];
        // Argument 1 of an upload is the level, and arguments 3 and 4 are its width and height.
        EXPECT_EQ(call.i(1), int(level));
        // Each level goes up at its own size: halved, at least 1.
        EXPECT_EQ(call.i(3), int(std::max(c.width >> level, 1u))) << "level " << level;
        EXPECT_EQ(call.i(4), int(std::max(c.height >> level, 1u))) << "level " << level;
        // Compressed uploads pass the byte count as argument 6 and the data pointer as argument 7.
        // Uncompressed uploads instead pass the format and type at 6 and 7 and the pointer at 8.
        // Matching the pointer to the file's own bytes shows that the level was not copied.
        if (call.name == "CompressedTexImage2D") {
            EXPECT_EQ(call.u(2), c.uploadFormat);
            EXPECT_EQ(call.u(6), c.lengths[level]);
            EXPECT_EQ(call.arg(7), double(reinterpret_cast<uintptr_t>(file.data() + offset)));
        } else {
            ASSERT_EQ(call.name, "TexImage2D");
            EXPECT_EQ(call.u(2), c.uploadFormat);
            EXPECT_EQ(call.u(6), c.pixelFormat);
            EXPECT_EQ(call.u(7), c.pixelType);
            EXPECT_EQ(call.arg(8), double(reinterpret_cast<uintptr_t>(file.data() + offset)));
        }
        // Levels lie back to back, so the next one starts right after this one's length.
        offset += c.lengths[level];
    }
}

// Worked sizes: DXT1 8 x 4 is 2 blocks of 8 bytes (16), then 4 x 2 and 2 x 1 take one block each
// (8). DXT1 5 x 5 rounds up to 2 x 2 blocks (32). PVRTC4 14 x 12 rounds down to 3 x 3 blocks (72),
// and a 1 x 1 still counts 2 x 2 blocks (32). PVRTC2 23 x 15 gives 2 x 3 blocks of 8 x 4 pixels
// (48). ETC1 6 x 6 is one block, and its 3 x 3 level is also one. RGB16F 3 x 1 takes 6 bytes per
// pixel (18).
INSTANTIATE_TEST_SUITE_P(
    PvrFormats, PvrLevelTest,
    ::testing::Values(
        LevelCase{"Dxt1OnePixelIsOneBlock", kPvrDXT1, 1, 1, {8}, q2d::kCCTexture2DPixelFormat_DXT1_RGB,
                  GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0},
        LevelCase{"Dxt1RoundsUp", kPvrDXT1, 8, 4, {16, 8, 8}, q2d::kCCTexture2DPixelFormat_DXT1_RGB,
                  GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0},
        LevelCase{"Pvrtc4OnePixelCountsTwoByTwoBlocks", kPvrPVRTC4RGB, 1, 1, {32}, q2d::kCCTexture2DPixelFormat_PVRTC4,
                  GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0},
        LevelCase{"Pvrtc2", kPvrPVRTC2RGBA, 16, 8, {32, 32}, q2d::kCCTexture2DPixelFormat_PVRTC2,
                  GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0},
        LevelCase{"Etc1RoundsDownToAtLeastOneBlock", kPvrETC1, 6, 6, {8, 8}, q2d::kCCTexture2DPixelFormat_ETC1,
                  GL_ETC1_RGB8_OES, 0, 0},
        LevelCase{"Rgba16F", kPvrRGBA16F, 2, 2, {32, 8}, q2d::kCCTexture2DPixelFormat_RGBA16f, GL_RGBA16F, GL_RGBA,
                  GL_HALF_FLOAT},
        LevelCase{"Rgb16F", kPvrRGB16F, 3, 1, {18}, q2d::kCCTexture2DPixelFormat_RGB16f, GL_RGB16F, GL_RGB,
                  GL_HALF_FLOAT},
        LevelCase{"PackedFloat", kPvrR11G11B10F, 2, 2, {16}, q2d::kCCTexture2DPixelFormat_R11F_G11F_B10F,
                  GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV},
        LevelCase{"SharedExponent", kPvrRGB9E5, 1, 1, {4}, q2d::kCCTexture2DPixelFormat_RGB9_E5, GL_RGB9_E5, GL_RGB,
                  GL_UNSIGNED_INT_5_9_9_9_REV},
        LevelCase{"Rgb888SmallLevelsHoldJustTheirPixels", kPvrRGB888, 3, 2, {18, 3}, q2d::kCCTexture2DPixelFormat_RGB888,
                  GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        // Block counts at their limits: a DXT1 side one past a whole block takes another block;
        // a PVRTC side rounds down to whole blocks.
        LevelCase{"Dxt1OnePastABlockTakesAnother", kPvrDXT1, 5, 5, {32, 8}, q2d::kCCTexture2DPixelFormat_DXT1_RGB,
                  GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 0},
        LevelCase{"Pvrtc4RoundsDown", kPvrPVRTC4RGB, 14, 12, {72}, q2d::kCCTexture2DPixelFormat_PVRTC4,
                  GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0},
        LevelCase{"Pvrtc2RoundsDown", kPvrPVRTC2RGBA, 23, 15, {48}, q2d::kCCTexture2DPixelFormat_PVRTC2,
                  GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0},
        LevelCase{"Rgb888TallLevelsKeepAWidthOfOne", kPvrRGB888, 1, 4, {12, 6, 3}, q2d::kCCTexture2DPixelFormat_RGB888,
                  GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        LevelCase{"Rgb888WideLevelsKeepAHeightOfOne", kPvrRGB888, 4, 1, {12, 6, 3}, q2d::kCCTexture2DPixelFormat_RGB888,
                  GL_RGB, GL_RGB, GL_UNSIGNED_BYTE},
        LevelCase{"Bgra8888OnDesktop", kPvrBGRA8888, 2, 2, {16}, q2d::kCCTexture2DPixelFormat_RGBA8888, GL_RGBA, GL_BGRA,
                  GL_UNSIGNED_BYTE}),
    [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

// With 12 bytes of metadata, the single level's pointer must be 52 + 12 = 64 bytes into the file.
TEST_F(PvrTest, MetadataIsSkippedExactly) {
    PvrV3Spec spec;
    spec.metadataLength = 12;
    spec.data = pvrPattern(4);
    const PvrBytes file = makePvrV3(spec);
    ASSERT_NE(load(file), nullptr);
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].arg(8), double(reinterpret_cast<uintptr_t>(file.data() + 64)));
}

// A 2 x 1 RGBA level of 8 bytes with header flags set to 0x02. Loading must report premultiplied
// and alpha, and must create a GL name.
TEST_F(PvrTest, PremultipliedFlagAndHeaderFacts) {
    PvrV3Spec spec;
    spec.flags = 0x02;
    spec.width = 2;
    spec.data = pvrPattern(8);
    q2d::CCTexturePVR* pvr = load(makePvrV3(spec));
    ASSERT_NE(pvr, nullptr);
    EXPECT_TRUE(pvr->hasPremultipliedAlpha());
    EXPECT_TRUE(pvr->isForcedPremultipliedAlpha());
    EXPECT_TRUE(pvr->hasAlpha());
    EXPECT_NE(pvr->getName(), 0u);
}

// Each file is refused with its own log message, before any texture name is generated or any level
// uploaded.
TEST_F(PvrTest, BadFilesAreRefusedBeforeAnyLevelIsRead) {
    struct BadCase {
        const char* name;
        PvrBytes file;
        const char* message;
    };
    PvrV3Spec truncated;
    truncated.format = kPvrDXT1;
    truncated.width = 8;
    truncated.height = 8;
    truncated.levels = 2;
    // DXT1 8 x 8 needs 32 bytes for level 0 plus 8 for its 4 x 4 level; one byte fewer fails at
    // level 1.
    truncated.data = pvrPattern(32 + 8 - 1);
    PvrV3Spec metadataPastEnd;
    metadataPastEnd.metadataLength = 100;
    PvrV3Spec tooManyLevels;
    tooManyLevels.levels = 17;
    // Enough data for 17 one-pixel RGBA levels, so only the level count can be the reason for
    // refusal.
    tooManyLevels.data = pvrPattern(17 * 4);
    PvrV3Spec hugeSide;
    hugeSide.width = 0x80000001u;
    hugeSide.data = pvrPattern(64);
    PvrV3Spec unknownFormat;
    unknownFormat.format = {0x00626772, 0x00040404};
    PvrV2Spec v2Truncated;
    v2Truncated.width = 2;
    v2Truncated.height = 2;
    v2Truncated.dataLength = 16;
    // A 2 x 2 RGBA level declares 16 bytes but only 15 follow.
    v2Truncated.data = pvrPattern(15);
    PvrV2Spec v2Pvrtc;
    v2Pvrtc.formatCode = 0x19;
    // SetUp's driver has no PVRTC extension, so this code must be refused even though 32 bytes are
    // present.
    v2Pvrtc.data = pvrPattern(32);

    const std::vector<BadCase> cases = {
        {"last level one byte short", makePvrV3(truncated), "mipmap level 1 is truncated"},
        {"metadata past the end", makePvrV3(metadataPastEnd), "truncated"},
        {"more than 16 levels", makePvrV3(tooManyLevels), "mipmap levels declared"},
        {"absurd size", makePvrV3(hugeSide), "refusing a texture of"},
        {"unknown format", makePvrV3(unknownFormat), "q2d: WARNING: unsupported pvr pixelformat: 626772"},
        {"not a PVR file", PvrBytes(60, 0x41), "q2d: WARNING: pvr file version mismatch"},
        {"version 2 data length past the end", makePvrV2(v2Truncated), "truncated"},
        {"version 2 PVRTC without driver support", makePvrV2(v2Pvrtc),
         "q2d: WARNING: Unsupported PVR Pixel Format: 0x19. Re-encode it with a OpenGL pixel format variant"},
    };
    // The recorder is cleared for each case, so the upload and GenTextures counts belong to that
    // case alone.
    for (const BadCase& c : cases) {
        gl.clear();
        q2d::CCTexturePVR* pvr = nullptr;
        const std::string log = captured([&] { pvr = load(c.file); });
        EXPECT_EQ(pvr, nullptr) << c.name;
        EXPECT_NE(log.find(c.message), std::string::npos) << c.name << ": " << log;
        EXPECT_TRUE(uploads().empty()) << c.name;
        EXPECT_EQ(gl.count("GenTextures"), 0u) << c.name;
    }
}

// Every size bound of a file at exactly its limit loads, and one past it is refused.
TEST_F(PvrTest, SizeBoundsAtTheLimitAndOnePast) {
    struct BoundCase {
        const char* name;
        PvrBytes file;
        bool loads;
        unsigned levels;  // when it loads
    };
    // Builds a version 3 file with exactly bytes of pattern data after the header.
    const auto v3 = [](uint32_t width, uint32_t height, uint32_t levels, size_t bytes, PvrV3Format format = kPvrRGBA8888) {
        PvrV3Spec spec;
        spec.format = format;
        spec.width = width;
        spec.height = height;
        spec.levels = levels;
        spec.data = pvrPattern(bytes);
        return makePvrV3(spec);
    };
    const auto v2 = [](uint32_t code, uint32_t width, uint32_t height, size_t bytes) {
        PvrV2Spec spec;
        spec.formatCode = code;
        spec.width = width;
        spec.height = height;
        spec.data = pvrPattern(bytes);
        return makePvrV2(spec);
    };
    PvrV3Spec metadataToTheEnd;
    metadataToTheEnd.levels = 0;
    metadataToTheEnd.metadataLength = 12;
    // 52 header bytes plus 12 metadata bytes with no levels. Dropping the last byte leaves the
    // metadata one byte past the end of the file.
    PvrBytes metadataOnePast = makePvrV3(metadataToTheEnd);
    metadataOnePast.pop_back();
    PvrBytes headerOnly = v3(1, 1, 0, 0);
    PvrBytes headerOneShort(headerOnly.begin(), headerOnly.end() - 1);
    // 4x4 RGBA 8888 levels of 64, 16 and 4 bytes.
    PvrBytes v2LastLevelShort = v2(0x12, 4, 4, 64 + 16 + 4);
    // Patches only the low byte of the little-endian length at byte 20; 83 fits in it, and the
    // higher bytes are already zero.
    v2LastLevelShort[20] = 64 + 16 + 3;  // declared data length
    // The width and height cases use one byte per pixel, so 65536 pixels need 65536 bytes; the
    // same size passes at 65536 and is refused at 65537.
    const BoundCase cases[] = {
        {"16 levels", v3(1, 1, 16, 16 * 4), true, 16},
        {"version 2, 16 levels", v2(0x12, 1, 1, 16 * 4), true, 16},
        {"version 2, 17 levels", v2(0x12, 1, 1, 17 * 4), false, 0},
        {"width 65536", v3(65536, 1, 1, 65536, kPvrA8), true, 1},
        {"width 65537", v3(65537, 1, 1, 65537, kPvrA8), false, 0},
        {"height 65536", v3(1, 65536, 1, 65536, kPvrA8), true, 1},
        {"height 65537", v3(1, 65537, 1, 65537, kPvrA8), false, 0},
        {"version 2, width 65536", v2(0x1B, 65536, 1, 65536), true, 1},
        {"version 2, width 65537", v2(0x1B, 65537, 1, 65537), false, 0},
        {"version 2, height 65537", v2(0x1B, 1, 65537, 65537), false, 0},
        {"metadata to the end", makePvrV3(metadataToTheEnd), true, 0},
        {"metadata one past the end", metadataOnePast, false, 0},
        {"a whole header", headerOnly, true, 0},
        {"a header one byte short", headerOneShort, false, 0},
        {"version 2, last level one byte short", v2LastLevelShort, false, 0},
    };
    // SCOPED_TRACE names the case in any failure, and ASSERT stops at the first case whose load
    // result is wrong rather than reading a null loader.
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        gl.clear();
        q2d::CCTexturePVR* pvr = nullptr;
        captured([&] { pvr = load(c.file); });
        ASSERT_EQ(pvr != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_TRUE(uploads().empty());
            continue;
        }
        EXPECT_EQ(pvr->getNumberOfMipmaps(), c.levels);
        EXPECT_EQ(uploads().size(), c.levels);
    }
}

// Version 2 files: the codes every driver takes, and the PVRTC codes only where the driver takes
// PVRTC, counted in their own blocks.
TEST_F(PvrTest, VersionTwoCodesAndPvrtcBlocks) {
    // An empty lengths list marks a code that must be refused. Otherwise its entries are the
    // expected level sizes.
    struct CodeCase {
        const char* name;
        uint32_t code;
        uint32_t width;
        uint32_t height;
        bool pvrtcDriver;
        std::vector<unsigned> lengths;  // empty: refused
    };
    // The first case is 2 x 1 at 2 bytes per pixel: its 6 bytes make a 4-byte level and a 2-byte 1
    // x 1 level.
    const CodeCase cases[] = {
        {"last code without PVRTC", 0x17, 2, 1, false, {4, 2}},
        {"PVRTC 2 without PVRTC", 0x18, 16, 8, false, {}},
        {"PVRTC 2 bits, whole blocks", 0x18, 16, 8, true, {32}},
        {"PVRTC 2 bits, rounds down", 0x18, 23, 15, true, {48}},
        {"PVRTC 2 bits, at least 2 by 2 blocks", 0x18, 1, 1, true, {32}},
        {"PVRTC 4 bits, rounds down", 0x19, 14, 12, true, {72}},
        {"PVRTC 4 bits, at least 2 by 2 blocks", 0x19, 1, 1, true, {32}},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver is chosen per case, so the same PVRTC code is tried both with and without the
        // extension.
        useDriver(kOldDesktop, c.pvrtcDriver ? "GL_IMG_texture_compression_pvrtc" : "", kMaxTextureSize);
        gl.clear();
        PvrV2Spec spec;
        spec.formatCode = c.code;
        spec.width = c.width;
        spec.height = c.height;
        unsigned total = 0;
        for (unsigned length : c.lengths) total += length;
        // A refused case still gets 32 bytes of data, so the refusal can only come from the
        // format.
        spec.data = pvrPattern(c.lengths.empty() ? 32 : total);
        q2d::CCTexturePVR* pvr = nullptr;
        const std::string log = captured([&] { pvr = load(makePvrV2(spec)); });
        if (c.lengths.empty()) {
            EXPECT_EQ(pvr, nullptr);
            EXPECT_NE(log.find("Unsupported PVR Pixel Format: 0x18"), std::string::npos) << log;
            continue;
        }
        ASSERT_NE(pvr, nullptr) << log;
        ASSERT_EQ(pvr->getNumberOfMipmaps(), c.lengths.size());
        for (unsigned level = 0; level < c.lengths.size(); ++level) {
            EXPECT_EQ(pvr->getMipmapLength(level), c.lengths[level]) << "level " << level;
        }
    }
}

// With zero levels, loading succeeds but makes no GL call at all and leaves the name at 0.
TEST_F(PvrTest, ZeroLevelsLoadNothingAndMakeNoTexture) {
    PvrV3Spec spec;
    spec.levels = 0;
    const PvrBytes file = makePvrV3(spec);
    q2d::CCTexturePVR* pvr = load(file);
    ASSERT_NE(pvr, nullptr);
    EXPECT_EQ(pvr->getName(), 0u);
    EXPECT_TRUE(gl.calls().empty());

    // A 2D texture from it would have no name: refused.
    const std::string path = files_.file("empty.pvr");
    ASSERT_TRUE(writeBytes(path, file));
    q2d::CCTexture2D texture;
    std::string log = captured([&] { EXPECT_FALSE(texture.initWithPVRFile(path.c_str())); });
    EXPECT_NE(log.find("q2d: Couldn't load PVR image " + path), std::string::npos);
}

// Expects a 4 x 2 RGBA file with 44 bytes of data to give levels of 32, 8 and 4 bytes. Flag
// 0x10000 must bring the flipped-image warning, and an alpha mask of 0 must clear hasAlpha.
TEST_F(PvrTest, VersionTwoHeaderAndLevels) {
    PvrV2Spec spec;
    spec.formatCode = 0x12;  // RGBA 8888
    spec.width = 4;          // offset 8
    spec.height = 2;         // offset 4
    spec.extraFlags = 0x10000;
    spec.alphaMask = 0;
    spec.data = pvrPattern(32 + 8 + 4);
    q2d::CCTexturePVR* pvr = nullptr;
    const std::string log = captured([&] { pvr = load(makePvrV2(spec)); });
    ASSERT_NE(pvr, nullptr);
    EXPECT_NE(log.find("q2d: WARNING: Image is flipped. Regenerate it using PVRTexTool"), std::string::npos);
    EXPECT_EQ(pvr->getWidth(), 4u);
    EXPECT_EQ(pvr->getHeight(), 2u);
    EXPECT_FALSE(pvr->hasAlpha());
    ASSERT_EQ(pvr->getNumberOfMipmaps(), 3u);
    EXPECT_EQ(pvr->getMipmapLength(1), 8u);
    EXPECT_EQ(pvr->getMipmapLength(2), 4u);
    // Levels 1 and 2 (2x1, 1x1) are not square.
    EXPECT_NE(log.find("Mipmap level 1 is not squared"), std::string::npos);
}

// Each case is a one-level 1 x 1 file whose data size fits its format (8 bytes for one block, 4
// for RGBA, and so on). Argument 2 of the upload must be the sRGB format. RGB16F has no sRGB
// variant and stays as it is.
TEST_F(PvrTest, SRGBSwitchPicksTheSRGBFormats) {
    struct SrgbCase {
        PvrV3Format format;
        size_t bytes;
        unsigned expected;
    };
    const SrgbCase cases[] = {
        {kPvrDXT1, 8, GL_COMPRESSED_SRGB_S3TC_DXT1_EXT},
        {kPvrETC1, 8, GL_COMPRESSED_SRGB8_ETC2},
        {kPvrRGBA8888, 4, GL_SRGB8_ALPHA8},
        {kPvrRGB888, 3, GL_SRGB8},
        {kPvrRGB16F, 6, GL_RGB16F},
    };
    q2d::ccPVRSetsRGB(0x101);  // the low byte is what counts
    EXPECT_EQ(q2d::ccPVRGetsRGB(), 1);
    for (const SrgbCase& c : cases) {
        gl.clear();
        PvrV3Spec spec;
        spec.format = c.format;
        spec.data = pvrPattern(c.bytes);
        ASSERT_NE(load(makePvrV3(spec)), nullptr);
        ASSERT_EQ(uploads().size(), 1u);
        EXPECT_EQ(uploads()[0].u(2), c.expected) << std::hex << c.expected;
    }
}

// A 4 x 4 ETC1 file loaded for a cube face. Without the ETC1 extension it goes up as RGB8 ETC2, a
// format that decodes ETC1 data. With the extension it goes up as ETC1 itself.
TEST_F(PvrTest, Etc1GoesUpAsEtc2WhereTheDriverRefusesEtc1) {
    PvrV3Spec spec;
    spec.format = kPvrETC1;
    spec.width = 4;
    spec.height = 4;
    spec.data = pvrPattern(8);
    const PvrBytes file = makePvrV3(spec);

    useDriver("4.3 Mesa", "", kMaxTextureSize);
    ASSERT_NE(load(file, GL_TEXTURE_CUBE_MAP_POSITIVE_X), nullptr);
    EXPECT_EQ(uploads().back().u(2), unsigned(GL_COMPRESSED_RGB8_ETC2));

    useDriver("4.3 Mesa", "GL_OES_compressed_ETC1_RGB8_texture", kMaxTextureSize);
    ASSERT_NE(load(file, GL_TEXTURE_CUBE_MAP_POSITIVE_X), nullptr);
    EXPECT_EQ(uploads().back().u(2), unsigned(GL_ETC1_RGB8_OES));
}

// On a 2D target with texture storage, the three DXT1 levels (8 bytes each for 4 x 4, 2 x 2 and 1
// x 1) take one TexStorage2D call for 3 levels and three sub-image uploads. On a cube face the
// loader neither creates nor binds a texture, and uploads each level with CompressedTexImage2D on
// that face.
TEST_F(PvrTest, TextureStorageForTwoDNeverForACubeFace) {
    useDriver(kDesktopWithStorage, "GL_ARB_texture_storage", kMaxTextureSize);
    PvrV3Spec spec;
    spec.format = kPvrDXT1;
    spec.width = 4;
    spec.height = 4;
    spec.levels = 3;
    spec.data = pvrPattern(24);
    const PvrBytes file = makePvrV3(spec);

    q2d::CCTexturePVR* pvr = load(file);
    ASSERT_NE(pvr, nullptr);
    ASSERT_EQ(gl.count("TexStorage2D"), 1u);
    EXPECT_EQ(gl.named("TexStorage2D")[0].i(1), 3);
    EXPECT_EQ(gl.count("CompressedTexSubImage2D"), 3u);
    // The first TexParameteri call is expected to set the mipmapped minification filter.
    auto minFilter = gl.named("TexParameteri")[0];
    EXPECT_EQ(minFilter.u(2), unsigned(GL_LINEAR_MIPMAP_NEAREST));

    gl.clear();
    ASSERT_NE(load(file, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z), nullptr);
    EXPECT_EQ(gl.count("TexStorage2D"), 0u);
    EXPECT_EQ(gl.count("GenTextures"), 0u);
    EXPECT_EQ(gl.count("BindTexture"), 0u);
    ASSERT_EQ(gl.count("CompressedTexImage2D"), 3u);
    EXPECT_EQ(gl.named("CompressedTexImage2D")[0].u(0), unsigned(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z));
}

TEST_F(PvrTest, AnUploadErrorFailsTheLoad) {
    // Once the first compressed upload runs, GetError starts reporting GL_INVALID_ENUM. This is
    // what the loader sees when it checks after the upload.
    gl.behaviour().CompressedTexImage2D = [](unsigned, int, unsigned, int, int, int, int, const void*) {
        recordedGLBehaviour().GetError = []() -> unsigned { return GL_INVALID_ENUM; };
    };
    PvrV3Spec spec;
    spec.format = kPvrPVRTC4RGB;
    spec.data = pvrPattern(32);
    q2d::CCTexturePVR* pvr = nullptr;
    const std::string log = captured([&] { pvr = load(makePvrV3(spec)); });
    EXPECT_EQ(pvr, nullptr);
    // The log must name the level, its size, both formats and the error code, exactly as written.
    EXPECT_NE(log.find("q2d: TexturePVR: Error uploading texture level: 0, 1x1, internalFormat 8c00, "
                       "sizedInternalFormat 8c00 . glError: 0x0500"),
              std::string::npos)
        << log;
    // The half-made texture went with the loader.
    EXPECT_EQ(gl.count("DeleteTextures"), 1u);
}

// What the strips of an upload put together.
struct StripSink {
    // Holds the picture rebuilt from the strips, with the row size and dimensions needed to place
    // them. fits becomes false for good once any strip breaks the rules.
    std::vector<unsigned char> image;
    size_t rowBytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool fits = true;
};

// The upload hooks are lambdas that capture nothing, so they reach their state through this
// function-local static.
StripSink& stripSink() {
    static StripSink sink;
    return sink;
}

// A file's level larger than one strip goes up a strip of rows at a time; one of exactly a strip
// goes up whole from the file's bytes. Either way every pixel lands where it belongs.
TEST_F(PvrTest, ALargeLevelGoesUpInStripsWithEveryPixelInPlace) {
    struct StripCase {
        const char* name;
        PvrV3Format format;
        uint32_t width;
        uint32_t height;
        bool storage;
        bool inStrips;
    };
    // 512 x 512 RGBA is 1048576 bytes, the single-strip case, and one row more needs strips. RGB
    // rows of 701 pixels are 2103 bytes. The storage case uses TexStorage2D instead of an empty
    // TexImage2D.
    const StripCase cases[] = {
        {"exactly one strip", kPvrRGBA8888, 512, 512, false, false},
        {"one row past a strip", kPvrRGBA8888, 512, 513, false, true},
        {"odd rows of three bytes", kPvrRGB888, 701, 600, false, true},
        {"with texture storage", kPvrRGBA8888, 1000, 300, true, true},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.name);
        useDriver(c.storage ? kDesktopWithStorage : kOldDesktop, c.storage ? "GL_ARB_texture_storage" : "",
                  kMaxTextureSize);
        // Among the formats used here, only kPvrRGBA8888 has this high word; kPvrRGB888 gives 3
        // bytes per pixel.
        const size_t bytesPerPixel = c.format.high == 0x08080808 ? 4 : 3;
        const size_t rowBytes = c.width * bytesPerPixel;
        PvrV3Spec spec;
        spec.format = c.format;
        spec.width = c.width;
        spec.height = c.height;
        // Eight bytes of metadata shift the pixel data away from the usual offset of 52, so the
        // strips must be read from the right place in the file.
        spec.metadataLength = 8;
        // Every row differs from its neighbours, so a row out of place shows.
        uint32_t state = 12345;
        // A linear congruential sequence; taking bits 16 to 23 of each state gives bytes that
        // differ from row to row.
        for (size_t i = 0; i < rowBytes * c.height; ++i) {
            state = state * 1103515245u + 12345u;
            spec.data.push_back(static_cast<unsigned char>(state >> 16));
        }
        const std::string path = files_.file("sheet.pvr");
        ASSERT_TRUE(writeBytes(path, makePvrV3(spec)));

        StripSink& sink = stripSink();
        // The sink is reset for each case, with a zeroed picture, so a strip that never arrives
        // leaves zeros and fails the comparison.
        sink = StripSink{std::vector<unsigned char>(rowBytes * c.height, 0), rowBytes, c.width, c.height, true};
        gl.clear();
        gl.behaviour().TexSubImage2D = [](unsigned, int level, int x, int y, int w, int h, unsigned, unsigned,
                                          const void* pixels) {
            StripSink& out = stripSink();
            // Every strip must be level 0 and full width, lie inside the picture, and be no larger
            // than CC_PVR_STRIP_BYTES. If it breaks any rule, it is not copied.
            out.fits = out.fits && level == 0 && x == 0 && w == int(out.width) && y >= 0 && h > 0 &&
                       size_t(h) * out.rowBytes <= q2d::CC_PVR_STRIP_BYTES && size_t(y + h) <= out.height;
            if (out.fits) std::memcpy(out.image.data() + size_t(y) * out.rowBytes, pixels, size_t(h) * out.rowBytes);
        };
        q2d::CCTexture2D texture;
        ASSERT_TRUE(texture.initWithPVRFile(path.c_str()));
        // Puts the headless hook back, so that later uploads do not write into this case's sink.
        gl.behaviour().TexSubImage2D = q2d::ccGLHeadlessApi().TexSubImage2D;
        EXPECT_EQ(texture.getPixelsWide(), c.width);
        EXPECT_EQ(texture.getPixelsHigh(), c.height);
        EXPECT_EQ(texture.getPixelFormat(), bytesPerPixel == 4 ? q2d::kCCTexture2DPixelFormat_RGBA8888
                                                               : q2d::kCCTexture2DPixelFormat_RGB888);
        if (!c.inStrips) {
            EXPECT_EQ(gl.count("TexSubImage2D"), 0u);
            ASSERT_EQ(gl.count("TexImage2D"), 1u);
            continue;
        }
        EXPECT_GT(gl.count("TexSubImage2D"), 1u);
        EXPECT_TRUE(sink.fits) << "a strip outside the picture or larger than a strip";
        EXPECT_EQ(sink.image, spec.data);
        if (c.storage) {
            ASSERT_EQ(gl.count("TexStorage2D"), 1u);
            EXPECT_EQ(gl.named("TexStorage2D")[0].i(1), 1);
            EXPECT_EQ(gl.count("TexImage2D"), 0u);
        } else {
            // Made empty, then filled.
            ASSERT_EQ(gl.count("TexImage2D"), 1u);
            // A null pixel pointer (argument 8) means the texture was allocated without data
            // before the strips filled it.
            EXPECT_EQ(gl.named("TexImage2D")[0].arg(8), 0.0);
        }
    }
}

// 16-bit RGB has no sRGB format: under the sRGB switch its texels go up as sRGB8, each channel
// widened to the nearest 8-bit value, both whole from memory and a strip at a time from a large
// file. Without the switch they go up as they are.
TEST_F(PvrTest, SixteenBitTexelsGoUpWidenedUnderTheSRGBSwitch) {
    // type is the single pixel type seen in the uploads, or ~0u if strips disagree. texels
    // collects the picture.
    struct Upload {
        unsigned type = 0;
        std::vector<unsigned char> texels;  // the picture's rows, 3 bytes a texel when widened
    };
    static Upload upload;
    // Reads little-endian 5-6-5 words and scales each field to 0..255 with rounding. For example,
    // bytes 08 84 form 0x8408, which splits into 16, 32 and 8; these become 132, 130 and 66.
    const auto widened = [](const PvrBytes& words) {
        std::vector<unsigned char> out;
        for (size_t i = 0; i + 1 < words.size(); i += 2) {
            const unsigned v = words[i] | unsigned(words[i + 1]) << 8;
            out.push_back(static_cast<unsigned char>(std::lround((v >> 11) * 255.0 / 31.0)));
            out.push_back(static_cast<unsigned char>(std::lround(((v >> 5) & 63) * 255.0 / 63.0)));
            out.push_back(static_cast<unsigned char>(std::lround((v & 31) * 255.0 / 31.0)));
        }
        return out;
    };

    // White, black and (16, 32, 8) of (31, 63, 31).
    PvrV3Spec small;
    small.format = kPvrRGB565;
    small.width = 3;
    small.data = {0xFF, 0xFF, 0x00, 0x00, 0x08, 0x84};
    gl.behaviour().TexImage2D = [](unsigned, int, int, int w, int h, int, unsigned, unsigned type, const void* pixels) {
        upload.type = type;
        // 3 bytes per texel for widened uploads, and 2 for uploads still packed 5-6-5.
        const size_t bytes = size_t(w) * size_t(h) * (type == GL_UNSIGNED_BYTE ? 3 : 2);
        const auto* p = static_cast<const unsigned char*>(pixels);
        upload.texels.assign(p, p + bytes);
    };
    ASSERT_NE(load(makePvrV3(small)), nullptr);
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].u(2), unsigned(GL_RGB));
    EXPECT_EQ(upload.type, unsigned(GL_UNSIGNED_SHORT_5_6_5));
    // Without the switch, the upload keeps the packed type and is byte-for-byte the file's data.
    EXPECT_EQ(upload.texels, small.data);

    q2d::ccPVRSetsRGB(1);
    gl.clear();
    ASSERT_NE(load(makePvrV3(small)), nullptr);
    ASSERT_EQ(uploads().size(), 1u);
    EXPECT_EQ(uploads()[0].u(2), unsigned(GL_SRGB8));
    EXPECT_EQ(uploads()[0].u(6), unsigned(GL_RGB));
    EXPECT_EQ(upload.type, unsigned(GL_UNSIGNED_BYTE));
    EXPECT_EQ(upload.texels, (std::vector<unsigned char>{255, 255, 255, 0, 0, 0, 132, 130, 66}));
    gl.behaviour().TexImage2D = q2d::ccGLHeadlessApi().TexImage2D;

    // One row past a strip of 16-bit texels.
    PvrV3Spec large;
    large.format = kPvrRGB565;
    large.width = 1024;
    // At 2048 bytes per row, this is one row more than a strip holds, so the level must go up in
    // strips.
    large.height = q2d::CC_PVR_STRIP_BYTES / (1024 * 2) + 1;
    uint32_t state = 777;
    for (size_t i = 0; i < size_t(large.width) * large.height * 2; ++i) {
        state = state * 1103515245u + 12345u;
        large.data.push_back(static_cast<unsigned char>(state >> 16));
    }
    const std::string path = files_.file("sixteen.pvr");
    ASSERT_TRUE(writeBytes(path, makePvrV3(large)));
    upload = Upload{};
    upload.texels.assign(size_t(large.width) * large.height * 3, 0);
    gl.clear();
    gl.behaviour().TexSubImage2D = [](unsigned, int, int x, int y, int w, int h, unsigned, unsigned type,
                                      const void* pixels) {
        // The first strip sets the type; any later strip with a different type marks it ~0u, so
        // the check below fails.
        if (upload.type != 0 && upload.type != type) upload.type = ~0u;
        else upload.type = type;
        const size_t row = size_t(w) * 3;
        // Strips that are not widened bytes, or that fall outside the picture, are ignored; the
        // zeros they leave then fail the comparison.
        if (type != GL_UNSIGNED_BYTE || x != 0 || y < 0 || size_t(y + h) * row > upload.texels.size()) return;
        std::memcpy(upload.texels.data() + size_t(y) * row, pixels, size_t(h) * row);
    };
    q2d::CCTexture2D texture;
    ASSERT_TRUE(texture.initWithPVRFile(path.c_str()));
    gl.behaviour().TexSubImage2D = q2d::ccGLHeadlessApi().TexSubImage2D;
    EXPECT_GT(gl.count("TexSubImage2D"), 1u);
    ASSERT_EQ(gl.count("TexImage2D"), 1u);
    EXPECT_EQ(gl.named("TexImage2D")[0].u(2), unsigned(GL_SRGB8));
    EXPECT_EQ(upload.type, unsigned(GL_UNSIGNED_BYTE));
    // EXPECT_TRUE on == keeps gtest from printing millions of bytes on failure.
    EXPECT_TRUE(upload.texels == widened(large.data)) << "a texel widened wrongly or out of place";
}

// A large file cut short in its level is refused by its header, as a small one is, before any
// upload.
TEST_F(PvrTest, ALargeFileCutShortIsRefused) {
    // 1024 x 512 RGBA needs 2097152 bytes, and the data is one byte short. This file is loaded
    // from disk rather than from memory.
    PvrV3Spec spec;
    spec.width = 1024;
    spec.height = 512;
    spec.data = pvrPattern(1024 * 512 * 4 - 1);
    const std::string path = files_.file("short.pvr");
    ASSERT_TRUE(writeBytes(path, makePvrV3(spec)));
    q2d::CCTexture2D texture;
    const std::string log = captured([&] { EXPECT_FALSE(texture.initWithPVRFile(path.c_str())); });
    EXPECT_NE(log.find("is truncated"), std::string::npos) << log;
    EXPECT_EQ(gl.count("TexImage2D") + gl.count("TexSubImage2D"), 0u);
}

// The same 2 x 2 file is written once wrapped in CCZ and once in gzip. The upper-case ".PVR.GZ"
// must still be recognised as gzip.
TEST_F(PvrTest, WrappedFilesAreInflatedByTheirLowerCasedName) {
    PvrV3Spec spec;
    spec.width = 2;
    spec.height = 2;
    spec.data = pvrPattern(16);
    const PvrBytes plain = makePvrV3(spec);
    const std::string ccz = files_.file("sheet.pvr.ccz");
    const std::string gz = files_.file("SHEET.PVR.GZ");
    ASSERT_TRUE(writeBytes(ccz, wrapCcz(plain)));
    ASSERT_TRUE(writeGzip(gz, plain));
    for (const std::string& path : {ccz, gz}) {
        q2d::CCTexturePVR* pvr = q2d::CCTexturePVR::create(path.c_str(), GL_TEXTURE_2D);
        ASSERT_NE(pvr, nullptr) << path;
        EXPECT_EQ(pvr->getWidth(), 2u);
        EXPECT_EQ(pvr->getMipmapLength(0), 16u);
    }
}

// Only the header is read: the 5 declared levels have no data, yet readHeaderInfo still succeeds
// and reports the format as the loader would upload it.
TEST_F(PvrTest, HeaderInfoReadsVersionThreeOnly) {
    PvrV3Spec spec;
    spec.format = kPvrDXT1;
    spec.width = 16;
    spec.height = 8;
    spec.levels = 5;
    const std::string v3 = files_.file("cube_face.pvr");
    ASSERT_TRUE(writeBytes(v3, makePvrV3(spec)));
    q2d::ccPVRHeaderInfo info{};
    ASSERT_TRUE(q2d::CCTexturePVR::readHeaderInfo(v3.c_str(), &info));
    EXPECT_EQ(info.numberOfMipmaps, 5u);
    EXPECT_EQ(info.width, 16u);
    EXPECT_EQ(info.height, 8u);
    EXPECT_EQ(info.internalFormat, unsigned(GL_COMPRESSED_RGB_S3TC_DXT1_EXT));

    q2d::ccPVRSetsRGB(1);
    ASSERT_TRUE(q2d::CCTexturePVR::readHeaderInfo(v3.c_str(), &info));
    // With the sRGB switch on, only the sized format changes to its sRGB form.
    EXPECT_EQ(info.sizedInternalFormat, unsigned(GL_COMPRESSED_SRGB_S3TC_DXT1_EXT));

    PvrV2Spec v2spec;
    v2spec.data = pvrPattern(4);
    const std::string v2 = files_.file("old.pvr");
    ASSERT_TRUE(writeBytes(v2, makePvrV2(v2spec)));
    std::string log = captured([&] { EXPECT_FALSE(q2d::CCTexturePVR::readHeaderInfo(v2.c_str(), &info)); });
    EXPECT_NE(log.find("q2d: WARNING: pvr file version mismatch"), std::string::npos);

    // A whole header is enough; one byte short is not.
    spec.levels = 0;
    PvrBytes header = makePvrV3(spec);
    const std::string headerFile = files_.file("header.pvr");
    ASSERT_TRUE(writeBytes(headerFile, header));
    EXPECT_TRUE(q2d::CCTexturePVR::readHeaderInfo(headerFile.c_str(), &info));
    header.pop_back();
    const std::string shortFile = files_.file("short.pvr");
    ASSERT_TRUE(writeBytes(shortFile, header));
    log = captured([&] { EXPECT_FALSE(q2d::CCTexturePVR::readHeaderInfo(shortFile.c_str(), &info)); });
    EXPECT_NE(log.find("q2d: WARNING: pvr file header read failed"), std::string::npos);

    spec.format = {0x00626772, 0x00040404};
    ASSERT_TRUE(writeBytes(v3, makePvrV3(spec)));
    log = captured([&] { EXPECT_FALSE(q2d::CCTexturePVR::readHeaderInfo(v3.c_str(), &info)); });
    EXPECT_NE(log.find("PVRTexture: Couldn't find pixel format 1130315139671922"), std::string::npos) << log;
}

// Turns on premultiplied alpha for all PVR images, and turns it off again at the end of the test.
// The RGBA16F levels are 4 x 2 x 8 = 64 bytes and 2 x 1 x 8 = 16 bytes.
TEST_F(PvrTest, TwoDTextureTakesTheLoadersName) {
    q2d::CCTexture2D::PVRImagesHavePremultipliedAlpha(true);
    PvrV3Spec spec;
    spec.format = kPvrRGBA16F;
    spec.width = 4;
    spec.height = 2;
    spec.levels = 2;
    spec.data = pvrPattern(64 + 16);
    const std::string path = files_.file("table_hdr.pvr");
    ASSERT_TRUE(writeBytes(path, makePvrV3(spec)));
    {
        q2d::CCTexture2D texture;
        ASSERT_TRUE(texture.initWithPVRFile(path.c_str()));
        EXPECT_NE(texture.getName(), 0u);
        EXPECT_EQ(texture.getPixelFormat(), q2d::kCCTexture2DPixelFormat_RGBA16f);
        EXPECT_EQ(texture.getPixelsWide(), 4u);
        EXPECT_EQ(texture.getPixelsHigh(), 2u);
        EXPECT_FLOAT_EQ(texture.getMaxS(), 1.0f);
        EXPECT_TRUE(texture.hasMipmaps());
        EXPECT_TRUE(texture.hasPremultipliedAlpha());
        // The loader went without deleting the name it handed over.
        EXPECT_EQ(gl.count("DeleteTextures"), 0u);
    }
    // The single delete happens only when the texture goes out of scope, which shows that the
    // texture now owns the name.
    EXPECT_EQ(gl.count("DeleteTextures"), 1u);
    q2d::CCTexture2D::PVRImagesHavePremultipliedAlpha(false);
}

}  // namespace
