#pragma once
// Where the test layouts that tablec compiles at build time live, and a machine started on one of
// them with its physics stepped tick by tick.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/collision_maps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/resource_cache.h"

namespace physics_test {

// The build tree: test programs live in its tests/ folder.
inline std::string build_dir() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return std::string();
    self[length] = '\0';
    return std::filesystem::path(self).parent_path().parent_path().string();
}

// The data root of a compiled test layout ("flat", "walls", "hole", "zones", "patch", "drain").
inline std::string layout_root(const std::string& name) { return build_dir() + "/table_layouts/" + name; }

inline constexpr int32_t px(double pixels) { return static_cast<int32_t>(pixels * 65536.0); }
// px per tick as a velocity (1/2^24 px per tick).
inline constexpr int32_t px_per_tick(double pixels) { return static_cast<int32_t>(pixels * 16777216.0); }

// Puts a ball on the playfield (state 1) at a place and speed of the test's choosing, and into the
// active list, whatever it was doing.
inline BALL_STATE& place_ball(int32_t n, double x, double y, int32_t level = 0, double vx = 0, double vy = 0) {
    BALL_STATE& b = balls[n];
    b.state = BALL_ON_PLAYFIELD;
    b.x = px(x);
    b.y = px(y);
    b.z = 0;
    b.level = level;
    b.vx = px_per_tick(vx);
    b.vy = px_per_tick(vy);
    b.vz = 0;
    b.lifted = 0;
    b.map_x = -1;
    b.ticks_in_state = 0;
    b.hold_ticks = 0;
    b.contact = 0;
    b.spin = 0;
    active_balls_build();
    ball_census();
    return b;
}

// The simulation started on a layout; ticks run the 60-per-second step at its phase and the
// physics step, as the frame does.
class PhysicsTest : public ::testing::Test {
protected:
    void start(const std::string& layout) { start_data_root(layout_root(layout)); }
    // The table the build compiles; a long run may keep no trace.
    void start_built_table(bool traced = true) { start_data_root(build_dir() + "/data", traced); }
    void start_data_root(const std::string& data_root, bool traced = true) {
        headless.host.quiet = true;
        headless.files = HEADLESS_FILES(data_root, "");
        headless.install(traced ? &trace : nullptr);
        machine_power_up_reset();
        resource_cache_init();
        sim_init();
    }
    void TearDown() override {
        sim_exit();
        resource_free_all();
    }

    void tick(int32_t count = 1) {
        for (int32_t i = 0; i < count; ++i) {
            phase_ -= 60;
            if (phase_ <= 0) {
                phase_ += 1050;
                machine_step_60hz();
            }
            physics_step();
        }
    }

    // Puts a ball on the playfield (state 1) and into the active list.
    BALL_STATE& place(int32_t n, double x, double y, int32_t level = 0, double vx = 0, double vy = 0) {
        return place_ball(n, x, y, level, vx, vy);
    }

    int32_t ball_sounds(int32_t event) const {
        int32_t count = 0;
        for (const MACHINE_TRACE_EVENT& e : trace.of_kind(MACHINE_TRACE_BALL_SOUND))
            if (e.b == event) ++count;
        return count;
    }

    HEADLESS_MACHINE headless;
    RECORDING_TRACE trace;
    int32_t phase_ = 525;
};

// The headless runner built beside the test programs; empty when it has not been built.
inline std::string machine_sim_path() {
    const std::filesystem::path runner = std::filesystem::path(build_dir()) / "tools" / "machine_sim";
    return std::filesystem::exists(runner) ? runner.string() : std::string();
}

// What a shell command wrote to its standard output, and its exit status (-1 when it did not exit).
inline std::string command_output(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, count);
    const int result = ::pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

// One playfield pixel in the machine's fixed point.
inline constexpr int32_t PX = FIXED_ONE;

}  // namespace physics_test
