#include "game/rules/opmenu.h"

void opmenu_enter() {}
int32_t opmenu_tick() { return 0; }
