#include "game/machine/lamps.h"

void lamps_init() { lamps_all_off(); }

void lamps_all_off() {
    for (int32_t& output : lamp_outputs) output = 0;
    for (int32_t& request : flasher_requests) request = 0;
    gi_level = GI_LEVEL_FULL;
    backbox_light = 1;
}

void lamp_machine_tick() {}
void lamp_fader_step() {}
void lampshow_start(int32_t, int32_t, int32_t) {}
void lampshow_stop() {}
bool lampshow_is_running() { return false; }
void lampshow_release() { lamps_all_off(); }

void gi_set_level(int32_t string, int32_t level) {
    if (string != 0) return;  // one GI string only
    if (level < 0) level = 0;
    if (level > GI_LEVEL_FULL) level = GI_LEVEL_FULL;
    gi_level = level;
}

void backbox_light_on() { backbox_light = 1; }
void backbox_light_off() { backbox_light = 0; }
