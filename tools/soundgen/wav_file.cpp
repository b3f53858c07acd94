/*
 * Writes and reads little-endian 16-bit PCM WAV files. wav_write builds the 44-byte header and the
 * samples in memory, writes them to PATH.tmp and renames that file over PATH. wav_read loads a
 * file's bytes and hands them to wav_parse. wav_parse walks the RIFF chunks, taking the format
 * from the 'fmt ' chunk and the samples from the first 'data' chunk after it.
 */
#include "tools/soundgen/wav_file.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace soundgen {
namespace {

// Least significant byte first, as RIFF fields are stored.
void put_u32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
uint32_t get_u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

bool wav_write(const std::string& path, const std::vector<int16_t>& samples, int sample_rate,
               int channels, std::string* error) {
    const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> b;
    b.reserve(44 + data_bytes);
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // 36 + data bytes is the file length minus the 8 bytes of the 'RIFF' tag and this size field.
    put_u32(b, 36 + data_bytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, static_cast<uint16_t>(channels));
    put_u32(b, static_cast<uint32_t>(sample_rate));
    // Byte rate and block align both take 2 bytes per sample per channel. For example, 44,100 Hz
    // stereo gives 176,400 bytes/s and 4-byte frames.
    put_u32(b, static_cast<uint32_t>(sample_rate * channels * 2));
    put_u16(b, static_cast<uint16_t>(channels * 2));
    put_u16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put_u32(b, data_bytes);
    for (int16_t s : samples) put_u16(b, static_cast<uint16_t>(s));

    const std::string temp = path + ".tmp";
    {
        // Truncating clears anything left in the temporary file by an earlier failed run.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        out.flush();
        // The flush comes before the stream check so that buffered write errors show up here.
        if (!out) {
            if (error) *error = "cannot write " + temp;
            std::remove(temp.c_str());
            return false;
        }
    }
    // POSIX rename replaces an existing target in one step, so readers see either the old file or
    // the whole new one.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = "cannot rename " + temp + " to " + path;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool wav_parse(const std::vector<uint8_t>& bytes, WAV_DATA* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    // Chunks begin after the 12-byte RIFF header, and each has a 4-byte id followed by a 4-byte
    // size.
    size_t pos = 12;
    bool have_format = false;
    while (pos + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + pos;
        uint32_t size = get_u32(chunk + 4);
        size_t body = pos + 8;
        // A streamed writer may leave the data size open; take what the file holds.
        size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // Both the declared size and the bytes actually present must cover the 16 PCM format
            // bytes.
            if (size < 16 || available < 16) return fail("short format chunk");
            if (get_u16(chunk + 8) != 1) return fail("not PCM");
            out->channels = get_u16(chunk + 10);
            out->sample_rate = static_cast<int>(get_u32(chunk + 12));
            out->bits = get_u16(chunk + 22);
            if (out->bits != 16) return fail("not 16-bit");
            if (out->channels < 1 || out->channels > 2) return fail("unsupported channel count");
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) return fail("data before format");
            // The sample count is the smaller of declared and present bytes, halved, so an odd
            // trailing byte is dropped.
            size_t n = std::min<size_t>(size, available) / 2;
            out->samples.resize(n);
            for (size_t i = 0; i < n; ++i)
                out->samples[i] = static_cast<int16_t>(get_u16(bytes.data() + body + 2 * i));
            // Parsing stops at the first data chunk, and later chunks are not examined.
            return true;
        }
        if (size > available) return fail("chunk runs past the end");
        // Chunk bodies are padded to an even length, so an odd size skips one extra byte.
        pos = body + size + (size & 1);
    }
    return fail("no data chunk");
}

bool wav_read(const std::string& path, WAV_DATA* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    // The whole file is read into memory before parsing.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!wav_parse(bytes, out, error)) {
        // The parser's reason gets the path as a prefix.
        if (error) *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace soundgen
