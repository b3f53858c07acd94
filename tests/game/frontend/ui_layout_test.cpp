// The layout rule, headless: design rectangles to screen rectangles for windows of several shapes.
#include <gtest/gtest.h>

#include "game/frontend/ui_layout.h"

namespace {

struct LAYOUT_CASE {
    const char* name;
    unsigned window_width, window_height;
    int flags;
    float x, y, w, h;
    float centre_x, centre_y, width, height;
};

TEST(UiLayout, DesignRectanglesLandWhereTheirFlagsSay) {
    constexpr int TOP = UI_LAYOUT_TOP, BOTTOM = UI_LAYOUT_BOTTOM, LEFT = UI_LAYOUT_LEFT, RIGHT = UI_LAYOUT_RIGHT;
    constexpr int COLUMN = UI_LAYOUT_COLUMN, FULL_WIDTH = UI_LAYOUT_FULL_WIDTH, FULL_HEIGHT = UI_LAYOUT_FULL_HEIGHT;
    constexpr int STRETCH = UI_LAYOUT_STRETCH_HEIGHT;
    const LAYOUT_CASE cases[] = {
        // e = 0.5: the back button's corner.
        {"top left at half scale", 1280, 960, TOP | LEFT, 0, 0, 142, 142, 35.5f, 924.5f, 71, 71},
        // e = 0.5625 in a window wider than the design: offsets from the centre, edges and columns.
        {"centred keeps its offset", 2560, 1080, 0, 1380, 1060, 200, 200, 1392.5f, 427.5f, 112.5f, 112.5f},
        {"top keeps its distance", 2560, 1080, TOP, 1180, 100, 200, 100, 1280, 995.625f, 112.5f, 56.25f},
        {"bottom keeps its distance", 2560, 1080, BOTTOM, 1180, 1720, 200, 100, 1280, 84.375f, 112.5f, 56.25f},
        {"right edge", 2560, 1080, RIGHT, 2460, 910, 100, 100, 2531.875f, 540, 56.25f, 56.25f},
        {"left column", 2560, 1080, LEFT | COLUMN, 100, 910, 100, 100, 696.25f, 540, 56.25f, 56.25f},
        {"middle column", 2560, 1080, COLUMN, -100, 910, 100, 100, 1223.75f, 540, 56.25f, 56.25f},
        {"right column", 2560, 1080, RIGHT | COLUMN, 0, 910, 100, 100, 1920, 540, 56.25f, 56.25f},
        {"left wins over right", 2560, 1080, LEFT | RIGHT, 0, 910, 100, 100, 28.125f, 540, 56.25f, 56.25f},
        // An odd width is halved with truncation for centred widgets.
        {"odd width", 1281, 960, 0, 1230, 910, 100, 100, 640, 480, 50, 50},
        {"odd height", 1280, 961, 0, 1230, 910, 100, 100, 640, 481, 50, 50},
        {"full width", 1280, 960, FULL_WIDTH | LEFT, 300, 910, 100, 100, 640, 480, 1280, 50},
        {"full height", 1280, 960, FULL_HEIGHT | TOP, 1230, 300, 100, 100, 640, 480, 50, 960},
        // e = 0.5 in a taller window: both margins scale, the height stretches between them.
        {"stretched height", 1280, 1080, STRETCH, 1230, 100, 100, 1720, 640, 540, 50, 980},
        {"stretched with top", 1280, 1080, STRETCH | TOP, 1230, 100, 100, 1720, 640, 1080 - 480, 50, 0},
        {"stretched with bottom", 1280, 1080, STRETCH | BOTTOM, 1230, 100, 100, 1720, 640, 480, 50, 0},
        {"unknown bits ignored", 1280, 960, TOP | LEFT | 0x20 | 0x200, 0, 0, 142, 142, 35.5f, 924.5f, 71, 71},
    };
    const q2d::CCSize design(2560, 1920);
    for (const LAYOUT_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const float e = ui_layout_scale_for(c.window_width, c.window_height);
        const q2d::CCRect r =
            ui_layout_rect_in(c.flags, c.x, c.y, c.w, c.h, design, e, c.window_width, c.window_height);
        EXPECT_FLOAT_EQ(r.origin.x, c.centre_x);
        EXPECT_FLOAT_EQ(r.origin.y, c.centre_y);
        EXPECT_FLOAT_EQ(r.size.width, c.width);
        EXPECT_FLOAT_EQ(r.size.height, c.height);
    }
}

TEST(UiLayout, ValuesScaleLikeHeights) {
    const q2d::CCSize design(2560, 1920);
    EXPECT_FLOAT_EQ(ui_layout_scale_for(1280, 960), 0.5f);
    EXPECT_FLOAT_EQ(ui_layout_scale_for(2560, 1080), 0.5625f);
    EXPECT_FLOAT_EQ(ui_layout_value_in(0, 46, design, 0.5f, 1280, 960), 23);
    // A full-height label takes the window's height as its font size.
    EXPECT_FLOAT_EQ(ui_layout_value_in(UI_LAYOUT_FULL_HEIGHT, 46, design, 0.5f, 1280, 960), 960);
    EXPECT_FLOAT_EQ(ui_layout_value_in(UI_LAYOUT_STRETCH_HEIGHT, 100, design, 0.5f, 1280, 1080), (100 - 1920) * 0.5f + 1080);
    // The in-game interface's portrait design space.
    const q2d::CCRect r = ui_layout_rect_in(UI_LAYOUT_TOP | UI_LAYOUT_LEFT, 0, 0, 192, 256, q2d::CCSize(1920, 2560),
                                            1080.0f / 2560.0f, 1920, 1080);
    EXPECT_FLOAT_EQ(r.size.height, 108);
}

}  // namespace
