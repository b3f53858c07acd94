#pragma once
// Display effects in a game and the attract pages outside one.
#include <cstdint>

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct DMD_EFFECT_STATE {
    int32_t id;  // 0 is the score display, the resting effect of a game
    int32_t time;
    int32_t value;
    int32_t elapsed;
    int32_t next_id;
    int32_t next_time;
    int32_t next_value;
    int32_t anim_current;   // the animation seen by this tick
    int32_t anim_previous;  // and by the one before, so an ending shows as n then -1
};

struct DMD_ATTRACT_STATE {
    int32_t page_timer;
    int32_t page;
    int32_t direction;
    int32_t hold_fire;
    int32_t hold_both_flippers;
    int32_t hold_right_flipper;
    int32_t hold_left_flipper;
    int32_t attract_tournament_ready;
    int32_t attract_challenge_ready;
    int32_t play_factory_settings;
};
#pragma GCC diagnostic pop

constexpr int32_t DMD_ATTRACT_PAGE_GAME_OVER = 4;
constexpr int32_t DMD_EFFECT_SCORES = 0;
constexpr int32_t DMD_EFFECT_LAST = 157;

extern DMD_EFFECT_STATE& dmd_effect_state;
extern DMD_ATTRACT_STATE& dmd_attract_state;
extern int32_t& play_factory_settings;

int32_t dmd_effect_current();
void dmd_effect_tick();
void dmd_attract_tick();
void dmd_attract_from_first_page();
void dmd_attract_from_game_over();
void dmd_attract_from_locating_balls();

// The rest of this unit's interface; the bodies are filled as its rules are built.
void dmd_effect_request(int32_t id, int32_t time);
void dmd_effect_request_value(int32_t id, int32_t time, int32_t value);
void dmd_effect_set(int32_t id, int32_t time);
void dmd_effect_set_value(int32_t id, int32_t time, int32_t value);
void dmd_effect_queue(int32_t id, int32_t time);
void dmd_effect_queue_value(int32_t id, int32_t time, int32_t value);
int32_t dmd_effect_value();
int32_t dmd_effect_update_value(int32_t id, int32_t value);
void dmd_attract_page_time(int32_t t);
void dmd_effect_anim_hold(int32_t n);
void dmd_effect_anim_hold_mirrored(int32_t n);
void dmd_effect_anim_loop(int32_t n);
void dmd_effect_anim_loop_mirrored(int32_t n);
void dmd_effect_anim_until_end(int32_t n);
void dmd_effect_anim_until_end_mirrored(int32_t n);
void dmd_effect_anim_then(int32_t a, int32_t b);
int32_t dmd_effect_anim_number(int32_t k);
int32_t dmd_fade_in(int32_t start);
int32_t dmd_fade_out(int32_t start);
int32_t dmd_fade_in_out(int32_t start);
int32_t dmd_fade_in_out_long();
void dmd_show_total(int32_t value, int32_t title);
void dmd_show_skill_choice();
