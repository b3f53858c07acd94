/*
 * Reads TGA images from a file or from memory into an sImageTGA whose pixels are packed rows of
 * pixelDepth / 8 bytes, with three- and four-byte pixels reordered to red first. ccTGALoad reads
 * the whole file into a vector and passes it to ccTGALoadBuffer. That function parses the 18-byte
 * header, rejects unsupported types, sizes and depths, and checks that the file can hold the
 * pixels it claims. It then allocates imageData and calls the plain or the run-length reader,
 * flipping rows stored top first so callers get the bottom row first. Once the structure exists,
 * every failure is reported through status rather than a null return, and imageData stays set only
 * when every pixel was read.
 */
#include "engine/base/TGAlib.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "engine/platform/CCCommon.h"
#include "engine/platform/CCRegularFile.h"

namespace q2d {

namespace {

// Fixed length of the TGA header; the identification field, any colour map and then the pixels
// follow it in that order.
constexpr size_t kHeaderSize = 18;

// Two-byte fields are stored low byte first: the bytes 0x00 0x02 give 512.
unsigned int readLE16(const unsigned char* p) { return static_cast<unsigned int>(p[0]) | (p[1] << 8); }

// Depths 8, 16, 24 and 32 give 1 to 4 bytes; hasReadableShape allows only these, so a pixel never
// needs more than four bytes.
size_t bytesPerPixel(const sImageTGA* info) { return info->pixelDepth / 8; }

// Shape checks shared by the loader and the public pixel readers, so neither can be talked
// into writing past imageData.
bool hasReadableShape(const sImageTGA* info) {
    // Both pixel readers call this before touching imageData, so the byte count they compute
    // matches what ccTGALoadBuffer allocated for the same width, height and depth.
    return info != nullptr && info->imageData != nullptr && info->width > 0 && info->height > 0 &&
           info->width <= kTGAMaxDimension && info->height <= kTGAMaxDimension &&
           (info->pixelDepth == 8 || info->pixelDepth == 16 || info->pixelDepth == 24 || info->pixelDepth == 32);
}

size_t pixelCount(const sImageTGA* info) {
    // Widened before multiplying, so the pixel count is computed in size_t.
    return static_cast<size_t>(info->width) * static_cast<size_t>(info->height);
}

// Pixels follow the header, the image-identification field and any colour map.
bool pixelDataOffset(const unsigned char* buffer, size_t bufSize, size_t* offset) {
    if (buffer == nullptr || bufSize < kHeaderSize) return false;
    // buffer[0] is the length of the identification field, which is skipped whole.
    size_t at = kHeaderSize + buffer[0];
    // A colour map, even on a true-colour image, sits before the pixels. Its entry count is at
    // bytes 5 and 6, and its entry size in bits at byte 7 is rounded up to whole bytes: 256
    // entries of 15 bits take 512 bytes. The offset may land past bufSize, and callers check that.
    if (buffer[1] == 1) {
        const size_t entries = readLE16(buffer + 5);
        const size_t entryBytes = (static_cast<size_t>(buffer[7]) + 7) / 8;
        at += entries * entryBytes;
    }
    *offset = at;
    return true;
}

// Stored blue-green-red becomes red-green-blue.
void swapRedBlue(unsigned char* pixel, size_t bytes) {
    // Two-byte pixels, 16-bit colour or 16-bit grey, are left as stored.
    if (bytes >= 3) std::swap(pixel[0], pixel[2]);
}

// Grey-scale (type 3) takes 8 or 16 bits; the true-colour types 2 and 10 take 16, 24 or 32.
bool depthFitsType(unsigned char type, unsigned char depth) {
    if (type == 3) return depth == 8 || depth == 16;
    return depth == 16 || depth == 24 || depth == 32;
}

}  // namespace

bool ccTGALoadImageData(const unsigned char* buffer, size_t bufSize, sImageTGA* info) {
    size_t offset = 0;
    // The shape is checked first, so the byte total below never exceeds what imageData holds.
    if (!hasReadableShape(info) || !pixelDataOffset(buffer, bufSize, &offset)) return false;

    const size_t b = bytesPerPixel(info);
    const size_t total = pixelCount(info) * b;
    // An offset past the end counts as zero pixel bytes; the subtraction runs only when offset is
    // at most bufSize, so it cannot wrap.
    if (offset > bufSize || bufSize - offset < total) {
        CCLog("q2d: TGA: file cut short: %zu bytes of pixels expected, %zu present", total,
              offset > bufSize ? size_t{0} : bufSize - offset);
        return false;
    }
    // Rows are copied in stored order; ccTGALoadBuffer fixes the row order afterwards.
    std::memcpy(info->imageData, buffer + offset, total);
    if (b >= 3) {
        for (size_t i = 0; i < total; i += b) swapRedBlue(info->imageData + i, b);
    }
    return true;
}

bool ccTGALoadRLEImageData(const unsigned char* buffer, size_t bufSize, sImageTGA* info) {
    size_t pos = 0;
    if (!hasReadableShape(info) || !pixelDataOffset(buffer, bufSize, &pos)) return false;

    const size_t b = bytesPerPixel(info);
    const size_t total = pixelCount(info);
    unsigned char* out = info->imageData;
    size_t done = 0;

    while (done < total) {
        // Running out of input leaves done below total, which is reported after the loop.
        if (pos >= bufSize) break;
        const unsigned char header = buffer[pos++];
        const bool run = (header & 0x80) != 0;
        // The low seven bits plus one give 1 to 128 pixels. For example, 0x83 is a run of 4 copies
        // of one pixel, and 0x02 is 3 literal pixels that follow.
        size_t count = (header & 0x7F) + 1u;
        // A packet reaching past the image is cut, never written beyond it.
        if (count > total - done) count = total - done;

        if (run) {
            // A run packet needs one whole pixel after its header byte.
            if (bufSize - pos < b) break;
            // Four bytes suffice because depth is at most 32 bits.
            unsigned char pixel[4];
            std::memcpy(pixel, buffer + pos, b);
            swapRedBlue(pixel, b);
            pos += b;
            for (size_t k = 0; k < count; k++) {
                std::memcpy(out, pixel, b);
                out += b;
            }
        } else {
            // Divides rather than multiplying count by b, so the test cannot overflow. With b = 3
            // and 7 bytes left, only 2 literal pixels fit.
            if ((bufSize - pos) / b < count) break;
            for (size_t k = 0; k < count; k++) {
                std::memcpy(out, buffer + pos, b);
                swapRedBlue(out, b);
                out += b;
                pos += b;
            }
        }
        done += count;
    }

    // Pixels already written stay in imageData; ccTGALoadBuffer frees them when this returns
    // false.
    if (done < total) {
        CCLog("q2d: TGA: run-length data cut short after %zu of %zu pixels", done, total);
        return false;
    }
    return true;
}

void ccTGAFlipImage(sImageTGA* info) {
    if (info == nullptr || info->imageData == nullptr || info->width <= 0 || info->height <= 0) return;
    // One scratch row is used to swap row y with row height - 1 - y. With height 5, rows 0 and 4
    // swap, rows 1 and 3 swap, and row 2 stays put.
    const size_t rowSize = static_cast<size_t>(info->width) * bytesPerPixel(info);
    unsigned char* row = new (std::nothrow) unsigned char[rowSize];
    // Without the scratch row, flipped stays set; ccTGALoadBuffer reads that as running out of
    // memory.
    if (row == nullptr) return;

    const int height = info->height;
    for (int y = 0; y < height / 2; y++) {
        unsigned char* top = info->imageData + static_cast<size_t>(y) * rowSize;
        unsigned char* bottom = info->imageData + static_cast<size_t>(height - 1 - y) * rowSize;
        std::memcpy(row, top, rowSize);
        std::memcpy(top, bottom, rowSize);
        std::memcpy(bottom, row, rowSize);
    }
    delete[] row;
    info->flipped = 0;
}

void ccTGADestroy(sImageTGA* info) {
    if (info == nullptr) return;
    // Pairs with the new[] and new in ccTGALoadBuffer, with or without pixels.
    delete[] info->imageData;
    delete info;
}

sImageTGA* ccTGALoadBuffer(const unsigned char* buffer, size_t bufSize) {
    // Null data of zero size goes on to the header-length check and comes back with
    // TGA_ERROR_MEMORY.
    if (buffer == nullptr && bufSize > 0) return nullptr;
    // Value-initialised: imageData null, flipped 0 and status 0 until set below.
    sImageTGA* info = new (std::nothrow) sImageTGA{};
    if (info == nullptr) return nullptr;

    if (bufSize < kHeaderSize) {
        CCLog("q2d: TGA: file of %zu bytes is too short for the header", bufSize);
        info->status = TGA_ERROR_MEMORY;
        return info;
    }
    info->type = buffer[2];
    // Cast through int16_t, so a stored value above 32767 turns negative and fails the size check.
    info->width = static_cast<int16_t>(readLE16(buffer + 12));
    info->height = static_cast<int16_t>(readLE16(buffer + 14));
    info->pixelDepth = buffer[16];
    // Bit 5 of the descriptor byte set means the first stored row is the top one.
    info->flipped = (buffer[17] & 0x20) != 0 ? 1 : 0;

    if (info->type == 1) {
        CCLog("q2d: TGA: colour-mapped images are not supported");
        info->status = TGA_ERROR_INDEXED_COLOR;
        return info;
    }
    if (info->type != 2 && info->type != 3 && info->type != 10) {
        CCLog("q2d: TGA: image type %d is not supported", info->type);
        info->status = TGA_ERROR_UNSUPPORTED;
        return info;
    }
    // Colour map types 0 (none) and 1 (present) are the only ones whose size this reader can skip
    // over.
    if (buffer[1] > 1) {
        CCLog("q2d: TGA: unknown colour map type %d", buffer[1]);
        info->status = TGA_ERROR_UNSUPPORTED;
        return info;
    }
    if (info->width <= 0 || info->height <= 0 || info->width > kTGAMaxDimension ||
        info->height > kTGAMaxDimension || !depthFitsType(info->type, info->pixelDepth)) {
        CCLog("q2d: TGA: unsupported size %d x %d or depth %d for type %d", info->width, info->height,
              info->pixelDepth, info->type);
        info->status = TGA_ERROR_UNSUPPORTED;
        return info;
    }

    const size_t dataSize = pixelCount(info) * bytesPerPixel(info);
    // The file must hold what its header claims before anything that size is allocated: an
    // uncompressed image needs every byte, a run-length one at least one packet per 128 pixels.
    size_t offset = 0;
    // The header length was checked above, so this cannot fail here.
    pixelDataOffset(buffer, bufSize, &offset);
    const size_t present = offset < bufSize ? bufSize - offset : 0;
    // A 300 x 1 run-length image at 32 bits needs (300 + 127) / 128 = 3 packets of at least 1 + 4
    // bytes, so 15 bytes.
    const size_t needed = info->type == 10 ? (pixelCount(info) + 127) / 128 * (1 + bytesPerPixel(info)) : dataSize;
    if (present < needed) {
        CCLog("q2d: TGA: header claims %d x %d at %d bits, but the file holds only %zu bytes of pixels",
              info->width, info->height, info->pixelDepth, present);
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }
    info->imageData = new (std::nothrow) unsigned char[dataSize]();
    if (info->imageData == nullptr) {
        CCLog("q2d: TGA: out of memory for %zu bytes of pixels", dataSize);
        info->status = TGA_ERROR_MEMORY;
        return info;
    }

    // Type 10 is run-length encoded; types 2 and 3 are stored as they are.
    const bool read = info->type == 10 ? ccTGALoadRLEImageData(buffer, bufSize, info)
                                       : ccTGALoadImageData(buffer, bufSize, info);
    if (!read) {
        // Never hand out half-read pixels.
        delete[] info->imageData;
        info->imageData = nullptr;
        info->status = TGA_ERROR_READING_FILE;
        return info;
    }

    info->status = TGA_OK;
    if (info->flipped) {
        ccTGAFlipImage(info);
        // The flip leaves flipped set only when its scratch row could not be allocated; the pixels
        // are kept, still top row first.
        if (info->flipped) info->status = TGA_ERROR_MEMORY;
    }
    return info;
}

sImageTGA* ccTGALoad(const char* pszFilename) {
    if (pszFilename == nullptr) return nullptr;
    FILE* file = platform::openRegularFile(pszFilename, "rb");
    if (file == nullptr) {
        if (errno == EISDIR || errno == EINVAL) CCLog("q2d: TGA: %s is not a regular file", pszFilename);
        else CCLog("q2d: TGA: could not open %s, errno %d", pszFilename, errno);
        return nullptr;
    }
    // A folder opens for reading here; only a regular file of a sane size is read.
    struct stat st {};
    // fstat runs on the opened handle, so the type and size checked belong to the very file being
    // read.
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
        CCLog("q2d: TGA: %s is not a regular file", pszFilename);
        std::fclose(file);
        return nullptr;
    }
    // The size is bounded before the vector below is allocated.
    if (static_cast<uint64_t>(st.st_size) > kTGAMaxFileSize) {
        CCLog("q2d: TGA: %s is too large (%lld bytes)", pszFilename, static_cast<long long>(st.st_size));
        std::fclose(file);
        return nullptr;
    }
    std::vector<unsigned char> bytes(static_cast<size_t>(st.st_size));
    // An empty file skips fread, since the vector's data() may then be null.
    const size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        CCLog("q2d: TGA: could not read %s", pszFilename);
        return nullptr;
    }
    // A short read without an error just shrinks the buffer; ccTGALoadBuffer then reports the
    // missing pixels.
    bytes.resize(read);
    return ccTGALoadBuffer(bytes.data(), bytes.size());
}

}  // namespace q2d
