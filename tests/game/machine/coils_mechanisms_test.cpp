/*
 * These tests check the table's coils and moving mechanisms on the "flat" physics setup.
 * `coil_fire` arms a coil, and each `coils_step` moves its position between 0 (rest) and 0x10000
 * (full stroke), tracing stroke events and applying the coil's action to balls, gates and patch
 * selectors. `mechanisms_step` moves devices such as drop targets, gates and the spinner, and
 * updates their patch selectors. `switch_levels_build` then derives switch levels from ball
 * states, devices and motor positions. The kick functions change ball velocities using the machine
 * random generator, which each test seeds so the results repeat exactly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/machine/coils_mechanisms.h"
#include "game/machine/machine_random.h"
#include "game/machine/switch_matrix.h"
#include "physics_test_support.h"

namespace {

using physics_test::PhysicsTest;
using physics_test::px;
using physics_test::px_per_tick;

class CoilTest : public PhysicsTest {
protected:
    void SetUp() override { start("flat"); }

    // The coil strokes (1 full, 3 at rest) of one coil, in order.
    std::vector<int32_t> strokes(int32_t coil) const {
        std::vector<int32_t> out;
        // Stroke events carry the coil in `a` and the kind in `b`, so filtering on `a` keeps one
        // coil's sequence in trace order.
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_COIL_STROKE))
            if (e.a == coil) out.push_back(e.b);
        return out;
    }
    // Takes every ball out of play (parked in the drain's wait) but the ones a test places.
    void clear_balls() {
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            balls[n].state = BALL_DRAINED;
            balls[n].ticks_in_state = -1000000;
        }
        // The active-ball list and the census are rebuilt so they agree with the states just
        // written.
        active_balls_build();
        ball_census();
    }
};

TEST_F(CoilTest, KnockerStrokesAtOnceHoldsThirtyStepsAndRestsSixLater) {
    // The knocker reaches full stroke in the first step and stays active through step 29. It goes
    // inactive on step 30 while still at full stroke, then returns to rest over six steps,
    // reaching 0 on step 36. It traces exactly one full-stroke event and one at-rest event.
    coil_fire(COIL_KNOCKER, 50, 390);
    coils_step();
    EXPECT_EQ(coils[COIL_KNOCKER].position, 0x10000) << "full stroke in the first step";
    EXPECT_EQ(strokes(COIL_KNOCKER), std::vector<int32_t>{1});
    for (int32_t step = 2; step <= 29; ++step) coils_step();
    EXPECT_TRUE(coil_is_active(COIL_KNOCKER));
    coils_step();  // the 30th: hold runs out, still at full stroke
    EXPECT_FALSE(coil_is_active(COIL_KNOCKER));
    EXPECT_EQ(coils[COIL_KNOCKER].position, 0x10000);
    for (int32_t step = 31; step <= 35; ++step) coils_step();
    EXPECT_GT(coils[COIL_KNOCKER].position, 0);
    coils_step();  // the 36th
    EXPECT_EQ(coils[COIL_KNOCKER].position, 0);
    EXPECT_EQ(strokes(COIL_KNOCKER), (std::vector<int32_t>{1, 3}));
    coils_step();
    EXPECT_EQ(strokes(COIL_KNOCKER).size(), 2u);
}

TEST_F(CoilTest, RefiringAtFullStrokeNeitherRestartsNorRepeatsTheAction) {
    coil_fire(COIL_KNOCKER, 10, 390);
    coils_step();
    // Firing again at full stroke returns the current position, 0x10000, leaves the strength at 0
    // and doesn't start a second stroke.
    EXPECT_EQ(coil_fire(COIL_KNOCKER, 10, 390), 0x10000);
    EXPECT_EQ(coils[COIL_KNOCKER].strength, 0);
    for (int32_t step = 0; step < 5; ++step) coils_step();
    EXPECT_EQ(coils[COIL_KNOCKER].position, 0x10000);
    EXPECT_EQ(strokes(COIL_KNOCKER), std::vector<int32_t>{1});
}

TEST_F(CoilTest, OutOfRangeCoilsAreRefused) {
    // Valid coils run from 0 to COIL_COUNT − 1. Both ends outside that range are refused with 0,
    // and no fire event is traced.
    EXPECT_EQ(coil_fire(-1, 10, 390), 0);
    EXPECT_EQ(coil_fire(COIL_COUNT, 10, 390), 0);
    EXPECT_FALSE(coil_is_active(COIL_COUNT));
    coil_release(-1);
    EXPECT_TRUE(trace.of_kind(MACHINE_TRACE_COIL_FIRE).empty());
    coil_fire(COIL_COUNT - 1, 10, 390);  // the last one is fine
    EXPECT_TRUE(coil_is_active(COIL_COUNT - 1));
}

TEST_F(CoilTest, HitDropTargetIsDownInSevenStepsAndHeldUpByItsResetStroke) {
    // Position 1 starts the fall. Seven mechanism steps bring it to 0x10000 (down), and only then
    // do its patch selector and SWITCH_MAGNET_A read 1.
    mechanisms.devices[1].position = 1;  // hit by a ball
    for (int32_t step = 1; step <= 6; ++step) mechanisms_step();
    EXPECT_LT(mechanisms.devices[1].position, 0x10000);
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + 1], 0);
    mechanisms_step();
    EXPECT_EQ(mechanisms.devices[1].position, 0x10000);
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + 1], 1);
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_MAGNET_A], 1);

    // The reset stroke pulls the target back to 0 within one mechanism step. Its selector follows
    // on the next step.
    coil_fire(COIL_LEFT_DROPS_UP, 10, 390);
    coils_step();
    mechanisms_step();
    EXPECT_EQ(mechanisms.devices[1].position, 0);
    mechanisms_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + 1], 0);
    // Hit again during the reset stroke, it can't go down.
    mechanisms.devices[1].position = 1;
    coils_step();
    mechanisms_step();
    EXPECT_EQ(mechanisms.devices[1].position, 0);
    // Once the reset coil has rested, the target is still at 0, so the hit made during the stroke
    // was discarded rather than delayed.
    for (int32_t step = 0; step < 20; ++step) {
        coils_step();
        mechanisms_step();
    }
    EXPECT_EQ(coils[COIL_LEFT_DROPS_UP].position, 0);
    EXPECT_EQ(mechanisms.devices[1].position, 0);
}

TEST_F(CoilTest, SpringBackSwitchReadsClosedForSixSteps) {
    // Setting the device to full travel closes the switch for six mechanism steps, and it opens on
    // the seventh.
    mechanisms.devices[6].position = 0x10000;  // the shooter lane's wire
    for (int32_t step = 0; step < 6; ++step) {
        mechanisms_step();
        switch_levels_build();
        EXPECT_EQ(switch_levels[SWITCH_PLUNGER_LANE], 1) << step;
    }
    mechanisms_step();
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_PLUNGER_LANE], 0);
}

TEST_F(CoilTest, BlockedDiverterStaysPut) {
    // The blocked high diverter's selector never moves. The low diverter, not blocked, swings to 1
    // and is back at 0 once its coil has rested.
    diverter_blocked[DIVERTER_HIGH] = 1;
    coil_fire(COIL_HIGH_DIVERTER, 10, 390);
    coils_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_HIGH_DIVERTER], 0);
    coil_fire(COIL_LOW_DIVERTER, 10, 390);
    coils_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_LOW_DIVERTER], 1);
    for (int32_t step = 0; step < 20; ++step) coils_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_LOW_DIVERTER], 0) << "back at rest";
}

TEST_F(CoilTest, LockReleaseTwoWaitsWhileTheLowestPlaceIsTaken) {
    // The ball in the second tube place stays put while the first place is taken. Releasing the
    // first place sends ball 3 onto the playfield with vy in (−8192, 0]. After that, firing the
    // second release moves ball 4 down into the first place, not onto the playfield.
    clear_balls();
    ball_set_state(3, BALL_LOCK_TUBE_1);
    ball_set_state(4, BALL_LOCK_TUBE_2);
    coil_fire(COIL_LOCK_RELEASE_2, 10, 390);
    coils_step();
    EXPECT_EQ(balls[4].state, BALL_LOCK_TUBE_2);
    coil_fire(COIL_LOCK_RELEASE_1, 10, 390);
    coils_step();
    EXPECT_EQ(balls[3].state, BALL_ON_PLAYFIELD);
    EXPECT_LE(balls[3].vy, 0);
    EXPECT_GT(balls[3].vy, -8192);
    for (int32_t step = 0; step < 20; ++step) coils_step();
    coil_fire(COIL_LOCK_RELEASE_2, 10, 390);
    coils_step();
    EXPECT_EQ(balls[4].state, BALL_LOCK_TUBE_1);
}

TEST_F(CoilTest, TimeZoneReleaseOpensItsGateUntilTheCoilRests) {
    clear_balls();
    // The gamma gate is the third after ALPHA. Its selector reads 0 (open) while the coil is
    // active and returns to 1 once the coil rests. The ball leaves with vy exactly 0x100000.
    ball_set_state(2, BALL_TIME_ZONE_GAMMA);
    coil_fire(COIL_LOCK_RELEASE_GAMMA, 10, 390);
    coils_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_LOCK_GATE_ALPHA + 2], 0);
    EXPECT_EQ(balls[2].state, BALL_ON_PLAYFIELD);
    EXPECT_EQ(balls[2].vy, 0x100000);
    for (int32_t step = 0; step < 20; ++step) coils_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_LOCK_GATE_ALPHA + 2], 1);
}

TEST_F(CoilTest, TroughEjectServesTheExitBallOrOnlyStrokes) {
    clear_balls();
    // With no ball in the trough the coil still strokes, but no ball changes state.
    coil_fire(COIL_TROUGH_EJECT, 5, 390);
    coils_step();
    EXPECT_EQ(strokes(COIL_TROUGH_EJECT), std::vector<int32_t>{1});
    EXPECT_TRUE(trace.of_kind(MACHINE_TRACE_BALL_STATE).empty());
    for (int32_t step = 0; step < 20; ++step) coils_step();

    ball_set_state(7, BALL_TROUGH_1);
    balls[7].spin = 99;
    coil_fire(COIL_TROUGH_EJECT, 5, 390);
    coils_step();
    const BALL_STATE& b = balls[7];
    EXPECT_EQ(b.state, BALL_ON_PLAYFIELD);
    EXPECT_EQ(b.x, px(272));
    EXPECT_EQ(b.y, px(106));
    EXPECT_EQ(b.spin, 0);
    // The ball starts at (272, 106) px with its spin cleared. Its vx is 8192 plus a random 0 to
    // 4095, times 256.
    EXPECT_GE(b.vx, 8192 * 256);
    EXPECT_LE(b.vx, (8192 + 4095) * 256);
}

struct PLUNGE_CASE {
    const char* name;
    double x, y;
    int32_t strength;
    // `factor` tracks the strength: 256 at 390 and 128 at half strength, 195. The kick's vy lies
    // between 81920·factor and (81920 + 4095)·factor.
    int32_t factor;  // 0: not kicked
};

void PrintTo(const PLUNGE_CASE& c, std::ostream* os) { *os << c.name; }

class PlungerKick : public CoilTest, public ::testing::WithParamInterface<PLUNGE_CASE> {};

TEST_P(PlungerKick, KicksOnlyBallsInTheShooterLaneByItsStrength) {
    const PLUNGE_CASE& c = GetParam();
    clear_balls();
    BALL_STATE& b = place(0, c.x, c.y);
    // The position is written again in 16.16 from the doubles, so the case's offsets of 1/65536 px
    // are exactly what the kick sees.
    b.x = static_cast<int32_t>(std::lround(c.x * 65536.0));
    b.y = static_cast<int32_t>(std::lround(c.y * 65536.0));
    coil_fire(COIL_PLUNGER, 50, c.strength);
    for (int32_t step = 0; step < 3; ++step) coils_step();  // a weaker stroke takes longer
    if (c.factor == 0) {
        EXPECT_EQ(b.vy, 0);
    } else {
        EXPECT_GE(b.vy, 81920 * c.factor);
        EXPECT_LE(b.vy, (81920 + 4095) * c.factor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Coils, PlungerKick,
    ::testing::Values(PLUNGE_CASE{"Full", 290.0, 90.0, 390, 256}, PLUNGE_CASE{"Half", 290.0, 90.0, 195, 128},
                      PLUNGE_CASE{"JustInside", 282.0 + 1.0 / 65536.0, 96.0 - 1.0 / 65536.0, 390, 256},
                      PLUNGE_CASE{"OnTheLaneEdge", 282.0, 90.0, 390, 0}, PLUNGE_CASE{"AtTheTopLimit", 290.0, 96.0, 390, 0}),
    [](const ::testing::TestParamInfo<PLUNGE_CASE>& info) { return std::string(info.param.name); });

TEST_F(CoilTest, NoBallIsFedTowardTheShooterLaneWhileThePlungerIsOut) {
    clear_balls();
    ball_set_state(5, BALL_TROUGH_1 + 1);
    ball_census();
    coil_fire(COIL_PLUNGER, 50, 390);
    // While the plunger is anywhere off its rest, the ball waits in the second place.
    while (coils[COIL_PLUNGER].position != 0) {
        tick();
        ASSERT_EQ(balls[5].state, BALL_TROUGH_1 + 1);
    }
    // After the plunger has rested, 400 ticks are enough for the ball to advance into the first
    // place.
    tick(400);
    EXPECT_EQ(balls[5].state, BALL_TROUGH_1);
}

struct JET_CASE {
    const char* name;
    // The cases keep the ball within 30 px of the bumper centre (210, 495) strictly.
    // AtThirtyPixels and Diagonal, where 18² + 24² = 30², both sit exactly on the limit and are
    // not kicked.
    int32_t dx, dy;  // ball centre from the left jet's centre, px
    double vx, vy;   // px per tick
    bool kicked;
};

void PrintTo(const JET_CASE& c, std::ostream* os) { *os << c.name; }

class JetKick : public CoilTest, public ::testing::WithParamInterface<JET_CASE> {};

TEST_P(JetKick, KicksBallsWithinThirtyPixels) {
    const JET_CASE& c = GetParam();
    clear_balls();
    BALL_STATE& b = place(0, 210 + c.dx, 495 + c.dy, 0, c.vx, c.vy);
    const int32_t vx = b.vx, vy = b.vy;
    machine_srand(1234);
    coil_jet_kick(COIL_LEFT_JET_BUMPER, 210, 495);
    if (!c.kicked) {
        EXPECT_EQ(b.vx, vx);
        EXPECT_EQ(b.vy, vy);
        return;
    }
    // The speed along the line to the centre is raised to most of a random 64..79 << 17.
    // (It aims the ball into the bumper's rubber, whose bounce then throws it out.)
    const double dx = -c.dx, dy = -c.dy, length = std::hypot(dx, dy);
    // `dx`, `dy` point from the ball to the centre. Dividing the dot product by their length gives
    // the speed toward the centre, before and after the kick.
    const double along_before = (vx * dx + vy * dy) / length;
    const double along = (b.vx * dx + b.vy * dy) / length;
    if (along_before >= (80 << 17)) {
        EXPECT_NEAR(along, along_before, 4096.0) << "already fast enough";
    } else {
        EXPECT_GE(along, (64 << 17) * 0.74);
        EXPECT_LE(along, (80 << 17) * 1.01);
    }
    // The speed across that line is kept.
    const double across_before = (vx * dy - vy * dx) / length, across_after = (b.vx * dy - b.vy * dx) / length;
    EXPECT_NEAR(across_after, across_before, 4096.0);
}

INSTANTIATE_TEST_SUITE_P(Coils, JetKick,
                         ::testing::Values(JET_CASE{"Resting", 20, 0, 0.0, 0.0, true},
                                           JET_CASE{"MovingAway", 0, -20, 0.1, -0.5, true},
                                           JET_CASE{"MovingInFast", -15, 15, 3.0, -3.0, true},
                                           JET_CASE{"JustWithin", 29, 0, 0.0, 0.0, true},
                                           JET_CASE{"AtThirtyPixels", 30, 0, 0.0, 0.0, false},
                                           JET_CASE{"Diagonal", 18, 24, 0.0, 0.0, false}),
                         [](const ::testing::TestParamInfo<JET_CASE>& info) { return std::string(info.param.name); });

TEST_F(CoilTest, JetKickVectorWithAFixedSeed) {
    clear_balls();
    BALL_STATE& b = place(0, 230, 495, 0, -0.2, 0.1);
    machine_srand(7);
    coil_jet_kick(COIL_LEFT_JET_BUMPER, 210, 495);
    // The ball lies level with the centre, so the line to the centre is horizontal and only vx is
    // raised.
    EXPECT_EQ(b.vx, -8408268);  // toward the centre, from -0.2 px per tick
    // vy is the whole perpendicular speed here, so it stays at the placed 0.1 px per tick.
    EXPECT_EQ(b.vy, 1677721);   // across: kept
}

struct SLING_CASE {
    const char* name;
    double x, y;    // the left ball; the right one is its mirror about x = 306 px
    double vx, vy;  // px per tick
    bool kicked;
};

void PrintTo(const SLING_CASE& c, std::ostream* os) { *os << c.name; }

class SlingKick : public CoilTest, public ::testing::WithParamInterface<SLING_CASE> {};

TEST_P(SlingKick, LeftAndRightKickAsMirrorImages) {
    const SLING_CASE& c = GetParam();
    clear_balls();
    BALL_STATE& left = place(0, c.x, c.y, 0, c.vx, c.vy);
    const int32_t vx = left.vx, vy = left.vy;
    machine_srand(42);
    coil_sling_kick(0);
    // Balls outside the sling's area keep their velocity exactly. Kicked ones move right and up.
    if (!c.kicked) {
        EXPECT_EQ(left.vx, vx);
        EXPECT_EQ(left.vy, vy);
    } else {
        EXPECT_GT(left.vx, 0) << "away from the left sling";
        EXPECT_GT(left.vy, 0);
    }
    const int32_t kicked_vx = left.vx, kicked_vy = left.vy;

    clear_balls();
    BALL_STATE& right = place(1, 0, c.y, 0, 0, 0);
    // The right ball's x is px(306) minus the left ball's x. Its vx is negated and its vy kept,
    // and with the same seed its kicked velocity must be the exact mirror.
    right.x = px(306) - px(c.x);
    right.vx = -vx;
    right.vy = vy;
    machine_srand(42);
    coil_sling_kick(1);
    EXPECT_EQ(right.vx, -kicked_vx);
    EXPECT_EQ(right.vy, kicked_vy);
}

INSTANTIATE_TEST_SUITE_P(Coils, SlingKick,
                         ::testing::Values(SLING_CASE{"OnTheFace", 92.0, 180.0, -0.3, -0.4, true},
                                           SLING_CASE{"UpperEnd", 85.0, 190.0, 0.0, -0.5, true},
                                           SLING_CASE{"BelowTheKicker", 80.0, 160.0, 0.0, 0.0, false},
                                           SLING_CASE{"AtTheBoxEdge", 72.0, 180.0, 0.0, 0.0, false},
                                           SLING_CASE{"AboveTheBox", 95.0, 213.0, 0.0, 0.0, false}),
                         [](const ::testing::TestParamInfo<SLING_CASE>& info) { return std::string(info.param.name); });

TEST_F(CoilTest, SlingKickVectorWithAFixedSeed) {
    clear_balls();
    BALL_STATE& b = place(0, 92, 180, 0, -0.3, -0.4);
    machine_srand(42);
    coil_sling_kick(0);
    // With seed 42, the ball on the left sling's face gets these exact components.
    EXPECT_EQ(b.vx, 12234622);
    EXPECT_EQ(b.vy, 8297383);
}

TEST_F(CoilTest, MiddleEjectKicksUpWhileTheRetractIsAtFullStroke) {
    clear_balls();
    // While the retract coil is at full stroke, the eject kicks the scooped ball up to level 2
    // with vz 0xA00000.
    ball_set_state(2, BALL_IN_MIDDLE_SCOOP);
    coil_fire(COIL_MIDDLE_SCOOP_RETRACT, 50, 390);
    coils_step();
    coil_fire(COIL_MIDDLE_EJECT, 5, 390);
    coils_step();
    EXPECT_EQ(balls[2].state, BALL_KICKED_UP);
    EXPECT_EQ(balls[2].level, 2);
    EXPECT_EQ(balls[2].vz, 0xA00000);

    ball_set_state(3, BALL_IN_MIDDLE_SCOOP);
    balls[3].spin = 400;
    // Forty steps let the retract coil fall back to rest. After that, the eject puts the ball on
    // the playfield at (153, 452) px, lifted. A spin of 400 comes out with magnitude 100, vy is at
    // most −0x13000·96, and vx is 14 or 15 px in 16.16.
    for (int32_t step = 0; step < 40; ++step) coils_step();
    ASSERT_EQ(coils[COIL_MIDDLE_SCOOP_RETRACT].position, 0);
    coil_fire(COIL_MIDDLE_EJECT, 5, 390);
    coils_step();
    const BALL_STATE& b = balls[3];
    EXPECT_EQ(b.state, BALL_ON_PLAYFIELD);
    EXPECT_EQ(b.x, px(153));
    EXPECT_EQ(b.y, px(452));
    EXPECT_EQ(b.lifted, 1);
    EXPECT_EQ(std::abs(b.spin), 100);
    EXPECT_LE(b.vy, -0x13000 * 96);
    EXPECT_TRUE(b.vx == 14 * 65536 || b.vx == 15 * 65536);
}

TEST_F(CoilTest, GatesCentreAndTheSpinnerWrapsWithinItsTurn) {
    mechanisms.devices[21].position = 1;
    for (int32_t step = 0; step < 12; ++step) mechanisms_step();
    // Gate 21 moves 2725 per step: 1 + 12·2725 = 32701. The next two steps would pass 0x8000
    // (32768), but the gate stops exactly there.
    EXPECT_EQ(mechanisms.devices[21].position, 1 + 12 * 2725);
    for (int32_t step = 0; step < 2; ++step) mechanisms_step();
    EXPECT_EQ(mechanisms.devices[21].position, 0x8000);

    MECHANISM_DEVICE& spinner = mechanisms.devices[39];
    spinner.position = 0x200000;
    spinner.velocity = 0x1000000;
    // Even with a large velocity, the spinner's position stays within 0..0x7FFFFF over 600 steps.
    for (int32_t step = 0; step < 600; ++step) {
        mechanisms_step();
        ASSERT_GE(spinner.position, 0);
        ASSERT_LE(spinner.position, 0x7FFFFF);
    }
}

struct BALL_SWITCH_CASE {
    int32_t state;
    int32_t closes;
};

TEST_F(CoilTest, BallsInTheirRestingPlacesCloseTheirSwitches) {
    // Each resting place closes exactly one switch in the range SWITCH_PLUNGER_LANE to
    // SWITCH_TROUGH_10, and it must be the listed one. `clear_balls` runs first in every case so
    // no other ball adds a closure.
    const BALL_SWITCH_CASE cases[] = {
        {BALL_TROUGH_1, SWITCH_TROUGH_1},       {BALL_TROUGH_10, SWITCH_TROUGH_10},
        {BALL_IN_MIDDLE_SCOOP, SWITCH_MIDDLE_SCOOP}, {BALL_IN_TOP_SCOOP, SWITCH_TOP_SCOOP},
        {BALL_TIME_ZONE_ALPHA, SWITCH_TIME_ZONE_LOCK_ALPHA}, {BALL_TIME_ZONE_DELTA, SWITCH_TIME_ZONE_LOCK_DELTA},
    };
    for (const BALL_SWITCH_CASE& c : cases) {
        clear_balls();
        ball_set_state(0, c.state);
        switch_levels_build();
        int32_t closed = 0;
        for (int32_t sw = SWITCH_PLUNGER_LANE; sw <= SWITCH_TROUGH_10; ++sw) closed += switch_levels[sw];
        EXPECT_EQ(closed, 1) << c.state;
        EXPECT_EQ(switch_levels[c.closes], 1) << c.state;
    }
    // The entries of the scoops close nothing yet.
    clear_balls();
    ball_set_state(0, BALL_ENTERING_TOP_SCOOP);
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_TOP_SCOOP], 0);
}

TEST_F(CoilTest, MotorsCloseTheirSwitchesOnlyAtTheirStops) {
    // At angle 0 the crystal reads home and locked, and the arm at 0 reads high. At 0x20000 it
    // reads locked but not home, and the arm at 0x8000 reads low. One step past either value,
    // 0x20001 or 0x7FFF, opens those switches.
    crystal_angle = 0;
    arm_position = 0;
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_HOME], 1);
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_LOCKED], 1);
    EXPECT_EQ(switch_levels[SWITCH_ARM_HIGH], 1);
    EXPECT_EQ(switch_levels[SWITCH_ARM_LOW], 0);
    crystal_angle = 0x20000;
    arm_position = 0x8000;
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_HOME], 0);
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_LOCKED], 1);
    EXPECT_EQ(switch_levels[SWITCH_ARM_HIGH], 0);
    EXPECT_EQ(switch_levels[SWITCH_ARM_LOW], 1);
    crystal_angle = 0x20001;
    arm_position = 0x7FFF;
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_CRYSTAL_LOCKED], 0);
    EXPECT_EQ(switch_levels[SWITCH_ARM_LOW], 0);
    // The crystal's faces from its sixths.
    const int32_t faces[][2] = {{1, 2}, {3, 1}, {4, 0}, {5, 3}};
    for (const auto& face : faces) {
        // The angle is counted in sixths of 0x10000. Sixths 1, 3, 4 and 5 select faces 2, 1, 0 and
        // 3.
        crystal_angle = face[0] * 0x10000 + 5;
        mechanisms_step();
        EXPECT_EQ(patch_selectors[PATCH_SELECTOR_CRYSTAL_FACE], face[1]) << face[0];
    }
    // Sixth 2 maps to no face, so the selector keeps 3 from the last case.
    crystal_angle = 0x20000;  // a sixth between faces leaves the last one
    mechanisms_step();
    EXPECT_EQ(patch_selectors[PATCH_SELECTOR_CRYSTAL_FACE], 3);
}

}  // namespace
