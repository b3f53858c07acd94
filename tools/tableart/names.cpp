#include "tools/tableart/names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/machine/lamp_show_tables.h"

namespace tableart {

namespace {

const char* const k_lamp_names[85] = {
    "01", "02", "58", "59", "03", "33", "41", "57", "04", "05", "06", "07", "08", "09", "67", "68", "69",
    "10", "11", "12", "13", "14", "15", "26", "25", "24", "42", "43", "44", "70", "71", "72", "34", "27",
    "28", "29", "30", "31", "32", "35", "36", "37", "38", "39", "40", "60", "61", "88", "90", "89", "73",
    "74", "75", "45", "46", "47", "48", "49", "50", "51", "52", "53", "54", "55", "56", "80", "20", "16",
    "17", "18", "19", "21", "22", "23", "62", "63", "64", "65", "66", "crystal_gi", "77", "79", "78", "76", ""};
const char* const k_flasher_names[8] = {"86", "87", "84", "flasher_alpha", "83", "82", "81", "85"};
const char* const k_misc_names[4] = {"ambient", "gi", "dmd", "backbox"};

const char* const k_playfield_lamps[85] = {
    "01-", "02-", "58-", "59-", "03-", "33-", "41-", "57-", "04-", "05-", "06-", "07-", "08-", "09-", "67-",
    "68-", "69-", "10-", "11-", "12-", "13-", "14-", "15-", "26-", "25-", "24-", "42-", "43-", "44-", "70-",
    "71-", "72-", "34-", "27-", "28-", "29-", "30-", "31-", "32-", "35-", "36-", "37-", "38-", "39-", "40-",
    "60-", "61-", "88-", "90-", "89-", "73-", "74-", "75-", "45-", "46-", "47-", "48-", "49-", "50-", "51-",
    "52-", "53-", "54-", "55-", "56-", "80-", "20-", "16-", "17-", "18-", "19-", "21-", "22-", "23-", "62-",
    "63-", "64-", "65-", "66-", "Crystal_GI-", "77-", "79-", "78-", "76-", ""};
const char* const k_playfield_flashers[8] = {"86-", "87-", "84-", "flasher_alpha-", "83-", "82-", "81-", "85-"};
const char* const k_playfield_groups[4] = {"Ambient-", "GI-", "DMD-", "Backbox-"};

const char* const k_flipper_prefixes[3] = {"vorlaskin_flippers_flipper_left", "vorlaskin_flippers_flipper_right",
                                           "vorlaskin_flippers_flipper_top"};

// The table's moving objects; their pictures are optional (the renderer skips absent ones).
const char* const k_moving_objects[56] = {
    "vorlaskin_drops_drop_left_03", "vorlaskin_drops_drop_left_02", "vorlaskin_drops_drop_left_01",
    "vorlaskin_drops_drop_right_03", "vorlaskin_drops_drop_right_02", "vorlaskin_drops_drop_right_01",
    "vorlaskin_diverters_diverter_ramp", "vorlaskin_crystal", "vorlaskin_arm", "vorlaskin_spinner",
    "vorlaskin_jets_jet_left", "vorlaskin_jets_jet_bottom", "vorlaskin_jets_jet_right",
    "vorlaskin_slingshots_slingshot_left", "vorlaskin_slingshots_slingshot_right", "vorlaskin_hit_targets_hit_01",
    "vorlaskin_hit_targets_hit_02", "vorlaskin_hit_targets_hit_03", "vorlaskin_hit_targets_hit_04",
    "vorlaskin_gates_gate_launch", "vorlaskin_gates_gate_l_inlane", "vorlaskin_diverters_diverter_habitrail",
    "vorlaskin_diverters_diverter_orbit", "vorlaskin_diverters_diverter_lock_01", "vorlaskin_diverters_diverter_lock_02",
    "vorlaskin_diverters_diverter_lock_03", "vorlaskin_crystal_lip", "vorlaskin_spirit_level",
    "vorlaskin_timezone_locks_timezone_alpha", "vorlaskin_timezone_locks_timezone_beta",
    "vorlaskin_timezone_locks_timezone_delta", "vorlaskin_timezone_locks_timezone_gamma",
    "vorlaskin_switches_switch_behind_crystal", "vorlaskin_switches_switch_hab_jet",
    "vorlaskin_switches_switch_inlane_l", "vorlaskin_switches_switch_inlane_r", "vorlaskin_switches_switch_jet_01",
    "vorlaskin_switches_switch_jet_02", "vorlaskin_switches_switch_lock_01", "vorlaskin_switches_switch_lock_02",
    "vorlaskin_switches_switch_lock_03", "vorlaskin_switches_switch_outlane_r", "vorlaskin_switches_switch_outlane_l_01",
    "vorlaskin_switches_switch_outlane_l_02", "vorlaskin_switches_switch_orbit_l_01",
    "vorlaskin_switches_switch_orbit_l_02", "vorlaskin_switches_switch_orbit_m", "vorlaskin_switches_switch_orbit_r_01",
    "vorlaskin_switches_switch_orbit_r_02", "vorlaskin_switches_switch_ramp_l", "vorlaskin_switches_switch_ramp_l_02",
    "vorlaskin_switches_switch_ramp_m", "vorlaskin_switches_switch_ramp_m_02", "vorlaskin_switches_switch_ramp_r",
    "vorlaskin_switches_switch_ramp_r_02", "vorlaskin_switches_switch_ramp_tl"};

std::vector<OBJECT_LIGHT_DESC> lower_flipper_list() {
    return {{0, 13, 1}, {0, 73, 1}, {0, 74, 0}, {0, 75, 0}, {1, 6, 1}, {1, 5, 1}, {1, 4, 1}, {1, 3, 1},
            {1, 2, 0},  {1, 7, 0},  {1, 0, 0},  {1, 1, 0},  {2, 3, 1}, {2, 2, 1}, {3, 0, 0}, {2, 1, 0}};
}

// The top flipper: its ambient picture, the light groups, every flasher and the 37 lamps nearest
// to its pivot (49 lights).
std::vector<OBJECT_LIGHT_DESC> top_flipper_list() {
    std::vector<OBJECT_LIGHT_DESC> list = {{3, 0, 0}, {2, 1, 0}, {2, 2, 1}, {2, 3, 1}};
    for (int f = 0; f < 8; ++f) list.push_back({1, f, f == 2 || f == 7 ? 0 : 1});
    std::vector<std::pair<double, int>> near;
    for (const LAMP_POSITION& p : lamp_positions) {
        const double x = p.x + 1.5, y = 652.0 - p.y;
        near.push_back({std::hypot(x - 280.67, y - 330.99), p.lamp});
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < near.size() && list.size() < 49; ++i) list.push_back({0, near[i].second, i < 12 ? 0 : 1});
    return list;
}

std::string light_name_of(const OBJECT_LIGHT_DESC& light) {
    switch (light.kind) {
        case 0: return lamp_light_name(light.index);
        case 1: return flasher_light_name(light.index);
        default: return misc_light_name(light.index);
    }
}

}  // namespace

const char* lamp_light_name(int lamp) { return lamp >= 0 && lamp < 85 ? k_lamp_names[lamp] : ""; }
const char* flasher_light_name(int flasher) { return flasher >= 0 && flasher < 8 ? k_flasher_names[flasher] : ""; }
const char* misc_light_name(int group) { return group >= 0 && group < 4 ? k_misc_names[group] : ""; }

const std::vector<OBJECT_LIGHT_DESC>& flipper_light_list(int flipper) {
    static const std::vector<OBJECT_LIGHT_DESC> lower = lower_flipper_list();
    static const std::vector<OBJECT_LIGHT_DESC> top = top_flipper_list();
    return flipper == 2 ? top : lower;
}

const char* flipper_prefix(int flipper) { return k_flipper_prefixes[flipper]; }

std::string object_light_sprite(const char* prefix, const OBJECT_LIGHT_DESC& light) {
    return std::string(prefix) + "_lightgroup_" + light_name_of(light) + "_0";
}

std::vector<REQUESTED_SPRITE> requested_sprites(bool hdr, int gi_levels) {
    std::vector<REQUESTED_SPRITE> out;
    const std::string screen = "vorlaskin_screen_lightgroup_";
    if (!hdr) {
        for (int level = 0; level < AMBIENT_LEVELS; ++level) {
            out.push_back({screen + "ambient_gi_" + std::to_string(level) + "_0", true, gi_levels, "ambient and GI level"});
        }
    } else {
        out.push_back({screen + "ambient_0", true, 1, "ambient light"});
        out.push_back({screen + "gi_0", true, 1, "general illumination"});
    }
    out.push_back({screen + "dmd_0", true, 1, "display light"});
    out.push_back({screen + "backbox_0", true, 1, "backbox light"});
    std::vector<const char*> prefixes = {"vorlaskin_screen", "vorlaskin_screen_low_spec"};
    if (!hdr) prefixes.push_back("vorlaskin_screen_low_spec_hdr");
    for (const char* prefix : prefixes) {
        const bool small = std::string(prefix) != "vorlaskin_screen";
        for (int lamp = 0; lamp < 85; ++lamp) {
            if (*lamp_light_name(lamp) == '\0' || (small && lamp == 79)) continue;
            out.push_back({std::string(prefix) + "_lightgroup_" + lamp_light_name(lamp) + "_0", true, 1, "lamp"});
        }
    }
    for (const char* prefix : {"vorlaskin_screen", "vorlaskin_screen_low_spec"}) {
        for (int f = 0; f < 8; ++f) {
            out.push_back({std::string(prefix) + "_lightgroup_" + flasher_light_name(f) + "_0", true, 1, "flasher"});
        }
    }
    for (int flipper = 0; flipper < 3; ++flipper) {
        for (const OBJECT_LIGHT_DESC& light : flipper_light_list(flipper)) {
            // The object's own picture is what shows the bat; its lights are skipped when absent.
            out.push_back({object_light_sprite(flipper_prefix(flipper), light), light.kind == 3, 16, "flipper"});
        }
    }
    for (const char* object : k_moving_objects) {
        out.push_back({std::string(object) + "_lightgroup_ambient_0", false, 0, "moving object"});
    }
    return out;
}

std::string playfield_lamp_base(int lamp) {
    return lamp >= 0 && lamp < 84 ? std::string("playfield/") + k_playfield_lamps[lamp] : std::string();
}
std::string playfield_flasher_base(int flasher) { return std::string("playfield/") + k_playfield_flashers[flasher]; }
std::string playfield_group_base(int group) { return std::string("playfield/") + k_playfield_groups[group]; }
std::string playfield_image(const std::string& base, bool hdr) { return base + "000000" + (hdr ? "_hdr.pvr" : "_ldr.pvr"); }
std::string playfield_combination(int ambient, int gi, bool hdr) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", gi);
    return "playfield/ambient_gi_" + std::to_string(ambient) + "-" + digits + (hdr ? "_hdr.pvr" : "_ldr.pvr");
}

std::vector<std::string> environment_faces(bool hdr, int gi_levels) {
    std::vector<std::string> out;
    static const char* const faces[5] = {"right", "left", "front", "back", "top"};
    if (!hdr) {
        for (int k = 0; k < AMBIENT_LEVELS * gi_levels; ++k) {
            for (const char* f : faces) out.push_back(std::string("combined_") + f + "-" + std::to_string(k) + "_ldr.pvr");
        }
        out.push_back("cube_bottom_ldr.pvr");
        return out;
    }
    for (const char* prefix : {"", "white_"}) {
        for (const char* group : {"ambient", "gi", "dmd", "backbox"}) {
            for (const char* f : faces) out.push_back(std::string(prefix) + group + "_" + f + "_hdr.pvr");
            if (std::string(group) == "ambient" || std::string(group) == "gi") {
                out.push_back(std::string(prefix) + group + "_bottom_hdr.pvr");
            }
        }
    }
    out.push_back("cube_bottom_hdr.pvr");
    return out;
}

std::vector<std::string> ball_faces() {
    std::vector<std::string> out;
    static const char* const colour[6] = {"right", "left", "front", "back", "top", "bottom"};
    static const char* const normal[6] = {"normal_plus_x", "normal_minus_x", "normal_plus_y",
                                          "normal_minus_y", "normal_plus_z", "normal_minus_z"};
    for (int type = 1; type <= 5; ++type) {
        const std::string prefix = type == 1 ? "surface_" : "custom_" + std::to_string(type - 1) + "_";
        const std::string normal_prefix = type == 1 ? "" : "custom_" + std::to_string(type - 1) + "_";
        for (const char* c : colour) out.push_back(prefix + c + "_hdr.pvr");
        for (const char* n : normal) out.push_back(normal_prefix + n + "_hdr.pvr");
    }
    return out;
}

unsigned char ball_face_key(int ball_type) {
    static const unsigned char keys[6] = {0, 0, 0x5A, 0xA7, 0x3C, 0xC9};
    return ball_type >= 0 && ball_type < 6 ? keys[ball_type] : 0;
}

const char* const mask_names[4] = {"dmd_mask.bin", "dmd_no_dots_mask.bin", "dmd_glass_reflection_mask.bin",
                                   "dmd_no_dots_glass_reflection_mask.bin"};

}  // namespace tableart
