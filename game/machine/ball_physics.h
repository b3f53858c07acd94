#pragma once
// Ball records and their fixed-point physics, and the trigonometry tables every machine part uses.
//
// Positions are 16.16 playfield pixels (320 x 648 px, y away from the player, z up); velocities are
// 1/2^24 px per tick, so a tick moves a ball by velocity / 256 in 16.16; angles are 16-bit turns
// (0 along +y, 0x4000 along +x) with 8.24 sine and cosine.
#include <cstdint>

#include "game/machine/machine_ids.h"

constexpr int32_t BALL_RADIUS = 7 * FIXED_ONE;
constexpr int32_t BALL_STATE_COUNT = 27;  // states 0..26; 0 is never used
constexpr int32_t SINE_TABLE_SIZE = 16385;
constexpr int32_t ATAN_TABLE_SIZE = 8193;

enum BALL_STATE_ID : int32_t {
    BALL_ON_PLAYFIELD = 1,
    BALL_DRAINED = 2,
    BALL_TO_TROUGH = 3,
    BALL_TROUGH_1 = 4,  // the exit; 4..13 are trough positions 1..10
    BALL_TROUGH_10 = 13,
    BALL_ENTERING_MIDDLE_SCOOP = 14,
    BALL_IN_MIDDLE_SCOOP = 15,
    BALL_ENTERING_TOP_SCOOP = 16,
    BALL_IN_TOP_SCOOP = 17,
    BALL_LOCK_TUBE_1 = 18,  // lowest
    BALL_LOCK_TUBE_2 = 19,
    BALL_LOCK_TUBE_3 = 20,
    BALL_TIME_ZONE_ALPHA = 21,
    BALL_TIME_ZONE_BETA = 22,
    BALL_TIME_ZONE_GAMMA = 23,
    BALL_TIME_ZONE_DELTA = 24,
    BALL_ON_MAGNET_ARM = 25,
    BALL_KICKED_UP = 26
};

// Wall kinds a ball touched this tick (`contact`).
enum BALL_CONTACT : int32_t {
    CONTACT_NONE = 0,
    CONTACT_RUBBER = 1,
    CONTACT_METAL = 2,
    CONTACT_HARD = 4,
    CONTACT_HOP = 5,
    CONTACT_METAL_LOWER_RAMP = 6,
    CONTACT_METAL_UPPER_RAMP = 7,
    CONTACT_GUIDE = 8
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct BALL_STATE {
    int32_t state;
    int32_t ticks_in_state;
    int32_t zone;
    int32_t zone_ticks;
    int32_t x, y, z;
    int32_t vx, vy, vz;
    int32_t ax, ay;
    int32_t spin;
    int32_t level;   // 0 main playfield, 1 lower ramps, 2 and 3 upper ramps
    int32_t lifted;  // 0 on a surface, 1 in the air, 2 dropping into a hole
    int32_t contact;
    int32_t floor;
    int32_t friction;
    int32_t hold_ticks;
    int32_t map_x, map_y;
    int32_t slope_x, slope_y;
    uint8_t under_flipper;
    uint8_t reserved[3];
    float axis_forward[3];
    float axis_side[3];
};

struct ACTIVE_BALLS {
    int32_t count;
    int32_t list[BALL_COUNT];
};

struct TOUCH_TARGET {
    int32_t x;  // -1: none
    int32_t y;
};

struct BALL_PHYSICS_STATE {
    BALL_STATE balls[BALL_COUNT];
    ACTIVE_BALLS active_balls;
    int32_t ball_state_counts[BALL_STATE_COUNT];
    int32_t balls_at_rest;
    int32_t ball_pair_cursor;
    TOUCH_TARGET touch_target = {-1, 0};
    // Resource slots of the sine and arctangent tables, -1 while they are not built.
    int32_t sine_table_slot = -1;
    int32_t atan_table_slot = -1;
    // The state each ball was last reported in, so that changes made by other parts reach the
    // trace as well.
    int32_t traced_states[BALL_COUNT];
};
#pragma GCC diagnostic pop

extern BALL_STATE (&balls)[BALL_COUNT];
extern ACTIVE_BALLS& active_balls;
extern int32_t (&ball_state_counts)[BALL_STATE_COUNT];
extern int32_t& balls_at_rest;
extern int32_t& ball_pair_cursor;
extern TOUCH_TARGET& touch_target;

// Trigonometry.
void trig_tables_build();
void trig_tables_free();
// 8.24 sine and cosine of a 16-bit angle (only the low 16 bits count).
int32_t trig_sin(int32_t angle);
int32_t trig_cos(int32_t angle);
void trig_sincos(int32_t angle, int32_t& sine, int32_t& cosine);
// The 16-bit angle of the vector with sine-side part s and cosine-side part c: for a playfield
// vector (dx, dy), trig_atan2(dx, dy).
int32_t trig_atan2(int32_t s, int32_t c);
// The angle whose sine (8.24) is v, from the table; negative for negative v.
int32_t trig_asin(int32_t v);

// Balls.
void balls_init();
void active_balls_build();
void ball_census();
void balls_surface_step();
void balls_collide_pairs();
void balls_motion_step();
// The highest ball number in the state, or -1.
int32_t ball_find_in_state(int32_t state);
// Every rolling ball counts as drained (the ball search's last resort).
void ball_drain_all();
// Moves a ball into a state and reports the change to the trace.
void ball_set_state(int32_t ball, int32_t state);
// Wall response: `angle` points from the ball into the wall; restitution and grip are 16.16
// fractions. False when the ball was moving away from the wall.
bool ball_bounce(int32_t ball, int32_t angle, int32_t restitution, int32_t grip);
// Friction between ball and surface for the normal impulse j (negative into the wall); returns
// the new tangential velocity.
int32_t ball_spin_friction(int32_t ball, int32_t grip, int32_t j, int32_t tangential);
// One step of gravity and rolling friction.
void ball_accelerate(int32_t ball);
void ball_state_step(int32_t ball);
void ball_ball_collide(int32_t a, int32_t b);
void ball_roll_orientation(int32_t ball);

// A playfield point in the presentation's world units (floats).
void ball_machine_to_world(int32_t x, int32_t y, int32_t z, float out[3]);
// A short name of a ball state for traces ("playfield", "trough 3", ...).
const char* ball_state_name(int32_t state);
