#pragma once
// Where the game's windows open when they have no place of their own yet (a first start, or the
// first start with more monitors): the slave windows must not cover the table's window. Where
// there is a further monitor they go there; on a single screen the table takes its left part and
// the slave windows share the rest. Rectangles are outer windows in screen coordinates, y down.
#include <vector>

#include "engine/base/CCGeometry.h"

struct FIRST_WINDOW_PLACES {
    q2d::CCRect master;               // the table's window (as given when it had a size)
    std::vector<q2d::CCRect> slaves;  // one a slave window, in the order asked for
};

// `displays`: the monitors' bounds, the primary first. `master`: the table window's own rectangle,
// zero when it has none. `slave_heights`: one a slave window, top to bottom, each its share of the
// height when several share a monitor. Nothing known about the displays leaves every window zero
// (the window system's own first placement).
FIRST_WINDOW_PLACES first_window_places(const std::vector<q2d::CCRect>& displays, const q2d::CCRect& master,
                                        const std::vector<float>& slave_heights);
