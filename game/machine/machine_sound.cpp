#include "game/machine/machine_sound.h"

#include "game/machine/machine_services.h"

void sound_init() {}
void sound_setup(int32_t) {}
void sound_sources_init() {}
void sound_scene_exit() {}
void sound_device_close() {}

void sound_update() { machine_sound_device().update(); }

void sound_play(int32_t effect, int32_t pan, int32_t volume, int32_t group) {
    machine_trace(MACHINE_TRACE_SOUND_PLAY, effect, pan, volume, group);
}

void sound_stop(int32_t effect, int32_t group) { machine_trace(MACHINE_TRACE_SOUND_STOP, effect, group); }

void sound_stop_all() { sound_stop(SOUND_EFFECT_ANY, SOUND_GROUP_ANY); }

void sound_stop_machine_groups() {
    for (int32_t group = SOUND_GROUP_SPEECH; group <= SOUND_GROUP_MECHANICAL_LOOPS; ++group)
        sound_stop(SOUND_EFFECT_ANY, group);
}

void music_set_mode(int32_t) {}

void music_play(int32_t track) { machine_trace(MACHINE_TRACE_MUSIC_PLAY, track); }

void music_stop() { machine_trace(MACHINE_TRACE_MUSIC_STOP); }

void music_shutdown() {}

void sound_ball_event(int32_t ball, int32_t event, int32_t strength, int32_t parameter) {
    machine_trace(MACHINE_TRACE_BALL_SOUND, ball, event, strength, parameter);
}

// ---- Positional coil and flipper sounds ----------------------------------------------------------
// Minimal bodies so the coils and flippers can call them; the channel manager gives them their
// effects, volumes and pans.

void sound_coil_event(int32_t, int32_t, int32_t) {}

void sound_flipper_event(int32_t, int32_t, int32_t) {}
