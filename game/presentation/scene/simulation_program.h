#pragma once
// The game scene in the program: the machine's host, data files and game-data file over the
// engine's log and file utilities, the start-up hooks that make the game scene (at an installed
// resolution of the current view) and pause it, the front end's hooks for the first scenes, and
// the optional input script (QUORVEX_INPUT_SCRIPT, see scripted_controls.h).

// Installs the start-up hooks; the services follow once the writable folder is known. Call before
// the program's main body.
void simulation_program_install();
// Once a frame, before the game scene's step: plays the input script, if any.
void simulation_program_frame(float dt);
// The game scene was drawn for the first time: the next buffer swap shows the table.
void simulation_program_first_drawn();
