#pragma once
// A powered-up machine over headless services, with every traced event recorded.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services_headless.h"
#include "game/machine/machine_world.h"
#include "game/machine/render_export.h"
#include "game/machine/resource_cache.h"
#include "tests/game/machine/physics_test_support.h"

namespace machine_test {

// Program start and the game scene's start, as the game runs them. The simulation needs its
// collision maps: without a data root of its own, the machine runs on the flat test layout.
inline void start_machine() {
    if (HEADLESS_FILES* files = dynamic_cast<HEADLESS_FILES*>(&machine_files()); files && files->data_root.empty())
        files->data_root = physics_test::layout_root("flat");
    machine_power_up_reset();
    resource_cache_init();
    cabinet_input_init();
    resource_purge();
    cabinet_input_set_mode(CABINET_MODE_GAME);
    sim_init();
    render_export_init();
    machine_init();
}

// 17 and 18 ticks in turn: 60 frames make one simulated second.
inline int32_t frame_ticks(int64_t frame) {
    return static_cast<int32_t>(((frame + 1) * 1050) / 60 - (frame * 1050) / 60);
}

class MachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless.host.quiet = true;
        headless.install(&trace);
        start_machine();
    }

    // Runs frames until the tick count reaches at least `tick`.
    void run_until_tick(uint32_t tick) {
        while (machine_frame.tick_count < tick) machine_run_ticks(frame_ticks(frame_++));
    }
    // Runs whole machine ticks one simulation tick at a time.
    void run_machine_ticks(uint32_t count) {
        const uint32_t target = machine_frame.machine_ticks_run + count;
        while (machine_frame.machine_ticks_run < target) machine_run_ticks(1);
    }

    HEADLESS_MACHINE headless;
    RECORDING_TRACE trace;
    int64_t frame_ = 0;
};

}  // namespace machine_test
