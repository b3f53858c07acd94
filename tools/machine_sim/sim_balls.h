#pragma once
// The runner's balls: placing a ball on the playfield from the command line, and the trace lines
// of ball state changes and ball sounds.
#include <cstdint>
#include <string>

#include "game/machine/machine_services.h"

struct SIM_BALL_PLACEMENT {
    int32_t ball = 0;
    double x = 0, y = 0;    // px
    double vx = 0, vy = 0;  // px per simulated second
    int32_t level = 0;
};

// "N X Y [VX VY [LEVEL]]": ball 0..9 at (X, Y) px, 7..299 by 8..638, speeds in px/s (at most
// 2000), level 0..3. False with a message when it isn't one.
bool sim_ball_parse(const std::string& text, SIM_BALL_PLACEMENT& out, std::string& error);
// Takes the ball from wherever it is and puts it on the playfield, rolling.
void sim_ball_place(const SIM_BALL_PLACEMENT& placement);
// Prints a ball trace event; false for other events.
bool sim_ball_print(const MACHINE_TRACE_EVENT& event);
