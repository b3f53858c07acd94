#include "game/machine/machine_services.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "game/machine/machine_frame.h"

namespace {

class QUIET_HOST final : public MACHINE_HOST {
public:
    void log_line(const char* text) override { std::fprintf(stderr, "%s\n", text); }
    bool local_time(MACHINE_CALENDAR_TIME& out) override {
        std::time_t now = std::time(nullptr);
        std::tm parts{};
        // std::time returns -1 when the clock can't be read; localtime_r fills the caller's own tm
        // and returns null on failure, and either failure gives false.
        if (now == static_cast<std::time_t>(-1) || !localtime_r(&now, &parts)) return false;
        // tm counts years from 1900 and months from 0, so tm_mon 0 becomes month 1 as
        // MACHINE_CALENDAR_TIME expects.
        out.year = parts.tm_year + 1900;
        out.month = parts.tm_mon + 1;
        out.day = parts.tm_mday;
        out.hour = parts.tm_hour;
        out.minute = parts.tm_min;
        out.second = parts.tm_sec;
        return true;
    }
    void exit_process(int status) override {
        // _Exit runs no atexit handlers and flushes no streams, so this flush is what keeps
        // buffered log output from being lost.
        std::fflush(nullptr);
        std::_Exit(status);
    }
};

class QUIET_FILES final : public MACHINE_FILES {
public:
    // -1 is the interface's "missing or unreadable" result, so every data file looks absent.
    int64_t get_file_size(const char*) override { return -1; }
    int64_t load_file_into(const char*, void*, int64_t) override { return -1; }
    bool get_writable_path(const char*, char*, size_t) override { return false; }
    bool write_text_file(const char*, const char*) override { return false; }
};

class QUIET_SETTINGS final : public MACHINE_SETTINGS {
public:
    // 127 is the top of the 0..127 volume range.
    int32_t get_sound_master_volume() override { return 127; }
    int32_t get_sound_music_volume() override { return 127; }
    int32_t get_sound_mechanical_volume() override { return 127; }
    int32_t get_sound_speech_and_fx_volume() override { return 127; }
    int32_t sound_format_rate_a() override { return 44100; }
    int32_t sound_format_rate_b() override { return 44100; }
    int32_t sound_format_stereo() override { return 1; }
    int32_t sound_format_channel_count() override { return 16; }
    bool is_sound_disabled() override { return true; }
    bool is_linear_screen_mode() override { return false; }
    int32_t max_flashers_lighting_objects() override { return 8; }
    // The count lives only in this object, so it starts again at 0 in every process.
    int32_t get_stats_num_games_started() override { return games_started_; }
    void set_stats_num_games_started(int32_t n) override { games_started_ = n; }

private:
    int32_t games_started_ = 0;
};

class QUIET_GAME_DATA_FILE final : public MACHINE_GAME_DATA_FILE {
public:
    // 0 is the interface's "no file" result, and the record is left untouched.
    int32_t load_game_data(void*, size_t) override { return 0; }
    bool save_game_data(const void*, size_t) override { return true; }  // nothing to keep
};

class QUIET_CONTROLS final : public MACHINE_CONTROLS {
public:
    // A zero word means no cabinet button is down.
    int32_t read_button_word() override { return 0; }
    void update() override {}
    void reset() override {}
    void set_input_mode_index(int32_t) override {}
    bool has_free_touch() override { return false; }
    float free_touch_x() override { return 0.0f; }
    float free_touch_y() override { return 0.0f; }
};

class QUIET_SOUND_DEVICE final : public MACHINE_SOUND_DEVICE {
public:
    // This returns 0, not the interface's success value of 1.
    int32_t init(const int32_t*) override { return 0; }
    void update() override {}
    void play_effect_panned(int32_t, int32_t, bool, int32_t, int32_t, bool, int32_t) override {}
    void play_effect(int32_t, int32_t, int32_t, bool, int32_t, bool, int32_t) override {}
    bool is_channel_playing(int32_t) override { return false; }
    void stop_channel(int32_t) override {}
    void pause_channel(int32_t) override {}
    void resume_channel(int32_t) override {}
    void set_channel_volume(int32_t, int32_t) override {}
    void set_channel_pan(int32_t, int32_t) override {}
    void set_channel_rate(int32_t, int32_t) override {}
    void play_stream(const char*, int32_t, bool) override {}
    void stop_stream() override {}
    void pause_stream() override {}
    void resume_stream() override {}
    void set_stream_volume(int32_t) override {}
    bool is_stream_playing() override { return false; }
    bool is_stream_paused() override { return false; }
    void allocate_channels(int32_t) override {}
    int32_t get_channel_count() override { return 0; }
    void set_format(int32_t, bool, int32_t) override {}
    void load_sample(const char*) override {}
};

class QUIET_RUMBLE final : public MACHINE_RUMBLE {
public:
    void update() override {}
    void pulse_left_motor() override {}
    void pulse_right_motor() override {}
};

class QUIET_PRESENTATION final : public MACHINE_PRESENTATION {
public:
    void reprojection_shutdown_globals() override {}
    void loading_progress_add(int32_t) override {}
    void loading_flag_clear() override {}
    float slider_controls_table_lights_intensity() override { return 2.5f; }
    float slider_controls_gi_intensity() override { return 1.0f; }
    float slider_controls_backbox_intensity() override { return 1.0f; }
    float slider_controls_dmd_intensity() override { return 1.0f; }
    float slider_controls_ambient_intensity() override { return 1.0f; }
};

class QUIET_FRONTEND final : public MACHINE_FRONTEND {
public:
    void ingame_ui_pause() override {}
    bool glass_removed() override { return false; }
    void leaderboard_record_game_result(const SCORE_CODE_RECORD&) override {}
    void leaderboard_submit_next_pending_score() override {}
};

QUIET_HOST quiet_host;
QUIET_FILES quiet_files;
QUIET_SETTINGS quiet_settings;
QUIET_GAME_DATA_FILE quiet_game_data_file;
QUIET_CONTROLS quiet_controls;
QUIET_SOUND_DEVICE quiet_sound_device;
QUIET_RUMBLE quiet_rumble;
QUIET_PRESENTATION quiet_presentation;
QUIET_FRONTEND quiet_frontend;

MACHINE_SERVICES installed;

}  // namespace

// Only the pointers are copied, so the objects must stay alive while they are installed.
void machine_services_install(const MACHINE_SERVICES& services) { installed = services; }

void machine_services_uninstall() { installed = MACHINE_SERVICES{}; }

const MACHINE_SERVICES& machine_services_installed() { return installed; }

MACHINE_HOST& machine_host() { return installed.host ? *installed.host : quiet_host; }
MACHINE_FILES& machine_files() { return installed.files ? *installed.files : quiet_files; }
MACHINE_SETTINGS& machine_settings() { return installed.settings ? *installed.settings : quiet_settings; }
MACHINE_GAME_DATA_FILE& machine_game_data_file() {
    return installed.game_data_file ? *installed.game_data_file : quiet_game_data_file;
}
MACHINE_CONTROLS& machine_controls() { return installed.controls ? *installed.controls : quiet_controls; }
MACHINE_SOUND_DEVICE& machine_sound_device() { return installed.sound ? *installed.sound : quiet_sound_device; }
MACHINE_RUMBLE& machine_rumble() { return installed.rumble ? *installed.rumble : quiet_rumble; }
MACHINE_PRESENTATION& machine_presentation() {
    return installed.presentation ? *installed.presentation : quiet_presentation;
}
MACHINE_FRONTEND& machine_frontend() { return installed.frontend ? *installed.frontend : quiet_frontend; }

void machine_log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf stops at sizeof line minus one and always writes the terminator, so longer output
    // is cut at 1023 characters.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    machine_host().log_line(line);
}

bool machine_trace_enabled() { return installed.trace != nullptr; }

void machine_trace(MACHINE_TRACE_KIND kind, int32_t a, int32_t b, int32_t c, int32_t d, const char* text) {
    if (!installed.trace) return;
    // The tick comes from machine_frame.tick_count, so an event raised before the first simulation
    // tick carries 0; the text pointer is passed as given.
    MACHINE_TRACE_EVENT event{machine_frame.tick_count, kind, a, b, c, d, text};
    installed.trace->trace(event);
}
