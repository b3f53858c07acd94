#pragma once
// A casual player at the real table, headless: games on the whole machine, played frame by frame
// from the balls' positions as the machine reports them (the numbers `machine_sim --ball-path`
// prints), with the figures a table designer looks at.
#include <cstdint>
#include <string>

#include "game/machine/machine_ids.h"

struct PLAYER_SETTINGS {
    std::string data_root;
    uint32_t seed = 1;
    int32_t game_seconds = 300;  // a game is cut off after this long
    bool verbose = false;        // a line for every drain, with the ball's path before it
};

enum DRAIN_SIDE : int32_t { DRAIN_LEFT_OUTLANE, DRAIN_CENTRE, DRAIN_RIGHT_OUTLANE, DRAIN_SIDE_COUNT };

// A ball that left the table other than through the drain or an outlane: where it was last.
struct LOST_BALL {
    float x, y;  // px
    int32_t level;
};
constexpr int32_t LOST_BALLS_KEPT = 8;

// Everything one game gives; plain data, so that a worker process can hand it over a pipe.
struct GAME_FIGURES {
    uint32_t seed;
    int32_t seconds;                     // simulated seconds played
    int32_t drains[DRAIN_SIDE_COUNT];    // by where the ball went: the outlanes' returns, the drain between the flippers
    int32_t lost_balls;                  // gone any other way (off the table's edge)
    LOST_BALL lost[LOST_BALLS_KEPT];     // the first of them
    int32_t tilt_drains;
    int32_t launches;
    int32_t lives_count;                 // launched balls that drained (the ones still rolling at the end are left out)
    int32_t lives_ms[64];                // each launched ball's life, from its plunge to its drain
    int32_t switch_closures[SWITCH_COUNT];
    int32_t left_orbit_up, right_orbit_up;  // low switch, then high within a second
    int32_t magnet_lock_entries;         // balls picked up by the magnet
    int32_t lock_tube_entries;
    int32_t time_zone_entries;
    int32_t lock_lightings;              // times the rules lit the lock (the middle ramp's flap comes down for it)
    int32_t time_zone_openings;          // times the rules opened a time-zone lock's gate for the centre scoop's kick
    int32_t long_rests;                  // balls still for 10 s outside the shooter lane and the held places
    int32_t catches;                     // balls the player caught on a raised flipper and held at rest
    int32_t middle_aims;                 // held balls aimed at the lit middle ramp
};

// Plays one game (the machine powered up, START, the game to its end or the time limit). Prints
// drain lines to stdout when verbose.
GAME_FIGURES table_player_game(const PLAYER_SETTINGS& settings);
