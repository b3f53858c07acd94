#pragma once
// The game's sound manager: owns the output devices, plays effects by id on numbered channels,
// plays one music stream, and sends every effect to the backbox output or, for the mechanical
// sounds, to the playfield output, each a device and a speaker pair chosen on the command line.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/app/sound/hardware_sound_device.h"

// The outputs chosen on the command line.
struct SOUND_OUTPUTS {
    int backbox_device = 0;
    int backbox_speaker_pair = 0;
    int playfield_device = 0;
    int playfield_speaker_pair = 0;
};

// Makes a device: effect channel count, output index, and the device whose samples it plays (null
// for one that loads its own).
using SOUND_DEVICE_FACTORY =
    std::function<std::unique_ptr<HARDWARE_SOUND_DEVICE>(unsigned channels, int rate, int updates_per_second,
                                                         unsigned output_index, HARDWARE_SOUND_DEVICE* sample_source)>;

class HARDWARE_SOUND {
public:
    // Without a factory the devices are SDL outputs.
    explicit HARDWARE_SOUND(const SOUND_OUTPUTS& outputs, SOUND_DEVICE_FACTORY factory = {});
    ~HARDWARE_SOUND();
    HARDWARE_SOUND(const HARDWARE_SOUND&) = delete;
    HARDWARE_SOUND& operator=(const HARDWARE_SOUND&) = delete;

    // settings: kind, effect channel count, rate, updates per second. 1 on success, 2 when the main
    // device did not start.
    int init(const int32_t settings[4]);
    void allocate_channels(unsigned count);
    unsigned get_channel_count() const { return static_cast<unsigned>(m_channel_devices.size()); }
    void load_sound_effects();
    // Registers a music track's file with the main device.
    void load_sample(const char* name);

    // Volume and pan are the machine's integers (127 full, -128..128), rate 16.16.
    void play_effect(unsigned channel, int effect, bool loop, int volume, uint32_t rate);
    void play_effect_panned(unsigned channel, int effect, bool loop, int pan, int volume, uint32_t rate);
    bool is_channel_playing(unsigned channel);
    void stop_channel(unsigned channel);
    void pause_channel(unsigned channel);
    void resume_channel(unsigned channel);
    void set_channel_volume(unsigned channel, int volume);
    void set_channel_pan(unsigned channel, int pan);
    void set_channel_rate(unsigned channel, uint32_t rate);

    void play_stream(const char* name, int volume, bool loop);
    void stop_stream();
    void pause_stream();
    void resume_stream();
    void set_stream_volume(int volume);
    bool is_stream_playing() const { return m_stream_playing; }
    bool is_stream_paused() const { return m_stream_paused; }

    // Once per frame: finished channels are let go, and the stream flags read back.
    void update();
    void set_format(int rate, int flags, int updates_per_second);
    bool is_format_supported(int, bool) const { return true; }
    void register_sample_bank(int, const void*, unsigned) {}

    size_t device_count() const { return m_devices.size(); }
    HARDWARE_SOUND_DEVICE* device(size_t index) { return index < m_devices.size() ? m_devices[index].get() : nullptr; }
    unsigned main_device_index() const { return m_main_device; }
    unsigned playfield_device_index() const { return m_playfield_device; }

private:
    HARDWARE_SOUND_DEVICE* channel_device(unsigned channel);
    HARDWARE_SOUND_CHANNEL* device_channel(unsigned channel);
    void play_sample_on_channel(unsigned channel, int effect, bool loop, int pan, int volume, uint32_t rate);

    std::vector<std::unique_ptr<HARDWARE_SOUND_DEVICE>> m_devices;
    bool m_stream_playing = false;
    bool m_stream_paused = false;
    unsigned m_main_device = 0x7FFFFFFF;
    unsigned m_playfield_device = 0x7FFFFFFF;
    std::vector<unsigned> m_channel_devices;
    SOUND_OUTPUTS m_outputs;
    SOUND_DEVICE_FACTORY m_factory;
};
