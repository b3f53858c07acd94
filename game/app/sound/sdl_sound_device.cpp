/*
 * Plays the sound manager's channels through one SDL audio output, mixed in software. The device
 * opens the output and builds a VOICE_MIXER that SDL's callback renders on the audio thread. Each
 * channel gets its voices from shared mono and stereo pools and changes a voice only through the
 * mixer's edit. Samples are registered by name and read at first use, and music tracks are held
 * one in memory at a time. A replaced buffer is kept while the stream voice still points at it,
 * then until the mixer's callback count passes the mark taken when it was retired. A stream asked
 * for near the end of the current one is queued behind it instead of restarting the voice.
 */
#include "game/app/sound/sdl_sound_device.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <limits>

#include "engine/files/CCFileUtils.h"
#include "engine/platform/CCCommon.h"
#include "game/app/sound/sound_tables.h"
#include "game/app/sound/wav_loader.h"

namespace {

// This rate is only requested: the open lets SDL choose another, and the mixer is built with the
// rate obtained.
constexpr int OUTPUT_RATE = 44100;
// Frames per callback requested from SDL.
constexpr Uint16 CALLBACK_FRAMES = 1024;
// Stereo voices made ahead of time; when both are busy the pool allocates more from the mixer.
constexpr unsigned STEREO_POOL_SIZE = 2;
constexpr unsigned NO_OUTPUT = 0x7FFFFFFF;

// An output's name and channel count; output 0 is the system's default.
struct OUTPUT_DETAILS {
    std::string name;
    int channels = 2;
    bool known = false;
};

// Output 0 is the system default. Its name and channel count are queried only on SDL 2.24 or
// later; otherwise it is "default" with 2 channels, and it always counts as known. Output n above
// 0 is SDL device n-1, known only when SDL gives it a name; a failed spec query leaves 2 channels.
OUTPUT_DETAILS output_details(unsigned index) {
    OUTPUT_DETAILS details;
    SDL_AudioSpec spec{};
    if (index == 0) {
        details.name = "default";
#if SDL_VERSION_ATLEAST(2, 24, 0)
        char* name = nullptr;
        if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0) {
            if (name) details.name = name;
            details.channels = spec.channels;
        }
        SDL_free(name);
#endif
        details.known = true;
        return details;
    }
    const int sdl_index = static_cast<int>(index) - 1;
    if (const char* name = SDL_GetAudioDeviceName(sdl_index, 0)) {
        details.name = name;
        details.known = true;
    }
    if (SDL_GetAudioDeviceSpec(sdl_index, 0, &spec) == 0) details.channels = spec.channels;
    return details;
}

// A count outside 1..MIXER_MAX_OUTPUTS falls back to stereo, so 0 gives 2.
int usable_channels(int channels) { return channels >= 1 && channels <= MIXER_MAX_OUTPUTS ? channels : 2; }

}  // namespace

// --- voice pool ------------------------------------------------------------------------------

SDL_VOICE_POOL::SDL_VOICE_POOL(VOICE_MIXER& mixer, uint32_t channels, unsigned count)
    : m_mixer(mixer), m_channels(channels) {
    // Slots the mixer refuses are dropped, so the pool may start smaller than count.
    for (unsigned i = 0; i < count; ++i) {
        const int slot = m_mixer.allocate();
        if (slot >= 0) m_free.push_back(slot);
    }
}

SDL_VOICE_POOL::~SDL_VOICE_POOL() {
    for (int slot : m_free) m_mixer.release(slot);
    for (int slot : m_in_use) m_mixer.release(slot);
}

// Takes the first free slot whose voice is not queued, passing over any free slot still marked
// queued. When none qualifies the pool grows by one more mixer voice, and -1 comes back when the
// mixer has no more.
int SDL_VOICE_POOL::acquire() {
    for (size_t i = 0; i < m_free.size(); ++i) {
        const int slot = m_free[i];
        if (m_mixer.voice(slot).queued) continue;
        m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(i));
        m_in_use.push_back(slot);
        return slot;
    }
    const int slot = m_mixer.allocate();
    if (slot >= 0) m_in_use.push_back(slot);
    return slot;
}

// A slot this pool does not hold as in use, including one given back twice, is ignored.
void SDL_VOICE_POOL::give_back(int slot) {
    const auto found = std::find(m_in_use.begin(), m_in_use.end(), slot);
    if (found == m_in_use.end()) return;
    m_in_use.erase(found);
    m_free.push_back(slot);
}

// --- channel ---------------------------------------------------------------------------------

SDL_SOUND_CHANNEL::SDL_SOUND_CHANNEL(SDL_SOUND_DEVICE& device, SDL_VOICE_POOL& mono_pool, SDL_VOICE_POOL& stereo_pool)
    : m_device(device), m_mono_pool(mono_pool), m_stereo_pool(stereo_pool) {}

SDL_SOUND_CHANNEL::~SDL_SOUND_CHANNEL() { stop(); }

bool SDL_SOUND_CHANNEL::is_playing() { return m_voice >= 0 && m_device.mixer()->voice(m_voice).queued; }

void SDL_SOUND_CHANNEL::play(const char* sample_name, float volume, float pan, float rate, bool loop,
                             int speaker_pair) {
    // Any voice from the last play goes back to its pool first, chosen by the old m_stereo, before
    // m_stereo is reassigned below.
    stop();
    const SDL_SOUND_DEVICE::SAMPLE_DATA sample = m_device.find_sample(sample_name ? sample_name : "");
    // An unknown or unreadable sample leaves the channel stopped and silent.
    if (sample.data == nullptr) return;
    const uint32_t mask = m_device.speaker_mask();
    m_left_index = speaker_output_index(mask, speaker_pair_left_mask(speaker_pair));
    m_right_index = speaker_output_index(mask, speaker_pair_right_mask(speaker_pair));
    // A missing side is logged once but the sound still plays; set_pan then leaves that side at
    // zero.
    if (m_left_index < 0 || m_right_index < 0) SDL_SOUND_DEVICE::report_missing_pair(speaker_pair);

    m_stereo = sample.stereo;
    SDL_VOICE_POOL& pool = m_stereo ? m_stereo_pool : m_mono_pool;
    m_voice = pool.acquire();
    if (m_voice < 0) return;
    const uint32_t channels = m_stereo ? 2 : 1;
    m_device.mixer()->edit(m_voice, [&](MIXER_VOICE& voice) {
        voice.data = sample.data;
        // The size is in bytes of 16-bit samples, so 88200 bytes of stereo give 88200 / (2 * 2) =
        // 22050 frames.
        voice.frames = sample.size / (2 * channels);
        voice.channels = channels;
        voice.source_rate = sample.rate;
        voice.loop = loop;
        voice.position = 0;
        ++voice.generation;
        voice.queued = true;
        voice.started = true;
    });
    // A pooled voice keeps the previous player's settings, so volume, pan and rate are all set on
    // every play.
    set_volume(volume);
    set_pan(pan);
    set_rate(rate);
}

// Position is in 32.32 fixed-point frames. For example, 44100 frames with position 22050 << 32
// leave 22050 frames, which at 44100 Hz and ratio 1 is 0.5 s. A looping voice, or one with a track
// queued behind it, counts as never ending.
double SDL_SOUND_CHANNEL::seconds_left() {
    if (m_voice < 0) return 0.0;
    const MIXER_VOICE voice = m_device.mixer()->voice(m_voice);
    if (!voice.queued || voice.data == nullptr) return 0.0;
    if (voice.loop || voice.next_data != nullptr) return std::numeric_limits<double>::infinity();
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    const double frames = voice.position >= end ? 0.0 : static_cast<double>(end - voice.position) / 4294967296.0;
    return frames / (static_cast<double>(voice.source_rate) * mixer_clamp_ratio(voice.ratio));
}

// Queues the sample to follow the voice's current data. It is refused when the channel has no
// voice, or the sample is empty or has the other channel count. It is also refused when the voice
// loops, already has a follower or runs at a different source rate. If the voice ran out but the
// channel still holds it, the sample starts at once from position 0.
bool SDL_SOUND_CHANNEL::follow_with(const SDL_SAMPLE_DATA& sample, bool loop, float volume) {
    if (m_voice < 0 || sample.data == nullptr || sample.stereo != m_stereo) return false;
    const uint32_t channels = m_stereo ? 2 : 1;
    const uint32_t frames = sample.size / (2 * channels);
    if (frames == 0) return false;
    bool taken = false;
    m_device.mixer()->edit(m_voice, [&](MIXER_VOICE& voice) {
        if (voice.data == nullptr || voice.loop || voice.next_data != nullptr || voice.source_rate != sample.rate)
            return;
        taken = true;
        if (voice.queued) {
            voice.next_data = sample.data;
            voice.next_frames = frames;
            voice.next_loop = loop;
            return;
        }
        // It ran out a moment ago: the next starts now.
        voice.data = sample.data;
        voice.frames = frames;
        voice.loop = loop;
        voice.position = 0;
        ++voice.generation;
        voice.queued = true;
    });
    // The voice has a single volume, so the new one also applies to whatever is left of the
    // current data.
    if (taken) set_volume(volume);
    return taken;
}

// Both current and queued data are cleared before the voice returns to the pool chosen by
// m_stereo, which is the pool play took it from.
void SDL_SOUND_CHANNEL::stop() {
    m_paused = false;
    if (m_voice < 0) return;
    m_device.mixer()->edit(m_voice, [](MIXER_VOICE& voice) {
        voice.started = false;
        voice.queued = false;
        voice.position = 0;
        voice.data = nullptr;
        voice.next_data = nullptr;
        voice.next_frames = 0;
        ++voice.generation;
    });
    (m_stereo ? m_stereo_pool : m_mono_pool).give_back(m_voice);
    m_voice = -1;
}

// The flag changes even without a voice; with one, only started is cleared and the position is
// kept.
void SDL_SOUND_CHANNEL::pause() {
    if (m_voice >= 0) m_device.mixer()->edit(m_voice, [](MIXER_VOICE& voice) { voice.started = false; });
    m_paused = true;
}

void SDL_SOUND_CHANNEL::resume() {
    if (m_voice >= 0) m_device.mixer()->edit(m_voice, [](MIXER_VOICE& voice) { voice.started = true; });
    m_paused = false;
}

// Returns the voice to its pool once it has nothing queued, so a finished sound frees its slot for
// acquire.
void SDL_SOUND_CHANNEL::reap() {
    if (!is_playing()) stop();
}

void SDL_SOUND_CHANNEL::set_volume(float volume) {
    if (m_voice >= 0) m_device.mixer()->edit(m_voice, [volume](MIXER_VOICE& voice) { voice.volume = volume; });
}

// Gains and indices are copied out first and captured by value for the edit. Every matrix entry is
// cleared. The left gain then goes from input row 0 to the left output, and the right gain from
// row 1 (stereo) or row 0 (mono) to the right output. An index of -1 or past the mixer's outputs
// stays at zero.
void SDL_SOUND_CHANNEL::set_pan(float pan) {
    if (m_voice < 0) return;
    float left = 0.0f, right = 0.0f;
    mixer_pan_gains(pan, left, right);
    const int outputs = m_device.mixer()->outputs();
    const int left_index = m_left_index;
    const int right_index = m_right_index;
    const bool stereo = m_stereo;
    m_device.mixer()->edit(m_voice, [=](MIXER_VOICE& voice) {
        for (auto& row : voice.matrix) std::fill(std::begin(row), std::end(row), 0.0f);
        if (left_index >= 0 && left_index < outputs) voice.matrix[0][left_index] = left;
        if (right_index >= 0 && right_index < outputs) voice.matrix[stereo ? 1 : 0][right_index] = right;
    });
}

void SDL_SOUND_CHANNEL::set_rate(float rate) {
    if (m_voice >= 0)
        m_device.mixer()->edit(m_voice, [rate](MIXER_VOICE& voice) { voice.ratio = mixer_clamp_ratio(rate); });
}

// --- device ----------------------------------------------------------------------------------

SDL_SOUND_DEVICE::SDL_SOUND_DEVICE(unsigned channel_count, int, int, unsigned output_index,
                                   SDL_SOUND_DEVICE* sample_source)
    : m_sample_source(sample_source) {
    // On failure the device is left with no mixer and no channels; the m_mixer checks elsewhere
    // turn it into a silent device.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        q2d::CCLog("Failed to start audio: %s", SDL_GetError());
        return;
    }
    m_audio_started = true;
    const unsigned count = get_device_count();
    // Every output is logged with the speaker pairs its channel count covers, before one is
    // opened.
    for (unsigned i = 0; i < count; ++i) {
        const OUTPUT_DETAILS details = output_details(i);
        if (!details.known) {
            q2d::CCLog("Failed to get device %d details: %s", static_cast<int>(i), SDL_GetError());
            continue;
        }
        q2d::CCLog("Audio device %d: %s", static_cast<int>(i), details.name.c_str());
        q2d::CCLog("Speakers available:");
        const uint32_t mask = speaker_mask_for_channels(usable_channels(details.channels));
        for (int pair = 0; pair < SPEAKER_PAIR_COUNT; ++pair) {
            const uint32_t both = speaker_pair_left_mask(pair) | speaker_pair_right_mask(pair);
            if ((mask & both) == both) q2d::CCLog("%d - %s", pair, speaker_pair_name(pair));
        }
    }
    // An out-of-range request, such as output 3 when 2 are found, falls back to the default output
    // 0.
    if (output_index >= count) {
        q2d::CCLog("Sound device %d requested but only %d devices found. Defaulting to device 0",
                   static_cast<int>(output_index), static_cast<int>(count));
        output_index = 0;
    }
    const OUTPUT_DETAILS details = output_details(output_index);
    SDL_AudioSpec want{};
    want.freq = OUTPUT_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(usable_channels(details.channels));
    want.samples = CALLBACK_FRAMES;
    want.callback = &SDL_SOUND_DEVICE::audio_callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The default output is opened by passing no name.
    m_device_id = SDL_OpenAudioDevice(output_index == 0 ? nullptr : details.name.c_str(), 0, &want, &have,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device_id == 0) {
        q2d::CCLog("Failed to open audio output %d: (%s)", static_cast<int>(output_index), SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_audio_started = false;
        return;
    }
    m_output_index = output_index;
    m_output_channels = have.channels;
    m_speaker_mask = speaker_mask_for_channels(have.channels);
    m_mixer = std::make_unique<VOICE_MIXER>(have.channels, static_cast<uint32_t>(have.freq));
    q2d::CCLog("Opened audio output %d (%d Hz, %d channels)", static_cast<int>(output_index), have.freq,
               static_cast<int>(have.channels));
    recreate_channels(channel_count);
    // SDL opens a device paused, so the callback cannot run before the mixer and channels above
    // exist; unpausing is the last step.
    SDL_PauseAudioDevice(m_device_id, 0);
}

SDL_SOUND_DEVICE::~SDL_SOUND_DEVICE() {
    if (m_device_id != 0) SDL_CloseAudioDevice(m_device_id);  // the audio thread ends here
    m_device_id = 0;
    // Voices, retired buffers and samples are freed only after the audio thread has ended;
    // channels exist only when the mixer does.
    if (m_mixer) destroy_channels();
    free_retired(true);
    m_playing_out.clear();
    m_samples.clear();
    if (m_audio_started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// length is in bytes, so 4096 bytes at 2 output channels are 4096 / 4 = 1024 frames.
void SDL_SOUND_DEVICE::audio_callback(void* user, uint8_t* stream, int length) {
    auto* device = static_cast<SDL_SOUND_DEVICE*>(user);
    const int frame_bytes = 2 * device->m_output_channels;
    device->m_mixer->render(reinterpret_cast<int16_t*>(stream), length / frame_bytes);
}

// SDL's output count plus one for the default; 0 when audio never started.
unsigned SDL_SOUND_DEVICE::get_device_count() {
    if (!m_audio_started) return 0;
    const int count = SDL_GetNumAudioDevices(0);
    if (count < 0) {
        q2d::CCLog("Failed to get device count: %s", SDL_GetError());
        return 1;  // the default output still exists
    }
    return static_cast<unsigned>(count) + 1;
}

void SDL_SOUND_DEVICE::report_missing_pair(int pair) {
    // Only the first report in the process is logged, whatever the pair; the atomic exchange keeps
    // it to one even across threads.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) q2d::CCLog("Asked to play sound on speaker pair %d which is not available", pair);
}

bool SDL_SOUND_DEVICE::load_into(const char* name, LOADED_SAMPLE& sample) {
    const std::string path = q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
    WAV_SAMPLE wav;
    if (!wav_load_file(path.c_str(), wav)) return false;
    sample.samples = std::move(wav.samples);
    sample.channels = wav.channels;
    sample.rate = wav.rate;
    return true;
}

// Only the full path is stored here; the WAV is read at the first find_sample for the name. A
// device that reads samples from another device registers none. A name loaded again retires its
// old buffer instead of freeing it at once.
void SDL_SOUND_DEVICE::load_sample(const char* name) {
    if (m_sample_source != nullptr || name == nullptr) return;
    auto sample = std::make_unique<LOADED_SAMPLE>();
    sample->path = q2d::CCFileUtils::sharedFileUtils()->fullPathForFilename(name);
    auto& slot = m_samples[name];
    if (slot) retire(std::move(slot));
    slot = std::move(sample);
}

// Registers the name as a music track. No path is kept: load_into reads the whole file when the
// track is first found.
void SDL_SOUND_DEVICE::load_stream(const char* name) {
    if (m_sample_source != nullptr || name == nullptr) return;
    auto& slot = m_samples[name];
    if (slot) retire(std::move(slot));
    slot = std::make_unique<LOADED_SAMPLE>();
    slot->stream = true;
}

SDL_SOUND_DEVICE::SAMPLE_DATA SDL_SOUND_DEVICE::find_sample(const std::string& name) {
    if (m_sample_source != nullptr) return m_sample_source->find_sample(name);
    const auto found = m_samples.find(name);
    if (found == m_samples.end() || !found->second) return SAMPLE_DATA{};
    LOADED_SAMPLE& sample = *found->second;
    // The path is cleared even when reading fails, so a bad file is read only once and stays empty
    // after.
    if (!sample.path.empty()) {
        // Read once: a missing or refused file (logged by the reader) stays silent.
        WAV_SAMPLE wav;
        if (wav_load_file(sample.path.c_str(), wav)) {
            sample.samples = std::move(wav.samples);
            sample.channels = wav.channels;
            sample.rate = wav.rate;
        }
        std::string().swap(sample.path);
    }
    if (sample.stream && sample.samples.empty()) {
        // One track in memory at a time: the one that played before is let go.
        if (!m_loaded_stream.empty() && m_loaded_stream != name) {
            const auto previous = m_samples.find(m_loaded_stream);
            if (previous != m_samples.end() && previous->second) {
                // The previous track's samples are moved out, leaving its entry empty so it is
                // read again if played later. While the stream voice still reads them as current
                // or queued data they wait in m_playing_out; otherwise they are retired.
                auto old = std::make_unique<LOADED_SAMPLE>();
                old->samples.swap(previous->second->samples);
                if (stream_voice_uses(old->samples))
                    m_playing_out.push_back(std::move(old));
                else
                    retire(std::move(old));
            }
        }
        // Cleared before loading so that a failed read leaves no track recorded as loaded.
        m_loaded_stream.clear();
        if (!load_into(name.c_str(), sample)) return SAMPLE_DATA{};
        m_loaded_stream = name;
    }
    if (sample.samples.empty()) return SAMPLE_DATA{};
    // The size is in bytes, two per 16-bit sample; any count above one channel is reported as
    // stereo.
    return SAMPLE_DATA{sample.samples.data(), static_cast<uint32_t>(sample.samples.size() * 2), sample.channels > 1,
                       sample.rate};
}

// Counts only buffers in m_samples; those in m_playing_out or waiting to be freed are left out.
size_t SDL_SOUND_DEVICE::stream_bytes_held() const {
    size_t bytes = 0;
    for (const auto& [name, sample] : m_samples)
        if (sample && sample->stream) bytes += sample->samples.size() * sizeof(int16_t);
    return bytes;
}

size_t SDL_SOUND_DEVICE::effect_bytes_held() const {
    size_t bytes = 0;
    for (const auto& [name, sample] : m_samples)
        if (sample && !sample->stream) bytes += sample->samples.size() * sizeof(int16_t);
    return bytes;
}

// Without a mixer nothing can be reading the buffer, so it is freed on return. Otherwise it is
// kept with the mixer's current mark.
void SDL_SOUND_DEVICE::retire(std::unique_ptr<LOADED_SAMPLE> sample) {
    if (!sample) return;
    if (!m_mixer) return;  // nothing ever played it
    m_retired.push_back(RETIRED{std::move(sample), m_mixer->retire_mark()});
}

// Frees each retired buffer whose mark the mixer's completed-callback count has reached; with all
// set, every one is freed regardless.
void SDL_SOUND_DEVICE::free_retired(bool all) {
    if (m_retired.empty()) return;
    const uint64_t done = m_mixer ? m_mixer->callbacks_done() : 0;
    std::erase_if(m_retired, [&](const RETIRED& r) { return all || r.mark <= done; });
}

// After the channels are reaped, held track buffers the stream voice no longer points at are
// retired. Their moved-from entries are null and are erased, then retired buffers past their mark
// are freed.
void SDL_SOUND_DEVICE::reap_channels() {
    HARDWARE_SOUND_DEVICE::reap_channels();
    for (auto& held : m_playing_out)
        if (!stream_voice_uses(held->samples)) retire(std::move(held));
    std::erase(m_playing_out, nullptr);
    free_retired(false);
}

SDL_SOUND_CHANNEL* SDL_SOUND_DEVICE::sdl_stream_channel() {
    return static_cast<SDL_SOUND_CHANNEL*>(stream_channel());
}

// True when the stream voice's current or queued data starts at this buffer; an empty buffer never
// matches.
bool SDL_SOUND_DEVICE::stream_voice_uses(const std::vector<int16_t>& samples) {
    SDL_SOUND_CHANNEL* channel = sdl_stream_channel();
    if (channel == nullptr || channel->voice_slot() < 0 || samples.empty()) return false;
    const MIXER_VOICE voice = m_mixer->voice(channel->voice_slot());
    const int16_t* first = samples.data();
    return voice.data == first || voice.next_data == first;
}

// Gapless change: the new track is queued behind the current one when that one is playing,
// unpaused and within STREAM_LEAD_SECONDS of its end. find_sample runs only once those checks
// pass, and it can move the current track's buffer to m_playing_out. Otherwise, or when
// follow_with refuses, the base class restarts the stream channel.
void SDL_SOUND_DEVICE::play_stream(const char* name, float volume, bool loop, int speaker_pair) {
    SDL_SOUND_CHANNEL* channel = m_mixer ? sdl_stream_channel() : nullptr;
    if (channel != nullptr && channel->is_playing() && !channel->is_paused() &&
        channel->seconds_left() <= STREAM_LEAD_SECONDS &&
        channel->follow_with(find_sample(name ? name : ""), loop, volume))
        return;
    HARDWARE_SOUND_DEVICE::play_stream(name, volume, loop, speaker_pair);
}

// A paused track counts as playing. Otherwise the track reads as finished once STREAM_LEAD_SECONDS
// or less remain, so the next play_stream can still be queued behind it.
bool SDL_SOUND_DEVICE::is_stream_playing() {
    SDL_SOUND_CHANNEL* channel = m_mixer ? sdl_stream_channel() : nullptr;
    if (channel == nullptr || !channel->is_playing()) return false;
    return channel->is_paused() || channel->seconds_left() > STREAM_LEAD_SECONDS;
}

// No channels are made without a mixer. The mono pool starts with one voice per channel and the
// stereo pool with STEREO_POOL_SIZE; all channels share both pools, which must outlive them.
void SDL_SOUND_DEVICE::create_channels(unsigned count) {
    if (!m_mixer) return;
    m_mono_pool = std::make_unique<SDL_VOICE_POOL>(*m_mixer, 1, count);
    m_stereo_pool = std::make_unique<SDL_VOICE_POOL>(*m_mixer, 2, STEREO_POOL_SIZE);
    for (unsigned i = 0; i < count; ++i)
        m_channels.push_back(std::make_unique<SDL_SOUND_CHANNEL>(*this, *m_mono_pool, *m_stereo_pool));
}

// Every voice is stopped and returned to its pool first; the pools, reset last, then release their
// slots to the mixer.
void SDL_SOUND_DEVICE::destroy_channels() {
    for (auto& channel : m_channels)
        if (channel) channel->stop();
    // Voices go back to the mixer before the channels that held them.
    while (!m_channels.empty()) m_channels.pop_back();
    m_mono_pool.reset();
    m_stereo_pool.reset();
}
