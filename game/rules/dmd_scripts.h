#pragma once
// Display scripts: scores, status, selections and records.
#include <cstdint>

#include "game/rules/player_state.h"

void dmd_show_novice_selected();
void dmd_show_challenge_selected();
void dmd_show_tournament_selected();
void dmd_show_player_zone();
void dmd_show_replay();
void dmd_show_top_score();
void dmd_show_secret_skill_shot();
void dmd_show_initials();
void dmd_show_match(int32_t with_winners);
// A player who took no part sends the attract pages back to the notice page instead.
void dmd_show_score_code(int32_t player);
void dmd_show_player_records(int32_t player);
void dmd_show_player_statistics(int32_t player);
// The forms without a limit write at most TEXT_SHORT_CAPACITY bytes, terminator included.
void text_credits_status(char* destination);
void dmd_show_zone_map(int32_t flags, int32_t pulse);
void text_souvenir_name(char* destination, int32_t k);
void text_souvenir_plural(char* destination, int32_t k);
void dmd_show_game_kind(int32_t player);
// The credits page of the current effect value (2..10).
void dmd_show_credits_page();

constexpr int32_t TEXT_SHORT_CAPACITY = 32;

// Each returns the end of its text, cut at the limit.
char* text_credits_status(char* destination, const char* limit);
char* text_souvenir_name(char* destination, const char* limit, int32_t k);
char* text_souvenir_plural(char* destination, const char* limit, int32_t k);

void dmd_show_scores();
void dmd_show_status_report();
void dmd_show_time_zone_select();
void dmd_show_initials_entry();
void dmd_show_high_score_award();
void dmd_show_buy_in_offer();
void dmd_show_bonus();
void dmd_show_credits_roll();
// Two headings, each with a name under it.
void dmd_show_credits_page(const char* heading_1, const char* name_1, const char* heading_2, const char* name_2);
