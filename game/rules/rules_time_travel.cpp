/*
 * Runs time travel and the frenzies that follow it. rules_zone_selection_tick walks the player
 * through choosing a zone and hands the choice to selection_confirm, which either starts the
 * frenzy at once for the player's own zone or stores lock_destination and marks the locks.
 * rules_time_travel_start sets travel_phase 1, and rules_time_travel_tick then steps phases 1 to 8
 * on travel_clock, which gains 2 each tick: phase 1 applies the destination, phases 2 to 5 play
 * the journey, phase 6 starts the VORLASKIN frenzy, THE END OF TIME introduction or an ordinary
 * frenzy, and phase 7 waits before play resumes. rules_vorlaskin_frenzy_tick uses ball_saver_timer
 * as its countdown, and every counter here lives in machine_world.rules.time_travel.
 */
#include "game/rules/rules_time_travel.h"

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
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"
#include "game/rules/rules_locks.h"

// Each name below aliases a field of machine_world.rules.time_travel rather than holding its own
// value, so resetting that record resets these too.
int32_t& selected_zone = machine_world.rules.time_travel.selected_zone;
int32_t& selection_awaiting_confirm = machine_world.rules.time_travel.selection_awaiting_confirm;
int32_t& travel_phase = machine_world.rules.time_travel.travel_phase;
int32_t& travel_clock = machine_world.rules.time_travel.travel_clock;
int32_t& rules_prompt_state = machine_world.rules.time_travel.rules_prompt_state;
int32_t& frenzy_balls = machine_world.rules.time_travel.frenzy_balls;
int32_t& frenzy_zone = machine_world.rules.time_travel.frenzy_zone;
int32_t& frenzy_zone_open = machine_world.rules.time_travel.frenzy_zone_open;
int32_t& frenzy_value = machine_world.rules.time_travel.frenzy_value;
int32_t& frenzy_total = machine_world.rules.time_travel.frenzy_total;
int32_t& frenzy_release_clock = machine_world.rules.time_travel.frenzy_release_clock;
int32_t& frenzy_centre_delay = machine_world.rules.time_travel.frenzy_centre_delay;
int32_t& frenzy_final_timer = machine_world.rules.time_travel.frenzy_final_timer;
int32_t (&frenzy_shot_state)[VK_FRENZY_SHOTS] = machine_world.rules.time_travel.frenzy_shot_state;
int32_t& frenzy_chase_clock = machine_world.rules.time_travel.frenzy_chase_clock;
int32_t& frenzy_chase_step = machine_world.rules.time_travel.frenzy_chase_step;
int32_t& frenzy_chase_direction = machine_world.rules.time_travel.frenzy_chase_direction;
int32_t& frenzy_centre_cooldown = machine_world.rules.time_travel.frenzy_centre_cooldown;
// Unlike its neighbours this is a proxy object: its conversion and assignment read and write the
// two words of wizard_start_score_words.
WIZARD_START_SCORE wizard_start_score;
int32_t& wizard_extra_ball_given = machine_world.rules.time_travel.wizard_extra_ball_given;

// words[1] is the high half and words[0] the low half; going through uint32_t keeps the low word
// from sign-extending, so words[0] = -1 and words[1] = 0 give 4294967295, not -1.
WIZARD_START_SCORE::operator int64_t() const {
    const int32_t* words = machine_world.rules.time_travel.wizard_start_score_words;
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(words[1])) << 32 |
                                static_cast<uint32_t>(words[0]));
}
// The inverse of the conversion above: the low 32 bits go to words[0] and the high 32 to words[1],
// so any int64_t round-trips unchanged.
WIZARD_START_SCORE& WIZARD_START_SCORE::operator=(int64_t score) {
    int32_t* words = machine_world.rules.time_travel.wizard_start_score_words;
    const uint64_t bits = static_cast<uint64_t>(score);
    words[0] = static_cast<int32_t>(static_cast<uint32_t>(bits));
    words[1] = static_cast<int32_t>(static_cast<uint32_t>(bits >> 32));
    return *this;
}

namespace {

constexpr int32_t FULL_STRENGTH = 390;
// Stored as lock_destination when no journey is pending: selection_confirm writes it for the
// player's own zone, and rules_time_travel_arrive writes it back after using a destination.
constexpr int32_t NO_DESTINATION = 7;
constexpr int32_t ZONE_DAWN_OF_TIME = 0;
constexpr int32_t ZONE_END_OF_TIME = 2;
constexpr int32_t HELD = 50;  // a lock place holds a ball once its timer passes this
// The frenzy's ball saver starts at this value and the frenzy reads ball_saver_timer as its clock;
// a universe saved with 9000 left gives a save time of 12000 - 9000 = 3000.
constexpr int32_t FRENZY_CLOCK = 12000;
// Ticks to wait after the crystal settles before the centre can collect; frenzy_centre_delay gains
// 1 per tick, not 2.
constexpr int32_t CENTRE_DELAY_READY = 10;

constexpr int32_t AUDIT_TIME_DRIVE_ENABLED = 60;
constexpr int32_t AUDIT_TIME_TRAVELS = 61;
constexpr int32_t AUDIT_TIME_WARPS_STARTED = 52;
constexpr int32_t AUDIT_VORLASKIN_FRENZIES = 93;
constexpr int32_t AUDIT_UNIVERSES_SAVED = 94;
constexpr int32_t AUDIT_WIZARD_FRENZIES = 95;

constexpr int32_t EFFECT_SELECT_ZONE = 37;
constexpr int32_t EFFECT_TIME_DRIVE_READY = 59;
constexpr int32_t EFFECT_FRENZY_CLOCK = 119;
constexpr int32_t EFFECT_FRENZY_START = 120;
constexpr int32_t EFFECT_FRENZY_COLLECT = 121;
constexpr int32_t EFFECT_UNIVERSE_DESTROYED = 122;
constexpr int32_t EFFECT_END_OF_TIME_INTRO = 123;
constexpr int32_t EFFECT_UNIVERSE_SAVED = 131;
constexpr int32_t EFFECT_ZONE_CHOICE = 133;
constexpr int32_t EFFECT_SHOOT_THE_CRYSTAL = 134;

constexpr int32_t MUSIC_VORLASKIN = 1;
constexpr int32_t MUSIC_SAVE_UNIVERSE = 2;
constexpr int32_t MUSIC_WIZARD_INTRO = 3;
constexpr int32_t MUSIC_WIZARD = 4;
constexpr int32_t MUSIC_TIME_TRAVEL = 7;
constexpr int32_t TRAVEL_BANK = 15;
constexpr int32_t FRENZY_BANK = 13;

// The display bank of each zone's films (zone 2 keeps the one it has).
constexpr int32_t ZONE_BANK[TIME_ZONES] = {13, 10, -1, 4, 1, 7};
// The four zones with a fragment, their selection lamps and time-zone lock releases.
constexpr int32_t FRAGMENT_ZONES[4] = {1, 3, 4, 5};
// Zones 0 and 2 have no lamp, so frenzy_centre_collect adds no lamp event for them.
constexpr int32_t ZONE_LAMP[TIME_ZONES] = {-1, LAMP_TIME_ZONE_DELTA, -1, LAMP_TIME_ZONE_BETA, LAMP_TIME_ZONE_ALPHA,
                                           LAMP_TIME_ZONE_GAMMA};
// Index i of ZONE_RELEASES, RELEASE_PANS and RELEASE_FLASHERS belongs to the same lock, so the
// frenzy's staggered release pans each sound towards its lock and pulses its flasher.
constexpr int32_t ZONE_RELEASES[4] = {COIL_LOCK_RELEASE_DELTA, COIL_LOCK_RELEASE_ALPHA, COIL_LOCK_RELEASE_GAMMA,
                                      COIL_LOCK_RELEASE_BETA};
constexpr int32_t RELEASE_PANS[4] = {-127, -64, 64, 127};
constexpr int32_t RELEASE_FLASHERS[4] = {6, 3, 5, 4};

// Clamping lets an out-of-range time_zone still index the per-zone arrays.
int32_t zone_of(const PLAYER_STATE& p) { return std::clamp(p.time_zone, 0, TIME_ZONES - 1); }
// Reorders the arguments into sound_play's effect, pan, volume, group order, with pan defaulting
// to centre.
void sound(int32_t effect, int32_t group, int32_t volume, int32_t pan = 0) { sound_play(effect, pan, volume, group); }
int32_t pressed() { return machine_buttons.pressed; }
// Steps by 2 to match the clocks that advance by 2 per tick and stops at 0, so an odd value such
// as 3 goes 3, 1, 0 rather than below zero.
void count_down(int32_t& t) { t = std::max(0, t - 2); }

void fire_zone_releases(int32_t duration) {
    for (int32_t coil : ZONE_RELEASES) coil_fire(coil, duration, FULL_STRENGTH);
}
// Clears both flag sets shared with the lock supervisor, releasing every claim on the lock tubes
// and the time-zone locks.
void clear_lock_flags() {
    for (int32_t& flag : fast_rules.lock_flags) flag = 0;
    for (int32_t& flag : fast_rules.time_zone_flags) flag = 0;
}
// Only the four fragment zones are checked; zones 0 and 2 do not count.
bool all_fragments_locked(const PLAYER_STATE& p) {
    for (int32_t z : FRAGMENT_ZONES)
        if (!p.fragment_locked[z]) return false;
    return true;
}
// The final shot's entry is -1 from frenzy start, 0 once frenzy_final_timer runs out, and 1 after
// the universe is saved, so only the middle state enables it.
bool final_shot_enabled() { return frenzy_shot_state[VK_SHOT_FINAL] == 0; }

// Lighting the next shot for the ball that comes out of the lock (3 or 4; 3 in a tournament).
void light_next_shot() {
    skill_shot_timer = 550;
    skill_target = tournament_game ? 3 : 3 + (machine_rand() & 1);
}

// For the player's own zone the frenzy starts here with no journey. Otherwise the destination is
// stored, three locks are counted as lit and locked, and any tube already holding a ball past HELD
// is flagged to keep it.
void selection_confirm(PLAYER_STATE& p, int32_t zone) {
    selection_awaiting_confirm = 0;
    if (zone == zone_of(p)) {
        p.lock_destination = NO_DESTINATION;
        rules_frenzy_start();
        return;
    }
    FAST_RULES_STATE& f = fast_rules;
    p.lock_destination = zone;
    p.balls_locked = p.locks_lit = 3;
    for (int32_t tube = 0; tube < LOCK_TUBES; ++tube)
        if (f.lock_hold[tube] > HELD) f.lock_flags[tube] = 1;
    // No ball held in the magno lock means the player needs a new ball to launch, covered by a
    // ball saver; a held ball instead comes out with the next shot lit.
    if (f.magno_lock_hold <= HELD) {
        ball_awaiting_launch = 1;
        rules_ball_saver(200);
    } else {
        light_next_shot();
    }
    // Zone 0 cancels any skill-shot timer light_next_shot just set and skips the callouts and the
    // crystal prompt.
    if (zone == ZONE_DAWN_OF_TIME) {
        skill_shot_timer = 0;
        return;
    }
    sound_speech(machine_rand() & 1 ? 465 : 582);
    rules_cue_speech(576, 224);
    lamp_event_add(LAMP_CENTRE_LOCK, 100);
    dmd_effect_request(EFFECT_SHOOT_THE_CRYSTAL, 300);
}

// Packs the display value: bits 0 to 7 the zone, bits 8 to 15 its selection state, bit 16 whether
// its fragment is locked; zone 3 with state 1 and a locked fragment gives 3 + 256 + 65536 = 65795.
int32_t zone_choice_value(const PLAYER_STATE& p, int32_t zone) {
    return zone | rules_zone_selection_state(zone) << 8 | (p.fragment_locked[zone] ? 1 << 16 : 0);
}

// THE END OF TIME's features, shown one after another while the introduction runs.
struct WIZARD_FEATURE {
    // The intro clock value from which this entry is shown.
    int32_t from;  // clock
    // Passed as the value of the introduction's display effect.
    int32_t feature;
    int32_t speech;  // -1: the cow sound
};
// wizard_band relies on these from values rising in order.
constexpr WIZARD_FEATURE WIZARD_FEATURES[9] = {{0, 0, 896},     {400, 1, 580},  {600, 3, 287},
                                               {800, 2, 456},   {1000, 4, 285}, {1200, 5, -1},
                                               {1400, 6, 459},  {1600, 7, 579}, {1800, 8, 444}};
// The introduction's display effect is set to last this long, and wizard_start runs once
// travel_clock reaches it.
constexpr int32_t WIZARD_INTRO_END = 2200;

// Answers the index of the last entry whose from is at or below the clock; 1050 gives 4, and any
// clock below 400, negative included, gives 0.
int32_t wizard_band(int32_t clock) {
    int32_t band = 0;
    for (int32_t i = 0; i < 9; ++i)
        if (clock >= WIZARD_FEATURES[i].from) band = i;
    return band;
}

// Clears the explorations, enables zone 5 and disables zone 2, then hands the tick to phase 8 with
// its clock from 0.
void end_of_time_intro(PLAYER_STATE& p) {
    for (int32_t& flag : p.explored) flag = 0;
    p.zone_enabled[5] = 1;
    p.zone_enabled[ZONE_END_OF_TIME] = 0;
    travel_phase = 8;
    travel_clock = 0;
    rules_cue_music_now(MUSIC_WIZARD_INTRO);
    dmd_effect_set_value(EFFECT_END_OF_TIME_INTRO, WIZARD_INTRO_END, 0);
}

// Starts the wizard's modes together: ramp rampage, QUICKSHOT MANIA, time warp, frenzy, global
// domination from Atlantis, ultra jets and spinner, with six balls wanted and a long ball saver.
void wizard_start(PLAYER_STATE& p) {
    audit_count_game(AUDIT_WIZARD_FRENZIES);
    rules_ramp_rampage_start();
    rules_quickshot_mania_start();
    rules_time_warp_start();
    audit_count_game(AUDIT_TIME_WARPS_STARTED, -1);  // the wizard's warp is not one the player started
    rules_frenzy_start();
    ultra_jackpot_ready = 1;
    fast_rules.balls_wanted = 6;
    p.fragment_locked[ZONE_END_OF_TIME] = 1;
    p.fragment_found[ZONE_END_OF_TIME] = 0;
    exploration_state.mode = EXPLORE_GLOBAL_DOMINATION;
    exploration_state.continent = CONTINENT_ATLANTIS;
    exploration_start();
    rules_ultra_jets_start();
    rules_ultra_spinner_start();
    rules_ball_saver(5800);
    // Takes 200 off the exploration timer that exploration_start just set, never going below 0.
    exploration_state.timer = std::max(0, exploration_state.timer - 200);
    // Kept as a full 64-bit score through the proxy, split over two words.
    wizard_start_score = score_total(p);
    wizard_extra_ball_given = 0;
    rules_cue_music_now(MUSIC_WIZARD);
    random_shot_level = 5;
    random_shot = static_cast<int32_t>(machine_rand() % 5);
    p.big_points_level = 0;
    travel_phase = 7;
    // Phase 7 ends when the clock reaches 600, so starting it at 500 lets play resume after 50
    // ticks instead of 300.
    travel_clock = 500;
}

// The scoop eject delay is held at 100 throughout. Since the clock moves by 2, comparing the band
// at clock - 2 with the band now catches each crossing exactly once: at 400, 398 is band 0 and 400
// is band 1, so speech 580 and feature 1 play.
void end_of_time_intro_tick(PLAYER_STATE& p) {
    scoop_eject_delay = 100;
    const int32_t before = wizard_band(travel_clock - 2);
    const int32_t band = wizard_band(travel_clock);
    if (band != before) {
        const WIZARD_FEATURE& f = WIZARD_FEATURES[band];
        if (f.speech < 0) sound(718, SOUND_GROUP_MECHANICAL_LOOPS, -127);
        else sound_speech(f.speech);
        dmd_effect_set_value(EFFECT_END_OF_TIME_INTRO, 600, f.feature);
    }
    // wizard_start moves travel_phase to 7, so this runs a single time.
    if (travel_clock >= WIZARD_INTRO_END) wizard_start(p);
}

// Phase 6: the arrival is over; what the new zone holds starts.
void travel_arrived(PLAYER_STATE& p) {
    travel_clock = 0;
    lampshow_stop();
    gi_set_level(0, GI_LEVEL_FULL);
    backbox_light_on();
    crystal_run_command = 0;
    travel_phase = 7;
    const int32_t zone = zone_of(p);
    // Zone 0 starts the VORLASKIN frenzy, zone 2 the introduction that leads to the wizard, and
    // every other zone an ordinary frenzy with four balls wanted.
    if (zone == ZONE_DAWN_OF_TIME) {
        rules_vorlaskin_frenzy_start();
    } else if (zone == ZONE_END_OF_TIME) {
        end_of_time_intro(p);
    } else {
        rules_frenzy_start();
        fast_rules.balls_wanted = 4;
    }
    audit_count_game(AUDIT_TIME_TRAVELS);
    // The journey spends the time drive: both charges and the ramp readiness return to 0.
    p.time_drive_left = p.time_drive_right = 0;
    p.time_drive_by_ramps = 0;
    p.time_travels += 1;
}

// Marks the entry made, opens its zone and adds 25 to frenzy_value, which is scored in millions;
// clearing crystal_settled makes the centre wait until the crystal settles again.
void frenzy_zone_shot(int32_t entry, int32_t zone, int32_t pan) {
    frenzy_shot_state[entry] = 1;
    frenzy_zone = zone;
    frenzy_zone_open = 1;
    frenzy_value += 25;
    fast_rules.crystal_settled = 0;
    sound(618, SOUND_GROUP_RULES_C, 48, pan);
}

// The frenzy clock ran out: play freezes, the crystal stops, every lock claim is released and the
// display shows frenzy_total.
void universe_destroyed() {
    rules_prompt_state = 0;
    crystal_run_command = 0;
    sound(717, SOUND_GROUP_RULES_C, -127);
    sound(711, SOUND_GROUP_RULES_A, 127);
    rules_cue_speech(716, 150);
    rules_cue_sound669(606, 64, 300);
    rules_freeze_play();
    dmd_effect_set_value(EFFECT_UNIVERSE_DESTROYED, 1500, frenzy_total);
    ball_hold_timer = 1200;
    lampshow_start(2, 4000, 0);
    clear_lock_flags();
    for (int32_t flasher : {6, 3, 5, 4, 0, 1, 2}) flasher_pulse(flasher, 100);
}

// Scores the final shot's value, records the save time, unlocks the four fragments and releases
// the four time-zone locks.
void universe_saved(PLAYER_STATE& p) {
    p.universes_saved += 1;
    rules_add_millions(frenzy_value);
    frenzy_total += frenzy_value;
    audit_count_game(AUDIT_UNIVERSES_SAVED);
    crystal_run_command = 0;
    clear_lock_flags();
    fast_rules.balls_wanted = 1;
    // A best time of 0 is no time yet.
    const int32_t save_time = FRENZY_CLOCK - ball_saver_timer;
    // A best time of 0 is replaced outright; otherwise the shorter time is kept.
    p.best_save_time = p.best_save_time > 0 ? std::min(p.best_save_time, save_time) : save_time;
    p.universe_saved = 1;
    for (int32_t z : FRAGMENT_ZONES) p.fragment_locked[z] = 0;
    ball_saver_timer = 0;
    fire_zone_releases(100);
    rules_prompt_state = 2;
    rules_cue_music_now(MUSIC_SAVE_UNIVERSE);
    sound_speech(120);
    rules_cue_sound667(606, -64, 174);
    sound(617, SOUND_GROUP_RULES_B, 64);
    rules_freeze_play();
    crystal_run_command = 128;
    // Setting the final entry to 1 makes final_shot_enabled false, so the save cannot score twice.
    frenzy_shot_state[VK_SHOT_FINAL] = 1;
    dmd_effect_set_value(EFFECT_UNIVERSE_SAVED, 2100, frenzy_total);
    victory_timer = 2400;
    scoop_eject_delay = 10;
    for (int32_t flasher : RELEASE_FLASHERS) flasher_pulse(flasher, 200);
}

// Pays the open zone's value, locks that zone's fragment and ejects the ball from the scoop.
void frenzy_centre_collect(PLAYER_STATE& p) {
    flasher_sequence_start(4);
    sound(596, SOUND_GROUP_RULES_A, -32);
    dmd_effect_request_value(EFFECT_FRENZY_COLLECT, 350, frenzy_value);
    rules_add_millions(frenzy_value);
    frenzy_total += frenzy_value;
    frenzy_centre_delay = 0;
    const int32_t zone = std::clamp(frenzy_zone, 0, TIME_ZONES - 1);
    p.fragment_locked[zone] = 1;
    if (ZONE_LAMP[zone] >= 0) lamp_event_add(ZONE_LAMP[zone], 300);
    if (all_fragments_locked(p)) sound_speech(267);
    else sound_speech(machine_rand() & 1 ? 454 : 577);
    frenzy_centre_cooldown = 150;
    coil_fire(COIL_MIDDLE_SCOOP_RETRACT, 150, FULL_STRENGTH);
    frenzy_zone_open = 0;
    // Entries already made move from 1 to 2; zone shots only fire on 0, so a collected shot stays
    // used while unmade ones stay available.
    for (int32_t& entry : frenzy_shot_state)
        if (entry == 1) entry = 2;
    frenzy_chase_step = 0;
    frenzy_chase_direction = 1;
    // One frenzy ball fewer, and balls_wanted is lowered to match it, never raised.
    frenzy_balls = std::max(0, frenzy_balls - 1);
    fast_rules.balls_wanted = std::min(fast_rules.balls_wanted, frenzy_balls);
    // With one ball left the value becomes 750 and the final shot lights once frenzy_final_timer
    // counts down 300 by 2, after 150 ticks.
    if (frenzy_balls == 1) {
        frenzy_value = 750;
        frenzy_final_timer = 300;
    }
}

}  // namespace

// Answers 0 for a zone that cannot be chosen, 1 for one that can and 2 for the player's own zone;
// zone 0 answers 3 while any fragment is unlocked, and an enabled zone 2 answers 4 until a
// universe is saved. Zones 0 and 2 are settled before the own-zone test, so they never answer 2.
int32_t rules_zone_selection_state(int32_t zone) {
    const PLAYER_STATE& p = player();
    if (zone < 0 || zone >= TIME_ZONES) return 0;
    if (zone == ZONE_DAWN_OF_TIME) {
        if (!all_fragments_locked(p)) return 3;
        return p.zone_enabled[zone] ? 1 : 0;
    }
    if (zone == ZONE_END_OF_TIME) {
        if (!p.zone_enabled[zone]) return 0;
        return p.universe_saved ? 1 : 4;
    }
    if (zone == zone_of(p)) return 2;
    return p.zone_enabled[zone] ? 1 : 0;
}

// Each call adds one charge to both sides, capped at 5; when both reach 5 it pays 25,000,000 and
// marks the drive ready by the ramps.
void rules_advance_time_drive() {
    PLAYER_STATE& p = player();
    p.time_drive_left = std::min(p.time_drive_left + 1, 5);
    p.time_drive_right = std::min(p.time_drive_right + 1, 5);
    if (p.time_drive_left == 5 && p.time_drive_right == 5) {
        rules_add_points(25000000);
        dmd_effect_request(EFFECT_TIME_DRIVE_READY, 300);
        audit_count_game(AUDIT_TIME_DRIVE_ENABLED);
        p.time_drive_by_ramps = 1;
        sound_speech(60);
        sound(658, SOUND_GROUP_RULES_C, -64);
    } else if (!exploration_state.running && combo_step == 0) {
        sound(610, SOUND_GROUP_RULES_C, 32);
    }
}

// Fills both charges at once and pays the same award, without setting time_drive_by_ramps.
void rules_enable_time_drive() {
    PLAYER_STATE& p = player();
    time_drive_display = 100;
    sound(658, SOUND_GROUP_RULES_C, -64);
    p.time_drive_left = p.time_drive_right = 5;
    rules_add_points(25000000);
    dmd_effect_request(EFFECT_TIME_DRIVE_READY, 300);
    audit_count_game(AUDIT_TIME_DRIVE_ENABLED);
    sound_speech(308);
}

void rules_time_drive_by_ramps() { player().time_drive_by_ramps = 1; }

void rules_zone_callout() {
    const PLAYER_STATE& p = player();
    switch (selected_zone) {
        case 0: sound_speech(399); break;
        case 1: sound_speech(394); break;
        // Zone 2 has a different callout once it is enabled and a universe has been saved.
        case 2: sound_speech(p.zone_enabled[2] && p.universe_saved ? 473 : 583); break;
        case 3: sound_speech(396); break;
        case 4: sound_speech(398); break;
        case 5: sound_speech(198); break;
        default: break;
    }
}

// State 1 starts the choice at the player's own zone; state 2 waits for a flipper, the launch
// button or the end of the selection effect; state 3 lets the flippers step through the zones and
// confirms with fire or magno save. Any other value ends the selection.
void rules_zone_selection_tick() {
    PLAYER_STATE& p = player();
    const int32_t flippers_or_launch = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER | CABINET_FIRE;
    switch (selection_awaiting_confirm) {
        case 1:
            lampshow_stop();
            selected_zone = zone_of(p);
            dmd_effect_set(EFFECT_SELECT_ZONE, 500);
            selection_awaiting_confirm = 2;
            break;
        case 2:
            if ((pressed() & flippers_or_launch) || dmd_effect_current() != EFFECT_SELECT_ZONE) {
                dmd_effect_set_value(EFFECT_ZONE_CHOICE, 100, selected_zone + 512);
                selection_awaiting_confirm = 3;
                rules_zone_callout();
            }
            break;
        case 3: {
            if (pressed() & CABINET_RIGHT_FLIPPER) {
                // Stepping wraps around: right from zone 5 goes to 0, left from 0 to TIME_ZONES -
                // 1.
                selected_zone = selected_zone >= TIME_ZONES - 1 ? 0 : selected_zone + 1;
                rules_zone_callout();
            } else if (pressed() & CABINET_LEFT_FLIPPER) {
                selected_zone = selected_zone <= 0 ? TIME_ZONES - 1 : selected_zone - 1;
                rules_zone_callout();
            }
            // Keeps a value that entered out of range within the zones before it indexes arrays.
            selected_zone = std::clamp(selected_zone, 0, TIME_ZONES - 1);
            dmd_effect_set_value(EFFECT_ZONE_CHOICE, 100, zone_choice_value(p, selected_zone));
            // The player's own zone is always a choice: it starts the frenzy without travelling,
            // so a selection with no tachyonium collected anywhere still ends.
            const int32_t state = rules_zone_selection_state(selected_zone);
            // Only states 1 and 2 may be confirmed, so locked or unreached zones cannot be chosen.
            if ((pressed() & (CABINET_FIRE | CABINET_MAGNO_SAVE)) && (state == 1 || state == 2))
                selection_confirm(p, selected_zone);
            break;
        }
        default: selection_awaiting_confirm = 0; break;
    }
}

void rules_time_travel_start() {
    PLAYER_STATE& p = player();
    travel_phase = 1;
    travel_clock = 0;
    // The readiness is recomputed from the charges every tick: emptying them clears it.
    p.time_drive_left = p.time_drive_right = 0;
    p.time_travels_started += 1;
}

// Applies a stored destination, clears it, relights the continents from Europe and loads the new
// zone's film bank where it has one.
void rules_time_travel_arrive() {
    PLAYER_STATE& p = player();
    p.time_drive_by_ramps = 0;
    if (p.lock_destination >= 0 && p.lock_destination < TIME_ZONES) p.time_zone = p.lock_destination;
    p.lock_destination = NO_DESTINATION;
    p.lit_continent = CONTINENT_EUROPE;
    rules_advance_lit_continent();
    const int32_t bank = ZONE_BANK[zone_of(p)];
    if (bank >= 0) dmd_anim_bank_load(bank);
}

void rules_time_travel_tick() {
    PLAYER_STATE& p = player();
    // Skip during phases 2 to 5 jumps straight to the arrival.
    if (travel_phase >= 2 && travel_phase <= 5 && rules_skip_pressed()) travel_phase = 6;
    // The scoop keeps its ball for the whole journey; phase 7's end sets the delay to 0 to release
    // it.
    scoop_eject_delay = travel_phase == 8 ? 100 : 2;
    // The clock gains 2 before the phase runs, so a phase that resets it to 0 sees 2 on its first
    // tick.
    travel_clock += 2;
    switch (travel_phase) {
        // The destination is applied on the first tick, before the journey's animation plays.
        case 1:
            rules_time_travel_arrive();
            dmd_anim_bank_load(TRAVEL_BANK);
            rules_cue_music_now(MUSIC_TIME_TRAVEL);
            dmd_effect_set(60, 2000);
            lampshow_start(9, 0, 0);
            travel_phase = 2;
            travel_clock = 0;
            break;
        case 2:
            // The crystal holds at 64 until clock 450, then speeds up by 1 each tick.
            crystal_run_command = travel_clock < 450 ? 64 : crystal_run_command + 1;
            if (travel_clock == 800) dmd_effect_set(61, 1000);
            if (travel_clock == 950) {
                gi_set_level(0, 0);
                backbox_light_off();
                lampshow_start(2, 400, 0);
            }
            if (travel_clock >= 1100) {
                dmd_effect_set(62, 2000);
                flasher_sequence_start(3);
                lampshow_start(10, 0, 0);
                travel_phase = 3;
            }
            break;
        case 3:
            if (travel_clock >= 1900) {
                // The chosen zone goes into the upper 16 bits of the crystal's angle.
                crystal_angle = zone_of(p) << 16;
                travel_phase = 4;
            }
            break;
        case 4:
            if (travel_clock == 2175) dmd_effect_set(63, 2000);
            // The crystal slows by 2 a tick but not below 128.
            crystal_run_command = std::max(128, crystal_run_command - 2);
            if (travel_clock >= 2200) travel_phase = 5;
            break;
        case 5:
            crystal_run_command = 0;
            if (travel_clock >= 2500) travel_phase = 6;
            break;
        // travel_arrived moves the phase on to 7 or 8 itself.
        case 6: travel_arrived(p); break;
        case 7:
            if (travel_clock >= 600) {
                scoop_eject_delay = 0;
                travel_phase = 0;
            }
            break;
        case 8: end_of_time_intro_tick(p); break;
        // An unknown phase stops the journey.
        default: travel_phase = 0; break;
    }
}

// Resets every frenzy counter and the player's fragment records, gives five balls and starts the
// frenzy clock as a FRENZY_CLOCK ball saver.
void rules_vorlaskin_frenzy_start() {
    PLAYER_STATE& p = player();
    audit_count_game(AUDIT_VORLASKIN_FRENZIES);
    for (int32_t& flag : fast_rules.time_zone_flags) flag = 0;
    frenzy_balls = 5;
    for (int32_t z = 0; z < TIME_ZONES; ++z)
        p.fragment_locked[z] = p.zone_jackpots[z] = p.fragment_collected[z] = p.fragment_found[z] = 0;
    frenzy_zone = frenzy_zone_open = frenzy_value = frenzy_total = 0;
    frenzy_release_clock = frenzy_centre_delay = frenzy_final_timer = frenzy_centre_cooldown = 0;
    frenzy_chase_clock = frenzy_chase_step = 0;
    frenzy_chase_direction = 1;
    p.locks_lit = p.balls_locked = 0;
    rules_ball_saver(FRENZY_CLOCK);
    rules_prompt_state = 1;
    fast_rules.balls_wanted = 5;
    skill_shot_timer = 400;
    for (int32_t& entry : frenzy_shot_state) entry = 0;
    // -1 never matches the zone-shot test for 0, and keeps the final shot off until the last ball.
    frenzy_shot_state[VK_SHOT_NONE] = frenzy_shot_state[VK_SHOT_FINAL] = -1;
    dmd_anim_bank_load(FRENZY_BANK);
    rules_cue_music_now(MUSIC_VORLASKIN);
    sound_speech(458);
    dmd_effect_set(EFFECT_FRENZY_START, 600);
    scoop_eject_delay = 2;
    ball_hold_timer = 300;
}

void rules_vorlaskin_frenzy_tick() {
    PLAYER_STATE& p = player();
    FAST_RULES_STATE& f = fast_rules;
    const int32_t clock = ball_saver_timer;
    const bool enabled = final_shot_enabled();

    // 1. The clock and the middle shot's value.
    rules_countdown_callouts(clock);
    // The clock sits in the low 16 bits and the middle shot's value in the high bits; clock 9000
    // with value 50 shows 50 * 65536 + 9000 = 3285800.
    int32_t shown = clock & 0xFFFF;
    if ((frenzy_zone_open && f.crystal_settled) || enabled) shown |= frenzy_value << 16;
    dmd_effect_request_value(EFFECT_FRENZY_CLOCK, 100, shown);

    // 2. The four time-zone locks let their balls go one after another.
    frenzy_release_clock += 2;
    for (int32_t i = 0; i < 4; ++i) {
        if (frenzy_release_clock != 100 + 50 * i) continue;
        coil_fire(ZONE_RELEASES[i], 100, FULL_STRENGTH);
        sound(614, SOUND_GROUP_RULES_B, 32, RELEASE_PANS[i]);
        flasher_pulse(RELEASE_FLASHERS[i], 74);
    }
    if (frenzy_release_clock == 350)
        for (int32_t& flag : f.time_zone_flags) flag = 0;

    // 3. Nothing else scores its usual way; the ladders' chase sweeps back and forth.
    drop_letters = 0;
    combo_step = combo_timer = 0;
    reverse_combo_window = reverse_combo_timer = 0;
    for (int32_t& letter : p.warp_letters) letter = 0;
    // The chase moves a step every 10 clock units, five ticks, and bounces inside 0..6: stepping
    // past 6 lands on 5 going down, past 0 lands on 1 going up.
    frenzy_chase_clock += 2;
    if (frenzy_chase_clock >= 10) {
        frenzy_chase_clock -= 10;
        frenzy_chase_step += frenzy_chase_direction;
        if (frenzy_chase_step > 6) {
            frenzy_chase_step = 5;
            frenzy_chase_direction = -1;
        } else if (frenzy_chase_step < 0) {
            frenzy_chase_step = 1;
            frenzy_chase_direction = 1;
        }
    }

    // 4. The centre waits a moment after the crystal is ready.
    if (frenzy_zone_open && f.crystal_settled && frenzy_centre_delay < CENTRE_DELAY_READY) {
        frenzy_centre_delay += 1;
        if (frenzy_centre_delay == CENTRE_DELAY_READY) {
            flasher_pulse(7, 100);
            sound(695, SOUND_GROUP_RULES_A, 24);
        }
    }

    // 5. Zone shots, each once.
    if (!frenzy_zone_open && frenzy_centre_cooldown == 0) {
        if (left_orbit_shot && frenzy_shot_state[VK_SHOT_LEFT_ORBIT] == 0)
            frenzy_zone_shot(VK_SHOT_LEFT_ORBIT, 1, -127);
        else if (right_orbit_shot && frenzy_shot_state[VK_SHOT_RIGHT_ORBIT] == 0)
            frenzy_zone_shot(VK_SHOT_RIGHT_ORBIT, 3, 127);
        else if (switch_edges[SWITCH_LEFT_RAMP_EXIT] && frenzy_shot_state[VK_SHOT_LEFT_RAMP] == 0)
            frenzy_zone_shot(VK_SHOT_LEFT_RAMP, 4, -64);
        else if (switch_edges[SWITCH_RIGHT_RAMP_EXIT] && frenzy_shot_state[VK_SHOT_RIGHT_RAMP] == 0)
            frenzy_zone_shot(VK_SHOT_RIGHT_RAMP, 5, 64);
    }
    // The cooldown of 150 set by a collect lasts 75 ticks.
    count_down(frenzy_centre_cooldown);

    // 6. The centre collects the open zone.
    const bool centre = switch_edges[SWITCH_MIDDLE_SCOOP] != 0;
    // The centre only collects an open zone once the crystal has settled and the wait has
    // finished.
    if (centre && frenzy_zone_open && f.crystal_settled && frenzy_centre_delay == CENTRE_DELAY_READY)
        frenzy_centre_collect(p);

    // 7. Balls back in the time-zone locks stay there.
    for (int32_t i = 0; i < TIME_ZONE_LOCKS; ++i)
        if (switch_edges[SWITCH_TIME_ZONE_LOCK_ALPHA + i]) f.time_zone_flags[i] = 1;

    // 8. The final shot.
    if (frenzy_final_timer > 0) {
        count_down(frenzy_final_timer);
        if (frenzy_final_timer == 0) {
            frenzy_shot_state[VK_SHOT_FINAL] = 0;
            sound_speech(119);
        }
    }

    // 9. The clock runs out: the universe is lost.
    if (rules_timer_crossed(clock, 2000)) sound_speech(852);
    // Returning here skips the final-shot check, so a destroyed universe cannot also be saved.
    if (clock == 0) {
        universe_destroyed();
        return;
    }

    // 10. The final shot saves it.
    if (final_shot_enabled()) {
        crystal_run_command = 128;
        if (centre && !(frenzy_zone_open)) universe_saved(p);
    }
}
