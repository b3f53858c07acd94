/*
 * Rebuilds the rules' switch levels from scratch on every machine tick, then finds the closing
 * edges. switch_levels_build clears every level and lets the flipper code set its end-of-stroke
 * switches. It then only sets levels to 1: from the crystal and arm positions, device travel, the
 * spinner window, where each ball rests, the device table, the cabinet buttons and the scripted
 * levels. A switch is therefore closed if any source closes it. switch_edges_update must follow in
 * the same tick; it compares against previous_levels kept in machine_world and stores the new
 * levels for the next tick.
 */
#include "game/machine/switch_matrix.h"

#include "game/machine/ball_physics.h"
#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/flippers_nudge.h"
#include "game/machine/machine_services.h"
#include "game/machine/machine_world.h"

namespace {

struct CABINET_SWITCH {
    int32_t bit;
    SWITCH_ID id;
};

const CABINET_SWITCH cabinet_switches[] = {
    {CABINET_START, SWITCH_START},
    {CABINET_FIRE, SWITCH_FIRE},
    {CABINET_LEFT_FLIPPER, SWITCH_LEFT_FLIPPER},
    {CABINET_RIGHT_FLIPPER, SWITCH_RIGHT_FLIPPER},
    {CABINET_MAGNO_SAVE, SWITCH_MAGNO_SAVE},
};

struct DEVICE_SWITCH {
    int32_t device;
    int32_t id;
};

// {device, switch}, ended by -1: the switch is closed while its device is past half travel.
const DEVICE_SWITCH device_switches[] = {
    {6, 0},   {7, 1},   {8, 2},   {9, 3},   {10, 4},  {11, 5},  {20, 6},  {29, 7},  {30, 8},  {31, 9},
    {32, 10}, {33, 11}, {34, 12}, {35, 13}, {12, 14}, {13, 15}, {36, 16}, {21, 17}, {14, 18}, {15, 19},
    {37, 20}, {22, 21}, {0, 22},  {1, 23},  {2, 24},  {3, 25},  {4, 26},  {5, 27},  {38, 28}, {23, 29},
    {16, 30}, {24, 31}, {17, 32}, {18, 36}, {19, 37}, {40, 40}, {41, 41}, {42, 42}, {25, 43}, {26, 44},
    {27, 45}, {28, 46}, {43, 38}, {44, 39}, {-1, 0},
};

constexpr int32_t DEVICE_CLOSED_ABOVE = 0x8000;
constexpr int32_t SPINNER_CLOSED_FROM = 0x200001;
constexpr int32_t SPINNER_CLOSED_TO = 0x5FFFFF;

bool device_closed(int32_t device) { return mechanisms.devices[device].position > DEVICE_CLOSED_ABOVE; }

}  // namespace

void switch_levels_build() {
    // Each change of the buttons reaches a machine tick, even one that came and went within a frame
    // between two ticks.
    const int32_t buttons = cabinet_input_switch_word();
    for (int32_t& level : switch_levels) level = 0;
    flipper_update_eos_switches();

    // Motors, kickers, flipper buttons and the tilt bob.
    if ((crystal_angle & 0xFFFF) == 0) switch_levels[SWITCH_CRYSTAL_LOCKED] = 1;
    if (crystal_angle == 0) switch_levels[SWITCH_CRYSTAL_HOME] = 1;
    // The arm reads high only at 0 and low only at exactly 0x8000; anywhere between, both switches
    // are open.
    if (arm_position == 0) switch_levels[SWITCH_ARM_HIGH] = 1;
    if (arm_position == 0x8000) switch_levels[SWITCH_ARM_LOW] = 1;
    if (device_closed(43)) switch_levels[SWITCH_LEFT_SLING] = 1;
    if (device_closed(44)) switch_levels[SWITCH_RIGHT_SLING] = 1;
    if (device_closed(40)) switch_levels[SWITCH_BOTTOM_JET_BUMPER] = 1;
    if (device_closed(41)) switch_levels[SWITCH_LEFT_JET_BUMPER] = 1;
    if (device_closed(42)) switch_levels[SWITCH_RIGHT_JET_BUMPER] = 1;
    if (buttons & CABINET_LEFT_FLIPPER) switch_levels[SWITCH_LEFT_FLIPPER] = 1;
    if (buttons & CABINET_RIGHT_FLIPPER) switch_levels[SWITCH_RIGHT_FLIPPER] = 1;
    if (nudge_state.bob_contact != 0) switch_levels[SWITCH_PLUMB_BOB] = 1;

    // Closed only while the position lies inside the inclusive window
    // SPINNER_CLOSED_FROM..SPINNER_CLOSED_TO; on either side of it the switch is open.
    const int32_t spinner = mechanisms.devices[39].position;
    if (spinner >= SPINNER_CLOSED_FROM && spinner <= SPINNER_CLOSED_TO) switch_levels[SWITCH_SPINNER] = 1;

    // Balls resting in the trough, the scoops and the time-zone locks.
    for (const BALL_STATE& b : balls) {
        // A trough or time-zone state maps by its offset from the first state to the same offset
        // from the first switch, so both ranges must stay in the same order. Two balls in one
        // place close the switch only once.
        if (b.state >= BALL_TROUGH_1 && b.state <= BALL_TROUGH_10)
            switch_levels[SWITCH_TROUGH_1 + (b.state - BALL_TROUGH_1)] = 1;
        else if (b.state == BALL_IN_MIDDLE_SCOOP)
            switch_levels[SWITCH_MIDDLE_SCOOP] = 1;
        else if (b.state == BALL_IN_TOP_SCOOP)
            switch_levels[SWITCH_TOP_SCOOP] = 1;
        else if (b.state >= BALL_TIME_ZONE_ALPHA && b.state <= BALL_TIME_ZONE_DELTA)
            switch_levels[SWITCH_TIME_ZONE_LOCK_ALPHA + (b.state - BALL_TIME_ZONE_ALPHA)] = 1;
    }

    // The walk stops at the first negative device, so every entry must come before the {-1, 0} end
    // marker.
    for (const DEVICE_SWITCH* entry = device_switches; entry->device >= 0; ++entry)
        if (device_closed(entry->device)) switch_levels[entry->id] = 1;

    for (const CABINET_SWITCH& button : cabinet_switches)
        if (buttons & button.bit) switch_levels[button.id] = 1;

    // Scripted levels only add closures; they cannot open a switch that another source closed.
    for (int32_t i = 0; i < SWITCH_COUNT; ++i)
        if (switch_scripted_levels[i]) switch_levels[i] = 1;
}

void switch_edges_update() {
    int32_t (&previous)[SWITCH_COUNT] = machine_world.switches.previous_levels;
    const bool tracing = machine_trace_enabled();
    for (int32_t i = 0; i < SWITCH_COUNT; ++i) {
        // Only an open-to-closed change is an edge. A switch held closed gives an edge on its
        // first tick alone, and opening gives none.
        switch_edges[i] = (switch_levels[i] && !previous[i]) ? 1 : 0;
        // The previous levels are written in the same pass, so a second call in one tick leaves
        // every edge 0.
        previous[i] = switch_levels[i];
        if (tracing && switch_edges[i]) machine_trace(MACHINE_TRACE_SWITCH_EDGE, i);
    }
}
