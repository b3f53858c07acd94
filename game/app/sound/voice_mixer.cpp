#include "game/app/sound/voice_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float mixer_clamp_ratio(float ratio) {
    if (!(ratio >= MIXER_MIN_RATIO)) return MIXER_MIN_RATIO;  // NaN too
    return std::min(ratio, MIXER_MAX_RATIO);
}

void mixer_pan_gains(float pan, float& left, float& right) {
    if (!(pan >= -1.0f)) pan = -1.0f;
    pan = std::min(pan, 1.0f);
    const float x = (pan + 1.0f) / 2.0f;
    left = std::sqrt(1.0f - x);
    right = std::sqrt(x);
}

void mixer_mix_voice(MIXER_VOICE& voice, float* out, int frames, int outputs, uint32_t output_rate) {
    if (!voice.started || !voice.queued || voice.data == nullptr || voice.frames == 0 || output_rate == 0) return;
    const uint32_t channels = voice.channels == 2 ? 2 : 1;
    // Only the outputs a source channel reaches are touched.
    int targets[2][MIXER_MAX_OUTPUTS];
    float gains[2][MIXER_MAX_OUTPUTS];
    int target_count[2] = {0, 0};
    for (uint32_t c = 0; c < channels; ++c)
        for (int o = 0; o < outputs; ++o) {
            const float gain = voice.matrix[c][o] * voice.volume;
            if (gain != 0.0f) {
                targets[c][target_count[c]] = o;
                gains[c][target_count[c]++] = gain;
            }
        }
    const double step_frames = static_cast<double>(mixer_clamp_ratio(voice.ratio)) * voice.source_rate / output_rate;
    const uint64_t step = static_cast<uint64_t>(step_frames * 4294967296.0);
    const uint64_t length = static_cast<uint64_t>(voice.frames) << 32;
    uint64_t position = voice.position;
    const int16_t* data = voice.data;
    for (int f = 0; f < frames; ++f) {
        if (position >= length) {
            if (!voice.loop) {
                voice.queued = false;
                break;
            }
            position %= length;
        }
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        const float fraction = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        uint32_t next = index + 1;
        if (next >= voice.frames) next = voice.loop ? 0 : index;
        float* frame = out + static_cast<size_t>(f) * outputs;
        for (uint32_t c = 0; c < channels; ++c) {
            const float a = data[index * channels + c];
            const float b = data[next * channels + c];
            const float sample = a + (b - a) * fraction;
            for (int t = 0; t < target_count[c]; ++t) frame[targets[c][t]] += sample * gains[c][t];
        }
        position += step;
    }
    if (voice.queued && position >= length && !voice.loop) voice.queued = false;
    voice.position = voice.loop && length ? position % length : position;
}

void mixer_to_s16(const float* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float v = std::clamp(in[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

VOICE_MIXER::VOICE_MIXER(int outputs, uint32_t output_rate)
    : m_outputs(std::clamp(outputs, 1, MIXER_MAX_OUTPUTS)), m_output_rate(output_rate) {}

int VOICE_MIXER::allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int slot = 0; slot < MIXER_VOICE_CAPACITY; ++slot) {
        if (m_voices[slot].allocated) continue;
        const uint32_t generation = m_voices[slot].generation + 1;
        m_voices[slot] = MIXER_VOICE{};
        m_voices[slot].generation = generation;
        m_voices[slot].allocated = true;
        return slot;
    }
    return -1;
}

void VOICE_MIXER::release(int slot) {
    edit(slot, [](MIXER_VOICE& voice) {
        const uint32_t generation = voice.generation + 1;
        voice = MIXER_VOICE{};
        voice.generation = generation;
    });
}

MIXER_VOICE VOICE_MIXER::voice(int slot) {
    MIXER_VOICE copy;
    edit(slot, [&copy](MIXER_VOICE& voice) { copy = voice; });
    return copy;
}

uint64_t VOICE_MIXER::retire_mark() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_begun.load(std::memory_order_relaxed);
}

void VOICE_MIXER::render(int16_t* out, int frames) {
    while (frames > 0) {
        const int count = std::min(frames, MIXER_SCRATCH_FRAMES);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_begun.fetch_add(1, std::memory_order_relaxed);
            std::memcpy(static_cast<void*>(m_snapshot), m_voices, sizeof m_voices);
        }
        const size_t samples = static_cast<size_t>(count) * m_outputs;
        std::fill(m_scratch, m_scratch + samples, 0.0f);
        for (MIXER_VOICE& voice : m_snapshot) mixer_mix_voice(voice, m_scratch, count, m_outputs, m_output_rate);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (int slot = 0; slot < MIXER_VOICE_CAPACITY; ++slot) {
                MIXER_VOICE& live = m_voices[slot];
                const MIXER_VOICE& mixed = m_snapshot[slot];
                if (live.generation != mixed.generation || !mixed.started) continue;
                live.position = mixed.position;
                live.queued = mixed.queued;
            }
        }
        m_done.fetch_add(1, std::memory_order_release);
        mixer_to_s16(m_scratch, out, samples);
        out += samples;
        frames -= count;
    }
}
