#include "game/machine/flippers_nudge.h"

#include "game/machine/machine_world.h"

NUDGE_STATE& nudge_state = machine_world.nudge;

void flippers_init() {}
void flippers_drive() {}
void flippers_ball_contacts() {}
void flippers_integrate() {}
void flipper_update_eos_switches() {}
void nudge_init() {
    nudge_state = NUDGE_STATE{};
    nudge_state.side_strength = 1.0f;
    nudge_state.forward_strength = 1.0f;
}
void nudge_step() {}
void nudge_set_strengths(float, float) {}
