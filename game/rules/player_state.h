#pragma once
// The player record: one per player, kept across that player's balls. Words whose place is part of
// what the game stores or reports (the score, its carry, the statistics the score code reads) keep
// their fixed index; the others take the free words. The record may grow past its first 185 words:
// nothing outside the rules depends on its size.
#include <cstddef>
#include <cstdint>

constexpr int32_t PLAYERS = 4;
constexpr int32_t PLAYER_STATE_WORDS = 185;
constexpr int32_t TIME_ZONES = 6;
constexpr int32_t CONTINENTS = 8;

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct PLAYER_STATE {
    int32_t in_game;  // 1 once the player has joined (set by rules_add_player), 0 at reset
    int32_t factory_flag;  // written at game end: the game ran on factory adjustments
    int32_t novice_flag;  // written at game end from the game kind
    int32_t tournament_flag;  // written at game end from the game kind
    int32_t challenge_flag;  // written at game end from the game kind
    int32_t ball_number;  // 1 at reset; raised at each end of ball (the ball now being played)
    int32_t buy_ins;  // extra balls bought
    int32_t score;  // unsigned, in units of 10 points, below the carry
    int32_t jackpot_total;  // points collected by jackpots (the ULTRA JACKPOT value), at most 500,000,000
    int32_t lock_destination;  // time zone chosen for the next time travel, 7 = none
    int32_t souvenir_counts[20];  // 20 counters, one per souvenir 0..19 (below)
    int32_t souvenirs;  // bonus counters (250,000 and 50,000 points each)
    int32_t ramp_ways;  // bonus counters (250,000 and 50,000 points each)
    int32_t extra_balls_awarded;  // extra balls awarded this game
    int32_t extra_balls_pending;  // shoot-again balls waiting
    int32_t extra_balls_lit;  // extra balls lit at the centre scoop
    int32_t continents_explored;  // continents explored in the game (all zones), compared with the adjustment "CONTINENT EXTRA BALL AT"
    int32_t score_carry;  // carry word: raised by 0x10001 (both 16-bit halves count) each time 10^9 units are carried
    int32_t explorations_completed;  // explorations completed in the game
    int32_t big_points_at;  // continents-explored count at which the next big-points award is given; +5 after each
    int32_t replay_awarded;  // the replay was awarded
    int32_t big_points_level;  // big-points awards given; the award is 25,000,000 times the new level
    int32_t locks_lit;  // locks lit, 0..3 (4 while a time travel is pending, the time-travel rules)
    int32_t bonus_multiplier;  // 1 at reset
    int32_t multiplier_extra_ball_given;  // the bonus multiplier has reached adjustment 36 and lit its extra ball
    int32_t fragments_extra_ball_given;  // all four time-zone fragments were locked and lit their extra ball
    int32_t jets_toward_super;  // jet hits counted toward the next SUPER JETS level
    int32_t super_jets_level;  // SUPER JETS level 0..3 (raised by the award rules' award)
    int32_t hold_jets;  // the SUPER JETS level carries over to the next ball (the ball start of the game flow then clears
    int32_t hold_multiplier;  // the bonus multiplier carries over to the next ball (the ball start then clears this flag instead of
    int32_t magnosave_state;  // 0 off, 1 lit, 2 SUPER MAGNOSAVE, 3 ULTRA MAGNOSAVE
    int32_t time_zone;  // the player's time zone 0..5
    int32_t lit_continent;  // the lit continent: 1..7; 0 = Atlantis lit; 8 = nothing left to explore in this zone
    int32_t explored[48];  // 8 x 6 flags, [continent][zone]; 1 = explored
    int32_t zone_enabled[6];  // 6 flags by zone: tachyonium collected for the zone
    int32_t zone_jackpots[6];  // 6 counters by time zone: jackpots scored in the zone's frenzies (single 1, double 2, triple 4)
    int32_t fragment_found[6];  // 6 flags by zone: the zone's crystal fragment has been found and waits to be collected
    int32_t fragment_collected[6];  // 6 flags by zone: the fragment is held (set by the centre scoop, the ball-in-play rules)
    int32_t fragment_locked[6];  // 6 flags by zone: the fragment is locked; also the mark of the zone in the time-zone selection
    int32_t frenzies_played;  // TIME MACHINE FRENZIES started by the player
    int32_t time_warp_lit;  // the TIME WARP is lit at the centre scoop
    int32_t time_drive_by_ramps;  // the time drive was completed by the ramps; the next SUPER SCANNER offers RAMP RAMPAGE
    int32_t video_mode_lit;  // the video mode is lit at the centre scoop (the scoop rules collects it and starts the video mode of
    int32_t universe_saved;  // the VORLASKIN! FRENZY was won once; needed to select zone 2
    int32_t universes_saved;  // times won
    int32_t time_travels;  // time travels made
    int32_t tournament_scan_index;  // position in the fixed scanner award sequence of a tournament game
    int32_t tournament_offer_left;  // positions in the super scanner's fixed sequences of a tournament game (raised when the left or
    int32_t tournament_offer_right;  // positions in the super scanner's fixed sequences of a tournament game (raised when the left or
    int32_t scanners;  // bonus counter (25,000 points each)
    int32_t scan_state;  // 0 no scanner, 1 scanner lit, 2 super scanner lit (collected at the centre scoop, the scoop rules)
    int32_t next_super_scan;  // the scanners count that lights the next super scanner
    int32_t scanner_extra_ball_at;  // the scanners count that lights the scanner extra ball; 0 when none is left
    int32_t warp_letters[4];  // 4 flags W, A, R, P
    int32_t time_travels_started;  // time travels begun
    int32_t time_drive_left;  // time-drive charge 0..5 from the left and right ramps
    int32_t time_drive_right;  // time-drive charge 0..5 from the left and right ramps
    int32_t quickshots_lit;  // quickshots lit at the right orbit, 0..5
    int32_t quickshots_started;  // quickshots started so far, 0..5
    int32_t orbit_awards_lit;  // left-orbit awards lit, 0..5
    int32_t orbit_awards_collected;  // left-orbit awards collected, 0..5
    int32_t quickshot_manias_played;  // QUICKSHOT MANIAs started
    int32_t video_mode_progress;  // highest video-mode level finished with every award collected
    int32_t reverse_extra_ball_given;  // the REVERSE FRENZY lit its extra ball this game
    int32_t ultra_combo_done;  // an ULTRA COMBO was made
    int32_t souvenir_awards_0;  // ten pending award flags queued by souvenir pairs, one per award type 12..21 (below)
    int32_t souvenir_awards_1;
    int32_t souvenir_awards_2;
    int32_t souvenir_awards_3;
    int32_t souvenir_awards_4;
    int32_t souvenir_awards_5;
    int32_t souvenir_awards_6;
    int32_t souvenir_awards_7;
    int32_t souvenir_awards_8;
    int32_t unused_168[2];
    int32_t souvenir_awards_9;
    int32_t skill_shots;  // skill-shot value in millions, 4 at reset, at most 10
    int32_t scan_lanes[4];  // S, C, A, N lane flags (HIGHER LEFT OUTLANE, LEFT INLANE, RIGHT INLANE, RIGHT OUTLANE)
    int32_t rollovers_lit[2];  // LEFT ROLLOVER and RIGHT ROLLOVER flags
    int32_t balls_played;  // statistics (seconds of play)
    int32_t play_seconds;  // statistics (seconds of play)
    int32_t balls_locked;  // locks: balls locked, 0..3 (a free word of the record)
    int32_t best_save_time;  // the shortest time in which the universe was saved
    int32_t best_ways;  // the longest ramp run of the game
    int32_t unused_183[2];
};
#pragma GCC diagnostic pop
static_assert(sizeof(PLAYER_STATE) == PLAYER_STATE_WORDS * 4);
static_assert(offsetof(PLAYER_STATE, in_game) == 0 * 4);
static_assert(offsetof(PLAYER_STATE, ball_number) == 5 * 4);
static_assert(offsetof(PLAYER_STATE, buy_ins) == 6 * 4);
static_assert(offsetof(PLAYER_STATE, score) == 7 * 4);
static_assert(offsetof(PLAYER_STATE, souvenirs) == 30 * 4);
static_assert(offsetof(PLAYER_STATE, ramp_ways) == 31 * 4);
static_assert(offsetof(PLAYER_STATE, extra_balls_pending) == 33 * 4);
static_assert(offsetof(PLAYER_STATE, score_carry) == 36 * 4);
static_assert(offsetof(PLAYER_STATE, replay_awarded) == 39 * 4);
static_assert(offsetof(PLAYER_STATE, bonus_multiplier) == 42 * 4);
static_assert(offsetof(PLAYER_STATE, time_zone) == 50 * 4);
static_assert(offsetof(PLAYER_STATE, video_mode_lit) == 133 * 4);
static_assert(offsetof(PLAYER_STATE, scanners) == 140 * 4);
static_assert(offsetof(PLAYER_STATE, balls_played) == 178 * 4);
static_assert(offsetof(PLAYER_STATE, play_seconds) == 179 * 4);
static_assert(offsetof(PLAYER_STATE, best_save_time) == 181 * 4);
static_assert(offsetof(PLAYER_STATE, best_ways) == 182 * 4);

extern PLAYER_STATE (&player_states)[PLAYERS];
