#pragma once
// Lamp outputs, flashers, the timed lamp events, the general illumination and backbox light, and
// the fader that turns them into intensities 0..256 sixty times a second.
#include <cstdint>

#include "game/machine/lamp_shows.h"
#include "game/machine/machine_ids.h"

constexpr int32_t GI_LEVEL_FULL = 3;
constexpr int32_t LAMP_EVENT_COUNT = 20;
// Fader steps per 60-per-second step.
constexpr int32_t FADE_UP_STEP = 5000 / 60;
constexpr int32_t FADE_DOWN_STEP = 2500 / 60;
constexpr int32_t FLASHER_DECAY_STEP = 2000 / 60;
// lamp_set_blink periods: steadily on, and the longest that leaves the lamp alone.
constexpr int32_t LAMP_BLINK_STEADY = -1000;
constexpr int32_t LAMP_BLINK_NONE_UP_TO = 100;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct FLASHER_SEQUENCE_STATE {
    int32_t type;  // 0 none, 1..4
    int32_t step;
    int32_t repeat;
};

struct LAMPS_STATE {
    int32_t lamp_outputs[LAMP_COUNT];         // 0 off, anything else on
    int32_t flasher_requests[FLASHER_COUNT];  // 1 asks the fader to fire the flasher
    int32_t flasher_pulse_timers[FLASHER_COUNT];  // cs; the flasher is requested while non-zero
    int32_t backbox_light;
    int32_t gi_level;  // 0..3
    int32_t blink_phase;
    int32_t event_lamps[LAMP_EVENT_COUNT];
    int32_t event_timers[LAMP_EVENT_COUNT];  // cs
    int32_t event_write_index;
    FLASHER_SEQUENCE_STATE flasher_sequence;
    // Faded intensities, 0..256.
    int32_t lamp_intensities[LAMP_COUNT];
    int32_t flasher_intensities[FLASHER_COUNT];
    int32_t gi_intensity;
    int32_t backbox_intensity;
    LAMP_SHOW_STATE show;
};
#pragma GCC diagnostic pop

extern int32_t (&lamp_outputs)[LAMP_COUNT];
extern int32_t (&flasher_requests)[FLASHER_COUNT];
extern int32_t& backbox_light;
extern int32_t& gi_level;
extern LAMPS_STATE& lamps_state;
extern int32_t (&lamp_intensities)[LAMP_COUNT];
extern int32_t (&flasher_intensities)[FLASHER_COUNT];

// Machine start: no show, blink phase 0, everything off.
void lamps_init();
// Lamps, flasher requests and timed events off; GI full; backbox light on.
void lamps_all_off();
// Every machine tick in attract and game: flasher pulses, blink phase, two show steps and two
// flasher-sequence steps.
void lamp_machine_tick();
// Every machine tick of a game: the timed lamp events (left to a running show).
void lamp_events_tick();
// Sixty times a second.
void lamp_fader_step();
// All faded intensities to 0 (with the mechanisms at the simulation's start).
void lamp_intensities_reset();
void lampshow_release();

// The rules' primitives. Lamp, flasher and type numbers out of range are logged and ignored.
void lamp_on(int32_t lamp);
// Steadily on for -1000; unchanged up to 100; otherwise blinking, slower as the period grows
// (4, 8, 16 or 32 machine ticks a cycle). Meant to be called every machine tick.
void lamp_set_blink(int32_t lamp, int32_t period);
// A short fast blink for `duration` cs; the 21st event replaces the oldest.
void lamp_event_add(int32_t lamp, int32_t duration);
void flasher_pulse(int32_t flasher, int32_t duration);
// Flashers one after another: type 1..4.
void flasher_sequence_start(int32_t type);
void gi_set_level(int32_t string, int32_t level);
void backbox_light_on();
void backbox_light_off();
