/*
 * Builds a main output device at init. A second device is added when the playfield output names
 * another valid device, and it takes its samples from the main one. m_channel_devices maps each
 * effect channel number to the device that last played on it. Later stop, pause, volume, pan and
 * rate calls reach that device's channel with the same number. Mechanical effects go to the
 * playfield device and speaker pair; other effects and the music stream go to the main device and
 * backbox pair. Machine volumes, pans and 16.16 rates become floats here.
 */
#include "game/app/sound/hardware_sound.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/CCCommon.h"
#include "game/app/sound/sdl_sound_device.h"
#include "game/app/sound/sound_tables.h"
#include "game/machine/machine_sound.h"

namespace {

std::unique_ptr<HARDWARE_SOUND_DEVICE> create_sdl_device(unsigned channels, int rate, int updates,
                                                         unsigned output_index, HARDWARE_SOUND_DEVICE* source) {
    // The source is cast to the SDL type; a source of another kind, or none, arrives as null.
    return std::make_unique<SDL_SOUND_DEVICE>(channels, rate, updates, output_index,
                                              dynamic_cast<SDL_SOUND_DEVICE*>(source));
}

// Pan is clamped to -128..128 and scaled to -1..1: 64 gives 0.5, and 300 gives 1.
float device_pan(int pan) { return static_cast<float>(std::clamp(pan, -128, 128)) * (1.0f / 128.0f); }

}  // namespace

HARDWARE_SOUND::HARDWARE_SOUND(const SOUND_OUTPUTS& outputs, SOUND_DEVICE_FACTORY factory)
    : m_outputs(outputs), m_factory(factory ? std::move(factory) : SOUND_DEVICE_FACTORY(create_sdl_device)) {}

HARDWARE_SOUND::~HARDWARE_SOUND() {
    // The channel map goes first, then devices are popped from the back, so the playfield device,
    // made with the main one as its source, is destroyed before the main device.
    m_channel_devices.clear();
    while (!m_devices.empty()) m_devices.pop_back();
}

int HARDWARE_SOUND::init(const int32_t settings[4]) {
    // Channel count is clamped to 0..64; settings[0], the kind, is not read.
    const unsigned channels = static_cast<unsigned>(std::clamp(settings[1], 0, 64));
    const unsigned backbox = static_cast<unsigned>(std::max(m_outputs.backbox_device, 0));
    // The main device opens the backbox output, with a negative index taken as 0. Both device
    // indices are set to 0 before the check, so they point at the main slot even when it failed.
    m_devices.push_back(m_factory(channels, settings[2], settings[3], backbox, nullptr));
    m_main_device = 0;
    m_playfield_device = 0;
    HARDWARE_SOUND_DEVICE* main = m_devices[0].get();
    // On failure no effects are loaded and no channels are allocated, so every channel call later
    // meets an empty map and returns.
    if (main == nullptr || !main->is_initialised()) return 2;
    load_sound_effects();

    // A second device is made only when all of these hold: the playfield index is non-negative and
    // differs from the backbox one, it is below the main device's device count, and it is not the
    // output the main device actually opened. Otherwise mechanical sounds share device 0.
    if (m_outputs.playfield_device != m_outputs.backbox_device && m_outputs.playfield_device >= 0) {
        const unsigned count = main->get_device_count();
        const unsigned playfield = static_cast<unsigned>(m_outputs.playfield_device);
        if (playfield >= count) {
            q2d::CCLog("Playfield sound device index %d invalid. Expecting value between 0 and %d",
                       m_outputs.playfield_device, static_cast<int>(count) - 1);
        } else if (playfield != main->get_output_index()) {
            m_devices.push_back(m_factory(channels, settings[2], settings[3], playfield, main));
            m_playfield_device = static_cast<unsigned>(m_devices.size() - 1);
        }
    }
    // Runs after both devices exist, so each device gets the same channel count.
    allocate_channels(channels);
    return 1;
}

void HARDWARE_SOUND::allocate_channels(unsigned count) {
    // Every channel starts mapped to device 0, the main one.
    m_channel_devices.assign(count, 0);
    for (auto& device : m_devices)
        if (device && device->is_initialised()) device->recreate_channels(count);
}

void HARDWARE_SOUND::load_sound_effects() {
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    if (main == nullptr) return;
    // Samples are loaded only into the main device; effect ids with no name are skipped.
    for (int effect = 0; effect < SOUND_EFFECT_NAME_COUNT; ++effect)
        if (sound_effect_name(effect) != nullptr) main->load_sample(sound_effect_file_name(effect).c_str());
}

void HARDWARE_SOUND::load_sample(const char* name) {
    if (HARDWARE_SOUND_DEVICE* main = device(m_main_device)) main->load_stream(name);
}

HARDWARE_SOUND_DEVICE* HARDWARE_SOUND::channel_device(unsigned channel) {
    if (channel >= m_channel_devices.size()) return nullptr;
    unsigned index = m_channel_devices[channel];
    // An index past the device list falls back to device 0.
    if (index >= m_devices.size()) index = 0;
    HARDWARE_SOUND_DEVICE* found = device(index);
    return found != nullptr && found->is_initialised() ? found : nullptr;
}

HARDWARE_SOUND_CHANNEL* HARDWARE_SOUND::device_channel(unsigned channel) {
    HARDWARE_SOUND_DEVICE* owner = channel_device(channel);
    return owner ? owner->get_channel(channel) : nullptr;
}

void HARDWARE_SOUND::play_effect(unsigned channel, int effect, bool loop, int volume, uint32_t rate) {
    play_sample_on_channel(channel, effect, loop, 0, volume, rate);
}

void HARDWARE_SOUND::play_effect_panned(unsigned channel, int effect, bool loop, int pan, int volume, uint32_t rate) {
    play_sample_on_channel(channel, effect, loop, pan, volume, rate);
}

void HARDWARE_SOUND::play_sample_on_channel(unsigned channel, int effect, bool loop, int pan, int volume,
                                            uint32_t rate) {
    if (channel >= m_channel_devices.size()) return;
    const bool mechanical = sound_effect_category(effect) == SOUND_CATEGORY_MECHANICAL;
    const unsigned target = mechanical ? m_playfield_device : m_main_device;
    const int pair = mechanical ? m_outputs.playfield_speaker_pair : m_outputs.backbox_speaker_pair;
    HARDWARE_SOUND_DEVICE* chosen = device(target);
    if (chosen == nullptr || !chosen->is_initialised()) return;
    // The channel's previous owner is stopped first, since this number may have last played on the
    // other device.
    if (HARDWARE_SOUND_CHANNEL* previous = device_channel(channel)) previous->stop();
    // Volume is the magnitude over 127, so -127 and 127 both give 1.0, and 254 gives 2.0 with no
    // cap here. The rate is 16.16 fixed point: 0x18000 gives 1.5.
    const float device_volume = std::fabs(static_cast<float>(volume) / 127.0f);
    const float device_rate = static_cast<float>(rate) / 65536.0f;
    // The map is updated before play, so later channel calls find this device even when
    // get_channel below gives null.
    m_channel_devices[channel] = target;
    if (HARDWARE_SOUND_CHANNEL* on = chosen->get_channel(channel))
        on->play(sound_effect_file_name(effect).c_str(), device_volume, device_pan(pan), device_rate, loop, pair);
}

bool HARDWARE_SOUND::is_channel_playing(unsigned channel) {
    HARDWARE_SOUND_CHANNEL* on = device_channel(channel);
    return on != nullptr && on->is_playing();
}

void HARDWARE_SOUND::stop_channel(unsigned channel) {
    if (HARDWARE_SOUND_CHANNEL* on = device_channel(channel)) on->stop();
}

void HARDWARE_SOUND::pause_channel(unsigned channel) {
    HARDWARE_SOUND_CHANNEL* on = device_channel(channel);
    // Pause and resume both act only on a channel whose is_playing answers true.
    if (on != nullptr && on->is_playing()) on->pause();
}

void HARDWARE_SOUND::resume_channel(unsigned channel) {
    HARDWARE_SOUND_CHANNEL* on = device_channel(channel);
    if (on != nullptr && on->is_playing()) on->resume();
}

void HARDWARE_SOUND::set_channel_volume(unsigned channel, int volume) {
    HARDWARE_SOUND_CHANNEL* on = device_channel(channel);
    if (on != nullptr && on->is_playing()) on->set_volume(std::min(std::fabs(static_cast<float>(volume) / 127.0f), 1.0f));
}

void HARDWARE_SOUND::set_channel_pan(unsigned channel, int pan) {
    HARDWARE_SOUND_CHANNEL* on = device_channel(channel);
    if (on != nullptr && on->is_playing()) on->set_pan(device_pan(pan));
}

void HARDWARE_SOUND::set_channel_rate(unsigned channel, uint32_t rate) {
    HARDWARE_SOUND_CHANNEL* on = device_channel(channel);
    if (on != nullptr && on->is_playing()) on->set_rate(static_cast<float>(rate) / 65536.0f);
}

void HARDWARE_SOUND::play_stream(const char* name, int volume, bool loop) {
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    if (main == nullptr || !main->is_initialised()) return;
    // The stream always goes to the main device's stream channel on the backbox pair.
    main->play_stream(name, std::fabs(static_cast<float>(volume) / 127.0f), loop, m_outputs.backbox_speaker_pair);
    m_stream_playing = true;
    m_stream_paused = false;
}

void HARDWARE_SOUND::stop_stream() {
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    // The device is stopped only when it reports the stream playing or paused, but the cached
    // flags are cleared in every case.
    if (main != nullptr && main->is_initialised() && (main->is_stream_playing() || main->is_stream_paused()))
        main->stop_stream();
    m_stream_playing = false;
    m_stream_paused = false;
}

void HARDWARE_SOUND::pause_stream() {
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    // Pause needs the cached playing flag and resume the cached paused flag. update refreshes
    // both, so a stream that ended by itself stops accepting pause after the next update.
    if (main == nullptr || !main->is_initialised() || !m_stream_playing) return;
    main->pause_stream();
    m_stream_paused = true;
}

void HARDWARE_SOUND::resume_stream() {
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    if (main == nullptr || !main->is_initialised() || !m_stream_paused) return;
    main->resume_stream();
    m_stream_paused = false;
}

void HARDWARE_SOUND::set_stream_volume(int volume) {
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    // This setter keeps the sign and has no cap: -127 gives -1.0.
    if (main != nullptr && main->is_initialised()) main->set_stream_volume(static_cast<float>(volume) / 127.0f);
}

void HARDWARE_SOUND::update() {
    // Every initialised device reaps its channels, the playfield device included.
    for (auto& each : m_devices)
        if (each && each->is_initialised()) each->reap_channels();
    HARDWARE_SOUND_DEVICE* main = device(m_main_device);
    if (main == nullptr || !main->is_initialised()) return;
    // Stream flags are read only from the main device, the one that plays the stream.
    m_stream_playing = main->is_stream_playing();
    m_stream_paused = main->is_stream_paused();
}

void HARDWARE_SOUND::set_format(int rate, int flags, int updates_per_second) {
    for (auto& each : m_devices)
        if (each && each->is_initialised()) each->set_format(rate, flags, updates_per_second);
}
