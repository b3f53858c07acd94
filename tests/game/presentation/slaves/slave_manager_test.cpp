#include <gtest/gtest.h>

#include "game/presentation/slaves/slave_manager.h"

namespace {

TEST(SlaveManager, WithoutSlavesEveryCallIsANoOp) {
    SLAVE_MANAGER* manager = SLAVE_MANAGER::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, SLAVE_MANAGER::instance());
    manager->poll(1.0f / 60.0f);
    EXPECT_EQ(manager->monitor_count(), 1);
    EXPECT_FALSE(manager->has_backbox_slave());
    EXPECT_FALSE(manager->has_feedback_slave());
    EXPECT_FALSE(manager->dmd_slave_is_external());
    EXPECT_EQ(manager->dot_matrix_display_slave(), nullptr);
    EXPECT_EQ(manager->backglass_slave(), nullptr);
    manager->send_light_values();
    manager->send_feedback_state();
    manager->send_dot_matrix_display_settings();
    manager->send_speaker_panel_settings();
}

TEST(SlaveManager, TheWindowArgumentIsWrittenAsADefaultStreamWritesFloats) {
    const struct {
        q2d::CCRect rectangle;
        bool full_screen;
        const char* text;
    } cases[] = {
        {q2d::CCRect(1920, 0, 1080, 1920), true, "w1920_0_1080_1920_f"},
        {q2d::CCRectZero, false, "w0_0_0_0_w"},
        {q2d::CCRect(-10.5f, 20.25f, 640, 480), false, "w-10.5_20.25_640_480_w"},
        {q2d::CCRect(1234567.0f, 0, 1, 1), false, "w1.23457e+06_0_1_1_w"},
    };
    for (const auto& c : cases) EXPECT_EQ(slave_window_argument(c.rectangle, c.full_screen), c.text);
}

}  // namespace
