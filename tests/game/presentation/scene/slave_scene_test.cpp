// The slave windows' pictures: fitted to the window whatever its shape, and the backbox window's
// display in the speaker panel's window, as large as fits there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "game/presentation/scene/slave_scene.h"
#include "game/presentation/tables/speaker_panel.h"

namespace {

TEST(SlaveSceneBackbox, TheDisplayFillsTheSpeakerPanelsWindowAtTheFactoryScale) {
    // The master's factory scale 1 arrives as a third.
    const float received = 1.0f / 3.0f;
    struct CASE {
        float root_width, root_height;
        float expected_dot_scale;
    };
    // 1440 and 1920 wide: the window is 746.7 and 995.6 points across, more than five a dot, so the
    // display fills it; 640 and 1000: 2.6 and 4.05 a dot, drawn at 2 and 4, inside the window.
    for (const CASE& c : {CASE{1440, 810, 1440.0f * 560 / 1080 / 128}, CASE{1920, 1080, 1920.0f * 560 / 1080 / 128},
                          CASE{640, 960, 2.0f}, CASE{1000, 800, 4.0f}}) {
        const SLAVE_RECT window = speaker_panel_display_window(c.root_width, c.root_height, 0.5f, 0.25f, 1.0f, 1.0f);
        EXPECT_NEAR(window.width, c.root_width * speaker_panel::DISPLAY_WIDTH / speaker_panel::WIDTH, 1e-3f);
        EXPECT_NEAR(window.x + window.width / 2, c.root_width / 2, 1e-3f) << "the window is the panel's middle";
        EXPECT_NEAR(window.y + window.height / 2, 0.25f * c.root_height, 1e-3f);
        const float dot = backbox_display_dot_scale(received, window);
        EXPECT_NEAR(dot, c.expected_dot_scale, 1e-3f) << c.root_width;
        EXPECT_LE(dot * 128.0f, window.width + 1e-3f) << "never wider than the window";
        EXPECT_LE(dot * 32.0f, window.height + 1e-3f) << "nor taller";
    }
}

TEST(SlaveSceneBackbox, TheWindowFollowsThePanelsPlacement) {
    // Half size, stretched twice as tall, its centre at (0.25, 0.75) of a 2000 by 600 root.
    const SLAVE_RECT window = speaker_panel_display_window(2000, 600, 0.25f, 0.75f, 0.5f, 2.0f);
    const float across = 1000.0f / speaker_panel::WIDTH, down = 2.0f * across;
    EXPECT_NEAR(window.width, across * speaker_panel::DISPLAY_WIDTH, 1e-3f);
    EXPECT_NEAR(window.height, down * speaker_panel::DISPLAY_HEIGHT, 1e-3f);
    EXPECT_NEAR(window.x, 500.0f - 500.0f + across * speaker_panel::DISPLAY_X, 1e-3f);
    // Pixels count down from the panel's top, points up from the root's bottom.
    const float panel_top = 450.0f + down * speaker_panel::HEIGHT / 2;
    EXPECT_NEAR(window.y + window.height, panel_top - down * speaker_panel::DISPLAY_Y, 1e-3f);
    // Twice the factory scale: twice as wide as the window.
    EXPECT_NEAR(backbox_display_dot_scale(2.0f / 3.0f, window) * 128.0f, 2.0f * window.width, 1e-3f);
}

// The slave windows at the master's factory placement: the pictures keep their shape, show whole,
// none over another, and together fill the window's width or height, centred on the other side,
// scaled up as well as down.
TEST(SlaveScenePictures, AtTheFactoryPlacementThePicturesFillTheWindow) {
    const SLAVE_PICTURE backglass{768.0f / 1024.0f, SLAVE_FACTORY_BACKGLASS_POSITION.y, 1.0f, 1.0f,
                                  SLAVE_FACTORY_BACKGLASS_POSITION.x};
    const SLAVE_PICTURE panel{float(speaker_panel::HEIGHT) / float(speaker_panel::WIDTH),
                              SLAVE_FACTORY_SPEAKER_PANEL_POSITION.y, 1.0f, 1.0f, SLAVE_FACTORY_SPEAKER_PANEL_POSITION.x};
    // The backbox's pictures one above the other, in widths of the frame: from the panel's foot at
    // a quarter of the frame's height less its half to the backglass's top at half of it and more.
    const float backbox_tall = (0.375f + 0.5f * panel.aspect) / 0.25f;
    const float backbox_box = (0.5f * backbox_tall + 0.375f) - (0.25f * backbox_tall - 0.5f * panel.aspect);
    const struct {
        const char* name;
        float width, height;
        std::vector<SLAVE_PICTURE> pictures;
        bool fills_height;
        float pictures_width;
    } cases[] = {
        {"backglass, its own shape", 1024, 768, {backglass}, true, 1024},
        {"backglass, taller window", 1080, 1920, {backglass}, false, 1080},
        {"backglass, 16:9", 1920, 1080, {backglass}, true, 1440},
        {"backglass, a strip", 2880, 810, {backglass}, true, 1080},
        {"backglass, small", 400, 200, {backglass}, true, 266.67f},
        {"backglass, large", 4000, 3000, {backglass}, true, 4000},
        {"backbox, 2880 by 810", 2880, 810, {backglass, panel}, true, 810 / backbox_box},
        {"backbox, portrait and tall enough", 1080, 2400, {backglass, panel}, false, 1080},
        // Half the window black before: the pictures were 518 by 540 in its middle.
        {"backbox, 1280 by 1080", 1280, 1080, {backglass, panel}, true, 1080 / backbox_box},
        {"backbox, 1920 by 600", 1920, 600, {backglass, panel}, true, 600 / backbox_box},
        {"backbox, 640 by 480", 640, 480, {backglass, panel}, true, 480 / backbox_box},
        {"backbox, its own shape", 1000, 1000 * backbox_box, {backglass, panel}, true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SLAVE_RECT frame = slave_picture_frame(c.width, c.height, c.pictures);
        EXPECT_NEAR(frame.width, c.pictures_width, 0.02f);
        // Each picture as placed in the frame; together, the box they fill.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        float previous_top = -1.0f, previous_bottom = -1.0f;
        for (const SLAVE_PICTURE& p : c.pictures) {
            const float half_width = 0.5f * frame.width * p.scale;
            const float half = half_width * p.y_scale_multiplier * p.aspect;
            const float centre_x = frame.x + p.position_x * frame.width;
            const float centre = frame.y + p.position_y * frame.height;
            left = std::min(left, centre_x - half_width);
            right = std::max(right, centre_x + half_width);
            bottom = std::min(bottom, centre - half);
            top = std::max(top, centre + half);
            if (previous_top >= 0.0f) {
                EXPECT_TRUE(centre + half <= previous_bottom + 0.01f || centre - half >= previous_top - 0.01f)
                    << "one over another";
            }
            previous_top = centre + half;
            previous_bottom = centre - half;
        }
        EXPECT_NEAR(right - left, c.pictures_width, 0.02f);
        EXPECT_GE(left, -0.01f);
        EXPECT_LE(right, c.width + 0.01f);
        EXPECT_GE(bottom, -0.01f);
        EXPECT_LE(top, c.height + 0.01f);
        if (c.fills_height) {
            EXPECT_NEAR(top - bottom, c.height, 0.02f);
            EXPECT_NEAR(left, c.width - right, 0.02f) << "centred across";
        } else {
            EXPECT_NEAR(right - left, c.width, 0.02f);
            EXPECT_NEAR(bottom, c.height - top, 0.02f) << "centred up and down";
        }
    }
}

// The frame's shape: the root's own when it is tall enough for the pictures as placed, else the
// lowest that shows each whole and none over another. A centre on the very edge counts as a
// twentieth in; two centres less than a twentieth apart are one over the other on purpose.
TEST(SlaveScenePictures, TheFrameIsTallEnoughForThePicturesAsPlaced) {
    const float near_edge = 0.05f;
    const float just_past = std::nextafter(near_edge, 1.0f);
    auto picture = [](float y, float scale = 0.5f, float multiplier = 1.0f) {
        return SLAVE_PICTURE{0.75f, y, scale, multiplier, 0.5f};
    };
    const struct {
        const char* name;
        std::vector<SLAVE_PICTURE> pictures;
        float tall;  // the frame's height over its width
    } cases[] = {
        {"in the middle: the root's own shape", {picture(0.5f)}, 0.5625f},
        {"low, needing more than the root", {picture(0.2f)}, 0.1875f / 0.2f},
        {"on the edge: a twentieth in", {picture(0.0f)}, 0.1875f / near_edge},
        {"a twentieth in", {picture(near_edge)}, 0.1875f / near_edge},
        {"on the top edge", {picture(1.0f)}, 0.1875f / near_edge},
        {"two a twentieth apart: both halves between them", {picture(0.1f), picture(near_edge)}, 0.375f / near_edge},
        {"two less apart: over each other", {picture(0.1f), picture(just_past)}, 0.1875f / just_past},
        {"two on the same centre: as the larger alone", {picture(0.5f, 1.0f), picture(0.5f, 0.5f)}, 0.75f},
        {"no taller than sixteen widths", {picture(0.0f, 1.5f, 3.0f)}, 16.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SLAVE_RECT frame = slave_picture_frame(1920, 1080, c.pictures);
        ASSERT_GT(frame.width, 0.0f);
        EXPECT_NEAR(frame.height / frame.width, c.tall, 1e-3f * c.tall);
    }
    // Nothing to place, or no room: the root.
    for (const auto& [pictures, width, height] :
         {std::tuple{std::vector<SLAVE_PICTURE>{}, 640.0f, 480.0f}, std::tuple{std::vector{picture(0.5f)}, 0.0f, 480.0f},
          std::tuple{std::vector{picture(0.5f)}, 640.0f, 0.0f}}) {
        const SLAVE_RECT frame = slave_picture_frame(width, height, pictures);
        EXPECT_EQ(frame.x, 0.0f);
        EXPECT_EQ(frame.y, 0.0f);
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
    }
}

// The display's own window: the master's scale 1 shows it as large as the window holds it.
TEST(SlaveScenePictures, TheDisplayWindowHoldsTheDisplayWhole) {
    const struct {
        float width, height, y_multiplier, master_scale, expected_dot;
    } cases[] = {
        {1280, 320, 1, 1, 10},      // the display's own shape: filled
        {1920, 1080, 1, 1, 15},     // wider than tall: as wide as the window
        {1280, 200, 1, 1, 6.25f},   // a strip: as tall as the window
        {1280, 400, 2, 1, 6.25f},   // stretched twice as tall: the height decides
        {1280, 320, 1, 0.5f, 5},    // the master's half size
    };
    for (const auto& c : cases) {
        const float dot = dmd_window_dot_scale(c.master_scale / 3.0f, c.y_multiplier, c.width, c.height);
        EXPECT_NEAR(dot, c.expected_dot, 1e-3f) << c.width << " by " << c.height;
        EXPECT_LE(dot * 128.0f, c.width + 1e-3f);
        EXPECT_LE(dot * 32.0f * c.y_multiplier, c.height + 1e-3f);
    }
}

}  // namespace
