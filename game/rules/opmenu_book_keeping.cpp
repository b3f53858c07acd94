#include "game/rules/opmenu_book_keeping.h"

#include <algorithm>
#include <cstring>

#include "game/machine/game_data.h"
#include "game/rules/dmd_text.h"
#include "game/rules/opmenu.h"

namespace {

// These indices match the order of group_titles and the switches in the name and value functions,
// where time stamps are taken by the default branch.
enum BOOK_KEEPING_GROUP : int32_t {
    GROUP_STANDARD = 0,
    GROUP_FEATURE = 1,
    GROUP_HISTOGRAMS = 2,
    GROUP_TIME_STAMPS = 3
};

// Indices into game_data.adjustments and game_data.audits. The standard items also use bare
// indices (2, 5, 12, 26, 27) and names from the included headers.
constexpr int32_t ADJUST_HIGH_SCORE_RESET_EVERY = 48;
constexpr int32_t AUDIT_GAMES_STARTED = 0;
constexpr int32_t AUDIT_GAMES_COMPLETED = 1;
constexpr int32_t AUDIT_LEFT_DRAINS = 6;
constexpr int32_t AUDIT_RIGHT_DRAINS = 7;
constexpr int32_t AUDIT_TOTAL_DRAINS = 8;
constexpr int32_t AUDIT_BALLS_PLAYED = 11;
constexpr int32_t AUDIT_ONE_PLAYER_GAMES = 13;
constexpr int32_t AUDIT_LEFT_FLIPPER = 20;
constexpr int32_t AUDIT_RIGHT_FLIPPER = 21;
constexpr int32_t AUDIT_NOVICE_PLAYS = 22;
constexpr int32_t AUDIT_TOURNAMENT_PLAYS = 23;
constexpr int32_t AUDIT_CHALLENGE_PLAYS = 24;
constexpr int32_t AUDIT_SPINNER_SHOTS = 135;

const char* const group_titles[OPMENU_BOOK_KEEPING_GROUPS] = {"STANDARD AUDITS", "FEATURE AUDITS", "HISTOGRAMS",
                                                             "TIME STAMPS"};

// A name's position is the item number that standard_value switches on, 0 to 26. The static_assert
// below ties the count to those cases.
const char* const standard_names[] = {
    "GAMES STARTED",      "GAMES COMPLETED",      "REPLAY AWARDS",         "MATCH AWARDS",
    "LEFT DRAINS",        "CENTER DRAINS",        "RIGHT DRAINS",          "BALLS PLAYED",
    "EXTRA BALLS",        "BALL SAVES",           "TIME ON",               "TOTAL PLAY TIME",
    "AVERAGE BALL TIME",  "AVERAGE GAME TIME",    "TILTS",                 "ONE PLAYER GAMES",
    "TWO PLAYER GAMES",   "THREE PLAYER GAMES",   "FOUR PLAYER GAMES",     "REPLAY LEVEL",
    "LEFT FLIPPER",       "RIGHT FLIPPER",        "TOTAL REGULAR PLAYS",   "TOTAL NOVICE PLAYS",
    "TOTAL TOURNAMENT PLAYS", "TOTAL CHALLENGE PLAYS", "HIGH-SCORE RESET COUNT"};

// A shown name and the index its value is read from. For stamp_items the index is a STAMP_ value
// into game_data.stamps, not an audit.
struct AUDIT_ITEM {
    const char* name;
    int32_t audit;
};

// The order here is the display order, not audit order. Every value is a share of games completed,
// except index 136, which is a share of the spinner shots.
const AUDIT_ITEM feature_items[] = {
    {"CONTINENTS EXPLORED", 28},     {"CONTINENT EXTRA BALLS", 29},    {"EXPLORATIONS STARTED", 30},
    {"EXPLORATIONS COMPLETED", 31},  {"RUSHMORE STARTED", 32},         {"RUSHMORE COMPLETED", 33},
    {"CHUNNEL STARTED", 34},         {"CHUNNEL COMPLETED", 35},        {"POWERPLANT STARTED", 36},
    {"POWERPLANT COMPLETED", 37},    {"ROBOT STARTED", 38},            {"ROBOT COMPLETED", 39},
    {"CHARIOT STARTED", 40},         {"CHARIOT COMPLETED", 41},        {"PYRAMID STARTED", 42},
    {"PYRAMID COMPLETED", 43},       {"DINOSAUR STARTED", 44},         {"DINOSAUR COMPLETED", 45},
    {"VOLCANO STARTED", 46},         {"VOLCANO COMPLETED", 47},        {"GLOBAL DOMINATIONS", 48},
    {"GLOBAL DOMINATIONS COMP.", 49}, {"LOCKS LIT", 53},               {"BALLS LOCKED", 54},
    {"TIME MACHINE FRENZIES", 50},   {"TIME-DRIVE ENABLED", 60},       {"TIME TRAVELS", 61},
    {"FRAGMENTS FOUND", 62},         {"FRAGMENTS LOCKED", 63},         {"JACKPOTS", 125},
    {"DOUBLE JACKPOTS", 126},        {"TRIPLE JACKPOTS", 127},         {"SUPER JACKPOTS", 128},
    {"ULTRA JACKPOTS", 129},         {"TIME WARPS LIT", 51},           {"TIME WARPS STARTED", 52},
    {"WARP JACKPOTS", 130},          {"SCANS LIT", 55},                {"SCANS COLLECTED", 56},
    {"SCANNER EXTRA BALLS", 57},     {"SUPER SCANS LIT", 58},          {"SUPER SCANS COLLECTED", 59},
    {"LEFT DROPS COMPLETED", 64},    {"RIGHT DROPS COMPLETED", 65},    {"MAGNET COMPLETED", 66},
    {"MAGNOSAVES USED", 67},         {"SUCCESSFUL MAGNOSAVES", 68},    {"LUCKY ESCAPES", 69},
    {"MULTIPLIERS ADVANCED", 133},   {"MULTIPLIER EXTRA BALLS", 134},  {"HOLD MULTIPLIERS", 80},
    {"HOLD JETS", 81},               {"LIGHT VIDEO MODE", 82},         {"SUPER TIME WARPS", 83},
    {"MYSTERIES", 84},               {"REVERSE FRENZIES", 85},         {"REVERSE EXTRA BALLS", 86},
    {"SUPER SPINNERS", 87},          {"SUPER JETS ADVANCED", 88},      {"1* QUICKSHOTS STARTED", 70},
    {"1* QUICKSHOTS SCORED", 71},    {"2* QUICKSHOTS STARTED", 72},    {"2* QUICKSHOTS SCORED", 73},
    {"3* QUICKSHOTS STARTED", 74},   {"3* QUICKSHOTS SCORED", 75},     {"4* QUICKSHOTS STARTED", 76},
    {"4* QUICKSHOTS SCORED", 77},    {"5* QUICKSHOTS STARTED", 78},    {"5* QUICKSHOTS SCORED", 79},
    {"QUICKSHOT MANIAS", 91},        {"QUICKSHOT MANIAS COMP.", 92},   {"VIDEO MODES", 107},
    {"VIDEO MODES COMPLETED", 108},  {"VIDEO MODE EXTRA BALLS", 109},  {"RAMP RAMPAGES", 89},
    {"RAMP RAMPAGES COMPLETED", 90}, {"VORLASKIN! FRENZIES", 93},      {"UNIVERSES SAVED", 94},
    {"WIZARD FRENZIES", 95},         {"TOTAL SOUVENIRS", 96},          {"ULTRA BONUS BOOSTS", 97},
    {"ULTRA SPINNERS", 98},          {"COWS", 99},                     {"SECRET VIDEO MODES", 100},
    {"ULTRA JETS", 101},             {"ULTRA MAGNOSAVES", 102},        {"ULTRA BALLSAVERS", 103},
    {"SPECIALS", 104},               {"EXTRABALL QUICKSHOTS", 105},    {"VERY BIG POINTS", 106},
    {"2-WAYS", 110},                 {"3-WAYS", 111},                  {"4-WAYS", 112},
    {"5-WAYS", 113},                 {"6-WAYS", 114},                  {"7-WAYS", 115},
    {"8-WAYS", 116},                 {"9-WAYS", 117},                  {"10-WAYS+", 118},
    {"COMBOS", 119},                 {"DOUBLE COMBOS", 120},           {"TRIPLE COMBOS", 121},
    {"SUPER COMBOS", 122},           {"ULTRA COMBOS", 123},            {"REVERSE COMBOS", 124},
    {"SPINNER SHOTS", 135},          {"SPINNER RAMP COMBOS", 136},
};

const AUDIT_ITEM histogram_items[] = {
    {"SCORES 0-99 MILLION", 137},  {"SCORES 100-199 MILLION", 138}, {"SCORES 200-499 MILLION", 139},
    {"SCORES 500-999 MILLION", 140}, {"SCORES 1-1.9 BILLION", 141}, {"SCORES 2-4.9 BILLION", 142},
    {"SCORES 5-9.9 BILLION", 143}, {"SCORES 10+ BILLION", 144},     {"GAME TIME 0-1 MINS", 145},
    {"GAME TIME 1-2 MINS", 146},   {"GAME TIME 2-3 MINS", 147},     {"GAME TIME 3-4 MINS", 148},
    {"GAME TIME 4-5 MINS", 149},   {"GAME TIME 5-10 MINS", 150},    {"GAME TIME 10-15 MINS", 151},
    {"GAME TIME 15-20 MINS", 152}, {"GAME TIME 20-30 MINS", 153},   {"GAME TIME 30+ MINS", 154},
};

const AUDIT_ITEM stamp_items[] = {
    {"CURRENT TIME", STAMP_CURRENT_TIME},       {"AUDITS CLEARED", STAMP_AUDITS_CLEARED},
    {"CREDITS CLEARED", STAMP_CREDITS_CLEARED}, {"FACTORY ADJUST", STAMP_FACTORY_ADJUST},
    {"FACTORY RESET", STAMP_FACTORY_RESET},     {"LAST GAME START", STAMP_LAST_GAME_START},
    {"LAST REPLAY", STAMP_LAST_REPLAY},         {"LAST GRAND CHAMP", STAMP_LAST_GRAND_CHAMPION},
    {"LAST HIGH SCORE", STAMP_LAST_HIGH_SCORE},
};

// The element count, worked out at compile time, so the group counts and static_asserts follow the
// tables.
constexpr int32_t count_of(const auto& table) { return static_cast<int32_t>(sizeof table / sizeof table[0]); }

// No bounds check: callers pass constants or table entries.
int32_t audit(int32_t n) { return game_data.audits[n]; }

// Sums and differences of audits, held to what a count can show.
int32_t bounded(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A zero divisor gives 0: with no balls played, the average ball time shows a zero duration rather
// than dividing.
int32_t quotient(int32_t dividend, int32_t divisor) { return divisor == 0 ? 0 : dividend / divisor; }

// Maps a standard item to its value and percentage base. For example, 12 replay awards over 30
// games completed shows "12 (40%)".
void standard_value(char* line, const char* limit, int32_t item) {
    const OPMENU_STATE& s = opmenu_state;
    switch (item) {
    case 0: text_number(line, limit, audit(AUDIT_GAMES_STARTED), 2); break;
    case 1: text_number(line, limit, audit(AUDIT_GAMES_COMPLETED), 2); break;
    case 2: text_count_percent(line, audit(2), s.games_completed); break;
    case 3: text_count_percent(line, audit(5), s.games_completed); break;
    case 4: text_count_percent(line, audit(AUDIT_LEFT_DRAINS), s.total_drains); break;
    case 5: {
        // Centre drains are derived rather than stored. Example: total 50, right 20 and left 18
        // give 12.
        const int64_t center = int64_t{audit(AUDIT_TOTAL_DRAINS)} - audit(AUDIT_RIGHT_DRAINS) - audit(AUDIT_LEFT_DRAINS);
        text_count_percent(line, bounded(center), s.total_drains);
        break;
    }
    case 6: text_count_percent(line, audit(AUDIT_RIGHT_DRAINS), s.total_drains); break;
    case 7: text_count_percent(line, audit(AUDIT_BALLS_PLAYED), s.games_completed); break;
    case 8: text_count_percent(line, audit(26), s.games_completed); break;
    case 9: text_count_percent(line, audit(27), s.games_completed); break;
    case 10: text_duration(line, limit, audit(AUDIT_POWER_ON_SECONDS)); break;
    case 11: text_duration(line, limit, audit(AUDIT_PLAY_SECONDS)); break;
    // Integer division truncates: 3600 play seconds over 7 balls gives 514 seconds.
    case 12: text_duration(line, limit, quotient(audit(AUDIT_PLAY_SECONDS), audit(AUDIT_BALLS_PLAYED))); break;
    case 13: text_duration(line, limit, quotient(audit(AUDIT_PLAY_SECONDS), audit(AUDIT_GAMES_COMPLETED))); break;
    case 14: text_count_percent(line, audit(12), s.games_completed); break;
    case 15: case 16: case 17: case 18:
        // Items 15 to 18 read audits 13 to 16, the one- to four-player games, and each is a share
        // of their sum.
        text_count_percent(line, audit(AUDIT_ONE_PLAYER_GAMES + item - 15), s.games_by_players);
        break;
    case 19: text_tens(line, limit, audit(AUDIT_REPLAY_LEVEL)); break;
    case 20: text_count_percent(line, audit(AUDIT_LEFT_FLIPPER), s.flipper_uses); break;
    case 21: text_count_percent(line, audit(AUDIT_RIGHT_FLIPPER), s.flipper_uses); break;
    case 22: {
        // Regular plays are what is left of completed games after the novice, tournament and
        // challenge plays.
        const int64_t regular = int64_t{audit(AUDIT_GAMES_COMPLETED)} - audit(AUDIT_NOVICE_PLAYS) -
                                audit(AUDIT_TOURNAMENT_PLAYS) - audit(AUDIT_CHALLENGE_PLAYS);
        text_count_percent(line, bounded(regular), s.games_completed);
        break;
    }
    case 23: case 24: case 25:
        // Items 23 to 25 read audits 22 to 24 in the same order.
        text_count_percent(line, audit(AUDIT_NOVICE_PLAYS + item - 23), s.games_completed);
        break;
    case 26: {
        // Games left before the next high-score reset. For example, every 500 with 120 games since
        // the last reset shows "380 MORE GAMES".
        const int32_t every = game_data.adjustments[ADJUST_HIGH_SCORE_RESET_EVERY];
        if (every == 0) {
            text_append(line, limit, "DISABLED");
            break;
        }
        const int32_t left = bounded(int64_t{every} - audit(AUDIT_GAMES_SINCE_HIGH_SCORE_RESET));
        text_append(text_number(line, limit, left, 2), limit, " MORE GAMES");
        break;
    }
    // Reached only for item numbers the range check already rejects, and it adds nothing to the
    // line.
    default: text_append(line, limit, ""); break;
    }
}

}  // namespace

const int32_t opmenu_book_keeping_group_counts[OPMENU_BOOK_KEEPING_GROUPS] = {
    count_of(standard_names), count_of(feature_items), count_of(histogram_items), count_of(stamp_items)};

// Pin each table's length, so adding a name without a matching case, or dropping one, fails to
// compile.
static_assert(count_of(standard_names) == 27);
static_assert(count_of(feature_items) == 107);
static_assert(count_of(histogram_items) == 18);
static_assert(count_of(stamp_items) == 9);

// Fills the percentage bases in opmenu_state from the audits. Values drawn before this runs use
// whatever bases were left from the last call.
void opmenu_book_keeping_totals() {
    OPMENU_STATE& s = opmenu_state;
    s.games_completed = audit(AUDIT_GAMES_COMPLETED);
    s.total_drains = audit(AUDIT_TOTAL_DRAINS);
    // Audits 13 to 16 are summed in 64 bits and clamped, so large counts cannot wrap into a
    // negative base.
    s.games_by_players = bounded(int64_t{audit(13)} + audit(14) + audit(15) + audit(16));
    s.flipper_uses = bounded(int64_t{audit(AUDIT_LEFT_FLIPPER)} + audit(AUDIT_RIGHT_FLIPPER));
}

// Returns "" for any group or item out of range. Group 3 is handled by the default branch.
const char* opmenu_book_keeping_name(int32_t group, int32_t item) {
    if (group < 0 || group >= OPMENU_BOOK_KEEPING_GROUPS || item < 0 || item >= opmenu_book_keeping_group_counts[group])
        return "";
    switch (group) {
    case GROUP_STANDARD: return standard_names[item];
    case GROUP_FEATURE: return feature_items[item].name;
    case GROUP_HISTOGRAMS: return histogram_items[item].name;
    default: return stamp_items[item].name;
    }
}

// The line is emptied first, so an item out of range leaves an empty text. The limit assumes the
// buffer holds a full menu line of OPMENU_LINE_BYTES.
void opmenu_book_keeping_value(char* line, int32_t group, int32_t item) {
    const char* limit = line + OPMENU_LINE_BYTES;
    line[0] = 0;
    if (group < 0 || group >= OPMENU_BOOK_KEEPING_GROUPS || item < 0 || item >= opmenu_book_keeping_group_counts[group])
        return;
    const OPMENU_STATE& s = opmenu_state;
    switch (group) {
    case GROUP_STANDARD: standard_value(line, limit, item); break;
    case GROUP_FEATURE: {
        const bool combos = feature_items[item].audit == 136;  // a share of the spinner shots
        text_count_percent(line, audit(feature_items[item].audit),
                           combos ? audit(AUDIT_SPINNER_SHOTS) : s.games_completed);
        break;
    }
    case GROUP_HISTOGRAMS: text_count_percent(line, audit(histogram_items[item].audit), s.games_completed); break;
    // The stamp index selects a stored time in game_data.stamps, which is printed as a short date.
    default: text_date_short(line, limit, game_data.stamps[stamp_items[item].audit]); break;
    }
}

void opmenu_book_keeping() {
    OPMENU_STATE& s = opmenu_state;
    opmenu_line_append(0, "BOOK KEEPING");
    s.group_count = OPMENU_BOOK_KEEPING_GROUPS;
    if (s.group < 0 || s.group >= OPMENU_BOOK_KEEPING_GROUPS) return;
    opmenu_line_append(1, group_titles[s.group]);
    s.item_count = opmenu_book_keeping_group_counts[s.group];
    if (s.item < 0 || s.item >= s.item_count) return;
    opmenu_line_append(2, opmenu_book_keeping_name(s.group, s.item));
    char value[OPMENU_LINE_BYTES];
    opmenu_book_keeping_value(value, s.group, s.item);
    opmenu_line_append(3, value);
}
