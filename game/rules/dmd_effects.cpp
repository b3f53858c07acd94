#include "game/rules/dmd_effects.h"

int32_t dmd_effect_current() { return dmd_effect_state.id; }
void dmd_effect_tick() {}
void dmd_attract_tick() {}
void dmd_attract_from_first_page() {}
void dmd_attract_from_game_over() {}
void dmd_attract_from_locating_balls() {}

void dmd_effect_request(int32_t id, int32_t time) {}
void dmd_effect_request_value(int32_t id, int32_t time, int32_t value) {}
void dmd_effect_set(int32_t id, int32_t time) {}
void dmd_effect_set_value(int32_t id, int32_t time, int32_t value) {}
void dmd_effect_queue(int32_t id, int32_t time) {}
void dmd_effect_queue_value(int32_t id, int32_t time, int32_t value) {}
void dmd_effect_value() {}
void dmd_effect_update_value(int32_t id, int32_t value) {}
void dmd_attract_page_time(int32_t t) {}
void dmd_effect_anim_hold(int32_t n) {}
void dmd_effect_anim_hold_mirrored(int32_t n) {}
void dmd_effect_anim_loop(int32_t n) {}
void dmd_effect_anim_loop_mirrored(int32_t n) {}
void dmd_effect_anim_until_end(int32_t n) {}
void dmd_effect_anim_until_end_mirrored(int32_t n) {}
void dmd_effect_anim_then(int32_t a, int32_t b) {}
void dmd_effect_anim_number(int32_t k) {}
void dmd_fade_in(int32_t start) {}
void dmd_fade_out(int32_t start) {}
void dmd_fade_in_out(int32_t start) {}
void dmd_fade_in_out_long() {}
void dmd_show_total(int32_t value, int32_t title) {}
void dmd_show_skill_choice() {}
