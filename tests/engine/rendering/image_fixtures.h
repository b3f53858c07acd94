#pragma once
// Image files made at test time with the same libraries the engine decodes with (TIFF is laid
// out by hand), and the shared set-up of the rendering tests.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <unistd.h>
#include <webp/encode.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/CCAutoreleasePool.h"
#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/rendering/CCImage.h"
#include "tests/support/TempDir.h"

namespace quorvex_test {

using Bytes = std::vector<unsigned char>;

// An image released when it goes out of scope.
struct ImageRelease {
    void operator()(q2d::CCImage* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<q2d::CCImage, ImageRelease>;

// What the engine logged while the call ran.
inline std::string captureLog(const std::function<void()>& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

// ---- PNG ----

struct PngLayout {
    int width = 1;
    int height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    // Packed rows as PNG stores them (16-bit samples big-endian).
    Bytes pixels;
    std::vector<png_color> palette;
    Bytes transparency;
    int interlace = PNG_INTERLACE_NONE;
    // Only the signature, the header chunk and the start of the data.
    bool headerOnly = false;
};

inline Bytes encodePng(const PngLayout& layout) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            auto* sink = static_cast<Bytes*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType, layout.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!layout.palette.empty()) {
        png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    }
    if (!layout.transparency.empty()) {
        png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
    }
    png_write_info(png, info);
    if (layout.headerOnly) {
        png_destroy_write_struct(&png, &info);
        // The start of an image data chunk, where a reader stops reading the header.
        out.insert(out.end(), {0, 0, 0, 0, 'I', 'D', 'A', 'T'});
        return out;
    }
    size_t rowBytes = layout.pixels.size() / static_cast<size_t>(layout.height);
    for (int y = 0; y < layout.height; ++y) rows.push_back(const_cast<png_bytep>(layout.pixels.data() + y * rowBytes));
    png_set_interlace_handling(png);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Rewrites the height in a PNG's header (with its checksum), making a file that claims more or
// fewer rows than its data holds.
inline void setPngHeight(Bytes* file, uint32_t height) {
    // Signature 8, chunk length 4, "IHDR" 4, width 4, then the height.
    const size_t at = 8 + 4 + 4 + 4;
    for (int i = 0; i < 4; ++i) (*file)[at + i] = static_cast<unsigned char>(height >> (24 - 8 * i));
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 12; i < 12 + 4 + 13; ++i) {
        crc ^= (*file)[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) (*file)[29 + i] = static_cast<unsigned char>(crc >> (24 - 8 * i));
}

// ---- JPEG ----

struct JpegSink {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

inline Bytes encodeJpeg(int width, int height, int components, J_COLOR_SPACE space, const Bytes& pixels,
                        int quality = 100) {
    jpeg_compress_struct cinfo;
    JpegSink error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegSink*>(c->err)->jump, 1); };
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels.data() + cinfo.next_scanline * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// ---- WebP ----

inline Bytes encodeWebpLossless(int width, int height, const Bytes& rgba) {
    uint8_t* output = nullptr;
    size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &output);
    Bytes out(output, output + size);
    WebPFree(output);
    return out;
}

// ---- TIFF: one uncompressed strip, 8 bits per sample ----

struct TiffLayout {
    uint32_t width = 1;
    uint32_t height = 1;
    uint16_t samples = 3;  // 1 grey, 3 RGB, 4 RGB with alpha
    uint16_t extraSample = 2;  // for 4 samples: 1 associated (premultiplied), 2 unassociated alpha
    bool bigEndian = false;
    Bytes pixels;
    // Overrides for a file that lies about where its pixels are.
    int64_t stripOffset = -1;
    int64_t stripByteCount = -1;
};

inline Bytes buildTiff(const TiffLayout& layout) {
    Bytes out;
    auto put16 = [&](uint16_t v) {
        if (layout.bigEndian) out.insert(out.end(), {uint8_t(v >> 8), uint8_t(v)});
        else out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    };
    auto put32 = [&](uint32_t v) {
        if (layout.bigEndian) out.insert(out.end(), {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
        else out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    };
    struct Entry {
        uint16_t tag;
        uint16_t type;  // 3 SHORT, 4 LONG
        uint32_t count;
        uint32_t value;
    };
    const bool alpha = layout.samples == 4;
    const uint16_t entryCount = alpha ? 11 : 10;
    const uint32_t ifdSize = 2 + entryCount * 12 + 4;
    const uint32_t bitsOffset = 8 + ifdSize;
    const uint32_t bitsSize = layout.samples > 2 ? layout.samples * 2u : 0u;
    const uint32_t dataOffset = bitsOffset + bitsSize;
    const uint32_t dataSize = static_cast<uint32_t>(layout.pixels.size());
    std::vector<Entry> entries = {
        {256, 4, 1, layout.width},
        {257, 4, 1, layout.height},
        {258, 3, layout.samples, layout.samples > 2 ? bitsOffset : 8u},
        {259, 3, 1, 1},
        {262, 3, 1, layout.samples >= 3 ? 2u : 1u},
        {273, 4, 1, layout.stripOffset >= 0 ? uint32_t(layout.stripOffset) : dataOffset},
        {277, 3, 1, layout.samples},
        {278, 4, 1, layout.height},
        {279, 4, 1, layout.stripByteCount >= 0 ? uint32_t(layout.stripByteCount) : dataSize},
        {284, 3, 1, 1},
    };
    if (alpha) entries.push_back({338, 3, 1, layout.extraSample});
    out.insert(out.end(), layout.bigEndian ? std::initializer_list<uint8_t>{'M', 'M'}
                                         : std::initializer_list<uint8_t>{'I', 'I'});
    put16(42);
    put32(8);
    put16(entryCount);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        if (e.type == 3 && e.count * 2 <= 4) {
            put16(static_cast<uint16_t>(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    for (uint32_t i = 0; i < bitsSize / 2; ++i) put16(8);
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    return out;
}

// ---- set-up ----

// The game's assets as the build lays them out beside the test programs (the menu font's folder
// is linked in), with a trailing '/'; empty when the font is missing.
inline std::string assetsDirectory() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    if (ec || !std::filesystem::exists(dir / "fonts/Oswald-Regular.ttf", ec)) return {};
    return dir.string() + "/";
}

class RenderingTest : public ::testing::Test {
protected:
    RenderingTest() : dataHome_(data_.path()) {}

    void SetUp() override {
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        q2d::CCPoolManager::sharedPoolManager()->push();
    }

    void TearDown() override {
        q2d::CCFileUtils::purgeFileUtils();
        q2d::CCPoolManager::purgePoolManager();
    }

    q2d::CCFileUtils* utils() { return q2d::CCFileUtils::sharedFileUtils(); }
    std::string scratch(const std::string& name) const { return scratch_.path() + "/" + name; }

    TempDir data_;
    TempDir scratch_;
    ScopedDataHome dataHome_;
};

}  // namespace quorvex_test
