#pragma once
// The command-line options of the game program: each argument is one lower-case letter followed
// by its value, without a dash. The store is written while the arguments are parsed, before the
// main body runs, and read through one getter each afterwards.
#include "engine/base/CCGeometry.h"
#include "game/app/templates/game_string.h"

// One argument, UTF-8. A malformed or unknown argument is logged and changes nothing.
void command_line_parse_argument(const char* argument);
// Every argument after the program name.
void parse_command_line(int argument_count, const char* const* arguments);
// Puts every option back to its default (tests).
void command_line_reset();

const STRING& command_line_dmd_executable();
const STRING& command_line_feedback_executable();
int command_line_monitor_count();
const STRING& command_line_slave_name();
bool command_line_quick_start();
int command_line_backbox_sound_device();
int command_line_backbox_speaker_pair();
int command_line_playfield_sound_device();
int command_line_playfield_speaker_pair();
q2d::CCRect command_line_window_rectangle();
bool command_line_full_screen();
bool command_line_change_display_settings();

// A process with a slave name shows one display for the main game process.
bool command_line_is_slave();
// "Quorvex", in a slave followed by " - " and the slave name.
STRING window_title();

// The slave names a process may run as; they name its files and message queues.
bool is_known_slave_name(const char* name);
