#pragma once
// Ball records and their fixed-point physics, and the trigonometry tables every machine part uses.

void trig_tables_build();
void trig_tables_free();
void balls_init();
void active_balls_build();
void ball_census();
void balls_surface_step();
void balls_collide_pairs();
void balls_motion_step();
// Every rolling ball counts as drained (the ball search's last resort).
void ball_drain_all();
