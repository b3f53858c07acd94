// The backbox window's display: it sits in the speaker panel's window, as large as fits there.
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

}  // namespace
