#pragma once
// Game flow: game start, players, serving each ball, scoring with its carry and replay, the bonus,
// the buy-in, tilt, ball search, the end of a game and the match.
#include <cstdint>

#include "game/rules/player_state.h"

// Where the game is between one ball and the next.
enum RULES_GAME_STATE : int32_t {
    GAME_STATE_START_BALL = 0,
    GAME_STATE_BALL_SERVED = 1,  // waiting for the launch
    GAME_STATE_BALL_IN_PLAY = 2,
    GAME_STATE_DRAINED = 3,
    GAME_STATE_BONUS = 4,
    GAME_STATE_END_OF_BALL = 5,
    GAME_STATE_GAME_END = 6,
    GAME_STATE_HIGH_SCORES = 7,
    GAME_STATE_MATCH = 8,
    GAME_STATE_OVER = 9
};

// A score word counts units of 10 points below the carry.
constexpr int64_t SCORE_CARRY_UNITS = 1000000000;
constexpr int32_t SCORE_CARRY_STEP = 0x10001;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_FLOW_STATE {
    PLAYER_STATE players[PLAYERS];
    int32_t flippers_enabled;
    int32_t tilted;
    int32_t end_of_ball_silence;
    int32_t rules_game_state;
    int32_t player_count;
    int32_t player_up;
    int32_t current_player;  // player_up as it was at the start of this tick; what every other rule reads
    int32_t ball_awaiting_launch;  // also "the ball-waiting-in-the-shooter-lane flag"
    int32_t secret_skill_shot;
    int32_t launch_charge;
    int32_t end_of_ball_timer;
    int32_t shoot_again;
    int32_t previous_player;
    int32_t tournament_game;
    int32_t challenge_game;
    int32_t novice_selection;  // -1 while the player may still choose novice play, 0 regular, 1 novice
    int32_t novice_timer;      // the novice play time left, cs
    int32_t ball_hold_timer;
    int32_t tilt_warnings_left;
    int32_t match_timer;
    int32_t match_digit;
    int32_t match_winners;
    int32_t ball_search_timer;
    int32_t ball_search_phase;  // 0 idle, 1..5; the phases pass on by their own times
    int32_t ball_search_step;
    int32_t ball_search_rounds;
    int32_t status_page;
    int32_t status_hold;
    int32_t status_timer;
    int32_t status_item;
    // Delayed sounds: the speech 428 flag at a player's start, then three cue slots.
    int32_t start_speech_pending;
    int32_t speech_cue_timer;
    int32_t speech_cue;
    int32_t sound669_cue_timer;
    int32_t sound669_cue;
    int32_t sound669_cue_volume;
    int32_t sound667_cue_timer;
    int32_t sound667_cue;
    int32_t sound667_cue_volume;
    int32_t bonus_step;
    int32_t bonus_count;
    int32_t bonus_timer;
    int32_t bonus_entered;
    // The ball's bonus counts from these snapshots of the game-long counters taken at ball start.
    int32_t bonus_base_scanners;
    int32_t bonus_base_ramp_ways;
    int32_t bonus_base_continents;
    int32_t bonus_base_souvenirs;
    int32_t buy_in_offered;
    // "The multiball target": how many balls the rules want in play lives with the trough
    // (fast_rules.balls_wanted); the frenzies of this game, read by the ball saver's lock style.
    int32_t game_frenzies;
    int32_t match_shown;
};
#pragma GCC diagnostic pop

extern RULES_FLOW_STATE& rules_flow;
extern PLAYER_STATE (&player_states)[PLAYERS];
extern int32_t& flippers_enabled;
extern int32_t& tilted;
extern int32_t& end_of_ball_silence;
extern int32_t& rules_game_state;
extern int32_t& player_count;
extern int32_t& player_up;
extern int32_t& current_player;
extern int32_t& ball_awaiting_launch;
extern int32_t& secret_skill_shot;
extern int32_t& launch_charge;
extern int32_t& shoot_again;
extern int32_t& tournament_game;
extern int32_t& challenge_game;
extern int32_t& novice_selection;
extern int32_t& ball_hold_timer;
extern int32_t& game_frenzies;

// The current player's record.
PLAYER_STATE& player();
// A player's whole score in units of 10 points: the carry count's billions plus the low word.
int64_t score_total(const PLAYER_STATE& p);

void rules_start_game();
void rules_add_player();
void rules_reset_players_and_locks();
void rules_reset_player(int32_t n);
void rules_clear_tilt_flags();
void rules_disable_flippers();
// The game-state machine, once per machine tick in a game.
void rules_tick();
void rules_start_ball();
void rules_ball_served_tick();
// The skill choice while it is pending: 0 regular play, 1 novice. The choice page gives way to the
// score display, or to the novice page first, then the ball's own page.
void rules_novice_choice(int32_t selection);
void rules_launch_tick();
void rules_bonus_tick();
void rules_match_tick();
void rules_end_of_game_statistics();
// 1 when the ending ball gives the same player another (an extra ball was pending).
int32_t rules_extra_ball_check();

// Scoring: both add to the current player unless tilted or silenced, then carry.
void rules_add_points(int32_t points);
void rules_add_millions(int32_t n);
void rules_score_carry();

void rules_tilt_tick();
void rules_ball_search_tick();
void rules_status_tick();

// Timers in centiseconds count down by 2 per machine tick and stand still while a ball is held.
int32_t rules_timer_tick(int32_t& t);
int32_t rules_timer_crossed(int32_t t, int32_t k);
int32_t rules_timer_reached(int32_t t, int32_t k);
int32_t rules_skip_pressed();

// The game's music, silent in time zone 2.
void rules_play_music(int32_t track);
void rules_music_for_play();
void rules_music_stop();

int32_t rules_lock1_has_ball();
int32_t rules_lock2_has_ball();
int32_t rules_lock3_has_ball();
int32_t rules_trough_ball_count();
// Closing edges of the playfield switches 1..45 in this tick.
int32_t rules_search_switch_count();

// The score code: four obfuscated words that let a score be checked for typing errors. The masks
// are public constants, not a secret: nothing trusts a code for more than that.
void rules_score_code_build(uint32_t record[4], int32_t player);
void rules_score_code_text(char* destination, const char* limit, const uint32_t record[4]);

// One player's result at the end of a game, as the online leaderboards take it.
struct SCORE_CODE_RECORD {
    uint32_t words[4];        // the score code's words (rules_score_code_build)
    int32_t kind;             // 1 tournament, 2 challenge, 3 novice, 0 other
    uint64_t score;           // points
    int32_t ramp_count;       // the best ramp ways, at most 255
    int32_t master_of_time;   // the best save time, at most 65535
    uint8_t buy_in;           // buy-ins were taken
    uint8_t eligible;         // may go to the online leaderboards
};
void rules_score_code_record(SCORE_CODE_RECORD& record, int32_t player, bool eligible);
// The record's score code as text: 35 characters and the terminator fit in 36 bytes.
constexpr int32_t SCORE_CODE_TEXT_SIZE = 36;
void rules_score_code_text(char* destination, const char* limit, const SCORE_CODE_RECORD& record);
