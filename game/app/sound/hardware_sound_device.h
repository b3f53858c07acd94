#pragma once
// The sound manager's view of an output device and its channels. A device has one channel more
// than the effect channels: the last one carries the music stream.
#include <memory>
#include <vector>

class HARDWARE_SOUND_CHANNEL {
public:
    virtual ~HARDWARE_SOUND_CHANNEL() = default;
    virtual bool is_valid() = 0;
    // Audio is still queued (also while paused).
    virtual bool is_playing() = 0;
    virtual bool is_paused() = 0;
    // Volume 0 and up (1 unchanged), pan -1 left to 1 right, rate a frequency ratio (1 unchanged).
    virtual void play(const char* sample_name, float volume, float pan, float rate, bool loop, int speaker_pair) = 0;
    virtual void stop() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    // Stops the channel once it has nothing queued any more.
    virtual void reap() {}
    virtual void set_volume(float volume) = 0;
    virtual void set_pan(float pan) = 0;
    virtual void set_rate(float rate) = 0;
};

class HARDWARE_SOUND_DEVICE {
public:
    virtual ~HARDWARE_SOUND_DEVICE() = default;
    virtual bool is_initialised() = 0;
    virtual void set_format(int rate, int flags, int updates_per_second) = 0;
    virtual void load_sample(const char* name) = 0;
    virtual void load_stream(const char* name) = 0;
    // The stream operations act on the last channel.
    virtual void play_stream(const char* name, float volume, bool loop, int speaker_pair);
    virtual void stop_stream();
    virtual void pause_stream();
    virtual void resume_stream();
    virtual void set_stream_volume(float volume);
    virtual bool is_stream_playing();
    virtual bool is_stream_paused();
    virtual void reap_channels();
    virtual void create_channels(unsigned count) = 0;
    virtual void destroy_channels() = 0;
    // The number of outputs the system offers, and the one this device opened.
    virtual unsigned get_device_count() { return 0; }
    virtual unsigned get_output_index() { return 0; }

    // Null for an index out of range.
    HARDWARE_SOUND_CHANNEL* get_channel(unsigned index);
    unsigned get_channel_total() const { return static_cast<unsigned>(m_channels.size()); }
    // The effect channels plus the stream channel.
    void recreate_channels(unsigned count);

protected:
    HARDWARE_SOUND_CHANNEL* stream_channel();
    std::vector<std::unique_ptr<HARDWARE_SOUND_CHANNEL>> m_channels;
};
