// PNG decoding and saving with libpng.
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"

namespace q2d {

namespace {

// The in-memory read position; offset never exceeds size, which pngReaderCallback relies on.
struct PngSource {
    const unsigned char* data;
    size_t size;
    size_t offset;
};

// The first error's text, kept for the log line; libpng's own printing is off.
struct PngErrorState {
    std::string message;
};

// Only the first message is kept. png_longjmp does not return; it unwinds to the setjmp in the
// caller.
void pngError(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngErrorState*>(png_get_error_ptr(png));
    if (state && state->message.empty()) state->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

// Because offset never exceeds size, the subtraction cannot wrap; asking for 16 bytes with 10 left
// raises a libpng error that jumps out of the decoder.
void pngReaderCallback(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->offset) png_error(png, "pngReaderCallback failed");
    std::memcpy(out, source->data + source->offset, length);
    source->offset += length;
}

}  // namespace

bool CCImage::_initWithPngData(const void* pData, int nDatalen) {
    if (pData == nullptr) return false;
    const unsigned char* bytes = static_cast<const unsigned char*>(pData);
    // Checked before freeData, so data without the signature leaves the current image as it was.
    if (nDatalen < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        CCLog("q2d: Not PNG data");
        return false;
    }
    freeData();

    PngErrorState errors;
    // errors is passed as the error pointer, so pngError records into this frame's object.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Everything the jump may come back to lives outside this frame or is volatile.
    PngSource source {bytes, static_cast<size_t>(nDatalen), 0};
    std::vector<png_bytep> rows;
    // Reached from any libpng error after this point, reads past the end included; the struct is
    // destroyed and partly filled pixels are freed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        freeData();
        CCLog("q2d: Can't decode PNG data: %s", errors.message.c_str());
        return false;
    }
    png_set_read_fn(png, &source, pngReaderCallback);
    // Reads the signature and header through pngReaderCallback.
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    int colorType = png_get_color_type(png, info);
    // The header's size is checked before any transformation or allocation.
    if (!isAcceptableSize(width, height, "PNG")) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Deflate gives at most 1032 bytes per byte of data, so a header claiming more pixel bytes
    // than the file could hold is refused before the pixels are allocated.
    const uint64_t claimedBytes = uint64_t(height) *
                                  ((uint64_t(width) * png_get_channels(png, info) * uint64_t(bitDepth) + 7) / 8);
    // A 1000 x 1000 8-bit RGBA header claims 4,000,000 bytes, so a 3,875-byte file (3,999,000 at
    // the ratio) is refused and a 3,876-byte one passes.
    if (claimedBytes > uint64_t(nDatalen) * 1032) {
        png_destroy_read_struct(&png, &info, nullptr);
        CCLog("q2d: PNG image of %u x %u refused: %d bytes of file cannot hold it", static_cast<unsigned>(width),
              static_cast<unsigned>(height), nDatalen);
        return false;
    }

    // These transforms bring every input to 8-bit RGB or RGBA: palettes and low-depth gray expand,
    // transparency chunks become alpha, 16-bit samples drop to 8 and gray becomes RGB.
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    // Lets png_read_image assemble interlaced passes into full rows.
    png_set_interlace_handling(png);
    // Applies the requested transforms, so the row size and channel count read next describe the
    // output.
    png_read_update_info(png, info);

    size_t rowBytes = png_get_rowbytes(png, info);
    unsigned channels = png_get_channels(png, info);
    // A row must be exactly width * channels bytes with 3 or 4 channels, the packed layout m_pData
    // is allocated for.
    if ((channels != 3 && channels != 4) || rowBytes != static_cast<size_t>(width) * channels) {
        png_destroy_read_struct(&png, &info, nullptr);
        CCLog("q2d: Can't decode PNG data: unexpected layout after expansion");
        return false;
    }
    if (!allocateData(width, height, channels, "PNG")) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows.resize(height);
    // Row pointers into m_pData; allocateData has already bounded their total span.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = m_pData + y * rowBytes;
    png_read_image(png, rows.data());
    // Reads the remaining chunks, so corruption after the pixel data also fails through the jump.
    png_read_end(png, nullptr);

    if (channels == 4) {
        m_bHasAlpha = true;
        unsigned char* p = m_pData;
        size_t pixels = static_cast<size_t>(width) * height;
        for (size_t i = 0; i < pixels; ++i, p += 4) {
            // Premultiplies with (a + 1) >> 8 instead of dividing by 255: a = 255 keeps the
            // colour, a = 0 zeroes it, and 200 at a = 128 gives 200 * 129 >> 8 = 100.
            unsigned a = p[3] + 1u;
            p[0] = static_cast<unsigned char>(p[0] * a >> 8);
            p[1] = static_cast<unsigned char>(p[1] * a >> 8);
            p[2] = static_cast<unsigned char>(p[2] * a >> 8);
        }
        // Four-channel images decoded here are always premultiplied; three-channel ones have
        // neither flag.
        m_bPreMulti = true;
    } else {
        m_bHasAlpha = false;
        m_bPreMulti = false;
    }
    m_nBitsPerComponent = 8;
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Writes 8-bit RGB, or RGBA only when the image has alpha and bIsToRGB is false.
bool CCImage::_saveImageToPNG(const char* pszFilePath, bool bIsToRGB) {
    if (pszFilePath == nullptr || m_pData == nullptr) return false;
    FILE* file = CCFileUtils::sharedFileUtils()->openFile(pszFilePath, "wb");
    if (file == nullptr) {
        CCLog("q2d: Can't open %s for writing", pszFilePath);
        return false;
    }
    PngErrorState errors;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &errors, pngError, pngWarning);
    if (png == nullptr) {
        std::fclose(file);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    // Everything the writer needs is ready before the error jump point.
    const size_t width = m_nWidth;
    const size_t height = m_nHeight;
    std::vector<png_color> palette(PNG_MAX_PALETTE_LENGTH);
    std::vector<unsigned char> rgb;
    std::vector<png_bytep> rows(height);
    // Dropping alpha needs a packed RGB copy; otherwise rows point straight into m_pData with a 3-
    // or 4-byte stride.
    if (m_bHasAlpha && bIsToRGB) {
        rgb.resize(width * height * 3);
        for (size_t i = 0, n = width * height; i < n; ++i) std::memcpy(&rgb[i * 3], m_pData + i * 4, 3);
        for (size_t y = 0; y < height; ++y) rows[y] = rgb.data() + y * width * 3;
    } else {
        size_t stride = width * (m_bHasAlpha ? 4 : 3);
        for (size_t y = 0; y < height; ++y) rows[y] = m_pData + y * stride;
    }
    // Any libpng error while writing returns here; the partial file is closed but not removed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        CCLog("q2d: Can't write PNG file %s: %s", pszFilePath, errors.message.c_str());
        return false;
    }
    png_init_io(png, file);
    // The colour type matches the rows prepared above: RGB whenever alpha was stripped or absent.
    png_set_IHDR(png, info, m_nWidth, m_nHeight, 8,
                 (bIsToRGB || !m_bHasAlpha) ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A suggested palette for viewers that can only show palettes.
    png_set_PLTE(png, info, palette.data(), PNG_MAX_PALETTE_LENGTH);
    png_write_info(png, info);
    png_set_packing(png);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // fclose flushes what libpng wrote, so its failure counts as a failed save.
    if (std::fclose(file) != 0) {
        CCLog("q2d: Can't write PNG file %s", pszFilePath);
        return false;
    }
    return true;
}

}  // namespace q2d
