// What our voice mixer costs: one second of 44,100 Hz stereo output with 32 looping voices (half
// mono, half stereo, at assorted rates and pans), rendered in the audio callback's 1,024-frame
// blocks. "core_percent" is the share of one core that mixing in real time takes (the library
// prints it with an "s" after it, being an inverted rate).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/app/sound/voice_mixer.h"

namespace {

constexpr uint32_t OUTPUT_RATE = 44100;
constexpr int VOICES = 32;
constexpr int BLOCK_FRAMES = 1024;

void BM_MixOneSecondOf32Voices(benchmark::State& state) {
    VOICE_MIXER mixer(2, OUTPUT_RATE);
    // Pseudo-random sources, one second each.
    std::vector<std::vector<int16_t>> sources(VOICES);
    uint32_t seed = 12345;
    for (int v = 0; v < VOICES; ++v) {
        const uint32_t channels = v % 2 ? 2 : 1;
        sources[v].resize(static_cast<size_t>((v % 3 ? 44100 : 22050) * channels));
        for (int16_t& s : sources[v]) {
            seed = seed * 1664525u + 1013904223u;
            s = static_cast<int16_t>(seed >> 20) - 2048;
        }
        const int slot = mixer.allocate();
        float left = 0, right = 0;
        mixer_pan_gains(static_cast<float>(v) / VOICES * 2.0f - 1.0f, left, right);
        mixer.edit(slot, [&](MIXER_VOICE& voice) {
            voice.data = sources[v].data();
            voice.channels = channels;
            voice.frames = static_cast<uint32_t>(sources[v].size() / channels);
            voice.source_rate = v % 3 ? 44100 : 22050;
            voice.ratio = 0.5f + static_cast<float>(v % 5) * 0.25f;
            voice.volume = 0.5f;
            voice.loop = true;
            voice.started = voice.queued = true;
            voice.matrix[0][0] = left;
            voice.matrix[channels - 1][1] = right;
        });
    }
    std::vector<int16_t> block(BLOCK_FRAMES * 2);
    for (auto _ : state) {
        for (uint32_t done = 0; done < OUTPUT_RATE; done += BLOCK_FRAMES) {
            const int frames = static_cast<int>(std::min<uint32_t>(BLOCK_FRAMES, OUTPUT_RATE - done));
            mixer.render(block.data(), frames);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["core_percent"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MixOneSecondOf32Voices)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
