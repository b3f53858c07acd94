// Standard RIFF/WAVE files of 16-bit PCM: what the game's sound loader reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

struct WAV_DATA {
    int sample_rate = 0;
    int channels = 0;
    int bits = 0;
    std::vector<int16_t> samples;  // interleaved
};

// Writes through a temporary file renamed into place, so a failed build never leaves a
// half-written sound that looks finished.
bool wav_write(const std::string& path, const std::vector<int16_t>& samples, int sample_rate,
               int channels, std::string* error);

// Reads 16-bit PCM only; anything else (or a damaged file) is an error with a reason.
bool wav_read(const std::string& path, WAV_DATA* out, std::string* error);
bool wav_parse(const std::vector<uint8_t>& bytes, WAV_DATA* out, std::string* error);

}  // namespace soundgen
