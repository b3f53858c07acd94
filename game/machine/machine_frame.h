#pragma once
// The machine's heart beat: the 1,050-per-second tick loop that spreads the 60-per-second step,
// the 50-per-second machine tick and the 120-per-second display step evenly over the ticks, and
// the start and end of the simulation and the machine.
#include <cstdint>

enum MACHINE_STATE : int32_t {
    MACHINE_STATE_INIT = 0,
    MACHINE_STATE_POWER_UP_TEST = 1,
    MACHINE_STATE_ATTRACT = 2,
    MACHINE_STATE_OPERATOR_MENU = 3,
    MACHINE_STATE_GAME = 4
};

// Indices of `tick_phase_counters`.
enum TICK_PHASE : int32_t {
    TICK_PHASE_STEP_60 = 0,
    TICK_PHASE_MACHINE_TICK = 1,
    TICK_PHASE_DISPLAY = 2,
    TICK_PHASE_COUNT = 3
};

// Cabinet buttons latched between machine ticks, in cabinet input word layout.
struct MACHINE_BUTTONS {
    int32_t held;
    int32_t pressed;
    int32_t repeat;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct MACHINE_FRAME_STATE {
    int32_t tick_phase_counters[TICK_PHASE_COUNT] = {525, 525, 525};
    int32_t machine_state = MACHINE_STATE_INIT;
    int32_t machine_clock_cs = 0;
    MACHINE_BUTTONS machine_buttons = {0, 0, 0};
    int32_t knocker_pending = 0;
    int32_t knocker_timer = 0;
    int32_t game_abort_hold_cs = 0;
    int32_t dmd_overlay_flag = 0;
    int32_t dmd_overlay_timer = 0;
    int32_t fatal_in_progress = 0;
    // Simulation ticks since the power-up reset (the first tick is 1), and how often each slower
    // step has run; they number the trace and let tests see the spread.
    uint32_t tick_count = 0;
    uint32_t steps_60_run = 0;
    uint32_t machine_ticks_run = 0;
    uint32_t display_steps_run = 0;
    // The machine state the trace last reported.
    int32_t traced_machine_state = MACHINE_STATE_INIT;
};
#pragma GCC diagnostic pop

extern MACHINE_FRAME_STATE& machine_frame;
extern int32_t (&tick_phase_counters)[TICK_PHASE_COUNT];
extern int32_t& machine_state;
extern int32_t& machine_clock_cs;
extern MACHINE_BUTTONS& machine_buttons;
extern int32_t& knocker_pending;
extern int32_t& knocker_timer;
extern int32_t& game_abort_hold_cs;
extern int32_t& dmd_overlay_flag;
extern int32_t& dmd_overlay_timer;

// Simulation start and end, at the game scene's start and exit.
void sim_init();
void sim_exit();
// Machine start (after sim_init and the render export's start) and end (before sim_exit).
void machine_init();
void machine_exit();

// Runs `count` ticks of 1/1050 s; the caller carries the fraction of its frame time. Polls the
// cabinet input once for the whole run. Returns 5 whatever happens.
int32_t machine_run_ticks(int32_t count);

// The steps the tick loop spreads out.
void machine_step_60hz();
void physics_step();
int32_t machine_tick();
