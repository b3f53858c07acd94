// Runs the table compiler, when it has been built beside this test program, and reads what it
// wrote with the machine's own loader.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "game/machine/collision_maps.h"
#include "tests/game/machine/physics_test_support.h"
#include "tests/support/TempDir.h"

namespace {

std::string tablec_path() {
    const std::filesystem::path tool = std::filesystem::path(physics_test::build_dir()) / "tools" / "tablec" / "tablec";
    return std::filesystem::exists(tool) ? tool.string() : std::string();
}

class TablecTest : public physics_test::PhysicsTest {
protected:
    void SetUp() override {
        if (tablec_path().empty()) GTEST_SKIP() << "tablec is not built";
    }
    void TearDown() override {
        if (started_) physics_test::PhysicsTest::TearDown();
    }

    // Compiles the layout text; returns tablec's exit status and keeps what it printed.
    int compile(const std::string& text, const std::string& extra = "") {
        const std::string layout = dir.file("table.layout");
        std::ofstream(layout) << text;
        return run_on(layout, extra);
    }
    int run_on(const std::string& layout, const std::string& extra = "") {
        const std::string command = "'" + tablec_path() + "' '" + layout + "' '" + dir.file("out") + "' " + extra + " 2>&1";
        output.clear();
        FILE* pipe = ::popen(command.c_str(), "r");
        if (!pipe) return -1;
        char buffer[512];
        size_t count = 0;
        while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
        const int status = ::pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Starts the simulation on the compiled data.
    void load() {
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(dir.file("out"), "");
        headless.install(&trace);
        machine_power_up_reset();
        resource_cache_init();
        sim_init();
        started_ = true;
    }

    quorvex_test::TempDir dir;
    std::string output;
    bool started_ = false;
};

TEST_F(TablecTest, WallsFaceTheBallFromEverySide) {
    // A hard box the ball runs around: on each side the wall lies straight ahead of the ball.
    ASSERT_EQ(compile("level 0\n"
                      "surface rect 0 0 320 648 height 0   # the playfield\n"
                      "wall hard rect 100 300 140 340\n"
                      "wall metal line 200 100 260 100 side right\n"
                      "level 3\n"
                      "wall rubber circle 160 500 20\n"),
              0)
        << output;
    load();
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 120, 343), 192 + 32);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 120, 296), 192 + 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 96, 320), 192 + 16);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 143, 320), 192 + 48);
    // A line with the ball on its right (below it, going +x): felt from below, pushing back from behind.
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 230, 96), 64 + 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 230, 103), 64 + 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 230, 108), 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 230, 92), 0);
    // The post on level 3: every pixel of it is rubber, facing its centre, never the hard code 191.
    int32_t seen_62 = 0, seen_0 = 0;
    for (int32_t y = 470; y <= 530; ++y) {
        for (int32_t x = 130; x <= 190; ++x) {
            const int32_t m = collision_map_value(COLLISION_WALL_MAP, 3, x, y);
            if (m == 0) continue;
            ASSERT_GE(m, 128) << x << ", " << y;
            ASSERT_LE(m, 190) << x << ", " << y;
            seen_62 += m == 128 + 62;
            seen_0 += m == 128;
        }
    }
    EXPECT_GT(seen_62, 0);
    EXPECT_GT(seen_0, 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 3, 160, 524), 128 + 32);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 3, 160, 473), 128 + 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 3, 160, 540), 0);
    EXPECT_EQ(collision_map_value(COLLISION_HEIGHT_MAP, 3, 160, 500), 0);
    EXPECT_EQ(collision_map_value(COLLISION_HEIGHT_MAP, 0, 160, 500), 1);
}

// A pixel stands for the ball centre anywhere in it, so a shape covers the pixels whose middles it
// covers: a rectangle from X0 to X1 covers pixels X0 to X1 - 1, a circle those within its radius, a
// wall those within its band. Each edge is checked at the last pixel covered and the first not.
TEST_F(TablecTest, ShapesCoverTheirPixelsToTheEdgeAndNotOnePast) {
    ASSERT_EQ(compile("level 0\n"
                      "surface rect 0 0 320 648 height 0\n"
                      "zone 5 rect 100 200 110 210\n"
                      "zone 6 circle 160 300 10\n"
                      "wall hard rect 100 400 140 440\n"
                      "wall metal line 200 100 260 100 side right\n"
                      "level 1\n"
                      "wall hop rect 100 400 140 440\n"
                      "level 3\n"
                      "wall rubber line 100 300 200 312.33 side right\n"
                      "wall rubber line 100 400 200 407.38 side right\n"),
              0)
        << output;
    load();
    struct PIXEL_CASE {
        int32_t kind, level, x, y;
        int32_t value;  // -1: any wall
    };
    const int32_t zone = COLLISION_ZONE_MAP, wall = COLLISION_WALL_MAP;
    const PIXEL_CASE cases[] = {
        // The zone rectangle, edge by edge.
        {zone, 0, 100, 205, 133}, {zone, 0, 99, 205, 0}, {zone, 0, 109, 205, 133}, {zone, 0, 110, 205, 0},
        {zone, 0, 105, 200, 133}, {zone, 0, 105, 199, 0}, {zone, 0, 105, 209, 133}, {zone, 0, 105, 210, 0},
        // The zone circle: pixel middles 9.5 px from its centre are in, 10.5 px out.
        {zone, 0, 169, 300, 134}, {zone, 0, 170, 300, 0}, {zone, 0, 150, 300, 134}, {zone, 0, 149, 300, 0},
        {zone, 0, 160, 309, 134}, {zone, 0, 160, 310, 0}, {zone, 0, 160, 290, 134}, {zone, 0, 160, 289, 0},
        // The hard box is felt 6.5 px out and not 7.5 px out, on every side.
        {wall, 0, 93, 420, 192 + 16}, {wall, 0, 92, 420, 0}, {wall, 0, 146, 420, 192 + 48}, {wall, 0, 147, 420, 0},
        {wall, 0, 120, 393, 192 + 0}, {wall, 0, 120, 392, 0}, {wall, 0, 120, 446, 192 + 32}, {wall, 0, 120, 447, 0},
        // The line, from below only.
        {wall, 0, 230, 93, 64 + 0}, {wall, 0, 230, 92, 0},
        // A hop wall's 32 directions: into it from below, the left, above and the right.
        {wall, 1, 120, 393, 32 + 0}, {wall, 1, 93, 420, 32 + 8}, {wall, 1, 120, 446, 32 + 16}, {wall, 1, 146, 420, 32 + 24},
        // Rubber has no direction 63: a direction of 62.75 takes 62, one of 63.25 takes 0.
        {wall, 3, 150, 302, 128 + 62}, {wall, 3, 150, 400, 128 + 0},
    };
    for (const PIXEL_CASE& c : cases)
        EXPECT_EQ(collision_map_value(c.kind, c.level, c.x, c.y), c.value)
            << (c.kind == zone ? "zone" : "wall") << " map " << c.level << " at " << c.x << ", " << c.y;
}

// A shape reaching past the playfield's side is cut there: nothing of it wraps round to the other
// side.
TEST_F(TablecTest, ShapesPastTheEdgesStopThere) {
    ASSERT_EQ(compile("level 0\n"
                      "surface rect 0 0 320 648 height 0\n"
                      "wall hard rect 310 300 330 340\n"
                      "wall hard rect -10 500 10 540\n"
                      "wall hard rect 150 -10 170 5\n"
                      "wall hard rect 150 640 170 660\n"),
              0)
        << output;
    load();
    for (int32_t y = 280; y <= 560; ++y) {
        // Each box with its band of 7 px.
        const bool right_box = y >= 293 && y <= 346, left_box = y >= 493 && y <= 546;
        EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 319, y) != 0, right_box) << "x 319, y " << y;
        EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 0, 0, y) != 0, left_box) << "x 0, y " << y;
    }
}

// A patch's cells hold every pixel its frames paint: cells given exactly are taken, cells one short
// on any side are refused, and cells worked out are exactly those. Patches of one level may touch
// but not share a cell.
TEST_F(TablecTest, PatchCellsAtTheirBounds) {
    // Columns 19 to 21 (x 152..175) and rows 40 to 43 (y 294..325) exactly.
    const std::string frame = "frame 0\npaint wall 200 rect 152 294 176 326\nend\n";
    const std::string surface = "level 2\nsurface rect 0 0 320 648 height 10\n";
    struct CELLS_CASE {
        const char* cells;
        bool taken;
    };
    const CELLS_CASE cases[] = {
        {" cells 19 40 3 4", true},   {" cells 20 40 2 4", false}, {" cells 19 40 2 4", false},
        {" cells 19 41 3 3", false}, {" cells 19 40 3 3", false},
    };
    for (const CELLS_CASE& c : cases) {
        EXPECT_EQ(compile(surface + "patch 8" + c.cells + "\n" + frame), c.taken ? 0 : 1) << c.cells << "\n" << output;
        if (!c.taken) EXPECT_NE(output.find("outside its cells"), std::string::npos) << c.cells << "\n" << output;
    }
    // The top row of cells ends at y 645.
    EXPECT_EQ(compile(surface + "patch 9 cells 10 1 1 1\nframe 0\npaint wall 7 rect 80 645 88 646\nend\n"), 1) << output;
    EXPECT_EQ(compile(surface + "patch 9 cells 10 0 1 1\nframe 0\npaint wall 7 rect 80 645 88 646\nend\n"), 0) << output;

    struct SHARING_CASE {
        const char* second;
        bool taken;
    };
    const SHARING_CASE sharing[] = {
        {"cells 12 20 2 2", true}, {"cells 11 20 2 2", false}, {"cells 8 20 2 2", true}, {"cells 9 20 2 2", false},
        {"cells 10 22 2 2", true}, {"cells 10 21 2 2", false}, {"cells 10 18 2 2", true}, {"cells 10 19 2 2", false},
    };
    for (const SHARING_CASE& c : sharing) {
        EXPECT_EQ(compile(surface + "patch 10 cells 10 20 2 2\nframe 0\nend\npatch 11 " + c.second + "\nframe 0\nend\n"),
                  c.taken ? 0 : 1)
            << c.second << "\n" << output;
    }

    ASSERT_EQ(compile(surface + "patch 8\n" + frame), 0) << output;
    load();
    const MOVING_PATCH& worked_out = machine_world.collision.patches[8];
    EXPECT_EQ(worked_out.column, 19);
    EXPECT_EQ(worked_out.row, 40);
    EXPECT_EQ(worked_out.width, 3);
    EXPECT_EQ(worked_out.height, 4);
}

// Every ranged number of the layout at its limit is taken, and one past it refused.
TEST_F(TablecTest, LayoutNumbersAtTheirLimits) {
    struct LIMIT_CASE {
        const char* text;
        const char* message;  // null: taken
    };
    const LIMIT_CASE cases[] = {
        {"wall hard line 0 0 10 10 band 1 core 0 width 0\n", nullptr},
        {"wall hard line 0 0 10 10 band 20 core 40 width 40\n", nullptr},
        {"wall hard line 0 0 10 10 band 0.5\n", "band runs from 1 to 20 px"},
        {"wall hard line 0 0 10 10 band 21\n", "band runs from 1 to 20 px"},
        {"wall hard line 0 0 10 10 core -1\n", "core runs from 0 to 40 px"},
        {"wall hard line 0 0 10 10 core 41\n", "core runs from 0 to 40 px"},
        {"wall hard line 0 0 10 10 width -1\n", "width runs from 0 to 40 px"},
        {"wall hard line 0 0 10 10 width 41\n", "width runs from 0 to 40 px"},
        {"surface rect 0 0 10 10 height 0\nsurface rect 0 10 10 20 height 78\n", nullptr},
        {"surface rect 0 0 10 10 height 0..78 along 0 0 0 10\n", nullptr},
        {"surface rect 0 0 10 10 height -1\n", "heights run from 0 to 78 px"},
        {"surface rect 0 0 10 10 height 79\n", "heights run from 0 to 78 px"},
        {"surface rect 0 0 10 10 height 0..79 along 0 0 0 10\n", "heights run from 0 to 78 px"},
        {"level 3\nzone 63 rect 0 0 1 1\nzone 1 rect 1 0 2 1\n", nullptr},
        {"zone 0 rect 0 0 1 1\n", "expected a whole number 1..63, found 0"},
        {"level -1\n", "expected a whole number 0..3, found -1"},
        {"patch 12 cells 38 79 2 2\nframe 3\nend\n", nullptr},
        {"patch 12 cells 39 79 2 2\nframe 0\nend\n", "the patch's cells fall outside the 40 x 81 map"},
        {"patch 12 cells 38 80 2 2\nframe 0\nend\n", "the patch's cells fall outside the 40 x 81 map"},
        {"patch 12\nframe 4\n", "expected a whole number 0..3, found 4"},
        {"patch 13\n", "expected a whole number 0..12, found 13"},
    };
    for (const LIMIT_CASE& c : cases) {
        const int status = compile(std::string("surface rect 0 0 320 648 height 0\n") + c.text);
        EXPECT_EQ(status, c.message ? 1 : 0) << c.text << "\n" << output;
        if (c.message) EXPECT_NE(output.find(c.message), std::string::npos) << c.text << "\n" << output;
    }
}

TEST_F(TablecTest, PatchFramesBecomeTheMovingPatchFile) {
    ASSERT_EQ(compile("level 2\n"
                      "surface rect 0 0 320 648 height 10\n"
                      "patch 8            # the ALPHA lock gate\n"
                      "frame 1\n"
                      "  wall hard rect 40 400 80 404\n"
                      "end\n"
                      "patch 12 cells 10 20 4 4\n"
                      "frame 3\n"
                      "  levelchange 3 rect 84 470 92 478\n"
                      "end\n"),
              0)
        << output;
    load();
    // Patch 8 starts at frame 1 (the gate closed), patch 12 at frame 0 (crystal face 0).
    EXPECT_EQ(patch_applied[8], 1);
    EXPECT_NE(collision_map_value(COLLISION_WALL_MAP, 2, 60, 402), 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 2, 88, 474), 0);
    patch_selectors[PATCH_SELECTOR_LOCK_GATE_ALPHA] = 0;
    patch_selectors[PATCH_SELECTOR_CRYSTAL_FACE] = 3;
    moving_patches_update();
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 2, 60, 402), 0);
    EXPECT_EQ(collision_map_value(COLLISION_WALL_MAP, 2, 88, 474), 12);
    const MOVING_PATCH& crystal = machine_world.collision.patches[12];
    EXPECT_EQ(crystal.column, 10);
    EXPECT_EQ(crystal.row, 20);
    EXPECT_EQ(crystal.width, 4);
    EXPECT_EQ(crystal.height, 4);
}

TEST_F(TablecTest, RefusesBadLayoutsWithTheirLine) {
    struct BAD_CASE {
        const char* text;
        const char* message;
    };
    const BAD_CASE cases[] = {
        {"level 0\nwal hard line 0 0 10 10\n", "table.layout:2: unknown statement 'wal'"},
        {"level 4\n", "table.layout:1: expected a whole number 0..3, found 4"},
        {"wall soft line 0 0 1 1\n", "unknown wall kind 'soft'"},
        {"surface rect 0 0 10 10 height 90\n", "heights run from 0 to 78 px"},
        {"surface poly 0 0 10 10\n", "this shape needs at least 3 points"},
        {"zone 64 rect 0 0 1 1\n", "expected a whole number 1..63, found 64"},
        {"wall hard circle 5 5 2 side left\n", "only lines, polylines and arcs take a side"},
        {"patch 0\nwall hard rect 0 0 1 1\nend\n", "table.layout:2: patch items go inside a 'frame'"},
        {"patch 0\nframe 8\n", "expected a whole number 0..7, found 8"},
        {"patch 2\nframe 0\nzone 1 rect 0 0 1 1\nend\n", "a patch frame holds only wall items"},
        {"patch 0\nframe 0\n", "patch 0 has no 'end'"},
        {"patch 0 cells 0 0 2 2\nframe 1\nwall hard rect 100 100 110 110\nend\n", "patch 0 paints pixel"},
        {"patch 0\nframe 1\nwall hard rect 100 100 110 110\nend\npatch 2\nframe 1\nwall hard rect 105 105 110 110\nend\n",
         "table.layout:5: patch 2 shares cells with patch 0"},
    };
    for (const BAD_CASE& c : cases) {
        EXPECT_EQ(compile(c.text), 1) << c.text;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.text << "\n" << output;
    }
}

// A wrong path or a layout that describes nothing never replaces the compiled table.
TEST_F(TablecTest, RefusesAPathThatIsNoLayoutAndWritesNothing) {
    ASSERT_EQ(compile("surface rect 0 0 320 648 height 0\n"), 0) << output;
    const std::string zone_map = dir.file("out/dat/gen/collide/phy_00.map");
    ASSERT_TRUE(std::filesystem::exists(zone_map));
    const auto written = std::filesystem::last_write_time(zone_map);
    const auto size = std::filesystem::file_size(zone_map);
    std::filesystem::create_directory(dir.file("a_folder"));
    struct NOT_A_LAYOUT {
        const char* text;  // null: the folder as the layout
        const char* message;
    };
    const NOT_A_LAYOUT cases[] = {
        {nullptr, "a_folder: not a regular file"},
        {"", "table.layout: the layout describes nothing"},
        {"# only a comment\nname empty\nlevel 2\n", "table.layout: the layout describes nothing"},
    };
    for (const NOT_A_LAYOUT& c : cases) {
        const int status = c.text ? compile(c.text) : run_on(dir.file("a_folder"));
        EXPECT_EQ(status, 1) << output;
        EXPECT_NE(output.find(c.message), std::string::npos) << output;
        EXPECT_EQ(std::filesystem::last_write_time(zone_map), written);
        EXPECT_EQ(std::filesystem::file_size(zone_map), size);
    }
    EXPECT_EQ(run_on(dir.file("missing.layout")), 1);
    EXPECT_NE(output.find("missing.layout: No such file or directory"), std::string::npos) << output;
}

TEST_F(TablecTest, DrawsEachMapAsAPicture) {
    const int status = compile("surface rect 0 0 320 648 height 0\nwall rubber circle 100 100 10 name post\n",
                               "--png '" + dir.file("png") + "'");
    if (status != 0 && output.find("without libpng") != std::string::npos) GTEST_SKIP() << output;
    ASSERT_EQ(status, 0) << output;
    for (const char* name : {"zone_0.png", "wall_0.png", "height_3.png", "overview_0.png", "overview_3.png"}) {
        std::ifstream in(dir.file(std::string("png/") + name), std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG") << name;
    }
}

}  // namespace
