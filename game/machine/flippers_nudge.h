#pragma once
// Flippers, the nudge spring and the tilt bob.

void flippers_init();
void flippers_drive();
void flippers_ball_contacts();
void flippers_integrate();
void flipper_update_eos_switches();
void nudge_init();
void nudge_step();
// Analogue nudge strengths from the controls, every frame (1.0 and 1.0 when analogue nudge is off).
void nudge_set_strengths(float side, float forward);
