/*
 * Creates and manages one GL 2D texture name. It can upload raw pixels in a format described by
 * kPixelFormats, convert a CCImage's 8-bit pixels (from a picture or rendered text) to the chosen
 * format first, or take over a name that the PVR or ETC loaders already filled. initWithData is
 * the common upload path: it chooses the unpack alignment, allocates immutable storage when the
 * driver supports it, checks for GL errors, and records the size and maximum texture coordinates
 * that drawing uses. File-level statics shared by all textures hold the format for images with
 * alpha, whether PVR data counts as premultiplied, and a mipmap-generation counter.
 */
#include "engine/rendering/CCTexture2D.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/base/CCConfiguration.h"
#include "engine/base/CCString.h"
#include "engine/nodes/CCDirector.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCGLProgram.h"
#include "engine/rendering/CCImage.h"
#include "engine/rendering/CCShaderCache.h"
#include "engine/rendering/CCTexturePVR.h"
#include "engine/rendering/ccGLApi.h"
#include "engine/rendering/ccGLStateCache.h"
#include "engine/rendering/ccMipmaps.h"

namespace q2d {

namespace {

// One row per pixel format, indexed by the format's enum value, so the table order must follow the
// enum.
struct PixelFormatRow {
    const char* name;
    // bitsPerPixel is the size in the uploaded data and bitsInVRAM what a pixel is counted as in
    // video memory; RGB888, for example, uploads 24 bits but counts 32.
    unsigned int bitsPerPixel;
    unsigned int bitsInVRAM;
    // internalFormat goes to TexImage2D and sizedInternalFormat to TexStorage2D, which accepts
    // only sized formats.
    unsigned int internalFormat;
    unsigned int sizedInternalFormat;
    unsigned int format;
    unsigned int type;
    // Marks formats that initWithData refuses as raw uploads.
    bool compressed;
};

const PixelFormatRow kPixelFormats[kCCTexture2DPixelFormatCount] = {
    {"RGBA8888", 32, 32, GL_RGBA, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {"RGB888", 24, 32, GL_RGB, GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, false},
    {"RGB565", 16, 16, GL_RGB, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false},
    {"A8", 8, 8, GL_ALPHA, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE, false},
    {"I8", 8, 8, GL_LUMINANCE, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE, false},
    {"AI88", 16, 16, GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false},
    {"RGBA4444", 16, 16, GL_RGBA, GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false},
    {"RGB5A1", 16, 16, GL_RGBA, GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, false},
    {"PVRTC4", 4, 4, GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"PVRTC2", 2, 2, GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"ETC1", 4, 4, GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"DXT1_RGB", 4, 4, GL_RGBA, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, true},
    {"RGB16f", 48, 64, GL_RGB16F, GL_RGB16F, GL_RGB, GL_HALF_FLOAT, false},
    {"RGBA16f", 64, 64, GL_RGBA16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false},
    {"R11F_G11F_B10F", 32, 32, GL_R11F_G11F_B10F, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, false},
    {"RGB9_E5", 32, 32, GL_RGB9_E5, GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, false},
    {"sRGBA8888", 32, 32, GL_SRGB8_ALPHA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, false},
    {"sRGB888", 24, 32, GL_SRGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, false},
    {"R8", 8, 8, GL_R8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, false},
};

// Guards every table lookup: values outside 0 to kCCTexture2DPixelFormatCount - 1 would index past
// kPixelFormats.
bool isKnownFormat(CCTexture2DPixelFormat format) {
    return static_cast<int>(format) >= 0 && static_cast<int>(format) < kCCTexture2DPixelFormatCount;
}

// Format chosen for images that have alpha; set through setDefaultAlphaPixelFormat.
CCTexture2DPixelFormat s_defaultAlphaPixelFormat = kCCTexture2DPixelFormat_Default;
bool s_PVRHaveAlphaPremultiplied = false;
// Mipmaps are on while this count is above zero, so enables and disables can nest.
int s_mipmapGenerationCount = 0;

// Drains errors left by earlier calls, so the GetError after an upload reports only that upload.
void clearGLErrors() {
    // Bounded: a driver in a bad state could report errors for ever.
    for (int i = 0; i < 32 && ccGL().GetError() != GL_NO_ERROR; ++i) {
    }
}

// Counts levels down to 1 x 1 along the larger side; 300 x 200 halves 300 to 150, 75, 37, 18, 9,
// 4, 2 and 1, giving 9 levels.
unsigned int mipmapLevelsFor(unsigned int width, unsigned int height) {
    unsigned int largest = width > height ? width : height;
    unsigned int levels = 1;
    while (largest > 1) {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

}  // namespace

CCTexture2D::CCTexture2D()
    : m_ePixelFormat(kCCTexture2DPixelFormat_Default),
      m_uPixelsWide(0),
      m_uPixelsHigh(0),
      m_uName(0),
      m_fMaxS(0.0f),
      m_fMaxT(0.0f),
      m_bHasPremultipliedAlpha(false),
      m_bHasMipmaps(false),
      m_pShaderProgram(nullptr) {}

// Releases the program reference taken in setShaderProgram before deleting the GL name.
CCTexture2D::~CCTexture2D() {
    if (m_pShaderProgram != nullptr) {
        m_pShaderProgram->release();
    }
    releaseName();
}

// Zero means no texture, so calling this twice or before any init does nothing.
void CCTexture2D::releaseName() {
    if (m_uName != 0) {
        ccGLDeleteTexture(m_uName);
        m_uName = 0;
    }
}

// Converts pixels to points; with a scale factor of 2, 200 x 100 pixels of content gives 100 x 50.
// With no director the scale is 1.
CCSize CCTexture2D::getContentSize() {
    const float scale = CCDirector::sharedDirectorExists() ? CCDirector::sharedDirector()->getContentScaleFactor() : 1.0f;
    return CCSize(m_tContentSize.width / scale, m_tContentSize.height / scale);
}

// Retains the new program before releasing the old one, so passing in the current program does not
// free it.
void CCTexture2D::setShaderProgram(CCGLProgram* shaderProgram) {
    if (shaderProgram != nullptr) {
        shaderProgram->retain();
    }
    if (m_pShaderProgram != nullptr) {
        m_pShaderProgram->release();
    }
    m_pShaderProgram = shaderProgram;
}

void CCTexture2D::releaseData(void* data) { std::free(data); }

// Replaces any earlier texture. Null data still allocates the texture with undefined contents. On
// a GL error the new name is deleted and false returned; the size fields are only written after
// success.
bool CCTexture2D::initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                               unsigned int pixelsHigh, const CCSize& contentSize) {
    // Compressed formats are refused here; such textures come only through the PVR and ETC
    // loaders.
    if (!isKnownFormat(pixelFormat) || kPixelFormats[pixelFormat].compressed) {
        CCLog("q2d: CCTexture2D: pixel format %d cannot be uploaded as raw data", static_cast<int>(pixelFormat));
        return false;
    }
    // Starting over: the earlier texture goes.
    releaseName();

    const PixelFormatRow& row = kPixelFormats[pixelFormat];
    // Picks the largest unpack alignment that divides the row length, so GL does not expect
    // padding the data lacks: RGBA8888 at width 2 gives 8 bytes and alignment 8, at width 3 gives
    // 12 and alignment 4, while RGB888 at width 5 gives 15 and alignment 1.
    const uint64_t bytesPerRow = static_cast<uint64_t>(row.bitsPerPixel) * pixelsWide / 8;
    if (bytesPerRow % 8 == 0) {
        ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 8);
    } else if (bytesPerRow % 4 == 0) {
        ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    } else if (bytesPerRow % 2 == 0) {
        ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 2);
    } else {
        ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }

    ccGL().GenTextures(1, &m_uName);
    ccGLBindTexture2D(m_uName);

    // Read once at creation: turning mipmaps on or off later does not change textures that already
    // exist.
    const bool mipmaps = s_mipmapGenerationCount > 0;
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    unsigned int internalFormat = 0;
    unsigned int sizedInternalFormat = 0;
    unsigned int format = 0;
    unsigned int type = 0;
    getPixelFormatDetails(pixelFormat, &internalFormat, &sizedInternalFormat, &format, &type);
    clearGLErrors();

    const int width = static_cast<int>(pixelsWide);
    const int height = static_cast<int>(pixelsHigh);
    // Immutable storage is allocated with every level at once and then filled with TexSubImage2D;
    // otherwise TexImage2D allocates and fills level 0 with the unsized internal format.
    if (CCConfiguration::sharedConfiguration()->supportsTextureStorage()) {
        // With mipmaps, the full chain is reserved up front, for example 9 levels for 300 x 200,
        // so later level uploads have storage to fill.
        const int levels = mipmaps ? static_cast<int>(mipmapLevelsFor(pixelsWide, pixelsHigh)) : 1;
        ccGL().TexStorage2D(GL_TEXTURE_2D, levels, sizedInternalFormat, width, height);
        // Without pixels the storage stays undefined (render targets).
        if (data != nullptr) {
            ccGL().TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, type, data);
        }
    } else {
        ccGL().TexImage2D(GL_TEXTURE_2D, 0, static_cast<int>(internalFormat), width, height, 0, format, type, data);
    }

    // One check covers both paths, since the error state was cleared just before them.
    const unsigned int error = ccGL().GetError();
    if (error != GL_NO_ERROR) {
        CCLog("Error creating texture. Texture ccFormat %d, sizedInternalFormat %x, %d width, %d height",
              static_cast<int>(pixelFormat), sizedInternalFormat, width, height);
        releaseName();
        clearGLErrors();
        return false;
    }

    m_tContentSize = contentSize;
    m_uPixelsWide = pixelsWide;
    m_uPixelsHigh = pixelsHigh;
    m_ePixelFormat = pixelFormat;
    // The part of the texture the content fills; content of 100 x 60 in a 128 x 64 texture gives
    // 0.78125 and 0.9375. Zero dimensions give 0 instead of dividing by zero.
    m_fMaxS = pixelsWide > 0 ? contentSize.width / static_cast<float>(pixelsWide) : 0.0f;
    m_fMaxT = pixelsHigh > 0 ? contentSize.height / static_cast<float>(pixelsHigh) : 0.0f;
    // Reset on every init; the mipmap step below and initPremultipliedATextureWithImage set them
    // again where they apply.
    m_bHasPremultipliedAlpha = false;
    m_bHasMipmaps = false;

    if (mipmaps) {
        // RGBA8888 pixels have their levels built on the CPU; any other format, or no pixels,
        // falls back to GL's own GenerateMipmap.
        if (pixelFormat == kCCTexture2DPixelFormat_RGBA8888 && data != nullptr) {
            uploadMipmapLevelsRGBA8(static_cast<const unsigned char*>(data));
        } else {
            generateMipmap();
        }
    }

    // If there is no shader cache the texture gets no program, and drawQuad then leaves the
    // current program in use.
    CCShaderCache* shaders = CCShaderCache::sharedShaderCache();
    setShaderProgram(shaders != nullptr ? shaders->programForKey(kCCShader_PositionTexture) : nullptr);
    return true;
}

// Rejects images larger than the driver's maximum texture size in either direction before any GL
// work.
bool CCTexture2D::initWithImage(CCImage* uiImage) {
    if (uiImage == nullptr) {
        CCLog("q2d: CCTexture2D. Can't create Texture. UIImage is nil");
        return false;
    }
    const unsigned int imageWidth = uiImage->getWidth();
    const unsigned int imageHeight = uiImage->getHeight();
    // 0 until the driver has been asked: no limit known yet.
    const int maxTextureSize = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
    if (maxTextureSize > 0 && (imageWidth > static_cast<unsigned int>(maxTextureSize) ||
                               imageHeight > static_cast<unsigned int>(maxTextureSize))) {
        CCLog("q2d: WARNING: Image (%u x %u) is bigger than the supported %u x %u", imageWidth, imageHeight,
              static_cast<unsigned int>(maxTextureSize), static_cast<unsigned int>(maxTextureSize));
        return false;
    }
    return initPremultipliedATextureWithImage(uiImage, imageWidth, imageHeight);
}

// Expects the image's bytes to be 4 per pixel when it has alpha and 3 per pixel otherwise; every
// conversion below indexes them that way.
bool CCTexture2D::initPremultipliedATextureWithImage(CCImage* image, unsigned int width, unsigned int height) {
    const unsigned char* pixels = image->getData();
    if (pixels == nullptr || width == 0 || height == 0) {
        CCLog("q2d: CCTexture2D. Can't create Texture. The image holds no pixels");
        return false;
    }
    const bool hasAlpha = image->hasAlpha();
    const size_t pixelCount = static_cast<size_t>(width) * height;

    // Images with alpha take the configurable default; opaque images take RGB888 at 8 or more bits
    // per component, otherwise RGB565.
    CCTexture2DPixelFormat pixelFormat;
    if (hasAlpha) {
        pixelFormat = s_defaultAlphaPixelFormat;
    } else if (image->getBitsPerComponent() >= 8) {
        pixelFormat = kCCTexture2DPixelFormat_RGB888;
    } else {
        pixelFormat = kCCTexture2DPixelFormat_RGB565;
    }

    std::vector<uint16_t> words;
    std::vector<unsigned char> bytes;
    const void* upload = pixels;
    switch (pixelFormat) {
        // Packs 5 bits red, 6 green and 5 blue; (255, 128, 0) becomes 31 << 11 | 32 << 5 | 0,
        // which is 0xFC00.
        case kCCTexture2DPixelFormat_RGB565: {
            const size_t stride = hasAlpha ? 4 : 3;
            words.resize(pixelCount);
            for (size_t i = 0; i < pixelCount; ++i) {
                const unsigned char* p = pixels + i * stride;
                words[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[2] >> 3));
            }
            upload = words.data();
            break;
        }
        // Keeps the top 4 bits of each channel; (255, 128, 0, 255) becomes 0xF80F.
        case kCCTexture2DPixelFormat_RGBA4444:
            words.resize(pixelCount);
            for (size_t i = 0; i < pixelCount; ++i) {
                const unsigned char* p = pixels + i * 4;
                words[i] = static_cast<uint16_t>(((p[0] >> 4) << 12) | ((p[1] >> 4) << 8) | ((p[2] >> 4) << 4) |
                                                 (p[3] >> 4));
            }
            upload = words.data();
            break;
        // Keeps 5 bits per colour, and alpha becomes 1 only when it is 128 or more.
        case kCCTexture2DPixelFormat_RGB5A1:
            words.resize(pixelCount);
            for (size_t i = 0; i < pixelCount; ++i) {
                const unsigned char* p = pixels + i * 4;
                words[i] = static_cast<uint16_t>(((p[0] >> 3) << 11) | ((p[1] >> 3) << 6) | ((p[2] >> 3) << 1) |
                                                 (p[3] >> 7));
            }
            upload = words.data();
            break;
        // Keeps only the alpha byte of each 4-byte pixel.
        case kCCTexture2DPixelFormat_A8:
            bytes.resize(pixelCount);
            for (size_t i = 0; i < pixelCount; ++i) {
                bytes[i] = pixels[i * 4 + 3];
            }
            upload = bytes.data();
            break;
        // Pixels with alpha are repacked to 3 bytes by dropping alpha; opaque pixels already are 3
        // bytes and go up unchanged.
        case kCCTexture2DPixelFormat_RGB888:
        case kCCTexture2DPixelFormat_sRGB888:
            if (hasAlpha) {
                bytes.resize(pixelCount * 3);
                for (size_t i = 0; i < pixelCount; ++i) {
                    bytes[i * 3] = pixels[i * 4];
                    bytes[i * 3 + 1] = pixels[i * 4 + 1];
                    bytes[i * 3 + 2] = pixels[i * 4 + 2];
                }
                upload = bytes.data();
            }
            break;
        // The image's RGBA bytes are uploaded as they are.
        case kCCTexture2DPixelFormat_RGBA8888:
        case kCCTexture2DPixelFormat_sRGBA8888:
            break;
        default:
            // The image's 8-bit RGBA has no conversion to this format; uploading it as if it had
            // would read past the pixels (float formats) or show garbage.
            CCLog("q2d: CCTexture2D: images cannot be converted to %s; using RGBA8888", stringForFormat(pixelFormat));
            pixelFormat = kCCTexture2DPixelFormat_RGBA8888;
            break;
    }

    // The content size equals the pixel size here, so the maximum texture coordinates come out as
    // 1.
    const bool made = initWithData(upload, pixelFormat, width, height,
                                   CCSize(static_cast<float>(image->getWidth()), static_cast<float>(image->getHeight())));
    // Set after initWithData because that call resets the flag to false.
    m_bHasPremultipliedAlpha = image->isPremultipliedAlpha();
    return made;
}

bool CCTexture2D::initWithString(const char* text, ccFontDefinition* textDefinition) { return false; }

bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize) {
    return initWithString(text, fontName, fontSize, CCSize(0.0f, 0.0f), kCCTextAlignmentCenter,
                          kCCVerticalTextAlignmentTop);
}

// The alignment value puts the vertical code in the high nibble and the horizontal one in the low
// nibble; centre with top gives 0x10 | 0x3 = 0x13. Any unlisted horizontal value takes 0x2, while
// an unlisted vertical value makes the call fail.
bool CCTexture2D::initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                                 CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment) {
    unsigned int horizontal;
    switch (hAlignment) {
        case kCCTextAlignmentLeft:
            horizontal = 0x1;
            break;
        case kCCTextAlignmentCenter:
            horizontal = 0x3;
            break;
        default:
            horizontal = 0x2;
            break;
    }
    unsigned int vertical;
    switch (vAlignment) {
        case kCCVerticalTextAlignmentTop:
            vertical = 0x10;
            break;
        case kCCVerticalTextAlignmentCenter:
            vertical = 0x30;
            break;
        case kCCVerticalTextAlignmentBottom:
            vertical = 0x20;
            break;
        default:
            return false;
    }
    const auto align = static_cast<CCImage::ETextAlign>(vertical | horizontal);

    // The image is needed only until its pixels are uploaded, so it is released on every path.
    CCImage* image = new CCImage();
    bool made = image->initWithString(text, static_cast<int>(dimensions.width), static_cast<int>(dimensions.height),
                                      align, fontName, static_cast<int>(fontSize));
    if (made) {
        const unsigned int width = image->getWidth();
        const unsigned int height = image->getHeight();
        // Text rendered larger than the driver allows is refused, just as initWithImage refuses
        // large images.
        const int maxTextureSize = CCConfiguration::sharedConfiguration()->getMaxTextureSize();
        if (maxTextureSize > 0 &&
            (width > static_cast<unsigned int>(maxTextureSize) || height > static_cast<unsigned int>(maxTextureSize))) {
            CCLog("q2d: WARNING: Image (%u x %u) is bigger than the supported %u x %u", width, height,
                  static_cast<unsigned int>(maxTextureSize), static_cast<unsigned int>(maxTextureSize));
            made = false;
        } else {
            made = initPremultipliedATextureWithImage(image, width, height);
        }
    }
    image->release();
    return made;
}

bool CCTexture2D::initWithPVRFile(const char* file) {
    CCTexturePVR* pvr = new CCTexturePVR();
    // A file with no level would leave no texture behind a texture that says it was made.
    if (file == nullptr || !pvr->initWithContentsOfFile(file, GL_TEXTURE_2D) || pvr->getName() == 0) {
        CCLog("q2d: Couldn't load PVR image %s", file != nullptr ? file : "(null)");
        pvr->release();
        return false;
    }
    return adoptPVR(pvr);
}

bool CCTexture2D::initWithPVRData(const unsigned char* data, long length) {
    CCTexturePVR* pvr = new CCTexturePVR();
    if (data == nullptr || !pvr->initWithData(data, length, GL_TEXTURE_2D) || pvr->getName() == 0) {
        CCLog("q2d: Couldn't load PVR image from %ld bytes", length);
        pvr->release();
        return false;
    }
    return adoptPVR(pvr);
}

// Takes over the GL name the PVR loader filled; the texture coordinates run over the whole
// texture, because content and texture size are the same.
bool CCTexture2D::adoptPVR(CCTexturePVR* pvr) {
    releaseName();
    // The name must be taken over before pvr is released; from here on, releaseName deletes it.
    pvr->setRetainName(true);
    m_uName = pvr->getName();
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = pvr->getWidth();
    m_uPixelsHigh = pvr->getHeight();
    m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    m_bHasPremultipliedAlpha = s_PVRHaveAlphaPremultiplied;
    m_ePixelFormat = pvr->getFormat();
    // More than one level counts as mipmapped, which decides the filters chosen by
    // setAntiAliasTexParameters and setAliasTexParameters.
    m_bHasMipmaps = pvr->getNumberOfMipmaps() > 1;
    pvr->release();
    return true;
}

// ETC textures are always treated as premultiplied, unlike PVR ones, which follow the shared flag.
bool CCTexture2D::initWithETCFile(const char* file) {
    CCTextureETC* etc = new CCTextureETC();
    const bool loaded = file != nullptr && etc->initWithFile(file);
    if (!loaded) {
        CCLog("q2d: Couldn't load ETC image %s", file != nullptr ? file : "(null)");
        etc->release();
        return false;
    }
    releaseName();
    m_uName = etc->getName();
    m_fMaxS = 1.0f;
    m_fMaxT = 1.0f;
    m_uPixelsWide = etc->getWidth();
    m_uPixelsHigh = etc->getHeight();
    m_tContentSize = CCSize(static_cast<float>(m_uPixelsWide), static_cast<float>(m_uPixelsHigh));
    m_bHasPremultipliedAlpha = true;
    etc->release();
    return true;
}

// A zero field leaves that parameter as it is, so callers can change one setting alone. The
// texture is bound first, which changes the bound-texture state.
void CCTexture2D::setTexParameters(ccTexParams* texParams) {
    if (texParams == nullptr) {
        return;
    }
    ccGLBindTexture2D(m_uName);
    if (texParams->minFilter != 0) {
        ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<int>(texParams->minFilter));
    }
    if (texParams->magFilter != 0) {
        ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<int>(texParams->magFilter));
    }
    if (texParams->wrapS != 0) {
        ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<int>(texParams->wrapS));
    }
    if (texParams->wrapT != 0) {
        ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<int>(texParams->wrapT));
    }
    if (texParams->sRGBDecode != 0) {
        ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, static_cast<int>(texParams->sRGBDecode));
    }
}

// Mipmapped textures keep a mipmap minification filter, since a plain filter would ignore the
// levels.
void CCTexture2D::setAntiAliasTexParameters() {
    ccGLBindTexture2D(m_uName);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void CCTexture2D::setAliasTexParameters() {
    ccGLBindTexture2D(m_uName);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_bHasMipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    ccGL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// The other fields are zero, so only the sRGB decode setting changes.
void CCTexture2D::setsRGBDecodeTexParameter(bool decode) {
    ccTexParams params = {0, 0, 0, 0, decode ? static_cast<unsigned int>(GL_DECODE_EXT)
                                             : static_cast<unsigned int>(GL_SKIP_DECODE_EXT)};
    setTexParameters(&params);
}

// Without sRGB decode support, GL_DECODE_EXT is reported without asking the driver; the preset
// value also stands if the query writes nothing.
int CCTexture2D::getsRGBDecodeParameter() {
    if (!CCConfiguration::sharedConfiguration()->supportssRGBDecode()) {
        return GL_DECODE_EXT;
    }
    ccGLBindTexture2D(m_uName);
    int value = GL_DECODE_EXT;
    ccGL().GetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SRGB_DECODE_EXT, &value);
    return value;
}

// Each level is halved from the one before it until 1 x 1, and each upload reads the previous
// level. With immutable storage the levels are filled into the space initWithData reserved;
// otherwise each TexImage2D allocates its own level.
void CCTexture2D::uploadMipmapLevelsRGBA8(const unsigned char* pixels) {
    const bool storage = CCConfiguration::sharedConfiguration()->supportsTextureStorage();
    ccGLBindTexture2D(m_uName);
    // RGBA rows are always a multiple of 4 bytes, so alignment 4 holds at every level.
    ccGL().PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    std::vector<unsigned char> level;
    std::vector<unsigned char> next;
    const unsigned char* source = pixels;
    unsigned width = m_uPixelsWide;
    unsigned height = m_uPixelsHigh;
    for (int index = 1; width > 1 || height > 1; ++index) {
        ccMipmapNextLevelRGBA8(source, width, height, next);
        width = ccMipmapHalf(width);
        height = ccMipmapHalf(height);
        // After the swap, level holds the new pixels and next keeps the old buffer to be reused on
        // the following pass.
        level.swap(next);
        source = level.data();
        if (storage) {
            ccGL().TexSubImage2D(GL_TEXTURE_2D, index, 0, 0, static_cast<int>(width), static_cast<int>(height), GL_RGBA,
                                 GL_UNSIGNED_BYTE, source);
        } else {
            ccGL().TexImage2D(GL_TEXTURE_2D, index, GL_RGBA, static_cast<int>(width), static_cast<int>(height), 0, GL_RGBA,
                              GL_UNSIGNED_BYTE, source);
        }
    }
    m_bHasMipmaps = true;
}

void CCTexture2D::generateMipmap() {
    ccGLBindTexture2D(m_uName);
    ccGL().GenerateMipmap(GL_TEXTURE_2D);
    m_bHasMipmaps = true;
}

// Expects eight floats: the bottom-left, bottom-right, top-left and top-right corners, in
// triangle-strip order. The t coordinate is maxT at the bottom and 0 at the top, so the first row
// of the data appears at the top.
void CCTexture2D::drawQuad(const float* vertices) {
    const float coordinates[] = {0.0f, m_fMaxT, m_fMaxS, m_fMaxT, 0.0f, 0.0f, m_fMaxS, 0.0f};
    ccGLEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
    if (m_pShaderProgram != nullptr) {
        m_pShaderProgram->use();
        m_pShaderProgram->setUniformsForBuiltins();
    }
    ccGLBindTexture2D(m_uName);
    ccGL().VertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
    ccGL().VertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, coordinates);
    ccGL().DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CCTexture2D::drawAtPoint(const CCPoint& point) {
    // Pixel size times the maximum coordinate gives the content size, so the quad matches the
    // content and not the padded texture.
    const float width = static_cast<float>(m_uPixelsWide) * m_fMaxS;
    const float height = static_cast<float>(m_uPixelsHigh) * m_fMaxT;
    const float vertices[] = {point.x,         point.y,          width + point.x, point.y,
                              point.x,         height + point.y, width + point.x, height + point.y};
    drawQuad(vertices);
}

void CCTexture2D::drawInRect(const CCRect& rect) {
    const float x = rect.origin.x;
    const float y = rect.origin.y;
    const float right = x + rect.size.width;
    const float top = y + rect.size.height;
    const float vertices[] = {x, y, right, y, x, top, right, top};
    drawQuad(vertices);
}

// Unknown formats give 0xFFFFFFFF, the largest unsigned value, instead of indexing past the table.
unsigned int CCTexture2D::bitsPerPixelForFormat(CCTexture2DPixelFormat format) {
    if (!isKnownFormat(format)) {
        CCLog("bitsPerPixelForFormat: %ld, cannot give useful result", static_cast<long>(format));
        return 0xFFFFFFFFu;
    }
    return kPixelFormats[format].bitsPerPixel;
}

unsigned int CCTexture2D::bitsPerPixelInVRAMForFormat(CCTexture2DPixelFormat format) {
    if (!isKnownFormat(format)) {
        CCLog("bitsPerPixelForFormat: %ld, cannot give useful result", static_cast<long>(format));
        return 0xFFFFFFFFu;
    }
    return kPixelFormats[format].bitsInVRAM;
}

const char* CCTexture2D::stringForFormat(CCTexture2DPixelFormat format) {
    if (!isKnownFormat(format)) {
        CCLog("stringForFormat: %ld, cannot give useful result", static_cast<long>(format));
        return nullptr;
    }
    return kPixelFormats[format].name;
}

unsigned int CCTexture2D::bitsPerPixelForFormat() { return bitsPerPixelForFormat(m_ePixelFormat); }

unsigned int CCTexture2D::bitsPerPixelInVRAMForFormat() { return bitsPerPixelInVRAMForFormat(m_ePixelFormat); }

const char* CCTexture2D::stringForFormat() { return stringForFormat(m_ePixelFormat); }

void CCTexture2D::getPixelFormatDetails(CCTexture2DPixelFormat format, unsigned int* internalFormat,
                                        unsigned int* sizedInternalFormat, unsigned int* pixelFormat,
                                        unsigned int* pixelType) {
    // An unknown format falls back to the PVRTC4 row, which reports GL_RGBA with unsigned bytes.
    const PixelFormatRow& row = isKnownFormat(format) ? kPixelFormats[format] : kPixelFormats[kCCTexture2DPixelFormat_PVRTC4];
    *internalFormat = row.internalFormat;
    *sizedInternalFormat = row.sizedInternalFormat;
    *pixelFormat = row.format;
    *pixelType = row.type;
}

// Outputs are written only for the RGB888 and RGBA8888 families, so callers must preset them for
// any other format.
void CCTexture2D::getSRGBFormat(CCTexture2DPixelFormat format, unsigned int* internalFormat,
                                unsigned int* sizedInternalFormat, unsigned int* pixelFormat) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
        case kCCTexture2DPixelFormat_sRGBA8888:
            *internalFormat = GL_SRGB8_ALPHA8;
            *sizedInternalFormat = GL_SRGB8_ALPHA8;
            *pixelFormat = GL_RGBA;
            break;
        case kCCTexture2DPixelFormat_RGB888:
        case kCCTexture2DPixelFormat_sRGB888:
            *internalFormat = GL_SRGB8;
            *sizedInternalFormat = GL_SRGB8;
            *pixelFormat = GL_RGB;
            break;
        default:
            break;
    }
}

// ETC1 maps to sRGB ETC2 because ETC2 decoders also read ETC1 data; any other format comes back
// unchanged.
int CCTexture2D::getSRGBCompressedInternalFormat(unsigned int internalFormat) {
    switch (internalFormat) {
        case GL_COMPRESSED_RGB_S3TC_DXT1_EXT:
            return GL_COMPRESSED_SRGB_S3TC_DXT1_EXT;
        case GL_ETC1_RGB8_OES:
            return GL_COMPRESSED_SRGB8_ETC2;
        default:
            return static_cast<int>(internalFormat);
    }
}

bool CCTexture2D::pixelFormatHassRGBVersion(CCTexture2DPixelFormat format) {
    switch (format) {
        case kCCTexture2DPixelFormat_RGBA8888:
        case kCCTexture2DPixelFormat_RGB888:
        case kCCTexture2DPixelFormat_PVRTC4:
        case kCCTexture2DPixelFormat_PVRTC2:
        case kCCTexture2DPixelFormat_ETC1:
        case kCCTexture2DPixelFormat_DXT1_RGB:
        case kCCTexture2DPixelFormat_sRGBA8888:
        case kCCTexture2DPixelFormat_sRGB888:
            return true;
        default:
            return false;
    }
}

void CCTexture2D::setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format) { s_defaultAlphaPixelFormat = format; }

CCTexture2DPixelFormat CCTexture2D::defaultAlphaPixelFormat() { return s_defaultAlphaPixelFormat; }

void CCTexture2D::PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied) {
    s_PVRHaveAlphaPremultiplied = haveAlphaPremultiplied;
}

bool CCTexture2D::PVRImagesHavePremultipliedAlphaEnabled() { return s_PVRHaveAlphaPremultiplied; }

// Each enable must be matched by a disable; a disable at a count of zero is ignored instead of
// going negative.
void CCTexture2D::setMipMapGenerationEnabled(bool enabled) {
    if (enabled) {
        ++s_mipmapGenerationCount;
    } else if (s_mipmapGenerationCount > 0) {
        --s_mipmapGenerationCount;
    }
}

bool CCTexture2D::mipMapGenerationEnabled() { return s_mipmapGenerationCount > 0; }

// Returns the C string of the CCString built here; the caller does not free it.
const char* CCTexture2D::description() {
    return CCString::createWithFormat("<CCTexture2D | Name = %u | Dimensions = %u x %u | Coordinates = (%.2f, %.2f)>",
                                      m_uName, m_uPixelsWide, m_uPixelsHigh, static_cast<double>(m_fMaxS),
                                      static_cast<double>(m_fMaxT))
        ->getCString();
}

}  // namespace q2d
