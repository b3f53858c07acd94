#pragma once
// A soak of the real table: the whole machine in a game with ten balls on the playfield and the
// flipper buttons pressed at random, watched every frame for balls that leave the playfield, sit
// deep inside a wall (passed through it) or stop moving for longer than the ball search waits.
// Shared by the one-minute test and the ten-minute benchmark.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/collision_maps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/rules/rules_game_flow.h"

namespace table_soak {

struct REPORT {
    int64_t frames = 0;
    int64_t outside = 0;      // ball-frames off the playfield's bounds
    int64_t in_wall = 0;      // ball-frames deep inside a wall
    int64_t stuck = 0;        // balls that stayed put longer than STUCK_TICKS
    std::string first_fault;  // where the first faults were seen (up to ten), one a line
};

// Longer than the ball search waits before it fires the coils (a ball that sits still this long
// is stuck for good).
constexpr int64_t STUCK_TICKS = 30 * 1050;

// A wall byte that a ball can't stand in: walls, guides (not level changes or push-outs).
inline bool solid(int32_t level, int32_t x, int32_t y) {
    const int32_t w = collision_map_value(COLLISION_WALL_MAP, level, x, y);
    return w != 0 && (w < 5 || w >= 32);
}

// A ball's centre may sink into a wall's band (the ball's radius), never further: it is inside the
// wall when nothing within that reach is free.
inline bool deep_in_wall(int32_t level, int32_t x, int32_t y) {
    constexpr int32_t reach = 9;
    for (int32_t dy = -reach; dy <= reach; ++dy)
        for (int32_t dx = -reach; dx <= reach; ++dx)
            if (dx * dx + dy * dy <= reach * reach && !solid(level, x + dx, y + dy)) return false;
    return true;
}

// Above the ramps' levels a ball is always over a ramp (or just off its end).
inline bool over_surface(int32_t level, int32_t x, int32_t y) {
    if (level == 0) return true;
    for (int32_t dy = -4; dy <= 4; ++dy)
        for (int32_t dx = -4; dx <= 4; ++dx)
            if (collision_map_value(COLLISION_HEIGHT_MAP, level, x + dx, y + dy) != 0) return true;
    return false;
}

class SOAK {
public:
    explicit SOAK(const std::string& data_root, uint32_t seed) : seed_(seed) {
        headless_.host.quiet = true;
        headless_.files = HEADLESS_FILES(data_root, "");
        machine_power_up_reset();
        resource_cache_init();
        cabinet_input_init();
        resource_purge();
        cabinet_input_set_mode(CABINET_MODE_GAME);
        sim_init();
        render_export_init();
        machine_init();
        // Past the power-up, into a game with the flippers live.
        for (int64_t frame = 0; frame < 180; ++frame) machine_run_ticks(frame_ticks(frame));
        machine_state = MACHINE_STATE_GAME;
        flippers_enabled = 1;
        for (int32_t n = 0; n < BALL_COUNT; ++n) last_move_[n] = 0;
    }
    ~SOAK() {
        machine_exit();
        sim_exit();
        resource_free_all();
    }

    // Runs the table for a number of simulated seconds.
    void run(int64_t seconds, REPORT& report) {
        const int64_t frames = seconds * 60;
        for (int64_t f = 0; f < frames; ++f, ++frame_) {
            // Each button held or let go at random, for about a fifth of a second at a time.
            if (frame_ % 12 == 0) {
                int32_t word = 0;
                if (next() & 1) word |= CABINET_LEFT_FLIPPER;
                if (next() & 2) word |= CABINET_RIGHT_FLIPPER;
                headless_.controls.word = word;
            }
            bool placed = false;
            for (int32_t n = 0; n < BALL_COUNT; ++n) {
                const int32_t s = balls[n].state;
                if (s == BALL_ON_PLAYFIELD || (s >= BALL_ENTERING_MIDDLE_SCOOP && s <= BALL_IN_TOP_SCOOP)) continue;
                if (s == BALL_DRAINED || s == BALL_TO_TROUGH) continue;  // on its way back
                put_on_table(n);
                placed = true;
            }
            if (placed) {
                active_balls_build();
                ball_census();
            }
            machine_run_ticks(frame_ticks(frame_));
            check(report);
            ++report.frames;
        }
    }

private:
    static int32_t frame_ticks(int64_t frame) {
        return static_cast<int32_t>(((frame + 1) * 1050) / 60 - (frame * 1050) / 60);
    }
    uint32_t next() {
        seed_ = seed_ * 1103515245u + 12345u;
        return seed_ >> 16;
    }

    // Back onto the open middle of the table, rolling up it in a random direction.
    void put_on_table(int32_t n) {
        BALL_STATE& b = balls[n];
        b.x = static_cast<int32_t>(130 + next() % 50) * 65536;
        b.y = static_cast<int32_t>(280 + next() % 40) * 65536;
        b.z = 0;
        b.level = 0;
        b.vx = static_cast<int32_t>(next() % 0x1000000) - 0x800000;
        b.vy = static_cast<int32_t>(next() % 0x2000000);
        b.vz = 0;
        b.spin = 0;
        b.lifted = 0;
        b.hold_ticks = 0;
        b.ticks_in_state = 0;
        b.map_x = -1;
        ball_set_state(n, BALL_ON_PLAYFIELD);
        last_x_[n] = b.x;
        last_y_[n] = b.y;
        last_move_[n] = tick_now();
        reported_stuck_[n] = false;
    }

    static int64_t tick_now() { return static_cast<int64_t>(machine_frame.tick_count); }

    void fault(REPORT& report, int32_t n, const char* what) {
        if (++faults_ > 10) return;
        const BALL_STATE& b = balls[n];
        report.first_fault += std::string(what) + ": ball " + std::to_string(n) + " at (" + std::to_string(b.x / 65536) +
                             ", " + std::to_string(b.y / 65536) + ") level " + std::to_string(b.level) + ", tick " +
                             std::to_string(tick_now()) + "\n";
    }

    void check(REPORT& report) {
        for (int32_t n = 0; n < BALL_COUNT; ++n) {
            const BALL_STATE& b = balls[n];
            if (b.state != BALL_ON_PLAYFIELD) continue;
            const int32_t x = b.x >> 16, y = b.y >> 16;
            if (x < 7 || x > 299 || y < 8 || y > 638 || b.level < 0 || b.level > 3) {
                ++report.outside;
                fault(report, n, "off the playfield");
                continue;
            }
            if (b.lifted == 0 && solid(b.level, x, y) && deep_in_wall(b.level, x, y)) {
                ++report.in_wall;
                fault(report, n, "inside a wall");
            }
            if (!over_surface(b.level, x, y)) {
                ++report.outside;
                fault(report, n, "off its ramp");
            }
            const int32_t dx = std::abs(b.x - last_x_[n]) >> 16, dy = std::abs(b.y - last_y_[n]) >> 16;
            if (dx >= 2 || dy >= 2) {
                last_x_[n] = b.x;
                last_y_[n] = b.y;
                last_move_[n] = tick_now();
            } else if (!reported_stuck_[n] && tick_now() - last_move_[n] > STUCK_TICKS) {
                reported_stuck_[n] = true;
                ++report.stuck;
                fault(report, n, "stuck");
            }
        }
    }

    HEADLESS_MACHINE headless_;
    uint32_t seed_;
    int64_t frame_ = 0;
    int32_t faults_ = 0;
    int32_t last_x_[BALL_COUNT] = {};
    int32_t last_y_[BALL_COUNT] = {};
    int64_t last_move_[BALL_COUNT] = {};
    bool reported_stuck_[BALL_COUNT] = {};
};

}  // namespace table_soak
