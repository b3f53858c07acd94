/*
 * Builds little-endian RIFF/WAVE byte images in memory and writes them to disk for the sound
 * loader tests. Samples come from tone or a literal list, pcm_bytes turns them into bytes, and
 * wav_file wraps them with a format chunk described by WAV_FORMAT. write_file stores the result on
 * disk. Tests also patch single bytes of an image to make broken files.
 */
#pragma once
// Generated WAV files for the sound tests.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace sound_test {

inline void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half is written first, so the four bytes come out in little-endian order.
inline void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}
inline void put_tag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// Fields of the format chunk; the defaults describe 16-bit mono PCM at 44100 Hz.
struct WAV_FORMAT {
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    uint16_t block_align = 0;  // 0: bits / 8 x channels
};

// A RIFF/WAVE file: the format chunk, then the data chunk holding `data`.
inline std::vector<uint8_t> wav_file(const WAV_FORMAT& format, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    put_tag(out, "RIFF");
    // Placeholder for the RIFF size, patched once the whole image is built.
    put_u32(out, 0);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    const uint16_t align = format.block_align ? format.block_align : format.bits / 8 * format.channels;
    put_u16(out, format.tag);
    put_u16(out, format.channels);
    put_u32(out, format.rate);
    // The byte rate is the rate times the block size: 44100 x 2 = 88200 for the default format.
    put_u32(out, format.rate * align);
    put_u16(out, align);
    put_u16(out, format.bits);
    put_tag(out, "data");
    put_u32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // A pad byte keeps the chunk word-aligned; it is not counted in the data size written above.
    if (data.size() & 1) out.push_back(0);
    // The RIFF size leaves out its tag and its size field: with the default format and 8 data
    // bytes the image is 52 bytes long and this field holds 44.
    const uint32_t riff = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riff >> (8 * i));
    return out;
}

inline std::vector<uint8_t> pcm_bytes(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) put_u16(out, static_cast<uint16_t>(s));
    return out;
}

// A sine tone, 16-bit mono.
inline std::vector<int16_t> tone(double hertz, double seconds, uint32_t rate, double amplitude) {
    // The sample count truncates: 0.5 s at 44100 Hz gives 22050 samples.
    std::vector<int16_t> samples(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2.0 * M_PI * hertz * i / rate)));
    return samples;
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so it is flushed and closed before this returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace sound_test
