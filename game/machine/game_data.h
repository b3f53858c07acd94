#pragma once
// The machine's persistent record (adjustments, audits, credits, high scores and the packed date
// stamps), kept in the game-data file, and the credits.
#include <cstddef>
#include <cstdint>

#include "game/machine/machine_ids.h"

struct HIGH_SCORE_ENTRY {
    int32_t score;     // below the billions, in units of 10; compared unsigned
    char initials[4];  // three letters and a padding byte
    int32_t billions;
};

enum GAME_DATA_STAMP : int32_t {
    STAMP_CURRENT_TIME = 0,
    STAMP_AUDITS_CLEARED = 1,
    STAMP_CREDITS_CLEARED = 2,
    STAMP_FACTORY_ADJUST = 3,
    STAMP_FACTORY_RESET = 4,
    STAMP_LAST_GAME_START = 5,
    STAMP_LAST_REPLAY = 6,
    STAMP_LAST_GRAND_CHAMPION = 7,
    STAMP_LAST_HIGH_SCORE = 8,
    STAMP_COUNT = 9
};

constexpr int32_t AUDIT_POWER_ON_SECONDS = 10;
constexpr int32_t HIGH_SCORE_CATEGORIES = 2;

// Stored little-endian, 1,244 bytes, byte for byte as it stands here.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct MACHINE_GAME_DATA {
    HIGH_SCORE_ENTRY main_tables[HIGH_SCORE_CATEGORIES][5];
    HIGH_SCORE_ENTRY buy_in_tables[HIGH_SCORE_CATEGORIES][5];
    HIGH_SCORE_ENTRY top_tournament[HIGH_SCORE_CATEGORIES];
    HIGH_SCORE_ENTRY top_challenge[HIGH_SCORE_CATEGORIES];
    HIGH_SCORE_ENTRY ramp_champion[HIGH_SCORE_CATEGORIES];
    HIGH_SCORE_ENTRY master_of_time[HIGH_SCORE_CATEGORIES];
    int32_t adjustments[ADJUSTMENT_COUNT];
    int32_t audits[AUDIT_COUNT];
    int32_t reserved;
    int32_t stamps[STAMP_COUNT];
    int32_t clock_stamp_seconds;
    int32_t credits;
    int32_t play_seconds_total;
};

// What goes with the record but is not saved.
struct GAME_DATA_STATE {
    MACHINE_GAME_DATA record;
    int32_t coin_count;
    int32_t coins_per_credit[2];
};
#pragma GCC diagnostic pop

static_assert(sizeof(HIGH_SCORE_ENTRY) == 12);
static_assert(sizeof(MACHINE_GAME_DATA) == 1244);
static_assert(offsetof(MACHINE_GAME_DATA, buy_in_tables) == 120);
static_assert(offsetof(MACHINE_GAME_DATA, top_tournament) == 240);
static_assert(offsetof(MACHINE_GAME_DATA, ramp_champion) == 288);
static_assert(offsetof(MACHINE_GAME_DATA, master_of_time) == 312);
static_assert(offsetof(MACHINE_GAME_DATA, adjustments) == 336);
static_assert(offsetof(MACHINE_GAME_DATA, audits) == 572);
static_assert(offsetof(MACHINE_GAME_DATA, reserved) == 1192);
static_assert(offsetof(MACHINE_GAME_DATA, stamps) == 1196);
static_assert(offsetof(MACHINE_GAME_DATA, clock_stamp_seconds) == 1232);
static_assert(offsetof(MACHINE_GAME_DATA, credits) == 1236);
static_assert(offsetof(MACHINE_GAME_DATA, play_seconds_total) == 1240);

extern MACHINE_GAME_DATA& game_data;
extern GAME_DATA_STATE& game_data_state;

// Factory values first, then the game-data file over them.
void game_data_load();
void game_data_save();
// The current-time stamp from the local clock (19 March 1997 00:00 when it gives 0); the other
// stamps 19 March 1997 00:00.
void clock_stamps_reset();
void machine_factory_reset();

// Adds to an audit counter, saturating instead of wrapping.
void audit_add(int32_t audit, int32_t amount);

// Credits, each with a knock.
void credits_add(int32_t count);
void credits_add_keep_max(int32_t count, int32_t delay_cs);
