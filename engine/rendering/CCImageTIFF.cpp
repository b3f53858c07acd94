// TIFF decoding with libtiff, through client callbacks over the memory buffer.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"

namespace q2d {

namespace {

struct TiffSource {
    const unsigned char* data;
    toff_t size;
    toff_t offset;
    // libtiff's first error, for the log line.
    std::string error;
};

tmsize_t tiffRead(thandle_t handle, void* buffer, tmsize_t size) {
    auto* source = static_cast<TiffSource*>(handle);
    if (size < 0 || static_cast<toff_t>(size) > source->size - source->offset) return 0;
    std::memcpy(buffer, source->data + source->offset, static_cast<size_t>(size));
    source->offset += static_cast<toff_t>(size);
    return size;
}

tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = 0;
        break;
    case SEEK_CUR:
        base = source->offset;
        break;
    case SEEK_END:
        base = source->size;
        break;
    default:
        return static_cast<toff_t>(-1);
    }
    // Offsets are unsigned; a wrap-around lands past the end and is refused like any other.
    toff_t target = base + offset;
    if (target >= source->size) return static_cast<toff_t>(-1);
    source->offset = target;
    return target;
}

int tiffClose(thandle_t) { return 0; }

toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->size; }

int tiffMap(thandle_t, void**, toff_t*) { return 0; }

void tiffUnmap(thandle_t, void*, toff_t) {}

int tiffErrorHandler(TIFF*, void* user, const char* module, const char* format, va_list args) {
    auto* source = static_cast<TiffSource*>(user);
    if (source && source->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof(text), format, args);
        source->error = module ? std::string(module) + ": " + text : std::string(text);
    }
    return 1;
}

int tiffWarningHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

}  // namespace

bool CCImage::_initWithTiffData(const void* pData, int nDataLen) {
    if (pData == nullptr || nDataLen <= 0) return false;
    freeData();
    TiffSource source {static_cast<const unsigned char*>(pData), static_cast<toff_t>(nDataLen), 0, {}};

    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return false;
    // libtiff's own buffers (strips, tiles, directories) stay bounded by the decoded size we accept.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxImagePixels * 4));
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffErrorHandler, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffWarningHandler, &source);
    TIFF* tif = TIFFClientOpenExt("file.tif", "r", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                  tiffMap, tiffUnmap, options);
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) {
        CCLog("q2d: Can't decode TIFF data: %s", source.error.c_str());
        return false;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 0;
    uint16_t samplesPerPixel = 0;
    uint16_t planarConfig = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samplesPerPixel);
    TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planarConfig);

    bool ok = allocateData(width, height, 4, "TIFF");
    if (ok) {
        // Decoded in place as packed ABGR words, then laid out as R, G, B, A bytes whatever the
        // host's byte order.
        auto* raster = reinterpret_cast<uint32_t*>(m_pData);
        // Stop at the first bad strip or tile: a half-read image is a failed one.
        source.error.clear();
        ok = TIFFReadRGBAImageOriented(tif, width, height, raster, ORIENTATION_TOPLEFT, 1) != 0 &&
             source.error.empty();
        if (ok) {
            for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
                uint32_t abgr;
                std::memcpy(&abgr, m_pData + i * 4, 4);
                unsigned char* p = m_pData + i * 4;
                p[0] = static_cast<unsigned char>(TIFFGetR(abgr));
                p[1] = static_cast<unsigned char>(TIFFGetG(abgr));
                p[2] = static_cast<unsigned char>(TIFFGetB(abgr));
                p[3] = static_cast<unsigned char>(TIFFGetA(abgr));
            }
            m_bHasAlpha = true;
            m_bPreMulti = true;
        } else {
            // Never hand out pixels that were not decoded.
            CCLog("q2d: Can't decode TIFF data: %s", source.error.empty() ? "read failed" : source.error.c_str());
            freeData();
        }
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace q2d
