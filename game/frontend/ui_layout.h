#pragma once
// The menus' layout rule: a widget keeps a rectangle in a fixed design space (2560 by 1920 for the
// menus, origin top-left, y down) and flags that say which window edges it follows; the rule
// turns that into a screen rectangle in points (origin bottom-left) for the current window.
#include "engine/base/CCGeometry.h"

enum UI_LAYOUT_FLAG : int {
    UI_LAYOUT_TOP = 0x1,
    UI_LAYOUT_BOTTOM = 0x2,
    UI_LAYOUT_LEFT = 0x4,
    UI_LAYOUT_RIGHT = 0x8,
    UI_LAYOUT_COLUMN = 0x10,
    UI_LAYOUT_FULL_WIDTH = 0x40,
    UI_LAYOUT_FULL_HEIGHT = 0x80,
    UI_LAYOUT_STRETCH_HEIGHT = 0x100,
};

constexpr float UI_DESIGN_WIDTH = 2560.0f;
constexpr float UI_DESIGN_HEIGHT = 1920.0f;

// The returned rectangle's origin is the widget's CENTRE on the screen; its size is in points.
// The window size is read from the display at each call.
q2d::CCRect ui_layout_rect(int flags, float x, float y, float width, float height, const q2d::CCSize& design,
                           float scale);
// The height of ui_layout_rect(flags, 0, 0, 0, value, ...): value times the scale for ordinary flags.
float ui_layout_value(int flags, float value, const q2d::CCSize& design, float scale);

// The same for a given window size in whole points.
q2d::CCRect ui_layout_rect_in(int flags, float x, float y, float width, float height, const q2d::CCSize& design,
                              float scale, unsigned window_width, unsigned window_height);
float ui_layout_value_in(int flags, float value, const q2d::CCSize& design, float scale, unsigned window_width,
                         unsigned window_height);

// min(width / 2560, height / 1920).
float ui_layout_scale_for(unsigned window_width, unsigned window_height);
