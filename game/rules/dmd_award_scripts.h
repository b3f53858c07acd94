/*
 * Declares the award, mode and exploration display scripts, along with the shared status-line,
 * corner-count and award-name helpers that other scripts call. Each script reads its packed value
 * from the effect state and takes no arguments, except the helpers that get a row choice or a
 * number.
 */
#pragma once
// Display scripts: awards, modes and explorations.
#include <cstdint>

#include "game/rules/player_state.h"

void dmd_show_super_spinner();
void dmd_show_ultra_spinner();
void dmd_show_ultra_jets();
void dmd_show_award_name();
void dmd_show_award_name_mirrored();
void dmd_show_two_awards();
void dmd_show_scanner_ready();
void dmd_show_super_scanner_ready();
void dmd_show_super_jets_hits();
void dmd_show_bang();
void dmd_show_ultra_bang();
void dmd_show_bonus_multipliers();
void dmd_show_points_big(int32_t v);
void dmd_show_ramp_rampage();
void dmd_show_all_switches_10();
void dmd_show_quickshot();
void dmd_show_award_points();
void dmd_show_extra_ball_quickshot();
void dmd_show_quickshot_value();
void dmd_show_robot_war();
void dmd_show_anti_matter_plant();
void dmd_show_chariot_race();
void dmd_show_pyramid();
void dmd_show_channel_tunnel();
void dmd_show_dinosaur_stampede();
void dmd_show_mount_rushmore();
void dmd_show_volcano();
void dmd_show_global_domination();
void dmd_show_frenzy_title();
void dmd_show_corner_count(int32_t n);
// Writes at most TEXT_SHORT_CAPACITY bytes from destination, using that as the limit.
void text_award_name(char* destination, int32_t k);
// at_bottom nonzero draws on row 24, zero on row 1. All three helpers share this row choice.
void dmd_show_player_score_line(int32_t at_bottom);
void dmd_show_percent_line(int32_t at_bottom);
void dmd_show_explore_total(int32_t at_bottom);

// Shared small displays.
void dmd_show_number_fade_out();
void dmd_show_ordinal_line();
// The award name of k, cut at the limit; the end of the text.
char* text_award_name(char* destination, const char* limit, int32_t k);
