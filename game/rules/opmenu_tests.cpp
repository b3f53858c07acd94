#include "game/rules/opmenu_tests.h"

#include "game/machine/machine_world.h"

void opmenu_test_cycle(int32_t count) {}
void opmenu_tests() {}
void opmenu_utilities() {}
