/*
 * Turns a command-line ball placement into a ball rolling on the playfield, and prints ball trace
 * events. sim_ball_parse checks the text and fills a SIM_BALL_PLACEMENT. sim_ball_place writes it
 * into the shared balls array in fixed point, then switches the ball's state and rebuilds the
 * active list and census. sim_ball_print reads the same array to show a ball's position beside
 * state changes to or from the playfield.
 */
#include "sim_balls.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "game/machine/ball_physics.h"
#include "game/machine/machine_ids.h"

// Takes up to six blank-separated numbers, each read whole by strtod and finite; absent speeds and
// level stay 0, so "3 100 200" places ball 3 at rest on level 0.
bool sim_ball_parse(const std::string& text, SIM_BALL_PLACEMENT& out, std::string& error) {
    std::istringstream in(text);
    double values[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    std::string token;
    while (in >> token) {
        if (count == 6) {
            error = "too many numbers in '" + text + "'";
            return false;
        }
        char* end = nullptr;
        values[count] = std::strtod(token.c_str(), &end);
        if (!end || *end || !std::isfinite(values[count])) {
            error = "'" + token + "' is not a number";
            return false;
        }
        ++count;
    }
    if (count != 3 && count != 5 && count != 6) {
        error = "a ball is placed with N X Y [VX VY [LEVEL]]";
        return false;
    }
    out = SIM_BALL_PLACEMENT{};
    out.ball = static_cast<int32_t>(values[0]);
    out.x = values[1];
    out.y = values[2];
    out.vx = values[3];
    out.vy = values[4];
    out.level = static_cast<int32_t>(values[5]);
    // Comparing the double with its int32 copy rejects fractions, so "2.5 100 200" fails on the
    // ball number; only the first failing check sets the message.
    if (values[0] != out.ball || out.ball < 0 || out.ball >= BALL_COUNT) error = "the ball number runs from 0 to 9";
    else if (out.x < 7 || out.x > 299 || out.y < 8 || out.y > 638) error = "the ball must lie within 7..299 by 8..638 px";
    else if (std::fabs(out.vx) > 2000 || std::fabs(out.vy) > 2000) error = "speeds run up to 2000 px/s";
    else if (values[5] != out.level || out.level < 0 || out.level > 3) error = "the level runs from 0 to 3";
    return error.empty();
}

void sim_ball_place(const SIM_BALL_PLACEMENT& placement) {
    BALL_STATE& b = balls[placement.ball];
    // Positions go into fixed point scaled by FIXED_ONE; z, spin and the timers are cleared so
    // nothing of the ball's previous motion carries over.
    b.x = static_cast<int32_t>(placement.x * FIXED_ONE);
    b.y = static_cast<int32_t>(placement.y * FIXED_ONE);
    b.z = 0;
    b.level = placement.level;
    // px per second into 1/2^24 px per tick.
    b.vx = static_cast<int32_t>(placement.vx / MACHINE_TICKS_PER_SECOND * 16777216.0);
    b.vy = static_cast<int32_t>(placement.vy / MACHINE_TICKS_PER_SECOND * 16777216.0);
    b.vz = 0;
    b.spin = 0;
    b.lifted = 0;
    b.hold_ticks = 0;
    b.ticks_in_state = 0;
    b.map_x = -1;  // look the maps up on the first tick
    // The state is set only after every field is written, and the active list and census are
    // rebuilt afterwards so they take in the new state.
    ball_set_state(placement.ball, BALL_ON_PLAYFIELD);
    active_balls_build();
    ball_census();
}

bool sim_ball_print(const MACHINE_TRACE_EVENT& e) {
    if (e.kind == MACHINE_TRACE_BALL_STATE) {
        // An out-of-range ball number reads ball 0 rather than indexing outside the array; the
        // printed number is still the event's own.
        const BALL_STATE& b = balls[e.a >= 0 && e.a < BALL_COUNT ? e.a : 0];
        std::printf("tick %" PRIu32 ": ball %d %s -> %s", e.tick, e.a, ball_state_name(e.b), ball_state_name(e.c));
        if (e.b == BALL_ON_PLAYFIELD || e.c == BALL_ON_PLAYFIELD)
            std::printf(" at (%.2f, %.2f) level %d", b.x / 65536.0, b.y / 65536.0, b.level);
        std::printf("\n");
        return true;
    }
    if (e.kind == MACHINE_TRACE_BALL_SOUND) {
        std::printf("tick %" PRIu32 ": ball %d sound event %d strength %d\n", e.tick, e.a, e.b, e.c);
        return true;
    }
    return false;
}
