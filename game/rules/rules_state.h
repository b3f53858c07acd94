#pragma once
// Every mutable record of the rules and the display, gathered for the machine's one reset.
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_game_flow.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_STATE {
    RULES_FLOW_STATE flow;
    FAST_RULES_STATE fast;
    DMD_EFFECT_STATE effect;
    DMD_ATTRACT_STATE attract;
    DMD_DISPLAY_STATE display;
    DMD_ANIM_STATE anim;
};
#pragma GCC diagnostic pop
