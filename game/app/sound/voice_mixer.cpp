/*
 * Mixes up to 64 voices of 16-bit PCM into an interleaved float block, then saturates the block to
 * 16-bit output. Each voice moves through its buffer by a 32.32 fixed-point position,
 * interpolating linearly between frames, and at the buffer's end it loops or goes on to a queued
 * next buffer. VOICE_MIXER keeps the live voice table under a mutex that the main thread edits;
 * render copies the table, mixes the copy without the lock, then writes back only playback
 * progress, using each voice's generation to skip voices replaced in the meantime. Two counters
 * tell callers when a detached buffer can no longer be read by a render.
 */
#include "game/app/sound/voice_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

float mixer_clamp_ratio(float ratio) {
    if (!(ratio >= MIXER_MIN_RATIO)) return MIXER_MIN_RATIO;  // NaN too
    return std::min(ratio, MIXER_MAX_RATIO);
}

// Example: pan 0 gives x = 0.5 and both gains about 0.707, so left² + right² stays 1 and loudness
// holds across the field; pan -1 gives 1 and 0, and a NaN pan is treated as -1.
void mixer_pan_gains(float pan, float& left, float& right) {
    if (!(pan >= -1.0f)) pan = -1.0f;
    pan = std::min(pan, 1.0f);
    const float x = (pan + 1.0f) / 2.0f;
    left = std::sqrt(1.0f - x);
    right = std::sqrt(x);
}

namespace {

// For each source channel, the outputs it feeds with a non-zero gain, so the inner loops skip
// silent routes.
struct VOICE_TARGETS {
    int outputs[2][MIXER_MAX_OUTPUTS];
    float gains[2][MIXER_MAX_OUTPUTS];
    int count[2];
};

// Frames whose next frame lies inside the buffer: no end or wrap to check per frame.
template <uint32_t CHANNELS>
void mix_run(const int16_t* data, const VOICE_TARGETS& targets, float* out, int frames, int outputs,
             uint64_t& position, uint64_t step) {
    // The caller guarantees every position in the run has an index below frames - 1, so frame_in[c
    // + CHANNELS] always reads a real frame without a bounds test.
    for (int f = 0; f < frames; ++f) {
        // The high 32 bits are the frame index and the low 32 bits the fraction of the way to the
        // next frame.
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        const float fraction = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        const int16_t* frame_in = data + static_cast<size_t>(index) * CHANNELS;
        float* frame_out = out + static_cast<size_t>(f) * outputs;
        for (uint32_t c = 0; c < CHANNELS; ++c) {
            const float a = frame_in[c];
            const float sample = a + (static_cast<float>(frame_in[c + CHANNELS]) - a) * fraction;
            for (int t = 0; t < targets.count[c]; ++t) frame_out[targets.outputs[c][t]] += sample * targets.gains[c][t];
        }
        position += step;
    }
}

}  // namespace

void mixer_mix_voice(MIXER_VOICE& voice, float* out, int frames, int outputs, uint32_t output_rate) {
    if (!voice.started || !voice.queued || voice.data == nullptr || voice.frames == 0 || output_rate == 0) return;
    const uint32_t channels = voice.channels == 2 ? 2 : 1;
    // Only the outputs a source channel reaches are touched.
    VOICE_TARGETS targets{};
    for (uint32_t c = 0; c < channels; ++c)
        for (int o = 0; o < outputs; ++o) {
            const float gain = voice.matrix[c][o] * voice.volume;
            if (gain != 0.0f) {
                targets.outputs[c][targets.count[c]] = o;
                targets.gains[c][targets.count[c]++] = gain;
            }
        }
    // Example: ratio 1 with a 22050 source and a 44100 output gives 0.5 frames per output frame, a
    // step of 0x80000000; the floor of 1 keeps a tiny step from stalling the voice.
    const double step_frames = static_cast<double>(mixer_clamp_ratio(voice.ratio)) * voice.source_rate / output_rate;
    const uint64_t step = std::max<uint64_t>(static_cast<uint64_t>(step_frames * 4294967296.0), 1);
    uint64_t length = static_cast<uint64_t>(voice.frames) << 32;
    // run_limit is the first position whose next frame lies past the buffer; with a one-frame
    // buffer it is 0, so every output frame takes the last-frame path.
    uint64_t run_limit = static_cast<uint64_t>(voice.frames - 1) << 32;
    uint64_t position = voice.position;
    const int16_t* data = voice.data;
    // Past the end of a buffer that does not loop: on into the next one, keeping the fraction.
    const auto follow_on = [&]() {
        if (voice.next_data == nullptr || voice.next_frames == 0) return false;
        // Subtracting the old length keeps the overshoot, so the new buffer starts at the matching
        // sub-frame offset; an overshoot longer than the new buffer restarts it at 0.
        position -= length;
        voice.data = data = voice.next_data;
        voice.frames = voice.next_frames;
        voice.loop = voice.next_loop;
        voice.next_data = nullptr;
        voice.next_frames = 0;
        voice.next_loop = false;
        ++voice.follow_ons;
        length = static_cast<uint64_t>(voice.frames) << 32;
        run_limit = static_cast<uint64_t>(voice.frames - 1) << 32;
        if (position >= length) position = 0;
        return true;
    };
    int f = 0;
    while (f < frames) {
        if (position >= length) {
            if (!voice.loop) {
                if (follow_on()) continue;
                voice.queued = false;
                break;
            }
            // The modulo, rather than a subtraction, lets a step longer than the whole buffer
            // still wrap into range.
            position %= length;
        }
        if (position < run_limit) {
            // Ceiling division counts the output frames whose position stays below run_limit.
            // Example: a 100-frame buffer from position 0 at step 0.5 fits 198 output frames
            // before the last-frame path.
            const uint64_t fit = (run_limit - position + step - 1) / step;
            const int run = static_cast<int>(std::min<uint64_t>(fit, static_cast<uint64_t>(frames - f)));
            float* run_out = out + static_cast<size_t>(f) * outputs;
            if (channels == 2)
                mix_run<2>(data, targets, run_out, run, outputs, position, step);
            else
                mix_run<1>(data, targets, run_out, run, outputs, position, step);
            f += run;
            continue;
        }
        // The last frame: it blends toward the start when looping, toward the next buffer when
        // one follows, else holds.
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        const float fraction = static_cast<float>(position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        const int16_t* after = voice.loop ? data : voice.next_data != nullptr ? voice.next_data : data + index * channels;
        float* frame = out + static_cast<size_t>(f) * outputs;
        for (uint32_t c = 0; c < channels; ++c) {
            const float a = data[index * channels + c];
            const float b = after[c];
            const float sample = a + (b - a) * fraction;
            for (int t = 0; t < targets.count[c]; ++t) frame[targets.outputs[c][t]] += sample * targets.gains[c][t];
        }
        position += step;
        ++f;
    }
    // A voice that reaches its end exactly on the block's last frame is settled here, so the copy
    // handed back already shows it ended or moved on.
    if (voice.queued && position >= length && !voice.loop && !follow_on()) voice.queued = false;
    // Looping positions are stored wrapped; others may sit past the end, which the next call
    // handles.
    voice.position = voice.loop ? position % length : position;
}

void mixer_to_s16(const float* in, int16_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const float v = std::clamp(in[i], -32768.0f, 32767.0f);
        // Out-of-range sums saturate instead of wrapping; lrint rounds in the current rounding
        // mode, which is round-to-nearest by default.
        out[i] = static_cast<int16_t>(std::lrint(v));
    }
}

VOICE_MIXER::VOICE_MIXER(int outputs, uint32_t output_rate)
    : m_outputs(std::clamp(outputs, 1, MIXER_MAX_OUTPUTS)), m_output_rate(output_rate) {}

int VOICE_MIXER::allocate() {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int slot = 0; slot < MIXER_VOICE_CAPACITY; ++slot) {
        if (m_voices[slot].allocated) continue;
        // Raising the generation makes render drop a write-back from a snapshot taken before the
        // slot was reused.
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
        // The reset clears allocated, which frees the slot for allocate; raising the generation
        // stops a render already under way from writing old progress into it.
        const uint32_t generation = voice.generation + 1;
        voice = MIXER_VOICE{};
        voice.generation = generation;
    });
}

MIXER_VOICE VOICE_MIXER::voice(int slot) {
    MIXER_VOICE copy;
    // An out-of-range slot skips the lambda, so the result is a default-constructed voice.
    edit(slot, [&copy](MIXER_VOICE& voice) { copy = voice; });
    return copy;
}

uint64_t VOICE_MIXER::retire_mark() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Read under the same lock render holds while it raises m_begun and copies the table, so the
    // mark counts every block whose snapshot could still point at a buffer detached before this
    // call; that buffer may be freed once callbacks_done reaches the mark.
    return m_begun.load(std::memory_order_relaxed);
}

void VOICE_MIXER::render(int16_t* out, int frames) {
    while (frames > 0) {
        const int count = std::min(frames, MIXER_SCRATCH_FRAMES);
        {
            // The lock covers only the counter bump and the copy, so main-thread edits never wait
            // for the mixing itself.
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
                // A changed generation means the voice was released or replaced during the mix, so
                // the snapshot's progress belongs to something else and is dropped.
                if (live.generation != mixed.generation || !mixed.started) continue;
                // Only progress is copied back, so volume, matrix and ratio set by the main thread
                // during the mix are kept.
                live.position = mixed.position;
                live.queued = mixed.queued;
                if (live.follow_ons != mixed.follow_ons) {
                    live.data = mixed.data;
                    live.frames = mixed.frames;
                    live.loop = mixed.loop;
                    live.next_data = mixed.next_data;
                    live.next_frames = mixed.next_frames;
                    live.next_loop = mixed.next_loop;
                    live.follow_ons = mixed.follow_ons;
                } else if (!live.queued && live.next_data != nullptr) {
                    // The next buffer came while this block was mixed and the voice ran out in
                    // it: it starts with the next block.
                    live.data = live.next_data;
                    live.frames = live.next_frames;
                    live.loop = live.next_loop;
                    live.next_data = nullptr;
                    live.next_frames = 0;
                    live.next_loop = false;
                    ++live.follow_ons;
                    live.position = 0;
                    live.queued = true;
                }
            }
        }
        // Raised before the conversion because the conversion reads only the scratch block, not
        // any voice's buffer.
        m_done.fetch_add(1, std::memory_order_release);
        mixer_to_s16(m_scratch, out, samples);
        out += samples;
        frames -= count;
    }
}
