/*
 * Declares headless implementations of each machine service interface. Each keeps its state in
 * public fields that tests set beforehand and inspect afterwards. Most calls are answered by
 * counting them or storing their last argument. The sound device alone simulates playback time,
 * one frame per update. HEADLESS_MACHINE owns one of each and installs them as the global services
 * for its lifetime.
 */
#pragma once
// Headless services for tests and the runner: a fixed clock, files under a data root and a
// writable folder, a scripted input word, in-memory settings and game data, and devices that only
// count what they were asked to do.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/machine/machine_services.h"

class HEADLESS_HOST final : public MACHINE_HOST {
public:
    void log_line(const char* text) override;
    bool local_time(MACHINE_CALENDAR_TIME& out) override;
    void exit_process(int status) override;

    // The fixed clock (2024-05-01 12:00:00 unless set); a clock that "can't be read" when unset.
    MACHINE_CALENDAR_TIME clock{2024, 5, 1, 12, 0, 0};
    // When false, local_time returns false and leaves its output untouched.
    bool clock_readable = true;
    // Log lines also go to standard error unless quiet.
    bool quiet = false;
    // Every logged line in order, kept even when quiet is set.
    std::vector<std::string> lines;
};

class HEADLESS_FILES final : public MACHINE_FILES {
public:
    HEADLESS_FILES() = default;
    HEADLESS_FILES(std::string data_root, std::string writable_dir)
        : data_root(std::move(data_root)), writable_dir(std::move(writable_dir)) {}

    int64_t get_file_size(const char* name) override;
    int64_t load_file_into(const char* name, void* buffer, int64_t capacity) override;
    bool get_writable_path(const char* name, char* out, size_t capacity) override;
    bool write_text_file(const char* full_path, const char* text) override;

    // How many times load_file_into was asked for name, or 0 if never. Failed loads are counted
    // too.
    int32_t reads_of(const std::string& name) const;

    std::string data_root;     // empty: no data files
    std::string writable_dir;  // empty: no writable folder
    // Load requests per name, incremented before the file is opened.
    std::map<std::string, int32_t> reads;

private:
    // Joins data_root and name with '/'. The result is empty when either is missing.
    std::string full_path(const char* name) const;
};

// Each getter returns its field unchanged, with no clamping. Callers such as sound_init clamp the
// volumes themselves.
class HEADLESS_SETTINGS final : public MACHINE_SETTINGS {
public:
    int32_t get_sound_master_volume() override { return master_volume; }
    int32_t get_sound_music_volume() override { return music_volume; }
    int32_t get_sound_mechanical_volume() override { return mechanical_volume; }
    int32_t get_sound_speech_and_fx_volume() override { return speech_and_fx_volume; }
    int32_t sound_format_rate_a() override { return rate_a; }
    int32_t sound_format_rate_b() override { return rate_b; }
    int32_t sound_format_stereo() override { return stereo; }
    int32_t sound_format_channel_count() override { return channel_count; }
    bool is_sound_disabled() override { return sound_disabled; }
    bool is_linear_screen_mode() override { return linear_screen_mode; }
    int32_t max_flashers_lighting_objects() override { return max_flashers; }
    int32_t get_stats_num_games_started() override { return games_started; }
    void set_stats_num_games_started(int32_t n) override { games_started = n; }

    // The volume defaults are the top of the 0..127 range that the sound code clamps to.
    int32_t master_volume = 127;
    int32_t music_volume = 127;
    int32_t mechanical_volume = 127;
    int32_t speech_and_fx_volume = 127;
    int32_t rate_a = 44100;
    int32_t rate_b = 22050;
    // Read by sound_setup: a non-zero value enables stereo output, and 2 also swaps left and
    // right.
    int32_t stereo = 1;
    // Passed to sound_allocate_channels, which clamps it to 1..SOUND_CHANNEL_LIMIT.
    int32_t channel_count = 16;
    bool sound_disabled = false;
    bool linear_screen_mode = false;
    int32_t max_flashers = 8;
    int32_t games_started = 0;
};

class HEADLESS_GAME_DATA_FILE final : public MACHINE_GAME_DATA_FILE {
public:
    int32_t load_game_data(void* record, size_t size) override;
    bool save_game_data(const void* record, size_t size) override;

    std::vector<unsigned char> stored;  // empty: no file
    // loads counts every call, including those that find nothing. saves counts only calls with a
    // non-null record.
    int32_t loads = 0;
    int32_t saves = 0;
};

class HEADLESS_CONTROLS final : public MACHINE_CONTROLS {
public:
    // Returns the scripted word unchanged. Tests set word between frames to simulate buttons.
    int32_t read_button_word() override { return word; }
    void update() override { ++updates; }
    void reset() override { ++resets; }
    void set_input_mode_index(int32_t mode) override { mode_index = mode; }
    bool has_free_touch() override { return touch; }
    // Touch coordinates read as 0 while touch is false, whatever touch_x and touch_y hold.
    float free_touch_x() override { return touch ? touch_x : 0.0f; }
    float free_touch_y() override { return touch ? touch_y : 0.0f; }

    int32_t word = 0;
    bool touch = false;
    float touch_x = 0.0f;
    float touch_y = 0.0f;
    int32_t updates = 0;
    int32_t resets = 0;
    // Stays -1 until set_input_mode_index is called.
    int32_t mode_index = -1;
};

// A sound device that plays in simulated time, so that headless runs stay deterministic: every
// `update` is one frame, and a sound started between two updates plays through `effect_updates`
// of them (per effect in `effect_lengths`, else `default_effect_updates`); a looping one plays until
// stopped. The music stream likewise, for `stream_updates`. It records every call that starts a
// sound.
class HEADLESS_SOUND_DEVICE final : public MACHINE_SOUND_DEVICE {
public:
    // One record per effect start. play_effect_panned stores second_effect -1, and play_effect
    // stores pan 0.
    struct PLAY {
        int32_t channel;
        int32_t effect;
        int32_t second_effect;  // -1 unless a pair was asked for
        bool loop;
        int32_t pan;
        int32_t volume;
        bool use_rate;
        int32_t rate;
    };
    // Size of the remaining and volumes arrays. allocate_channels never sets channels above this
    // value.
    static constexpr int32_t CHANNEL_LIMIT = 32;
    // Marks a looping sound in remaining or stream_remaining. update never counts it down, because
    // it only decrements positive values.
    static constexpr int32_t FOREVER = -1;

    // The config is ignored, and init_result is returned so tests can make the device fail. The
    // sound code treats anything but 1 as no device.
    int32_t init(const int32_t*) override { return init_result; }
    void update() override {
        // Counts each positive frame count down by one. For example, an effect started with 60
        // frames stops being reported as playing at the 60th update.
        ++updates;
        for (int32_t& left : remaining)
            if (left > 0) --left;
        if (stream_remaining > 0) --stream_remaining;
    }
    void play_effect_panned(int32_t channel, int32_t effect, bool loop, int32_t pan, int32_t volume, bool use_rate,
                            int32_t rate) override {
        start(PLAY{channel, effect, -1, loop, pan, volume, use_rate, rate});
    }
    void play_effect(int32_t channel, int32_t effect, int32_t second_effect, bool loop, int32_t volume, bool use_rate,
                     int32_t rate) override {
        start(PLAY{channel, effect, second_effect, loop, 0, volume, use_rate, rate});
    }
    // Channels outside 0..channels-1 never play. FOREVER counts as playing because it is non-zero.
    bool is_channel_playing(int32_t channel) override { return valid(channel) && remaining[channel] != 0; }
    void stop_channel(int32_t channel) override {
        if (valid(channel)) remaining[channel] = 0;
    }
    // Pause and resume do nothing, so remaining keeps counting down while paused.
    void pause_channel(int32_t) override {}
    void resume_channel(int32_t) override {}
    void set_channel_volume(int32_t channel, int32_t volume) override {
        if (valid(channel)) volumes[channel] = volume;
    }
    void set_channel_pan(int32_t, int32_t) override {}
    void set_channel_rate(int32_t, int32_t) override {}
    void play_stream(const char* path, int32_t volume, bool loop) override {
        // A stream start counts in plays but is not added to started.
        ++plays;
        stream_path = path;
        stream_volume = volume;
        stream_remaining = loop ? FOREVER : stream_updates;
    }
    void stop_stream() override { stream_remaining = 0; }
    void pause_stream() override {}
    void resume_stream() override {}
    void set_stream_volume(int32_t volume) override { stream_volume = volume; }
    bool is_stream_playing() override { return stream_remaining != 0; }
    // Always false, because pause_stream does nothing.
    bool is_stream_paused() override { return false; }
    // Requests above CHANNEL_LIMIT are cut to it, so 64 gives 32. A negative count is kept, which
    // leaves every channel invalid.
    void allocate_channels(int32_t count) override { channels = count < CHANNEL_LIMIT ? count : CHANNEL_LIMIT; }
    int32_t get_channel_count() override { return channels; }
    void set_format(int32_t, bool, int32_t) override {}
    void load_sample(const char* path) override { samples_registered.emplace_back(path); }

    // The value init returns. 1 means success to the sound code.
    int32_t init_result = 1;
    // Length in updates for an effect that has no entry in effect_lengths.
    int32_t default_effect_updates = 60;
    // Per-effect lengths in updates, keyed by effect number.
    std::map<int32_t, int32_t> effect_lengths;
    // Length of a non-looping stream in updates.
    int32_t stream_updates = 600;

    int32_t updates = 0;
    int32_t plays = 0;
    int32_t channels = 0;
    // Every start request, including those on channels outside the allocated range.
    std::vector<PLAY> started;
    // Frames left per channel: 0 when idle, FOREVER when looping, otherwise counting down.
    int32_t remaining[CHANNEL_LIMIT] = {};
    int32_t volumes[CHANNEL_LIMIT] = {};
    std::string stream_path;
    int32_t stream_volume = 0;
    int32_t stream_remaining = 0;
    std::vector<std::string> samples_registered;

private:
    bool valid(int32_t channel) const { return channel >= 0 && channel < channels; }
    // The request is recorded before the channel check, so out-of-range starts still appear in
    // plays and started but never play. For example, with effect_lengths[290] set to 5, a
    // non-looping start of effect 290 sets remaining to 5.
    void start(const PLAY& play) {
        ++plays;
        started.push_back(play);
        if (!valid(play.channel)) return;
        const auto length = effect_lengths.find(play.effect);
        remaining[play.channel] =
            play.loop ? FOREVER : (length != effect_lengths.end() ? length->second : default_effect_updates);
        volumes[play.channel] = play.volume;
    }
};

class HEADLESS_RUMBLE final : public MACHINE_RUMBLE {
public:
    void update() override { ++updates; }
    void pulse_left_motor() override { ++left_pulses; }
    void pulse_right_motor() override { ++right_pulses; }

    // These are counters only, and a pulse has no duration here.
    int32_t updates = 0;
    int32_t left_pulses = 0;
    int32_t right_pulses = 0;
};

class HEADLESS_PRESENTATION final : public MACHINE_PRESENTATION {
public:
    void reprojection_shutdown_globals() override { ++reprojection_shutdowns; }
    void loading_progress_add(int32_t amount) override { loading_progress += amount; }
    void loading_flag_clear() override { loading = false; }
    // The slider intensities are fixed values that tests cannot change.
    float slider_controls_table_lights_intensity() override { return 2.5f; }
    float slider_controls_gi_intensity() override { return 1.0f; }
    float slider_controls_backbox_intensity() override { return 1.0f; }
    float slider_controls_dmd_intensity() override { return 1.0f; }
    float slider_controls_ambient_intensity() override { return 1.0f; }

    int32_t reprojection_shutdowns = 0;
    int32_t loading_progress = 0;
    // Starts true and is cleared only by loading_flag_clear.
    bool loading = true;
};

class HEADLESS_FRONTEND final : public MACHINE_FRONTEND {
public:
    void ingame_ui_pause() override { ++pauses; }
    bool glass_removed() override { return glass_off; }
    void leaderboard_record_game_result(const SCORE_CODE_RECORD& record) override {
        // Each call is counted here and, when leaderboards is set, forwarded to it. The pointer is
        // shared by every instance, so tests should reset it.
        ++results_recorded;
        if (leaderboards != nullptr) leaderboards->leaderboard_record_game_result(record);
    }
    void leaderboard_submit_next_pending_score() override {
        ++submissions;
        if (leaderboards != nullptr) leaderboards->leaderboard_submit_next_pending_score();
    }

    // Where every headless machine's leaderboard calls also go (the online client's tests).
    static inline MACHINE_FRONTEND* leaderboards = nullptr;

    bool glass_off = false;
    int32_t pauses = 0;
    int32_t results_recorded = 0;
    int32_t submissions = 0;
};

// Keeps every traced event (with its text copied).
class RECORDING_TRACE final : public MACHINE_TRACE {
public:
    // event.text is always null in stored entries, and the copied text lives in text.
    struct ENTRY {
        MACHINE_TRACE_EVENT event;
        std::string text;
    };
    void trace(const MACHINE_TRACE_EVENT& event) override;
    // Every traced event in arrival order.
    std::vector<ENTRY> entries;
    // The events of one kind, in order.
    std::vector<MACHINE_TRACE_EVENT> of_kind(MACHINE_TRACE_KIND kind) const;
};

// One of each, installed for the life of the object.
class HEADLESS_MACHINE {
public:
    HEADLESS_MACHINE();
    // Uninstalls the services, so no member pointer stays installed after destruction.
    ~HEADLESS_MACHINE();
    // Copying is deleted because the installed services point at this object's members.
    HEADLESS_MACHINE(const HEADLESS_MACHINE&) = delete;
    HEADLESS_MACHINE& operator=(const HEADLESS_MACHINE&) = delete;

    // Installs the services (again), with or without a trace.
    void install(MACHINE_TRACE* trace);

    // The members are public so tests can script inputs and inspect counters directly.
    HEADLESS_HOST host;
    HEADLESS_FILES files;
    HEADLESS_SETTINGS settings;
    HEADLESS_GAME_DATA_FILE game_data_file;
    HEADLESS_CONTROLS controls;
    HEADLESS_SOUND_DEVICE sound;
    HEADLESS_RUMBLE rumble;
    HEADLESS_PRESENTATION presentation;
    HEADLESS_FRONTEND frontend;
};
