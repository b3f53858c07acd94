#include "game/machine/switch_matrix.h"

#include "game/machine/cabinet_input.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"

namespace {

struct CABINET_SWITCH {
    int32_t bit;
    SWITCH_ID id;
};

const CABINET_SWITCH cabinet_switches[] = {
    {CABINET_START, SWITCH_START},
    {CABINET_FIRE, SWITCH_FIRE},
    {CABINET_LEFT_FLIPPER, SWITCH_LEFT_FLIPPER},
    {CABINET_RIGHT_FLIPPER, SWITCH_RIGHT_FLIPPER},
    {CABINET_MAGNO_SAVE, SWITCH_MAGNO_SAVE},
};

}  // namespace

void switch_levels_build() {
    for (int32_t& level : switch_levels) level = 0;
    flipper_update_eos_switches();
    // The playfield's switches come from the balls, devices and motors; the cabinet buttons from
    // the current cabinet input word.
    for (const CABINET_SWITCH& button : cabinet_switches)
        if (cabinet_input.current & button.bit) switch_levels[button.id] = 1;
}

void switch_edges_update() {
    int32_t (&previous)[SWITCH_COUNT] = machine_world.switches.previous_levels;
    const bool tracing = machine_trace_enabled();
    for (int32_t i = 0; i < SWITCH_COUNT; ++i) {
        switch_edges[i] = (switch_levels[i] && !previous[i]) ? 1 : 0;
        previous[i] = switch_levels[i];
        if (tracing && switch_edges[i]) machine_trace(MACHINE_TRACE_SWITCH_EDGE, i);
    }
}
