/*
 * Simulates the three flippers and the cabinet nudge with its tilt bob, one physics tick at a
 * time. All state lives in machine_world and is reached through the three references below. Each
 * tick, flippers_drive turns coil and spring forces into a flipper's angular velocity and a
 * contact stiffness, and clears impulse. flipper_ball_collide then adds each ball's reaction to
 * impulse, and flippers_integrate applies it, moves the bat and the rubber, and clamps them at the
 * stops, so drive must come before contacts and contacts before integrate. flipper_ball_resting
 * carries the upper flipper's "ball lying on its back" flag from the contact test into integration
 * and, through drive, into the next tick.
 */
#include "game/machine/flippers_nudge.h"

#include <algorithm>
#include <cmath>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"

// Aliases into machine_world, so resetting machine_world also resets the flippers and nudge.
FLIPPER_STATE (&flippers)[FLIPPER_COUNT] = machine_world.flippers.flippers;
uint8_t& flipper_ball_resting = machine_world.flippers.ball_resting;
NUDGE_STATE& nudge_state = machine_world.nudge;

// One row per flipper index: pivot offset (1/256 px), rest and stroke in degrees, direction; the
// first two rows mirror each other in x.
const FLIPPER_SETUP flipper_setups[FLIPPER_COUNT] = {
    {-11628, -51825, 235, 55, -1},
    {11628, -51825, 235, 55, 1},
    {32683, 6141, 205, 55, 1},
};

namespace {

constexpr int32_t PX_256 = 256;  // one pixel in flipper units
constexpr int32_t BALL_RADIUS_256 = 7 * PX_256;
constexpr int32_t BALL_DEEP_256 = 1664;  // 6.5 px
constexpr int32_t PIVOT_RADIUS = 1465;
constexpr int32_t TIP_RADIUS = 799;
// Pivot end to tip end; the tip circle's centre sits FLIPPER_LENGTH - PIVOT_RADIUS - TIP_RADIUS =
// 8392 from the pivot.
constexpr int32_t FLIPPER_LENGTH = 10656;
constexpr int32_t TABLE_CENTRE_X = 153 * PX_256;
constexpr int32_t TABLE_CENTRE_Y = 307 * PX_256;
constexpr int32_t TURN = 0x1000000;
constexpr int32_t STROKE_FULL = 0x10000;
constexpr int64_t TWO_PI_28 = 0x6487ED51;  // 2 pi x 2^28

// Table offset limits in 16.16 px: 8 px forward, 4 px to each side.
constexpr int32_t NUDGE_FORWARD_LIMIT = 0x80000;
constexpr int32_t NUDGE_SIDE_LIMIT = 0x40000;
// Cheap pre-check: while both |bob_x| and |bob_y| are within the box, bob_x/65536 stays under
// about 586 on each axis. That is under 829 from the centre, inside the ring radius of 1171 whose
// square is BOB_RING_SQ.
constexpr int32_t BOB_BOX = 38400000;
constexpr int64_t BOB_RING_SQ = 1371241;
// Ticks bob_contact stays non-zero after the bob strikes the ring; nudge_step counts it down by
// one.
constexpr int32_t BOB_CONTACT_TICKS = 10;

// The bat is a pivot circle and a tip circle joined by two straight edges; every contact falls in
// one of these.
enum REGION : int32_t { REGION_TIP, REGION_PIVOT, REGION_EDGE };

// The rubber's stiffening toward the pivot: 257 entries, given as runs.
int32_t bend_table(int32_t i) {
    struct RUN {
        int32_t last;
        int32_t value;
    };
    static const RUN runs[] = {{0, 0},     {1, 245},   {2, 246},   {4, 247},   {7, 248},   {12, 249}, {20, 250},
                               {34, 251},  {56, 252},  {93, 253},  {155, 254}, {255, 255}, {256, 256}};
    // Returns the value of the first run whose last index is at least i. Examples: i = 0 gives 0,
    // i = 3 gives 247, i = 100 gives 254, and anything above 256 gives 256.
    for (const RUN& run : runs)
        if (i <= run.last) return run.value;
    return 256;
}

int64_t abs64(int64_t v) { return v < 0 ? -v : v; }

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Degrees to 8.24 turns through a 16.16 float: 90 degrees gives 16384.0, times 256 is 0x400000, a
// quarter turn.
int32_t rest_angle_of(int32_t degrees) {
    const float turn = static_cast<float>(static_cast<double>(degrees) * 65536.0 / 360.0);
    return static_cast<int32_t>(turn * 256.0f);
}

// Ball against bat exchange along the normal: the bat's new speed (exS) and the ball's (exB).
int64_t exchange_e(int64_t b, int64_t d, int64_t e) { return ((d - b) * e) >> 16; }
// a and c weigh bat and ball, b and d are their speeds, e is 16.16 restitution. If d >= b the ball
// already leaves at least as fast as the surface, so nothing changes. Otherwise momentum a·b + c·d
// is kept. Example a = c = 1, b = 0, d = -100, e = 0x10000: the bat takes -100 and the ball 0.
int64_t exchange_bat(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e) {
    if (d >= b) return b;
    return (a * b + c * d + c * exchange_e(b, d, e)) / (a + c);
}
// The ball's half of the same exchange. With a = c = 1, b = 0, d = -100 and e = 0x9999, exchange_e
// gives -60, so the ball leaves at 30.
int64_t exchange_ball(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e) {
    if (d >= b) return d;
    return (c * d - a * exchange_e(b, d, e) + a * b) / (a + c);
}

int32_t sin_of(int32_t angle) { return trig_sin(angle); }
int32_t cos_of(int32_t angle) { return trig_cos(angle); }

// The single-precision damped spring that brings the table back.
int32_t nudge_spring(int32_t velocity, int32_t offset) {
    // Each tick the velocity is pulled toward zero offset by 0.001 of the offset, truncated, then
    // kept at 98.5%. Example v = 0, offset = 0x40000: -262.144 truncates to -262, times 0.985
    // gives -258.
    const float pulled = static_cast<float>(velocity) - static_cast<float>(offset) * 0.001f;
    const float damped = static_cast<float>(static_cast<int32_t>(pulled)) * 0.985f;
    return static_cast<int32_t>(damped);
}

// Truncates toward zero: strength 0.5 and scale 2048 give 1024.
int32_t strength_step(float strength, float scale) { return static_cast<int32_t>(strength * scale); }

}  // namespace

void flipper_setup(FLIPPER_STATE& f, const FLIPPER_SETUP& setup) {
    const float pivot_r = static_cast<float>(PIVOT_RADIUS);
    const float tip_r = static_cast<float>(TIP_RADIUS);
    const int32_t tip_offset = FLIPPER_LENGTH - PIVOT_RADIUS - TIP_RADIUS;
    const float l = static_cast<float>(tip_offset);
    // Distance from the tip centre to the point where the two edge tangents meet. r/q is the sine
    // of the taper half-angle, which is also (PIVOT_RADIUS - TIP_RADIUS)/l.
    const float q = l / (pivot_r / tip_r - 1.0f);
    const int32_t alpha = trig_asin(static_cast<int32_t>(tip_r / q * 16777216.0f));
    const float alpha_rad = static_cast<float>(alpha) * 2.0f * 3.14159265359f / 65536.0f;
    const float cos_alpha = std::cos(alpha_rad);
    // Works out to the cotangent of the taper angle, since sin alpha = (pivot_r - tip_r)/l.
    const float a = l / (pivot_r / cos_alpha - tip_r / cos_alpha);
    // The taper angle in 8.24 turns, used for the edge normals.
    const int32_t d = static_cast<int32_t>(alpha_rad / 6.28318530718f * 16777216.0f);

    f.pivot_x = TABLE_CENTRE_X + setup.pivot_offset_x;
    f.pivot_y = TABLE_CENTRE_Y + setup.pivot_offset_y;
    f.rest_angle = rest_angle_of(setup.rest_degrees);
    f.up_angle = rest_angle_of(setup.rest_degrees + setup.stroke_degrees);
    // The bat may sag 2.5 degrees below rest before the lower stop.
    f.low_stop = f.rest_angle - FLIPPER_ANGLE_2_5_DEGREES;
    f.pivot_radius = PIVOT_RADIUS;
    f.tip_radius = TIP_RADIUS;
    // A ball of radius 7 px touches a circle when its centre is within radius + 7 px. The "deep"
    // radii use 6.5 px, so deep means more than half a pixel of overlap.
    const int32_t pivot_hit = PIVOT_RADIUS + BALL_RADIUS_256;
    const int32_t tip_hit = TIP_RADIUS + BALL_RADIUS_256;
    f.pivot_radius_hit_sq = pivot_hit * pivot_hit;
    f.tip_radius_hit_sq = tip_hit * tip_hit;
    f.pivot_radius_deep_sq = (PIVOT_RADIUS + BALL_DEEP_256) * (PIVOT_RADIUS + BALL_DEEP_256);
    f.tip_radius_deep_sq = (TIP_RADIUS + BALL_DEEP_256) * (TIP_RADIUS + BALL_DEEP_256);
    // Pivot to the far end of the tip, plus the ball's radius: no ball centre outside this square
    // around the pivot can touch.
    const int32_t reach = FLIPPER_LENGTH - PIVOT_RADIUS + BALL_RADIUS_256;
    f.box_min_x = f.pivot_x - reach;
    f.box_max_x = f.pivot_x + reach;
    f.box_min_y = f.pivot_y - reach;
    f.box_max_y = f.pivot_y + reach;
    f.along_max = reach;
    f.along_min = -pivot_hit;
    f.across_max = pivot_hit;
    f.across_min = -pivot_hit;
    // The along-bat coordinate where the grown pivot circle meets the grown edge (radius times the
    // sine of the taper). Past tip_tangent, the tip circle takes over.
    f.pivot_tangent = static_cast<int32_t>(static_cast<float>(pivot_hit) * tip_r / q);
    f.tip_tangent = static_cast<int32_t>(static_cast<float>(tip_hit) * tip_r / q + l);
    f.tip_offset = tip_offset;
    f.edge_slope = static_cast<int32_t>(a * 256.0f);
    f.edge_hit = static_cast<int32_t>(static_cast<float>(pivot_hit) * a);
    f.edge_deep = static_cast<int32_t>(static_cast<float>(PIVOT_RADIUS + BALL_DEEP_256) * a);
    f.direction = setup.direction;
    // Normals of the two edges: the taper angle offset by a half turn on one side and mirrored on
    // the other.
    f.edge_normal_plus = d + 0x800000;
    f.edge_normal_minus = TURN - d;
    // Ball-centre to contact-point offset along an edge's normal, split into along and across
    // components.
    f.edge_offset_along = static_cast<int32_t>(std::sin(alpha_rad) * static_cast<float>(BALL_RADIUS_256));
    f.edge_offset_across = static_cast<int32_t>(cos_alpha * static_cast<float>(BALL_RADIUS_256));
}

void flippers_init() {
    for (int32_t n = 0; n < FLIPPER_COUNT; ++n) {
        FLIPPER_STATE& f = flippers[n];
        // Zeroes all dynamic state before the geometry is filled, so a reinit also drops
        // velocities, forces and rubber deflection.
        f = FLIPPER_STATE{};
        flipper_setup(f, flipper_setups[n]);
        f.angle = f.rest_angle;
        // Same baseline that flippers_drive restores each tick.
        f.stop_stiffness = 1;
    }
    flipper_ball_resting = 0;
}

int32_t flipper_coil_force(int32_t flipper, int32_t f) {
    FLIPPER_STATE& fl = flippers[flipper];
    f = std::clamp(f, 0, STROKE_FULL);
    // Maps f in 0..0x10000 to s in 0..16384: (f + 2)/4, so f = 0x10000 gives 16384.
    const int64_t s = (static_cast<int64_t>(f + 2) * 16384) / 65536;
    int64_t h = 0;
    // With hold on, hold force rises from 512 at s = 0 to 4634 at s = 16384. With power off and s
    // < 13852, up to 192 more is added.
    if (fl.hold_on) {
        int64_t h1 = (0xA00000A - 9728 * s) / 20 + s * ((4608 * s + 8192) / 16384);
        if (!fl.power_on && s < 13852) h1 += ((0x302000 - 192 * s) / 16384) * (16384 - s);
        h = (h1 + 8192) / 16384;
    }
    int64_t p = 0;
    if (fl.power_on) {
        // Power force falls with stroke: 6400 at rest, 240 at full stroke.
        const int64_t p1 = ((0x1902000 - 1600 * s) / 16384) * (16384 - s) + (0x5DC0000A - 91200 * s) / 20;
        p = (p1 + 8192) / 16384;
    }
    // After switch-off, each force decays from its previous value by a stroke-dependent factor. At
    // full stroke t = 16384, keeping hold ×15401/16384 (about 0.94) and power ×15892/16384 (about
    // 0.97). At rest t = 4096 keeps about 0.235 and 0.2425.
    const int64_t t = (3 * s + 16384) / 4;
    if (!fl.hold_on) h = (std::min<int64_t>((15401 * t + 8192) / 16384, 16368) * fl.hold_force + 8192) / 16384;
    if (!fl.power_on) p = (std::min<int64_t>((15892 * t + 8192) / 16384, 16368) * fl.power_force + 8192) / 16384;
    // Stored so the next call can decay them, and stroke feeds the end-of-stroke switch.
    fl.power_force = static_cast<int32_t>(p);
    fl.hold_force = static_cast<int32_t>(h);
    fl.stroke = f;
    return static_cast<int32_t>(p + h);
}

void flippers_drive() {
    for (int32_t n = 0; n < FLIPPER_COUNT; ++n) {
        FLIPPER_STATE& fl = flippers[n];
        fl.stop_stiffness = 1;
        fl.held_top = 0;
        fl.pressed_low = 0;
        const int64_t span = static_cast<int64_t>(fl.up_angle) - fl.rest_angle;
        int32_t f = 0;
        // f is the bat's position as a fraction of its stroke. Below rest it is the distance under
        // rest on the same scale, so it stays non-negative there.
        if (fl.angle <= fl.rest_angle) f = static_cast<int32_t>(((static_cast<int64_t>(fl.rest_angle) - fl.angle) * 65536) / span);
        else if (fl.angle >= fl.up_angle) f = STROKE_FULL;
        else f = static_cast<int32_t>(((static_cast<int64_t>(fl.angle) - fl.rest_angle) * 65536) / span);
        const int32_t force = flipper_coil_force(n, f);
        // Return spring: 512 at rest rising to 1536 at full stroke.
        const int32_t g = std::max(f, 0) * 1024 / 65536 + 512;
        // Rubber restoring rate: deflection/1000 while under 2.5 degrees, deflection/50 beyond, so
        // a large bend springs back quickly.
        int32_t j = fl.deflection < FLIPPER_ANGLE_2_5_DEGREES ? fl.deflection / 1000 : fl.deflection / 50;
        const bool winding = fl.power_on || fl.hold_on;
        int32_t change = 0;
        int32_t e = force;
        // At the top stop: a live winding locks the bat stiffly. A bent rubber springs back at a
        // rate of at least 2330. An idle bat may only be pulled down.
        if (fl.angle >= fl.up_angle) {
            if (winding) {
                fl.stop_stiffness = 3000;
                fl.held_top = 1;
            } else if (fl.deflection > 0) {
                j = std::max(j, 2330);
            } else {
                change = std::min(force - g, 0);
            }
        } else if (fl.angle <= fl.rest_angle) {
            // Pressing below rest pushes back by up to 1024 over the first 2.5 degrees; beyond
            // that the push is capped and the stop turns stiff.
            int32_t d = fl.rest_angle - fl.angle;
            if (d >= FLIPPER_ANGLE_2_5_DEGREES) {
                d = FLIPPER_ANGLE_2_5_DEGREES;
                fl.stop_stiffness = 1500;
            }
            fl.pressed_low = 1;
            e = force + 512 + static_cast<int32_t>(static_cast<int64_t>(d) * 512 / FLIPPER_ANGLE_2_5_DEGREES);
            change = e - g;
        } else {
            change = force - g;
        }
        fl.deflection_velocity -= j;
        fl.angular_velocity += change;
        fl.impulse = 0;
        // The forces this tick's contacts will treat as the bat's weight on each side, never below
        // 1. The driven side is halved while the rubber is bent.
        int64_t drive = abs64(e) * 30;
        if (fl.deflection != 0) drive /= 2;
        const int64_t spring = fl.angle < fl.up_angle ? abs64(g) * 30 : abs64(j) * 30 / 2;
        fl.drive_force = static_cast<int32_t>(std::max<int64_t>(drive, 1));
        fl.spring_force = static_cast<int32_t>(std::max<int64_t>(spring, 1));
        if (fl.deflection != 0) {
            fl.stop_stiffness = 1;
            fl.held_top = 0;
            fl.pressed_low = 0;
        }
        // Left flippers measure their angle the other way, so world angle and velocity are
        // mirrored.
        if (fl.direction > 0) {
            fl.world_angle = fl.angle + fl.deflection;
            fl.world_angular_velocity = fl.angular_velocity + fl.deflection_velocity;
        } else {
            fl.world_angle = TURN - fl.deflection - fl.angle;
            fl.world_angular_velocity = -(fl.angular_velocity + fl.deflection_velocity);
        }
        // Hands the previous tick's flag to this tick's contacts and clears it, so only a ball
        // still lying on the bat this tick sets it again.
        if (n == FLIPPER_UPPER_RIGHT) {
            fl.ball_rested = flipper_ball_resting;
            flipper_ball_resting = 0;
        }
    }
}

void flippers_ball_contacts() {
    for (int32_t k = 0; k < active_balls.count; ++k) {
        const int32_t n = active_balls.list[k];
        BALL_STATE& b = balls[n];
        // Only balls on the playfield level meet flippers; friction and under_flipper are
        // recomputed here each tick.
        if (b.level != 0) continue;
        b.friction = 0;
        b.under_flipper = 0;
        int32_t flipper = FLIPPER_LOWER_LEFT;
        // Each ball is tested against one flipper: left of the 153 px centre line the lower left;
        // to the right, by whether y is above 200 px.
        if (b.x >= 153 * FIXED_ONE) flipper = b.y < 200 * FIXED_ONE ? FLIPPER_LOWER_RIGHT : FLIPPER_UPPER_RIGHT;
        flipper_ball_collide(n, flipper);
    }
}

void flipper_ball_collide(int32_t ball, int32_t flipper) {
    BALL_STATE& b = balls[ball];
    FLIPPER_STATE& fl = flippers[flipper];

    // 1. The ball's centre in 1/256 px, and the bat's open box around its pivot.
    const int32_t bx = b.x / 256, by = b.y / 256;
    // Strict comparisons: a centre exactly on the box edge is out.
    if (bx <= fl.box_min_x || bx >= fl.box_max_x || by <= fl.box_min_y || by >= fl.box_max_y) return;

    // 2. Into the bat's own frame: u along it toward the tip, v across.
    int32_t s1 = 0, c1 = 0;
    // Rotates by the world angle less a quarter turn so u runs from the pivot toward the tip.
    // Coordinates are scaled by 65536 before the 2^24-scaled sine and cosine, then scaled back.
    trig_sincos((fl.world_angle - 0x400000) >> 8, s1, c1);
    const int64_t rx = static_cast<int64_t>(bx - fl.pivot_x) * 65536;
    const int64_t ry = static_cast<int64_t>(by - fl.pivot_y) * 65536;
    const int64_t u = ((rx * c1 - ry * s1) >> 24) / 65536;
    const int64_t v = ((rx * s1 + ry * c1) >> 24) / 65536;

    // 3.-4.
    if ((v < 0 && fl.direction > 0) || (v > 0 && fl.direction < 0)) b.under_flipper = 1;
    // under_flipper is set from the side alone, before the bounds test, so it holds even without
    // contact.
    if (!(fl.across_min < v && v < fl.across_max && fl.along_min < u && u < fl.along_max)) return;

    // 5. Region, contact point and local normal.
    REGION region = REGION_EDGE;
    int64_t cu = 0, cv = 0;
    int64_t normal = 0;
    int64_t m = 0;
    bool deep = false;
    bool driven = false;
    // The tangent points split the bat: beyond tip_tangent the tip circle, before pivot_tangent
    // the pivot circle, between them the edges.
    if (u > fl.tip_tangent) {
        region = REGION_TIP;
        const int64_t du = u - fl.tip_offset;
        const int64_t q = du * du + v * v;
        if (q >= fl.tip_radius_hit_sq) return;
        const int32_t a = trig_atan2(static_cast<int32_t>(du), static_cast<int32_t>(v));
        deep = q < fl.tip_radius_deep_sq;
        cu = ((static_cast<int64_t>(sin_of(a)) * fl.tip_radius) >> 24) + fl.tip_offset;
        cv = (static_cast<int64_t>(cos_of(a)) * fl.tip_radius) >> 24;
        // The contact angle turned by half a turn and widened to 8.24, then wrapped. On each side
        // the normal is then bounded by that side's edge normal.
        normal = (static_cast<int64_t>(a - 0x8000) * 256) & 0xFFFFFF;
        if (cv > 0) normal = std::max<int64_t>(normal, fl.edge_normal_plus);
        if (cv < 0) normal = std::min<int64_t>(normal, fl.edge_normal_minus);
        // The driven side is the one the bat swings into; it weighs drive_force, the other side
        // spring_force.
        driven = (cv >= 0 && fl.direction < 0) || (cv < 0 && fl.direction >= 0);
        if (driven) {
            m = fl.drive_force;
            if (fl.deflection != 0) m = m * 256 / 960;
        } else {
            m = fl.spring_force;
        }
    } else if (u < fl.pivot_tangent) {
        // The pivot region leaves m at 0 and driven false, so step 10 sees only the base weight
        // 960 there.
        region = REGION_PIVOT;
        const int64_t q = u * u + v * v;
        if (q >= fl.pivot_radius_hit_sq) return;
        const int32_t a = trig_atan2(static_cast<int32_t>(u), static_cast<int32_t>(v));
        deep = q < fl.pivot_radius_deep_sq;
        cu = (static_cast<int64_t>(sin_of(a)) * fl.pivot_radius) >> 24;
        cv = (static_cast<int64_t>(cos_of(a)) * fl.pivot_radius) >> 24;
        normal = static_cast<int64_t>(a + 0x8000) * 256;
    } else {
        // Each edge is tested as u plus or minus edge_slope·v/256 against edge_hit; v's sign picks
        // the edge.
        const int64_t w = static_cast<int64_t>(fl.edge_slope) * v / 256;
        int64_t gap = 0;
        if (v < 0) {
            gap = u - w;
            if (gap >= fl.edge_hit) return;
            normal = fl.edge_normal_minus;
            cu = u - fl.edge_offset_along;
            cv = v + fl.edge_offset_across;
            driven = fl.direction >= 0;
        } else {
            gap = u + w;
            if (gap >= fl.edge_hit) return;
            normal = fl.edge_normal_plus;
            cu = u - fl.edge_offset_along;
            cv = v - fl.edge_offset_across;
            driven = fl.direction < 0;
        }
        deep = gap < fl.edge_deep;
        m = driven ? fl.drive_force : fl.spring_force;
        if (driven && fl.deflection != 0) {
            // Near the pivot, a bent rubber stiffens. Within the first 3/4 of tip_offset, i runs
            // from 0 at k to 256 at the pivot.
            const int64_t k = static_cast<int64_t>(fl.tip_offset) * 6144 / 8192;
            if (u < k) {
                const int64_t i = std::clamp<int64_t>(((k - u) * 256) / k, 0, 256);
                const int64_t t = bend_table(static_cast<int32_t>(i));
                // The divisor runs from 960 at t = 0 to 256 at t = 256, so the weight goes from
                // m·256/960 up to the full m near the pivot.
                m = (m * 256) / (960 - t * 704 / 256);
                // The bend also tilts the normal. At t = 256 and full deflection r is -3003,
                // turned by r·256 in 8.24 units.
                const int64_t r = (((t * -768955 / 256) / 256) * fl.deflection) / FLIPPER_DEFLECTION_MAX;
                if (v < 0) normal = (normal - r * 256) & 0xFFFFFF;
                else normal = (normal + r * 256) & 0xFFFFFF;
            } else {
                m = (m * 256) / 960;
            }
        }
    }

    // 6. While the table moves, the contact is judged in its frame.
    int32_t carry_x = 0, carry_y = 0;
    // Half the table's velocity is added before the test and taken off in step 14, so a moving
    // table strikes the ball.
    if (nudge_state.running == 1) {
        carry_x = nudge_state.side_velocity * 256 / 2;
        carry_y = -(nudge_state.forward_velocity * 256 / 2);
        b.vx += carry_x;
        b.vy += carry_y;
    }

    // 7. The ball's speed along the world normal and along the surface (velocity / 16).
    int32_t sn = 0, cn = 0;
    trig_sincos(static_cast<int32_t>((static_cast<int64_t>(fl.world_angle) + 0x400000 + normal) >> 8), sn, cn);
    const int64_t big_u = static_cast<int64_t>(b.vx / 256) * 4096;
    const int64_t big_v = static_cast<int64_t>(b.vy / 256) * 4096;
    // dn is the ball's speed along the normal, jt along the surface.
    int64_t dn = (sn * big_u + cn * big_v) >> 24;
    int64_t jt = (cn * big_u - sn * big_v) >> 24;

    // 8. The lever from the pivot to the contact, and the bat surface's speed along the normal.
    const int32_t fa = trig_atan2(static_cast<int32_t>(cu), static_cast<int32_t>(cv));
    const int64_t sf = sin_of(fa), cf = cos_of(fa);
    int64_t lever = 0;
    // Divides by whichever of sine and cosine is larger in size, so a near-zero term never becomes
    // the divisor; lever is the pivot-to-contact distance scaled by 2^17.
    if (abs64(cf) < abs64(sf)) lever = (cu * (int64_t{1} << 41)) / sf;
    else lever = (cv * (int64_t{1} << 41)) / cf;
    // Angular velocity from 8.24 turns per tick to radians, then the surface speed at the lever,
    // projected onto the normal.
    const int64_t w = (static_cast<int64_t>(fl.world_angular_velocity) * TWO_PI_28) >> 24;
    const int64_t vs = (-lever * w) >> 25;
    int32_t sm = 0, cm = 0;
    trig_sincos(static_cast<int32_t>((normal - 0x800000) >> 8), sm, cm);
    const int64_t bat = (sm * ((vs * -cf) >> 24) + cm * ((vs * sf) >> 24)) >> 24;

    // 9. They meet only when the ball's normal speed is below the surface's. Otherwise dn and jt
    // pass straight to step 14 and the ball just loses the carry it gained.
    if (dn < bat) {
        // 10. The bat's effective mass at the contact.
        int32_t p = 0, pc = 0;
        trig_sincos(static_cast<int32_t>((normal >> 8) - fa - 0x4000), p, pc);
        // The bat's weight at the contact grows as the normal's arm about the pivot (pc·lever)
        // shrinks, by its inverse square. q is forced to 1 so a contact in line with the pivot
        // does not divide by zero.
        const int64_t r = ((m * 32 * abs64(pc)) >> 24) + 960;
        int64_t q = ((pc * lever) >> 24) / 32768;
        if (q == 0) q = 1;
        int64_t stiffness = (r * (int64_t{1} << 20)) / (q * q);
        const bool driven_held = driven && fl.held_top;
        // Only the driven edge of a bat held at the top skips the stop's floor; the result is then
        // bounded to 1..480000.
        if (!driven_held || region != REGION_EDGE) stiffness = std::max<int64_t>(stiffness, int64_t{fl.stop_stiffness} * 32);
        stiffness = std::clamp<int64_t>(stiffness, 1, 480000);
        b.friction = driven_held ? 655 : 1638;
        const int64_t d0 = dn;
        const int64_t spin_before = b.spin;

        // 11. The exchange of momentum between ball and bat.
        int64_t bat_after = 0;
        // A ball lying on the upper bat's back last tick: the bat is never pushed backwards, and a
        // ball moving into it leaves at 153/256 of its speed.
        if (driven && flipper == FLIPPER_UPPER_RIGHT && fl.ball_rested) {
            bat_after = exchange_bat(16 * stiffness, bat, 3200, dn, 0x9999);
            if (dn < 0) dn = std::max<int64_t>(0, -(dn / 256) * 153);
            bat_after = std::max<int64_t>(bat_after, 0);
        } else if (driven && fl.pressed_low) {
            // Against a bat pressed on its lower stop or held at its top, the ball is weighed
            // against 1500 or 3000 rather than the stiffness.
            bat_after = exchange_bat(16 * stiffness, bat, 3200, dn, 0x9999);
            dn = exchange_ball(1500, bat, 100, dn, 0x9999);
        } else if (driven && fl.held_top) {
            bat_after = exchange_bat(16 * stiffness, bat, 3200, dn, 0x9999);
            dn = exchange_ball(3000, bat, 100, dn, 0x9999);
        } else {
            // Only the pivot circle bounces (0x9999, about 0.6); tip and edges absorb the normal
            // speed.
            const int64_t restitution = region == REGION_PIVOT ? 0x9999 : 0;
            if (region == REGION_TIP) b.friction = 0;
            // Edge friction grows with impact speed: (bat - dn)/4096, capped at 4096, scaled so
            // the cap gives 0xC000.
            if (region == REGION_EDGE)
                b.friction = static_cast<int32_t>(
                    std::max<int64_t>(b.friction, std::min<int64_t>((bat - dn) / 4096, 4096) * 0xC000 / 4096));
            // Upper bat only, ball touching something else, on its undriven side. Unless the
            // overlap is deep, the ball stops against the bat and may only slide forward.
            if (flipper == FLIPPER_UPPER_RIGHT && b.contact != 0 && !driven && region != REGION_PIVOT) {
                // A ball lying between a wall and the back of the upper bat holds the bat.
                flipper_ball_resting = 1;
                bat_after = 0;
                if (!deep) {
                    b.spin = 0;
                    dn = 0;
                    jt = std::max<int64_t>(jt, 0);
                }
            } else {
                bat_after = exchange_bat(stiffness, bat, 3200, dn, restitution);
                dn = exchange_ball(stiffness, bat, 3200, dn, restitution);
            }
        }

        // 12. Spin, and the hop of a ball struck hard from below.
        const int64_t x_spin = (spin_before * 1792) >> 24;
        // Spin friction works on 1/16 of these speeds, hence the divisions and the ×16.
        jt = -(int64_t{ball_spin_friction(ball, 0xA8F5, clamp32((dn - d0) / 16), clamp32(-(jt / 16)))} * 16);
        bool hopped = false;
        // A ball whose normal speed changes sign may hop. Height comes from the square root of the
        // impact and surface speeds (each over 2^20), less what its spin takes. A hop needs z -
        // spin_sq above 8, so vz exceeds 0x80000.
        if (((d0 < 0 && dn > 0) || (d0 > 0 && dn < 0)) && b.lifted == 0) {
            const double product = std::fabs(static_cast<double>(d0 / (int64_t{1} << 20)) *
                                             static_cast<double>(bat / (int64_t{1} << 20)));
            const int64_t z = static_cast<int64_t>(std::sqrt(product));
            const int64_t spin_sq = x_spin * x_spin * 256;
            if (spin_sq < z && (z - spin_sq) * 65536 > 0x80000) {
                b.vz = clamp32((z - spin_sq) * 65536);
                b.lifted = 1;
                hopped = true;
            }
        }
        // Hit sound only without a hop; loudness from the relative impact speed.
        if (!hopped)
            sound_ball_event(ball, 9, clamp32((abs64(d0 - bat) / 4096) * 255 / 98304),
                             static_cast<int32_t>((int64_t{pc} * 255) >> 24));

        // 13. A dead bat gives way at its tip, and the bat takes the reaction.
        if (!fl.power_on && !fl.hold_on && region == REGION_TIP)
            dn += ((((bat - bat_after) * p) >> 24) * p) >> 24;
        if (lever != 0) {
            // Sound form of the reaction: 128-bit intermediates, saturated (a contact near the
            // pivot centre gives a tiny lever).
            const __int128 push = static_cast<__int128>(((bat - bat_after) * pc) >> 24) * (int64_t{1} << 25);
            // Linear push over the lever is an angular change, converted from radians back to 8.24
            // turns per tick.
            const __int128 reaction = (push / lever) * (int64_t{1} << 24) / TWO_PI_28;
            const __int128 total = static_cast<__int128>(fl.impulse) + reaction;
            fl.impulse = static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : total < INT32_MIN ? INT32_MIN : total);
        }
    }

    // 14. Back to the playfield's frame.
    b.vx = clamp32(((dn * sn + jt * cn) >> 24) / 16);
    b.vy = clamp32(((dn * cn - jt * sn) >> 24) / 16);
    // Rebuilt from dn and jt at 1/16 scale, then the table carry from step 6 is removed.
    b.vx -= carry_x;
    b.vy -= carry_y;
}

void flippers_integrate() {
    for (int32_t n = 0; n < FLIPPER_COUNT; ++n) {
        FLIPPER_STATE& fl = flippers[n];
        // Contacts add impulse in the world sense; left flippers turn it to their own sense.
        if (fl.direction < 0) fl.impulse = -fl.impulse;
        // Heavier damping (90%) near either stop than in mid-swing (99%).
        const int32_t damping =
            (fl.angle >= fl.up_angle - FLIPPER_ANGLE_2_5_DEGREES || fl.angle <= fl.rest_angle) ? 90 : 99;
        // At the top with a straight rubber, a push down smaller than 2560 is dropped, so light
        // touches do not knock a held bat loose.
        if (fl.angle >= fl.up_angle && fl.impulse > -2560 && fl.impulse < 0 && fl.deflection == 0) fl.impulse = 0;
        // While the rubber is bent, the blow goes into it instead of the bat.
        if (fl.deflection > 0) fl.deflection_velocity = clamp32(int64_t{fl.deflection_velocity} + fl.impulse);
        else fl.angular_velocity = clamp32(int64_t{fl.angular_velocity} + fl.impulse);
        const int64_t deflection = int64_t{fl.deflection} + fl.deflection_velocity;
        // At full bend, outward rubber motion reverses; at zero, it stops dead.
        if (deflection >= FLIPPER_DEFLECTION_MAX) {
            fl.deflection = FLIPPER_DEFLECTION_MAX;
            if (fl.deflection_velocity > 0) fl.deflection_velocity = -fl.deflection_velocity;
        } else if (deflection <= 0) {
            fl.deflection = 0;
            fl.deflection_velocity = 0;
        } else {
            fl.deflection = static_cast<int32_t>(deflection);
        }
        // A ball lying on the upper bat's back keeps an unpowered bat from falling.
        if (n == FLIPPER_UPPER_RIGHT && flipper_ball_resting && !fl.power_on && !fl.hold_on && fl.angular_velocity < 0)
            fl.angular_velocity = 0;
        fl.angular_velocity = static_cast<int32_t>(int64_t{fl.angular_velocity} * damping / 100);
        fl.angle = clamp32(int64_t{fl.angle} + fl.angular_velocity);

        // Hitting the top stop pins the bat at up_angle. The overshoot and speed pass to the
        // rubber, whose bend then grows in later ticks.
        if (fl.angle >= fl.up_angle) {
            if (fl.angular_velocity > 0) {
                sound_flipper_event(n, 1, static_cast<int32_t>(int64_t{fl.angular_velocity} * 255 / 110000));
                // Strong hits pulse the rumble; the upper bat only does so on power without hold.
                if (fl.angular_velocity > 55000 && (n != FLIPPER_UPPER_RIGHT || (fl.power_on && !fl.hold_on)))
                    machine_rumble().pulse_right_motor();
                // The rubber takes the blow.
                fl.deflection_velocity = fl.angular_velocity;
                fl.deflection = fl.angle - fl.up_angle;
            }
            fl.angular_velocity = 0;
            fl.angle = fl.up_angle;
        }
        // Below the lower stop the bat is pinned there and bounces back at 3276/65536, about 5%,
        // of its speed.
        if (fl.angle <= fl.rest_angle && fl.angle <= fl.low_stop) {
            if (fl.angular_velocity < 0) {
                sound_flipper_event(n, 2, static_cast<int32_t>(int64_t{fl.angular_velocity} * 255 / 42000));
                fl.angular_velocity = static_cast<int32_t>(int64_t{fl.angular_velocity} * -3276 / 65536);
            }
            fl.angle = fl.low_stop;
        }
    }
}

void flipper_update_eos_switches() {
    static const int32_t eos[FLIPPER_COUNT] = {SWITCH_LL_FLIPPER_EOS, SWITCH_LR_FLIPPER_EOS, SWITCH_UR_FLIPPER_EOS};
    // Reads the stroke stored by the last flipper_coil_force call.
    for (int32_t n = 0; n < FLIPPER_COUNT; ++n) switch_levels[eos[n]] = flippers[n].stroke >= FLIPPER_EOS_STROKE ? 1 : 0;
}

int32_t flipper_display_position(int32_t flipper) {
    if (flipper < 0 || flipper >= FLIPPER_COUNT) return 0;
    const FLIPPER_STATE& fl = flippers[flipper];
    // Measured from low_stop, including rubber bend. At rest the bat is 116508 up, which gives 9.
    const int64_t travel =
        std::clamp<int64_t>(int64_t{fl.angle} + fl.deflection - fl.low_stop, 0, FLIPPER_DISPLAY_TRAVEL);
    return static_cast<int32_t>(travel * 255 / FLIPPER_DISPLAY_TRAVEL);
}

// Zeroes phases, offsets, the bob and running, then sets full strength.
void nudge_init() {
    nudge_state = NUDGE_STATE{};
    nudge_state.side_strength = 1.0f;
    nudge_state.forward_strength = 1.0f;
}

void nudge_step() {
    NUDGE_STATE& s = nudge_state;
    const int32_t pressed = cabinet_input.newly_pressed;
    const int32_t held = cabinet_input.current;

    // Forward.
    if (pressed & CABINET_NUDGE) {
        s.forward_push = 0;
        s.forward_phase = 1;
        // A new press restarts the push at strength×2048 in phase 1, even mid-spring.
        s.forward_velocity = strength_step(s.forward_strength, 2048.0f);
    }
    // Releasing during the push drops the velocity and starts the spring-back.
    if (!(held & CABINET_NUDGE) && s.forward_phase == 1) {
        s.forward_velocity = 0;
        s.forward_phase = 3;
    }
    switch (s.forward_phase) {
    case 0: s.forward_velocity = 0; break;
    case 1:
        // The push grows by strength×358 each tick and adds push/256 to the velocity. At strength
        // 1 the velocity goes 2049, 2051, 2055.
        s.forward_push = static_cast<int32_t>(s.forward_strength * 358.0f + static_cast<float>(s.forward_push));
        s.forward_velocity += s.forward_push / 256;
        break;
    case 3: s.forward_velocity = nudge_spring(s.forward_velocity, s.forward_offset); break;
    default: break;
    }
    s.forward_offset += s.forward_velocity;
    // Reaching 8 px ends the push; there is no backward limit, the spring brings it back.
    if (s.forward_offset >= NUDGE_FORWARD_LIMIT) {
        s.forward_offset = NUDGE_FORWARD_LIMIT;
        s.forward_velocity = 0;
        s.forward_phase = 3;
    }

    // Sideways; right wins over left.
    if (pressed & CABINET_NUDGE_LEFT) {
        s.side_push = 0;
        s.side_phase = 2;
        s.side_velocity = strength_step(s.side_strength, -2048.0f);
    }
    // Tested after the left press, so a right press in the same tick replaces it.
    if (pressed & CABINET_NUDGE_RIGHT) {
        s.side_push = 0;
        s.side_phase = 1;
        s.side_velocity = strength_step(s.side_strength, 2048.0f);
    }
    // Releasing the key of the current direction starts the spring-back.
    if ((!(held & CABINET_NUDGE_LEFT) && s.side_phase == 2) || (!(held & CABINET_NUDGE_RIGHT) && s.side_phase == 1)) {
        s.side_push = 0;
        s.side_velocity = 0;
        s.side_phase = 4;
    }
    switch (s.side_phase) {
    case 0: s.side_velocity = 0; break;
    case 1:
        s.side_push = static_cast<int32_t>(s.side_strength * 358.0f + static_cast<float>(s.side_push));
        s.side_velocity += s.side_push / 256;
        break;
    case 2:
        s.side_push = static_cast<int32_t>(static_cast<float>(s.side_push) - s.side_strength * 358.0f);
        s.side_velocity += s.side_push / 256;
        break;
    case 4: s.side_velocity = nudge_spring(s.side_velocity, s.side_offset); break;
    default: break;
    }
    s.side_offset += s.side_velocity;
    // Either side limit stops the table there and starts the spring-back.
    if (s.side_offset <= -NUDGE_SIDE_LIMIT || s.side_offset >= NUDGE_SIDE_LIMIT) {
        s.side_offset = s.side_offset < 0 ? -NUDGE_SIDE_LIMIT : NUDGE_SIDE_LIMIT;
        s.side_velocity = 0;
        s.side_phase = 4;
    }

    // The tilt bob swings with the table on a weak damped spring.
    s.bob_contact = std::max(0, s.bob_contact - 1);
    // The table's velocities displace the bob before its spring acts.
    int64_t bob_x = int64_t{s.bob_x} + int64_t{s.side_velocity} * 294;
    int64_t bob_y = int64_t{s.bob_y} + int64_t{s.forward_velocity} * 256;
    // Spring pull of about 0.00256 of the offset, then velocity kept at about 0.9995.
    int64_t bob_vx = ((s.bob_vx - ((bob_x * 0x29F100) >> 30)) * 0x3FF7CED9) >> 30;
    int64_t bob_vy = ((s.bob_vy - ((bob_y * 0x29F100) >> 30)) * 0x3FF7CED9) >> 30;
    bob_x += bob_vx / 256;
    bob_y += bob_vy / 256;
    s.bob_x = clamp32(bob_x);
    s.bob_y = clamp32(bob_y);
    s.bob_vx = clamp32(bob_vx);
    s.bob_vy = clamp32(bob_vy);
    if (abs64(s.bob_x) > BOB_BOX || abs64(s.bob_y) > BOB_BOX) {
        const int64_t rx = s.bob_x / 65536, ry = s.bob_y / 65536;
        // Striking the ring halves and reverses the bob's velocity and marks contact for
        // BOB_CONTACT_TICKS ticks.
        if (rx * rx + ry * ry > BOB_RING_SQ) {
            s.bob_contact = BOB_CONTACT_TICKS;
            s.bob_vx = -(s.bob_vx / 2);
            s.bob_vy = -(s.bob_vy / 2);
        }
    }
    // From the first nudge_step on, ball contacts include the table's motion.
    s.running = 1;
}

void nudge_set_strengths(float side, float forward) {
    // Analogue strengths are fractions of a full nudge; anything else from a device is refused.
    if (!std::isfinite(side) || !std::isfinite(forward) || side < 0.0f || side > 1.0f || forward < 0.0f ||
        forward > 1.0f) {
        machine_log("nudge: strengths %g, %g out of 0..1 refused", static_cast<double>(side),
                    static_cast<double>(forward));
        return;
    }
    // Both values are stored together; a refused pair leaves both earlier strengths in place.
    nudge_state.side_strength = side;
    nudge_state.forward_strength = forward;
}
