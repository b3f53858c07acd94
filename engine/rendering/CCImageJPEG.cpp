// JPEG decoding and saving with libjpeg (interface 62).
#include <cstdio>
// jpeglib.h needs size_t and FILE first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "engine/rendering/CCImage.h"

namespace q2d {

namespace {

// libjpeg's own handler ends the process; ours jumps back to the caller instead.
struct JpegError {
    // Must stay the first member: libjpeg hands back only the jpeg_error_mgr pointer, and
    // jpegErrorExit casts it to the whole JpegError.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The message is formatted into the struct before jumping, because the frame that set the jump
// point logs it afterwards; this handler must not return to libjpeg.
void jpegErrorExit(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    longjmp(error->jump, 1);
}

// Warnings are quiet, except that data cut short is an error: libjpeg would pad it with grey.
void jpegEmitMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for warnings and 0 or more for trace messages, which are all ignored.
    if (level >= 0) return;
    int code = cinfo->err->msg_code;
    // These two warning codes go through jpegErrorExit, so they unwind to the decoder's setjmp
    // like any error.
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) jpegErrorExit(cinfo);
}

// Replaces libjpeg's own printing; messages reach the log only through the stored text.
void jpegSilentOutput(j_common_ptr) {}

JpegError* setUpErrors(JpegError* error) {
    // jpeg_std_error fills every default before three handlers are swapped in; the returned
    // pointer lets the caller take &pub in one expression.
    jpeg_std_error(&error->pub);
    error->pub.error_exit = jpegErrorExit;
    error->pub.emit_message = jpegEmitMessage;
    error->pub.output_message = jpegSilentOutput;
    error->message[0] = '\0';
    return error;
}

}  // namespace

bool CCImage::_initWithJpgData(const void* pData, int nDatalen) {
    if (pData == nullptr || nDatalen <= 0) return false;
    freeData();
    jpeg_decompress_struct cinfo;
    JpegError error;
    // The error manager is attached before jpeg_create_decompress, which can itself report errors.
    cinfo.err = &setUpErrors(&error)->pub;
    std::vector<unsigned char> row;
    // Every later libjpeg error, and the two promoted warnings, returns here; the struct is
    // destroyed and any allocated pixels are freed.
    if (setjmp(error.jump)) {
        CCLog("%d", 0);
        CCLog("q2d: Can't decode JPEG data: %s", error.message);
        jpeg_destroy_decompress(&cinfo);
        freeData();
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Bounds libjpeg's own working memory (progressive files keep every coefficient).
    cinfo.mem->max_memory_to_use = 512L << 20;
    jpeg_mem_src(&cinfo, static_cast<const unsigned char*>(pData), static_cast<unsigned long>(nDatalen));
    // TRUE makes a tables-only stream an error, so after this call the header fields below are
    // filled.
    jpeg_read_header(&cinfo, TRUE);

    bool cmyk = false;
    // Gray, YCbCr and RGB sources all come out as three-channel RGB; CMYK and YCCK come out as
    // four-channel CMYK.
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_RGB;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        // Converted to RGB below, so that four-channel pixels are never taken for RGB.
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        CCLog("q2d: Can't decode JPEG data: colour space %d is not supported",
              static_cast<int>(cinfo.jpeg_color_space));
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The header's size is checked before jpeg_start_decompress allocates decoding buffers.
    if (!isAcceptableSize(cinfo.image_width, cinfo.image_height, "JPEG")) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    const unsigned components = static_cast<unsigned>(cinfo.output_components);
    // output_components is final only after jpeg_start_decompress; any count other than 3 for RGB
    // or 4 for CMYK would not fit the row buffer and copies below.
    if (components != (cmyk ? 4u : 3u)) {
        CCLog("q2d: Can't decode JPEG data: %u components", components);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // The stored image is always 3 bytes a pixel; CMYK rows are converted into that.
    if (!allocateData(cinfo.output_width, cinfo.output_height, 3, "JPEG")) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    m_bHasAlpha = false;
    m_bPreMulti = false;

    const size_t width = cinfo.output_width;
    row.resize(width * components);
    JSAMPROW rowPointer = row.data();
    unsigned char* out = m_pData;
    // Adobe's writers store CMYK inverted; without their marker the values are taken as printed ink.
    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        // A memory source does not suspend, so fewer than one row means the data ran out; the
        // half-filled image is freed.
        if (jpeg_read_scanlines(&cinfo, &rowPointer, 1) != 1) {
            CCLog("q2d: Can't decode JPEG data: scanline %u missing", cinfo.output_scanline);
            jpeg_destroy_decompress(&cinfo);
            freeData();
            return false;
        }
        if (!cmyk) {
            std::memcpy(out, row.data(), width * 3);
        } else {
            for (size_t x = 0; x < width; ++x) {
                const unsigned char* p = &row[x * 4];
                // Each value becomes its ink-free amount, 255 meaning no ink.
                unsigned c = inverted ? p[0] : 255u - p[0];
                unsigned m = inverted ? p[1] : 255u - p[1];
                unsigned y = inverted ? p[2] : 255u - p[2];
                unsigned k = inverted ? p[3] : 255u - p[3];
                // Each colour is the ink-free amount times the key's, rounded to nearest: c = 200
                // and k = 128 give (25600 + 127) / 255 = 100.
                out[x * 3 + 0] = static_cast<unsigned char>((c * k + 127) / 255);
                out[x * 3 + 1] = static_cast<unsigned char>((m * k + 127) / 255);
                out[x * 3 + 2] = static_cast<unsigned char>((y * k + 127) / 255);
            }
        }
        out += width * 3;
    }
    jpeg_destroy_decompress(&cinfo);
    m_nBitsPerComponent = 8;
    return true;
}

bool CCImage::_saveImageToJPG(const char* pszFilePath) {
    if (pszFilePath == nullptr || m_pData == nullptr) return false;
    jpeg_compress_struct cinfo;
    JpegError error;
    cinfo.err = &setUpErrors(&error)->pub;
    jpeg_create_compress(&cinfo);
    // The file is opened only after the compressor exists; if opening fails the compressor is
    // destroyed.
    FILE* file = CCFileUtils::sharedFileUtils()->openFile(pszFilePath, "wb");
    if (file == nullptr) {
        CCLog("q2d: Can't open %s for writing", pszFilePath);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    const size_t width = m_nWidth;
    const size_t height = m_nHeight;
    std::vector<unsigned char> rgb;
    // Any libjpeg error while writing lands here; the partly written file is closed but left on
    // disk.
    if (setjmp(error.jump)) {
        CCLog("q2d: Can't write JPEG file %s: %s", pszFilePath, error.message);
        jpeg_destroy_compress(&cinfo);
        std::fclose(file);
        return false;
    }
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = m_nWidth;
    cinfo.image_height = m_nHeight;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so the colour space and component count are set
    // before it.
    jpeg_set_defaults(&cinfo);
    // TRUE writes complete tables, giving a standalone file.
    jpeg_start_compress(&cinfo, TRUE);

    const unsigned char* source = m_pData;
    // With alpha the pixels are 4 bytes each, and the first three are packed into rgb, dropping
    // alpha; without alpha m_pData is already packed RGB.
    if (m_bHasAlpha) {
        rgb.resize(width * height * 3);
        for (size_t i = 0, n = width * height; i < n; ++i) std::memcpy(&rgb[i * 3], m_pData + i * 4, 3);
        source = rgb.data();
    }
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const, but compression only reads the rows.
        JSAMPROW rowPointer = const_cast<unsigned char*>(source + cinfo.next_scanline * width * 3);
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // fclose flushes buffered output, so its failure means the file may be incomplete.
    if (std::fclose(file) != 0) {
        CCLog("q2d: Can't write JPEG file %s", pszFilePath);
        return false;
    }
    return true;
}

}  // namespace q2d
