#pragma once
// What the machine needs from the program around it, as small interfaces. The game implements
// them over its engine, settings, sound and input; tests and tools use the headless ones
// (machine_services_headless.h). Nothing here names the engine, SDL or GL.
//
// A service that was never installed falls back to a quiet stand-in: no files, no sound, no input,
// log lines on standard error, the real local clock, and a fatal exit that ends the process.
#include <cstddef>
#include <cstdint>

struct SCORE_CODE_RECORD;

// Local calendar time as the clock reads it (month 1..12, day 1..31).
struct MACHINE_CALENDAR_TIME {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Log, clock and process end.
class MACHINE_HOST {
public:
    virtual ~MACHINE_HOST() = default;
    // One diagnostic line, without its line end.
    virtual void log_line(const char* text) = 0;
    // False when the clock can't be read.
    virtual bool local_time(MACHINE_CALENDAR_TIME& out) = 0;
    // Ends the process with the status. If it returns, the machine ends the process itself.
    virtual void exit_process(int status) = 0;
};

// The game's file access. Names are relative to the data root (the table's "dat/..." rows);
// the writable folder holds "error.txt".
class MACHINE_FILES {
public:
    virtual ~MACHINE_FILES() = default;
    // Size of a data file in bytes, -1 when it is missing or can't be read.
    virtual int64_t get_file_size(const char* name) = 0;
    // Reads at most `capacity` bytes of the data file into the buffer; the count read, -1 on failure.
    virtual int64_t load_file_into(const char* name, void* buffer, int64_t capacity) = 0;
    // The full path of a name in the writable folder; false when there is no writable folder or
    // the path doesn't fit.
    virtual bool get_writable_path(const char* name, char* out, size_t capacity) = 0;
    // Writes the text as the whole file (text mode); false when it can't be opened or written.
    virtual bool write_text_file(const char* full_path, const char* text) = 0;
};

// The settings the machine reads.
class MACHINE_SETTINGS {
public:
    virtual ~MACHINE_SETTINGS() = default;
    virtual int32_t get_sound_master_volume() = 0;        // 0..127
    virtual int32_t get_sound_music_volume() = 0;         // 0..127
    virtual int32_t get_sound_mechanical_volume() = 0;    // 0..127
    virtual int32_t get_sound_speech_and_fx_volume() = 0; // 0..127
    virtual int32_t sound_format_rate_a() = 0;
    virtual int32_t sound_format_rate_b() = 0;
    virtual int32_t sound_format_stereo() = 0;  // 0, 1, or 2 for swapped stereo
    virtual int32_t sound_format_channel_count() = 0;
    virtual bool is_sound_disabled() = 0;
    // Whether lamp intensities need the gamma of 4 in the configured screen mode.
    virtual bool is_linear_screen_mode() = 0;
    virtual int32_t max_flashers_lighting_objects() = 0;
    virtual int32_t get_stats_num_games_started() = 0;
    virtual void set_stats_num_games_started(int32_t n) = 0;
};

// The game-data file around the machine's persistent record.
class MACHINE_GAME_DATA_FILE {
public:
    virtual ~MACHINE_GAME_DATA_FILE() = default;
    // 0 no file, 1 read into the record, 2 a file that can't be used (the record is left as it was).
    virtual int32_t load_game_data(void* record, size_t size) = 0;
    virtual bool save_game_data(const void* record, size_t size) = 0;
};

// The player's controls: the raw cabinet input word and the free touches.
class MACHINE_CONTROLS {
public:
    virtual ~MACHINE_CONTROLS() = default;
    virtual int32_t read_button_word() = 0;
    // Polls the input devices once per frame.
    virtual void update() = 0;
    // Clears the touch state.
    virtual void reset() = 0;
    virtual void set_input_mode_index(int32_t mode) = 0;
    virtual bool has_free_touch() = 0;
    virtual float free_touch_x() = 0;
    virtual float free_touch_y() = 0;
};

// The sound device the machine's channel manager plays through. Volumes 0..127, pans -128..128,
// rates 16.16.
class MACHINE_SOUND_DEVICE {
public:
    virtual ~MACHINE_SOUND_DEVICE() = default;
    // 1 on success.
    virtual int32_t init(const int32_t config[4]) = 0;
    virtual void update() = 0;
    virtual void play_effect_panned(int32_t channel, int32_t effect, bool loop, int32_t pan, int32_t volume,
                                    bool use_rate, int32_t rate) = 0;
    virtual void play_effect(int32_t channel, int32_t effect, int32_t second_effect, bool loop, int32_t volume,
                             bool use_rate, int32_t rate) = 0;
    virtual bool is_channel_playing(int32_t channel) = 0;
    virtual void stop_channel(int32_t channel) = 0;
    virtual void pause_channel(int32_t channel) = 0;
    virtual void resume_channel(int32_t channel) = 0;
    virtual void set_channel_volume(int32_t channel, int32_t volume) = 0;
    virtual void set_channel_pan(int32_t channel, int32_t pan) = 0;
    virtual void set_channel_rate(int32_t channel, int32_t rate) = 0;
    virtual void play_stream(const char* path, int32_t volume, bool loop) = 0;
    virtual void stop_stream() = 0;
    virtual void pause_stream() = 0;
    virtual void resume_stream() = 0;
    virtual void set_stream_volume(int32_t volume) = 0;
    virtual bool is_stream_playing() = 0;
    virtual bool is_stream_paused() = 0;
    virtual void allocate_channels(int32_t count) = 0;
    virtual int32_t get_channel_count() = 0;
    virtual void set_format(int32_t rate, bool stereo, int32_t updates_per_second) = 0;
    // Registers a music track.
    virtual void load_sample(const char* path) = 0;
};

// Controller vibration.
class MACHINE_RUMBLE {
public:
    virtual ~MACHINE_RUMBLE() = default;
    // Once per machine tick: counts the motor pulses down and sends them.
    virtual void update() = 0;
    virtual void pulse_left_motor() = 0;
    virtual void pulse_right_motor() = 0;
};

// Hooks of the table presentation.
class MACHINE_PRESENTATION {
public:
    virtual ~MACHINE_PRESENTATION() = default;
    virtual void reprojection_shutdown_globals() = 0;
    // The table camera's ray through a point of the touch layer's screen, in world units; false
    // when there is no camera (then a dragged ball is only held back, not pulled).
    virtual bool camera_screen_ray(float screen_x, float screen_y, float origin[3], float direction[3]) {
        return false;
    }
    virtual void loading_progress_add(int32_t amount) = 0;
    virtual void loading_flag_clear() = 0;
    virtual float slider_controls_table_lights_intensity() = 0;
    virtual float slider_controls_gi_intensity() = 0;
    virtual float slider_controls_backbox_intensity() = 0;
    virtual float slider_controls_dmd_intensity() = 0;
    virtual float slider_controls_ambient_intensity() = 0;
};

// Hooks of the front end.
class MACHINE_FRONTEND {
public:
    virtual ~MACHINE_FRONTEND() = default;
    // Opens the in-game pause menu.
    virtual void ingame_ui_pause() = 0;
    // Set while the player has removed the glass.
    virtual bool glass_removed() = 0;
    virtual void leaderboard_record_game_result(const SCORE_CODE_RECORD& record) = 0;
    virtual void leaderboard_submit_next_pending_score() = 0;
};

// What the machine did, for the headless runner and for tests. `tick` counts simulation ticks
// since the machine's power-up reset; the first tick is 1.
enum MACHINE_TRACE_KIND : int32_t {
    MACHINE_TRACE_STATE_CHANGE = 1,  // a = old machine state, b = new
    MACHINE_TRACE_SWITCH_EDGE = 2,   // a = switch (closed at this machine tick)
    MACHINE_TRACE_COIL_FIRE = 3,     // a = coil, b = duration (cs), c = strength
    MACHINE_TRACE_COIL_RELEASE = 4,  // a = coil
    MACHINE_TRACE_SOUND_PLAY = 5,    // a = effect, b = pan, c = volume, d = group
    MACHINE_TRACE_SOUND_STOP = 6,    // a = effect, b = group (-2 matches any)
    MACHINE_TRACE_MUSIC_PLAY = 7,    // a = track
    MACHINE_TRACE_MUSIC_STOP = 8,
    MACHINE_TRACE_FATAL = 9,         // a = status, text = message
    MACHINE_TRACE_BALL_STATE = 20,   // a = ball, b = old state, c = new state
    MACHINE_TRACE_BALL_SOUND = 21,   // a = ball, b = event, c = strength, d = parameter
    MACHINE_TRACE_COIL_STROKE = 22,  // a = coil, b = 1 full stroke reached, 3 back at rest
};

struct MACHINE_TRACE_EVENT {
    uint32_t tick;
    MACHINE_TRACE_KIND kind;
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t d;
    const char* text;  // valid only during the call
};

class MACHINE_TRACE {
public:
    virtual ~MACHINE_TRACE() = default;
    virtual void trace(const MACHINE_TRACE_EVENT& event) = 0;
};

// The installed services. Members left null take the quiet stand-ins.
struct MACHINE_SERVICES {
    MACHINE_HOST* host = nullptr;
    MACHINE_FILES* files = nullptr;
    MACHINE_SETTINGS* settings = nullptr;
    MACHINE_GAME_DATA_FILE* game_data_file = nullptr;
    MACHINE_CONTROLS* controls = nullptr;
    MACHINE_SOUND_DEVICE* sound = nullptr;
    MACHINE_RUMBLE* rumble = nullptr;
    MACHINE_PRESENTATION* presentation = nullptr;
    MACHINE_FRONTEND* frontend = nullptr;
    MACHINE_TRACE* trace = nullptr;  // null: nothing is traced
};

// Installs the services (copied; the objects must outlive their use). Main thread only.
void machine_services_install(const MACHINE_SERVICES& services);
// Back to the quiet stand-ins.
void machine_services_uninstall();
// The services as installed (null members are the stand-ins), so one can be replaced alone.
const MACHINE_SERVICES& machine_services_installed();

MACHINE_HOST& machine_host();
MACHINE_FILES& machine_files();
MACHINE_SETTINGS& machine_settings();
MACHINE_GAME_DATA_FILE& machine_game_data_file();
MACHINE_CONTROLS& machine_controls();
MACHINE_SOUND_DEVICE& machine_sound_device();
MACHINE_RUMBLE& machine_rumble();
MACHINE_PRESENTATION& machine_presentation();
MACHINE_FRONTEND& machine_frontend();

// A formatted diagnostic line through the host (cut at 1023 characters).
void machine_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reports an event to the trace, stamped with the current tick. Nothing when no trace is installed.
bool machine_trace_enabled();
void machine_trace(MACHINE_TRACE_KIND kind, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0,
                   const char* text = nullptr);
