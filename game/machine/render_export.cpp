#include "game/machine/render_export.h"

void render_export_init() {}
void render_export_update() {}
