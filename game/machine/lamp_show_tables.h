#pragma once
// The constant tables of the lamp shows: each show's priority and default length, where every
// lamp sits under the 64 x 64 show canvas, and the lamp groups of the group chase.
#include <cstdint>

#include "game/machine/machine_ids.h"

constexpr int32_t LAMP_CANVAS_SIZE = 64;
constexpr int32_t LAMP_CANVAS_CELLS = LAMP_CANVAS_SIZE * LAMP_CANVAS_SIZE;
// The frame the lamp positions are given in: playfield pixels, y towards the player.
constexpr int32_t LAMP_FRAME_WIDTH = 302;
constexpr int32_t LAMP_FRAME_HEIGHT = 604;
constexpr int32_t LAMP_POSITION_COUNT = 83;
constexpr int32_t LAMP_GROUP_COUNT = 4;

struct LAMP_SHOW_INFO {
    int32_t priority;
    int32_t default_duration;  // >= 0 show steps; < 0 repeats of the show's cycle
    int32_t flags;             // LAMP_SHOW_KEEP_EQUAL
};
// A show with this flag does not replace a running show of its own priority.
constexpr int32_t LAMP_SHOW_KEEP_EQUAL = 1;

struct LAMP_POSITION {
    int32_t lamp;
    int32_t x, y;  // pixels of the lamp frame
};

struct LAMP_GROUP {
    int32_t count;
    const int32_t* lamps;
};

extern const LAMP_SHOW_INFO lamp_show_info[LAMP_SHOW_COUNT];
// Every lamp but 66 and 84, which have no insert of their own and are out of the shows' reach.
extern const LAMP_POSITION lamp_positions[LAMP_POSITION_COUNT];
extern const LAMP_GROUP lamp_groups[LAMP_GROUP_COUNT];

// The canvas cell (row x 64 + column) of each lamp; 0 for the lamps without a position.
extern const int32_t (&lamp_cells)[LAMP_COUNT];
// The lamp in each canvas cell, or -1.
extern const int32_t (&cell_lamps)[LAMP_CANVAS_CELLS];

constexpr int32_t lamp_canvas_column(int32_t x) {
    return (x * LAMP_CANVAS_SIZE + LAMP_FRAME_WIDTH / 2) / LAMP_FRAME_WIDTH;
}
constexpr int32_t lamp_canvas_row(int32_t y) {
    return (y * LAMP_CANVAS_SIZE + LAMP_FRAME_HEIGHT / 2) / LAMP_FRAME_HEIGHT;
}
