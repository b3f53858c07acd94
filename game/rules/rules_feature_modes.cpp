#include "game/rules/rules_feature_modes.h"

#include "game/machine/machine_world.h"

int32_t& reverse_frenzy_running = machine_world.rules.feature_modes.reverse_frenzy_running;
int32_t& midnight_ready = machine_world.rules.feature_modes.midnight_ready;
int32_t& midnight_running = machine_world.rules.feature_modes.midnight_running;
int32_t& midnight_count = machine_world.rules.feature_modes.midnight_count;
int32_t& quickshot_mania_reserve = machine_world.rules.feature_modes.quickshot_mania_reserve;
int32_t& quickshot_mania_timer = machine_world.rules.feature_modes.quickshot_mania_timer;
int32_t& quickshot_mania_left = machine_world.rules.feature_modes.quickshot_mania_left;
int32_t& quickshot_mania_right = machine_world.rules.feature_modes.quickshot_mania_right;
int32_t& quickshot_mania_left_lit = machine_world.rules.feature_modes.quickshot_mania_left_lit;
int32_t& quickshot_mania_right_lit = machine_world.rules.feature_modes.quickshot_mania_right_lit;
int32_t& quickshot_mania_total = machine_world.rules.feature_modes.quickshot_mania_total;
int32_t& super_spinner_timer = machine_world.rules.feature_modes.super_spinner_timer;
int32_t& super_spinner_total = machine_world.rules.feature_modes.super_spinner_total;
int32_t& super_spinner_value = machine_world.rules.feature_modes.super_spinner_value;
int32_t& ramp_rampage_timer = machine_world.rules.feature_modes.ramp_rampage_timer;
int32_t& ramp_rampage_total = machine_world.rules.feature_modes.ramp_rampage_total;
int32_t& ramp_rampage_ways = machine_world.rules.feature_modes.ramp_rampage_ways;
int32_t& ramp_rampage_left = machine_world.rules.feature_modes.ramp_rampage_left;
int32_t& ramp_rampage_right = machine_world.rules.feature_modes.ramp_rampage_right;
int32_t& ramp_rampage_value = machine_world.rules.feature_modes.ramp_rampage_value;
int32_t& ramp_rampage_decay = machine_world.rules.feature_modes.ramp_rampage_decay;
int32_t& ultra_spinner_timer = machine_world.rules.feature_modes.ultra_spinner_timer;
int32_t& ultra_spinner_count = machine_world.rules.feature_modes.ultra_spinner_count;

void rules_midnight_madness_tick() {}
void rules_reverse_frenzy_tick() {}
void rules_super_spinner_tick() {}
void rules_ramp_rampage_tick() {}
void rules_quickshot_mania_start() {}
void rules_super_spinner_start() {}
void rules_ultra_spinner_start() {}
void rules_ultra_jets_start() {}
void rules_midnight_madness_start() {}
void rules_ramp_rampage_start() {}
void rules_ramp_rampage_ways(int32_t n, int32_t value) {}
void rules_quickshot_mania_tick() {}
void rules_ultra_spinner_tick() {}
