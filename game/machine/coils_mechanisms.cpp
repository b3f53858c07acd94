#include "game/machine/coils_mechanisms.h"

#include "game/machine/machine_ids.h"
#include "game/machine/machine_services.h"

void coils_init() {}

int32_t coil_fire(int32_t coil, int32_t duration, int32_t strength) {
    if (!coil_id_valid(coil)) return 0;
    machine_trace(MACHINE_TRACE_COIL_FIRE, coil, duration, strength);
    return 0;
}

bool coil_is_active(int32_t) { return false; }

void coil_release(int32_t coil) {
    if (!coil_id_valid(coil)) return;
    machine_trace(MACHINE_TRACE_COIL_RELEASE, coil);
}

void coils_step() {}
void mechanisms_init() {}
void mechanisms_step() {}
