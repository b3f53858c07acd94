// What the program's main loop costs on the empty scene at a 60 Hz interval in a real window
// (under Xvfb in CI): frames per second and CPU time per frame over ten seconds. The CPU time is
// the whole process's, the GL driver's threads included.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/base/CCObject.h"
#include "engine/nodes/CCDirector.h"
#include "engine/nodes/CCScheduler.h"
#include "game/app/startup/application_main.h"

namespace {

constexpr float kSeconds = 10.0f;

double process_cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wall_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Starts counting at the first frame (the window is up by then) and ends the loop after the run.
class LoopMeter : public q2d::CCObject {
public:
    void first_frame(float) {
        frames_at_start = q2d::CCDirector::sharedDirector()->getTotalFrames();
        cpu_at_start = process_cpu_seconds();
        wall_at_start = wall_seconds();
        q2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(LoopMeter::finish), this, kSeconds, 0, 0.0f, false);
    }
    void finish(float) {
        frames = q2d::CCDirector::sharedDirector()->getTotalFrames() - frames_at_start;
        cpu = process_cpu_seconds() - cpu_at_start;
        wall = wall_seconds() - wall_at_start;
        q2d::CCDirector::sharedDirector()->end();
    }
    unsigned frames_at_start = 0, frames = 0;
    double cpu_at_start = 0, cpu = 0, wall_at_start = 0, wall = 0;
};

void BM_MainLoopOnTheEmptyScene(benchmark::State& state) {
    for (auto _ : state) {
        LoopMeter meter;
        q2d::CCDirector::sharedDirector()->getScheduler()->scheduleSelector(
            schedule_selector(LoopMeter::first_frame), &meter, 0.0f, 0, 0.0f, false);
        if (application_main() != 0) {
            state.SkipWithError("the program's main loop did not run (no display?)");
            return;
        }
        state.SetIterationTime(meter.wall);
        const double frames = meter.frames > 0 ? meter.frames : 1;
        state.counters["fps"] = frames / meter.wall;
        state.counters["cpu_ms_per_frame"] = 1000.0 * meter.cpu / frames;
        state.counters["cores_busy"] = meter.cpu / meter.wall;
    }
}
BENCHMARK(BM_MainLoopOnTheEmptyScene)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    // A private home for the settings and the log, and no message box in the way.
    char home[] = "/tmp/quorvex-bench-XXXXXX";
    if (mkdtemp(home) != nullptr) setenv("XDG_DATA_HOME", home, 1);
    setenv("QUORVEX_NO_MESSAGE_BOX", "1", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
