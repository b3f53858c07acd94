#pragma once
// RIFF/WAVE files of 16-bit PCM, mono or stereo, read whole into memory. Every chunk is bounded
// by the file's size; anything else is refused with a log line that names the file.
#include <cstddef>
#include <cstdint>
#include <vector>

struct WAV_SAMPLE {
    std::vector<int16_t> samples;  // interleaved frames
    uint32_t channels = 0;         // 1 or 2
    uint32_t rate = 0;             // frames per second
    uint32_t frame_count() const { return channels ? static_cast<uint32_t>(samples.size() / channels) : 0; }
};

// Parses a whole file's bytes; `name` only names the file in the log. False (and `out` left
// empty) when the file is refused.
bool wav_parse(const uint8_t* data, size_t size, const char* name, WAV_SAMPLE& out);
// Reads and parses a file by its full path. A file that does not open answers false silently
// (`missing` is then set); one that opens but is refused is logged.
bool wav_load_file(const char* path, WAV_SAMPLE& out, bool* missing = nullptr);
