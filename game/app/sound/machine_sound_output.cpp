/*
 * Adapts the machine's sound-device interface to the sound manager and wires it into the program.
 * MACHINE_SOUND_OUTPUT owns at most one HARDWARE_SOUND. init creates it, and a failed init or
 * close drops it. Every other call is passed on only while the manager exists, so before a
 * successful init the machine's sound calls do nothing and its queries read false or 0.
 * program_sound_install makes the single output and installs it, with the settings adapter, as the
 * machine's services, then puts the start-up hooks in place. The sound_init hook copies the
 * command-line outputs in before the machine's own sound start-up runs, and program_sound_shutdown
 * closes the device and deletes the manager.
 */
#include "game/app/sound/machine_sound_output.h"

#include "game/app/settings/game_config.h"
#include "game/app/startup/command_line.h"
#include "game/app/startup/startup_hooks.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_sound.h"
#include "game/machine/resource_cache.h"

MACHINE_SOUND_OUTPUT::MACHINE_SOUND_OUTPUT(const SOUND_OUTPUTS& outputs, SOUND_DEVICE_FACTORY factory)
    : m_outputs(outputs), m_factory(std::move(factory)) {}

// A fresh manager is built on each call from the outputs and factory held at that moment, which is
// how outputs given to set_outputs take effect. Any result other than 1 deletes it again, leaving
// every later call a no-op until the next init.
int32_t MACHINE_SOUND_OUTPUT::init(const int32_t config[4]) {
    m_sound = std::make_unique<HARDWARE_SOUND>(m_outputs, m_factory);
    const int result = m_sound->init(config);
    if (result != 1) m_sound.reset();
    return result;
}

void MACHINE_SOUND_OUTPUT::update() {
    if (m_sound) m_sound->update();
}

// Channel numbers pass through channel_of, so any negative channel (-1 and -7 alike) reaches the
// manager as 0xFFFFFFFF. The rate is reinterpreted as unsigned, so -1 becomes 4294967295.
void MACHINE_SOUND_OUTPUT::play_effect_panned(int32_t channel, int32_t effect, bool loop, int32_t pan, int32_t volume,
                                              bool, int32_t rate) {
    if (m_sound) m_sound->play_effect_panned(channel_of(channel), effect, loop, pan, volume, static_cast<uint32_t>(rate));
}

void MACHINE_SOUND_OUTPUT::play_effect(int32_t channel, int32_t effect, int32_t, bool loop, int32_t volume, bool,
                                       int32_t rate) {
    if (m_sound) m_sound->play_effect(channel_of(channel), effect, loop, volume, static_cast<uint32_t>(rate));
}

// Reads false both when there is no manager and when the channel is silent.
bool MACHINE_SOUND_OUTPUT::is_channel_playing(int32_t channel) {
    return m_sound && m_sound->is_channel_playing(channel_of(channel));
}

void MACHINE_SOUND_OUTPUT::stop_channel(int32_t channel) {
    if (m_sound) m_sound->stop_channel(channel_of(channel));
}

void MACHINE_SOUND_OUTPUT::pause_channel(int32_t channel) {
    if (m_sound) m_sound->pause_channel(channel_of(channel));
}

void MACHINE_SOUND_OUTPUT::resume_channel(int32_t channel) {
    if (m_sound) m_sound->resume_channel(channel_of(channel));
}

void MACHINE_SOUND_OUTPUT::set_channel_volume(int32_t channel, int32_t volume) {
    if (m_sound) m_sound->set_channel_volume(channel_of(channel), volume);
}

void MACHINE_SOUND_OUTPUT::set_channel_pan(int32_t channel, int32_t pan) {
    if (m_sound) m_sound->set_channel_pan(channel_of(channel), pan);
}

void MACHINE_SOUND_OUTPUT::set_channel_rate(int32_t channel, int32_t rate) {
    if (m_sound) m_sound->set_channel_rate(channel_of(channel), static_cast<uint32_t>(rate));
}

void MACHINE_SOUND_OUTPUT::play_stream(const char* path, int32_t volume, bool loop) {
    if (m_sound) m_sound->play_stream(path, volume, loop);
}

void MACHINE_SOUND_OUTPUT::stop_stream() {
    if (m_sound) m_sound->stop_stream();
}

void MACHINE_SOUND_OUTPUT::pause_stream() {
    if (m_sound) m_sound->pause_stream();
}

void MACHINE_SOUND_OUTPUT::resume_stream() {
    if (m_sound) m_sound->resume_stream();
}

void MACHINE_SOUND_OUTPUT::set_stream_volume(int32_t volume) {
    if (m_sound) m_sound->set_stream_volume(volume);
}

bool MACHINE_SOUND_OUTPUT::is_stream_playing() { return m_sound && m_sound->is_stream_playing(); }

bool MACHINE_SOUND_OUTPUT::is_stream_paused() { return m_sound && m_sound->is_stream_paused(); }

// A negative count is clamped to zero instead of being converted, so -3 asks for 0 channels.
void MACHINE_SOUND_OUTPUT::allocate_channels(int32_t count) {
    if (m_sound) m_sound->allocate_channels(count < 0 ? 0u : static_cast<unsigned>(count));
}

int32_t MACHINE_SOUND_OUTPUT::get_channel_count() {
    return m_sound ? static_cast<int32_t>(m_sound->get_channel_count()) : 0;
}

// The stereo flag travels as the format flags value: 1 for stereo, 0 for mono.
void MACHINE_SOUND_OUTPUT::set_format(int32_t rate, bool stereo, int32_t updates_per_second) {
    if (m_sound) m_sound->set_format(rate, stereo ? 1 : 0, updates_per_second);
}

void MACHINE_SOUND_OUTPUT::load_sample(const char* path) {
    if (m_sound) m_sound->load_sample(path);
}

// --- the program -----------------------------------------------------------------------------

namespace {

// The one output the program installs; the sound_init hook and shutdown reach it through this
// pointer and skip it when it was never made.
std::unique_ptr<MACHINE_SOUND_OUTPUT> program_output;

// The machine's settings are the player's, read through the settings store each time they are
// asked for; sound stays off where the start-up switched it off (a slave process).
class PROGRAM_MACHINE_SETTINGS final : public MACHINE_SETTINGS {
public:
    int32_t get_sound_master_volume() override { return GAME_CONFIG::get_sound_master_volume(); }
    int32_t get_sound_music_volume() override { return GAME_CONFIG::get_sound_music_volume(); }
    int32_t get_sound_mechanical_volume() override { return GAME_CONFIG::get_sound_mechanical_volume(); }
    int32_t get_sound_speech_and_fx_volume() override { return GAME_CONFIG::get_sound_speech_and_fx_volume(); }
    int32_t sound_format_rate_a() override { return GAME_CONFIG::sound_format_rate_a(); }
    int32_t sound_format_rate_b() override { return GAME_CONFIG::sound_format_rate_b(); }
    int32_t sound_format_stereo() override { return GAME_CONFIG::sound_format_stereo() ? 1 : 0; }
    int32_t sound_format_channel_count() override { return GAME_CONFIG::sound_format_channel_count(); }
    bool is_sound_disabled() override { return startup_hooks().machine->sound_disabled(); }
    bool is_linear_screen_mode() override {
        return GAME_CONFIG::is_linear_screen_mode(static_cast<int>(GAME_CONFIG::get_graphics_screen_mode()));
    }
    int32_t max_flashers_lighting_objects() override { return GAME_CONFIG::max_flashers_lighting_objects(); }
    int32_t get_stats_num_games_started() override { return GAME_CONFIG::get_stats_num_games_started(); }
    void set_stats_num_games_started(int32_t n) override { GAME_CONFIG::set_stats_num_games_started(n); }
};

// The sound manager plays every format it is asked about (HARDWARE_SOUND::is_format_supported).
bool program_sound_format_supported(int, bool) { return true; }

// The launch's calls into the machine, in the start-up's order: its legacy resource cache first,
// its cabinet input layer last.
class PROGRAM_SOUND_HOOKS final : public STARTUP_MACHINE_HOOKS {
public:
    void resource_cache_init() override { ::resource_cache_init(); }
    void cabinet_input_init() override { ::cabinet_input_init(); }
    // The command line has been parsed by now.
    void sound_init() override {
        // The outputs are stored before ::sound_init so they are in place for any init that
        // follows; set_outputs affects only the next init.
        if (program_output)
            program_output->set_outputs(SOUND_OUTPUTS{command_line_backbox_sound_device(),
                                                      command_line_backbox_speaker_pair(),
                                                      command_line_playfield_sound_device(),
                                                      command_line_playfield_speaker_pair()});
        ::sound_init();
    }
    void text_set_language(int language) override { ::text_set_language(language); }
    void music_set_mode(int mode) override { ::music_set_mode(mode); }
    void sound_pause_all() override { ::sound_pause_all(); }
    void sound_resume_all() override { ::sound_resume_all(); }
};

PROGRAM_MACHINE_SETTINGS program_settings;
PROGRAM_SOUND_HOOKS program_hooks;


}  // namespace

void program_sound_install() {
    // Starts with empty outputs; the sound_init hook fills in the real ones once the command line
    // has been read.
    program_output = std::make_unique<MACHINE_SOUND_OUTPUT>(SOUND_OUTPUTS{});
    MACHINE_SERVICES services;
    services.settings = &program_settings;
    services.sound = program_output.get();
    // The services receive raw pointers. program_settings is a namespace-scope object and the
    // output stays owned by program_output, so neither is freed while the machine holds them.
    machine_services_install(services);
    startup_hooks().machine = &program_hooks;
    // The configuration start-up asks which formats sound can play.
    GAME_CONFIG::set_sound_format_probe(&program_sound_format_supported);
}

void program_sound_shutdown() {
    // sound_device_close runs while the manager still exists. close then deletes it, after which
    // calls through the machine's interface do nothing.
    sound_device_close();
    if (program_output) program_output->close();
}
