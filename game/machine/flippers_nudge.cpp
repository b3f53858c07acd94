#include "game/machine/flippers_nudge.h"

void flippers_init() {}
void flippers_drive() {}
void flippers_ball_contacts() {}
void flippers_integrate() {}
void flipper_update_eos_switches() {}
void nudge_init() {}
void nudge_step() {}
void nudge_set_strengths(float, float) {}
