#pragma once
// Coils and the playfield mechanisms they drive.
#include <cstdint>

void coils_init();
// Energises a coil for `duration` centiseconds at `strength` (390 is the common full strength).
// Returns the position the coil had before the call.
int32_t coil_fire(int32_t coil, int32_t duration, int32_t strength);
bool coil_is_active(int32_t coil);
void coil_release(int32_t coil);
void coils_step();
void mechanisms_init();
void mechanisms_step();
