#pragma once
// The machine tick's state machine over power-up test, attract mode, operator menu and game, with
// the knocker queue and the overlay-display request.
#include <cstdint>

constexpr int32_t KNOCKER_INTERVAL_CS = 74;
constexpr int32_t DMD_OVERLAY_TIMER_MAX = 150;
constexpr int32_t GAME_ABORT_HOLD_LIMIT_CS = 100;
constexpr int32_t POWER_UP_LAMPS_ON_CS = 100;
constexpr int32_t POWER_UP_TEST_CS = 200;
constexpr int32_t SOUND_LOCATING_BALLS = 694;

void machine_supervisor_tick();

// Ends whatever runs and starts attract mode (also the in-game UI's "abandon game").
void machine_return_to_attract();
// The end of a game: attract mode from the GAME OVER page.
void machine_game_over_to_attract();

// Balls the machine can account for at rest: trough, plunger lane and lock tubes. A game starts
// only at 10.
int32_t machine_count_balls_home();

// Queues `count` knocks; with a delay the first waits at least that many centiseconds.
void knocker_add(int32_t count);
void knocker_add_keep_max(int32_t count, int32_t delay_cs);

void dmd_overlay_update();
void dmd_overlay_request();
int32_t dmd_overlay_wanted();
