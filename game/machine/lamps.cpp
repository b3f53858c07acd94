/*
 * Holds the lamp, flasher, GI and backbox state in machine_world.lamps and turns the rules'
 * requests into faded intensities. The rules write lamp_outputs, flasher pulse timers, timed
 * events, flasher sequences and the GI level through the primitives below. lamp_machine_tick turns
 * pulse timers into flasher_requests, advances the blink phase and runs up to two show steps and
 * two sequence steps. lamp_events_tick blinks event lamps unless a show runs. lamp_fader_step,
 * sixty times a second, ramps each output into an intensity.
 */
#include "game/machine/lamps.h"

#include <algorithm>

#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_display.h"

// These references alias fields of machine_world.lamps, so writes through lamp_intensities and
// lamps_state.lamp_intensities reach the same storage.
LAMPS_STATE& lamps_state = machine_world.lamps;
int32_t (&lamp_intensities)[LAMP_COUNT] = machine_world.lamps.lamp_intensities;
int32_t (&flasher_intensities)[FLASHER_COUNT] = machine_world.lamps.flasher_intensities;

namespace {

constexpr int32_t FLASHER_SEQUENCE_TYPES = 4;
constexpr int32_t FLASHER_SEQUENCE_LENGTH = 7;
constexpr int32_t FLASHER_SEQUENCE_SPACING = 10;  // sequence steps between two flashers
// With seven flashers ten steps apart the last fires at step 60; step 70 ends one run of the
// sequence.
constexpr int32_t FLASHER_SEQUENCE_END = 70;
constexpr int32_t FLASHER_SEQUENCE_PULSE_CS = 10;
// blink_phase grows by 2 each machine tick, so bit 4 reads 0,0,4,4,0,... and an event lamp is on
// two ticks out of four.
constexpr int32_t EVENT_BLINK_MASK = 4;

struct FLASHER_SEQUENCE {
    int32_t flashers[FLASHER_SEQUENCE_LENGTH];
    int32_t runs;
};

// Row n - 1 serves sequence type n; `runs` is how many times the order is played before the
// sequence stops. Types 3 and 4 share an order and differ only in runs.
constexpr FLASHER_SEQUENCE flasher_sequences[FLASHER_SEQUENCE_TYPES] = {
    {{0, 2, 6, 3, 5, 4, 1}, 2},
    {{1, 4, 5, 3, 6, 2, 0}, 2},
    {{6, 5, 3, 4, 2, 1, 0}, 16},
    {{6, 5, 3, 4, 2, 1, 0}, 3},
};

bool lamp_accepted(const char* what, int32_t lamp) {
    if (lamp_id_valid(lamp)) return true;
    machine_log("%s: no lamp %d", what, lamp);
    return false;
}

bool flasher_accepted(const char* what, int32_t flasher) {
    if (flasher_id_valid(flasher)) return true;
    machine_log("%s: no flasher %d", what, flasher);
    return false;
}

// An unknown type only advances the step counter. Otherwise every tenth step pulses the next
// flasher for 10 cs, and step 70 either starts another run or clears the type. For type 1 (2
// runs), step 30 pulses flasher 3; the first step 70 sets repeat to 1 and step 0, the second sets
// type 0.
void flasher_sequence_step() {
    FLASHER_SEQUENCE_STATE& s = lamps_state.flasher_sequence;
    if (s.type < 1 || s.type > FLASHER_SEQUENCE_TYPES) {
        ++s.step;
        return;
    }
    const FLASHER_SEQUENCE& sequence = flasher_sequences[s.type - 1];
    if (s.step == FLASHER_SEQUENCE_END) {
        if (s.repeat == sequence.runs - 1) {
            s.type = 0;
        } else {
            ++s.repeat;
            s.step = 0;
        }
        return;
    }
    if (s.step % FLASHER_SEQUENCE_SPACING == 0 && s.step / FLASHER_SEQUENCE_SPACING < FLASHER_SEQUENCE_LENGTH)
        lamps_state.flasher_pulse_timers[sequence.flashers[s.step / FLASHER_SEQUENCE_SPACING]] =
            FLASHER_SEQUENCE_PULSE_CS;
    ++s.step;
}

// Moves a light level toward its target: quickly up, slowly down, onto it when within a step.
int32_t fade_toward(int32_t level, int32_t target) {
    // With FADE_UP_STEP 83, level 200 toward target 256 is 56 short, so it lands on 256 rather
    // than overshooting.
    if (level < target) return target - level <= FADE_UP_STEP ? target : level + FADE_UP_STEP;
    if (level > target) return level - target <= FADE_DOWN_STEP ? target : level - FADE_DOWN_STEP;
    return level;
}

}  // namespace

void lamps_init() {
    lampshow_init();
    lamps_state.blink_phase = 0;
    lamps_all_off();
}

// Flasher pulse timers and a running flasher sequence are left alone, so lamp_machine_tick can
// raise flasher_requests again on its next tick.
void lamps_all_off() {
    for (int32_t& output : lamp_outputs) output = 0;
    for (int32_t& request : flasher_requests) request = 0;
    for (int32_t& lamp : lamps_state.event_lamps) lamp = 0;
    for (int32_t& timer : lamps_state.event_timers) timer = 0;
    lamps_state.event_write_index = 0;
    gi_level = GI_LEVEL_FULL;
    backbox_light = 1;
}

void lamp_machine_tick() {
    for (int32_t f = 0; f < FLASHER_COUNT; ++f) {
        int32_t& timer = lamps_state.flasher_pulse_timers[f];
        // The request stays set through the tick on which the timer reaches 0; the tick after, it
        // is dropped.
        if (timer != 0) {
            flasher_requests[f] = 1;
            timer = std::max(timer - CENTISECONDS_PER_MACHINE_TICK, 0);
        } else {
            flasher_requests[f] = 0;
        }
    }
    lamps_state.blink_phase += 2;
    // The condition is checked again before the second step, so a show that ends on the first step
    // gets no further step.
    for (int32_t i = 0; i < 2 && lamp_show.current != 0; ++i) lampshow_step();
    for (int32_t i = 0; i < 2 && lamps_state.flasher_sequence.type != 0; ++i) flasher_sequence_step();
}

// Event timers count down even while a show runs, so events can expire without ever being shown.
void lamp_events_tick() {
    const bool show_running = lampshow_is_running();
    for (int32_t i = 0; i < LAMP_EVENT_COUNT; ++i) {
        int32_t& timer = lamps_state.event_timers[i];
        if (timer == 0) continue;
        timer = std::max(timer - CENTISECONDS_PER_MACHINE_TICK, 0);
        if (!show_running) lamp_outputs[lamps_state.event_lamps[i]] = lamps_state.blink_phase & EVENT_BLINK_MASK;
    }
}

void lamp_fader_step() {
    for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) {
        int32_t& level = lamp_intensities[lamp];
        // Lamps ramp up by 83 and down by 41 per step, so turning off takes about twice as many
        // steps as turning on.
        if (lamp_outputs[lamp] != 0)
            level = std::min(level + FADE_UP_STEP, LIGHT_FULL);
        else
            level = std::max(level - FADE_DOWN_STEP, 0);
    }
    for (int32_t f = 0; f < FLASHER_COUNT; ++f) {
        int32_t& level = flasher_intensities[f];
        // A flasher fires only from dark. A request made while it still glows stays set and is
        // taken once the level has decayed to 0, as long as lamp_machine_tick keeps requesting it.
        if (flasher_requests[f] != 0 && level == 0) {
            level = LIGHT_FULL;
            flasher_requests[f] = 0;
        } else {
            level = std::max(level - FLASHER_DECAY_STEP, 0);
        }
    }
    const int32_t gi = lamp_show.engine == LAMP_ENGINE_BLACKOUT ? 0 : std::clamp(gi_level, 0, GI_LEVEL_FULL);
    // GI level 0..3 maps to thirds of full light; level 2 aims at 2 * LIGHT_FULL / 3.
    lamps_state.gi_intensity = fade_toward(lamps_state.gi_intensity, gi * LIGHT_FULL / GI_LEVEL_FULL);
    // The backbox goes dark while video_mode_active is non-zero, even with backbox_light on.
    const int32_t backbox = backbox_light != 0 && video_mode_active == 0 ? LIGHT_FULL : 0;
    lamps_state.backbox_intensity = fade_toward(lamps_state.backbox_intensity, backbox);
}

void lamp_intensities_reset() {
    for (int32_t& level : lamp_intensities) level = 0;
    for (int32_t& level : flasher_intensities) level = 0;
    lamps_state.gi_intensity = 0;
    lamps_state.backbox_intensity = 0;
}

void lampshow_release() { lamps_all_off(); }

void lamp_on(int32_t lamp) {
    if (lamp_accepted("lamp_on", lamp)) lamp_outputs[lamp] = 1;
}

void lamp_set_blink(int32_t lamp, int32_t period) {
    if (!lamp_accepted("lamp_set_blink", lamp)) return;
    if (period == LAMP_BLINK_STEADY) {
        lamp_outputs[lamp] = 1;
        return;
    }
    // Negative periods other than -1000 also fall here and leave the lamp unchanged.
    if (period <= LAMP_BLINK_NONE_UP_TO) return;
    // A period of 500 picks mask 8: on for four machine ticks and off for four.
    const int32_t mask = period <= 300 ? 4 : period <= 700 ? 8 : period <= 1500 ? 16 : 32;
    lamp_outputs[lamp] = lamps_state.blink_phase & mask;
}

void lamp_event_add(int32_t lamp, int32_t duration) {
    if (!lamp_accepted("lamp_event_add", lamp)) return;
    int32_t& index = lamps_state.event_write_index;
    // The slot is chosen round-robin regardless of whether it still holds a live event, so the
    // 21st event overwrites the oldest.
    if (index < 0 || index >= LAMP_EVENT_COUNT) index = 0;
    lamps_state.event_lamps[index] = lamp;
    lamps_state.event_timers[index] = duration;
    index = (index + 1) % LAMP_EVENT_COUNT;
}

void flasher_pulse(int32_t flasher, int32_t duration) {
    if (flasher_accepted("flasher_pulse", flasher)) lamps_state.flasher_pulse_timers[flasher] = duration;
}

void flasher_sequence_start(int32_t type) {
    if (type < 1 || type > FLASHER_SEQUENCE_TYPES) {
        machine_log("flasher_sequence_start: no sequence %d", type);
        return;
    }
    // Starting a sequence resets its step and repeat, so a sequence already running starts over.
    lamps_state.flasher_sequence = FLASHER_SEQUENCE_STATE{type, 0, 0};
}

void gi_set_level(int32_t string, int32_t level) {
    if (string != 0) return;  // one GI string only
    gi_level = std::clamp(level, 0, GI_LEVEL_FULL);
}

void backbox_light_on() { backbox_light = 1; }
void backbox_light_off() { backbox_light = 0; }
