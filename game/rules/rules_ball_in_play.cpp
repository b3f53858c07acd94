/*
 * Runs the per-tick rules while a ball is in play. ball_in_play_tick first recomputes the shared
 * mode flags with rules_mode_flags_update, then walks a fixed order of steps: the other rule
 * units' ticks and the local steps below. A step therefore sees the flags and shot results set
 * earlier in the same tick. The state lives in machine_world's ball-in-play block, reached through
 * the named references, and timers lose 2 per tick, with 100 units making a second as
 * play_time_step counts them. Sound cues are either played now, panned by a shot direction, or
 * queued in the game flow's cue slots to play after a delay.
 */
#include "game/rules/rules_ball_in_play.h"

#include <algorithm>

#include "game/machine/cabinet_input.h"
#include "game/machine/coils_mechanisms.h"
#include "game/machine/game_data.h"
#include "game/machine/lamps.h"
#include "game/machine/machine_frame.h"
#include "game/machine/machine_random.h"
#include "game/machine/machine_sound.h"
#include "game/machine/machine_world.h"
#include "game/machine/switch_matrix.h"
#include "game/rules/dmd_anim.h"
#include "game/rules/dmd_display.h"
#include "game/rules/dmd_effects.h"
#include "game/rules/fast_rules.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"
#include "game/rules/rules_playfield_shots.h"
#include "game/rules/rules_scoops.h"
#include "game/rules/rules_time_travel.h"

// Each name binds to a field of machine_world's ball-in-play block, so the state is kept in the
// world structure and these names are handles to it.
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
int32_t& time_drive_phase = machine_world.rules.ball_in_play.time_drive_phase;
int32_t& multiplier_phase = machine_world.rules.ball_in_play.multiplier_phase;

// The game flow plays each cue when its delay has run out (one cue per slot; a new one replaces it).
void rules_cue_speech(int32_t effect, int32_t delay) {
    // Fills the single speech slot, replacing any cue still waiting there. The delay is raised to
    // at least 2, so a delay of 0 or 1 still runs a countdown of one tick.
    rules_flow.speech_cue = effect;
    rules_flow.speech_cue_timer = std::max(2, delay);
}
void rules_cue_sound669(int32_t effect, int32_t volume, int32_t delay) {
    // The same for the 669 slot, which also keeps the volume to play the effect at.
    rules_flow.sound669_cue = effect;
    rules_flow.sound669_cue_volume = volume;
    rules_flow.sound669_cue_timer = std::max(2, delay);
}
void rules_cue_sound667(int32_t effect, int32_t volume, int32_t delay) {
    rules_flow.sound667_cue = effect;
    rules_flow.sound667_cue_volume = volume;
    rules_flow.sound667_cue_timer = std::max(2, delay);
}
void rules_cue_sound606() { rules_cue_sound669(606, -64, 50); }
void rules_cue_sound711() { rules_cue_sound667(711, 96, 124); }

namespace {
// Indices into the adjustment snapshot, read through adjustment_value.
constexpr int32_t ADJ_MAX_SAVES_PER_BALL = 24;
constexpr int32_t ADJ_LOCK_DIFFICULTY = 31;
constexpr int32_t ADJ_DROP_DIFFICULTY = 32;
constexpr int32_t ADJ_TIME_DRIVE_DIFFICULTY = 33;
constexpr int32_t ADJ_MULTIPLIER_EXTRA_BALL_AT = 36;

// Audit counters bumped through audit_count_game.
constexpr int32_t AUDIT_TOTAL_PLAY_TIME = 9;
constexpr int32_t AUDIT_BALL_SAVES = 27;
constexpr int32_t AUDIT_MAGNOSAVES_USED = 67;
constexpr int32_t AUDIT_SUCCESSFUL_MAGNOSAVES = 68;
constexpr int32_t AUDIT_LUCKY_ESCAPES = 69;
constexpr int32_t AUDIT_MULTIPLIER_EXTRA_BALLS = 134;

constexpr int32_t EFFECT_BALL_SAVED = 146;
constexpr int32_t MUSIC_EXTRA_BALL_QUICKSHOT = 23;
constexpr int32_t MUSIC_VICTORY = 28;
constexpr int32_t ZONE_SELECTION_BANK = 16;

// Reads adjustment n from game_data_state's snapshot; n is one of the ADJ_ indices above.
int32_t adjustment_value(int32_t n) { return game_data_state.adjust_snapshot[n]; }
// True when the switch has an edge recorded in switch_edges for this tick.
bool edge_of(int32_t sw) { return switch_edges[sw] != 0; }
// Timers lose 2 per tick and stop at 0, so a timer of 1 goes to 0, not -1.
void count_down(int32_t& timer) { timer = std::max(0, timer - 2); }
// Counts a running timer down; true in the tick it runs out.
bool ran_out(int32_t& timer) {
    // A stopped timer (0 or below) is left as it is and reports false, so an expiry fires once: a
    // timer at 4 gives false, then true, and from then on false.
    if (timer <= 0) return false;
    timer = std::max(0, timer - 2);
    return timer == 0;
}

// Adjustment value 2: always; 1: once the player has done the thing; otherwise never.
int32_t difficulty(int32_t adjustment, int32_t done) {
    const int32_t v = adjustment_value(adjustment);
    // Example: with the adjustment at 1, a player with frenzies_played 0 gets 0, and after one
    // frenzy gets 1; any value other than 1 or 2 gives 0.
    return v == 2 || (v == 1 && done > 0) ? 1 : 0;
}

// Plays in one of the three sound groups, panned by rules_direction_pan of the shot direction.
void cue669(int32_t effect, int32_t volume, int32_t d) {
    sound_play_group669_panned(effect, volume, rules_direction_pan(d));
}
void cue668(int32_t effect, int32_t volume, int32_t d) {
    sound_play_group668_panned(effect, volume, rules_direction_pan(d));
}
void cue667(int32_t effect, int32_t volume, int32_t d) {
    sound_play_group667_panned(effect, volume, rules_direction_pan(d));
}
}  // namespace

// Maps a shot direction to a pan: -2 is full left at -127, -1 is -64, 1 is 64 and 2 is full right
// at 127; 0 and any other value play centred.
int32_t rules_direction_pan(int32_t d) {
    switch (d) {
        case -2: return -127;
        case -1: return -64;
        case 1: return 64;
        case 2: return 127;
        default: return 0;
    }
}

void rules_cue_ramp_progress(int32_t d) {
    // The ramp progress sound is held back during an exploration and while a combo is under way
    // (combo_step nonzero).
    if (!exploration_state.running && combo_step == 0) cue669(610, 32, d);
}
void rules_cue_combo() { sound_play_group669(621, 32); }
void rules_cue_jackpot(int32_t d) { cue667(717, 64, d); }
void rules_cue_double(int32_t d) { cue667(717, 96, d); }
void rules_cue_triple(int32_t d) { cue667(717, 127, d); }
void rules_cue_ultra_jackpot(int32_t d) { cue667(711, 127, d); }
void rules_cue_award_lit(int32_t d) { cue669(54, 32, d); }
void rules_cue_shot_collected(int32_t d) { cue669(617, 64, d); }
void rules_cue_scanner_blip(int32_t d) { cue668(694, 16, d); }
void rules_cue_scanner_stop(int32_t d) { cue668(693, 32, d); }
void rules_cue_lane_lit(int32_t d) { cue668(657, 32, d); }
void rules_cue_lane_repeat(int32_t d) { cue668(727, 16, d); }
void rules_cue_orbit_whoosh(int32_t d) { cue669(618, 48, d); }
void rules_cue_lock_drop(int32_t d) { cue667(596, -32, d); }
// The fanfare for direction -1 plays at volume -64 and any other at 64, panned the same way.
void rules_cue_fanfare(int32_t d) { cue669(608, d == -1 ? -64 : 64, d); }
void rules_cue_scan_tick_left() { sound_play_group669_panned(645, 16, -127); }
void rules_cue_scan_tick_right() { sound_play_group667_panned(645, 16, 127); }
void rules_cue_time_drive_ready() { sound_play_group669(658, -64); }
void rules_cue_magnosave_lit() { sound_play_group669_panned(635, 40, 127); }
void rules_cue_mode_start() {
    sound_play_group669(695, 24);
    sound_play_group667(695, 24);
}
void rules_cue_random_shot_ready(int32_t d, int32_t volume) {
    // Plays in the mechanical-loops group with the given volume and the direction's pan.
    sound_play(718, rules_direction_pan(d), volume, SOUND_GROUP_MECHANICAL_LOOPS);
}
void rules_cue_music_now(int32_t track) {
    // Clearing the exploration's music stop timer first keeps music_step from stopping the new
    // track when that timer would have run out.
    exploration_state.music_stop_timer = 0;
    music_stop();
    music_play(track);
}

void rules_mode_flags_update() {
    // Rebuilds every flag here from scratch out of the player, the timers and the running modes.
    // ball_in_play_tick calls it early so the later steps read this tick's values, and a flag
    // changed elsewhere is overwritten on the next call.
    const PLAYER_STATE& p = player();
    // The zone is clamped to 0..TIME_ZONES-1 so it can index fragment_collected even when
    // time_zone is out of range.
    const int32_t zone = std::clamp(p.time_zone, 0, TIME_ZONES - 1);
    const bool mania = quickshot_mania_timer != 0;
    const bool rampage = ramp_rampage_timer != 0;
    const bool quickshot = quickshot_timer != 0;
    zone_not_dawn = p.time_zone != 0 ? 1 : 0;
    // Any of midnight madness, a prompt state, either frenzy or a warp counts as a feature mode,
    // and the later flags lean on this one.
    feature_mode_running =
        midnight_running || rules_prompt_state != 0 || frenzy_running || reverse_frenzy_running || warp_running ? 1 : 0;
    // The modes that keep the lock, the time drive and a held fragment waiting.
    const bool first_group = feature_mode_running || exploration_state.running || quickshot || mania || rampage;
    exploring_enabled = !fragment_timer && !feature_mode_running && !rampage && !mania && !exploration_state.running &&
                                zone_not_dawn && combo_step != 3 && p.lit_continent != 8
                            ? 1
                            : 0;
    no_mode_running = !rampage && !mania && !feature_mode_running && exploration_state.timer == 0 ? 1 : 0;
    orbit_awards_enabled =
        rules_prompt_state == 0 && !warp_running && zone_not_dawn && !midnight_running && !mania ? 1 : 0;
    // The three difficulty flags follow difficulty(). With its adjustment at 1, lock one at a time
    // starts after a frenzy, the drops timeout after a quickshot mania, and one side of the time
    // drive after a time travel was started.
    lock_one_at_a_time = difficulty(ADJ_LOCK_DIFFICULTY, p.frenzies_played);
    drops_timeout_enabled = difficulty(ADJ_DROP_DIFFICULTY, p.quickshot_manias_played);
    time_drive_one_side = difficulty(ADJ_TIME_DRIVE_DIFFICULTY, p.time_travels_started);
    // A lock is lit when the player has more locks lit than balls locked, or a lock is pending.
    // This holds outside the first group and dawn, off combo step 2, with no refusal running and
    // with both spinner timers under 100.
    lock_lit = !first_group && zone_not_dawn && combo_step != 2 &&
                       (p.locks_lit > fast_rules.balls_locked || lock_pending) && !lock_refuse_timer &&
                       super_spinner_timer < 100 && ultra_spinner_timer < 100
                   ? 1
                   : 0;
    // Example: both time drive sides at 5 with no first-group mode give 1, or 2 when three balls
    // are locked and lock_destination is not 7. A held fragment then turns a 2 back to 0, while a
    // 1 stays.
    time_travel_ready = 0;
    if (!selection_awaiting_confirm && p.time_drive_left == 5 && p.time_drive_right == 5 && !first_group)
        time_travel_ready = fast_rules.balls_locked == 3 && p.lock_destination != 7 ? 2 : 1;
    fragment_held = p.fragment_collected[zone] && !first_group ? 1 : 0;
    if (fragment_held && time_travel_ready == 2) time_travel_ready = 0;
    time_warp_allowed = zone_not_dawn && !fragment_held && time_travel_ready != 2 && !reverse_frenzy_running &&
                                !midnight_running && !fragment_timer
                            ? 1
                            : 0;
    // Unlike fragment_held, this tests fragment_collected directly, so a collected fragment in
    // this zone blocks awards even while a first-group mode runs.
    awards_allowed = !fragment_timer && !rampage && !mania && zone_not_dawn && !p.fragment_collected[zone] &&
                             !quickshot && !feature_mode_running && exploration_state.timer == 0
                         ? 1
                         : 0;
}

void rules_freeze_play() {
    // Freezes the ball for a show. end_of_ball_silence stops drain_step from reporting a drain and
    // lets ball_restart_step serve the ball again. The flippers go dead, and the saver, novice
    // time and scoop holds are cleared so no saved or novice ball is wanted.
    end_of_ball_silence = 1;
    lampshow_start(2, 10000, 0);
    flippers_enabled = 0;
    ball_saver_timer = 0;
    rules_flow.novice_timer = 0;
    scoop_eject_delay = 0;
    fast_rules.top_scoop_held = 0;
}

void rules_skill_shot_arm() {
    // Arms the skill shot for 550. A tournament game gets target 1, so every player gets the same
    // shot; otherwise one of targets 0..2 is drawn. ball_awaiting_launch keeps skill_shot_step
    // waiting until that flag is cleared.
    skill_shot_timer = 550;
    secret_skill_shot = 0;
    launch_charge = 0;
    skill_target = tournament_game ? 1 : machine_rand() % 3;
    ball_awaiting_launch = 1;
}

void rules_countdown_callouts(int32_t t) {
    // Speech 474..479 plays as the timer passes 650, 550 and so on down to 150. As t falls by 2
    // per tick, t <= mark < t + 2 holds in one tick per mark: t = 550 plays 475, and the next
    // tick's 548 plays nothing.
    static constexpr int32_t marks[6] = {650, 550, 450, 350, 250, 150};
    for (int32_t i = 0; i < 6; ++i)
        if (t <= marks[i] && t + 2 > marks[i]) sound_speech(474 + i);
}

void rules_set_drops_reset_left(int32_t t) {
    // Only a stopped reset is armed; a reset already counting is neither lengthened nor shortened.
    if (left_drops_reset == 0) left_drops_reset = t;
}
void rules_set_drops_reset_right(int32_t t) {
    if (right_drops_reset == 0) right_drops_reset = t;
}

int32_t rules_magnosave_available() {
    // The MAGNO SAVE may fire with a ball launched, no selection waiting, a nonzero magnosave
    // state, both the cooldown and the previous save window over, and no tilt. So the window also
    // holds off a new firing until it closes, by time or by a lane hit.
    return !ball_awaiting_launch && !selection_awaiting_confirm && player().magnosave_state != 0 &&
                   magnosave_cooldown == 0 && magnosave_window == 0 && !tilted
               ? 1
               : 0;
}

void rules_ball_in_play_start() {
    const PLAYER_STATE& p = player();
    // Picks the skill target the same way as rules_skill_shot_arm, but leaves ball_awaiting_launch
    // and the secret skill shot as they are.
    skill_shot_timer = 550;
    skill_target = tournament_game ? 1 : machine_rand() % 3;
    // -1 marks no random shot; ball_in_play_tick skips rules_random_shot_tick for it.
    random_shot = -1;
    random_shot_level = 0;
    ramp_run = 1;
    left_ramp_lit = 1;
    right_ramp_lit = 1;
    // The time drive display shows 10 per step of both sides together: 3 and 2 steps show 50.
    time_drive_display = 10 * (p.time_drive_left + p.time_drive_right);
    time_drive_phase = 0;
    multiplier_phase = 0;
    for (int32_t* timer :
         {&ultra_jets_timer, &combo_step, &combo_timer, &orbit_run_timer, &extra_ball_quickshot_timer,
          &magnosave_cooldown, &magnosave_window, &lucky_escape_timer, &drops_timeout, &ball_saves_used,
          &top_ramp_guard, &lock_refuse_timer, &ball_restart_timer, &music_restart_timer})
        *timer = 0;
}

namespace {

// Step 5: the bonus multiplier climbs toward its target one step every third tick.
void multiplier_climb(PLAYER_STATE& p) {
    // Reaching the target also resets the phase, so the next climb waits a full three ticks.
    // Example: the phase goes 2, 4, 6, and at 6 the multiplier gains 1 and the phase returns to 0.
    if (multiplier_target <= p.bonus_multiplier) {
        multiplier_phase = 0;
        return;
    }
    multiplier_phase += 2;
    if (multiplier_phase >= 5) {
        multiplier_phase = 0;
        p.bonus_multiplier += 1;
    }
    // The extra ball is checked only while climbing, because a reached target returns above.
    // multiplier_extra_ball_given lets it be given once until that flag is cleared.
    const int32_t extra_at = adjustment_value(ADJ_MULTIPLIER_EXTRA_BALL_AT);
    if (p.bonus_multiplier >= extra_at && !p.multiplier_extra_ball_given) {
        p.multiplier_extra_ball_given = 1;
        rules_light_extra_ball();
        audit_count_game(AUDIT_MULTIPLIER_EXTRA_BALLS);
    }
    // Until the extra ball is given, the display value packs the goal and the multiplier: an extra
    // ball at 10 with multiplier 7 gives 10 * 256 + 7 = 2567. Afterwards the value is the
    // multiplier alone.
    dmd_effect_request_value(29, 174,
                             p.multiplier_extra_ball_given ? p.bonus_multiplier : extra_at * 256 + p.bonus_multiplier);
}

// Step 6: the play music comes back once nothing else plays, and the quickshot that follows one.
void music_step() {
    if (ran_out(exploration_state.music_stop_timer)) rules_music_stop();
    // Play music comes back when none plays or a stop is pending. It waits for no tilt, no speech,
    // no restart delay, no diverter timer and no video mode, so it does not start over speech or a
    // pending restart.
    if (!tilted && !sound_speech_busy() && (music_current() == 0 || exploration_state.music_stop_timer > 0) &&
        music_restart_timer == 0 && exploration_state.diverter_timer == 0 && !video_mode_active)
        rules_music_for_play();
    // When the restart delay ends, a repeated quickshot starts in place of play music, and the top
    // scoop's hold is released either way.
    if (ran_out(music_restart_timer)) {
        if (quickshot_repeat) rules_quickshot_start();
        else rules_music_for_play();
        fast_rules.top_scoop_held = 0;
    }
}

// Step 8: the EXTRA BALL QUICKSHOT at the right orbit.
void extra_ball_quickshot_step() {
    if (extra_ball_quickshot_timer <= 0) return;
    // The clock and its callouts stand still while ball_hold_timer runs, but the display below
    // keeps being refreshed.
    if (ball_hold_timer == 0) {
        count_down(extra_ball_quickshot_timer);
        rules_countdown_callouts(extra_ball_quickshot_timer);
        if (extra_ball_quickshot_timer == 0) {
            sound_speech(537);
            if (music_current() == MUSIC_EXTRA_BALL_QUICKSHOT) music_stop();
        }
    }
    // The shown time is the timer less 100, so the display reaches 0 one second before the shot
    // closes and stops updating there.
    if (extra_ball_quickshot_timer >= 100)
        dmd_effect_request_value(45, 10, extra_ball_quickshot_timer - 100);
    // A right orbit shot in this tick wins unless the timer ran out above in the same tick.
    if (right_orbit_shot && extra_ball_quickshot_timer > 0) {
        if (music_current() == MUSIC_EXTRA_BALL_QUICKSHOT) music_stop();
        rules_extra_ball();
        extra_ball_quickshot_timer = 0;
    }
}

// Step 12: the top ramp. A closure soon after the launch wait ended (or 1.0 to 1.74 s after an
// auto-plunge) is the launched ball passing, not a shot.
void top_ramp_step() {
    // top_ramp_shot is cleared at the start of the step, so other rules see a shot for one tick.
    top_ramp_shot = 0;
    if (edge_of(SWITCH_TOP_RAMP_EXIT)) {
        // Any nonzero guard below 75, negative ones included, swallows the closure and clears the
        // guard. A guard of 0 or of 75 or more lets it score 1,000,000.
        if (top_ramp_guard != 0 && top_ramp_guard < 75) {
            top_ramp_guard = 0;
        } else {
            top_ramp_shot = 1;
            rules_add_points(1000000);
        }
    }
    // A negative guard counts up to 0 and a positive one down to 0, both by 2 per tick.
    if (top_ramp_guard < 0) top_ramp_guard = std::min(0, top_ramp_guard + 2);
    else if (top_ramp_guard > 0) top_ramp_guard = std::max(0, top_ramp_guard - 2);
}

// Steps 13 and 14: the MAGNO SAVE button fires the magnet; a ball reaching the right inlane late
// in the window was saved.
void magnosave_step(PLAYER_STATE& p) {
    if ((machine_buttons.pressed & CABINET_MAGNO_SAVE) && rules_magnosave_available()) {
        // Magnosave state 1 is a single save spent on use; other nonzero states are kept.
        if (p.magnosave_state == 1) p.magnosave_state = 0;
        // The cooldown is 3 s, and the 400 window is how long the saved ball is watched for.
        magnosave_cooldown = 300;
        coil_fire(COIL_MAGNO_SAVE, 300, 390);
        sound_play_group669(636, 64);
        audit_count_game(AUDIT_MAGNOSAVES_USED);
        magnosave_window = 400;
        dmd_effect_request(97, 250);
        lampshow_start(14, 0, 0);
    }
    count_down(magnosave_window);
    // A right inlane hit with under 100 left, so more than 3 s after firing, counts as a
    // successful save. An earlier inlane hit is not counted and leaves the window open.
    if (magnosave_window > 0 && magnosave_window < 100 && edge_of(SWITCH_RIGHT_INLANE)) {
        magnosave_window = 0;
        audit_count_game(AUDIT_SUCCESSFUL_MAGNOSAVES);
    }
    // An outlane hit ends the window with no success counted.
    if (magnosave_window > 0 && edge_of(SWITCH_RIGHT_OUTLANE)) magnosave_window = 0;
    count_down(magnosave_cooldown);
}

// Step 15: a ball that came out of the left outlane without reaching its lower switch.
void lucky_escape_step() {
    if (edge_of(SWITCH_HIGHER_LEFT_OUTLANE)) {
        // The higher switch starts a 1 s wait. When the wait runs out the ball got away: 5,000,000
        // points, with a display and speech outside feature modes.
        lucky_escape_timer = 100;
    } else if (ran_out(lucky_escape_timer)) {
        audit_count_game(AUDIT_LUCKY_ESCAPES);
        rules_add_points(5000000);
        if (!feature_mode_running) {
            dmd_effect_request(19, 200);
            sound_speech(518);
        }
    }
    // Checked after the payout, so a lower switch hit in the same tick the wait ends is too late
    // to cancel it.
    if (edge_of(SWITCH_LOWER_LEFT_OUTLANE)) lucky_escape_timer = 0;
}

// Step 19, prompt states 2 .. 5: the show after a saved universe, the credits, then the time-zone
// selection and a time travel.
void victory_step() {
    switch (rules_prompt_state) {
        case 2: {
            // State 2 counts victory_timer down. Crossing 2200 starts lampshow 10. From 2199 to
            // 1501 the crystal command is 384 and flasher sequence 2 starts every 50 ticks. From
            // 1500 down the command is 128, with lampshow 13 started on the crossing.
            const int32_t before = victory_timer;
            count_down(victory_timer);
            // A scoop_eject_delay of 10, renewed each tick of the show, keeps the middle scoop
            // holding its ball.
            scoop_eject_delay = 10;
            dmd_overlay_timer = 0;
            if (before > 2200 && victory_timer <= 2200) lampshow_start(10, 0, 0);
            if (victory_timer < 1501) {
                crystal_run_command = 128;
                if (before > 1500) lampshow_start(13, 0, 0);
            } else if (victory_timer < 2200) {
                crystal_run_command = 384;
                victory_flash_phase += 2;
                if (victory_flash_phase >= 100) {
                    victory_flash_phase -= 100;
                    flasher_sequence_start(2);
                }
            }
            // At 0 the credits start: the victory music, state 3, 6100 on the timer and a lampshow
            // of the same length.
            if (victory_timer == 0) {
                rules_play_music(MUSIC_VICTORY);
                rules_prompt_state = 3;
                victory_timer = 6100;
                lampshow_start(5, 6100, 0);
            }
            break;
        }
        case 3: {
            crystal_run_command = 0;
            scoop_eject_delay = 10;
            // A new credits page every 5 s: shown rises by 2 per tick, so it hits 0, 500, 1000 and
            // shows pages 0, 1, 2.
            const int32_t shown = 6100 - victory_timer;
            if (shown % 500 == 0) dmd_effect_request_value(132, 510, shown / 500);
            // FIRE skips the rest of the credits; the freeze below then holds until the next tick
            // moves to state 4's work.
            const bool skipped = victory_timer > 0 && (machine_buttons.pressed & CABINET_FIRE);
            if (ran_out(victory_timer) || skipped || victory_timer == 0) {
                rules_prompt_state = 4;
                rules_freeze_play();
            }
            break;
        }
        case 4:
            // One tick after the freeze, the flippers come back for the zone selection, which runs
            // while selection_awaiting_confirm stays set.
            rules_prompt_state = 5;
            end_of_ball_silence = 0;
            flippers_enabled = 1;
            dmd_anim_bank_load(ZONE_SELECTION_BANK);
            rules_cue_music_now(6);
            selection_awaiting_confirm = 1;
            scoop_eject_delay = 10;
            break;
        case 5:
            scoop_eject_delay = 10;
            // Once the selection is confirmed and the flag cleared, the prompt ends and the time
            // travel starts.
            if (!selection_awaiting_confirm) {
                rules_prompt_state = 0;
                rules_time_travel_start();
            }
            break;
        default: break;
    }
}

// Step 22: the lit skill-shot shot made before the timer runs out.
void skill_shot_step(PLAYER_STATE& p) {
    // Nothing counts before the launch or once the timer is out, and the tick in which the timer
    // runs out counts nothing either.
    if (ball_awaiting_launch || skill_shot_timer <= 0) return;
    if (ran_out(skill_shot_timer)) return;
    struct TARGET {
        int32_t lamp;
        int32_t pan;
    };
    // Lamp and pan for the five targets, indexed by skill_target: left orbit, left ramp, spinner
    // or middle ramp, right ramp, right orbit.
    static constexpr TARGET targets[5] = {{8, -127}, {17, -64}, {33, 0}, {53, 64}, {59, 127}};
    bool made = false;
    switch (skill_target) {
        case 0: made = left_orbit_shot != 0; break;
        case 1: made = edge_of(SWITCH_LEFT_RAMP_EXIT); break;
        case 2: made = spinner_shot != 0 || edge_of(SWITCH_MIDDLE_RAMP_EXIT); break;
        case 3: made = edge_of(SWITCH_RIGHT_RAMP_EXIT); break;
        case 4: made = right_orbit_shot != 0; break;
        default: return;
    }
    if (!made) return;
    const TARGET& target = targets[skill_target];
    lamp_event_add(target.lamp, 100);
    sound_play_group669_panned(617, 64, target.pan);
    sound_speech((machine_rand() & 1) ? 382 : 3);
    skill_shot_timer = 0;
    // A skill shot pays one million per skill shot made, counting this one and stopping at ten:
    // the third pays 3,000,000 and the twelfth 10,000,000.
    p.skill_shots = std::min(10, p.skill_shots + 1);
    const int32_t points = p.skill_shots * 1000000;
    dmd_effect_request_value(56, 250, points);
    rules_add_points(points);
}

// Step 24: a ball served again while the saver runs is a save.
void ball_saves_step(const PLAYER_STATE& p) {
    // ball_served_now marks a ball the fast rules served in this tick; at dawn (zone 0) no save is
    // counted.
    if (!fast_rules.ball_served_now || p.time_zone == 0) return;
    const int32_t max_saves = adjustment_value(ADJ_MAX_SAVES_PER_BALL);
    ball_saves_used += 1;
    // Reaching the limit cuts the saver to at most 200. Example with a limit of 3: the third save
    // is shown and cuts the time, and a fourth serve only raises ball_saves_used, with no audit,
    // display or speech. A limit of 0 shows none.
    if (ball_saves_used >= max_saves) ball_saver_timer = std::min(ball_saver_timer, 200);
    if (ball_saves_used <= max_saves) {
        audit_count_game(AUDIT_BALL_SAVES);
        dmd_effect_request(EFFECT_BALL_SAVED, 200);
        rules_cue_speech((machine_rand() & 1) ? 415 : 449, 24);
    }
}

// Step 25: the drain ends the ball unless the saver or novice play still wants a ball.
void drain_step() {
    bool drain_test = true;
    // The saver's last tick lets go of the wanted ball at once: a drain in the next tick must not
    // be served again by the fast rules and end the ball as well.
    if (ball_saver_timer != 0 && fast_rules.balls_in_play > 0) {
        // The saver runs down only while a ball is in play, so it waits out a launch.
        count_down(ball_saver_timer);
        if (ball_saver_timer == 0) drain_test = false;
    }
    // With the saver out, a ball is wanted during novice time alone, and novice time also blocks
    // the drain. With the saver running, a wanted ball blocks it.
    if (ball_saver_timer == 0) {
        const bool novice_time = novice_selection == 1 && rules_flow.novice_timer > 0;
        fast_rules.balls_wanted = novice_time ? 1 : 0;
        drain_test = drain_test && !novice_time;
    } else if (fast_rules.balls_wanted != 0) {
        drain_test = false;
    }
    // A drain ends the ball when no ball is in play and no show's silence is set; a tilted drain
    // also waits for the speech to finish.
    if (drain_test && fast_rules.balls_in_play == 0 && !end_of_ball_silence && (!tilted || !sound_speech_busy()))
        rules_game_state = GAME_STATE_DRAINED;
}

// Step 26: the END OF TIME's running totals, in zone 2. The gain is taken over the whole score
// (with its carry) and the shown values stop at what a display value holds: the END OF TIME can
// pass 2,147,483,647 points.
void end_of_time_step(const PLAYER_STATE& p) {
    if (p.time_zone != 2) return;
    const int64_t gained = std::max<int64_t>(0, score_total(p) - wizard_start_score);
    if (exploration_state.timer > 0) {
        // Example: 3,456,789 gained with 2500 on the exploration timer shows 3456 * 256 + 25 =
        // 884,761.
        const int64_t value = (gained / 1000) * 256 + exploration_state.timer / 100;
        dmd_effect_request_value(124, 100, static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)));
    } else if (travel_phase == 0) {
        // Outside an exploration and a travel, the gain times 10 is shown, capped at INT32_MAX.
        dmd_effect_request_value(149, 100, static_cast<int32_t>(std::min<int64_t>(gained * 10, INT32_MAX)));
    }
}

// Step 27: a ball that ended in a show (under end_of_ball_silence) is served again to the same player.
void ball_restart_step(PLAYER_STATE& p) {
    count_down(ball_restart_timer);
    // Waits for the restart delay, an empty playfield and a show's silence, and restarts in zones
    // 0 and 2 alone.
    if (ball_restart_timer != 0 || fast_rules.balls_in_play != 0 || !end_of_ball_silence) return;
    if (p.time_zone != 0 && p.time_zone != 2) return;
    // balls_played is lowered by one, shoot_again is cleared and the player up is recorded as
    // previous_player before rules_start_ball serves the ball. The game state then reads as
    // served, and the show's lampshow stops.
    p.balls_played -= 1;
    shoot_again = 0;
    rules_flow.previous_player = player_up;
    rules_start_ball();
    rules_game_state = GAME_STATE_BALL_SERVED;
    lampshow_stop();
}

// Step 28: play time, in whole seconds of a ball in play.
void play_time_step(PLAYER_STATE& p) {
    // The phase gains 2 per tick, so 100 is 50 ticks, one second. The phase keeps running while a
    // second goes uncounted, so a paused second is lost rather than carried over.
    play_time_phase += 2;
    if (play_time_phase < 100) return;
    play_time_phase -= 100;
    // No time counts while a selection waits, while the status hold is over 300, or during a ball
    // search.
    if (selection_awaiting_confirm || rules_flow.status_hold > 300 || rules_flow.ball_search_phase != 0) return;
    audit_count_game(AUDIT_TOTAL_PLAY_TIME);
    p.play_seconds += 1;
    game_data.play_seconds_total += 1;
}

// Step 29: the right flipper held over 1.5 s and a tap of the left refuses a lock for 2 s (a
// second tap ends the refusal).
void lock_refusal_step() {
    // The hold gains 2 per tick, so over 150 means the right flipper has been held for over 1.5 s.
    if (machine_buttons.held & CABINET_RIGHT_FLIPPER) lock_refuse_hold += 2;
    else lock_refuse_hold = 0;
    if (lock_refuse_hold > 150 && (machine_buttons.pressed & CABINET_LEFT_FLIPPER)) {
        // A tap starts a refusal of 200, or ends the one that is running.
        lock_refuse_timer = lock_refuse_timer != 0 ? 0 : 200;
    } else {
        count_down(lock_refuse_timer);
    }
    // Clears lock_lit for the rest of this tick; the next flag update keeps it off as well, since
    // it tests lock_refuse_timer.
    if (lock_refuse_timer != 0) lock_lit = 0;
}

}  // namespace

// One tick of play, in a fixed order: shots and the ball search first, then the mode flags that
// later steps read, then each rule in turn. The ball saves come before the drain test, so a save
// served this tick is counted before the drain is judged.
void ball_in_play_tick() {
    PLAYER_STATE& p = player();
    rules_orbit_shots();
    rules_novice_choice(0);
    count_down(ball_hold_timer);
    rules_ball_search_tick();
    rules_mode_flags_update();
    rules_search_switch_count();
    rules_tilt_tick();
    rules_status_tick();
    // A feature mode cancels any combo, orbit run and reverse combo window.
    if (feature_mode_running) {
        combo_timer = 0;
        orbit_run_timer = 0;
        reverse_combo_window = 0;
    } else {
        rules_combo_tick();
    }
    multiplier_climb(p);
    music_step();
    rules_launch_tick();
    if (video_mode_active) dmd_effect_set(145, 10);
    if (midnight_running) rules_midnight_madness_tick();
    extra_ball_quickshot_step();
    if (ran_out(extra_ball_delay)) rules_light_extra_ball();
    // Quickshot mania is ready after five quickshots and five orbit awards with no mode and no
    // quickshot of any kind running. Since ready needs the mania timer stopped, a running mania is
    // ticked whenever its timer is set.
    quickshot_mania_ready = no_mode_running && p.quickshots_started == 5 && p.orbit_awards_collected == 5 &&
                                    !quickshot_mania_timer && !quickshot_timer && !extra_ball_quickshot_timer
                                ? 1
                                : 0;
    if (!quickshot_mania_ready && quickshot_mania_timer) rules_quickshot_mania_tick();
    // Outside the reverse frenzy the flippers are unswapped on every tick.
    if (reverse_frenzy_running) rules_reverse_frenzy_tick();
    else fast_rules.flippers_swapped = 0;
    top_ramp_step();
    magnosave_step(p);
    lucky_escape_step();
    rules_lane_change();
    rules_scan_lanes_tick();
    rules_warp_targets_tick();
    rules_drop_targets_tick();
    rules_small_points_tick();
    // A random shot ticks outside feature modes, and in zone 2 during one as well.
    if (random_shot != -1 && (!feature_mode_running || p.time_zone == 2)) rules_random_shot_tick();
    // The ultra spinner takes precedence; the super spinner ticks when no ultra spinner runs.
    if (ultra_spinner_timer) rules_ultra_spinner_tick();
    else if (super_spinner_timer) rules_super_spinner_tick();
    if (travel_phase) rules_time_travel_tick();
    // Prompt state 1 is the frenzy; any other state goes to victory_step, which acts on states
    // 2..5 alone.
    if (rules_prompt_state == 1) rules_vorlaskin_frenzy_tick();
    else victory_step();
    rules_lock_tick();
    exploration_tick();
    if (zone_not_dawn && !frenzy_running) rules_ramp_shots();
    rules_ramp_rampage_tick();
    // A ramp window running out restarts the ramp run at 1.
    if (ran_out(right_ramp_window)) ramp_run = 1;
    if (ran_out(left_ramp_window)) ramp_run = 1;
    rules_diverter_tick();
    rules_top_ramp_explore();
    rules_top_scoop();
    rules_centre_scoop_tick();
    rules_frenzy_tick();
    rules_jets_slings_spinner_tick();
    exploration_start_delay_tick();
    skill_shot_step(p);
    // When the launch charge runs out, the secret skill shot is lost.
    if (ran_out(launch_charge)) secret_skill_shot = 0;
    // Novice time counts down only while novice selection 1 is chosen, and is cleared otherwise.
    if (novice_selection != 1) rules_flow.novice_timer = 0;
    else count_down(rules_flow.novice_timer);
    rules_quickshot_tick();
    ball_saves_step(p);
    drain_step();
    end_of_time_step(p);
    ball_restart_step(p);
    play_time_step(p);
    lock_refusal_step();
    // The middle scoop holds its ball while scoop_eject_delay is set, which victory_step renews to
    // 10 on each tick of the show.
    fast_rules.middle_scoop_held = scoop_eject_delay != 0 ? 1 : 0;
}
