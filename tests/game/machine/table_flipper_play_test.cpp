// The real table's lower flippers as a player uses them: a ball coming down an inlane onto a
// raised flipper is caught and held, a held ball is passed to the other flipper, and a held ball
// let down and flipped at reaches the shots the flipper faces within a window of flip times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "tests/game/machine/physics_test_support.h"

namespace {

class TableFlipperPlay : public physics_test::PhysicsTest {
protected:
    void SetUp() override { start_built_table(); }

    // The flipper driver as the fast rules run it: hold winding on while pressed, power winding
    // until the end-of-stroke switch closes.
    void drive(int32_t flipper, bool pressed) {
        static const int32_t eos[3] = {SWITCH_LL_FLIPPER_EOS, SWITCH_LR_FLIPPER_EOS, SWITCH_UR_FLIPPER_EOS};
        flipper_update_eos_switches();
        flippers[flipper].hold_on = pressed ? 1 : 0;
        flippers[flipper].power_on = pressed && !switch_levels[eos[flipper]] ? 1 : 0;
    }
    // Runs ticks with each lower flipper pressed or not, noting the switches that close.
    void run(int32_t ticks, bool left, bool right) {
        for (int32_t i = 0; i < ticks; ++i) {
            drive(FLIPPER_LOWER_LEFT, left);
            drive(FLIPPER_LOWER_RIGHT, right);
            tick();
            switch_levels_build();
            for (int32_t s = 0; s < SWITCH_COUNT; ++s) {
                if (switch_levels[s] && !was_closed_[s]) closed.push_back(s);
                was_closed_[s] = switch_levels[s] != 0;
            }
        }
    }
    bool closed_switch(int32_t sw) const {
        for (int32_t s : closed)
            if (s == sw) return true;
        return false;
    }
    double speed(int32_t n = 0) const {
        return std::hypot(static_cast<double>(balls[n].vx), static_cast<double>(balls[n].vy)) / 16777216.0;
    }
    // Held: for half a second more, the flipper still pressed, the ball stays on the playfield
    // beside the raised bat, at most rocking slowly on it.
    bool held_on(int32_t flipper) {
        const double px = flippers[flipper].pivot_x / 256.0, py = flippers[flipper].pivot_y / 256.0;
        for (int32_t i = 0; i < 525; ++i) {
            run(1, flipper == FLIPPER_LOWER_LEFT, flipper == FLIPPER_LOWER_RIGHT);
            const BALL_STATE& b = balls[0];
            if (b.state != BALL_ON_PLAYFIELD || b.level != 0 || speed() > 0.08) return false;
            const double dx = b.x / 65536.0 - px, dy = b.y / 65536.0 - py;
            if (std::hypot(dx, dy) > 44 || dy < -2) return false;
        }
        return true;
    }

    // The table anew for another try.
    void restart() {
        TearDown();
        SetUp();
        closed.clear();
        for (bool& c : was_closed_) c = false;
    }

    std::vector<int32_t> closed;
    bool was_closed_[SWITCH_COUNT] = {};
};

// A ball rolling down an inlane at several speeds, the flipper raised before it comes.
struct INLANE {
    const char* name;
    int32_t flipper;
    double x, y;  // where the ball starts in the inlane, px
};

class InlaneCradle : public TableFlipperPlay, public ::testing::WithParamInterface<INLANE> {};

TEST_P(InlaneCradle, ARaisedFlipperHoldsTheBallAtEverySpeed) {
    const INLANE& lane = GetParam();
    for (double down : {0.0, 0.25, 0.5, 0.75, 1.0}) {  // px per tick down the lane as it starts
        int32_t held = 0;
        std::string misses;
        for (int32_t attempt = 0; attempt < 10; ++attempt) {
            restart();
            const double x = lane.x + (attempt % 5 - 2) * 0.6;
            place(0, x, lane.y + attempt * 2, 0, 0, -down * (1.0 + 0.03 * attempt));
            run(3 * 1050, lane.flipper == FLIPPER_LOWER_LEFT, lane.flipper == FLIPPER_LOWER_RIGHT);
            if (held_on(lane.flipper)) ++held;
            else
                misses += " (" + std::to_string(balls[0].x >> 16) + "," + std::to_string(balls[0].y >> 16) + " state " +
                          std::to_string(balls[0].state) + " v " + std::to_string(speed()) + ")";
        }
        EXPECT_GE(held, 8) << "starting at " << down << " px/tick:" << misses;
    }
}

const INLANE inlanes[] = {
    {"Left", FLIPPER_LOWER_LEFT, 60, 200},
    {"Right", FLIPPER_LOWER_RIGHT, 246, 180},
};

INSTANTIATE_TEST_SUITE_P(Table, InlaneCradle, ::testing::ValuesIn(inlanes),
                         [](const ::testing::TestParamInfo<INLANE>& info) { return std::string(info.param.name); });

// A post pass: the held ball is let roll down the bat, and a short tap bounces it off the post
// above the flipper's inlane across to the other flipper, held up to catch it.
class PostPass : public TableFlipperPlay, public ::testing::WithParamInterface<INLANE> {};

TEST_P(PostPass, AShortTapAfterTheReleaseMovesTheHeldBallToTheOtherFlipper) {
    const INLANE& lane = GetParam();
    const bool left = lane.flipper == FLIPPER_LOWER_LEFT;
    const int32_t other = left ? FLIPPER_LOWER_RIGHT : FLIPPER_LOWER_LEFT;
    place(0, lane.x, lane.y, 0, 0, 0);
    run(3 * 1050, left, !left);
    ASSERT_TRUE(held_on(lane.flipper));
    const MACHINE_WORLD held = machine_world;
    const int32_t phase = phase_;
    int32_t passed = 0;
    std::string made;
    for (int32_t wait = 150; wait <= 400; wait += 10) {
        machine_world = held;
        phase_ = phase;
        run(wait, !left, left);   // the held flipper let down, the other raised
        run(12, true, true);      // the tap
        run(3000, !left, left);
        if (held_on(other)) {
            ++passed;
            made += " " + std::to_string(wait);
        }
    }
    // A player finds the timing: the tap passes the ball at several of the waits tried.
    EXPECT_GE(passed, 5) << "passed after" << made << " ticks";
}

INSTANTIATE_TEST_SUITE_P(Table, PostPass, ::testing::ValuesIn(inlanes),
                         [](const ::testing::TestParamInfo<INLANE>& info) { return std::string(info.param.name); });

// Aiming from a held ball: the player lets the flipper down and flips again as the ball rolls down
// the bat; the longest run of flip times that make a shot is the shot's window.
struct AIM {
    const char* name;
    int32_t flipper;
    int32_t made_switch;
    int32_t min_window_ms;   // the longest run of flip times that make the shot, at least
};

const AIM aims[] = {
    {"LeftFlipperRightRamp", FLIPPER_LOWER_LEFT, SWITCH_RIGHT_RAMP_EXIT, 50},
    {"LeftFlipperRightOrbit", FLIPPER_LOWER_LEFT, SWITCH_RIGHT_ORBIT_HIGH, 50},
    {"RightFlipperLeftRamp", FLIPPER_LOWER_RIGHT, SWITCH_LEFT_RAMP_EXIT, 34},
    {"RightFlipperTopRamp", FLIPPER_LOWER_RIGHT, SWITCH_TOP_RAMP_EXIT, 50},
    {"RightFlipperLeftOrbit", FLIPPER_LOWER_RIGHT, SWITCH_LEFT_ORBIT_HIGH, 28},
    {"RightFlipperMiddleOrbit", FLIPPER_LOWER_RIGHT, SWITCH_SPINNER, 21},
};

class AimFromAHeldBall : public TableFlipperPlay, public ::testing::WithParamInterface<AIM> {};

TEST_P(AimFromAHeldBall, TheShotHasAWindowOfFlipTimes) {
    const AIM& aim = GetParam();
    const bool left = aim.flipper == FLIPPER_LOWER_LEFT;
    place(0, left ? inlanes[0].x : inlanes[1].x, left ? inlanes[0].y : inlanes[1].y, 0, 0, 0);
    run(3 * 1050, left, !left);
    ASSERT_TRUE(held_on(aim.flipper));
    const MACHINE_WORLD held = machine_world;
    const int32_t phase = phase_;
    int32_t run_from = -1, longest = 0, longest_from = 0;
    std::string made_at;
    for (int32_t wait = 100; wait <= 700; ++wait) {
        machine_world = held;
        phase_ = phase;
        closed.clear();
        for (bool& c : was_closed_) c = false;
        run(wait, false, false);  // let down: the ball rolls down the bat
        run(300, left, !left);    // the flip
        run(2000, false, false);
        bool made = false;
        for (int32_t sw : closed) made = made || sw == aim.made_switch;
        if (made && run_from < 0) run_from = wait;
        if (!made && run_from >= 0) {
            if (wait - run_from > longest) {
                longest = wait - run_from;
                longest_from = run_from;
            }
            made_at += " " + std::to_string(run_from) + ".." + std::to_string(wait - 1);
            run_from = -1;
        }
    }
    const int32_t window_ms = longest * 1000 / 1050;
    EXPECT_GE(window_ms, aim.min_window_ms) << "made with flips after (ticks):" << made_at << "; longest from "
                                            << longest_from;
}

INSTANTIATE_TEST_SUITE_P(Table, AimFromAHeldBall, ::testing::ValuesIn(aims),
                         [](const ::testing::TestParamInfo<AIM>& info) { return std::string(info.param.name); });

}  // namespace
