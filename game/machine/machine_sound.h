#pragma once
// The machine's sound effects and music over the sound device: a small channel manager that picks
// a channel for each effect by channel group and priority, the effective volumes, the positional
// pans of balls, flippers and coils, speech, and one streamed music track at a time.
#include <cstdint>

#include "game/machine/machine_ids.h"

// Channel groups.
constexpr int32_t SOUND_GROUP_ANY = -2;
constexpr int32_t SOUND_GROUP_SPEECH = 666;
constexpr int32_t SOUND_GROUP_RULES_A = 667;
constexpr int32_t SOUND_GROUP_RULES_B = 668;
constexpr int32_t SOUND_GROUP_RULES_C = 669;
constexpr int32_t SOUND_GROUP_MECHANICAL_LOOPS = 670;
constexpr int32_t SOUND_GROUP_FLIPPER = 1000;  // + flipper
constexpr int32_t SOUND_GROUP_BALL = 2000;     // + ball
constexpr int32_t SOUND_GROUP_COIL = 4000;     // + coil
constexpr int32_t SOUND_EFFECT_ANY = -2;

constexpr int32_t SOUND_CHANNEL_LIMIT = 16;
constexpr int32_t SOUND_CATEGORY_COUNT = 3;
constexpr int32_t SOUND_CATEGORY_SPEECH_AND_FX = 0;
constexpr int32_t SOUND_CATEGORY_MECHANICAL = 1;
constexpr int32_t SOUND_CATEGORY_MUSIC = 2;
constexpr int32_t SOUND_RATE_NORMAL = 0x10000;  // 16.16
constexpr int32_t SOUND_SPEECH_TIMER_LIMIT = 250;

// Effect flags.
constexpr int32_t SOUND_FLAG_SEVERAL_CHANNELS = 1 << 0;
constexpr int32_t SOUND_FLAG_RESTART = 1 << 2;
constexpr int32_t SOUND_FLAG_REPLACE_EQUAL = 1 << 3;
constexpr int32_t SOUND_FLAG_DISABLED = 1 << 6;

constexpr int32_t MUSIC_MODE_NONE = 0;
constexpr int32_t MUSIC_MODE_STREAMED = 3;

struct SOUND_EFFECT_INFO {
    int32_t priority;
    int32_t flags;
    int32_t category;
};
extern const SOUND_EFFECT_INFO (&sound_effect_info)[SOUND_EFFECT_COUNT];

// The music tracks' base names; entry 0 (none) is "".
extern const char* const music_track_names[MUSIC_TRACK_COUNT];

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct SOUND_CHANNEL_STATE {
    uint8_t active = 0;
    uint8_t rate_in_use = 0;
    uint8_t loop = 0;
    uint8_t reserved = 0;
    int32_t effect = -1;
    int32_t priority = 0;
    int32_t pan = 0;
    int32_t volume = 0;
    int32_t rate = SOUND_RATE_NORMAL;
    int32_t group = SOUND_GROUP_ANY;
};

struct SOUND_STATE {
    SOUND_CHANNEL_STATE channels[SOUND_CHANNEL_LIMIT];
    SOUND_CHANNEL_STATE saved_channels[SOUND_CHANNEL_LIMIT];
    int32_t channel_count = 0;
    int32_t category_volumes[SOUND_CATEGORY_COUNT] = {127, 127, 127};
    int32_t master_volume = 127;
    int32_t music_volume = 127;
    uint8_t device_present = 0;
    uint8_t effects_enabled = 0;
    uint8_t stereo_output = 1;
    uint8_t swap_stereo = 0;
    uint8_t disabled = 0;  // the device failed its own start-up: the machine runs silent
    uint8_t device_opened = 0;
    uint8_t language_set = 0;
    uint8_t reserved = 0;
    float pan_scale = 0.5f;
    int32_t music_mode = MUSIC_MODE_NONE;
    int32_t music_track = 0;
    int32_t speech_timer = 0;
    int32_t language_index = 0;
    // Pans of the fixed sources, set at each scene start.
    int32_t flipper_pans[FLIPPER_COUNT];
    int32_t coil_pans[COIL_COUNT];
};
#pragma GCC diagnostic pop

extern SOUND_STATE& sound_state;

// Start-up, scenes and shut-down.
void sound_init();
// 1 on success (also when the device fails its own start-up: sound is then disabled), 4 for an
// unknown configuration kind.
int32_t sound_device_init(const int32_t config[4]);
bool sound_setup(int32_t kind);
void sound_allocate_channels(int32_t count);
void sound_sources_init();
void sound_scene_exit();
void sound_device_close();
void sound_update();
void text_set_language(int32_t index);

// Channel requests. Pans -128..128, volumes 0..127 (positional sounds pass up to 255), rates
// 16.16.
void sound_play(int32_t effect, int32_t pan, int32_t volume, int32_t group);
void sound_play_looped(int32_t effect, int32_t pan, int32_t volume, int32_t group);
void sound_play_rate(int32_t effect, int32_t pan, int32_t volume, int32_t group, int32_t rate);
void sound_play_rate_looped(int32_t effect, int32_t pan, int32_t volume, int32_t group, int32_t rate);
// A stereo pair of effects on one channel.
void sound_play_pair(int32_t left_effect, int32_t right_effect, int32_t volume, int32_t group);

// Channel control; SOUND_EFFECT_ANY and SOUND_GROUP_ANY match anything.
void sound_stop(int32_t effect, int32_t group);
void sound_stop_all();
bool sound_is_playing(int32_t effect, int32_t group);
// The requested volume of the first matching channel, else 0.
int32_t sound_channel_volume(int32_t effect, int32_t group);
void sound_set_rate(int32_t effect, int32_t group, int32_t rate);
void sound_set_pan(int32_t effect, int32_t group, int32_t pan);
void sound_set_category_volume(int32_t category, int32_t volume);
void sound_set_master_volume(int32_t volume);
void sound_pause_all();
void sound_resume_all();
void sound_save_channels();
// Replays every saved channel that looped.
void sound_restore_saved();
// The effect's category, 0 for an id out of range.
int32_t sound_effect_category(int32_t effect);

// Music.
void music_set_mode(int32_t mode);
void music_set_volume(int32_t volume);
void music_play(int32_t track);
void music_stream_play(int32_t track, bool loop);
bool music_prepare(int32_t track);
bool music_is_ready(int32_t track);
void music_stop();
// The current track while the stream plays, else 0.
int32_t music_current();
bool sound_stream_is_playing();
void music_shutdown();

// The rules' calls: silent while the machine is tilted or in the end-of-ball silence.
void sound_play_group667(int32_t effect, int32_t volume);
void sound_play_group668(int32_t effect, int32_t volume);
void sound_play_group669(int32_t effect, int32_t volume);
void sound_play_group667_panned(int32_t effect, int32_t volume, int32_t pan);
void sound_play_group668_panned(int32_t effect, int32_t volume, int32_t pan);
void sound_play_group669_panned(int32_t effect, int32_t volume, int32_t pan);
void sound_play_group667_looped(int32_t effect, int32_t volume);
void sound_speech(int32_t effect);
void sound_stop_group667();
// Expires the speech timer and stops every channel of groups 666 to 670 (not silenced).
void sound_stop_machine_groups();
// Whether a speech line still holds the floor.
bool sound_speech_busy();
void sound_attract_clip_a(int32_t volume);
void sound_attract_clip_b(int32_t volume);

// Positional events. Coil events: 1 full stroke, 2 jet kick, 3 back at rest. Flipper events: 1
// up, 2 back. Ball events: type 0..17, strength 0..255 and a parameter of the event (the speed of
// a rubber hit).
void sound_coil_event(int32_t coil, int32_t event, int32_t strength);
void sound_flipper_event(int32_t flipper, int32_t event, int32_t strength);
void sound_ball_event(int32_t ball, int32_t event, int32_t strength, int32_t parameter);

// The pan of a playfield x (16.16 px): -128 at the left edge, 128 at 306 px.
int32_t sound_pan_of_x(int32_t x);
