/*
 * Checks the master's slave bookkeeping with no slave program actually running. It covers the
 * singleton manager with no slaves, the "w" window argument a slave is started with, which
 * reported or stored window rectangles may be handed on, and where first_window_places and
 * plan_first_windows put the table's and the slaves' windows on a first start. The
 * SlaveWindowRectangle fixture gives each test its own queue prefix through the environment. The
 * queues a SLAVE opens, and the reply queue the test writes into as if it were the slave,
 * therefore meet under one name.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "game/app/settings/game_config.h"
#include "game/presentation/slaves/first_window_places.h"
#include "game/presentation/slaves/slave_manager.h"
#include "tests/game/app/settings/settings_fixture.h"
#include "tests/support/TempDir.h"

namespace {

// instance() must return the same pointer each time. With no slaves created, the manager reports
// one monitor and no slave of any kind, and the send calls at the end have no slave to reach.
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

class SlaveWindowRectangle : public settings_test::SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        // The pid and the counter together keep prefixes apart across processes and across tests
        // of one process, e.g. "qr4242_0_" then "qr4242_1_".
        static std::atomic<int> count{0};
        prefix = "qr" + std::to_string(::getpid()) + "_" + std::to_string(count++) + "_";
        ::setenv(SLAVE_QUEUE_PREFIX_VARIABLE, prefix.c_str(), 1);
    }
    // Undoes SetUp in reverse order: the prefix variable goes before the settings fixture ends.
    void TearDown() override {
        ::unsetenv(SLAVE_QUEUE_PREFIX_VARIABLE);
        SettingsTest::TearDown();
    }
    std::string prefix;
};

// A slave reports its window; the master keeps only a rectangle its slave can open again, or the
// slave would fail at every start from then on ("Window is too large").
TEST_F(SlaveWindowRectangle, OnlyAWindowThatCanBeOpenedIsKept) {
    // The slave is never started, but it must already have its queues, because the test writes its
    // reports into them.
    SLAVE slave(SLAVE_NAME_BACKBOX, "");
    ASSERT_TRUE(slave.has_queues());
    std::string error;
    // The reply queue is opened by the same prefix, name and suffix the slave uses, so the test
    // plays the slave's side.
    std::unique_ptr<SLAVE_QUEUE> replies =
        SLAVE_QUEUE::open(slave_queue_name(prefix, SLAVE_NAME_BACKBOX, SLAVE_REPLY_QUEUE_SUFFIX), SLAVE_MESSAGE_SIZE, &error);
    ASSERT_NE(replies, nullptr) << error;
    const struct {
        float x, y, width, height;
        bool kept;
    } cases[] = {
        {100, 40, 640, 960, true},
        {0, 0, 16384, 16384, true},  // the largest window there is
        {0, 0, 16385, 600, false},
        {0, 0, 600, 16385, false},
        {0, 0, 50000, 50000, false},
        {0, 0, 0, 0, true},  // no size: the first placement next time
        {-50, 0, -1, 600, false},
    };
    // expected holds the last kept rectangle, and a refused report leaves it in place. After 16385
    // by 600, it is still 0,0,16384,16384, and after the zero rectangle is kept, the -50 case
    // still expects zero.
    q2d::CCRect expected = q2d::CCRectZero;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " by " + std::to_string(c.height));
        SLAVE_MESSAGE message = slave_message_make(SLAVE_MESSAGE_TYPE::WINDOW_RECTANGLE);
        message.payload.window_rectangle = {c.x, c.y, c.width, c.height};
        ASSERT_EQ(replies->try_send(&message, sizeof message, &error), SLAVE_QUEUE::OK) << error;
        // poll has to read the one message just sent before the rectangle is checked.
        slave.poll();
        if (c.kept) expected = q2d::CCRect(c.x, c.y, c.width, c.height);
        EXPECT_TRUE(slave.get_window_rectangle().equals(expected));
    }
}

// A settings file edited by hand to a window too large to open: the slave opens where a first
// start would put it.
TEST_F(SlaveWindowRectangle, AStoredWindowTooLargeToOpenIsNotHandedToTheSlave) {
    SLAVE slave(SLAVE_NAME_BACKGLASS, "");
    // This is where a first start would put the window. Stored rectangles over 16384 in either
    // side, or of no size, fall back to it.
    slave.set_first_place(q2d::CCRect(1280, 0, 640, 810));
    const struct {
        q2d::CCRect stored;
        const char* argument;
    } cases[] = {
        {q2d::CCRect(0, 0, 50000, 50000), "w1280_0_640_810_w"},
        {q2d::CCRect(0, 0, 16385, 1080), "w1280_0_640_810_w"},
        {q2d::CCRect(0, 0, 16384, 1080), "w0_0_16384_1080_w"},
        {q2d::CCRect(1920, 0, 1080, 1920), "w1920_0_1080_1920_w"},
        {q2d::CCRectZero, "w1280_0_640_810_w"},
    };
    for (const auto& c : cases) {
        GAME_CONFIG::set_named_window_rectangle(SLAVE_NAME_BACKGLASS, c.stored);
        restart();
        // The third start argument is the "w" window argument, as the cases show.
        EXPECT_EQ(slave.start_arguments()[2], c.argument);
    }
}

// First start: the slave windows open clear of the table's window; on a further monitor when there
// is one, else beside the table's window on its screen.
TEST(FirstWindowPlaces, SlaveWindowsDoNotCoverTheTablesWindow) {
    using q2d::CCRect;
    // These are one 3840-wide screen, two 1920 halves side by side, and a portrait monitor at x
    // 1920 reaching 840 above the top.
    const CCRect wide(0, 0, 3840, 1080), left(0, 0, 1920, 1080), right(1920, 0, 1920, 1080);
    const CCRect portrait(1920, -840, 1080, 1920);
    const struct {
        const char* name;
        std::vector<CCRect> displays;
        CCRect master;
        std::vector<float> heights;
        CCRect expected_master;
        std::vector<CCRect> expected;
    } cases[] = {
        {"one wide screen, backbox", {wide}, q2d::CCRectZero, {1}, CCRect(0, 0, 2560, 1080), {CCRect(2560, 0, 1280, 1080)}},
        {"one wide screen, backglass over display", {wide}, q2d::CCRectZero, {3, 1}, CCRect(0, 0, 2560, 1080),
         {CCRect(2560, 0, 1280, 600), CCRect(2560, 600, 1280, 480)}},
        {"a stored table window: the larger strip beside it", {left}, CCRect(100, 100, 1200, 800), {1},
         CCRect(100, 100, 1200, 800), {CCRect(1300, 0, 620, 1080)}},
        {"a table window over the whole screen: no strip", {left}, CCRect(0, 0, 1920, 1080), {1},
         CCRect(0, 0, 1920, 1080), {q2d::CCRectZero}},
        // The narrowest strip taken is 160 across (or high): one less is no place for a window.
        {"a strip 160 across", {left}, CCRect(0, 0, 1760, 1080), {1}, CCRect(0, 0, 1760, 1080),
         {CCRect(1760, 0, 160, 1080)}},
        {"a strip 159 across", {left}, CCRect(0, 0, 1761, 1080), {1}, CCRect(0, 0, 1761, 1080), {q2d::CCRectZero}},
        {"a strip 160 high", {left}, CCRect(0, 0, 1920, 920), {1}, CCRect(0, 0, 1920, 920),
         {CCRect(0, 920, 1920, 160)}},
        {"a strip 159 high", {left}, CCRect(0, 0, 1920, 921), {1}, CCRect(0, 0, 1920, 921), {q2d::CCRectZero}},
        {"two monitors: the next one", {left, right}, q2d::CCRectZero, {1}, q2d::CCRectZero, {right}},
        {"two monitors, two windows share the next", {left, right}, q2d::CCRectZero, {3, 1}, q2d::CCRectZero,
         {CCRect(1920, 0, 1920, 600), CCRect(1920, 600, 1920, 480)}},
        {"a tall monitor shared: by shares, each at least a window high", {left, portrait}, q2d::CCRectZero, {3, 1},
         q2d::CCRectZero, {CCRect(1920, -840, 1080, 1440), CCRect(1920, 600, 1080, 480)}},
        {"table on the second monitor: the first is next", {left, right}, CCRect(2000, 100, 800, 600), {1},
         CCRect(2000, 100, 800, 600), {left}},
        {"three monitors: one each", {left, right, portrait}, q2d::CCRectZero, {3, 1}, q2d::CCRectZero,
         {right, portrait}},
        {"no displays known", {}, q2d::CCRectZero, {1}, q2d::CCRectZero, {q2d::CCRectZero}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The displays, the stored table window (zero for none) and one height share per slave go
        // in. On the wide screen the table gets 2560 of 3840 and the slaves the 1280 strip. Shares
        // 3 and 1 of 1080 would give 810 and 270, but each window is kept at least 480 high, so
        // they get 600 and 480. On the 1920-high portrait monitor, 1440 and 480 already fit.
        const FIRST_WINDOW_PLACES places = first_window_places(c.displays, c.master, c.heights);
        EXPECT_TRUE(places.master.equals(c.expected_master));
        ASSERT_EQ(places.slaves.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const CCRect& got = places.slaves[i];
            EXPECT_TRUE(got.equals(c.expected[i])) << i << ": " << got.origin.x << "," << got.origin.y << " "
                                                   << got.size.width << "x" << got.size.height;
            const CCRect& m = places.master;
            // Edges that only touch, such as a slave starting at x 2560 where the table ends, do
            // not count as overlap.
            const bool overlap = got.getMinX() < m.getMaxX() && m.getMinX() < got.getMaxX() &&
                                 got.getMinY() < m.getMaxY() && m.getMinY() < got.getMaxY();
            // A zero rectangle means no place at all, so there is nothing to overlap.
            if (got.size.width > 0 && m.size.width > 0) {
                EXPECT_FALSE(overlap) << i << " covers the table's window";
            }
        }
    }
}

// A first start: the table's window and each slave window the monitor count asks for get their
// places (an outside display program opens no window of the game's: it gets none).
TEST_F(SlaveWindowRectangle, AFirstStartPlacesTheWindowsTheMonitorCountAsksFor) {
    using q2d::CCRect;
    // No program there: each start fails at once, and the slaves keep their arguments.
    quorvex_test::TempDir nowhere;
    // With an empty folder, each start fails at once, so create_slaves returns promptly and the
    // slaves keep the arguments planned for them.
    SLAVE::set_program_folder(nowhere.path());
    const CCRect wide(0, 0, 3840, 1080), left(0, 0, 1920, 1080), right(1920, 0, 1920, 1080);
    // A portrait third monitor to the right of both halves.
    const CCRect third(3840, 0, 1080, 1920);
    const struct {
        const char* name;
        std::vector<CCRect> displays;
        int monitors;
        const char* dmd_program;
        CCRect expected_master;
        std::vector<std::pair<const char*, const char*>> expected;  // slave, its "w" argument
    } cases[] = {
        {"two monitors on one wide screen", {wide}, 2, "", CCRect(0, 0, 2560, 1080),
         {{SLAVE_NAME_BACKBOX, "w2560_0_1280_1080_w"}}},
        {"three monitors on one wide screen: the backglass above the display", {wide}, 3, "", CCRect(0, 0, 2560, 1080),
         {{SLAVE_NAME_DMD, "w2560_600_1280_480_w"}, {SLAVE_NAME_BACKGLASS, "w2560_0_1280_600_w"}}},
        {"three monitors and a display program: the backglass alone", {wide}, 3, "display_program",
         CCRect(0, 0, 2560, 1080), {{SLAVE_NAME_DMD, "w0_0_0_0_w"}, {SLAVE_NAME_BACKGLASS, "w2560_0_1280_1080_w"}}},
        {"two monitors on three screens", {left, right, third}, 2, "", q2d::CCRectZero,
         {{SLAVE_NAME_BACKBOX, "w1920_0_1920_1080_w"}}},
        {"three monitors on three screens", {left, right, third}, 3, "", q2d::CCRectZero,
         {{SLAVE_NAME_DMD, "w3840_0_1080_1920_w"}, {SLAVE_NAME_BACKGLASS, "w1920_0_1920_1080_w"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh manager per case, rather than the singleton, so no slave carries over between
        // cases.
        SLAVE_MANAGER manager;
        // The start failures print to stdout. The capture keeps them out of the test output, and
        // they are discarded at once.
        testing::internal::CaptureStdout();
        const CCRect master =
            manager.plan_first_windows(c.displays, q2d::CCRectZero, c.monitors, std::string(c.dmd_program) != "");
        manager.create_slaves(c.monitors, c.dmd_program, "");
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(master.equals(c.expected_master));
        ASSERT_EQ(manager.get_slaves().size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const SLAVE& slave = *manager.get_slaves()[i];
            EXPECT_EQ(slave.get_name(), c.expected[i].first);
            EXPECT_EQ(slave.start_arguments()[2], c.expected[i].second) << slave.get_name();
        }
    }
    // Resets the folder, so later tests in this process do not look in the removed temporary one.
    SLAVE::set_program_folder("");
}

}  // namespace
