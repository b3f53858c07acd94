/*
 * Simulates the machine's balls in fixed point: a state machine per ball, surface acceleration,
 * wall bounces with spin, ball-to-ball contacts, trig from lookup tables, and dragging a ball by
 * touch when the glass is off. All state lives in machine_world.physics, reached through the
 * global aliases below. active_balls_build fills the list that balls_surface_step, the wall pass
 * of balls_motion_step and balls_collide_pairs walk. balls_motion_step then steps every ball's
 * state and reports to the trace any state change made elsewhere. Positions move by velocity / 256
 * each tick. Angles use 65536 steps per turn, and sines are scaled by 2^24.
 */
#include "game/machine/ball_physics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"

// These references bind to the one shared physics record, so every function here and every other
// user of the aliases works on the same data.
BALL_STATE (&balls)[BALL_COUNT] = machine_world.physics.balls;
ACTIVE_BALLS& active_balls = machine_world.physics.active_balls;
int32_t (&ball_state_counts)[BALL_STATE_COUNT] = machine_world.physics.ball_state_counts;
int32_t& balls_at_rest = machine_world.physics.balls_at_rest;
int32_t& ball_pair_cursor = machine_world.physics.ball_pair_cursor;
TOUCH_TARGET& touch_target = machine_world.physics.touch_target;

namespace {

constexpr int32_t PX = FIXED_ONE;
// Taken off vz each tick while lifted. z then moves by vz / 256.
constexpr int32_t GRAVITY_Z = 77555;           // per tick, while in the air
constexpr int64_t GRAVITY_DOWN_TABLE = 6926;   // the inclined table's pull toward the drain
constexpr int64_t ROLLING_SCALE = 0x366ABFA5;  // 0.85027 in 2.30
// The waits count ticks_in_state. The holds go into hold_ticks, and while those count down
// balls_motion_step skips the ball's state step.
constexpr int32_t DRAIN_WAIT = 750;
constexpr int32_t SCOOP_WAIT = 500;
constexpr int32_t TROUGH_HOLD = 257;
constexpr int32_t TIME_ZONE_HOLD = 256;
constexpr double PI = 3.14159265358979323846;
constexpr float WORLD_SCALE = 0.0019219129f;  // world units per playfield pixel
// Floor heights for the three lock tubes, indexed by state - BALL_LOCK_TUBE_1.
constexpr int32_t LOCK_TUBE_FLOORS[3] = {774631, 1712086, 2649541};
// Where the playfield's edge takes a ball off the table.
constexpr int32_t BOUND_LEFT = 7 * PX, BOUND_RIGHT = 299 * PX, BOUND_BOTTOM = 8 * PX, BOUND_TOP = 638 * PX;

BALL_PHYSICS_STATE& physics() { return machine_world.physics; }

// Entry i is the sine of i steps of a 65536-step turn (pi / 32768 radians each), scaled by 2^24
// and rounded. The cap keeps the quarter-turn entry from exceeding TRIG_ONE.
int32_t sine_entry(int32_t i) {
    const int32_t value = static_cast<int32_t>(std::sin(i * PI / 32768.0) * 16777216.0 + 0.5);
    return std::min(value, TRIG_ONE);
}

// i / 8192 is the ratio smaller / larger. The result is in the same 65536-per-turn units, e.g. i =
// 8192 gives atan(1) = 8192 (0x2000), which matches trig_atan2's equal case.
int16_t atan_entry(int32_t i) {
    return static_cast<int16_t>(static_cast<int32_t>(std::atan(i / 8192.0) * 65536.0 / 6.283185307 + 0.5));
}

// A table's block, or null when it isn't (or no longer) there.
const void* table_block(int32_t slot, int32_t size) {
    // The slot is -1 after trig_tables_free, and a slot reused for something else fails the size
    // check, so lookups then fall back to computing.
    if (slot < 0 || slot >= RESOURCE_SLOT_COUNT) return nullptr;
    const RESOURCE_SLOT& block = resource_slots[slot];
    return (block.flags & RESOURCE_LOADED) && block.size == size ? block.data : nullptr;
}

// Entry i of the quarter-wave table; computed the same way while no table exists.
int32_t sine_at(int32_t i) {
    const void* table = table_block(physics().sine_table_slot, SINE_TABLE_SIZE * 4);
    // The fallback uses the same formula, so results do not depend on whether the tables were
    // built.
    return table ? static_cast<const int32_t*>(table)[i] : sine_entry(i);
}

int32_t atan_at(int64_t i) {
    const void* table = table_block(physics().atan_table_slot, ATAN_TABLE_SIZE * 2);
    return table ? static_cast<const int16_t*>(table)[i] : atan_entry(static_cast<int32_t>(i));
}

// The slot's index is taken from its distance to resource_slots. Null gives -1, the "no table"
// value.
int32_t slot_number(const RESOURCE_SLOT* slot) { return slot ? static_cast<int32_t>(slot - resource_slots) : -1; }

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

// The states whose balls belong in the active list.
bool state_is_active(int32_t state) {
    return state == BALL_ON_PLAYFIELD || (state >= BALL_LOCK_TUBE_1 && state <= BALL_LOCK_TUBE_3) ||
           state == BALL_ON_MAGNET_ARM || state == BALL_KICKED_UP;
}

// Halving both parts keeps the smaller one times 8192 inside 32 bits, as the table lookup expects.
void atan_scale(int64_t& small, int64_t& large) {
    while (small + large / 16384 >= 0x3FFF8) {
        small = (small + 1) >> 1;
        large = (large + 1) >> 1;
    }
}

// Falls under gravity. On passing the floor it plays event 11 with loudness from the impact speed,
// rebounds with a tenth of its downward speed and is clamped to the floor, so each bounce is ten
// times smaller.
void ball_lock_tube_fall(int32_t n, int32_t floor) {
    BALL_STATE& b = balls[n];
    b.vz -= GRAVITY_Z;
    b.z += b.vz / 256;
    if (b.z < floor) {
        sound_ball_event(n, 11, static_cast<int32_t>(abs64(b.vz) * 255 / 429496704), 0);
        if (b.vz < 0) b.vz = -b.vz / 10;
        b.z = floor;
    }
}

// The point where a ray meets the plane z = h; false when it runs parallel to it or the result is
// not a finite point.
bool intersect_ray_with_height(const float origin[3], const float direction[3], float h, float out[3]) {
    // An origin already on the plane is returned as it is, even for a level direction.
    if (std::fabs(origin[2] - h) <= 1e-6f) {
        out[0] = origin[0];
        out[1] = origin[1];
        out[2] = origin[2];
    } else {
        if (std::fabs(direction[2]) <= 1e-6f) return false;
        // t solves origin.z - direction.z * t = h.
        const float t = (origin[2] - h) / direction[2];
        for (int i = 0; i < 3; ++i) out[i] = origin[i] - direction[i] * t;
    }
    // Also rejects overflow from a direction z just above the threshold.
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

// The touch's point on the playfield as the pull target; -1 when the camera can't give one. The
// target is kept on the playfield so that a wild touch can't fling a ball.
void touch_target_update() {
    float position[2];
    const CABINET_TOUCH_POSITION touch = cabinet_input_touch_position();
    position[0] = touch.x;
    position[1] = touch.y;
    float origin[3], direction[3], point[3];
    if (!machine_presentation().camera_screen_ray(position[0], position[1], origin, direction) ||
        !intersect_ray_with_height(origin, direction, 0.0f, point)) {
        touch_target.x = -1;
        return;
    }
    // Inverts ball_machine_to_world in x and y, e.g. world x 0 gives 153 px. The clamps match the
    // BOUND_* edges, so the target never lies where a ball would drain.
    const double x_px = std::clamp(static_cast<double>(point[0]) / WORLD_SCALE + 153.0, 7.0, 299.0);
    const double y_px = std::clamp(static_cast<double>(point[1]) / WORLD_SCALE + 156.0, 8.0, 638.0);
    touch_target.x = static_cast<int32_t>(x_px * PX);
    touch_target.y = static_cast<int32_t>(y_px * PX);
}

bool touch_dragging() { return machine_frontend().glass_removed() && cabinet_input_has_free_touch(); }

void ball_touch_drag(int32_t n) {
    if (!touch_dragging()) return;
    BALL_STATE& b = balls[n];
    // Without a target the ball pulls toward itself, so the first dragged tick only damps its
    // speed.
    if (touch_target.x == -1) {
        touch_target.x = b.x;
        touch_target.y = b.y;
    }
    // Each tick adds 1/16 of the distance to the target, then keeps 31/32 of the result. For
    // example, with the target 160 PX away and vx 0, vx becomes 10 PX * 31 / 32.
    b.vx = static_cast<int32_t>(((static_cast<int64_t>(touch_target.x) - b.x) / 16 + b.vx) * 31 / 32);
    b.vy = static_cast<int32_t>(((static_cast<int64_t>(touch_target.y) - b.y) / 16 + b.vy) * 31 / 32);
}

void playfield_step(int32_t n) {
    BALL_STATE& b = balls[n];
    ball_roll_orientation(n);
    // Any ball on the playfield keeps the table from counting as at rest this tick.
    balls_at_rest = 0;
    b.x += b.vx / 256;
    b.y += b.vy / 256;
    if (nudge_state.running == 1) {
        b.x += nudge_state.side_velocity;
        b.y -= nudge_state.forward_velocity;
    }
    // A ball past an edge is marked drained and parked at (16, 16) px. The rest of this step still
    // runs for it.
    if (b.x < BOUND_LEFT || b.x > BOUND_RIGHT || b.y < BOUND_BOTTOM || b.y > BOUND_TOP) {
        ball_set_state(n, BALL_DRAINED);
        b.x = 16 * PX;
        b.y = 16 * PX;
    }
    // Zeroing map_x forces a fresh map lookup once the ball is back on the surface.
    if (b.lifted == 1) {
        b.map_x = 0;
        b.z += b.vz / 256;
        if (b.z < b.floor) {
            // Event 7 for level 1, 11 for level 2 and above, 5 otherwise.
            const int32_t event = b.level == 1 ? 7 : b.level >= 2 ? 11 : 5;
            sound_ball_event(n, event, static_cast<int32_t>(abs64(b.vz) * 255 / 13421772), 0);
            b.z = b.floor;
            // Each landing keeps a third of the speed. Once that drops below 0x80000 the ball
            // stops bouncing and is back on the surface.
            b.vz = -(b.vz / 3);
            if (b.vz < 0x80000) {
                b.vz = 0;
                b.lifted = 0;
            }
        }
        // The glass is flat over the inclined playfield: higher above it toward the top.
        const int64_t glass = 2219622 + 2 * ((static_cast<int64_t>(b.y) / 512) * 14652 / 613);
        // Hitting the glass keeps a quarter of the speed, reversed, and puts the ball 14 px below
        // it.
        if (b.z > glass) {
            sound_ball_event(n, 6, 255, 0);
            b.vz = -(b.vz / 4);
            b.z = static_cast<int32_t>(glass - 14 * PX);
        }
    } else if (b.lifted == 2) {
        b.z += b.vz / 256;
        if (b.z < -21 * PX) {
            b.ticks_in_state = 0;
            ball_set_state(n, b.x >= 200 * PX ? BALL_ENTERING_TOP_SCOOP : BALL_ENTERING_MIDDLE_SCOOP);
        }
    } else {
        // On the surface the ball sits on its floor with no vertical speed.
        b.vz = 0;
        b.z = b.floor;
    }
    ball_touch_drag(n);
}

void to_trough_step(int32_t n) {
    // A ball enters the trough only while its top slot (TROUGH_10) is empty. The count is set at
    // once so that a second ball in the same tick waits.
    if (ball_state_counts[BALL_TROUGH_10] == 0) {
        ball_set_state(n, BALL_TROUGH_10);
        ball_state_counts[BALL_TROUGH_10] = 1;
    }
}

// Places the ball on a circle around a fixed point, at an angle taken from arm_position, and holds
// it still there.
void magnet_arm_step(int32_t n) {
    BALL_STATE& b = balls[n];
    int32_t g = arm_position;
    // Folds positions past half a turn back, so g stays within 0..0x8000 before scaling.
    if (g > 0x7FFF) g = 0x10000 - g;
    g = g * 415 / 360;
    int32_t s = 0, c = 0;
    trig_sincos(g, s, c);
    b.x = static_cast<int32_t>((static_cast<int64_t>(s) * 0x2A2ACB) >> 24) + 0x1E2227;
    b.y = static_cast<int32_t>((static_cast<int64_t>(c) * 0x2A2ACB) >> 24) + 0x10882C2;
    b.z = 0x301DAB;
    b.vx = b.vy = b.vz = 0;
}

// Rises until above 23 px, then goes back on the playfield at level 2 with a set upward vy and no
// spin.
void kicked_up_step(int32_t n) {
    BALL_STATE& b = balls[n];
    b.z += b.vz / 256;
    if (b.z > 23 * PX) {
        b.z = 23 * PX;
        b.level = 2;
        ball_set_state(n, BALL_ON_PLAYFIELD);
        b.vx = 0;
        b.vy = 0x940000;
        b.vz = 0;
        b.spin = 0;
        b.lifted = 0;
    }
}

// traced_states holds the last state the trace saw. Only real changes are reported.
void trace_state_change(int32_t n, int32_t from, int32_t to) {
    physics().traced_states[n] = to;
    if (from != to) machine_trace(MACHINE_TRACE_BALL_STATE, n, from, to);
}

// Rodrigues' rotation of v about the unit axis k by the angle whose cosine and sine are given.
void rotate_about(float v[3], const float k[3], float cosine, float sine) {
    const float cross[3] = {k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    const float dot = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    for (int i = 0; i < 3; ++i) v[i] = v[i] * cosine + cross[i] * sine + k[i] * dot * (1.0f - cosine);
}

void normalise(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A near-zero vector is left as it is, not divided by about zero.
    if (std::fabs(length) <= 1e-6f) return;
    for (int i = 0; i < 3; ++i) v[i] /= length;
}

}  // namespace

// --- trigonometry ---

void trig_tables_build() {
    trig_tables_free();
    RESOURCE_SLOT* sine = resource_alloc(SINE_TABLE_SIZE * static_cast<int32_t>(sizeof(int32_t)));
    RESOURCE_SLOT* atan = resource_alloc(ATAN_TABLE_SIZE * static_cast<int32_t>(sizeof(int16_t)));
    if (!sine || !atan) return;
    int32_t* sine_values = static_cast<int32_t*>(sine->data);
    for (int32_t i = 0; i < SINE_TABLE_SIZE; ++i) sine_values[i] = sine_entry(i);
    int16_t* atan_values = static_cast<int16_t*>(atan->data);
    for (int32_t i = 0; i < ATAN_TABLE_SIZE; ++i) atan_values[i] = atan_entry(i);
    physics().sine_table_slot = slot_number(sine);
    physics().atan_table_slot = slot_number(atan);
}

void trig_tables_free() {
    BALL_PHYSICS_STATE& p = physics();
    if (p.sine_table_slot >= 0) resource_block_free(&resource_slots[p.sine_table_slot]);
    if (p.atan_table_slot >= 0) resource_block_free(&resource_slots[p.atan_table_slot]);
    p.sine_table_slot = -1;
    p.atan_table_slot = -1;
}

// Uses the quarter wave with symmetry. For example 0x6000 reads entry 0x2000, 0x9000 gives -entry
// 0x1000, and 0xD000 gives -entry 0x3000.
int32_t trig_sin(int32_t angle) {
    const int32_t i = angle & 0xFFFF;
    if (i <= 0x4000) return sine_at(i);
    if (i <= 0x8000) return sine_at(0x8000 - i);
    if (i > 0xC000) return -sine_at(0x10000 - i);
    return -sine_at(i - 0x8000);
}

// Cosine is the sine a quarter turn (0x4000) later.
int32_t trig_cos(int32_t angle) { return trig_sin(angle + 0x4000); }

void trig_sincos(int32_t angle, int32_t& sine, int32_t& cosine) {
    sine = trig_sin(angle);
    cosine = trig_cos(angle);
}

// Returns the angle whose sine and cosine have the signs and ratio of s and c, in 0..0xFFFF.
// Within the first octant it looks up the rounded ratio smaller * 8192 / larger. Above it the
// angle is mirrored about 0x4000, and the signs then pick the quadrant. For example s = 1, c = -1
// gives 0x2000, then 0x8000 - 0x2000 = 0x6000. s = -1, c = -1 gives 0xE000, then 0x8000 - 0xE000
// masked = 0xA000.
int32_t trig_atan2(int32_t s, int32_t c) {
    int64_t p = abs64(s), q = abs64(c);
    int64_t r = 0;
    if (p < q) {
        atan_scale(p, q);
        // A ratio below one table step rounds to angle 0. The + q / 2 rounds the index to the
        // nearest entry.
        r = p * 8192 <= q ? 0 : atan_at((p * 8192 + q / 2) / q);
    } else if (p == q) {
        r = 0x2000;
    } else {
        atan_scale(q, p);
        r = q * 8192 <= p ? 0x4000 : 0x4000 - atan_at((q * 8192 + p / 2) / p);
    }
    if (s < 0) r = 0x10000 - r;
    if (c < 0) r = 0x8000 - r;
    return static_cast<int32_t>(r & 0xFFFF);
}

// Returns the smallest angle whose table sine reaches |v|, with v's sign, or 0 when |v| exceeds
// every entry.
int32_t trig_asin(int32_t v) {
    const int64_t target = abs64(v);
    // The quarter wave never falls, so the first entry that reaches the value is a bisection away.
    int32_t low = 0, high = SINE_TABLE_SIZE;
    while (low < high) {
        const int32_t mid = (low + high) / 2;
        if (sine_at(mid) >= target) high = mid;
        else low = mid + 1;
    }
    if (low >= SINE_TABLE_SIZE) return 0;
    return v < 0 ? -low : low;
}

// --- balls ---

void balls_init() {
    BALL_PHYSICS_STATE& p = physics();
    for (int32_t n = 0; n < BALL_COUNT; ++n) {
        BALL_STATE& b = balls[n];
        b = BALL_STATE{};
        b.state = BALL_TROUGH_1 + n;
        b.axis_forward[2] = 1.0f;
        b.axis_side[0] = 1.0f;
        p.traced_states[n] = b.state;
    }
    for (int32_t& count : ball_state_counts) count = 0;
    active_balls.count = 0;
    balls_at_rest = 1;
    ball_pair_cursor = 0;
    touch_target = TOUCH_TARGET{-1, 0};
    ball_census();
    collision_maps_load();
}

void active_balls_build() {
    active_balls.count = 0;
    for (int32_t n = 0; n < BALL_COUNT; ++n)
        if (state_is_active(balls[n].state)) active_balls.list[active_balls.count++] = n;
}

// States outside 0..BALL_STATE_COUNT-1 are left out of the counts.
void ball_census() {
    for (int32_t& count : ball_state_counts) count = 0;
    for (const BALL_STATE& b : balls)
        if (b.state >= 0 && b.state < BALL_STATE_COUNT) ++ball_state_counts[b.state];
}

void ball_set_state(int32_t ball, int32_t state) {
    BALL_STATE& b = balls[ball];
    const int32_t from = b.state;
    b.state = state;
    trace_state_change(ball, from, state);
}

// Searches from the highest ball number down, so that ball wins when several match.
int32_t ball_find_in_state(int32_t state) {
    for (int32_t n = BALL_COUNT - 1; n >= 0; --n)
        if (balls[n].state == state) return n;
    return -1;
}

// Only balls on the playfield are drained. Other states are left alone.
void ball_drain_all() {
    for (int32_t n = 0; n < BALL_COUNT; ++n)
        if (balls[n].state == BALL_ON_PLAYFIELD) ball_set_state(n, BALL_DRAINED);
}

void balls_surface_step() {
    for (int32_t k = 0; k < active_balls.count; ++k) {
        const int32_t n = active_balls.list[k];
        BALL_STATE& b = balls[n];
        // The list is rebuilt only 60 times a second: a ball that has drained or dropped into a
        // scoop since then must not press its zone again (a drain would restart its wait).
        if (!state_is_active(b.state)) continue;
        // The map lookup runs only when the ball's position >> 16 changes cell, and the last cell
        // is cached in map_x and map_y.
        const int32_t x = b.x >> 16, y = b.y >> 16;
        if (x != b.map_x || y != b.map_y) {
            ball_map_lookup(n, x, y);
            b.map_x = x;
            b.map_y = y;
        }
        ball_accelerate(n);
        ball_proximity_switches(n);
        if (b.zone != 0) ball_zone_step(n);
    }
}

// Airborne balls only gain gravity, and balls sinking into a scoop also lose horizontal speed. On
// the surface the speed s is estimated from v / 2048 and floored at 0x4000, which bounds the e / s
// friction term for slow balls. The resistance e is 327, or 131 on level 1, or the table's larger
// friction on level 0.
void ball_accelerate(int32_t n) {
    BALL_STATE& b = balls[n];
    if (b.lifted != 0) {
        b.vz -= GRAVITY_Z;
        if (b.lifted == 2) b.vx = b.vy = 0;
        return;
    }
    const int64_t qx = b.vx / 2048, qy = b.vy / 2048;
    int64_t s = static_cast<int64_t>(std::sqrt(static_cast<float>(qy * qy + qx * qx))) * 2048;
    if (s < 0x4000) s = 0x4000;
    int64_t e = 327;
    if (b.level == 1) e = 131;
    else if (b.level == 0 && b.friction > 327) e = b.friction;

    int64_t ax = 0, ay = 0;
    // On flat ground, friction of size e acts against the velocity, plus a constant pull down the
    // table, all scaled by 0.85. A ball moving only along x loses about 327 * 0.85, about 278 of
    // vx per tick.
    if (b.slope_x == 0 && b.slope_y == 0) {
        const int64_t k = (e << 29) / s;
        ax = (-((k * b.vx) >> 29)) * ROLLING_SCALE >> 30;
        ay = (-GRAVITY_DOWN_TABLE - ((k * b.vy) >> 29)) * ROLLING_SCALE >> 30;
    } else {
        // On a slope, (gx, gy, 256) is normalised through the 65536 term, and the surface's pull
        // and friction are taken from it.
        const int64_t gx = (static_cast<int64_t>(b.slope_x) * 9984 / 255) / 6;
        const int64_t gy = (static_cast<int64_t>(b.slope_y) * 9984 / 255 - 161) / 6;
        const int64_t norm = static_cast<int64_t>(std::sqrt(static_cast<float>(gx * gx + gy * gy + 65536)));
        const int64_t m = (int64_t{1} << 24) / norm;
        const int64_t o = m * 156 / 16;
        ax = ((m * gx / 256) - (e * b.vx) / s) * o / 759562;
        ay = ((m * gy / 256) - (e * b.vy) / s) * o / 759562;
    }
    b.ax = static_cast<int32_t>(ax);
    b.ay = static_cast<int32_t>(ay);
    b.vz = 0;
    if (b.level <= 1) {
        b.vx += b.ax;
        b.vy += b.ay;
    } else {
        b.vx += b.ax / 2;
        b.vy += b.ay / 2;
    }
}

void balls_motion_step() {
    // Starts as at rest. Any step that moves a ball clears the flag.
    balls_at_rest = 1;
    if (coil_is_active(COIL_MAGNO_SAVE)) coil_magnet_pull();
    for (int32_t k = 0; k < active_balls.count; ++k) ball_walls_collide(active_balls.list[k]);
    for (int32_t n = 0; n < BALL_COUNT; ++n) {
        BALL_STATE& b = balls[n];
        // While hold_ticks counts down the ball is not stepped, and its ticks_in_state doesn't
        // advance.
        if (b.hold_ticks > 0) --b.hold_ticks;
        else ball_state_step(n);
    }
    // The target is refreshed only once ball_touch_drag has set it from the ball. Outside dragging
    // it resets to -1, so each new drag starts from the ball.
    if (touch_dragging() && touch_target.x != -1) touch_target_update();
    else touch_target.x = -1;

    // Moves made elsewhere (coils, the rules) reach the trace here, in the tick they happened.
    for (int32_t n = 0; n < BALL_COUNT; ++n) {
        const int32_t traced = physics().traced_states[n];
        if (balls[n].state != traced) trace_state_change(n, traced, balls[n].state);
    }
}

void ball_state_step(int32_t n) {
    BALL_STATE& b = balls[n];
    b.ticks_in_state += 1;
    const int32_t state = b.state;
    switch (state) {
    case BALL_ON_PLAYFIELD:
        playfield_step(n);
        break;
    case BALL_DRAINED:
        balls_at_rest = 0;
        // After 750 ticks the ball heads for the trough. to_trough_step runs at once, so it can
        // reach trough 10 in the same tick.
        if (b.ticks_in_state > DRAIN_WAIT) {
            ball_set_state(n, BALL_TO_TROUGH);
            to_trough_step(n);
        }
        break;
    case BALL_TO_TROUGH:
        to_trough_step(n);
        break;
    case BALL_TROUGH_1:
        b.hold_ticks = TROUGH_HOLD;
        break;
    case BALL_ENTERING_MIDDLE_SCOOP:
    case BALL_ENTERING_TOP_SCOOP: {
        balls_at_rest = 0;
        // Each in-scoop state directly follows its entering state, as the name table shows.
        const int32_t scoop = state + 1;
        // A scoop holds one ball. The count is set at once, so another entering ball waits.
        if (b.ticks_in_state > SCOOP_WAIT && ball_state_counts[scoop] == 0) {
            ball_set_state(n, scoop);
            ball_state_counts[scoop] = 1;
        }
        break;
    }
    case BALL_IN_MIDDLE_SCOOP:
    case BALL_IN_TOP_SCOOP:
        break;  // the scoop coils eject
    case BALL_LOCK_TUBE_1:
    case BALL_LOCK_TUBE_2:
    case BALL_LOCK_TUBE_3:
        ball_lock_tube_fall(n, LOCK_TUBE_FLOORS[state - BALL_LOCK_TUBE_1]);
        break;
    case BALL_TIME_ZONE_ALPHA:
    case BALL_TIME_ZONE_BETA:
    case BALL_TIME_ZONE_GAMMA:
    case BALL_TIME_ZONE_DELTA:
        b.hold_ticks = TIME_ZONE_HOLD;
        break;
    case BALL_ON_MAGNET_ARM:
        magnet_arm_step(n);
        break;
    case BALL_KICKED_UP:
        kicked_up_step(n);
        break;
    default:
        // Troughs 2 to 10 move down one slot when the slot below is free. Between tries they are
        // held TROUGH_HOLD plus their slot offset, e.g. trough 4 waits 260 ticks. Moving into
        // trough 1 also needs the plunger at rest.
        if (state > BALL_TROUGH_1 && state <= BALL_TROUGH_10) {
            b.hold_ticks = TROUGH_HOLD + (state - BALL_TROUGH_1);
            const bool plunger_rests = coils[COIL_PLUNGER].position == 0;
            if (ball_state_counts[state - 1] == 0 && (state != BALL_TROUGH_1 + 1 || plunger_rests)) {
                ball_set_state(n, state - 1);
                ball_state_counts[state - 1] = 1;
            }
        }
        break;
    }
}

// The angle is the wall's normal. The velocity is split into normal nv and tangent t. Returns
// false, undoing the nudge carry, when the ball isn't moving into the wall. The rebound is -nv *
// restitution / 65536, so 0x8000 returns half the speed. The tangent passes through spin friction
// with impulse r - nv.
bool ball_bounce(int32_t ball, int32_t angle, int32_t restitution, int32_t grip) {
    BALL_STATE& b = balls[ball];
    int32_t s = 0, c = 0;
    trig_sincos(angle, s, c);
    // While the table is nudged the wall moves with it.
    int32_t carry_x = 0, carry_y = 0;
    if (nudge_state.running == 1) {
        // Guides carry 288 times the nudge velocity and other walls 128 times. The carry is
        // removed again after the bounce, so the bounce is worked out relative to the moving wall.
        const int32_t factor = b.contact == CONTACT_GUIDE ? 288 : 128;
        carry_x = factor * nudge_state.side_velocity;
        carry_y = -factor * nudge_state.forward_velocity;
        b.vx += carry_x;
        b.vy += carry_y;
    }
    int64_t t = (static_cast<int64_t>(b.vx) * c - static_cast<int64_t>(b.vy) * s) >> 24;
    const int64_t nv = (static_cast<int64_t>(b.vx) * s + static_cast<int64_t>(b.vy) * c) >> 24;
    if (nv <= 0) {
        b.vx -= carry_x;
        b.vy -= carry_y;
        return false;
    }
    const int64_t r = -((nv * restitution) >> 16);
    t = ball_spin_friction(ball, grip, static_cast<int32_t>(r - nv), static_cast<int32_t>(t));

    // A level-0 ball on the surface hitting a hop contact leaves the surface when its normal
    // speed, less seven times its spin, quartered, exceeds 0x100000.
    if (b.level == 0 && b.contact == CONTACT_HOP && b.lifted == 0) {
        const int64_t hop = (abs64(nv) - abs64(7 * static_cast<int64_t>(b.spin))) / 4;
        if (hop > 0x100000) {
            b.vz = static_cast<int32_t>(hop);
            b.lifted = 1;
        }
    }

    // Silent for glancing hits, where |nv| is under about 45/256 of |t|. Strength grows with the
    // squared speed in 1/65536 units, e.g. a normal speed of 384 << 16 gives exactly 255.
    if (abs64(t) < 256 || abs64(nv / (t / 256)) > 45) {
        int32_t event = 0;
        if (b.level == 1) {
            event = 7;
        } else {
            switch (b.contact) {
            case 1: event = 4; break;
            case 2: case 3: case 6: event = 1; break;
            case 4: case 8: event = 2; break;
            case 5: event = 3; break;
            default: event = 0; break;
            }
        }
        const int64_t tt = t / 65536, nn = nv / 65536;
        const int64_t strength = (tt * tt + nn * nn) * 255 / 147456;
        if (event != 0 && strength > 0)
            sound_ball_event(ball, event, static_cast<int32_t>(std::min<int64_t>(strength, INT32_MAX)), 0);
    }

    // Turns the rebound back out of the wall's frame.
    b.vx = static_cast<int32_t>((r * s + t * c) >> 24);
    b.vy = static_cast<int32_t>((r * c - t * s) >> 24);
    b.vx -= carry_x;
    b.vy -= carry_y;
    return true;
}

// d is the largest friction impulse, grip / 65536 of |j|. Rolling means 7 * spin + tangential = 0.
// A ball slipping by more than d either way gets the full d, and spin changes by 5d / 14.
// Otherwise it is brought to rolling: r = (5t - 14w) / 7 and spin = -r / 7, leaving 7 * spin + r
// at zero.
int32_t ball_spin_friction(int32_t ball, int32_t grip, int32_t j, int32_t tangential) {
    BALL_STATE& b = balls[ball];
    int64_t d = (static_cast<int64_t>(grip) * j) >> 16;
    if (j < 0) d = -d;
    const int64_t w = b.spin, t = tangential;
    const int64_t rolling = 2 * (7 * w + t);
    if (rolling > 7 * d) {
        b.spin = static_cast<int32_t>(w - 5 * d / 14);
        return static_cast<int32_t>(t - d);
    }
    if (rolling < -7 * d) {
        b.spin = static_cast<int32_t>(w + 5 * d / 14);
        return static_cast<int32_t>(t + d);
    }
    const int64_t r = (5 * t - 14 * w) / 7;
    b.spin = static_cast<int32_t>(-(r / 7));
    return static_cast<int32_t>(r);
}

// Each call tests one ball, chosen in turn by the cursor, against the balls after it in the list,
// so every pair is tried once per round. The box test rejects early. The distance test uses units
// of 256: 0xC40000 is 0xE00 squared, so contact means closer than 0xE0000.
void balls_collide_pairs() {
    if (active_balls.count < 2) return;
    ball_pair_cursor += 1;
    if (ball_pair_cursor >= active_balls.count) ball_pair_cursor = 0;
    const int32_t a = active_balls.list[ball_pair_cursor];
    for (int32_t k = ball_pair_cursor + 1; k < active_balls.count; ++k) {
        const int32_t other = active_balls.list[k];
        const BALL_STATE& A = balls[a];
        const BALL_STATE& B = balls[other];
        const int64_t dx = static_cast<int64_t>(A.x) - B.x, dy = static_cast<int64_t>(A.y) - B.y;
        const int64_t dz = static_cast<int64_t>(A.z) - B.z;
        if (abs64(dx) > 0xDFFFF || abs64(dy) > 0xDFFFF || abs64(dz) > 0x6FFFF) continue;
        if ((dx / 256) * (dx / 256) + (dy / 256) * (dy / 256) >= 0xC40000) continue;
        ball_ball_collide(a, other);
    }
}

// The pair is ordered so that A has the smaller y. The direction (s, c) points from B to A, and
// velocities are split along and across it.
void ball_ball_collide(int32_t a, int32_t b) {
    const int32_t later = b;  // the later entry of the active list
    if (balls[a].y > balls[b].y) std::swap(a, b);
    BALL_STATE& A = balls[a];
    BALL_STATE& B = balls[b];
    const int32_t angle = trig_atan2(A.x - B.x, A.y - B.y);
    int32_t si = 0, ci = 0;
    trig_sincos(angle, si, ci);
    const int64_t s = si, c = ci;
    const int64_t a_along = (A.vx * s + A.vy * c) >> 24, a_across = (A.vx * c - A.vy * s) >> 24;
    const int64_t b_along = (B.vx * s + B.vy * c) >> 24, b_across = (B.vx * c - B.vy * s) >> 24;
    if (b_along <= a_along) return;  // moving apart, or together at the same pace

    const int64_t dx = static_cast<int64_t>(B.x) - A.x, dy = static_cast<int64_t>(B.y) - A.y;
    int64_t d = (dx * s + dy * c) >> 24;
    const int64_t e = (dx * c - dy * s) >> 24;
    // B is pushed out along the line by a further 0x2000, but never beyond 14 PX from A.
    if (d < 0) {
        d = std::max<int64_t>(d - 0x2000, -14 * PX);
        B.x = static_cast<int32_t>(A.x + ((d * s + e * c) >> 24));
        B.y = static_cast<int32_t>(A.y + ((d * c - e * s) >> 24));
    }
    const int64_t q = b_along - a_along;
    // The speeds along the line are swapped, and A loses 1/20 of the closing speed q.
    const int64_t a_new = b_along - q / 20, b_new = a_along;
    A.vx = static_cast<int32_t>((a_new * s + a_across * c) >> 24);
    A.vy = static_cast<int32_t>((a_new * c - a_across * s) >> 24);
    B.vx = static_cast<int32_t>((b_new * s + b_across * c) >> 24);
    B.vy = static_cast<int32_t>((b_new * c - b_across * s) >> 24);
    // The sound goes to the later ball of the active list and plays only when q / 8192 exceeds 7.
    // Its loudness is capped at 255.
    if (q / 8192 > 7) sound_ball_event(later, 15, static_cast<int32_t>(std::min<int64_t>(q / 8192, 255)), 0);
}

// Turns both axes by speed / 7 radians about the horizontal axis across the motion. Forward is
// then renormalised, and side is rebuilt as (f x s) x f, which holds the two perpendicular against
// float drift.
void ball_roll_orientation(int32_t ball) {
    BALL_STATE& b = balls[ball];
    const float vx = static_cast<float>(b.vx) * (1.0f / 16777216.0f);
    const float vy = static_cast<float>(b.vy) * (1.0f / 16777216.0f);
    const float speed = std::sqrt(vx * vx + vy * vy);
    if (speed > 0.0f) {
        // The roll axis is the velocity turned a quarter turn about +z.
        const float axis[3] = {-vy / speed, vx / speed, 0.0f};
        const float angle = speed / 7.0f;
        const float cosine = std::cos(angle), sine = std::sin(angle);
        rotate_about(b.axis_forward, axis, cosine, sine);
        rotate_about(b.axis_side, axis, cosine, sine);
    }
    normalise(b.axis_forward);
    const float* f = b.axis_forward;
    const float* s = b.axis_side;
    const float fs[3] = {f[1] * s[2] - f[2] * s[1], f[2] * s[0] - f[0] * s[2], f[0] * s[1] - f[1] * s[0]};
    float side[3] = {fs[1] * f[2] - fs[2] * f[1], fs[2] * f[0] - fs[0] * f[2], fs[0] * f[1] - fs[1] * f[0]};
    normalise(side);
    for (int i = 0; i < 3; ++i) b.axis_side[i] = side[i];
}

// The table point (153, 156) px maps to the world origin, and z is raised 7 px. This is the
// inverse of touch_target_update's mapping.
void ball_machine_to_world(int32_t x, int32_t y, int32_t z, float out[3]) {
    out[0] = static_cast<float>(x - 153 * PX) * (1.0f / 65536.0f) * WORLD_SCALE;
    out[1] = static_cast<float>(y - 156 * PX) * (1.0f / 65536.0f) * WORLD_SCALE;
    out[2] = static_cast<float>(z + 7 * PX) * (1.0f / 65536.0f) * WORLD_SCALE;
}

const char* ball_state_name(int32_t state) {
    static const char* const names[BALL_STATE_COUNT] = {
        "none",           "playfield",     "drained",        "to trough",       "trough 1",
        "trough 2",       "trough 3",      "trough 4",       "trough 5",        "trough 6",
        "trough 7",       "trough 8",      "trough 9",       "trough 10",       "entering middle scoop",
        "middle scoop",   "entering top scoop", "top scoop", "lock tube 1",     "lock tube 2",
        "lock tube 3",    "time-zone lock ALPHA", "time-zone lock BETA", "time-zone lock GAMMA",
        "time-zone lock DELTA", "magnet arm", "kicked up",
    };
    // States outside the table read "unknown".
    return state >= 0 && state < BALL_STATE_COUNT ? names[state] : "unknown";
}
