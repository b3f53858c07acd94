/*
 * Gathers the mutable state of every rules module, the dot-matrix display layers and the operator
 * menus into one struct, one member record per module. The modules do not own separate storage:
 * their globals are references into these members (the time-travel module binds its names to
 * machine_world.rules.time_travel), so whatever resets this struct resets them all together.
 */
#pragma once
// Every mutable record of the rules and the display, gathered for the machine's one reset.
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/opmenu.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"
#include "game/rules/video_mode.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
// With -Wpadded raised to an error, any gap the compiler would insert between these records fails
// the build, so the member records sit end to end.
struct RULES_STATE {
    RULES_FLOW_STATE flow;
    FAST_RULES_STATE fast;
    RULES_BALL_IN_PLAY_STATE ball_in_play;
    RULES_EXPLORATIONS_STATE explorations;
    VIDEO_MODE_GLOBALS video_mode;
    RULES_SCOOPS_STATE scoops;
    RULES_LOCKS_STATE locks;
    RULES_AWARDS_STATE awards;
    RULES_TIME_TRAVEL_STATE time_travel;
    RULES_FEATURE_MODES_STATE feature_modes;
    DMD_EFFECT_STATE effect;
    DMD_ATTRACT_STATE attract;
    DMD_DISPLAY_STATE display;
    DMD_ANIM_STATE anim;
    // Operator menus.
    OPMENU_STATE opmenu;
};
#pragma GCC diagnostic pop
