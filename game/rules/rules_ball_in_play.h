#pragma once
// Rules: ball in play and shots.
#include <cstdint>

#include "game/rules/player_state.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_BALL_IN_PLAY_STATE {
    int32_t ball_saver_drains;  // drains the ball saver answered this ball
    int32_t play_time_cs;  // the ball's play time below a whole second
    int32_t left_orbit_shot;  // shot flags of this tick; cleared at the start of every step
    int32_t right_orbit_shot;  // shot flags of this tick; cleared at the start of every step
    int32_t spinner_shot;  // shot flags of this tick; cleared at the start of every step
    int32_t top_ramp_shot;  // shot flags of this tick; cleared at the start of every step
    int32_t left_orbit_window;  // 72 (74 for the spinner entry) after the entry switch; the exit switch must close while it runs
    int32_t right_orbit_window;  // 72 (74 for the spinner entry) after the entry switch; the exit switch must close while it runs
    int32_t spinner_window;  // 72 (74 for the spinner entry) after the entry switch; the exit switch must close while it runs
    int32_t spinner_ramp_window;  // 298 after a spinner shot; a top-ramp shot within it is a spinner-ramp combo
    int32_t left_orbit_award_window;  // 200 after a left-orbit shot that may feed an award to the top scoop
    int32_t top_ramp_guard;  // signed: negative counts up, positive counts down; filters TOP RAMP EXIT closures after a launch
    int32_t left_ramp_lit;  // the ramp that charges the time drive next
    int32_t right_ramp_lit;  // the ramp that charges the time drive next
    int32_t left_ramp_window;  // 350 after a ramp; the other ramp made within it continues the run
    int32_t right_ramp_window;  // 350 after a ramp; the other ramp made within it continues the run
    int32_t ramp_run;  // length of the current alternating ramp run (1 after a single ramp)
    int32_t time_drive_display;  // shown time-drive charge, climbing to 10 x (time_drive_left + time_drive_right)
    int32_t combo_step;  // the orbit-ramp combo ladder 0..5 and its 350 window
    int32_t combo_timer;  // the orbit-ramp combo ladder 0..5 and its 350 window
    int32_t reverse_combo_window;  // the reverse combo (left orbit, right orbit from the top, top ramp)
    int32_t reverse_combo_timer;  // the reverse combo (left orbit, right orbit from the top, top ramp)
    int32_t orbit_run_timer;  // repeated right-orbit shots boosting the bonus multiplier
    int32_t orbit_run_count;  // repeated right-orbit shots boosting the bonus multiplier
    int32_t random_shot;  // lit random shot 0..4, or -1 for none, and its award level 0..5
    int32_t random_shot_level;  // lit random shot 0..4, or -1 for none, and its award level 0..5
    int32_t diverter_hold;  // 150 while the low diverter must not fire
    int32_t quickshot_diverted;  // 200 after the diverter sent a ball toward a lit quickshot at the top scoop
    int32_t drop_letters;  // six flags M, A, G, N, E, T hit since the last MAGNET completion
    int32_t left_drops_reset;  // count down to firing LEFT DROPS UP and RIGHT DROPS UP
    int32_t right_drops_reset;  // count down to firing LEFT DROPS UP and RIGHT DROPS UP
    int32_t drops_timeout;  // 2000 after a target hit when drops_timeout_enabled is set
    int32_t ultra_jets_timer;  // ULTRA JETS time and jet hits (started by the feature-mode rules)
    int32_t ultra_jets_count;  // ULTRA JETS time and jet hits (started by the feature-mode rules)
    int32_t jets_total;  // sum of SUPER JETS levels scored this ball
    // Also "the next-shot light": 550 at ball start, set again for shots 3 and 4 by the frenzies.
    int32_t skill_shot_timer;  // 550 at ball start; the lit skill-shot shot 0..4
    int32_t skill_target;  // 550 at ball start; the lit skill-shot shot 0..4
    int32_t magnosave_cooldown;  // 300 and 400 after the MAGNO SAVE button fired the magnet
    int32_t magnosave_window;  // 300 and 400 after the MAGNO SAVE button fired the magnet
    int32_t lucky_escape_timer;  // 100 after HIGHER LEFT OUTLANE
    int32_t victory_timer;  // the victory sequence clock (prompt states 2 and 3)
    int32_t victory_flash_phase;  // flasher-sequence phase of the victory show
    int32_t ball_saves_used;  // ball saves counted this ball
    int32_t play_time_phase;  // centiseconds toward the next second of play
    int32_t lock_refuse_hold;  // right flipper held time; 200 while a lock is refused
    int32_t lock_refuse_timer;  // right flipper held time; 200 while a lock is refused
    int32_t extra_ball_quickshot_timer;  // EXTRA BALL QUICKSHOT time (set 1600 by the award rules)
    int32_t extra_ball_delay;  // runs out into LIGHT EXTRA BALL (the scoop rules sets 250)
    int32_t ball_restart_timer;  // delay before a ball that ended under end_of_ball_silence is served again
    int32_t music_restart_timer;  // runs out into the next quickshot or the play music (the scoop rules sets 300)
    int32_t quickshot_mania_ready;  // set while QUICKSHOT MANIA may be started at the top scoop
    // "The centre-scoop hold timer" and the middle scoop's hold flag of the lock supervisor
    // (fast_rules.middle_scoop_held follows it being non-zero).
    int32_t scoop_eject_delay;  // the centre scoop keeps its ball while this runs (the scoop rules; prompt states hold it at 10)
    int32_t zone_not_dawn;  // time_zone is not 0
    int32_t feature_mode_running;  // MIDNIGHT MADNESS, rules_prompt_state non-zero, the TIME MACHINE FRENZY (frenzy_running)
    int32_t exploring_enabled;  // no fragment_timer, no feature mode, no RAMP RAMPAGE, no QUICKSHOT MANIA, no exploration running
    int32_t no_mode_running;  // no RAMP RAMPAGE, no QUICKSHOT MANIA, no feature mode and the exploration timer is 0
    int32_t orbit_awards_enabled;  // rules_prompt_state 0, no TIME WARP, zone_not_dawn, no MIDNIGHT MADNESS and no QUICKSHOT MANIA
    int32_t lock_lit;  // no mode of the first group below, zone_not_dawn, combo_step is not 2
    int32_t time_travel_ready;  // 0, 1 or 2, below
    int32_t fragment_held;  // fragment_collected of the zone is set and none of the first group runs
    int32_t time_warp_allowed;  // zone_not_dawn, no fragment_held, time_travel_ready not 2, no REVERSE FRENZY, no MIDNIGHT MADNESS
    int32_t awards_allowed;  // no fragment_timer, no RAMP RAMPAGE, no QUICKSHOT MANIA, zone_not_dawn
    int32_t drops_timeout_enabled;  // from adjustments 32 "DROP DIFFICULTY", 31 "LOCK DIFFICULTY"
    int32_t lock_one_at_a_time;  // from adjustments 32 "DROP DIFFICULTY", 31 "LOCK DIFFICULTY"
    int32_t time_drive_one_side;  // from adjustments 32 "DROP DIFFICULTY", 31 "LOCK DIFFICULTY"
    // Phase counters of the two climbs shown a step at a time.
    int32_t time_drive_phase;  // time_drive_display: two steps every five ticks
    int32_t multiplier_phase;  // bonus_multiplier toward multiplier_target: one step every third tick
};
#pragma GCC diagnostic pop

extern int32_t& left_orbit_shot;
extern int32_t& right_orbit_shot;
extern int32_t& spinner_shot;
extern int32_t& top_ramp_shot;
extern int32_t& left_orbit_window;
extern int32_t& right_orbit_window;
extern int32_t& spinner_window;
extern int32_t& spinner_ramp_window;
extern int32_t& left_orbit_award_window;
extern int32_t& top_ramp_guard;
extern int32_t& left_ramp_lit;
extern int32_t& right_ramp_lit;
extern int32_t& left_ramp_window;
extern int32_t& right_ramp_window;
extern int32_t& ramp_run;
extern int32_t& time_drive_display;
extern int32_t& combo_step;
extern int32_t& combo_timer;
extern int32_t& reverse_combo_window;
extern int32_t& reverse_combo_timer;
extern int32_t& orbit_run_timer;
extern int32_t& orbit_run_count;
extern int32_t& random_shot;
extern int32_t& random_shot_level;
extern int32_t& diverter_hold;
extern int32_t& quickshot_diverted;
extern int32_t& drop_letters;
extern int32_t& left_drops_reset;
extern int32_t& right_drops_reset;
extern int32_t& drops_timeout;
extern int32_t& ultra_jets_timer;
extern int32_t& ultra_jets_count;
extern int32_t& jets_total;
extern int32_t& skill_shot_timer;
extern int32_t& skill_target;
extern int32_t& magnosave_cooldown;
extern int32_t& magnosave_window;
extern int32_t& lucky_escape_timer;
extern int32_t& victory_timer;
extern int32_t& victory_flash_phase;
extern int32_t& ball_saves_used;
extern int32_t& play_time_phase;
extern int32_t& lock_refuse_hold;
extern int32_t& lock_refuse_timer;
extern int32_t& extra_ball_quickshot_timer;
extern int32_t& extra_ball_delay;
extern int32_t& ball_restart_timer;
extern int32_t& music_restart_timer;
extern int32_t& quickshot_mania_ready;
extern int32_t& scoop_eject_delay;
extern int32_t& zone_not_dawn;
extern int32_t& feature_mode_running;
extern int32_t& exploring_enabled;
extern int32_t& no_mode_running;
extern int32_t& orbit_awards_enabled;
extern int32_t& lock_lit;
extern int32_t& time_travel_ready;
extern int32_t& fragment_held;
extern int32_t& time_warp_allowed;
extern int32_t& awards_allowed;
extern int32_t& drops_timeout_enabled;
extern int32_t& lock_one_at_a_time;
extern int32_t& time_drive_one_side;

extern int32_t& time_drive_phase;
extern int32_t& multiplier_phase;

void rules_cue_speech(int32_t effect, int32_t delay);
void rules_cue_sound669(int32_t effect, int32_t volume, int32_t delay);
void rules_cue_sound667(int32_t effect, int32_t volume, int32_t delay);
void rules_mode_flags_update();
void rules_freeze_play();
void rules_skill_shot_arm();
void rules_countdown_callouts(int32_t t);
void rules_set_drops_reset_left(int32_t t);
void rules_set_drops_reset_right(int32_t t);
// -2 .. 2 (left to right) as a pan: -127, -64, 64, 127; anything else 0.
int32_t rules_direction_pan(int32_t d);
// The fixed forms of the queued cues.
void rules_cue_sound606();
void rules_cue_sound711();
// The shots' sound cues; d is a direction -2..2 turned into a pan.
void rules_cue_ramp_progress(int32_t d);
void rules_cue_combo();
void rules_cue_jackpot(int32_t d);
void rules_cue_double(int32_t d);
void rules_cue_triple(int32_t d);
void rules_cue_ultra_jackpot(int32_t d);
void rules_cue_award_lit(int32_t d);
void rules_cue_shot_collected(int32_t d);
void rules_cue_scanner_blip(int32_t d);
void rules_cue_scanner_stop(int32_t d);
void rules_cue_lane_lit(int32_t d);
void rules_cue_lane_repeat(int32_t d);
void rules_cue_orbit_whoosh(int32_t d);
void rules_cue_lock_drop(int32_t d);
void rules_cue_fanfare(int32_t d);
void rules_cue_scan_tick_left();
void rules_cue_scan_tick_right();
void rules_cue_time_drive_ready();
void rules_cue_magnosave_lit();
void rules_cue_mode_start();
// Not silenced while tilted.
void rules_cue_random_shot_ready(int32_t d, int32_t volume);
void rules_cue_music_now(int32_t track);
// 1 while the MAGNO SAVE button would fire the magnet (the in-game interface shows its button).
int32_t rules_magnosave_available();
// The per-ball state of the shots and of the ball in play, at the start of each ball.
void rules_ball_in_play_start();
// The step of a ball in play (game state 2), once per machine tick.
void ball_in_play_tick();
