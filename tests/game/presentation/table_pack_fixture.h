#pragma once
// A tiny synthetic table pack, written with the presentation's writers under the names the table
// renderer asks for, in any screen mode: the depth image, a sprite database of solid pictures (the
// ambient-and-GI levels, one lamp, the light groups), the environment cube faces, the playfield
// light pictures and the display masks. Tests delete single files to see what the renderer does
// without them.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game/presentation/tables/table_objects.h"
#include "game/presentation/table_view_rules.h"
#include "game/presentation/writers/table_art_writers.h"

namespace table_pack {

using table_art::BYTES;

struct PACK_OPTIONS {
    std::uint32_t width = 384, height = 288;
    float depth_min = 0.5f, depth_max = 2.5f;
    std::uint8_t far_depth = 255;
    // A rectangle of the depth image (pixels from the top left) that lies nearer than any ball.
    std::uint32_t near_x = 0, near_y = 0, near_width = 0, near_height = 0;
    // The pictures' and faces' suffix: "_ldr" or "_hdr".
    std::string suffix = "_ldr";
    std::array<std::uint8_t, 4> table_colour{100, 100, 100, 255};
    std::array<std::uint8_t, 4> cube_colour{200, 200, 200, 255};
    std::array<std::uint8_t, 4> playfield_colour{160, 160, 160, 255};
    // The lamp's picture (lamp 0, "01") covers this rectangle of the table image.
    std::uint32_t lamp_left = 40, lamp_top = 40, lamp_size = 48;
    int gi_frames = 2;
    // Every lamp, flasher and light group, the flippers' and moving objects' frames and lights.
    bool full_set = false;
    std::uint32_t playfield_size = 16;
    // Sprites left out of the database.
    std::vector<std::string> leave_out;
    // The first custom ball's surface colour (its faces scrambled as the generator writes them),
    // and its normals straight out of the surface.
    std::array<std::uint8_t, 4> custom_ball_colour{0, 0, 0, 0};
};

inline BYTES solid_pvr(std::uint32_t width, std::uint32_t height, const std::array<std::uint8_t, 4>& colour) {
    BYTES pixels;
    for (std::uint32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
    return table_art::pvr3_file(table_art::PVR3_RGBA8888, width, height, {pixels}, false);
}

// Writes the pack into the folder (which exists); false on a write failure.
inline bool write_pack(const std::string& folder, const PACK_OPTIONS& o) {
    using table_art::write_file;
    // Depth image.
    std::vector<std::uint8_t> depths(std::size_t(o.width) * o.height, o.far_depth);
    for (std::uint32_t y = o.near_y; y < o.near_y + o.near_height && y < o.height; ++y) {
        for (std::uint32_t x = o.near_x; x < o.near_x + o.near_width && x < o.width; ++x) {
            depths[std::size_t(y) * o.width + x] = 0;
        }
    }
    bool ok = write_file(folder + "/z_buffer.bin",
                         table_art::z_buffer_file(o.width, o.height, o.depth_min, o.depth_max, depths));

    // Sheets: 0 the table, 1 white (lamps and light groups).
    table_art::SPRITE_DATABASE_DESCRIPTION db;
    db.sheet_names = {"table_sheet", "white_sheet"};
    ok = ok && write_file(folder + "/table_sheet.pvr", solid_pvr(4, 4, o.table_colour));
    ok = ok && write_file(folder + "/white_sheet.pvr", solid_pvr(4, 4, {255, 255, 255, 255}));
    ok = ok && write_file(folder + "/white_sheet_negative.pvr", solid_pvr(4, 4, {32, 32, 32, 255}));
    auto whole = [&](const std::string& name, std::uint32_t sheet, int frames) {
        table_art::SPRITE_DESCRIPTION sprite = table_art::quad_sprite(name, 0, 0, o.width, o.height, sheet);
        for (int f = 1; f < frames; ++f) sprite.frames.push_back(sprite.frames[0]);
        sprite.actions[0].frames_per_direction = std::uint32_t(frames);
        db.sprites.push_back(sprite);
    };
    for (int level = 0; level < 11; ++level) {
        whole("vorlaskin_screen_lightgroup_ambient_gi_" + std::to_string(level) + "_0", 0, o.gi_frames);
    }
    whole("vorlaskin_screen_lightgroup_ambient_0", 0, 1);
    db.sprites.push_back(table_art::quad_sprite("vorlaskin_screen_lightgroup_01_0", o.lamp_left, o.lamp_top,
                                                o.lamp_size, o.lamp_size, 1));
    if (o.full_set) {
        // Lamps and flashers in a grid of 64-pixel pictures; the light groups over everything.
        auto small = [&](const std::string& name, int slot, int frames) {
            const std::uint32_t columns = o.width / 64;
            const std::uint32_t left = (std::uint32_t(slot) % columns) * 64;
            const std::uint32_t top = (std::uint32_t(slot) / columns * 64) % (o.height - 64);
            table_art::SPRITE_DESCRIPTION sprite = table_art::quad_sprite(name, left, top, 64, 64, 1);
            for (int f = 1; f < frames; ++f) sprite.frames.push_back(sprite.frames[0]);
            sprite.actions[0].frames_per_direction = std::uint32_t(frames);
            db.sprites.push_back(sprite);
        };
        int slot = 0;
        for (int lamp = 1; lamp < 84; ++lamp)
            small(std::string("vorlaskin_screen_lightgroup_") + light_name(0, lamp) + "_0", slot++, 1);
        for (int flasher = 0; flasher < 8; ++flasher) {
            small(std::string("vorlaskin_screen_lightgroup_") + light_name(1, flasher) + "_0", slot++, 1);
        }
        whole("vorlaskin_screen_lightgroup_gi_0", 1, 1);
        whole("vorlaskin_screen_lightgroup_dmd_0", 1, 1);
        whole("vorlaskin_screen_lightgroup_backbox_0", 1, 1);
        auto object = [&](const OBJECT_LIGHT_LIST& list, int frames) {
            for (int i = 0; i < list.count; ++i) {
                const OBJECT_LIGHT& light = list.lights[i];
                const std::string base =
                    std::string(list.prefix) + "_lightgroup_" + light_name(light.kind, light.index);
                small(base + "_0", slot, frames);
                if (light.kind != 3) small(base + "_delta_0", slot, frames);
            }
            ++slot;
        };
        for (const FLIPPER_OBJECT& flipper : flipper_objects) object(flipper.lights, 16);
        for (const MOVING_OBJECT& moving : moving_objects) object(moving.lights, 8);
    }
    for (const std::string& name : o.leave_out) {
        for (auto it = db.sprites.begin(); it != db.sprites.end(); ++it) {
            if (it->name == name) {
                db.sprites.erase(it);
                break;
            }
        }
    }
    ok = ok && table_art::write_sprite_database(folder, db);

    // Environment cube faces: the combined ones of 11 x G levels, the separate ones, the ball's.
    const BYTES face = solid_pvr(4, 4, o.cube_colour);
    std::vector<std::string> faces = {"cube_bottom"};
    for (int k = 0; k < 11 * o.gi_frames; ++k) {
        for (const char* side : {"right", "left", "front", "back", "top"}) {
            faces.push_back(std::string("combined_") + side + "-" + std::to_string(k));
        }
    }
    for (const char* kind : {"ambient", "gi", "dmd", "backbox", "surface"}) {
        for (const char* side : {"right", "left", "front", "back", "top", "bottom"}) {
            faces.push_back(std::string(kind) + "_" + side);
        }
    }
    for (const char* axis : {"plus_x", "minus_x", "plus_y", "minus_y", "plus_z", "minus_z"}) {
        faces.push_back(std::string("normal_") + axis);
    }
    for (const std::string& name : faces) ok = ok && write_file(folder + "/" + name + o.suffix + ".pvr", face);
    if (o.custom_ball_colour[3] != 0) {
        // Scrambled with the first custom ball's key, except the right (+X) faces.
        auto scrambled = [](BYTES bytes, bool right) {
            if (!right) {
                for (std::uint8_t& b : bytes) b ^= 0x5A;
            }
            return bytes;
        };
        const char* const sides[6] = {"right", "left", "front", "back", "top", "bottom"};
        const char* const axes[6] = {"plus_x", "minus_x", "plus_y", "minus_y", "plus_z", "minus_z"};
        const std::array<std::array<std::uint8_t, 4>, 6> normals = {{{255, 128, 128, 255},
                                                                     {0, 128, 128, 255},
                                                                     {128, 255, 128, 255},
                                                                     {128, 0, 128, 255},
                                                                     {128, 128, 255, 255},
                                                                     {128, 128, 0, 255}}};
        for (int f = 0; f < 6; ++f) {
            ok = ok && write_file(folder + "/custom_1_" + sides[f] + o.suffix + ".pvr",
                                  scrambled(solid_pvr(4, 4, o.custom_ball_colour), f == 0));
            ok = ok && write_file(folder + "/custom_1_normal_" + axes[f] + o.suffix + ".pvr",
                                  scrambled(solid_pvr(4, 4, normals[std::size_t(f)]), f == 0));
        }
    }

    // Playfield light pictures.
    std::error_code error;
    std::filesystem::create_directories(folder + "/playfield", error);
    ok = ok && !error;
    const BYTES picture = solid_pvr(o.playfield_size, o.playfield_size, o.playfield_colour);
    std::vector<std::string> pictures = {"Ambient-000000", "GI-000000", "01-000000"};
    if (o.full_set) {
        for (int kind = 0; kind < 3; ++kind) {
            for (int n = 0; n < 84; ++n) {
                const char* base = playfield_light_base_name(kind, n);
                if (base != nullptr) pictures.push_back(std::string(base).substr(10) + "000000");
            }
        }
    }
    for (int a = 0; a < 11; ++a) {
        for (int g = 0; g < o.gi_frames; ++g) {
            char name[64];
            std::snprintf(name, sizeof name, "ambient_gi_%d-%06d", a, g);
            pictures.push_back(name);
        }
    }
    for (const std::string& name : pictures) {
        ok = ok && write_file(folder + "/playfield/" + name + o.suffix + ".pvr", picture);
    }

    // Display masks, open everywhere over the whole table image.
    const BYTES mask =
        table_art::mask_file(0, 0, o.width, o.height, std::vector<std::uint8_t>(std::size_t(o.width) * o.height, 255));
    for (const char* name : {"dmd_mask.bin", "dmd_no_dots_mask.bin", "dmd_glass_reflection_mask.bin",
                             "dmd_no_dots_glass_reflection_mask.bin"}) {
        ok = ok && write_file(folder + "/" + name, mask);
    }
    return ok;
}

}  // namespace table_pack
