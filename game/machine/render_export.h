#pragma once
// The block of machine state the presentation reads once per rendered frame.

void render_export_init();
void render_export_update();
