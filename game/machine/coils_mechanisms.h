#pragma once
// Coils and the playfield mechanisms they drive.
#include <cstdint>

#include "game/machine/machine_ids.h"

constexpr int32_t MECHANISM_DEVICE_COUNT = 48;

// Words that choose the frames of the moving collision patches.
enum PATCH_SELECTOR : int32_t {
    PATCH_SELECTOR_DROP_TARGET_0 = 0,  // 0..5: drop target 0..5 down
    PATCH_SELECTOR_JET_BUMPER_0 = 6,   // 6..8: jet bumpers 0..2
    PATCH_SELECTOR_MIDDLE_RAMP_DOWN = 9,
    PATCH_SELECTOR_LOW_DIVERTER = 10,
    PATCH_SELECTOR_HIGH_DIVERTER = 11,
    PATCH_SELECTOR_LOCK_GATE_ALPHA = 12,  // 12..15: time-zone lock gates ALPHA..DELTA, 1 closed
    PATCH_SELECTOR_CRYSTAL_FACE = 16,
    PATCH_SELECTOR_COUNT = 17
};

enum DIVERTER_ID : int32_t { DIVERTER_LOW = 0, DIVERTER_HIGH = 1 };

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct COIL_STATE {
    int32_t position;  // 0 at rest .. 0x10000 at full stroke
    int32_t hold;
    int32_t velocity;
    int32_t strength;
};

struct MECHANISM_DEVICE {
    int32_t type;
    int32_t position;  // 0..0x10000 (the spinner's is an angle)
    int32_t velocity;  // spinner only
};

struct MECHANISMS_STATE {
    COIL_STATE coils[COIL_COUNT];
    int32_t coil_scale;
    MECHANISM_DEVICE devices[MECHANISM_DEVICE_COUNT];
    int32_t mech_speed;
    int32_t spinner_scale;
    int32_t crystal_angle;  // 0x10000 per sixth of a turn
    int32_t arm_position;   // 0 high .. 0x8000 low
    int32_t patch_selectors[PATCH_SELECTOR_COUNT];
    int32_t diverter_blocked[2];
};
#pragma GCC diagnostic pop

extern COIL_STATE (&coils)[COIL_COUNT];
extern MECHANISMS_STATE& mechanisms;
extern int32_t (&patch_selectors)[PATCH_SELECTOR_COUNT];
extern int32_t (&diverter_blocked)[2];
extern int32_t& arm_position;
extern int32_t& crystal_angle;

void coils_init();
// Energises a coil for `duration` centiseconds at `strength` (390 is the common full strength).
// Returns the position the coil had before the call.
int32_t coil_fire(int32_t coil, int32_t duration, int32_t strength);
bool coil_is_active(int32_t coil);
void coil_release(int32_t coil);
void coils_step();
void mechanisms_init();
void mechanisms_step();
// The MAGNO SAVE magnet's pull on the rolling balls, every tick while its coil is active.
void coil_magnet_pull();
// A jet bumper's kick to the rolling balls within 30 px of its centre (px).
void coil_jet_kick(int32_t coil, int32_t centre_x, int32_t centre_y);
// A slingshot's kick: side 0 left, 1 right (the left one mirrored about x = 306 px).
void coil_sling_kick(int32_t side);
// The magnetic lock takes a ball from the upper level onto the arm, and lets it go by the arm.
void magnet_lock_capture();
void magnet_lock_release();
