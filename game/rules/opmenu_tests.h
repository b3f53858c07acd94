#pragma once
// Operator menus: tests (switches, coils, flashers, lamps, illumination, sound, display, flippers and
// motors) and utilities (clearing book-keeping, resets and the burn-in).
#include <cstdint>

constexpr int32_t OPMENU_TEST_GROUPS = 13;
constexpr int32_t OPMENU_UTILITY_GROUPS = 7;
extern const int32_t opmenu_test_group_counts[OPMENU_TEST_GROUPS];

// The pulse of the output tests over `count` items: whether the output is on in this tick.
int32_t opmenu_test_cycle(int32_t count);
// The tests and utilities sections, drawn and run once per menu tick.
void opmenu_tests();
void opmenu_utilities();
