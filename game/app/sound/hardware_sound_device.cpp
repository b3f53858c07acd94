/*
 * Keeps a device's channels in one list whose last entry is used for the music stream.
 * recreate_channels makes one more channel than asked for, so effect channels 0..count-1 match the
 * manager's channel numbers, and the stream uses index count. The stream calls forward to that
 * channel and do nothing while the list is empty.
 */
#include "game/app/sound/hardware_sound_device.h"

HARDWARE_SOUND_CHANNEL* HARDWARE_SOUND_DEVICE::get_channel(unsigned index) {
    return index < m_channels.size() ? m_channels[index].get() : nullptr;
}

HARDWARE_SOUND_CHANNEL* HARDWARE_SOUND_DEVICE::stream_channel() {
    // After recreate_channels(8) there are nine channels, and the stream channel is index 8.
    return m_channels.empty() ? nullptr : m_channels.back().get();
}

void HARDWARE_SOUND_DEVICE::recreate_channels(unsigned count) {
    destroy_channels();
    create_channels(count + 1);
}

void HARDWARE_SOUND_DEVICE::play_stream(const char* name, float volume, bool loop, int speaker_pair) {
    // The stream plays centred at normal speed: pan 0, rate 1.
    if (HARDWARE_SOUND_CHANNEL* channel = stream_channel()) channel->play(name, volume, 0.0f, 1.0f, loop, speaker_pair);
}

void HARDWARE_SOUND_DEVICE::stop_stream() {
    if (HARDWARE_SOUND_CHANNEL* channel = stream_channel()) channel->stop();
}

void HARDWARE_SOUND_DEVICE::pause_stream() {
    if (HARDWARE_SOUND_CHANNEL* channel = stream_channel()) channel->pause();
}

void HARDWARE_SOUND_DEVICE::resume_stream() {
    if (HARDWARE_SOUND_CHANNEL* channel = stream_channel()) channel->resume();
}

void HARDWARE_SOUND_DEVICE::set_stream_volume(float volume) {
    if (HARDWARE_SOUND_CHANNEL* channel = stream_channel()) channel->set_volume(volume);
}

bool HARDWARE_SOUND_DEVICE::is_stream_playing() {
    HARDWARE_SOUND_CHANNEL* channel = stream_channel();
    return channel != nullptr && channel->is_playing();
}

bool HARDWARE_SOUND_DEVICE::is_stream_paused() {
    HARDWARE_SOUND_CHANNEL* channel = stream_channel();
    return channel != nullptr && channel->is_paused();
}

void HARDWARE_SOUND_DEVICE::reap_channels() {
    for (auto& channel : m_channels)
        if (channel) channel->reap();
}
