#include "game/rules/opmenu.h"

#include "game/rules/dmd_text.h"

void opmenu_enter() {}
int32_t opmenu_tick() { return 0; }

void opmenu_sound_step(int32_t direction) {}
void opmenu_sound_select(int32_t direction) {}
void opmenu_adjust_item(int32_t index) {}
void opmenu_adjust_wrap(int32_t index, int32_t step, int32_t min, int32_t max) {}
void opmenu_adjust_clamp(int32_t index, int32_t step, int32_t min, int32_t max) {}
void opmenu_confirm(int32_t choice) {}
// Writes into a menu line, so the text is held to one line's bytes.
void text_count_percent(char* destination, int32_t count, int32_t base) {
    const char* limit = destination + OPMENU_LINE_BYTES;
    text_percent(text_number(destination, limit, count, 2), limit, count, base, 1);
}
