#pragma once
// Rules: continents and explorations. The player travels through time zones and explores the
// eight continents of the map in the zone he is in; some continents hold an exploration, a timed
// mode with its own shots, film, music and scoring.
#include <cstdint>

#include "game/rules/player_state.h"

// Exploration names on the display differ from the rules' own: POWERPLANT is shown as
// ANTI-MATTER PLANT, CHUNNEL as CHANNEL TUNNEL, ROBOT as ROBOT WAR, RUSHMORE as MOUNT RUSHMORE,
// CHARIOT as CHARIOT RACE and DINOSAUR as DINOSAUR STAMPEDE (dmd_show_* of the award scripts).
enum EXPLORATION_ID : int32_t {
    EXPLORE_NONE = 0,
    EXPLORE_PYRAMID = 1,
    EXPLORE_VOLCANO = 2,
    EXPLORE_CHUNNEL = 3,
    EXPLORE_POWERPLANT = 4,
    EXPLORE_ROBOT = 5,
    EXPLORE_RUSHMORE = 6,
    EXPLORE_CHARIOT = 7,
    EXPLORE_DINOSAUR = 8,
    EXPLORE_GLOBAL_DOMINATION = 9
};

// Continents 1..7 form the cycle in which the lit continent moves; Atlantis is lit last.
enum CONTINENT_ID : int32_t {
    CONTINENT_ATLANTIS = 0,
    CONTINENT_EUROPE = 1,
    CONTINENT_AUSTRALASIA = 2,
    CONTINENT_ANTARCTICA = 3,
    CONTINENT_NORTH_AMERICA = 4,
    CONTINENT_SOUTH_AMERICA = 5,
    CONTINENT_ASIA = 6,
    CONTINENT_AFRICA = 7,
    CONTINENT_NONE_LEFT = 8  // lit_continent: nothing left to explore in the zone
};

// The eight exploration shots, in the order of shot_made and shot_lit.
enum EXPLORATION_SHOT : int32_t {
    XSHOT_TOP_RAMP = 0,
    XSHOT_LEFT_RAMP = 1,
    XSHOT_RIGHT_RAMP = 2,
    XSHOT_MIDDLE_RAMP = 3,
    XSHOT_LEFT_ORBIT = 4,
    XSHOT_RIGHT_ORBIT = 5,
    XSHOT_SPINNER = 6,
    XSHOT_CENTRE = 7,
    XSHOTS = 8
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct EXPLORATION_STATE {
    int32_t hit;  // a shot counted by the running exploration this tick (scratch)
    int32_t timer;  // exploration time left; 6300 at start (7200 for the pyramid, 7300 for the robot war)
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
    // Explorations: the lamps flash the continents for a while after a completion (counted down
    // by the exploration tick, read by the lamp rules).
    int32_t continent_flash_timers[2];
};
#pragma GCC diagnostic pop

extern EXPLORATION_STATE& exploration_state;
extern int32_t (&continent_flash_timers)[2];

// Each machine tick while a ball is in play, in this order among the ball-in-play steps.
void exploration_start_delay_tick();
void rules_top_ramp_explore();
void exploration_tick();

// The exploration on a continent in a zone, 0 for none.
int32_t exploration_for_continent(int32_t continent, int32_t zone);
// The display effect of an exploration (86..94), 0 for none.
int32_t exploration_effect(int32_t mode);
// Continents 0..7 explored in the player's zone.
int32_t rules_zone_explored_count();

void rules_award_start_exploration();
void exploration_prepare();
// Counted: each spotted continent counts (extra ball, big points) and the lit continent moves on.
void rules_spot_empty_continents(int32_t counted = 0);
void rules_advance_lit_continent();
void rules_find_alternate_continent();
void rules_count_continent_explored();
void rules_continent_progress();
void rules_flash_continents();

void exploration_intro();
void exploration_start();
void exploration_completed();
void exploration_score(int32_t points);
void exploration_show(int32_t picture, int32_t duration);
void exploration_show_result(int32_t picture, int32_t duration);
void exploration_display_update();
void exploration_shots_update();

// The result value carries the tally in whole millions of points, shifted left 8 as tens of
// points, and must be read unsigned: it holds totals up to 167,000,000 points (more are shown as
// that). The points a result value shows.
int64_t exploration_result_points(int32_t value);
