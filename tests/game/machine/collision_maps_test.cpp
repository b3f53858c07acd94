#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"
#include "tests/game/machine/physics_test_support.h"
#include "tests/support/TempDir.h"

namespace {

using physics_test::PhysicsTest;
using physics_test::px;
using physics_test::px_per_tick;

struct LOOKUP_CASE {
    const char* layout;
    int32_t kind;
    int32_t level;
    int32_t x, y;
    int32_t expected;
};

TEST_F(PhysicsTest, LookupsReturnTheCodesTheLayoutsCompiledIn) {
    const LOOKUP_CASE cases[] = {
        // Walls across the bottom of each lane at y = 200, felt by ball centres up to 7 px above,
        // all facing straight down (angle 0x8000, direction index 32).
        {"walls", COLLISION_WALL_MAP, 0, 35, 203, 128 + 32},  // rubber
        {"walls", COLLISION_WALL_MAP, 0, 75, 206, 64 + 32},   // metal
        {"walls", COLLISION_WALL_MAP, 0, 115, 200, 192 + 32}, // hard
        {"walls", COLLISION_WALL_MAP, 0, 155, 203, 32 + 16},  // hop: 32 directions
        {"walls", COLLISION_WALL_MAP, 0, 195, 203, 1},        // fixed guides
        {"walls", COLLISION_WALL_MAP, 0, 235, 203, 3},
        {"walls", COLLISION_WALL_MAP, 0, 35, 208, 0},         // beyond the ball's reach
        {"walls", COLLISION_WALL_MAP, 0, 55, 206, 0},         // between the lanes
        {"walls", COLLISION_HEIGHT_MAP, 0, 100, 100, 1},      // the playfield surface
        {"walls", COLLISION_HEIGHT_MAP, 1, 100, 150, 1},      // the ramp's foot
        {"walls", COLLISION_HEIGHT_MAP, 1, 100, 599, 132},    // 40 px up: 1 + 40 x 255 / 78
        {"walls", COLLISION_WALL_MAP, 1, 75, 253, 64 + 32},
        {"zones", COLLISION_ZONE_MAP, 0, 110, 20, 128 + 48},  // the drain
        {"zones", COLLISION_ZONE_MAP, 0, 290, 260, 129},
        {"zones", COLLISION_ZONE_MAP, 0, 110, 410, 192},      // drop target pair
        {"zones", COLLISION_ZONE_MAP, 2, 60, 410, 172},       // capture zone ALPHA
        {"zones", COLLISION_ZONE_MAP, 1, 60, 410, 0},
        {"zones", COLLISION_WALL_MAP, 0, 155, 250, 20},       // push out upward
        {"zones", COLLISION_WALL_MAP, 0, 205, 255, 13},       // to level 2
        {"zones", COLLISION_WALL_MAP, 2, 205, 255, 15},       // to level 0
        {"zones", COLLISION_HEIGHT_MAP, 2, 60, 410, 1 + 65},  // 20 px: 1 + 20 x 255 / 78
        {"hole", COLLISION_HEIGHT_MAP, 0, 200, 330, 0},
        {"hole", COLLISION_HEIGHT_MAP, 0, 169, 330, 1},
        // Outside the 40 x 81 cells a lookup finds nothing; the corners inside are the map's.
        {"flat", COLLISION_HEIGHT_MAP, 0, 0, 0, 1},
        {"flat", COLLISION_HEIGHT_MAP, 0, 319, 645, 1},
        {"flat", COLLISION_HEIGHT_MAP, 0, -1, 100, 0},
        {"flat", COLLISION_HEIGHT_MAP, 0, 320, 100, 0},
        {"flat", COLLISION_HEIGHT_MAP, 0, 100, 646, 0},
        {"flat", COLLISION_HEIGHT_MAP, 0, 100, 100000, 0},
        {"flat", COLLISION_HEIGHT_MAP, 0, 100, -3, 0},
        {"flat", COLLISION_HEIGHT_MAP, 0, -100000, -100000, 0},
        {"flat", COLLISION_HEIGHT_MAP, 4, 100, 100, 0},       // no such level
    };
    std::string loaded;
    for (const LOOKUP_CASE& c : cases) {
        if (loaded != c.layout) {
            if (!loaded.empty()) {
                sim_exit();
                resource_free_all();
            }
            start(c.layout);
            loaded = c.layout;
        }
        EXPECT_EQ(collision_map_value(c.kind, c.level, c.x, c.y), c.expected)
            << c.layout << " kind " << c.kind << " level " << c.level << " at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(PhysicsTest, APatchIsCopiedWhenItsFrameChangesAndNotAgainForTheSameFrame) {
    start("patch");
    const int32_t target0[2] = {60, 300}, target1[2] = {80, 300};
    // Frame 0 (all three targets up) was copied at start.
    EXPECT_EQ(patch_applied[0], 0);
    EXPECT_NE(collision_map_value(COLLISION_WALL_MAP, 0, target1[0], target1[1]), 0);

    // Knock the map cell of target 1 out behind the patch's back: the same frame copies nothing.
    uint8_t* map = static_cast<uint8_t*>(resource_slots[machine_world.collision.map_slots[COLLISION_WALL_MAP][0]].data);
    const int32_t cell = COLLISION_MAP_COLUMNS * ((COLLISION_MAP_TOP_Y - target1[1]) / 8) + target1[0] / 8;
    map[2 * cell] = 0;
    map[2 * cell + 1] = 0;
    tick(5);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, target1[0], target1[1]), 0);

    // Target 1 down: frame 1 on the next physics tick, with target 0 still standing.
    patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + 1] = 1;
    EXPECT_EQ(moving_patch_frame(0), 1);
    physics_step();
    EXPECT_EQ(patch_applied[0], 1);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, target1[0], target1[1]), 0);
    EXPECT_NE(collision_map_value(COLLISION_WALL_MAP, 0, target0[0], target0[1]), 0);

    // Back up: frame 0 is copied again and target 1 stands in the map once more.
    patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + 1] = 0;
    physics_step();
    EXPECT_EQ(patch_applied[0], 0);
    EXPECT_NE(collision_map_value(COLLISION_WALL_MAP, 0, target1[0], target1[1]), 0);

    // All three down (frame 7): the targets are gone; a selector past the frames copies nothing.
    for (int32_t t = 0; t < 3; ++t) patch_selectors[PATCH_SELECTOR_DROP_TARGET_0 + t] = 1;
    physics_step();
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, target0[0], target0[1]), 0);
    patch_selectors[PATCH_SELECTOR_CRYSTAL_FACE] = 9;
    physics_step();
    EXPECT_EQ(patch_applied[12], 9);
}

// A copy of a compiled layout that a test may damage.
class CorruptDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        const std::filesystem::path from = physics_test::layout_root(layout_);
        std::filesystem::copy(from, data.path(), std::filesystem::copy_options::recursive);
    }
    std::string file(const std::string& name) const { return data.path() + "/dat/gen/collide/" + name; }
    std::vector<uint8_t> read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static void put_u32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
    static uint32_t get_u32(const std::vector<uint8_t>& bytes, size_t at) {
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    }
    // Starts the simulation on the damaged data; only returns if the data was accepted.
    void start_simulation() {
        HEADLESS_MACHINE headless;
        headless.files = HEADLESS_FILES(data.path(), "");
        machine_power_up_reset();
        resource_cache_init();
        sim_init();
        sim_exit();
        resource_free_all();
    }

    std::string layout_ = "patch";
    quorvex_test::TempDir data;
};

TEST_F(CorruptDataTest, TheUndamagedCopyLoads) { start_simulation(); }

TEST_F(CorruptDataTest, MapsAndTilesThatDontFitAreFatal) {
    std::vector<uint8_t> zone_map = read("phy_00.map");
    zone_map[2 * (40 * 3 + 7)] = 0xFF;  // column 7, row 3
    zone_map[2 * (40 * 3 + 7) + 1] = 0x7F;
    write("phy_00.map", zone_map);
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255),
                "Bad collision data dat/gen/collide/phy_00.map: tile 32767 at column 7, row 3 is past the 1 tiles of "
                "dat/gen/collide/phy_00.set");
    // At the bound: the first tile number past the file's one tile is refused too.
    zone_map[2 * (40 * 3 + 7)] = 0x01;
    zone_map[2 * (40 * 3 + 7) + 1] = 0x00;
    write("phy_00.map", zone_map);
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255),
                "phy_00.map: tile 1 at column 7, row 3 is past the 1 tiles of dat/gen/collide/phy_00.set");
}

TEST_F(CorruptDataTest, AShortMapIsFatal) {
    std::vector<uint8_t> heights = read("hei_02a.map");
    heights.resize(6478);
    write("hei_02a.map", heights);
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255),
                "hei_02a.map: 6478 bytes, fewer than the 6480 of 40 x 81 cells");
}

TEST_F(CorruptDataTest, ATileFileOfPartTilesIsFatal) {
    std::vector<uint8_t> tiles = read("col_01a.set");
    tiles.push_back(0);
    write("col_01a.set", tiles);
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255),
                "col_01a.set: 65 bytes is not a whole number of 64-byte tiles");
    write("col_01a.set", {});
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255), "col_01a.set: 0 bytes");
}

TEST_F(CorruptDataTest, PatchesOutsideTheMapOrTheFileAreFatal) {
    const std::vector<uint8_t> good = read("movecoll.zmp");
    const uint32_t patch0 = get_u32(good, 0);
    struct PATCH_CASE {
        size_t at;
        uint32_t value;
        const char* message;
    };
    const PATCH_CASE cases[] = {
        {0, 0xFFFFFFF0u, "patch 0 starts at 4294967280, past the end of the file"},
        {4 * 12, static_cast<uint32_t>(good.size() - 8), "patch 12 starts at"},
        {patch0 + 0, 38, "patch 0 at cell \\(38, [0-9]+\\), [0-9]+ x [0-9]+ cells, falls outside the 40 x 81 map"},
        {patch0 + 4, 80, "patch 0 at cell \\([0-9]+, 80\\)"},
        {patch0 + 8, 0x80000001u, "falls outside the 40 x 81 map"},
        {patch0 + 12, 0xFFFFFFFFu, "falls outside the 40 x 81 map"},
        {patch0 + 16 + 4 * 7, 0x7FFFFFF0u, "frame 7 of patch 0 lies outside the file"},
        {patch0 + 16 + 4 * 3, 0xFFFFFFFFu, "frame 3 of patch 0 lies outside the file"},
    };
    for (const PATCH_CASE& c : cases) {
        std::vector<uint8_t> bad = good;
        put_u32(bad, c.at, c.value);
        write("movecoll.zmp", bad);
        EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255), c.message) << c.message;
    }
    // A frame that names a tile the wall tiles don't have.
    std::vector<uint8_t> bad = good;
    const uint32_t frame2 = patch0 + 16 + get_u32(good, patch0 + 16 + 4 * 2);
    bad[frame2] = 0xFF;
    bad[frame2 + 1] = 0xFF;
    write("movecoll.zmp", bad);
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255),
                "frame 2 of patch 0 uses tile 65535, past the [0-9]+ wall tiles of level 0");
    write("movecoll.zmp", std::vector<uint8_t>(good.begin(), good.begin() + 40));
    EXPECT_EXIT(start_simulation(), ::testing::ExitedWithCode(255), "too short for the offsets of 13 patches");
}

TEST_F(PhysicsTest, AHoleDropsABallIntoTheMiddleOrTheTopScoopBySide) {
    start("hole");
    struct HOLE_CASE {
        double x;
        int32_t entering;
        int32_t scoop;
    };
    const HOLE_CASE cases[] = {{199.0, BALL_ENTERING_MIDDLE_SCOOP, BALL_IN_MIDDLE_SCOOP},
                               {200.0, BALL_ENTERING_TOP_SCOOP, BALL_IN_TOP_SCOOP}};
    int32_t ball = 0;
    for (const HOLE_CASE& c : cases) {
        trace.entries.clear();
        BALL_STATE& b = place(ball, c.x, 330.0);
        tick(1);
        EXPECT_EQ(b.lifted, 2) << c.x;
        EXPECT_EQ(b.vx, 0);
        EXPECT_EQ(b.vy, 0);
        EXPECT_EQ(ball_sounds(16), 1);
        int32_t ticks = 1;
        while (b.state == BALL_ON_PLAYFIELD && ticks < 1000) {
            tick(1);
            ++ticks;
        }
        EXPECT_EQ(b.state, c.entering) << c.x;
        EXPECT_EQ(ball_sounds(16), 1) << "one hole sound while the ball falls";
        EXPECT_EQ(b.x, px(c.x));  // straight down
        tick(500 + 20);
        EXPECT_EQ(b.state, c.scoop) << c.x;
        ++ball;
    }
}

TEST_F(PhysicsTest, HoleEdgesAreLipsAndFlyingBallsCrossHoles) {
    start("hole");
    BALL_STATE& b = place(0, 150.0, 330.0);
    struct LIP_CASE {
        int32_t x, y;
        int32_t slope_x, slope_y;
    };
    // Surface 7 px to the left only: a lip sloping right and up; surface 7 px below only: up.
    const LIP_CASE cases[] = {{172, 330, 5, 5}, {190, 302, 0, 5}};
    for (const LIP_CASE& c : cases) {
        b.floor = px(3);
        ball_map_lookup(0, c.x, c.y);
        EXPECT_EQ(b.lifted, 0) << c.x;
        EXPECT_EQ(b.slope_x, c.slope_x) << c.x;
        EXPECT_EQ(b.slope_y, c.slope_y) << c.x;
        EXPECT_EQ(b.floor, 0) << c.x;
    }
    // Surface 7 px above: the ball rolls on without a floor change.
    b.floor = px(3);
    ball_map_lookup(0, 200, 354);
    EXPECT_EQ(b.lifted, 0);
    EXPECT_EQ(b.floor, px(3));
    EXPECT_EQ(b.slope_x, 0);
    // In the air, or above the surface, a ball crosses the hole.
    b.lifted = 1;
    b.z = px(2);
    ball_map_lookup(0, 200, 330);
    EXPECT_EQ(b.lifted, 1);
    EXPECT_EQ(b.floor, 0);
    EXPECT_EQ(ball_sounds(16), 0);
}

TEST_F(PhysicsTest, ZonesPressTheirDevices) {
    start("zones");
    BALL_STATE& b = place(0, 290.0, 270.0);
    tick(1);
    EXPECT_EQ(mechanisms.devices[6].position, 0x10000);  // PLUNGER LANE

    // A resting gate crossed from behind swings open; crossed forward it closes its switch.
    EXPECT_EQ(mechanisms.devices[36].position, 0x8000);
    place(0, 30.0, 410.0);
    tick(1);
    EXPECT_EQ(mechanisms.devices[36].position, 1);
    mechanisms.devices[36].position = 0x8000;
    place(0, 30.0, 450.0);
    tick(1);
    EXPECT_EQ(mechanisms.devices[36].position, 0x10000);

    // The spinner takes the ball's forward speed, held within its 25 bits.
    place(0, 70.0, 410.0, 0, 0.0, -0.5);
    tick(1);
    EXPECT_EQ(mechanisms.devices[39].position, 0x200000);
    EXPECT_EQ(mechanisms.devices[39].velocity, b.vy);

    // A drop target pair: both targets start to fall; a diverter path blocks the diverter.
    place(0, 110.0, 410.0);
    tick(1);
    EXPECT_EQ(mechanisms.devices[0].position, 1);
    EXPECT_EQ(mechanisms.devices[1].position, 1);
    EXPECT_EQ(mechanisms.devices[2].position, 0);
    place(0, 110.0, 450.0);
    physics_step();
    EXPECT_EQ(diverter_blocked[DIVERTER_LOW], 1);

    // Zone 54 sends a ball that isn't moving right straight to the trough.
    place(9, 70.0, 450.0, 0, -0.1, 0.0);
    tick(2);
    EXPECT_EQ(balls[9].state, BALL_TROUGH_10);
}

// The spinner's speed holds 25 bits (1 px a tick is 2^24). A faster ball must not wrap round to a
// slow or backward spin: the harder the shot through it, the more it turns, up to its most.
TEST_F(PhysicsTest, AHarderShotThroughTheSpinnerTurnsItAtLeastAsOften) {
    start("zones");
    const struct {
        double up;            // px a tick
        int32_t held_at;      // the spinner's speed when the ball's is past its range, else 0
    } passes[] = {
        {0.5, 0}, {0.99, 0}, {1.5, (1 << 24) - 1}, {3.0, (1 << 24) - 1}, {-1.5, -(1 << 24)},
    };
    int32_t closures_before = 0;
    for (const auto& pass : passes) {
        BALL_STATE& b = place(0, 70.0, 410.0, 0, 0.0, pass.up);
        tick(1);
        MECHANISM_DEVICE& spinner = mechanisms.devices[39];
        EXPECT_EQ(spinner.velocity, pass.held_at != 0 ? pass.held_at : b.vy) << pass.up << " px a tick";
        // The ball goes; the spinner turns on until it rests.
        balls[0].state = BALL_TROUGH_10;
        active_balls_build();
        int32_t closures = 0;
        bool closed = false;
        for (int32_t t = 0; t < 10 * 1050; ++t) {
            tick(1);
            const bool now = spinner.position >= 0x200001 && spinner.position <= 0x5FFFFF;
            if (now && !closed) ++closures;
            closed = now;
        }
        if (pass.up > 0) {
            EXPECT_GE(closures, closures_before) << pass.up << " px a tick";
            closures_before = closures;
        } else {
            EXPECT_GE(closures, 15) << "a hard shot down through the spinner";
        }
    }
    EXPECT_GE(closures_before, 15) << "a hard shot up through the spinner";
}

TEST_F(PhysicsTest, ADrainedBallReachesTheTroughAfter751StateSteps) {
    start("zones");
    // Ball 9 comes off the trough entry, rolls into the drain and comes back to it.
    BALL_STATE& b = place(9, 150.0, 30.0);
    tick(1);
    EXPECT_EQ(b.state, BALL_DRAINED);
    EXPECT_EQ(ball_sounds(17), 1);
    int32_t ticks = 1;
    while (b.state == BALL_DRAINED && ticks < 2000) {
        tick(1);
        ++ticks;
    }
    EXPECT_EQ(ticks, 751);
    EXPECT_EQ(b.state, BALL_TROUGH_10);
    EXPECT_EQ(ball_sounds(17), 1) << "the drain is pressed once";
    const auto changes = trace.of_kind(MACHINE_TRACE_BALL_STATE);
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[changes.size() - 2].b, BALL_DRAINED);
    EXPECT_EQ(changes[changes.size() - 2].c, BALL_TO_TROUGH);
    EXPECT_EQ(changes.back().c, BALL_TROUGH_10);
    EXPECT_EQ(changes[changes.size() - 2].tick, changes.back().tick);
}

TEST_F(PhysicsTest, TroughBallsRollDownOnePositionAtATimeWhenTheOneBelowIsFree) {
    start("flat");
    // Take balls 0 and 1 out at the exit end; the others roll down, never two in one position.
    place(0, 100.0, 600.0);
    place(1, 200.0, 600.0);
    std::vector<uint32_t> move_ticks[BALL_COUNT];
    uint32_t now = 0;
    for (int32_t t = 0; t < 1200; ++t) {
        int32_t before[BALL_COUNT];
        for (int32_t n = 0; n < BALL_COUNT; ++n) before[n] = balls[n].state;
        tick(1);
        ++now;
        int32_t occupied[BALL_STATE_COUNT] = {};
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const int32_t s = balls[n].state;
            if (s >= BALL_TROUGH_1 && s <= BALL_TROUGH_10) {
                ASSERT_EQ(occupied[s]++, 0) << "two balls in " << s;
            }
            if (s != before[n] && s >= BALL_TROUGH_1 && s <= BALL_TROUGH_10) move_ticks[n].push_back(now);
        }
    }
    // Ball 2 starts in trough position 3 with the two below it free: it rolls on at once, and again
    // once the hold it took there (257 + 2 ticks) has run out.
    EXPECT_EQ(move_ticks[2], (std::vector<uint32_t>{1, 1 + 259 + 1}));
    EXPECT_EQ(balls[2].state, BALL_TROUGH_1);
    // The ball above waits for the census to see position 3 free, then follows one step behind.
    EXPECT_EQ(balls[3].state, BALL_TROUGH_1 + 1);
}

TEST_F(PhysicsTest, ABallRestingInACaptureZoneIsLockedAfter526Steps) {
    start("zones");
    for (int32_t round = 0; round < 2; ++round) {
        const int32_t n = round;
        BALL_STATE& b = place(n, 60.0, 410.0, 2);
        // Held in place, as the lock's gate would hold it.
        int32_t steps = 0;
        while (b.state == BALL_ON_PLAYFIELD && steps < 600) {
            b.x = px(60.0);
            b.y = px(410.0);
            b.vx = b.vy = 0;
            tick(1);
            ++steps;
        }
        EXPECT_EQ(steps, 526) << round;
        // The first ball takes the empty lock; the second finds it taken and drops toward the top
        // scoop (its state time runs on, so it lands in the free scoop in the same step).
        const int32_t expected = round == 0 ? BALL_TIME_ZONE_ALPHA : BALL_ENTERING_TOP_SCOOP;
        bool seen = false;
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_BALL_STATE))
            seen = seen || (e.a == n && e.b == BALL_ON_PLAYFIELD && e.c == expected);
        EXPECT_TRUE(seen) << round;
        EXPECT_EQ(b.state, round == 0 ? BALL_TIME_ZONE_ALPHA : BALL_IN_TOP_SCOOP) << round;
        EXPECT_EQ(b.zone, 0);
    }
}

TEST_F(PhysicsTest, PushOutCellsMoveABallOnceAndLevelChangesTakeItUpAndDown) {
    start("zones");
    BALL_STATE& b = place(0, 155.0, 250.5);
    ball_walls_collide(0);
    // Pushed up into the second push-out cell, where it stays this tick.
    EXPECT_EQ(b.y, px(251));
    EXPECT_EQ(b.contact, CONTACT_NONE);
    ball_walls_collide(0);
    EXPECT_EQ(b.y, px(252));

    place(0, 205.0, 255.0, 0, 0.0, 0.5);
    ball_walls_collide(0);
    EXPECT_EQ(b.level, 2);
    EXPECT_EQ(b.map_x, 0);
    // Down from level 2: the ball leaves the ramp in the air.
    b.lifted = 0;
    b.floor = px(20);
    ball_walls_collide(0);
    EXPECT_EQ(b.level, 0);
    EXPECT_EQ(b.lifted, 1);
    EXPECT_EQ(b.floor, 0);
    EXPECT_EQ(b.vz, 0);
}

TEST_F(PhysicsTest, TheLockTubePositionsCloseTheirSwitchesByProximity) {
    start("flat");
    const int32_t floors[3] = {774631, 1712086, 2649541};
    for (int32_t i = 0; i < 3; ++i) {
        for (int32_t d = 29; d <= 31; ++d) mechanisms.devices[d].position = 0;
        BALL_STATE& b = balls[0];
        b.x = 0xA86C6;
        b.y = 0xE331C8;
        b.z = floors[i];
        ball_proximity_switches(0);
        for (int32_t d = 29; d <= 31; ++d)
            EXPECT_EQ(mechanisms.devices[d].position, d == 29 + i ? 0x10000 : 0) << "position " << i << " device " << d;
    }
}

TEST_F(PhysicsTest, TheRoundPostsOfTheLowerPlayfieldTurnTheBall) {
    start("flat");
    // Straight down onto the centre post between the flippers (153 px, 68.4 px).
    BALL_STATE& b = place(0, 153.0, 82.0, 0, 0.0, -1.0);
    int32_t ticks = 0;
    while (b.vy < 0 && ticks < 20) {
        tick(1);
        ++ticks;
    }
    EXPECT_LT(ticks, 20);
    EXPECT_GT(b.vy, 0);
    EXPECT_EQ(b.contact, CONTACT_HOP);
}

}  // namespace
