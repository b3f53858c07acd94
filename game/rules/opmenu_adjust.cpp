/*
 * Describes the three adjustment groups as tables of items and applies their edit rules to the
 * stored adjustments in game_data.adjustments. Each item names one adjustment index and an edit
 * kind. The menu looks an item up with opmenu_adjust_item_at, shows opmenu_adjust_marker and
 * opmenu_adjust_value_text for it, and calls opmenu_adjust_step with the direction the buttons ask
 * for. The step dispatches on the kind to the clamp, wrap, toggle or chained backup rule and
 * writes the result straight back into storage. Changing the high-score reset interval also zeroes
 * the audit of games counted since the last reset.
 */
#include "game/rules/opmenu_adjust.h"

#include "game/machine/game_data.h"
#include "game/rules/dmd_text.h"

namespace {

// The backup-score rule moves in steps of ten million. The grand champion can rise no higher than
// the ceiling, and high-score 4 can fall no lower than the floor.
constexpr int32_t BACKUP_SCORE_STEP = 10000000;
constexpr int32_t BACKUP_SCORE_CEILING = 500000000;
constexpr int32_t BACKUP_SCORE_FLOOR = 10000000;
// An adjustment whose flag byte is at this value or above gets the "(!)" marker, unless it sits at
// its factory value.
constexpr uint8_t ADJUST_FLAG_WARN = 32;
// The same index as the "HIGH-SCORE RESET EVERY" item in the third group.
constexpr int32_t ADJUST_HIGH_SCORE_RESET_EVERY = 48;

// A bounded numeric item. The step defaults to 1, so only items that move by 5, 25, 100 and so on
// pass one.
constexpr OPMENU_ADJUST_ITEM clamp(const char* name, int32_t adjustment, int32_t low, int32_t high,
                                   int32_t step = 1) {
    return {name, adjustment, OPMENU_EDIT_CLAMP, step, low, high};
}
// Wrapping items always start at 0, so high is the last choice. For example, high 2 gives the
// three choices 0, 1 and 2.
constexpr OPMENU_ADJUST_ITEM wrap(const char* name, int32_t adjustment, int32_t high) {
    return {name, adjustment, OPMENU_EDIT_WRAP, 1, 0, high};
}
constexpr OPMENU_ADJUST_ITEM toggle(const char* name, int32_t adjustment) {
    return {name, adjustment, OPMENU_EDIT_TOGGLE, 1, 0, 1};
}
// The low and high fields only record the range. opmenu_adjust_step hands chained items to
// adjust_backup_step, which reads the constants and the neighbouring backups itself.
constexpr OPMENU_ADJUST_ITEM chained(const char* name, int32_t adjustment) {
    return {name, adjustment, OPMENU_EDIT_CHAINED, BACKUP_SCORE_STEP, BACKUP_SCORE_FLOOR, BACKUP_SCORE_CEILING};
}

}  // namespace

const char* const opmenu_adjust_group_titles[OPMENU_ADJUST_GROUPS] = {
    "STANDARD ADJUSTMENTS", "FEATURE ADJUSTMENTS", "HIGH-SCORE ADJUSTMENTS"};
// Each count must match the filled entries of its row. The third row fills 18 of its 19 slots, so
// the last slot is zero-initialised (null name, adjustment 0) and must stay unreachable.
const int32_t opmenu_adjust_group_counts[OPMENU_ADJUST_GROUPS] = {19, 19, 18};

// An item's position in its row is its item number in the menu. The adjustment field indexes
// game_data.adjustments, and the value text is chosen by that index, not by the position.
const OPMENU_ADJUST_ITEM opmenu_adjust_items[OPMENU_ADJUST_GROUPS][OPMENU_ADJUST_GROUP_MAX] = {
    {
        clamp("BALLS PER GAME", 1, 1, 10),
        clamp("MAXIMUM EXTRA BALLS", 3, 0, 11),
        clamp("BALL SAVER TIME", 23, 0, 30, 5),
        clamp("MAX SAVES PER BALL", 24, 1, 5),
        clamp("MAXIMUM CREDITS", 4, 0, 30),
        wrap("ALLOW EXTRA BALL BUY-IN", 21, 1),
        clamp("MAXIMUM E.B. BUY-INS", 22, 1, 9),
        clamp("REPLAY PERCENT", 6, 5, 25),
        clamp("REPLAY BASE", 7, 5000000, 100000000, 5000000),
        clamp("MATCH FEATURE", 9, 0, 25),
        wrap("SHOW DATE AND TIME", 11, 1),
        wrap("TOURNAMENT MODE", 12, 1),
        wrap("ALLOW NOVICE MODE", 13, 1),
        clamp("NOVICE MODE TIME", 14, 30, 240, 30),
        clamp("TILT WARNINGS", 2, 0, 11),
        wrap("EUROPEAN SCORE FORMAT", 15, 1),
        wrap("BONUS FLIPS", 16, 1),
        wrap("GAME RESTART", 17, 2),
        wrap("ATTRACT MODE AUDIO", 10, 1),
    },
    {
        wrap("INITIAL TIMEZONE", 18, 4),
        wrap("MAGNOSAVE LIT", 19, 3),
        wrap("SCAN MEMORY", 20, 2),
        wrap("TIME WARP MEMORY", 26, 2),
        clamp("TIME WARP TIME", 27, 10, 60, 5),
        clamp("TIME WARP BOOST", 28, 0, 30, 5),
        clamp("SUPER SPINNER TIME", 29, 10, 60, 5),
        // A stored 2 (shared, no memory) is kept in storage but the menu only offers 0 and 1.
        wrap("LOCK STYLE", 30, 1),
        clamp("SAVE LOCKED BALLS", 40, 0, 2),
        clamp("LOCK DIFFICULTY", 31, 0, 2),
        clamp("DROP DIFFICULTY", 32, 0, 2),
        clamp("TIME-DRIVE DIFFICULTY", 33, 0, 2),
        clamp("SUPER SCANNER EVERY", 34, 2, 10),
        clamp("SCANNER EXTRA BALL AT", 35, 5, 50),
        clamp("MULTIPLIER EXTRA BALL AT", 36, 5, 100, 5),
        clamp("CONTINENT EXTRA BALL AT", 37, 5, 20),
        clamp("ADVANCE SUPER JETS EVERY", 38, 50, 250, 25),
        wrap("LANE CYCLE STYLE", 39, 2),
        clamp("FRENZY BALL SAVER", 25, 10, 60, 5),
    },
    {
        toggle("ENABLE HIGH-SCORES", 41),
        toggle("DISPLAY TODAY'S SCORES", 42),
        wrap("REMEMBER INITIALS", 58, 2),
        clamp("GRAND CHAMPION CREDITS", 43, 0, 10),
        clamp("HIGH-SCORE 1 CREDITS", 44, 0, 5),
        clamp("HIGH-SCORE 2 CREDITS", 45, 0, 3),
        clamp("HIGH-SCORE 3 CREDITS", 46, 0, 3),
        clamp("HIGH-SCORE 4 CREDITS", 47, 0, 3),
        clamp("RAMP CHAMPION CREDITS", 54, 0, 3),
        clamp("MASTER OF TIME CREDITS", 56, 0, 5),
        chained("BACKUP GRAND CHAMPION", 49),
        chained("BACKUP HIGH-SCORE 1", 50),
        chained("BACKUP HIGH-SCORE 2", 51),
        chained("BACKUP HIGH-SCORE 3", 52),
        chained("BACKUP HIGH-SCORE 4", 53),
        clamp("BACKUP RAMP CHAMPION", 55, 3, 10),
        clamp("BACKUP MASTER OF TIME", 57, 6000, 12000, 500),
        clamp("HIGH-SCORE RESET EVERY", 48, 0, 5000, 100),
    },
};

// Bounds both indices against the group's count rather than OPMENU_ADJUST_GROUP_MAX, which keeps
// the empty last slot of the high-score row from ever being returned.
const OPMENU_ADJUST_ITEM* opmenu_adjust_item_at(int32_t group, int32_t item) {
    if (group < 0 || group >= OPMENU_ADJUST_GROUPS) return nullptr;
    if (item < 0 || item >= opmenu_adjust_group_counts[group]) return nullptr;
    return &opmenu_adjust_items[group][item];
}

// Sums in 64 bits: the largest ranges are near enough to the int32 limits to overflow on a step.
int32_t adjust_value_clamp(int32_t value, int32_t direction, int32_t step, int32_t low, int32_t high) {
    // Overshoot stops at the bound. For example, REPLAY BASE at 100000000 stepped up by 5000000
    // gives 105000000, which exceeds high, so the value stays at 100000000.
    const int64_t next = static_cast<int64_t>(value) + static_cast<int64_t>(step) * direction;
    if (next < low) return low;
    if (next > high) return high;
    return static_cast<int32_t>(next);
}

// Overshoot jumps to the far end whatever the step. For example, GAME RESTART at 2 stepped up
// gives 3, which becomes 0, and 0 stepped down gives -1, which becomes 2.
int32_t adjust_value_wrap(int32_t value, int32_t direction, int32_t step, int32_t low, int32_t high) {
    const int64_t next = static_cast<int64_t>(value) + static_cast<int64_t>(step) * direction;
    if (next > high) return low;
    if (next < low) return high;
    return static_cast<int32_t>(next);
}

// Any non-zero value counts as on, so a stored 5 also becomes 0.
int32_t adjust_value_toggle(int32_t value, int32_t direction) {
    if (direction == 0) return value;
    return value == 0 ? 1 : 0;
}

// Outside the backup range this changes nothing: it returns the stored value, or 0 for an index
// that is not an adjustment. Inside the range, the neighbours are the adjustments at index - 1 and
// index + 1.
int32_t adjust_backup_step(int32_t adjustment, int32_t direction) {
    if (adjustment < ADJUST_BACKUP_GRAND_CHAMPION || adjustment > ADJUST_BACKUP_HIGH_SCORE_4)
        return adjustment >= 0 && adjustment < ADJUSTMENT_COUNT ? game_data.adjustments[adjustment] : 0;
    const int32_t value = game_data.adjustments[adjustment];
    // Example: HS1 at 90000000 with GC at 100000000. Stepping HS1 up gives 100000000, which is
    // allowed because it only equals the neighbour. The next step up gives 110000000, which is
    // over the neighbour, so HS1 stays at 100000000.
    const int32_t above = adjustment == ADJUST_BACKUP_GRAND_CHAMPION ? BACKUP_SCORE_CEILING
                                                                     : game_data.adjustments[adjustment - 1];
    const int32_t below = adjustment == ADJUST_BACKUP_HIGH_SCORE_4 ? BACKUP_SCORE_FLOOR
                                                                   : game_data.adjustments[adjustment + 1];
    const int64_t next = static_cast<int64_t>(value) + static_cast<int64_t>(BACKUP_SCORE_STEP) * direction;
    // Only the way it moves is bounded: a neighbour out of order never drags the value along.
    if (direction > 0 && next > above) return value > above ? value : above;
    // Example: if HS1 already holds 120000000 above a GC of 100000000, stepping it up returns
    // 120000000 unchanged rather than pulling it down to GC.
    if (direction < 0 && next < below) return value < below ? value : below;
    return static_cast<int32_t>(next);
}

// The factory test comes first, so an adjustment at its factory value shows "(FACTORY)" even when
// its flag byte would warn.
const char* opmenu_adjust_marker(int32_t adjustment) {
    if (adjustment < 0 || adjustment >= ADJUSTMENT_COUNT) return "";
    if (game_data.adjustments[adjustment] == game_data_state.adjust_factory[adjustment]) return "(FACTORY)";
    if (game_data_state.adjust_flags[adjustment] >= ADJUST_FLAG_WARN) return "(!)";
    return "";
}

// Nothing changes for an index that is not an adjustment, for a zero direction, or for an unknown
// edit kind.
void opmenu_adjust_step(const OPMENU_ADJUST_ITEM& item, int32_t direction) {
    if (item.adjustment < 0 || item.adjustment >= ADJUSTMENT_COUNT || direction == 0) return;
    // A reference into storage: each rule below overwrites the live adjustment in place.
    int32_t& value = game_data.adjustments[item.adjustment];
    const int32_t before = value;
    switch (item.edit) {
        case OPMENU_EDIT_CLAMP:
            value = adjust_value_clamp(value, direction, item.step, item.low, item.high);
            break;
        case OPMENU_EDIT_WRAP:
            value = adjust_value_wrap(value, direction, item.step, item.low, item.high);
            break;
        case OPMENU_EDIT_TOGGLE:
            value = adjust_value_toggle(value, direction);
            break;
        case OPMENU_EDIT_CHAINED:
            value = adjust_backup_step(item.adjustment, direction);
            break;
        default:
            return;
    }
    // A new reset interval counts from here.
    if (item.adjustment == ADJUST_HIGH_SCORE_RESET_EVERY && value != before) game_data.audits[AUDIT_GAMES_SINCE_HIGH_SCORE_RESET] = 0;
}

namespace {

// Each entry's position is the stored value it names: yes_no[1] is "YES" for a stored 1.
const char* const yes_no[2] = {"NO", "YES"};
const char* const difficulty[3] = {"EASY", "MEDIUM", "HARD"};
const char* const memory[3] = {"NO", "PARTIAL", "YES"};

// A choice's text, or its number when the stored value is none of the choices.
char* choice(char* destination, const char* limit, const char* const* texts, int32_t count, int32_t value) {
    if (value < 0 || value >= count) return text_number(destination, limit, value, 2);
    return text_append(destination, limit, texts[value]);
}

// The number, then the unit text straight after it. The width is passed to text_number and is 2
// unless a caller asks otherwise.
char* number_and(char* destination, const char* limit, int32_t value, const char* unit, int32_t width = 2) {
    return text_append(text_number(destination, limit, value, width), limit, unit);
}

}  // namespace

// Chooses the wording by adjustment index. Cases that only name special values (such as 0 or 11)
// break out for any other value and end in the plain two-digit number at the bottom.
char* opmenu_adjust_value_text(char* destination, const char* limit, int32_t adjustment) {
    if (adjustment < 0 || adjustment >= ADJUSTMENT_COUNT) return text_append(destination, limit, "");
    const int32_t v = game_data.adjustments[adjustment];
    switch (adjustment) {
        // MAXIMUM EXTRA BALLS: 11, its table maximum, reads as UNLIMITED. For example, a stored 4
        // falls through to the plain number.
        case 3:
            if (v == 11) return text_append(destination, limit, "UNLIMITED");
            if (v == 0) return text_append(destination, limit, "NO EXTRA BALLS");
            break;
        case 23:
            if (v == 0) return text_append(destination, limit, "NO BALL SAVER");
            return number_and(destination, limit, v, " SECONDS");
        case 4:
            if (v == 0) return text_append(destination, limit, "NO CREDITS");
            break;
        case 11: case 12: case 13: case 15: case 16: case 21: case 41: case 42:
            return choice(destination, limit, yes_no, 2, v);
        case 6:
            return number_and(destination, limit, v, "%");
        case 7:
            return text_tens(destination, limit, v);
        case 9:
            if (v == 0) return text_append(destination, limit, "OFF");
            return number_and(destination, limit, v, "%");
        case 14:
            return number_and(destination, limit, v, " SECONDS", 3);
        // TILT WARNINGS: the top value 11 disables tilt and 0 gives no warnings. Other values fall
        // through to the number.
        case 2:
            if (v == 11) return text_append(destination, limit, "TILT DISABLED");
            if (v == 0) return text_append(destination, limit, "NO TILT WARNINGS");
            break;
        case 17: {
            static const char* const restart[3] = {"NEVER", "SLOW", "INSTANT"};
            return choice(destination, limit, restart, 3, v);
        }
        // ATTRACT MODE AUDIO lists YES before NO, the reverse of yes_no, so a stored 0 reads YES.
        case 10: {
            static const char* const audio[2] = {"YES", "NO"};
            return choice(destination, limit, audio, 2, v);
        }
        case 18: {
            static const char* const zones[5] = {"RANDOM", "PREHISTORIC AGE", "ANCIENT ROME", "THE PRESENT",
                                                 "THE FUTURE"};
            return choice(destination, limit, zones, 5, v);
        }
        case 19: {
            static const char* const magno[4] = {"NEVER WITH NO MEMORY", "NEVER WITH MEMORY", "START OF GAME",
                                                 "START OF BALL"};
            return choice(destination, limit, magno, 4, v);
        }
        case 20: case 26:
            return choice(destination, limit, memory, 3, v);
        case 27: case 28: case 29: case 25:
            return number_and(destination, limit, v, " SECONDS");
        // Three texts are kept, so a stored 2 still reads "SHARED, NO MEMORY" even though the wrap
        // stops at 1.
        case 30: {
            static const char* const locks[3] = {"INDIVIDUAL", "SHARED", "SHARED, NO MEMORY"};
            return choice(destination, limit, locks, 3, v);
        }
        case 40: {
            static const char* const saves[3] = {"NEVER", "SOMETIMES", "ALWAYS"};
            return choice(destination, limit, saves, 3, v);
        }
        case 31: case 32: case 33:
            return choice(destination, limit, difficulty, 3, v);
        case 34: case 35:
            return number_and(destination, limit, v, " LIT SCANS");
        case 36:
            // The prefix comes first and the multiplier after it, e.g. "BONUS X" then 10.
            return text_number(text_append(destination, limit, "BONUS X"), limit, v, 2);
        case 37:
            return number_and(destination, limit, v, " CONTINENTS");
        case 38:
            return number_and(destination, limit, v, " HITS");
        case 39: {
            static const char* const lanes[3] = {"BI-DIRECTIONAL", "UNI-DIRECTIONAL", "NO LANE CYCLE"};
            return choice(destination, limit, lanes, 3, v);
        }
        case 58: {
            static const char* const initials[3] = {"NEVER", "ONE PLAYER ONLY", "ALWAYS"};
            return choice(destination, limit, initials, 3, v);
        }
        case 49: case 50: case 51: case 52: case 53:
            return text_tens(destination, limit, v);
        case 55:
            return number_and(destination, limit, v, " RAMPS");
        // The stored value is divided by 100 with truncation: 6000 shows 60 SECONDS and 6550 shows
        // 65 SECONDS.
        case 57:
            return number_and(destination, limit, v / 100, " SECONDS");
        case 48:
            if (v == 0) return text_append(destination, limit, "DISABLED");
            return number_and(destination, limit, v, " GAMES");
        default:
            break;
    }
    // Any adjustment without its own case, and any special-value case that broke out, shows as a
    // number of at least two digits.
    return text_number(destination, limit, v, 2);
}
