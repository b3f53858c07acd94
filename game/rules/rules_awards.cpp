#include "game/rules/rules_awards.h"

#include "game/machine/machine_world.h"

int32_t& award_type = machine_world.rules.awards.award_type;
int32_t& multiplier_target = machine_world.rules.awards.multiplier_target;
int32_t& small_points_timer = machine_world.rules.awards.small_points_timer;
int32_t& ball_saver_timer = machine_world.rules.awards.ball_saver_timer;

void rules_light_extra_ball() {}
void rules_extra_ball() {}
void rules_small_points_tick() {}
void rules_award(int32_t type) {}
void rules_award_dispatch() {}
int32_t rules_award_picture(int32_t type) { return 0; }
void rules_decoy_award() {}
void rules_super_scanner_collect() {}
void rules_ball_saver(int32_t n) {}
void rules_light_video_mode() {}
void rules_reverse_frenzy_start() {}
void rules_advance_quickshot() {}
void rules_advance_awards() {}
void rules_boost_multipliers(int32_t n) {}
void rules_light_magnosave() {}
void rules_super_jets() {}
void rules_paradox_award(int32_t d) {}
