/*
 * Maps the renderer's lamp, flasher and light-group indices to the names a pack's sprites and
 * playfield images carry, and builds from them the full lists of sprite names, playfield image
 * names and cube-map face names a pack holds. The index lookups return an empty name outside their
 * tables, and requested_sprites uses that empty name to skip the lamp that has none. Each list
 * depends only on its arguments and on the flipper and moving-object tables, so repeated calls
 * give the same names in the same order.
 */
#include "tools/tableart/names.h"

#include <algorithm>
#include <cmath>
#include <cstdio>


namespace tableart {

namespace {

// Indexed by lamp number 0 to 84; entry 84 is empty, and lamp_light_name hands that empty name
// back so callers can skip the lamp.
const char* const k_lamp_names[85] = {
    "01", "02", "58", "59", "03", "33", "41", "57", "04", "05", "06", "07", "08", "09", "67", "68", "69",
    "10", "11", "12", "13", "14", "15", "26", "25", "24", "42", "43", "44", "70", "71", "72", "34", "27",
    "28", "29", "30", "31", "32", "35", "36", "37", "38", "39", "40", "60", "61", "88", "90", "89", "73",
    "74", "75", "45", "46", "47", "48", "49", "50", "51", "52", "53", "54", "55", "56", "80", "20", "16",
    "17", "18", "19", "21", "22", "23", "62", "63", "64", "65", "66", "crystal_gi", "77", "79", "78", "76", ""};
const char* const k_flasher_names[8] = {"86", "87", "84", "flasher_alpha", "83", "82", "81", "85"};
const char* const k_misc_names[4] = {"ambient", "gi", "dmd", "backbox"};

// Same order as k_lamp_names, except that the crystal entry is capitalised differently; each base
// ends in "-" so that playfield_image can append its six digits.
const char* const k_playfield_lamps[85] = {
    "01-", "02-", "58-", "59-", "03-", "33-", "41-", "57-", "04-", "05-", "06-", "07-", "08-", "09-", "67-",
    "68-", "69-", "10-", "11-", "12-", "13-", "14-", "15-", "26-", "25-", "24-", "42-", "43-", "44-", "70-",
    "71-", "72-", "34-", "27-", "28-", "29-", "30-", "31-", "32-", "35-", "36-", "37-", "38-", "39-", "40-",
    "60-", "61-", "88-", "90-", "89-", "73-", "74-", "75-", "45-", "46-", "47-", "48-", "49-", "50-", "51-",
    "52-", "53-", "54-", "55-", "56-", "80-", "20-", "16-", "17-", "18-", "19-", "21-", "22-", "23-", "62-",
    "63-", "64-", "65-", "66-", "Crystal_GI-", "77-", "79-", "78-", "76-", ""};
const char* const k_playfield_flashers[8] = {"86-", "87-", "84-", "flasher_alpha-", "83-", "82-", "81-", "85-"};
const char* const k_playfield_groups[4] = {"Ambient-", "GI-", "DMD-", "Backbox-"};

// Kind 0 looks up a lamp and kind 1 a flasher; every other kind, 3 included, goes to
// misc_light_name by its index.
std::string light_name_of(const OBJECT_LIGHT_DESC& light) {
    switch (light.kind) {
        case 0: return lamp_light_name(light.index);
        case 1: return flasher_light_name(light.index);
        default: return misc_light_name(light.index);
    }
}

}  // namespace

// An index outside a table gives an empty name rather than reading past the array.
const char* lamp_light_name(int lamp) { return lamp >= 0 && lamp < 85 ? k_lamp_names[lamp] : ""; }
const char* flasher_light_name(int flasher) { return flasher >= 0 && flasher < 8 ? k_flasher_names[flasher] : ""; }
const char* misc_light_name(int group) { return group >= 0 && group < 4 ? k_misc_names[group] : ""; }

// The flipper index is not checked here, so it must be 0 to 2, as requested_sprites passes.
std::vector<OBJECT_LIGHT_DESC> flipper_light_list(int flipper) {
    const OBJECT_LIGHT_LIST& list = flipper_objects[flipper].lights;
    return std::vector<OBJECT_LIGHT_DESC>(list.lights, list.lights + list.count);
}

const char* flipper_prefix(int flipper) { return flipper_objects[flipper].lights.prefix; }

std::string object_light_sprite(const char* prefix, const OBJECT_LIGHT_DESC& light) {
    return std::string(prefix) + "_lightgroup_" + light_name_of(light) + "_0";
}

// In low dynamic range there is one combined sprite per ambient level, each with gi_levels frames
// (11 sprites of 2 frames by default); in high dynamic range, separate single-frame ambient and GI
// sprites.
std::vector<REQUESTED_SPRITE> requested_sprites(bool hdr, int gi_levels, int view) {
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
    // Only low dynamic range asks for the low-spec HDR names, which write_view_pack adds as
    // aliases of the low-spec lamp sprites.
    std::vector<const char*> prefixes = {"vorlaskin_screen", "vorlaskin_screen_low_spec"};
    if (!hdr) prefixes.push_back("vorlaskin_screen_low_spec_hdr");
    for (const char* prefix : prefixes) {
        // Only the full-size prefix keeps lamp 79; write_view_pack adds no low-spec sprite for it.
        const bool small = std::string(prefix) != "vorlaskin_screen";
        for (int lamp = 0; lamp < 85; ++lamp) {
            if (*lamp_light_name(lamp) == '\0' || (small && lamp == 79)) continue;
            out.push_back({std::string(prefix) + "_lightgroup_" + lamp_light_name(lamp) + "_0", true, 1, "lamp"});
        }
    }
    // Flashers use two prefixes in either range, matching the full sprite and its one low-spec
    // alias.
    for (const char* prefix : {"vorlaskin_screen", "vorlaskin_screen_low_spec"}) {
        for (int f = 0; f < 8; ++f) {
            out.push_back({std::string(prefix) + "_lightgroup_" + flasher_light_name(f) + "_0", true, 1, "flasher"});
        }
    }
    for (int flipper = 0; flipper < 3; ++flipper) {
        for (const OBJECT_LIGHT_DESC& light : flipper_light_list(flipper)) {
            // The object's own picture is what shows the bat; its lights are skipped when absent.
            out.push_back({object_light_sprite(flipper_prefix(flipper), light), light.kind == 3, 16, "flipper"});
            // Its shadow on the table in that light, where there is one.
            std::string delta = object_light_sprite(flipper_prefix(flipper), light);
            // Inserting before the trailing "_0" turns "P_lightgroup_gi_0" into
            // "P_lightgroup_gi_delta_0".
            delta.insert(delta.size() - 2, "_delta");
            // The "_negative" twin exists only in low dynamic range, where add_signed_sprites
            // writes it.
            out.push_back({delta, false, 16, "flipper shadow", !hdr});
        }
    }
    for (const MOVING_OBJECT& object : moving_objects) {
        // A frame count of 0 accepts any number of frames.
        out.push_back({std::string(object.lights.prefix) + "_lightgroup_ambient_0", false, 0, "moving object"});
        // Standing in the table, it moves only through what its frames change in the ambient light
        // and the GI.
        if (object_stands_in_table(object.type, view)) {
            for (const char* group : {"ambient", "gi"}) {
                out.push_back({std::string(object.lights.prefix) + "_lightgroup_" + group + "_delta_0", true, 0,
                               "moving object standing in the table", !hdr});
            }
        }
    }
    return out;
}

// Only lamps 0 to 83 have a playfield image; 84 and anything outside get an empty base.
std::string playfield_lamp_base(int lamp) {
    return lamp >= 0 && lamp < 84 ? std::string("playfield/") + k_playfield_lamps[lamp] : std::string();
}
// Neither index is range-checked: flashers must be 0 to 7 and groups 0 to 3.
std::string playfield_flasher_base(int flasher) { return std::string("playfield/") + k_playfield_flashers[flasher]; }
std::string playfield_group_base(int group) { return std::string("playfield/") + k_playfield_groups[group]; }
// For example, "playfield/01-" becomes "playfield/01-000000_ldr.pvr".
std::string playfield_image(const std::string& base, bool hdr) { return base + "000000" + (hdr ? "_hdr.pvr" : "_ldr.pvr"); }
std::string playfield_combination(int ambient, int gi, bool hdr) {
    char digits[16];
    // The GI level is zero-padded to six digits: ambient 3 with GI 1 gives
    // "playfield/ambient_gi_3-000001_ldr.pvr".
    std::snprintf(digits, sizeof digits, "%06d", gi);
    return "playfield/ambient_gi_" + std::to_string(ambient) + "-" + digits + (hdr ? "_hdr.pvr" : "_ldr.pvr");
}

std::vector<std::string> environment_faces(bool hdr, int gi_levels) {
    std::vector<std::string> out;
    static const char* const faces[5] = {"right", "left", "front", "back", "top"};
    if (!hdr) {
        // Face sets are numbered k = ambient level × gi_levels + GI level, as
        // write_shared_textures numbers them: 22 sets of five faces by default, plus one shared
        // bottom.
        for (int k = 0; k < AMBIENT_LEVELS * gi_levels; ++k) {
            for (const char* f : faces) out.push_back(std::string("combined_") + f + "-" + std::to_string(k) + "_ldr.pvr");
        }
        out.push_back("cube_bottom_ldr.pvr");
        return out;
    }
    // HDR lists plain and "white_" copies of every group; only ambient and GI have their own
    // bottom face, while the display and backbox groups use cube_bottom.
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

std::vector<std::string> ball_faces(bool hdr) {
    std::vector<std::string> out;
    const char* const suffix = hdr ? "_hdr.pvr" : "_ldr.pvr";
    static const char* const colour[6] = {"right", "left", "front", "back", "top", "bottom"};
    static const char* const normal[6] = {"normal_plus_x", "normal_minus_x", "normal_plus_y",
                                          "normal_minus_y", "normal_plus_z", "normal_minus_z"};
    // HDR starts at type 1, the plain surface with unprefixed normals; LDR starts at the custom
    // type 2.
    for (int type = hdr ? 1 : 2; type <= 5; ++type) {
        const std::string prefix = type == 1 ? "surface_" : "custom_" + std::to_string(type - 1) + "_";
        const std::string normal_prefix = type == 1 ? "" : "custom_" + std::to_string(type - 1) + "_";
        for (const char* c : colour) out.push_back(prefix + c + suffix);
        for (const char* n : normal) out.push_back(normal_prefix + n + suffix);
    }
    return out;
}

// Types outside 0 to 5 give 0, which write_pvr takes as no scrambling.
unsigned char ball_face_key(int ball_type) {
    static const unsigned char keys[6] = {0, 0, 0x5A, 0xA7, 0x3C, 0xC9};
    return ball_type >= 0 && ball_type < 6 ? keys[ball_type] : 0;
}

// Ordered as write_masks indexes them: reflection × 2 for the mask with dots, plus one for the
// mask without.
const char* const mask_names[4] = {"dmd_mask.bin", "dmd_no_dots_mask.bin", "dmd_glass_reflection_mask.bin",
                                   "dmd_no_dots_glass_reflection_mask.bin"};

}  // namespace tableart
