#pragma once
// Turns rendered pictures into the files of a pack: the sprite databases of both dynamic ranges
// with their sheets, "z_buffer.bin", the display masks, the playfield lights images; and the
// shared textures (environment and ball cube maps), the speaker panel, the backglass and the
// interface images. Review pictures (PNG) for a person to look at.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "tools/tableart/render.h"

namespace tableart {

struct PACK_OPTIONS {
    std::string folder;  // the resolution folder: ldr/, hdr/, textures/ go in it
    RENDER_OPTIONS render;
    int gi_levels = GI_LEVELS_DEFAULT;
    int playfield_divisor = 0;  // the playfield lights images are this much smaller (0: about 135 rows)
    std::string pictures;       // review pictures go here when not empty
    bool pictures_only = false; // draw the review pictures and write no pack
    static constexpr int GI_LEVELS_DEFAULT = 2;
};

// The time of a texel against one sample of the table's picture, for the steps that write the
// pack's files: each frame of the whole table's pictures on the sheets, the rest of a range's
// sheets (lights, objects, their companions) per texel of the picture, and a texel of the picture
// read for each playfield lights image.
constexpr double WORK_SHEET_TEXEL = 0.04;
constexpr double WORK_SHEET_REST_TEXEL = 0.55;
constexpr double WORK_IMAGE_TEXEL = 0.0045;

// The work of each step of drawing a view's pack (see WORK_METER), planned before it is drawn.
struct VIEW_WORK {
    double picture = 0;
    std::array<double, 3> flippers{}, shadows{};
    std::vector<double> parts, parts_in_table;  // per moving part drawn, in the scene's order
    std::array<double, 2> sheets{};             // low and high dynamic range
    double images = 0;                          // the depth image, masks and playfield lights images
    double total() const;
};
// Without a scene, the moving parts' work is left out.
VIEW_WORK view_work(const SCENE* scene, const VIEW& view, const PACK_OPTIONS& options);

// Everything of one view at one resolution; the resolution folder's name is the caller's.
bool write_view_pack(const SCENE& scene, const VIEW& view, const PACK_OPTIONS& options, std::string& error);
// The name a resolution folder gets: "<height>_<height>_<texture size>".
std::string resolution_name(const VIEW& view, int height);

// The shared textures: environment and ball cube maps into folder (gfx/vorlaskin/textures).
bool write_shared_textures(const SCENE& scene, const std::string& folder, int gi_levels, std::string& error);
// A ball's own colour in the direction d from its centre (the surface cube maps' content): type 1
// is the chrome of the standard and gold balls, 2 to 5 the custom balls.
COLOUR ball_surface_colour(int type, VEC3 d);

// The slave windows' pictures: "cabinet/backglass.png" and the speaker panel's sprite database and
// sheets ("speaker_panel/sprites/"), and the interface images ("ui/"), under folder
// (gfx/vorlaskin).
bool write_cabinet_and_ui(const SCENE& scene, const std::string& folder, std::string& error);

// The front end's images; the logos' words in the font at that path.
bool write_ui_images(const std::string& folder, const std::string& font, std::string& error);

// The settings' table-view choices: a small rendering of the table per view with its name, drawn
// from the views' cameras (so not beside another rendering), at most height_limit pixels high.
bool write_view_previews(const SCENE& scene, const std::string& folder, int height_limit, int threads, std::string& error);

// The ball choices ("ball_*.png", 256 pixels square): each ball rendered as the table's ball shader
// lights it, its surface and the room it mirrors, with the darker twin a held button shows.
bool write_ball_previews(const SCENE& scene, const std::string& folder, std::string& error);

bool write_png(const std::string& path, int width, int height, const std::vector<unsigned char>& rgba, std::string& error);

}  // namespace tableart
