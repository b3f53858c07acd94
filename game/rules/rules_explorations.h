#pragma once
// Rules: continents and explorations.
#include <cstdint>

#include "game/rules/player_state.h"

// Exploration names on the display differ from the rules' own: POWERPLANT is shown as
// ANTI-MATTER PLANT, CHUNNEL as CHANNEL TUNNEL, ROBOT as ROBOT WAR, RUSHMORE as MOUNT RUSHMORE,
// CHARIOT as CHARIOT RACE and DINOSAUR as DINOSAUR STAMPEDE (dmd_show_* of the award scripts).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct EXPLORATION_STATE {
    int32_t hit;  // a shot counted by the running exploration this tick (scratch)
    int32_t timer;  // countdown of the result phases, in steps
    int32_t mode;  // running or starting exploration 1..9, 0 none
    int32_t continent;  // continent of that exploration
    int32_t running;  // 1 while the exploration runs
    int32_t music_stop_timer;  // when it runs out the music stops (set to 300 on completion; cleared by the rules' music call)
    int32_t shot_made[8];  // this tick's made flags of the eight exploration shots
    int32_t shot_lit[8];  // state of the eight exploration shots: 0 off, 1 lit, 2 done
    int32_t counter_a;  // exploration counters (meaning per exploration)
    int32_t counter_b;  // exploration counters (meaning per exploration)
    int32_t counter_c;  // exploration counters (meaning per exploration)
    int32_t window_a;  // exploration timers (meaning per exploration)
    int32_t window_b;  // exploration timers (meaning per exploration)
    int32_t step;  // exploration step
    int32_t progress;  // progress shown on the display, usually percent
    int32_t diverter_timer;  // 498 after a top-ramp start, counting down
    int32_t start_delay;  // countdown from the introduction to the start
    int32_t alternate_continent;  // second continent offered while alternate_window runs
    int32_t alternate_window;  // 300 after a spinner shot, counting down
    int32_t tally;  // points scored by the exploration, in tens
    int32_t domination_lights[8];  // continents lit by the global domination, 2 = lit
};
#pragma GCC diagnostic pop

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_EXPLORATIONS_STATE {
    EXPLORATION_STATE exploration_state;
};
#pragma GCC diagnostic pop

extern EXPLORATION_STATE& exploration_state;

void exploration_tick();
void rules_top_ramp_explore();
void exploration_start_delay_tick();
void exploration_for_continent();
void rules_award_start_exploration();
void exploration_prepare();
// Counted: each spotted continent counts (extra ball, big points) and the lit continent moves on.
void rules_spot_empty_continents(int32_t counted = 0);
void rules_advance_lit_continent();
void rules_zone_explored_count();
void exploration_score(int32_t points);
void exploration_show(int32_t picture, int32_t duration);
void exploration_show_result(int32_t picture, int32_t duration);
void exploration_shots_update();
void rules_flash_continents();
