#pragma once
// One decoded bitmap in main memory, 8 bits per channel: RGBA when it has alpha, RGB otherwise.
// Decodes PNG, JPEG, TIFF and WebP, takes raw RGBA, renders text into a white-with-alpha
// bitmap, and saves as PNG or JPEG.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/CCGeometry.h"
#include "engine/base/CCObject.h"

namespace q2d {

class CCImage : public CCObject {
public:
    enum EImageFormat {
        kFmtJpg = 0,
        kFmtPng = 1,
        kFmtTiff = 2,
        kFmtWebp = 3,
        kFmtRawData = 4,
        kFmtUnknown = 5,
    };

    // Low nibble horizontal (1 left, 2 right, 3 centre), high nibble vertical (1 top, 2 bottom,
    // 3 centre).
    enum ETextAlign : unsigned char {
        kAlignCenter = 0x33,
        kAlignTop = 0x13,
        kAlignTopRight = 0x12,
        kAlignRight = 0x32,
        kAlignBottomRight = 0x22,
        kAlignBottom = 0x23,
        kAlignBottomLeft = 0x21,
        kAlignLeft = 0x31,
        kAlignTopLeft = 0x11,
    };

    // Every decoder refuses larger images before allocating: the sides fit the 16-bit fields
    // with room to spare, and the pixel count bounds what one file can make us allocate.
    static constexpr unsigned kMaxImageSide = 16384;
    static constexpr size_t kMaxImagePixels = size_t(64) << 20;

    CCImage();
    ~CCImage() override;

    // Resolves the path through the file utilities, reads the whole file and decodes it.
    bool initWithImageFile(const char* strPath, EImageFormat imageType = kFmtPng);
    // The same with the path used as given; safe on a loader thread.
    bool initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType = kFmtPng);
    // Width, height and bits per component are used only for raw data (4 bytes a pixel).
    // kFmtUnknown recognises PNG, TIFF and JPEG from the first bytes; WebP must be named.
    bool initWithImageData(const void* pData, int nDataLen, EImageFormat eFmt = kFmtUnknown, int nWidth = 0,
                           int nHeight = 0, int nBitsPerComponent = 8);

    // Renders UTF-8 text white on transparent (alpha = coverage, not premultiplied). A width of 0
    // takes the text's own extent; otherwise lines wrap at the width. A font name is a family
    // name or the path of a font file, which is registered privately once.
    bool initWithString(const char* pText, int nWidth = 0, int nHeight = 0, ETextAlign eAlignMask = kAlignCenter,
                        const char* pFontName = nullptr, int nSize = 0);

    // The lower-cased path chooses the format: ".png" anywhere in it writes PNG, else ".jpg"
    // JPEG; anything else fails. With bIsToRGB the alpha channel is dropped.
    bool saveToFile(const char* pszFilePath, bool bIsToRGB = true);

    virtual unsigned short getWidth() { return m_nWidth; }
    virtual unsigned short getHeight() { return m_nHeight; }
    virtual int getBitsPerComponent() { return m_nBitsPerComponent; }

    unsigned char* getData() { return m_pData; }
    // A pixel count, not bytes.
    int getDataLen() { return m_nWidth * m_nHeight; }
    bool hasAlpha() { return m_bHasAlpha; }
    bool isPremultipliedAlpha() { return m_bPreMulti; }

    // "Oswald-Regular.ttf" gives "Oswald Regular": everything from the last '.' dropped, then
    // the last '-' turned into a space.
    static std::string getFontFamilyFromTTFFontFilename(const std::string& fileName);
    static void loadFontIfNotLoaded(const std::string& fontFile);
    // A quick estimate: bytes of the text times the size; the font is not used.
    static float calculateStringWidth(const char* text, const char* fontName, float size);
    // The width the text really takes in that font, wrapped at the dimensions' width when it
    // is above 0.
    static float calculateStringWidth(const char* text, const char* fontName, float size, const CCSize& dimensions);

    bool _initWithPngData(const void* pData, int nDatalen);
    bool _initWithJpgData(const void* pData, int nDatalen);
    bool _initWithTiffData(const void* pData, int nDataLen);
    bool _initWithWebpData(const void* pData, int nDataLen);
    bool _initWithRawData(const void* pData, int nDatalen, int nWidth, int nHeight, int nBitsPerComponent,
                          bool bPreMulti);

    bool _saveImageToPNG(const char* pszFilePath, bool bIsToRGB = true);
    bool _saveImageToJPG(const char* pszFilePath);

    // Whether an image of that size may be decoded; logs the refusal, naming the format.
    static bool isAcceptableSize(unsigned long width, unsigned long height, const char* format);

protected:
    // Frees any earlier pixels, checks the size and allocates width * height * bytesPerPixel
    // bytes; sets width, height and 8 bits per component. False (logged) when refused.
    bool allocateData(unsigned long width, unsigned long height, unsigned bytesPerPixel, const char* format);
    void freeData();

    unsigned short m_nWidth;
    unsigned short m_nHeight;
    int m_nBitsPerComponent;
    unsigned char* m_pData;
    bool m_bHasAlpha;
    bool m_bPreMulti;

private:
    CCImage(const CCImage&) = delete;
    CCImage& operator=(const CCImage&) = delete;
};

}  // namespace q2d
