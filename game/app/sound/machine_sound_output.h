#pragma once
// The machine's sound device in the program: the sound manager behind the machine's device
// interface, and the start-up hooks that open it.
#include <memory>

#include "game/app/sound/hardware_sound.h"
#include "game/machine/machine_services.h"

class MACHINE_SOUND_OUTPUT final : public MACHINE_SOUND_DEVICE {
public:
    explicit MACHINE_SOUND_OUTPUT(const SOUND_OUTPUTS& outputs, SOUND_DEVICE_FACTORY factory = {});

    // Makes the sound manager and starts it; 1 on success, 2 when no output started (the manager
    // is then let go and the machine plays silently).
    int32_t init(const int32_t config[4]) override;
    void update() override;
    void play_effect_panned(int32_t channel, int32_t effect, bool loop, int32_t pan, int32_t volume, bool use_rate,
                            int32_t rate) override;
    void play_effect(int32_t channel, int32_t effect, int32_t second_effect, bool loop, int32_t volume, bool use_rate,
                     int32_t rate) override;
    bool is_channel_playing(int32_t channel) override;
    void stop_channel(int32_t channel) override;
    void pause_channel(int32_t channel) override;
    void resume_channel(int32_t channel) override;
    void set_channel_volume(int32_t channel, int32_t volume) override;
    void set_channel_pan(int32_t channel, int32_t pan) override;
    void set_channel_rate(int32_t channel, int32_t rate) override;
    void play_stream(const char* path, int32_t volume, bool loop) override;
    void stop_stream() override;
    void pause_stream() override;
    void resume_stream() override;
    void set_stream_volume(int32_t volume) override;
    bool is_stream_playing() override;
    bool is_stream_paused() override;
    void allocate_channels(int32_t count) override;
    int32_t get_channel_count() override;
    void set_format(int32_t rate, bool stereo, int32_t updates_per_second) override;
    void load_sample(const char* path) override;

    // Takes effect at the next init.
    void set_outputs(const SOUND_OUTPUTS& outputs) { m_outputs = outputs; }
    // Deletes the manager and with it the devices, channels and samples.
    void close() { m_sound.reset(); }
    HARDWARE_SOUND* sound() { return m_sound.get(); }

private:
    static unsigned channel_of(int32_t channel) { return channel < 0 ? 0xFFFFFFFFu : static_cast<unsigned>(channel); }

    SOUND_OUTPUTS m_outputs;
    SOUND_DEVICE_FACTORY m_factory;
    std::unique_ptr<HARDWARE_SOUND> m_sound;
};

// Installs the machine's sound services and the start-up hooks that open the sound at start-up
// (outputs from the command line), before the program's main body runs.
void program_sound_install();
// Closes the machine's sound at the end of the program.
void program_sound_shutdown();
