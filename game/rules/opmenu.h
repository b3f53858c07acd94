#pragma once
// The operator menus.
#include <cstdint>

void opmenu_enter();
// One machine tick of the menu; non-zero when the operator leaves.
int32_t opmenu_tick();
