#pragma once
// Flippers, the nudge spring and the tilt bob.
//
// Flipper geometry is in 1/256 px; flipper angles are 8.24 fractions of a turn (0x1000000 = 360
// degrees), measured like the 16-bit angles of the ball physics (0 along +y, a quarter along +x).
#include <cstdint>

#include "game/machine/machine_ids.h"

// 2.5 and 10 degrees, and the whole rubber-to-rubber travel of 65 degrees, in 8.24 turns.
constexpr int32_t FLIPPER_ANGLE_2_5_DEGREES = 116508;
constexpr int32_t FLIPPER_DEFLECTION_MAX = 466033;
constexpr int32_t FLIPPER_DISPLAY_TRAVEL = 3029219;
// The stroke fraction (16.16) from which the end-of-stroke switch reads closed.
constexpr int32_t FLIPPER_EOS_STROKE = 55407;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct FLIPPER_STATE {
    int32_t pivot_x, pivot_y;
    int32_t angle;             // in the flipper's own sense
    int32_t angular_velocity;  // per tick
    int32_t impulse;           // angular velocity change from ball contacts this tick
    int32_t low_stop;
    int32_t rest_angle, up_angle;
    int32_t deflection, deflection_velocity;  // the rubber, 0..FLIPPER_DEFLECTION_MAX
    int32_t world_angle, world_angular_velocity;
    int32_t pivot_radius_hit_sq, tip_radius_hit_sq;
    int32_t pivot_radius_deep_sq, tip_radius_deep_sq;
    int32_t pivot_radius, tip_radius;
    int32_t box_min_x, box_max_x, box_min_y, box_max_y;
    int32_t along_max, along_min;
    int32_t across_max, across_min;
    int32_t pivot_tangent, tip_tangent;
    int32_t tip_offset;
    int32_t edge_slope, edge_hit, edge_deep;
    int32_t direction;  // -1 left, +1 right
    int32_t edge_normal_plus, edge_normal_minus;
    int32_t edge_offset_along, edge_offset_across;
    int32_t drive_force, spring_force;  // this tick's forces x 30, the contact stiffness
    int32_t stop_stiffness;
    int32_t power_force, hold_force;  // kept between ticks: they decay after switch-off
    int32_t stroke;                   // 0..0x10000
    uint8_t power_on, hold_on;        // the windings, driven by the fast rules
    uint8_t held_top;
    uint8_t pressed_low;
    uint8_t ball_rested;  // upper flipper: a ball rested on its back in the previous tick
    uint8_t reserved[3];
};

struct FLIPPERS_STATE {
    FLIPPER_STATE flippers[FLIPPER_COUNT];
    // Shared by the upper flipper's contact test and its integration.
    uint8_t ball_resting;
    uint8_t reserved[3];
};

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

// The geometry of one flipper, derived from its pivot offset, rest angle and stroke.
struct FLIPPER_SETUP {
    int32_t pivot_offset_x, pivot_offset_y;  // 1/256 px from (153 px, 307 px)
    int32_t rest_degrees, stroke_degrees;
    int32_t direction;
};
extern const FLIPPER_SETUP flipper_setups[FLIPPER_COUNT];

extern FLIPPER_STATE (&flippers)[FLIPPER_COUNT];
extern uint8_t& flipper_ball_resting;
extern NUDGE_STATE& nudge_state;

void flippers_init();
// Fills a flipper's geometry from its setup (single precision, as the table was tuned).
void flipper_setup(FLIPPER_STATE& flipper, const FLIPPER_SETUP& setup);
void flippers_drive();
// The windings' force at stroke fraction f (16.16); keeps the forces for their decay.
int32_t flipper_coil_force(int32_t flipper, int32_t f);
void flippers_ball_contacts();
void flipper_ball_collide(int32_t ball, int32_t flipper);
void flippers_integrate();
void flipper_update_eos_switches();
// 0..255 from the bottom of the rubber's travel to its top, for drawing.
int32_t flipper_display_position(int32_t flipper);

void nudge_init();
// First in every physics tick: the table's nudge springs and the tilt bob, from the cabinet input
// (newly pressed starts a push, the current word keeps it going).
void nudge_step();
// Analogue nudge strengths from the controls, every frame (1.0 and 1.0 when analogue nudge is off).
void nudge_set_strengths(float side, float forward);
