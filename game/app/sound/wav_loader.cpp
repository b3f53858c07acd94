/*
 * Checks a RIFF/WAVE image and copies its 16-bit PCM samples, mono or stereo, into a WAV_SAMPLE;
 * wav_load_file reads a whole file into a buffer and hands it to wav_parse. The parser walks the
 * chunks inside the RIFF bound, keeps the first format and first data chunk, and only then
 * validates the format and copies the samples. Every refusal goes through refuse, which logs the
 * name and reason and returns false, so each check ends the call in one statement.
 */
#include "game/app/sound/wav_loader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/ccReadBuffer.h"
#include "engine/platform/CCCommon.h"
#include "engine/platform/CCRegularFile.h"

namespace {

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;
constexpr uint32_t MIN_RATE = 1000;
constexpr uint32_t MAX_RATE = 192000;
// No sound of ours comes near this; a bigger file is refused before it is read.
constexpr long MAX_FILE_SIZE = 256L * 1024 * 1024;

// Fields are little-endian: the bytes 0x34 0x12 read as 0x1234.
uint16_t read_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t read_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool refuse(const char* name, const char* why) {
    q2d::CCLog("Sound file %s refused: %s", name, why);
    return false;
}

}  // namespace

bool wav_parse(const uint8_t* data, size_t size, const char* name, WAV_SAMPLE& out) {
    out = WAV_SAMPLE{};
    // Twelve bytes hold the RIFF tag, its size and the WAVE tag; anything shorter cannot be
    // checked.
    if (data == nullptr || size < 12) return refuse(name, "truncated header");
    if (std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return refuse(name, "not a RIFF/WAVE file");
    const uint32_t riff_size = read_u32(data + 4);
    // The RIFF size counts from byte 8, so a 100-byte file allows at most 92; bytes past end are
    // ignored, and a size under 4 could not hold the WAVE tag.
    if (riff_size < 4 || riff_size > size - 8) return refuse(name, "RIFF chunk larger than the file");
    const size_t end = 8 + static_cast<size_t>(riff_size);

    const uint8_t* format = nullptr;
    uint32_t format_size = 0;
    const uint8_t* samples = nullptr;
    uint32_t samples_size = 0;
    size_t offset = 12;
    while (offset < end) {
        if (end - offset < 8) return refuse(name, "truncated chunk header");
        const uint8_t* chunk = data + offset;
        const uint32_t chunk_size = read_u32(chunk + 4);
        // Bounded by the RIFF end, so neither kept pointer can run past the data.
        if (chunk_size > end - offset - 8) return refuse(name, "chunk larger than the file");
        // Later fmt or data chunks and every other chunk are stepped over.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && format == nullptr) {
            format = chunk + 8;
            format_size = chunk_size;
        } else if (std::memcmp(chunk, "data", 4) == 0 && samples == nullptr) {
            samples = chunk + 8;
            samples_size = chunk_size;
        }
        // Chunks are padded to an even size.
        offset += 8 + static_cast<size_t>(chunk_size) + (chunk_size & 1u);
    }
    if (format == nullptr) return refuse(name, "no format chunk");
    if (samples == nullptr) return refuse(name, "no data chunk");
    // Sixteen bytes cover the tag, channels, rate, byte rate, block align and bit depth read
    // below.
    if (format_size < 16) return refuse(name, "format chunk too short");

    uint16_t tag = read_u16(format);
    if (tag == FORMAT_EXTENSIBLE) {
        // The extensible layout puts its sub-format at byte 24, so the full 40-byte chunk is
        // required before reading there.
        if (format_size < 40) return refuse(name, "extensible format chunk too short");
        tag = read_u16(format + 24);  // the sub-format GUID's first field
    }
    const uint16_t channels = read_u16(format + 2);
    const uint32_t rate = read_u32(format + 4);
    const uint16_t block_align = read_u16(format + 12);
    const uint16_t bits = read_u16(format + 14);
    if (tag != FORMAT_PCM) return refuse(name, "not PCM");
    if (bits != 16) return refuse(name, "not 16-bit samples");
    if (channels != 1 && channels != 2) return refuse(name, "not mono or stereo");
    // One 16-bit sample per channel per frame: 2 bytes mono, 4 stereo.
    if (block_align != 2 * channels) return refuse(name, "bad block align");
    if (rate < MIN_RATE || rate > MAX_RATE) return refuse(name, "sample rate out of range");

    // A trailing partial frame is dropped: 1003 bytes of stereo keep 1000, giving 500 samples or
    // 250 frames. block_align is 2 or 4 here, so the modulo never divides by zero.
    const uint32_t usable = samples_size - samples_size % block_align;
    out.channels = channels;
    out.rate = rate;
    out.samples.resize(usable / 2);
    for (size_t i = 0; i < out.samples.size(); ++i)
        out.samples[i] = static_cast<int16_t>(read_u16(samples + 2 * i));
    return true;
}

bool wav_load_file(const char* path, WAV_SAMPLE& out, bool* missing) {
    out = WAV_SAMPLE{};
    if (missing) *missing = false;
    // A named pipe or device in a sound's place is refused (by name, in the log), never waited on.
    std::unique_ptr<FILE, int (*)(FILE*)> file(q2d::platform::openRegularFile(path, "rb"), &std::fclose);
    if (!file) {
        // A missing file is reported only through missing, with no log line.
        if (errno == ENOENT) {
            if (missing) *missing = true;
            return false;
        }
        return refuse(path, errno == EISDIR || errno == EINVAL ? "not a regular file" : std::strerror(errno));
    }
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return refuse(path, "cannot seek");
    // The size comes from seeking to the end; rewind returns to the start for the single read.
    const long size = std::ftell(file.get());
    if (size < 0 || size > MAX_FILE_SIZE) return refuse(path, "file size out of range");
    std::rewind(file.get());
    q2d::ccReadBuffer<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read; wav_parse then refuses it as a truncated header.
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size())
        return refuse(path, "read failed");
    return wav_parse(bytes.data(), bytes.size(), path, out);
}
