#include "game/rules/rules_ball_in_play.h"

#include <algorithm>

#include "game/machine/cabinet_input.h"
#include "game/machine/game_data.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

int32_t& left_orbit_shot = machine_world.rules.ball_in_play.left_orbit_shot;
int32_t& right_orbit_shot = machine_world.rules.ball_in_play.right_orbit_shot;
int32_t& spinner_shot = machine_world.rules.ball_in_play.spinner_shot;
int32_t& top_ramp_shot = machine_world.rules.ball_in_play.top_ramp_shot;
int32_t& left_orbit_window = machine_world.rules.ball_in_play.left_orbit_window;
int32_t& right_orbit_window = machine_world.rules.ball_in_play.right_orbit_window;
int32_t& spinner_window = machine_world.rules.ball_in_play.spinner_window;
int32_t& spinner_ramp_window = machine_world.rules.ball_in_play.spinner_ramp_window;
int32_t& left_orbit_award_window = machine_world.rules.ball_in_play.left_orbit_award_window;
int32_t& top_ramp_guard = machine_world.rules.ball_in_play.top_ramp_guard;
int32_t& left_ramp_lit = machine_world.rules.ball_in_play.left_ramp_lit;
int32_t& right_ramp_lit = machine_world.rules.ball_in_play.right_ramp_lit;
int32_t& left_ramp_window = machine_world.rules.ball_in_play.left_ramp_window;
int32_t& right_ramp_window = machine_world.rules.ball_in_play.right_ramp_window;
int32_t& ramp_run = machine_world.rules.ball_in_play.ramp_run;
int32_t& time_drive_display = machine_world.rules.ball_in_play.time_drive_display;
int32_t& combo_step = machine_world.rules.ball_in_play.combo_step;
int32_t& combo_timer = machine_world.rules.ball_in_play.combo_timer;
int32_t& reverse_combo_window = machine_world.rules.ball_in_play.reverse_combo_window;
int32_t& reverse_combo_timer = machine_world.rules.ball_in_play.reverse_combo_timer;
int32_t& orbit_run_timer = machine_world.rules.ball_in_play.orbit_run_timer;
int32_t& orbit_run_count = machine_world.rules.ball_in_play.orbit_run_count;
int32_t& random_shot = machine_world.rules.ball_in_play.random_shot;
int32_t& random_shot_level = machine_world.rules.ball_in_play.random_shot_level;
int32_t& diverter_hold = machine_world.rules.ball_in_play.diverter_hold;
int32_t& quickshot_diverted = machine_world.rules.ball_in_play.quickshot_diverted;
int32_t& drop_letters = machine_world.rules.ball_in_play.drop_letters;
int32_t& left_drops_reset = machine_world.rules.ball_in_play.left_drops_reset;
int32_t& right_drops_reset = machine_world.rules.ball_in_play.right_drops_reset;
int32_t& drops_timeout = machine_world.rules.ball_in_play.drops_timeout;
int32_t& ultra_jets_timer = machine_world.rules.ball_in_play.ultra_jets_timer;
int32_t& ultra_jets_count = machine_world.rules.ball_in_play.ultra_jets_count;
int32_t& jets_total = machine_world.rules.ball_in_play.jets_total;
int32_t& skill_shot_timer = machine_world.rules.ball_in_play.skill_shot_timer;
int32_t& skill_target = machine_world.rules.ball_in_play.skill_target;
int32_t& magnosave_cooldown = machine_world.rules.ball_in_play.magnosave_cooldown;
int32_t& magnosave_window = machine_world.rules.ball_in_play.magnosave_window;
int32_t& lucky_escape_timer = machine_world.rules.ball_in_play.lucky_escape_timer;
int32_t& victory_timer = machine_world.rules.ball_in_play.victory_timer;
int32_t& victory_flash_phase = machine_world.rules.ball_in_play.victory_flash_phase;
int32_t& ball_saves_used = machine_world.rules.ball_in_play.ball_saves_used;
int32_t& play_time_phase = machine_world.rules.ball_in_play.play_time_phase;
int32_t& lock_refuse_hold = machine_world.rules.ball_in_play.lock_refuse_hold;
int32_t& lock_refuse_timer = machine_world.rules.ball_in_play.lock_refuse_timer;
int32_t& extra_ball_quickshot_timer = machine_world.rules.ball_in_play.extra_ball_quickshot_timer;
int32_t& extra_ball_delay = machine_world.rules.ball_in_play.extra_ball_delay;
int32_t& ball_restart_timer = machine_world.rules.ball_in_play.ball_restart_timer;
int32_t& music_restart_timer = machine_world.rules.ball_in_play.music_restart_timer;
int32_t& quickshot_mania_ready = machine_world.rules.ball_in_play.quickshot_mania_ready;
int32_t& scoop_eject_delay = machine_world.rules.ball_in_play.scoop_eject_delay;
int32_t& zone_not_dawn = machine_world.rules.ball_in_play.zone_not_dawn;
int32_t& feature_mode_running = machine_world.rules.ball_in_play.feature_mode_running;
int32_t& exploring_enabled = machine_world.rules.ball_in_play.exploring_enabled;
int32_t& no_mode_running = machine_world.rules.ball_in_play.no_mode_running;
int32_t& orbit_awards_enabled = machine_world.rules.ball_in_play.orbit_awards_enabled;
int32_t& lock_lit = machine_world.rules.ball_in_play.lock_lit;
int32_t& time_travel_ready = machine_world.rules.ball_in_play.time_travel_ready;
int32_t& fragment_held = machine_world.rules.ball_in_play.fragment_held;
int32_t& time_warp_allowed = machine_world.rules.ball_in_play.time_warp_allowed;
int32_t& awards_allowed = machine_world.rules.ball_in_play.awards_allowed;
int32_t& drops_timeout_enabled = machine_world.rules.ball_in_play.drops_timeout_enabled;
int32_t& lock_one_at_a_time = machine_world.rules.ball_in_play.lock_one_at_a_time;
int32_t& time_drive_one_side = machine_world.rules.ball_in_play.time_drive_one_side;

// The game flow plays each cue when its delay has run out (one cue per slot; a new one replaces it).
void rules_cue_speech(int32_t effect, int32_t delay) {
    rules_flow.speech_cue = effect;
    rules_flow.speech_cue_timer = std::max(2, delay);
}
void rules_cue_sound669(int32_t effect, int32_t volume, int32_t delay) {
    rules_flow.sound669_cue = effect;
    rules_flow.sound669_cue_volume = volume;
    rules_flow.sound669_cue_timer = std::max(2, delay);
}
void rules_cue_sound667(int32_t effect, int32_t volume, int32_t delay) {
    rules_flow.sound667_cue = effect;
    rules_flow.sound667_cue_volume = volume;
    rules_flow.sound667_cue_timer = std::max(2, delay);
}
void rules_mode_flags_update() {}
void rules_freeze_play() {}
void rules_skill_shot_arm() {}
void rules_countdown_callouts(int32_t t) {}
void rules_set_drops_reset_left(int32_t t) {}
void rules_set_drops_reset_right(int32_t t) {}
void rules_direction_pan(int32_t d) {}

namespace {
constexpr int32_t ADJ_MAX_SAVES_PER_BALL = 24;
constexpr int32_t AUDIT_BALL_SAVES = 27;
constexpr int32_t AUDIT_TOTAL_PLAY_TIME = 9;
constexpr int32_t EFFECT_BALL_SAVED = 146;
}  // namespace

int32_t rules_magnosave_available() { return 0; }

// The ball's own steps: launch, ball saves, the drain and play time. The shots and modes join in
// their own units.
void ball_in_play_tick() {
    PLAYER_STATE& p = player();
    if (novice_selection == -1) novice_selection = 0;
    ball_hold_timer = std::max(0, ball_hold_timer - 2);
    rules_ball_search_tick();
    rules_mode_flags_update();
    rules_tilt_tick();
    rules_status_tick();
    rules_launch_tick();

    fast_rules.middle_scoop_held = scoop_eject_delay != 0 ? 1 : 0;

    // The top ramp: a closure soon after the launch wait ended (or 1.0 to 1.74 s after an
    // auto-plunge) is the launched ball passing, not a shot.
    top_ramp_shot = 0;
    if (switch_edges[SWITCH_TOP_RAMP_EXIT]) {
        if (top_ramp_guard != 0 && top_ramp_guard < 75) {
            top_ramp_guard = 0;
        } else {
            top_ramp_shot = 1;
            rules_add_points(1000000);
        }
    }
    if (top_ramp_guard < 0) top_ramp_guard = std::min(0, top_ramp_guard + 2);
    else if (top_ramp_guard > 0) top_ramp_guard = std::max(0, top_ramp_guard - 2);

    // The scoops and the running quickshot.
    rules_top_scoop();
    rules_centre_scoop_tick();
    rules_quickshot_tick();

    if (launch_charge > 0 && (launch_charge = std::max(0, launch_charge - 2)) == 0) secret_skill_shot = 0;
    if (novice_selection != 1) rules_flow.novice_timer = 0;
    else rules_flow.novice_timer = std::max(0, rules_flow.novice_timer - 2);

    // A ball served again while the saver runs is a save.
    const int32_t max_saves = game_data_state.adjust_snapshot[ADJ_MAX_SAVES_PER_BALL];
    if (fast_rules.ball_served_now && p.time_zone != 0) {
        ball_saves_used += 1;
        if (ball_saves_used >= max_saves) ball_saver_timer = std::min(ball_saver_timer, 200);
        if (ball_saves_used <= max_saves) {
            game_data_state.audit_game_increments[AUDIT_BALL_SAVES] += 1;
            dmd_effect_request(EFFECT_BALL_SAVED, 200);
            rules_cue_speech((machine_rand() & 1) ? 415 : 449, 24);
        }
    }

    // The drain.
    bool drain_test = true;
    if (ball_saver_timer == 0) {
        const bool novice_time = novice_selection == 1 && rules_flow.novice_timer > 0;
        fast_rules.balls_wanted = novice_time ? 1 : 0;
        drain_test = !novice_time;
    } else {
        if (fast_rules.balls_in_play > 0) ball_saver_timer = std::max(0, ball_saver_timer - 2);
        if (fast_rules.balls_wanted != 0) drain_test = false;
    }
    if (drain_test && fast_rules.balls_in_play == 0 && !end_of_ball_silence && (!tilted || !sound_speech_busy()))
        rules_game_state = GAME_STATE_DRAINED;

    // Play time, in whole seconds of a ball in play.
    play_time_phase += 2;
    if (play_time_phase >= 100) {
        play_time_phase -= 100;
        if (!selection_awaiting_confirm && rules_flow.status_hold <= 300 && rules_flow.ball_search_phase == 0) {
            game_data_state.audit_game_increments[AUDIT_TOTAL_PLAY_TIME] += 1;
            p.play_seconds += 1;
            game_data.play_seconds_total += 1;
        }
    }
}
