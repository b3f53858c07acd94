#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/machine/cabinet_input.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/switch_matrix.h"
#include "physics_test_support.h"

namespace {

using physics_test::PhysicsTest;
using physics_test::px;

class FlipperTest : public PhysicsTest {
protected:
    void SetUp() override { start("flat"); }

    // The flipper driver as the fast rules run it: hold winding on, power winding until the
    // end-of-stroke switch closes.
    void drive(int32_t flipper, bool pressed) {
        flipper_update_eos_switches();
        static const int32_t eos[3] = {SWITCH_LL_FLIPPER_EOS, SWITCH_LR_FLIPPER_EOS, SWITCH_UR_FLIPPER_EOS};
        flippers[flipper].hold_on = pressed ? 1 : 0;
        flippers[flipper].power_on = pressed && !switch_levels[eos[flipper]] ? 1 : 0;
    }
    void run(int32_t flipper, bool pressed, int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            drive(flipper, pressed);
            tick();
        }
    }
    static double speed_px_per_tick(const BALL_STATE& b) {
        return std::hypot(static_cast<double>(b.vx), static_cast<double>(b.vy)) / 16777216.0;
    }
};

struct GEOMETRY_CASE {
    int32_t flipper;
    int32_t pivot_x, pivot_y, rest, up;
};

TEST_F(FlipperTest, DerivedGeometryMatchesTheTunedValues) {
    const GEOMETRY_CASE cases[] = {
        {0, 27540, 26767, 10951794, 13514980},
        {1, 50796, 26767, 10951794, 13514980},
        {2, 71851, 84733, 9553692, 12116878},
    };
    for (const GEOMETRY_CASE& c : cases) {
        SCOPED_TRACE(c.flipper);
        const FLIPPER_STATE& f = flippers[c.flipper];
        EXPECT_EQ(f.pivot_x, c.pivot_x);
        EXPECT_EQ(f.pivot_y, c.pivot_y);
        EXPECT_EQ(f.rest_angle, c.rest);
        EXPECT_EQ(f.up_angle, c.up);
        EXPECT_EQ(f.tip_offset, 8392);
        EXPECT_EQ(f.pivot_tangent, 258);
        EXPECT_EQ(f.tip_tangent, 8597);
        EXPECT_EQ(f.edge_slope, 3215);
        EXPECT_EQ(f.edge_hit, 40910);
        EXPECT_EQ(f.edge_deep, 39302);
        EXPECT_EQ(f.edge_normal_plus, 212224 + 0x800000);
        EXPECT_EQ(f.edge_normal_minus, 0x1000000 - 212224);
        EXPECT_EQ(f.edge_offset_along, 142);
        EXPECT_EQ(f.edge_offset_across, 1786);
        EXPECT_EQ(f.angle, c.rest);
        EXPECT_EQ(f.stop_stiffness, 1);
    }
}

TEST_F(FlipperTest, HeldFlipperReachesTheTopAndClosesItsEndOfStrokeSwitch) {
    FLIPPER_STATE& f = flippers[FLIPPER_LOWER_LEFT];
    int32_t ticks_to_eos = 0;
    while (ticks_to_eos < 200) {
        run(FLIPPER_LOWER_LEFT, true, 1);
        ++ticks_to_eos;
        flipper_update_eos_switches();
        if (switch_levels[SWITCH_LL_FLIPPER_EOS]) break;
    }
    // A real bat swings up in some 30 to 50 ms.
    EXPECT_GE(ticks_to_eos, 20);
    EXPECT_LE(ticks_to_eos, 60);
    EXPECT_GE(f.stroke, FLIPPER_EOS_STROKE);
    run(FLIPPER_LOWER_LEFT, true, 200);
    EXPECT_EQ(f.angle, f.up_angle);
    EXPECT_EQ(f.held_top, 1);
    EXPECT_EQ(switch_levels[SWITCH_LR_FLIPPER_EOS], 0);  // the others stay down
    EXPECT_EQ(flipper_display_position(FLIPPER_LOWER_LEFT), 225);  // the rubber's 10 degrees are above
}

TEST_F(FlipperTest, EndOfStrokeSwitchClosesExactlyAtItsStrokeFraction) {
    FLIPPER_STATE& f = flippers[FLIPPER_LOWER_RIGHT];
    f.stroke = FLIPPER_EOS_STROKE - 1;
    flipper_update_eos_switches();
    EXPECT_EQ(switch_levels[SWITCH_LR_FLIPPER_EOS], 0);
    f.stroke = FLIPPER_EOS_STROKE;
    flipper_update_eos_switches();
    EXPECT_EQ(switch_levels[SWITCH_LR_FLIPPER_EOS], 1);
}

TEST_F(FlipperTest, ReleasedBatStaysUpWhileTheRubberIsDeflectedThenFalls) {
    FLIPPER_STATE& f = flippers[FLIPPER_LOWER_RIGHT];
    int32_t ticks = 0;
    while (f.deflection == 0 && ticks < 200) {
        run(FLIPPER_LOWER_RIGHT, true, 1);
        ++ticks;
    }
    ASSERT_GT(f.deflection, 0) << "the rubber takes the blow at the top";
    int32_t up_ticks = 0;
    while (f.deflection > 0 && up_ticks < 2000) {
        run(FLIPPER_LOWER_RIGHT, false, 1);
        EXPECT_GE(f.angle, f.up_angle) << "still deflected after " << up_ticks;
        ++up_ticks;
    }
    EXPECT_EQ(f.deflection, 0);
    run(FLIPPER_LOWER_RIGHT, false, 400);
    // Back down, held against the low stop's rubber by the spring.
    EXPECT_LE(f.angle, f.rest_angle);
    EXPECT_GE(f.angle, f.low_stop);
    EXPECT_EQ(f.pressed_low, 1);
    EXPECT_EQ(flipper_display_position(FLIPPER_LOWER_RIGHT), 9);
}

TEST_F(FlipperTest, BallOnAHeldFlipperRollsDownItTowardThePivot) {
    run(FLIPPER_LOWER_RIGHT, true, 150);
    BALL_STATE& b = place(0, 183.5, 124.0);
    const double start_x = b.x / 65536.0;
    run(FLIPPER_LOWER_RIGHT, true, 650);
    const double x = b.x / 65536.0, y = b.y / 65536.0;
    EXPECT_EQ(b.state, BALL_ON_PLAYFIELD);
    EXPECT_GT(x, start_x + 8.0) << "rolled toward the pivot";
    EXPECT_LT(x, 198.42);
    // The bat's upper edge at 20 degrees above horizontal: the ball rides on it, not through it.
    const double bat_line = 104.56 + (198.42 - x) * std::tan(20.0 * M_PI / 180.0);
    EXPECT_GT(y, bat_line + 8.0);
    EXPECT_LT(y, bat_line + 14.0);
    EXPECT_EQ(flippers[FLIPPER_LOWER_RIGHT].angle, flippers[FLIPPER_LOWER_RIGHT].up_angle);
}

struct PRESS_CASE {
    const char* name;
    int32_t press_after_ticks;  // after the ball, rolling down the resting bat, passes 10 px out
    double min_speed, max_speed;  // px per tick, once the ball has left the bat
    double min_direction, max_direction;  // degrees from straight up the table toward the right
};

void PrintTo(const PRESS_CASE& c, std::ostream* os) { *os << c.name; }

class FlipperPressTiming : public FlipperTest, public ::testing::WithParamInterface<PRESS_CASE> {};

TEST_P(FlipperPressTiming, ExitSpeedAndDirectionFallInTheirBands) {
    const PRESS_CASE& c = GetParam();
    run(FLIPPER_LOWER_LEFT, false, 300);
    // On the resting left bat (pointing 125 degrees round from up-table), 10 px from the pivot,
    // rolling toward the tip at 0.3 px per tick.
    const double a = 125.0 * M_PI / 180.0;
    const double x = 107.58 + 10.0 * std::sin(a) - 11.0 * std::cos(a);
    const double y = 104.56 + 10.0 * std::cos(a) + 11.0 * std::sin(a);
    BALL_STATE& b = place(0, x, y, 0, 0.3 * std::sin(a), 0.3 * std::cos(a));
    run(FLIPPER_LOWER_LEFT, false, c.press_after_ticks);
    run(FLIPPER_LOWER_LEFT, true, 80);
    EXPECT_EQ(b.state, BALL_ON_PLAYFIELD);
    const double speed = speed_px_per_tick(b);
    const double direction = std::atan2(static_cast<double>(b.vx), static_cast<double>(b.vy)) * 180.0 / M_PI;
    EXPECT_GE(speed, c.min_speed);
    EXPECT_LE(speed, c.max_speed);
    EXPECT_GE(direction, c.min_direction);
    EXPECT_LE(direction, c.max_direction);
}

// An early press sends the ball up the middle, a later one across the table, ever slower; too late
// and it falls past the tip.
INSTANTIATE_TEST_SUITE_P(Flippers, FlipperPressTiming,
                         ::testing::Values(PRESS_CASE{"Early", 0, 1.05, 1.35, 10.0, 22.0},
                                           PRESS_CASE{"MidBat", 30, 0.9, 1.15, 28.0, 40.0},
                                           PRESS_CASE{"Late", 60, 0.7, 0.9, 48.0, 60.0},
                                           PRESS_CASE{"TooLate", 90, 0.0, 0.5, 100.0, 180.0}),
                         [](const ::testing::TestParamInfo<PRESS_CASE>& info) { return std::string(info.param.name); });

class NudgeTest : public PhysicsTest {
protected:
    void SetUp() override { start("flat"); }
    // One physics tick with the cabinet word as the input poll leaves it.
    void nudge_ticks(int32_t held, int32_t ticks) {
        for (int32_t i = 0; i < ticks; ++i) {
            cabinet_input.newly_pressed = held & ~previous_;
            cabinet_input.current = held;
            previous_ = held;
            tick();
        }
    }
    int32_t previous_ = 0;
};

TEST_F(NudgeTest, SideNudgeStopsAtFourPixelsAndForwardAtEight) {
    int32_t max_side = 0, max_forward = 0;
    for (int32_t i = 0; i < 400; ++i) {
        nudge_ticks(CABINET_NUDGE_RIGHT | CABINET_NUDGE, 1);
        max_side = std::max(max_side, nudge_state.side_offset);
        max_forward = std::max(max_forward, nudge_state.forward_offset);
    }
    EXPECT_EQ(max_side, 0x40000);
    EXPECT_EQ(max_forward, 0x80000);
    // Let go: the springs bring the table back and settle.
    nudge_ticks(0, 3000);
    EXPECT_LT(std::abs(nudge_state.side_offset), 0x4000);
    EXPECT_LT(std::abs(nudge_state.forward_offset), 0x4000);
    EXPECT_EQ(nudge_state.running, 1);
}

TEST_F(NudgeTest, LeftNudgeIsHeldAtMinusFourPixels) {
    int32_t min_side = 0;
    for (int32_t i = 0; i < 400; ++i) {
        nudge_ticks(CABINET_NUDGE_LEFT, 1);
        min_side = std::min(min_side, nudge_state.side_offset);
    }
    EXPECT_EQ(min_side, -0x40000);
}

TEST_F(NudgeTest, HardForwardNudgeClosesThePlumbBobForTenTicksAtATime) {
    int32_t first_contact = -1;
    for (int32_t i = 0; i < 1000 && first_contact < 0; ++i) {
        nudge_ticks(CABINET_NUDGE, 1);
        if (nudge_state.bob_contact == 10) first_contact = i;
    }
    ASSERT_GE(first_contact, 0);
    switch_levels_build();
    EXPECT_EQ(switch_levels[SWITCH_PLUMB_BOB], 1);
    // Every touch of the ring keeps it closed ten more ticks; it opens once the bob swings clear.
    int32_t closed_ticks = 1, last_touch = 0;
    for (int32_t i = 1; i < 2000; ++i) {
        nudge_ticks(0, 1);
        if (nudge_state.bob_contact == 10) last_touch = i;
        switch_levels_build();
        if (!switch_levels[SWITCH_PLUMB_BOB]) break;
        ++closed_ticks;
    }
    EXPECT_EQ(closed_ticks, last_touch + 10);
}

TEST_F(NudgeTest, GentleNudgeLeavesThePlumbBobOpen) {
    nudge_set_strengths(0.3f, 0.3f);
    for (int32_t i = 0; i < 30; ++i) nudge_ticks(CABINET_NUDGE_RIGHT, 1);
    nudge_ticks(0, 1500);
    EXPECT_EQ(nudge_state.bob_contact, 0);
}

TEST_F(NudgeTest, HalfStrengthHalvesTheFirstVelocityAndThePush) {
    nudge_set_strengths(0.5f, 0.5f);
    nudge_ticks(CABINET_NUDGE_RIGHT | CABINET_NUDGE, 1);
    EXPECT_EQ(nudge_state.side_push, 179);
    EXPECT_EQ(nudge_state.forward_push, 179);
    EXPECT_EQ(nudge_state.side_velocity, 1024);
    EXPECT_EQ(nudge_state.forward_velocity, 1024);
    nudge_set_strengths(1.0f, 1.0f);
    nudge_ticks(0, 1);
    nudge_ticks(CABINET_NUDGE_RIGHT, 1);
    EXPECT_EQ(nudge_state.side_push, 358);
    EXPECT_EQ(nudge_state.side_velocity, 2049);
}

// A push that lands exactly on a limit stops there and the table returns; one that ends one short
// goes on pushing. The side has a limit each way, the forward nudge one.
TEST_F(NudgeTest, EachOffsetLimitHoldsAtExactlyTheLimitAndNotOneShort) {
    struct LIMIT_CASE {
        const char* name;
        int32_t held;
        int32_t limit;  // signed
        int32_t short_by;
    };
    const LIMIT_CASE cases[] = {
        {"right at the limit", CABINET_NUDGE_RIGHT, 0x40000, 0},
        {"right one short", CABINET_NUDGE_RIGHT, 0x40000, 1},
        {"left at the limit", CABINET_NUDGE_LEFT, -0x40000, 0},
        {"left one short", CABINET_NUDGE_LEFT, -0x40000, 1},
        {"forward at the limit", CABINET_NUDGE, 0x80000, 0},
        {"forward one short", CABINET_NUDGE, 0x80000, 1},
    };
    for (const LIMIT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        nudge_init();
        // Held from before: a push under way. Its next step adds one to the velocity's size
        // (358 / 256), so the offset moves by 1000 this tick.
        const int32_t sign = c.limit < 0 ? -1 : 1;
        const int32_t start = c.limit - sign * (1000 + c.short_by);
        const bool forward = c.held == CABINET_NUDGE;
        int32_t& offset = forward ? nudge_state.forward_offset : nudge_state.side_offset;
        int32_t& velocity = forward ? nudge_state.forward_velocity : nudge_state.side_velocity;
        int32_t& phase = forward ? nudge_state.forward_phase : nudge_state.side_phase;
        const int32_t pushing = sign < 0 ? 2 : 1;
        offset = start;
        velocity = sign * 999;
        phase = pushing;
        previous_ = c.held;
        nudge_ticks(c.held, 1);
        if (c.short_by == 0) {
            EXPECT_EQ(offset, c.limit);
            EXPECT_EQ(velocity, 0);
            EXPECT_EQ(phase, forward ? 3 : 4);
        } else {
            EXPECT_EQ(offset, c.limit - sign * c.short_by);
            EXPECT_EQ(velocity, sign * 1000);
            EXPECT_EQ(phase, pushing);
        }
    }
}

// Letting go of a nudge under way turns the table back at once, in each direction: the push stops
// and the spring pulls the offset back toward the middle.
TEST_F(NudgeTest, LettingGoTurnsTheTableBackEachWay) {
    struct RELEASE_CASE {
        const char* name;
        int32_t held;
        bool forward;
        int32_t sign;
    };
    const RELEASE_CASE cases[] = {
        {"right", CABINET_NUDGE_RIGHT, false, 1},
        {"left", CABINET_NUDGE_LEFT, false, -1},
        {"forward", CABINET_NUDGE, true, 1},
    };
    for (const RELEASE_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        nudge_init();
        previous_ = 0;
        nudge_ticks(c.held, 5);
        const int32_t& offset = c.forward ? nudge_state.forward_offset : nudge_state.side_offset;
        const int32_t& velocity = c.forward ? nudge_state.forward_velocity : nudge_state.side_velocity;
        const int32_t& phase = c.forward ? nudge_state.forward_phase : nudge_state.side_phase;
        const int32_t pushed = offset;
        ASSERT_EQ(pushed > 0 ? 1 : -1, c.sign);
        nudge_ticks(0, 1);
        EXPECT_EQ(phase, c.forward ? 3 : 4);
        EXPECT_EQ(velocity > 0 ? 1 : velocity < 0 ? -1 : 0, -c.sign) << velocity;
        EXPECT_EQ(offset, pushed + velocity);
        if (!c.forward) EXPECT_EQ(nudge_state.side_push, 0);
    }
}

// Each nudge moves the table, the tilt bob and a ball rolling on the table its own way: the ball
// gains the table's side velocity and loses its forward velocity, tick by tick. Both sides pressed
// at once push right.
TEST_F(NudgeTest, EachDirectionMovesTheTableTheBobAndTheBallItsOwnWay) {
    constexpr int32_t kTicks = 6;
    const auto roll = [&](int32_t held, int64_t& side_sum, int64_t& forward_sum) {
        nudge_init();
        previous_ = 0;
        place(0, 160, 400);
        side_sum = forward_sum = 0;
        for (int32_t i = 0; i < kTicks; ++i) {
            nudge_ticks(held, 1);
            side_sum += nudge_state.side_velocity;
            forward_sum += nudge_state.forward_velocity;
        }
        return std::make_pair(balls[0].x, balls[0].y);
    };
    int64_t side_sum = 0, forward_sum = 0;
    const auto still = roll(0, side_sum, forward_sum);
    ASSERT_EQ(side_sum, 0);

    struct DIRECTION_CASE {
        const char* name;
        int32_t held;
        int32_t side;     // sign of the table's side offset
        int32_t forward;  // sign of its forward offset
    };
    const DIRECTION_CASE cases[] = {
        {"right", CABINET_NUDGE_RIGHT, 1, 0},
        {"left", CABINET_NUDGE_LEFT, -1, 0},
        {"forward", CABINET_NUDGE, 0, 1},
        {"left and right together", CABINET_NUDGE_LEFT | CABINET_NUDGE_RIGHT, 1, 0},
    };
    const auto sign = [](int64_t v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    for (const DIRECTION_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const auto moved = roll(c.held, side_sum, forward_sum);
        EXPECT_EQ(sign(nudge_state.side_offset), c.side);
        EXPECT_EQ(sign(nudge_state.forward_offset), c.forward);
        EXPECT_EQ(sign(side_sum), c.side);
        EXPECT_EQ(sign(forward_sum), c.forward);
        EXPECT_EQ(sign(nudge_state.bob_x), c.side);
        EXPECT_EQ(sign(nudge_state.bob_y), c.forward);
        EXPECT_EQ(int64_t{moved.first} - still.first, side_sum);
        EXPECT_EQ(int64_t{moved.second} - still.second, -forward_sum);
    }
}

// A wall moves with the table: one the table moves into a still ball throws the ball back; one
// moving away from it does nothing.
class NudgeWallTest : public NudgeTest {
protected:
    void SetUp() override { start("walls"); }
    // The ball's velocity after one tick beside a wall with the nudge held.
    std::pair<int32_t, int32_t> after_one_tick(double x, double y, int32_t held) {
        nudge_init();
        previous_ = 0;
        place(0, x, y);
        nudge_ticks(held, 1);
        return {balls[0].vx, balls[0].vy};
    }
};

TEST_F(NudgeWallTest, AWallMovingIntoTheBallThrowsItBackOneMovingAwayDoesNot) {
    // The rubber post at (280, 400), radius 5: a ball 11 px to its left touches it.
    const auto post_still = after_one_tick(269, 400, 0);
    const auto post_right = after_one_tick(269, 400, CABINET_NUDGE_RIGHT);
    const auto post_left = after_one_tick(269, 400, CABINET_NUDGE_LEFT);
    EXPECT_LT(post_right.first, -physics_test::px_per_tick(0.005)) << "thrown back to the left";
    EXPECT_EQ(post_left, post_still);
    // The hard wall along y = 200 from x 100 to 130, with the ball above it.
    const auto wall_still = after_one_tick(115, 205, 0);
    const auto wall_forward = after_one_tick(115, 205, CABINET_NUDGE);
    EXPECT_GT(wall_forward.second, wall_still.second + physics_test::px_per_tick(0.005)) << "thrown back up";
}

// So does a flipper at rest: a still ball touching the top of the lower left bat (whose face looks
// up and to the right) is thrown off by a nudge that moves the bat into it (left, forward), not by
// one that moves the bat away (right).
TEST_F(NudgeTest, AFlipperMovingIntoTheBallThrowsItOffOneMovingAwayDoesNot) {
    const auto after_one_tick = [&](int32_t held) {
        nudge_init();
        previous_ = 0;
        flippers_init();
        place(0, 121, 109);
        nudge_ticks(held, 1);
        return std::make_pair(balls[0].vx, balls[0].vy);
    };
    const int32_t thrown = physics_test::px_per_tick(0.005);
    const auto still = after_one_tick(0);
    const auto left = after_one_tick(CABINET_NUDGE_LEFT);
    const auto forward = after_one_tick(CABINET_NUDGE);
    const auto right = after_one_tick(CABINET_NUDGE_RIGHT);
    EXPECT_GT(left.first, still.first + thrown);
    EXPECT_GT(left.second, still.second + thrown);
    EXPECT_GT(forward.second, still.second + thrown);
    EXPECT_LE(right.first, still.first);
    EXPECT_LE(right.second, still.second);
}

// The bob touches its ring (radius 1171, in whole 1/65536 steps) only beyond it: on the ring itself
// it swings free. Each axis, each way.
TEST_F(NudgeTest, ThePlumbBobTouchesOnlyBeyondItsRing) {
    constexpr int64_t kStep = 65536;
    struct RING_CASE {
        int32_t axis;  // 0 x, 1 y
        int64_t at;
        bool touches;
    };
    const RING_CASE cases[] = {
        {0, 1172 * kStep, true},   {0, 1171 * kStep + kStep - 1, false},
        {0, -1172 * kStep, true},  {0, -(1171 * kStep + kStep - 1), false},
        {1, 1172 * kStep, true},   {1, 1171 * kStep + kStep - 1, false},
        {1, -1172 * kStep, true},  {1, -(1171 * kStep + kStep - 1), false},
    };
    for (const RING_CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.axis ? "y " : "x ") << c.at);
        nudge_init();
        previous_ = 0;
        // Held still where it is for this tick: its speed just cancels the spring's pull.
        int32_t& position = c.axis ? nudge_state.bob_y : nudge_state.bob_x;
        int32_t& speed = c.axis ? nudge_state.bob_vy : nudge_state.bob_vx;
        position = static_cast<int32_t>(c.at);
        speed = static_cast<int32_t>((c.at * 0x29F100) >> 30);
        nudge_ticks(0, 1);
        ASSERT_EQ(position, c.at);
        EXPECT_EQ(nudge_state.bob_contact, c.touches ? 10 : 0);
    }
}

TEST_F(NudgeTest, StrengthsOutsideZeroToOneAreRefused) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.01f,
                         1.01f};
    for (float value : bad) {
        nudge_set_strengths(value, 0.5f);
        nudge_set_strengths(0.5f, value);
    }
    EXPECT_EQ(nudge_state.side_strength, 1.0f);
    EXPECT_EQ(nudge_state.forward_strength, 1.0f);
    nudge_set_strengths(0.0f, 1.0f);  // both ends are fine
    EXPECT_EQ(nudge_state.side_strength, 0.0f);
    EXPECT_EQ(nudge_state.forward_strength, 1.0f);
}

}  // namespace
