#pragma once
// The switch array as the rules see it: levels rebuilt at every machine tick, closing edges
// against the previous rebuild. Nothing but the rebuild (and, for the flipper end-of-stroke
// switches, the flipper drive) writes them.
#include <cstdint>

#include "game/machine/machine_ids.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct SWITCH_MATRIX_STATE {
    int32_t switch_levels[SWITCH_COUNT];
    int32_t switch_edges[SWITCH_COUNT];
    int32_t previous_levels[SWITCH_COUNT];
    // Closed by a test rig's scripted balls in place of rolling ones; all 0 in a game.
    int32_t scripted_levels[SWITCH_COUNT];
};
#pragma GCC diagnostic pop

extern int32_t (&switch_levels)[SWITCH_COUNT];
extern int32_t (&switch_edges)[SWITCH_COUNT];
extern int32_t (&switch_scripted_levels)[SWITCH_COUNT];

// Clears and rebuilds every level from the balls, mechanisms, flippers and cabinet buttons.
void switch_levels_build();
// Edge = level and not previous level; the previous levels then take the new ones.
void switch_edges_update();
