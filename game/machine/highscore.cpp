/*
 * Runs the end-of-game high-score sequence as a state machine that highscore_end_of_game_step
 * advances one step per call. It checks the master-of-time and ramp-champion records first, then
 * takes the unprocessed players best score first. Each player goes into the tournament or
 * challenge record, the buy-in table, the main table, or else today's best. A placement writes the
 * score, announces it, and moves to an initials step, where highscore_initials_step runs the
 * letter entry over several calls. The initials are stored only once it returns 1, and
 * highscore_state carries the step, player, entry and cursor between calls.
 */
#include "game/machine/highscore.h"

#include <algorithm>
#include <cstring>

#include "game/machine/cabinet_input.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/rules_game_flow.h"

HIGHSCORE_STATE& highscore_state = machine_world.highscore;

namespace {

// Each *_INITIALS step waits for the initials entry, stores the initials and then moves on.
enum STEP : int32_t {
    STEP_START = 0,
    STEP_MASTER_OF_TIME = 1,
    STEP_MASTER_OF_TIME_INITIALS = 2,
    STEP_RAMP_CHAMPION = 3,
    STEP_RAMP_CHAMPION_INITIALS = 4,
    STEP_SCORES = 5,
    STEP_MAIN_INITIALS = 6,
    STEP_BUY_IN_INITIALS = 7,
    STEP_TODAYS_INITIALS = 8,
    STEP_TOURNAMENT_INITIALS = 9,
    STEP_CHALLENGE_INITIALS = 10,
    STEP_DONE = 11
};

// Announcement kinds, packed into the display value as 256 * kind.
constexpr int32_t ANNOUNCE_MASTER_OF_TIME = 0;
constexpr int32_t ANNOUNCE_RAMP_CHAMPION = 1;
constexpr int32_t ANNOUNCE_HIGH_SCORE = 2;
constexpr int32_t ANNOUNCE_BUY_IN = 3;
constexpr int32_t ANNOUNCE_TODAYS_BEST = 4;
constexpr int32_t ANNOUNCE_GRAND_CHAMPION = 5;
constexpr int32_t ANNOUNCE_TOURNAMENT = 6;
constexpr int32_t ANNOUNCE_CHALLENGE = 7;

// STEADY_HOLD_CS is the value the steady timer restarts from while a flipper is held.
constexpr int32_t ANNOUNCE_TIME_CS = 200;
constexpr int32_t INITIALS_DISPLAY_CS = 100;
constexpr int32_t INITIALS_DONE_CS = 200;
constexpr int32_t GAME_OVER_CS = 100;
constexpr int32_t STEADY_HOLD_CS = 98;
constexpr int32_t SELECT_BITS = CABINET_FIRE | CABINET_START | CABINET_MAGNO_SAVE;
constexpr int32_t FLIPPER_BITS = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;

// The operator menu's navigation sounds, which the initials entry shares.
int32_t menu_sound_pan(int32_t direction) {
    // Directions -2..2 map to pans from left to right; anything beyond is clamped, so -5 pans like
    // -2.
    static constexpr int32_t pans[5] = {-127, -64, 0, 64, 127};
    return pans[std::clamp(direction, -2, 2) + 2];
}

void menu_sound_step(int32_t direction) { sound_play(SOUND_MENU_STEP, menu_sound_pan(direction), 32, SOUND_GROUP_ANY); }

void menu_sound_select(int32_t direction) {
    sound_play(SOUND_MENU_SELECT, menu_sound_pan(direction), 32, SOUND_GROUP_ANY);
}

// The display value is player + 256 * kind: player 2 as grand champion gives 2 + 1280 = 1282.
// Clearing started makes the next initials step set up a fresh entry.
void announce(int32_t player, int32_t kind, int32_t speech, bool request_only) {
    music_play(MUSIC_TRACK_VICTORY);
    sound_play(speech, 0, 64, SOUND_GROUP_SPEECH);
    const int32_t value = player + 256 * kind;
    if (request_only)
        dmd_effect_request_value(DISPLAY_EFFECT_HIGH_SCORE_ANNOUNCE, ANNOUNCE_TIME_CS, value);
    else
        dmd_effect_set_value(DISPLAY_EFFECT_HIGH_SCORE_ANNOUNCE, ANNOUNCE_TIME_CS, value);
    highscore_state.entry_player = player;
    highscore_state.started = 0;
}

int32_t category() { return factory_game ? 1 : 0; }

// Clamped to 1..PLAYER_COUNT, so a count of 0 still scans player 0.
int32_t result_player_count() { return std::clamp(highscore_state.player_count, 1, PLAYER_COUNT); }

// Copies the current-time stamp; the clock is not read.
void stamp_now(int32_t stamp) { game_data.stamps[stamp] = game_data.stamps[STAMP_CURRENT_TIME]; }

// Expects the letters after highscore_initials_step has turned them back into characters.
void store_initials(HIGH_SCORE_ENTRY& entry) {
    for (int32_t i = 0; i < 3; ++i) entry.initials[i] = static_cast<char>(highscore_state.letters[i]);
    entry.initials[3] = 0;
}

// Inserts at `index`: the entries from there down move one place, the last drops out.
void insert_entry(HIGH_SCORE_ENTRY* table, int32_t size, int32_t index, const HIGHSCORE_PLAYER_RESULT& player) {
    // For size 5 and index 1, entries 1..3 move to 2..4 and the old entry 4 is lost; the new entry
    // stays blank until store_initials fills it.
    for (int32_t i = size - 1; i > index; --i) table[i] = table[i - 1];
    table[index].score = player.score;
    table[index].billions = player.billions;
    std::memcpy(table[index].initials, "   ", 4);
    table[index].initials[3] = 0;
}

// The first entry of `table[first..size)` the player beats; -1 when none.
int32_t first_beaten(const HIGH_SCORE_ENTRY* table, int32_t first, int32_t size, const HIGHSCORE_PLAYER_RESULT& p) {
    // Only a strictly better score beats an entry, so a tie goes below the existing one.
    for (int32_t i = first; i < size; ++i)
        if (highscore_beats(p.score, p.billions, table[i])) return i;
    return -1;
}

// After a table entry: the player also goes into today's best scores, silently.
void todays_best_update(const HIGHSCORE_PLAYER_RESULT& player) {
    // Uses the letters just entered, so it must follow the table entry's initials step.
    const int32_t index = first_beaten(game_data_state.todays_best, 0, TODAYS_BEST_COUNT, player);
    if (index < 0) return;
    insert_entry(game_data_state.todays_best, TODAYS_BEST_COUNT, index, player);
    store_initials(game_data_state.todays_best[index]);
}

// Today's best scores with their own announcement; false when the player doesn't enter them.
bool todays_best_check(int32_t player) {
    // Unlike todays_best_update, this announces and leaves the initials to STEP_TODAYS_INITIALS,
    // which awards no credits.
    if (game_data_state.adjust_snapshot[ADJUST_DISPLAY_TODAYS_SCORES] != 1) return false;
    const HIGHSCORE_PLAYER_RESULT& result = highscore_state.players[player];
    const int32_t index = first_beaten(game_data_state.todays_best, 0, TODAYS_BEST_COUNT, result);
    if (index < 0) return false;
    announce(player, ANNOUNCE_TODAYS_BEST, SPEECH_HIGH_SCORE, true);
    insert_entry(game_data_state.todays_best, TODAYS_BEST_COUNT, index, result);
    highscore_state.entry_index = index;
    highscore_state.step = STEP_TODAYS_INITIALS;
    return true;
}

// Runs the initials entry once the announcement is over (or skipped with FIRE); true when done.
bool initials_entered() {
    // While the announcement is still showing, nothing happens until FIRE. That press is then
    // cleared so the initials step doesn't also take it as a select.
    if (!highscore_state.started && dmd_effect_current() == DISPLAY_EFFECT_HIGH_SCORE_ANNOUNCE) {
        if (!(machine_buttons.pressed & CABINET_FIRE)) return false;
        machine_buttons.pressed = 0;
    }
    return highscore_initials_step(highscore_state.entry_player) == 1;
}

bool result_beats(const HIGHSCORE_PLAYER_RESULT& a, const HIGHSCORE_PLAYER_RESULT& b) {
    if (a.billions != b.billions) return a.billions > b.billions;
    return static_cast<uint32_t>(a.score) > static_cast<uint32_t>(b.score);
}

void credits_award(int32_t adjustment) { credits_add(game_data_state.adjust_snapshot[adjustment]); }

void step_scores() {
    // Waits while the previous entry's done display is showing.
    if (dmd_effect_current() == DISPLAY_EFFECT_INITIALS_DONE) return;
    const int32_t count = result_player_count();
    int32_t best = -1;
    for (int32_t p = 0; p < count; ++p) {
        const HIGHSCORE_PLAYER_RESULT& r = highscore_state.players[p];
        if (r.processed) continue;
        // Ties keep the lower player number.
        if (best < 0 || result_beats(r, highscore_state.players[best])) best = p;
    }
    if (best < 0) {
        highscore_state.step = STEP_DONE;
        return;
    }
    HIGHSCORE_PLAYER_RESULT& player = highscore_state.players[best];
    player.processed = 1;
    const int32_t c = category();
    highscore_state.entry_player = best;
    // A tournament or challenge game competes only for its one record.
    if (highscore_state.game_kind == HIGHSCORE_GAME_TOURNAMENT || highscore_state.game_kind == HIGHSCORE_GAME_CHALLENGE) {
        const bool tournament = highscore_state.game_kind == HIGHSCORE_GAME_TOURNAMENT;
        HIGH_SCORE_ENTRY& record = tournament ? game_data.top_tournament[c] : game_data.top_challenge[c];
        // When todays_best_check returns false, the step stays at STEP_SCORES and the next call
        // takes the next player.
        if (!highscore_beats(player.score, player.billions, record)) {
            todays_best_check(best);
            return;
        }
        announce(best, tournament ? ANNOUNCE_TOURNAMENT : ANNOUNCE_CHALLENGE, SPEECH_HIGH_SCORE, false);
        record.score = player.score;
        record.billions = player.billions;
        highscore_state.step = tournament ? STEP_TOURNAMENT_INITIALS : STEP_CHALLENGE_INITIALS;
        return;
    }
    // A player who bought in goes only to the buy-in table, from entry 1.
    if (player.bought_in) {
        HIGH_SCORE_ENTRY* table = game_data.buy_in_tables[c];
        const int32_t index = first_beaten(table, 1, HIGH_SCORE_TABLE_SIZE, player);
        if (index < 0) {
            todays_best_check(best);
            return;
        }
        announce(best, ANNOUNCE_BUY_IN, SPEECH_HIGH_SCORE, false);
        insert_entry(table, HIGH_SCORE_TABLE_SIZE, index, player);
        stamp_now(STAMP_LAST_HIGH_SCORE);
        highscore_state.entry_index = index;
        highscore_state.step = STEP_BUY_IN_INITIALS;
        return;
    }
    HIGH_SCORE_ENTRY* table = game_data.main_tables[c];
    const int32_t index = first_beaten(table, 0, HIGH_SCORE_TABLE_SIZE, player);
    if (index < 0) {
        todays_best_check(best);
        return;
    }
    announce(best, index == 0 ? ANNOUNCE_GRAND_CHAMPION : ANNOUNCE_HIGH_SCORE, SPEECH_HIGH_SCORE, false);
    insert_entry(table, HIGH_SCORE_TABLE_SIZE, index, player);
    if (index == 0) stamp_now(STAMP_LAST_GRAND_CHAMPION);
    stamp_now(STAMP_LAST_HIGH_SCORE);
    highscore_state.entry_index = index;
    highscore_state.step = STEP_MAIN_INITIALS;
}

// Letters keep their character code, the dot becomes INITIALS_DOT, and anything else becomes
// INITIALS_BLANK.
int32_t to_letter_code(char c) {
    if (c >= 'A' && c <= 'Z') return c;
    if (c == '.') return INITIALS_DOT;
    return INITIALS_BLANK;
}

// Any code without a character, INITIALS_RUB_OUT included, comes back as a blank.
char from_letter_code(int32_t code) {
    if (code >= 'A' && code <= 'Z') return static_cast<char>(code);
    if (code == INITIALS_DOT) return '.';
    return ' ';
}

int32_t remembered_code(int32_t player, int32_t position) {
    return to_letter_code(game_data_state.remembered_initials[player][position]);
}

}  // namespace

bool highscore_beats(int32_t score, int32_t billions, const HIGH_SCORE_ENTRY& entry) {
    if (billions != entry.billions) return billions > entry.billions;
    return static_cast<uint32_t>(score) > static_cast<uint32_t>(entry.score);
}

// Returns 1 on the call that finishes the entry and 0 otherwise. During the entry, letters holds
// codes; cursor 0..2 picks a letter, 3 is the end choice and 4 means finished.
int32_t highscore_initials_step(int32_t player) {
    HIGHSCORE_STATE& s = highscore_state;
    player = std::clamp(player, 0, PLAYER_COUNT - 1);
    const int32_t* adjust = game_data_state.adjust_snapshot;
    if (!s.started) {
        s.cursor = 0;
        s.end_choice = 1;
        s.steady_timer = 0;
        s.started = 1;
        // Letters start from the remembered initials when REMEMBER INITIALS is 2, or when it is 1
        // with a single player.
        const int32_t remember = adjust[ADJUST_REMEMBER_INITIALS];
        const bool remembered = remember == 2 || (remember == 1 && result_player_count() == 1);
        for (int32_t i = 0; i < 3; ++i) s.letters[i] = remembered ? remembered_code(player, i) : INITIALS_BLANK;
    }

    bool steady;
    // After release, the timer drops by 2 per call and steady stays true while it is above 2,
    // which lasts 48 calls from 98.
    if (machine_buttons.held & FLIPPER_BITS) {
        s.steady_timer = STEADY_HOLD_CS;
        steady = true;
    } else {
        steady = s.steady_timer > 2;
        if (s.steady_timer > 0) s.steady_timer = std::max(s.steady_timer - 2, 0);
    }

    // Packs three letter codes and then the mode byte, end_choice + 2 * (cursor + 4 if steady) +
    // 16 * player: end_choice 1, cursor 2, steady, player 1 gives 1 + 12 + 16 = 29.
    const int32_t mode = s.end_choice + 2 * (s.cursor + (steady ? 4 : 0)) + 16 * player;
    dmd_effect_request_value(DISPLAY_EFFECT_INITIALS, INITIALS_DISPLAY_CS,
                          s.letters[0] + 256 * s.letters[1] + 65536 * s.letters[2] + 16777216 * mode);

    const int32_t repeat = machine_buttons.repeat;
    const bool select = (machine_buttons.pressed & SELECT_BITS) != 0;
    if (s.cursor >= 0 && s.cursor <= 2) {
        int32_t& letter = s.letters[s.cursor];
        // Right wraps from INITIALS_BLANK to 'A', and left from 'A' to INITIALS_BLANK; on the
        // first position the rub-out code is stepped over.
        if (repeat & CABINET_RIGHT_FLIPPER) {
            menu_sound_step(1);
            letter = letter >= INITIALS_BLANK ? 'A' : letter + 1;
            if (s.cursor == 0 && letter == INITIALS_RUB_OUT) letter = INITIALS_DOT;
        }
        if (repeat & CABINET_LEFT_FLIPPER) {
            menu_sound_step(-1);
            letter = letter <= 'A' ? INITIALS_BLANK : letter - 1;
            if (s.cursor == 0 && letter == INITIALS_RUB_OUT) letter = 'Z';
        }
        if (select) {
            menu_sound_select(0);
            // Selecting rub-out blanks the letter and moves back one position, never before 0.
            if (letter == INITIALS_RUB_OUT) {
                letter = INITIALS_BLANK;
                if (s.cursor > 0) --s.cursor;
            } else {
                // A letter that differs from the remembered one becomes the next position's
                // starting letter.
                if (s.cursor < 2 && letter != remembered_code(player, s.cursor)) s.letters[s.cursor + 1] = letter;
                s.steady_timer = 0;
                ++s.cursor;
            }
        }
    } else if (s.cursor == 3) {
        // Either flipper toggles end_choice; selecting 0 returns to the third letter with
        // end_choice back at 1.
        if (repeat & FLIPPER_BITS) {
            menu_sound_step(0);
            s.end_choice ^= 1;
        }
        if (select) {
            menu_sound_select(0);
            if (s.end_choice == 1) {
                s.cursor = 4;
            } else {
                s.end_choice = 1;
                s.cursor = 2;
            }
        }
    }
    if (s.cursor != 4) return 0;

    // The converted letters become this player's remembered initials for later entries.
    char* remembered = game_data_state.remembered_initials[player];
    for (int32_t i = 0; i < 3; ++i) {
        s.letters[i] = from_letter_code(s.letters[i]);
        remembered[i] = static_cast<char>(s.letters[i]);
    }
    remembered[3] = 0;
    dmd_effect_request(DISPLAY_EFFECT_INITIALS_DONE, INITIALS_DONE_CS);
    s.started = 0;
    return 1;
}

// Returns 1 only on the call that ends the sequence.
int32_t highscore_end_of_game_step() {
    HIGHSCORE_STATE& s = highscore_state;
    const int32_t c = category();
    switch (s.step) {
    case STEP_START:
        for (HIGHSCORE_PLAYER_RESULT& player : s.players) player.processed = 0;
        s.started = 0;
        s.step = STEP_MASTER_OF_TIME;
        break;
    case STEP_MASTER_OF_TIME: {
        int32_t best = 0;
        // Ties go to the lower player number; only a strictly smaller time takes the record, whose
        // score is set now and whose initials are set later.
        for (int32_t p = 1; p < result_player_count(); ++p)
            if (s.players[p].best_time_cs < s.players[best].best_time_cs) best = p;
        const int32_t time = s.players[best].best_time_cs;
        if (time < game_data.master_of_time[c].score) {
            announce(best, ANNOUNCE_MASTER_OF_TIME, SPEECH_RECORD, false);
            game_data.master_of_time[c].score = time;
            s.step = STEP_MASTER_OF_TIME_INITIALS;
        } else {
            s.step = STEP_RAMP_CHAMPION;
        }
        break;
    }
    case STEP_MASTER_OF_TIME_INITIALS:
        if (!initials_entered()) break;
        stamp_now(STAMP_LAST_HIGH_SCORE);
        credits_award(ADJUST_MASTER_OF_TIME_CREDITS);
        store_initials(game_data.master_of_time[c]);
        s.step = STEP_RAMP_CHAMPION;
        break;
    case STEP_RAMP_CHAMPION: {
        // Ties go to the lower player number; only a strictly higher count beats the record.
        int32_t best = 0;
        for (int32_t p = 1; p < result_player_count(); ++p)
            if (s.players[p].ramps > s.players[best].ramps) best = p;
        const int32_t ramps = s.players[best].ramps;
        if (ramps > game_data.ramp_champion[c].score) {
            announce(best, ANNOUNCE_RAMP_CHAMPION, SPEECH_RECORD, false);
            game_data.ramp_champion[c].score = ramps;
            s.step = STEP_RAMP_CHAMPION_INITIALS;
        } else {
            s.step = STEP_SCORES;
        }
        break;
    }
    case STEP_RAMP_CHAMPION_INITIALS:
        if (!initials_entered()) break;
        stamp_now(STAMP_LAST_HIGH_SCORE);
        credits_award(ADJUST_RAMP_CHAMPION_CREDITS);
        store_initials(game_data.ramp_champion[c]);
        s.step = STEP_SCORES;
        break;
    case STEP_SCORES:
        step_scores();
        break;
    case STEP_MAIN_INITIALS:
    case STEP_BUY_IN_INITIALS: {
        if (!initials_entered()) break;
        // Entry 3, for example, is paid with adjustment 43 + 3 = 46, HIGH-SCORE 3 CREDITS.
        const int32_t index = std::clamp(s.entry_index, 0, HIGH_SCORE_TABLE_SIZE - 1);
        // Entry 0 is the grand champion, entries 1..4 HIGH-SCORE 1..4.
        credits_award(ADJUST_GRAND_CHAMPION_CREDITS + index);
        HIGH_SCORE_ENTRY* table = s.step == STEP_MAIN_INITIALS ? game_data.main_tables[c] : game_data.buy_in_tables[c];
        store_initials(table[index]);
        todays_best_update(s.players[s.entry_player]);
        s.step = STEP_SCORES;
        break;
    }
    case STEP_TODAYS_INITIALS:
        if (!initials_entered()) break;
        store_initials(game_data_state.todays_best[std::clamp(s.entry_index, 0, TODAYS_BEST_COUNT - 1)]);
        s.step = STEP_SCORES;
        break;
    case STEP_TOURNAMENT_INITIALS:
    case STEP_CHALLENGE_INITIALS:
        if (!initials_entered()) break;
        // Both records pay the HIGH-SCORE 1 credits.
        credits_award(ADJUST_HIGH_SCORE_1_CREDITS);
        store_initials(s.step == STEP_TOURNAMENT_INITIALS ? game_data.top_tournament[c] : game_data.top_challenge[c]);
        todays_best_update(s.players[s.entry_player]);
        s.step = STEP_SCORES;
        break;
    case STEP_DONE:
        // Only category 1 games go to the leaderboard, one record per player, before the next
        // pending score is submitted.
        if (c == 1) {
            // Scores made with the glass off were helped by hand.
            const bool eligible = !machine_frontend().glass_removed();
            for (int32_t p = 0; p < result_player_count(); ++p) {
                SCORE_CODE_RECORD record{};
                rules_score_code_record(record, p, eligible);
                machine_frontend().leaderboard_record_game_result(record);
            }
            machine_frontend().leaderboard_submit_next_pending_score();
        }
        dmd_effect_set_value(DISPLAY_EFFECT_GAME_OVER, GAME_OVER_CS, dmd_effect_state.value);
        return 1;
    default:
        s.step = STEP_DONE;
        break;
    }
    return 0;
}
