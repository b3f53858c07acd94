/*
 * Converts a design-space rectangle into a screen rectangle in points whose origin is the widget's
 * centre. The horizontal flags choose whether the widget keeps its scaled offset from the left
 * edge, the right edge, a quarter or three-quarter column, or the window centre. The vertical
 * flags choose the top, the bottom, the centre or a stretch between both margins. The full-size
 * flags override position and size on their axis, the _in variants take the window size as
 * parameters, and the short forms read the display on each call.
 */
#include "game/frontend/ui_layout.h"

#include <algorithm>

#include "game/app/settings/display_object.h"

q2d::CCRect ui_layout_rect_in(int flags, float x, float y, float w, float h, const q2d::CCSize& design, float e,
                              unsigned window_width, unsigned window_height) {
    const float W = float(window_width);
    const float H = float(window_height);
    // Centred widgets use the halves in whole points, as the window is split.
    const float W2 = float(window_width / 2);
    const float H2 = float(window_height / 2);
    const float Dw = design.width;
    const float Dh = design.height;
    const bool column = (flags & UI_LAYOUT_COLUMN) != 0;

    float cx;
    if (flags & UI_LAYOUT_LEFT) {
        // In column mode x is an offset from a quarter of the window width (three quarters for
        // RIGHT, half otherwise) instead of a distance from an edge.
        cx = column ? x * e + 0.25f * W : (x + w / 2) * e;
    } else if (flags & UI_LAYOUT_RIGHT) {
        // The scaled distance from the design's right edge is kept: a widget 100 units from the
        // right edge of a 2560 design at scale 0.5 sits 50 points from the window's right edge.
        cx = column ? x * e + 0.75f * W : (x - Dw + w / 2) * e + W;
    } else {
        // The offset from the design centre is scaled and added to the window centre. With a
        // 2560-wide design, a 1280-wide window, scale 0.5, x 1180 and w 200: (1180 - 1280 + 100) *
        // 0.5 + 640 = 640, the window centre.
        cx = column ? x * e + 0.5f * W : (x - Dw / 2 + w / 2) * e + W2;
    }

    float top_distance;
    float stretched_height = 0.0f;
    // STRETCH_HEIGHT sets a real height only when no other vertical flag is set; combined with TOP
    // or BOTTOM it yields height 0 below.
    const bool stretch_alone = (flags & (UI_LAYOUT_FULL_HEIGHT | UI_LAYOUT_TOP | UI_LAYOUT_BOTTOM)) == 0 &&
                               (flags & UI_LAYOUT_STRETCH_HEIGHT) != 0;
    if (flags & UI_LAYOUT_FULL_HEIGHT) {
        top_distance = H2;
    } else if (flags & UI_LAYOUT_TOP) {
        top_distance = (y + h / 2) * e;
    } else if (flags & UI_LAYOUT_BOTTOM) {
        top_distance = (y - Dh + h / 2) * e + H;
    } else if (flags & UI_LAYOUT_STRETCH_HEIGHT) {
        // t0 is the scaled top margin and t1 the window height minus the scaled bottom margin,
        // both measured down from the top. Window 1280 by 1200, scale 0.5, y 100, h 1720 in a 1920
        // design: t0 = 50, t1 = (1820 - 1920) * 0.5 + 1200 = 1150, giving height 1100 centred 600
        // from the top.
        const float t0 = y * e;
        const float t1 = (y + h - Dh) * e + H;
        top_distance = (t0 + t1) / 2;
        stretched_height = t1 - t0;
    } else {
        top_distance = (y - Dh / 2 + h / 2) * e + H2;
    }
    // Design y grows downward and screen y grows upward, so the distance below the top is flipped.
    float cy = H - top_distance;

    float width = w * e;
    if (flags & UI_LAYOUT_FULL_WIDTH) {
        width = W;
        cx = W2;
    }
    float height;
    if (flags & UI_LAYOUT_FULL_HEIGHT) {
        height = H;
        cy = H2;
    } else if (flags & UI_LAYOUT_STRETCH_HEIGHT) {
        // Stretching between margins measured from an edge has nothing to stretch against.
        height = stretch_alone ? stretched_height : 0.0f;
    } else {
        height = h * e;
    }
    return q2d::CCRect(cx, cy, width, height);
}

float ui_layout_value_in(int flags, float value, const q2d::CCSize& design, float scale, unsigned window_width,
                         unsigned window_height) {
    // With zero position and width only the height is used. That is value * scale for flags
    // without FULL_HEIGHT or STRETCH_HEIGHT, and the window height with FULL_HEIGHT.
    return ui_layout_rect_in(flags, 0, 0, 0, value, design, scale, window_width, window_height).size.height;
}

q2d::CCRect ui_layout_rect(int flags, float x, float y, float width, float height, const q2d::CCSize& design,
                           float scale) {
    return ui_layout_rect_in(flags, x, y, width, height, design, scale, get_display_width(), get_display_height());
}

float ui_layout_value(int flags, float value, const q2d::CCSize& design, float scale) {
    return ui_layout_value_in(flags, value, design, scale, get_display_width(), get_display_height());
}

float ui_layout_scale_for(unsigned window_width, unsigned window_height) {
    // The smaller ratio keeps the whole design inside the window; a 1920 by 1080 window gives
    // min(0.75, 0.5625) = 0.5625.
    return std::min(float(window_width) / UI_DESIGN_WIDTH, float(window_height) / UI_DESIGN_HEIGHT);
}
