// The soak of the real table: ten balls and random flipping for ten simulated minutes per
// iteration (CI's test runs one minute). The counters are the faults found, which must all be 0:
// ball-frames off the playfield or its ramps, ball-frames inside a wall, and balls stuck longer
// than the ball search waits; the rate is simulated seconds per wall-clock second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "tests/game/machine/table_soak.h"

namespace {

void BM_TableSoak(benchmark::State& state) {
    uint32_t seed = 1;
    table_soak::REPORT total;
    for (auto _ : state) {
        table_soak::REPORT report;
        {
            table_soak::SOAK soak(QUORVEX_DATA_DIR, seed++);
            soak.run(600, report);
        }
        total.outside += report.outside;
        total.in_wall += report.in_wall;
        total.stuck += report.stuck;
        total.first_fault += report.first_fault;
    }
    state.counters["off_playfield"] = static_cast<double>(total.outside);
    state.counters["in_wall"] = static_cast<double>(total.in_wall);
    state.counters["stuck"] = static_cast<double>(total.stuck);
    state.counters["sim_s_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 600.0, benchmark::Counter::kIsRate);
    if (!total.first_fault.empty()) std::fprintf(stderr, "%s", total.first_fault.c_str());
}
BENCHMARK(BM_TableSoak)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
