#include "game/machine/ball_physics.h"

#include "game/machine/collision_maps.h"

void trig_tables_build() {}
void trig_tables_free() {}
void balls_init() { collision_maps_load(); }
void active_balls_build() {}
void ball_census() {}
void balls_surface_step() {}
void balls_collide_pairs() {}
void balls_motion_step() {}
void ball_drain_all() {}
