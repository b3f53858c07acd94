#pragma once
// Operator menus: tests and utilities.
#include <cstdint>

#include "game/rules/player_state.h"

void opmenu_test_cycle(int32_t count);
// The tests and utilities sections, drawn and run once per menu tick.
void opmenu_tests();
void opmenu_utilities();
