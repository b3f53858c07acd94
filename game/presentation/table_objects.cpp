/*
 * Holds constant data that the renderer walks to build the table's flippers and moving objects.
 * Each entry pairs an OBJECT_LIGHT_LIST with that object's own numbers. The list holds a light
 * array, its count and a sprite-name prefix. The renderer makes every sprite name from the prefix:
 * "<prefix>_lightgroup_ambient_0" for the object's own picture, and
 * "<prefix>_lightgroup_<light>_0" plus an optional "_delta_0" for each light. A prefix that
 * matches nothing in the sprite database therefore leaves that object undrawn. The left and right
 * flippers share the 16-entry list. The top flipper and every moving object share the 12-entry
 * list. Nothing here changes at run time.
 */
#include "game/presentation/table_objects.h"

namespace {

// The flippers' lights: lamps and flashers around them, the light groups, their own ambient picture.
const OBJECT_LIGHT k_flipper_lights[16] = {{0, 13, 1}, {0, 73, 1}, {0, 74, 0}, {0, 75, 0}, {1, 6, 1}, {1, 5, 1},
                                           {1, 4, 1},  {1, 3, 1},  {1, 2, 0},  {1, 7, 0},  {1, 0, 0}, {1, 1, 0},
                                           {2, 3, 1},  {2, 2, 1},  {3, 0, 0},  {2, 1, 0}};

// Our table lights every moving part and the top flipper alike: its own ambient picture, the GI,
// the display and backbox glow, and the eight flashers.
const OBJECT_LIGHT k_object_lights[12] = {{3, 0, 0}, {2, 1, 0}, {2, 2, 1}, {2, 3, 1}, {1, 0, 0}, {1, 1, 0},
                                          {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {1, 5, 0}, {1, 6, 0}, {1, 7, 0}};

}  // namespace

// The count beside each list is the loop bound in add_object_light_sprites, so it has to match the
// length of the array it names. 16 or 12 must follow any edit to those arrays. The last number is
// the flipper number, which is handed to FLIPPER_OBJECT_DISPLAY and printed when a flipper's
// ambient sprite is missing. The renderer reaches these entries as flipper_objects[ref.index], so
// their positions are what the draw order refers to.
const FLIPPER_OBJECT flipper_objects[FLIPPER_OBJECT_COUNT] = {
    {{k_flipper_lights, 16, "vorlaskin_flippers_flipper_left"}, 0},
    {{k_flipper_lights, 16, "vorlaskin_flippers_flipper_right"}, 1},
    {{k_object_lights, 12, "vorlaskin_flippers_flipper_top"}, 2},
};

// The renderer reaches these entries by position (moving_objects[ref.index] from the shared draw
// order), so inserting or moving an entry changes which object each order slot means. It takes the
// type for is_object_shown, shadows and light counts, takes x, y and z for the draw order, and
// takes the layer for batching. Some entries share a position or carry 0.0 for all three
// coordinates, and these then get the same draw-order position. The entry with type 65 also gets
// arm_position_curve as its frame values.
const MOVING_OBJECT moving_objects[MOVING_OBJECT_COUNT] = {
    {{k_object_lights, 12, "vorlaskin_drops_drop_left_03"}, 7, -0.09811f, 0.441042f, 0.009323f, 7},
    {{k_object_lights, 12, "vorlaskin_drops_drop_left_02"}, 6, -0.09811f, 0.413063f, 0.009323f, 7},
    {{k_object_lights, 12, "vorlaskin_drops_drop_left_01"}, 5, -0.09811f, 0.385084f, 0.009323f, 7},
    {{k_object_lights, 12, "vorlaskin_drops_drop_right_03"}, 8, 0.094307f, 0.519061f, 0.009323f, 7},
    {{k_object_lights, 12, "vorlaskin_drops_drop_right_02"}, 9, 0.112502f, 0.497803f, 0.009323f, 7},
    {{k_object_lights, 12, "vorlaskin_drops_drop_right_01"}, 10, 0.130697f, 0.476545f, 0.009323f, 7},
    {{k_object_lights, 12, "vorlaskin_diverters_diverter_ramp"}, 18, 0.020629f, 0.774618f, 0.043327f, 7},
    {{k_object_lights, 12, "vorlaskin_crystal"}, 64, 0.000925f, 0.664725f, 0.032501f, 7},
    {{k_object_lights, 12, "vorlaskin_arm"}, 65, 0.0f, 0.0f, 0.0f, 4},
    {{k_object_lights, 12, "vorlaskin_spinner"}, 45, -0.103647f, 0.674496f, 0.037038f, 5},
    {{k_object_lights, 12, "vorlaskin_jets_jet_left"}, 2, 0.111239f, 0.652671f, 0.033198f, 7},
    {{k_object_lights, 12, "vorlaskin_jets_jet_bottom"}, 4, 0.140794f, 0.54735f, 0.033198f, 7},
    {{k_object_lights, 12, "vorlaskin_jets_jet_right"}, 3, 0.21868f, 0.627034f, 0.033198f, 7},
    {{k_object_lights, 12, "vorlaskin_slingshots_slingshot_left"}, 0, -0.136986f, 0.039183f, -0.020957f, 7},
    {{k_object_lights, 12, "vorlaskin_slingshots_slingshot_right"}, 1, 0.136986f, 0.039183f, -0.020957f, 7},
    {{k_object_lights, 12, "vorlaskin_hit_targets_hit_01"}, 28, -0.186311f, 0.182301f, 0.00582f, 7},
    {{k_object_lights, 12, "vorlaskin_hit_targets_hit_02"}, 29, -0.044089f, 0.574748f, 0.00582f, 7},
    {{k_object_lights, 12, "vorlaskin_hit_targets_hit_03"}, 30, 0.044089f, 0.574747f, 0.00582f, 7},
    {{k_object_lights, 12, "vorlaskin_hit_targets_hit_04"}, 31, 0.198494f, 0.178554f, 0.00291f, 7},
    {{k_object_lights, 12, "vorlaskin_gates_gate_launch"}, 52, 0.198494f, 0.178554f, 0.00582f, 5},
    {{k_object_lights, 12, "vorlaskin_gates_gate_l_inlane"}, 51, -0.211084f, 0.057524f, 0.029983f, 5},
    {{k_object_lights, 12, "vorlaskin_diverters_diverter_habitrail"}, 19, 0.0f, 0.0f, 0.0f, 5},
    {{k_object_lights, 12, "vorlaskin_diverters_diverter_orbit"}, 20, 0.237749f, 0.828376f, 0.013485f, 7},
    {{k_object_lights, 12, "vorlaskin_diverters_diverter_lock_01"}, 13, -0.274003f, 0.151401f, 0.062089f, 7},
    {{k_object_lights, 12, "vorlaskin_diverters_diverter_lock_02"}, 12, -0.291502f, 0.133901f, 0.032035f, 7},
    {{k_object_lights, 12, "vorlaskin_diverters_diverter_lock_03"}, 11, -0.256501f, 0.133901f, 0.0f, 5},
    {{k_object_lights, 12, "vorlaskin_crystal_lip"}, 21, 0.0f, 0.592742f, -0.050917f, 7},
    {{k_object_lights, 12, "vorlaskin_spirit_level"}, 63, 0.0f, 0.0f, 0.0f, 7},
    {{k_object_lights, 12, "vorlaskin_timezone_locks_timezone_alpha"}, 14, -0.136199f, 0.709463f, 0.024256f, 7},
    {{k_object_lights, 12, "vorlaskin_timezone_locks_timezone_beta"}, 15, 0.252377f, 0.368401f, 0.024061f, 7},
    {{k_object_lights, 12, "vorlaskin_timezone_locks_timezone_delta"}, 16, -0.270523f, 0.763689f, 0.024061f, 7},
    {{k_object_lights, 12, "vorlaskin_timezone_locks_timezone_gamma"}, 17, 0.133805f, 0.845922f, 0.039992f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_behind_crystal"}, 44, 0.065068f, 0.808064f, 0.037037f, 5},
    {{k_object_lights, 12, "vorlaskin_switches_switch_hab_jet"}, 59, 0.155683f, 0.798655f, 0.041547f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_inlane_l"}, 25, -0.188144f, 0.055458f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_inlane_r"}, 26, 0.188249f, 0.05639f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_jet_01"}, 46, 0.137193f, 0.746394f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_jet_02"}, 47, 0.191111f, 0.752437f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_lock_01"}, 58, -0.28418f, 0.144188f, 0.089376f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_lock_02"}, 57, -0.28418f, 0.144188f, 0.059422f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_lock_03"}, 56, -0.28418f, 0.144188f, 0.02936f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_outlane_r"}, 27, 0.23047f, 0.055458f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_outlane_l_01"}, 24, -0.229739f, 0.082154f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_outlane_l_02"}, 23, -0.229796f, -0.023578f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_orbit_l_01"}, 32, -0.208459f, 0.349875f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_orbit_l_02"}, 33, -0.208459f, 0.349875f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_orbit_m"}, 42, -0.106602f, 0.671324f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_orbit_r_01"}, 36, 0.255498f, 0.481798f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_orbit_r_02"}, 37, 0.270968f, 0.679577f, -0.004796f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_l"}, 34, -0.128611f, 0.385126f, 0.048622f, 5},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_l_02"}, 35, -0.288801f, 0.464742f, 0.086182f, 5},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_m"}, 43, 0.121255f, 0.679637f, 0.097046f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_m_02"}, 54, -0.244606f, 0.306058f, 0.104452f, 7},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_r"}, 38, 0.225693f, 0.520784f, 0.06558f, 5},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_r_02"}, 39, 0.25338f, 0.495066f, 0.088235f, 5},
    {{k_object_lights, 12, "vorlaskin_switches_switch_ramp_tl"}, 40, -0.185557f, 0.675438f, 0.073416f, 5},
};

// Rises from 0.0 to 207.5, and the renderer divides every value by the hard-coded 207.5 to get 0
// to 1. A new last value therefore needs that divisor changed with it. Fewer initialisers than
// ARM_POSITION_CURVE_COUNT would leave zeros at the end.
const float arm_position_curve[ARM_POSITION_CURVE_COUNT] = {
    0.0f,     0.81f,    2.531f,   4.724f,   7.215f,   9.918f,   13.833f,  15.765f,  18.85f,   22.018f,  25.256f,
    27.667f,  31.901f,  35.293f,  38.725f,  41.5f,    45.686f,  49.209f,  52.755f,  55.333f,  59.909f,  63.511f,
    67.129f,  69.167f,  74.401f,  78.053f,  83.0f,    85.38f,   89.053f,  92.731f,  96.833f,  100.095f, 103.779f,
    107.463f, 110.667f, 114.827f, 118.504f, 122.177f, 125.843f, 129.503f, 133.154f, 138.33f,  140.425f, 144.041f,
    147.643f, 152.167f, 154.795f, 158.34f,  161.861f, 166.0f,   168.819f, 172.248f, 175.639f, 179.833f, 182.279f,
    185.514f, 188.68f,  191.762f, 193.667f, 197.602f, 200.301f, 202.789f, 204.977f, 206.694f, 207.5f,
};
