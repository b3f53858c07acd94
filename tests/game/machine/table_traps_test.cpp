// The real table's upper playfield holds no ball where the ball search cannot free it: a ball put
// down at rest anywhere a ball fits (the main playfield above the slingshots and every ramp's upper
// part) leaves by gravity, or once the ball search has pulsed the upper flipper and fired its coils,
// or comes to a place meant to hold a ball (a scoop, a lock, the trough).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_world.h"
#include "tests/game/machine/physics_test_support.h"
#include "tests/game/machine/table_soak.h"

namespace {

using physics_test::PX;
constexpr int32_t SECOND = 1050;
// Below this a ball on the main playfield is on its way to the flippers, the lanes or the drain.
constexpr int32_t UPPER_PLAYFIELD_Y = 300;

class TableTraps : public physics_test::PhysicsTest {
protected:
    void SetUp() override { start_built_table(false); }

    // Where a ball fits at rest: a surface of that level, and no wall's band at its centre.
    static bool free_spot(int32_t level, int32_t x, int32_t y) {
        if (collision_map_value(COLLISION_WALL_MAP, level, x, y) != 0) return false;
        if (level == 0) return true;
        return collision_map_value(COLLISION_HEIGHT_MAP, level, x, y) != 0 && table_soak::over_surface(level, x, y);
    }

    // Gone from the upper playfield, or somewhere meant to hold it.
    static bool left_or_held(const BALL_STATE& b) {
        if (b.state != BALL_ON_PLAYFIELD) return true;
        return b.level == 0 && b.y < UPPER_PLAYFIELD_Y * PX;
    }

    // Runs up to `ticks`, the upper flipper powered while `flipper_up` says so, firing `coil` at
    // `fire_at` (or none); true once the ball has left or is held.
    bool run(int32_t ticks, bool (*flipper_up)(int32_t), int32_t coil = -1, int32_t fire_at = -1) {
        for (int32_t i = 0; i < ticks; ++i) {
            FLIPPER_STATE& upper = flippers[FLIPPER_UPPER_RIGHT];
            const bool up = flipper_up != nullptr && flipper_up(i);
            upper.power_on = up ? 1 : 0;
            upper.hold_on = up ? 1 : 0;
            if (i == fire_at) coil_fire(coil, 50, 390);
            tick();
            if (left_or_held(balls[0])) return true;
        }
        return false;
    }

    // The ball search's physical round: the upper flipper up for 0.48 s of each second and a half,
    // then every playfield coil in turn, a quarter second apart, each given time to act.
    bool ball_search() {
        auto pulses = [](int32_t i) { return (i % (SECOND / 2)) < SECOND * 24 / 100; };
        if (run(3 * SECOND / 2, pulses)) return true;
        static constexpr int32_t coils[] = {COIL_HIGH_DIVERTER,     COIL_LOW_DIVERTER,   COIL_MIDDLE_RAMP_DOWN,
                                            COIL_LEFT_JET_BUMPER,   COIL_RIGHT_JET_BUMPER, COIL_BOTTOM_JET_BUMPER,
                                            COIL_LEFT_SLINGSHOT,    COIL_RIGHT_SLINGSHOT,  COIL_LEFT_DROPS_UP,
                                            COIL_RIGHT_DROPS_UP,    COIL_MIDDLE_SCOOP_RETRACT};
        for (int32_t coil : coils)
            if (run(SECOND * 26 / 100, nullptr, coil, 0)) return true;
        // Then the magnetic lock's sequence: the magnet picks up a ball resting in its cup.
        if (run(SECOND / 10, nullptr, COIL_MAGNO_LOCK, 0)) return true;
        // What the coils set rolling may take a while to come down.
        return run(6 * SECOND, nullptr);
    }
};

TEST_F(TableTraps, EveryBallPutDownOnTheUpperPlayfieldOrARampLeavesOrIsHeld) {
    int32_t tried = 0, by_gravity = 0, by_search = 0;
    std::string trapped;
    int32_t trapped_count = 0;
    for (int32_t level = 0; level <= 3; ++level) {
        for (int32_t y = UPPER_PLAYFIELD_Y; y <= 636; y += 5) {
            for (int32_t x = 8; x <= 298; x += 5) {
                if (!free_spot(level, x, y)) continue;
                ++tried;
                sim_exit();
                sim_init();
                place(0, x, y, level);
                if (run(8 * SECOND, nullptr)) {
                    ++by_gravity;
                    continue;
                }
                if (ball_search() || ball_search()) {
                    ++by_search;
                    continue;
                }
                if (++trapped_count <= 20)
                    trapped += "put at (" + std::to_string(x) + ", " + std::to_string(y) + ") level " +
                               std::to_string(level) + ": rests at (" + std::to_string(balls[0].x / PX) + ", " +
                               std::to_string(balls[0].y / PX) + ") level " + std::to_string(balls[0].level) + "\n";
            }
        }
    }
    std::printf("balls put down: %d, left by gravity: %d, freed by the ball search: %d, trapped: %d\n", tried,
                by_gravity, by_search, trapped_count);
    EXPECT_GT(tried, 2000);
    EXPECT_EQ(trapped_count, 0) << trapped;
}

// Where play once left a ball still, every pixel a ball fits: each ball is gone within the 10 s after
// which a resting ball counts as stuck, without the ball search's help.
TEST_F(TableTraps, BallsPutDownPixelByPixelWherePlayLeftOneStillLeaveWithinTenSeconds) {
    struct Area {
        const char* what;
        int32_t level, x0, y0, x1, y1;
        bool inside_walls;  // also inside the walls there: a moving part rising under a ball
    };
    static constexpr Area areas[] = {
        {"the top ramp hairpin's inner point", 2, 72, 586, 98, 602, false},
        {"the N-E-T drop bank, reset under the ball", 0, 154, 380, 196, 422, true},
        {"the upper right flipper's tip and the guide before it", 0, 244, 280, 272, 308, false},
    };
    std::string resting;
    for (const Area& area : areas) {
        int32_t tried = 0;
        for (int32_t y = area.y0; y <= area.y1; ++y) {
            for (int32_t x = area.x0; x <= area.x1; ++x) {
                if (!area.inside_walls && !free_spot(area.level, x, y)) continue;
                ++tried;
                sim_exit();
                sim_init();
                place(0, x, y, area.level);
                if (run(10 * SECOND, nullptr)) continue;
                resting += std::string(area.what) + ": put at (" + std::to_string(x) + ", " + std::to_string(y) +
                           "), still at (" + std::to_string(balls[0].x / PX) + ", " + std::to_string(balls[0].y / PX) +
                           ")\n";
            }
        }
        EXPECT_GT(tried, 100) << area.what;
    }
    EXPECT_EQ(resting, "");
}

}  // namespace
