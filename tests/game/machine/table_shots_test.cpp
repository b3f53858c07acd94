// The real table: scripted shots (a ball placed with a velocity, or a flipper's swing) each close
// the switches their shot is made of, in order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_ids.h"
#include "game/machine/switch_matrix.h"
#include "tests/game/machine/physics_test_support.h"

namespace {

struct SHOT {
    const char* name;
    double x, y;    // px
    double speed;   // px per tick
    double degrees; // direction, 0 up the table, 90 to the right
    int32_t level;
    int32_t ticks;
    std::vector<std::string> switches;  // closed in this order (others may close between them)
    int32_t flipper = -1;  // a flipper pressed from tick flip_at for flip_ticks
    int32_t flip_at = 0;
    int32_t flip_ticks = 300;
    int32_t coil = -1;     // a coil fired at tick fire_at (full strength)
    int32_t fire_at = 0;
    int32_t final_state = BALL_ON_PLAYFIELD;  // the ball's state at the end
    int32_t fire_cs = 50;  // how long the coil is held
};

class TableShotsTest : public physics_test::PhysicsTest {
protected:
    void start_table() { start_built_table(); }

    // Runs the physics and notes each switch as it closes.
    void run(int32_t ticks, int32_t flipper = -1, int32_t flip_from = 0, int32_t flip_to = 0) {
        static const int32_t eos[3] = {SWITCH_LL_FLIPPER_EOS, SWITCH_LR_FLIPPER_EOS, SWITCH_UR_FLIPPER_EOS};
        for (int32_t i = 0; i < ticks; ++i) {
            if (flipper >= 0) {
                flipper_update_eos_switches();
                const bool pressed = i >= flip_from && i < flip_to;
                flippers[flipper].hold_on = pressed ? 1 : 0;
                flippers[flipper].power_on = pressed && !switch_levels[eos[flipper]] ? 1 : 0;
            }
            if (coil_ >= 0 && i == fire_at_) coil_fire(coil_, fire_cs_, 390);
            tick();
            switch_levels_build();
            const double v = std::hypot(static_cast<double>(balls[0].vx), static_cast<double>(balls[0].vy)) / 16777216.0;
            if (v > fastest_) fastest_ = v;
            if (i % 25 == 0 && (i < 1000 || i >= ticks - 1000)) {
                char step[64];
                std::snprintf(step, sizeof step, " %d:(%.0f,%.0f,%d)", i, balls[0].x / 65536.0, balls[0].y / 65536.0,
                              balls[0].level);
                path_ += step;
            }
            for (int32_t s = 0; s < SWITCH_COUNT; ++s) {
                const bool level = switch_levels[s] != 0;
                if (level && !was_closed_[s] && std::string(switch_names[s]).rfind("TROUGH", 0) != 0)
                    closed_.push_back(switch_names[s]);
                was_closed_[s] = level;
            }
        }
    }
    std::vector<std::string> closed_;
    int32_t coil_ = -1, fire_at_ = 0, fire_cs_ = 50;
    double fastest_ = 0;
    std::string path_;  // where the ball went, for the failure message
    bool was_closed_[SWITCH_COUNT] = {};

    static bool in_order(const std::vector<std::string>& seen, const std::vector<std::string>& wanted) {
        size_t next = 0;
        for (const std::string& name : seen)
            if (next < wanted.size() && name == wanted[next]) ++next;
        return next == wanted.size();
    }

    static std::string joined(const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    }
};

class TableShotCase : public TableShotsTest, public ::testing::WithParamInterface<SHOT> {};

TEST_P(TableShotCase, ClosesItsSwitchesInOrder) {
    const SHOT& shot = GetParam();
    start_table();
    const double a = shot.degrees * 3.14159265358979 / 180.0;
    place(0, shot.x, shot.y, shot.level, shot.speed * std::sin(a), shot.speed * std::cos(a));
    switch_levels_build();
    for (int32_t s = 0; s < SWITCH_COUNT; ++s) was_closed_[s] = switch_levels[s] != 0;
    coil_ = shot.coil;
    fire_at_ = shot.fire_at;
    fire_cs_ = shot.fire_cs;
    run(shot.ticks, shot.flipper, shot.flip_at, shot.flip_at + shot.flip_ticks);
    EXPECT_EQ(balls[0].state, shot.final_state) << "path:" << path_;
    const std::vector<std::string>& seen = closed_;
    EXPECT_TRUE(in_order(seen, shot.switches)) << "closed: " << joined(seen) << "\nwanted: " << joined(shot.switches)
                                               << "\nball at (" << balls[0].x / 65536.0 << ", " << balls[0].y / 65536.0
                                               << ") level " << balls[0].level << " state " << balls[0].state
                                               << " fastest " << fastest_ << "\npath:" << path_;
}

// Speeds in px per tick; directions in degrees from straight up the table, clockwise.
const SHOT shots[] = {
    // The serve: a ball at the trough's exit rolls onto the plunger's tip; the plunger sends it up
    // the wireform and down the top ramp past its exit, beside the magnet's cup and into the left
    // inlane.
    {"Serve", 272, 106, 0, 0, 0, 3800, {"PLUNGER LANE", "TOP RAMP EXIT", "LEFT INLANE"}, -1, 0, 0,
     COIL_PLUNGER, 700},
    {"LeftOrbit", 16, 300, 3.0, 0, 0, 1500, {"LEFT ORBIT LOW", "LEFT ORBIT HIGH", "RIGHT ORBIT HIGH", "RIGHT ORBIT LOW"}},
    {"RightOrbit", 292, 370, 3.0, 0, 0, 1500, {"RIGHT ORBIT LOW", "RIGHT ORBIT HIGH", "LEFT ORBIT HIGH", "LEFT ORBIT LOW"}},
    // The low diverter, raised, turns a ball rising up the right orbit along its blade into the top
    // scoop, at a flipper's speed and at the runner's.
    {"RightOrbitDiverted", 289, 380, 1.0, 0, 0, 1500, {"RIGHT ORBIT LOW", "RIGHT ORBIT HIGH", "TOP SCOOP"}, -1, 0, 0,
     COIL_LOW_DIVERTER, 0, BALL_IN_TOP_SCOOP, 150},
    {"RightOrbitDivertedFast", 292, 370, 3.0, 0, 0, 1500, {"RIGHT ORBIT LOW", "RIGHT ORBIT HIGH", "TOP SCOOP"}, -1, 0, 0,
     COIL_LOW_DIVERTER, 0, BALL_IN_TOP_SCOOP, 150},
    {"LeftRamp", 89, 300, 3.0, -4, 0, 2000, {"LEFT RAMP ENTRY", "LEFT RAMP EXIT", "LEFT INLANE"}},
    {"RightRamp", 233, 342, 3.0, 6, 0, 2000, {"RIGHT RAMP ENTRY", "RIGHT RAMP EXIT", "RIGHT INLANE"}},
    // The high diverter, fired, turns the right ramp's ball at the hairpin into the top scoop.
    {"RightRampDiverted", 233, 342, 3.0, 6, 0, 3000, {"RIGHT RAMP ENTRY", "TOP SCOOP"}, -1, 0, 0, COIL_HIGH_DIVERTER, 0,
     BALL_IN_TOP_SCOOP, 300},
    {"TopRamp", 132, 385, 3.0, -3, 0, 2000, {"TOP RAMP ENTRY", "TOP RAMP EXIT", "LEFT INLANE"}},
    {"MiddleOrbit", 101, 460, 3.0, 0, 0, 1500, {"MIDDLE RAMP ENTRY", "SPINNER", "MIDDLE ORBIT EXIT"}},
    // With the middle ramp down the same shot climbs the ramp and comes down into the magnet's cup.
    {"MiddleRamp", 101, 460, 3.0, 0, 0, 2500, {"MIDDLE RAMP ENTRY", "MIDDLE RAMP EXIT", "MAGNO LOCK"}, -1, 0,
     0, COIL_MIDDLE_RAMP_DOWN, 0, BALL_ON_PLAYFIELD, 300},
    // A ball resting near the left flipper's tip, flipped, goes up the right orbit past the upper flipper.
    {"LeftFlipperToRightOrbit", 134, 96, 0, 0, 0, 1500, {"LL FLIPPER EOS", "RIGHT ORBIT LOW", "RIGHT ORBIT HIGH"}, 0, 2, 300},
    {"LeftOutlanes", 36, 230, 0.3, 180, 0, 600, {"HIGHER LEFT OUTLANE", "LOWER LEFT OUTLANE"}, -1, 0, 0, -1, 0,
     BALL_TO_TROUGH},
    {"LeftInlane", 58, 250, 0.3, 180, 0, 400, {"LEFT INLANE"}},
    {"RightOutlane", 268, 160, 0.3, 180, 0, 400, {"RIGHT OUTLANE"}, -1, 0, 0, -1, 0, BALL_TO_TROUGH},
    {"RightInlane", 247, 175, 0.3, 180, 0, 400, {"RIGHT INLANE"}},
    {"LeftSling", 110, 200, 1.0, 240, 0, 200, {"LEFT SLING"}},
    {"RightSling", 196, 200, 1.0, 120, 0, 200, {"RIGHT SLING"}},
    {"BottomJet", 225, 475, 1.0, 180, 0, 200, {"BOTTOM JET BUMPER"}},
    {"LeftJet", 178, 495, 1.0, 90, 0, 200, {"LEFT JET BUMPER"}},
    {"RightJet", 266, 452, 1.0, 0, 0, 200, {"RIGHT JET BUMPER"}},
    {"DropM", 140, 358, 1.0, 270, 0, 200, {"'M'AGNET"}},
    {"DropA", 140, 373, 1.0, 270, 0, 200, {"M'A'GNET"}},
    {"DropG", 112, 388, 1.0, 270, 0, 200, {"MA'G'NET"}},
    {"DropN", 160, 360, 1.0, 20, 0, 200, {"MAG'N'ET"}},
    {"DropE", 170, 350, 1.0, 0, 0, 200, {"MAGN'E'T"}},
    {"DropT", 180, 340, 1.0, 0, 0, 200, {"MAGNE'T'"}},
    {"TargetW", 100, 240, 1.0, -15, 0, 200, {"'W'ARP"}},
    {"TargetA", 125, 430, 1.0, 0, 0, 200, {"W'A'RP"}},
    {"TargetR", 182, 430, 1.0, 0, 0, 200, {"WA'R'P"}},
    {"TargetP", 198, 250, 1.0, 20, 0, 200, {"WAR'P'"}},
    {"Rollovers", 221, 600, 0.2, 180, 0, 300, {"LEFT ROLLOVER"}},
    {"RightRollover", 249, 600, 0.2, 180, 0, 300, {"RIGHT ROLLOVER"}},
    // The scoops hold their ball until their eject fires, which sends it back down the table.
    {"MiddleScoopHolds", 153, 430, 0.6, 0, 0, 9500, {"MIDDLE SCOOP"}, -1, 0, 0, -1, 0, BALL_IN_MIDDLE_SCOOP},
    {"MiddleScoopEjects", 153, 430, 0.6, 0, 0, 10500, {"MIDDLE SCOOP"}, -1, 0, 0, COIL_MIDDLE_EJECT, 9500},
    {"TopScoopHolds", 250, 570, 0.6, 30, 0, 9500, {"TOP SCOOP"}, -1, 0, 0, -1, 0, BALL_IN_TOP_SCOOP},
    {"TopScoopEjects", 250, 570, 0.6, 30, 0, 10500, {"TOP SCOOP"}, -1, 0, 0, COIL_TOP_EJECT_STRONG, 9500},
    // The magnet picks up a ball on its lane.
    {"MagnetLock", 30, 310, 0, 0, 3, 100, {"MAGNO LOCK"}, -1, 0, 0, COIL_MAGNO_LOCK, 0, BALL_ON_MAGNET_ARM},
    // The GAMMA gate opens for a moment; the ball rolled up its lane is shut in behind it and captured.
    {"TimeZoneGamma", 177, 478, 1.0, 72, 2, 9500, {"TIME ZONE LOCK GAMMA"}, -1, 0, 0, COIL_LOCK_RELEASE_GAMMA, 0,
     BALL_TIME_ZONE_GAMMA, 5},
    // A ball between the flippers drains.
    {"Drain", 150, 50, 0.3, 180, 0, 300, {}, -1, 0, 0, -1, 0, BALL_DRAINED},
};

// The crystal turns the ball lifted from the centre scoop into the pocket of the face it shows; the
// pocket's gate holds it on the capture zone until the release coil lets it roll back down the top
// ramp onto the playfield.
struct POCKET {
    const char* name;
    int32_t crystal_sixth;  // the crystal's angle, in sixths of a turn, that shows the pocket's face
    int32_t state;
    int32_t release;
    const char* lock_switch;
};

class TimeZonePocket : public TableShotsTest, public ::testing::WithParamInterface<POCKET> {};

TEST_P(TimeZonePocket, CapturesTheLiftedBallAndReleasesIt) {
    const POCKET& pocket = GetParam();
    start_table();
    crystal_angle = pocket.crystal_sixth * 0x10000;
    place(0, 153, 430, 0, 0, 0.6);
    run(9500);
    ASSERT_EQ(balls[0].state, BALL_IN_MIDDLE_SCOOP);
    coil_fire(COIL_MIDDLE_SCOOP_RETRACT, 100, 390);
    for (int32_t waited = 0; coils[COIL_MIDDLE_SCOOP_RETRACT].position != 0x10000 && waited < 500; ++waited) run(1);
    // As the rules lift a ball into a lock, the lock's gate opens too.
    coil_fire(COIL_MIDDLE_EJECT, 50, 390);
    coil_fire(pocket.release, 50, 390);
    std::string where;
    for (int32_t i = 0; i < 4000 && balls[0].state != pocket.state; ++i) {
        run(1);
        if (i % 100 == 0)
            where += " (" + std::to_string(balls[0].x >> 16) + "," + std::to_string(balls[0].y >> 16) + "," +
                     std::to_string(balls[0].level) + ")";
    }
    ASSERT_EQ(balls[0].state, pocket.state) << where;
    run(1);
    bool closed = false;
    for (const std::string& seen : closed_) closed = closed || seen == pocket.lock_switch;
    EXPECT_TRUE(closed) << joined(closed_);
    // Held for as long as the gate stays shut.
    run(2000);
    EXPECT_EQ(balls[0].state, pocket.state);

    coil_fire(pocket.release, 50, 390);
    where.clear();
    bool back_on_level_0 = false;
    for (int32_t i = 0; i < 4000 && !back_on_level_0; ++i) {
        run(1);
        back_on_level_0 = balls[0].state == BALL_ON_PLAYFIELD && balls[0].level == 0;
        if (i % 100 == 0)
            where += " (" + std::to_string(balls[0].x >> 16) + "," + std::to_string(balls[0].y >> 16) + "," +
                     std::to_string(balls[0].level) + "," + std::to_string(balls[0].state) + ")";
    }
    EXPECT_TRUE(back_on_level_0) << where;
    // It falls back through the top ramp's mouth, which doesn't count as a shot at the ramp.
    closed_.clear();
    run(1500);
    for (const std::string& seen : closed_) EXPECT_NE(seen, "TOP RAMP ENTRY") << joined(closed_);
}

const POCKET pockets[] = {
    {"Alpha", 4, BALL_TIME_ZONE_ALPHA, COIL_LOCK_RELEASE_ALPHA, "TIME ZONE LOCK ALPHA"},
    {"Beta", 3, BALL_TIME_ZONE_BETA, COIL_LOCK_RELEASE_BETA, "TIME ZONE LOCK BETA"},
    {"Gamma", 5, BALL_TIME_ZONE_GAMMA, COIL_LOCK_RELEASE_GAMMA, "TIME ZONE LOCK GAMMA"},
    {"Delta", 1, BALL_TIME_ZONE_DELTA, COIL_LOCK_RELEASE_DELTA, "TIME ZONE LOCK DELTA"},
};

INSTANTIATE_TEST_SUITE_P(Table, TimeZonePocket, ::testing::ValuesIn(pockets),
                         [](const ::testing::TestParamInfo<POCKET>& info) { return std::string(info.param.name); });

// A ball that falls short and rolls back down a ramp swings its gate backward: the ramp's entry
// switch stays open.
struct ROLL_BACK {
    const char* name;
    double x, y;
    int32_t level;
    const char* entry_switch;
};

class RampRollBack : public TableShotsTest, public ::testing::WithParamInterface<ROLL_BACK> {};

TEST_P(RampRollBack, LeavesTheEntrySwitchOpen) {
    const ROLL_BACK& ramp = GetParam();
    start_table();
    place(0, ramp.x, ramp.y, ramp.level, 0, -0.3);
    run(1500);
    EXPECT_EQ(balls[0].level, 0) << path_;
    for (const std::string& seen : closed_) EXPECT_NE(seen, ramp.entry_switch) << joined(closed_) << "\npath:" << path_;
}

const ROLL_BACK roll_backs[] = {
    {"LeftRamp", 86, 350, 1, "LEFT RAMP ENTRY"},
    {"RightRamp", 236, 400, 1, "RIGHT RAMP ENTRY"},
    {"TopRamp", 131, 430, 2, "TOP RAMP ENTRY"},
};

INSTANTIATE_TEST_SUITE_P(Table, RampRollBack, ::testing::ValuesIn(roll_backs),
                         [](const ::testing::TestParamInfo<ROLL_BACK>& info) { return std::string(info.param.name); });

// The serve and the top ramp's ball pass the magnet's cup; only the middle ramp's ball rests on the
// magnet, long enough for the rules to take it (1.25 s), and the magnet picks it up.
TEST_F(TableShotsTest, OnlyTheMiddleRampsBallRestsOnTheMagnet) {
    const auto magnet_closed = [this] {
        for (const std::string& name : closed_)
            if (name == "MAGNO LOCK") return true;
        return false;
    };
    start_table();
    place(0, 132, 385, 0, 3.0 * std::sin(-3 * M_PI / 180), 3.0 * std::cos(-3 * M_PI / 180));
    run(2000);
    EXPECT_FALSE(magnet_closed()) << "top ramp: " << joined(closed_);
    EXPECT_EQ(balls[0].level, 0) << "top ramp";

    sim_exit();
    sim_init();
    closed_.clear();
    place(0, 101, 460, 0, 0, 3.0);
    coil_fire(COIL_MIDDLE_RAMP_DOWN, 300, 390);
    run(1200);
    ASSERT_TRUE(magnet_closed()) << "middle ramp: " << joined(closed_) << "\npath:" << path_;
    int32_t resting = 0;
    for (int32_t i = 0; i < 2 * 1050 && resting < 1400; ++i) {
        run(1);
        resting = switch_levels[SWITCH_MAGNO_LOCK] ? resting + 1 : 0;
    }
    EXPECT_GE(resting, 1400) << "ball at (" << balls[0].x / 65536.0 << ", " << balls[0].y / 65536.0 << ") level "
                             << balls[0].level;
    coil_fire(COIL_MAGNO_LOCK, 200, 390);
    run(100);
    EXPECT_EQ(balls[0].state, BALL_ON_MAGNET_ARM);
}

// Three balls picked up one after another in the magnet's cup fill the lock tube: the arm (moved
// here as the rules move it) lowers each into the tube's top, the releases drop it as far as it goes,
// and the tube's three switches close.
TEST_F(TableShotsTest, MagnetFillsTheLockTube) {
    start_table();
    for (int32_t n = 0; n < 3; ++n) {
        place(n, 30, 310, 3);
        arm_position = 0;
        coil_fire(COIL_MAGNO_LOCK, 200, 390);
        int32_t waited = 0;
        while (balls[n].state != BALL_ON_MAGNET_ARM && waited++ < 500) run(1);
        ASSERT_EQ(balls[n].state, BALL_ON_MAGNET_ARM) << "ball " << n;
        arm_position = 0x8000;
        coil_release(COIL_MAGNO_LOCK);
        run(50);
        ASSERT_EQ(balls[n].state, BALL_LOCK_TUBE_3) << "ball " << n;
        for (int32_t coil : {COIL_LOCK_RELEASE_3, COIL_LOCK_RELEASE_2}) {
            coil_fire(coil, 10, 390);
            run(200);
        }
        arm_position = 0;
    }
    run(1000);
    EXPECT_EQ(balls[0].state, BALL_LOCK_TUBE_1);
    EXPECT_EQ(balls[1].state, BALL_LOCK_TUBE_2);
    EXPECT_EQ(balls[2].state, BALL_LOCK_TUBE_3);
    for (const char* name : {"LOCK 1", "LOCK 2", "LOCK 3"}) {
        bool closed = false;
        for (const std::string& seen : closed_) closed = closed || seen == name;
        EXPECT_TRUE(closed) << name;
    }
}

// Tube 1's release lets its ball out at the tube's foot; the chute drops it into the left inlane.
TEST_F(TableShotsTest, LockTubeLetsItsBallOutIntoTheLeftInlane) {
    start_table();
    place(0, 30, 310, 3);
    arm_position = 0;
    coil_fire(COIL_MAGNO_LOCK, 200, 390);
    run(50);
    arm_position = 0x8000;
    coil_release(COIL_MAGNO_LOCK);
    run(50);
    for (int32_t coil : {COIL_LOCK_RELEASE_3, COIL_LOCK_RELEASE_2}) {
        coil_fire(coil, 10, 390);
        run(200);
    }
    ASSERT_EQ(balls[0].state, BALL_LOCK_TUBE_1);
    closed_.clear();
    coil_fire(COIL_LOCK_RELEASE_1, 10, 390);
    run(1500);
    EXPECT_TRUE(in_order(closed_, {"LEFT INLANE"})) << joined(closed_) << "\npath:" << path_;
    EXPECT_EQ(balls[0].state, BALL_ON_PLAYFIELD);
    EXPECT_EQ(balls[0].level, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, TableShotCase, ::testing::ValuesIn(shots),
                         [](const ::testing::TestParamInfo<SHOT>& info) { return std::string(info.param.name); });

}  // namespace
