/*
 * Runs the timed continent explorations: it picks which exploration a lit continent holds in the
 * player's current time zone, starts it after a short delay, and each tick drives one mode handler
 * until the shot goal is met or the shared timer runs out. exploration_tick first turns lit shots
 * into shot_made (exploration_shots_update) and only then calls the handler, because every handler
 * reads shot_made. All modes share exploration_state: mode, timer, step, three counters, two
 * windows, progress and the points tally. exploration_completed marks the continent in the
 * player's explored grid, enables a time zone and stops the timer. Display values pack a picture
 * number, timer seconds and progress into one word.
 */
#include "game/rules/rules_explorations.h"

#include <algorithm>
#include <climits>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_ids.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_playfield_shots.h"
#include "game/rules/rules_time_travel.h"

// Bound into machine_world, so every function here reads and writes the same per-game exploration
// state as the rest of the rules.
EXPLORATION_STATE& exploration_state = machine_world.rules.explorations.exploration_state;
// Both are set to 300 by exploration_completed and count down by 2 a tick in continent_flash_tick,
// clamped at 0.
int32_t (&continent_flash_timers)[2] = machine_world.rules.explorations.continent_flash_timers;

namespace {

// Adjustment index: when p.continents_explored becomes exactly this value, an extra ball is lit
// once.
constexpr int32_t ADJ_CONTINENT_EXTRA_BALL_AT = 37;

// Audit counter indices passed to audit_count_game.
constexpr int32_t AUDIT_CONTINENTS_EXPLORED = 28;
constexpr int32_t AUDIT_CONTINENT_EXTRA_BALLS = 29;
constexpr int32_t AUDIT_EXPLORATIONS_STARTED = 30;
constexpr int32_t AUDIT_EXPLORATIONS_COMPLETED = 31;
constexpr int32_t AUDIT_GLOBAL_DOMINATIONS_COMPLETED = 49;

// Display effect ids. Any effect below EFFECT_FIRST_EXPLORATION counts as idle for display_idle,
// and EFFECT_FIRST_INTRO..EFFECT_LAST_INTRO is the intro range that exploration_start_delay_tick
// waits on.
constexpr int32_t EFFECT_CONTINENT_PROGRESS = 35;
constexpr int32_t EFFECT_BIG_POINTS = 100;
constexpr int32_t EFFECT_END_OF_TIME_TOTAL = 149;
constexpr int32_t EFFECT_FIRST_INTRO = 77;
constexpr int32_t EFFECT_LAST_INTRO = 85;
constexpr int32_t EFFECT_FIRST_EXPLORATION = 86;

// Played when a continent is collected without an exploration and for each domination light.
// ZONE_END_OF_TIME is compared with p.time_zone.
constexpr int32_t SOUND_CONTINENT_EXPLORED = 608;
constexpr int32_t ZONE_END_OF_TIME = 2;

// Indexed by continent number; continent_called_out reads it only after valid_continent passes.
constexpr int32_t CONTINENT_SPEECH[CONTINENTS] = {98, 91, 96, 97, 93, 94, 92, 95};

// By exploration 0..9.
constexpr int32_t EXPLORATION_EFFECT[10] = {0, 89, 93, 90, 87, 86, 92, 88, 91, 94};
// Audit index per mode. The -1 in slot 0 is never read, because exploration_start returns before
// using a mode outside EXPLORE_PYRAMID..EXPLORE_GLOBAL_DOMINATION.
constexpr int32_t START_AUDIT[10] = {-1, 42, 46, 34, 36, 38, 32, 40, 44, 48};
// Passed as the value of the start effect request in exploration_start.
constexpr int32_t START_VALUE[10] = {0, 46, 38, 74, 9, 0, 53, 19, 64, 85};
// Timer value at which the intro music and loop start. With a start timer of 6300 and a mark of
// 6150, the timer falls by 2 a tick and crosses the mark 75 ticks in.
constexpr int32_t INTRO_MARK[10] = {0, 7050, 6150, 6150, 6150, 7150, 6150, 6150, 6150, 6150};
// Once the timer drops below this, the top scoop is let go. Each mark sits 150 below its
// INTRO_MARK, so the ball is released 75 ticks after the intro starts.
constexpr int32_t RELEASE_MARK[10] = {0, 6900, 6000, 6000, 6000, 7000, 6000, 6000, 6000, 6000};
// Animation bank loaded at the intro; -1 loads none.
constexpr int32_t INTRO_BANK[10] = {-1, 5, 2, 9, 11, 12, 8, 6, 3, -1};
// Music track, looped group-667 effect and that loop's volume, by mode, used together at the intro
// mark.
constexpr int32_t INTRO_MUSIC[10] = {-1, 13, 10, 19, 22, 20, 17, 15, 12, 24};
constexpr int32_t INTRO_LOOP[10] = {-1, 25, 58, 59, 640, 647, 702, 642, 16, -1};
constexpr int32_t INTRO_LOOP_VOLUME[10] = {0, 16, 16, 16, 16, 16, 48, 32, 32, 0};

// Arrow lamp flashed for each XSHOT index when that shot is made; the middle-ramp and spinner
// entries share one lamp.
constexpr int32_t SHOT_ARROW_LAMP[XSHOTS] = {LAMP_TOP_RAMP_ARROW,    LAMP_LT_RAMP_ARROW,     LAMP_RT_RAMP_ARROW,
                                             LAMP_MIDDLE_RAMP_ARROW, LAMP_LEFT_ORBIT_ARROW,  LAMP_RIGHT_ORBIT_ARROW,
                                             LAMP_MIDDLE_RAMP_ARROW, LAMP_CENTRE_ARROW};

int32_t adjustment(int32_t n) { return game_data_state.adjust_snapshot[n]; }
// edge means the switch changed this tick; closed means its current level is closed.
bool edge(int32_t sw) { return switch_edges[sw] != 0; }
bool closed(int32_t sw) { return switch_levels[sw] != 0; }
// Returns 0 for n <= 0, so the modulo never divides by zero.
int32_t random_below(int32_t n) { return n > 0 ? machine_rand() % n : 0; }
void speech(int32_t n) { sound_speech(n); }
void sound669(int32_t effect, int32_t volume, int32_t pan = 0) { sound_play_group669_panned(effect, volume, pan); }
void sound667(int32_t effect, int32_t volume) { sound_play_group667(effect, volume); }
void loop667(int32_t effect, int32_t volume) { sound_play_group667_looped(effect, volume); }

bool valid_continent(int32_t c) { return c >= 0 && c < CONTINENTS; }
// Clamped so the explored index stays inside the player's grid even if time_zone is out of range.
int32_t zone_of(const PLAYER_STATE& p) { return std::clamp(p.time_zone, 0, TIME_ZONES - 1); }
// The grid is row-major: TIME_ZONES entries per continent, so continent 2 in zone 3 is slot 2 *
// TIME_ZONES + 3.
int32_t& explored(PLAYER_STATE& p, int32_t continent, int32_t zone) { return p.explored[continent * TIME_ZONES + zone]; }
// Steps forward through CONTINENT_EUROPE..CONTINENT_AFRICA and wraps to Europe. Any value below
// Europe, or Africa itself, also maps to Europe, so the result always lies in that range.
int32_t next_in_cycle(int32_t c) { return c >= CONTINENT_AFRICA || c < CONTINENT_EUROPE ? CONTINENT_EUROPE : c + 1; }

// Flashes the continent's lamp (offset from LAMP_ATLANTIS) and says its name; invalid numbers do
// nothing.
void continent_called_out(int32_t c, int32_t flash) {
    if (!valid_continent(c)) return;
    lamp_event_add(LAMP_ATLANTIS + c, flash);
    speech(CONTINENT_SPEECH[c]);
}

// Marks the continent explored in the current zone, then counts it, which can light the continent
// extra ball.
void mark_explored_and_count(PLAYER_STATE& p, int32_t c) {
    if (!valid_continent(c)) return;
    explored(p, c, zone_of(p)) = 1;
    rules_count_continent_explored();
}

// Whether the exploration shot was made this tick, lit or not.
bool shot_taken(int32_t shot) {
    // Orbits, spinner and top ramp use the ball-in-play flags, which are cleared at the start of
    // every step; the three ramps and the centre scoop use this tick's switch edges.
    switch (shot) {
        case XSHOT_TOP_RAMP: return top_ramp_shot != 0;
        case XSHOT_LEFT_RAMP: return edge(SWITCH_LEFT_RAMP_EXIT);
        case XSHOT_RIGHT_RAMP: return edge(SWITCH_RIGHT_RAMP_EXIT);
        case XSHOT_MIDDLE_RAMP: return edge(SWITCH_MIDDLE_RAMP_EXIT);
        case XSHOT_LEFT_ORBIT: return left_orbit_shot != 0;
        case XSHOT_RIGHT_ORBIT: return right_orbit_shot != 0;
        case XSHOT_SPINNER: return spinner_shot != 0;
        case XSHOT_CENTRE: return edge(SWITCH_MIDDLE_SCOOP);
        default: return false;
    }
}

// A window of the exploration counts down; true in the tick it runs out.
bool window_ran_out(int32_t& w) {
    // A window at 0 or below never reports. Otherwise it drops by 2 and reports true only in the
    // tick it reaches 0: a window of 3 goes to 1 (false), then to 0 (true).
    if (w <= 0) return false;
    w = std::max(0, w - 2);
    return w == 0;
}

// The display counts as free while the current effect id is below the first exploration effect.
bool display_idle() { return dmd_effect_current() < EFFECT_FIRST_EXPLORATION; }
void idle_picture(int32_t picture, int32_t duration) {
    if (display_idle()) exploration_show(picture, duration);
}

// Lights (1) the listed shots.
void light(std::initializer_list<int32_t> shots) {
    // Lit is 1. Handlers set 2 to mark a collected shot, which exploration_shots_update no longer
    // counts as made.
    for (int32_t s : shots) exploration_state.shot_lit[s] = 1;
}

// ---- The nine explorations. Each runs once per tick while its timer runs; timed_out is set in
// the tick the timer ran out.

void pyramid_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    // On timeout the handler only shows the result and plays the failure sounds; exploration_tick
    // has already cleared running.
    if (timed_out) {
        exploration_show_result(52, 300);
        sound667(692, 64);
        rules_cue_sound669(625, 32, 100);
        return;
    }
    // Chambers opened so far; the centre counts as one, so the centre plus the five shots it
    // lights makes six.
    int32_t& chambers = e.counter_b;
    // The centre is lit at the start with window_a at 1500. It opens either when the scoop is made
    // or when the window runs out. Only a scoop made while the window still ran scores the 25
    // million bonus, and setting the centre to 2 keeps this block from running again.
    if (e.shot_lit[XSHOT_CENTRE] == 1) {
        const bool window_running = e.window_a > 0;
        const bool ran_out = window_ran_out(e.window_a);
        if (e.shot_made[XSHOT_CENTRE] || ran_out) {
            light({XSHOT_LEFT_ORBIT, XSHOT_LEFT_RAMP, XSHOT_SPINNER, XSHOT_RIGHT_RAMP, XSHOT_RIGHT_ORBIT});
            chambers += 1;
            e.shot_lit[XSHOT_CENTRE] = 2;
            if (e.shot_made[XSHOT_CENTRE] && window_running && !ran_out) exploration_score(25000000);
            exploration_show_result(48, 300);
            sound669(51, 32);
            loop667(691, 32);
        }
    }
    // Any of these shots still lit 1 and made this tick is set to 2 and opens one chamber; several
    // in one tick all count.
    static constexpr int32_t chamber_shots[6] = {XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT, XSHOT_LEFT_RAMP,
                                                 XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP,   XSHOT_SPINNER};
    bool any = false;
    for (int32_t s : chamber_shots) {
        if (!e.shot_made[s]) continue;
        e.shot_lit[s] = 2;
        chambers += 1;
        any = true;
    }
    // Each chamber is a sixth: 3 chambers give 3 * 100 / 6 = 50.
    e.progress = chambers * 100 / 6;
    if (any) {
        exploration_score(5000000);
        exploration_show(50, 300);
        static constexpr int32_t callouts[4] = {755, 825, 756, 826};
        // Callouts exist for 2 to 5 chambers; the index is chambers - 2.
        if (chambers >= 2 && chambers <= 5) rules_cue_speech(callouts[chambers - 2], 100);
    }
    // The sixth chamber completes the exploration.
    if (chambers > 5) {
        speech(757);
        exploration_completed();
        exploration_show_result(51, 400);
        audit_count_game(43);
        sound667(692, 64);
        rules_cue_sound669(733, -64, 100);
        return;
    }
    // The idle picture is requested only while the display is free; a duration of -1 is used
    // before any chamber is open.
    if (chambers == 0) idle_picture(47, -1);
    else idle_picture(49, 50);
}

void volcano_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        exploration_show_result(45, 300);
        sound669(688, 96);
        speech(random_below(2) ? 752 : 751);
        return;
    }
    // water fills toward 48; carried is what the spinner has loaded, in steps of 16 up to 32.
    int32_t& water = e.counter_c;
    int32_t& carried = e.counter_b;
    const bool full = water >= 48;
    // Once full, the centre is lit and the spinner put out, and a centre scoop completes the
    // exploration. step makes the loop sound start only once.
    if (full) {
        if (e.step == 0) {
            e.step = 1;
            loop667(62, 32);
        }
        e.shot_lit[XSHOT_CENTRE] = 1;
        e.shot_lit[XSHOT_SPINNER] = 0;
        if (e.shot_made[XSHOT_CENTRE]) {
            exploration_completed();
            exploration_show_result(44, 300);
            audit_count_game(47);
            sound667(875, 32);
            rules_cue_sound669(883, -64, 100);
            return;
        }
    } else {
        e.shot_lit[XSHOT_CENTRE] = 0;
    }
    if (e.shot_made[XSHOT_SPINNER]) {
        carried += 16;
        exploration_show(41, 300);
        exploration_score(10000000);
        sound669(668, 64);
        // The speech plays only in the tick the load reaches exactly 32.
        if (carried == 32) rules_cue_speech(748, 2);
    }
    // Caps the load at two spinner shots; below that the spinner stays lit unless the water is
    // full.
    if (carried >= 32) {
        carried = 32;
        e.shot_lit[XSHOT_SPINNER] = 0;
    } else if (!full) {
        e.shot_lit[XSHOT_SPINNER] = 1;
    }
    // The ramps are lit only while something is carried, so a ramp pours the load in. Example: two
    // spinners carry 32, a ramp gives water 32; one more spinner and ramp give 48, and the volcano
    // is full.
    const int32_t ramps_lit = carried > 0 ? 1 : 0;
    e.shot_lit[XSHOT_TOP_RAMP] = e.shot_lit[XSHOT_LEFT_RAMP] = e.shot_lit[XSHOT_RIGHT_RAMP] = ramps_lit;
    if (e.shot_made[XSHOT_LEFT_RAMP] || e.shot_made[XSHOT_RIGHT_RAMP] || e.shot_made[XSHOT_TOP_RAMP]) {
        exploration_score(10000000);
        // Water is capped at 96, so progress can read up to 200.
        water = std::min(96, water + carried);
        carried = 0;
        exploration_show(42, 300);
        sound669(673, 64);
    }
    e.progress = water * 100 / 48;
    if (display_idle()) {
        if (water >= 48) {
            speech(824);
            exploration_show(43, 3000);
        } else {
            exploration_show(carried > 0 ? 40 : 39, 50);
        }
    }
}

void chunnel_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        sound669(70, 32);
        exploration_show_result(84, 500);
        sound667(888, 32);
        return;
    }
    // power is the drilling rate; distance is drilled ground, done at 10000.
    int32_t& power = e.counter_b;
    int32_t& distance = e.counter_c;
    // Step 0 waits for the start: a right orbit while window_a (1500 at start) runs gives power 2;
    // the window running out starts with power 1.
    if (e.step == 0) {
        const bool ran_out = window_ran_out(e.window_a);
        bool go = false;
        if (e.shot_made[XSHOT_RIGHT_ORBIT] && !ran_out) {
            power = 2;
            lamp_event_add(LAMP_RIGHT_ORBIT_ARROW, 100);
            e.shot_lit[XSHOT_RIGHT_ORBIT] = 0;
            go = true;
        } else if (ran_out) {
            power = 1;
            go = true;
        }
        if (go) {
            light({XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP, XSHOT_SPINNER});
            exploration_show(76, 500);
            sound_stop_group667();
            sound669(676, 32);
            loop667(75, 32);
            e.step = 1;
        } else {
            idle_picture(75, 10);
        }
        return;
    }
    if (e.step == 1) {
        // Each tick adds 2 * power. At power 2 that is 4 a tick, so 10000 takes 2500 ticks. Points
        // of power * 8000 are scored each tick while distance is below 20000.
        distance = std::min(20000, distance + 2 * power);
        if (distance < 20000) exploration_score(power * 8000);
        // Each lit drill shot made is put out and adds 1 power, so each can raise the rate only
        // once.
        static constexpr int32_t drill_shots[6] = {XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT, XSHOT_LEFT_RAMP,
                                                   XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP,   XSHOT_SPINNER};
        bool any = false;
        for (int32_t s : drill_shots) {
            if (!e.shot_made[s]) continue;
            e.shot_lit[s] = 0;
            power += 1;
            any = true;
        }
        if (any) {
            sound669(633, 32);
            exploration_show(78, 300);
        }
        e.progress = distance * 100 / 10000;
        // At 10000 every shot goes out except the left orbit, and step 2 waits for that final
        // shot.
        if (distance >= 10000) {
            for (int32_t& lit : e.shot_lit) lit = 0;
            e.shot_lit[XSHOT_LEFT_ORBIT] = 1;
            e.step = 2;
            exploration_show(79, 500);
            exploration_score(10000000);
            speech(801);
            sound669(877, 32);
            loop667(888, 16);
            return;
        }
        if (display_idle()) {
            exploration_show(77, 3000);
            // Hint speech is chosen at random only while power is below 4; two of the four draws
            // speak.
            if (power < 4) {
                const int32_t r = random_below(4);
                if (r == 0) speech(851);
                else if (r == 1) speech(799);
            }
        }
        return;
    }
    if (e.shot_made[XSHOT_LEFT_ORBIT]) {
        // The extra speech marks a finish made with less than 200 left on the timer.
        if (e.timer < 200) speech(853);
        exploration_completed();
        exploration_show_result(83, 500);
        audit_count_game(35);
        sound669(873, -64);
        sound667(888, 16);
        return;
    }
    idle_picture(80, 300);
}

void powerplant_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        exploration_show_result(18, 300);
        sound669(662, 48);
        return;
    }
    // Power climbs to 50. At 50 any orbit completes, lit or not, because left and right come from
    // shot_taken rather than shot_made.
    int32_t& power = e.counter_c;
    const bool left = shot_taken(XSHOT_LEFT_ORBIT);
    const bool right = shot_taken(XSHOT_RIGHT_ORBIT);
    if (power >= 50) {
        if (left || right) {
            exploration_completed();
            audit_count_game(37);
            exploration_show_result(17, 300);
            sound667(876, 32);
            rules_cue_sound669(884, -64, 100);
            return;
        }
    } else {
        // While the ball is on a rollover or jet bumper, window_a is held at 100 and the orbit
        // window closed; when window_a runs out after the ball leaves, window_b opens for 750.
        // window_b starts at 1000 in exploration_start.
        const bool in_jets = closed(SWITCH_LEFT_ROLLOVER) || closed(SWITCH_RIGHT_ROLLOVER) ||
                             closed(SWITCH_BOTTOM_JET_BUMPER) || closed(SWITCH_LEFT_JET_BUMPER) ||
                             closed(SWITCH_RIGHT_JET_BUMPER);
        if (in_jets) {
            e.window_b = 0;
            e.window_a = 100;
        } else if (window_ran_out(e.window_a)) {
            e.window_b = 750;
        }
        if (e.window_b > 0) {
            // An orbit inside window_b adds 15 power and closes the window, so each trip through
            // the jets pays once.
            if (left || right) {
                power += 15;
                e.window_b = 0;
                exploration_score(15000000);
                exploration_show(left ? 13 : 14, 300);
                sound669(631, 64, left ? -127 : 127);
            } else {
                window_ran_out(e.window_b);
            }
        }
        // Every jet bumper edge adds 1 power and 1 million; the picture alternates with power
        // parity.
        for (int32_t sw : {SWITCH_BOTTOM_JET_BUMPER, SWITCH_LEFT_JET_BUMPER, SWITCH_RIGHT_JET_BUMPER}) {
            if (!edge(sw)) continue;
            exploration_score(1000000);
            power += 1;
            exploration_show(power % 2 ? 11 : 12, 74);
        }
        // counter_a scales power to 0..2000 and sets how often counter_b steps through 0, 1, 2.
        // Example power 25: counter_a 1000, period 32 - 10 = 22, so counter_b advances when the
        // timer is a multiple of 22.
        e.counter_a = std::min(power, 50) * 40;
        const int32_t period = 32 - e.counter_a / 100;
        if (period > 0 && e.timer % period == 0) e.counter_b = (e.counter_b + 1) % 3;
        if (power >= 50) {
            power = 50;
            exploration_show(15, 300);
            loop667(646, 32);
            sound669(10, 64);
        }
    }
    e.progress = power * 100 / 51;
    if (display_idle()) {
        if (power < 50) {
            exploration_show(10, 3000);
        } else {
            speech(782);
            // counter_b 3 marks full power, outside the 0..2 cycle.
            e.counter_b = 3;
            exploration_show(16, 3000);
        }
    }
}

void robot_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        exploration_show_result(8, 400);
        sound669(33, 64);
        return;
    }
    // hits run to 20. Each drop target edge adds 2, a lit top ramp adds 10, and every made orbit
    // or ramp takes 1 back, never below 0.
    int32_t& hits = e.counter_c;
    // drop_letters is split into two banks of three bits: 0x07 and 0x38.
    constexpr int32_t left_bank = 0x07;
    constexpr int32_t right_bank = 0x38;
    // Completion is checked before this tick's hits, so reaching 20 completes on the next tick.
    if (hits >= 20) {
        exploration_completed();
        exploration_show_result(7, 500);
        audit_count_game(39);
        sound667(671, 64);
        rules_cue_sound669(872, -64, 200);
        return;
    }
    bool any = false;
    for (int32_t sw = SWITCH_MAGNET_M; sw <= SWITCH_MAGNET_G; ++sw) {
        if (!edge(sw)) continue;
        hits += 2;
        exploration_score(5000000);
        any = true;
    }
    if (any) {
        exploration_show(5, 200);
        sound669(652, 64, -64);
        // A hit in the first switch range clears the 0x38 bank's flags and resets that bank after
        // 2.
        if (drop_letters & right_bank) {
            drop_letters &= ~right_bank;
            rules_set_drops_reset_right(2);
        }
    }
    // The top ramp clears all letters and resets both banks, left after 20 and right after 40.
    if (e.shot_made[XSHOT_TOP_RAMP]) {
        exploration_score(25000000);
        hits += 10;
        exploration_show(6, 400);
        e.shot_lit[XSHOT_TOP_RAMP] = 0;
        drop_letters = 0;
        rules_set_drops_reset_right(40);
        rules_set_drops_reset_left(20);
        rules_cue_sound669(687, 64, 50);
    }
    // A full bank lights the top ramp, and also lights MAGNO SAVE if the player's magnosave_state
    // is 0.
    if (((drop_letters & left_bank) == left_bank || (drop_letters & right_bank) == right_bank) &&
        e.shot_lit[XSHOT_TOP_RAMP] == 0) {
        speech(833);
        e.shot_lit[XSHOT_TOP_RAMP] = 1;
        PLAYER_STATE& p = player();
        if (p.magnosave_state == 0) {
            lamp_event_add(LAMP_MAGNOSAVE, 100);
            p.magnosave_state = 1;
            sound669(635, 40, 127);
        }
    }
    any = false;
    for (int32_t sw = SWITCH_MAGNET_N; sw <= SWITCH_MAGNET_T; ++sw) {
        if (!edge(sw)) continue;
        hits += 2;
        exploration_score(5000000);
        any = true;
    }
    if (any) {
        exploration_show(4, 200);
        sound669(652, 64, 64);
        // A hit in the second switch range clears the 0x07 bank's flags and resets that bank after
        // 2.
        if (drop_letters & left_bank) {
            drop_letters &= ~left_bank;
            rules_set_drops_reset_left(2);
        }
    }
    if (e.shot_made[XSHOT_LEFT_ORBIT] || e.shot_made[XSHOT_RIGHT_ORBIT]) {
        hits = std::max(0, hits - 1);
        exploration_show(2, 300);
        sound669(654, 64);
    }
    if (e.shot_made[XSHOT_LEFT_RAMP] || e.shot_made[XSHOT_RIGHT_RAMP]) {
        hits = std::max(0, hits - 1);
        exploration_show(3, 200);
        sound669(21, 64);
    }
    e.progress = std::min(hits, 20) * 100 / 20;
    idle_picture(1, 10);
}

void rushmore_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        exploration_show_result(63, 300);
        sound669(655, 32);
        return;
    }
    // climbed counts lit ramp shots; the fourth completes. At 3 the middle ramp and spinner are
    // lit, and the middle ramp is lowered unless combo_step is 2.
    int32_t& climbed = e.counter_b;
    if (climbed == 3) {
        if (e.shot_lit[XSHOT_MIDDLE_RAMP] == 0) e.shot_lit[XSHOT_MIDDLE_RAMP] = 1;
        if (e.shot_lit[XSHOT_SPINNER] == 0) e.shot_lit[XSHOT_SPINNER] = 1;
        if (combo_step != 2) coil_fire(COIL_MIDDLE_RAMP_DOWN, 50, 390);
    }
    // The order top, left, right, middle.
    static constexpr int32_t order[4] = {XSHOT_TOP_RAMP, XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_MIDDLE_RAMP};
    // counter_a follows the order top, left, right, middle. It starts at 1, a shot at position i
    // moves it from i + 1 to i + 2, and any out-of-order shot drops it to 0. Example: top then
    // left gives 1, 2, 3.
    for (int32_t i = 0; i < 4; ++i) {
        if (!shot_taken(order[i])) continue;
        e.counter_a = e.counter_a == i + 1 ? i + 2 : 0;
    }
    bool ends = false;
    int32_t climbs = 0;
    // Every lit shot made this tick is put out and counts one climb, handled one at a time below.
    for (int32_t s : {XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_TOP_RAMP, XSHOT_MIDDLE_RAMP, XSHOT_SPINNER}) {
        if (!e.shot_made[s]) continue;
        e.shot_lit[s] = 0;
        climbs += 1;
        if (s == XSHOT_MIDDLE_RAMP || s == XSHOT_SPINNER) ends = true;
    }
    for (int32_t i = 0; i < climbs; ++i) {
        climbed += 1;
        // Each climb is a quarter: climbed 2 shows 50.
        e.progress = std::min(climbed, 4) * 100 / 4;
        if (climbed == 1) {
            exploration_score(5000000);
            exploration_show(55, 500);
            sound669(22, 48);
        } else if (climbed == 2) {
            exploration_score(15000000);
            exploration_show(57, 500);
            sound669(677, 48);
        } else if (climbed == 3) {
            exploration_score(30000000);
            exploration_show(59, 500);
            sound669(677, 48);
        } else {
            speech(768);
            exploration_completed();
            exploration_show_result(61, 500);
            rules_cue_sound669(874, -64, 100);
            audit_count_game(33);
            return;
        }
    }
    // A middle-ramp or spinner shot that does not complete stops the exploration at once, without
    // the timed-out result.
    if (ends) {
        e.timer = 0;
        e.running = 0;
        return;
    }
    if (display_idle()) {
        if (climbed == 0) {
            exploration_show(54, 3000);
            speech(864);
        } else if (climbed == 1) {
            exploration_show(56, 3000);
        } else if (climbed == 2) {
            exploration_show(58, 3000);
            if (random_below(15) == 0) speech(766);
        } else {
            exploration_show(60, 3000);
            speech(767);
        }
    }
}

void chariot_score() { exploration_score(10000000); }

// Right-side shot in the race. Step 0 moves to 3, step 1 only cues speech, step 2 counts passes
// (two make a lap and return to 0), and step 3 adds a lap, going to 1 on the second lap. counter_c
// laps are shared with chariot_left.
void chariot_right(int32_t& step, int32_t& passes, int32_t& laps) {
    switch (step) {
        case 0:
            chariot_score();
            step = 3;
            passes = 0;
            exploration_show(24, 200);
            sound669(26, 48);
            break;
        case 1:
            rules_cue_speech(847, 2);
            exploration_show(31, 200);
            break;
        case 2:
            passes += 1;
            if (passes == 2) {
                laps += 1;
                passes = 0;
                step = 0;
                exploration_show(34, 300);
                chariot_score();
                sound669(67, 48);
            } else {
                chariot_score();
                exploration_show(33, 200);
                sound669(29, 48);
            }
            break;
        default:
            laps += 1;
            passes = 0;
            if (laps == 2) {
                step = 1;
                exploration_show(28, 300);
                rules_cue_speech(789, 2);
            } else {
                step = 3;
                exploration_show(26, 300);
            }
            sound669(67, 48);
            chariot_score();
            break;
    }
}

// Left-side mirror of chariot_right. Step 1 moves to 2, step 0 only cues speech, step 3 counts
// passes (two make a lap and go to 1), and step 2 adds a lap, going to 0 on the second lap.
void chariot_left(int32_t& step, int32_t& passes, int32_t& laps) {
    switch (step) {
        case 0:
            exploration_show(30, 200);
            rules_cue_speech(847, 2);
            break;
        case 1:
            chariot_score();
            step = 2;
            passes = 0;
            exploration_show(25, 200);
            sound669(26, 48);
            break;
        case 2:
            laps += 1;
            chariot_score();
            passes = 0;
            if (laps == 2) {
                step = 0;
                exploration_show(29, 200);
                rules_cue_speech(789, 2);
            } else {
                step = 2;
                exploration_show(27, 200);
            }
            sound669(67, 48);
            break;
        default:
            passes += 1;
            if (passes == 2) {
                laps += 1;
                passes = 0;
                step = 1;
                exploration_show(35, 300);
                chariot_score();
                sound669(67, 48);
            } else {
                exploration_show(32, 200);
                chariot_score();
                sound669(29, 48);
            }
            break;
    }
}

void chariot_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        exploration_show_result(37, 300);
        sound669(67, 48);
        return;
    }
    const bool left = e.shot_made[XSHOT_LEFT_RAMP] || e.shot_made[XSHOT_LEFT_ORBIT];
    const bool right = e.shot_made[XSHOT_RIGHT_RAMP] || e.shot_made[XSHOT_RIGHT_ORBIT];
    // Steps 0 and 2 handle a right shot first and steps 1 and 3 a left shot first, so when both
    // sides are made in one tick the order follows the current step.
    if (e.step == 0 || e.step == 2) {
        if (right) chariot_right(e.step, e.counter_a, e.counter_c);
        if (left) chariot_left(e.step, e.counter_a, e.counter_c);
    } else {
        if (left) chariot_left(e.step, e.counter_a, e.counter_c);
        if (right) chariot_right(e.step, e.counter_a, e.counter_c);
    }
    // Progress is the raw lap count 0..3, not a percentage; three laps complete.
    e.progress = e.counter_c;
    if (e.counter_c >= 3) {
        speech(790);
        exploration_completed();
        exploration_show_result(36, 400);
        audit_count_game(41);
        sound667(29, 48);
        rules_cue_sound669(734, -64, 100);
        return;
    }
    // Idle picture by step; the clamp keeps the index inside the table.
    static constexpr int32_t idle[4] = {22, 23, 20, 21};
    idle_picture(idle[std::clamp(e.step, 0, 3)], 100);
}

void dinosaur_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    if (timed_out) {
        const bool late = e.step >= 2;
        exploration_show_result(late ? 72 : 71, 300);
        sound669(late ? 871 : 38, 32);
        return;
    }
    // Four escapes complete: left orbit, then right orbit, then two more at the switching orbits.
    int32_t& escapes = e.counter_c;
    if (e.step == 0) {
        if (e.shot_made[XSHOT_LEFT_ORBIT]) {
            exploration_score(10000000);
            escapes += 1;
            exploration_show(69, 300);
            e.step = 1;
            sound669(46, 32);
        } else {
            idle_picture(66, 50);
        }
    } else if (e.step == 1) {
        e.shot_lit[XSHOT_LEFT_ORBIT] = 0;
        e.shot_lit[XSHOT_RIGHT_ORBIT] = 1;
        if (e.shot_made[XSHOT_RIGHT_ORBIT]) {
            exploration_score(10000000);
            escapes += 1;
            exploration_show(69, 300);
            e.step = 2;
            sound669(46, 32);
            loop667(869, 32);
        } else {
            idle_picture(65, 50);
        }
    } else {
        // From step 2 on, the lit orbit swaps when the timer's last two digits fall below 20, and
        // a grace of 26 (13 ticks) follows. The grace carries the timer past that band, so there
        // is one swap per 100 timer units. During the grace either orbit counts, lit or not.
        const bool grace = e.counter_a > 0;
        if (grace) {
            window_ran_out(e.counter_a);
        } else if (e.timer % 100 < 20) {
            std::swap(e.shot_lit[XSHOT_LEFT_ORBIT], e.shot_lit[XSHOT_RIGHT_ORBIT]);
            e.counter_a = 26;
        }
        const bool lit_made = e.shot_made[XSHOT_LEFT_ORBIT] || e.shot_made[XSHOT_RIGHT_ORBIT];
        const bool any_orbit = shot_taken(XSHOT_LEFT_ORBIT) || shot_taken(XSHOT_RIGHT_ORBIT);
        if (lit_made || (grace && any_orbit)) {
            exploration_score(15000000);
            escapes += 1;
            exploration_show(70, 300);
            e.step += 1;
            sound669(870, 32);
        } else {
            idle_picture(e.step == 2 ? 67 : 68, 50);
        }
    }
    // Each escape is a quarter; escapes past 4 still show 100.
    e.progress = std::min(escapes, 4) * 100 / 4;
    if (escapes >= 4) {
        exploration_completed();
        exploration_show_result(73, 300);
        audit_count_game(45);
        sound669(0, -64);
        speech(random_below(2) ? 867 : 844);
    }
}

void global_domination_tick(bool timed_out) {
    EXPLORATION_STATE& e = exploration_state;
    PLAYER_STATE& p = player();
    const bool end_of_time = p.time_zone == ZONE_END_OF_TIME;
    // The points since the wizard start, whole (the score may have carried meanwhile).
    const int64_t gained_units = score_total(p) - static_cast<int64_t>(static_cast<uint32_t>(wizard_start_score));
    if (timed_out) {
        // In the end-of-time zone, the timeout freezes play and takes back the wizard extra ball
        // while it is still lit. It shows the gain clamped to INT32_MAX and clears warp_time. This
        // handler never calls exploration_completed, so it always runs until the timer ends.
        if (end_of_time) {
            rules_freeze_play();
            if (wizard_extra_ball_given && p.extra_balls_lit > 0) p.extra_balls_lit -= 1;
            const int64_t shown = std::clamp<int64_t>(gained_units * 10, 0, INT32_MAX);
            dmd_effect_request_value(EFFECT_END_OF_TIME_TOTAL, 3000, static_cast<int32_t>(shown));
            warp_time = 0;
        } else {
            exploration_show_result(97, 200);
        }
        return;
    }
    rules_countdown_callouts(e.timer);
    if (end_of_time && !wizard_extra_ball_given && gained_units > 100000000) {
        wizard_extra_ball_given = 1;
        rules_light_extra_ball();
    }
    // A spinner shot opens window_a for 300; a top ramp inside it adds two domination lights
    // instead of one.
    if (spinner_shot) e.window_a = 300;
    else window_ran_out(e.window_a);
    // Each counted closure scores counter_b * 500,000: with counter_b 3 and two closures that is
    // 3,000,000. counter_c keeps the running total, capped at INT32_MAX.
    const int32_t closures = rules_search_switch_count();
    if (closures > 0) {
        const int32_t points = closures * e.counter_b * 500000;
        exploration_score(points);
        e.counter_c = static_cast<int32_t>(std::min<int64_t>(int64_t{e.counter_c} + points, INT32_MAX));
        e.counter_a += 1;
        // A random flasher pulses, except when the spinner switch changed this tick.
        if (!edge(SWITCH_SPINNER)) flasher_pulse(random_below(FLASHER_COUNT), 50);
    }
    if (e.shot_made[XSHOT_TOP_RAMP] && e.counter_b < 7) {
        flasher_sequence_start(1);
        sound669(SOUND_CONTINENT_EXPLORED, -64);
        const int32_t more = e.window_a > 0 ? 2 : 1;
        e.window_a = 0;
        for (int32_t i = 0; i < more; ++i) {
            // Lights are written only below CONTINENTS, so the array index stays in bounds while
            // counter_b keeps counting.
            if (e.counter_b < CONTINENTS) e.domination_lights[e.counter_b] = 2;
            e.counter_b += 1;
        }
    }
    // Reaching 7 to 9 lights counts the audit once; setting 10 and putting out the top ramp stops
    // further steps.
    if (e.counter_b >= 7 && e.counter_b <= 9) {
        audit_count_game(AUDIT_GLOBAL_DOMINATIONS_COMPLETED);
        e.counter_b = 10;
        e.shot_lit[XSHOT_TOP_RAMP] = 0;
        speech(265);
    }
    // Progress is counter_c in units of 500,000.
    e.progress = e.counter_c / 500000;
    idle_picture(e.counter_b + 86, 10);
}

void continent_flash_tick() {
    for (int32_t& t : continent_flash_timers) t = std::max(0, t - 2);
}

}  // namespace

// Atlantis holds global domination in every zone. Zones 1, 3, 4 and 5 each give an exploration to
// two continents, and any other continent or zone has none.
int32_t exploration_for_continent(int32_t continent, int32_t zone) {
    if (continent == CONTINENT_ATLANTIS) return EXPLORE_GLOBAL_DOMINATION;
    switch (zone) {
        case 1:
            return continent == CONTINENT_ANTARCTICA       ? EXPLORE_POWERPLANT
                   : continent == CONTINENT_SOUTH_AMERICA ? EXPLORE_ROBOT
                                                           : EXPLORE_NONE;
        case 3:
            return continent == CONTINENT_AFRICA ? EXPLORE_PYRAMID
                   : continent == CONTINENT_EUROPE ? EXPLORE_CHARIOT
                                                   : EXPLORE_NONE;
        case 4:
            return continent == CONTINENT_ASIA ? EXPLORE_VOLCANO
                   : continent == CONTINENT_AUSTRALASIA ? EXPLORE_DINOSAUR
                                                        : EXPLORE_NONE;
        case 5:
            return continent == CONTINENT_EUROPE ? EXPLORE_CHUNNEL
                   : continent == CONTINENT_NORTH_AMERICA ? EXPLORE_RUSHMORE
                                                          : EXPLORE_NONE;
        default:
            return EXPLORE_NONE;
    }
}

// Maps modes 1..9 through EXPLORATION_EFFECT and anything else to 0; the show functions return
// early on 0.
int32_t exploration_effect(int32_t mode) { return mode >= 1 && mode <= 9 ? EXPLORATION_EFFECT[mode] : 0; }

// Counts continents explored in the current zone, Atlantis included.
int32_t rules_zone_explored_count() {
    PLAYER_STATE& p = player();
    int32_t n = 0;
    for (int32_t c = 0; c < CONTINENTS; ++c) n += explored(p, c, zone_of(p)) ? 1 : 0;
    return n;
}

// Unless Atlantis is already lit, the cycle makes at most CONTINENTS steps from the lit continent
// to the next unexplored one; if none is left, Atlantis is lit. Once Atlantis is explored in this
// zone, CONTINENT_NONE_LEFT is lit.
void rules_advance_lit_continent() {
    PLAYER_STATE& p = player();
    const int32_t z = zone_of(p);
    if (p.lit_continent != CONTINENT_ATLANTIS) {
        int32_t c = p.lit_continent;
        bool found = false;
        for (int32_t i = 0; i < CONTINENTS && !found; ++i) {
            c = next_in_cycle(c);
            found = !explored(p, c, z);
        }
        p.lit_continent = found ? c : CONTINENT_ATLANTIS;
    }
    if (explored(p, CONTINENT_ATLANTIS, z)) p.lit_continent = CONTINENT_NONE_LEFT;
}

// Runs only for a lit continent in Europe..Africa. It searches the rest of the cycle for an
// unexplored continent, and if the lit one holds an exploration it accepts only continents without
// one. A match sets alternate_continent; no match closes alternate_window.
void rules_find_alternate_continent() {
    EXPLORATION_STATE& e = exploration_state;
    PLAYER_STATE& p = player();
    const int32_t z = zone_of(p);
    const int32_t lit = p.lit_continent;
    if (lit < CONTINENT_EUROPE || lit > CONTINENT_AFRICA) {
        e.alternate_window = 0;
        return;
    }
    const bool lit_holds_one = exploration_for_continent(lit, z) != EXPLORE_NONE;
    int32_t c = lit;
    for (int32_t i = 0; i < CONTINENTS; ++i) {
        c = next_in_cycle(c);
        if (c == lit) break;
        if (!explored(p, c, z) && (!lit_holds_one || exploration_for_continent(c, z) == EXPLORE_NONE)) {
            e.alternate_continent = c;
            return;
        }
    }
    e.alternate_window = 0;
}

void rules_count_continent_explored() {
    PLAYER_STATE& p = player();
    audit_count_game(AUDIT_CONTINENTS_EXPLORED);
    p.continents_explored += 1;
    // The extra ball is lit on exact equality, so only once per player.
    if (p.continents_explored == adjustment(ADJ_CONTINENT_EXTRA_BALL_AT)) {
        rules_light_extra_ball();
        audit_count_game(AUDIT_CONTINENT_EXTRA_BALLS);
    }
}

void rules_continent_progress() {
    PLAYER_STATE& p = player();
    // At the threshold the level rises and pays 25 million times the new level (level 2 pays 50
    // million), and the threshold moves 5 further.
    if (p.continents_explored >= p.big_points_at) {
        p.big_points_level += 1;
        // 25 million a level: past level 85 that no longer fits the effect's word, so it saturates.
        const int64_t award = int64_t{25000000} * p.big_points_level;
        dmd_effect_request_value(EFFECT_BIG_POINTS, 250, static_cast<int32_t>(std::min<int64_t>(award, INT32_MAX)));
        rules_add_millions(25 * p.big_points_level);
        p.big_points_at += 5;
        return;
    }
    const int32_t extra_ball_at = adjustment(ADJ_CONTINENT_EXTRA_BALL_AT);
    // Otherwise the value packs continents * 256 plus a target. Example: 3 explored, big points at
    // 5, extra ball at 4 gives 3 * 256 + 0x10000 + 4; the 0x10000 bit marks the extra ball as the
    // nearer goal.
    const int32_t value = extra_ball_at > p.continents_explored && extra_ball_at <= p.big_points_at
                              ? p.continents_explored * 256 + 0x10000 + extra_ball_at
                              : p.continents_explored * 256 + p.big_points_at;
    dmd_effect_request_value(EFFECT_CONTINENT_PROGRESS, 150, value);
}

// Marks each Europe..Africa continent with no exploration in this zone as explored. With counted
// set, each one is also counted and shows progress, and the lit continent moves on once at the
// end.
void rules_spot_empty_continents(int32_t counted) {
    PLAYER_STATE& p = player();
    const int32_t z = zone_of(p);
    for (int32_t c = CONTINENT_EUROPE; c <= CONTINENT_AFRICA; ++c) {
        if (explored(p, c, z) || exploration_for_continent(c, z) != EXPLORE_NONE) continue;
        explored(p, c, z) = 1;
        if (counted) {
            rules_count_continent_explored();
            rules_continent_progress();
        }
    }
    if (counted) {
        rules_advance_lit_continent();
        sound669(SOUND_CONTINENT_EXPLORED, 64);
    }
}

// Flashes the seven continent lamps; Atlantis is not among them.
void rules_flash_continents() {
    for (int32_t lamp : {LAMP_EUROPE, LAMP_AUSTRALASIA, LAMP_ANTARCTICA, LAMP_ASIA, LAMP_AFRICA, LAMP_NORTH_AMERICA,
                         LAMP_SOUTH_AMERICA})
        lamp_event_add(lamp, 100);
}

void exploration_intro() {
    switch (exploration_state.mode) {
        case EXPLORE_PYRAMID: dmd_effect_set(80, 400); sound669(893, 32); break;
        case EXPLORE_VOLCANO: dmd_effect_set(84, 400); sound669(887, 32); break;
        case EXPLORE_CHUNNEL: dmd_effect_set(81, 400); sound669(681, 32); break;
        case EXPLORE_POWERPLANT: dmd_effect_set(78, 400); sound669(889, 32); break;
        case EXPLORE_ROBOT: dmd_effect_set(77, 400); sound669(881, 32); break;
        case EXPLORE_RUSHMORE: dmd_effect_set(83, 400); sound669(879, 32); break;
        case EXPLORE_CHARIOT: dmd_effect_set(79, 400); rules_cue_sound669(880, 32, 26); break;
        case EXPLORE_DINOSAUR:
            dmd_effect_set(82, 400);
            sound_play_group667(672, 32);
            sound669(878, 32);
            break;
        case EXPLORE_GLOBAL_DOMINATION: dmd_effect_set(85, 400); break;
        default: break;
    }
}

// Holds the ball in the top scoop until exploration_tick releases it at RELEASE_MARK.
void exploration_prepare() {
    fast_rules.top_scoop_held = 1;
    exploration_state.start_delay = exploration_state.mode == EXPLORE_CHUNNEL ? 50 : 100;
}

void rules_award_start_exploration() {
    EXPLORATION_STATE& e = exploration_state;
    PLAYER_STATE& p = player();
    const int32_t lit = p.lit_continent;
    // Only a valid lit continent can start anything here.
    if (!valid_continent(lit)) return;
    e.mode = exploration_for_continent(lit, zone_of(p));
    continent_called_out(lit, 100);
    if (e.mode != EXPLORE_NONE) {
        // A continent that holds an exploration keeps the centre scoop's ball for 300, and the
        // start delay grows to 200 (150 for the chunnel). A continent with none is simply marked
        // explored and counted.
        scoop_eject_delay = 300;
        e.continent = lit;
        exploration_intro();
        exploration_prepare();
        e.start_delay += 100;
    } else {
        explored(p, lit, zone_of(p)) = 1;
        rules_count_continent_explored();
    }
}

void rules_top_ramp_explore() {
    EXPLORATION_STATE& e = exploration_state;
    // The diverter timer counts down even when exploring is off.
    e.diverter_timer = std::max(0, e.diverter_timer - 2);
    // With exploring off, the top ramp pays the paradox award only when no mode runs and the combo
    // ladder is at 0.
    if (!exploring_enabled) {
        if (top_ramp_shot && no_mode_running && combo_step == 0) rules_paradox_award();
        return;
    }
    // A spinner shot opens a 300 window. While it runs, an alternate continent is searched each
    // tick, and the top ramp can also collect it.
    if (spinner_shot) e.alternate_window = 300;
    if (e.alternate_window > 0) {
        e.alternate_window = std::max(0, e.alternate_window - 2);
        if (e.alternate_window > 0) rules_find_alternate_continent();
    }
    if (!top_ramp_shot) return;

    PLAYER_STATE& p = player();
    const int32_t z = zone_of(p);
    const int32_t lit = p.lit_continent;
    if (!valid_continent(lit)) return;
    e.diverter_timer = 0;
    e.mode = exploration_for_continent(lit, z);
    const bool alternate_open = e.alternate_window > 0 && valid_continent(e.alternate_continent);
    const int32_t alternate = e.alternate_continent;
    // If the lit continent has no exploration but the open alternate has one, the lit callout is
    // skipped because the alternate is called below.
    if (e.mode == EXPLORE_NONE) {
        if (!(alternate_open && exploration_for_continent(alternate, z) != EXPLORE_NONE))
            continent_called_out(lit, 200);
        mark_explored_and_count(p, lit);
    } else {
        e.continent = lit;
        continent_called_out(lit, 200);
    }
    // A lit continent with no exploration lets the alternate supply the exploration; otherwise the
    // alternate is only marked explored and counted.
    if (alternate_open) {
        e.alternate_window = 0;
        if (alternate != lit) {
            if (e.mode == EXPLORE_NONE) {
                continent_called_out(alternate, 200);
                const int32_t mode = exploration_for_continent(alternate, z);
                if (mode != EXPLORE_NONE) {
                    e.mode = mode;
                    e.continent = alternate;
                } else {
                    mark_explored_and_count(p, alternate);
                }
            } else {
                mark_explored_and_count(p, alternate);
            }
        }
    }
    rules_advance_lit_continent();
    // Starting an exploration fires the high diverter and sets diverter_timer to 498. Without one,
    // the collected continent's progress is shown.
    if (e.mode != EXPLORE_NONE) {
        exploration_intro();
        lamp_event_add(LAMP_TOP_RAMP_EXPLORE_CONT, 200);
        coil_fire(COIL_HIGH_DIVERTER, 200, 390);
        e.diverter_timer = 498;
    } else {
        sound669(SOUND_CONTINENT_EXPLORED, 64);
        rules_continent_progress();
    }
}

// Counts the delay down by 2 and starts the exploration when it ends, or earlier as soon as no
// intro effect (77..85) is on the display.
void exploration_start_delay_tick() {
    EXPLORATION_STATE& e = exploration_state;
    if (e.start_delay <= 0) return;
    e.start_delay = std::max(0, e.start_delay - 2);
    const int32_t shown = dmd_effect_current();
    if (e.start_delay == 0 || shown < EFFECT_FIRST_INTRO || shown > EFFECT_LAST_INTRO) exploration_start();
}

void exploration_start() {
    EXPLORATION_STATE& e = exploration_state;
    const int32_t mode = e.mode;
    // An out-of-range mode only clears the delay.
    if (mode < EXPLORE_PYRAMID || mode > EXPLORE_GLOBAL_DOMINATION) {
        e.start_delay = 0;
        return;
    }
    // Resets all shared counters and windows before the mode sets its own. The default timer of
    // 6300 lasts 3150 ticks at 2 a tick.
    for (int32_t& s : e.shot_lit) s = 0;
    e.step = e.counter_a = e.counter_b = e.counter_c = 0;
    e.window_a = e.window_b = 0;
    e.progress = e.tally = e.start_delay = 0;
    e.timer = 6300;
    e.running = 1;
    // Global domination is left out of the started-explorations audit but still counts its own
    // START_AUDIT.
    if (mode != EXPLORE_GLOBAL_DOMINATION) audit_count_game(AUDIT_EXPLORATIONS_STARTED);
    audit_count_game(START_AUDIT[mode]);
    dmd_effect_request_value(EXPLORATION_EFFECT[mode], 300, START_VALUE[mode]);
    int32_t& strong_eject = fast_rules.top_scoop_strong_eject;
    switch (mode) {
        case EXPLORE_PYRAMID:
            e.timer = 7200;
            e.shot_lit[XSHOT_CENTRE] = 1;
            e.window_a = 1500;
            strong_eject = 1;
            break;
        case EXPLORE_VOLCANO:
            lock_light_progress = 0;
            strong_eject = 1;
            break;
        case EXPLORE_CHUNNEL:
            e.window_a = 1500;
            e.shot_lit[XSHOT_RIGHT_ORBIT] = 1;
            strong_eject = 1;
            break;
        case EXPLORE_POWERPLANT:
            e.window_b = 1000;
            strong_eject = 1;
            break;
        case EXPLORE_ROBOT:
            e.timer = 7300;
            light({XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT});
            strong_eject = 0;
            drop_letters = 0;
            rules_set_drops_reset_left(20);
            rules_set_drops_reset_right(40);
            break;
        case EXPLORE_RUSHMORE:
            light({XSHOT_TOP_RAMP, XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP});
            e.shot_lit[XSHOT_MIDDLE_RAMP] = 0;
            e.counter_a = 1;
            strong_eject = 0;
            break;
        case EXPLORE_CHARIOT:
            light({XSHOT_LEFT_RAMP, XSHOT_RIGHT_RAMP, XSHOT_LEFT_ORBIT, XSHOT_RIGHT_ORBIT});
            e.step = machine_rand() & 1;
            strong_eject = 1;
            break;
        case EXPLORE_DINOSAUR:
            e.shot_lit[XSHOT_LEFT_ORBIT] = 1;
            strong_eject = 1;
            break;
        // Global domination counts and marks its continent at the start, moves the lit continent
        // on, lights the top ramp and starts with one domination light.
        default: {
            PLAYER_STATE& p = player();
            rules_count_continent_explored();
            if (valid_continent(e.continent)) explored(p, e.continent, zone_of(p)) = 1;
            rules_advance_lit_continent();
            e.shot_lit[XSHOT_TOP_RAMP] = 1;
            e.counter_b = 1;
            for (int32_t& d : e.domination_lights) d = 0;
            e.domination_lights[0] = 2;
            strong_eject = 0;
            break;
        }
    }
}

// Pays 50 million and marks the continent. It lights that continent, then advances, so the next
// unexplored continent after it is lit.
void exploration_completed() {
    EXPLORATION_STATE& e = exploration_state;
    PLAYER_STATE& p = player();
    const int32_t z = zone_of(p);
    rules_count_continent_explored();
    sound_stop_group667();
    e.music_stop_timer = 300;
    exploration_score(50000000);
    if (valid_continent(e.continent)) {
        explored(p, e.continent, z) = 1;
        p.lit_continent = e.continent;
        rules_advance_lit_continent();
    }
    p.explorations_completed += 1;
    // Tachyonium enables one more zone for time travel, in this order.
    for (int32_t zone : {1, 5, 3, 4, 0}) {
        if (p.zone_enabled[zone]) continue;
        p.zone_enabled[zone] = 1;
        break;
    }
    // Every eighth completion also enables the end-of-time zone.
    if (p.explorations_completed % 8 == 0) p.zone_enabled[ZONE_END_OF_TIME] = 1;
    audit_count_game(AUDIT_EXPLORATIONS_COMPLETED);
    // Stops the exploration without timed_out; the music stop timer and both continent flash
    // timers start at 300.
    e.timer = 0;
    e.running = 0;
    continent_flash_timers[0] = continent_flash_timers[1] = 300;
}

void exploration_score(int32_t points) {
    rules_add_points(points);
    // The tally is kept in tens: 25,000,000 points add 2,500,000.
    exploration_state.tally += points / 10;
}

void exploration_show(int32_t picture, int32_t duration) {
    const EXPLORATION_STATE& e = exploration_state;
    const int32_t effect = exploration_effect(e.mode);
    if (effect == 0) return;
    // Low byte is the picture, the next byte is whole timer hundreds, and progress starts at bit
    // 16. Example: picture 50, timer 4200, progress 33 gives 50 + 42 * 256 + (33 << 16).
    const uint32_t value = static_cast<uint32_t>(picture & 0xFF) + static_cast<uint32_t>(e.timer / 100) * 256u +
                           (static_cast<uint32_t>(e.progress) << 16);
    dmd_effect_request_value(effect, duration, static_cast<int32_t>(value));
}

// The tally goes out in whole millions, each 100,000 tens shifted left 8. Signed, that overflows
// above 83 millions; read unsigned, 167 millions fit, and a larger total saturates there.
void exploration_show_result(int32_t picture, int32_t duration) {
    const EXPLORATION_STATE& e = exploration_state;
    const int32_t effect = exploration_effect(e.mode);
    if (effect == 0) return;
    // Example: a tally of 5,000,000 (50 million points) gives millions 50 and a value of picture +
    // 1,280,000,000.
    const uint32_t millions = static_cast<uint32_t>(std::clamp(e.tally / 100000, 0, 167));
    const uint32_t value = static_cast<uint32_t>(picture & 0xFF) + millions * 25600000u;
    dmd_effect_request_value(effect, duration, static_cast<int32_t>(value));
}

// Reverses exploration_show_result: (value >> 8) * 10, so 50 millions packed read back as
// 50,000,000 points.
int64_t exploration_result_points(int32_t value) { return int64_t{static_cast<uint32_t>(value) >> 8} * 10; }

// Refreshes the timer and progress in the effect now showing, keeping its low picture byte. It
// does nothing unless this mode's effect is on screen.
void exploration_display_update() {
    const EXPLORATION_STATE& e = exploration_state;
    const int32_t effect = exploration_effect(e.mode);
    if (effect == 0 || dmd_effect_current() != effect) return;
    const uint32_t value = ((static_cast<uint32_t>(e.progress) * 256u + static_cast<uint32_t>(e.timer / 100)) << 8) |
                           (static_cast<uint32_t>(dmd_effect_value()) & 255u);
    dmd_effect_update_value(effect, static_cast<int32_t>(value));
}

void exploration_shots_update() {
    EXPLORATION_STATE& e = exploration_state;
    for (int32_t s = 0; s < XSHOTS; ++s) {
        // A shot counts as made only while lit 1, so collected shots (2) and unlit ones are
        // ignored.
        e.shot_made[s] = e.shot_lit[s] == 1 && shot_taken(s) ? 1 : 0;
        if (e.shot_made[s]) lamp_event_add(SHOT_ARROW_LAMP[s], 100);
    }
}

void exploration_tick() {
    EXPLORATION_STATE& e = exploration_state;
    continent_flash_tick();
    // Lets the top scoop go once the timer drops below this mode's release mark.
    if (e.timer > 0 && e.timer < RELEASE_MARK[std::clamp(e.mode, 0, 9)]) fast_rules.top_scoop_held = 0;

    const bool jet_hit = edge(SWITCH_BOTTOM_JET_BUMPER) || edge(SWITCH_LEFT_JET_BUMPER) || edge(SWITCH_RIGHT_JET_BUMPER);
    constexpr int32_t both_flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    // A jet bumper hit moves the lit continent on, unless both flippers are held.
    if (jet_hit && (machine_buttons.held & both_flippers) != both_flippers) rules_advance_lit_continent();

    bool timed_out = false;
    // The timer falls by 2 a tick. Reaching 0 reports timed_out only if the mode was still
    // running, so a completed exploration gets no timeout call.
    if (e.timer > 0) {
        e.timer = std::max(0, e.timer - 2);
        if (e.timer == 0) {
            timed_out = e.running != 0;
            e.running = 0;
            sound_stop_group667();
        }
    }
    // Nothing more happens while no exploration is timing and none just ran out.
    if (e.timer == 0 && !timed_out) return;
    const int32_t mode = e.mode;
    if (mode < EXPLORE_PYRAMID || mode > EXPLORE_GLOBAL_DOMINATION) return;

    exploration_shots_update();
    // The intro fires once, in the tick the timer crosses INTRO_MARK.
    if (!timed_out && rules_timer_crossed(e.timer, INTRO_MARK[mode])) {
        if (INTRO_BANK[mode] >= 0) dmd_anim_bank_load(INTRO_BANK[mode]);
        if (mode == EXPLORE_GLOBAL_DOMINATION) {
            rules_play_music(INTRO_MUSIC[mode]);
            if (player().time_zone != ZONE_END_OF_TIME) speech(579);
        } else {
            rules_play_music(INTRO_MUSIC[mode]);
            loop667(INTRO_LOOP[mode], INTRO_LOOP_VOLUME[mode]);
        }
    }
    switch (mode) {
        case EXPLORE_PYRAMID: pyramid_tick(timed_out); break;
        case EXPLORE_VOLCANO: volcano_tick(timed_out); break;
        case EXPLORE_CHUNNEL: chunnel_tick(timed_out); break;
        case EXPLORE_POWERPLANT: powerplant_tick(timed_out); break;
        case EXPLORE_ROBOT: robot_tick(timed_out); break;
        case EXPLORE_RUSHMORE: rushmore_tick(timed_out); break;
        case EXPLORE_CHARIOT: chariot_tick(timed_out); break;
        case EXPLORE_DINOSAUR: dinosaur_tick(timed_out); break;
        // Global domination takes the default case, since the mode was range-checked above.
        default: global_domination_tick(timed_out); break;
    }
    // The live display update runs only while the exploration is still running.
    if (e.running) exploration_display_update();
}
