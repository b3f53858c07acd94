/*
 * Builds, checks, loads and saves the machine's persistent record, and keeps its unsaved
 * companions: the adjustment snapshot, the per-game audit increments, today's best scores and the
 * remembered initials. A factory reset fills every field from adjustment_table, setting the date
 * stamps first so that later steps can copy the current time. Loading then lays the game-data file
 * over those values, and game_data_validate puts back any field that is out of range. Audits
 * counted during a game are collected apart and folded into the record with saturating addition.
 * Credits and coins are combined in credits_available, which the buy-in rule reads.
 */
#include "game/machine/game_data.h"

#include <algorithm>
#include <cstring>

#include "game/machine/machine_clock.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"
#include "game/machine/supervisor.h"

// Binds the global name to the current game's category inside the shared machine world; category()
// in the high-score code turns any non-zero value into table 1.
int32_t& factory_game = machine_world.game_data.factory_game;

namespace {

// One row of adjustment_table. factory is what a reset writes, flag is copied into adjust_flags
// and compared with ADJUST_FLAG_LOCKED, and low..high is the inclusive range that
// game_data_validate and adjust_range use.
struct ADJUSTMENT_INFO {
    int32_t factory;
    uint8_t flag;
    int32_t low;
    int32_t high;
};

// Factory value, flag byte and menu range of every adjustment. Adjustments 0, 5 and 8 have no menu
// item: their only value is the factory one. The backup scores are also kept in order (below).
constexpr ADJUSTMENT_INFO adjustment_table[ADJUSTMENT_COUNT] = {
    {0, 0, 0, 0},                                 // 0
    {3, 67, 1, 10},                               // 1 BALLS PER GAME
    {3, 67, 0, 11},                               // 2 TILT WARNINGS
    {10, 66, 0, 11},                              // 3 MAXIMUM EXTRA BALLS
    {10, 2, 0, 30},                               // 4 MAXIMUM CREDITS
    {0, 2, 0, 0},                                 // 5
    {10, 2, 5, 25},                               // 6 REPLAY PERCENT
    {10000000, 2, 5000000, 100000000},            // 7 REPLAY BASE
    {-2500000, 2, -2500000, -2500000},            // 8
    {10, 1, 0, 25},                               // 9 MATCH FEATURE
    {0, 0, 0, 1},                                 // 10 ATTRACT MODE AUDIO
    {0, 0, 0, 1},                                 // 11 SHOW DATE AND TIME
    {0, 0, 0, 1},                                 // 12 TOURNAMENT MODE
    {1, 0, 0, 1},                                 // 13 ALLOW NOVICE MODE
    {120, 1, 30, 240},                            // 14 NOVICE MODE TIME
    {0, 0, 0, 1},                                 // 15 EUROPEAN SCORE FORMAT
    {1, 0, 0, 1},                                 // 16 BONUS FLIPS
    {1, 0, 0, 2},                                 // 17 GAME RESTART
    {3, 128, 0, 4},                               // 18 INITIAL TIMEZONE
    {2, 65, 0, 3},                                // 19 MAGNOSAVE LIT
    {1, 65, 0, 2},                                // 20 SCAN MEMORY
    {1, 0, 0, 1},                                 // 21 ALLOW EXTRA BALL BUY-IN
    {3, 130, 1, 9},                               // 22 MAXIMUM E.B. BUY-INS
    {20, 67, 0, 30},                              // 23 BALL SAVER TIME
    {2, 65, 1, 5},                                // 24 MAX SAVES PER BALL
    {30, 67, 10, 60},                             // 25 FRENZY BALL SAVER
    {2, 65, 0, 2},                                // 26 TIME WARP MEMORY
    {30, 67, 10, 60},                             // 27 TIME WARP TIME
    {15, 67, 0, 30},                              // 28 TIME WARP BOOST
    {30, 67, 10, 60},                             // 29 SUPER SPINNER TIME
    {0, 32, 0, 2},                                // 30 LOCK STYLE (2: shared, no memory)
    {1, 34, 0, 2},                                // 31 LOCK DIFFICULTY
    {1, 34, 0, 2},                                // 32 DROP DIFFICULTY
    {1, 34, 0, 2},                                // 33 TIME-DRIVE DIFFICULTY
    {5, 34, 2, 10},                               // 34 SUPER SCANNER EVERY
    {10, 35, 5, 50},                              // 35 SCANNER EXTRA BALL AT
    {25, 35, 5, 100},                             // 36 MULTIPLIER EXTRA BALL AT
    {12, 35, 5, 20},                              // 37 CONTINENT EXTRA BALL AT
    {100, 34, 50, 250},                           // 38 ADVANCE SUPER JETS EVERY
    {0, 0, 0, 2},                                 // 39 LANE CYCLE STYLE
    {1, 0, 0, 2},                                 // 40 SAVE LOCKED BALLS
    {1, 0, 0, 1},                                 // 41 ENABLE HIGH-SCORES
    {0, 0, 0, 1},                                 // 42 DISPLAY TODAY'S SCORES
    {3, 2, 0, 10},                                // 43 GRAND CHAMPION CREDITS
    {2, 2, 0, 5},                                 // 44 HIGH-SCORE 1 CREDITS
    {1, 2, 0, 3},                                 // 45 HIGH-SCORE 2 CREDITS
    {1, 2, 0, 3},                                 // 46 HIGH-SCORE 3 CREDITS
    {1, 2, 0, 3},                                 // 47 HIGH-SCORE 4 CREDITS
    {0, 0, 0, 5000},                              // 48 HIGH-SCORE RESET EVERY
    {100000000, 1, 10000000, 500000000},          // 49 BACKUP GRAND CHAMPION
    {50000000, 1, 10000000, 500000000},           // 50 BACKUP HIGH-SCORE 1
    {40000000, 1, 10000000, 500000000},           // 51 BACKUP HIGH-SCORE 2
    {30000000, 1, 10000000, 500000000},           // 52 BACKUP HIGH-SCORE 3
    {20000000, 1, 10000000, 500000000},           // 53 BACKUP HIGH-SCORE 4
    {1, 2, 0, 3},                                 // 54 RAMP CHAMPION CREDITS
    {3, 1, 3, 10},                                // 55 BACKUP RAMP CHAMPION
    {2, 2, 0, 5},                                 // 56 MASTER OF TIME CREDITS
    {12000, 1, 6000, 12000},                      // 57 BACKUP MASTER OF TIME
    {1, 0, 0, 2},                                 // 58 REMEMBER INITIALS
};

// Adds in 64 bits and clamps back to the int32 range, so a counter stops at its limit instead of
// wrapping: INT32_MAX - 1 plus 5 gives INT32_MAX.
int32_t saturating_add(int32_t value, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(value) + amount;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

// The fixed packed date a stamp falls back to when the clock gives 0 or a stored stamp is not a
// date.
int32_t date_of_first_power_up() { return date_pack(1997, 3, 19, 0, 0); }

// Exactly three initials are copied and the fourth byte is zeroed, so `initials` needs at least
// three characters; billions is cleared, so every entry set here has a zero billions part.
void set_entry(HIGH_SCORE_ENTRY& entry, int32_t score, const char* initials) {
    entry.score = score;
    std::memcpy(entry.initials, initials, 3);
    entry.initials[3] = 0;
    entry.billions = 0;
}

// Factory initials by table position, each paired with the backup-score adjustment 49 + i (today's
// best: 50 + i).
const char* const main_initials[HIGH_SCORE_TABLE_SIZE] = {"ZKW", "QRV", "BXN", "FYL", "GMZ"};
const char* const buy_in_initials[HIGH_SCORE_TABLE_SIZE] = {"   ", "WUD", "KVO", "YPE", "NZB"};
const char* const todays_initials[TODAYS_BEST_COUNT] = {"XQA", "LJF", "UWG", "VCJ"};

// A main table's factory entries from the backup scores, from `first` (0 with the grand champion).
void factory_main_table(int32_t category, int32_t first) {
    // Position i takes adjustment 49 + i, from 0 (the backup grand champion) to 4 (backup
    // high-score 4); with `first` at 1, entry 0 is left as it stands.
    for (int32_t i = first; i < HIGH_SCORE_TABLE_SIZE; ++i)
        set_entry(game_data.main_tables[category][i], game_data.adjustments[ADJUST_BACKUP_GRAND_CHAMPION + i],
                  main_initials[i]);
}

// Entry 0 of a buy-in table is never used.
void factory_buy_in_table(int32_t category) {
    set_entry(game_data.buy_in_tables[category][0], 0, buy_in_initials[0]);
    for (int32_t i = 1; i < HIGH_SCORE_TABLE_SIZE; ++i)
        set_entry(game_data.buy_in_tables[category][i], game_data.adjustments[ADJUST_BACKUP_GRAND_CHAMPION + i],
                  buy_in_initials[i]);
}

// All values are read from the current adjustments, so the backup scores must be in place before
// this runs.
void factory_tables(bool keep_grand_champions) {
    const int32_t* adjust = game_data.adjustments;
    for (int32_t c = 0; c < HIGH_SCORE_CATEGORIES; ++c) {
        factory_main_table(c, keep_grand_champions ? 1 : 0);
        factory_buy_in_table(c);
        // The tournament and challenge records both start at backup high-score 1.
        set_entry(game_data.top_tournament[c], adjust[ADJUST_BACKUP_HIGH_SCORE_1], "OHY");
        set_entry(game_data.top_challenge[c], adjust[ADJUST_BACKUP_HIGH_SCORE_1], "RB.");
        set_entry(game_data.ramp_champion[c], adjust[ADJUST_BACKUP_RAMP_CHAMPION], "EWQ");
        set_entry(game_data.master_of_time[c], adjust[ADJUST_BACKUP_MASTER_OF_TIME], "MXU");
    }
    // Today's best take the backup high scores 1..4, which are adjustments 50 to 53.
    for (int32_t i = 0; i < TODAYS_BEST_COUNT; ++i)
        set_entry(game_data_state.todays_best[i], adjust[ADJUST_BACKUP_HIGH_SCORE_1 + i], todays_initials[i]);
    // Each player's slot is zeroed in full and then given three blanks, so it holds three spaces
    // followed by zeros.
    for (char* initials : game_data_state.remembered_initials) {
        std::memset(initials, 0, REMEMBERED_INITIALS_SIZE);
        std::memcpy(initials, "   ", 3);
    }
}

// The letters, the dot and the blank: the same set that from_letter_code in the initials entry
// produces.
bool initial_is_valid(char letter) { return (letter >= 'A' && letter <= 'Z') || letter == '.' || letter == ' '; }

// Valid means non-negative, hour, minute and day in range for the month, and packing the unpacked
// fields gives back the same number, which rejects any value that doesn't survive the round trip.
bool date_is_valid(int32_t packed) {
    if (packed < 0) return false;
    const MACHINE_DATE date = date_unpack(packed);
    if (date.hour > 23 || date.minute > 59 || date.day > days_in_month(date.year, date.month)) return false;
    return date_pack(date.year, date.month, date.day, date.hour, date.minute) == packed;
}

// Repairs one entry in place and returns how many of its two parts, initials and score, were reset
// (0 to 2); a non-zero padding byte also counts as bad initials, and only a negative billions part
// marks the score.
int32_t validate_entry(HIGH_SCORE_ENTRY& entry, const char* what, int32_t category, int32_t index) {
    int32_t resets = 0;
    bool initials_bad = entry.initials[3] != 0;
    for (int32_t i = 0; i < 3; ++i) initials_bad = initials_bad || !initial_is_valid(entry.initials[i]);
    if (initials_bad) {
        machine_log("Game data: initials of %s %d/%d out of range, blanked", what, category, index);
        std::memcpy(entry.initials, "   ", 4);
        entry.initials[3] = 0;
        ++resets;
    }
    if (entry.billions < 0) {
        machine_log("Game data: score of %s %d/%d out of range, cleared", what, category, index);
        entry.score = 0;
        entry.billions = 0;
        ++resets;
    }
    return resets;
}

// Orders by billions first, then by score read as unsigned, strictly greater; highscore_beats uses
// the same ordering.
bool entry_beats(const HIGH_SCORE_ENTRY& a, const HIGH_SCORE_ENTRY& b) {
    if (a.billions != b.billions) return a.billions > b.billions;
    return static_cast<uint32_t>(a.score) > static_cast<uint32_t>(b.score);
}

// A table must be ordered best first; one that isn't goes back to its factory entries.
int32_t validate_table_order(const HIGH_SCORE_ENTRY* entries, int32_t first, int32_t count, const char* what,
                             int32_t category) {
    // Compares each neighbouring pair from first + 1 on and reports the first entry that beats the
    // one above it; equal entries count as in order. The buy-in tables pass first as 1, so their
    // unused entry 0 is never compared.
    for (int32_t i = first + 1; i < count; ++i)
        if (entry_beats(entries[i], entries[i - 1])) {
            machine_log("Game data: %s table %d out of order", what, category);
            return 1;
        }
    return 0;
}

}  // namespace

void clock_stamps_reset() {
    const int32_t now = date_packed_now();
    game_data.stamps[STAMP_CURRENT_TIME] = now != 0 ? now : date_of_first_power_up();
    for (int32_t i = 1; i < STAMP_COUNT; ++i) game_data.stamps[i] = date_of_first_power_up();
}

// After the copy, the replay levels come from the factory replay base: 10,000,000 gives
// 100,000,000 and 50,000,000. The factory-adjust stamp copies the current-time stamp, so
// clock_stamps_reset must run first.
void adjust_factory_defaults() {
    for (int32_t i = 0; i < ADJUSTMENT_COUNT; ++i) {
        game_data_state.adjust_factory[i] = adjustment_table[i].factory;
        game_data_state.adjust_flags[i] = adjustment_table[i].flag;
        game_data.adjustments[i] = adjustment_table[i].factory;
    }
    game_data.credits = 0;
    game_data.audits[AUDIT_REPLAY_LEVEL] = 10 * game_data.adjustments[ADJUST_REPLAY_BASE];
    game_data.audits[AUDIT_REPLAY_LEVEL_2] = 5 * game_data.adjustments[ADJUST_REPLAY_BASE];
    game_data.stamps[STAMP_FACTORY_ADJUST] = game_data.stamps[STAMP_CURRENT_TIME];
}

// Every audit is zeroed except the replay level, which becomes ten times the current replay base;
// the second replay level stays 0.
void audit_clear() {
    for (int32_t& audit : game_data.audits) audit = 0;
    game_data.audits[AUDIT_REPLAY_LEVEL] = 10 * game_data.adjustments[ADJUST_REPLAY_BASE];
    game_data.stamps[STAMP_AUDITS_CLEARED] = game_data.stamps[STAMP_CURRENT_TIME];
}

void credits_clear() {
    game_data.credits = 0;
    game_data.stamps[STAMP_CREDITS_CLEARED] = game_data.stamps[STAMP_CURRENT_TIME];
}

void highscore_factory_tables() { factory_tables(false); }

void highscore_reset_tables() { factory_tables(true); }

// The order matters. The stamps come first because later steps copy STAMP_CURRENT_TIME.
// adjust_factory_defaults runs after audit_clear, so it rewrites both replay levels from the
// factory base. The tables come last because they read the backup-score adjustments.
void machine_factory_reset() {
    clock_stamps_reset();
    game_data.stamps[STAMP_FACTORY_RESET] = game_data.stamps[STAMP_CURRENT_TIME];
    audit_clear();
    credits_clear();
    adjust_factory_defaults();
    highscore_factory_tables();
    // play_seconds_total is not touched here, so game_data_load zeroes it itself.
    game_data.clock_stamp_seconds = 0;
}

// An index outside 0..ADJUSTMENT_COUNT - 1 gets the range 0..0 instead of reading past the table.
void adjust_range(int32_t adjustment, int32_t& low, int32_t& high) {
    if (adjustment < 0 || adjustment >= ADJUSTMENT_COUNT) {
        low = high = 0;
        return;
    }
    low = adjustment_table[adjustment].low;
    high = adjustment_table[adjustment].high;
}

// Adjustments are checked first because the backup scores, the factory table entries and the
// credit limit below are all read from them. The count returned is one per adjustment, per failed
// group or table, per entry part and per counter.
int32_t game_data_validate() {
    int32_t resets = 0;
    // Adjustments against their menu ranges, the backup scores in order.
    for (int32_t i = 0; i < ADJUSTMENT_COUNT; ++i) {
        const ADJUSTMENT_INFO& info = adjustment_table[i];
        // For example, a stored balls-per-game of 0 is below 1..10 and goes back to 3.
        if (game_data.adjustments[i] < info.low || game_data.adjustments[i] > info.high) {
            machine_log("Game data: adjustment %d is %d, outside %d..%d; factory value %d", i,
                        game_data.adjustments[i], info.low, info.high, info.factory);
            game_data.adjustments[i] = info.factory;
            ++resets;
        }
    }
    // Each backup score must not exceed the one above it, starting with high-score 1 against the
    // grand champion. On the first break, all five backup scores (49..53) go back together and
    // count as one reset.
    for (int32_t i = ADJUST_BACKUP_HIGH_SCORE_1; i <= ADJUST_BACKUP_HIGH_SCORE_4; ++i)
        if (game_data.adjustments[i] > game_data.adjustments[i - 1]) {
            machine_log("Game data: backup scores out of order; factory values");
            for (int32_t j = ADJUST_BACKUP_GRAND_CHAMPION; j <= ADJUST_BACKUP_HIGH_SCORE_4; ++j)
                game_data.adjustments[j] = adjustment_table[j].factory;
            ++resets;
            break;
        }

    // High-score entries: initials the display fonts can show, scores that aren't negative, tables
    // in order. A table that fails goes back to its factory entries.
    for (int32_t c = 0; c < HIGH_SCORE_CATEGORIES; ++c) {
        int32_t table_resets = 0;
        for (int32_t i = 0; i < HIGH_SCORE_TABLE_SIZE; ++i) {
            table_resets += validate_entry(game_data.main_tables[c][i], "main", c, i);
            table_resets += validate_entry(game_data.buy_in_tables[c][i], "buy-in", c, i);
        }
        resets += table_resets;
        resets += validate_entry(game_data.top_tournament[c], "tournament", c, 0);
        resets += validate_entry(game_data.top_challenge[c], "challenge", c, 0);
        resets += validate_entry(game_data.ramp_champion[c], "ramp champion", c, 0);
        resets += validate_entry(game_data.master_of_time[c], "master of time", c, 0);
        if (validate_table_order(game_data.main_tables[c], 0, HIGH_SCORE_TABLE_SIZE, "main", c)) {
            factory_main_table(c, 0);
            ++resets;
        }
        if (validate_table_order(game_data.buy_in_tables[c], 1, HIGH_SCORE_TABLE_SIZE, "buy-in", c)) {
            factory_buy_in_table(c);
            ++resets;
        }
        // The ramp count is kept in the score field and must be non-negative with no billions.
        if (game_data.ramp_champion[c].score < 0 || game_data.ramp_champion[c].billions != 0) {
            machine_log("Game data: ramp champion %d out of range", c);
            set_entry(game_data.ramp_champion[c], game_data.adjustments[ADJUST_BACKUP_RAMP_CHAMPION], "EWQ");
            ++resets;
        }
        // The record is a time, so zero is rejected as well.
        if (game_data.master_of_time[c].score <= 0 || game_data.master_of_time[c].billions != 0) {
            machine_log("Game data: master of time %d out of range", c);
            set_entry(game_data.master_of_time[c], game_data.adjustments[ADJUST_BACKUP_MASTER_OF_TIME], "MXU");
            ++resets;
        }
    }

    // Counters never go negative: one that did was corrupted or overflowed.
    for (int32_t i = 0; i < AUDIT_COUNT; ++i)
        if (game_data.audits[i] < 0) {
            machine_log("Game data: audit %d is negative, cleared", i);
            game_data.audits[i] = 0;
            ++resets;
        }
    if (game_data.play_seconds_total < 0) {
        machine_log("Game data: play time is negative, cleared");
        game_data.play_seconds_total = 0;
        ++resets;
    }
    // The clock replaces a bad stamp only when it is the current-time stamp and the clock gives a
    // non-zero value; every other bad stamp gets the fixed fallback date.
    for (int32_t i = 0; i < STAMP_COUNT; ++i)
        if (!date_is_valid(game_data.stamps[i])) {
            machine_log("Game data: date stamp %d is not a date, reset", i);
            const int32_t now = date_packed_now();
            game_data.stamps[i] = i == STAMP_CURRENT_TIME && now != 0 ? now : date_of_first_power_up();
            ++resets;
        }
    if (game_data.clock_stamp_seconds < 0 || game_data.clock_stamp_seconds > 59) {
        machine_log("Game data: clock seconds %d out of range, cleared", game_data.clock_stamp_seconds);
        game_data.clock_stamp_seconds = 0;
        ++resets;
    }
    // Read after the adjustments were checked, so the limit is within 0..30.
    const int32_t max_credits = game_data.adjustments[ADJUST_MAXIMUM_CREDITS];
    if (game_data.credits < 0 || game_data.credits > max_credits) {
        machine_log("Game data: credits %d outside 0..%d, cleared", game_data.credits, max_credits);
        game_data.credits = 0;
        ++resets;
    }
    return resets;
}

// The record is filled with factory values before it is copied to `loaded`. Result 1 takes the
// loaded record and validates it; result 2 is logged; any other result keeps the factory record
// without a log line.
void game_data_load() {
    game_data.play_seconds_total = 0;
    machine_factory_reset();
    MACHINE_GAME_DATA loaded = game_data;
    const int32_t result = machine_game_data_file().load_game_data(&loaded, sizeof loaded);
    if (result == 1) {
        game_data = loaded;
        const int32_t resets = game_data_validate();
        if (resets) machine_log("Game data: %d field(s) reset to factory values", resets);
    } else if (result == 2) {
        machine_log("Game data: the stored file can't be used; factory values");
    }
    // The unsaved coin count starts at zero after every load.
    game_data_state.coin_count = 0;
}

void game_data_save() {
    if (!machine_game_data_file().save_game_data(&game_data, sizeof game_data))
        machine_log("The game data could not be saved");
}

// rules_buy_in_available and the high-score code read this snapshot, not the live adjustments.
void adjust_snapshot() {
    std::memcpy(game_data_state.adjust_snapshot, game_data.adjustments, sizeof game_data_state.adjust_snapshot);
}

// For example, balls per game (flag 67) becomes its factory 3, while maximum credits (flag 2)
// keeps the operator's value.
void adjust_snapshot_factory_locked() {
    adjust_snapshot();
    for (int32_t i = 0; i < ADJUSTMENT_COUNT; ++i)
        if (game_data_state.adjust_flags[i] >= ADJUST_FLAG_LOCKED)
            game_data_state.adjust_snapshot[i] = game_data_state.adjust_factory[i];
}

bool adjust_are_factory() {
    for (int32_t i = 0; i < ADJUSTMENT_COUNT; ++i)
        if (game_data_state.adjust_flags[i] >= ADJUST_FLAG_LOCKED &&
            game_data.adjustments[i] != game_data_state.adjust_factory[i])
            return false;
    return true;
}

// Clears the increments, so the next audit_add_game_totals folds in only what was counted after
// this call.
void audit_clear_game_totals() {
    std::memset(game_data_state.audit_game_increments, 0, sizeof game_data_state.audit_game_increments);
}

// Plain addition into the unsaved increments; the saturating addition applies only when they are
// folded into the record.
void audit_count_game(int32_t audit, int32_t amount) {
    if (audit >= 0 && audit < AUDIT_COUNT) game_data_state.audit_game_increments[audit] += amount;
}

// The increments are not cleared here.
void audit_add_game_totals() {
    for (int32_t i = 0; i < AUDIT_COUNT; ++i) audit_add(i, game_data_state.audit_game_increments[i]);
}

void audit_add(int32_t audit, int32_t amount) {
    if (audit < 0 || audit >= AUDIT_COUNT) return;
    game_data.audits[audit] = saturating_add(game_data.audits[audit], amount);
}

// Saturates at INT32_MAX; the maximum-credits adjustment is not applied here.
void credits_add(int32_t count) {
    game_data.credits = saturating_add(game_data.credits, count);
    knocker_add(count);
}

void credits_add_keep_max(int32_t count, int32_t delay_cs) {
    game_data.credits = saturating_add(game_data.credits, count);
    knocker_add_keep_max(count, delay_cs);
}

void credits_use_one() {
    if (game_data.credits > 0) game_data.credits -= 1;
}

// Only whole credits of coins count, and the divisor is at least 1: 2 credits with 5 coins at 2
// coins per credit give 2 + 2 = 4.
int32_t credits_available() {
    const int32_t per_credit = std::max(game_data_state.coins_per_credit[0], 1);
    return saturating_add(game_data.credits, game_data_state.coin_count / per_credit);
}

// With 3 balls per game, ball 3 of a normal game is refused and ball 4 goes on to the other
// checks; a novice game skips the ball check.
bool rules_buy_in_available(int32_t ball_number, bool novice_game, int32_t buy_ins, bool special_game) {
    const int32_t* snapshot = game_data_state.adjust_snapshot;
    if (!novice_game && ball_number <= snapshot[ADJUST_BALLS_PER_GAME]) return false;
    return credits_available() > 0 && buy_ins < snapshot[ADJUST_MAXIMUM_BUY_INS] &&
           snapshot[ADJUST_ALLOW_BUY_IN] != 0 && !special_game;
}
