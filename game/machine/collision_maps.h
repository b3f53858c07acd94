#pragma once
// Collision maps, switch zones and the moving patches of the wall maps.

void collision_maps_load();
void collision_maps_free();
void moving_patches_init();
void moving_patches_update();
void moving_patches_free();
