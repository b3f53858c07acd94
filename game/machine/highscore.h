#pragma once
// The end of a game's high scores: master of time, ramp champion, the score tables, today's best
// scores, and the initials entry that each new entry asks for.
#include <cstdint>

#include "game/machine/game_data.h"

enum HIGHSCORE_GAME_KIND : int32_t {
    HIGHSCORE_GAME_NORMAL = 0,
    HIGHSCORE_GAME_TOURNAMENT = 1,
    HIGHSCORE_GAME_CHALLENGE = 2
};

// Display effects and sounds of the high-score processing.
constexpr int32_t DISPLAY_EFFECT_GAME_OVER = 1;
constexpr int32_t DISPLAY_EFFECT_HIGH_SCORE_ANNOUNCE = 153;
constexpr int32_t DISPLAY_EFFECT_INITIALS = 154;
constexpr int32_t DISPLAY_EFFECT_INITIALS_DONE = 155;
constexpr int32_t MUSIC_TRACK_VICTORY = 28;
constexpr int32_t SPEECH_HIGH_SCORE = 530;
constexpr int32_t SPEECH_RECORD = 529;
constexpr int32_t SOUND_MENU_STEP = 727;
constexpr int32_t SOUND_MENU_SELECT = 728;

// Letter codes of the initials entry besides 'A'..'Z'.
constexpr int32_t INITIALS_RUB_OUT = '[';
constexpr int32_t INITIALS_DOT = '\\';
constexpr int32_t INITIALS_BLANK = ']';

// What the rules leave for the high-score processing at the end of a game, per player.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct HIGHSCORE_PLAYER_RESULT {
    int32_t score;         // below the billions, in units of 10
    int32_t billions;
    int32_t best_time_cs;  // starts at 12000
    int32_t ramps;
    int32_t bought_in;
    int32_t processed;
};

struct HIGHSCORE_STATE {
    HIGHSCORE_PLAYER_RESULT players[PLAYER_COUNT];
    int32_t player_count;  // 1..4
    int32_t game_kind;     // HIGHSCORE_GAME_KIND
    int32_t step;          // 0..11
    int32_t entry_player;
    int32_t entry_index;   // the table entry the initials go to
    // The initials entry.
    int32_t letters[3];
    int32_t end_choice;    // 1 finish, 0 back
    int32_t cursor;        // 0..2 letters, 3 the end choice, 4 done
    int32_t steady_timer;  // centiseconds
    int32_t started;
};
#pragma GCC diagnostic pop

extern HIGHSCORE_STATE& highscore_state;

// Ordering of scores: billions first, then the low part unsigned.
bool highscore_beats(int32_t score, int32_t billions, const HIGH_SCORE_ENTRY& entry);

// Once per machine tick at the end of a game until it returns 1. The rules fill the players'
// results, the player count, the game kind and `factory_game` first, and set the step to 0.
int32_t highscore_end_of_game_step();

// Once per machine tick while initials are wanted from the player; 1 when they are entered
// (then they are in `highscore_state.letters`, as characters, and remembered for the player).
int32_t highscore_initials_step(int32_t player);
