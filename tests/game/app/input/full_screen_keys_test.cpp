// F11 and the keyboard's mode over a view with the headless back end.
#include <gtest/gtest.h>

#include "engine/files/CCFileUtils.h"
#include "engine/files/CCFileUtilsLinux.h"
#include "engine/files/CCUserDefault.h"
#include "game/app/input/input_devices.h"
#include "game/app/settings/game_config.h"
#include "tests/engine/platform/window/window_fixture.h"
#include "tests/game/app/input/counting_accessibility.h"
#include "tests/support/TempDir.h"

namespace {

using input_test::COUNTING_ACCESSIBILITY;

// The fixture gives each test a temporary data home and fresh config state. The counting back end
// is installed before the view opens and input starts, and TearDown undoes these steps in reverse
// order.
class FullScreenKeys : public window_test::WindowTest {
protected:
    FullScreenKeys() : data_home_(data_.path()) {}

    void SetUp() override {
        WindowTest::SetUp();
        q2d::CCFileUtilsLinux::setApplicationDataSubDir("Quorvex");
        GAME_CONFIG::reset_process_state();
        input_set_accessibility_backend(&accessibility);
        view = openView();
        ASSERT_NE(view, nullptr);
        input_devices_init();
    }
    void TearDown() override {
        input_devices_shutdown();
        input_set_accessibility_backend(nullptr);
        q2d::CCUserDefault::purgeSharedUserDefault();
        q2d::CCFileUtils::purgeFileUtils();
        GAME_CONFIG::reset_process_state();
        WindowTest::TearDown();
    }

    // The event goes through the view's WindowProc, which the first test shows is routed to
    // input_window_message_hook.
    void key(int virtual_key, bool down, bool repeat = false) {
        q2d::CCPlatformEvent event;
        event.type = down ? q2d::ccPlatformEventType::KeyDown : q2d::ccPlatformEventType::KeyUp;
        event.virtualKey = virtual_key;
        event.repeat = repeat;
        view->WindowProc(event);
    }

    quorvex_test::TempDir data_;
    quorvex_test::ScopedDataHome data_home_;
    COUNTING_ACCESSIBILITY accessibility;
    q2d::CCEGLView* view = nullptr;
};

// Only the first key-down toggles full screen: the repeated down and the key-up change nothing.
// Full screen outside a game is mode 1. Entering the game makes it mode 3 and switches the
// shortcut keys off once. F11 then returns to a window, which is mode 2.
TEST_F(FullScreenKeys, F11TogglesOnceAndTheSettingFollows) {
    ASSERT_EQ(view->getWndProc(), &input_window_message_hook);
    key(INPUT_KEY_F11, true);
    key(INPUT_KEY_F11, true, true);  // held: repeats change nothing
    key(INPUT_KEY_F11, false);
    EXPECT_TRUE(view->isFullScreen());
    EXPECT_TRUE(GAME_CONFIG::get_graphics_full_screen_mode_enabled());
    EXPECT_EQ(input_keyboard_mode(), 1);

    input_enter_game_mode();
    EXPECT_EQ(input_keyboard_mode(), 3);
    EXPECT_EQ(accessibility.switched_off, 1);
    key(INPUT_KEY_F11, true);
    EXPECT_FALSE(view->isFullScreen());
    EXPECT_FALSE(GAME_CONFIG::get_graphics_full_screen_mode_enabled());
    EXPECT_EQ(input_keyboard_mode(), 2);
}

// Leaving game mode restores the shortcut keys once. Shutting down while still in a full-screen
// game also restores them once and unhooks the window procedure.
TEST_F(FullScreenKeys, LeavingOrQuittingAFullScreenGameRestoresTheShortcutKeys) {
    key(INPUT_KEY_F11, true);
    input_enter_game_mode();
    ASSERT_EQ(accessibility.switched_off, 1);
    int restores = accessibility.restores;
    input_leave_game_mode();
    EXPECT_EQ(accessibility.restores, restores + 1);

    input_enter_game_mode();
    restores = accessibility.restores;
    input_devices_shutdown();
    EXPECT_EQ(accessibility.restores, restores + 1);
    EXPECT_EQ(view->getWndProc(), nullptr);
}

}  // namespace
