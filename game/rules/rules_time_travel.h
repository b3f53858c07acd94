#pragma once
// Rules: time drive, time travel and wizard modes.
#include <cstdint>

#include "game/rules/player_state.h"

// Names shared with other units: "the crystal motor request" is crystal_run_command and "the
// crystal-ready flag" fast_rules.crystal_settled; the time-drive readiness is the ball-in-play rules'
// time_travel_ready, recomputed every tick, so "clearing" it means emptying the two time-drive
// charges. The "lane-light timer = 400" is the skill shot's skill_shot_timer; the 300 and 1200
// holds are ball_hold_timer; the new-ball serve is the game flow's start of a ball.
// selection_awaiting_confirm doubles as the selection's state 0..3.
// Entries of frenzy_shot_state, one per VORLASKIN! FRENZY shot (entry 2 has no shot).
enum FRENZY_SHOT : int32_t {
    VK_SHOT_LEFT_ORBIT = 0,
    VK_SHOT_LEFT_RAMP = 1,
    VK_SHOT_NONE = 2,
    VK_SHOT_FINAL = 3,
    VK_SHOT_RIGHT_RAMP = 4,
    VK_SHOT_RIGHT_ORBIT = 5,
    VK_FRENZY_SHOTS = 6
};

#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wpadded"
struct RULES_TIME_TRAVEL_STATE {
    int32_t selected_zone;  // the zone shown in the selection, 0..5
    int32_t selection_awaiting_confirm;  // 0 none; 1 start the selection; 2 showing the title; 3 choosing
    int32_t travel_phase;  // time travel phase 0..8 (0 none)
    int32_t travel_clock;  // centiseconds since the phase began (+2 per tick while a phase runs)
    int32_t rules_prompt_state;  // the VORLASKIN! FRENZY and what follows it: 0 none, 1 frenzy, 2 victory, 3 credits, 4 back to play, 5 waiting for the selection
    int32_t frenzy_balls;  // frenzy ball count, 5 at the start, one less per collected zone
    int32_t frenzy_zone;  // zone opened by the last zone shot (1, 3, 4, 5)
    int32_t frenzy_zone_open;  // a zone shot was made; the centre scoop collects it
    int32_t frenzy_value;  // value of a centre collect in millions: +25 per zone shot; 750 for the final shot
    int32_t frenzy_total;  // millions scored in the frenzy
    int32_t frenzy_release_clock;  // centiseconds since the frenzy start, for the ball releases
    int32_t frenzy_centre_delay;  // 0..10, the centre collect waits for it to reach 10 after the crystal is ready
    int32_t frenzy_final_timer;  // 300 when the last zone is collected; the final shot is enabled when it runs out
    int32_t frenzy_shot_state[VK_FRENZY_SHOTS];  // -1 off, 0 open, 1 made, 2 done
    int32_t frenzy_chase_clock;  // centiseconds toward the next step of the lamp chase
    int32_t frenzy_chase_step;  // the lamp chase position 0..6
    int32_t frenzy_chase_direction;  // +1 or -1
    int32_t frenzy_centre_cooldown;  // 150 after a centre collect; no zone shot counts while it runs
    int32_t wizard_extra_ball_given;  // the END OF TIME extra ball was lit
    // The whole score (carry included, in score units) when the END OF TIME began, as two words
    // (low, high): the gain since then is taken over full scores, so a carry in between does not
    // disturb it. Read and written as one number through wizard_start_score.
    int32_t wizard_start_score_words[2];
};
#pragma GCC diagnostic pop

extern int32_t& selected_zone;
extern int32_t& selection_awaiting_confirm;
extern int32_t& travel_phase;
extern int32_t& travel_clock;
extern int32_t& rules_prompt_state;
extern int32_t& frenzy_balls;
extern int32_t& frenzy_zone;
extern int32_t& frenzy_zone_open;
extern int32_t& frenzy_value;
extern int32_t& frenzy_total;
extern int32_t& frenzy_release_clock;
extern int32_t& frenzy_centre_delay;
extern int32_t& frenzy_final_timer;
extern int32_t (&frenzy_shot_state)[VK_FRENZY_SHOTS];
extern int32_t& frenzy_chase_clock;
extern int32_t& frenzy_chase_step;
extern int32_t& frenzy_chase_direction;
extern int32_t& frenzy_centre_cooldown;
// A whole score held in two words of the record, used as one 64-bit number.
struct WIZARD_START_SCORE {
    operator int64_t() const;
    WIZARD_START_SCORE& operator=(int64_t score);
};
extern WIZARD_START_SCORE wizard_start_score;
extern int32_t& wizard_extra_ball_given;

// The zone's state in the selection: 0 no tachyonium, 1 selectable, 2 the player's own zone,
// 3 fragments missing (zone 0), 4 no saved universe (zone 2).
int32_t rules_zone_selection_state(int32_t zone);
void rules_zone_callout();
void rules_time_travel_arrive();
void rules_vorlaskin_frenzy_start();
void rules_time_travel_tick();
void rules_vorlaskin_frenzy_tick();
void rules_time_travel_start();
void rules_time_drive_by_ramps();
void rules_advance_time_drive();
void rules_enable_time_drive();
void rules_zone_selection_tick();
