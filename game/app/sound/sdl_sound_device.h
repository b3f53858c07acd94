#pragma once
// The sound back end: one SDL audio output per device, played through our voice mixer. Samples
// are WAV files registered by name and read into memory the first time they play (a few
// milliseconds for the longest effect; most never play in a session), then kept; music
// streams are read when they start playing, and the track they replace is freed, so only one
// track is held at a time.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/sound/hardware_sound_device.h"
#include "game/app/sound/voice_mixer.h"

class SDL_SOUND_DEVICE;

// A loaded sample as a voice plays it.
struct SDL_SAMPLE_DATA {
    const int16_t* data = nullptr;
    uint32_t size = 0;  // bytes
    bool stereo = false;
    uint32_t rate = 8000;
};

// Voices of one channel count (1 or 2) taken from the mixer's table.
class SDL_VOICE_POOL {
public:
    SDL_VOICE_POOL(VOICE_MIXER& mixer, uint32_t channels, unsigned count);
    ~SDL_VOICE_POOL();
    SDL_VOICE_POOL(const SDL_VOICE_POOL&) = delete;
    SDL_VOICE_POOL& operator=(const SDL_VOICE_POOL&) = delete;

    uint32_t channels() const { return m_channels; }
    // A free voice with nothing queued, else a new one; -1 when the mixer is full.
    int acquire();
    // Back to the free list (the caller has stopped and flushed it).
    void give_back(int slot);
    size_t free_count() const { return m_free.size(); }
    size_t in_use_count() const { return m_in_use.size(); }

private:
    VOICE_MIXER& m_mixer;
    uint32_t m_channels;
    std::vector<int> m_free;
    std::vector<int> m_in_use;
};

class SDL_SOUND_CHANNEL final : public HARDWARE_SOUND_CHANNEL {
public:
    SDL_SOUND_CHANNEL(SDL_SOUND_DEVICE& device, SDL_VOICE_POOL& mono_pool, SDL_VOICE_POOL& stereo_pool);
    ~SDL_SOUND_CHANNEL() override;

    bool is_valid() override { return true; }
    bool is_playing() override;
    bool is_paused() override { return m_paused; }
    void play(const char* sample_name, float volume, float pan, float rate, bool loop, int speaker_pair) override;
    void stop() override;
    void pause() override;
    void resume() override;
    void reap() override;
    void set_volume(float volume) override;
    void set_pan(float pan) override;
    void set_rate(float rate) override;

    int voice_slot() const { return m_voice; }
    // Seconds of sound left before the voice runs out (at its rate); none when it is not playing,
    // without end when it loops or has its next sound queued.
    double seconds_left();
    // Queues `sample` to go on where the sound playing now runs out, at `volume` from now on;
    // starts it at once if that sound has just run out. False, and nothing changed, when the
    // channel plays nothing or something of another format, loops, or has a sound queued already.
    bool follow_with(const SDL_SAMPLE_DATA& sample, bool loop, float volume);

private:
    SDL_SOUND_DEVICE& m_device;
    SDL_VOICE_POOL& m_mono_pool;
    SDL_VOICE_POOL& m_stereo_pool;
    int m_voice = -1;
    bool m_stereo = false;
    bool m_paused = false;
    int m_left_index = -1;
    int m_right_index = -1;
};

class SDL_SOUND_DEVICE final : public HARDWARE_SOUND_DEVICE {
public:
    using SAMPLE_DATA = SDL_SAMPLE_DATA;

    // Opens output `output_index` (0 the system's default, 1..n SDL's outputs). With a sample
    // source the device plays that device's samples and loads none of its own. Rate and updates
    // per second are not used.
    SDL_SOUND_DEVICE(unsigned channel_count, int rate, int updates_per_second, unsigned output_index,
                     SDL_SOUND_DEVICE* sample_source);
    ~SDL_SOUND_DEVICE() override;

    // A stream with less than this left counts as ended, so that the next track, handed over in
    // the next frame, is queued before it runs out: frames up to this long leave no gap.
    static constexpr double STREAM_LEAD_SECONDS = 0.3;

    bool is_initialised() override { return m_device_id != 0; }
    void set_format(int, int, int) override {}
    void load_sample(const char* name) override;
    void load_stream(const char* name) override;
    // A track asked for while the last one plays out its lead is queued behind it.
    void play_stream(const char* name, float volume, bool loop, int speaker_pair) override;
    bool is_stream_playing() override;
    void reap_channels() override;
    void create_channels(unsigned count) override;
    void destroy_channels() override;
    unsigned get_device_count() override;
    unsigned get_output_index() override { return m_output_index; }

    // The sample loaded under the name; a registered stream is read now. The empty record when
    // there is none.
    SAMPLE_DATA find_sample(const std::string& name);
    VOICE_MIXER* mixer() { return m_mixer.get(); }
    // Bytes of music held in memory (the track that plays, or played last).
    size_t stream_bytes_held() const;
    // Bytes of sound effects held in memory (those played so far).
    size_t effect_bytes_held() const;
    uint32_t speaker_mask() const { return m_speaker_mask; }
    int output_channels() const { return m_output_channels; }
    // Logs the unavailable-pair line the first time only (per process).
    static void report_missing_pair(int pair);

private:
    struct LOADED_SAMPLE {
        std::vector<int16_t> samples;
        uint32_t channels = 0;
        uint32_t rate = 0;
        bool stream = false;  // read when it starts playing
        std::string path;     // an effect not read yet: read when it first plays
    };
    struct RETIRED {
        std::unique_ptr<LOADED_SAMPLE> sample;
        uint64_t mark;
    };
    bool load_into(const char* name, LOADED_SAMPLE& sample);
    void retire(std::unique_ptr<LOADED_SAMPLE> sample);
    void free_retired(bool all);
    SDL_SOUND_CHANNEL* sdl_stream_channel();
    // True while the stream's voice plays, or goes on to, these samples.
    bool stream_voice_uses(const std::vector<int16_t>& samples);
    static void audio_callback(void* user, uint8_t* stream, int length);

    uint32_t m_device_id = 0;
    bool m_audio_started = false;
    unsigned m_output_index = 0x7FFFFFFF;
    uint32_t m_speaker_mask = 0x3;
    int m_output_channels = 2;
    std::unique_ptr<VOICE_MIXER> m_mixer;
    std::unique_ptr<SDL_VOICE_POOL> m_mono_pool;
    std::unique_ptr<SDL_VOICE_POOL> m_stereo_pool;
    std::map<std::string, std::unique_ptr<LOADED_SAMPLE>> m_samples;
    std::string m_loaded_stream;
    std::vector<RETIRED> m_retired;
    // A track let go while its last part still plays, before the next one queued behind it.
    std::vector<std::unique_ptr<LOADED_SAMPLE>> m_playing_out;
    SDL_SOUND_DEVICE* m_sample_source;
};
