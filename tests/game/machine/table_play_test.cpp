// The real table played as a player would: the whole machine in games with random flips, nudges
// and launches, the served ball left waiting in the shooter lane, and full-power plunges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/player_state.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_game_flow.h"
#include "tests/game/machine/physics_test_support.h"
#include "tests/game/machine/machine_test_support.h"

namespace {

using physics_test::PX;
constexpr int64_t TICKS_PER_SECOND = 1050;

// Where a ball rests waiting for the plunger.
bool in_shooter_lane(const BALL_STATE& b) { return b.level == 0 && b.x >= 282 * PX && b.y < 100 * PX; }

// The places the layout drains a ball through: between the flippers, and the outlanes' returns.
bool in_drain_or_outlane(int32_t x, int32_t y) {
    const bool drain = x >= 125 && x <= 181 && y <= 46;
    const bool left_outlane = x <= 52 && y >= 84 && y <= 140;
    const bool right_outlane = x >= 256 && x <= 284 && y >= 114 && y <= 156;
    return drain || left_outlane || right_outlane;
}

// Watches the machine's events: plunger fires and switch closures, with the tick they came at.
class PLAY_TRACE final : public MACHINE_TRACE {
public:
    void trace(const MACHINE_TRACE_EVENT& e) override {
        if (e.kind == MACHINE_TRACE_COIL_FIRE && e.a == COIL_PLUNGER) on_plunger(e.tick, e.c);
        if (e.kind == MACHINE_TRACE_SWITCH_EDGE) on_switch(e.tick, e.a);
        if (e.kind == MACHINE_TRACE_SWITCH_EDGE && e.a == SWITCH_MAGNET_A) ++a_target_hits;
    }

    // A full-power plunge puts the ball up the lane and over the wireform onto the top ramp: its
    // exit switch closes within the launch guard's window, and neither the right inlane nor the
    // shooter lane sees the ball before that.
    void on_plunger(uint32_t tick, int32_t strength) {
        ++fires;
        if (fires == 1) first_strength = strength;
        if (pending_) check_plunge(tick);
        if (strength < 390) return;  // a soft launch may fall back into the lane
        pending_ = true;
        fired_at_ = tick;
    }
    void on_switch(uint32_t tick, int32_t sw) {
        if (!pending_) return;
        const int64_t after = static_cast<int64_t>(tick) - fired_at_;
        if (sw == SWITCH_TOP_RAMP_EXIT) {
            if (after < TICKS_PER_SECOND || after > TICKS_PER_SECOND * 174 / 100)
                fault("top ramp exit " + std::to_string(after) + " ticks after the plunge, " +
                      std::to_string(active_balls.count) + " balls rolling");
            pending_ = false;
            ++plunges_made;
        } else if (sw == SWITCH_RIGHT_INLANE || sw == SWITCH_PLUNGER_LANE) {
            fault(std::string(sw == SWITCH_RIGHT_INLANE ? "right inlane" : "back in the shooter lane") + " " +
                  std::to_string(after) + " ticks after a full plunge");
            pending_ = false;
        }
    }
    // Called every frame: a plunge that never got to the top ramp.
    void check_plunge(uint32_t now) {
        if (pending_ && static_cast<int64_t>(now) - fired_at_ > 2 * TICKS_PER_SECOND) {
            fault("a full plunge did not reach the top ramp");
            pending_ = false;
        }
    }
    void fault(const std::string& what) {
        ++faults;
        if (faults <= 10) report += what + "\n";
    }

    int32_t fires = 0;
    int32_t first_strength = 0;  // of the first plunger fire, 390 at full power
    int32_t a_target_hits = 0;
    int32_t plunges_made = 0;
    int32_t faults = 0;
    std::string report;

private:
    bool pending_ = false;
    int64_t fired_at_ = 0;
};

// The whole machine, powered up, with cabinet inputs frame by frame (60 a second).
class TABLE_GAME {
public:
    explicit TABLE_GAME(uint32_t seed) : seed_(seed) {
        headless_.host.quiet = true;
        headless_.files = HEADLESS_FILES(physics_test::build_dir() + "/data", "");
        headless_.install(&trace);
        machine_test::start_machine();
        machine_srand(seed);
        run(3 * 60, 0);  // the power-up
    }
    ~TABLE_GAME() {
        machine_exit();
        sim_exit();
        resource_free_all();
    }

    // Runs frames holding the buttons of `word`, watching every ball.
    void run(int64_t frames, int32_t word) {
        for (int64_t i = 0; i < frames; ++i) frame(word);
    }
    void frame(int32_t word) {
        headless_.controls.word = word;
        machine_run_ticks(static_cast<int32_t>(((frame_ + 1) * 1050) / 60 - (frame_ * 1050) / 60));
        ++frame_;
        watch();
    }
    void tap(int32_t button) {
        frame(button);
        frame(0);
    }

    // Plays for a number of seconds: games started as they end, both flippers pressed at random,
    // each served ball launched after a random wait of up to 15 s, an occasional nudge.
    void play(int64_t seconds) {
        int32_t flippers = 0;
        int64_t launch_in = -1;
        for (int64_t f = 0; f < seconds * 60; ++f) {
            if (f % 12 == 0) flippers = static_cast<int32_t>(next() & 3);
            int32_t word = flippers;
            if (rules_game_state == 0 && next() % 120 == 0) word |= CABINET_START;
            if (!ball_awaiting_launch) {
                launch_in = -1;
            } else if (launch_in < 0) {
                launch_in = 20 + next() % (15 * 60);
            } else if (--launch_in == 0) {
                word |= CABINET_FIRE;
            }
            if (next() % 900 == 0) word |= (next() & 1) ? CABINET_NUDGE_LEFT : CABINET_NUDGE_RIGHT;
            if (next() % 1200 == 0) word |= CABINET_MAGNO_SAVE;
            frame(word);
        }
    }

    uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 16;
    }

    PLAY_TRACE trace;
    int32_t bound_drains = 0;     // balls taken off through the playfield's edge
    int32_t stray_drains = 0;     // balls gone from anywhere else the layout has no drain
    int32_t drains = 0;
    int32_t still_balls = 0;      // balls that sat still outside a place meant to hold them
    std::string faults;

private:
    void fault(int32_t n, const char* what, int32_t x, int32_t y) {
        if (++fault_count_ > 10) return;
        faults += std::string(what) + ": ball " + std::to_string(n) + " at (" + std::to_string(x / PX) + ", " +
                  std::to_string(y / PX) + ") level " + std::to_string(balls[n].level) + ", tick " +
                  std::to_string(machine_frame.tick_count) + "\n";
    }

    void watch() {
        trace.check_plunge(static_cast<uint32_t>(machine_frame.tick_count));
        const int64_t now = static_cast<int64_t>(machine_frame.tick_count);
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const BALL_STATE& b = balls[n];
            if (was_[n] == BALL_ON_PLAYFIELD && (b.state == BALL_DRAINED || b.state == BALL_TO_TROUGH) && !tilted) {
                ++drains;
                if (b.x == 16 * PX && b.y == 16 * PX) {
                    ++bound_drains;
                    fault(n, "off the playfield's edge", last_x_[n], last_y_[n]);
                } else if (!in_drain_or_outlane(b.x / PX, b.y / PX)) {
                    ++stray_drains;
                    fault(n, "drained outside the drain and outlanes", b.x, b.y);
                }
            }
            if (b.state == BALL_ON_PLAYFIELD) {
                if (was_[n] != BALL_ON_PLAYFIELD || std::abs(b.x - still_x_[n]) >= 2 * PX ||
                    std::abs(b.y - still_y_[n]) >= 2 * PX || in_shooter_lane(b)) {
                    still_x_[n] = b.x;
                    still_y_[n] = b.y;
                    still_since_[n] = now;
                    reported_[n] = false;
                } else if (!reported_[n] && now - still_since_[n] > 10 * TICKS_PER_SECOND) {
                    reported_[n] = true;
                    ++still_balls;
                    fault(n, "still for 10 s", b.x, b.y);
                }
                last_x_[n] = b.x;
                last_y_[n] = b.y;
            }
            was_[n] = b.state;
        }
    }

    HEADLESS_MACHINE headless_;
    uint32_t seed_;
    int64_t frame_ = 0;
    int32_t fault_count_ = 0;
    int32_t was_[BALL_COUNT] = {};
    int32_t last_x_[BALL_COUNT] = {};
    int32_t last_y_[BALL_COUNT] = {};
    int32_t still_x_[BALL_COUNT] = {};
    int32_t still_y_[BALL_COUNT] = {};
    int64_t still_since_[BALL_COUNT] = {};
    bool reported_[BALL_COUNT] = {};
};

TEST(TablePlay, SeededGamesKeepEveryBallOnTheTableUntilItDrainsWhereTheLayoutMeansIt) {
    int32_t drains = 0, plunges = 0;
    for (uint32_t seed : {3u, 17u, 29u, 41u, 58u, 77u}) {
        TABLE_GAME game(seed);
        game.play(4 * 60);
        SCOPED_TRACE("seed " + std::to_string(seed));
        EXPECT_EQ(game.bound_drains, 0) << game.faults;
        EXPECT_EQ(game.stray_drains, 0) << game.faults;
        EXPECT_EQ(game.still_balls, 0) << game.faults;
        EXPECT_EQ(game.trace.faults, 0) << game.trace.report;
        drains += game.drains;
        plunges += game.trace.plunges_made;
    }
    // The games were played: balls drained and were plunged again and again.
    EXPECT_GT(drains, 30);
    EXPECT_GT(plunges, 30);
}

class ServedBall : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ServedBall, WaitsInTheShooterLaneAMinuteAndOneFirePlungesItOnce) {
    TABLE_GAME game(GetParam());
    for (uint32_t i = GetParam() % 7; i > 0; --i) game.frame(0);  // the serve at another moment
    game.tap(CABINET_START);
    game.run(60 * 60, 0);
    int32_t waiting = -1;
    for (int32_t n = 0; n < BALL_COUNT; ++n)
        if (balls[n].state == BALL_ON_PLAYFIELD) waiting = n;
    ASSERT_GE(waiting, 0);
    EXPECT_TRUE(in_shooter_lane(balls[waiting])) << "ball at (" << balls[waiting].x / PX << ", " << balls[waiting].y / PX
                                                 << ")";
    EXPECT_NE(switch_levels[SWITCH_PLUNGER_LANE], 0);
    EXPECT_EQ(game.drains, 0) << game.faults;
    EXPECT_EQ(game.trace.fires, 0);

    game.tap(CABINET_FIRE);
    game.run(3 * 60, 0);
    EXPECT_EQ(game.trace.fires, 1);
    EXPECT_EQ(game.trace.plunges_made, 1) << game.trace.report;
    EXPECT_EQ(game.trace.faults, 0) << game.trace.report;
}

INSTANTIATE_TEST_SUITE_P(Table, ServedBall, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// Starts a game and holds both flippers while the ball waits in the lane, which arms the secret
// skill shot.
void arm_secret_skill_shot(TABLE_GAME& game) {
    game.tap(CABINET_START);
    game.run(4 * 60, 0);
    game.run(90, CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER);
    game.run(30, 0);
}

// The secret skill shot: armed by holding both flippers while the ball waits, then a launch charged
// by holding FIRE. Some charge drops the 'A' target (the charge rises by 2 a rules tick, 50 a
// second): tried over a range of holds, each on a fresh machine.
TEST(TablePlay, AChargedLaunchAtTheRightPowerDropsTheATargetForTheSecretSkillShot) {
    int32_t hits = 0;
    std::string seen;
    for (int32_t frames = 24; frames <= 48; ++frames) {
        TABLE_GAME game(9);
        arm_secret_skill_shot(game);
        ASSERT_NE(secret_skill_shot, 0);
        game.run(frames, CABINET_FIRE);
        game.run(2 * 60, 0);  // the secret skill shot stays armed for 2 s after the launch
        if (game.trace.a_target_hits > 0 && player_states[0].skill_shots == 5) {
            ++hits;
            seen += " " + std::to_string(frames);
        }
        EXPECT_EQ(game.bound_drains + game.stray_drains, 0) << game.faults;
    }
    EXPECT_GT(hits, 0) << "no hold of 24..48 frames made the secret skill shot";
    std::printf("secret skill shot made holding FIRE for (frames):%s\n", seen.c_str());
}

// The skill shot's window: every charge within a band at least four charge steps wide (five
// charges, 2 apart) makes the secret skill shot on at least four tries in five, whatever the
// plunger's own spread; and no charge leaves the ball stopped up on the wire.
// The charge is read back from the plunger's strength (launch power = charge + 32 of 256).
TEST(TablePlay, TheSecretSkillShotIsMadeOverABandOfAtLeastFourChargeSteps) {
    std::map<int32_t, std::pair<int32_t, int32_t>> tries;  // charge: made, tried
    for (uint32_t seed : {9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u})
        for (int32_t frames = 20; frames <= 54; ++frames) {
            TABLE_GAME game(seed);
            arm_secret_skill_shot(game);
            ASSERT_NE(secret_skill_shot, 0);
            game.run(frames, CABINET_FIRE);
            game.run(150, 0);
            int32_t x[BALL_COUNT], y[BALL_COUNT];
            for (int32_t n = 0; n < BALL_COUNT; ++n) x[n] = balls[n].x, y[n] = balls[n].y;
            game.run(30, 0);
            ASSERT_GE(game.trace.fires, 1);  // a soft launch that rolls back is launched again
            // A launch too soft for the skill shot rolls back into the lane or off the bank, never
            // stops on the wire, where nothing could free it.
            for (int32_t n = 0; n < BALL_COUNT; ++n)
                EXPECT_FALSE(balls[n].state == BALL_ON_PLAYFIELD && balls[n].level != 0 && std::abs(balls[n].x - x[n]) < PX &&
                             std::abs(balls[n].y - y[n]) < PX)
                    << "holding FIRE " << frames << " frames left ball " << n << " still at (" << balls[n].x / PX << ", "
                    << balls[n].y / PX << ") level " << balls[n].level;
            int32_t power = 32;
            while (power * 390 / 256 < game.trace.first_strength) ++power;
            auto& t = tries[power - 32];
            t.first += game.trace.a_target_hits > 0 && player_states[0].skill_shots == 5 ? 1 : 0;
            ++t.second;
        }
    int32_t best = 0, run = 0, previous = -100;
    std::string seen;
    for (const auto& [charge, t] : tries) {
        seen += " " + std::to_string(charge) + ":" + std::to_string(t.first) + "/" + std::to_string(t.second);
        const bool mostly = t.first * 5 >= t.second * 4;
        run = mostly ? (charge == previous + 2 ? run + 1 : 1) : 0;
        previous = mostly ? charge : -100;
        best = std::max(best, run);
    }
    EXPECT_GE(best, 5) << "charges made / tried:" << seen;
    std::printf("secret skill shot by charge (made/tried):%s\n", seen.c_str());
}

// The plunger fired as the launch fires it, at random moments after the served ball came into the
// lane (some while it still rolls onto the plunger's tip).
class FullPlunges : public physics_test::PhysicsTest {};

TEST_F(FullPlunges, EachLeavesTheLaneAtOnceAndComesDownTheTopRamp) {
    start_built_table(false);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    auto step = [this] {
        tick();
        switch_levels_build();
    };
    for (int32_t plunge = 0; plunge < 100; ++plunge) {
        SCOPED_TRACE("plunge " + std::to_string(plunge));
        // As the trough's eject serves it.
        place(0, 272, 106, 0, (8192 + (next() & 4095)) * 256 / 16777216.0, 0);
        for (int32_t i = 0; i < 5 * 1050 && !switch_levels[SWITCH_PLUNGER_LANE]; ++i) step();
        ASSERT_NE(switch_levels[SWITCH_PLUNGER_LANE], 0);
        const int32_t delay = 525 + static_cast<int32_t>(next() % 3150);
        for (int32_t i = 0; i < delay; ++i) step();
        coil_fire(COIL_PLUNGER, 50, 390);
        int32_t top_ramp_at = -1, right_inlane_at = -1, lane_again_at = -1;
        bool lane_was = true, top_was = false, inlane_was = false;
        for (int32_t i = 1; i <= 2100 && top_ramp_at < 0; ++i) {
            step();
            const bool lane = switch_levels[SWITCH_PLUNGER_LANE] != 0;
            const bool top = switch_levels[SWITCH_TOP_RAMP_EXIT] != 0;
            const bool inlane = switch_levels[SWITCH_RIGHT_INLANE] != 0;
            if (lane && !lane_was && lane_again_at < 0) lane_again_at = i;
            if (top && !top_was) top_ramp_at = i;
            if (inlane && !inlane_was && right_inlane_at < 0) right_inlane_at = i;
            lane_was = lane;
            top_was = top;
            inlane_was = inlane;
        }
        EXPECT_EQ(lane_again_at, -1);
        EXPECT_EQ(right_inlane_at, -1);
        ASSERT_GE(top_ramp_at, 1050);
        ASSERT_LE(top_ramp_at, 1827) << "fired " << delay << " ticks after the lane closed";
        // Back to rest before the next one.
        for (int32_t i = 0; i < 1050 && coils[COIL_PLUNGER].position != 0; ++i) step();
    }
}

// The time-zone lock in a game: with the zone's fragment held, a ball into the centre scoop is
// kicked up into the crystal, rolls into the pocket of the face the crystal shows, is shut in, and
// the rules lock the fragment on its switch (not on the stage's time running out). Tried with the
// crystal as the power-up left it and as a time travel to the zone leaves it (turned to the zone's
// face, then home, its face selector on the last pocket face it passed).
TEST(TablePlay, AHeldFragmentIsKickedFromTheCentreScoopIntoACrystalPocketAndLocked) {
    constexpr int32_t ZONE = 4;
    constexpr int32_t AUDIT_FRAGMENTS_LOCKED = 63;
    for (const bool travelled : {false, true}) {
        SCOPED_TRACE(travelled ? "after a time travel" : "after the power-up");
        TABLE_GAME game(7);
        game.tap(CABINET_START);
        game.run(4 * 60, 0);
        game.run(10, CABINET_FIRE);
        game.run(150, 0);
        if (travelled) {
            crystal_angle = ZONE << 16;
            game.run(600, 0);
        }
        PLAYER_STATE& p = player();
        p.time_zone = ZONE;
        p.fragment_collected[ZONE] = 1;
        int32_t n = -1;
        for (int32_t k = 0; k < BALL_COUNT; ++k)
            if (balls[k].state == BALL_ON_PLAYFIELD) n = k;
        ASSERT_GE(n, 0);
        physics_test::place_ball(n, 153, 430, 0, 0, 0.6);  // rolling slowly up into the scoop
        const int32_t fragments_locked = game_data_state.audit_game_increments[AUDIT_FRAGMENTS_LOCKED];
        int32_t pocket = -1;
        for (int32_t f = 0; f < 25 * 60 && pocket < 0; ++f) {
            game.frame(0);
            if (balls[n].state >= BALL_TIME_ZONE_ALPHA && balls[n].state <= BALL_TIME_ZONE_DELTA) pocket = balls[n].state;
        }
        ASSERT_GE(pocket, 0) << "ball " << n << " at (" << balls[n].x / PX << ", " << balls[n].y / PX << ") level "
                             << balls[n].level << " state " << balls[n].state;
        game.run(60, 0);
        EXPECT_EQ(balls[n].state, pocket);
        EXPECT_EQ(fast_rules.time_zone_flags[pocket - BALL_TIME_ZONE_ALPHA], 1);
        EXPECT_EQ(p.fragment_locked[ZONE], 1);
        EXPECT_EQ(p.fragment_collected[ZONE], 0);
        EXPECT_EQ(game_data_state.audit_game_increments[AUDIT_FRAGMENTS_LOCKED], fragments_locked + 1);
    }
}

}  // namespace
