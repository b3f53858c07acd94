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

constexpr int32_t AUDIT_PLAY_SECONDS = 9;
constexpr int32_t AUDIT_POWER_ON_SECONDS = 10;
constexpr int32_t AUDIT_GAMES_SINCE_HIGH_SCORE_RESET = 17;
constexpr int32_t AUDIT_REPLAY_LEVEL = 18;
constexpr int32_t AUDIT_REPLAY_LEVEL_2 = 19;
constexpr int32_t HIGH_SCORE_CATEGORIES = 2;
constexpr int32_t HIGH_SCORE_TABLE_SIZE = 5;
constexpr int32_t TODAYS_BEST_COUNT = 4;
constexpr int32_t PLAYER_COUNT = 4;
constexpr int32_t REMEMBERED_INITIALS_SIZE = 16;

// The adjustments the machine itself reads.
enum ADJUSTMENT_ID : int32_t {
    ADJUST_BALLS_PER_GAME = 1,
    ADJUST_MAXIMUM_CREDITS = 4,
    ADJUST_REPLAY_BASE = 7,
    ADJUST_GAME_RESTART = 17,
    ADJUST_ALLOW_BUY_IN = 21,
    ADJUST_MAXIMUM_BUY_INS = 22,
    ADJUST_LOCK_STYLE = 30,
    ADJUST_SAVE_LOCKED_BALLS = 40,
    ADJUST_DISPLAY_TODAYS_SCORES = 42,
    ADJUST_GRAND_CHAMPION_CREDITS = 43,
    ADJUST_HIGH_SCORE_1_CREDITS = 44,
    ADJUST_BACKUP_GRAND_CHAMPION = 49,
    ADJUST_BACKUP_HIGH_SCORE_1 = 50,
    ADJUST_BACKUP_HIGH_SCORE_4 = 53,
    ADJUST_RAMP_CHAMPION_CREDITS = 54,
    ADJUST_BACKUP_RAMP_CHAMPION = 55,
    ADJUST_MASTER_OF_TIME_CREDITS = 56,
    ADJUST_BACKUP_MASTER_OF_TIME = 57,
    ADJUST_REMEMBER_INITIALS = 58
};
// A flag byte at or above this marks an adjustment that factory play forces to its factory value.
constexpr uint8_t ADJUST_FLAG_LOCKED = 16;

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
    int32_t adjust_snapshot[ADJUSTMENT_COUNT];  // what the current game runs on
    int32_t adjust_factory[ADJUSTMENT_COUNT];
    uint8_t adjust_flags[ADJUSTMENT_COUNT];
    uint8_t adjust_flags_unused;
    int32_t audit_game_increments[AUDIT_COUNT];
    HIGH_SCORE_ENTRY todays_best[TODAYS_BEST_COUNT];
    // Three letters and a terminator per player.
    char remembered_initials[PLAYER_COUNT][REMEMBERED_INITIALS_SIZE];
    int32_t factory_game;  // the current game's category
};
#pragma GCC diagnostic pop

static_assert(sizeof(HIGH_SCORE_ENTRY) == 12);
static_assert(sizeof(MACHINE_GAME_DATA) == 1244);
static_assert(offsetof(MACHINE_GAME_DATA, buy_in_tables) == 120);
static_assert(offsetof(MACHINE_GAME_DATA, top_tournament) == 240);
static_assert(offsetof(MACHINE_GAME_DATA, top_challenge) == 264);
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
extern int32_t& factory_game;

// Factory values first, then the game-data file over them. A loaded record is outside input: every
// field out of its range goes back to its factory value, with a log line.
void game_data_load();
void game_data_save();
// Puts every out-of-range field of the record back to its factory value (logged); the count of
// fields reset. The factory values must be in place (machine_factory_reset).
int32_t game_data_validate();

// The current-time stamp from the local clock (19 March 1997 00:00 when it gives 0); the other
// stamps 19 March 1997 00:00.
void clock_stamps_reset();
void machine_factory_reset();
void adjust_factory_defaults();
void audit_clear();
void credits_clear();
void highscore_factory_tables();
// As the factory tables, but the grand champions keep their entries.
void highscore_reset_tables();

// The adjustment snapshot a game runs on; with factory play the locked ones take factory values.
void adjust_snapshot();
void adjust_snapshot_factory_locked();
// Whether every locked adjustment has its factory value.
bool adjust_are_factory();
// The menu range of an adjustment (the no-menu ones: their factory value).
void adjust_range(int32_t adjustment, int32_t& low, int32_t& high);

void audit_clear_game_totals();
void audit_add_game_totals();

// Adds to an audit counter, saturating instead of wrapping.
void audit_add(int32_t audit, int32_t amount);
// Counts toward this game's audits, folded in at the game's end; an unknown audit is ignored.
void audit_count_game(int32_t audit, int32_t amount = 1);

// Credits, each with a knock.
void credits_add(int32_t count);
void credits_add_keep_max(int32_t count, int32_t delay_cs);
void credits_use_one();
// Credits plus whole credits of the coins.
int32_t credits_available();

// Whether the player may buy an extra ball: past the last ball (any ball in a novice game), a credit
// available, fewer buy-ins than allowed, buy-ins allowed, and neither a tournament nor a challenge.
bool rules_buy_in_available(int32_t ball_number, bool novice_game, int32_t buy_ins, bool special_game);
