#include "game/rules/dmd_display.h"

void dmd_pages_init() {}
void dmd_exit() {}
void dmd_frame_step() {}
void dmd_list_reset() {}
void dmd_list_text(const char*, int32_t, int32_t, int32_t, int32_t) {}
