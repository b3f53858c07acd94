/*
 * Turns PVR texture containers, version 2 or version 3 and optionally CCZ- or gzip-packed, into
 * OpenGL textures. A load first parses the header into a table of levels, each an address and byte
 * length inside the file buffer, and chooses a row of the pixel-format table that supplies the GL
 * formats, bits per pixel and alpha. uploadLevels then sends every level to the driver, and the
 * addresses are cleared because the buffer does not outlive the load. A plain file whose single
 * uncompressed level exceeds CC_PVR_STRIP_BYTES is instead streamed from disk in strips of rows. A
 * shared sRGB switch, set through ccPVRSetsRGB, changes the upload formats chosen by every later
 * load and header query.
 */
#include "engine/rendering/CCTexturePVR.h"

#include <GL/glew.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/ZipUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"

namespace q2d {

namespace {

// Fills the client format and type of compressed rows, which are uploaded without either.
constexpr unsigned int kNone = 0xFFFFFFFFu;
constexpr uint32_t kPVRv3Version = 0x03525650u;  // "PVR" 3
// Both header versions are read as one 52-byte block: the version-2 fields lie within it, and
// version-3 level data starts right after it plus the metadata.
constexpr unsigned long kPVRHeaderLength = 52;
// Larger than any texture a driver takes; keeps the level arithmetic far from overflow.
constexpr uint32_t kMaxSide = 65536;

// Indices into kPixelFormatInfo; the enumerator order must match the table's row order exactly,
// since rows are found by these numbers alone.
enum : int {
    kRowBGRA8888,
    kRowRGBA8888,
    kRowRGBA4444,
    kRowRGBA5551,
    kRowRGB565,
    kRowRGB888,
    kRowA8,
    kRowI8,
    kRowAI88,
    kRowR11G11B10F,
    kRowRGB9E5,
    kRowRGB16F,
    kRowRGBA16F,
    kRowPVRTC2RGB,
    kRowPVRTC2RGBA,
    kRowPVRTC4RGB,
    kRowPVRTC4RGBA,
    kRowETC1,
    kRowDXT1,
};

// Per row: unsized and sized internal format, client format and type, bits per pixel, whether
// compressed, whether it has alpha, and the engine pixel format.
const ccPVRPixelFormatInfo kPixelFormatInfo[] = {
    {GL_RGBA, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32, false, true, kCCTexture2DPixelFormat_RGBA8888},
    {GL_RGBA, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 16, false, true, kCCTexture2DPixelFormat_RGBA4444},
    {GL_RGBA, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, false, true, kCCTexture2DPixelFormat_RGB5A1},
    {GL_RGB, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, false, false, kCCTexture2DPixelFormat_RGB565},
    {GL_RGB, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 24, false, false, kCCTexture2DPixelFormat_RGB888},
    {GL_ALPHA, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_A8},
    {GL_LUMINANCE, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 8, false, false, kCCTexture2DPixelFormat_I8},
    {GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 16, false, true,
     kCCTexture2DPixelFormat_AI88},
    {GL_R11F_G11F_B10F, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 32, false, false,
     kCCTexture2DPixelFormat_R11F_G11F_B10F},
    {GL_RGB9_E5, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 32, false, false, kCCTexture2DPixelFormat_RGB9_E5},
    {GL_RGB16F, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 48, false, false, kCCTexture2DPixelFormat_RGB16f},
    {GL_RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 64, false, true, kCCTexture2DPixelFormat_RGBA16f},
    {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true, false,
     kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, kNone, kNone, 2, true, true,
     kCCTexture2DPixelFormat_PVRTC2},
    {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true, false,
     kCCTexture2DPixelFormat_PVRTC4},
    {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, kNone, kNone, 4, true, true,
     kCCTexture2DPixelFormat_PVRTC4},
    {GL_ETC1_RGB8_OES, GL_ETC1_RGB8_OES, kNone, kNone, 4, true, false, kCCTexture2DPixelFormat_ETC1},
    {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, kNone, kNone, 4, true, false,
     kCCTexture2DPixelFormat_DXT1_RGB},
};

// Maps a version-2 format code, the low byte of the header flags, to a table row.
struct V2Format {
    uint32_t code;
    int row;
};

// Searched in this order; the last two only where the driver takes PVRTC.
const V2Format kV2Formats[] = {
    {0x1A, kRowBGRA8888}, {0x12, kRowRGBA8888}, {0x10, kRowRGBA4444}, {0x11, kRowRGBA5551},
    {0x13, kRowRGB565},   {0x15, kRowRGB888},   {0x1B, kRowA8},       {0x16, kRowI8},
    {0x17, kRowAI88},     {0x18, kRowPVRTC2RGBA}, {0x19, kRowPVRTC4RGBA},
};
// The number of leading kV2Formats entries searched when the driver lacks PVRTC, which leaves out
// the two PVRTC entries at the end.
constexpr int kV2FormatsWithoutPVRTC = 9;

// A version-3 pixel format is a 64-bit value stored as two little-endian words, and both must
// match an entry for the file to be accepted.
struct V3Format {
    uint32_t low;
    uint32_t high;
    int row;
};

const V3Format kV3Formats[] = {
    {0x61726762, 0x08080808, kRowBGRA8888},  {0x61626772, 0x08080808, kRowRGBA8888},
    {0x61626772, 0x04040404, kRowRGBA4444},  {0x61626772, 0x01050505, kRowRGBA5551},
    {0x00626772, 0x00050605, kRowRGB565},    {0x00626772, 0x00080808, kRowRGB888},
    {0x00000061, 0x00000008, kRowA8},        {0x0000006C, 0x00000008, kRowI8},
    {0x0000616C, 0x00000808, kRowAI88},      {0x00626772, 0x000A0B0B, kRowR11G11B10F},
    {19, 0, kRowRGB9E5},                     {0x00626772, 0x00101010, kRowRGB16F},
    {0x61626772, 0x10101010, kRowRGBA16F},   {0, 0, kRowPVRTC2RGB},
    {1, 0, kRowPVRTC2RGBA},                  {2, 0, kRowPVRTC4RGB},
    {3, 0, kRowPVRTC4RGBA},                  {6, 0, kRowETC1},
    {7, 0, kRowDXT1},
};

// The sRGB switch, shared by every texture and every header query: nonzero makes uploadFormats
// pick sRGB formats.
unsigned char s_bPVRsRGB = 0;

// Assembles the value from single bytes, so host byte order and alignment do not matter: bytes 34
// 12 00 00 give 0x1234.
uint32_t readLE32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Linear search returning the first entry whose two words both match, or null for an unknown
// format.
const V3Format* findV3Format(uint32_t low, uint32_t high) {
    for (const V3Format& format : kV3Formats) {
        if (format.low == low && format.high == high) {
            return &format;
        }
    }
    return nullptr;
}

// value & (value - 1) clears the lowest set bit, leaving zero only for powers of two: 64 & 63 = 0,
// but 96 & 95 = 64. Zero is excluded explicitly since 0 & (0 - 1) is also 0.
bool isPowerOfTwo(unsigned int value) { return value != 0 && (value & (value - 1)) == 0; }

// 16-bit RGB has no sRGB format: under the sRGB switch such texels go up as sRGB8, each channel
// widened to 8 bits on the way, so that they are decoded as the sRGB values they are.
bool widensToSRGB8(const ccPVRPixelFormatInfo& row) {
    return s_bPVRsRGB != 0 && row.ccPixelFormat == kCCTexture2DPixelFormat_RGB565;
}

// Texels of 5, 6 and 5 bits (16-bit words, little-endian) as three bytes each.
void widenRGB565(const unsigned char* texels, size_t count, std::vector<unsigned char>* out) {
    // out becomes three bytes per texel, and texels must hold two bytes per texel. The rounding is
    // to nearest: red 31 becomes (31*255+15)/31 = 255, and red 16 becomes 4095/31 = 132.
    out->resize(count * 3);
    unsigned char* to = out->data();
    for (size_t i = 0; i < count; ++i) {
        const unsigned int v = static_cast<unsigned int>(texels[2 * i]) | static_cast<unsigned int>(texels[2 * i + 1]) << 8;
        const unsigned int r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        *to++ = static_cast<unsigned char>((r * 255 + 15) / 31);
        *to++ = static_cast<unsigned char>((g * 255 + 31) / 63);
        *to++ = static_cast<unsigned char>((b * 255 + 15) / 31);
    }
}

// The formats a row is uploaded with under the sRGB switch, and with ETC1 data handed over as
// ETC2 where the driver refuses the ETC1 name (ETC2 decodes ETC1 blocks alike).
void uploadFormats(const ccPVRPixelFormatInfo& row, unsigned int* internalFormat, unsigned int* sizedFormat,
                   unsigned int* pixelFormat) {
    *internalFormat = row.internalFormat;
    *sizedFormat = row.sizedInternalFormat;
    *pixelFormat = row.format;
    // Under the switch, RGB565 is replaced outright by the sRGB variant of RGB888, which matches
    // the three-byte texels widenRGB565 produces.
    if (widensToSRGB8(row)) {
        CCTexture2D::getSRGBFormat(kCCTexture2DPixelFormat_RGB888, internalFormat, sizedFormat, pixelFormat);
    } else if (s_bPVRsRGB != 0) {
        // Compressed rows keep their data and only swap to the sRGB compressed internal format,
        // which fills both the sized and the unsized slot.
        if (row.compressed) {
            *sizedFormat = static_cast<unsigned int>(CCTexture2D::getSRGBCompressedInternalFormat(*sizedFormat));
            *internalFormat = *sizedFormat;
        } else if (CCTexture2D::pixelFormatHassRGBVersion(row.ccPixelFormat)) {
            CCTexture2D::getSRGBFormat(row.ccPixelFormat, internalFormat, sizedFormat, pixelFormat);
            // BGRA data stays BGRA data.
            if (row.format == GL_BGRA) {
                *pixelFormat = GL_BGRA;
            }
        }
    }
    // Checked after the sRGB step, so it applies only while the sized format is still the plain
    // ETC1 name.
    if (*sizedFormat == GL_ETC1_RGB8_OES && !CCConfiguration::sharedConfiguration()->supportsETC1() && CCConfiguration::sharedConfiguration()->supportsETC2()) {
        *sizedFormat = GL_COMPRESSED_RGB8_ETC2;
        *internalFormat = GL_COMPRESSED_RGB8_ETC2;
    }
}

}  // namespace

// Only the low byte is kept: 1 turns the switch on, but 256 stores 0 and turns it off.
void ccPVRSetsRGB(int enabled) { s_bPVRsRGB = static_cast<unsigned char>(enabled & 0xFF); }

int ccPVRGetsRGB() { return s_bPVRsRGB; }

// Starts with a 2D target and no GL texture; m_eFormat holds the engine default until a header is
// parsed.
CCTexturePVR::CCTexturePVR()
    : m_asMipmaps{},
      m_uNumberOfMipmaps(0),
      m_uWidth(0),
      m_uHeight(0),
      m_uName(0),
      m_bHasAlpha(false),
      m_bHasPremultipliedAlpha(false),
      m_bForcePremultipliedAlpha(false),
      m_uTarget(GL_TEXTURE_2D),
      m_bRetainName(false),
      m_eFormat(kCCTexture2DPixelFormat_Default),
      m_pPixelFormatInfo(nullptr) {}

CCTexturePVR::~CCTexturePVR() {
    // The GL name is deleted only when one was made and the texture has not been told to keep it.
    if (m_uName != 0 && !m_bRetainName) {
        ccGLDeleteTexture(m_uName);
    }
}

CCTexturePVR* CCTexturePVR::create(const char* path, unsigned int target) {
    CCTexturePVR* texture = new CCTexturePVR();
    // Two-phase construction: a failed init releases the half-built object and yields null, while
    // a successful one is autoreleased.
    if (!texture->initWithContentsOfFile(path, target)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

CCTexturePVR* CCTexturePVR::createWithData(const unsigned char* data, long length, unsigned int target) {
    CCTexturePVR* texture = new CCTexturePVR();
    if (!texture->initWithData(data, length, target)) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool CCTexturePVR::initWithContentsOfFile(const char* path, unsigned int target) {
    if (path == nullptr) {
        return false;
    }
    std::string lowerCase(path);
    std::transform(lowerCase.begin(), lowerCase.end(), lowerCase.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });

    long length = 0;
    unsigned char* data = nullptr;
    bool inflated = false;
    // The packed forms are chosen by substring, so "ui.pvr.ccz" is inflated whole into memory and
    // is never streamed in strips.
    if (lowerCase.find(".ccz") != std::string::npos) {
        length = ZipUtils::ccInflateCCZFile(path, &data);
        inflated = true;
    } else if (lowerCase.find(".gz") != std::string::npos) {
        length = ZipUtils::ccInflateGZipFile(path, &data);
        inflated = true;
    } else {
        bool loadedInStrips = false;
        // For a plain file the strip loader decides first; a true return means it took the file,
        // and its outcome is final whether or not the upload succeeded.
        if (initInStrips(path, target, &loadedInStrips)) {
            return loadedInStrips;
        }
        unsigned long size = 0;
        data = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", &size);
        length = static_cast<long>(size);
    }

    bool loaded = false;
    // A negative length or a null buffer means the read or inflation failed, and it counts as a
    // failed load without any parsing.
    if (length >= 0 && data != nullptr) {
        loaded = initWithData(data, length, target);
    }
    // The levels are uploaded by now; nothing points into the buffer any more.
    if (inflated) {
        // Inflated buffers are released with free and the getFileData buffer with delete[], each
        // matching how it was allocated.
        std::free(data);
    } else {
        delete[] data;
    }
    return loaded;
}

bool CCTexturePVR::initInStrips(const char* path, unsigned int target, bool* loaded) {
    *loaded = false;
    // Only 2D textures are streamed; any other target falls back to the whole-file path.
    if (target != GL_TEXTURE_2D) {
        return false;
    }
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(files->openFile(files->fullPathForFilename(path), "rb"),
                                                         &std::fclose);
    // Seeking to the end gives the file length without reading the file.
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return false;
    }
    const long size = std::ftell(file.get());
    unsigned char header[kPVRHeaderLength];
    // Files no larger than one strip, short header reads and anything without the version-3 tag
    // fall back, so version-2 files are always read whole.
    if (size <= static_cast<long>(CC_PVR_STRIP_BYTES) || std::fseek(file.get(), 0, SEEK_SET) != 0 ||
        std::fread(header, 1, sizeof header, file.get()) != sizeof header || readLE32(header) != kPVRv3Version) {
        return false;
    }
    // The header alone, against the file's length: the level's place is checked, not read.
    clear();
    m_uTarget = target;
    m_bRetainName = false;
    if (!parseVersion3(header, static_cast<unsigned long>(size))) {
        return true;  // refused, and said why
    }
    // Streaming is used only for a single uncompressed level larger than a strip; compressed files
    // and files with several levels keep the whole-file path.
    const bool inStrips = m_uNumberOfMipmaps == 1 && !m_pPixelFormatInfo->compressed &&
                          m_asMipmaps[0].len > CC_PVR_STRIP_BYTES;
    // Level data begins after the 52-byte header and the metadata, whose length parseVersion3 has
    // already checked against the file size.
    const uint64_t start = kPVRHeaderLength + readLE32(header + 48);
    // The parse computed addresses as if the whole file were in memory, so they point past the
    // header buffer and are cleared before anything can use them.
    for (ccPVRMipmap& mipmap : m_asMipmaps) {
        mipmap.address = nullptr;
    }
    if (!inStrips) {
        // Undoing the parse lets the whole-file load start from a clean state.
        clear();
        return false;
    }
    *loaded = uploadLevelInStrips(file.get(), start);
    return true;
}

// Generates a name, binds it through the state cache, and sets linear magnification with
// clamp-to-edge wrapping; the caller picks the min filter, a mipmapped one only when more levels
// follow.
void CCTexturePVR::createTexture2D(unsigned int minFilter) {
    ccGL().GenTextures(1, &m_uName);
    ccGLBindTexture2D(m_uName);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(minFilter));
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

bool CCTexturePVR::uploadLevelInStrips(std::FILE* file, uint64_t start) {
    // A texture from an earlier load on this object is deleted before a new name is made, so
    // reinitialising does not leak GL names.
    if (m_uName != 0) {
        ccGLDeleteTexture(m_uName);
        m_uName = 0;
    }
    // Alignment 1 because rows are packed with no padding: an RGB888 row of 5 pixels is 15 bytes,
    // which the default 4-byte alignment would misread.
    ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    createTexture2D(GL_LINEAR);

    const ccPVRPixelFormatInfo& row = *m_pPixelFormatInfo;
    unsigned int internalFormat = 0;
    unsigned int sizedFormat = 0;
    unsigned int pixelFormat = 0;
    uploadFormats(row, &internalFormat, &sizedFormat, &pixelFormat);
    // Up to 32 stale errors are drained so that the check after the upload reports only errors
    // this upload raised.
    for (int i = 0; i < 32 && ccGL().GetError() != GL_NO_ERROR; ++i) {
    }

    const int width = static_cast<int>(m_uWidth);
    const int height = static_cast<int>(m_uHeight);
    // Storage for the whole level is allocated once, immutable and sized where supported, or
    // otherwise with a null TexImage2D; the strips then fill it through TexSubImage2D.
    if (CCConfiguration::sharedConfiguration()->supportsTextureStorage()) {
        ccGL().TexStorage2D(GL_TEXTURE_2D, 1, sizedFormat, width, height);
    } else {
        ccGL().TexImage2D(GL_TEXTURE_2D, 0, static_cast<int>(internalFormat), width, height, 0, pixelFormat, row.type,
                          nullptr);
    }
    const bool widen = widensToSRGB8(row);
    // rowBytes is at least 1: the level passed parseVersion3, so the width is nonzero, and every
    // uncompressed row has 8 or more bits per pixel.
    const uint64_t rowBytes = static_cast<uint64_t>(m_uWidth) * row.bpp / 8;
    // As many whole rows as fit in CC_PVR_STRIP_BYTES, never fewer than one, so a row wider than
    // the budget still goes up one row per strip.
    const uint64_t rowsPerStrip = std::max<uint64_t>(1, CC_PVR_STRIP_BYTES / rowBytes);
    // Sized once for a full strip but capped at the level height, so a short image allocates no
    // more than its own bytes.
    std::vector<unsigned char> strip(static_cast<size_t>(std::min<uint64_t>(rowsPerStrip, m_uHeight) * rowBytes));
    std::vector<unsigned char> wide;
    bool read = std::fseek(file, static_cast<long>(start), SEEK_SET) == 0;
    for (uint64_t y = 0; read && y < m_uHeight; y += rowsPerStrip) {
        // The last strip takes what is left: with 100 rows and 30 rows per strip, strips start at
        // 0, 30, 60 and 90, and the last one holds 10 rows.
        const uint64_t rows = std::min<uint64_t>(rowsPerStrip, m_uHeight - y);
        read = std::fread(strip.data(), 1, static_cast<size_t>(rows * rowBytes), file) == rows * rowBytes;
        if (read) {
            // Each strip holds rows * width texels, which are widened separately into three-byte
            // texels when RGB565 goes up as sRGB8.
            if (widen) widenRGB565(strip.data(), static_cast<size_t>(rows * m_uWidth), &wide);
            ccGL().TexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<int>(y), width, static_cast<int>(rows), pixelFormat,
                                 widen ? GL_UNSIGNED_BYTE : row.type, widen ? wide.data() : strip.data());
        }
    }
    // A short read ends the loop early; the partly filled texture keeps its name, and the caller
    // sees a failed load.
    if (!read) {
        CCLog("q2d: TexturePVR: the file could not be read to the end of its level");
        return false;
    }
    const unsigned int error = ccGL().GetError();
    if (error != GL_NO_ERROR) {
        CCLog("q2d: TexturePVR: Error uploading texture level: 0, %dx%d, internalFormat %x, sizedInternalFormat "
              "%x . glError: 0x%04X",
              width, height, internalFormat, sizedFormat, error);
        return false;
    }
    return true;
}

// Resets everything parsed from a header but leaves the GL name, the target and m_eFormat alone;
// the upload routines delete an old name themselves.
void CCTexturePVR::clear() {
    for (ccPVRMipmap& mipmap : m_asMipmaps) {
        mipmap = ccPVRMipmap{nullptr, 0};
    }
    m_uNumberOfMipmaps = 0;
    m_uWidth = 0;
    m_uHeight = 0;
    m_pPixelFormatInfo = nullptr;
    m_bHasAlpha = false;
    m_bHasPremultipliedAlpha = false;
    m_bForcePremultipliedAlpha = false;
}

bool CCTexturePVR::initWithData(const unsigned char* data, long length, unsigned int target) {
    clear();
    m_uTarget = target;
    m_bRetainName = false;
    if (data == nullptr || length < 0) {
        return false;
    }
    const auto size = static_cast<unsigned long>(length);
    // Version 2 files carry their tag at byte 44; anything else is tried as version 3.
    const bool isVersion2 = size >= kPVRHeaderLength && std::memcmp(data + 44, "PVR!", 4) == 0;
    const bool parsed = isVersion2 ? parseVersion2(data, size) : parseVersion3(data, size);
    const bool uploaded = parsed && uploadLevels();
    // The level addresses point into the caller's buffer, which may be freed right after this
    // returns, so they are cleared whether or not the upload worked.
    for (ccPVRMipmap& mipmap : m_asMipmaps) {
        mipmap.address = nullptr;
    }
    return uploaded;
}

bool CCTexturePVR::parseVersion2(const unsigned char* data, unsigned long length) {
    if (length < kPVRHeaderLength || std::memcmp(data + 44, "PVR!", 4) != 0) {
        return false;
    }
    // Version-2 header: height at byte 4, width at 8, flags at 16 with the format code in their
    // low byte, level data length at 20, and alpha mask at 40.
    const uint32_t height = readLE32(data + 4);
    const uint32_t width = readLE32(data + 8);
    const uint32_t flags = readLE32(data + 16);
    const uint32_t dataLength = readLE32(data + 20);
    const uint32_t alphaMask = readLE32(data + 40);

    CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
    if ((flags & 0x10000) != 0) {
        CCLog("q2d: WARNING: Image is flipped. Regenerate it using PVRTexTool");
    }
    // Without NPOT support both sides must be powers of two: 256x128 passes, while 250x128 is
    // refused.
    if (!configuration->supportsNPOT() && (!isPowerOfTwo(width) || !isPowerOfTwo(height))) {
        CCLog("q2d: ERROR: Loading an NPOT texture (%dx%d) but is not supported on this device", static_cast<int>(width),
              static_cast<int>(height));
        return false;
    }

    const uint32_t formatCode = flags & 0xFF;
    // With PVRTC unsupported the last two entries are never searched, so such files fail as
    // unsupported formats.
    const int searched = configuration->supportsPVRTC() ? static_cast<int>(std::size(kV2Formats)) : kV2FormatsWithoutPVRTC;
    const V2Format* found = nullptr;
    for (int i = 0; i < searched; ++i) {
        if (kV2Formats[i].code == formatCode) {
            found = &kV2Formats[i];
            break;
        }
    }
    if (found == nullptr) {
        CCLog("q2d: WARNING: Unsupported PVR Pixel Format: 0x%2x. Re-encode it with a OpenGL pixel format variant",
              formatCode);
        return false;
    }

    m_pPixelFormatInfo = &kPixelFormatInfo[found->row];
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    m_uWidth = width;
    m_uHeight = height;
    m_bHasAlpha = alphaMask != 0;

    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        CCLog("q2d: TexturePVR: refusing a texture of %ux%u", width, height);
        return false;
    }
    // length is at least the header size here, so the subtraction cannot wrap; the declared level
    // bytes must fit in what follows the header.
    if (dataLength > length - kPVRHeaderLength) {
        CCLog("q2d: TexturePVR: the file is truncated: %u bytes of levels declared, %lu present", dataLength,
              length - kPVRHeaderLength);
        return false;
    }
    if (found->code == 0x1A && !CCConfiguration::sharedConfiguration()->supportsBGRA8888()) {
        CCLog("q2d: TexturePVR. BGRA8888 not supported on this device");
        return false;
    }

    uint64_t offset = 0;
    uint64_t levelWidth = width;
    uint64_t levelHeight = height;
    const uint64_t bpp = m_pPixelFormatInfo->bpp;
    // Levels are cut from the data until the declared length is used up, with each side halved per
    // level down to 1. Every level takes at least one byte, so the loop always ends.
    while (offset < dataLength) {
        uint64_t blockSize;
        uint64_t widthBlocks;
        uint64_t heightBlocks;
        uint64_t minimumBlocks = 1;
        // Per kV2Formats, 0x18 is PVRTC at 2 bpp in 8x4 blocks and 0x19 is PVRTC at 4 bpp in 4x4
        // blocks, each with at least 2 blocks per side. A 64x64 level at 4 bpp is 16*(16*4/8)*16 =
        // 2048 bytes, and a 4x4 one is raised to 2*8*2 = 32.
        if (found->code == 0x18) {
            blockSize = 8 * 4;
            widthBlocks = levelWidth / 8;
            heightBlocks = levelHeight / 4;
            minimumBlocks = 2;
        } else if (found->code == 0x19) {
            blockSize = 4 * 4;
            widthBlocks = levelWidth / 4;
            heightBlocks = levelHeight / 4;
            minimumBlocks = 2;
        } else {
            // Single pixels: a level smaller than 2 pixels holds just those pixels.
            blockSize = 1;
            widthBlocks = levelWidth;
            heightBlocks = levelHeight;
        }
        widthBlocks = std::max(widthBlocks, minimumBlocks);
        heightBlocks = std::max(heightBlocks, minimumBlocks);
        // Computed in 64 bits; since sides are at most 65536, the largest level, 65536x65536 at 32
        // bpp, is 2^34 bytes.
        const uint64_t levelSize = heightBlocks * (blockSize * bpp / 8) * widthBlocks;
        // Checked before writing so the fixed-size level array is never indexed past its end; the
        // count is reset so that no partial table survives a refusal.
        if (m_uNumberOfMipmaps == CC_PVRMIPMAP_MAX) {
            CCLog("q2d: TexturePVR: more than %u mipmap levels", CC_PVRMIPMAP_MAX);
            m_uNumberOfMipmaps = 0;
            return false;
        }
        // offset never exceeds dataLength, so the remaining byte count cannot wrap.
        if (levelSize > dataLength - offset) {
            CCLog("q2d: TexturePVR: mipmap level %u is truncated (%llu bytes needed, %llu present)", m_uNumberOfMipmaps,
                  static_cast<unsigned long long>(levelSize), static_cast<unsigned long long>(dataLength - offset));
            m_uNumberOfMipmaps = 0;
            return false;
        }
        m_asMipmaps[m_uNumberOfMipmaps].address = data + kPVRHeaderLength + offset;
        m_asMipmaps[m_uNumberOfMipmaps].len = static_cast<unsigned int>(levelSize);
        ++m_uNumberOfMipmaps;
        offset += levelSize;
        levelWidth = std::max<uint64_t>(levelWidth >> 1, 1);
        levelHeight = std::max<uint64_t>(levelHeight >> 1, 1);
    }
    return true;
}

bool CCTexturePVR::parseVersion3(const unsigned char* data, unsigned long length) {
    if (length < kPVRHeaderLength) {
        return false;
    }
    if (readLE32(data) != kPVRv3Version) {
        CCLog("q2d: WARNING: pvr file version mismatch");
        return false;
    }
    // Version-3 header: flags at byte 4, the 64-bit pixel format at 8 and 12, height at 24, width
    // at 28, level count at 44 and metadata length at 48.
    const uint32_t flags = readLE32(data + 4);
    const uint32_t formatLow = readLE32(data + 8);
    const uint32_t formatHigh = readLE32(data + 12);
    const V3Format* found = findV3Format(formatLow, formatHigh);
    if (found == nullptr) {
        CCLog("q2d: WARNING: unsupported pvr pixelformat: %lx", static_cast<unsigned long>(formatLow));
        return false;
    }
    m_pPixelFormatInfo = &kPixelFormatInfo[found->row];
    m_eFormat = m_pPixelFormatInfo->ccPixelFormat;
    m_bHasAlpha = m_pPixelFormatInfo->alpha;
    // Version-3 textures always ask for forced premultiplication, while flag bit 0x02 records
    // whether the data is already premultiplied.
    m_bForcePremultipliedAlpha = true;
    m_bHasPremultipliedAlpha = (flags & 0x02) != 0;

    const uint32_t height = readLE32(data + 24);
    const uint32_t width = readLE32(data + 28);
    const uint32_t levels = readLE32(data + 44);
    const uint32_t metadataLength = readLE32(data + 48);
    m_uWidth = width;
    m_uHeight = height;

    // Refused before the loop, so the level index can address the fixed-size array directly.
    if (levels > CC_PVRMIPMAP_MAX) {
        CCLog("q2d: TexturePVR: %u mipmap levels declared, at most %u are read", levels, CC_PVRMIPMAP_MAX);
        return false;
    }
    // A file declaring no levels skips the size check and parses successfully, with nothing to
    // upload.
    if (levels > 0 && (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)) {
        CCLog("q2d: TexturePVR: refusing a texture of %ux%u", width, height);
        return false;
    }
    if (metadataLength > length - kPVRHeaderLength) {
        CCLog("q2d: TexturePVR: the file is truncated: %u bytes of metadata declared, %lu present", metadataLength,
              length - kPVRHeaderLength);
        return false;
    }

    const uint64_t start = kPVRHeaderLength + metadataLength;
    // Cannot wrap, because the metadata check above guarantees start <= length.
    const uint64_t available = length - start;
    const uint64_t bpp = m_pPixelFormatInfo->bpp;
    uint64_t offset = 0;
    uint64_t levelWidth = width;
    uint64_t levelHeight = height;
    for (uint32_t level = 0; level < levels; ++level) {
        uint64_t blockSize;
        uint64_t widthBlocks;
        uint64_t heightBlocks;
        uint64_t minimumBlocks = 1;
        switch (found->row) {
            case kRowPVRTC2RGB:
            case kRowPVRTC2RGBA:
                blockSize = 8 * 4;
                widthBlocks = levelWidth / 8;
                heightBlocks = levelHeight / 4;
                minimumBlocks = 2;
                break;
            case kRowPVRTC4RGB:
            case kRowPVRTC4RGBA:
                blockSize = 4 * 4;
                widthBlocks = levelWidth / 4;
                heightBlocks = levelHeight / 4;
                minimumBlocks = 2;
                break;
            // ETC1 counts only whole 4x4 blocks of 16*4/8 = 8 bytes, so a 6-pixel side is 1 block
            // and a 2-pixel side is raised to 1.
            case kRowETC1:
                blockSize = 4 * 4;
                widthBlocks = levelWidth / 4;
                heightBlocks = levelHeight / 4;
                break;
            // DXT1 rounds partial blocks up: a 10x10 level is 3x3 blocks of 8 bytes, 72 bytes in
            // all.
            case kRowDXT1:
                blockSize = 4 * 4;
                widthBlocks = (levelWidth + 3) / 4;
                heightBlocks = (levelHeight + 3) / 4;
                break;
            case kRowBGRA8888:
                // The BGRA8888 support check runs inside the loop and refuses on the first level;
                // a file with zero levels is accepted without it.
                if (!CCConfiguration::sharedConfiguration()->supportsBGRA8888()) {
                    CCLog("q2d: TexturePVR. BGRA8888 not supported on this device");
                    return false;
                }
                [[fallthrough]];
            default:
                blockSize = 1;
                widthBlocks = levelWidth;
                heightBlocks = levelHeight;
                break;
        }
        widthBlocks = std::max(widthBlocks, minimumBlocks);
        heightBlocks = std::max(heightBlocks, minimumBlocks);
        const uint64_t levelSize = heightBlocks * (blockSize * bpp / 8) * widthBlocks;
        if (levelSize > available - offset) {
            CCLog("q2d: TexturePVR: mipmap level %u is truncated (%llu bytes needed, %llu present)", level,
                  static_cast<unsigned long long>(levelSize), static_cast<unsigned long long>(available - offset));
            m_uNumberOfMipmaps = 0;
            return false;
        }
        m_asMipmaps[level].address = data + start + offset;
        m_asMipmaps[level].len = static_cast<unsigned int>(levelSize);
        m_uNumberOfMipmaps = level + 1;
        offset += levelSize;
        levelWidth = std::max<uint64_t>(levelWidth >> 1, 1);
        levelHeight = std::max<uint64_t>(levelHeight >> 1, 1);
    }
    return true;
}

bool CCTexturePVR::uploadLevels() {
    // A parse that produced no levels succeeds without creating any GL texture.
    if (m_uNumberOfMipmaps == 0) {
        return true;
    }
    if (m_uName != 0) {
        ccGLDeleteTexture(m_uName);
        m_uName = 0;
    }
    ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 1);

    const bool is2D = m_uTarget == GL_TEXTURE_2D;
    // Only 2D targets get a new name here, with linear filtering for one level and
    // LINEAR_MIPMAP_NEAREST for several. For other targets nothing is generated or bound, and the
    // levels go to whatever is bound to m_uTarget.
    if (is2D) createTexture2D(m_uNumberOfMipmaps == 1 ? GL_LINEAR : GL_LINEAR_MIPMAP_NEAREST);

    const ccPVRPixelFormatInfo& row = *m_pPixelFormatInfo;
    unsigned int internalFormat = 0;
    unsigned int sizedFormat = 0;
    unsigned int pixelFormat = 0;
    uploadFormats(row, &internalFormat, &sizedFormat, &pixelFormat);
    const bool widen = widensToSRGB8(row);
    const unsigned int pixelType = widen ? GL_UNSIGNED_BYTE : row.type;
    const bool compressed = row.compressed;
    std::vector<unsigned char> wide;

    // An error left by earlier code must not count against this upload.
    for (int i = 0; i < 32 && ccGL().GetError() != GL_NO_ERROR; ++i) {
    }

    // Immutable storage for every level at once is used only on the 2D path; each level is then
    // filled with a sub-image upload rather than being respecified.
    const bool useStorage = is2D && CCConfiguration::sharedConfiguration()->supportsTextureStorage();
    unsigned int width = m_uWidth;
    unsigned int height = m_uHeight;
    if (useStorage) {
        ccGL().TexStorage2D(GL_TEXTURE_2D, static_cast<int>(m_uNumberOfMipmaps), sizedFormat, static_cast<int>(width),
                            static_cast<int>(height));
    }
    for (unsigned int level = 0; level < m_uNumberOfMipmaps; ++level) {
        const ccPVRMipmap& mipmap = m_asMipmaps[level];
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        const int len = static_cast<int>(mipmap.len);
        const unsigned char* texels = mipmap.address;
        // Widening applies only to uncompressed RGB565 under the sRGB switch; compressed levels
        // always upload mipmap.address unchanged.
        if (widen) {
            widenRGB565(mipmap.address, static_cast<size_t>(width) * height, &wide);
            texels = wide.data();
        }
        if (useStorage) {
            if (compressed) {
                ccGL().CompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<int>(level), 0, 0, w, h, sizedFormat, len,
                                               mipmap.address);
            } else {
                ccGL().TexSubImage2D(GL_TEXTURE_2D, static_cast<int>(level), 0, 0, w, h, pixelFormat, pixelType,
                                     texels);
            }
        } else if (compressed) {
            ccGL().CompressedTexImage2D(m_uTarget, static_cast<int>(level), sizedFormat, w, h, 0, len, mipmap.address);
        } else {
            ccGL().TexImage2D(m_uTarget, static_cast<int>(level), static_cast<int>(internalFormat), w, h, 0, pixelFormat,
                              pixelType, texels);
        }

        // Levels past the base are expected to be square and a power of two; other shapes only log
        // a warning, and the upload continues.
        if (level > 0 && (width != height || !isPowerOfTwo(width))) {
            CCLog("q2d: TexturePVR. WARNING. Mipmap level %u is not squared. Texture won't render correctly. "
                  "width=%u != height=%u",
                  level, width, height);
        }

        // The first failing level aborts the load, leaving the earlier levels uploaded and the
        // name kept.
        const unsigned int error = ccGL().GetError();
        if (error != GL_NO_ERROR) {
            CCLog("q2d: TexturePVR: Error uploading texture level: %u, %dx%d, internalFormat %x, sizedInternalFormat "
                  "%x . glError: 0x%04X",
                  level, w, h, internalFormat, sizedFormat, error);
            return false;
        }
        // Each level halves both sides, never below 1: 256x64 gives 128x32, 64x16, and so on to
        // 4x1, 2x1 and 1x1.
        width = std::max(width >> 1, 1u);
        height = std::max(height >> 1, 1u);
    }
    return true;
}

bool CCTexturePVR::readHeaderInfo(const char* path, ccPVRHeaderInfo* info) {
    if (path == nullptr || info == nullptr) {
        return false;
    }
    unsigned char header[kPVRHeaderLength];
    // Only the 52 header bytes are read, not the whole file.
    const unsigned long read = CCFileUtils::sharedFileUtils()->getFileData(path, "rb", header, kPVRHeaderLength);
    if (read < kPVRHeaderLength) {
        CCLog("q2d: WARNING: pvr file header read failed");
        return false;
    }
    // Only version-3 headers are described, so version-2 files fail here.
    if (readLE32(header) != kPVRv3Version) {
        CCLog("q2d: WARNING: pvr file version mismatch");
        return false;
    }
    const uint32_t formatLow = readLE32(header + 8);
    const uint32_t formatHigh = readLE32(header + 12);
    const V3Format* found = findV3Format(formatLow, formatHigh);
    if (found == nullptr) {
        CCLog("PVRTexture: Couldn't find pixel format %llu",
              static_cast<unsigned long long>((static_cast<uint64_t>(formatHigh) << 32) | formatLow));
        return false;
    }
    unsigned int internalFormat = 0;
    unsigned int sizedFormat = 0;
    unsigned int pixelFormat = 0;
    // The reported formats are those an upload would choose now, including the sRGB switch and the
    // ETC2 fallback.
    uploadFormats(kPixelFormatInfo[found->row], &internalFormat, &sizedFormat, &pixelFormat);
    // The level count and sides are copied as stored, without the range checks the parser applies.
    info->numberOfMipmaps = readLE32(header + 44);
    info->internalFormat = internalFormat;
    info->sizedInternalFormat = sizedFormat;
    info->height = readLE32(header + 24);
    info->width = readLE32(header + 28);
    return true;
}

CCTextureETC::CCTextureETC() : m_uName(0), m_uWidth(0), m_uHeight(0) {}

bool CCTextureETC::initWithFile(const char* file) { return false; }

}  // namespace q2d
