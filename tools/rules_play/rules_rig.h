#pragma once
// A whole machine, headless, with scripted balls in place of rolling ones: the supervisor, coils,
// mechanisms, switch build, lamps, sound dispatch, persistent data, input and the rules all run as
// in the game, while a script moves the balls between the trough, the shooter lane, the playfield,
// the scoops and the locks, answers the coils as the balls would, and closes the switches of the
// shots. `expect` lines check scores, audits and rule state along the way.
//
// A script, one command a line ('#' starts a comment):
//   seed 7                      the machine's random generator
//   set adjustment 9 = 10       a live adjustment (before START)
//   set credits = 3
//   set replay level = 20000000 the replay score, in points
//   press START / release START / tap FIRE
//   wait 2.5s                   run the machine
//   wait until state = 4 within 20s
//   launch                      fire the ball in the shooter lane into play
//   shot top ramp               the switches a shot closes, in order (see shot names)
//   switch PLUMB BOB            one switch closed for a tick (a drop target stays down until its
//                               bank's reset coil fires)
//   switches LEFT JET BUMPER + RIGHT JET BUMPER   closed together in one tick
//   drain                       a ball in play drains (drain all: every one)
//   put ball in middle scoop    a ball in play comes to rest there (top scoop, lock 1..3, time
//                               zone lock alpha..delta, magno lock); the coils that eject it send
//                               it back, a lock tube's release drops it one place down the tubes,
//                               and the magnet lets it go where the machine puts it
//   score 1000000               points to the player up, as a playfield award would give them
//   set scanners 1 = 3          a player word the shots and awards keep (scanners, ramp_ways,
//                               souvenirs, continents, bonus_multiplier, extra_pending, score_units,
//                               time_zone, skill_shots, magnosave_state, time_drive_left/right,
//                               best_ways, super_jets_level, jets_toward_super, quickshots_lit,
//                               quickshots_started, orbit_awards_collected,
//                               multiplier_extra_ball_given, rollover_left/right,
//                               scan_lane_s/c/a/n, extra_lit, video_mode_lit, scan_state,
//                               lit_continent, explorations_completed, locks_lit, balls_locked,
//                               frenzies_played, zone_enabled_Z, fragment_locked_Z (Z the zone
//                               0..5), universe_saved, lock_destination, time_travels)
//   set skill_target = 3        a rule global of the shots (skill_target, skill_shot_timer,
//                               secret_skill_shot, combo_step, ramp_run, random_shot,
//                               random_shot_level, left/right_ramp_lit, drop_letters,
//                               left/right_drops_reset, magnosave_window, magnosave_cooldown,
//                               lucky_escape_timer, orbit_run_count, jets_total,
//                               ramp_rampage_timer, ultra_jets_timer, drops_timeout,
//                               lock_refuse_timer, ball_saves_used, ball_saver_timer,
//                               multiplier_target, extra_ball_quickshot_timer, prompt_state,
//                               victory_timer, selection_awaiting_confirm, crystal_run_command,
//                               end_of_ball_silence, time_drive_display, quickshot_diverted,
//                               diverter_hold, wizard_start_score (a whole score, in units),
//                               travel_phase, selected_zone, frenzy_balls, and of the scoops:
//                               awards_allowed, centre_stage, scoop_eject_delay,
//                               middle_scoop_held, and of explorations and locks:
//                               exploration_mode, exploration_running, exploration_timer,
//                               lock_lit, lock_pending, frenzy_running, balls_wanted)
//   expect score 1 = 1000000    see the observed names below
//   expect display shows "GAME OVER"   one of the texts the display was last asked to draw
//                               contains it ("lacks" for none); also "wait until display shows ..."
//   show display                the display's list and its display_hash, into the report
//   set audit 1 = 50            an audit counter
//   tap MENU_NEXT               also MENU_PREVIOUS, MENU_SELECT, MENU_CANCEL, MENU_LEAVE, BOTH_FLIPPERS
//   expect display "TEXT"       a text the last machine tick put on the display (a menu line, a
//   expect display not "TEXT"   marker, a prompt); exactly
#include <cstdint>
#include <string>

// The names an expectation or a wait reads: score P (points), ball P (ball number), replay P,
// carry P (the carry word), buy_ins P, extra_pending P, state (the game state), player_up,
// players, credits, audit N, tilted, flippers, machine (the machine state), attract_page,
// ball_search_phase, upper_flipper, balls_in_play, trough, lock_tube N (balls resting in lock
// tube N), magno_lock, match_digit, match_winners, effect,
// effect_value, speech (the last one played), sound N (times effect N was played), coil N (times
// coil N fired), lamp_flash N (1 while a lamp event of lamp N runs), game_audit N (this game's
// count, before it is added to the audits at the game's end), bonus_step, bonus_count,
// display_hash (the display list of the last machine tick, 32 bits), and the player words and rule
// globals a script may set.
// adjustment N, menu_level, lamp N, lamps_on, flasher N, coil_active N, gi.
// Runs a script on a fresh machine started on the table layout in `data_root`; false when a line
// is wrong or an expectation fails, with every failure named by its line in `report`.
bool rules_rig_run(const std::string& script, const std::string& data_root, std::string& report);
