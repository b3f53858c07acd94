#include "game/rules/rules_locks.h"

#include "game/machine/machine_world.h"

int32_t& lock_light_progress = machine_world.rules.locks.lock_light_progress;
int32_t& lock_light_hold = machine_world.rules.locks.lock_light_hold;
int32_t& lock_pending = machine_world.rules.locks.lock_pending;
int32_t& lock_settle_timer = machine_world.rules.locks.lock_settle_timer;
int32_t& lock_check = machine_world.rules.locks.lock_check;
int32_t& middle_ramp_hold = machine_world.rules.locks.middle_ramp_hold;
int32_t& lock_lit_before = machine_world.rules.locks.lock_lit_before;
int32_t& frenzy_running = machine_world.rules.locks.frenzy_running;
int32_t& frenzy_clock = machine_world.rules.locks.frenzy_clock;
int32_t& frenzy_end_timer = machine_world.rules.locks.frenzy_end_timer;
int32_t& jackpot_value = machine_world.rules.locks.jackpot_value;
int32_t& left_ramp_jackpot = machine_world.rules.locks.left_ramp_jackpot;
int32_t& right_ramp_jackpot = machine_world.rules.locks.right_ramp_jackpot;
int32_t& jackpot_offer_timer = machine_world.rules.locks.jackpot_offer_timer;
int32_t& super_jackpot_lit = machine_world.rules.locks.super_jackpot_lit;
int32_t& ultra_jackpot_ready = machine_world.rules.locks.ultra_jackpot_ready;
int32_t& ultra_jackpot_timer = machine_world.rules.locks.ultra_jackpot_timer;
int32_t& jackpot_lamp_level = machine_world.rules.locks.jackpot_lamp_level;
int32_t& fragment_timer = machine_world.rules.locks.fragment_timer;
int32_t& warp_running = machine_world.rules.locks.warp_running;
int32_t& warp_time = machine_world.rules.locks.warp_time;
int32_t& warp_level = machine_world.rules.locks.warp_level;
int32_t& warp_collect_timer = machine_world.rules.locks.warp_collect_timer;
int32_t& warp_total = machine_world.rules.locks.warp_total;
int32_t& warp_balls = machine_world.rules.locks.warp_balls;
int32_t& warp_jackpot_value = machine_world.rules.locks.warp_jackpot_value;

void rules_lock_release_check() {}
void rules_frenzy_start() {}
void rules_warp_targets_tick() {}
void rules_lock_tick() {}
void rules_frenzy_tick() {}
void rules_warp_jackpot_collect() {}
void rules_time_warp_start() {}
void rules_light_locks(int32_t n) {}
void rules_lock_ball() {}
void rules_light_time_warp() {}
