#pragma once
// Every mutable record of the machine and its rules in one plain aggregate, so that one reset
// returns all of it to its power-up state and one hash covers it. The records keep the names the
// rest of the machine uses them by (references into this aggregate, declared with each record).
#include <cstdint>
#include <type_traits>

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/collision_maps.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/game_data.h"
#include "game/machine/highscore.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/rules_state.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct MACHINE_WORLD {
    MACHINE_FRAME_STATE frame;
    SWITCH_MATRIX_STATE switches;
    CABINET_INPUT_STATE input;
    LAMPS_STATE lamps;
    GAME_DATA_STATE game_data;
    HIGHSCORE_STATE highscore;
    MACHINE_RANDOM_STATE random;
    RULES_STATE rules;
    BALL_PHYSICS_STATE physics;
    COLLISION_STATE collision;
    MECHANISMS_STATE mechanisms;
    NUDGE_STATE nudge;
    FLIPPERS_STATE flippers;
    SOUND_STATE sound;
};
#pragma GCC diagnostic pop

static_assert(std::is_trivially_copyable_v<MACHINE_WORLD>);

extern MACHINE_WORLD machine_world;

// The state the process starts in: the whole aggregate at its power-up values, and the resource
// cache emptied. The game never needs it (a process starts that way); tests and the runner call it
// before each run. Run it before the program-start calls (resource_cache_init, cabinet_input_init).
void machine_power_up_reset();

// A 64-bit hash (FNV-1a) of the machine's whole state: the aggregate and the resource cache's
// bookkeeping (not its data addresses).
uint64_t machine_state_hash();
