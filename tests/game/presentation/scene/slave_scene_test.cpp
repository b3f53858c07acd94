// The slave windows' pictures: placed inside the window whatever its shape, and the backbox
// window's display in the speaker panel's window, as large as fits there.
#include <gtest/gtest.h>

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

// The pictures keep their shape and show whole at any window size: a window of the pictures' own
// shape (or taller) is used whole, as the master places them; a wider one holds them in its middle.
TEST(SlaveScenePictures, EveryPictureFitsInsideTheWindowAtAnySize) {
    const SLAVE_PICTURE backglass{768.0f / 1024.0f, 0.5f, 1.0f, 1.0f};
    const SLAVE_PICTURE panel{float(speaker_panel::HEIGHT) / float(speaker_panel::WIDTH), 0.25f, 1.0f, 1.0f};
    const struct {
        const char* name;
        float width, height;
        std::vector<SLAVE_PICTURE> pictures;
        float expected_frame_width;  // the frame is always the window's height, centred across
    } cases[] = {
        {"backglass, its own shape", 1024, 768, {backglass}, 1024},
        {"backglass, taller window", 1080, 1920, {backglass}, 1080},
        {"backglass, 16:9", 1920, 1080, {backglass}, 1440},
        {"backglass, a strip", 2880, 810, {backglass}, 1080},
        // The master's factory places: the panel's centre at a quarter, the backglass's at half.
        {"backbox, 2880 by 810", 2880, 810, {backglass, panel}, 810 * 0.25f / (0.375f + 0.5f * panel.aspect)},
        {"backbox, portrait and tall enough", 1080, 2400, {backglass, panel}, 1080},
        {"backbox, 1280 by 1080", 1280, 1080, {backglass, panel}, 1080 * 0.25f / (0.375f + 0.5f * panel.aspect)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SLAVE_RECT frame = slave_picture_frame(c.width, c.height, c.pictures);
        EXPECT_NEAR(frame.width, c.expected_frame_width, 0.01f);
        EXPECT_NEAR(frame.height, c.height, 0.01f);
        EXPECT_NEAR(frame.x + frame.width / 2, c.width / 2, 0.01f);
        EXPECT_EQ(frame.y, 0.0f);
        // Each picture as placed in the frame: inside the window, and none over another.
        float previous_top = -1.0f, previous_bottom = -1.0f;
        for (const SLAVE_PICTURE& p : c.pictures) {
            const float half = 0.5f * frame.width * p.scale * p.y_scale_multiplier * p.aspect;
            const float centre = frame.y + p.position_y * frame.height;
            EXPECT_GE(centre - half, -0.01f);
            EXPECT_LE(centre + half, c.height + 0.01f);
            EXPECT_GE(frame.x, -0.01f);
            EXPECT_LE(frame.x + frame.width, c.width + 0.01f);
            if (previous_top >= 0.0f) {
                EXPECT_TRUE(centre + half <= previous_bottom + 0.01f || centre - half >= previous_top - 0.01f);
            }
            previous_top = centre + half;
            previous_bottom = centre - half;
        }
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
