#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/machine_world.h"
#include "tests/game/machine/physics_test_support.h"

namespace {

using physics_test::PhysicsTest;
using physics_test::px;
using physics_test::px_per_tick;

TEST(Trigonometry, TablesAndLookupsFollowTheQuarterWave) {
    machine_power_up_reset();
    trig_tables_build();
    struct SINE_CASE {
        int32_t angle;
        int32_t sine;
    };
    const SINE_CASE sines[] = {
        {0, 0},        {0x4000, 0x1000000},  {0x8000, 0},          {0xC000, -0x1000000}, {0x10000, 0},
        {0x2000, 11863283},                  {0x6000, 11863283},   {0xA000, -11863283},  {0xE000, -11863283},
        {0x1000, 6420363},                   {-0x1000, -6420363},  {0x14000, 0x1000000},
    };
    for (const SINE_CASE& c : sines) EXPECT_EQ(trig_sin(c.angle), c.sine) << std::hex << c.angle;
    for (int32_t a = 0; a < 0x10000; a += 0x123) {
        EXPECT_EQ(trig_cos(a), trig_sin(a + 0x4000));
        int32_t s = 0, c = 0;
        trig_sincos(a, s, c);
        EXPECT_EQ(s, trig_sin(a));
        EXPECT_EQ(c, trig_cos(a));
        EXPECT_NEAR(trig_sin(a) / 16777216.0, std::sin(a * 3.14159265358979 / 32768.0), 1e-7);
    }

    struct ATAN_CASE {
        int32_t s, c;
        int32_t angle;
    };
    const ATAN_CASE atans[] = {
        {0, 0, 0x2000},  {1, 0, 0x4000},     {0, -1, 0x8000},     {0, 1, 0},          {-1, 0, 0xC000},
        {5, 5, 0x2000},  {-5, -5, 0xA000},   {5, -5, 0x6000},     {-5, 5, 0xE000},    {1000, 1732, 0x1556},
        {1732, 1000, 0x2AAA},                {INT32_MAX, 1, 0x4000}, {1, INT32_MAX, 0}, {-INT32_MAX, -INT32_MAX, 0xA000},
        {0x7FFFFFFF, 0x40000000, 0x2D1C},    {-3, 700000, 0},
    };
    for (const ATAN_CASE& c : atans) EXPECT_EQ(trig_atan2(c.s, c.c), c.angle) << c.s << ", " << c.c;

    EXPECT_EQ(trig_asin(0), 0);
    EXPECT_EQ(trig_asin(trig_sin(0x1000)), 0x1000);
    EXPECT_EQ(trig_asin(-trig_sin(0x1000)), -0x1000);
    EXPECT_EQ(trig_asin(0x1000001), 0);  // no angle has that sine
    trig_tables_free();
    // Without tables the same values are computed.
    EXPECT_EQ(trig_sin(0x2000), 11863283);
    EXPECT_EQ(trig_atan2(1000, 1732), 0x1556);
}

TEST_F(PhysicsTest, ABallOnTheFlatTableRollsTowardTheDrain) {
    start("flat");
    BALL_STATE& b = place(0, 150.0, 400.0);
    tick(1);
    // From rest: the table's pull times 0.85027, nothing across.
    EXPECT_EQ(b.ay, -5889);
    EXPECT_EQ(b.ax, 0);
    EXPECT_EQ(b.vy, -5889);
    EXPECT_EQ(b.z, 0);
    tick(1049);
    // A second later: rolling friction holds it a little below the free pull, still rolling.
    EXPECT_LT(b.vy, -5600 * 1040);
    EXPECT_GT(b.vy, -5889 * 1050);
    EXPECT_LT(b.y, px(400.0 - 150.0));
    EXPECT_EQ(b.state, BALL_ON_PLAYFIELD);
    EXPECT_EQ(b.x, px(150.0));
}

TEST_F(PhysicsTest, RampsPullTheBallDownhill) {
    start("walls");
    // Level 1 rises away from the player: a ball on it picks up speed faster than on its flat part.
    BALL_STATE& ramp = place(0, 150.0, 450.0, 1);
    BALL_STATE& flat = place(1, 250.0, 150.0, 1);
    tick(1);
    EXPECT_LT(ramp.slope_y, 0);
    EXPECT_EQ(ramp.slope_x, 0);
    EXPECT_EQ(flat.slope_y, 0);
    EXPECT_LT(ramp.ay, flat.ay);
    EXPECT_LT(flat.ay, 0);
    EXPECT_GT(ramp.z, 0);
    // Level 2 rises toward +x: the ball drifts toward -x, at half the acceleration of level 1.
    BALL_STATE& side = place(2, 150.0, 400.0, 2);
    tick(200);
    EXPECT_LT(side.slope_x, 0);  // lower on the left than on the right
    EXPECT_LT(side.vx, 0);
    EXPECT_LT(side.x, px(150.0));
}

struct WALL_CASE {
    const char* kind;
    double x;
    int32_t contact;
    double restitution;
    int32_t sound;
};

TEST_F(PhysicsTest, ABallRollingDownBouncesOffEachWallKind) {
    start("walls");
    // Straight down onto a wall across its lane; the wall turns the speed into the wall around,
    // less what the kind keeps.
    const WALL_CASE cases[] = {
        {"rubber", 35.0, CONTACT_RUBBER, 0.6, 4}, {"metal", 75.0, CONTACT_METAL, 0.1, 1},
        {"hard", 115.0, CONTACT_HARD, 0.25, 2},   {"hop", 155.0, CONTACT_HOP, 0.33, 3},
    };
    for (const WALL_CASE& c : cases) {
        trace.entries.clear();
        BALL_STATE& b = place(0, c.x, 230.0, 0, 0.0, -1.5);
        int32_t before = 0;
        int32_t ticks = 0;
        while (b.vy < 0 && ticks < 200) {
            before = b.vy;
            tick(1);
            ++ticks;
        }
        ASSERT_LT(ticks, 200) << c.kind;
        EXPECT_EQ(b.contact, c.contact) << c.kind;
        EXPECT_NEAR(static_cast<double>(b.vy) / -before, c.restitution, 0.02) << c.kind;
        EXPECT_NEAR(b.x, px(c.x), px(0.01)) << c.kind;  // head on: no sideways kick
        EXPECT_GE(b.y, px(200.0)) << c.kind;            // never past the wall's line
        EXPECT_EQ(ball_sounds(c.sound), 1) << c.kind;
        if (c.contact == CONTACT_HOP) {
            EXPECT_EQ(b.lifted, 1) << "a hop wall throws a fast ball into the air";
            EXPECT_GT(b.vz, 0x100000);
        } else {
            EXPECT_EQ(b.lifted, 0) << c.kind;
        }
        tick(300);
        EXPECT_GE(b.y, px(200.0)) << c.kind << " stays above its wall";
    }
    // The fixed guides push at their own angle (down and to the left, into the wall) whatever the
    // wall's shape: a ball falling straight onto one is turned off to the right.
    const double guides[2][2] = {{195.0, CONTACT_HARD}, {235.0, CONTACT_GUIDE}};
    for (const auto& guide : guides) {
        trace.entries.clear();
        BALL_STATE& b = place(0, guide[0], 230.0, 0, 0.0, -1.5);
        int32_t ticks = 0;
        while (b.contact == CONTACT_NONE && ticks < 200) {
            tick(1);
            ++ticks;
        }
        EXPECT_EQ(b.contact, static_cast<int32_t>(guide[1]));
        EXPECT_GT(b.vx, px_per_tick(0.5));
        EXPECT_GT(b.vy, px_per_tick(-0.5));
        EXPECT_EQ(ball_sounds(2), 1);
    }
}

TEST_F(PhysicsTest, MetalOnTheRampsUsesItsOwnContactKinds) {
    start("walls");
    BALL_STATE& lower = place(0, 75.0, 270.0, 1, 0.0, -1.0);
    int32_t ticks = 0;
    while (lower.vy < 0 && ticks < 200) {
        tick(1);
        ++ticks;
    }
    EXPECT_EQ(lower.contact, CONTACT_METAL_LOWER_RAMP);
    EXPECT_EQ(ball_sounds(7), 1);  // every wall on the lower ramps sounds alike

    BALL_STATE& upper = place(1, 35.0, 270.0, 2, 0.0, -1.0);
    upper.spin = 12345;
    ticks = 0;
    while (upper.vy < 0 && ticks < 200) {
        tick(1);
        ++ticks;
    }
    EXPECT_EQ(upper.contact, CONTACT_METAL_UPPER_RAMP);
    EXPECT_EQ(upper.spin, 0);  // balls on the upper ramps don't keep spin
}

TEST_F(PhysicsTest, TwoBallsMeetingTradeTheirSpeedAlongTheLineBetweenThem) {
    start("flat");
    BALL_STATE& lower = place(0, 150.0, 300.0);
    BALL_STATE& upper = place(1, 150.0, 330.0, 0, 0.0, -1.0);
    int32_t ticks = 0;
    while (ball_sounds(15) == 0 && ticks < 100) {
        tick(1);
        ++ticks;
    }
    ASSERT_LT(ticks, 100);
    // The upper ball stops (it takes the lower one's speed); the lower one runs on at 0.95 of it.
    EXPECT_GT(upper.vy, -px_per_tick(0.1));
    EXPECT_LT(lower.vy, -px_per_tick(0.9));
    EXPECT_GE(upper.y - lower.y, px(12.5));
    EXPECT_EQ(lower.x, px(150.0));
    EXPECT_EQ(upper.x, px(150.0));
    const auto sounds = trace.of_kind(MACHINE_TRACE_BALL_SOUND);
    EXPECT_EQ(sounds.back().a, 1);  // the later ball of the list makes the click
}

TEST_F(PhysicsTest, BallsMovingApartNeverCollideEvenWhenOverlapping) {
    start("flat");
    BALL_STATE& a = place(0, 150.0, 300.0, 0, 0.0, -1.0);
    BALL_STATE& b = place(1, 150.0, 310.0, 0, 0.0, 1.0);
    for (int32_t t = 0; t < 6; ++t) {
        const int32_t avy = a.vy, bvy = b.vy;
        tick(1);
        EXPECT_LT(a.vy, avy - 5000) << t;  // only the table's pull changes them
        EXPECT_LT(b.vy, bvy - 5000) << t;
    }
    EXPECT_EQ(ball_sounds(15), 0);
    EXPECT_EQ(a.x, b.x);
}

TEST_F(PhysicsTest, PairsAreTestedOneBallPerTickCyclingThroughTheList) {
    start("flat");
    place(0, 100.0, 300.0);
    balls_collide_pairs();
    EXPECT_EQ(ball_pair_cursor, 0) << "one ball: nothing to test";
    place(1, 150.0, 300.0);
    place(2, 200.0, 300.0);
    int32_t cursors[4];
    for (int32_t& cursor : cursors) {
        balls_collide_pairs();
        cursor = ball_pair_cursor;
    }
    EXPECT_EQ(cursors[0], 1);
    EXPECT_EQ(cursors[1], 2);
    EXPECT_EQ(cursors[2], 0);
    EXPECT_EQ(cursors[3], 1);
}

TEST_F(PhysicsTest, ABallLeavingThePlayfieldDrainsAtItsCorner) {
    start("flat");
    struct BOUNDS_CASE {
        double x, y, vx, vy;
    };
    const BOUNDS_CASE cases[] = {
        {298.9, 300, 0.5, 0}, {7.2, 300, -0.5, 0}, {150, 637.9, 0, 0.5}, {150, 8.3, 0, -0.5}};
    for (const BOUNDS_CASE& c : cases) {
        BALL_STATE& b = place(3, c.x, c.y, 0, c.vx, c.vy);
        b.z = px(30);  // at any height
        b.lifted = 1;
        tick(1);
        EXPECT_EQ(b.state, BALL_DRAINED) << c.x << ", " << c.y;
        EXPECT_EQ(b.x, px(16));
        EXPECT_EQ(b.y, px(16));
    }
}

TEST_F(PhysicsTest, AFallingBallBouncesLowerUntilItRolls) {
    start("flat");
    BALL_STATE& b = place(0, 150.0, 400.0);
    b.lifted = 1;
    b.z = px(20);
    int32_t ticks = 0;
    while (b.lifted == 1 && ticks < 2000) {
        tick(1);
        ++ticks;
    }
    EXPECT_EQ(b.lifted, 0);
    EXPECT_EQ(b.z, 0);
    EXPECT_EQ(b.vz, 0);
    EXPECT_GE(ball_sounds(5), 2);  // it landed, bounced and landed again
    // A flight into the glass (71 px above the playfield here) comes back down.
    place(0, 150.0, 400.0);
    b.lifted = 1;
    b.z = px(68);
    b.vz = px_per_tick(3.0);
    trace.entries.clear();
    tick(3);
    EXPECT_EQ(ball_sounds(6), 1);
    EXPECT_LT(b.vz, 0);
    EXPECT_LT(b.z, px(60.0));
}

TEST_F(PhysicsTest, BallsHeldByTheArmTheLockTubeAndTheKickFollowTheirOwnSteps) {
    start("flat");
    // On the magnet arm, low: the arm's end at (10.7 px, 227.1 px).
    BALL_STATE& held = balls[0];
    held.state = BALL_ON_MAGNET_ARM;
    held.hold_ticks = 0;
    arm_position = 0x8000;
    tick(1);
    EXPECT_NEAR(held.x / 65536.0, 10.66, 0.05);
    EXPECT_NEAR(held.y / 65536.0, 227.1, 0.05);
    EXPECT_EQ(held.z, 0x301DAB);
    arm_position = 0;
    tick(1);
    EXPECT_NEAR(held.x / 65536.0, 30.13, 0.05);
    EXPECT_NEAR(held.y / 65536.0, 264.51 + 42.17, 0.05);

    // In the lock tube, a ball falls to its floor and settles there.
    BALL_STATE& tube = balls[1];
    tube.state = BALL_LOCK_TUBE_2;
    tube.hold_ticks = 0;
    tube.lifted = 1;
    tube.z = 2649541;
    tube.vz = 0;
    tick(400);
    EXPECT_EQ(tube.z, 1712086);
    EXPECT_GE(ball_sounds(11), 1);

    // Kicked up from the middle scoop: up to the upper ramps, rolling away from the player.
    BALL_STATE& kicked = balls[2];
    kicked.state = BALL_KICKED_UP;
    kicked.hold_ticks = 0;
    kicked.lifted = 2;
    kicked.level = 2;
    kicked.x = px(153);
    kicked.y = px(452);
    kicked.z = px(-14);
    kicked.vz = 0xA00000;
    active_balls_build();
    int32_t ticks = 0;
    while (kicked.state == BALL_KICKED_UP && ticks < 500) {
        tick(1);
        ++ticks;
    }
    EXPECT_EQ(kicked.state, BALL_ON_PLAYFIELD);
    EXPECT_EQ(kicked.level, 2);
    EXPECT_EQ(kicked.lifted, 0);
    EXPECT_GT(kicked.vy, 0);
}

TEST_F(PhysicsTest, SpinFrictionGripsOrSlidesByTheImpulse) {
    start("flat");
    BALL_STATE& b = balls[0];
    struct FRICTION_CASE {
        int32_t spin, grip, j, t;
        int32_t result, spin_after;
    };
    // d = grip x |j| / 65536 is the most friction can take; within it the ball grips.
    const FRICTION_CASE cases[] = {
        {0, 0x8000, -1000, 0, 0, 0},            // nothing to grip
        {0, 0x8000, -1000, 100000, 99500, -178},  // sliding forward: t - d, spin - 5d/14
        {0, 0x8000, -1000, -100000, -99500, 178}, // and backward
        {0, 0x8000, -1000000, 1400, 1000, -142},  // gripping: (5t - 14w) / 7
        {100, 0x8000, 2000, 0, -200, 28},
    };
    for (const FRICTION_CASE& c : cases) {
        b.spin = c.spin;
        EXPECT_EQ(ball_spin_friction(0, c.grip, c.j, c.t), c.result) << c.t;
        EXPECT_EQ(b.spin, c.spin_after) << c.t;
    }
}

TEST_F(PhysicsTest, BallStateChangesReachTheTraceOnceEachFromWhereverTheyAreMade) {
    start("flat");
    place(4, 150.0, 300.0);
    ball_drain_all();
    EXPECT_EQ(balls[4].state, BALL_DRAINED);
    // A move made by another part is reported in the next physics tick.
    balls[5].state = BALL_LOCK_TUBE_1;
    tick(1);
    int32_t drained = 0, locked = 0;
    for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_BALL_STATE)) {
        if (e.a == 4 && e.b == BALL_ON_PLAYFIELD && e.c == BALL_DRAINED) ++drained;
        if (e.a == 5 && e.b == BALL_TROUGH_1 + 5 && e.c == BALL_LOCK_TUBE_1) ++locked;
    }
    EXPECT_EQ(drained, 1);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(ball_find_in_state(BALL_LOCK_TUBE_1), 5);
    EXPECT_EQ(ball_find_in_state(BALL_KICKED_UP), -1);
}

}  // namespace
