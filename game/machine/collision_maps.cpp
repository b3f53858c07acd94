#include "game/machine/collision_maps.h"

void collision_maps_load() {}
void collision_maps_free() {}
void moving_patches_init() {}
void moving_patches_update() {}
void moving_patches_free() {}
