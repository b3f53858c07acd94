/*
 * Reads image files whole into memory, recognises the format and hands the bytes to the per-format
 * decoders (the _initWith... methods). Those decoders size their output through isAcceptableSize
 * and allocateData, and allocateData frees whatever pixels the object held before allocating new
 * ones. Raw RGBA is copied in directly. Text is rendered through the shared BitmapDC into a white
 * bitmap whose alpha is the glyph coverage. Saving picks PNG or JPEG from the path, and every path
 * here and in the decoders shares the width, height, flag and m_pData fields.
 */
#include "engine/rendering/CCImage.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/BitmapDC.h"

namespace q2d {

namespace {
// Compared against the first eight bytes of the data when initWithImageData is given kFmtUnknown.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Truncates toward zero like a cast, without leaving int's range (NaN gives 0).
int toPixels(float value) {
    // A NaN is the only float unequal to itself, so it is caught here; casting it to int would be
    // undefined.
    if (!(value == value)) return 0;
    // Values at or beyond the int limits clamp, so 3e9f gives INT_MAX, while -1.5f truncates to -1
    // in the last line.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// No image file is larger than its largest decoded form.
constexpr uint64_t kMaxImageFileSize = uint64_t(CCImage::kMaxImagePixels) * 4;

// Checks the open file before anything is read: a regular file, neither empty nor over the cap.
bool imageFileSize(FILE* file, const char* path, size_t* size) {
    // fstat on the already open descriptor checks the very file that will be read, so a directory
    // or device is refused before any byte is read.
    struct stat st {};
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        CCLog("q2d: Image file %s is not a regular file", path);
        return false;
    }
    if (st.st_size == 0) {
        CCLog("q2d: Image file %s is empty", path);
        return false;
    }
    // The cap is kMaxImagePixels * 4 = 268,435,456 bytes, which also keeps the size within the int
    // that the init methods pass on.
    if (static_cast<uint64_t>(st.st_size) > kMaxImageFileSize) {
        CCLog("q2d: Image file %s is too large (%lld bytes)", path, static_cast<long long>(st.st_size));
        return false;
    }
    *size = static_cast<size_t>(st.st_size);
    return true;
}

// The whole file, read without the file utilities' shared name cache (loader threads call this).
bool readWholeFile(const char* path, std::vector<unsigned char>* out) {
    FILE* file = CCFileUtils::sharedFileUtils()->openFile(path, "rb");
    if (file == nullptr) {
        // An open that fails with EISDIR or EINVAL gets the same message as a non-regular file in
        // imageFileSize; any other failure gets the generic one.
        if (errno == EISDIR || errno == EINVAL) CCLog("q2d: Image file %s is not a regular file", path);
        else CCLog("q2d: Get data from file(%s) failed!", path);
        return false;
    }
    size_t size = 0;
    bool ok = imageFileSize(file, path, &size);
    if (ok) {
        out->resize(size);
        // A short read fails the whole load rather than handing a partly filled buffer to a
        // decoder.
        ok = std::fread(out->data(), 1, out->size(), file) == out->size();
        if (!ok) CCLog("q2d: Get data from file(%s) failed!", path);
    }
    // Once opened, the file is closed on every path, whether or not the size check passed.
    std::fclose(file);
    return ok;
}
}  // namespace

CCImage::CCImage()
    : m_nWidth(0), m_nHeight(0), m_nBitsPerComponent(0), m_pData(nullptr), m_bHasAlpha(false), m_bPreMulti(false) {}

CCImage::~CCImage() { freeData(); }

// Returns to the empty state; m_nBitsPerComponent keeps its old value.
void CCImage::freeData() {
    delete[] m_pData;
    m_pData = nullptr;
    m_nWidth = 0;
    m_nHeight = 0;
    m_bHasAlpha = false;
    m_bPreMulti = false;
}

bool CCImage::isAcceptableSize(unsigned long width, unsigned long height, const char* format) {
    // The product is taken in unsigned long long so it cannot wrap: 16384 x 4096 = 67,108,864
    // pixels is exactly the cap and passes, while 16384 x 4097 is refused although both sides are
    // legal.
    if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide ||
        static_cast<unsigned long long>(width) * height > kMaxImagePixels) {
        CCLog("q2d: %s image of %lu x %lu refused: sides must be 1 to %u and the area at most %zu pixels", format,
              width, height, kMaxImageSide, kMaxImagePixels);
        return false;
    }
    return true;
}

bool CCImage::allocateData(unsigned long width, unsigned long height, unsigned bytesPerPixel, const char* format) {
    // Freeing first means a refusal or a failed allocation leaves the image empty rather than
    // holding old pixels.
    freeData();
    if (!isAcceptableSize(width, height, format)) return false;
    // Cannot overflow: the pixel count is bounded above.
    size_t bytes = static_cast<size_t>(width) * height * bytesPerPixel;
    // nothrow new turns running out of memory into a logged false return instead of an exception.
    m_pData = new (std::nothrow) unsigned char[bytes];
    if (m_pData == nullptr) {
        CCLog("q2d: Out of memory for a %s image of %lu x %lu", format, width, height);
        return false;
    }
    // The 16384 side limit keeps these narrowing casts exact.
    m_nWidth = static_cast<unsigned short>(width);
    m_nHeight = static_cast<unsigned short>(height);
    m_nBitsPerComponent = 8;
    return true;
}

bool CCImage::initWithImageFile(const char* strPath, EImageFormat imageType) {
    if (strPath == nullptr) return false;
    // Unlike the thread-safe variant, the name is resolved through the shared file utilities
    // first.
    std::string fullPath = CCFileUtils::sharedFileUtils()->fullPathForFilename(strPath);
    std::vector<unsigned char> data;
    if (!readWholeFile(fullPath.c_str(), &data)) return false;
    // The cast is exact because readWholeFile refuses files over 268,435,456 bytes.
    return initWithImageData(data.data(), static_cast<int>(data.size()), imageType);
}

bool CCImage::initWithImageFileThreadSafe(const char* fullpath, EImageFormat imageType) {
    if (fullpath == nullptr) return false;
    std::vector<unsigned char> data;
    if (!readWholeFile(fullpath, &data)) return false;
    return initWithImageData(data.data(), static_cast<int>(data.size()), imageType);
}

bool CCImage::initWithImageData(const void* pData, int nDataLen, EImageFormat eFmt, int nWidth, int nHeight,
                                int nBitsPerComponent) {
    // Null or empty input is refused before any decoder runs, leaving the current pixels
    // untouched.
    if (pData == nullptr || nDataLen <= 0) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(pData);
    // A named format goes straight to its decoder without checking the bytes; kFmtUnknown and any
    // other value fall through to sniffing.
    switch (eFmt) {
    case kFmtJpg:
        return _initWithJpgData(pData, nDataLen);
    case kFmtPng:
        return _initWithPngData(pData, nDataLen);
    case kFmtTiff:
        return _initWithTiffData(pData, nDataLen);
    case kFmtWebp:
        return _initWithWebpData(pData, nDataLen);
    case kFmtRawData:
        return _initWithRawData(pData, nDataLen, nWidth, nHeight, nBitsPerComponent, false);
    default:
        break;
    }
    // Sniffing tries the PNG signature, then the two TIFF byte-order letters, then the two JPEG
    // start bytes; WebP data is never recognised here.
    if (nDataLen > 8 && std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0) {
        return _initWithPngData(pData, nDataLen);
    }
    if (nDataLen >= 3) {
        if ((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M')) {
            return _initWithTiffData(pData, nDataLen);
        }
        if (bytes[0] == 0xFF && bytes[1] == 0xD8) return _initWithJpgData(pData, nDataLen);
    }
    // Anything else, such as a two-byte buffer, is logged and refused.
    CCLog("q2d: Unrecognised image data (%d bytes)", nDataLen);
    return false;
}

bool CCImage::_initWithRawData(const void* pData, int nDatalen, int nWidth, int nHeight, int nBitsPerComponent,
                               bool bPreMulti) {
    // Pixels are always taken as 4 bytes each; nBitsPerComponent is only stored.
    if (pData == nullptr || nWidth <= 0 || nHeight <= 0) return false;
    // The caller's buffer must really hold the pixels it claims.
    unsigned long long needed = static_cast<unsigned long long>(nWidth) * static_cast<unsigned long long>(nHeight) * 4;
    // needed is computed in 64 bits: 100 x 100 needs 40,000 bytes, so 39,999 is refused; bytes
    // past needed are ignored.
    if (nDatalen < 0 || needed > static_cast<unsigned long long>(nDatalen)) {
        CCLog("q2d: Raw image data too short: %d bytes for %d x %d", nDatalen, nWidth, nHeight);
        return false;
    }
    // allocateData also enforces the side and area limits, which the length check alone does not.
    if (!allocateData(static_cast<unsigned long>(nWidth), static_cast<unsigned long>(nHeight), 4, "Raw")) return false;
    m_nBitsPerComponent = nBitsPerComponent;
    m_bPreMulti = bPreMulti;
    m_bHasAlpha = true;
    std::memcpy(m_pData, pData, static_cast<size_t>(needed));
    return true;
}

bool CCImage::saveToFile(const char* pszFilePath, bool bIsToRGB) {
    // Fewer than five characters cannot hold a name plus a four-character extension.
    if (pszFilePath == nullptr || std::strlen(pszFilePath) < 5) return false;
    if (m_pData == nullptr) {
        CCLog("q2d: Can't save an empty image to %s", pszFilePath);
        return false;
    }
    std::string lower(pszFilePath);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Matching is by substring of the lower-cased copy, so 'shot.PNG.jpg' is saved as PNG because
    // '.png' is tested first.
    if (lower.find(".png") != std::string::npos) return _saveImageToPNG(pszFilePath, bIsToRGB);
    if (lower.find(".jpg") != std::string::npos) return _saveImageToJPG(pszFilePath);
    return false;
}

std::string CCImage::getFontFamilyFromTTFFontFilename(const std::string& fileName) {
    // With no '.', rfind gives npos and substr keeps the whole name.
    std::string family = fileName.substr(0, fileName.rfind('.'));
    size_t dash = family.rfind('-');
    // Only the last '-' becomes a space: 'A-B-C.ttf' gives 'A-B C'.
    if (dash != std::string::npos) family[dash] = ' ';
    return family;
}

void CCImage::loadFontIfNotLoaded(const std::string& fontFile) { BitmapDC::sharedBitmapDC().loadPrivateFont(fontFile); }

float CCImage::calculateStringWidth(const char* text, const char* fontName, float size) {
    // For example 'abc' at size 12 gives 36; null text gives 0.
    return text ? static_cast<float>(std::strlen(text)) * size : 0.0f;
}

float CCImage::calculateStringWidth(const char* text, const char* fontName, float size, const CCSize& dimensions) {
    if (text == nullptr || *text == '\0') return 0.0f;
    BitmapDC& dc = BitmapDC::sharedBitmapDC();
    // toPixels keeps out-of-range or NaN sizes and widths from overflowing the int conversion.
    dc.selectFont(fontName, toPixels(size));
    // toWide's buffer is released by the caller with delete[], right after measuring.
    unsigned short* wide = BitmapDC::toWide(text);
    BitmapDC::Size extent = dc.measureText(wide, -1, 0, toPixels(dimensions.width));
    delete[] wide;
    return static_cast<float>(extent.cx);
}

bool CCImage::initWithString(const char* pText, int nWidth, int nHeight, ETextAlign eAlignMask, const char* pFontName,
                             int nSize) {
    if (pText == nullptr) return false;
    const char* fontName = pFontName ? pFontName : "";
    BitmapDC& dc = BitmapDC::sharedBitmapDC();
    // A font that cannot be selected is only logged; rendering still goes ahead.
    if (!dc.selectFont(fontName, nSize)) CCLog("Can't found font(%s), use system default", fontName);

    int width = nWidth;
    int height = nHeight;
    // renderText may replace width and height with the size it actually drew, for example the
    // text's own extent when 0 was passed, and the bitmap is sized from those.
    if (!dc.renderText(pText, &width, &height, eAlignMask)) return false;
    if (!allocateData(static_cast<unsigned long>(width), static_cast<unsigned long>(height), 4, "Text")) return false;

    // White everywhere, the rendered coverage as alpha.
    const unsigned char* coverage = dc.getBitmapData();
    // coverage is read as one byte per pixel over width * height, the size renderText reported.
    size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) {
        unsigned char* out = m_pData + i * 4;
        out[0] = 0xFF;
        out[1] = 0xFF;
        out[2] = 0xFF;
        out[3] = coverage[i];
    }
    m_bHasAlpha = true;
    m_bPreMulti = false;
    m_nBitsPerComponent = 8;
    return true;
}

}  // namespace q2d
