#include "game/rules/rules_scoops.h"

#include "game/machine/machine_world.h"

int32_t& centre_stage = machine_world.rules.scoops.centre_stage;
int32_t& centre_step = machine_world.rules.scoops.centre_step;
int32_t& centre_timer = machine_world.rules.scoops.centre_timer;
int32_t& scan_anim = machine_world.rules.scoops.scan_anim;
int32_t& scanner_awards = machine_world.rules.scoops.scanner_awards;
int32_t& quickshot_timer = machine_world.rules.scoops.quickshot_timer;
int32_t& quickshot_made = machine_world.rules.scoops.quickshot_made;
int32_t& quickshot_number = machine_world.rules.scoops.quickshot_number;
int32_t& quickshot_value = machine_world.rules.scoops.quickshot_value;
int32_t& quickshot_repeat = machine_world.rules.scoops.quickshot_repeat;
int32_t& award_warp_hold = machine_world.rules.scoops.award_warp_hold;

void rules_quickshot_start() {}
void rules_top_scoop() {}
void rules_centre_scoop_tick() {}
void rules_quickshot_tick() {}
void rules_centre_next_stage() {}
void rules_quickshot_value() {}
void rules_quickshot_collect() {}
void rules_left_orbit_award() {}
void rules_mystery_award() {}
void rules_collect_souvenir(int32_t i) {}
void rules_souvenir_combination(int32_t s) {}
int32_t rules_scanner_collect() { return 0; }
void rules_pick_mystery_award(int32_t second) {}
void rules_explored_mask(int32_t z) {}
