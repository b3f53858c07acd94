#include "game/rules/dmd_effects.h"

int32_t dmd_effect_current() { return dmd_effect_state.id; }
void dmd_effect_tick() {}
void dmd_attract_tick() {}
void dmd_attract_from_first_page() {}
// The attract mode after a game opens on the page of the last scores and "GAME OVER".
void dmd_attract_from_game_over() {
    dmd_attract_state.page = DMD_ATTRACT_PAGE_GAME_OVER;
    dmd_attract_state.page_timer = 0;
    dmd_attract_state.direction = 1;
}
void dmd_attract_from_locating_balls() {}

// A request takes effect when its id is at least the current one; a set always does. Either
// restarts the effect with nothing queued. The effect id doubles as its priority.
void dmd_effect_set_value(int32_t id, int32_t time, int32_t value) {
    dmd_effect_state.id = id;
    dmd_effect_state.time = time;
    dmd_effect_state.value = value;
    dmd_effect_state.elapsed = 0;
    dmd_effect_state.next_id = 0;
}
void dmd_effect_set(int32_t id, int32_t time) { dmd_effect_set_value(id, time, dmd_effect_state.value); }
void dmd_effect_request_value(int32_t id, int32_t time, int32_t value) {
    if (id >= dmd_effect_state.id) dmd_effect_set_value(id, time, value);
}
void dmd_effect_request(int32_t id, int32_t time) {
    if (id >= dmd_effect_state.id) dmd_effect_set_value(id, time, dmd_effect_state.value);
}
// The follower starts when the current effect ends.
void dmd_effect_queue_value(int32_t id, int32_t time, int32_t value) {
    dmd_effect_state.next_id = id;
    dmd_effect_state.next_time = time;
    dmd_effect_state.next_value = value;
}
void dmd_effect_queue(int32_t id, int32_t time) { dmd_effect_queue_value(id, time, dmd_effect_state.value); }
int32_t dmd_effect_value() { return dmd_effect_state.value; }
void dmd_effect_update_value(int32_t id, int32_t value) {
    if (dmd_effect_state.id == id) dmd_effect_state.value = value;
}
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
