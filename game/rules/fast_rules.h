#pragma once
// The rules that run every simulation tick (flippers, slingshots, jets, motors) and the per-tick
// game rules and lock supervisor: what a real machine's driver board does without the game program.
#include <cstdint>

// What START does in a game.
enum START_BUTTON_MODE : int32_t {
    START_BUTTON_NOTHING = 0,
    START_BUTTON_START_GAME = 1,
    START_BUTTON_ADD_PLAYER = 2,
    START_BUTTON_RESTART = 3,
    START_BUTTON_BUY_IN = 4,
    START_BUTTON_GAME_ENDING = 5
};

constexpr int32_t ARM_PROFILE_STEPS = 65;
constexpr int32_t LOCK_TUBES = 3;
constexpr int32_t TIME_ZONE_LOCKS = 4;

// The latches of the kickers that fire from their switches, one per switch.
enum KICKER_LATCH : int32_t {
    LATCH_LEFT_SLING = 0,
    LATCH_RIGHT_SLING = 1,
    LATCH_LEFT_JET = 2,
    LATCH_RIGHT_JET = 3,
    LATCH_BOTTOM_JET = 4,
    KICKER_LATCHES = 5
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct FAST_RULES_STATE {
    int32_t start_button_mode;
    int32_t crystal_target_face;  // 0..5
    int32_t crystal_run_command;  // non-zero: spin freely at 256 x the command
    int32_t crystal_hold_timer;   // cs; counted down by the supervisor
    int32_t arm_down_request;
    int32_t magnet_lock_sequence;  // 0..5
    int32_t magnet_lock_timer;

    // Flippers.
    int32_t flippers_swapped;
    int32_t ball_search_upper_flipper;
    int32_t opmenu_flippers_from_buttons;
    int32_t kicker_latches[KICKER_LATCHES];

    // Motors.
    int32_t arm_step;        // index into the arm's travel profile
    int32_t arm_step_timer;  // phase counter, 1050 a second
    int32_t crystal_speed;
    int32_t crystal_settled;
    int32_t crystal_sound_on;

    // Game tick.
    int32_t start_hold_cs;
    int32_t player_added_timer;
    int32_t balls_in_trough;
    int32_t balls_locked;
    int32_t balls_in_play;
    int32_t balls_wanted;
    int32_t serve_timer;
    int32_t ball_served_now;
    int32_t auto_plunge_timer;
    int32_t launch_power = 256;  // 256 = normal

    // Lock supervisor: hold timers (cs) of LOCK 1..3, MAGNO LOCK, the time-zone locks, the two
    // scoops and the shooter lane; the rules' lock flags with their empty timers.
    int32_t lock_hold[LOCK_TUBES];
    int32_t magno_lock_hold;
    int32_t time_zone_hold[TIME_ZONE_LOCKS];
    int32_t middle_scoop_hold;
    int32_t top_scoop_hold;
    int32_t shooter_lane_hold;
    int32_t lock_flags[LOCK_TUBES];
    int32_t lock_empty_timers[LOCK_TUBES];
    int32_t time_zone_flags[TIME_ZONE_LOCKS];
    int32_t time_zone_empty_timers[TIME_ZONE_LOCKS];
    int32_t lock1_release_allowed;
    int32_t lock1_knock_timer;
    int32_t middle_scoop_eject_timer = 100;
    int32_t top_scoop_eject_timer = 100;
    int32_t middle_scoop_held;  // the rules keep a ball in the scoop
    int32_t top_scoop_held;
    int32_t top_scoop_strong_eject;
};
#pragma GCC diagnostic pop

extern int32_t& start_button_mode;
extern int32_t& crystal_target_face;
extern int32_t& crystal_run_command;
extern int32_t& crystal_hold_timer;
extern int32_t& arm_down_request;
extern int32_t& magnet_lock_sequence;
extern FAST_RULES_STATE& fast_rules;

// The arm's travel from up (index 0) to down (index 64), in arbitrary units up to 207.5.
extern const float arm_profile[ARM_PROFILE_STEPS];

// Every simulation tick.
void rules_fast_tick();
// Every machine tick in a game.
void rules_game_tick();
// Every machine tick in attract and in a game, last in the supervisor's tick.
void rules_lock_supervisor_tick();
// Every machine tick outside the operator menu.
void rules_crystal_motor_sound();

void rules_flipper_coils();
void rules_flipper_test_coils();
void rules_jet_bumpers();
void rules_slingshots();
void rules_arm_motor();
void rules_arm_step(int32_t target);
void rules_crystal_motor();
void rules_crystal_speed_toward(int32_t v);
// The profile index nearest to v: 0 at or below the first value, the upper one at a midpoint.
int32_t arm_profile_nearest(float v);
