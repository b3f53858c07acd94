/*
 * Builds PVR texture files in memory for the loader tests. makePvrV3 and makePvrV2 each write a
 * 52-byte little-endian header and then append the caller's bytes unchanged, so a test can declare
 * sizes that the data does not match. pvrPattern fills level data with bytes whose positions can
 * be told apart. wrapCcz and writeGzip wrap a finished file, and writeBytes stores any of these
 * buffers at a path for the loaders that read from disk.
 */
#pragma once
// PVR files written at test time: version 3 and version 2 headers in front of level data, and
// their ".ccz" and gzip wrappings.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace quorvex_test {

using PvrBytes = std::vector<unsigned char>;

// Version 3 pixel formats (low half, high half).
struct PvrV3Format {
    // Written as the header's third 32-bit word, at byte 8.
    uint32_t low;
    // Written as the fourth word, at byte 12.
    uint32_t high;
};
constexpr PvrV3Format kPvrRGBA8888{0x61626772, 0x08080808};
constexpr PvrV3Format kPvrBGRA8888{0x61726762, 0x08080808};
constexpr PvrV3Format kPvrRGB888{0x00626772, 0x00080808};
constexpr PvrV3Format kPvrA8{0x00000061, 0x00000008};
constexpr PvrV3Format kPvrRGB565{0x00626772, 0x00050605};
constexpr PvrV3Format kPvrRGB16F{0x00626772, 0x00101010};
constexpr PvrV3Format kPvrRGBA16F{0x61626772, 0x10101010};
constexpr PvrV3Format kPvrR11G11B10F{0x00626772, 0x000A0B0B};
constexpr PvrV3Format kPvrRGB9E5{19, 0};
constexpr PvrV3Format kPvrPVRTC2RGBA{1, 0};
constexpr PvrV3Format kPvrPVRTC4RGB{2, 0};
constexpr PvrV3Format kPvrETC1{6, 0};
constexpr PvrV3Format kPvrDXT1{7, 0};

// Least significant byte first, so 0x12345678 is appended as 78 56 34 12.
inline void putLE32(PvrBytes* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// By default a 1 x 1 texture with one level, the RGBA 8888 format, no metadata and no data; tests
// set data to match whatever they declare.
struct PvrV3Spec {
    PvrV3Format format = kPvrRGBA8888;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t levels = 1;
    uint32_t flags = 0;
    uint32_t metadataLength = 0;
    // Everything after the metadata.
    PvrBytes data;
};

// Writes thirteen 32-bit words (52 bytes), with the height before the width, then metadataLength
// filler bytes of 0xEE, then data. Level data therefore starts at byte 52 + metadataLength, for
// example at 64 with 12 bytes of metadata.
inline PvrBytes makePvrV3(const PvrV3Spec& spec) {
    PvrBytes out;
    putLE32(&out, 0x03525650);
    putLE32(&out, spec.flags);
    putLE32(&out, spec.format.low);
    putLE32(&out, spec.format.high);
    putLE32(&out, 0);  // colour space
    putLE32(&out, 0);  // channel type
    putLE32(&out, spec.height);
    putLE32(&out, spec.width);
    putLE32(&out, 1);  // depth
    putLE32(&out, 1);  // surfaces
    putLE32(&out, 1);  // faces
    putLE32(&out, spec.levels);
    putLE32(&out, spec.metadataLength);
    out.insert(out.end(), spec.metadataLength, 0xEE);
    out.insert(out.end(), spec.data.begin(), spec.data.end());
    return out;
}

// A level-data block of the given size, each byte distinct enough to spot misplaced offsets.
inline PvrBytes pvrPattern(size_t size, unsigned char seed = 1) {
    // Byte i is seed + 7 * i modulo 256. With the default seed this gives 1, 8, 15, 22 and so on;
    // because 7 is odd, the sequence only repeats after 256 bytes.
    PvrBytes out(size);
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<unsigned char>(seed + i * 7);
    return out;
}

// extraFlags is ORed into the same header word as formatCode, so flag bits must stay clear of the
// code's bits.
struct PvrV2Spec {
    uint32_t formatCode = 0x12;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t extraFlags = 0;
    uint32_t alphaMask = 0xFF;
    // Declared data length; by default the data's own.
    int64_t dataLength = -1;
    PvrBytes data;
};

// The header is eleven words, the 4-byte tag and a final word: 52 bytes in all. The declared data
// length sits at byte 20, which is where a test patches it directly.
inline PvrBytes makePvrV2(const PvrV2Spec& spec) {
    PvrBytes out;
    putLE32(&out, 52);
    putLE32(&out, spec.height);
    putLE32(&out, spec.width);
    putLE32(&out, 0);
    putLE32(&out, spec.formatCode | spec.extraFlags);
    // A negative dataLength means the actual data size is declared; any other value lets a test
    // claim more or fewer bytes than it appends.
    putLE32(&out, spec.dataLength >= 0 ? static_cast<uint32_t>(spec.dataLength) : static_cast<uint32_t>(spec.data.size()));
    putLE32(&out, 32);
    putLE32(&out, 0);
    putLE32(&out, 0);
    putLE32(&out, 0);
    putLE32(&out, spec.alphaMask);
    out.insert(out.end(), {'P', 'V', 'R', '!'});
    putLE32(&out, 1);
    out.insert(out.end(), spec.data.begin(), spec.data.end());
    return out;
}

// fclose runs even after a short write, so the file is always closed; the function returns true
// only if every byte was written and the close succeeded.
inline bool writeBytes(const std::string& path, const PvrBytes& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// "CCZ!", zlib compression, version 2, big-endian uncompressed length, then a zlib stream.
inline PvrBytes wrapCcz(const PvrBytes& plain) {
    // compressBound gives a worst-case buffer size; compress then reports the size actually used,
    // and the buffer is trimmed to that.
    uLongf packedLength = compressBound(plain.size());
    PvrBytes packed(packedLength);
    compress(packed.data(), &packedLength, plain.data(), plain.size());
    packed.resize(packedLength);
    // The 4-byte tag, two bytes of 0 and a 2, then four zero bytes; the 32-bit plain length
    // follows to make a 16-byte header.
    PvrBytes out = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    const uint32_t length = static_cast<uint32_t>(plain.size());
    // Big-endian, so a plain length of 100 is written as 00 00 00 64.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(length >> shift));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// gzwrite returns the number of uncompressed bytes it accepted, so a short write shows up as a
// mismatch. gzclose must also succeed before the write counts as done.
inline bool writeGzip(const std::string& path, const PvrBytes& plain) {
    gzFile file = gzopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok = gzwrite(file, plain.data(), static_cast<unsigned>(plain.size())) == static_cast<int>(plain.size());
    return gzclose(file) == Z_OK && ok;
}

}  // namespace quorvex_test
