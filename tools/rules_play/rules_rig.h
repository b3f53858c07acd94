#pragma once
// A whole machine, headless, with scripted balls in place of rolling ones: the supervisor, coils,
// mechanisms, switch build, lamps, sound dispatch, persistent data, input and the rules all run as
// in the game, while a script moves the balls between the trough, the shooter lane, the playfield,
// the scoops and the locks, answers the coils as the balls would, and closes the switches of the
// shots. `expect` lines check scores, audits and rule state along the way.
//
// The script language, the names a script reads and sets, and what a failed line reports are
// described with examples in docs/RULES_RIG.md. In short: `seed`, `set NAME [N] = VALUE`,
// `press`/`release`/`tap BUTTON`, `wait T`, `wait until NAME [N] OP VALUE within T` (OP one of
// = == != < <= > >=), `wait until display shows "TEXT"`, `launch`, `shot NAME`, `switch NAME`,
// `switches A + B`, `drain [all]`, `put ball in PLACE`, `score N`, `expect NAME [N] OP VALUE`,
// `expect display shows|lacks "TEXT"`, `expect display [not] "TEXT"`, `show display`,
// `print NAME [N], ...` (also `print machine`, `print speeches`).
#include <cstdint>
#include <string>

// Runs a script on a fresh machine started on the table layout in `data_root`; false when a line
// is wrong or an expectation fails, with every failure named by its line in `report`.
bool rules_rig_run(const std::string& script, const std::string& data_root, std::string& report);
