// The real table keeps every ball: balls started all over each level a ball can reach (every lane,
// orbit, ramp and wire, and close along the cabinet's walls), at rest and at a spread of speeds up
// to a hard shot in eight directions, with each moving part at rest and in its other frames, leave
// the playfield only through the drain between the flippers or an outlane, and never roll off a
// ramp's level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/machine/ball_physics.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/machine_world.h"
#include "tests/game/machine/physics_test_support.h"
#include "tests/game/machine/table_soak.h"

namespace {

// From rest to a little harder than the hardest ball seen in play (about 1.3 px a tick, the
// plunger's and the flippers' best), px per tick, each in eight directions (0 degrees up the
// table, 90 to the right).
constexpr double SPEEDS[] = {0.0, 0.35, 0.8, 1.6};
constexpr int32_t DIRECTIONS = 8;
// Long enough for the slowest start to reach the walls around it.
constexpr int32_t RUN_TICKS = 600;

// Where the balls start: a level, a box of it (or around the cells a moving patch paints), a grid
// step, and the moving part's frame.
struct SWEEP {
    std::string name;
    int32_t level;
    int32_t x0, y0, x1, y1;
    int32_t step;
    bool near_edges_only;  // only spots within reach of the playfield's edges
    int32_t patch;         // the moving patch whose frame is set, -1 for every part at rest
    int32_t frame;
    bool around_patch;     // the box is the patch's cells and a margin round them
};

void PrintTo(const SWEEP& sweep, std::ostream* os) { *os << sweep.name; }

// Wide enough round a moving part for balls to reach it from every side at every speed.
constexpr int32_t PATCH_MARGIN = 24;

// The selectors that show a patch's frame (the drop banks' frames are bits of their targets).
void select_frame(int32_t patch, int32_t frame) {
    int32_t* s = patch_selectors;
    switch (patch) {
    case 0:
        s[PATCH_SELECTOR_DROP_TARGET_0 + 1] = frame & 1;
        s[PATCH_SELECTOR_DROP_TARGET_0 + 0] = (frame >> 1) & 1;
        s[PATCH_SELECTOR_DROP_TARGET_0 + 2] = (frame >> 2) & 1;
        break;
    case 1:
        s[PATCH_SELECTOR_DROP_TARGET_0 + 4] = frame & 1;
        s[PATCH_SELECTOR_DROP_TARGET_0 + 3] = (frame >> 1) & 1;
        s[PATCH_SELECTOR_DROP_TARGET_0 + 5] = (frame >> 2) & 1;
        break;
    case 2: case 3: case 4: s[PATCH_SELECTOR_JET_BUMPER_0 + patch - 2] = frame; break;
    case 5: s[PATCH_SELECTOR_MIDDLE_RAMP_DOWN] = frame; break;
    case 6: s[PATCH_SELECTOR_LOW_DIVERTER] = frame; break;
    case 7: s[PATCH_SELECTOR_HIGH_DIVERTER] = frame; break;
    case 8: case 9: case 10: case 11: s[PATCH_SELECTOR_LOCK_GATE_ALPHA + patch - 8] = frame; break;
    case 12: s[PATCH_SELECTOR_CRYSTAL_FACE] = frame; break;
    default: break;
    }
}

class TableSweep : public physics_test::PhysicsTest, public ::testing::WithParamInterface<SWEEP> {
protected:
    void SetUp() override { start_built_table(false); }

    // The table as the sweep's moving part shows it.
    void restart(const SWEEP& sweep) {
        sim_exit();
        sim_init();
        if (sweep.patch >= 0) select_frame(sweep.patch, sweep.frame);
        moving_patches_update();
    }

    // Pixels a ball's centre reaches on a level, flooded from where balls come onto it over the
    // pixels no wall touches (and, above the main playfield, over a surface).
    static std::vector<uint8_t> reachable(int32_t level) {
        static const std::vector<std::pair<int32_t, int32_t>> seeds[4] = {
            {{150, 300}, {291, 90}, {291, 150}},                 // the playfield, the shooter lane
            {{88, 332}, {234, 380}, {270, 590}},                 // left and right ramps, the chute
            {{131, 420}, {120, 624}, {153, 470}},                // top ramp, wireform's end, crystal
            {{101, 510}, {291, 130}, {30, 320}, {12, 227}},      // middle ramp, wireform, cup, chute
        };
        std::vector<uint8_t> reached(320 * 648, 0);
        std::vector<std::pair<int32_t, int32_t>> open = seeds[level];
        while (!open.empty()) {
            const auto [x, y] = open.back();
            open.pop_back();
            if (x < 7 || x > 299 || y < 8 || y > 638 || reached[y * 320 + x]) continue;
            if (collision_map_value(COLLISION_WALL_MAP, level, x, y) != 0) continue;
            if (level > 0 && collision_map_value(COLLISION_HEIGHT_MAP, level, x, y) == 0) continue;
            reached[y * 320 + x] = 1;
            open.insert(open.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return reached;
    }

    static bool near_edge(int32_t x, int32_t y) { return x < 19 || x > 287 || y < 20 || y > 626; }

    // Runs one ball; empty while it stays on the table (or drains where the layout means it to, or
    // is held), else what it did.
    std::string run_ball() {
        for (int32_t i = 0; i < RUN_TICKS; ++i) {
            const int32_t x = balls[0].x >> 16, y = balls[0].y >> 16, from_level = balls[0].level;
            tick();
            const BALL_STATE& b = balls[0];
            if (b.state == BALL_DRAINED || b.state == BALL_TO_TROUGH) {
                const int32_t zone = b.zone - (ZONE_SWITCH_FIRST - 1);
                if (zone == ZONE_DRAIN || zone == ZONE_TO_TROUGH) return std::string();
                return "left the playfield at (" + std::to_string(x) + ", " + std::to_string(y) + ") level " +
                       std::to_string(from_level);
            }
            if (b.state != BALL_ON_PLAYFIELD) return std::string();  // a scoop, a lock, the magnet
            if (b.level > 0 && i % 8 == 0 && !table_soak::over_surface(b.level, b.x >> 16, b.y >> 16))
                return "rolled off level " + std::to_string(b.level) + " at (" + std::to_string(b.x >> 16) + ", " +
                       std::to_string(b.y >> 16) + ")";
        }
        return std::string();
    }
};

TEST_P(TableSweep, EveryBallLeavesOnlyThroughTheDrainOrAnOutlane) {
    const SWEEP& sweep = GetParam();
    restart(sweep);
    const std::vector<uint8_t> reached = reachable(sweep.level);
    int32_t x0 = sweep.x0, y0 = sweep.y0, x1 = sweep.x1, y1 = sweep.y1;
    if (sweep.around_patch) {
        const MOVING_PATCH& p = machine_world.collision.patches[sweep.patch];
        ASSERT_GT(p.width * p.height, 0) << "the patch paints no cells";
        x0 = p.column * 8 - PATCH_MARGIN;
        x1 = (p.column + p.width) * 8 + PATCH_MARGIN;
        y0 = COLLISION_MAP_TOP_Y - (p.row + p.height) * 8 - PATCH_MARGIN;
        y1 = COLLISION_MAP_TOP_Y - p.row * 8 + PATCH_MARGIN;
    }
    int32_t runs = 0, lost = 0;
    std::string report;
    for (int32_t y = y0; y <= y1; y += sweep.step) {
        for (int32_t x = x0; x <= x1; x += sweep.step) {
            if (x < 0 || x >= 320 || y < 0 || y >= 648 || !reached[y * 320 + x]) continue;
            if (sweep.near_edges_only && !near_edge(x, y)) continue;
            for (double speed : SPEEDS) {
                for (int32_t d = 0; d < (speed == 0 ? 1 : DIRECTIONS); ++d) {
                    restart(sweep);
                    const double a = d * 2 * M_PI / DIRECTIONS;
                    place(0, x, y, sweep.level, speed * std::sin(a), speed * std::cos(a));
                    ++runs;
                    const std::string what = run_ball();
                    if (what.empty()) continue;
                    if (++lost <= 12) {
                        char start[120];
                        std::snprintf(start, sizeof start, "from (%d, %d) level %d at %.2f px/tick, %d degrees: ", x, y,
                                      sweep.level, speed, d * 360 / DIRECTIONS);
                        report += start + what + "\n";
                    }
                }
            }
        }
    }
    EXPECT_GT(runs, 100) << "the sweep found few places to start";
    EXPECT_EQ(lost, 0) << lost << " of " << runs << " balls lost:\n" << report;
}

std::vector<SWEEP> sweeps() {
    std::vector<SWEEP> all = {
        {"MainPlayfieldLow", 0, 8, 8, 298, 160, 10, false, -1, 0, false},
        {"MainPlayfieldMiddle", 0, 3, 168, 298, 320, 10, false, -1, 0, false},
        {"MainPlayfieldHigh", 0, 8, 328, 298, 480, 10, false, -1, 0, false},
        {"MainPlayfieldTop", 0, 3, 488, 298, 636, 10, false, -1, 0, false},
        {"CabinetWalls", 0, 7, 8, 299, 638, 4, true, -1, 0, false},
        {"RampsAlongTheCabinet", 1, 7, 8, 299, 638, 4, true, -1, 0, false},
        {"WiresAlongTheCabinet", 3, 7, 8, 299, 638, 4, true, -1, 0, false},
        {"LeftAndRightRamps", 1, 5, 5, 299, 638, 7, false, -1, 0, false},
        {"TopRampAndCrystal", 2, 5, 5, 299, 638, 7, false, -1, 0, false},
        {"MiddleRampAndWireform", 3, 5, 5, 299, 638, 7, false, -1, 0, false},
    };
    // Each moving part that changes a wall in its other frames (the drop banks with every target
    // down; the jets' fired skirts are a pixel wider, and stand in the open table).
    static const struct {
        const char* name;
        int32_t patch, level;
        std::vector<int32_t> frames;
    } parts[] = {
        {"LeftDropTargetsDown", 0, 0, {7}},
        {"RightDropTargetsDown", 1, 0, {7}},
        {"MiddleRampFlapDown", 5, 0, {1}},
        {"LowDiverterUp", 6, 0, {1}},
        {"HighDiverterUp", 7, 1, {1}},
        {"AlphaGateOpen", 8, 2, {0}},
        {"BetaGateOpen", 9, 2, {0}},
        {"GammaGateOpen", 10, 2, {0}},
        {"DeltaGateOpen", 11, 2, {0}},
        {"CrystalFaces", 12, 2, {1, 2, 3}},
    };
    for (const auto& part : parts)
        for (int32_t frame : part.frames)
            all.push_back({std::string(part.name) + (part.frames.size() > 1 ? "Frame" + std::to_string(frame) : ""),
                           part.level, 0, 0, 0, 0, 6, false, part.patch, frame, true});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Table, TableSweep, ::testing::ValuesIn(sweeps()),
                         [](const ::testing::TestParamInfo<SWEEP>& info) { return info.param.name; });

}  // namespace
