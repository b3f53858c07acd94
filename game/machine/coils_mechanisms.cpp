#include "game/machine/coils_mechanisms.h"

#include "game/machine/machine_ids.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"

COIL_STATE (&coils)[COIL_COUNT] = machine_world.mechanisms.coils;
MECHANISMS_STATE& mechanisms = machine_world.mechanisms;
int32_t (&patch_selectors)[PATCH_SELECTOR_COUNT] = machine_world.mechanisms.patch_selectors;
int32_t (&diverter_blocked)[2] = machine_world.mechanisms.diverter_blocked;
int32_t& arm_position = machine_world.mechanisms.arm_position;
int32_t& crystal_angle = machine_world.mechanisms.crystal_angle;

namespace {

constexpr int32_t COIL_SCALE = 1000 / MACHINE_STEP_60_RATE;
constexpr int32_t MECH_SPEED = 327000 / MACHINE_STEP_60_RATE;
constexpr int32_t SPINNER_SCALE = 1000 / MACHINE_STEP_60_RATE;
constexpr int32_t GATE_CENTRE = 0x8000;

struct DEVICE_TYPE {
    int32_t device;
    int32_t type;
};

// {device, type}, ended by -1.
const DEVICE_TYPE device_types[] = {
    {0, 3},  {1, 3},  {2, 3},  {3, 4},  {4, 4},  {5, 4},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {10, 1},
    {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {22, 1},
    {23, 1}, {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {40, 1}, {41, 1},
    {42, 1}, {32, 2}, {33, 2}, {34, 2}, {35, 2}, {21, 5}, {36, 5}, {37, 5}, {38, 5}, {39, 6}, {43, 9},
    {44, 9}, {45, 7}, {46, 7}, {47, 7}, {-1, 0},
};

}  // namespace

void coils_init() {
    mechanisms.coil_scale = COIL_SCALE;
    for (COIL_STATE& coil : coils) {
        coil.position = 0;
        coil.hold = 0;
        coil.velocity = 0;
    }
    diverter_blocked[DIVERTER_LOW] = 0;
    diverter_blocked[DIVERTER_HIGH] = 0;
    patch_selectors[PATCH_SELECTOR_MIDDLE_RAMP_DOWN] = 0;
    patch_selectors[PATCH_SELECTOR_LOW_DIVERTER] = 0;
    patch_selectors[PATCH_SELECTOR_HIGH_DIVERTER] = 0;
    for (int32_t gate = 0; gate < 4; ++gate) patch_selectors[PATCH_SELECTOR_LOCK_GATE_ALPHA + gate] = 1;
}

int32_t coil_fire(int32_t coil, int32_t duration, int32_t strength) {
    if (!coil_id_valid(coil)) return 0;
    machine_trace(MACHINE_TRACE_COIL_FIRE, coil, duration, strength);
    return 0;
}

bool coil_is_active(int32_t coil) { return coil_id_valid(coil) && coils[coil].hold > 0; }

void coil_release(int32_t coil) {
    if (!coil_id_valid(coil)) return;
    machine_trace(MACHINE_TRACE_COIL_RELEASE, coil);
}

void coils_step() {}
void mechanisms_init() {
    mechanisms.mech_speed = MECH_SPEED;
    mechanisms.spinner_scale = SPINNER_SCALE;
    for (const DEVICE_TYPE* entry = device_types; entry->device >= 0; ++entry) {
        MECHANISM_DEVICE& device = mechanisms.devices[entry->device];
        device.type = entry->type;
        device.position = entry->type == 5 ? GATE_CENTRE : 0;
        device.velocity = 0;
    }
}

void mechanisms_step() {}
void coil_magnet_pull() {}
