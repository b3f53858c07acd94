// How fast the lamp shows run: simulated seconds of each drawing show per wall-clock second. Each
// iteration is one simulated second (50 machine ticks and 60 fader steps); a show that ends is
// started again.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "game/machine/ball_physics.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"

namespace {

void BM_LampShowSecond(benchmark::State& state) {
    const int32_t show = static_cast<int32_t>(state.range(0));
    HEADLESS_MACHINE headless;
    headless.host.quiet = true;
    machine_power_up_reset();
    trig_tables_build();
    lamps_init();
    render_export_init();
    for (auto _ : state) {
        for (int32_t tick = 0; tick < 50; ++tick) {
            if (!lampshow_is_running()) lampshow_start(show, 0, LAMP_CRYSTAL);
            lamp_machine_tick();
        }
        for (int32_t step = 0; step < 60; ++step) lamp_fader_step();
        render_export_update();
        benchmark::DoNotOptimize(lamp_outputs);
    }
    state.SetLabel("show " + std::to_string(show));
}

}  // namespace

// The wipe (canvas), the beam and the arm (lines), ripples, and collapsing swept rings.
BENCHMARK(BM_LampShowSecond)->Arg(8)->Arg(6)->Arg(5)->Arg(10)->Arg(9)->Arg(14)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
