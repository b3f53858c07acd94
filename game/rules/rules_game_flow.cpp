/*
 * Runs a game from its start back to attract. rules_tick moves rules_game_state through starting
 * and serving a ball, play, drain, bonus, and end of ball with extra balls and buy-ins, then on to
 * game end, high scores, match and game over. Player records and flow state live in machine_world
 * behind the references below. player() picks the record of current_player, which rules_tick
 * copies from player_up. Scores are kept in units of ten points with a carry count of whole carry
 * units; rules_score_carry normalises them and also awards the replay. The file further runs tilt,
 * ball search, the status report and the score code.
 */
#include "game/rules/rules_game_flow.h"

#include <algorithm>
#include <cstring>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/highscore.h"
#include "game/machine/lamp_shows.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/supervisor.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/dmd_text.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_playfield_shots.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

// player_states is a reference to the whole players array in machine_world, so player() and every
// loop below index the world record itself.
RULES_FLOW_STATE& rules_flow = machine_world.rules.flow;
PLAYER_STATE (&player_states)[PLAYERS] = machine_world.rules.flow.players;
int32_t& flippers_enabled = machine_world.rules.flow.flippers_enabled;
int32_t& tilted = machine_world.rules.flow.tilted;
int32_t& end_of_ball_silence = machine_world.rules.flow.end_of_ball_silence;
int32_t& rules_game_state = machine_world.rules.flow.rules_game_state;
int32_t& player_count = machine_world.rules.flow.player_count;
int32_t& player_up = machine_world.rules.flow.player_up;
int32_t& current_player = machine_world.rules.flow.current_player;
int32_t& ball_awaiting_launch = machine_world.rules.flow.ball_awaiting_launch;
int32_t& secret_skill_shot = machine_world.rules.flow.secret_skill_shot;
int32_t& launch_charge = machine_world.rules.flow.launch_charge;
int32_t& shoot_again = machine_world.rules.flow.shoot_again;
int32_t& tournament_game = machine_world.rules.flow.tournament_game;
int32_t& challenge_game = machine_world.rules.flow.challenge_game;
int32_t& novice_selection = machine_world.rules.flow.novice_selection;
int32_t& ball_hold_timer = machine_world.rules.flow.ball_hold_timer;
int32_t& game_frenzies = machine_world.rules.flow.game_frenzies;

namespace {

// Adjustments in force for this game.
enum : int32_t {
    ADJ_BALLS_PER_GAME = 1,
    ADJ_TILT_WARNINGS = 2,
    ADJ_REPLAY_AUTO_OFF = 5,
    ADJ_REPLAY_PERCENT = 6,
    ADJ_REPLAY_BASE = 7,
    ADJ_REPLAY_STEP = 8,
    ADJ_MATCH_PERCENT = 9,
    ADJ_TOURNAMENT = 12,
    ADJ_ALLOW_NOVICE = 13,
    ADJ_NOVICE_TIME = 14,
    ADJ_BONUS_FLIPS = 16,
    ADJ_INITIAL_TIMEZONE = 18,
    ADJ_BALL_SAVER_TIME = 23,
    ADJ_MAX_BUY_INS = 22,
    ADJ_NEXT_SUPER_SCAN = 34,
    ADJ_SCANNER_EXTRA_BALL = 35,
    ADJ_MULTIPLIER_EXTRA_BALL_AT = 36,
    ADJ_CONTINENT_EXTRA_BALL_AT = 37,
    ADJ_SUPER_JETS_EVERY = 38,
    ADJ_ENABLE_HIGH_SCORES = 41,
    ADJ_HIGH_SCORE_RESET = 48
};

enum : int32_t {
    // Audit slots passed to audit_add and audit_count_game. They are also indices into the
    // per-game increments that rules_end_of_game_statistics copies.
    AUD_GAMES_STARTED = 0,
    AUD_GAMES_PER_GAME = 1,
    AUD_REPLAY_AWARDS = 2,
    AUD_GAMES_STARTED_COPY = 3,
    AUD_REPLAY_AWARDS_COPY = 4,
    AUD_MATCH_AWARDS = 5,
    AUD_BALLS_PLAYED = 11,
    AUD_TILTS = 12,
    AUD_ONE_PLAYER_GAMES = 13,
    AUD_HIGH_SCORE_RESET_GAMES = 17,
    AUD_NOVICE_GAMES = 22,
    AUD_TOURNAMENT_GAMES = 23,
    AUD_CHALLENGE_GAMES = 24,
    AUD_SCORE_BANDS = 137,
    AUD_TIME_BANDS = 145
};

constexpr int32_t EFFECT_SCORES = 0;
constexpr int32_t EFFECT_DARK = 1;
constexpr int32_t EFFECT_REPLAY = 130;
constexpr int32_t EFFECT_SHOOT_AGAIN = 135;
constexpr int32_t EFFECT_NOVICE_CHOICE = 136;
constexpr int32_t EFFECT_NOVICE_SELECTED = 137;
// How long the novice page stays once novice play is chosen: long enough to read its three lines.
constexpr int32_t NOVICE_SELECTED_CS = 300;
constexpr int32_t EFFECT_PLAYER_ZONE = 140;
constexpr int32_t EFFECT_REPLAY_AT = 141;
constexpr int32_t EFFECT_TOP_SCORE = 142;
constexpr int32_t EFFECT_SECRET_SKILL_SHOT = 143;
constexpr int32_t EFFECT_TILT_WARNING = 147;
constexpr int32_t EFFECT_TILT = 148;
constexpr int32_t EFFECT_BONUS = 151;
constexpr int32_t EFFECT_BUY_IN = 152;
constexpr int32_t EFFECT_MATCH_SPIN = 156;
constexpr int32_t EFFECT_MATCH = 157;
constexpr int32_t EFFECT_STATUS = 109;

constexpr int32_t MUSIC_BONUS = 16;
constexpr int32_t MUSIC_GAME_OVER = 29;
constexpr int32_t SOUND_BONUS_COUNT = 621;
constexpr int32_t SPEECH_PLAYER_START = 428;
constexpr int32_t SPEECH_GAME_OVER = 418;
constexpr int32_t SPEECH_MATCH = 381;
constexpr int32_t SPEECH_REPLAY = 516;
constexpr int32_t SPEECH_LAST_WARNING = 391;

constexpr int32_t LAMP_SHOW_TILT = 2;
constexpr int32_t LAMP_SHOW_TILT_WARNING = 3;

// The end-of-ball timer starts at 1000 and falls by 2 a tick, and a skip of the buy-in offer is
// taken only once it is below 950, which is 25 ticks in. The ball search begins after 1500 of
// quiet. The replay level moves in 100,000 steps and is capped at 999,999,999.
constexpr int32_t END_OF_BALL_START = 1000;
constexpr int32_t BUY_IN_SKIP_BELOW = 950;
constexpr int32_t BALL_SEARCH_AFTER_CS = 1500;
constexpr int32_t NOVICE_ZONE_BY_RANDOM[4] = {5, 1, 3, 4};
constexpr int32_t REPLAY_LEVEL_MAX = 999999999;
constexpr int32_t REPLAY_LEVEL_STEP = 100000;

int32_t adjustment(int32_t n) { return game_data_state.adjust_snapshot[n]; }
// Returns 0 for n <= 0 instead of taking a remainder by zero.
int32_t random_below(int32_t n) { return n > 0 ? machine_rand() % n : 0; }
bool edge(int32_t sw) { return switch_edges[sw] != 0; }
bool closed(int32_t sw) { return switch_levels[sw] != 0; }
int32_t pressed() { return machine_buttons.pressed; }
int32_t held() { return machine_buttons.held; }
bool novice_game() { return novice_selection == 1; }

void speech(int32_t id) { sound_play(id, 0, 64, SOUND_GROUP_SPEECH); }

// The bonus counters are game totals; the ball's bonus is what they gained since its start.
int32_t bonus_continents(const PLAYER_STATE& p) { return p.continents_explored - rules_flow.bonus_base_continents; }
int32_t bonus_scanners(const PLAYER_STATE& p) { return p.scanners - rules_flow.bonus_base_scanners; }
int32_t bonus_ramp_ways(const PLAYER_STATE& p) { return p.ramp_ways - rules_flow.bonus_base_ramp_ways; }
int32_t bonus_souvenirs(const PLAYER_STATE& p) { return p.souvenirs - rules_flow.bonus_base_souvenirs; }

// Adds score units in 64 bits and writes the sum back in the record's form: below 10^9 units with
// no carry, otherwise a carry count c (in both halves of the carry word) and a low word of
// 10^9..1,999,999,999, so that the whole is (c - 1) x 10^9 + the low word. One add may carry many
// billions at once; the count saturates at its 16 bits.
void add_units(int64_t units) {
    if (tilted || end_of_ball_silence || units <= 0) return;
    PLAYER_STATE& p = player();
    constexpr int64_t max_count = 0xFFFF;
    // One unit is ten points. Nothing is added while tilted, during end-of-ball silence, or for
    // zero or negative units. Example with a carry unit of 10^9: a total of 2,500,000,000 gives
    // count 2 and a low word of 1,500,000,000. At the cap, the low word is 1,999,999,999 at count
    // 0xFFFF.
    const int64_t total = std::min(score_total(p) + units, (max_count - 1) * SCORE_CARRY_UNITS + 2 * SCORE_CARRY_UNITS - 1);
    if (p.score_carry == 0 && total < SCORE_CARRY_UNITS) {
        p.score = static_cast<int32_t>(total);
    } else {
        const int64_t count = std::min(total / SCORE_CARRY_UNITS, max_count);
        p.score = static_cast<int32_t>(static_cast<uint32_t>(total - (count - 1) * SCORE_CARRY_UNITS));
        p.score_carry = static_cast<int32_t>(count * SCORE_CARRY_STEP);
    }
    // rules_score_carry then checks the new score against the replay level.
    rules_score_carry();
}

// The page that follows the ball's start: where the player is, or what the last ball is for.
void queue_ball_page() {
    const PLAYER_STATE& p = player();
    // Last ball means ball_number has reached balls per game. On the last ball the page is either
    // the top-score page, valued 2 for tournament, 3 for challenge, 1 after a buy-in and 0
    // otherwise, or, before any replay, the replay level. On other balls it is player index + zone
    // x 256.
    const bool last_ball = p.ball_number >= adjustment(ADJ_BALLS_PER_GAME);
    if (!last_ball)
        dmd_effect_queue_value(EFFECT_PLAYER_ZONE, 200, current_player + p.time_zone * 256);
    else if (p.replay_awarded)
        dmd_effect_queue_value(EFFECT_TOP_SCORE, 200, tournament_game ? 2 : challenge_game ? 3 : p.buy_ins ? 1 : 0);
    else
        dmd_effect_queue_value(EFFECT_REPLAY_AT, 200, game_data.audits[AUDIT_REPLAY_LEVEL]);
}

void start_ball_effects() {
    // Does nothing while the novice choice is pending, so the choice page stays up;
    // rules_novice_choice queues the ball page itself once the choice is made.
    if (novice_selection == -1) return;
    // A shoot-again ball gets one of two speeches and its own page. Otherwise the scores show,
    // with a per-player speech in games of more than one player.
    if (shoot_again) {
        rules_cue_speech(random_below(2) ? 447 : 279, 24);
        dmd_effect_set(EFFECT_SHOOT_AGAIN, 350);
    } else {
        dmd_effect_set(EFFECT_SCORES, 50);
        if (player_count > 1) rules_cue_speech(432 + current_player, 24);
    }
    queue_ball_page();
}

// The skill-choice page shows until replaced, so the choice itself must replace it (also when it
// is still queued behind the game start's score display); a more important page showing meanwhile
// is left to run out.
bool skill_choice_showing() {
    const DMD_EFFECT_STATE& e = dmd_effect_state;
    return e.id == EFFECT_NOVICE_CHOICE || (e.id == EFFECT_SCORES && e.next_id == EFFECT_NOVICE_CHOICE);
}

void bonus_step_sound(int32_t step) {
    // Rate in 16.16 fixed point, with 0x10000 as normal speed. Steps 0..4 play at (step + 11) /
    // 16, from 11/16 up to 15/16. Steps from 5 on play at (step + 27) / 32, so step 5 plays at
    // normal speed and step 6 at 33/32.
    const int64_t rate =
        step < 5 ? int64_t{0x10000} * (step + 11) / 16 : int64_t{0x10000} * (step + 27) / 32;
    sound_play_rate(SOUND_BONUS_COUNT, 0, 64, SOUND_GROUP_RULES_C, static_cast<int32_t>(rate));
}

void end_of_ball_tick() {
    PLAYER_STATE& p = player();
    int32_t& timer = rules_flow.end_of_ball_timer;
    tilted = 0;
    // The first tick after the bonus, with the timer still at its start, settles the extra ball
    // once. A pending extra ball sends the same player back to a new ball. Otherwise
    // rules_extra_ball_check advances ball_number. The bonus state holds the timer at 1000, which
    // makes this test true only on that first tick.
    if (timer == END_OF_BALL_START) {
        rules_flow.previous_player = current_player;
        shoot_again = rules_extra_ball_check();
        if (shoot_again) {
            rules_game_state = GAME_STATE_START_BALL;
            return;
        }
    }
    timer = std::max(0, timer - 2);
    const bool special = tournament_game || challenge_game;
    if (rules_buy_in_available(p.ball_number, novice_game(), p.buy_ins, special) && timer > 0) {
        start_button_mode = START_BUTTON_BUY_IN;
        // The offer's music and speech start on the tick that takes the timer from 1000 to 998,
        // crossing 999.
        if (timer + 2 > 999 && timer <= 999) {
            if (music_current() != MUSIC_BONUS) music_play(MUSIC_BONUS);
            speech(random_below(2) ? 572 : 571);
        }
        // Buy-ins left is the smaller of the limit less those already taken and the credits. For
        // example, limit 3 with one taken and 5 credits gives 2, shown above the seconds left.
        const int32_t left = std::min(adjustment(ADJ_MAX_BUY_INS) - p.buy_ins, credits_available());
        dmd_effect_request_value(EFFECT_BUY_IN, 20, left * 256 + timer / 100);
        // Start, with Fire not held, buys the ball: one credit is used, shoot_again is set and the
        // state goes back to START_BALL.
        if ((pressed() & CABINET_START) && !(held() & CABINET_FIRE)) {
            p.buy_ins += 1;
            credits_use_one();
            shoot_again = 1;
            rules_game_state = GAME_STATE_START_BALL;
            timer = 1;
            return;
        }
        // A skip or Fire ends the offer, but only after its first 25 ticks.
        if (timer < BUY_IN_SKIP_BELOW && (rules_skip_pressed() || (pressed() & CABINET_FIRE))) timer = 0;
        if (timer > 0) return;
    }
    // The next player.
    player_up = (player_up + 1) % std::max(1, player_count);
    if (novice_game() && player_up == 0) {
        rules_game_state = GAME_STATE_GAME_END;
        return;
    }
    const PLAYER_STATE& last = player_states[std::max(0, player_count - 1)];
    rules_game_state = last.ball_number > adjustment(ADJ_BALLS_PER_GAME) ? GAME_STATE_GAME_END : GAME_STATE_START_BALL;
}

void delayed_sounds() {
    RULES_FLOW_STATE& f = rules_flow;
    // The player-start speech flagged by rules_add_player plays here, on the next call after the
    // player is added.
    if (f.start_speech_pending) {
        f.start_speech_pending = 0;
        speech(SPEECH_PLAYER_START);
    }
    // The silence flag is cleared while the cued sounds start and then restored, so its value for
    // the rest of the tick is unchanged. Each cue timer falls by 2, and its sound starts on the
    // call that brings it to 0 or below; a timer at 0 is idle.
    const int32_t silence = end_of_ball_silence;
    end_of_ball_silence = 0;
    if (f.speech_cue_timer > 0 && (f.speech_cue_timer -= 2) <= 0) speech(f.speech_cue);
    if (f.sound669_cue_timer > 0 && (f.sound669_cue_timer -= 2) <= 0)
        sound_play_group669(f.sound669_cue, f.sound669_cue_volume);
    if (f.sound667_cue_timer > 0 && (f.sound667_cue_timer -= 2) <= 0)
        sound_play_group667(f.sound667_cue, f.sound667_cue_volume);
    end_of_ball_silence = silence;
}

void ball_hold_update() {
    // While ball_hold_timer is nonzero, rules_timer_tick does not count down and the ball search
    // counts as busy. Later tests win on the same tick, so a jet hit leaves 80 even with a scoop
    // closed.
    if (closed(SWITCH_MIDDLE_SCOOP) || closed(SWITCH_TOP_SCOOP)) ball_hold_timer = 100;
    if (closed(SWITCH_PLUNGER_LANE) || edge(SWITCH_MIDDLE_RAMP_EXIT) || edge(SWITCH_MAGNO_LOCK)) ball_hold_timer = 400;
    if (edge(SWITCH_LEFT_JET_BUMPER) || edge(SWITCH_RIGHT_JET_BUMPER) || edge(SWITCH_BOTTOM_JET_BUMPER))
        ball_hold_timer = 80;
}

void replay_level_adjust() {
    // A nonzero auto-off adjustment leaves the replay level as it is.
    if (adjustment(ADJ_REPLAY_AUTO_OFF) != 0) return;
    int64_t level = static_cast<uint32_t>(game_data.audits[AUDIT_REPLAY_LEVEL]);
    const int64_t step = adjustment(ADJ_REPLAY_STEP);
    const int64_t percent = adjustment(ADJ_REPLAY_PERCENT);
    // Applied once per player. A replay winner raises the level by the step, or by half the level
    // when the step is negative. Any other player lowers it by step x percent x 2 / 100, or scales
    // it by (200 - percent) / 200. For example, step 5,000,000 and percent 10 lower it by
    // 1,000,000 for each player without a replay.
    for (int32_t i = 0; i < player_count; ++i) {
        if (player_states[i].replay_awarded)
            level += step >= 0 ? step : level / 2;
        else
            level = step >= 0 ? level - step * percent * 2 / 100 : (level / 200) * (200 - percent);
    }
    // Rounded down to a 100,000 step, then held between the base adjustment and 999,999,999 before
    // it is stored.
    level -= level % REPLAY_LEVEL_STEP;
    level = std::clamp<int64_t>(level, adjustment(ADJ_REPLAY_BASE), REPLAY_LEVEL_MAX);
    game_data.audits[AUDIT_REPLAY_LEVEL] = static_cast<int32_t>(level);
}

// The players' results for the high-score processing.
void highscore_hand_over() {
    // Every one of the PLAYERS records is handed over, with the count held at 1 or more. Each
    // total is split into the part below one carry unit and the number of whole carry units, the
    // latter capped at INT32_MAX.
    highscore_state.player_count = std::max(1, player_count);
    highscore_state.game_kind =
        tournament_game ? HIGHSCORE_GAME_TOURNAMENT : challenge_game ? HIGHSCORE_GAME_CHALLENGE : HIGHSCORE_GAME_NORMAL;
    for (int32_t i = 0; i < PLAYERS; ++i) {
        const PLAYER_STATE& p = player_states[i];
        HIGHSCORE_PLAYER_RESULT& r = highscore_state.players[i];
        const int64_t total = score_total(p);
        r.score = static_cast<int32_t>(total % SCORE_CARRY_UNITS);
        r.billions = static_cast<int32_t>(std::min<int64_t>(total / SCORE_CARRY_UNITS, INT32_MAX));
        r.best_time_cs = p.best_save_time;
        r.ramps = p.best_ways;
        r.bought_in = p.buy_ins != 0;
        r.processed = 0;
    }
    highscore_state.step = 0;
}

}  // namespace

// current_player is masked with 3, so the index stays in 0..3.
PLAYER_STATE& player() { return player_states[current_player & 3]; }

// The carry count is the low half of the carry word while both halves agree.
int64_t score_total(const PLAYER_STATE& p) {
    const uint32_t carry = static_cast<uint32_t>(p.score_carry);
    // If the two halves disagree, the carry counts as none and only the low word is used. For
    // example, both halves at 2 with a low word of 1,500,000,000 give one carry unit plus the low
    // word.
    const int64_t count = (carry & 0xFFFF) == (carry >> 16) ? (carry & 0xFFFF) : 0;
    const int64_t low = static_cast<uint32_t>(p.score);
    return count == 0 ? low : (count - 1) * SCORE_CARRY_UNITS + low;
}

void rules_start_game() {
    audit_add(0, 0);
    sound_stop_all();
    rules_flow.start_speech_pending = 0;
    // The three cues too: a sound cued late in the last game (a restart, an abandoned game) must not
    // play in this one.
    rules_flow.speech_cue_timer = 0;
    rules_flow.sound669_cue_timer = 0;
    rules_flow.sound667_cue_timer = 0;
    tilted = 0;
    end_of_ball_silence = 0;
    lampshow_stop();
    audit_clear_game_totals();
    // The adjustments are snapshotted before any adjustment() call below. A play on factory
    // settings replaces the snapshot with the locked factory values and marks the game as factory.
    adjust_snapshot();
    factory_game = adjust_are_factory() ? 1 : 0;
    if (play_factory_settings) {
        adjust_snapshot_factory_locked();
        factory_game = 1;
    }
    tournament_game = 0;
    challenge_game = 0;
    // A tournament is chosen when attract has a tournament ready without a challenge, or when the
    // tournament adjustment is 1. A challenge is chosen when only a challenge is ready. Each
    // queues its own page after the scores.
    if ((dmd_attract_state.attract_tournament_ready && !dmd_attract_state.attract_challenge_ready) ||
        adjustment(ADJ_TOURNAMENT) == 1) {
        dmd_effect_set(EFFECT_SCORES, 50);
        dmd_effect_queue(139, 200);
        tournament_game = 1;
    } else if (dmd_attract_state.attract_challenge_ready) {
        dmd_effect_set(EFFECT_SCORES, 50);
        dmd_effect_queue(138, 200);
        challenge_game = 1;
    }
    // The novice choice is offered only in an ordinary game with novice play allowed. The value -1
    // marks it as pending, and its page, queued with duration -1, stays until rules_novice_choice
    // replaces it.
    if (tournament_game || challenge_game || adjustment(ADJ_ALLOW_NOVICE) == 0) {
        novice_selection = 0;
    } else {
        dmd_effect_set(EFFECT_SCORES, 200);
        dmd_effect_queue(EFFECT_NOVICE_CHOICE, -1);
        novice_selection = -1;
    }
    // tournament_game must be set before the reset, because rules_reset_player copies player 0's
    // time zone to the others in a tournament. player_count is zeroed so that rules_add_player
    // makes the starting player number 0.
    player_count = 0;
    rules_reset_players_and_locks();
    rules_add_player();
    player_up = 0;
    current_player = 0;
    RULES_FLOW_STATE& f = rules_flow;
    f.ball_search_timer = f.ball_search_phase = f.ball_search_step = f.ball_search_rounds = 0;
    crystal_run_command = 0;
    arm_down_request = 0;
    ball_hold_timer = 0;
    game_frenzies = 0;
    fast_rules.balls_wanted = 0;
    ball_awaiting_launch = 1;
    fast_rules.launch_power = 256;
}

void rules_add_player() {
    // Refused once all PLAYERS are in. The new player is the record at the old player_count, and
    // the count rises last, after the audits, the start stamp and the pending start speech.
    if (player_count >= PLAYERS) return;
    dmd_overlay_timer = 0;
    audit_count_game(AUD_GAMES_STARTED, 1);
    game_data.stamps[STAMP_LAST_GAME_START] = game_data.stamps[STAMP_CURRENT_TIME];
    rules_flow.start_speech_pending = 1;
    fast_rules.player_added_timer = 200;
    // While the novice choice is pending, its page is shown again for the new player.
    if (novice_selection == -1) dmd_effect_set(EFFECT_NOVICE_CHOICE, -1);
    audit_count_game(AUD_GAMES_PER_GAME, 1);
    player_states[player_count].in_game = 1;
    player_count += 1;
}

void rules_reset_player(int32_t n) {
    if (n < 0 || n >= PLAYERS) return;
    PLAYER_STATE& p = player_states[n];
    // The record is rebuilt from its defaults, and then the non-zero starting values are set.
    p = PLAYER_STATE{};
    p.ball_number = 1;
    p.bonus_multiplier = 1;
    p.scanners = 1;
    p.jackpot_total = 100000000;
    p.lock_destination = 7;
    p.scan_state = 1;
    p.next_super_scan = adjustment(ADJ_NEXT_SUPER_SCAN);
    p.scanner_extra_ball_at = adjustment(ADJ_SCANNER_EXTRA_BALL);
    p.orbit_awards_lit = 1;
    p.quickshots_lit = 1;
    p.skill_shots = 4;
    p.best_ways = 1;
    p.best_save_time = 12000;
    // Atlantis (0) is lit only once the seven others are explored; a new player starts where a ball
    // from the dawn of time would, on the first continent of the cycle.
    p.lit_continent = CONTINENT_EUROPE;
    static constexpr int32_t random_zones[4] = {1, 3, 4, 5};
    // Adjustment 0 draws one of zones 1, 3, 4 and 5 at random; any other value is clamped to
    // 0..TIME_ZONES - 1. In a tournament every later player takes player 0's zone.
    const int32_t initial = adjustment(ADJ_INITIAL_TIMEZONE);
    p.time_zone = initial == 0 ? random_zones[random_below(4)] : std::clamp(initial, 0, TIME_ZONES - 1);
    if (tournament_game && n > 0) p.time_zone = player_states[0].time_zone;
}

void rules_reset_players_and_locks() {
    for (int32_t i = 0; i < PLAYERS; ++i) rules_reset_player(i);
    rules_game_state = GAME_STATE_START_BALL;
    shoot_again = 0;
    rules_flow.previous_player = 0;
    // Balls already in the locks at game start are recorded from their switches. The ball search
    // fires only the releases of locks whose ball is unrecorded, so these stay in place.
    fast_rules.lock_flags[0] = rules_lock1_has_ball();
    fast_rules.lock_flags[1] = rules_lock2_has_ball();
    fast_rules.lock_flags[2] = rules_lock3_has_ball();
    for (int32_t i = 0; i < TIME_ZONE_LOCKS; ++i) fast_rules.time_zone_flags[i] = closed(SWITCH_TIME_ZONE_LOCK_ALPHA + i);
}

void rules_clear_tilt_flags() {
    tilted = 0;
    end_of_ball_silence = 0;
    fast_rules.lock_flags[0] = 0;
    fast_rules.lock_flags[1] = 0;
}

void rules_disable_flippers() {
    flippers_enabled = 0;
    end_of_ball_silence = 0;
}

void rules_tick() {
    RULES_FLOW_STATE& f = rules_flow;
    // Only a started game has players to play for.
    if (player_count == 0) return;
    // The hold timer and the delayed sounds are updated in every game state.
    ball_hold_update();
    delayed_sounds();
    const PLAYER_STATE& last = player_states[std::max(0, player_count - 1)];
    // The Start button restarts once the last player has reached ball 2, does nothing with all
    // PLAYERS in, and otherwise adds a player. A press with Fire held does not add one.
    start_button_mode = last.ball_number >= 2 ? START_BUTTON_RESTART
                        : player_count >= PLAYERS ? START_BUTTON_NOTHING
                                                  : START_BUTTON_ADD_PLAYER;
    if (start_button_mode == START_BUTTON_ADD_PLAYER && (pressed() & CABINET_START) && !(held() & CABINET_FIRE))
        rules_add_player();
    // From here on, player() follows player_up for the rest of the tick.
    current_player = player_up;
    rules_midnight_watch();
    switch (rules_game_state) {
        case GAME_STATE_START_BALL:
            rules_start_ball();
            rules_game_state = GAME_STATE_BALL_SERVED;
            break;
        case GAME_STATE_BALL_SERVED:
            rules_ball_served_tick();
            break;
        case GAME_STATE_BALL_IN_PLAY:
            ball_in_play_tick();
            break;
        // One tick of end-of-ball setup: machine sounds and the lamp show stop, the bonus is
        // re-armed and the end-of-ball timer is set to its start. The flippers go off unless the
        // bonus-flips adjustment keeps them on, and a tilted ball skips the bonus.
        case GAME_STATE_DRAINED:
            sound_stop_machine_groups();
            end_of_ball_silence = 0;
            crystal_run_command = 0;
            f.end_of_ball_timer = END_OF_BALL_START;
            lampshow_stop();
            f.bonus_step = 0;
            f.bonus_entered = 0;
            if (adjustment(ADJ_BONUS_FLIPS) == 0) flippers_enabled = 0;
            rules_game_state = tilted ? GAME_STATE_END_OF_BALL : GAME_STATE_BONUS;
            break;
        case GAME_STATE_BONUS:
            rules_bonus_tick();
            // Holding the timer at its start through the bonus lets end_of_ball_tick recognise its
            // own first tick.
            f.end_of_ball_timer = END_OF_BALL_START;
            break;
        case GAME_STATE_END_OF_BALL:
            end_of_ball_tick();
            break;
        case GAME_STATE_GAME_END:
            flippers_enabled = 0;
            // Every finished game passes here, with or without the high-score processing, so the
            // match starts afresh in each.
            f.match_timer = 0;
            f.match_winners = 0;
            // Statistics come first, then the hand-over of results. High scores run only when
            // enabled; otherwise the match follows at once.
            rules_end_of_game_statistics();
            start_button_mode = START_BUTTON_GAME_ENDING;
            highscore_hand_over();
            rules_game_state = adjustment(ADJ_ENABLE_HIGH_SCORES) == 1 ? GAME_STATE_HIGH_SCORES : GAME_STATE_MATCH;
            break;
        case GAME_STATE_HIGH_SCORES:
            start_button_mode = START_BUTTON_GAME_ENDING;
            f.match_timer = 0;
            if (highscore_end_of_game_step() == 1) rules_game_state = GAME_STATE_MATCH;
            break;
        case GAME_STATE_MATCH:
            // A match percentage of 0 skips the match.
            if (adjustment(ADJ_MATCH_PERCENT) != 0) {
                flippers_enabled = 0;
                start_button_mode = START_BUTTON_START_GAME;
                rules_match_tick();
            } else {
                rules_game_state = GAME_STATE_OVER;
            }
            break;
        case GAME_STATE_OVER:
        default:
            flippers_enabled = 0;
            start_button_mode = START_BUTTON_START_GAME;
            machine_game_over_to_attract();
            music_play(MUSIC_GAME_OVER);
            speech(SPEECH_GAME_OVER);
            lampshow_stop();
            break;
    }
}

void rules_start_ball() {
    PLAYER_STATE& p = player();
    RULES_FLOW_STATE& f = rules_flow;
    tilted = 0;
    end_of_ball_silence = 0;
    f.speech_cue_timer = 0;
    // Zones 0 and 2 do not carry into a new ball: the player moves to zone 5, and the lit
    // continent is set to 7 and then advanced once.
    if (p.time_zone == 0 || p.time_zone == 2) {
        p.time_zone = 5;
        p.lit_continent = 7;
        rules_advance_lit_continent();
    }
    // magnosave_state steps down by one at each ball, from 3 to 2 and from 2 to 1.
    if (p.magnosave_state == 2) p.magnosave_state = 1;
    else if (p.magnosave_state == 3) p.magnosave_state = 2;
    // start_ball_effects reads shoot_again, which is cleared only at the end of this function,
    // after everything that depends on it.
    start_ball_effects();
    if (novice_game()) rules_spot_empty_continents();
    // The bonus bases: the ball's bonus counts only what these totals gain from here on.
    f.bonus_base_scanners = p.scanners;
    f.bonus_base_ramp_ways = p.ramp_ways;
    f.bonus_base_continents = p.continents_explored;
    f.bonus_base_souvenirs = p.souvenirs;
    // A shoot-again ball keeps its novice timer, while a fresh ball gets adjustment x 100 + 200.
    if (!shoot_again) f.novice_timer = adjustment(ADJ_NOVICE_TIME) * 100 + 200;
    ball_awaiting_launch = 1;
    secret_skill_shot = 0;
    launch_charge = 0;
    // Tournament balls get a fixed 200 ball saver. Others get adjustment x 100 + 200, so an
    // adjustment of 10 gives 1200.
    ball_saver_timer = tournament_game ? 200 : adjustment(ADJ_BALL_SAVER_TIME) * 100 + 200;
    skill_shot_timer = 550;
    flippers_enabled = 1;
    p.balls_played += 1;
    audit_count_game(AUD_BALLS_PLAYED, 1);
    f.tilt_warnings_left = adjustment(ADJ_TILT_WARNINGS);
    f.ball_search_timer = 0;
    f.ball_search_phase = 0;
    f.ball_search_rounds = 0;
    ball_saves_used = 0;
    play_time_phase = 0;
    top_ramp_guard = 0;
    fast_rules.balls_wanted = 1;
    shoot_again = 0;
    // The per-ball state of the scoops, awards and feature modes.
    rules_scoops_ball_start();
    rules_awards_ball_start();
    rules_feature_modes_ball_start();
    rules_music_for_play();
    rules_ball_in_play_start();
}

void rules_novice_choice(int32_t selection) {
    // Acts only while the choice is pending. The choice is recorded, but the page changes only if
    // the choice page is showing or queued behind the scores. Otherwise the page showing meanwhile
    // runs out and no ball page is queued.
    if (novice_selection != -1) return;
    const bool page_up = skill_choice_showing();
    novice_selection = selection;
    if (!page_up) return;
    if (selection == 1) {
        dmd_effect_set(EFFECT_NOVICE_SELECTED, NOVICE_SELECTED_CS);
    } else {
        dmd_effect_set(EFFECT_SCORES, 50);
    }
    queue_ball_page();
}

void rules_ball_served_tick() {
    rules_mode_flags_update();
    if (music_current() == 0) rules_music_for_play();
    // While the choice is pending, the left flipper picks novice play. Every player gets a random
    // zone from 5, 1, 3 and 4, zones 1, 3, 4 and 5 are enabled, and empty continents are spotted.
    // The right flipper or Fire picks normal play, with the menu sound panned toward the button
    // used.
    if (novice_selection == -1) {
        if (pressed() & CABINET_LEFT_FLIPPER) {
            static constexpr int32_t zones[4] = {5, 1, 3, 4};
            for (int32_t i = 0; i < player_count; ++i) player_states[i].time_zone = zones[random_below(4)];
            for (int32_t z : {1, 3, 4, 5})
                for (int32_t i = 0; i < player_count; ++i) player_states[i].zone_enabled[z] = 1;
            rules_novice_choice(1);
            rules_spot_empty_continents();
            sound_play(SOUND_MENU_SELECT, -127, 32, SOUND_GROUP_ANY);
            rules_music_for_play();
        } else if (pressed() & (CABINET_RIGHT_FLIPPER | CABINET_FIRE)) {
            rules_novice_choice(0);
            sound_play(SOUND_MENU_SELECT, (pressed() & CABINET_RIGHT_FLIPPER) ? 127 : 0, 32, SOUND_GROUP_ANY);
        }
    }
    rules_launch_tick();
    rules_status_tick();
    rules_lane_change();
    rules_drop_targets_tick();
    rules_lock_release_check();
    if (!secret_skill_shot) {
        // The lit continent cycles while the ball waits, so where the first top ramp leads is a
        // matter of when the ball is launched.
        if (machine_clock_cs % 10 == 0) rules_advance_lit_continent();
        const int32_t flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
        // A flipper press starts the secret charge at 2. It grows by 2 each tick both flippers are
        // held, and resets when they are not both held and none is pressed anew. At 50, about 24
        // ticks of holding, it arms the secret skill shot and cancels the ordinary one.
        if (launch_charge == 0 && (pressed() & flippers)) launch_charge = 2;
        if (ball_awaiting_launch && launch_charge) {
            if ((held() & flippers) == flippers) launch_charge += 2;
            else if ((held() & flippers) != flippers && !(pressed() & flippers)) launch_charge = 0;
        }
        if (launch_charge >= 50) {
            secret_skill_shot = 1;
            skill_shot_timer = 0;
            launch_charge = 0;
            speech(272);
            dmd_effect_request(EFFECT_SECRET_SKILL_SHOT, 400);
        }
    }
    // Any playfield switch closure while the ball is served is taken as the ball being away:
    // launch waiting ends and top_ramp_guard is set to -150.
    if (rules_search_switch_count() > 0 && rules_game_state == GAME_STATE_BALL_SERVED) {
        ball_awaiting_launch = 0;
        top_ramp_guard = -150;
    }
}

void rules_launch_tick() {
    // With more than one ball in play there is no launch to wait for.
    if (fast_rules.balls_in_play > 1) ball_awaiting_launch = 0;
    if (ball_awaiting_launch) {
        // After the secret skill shot, Fire charges the launch by 2 a tick, and releasing it
        // launches with power charge + 32, at most 256. For example, 30 ticks of holding give 60 +
        // 32 = 92. launch_charge is then set to 200.
        if (secret_skill_shot) {
            if (pressed() & CABINET_FIRE) dmd_effect_set(EFFECT_SCORES, 50);
            if (held() & CABINET_FIRE) launch_charge += 2;
            else if (launch_charge > 0) {
                ball_awaiting_launch = 0;
                rules_game_state = GAME_STATE_BALL_IN_PLAY;
                fast_rules.launch_power = std::min(launch_charge + 32, 256);
                dmd_effect_set(EFFECT_SCORES, 0);
                launch_charge = 200;
            }
        } else if ((pressed() & CABINET_FIRE) && closed(SWITCH_PLUNGER_LANE)) {
            ball_awaiting_launch = 0;
            rules_game_state = GAME_STATE_BALL_IN_PLAY;
            fast_rules.launch_power = 256;
        }
    } else if (rules_game_state == GAME_STATE_BALL_SERVED) {
        rules_game_state = GAME_STATE_BALL_IN_PLAY;
    }
}

namespace {
// The bonus display's value: the step, its count and the worth of one multiplier (in thousands),
// each held to its field so that a long game's counts cannot spill into the next.
int32_t bonus_display_value(int32_t step, int64_t count, int64_t unit) {
    // Example: step 2, count 3 and unit 175 give 2 | 3 << 8 | 175 << 16. A count of 300 shows as
    // 255.
    const uint32_t c = static_cast<uint32_t>(std::clamp<int64_t>(count, 0, 0xFF));
    const uint32_t u = static_cast<uint32_t>(std::clamp<int64_t>(unit, 0, 0xFFFF));
    return static_cast<int32_t>(static_cast<uint32_t>(step) | c << 8 | u << 16);
}
}  // namespace

void rules_bonus_tick() {
    RULES_FLOW_STATE& f = rules_flow;
    const PLAYER_STATE& p = player();
    // The first call of a bonus resets the counters, starts the bonus music outside zone 2 and
    // plays the first step's sound.
    if (!f.bonus_entered) {
        f.bonus_entered = 1;
        f.bonus_timer = 0;
        f.bonus_step = 0;
        f.bonus_count = 0;
        if (p.time_zone != 2) music_play(MUSIC_BONUS);
        bonus_step_sound(0);
    }
    f.bonus_timer += 2;
    const bool skip = rules_skip_pressed() || (pressed() & CABINET_FIRE);
    // A skip before the total jumps to step 6 with its timer at 100, so the last page waits 75
    // ticks. All sound stops, and the award still comes at step 7.
    if (skip && f.bonus_step < 6) {
        f.bonus_step = 6;
        f.bonus_timer = 100;
        sound_stop_all();
        music_stop();
        sound_play(SOUND_MENU_SELECT, 0, 32, SOUND_GROUP_ANY);
        return;
    }
    auto next = [&](int32_t step) {
        f.bonus_step = step;
        f.bonus_timer = 0;
        f.bonus_count = 0;
        bonus_step_sound(step);
    };
    // Counts for steps 1 to 4; step 0 has none. One multiplier is worth 25, 50, 100 and 250
    // thousand points for each scanner, ramp way, continent and souvenir gained this ball.
    const int32_t counts[5] = {0, bonus_scanners(p), bonus_ramp_ways(p), bonus_continents(p), bonus_souvenirs(p)};
    // What one multiplier is worth, in thousands: the display multiplies it out.
    const int64_t unit = int64_t{std::max(0, counts[1])} * 25 + int64_t{std::max(0, counts[2])} * 50 +
                         int64_t{std::max(0, counts[3])} * 100 + int64_t{std::max(0, counts[4])} * 250;
    switch (f.bonus_step) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            dmd_effect_request_value(EFFECT_BONUS, 10, bonus_display_value(f.bonus_step, counts[f.bonus_step], unit));
            // Step 0 shows for 75 ticks and steps 1 to 4 for 50 each.
            if (f.bonus_timer >= (f.bonus_step == 0 ? 150 : 100)) next(f.bonus_step + 1);
            break;
        case 5: {
            const int32_t c = f.bonus_count;
            dmd_effect_request_value(EFFECT_BONUS, 10, bonus_display_value(5, c, unit));
            // The multiplier counts up ever faster, the wait being (100 - c)^2 / 300 + 10: 43 at
            // count 0, 18 at 50, and 10 from 100 on. Once the count is past the multiplier, the
            // final page shows it.
            const int32_t interval = ((100 - std::min(c, 100)) * (100 - std::min(c, 100))) / 300 + 10;
            if (f.bonus_timer >= interval) {
                f.bonus_timer = 0;
                f.bonus_count += 1;
                if (f.bonus_count > p.bonus_multiplier) {
                    sound_play_rate(SOUND_BONUS_COUNT, 0, 64, SOUND_GROUP_RULES_C, 0x10000);
                    dmd_effect_request_value(EFFECT_BONUS, 300,
                                             bonus_display_value(6, std::max(1, p.bonus_multiplier), unit));
                    next(6);
                }
            }
            break;
        }
        case 6:
            // The total page stays for 125 ticks.
            if (f.bonus_timer >= 250) f.bonus_step = 7;
            break;
        default: {
            dmd_effect_set(EFFECT_DARK, 100);
            sound_stop_machine_groups();
            // 64 bits and saturated: a large multiplier times a long game's counts.
            const int64_t per = int64_t{std::max(0, bonus_scanners(p))} * 25 + int64_t{std::max(0, bonus_ramp_ways(p))} * 50 +
                                int64_t{std::max(0, bonus_continents(p))} * 100 +
                                int64_t{std::max(0, bonus_souvenirs(p))} * 250;
            const int64_t points = per * 1000 * std::max(1, p.bonus_multiplier);
            add_units(points / 10);
            f.bonus_entered = 0;
            rules_game_state = GAME_STATE_END_OF_BALL;
            break;
        }
    }
}

void rules_match_tick() {
    RULES_FLOW_STATE& f = rules_flow;
    const int32_t old = f.match_timer;
    f.match_timer += 2;
    // For the first 49 ticks a random digit is shown, changing every fifth tick.
    if (old < 98) {
        if (old % 10 == 0) dmd_effect_set_value(EFFECT_MATCH_SPIN, 300, random_below(10));
        return;
    }
    if (old == 98) {
        // Adjustment 9 is the match percentage; a stored value out of 1..100 is a corrupt file.
        const int32_t percent = std::clamp(adjustment(ADJ_MATCH_PERCENT), 1, 100);
        const bool win = random_below(1000 / percent) <= 9;
        auto digit_wins = [&](int32_t d) {
            for (int32_t i = 0; i < player_count; ++i)
                if (static_cast<uint32_t>(player_states[i].score) % 10 == static_cast<uint32_t>(d)) return true;
            return false;
        };
        int32_t digit = random_below(10);
        for (int32_t tries = 0; tries < 100 && digit_wins(digit) != win; ++tries) digit = random_below(10);
        // Every digit may win (or none): take what the draw gave.
        f.match_digit = digit;
        f.match_winners = 0;
        // Winners are found by the last digit of each player's low score word, and each gets one
        // credit.
        for (int32_t i = 0; i < player_count; ++i)
            if (static_cast<uint32_t>(player_states[i].score) % 10 == static_cast<uint32_t>(digit)) f.match_winners += 1;
        if (f.match_winners) {
            credits_add(f.match_winners);
            audit_add(AUD_MATCH_AWARDS, f.match_winners);
            speech(SPEECH_MATCH);
        }
        dmd_effect_set_value(EFFECT_MATCH, 1000, digit);
        return;
    }
    // The match page stays until the timer passes 300 plus 75 for each winner.
    if (old >= 100 && f.match_timer > 300 + 75 * f.match_winners) rules_game_state = GAME_STATE_OVER;
}

void rules_end_of_game_statistics() {
    static constexpr int64_t score_bands[7] = {10000000, 20000000, 50000000, 100000000, 200000000, 500000000, 1000000000};
    static constexpr int32_t time_bands[9] = {60, 120, 180, 240, 300, 600, 900, 1200, 1800};
    // Each total in units falls in a band given by the number of thresholds it reaches, 0..7. For
    // example, 60,000,000 reaches three and adds to audit 137 + 3. Play seconds are banded the
    // same way, 0..9.
    for (int32_t i = 0; i < player_count; ++i) {
        PLAYER_STATE& p = player_states[i];
        p.factory_flag = factory_game;
        p.novice_flag = novice_game();
        p.tournament_flag = tournament_game;
        p.challenge_flag = challenge_game;
        const int64_t total = score_total(p);
        int32_t band = 0;
        while (band < 7 && total >= score_bands[band]) ++band;
        audit_add(AUD_SCORE_BANDS + band, 1);
        int32_t t = 0;
        while (t < 9 && p.play_seconds >= time_bands[t]) ++t;
        audit_add(AUD_TIME_BANDS + t, 1);
    }
    int32_t* per_game = game_data_state.audit_game_increments;
    // Special-game audits copy this game's player count into their per-game increments before the
    // totals are added.
    if (novice_game()) per_game[AUD_NOVICE_GAMES] = per_game[AUD_GAMES_PER_GAME];
    if (tournament_game) per_game[AUD_TOURNAMENT_GAMES] = per_game[AUD_GAMES_PER_GAME];
    if (challenge_game) per_game[AUD_CHALLENGE_GAMES] = per_game[AUD_GAMES_PER_GAME];
    // The high-score reset counts plays as "GAMES COMPLETED" does: one for each player who joined,
    // so a four-player game brings the reset four games nearer.
    if (adjustment(ADJ_HIGH_SCORE_RESET) != 0) per_game[AUD_HIGH_SCORE_RESET_GAMES] = per_game[AUD_GAMES_PER_GAME];
    // One game in the audit of its player count, "ONE PLAYER GAMES" to "FOUR PLAYER GAMES".
    audit_add(AUD_ONE_PLAYER_GAMES + std::clamp(player_count, 1, PLAYERS) - 1, 1);
    per_game[AUD_GAMES_STARTED_COPY] = per_game[AUD_GAMES_PER_GAME];
    per_game[AUD_REPLAY_AWARDS_COPY] = per_game[AUD_REPLAY_AWARDS];
    audit_add_game_totals();
    // HIGH-SCORE RESET EVERY n GAMES: the first game that brings the count to n or past it resets
    // the tables (the grand champion stays) before its own scores are entered; a game of several
    // players may step over n.
    const int32_t reset_every = adjustment(ADJ_HIGH_SCORE_RESET);
    if (reset_every > 0 && game_data.audits[AUD_HIGH_SCORE_RESET_GAMES] >= reset_every) {
        highscore_reset_tables();
        game_data.audits[AUD_HIGH_SCORE_RESET_GAMES] = 0;
    }
    replay_level_adjust();
}

int32_t rules_extra_ball_check() {
    PLAYER_STATE& p = player();
    // A pending extra ball is used up and the shoot-again lamp flashed, without advancing
    // ball_number. Otherwise the player moves on to the next ball.
    if (p.extra_balls_pending > 0) {
        lamp_event_add(LAMP_SHOOT_AGAIN, 100);
        p.extra_balls_pending -= 1;
        return 1;
    }
    p.ball_number += 1;
    return 0;
}

void rules_add_points(int32_t points) {
    // Points become units of ten and the remainder is dropped, so 15 points add 1 unit. In
    // rules_add_millions, a million is 100,000 units.
    if (points > 0) add_units(points / 10);
}

void rules_add_millions(int32_t n) {
    if (n > 0) add_units(int64_t{n} * 100000);
}

void rules_score_carry() {
    PLAYER_STATE& p = player();
    uint32_t score = static_cast<uint32_t>(p.score);
    // With a carry, a low word past 1,999,999,999 is brought back into 10^9..1,999,999,999 and the
    // count is raised by one. Without a carry, a low word past 999,999,999 starts the count at 1
    // and leaves the word unchanged, since count 1 adds no carry units.
    if (p.score_carry != 0 && score > 1999999999u) {
        score = score % 1000000000u + 1000000000u;
        p.score_carry += SCORE_CARRY_STEP;
    } else if (p.score_carry == 0 && score > 999999999u) {
        p.score_carry = SCORE_CARRY_STEP;
    }
    p.score = static_cast<int32_t>(score);
    // One replay per player per game, given when the low word passes the replay level. It brings
    // the stamp, a credit, the audit, flashers and speech.
    if (!p.replay_awarded && score > static_cast<uint32_t>(game_data.audits[AUDIT_REPLAY_LEVEL])) {
        game_data.stamps[STAMP_LAST_REPLAY] = game_data.stamps[STAMP_CURRENT_TIME];
        p.replay_awarded = 1;
        dmd_effect_request(EFFECT_REPLAY, 200);
        credits_add(1);
        audit_count_game(AUD_REPLAY_AWARDS, 1);
        flasher_sequence_start(1);
        speech(SPEECH_REPLAY);
    }
}

void rules_tilt_tick() {
    RULES_FLOW_STATE& f = rules_flow;
    // Once tilted, the tilt page and lamp show are renewed on every call.
    if (tilted) {
        dmd_effect_request(EFFECT_TILT, -1);
        lampshow_start(LAMP_SHOW_TILT, 10000, 0);
        return;
    }
    // A warnings adjustment of 11 turns tilt off. The plumb bob is ignored during video mode or
    // while a selection awaits confirmation.
    if (adjustment(ADJ_TILT_WARNINGS) == 11 || !edge(SWITCH_PLUMB_BOB) || f.tilt_warnings_left < 0 ||
        video_mode_active || selection_awaiting_confirm)
        return;
    // Each swing uses a warning. With 2 warnings, the first swing leaves 1 and the second leaves 0
    // with the last-warning speech. The third tilts the ball, stopping the flippers, ball saver,
    // skill shot and sounds.
    f.tilt_warnings_left -= 1;
    if (f.tilt_warnings_left == 0) speech(SPEECH_LAST_WARNING);
    if (f.tilt_warnings_left < 0) {
        music_stop();
        sound_stop_machine_groups();
        speech(random_below(2) ? 533 : 532);
        audit_count_game(AUD_TILTS, 1);
        crystal_run_command = 0;
        ball_awaiting_launch = 0;
        tilted = 1;
        dmd_effect_set(EFFECT_TILT, -1);
        lampshow_start(LAMP_SHOW_TILT, 10000, 0);
        ball_saver_timer = 0;
        skill_shot_timer = 0;
        flippers_enabled = 0;
    } else {
        dmd_effect_request_value(EFFECT_TILT_WARNING, 100, f.tilt_warnings_left);
        lampshow_start(LAMP_SHOW_TILT_WARNING, 0, 0);
    }
}

void rules_ball_search_tick() {
    RULES_FLOW_STATE& f = rules_flow;
    f.ball_search_timer += 2;
    fast_rules.ball_search_upper_flipper = 0;
    // Any switch activity, a ball in a scoop or a nonzero hold timer restarts the quiet count. A
    // busy spell during phase 3 also stops the crystal run.
    const bool busy = rules_search_switch_count() > 0 || closed(SWITCH_MIDDLE_SCOOP) || scoop_eject_delay ||
                      fast_rules.top_scoop_held || selection_awaiting_confirm || ball_hold_timer || f.status_hold > 300;
    if (busy) {
        if (f.ball_search_phase == 3) crystal_run_command = 0;
        f.ball_search_phase = 0;
        f.ball_search_timer = 0;
        return;
    }
    if (f.ball_search_phase == 0) {
        if (f.ball_search_timer <= BALL_SEARCH_AFTER_CS) return;
        f.ball_search_phase = 1;
        f.ball_search_step = 0;
        f.ball_search_rounds = 0;
    }
    // Phase lengths are in step units. Phase 1 pulses the upper flipper for 24 of every 50. Phase
    // 2 fires one of the eleven coils every 26, and at 286, after the last coil, the releases of
    // locks holding an unrecorded ball. Phase 3 runs the crystal, phase 4 starts the magnet-lock
    // sequence, and phase 5 waits.
    static constexpr int32_t phase_cs[6] = {0, 150, 312, 284, 100, 500};
    static constexpr int32_t coils[11] = {COIL_HIGH_DIVERTER,    COIL_LOW_DIVERTER,     COIL_MIDDLE_RAMP_DOWN,
                                          COIL_LEFT_JET_BUMPER,  COIL_RIGHT_JET_BUMPER, COIL_BOTTOM_JET_BUMPER,
                                          COIL_LEFT_SLINGSHOT,   COIL_RIGHT_SLINGSHOT,  COIL_LEFT_DROPS_UP,
                                          COIL_RIGHT_DROPS_UP,   COIL_MIDDLE_SCOOP_RETRACT};
    const int32_t step = f.ball_search_step;
    switch (f.ball_search_phase) {
        case 1:
            if (step % 50 < 24) fast_rules.ball_search_upper_flipper = 1;
            break;
        case 2:
            if (step % 26 == 0 && step / 26 < 11) coil_fire(coils[step / 26], 50, 390);
            if (step == 286) {
                for (int32_t i = 0; i < TIME_ZONE_LOCKS; ++i)
                    if (closed(SWITCH_TIME_ZONE_LOCK_ALPHA + i) && !fast_rules.time_zone_flags[i])
                        coil_fire(COIL_LOCK_RELEASE_ALPHA + i, 50, 390);
                if (rules_lock1_has_ball() && !fast_rules.lock_flags[0]) coil_fire(COIL_LOCK_RELEASE_1, 50, 390);
            }
            break;
        case 3:
            crystal_run_command = 128;
            break;
        case 4:
            crystal_run_command = 0;
            if (step == 0) fast_rules.magnet_lock_sequence = 1;
            break;
        default:
            break;
    }
    f.ball_search_step += 2;
    if (f.ball_search_phase >= 1 && f.ball_search_phase <= 5 && f.ball_search_step >= phase_cs[f.ball_search_phase]) {
        f.ball_search_step = 0;
        f.ball_search_phase += 1;
        if (f.ball_search_phase > 5) {
            f.ball_search_phase = 1;
            // The phases repeat from 1, and a tilted game drains all balls after its second full
            // round.
            if (tilted && ++f.ball_search_rounds >= 2) ball_drain_all();
        }
    }
}

namespace {
constexpr int32_t STATUS_SOUVENIR_PAGE = 15;
constexpr int32_t SOUVENIR_KINDS = 20;

// The next collected souvenir from `from` on, or SOUVENIR_KINDS when there is none.
int32_t next_souvenir(const PLAYER_STATE& p, int32_t from) {
    while (from < SOUVENIR_KINDS && p.souvenir_counts[from] <= 0) ++from;
    return from;
}

// The report page's value: the page in the low byte, then three bytes read from the player record.
int32_t status_report_value(int32_t page, int32_t first_souvenir) {
    const PLAYER_STATE& p = player();
    // Each byte is clamped to 0..255. Page 3 instead puts the jackpot in millions into 24 bits.
    const auto byte = [](int64_t v) { return static_cast<uint32_t>(std::clamp<int64_t>(v, 0, 255)); };
    const auto pack = [&](int64_t n, int64_t m, int64_t k) {
        return static_cast<int32_t>(static_cast<uint32_t>(page) | byte(n) << 8 | byte(m) << 16 | byte(k) << 24);
    };
    switch (page) {
        case 1: return pack(current_player, 0, 0);
        case 2: return pack(p.time_zone, 0, 0);
        case 3: {
            const uint32_t millions = static_cast<uint32_t>(std::clamp(p.jackpot_total / 1000000, 0, 0xFFFFFF));
            return static_cast<int32_t>(static_cast<uint32_t>(page) | millions << 8);
        }
        case 4: return pack(p.extra_balls_pending, p.extra_balls_lit, 0);
        case 5: {
            const int32_t extra_at = adjustment(ADJ_MULTIPLIER_EXTRA_BALL_AT);
            // The third byte is the multiplier that earns the extra ball, or 0 once that ball is
            // given or the multiplier is reached.
            return pack(p.bonus_multiplier, p.hold_multiplier,
                        p.multiplier_extra_ball_given || p.bonus_multiplier >= extra_at ? 0 : extra_at);
        }
        case 6: return pack(p.scanners, p.scanner_extra_ball_at, p.next_super_scan);
        case 7: return pack(p.continents_explored, adjustment(ADJ_CONTINENT_EXTRA_BALL_AT), 0);
        case 8:
            // The third byte is the jet hits left until SUPER JETS.
            return pack(p.super_jets_level, p.hold_jets, adjustment(ADJ_SUPER_JETS_EVERY) - p.jets_toward_super);
        case 9: {
            int32_t pieces = 0;
            for (int32_t enabled : p.zone_enabled) pieces += enabled != 0 ? 1 : 0;
            return pack(pieces, 0, 0);
        }
        case 10: return pack(rules_flow.tilt_warnings_left, 0, 0);
        case 11:
        case 12:
        case 13:
        case 14: {
            // The maps of the PREHISTORIC AGE, ANCIENT ROME, THE PRESENT and THE DISTANT FUTURE.
            static constexpr int32_t zones[4] = {4, 3, 5, 1};
            const int32_t zone = zones[page - 11];
            return pack(rules_explored_mask(zone), p.time_zone == zone ? 1 : 0, 0);
        }
        case STATUS_SOUVENIR_PAGE: {
            // Up to three kinds, each as its number shifted left 3 over its count (1..7).
            uint32_t shown[3] = {0, 0, 0};
            int32_t s = next_souvenir(p, first_souvenir);
            for (uint32_t& entry : shown) {
                if (s >= SOUVENIR_KINDS) break;
                // Example: kind 4 with 2 collected packs as 4 << 3 | 2 = 34. Counts above 7 show
                // as 7.
                entry = static_cast<uint32_t>(s) << 3 | static_cast<uint32_t>(std::min(p.souvenir_counts[s], 7));
                s = next_souvenir(p, s + 1);
            }
            return pack(shown[0], shown[1], shown[2]);
        }
        default: return page;
    }
}
}  // namespace

void rules_status_tick() {
    RULES_FLOW_STATE& f = rules_flow;
    const int32_t flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    // Any flipper held, with no ball in a scoop and no video mode, builds the hold; releasing both
    // flippers clears the report.
    if (!(held() & flippers) || closed(SWITCH_MIDDLE_SCOOP) || closed(SWITCH_TOP_SCOOP) || video_mode_active) {
        f.status_hold = 0;
        f.status_page = 0;
        f.status_item = 0;
        return;
    }
    f.status_hold += 2;
    // The report begins after 150 ticks of holding.
    if (f.status_hold <= 300) return;
    f.status_timer += 2;
    // Pages change every 150 ticks or on a flipper press and cycle through 1..16. The souvenir
    // page moves past the three kinds it showed, and moves on to page 16 once no further kind is
    // left.
    if (f.status_page == 0 || f.status_timer >= 300 || (pressed() & flippers)) {
        // The souvenir page repeats, three kinds at a time, until every collected kind was shown.
        const PLAYER_STATE& p = player();
        if (f.status_page == STATUS_SOUVENIR_PAGE) {
            int32_t after = f.status_item;
            for (int32_t i = 0; i < 3; ++i) after = next_souvenir(p, after) + 1;
            f.status_item = after;
        } else {
            f.status_item = 0;
        }
        if (f.status_page != STATUS_SOUVENIR_PAGE || next_souvenir(p, f.status_item) >= SOUVENIR_KINDS) {
            f.status_page = f.status_page % 16 + 1;
            f.status_item = 0;
        }
        f.status_timer = 0;
        dmd_effect_set_value(EFFECT_STATUS, 300, status_report_value(f.status_page, f.status_item));
    }
}

int32_t rules_timer_tick(int32_t& t) {
    // Mode clocks pause while ball_hold_timer is nonzero.
    if (ball_hold_timer == 0) t = std::max(0, t - 2);
    return t;
}
// crossed is true on the one tick a countdown by 2 passes k; for k 500 it holds for t 499 or 500.
// reached is the same test for a count going upward.
int32_t rules_timer_crossed(int32_t t, int32_t k) { return t <= k && k < t + 2; }
int32_t rules_timer_reached(int32_t t, int32_t k) { return k <= t && t < k + 2; }

int32_t rules_skip_pressed() {
    const int32_t flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    // True for both flippers held with a new press of either, or for a Fire press.
    return (((held() & flippers) == flippers) && (pressed() & flippers)) || (pressed() & CABINET_FIRE) ? 1 : 0;
}

void rules_play_music(int32_t track) {
    if (player().time_zone != 2) music_play(track);
}
void rules_music_for_play() {
    static constexpr int32_t zone_tracks[TIME_ZONES] = {1, 2, 3, 4, 5, 6};
    exploration_state.music_stop_timer = 0;
    // The zone index is clamped before its track is picked.
    rules_play_music(zone_tracks[std::clamp(player().time_zone, 0, TIME_ZONES - 1)]);
}
void rules_music_stop() {
    if (player().time_zone != 2) music_stop();
}

// A lock counts as holding a ball only while its switch is closed and its release coil is not
// active.
int32_t rules_lock1_has_ball() { return closed(SWITCH_LOCK_1) && !coil_is_active(COIL_LOCK_RELEASE_1) ? 1 : 0; }
int32_t rules_lock2_has_ball() { return closed(SWITCH_LOCK_2) && !coil_is_active(COIL_LOCK_RELEASE_2) ? 1 : 0; }
int32_t rules_lock3_has_ball() { return closed(SWITCH_LOCK_3) && !coil_is_active(COIL_LOCK_RELEASE_3) ? 1 : 0; }

int32_t rules_trough_ball_count() {
    int32_t n = 0;
    for (int32_t s = BALL_TROUGH_1; s <= BALL_TROUGH_10; ++s) n += ball_state_counts[s];
    return n;
}

int32_t rules_search_switch_count() {
    int32_t n = 0;
    // Counts this tick's edges on switches 1..45; the code above uses this count as its sign of
    // playfield activity.
    for (int32_t sw = 1; sw <= 45; ++sw) n += switch_edges[sw] ? 1 : 0;
    return n;
}

namespace {
// Public constants of the score code's obfuscation: it guards against typing errors only.
constexpr uint32_t SCORE_CODE_MASKS[4] = {0x5A3C96E1u, 0x1F2E3D4Cu, 0x6B7A8998u, 0x0F1E2D3Cu};
// Bit 12 of the fourth word, just above the 12-bit field of explorations and universes.
constexpr uint32_t SCORE_CODE_MARKER = 1u << 12;
}  // namespace

void rules_score_code_build(uint32_t record[4], int32_t n) {
    const PLAYER_STATE& p = player_states[std::clamp(n, 0, PLAYERS - 1)];
    uint32_t kind = p.novice_flag ? 3 : p.challenge_flag ? 2 : p.tournament_flag ? 1 : 0;
    if (p.factory_flag) kind += 4;
    if (p.buy_ins) kind += 8;
    const uint32_t carry = static_cast<uint32_t>(p.score_carry);
    const uint32_t count = (carry & 0xFFFF) == (carry >> 16) ? (carry & 0xFFFF) : 0xFFFF;
    // The first word holds the kind in 4 bits (novice 3, challenge 2, tournament 1, otherwise 0,
    // plus 4 for factory and 8 for a buy-in), then balls played less 2 in 4 bits, best ways in 8
    // bits and best save time in 16 bits.
    const uint32_t balls = static_cast<uint32_t>(std::clamp(p.balls_played - 2, 0, 15));
    const uint32_t b = static_cast<uint32_t>(std::clamp(p.best_ways, 0, 255));
    const uint32_t c = static_cast<uint32_t>(std::clamp(p.best_save_time, 0, 0xFFFF));
    const uint32_t w1 = (kind + 16 * balls) | ((b + 256 * c) << 8);
    const uint32_t w2 = static_cast<uint32_t>(p.score);
    // The third word holds the carry count, or 0xFFFF when its halves disagree, below the play
    // seconds.
    const uint32_t w3 = count | (static_cast<uint32_t>(std::clamp(p.play_seconds, 0, 0xFFFF)) << 16);
    const uint32_t field = static_cast<uint32_t>(std::clamp(p.explorations_completed, 0, 255)) +
                           256 * static_cast<uint32_t>(std::clamp(p.universes_saved, 0, 15));
    const uint32_t x = w1 ^ w3 ^ w2;
    // A 16-bit check folds together the first three words and the field, and each word is then
    // XORed with its mask.
    const uint32_t check = ((x & 0xFFFF) ^ (x >> 16) ^ field) & 0xFFFF;
    const uint32_t w4 = field | SCORE_CODE_MARKER | (check << 16);
    record[0] = w1 ^ SCORE_CODE_MASKS[0];
    record[1] = w2 ^ SCORE_CODE_MASKS[1];
    record[2] = w3 ^ SCORE_CODE_MASKS[2];
    record[3] = w4 ^ SCORE_CODE_MASKS[3];
}

void rules_score_code_record(SCORE_CODE_RECORD& record, int32_t n, bool eligible) {
    const PLAYER_STATE& p = player_states[std::clamp(n, 0, PLAYERS - 1)];
    rules_score_code_build(record.words, n);
    record.kind = p.novice_flag ? 3 : p.challenge_flag ? 2 : p.tournament_flag ? 1 : 0;
    // The plain score is in points, that is units x 10.
    record.score = static_cast<uint64_t>(std::max<int64_t>(score_total(p), 0)) * 10u;
    record.ramp_count = std::clamp(p.best_ways, 0, 255);
    record.master_of_time = std::clamp(p.best_save_time, 0, 0xFFFF);
    record.buy_in = p.buy_ins != 0 ? 1 : 0;
    record.eligible = eligible ? 1 : 0;
}

void rules_score_code_text(char* destination, const char* limit, const SCORE_CODE_RECORD& record) {
    rules_score_code_text(destination, limit, record.words);
}

void rules_score_code_text(char* destination, const char* limit, const uint32_t record[4]) {
    // A terminator is written first, so the text is empty if nothing follows. The first word is
    // rendered with flag 0 and the others with 1.
    if (destination >= limit) return;
    *destination = 0;
    for (int32_t i = 0; i < 4; ++i)
        destination = text_score_code(destination, limit, static_cast<int32_t>(record[i]), i > 0 ? 1 : 0);
}
