#include "game/rules/rules_playfield_shots.h"

#include <algorithm>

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
#include "game/rules/dmd_effects.h"
#include "game/rules/rules_awards.h"
#include "game/rules/rules_ball_in_play.h"
#include "game/rules/rules_explorations.h"
#include "game/rules/rules_feature_modes.h"
#include "game/rules/rules_game_flow.h"

namespace {
constexpr int32_t ADJ_SUPER_SCANNER_EVERY = 34;
constexpr int32_t ADJ_SUPER_JETS_EVERY = 38;
constexpr int32_t ADJ_LANE_CYCLE_STYLE = 39;

constexpr int32_t AUDIT_LEFT_DROPS_COMPLETED = 64;
constexpr int32_t AUDIT_RIGHT_DROPS_COMPLETED = 65;
constexpr int32_t AUDIT_MAGNET_COMPLETED = 66;
constexpr int32_t AUDIT_SCANS_LIT = 55;
constexpr int32_t AUDIT_SCANNER_EXTRA_BALLS = 57;
constexpr int32_t AUDIT_SUPER_SCANS_LIT = 58;
constexpr int32_t AUDIT_SUPER_JETS_ADVANCED = 88;
constexpr int32_t AUDIT_MULTIPLIERS_ADVANCED = 133;

constexpr int32_t EXPLORATION_POWERPLANT = 4;
constexpr int32_t EXPLORATION_ROBOT = 5;
constexpr int32_t ALL_DROP_LETTERS = 0x3f;
constexpr int32_t LAMP_CENTRE_SCAN = 42;
constexpr int32_t SCANNER_VALUE_READY = 1 << 25;

// Lanes S, C, A, N from left to right, with lamps 0 .. 3.
constexpr int32_t LANE_SWITCHES[4] = {SWITCH_HIGHER_LEFT_OUTLANE, SWITCH_LEFT_INLANE, SWITCH_RIGHT_INLANE,
                                      SWITCH_RIGHT_OUTLANE};
constexpr int32_t LANE_PANS[4] = {-127, -64, 64, 127};
constexpr int32_t ROLLOVER_SWITCHES[2] = {SWITCH_LEFT_ROLLOVER, SWITCH_RIGHT_ROLLOVER};
constexpr int32_t ROLLOVER_PANS[2] = {-127, 127};

int32_t adjustment_value(int32_t n) { return game_data_state.adjust_snapshot[n]; }
void audit_add(int32_t audit) {
    if (audit >= 0 && audit < AUDIT_COUNT) game_data_state.audit_game_increments[audit] += 1;
}
bool edge_of(int32_t sw) { return switch_edges[sw] != 0; }

// A tilted table makes no shot sounds.
void shot_sound(int32_t effect, int32_t pan, int32_t volume, int32_t group) {
    if (!tilted) sound_play(effect, pan, volume, group);
}

bool powerplant_running() {
    return exploration_state.running && exploration_state.mode == EXPLORATION_POWERPLANT;
}

// The S-C-A-N lanes all lit: a scanner is lit, and every so many a super scanner.
void scan_lanes_completed(PLAYER_STATE& p) {
    rules_add_points(100000);
    if (awards_allowed) shot_sound(645, -127, 16, SOUND_GROUP_RULES_C);
    for (int32_t& lane : p.scan_lanes) lane = 0;
    for (int32_t lamp = 0; lamp < 4; ++lamp) lamp_event_add(lamp, 100);
    lamp_event_add(LAMP_CENTRE_SCAN, 100);
    p.scanners += 1;
    const int32_t c = p.scanners;
    const int32_t s = p.next_super_scan;
    const int32_t x = p.scanner_extra_ball_at;
    if (c == s || p.scan_state == 2) {
        if (c == x) dmd_effect_request_value(10, 300, SCANNER_VALUE_READY);
        else dmd_effect_request_value(11, 300, c + (x != 0 ? x : s + 4096) * 4096);
        if (p.scan_state != 2 && awards_allowed) sound_speech(168);
        p.scan_state = 2;
        audit_add(c == s ? AUDIT_SUPER_SCANS_LIT : AUDIT_SCANS_LIT);
    } else {
        audit_add(AUDIT_SCANS_LIT);
        p.scan_state = 1;
        const int32_t t = (x != 0 && x <= s) ? x : s + 4096;
        dmd_effect_request_value(10, 300, c == x ? SCANNER_VALUE_READY : c + t * 4096);
    }
    if (p.scan_state == 2) p.next_super_scan = c + adjustment_value(ADJ_SUPER_SCANNER_EVERY);
    if (c == p.scanner_extra_ball_at) {
        rules_light_extra_ball();
        audit_add(AUDIT_SCANNER_EXTRA_BALLS);
        p.scanner_extra_ball_at = p.scanner_extra_ball_at < 100 ? 100 : 0;
    }
}
}  // namespace

void rules_lane_change() {
    if (adjustment_value(ADJ_LANE_CYCLE_STYLE) > 1) return;
    PLAYER_STATE& p = player();
    const int32_t pressed_now = machine_buttons.pressed;
    const auto rotate_toward_n = [&p] { std::rotate(p.scan_lanes, p.scan_lanes + 3, p.scan_lanes + 4); };
    const auto rotate_toward_s = [&p] { std::rotate(p.scan_lanes, p.scan_lanes + 1, p.scan_lanes + 4); };
    if (pressed_now & CABINET_LEFT_FLIPPER) {
        if (adjustment_value(ADJ_LANE_CYCLE_STYLE) == 1) rotate_toward_n();
        else rotate_toward_s();
        std::swap(p.rollovers_lit[0], p.rollovers_lit[1]);
    }
    if (pressed_now & CABINET_RIGHT_FLIPPER) {
        rotate_toward_n();
        std::swap(p.rollovers_lit[0], p.rollovers_lit[1]);
    }
}

void rules_drop_targets_tick() {
    PLAYER_STATE& p = player();
    if (left_drops_reset > 0 && (left_drops_reset = std::max(0, left_drops_reset - 2)) == 0)
        coil_fire(COIL_LEFT_DROPS_UP, 25, 390);
    if (right_drops_reset > 0 && (right_drops_reset = std::max(0, right_drops_reset - 2)) == 0)
        coil_fire(COIL_RIGHT_DROPS_UP, 25, 390);

    // Targets M, A, G (left bank) and N, E, T (right bank), lamps 23 .. 28, one letter bit each.
    bool left_hit = false;
    bool right_hit = false;
    for (int32_t letter = 0; letter < 6; ++letter) {
        if (!edge_of(SWITCH_MAGNET_M + letter)) continue;
        const bool left_bank = letter < 3;
        (left_bank ? left_hit : right_hit) = true;
        rules_add_points(5000);
        shot_sound(68, left_bank ? -64 : 64, 16, SOUND_GROUP_RULES_B);
        lamp_event_add(23 + letter, 50);
        drop_letters |= 1 << letter;
        if (letter == 1 && secret_skill_shot) {
            drop_letters = ALL_DROP_LETTERS;
            secret_skill_shot = 0;
            p.skill_shots = std::min(10, p.skill_shots + 1);
            sound_speech((machine_rand() & 1) ? 382 : 3);
            int32_t points;
            if (p.quickshots_started == 5 && p.orbit_awards_collected == 5) {
                points = p.skill_shots * 2000000;
                rules_add_points(points);
            } else {
                points = p.skill_shots * 500000;
                rules_add_points(points);
                rules_advance_quickshot();
                rules_advance_awards();
            }
            dmd_effect_request_value(144, 250, points);
            shot_sound(617, 0, -64, SOUND_GROUP_RULES_A);
        }
    }
    if (quickshot_mania_timer != 0) return;

    const bool robot_running = exploration_state.running && exploration_state.mode == EXPLORATION_ROBOT;
    const bool hit = left_hit || right_hit;
    if (drops_timeout_enabled && !feature_mode_running && !robot_running) {
        if (hit) drops_timeout = 2000;
        else if (ball_hold_timer == 0 && drops_timeout > 0 && (drops_timeout = std::max(0, drops_timeout - 2)) == 0) {
            if (left_drops_reset == 0) left_drops_reset = 2;
            if (right_drops_reset == 0) right_drops_reset = 2;
        }
        bool all_up = true;
        for (int32_t letter = 0; letter < 6; ++letter) all_up = all_up && !switch_levels[SWITCH_MAGNET_M + letter];
        if (all_up) drops_timeout = 0;
    }

    const auto bank_down = [](int32_t first) {
        return switch_levels[first] && switch_levels[first + 1] && switch_levels[first + 2];
    };
    const bool resets_allowed = !feature_mode_running && !robot_running;
    if (bank_down(SWITCH_MAGNET_M)) {
        if (resets_allowed && left_drops_reset == 0) left_drops_reset = 20;
        if (left_hit) {
            rules_add_points(100000);
            for (int32_t lamp = 23; lamp <= 25; ++lamp) lamp_event_add(lamp, 100);
            rules_advance_awards();
            audit_add(AUDIT_LEFT_DROPS_COMPLETED);
        }
    }
    if (bank_down(SWITCH_MAGNET_N)) {
        if (resets_allowed && right_drops_reset == 0) right_drops_reset = 20;
        if (right_hit) {
            rules_add_points(100000);
            for (int32_t lamp = 26; lamp <= 28; ++lamp) lamp_event_add(lamp, 100);
            rules_advance_quickshot();
            audit_add(AUDIT_RIGHT_DROPS_COMPLETED);
        }
    }
    if (hit && (drop_letters & ALL_DROP_LETTERS) == ALL_DROP_LETTERS) {
        audit_add(AUDIT_MAGNET_COMPLETED);
        drop_letters = 0;
        for (int32_t lamp = 23; lamp <= 28; ++lamp) lamp_event_add(lamp, 100);
        if (p.magnosave_state == 0) rules_light_magnosave();
        if (!feature_mode_running) {
            if (right_drops_reset == 0) right_drops_reset = 40;
            if (left_drops_reset == 0) left_drops_reset = 20;
        }
    }
}
void rules_orbit_shots(int32_t below) {}
void rules_combo_tick() {}

void rules_scan_lanes_tick() {
    PLAYER_STATE& p = player();
    for (int32_t lane = 0; lane < 4; ++lane) {
        if (!edge_of(LANE_SWITCHES[lane])) continue;
        if (p.scan_lanes[lane]) {
            rules_add_points(1110);
            shot_sound(727, LANE_PANS[lane], 16, SOUND_GROUP_RULES_B);
            lamp_event_add(lane, 20);
        } else {
            rules_add_points(5000);
            shot_sound(657, LANE_PANS[lane], 32, SOUND_GROUP_RULES_B);
            lamp_event_add(lane, 50);
        }
        p.scan_lanes[lane] = 1;
    }
    if (p.scan_lanes[0] && p.scan_lanes[1] && p.scan_lanes[2] && p.scan_lanes[3]) scan_lanes_completed(p);

    for (int32_t side = 0; side < 2; ++side) {
        if (!edge_of(ROLLOVER_SWITCHES[side])) continue;
        if (p.rollovers_lit[side]) {
            rules_add_points(1110);
            shot_sound(727, ROLLOVER_PANS[side], 16, SOUND_GROUP_RULES_B);
            lamp_event_add(LAMP_LEFT_ROLLOVER + side, 20);
        } else {
            rules_add_points(5000);
            shot_sound(657, ROLLOVER_PANS[side], 32, SOUND_GROUP_RULES_B);
            lamp_event_add(LAMP_LEFT_ROLLOVER + side, 50);
        }
        p.rollovers_lit[side] = 1;
    }
    if (p.rollovers_lit[0] && p.rollovers_lit[1]) {
        rules_add_points(100000);
        p.rollovers_lit[0] = p.rollovers_lit[1] = 0;
        rules_boost_multipliers(1);
        audit_add(AUDIT_MULTIPLIERS_ADVANCED);
    }
}

void rules_random_shot_tick() {}
void rules_ramp_shots() {}
void rules_diverter_tick() {}
void rules_ways_award() {}

void rules_jets_slings_spinner_tick() {
    PLAYER_STATE& p = player();
    if (ultra_jets_timer > 0) {
        dmd_effect_request_value(4, 10, ultra_jets_count * 256 + ultra_jets_timer / 100);
        ultra_jets_timer = std::max(0, ultra_jets_timer - 2);
        if (ultra_jets_timer == 0) dmd_effect_request_value(113, 300, ultra_jets_count * 3000000);
    }

    constexpr int32_t both_flippers = CABINET_LEFT_FLIPPER | CABINET_RIGHT_FLIPPER;
    if ((machine_buttons.held & both_flippers) != both_flippers) {
        const bool bottom = edge_of(SWITCH_BOTTOM_JET_BUMPER);
        const bool left = edge_of(SWITCH_LEFT_JET_BUMPER);
        const bool right = edge_of(SWITCH_RIGHT_JET_BUMPER);
        const int32_t n = int32_t{bottom} + int32_t{left} + int32_t{right};
        if (n > 0) {
            const int32_t side = right ? 1 : left ? 0 : 2;
            const auto jet_sound = [](int32_t effect, int32_t volume) {
                if (powerplant_running()) shot_sound(634, 64, 32, SOUND_GROUP_RULES_B);
                else shot_sound(effect, 64, volume, SOUND_GROUP_RULES_B);
            };
            const bool ultra = ultra_jets_timer > 0;
            const int32_t level = p.super_jets_level;
            if (ultra) {
                ultra_jets_count += n;
                rules_add_points(n * 3000000);
                jet_sound(726, 64);
                dmd_effect_request_value(21, 100, ultra_jets_count * 256 + side);
            } else if (level > 0) {
                jet_sound(78, 64);
                jets_total += level;
                rules_add_points(n * level * 333330);
                dmd_effect_request_value(20, 100, side + jets_total * 256 + level * 16);
            } else {
                rules_add_points(n * 10000);
                jet_sound(76, 48);
            }
            if (!ultra && p.time_zone != 0) {
                p.jets_toward_super += n;
                const int32_t every = adjustment_value(ADJ_SUPER_JETS_EVERY);
                if (p.jets_toward_super >= every) {
                    audit_add(AUDIT_SUPER_JETS_ADVANCED);
                    rules_super_jets();
                    p.jets_toward_super = 0;
                } else if (p.super_jets_level == 0) {
                    dmd_effect_request_value(16, 100, every - p.jets_toward_super);
                }
            }
        }
    }

    if (edge_of(SWITCH_LEFT_SLING)) {
        shot_sound(53, -127, 24, SOUND_GROUP_RULES_B);
        rules_add_points(3330);
    }
    if (edge_of(SWITCH_RIGHT_SLING)) {
        shot_sound(53, 127, 24, SOUND_GROUP_RULES_B);
        rules_add_points(3330);
    }

    if (edge_of(SWITCH_SPINNER)) {
        if (ultra_spinner_timer > 0) shot_sound(726, 0, 64, SOUND_GROUP_RULES_B);
        else if (super_spinner_timer > 0) shot_sound(665, 0, 32, SOUND_GROUP_RULES_B);
        else shot_sound(666, 0, 16, SOUND_GROUP_RULES_B);
        rules_add_points(10000);
    }
}
