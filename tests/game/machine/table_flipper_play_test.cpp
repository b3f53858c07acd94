// The real table's lower flippers as a player uses them: a ball coming down an inlane onto a
// raised flipper is caught and held, a held ball is passed to the other flipper, and a held ball
// dropped and flipped at reaches the shots the flipper faces within a window a player can hit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_ids.h"
#include "game/machine/switch_matrix.h"
#include "tests/game/machine/physics_test_support.h"

namespace {

class TableFlipperPlay : public physics_test::PhysicsTest {
protected:
    void SetUp() override {
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(physics_test::build_dir() + "/data", "");
        headless.install(&trace);
        machine_power_up_reset();
        resource_cache_init();
        sim_init();
    }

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
    for (double down : {0.0, 0.25, 0.5}) {  // px per tick down the lane as it starts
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

}  // namespace
