#pragma once
// The names the table presentation looks for in a pack: the sprites of each screen mode and light
// size, the playfield lights images, the cube-map faces, the display masks. The generator writes
// exactly these; the check tool looks each one up through the game's own readers.
#include <string>
#include <vector>

#include "game/presentation/tables/table_objects.h"

namespace tableart {

// The renderer's light names (lamps 0..84, flashers 0..7).
const char* lamp_light_name(int lamp);  // "" for lamp 84
const char* flasher_light_name(int flasher);
const char* misc_light_name(int group);  // ambient, gi, dmd, backbox

// Light lists of the three flippers, as (kind, index, full-size-only): kind 0 lamp, 1 flasher,
// 2 misc light, 3 the object's own ambient picture; the renderer's own table.
using OBJECT_LIGHT_DESC = OBJECT_LIGHT;
std::vector<OBJECT_LIGHT_DESC> flipper_light_list(int flipper);
const char* flipper_prefix(int flipper);
// The name of an object's picture in a light: prefix + "_lightgroup_" + light + "_0".
std::string object_light_sprite(const char* prefix, const OBJECT_LIGHT_DESC& light);

struct REQUESTED_SPRITE {
    std::string name;
    bool required;     // the table cannot be drawn properly without it
    int frames;        // the frame count it must have (0: any)
    std::string why;   // for the check's listing
    bool negative_twin = false;  // its sheets have "_negative" twins (shadows in low dynamic range)
};
// Every sprite the renderer asks for in a sprite database: dynamic range "ldr" or "hdr".
// In a table view (1 to 5; 0 for none in particular) the parts that stand in its table are asked
// for their companions too.
std::vector<REQUESTED_SPRITE> requested_sprites(bool hdr, int gi_levels, int view = 0);

// The ambient and general-illumination levels of the low-dynamic-range pictures.
constexpr int AMBIENT_LEVELS = 11;
constexpr int GI_LEVELS = 2;

// Playfield lights images: base names (without the six digits and the suffix).
std::string playfield_lamp_base(int lamp);  // "" for lamp 84
std::string playfield_flasher_base(int flasher);
std::string playfield_group_base(int group);
std::string playfield_image(const std::string& base, bool hdr);  // base + "000000" + suffix
std::string playfield_combination(int ambient, int gi, bool hdr);

// Cube faces: shared textures (not per view).
std::vector<std::string> environment_faces(bool hdr, int gi_levels);
// Every ball type in high dynamic range; in low dynamic range only the custom balls (2 to 5), whose
// colour is their surface there too.
std::vector<std::string> ball_faces(bool hdr);
// The scramble bytes of the custom ball types 2..5 (types 0 and 1: none).
unsigned char ball_face_key(int ball_type);

// The display masks of the views that show the backbox.
extern const char* const mask_names[4];

}  // namespace tableart
