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
//   switch PLUMB BOB            one switch closed for a tick
//   drain                       a ball in play drains (drain all: every one)
//   put ball in middle scoop    a ball in play comes to rest there (top scoop, lock 1..3, time
//                               zone lock alpha..delta); the coils that eject it send it back
//   score 1000000               points to the player up, as a playfield award would give them
//   set scanners 1 = 3          a player word the shots and awards keep (scanners, ramp_ways,
//                               souvenirs, continents, bonus_multiplier, extra_pending, score_units,
//                               extra_lit, video_mode_lit, scan_state)
//   set awards_allowed = 1      a rule word (awards_allowed, centre_stage, scoop_eject_delay,
//                               middle_scoop_held); both kinds can be expected too
//   expect score 1 = 1000000    see the observed names below
#include <cstdint>
#include <string>

// The names an expectation or a wait reads: score P (points), ball P (ball number), replay P,
// carry P (the carry word), buy_ins P, extra_pending P, state (the game state), player_up,
// players, credits, audit N, tilted, flippers, machine (the machine state), attract_page,
// ball_search_phase, upper_flipper, balls_in_play, trough, match_digit, match_winners, effect.
// Runs a script on a fresh machine started on the table layout in `data_root`; false when a line
// is wrong or an expectation fails, with every failure named by its line in `report`.
bool rules_rig_run(const std::string& script, const std::string& data_root, std::string& report);
