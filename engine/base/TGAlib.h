#pragma once
// A minimal Truevision TGA reader: uncompressed true-colour and grey-scale images and
// run-length-encoded true-colour images, loaded bottom row first with red before blue.
#include <cstddef>
#include <cstdint>

namespace q2d {

enum {
    TGA_OK = 0,
    // The pixel data could not be read: the file is cut short.
    TGA_ERROR_READING_FILE = 2,
    // Colour-mapped images are not supported.
    TGA_ERROR_INDEXED_COLOR = 3,
    // The file is too short for the header, or memory ran out.
    TGA_ERROR_MEMORY = 4,
    // Any other image type, or a size or depth this reader does not take.
    TGA_ERROR_UNSUPPORTED = 5,
};

typedef struct sImageTGA {
    int status;
    unsigned char type;
    unsigned char pixelDepth;
    int16_t width;
    int16_t height;
    // width * height * (pixelDepth / 8) bytes.
    unsigned char* imageData;
    // 1 while the rows are stored top row first.
    int flipped;
} tImageTGA;

// Largest width and height taken: tile maps are small, and this bounds the memory a file can ask for.
constexpr int kTGAMaxDimension = 8192;
// The largest file read: the biggest image taken at 32 bits, plus header, identification field
// and a colour map's worth of slack.
constexpr uint64_t kTGAMaxFileSize = uint64_t(kTGAMaxDimension) * kTGAMaxDimension * 4 + 65536;

// Null when the file cannot be read; otherwise a new image whose status tells the outcome.
sImageTGA* ccTGALoad(const char* pszFilename);
// The same from bytes already in memory; null only for null data of non-zero size.
sImageTGA* ccTGALoadBuffer(const unsigned char* buffer, size_t bufSize);
// Frees the pixels and the structure; nothing for null.
void ccTGADestroy(sImageTGA* info);
// Reverses the row order and clears the flipped flag; leaves both alone when out of memory.
void ccTGAFlipImage(sImageTGA* info);

// The pixel readers behind ccTGALoad; info's size, depth and imageData must be set. True when
// every pixel was read.
bool ccTGALoadImageData(const unsigned char* buffer, size_t bufSize, sImageTGA* info);
bool ccTGALoadRLEImageData(const unsigned char* buffer, size_t bufSize, sImageTGA* info);

}  // namespace q2d
