/*
 * Simulates the machine's coils and the mechanical devices that coils and balls move, once per
 * machine tick. coil_fire sets a coil's hold and strength. coils_step drives each coil's stroke in
 * the shared `mechanisms` state: it runs the coil's action (ejecting, kicking or releasing balls,
 * or setting collision patch selectors) once, when the stroke reaches full, and its rest action
 * when the coil falls back to 0. mechanisms_step springs pressed switches and gates back, drops
 * and resets drop targets, turns the spinner, and rewrites the per-tick selectors and diverter
 * blocks that the collision code sets as balls pass. coils_init and mechanisms_init must run
 * before the steps, since they set the scales used in the stroke and device arithmetic.
 */
#include "game/machine/coils_mechanisms.h"

#include <algorithm>

#include "game/machine/ball_physics.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"

// Shorthands bound to the shared world state, so this file and the collision code read and write
// the same coils, selectors, diverter blocks, arm and crystal.
COIL_STATE (&coils)[COIL_COUNT] = machine_world.mechanisms.coils;
MECHANISMS_STATE& mechanisms = machine_world.mechanisms;
int32_t (&patch_selectors)[PATCH_SELECTOR_COUNT] = machine_world.mechanisms.patch_selectors;
int32_t (&diverter_blocked)[2] = machine_world.mechanisms.diverter_blocked;
int32_t& arm_position = machine_world.mechanisms.arm_position;
int32_t& crystal_angle = machine_world.mechanisms.crystal_angle;

namespace {

// Per-tick scales; the init functions copy them into `mechanisms`, and the step code reads them
// from there.
constexpr int32_t COIL_SCALE = 1000 / MACHINE_STEP_60_RATE;
constexpr int32_t MECH_SPEED = 327000 / MACHINE_STEP_60_RATE;
constexpr int32_t SPINNER_SCALE = 1000 / MACHINE_STEP_60_RATE;
constexpr int32_t GATE_CENTRE = 0x8000;

// Pairs a device index with the type that picks its behaviour in mechanisms_step: 1, 2, 7, 8 and 9
// spring back, 3 and 4 are the left and right drop targets, 5 are gates and 6 is the spinner.
struct DEVICE_TYPE {
    int32_t device;
    int32_t type;
};

// {device, type}, ended by -1.
const DEVICE_TYPE device_types[] = {
    {0, 3},  {1, 3},  {2, 3},  {3, 4},  {4, 4},  {5, 4},  {6, 1},  {7, 1},  {8, 1},  {9, 1},  {10, 1},
    {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1}, {18, 1}, {19, 1}, {20, 1}, {22, 1},
    {23, 1}, {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1}, {29, 1}, {30, 1}, {31, 1}, {40, 1}, {41, 1},
    {42, 1}, {32, 2}, {33, 2}, {34, 2}, {35, 2}, {21, 5}, {36, 5}, {37, 5}, {38, 5}, {39, 6}, {43, 9},
    {44, 9}, {45, 7}, {46, 7}, {47, 7}, {-1, 0},
};

// Coil strokes and device travel share the range 0..0x10000; the spinner's angle instead wraps at
// 0x7FFFFF + 1.
constexpr int32_t FULL_STROKE = 0x10000;
constexpr int32_t DEVICE_FULL = 0x10000;
constexpr int32_t PX = FIXED_ONE;
constexpr int32_t COIL_RETURN_PULL = 16;
constexpr int32_t SPINNER_WRAP = 0x7FFFFF;
constexpr int32_t SLING_ANGLE = 0x3111;
constexpr int32_t SLING_KICK_TURN = 3640;
// The right slingshot is handled as the left one seen in a mirror: x becomes 306 px - x, and vx
// changes sign.
constexpr int32_t RIGHT_SLING_MIRROR_X = 306 * PX;

enum COIL_EVENT : int32_t { COIL_EVENT_FULL_STROKE = 1, COIL_EVENT_JET_KICK = 2, COIL_EVENT_AT_REST = 3 };
constexpr int32_t COIL_SOUND_VOLUME = 255;

// Saturates instead of wrapping, so an oversized product becomes the largest value of its sign.
int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool rolling_on_level(const BALL_STATE& b, int32_t level) { return b.state == BALL_ON_PLAYFIELD && b.level == level; }

// Maps COIL_LOCK_RELEASE_ALPHA..DELTA onto the four lock-gate selectors in order, which needs
// those coil ids to be consecutive.
int32_t lock_gate_selector(int32_t coil) { return PATCH_SELECTOR_LOCK_GATE_ALPHA + (coil - COIL_LOCK_RELEASE_ALPHA); }

// The ball of a state, out onto the playfield with its position kept.
void release_to_playfield(int32_t ball) {
    ball_set_state(ball, BALL_ON_PLAYFIELD);
    balls[ball].ticks_in_state = 0;
}

// Sets vy for each rolling ball in the shooter lane (x > 282 px, y < 96 px), replacing its old
// value. coil_fire stored strength times coil_scale, so factor is the fired strength over 390, in
// 256ths. Strength 390 gives 256 and 195 gives 128, and vy becomes (81920..86015) * factor.
void plunger_kick(const COIL_STATE& coil) {
    const int64_t factor = (static_cast<int64_t>(coil.strength) * 256) / (mechanisms.coil_scale * 390);
    for (BALL_STATE& b : balls) {
        if (b.state != BALL_ON_PLAYFIELD || b.x <= 282 * PX || b.y >= 96 * PX) continue;
        b.vy = clamp32((81920 + (machine_rand() & 4095)) * factor);
    }
}

// Takes the ball in trough place 1, if there is one, and sets it at (272, 106) px on level 0 with
// no height, spin or other speed. It then moves along x at (8192..12287) * 256. An empty trough
// place does nothing.
void trough_eject() {
    const int32_t n = ball_find_in_state(BALL_TROUGH_1);
    if (n < 0) return;
    BALL_STATE& b = balls[n];
    b.ticks_in_state = 0;
    b.x = 272 * PX;
    b.y = 106 * PX;
    b.z = 0;
    b.level = 0;
    b.vy = 0;
    b.vz = 0;
    b.spin = 0;
    b.lifted = 0;
    b.vx = (8192 + (machine_rand() & 4095)) * 256;
    ball_set_state(n, BALL_ON_PLAYFIELD);  // traced where it now is
}

// Puts the top-scoop ball at (266, 601) px, raised (z 7 px, lifted 1) on level 0 and moving along
// x only; the callers pass a negative vx, either strong or weak.
void top_eject(int32_t vx) {
    const int32_t n = ball_find_in_state(BALL_IN_TOP_SCOOP);
    if (n < 0) return;
    BALL_STATE& b = balls[n];
    b.x = 266 * PX;
    b.y = 601 * PX;
    b.z = 7 * PX;
    b.level = 0;
    b.lifted = 1;
    b.vx = vx;
    b.vy = 0;
    b.vz = 0;
    b.spin = 0;
    release_to_playfield(n);
}

void middle_eject() {
    const int32_t n = ball_find_in_state(BALL_IN_MIDDLE_SCOOP);
    if (n < 0) return;
    BALL_STATE& b = balls[n];
    b.x = 153 * PX;
    b.y = 452 * PX;
    // With the scoop's retract coil held at full stroke, the ball is kicked up to level 2 instead
    // of onto the playfield.
    if (coils[COIL_MIDDLE_SCOOP_RETRACT].position == FULL_STROKE) {
        // Kicked up to the upper level.
        ball_set_state(n, BALL_KICKED_UP);
        b.ticks_in_state = 0;
        b.level = 2;
        b.z = -14 * PX;
        b.vx = 0;
        b.vz = 0xA00000;
        b.spin = 0;
        return;
    }
    // Otherwise it leaves with a vy of -(0x13000..0x13FFF) * 96 and a vx of 14 or 15 times 65536.
    // It keeps a quarter of its spin, with a random sign, and both speeds drop to three quarters
    // when another ball is already entering this scoop.
    int32_t vy = -(((machine_rand() & 4095) + 0x13000) * 96);
    int32_t vx = ((machine_rand() & 1) + 14) * 65536;
    b.vz = 0;
    b.lifted = 1;
    b.z = 7 * PX;
    release_to_playfield(n);
    b.level = 0;
    b.spin = b.spin / 4;
    if (machine_rand() & 1) b.spin = -b.spin;
    if (ball_find_in_state(BALL_ENTERING_MIDDLE_SCOOP) >= 0) {
        vy = static_cast<int32_t>(static_cast<int64_t>(vy) * 3 / 4);
        vx = static_cast<int32_t>(static_cast<int64_t>(vx) * 3 / 4);
    }
    b.vy = vy;
    b.vx = vx;
}

// Called from coils_step only on the tick that a held coil's stroke first reaches FULL_STROKE; a
// coil then held at full stroke does not repeat it.
void full_stroke_action(int32_t coil) {
    sound_coil_event(coil, COIL_EVENT_FULL_STROKE, COIL_SOUND_VOLUME);
    machine_rumble().pulse_left_motor();
    machine_trace(MACHINE_TRACE_COIL_STROKE, coil, COIL_EVENT_FULL_STROKE);
    switch (coil) {
    case COIL_PLUNGER: plunger_kick(coils[coil]); break;
    case COIL_TROUGH_EJECT: trough_eject(); break;
    case COIL_LEFT_SLINGSHOT: coil_sling_kick(0); break;
    case COIL_RIGHT_SLINGSHOT: coil_sling_kick(1); break;
    case COIL_LEFT_JET_BUMPER: coil_jet_kick(coil, 210, 495); break;
    case COIL_RIGHT_JET_BUMPER: coil_jet_kick(coil, 266, 482); break;
    case COIL_BOTTOM_JET_BUMPER: coil_jet_kick(coil, 225, 441); break;
    case COIL_LOCK_RELEASE_1: {
        // The bottom ball of the tube leaves with no spin and a small vy of 0..-8191.
        const int32_t n = ball_find_in_state(BALL_LOCK_TUBE_1);
        if (n < 0) break;
        release_to_playfield(n);
        balls[n].vy = -(machine_rand() & 8191);
        balls[n].spin = 0;
        break;
    }
    case COIL_LOCK_RELEASE_2:
    case COIL_LOCK_RELEASE_3: {
        // A ball drops one place down the tube only when the place below is free.
        const int32_t below = coil == COIL_LOCK_RELEASE_2 ? BALL_LOCK_TUBE_1 : BALL_LOCK_TUBE_2;
        if (ball_find_in_state(below) >= 0) break;
        // below + 1 is the next place up the tube, so the lock-tube ball states must stay
        // consecutive.
        const int32_t n = ball_find_in_state(below + 1);
        if (n >= 0) {
            ball_set_state(n, below);
            balls[n].ticks_in_state = 0;
        }
        break;
    }
    case COIL_LOCK_RELEASE_ALPHA:
    case COIL_LOCK_RELEASE_BETA:
    case COIL_LOCK_RELEASE_GAMMA:
    case COIL_LOCK_RELEASE_DELTA: {
        // The gate opens (selector 0) even when no ball waits behind it; rest_action closes it
        // again.
        patch_selectors[lock_gate_selector(coil)] = 0;
        const int32_t n = ball_find_in_state(BALL_TIME_ZONE_ALPHA + (coil - COIL_LOCK_RELEASE_ALPHA));
        if (n < 0) break;
        release_to_playfield(n);
        if (coil == COIL_LOCK_RELEASE_GAMMA) balls[n].vy = 0x100000;
        break;
    }
    case COIL_MIDDLE_EJECT: middle_eject(); break;
    case COIL_TOP_EJECT_STRONG: top_eject(-(((machine_rand() & 32767) + 0x10000) * 80)); break;
    case COIL_TOP_EJECT_WEAK: top_eject(-(((machine_rand() & 32767) + 0x12000) * 15)); break;
    case COIL_MIDDLE_RAMP_DOWN: patch_selectors[PATCH_SELECTOR_MIDDLE_RAMP_DOWN] = 1; break;
    // A ball over the diverter this tick (zone 62 or 63 in the collision code) keeps it from
    // moving, and the check is made only on the tick the stroke completes.
    case COIL_HIGH_DIVERTER:
        if (!diverter_blocked[DIVERTER_HIGH]) patch_selectors[PATCH_SELECTOR_HIGH_DIVERTER] = 1;
        break;
    case COIL_LOW_DIVERTER:
        if (!diverter_blocked[DIVERTER_LOW]) patch_selectors[PATCH_SELECTOR_LOW_DIVERTER] = 1;
        break;
    case COIL_MAGNO_LOCK: magnet_lock_capture(); break;
    default: break;  // knocker, drop-target resets, scoop retract, magnosave: the stroke is all
    }
}

// Called from coils_step when a returning coil reaches 0. It closes the lock gates, sets the
// middle ramp and diverter selectors back to 0, and lets the magnetic lock drop its ball.
void rest_action(int32_t coil) {
    sound_coil_event(coil, COIL_EVENT_AT_REST, COIL_SOUND_VOLUME);
    machine_trace(MACHINE_TRACE_COIL_STROKE, coil, COIL_EVENT_AT_REST);
    switch (coil) {
    case COIL_LOCK_RELEASE_ALPHA:
    case COIL_LOCK_RELEASE_BETA:
    case COIL_LOCK_RELEASE_GAMMA:
    case COIL_LOCK_RELEASE_DELTA: patch_selectors[lock_gate_selector(coil)] = 1; break;
    case COIL_MIDDLE_RAMP_DOWN: patch_selectors[PATCH_SELECTOR_MIDDLE_RAMP_DOWN] = 0; break;
    case COIL_HIGH_DIVERTER: patch_selectors[PATCH_SELECTOR_HIGH_DIVERTER] = 0; break;
    case COIL_LOW_DIVERTER: patch_selectors[PATCH_SELECTOR_LOW_DIVERTER] = 0; break;
    case COIL_MAGNO_LOCK: magnet_lock_release(); break;
    default: break;
    }
}

// Advances the angle by scale * velocity / 256, wrapped to 23 bits so that a full turn is
// 0x800000. On each tick that the speed is above 8192 * scale in size, it loses 4096 * scale
// toward zero. f folds the angle into -0x400000..0x400000, and t is a triangle: 0 at angles 0 and
// 0x400000, peaking at 0x200000. The pull therefore settles a slow spinner at angle 0 and tips it
// away from 0x400000. At angle 0x200000, for example, velocity falls by scale * 16384.
void spinner_step(MECHANISM_DEVICE& d) {
    const int32_t scale = mechanisms.spinner_scale;
    int64_t position = static_cast<int64_t>(d.position) + static_cast<int64_t>(scale) * d.velocity / 256;
    int64_t velocity = d.velocity;
    if (velocity <= -8192 * scale) velocity += 4096 * scale;
    else if (velocity > 8192 * scale) velocity -= 4096 * scale;
    position &= SPINNER_WRAP;
    int64_t f = position > 0x400000 ? position - 0x800000 : position;
    const int64_t magnitude = f < 0 ? -f : f;
    const int64_t t = magnitude <= 0x200000 ? magnitude : 0x400000 - magnitude;
    const int64_t restoring = static_cast<int64_t>(scale) * t / 128;
    if (f > 0) velocity -= restoring;
    else if (f < 0) velocity += restoring;
    d.position = static_cast<int32_t>(position);
    d.velocity = clamp32(velocity);
}

// A target with a nonzero position is falling or down. It moves 2 * mech_speed a tick up to
// DEVICE_FULL, where its patch selector (indexed by device number 0..5) is set again every tick.
// Its bank's reset coil caps it at DEVICE_FULL minus the coil's stroke, so a full reset stroke
// brings it back to 0, standing.
void drop_target_step(int32_t index, MECHANISM_DEVICE& d) {
    if (d.position != 0) {
        d.position = std::min(d.position + 2 * mechanisms.mech_speed, DEVICE_FULL);
        if (d.position == DEVICE_FULL) patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + index] = 1;
    }
    const int32_t reset = d.type == 3 ? COIL_LEFT_DROPS_UP : COIL_RIGHT_DROPS_UP;
    d.position = std::min(d.position, DEVICE_FULL - coils[reset].position);
    if (d.position < 0) d.position = 0;
}

}  // namespace

// Lock gates start closed (selector 1), and the ramp and diverter selectors and both diverter
// blocks start at 0. Strength is left as it was, since coils_step uses it only while a hold is
// set, and only coil_fire sets one.
void coils_init() {
    mechanisms.coil_scale = COIL_SCALE;
    for (COIL_STATE& coil : coils) {
        coil.position = 0;
        coil.hold = 0;
        coil.velocity = 0;
    }
    diverter_blocked[DIVERTER_LOW] = 0;
    diverter_blocked[DIVERTER_HIGH] = 0;
    patch_selectors[PATCH_SELECTOR_MIDDLE_RAMP_DOWN] = 0;
    patch_selectors[PATCH_SELECTOR_LOW_DIVERTER] = 0;
    patch_selectors[PATCH_SELECTOR_HIGH_DIVERTER] = 0;
    for (int32_t gate = 0; gate < 4; ++gate) patch_selectors[PATCH_SELECTOR_LOCK_GATE_ALPHA + gate] = 1;
}

// hold is duration * 60, and coils_step takes 100 from it each tick, so duration 10 holds for 6
// ticks. A coil at rest starts at position 1, because coils_step skips position 0. A coil already
// at full stroke only has its hold renewed, with strength and velocity at 0, so it stays put
// without a second stroke action. A coil mid-stroke keeps its velocity under the new strength. An
// unknown coil is logged, and the call returns 0.
int32_t coil_fire(int32_t coil, int32_t duration, int32_t strength) {
    if (!coil_id_valid(coil)) {
        machine_log("coil_fire: coil %d refused (0..%d)", coil, COIL_COUNT - 1);
        return 0;
    }
    machine_trace(MACHINE_TRACE_COIL_FIRE, coil, duration, strength);
    COIL_STATE& c = coils[coil];
    const int32_t before = c.position;
    // Durations and strengths beyond any the rules use would overflow the stroke arithmetic.
    c.hold = clamp32(static_cast<int64_t>(std::max(duration, 0)) * 60);
    c.strength = clamp32(static_cast<int64_t>(strength) * mechanisms.coil_scale);
    if (c.position == 0) {
        c.position = 1;
        c.velocity = 0;
    } else if (c.position == FULL_STROKE) {
        c.strength = 0;
        c.velocity = 0;
    }
    return before;
}

bool coil_is_active(int32_t coil) { return coil_id_valid(coil) && coils[coil].hold > 0; }

// Zeroing hold starts the return on the next coils_step; the magnetic lock drops its ball now
// instead of when the coil reaches rest.
void coil_release(int32_t coil) {
    if (!coil_id_valid(coil)) return;
    machine_trace(MACHINE_TRACE_COIL_RELEASE, coil);
    coils[coil].hold = 0;
    coils[coil].strength = 0;
    if (coil == COIL_MAGNO_LOCK) magnet_lock_release();
}

void coils_step() {
    const int32_t scale = mechanisms.coil_scale;
    for (int32_t n = 0; n < COIL_COUNT; ++n) {
        COIL_STATE& c = coils[n];
        if (c.position == 0) continue;
        // While a coil is held, strength accelerates the stroke each tick; a stroke pushed below 0
        // sticks at 1, so the coil does not count as at rest while held.
        if (c.hold > 0) {
            c.hold = std::max(c.hold - 100, 0);
            // A coil at full stroke stays there until its hold runs out.
            if (c.position >= FULL_STROKE) continue;
            c.velocity = clamp32(static_cast<int64_t>(c.velocity) + c.strength);
            const int64_t position = static_cast<int64_t>(c.position) + static_cast<int64_t>(scale) * c.velocity;
            if (position <= 0) {
                c.position = 1;
                c.velocity = 0;
            } else if (position >= FULL_STROKE) {
                full_stroke_action(n);
                c.position = FULL_STROKE;
                c.velocity = 0;
            } else {
                c.position = static_cast<int32_t>(position);
            }
        } else {
            // Once released, the coil accelerates back by COIL_RETURN_PULL * scale per tick from
            // whatever velocity it had, and its rest action runs on the tick it reaches 0.
            c.velocity -= COIL_RETURN_PULL * scale;
            const int64_t position = static_cast<int64_t>(c.position) + static_cast<int64_t>(scale) * c.velocity;
            if (position <= 0) {
                c.position = 0;
                c.velocity = 0;
                rest_action(n);
            } else {
                c.position = static_cast<int32_t>(std::min<int64_t>(position, FULL_STROKE));
            }
        }
    }
}

// Sets the type of each device in the table; gates start at their centre, and every other listed
// device starts at 0, standing still.
void mechanisms_init() {
    mechanisms.mech_speed = MECH_SPEED;
    mechanisms.spinner_scale = SPINNER_SCALE;
    for (const DEVICE_TYPE* entry = device_types; entry->device >= 0; ++entry) {
        MECHANISM_DEVICE& device = mechanisms.devices[entry->device];
        device.type = entry->type;
        device.position = entry->type == 5 ? GATE_CENTRE : 0;
        device.velocity = 0;
    }
}

void mechanisms_step() {
    static const int32_t faces[6] = {-1, 2, -1, 1, 0, 3};
    // The crystal's angle picks a face by sixths: 0x30000 is sixth 3, face 1; a negative angle
    // such as -0x10000 gives -1, corrected to 5, which is face 3. Sixths 0 and 2 map to -1 and
    // leave the face selector unchanged.
    int32_t sixth = (mechanisms.crystal_angle / 65536) % 6;
    if (sixth < 0) sixth += 6;
    const int32_t face = faces[sixth];
    if (face >= 0) patch_selectors[PATCH_SELECTOR_CRYSTAL_FACE] = face;
    // These are per-tick flags: jet bumper selectors go back to 1, and drop-target selectors and
    // diverter blocks go to 0. zone_press lowers a bumper's selector or sets a diverter block for
    // a ball in its zone, and drop_target_step sets a fallen target's selector again, so each
    // holds only while it is set anew.
    for (int32_t jet = 0; jet < 3; ++jet) patch_selectors[PATCH_SELECTOR_JET_BUMPER_0 + jet] = 1;
    for (int32_t target = 0; target < 6; ++target) patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + target] = 0;
    diverter_blocked[DIVERTER_LOW] = 0;
    diverter_blocked[DIVERTER_HIGH] = 0;

    for (int32_t n = 0; n < MECHANISM_DEVICE_COUNT; ++n) {
        MECHANISM_DEVICE& d = mechanisms.devices[n];
        // A device at 0 and still has nothing to do. A gate resting at its centre is not skipped,
        // but it does not move.
        if (d.position == 0 && d.velocity == 0) continue;
        switch (d.type) {
        case 1: case 2: case 7: case 8: case 9:
            // Pressed switches spring back by mech_speed each tick.
            d.position = std::max(d.position - mechanisms.mech_speed, 0);
            break;
        case 3: case 4: drop_target_step(n, d); break;
        case 5: {
            // Gates swing back to their centre from either side at half that speed.
            const int32_t step = mechanisms.mech_speed / 2;
            if (d.position < GATE_CENTRE) d.position = std::min(d.position + step, GATE_CENTRE);
            else if (d.position > GATE_CENTRE) d.position = std::max(d.position - step, GATE_CENTRE);
            break;
        }
        case 6: spinner_step(d); break;
        default: break;
        }
    }
}

void coil_magnet_pull() {
    // The pull grows with the MAGNO SAVE coil's stroke. dx and dy are in 1/64 px from the magnet
    // centre at (249, 222) px, and d is the squared distance in 1/64 px², so d = 512 is about 2.8
    // px. Beyond that the pull falls as 1/d and stops once g drops below 0x800, past d = 0x40000,
    // or 64 px. Inside it, the pull shrinks linearly to 0 at the centre, spin is cleared and each
    // call takes 1/200 off the speed. At full stroke, h is g * 256 / 204.
    const int64_t strength = coils[COIL_MAGNO_SAVE].position;
    for (BALL_STATE& b : balls) {
        if (!rolling_on_level(b, 0)) continue;
        const int64_t dx = b.x / 1024 - 15936, dy = b.y / 1024 - 14208;
        const int32_t a = trig_atan2(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
        const int64_t d = (dx * dx + dy * dy) / 64;
        int64_t g = 0x100000;
        if (d > 512) {
            g = 0x20000000 / d;
            if (g < 0x800) g = 0;
        }
        if (d < 512) {
            b.spin = 0;
            g = g * d / 512;
        }
        const int64_t h = g * (strength / 256) / 204;
        b.vx = clamp32(b.vx - ((h * trig_sin(a)) >> 24));
        b.vy = clamp32(b.vy - ((h * trig_cos(a)) >> 24));
        if (d < 512) {
            b.vx -= b.vx / 200;
            b.vy -= b.vy / 200;
        }
    }
}

// The kick aims the ball into the bumper's rubber at a good speed; the rubber's bounce in the next
// physics tick throws it out.
void coil_jet_kick(int32_t coil, int32_t centre_x, int32_t centre_y) {
    for (BALL_STATE& b : balls) {
        if (!rolling_on_level(b, 0)) continue;
        const int32_t dx = centre_x - b.x / 65536, dy = centre_y - b.y / 65536;
        if (dx * dx + dy * dy >= 900) continue;
        const int32_t a = trig_atan2(dx, dy);
        const int64_t s = trig_sin(a), c = trig_cos(a);
        // t and n are the ball's speed across and toward the bumper centre. A ball moving away is
        // turned toward the centre at a quarter of its speed, and n is then pulled 3/4 of the way
        // up to w = (64..79) << 17. With w = 64 << 17, for example, a still ball gets n =
        // 0x600000. The sound plays even when no ball is in reach.
        const int64_t t = (c * b.vx - s * b.vy) >> 24;
        int64_t n = (s * b.vx + c * b.vy) >> 24;
        if (n < 0) n = -(n / 4);
        const int64_t w = static_cast<int64_t>((machine_rand() & 15) + 64) << 17;
        if (n < w) n += (w - n) * 3 / 4;
        b.vx = clamp32((t * c + n * s) >> 24);
        b.vy = clamp32((n * c - t * s) >> 24);
    }
    sound_coil_event(coil, COIL_EVENT_JET_KICK, COIL_SOUND_VOLUME);
}

void coil_sling_kick(int32_t side) {
    // A ball is kicked when it rolls in the box 72..107 px by 144..213 px (x mirrored for the
    // right sling) on the kicking side of the sling's line through (90, 176) px. f is the ball's
    // place along the sling. g falls from 0x10000 at the middle toward the ends, never below 0,
    // and the kick turns by -SLING_KICK_TURN when f < 0, otherwise by +SLING_KICK_TURN.
    const bool right = side != 0;
    const int64_t sin_a = trig_sin(SLING_ANGLE), cos_a = trig_cos(SLING_ANGLE);
    for (BALL_STATE& b : balls) {
        if (!rolling_on_level(b, 0)) continue;
        const int64_t x = right ? static_cast<int64_t>(RIGHT_SLING_MIRROR_X) - b.x : b.x;
        if (x <= 72 * PX || x >= 107 * PX || b.y <= 144 * PX || b.y >= 213 * PX) continue;
        const int64_t n = x - 90 * PX, e = static_cast<int64_t>(b.y) - 176 * PX;
        const int64_t f = (n * cos_a - e * sin_a) >> 24;
        if (((n * sin_a + e * cos_a) >> 24) <= 0) continue;
        int64_t g = f < 0 ? f / 32 + 0x10000 : 0x10000 - f / 27;
        if (g < 0) g = 0;
        const int32_t h = f < 0 ? SLING_ANGLE - SLING_KICK_TURN : SLING_ANGLE + SLING_KICK_TURN;
        const int64_t sin_h = trig_sin(h), cos_h = trig_cos(h);
        const int64_t v = right ? -static_cast<int64_t>(b.vx) : b.vx;
        int64_t u = (cos_h * b.vy + sin_h * v) >> 24;
        const int64_t r = (cos_h * v - sin_h * b.vy) >> 24;
        // A ball moving into the sling has that speed reversed and scaled by 256/153, and u is
        // then drawn 3/4 of the way up to k. At the middle with the lowest random value, k is 96 *
        // 0x12000 * 2 = 14155776.
        if (u < 0) u = (-u * 256) / 153;
        const int64_t k = ((machine_rand() & 15) + 96) * (g + 8192) * 2;
        if (u < k) u += (k - u) * 3 / 4;
        b.vy = clamp32((cos_h * u - sin_h * r) >> 24);
        const int64_t m = (sin_h * u + cos_h * r) >> 24;
        b.vx = clamp32(right ? -m : m);
    }
}

void magnet_lock_capture() {
    // Works only with the arm up (position 0) and empty. dx and dy are in 1/64 px from (30, 307)
    // px, so (dx² + dy²) / 64 < 3136 takes a ball rolling on level 3 within 448 / 64 = 7 px onto
    // the arm.
    if (mechanisms.arm_position != 0 || ball_find_in_state(BALL_ON_MAGNET_ARM) >= 0) return;
    for (int32_t n = 0; n < BALL_COUNT; ++n) {
        BALL_STATE& b = balls[n];
        if (!rolling_on_level(b, 3)) continue;
        const int64_t dx = b.x / 1024 - 30 * 64, dy = b.y / 1024 - 307 * 64;
        if ((dx * dx + dy * dy) / 64 < 3136) {
            ball_set_state(n, BALL_ON_MAGNET_ARM);
            b.ticks_in_state = 0;
        }
    }
}

void magnet_lock_release() {
    const int32_t n = ball_find_in_state(BALL_ON_MAGNET_ARM);
    if (n < 0) return;
    BALL_STATE& b = balls[n];
    // With the arm all the way down, the ball goes into lock tube 3; all the way up, it rolls off
    // onto level 3. While the arm is between, the ball stays on it, and only a later call moves
    // it.
    if (mechanisms.arm_position == 0x8000) {
        ball_set_state(n, BALL_LOCK_TUBE_3);
        b.x = 0xA86C6;
        b.y = 0xE331C8;
    } else if (mechanisms.arm_position == 0) {
        ball_set_state(n, BALL_ON_PLAYFIELD);
        b.level = 3;
    } else {
        return;  // the arm is moving
    }
    b.ticks_in_state = 0;
    b.vx = b.vy = b.vz = 0;
    b.lifted = 1;
}
