// How fast the emulated machine runs with balls in play: simulated seconds per wall-clock second,
// with one and with ten balls rolling on the "drain" test layout, and with ten balls in a game whose
// flipper buttons flap (flippers, their ball contacts and the fast rules all live). Each iteration
// is one simulated second in frames of 17 and 18 ticks; a ball that drains is put back at the top
// of the table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "game/rules/rules_game_flow.h"

namespace {

void put_on_table(int32_t n) {
    BALL_STATE& b = balls[n];
    b.x = (40 + 25 * n) * FIXED_ONE;
    b.y = (450 + 10 * (n % 3)) * FIXED_ONE;
    b.z = 0;
    b.level = 0;
    b.vx = (n % 2 ? 1 : -1) * 0x200000;
    b.vy = 0;
    b.vz = 0;
    b.spin = 0;
    b.lifted = 0;
    b.hold_ticks = 0;
    b.ticks_in_state = 0;
    b.map_x = -1;
    ball_set_state(n, BALL_ON_PLAYFIELD);
}

void BM_MachineWithBallsInPlay(benchmark::State& state) {
    const int32_t in_play = static_cast<int32_t>(state.range(0));
    const bool flapping = state.range(1) != 0;
    HEADLESS_MACHINE headless;
    headless.host.quiet = true;
    headless.files = HEADLESS_FILES(std::string(QUORVEX_TABLE_LAYOUT_ROOT) + "/drain", "");

    machine_power_up_reset();
    resource_cache_init();
    cabinet_input_init();
    resource_purge();
    cabinet_input_set_mode(CABINET_MODE_GAME);
    sim_init();
    render_export_init();
    machine_init();
    if (flapping) {
        // Past the power-up, into a game with the flippers live.
        for (int64_t frame = 0; frame < 180; ++frame)
            machine_run_ticks(static_cast<int32_t>(((frame + 1) * 1050) / 60 - (frame * 1050) / 60));
        machine_state = MACHINE_STATE_GAME;
        flippers_enabled = 1;
    }

    int64_t frame = 0;
    for (auto _ : state) {
        for (int32_t f = 0; f < 60; ++f, ++frame) {
            // Both buttons in turn, a quarter of a second each.
            if (flapping) headless.controls.word = (frame / 15) % 2 ? CABINET_LEFT_FLIPPER : CABINET_RIGHT_FLIPPER;
            bool placed = false;
            for (int32_t n = 0; n < in_play; ++n) {
                if (balls[n].state == BALL_ON_PLAYFIELD) continue;
                put_on_table(n);
                placed = true;
            }
            if (placed) {
                active_balls_build();
                ball_census();
            }
            const int32_t ticks = static_cast<int32_t>(((frame + 1) * 1050) / 60 - (frame * 1050) / 60);
            machine_run_ticks(ticks);
        }
    }
    state.counters["sim_s_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(machine_state_hash());

    machine_exit();
    sim_exit();
    resource_free_all();
}
BENCHMARK(BM_MachineWithBallsInPlay)
    ->ArgNames({"balls", "flapping"})
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
