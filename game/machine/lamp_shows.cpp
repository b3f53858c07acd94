/*
 * Runs the lamp shows: lampshow_start checks a show's priority against the running one and sets up
 * a drawing engine, and lampshow_step, called once per show step, advances that engine and turns
 * its drawing into lamp_outputs. Engines draw either 0/1 values on the 64 x 64 canvas, read per
 * lamp through lamp_cells, or per-lamp countdowns that keep a lamp lit while they are 2 or more. A
 * show ends after a count of steps, after a count of engine cycles, or when its engine stops it.
 * lampshow_stop also sets the general illumination back to full after a beam engine.
 */
#include "game/machine/lamp_shows.h"

#include <algorithm>
#include <cstdlib>

#include "game/machine/ball_physics.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"

// Both names are views of the show state inside machine_world.
LAMP_SHOW_STATE& lamp_show = machine_world.lamps.show;
int32_t (&lamp_canvas)[LAMP_CANVAS_CELLS] = machine_world.lamps.show.canvas;

namespace {

constexpr int32_t SHOW_NONE = 0;
constexpr int32_t SHOW_ATTRACT = 1;
constexpr int32_t SHOW_RING_AT_LAMP = 26;

// The centre, radii and ring speeds are 16.16 fixed point in cells: 0x10000 is one cell, so
// 0x600000 is a radius of 96 cells.
constexpr int32_t CELL = 0x10000;       // 16.16 canvas cells
constexpr int32_t HALF_CELL = 0x8000;   // lines and circles are drawn in half cells
constexpr int32_t HALF_CELLS = LAMP_CANVAS_SIZE * 2;
constexpr int32_t DEGREE = 0x10000;     // 16.16 degrees
constexpr int32_t FULL_TURN = 360 * DEGREE;
// A full turn of 360 degrees maps to 360 x 182 = 65520, just short of 65536; 90 degrees gives
// 16380.
constexpr int32_t DEGREES_TO_ANGLE = 182;  // 16.16 degrees x 182 / 65536: a 16-bit angle

constexpr int32_t BEAM_SUB_STEPS = 8;
// 128 half cells is the whole canvas width, and the beam is drawn that far to both sides of its
// centre.
constexpr int32_t BEAM_REACH_HALF_CELLS = 2 * 64;
constexpr int32_t BEAM_VALUE = 15;
constexpr int32_t BEAM_WANDER_EVERY = 25;
constexpr int32_t BEAM_WANDER_BY = 2 * CELL;
// The wandering beam's centre stays between row 21 (0x150000) and just below row 42, the same band
// the beam show picks its start row from.
constexpr int32_t BEAM_ROW_LOW = 0x150000;
constexpr int32_t BEAM_ROW_HIGH = 0x29FFFF;
constexpr int32_t CENTRE_BLINK_CYCLE = 30;  // the centre lamp is lit for the first half
constexpr int32_t CENTRE_BLINK_VALUE = 2;

constexpr int32_t CHASE_ADVANCE_EVERY = 45;
constexpr int32_t CHASE_LIGHT_EVERY = 15;
constexpr int32_t CHASE_VALUE = 7;

constexpr int32_t ARM_LINES_SPACING = 10;  // a tenth of the swept angle between two lines

constexpr int32_t RIPPLE_SPEED = CELL;
constexpr int32_t RIPPLE_MAX_RADIUS = 0x600000;
constexpr int32_t SWEPT_PARTS = 16;

struct PLAYLIST_ENTRY {
    int32_t show;
    int32_t duration;
};
// Negative durations are engine cycle counts: show 8 plays four wipes, and show 10 adds 17
// ripples.
constexpr PLAYLIST_ENTRY attract_playlist[] = {{8, -4}, {9, -9}, {5, -8}, {10, -17}, {6, -6}, {7, -4}};
constexpr int32_t ATTRACT_PLAYLIST_LENGTH = sizeof attract_playlist / sizeof attract_playlist[0];
// The general illumination level is set to 0 before show 6, and lampshow_stop sets it to
// GI_LEVEL_FULL when a beam engine ends.
constexpr int32_t ATTRACT_SHOW_WITHOUT_GI = 6;

LAMP_SHOW_STATE& S() { return machine_world.lamps.show; }

int32_t cell_column(int32_t cell) { return cell % LAMP_CANVAS_SIZE; }
int32_t cell_row(int32_t cell) { return cell / LAMP_CANVAS_SIZE; }

// Puts the centre on the top-left corner of the lamp's cell; a lamp without a position lands on
// cell 0.
void centre_on_lamp(int32_t lamp) {
    S().centre_x = cell_column(lamp_cells[lamp]) * CELL;
    S().centre_y = cell_row(lamp_cells[lamp]) * CELL;
}

// The lamp under the centre, or -1.
int32_t centre_lamp() {
    // An off-canvas centre gives -1, which set_countdown ignores.
    const int32_t column = S().centre_x / CELL, row = S().centre_y / CELL;
    if (column < 0 || row < 0 || column >= LAMP_CANVAS_SIZE || row >= LAMP_CANVAS_SIZE) return -1;
    return cell_lamps[row * LAMP_CANVAS_SIZE + column];
}

void set_countdown(int32_t lamp, int32_t value) {
    // -1 is what cell_lamps holds for cells without a lamp, so points in empty cells change
    // nothing.
    if (lamp >= 0) S().countdowns[lamp] = value;
}

// Gives the lamp in the half-cell point's canvas cell the value; points off the canvas are skipped.
void mark_point(int32_t hx, int32_t hy, int32_t value) {
    if (hx < 0 || hy < 0 || hx >= HALF_CELLS || hy >= HALF_CELLS) return;
    // Two half cells make one cell, so the shift halves each coordinate: half cell (5, 9) lies in
    // cell (2, 4).
    set_countdown(cell_lamps[(hy >> 1) * LAMP_CANVAS_SIZE + (hx >> 1)], value);
}

// A Bresenham line in half cells from the first end point, one point per half cell along the longer
// axis, the last end point left out.
void draw_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t value) {
    // Example from (0,0) to (4,2): dx 4, dy 2, error starts at 0, and the points are (0,0), (1,0),
    // (2,1), (3,1); y steps whenever error is positive. Equal end points draw nothing.
    const int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t x = x0, y = y0;
    if (dx >= dy) {
        int32_t error = 2 * dy - dx;
        for (int32_t i = 0; i < dx; ++i) {
            mark_point(x, y, value);
            if (error > 0) {
                y += sy;
                error -= 2 * dx;
            }
            error += 2 * dy;
            x += sx;
        }
    } else {
        int32_t error = 2 * dx - dy;
        for (int32_t i = 0; i < dy; ++i) {
            mark_point(x, y, value);
            if (error > 0) {
                x += sx;
                error -= 2 * dy;
            }
            error += 2 * dx;
            y += sy;
        }
    }
}

// The half-cell offset `reach` long in the direction of a 16-bit angle (0 down the canvas, a
// quarter turn along its rows).
void offset_along(int32_t angle, int32_t reach, int32_t& ox, int32_t& oy) {
    // The product is formed in 64 bits, so it does not wrap before the shift by 24.
    ox = static_cast<int32_t>((static_cast<int64_t>(reach) * trig_sin(angle)) >> 24);
    oy = static_cast<int32_t>((static_cast<int64_t>(reach) * trig_cos(angle)) >> 24);
}

int32_t degrees_to_angle(int32_t degrees) {
    // 64 bits are needed because 360 degrees is 360 x 65536, and that times 182 is above
    // INT32_MAX.
    return static_cast<int32_t>(static_cast<int64_t>(degrees) * DEGREES_TO_ANGLE / 65536);
}

// A midpoint circle in half cells around a 16.16 centre.
void draw_circle(int32_t centre_x, int32_t centre_y, int32_t radius, int32_t value) {
    // The centre and radius go from 16.16 cells to half cells, so a radius of 0x600000 is 192 half
    // cells. A negative radius, as a collapsing ring passes zero, draws nothing.
    const int32_t cx = centre_x / HALF_CELL, cy = centre_y / HALF_CELL, r = radius / HALF_CELL;
    if (r < 0) return;
    if (cx >= 0 && cy >= 0 && cx < HALF_CELLS && cy < HALF_CELLS) {
        // Past the farthest corner the circle misses the canvas altogether.
        const int64_t fx = std::max(cx, HALF_CELLS - cx), fy = std::max(cy, HALF_CELLS - cy);
        // Example: with the centre at half cell (64, 64), the farthest corner is 64 and 64 away,
        // so radii of 91 or more (91 x 91 = 8281 > 8192) are skipped. Centres off the canvas are
        // not culled.
        if (static_cast<int64_t>(r) * r > fx * fx + fy * fy) return;
    }
    // Steps through one octant from the point (0, r) while x <= y and mirrors each point into all
    // eight, so points on octant edges are marked twice with the same value.
    int32_t x = 0, y = r, d = 1 - r;
    while (x <= y) {
        mark_point(cx + x, cy + y, value);
        mark_point(cx - x, cy + y, value);
        mark_point(cx + x, cy - y, value);
        mark_point(cx - x, cy - y, value);
        mark_point(cx + y, cy + x, value);
        mark_point(cx - y, cy + x, value);
        mark_point(cx + y, cy - x, value);
        mark_point(cx - y, cy - x, value);
        ++x;
        if (d < 0) {
            d += 2 * x + 1;
        } else {
            --y;
            d += 2 * (x - y) + 1;
        }
    }
}

void rings_clear() {
    // Only the active flag marks a slot as taken, so clearing the flags frees every ring.
    for (LAMP_RING& ring : S().rings) ring.flags = 0;
}

// Takes the first inactive slot, and with every slot busy the ring is dropped. The ring keeps the
// show's centre and value as they are now. Rings moving a cell or more per step are thin, drawn at
// one radius per step rather than swept.
void ring_add(int32_t radius, int32_t speed, int32_t max_radius, int32_t min_radius, int32_t flags) {
    for (LAMP_RING& ring : S().rings) {
        if (ring.flags & LAMP_RING_ACTIVE) continue;
        ring = LAMP_RING{S().centre_x, S().centre_y, radius,           speed,
                         max_radius,   min_radius,   S().value,        LAMP_RING_ACTIVE | flags,
                         speed >= CELL ? 1 : 0};
        return;
    }
}

// False when a ring's end stopped the show.
bool rings_step() {
    for (LAMP_RING& ring : S().rings) {
        if (!(ring.flags & LAMP_RING_ACTIVE)) continue;
        const int32_t from = ring.radius;
        // The sum is clamped in 64 bits so a large speed cannot wrap the radius around.
        const int32_t to = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(from) + ring.speed,
                                                                     INT32_MIN, INT32_MAX));
        if (ring.thin) {
            draw_circle(ring.x, ring.y, from, ring.value);
        } else {
            // Swept rings draw up to 17 circles from the old radius to the new one in sixteenths
            // of the move. From 0x600000 at speed -0x10000, part is -0x1000 and the radii run down
            // to exactly 0x5F0000. Moves under 16 use parts of 1 and stop once past the new
            // radius.
            int32_t part = (to - from) / SWEPT_PARTS;
            if (part == 0) part = to >= from ? 1 : -1;
            for (int32_t i = 0; i <= SWEPT_PARTS; ++i) {
                const int32_t r = from + i * part;
                if (part > 0 ? r > to : r < to) break;
                draw_circle(ring.x, ring.y, r, ring.value);
            }
        }
        ring.radius = to;
        // A ripple, 0 up to 0x600000 at one cell per step, ends on its 97th step, when its radius
        // reaches 0x610000. A ring with LAMP_RING_STOPS_SHOW ends the whole show and leaves the
        // rings after it unstepped this time.
        if (to < ring.min_radius || to > ring.max_radius) {
            ring.flags &= ~LAMP_RING_ACTIVE;
            if (ring.flags & LAMP_RING_STOPS_SHOW) {
                lampshow_stop();
                return false;
            }
        }
    }
    return true;
}

void canvas_row(int32_t row, int32_t value) {
    for (int32_t column = 0; column < LAMP_CANVAS_SIZE; ++column) lamp_canvas[row * LAMP_CANVAS_SIZE + column] = value;
}

void canvas_column(int32_t column, int32_t value) {
    for (int32_t row = 0; row < LAMP_CANVAS_SIZE; ++row) lamp_canvas[row * LAMP_CANVAS_SIZE + column] = value;
}

// The counter starts its cycle again: the next step sees 0.
void cycle_restart() {
    // In repeat mode this counts one engine cycle; lampshow_step raises the step after the engine
    // runs, so -1 becomes 0.
    --S().repeats;
    S().step = -1;
}

void wipe_step(int32_t s) {
    // One wipe cycle is 256 steps: rows lit top to bottom, columns cleared left to right, rows lit
    // bottom to top, then columns cleared right to left.
    if (s < 64)
        canvas_row(s, 1);
    else if (s < 128)
        canvas_column(s - 64, 0);
    else if (s < 192)
        canvas_row(63 - (s - 128), 1);
    else if (s < 256)
        canvas_column(63 - (s - 192), 0);
    if (s == 255) cycle_restart();
}

void sweep_step(int32_t s) {
    // A 192-step cycle: 64 steps lighting rows from the top, 64 steps clearing them from the top,
    // then 64 steps with nothing drawn.
    if (s < 64)
        canvas_row(s, 1);
    else if (s < 128)
        canvas_row(s - 64, 0);
    if (s == 191) cycle_restart();
}

void centre_blink(int32_t s) {
    // Gives the value 2 for steps 0..14 of each 30 and 0 for steps 15..29. Under countdown output,
    // 2 keeps the lamp on only for the step it is set.
    set_countdown(centre_lamp(), s % CENTRE_BLINK_CYCLE < CENTRE_BLINK_CYCLE / 2 ? CENTRE_BLINK_VALUE : 0);
}

void beam_step(int32_t s) {
    LAMP_SHOW_STATE& show = S();
    // Each show step turns the beam in eight sub-steps of speed / 8, drawing a line at each one.
    // Speed 0x20000 is 2 degrees per step and 0.25 per sub-step, which makes 180 steps per turn.
    for (int32_t sub = 0; sub < BEAM_SUB_STEPS; ++sub) {
        // The centre moves two rows every 25 steps, only on the first sub-step, and turns back at
        // the ends of the band.
        if (show.wandering && sub == 0 && s % BEAM_WANDER_EVERY == 0) {
            show.centre_y += show.wander_direction * BEAM_WANDER_BY;
            if (show.centre_y <= BEAM_ROW_LOW) {
                show.centre_y = BEAM_ROW_LOW;
                show.wander_direction = 1;
            } else if (show.centre_y >= BEAM_ROW_HIGH) {
                show.centre_y = BEAM_ROW_HIGH;
                show.wander_direction = -1;
            }
        }
        show.angle += show.speed / BEAM_SUB_STEPS;
        // Each wrap through a full turn counts one cycle and, for the wandering beam, calls
        // flasher_sequence_start(1).
        if (show.angle >= FULL_TURN || show.angle < 0) {
            show.angle = show.angle >= FULL_TURN ? show.angle - FULL_TURN : show.angle + FULL_TURN;
            --show.repeats;
            if (show.flashers_at_turn) flasher_sequence_start(1);
        }
        int32_t ox = 0, oy = 0;
        offset_along(degrees_to_angle(show.angle), BEAM_REACH_HALF_CELLS, ox, oy);
        const int32_t cx = show.centre_x / HALF_CELL, cy = show.centre_y / HALF_CELL;
        // The line runs through the centre to both sides, so the beam is a full diameter lit with
        // countdown 15.
        draw_line(cx - ox, cy - oy, cx + ox, cy + oy, BEAM_VALUE);
        centre_blink(s);
    }
}

void group_chase_step(int32_t s) {
    LAMP_SHOW_STATE& show = S();
    // The group advances every 45 steps but not at step 0; wrapping back to group 0 ends one cycle
    // through all four groups.
    if (s != 0 && s % CHASE_ADVANCE_EVERY == 0) {
        show.group = (show.group + 1) % LAMP_GROUP_COUNT;
        if (show.group == 0) --show.repeats;
    }
    // Every 15 steps the group's lamps get countdown 7, which keeps them on for six steps and then
    // off. Each group therefore blinks three times before the next one takes over.
    if (s % CHASE_LIGHT_EVERY == 0) {
        const LAMP_GROUP& group = lamp_groups[std::clamp(show.group, 0, LAMP_GROUP_COUNT - 1)];
        for (int32_t i = 0; i < group.count; ++i) show.countdowns[group.lamps[i]] = CHASE_VALUE;
    }
}

// False when the first bounce ended the show.
bool arm_step(int32_t s) {
    LAMP_SHOW_STATE& show = S();
    const int32_t from = show.angle;
    // The arm swings by angle_step per step. Past either end it is set to that end and turns back,
    // and each bounce counts one cycle.
    show.angle += show.angle_step;
    if (show.angle > show.angle_max || show.angle < show.angle_min) {
        show.angle = show.angle > show.angle_max ? show.angle_max : show.angle_min;
        show.angle_step = -show.angle_step;
        --show.repeats;
        if (show.stop_at_first_bounce) {
            lampshow_stop();
            return false;
        }
    }
    // The fan covers the angle swept this step, turned by 90 degrees. From -20 to -18.5 degrees
    // this gives 70 and 71.5, angles 12740 and 13013, spacing 27, and 11 lines out from the
    // centre.
    const int32_t low = degrees_to_angle(std::min(from, show.angle) + 90 * DEGREE);
    const int32_t high = degrees_to_angle(std::max(from, show.angle) + 90 * DEGREE);
    const int32_t spacing = std::max((high - low) / ARM_LINES_SPACING, 1);
    const int32_t cx = show.centre_x / HALF_CELL, cy = show.centre_y / HALF_CELL;
    for (int32_t angle = low; angle <= high; angle += spacing) {
        int32_t ox = 0, oy = 0;
        // The reach is twice the radius because lines are in half cells: show 5's radius of 128
        // reaches 256 half cells, beyond any canvas edge.
        offset_along(angle, 2 * show.radius, ox, oy);
        draw_line(cx, cy, cx + ox, cy + oy, show.value);
    }
    centre_blink(s);
    return true;
}

bool ripples_step(int32_t s) {
    LAMP_SHOW_STATE& show = S();
    // A ripple starts every interval steps, the first at step 0, and each one counts one repeat;
    // the rings grow by one cell per step.
    if (show.interval > 0 && s % show.interval == 0) {
        ring_add(0, RIPPLE_SPEED, RIPPLE_MAX_RADIUS, 0, 0);
        --show.repeats;
    }
    return rings_step();
}

bool collapsing_rings_step(int32_t s) {
    LAMP_SHOW_STATE& show = S();
    if (show.interval > 0 && s % show.interval == 0) {
        ring_add(show.radius, show.speed, show.radius, 0, 0);
        --show.repeats;
    }
    // Show 14 gives its centre lamp countdown 5 every 25 steps, which keeps it on for four steps.
    if (show.blink_interval > 0 && s % show.blink_interval == 0) set_countdown(show.centre_lamp, show.blink_value);
    return rings_step();
}

void engine_start(int32_t engine, int32_t duration) {
    LAMP_SHOW_STATE& show = S();
    show.engine = engine;
    show.step = 0;
    show.stop_at_first_bounce = 0;
    // A duration of zero or more is a step count kept in remaining. A negative duration sets
    // remaining to -1, which keeps lampshow_is_running true, and counts -duration engine cycles in
    // repeats.
    if (duration >= 0) {
        show.remaining = duration;
        show.repeat_mode = 0;
    } else {
        show.remaining = -1;
        show.repeats = -duration;
        show.repeat_mode = 1;
    }
}

// The countdown engines start from dark lamps.
void countdowns_clear() {
    // The outputs go dark at once as well, not only at the next step.
    for (int32_t& countdown : S().countdowns) countdown = 0;
    for (int32_t& output : lamp_outputs) output = 0;
}

void beam_start(int32_t duration, int32_t speed, bool wandering) {
    engine_start(LAMP_ENGINE_BEAM, duration);
    countdowns_clear();
    LAMP_SHOW_STATE& show = S();
    show.angle = 0;
    show.speed = speed;
    show.wandering = wandering ? 1 : 0;
    // Only the wandering beam (show 6) moves its centre and fires flashers at each turn; show 12
    // turns in place on the crystal lamp.
    show.flashers_at_turn = wandering ? 1 : 0;
}

void rings_start(int32_t engine, int32_t duration, int32_t lamp, int32_t interval, int32_t value) {
    engine_start(engine, duration);
    countdowns_clear();
    LAMP_SHOW_STATE& show = S();
    // The value is the countdown each ring draws with; blinking stays off unless collapsing_start
    // sets it.
    centre_on_lamp(lamp);
    show.centre_lamp = lamp;
    show.interval = interval;
    show.value = value;
    show.blink_interval = 0;
    show.blink_value = 0;
    rings_clear();
}

void collapsing_start(int32_t duration, int32_t lamp, int32_t interval, int32_t value, int32_t radius,
                      int32_t speed, int32_t blink_interval, int32_t blink_value) {
    rings_start(LAMP_ENGINE_COLLAPSING_RINGS, duration, lamp, interval, value);
    LAMP_SHOW_STATE& show = S();
    show.radius = radius;
    show.speed = speed;
    show.blink_interval = blink_interval;
    show.blink_value = blink_value;
    // With no interval, a single ring shrinks from radius to below 0 and its end stops the show;
    // show 26, at speed -0xD999 from 0x200000, ends on its 38th step.
    if (interval <= 0) ring_add(radius, speed, radius, 0, LAMP_RING_STOPS_SHOW);
}

void attract_next() {
    LAMP_SHOW_STATE& show = S();
    // A position out of range falls back to the first entry.
    if (show.playlist_position < 0 || show.playlist_position >= ATTRACT_PLAYLIST_LENGTH) show.playlist_position = 0;
    const PLAYLIST_ENTRY& entry = attract_playlist[show.playlist_position];
    show.playlist_position = (show.playlist_position + 1) % ATTRACT_PLAYLIST_LENGTH;
    if (entry.show == ATTRACT_SHOW_WITHOUT_GI) gi_set_level(0, 0);
    // lampshow_start set current to show 1, whose priority is 1, so the playlist's shows, all of
    // priority 1000, replace it.
    lampshow_start(entry.show, entry.duration, 0);
}

void lamp_outputs_from_show() {
    LAMP_SHOW_STATE& show = S();
    if (show.output_mode == LAMP_OUTPUT_COUNTDOWNS) {
        for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) {
            int32_t& countdown = show.countdowns[lamp];
            // A countdown below 0 stays there, unlit. From 0 up it is counted down once per step
            // and lights the lamp while 2 or more, so a value v keeps the lamp on for v - 1 steps.
            if (countdown < 0) {
                lamp_outputs[lamp] = 0;
            } else {
                lamp_outputs[lamp] = countdown >= 2 ? 1 : 0;
                --countdown;
            }
        }
    } else {
        // Lamps without a position read cell 0, which lampshow_step blanks just before this.
        for (int32_t lamp = 0; lamp < LAMP_COUNT; ++lamp) lamp_outputs[lamp] = lamp_canvas[lamp_cells[lamp]];
    }
}

}  // namespace

void lampshow_init() {
    S().current = SHOW_NONE;
    S().engine = LAMP_ENGINE_NONE;
}

void lampshow_start(int32_t show, int32_t duration, int32_t arg) {
    if (show < 0 || show >= LAMP_SHOW_COUNT) {
        machine_log("lampshow_start: no show %d", show);
        return;
    }
    if (show == SHOW_RING_AT_LAMP && !lamp_id_valid(arg)) {
        machine_log("lampshow_start: show %d has no lamp %d", show, arg);
        return;
    }
    LAMP_SHOW_STATE& state = S();
    const LAMP_SHOW_INFO& info = lamp_show_info[show];
    // A running show blocks any new show of lower priority, and an equal one replaces it unless
    // the new show has LAMP_SHOW_KEEP_EQUAL. During tilt (10000), show 3 (9999) is refused, while
    // tilt replaces show 3. With no show running (current 0), nothing is blocked.
    if (state.current > 0 && state.current < LAMP_SHOW_COUNT) {
        const int32_t running = lamp_show_info[state.current].priority;
        if (info.priority < running || (info.priority == running && (info.flags & LAMP_SHOW_KEEP_EQUAL))) return;
    }
    if (duration == 0) duration = info.default_duration;
    // Clamped so that negating it in engine_start cannot overflow on INT32_MIN.
    duration = std::max(duration, -INT32_MAX);
    state.current = show;

    switch (show) {
    case SHOW_NONE:
        lampshow_stop();
        break;
    case SHOW_ATTRACT:
        attract_next();
        break;
    // Blackout: every canvas cell is 0, so under canvas output every lamp with a position is off
    // until the show ends.
    case 2:
    case 3:
    case 27:
        engine_start(LAMP_ENGINE_BLACKOUT, duration);
        for (int32_t& cell : lamp_canvas) cell = 0;
        break;
    case 4:
        engine_start(LAMP_ENGINE_SWEEP, duration);
        break;
    case 5:
        engine_start(LAMP_ENGINE_ARM, duration);
        countdowns_clear();
        // The arm starts at -20 degrees and swings to 200 and back in steps of 1.5 degrees, about
        // 147 steps per side, from the shoot-again lamp.
        state.angle = -20 * DEGREE;
        state.angle_step = 3 * DEGREE / 2;
        state.angle_min = -20 * DEGREE;
        state.angle_max = 200 * DEGREE;
        state.value = 25;
        centre_on_lamp(LAMP_SHOOT_AGAIN);
        state.radius = 128;
        break;
    case 6:
        beam_start(duration, 0x20000, true);
        state.centre_x = 32 * CELL;
        // The start row is 21..41, inside the wander band.
        state.centre_y = (21 + machine_rand() % 21) * CELL;
        break;
    case 7:
        engine_start(LAMP_ENGINE_GROUP_CHASE, duration);
        countdowns_clear();
        state.group = 0;
        break;
    case 8:
        engine_start(LAMP_ENGINE_WIPE, duration);
        break;
    case 9:
        collapsing_start(duration, LAMP_CRYSTAL, 100, 25, 0x600000, -0x10000, 0, 0);
        break;
    case 10:
        rings_start(LAMP_ENGINE_RIPPLES, duration, LAMP_CRYSTAL, 50, 10);
        break;
    case 11:
        rings_start(LAMP_ENGINE_RIPPLES, duration, LAMP_SCAN_S, 50, 10);
        break;
    case 12:
        beam_start(duration, 0x28000, false);
        centre_on_lamp(LAMP_CRYSTAL);
        break;
    case 13:
        collapsing_start(duration, LAMP_CRYSTAL, 200, 40, 0x300000, -0x8000, 0, 0);
        break;
    case 14:
        collapsing_start(duration, LAMP_MAGNOSAVE, 50, 10, 0x500000, -0x10000, 25, 5);
        break;
    case 15:
        // Holding engines keep whatever output mode the previous engine set. Neither they nor
        // blackout touch repeats, so with a negative duration they run until they are replaced or
        // stopped.
        engine_start(LAMP_ENGINE_HOLD_11, duration);
        break;
    case 16:
        engine_start(LAMP_ENGINE_HOLD_13, duration);
        break;
    case 23:
        engine_start(LAMP_ENGINE_HOLD_6, duration);
        break;
    case 24:
        engine_start(LAMP_ENGINE_HOLD_7, duration);
        break;
    case 25:
        engine_start(LAMP_ENGINE_HOLD_10, duration);
        break;
    case SHOW_RING_AT_LAMP:
        collapsing_start(duration, arg, 0, 5, 0x200000, -0xD999, 10, 5);
        break;
    default:  // 17..22
        engine_start(LAMP_ENGINE_HOLD_12, duration);
        break;
    }
}

void lampshow_stop() {
    LAMP_SHOW_STATE& show = S();
    // Only after a beam engine is the general illumination set to GI_LEVEL_FULL and the flasher
    // sequence type cleared.
    if (show.engine == LAMP_ENGINE_BEAM) {
        gi_set_level(0, GI_LEVEL_FULL);
        lamps_state.flasher_sequence.type = 0;
    }
    if (show.engine == LAMP_ENGINE_COLLAPSING_RINGS) rings_clear();
    show.current = SHOW_NONE;
    show.engine = LAMP_ENGINE_NONE;
    show.remaining = 0;
    show.repeats = 0;
}

// Timed shows count remaining down to 0 and repeat shows hold -1, so both read as running until
// lampshow_stop sets it to 0.
bool lampshow_is_running() { return S().remaining != 0; }

void lampshow_step() {
    LAMP_SHOW_STATE& show = S();
    const int32_t s = show.step;
    bool still_running = true;
    switch (show.engine) {
    case LAMP_ENGINE_BLACKOUT:
        show.output_mode = LAMP_OUTPUT_CANVAS;
        break;
    case LAMP_ENGINE_WIPE:
        show.output_mode = LAMP_OUTPUT_CANVAS;
        wipe_step(s);
        break;
    case LAMP_ENGINE_SWEEP:
        show.output_mode = LAMP_OUTPUT_CANVAS;
        sweep_step(s);
        break;
    case LAMP_ENGINE_BEAM:
        show.output_mode = LAMP_OUTPUT_COUNTDOWNS;
        beam_step(s);
        break;
    case LAMP_ENGINE_GROUP_CHASE:
        show.output_mode = LAMP_OUTPUT_COUNTDOWNS;
        group_chase_step(s);
        break;
    case LAMP_ENGINE_ARM:
        show.output_mode = LAMP_OUTPUT_COUNTDOWNS;
        still_running = arm_step(s);
        break;
    case LAMP_ENGINE_RIPPLES:
        show.output_mode = LAMP_OUTPUT_COUNTDOWNS;
        still_running = ripples_step(s);
        break;
    case LAMP_ENGINE_COLLAPSING_RINGS:
        show.output_mode = LAMP_OUTPUT_COUNTDOWNS;
        still_running = collapsing_rings_step(s);
        break;
    default:  // the holding engines draw nothing
        break;
    }
    // An engine that stopped the show returns false, and the counters are left alone. Otherwise a
    // timed show of N steps stops after its Nth step, with repeats held at 0, and a repeat show
    // stops once its cycles bring repeats to 0. With no show, this stops again, which only resets
    // the counters.
    if (still_running) {
        ++show.step;
        if (!show.repeat_mode) {
            if (--show.remaining <= 0) lampshow_stop();
            show.repeats = 0;
        } else if (show.repeats <= 0) {
            lampshow_stop();
        }
    }
    // Cell 0 holds no lamp and is the cell that lamps without a position read, so it is kept at 0.
    lamp_canvas[0] = 0;
    lamp_outputs_from_show();
}
