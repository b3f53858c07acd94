#pragma once
// The speaker panel under the backglass: printed art of the time vortex on black, a starry night,
// the title in gold under the display's window, a black bezel round that window, black perforated
// grilles in gold rings with four screws, and gold pinstripes along its edges. The table views'
// backbox and the backbox window's panel both come from it, each with its own layout. Single-threaded
// and in fixed order, so the same layout and size give the same pixels.
#include <string>
#include <vector>

#include "tools/tableart/artwork.h"

namespace tableart {

// Metres, from the panel's top-left corner, y down.
struct SPEAKER_PANEL_LAYOUT {
    double width = 0.66, height = 0.18;
    double window_x = 0.14, window_y = 0.023, window_width = 0.38, window_height = 0.10;
    double grille_radius = 0.055;                 // the perforated part; the ring lies outside it
    double grille_centre_x[2] = {0.075, 0.585};  // left, right
    double grille_centre_y = 0.073;
};

// Linear colour in rows top first; `shine` is how metallic each pixel is (the rings, screws and
// pinstripes), 0..1.
struct SPEAKER_PANEL_PAINTING {
    int width = 0, height = 0;
    std::vector<COLOUR> colour;
    std::vector<float> shine;
    // At a point given in 0..1 across and down, bilinear.
    COLOUR sample_linear(double u, double v) const;
    double sample_shine(double u, double v) const;
};

// The font may be empty or unreadable: the panel is then painted without its title.
SPEAKER_PANEL_PAINTING paint_speaker_panel(const SPEAKER_PANEL_LAYOUT& layout, int width, int height,
                                           const std::string& font);

// The backbox window's panel (game/presentation/tables/speaker_panel.h: its size in pixels and the
// display's window in it), at its size in pixels.
SPEAKER_PANEL_PAINTING paint_backbox_window_speaker_panel(const std::string& font);

// The panel of the table views' backbox (0.66 by 0.18 metres, the display's window and the grilles
// where the table's layout puts them), painted once for the whole run.
const SPEAKER_PANEL_PAINTING& backbox_speaker_panel_painting(const ARTWORK& art);

}  // namespace tableart
