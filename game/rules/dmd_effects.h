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

extern DMD_EFFECT_STATE& dmd_effect_state;
extern DMD_ATTRACT_STATE& dmd_attract_state;
extern int32_t& play_factory_settings;

int32_t dmd_effect_current();
void dmd_effect_tick();
void dmd_attract_tick();
void dmd_attract_from_first_page();
void dmd_attract_from_game_over();
void dmd_attract_from_locating_balls();
