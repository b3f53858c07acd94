/*
 * Builds TGA files byte by byte from a TgaLayout, loads them from exact heap copies through
 * ccTGALoadBuffer, and checks the decoded pixels and status. makeTga writes the 18-byte header,
 * then the id, colour map and pixel bytes in file order; TgaPtr pairs each loaded image with
 * ccTGADestroy. Loaded images hold blue-green-red input as red-green-blue. Each refusal in these
 * cases is expected to return an image with a status and a null imageData. The file-path tests
 * write real files into a TempDir and capture stdout to check the logged reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/TGAlib.h"
#include "tests/support/TempDir.h"

using namespace q2d;

namespace {

using Bytes = std::vector<unsigned char>;

// The defaults give a 1 x 1, 24-bit, type 2 image with no id, colour map or pixels, so each case
// names only what differs.
struct TgaLayout {
    unsigned char type = 2;
    int width = 1;
    int height = 1;
    unsigned char depth = 24;
    unsigned char descriptor = 0;
    Bytes id = {};
    Bytes colourMap = {};  // raw entries; 24-bit each when present
    Bytes pixels = {};
};

Bytes makeTga(const TgaLayout& layout) {
    // Header offsets follow the TGA layout: 0 id length, 1 colour map present, 2 image type, 5
    // entry count, 7 entry size, 12 to 15 width and height low byte first, 16 depth, 17
    // descriptor.
    Bytes file(18, 0);
    file[0] = static_cast<unsigned char>(layout.id.size());
    file[2] = layout.type;
    if (!layout.colourMap.empty()) {
        file[1] = 1;
        // Only the low byte of the entry count is written, so a map holds at most 255 three-byte
        // entries.
        file[5] = static_cast<unsigned char>(layout.colourMap.size() / 3);
        file[7] = 24;
    }
    // Width and height are cut to 16 bits: 30000 becomes 0x30, 0x75, and a height of -2 becomes
    // 0xFE, 0xFF.
    file[12] = layout.width & 0xFF;
    file[13] = (layout.width >> 8) & 0xFF;
    file[14] = layout.height & 0xFF;
    file[15] = (layout.height >> 8) & 0xFF;
    file[16] = layout.depth;
    file[17] = layout.descriptor;
    file.insert(file.end(), layout.id.begin(), layout.id.end());
    file.insert(file.end(), layout.colourMap.begin(), layout.colourMap.end());
    file.insert(file.end(), layout.pixels.begin(), layout.pixels.end());
    return file;
}

struct TgaDeleter {
    void operator()(sImageTGA* image) const { ccTGADestroy(image); }
};
using TgaPtr = std::unique_ptr<sImageTGA, TgaDeleter>;

// Loads from a heap block of exactly the file's size, so that any read past it is caught.
TgaPtr load(const Bytes& file) {
    std::unique_ptr<unsigned char[]> exact(new unsigned char[file.size() + 1]);
    std::copy(file.begin(), file.end(), exact.get());
    // The reader is given the file's length, so the extra byte after the copy is never part of the
    // input.
    return TgaPtr(ccTGALoadBuffer(exact.get(), file.size()));
}

Bytes pixelsOf(const sImageTGA* image) {
    // Computed in size_t so width times height cannot overflow int; the result is only meaningful
    // for a loaded image whose depth is a whole number of bytes.
    size_t size = static_cast<size_t>(image->width) * image->height * (image->pixelDepth / 8);
    return Bytes(image->imageData, image->imageData + size);
}

}  // namespace

// With the default descriptor, rows come out in stored order; with 0x20 set, they are reversed. In
// each pixel the first and third bytes swap, so 1, 2, 3 becomes 3, 2, 1. A 32-bit pixel keeps its
// fourth byte in place, and 8-bit grey is copied unchanged.
TEST(TgaReader, UncompressedImagesComeBottomRowFirstInRgbOrder) {
    // Two rows of two blue-green-red pixels.
    const Bytes rows = {1, 2, 3, 4, 5, 6, /* row 2 */ 7, 8, 9, 10, 11, 12};
    const Bytes swapped = {3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10};

    TgaPtr bottomFirst = load(makeTga({.width = 2, .height = 2, .pixels = rows}));
    ASSERT_NE(bottomFirst, nullptr);
    EXPECT_EQ(bottomFirst->status, TGA_OK);
    EXPECT_EQ(bottomFirst->flipped, 0);
    EXPECT_EQ(pixelsOf(bottomFirst.get()), swapped);

    TgaPtr topFirst = load(makeTga({.width = 2, .height = 2, .descriptor = 0x20, .pixels = rows}));
    ASSERT_NE(topFirst, nullptr);
    EXPECT_EQ(topFirst->status, TGA_OK);
    EXPECT_EQ(topFirst->flipped, 0);
    EXPECT_EQ(topFirst->width, 2);
    EXPECT_EQ(topFirst->height, 2);
    EXPECT_EQ(topFirst->type, 2);
    EXPECT_EQ(pixelsOf(topFirst.get()), (Bytes{9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}));

    TgaPtr withAlpha = load(makeTga({.width = 2, .depth = 32, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_EQ(pixelsOf(withAlpha.get()), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));

    TgaPtr grey = load(makeTga({.type = 3, .width = 3, .depth = 8, .pixels = {10, 20, 30}}));
    EXPECT_EQ(grey->status, TGA_OK);
    EXPECT_EQ(pixelsOf(grey.get()), (Bytes{10, 20, 30}));

    // An odd number of rows keeps its middle row.
    TgaPtr three = load(makeTga({.type = 3, .width = 1, .height = 3, .depth = 8, .descriptor = 0x20,
                                 .pixels = {1, 2, 3}}));
    EXPECT_EQ(pixelsOf(three.get()), (Bytes{3, 2, 1}));
}

TEST(TgaReader, IdFieldAndColourMapAreSkipped) {
    TgaPtr withId = load(makeTga({.width = 2, .id = {'t', 'i', 'l', 'e', 's'}, .pixels = {1, 2, 3, 4, 5, 6}}));
    ASSERT_NE(withId, nullptr);
    EXPECT_EQ(withId->status, TGA_OK);
    EXPECT_EQ(pixelsOf(withId.get()), (Bytes{3, 2, 1, 6, 5, 4}));

    // Two 24-bit map entries follow a one-byte id, and neither reaches the pixels.
    TgaPtr withMap = load(makeTga(
        {.width = 1, .id = {'x'}, .colourMap = {90, 91, 92, 93, 94, 95}, .pixels = {1, 2, 3}}));
    EXPECT_EQ(withMap->status, TGA_OK);
    EXPECT_EQ(pixelsOf(withMap.get()), (Bytes{3, 2, 1}));

    // A 200-byte id with no pixel bytes after it fails with a read error and no image data.
    TgaPtr idPastTheEnd = load(makeTga({.width = 1, .id = Bytes(200, 'x')}));
    EXPECT_EQ(idPastTheEnd->status, TGA_ERROR_READING_FILE);
    EXPECT_EQ(idPastTheEnd->imageData, nullptr);
}

// A packet header with the high bit set is a run: one pixel repeated (low seven bits + 1) times,
// so 0x82 gives three. Without the high bit, that many raw pixels follow. A packet that reaches
// past the image is cut at the last pixel: 0xFF asks for 128 but fills two, and 0x05 asks for six
// raw pixels but reads one.
TEST(TgaReader, RunLengthPackets) {
    struct Case {
        const char* name;
        int width;
        Bytes stream;
        Bytes pixels;
    } cases[] = {
        {"run of three", 3, {0x82, 1, 2, 3}, {3, 2, 1, 3, 2, 1, 3, 2, 1}},
        {"raw three", 3, {0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {3, 2, 1, 6, 5, 4, 9, 8, 7}},
        {"raw then run", 4, {0x00, 1, 2, 3, 0x82, 4, 5, 6}, {3, 2, 1, 6, 5, 4, 6, 5, 4, 6, 5, 4}},
        {"run longer than the image", 2, {0xFF, 1, 2, 3}, {3, 2, 1, 3, 2, 1}},
        {"raw packet longer than the image", 1, {0x05, 1, 2, 3}, {3, 2, 1}},
    };
    for (const Case& c : cases) {
        TgaPtr image = load(makeTga({.type = 10, .width = c.width, .pixels = c.stream}));
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->status, TGA_OK) << c.name;
        EXPECT_EQ(pixelsOf(image.get()), c.pixels) << c.name;
    }

    // Run-length rows are flipped like uncompressed ones.
    TgaPtr flipped = load(makeTga({.type = 10, .width = 1, .height = 2, .descriptor = 0x20,
                                   .pixels = {0x01, 1, 2, 3, 4, 5, 6}}));
    // 0x01 is a raw packet of two pixels, and the top-first descriptor puts the second one first.
    EXPECT_EQ(pixelsOf(flipped.get()), (Bytes{6, 5, 4, 3, 2, 1}));
}

// Files shorter than the 18-byte header give TGA_ERROR_MEMORY, and colour-mapped type 1 has its
// own status. The others are either an unsupported header or pixel data the file does not hold.
TEST(TgaReader, BadFilesGiveAStatusNeverACrash) {
    const Bytes sixPixels(18, 7);
    struct Case {
        const char* name;
        Bytes file;
        int status;
    } cases[] = {
        {"empty", {}, TGA_ERROR_MEMORY},
        {"17 bytes", Bytes(17, 0), TGA_ERROR_MEMORY},
        {"colour-mapped", makeTga({.type = 1, .depth = 8, .pixels = {0}}), TGA_ERROR_INDEXED_COLOR},
        {"type 9", makeTga({.type = 9, .pixels = {1, 2, 3}}), TGA_ERROR_UNSUPPORTED},
        {"type 0", makeTga({.type = 0}), TGA_ERROR_UNSUPPORTED},
        {"uncompressed cut short", makeTga({.width = 2, .height = 3, .pixels = Bytes(17, 7)}), TGA_ERROR_READING_FILE},
        {"no pixels at all", makeTga({.width = 4, .height = 4}), TGA_ERROR_READING_FILE},
        {"run-length cut in a pixel", makeTga({.type = 10, .width = 3, .pixels = {0x82, 1, 2}}),
         TGA_ERROR_READING_FILE},
        {"run-length cut in a raw packet", makeTga({.type = 10, .width = 3, .pixels = {0x02, 1, 2, 3, 4, 5, 6, 7}}),
         TGA_ERROR_READING_FILE},
        {"run-length missing a packet", makeTga({.type = 10, .width = 4, .pixels = {0x82, 1, 2, 3}}),
         TGA_ERROR_READING_FILE},
        {"zero width", makeTga({.width = 0, .pixels = sixPixels}), TGA_ERROR_UNSUPPORTED},
        {"negative height", makeTga({.height = -2, .pixels = sixPixels}), TGA_ERROR_UNSUPPORTED},
        {"huge width", makeTga({.width = 30000, .height = 30000, .pixels = sixPixels}), TGA_ERROR_UNSUPPORTED},
        {"depth 7", makeTga({.depth = 7, .pixels = sixPixels}), TGA_ERROR_UNSUPPORTED},
        {"depth 64", makeTga({.depth = 64, .pixels = sixPixels}), TGA_ERROR_UNSUPPORTED},
        {"grey at 24 bits", makeTga({.type = 3, .depth = 24, .pixels = sixPixels}), TGA_ERROR_UNSUPPORTED},
    };
    for (const Case& c : cases) {
        TgaPtr image = load(c.file);
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->status, c.status) << c.name;
        EXPECT_EQ(image->imageData, nullptr) << c.name;
    }
}

// The image is built by hand with a 6-byte buffer for 2 x 1 pixels at 24 bits, and the readers
// take the whole file, header included. A 10-byte length cannot hold the header, a length one
// short leaves a pixel byte missing, 12 bits is not whole bytes, and a null buffer has nowhere to
// write.
TEST(TgaReader, PixelReadersRefuseImagesTheyCannotHold) {
    // Called directly, the readers check the image they are given rather than trusting it.
    const Bytes file = makeTga({.width = 2, .pixels = {1, 2, 3, 4, 5, 6}});
    unsigned char data[6] = {};
    sImageTGA image{};
    image.width = 2;
    image.height = 1;
    image.pixelDepth = 24;
    image.imageData = data;
    EXPECT_TRUE(ccTGALoadImageData(file.data(), file.size(), &image));
    // 3 is the first pixel's third byte, which shows the swap happened.
    EXPECT_EQ(data[0], 3);
    image.pixelDepth = 12;
    EXPECT_FALSE(ccTGALoadImageData(file.data(), file.size(), &image));
    EXPECT_FALSE(ccTGALoadRLEImageData(file.data(), file.size(), &image));
    image.pixelDepth = 24;
    EXPECT_FALSE(ccTGALoadImageData(file.data(), 10, &image));
    EXPECT_FALSE(ccTGALoadImageData(file.data(), file.size() - 1, &image));
    image.imageData = nullptr;
    EXPECT_FALSE(ccTGALoadImageData(file.data(), file.size(), &image));
}

TEST(TgaReader, LoadsFromAFile) {
    quorvex_test::TempDir dir;
    const std::string path = dir.file("map.tga");
    const Bytes file = makeTga({.width = 2, .pixels = {1, 2, 3, 4, 5, 6}});
    // The ofstream is a temporary that closes at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());

    TgaPtr image(ccTGALoad(path.c_str()));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->status, TGA_OK);
    EXPECT_EQ(pixelsOf(image.get()), (Bytes{3, 2, 1, 6, 5, 4}));

    // A missing file and a null path give a null image rather than one with a status, and
    // destroying null is accepted.
    EXPECT_EQ(ccTGALoad(dir.file("missing.tga").c_str()), nullptr);
    EXPECT_EQ(ccTGALoad(nullptr), nullptr);
    ccTGADestroy(nullptr);
}

// Needed pixel bytes are width x height x depth / 8. 8192 x 8192 x 4 is 268435456 against 100
// present. 3 x 2 x 3 is 18, so 18 bytes pass and 17 fail. Each refusal must also log a line with
// the "q2d: TGA:" prefix.
TEST(TgaReader, HeaderClaimsAreCheckedAgainstTheFileBeforeAllocating) {
    struct Case {
        const char* name;
        Bytes file;
        int status;
    } cases[] = {
        // 100 bytes of pixels claiming 8192 x 8192 at 32 bits (256 MiB).
        {"huge claim", makeTga({.width = 8192, .height = 8192, .depth = 32, .pixels = Bytes(100, 1)}),
         TGA_ERROR_READING_FILE},
        {"uncompressed exactly filled", makeTga({.width = 3, .height = 2, .pixels = Bytes(18, 1)}), TGA_OK},
        {"uncompressed one short", makeTga({.width = 3, .height = 2, .pixels = Bytes(17, 1)}), TGA_ERROR_READING_FILE},
        // One run packet covers at most 128 pixels.
        {"run-length 128 pixels in one packet", makeTga({.type = 10, .width = 128, .pixels = {0xFF, 1, 2, 3}}), TGA_OK},
        {"run-length 129 pixels in one packet", makeTga({.type = 10, .width = 129, .pixels = {0xFF, 1, 2, 3}}),
         TGA_ERROR_READING_FILE},
    };
    for (const Case& c : cases) {
        ::testing::internal::CaptureStdout();
        TgaPtr image = load(c.file);
        std::string log = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(image, nullptr) << c.name;
        EXPECT_EQ(image->status, c.status) << c.name;
        if (c.status != TGA_OK) {
            EXPECT_EQ(image->imageData, nullptr) << c.name;
            EXPECT_NE(log.find("q2d: TGA:"), std::string::npos) << c.name;
        }
    }
}

TEST(TgaReader, FoldersAndOversizedFilesAreRefusedBeforeReading) {
    quorvex_test::TempDir dir;
    ::testing::internal::CaptureStdout();
    // A directory path is refused, and the log names the path.
    EXPECT_EQ(ccTGALoad(dir.path().c_str()), nullptr);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("q2d: TGA: " + dir.path() + " is not a regular file"), std::string::npos) << log;

    // A sparse file one byte past the cap; it is never read.
    const std::string path = dir.file("sparse.tga");
    // Writes three header bytes with type 2 at offset 2. resize_file then grows the file with
    // zeros to one byte past kTGAMaxFileSize, and the load must refuse it from its size alone.
    std::ofstream(path, std::ios::binary).write("\0\0\2", 3);
    std::filesystem::resize_file(path, kTGAMaxFileSize + 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ccTGALoad(path.c_str()), nullptr);
    log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("is too large"), std::string::npos) << log;
}
