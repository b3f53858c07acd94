#include "game/rules/dmd_anim.h"

void dmd_anim_banks_create() {}
void dmd_anim_banks_destroy() {}
void dmd_anim_bank_load(int32_t) {}
void dmd_anim_stop() {}
