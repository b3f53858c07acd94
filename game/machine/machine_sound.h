#pragma once
// The machine's sound effects and music over the sound device.
#include <cstdint>

// Channel groups.
constexpr int32_t SOUND_GROUP_ANY = -2;
constexpr int32_t SOUND_GROUP_SPEECH = 666;
constexpr int32_t SOUND_GROUP_RULES_A = 667;
constexpr int32_t SOUND_GROUP_RULES_B = 668;
constexpr int32_t SOUND_GROUP_RULES_C = 669;
constexpr int32_t SOUND_GROUP_MECHANICAL_LOOPS = 670;
constexpr int32_t SOUND_EFFECT_ANY = -2;

void sound_init();
void sound_setup(int32_t kind);
void sound_sources_init();
void sound_scene_exit();
void sound_device_close();
void sound_update();
void sound_play(int32_t effect, int32_t pan, int32_t volume, int32_t group);
void sound_stop(int32_t effect, int32_t group);
void sound_stop_all();
// Expires the speech timer and stops every channel of groups 666 to 670.
void sound_stop_machine_groups();
void music_set_mode(int32_t mode);
void music_play(int32_t track);
void music_stop();
void music_shutdown();
// A ball's sound: event type 0..17, strength 0..255 and a parameter of the event.
void sound_ball_event(int32_t ball, int32_t event, int32_t strength, int32_t parameter);

// Positional sounds of the coils and flippers.
// A coil's sound: event 1 full stroke, 2 jet kick, 3 back at rest; strength 0..255.
void sound_coil_event(int32_t coil, int32_t event, int32_t strength);
// A flipper's sound: event 1 at the top stop, 2 at the low stop; strength 0..255.
void sound_flipper_event(int32_t flipper, int32_t event, int32_t strength);
