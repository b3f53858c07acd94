#pragma once
// Lamp outputs, flasher requests and the general illumination and backbox light.
#include <cstdint>

#include "game/machine/machine_ids.h"

constexpr int32_t GI_LEVEL_FULL = 3;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct LAMPS_STATE {
    int32_t lamp_outputs[LAMP_COUNT];       // 0 off, anything else on
    int32_t flasher_requests[FLASHER_COUNT];  // 1 asks the fader to fire the flasher
    int32_t backbox_light;
    int32_t gi_level;  // 0..3
};
#pragma GCC diagnostic pop

extern int32_t (&lamp_outputs)[LAMP_COUNT];
extern int32_t (&flasher_requests)[FLASHER_COUNT];
extern int32_t& backbox_light;
extern int32_t& gi_level;

void lamps_init();
void lamps_all_off();
void lamp_machine_tick();
void lamp_fader_step();
void lampshow_start(int32_t show, int32_t duration, int32_t arg);
void lampshow_stop();
bool lampshow_is_running();
void lampshow_release();
void gi_set_level(int32_t string, int32_t level);
void backbox_light_on();
void backbox_light_off();
