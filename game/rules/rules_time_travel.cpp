#include "game/rules/rules_time_travel.h"

#include "game/machine/machine_world.h"

int32_t& selected_zone = machine_world.rules.time_travel.selected_zone;
int32_t& selection_awaiting_confirm = machine_world.rules.time_travel.selection_awaiting_confirm;
int32_t& travel_phase = machine_world.rules.time_travel.travel_phase;
int32_t& travel_clock = machine_world.rules.time_travel.travel_clock;
int32_t& rules_prompt_state = machine_world.rules.time_travel.rules_prompt_state;
int32_t& frenzy_balls = machine_world.rules.time_travel.frenzy_balls;
int32_t& frenzy_zone = machine_world.rules.time_travel.frenzy_zone;
int32_t& frenzy_zone_open = machine_world.rules.time_travel.frenzy_zone_open;
int32_t& frenzy_value = machine_world.rules.time_travel.frenzy_value;
int32_t& frenzy_total = machine_world.rules.time_travel.frenzy_total;
int32_t& frenzy_release_clock = machine_world.rules.time_travel.frenzy_release_clock;
int32_t& frenzy_centre_delay = machine_world.rules.time_travel.frenzy_centre_delay;
int32_t& frenzy_final_timer = machine_world.rules.time_travel.frenzy_final_timer;
int32_t& frenzy_shot_state = machine_world.rules.time_travel.frenzy_shot_state;
int32_t& frenzy_chase_clock = machine_world.rules.time_travel.frenzy_chase_clock;
int32_t& frenzy_chase_step = machine_world.rules.time_travel.frenzy_chase_step;
int32_t& frenzy_chase_direction = machine_world.rules.time_travel.frenzy_chase_direction;
int32_t& wizard_start_score = machine_world.rules.time_travel.wizard_start_score;
int32_t& wizard_extra_ball_given = machine_world.rules.time_travel.wizard_extra_ball_given;

void rules_time_travel_tick() {}
void rules_vorlaskin_frenzy_tick() {}
void rules_time_travel_start() {}
void rules_time_drive_by_ramps() {}
void rules_advance_time_drive() {}
void rules_enable_time_drive() {}
void rules_zone_selection_tick() {}
