#include "game/rules/rules_game_flow.h"

#include "game/machine/machine_world.h"
#include "game/rules/fast_rules.h"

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

PLAYER_STATE& player() { return player_states[current_player & 3]; }
int64_t score_total(const PLAYER_STATE&) { return 0; }

void rules_start_game() {
    flippers_enabled = 1;
    fast_rules.balls_wanted = 1;
    game_frenzies = 0;
}
void rules_add_player() {}
void rules_reset_players_and_locks() {}
void rules_reset_player(int32_t) {}
void rules_clear_tilt_flags() {}
void rules_disable_flippers() { flippers_enabled = 0; }
void rules_tick() {}
void rules_start_ball() {}
void rules_ball_served_tick() {}
void rules_launch_tick() {}
void rules_bonus_tick() {}
void rules_match_tick() {}
void rules_end_of_game_statistics() {}
int32_t rules_extra_ball_check() { return 0; }
void rules_add_points(int32_t) {}
void rules_add_millions(int32_t) {}
void rules_score_carry() {}
void rules_tilt_tick() {}
void rules_ball_search_tick() {}
void rules_status_tick() {}
int32_t rules_timer_tick(int32_t& t) { return t; }
int32_t rules_timer_crossed(int32_t t, int32_t k) { return t <= k && k < t + 2; }
int32_t rules_timer_reached(int32_t t, int32_t k) { return k <= t && t < k + 2; }
int32_t rules_skip_pressed() { return 0; }
void rules_play_music(int32_t) {}
void rules_music_for_play() {}
void rules_music_stop() {}
int32_t rules_lock1_has_ball() { return 0; }
int32_t rules_lock2_has_ball() { return 0; }
int32_t rules_lock3_has_ball() { return 0; }
int32_t rules_trough_ball_count() { return 0; }
int32_t rules_search_switch_count() { return 0; }
void rules_score_code_build(uint32_t record[4], int32_t) { record[0] = record[1] = record[2] = record[3] = 0; }
void rules_score_code_text(char* destination, const uint32_t[4]) { destination[0] = 0; }
