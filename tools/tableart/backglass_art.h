#pragma once
// The backglass painting: Vorlaskin's title in large lettering over a night of the ages, the time
// vortex with the crystal at its heart, the past (a volcano, a dinosaur, a pyramid, a Roman temple)
// on the left, the future (towers, a power plant's dome, a robot) on the right, the time traveller
// in front, in a gold frame with a chaser of bulbs. Painted from vector shapes, gradients, glows
// and the artwork's font at any size; the cabinet's backglass picture, the backbox of the table
// views and the front end's pictures all come from it. Single-threaded and in fixed order, so the
// same size gives the same pixels.
#include <string>
#include <vector>

#include "tools/tableart/artwork.h"

namespace tableart {

struct BACKGLASS_ART_OPTIONS {
    bool scene = true;         // the sky, the vortex, the ages and the traveller
    bool ages = true;          // the scene's clock, crystal, ages and traveller (else sky and vortex)
    bool frame = true;         // the gold frame and its bulbs
    std::string title = "VORLASKIN";
    std::string subtitle = "MASTER OF TIME";
    bool gold_title = true;    // gold lettering with depth; otherwise silver with a cyan glow
    bool transparent = false;  // nothing but the lettering and its glow is opaque (logos)
    double dim = 1.0;          // the scene's brightness (behind a menu's buttons)
};

// Straight-alpha sRGB colour in 0..1, rows top first; `lit` is how much each pixel glows from
// behind (the lettering, the crystal, the bulbs, the windows), 0..1.
struct BACKGLASS_PAINTING {
    int width = 0, height = 0;
    std::vector<float> rgba;
    std::vector<float> lit;
    // Linear colour (alpha ignored) at a point given in 0..1 across and down, bilinear.
    COLOUR sample_linear(double u, double v) const;
    double sample_lit(double u, double v) const;
};

// The font may be empty or unreadable: the painting is then made without lettering.
BACKGLASS_PAINTING paint_backglass_art(int width, int height, const std::string& font,
                                       const BACKGLASS_ART_OPTIONS& options = BACKGLASS_ART_OPTIONS());

// The painting the table views' backbox shows, painted once for the whole run (the first
// artwork asked with is the run's).
const BACKGLASS_PAINTING& backbox_glass_painting(const ARTWORK& art);

// The artwork's font as a path the painters can open.
std::string artwork_font_path(const ARTWORK& art);

}  // namespace tableart
