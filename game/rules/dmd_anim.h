#pragma once
// Display animation banks and their decoder.
#include <cstdint>

constexpr int32_t DMD_ANIM_BANK_ATTRACT = 14;

void dmd_anim_banks_create();
void dmd_anim_banks_destroy();
void dmd_anim_bank_load(int32_t bank);
void dmd_anim_stop();
