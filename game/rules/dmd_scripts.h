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
void dmd_show_score_code(int32_t player);
void dmd_show_player_records(int32_t player);
void dmd_show_player_statistics(int32_t player);
void text_credits_status(char* destination);
void dmd_show_zone_map(int32_t flags, int32_t pulse);
void text_souvenir_name(char* destination, int32_t k);
void text_souvenir_plural(char* destination, int32_t k);
void dmd_show_game_kind(int32_t player);
void dmd_show_credits_page();
