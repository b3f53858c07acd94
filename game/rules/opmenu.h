#pragma once
// The operator menus.
#include <cstdint>

// "The flag that lets the flipper buttons drive the flippers" is fast_rules.opmenu_flippers_from_buttons.
void opmenu_enter();
// One machine tick of the menu; non-zero when the operator leaves.
int32_t opmenu_tick();

// The rest of this unit's interface; the bodies are filled as its rules are built.
void opmenu_sound_step(int32_t direction);
void opmenu_sound_select(int32_t direction);
void opmenu_adjust_item(int32_t index);
void opmenu_adjust_wrap(int32_t index, int32_t step, int32_t min, int32_t max);
void opmenu_adjust_clamp(int32_t index, int32_t step, int32_t min, int32_t max);
void opmenu_confirm(int32_t choice);
// Count (two digits at least, negatives as 0) and its parenthesised share of base: "12 (40%)".
// The destination holds a menu line.
constexpr int32_t OPMENU_LINE_BYTES = 36;
void text_count_percent(char* destination, int32_t count, int32_t base);
