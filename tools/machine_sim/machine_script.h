#pragma once
// The runner's script of cabinet inputs: one command a line, times in seconds ("2.5s", or a bare
// number) or simulation ticks ("2625t"):
//   at 2.5s press START          at 3s release START
//   at 4s tap FIRE 0.2s          (press, and release after the duration; 0.1 s by default)
//   hold LEFT_FLIPPER 5s..5.3s   (press at the first time, release at the second)
//   at 9s nudge LEFT             (a 0.1 s tap of NUDGE_LEFT; RIGHT and FORWARD likewise)
//   end 12s                      (length of the run)
// '#' starts a comment.
#include <cstdint>
#include <string>
#include <vector>

struct SCRIPT_EVENT {
    int64_t tick;  // time in simulation ticks (1/1050 s)
    int32_t bits;  // cabinet input bits
    bool press;
    int32_t line;  // script line it came from
};

struct MACHINE_SCRIPT {
    std::vector<SCRIPT_EVENT> events;  // sorted by tick; equal ticks keep script order
    int64_t end_tick = -1;             // -1: not given
};

// Parses the script; on failure returns false with a message naming the line.
bool machine_script_parse(const std::string& text, MACHINE_SCRIPT& script, std::string& error);
// A time such as "2.5s", "2625t" or "3" (seconds), in ticks; false when it isn't one.
bool machine_script_time(const std::string& text, int64_t& tick);
// The bit of a button name (START, FIRE, LEFT_FLIPPER, ...), 0 when unknown.
int32_t machine_script_button(const std::string& name);
// The button names the script knows, for the usage text.
std::string machine_script_button_names();
