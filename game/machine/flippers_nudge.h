#pragma once
// Flippers, the nudge spring and the tilt bob.
#include <cstdint>

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct NUDGE_STATE {
    float side_strength;
    float forward_strength;
    int32_t side_phase;
    int32_t side_velocity;  // table velocity, 16.16 px per tick
    int32_t side_push;
    int32_t side_offset;
    int32_t forward_phase;
    int32_t forward_velocity;
    int32_t forward_push;
    int32_t forward_offset;
    int32_t bob_x, bob_y, bob_vx, bob_vy;
    int32_t bob_contact;
    int32_t running;  // the balls feel the table's motion only while this is 1
};
#pragma GCC diagnostic pop

extern NUDGE_STATE& nudge_state;

void flippers_init();
void flippers_drive();
void flippers_ball_contacts();
void flippers_integrate();
void flipper_update_eos_switches();
void nudge_init();
void nudge_step();
// Analogue nudge strengths from the controls, every frame (1.0 and 1.0 when analogue nudge is off).
void nudge_set_strengths(float side, float forward);
