#pragma once
// One OpenGL 2D texture and what drawing needs to know about it: pixel format, size, the share of
// it the image covers, premultiplied alpha and mipmaps. Made from raw pixels, a decoded image, a
// line of text or a PVR file. Main thread only.
#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"
#include "engine/base/ccTypes.h"

namespace q2d {

class CCGLProgram;
class CCImage;
class CCTexturePVR;

// The stored values are part of the engine's interface (configuration, render textures).
enum CCTexture2DPixelFormat {
    kCCTexture2DPixelFormat_RGBA8888 = 0,
    kCCTexture2DPixelFormat_RGB888 = 1,
    kCCTexture2DPixelFormat_RGB565 = 2,
    kCCTexture2DPixelFormat_A8 = 3,
    kCCTexture2DPixelFormat_I8 = 4,
    kCCTexture2DPixelFormat_AI88 = 5,
    kCCTexture2DPixelFormat_RGBA4444 = 6,
    kCCTexture2DPixelFormat_RGB5A1 = 7,
    kCCTexture2DPixelFormat_PVRTC4 = 8,
    kCCTexture2DPixelFormat_PVRTC2 = 9,
    kCCTexture2DPixelFormat_ETC1 = 10,
    kCCTexture2DPixelFormat_DXT1_RGB = 11,
    kCCTexture2DPixelFormat_RGB16f = 12,
    kCCTexture2DPixelFormat_RGBA16f = 13,
    kCCTexture2DPixelFormat_R11F_G11F_B10F = 14,
    kCCTexture2DPixelFormat_RGB9_E5 = 15,
    kCCTexture2DPixelFormat_sRGBA8888 = 16,
    kCCTexture2DPixelFormat_sRGB888 = 17,
    kCCTexture2DPixelFormat_R8 = 18,

    kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

// Number of pixel formats.
constexpr int kCCTexture2DPixelFormatCount = 19;

// A field of 0 leaves that parameter alone.
struct ccTexParams {
    unsigned int minFilter;
    unsigned int magFilter;
    unsigned int wrapS;
    unsigned int wrapT;
    unsigned int sRGBDecode;
};

enum CCTextAlignment {
    kCCTextAlignmentLeft = 0,
    kCCTextAlignmentCenter = 1,
    kCCTextAlignmentRight = 2,
};

enum CCVerticalTextAlignment {
    kCCVerticalTextAlignmentTop = 0,
    kCCVerticalTextAlignmentCenter = 1,
    kCCVerticalTextAlignmentBottom = 2,
};

// A font description for text textures (not supported: textures are made from name and size).
struct ccFontDefinition {
    const char* m_fontName = nullptr;
    int m_fontSize = 0;
    CCTextAlignment m_alignment = kCCTextAlignmentCenter;
    CCVerticalTextAlignment m_vertAlignment = kCCVerticalTextAlignmentTop;
    CCSize m_dimensions;
    ccColor3B m_fontFillColor{255, 255, 255};
};

class CCTexture2D : public CCObject {
public:
    CCTexture2D();
    ~CCTexture2D() override;

    virtual CCTexture2DPixelFormat getPixelFormat() { return m_ePixelFormat; }
    virtual unsigned int getPixelsWide() { return m_uPixelsWide; }
    virtual unsigned int getPixelsHigh() { return m_uPixelsHigh; }
    virtual unsigned int getName() { return m_uName; }
    virtual float getMaxS() { return m_fMaxS; }
    virtual void setMaxS(float maxS) { m_fMaxS = maxS; }
    virtual float getMaxT() { return m_fMaxT; }
    virtual void setMaxT(float maxT) { m_fMaxT = maxT; }
    // In points: the size in pixels over the director's content scale factor.
    virtual CCSize getContentSize();
    virtual CCGLProgram* getShaderProgram() { return m_pShaderProgram; }
    virtual void setShaderProgram(CCGLProgram* shaderProgram);

    const CCSize& getContentSizeInPixels() { return m_tContentSize; }
    bool hasPremultipliedAlpha() { return m_bHasPremultipliedAlpha; }
    bool hasMipmaps() { return m_bHasMipmaps; }

    // Uploads the pixels (null leaves them undefined). False, after logging, when OpenGL
    // refused the upload or the format is compressed or unknown; no texture is kept then.
    bool initWithData(const void* data, CCTexture2DPixelFormat pixelFormat, unsigned int pixelsWide,
                      unsigned int pixelsHigh, const CCSize& contentSize);
    // Converted to the default alpha format when the image has alpha; no padding.
    bool initWithImage(CCImage* uiImage);
    // Always false: text textures are made from a font name and size.
    bool initWithString(const char* text, ccFontDefinition* textDefinition);
    bool initWithString(const char* text, const char* fontName, float fontSize);
    bool initWithString(const char* text, const char* fontName, float fontSize, const CCSize& dimensions,
                        CCTextAlignment hAlignment, CCVerticalTextAlignment vAlignment);
    bool initWithPVRFile(const char* file);
    // The same from the bytes of a PVR file already in memory (read by another thread, say).
    bool initWithPVRData(const unsigned char* data, long length);
    // There is no ETC loader on this platform: always false.
    bool initWithETCFile(const char* file);

    void setTexParameters(ccTexParams* texParams);
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    void setsRGBDecodeTexParameter(bool decode);
    int getsRGBDecodeParameter();
    void generateMipmap();

    // One strip of four vertices with the texture's own program.
    void drawAtPoint(const CCPoint& point);
    void drawInRect(const CCRect& rect);

    unsigned int bitsPerPixelForFormat();
    unsigned int bitsPerPixelInVRAMForFormat();
    const char* stringForFormat();
    // "<CCTexture2D | Name = ... | Dimensions = ... x ... | Coordinates = (..., ...)>", autoreleased.
    const char* description();

    void* keepData(void* data, unsigned int length) { return data; }
    void releaseData(void* data);

    // 0xFFFFFFFF (logged) for a value outside the table.
    static unsigned int bitsPerPixelForFormat(CCTexture2DPixelFormat format);
    static unsigned int bitsPerPixelInVRAMForFormat(CCTexture2DPixelFormat format);
    // Null (logged) for a value outside the table.
    static const char* stringForFormat(CCTexture2DPixelFormat format);
    static void getPixelFormatDetails(CCTexture2DPixelFormat format, unsigned int* internalFormat,
                                      unsigned int* sizedInternalFormat, unsigned int* pixelFormat,
                                      unsigned int* pixelType);
    // For RGBA8888/sRGBA8888 and RGB888/sRGB888; other formats leave the outputs alone.
    static void getSRGBFormat(CCTexture2DPixelFormat format, unsigned int* internalFormat,
                              unsigned int* sizedInternalFormat, unsigned int* pixelFormat);
    static int getSRGBCompressedInternalFormat(unsigned int internalFormat);
    static bool pixelFormatHassRGBVersion(CCTexture2DPixelFormat format);

    static void setDefaultAlphaPixelFormat(CCTexture2DPixelFormat format);
    static CCTexture2DPixelFormat defaultAlphaPixelFormat();
    static void PVRImagesHavePremultipliedAlpha(bool haveAlphaPremultiplied);
    static bool PVRImagesHavePremultipliedAlphaEnabled();
    // Nests: each true needs its false.
    static void setMipMapGenerationEnabled(bool enabled);
    static bool mipMapGenerationEnabled();

private:
    // The levels below the first, made on the CPU from its tightly packed RGBA8 pixels and
    // uploaded; the texture is bound and its storage (when immutable) holds every level.
    void uploadMipmapLevelsRGBA8(const unsigned char* pixels);
    // Takes the uploaded name and size of a loaded PVR and releases it.
    bool adoptPVR(CCTexturePVR* pvr);
    bool initPremultipliedATextureWithImage(CCImage* image, unsigned int pixelsWide, unsigned int pixelsHigh);
    void releaseName();
    void drawQuad(const float* vertices);

    CCTexture2DPixelFormat m_ePixelFormat;
    unsigned int m_uPixelsWide;
    unsigned int m_uPixelsHigh;
    unsigned int m_uName;
    float m_fMaxS;
    float m_fMaxT;
    CCSize m_tContentSize;
    bool m_bHasPremultipliedAlpha;
    bool m_bHasMipmaps;
    CCGLProgram* m_pShaderProgram;
};

}  // namespace q2d
