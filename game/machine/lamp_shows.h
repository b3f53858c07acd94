#pragma once
// Lamp shows: small animations that take the lamps from the rules while they run, drawn either on
// a 64 x 64 canvas over the playfield or into per-lamp countdowns along lines and rings.
#include <cstdint>

#include "game/machine/lamp_show_tables.h"
#include "game/machine/machine_ids.h"

constexpr int32_t LAMP_RING_COUNT = 10;

enum LAMP_SHOW_ENGINE : int32_t {
    LAMP_ENGINE_NONE = 0,
    LAMP_ENGINE_BLACKOUT = 1,
    LAMP_ENGINE_WIPE = 2,
    LAMP_ENGINE_SWEEP = 3,
    LAMP_ENGINE_BEAM = 4,
    LAMP_ENGINE_GROUP_CHASE = 5,
    LAMP_ENGINE_HOLD_6 = 6,  // 6, 7 and 10..13 draw nothing: they only hold the lamps
    LAMP_ENGINE_HOLD_7 = 7,
    LAMP_ENGINE_ARM = 8,
    LAMP_ENGINE_RIPPLES = 9,
    LAMP_ENGINE_HOLD_10 = 10,
    LAMP_ENGINE_HOLD_11 = 11,
    LAMP_ENGINE_HOLD_12 = 12,
    LAMP_ENGINE_HOLD_13 = 13,
    LAMP_ENGINE_COLLAPSING_RINGS = 14
};

// How a show's drawing reaches the lamp outputs.
enum LAMP_SHOW_OUTPUT : int32_t {
    LAMP_OUTPUT_CANVAS = 0,      // each lamp shows its canvas cell
    LAMP_OUTPUT_COUNTDOWNS = 2,  // each lamp is lit while its countdown is 2 or more
};

enum LAMP_RING_FLAGS : int32_t {
    LAMP_RING_ACTIVE = 1,
    LAMP_RING_STOPS_SHOW = 2,
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct LAMP_RING {
    int32_t x, y;    // centre, 16.16 canvas cells
    int32_t radius;  // 16.16 cells
    int32_t speed;   // per show step
    int32_t max_radius;
    int32_t min_radius;
    int32_t value;  // the countdown given to the lamps on the ring
    int32_t flags;
    int32_t thin;  // 1: only the radius before the step; 0: every radius it sweeps over
};

struct LAMP_SHOW_STATE {
    int32_t current;  // show number, 0 none
    int32_t engine;
    int32_t step;
    int32_t remaining;  // steps left; -1 while the show counts repeats
    int32_t repeats;
    int32_t repeat_mode;
    int32_t stop_at_first_bounce;
    int32_t output_mode;
    int32_t playlist_position;
    // The running engine's parameters.
    int32_t centre_x, centre_y;  // 16.16 cells
    int32_t centre_lamp;         // -1 none
    int32_t angle;               // 16.16 degrees
    int32_t angle_step;
    int32_t angle_min, angle_max;
    int32_t value;
    int32_t radius;
    int32_t speed;
    int32_t interval;
    int32_t blink_interval;
    int32_t blink_value;
    int32_t wandering;
    int32_t flashers_at_turn;
    int32_t wander_direction = 1;  // kept from one show to the next
    int32_t group;
    int32_t canvas[LAMP_CANVAS_CELLS];
    int32_t countdowns[LAMP_COUNT];
    LAMP_RING rings[LAMP_RING_COUNT];
};
#pragma GCC diagnostic pop

extern LAMP_SHOW_STATE& lamp_show;
extern int32_t (&lamp_canvas)[LAMP_CANVAS_CELLS];

// Starts show 0..27 (duration 0 takes the show's default; < 0 counts repeats); `arg` is the lamp of
// show 26. Refused when a running show has a higher priority.
void lampshow_start(int32_t show, int32_t duration, int32_t arg);
void lampshow_stop();
bool lampshow_is_running();
// One step of the running show; two run every machine tick.
void lampshow_step();
// Clears the show state kept between shows (at machine start).
void lampshow_init();
