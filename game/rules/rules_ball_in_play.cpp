#include "game/rules/rules_ball_in_play.h"

#include "game/machine/machine_world.h"

int32_t& shot_timer = machine_world.rules.ball_in_play.shot_timer;
int32_t& left_orbit_shot = machine_world.rules.ball_in_play.left_orbit_shot;
int32_t& right_orbit_shot = machine_world.rules.ball_in_play.right_orbit_shot;
int32_t& spinner_shot = machine_world.rules.ball_in_play.spinner_shot;
int32_t& top_ramp_shot = machine_world.rules.ball_in_play.top_ramp_shot;
int32_t& left_orbit_window = machine_world.rules.ball_in_play.left_orbit_window;
int32_t& right_orbit_window = machine_world.rules.ball_in_play.right_orbit_window;
int32_t& spinner_window = machine_world.rules.ball_in_play.spinner_window;
int32_t& spinner_ramp_window = machine_world.rules.ball_in_play.spinner_ramp_window;
int32_t& left_orbit_award_window = machine_world.rules.ball_in_play.left_orbit_award_window;
int32_t& top_ramp_guard = machine_world.rules.ball_in_play.top_ramp_guard;
int32_t& left_ramp_lit = machine_world.rules.ball_in_play.left_ramp_lit;
int32_t& right_ramp_lit = machine_world.rules.ball_in_play.right_ramp_lit;
int32_t& left_ramp_window = machine_world.rules.ball_in_play.left_ramp_window;
int32_t& right_ramp_window = machine_world.rules.ball_in_play.right_ramp_window;
int32_t& ramp_run = machine_world.rules.ball_in_play.ramp_run;
int32_t& time_drive_display = machine_world.rules.ball_in_play.time_drive_display;
int32_t& combo_step = machine_world.rules.ball_in_play.combo_step;
int32_t& combo_timer = machine_world.rules.ball_in_play.combo_timer;
int32_t& reverse_combo_window = machine_world.rules.ball_in_play.reverse_combo_window;
int32_t& reverse_combo_timer = machine_world.rules.ball_in_play.reverse_combo_timer;
int32_t& orbit_run_timer = machine_world.rules.ball_in_play.orbit_run_timer;
int32_t& orbit_run_count = machine_world.rules.ball_in_play.orbit_run_count;
int32_t& random_shot = machine_world.rules.ball_in_play.random_shot;
int32_t& random_shot_level = machine_world.rules.ball_in_play.random_shot_level;
int32_t& diverter_hold = machine_world.rules.ball_in_play.diverter_hold;
int32_t& quickshot_diverted = machine_world.rules.ball_in_play.quickshot_diverted;
int32_t& drop_letters = machine_world.rules.ball_in_play.drop_letters;
int32_t& left_drops_reset = machine_world.rules.ball_in_play.left_drops_reset;
int32_t& right_drops_reset = machine_world.rules.ball_in_play.right_drops_reset;
int32_t& drops_timeout = machine_world.rules.ball_in_play.drops_timeout;
int32_t& ultra_jets_timer = machine_world.rules.ball_in_play.ultra_jets_timer;
int32_t& ultra_jets_count = machine_world.rules.ball_in_play.ultra_jets_count;
int32_t& jets_total = machine_world.rules.ball_in_play.jets_total;
int32_t& skill_shot_timer = machine_world.rules.ball_in_play.skill_shot_timer;
int32_t& skill_target = machine_world.rules.ball_in_play.skill_target;
int32_t& magnosave_cooldown = machine_world.rules.ball_in_play.magnosave_cooldown;
int32_t& magnosave_window = machine_world.rules.ball_in_play.magnosave_window;
int32_t& lucky_escape_timer = machine_world.rules.ball_in_play.lucky_escape_timer;
int32_t& victory_timer = machine_world.rules.ball_in_play.victory_timer;
int32_t& victory_flash_phase = machine_world.rules.ball_in_play.victory_flash_phase;
int32_t& ball_saves_used = machine_world.rules.ball_in_play.ball_saves_used;
int32_t& play_time_phase = machine_world.rules.ball_in_play.play_time_phase;
int32_t& lock_refuse_hold = machine_world.rules.ball_in_play.lock_refuse_hold;
int32_t& lock_refuse_timer = machine_world.rules.ball_in_play.lock_refuse_timer;
int32_t& extra_ball_quickshot_timer = machine_world.rules.ball_in_play.extra_ball_quickshot_timer;
int32_t& extra_ball_delay = machine_world.rules.ball_in_play.extra_ball_delay;
int32_t& ball_restart_timer = machine_world.rules.ball_in_play.ball_restart_timer;
int32_t& music_restart_timer = machine_world.rules.ball_in_play.music_restart_timer;
int32_t& quickshot_mania_ready = machine_world.rules.ball_in_play.quickshot_mania_ready;
int32_t& scoop_eject_delay = machine_world.rules.ball_in_play.scoop_eject_delay;
int32_t& zone_not_dawn = machine_world.rules.ball_in_play.zone_not_dawn;
int32_t& feature_mode_running = machine_world.rules.ball_in_play.feature_mode_running;
int32_t& exploring_enabled = machine_world.rules.ball_in_play.exploring_enabled;
int32_t& no_mode_running = machine_world.rules.ball_in_play.no_mode_running;
int32_t& orbit_awards_enabled = machine_world.rules.ball_in_play.orbit_awards_enabled;
int32_t& lock_lit = machine_world.rules.ball_in_play.lock_lit;
int32_t& time_travel_ready = machine_world.rules.ball_in_play.time_travel_ready;
int32_t& fragment_held = machine_world.rules.ball_in_play.fragment_held;
int32_t& time_warp_allowed = machine_world.rules.ball_in_play.time_warp_allowed;
int32_t& awards_allowed = machine_world.rules.ball_in_play.awards_allowed;
int32_t& drops_timeout_enabled = machine_world.rules.ball_in_play.drops_timeout_enabled;
int32_t& lock_one_at_a_time = machine_world.rules.ball_in_play.lock_one_at_a_time;
int32_t& time_drive_one_side = machine_world.rules.ball_in_play.time_drive_one_side;

void rules_cue_speech(int32_t effect, int32_t delay) {}
void rules_cue_sound669(int32_t effect, int32_t volume, int32_t delay) {}
void rules_cue_sound667(int32_t effect, int32_t volume, int32_t delay) {}
void rules_mode_flags_update() {}
void rules_freeze_play() {}
void rules_skill_shot_arm() {}
void rules_countdown_callouts(int32_t t) {}
void rules_set_drops_reset_left(int32_t t) {}
void rules_set_drops_reset_right(int32_t t) {}
void rules_direction_pan(int32_t d) {}
