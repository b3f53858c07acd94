#pragma once
// Our voice mixer: a fixed table of voices, each playing one 16-bit PCM buffer with a volume, a
// frequency ratio (resampled linearly to the output's rate) and a gain matrix from its one or two
// channels to the output's channels. It renders on SDL's audio thread: that thread allocates
// nothing, touches no file and holds the table's lock only while it copies the table.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

constexpr int MIXER_MAX_OUTPUTS = 8;
constexpr int MIXER_VOICE_CAPACITY = 64;
constexpr int MIXER_SCRATCH_FRAMES = 1024;
constexpr float MIXER_MIN_RATIO = 1.0f / 1024.0f;
constexpr float MIXER_MAX_RATIO = 2.0f;

struct MIXER_VOICE {
    const int16_t* data = nullptr;  // interleaved frames, owned by the device that loaded them
    uint32_t frames = 0;
    uint32_t channels = 1;
    uint32_t source_rate = 44100;
    float volume = 1.0f;
    float ratio = 1.0f;
    float matrix[2][MIXER_MAX_OUTPUTS] = {};  // [source channel][output channel]
    uint64_t position = 0;                    // 32.32 frames
    uint32_t generation = 0;                  // raised whenever the buffer or position is replaced
    bool allocated = false;
    bool started = false;
    bool queued = false;  // a buffer is submitted and not yet played out
    bool loop = false;
    // A buffer of the same format to go on with, without a gap, where this one runs out.
    const int16_t* next_data = nullptr;
    uint32_t next_frames = 0;
    bool next_loop = false;
    uint32_t follow_ons = 0;  // raised by the mixer each time it goes on to the next buffer
};

// The ratio the mixer keeps: 1/1024 to 2.
float mixer_clamp_ratio(float ratio);
// Equal-power gains for a pan from -1 (left) to 1 (right).
void mixer_pan_gains(float pan, float& left, float& right);
// Adds one voice's next `frames` output frames into `out` (interleaved, `outputs` channels) and
// advances it; a voice that is not looping goes on to its next buffer when it runs out, or stops
// being queued when it has none.
void mixer_mix_voice(MIXER_VOICE& voice, float* out, int frames, int outputs, uint32_t output_rate);
// Float samples (full scale 32768) to 16-bit, saturated.
void mixer_to_s16(const float* in, int16_t* out, size_t count);

class VOICE_MIXER {
public:
    VOICE_MIXER(int outputs, uint32_t output_rate);
    VOICE_MIXER(const VOICE_MIXER&) = delete;
    VOICE_MIXER& operator=(const VOICE_MIXER&) = delete;

    int outputs() const { return m_outputs; }
    uint32_t output_rate() const { return m_output_rate; }

    // Main thread. A free voice, or -1 when the table is full.
    int allocate();
    void release(int slot);
    // Runs `edit` on the voice under the lock; nothing for a slot out of range.
    template <typename F>
    void edit(int slot, F edit) {
        if (slot < 0 || slot >= MIXER_VOICE_CAPACITY) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        edit(m_voices[slot]);
    }
    MIXER_VOICE voice(int slot);
    // A mark to free a detached buffer by: once `callbacks_done` reaches it, no render uses it.
    uint64_t retire_mark();
    uint64_t callbacks_done() const { return m_done.load(std::memory_order_acquire); }

    // Audio thread: `frames` interleaved 16-bit frames of the mix.
    void render(int16_t* out, int frames);

private:
    int m_outputs;
    uint32_t m_output_rate;
    std::mutex m_mutex;
    MIXER_VOICE m_voices[MIXER_VOICE_CAPACITY];
    std::atomic<uint64_t> m_begun{0};
    std::atomic<uint64_t> m_done{0};
    // The audio thread's own copies.
    MIXER_VOICE m_snapshot[MIXER_VOICE_CAPACITY];
    float m_scratch[MIXER_SCRATCH_FRAMES * MIXER_MAX_OUTPUTS];
};
